// The trace of subtables and context rules that are tried at a glyph but
// record nothing: no nodes are kept for them, yet every node keeps the
// number it would have had, so break points land where they did.
#include <gtest/gtest.h>

#include <QList>
#include <QStringList>

#include <functional>
#include <vector>

#include "document/fontcontainer.h"
#include "foundation/utils.garbagecollector.h"
#include "layout/otlf.gsub.single.h"
#include "layout/otlf.lookuptypes.h"
#include "shaping/shaping.debug.h"
#include "shaping/shaping.glyphrun.h"
#include "support/testsupport.h"
#include "tracetree.h"

using namespace qm;

namespace {

QStringList Children(const TOTLFDebugActions& aNode) {
  QStringList items;
  for (int32_t i = 0; i < aNode.Count(); ++i)
    items << QStringLiteral("%1#%2").arg(aNode.Items(i)->DisplayName()).arg(aNode.Items(i)->InternalIndex());
  return items;
}

}  // namespace

TEST(ShapingTrace, TriesThatRecordNothingLeaveNoNodesButKeepTheirNumbers) {
  TGlyphRun run(nullptr);
  TScriptSegment* segment = run.AddScriptSegment(ScriptTag("latn"), TBidiClass::bcLeftToRight, nullptr);
  TOTLFDebugData& data = *segment->DebugData();
  segment->Start();                                                             // 1
  data.StoreFeature(TOTLFDebugRef{nullptr, FeatureTag("calt").Signature}, {});  // 2
  data.StoreLookup(TOTLFDebugRef{nullptr, 1}, -1);                              // 3
  auto* feature = dynamic_cast<TOTLFDebugFeature*>(data.Items(0));
  ASSERT_NE(feature, nullptr);
  auto* lookup = dynamic_cast<TOTLFDebugLookup*>(feature->Items(0));
  ASSERT_NE(lookup, nullptr);

  data.StoreLookupSub(TOTLFDebugRef{nullptr, 10});         // 4, tried in vain
  data.StoreBeginContextRule(TOTLFDebugRef{nullptr, 20});  // 5, no match
  data.StoreEndContextRule();
  data.StoreLookupSub(TOTLFDebugRef{nullptr, 11});         // 6
  data.StoreLookupSub(TOTLFDebugRef{nullptr, 11});         // the same in a row: nothing
  data.StoreBeginContextRule(TOTLFDebugRef{nullptr, 21});  // 7
  data.StoreLookup(TOTLFDebugRef{nullptr, 2}, 0);          // before a match: not recorded
  EXPECT_EQ(lookup->Count(), 0);
  data.StoreRuleMatch(QStringLiteral("match"));  // 8, under rule 7 under subtable 6
  data.StoreEndContextRule();
  data.StoreLookupSub(TOTLFDebugRef{nullptr, 12});  // 9
  EXPECT_EQ(run.LastInternalIndex(), 9);

  ASSERT_EQ(Children(*lookup), (QStringList{"LookupSub#6"}));
  const auto* sub = dynamic_cast<const TOTLFDebugLookupSub*>(lookup->Items(0));
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->LookupSub(), (TOTLFDebugRef{nullptr, 11}));
  ASSERT_EQ(Children(*sub), (QStringList{"Rule#7"}));
  EXPECT_EQ(Children(*static_cast<const TOTLFDebugActions*>(sub->Items(0))), (QStringList{"match#8"}));

  // Asked for, the subtable tried last is there with its own number, and
  // a message goes under it.
  EXPECT_EQ(data.CurrentNode()->InternalIndex(), 9);
  data.StoreWarning(QStringLiteral("late"));
  EXPECT_EQ(Children(*lookup), (QStringList{"LookupSub#6", "LookupSub#9"}));
  EXPECT_EQ(data.CurrentNode()->Count(), 1);

  // A rule asked for while it holds nothing is there too, numbered when it began.
  data.StoreLookupSub(TOTLFDebugRef{nullptr, 13});         // 11
  data.StoreBeginContextRule(TOTLFDebugRef{nullptr, 22});  // 12
  TOTLFDebugContextRule* open = data.OpenContextRule();
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->InternalIndex(), 12);
  EXPECT_EQ(open->Parent()->InternalIndex(), 11);
  data.StoreEndContextRule();
  EXPECT_EQ(data.OpenContextRule(), nullptr);
}

