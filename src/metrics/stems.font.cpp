/*
 * Keeps a font's stem definitions beside a map from master to stored widths, and answers width
 * queries for layers. Widths are filed under the definition's id inside a set keyed by the
 * master's pointer, so removing a definition or a master means cleaning the map too, which
 * DeleteDef and PruneOrphans do. Layer queries go through Materialize, which takes a primary
 * master's own set or hands the layer's position to InterpolateValuesAt. Saving prunes before it
 * writes, loading after it has read.
 */
#include "metrics/stems.font.h"

#include <algorithm>

#include "foundation/classes.streams.h"
#include "foundation/utils.format.h"
#include "metrics/metriclists.h"
#include "variations/variations.interpolators.h"
#include "variations/variations.masters.h"

namespace qm {

TStemsFont::TStemsFont(TFontMasters* aFontMasters) : fFontMasters(aFontMasters) {}

TStemsFont::~TStemsFont() = default;

void TStemsFont::Clear() {
  fValues.clear();
  fDefs.Clear();
  fStandardVerticalStemID.clear();
  fStandardHorizontalStemID.clear();
}

// Masters are paired by list index, not by identity: from three source masters to two here, the
// first two sets are copied and the third is left out.
void TStemsFont::Assign(const TStemsFont* aSource) {
  // Has to come before Clear, which would otherwise empty the source too.
  if (aSource == this) return;
  Clear();
  if (!aSource) return;
  fDefs.Assign(aSource->fDefs);
  fStandardVerticalStemID = aSource->fStandardVerticalStemID;
  fStandardHorizontalStemID = aSource->fStandardHorizontalStemID;
  if (!fFontMasters || !aSource->fFontMasters) return;
  const int count = std::min(fFontMasters->Count(), aSource->fFontMasters->Count());
  for (int i = 0; i < count; ++i)
    if (const TStemValues* stored = aSource->FindStored(aSource->fFontMasters->Items(i))) {
      auto copy = std::make_unique<TStemValues>();
      copy->Assign(stored);
      fValues[fFontMasters->Items(i)] = std::move(copy);
    }
}

// With no master list, all sets are erased. A standard id whose definition is gone is emptied,
// which also lets MergeMasterFrom fill it again.
void TStemsFont::PruneOrphans() {
  for (auto it = fValues.begin(); it != fValues.end();) {
    if (!fFontMasters || fFontMasters->IndexOf(it->first) < 0)
      it = fValues.erase(it);
    else
      ++it;
  }
  if (!fStandardVerticalStemID.isEmpty() && !fDefs.FindByID(fStandardVerticalStemID)) fStandardVerticalStemID.clear();
  if (!fStandardHorizontalStemID.isEmpty() && !fDefs.FindByID(fStandardHorizontalStemID))
    fStandardHorizontalStemID.clear();
}

const TStemValues* TStemsFont::FindStored(const TFontMaster* aMaster) const {
  const auto it = fValues.find(aMaster);
  return it == fValues.end() ? nullptr : it->second.get();
}

// Inserts an empty set for an unknown master, so const lookups go through FindStored instead. The
// reference holds until the set is erased or replaced.
TStemValues& TStemsFont::StoredValuesOf(const TFontMaster* aMaster) {
  auto& slot = fValues[aMaster];
  if (!slot) slot = std::make_unique<TStemValues>();
  return *slot;
}

bool TStemsFont::HasStoredValues(const TFontMaster* aMaster) const {
  const TStemValues* stored = FindStored(aMaster);
  return stored && stored->Count() > 0;
}

// The default master's set is the base; without one the result stays empty, even when other
// masters have widths. The lists sets and scalars must stay in step, as entry i of one belongs to
// entry i of the other.
void TStemsFont::InterpolateValuesAt(const TVarTuple& aTuple, TStemValues& aResult) {
  aResult.Clear();
  if (!fFontMasters) return;
  const TFontMaster* defaultMaster = fFontMasters->DefaultMaster();
  const TStemValues* base = FindStored(defaultMaster);
  if (!defaultMaster || !base) return;
  std::vector<const TStemValues*> sets;
  std::vector<double> scalars;
  for (int i = 0; i < fFontMasters->Count(); ++i) {
    const TFontMaster* master = fFontMasters->Items(i);
    if (master == defaultMaster || !master->IsPrimary() || !master->Enabled()) continue;
    const TStemValues* stored = FindStored(master);
    if (!stored) continue;
    fFontMasters->EnsureInterpolators();
    const auto* interpolator = dynamic_cast<const TGlyphLayerInterpolatorBase*>(fFontMasters->Interpolator());
    sets.push_back(stored);
    scalars.push_back(interpolator ? interpolator->MasterRegionScalar(master, &aTuple) : 0.0);
  }
  TStemsCore::Interpolate(base, sets, scalars, aResult);
}

void TStemsFont::Materialize(const TBaseLayer* aLayer, TStemValues& aResult) {
  aResult.Clear();
  if (!aLayer || !fFontMasters) return;
  TFontMaster* master = nullptr;
  // A primary master's layer gets just what is stored, so widths it lacks are not filled in by
  // interpolation. The layer of a non-primary master goes on to the interpolation below.
  if (fFontMasters->FindByLayer(aLayer, master) && master->IsPrimary()) {
    aResult.Assign(FindStored(master));
    return;
  }
  InterpolateValuesAt(aLayer->GetTuple(), aResult);
}

bool TStemsFont::TryGetValue(const TStemDef* aDef, const TFontMaster* aMaster, double& aValue) const {
  const TStemValues* stored = FindStored(aMaster);
  return aDef && stored && stored->TryGetValue(aDef->ID(), aValue);
}

void TStemsFont::SetValue(const TStemDef* aDef, const TFontMaster* aMaster, double aValue) {
  if (aDef) StoredValuesOf(aMaster).SetValue(aDef->ID(), aValue);
}

void TStemsFont::RemoveValue(const TStemDef* aDef, const TFontMaster* aMaster) {
  const auto it = fValues.find(aMaster);
  if (aDef && it != fValues.end()) it->second->Remove(aDef->ID());
}

void TStemsFont::DeleteDef(TStemDef* aDef) {
  if (!aDef) return;
  // A copy, because the id is still needed to clean the widths and standard ids, and the
  // definition itself is freed at the end.
  const QString id = aDef->ID();
  for (auto& [master, values] : fValues) values->Remove(id);
  if (fStandardVerticalStemID == id) fStandardVerticalStemID.clear();
  if (fStandardHorizontalStemID == id) fStandardHorizontalStemID.clear();
  fDefs.Remove(aDef);
}

QString TStemsFont::GetStandardID(TStemOrientation aOrientation) const {
  return aOrientation == TStemOrientation::soHorizontal ? fStandardHorizontalStemID : fStandardVerticalStemID;
}

void TStemsFont::SetStandardID(TStemOrientation aOrientation, const QString& aID) {
  (aOrientation == TStemOrientation::soHorizontal ? fStandardHorizontalStemID : fStandardVerticalStemID) = aID;
}

// The stored id counts only if its definition has the asked orientation. The result is null when
// that orientation has neither a standard-role nor an unscoped definition.
TStemDef* TStemsFont::StandardDef(TStemOrientation aOrientation) const {
  TStemDef* chosen = fDefs.FindByID(GetStandardID(aOrientation));
  if (chosen && chosen->Orientation == aOrientation) return chosen;
  const QVector<TStemDef*> defs = fDefs.ByOrientation(aOrientation);
  for (TStemDef* def : defs)
    if (def->Role == TStemRole::srStandard) return def;
  for (TStemDef* def : defs)
    if (def->Scope.IsEmpty()) return def;
  return nullptr;
}

bool TStemsFont::IsStandard(const TStemDef* aDef) const {
  return aDef && StandardDef(aDef->Orientation) == aDef;
}

void TStemsFont::SetStandard(const TStemDef* aDef) {
  if (aDef) SetStandardID(aDef->Orientation, aDef->ID());
}

bool TStemsFont::StandardValue(const TBaseLayer* aLayer, TStemOrientation aOrientation, double& aValue) {
  const TStemDef* def = StandardDef(aOrientation);
  if (!def) return false;
  TStemValues values;
  Materialize(aLayer, values);
  return values.TryGetValue(def->ID(), aValue);
}

bool TStemsFont::LargestValue(const TBaseLayer* aLayer, double& aValue) {
  aValue = 0;
  TStemValues values;
  Materialize(aLayer, values);
  if (values.Count() == 0) return false;
  // Makes the first width replace the initial 0, so that widths of -8 and -5 give -5 rather than
  // 0.
  bool first = true;
  for (const QString& id : values.IDs()) {
    const double value = values.GetValue(id);
    if (first || value > aValue) aValue = value;
    first = false;
  }
  return true;
}

// Disabled masters count here, unlike in InterpolateValuesAt. With three definitions and two
// primary masters, one holding two widths and the other none, the result is 1 + 3 = 4 and
// aMasterCount is 2.
int TStemsFont::MissingValueCount(int& aMasterCount) const {
  aMasterCount = 0;
  if (fDefs.Count() == 0 || !fFontMasters) return 0;
  int missing = 0;
  for (int i = 0; i < fFontMasters->Count(); ++i) {
    const TFontMaster* master = fFontMasters->Items(i);
    if (!master->IsPrimary()) continue;
    const TStemValues* stored = FindStored(master);
    int own = 0;
    for (int d = 0; d < fDefs.Count(); ++d)
      if (!stored || !stored->Contains(fDefs.Item(d)->ID())) ++own;
    missing += own;
    if (own > 0) ++aMasterCount;
  }
  return missing;
}

// Definitions are matched by orientation, name and scope, not by id. A match keeps its own role
// and origin; a new definition takes them from the source.
void TStemsFont::MergeMasterFrom(const TStemsFont* aSource, const TFontMaster* aSourceMaster,
                                 const TFontMaster* aTargetMaster) {
  if (!aSource || aSource == this) return;
  for (int i = 0; i < aSource->fDefs.Count(); ++i) {
    const TStemDef* source = aSource->fDefs.Item(i);
    TStemDef* target = nullptr;
    for (int j = 0; j < fDefs.Count() && !target; ++j) {
      TStemDef* def = fDefs.Item(j);
      if (def->Orientation == source->Orientation && def->Name == source->Name && def->Scope.Equals(source->Scope))
        target = def;
    }
    if (!target) {
      target = fDefs.AddNew(source->Orientation, source->Name);
      target->Scope = source->Scope;
      target->Role = source->Role;
      target->Origin = source->Origin;
    }
    double width = 0;
    if (aSource->TryGetValue(source, aSourceMaster, width)) SetValue(target, aTargetMaster, width);
    // The source's standard is taken over only where this font has none, and under the target's
    // id, because the source id need not exist here.
    for (TStemOrientation orientation : {TStemOrientation::soVertical, TStemOrientation::soHorizontal})
      if (GetStandardID(orientation).isEmpty() && aSource->GetStandardID(orientation) == source->ID())
        SetStandardID(orientation, target->ID());
  }
}

void TStemsFont::SaveToProjectStream(TStream& aStream) {
  using namespace metricsstream;
  // Drops sets and standard ids without an owner before they are written, so saving can change
  // this object.
  PruneOrphans();
  PutInt32(aStream, 1);
  PutString(aStream, fStandardVerticalStemID);
  PutString(aStream, fStandardHorizontalStemID);
  fDefs.SaveToStream(aStream);
  SaveMasterValues(aStream, fFontMasters, fValues, fDefs);
}

void TStemsFont::LoadFromProjectStream(TStream& aStream) {
  using namespace metricsstream;
  Clear();
  const int32_t version = GetInt32(aStream);
  // Clear has already run, so a refused stream leaves the object empty.
  if (version > 1)
    throw EStreamFormatError(Format(QStringLiteral("Stems: unsupported font stream version %d"), {version}));
  fStandardVerticalStemID = GetString(aStream, "Stems: invalid string length %d");
  fStandardHorizontalStemID = GetString(aStream, "Stems: invalid string length %d");
  fDefs.LoadFromStream(aStream);
  LoadMasterValues(aStream, fFontMasters, fValues, fDefs);
  PruneOrphans();
}

}  // namespace qm
