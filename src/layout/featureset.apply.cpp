#include "layout/featureset.apply.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "foundation/utils.busyflag.h"
#include "layout/featureset.editserial.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "layout/featureset.variations.h"
#include "layout/otlf.lookuptypes.h"
#include "outline/fontcore.h"
#include "shaping/shaping.font.h"
#include "shaping/shaping.glyphrun.h"
#include "shaping/shaping.joiningscripts.h"
#include "shaping/shaping.memberkerning.h"
#include "shaping/shaping.plan.h"
#include "variations/variations.layers.h"

namespace qm {

namespace {

// The lookups keep what they look up on every glyph (apply indexes, start
// glyphs, class membership, the rows of pair subtables) and build it on first
// use after an edit of their set, as they apply: two threads applying one
// feature set would build it at once and one would read what the other
// replaces. One thread at a time applies a feature set (its own lock), so
// each is built once, by the first; other sets go on beside it.
std::recursive_mutex& ApplyLock(const TOpenTypeFeatureSet& aSet) { return aSet.ApplyLock(); }

}  // namespace

namespace {

bool InTable(const TAbstractFeatureSetLookup* aLookup, TLookupType aTable) {
  // A cursive lookup kept as bytes has no type of the model, and applies too.
  if (aLookup->AttachesCursively()) return aTable == TLookupType::ltGPOS;
  const int32_t type = aLookup->GetInternalLookupType();
  return aTable == TLookupType::ltGSUB ? IsGSUBLookupType(type) : IsGPOSLookupType(type);
}

// The index of each lookup in the feature set's list. Every segment of the
// staged driver needs it; it is kept per thread and made again only when the
// list holds other lookups or another order than when it was made.
class TLookupIndexes {
 public:
  void Update(const TFeatureSetLookupList& aLookups) {
    const std::vector<TAbstractFeatureSetLookup*>& list = aLookups.List();
    if (list == fList) return;
    fList = list;
    fByAddress.clear();
    fByAddress.reserve(list.size());
    for (size_t i = 0; i < list.size(); ++i) fByAddress.push_back({list[i], int32_t(i)});
    std::sort(fByAddress.begin(), fByAddress.end());
  }
  // -1 for a lookup outside the list; the last index of one listed twice.
  int32_t Find(const TAbstractFeatureSetLookup* aLookup) const {
    auto it = std::upper_bound(fByAddress.begin(), fByAddress.end(), std::pair{aLookup, INT32_MAX});
    if (it == fByAddress.begin() || (--it)->first != aLookup) return -1;
    return it->second;
  }

 private:
  std::vector<TAbstractFeatureSetLookup*> fList;
  std::vector<std::pair<const TAbstractFeatureSetLookup*, int32_t>> fByAddress;
};

// Makes the list hold the features as Build fills an empty one, reusing the
// entries it has.
void FillFeatures(TOpenTypeFeatureExList& aList, TOpenTypeFeatureSet* aSet, const TOpenTypeFeatureReferenceList& aFeatures) {
  const std::vector<TOpenTypeFeature*>& features = aFeatures.List();
  while (size_t(aList.Count()) > features.size()) aList.Delete(aList.Count() - 1);
  for (size_t i = 0; i < features.size(); ++i) {
    TOpenTypeFeatureEx* entry;
    if (i < size_t(aList.Count())) {
      entry = aList.Items(int32_t(i));
    } else {
      entry = new TOpenTypeFeatureEx(aSet);
      aList.Add(entry);
    }
    entry->SourceFeature = features[i];
    entry->TargetFeature = nullptr;
    entry->TargetLookups().AssignByRef(features[i]->Lookups());
  }
}

// The feature variation that holds at the segment's layer for the table, or
// nil; a segment outside a document has no location to match.
const TOpenTypeFeatureVariation* SegmentVariation(const TOpenTypeFeatureSet& aSet, TScriptSegment* aScriptSegment,
                                                  TLookupType aTable) {
  const TBaseLayer* layer = aScriptSegment->LayerInstance().Layer();
  return layer ? aSet.Variations().FindReplacement(layer, aTable) : nullptr;
}

// A feature list of the drivers, taken from a per-thread store and given
// back when done, so the list's entries are not made and freed for every
// segment. A driver that runs inside another on the same thread takes a list
// of its own. The list comes filled as Build fills an empty one.
class TFeatureExLease {
 public:
  TFeatureExLease(TOpenTypeFeatureSet* aSet, const TOpenTypeFeatureReferenceList& aFeatures) {
    std::vector<std::unique_ptr<TOpenTypeFeatureExList>>& store = Store();
    if (!store.empty()) {
      fList = std::move(store.back());
      store.pop_back();
    }
    if (!fList || fList->FeatureSet() != aSet) fList = std::make_unique<TOpenTypeFeatureExList>(aSet, true);
    FillFeatures(*fList, aSet, aFeatures);
  }
  ~TFeatureExLease() { Store().push_back(std::move(fList)); }
  TFeatureExLease(const TFeatureExLease&) = delete;
  TFeatureExLease& operator=(const TFeatureExLease&) = delete;

