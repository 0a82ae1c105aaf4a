// The real outlines of the geometry fixture as element lists: stream round
// trips and .glif output read back by fontTools.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>

#include "foundation/classes.streams.h"
#include "outline/outlinetesthelpers.h"
#include "support/testsupport.h"

using namespace qm;
using namespace qmtest;

namespace {

// Adds one path per fixture contour, so the list's contour count must equal the fixture's. aCubic
// picks the curve type for the whole glyph.
void FillFromFixture(TOutlineElements& aList, const TFixtureGlyph& aGlyph, bool aCubic) {
  for (const auto& points : aGlyph.Contours)
    aList.AddPath(aCubic ? MakeFixtureCubicContour(points) : MakeFixtureContour(points));
}

}  // namespace

// Each glyph is saved, loaded into a fresh list and saved again, once with quadratic and once with
// cubic contours. Comparing the two saves byte by byte catches whatever the format writes but the
// loader loses or alters.
TEST(RealOutlines, ProjectAndUniversalFormsRoundTripByteIdentical) {
  for (const TFixtureGlyph& g : FixtureGlyphs()) {
    SCOPED_TRACE(g.Name.toStdString());
    for (bool cubic : {false, true}) {
      TOutlineElements list(nullptr);
      FillFromFixture(list, g, cubic);
      ASSERT_EQ(list.OutlineContours().Count(), static_cast<int>(g.Contours.size()));
      TMemoryStream project;
      list.SaveToStreamEx(project);
      // Saving leaves the position at the end, so the stream is rewound before it is read.
      project.SetPosition(0);
      TOutlineElements back(nullptr);
      back.LoadFromStreamEx(project, 31);
      // The loader must consume exactly what was written; bytes left over would put whatever
      // follows in a longer stream out of step.
      EXPECT_EQ(project.Position(), project.Size());
      TMemoryStream again;
      back.SaveToStreamEx(again);
      EXPECT_EQ(again.Bytes(), project.Bytes());

      TMemoryStream universal;
      list.SaveToStreamUniversal(universal);
      universal.SetPosition(0);
      TOutlineElements uback(nullptr);
      uback.LoadFromStreamUniversal(universal);
      TMemoryStream uagain;
      uback.SaveToStreamUniversal(uagain);
      EXPECT_EQ(uagain.Bytes(), universal.Bytes());
      EXPECT_EQ(uback.LastLoadRejectedCount(), 0);
      // Bounds are compared for the quadratic form only; the cubic form rests on the byte
      // comparison.
      if (!cubic) {
        EXPECT_EQ(back.OutlineContours().CalculateContourVisualBoundings(),
                  list.OutlineContours().CalculateContourVisualBoundings());
      }
    }
  }
}

TEST(RealOutlines, GlifOutputReadsBackThroughFontTools) {
  const QString folder = qmtest::TestOutputPath(QStringLiteral("glif"));
  // The script is given the whole folder, so files left by an earlier run would add lines nobody
  // expects.
  QDir(folder).removeRecursively();
  ASSERT_TRUE(QDir().mkpath(folder));
  QStringList expected;
  int fileNo = 0;
  for (const TFixtureGlyph& g : FixtureGlyphs()) {
    for (bool cubic : {false, true}) {
      TOutlineElements list(nullptr);
      FillFromFixture(list, g, cubic);
      // The last contour open when it ends on-curve (an open contour cannot
      // end in handles), so that the move point is read too.
      TContour& last = list[list.Count() - 1]->AsPath()->Contour();
      if (last.Last()->OnCurve && last.First()->OnCurve) last.SetClosed(false);
      QStringList lines;
      list.ExportToUFO(lines);
      // Five padded digits make name order equal writing order: the first glyph gives g00000.glif
      // for quadratic and g00001.glif for cubic.
      const QString fileName = QStringLiteral("g%1.glif").arg(fileNo++, 5, 10, QLatin1Char('0'));
      QFile file(folder + QLatin1Char('/') + fileName);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
      // ExportToUFO supplies just the content of the outline element, so the test writes the glyph
      // element around it.
      QString text =
          QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<glyph name=\"%1\" format=\"2\">\n").arg(g.Name);
      text += QStringLiteral("  <outline>\n") + lines.join(QLatin1Char('\n')) +
              QStringLiteral("\n  </outline>\n</glyph>\n");
      file.write(text.toUtf8());
      file.close();
      // What fontTools must find: every point with its rounded coordinate,
      // off-curve points without a type, and the open contour's start a move.
      expected << QStringLiteral("G ") + fileName;
      for (const TOutlineElement* e : list) {
        const TContour& c = e->AsPath()->Contour();
        expected << QStringLiteral("C");
        for (int i = 0; i < c.Count(); ++i) {
          const TTrueTypePoint* p = c[i];
          QString type = QStringLiteral("-");
          if (p->OnCurve) {
            // A point's type names the segment that arrives at it, hence the look at the point
            // before. In a closed cubic contour on, off, off, on, point 3 follows a handle and is
            // a "curve", while point 0 follows point 3 and is a "line".
            if (i == 0 && !c.Closed())
              type = QStringLiteral("move");
            else if (c.PointBefore(i)->OnCurve)
              type = QStringLiteral("line");
            else
              type = cubic ? QStringLiteral("curve") : QStringLiteral("qcurve");
          }
          expected << QStringLiteral("P %1 %2 %3")
                          .arg(RoundToInt(p->Coordinate.X))
                          .arg(RoundToInt(p->Coordinate.Y))
                          .arg(type);
        }
      }
    }
  }
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"),
               {QStringLiteral(QM_TEST_FIXTURES_DIR) + QStringLiteral("/read_glif_points.py"), folder});
  // There is no skip here: if python3 cannot be started, the wait returns false and the test
  // fails.
  ASSERT_TRUE(python.waitForFinished(120000));
  ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
  const QStringList got = QString::fromUtf8(python.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
  // Equal sizes are required first, which keeps expected[i] in range below. The loop then stops at
  // the first difference, as one shifted line would make those after it differ too.
  ASSERT_EQ(got.size(), expected.size());
  for (int i = 0; i < got.size(); ++i) ASSERT_EQ(got[i], expected[i]) << "line " << i;
}
