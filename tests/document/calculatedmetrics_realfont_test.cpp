// The calculated metrics of documents filled from real font subsets (dumps
// written by tests/fixtures/make_metrics_subsets.py), checked against the
// glyph boxes fontTools measured on the same subsets.
#include <gtest/gtest.h>

#include <QFile>

#include <cmath>
#include <map>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "documenttest.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

// One glyph as the dump describes it. Contours and components stay as text until Fill parses them,
// because a component may name a glyph that comes later in the dump.
struct TMetricsGlyph {
  QString name;
  int advance = 0;
  QList<int32_t> codepoints;
  bool hasBox = false;
  TDoubleRect box{};  // Left xMin, Top yMin, Right xMax, Bottom yMax
  QStringList contours;
  QStringList components;
};

// Stays empty when the file can't be opened; the test's check on the glyph count then fails.
struct TDump {
  int upm = 0;
  std::vector<TMetricsGlyph> glyphs;
};

// The first field of a line selects its meaning. B, C and K lines belong to the latest G line, so
// a glyph's own line has to come before its details.
TDump ReadDump(const QString& aName) {
  TDump dump;
  QFile file(qmtest::FixturePath(QStringLiteral("metrics/") + aName + QStringLiteral(".txt")));
  if (!file.open(QIODevice::ReadOnly)) return dump;
  for (const QByteArray& raw : file.readAll().split('\n')) {
    const QStringList f = QString::fromUtf8(raw).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (f.isEmpty() || f[0].startsWith(QLatin1Char('#'))) continue;
    if (f[0] == QLatin1String("F")) {
      dump.upm = f[1].toInt();
    } else if (f[0] == QLatin1String("G")) {
      TMetricsGlyph g;
      g.name = f[1];
      g.advance = f[2].toInt();
      // The fourth field is the number of hexadecimal code points behind it: "G A 1400 2 41 391"
      // gives advance 1400 and the code points 0x41 and 0x391.
      for (int i = 0; i < f[3].toInt(); ++i) g.codepoints << f[4 + i].toInt(nullptr, 16);
      dump.glyphs.push_back(g);
    } else if (f[0] == QLatin1String("B")) {
      TMetricsGlyph& g = dump.glyphs.back();
      g.hasBox = true;
      g.box = TDoubleRect{f[1].toDouble(), f[2].toDouble(), f[3].toDouble(), f[4].toDouble()};
    } else if (f[0] == QLatin1String("C")) {
      dump.glyphs.back().contours << f.mid(2).join(QLatin1Char(' '));
    } else if (f[0] == QLatin1String("K")) {
      dump.glyphs.back().components << f.mid(1).join(QLatin1Char(' '));
    }
  }
  return dump;
}

// Builds the document in one update. It returns void because ASSERT_TRUE needs that, so the caller
// has to ask for a fatal failure afterwards.
void Fill(TFontContainer& aDoc, const TDump& aDump) {
  aDoc.BeginUpdate();
  aDoc.ForceDefaultInstance();
  aDoc.GlobalMetrics().fUnitsPerEm = aDump.upm;
  aDoc.SetGlyphCount(int32_t(aDump.glyphs.size()));
  // All names are set before any outline is built, so that a component can find a glyph with a
  // higher index.
  for (size_t i = 0; i < aDump.glyphs.size(); ++i) aDoc.Items(int32_t(i))->SetName(aDump.glyphs[i].name);
  for (size_t i = 0; i < aDump.glyphs.size(); ++i) {
    const TMetricsGlyph& d = aDump.glyphs[i];
    TGlyphContainer* glyph = aDoc.Items(int32_t(i));
    for (int32_t cp : d.codepoints) aDoc.AddCharacter(cp, glyph->GlyphIndex());
    glyph->Layers().ForceMaster(aDoc.FontMasters().DefaultMaster(), false);
    TOutlineElements& elements = glyph->MainOutline()->Elements();
    for (const QString& text : d.contours) {
      const QStringList v = text.split(QLatin1Char(' '));
      auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
      // Points come as triples of x, y and flag: "10 20 1 30 40 0" makes two points, the first
      // with the flag set. An incomplete triple at the end is ignored.
      for (int p = 0; p + 2 < v.size(); p += 3)
        contour->AddNewPoint(v[p].toInt(), v[p + 1].toInt(), v[p + 2] == QLatin1String("1"));
      elements.AddPath(std::move(contour));
    }
    for (const QString& text : d.components) {
      const QStringList v = text.split(QLatin1Char(' '));
      TGlyphContainer* member = nullptr;
      ASSERT_TRUE(aDoc.GlyphByName(v[0], member)) << v[0].toStdString();
      // The fields after the name are the two offsets, then the four scale values in the order
      // xScale, scale01, scale10, yScale.
      TCompositeMember& c = elements.AddComponent()->Component();
      c.SetGlyphAndIndex(member);
      c.offsetX = v[1].toInt();
      c.offsetY = v[2].toInt();
      c.xScale = v[3].toDouble();
      c.scale01 = v[4].toDouble();
      c.scale10 = v[5].toDouble();
      c.yScale = v[6].toDouble();
    }
    glyph->DefaultMetrics()->InitAW(d.advance);
  }
  aDoc.EndUpdate();
}

