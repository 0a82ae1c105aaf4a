// The flat-to-class kerning conversion of pair and single adjustment
// subtables, its search tree and grid.
#include <gtest/gtest.h>

#include <QStringList>

#include <optional>
#include <tuple>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.gpos.single.h"
#include "layout/otlf.kernconverter.h"
#include "outline/outlinemetrics.h"
#include "variations/variations.axes.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

// Glyphs with advance widths and no outline, so the right side bearing is
// the advance and every left side bearing 0; a default master and, when
// asked for, a bold one.
class TKernDocument {
 public:
  // Glyphs get the indexes 0 to 7 in table order, and the character mappings below rely on that.
  // Bold stays null unless asked for, and Value then leaves out the second number.
  explicit TKernDocument(bool aBold = false) {
    if (!Font.FontMasters().DefaultMaster()) Font.FontMasters().AddDefault()->SetName(QStringLiteral("Regular"));
    if (aBold) {
      TVariationAxis* axis = Font.VariationAxes().AddVariationAxis();
      axis->AxisTag = TTag("wght");
      axis->minValue = 100;
      axis->defaultValue = 400;
      axis->maxValue = 900;
      // Master locations are normalized, so 1.0 is the axis maximum, weight 900, and the default
      // weight 400 lies at 0.
      Bold = Font.FontMasters().AddMaster(TVarTuple({1.0}));
      Bold->SetName(QStringLiteral("Bold"));
      Font.FontMasters().RebuildIds();
    }
    Font.BeginUpdate();
    // The advances decide which glyphs may share a first class: A and Aacute agree at 600 while B
    // has 550. On the second side the left bearing counts, which is 0 throughout, so V and W can
    // go together despite 500 and 700.
    const std::pair<const char*, int> glyphs[] = {{"A", 600}, {"Aacute", 600}, {"B", 550}, {"V", 500},
                                                  {"W", 700}, {"X", 500},      {"Y", 500}, {"Z", 500}};
    for (const auto& [name, advance] : glyphs) {
      TGlyphContainer* g = Font.AddGlyph();
      g->SetName(QString::fromLatin1(name));
      if (TOutlineMetrics* metrics = g->DefaultMetrics()) metrics->InitAW(advance);
    }
    Font.AddCharacter('A', 0);
    Font.AddCharacter(0xC1, 1);
    Font.AddCharacter('V', 3);
    Font.AddCharacter('W', 4);
    Font.EndUpdate(false);
    // Lookup types 2 and 1 are pair and single adjustment, and the casts below depend on these
    // numbers.
    auto* lookup = Set().AddLookup(2);
    Pairs = static_cast<TGPOSPairLookupSub*>(lookup->AddSubTable());
    Singles = static_cast<TGPOSSingleLookupSub*>(Set().AddLookup(1)->AddSubTable());
  }
  TOpenTypeFeatureSet& Set() { return Font.FeatureSet(); }
  // Returns the glyph's single-glyph class, creating it when the set has none. An unknown name
  // records a test failure and gives null.
  TGlyphClass* C(const char* aName) {
    for (int32_t i = 0; i < Font.Count(); ++i)
      if (Font.Items(i)->Name() == QLatin1String(aName)) return Set().GlyphClasses().ForceByGlyph(Font.Items(i));
    ADD_FAILURE() << aName;
    return nullptr;
  }
  // A V at -80 (and on the bold master at the second value, when given).
  TGPOSPair* Pair(const char* aFirst, const char* aSecond, int aKern, std::optional<int> aBold = std::nullopt) {
    auto* pair = new TGPOSPair(&Set(), C(aFirst), C(aSecond));
    // Kerning is the change of the first glyph's advance; the second glyph's layers are left
    // alone.
    pair->LayersFirst().AddMaster(Font.FontMasters().DefaultMaster())->Value().XAdvance = int16_t(aKern);
    // A second value needs a document made with the bold master, because Bold is null otherwise.
    if (aBold) pair->LayersFirst().AddMaster(Bold)->Value().XAdvance = int16_t(*aBold);
    Pairs->Items().Add(pair);
    return pair;
  }
  TGPOSSingle* Single(const char* aGlyph, int aX) {
    auto* rule = new TGPOSSingle(&Set(), C(aGlyph));
    rule->Layers().AddMaster(Font.FontMasters().DefaultMaster())->Value().XPlacement = int16_t(aX);
    Singles->Items().Add(rule);
    return rule;
  }
  // A class of one glyph shows as the glyph's name alone, so expected rules tell glyph pairs from
  // class pairs by the brackets.
  static QString Side(const TGlyphClass* aClass) {
    if (aClass->GlyphCount() == 1) return aClass->Glyph(0)->Name();
    QStringList names;
    for (const TGlyphCore* g : aClass->Glyphs()) names << g->Name();
    return aClass->Name() + QLatin1Char('[') + names.join(QLatin1Char(' ')) + QLatin1Char(']');
  }
  QString Value(const TGPOSValueLayers& aLayers) {
    // Pairs set only the advance and single rules only the placement, so the sum shows whichever
    // one is in use.
    QString text = QString::number(aLayers.DefaultMaster()->Value().XAdvance + aLayers.DefaultMaster()->Value().XPlacement);
    if (Bold) {
      // A rule without a layer for the bold master shows "-", which keeps a lost layer apart from
      // a value of 0.
      const TGPOSValueLayerMasterPrimary* bold = aLayers.FindByLayer(Bold);
      text += QLatin1Char('/') + (bold ? QString::number(bold->Value().XAdvance) : QStringLiteral("-"));
    }
    return text;
  }
  QStringList PairRules() {
    QStringList rules;
    for (const TGPOSPair* p : Pairs->Items())
      rules << Side(p->ClassFirst()) + QLatin1Char(' ') + Side(p->ClassSecond()) + QLatin1Char(' ') +
                   Value(p->LayersFirst());
    return rules;
  }
  QStringList SingleRules() {
    QStringList rules;
    for (const TGPOSSingle* s : Singles->Items()) rules << Side(s->GlyphClass()) + QLatin1Char(' ') + Value(s->Layers());
    return rules;
  }