  TOpenTypeFeatureExList& List() { return *fList; }

 private:
  static std::vector<std::unique_ptr<TOpenTypeFeatureExList>>& Store() {
    thread_local std::vector<std::unique_ptr<TOpenTypeFeatureExList>> store;
    return store;
  }

  std::unique_ptr<TOpenTypeFeatureExList> fList;
};

// The words that name what a driver's plan is made of while the layout edit
// serial stands: the serial, the lookup list and the language system. Every
// edit of the structure a plan reads (the lookup list, the features' lookups
// and tags, the language system's features) moves the serial; a segment under
// a feature variation is not planned by these words.
void AddStructureKey(std::vector<uintptr_t>& aKey, const TFeatureSetLookupList& aLookups,
                     const TOpenTypeFeatureLanguage* aLanguage) {
  aKey.push_back(uintptr_t(LayoutEditSerial(aLookups.FeatureSet())));
  aKey.push_back(reinterpret_cast<uintptr_t>(&aLookups));
  aKey.push_back(reinterpret_cast<uintptr_t>(aLanguage));
}

// Plans kept per thread by the words of their inputs: the segments of a
// text mostly ask for a few plans again and again (one per script and
// direction). A driver that runs inside another on the same thread neither
// reads nor changes them (Busy), so a plan stays put while it is applied.
template <class TPlan>
class TPlanCache {
 public:
  // The plan kept for aKey, or nil.
  TPlan* Find(const std::vector<uintptr_t>& aKey) {
    for (TEntry& entry : fEntries)
      if (entry.Key == aKey) return &entry.Plan;
    return nullptr;
  }
  // Keeps aPlan for aKey in place of the entry kept longest.
  TPlan& Keep(const std::vector<uintptr_t>& aKey, TPlan aPlan) {
    if (fEntries.size() < kEntries) {
      fEntries.push_back(TEntry{aKey, std::move(aPlan)});
      return fEntries.back().Plan;
    }
    TEntry& entry = fEntries[fNext];
    fNext = (fNext + 1) % kEntries;
    entry.Key = aKey;
    entry.Plan = std::move(aPlan);
    return entry.Plan;
  }
  bool Busy = false;

