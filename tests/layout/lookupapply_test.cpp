// The substitution and adjustment subtables applied at one glyph of a real
// segment, on the plain path and through the shaper's matcher.
#include <gtest/gtest.h>

#include <QStringList>
#include <QThread>

#include <functional>

#include <memory>
#include <tuple>

#include "document/glyphcontainer.h"
#include "layout/featureset.apply.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.scripts.h"
#include "layout/featureset.variations.h"
#include "layout/otlf.common.chainedcontext.h"
#include "layout/otlf.gpos.cursive.h"
#include "layout/otlf.gpos.marktobase.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.gpos.single.h"
#include "layout/otlf.gsub.alternate.h"
#include "layout/otlf.gsub.ligature.h"
#include "layout/otlf.gsub.multiple.h"
#include "layout/otlf.gsub.single.h"
#include "layout/otlf.lookuptypes.h"
#include "layouttestsupport.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/otlf.common.anchors.h"
#include "shaping/shaping.glyphrun.h"
#include "shaping/shaping.plan.h"
#include "variations/variations.axes.h"
#include "variations/variations.itemstore.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

using OT = TGlyphOpenTypeType;

using layouttest::Value;

// Named glyphs (marks where the name says so), the substitution and
// adjustment lookups, a default master and a bold one, and a run.
class LookupApply : public layouttest::TFontDataSuite {
 protected:
  LookupApply() : doc(0), Masters(Axes) {
    layouttest::AddNamedGlyphs(doc.Font,
                               {"a", "b", "c", "d", "f", "i", "x", "y", "z", "ax", "bx", "ffi", "ff", "fi", "acute",
                                "grave", "A", "V", "W", "T", "beh"},
                               {"acute", "grave"});
    doc.Font.BeginUpdate();
    doc.Font.AddCharacter(0x0628, G(QStringLiteral("beh"))->GlyphIndex());
    doc.Font.EndUpdate(false);
    RegisterGSUBSimpleLookups(*doc.Set);
    RegisterGPOSAdjustmentLookups(*doc.Set);
    Masters.AddDefault()->SetName(QStringLiteral("Regular"));
    TVariationAxis* axis = Axes.AddVariationAxis();
    axis->AxisTag = TTag("wght");
    axis->minValue = 100;
    axis->defaultValue = 400;
    axis->maxValue = 900;
    Bold = Masters.AddMaster(TVarTuple({1.0}));
    Bold->SetName(QStringLiteral("Bold"));
    Masters.RebuildIds();
    doc.Set->SetVariationModel(&Masters, &Store);
    run = std::make_unique<TGlyphRun>(&doc.Font);
  }
  ~LookupApply() override {
    run.reset();
    doc.Set.reset();
  }

  TGlyphContainer* G(const QString& aName) const { return layouttest::GlyphNamed(doc.Font, aName); }
  // "a" is the glyph's single-glyph class, "a b" a class of both.
  TGlyphClass* C(const QString& aNames) {
    const QStringList names = aNames.split(QLatin1Char(' '));
    if (names.size() == 1) return doc.Classes().ForceByGlyph(G(names[0]));
    auto* c = new TGlyphClass(doc.Set.get(), TGlyphClassSource::gcsUser);
    for (const QString& n : names) c->AddGlyph(G(n));
    c->SetName(QStringLiteral("c%1").arg(doc.Classes().Count()));
    doc.Classes().Add(c);
    return c;
  }
  template <class Sub>
  Sub* AddSub(uint8_t aType, uint16_t aFlags = 0) {
    TAbstractFeatureSetLookup* lookup = doc.Set->AddLookup(aType);
    lookup->SetName(QStringLiteral("L%1").arg(doc.Set->Lookups().Count()));
    lookup->SetFlags(aFlags);
    return static_cast<Sub*>(lookup->AddSubTable());
  }
  // Input classes separated by "|", then the output classes.
  TGSUBSimpleItem* Rule(TAbstractGSUBSimpleLookupSub* aSub, const QString& aInput, const QString& aOutput) {
    auto* item = new TGSUBSimpleItem(doc.Set.get());
    for (const QString& p : aInput.split(QLatin1Char('|'))) item->Input().Add(C(p.trimmed()));
    if (!aOutput.isEmpty())
      for (const QString& p : aOutput.split(QLatin1Char('|'))) item->Output().Add(C(p.trimmed()));
    aSub->Items().Add(item);
    return item;
  }
  TScriptSegment* Segment(const QString& aNames, TBaseLayer* aLayer = nullptr, bool aStaged = false,
                          const char* aFeature = "liga") {
    return layouttest::AddSegment(*run, doc.Font, aNames, aFeature, aStaged, aLayer);
  }
  static QString Names(const TScriptSegment& s) { return layouttest::GlyphNames(s); }
  static QStringList Lines(const TScriptSegment& s) {
    QStringList lines;
    const TOTLFDebugActions* node = s.DebugData()->CurrentNode();
    for (int32_t i = 0; i < node->Count(); ++i) lines << node->Items(i)->DisplayName();
    return lines;
  }

  layouttest::TLayoutDocument doc;
  TVariationAxes Axes;
  TFontMasters Masters;
  TItemVariationStore Store;
  TFontMaster* Bold = nullptr;
  std::unique_ptr<TGlyphRun> run;
};

}  // namespace

// ---- substitutions

TEST_F(LookupApply, SingleUsesTheRuleAndThePairTheWriterKeeps) {
  auto* sub = AddSub<TGSUBSingleLookupSub>(11);
  Rule(sub, "a b c", "x y");
  Rule(sub, "a", "z");  // the writer drops it: a is covered above
  Rule(sub, "d", "y");
  struct Case {
    const char* input;
    const char* output;
  };
  for (const Case& c : {Case{"a", "x"}, Case{"b", "y"}, Case{"c", "x"}, Case{"d", "y"}, Case{"f", "f"}}) {
    TScriptSegment* s = Segment(QString::fromLatin1(c.input));
    EXPECT_EQ(sub->ApplyAt(s, 0, 0), QByteArray(c.input) != "f") << c.input;
    EXPECT_EQ(Names(*s), QString::fromLatin1(c.output)) << c.input;
  }
  // The flat list the writer uses agrees glyph by glyph.
  TFlatItemList flat;
  sub->GetFlatList(flat);
  ASSERT_EQ(flat.Count(), 4);
  EXPECT_EQ(flat.Item(2).Right->Name(), "x");  // c
}

// Substitution rules are found through an index by first glyph: edits made
// after an apply are seen by the next one.
TEST_F(LookupApply, SubstitutionIndexSeesEditsMadeAfterAnApply) {
  auto* single = AddSub<TGSUBSingleLookupSub>(11);
  TGSUBSimpleItem* ab = Rule(single, "a b", "x y");
  auto* ligature = AddSub<TGSUBLigatureLookupSub>(14);
  TGSUBSimpleItem* fi = Rule(ligature, "f|i", "fi");
  auto apply = [&](TAbstractFeatureSetLookupSub* aSub, const char* aText, bool aStaged = false) {
    TScriptSegment* s = Segment(QString::fromLatin1(aText), nullptr, aStaged);
    aSub->ApplyAt(s, 0, 0);
    return Names(*s);
  };
  EXPECT_EQ(apply(single, "c"), QStringLiteral("c"));
  ab->Input().Items(0)->AddGlyph(G(QStringLiteral("c")));
  ab->Output().Items(0)->AddGlyph(G(QStringLiteral("z")));
  EXPECT_EQ(apply(single, "c"), QStringLiteral("z"));
  // An earlier rule for the same glyph wins once the list is sorted so.
  TGSUBSimpleItem* cd = Rule(single, "c", "d");
  EXPECT_EQ(apply(single, "c"), QStringLiteral("z"));
  single->Items().Move(single->Items().IndexOf(cd), 0);
  EXPECT_EQ(apply(single, "c"), QStringLiteral("d"));
  single->Items().Remove(cd);
  ab->Input().SetItem(0, C(QStringLiteral("d")));
  ab->Output().SetItem(0, C(QStringLiteral("y")));
  EXPECT_EQ(apply(single, "c"), QStringLiteral("c"));
  EXPECT_EQ(apply(single, "d"), QStringLiteral("y"));

  for (bool staged : {false, true}) {
    SCOPED_TRACE(staged ? "staged" : "plain");
    EXPECT_EQ(apply(ligature, "f i", staged), QStringLiteral("fi"));
    EXPECT_EQ(apply(ligature, "f f i", staged), QStringLiteral("f f i"));
  }
  Rule(ligature, "f|f|i", "ffi");
  ligature->Items().Move(1, 0);
  for (bool staged : {false, true}) {
    SCOPED_TRACE(staged ? "staged" : "plain");
    EXPECT_EQ(apply(ligature, "f f i", staged), QStringLiteral("ffi"));
  }
  // What a rule may take second follows edits too: a second class that
  // gains a glyph, and a rule of one glyph.
  for (bool staged : {false, true}) {
    SCOPED_TRACE(staged ? "staged" : "plain");
    EXPECT_EQ(apply(ligature, "f x", staged), QStringLiteral("f x"));
  }
  fi->Input().SetItem(1, C(QStringLiteral("i x")));
  for (bool staged : {false, true}) {
    SCOPED_TRACE(staged ? "staged" : "plain");
    EXPECT_EQ(apply(ligature, "f x", staged), QStringLiteral("fi"));
    EXPECT_EQ(apply(ligature, "f y", staged), QStringLiteral("f y"));
  }
  Rule(ligature, "f", "z");
  for (bool staged : {false, true}) {
    SCOPED_TRACE(staged ? "staged" : "plain");
    EXPECT_EQ(apply(ligature, "f y", staged), QStringLiteral("z y"));
  }
  ligature->Items().Delete(ligature->Items().Count() - 1);
  fi->Input().SetItem(1, C(QStringLiteral("i")));
  fi->Input().SetItem(0, C(QStringLiteral("a f")));
  EXPECT_EQ(apply(ligature, "a i"), QStringLiteral("fi"));
  // A rule read back from its project form is found again.
  TMemoryStream saved;
  doc.Classes().RebuildIds();  // the stream names classes by id
  ligature->SaveToProjectStreamQM14(saved);
  ligature->Items().Clear();
  EXPECT_EQ(apply(ligature, "f i"), QStringLiteral("f i"));
  saved.SetPosition(0);
  ligature->LoadFromProjectStreamQM13(saved, 12);
  EXPECT_EQ(apply(ligature, "f i"), QStringLiteral("fi"));
}