  TFontContainer Font;
  TFontMaster* Bold = nullptr;
  TGPOSPairLookupSub* Pairs = nullptr;
  TGPOSSingleLookupSub* Singles = nullptr;
};

}  // namespace

TEST(KernConverter, FourEqualGlyphPairsOfEqualSideBearingsBecomeOneClassPair) {
  TKernDocument doc;
  ASSERT_NE(doc.Font.Items(0)->DefaultMetrics(), nullptr);
  for (const char* first : {"A", "Aacute"})
    for (const char* second : {"V", "X"}) doc.Pair(first, second, -80);
  doc.Pair("B", "V", -80);  // another right side bearing: never joins A's class
  doc.Pair("B", "X", -80);
  // Conversion looks for blocks of equal values in the grid of first and second glyphs. A and
  // Aacute against V and X form a full block of four pairs. B has the same value, but its two
  // pairs remain single.
  doc.Pairs->AutoClass();
  EXPECT_EQ(doc.PairRules(), QStringList({"PairClass_A[A Aacute] PairClass_V[V X] -80", "B V -80", "B X -80"}));
}

TEST(KernConverter, WhatStaysGlyphPairs) {
  struct Case {
    const char* what;
    std::vector<std::tuple<const char*, const char*, int>> pairs;
    QStringList rules;
  };
  // A block must be complete and hold at least four pairs, but it may be a single row. In the last
  // case A has -50 against V, X and Y, yet Aacute against Y is -20. The column Y therefore stays
  // outside, and the block of two rows by two columns is taken instead of the row of three.
  const Case cases[] = {
      {"three of four",
       {{"A", "V", -80}, {"A", "X", -80}, {"Aacute", "V", -80}, {"Aacute", "X", -60}},
       {"A V -80", "A X -80", "Aacute V -80", "Aacute X -60"}},
      {"three of four, the fourth missing",
       {{"A", "V", -80}, {"A", "X", -80}, {"Aacute", "V", -80}},
       {"A V -80", "A X -80", "Aacute V -80"}},
      {"one row of four columns",
       {{"A", "V", -50}, {"A", "W", -50}, {"A", "X", -50}, {"A", "Y", -50}},
       {"A PairClass_V[V W X Y] -50"}},
      {"a block inside a larger grid",
       {{"A", "V", -50}, {"A", "X", -50}, {"Aacute", "V", -50}, {"Aacute", "X", -50}, {"A", "Y", -50},
        {"Aacute", "Y", -20}},
       {"PairClass_A[A Aacute] PairClass_V[V X] -50", "A Y -50", "Aacute Y -20"}},
  };
  for (const Case& c : cases) {
    TKernDocument doc;
    for (const auto& [first, second, kern] : c.pairs) doc.Pair(first, second, kern);
    doc.Pairs->AutoClass();
    EXPECT_EQ(doc.PairRules(), c.rules) << c.what;
  }
}

TEST(KernConverter, AnEqualClassOfTheSetIsReused) {
  TKernDocument doc;
  auto* existing = new TGlyphClass(&doc.Set(), TGlyphClassSource::gcsUser);
  existing->AddGlyph(doc.C("V")->Glyph(0));
  existing->AddGlyph(doc.C("X")->Glyph(0));
  existing->SetName(QStringLiteral("Round"));
  doc.Set().GlyphClasses().Add(existing);
  // The pairs are added with X before V, while the existing class holds V before X. The class is
  // found by its glyphs, not by the order of the pairs.
  for (const char* first : {"A", "Aacute"})
    for (const char* second : {"X", "V"}) doc.Pair(first, second, -30);
  doc.Pairs->AutoClass();
  ASSERT_EQ(doc.Pairs->Items().Count(), 1);
  // The pointer is compared, because a new class with equal glyphs would also pass a check of its
  // contents.
  EXPECT_EQ(doc.Pairs->Items().Items(0)->ClassSecond(), existing);
  EXPECT_EQ(doc.PairRules(), QStringList({"PairClass_A[A Aacute] Round[V X] -30"}));
}