 private:
  static constexpr size_t kEntries = 6;
  struct TEntry {
    std::vector<uintptr_t> Key;
    TPlan Plan;
  };
  std::vector<TEntry> fEntries;
  size_t fNext = 0;
};

// One stage of the plain driver: its tags, and whether the user's tags
// join them.
struct TStageTags {
  std::vector<TOpenTypeFeatureTagRec> Tags;
  bool WithUser = false;
};

std::vector<TStageTags> MakeStages(std::initializer_list<std::initializer_list<const char*>> aStages,
                                   int aUserStage) {
  std::vector<TStageTags> stages;
  for (std::initializer_list<const char*> tags : aStages) {
    TStageTags stage;
    for (const char* tag : tags) stage.Tags.push_back(FeatureTag(tag));
    stage.WithUser = int(stages.size()) == aUserStage;
    stages.push_back(std::move(stage));
  }
  return stages;
}

// One lookup the plain driver applies: its stage, its index in the list and
// the feature it applies for.
struct TStageRun {
  int32_t Stage;
  int32_t Lookup;  // list index
  TOpenTypeFeatureEx* Feature;
  bool operator<(const TStageRun& aOther) const {
    return Stage != aOther.Stage ? Stage < aOther.Stage : Lookup < aOther.Lookup;
  }
};

// The lookups the plain driver applies of a table, in order.
std::vector<TStageRun> MakeStageRuns(const std::vector<TStageTags>& aStages, const TOpenTypeFeatureTagRecList& aUserTags,
                                     TFeatureSetLookupList& aLookups, TOpenTypeFeatureExList& aFeatures,
                                     TLookupType aTable) {
  std::vector<TStageRun> runs;
  // Filled and read before any lookup is applied, so a pass that a lookup
  // starts on this thread finds it free.
  thread_local TLookupIndexes indexes;
  thread_local std::vector<int32_t> runOf;  // per list index: its entry in runs, or -1
  indexes.Update(aLookups);
  runOf.assign(size_t(aLookups.Count()), -1);
  for (TOpenTypeFeatureEx* feature : aFeatures) {
    const TOpenTypeFeatureTagRec tag = feature->SourceFeature->Tag();
    int32_t stage = 0;
    const int32_t stages = int32_t(aStages.size());
    for (; stage < stages; ++stage) {
      const std::vector<TOpenTypeFeatureTagRec>& tags = aStages[size_t(stage)].Tags;
      if (std::find(tags.begin(), tags.end(), tag) != tags.end() ||
          (aStages[size_t(stage)].WithUser && aUserTags.IndexOf(tag) >= 0))
        break;
    }
    if (stage == stages) continue;
    for (TAbstractFeatureSetLookup* lookup : feature->TargetLookups()) {
      if (!InTable(lookup, aTable)) continue;
      const int32_t index = indexes.Find(lookup);
      if (index < 0) continue;
      int32_t& run = runOf[size_t(index)];
      if (run < 0) {
        run = int32_t(runs.size());
        runs.push_back(TStageRun{stage, index, feature});
      } else if (runs[size_t(run)].Stage > stage) {
        runs[size_t(run)].Stage = stage;
        runs[size_t(run)].Feature = feature;
      }
    }
  }
  std::sort(runs.begin(), runs.end());
  return runs;
}

// Applies the runs of MakeStageRuns in order.
void ApplyStageRuns(const std::vector<TStageRun>& aRuns, TFeatureSetLookupList& aLookups,
                    TScriptSegment* aScriptSegment, int32_t aAlternateIndex) {
  TOTLFDebugData* data = aScriptSegment->DebugData();
  for (const TStageRun& run : aRuns) {
    TAbstractFeatureSetLookup* lookup = aLookups.Items(run.Lookup);
    if (data) {
      data->StoreFeature(run.Feature->SourceFeature, run.Feature->TargetFeature);
      data->StoreLookup(lookup, -1);
    }
    lookup->ApplyToRunFull(aScriptSegment, aAlternateIndex);
  }
}

// What the plain driver applies of a language system: the features it
// applies for (its own copy, which the runs name) and the runs of each table.
struct TPlainPlan {
  std::unique_ptr<TOpenTypeFeatureExList> Features;
  std::vector<TStageRun> Runs[2];  // GSUB, GPOS
};

// The first feature of each tag whose lookups include one of the table's,
// in list order; what the staged driver looks a stage's features up in.
using TFeaturesByTag = std::vector<std::pair<TOpenTypeFeatureTagRec, TOpenTypeFeatureEx*>>;

void FindFeaturesByTag(TOpenTypeFeatureExList& aFeatures, TLookupType aTable, TFeaturesByTag& aByTag) {
  aByTag.clear();
  for (TOpenTypeFeatureEx* f : aFeatures) {
    const TOpenTypeFeatureTagRec tag = f->SourceFeature->Tag();
    if (std::any_of(aByTag.begin(), aByTag.end(), [tag](const auto& aEntry) { return aEntry.first == tag; })) continue;
    if (f->TargetLookups().ContainsLookupType(aTable)) aByTag.emplace_back(tag, f);
  }
}

// The lookups of the stage's features that belong to the table, sorted and
// merged.
std::vector<TShaperStageLookup> MakeStageLookups(TFeatureSetLookupList& aLookups, const TFeaturesByTag& aFeatures,
                                                 TLookupType aTable, const std::vector<TShaperFeature>& aStage) {
  auto bigEndian = [](TOpenTypeFeatureTagRec aTag) {
    const uint32_t s = aTag.Signature;
    return (s & 0xFF) << 24 | (s & 0xFF00) << 8 | (s >> 8 & 0xFF00) | s >> 24;
  };
  static const std::pair<TOpenTypeFeatureTagRec, TShaperMaskFeature> kMasks[] = {
      {FeatureTag("rphf"), TShaperMaskFeature::smfRphf}, {FeatureTag("pref"), TShaperMaskFeature::smfPref},
      {FeatureTag("blwf"), TShaperMaskFeature::smfBlwf}, {FeatureTag("abvf"), TShaperMaskFeature::smfAbvf},
      {FeatureTag("half"), TShaperMaskFeature::smfHalf}, {FeatureTag("pstf"), TShaperMaskFeature::smfPstf},
      {FeatureTag("init"), TShaperMaskFeature::smfInit}};
  static const TOpenTypeFeatureTagRec kRand = FeatureTag("rand");
  std::vector<TShaperStageLookup> entries;
  // Filled and read before any lookup is applied, so a pass that a lookup
  // starts on this thread finds them free; the indexes are brought up to
  // date here for the same reason.
  thread_local TLookupIndexes indexes;
  thread_local std::vector<const TShaperFeature*> stage;
  indexes.Update(aLookups);
  // In tag order, equal tags in stage order (a stable insertion sort: a
  // stage holds a few features).
  stage.clear();
  for (const TShaperFeature& feature : aStage) {
    auto at = stage.end();
    while (at != stage.begin() && bigEndian((*(at - 1))->Feature) > bigEndian(feature.Feature)) --at;
    stage.insert(at, &feature);
  }
  for (const TShaperFeature* wanted : stage) {
    const auto found = std::find_if(aFeatures.begin(), aFeatures.end(),
                                    [wanted](const auto& aEntry) { return aEntry.first == wanted->Feature; });
    if (found == aFeatures.end()) continue;
    TOpenTypeFeatureEx* feature = found->second;
    TShaperStageLookup entry;
    entry.Mask.Global = true;
    if (wanted->Flags.Contains(TShaperFeatureFlag::sffMasked))
      for (const auto& [tag, mask] : kMasks)
        if (wanted->Feature == tag) {
          entry.Mask.Global = false;
          entry.Mask.Features = TShaperMask{mask};
        }
    entry.AutoZWNJ = entry.AutoZWJ = !wanted->Flags.Contains(TShaperFeatureFlag::sffManualJoiners);
    entry.Random = wanted->Feature == kRand;
    entry.PerSyllable = wanted->Flags.Contains(TShaperFeatureFlag::sffPerSyllable);
    entry.Feature = feature;
    for (TAbstractFeatureSetLookup* lookup : feature->TargetLookups()) {
      if (!InTable(lookup, aTable)) continue;
      const int32_t index = indexes.Find(lookup);
      if (index < 0) continue;
      entry.Lookup = index;
      entries.push_back(entry);
    }
  }
  return MakeShaperStageLookups(std::move(entries));
}

// What the staged driver applies of a table: the features it applies for
// (its own copy, which the entries name) and each stage's lookups.
struct TStagedPlan {
  std::unique_ptr<TOpenTypeFeatureExList> Features;
  std::vector<std::vector<TShaperStageLookup>> Stages;
};

// The staged plan kept for the language system's features of the table and
// the plan's stages (each stage's features, in order), made when there is
// none; nil inside another driver's pass on this thread, where nothing is
// kept. The whole plan is made before any of its lookups is applied.
const TStagedPlan* FindStagedPlan(TBusyFlagUse& aUse, TPlanCache<TStagedPlan>& aCache, TOpenTypeFeatureSet& aSet,
                                  const TOpenTypeFeatureLanguage& aLanguage, TLookupType aTable,
                                  const std::vector<const std::vector<TShaperFeature>*>& aStages) {
  if (!aUse.Holds()) return nullptr;
  thread_local std::vector<uintptr_t> key;
  key.clear();
  AddStructureKey(key, aSet.Lookups(), &aLanguage);
  key.push_back(uintptr_t(aTable));
  key.push_back(uintptr_t(aStages.size()));
  for (const std::vector<TShaperFeature>* stage : aStages) {
    key.push_back(uintptr_t(stage->size()));
    for (const TShaperFeature& feature : *stage)
      key.push_back(uintptr_t(feature.Feature.Signature) << 8 | uintptr_t(feature.Flags.Bits()));
  }
  if (TStagedPlan* plan = aCache.Find(key)) return plan;
  TStagedPlan plan;
  plan.Features = std::make_unique<TOpenTypeFeatureExList>(&aSet, true);
  FillFeatures(*plan.Features, &aSet, aLanguage.Features());
  TFeaturesByTag byTag;
  FindFeaturesByTag(*plan.Features, aTable, byTag);
  plan.Stages.reserve(aStages.size());
  for (const std::vector<TShaperFeature>* stage : aStages)
    plan.Stages.push_back(MakeStageLookups(aSet.Lookups(), byTag, aTable, *stage));
  return &aCache.Keep(key, std::move(plan));
}

// Applies a stage's lookups with the shaper lookup context set.
void RunShaperStage(TFeatureSetLookupList& aLookups, TLookupType aTable, const std::vector<TShaperStageLookup>& aStage,
                    TScriptSegment* aScriptSegment, int32_t aAlternateIndex) {
  if (aStage.empty()) return;
  // The context is cleared on every way out.
  struct TClear {
    TScriptSegment* Segment;
    ~TClear() { Segment->SetShaperLookup(TShaperLookupContext{}); }
  } clear{aScriptSegment};
  TOTLFDebugData* data = aScriptSegment->DebugData();
  for (const TShaperStageLookup& entry : aStage) {
    TShaperLookupContext context;
    context.Active = true;
    context.Table = aTable == TLookupType::ltGSUB ? TShaperTable::sttGSUB : TShaperTable::sttGPOS;
    context.Mask = entry.Mask;
    context.AutoZWNJ = entry.AutoZWNJ;
    context.AutoZWJ = entry.AutoZWJ;
    context.PerSyllable = entry.PerSyllable;
    context.Random = entry.Random;
    aScriptSegment->SetShaperLookup(context);
    TAbstractFeatureSetLookup* lookup = aLookups.Items(entry.Lookup);
    if (data) {
      data->StoreFeature(entry.Feature->SourceFeature, entry.Feature->TargetFeature);
      data->StoreLookup(lookup, -1);
    }
    lookup->ApplyToRunFull(aScriptSegment, aAlternateIndex);
  }
}

// FindScriptForTable, worked out.
void FindScriptForTableUncached(const TOpenTypeFeatureSet& aSet, TOpenTypeScriptTag aScript, TLookupType aTable,
                                TOpenTypeFeatureScript*& aFeatureScript, TOpenTypeFeatureLanguage*& aLanguage) {
  aFeatureScript = nullptr;
  aLanguage = nullptr;
  for (TOpenTypeScriptTag tag : ScriptTagFallbackList(aScript)) {
    TOpenTypeFeatureScript* script = aSet.Scripts().FindByTag(tag);
    if (!script || !script->DefaultLanguage()) continue;
    for (TOpenTypeFeature* feature : script->DefaultLanguage()->Features()) {
      if (!feature->Lookups().ContainsLookupType(aTable)) continue;
      aFeatureScript = script;
      aLanguage = script->DefaultLanguage();
      return;
    }
  }
}

}  // namespace

void FindScriptForTable(const TOpenTypeFeatureSet& aSet, TOpenTypeScriptTag aScript, TLookupType aTable,
                        TOpenTypeFeatureScript*& aFeatureScript, TOpenTypeFeatureLanguage*& aLanguage) {
  // The answers kept per thread while the layout edit serial stands: the
  // scripts, their default language systems, the features and their lookups
  // all move it. Every segment of the staged driver asks twice.
  struct TFound {
    uint64_t Serial;
    const TOpenTypeFeatureSet* Set;
    TOpenTypeScriptTag Script;
    TLookupType Table;
    TOpenTypeFeatureScript* FeatureScript;
    TOpenTypeFeatureLanguage* Language;
  };
  thread_local std::vector<TFound> found;
  const uint64_t serial = LayoutEditSerial(&aSet);
  for (const TFound& entry : found)
    if (entry.Serial == serial && entry.Set == &aSet && entry.Script == aScript && entry.Table == aTable) {
      aFeatureScript = entry.FeatureScript;
      aLanguage = entry.Language;
      return;
    }
  FindScriptForTableUncached(aSet, aScript, aTable, aFeatureScript, aLanguage);
  constexpr size_t kKept = 8;
  std::erase_if(found, [&](const TFound& aEntry) { return aEntry.Set == &aSet && aEntry.Serial != serial; });
  if (found.size() == kKept) found.clear();
  found.push_back(TFound{serial, &aSet, aScript, aTable, aFeatureScript, aLanguage});
}

void ApplyShaperPlan(TOpenTypeFeatureSet& aSet, TOpenTypeFeatureScript* aGSUBScript,
                     TOpenTypeFeatureLanguage* aGSUBLanguage, TOpenTypeFeatureScript* aGPOSScript,
                     TOpenTypeFeatureLanguage* aGPOSLanguage, TScriptSegment* aScriptSegment,
                     TOpenTypeFeatureTagRecList& aFeatureTags, int32_t aAlternateIndex, bool aDefaultPlan) {
  const std::lock_guard<std::recursive_mutex> applying(ApplyLock(aSet));
  aScriptSegment->Start();
  TOTLFDebugData* data = aScriptSegment->DebugData();
  if (data) {
    if (aGSUBLanguage)
      data->StoreScriptLanguage(aGSUBScript, aGSUBLanguage, aScriptSegment->Script());
    else
      data->StoreScriptLanguage(aGPOSScript, aGPOSLanguage, aScriptSegment->Script());
  }
  if (aSet.FontContainer() && aSet.FontContainer()->IsVariable()) aScriptSegment->StoreInstance();
  aScriptSegment->StoreGlyphNames(QStringLiteral("Input"), false);
  std::unique_ptr<TShaperPlanBase> plan;
  if (const TShaperPlanFactory& factory = ShaperPlanFactory())
    plan = factory(aGSUBScript && aGSUBLanguage ? aGSUBScript->Tag() : TOpenTypeScriptTag{}, aDefaultPlan);
  if (plan) {
    plan->PreprocessText(aScriptSegment);
    aScriptSegment->ScriptShapeShaper(plan->GetNormalization() ? TShaperNormalization::snIndic
                                                               : TShaperNormalization::snDefault);
    plan->SetupMasks(aScriptSegment);
    aScriptSegment->ValidateGlyphType();
    aScriptSegment->OverrideFeatureSettings(aFeatureTags);
    for (int32_t i = 0; i < aScriptSegment->Count(); ++i)
      aScriptSegment->Items(i)->SetShaperMask(TShaperMask{ShaperMaskAll});
    plan->AddUserFeatures(aFeatureTags);
    // A segment under a feature variation, or inside another driver's pass
    // on this thread, makes its stages' lookups from a copy of its own.
    thread_local TPlanCache<TStagedPlan> plans[2];  // GSUB, GPOS
    thread_local std::vector<const std::vector<TShaperFeature>*> stages;
    {
      // The pauses run without GSUB too: syllables and dotted circles do not
      // depend on the font's substitutions.
      TBusyFlagUse use(plans[0].Busy);
      const TStagedPlan* kept = nullptr;
      std::optional<TFeatureExLease> lease;
      TFeaturesByTag byTag;
      if (aGSUBLanguage) {
        if (use.Holds() && !SegmentVariation(aSet, aScriptSegment, TLookupType::ltGSUB)) {
          stages.clear();
          for (const TShaperStage& stage : plan->GSUBStages()) stages.push_back(&stage.Features);
          kept = FindStagedPlan(use, plans[0], aSet, *aGSUBLanguage, TLookupType::ltGSUB, stages);
        } else {
          lease.emplace(&aSet, aGSUBLanguage->Features());
          ApplyFeatureVariations(aSet, aScriptSegment, lease->List(), TLookupType::ltGSUB);
          FindFeaturesByTag(lease->List(), TLookupType::ltGSUB, byTag);
        }
      }
      size_t index = 0;
      for (const TShaperStage& stage : plan->GSUBStages()) {
        if (kept)
          RunShaperStage(aSet.Lookups(), TLookupType::ltGSUB, kept->Stages[index], aScriptSegment, aAlternateIndex);
        else if (aGSUBLanguage)
          RunShaperStage(aSet.Lookups(), TLookupType::ltGSUB,
                         MakeStageLookups(aSet.Lookups(), byTag, TLookupType::ltGSUB, stage.Features), aScriptSegment,
                         aAlternateIndex);
        plan->Pause(stage.Pause, aScriptSegment);
        ++index;
      }
    }
    aScriptSegment->CalcComponentIndex();
    if (aGPOSLanguage) {
      TBusyFlagUse use(plans[1].Busy);
      if (use.Holds() && !SegmentVariation(aSet, aScriptSegment, TLookupType::ltGPOS)) {
        stages.assign(1, &plan->GPOSFeatures());
        const TStagedPlan* kept = FindStagedPlan(use, plans[1], aSet, *aGPOSLanguage, TLookupType::ltGPOS, stages);
        RunShaperStage(aSet.Lookups(), TLookupType::ltGPOS, kept->Stages[0], aScriptSegment, aAlternateIndex);
      } else {
        TFeatureExLease lease(&aSet, aGPOSLanguage->Features());
        TOpenTypeFeatureExList& features = lease.List();
        ApplyFeatureVariations(aSet, aScriptSegment, features, TLookupType::ltGPOS);
        TFeaturesByTag byTag;
        FindFeaturesByTag(features, TLookupType::ltGPOS, byTag);
        RunShaperStage(aSet.Lookups(), TLookupType::ltGPOS,
                       MakeStageLookups(aSet.Lookups(), byTag, TLookupType::ltGPOS, plan->GPOSFeatures()),
                       aScriptSegment, aAlternateIndex);
      }
    }
  }
  aScriptSegment->StoreGlyphNames(QStringLiteral("Output"), false);
}

void ApplyFeatureSetToRunDefaultShaper(TOpenTypeFeatureSet& aSet, TScriptSegment* aScriptSegment,
                                       TOpenTypeFeatureTagRecList& aFeatureTags, int32_t aAlternateIndex) {
  const std::lock_guard<std::recursive_mutex> applying(ApplyLock(aSet));
  TOpenTypeFeatureScript *gsubScript = nullptr, *gposScript = nullptr;
  TOpenTypeFeatureLanguage *gsubLanguage = nullptr, *gposLanguage = nullptr;
  FindScriptForTable(aSet, aScriptSegment->Script(), TLookupType::ltGSUB, gsubScript, gsubLanguage);
  FindScriptForTable(aSet, aScriptSegment->Script(), TLookupType::ltGPOS, gposScript, gposLanguage);
  ApplyShaperPlan(aSet, gsubScript, gsubLanguage, gposScript, gposLanguage, aScriptSegment, aFeatureTags,
                  aAlternateIndex, true);
}

void ApplyFeatureSetToRun(TOpenTypeFeatureSet& aSet, TScriptSegment* aScriptSegment,
                          TOpenTypeFeatureTagRecList& aFeatureTags, int32_t aAlternateIndex, bool aLayoutMode) {
  const std::lock_guard<std::recursive_mutex> applying(ApplyLock(aSet));
  if (aLayoutMode && IsIndicScriptTag(aScriptSegment->Script())) {
    TOpenTypeFeatureScript *gsubScript = nullptr, *gposScript = nullptr;
    TOpenTypeFeatureLanguage *gsubLanguage = nullptr, *gposLanguage = nullptr;
    FindScriptForTable(aSet, aScriptSegment->Script(), TLookupType::ltGSUB, gsubScript, gsubLanguage);
    FindScriptForTable(aSet, aScriptSegment->Script(), TLookupType::ltGPOS, gposScript, gposLanguage);
    ApplyShaperPlan(aSet, gsubScript, gsubLanguage, gposScript, gposLanguage, aScriptSegment, aFeatureTags,
                    aAlternateIndex, false);
    return;
  }
  TOpenTypeFeatureScript* chosen = nullptr;
  for (TOpenTypeFeatureScript* script : aSet.Scripts())
    if (script->Tag() == aScriptSegment->Script() && script->DefaultLanguage()) {
      chosen = script;
      break;
    }
  if (!chosen && IsIndicScriptTag(aScriptSegment->Script())) {
    TOpenTypeFeatureScript* old = aSet.Scripts().FindByTag(IndicOldScriptTag(aScriptSegment->Script()));
    if (old && old->DefaultLanguage()) chosen = old;
  }
  if (!chosen) {
    TOpenTypeFeatureScript* fallback = aSet.Scripts().FindByTag(ScriptTag("DFLT"));
    if (fallback && fallback->DefaultLanguage()) chosen = fallback;
  }
  ApplyFeatureSetToRunSL(aSet, chosen, chosen ? chosen->DefaultLanguage() : nullptr, aScriptSegment, aFeatureTags,
                         aAlternateIndex, aLayoutMode);
}

void ApplyFeatureSetToRunSL(TOpenTypeFeatureSet& aSet, TOpenTypeFeatureScript* aFeatureScript,
                            TOpenTypeFeatureLanguage* aLanguage, TScriptSegment* aScriptSegment,
                            TOpenTypeFeatureTagRecList& aFeatureTags, int32_t aAlternateIndex, bool aLayoutMode) {
  const std::lock_guard<std::recursive_mutex> applying(ApplyLock(aSet));
  if (aLayoutMode && IsIndicScriptTag(aScriptSegment->Script())) {
    ApplyShaperPlan(aSet, aFeatureScript, aLanguage, aFeatureScript, aLanguage, aScriptSegment, aFeatureTags,
                    aAlternateIndex, false);
    return;
  }
  aScriptSegment->Start();
  TOTLFDebugData* data = aScriptSegment->DebugData();
  if (data) data->StoreScriptLanguage(aFeatureScript, aLanguage, aScriptSegment->Script());
  if (aLayoutMode && aFeatureScript && aFeatureScript->Tag() != aScriptSegment->Script() &&
      aScriptSegment->Script() == ScriptTag("arab")) {
    if (data) data->StoreError(QStringLiteral("Script mismatch; ensure the OpenType features are within the correct script"));
    return;
  }
  if (aSet.FontContainer() && aSet.FontContainer()->IsVariable()) aScriptSegment->StoreInstance();
  aScriptSegment->StoreGlyphNames(QStringLiteral("Input"), false);
  if (aLayoutMode || aFeatureTags.IndexOf(TOpenTypeFeatureTagRec{NormalizeFeatureMarker}) >= 0)
    aScriptSegment->ScriptShapeOpenType();
  aScriptSegment->ValidateGlyphType();
  if (aFeatureScript && aLanguage)
    ApplyLanguageFeatures(*aLanguage, aSet.Lookups(), aScriptSegment, aFeatureTags, aAlternateIndex, aLayoutMode);
  aScriptSegment->StoreGlyphNames(QStringLiteral("Output"), false);
}

void ApplyLanguageFeatures(TOpenTypeFeatureLanguage& aLanguage, TFeatureSetLookupList& aLookups,
                           TScriptSegment* aScriptSegment, TOpenTypeFeatureTagRecList& aFeatureTags,
                           int32_t aAlternateIndex, bool aLayoutMode) {
  TOpenTypeFeatureSet* set = aLanguage.FeatureSet();
  aScriptSegment->OverrideFeatureSettings(aFeatureTags);
  static const std::vector<TStageTags> userOnly = MakeStages({{}}, 0);
  // The GSUB stages by direction and script kind; the user's tags join the
  // last one.
  static const std::vector<TStageTags> gsubStages[2][2] = {
      {MakeStages({{"rvrn"}, {"ltrm"}, {"ltra"}, {"locl", "ccmp", "calt", "clig", "liga", "rclt", "rlig", "rand"}}, 3),
       MakeStages({{"rvrn"}, {"rtlm"}, {"rtla"}, {"locl", "ccmp", "calt", "clig", "liga", "rclt", "rlig", "rand"}}, 3)},
      {MakeStages({{"rvrn"}, {"ltrm"}, {"ltra"}, {"locl", "ccmp", "nukt", "akhn"},
                   {"rkrf", "abvf", "blwf", "half", "pstf", "vatu", "cjct"}, {"rphf"}, {"pref"}, {"isol"}, {"fina"},
                   {"fin2"}, {"fin3"}, {"medi"}, {"med2"}, {"init"},
                   {"abvs", "blws", "calt", "clig", "haln", "liga", "pres", "psts", "rclt", "rlig", "rand"}},
                  14),
       MakeStages({{"rvrn"}, {"rtlm"}, {"rtla"}, {"locl", "ccmp", "nukt", "akhn"},
                   {"rkrf", "abvf", "blwf", "half", "pstf", "vatu", "cjct"}, {"rphf"}, {"pref"}, {"isol"}, {"fina"},
                   {"fin2"}, {"fin3"}, {"medi"}, {"med2"}, {"init"},
                   {"abvs", "blws", "calt", "clig", "haln", "liga", "pres", "psts", "rclt", "rlig", "rand"}},
                  14)}};
  static const std::vector<TStageTags> gposStages[2] = {
      MakeStages({{"dist", "kern", "mark", "mkmk"}}, 0),
      MakeStages({{"curs", "dist", "kern", "mark", "abvm", "blwm", "mkmk"}}, 0)};
  const std::vector<TStageTags>* gsub = &userOnly;
  const std::vector<TStageTags>* gpos = &userOnly;
  // In layout mode a feature variation may redirect features (GSUB's for
  // both tables).
  bool varied = false;
  if (aLayoutMode) {
    // Scripts that join take the joining forms' stages, also those that
    // join left to right.
    const bool complex = IsComplexScript(aScriptSegment->Script()) || TakesJoiningForms(aScriptSegment->Script());
    gsub = &gsubStages[complex][aScriptSegment->LTR() ? 0 : 1];
    gpos = &gposStages[complex];
    varied = SegmentVariation(*set, aScriptSegment, TLookupType::ltGSUB) != nullptr;
  }
  thread_local TPlanCache<TPlainPlan> plans;
  thread_local std::vector<uintptr_t> key;
  TBusyFlagUse use(plans.Busy);
  if (use.Holds() && !varied) {
    key.clear();
    AddStructureKey(key, aLookups, &aLanguage);
    key.push_back(reinterpret_cast<uintptr_t>(gsub));
    key.push_back(reinterpret_cast<uintptr_t>(gpos));
    key.push_back(uintptr_t(aFeatureTags.Count()));
    for (int32_t i = 0; i < aFeatureTags.Count(); ++i) key.push_back(aFeatureTags.Items(i).Signature);
    TPlainPlan* plan = plans.Find(key);
    if (!plan) {
      TPlainPlan made;
      made.Features = std::make_unique<TOpenTypeFeatureExList>(set, true);
      FillFeatures(*made.Features, set, aLanguage.Features());
      made.Runs[0] = MakeStageRuns(*gsub, aFeatureTags, aLookups, *made.Features, TLookupType::ltGSUB);
      made.Runs[1] = MakeStageRuns(*gpos, aFeatureTags, aLookups, *made.Features, TLookupType::ltGPOS);
      plan = &plans.Keep(key, std::move(made));
    }
    ApplyStageRuns(plan->Runs[0], aLookups, aScriptSegment, aAlternateIndex);
    aScriptSegment->CalcComponentIndex();
    ApplyStageRuns(plan->Runs[1], aLookups, aScriptSegment, aAlternateIndex);
    return;
  }
  TFeatureExLease lease(set, aLanguage.Features());
  TOpenTypeFeatureExList& features = lease.List();
  if (aLayoutMode) ApplyFeatureVariations(*set, aScriptSegment, features, TLookupType::ltGSUB);
  ApplyStageRuns(MakeStageRuns(*gsub, aFeatureTags, aLookups, features, TLookupType::ltGSUB), aLookups,
                 aScriptSegment, aAlternateIndex);
  aScriptSegment->CalcComponentIndex();
  ApplyStageRuns(MakeStageRuns(*gpos, aFeatureTags, aLookups, features, TLookupType::ltGPOS), aLookups,
                 aScriptSegment, aAlternateIndex);
}

void ApplyFeatureVariations(TOpenTypeFeatureSet& aSet, TScriptSegment* aScriptSegment,
                            TOpenTypeFeatureExList& aFeatures, TLookupType aTable) {
  aFeatures.ResetTargetLookups();
  // A segment outside a document has no location to match.
  const TBaseLayer* layer = aScriptSegment->LayerInstance().Layer();
  if (!layer) return;
  const TOpenTypeFeatureVariation* variation = aSet.Variations().FindReplacement(layer, aTable);
  if (!variation) return;
  TOTLFDebugData* data = aScriptSegment->DebugData();
  if (data) data->StoreVariation(TOTLFDebugRef{variation, 0}, variation->Conditions().GetDisplayName());
  for (const TVarFeatureSubstitution* substitution : variation->Substitutions()) {
    const int32_t index = aFeatures.FindByFeature(substitution->FeatureFrom);
    if (index < 0) continue;
    TOpenTypeFeatureEx* feature = aFeatures.Items(index);
    if (data)
      data->StoreVariationSubstitution(TOTLFDebugRef{feature->SourceFeature, feature->SourceFeature->Tag().Signature},
                                       TOTLFDebugRef{substitution->FeatureTo, substitution->FeatureTo->Tag().Signature});
    feature->TargetFeature = substitution->FeatureTo;
    feature->TargetLookups().AssignByRef(substitution->FeatureTo->Lookups());
  }
}

void InstallMemberKerning() {
  SetMemberFeatureApplier([](IShapingFont& aFont, TScriptSegment* aSegment, TOpenTypeFeatureTagRecList& aTags) {
    ApplyFeatureSetToRun(aFont.ShapingDocument()->FeatureSet(), aSegment, aTags, 0, false);
  });
}

}  // namespace qm