TEST_F(LookupApply, SubstitutionsRefuseGlyphsOutsideGSUBTheBreakPointAndTheEnd) {
  auto* single = AddSub<TGSUBSingleLookupSub>(11);
  Rule(single, "a", "x");
  auto* multiple = AddSub<TGSUBMultipleLookupSub>(12);
  Rule(multiple, "a", "x|y");
  auto* alternate = AddSub<TGSUBAlternateLookupSub>(13);
  Rule(alternate, "a", "x|y");
  auto* ligature = AddSub<TGSUBLigatureLookupSub>(14);
  Rule(ligature, "a|b", "x");
  for (TAbstractFeatureSetLookupSub* sub : std::initializer_list<TAbstractFeatureSetLookupSub*>{single, multiple, alternate, ligature}) {
    TScriptSegment* s = Segment(QStringLiteral("a b"));
    s->Items(0)->IncludeGSUB = false;
    EXPECT_FALSE(sub->ApplyAt(s, 0, 0)) << sub->Parent()->Name().toStdString();
    EXPECT_FALSE(sub->ApplyAt(s, 2, 0));
    EXPECT_EQ(Names(*s), "a b");
    s->Items(0)->IncludeGSUB = true;
    run->ClearAndInit(true);
    run->SetBreakPoint(0);
    TScriptSegment* stopped = Segment(QStringLiteral("a b"));
    EXPECT_FALSE(sub->ApplyAt(stopped, 0, 0));
    run->ClearAndInit(false);
    run->SetBreakPoint(-1);
  }
}

TEST_F(LookupApply, MultipleTakesTheInputGlyphsPlaceInEveryOutputClass) {
  auto* sub = AddSub<TGSUBMultipleLookupSub>(12);
  Rule(sub, "a b", "ax bx|y");
  Rule(sub, "b", "z");  // never reached: b is covered above
  Rule(sub, "c", "");
  TScriptSegment* s = Segment(QStringLiteral("b c a"));
  EXPECT_TRUE(sub->ApplyAt(s, 0, 0));
  EXPECT_EQ(Names(*s), "bx y c a");
  EXPECT_TRUE(sub->ApplyAt(s, 2, 0));
  EXPECT_EQ(Names(*s), "bx y a");
  EXPECT_TRUE(Lines(*s).last().contains("used as delete")) << Lines(*s).join('\n').toStdString();
  EXPECT_TRUE(sub->ApplyAt(s, 2, 0));
  EXPECT_EQ(Names(*s), "bx y ax y");
}

TEST_F(LookupApply, AlternateChoosesFromTheAlternatesTheWriterLists) {
  auto* sub = AddSub<TGSUBAlternateLookupSub>(13);
  Rule(sub, "a", "x y|z");
  struct Case {
    int index;
    bool applied;
    const char* output;
  };
  for (const Case& c : {Case{0, true, "x"}, Case{1, true, "y"}, Case{2, true, "z"}, Case{3, false, "a"},
                        Case{-2, false, "a"}}) {
    TScriptSegment* s = Segment(QStringLiteral("a"));
    EXPECT_EQ(sub->ApplyAt(s, 0, c.index), c.applied) << c.index;
    EXPECT_EQ(Names(*s), QString::fromLatin1(c.output)) << c.index;
  }
  // Inside a two-glyph operating range a one-glyph rule does not apply.
  TScriptSegment* ranged = Segment(QStringLiteral("a b"));
  ranged->SetOperateRangeLength(2);
  EXPECT_FALSE(sub->ApplyAt(ranged, 0, 0));

  // Random choices repeat under the same seed and reach every alternate.
  auto draws = [&](uint32_t aSeed) {
    run->SetRandomSeed(aSeed);
    QStringList picked;
    for (int k = 0; k < 30; ++k) {
      TScriptSegment* s = Segment(QStringLiteral("a"));
      EXPECT_TRUE(sub->ApplyAt(s, 0, -1));
      picked << Names(*s);
    }
    return picked;
  };
  const QStringList first = draws(7);
  EXPECT_EQ(first, draws(7));
  for (const char* alternate : {"x", "y", "z"}) EXPECT_TRUE(first.contains(QString::fromLatin1(alternate)));
}

TEST_F(LookupApply, LigaturesOnBothPaths) {
  auto* plain = AddSub<TGSUBLigatureLookupSub>(14, lookupflag::IgnoreMarks);
  Rule(plain, "f|f|i", "ffi");
  Rule(plain, "f|f", "ff");
  Rule(plain, "f|i", "fi");
  auto* strict = AddSub<TGSUBLigatureLookupSub>(14);
  Rule(strict, "f|i", "fi");
  auto* classes = AddSub<TGSUBLigatureLookupSub>(14);
  Rule(classes, "a b|c d", "x y");
  Rule(classes, "a b|a", "ax bx");
  struct Case {
    TGSUBLigatureLookupSub* sub;
    const char* input;
    bool applied;
    const char* output;
    bool warning;
  };
  const Case cases[] = {
      {plain, "f f i", true, "ffi", false},
      {plain, "f f", true, "ff", false},
      {plain, "f acute i", true, "fi acute", false},  // the skipped mark stays behind the ligature
      {plain, "f x i", false, "f x i", false},
      {strict, "f acute i", false, "f acute i", false},
      {classes, "b c", true, "x", true},  // 4 combinations, 2 ligature glyphs: the first
      {classes, "b a", true, "bx", false},
      {plain, "f", false, "f", false},
  };
  for (bool staged : {false, true}) {
    for (const Case& c : cases) {
      TScriptSegment* s = Segment(QString::fromLatin1(c.input), nullptr, staged);
      EXPECT_EQ(c.sub->ApplyAt(s, 0, 0), c.applied) << c.input << (staged ? " staged" : " plain");
      EXPECT_EQ(Names(*s), QString::fromLatin1(c.output)) << c.input << (staged ? " staged" : " plain");
      EXPECT_EQ(Lines(*s).join('\n').contains("Ligature number of input and output items mismatch"), c.warning)
          << c.input;
    }
  }
}

TEST_F(LookupApply, LigaturesNeverJoinAnotherLigaturesComponents) {
  auto* sub = AddSub<TGSUBLigatureLookupSub>(14);
  Rule(sub, "f|i", "fi");
  TScriptSegment* s = Segment(QStringLiteral("f i"));
  s->Items(1)->fLigatureIndex = 3;
  s->Items(1)->fComponentIndex = 1;
  EXPECT_FALSE(sub->ApplyAt(s, 0, 0));
  s->Items(0)->fLigatureIndex = 3;
  s->Items(0)->fComponentIndex = 1;
  EXPECT_TRUE(sub->ApplyAt(s, 0, 0));  // both parts of the same component
  // Within an operating range shorter than the rule nothing applies.
  TScriptSegment* ranged = Segment(QStringLiteral("f i"));
  ranged->SetOperateRangeLength(1);
  EXPECT_FALSE(sub->ApplyAt(ranged, 0, 0));
}

// The rules that start with a glyph take the same glyphs after it, gathered
// once: a longer rule stopped by another ligature's component, or by the end
// of the glyphs, leaves a shorter one to apply, and a rule that fails on its
// classes leaves a longer one after it.
TEST_F(LookupApply, LigatureRulesOfEveryLengthTakeTheGlyphsAfterTheFirst) {
  auto* sub = AddSub<TGSUBLigatureLookupSub>(14, lookupflag::IgnoreMarks);
  Rule(sub, "f|i|i", "ffi");
  Rule(sub, "f|x", "fi");
  Rule(sub, "f|i|f|i", "x");
  Rule(sub, "f|i", "ff");
  const struct {
    const char* Input;
    int32_t Foreign;  // the glyph made a component of another ligature, or -1
    const char* Output;
  } cases[] = {
      {"f i i", -1, "ffi"},
      {"f acute i grave i", -1, "ffi acute grave"},
      {"f i i", 2, "ff i"},           // the third glyph may not join: the two-glyph rule
      {"f i", -1, "ff"},              // too few glyphs for the longer rules
      {"f x", -1, "fi"},
      {"f i f i", -1, "x"},           // the first rules fail on their classes
      {"f i f acute i", 4, "ff f acute i"},  // the mark passed over, the last glyph foreign
      {"f x i", 1, "f x i"},
  };
  for (const auto& c : cases) {
    TScriptSegment* s = Segment(QString::fromLatin1(c.Input));
    if (c.Foreign >= 0) {
      s->Items(c.Foreign)->fLigatureIndex = 5;
      s->Items(c.Foreign)->fComponentIndex = 1;
    }
    sub->ApplyAt(s, 0, 0);
    EXPECT_EQ(Names(*s), QString::fromLatin1(c.Output)) << c.Input << " " << c.Foreign;
  }
}

// ---- the walks of a lookup

TEST_F(LookupApply, TheFirstApplyingSubtableWinsAndRandAsksForAnyAlternate) {
  TAbstractFeatureSetLookup* lookup = doc.Set->AddLookup(11);
  Rule(static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable()), "b", "y");
  Rule(static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable()), "a", "x");
  Rule(static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable()), "a", "z");
  TScriptSegment* s = Segment(QStringLiteral("a"));
  EXPECT_TRUE(lookup->ApplyToRun1255(s, 0, 0));
  EXPECT_EQ(Names(*s), "x");
  EXPECT_FALSE(lookup->ApplyToRun1255(s, 0, 0));  // x is in no rule

  TAbstractFeatureSetLookup* alternates = doc.Set->AddLookup(13);
  Rule(static_cast<TAbstractGSUBSimpleLookupSub*>(alternates->AddSubTable()), "a", "x|y|z");
  TScriptSegment* fixed = Segment(QStringLiteral("a"));
  EXPECT_FALSE(alternates->ApplyToRun1255(fixed, 0, 5));  // no sixth alternate
  TScriptSegment* random = Segment(QStringLiteral("a"), nullptr, false, "rand");
  EXPECT_TRUE(alternates->ApplyToRun1255(random, 0, 5));  // "rand" draws instead
}