TEST(KernConverter, OnlyPairsThatAgreeOnEveryMasterAreGrouped) {
  {
    TKernDocument doc(true);
    // The test on first[1] is true for Aacute only, since "A" ends after one letter. So just the
    // pair Aacute X gets -100 on the bold master, and the others get -90.
    for (const char* first : {"A", "Aacute"})
      for (const char* second : {"V", "X"}) doc.Pair(first, second, -80, first[1] && second[0] == 'X' ? -100 : -90);
    doc.Pairs->AutoClass();
    // All four pairs agree at -80 on the default master, so the one different bold value is enough
    // to keep the whole block apart.
    EXPECT_EQ(doc.PairRules(), QStringList({"A V -80/-90", "A X -80/-90", "Aacute V -80/-90", "Aacute X -80/-100"}));
  }
  TKernDocument doc(true);
  for (const char* first : {"A", "Aacute"})
    for (const char* second : {"V", "X"}) doc.Pair(first, second, -80, -90);
  doc.Pairs->AutoClass();
  // The class rule keeps the bold master's kerning.
  EXPECT_EQ(doc.PairRules(), QStringList({"PairClass_A[A Aacute] PairClass_V[V X] -80/-90"}));
}

TEST(KernConverter, EqualSingleAdjustmentsBecomeOneClassRule) {
  TKernDocument doc;
  // The five glyphs have different advances but still form one class, as single adjustments are
  // grouped by value alone. The three glyphs at 30 are too few and keep their own rules.
  for (const char* g : {"A", "B", "V", "W", "X"}) doc.Single(g, 20);
  for (const char* g : {"Aacute", "Y", "Z"}) doc.Single(g, 30);
  doc.Singles->AutoClass();
  EXPECT_EQ(doc.SingleRules(), QStringList({"SingleClass_A[A B V W X] 20", "Aacute 30", "Y 30", "Z 30"}));
}

TEST(KernConverter, GridLinesHideBehindTheVisibleOnes) {
  TKernGrid grid;
  TFontContainer font;
  font.BeginUpdate();
  for (int i = 0; i < 3; ++i) font.AddGlyph()->SetName(QStringLiteral("g%1").arg(i));
  font.EndUpdate(false);
  TKernGridColumn* r0 = grid.AddRow(nullptr, font.Items(0));
  TKernGridColumn* r1 = grid.AddRow(nullptr, font.Items(1));
  TKernGridColumn* c0 = grid.AddColumn(nullptr, font.Items(1));
  TKernGridColumn* c1 = grid.AddColumn(nullptr, font.Items(2));
  // Only the cell of r0 and c0 stays unmarked. The weights count marked cells: c0 and r0 have 1
  // each, c1 and r1 have 2 each, and the columns add up to 3.
  for (TKernGridColumn* r : {r0, r1})
    for (TKernGridColumn* c : {c0, c1}) grid.AddCell(r, c)->Marked = r == r1 || c == c1;
  grid.CalculateWeights();
  EXPECT_EQ(grid.TotalColWeight(), 3);
  EXPECT_EQ(grid.LowestWeightCol(), c0);
  EXPECT_EQ(grid.LowestWeightRow(), r0);
  // Hiding swaps the line behind the last visible one and shortens the visible range; nothing is
  // removed. The cells of each row have to move with the columns, or index 0 would lead to the
  // cell of the hidden column.
  grid.HideColumn(c0);
  EXPECT_EQ(grid.GetColumn(0), c1);
  EXPECT_EQ(r0->Cells[0]->Col, c1);  // cells swapped in step
  // Weights are worked out for the visible lines only, so they must be calculated again after
  // hiding. Two rows by one column leave two cells, both marked.
  grid.CalculateWeights();
  EXPECT_EQ(grid.CellCount(), 2);
  EXPECT_EQ(grid.TotalColWeight(), 2);
  // The plus sign turns each lambda into a plain function pointer. Without it the two pairs would
  // have different types and could not stand in one list. Column 1 still exists at this point but
  // is hidden, so asking for it raises.
  for (auto [what, call] : {std::pair{"Column index out of bounds (1)", +[](TKernGrid& g) { g.GetColumn(1); }},
                            std::pair{"Row index out of bounds (-1)", +[](TKernGrid& g) { g.GetRow(-1); }}}) {
    try {
      call(grid);
      ADD_FAILURE() << what;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), QString::fromLatin1(what));
    }
  }
  // Reset brings the hidden column back, which makes four cells again.
  grid.Reset();
  EXPECT_EQ(grid.CellCount(), 4);
}