namespace {

// A deferred line that counts how often its text is made.
class TCountedLine : public TOTLFDebugInfo {
 public:
  TCountedLine(TGlyphRun* aRoot, TOTLFDebugBase* aParent, int* aMade)
      : TOTLFDebugInfo(aRoot, aParent, TOTLFDebugMessageType::dmtWarning), fMade(aMade) {}

 protected:
  QString MakeInfo() const override {
    ++*fMade;
    return QStringLiteral("made");
  }

 private:
  int* fMade;
};

}  // namespace

TEST(ShapingTrace, DeferredLinesStandWhereTheirLineWouldAndAreMadeOnceWhenRead) {
  TGlyphRun run(nullptr);
  TScriptSegment* segment = run.AddScriptSegment(ScriptTag("latn"), TBidiClass::bcLeftToRight, nullptr);
  TOTLFDebugData& data = *segment->DebugData();
  segment->Start();                                                             // 1
  data.StoreFeature(TOTLFDebugRef{nullptr, FeatureTag("kern").Signature}, {});  // 2
  data.StoreLookup(TOTLFDebugRef{nullptr, 1}, -1);                              // 3
  data.StoreLookupSub(TOTLFDebugRef{nullptr, 10});                              // 4, made for the line
  int made = 0;
  data.StoreDeferredInfo<TCountedLine>(&made);  // 5
  data.StoreWarning(QStringLiteral("eager"));   // 6
  EXPECT_EQ(made, 0);
  const TOTLFDebugActions* sub = data.CurrentLookupSub();
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->InternalIndex(), 4);
  EXPECT_EQ(Children(*sub), (QStringList{"Warning: made#5", "Warning: eager#6"}));
  EXPECT_EQ(static_cast<const TOTLFDebugInfo*>(sub->Items(0))->Info(), "made");
  EXPECT_EQ(sub->Items(0)->GetIcon(), sub->Items(1)->GetIcon());
  EXPECT_EQ(made, 1);
}

namespace {

// A line that counts its destruction and owns heap memory (a text made at
// run time), so a line never destroyed also shows as a leak.
class TDestroyCountedLine : public TOTLFDebugInfo {
 public:
  TDestroyCountedLine(TGlyphRun* aRoot, TOTLFDebugBase* aParent, int* aDestroyed, int aNumber)
      : TOTLFDebugInfo(aRoot, aParent, QString::number(aNumber).repeated(4), TOTLFDebugMessageType::dmtPlain),
        fDestroyed(aDestroyed) {}
  ~TDestroyCountedLine() override { ++*fDestroyed; }

 private:
  int* fDestroyed;
};

// Lines of every kind a trace takes: made in its arena, made on the heap
// and handed over, put first; more than a block holds, and a child list
// larger than a block's share.
int FillTrace(TOTLFDebugActions& aNode, int* aDestroyed) {
  constexpr int kLines = 700;
  for (int i = 0; i < kLines; ++i) {
    if (i % 7 == 3)
      aNode.AddInformation(std::make_unique<TDestroyCountedLine>(nullptr, &aNode, aDestroyed, i));
    else
      aNode.MakeInformation<TDestroyCountedLine>(aDestroyed, i);
  }
  aNode.StoreInformation(QStringLiteral("first"), TOTLFDebugMessageType::dmtPlain, true);
  return kLines;
}

}  // namespace