// The first box is copied, not merged, since merging with the zeroed start value would pull the
// origin in: a left edge of 50 would become 0. Top is the minimum here because it holds yMin.
void Unite(TDoubleRect& aUnion, bool& aFirst, const TDoubleRect& aBox) {
  if (aFirst) {
    aUnion = aBox;
    aFirst = false;
    return;
  }
  aUnion.Left = std::min(aUnion.Left, aBox.Left);
  aUnion.Top = std::min(aUnion.Top, aBox.Top);
  aUnion.Right = std::max(aUnion.Right, aBox.Right);
  aUnion.Bottom = std::max(aUnion.Bottom, aBox.Bottom);
}

class RealFontMetrics : public qmtest::WithReferenceData, public ::testing::WithParamInterface<const char*> {};

}  // namespace

TEST_P(RealFontMetrics, FollowTheBoxesFontToolsMeasured) {
  const TDump dump = ReadDump(QString::fromLatin1(GetParam()));
  ASSERT_GT(dump.glyphs.size(), 150u) << GetParam();
  TFontContainer doc;
  Fill(doc, dump);
  // A failed assertion in Fill only leaves Fill, so the test has to stop here itself.
  ASSERT_FALSE(HasFatalFailure());
  TFontMaster* master = doc.FontMasters().DefaultMaster();

  // fontTools' boxes, united the way the line metrics unite them.
  std::map<QString, TDoubleRect> boxes;
  TDoubleRect all{}, latin{};
  bool firstAll = true, firstLatin = true;
  for (const TMetricsGlyph& g : dump.glyphs) {
    if (!g.hasBox) continue;
    boxes[g.name] = g.box;
    // The .notdef box is kept for look-up by name but left out of the overall union.
    if (g.name != QLatin1String(".notdef")) Unite(all, firstAll, g.box);
  }
  for (int i = 0; i < doc.Characters().Count(); ++i) {
    TCharacterContainer* c = doc.Characters().GetItem(i);
    const int64_t cp = c->Codepoint();
    // Codes 0x80 to 0x9F don't count as Latin here. The count check skips glyphs without a box,
    // which operator[] would otherwise add as a zero box at the origin.
    if (((cp >= 0x14 && cp <= 0x7F) || (cp >= 0xA0 && cp <= 0xFF)) && boxes.count(c->Glyph()->Name()))
      Unite(latin, firstLatin, boxes[c->Glyph()->Name()]);
  }
  const TDoubleRect ourAll = doc.CalculateMetricsBoundingBoxAll(master);
  const TDoubleRect ourLatin = doc.CalculateMetricsBoundingBox(master);
  for (auto [mine, theirs] : {std::pair{ourAll, all}, {ourLatin, latin}}) {
    EXPECT_NEAR(mine.Left, theirs.Left, 1e-6);
    EXPECT_NEAR(mine.Top, theirs.Top, 1e-6);
    EXPECT_NEAR(mine.Right, theirs.Right, 1e-6);
    EXPECT_NEAR(mine.Bottom, theirs.Bottom, 1e-6);
  }

  doc.BeginUpdate();
  doc.PerformMetricsCapx();
  doc.PerformMetricsHorizontal();
  doc.EndUpdate();
  const TVariationMetrics& m = master->Metrics();
  TGlyphContainer* h = nullptr;
  TGlyphContainer* x = nullptr;
  ASSERT_TRUE(doc.GlyphByCodepoint(0x48, h));
  ASSERT_TRUE(doc.GlyphByCodepoint(0x78, x));
  // Bottom holds yMax, so this is the upper edge of the H; the x below works the same way.
  EXPECT_EQ(m.CapHeight, RoundToInt(boxes[h->Name()].Bottom));
  EXPECT_EQ(m.xHeight, RoundToInt(boxes[x->Name()].Bottom));

  // The line metrics from fontTools' boxes.
  const int upm = dump.upm;
  // Rounding goes outwards, up for the top and down for the bottom, so no part of a glyph sticks
  // out.
  const int a = int(std::ceil(all.Bottom)), b = int(std::floor(all.Top));
  int f = int(std::ceil(latin.Bottom)), e = int(std::floor(latin.Top));
  // A Latin box lower than a tenth of the em is too small to use: at 1000 units, a height of 80
  // falls back to the overall box.
  if (upm * 0.1 > latin.Bottom - latin.Top) {
    f = a;
    e = b;
  }
  // A Latin box lower than the em is stretched to fill it. With 1000 units, 700 and -200 give a
  // factor of 1.11, so f becomes 778 and e -222, exactly 1000 apart. A taller box is left alone.
  const double g = double(upm) / (f - e);
  if (g > 1) {
    f = int(std::ceil(f * g));
    e = f - upm;
  }
  // The gap is what the overall box has beyond the typographic one, from 0 up to a fifth of the
  // em: heights of 1300 and 1000 differ by 300, which is cut to 200.
  const int gap = std::min(std::max((a - b) - (f - e), 0), upm / 5);
  EXPECT_EQ(m.TypoAscender, f);
  EXPECT_EQ(m.TypoDescender, e);
  EXPECT_EQ(m.TypoLineGap, gap);
  EXPECT_EQ(m.WinAscent, a);
  // WinDescent keeps the sign of the lower edge, so it is negative below the baseline.
  EXPECT_EQ(m.WinDescent, b);
  EXPECT_EQ(master->MetricsEx().Ascender, a);
  EXPECT_EQ(master->MetricsEx().Descender, b);
}

// Each name selects a dump in the metrics fixture folder, so a new subset needs its file there as
// well as its name here.
INSTANTIATE_TEST_SUITE_P(Subsets, RealFontMetrics, ::testing::Values("dejavusans", "notosans", "liberationsans"));
