// The shaping plans: their stages, flags and pauses, the user's features,
// the script fallback list, the merging of a stage's lookups and the
// factory installed at start-up.
#include <gtest/gtest.h>

#include <QStringList>
#include <algorithm>

#include "outline/glyphlayers.composites.h"
#include "shaping/shaping.normalizer.h"
#include "shaping/shaping.plan.h"

using namespace qm;

namespace {

using F = TShaperFeatureFlag;

// Turns a packed tag back into its four letters. The first letter sits in the lowest byte, so
// 0x6E72656B reads as "kern". A zero tag gives four NUL characters and not an empty text.
QString TagText(uint32_t aSignature) {
  QString text;
  for (int i = 0; i < 4; ++i) text += QChar(char16_t((aSignature >> (8 * i)) & 0xFF));
  return text;
}

// Drops the flags, so a comparison made with this checks only which tags are there and in what
// order. Described is the one to use where the flags matter too.
QString Tags(const std::vector<TShaperFeature>& aFeatures) {
  QStringList tags;
  for (const TShaperFeature& feature : aFeatures) tags << TagText(feature.Feature.Signature);
  return tags.join(QLatin1Char(' '));
}

// "M", "J" and "S" for the flags that are set, "U" for a user feature.
QString FlagText(TShaperFeatureFlags aFlags) {
  // The letters are appended in a fixed order, M, J, S, U, whatever order the flags were set in.
  // The expected strings below must follow it: "MJS" can match, "JMS" cannot.
  QString text;
  if (aFlags.Contains(F::sffMasked)) text += QLatin1Char('M');
  if (aFlags.Contains(F::sffManualJoiners)) text += QLatin1Char('J');
  if (aFlags.Contains(F::sffPerSyllable)) text += QLatin1Char('S');
  if (aFlags.Contains(F::sffUser)) text += QLatin1Char('U');
  return text;
}

// "tag" or "tag:flags" per feature.
QString Described(const std::vector<TShaperFeature>& aFeatures) {
  QStringList items;
  for (const TShaperFeature& feature : aFeatures) {
    const QString flags = FlagText(feature.Flags);
    // A feature without flags gets no colon, so a flag too many or too few changes the text and
    // fails the comparison, just as a wrong tag does.
    items << TagText(feature.Feature.Signature) + (flags.isEmpty() ? QString() : QLatin1Char(':') + flags);
  }
  return items.join(QLatin1Char(' '));
}

// Keeps the order and any repeated tag, both of which the fallback test relies on.
QString ScriptTags(const TScriptTagFallbacks& aTags) {
  QStringList tags;
  for (TOpenTypeScriptTag tag : aTags) tags << TagText(tag.Signature);
  return tags.join(QLatin1Char(' '));
}

}  // namespace

// Tags are told apart by case: "DFLT" gives the default kind while "dflt" gives the Indic one, as
// do "cyrl" and the empty tag. In this table only the tags ending in 2 are not old spec.
TEST(ShaperPlan, TheScriptTagChoosesTheKindOfPlan) {
  const struct {
    TOpenTypeScriptTag Tag;
    TShaperKind Kind;
    bool OldSpec;
  } cases[] = {
      {ScriptTag("dev2"), TShaperKind::shkIndic, false},  {ScriptTag("deva"), TShaperKind::shkIndic, true},
      {ScriptTag("mlm2"), TShaperKind::shkIndic, false},  {ScriptTag("dflt"), TShaperKind::shkIndic, true},
      {ScriptTag("cyrl"), TShaperKind::shkIndic, true},   {TOpenTypeScriptTag{}, TShaperKind::shkIndic, true},
      {ScriptTag("DFLT"), TShaperKind::shkDefault, true}, {ScriptTag("latn"), TShaperKind::shkDefault, true},
  };
  for (const auto& c : cases) {
    const TShaperPlan plan(c.Tag);
    EXPECT_EQ(plan.Kind(), c.Kind) << TagText(c.Tag.Signature).toStdString();
    EXPECT_EQ(plan.OldSpec(), c.OldSpec) << TagText(c.Tag.Signature).toStdString();
    // Normalization follows the kind of plan alone; the old-spec flag plays no part, as "dev2" and
    // "deva" both ask for it.
    EXPECT_EQ(plan.GetNormalization(), c.Kind == TShaperKind::shkIndic);
  }
  // A plan from CreateDefault is not quite the one built from "latn": the kind is the same, but
  // OldSpec is false here and true there.
  const std::unique_ptr<TShaperPlan> plan = TShaperPlan::CreateDefault();
  EXPECT_EQ(plan->Kind(), TShaperKind::shkDefault);
  EXPECT_FALSE(plan->OldSpec());
  EXPECT_FALSE(plan->GetNormalization());
}