TEST_F(LookupApply, WholeSegmentWalksOnBothPaths) {
  TAbstractFeatureSetLookup* single = doc.Set->AddLookup(11);
  Rule(static_cast<TAbstractGSUBSimpleLookupSub*>(single->AddSubTable()), "a", "b");
  TAbstractFeatureSetLookup* ligature = doc.Set->AddLookup(14);
  Rule(static_cast<TAbstractGSUBSimpleLookupSub*>(ligature->AddSubTable()), "f|i", "fi");
  Rule(static_cast<TAbstractGSUBSimpleLookupSub*>(ligature->AddSubTable()), "f|f|i", "ffi");
  for (bool staged : {false, true}) {
    SCOPED_TRACE(staged ? "staged" : "plain");
    TScriptSegment* s = Segment(QStringLiteral("a c a"), nullptr, staged);
    single->ApplyToRunFull(s, 0);
    EXPECT_EQ(Names(*s), "b c b");
    EXPECT_FALSE(s->RunModeIsReverse());
    TScriptSegment* t = Segment(QStringLiteral("f i f f i a"), nullptr, staged);
    ligature->ApplyToRunFull(t, 0);
    EXPECT_EQ(Names(*t), "fi ffi a");
  }
}

TEST_F(LookupApply, AWalkPastTheTimeBudgetStops) {
  TAbstractFeatureSetLookup* single = doc.Set->AddLookup(11);
  Rule(static_cast<TAbstractGSUBSimpleLookupSub*>(single->AddSubTable()), "a", "b");
  run->StartTimer(1);
  QThread::msleep(20);
  for (bool staged : {false, true}) {
    TScriptSegment* s = Segment(QStringLiteral("a a"), nullptr, staged);
    try {
      single->ApplyToRunFull(s, 0);
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), "Shaping engine out of time");
    }
    EXPECT_EQ(Names(*s), "a a");
  }
}

// ---- adjustments

TEST_F(LookupApply, SingleAdjustmentTakesTheSegmentsMaster) {
  auto* sub = AddSub<TGPOSSingleLookupSub>(1);
  auto add = [&](const QString& aClass, const TOTGPOSValue& aRegular, const TOTGPOSValue* aBold) {
    auto* rule = new TGPOSSingle(doc.Set.get(), C(aClass));
    rule->Layers().ForceMaster(Masters.DefaultMaster())->Value().Assign(aRegular);
    if (aBold) rule->Layers().ForceMaster(Bold)->Value().Assign(*aBold);
    sub->Items().Add(rule);
  };
  const TOTGPOSValue bold = Value(0, 0, 30, 0);
  add(QStringLiteral("a b"), Value(5, -3, 10, 0), &bold);
  add(QStringLiteral("b"), Value(0, 0, 99, 0), nullptr);  // the earlier rule wins for b
  TScriptSegment* s = Segment(QStringLiteral("a b c"), Masters.DefaultMaster());
  EXPECT_TRUE(sub->ApplyAt(s, 1, 0));
  EXPECT_EQ(s->Items(1)->fXAdvance, 10);
  EXPECT_EQ(s->Items(1)->fXPlacementVal, 5);
  EXPECT_EQ(s->Items(1)->fYPlacement, -3);
  EXPECT_FALSE(sub->ApplyAt(s, 2, 0));  // c is in no rule
  EXPECT_FALSE(sub->ApplyAt(s, 3, 0));  // past the last glyph
  EXPECT_EQ(s->Items(1)->LastAction()->DisplayName(), "Index 1 : b -> xy (5, -3) wh (10, 0)");

  TScriptSegment* heavy = Segment(QStringLiteral("b a"), Bold);
  EXPECT_TRUE(sub->ApplyAt(heavy, 1, 0));  // the last glyph works
  EXPECT_EQ(heavy->Items(1)->fXAdvance, 30);
}

TEST_F(LookupApply, PairAdjustmentOnBothPaths) {
  TAbstractFeatureSetLookup* lookup = doc.Set->AddLookup(2);
  lookup->SetName(QStringLiteral("kern"));
  lookup->SetFlags(lookupflag::IgnoreMarks);
  auto* firstOnly = static_cast<TGPOSPairLookupSub*>(lookup->AddSubTable());
  auto* pair = new TGPOSPair(doc.Set.get(), C(QStringLiteral("A")), C(QStringLiteral("V")));
  pair->LayersFirst().ForceMaster(Masters.DefaultMaster())->Value().Assign(Value(0, 0, -80, 0));
  pair->LayersSecond().SetEmpty();
  firstOnly->Items().Add(pair);

  auto* both = static_cast<TGPOSPairLookupSub*>(lookup->AddSubTable());
  auto* pair2 = new TGPOSPair(doc.Set.get(), C(QStringLiteral("T")), C(QStringLiteral("V")));
  pair2->LayersFirst().ForceMaster(Masters.DefaultMaster())->Value().Assign(Value(0, 0, -40, 0));
  pair2->LayersSecond().ForceMaster(Masters.DefaultMaster())->Value().Assign(Value(7, 0, 0, 0));
  both->Items().Add(pair2);

  for (bool staged : {false, true}) {
    SCOPED_TRACE(staged ? "staged" : "plain");
    // Without a second value the second glyph may start the next pair.
    TScriptSegment* s = Segment(QStringLiteral("A acute V A"), nullptr, staged);
    EXPECT_TRUE(firstOnly->ApplyAt(s, 0, 0));
    EXPECT_EQ(s->Items(0)->fXAdvance, -80);
    EXPECT_EQ(s->Items(2)->fPlacementGlyphAdjkPos, s->Items(0));
    if (staged)
      EXPECT_EQ(s->ShaperNext(), 2);
    else
      EXPECT_EQ(s->RunIndex(), 0);
    EXPECT_FALSE(firstOnly->ApplyAt(s, 3, 0));  // the last glyph has no partner

    TScriptSegment* t = Segment(QStringLiteral("T V"), nullptr, staged);
    EXPECT_FALSE(firstOnly->ApplyAt(t, 0, 0));
    EXPECT_TRUE(both->ApplyAt(t, 0, 0));
    EXPECT_EQ(t->Items(1)->fXPlacementVal, 7);
    if (staged)
      EXPECT_EQ(t->ShaperNext(), 2);
    else
      EXPECT_EQ(t->RunIndex(), 1);
  }
  // Without the ignore flag the mark stops the pair.
  lookup->SetFlags(0);
  TScriptSegment* marked = Segment(QStringLiteral("A acute V"));
  EXPECT_FALSE(firstOnly->ApplyAt(marked, 0, 0));
  // Inside a one-glyph operating range there is no pair.
  TScriptSegment* ranged = Segment(QStringLiteral("A V"));
  ranged->SetOperateRangeLength(1);
  EXPECT_FALSE(firstOnly->ApplyAt(ranged, 0, 0));
}

TEST_F(LookupApply, ClassPairsSettleACoveredFirstGlyphWithoutAPartner) {
  auto* sub = AddSub<TGPOSPairLookupSub>(2);
  auto* pair = new TGPOSPair(doc.Set.get(), C(QStringLiteral("A T")), C(QStringLiteral("V W")));
  pair->LayersFirst().ForceMaster(Masters.DefaultMaster())->Value().Assign(Value(0, 0, -50, 0));
  pair->LayersSecond().SetEmpty();
  sub->Items().Add(pair);
  for (bool staged : {false, true}) {
    SCOPED_TRACE(staged ? "staged" : "plain");
    TScriptSegment* s = Segment(QStringLiteral("T a W"), nullptr, staged);
    EXPECT_TRUE(sub->ApplyAt(s, 0, 0));  // T is covered: the subtable settles it
    EXPECT_EQ(s->Items(0)->fXAdvance, 0);
    EXPECT_TRUE(Lines(*s).join('\n').contains("Class based match for first c"));
    if (staged) {
      EXPECT_EQ(s->ShaperNext(), 1);
    }
    EXPECT_FALSE(sub->ApplyAt(s, 1, 0));  // a is not covered
    EXPECT_TRUE(sub->ApplyAt(s, 0, 0) && s->Items(0)->fXAdvance == 0);
    TScriptSegment* kerned = Segment(QStringLiteral("T W"), nullptr, staged);
    EXPECT_TRUE(sub->ApplyAt(kerned, 0, 0));
    EXPECT_EQ(kerned->Items(0)->fXAdvance, -50);
  }
  // The same rule kept in format 1 is a glyph-pair subtable: no settling.
  sub->SetPairPosFormat1(true);
  TScriptSegment* s = Segment(QStringLiteral("T a"));
  EXPECT_FALSE(sub->ApplyAt(s, 0, 0));
}

