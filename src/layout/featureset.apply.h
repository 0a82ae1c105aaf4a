#pragma once
// The drivers that apply a feature set to one script segment: the choice of
// script and language system, the plain driver (the requested features,
// every lookup once, GSUB before GPOS) and the layout driver (fixed stages of
// feature tags, every lookup at most once over all stages), with the
// feature variations of the segment's location.
#include <cstdint>

#include "fontdata/fontdata.scripttags.h"
#include "fontdata/otspec.features.h"

namespace qm {

class TFeatureSetLookupList;
class TOpenTypeFeatureExList;
class TOpenTypeFeatureLanguage;
class TOpenTypeFeatureScript;
class TOpenTypeFeatureSet;
class TScriptSegment;

enum class TLookupType : uint8_t;

// The pseudo-tag 01 01 01 01 that asks the plain driver to normalize.
inline constexpr TOpenTypeFeatureTagRec FeatureTagNormalize{0x01010101u};

// The script the segment's script falls back to for a table: the first of
// its fallback tags whose default language system has a feature with a
// lookup of the table; nil (both) without one.
void FindScriptForTable(const TOpenTypeFeatureSet& aSet, TOpenTypeScriptTag aScript, TLookupType aTable,
                        TOpenTypeFeatureScript*& aFeatureScript, TOpenTypeFeatureLanguage*& aLanguage);

// Chooses the script with a default language system for the segment (its
// own tag, its old Indic tag, then "DFLT") and runs ApplyToRunSL.
void ApplyFeatureSetToRun(TOpenTypeFeatureSet& aSet, TScriptSegment* aScriptSegment,
                          TOpenTypeFeatureTagRecList& aFeatureTags, int32_t aAlternateIndex, bool aLayoutMode);
// Traces the input and output and applies the language system's features;
// an Arabic segment under another script is refused in layout mode.
void ApplyFeatureSetToRunSL(TOpenTypeFeatureSet& aSet, TOpenTypeFeatureScript* aFeatureScript,
                            TOpenTypeFeatureLanguage* aLanguage, TScriptSegment* aScriptSegment,
                            TOpenTypeFeatureTagRecList& aFeatureTags, int32_t aAlternateIndex, bool aLayoutMode);
// The language system's features over the lookup list (the tags get the
// segment's includes and excludes first).
void ApplyLanguageFeatures(TOpenTypeFeatureLanguage& aLanguage, TFeatureSetLookupList& aLookups,
                           TScriptSegment* aScriptSegment, TOpenTypeFeatureTagRecList& aFeatureTags,
                           int32_t aAlternateIndex, bool aLayoutMode);
// Resets the list's targets, then redirects them by the variation that
// holds at the segment's layer for the table, if any.
void ApplyFeatureVariations(TOpenTypeFeatureSet& aSet, TScriptSegment* aScriptSegment,
                            TOpenTypeFeatureExList& aFeatures, TLookupType aTable);

// The staged driver: a plan's GSUB stages with its pauses, then its GPOS
// features, each stage's lookups sorted and merged and run with the shaper
// lookup context set. aDefaultPlan asks for the default plan, else the plan
// of the GSUB script.
void ApplyShaperPlan(TOpenTypeFeatureSet& aSet, TOpenTypeFeatureScript* aGSUBScript,
                     TOpenTypeFeatureLanguage* aGSUBLanguage, TOpenTypeFeatureScript* aGPOSScript,
                     TOpenTypeFeatureLanguage* aGPOSLanguage, TScriptSegment* aScriptSegment,
                     TOpenTypeFeatureTagRecList& aFeatureTags, int32_t aAlternateIndex, bool aDefaultPlan);
// The default plan with the scripts found for each table.
void ApplyFeatureSetToRunDefaultShaper(TOpenTypeFeatureSet& aSet, TScriptSegment* aScriptSegment,
                                       TOpenTypeFeatureTagRecList& aFeatureTags, int32_t aAlternateIndex);

// Gives the kerning of composite members (in shaping) the font's feature set
// to apply: once at start-up.
void InstallMemberKerning();

}  // namespace qm
