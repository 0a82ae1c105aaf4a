// A private copy of a document filled from a real font: a subset of DejaVu
// Sans (glyph order, names, advances, left side bearings, character map and
// outlines, dumped by tests/fixtures/make_dejavu_subset.py) read into a
// document, copied with AssignQM14 and written back in the fixture's form.
#include <gtest/gtest.h>

#include <QFile>
#include <QHash>
#include <QStringList>

#include <memory>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "documenttest.h"
#include "fontdata/fontglobalmetrics.h"
#include "outline/glyphlayers.h"
#include "outline/outlineelements.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

QStringList FixtureLines() {
  QFile file(qmtest::FixturePath(QStringLiteral("dejavu_subset.txt")));
  if (!file.open(QIODevice::ReadOnly)) return {};
  QStringList lines;
  for (const QString& line : QString::fromLatin1(file.readAll()).split(QLatin1Char('\n')))
    if (!line.isEmpty() && !line.startsWith(QLatin1Char('#'))) lines << line;
  return lines;
}

// Fills aDoc from the fixture's lines; components name glyphs by name, so
// the glyphs are made first and filled afterwards.
void LoadSubset(TFontContainer& aDoc, const QStringList& aLines) {
  aDoc.BeginUpdate();
  aDoc.ForceDefaultInstance();
  QHash<QString, TGlyphContainer*> byName;
  for (const QString& line : aLines)
    if (line.startsWith(QLatin1String("G "))) {
      TGlyphContainer* glyph = aDoc.AddGlyph();
      glyph->SetName(line.section(QLatin1Char(' '), 1, 1));
      byName.insert(glyph->Name(), glyph);
    }
  TGlyphContainer* glyph = nullptr;
  for (const QString& line : aLines) {
    const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (f[0] == QLatin1String("F")) {
      aDoc.GlobalMetrics().fUnitsPerEm = f[1].toInt();
    } else if (f[0] == QLatin1String("G")) {
      glyph = byName.value(f[1]);
      glyph->Layers().DefaultMaster()->Metrics().InitAW(f[2].toInt());
      for (int i = 0; i < f[4].toInt(); ++i) aDoc.AddCharacter(f[5 + i].toLongLong(nullptr, 16), glyph->GlyphIndex());
    } else if (f[0] == QLatin1String("C")) {
      auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
      for (int i = 2; i + 2 < f.size(); i += 3) contour->AddNewPoint(f[i].toInt(), f[i + 1].toInt(), f[i + 2] == "1");
      glyph->MainOutline()->Elements().AddPath(std::move(contour));
    } else if (f[0] == QLatin1String("M")) {
      TOutlineComponent* component = glyph->MainOutline()->Elements().AddComponent();
      component->Component().SetGlyphAndIndex(byName.value(f[1]));
      component->Component().offsetX = f[2].toInt();
      component->Component().offsetY = f[3].toInt();
    }
  }
  aDoc.EndUpdate();
}

// The document in the fixture's form: what a font exported from it holds.
QStringList DumpDocument(TFontContainer& aDoc) {
  QStringList lines{QStringLiteral("F %1 %2").arg(aDoc.GlobalMetrics().fUnitsPerEm).arg(aDoc.Count())};
  for (TGlyphContainer* glyph : aDoc) {
    QStringList codepoints;
    for (int i = 0; i < aDoc.Characters().Count(); ++i) {
      TCharacterContainer* c = aDoc.Characters().GetItem(i);
      if (c->Glyph() == glyph) codepoints << QString::number(c->Codepoint(), 16).toUpper();
    }
    TOutlineBase& outline = *glyph->MainOutline();
    const int lsb = outline.IsEmpty() ? 0 : int(outline.BoundingBox().Left);
    lines << QStringLiteral("G %1 %2 %3 %4 %5")
                 .arg(glyph->Name())
                 .arg(glyph->Layers().DefaultMaster()->Metrics().IntValueAW())
                 .arg(lsb)
                 .arg(codepoints.size())
                 .arg(codepoints.join(QLatin1Char(' ')));
    const TOutlineElements& elements = outline.Elements();
    for (int e = 0; e < elements.Count(); ++e) {
      if (const TOutlinePath* path = elements[e]->AsPath()) {
        QStringList points;
        for (const TTrueTypePoint* p : path->Contour())
          points << QStringLiteral("%1 %2 %3").arg(p->Coordinate.X).arg(p->Coordinate.Y).arg(p->OnCurve ? 1 : 0);
        lines << QStringLiteral("C %1 %2").arg(path->Contour().Count()).arg(points.join(QLatin1Char(' ')));
      } else if (const TOutlineComponent* component = elements[e]->AsComponent()) {
        const TCompositeMember& m = component->Component();
        lines << QStringLiteral("M %1 %2 %3")
                     .arg(m.Glyph() ? m.Glyph()->GlyphName() : QStringLiteral("?"))
                     .arg(m.offsetX)
                     .arg(m.offsetY);
      }
    }
  }
  return lines;
}

class RealFontCopy : public qmtest::WithReferenceData {};

}  // namespace

TEST_F(RealFontCopy, ADejaVuSubsetSurvivesAssignQM14Unchanged) {
  const QStringList fixture = FixtureLines();
  ASSERT_FALSE(fixture.isEmpty()) << "dejavu_subset.txt not found";
  TFontContainer source;
  LoadSubset(source, fixture);
  // The document holds what the font held: the dump is the fixture itself.
  const QStringList original = DumpDocument(source);
  ASSERT_EQ(original, fixture);

  TFontContainer copy;
  qmtest::RecordingListener listener;
  copy.AddListener(&listener);
  copy.AssignQM14(source);
  copy.RemoveListener(&listener);
  EXPECT_TRUE(listener.fOwnLog.isEmpty());
  EXPECT_EQ(DumpDocument(copy), fixture);
  EXPECT_EQ(DumpDocument(source), original);  // the source is left as it was

  // The copy stands on its own: its components name its own glyphs, and
  // changing it leaves the source alone.
  for (TGlyphContainer* glyph : copy) {
    EXPECT_NE(glyph->StableId(), 0);
    const TOutlineElements& elements = glyph->MainOutline()->Elements();
    for (int e = 0; e < elements.Count(); ++e)
      if (const TOutlineComponent* component = elements[e]->AsComponent()) {
        const IMemberGlyph* member = component->Component().Glyph();
        ASSERT_NE(member, nullptr) << glyph->Name().toStdString();
        EXPECT_EQ(copy[member->GlyphIndex()]->Name(), member->GlyphName());
        EXPECT_EQ(dynamic_cast<const TGlyphContainer*>(member)->FontContainer(), &copy);
      }
  }
  TGlyphContainer* a = nullptr;
  ASSERT_TRUE(copy.GlyphByName(QStringLiteral("A"), a));
  copy.BeginUpdate();
  a->MainOutline()->Elements().Clear();
  copy.EndUpdate();
  EXPECT_EQ(DumpDocument(source), original);
}
