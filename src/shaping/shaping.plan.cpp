/*
 * Builds the ordered GSUB stages and the flat GPOS feature list of a shaping pass, in a default
 * and an Indic form. Both forms are built once and shared; a plan that adds features or stages
 * first takes its own copy. For Indic text the plan also hands the segment to the syllable and
 * dotted-circle routines before the stages and at the pauses between them, where one pause leaves
 * a result for the next. The rest maps Indic script tags to their new and old forms and holds the
 * process-wide factory that makes plans.
 */
#include "shaping/shaping.plan.h"

#include <algorithm>

#include "shaping/shaping.glyphrun.h"
#include "shaping/shaping.indic.h"
#include "shaping/shaping.normalizer.h"

namespace qm {

namespace {

// A function-local static, so it is constructed by the first caller, even one that runs during
// static initialization. Setter and getter share this one object without a lock, so install the
// factory before other threads read it.
TShaperPlanFactory& Factory() {
  static TShaperPlanFactory factory;
  return factory;
}

struct TIndicScript {
  TOpenTypeScriptTag New;
  TOpenTypeScriptTag Old;
};

// The row number is what IndicScriptIndex returns, so reordering the rows changes that answer for
// its callers.
constexpr TIndicScript kIndicScripts[] = {
    {ScriptTag("dev2"), ScriptTag("deva")}, {ScriptTag("bng2"), ScriptTag("beng")},
    {ScriptTag("gur2"), ScriptTag("guru")}, {ScriptTag("gjr2"), ScriptTag("gujr")},
    {ScriptTag("ory2"), ScriptTag("orya")}, {ScriptTag("tml2"), ScriptTag("taml")},
    {ScriptTag("tel2"), ScriptTag("telu")}, {ScriptTag("knd2"), ScriptTag("knda")},
    {ScriptTag("mlm2"), ScriptTag("mlym")},
};

using F = TShaperFeatureFlag;
const TShaperFeatureFlags kJ{F::sffManualJoiners};
const TShaperFeatureFlags kJS{F::sffManualJoiners, F::sffPerSyllable};
const TShaperFeatureFlags kMJS{F::sffMasked, F::sffManualJoiners, F::sffPerSyllable};

std::vector<TShaperFeature> Features(std::initializer_list<const char*> aTags, TShaperFeatureFlags aFlags = {}) {
  std::vector<TShaperFeature> features;
  for (const char* tag : aTags) features.push_back(MakeShaperFeature(FeatureTag(tag), aFlags));
  return features;
}

void Append(std::vector<TShaperFeature>& aTo, const std::vector<TShaperFeature>& aFrom) {
  aTo.insert(aTo.end(), aFrom.begin(), aFrom.end());
}

}  // namespace

TShaperFeature MakeShaperFeature(TOpenTypeFeatureTagRec aTag, TShaperFeatureFlags aFlags) {
  return TShaperFeature{aTag, aFlags};
}

bool ShaperFeaturesContain(const std::vector<TShaperFeature>& aFeatures, TOpenTypeFeatureTagRec aTag) {
  return std::any_of(aFeatures.begin(), aFeatures.end(),
                     [aTag](const TShaperFeature& aFeature) { return aFeature.Feature == aTag; });
}

// Lookups 7, 3, 7 become 3, 7, the second 7 folded into the first.
std::vector<TShaperStageLookup> MakeShaperStageLookups(std::vector<TShaperStageLookup> aLookups) {
  // Sorted and merged in place: a stage has a few entries, for which an
  // insertion sort (stable, like the merge's "first of the input") needs no
  // buffer.
  const size_t count = aLookups.size();
  auto byLookup = [](const TShaperStageLookup& a, const TShaperStageLookup& b) { return a.Lookup < b.Lookup; };
  if (count > 32) {
    std::stable_sort(aLookups.begin(), aLookups.end(), byLookup);
  } else {
    for (size_t k = 1; k < count; ++k) {
      const TShaperStageLookup moving = aLookups[k];
      size_t j = k;
      // The strict comparison stops at an equal lookup, which keeps entries of one lookup in input
      // order.
      while (j > 0 && byLookup(moving, aLookups[j - 1])) {
        aLookups[j] = aLookups[j - 1];
        --j;
      }
      aLookups[j] = moving;
    }
  }
  // Counts the entries kept so far and is the next slot to write. It cannot pass k, so no entry is
  // overwritten before it is read.
  size_t merged = 0;
  for (size_t k = 0; k < count; ++k) {
    const TShaperStageLookup& entry = aLookups[k];
    if (merged > 0 && aLookups[merged - 1].Lookup == entry.Lookup) {
      TShaperStageLookup& into = aLookups[merged - 1];
      into.Mask.Global = into.Mask.Global || entry.Mask.Global;
      into.Mask.Features.Bits |= entry.Mask.Features.Bits;
      into.AutoZWNJ = into.AutoZWNJ && entry.AutoZWNJ;
      into.AutoZWJ = into.AutoZWJ && entry.AutoZWJ;
      continue;
    }
    if (merged != k) aLookups[merged] = entry;
    ++merged;
  }
  aLookups.resize(merged);
  return aLookups;
}

// ---- the plan

TShaperPlan::TShaperPlan(TShaperKind aKind, bool aOldSpec)
    : fKind(aKind), fOldSpec(aOldSpec), fStages(BuiltStages(aKind)) {}

// The old-style flag tests just the top byte of the tag for '2', independently of the kind:
// "DFLT", "latn" and tag 0 get it too, whereas CreateDefault passes false.
TShaperPlan::TShaperPlan(TOpenTypeScriptTag aScriptTag)
    : TShaperPlan(aScriptTag == ScriptTag("DFLT") || aScriptTag == ScriptTag("latn") ? TShaperKind::shkDefault
                                                                                     : TShaperKind::shkIndic,
                  ((aScriptTag.Signature >> 24) & 0xFF) != uint8_t('2')) {}

std::unique_ptr<TShaperPlan> TShaperPlan::CreateDefault() {
  // The two-argument constructor is private, out of reach of std::make_unique, hence the plain
  // new.
  return std::unique_ptr<TShaperPlan>(new TShaperPlan(TShaperKind::shkDefault, false));
}

std::shared_ptr<const TShaperPlan::TStages> TShaperPlan::BuiltStages(TShaperKind aKind) {
  auto build = [](TShaperKind aKind) {
    auto stages = std::make_shared<TStages>();
    std::vector<TShaperStage>& gsub = stages->GSUB;
    auto add = [&gsub](std::vector<TShaperFeature> aFeatures, TShaperPause aPause) {
      gsub.push_back(TShaperStage{std::move(aFeatures), aPause});
    };
    // Stands alone as stage 0 in both plans, which makes stage 1 the general features.
    // AddUserFeatures relies on that index.
    add(Features({"rvrn"}), TShaperPause::shpNone);
    if (aKind == TShaperKind::shkDefault) {
      add(Features({"ltra", "ltrm", "rand", "ccmp", "locl", "rlig", "calt", "clig", "liga", "rclt"}),
          TShaperPause::shpNone);
    } else {
      // Syllables are found at the pause after this stage, ahead of the first feature flagged
      // sffPerSyllable.
      add(Features({"ltra", "ltrm", "rand"}), TShaperPause::shpSetupSyllables);
      add(Features({"locl", "ccmp"}, {F::sffPerSyllable}), TShaperPause::shpInitialReordering);
      // From here to cjct each feature has a stage of its own. Lookups are sorted by index within
      // a stage, so sharing one would let lookup order override this feature order.
      add(Features({"nukt"}, kJS), TShaperPause::shpNone);
      add(Features({"akhn"}, kJS), TShaperPause::shpNone);
      add(Features({"rphf"}, kMJS), TShaperPause::shpNone);
      add(Features({"rkrf"}, kJS), TShaperPause::shpNone);
      add(Features({"pref"}, kMJS), TShaperPause::shpNone);
      add(Features({"blwf"}, kMJS), TShaperPause::shpNone);
      add(Features({"abvf"}, kMJS), TShaperPause::shpNone);
      add(Features({"half"}, kMJS), TShaperPause::shpNone);
      add(Features({"pstf"}, kMJS), TShaperPause::shpNone);
      add(Features({"vatu"}, kJS), TShaperPause::shpNone);
      add(Features({"cjct"}, kJS), TShaperPause::shpFinalReordering);
      std::vector<TShaperFeature> last = Features({"pres", "abvs", "blws", "psts", "haln"}, kJS);
      Append(last, Features({"rlig", "calt", "clig", "rclt"}));
      add(std::move(last), TShaperPause::shpNone);
    }
    // Both plans end with the positioning features, and GPOS runs the
    // features of every stage.
    std::vector<TShaperFeature>& last = gsub.back().Features;
    Append(last, Features({"abvm", "blwm"}));
    Append(last, Features({"mark", "mkmk"}, kJ));
    Append(last, Features({"curs", "dist", "kern"}));
    // Must follow the appends above, or the GPOS list would miss the positioning features. It ends
    // up with 18 features for the default plan and 33 for the Indic one.
    for (const TShaperStage& stage : gsub) Append(stages->GPOS, stage.Features);
    return std::shared_ptr<const TStages>(std::move(stages));
  };
  // The first call builds both kinds, whichever it asks for; later calls just share the pointer.
  static const std::shared_ptr<const TStages> built[] = {build(TShaperKind::shkDefault),
                                                         build(TShaperKind::shkIndic)};
  return built[aKind == TShaperKind::shkDefault ? 0 : 1];
}

// Copies on the first change. A reference taken from GSUBStages or GPOSFeatures before that still
// shows the shared lists, so fetch them after the plan is complete.
TShaperPlan::TStages& TShaperPlan::OwnStages() {
  if (!fOwnsStages) {
    fStages = std::make_shared<const TStages>(*fStages);
    fOwnsStages = true;
  }
  // Made by this plan and shared with no other.
  return const_cast<TStages&>(*fStages);
}

// The new stage becomes the last one, so user features added afterwards land in it. Its features
// do not enter the GPOS list.
void TShaperPlan::AddStage(const std::vector<TShaperFeature>& aFeatures, TShaperPause aPause) {
  OwnStages().GSUB.push_back(TShaperStage{aFeatures, aPause});
}

bool TShaperPlan::HasFeature(TOpenTypeFeatureTagRec aTag) const {
  for (const TShaperStage& stage : fStages->GSUB)
    if (ShaperFeaturesContain(stage.Features, aTag)) return true;
  return ShaperFeaturesContain(fStages->GPOS, aTag);
}

void TShaperPlan::AddUserFeatures(const TOpenTypeFeatureTagRecList& aFeatureTags) {
  for (TOpenTypeFeatureTagRec tag : aFeatureTags.List()) {
    // HasFeature looks at the plan as it grows, so a tag listed twice is added once. Skipped tags
    // do not reach OwnStages, and a plan with nothing to add keeps the shared stages.
    if (tag.Signature == NormalizeFeatureMarker || IsDefaultFeatureTag(tag) || HasFeature(tag)) continue;
    const TShaperFeature feature = MakeShaperFeature(tag, {F::sffUser});
    const bool fractions = tag == FeatureTag("frac") || tag == FeatureTag("dnom") || tag == FeatureTag("numr");
    TStages& stages = OwnStages();
    // The default plan has two stages, so index 1 is also its last. In the Indic plan fractions
    // run before the syllables are set up and other user features after the final pause.
    stages.GSUB[fractions ? 1 : stages.GSUB.size() - 1].Features.push_back(feature);
    stages.GPOS.push_back(feature);
  }
}

void TShaperPlan::PreprocessText(TScriptSegment* aScriptSegment) {
  if (fKind == TShaperKind::shkIndic) InsertVowelConstraintDottedCircles(*aScriptSegment);
}

void TShaperPlan::SetupMasks(TScriptSegment* aScriptSegment) {
  if (fKind == TShaperKind::shkIndic) SetIndicProperties(*aScriptSegment);
}

// fHasBrokenSyllable carries the answer of the syllable setup to the next pause, so the two must
// come in that order on the same plan. A segment at a break point leaves the flag as it was.
void TShaperPlan::Pause(TShaperPause aPause, TScriptSegment* aScriptSegment) {
  if (aScriptSegment->AtBreakPoint()) return;
  switch (aPause) {
    case TShaperPause::shpSetupSyllables:
      fHasBrokenSyllable = SetupIndicSyllables(*aScriptSegment);
      break;
    case TShaperPause::shpInitialReordering:
      if (fHasBrokenSyllable) InsertBrokenClusterDottedCircles(*aScriptSegment);
      break;
    case TShaperPause::shpNone:
    case TShaperPause::shpFinalReordering:
      break;
  }
}

// ---- script tags

int32_t IndicScriptIndex(TOpenTypeScriptTag aScript) {
  for (int32_t i = 0; i < int32_t(std::size(kIndicScripts)); ++i)
    if (kIndicScripts[i].New == aScript || kIndicScripts[i].Old == aScript) return i;
  return -1;
}

bool IsIndicScriptTag(TOpenTypeScriptTag aScript) { return IndicScriptIndex(aScript) >= 0; }

TOpenTypeScriptTag IndicOldScriptTag(TOpenTypeScriptTag aScript) {
  const int32_t index = IndicScriptIndex(aScript);
  return index < 0 ? TOpenTypeScriptTag{} : kIndicScripts[index].Old;
}

TScriptTagFallbacks ScriptTagFallbackList(TOpenTypeScriptTag aScript) {
  TScriptTagFallbacks tags;
  const int32_t index = IndicScriptIndex(aScript);
  if (index >= 0) {
    tags.Add(kIndicScripts[index].New);
    tags.Add(kIndicScripts[index].Old);
  } else {
    tags.Add(aScript);
  }
  // Two Indic tags and these three fill the five places of TScriptTagFallbacks exactly; a further
  // tag needs a larger array. "deva" gives dev2, deva, DFLT, dflt, latn, and "latn" appears twice
  // in its own list.
  for (const char* tag : {"DFLT", "dflt", "latn"}) tags.Add(ScriptTag(tag));
  return tags;
}

// ---- the factory

void SetShaperPlanFactory(TShaperPlanFactory aFactory) { Factory() = std::move(aFactory); }

const TShaperPlanFactory& ShaperPlanFactory() { return Factory(); }

void InstallShaperPlans() {
  SetShaperPlanFactory([](TOpenTypeScriptTag aScript, bool aDefault) -> std::unique_ptr<TShaperPlanBase> {
    // The script tag plays no part when the default plan is asked for.
    if (aDefault) return TShaperPlan::CreateDefault();
    return std::make_unique<TShaperPlan>(aScript);
  });
}

}  // namespace qm
