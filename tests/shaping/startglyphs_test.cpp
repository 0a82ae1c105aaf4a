// Lookups pass over the glyphs that none of their subtables can start at.
// What the pass leaves must read as if every subtable had been tried at
// every glyph: the same glyphs, the same trace nodes with the same numbers,
// and a break point stopping the pass at the same place. The drivers keep
// what they apply per feature set: an edit must reach the next pass.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QString>
#include <QStringList>

#include <vector>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/globaldatamodulenon.h"
#include "layout/featureset.apply.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "layout/featureset.lookupsub.h"
#include "layout/otlf.gpos.marktobase.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.gpos.single.h"
#include "realfontsupport.h"
#include "shaping/shaping.debug.h"
#include "shaping/shaping.glyphrun.h"
#include "support/fontdatasuite.h"
#include "tracetree.h"

using namespace qm;

namespace {

using shapingtest::Tree;

struct TPass {
  QString Trace;
  QStringList Glyphs;
  int32_t Last = 0;
};

// The layout-mode pass of the preview with its trace; aBreakPoint < 0: none.
TPass ShapeTraced(TFontContainer& aFont, const QString& aText, int32_t aBreakPoint, bool aFilter) {
  SetPassOverUnstartableGlyphs(aFilter);
  TGlyphRun run(&aFont);
  run.ClearAndInit(aBreakPoint >= 0);
  run.SetBreakPoint(aBreakPoint);
  run.AddText(aText, nullptr, nullptr);
  run.Prepare(0);
  for (int s = 0; s < run.Count(); ++s) {
    TOpenTypeFeatureTagRecList tags;
    ApplyFeatureSetToRun(aFont.FeatureSet(), run.Items(s), tags, 0, true);
  }
  SetPassOverUnstartableGlyphs(true);
  TPass pass;
  pass.Trace = Tree(run.DebugRoot());
  pass.Last = run.LastInternalIndex();
  for (int s = 0; s < run.Count(); ++s) {
    // The walks read the glyphs from the segment's array: every change the
    // pass made must have reached it.
    EXPECT_TRUE(run.Items(s)->GlyphsMatchRecords()) << "segment " << s;
    for (int i = 0; i < run.Items(s)->Count(); ++i) pass.Glyphs << run.Items(s)->Items(i)->Glyph()->Name();
  }
  return pass;
}

// The scripts and Unicode data that segmenting the text reads.
class StartGlyphs : public qmtest::FontDataSuite {};

// Runs aCheck on each case whose font (its member font) opens; a font that is
// not installed is left out, and the test is skipped when none is.
template <class TCase, size_t N, class F>
void ForEachInstalledFont(const TCase (&aCases)[N], F aCheck) {
  int opened = 0;
  for (const TCase& c : aCases) {
    SCOPED_TRACE(c.font);
    TFontContainer font;
    if (!realfont::OpenShapingFont(font, QString::fromLatin1(c.font))) continue;
    ++opened;
    aCheck(font, c);
  }
  if (opened == 0) GTEST_SKIP() << "no font installed";
}

}  // namespace

TEST_F(StartGlyphs, PassingGlyphsByLeavesWhatTryingEverySubtableWould) {
  struct Case {
    const char* font;
    const char* text;
  };
  const Case cases[] = {
      {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf",
       "The office\u2019s final affinity: Wave, AVAT, \u201cfjord\u201d \u00bd \u2014 na\u00efve caf\u00e9 T\u0301y"},
      {"/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf",
       "\u0628\u0633\u0645 \u0627\u0644\u0644\u0647 \u0627\u0644\u0631\u062d\u0645\u0646\u060c \u0647\u0630\u0627 "
       "\u0646\u0635\u0651 \u0639\u0631\u0628\u064a\u0651 \u0644\u0627 \u0628\u064e\u0644\u064e\u062f"},
      {"/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf",
       "\u0939\u093f\u0928\u094d\u0926\u0940 \u0915\u094d\u0937\u0924\u094d\u0930\u093f\u092f "
       "\u0926\u094d\u0935\u093e\u0930\u093e \u0936\u094d\u0930\u0940\u092e\u093e\u0928\u094d "
       "\u0930\u094d\u0915 \u0915\u093c\u093f\u0902"},
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", "ffi Tr\u00e8s AV f\u0301 \u0627\u0644\u0633"},
  };
  ForEachInstalledFont(cases, [](TFontContainer& font, const Case& c) {
    const QString text = QString::fromUtf8(c.text);
    const TPass tried = ShapeTraced(font, text, -1, false);
    ASSERT_GT(tried.Last, 10);
    const TPass passed = ShapeTraced(font, text, -1, true);
    EXPECT_EQ(passed.Glyphs, tried.Glyphs);
    EXPECT_EQ(passed.Last, tried.Last);
    EXPECT_EQ(passed.Trace, tried.Trace);
    for (int32_t breakPoint : {tried.Last / 7, tried.Last / 3, tried.Last / 2, tried.Last - 2}) {
      SCOPED_TRACE(breakPoint);
      const TPass stoppedTried = ShapeTraced(font, text, breakPoint, false);
      const TPass stoppedPassed = ShapeTraced(font, text, breakPoint, true);
      EXPECT_EQ(stoppedPassed.Glyphs, stoppedTried.Glyphs);
      EXPECT_EQ(stoppedPassed.Trace, stoppedTried.Trace);
    }
  });
}