TEST(ShaperPlan, TheDefaultPlanHasTwoStagesAndEighteenPositioningTags) {
  const std::unique_ptr<TShaperPlan> plan = TShaperPlan::CreateDefault();
  const std::vector<TShaperStage>& stages = plan->GSUBStages();
  // Fatal on a mismatch, because the next lines index both stages.
  ASSERT_EQ(stages.size(), 2u);
  EXPECT_EQ(Described(stages[0].Features), "rvrn");
  EXPECT_EQ(Described(stages[1].Features),
            "ltra ltrm rand ccmp locl rlig calt clig liga rclt abvm blwm mark:J mkmk:J curs dist kern");
  EXPECT_EQ(stages[0].Pause, TShaperPause::shpNone);
  EXPECT_EQ(stages[1].Pause, TShaperPause::shpNone);
  // The positioning list is the two stages joined in order, 1 + 17 = 18 tags, and so starts with
  // "rvrn" although that has a stage of its own for substitution.
  EXPECT_EQ(Tags(plan->GPOSFeatures()),
            "rvrn ltra ltrm rand ccmp locl rlig calt clig liga rclt abvm blwm mark mkmk curs dist kern");
  // The same plan for the default script tags.
  EXPECT_EQ(Described(TShaperPlan(ScriptTag("latn")).GPOSFeatures()), Described(plan->GPOSFeatures()));
  for (const char* absent : {"init", "rtla", "rtlm", "vert", "nukt"})
    EXPECT_FALSE(plan->HasFeature(FeatureTag(absent))) << absent;
}

// The order of the stages is part of the contract, so features, flags and pause are compared index
// by index. The S flag first appears in stage 2, right after the stage that carries the syllable
// set-up pause.
TEST(ShaperPlan, TheIndicPlanHasFifteenStagesWithTheirFlagsAndPauses) {
  const TShaperPlan plan(ScriptTag("dev2"));
  const struct {
    const char* Features;
    TShaperPause Pause;
  } expected[] = {
      {"rvrn", TShaperPause::shpNone},
      {"ltra ltrm rand", TShaperPause::shpSetupSyllables},
      {"locl:S ccmp:S", TShaperPause::shpInitialReordering},
      {"nukt:JS", TShaperPause::shpNone},
      {"akhn:JS", TShaperPause::shpNone},
      {"rphf:MJS", TShaperPause::shpNone},
      {"rkrf:JS", TShaperPause::shpNone},
      {"pref:MJS", TShaperPause::shpNone},
      {"blwf:MJS", TShaperPause::shpNone},
      {"abvf:MJS", TShaperPause::shpNone},
      {"half:MJS", TShaperPause::shpNone},
      {"pstf:MJS", TShaperPause::shpNone},
      {"vatu:JS", TShaperPause::shpNone},
      {"cjct:JS", TShaperPause::shpFinalReordering},
      {"pres:JS abvs:JS blws:JS psts:JS haln:JS rlig calt clig rclt abvm blwm mark:J mkmk:J curs dist kern",
       TShaperPause::shpNone},
  };
  const std::vector<TShaperStage>& stages = plan.GSUBStages();
  // Must hold before the loop, which uses the index of a stage to read the expected table.
  ASSERT_EQ(stages.size(), std::size(expected));
  QStringList all;
  for (size_t i = 0; i < stages.size(); ++i) {
    EXPECT_EQ(Described(stages[i].Features), expected[i].Features) << "stage " << i;
    EXPECT_EQ(stages[i].Pause, expected[i].Pause) << "stage " << i;
    // Gathers the stages as they are found, so the GPOS check below compares the plan with itself
    // and needs no second table.
    all << Described(stages[i].Features);
  }
  // Counts the features themselves: five with the JS flags from pres to haln, then eleven more
  // from rlig to kern. Unlike the default plan, this stage has no liga.
  EXPECT_EQ(stages.back().Features.size(), 16u);
  // GPOS runs every feature of every stage, in stage order, flags kept.
  EXPECT_EQ(Described(plan.GPOSFeatures()), all.join(QLatin1Char(' ')));
  // An old tag gets the same plan.
  EXPECT_EQ(Described(TShaperPlan(ScriptTag("deva")).GPOSFeatures()), Described(plan.GPOSFeatures()));
}

