// Transformation programs over every glyph of DejaVu Sans, measured on the
// exported fonts by fontTools (tests/fixtures/transform_oracle.py: areas
// through the area pen, exact bounds through the bounds pen, hmtx) against
// the font exported untouched; every exported font passes ots-sanitize.
#include <gtest/gtest.h>

#include <QFileInfo>

#include <cmath>
#include <functional>
#include <map>
#include <numbers>

#include "document/fontcontainer.h"
#include "export/exportoptions.h"
#include "export/opentypeexporter.h"
#include "glyphtools/transform/transformprogram.h"
#include "glyphtools/transform/transformsteps.h"
#include "support/fontdatasuite.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"
#include "tables/opentypeimporter.h"

using namespace qm;
using namespace qmtest;

namespace {

const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct TMeasure {
  bool Composite = false;
  double Area = 0;
  double X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
  int Advance = 0, Lsb = 0;
  double Width() const { return X1 - X0; }
  // Of the exact bounds (hmtx's left side bearing is the control box's).
  double Left() const { return X0; }
  double Rsb() const { return Advance - X1; }
  bool Empty() const { return X0 == 0 && X1 == 0 && Y0 == 0 && Y1 == 0; }
};
using TMeasures = std::map<QString, TMeasure>;

class TransformDejaVu : public qmtest::FontDataSuite {
 protected:
  void SetUp() override {
    if (!QFileInfo::exists(QString::fromLatin1(kDejaVuSans))) GTEST_SKIP() << kDejaVuSans << " is not installed";
    fOts = InstalledTool(QStringLiteral("ots-sanitize"));
    if (fOts.isEmpty()) GTEST_SKIP() << "opentype-sanitizer is not installed";
  }

  // The font imported, run through the program (none: untouched), exported,
  // sanitised and measured.
  TMeasures Exported(const QString& aName, const std::function<void(TTransformProgram&)>& aSteps) {
    TFontContainer doc;
    TOpenTypeImporter(doc).ImportFromFile(QString::fromLatin1(kDejaVuSans));
    if (aSteps) {
      TTransformProgram program;
      aSteps(program);
      TTransformRunOptions options;
      for (int32_t i = 0; i < doc.Count(); ++i) options.Range.push_back(i);
      const TTransformRunResult result = RunTransformProgram(doc, program, options);
      EXPECT_TRUE(result.Lines.isEmpty()) << result.Lines.join('\n').toStdString();
    }
    const QString path = TestOutputPath(aName + QStringLiteral(".ttf"));
    TCustomTTFExportOptions options;
    TOpenTypeExporter(doc, options).ExportToFile(path);
    QString output;
    EXPECT_EQ(RunProgram(fOts, {path}, &output), 0) << aName.toStdString() << ": " << output.toStdString();
    QString skip;
    const QStringList lines = RunFixtureScript(QStringLiteral("transform_oracle.py"), {path}, skip);
    EXPECT_TRUE(skip.isEmpty()) << skip.toStdString();
    TMeasures measures;
    for (const QString& line : lines) {
      const QStringList f = line.split(u'\t');
      if (f.size() != 6) continue;
      const QStringList box = f[3].split(u' ');
      measures[f[0]] = {f[1] == u"1", f[2].toDouble(), box[0].toDouble(), box[1].toDouble(), box[2].toDouble(),
                        box[3].toDouble(), f[4].toInt(), f[5].toInt()};
    }
    return measures;
  }

  QString fOts;
};


}  // namespace

TEST_F(TransformDejaVu, ScaleMirrorAndSkewMeasuredByFontTools) {
  const TMeasures before = Exported(QStringLiteral("DejaVuSans.untouched"), nullptr);
  ASSERT_GT(before.size(), size_t(3000));

  // Half the size both ways: a quarter of the area.
  const TMeasures half = Exported(QStringLiteral("DejaVuSans.half"), [](TTransformProgram& p) {
    auto scale = std::make_unique<TTransformFeatureOutlineScale>();
    scale->Horizontal = 50;
    scale->Vertical = 50;
    p.Add(std::move(scale));
  });
  // Mirrored left-right: the same area, the bearings swapped.
  const TMeasures mirrored = Exported(QStringLiteral("DejaVuSans.mirrored"), [](TTransformProgram& p) {
    p.Add(std::make_unique<TTransformFeatureOutlineMirror>());
  });
  // Skewed by 20 degrees: the same area, the width changed by at most tan 20 x height.
  const TMeasures skewed = Exported(QStringLiteral("DejaVuSans.skewed"), [](TTransformProgram& p) {
    p.Add(std::make_unique<TTransformFeatureOutlineSkew>());
  });
  const double slant = std::tan(20 * std::numbers::pi / 180);
  int measured = 0;
  QStringList faults;
  for (const auto& [name, b] : before) {
    if (b.Empty() || std::fabs(b.Area) < 2000) continue;
    ++measured;
    const TMeasure& h = half.at(name);
    const TMeasure& m = mirrored.at(name);
    const TMeasure& s = skewed.at(name);
    // Whole-unit coordinates change an area by about half a unit along the outline.
    const double slack = 0.01 * std::fabs(b.Area) + 2 * (b.Width() + (b.Y1 - b.Y0));
    if (std::fabs(std::fabs(h.Area) - std::fabs(b.Area) / 4) > slack / 2) faults << name + QStringLiteral(" half area");
    if (std::fabs(std::fabs(m.Area) - std::fabs(b.Area)) > slack) faults << name + QStringLiteral(" mirror area");
    // The bearings are whole units, and so are the exported points: a fractional
    // ink width may take the advance one unit along.
    if (std::fabs(m.Left() - b.Rsb()) > 1.5 || std::fabs(m.Rsb() - b.Left()) > 1.5 || std::abs(m.Advance - b.Advance) > 1)
      faults << name + QStringLiteral(" mirror bearings %1/%2 from %3/%4").arg(m.Left()).arg(m.Rsb()).arg(b.Left()).arg(b.Rsb());
    if (std::fabs(std::fabs(s.Area) - std::fabs(b.Area)) > slack) faults << name + QStringLiteral(" skew area");
    if (!b.Composite) {
      // A glyph that leans the other way may get narrower.
      const double grown = s.Width() - b.Width();
      if (std::fabs(s.Y0 - b.Y0) > 1 || std::fabs(s.Y1 - b.Y1) > 1 || std::fabs(grown) > slant * (b.Y1 - b.Y0) + 2)
        faults << name + QStringLiteral(" skew bounds");
    }
  }
  EXPECT_GT(measured, 2500);
  EXPECT_TRUE(faults.isEmpty()) << faults.size() << ": " << faults.mid(0, 30).join(", ").toStdString();
  // Upright stems grow by exactly the slant of their height.
  for (const char* name : {"I", "l", "H", "bar"}) {
    const TMeasure& b = before.at(QString::fromLatin1(name));
    const TMeasure& s = skewed.at(QString::fromLatin1(name));
    EXPECT_NEAR(s.Width() - b.Width(), slant * (b.Y1 - b.Y0), 1.5) << name;
  }
}