TEST(ShapingTrace, ANodeOfTheTraceIsDestroyedOnceWithItsTraceAndTheTreeKeepsItsOrder) {
  int destroyed = 0;
  int lines = 0;
  {
    TOTLFDebugRoot root(nullptr);
    lines = FillTrace(root, &destroyed);
    ASSERT_EQ(root.Count(), lines + 1);
    EXPECT_EQ(static_cast<const TOTLFDebugInfo*>(root.Items(0))->Info(), "first");
    for (int i = 0; i < lines; ++i)
      ASSERT_EQ(static_cast<const TOTLFDebugInfo*>(root.Items(i + 1))->Info(), QString::number(i).repeated(4));
    EXPECT_GT(root.Arena().BlockCount(), 2u);
    EXPECT_THROW(root.Items(lines + 1), std::out_of_range);

    // Removing the empty ones keeps the rest in order; a removed node
    // still goes with the trace.
    root.MakeInformation<TDestroyCountedLine>(&destroyed, -1);
    root.AddSegment();  // empty: removed
    root.RemoveUnused();
    EXPECT_EQ(root.Count(), lines + 2);
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_EQ(destroyed, lines + 1);

  // A cleared root hands its whole tree to the collector and starts anew.
  destroyed = 0;
  TOTLFDebugRoot root(nullptr);
  lines = FillTrace(root, &destroyed);
  root.Clear();
  EXPECT_EQ(root.Count(), 0);
  ASSERT_TRUE(qmtest::WaitUntil([] { return TGarbageCollector::Instance().Waiting() == 0; }));
  EXPECT_TRUE(qmtest::WaitUntil([&] { return destroyed == lines; }));
  root.StoreRootPlain(QStringLiteral("again"));
  ASSERT_EQ(root.Count(), 1);
  EXPECT_EQ(static_cast<const TOTLFDebugInfo*>(root.Items(0))->Info(), "again");
}

// Nodes that own nothing outside the trace are not listed for destruction.
TEST(ShapingTrace, StructureNodesNeedNoDestruction) {
  TGlyphRun run(nullptr);
  TScriptSegment* segment = run.AddScriptSegment(ScriptTag("latn"), TBidiClass::bcLeftToRight, nullptr);
  TOTLFDebugData& data = *segment->DebugData();
  segment->Start();
  const size_t before = data.Arena().KeptCount();
  for (uint32_t f = 0; f < 50; ++f) {
    data.StoreFeature(TOTLFDebugRef{nullptr, FeatureTag("calt").Signature + f}, {});
    for (uint32_t l = 0; l < 4; ++l) {
      data.StoreLookup(TOTLFDebugRef{nullptr, l + 1}, -1);
      data.StoreLookupSub(TOTLFDebugRef{nullptr, 10 + l});
      data.CurrentLookupSub();
    }
  }
  EXPECT_EQ(data.Count(), 50);
  EXPECT_EQ(data.Arena().KeptCount(), before);
}

using shapingtest::Tree;

// Rules that cannot start at a glyph are counted in one go: the tree, its
// numbers and what comes after read as if each had been begun and ended.
TEST(ShapingTrace, SkippedRulesLeaveWhatTriedRulesWould) {
  using TStep = std::function<void(TOTLFDebugData&)>;
  const TOTLFDebugRef rule{nullptr, 20}, inner{nullptr, 21};
  struct Case {
    const char* name;
    TStep setup;  // where the skipped rules are counted
    TStep after;  // what the rest of the pass stores
  };
  const TStep matchAndNest = [&](TOTLFDebugData& d) {
    d.StoreBeginContextRule(rule);
    d.StoreRuleMatch(QStringLiteral("outer"));
    d.StoreLookup(TOTLFDebugRef{nullptr, 2}, 0);
  };
  const Case cases[] = {
      {"a subtable not yet made", [](TOTLFDebugData& d) { d.StoreLookupSub(TOTLFDebugRef{nullptr, 10}); },
       [&](TOTLFDebugData& d) {
         d.StoreBeginContextRule(rule);
         d.StoreRuleMatch(QStringLiteral("match"));
         d.StoreEndContextRule();
         d.StoreLookupSub(TOTLFDebugRef{nullptr, 11});
         d.StoreWarning(QStringLiteral("late"));
       }},
      {"a subtable asked for",
       [](TOTLFDebugData& d) {
         d.StoreLookupSub(TOTLFDebugRef{nullptr, 10});
         d.StoreInfo(QStringLiteral("made"));
       },
       [](TOTLFDebugData& d) { d.StoreWarning(QStringLiteral("after")); }},
      {"the nested subtable of a matched rule",
       [&](TOTLFDebugData& d) {
         matchAndNest(d);
         d.StoreLookupSub(TOTLFDebugRef{nullptr, 12});
       },
       [&](TOTLFDebugData& d) {
         d.StoreBeginContextRule(inner);
         d.StoreRuleMatch(QStringLiteral("inner"));
         d.StoreEndContextRule();
         d.StoreEndContextRule();
         d.StoreWarning(QStringLiteral("after"));
       }},
      {"a matched rule's lookup without a subtable", matchAndNest,
       [&](TOTLFDebugData& d) {
         d.StoreEndContextRule();
         d.StoreWarning(QStringLiteral("after"));
       }},
      {"a rule begun and not ended",
       [&](TOTLFDebugData& d) {
         d.StoreLookupSub(TOTLFDebugRef{nullptr, 10});
         d.StoreBeginContextRule(rule);
       },
       [](TOTLFDebugData& d) { d.StoreWarning(QStringLiteral("after")); }},
      {"no subtable at all", [](TOTLFDebugData&) {},
       [&](TOTLFDebugData& d) {
         d.StoreBeginContextRule(rule);
         d.StoreEndContextRule();
         d.StoreWarning(QStringLiteral("after"));
       }},
  };
  for (const Case& c : cases)
    for (int32_t count : {1, 3}) {
      SCOPED_TRACE(QStringLiteral("%1, %2 rules").arg(QString::fromLatin1(c.name)).arg(count).toStdString());
      QStringList trees;
      QList<int32_t> numbers;
      for (bool skipped : {false, true}) {
        TGlyphRun run(nullptr);
        TScriptSegment* segment = run.AddScriptSegment(ScriptTag("latn"), TBidiClass::bcLeftToRight, nullptr);
        TOTLFDebugData& data = *segment->DebugData();
        segment->Start();
        data.StoreFeature(TOTLFDebugRef{nullptr, FeatureTag("calt").Signature}, {});
        data.StoreLookup(TOTLFDebugRef{nullptr, 1}, -1);
        c.setup(data);
        if (skipped) {
          data.StoreSkippedContextRules(count);
        } else {
          for (int32_t i = 0; i < count; ++i) {
            data.StoreBeginContextRule(TOTLFDebugRef{nullptr, uint32_t(30 + i)});
            data.StoreEndContextRule();
          }
        }
        c.after(data);
        trees << Tree(data);
        numbers << run.LastInternalIndex();
      }
      EXPECT_EQ(trees[1], trees[0]);
      EXPECT_EQ(numbers[1], numbers[0]);
    }
}

// A lookup passing a glyph no subtable starts at leaves the trace alone when
// StoreLookupSub would have changed nothing: the answer must be right in
// every state the pass meets.
TEST(ShapingTrace, StoresNothingForLookupSubTellsWhenTheCallWouldChangeNothing) {
  using TStep = std::function<void(TOTLFDebugData&)>;
  const TOTLFDebugRef rule{nullptr, 20};
  const TOTLFDebugRef ten{nullptr, 10}, eleven{nullptr, 11};
  struct Case {
    const char* name;
    bool lookup;  // a lookup stored before the setup
    TStep setup;
    bool nothingForTen, nothingForEleven;
  };
  const Case cases[] = {
      {"no lookup yet", false, [](TOTLFDebugData&) {}, true, true},
      {"a lookup, no subtable", true, [](TOTLFDebugData&) {}, false, false},
      {"subtable ten pending", true, [&](TOTLFDebugData& d) { d.StoreLookupSub(ten); }, true, false},
      {"subtable ten made", true,
       [&](TOTLFDebugData& d) {
         d.StoreLookupSub(ten);
         d.StoreInfo(QStringLiteral("made"));
       },
       true, false},
      {"a rule begun", true,
       [&](TOTLFDebugData& d) {
         d.StoreLookupSub(ten);
         d.StoreBeginContextRule(rule);
       },
       true, true},
      {"a rule matched and its lookup's subtable ten", true,
       [&](TOTLFDebugData& d) {
         d.StoreLookupSub(eleven);
         d.StoreBeginContextRule(rule);
         d.StoreRuleMatch(QStringLiteral("match"));
         d.StoreLookup(TOTLFDebugRef{nullptr, 2}, 0);
         d.StoreLookupSub(ten);
       },
       false, false},
      {"after a rule ended", true,
       [&](TOTLFDebugData& d) {
         d.StoreLookupSub(ten);
         d.StoreBeginContextRule(rule);
         d.StoreEndContextRule();
       },
       true, false},
  };
  for (const Case& c : cases)
    for (const TOTLFDebugRef& sub : {ten, eleven}) {
      SCOPED_TRACE(QStringLiteral("%1, subtable %2").arg(QString::fromLatin1(c.name)).arg(sub.Tag).toStdString());
      QStringList trees;
      QList<int32_t> numbers;
      bool nothing = false;
      for (bool called : {false, true}) {
        TGlyphRun run(nullptr);
        TScriptSegment* segment = run.AddScriptSegment(ScriptTag("latn"), TBidiClass::bcLeftToRight, nullptr);
        TOTLFDebugData& data = *segment->DebugData();
        segment->Start();
        data.StoreFeature(TOTLFDebugRef{nullptr, FeatureTag("calt").Signature}, {});
        if (c.lookup) data.StoreLookup(TOTLFDebugRef{nullptr, 1}, -1);
        c.setup(data);
        nothing = data.StoresNothingForLookupSub(sub);
        if (called) data.StoreLookupSub(sub);
        data.StoreWarning(QStringLiteral("after"));
        trees << Tree(data);
        numbers << run.LastInternalIndex();
      }
      EXPECT_EQ(nothing, sub == ten ? c.nothingForTen : c.nothingForEleven);
      // A false answer may be cautious; a true one must hold.
      if (nothing) {
        EXPECT_EQ(trees[1], trees[0]);
        EXPECT_EQ(numbers[1], numbers[0]);
      }
    }
}

// Glyphs a lookup passes over in a row go into the trace in one step once
// it has the form one such glyph leaves: the tree, its numbers and what the
// next calls do must be those of the calls glyph by glyph. Elsewhere the
// step must refuse and change nothing.
TEST(ShapingTrace, LookupSubRoundsLeaveWhatTheCallsGlyphByGlyphWould) {
  const TOTLFDebugRef rule{nullptr, 20}, other{nullptr, 99};
  const std::vector<int32_t> someRules{2, 0, 3};
  // One glyph passed over: each subtable, then the rules it counts.
  const auto round = [](TOTLFDebugData& aData, int32_t aCount, const std::vector<int32_t>& aRules) {
    for (int32_t k = 0; k < aCount; ++k) {
      aData.StoreLookupSub(TOTLFDebugRef{nullptr, uint32_t(10 + k)});
      aData.StoreSkippedContextRules(aRules[size_t(k)]);
    }
  };
  using TSetup = std::function<void(TOTLFDebugData&, int32_t, const std::vector<int32_t>&)>;
  struct Case {
    const char* name;
    bool lookup;  // a lookup stored before the setup
    TSetup setup;
    bool once;        // the step goes for a lone subtable
    bool severalToo;  // and for several
  };
  const Case cases[] = {
      {"after one glyph", true, [&](TOTLFDebugData& d, int32_t n, const auto& r) { round(d, n, r); }, true, true},
      {"after one glyph whose last subtable was made", true,
       [&](TOTLFDebugData& d, int32_t n, const auto& r) {
         round(d, n, r);
         d.StoreInfo(QStringLiteral("made"));
       },
       true, true},
      {"the first subtable pending", true,
       [&](TOTLFDebugData& d, int32_t, const auto&) { d.StoreLookupSub(TOTLFDebugRef{nullptr, 10}); }, true, false},
      {"another subtable made", true,
       [&](TOTLFDebugData& d, int32_t, const auto&) {
         d.StoreLookupSub(other);
         d.StoreInfo(QStringLiteral("made"));
       },
       false, false},
      {"a lookup, no subtable", true, [](TOTLFDebugData&, int32_t, const auto&) {}, false, false},
      {"no lookup", false, [&](TOTLFDebugData& d, int32_t n, const auto& r) { round(d, n, r); }, false, false},
      {"a rule begun", true,
       [&](TOTLFDebugData& d, int32_t n, const auto& r) {
         round(d, n, r);
         d.StoreBeginContextRule(rule);
       },
       false, false},
      {"inside a matched rule, its lookup at the last subtable", true,
       [&](TOTLFDebugData& d, int32_t n, const auto& r) {
         d.StoreLookupSub(other);
         d.StoreBeginContextRule(rule);
         d.StoreRuleMatch(QStringLiteral("match"));
         d.StoreLookup(TOTLFDebugRef{nullptr, 2}, 0);
         round(d, n, r);
       },
       false, false},
  };
  for (const Case& c : cases)
    for (int32_t count : {1, 2, 3})
      for (bool withRules : {false, true})
        for (int32_t rounds : {1, 5}) {
          const std::vector<int32_t> rules = withRules ? someRules : std::vector<int32_t>{0, 0, 0};
          int32_t all = 0;
          for (int32_t k = 0; k < count; ++k) all += rules[size_t(k)];
          SCOPED_TRACE(QStringLiteral("%1, %2 subtables, rules %3, %4 glyphs")
                           .arg(QString::fromLatin1(c.name))
                           .arg(count)
                           .arg(all)
                           .arg(rounds)
                           .toStdString());
          QStringList trees;
          QList<int32_t> numbers;
          bool went = false;
          for (bool inOneStep : {false, true}) {
            TGlyphRun run(nullptr);
            TScriptSegment* segment = run.AddScriptSegment(ScriptTag("latn"), TBidiClass::bcLeftToRight, nullptr);
            TOTLFDebugData& data = *segment->DebugData();
            segment->Start();
            data.StoreFeature(TOTLFDebugRef{nullptr, FeatureTag("calt").Signature}, {});
            if (c.lookup) data.StoreLookup(TOTLFDebugRef{nullptr, 1}, -1);
            c.setup(data, count, rules);
            if (inOneStep)
              went = data.StoreLookupSubRounds(TOTLFDebugRef{nullptr, uint32_t(10 + count - 1)}, count, all,
                                               rules[size_t(count - 1)], rounds);
            if (!went)
              for (int32_t i = 0; i < rounds; ++i) round(data, count, rules);
            // What comes next must find the subtable and numbers the calls left.
            round(data, count, rules);
            data.StoreWarning(QStringLiteral("after"));
            trees << Tree(data);
            numbers << run.LastInternalIndex();
          }
          EXPECT_EQ(went, count == 1 ? c.once : c.severalToo);
          EXPECT_EQ(trees[1], trees[0]);
          EXPECT_EQ(numbers[1], numbers[0]);
        }
}

// The data, feature and lookup nodes show pictures: the lookup's is that of
// its type, and a lookup the trace cannot name shows none.
TEST(ShapingTrace, StructureNodesShowTheirPictures) {
  TFontContainer font;
  TGSUBSingleLookup single(&font.FeatureSet());
  TGlyphRun run(nullptr);
  TScriptSegment* segment = run.AddScriptSegment(ScriptTag("latn"), TBidiClass::bcLeftToRight, nullptr);
  TOTLFDebugData& data = *segment->DebugData();
  segment->Start();
  data.StoreFeature(TOTLFDebugRef{nullptr, FeatureTag("liga").Signature}, {});
  data.StoreLookup(TOTLFDebugRef{&single, 1}, -1);
  data.StoreLookup(TOTLFDebugRef{nullptr, 2}, -1);
  EXPECT_EQ(data.GetIcon(), OpenTypeImageIndex(1));
  auto* feature = dynamic_cast<TOTLFDebugFeature*>(data.Items(0));
  ASSERT_NE(feature, nullptr);
  EXPECT_EQ(feature->GetIcon(), OpenTypeImageIndex(2));
  ASSERT_EQ(feature->Count(), 2);
  EXPECT_EQ(feature->Items(0)->GetIcon(), LookupTypeImageIndex(lookuptype::SingleSubstitution));
  EXPECT_EQ(feature->Items(1)->GetIcon(), -1);
}