// Each case names only what is added. For smcp, kern, frac and the marker on the Indic plan, kern
// is already there and the marker is no feature, so frac lands in stage 1 and smcp in the last
// stage, while the GPOS list takes both in the order asked for.
TEST(ShaperPlan, UserFeaturesJoinTheStagesOnlyWhenThePlanLacksThem) {
  const struct {
    bool Indic;
    std::vector<uint32_t> User;
    const char* Stage1Tail;  // the features added to stage 1 (Indic plan)
    const char* LastTail;    // those added to the last stage
    const char* GPOSTail;    // those added to the GPOS list
  } cases[] = {
      // The normalize marker only asks for normalization; kern is applied anyway.
      {true,
       {FeatureTag("smcp").Signature, FeatureTag("kern").Signature, FeatureTag("frac").Signature,
        NormalizeFeatureMarker},
       "frac:U",
       "smcp:U",
       "smcp:U frac:U"},
      // In the default plan stage 1 is the last stage.
      {false,
       {FeatureTag("smcp").Signature, FeatureTag("kern").Signature, FeatureTag("frac").Signature,
        NormalizeFeatureMarker},
       nullptr,
       "smcp:U frac:U",
       "smcp:U frac:U"},
      // dnom and numr go with frac; a tag given twice is added once.
      {true,
       {FeatureTag("numr").Signature, FeatureTag("dnom").Signature, FeatureTag("onum").Signature,
        FeatureTag("onum").Signature},
       "numr:U dnom:U",
       "onum:U",
       "numr:U dnom:U onum:U"},
      // Tags the plan has or applies by default are skipped.
      {true,
       {FeatureTag("nukt").Signature, FeatureTag("abvf").Signature, FeatureTag("init").Signature,
        FeatureTag("ltra").Signature, FeatureTag("ss01").Signature},
       "",
       "ss01:U",
       "ss01:U"},
      {false, {FeatureTag("rand").Signature, FeatureTag("liga").Signature}, nullptr, "", ""},
      {true, {}, "", "", ""},
  };
  for (const auto& c : cases) {
    std::unique_ptr<TShaperPlan> plan =
        c.Indic ? std::make_unique<TShaperPlan>(ScriptTag("dev2")) : TShaperPlan::CreateDefault();
    // Copies, not references: AddUserFeatures changes the plan in place, and the old lists are
    // needed afterwards for comparison.
    const std::vector<TShaperStage> before = plan->GSUBStages();
    const std::vector<TShaperFeature> gposBefore = plan->GPOSFeatures();
    TOpenTypeFeatureTagRecList user;
    for (uint32_t tag : c.User) user.Add(TOpenTypeFeatureTagRec{tag});
    plan->AddUserFeatures(user);
    const std::vector<TShaperStage>& after = plan->GSUBStages();
    // User features extend stages that exist and never add one, which also lets the checks below
    // use the same index in both lists.
    ASSERT_EQ(after.size(), before.size());
    // What was there stays in front; the added features follow.
    auto tail = [](const std::vector<TShaperFeature>& aAfter, const std::vector<TShaperFeature>& aBefore) {
      // The size is tested first so that std::equal, which gets no end for the second range, does
      // not read past a list that became shorter.
      EXPECT_TRUE(aAfter.size() >= aBefore.size() && std::equal(aBefore.begin(), aBefore.end(), aAfter.begin()));
      // Describes only what lies beyond the old length, so the result is empty when nothing was
      // added and can be compared with "".
      return Described(std::vector<TShaperFeature>(aAfter.begin() + std::ptrdiff_t(aBefore.size()), aAfter.end()));
    };
    // A null tail means stage 1 is also the last stage and is checked below as such; an empty
    // string is a real expectation that nothing was added.
    if (c.Stage1Tail) {
      EXPECT_EQ(tail(after[1].Features, before[1].Features), c.Stage1Tail);
    }
    EXPECT_EQ(tail(after.back().Features, before.back().Features), c.LastTail);
    // Covers the stages between stage 1 and the last, 2 to 13 in the Indic plan. The default plan
    // has two stages, so the loop does not run for it.
    for (size_t i = 2; i + 1 < after.size(); ++i) EXPECT_EQ(after[i].Features, before[i].Features);
    EXPECT_EQ(after[0].Features, before[0].Features);
    EXPECT_EQ(tail(plan->GPOSFeatures(), gposBefore), c.GPOSTail);
    // The next plan of the kind starts without them.
    std::unique_ptr<TShaperPlan> next =
        c.Indic ? std::make_unique<TShaperPlan>(ScriptTag("dev2")) : TShaperPlan::CreateDefault();
    ASSERT_EQ(next->GSUBStages().size(), before.size());
    // Would fail if plans shared their feature lists and one user's choice leaked into plans made
    // later.
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(next->GSUBStages()[i].Features, before[i].Features);
    EXPECT_EQ(next->GPOSFeatures(), gposBefore);
  }
}

