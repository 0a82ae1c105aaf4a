#pragma once
// What the feature set's staged driver needs of a shaping plan: the stages
// of GSUB features with the pause after each, the GPOS features, the flags
// of each feature, and the plan's steps around the stages. Plans are made
// by the factory the shaping side installs; the stage lookups of a stage
// are sorted and merged here. The two plans (the default one and the Indic
// one), the Indic script tags and the script fallback list live here too.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "fontdata/fontdata.enumset.h"
#include "fontdata/fontdata.scripttags.h"
#include "fontdata/otspec.features.h"
#include "shaping/shaping.shaper.h"

namespace qm {

class TOpenTypeFeatureEx;
class TScriptSegment;

enum class TShaperPause : uint8_t { shpNone, shpSetupSyllables, shpInitialReordering, shpFinalReordering };
enum class TShaperFeatureFlag : uint8_t { sffMasked, sffManualJoiners, sffPerSyllable, sffUser };
QM_ENUM_LAST(TShaperFeatureFlag, sffUser)
using TShaperFeatureFlags = TEnumSet<TShaperFeatureFlag>;

struct TShaperFeature {
  TOpenTypeFeatureTagRec Feature;
  TShaperFeatureFlags Flags;
  bool operator==(const TShaperFeature&) const = default;
};

TShaperFeature MakeShaperFeature(TOpenTypeFeatureTagRec aTag, TShaperFeatureFlags aFlags = {});
bool ShaperFeaturesContain(const std::vector<TShaperFeature>& aFeatures, TOpenTypeFeatureTagRec aTag);

struct TShaperStage {
  std::vector<TShaperFeature> Features;
  TShaperPause Pause = TShaperPause::shpNone;
};

// One lookup of a stage with the way it runs.
struct TShaperStageLookup {
  int32_t Lookup = 0;  // index in the feature set's lookup list
  TShaperLookupMask Mask;
  bool AutoZWNJ = false;
  bool AutoZWJ = false;
  bool Random = false;
  bool PerSyllable = false;
  TOpenTypeFeatureEx* Feature = nullptr;  // not owned; for the trace
};

// Sorted by lookup index; entries of one lookup merged: Global of either,
// the mask features united, the joiner flags only when both have them, the
// rest from the first. The sort is stable, so "the first" is the first of
// the input, however many entries there are.
std::vector<TShaperStageLookup> MakeShaperStageLookups(std::vector<TShaperStageLookup> aLookups);

class TShaperPlanBase {
 public:
  virtual ~TShaperPlanBase() = default;
  virtual void PreprocessText(TScriptSegment*) {}
  // True for the Indic normalization.
  virtual bool GetNormalization() const { return false; }
  virtual void SetupMasks(TScriptSegment*) {}
  virtual void AddUserFeatures(const TOpenTypeFeatureTagRecList&) {}
  virtual void Pause(TShaperPause, TScriptSegment*) {}
  virtual const std::vector<TShaperStage>& GSUBStages() const = 0;
  virtual const std::vector<TShaperFeature>& GPOSFeatures() const = 0;
};

enum class TShaperKind : uint8_t { shkDefault, shkIndic };

// The plan of one shaping pass over one segment.
class TShaperPlan : public TShaperPlanBase {
 public:
  // The default plan for "DFLT" and "latn", the Indic plan for any other
  // tag (the driver asks for a script's plan only for Indic segments; a
  // font without the script gives tag 0).
  explicit TShaperPlan(TOpenTypeScriptTag aScriptTag);
  static std::unique_ptr<TShaperPlan> CreateDefault();

  TShaperKind Kind() const { return fKind; }
  // Made for an old-style Indic tag ("deva"); shaped like the new one.
  bool OldSpec() const { return fOldSpec; }
  bool HasBrokenSyllable() const { return fHasBrokenSyllable; }

  void PreprocessText(TScriptSegment* aScriptSegment) override;
  bool GetNormalization() const override { return fKind == TShaperKind::shkIndic; }
  void SetupMasks(TScriptSegment* aScriptSegment) override;
  // The user's tags the plan does not apply anyway: frac, dnom and numr in
  // stage 1, any other in the last stage, each also in the GPOS list.
  void AddUserFeatures(const TOpenTypeFeatureTagRecList& aFeatureTags) override;
  void Pause(TShaperPause aPause, TScriptSegment* aScriptSegment) override;
  const std::vector<TShaperStage>& GSUBStages() const override { return fStages->GSUB; }
  const std::vector<TShaperFeature>& GPOSFeatures() const override { return fStages->GPOS; }

  bool HasFeature(TOpenTypeFeatureTagRec aTag) const;
  void AddStage(const std::vector<TShaperFeature>& aFeatures, TShaperPause aPause);

 private:
  struct TStages {
    std::vector<TShaperStage> GSUB;
    std::vector<TShaperFeature> GPOS;
  };

  TShaperPlan(TShaperKind aKind, bool aOldSpec);
  static std::shared_ptr<const TStages> BuiltStages(TShaperKind aKind);
  TStages& OwnStages();

  TShaperKind fKind = TShaperKind::shkDefault;
  bool fOldSpec = false;
  // Every plan of a kind starts on the same stages, built once; a plan that
  // adds to them works on its own copy.
  std::shared_ptr<const TStages> fStages;
  bool fOwnsStages = false;
  bool fHasBrokenSyllable = false;
};

// The nine Indic scripts, each with its new ("dev2") and old ("deva") tag.
bool IsIndicScriptTag(TOpenTypeScriptTag aScript);
// The row of the tag in the table (Devanagari 0 ... Malayalam 8), -1 for
// another script.
int32_t IndicScriptIndex(TOpenTypeScriptTag aScript);
// The old tag of an Indic script ("deva" for "dev2" and "deva"), 0 for
// other scripts.
TOpenTypeScriptTag IndicOldScriptTag(TOpenTypeScriptTag aScript);
// The tags a segment's script is searched in the font with, in order: an
// Indic script's new and old tag, any other script's own tag; then "DFLT",
// "dflt" and "latn". Held in place: every segment asks.
class TScriptTagFallbacks {
 public:
  void Add(TOpenTypeScriptTag aTag) { fTags[fCount++] = aTag; }
  const TOpenTypeScriptTag* begin() const { return fTags; }
  const TOpenTypeScriptTag* end() const { return fTags + fCount; }
  size_t size() const { return fCount; }

 private:
  TOpenTypeScriptTag fTags[5];
  size_t fCount = 0;
};
TScriptTagFallbacks ScriptTagFallbackList(TOpenTypeScriptTag aScript);

// aDefault asks for the default plan, else the plan of aScript.
using TShaperPlanFactory = std::function<std::unique_ptr<TShaperPlanBase>(TOpenTypeScriptTag aScript, bool aDefault)>;
// The factory the staged driver uses; without one it shapes nothing.
void SetShaperPlanFactory(TShaperPlanFactory aFactory);
const TShaperPlanFactory& ShaperPlanFactory();
// Installs the factory of the two plans above.
void InstallShaperPlans();

}  // namespace qm