// The subtable finds its rules through an index by first glyph: an edit made
// after one apply must be seen by the next, whatever it changed.
TEST_F(LookupApply, PairIndexSeesEveryEditMadeAfterAnApply) {
  auto* sub = AddSub<TGPOSPairLookupSub>(2);
  TGlyphClass* firsts = C(QStringLiteral("A T"));
  TGlyphClass* seconds = C(QStringLiteral("V W"));
  auto* rule = new TGPOSPair(doc.Set.get(), firsts, seconds);
  rule->LayersFirst().ForceMaster(Masters.DefaultMaster())->Value().Assign(Value(0, 0, -50, 0));
  rule->LayersSecond().SetEmpty();
  sub->Items().Add(rule);
  // The first glyph's advance after the subtable, and where the walk goes on.
  auto kern = [&](const char* aText, bool aStaged = false) {
    TScriptSegment* s = Segment(QString::fromLatin1(aText), nullptr, aStaged);
    if (aStaged) s->SetShaperNext(1);
    sub->ApplyAt(s, 0, 0);
    return std::make_pair(int(s->Items(0)->fXAdvance), aStaged ? s->ShaperNext() : s->RunIndex());
  };
  EXPECT_EQ(kern("A V").first, -50);
  EXPECT_EQ(kern("a V").first, 0);

  firsts->AddGlyph(G(QStringLiteral("a")));
  EXPECT_EQ(kern("a V").first, -50);
  seconds->DeleteGlyph(0);
  EXPECT_EQ(kern("A V").first, 0);
  EXPECT_EQ(kern("A W").first, -50);
  rule->SetClassSecond(C(QStringLiteral("V")));
  EXPECT_EQ(kern("A V").first, -50);
  EXPECT_EQ(kern("A W").first, 0);
  rule->SetClassFirst(C(QStringLiteral("T")));
  EXPECT_EQ(kern("A V").first, 0);
  EXPECT_EQ(kern("T V").first, -50);

  // A second value anywhere in the subtable makes every pair take its
  // second glyph along, as the written ValueFormat2 does.
  auto* other = new TGPOSPair(doc.Set.get(), C(QStringLiteral("x")), C(QStringLiteral("y")));
  other->LayersFirst().SetEmpty();
  other->LayersSecond().SetEmpty();
  sub->Items().Add(other);
  EXPECT_EQ(kern("T V"), std::make_pair(-50, 0));
  EXPECT_EQ(kern("T V", true), std::make_pair(-50, 1));
  other->LayersSecond().Items(0)->Value().XPlacement = 4;
  EXPECT_EQ(kern("T V"), std::make_pair(-50, 1));
  EXPECT_EQ(kern("T V", true), std::make_pair(-50, 2));
  EXPECT_EQ(kern("x y").first, 0);
  other->LayersFirst().Items(0)->Value().XAdvance = -9;
  EXPECT_EQ(kern("x y").first, -9);
  other->LayersSecond().ClearValues();
  EXPECT_EQ(kern("T V"), std::make_pair(-50, 0));

  // Rules removed and put back through the project and undo streams.
  TMemoryStream saved;
  doc.Classes().RebuildIds();  // the stream names classes by id
  sub->SaveToProjectStreamQM14(saved);
  sub->Items().Delete(0);
  EXPECT_EQ(kern("T V").first, 0);
  saved.SetPosition(0);
  sub->LoadFromProjectStreamQM13(saved, 12);
  EXPECT_EQ(kern("T V").first, -50);
  TGlyphClass* vs = sub->Items().Items(0)->ClassSecond();
  TMemoryStream undo;
  {
    WriteInt32(undo, 1);
    WriteInt32(undo, 0);
    WriteInt32(undo, G(QStringLiteral("W"))->GlyphIndex());
  }
  vs->ClearGlyphs();
  EXPECT_EQ(kern("T V").first, 0);
  undo.SetPosition(0);
  vs->LoadFromUndoStream(undo);
  EXPECT_EQ(kern("T W").first, -50);
  sub->Items().Clear();
  EXPECT_EQ(kern("T W").first, 0);
}

// Second class 0 is written as ClassDef2 class 0: every glyph that no other
// second class of the subtable holds.
TEST_F(LookupApply, PairsWithSecondClass0TakeTheGlyphsOfNoOtherSecondClass) {
  auto* sub = AddSub<TGPOSPairLookupSub>(2);
  auto add = [&](TGlyphClass* aFirst, TGlyphClass* aSecond, int aAdvance) {
    auto* rule = new TGPOSPair(doc.Set.get(), aFirst, aSecond);
    rule->LayersFirst().ForceMaster(Masters.DefaultMaster())->Value().Assign(Value(0, 0, aAdvance, 0));
    rule->LayersSecond().SetEmpty();
    sub->Items().Add(rule);
  };
  TGlyphClass* caps = C(QStringLiteral("A T"));
  add(caps, doc.Classes().Class0(), -10);
  add(caps, C(QStringLiteral("V W")), -50);
  add(C(QStringLiteral("x y")), C(QStringLiteral("a b")), -5);
  const std::pair<const char*, int> cases[] = {
      {"A V", -50},  // its own class, though the class0 rule comes first
      {"T c", -10},  // in no second class
      {"A a", 0},    // a second class of another rule: no value for A
      {"x c", 0},    // x has no class0 rule
      {"x b", -5},
  };
  for (bool staged : {false, true})
    for (const auto& [text, advance] : cases) {
      SCOPED_TRACE(std::string(text) + (staged ? " staged" : ""));
      TScriptSegment* s = Segment(QString::fromLatin1(text), nullptr, staged);
      EXPECT_TRUE(sub->ApplyAt(s, 0, 0));
      EXPECT_EQ(s->Items(0)->fXAdvance, advance);
    }
  // Kept as glyph pairs, the subtable has no class 0.
  sub->SetPairPosFormat1(true);
  TScriptSegment* s = Segment(QStringLiteral("T c"));
  EXPECT_FALSE(sub->ApplyAt(s, 0, 0));
}

TEST_F(LookupApply, RecordRectangleAndDrawPosition) {
  TScriptSegment* s = Segment(QStringLiteral("a"));
  TGlyphPositioning* p = s->Items(0);
  p->fLeft = 2.5;
  p->fTop = 3.5;
  p->fRight = 10.49;
  p->fBottom = -1.5;
  p->fBase = 7.25;
  EXPECT_EQ(p->SelectedRect(), (TRect{2, 4, 10, -2}));
  EXPECT_EQ(p->GetGlyphDrawPos(), (TPointF{2.5f, 7.25f}));
}

// ---- the drivers

namespace {

// The pass's own lines: script and language, features, input and output.
QStringList PassLines(const TScriptSegment& s) {
  QStringList lines;
  for (int32_t i = 0; i < s.DebugData()->Count(); ++i) lines << s.DebugData()->Items(i)->DisplayName();
  return lines;
}

}  // namespace

class LookupDrivers : public LookupApply {
 protected:
  TAbstractFeatureSetLookup* SingleLookup(uint8_t aType, std::initializer_list<std::pair<const char*, const char*>> aRules) {
    TAbstractFeatureSetLookup* lookup = doc.Set->AddLookup(aType);
    lookup->SetName(QStringLiteral("L%1").arg(doc.Set->Lookups().Count()));
    auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
    for (const auto& [from, to] : aRules) Rule(sub, QString::fromLatin1(from), QString::fromLatin1(to));
    return lookup;
  }
  TAbstractFeatureSetLookup* AdvanceLookup(const char* aGlyphs, int aAdvance) {
    TAbstractFeatureSetLookup* lookup = doc.Set->AddLookup(1);
    auto* sub = static_cast<TGPOSSingleLookupSub*>(lookup->AddSubTable());
    auto* rule = new TGPOSSingle(doc.Set.get(), C(QString::fromLatin1(aGlyphs)));
    rule->Layers().ForceMaster(Masters.DefaultMaster())->Value().Assign(Value(0, 0, aAdvance, 0));
    sub->Items().Add(rule);
    return lookup;
  }
  // A feature of the script's default language system with the lookups.
  TOpenTypeFeature* Feature(const char* aScript, const char* aTag, std::initializer_list<TAbstractFeatureSetLookup*> aLookups) {
    TOpenTypeFeatureScript* script = doc.Set->Scripts().FindByTag(ScriptTag(aScript));
    if (!script) script = doc.Set->AddScript(ScriptTag(aScript));
    TOpenTypeFeatureLanguage* language = script->ForceLanguage(DefaultLanguageTag);
    TOpenTypeFeature* feature = doc.Set->AddFeature(FeatureTag(aTag));
    for (TAbstractFeatureSetLookup* l : aLookups) feature->Lookups().Add(l);
    language->Features().Add(feature);
    return feature;
  }
  TScriptSegment* Shape(const QString& aNames, const char* aScript, std::initializer_list<const char*> aTags,
                        bool aLayoutMode) {
    const bool ltr = QByteArray(aScript) != "arab";
    TScriptSegment* s = run->AddScriptSegment(ScriptTag(aScript), ltr ? TBidiClass::bcLeftToRight : TBidiClass::bcRightToLeft,
                                              Masters.DefaultMaster());
    for (const QString& n : aNames.split(QLatin1Char(' '))) s->AddGlyph(G(n), G(n)->FirstCodePoint());
    TOpenTypeFeatureTagRecList tags;
    for (const char* t : aTags) tags.AddFeature(FeatureTag(t));
    ApplyFeatureSetToRun(*doc.Set, s, tags, 0, aLayoutMode);
    return s;
  }
};

TEST_F(LookupDrivers, PlainModeAppliesTheRequestedFeaturesOnceGSUBFirst) {
  TAbstractFeatureSetLookup* kern = AdvanceLookup("b", 10);  // first in the list, but GPOS
  TAbstractFeatureSetLookup* liga = SingleLookup(11, {{"a", "b"}, {"b", "c"}});
  TAbstractFeatureSetLookup* calt = SingleLookup(11, {{"b", "d"}});
  Feature("latn", "liga", {liga});
  Feature("latn", "dlig", {liga});
  Feature("latn", "calt", {calt});
  Feature("latn", "kern", {kern});
  TScriptSegment* s = Shape(QStringLiteral("a x"), "latn", {"liga", "dlig", "kern"}, false);
  EXPECT_EQ(Names(*s), "b x");  // liga once (twice would give c), calt not asked for
  EXPECT_EQ(s->Items(0)->fXAdvance, 10);  // kerned after the substitution
  const QStringList lines = PassLines(*s);
  EXPECT_TRUE(lines.contains("Input: /a/x")) << lines.join('\n').toStdString();
  EXPECT_TRUE(lines.contains("Output: /b/x"));
}

TEST_F(LookupDrivers, LayoutModeRunsEachLookupInOneStage) {
  TAbstractFeatureSetLookup* both = SingleLookup(11, {{"a", "b"}, {"b", "c"}});
  TAbstractFeatureSetLookup* curs = AdvanceLookup("x", 5);
  Feature("latn", "ccmp", {both});
  Feature("latn", "liga", {both});
  Feature("latn", "curs", {curs});
  TScriptSegment* s = Shape(QStringLiteral("a x"), "latn", {}, true);
  EXPECT_EQ(Names(*s), "b x");
  EXPECT_EQ(s->Items(1)->fXAdvance, 0);  // curs only when asked for in Latin
  TScriptSegment* asked = Shape(QStringLiteral("x"), "latn", {"curs"}, true);
  EXPECT_EQ(asked->Items(0)->fXAdvance, 5);

  Feature("arab", "curs", {curs});
  TScriptSegment* arabic = Shape(QStringLiteral("x"), "arab", {}, true);
  EXPECT_EQ(arabic->Items(0)->fXAdvance, 5);  // always for a complex script
}