// Either tag of an Indic pair gives the same list, the new tag before the old: "mlym" yields "mlm2
// mlym" first. The default scripts are appended without removing repeats, so "latn" stands at both
// ends of its own list.
TEST(ShaperPlan, TheFallbackListTriesTheIndicPairThenTheDefaultScripts) {
  const struct {
    TOpenTypeScriptTag Tag;
    const char* Expected;
  } cases[] = {
      {ScriptTag("deva"), "dev2 deva DFLT dflt latn"}, {ScriptTag("dev2"), "dev2 deva DFLT dflt latn"},
      {ScriptTag("tml2"), "tml2 taml DFLT dflt latn"}, {ScriptTag("mlym"), "mlm2 mlym DFLT dflt latn"},
      {ScriptTag("cyrl"), "cyrl DFLT dflt latn"},      {ScriptTag("latn"), "latn DFLT dflt latn"},
  };
  for (const auto& c : cases) EXPECT_EQ(ScriptTags(ScriptTagFallbackList(c.Tag)), c.Expected) << c.Expected;
  const struct {
    const char* Tag;
    int32_t Index;
    const char* Old;
  } rows[] = {{"dev2", 0, "deva"}, {"beng", 1, "beng"},   {"gur2", 2, "guru"},  {"gujr", 3, "gujr"},
              {"ory2", 4, "orya"}, {"taml", 5, "taml"},   {"tel2", 6, "telu"},  {"knd2", 7, "knda"},
              {"mlym", 8, "mlym"}, {"arab", -1, nullptr}, {"mym2", -1, nullptr}};
  for (const auto& r : rows) {
    // Both tags of a pair share one index. The ending 2 does not decide it: "mym2" gets -1, just
    // like "arab".
    EXPECT_EQ(IndicScriptIndex(ScriptTag(r.Tag)), r.Index) << r.Tag;
    EXPECT_EQ(IsIndicScriptTag(ScriptTag(r.Tag)), r.Index >= 0) << r.Tag;
    // An old tag maps to itself, and a tag outside the table gives the empty tag.
    EXPECT_EQ(IndicOldScriptTag(ScriptTag(r.Tag)), r.Old ? ScriptTag(r.Old) : TOpenTypeScriptTag{}) << r.Tag;
  }
}

