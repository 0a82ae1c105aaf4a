// The document's side of the variation model: axis, master and instance
// edits that keep masters, instances, the shown layer, the glyph layers, the
// layout's variations and the STAT values in step; the axis bounds that
// follow the masters; and cutting a design down for export.
#include "document/fontcontainer.h"

#include <cmath>

#include "document/zonesandstems.h"
#include "fontdata/fontdata.conversions.h"
#include "fontdata/fontdata.streams.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.scripts.h"
#include "layout/featureset.variations.h"
#include "outline/anchorclasses.h"
#include "outline/glyphlayers.h"
#include "variations/variations.masterrefs.h"

namespace qm {

namespace {

// The tolerance is absolute, and a gap of exactly this size still counts as the same place.
constexpr double kSameLocation = 1e-7;

bool Differs(double a, double b) { return std::abs(a - b) > kSameLocation; }

// Whether aCoordinates lie outside [aMin, aMax] anywhere by more than 1e-7.
bool OutsideRange(const TVarCoordinates& aCoordinates, const TVarCoordinates& aMin, const TVarCoordinates& aMax) {
  return aCoordinates.Less(aMin) || aCoordinates.More(aMax);
}

// The limits lie midway between the percentages of neighbouring OS/2 width classes (50, 62.5, 75,
// 87.5, 100, 112.5, 125, 150, 200), so a value goes to the nearest class: 110 gives 6. A value
// exactly on a limit takes the lower class: 93.75 gives 4.
int WidthClassOfPercent(double aPercent) {
  if (aPercent > 175) return 9;
  if (aPercent > 137.5) return 8;
  if (aPercent > 118.75) return 7;
  if (aPercent > 106.25) return 6;
  if (aPercent > 93.75) return 5;
  if (aPercent > 81.25) return 4;
  if (aPercent > 68.75) return 3;
  if (aPercent > 56.25) return 2;
  return 1;
}

}  // namespace

// ---- axes -------------------------------------------------------------------------------

TVariationAxis* TFontContainer::AddVariationAxis(int32_t aIndex, bool aIsGlobal) {
  TVariationAxis* axis = fVariationAxes->AddVariationAxis(aIndex);
  // Set before RebuildIds, so that the rebuilt slots already count the new axis if it is a used
  // one.
  axis->axisUsed = !aIsGlobal;
  fVariationAxes->RebuildIds();
  if (aIsGlobal) return axis;
  // Coordinate lists hold the used axes only: the new one's slot is its
  // place among them, which differs from aIndex when global axes precede.
  const int location = axis->LocationIndex();
  fFontMasters->AddVariationAxis(location);
  fVarInstances->AddVariationAxis(location);
  fLayerInstance->AddVariationAxis(location);
  InvalidateVariations();
  return axis;
}

// Works with two kinds of index: STAT values and feature conditions go by the axis's list
// position, coordinate lists by its slot among the used axes. Mixing them up would remove another
// axis's data as soon as a global axis precedes this one.
void TFontContainer::DeleteVariationAxis(int32_t aIndex) {
  TVariationAxis* axis = fVariationAxes->Items(aIndex);
  fVariationAxes->RebuildIds();
  // Outside the test below, because a global axis can have STAT values although it has no
  // coordinates.
  fStyleAttributes->StatAxisValues.DeleteVariationAxis(aIndex);
  if (axis->axisUsed) {
    const int location = axis->LocationIndex();
    fFontMasters->DeleteVariationAxis(location);
    fVarInstances->DeleteVariationAxis(location);
    fLayerInstance->DeleteVariationAxis(location);
    // Conditions name their axis by its list position.
    fFeatureSet->Variations().DeleteVariationAxis(aIndex);
  }
  // The axis leaves the list last: the steps above still read its flag and slot, and aIndex must
  // still mean this axis.
  fVariationAxes->Delete(aIndex);
  fVariationAxes->RebuildIds();
}

void TFontContainer::MoveVariationAxis(int32_t aIndexFrom, int32_t aIndexTo) {
  TVariationAxis* axis = fVariationAxes->Items(aIndexFrom);
  // A bad target index is refused here, before anything has moved.
  CheckListIndex(aIndexTo, fVariationAxes->Count());
  fVariationAxes->RebuildIds();
  // Slots are read before and after the move, since list distance and slot distance can differ.
  // With used A, global G and used B, moving A from 0 to 1 only passes G and its slot stays 0, so
  // no coordinates move; moving it to 2 takes its slot from 0 to 1.
  const int from = axis->LocationIndex();
  fVariationAxes->Move(aIndexFrom, aIndexTo);
  fVariationAxes->RebuildIds();
  const int to = axis->LocationIndex();
  // The moved axis takes its coordinate along; global axes in between have
  // none, so every coordinate stays with its axis.
  if (from >= 0 && to >= 0 && from != to) {
    fFontMasters->MoveVariationAxis(from, to);
    fVarInstances->MoveVariationAxis(from, to);
    fLayerInstance->MoveVariationAxis(from, to);
  }
  FontSettingsChanged();
}

void TFontContainer::ForceGlobalAxes() {
  // UnuseAxis takes nothing out of the axis list, so the axes themselves remain; only their
  // coordinate slots and conditions go.
  for (int i = fVariationAxes->Count() - 1; i >= 0; --i)
    if (fVariationAxes->Items(i)->axisUsed) UnuseAxis(fVariationAxes->Items(i));
}

// Turns a used axis into a global one. Unlike DeleteVariationAxis it keeps the axis in the list
// and leaves its STAT values alone.
void TFontContainer::UnuseAxis(TVariationAxis* aAxis) {
  // Coordinate lists hold the used axes only: the axis's slot goes with it,
  // so the axes after it keep reading their own values.
  fVariationAxes->RebuildIds();
  const int location = aAxis->LocationIndex();
  // An axis that is global already has no slot, so a repeated call changes nothing.
  if (location < 0) return;
  fFontMasters->DeleteVariationAxis(location);
  fVarInstances->DeleteVariationAxis(location);
  fLayerInstance->DeleteVariationAxis(location);
  fFeatureSet->Variations().DeleteVariationAxis(aAxis->ItemIndex());
  // Cleared only after the slot has been used for the removals. The rebuild that follows closes
  // the gap: of slots 0, 1 and 2, losing 1 turns 2 into 1.
  aAxis->axisUsed = false;
  fVariationAxes->RebuildIds();
}

// ---- instances and masters --------------------------------------------------------------

TVarInstance* TFontContainer::AddVarInstance() {
  TVarInstance* instance = fVarInstances->AddInstance();
  // A new instance starts at the default location of the axes; the caller moves it from there.
  fVariationAxes->DefaultCoordinates(instance->Coordinates);
  return instance;
}

void TFontContainer::DeleteInstance(int32_t aIndex) { fVarInstances->DeleteInstance(aIndex); }

void TFontContainer::ForceDefaultInstance() {
  TFontMaster* master = fFontMasters->AddDefault();
  ForceDefaultVarInstance(*master);
  fLayerInstance->SetLayer(master);
}

// Returns the instance at the master's location, adding one if there is none. Either way it ends
// up selected, while the include flag and name IDs are set on a new one only.
TVarInstance& TFontContainer::ForceDefaultVarInstance(TFontMaster& aDefaultMaster) {
  TVarInstance* instance = nullptr;
  if (!fVarInstances->FindByCoordinates(aDefaultMaster.Coordinates(), instance)) {
    instance = fVarInstances->AddInstance();
    // Without used axes this is the font's one static style, so it is included; in a variable
    // design a new default instance starts excluded.
    instance->SetInclude(fVariationAxes->Used() == 0);
    // In the OpenType name table, 17 is the typographic subfamily name and 6 the PostScript name.
    instance->SubfamilyNameID = 17;
    instance->PostScriptNameID = 6;
    fVariationAxes->DefaultCoordinates(instance->Coordinates);
  }
  instance->SetSelected(true);
  return *instance;
}

// The glyph layers and the layout are told by pointer which master goes, so they come before the
// list deletes it. PruneOrphans comes after, because only then do the zone and stem values of this
// master count as orphaned.
void TFontContainer::DeleteMaster(int32_t aIndex) {
  TFontMaster* master = fFontMasters->Items(aIndex);
  // The shown layer must not outlive its master.
  if (fLayerInstance->Layer() == master) fLayerInstance->SetLayer(nullptr);
  for (TGlyphContainer* glyph : *this) glyph->Layers().DeleteMaster(master);
  fFeatureSet->DeleteMaster(master);
  fFontMasters->DeleteMaster(aIndex);
  if (fZonesAndStems) fZonesAndStems->PruneOrphans();
}

// The layout and every glyph are given the master's data first, so that by the time it becomes the
// default none of them lacks it.
void TFontContainer::ForceDefault(TFontMaster* aMaster) {
  fFeatureSet->ForceDefault(aMaster);
  for (TGlyphContainer* glyph : *this) glyph->Layers().ForceMaster(aMaster, true);
  fFontMasters->SetDefaultMaster(aMaster);
}

void TFontContainer::ForceSingleInstance() {
  // Only layout and glyph layers are dropped here; masters, instances and axes stay as they are,
  // unlike in RemoveVar.
  fFeatureSet->DeleteVarLayers();
  for (TGlyphContainer* glyph : *this) glyph->Layers().DeleteVarLayers();
}

void TFontContainer::RemoveVar() {
  // The shown layer moves to the default master first, because the master it points to may be
  // deleted by the next step.
  if (fLayerInstance->Layer() != fFontMasters->DefaultMaster()) fLayerInstance->SetLayer(fFontMasters->DefaultMaster());
  fFontMasters->DeleteNonDefault();
  TFontMaster* master = fFontMasters->DefaultMaster();
  // With no default master this is -1, which matches no index, so the loop deletes every instance.
  // Running downwards keeps the position valid until the loop has passed it.
  const int keep = master ? fVarInstances->FindByCoordinates(master->Coordinates()) : -1;
  for (int i = fVarInstances->Count() - 1; i >= 0; --i)
    if (i != keep) fVarInstances->DeleteInstance(i);
  if (master) {
    TVarCoordinates user;
    // Masters store design-space coordinates but STAT values are in user space. Passing one
    // location as both minimum and maximum narrows the STAT values to that single point.
    fVariationAxes->DesignSpaceToUser(master->Coordinates(), user);
    fStyleAttributes->StatAxisValues.SubSet(user, user);
  }
  // Comes last: it strips the coordinate slots that the instance search and the conversion above
  // still read.
  ForceGlobalAxes();
}

void TFontContainer::ImportMaster(TFontContainer& aSource, const TVarCoordinates& aCoordinates) {
  TFontMaster* master;
  // The first master becomes the default and keeps the location AddDefault gives it; aCoordinates
  // place only the later ones.
  if (fFontMasters->IsEmpty()) {
    master = fFontMasters->AddDefault();
    fLayerInstance->SetLayer(master);
  } else {
    master = fFontMasters->AddMaster();
    master->SetCoordinates(aCoordinates);
  }
  BeginUpdate();
  try {
    TFontMaster* sourceMaster = aSource.FontMasters().DefaultMaster();
    if (sourceMaster) {
      master->SetName(sourceMaster->Name());
      master->Metrics().Assign(sourceMaster->Metrics());
      master->MetricsEx().Assign(sourceMaster->MetricsEx());
      if (aSource.fZonesAndStems)
        RequiredZonesAndStems().MergeMasterFrom(*aSource.fZonesAndStems, sourceMaster, master);
      master->SetNote(sourceMaster->Note());
    }
    TVarInstance& sourceInstance = aSource.GetDefaultVarInstance();
    TVarInstance* existing = nullptr;
    // The include flag of an instance already at this location is read now, because ForceInstance
    // and Assign below would hide or overwrite it. The source's flag counts only for a new
    // instance.
    const bool include = fVarInstances->FindByCoordinates(aCoordinates, existing) ? existing->Include()
                                                                                  : sourceInstance.Include();
    TVarInstance* instance = fVarInstances->ForceInstance(aCoordinates);
    instance->Assign(sourceInstance);
    instance->SetInclude(include);
    // Set after Assign, so the instance ends at the requested location whatever the source's
    // coordinates were.
    instance->Coordinates.Assign(aCoordinates);

    // The new master is already in the list, so a count above 1 means the document had a master
    // before this call.
    if (Count() > 0 || fFontMasters->Count() > 1) {
      ImportMasterData(master, aSource, sourceMaster);
    } else {
      // An empty document takes the whole font over.
      fIsSymbol = aSource.fIsSymbol;
      AssignFontContent(aSource);
    }
  } catch (...) {
    // EndUpdate has to balance BeginUpdate on the failing path as well, before the exception
    // travels on.
    EndUpdate(false);
    throw;
  }
  EndUpdate(false);
}

// Fills one master's layers from another font. Only glyphs this font already has receive data;
// source glyphs without a counterpart are passed over, not added.
void TFontContainer::ImportMasterData(TFontMaster* aDstMaster, TFontContainer& aSrcContainer,
                                      TFontMaster* aSrcMaster) {
  for (TGlyphContainer* source : aSrcContainer) {
    TGlyphContainer* target = nullptr;
    const int32_t cp = source->PreferredCodePoint();
    // The code point decides first and the name is the fallback, so a glyph named differently in
    // the two fonts still finds its match.
    if (!(cp >= 0 && GlyphByCodepoint(cp, target)) && !GlyphByName(source->Name(), target)) continue;
    TGlyphLayerMaster* layer = target->Layers().ForceMaster(aDstMaster, false);
    // A layer that already has an outline is kept. If two source glyphs lead to the same target,
    // the first with an outline wins.
    if (!layer->Outline().IsEmpty()) continue;
    {
      // The instance is owned by this block, so its layer must be copied before the block ends.
      std::unique_ptr<TLayerInstance> instance = source->Layers().InstanceNeededEx(aSrcMaster);
      layer->CopyFrom(instance->Layer());
    }
    // Components name the source's glyphs: resolve them in this font.
    TOutlineElements& elements = layer->Outline().Elements();
    for (int i = 0; i < elements.Count(); ++i)
      if (TOutlineComponent* c = elements.Items(i)->AsComponent()) {
        IMemberGlyph* glyph = c->Component().Glyph();
        TGlyphContainer* mine = nullptr;
        if (glyph && GlyphByName(glyph->GlyphName(), mine))
          c->Component().SetGlyphAndIndex(mine);
        else
          c->Component().SetGlyph(nullptr);
      }
    // Done after the loop, since removing elements inside it would shift the indices being
    // counted.
    elements.DeleteInvalidElements();
    // The source colour goes on the layer, not the glyph, and only where it differs from the
    // glyph's own. ForceColor yields an index into this font's tags, as the source's index would
    // mean nothing here.
    const TTagObject& tag = source->TagObject();
    if (tag.Available() && !tag.EqualsEx(target->TagObject()))
      layer->TagObject().SetTagIndex(fTags->ForceColor(tag.TagColor()));
  }
  fFeatureSet->ImportMaster(aDstMaster, *aSrcContainer.fFeatureSet, aSrcMaster);
}

void TFontContainer::ApplyVariations(const TBaseLayer* aLayer) {
  // At most one variation applies, the one FindReplacement picks for the layer. Substitutions
  // without a target feature are skipped.
  TOpenTypeFeatureVariation* variation = fFeatureSet->Variations().FindReplacement(aLayer, TLookupType::ltGSUB);
  if (!variation) return;
  for (TVarFeatureSubstitution* substitution : variation->Substitutions())
    if (substitution->FeatureTo)
      for (TAbstractFeatureSetLookup* lookup : substitution->FeatureTo->Lookups()) lookup->MoveCodepoints();
}

void TFontContainer::InvalidateVariations() {
  fFontMasters->InvalidateInstance();
  for (TGlyphContainer* glyph : *this) {
    glyph->Layers().InvalidateInstance();
    glyph->Layers().InvalidateCompatibility();
  }
}

void TFontContainer::AxesChanged() {
  fHaveAxesChanged = true;
  InvalidateVariations();
  UpdateAxesValues();
}

void TFontContainer::MastersChanged() {
  // The steps below run in order: orphans are pruned, the shown layer is reset in case its master
  // is gone, and only then are bounds and tuples worked out again.
  fHaveMastersChanged = true;
  // Masters the list lost outside DeleteMaster leave no values behind either.
  if (fZonesAndStems) fZonesAndStems->PruneOrphans();
  fLayerInstance->SetLayer(fFontMasters->DefaultMaster());
  InvalidateVariations();
  UpdateAxesValues();
}

void TFontContainer::MastersLocationChanged() {
  // The set of masters is the same, so neither the changed flag nor the shown layer is touched,
  // unlike in MastersChanged.
  InvalidateVariations();
  UpdateAxesValues();
}

void TFontContainer::OpenTypeFeaturesChanged() {
  // Feature conditions can widen the axis bounds in UpdateAxesValues, so a feature change is
  // handled as an axis change too.
  fHaveOpenTypeFeaturesChanged = true;
  AxesChanged();
}

// Tries names in order: a master's own name, the style name of an instance at the location, a
// master with the same tuple, and finally the axis values as text.
QString TFontContainer::GetLayerName(const TBaseLayer* aLayer) {
  if (!aLayer) return QString();
  if (const auto* master = dynamic_cast<const TFontMaster*>(aLayer)) return master->Name();
  TVarCoordinates coordinates;
  fVariationAxes->SetCoordinates(coordinates, aLayer->GetTuple(), true);
  TVarInstance* instance = nullptr;
  QString result;
  if (fVarInstances->FindByCoordinates(coordinates, instance)) result = instance->StyleName.DefaultName();
  // Tests the text, not the search result, because an instance can be found and still have no
  // style name.
  if (result.isEmpty()) {
    TFontMaster* master = nullptr;
    result = fFontMasters->FindByTuple(aLayer->GetTuple(), master) ? master->Name()
                                                                     : fVariationAxes->DisplayName(aLayer->GetTuple());
  }
  return result;
}

void TFontContainer::CollectMasters(TFontMasterReferenceList& aFontMasters) const {
  for (const TGlyphContainer* glyph : *this) glyph->CollectMasters(aFontMasters);
}

// ---- axis bounds ------------------------------------------------------------------------

void TFontContainer::UpdateAxesBounds() {
  fVariationAxes->RebuildIds();
  for (int a = 0; a < fVariationAxes->Count(); ++a) {
    TVariationAxis* axis = fVariationAxes->Items(a);
    if (!axis->axisUsed) continue;
    bool seen = false;
    // The first value replaces the old bounds and later ones widen them, so bounds can shrink as
    // well as grow: an axis at 100 to 900 with masters at 400 and 700 becomes 400 to 700. If
    // nothing is seen, the old bounds stay.
    auto widen = [&](double v) {
      if (!seen) {
        axis->minValue = axis->maxValue = v;
        seen = true;
      } else {
        axis->minValue = std::min(axis->minValue, v);
        axis->maxValue = std::max(axis->maxValue, v);
      }
    };
    const TAxisValueMaps& maps = axis->AxisValueMaps;
    if (!maps.IsEmpty()) {
      widen(maps.Values().front().fromCoordinate);
      widen(maps.Values().back().fromCoordinate);
    }
    for (int m = 0; m < fFontMasters->Count(); ++m) {
      TFontMaster* master = fFontMasters->Items(m);
      const TVarCoordinates& c = master->Coordinates();
      // A master whose coordinate list has no entry for this axis has no say in its bounds.
      if (!c.ValidIndex(axis->LocationIndex())) continue;
      // Bounds and default are user-space values, so the master's design coordinate is converted
      // first.
      const double v = axis->DesignSpaceToUser(c.Items(axis->LocationIndex()));
      if (master->IsDefault()) axis->defaultValue = v;
      widen(v);
    }
  }
}

void TFontContainer::UpdateAxesValues() {
  // Must run first: it resets the bounds from maps and masters, which would undo the widening by
  // conditions below. Bounds of 400 to 700 with a condition of 650 to 900 end as 400 to 900.
  UpdateAxesBounds();
  for (TOpenTypeFeatureVariation* variation : fFeatureSet->Variations())
    for (TVarCondition* condition : variation->Conditions()) {
      TVariationAxis* axis = condition->Axis;
      if (!axis) continue;
      for (double v : {condition->MinValue, condition->MaxValue}) {
        axis->minValue = std::min(axis->minValue, v);
        axis->maxValue = std::max(axis->maxValue, v);
      }
    }
  // Last, because tuples are locations normalised against the bounds settled above.
  for (int m = 0; m < fFontMasters->Count(); ++m) fFontMasters->Items(m)->RecalcTuple();
}

void TFontContainer::UpdateAxisValues(TVarInstance& aVarInstance) {
  for (int a = 0; a < fVariationAxes->Count(); ++a) {
    TVariationAxis* axis = fVariationAxes->Items(a);
    if (!axis->axisUsed || !aVarInstance.Coordinates.ValidIndex(axis->LocationIndex())) continue;
    const double v = aVarInstance.Coordinates.Items(axis->LocationIndex());
    if (axis->AxisTag == TTag("wght"))
      aVarInstance.WeightClass = RoundToInt(v);
    else if (axis->AxisTag == TTag("wdth"))
      aVarInstance.WidthClass = WidthClassOfPercent(v);
  }
  // After the loop, so that it sees the new weight class. Only Panose families 2 to 4 are handled;
  // for others the digit is left alone.
  const uint8_t family = aVarInstance.Panose.FamilyType;
  if (family >= 2 && family <= 4)
    aVarInstance.Panose.Weight = uint8_t(WeightClassToPanoseWeight(aVarInstance.WeightClass));
}

void TFontContainer::TruncateVariableFont() {
  fVariationAxes->RebuildIds();
  // Instances and conditions are cut by the design-space bounds, STAT values by the user-space
  // ones. Masters are not touched.
  TVarCoordinates dmin, dmax, umin, umax;
  fVariationAxes->SetDSMin(dmin);
  fVariationAxes->SetDSMax(dmax);
  fVariationAxes->SetUSMin(umin);
  fVariationAxes->SetUSMax(umax);
  for (int i = fVarInstances->Count() - 1; i >= 0; --i)
    if (OutsideRange(fVarInstances->Items(i)->Coordinates, dmin, dmax)) DeleteInstance(i);
  fFeatureSet->Variations().SubSet(dmin, dmax);
  fStyleAttributes->StatAxisValues.SubSet(umin, umax);
}

// ---- export sets ------------------------------------------------------------------------

void TFontContainer::SubSet(const TVFVariableFont& aVariableFont) {
  fVariationAxes->RebuildIds();
  TVarCoordinates min, def, max;
  // Starting from the defaults gives each list its slots before the loop overwrites them by index.
  fVariationAxes->DefaultCoordinates(min);
  fVariationAxes->DefaultCoordinates(def);
  fVariationAxes->DefaultCoordinates(max);
  for (int a = 0; a < fVariationAxes->Count(); ++a) {
    const TVariationAxis* axis = fVariationAxes->Items(a);
    if (!axis->axisUsed) continue;
    double lo, mid, hi;
    aVariableFont.AxisLimits(*axis, lo, mid, hi);
    const int k = axis->LocationIndex();
    min.SetItems(k, float(lo));
    def.SetItems(k, float(mid));
    max.SetItems(k, float(hi));
  }
  SubSetRange(min, def, max);
  // SubSetRange empties the master list when nothing lies in range instead of raising, so the
  // failure is reported here, where the font's name is known.
  if (fFontMasters->IsEmpty())
    throw FontException(QStringLiteral("No masters found in subset %1").arg(aVariableFont.Name()));
  fVarInstances->Dummy().StyleName.SetDefaultName(aVariableFont.Name());
}

void TFontContainer::SubSetRange(const TVarCoordinates& aMin, const TVarCoordinates& aDef,
                                 const TVarCoordinates& aMax) {
  fVariationAxes->RebuildIds();
  TVarCoordinates dmin, ddef, dmax;
  // The parameters are in user space. The converted copies serve masters, instances and
  // conditions; STAT values and axis bounds take the originals.
  fVariationAxes->UserToDesignSpace(aMin, dmin);
  fVariationAxes->UserToDesignSpace(aDef, ddef);
  fVariationAxes->UserToDesignSpace(aMax, dmax);
  TFontMaster* defaultMaster = fFontMasters->DefaultMaster();
  TVarCoordinates location;
  // A copy, because the default master itself may be deleted while the discrete axes are handled.
  if (defaultMaster) location.Assign(defaultMaster->Coordinates());

  // Masters at locations to drop go all at once, after a check that keeps
  // at least one (the master list never runs empty).
  auto deleteMasters = [&](auto aOutside) {
    std::vector<int> doomed;
    // Collected from the highest index down, so deleting in this order leaves the remaining
    // indices valid. If all are doomed, nothing is deleted and the caller gets false.
    for (int m = fFontMasters->Count() - 1; m >= 0; --m)
      if (aOutside(*fFontMasters->Items(m))) doomed.push_back(m);
    if (doomed.size() == size_t(fFontMasters->Count())) return false;
    for (int m : doomed) DeleteMaster(m);
    return true;
  };

  bool discrete = false;
  for (int a = 0; a < fVariationAxes->Count(); ++a) {
    const TVariationAxis* axis = fVariationAxes->Items(a);
    if (!axis->axisUsed || !axis->axisDiscrete) continue;
    discrete = true;
    const int k = axis->LocationIndex();
    const double value = ddef.Items(k);
    if (axis->AxisTag == TTag("ital") && Differs(value, 0)) {
      fStyleAttributes->ElidedFallbackNames.Clear();
      fStyleAttributes->ElidedFallbackNames.SetDefaultName(QStringLiteral("Italic"));
    }
    // Builds the place where the new default master must stand: the old default with each discrete
    // axis set to its chosen value. A default at (400, 0) with 1 chosen on the second axis gives
    // (400, 1); masters at 0 on that axis are dropped.
    if (location.ValidIndex(k)) location.SetItems(k, float(value));
    const bool kept = deleteMasters([&](const TFontMaster& aMaster) {
      const TVarCoordinates& c = aMaster.Coordinates();
      return !c.ValidIndex(k) || Differs(c.Items(k), value);
    });
    if (!kept)
      RaiseError(QStringLiteral("No default master defined at location (%1) for variable font with discrete axis.")
                     .arg(fVariationAxes->DisplayName(location)));
  }
  if (discrete) {
    TFontMaster* master = nullptr;
    if (!fFontMasters->FindByCoordinates(location, master))
      RaiseError(QStringLiteral("No default master defined at location (%1) for variable font with discrete axis.")
                     .arg(fVariationAxes->DisplayName(location)));
    // The old default may have gone with the discarded discrete value, and the steps below rely on
    // there being one.
    fFontMasters->SetDefaultMaster(master);
  }
  if (fFontMasters->IsEmpty()) return;

  // Has to precede the removal of out-of-range masters, while the data on both sides of the new
  // limits is still there.
  fFontMasters->ForceIntersections(dmin, ddef, dmax);
  for (TGlyphContainer* glyph : *this) glyph->Layers().ForceIntersections();
  fFeatureSet->ForceIntersections();
  TFontMaster* atDefault = nullptr;
  if (fFontMasters->FindByCoordinates(ddef, atDefault)) fFontMasters->SetDefaultMaster(atDefault);

  if (!deleteMasters([&](const TFontMaster& aMaster) { return OutsideRange(aMaster.Coordinates(), dmin, dmax); })) {
    // Nothing would be left: the caller reports it on an emptied design.
    for (TGlyphContainer* glyph : *this) glyph->Layers().Clear();
    // The shown layer lets go of its master before the list is emptied.
    fLayerInstance->SetLayer(nullptr);
    fFontMasters->ClearFull();
    return;
  }
  for (int i = fVarInstances->Count() - 1; i >= 0; --i)
    if (OutsideRange(fVarInstances->Items(i)->Coordinates, dmin, dmax)) DeleteInstance(i);
  TVarInstance* instance = nullptr;
  if (!fVarInstances->FindByCoordinates(fFontMasters->DefaultMaster()->Coordinates(), instance)) {
    TVarInstance& dummy = fVarInstances->Dummy();
    // With no instance at the new default location, the dummy stands in. It gets the user-space
    // default because UpdateAxisValues reads weight and width classes from it.
    dummy.Coordinates.Assign(aDef);
    UpdateAxisValues(dummy);
  }
  fFeatureSet->Variations().SubSet(dmin, dmax);
  fStyleAttributes->StatAxisValues.SubSet(aMin, aMax);

  // From the last axis: dropping one leaves the slots before it in place.
  for (int a = fVariationAxes->Count() - 1; a >= 0; --a) {
    TVariationAxis* axis = fVariationAxes->Items(a);
    if (!axis->axisUsed) continue;
    // This slot also indexes aMin, aDef and aMax, which never shrink, so it must still be the one
    // the axis had on entry.
    const int k = axis->LocationIndex();
    // A discrete axis is down to one value by now and always becomes global, without SubSet being
    // asked. The others do so when SubSet returns false.
    if (axis->axisDiscrete || !axis->SubSet(aMin.Items(k), aDef.Items(k), aMax.Items(k))) {
      UnuseAxis(axis);
    } else {
      axis->minValue = aMin.Items(k);
      axis->defaultValue = aDef.Items(k);
      axis->maxValue = aMax.Items(k);
    }
  }
  // Runs once the slots are final, so that the shown layer, bounds and tuples are rebuilt from the
  // masters left.
  MastersChanged();
}

}  // namespace qm