TEST_F(LookupDrivers, ArabicPositionalFormsRunInTheirStageOnly) {
  // One lookup for init and liga: in layout mode the init stage takes it at
  // the initial form only, and the later stage does not run it again.
  TAbstractFeatureSetLookup* both = SingleLookup(11, {{"beh", "x"}});
  Feature("arab", "init", {both});
  Feature("arab", "liga", {both});
  TScriptSegment* s = Shape(QStringLiteral("beh beh beh"), "arab", {}, true);
  EXPECT_EQ(Names(*s), "x beh beh");
}

TEST_F(LookupDrivers, ScriptFallbacksAndTheArabicMismatch) {
  TAbstractFeatureSetLookup* liga = SingleLookup(11, {{"a", "b"}});
  TScriptSegment* none = Shape(QStringLiteral("a"), "cyrl", {"liga"}, false);
  EXPECT_EQ(Names(*none), "a");
  EXPECT_TRUE(PassLines(*none).contains("Input: /a"));
  EXPECT_TRUE(PassLines(*none).contains("Output: /a"));

  Feature("DFLT", "liga", {liga});
  EXPECT_EQ(Names(*Shape(QStringLiteral("a"), "cyrl", {"liga"}, false)), "b");
  TScriptSegment* arabic = Shape(QStringLiteral("a"), "arab", {"liga"}, true);
  EXPECT_EQ(Names(*arabic), "a");
  EXPECT_TRUE(PassLines(*arabic).join('\n').contains(
      "Script mismatch; ensure the OpenType features are within the correct script"));
}

TEST_F(LookupDrivers, AFeatureVariationRedirectsOnlyInLayoutMode) {
  TAbstractFeatureSetLookup* plain = SingleLookup(11, {{"a", "b"}});
  TAbstractFeatureSetLookup* varied = SingleLookup(11, {{"a", "z"}});
  TOpenTypeFeature* liga = Feature("latn", "liga", {plain});
  TOpenTypeFeatureVariation* everywhere = doc.Set->Variations().AddVariation();
  TOpenTypeFeature* substitute = doc.Set->AddFeature(FeatureTag("liga"));
  substitute->Lookups().Add(varied);
  everywhere->Substitutions().AddSubstitution(liga, substitute);
  EXPECT_EQ(Names(*Shape(QStringLiteral("a"), "latn", {"liga"}, false)), "b");
  EXPECT_EQ(Names(*Shape(QStringLiteral("a"), "latn", {}, true)), "z");
}

// ---- context rules

class ContextApply : public LookupApply {
 protected:
  ContextApply() {
    RegisterContextLookups(*doc.Set);
    ToX = doc.Set->AddLookup(11);
    ToX->SetName(QStringLiteral("toX"));
    Rule(static_cast<TAbstractGSUBSimpleLookupSub*>(ToX->AddSubTable()), "a c", "x");
    Liga = doc.Set->AddLookup(14);
    Liga->SetName(QStringLiteral("liga"));
    Rule(static_cast<TAbstractGSUBSimpleLookupSub*>(Liga->AddSubTable()), "f|i", "fi");
    Context = static_cast<TAbstractContextBaseLookup*>(doc.Set->AddLookup(15));
    Context->SetName(QStringLiteral("ctx"));
    Sub = static_cast<TAbstractContextBaseLookupSub*>(Context->AddSubTable());
  }
  // Sides as names separated by "|", "*" for class 0; records as
  // (lookup, sequence).
  TContextRule* AddRule(const QString& aBack, const QString& aInput, const QString& aAhead,
                        std::initializer_list<std::pair<TAbstractFeatureSetLookup*, int>> aRecords) {
    auto* rule = new TContextRule(doc.Set.get());
    auto fill = [&](TGlyphClassReferenceList& aList, const QString& aText) {
      if (aText.isEmpty()) return;
      for (const QString& p : aText.split(QLatin1Char('|')))
        aList.Add(p.trimmed() == QLatin1String("*") ? doc.Classes().Class0() : C(p.trimmed()));
    };
    fill(rule->BackTrack(), aBack);
    fill(rule->Input(), aInput);
    fill(rule->LookAhead(), aAhead);
    for (const auto& [lookup, sequence] : aRecords) rule->SubstTables().Add(lookup, sequence);
    Sub->Rules().Add(rule);
    return rule;
  }
  static QString Trace(const TScriptSegment& s) {
    QStringList lines;
    std::function<void(const TOTLFDebugBase&)> walk = [&](const TOTLFDebugBase& aNode) {
      lines << aNode.DisplayName();
      if (const auto* actions = dynamic_cast<const TOTLFDebugActions*>(&aNode))
        for (int32_t i = 0; i < actions->Count(); ++i) walk(*actions->Items(i));
    };
    walk(*s.DebugData());
    return lines.join('\n');
  }

  TAbstractFeatureSetLookup* ToX = nullptr;
  TAbstractFeatureSetLookup* Liga = nullptr;
  TAbstractContextBaseLookup* Context = nullptr;
  TAbstractContextBaseLookupSub* Sub = nullptr;
};

TEST_F(ContextApply, ChainedRulesOnBothPaths) {
  AddRule("a", "c", "d", {{ToX, 0}});
  AddRule("", "a", "b", {});  // an "ignore" rule: it stops the rules after it
  AddRule("", "a", "", {{ToX, 0}});
  struct Case {
    const char* input;
    int index;
    bool applied;
    const char* output;
  };
  const Case cases[] = {
      {"a c d", 1, true, "a x d"}, {"b c d", 1, false, "b c d"}, {"c d", 0, false, "c d"},
      {"a b", 0, true, "a b"},     {"a c", 0, true, "x c"},      {"a acute c d", 2, false, "a acute c d"},
  };
  for (bool staged : {false, true})
    for (const Case& c : cases) {
      TScriptSegment* s = Segment(QString::fromLatin1(c.input), nullptr, staged);
      EXPECT_EQ(Sub->ApplyAt(s, c.index, 0), c.applied) << c.input << (staged ? " staged" : " plain");
      EXPECT_EQ(Names(*s), QString::fromLatin1(c.output)) << c.input << (staged ? " staged" : " plain");
    }
  // With marks ignored the mark between the backtrack and the input is skipped.
  Context->SetFlags(lookupflag::IgnoreMarks);
  TScriptSegment* marked = Segment(QStringLiteral("a acute c d"));
  EXPECT_TRUE(Sub->ApplyAt(marked, 2, 0));
  EXPECT_EQ(Names(*marked), "a acute x d");
  EXPECT_TRUE(Trace(*marked).contains("Match index 2 : BackTrack: a Input: c LookAhead: d")) << Trace(*marked).toStdString();
}

// The rules tried at one glyph share what their input match reads (in a
// staged lookup): a rule that fails on its input or its lookahead leaves the
// next rule its own answer.
TEST_F(ContextApply, RulesTriedAtOneGlyphEachMatchTheirOwnInput) {
  AddRule("", "f|acute|i", "", {});  // an "ignore" rule
  AddRule("", "f|i", "x", {});
  AddRule("", "f|i", "", {{Liga, 0}});
  const struct {
    const char* input;
    bool applied;
    const char* output;
  } cases[] = {
      {"f i c", true, "fi c"}, {"f i x", true, "f i x"}, {"f acute i", true, "f acute i"},
      {"f c", false, "f c"},   {"f", false, "f"},
  };
  for (bool staged : {false, true})
    for (const auto& c : cases) {
      TScriptSegment* s = Segment(QString::fromLatin1(c.input), nullptr, staged);
      EXPECT_EQ(Sub->ApplyAt(s, 0, 0), c.applied) << c.input << (staged ? " staged" : " plain");
      EXPECT_EQ(Names(*s), QString::fromLatin1(c.output)) << c.input << (staged ? " staged" : " plain");
    }
}

TEST_F(ContextApply, Class0MatchesOutsideTheExclusions) {
  AddRule("", "a", "*", {{ToX, 0}});
  Sub->LookAheadExcl().Add(C(QStringLiteral("b")));
  for (bool staged : {false, true}) {
    TScriptSegment* other = Segment(QStringLiteral("a d"), nullptr, staged);
    EXPECT_TRUE(Sub->ApplyAt(other, 0, 0));
    EXPECT_EQ(Names(*other), "x d");
    TScriptSegment* excluded = Segment(QStringLiteral("a b"), nullptr, staged);
    EXPECT_FALSE(Sub->ApplyAt(excluded, 0, 0));
  }
}

// Class 0 holds what no class of its side lists in any rule of the
// subtable, as the ClassDef the subtable is written with: another rule's
// look-ahead class d keeps d out of it, and edits of the rules move it.
TEST_F(ContextApply, Class0IsWhatTheSidesClassDefLeavesOut) {
  AddRule("", "a", "*", {{ToX, 0}});
  TContextRule* other = AddRule("", "c", "d", {{ToX, 0}});
  const auto apply = [&](const char* aText, bool aStaged) {
    TScriptSegment* s = Segment(QString::fromLatin1(aText), nullptr, aStaged);
    Sub->ApplyAt(s, 0, 0);
    return Names(*s);
  };
  for (bool staged : {false, true}) {
    SCOPED_TRACE(staged ? "staged" : "plain");
    EXPECT_EQ(apply("a b", staged), "x b");
    EXPECT_EQ(apply("a d", staged), "a d");
    EXPECT_EQ(apply("a c", staged), "x c");  // c is an input class, not a look-ahead one
  }
  other->LookAhead().SetItem(0, C(QStringLiteral("b")));
  EXPECT_EQ(apply("a d", false), "x d");
  EXPECT_EQ(apply("a b", true), "a b");
  Sub->Rules().Delete(1);
  EXPECT_EQ(apply("a b", false), "x b");
}

