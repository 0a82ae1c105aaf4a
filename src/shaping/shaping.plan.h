#pragma once
// What the feature set's staged driver needs of a shaping plan: the stages
// of GSUB features with the pause after each, the GPOS features, the flags
// of each feature, and the plan's steps around the stages. Plans are made
// by the factory the shaping side installs; the stage lookups of a stage
// are sorted and merged here.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "fontdata/fontdata.enumset.h"
#include "fontdata/fontdata.scripttags.h"
#include "layout/otspec.features.h"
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
};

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
// rest from the first.
std::vector<TShaperStageLookup> MakeShaperStageLookups(const std::vector<TShaperStageLookup>& aLookups);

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

// aDefault asks for the default plan, else the plan of aScript.
using TShaperPlanFactory = std::function<std::unique_ptr<TShaperPlanBase>(TOpenTypeScriptTag aScript, bool aDefault)>;
// The factory the staged driver uses; without one it shapes nothing.
void SetShaperPlanFactory(TShaperPlanFactory aFactory);
const TShaperPlanFactory& ShaperPlanFactory();

}  // namespace qm
