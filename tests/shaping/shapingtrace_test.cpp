// The trace of subtables and context rules that are tried at a glyph but
// record nothing: no nodes are kept for them, yet every node keeps the
// number it would have had, so break points land where they did.
#include <gtest/gtest.h>

#include <QList>
#include <QStringList>

#include <functional>

#include "shaping/shaping.debug.h"
#include "shaping/shaping.glyphrun.h"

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

QString Tree(const TOTLFDebugBase& aNode) {
  QString text = QStringLiteral("%1#%2").arg(aNode.DisplayName()).arg(aNode.InternalIndex());
  if (const auto* actions = dynamic_cast<const TOTLFDebugActions*>(&aNode)) {
    QStringList children;
    for (int32_t i = 0; i < actions->Count(); ++i) children << Tree(*actions->Items(i));
    if (!children.isEmpty()) text += QLatin1Char('(') + children.join(QLatin1Char(' ')) + QLatin1Char(')');
  }
  return text;
}

}  // namespace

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