TEST_F(ContextApply, NestedLookupsRunAtTheirSequenceIndex) {
  AddRule("", "b|f|i", "", {{Liga, 1}, {ToX, 0}});
  for (bool staged : {false, true}) {
    SCOPED_TRACE(staged ? "staged" : "plain");
    TScriptSegment* s = Segment(QStringLiteral("b f i c"), nullptr, staged);
    EXPECT_TRUE(Sub->ApplyAt(s, 0, 0));
    EXPECT_EQ(Names(*s), "b fi c");  // b is in no class of toX's rule
    if (staged) {
      EXPECT_EQ(s->ShaperNext(), 2);  // the ligature shortened the match
    }
  }
  // A record past the matched input is reported and skipped.
  Sub->Rules().Clear();
  AddRule("", "a|b|c", "", {{ToX, 3}});
  TScriptSegment* s = Segment(QStringLiteral("a b c"));
  EXPECT_TRUE(Sub->ApplyAt(s, 0, 0));
  EXPECT_TRUE(Trace(*s).contains("toX - Sequence index out of bounds 3")) << Trace(*s).toStdString();
  // Inside an operate range of 2 a three-glyph input does not apply.
  TScriptSegment* ranged = Segment(QStringLiteral("a b c"));
  ranged->SetOperateRangeLength(2);
  EXPECT_FALSE(Sub->ApplyAt(ranged, 0, 0));
}

TEST_F(ContextApply, ALookupCallingItselfStopsAtTheDepthLimit) {
  AddRule("", "a", "", {{Context, 0}});
  for (bool staged : {false, true}) {
    TScriptSegment* s = Segment(QStringLiteral("a"), nullptr, staged);
    EXPECT_TRUE(Sub->ApplyAt(s, 0, 0));
    EXPECT_TRUE(Trace(*s).contains("Context depth overrun. Be aware of infinite recursion."));
    EXPECT_EQ(s->Depth(), 0);
  }
}

TEST_F(ContextApply, TheDriversApplyContextLookupsAndTheirNestedLookupsOnce) {
  AddRule("a", "c", "", {{ToX, 0}});
  TOpenTypeFeatureScript* script = doc.Set->AddScript(ScriptTag("latn"));
  TOpenTypeFeature* calt = doc.Set->AddFeature(FeatureTag("calt"));
  calt->Lookups().Add(Context);
  script->ForceLanguage(DefaultLanguageTag)->Features().Add(calt);
  for (bool layout : {false, true}) {
    TScriptSegment* s = run->AddScriptSegment(ScriptTag("latn"), TBidiClass::bcLeftToRight, Masters.DefaultMaster());
    for (const char* n : {"a", "c", "a"}) s->AddGlyph(G(QString::fromLatin1(n)), -1);
    TOpenTypeFeatureTagRecList tags;
    tags.AddFeature(FeatureTag("calt"));
    ApplyFeatureSetToRun(*doc.Set, s, tags, 0, layout);
    EXPECT_EQ(Names(*s), "a x a") << layout;  // toX itself is in no feature
  }
}

// Rules are tried only at glyphs they can start with, through an index that
// follows every edit of the rules, their first classes and their glyphs.
TEST_F(ContextApply, TheFirstGlyphIndexSeesEditsMadeAfterAnApply) {
  TContextRule* cd = AddRule("", "c d", "", {{ToX, 0}});
  auto apply = [&](const char* aText, bool aStaged = false) {
    TScriptSegment* s = Segment(QString::fromLatin1(aText), nullptr, aStaged);
    Sub->ApplyAt(s, 0, 0);
    return Names(*s);
  };
  for (bool staged : {false, true}) {
    SCOPED_TRACE(staged ? "staged" : "plain");
    EXPECT_EQ(apply("c", staged), "x");
    EXPECT_EQ(apply("a", staged), "a");
  }
  cd->Input().Items(0)->AddGlyph(G(QStringLiteral("a")));
  EXPECT_EQ(apply("a"), "x");
  // An "ignore" rule moved in front stops the rule after it.
  AddRule("", "a", "", {});
  EXPECT_EQ(apply("a"), "x");
  Sub->Rules().Move(1, 0);
  EXPECT_EQ(apply("a"), "a");
  EXPECT_EQ(apply("c"), "x");
  Sub->Rules().Delete(0);
  EXPECT_EQ(apply("a"), "x");
  cd->Input().SetItem(0, C(QStringLiteral("b")));
  EXPECT_EQ(apply("c"), "c");
  EXPECT_EQ(apply("b"), "b");  // b is in no class of toX's rule
  // A rule starting with class 0 takes what no listed class holds.
  AddRule("", "*", "", {{ToX, 0}});
  for (bool staged : {false, true}) {
    SCOPED_TRACE(staged ? "staged" : "plain");
    EXPECT_EQ(apply("a", staged), "x");
    EXPECT_EQ(apply("b", staged), "b");
  }
  Sub->InputExcl().Add(C(QStringLiteral("a")));
  EXPECT_EQ(apply("a"), "a");
  // Rules read back from the project form are found again.
  TMemoryStream saved;
  doc.Classes().RebuildIds();  // the stream names classes by id
  Sub->SaveToProjectStreamQM14(saved);
  Sub->Clear();
  EXPECT_EQ(apply("c"), "c");
  cd = AddRule("", "c", "", {{ToX, 0}});
  EXPECT_EQ(apply("c"), "x");
  Sub->Clear();
  saved.SetPosition(0);
  Sub->LoadFromProjectStreamQM13(saved, 12);
  EXPECT_EQ(apply("c"), "c");
  EXPECT_EQ(apply("b"), "b");
  EXPECT_EQ(Sub->Rules().Count(), 2);
}

// The rules that cannot start at the glyph still count in the trace: the
// rule that matches keeps its number, and a break point on a rule before it
// stops it.
TEST_F(ContextApply, RulesSkippedByTheirFirstGlyphKeepTheTraceNumbers) {
  for (const char* first : {"b", "c", "d", "f", "i", "a"}) AddRule("", first, "", {{ToX, 0}});
  const int32_t rules = Sub->Rules().Count();
  for (bool staged : {false, true}) {
    SCOPED_TRACE(staged ? "staged" : "plain");
    TScriptSegment* none = Segment(QStringLiteral("z"), nullptr, staged);
    const int32_t before = run->LastInternalIndex();
    EXPECT_FALSE(Sub->ApplyAt(none, 0, 0));
    EXPECT_EQ(run->LastInternalIndex(), before + rules);
    TScriptSegment* s = Segment(QStringLiteral("a"), nullptr, staged);
    const int32_t base = run->LastInternalIndex();
    EXPECT_TRUE(Sub->ApplyAt(s, 0, 0));
    const auto* sub = dynamic_cast<const TOTLFDebugActions*>(s->DebugData()->CurrentNode());
    ASSERT_NE(sub, nullptr);
    ASSERT_EQ(sub->Count(), 1);
    EXPECT_EQ(sub->Items(0)->InternalIndex(), base + rules);  // the last rule
  }
  struct Case {
    int32_t breakAt;  // past the segment's own nodes
    const char* output;
  };
  // Had the skipped rules not counted, the match and toX would come
  // before the first break point.
  for (const Case& c : {Case{rules - 1, "a"}, Case{100, "x"}}) {
    run->ClearAndInit(true);
    TScriptSegment* s = Segment(QStringLiteral("a"));
    run->SetBreakPoint(run->LastInternalIndex() + c.breakAt);
    Sub->ApplyAt(s, 0, 0);
    EXPECT_EQ(Names(*s), QString::fromLatin1(c.output)) << c.breakAt;
    run->ClearAndInit(false);
    run->SetBreakPoint(-1);
  }
}

// ---- the staged driver

namespace {

// Two GSUB stages and the GPOS features, with a journal of the plan's steps.
class TTestPlan : public TShaperPlanBase {
 public:
  explicit TTestPlan(QStringList* aJournal) : fJournal(aJournal) {
    fStages = {TShaperStage{{TShaperFeature{FeatureTag("ccmp"), {}}}, TShaperPause::shpSetupSyllables},
               TShaperStage{{TShaperFeature{FeatureTag("liga"), {TShaperFeatureFlag::sffManualJoiners}},
                             TShaperFeature{FeatureTag("half"), {TShaperFeatureFlag::sffMasked}}},
                            TShaperPause::shpFinalReordering}};
    fGPOS = {TShaperFeature{FeatureTag("kern"), {}}};
  }
  void PreprocessText(TScriptSegment*) override { *fJournal << QStringLiteral("preprocess"); }
  void SetupMasks(TScriptSegment*) override { *fJournal << QStringLiteral("masks"); }
  void AddUserFeatures(const TOpenTypeFeatureTagRecList&) override { *fJournal << QStringLiteral("user"); }
  void Pause(TShaperPause aPause, TScriptSegment* aSegment) override {
    *fJournal << QStringLiteral("pause %1 %2").arg(int(aPause)).arg(aSegment->Items(0)->GlyphName());
  }
  const std::vector<TShaperStage>& GSUBStages() const override { return fStages; }
  const std::vector<TShaperFeature>& GPOSFeatures() const override { return fGPOS; }

 private:
  QStringList* fJournal;
  std::vector<TShaperStage> fStages;
  std::vector<TShaperFeature> fGPOS;
};

// A test's plans in place of the installed ones, for the life of the scope.
class TPlanFactoryScope {
 public:
  explicit TPlanFactoryScope(TShaperPlanFactory aFactory) : fSaved(ShaperPlanFactory()) {
    SetShaperPlanFactory(std::move(aFactory));
  }
  ~TPlanFactoryScope() { SetShaperPlanFactory(fSaved); }

 private:
  TShaperPlanFactory fSaved;
};

}  // namespace

TEST(ShaperStageLookups, SortedAndMergedByLookup) {
  TShaperStageLookup a;
  a.Lookup = 2;
  a.Mask.Features = TShaperMask{TShaperMaskFeature::smfHalf};
  a.AutoZWNJ = a.AutoZWJ = true;
  TShaperStageLookup b = a;
  b.Mask.Global = true;
  b.Mask.Features = TShaperMask{TShaperMaskFeature::smfInit};
  b.AutoZWJ = false;
  TShaperStageLookup c;
  c.Lookup = 1;
  const std::vector<TShaperStageLookup> merged = MakeShaperStageLookups({a, b, c});
  ASSERT_EQ(merged.size(), 2u);
  EXPECT_EQ(merged[0].Lookup, 1);
  EXPECT_TRUE(merged[1].Mask.Global);
  EXPECT_EQ(merged[1].Mask.Features, (TShaperMask{TShaperMaskFeature::smfHalf, TShaperMaskFeature::smfInit}));
  EXPECT_TRUE(merged[1].AutoZWNJ);
  EXPECT_FALSE(merged[1].AutoZWJ);
}