namespace {

// The glyph names of the text shaped segment by segment; aLayoutMode false:
// the plain driver with aTags.
QStringList Shaped(TFontContainer& aFont, const QString& aText, bool aLayoutMode, const QStringList& aTags = {}) {
  TGlyphRun run(&aFont);
  run.AddText(aText, nullptr, nullptr);
  run.Prepare(0);
  QStringList names;
  for (int s = 0; s < run.Count(); ++s) {
    TOpenTypeFeatureTagRecList tags;
    for (const QString& tag : aTags) tags.AddFeature(FeatureTag(tag.toLatin1().constData()));
    ApplyFeatureSetToRun(aFont.FeatureSet(), run.Items(s), tags, 0, aLayoutMode);
    for (int i = 0; i < run.Items(s)->Count(); ++i) names << run.Items(s)->Items(i)->Glyph()->Name();
  }
  return names;
}

}  // namespace

// The drivers keep what they apply for the features and lookups they were
// made from: an edit of a feature's lookups or tag, or other requested
// features, must show in the next pass, and undoing it must give back the
// first result.
TEST_F(StartGlyphs, DriverPlansFollowEditsOfFeaturesAndLookups) {
  struct Case {
    const char* font;
    const char* script;
    const char* text;
    const char* feature;
  };
  const Case cases[] = {
      {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", "latn", "office affine waffle", "liga"},
      {"/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf", "deva",
       "\u0915\u094d\u0937\u0924\u094d\u0930\u093f\u092f \u091c\u094d\u091e\u093e\u0928", "akhn"},
  };
  ForEachInstalledFont(cases, [](TFontContainer& font, const Case& c) {
    const QString text = QString::fromUtf8(c.text);
    TOpenTypeFeatureScript* script = font.FeatureSet().Scripts().FindByTag(ScriptTag(c.script));
    ASSERT_TRUE(script && script->DefaultLanguage());
    TOpenTypeFeature* feature = script->DefaultLanguage()->Features().FindByTag(FeatureTag(c.feature));
    ASSERT_TRUE(feature && feature->Lookups().Count() > 0);
    const QStringList first = Shaped(font, text, true);

    std::vector<TAbstractFeatureSetLookup*> lookups;
    while (feature->Lookups().Count() > 0) lookups.push_back(feature->Lookups().Extract(0));
    EXPECT_NE(Shaped(font, text, true), first) << "the feature without its lookups";
    for (TAbstractFeatureSetLookup* lookup : lookups) feature->Lookups().Add(lookup);
    EXPECT_EQ(Shaped(font, text, true), first) << "its lookups back";

    feature->SetTag(FeatureTag("zzzz"));
    EXPECT_NE(Shaped(font, text, true), first) << "another tag";
    feature->SetTag(FeatureTag(c.feature));
    EXPECT_EQ(Shaped(font, text, true), first) << "its tag back";

    const QStringList plain = Shaped(font, text, false, {QString::fromLatin1(c.feature)});
    EXPECT_NE(Shaped(font, text, false), plain) << "the feature not asked for";
    EXPECT_EQ(Shaped(font, text, false, {QString::fromLatin1(c.feature)}), plain) << "asked for again";
  });
}

// A lookup keeps the glyphs its subtables may start at until the layout edit
// serial moves. Every edit of what those glyphs come from (a mark
// subtable's pairs and their mark classes, a single rule's class, a pair
// subtable's format) must reach the next pass: a kept set that lacks a
// glyph now started at would pass over it. After each edit, and after
// undoing it, the pass with the kept sets equals the pass trying every
// glyph.
TEST_F(StartGlyphs, KeptStartGlyphsFollowEditsOfTheirSubtables) {
  struct Case {
    const char* font;
    const char* text;
  };
  const Case cases[] = {
      {"/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf", "T\u0301y a\u0308\u0301 AVAT Wave e\u0323\u0302"},
      {"/usr/share/fonts/truetype/noto/NotoNaskhArabic-Regular.ttf",
       "\u0628\u064e\u0644\u064e\u062f \u0646\u0635\u0651 \u0639\u0631\u0628\u064a\u0651 \u0644\u0627"},
  };
  ForEachInstalledFont(cases, [](TFontContainer& font, const Case& c) {
    const QString text = QString::fromUtf8(c.text);
    std::vector<TGPOSMarkToXXXLookupSub*> marks;
    std::vector<TGPOSSingle*> singles;
    std::vector<TGPOSPairLookupSub*> pairs;
    for (TAbstractFeatureSetLookup* lookup : font.FeatureSet().Lookups())
      for (TAbstractFeatureSetLookupSub* sub : lookup->SubTables()) {
        if (auto* mark = dynamic_cast<TGPOSMarkToXXXLookupSub*>(sub)) marks.push_back(mark);
        if (auto* pair = dynamic_cast<TGPOSPairLookupSub*>(sub)) pairs.push_back(pair);
        if (auto* single = dynamic_cast<TGPOSSingleLookupSub*>(sub))
          for (TGPOSSingle* rule : single->Items()) singles.push_back(rule);
      }
    ASSERT_FALSE(marks.empty());
    const TPass first = ShapeTraced(font, text, -1, true);
    auto expectAsTried = [&](const char* aWhat) {
      const TPass passed = ShapeTraced(font, text, -1, true);
      const TPass tried = ShapeTraced(font, text, -1, false);
      EXPECT_EQ(passed.Glyphs, tried.Glyphs) << aWhat;
      EXPECT_EQ(passed.Trace, tried.Trace) << aWhat;
      return passed.Trace;
    };

    // The pairs of every mark subtable gone, and back.
    std::vector<std::vector<std::pair<TGlyphClass*, TAnchorClass*>>> kept;
    for (TGPOSMarkToXXXLookupSub* mark : marks) {
      kept.emplace_back();
      for (const auto& pair : mark->Pairs()) kept.back().emplace_back(pair->MarkClass(), pair->AnchorClass());
      mark->Pairs().Clear();
    }
    EXPECT_NE(expectAsTried("without mark pairs"), first.Trace);
    for (size_t m = 0; m < marks.size(); ++m)
      for (const auto& [markClass, anchorClass] : kept[m]) marks[m]->Pairs().Add(markClass, anchorClass);
    EXPECT_EQ(expectAsTried("mark pairs back"), first.Trace);

    // Every pair without its mark class, and its class back.
    for (TGPOSMarkToXXXLookupSub* mark : marks)
      for (const auto& pair : mark->Pairs()) pair->SetMarkClass(nullptr);
    EXPECT_NE(expectAsTried("without mark classes"), first.Trace);
    for (size_t m = 0; m < marks.size(); ++m)
      for (size_t p = 0; p < kept[m].size(); ++p) marks[m]->Pairs().Items(int32_t(p))->SetMarkClass(kept[m][p].first);
    EXPECT_EQ(expectAsTried("mark classes back"), first.Trace);

    // Single rules without their classes, and back.
    std::vector<TGlyphClass*> classes;
    for (TGPOSSingle* rule : singles) {
      classes.push_back(rule->GlyphClass());
      rule->SetGlyphClass(nullptr);
    }
    expectAsTried("without single classes");
    for (size_t r = 0; r < singles.size(); ++r) singles[r]->SetGlyphClass(classes[r]);
    EXPECT_EQ(expectAsTried("single classes back"), first.Trace);

    // Pair subtables in the other format, and back.
    for (TGPOSPairLookupSub* pair : pairs) pair->SetPairPosFormat1(!pair->PairPosFormat1());
    expectAsTried("pairs in the other format");
    for (TGPOSPairLookupSub* pair : pairs) pair->SetPairPosFormat1(!pair->PairPosFormat1());
    EXPECT_EQ(expectAsTried("pairs in their format"), first.Trace);
  });
}