// Many features share lookups: the merged record of a lookup must take the
// fields of the first entry given, whatever the number of entries, and the
// result must not depend on the order the others came in.
TEST(ShaperPlan, StageLookupsKeepTheFirstEntrysFieldsHoweverManyThereAre) {
  // With 3 entries no lookup repeats. The larger counts matter because an unstable sort may leave
  // equal keys in order in a short list and mix them in a long one, which would make a later entry
  // count as the first.
  for (const int count : {3, 25, 40, 200}) {
    std::vector<TShaperStageLookup> entries;
    for (int i = 0; i < count; ++i) {
      TShaperStageLookup entry;
      // Gives 0, 2, 4, 1, 3 and then repeats, so the input is not sorted and entries five apart
      // share a lookup.
      entry.Lookup = (i * 7) % 5;  // five lookups, shared by many entries
      // This and the next field repeat after 3 and 2 entries, not 5, so entries of one lookup
      // differ: entry 0 has both set, entry 5 has neither. Taking the wrong entry therefore shows.
      entry.Random = i % 3 == 0;
      entry.PerSyllable = i % 2 == 0;
      entry.AutoZWNJ = true;
      // Only the last entry clears it. With 25 entries that is entry 24, on lookup 3, whose first
      // entry has it set, so the merged record must combine the values and not copy the first.
      entry.AutoZWJ = i != count - 1;
      entry.Mask.Global = false;
      entry.Mask.Features = TShaperMask{TShaperMaskFeature(i % 7)};
      // Made-up addresses, 16 bytes apart, that give each entry an identity. The checks compare
      // them and never read through them, since no object lives there.
      entry.Feature = reinterpret_cast<TOpenTypeFeatureEx*>(uintptr_t(0x1000 + 16 * i));
      entries.push_back(entry);
    }
    const std::vector<TShaperStageLookup> merged = MakeShaperStageLookups(entries);
    ASSERT_EQ(merged.size(), size_t(std::min(count, 5))) << count;
    for (size_t m = 0; m < merged.size(); ++m) {
      const TShaperStageLookup& record = merged[m];
      // Strictly smaller: the records come sorted by lookup, and no lookup appears twice.
      if (m > 0) {
        EXPECT_LT(merged[m - 1].Lookup, record.Lookup);
      }
      // Searches the unsorted input, so "first" means first as given, independent of how the merge
      // orders things.
      const auto first = std::find_if(entries.begin(), entries.end(),
                                      [&](const TShaperStageLookup& e) { return e.Lookup == record.Lookup; });
      EXPECT_EQ(record.Feature, first->Feature) << count << " lookup " << m;
      EXPECT_EQ(record.Random, first->Random) << count << " lookup " << m;
      EXPECT_EQ(record.PerSyllable, first->PerSyllable) << count << " lookup " << m;
      uint8_t united = 0;
      bool zwj = true;
      for (const TShaperStageLookup& e : entries)
        if (e.Lookup == record.Lookup) {
          // The expected mask is the union over all entries of the lookup. With 25 entries, lookup
          // 0 collects the features 0, 5, 3, 1 and 6 from entries 0, 5, 10, 15 and 20.
          united |= e.Mask.Features.Bits;
          // One entry without automatic ZWJ is enough to turn it off for the merged lookup.
          zwj = zwj && e.AutoZWJ;
        }
      EXPECT_EQ(record.Mask.Features.Bits, united);
      EXPECT_FALSE(record.Mask.Global);
      EXPECT_TRUE(record.AutoZWNJ);
      EXPECT_EQ(record.AutoZWJ, zwj);
    }
    // The same input gives the same records every time.
    for (int run = 0; run < 3; ++run) {
      const std::vector<TShaperStageLookup> again = MakeShaperStageLookups(entries);
      ASSERT_EQ(again.size(), merged.size());
      // The Feature pointer is unique to each entry, so comparing it alone tells whether the same
      // entry won again.
      for (size_t m = 0; m < merged.size(); ++m) EXPECT_EQ(again[m].Feature, merged[m].Feature);
    }
  }
  // One global entry makes the merged lookup global.
  TShaperStageLookup masked, global;
  masked.Lookup = global.Lookup = 4;
  masked.Mask.Features = TShaperMask{TShaperMaskFeature::smfHalf};
  global.Mask.Global = true;
  // The global entry comes second on purpose: Global must be united like the mask and not taken
  // from the first entry, and the half feature of the first must survive beside it.
  const std::vector<TShaperStageLookup> merged = MakeShaperStageLookups({masked, global});
  ASSERT_EQ(merged.size(), 1u);
  EXPECT_TRUE(merged[0].Mask.Global);
  EXPECT_TRUE(merged[0].Mask.Features.Contains(TShaperMaskFeature::smfHalf));
  EXPECT_TRUE(MakeShaperStageLookups({}).empty());
}

// The test entry installs the hooks as the program does.
TEST(ShaperPlan, TheInstalledFactoriesMakeAPlanPerScriptAndTheSmartInterpolators) {
  // Fatal when missing, since the loop below calls the factory.
  ASSERT_TRUE(ShaperPlanFactory());
  EXPECT_TRUE(SmartInterpolatorFactory());
  const struct {
    TOpenTypeScriptTag Tag;
    bool Default;
    TShaperKind Kind;
  } cases[] = {{ScriptTag("dev2"), false, TShaperKind::shkIndic},
               {ScriptTag("dev2"), true, TShaperKind::shkDefault},
               {ScriptTag("latn"), false, TShaperKind::shkDefault},
               {TOpenTypeScriptTag{}, false, TShaperKind::shkIndic}};
  for (const auto& c : cases) {
    // The second argument overrides the tag: "dev2" with true gives the default kind. With false
    // the tag decides as in the constructor, so the empty tag still gives an Indic plan.
    std::unique_ptr<TShaperPlanBase> made = ShaperPlanFactory()(c.Tag, c.Default);
    // The factory returns the base type, and Kind is read through the derived one. The cast gives
    // null for a null result or another class, which the next check reports; made keeps ownership.
    auto* plan = dynamic_cast<TShaperPlan*>(made.get());
    ASSERT_NE(plan, nullptr);
    EXPECT_EQ(plan->Kind(), c.Kind) << TagText(c.Tag.Signature).toStdString() << c.Default;
  }
}