TEST_F(LookupDrivers, TheStagedDriverRunsThePlansStagesAndPauses) {
  QStringList journal;
  const TPlanFactoryScope plans([&journal](TOpenTypeScriptTag, bool aDefault) {
    journal << (aDefault ? QStringLiteral("default plan") : QStringLiteral("script plan"));
    return std::make_unique<TTestPlan>(&journal);
  });
  TAbstractFeatureSetLookup* first = SingleLookup(11, {{"a", "b"}});
  TAbstractFeatureSetLookup* twice = SingleLookup(11, {{"b", "c"}, {"c", "d"}});
  TAbstractFeatureSetLookup* kern = AdvanceLookup("c", 7);
  Feature("DFLT", "ccmp", {first});
  Feature("DFLT", "liga", {twice});
  Feature("DFLT", "half", {twice});  // the same lookup in one stage runs once
  Feature("DFLT", "kern", {kern});
  TScriptSegment* s = run->AddScriptSegment(ScriptTag("latn"), TBidiClass::bcLeftToRight, Masters.DefaultMaster());
  s->AddGlyph(G(QStringLiteral("a")), -1);
  TOpenTypeFeatureTagRecList tags;
  ApplyFeatureSetToRunDefaultShaper(*doc.Set, s, tags, 0);
  EXPECT_EQ(Names(*s), "c");
  EXPECT_EQ(s->Items(0)->fXAdvance, 7);
  EXPECT_FALSE(s->ShaperLookup().Active);
  EXPECT_EQ(journal, QStringList({"default plan", "preprocess", "masks", "user", "pause 1 b", "pause 3 c"}));
  const QStringList lines = PassLines(*s);
  EXPECT_TRUE(lines.contains("Input: /a"));
  EXPECT_TRUE(lines.contains("Output: /c"));

  // In layout mode an Indic segment takes its script's plan.
  journal.clear();
  TScriptSegment* indic = run->AddScriptSegment(ScriptTag("dev2"), TBidiClass::bcLeftToRight, Masters.DefaultMaster());
  indic->AddGlyph(G(QStringLiteral("a")), -1);
  ApplyFeatureSetToRun(*doc.Set, indic, tags, 0, true);
  ASSERT_FALSE(journal.isEmpty());
  EXPECT_EQ(journal.first(), "script plan");
  EXPECT_EQ(Names(*indic), "c");
}

TEST_F(LookupDrivers, ALookupThatRaisesLeavesNoShaperContextBehind) {
  QStringList journal;
  const TPlanFactoryScope plans([&journal](TOpenTypeScriptTag, bool) { return std::make_unique<TTestPlan>(&journal); });
  Feature("DFLT", "ccmp", {SingleLookup(11, {{"a", "b"}})});
  TScriptSegment* s = run->AddScriptSegment(ScriptTag("latn"), TBidiClass::bcLeftToRight, Masters.DefaultMaster());
  s->AddGlyph(G(QStringLiteral("a")), -1);
  run->StartTimer(1);
  QThread::msleep(20);
  TOpenTypeFeatureTagRecList tags;
  EXPECT_THROW(ApplyFeatureSetToRunDefaultShaper(*doc.Set, s, tags, 0), EFeatureSetException);
  EXPECT_FALSE(s->ShaperLookup().Active);
  EXPECT_EQ(Names(*s), "a");
}

TEST_F(LookupApply, MarkToBaseAttachesTheMarkToThePrecedingBase) {
  RegisterGPOSAttachmentLookups(*doc.Set);
  auto* sub = AddSub<TGPOSMarkToXXXLookupSub>(lookuptype::MarkToBase);
  TAnchorClass* top = doc.Set->AnchorClasses().CreateUniqueClass();
  sub->Base().Add(C(QStringLiteral("a b")));
  sub->Mark().Add(C(QStringLiteral("acute")));
  sub->Pairs().Add(sub->Mark()[0], top);
  auto place = [&](const char* aGlyph, bool aMark, int aX, int aY) {
    TOTGPOSAnchor* anchor =
        doc.Set->Anchors().ForceAnchor(G(QString::fromLatin1(aGlyph)), top, aMark, 0, Masters.DefaultMaster());
    anchor->XCoord = int16_t(aX);
    anchor->YCoord = int16_t(aY);
  };
  place("a", false, 250, 700);
  place("acute", true, 100, 500);
  for (bool staged : {false, true}) {
    SCOPED_TRACE(staged ? "staged" : "plain");
    TScriptSegment* s = Segment(QStringLiteral("a acute b acute"), nullptr, staged);
    EXPECT_FALSE(sub->ApplyAt(s, 0, 0)) << "a base is not a mark";
    ASSERT_TRUE(sub->ApplyAt(s, 1, 0));
    EXPECT_EQ(s->Items(1)->fPlacementGlyphMarkPos, s->Items(0));
    EXPECT_EQ(s->Items(1)->fXPlacementMrk, 150);
    EXPECT_EQ(s->Items(1)->fYPlacement, 200);
    // "b" has no anchor of the class: nothing moves and the lookup reports it.
    EXPECT_FALSE(sub->ApplyAt(s, 3, 0));
    EXPECT_EQ(s->Items(3)->fYPlacement, 0);
  }
  // Through the matcher a mark finds its base across another mark.
  TScriptSegment* staged = Segment(QStringLiteral("a grave acute"), nullptr, true);
  ASSERT_TRUE(sub->ApplyAt(staged, 2, 0));
  EXPECT_EQ(staged->Items(2)->fPlacementGlyphMarkPos, staged->Items(0));
}

TEST_F(LookupApply, MarkToMarkThroughTheMatcherNeedsAMarkRightBefore) {
  RegisterGPOSAttachmentLookups(*doc.Set);
  auto* sub = AddSub<TGPOSMarkToXXXLookupSub>(lookuptype::MarkToMark);
  TAnchorClass* top = doc.Set->AnchorClasses().CreateUniqueClass();
  sub->Base().Add(C(QStringLiteral("grave")));
  sub->Mark().Add(C(QStringLiteral("acute")));
  sub->Pairs().Add(sub->Mark()[0], top);
  for (const auto& [glyph, mark, x, y] : {std::tuple{"grave", false, 50, 900}, std::tuple{"acute", true, 40, 600}}) {
    TOTGPOSAnchor* anchor =
        doc.Set->Anchors().ForceAnchor(G(QString::fromLatin1(glyph)), top, mark, 0, Masters.DefaultMaster());
    anchor->XCoord = int16_t(x);
    anchor->YCoord = int16_t(y);
  }
  for (bool staged : {false, true}) {
    SCOPED_TRACE(staged ? "staged" : "plain");
    TScriptSegment* s = Segment(QStringLiteral("a grave acute"), nullptr, staged);
    ASSERT_TRUE(sub->ApplyAt(s, 2, 0));
    EXPECT_EQ(s->Items(2)->fPlacementGlyphMarkPos, s->Items(1));
    EXPECT_EQ(s->Items(2)->fYPlacement, 300);
    TScriptSegment* apart = Segment(QStringLiteral("grave a acute"), nullptr, staged);
    EXPECT_FALSE(sub->ApplyAt(apart, 2, 0));
  }
}

// Between the masters the values and anchors are interpolated, on both
// paths; at a master each master's own stand.
TEST_F(LookupApply, AdjustmentsAndAnchorsBetweenMastersAreInterpolated) {
  RegisterGPOSAttachmentLookups(*doc.Set);
  auto* singles = AddSub<TGPOSSingleLookupSub>(lookuptype::SingleAdjustment);
  auto* single = new TGPOSSingle(doc.Set.get(), C(QStringLiteral("x")));
  single->Layers().ForceMaster(Masters.DefaultMaster())->Value().Assign(Value(0, 0, 10, 0));
  single->Layers().ForceMaster(Bold)->Value().Assign(Value(0, 0, 30, 0));
  singles->Items().Add(single);
  auto* pairs = AddSub<TGPOSPairLookupSub>(lookuptype::PairAdjustment);
  auto* pair = new TGPOSPair(doc.Set.get(), C(QStringLiteral("A")), C(QStringLiteral("V")));
  pair->LayersFirst().ForceMaster(Masters.DefaultMaster())->Value().Assign(Value(0, 0, -80, 0));
  pair->LayersFirst().ForceMaster(Bold)->Value().Assign(Value(0, 0, -120, 0));
  pair->LayersSecond().SetEmpty();
  pairs->Items().Add(pair);

  auto* marks = AddSub<TGPOSMarkToXXXLookupSub>(lookuptype::MarkToBase);
  TAnchorClass* top = doc.Set->AnchorClasses().CreateUniqueClass();
  marks->Base().Add(C(QStringLiteral("a")));
  marks->Mark().Add(C(QStringLiteral("acute")));
  marks->Pairs().Add(marks->Mark()[0], top);
  auto* cursive = AddSub<TGPOSCursiveLookupSub>(lookuptype::CursiveAttachment);
  cursive->Base().Add(C(QStringLiteral("beh")));
  cursive->Mark().Add(C(QStringLiteral("beh")));
  TAnchorClass* joins = &doc.Set->AnchorClasses().EntryExitClass();
  auto place = [&](const char* aGlyph, TAnchorClass* aClass, bool aMark, TFontMaster* aMaster, int aX, int aY) {
    TOTGPOSAnchor* anchor = doc.Set->Anchors().ForceAnchor(G(QString::fromLatin1(aGlyph)), aClass, aMark, 0, aMaster);
    anchor->XCoord = int16_t(aX);
    anchor->YCoord = int16_t(aY);
  };
  place("a", top, false, Masters.DefaultMaster(), 250, 700);
  place("a", top, false, Bold, 350, 800);
  place("acute", top, true, Masters.DefaultMaster(), 100, 500);
  place("acute", top, true, Bold, 120, 500);
  place("beh", joins, false, Masters.DefaultMaster(), 600, 100);  // exit
  place("beh", joins, false, Bold, 600, 300);
  place("beh", joins, true, Masters.DefaultMaster(), 0, 0);  // entry
  place("beh", joins, true, Bold, 0, 0);

  TLayerInterpolated between(TVarTuple({0.5}));
  const struct {
    TBaseLayer* Layer;
    int Single, Pair, MarkX, MarkY, JoinY;
  } cases[] = {{Masters.DefaultMaster(), 10, -80, 150, 200, 100},
               {Bold, 30, -120, 230, 300, 300},
               {&between, 20, -100, 190, 250, 200}};
  for (const auto& c : cases) {
    for (bool staged : {false, true}) {
      SCOPED_TRACE(testing::Message() << (c.Layer == &between ? "between" : "master") << c.Single
                                      << (staged ? " staged" : " plain"));
      TScriptSegment* s = Segment(QStringLiteral("x A V a acute"), c.Layer, staged);
      ASSERT_TRUE(singles->ApplyAt(s, 0, 0));
      EXPECT_EQ(s->Items(0)->fXAdvance, c.Single);
      ASSERT_TRUE(pairs->ApplyAt(s, 1, 0));
      EXPECT_EQ(s->Items(1)->fXAdvance, c.Pair);
      ASSERT_TRUE(marks->ApplyAt(s, 4, 0));
      EXPECT_EQ(s->Items(4)->fXPlacementMrk, c.MarkX);
      EXPECT_EQ(s->Items(4)->fYPlacement, c.MarkY);
      TScriptSegment* joined = Segment(QStringLiteral("beh beh"), c.Layer, staged);
      ASSERT_TRUE(cursive->ApplyAt(joined, 1, 0));
      EXPECT_EQ(joined->Items(1)->fConnectGlyphCursPrev, joined->Items(0));
      EXPECT_EQ(joined->Items(1)->fYPlacement, c.JoinY);
    }
  }
}

// Through the matcher a glyph joins the glyph the lookup flags leave right
// before it, and only with both anchors; the classic path takes the
// preceding base and reports an attachment without anchors too, joining
// nothing.
TEST_F(LookupApply, CursiveThroughTheMatcherTakesThePreviousGlyphAndNeedsBothAnchors) {
  RegisterGPOSAttachmentLookups(*doc.Set);
  auto* cursive = AddSub<TGPOSCursiveLookupSub>(lookuptype::CursiveAttachment);
  cursive->Base().Add(C(QStringLiteral("beh")));
  cursive->Mark().Add(C(QStringLiteral("beh")));
  cursive->Mark().Add(C(QStringLiteral("x")));  // an entry glyph without an entry anchor
  TAnchorClass* joins = &doc.Set->AnchorClasses().EntryExitClass();
  for (bool entry : {false, true}) {
    TOTGPOSAnchor* anchor = doc.Set->Anchors().ForceAnchor(G(QStringLiteral("beh")), joins, entry, 0,
                                                           Masters.DefaultMaster());
    anchor->XCoord = int16_t(entry ? 0 : 600);
    anchor->YCoord = int16_t(entry ? 0 : 100);
  }
  const struct {
    const char* Text;
    uint16_t Flags;
    bool Staged;
    int32_t Index;
    bool Applies;
    int32_t JoinedTo;  // -1: not joined
  } cases[] = {
      {"beh acute beh", 0, true, 2, false, -1},  // the mark comes first
      {"beh acute beh", lookupflag::IgnoreMarks, true, 2, true, 0},
      {"beh acute beh", 0, false, 2, true, 0},  // the preceding base
      {"beh x", 0, true, 1, false, -1},
      {"beh x", 0, false, 1, true, -1},  // attached, with nothing to join
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Text << " flags " << c.Flags << (c.Staged ? " staged" : " plain"));
    cursive->Parent()->SetFlags(c.Flags);
    TScriptSegment* s = Segment(QString::fromLatin1(c.Text), nullptr, c.Staged);
    EXPECT_EQ(cursive->ApplyAt(s, c.Index, 0), c.Applies);
    EXPECT_EQ(s->Items(c.Index)->fConnectGlyphCursPrev, c.JoinedTo < 0 ? nullptr : s->Items(c.JoinedTo));
  }
}

// A cursive lookup, of either direction, leaves each chain it attached with
// its root where its own placement puts it; another lookup aligns nothing.
TEST_F(LookupApply, CursiveLookupsBringTheirChainsToTheirRoots) {
  RegisterGPOSAttachmentLookups(*doc.Set);
  TAbstractFeatureSetLookup* cursive = doc.Set->AddLookup(lookuptype::CursiveAttachment);
  TAbstractFeatureSetLookup* single = doc.Set->AddLookup(lookuptype::SingleAdjustment);
  // A chain of three glyphs hanging from the last, as an attachment leaves it.
  auto chained = [&] {
    TScriptSegment* s = Segment(QStringLiteral("beh beh beh"));
    for (int i = 0; i < 3; ++i) {
      s->Items(i)->fYPlacement = 10 * (i + 1);
      s->Items(i)->fCursiveAdjust = true;
      if (i > 0) {
        s->Items(i)->fConnectGlyphCursPrev = s->Items(i - 1);
        s->Items(i - 1)->fConnectGlyphCursNext = s->Items(i);
      }
    }
    s->Items(2)->SequenceNeedsCursAlignment();
    return s;
  };
  struct Case {
    TAbstractFeatureSetLookup* Lookup;
    uint16_t Flags;
    int32_t FirstY;
  };
  const Case cases[] = {{cursive, lookupflag::RightToLeft, -50}, {cursive, 0, -50}, {single, lookupflag::RightToLeft, 10}};
  for (const Case& c : cases) {
    c.Lookup->SetFlags(c.Flags);
    TScriptSegment* s = chained();
    c.Lookup->ApplyToRunFull(s, 0);
    EXPECT_EQ(s->Items(0)->fYPlacement, c.FirstY) << c.Lookup->GetInternalLookupType() << " " << c.Flags;
  }
}

// The drivers keep plans from segment to segment; every edit of what a plan
// is made of shows in the next shaping, on the plain and on the staged
// driver, and its undo shows too.
TEST_F(LookupDrivers, KeptPlansFollowEditsOfFeaturesLookupsAndScripts) {
  QStringList journal;
  const TPlanFactoryScope plans([&journal](TOpenTypeScriptTag, bool) { return std::make_unique<TTestPlan>(&journal); });
  TAbstractFeatureSetLookup* toB = SingleLookup(11, {{"a", "b"}});
  TAbstractFeatureSetLookup* toC = SingleLookup(11, {{"b", "c"}});
  TAbstractFeatureSetLookup* toZ = SingleLookup(11, {{"a", "z"}});
  TOpenTypeFeature* liga = Feature("latn", "liga", {toB});
  TOpenTypeFeatureScript* latn = doc.Set->Scripts().FindByTag(ScriptTag("latn"));
  TOpenTypeFeatureLanguage* language = latn->DefaultLanguage();
  // "latn" is the plain driver, "dev2" the staged one (through the fallback
  // to latn), each shaped twice so the second meets a kept plan.
  auto shapeBoth = [&]() {
    QStringList names;
    for (const char* script : {"latn", "latn", "dev2", "dev2"}) {
      TScriptSegment* s = run->AddScriptSegment(ScriptTag(script), TBidiClass::bcLeftToRight, Masters.DefaultMaster());
      s->AddGlyph(G(QStringLiteral("a")), -1);
      TOpenTypeFeatureTagRecList tags;
      ApplyFeatureSetToRun(*doc.Set, s, tags, 0, true);
      names << Names(*s);
    }
    return names.join(QLatin1Char(','));
  };
  auto other = std::make_unique<TOpenTypeFeatureLanguage>(doc.Set.get(), &latn->Languages(), DefaultLanguageTag);
  std::unique_ptr<TOpenTypeFeatureLanguage> held;
  TOpenTypeFeature* zFeature = doc.Set->AddFeature(FeatureTag("liga"));
  zFeature->Lookups().Add(toZ);
  other->Features().Add(zFeature);
  const struct {
    const char* What;
    std::function<void()> Edit;
    const char* Expected;
  } steps[] = {
      {"start", [] {}, "b,b,b,b"},
      {"a lookup joins the feature", [&] { liga->Lookups().Add(toC); }, "c,c,c,c"},
      {"the lookup list's order", [&] { doc.Set->Lookups().Exchange(0, 1); }, "b,b,b,b"},
      {"the order back", [&] { doc.Set->Lookups().Exchange(0, 1); }, "c,c,c,c"},
      {"a feature's lookup replaced", [&] { liga->Lookups().SetItem(0, toZ); }, "z,z,z,z"},
      {"and put back", [&] { liga->Lookups().SetItem(0, toB); }, "c,c,c,c"},
      {"the feature's tag", [&] { liga->SetTag(FeatureTag("dlig")); }, "a,a,a,a"},
      {"the tag back", [&] { liga->SetTag(FeatureTag("liga")); }, "c,c,c,c"},
      {"the language system drops the feature", [&] { language->Features().Remove(liga); }, "a,a,a,a"},
      {"and lists it again", [&] { language->Features().Add(liga); }, "c,c,c,c"},
      {"the script's tag", [&] { latn->SetTag(ScriptTag("grek")); }, "a,a,a,a"},
      {"the tag back", [&] { latn->SetTag(ScriptTag("latn")); }, "c,c,c,c"},
      {"another default language system",
       [&] {
         held.reset(latn->ReleaseDefaultLanguage());
         latn->SetDefaultLanguage(other.release());
       },
       "z,z,z,z"},
      {"the first one back",
       [&] {
         other.reset(latn->ReleaseDefaultLanguage());
         latn->SetDefaultLanguage(held.release());
       },
       "c,c,c,c"},
  };
  for (const auto& step : steps) {
    step.Edit();
    EXPECT_EQ(shapeBoth().toStdString(), step.Expected) << step.What;
  }
}
