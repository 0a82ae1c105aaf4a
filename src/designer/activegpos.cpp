/*
 * Edits pair and single adjustment rules in place and keeps what is shown in step with them.
 * Choosing a rule picks the primary glyph of each of its classes, and from glyph, rule and shown
 * layer the rebuild methods make an outline instance and a value instance. Any change to one of
 * these three has to be followed by a rebuild, since the old instances would still describe the
 * previous state. Value edits go through the value instance into its record, and copies taken at a
 * rebuild let the user return to the earlier values. Both editors follow the same pattern, but
 * only the pair editor maps first and second to left and right.
 */
#include "designer/activegpos.h"

#include "document/glyphcontainer.h"
#include "fontdata/fontdata.geometry.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.lookup.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.gpos.single.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// A new value, clamped; false when it equals the record.
bool WriteValue(TOTGPOSValue& aValue, int32_t aXAdvance, int32_t aYAdvance, int32_t aXPlacement,
                int32_t aYPlacement) {
  // Clamping comes before the comparison, so it is the storable value that is compared. An advance
  // of 40000 becomes 32767, and writing it again over a stored 32767 reports no change.
  const int16_t xa = ClampToSmallInt(aXAdvance), ya = ClampToSmallInt(aYAdvance), xp = ClampToSmallInt(aXPlacement),
                yp = ClampToSmallInt(aYPlacement);
  if (aValue.XAdvance == xa && aValue.YAdvance == ya && aValue.XPlacement == xp && aValue.YPlacement == yp)
    return false;
  aValue.XAdvance = xa;
  aValue.YAdvance = ya;
  aValue.XPlacement = xp;
  aValue.YPlacement = yp;
  return true;
}

// The pointer leads into the instance's layer, so it must not be kept across a rebuild, which
// resets the instance.
TOTGPOSValue* ValueOf(const std::unique_ptr<TGPOSLayerInstance>& aInstance) {
  return aInstance && aInstance->Layer() ? &aInstance->Layer()->Value() : nullptr;
}

}  // namespace

// ---- pair adjustment

TActiveGPOSPairData::TActiveGPOSPairData(TBaseLayer* aLayer) : TActiveData(aLayer) {}

TActiveGPOSPairData::~TActiveGPOSPairData() = default;

TGPOSPairLookupSub* TActiveGPOSPairData::SubTable() const {
  // Gives null when the lookup shown holds another kind of subtable, and the methods that change
  // the rule list use that as their guard.
  return Lookup() ? dynamic_cast<TGPOSPairLookupSub*>(LookupSub()) : nullptr;
}

bool TActiveGPOSPairData::RightToLeft() const { return Valid() && (Flags() & lookupflag::RightToLeft) != 0; }

// The pointer from the cast turns into a bool: true when the shown layer is a font master, false
// for another kind of layer or none.
bool TActiveGPOSPairData::IsMaster() const { return dynamic_cast<TFontMaster*>(BaseLayerInstance().Layer()); }

TGlyphClass* TActiveGPOSPairData::GroupLeft() const {
  if (!fPair) return nullptr;
  // With classes A first and V second, left to right shows A on the left, right to left shows V
  // there.
  return RightToLeft() ? fPair->ClassSecond() : fPair->ClassFirst();
}

TGlyphClass* TActiveGPOSPairData::GroupRight() const {
  if (!fPair) return nullptr;
  return RightToLeft() ? fPair->ClassFirst() : fPair->ClassSecond();
}

TGlyphLayerNew* TActiveGPOSPairData::LayerLeft() const {
  // Only the side is swapped: the instances themselves stay stored by first and second, so a
  // change of direction needs no exchange of members.
  const auto& instance = RightToLeft() ? fLayerInstanceSecond : fLayerInstanceFirst;
  return instance ? &instance->Layer() : nullptr;
}

TGlyphLayerNew* TActiveGPOSPairData::LayerRight() const {
  const auto& instance = RightToLeft() ? fLayerInstanceFirst : fLayerInstanceSecond;
  return instance ? &instance->Layer() : nullptr;
}

TOTGPOSValue* TActiveGPOSPairData::Value(bool aFirst) const {
  return ValueOf(aFirst ? fGPOSLayerInstanceFirst : fGPOSLayerInstanceSecond);
}

// Right to left, the left side asks for Value(false), the second class's record; left to right it
// asks for Value(true).
TOTGPOSValue* TActiveGPOSPairData::ValueLeft() const { return Value(!RightToLeft()); }
TOTGPOSValue* TActiveGPOSPairData::ValueRight() const { return Value(RightToLeft()); }

// Drops both instances of one side and makes them again for the shown layer. Pointers obtained
// earlier from LayerLeft, ValueRight and the like are invalid afterwards.
void TActiveGPOSPairData::RebuildSide(bool aFirst) {
  auto& outline = aFirst ? fLayerInstanceFirst : fLayerInstanceSecond;
  auto& value = aFirst ? fGPOSLayerInstanceFirst : fGPOSLayerInstanceSecond;
  outline.reset();
  value.reset();
  // One missing glyph empties this side too, as a pair is shown complete or not at all.
  if (!fGlyphFirst || !fGlyphSecond) return;
  const TBaseLayer* shown = BaseLayerInstance().Layer();
  outline = (aFirst ? fGlyphFirst : fGlyphSecond)->Layers().InstanceNeededEx(shown);
  // Glyphs can be set without a rule; the outlines are then shown with no value record.
  if (!fPair) return;
  TGPOSValueLayers& layers = aFirst ? fPair->LayersFirst() : fPair->LayersSecond();
  // A rule side without value layers keeps a null instance, which readers see as no record rather
  // than as zeros.
  if (layers.Count() > 0) value = layers.InstanceNeededEx(shown);
}

void TActiveGPOSPairData::StoreResetValues() {
  // Both sides are stored together or not at all; ResetValues makes the same test before it writes
  // them back.
  if (!fGPOSLayerInstanceFirst || !fGPOSLayerInstanceSecond) return;
  fResetFirst.Assign(*Value(true));
  fResetSecond.Assign(*Value(false));
}

void TActiveGPOSPairData::SetPair(TGPOSPair* aPair) {
  if (aPair == fPair) return;
  fRequiredAdditionalUpdatesUI.Include(TPairDataChange::pdcRebuildPairCombos);
  fPair = aPair;
  TGlyphContainer* first = fPair ? ClassPrimaryGlyph(fPair->ClassFirst()) : nullptr;
  TGlyphContainer* second = fPair ? ClassPrimaryGlyph(fPair->ClassSecond()) : nullptr;
  // A class without a primary glyph makes the whole pair unshowable, so the other glyph is dropped
  // as well.
  if (!first || !second) first = second = nullptr;
  // Another rule may show the same glyphs: its own values are shown all the same.
  fGlyphFirst = fGlyphSecond = nullptr;
  SetGlyphs(first, second);
  // With both glyphs null, SetGlyphs finds nothing changed and returns early, so the instances of
  // the previous rule have to be cleared here.
  if (!first) {
    RebuildSide(true);
    RebuildSide(false);
  }
}

void TActiveGPOSPairData::SetGlyphs(TGlyphContainer* aGlyphFirst, TGlyphContainer* aGlyphSecond) {
  // The early return means that a caller who changed the rule but not the glyphs must null the
  // glyphs first, as SetPair does.
  if (aGlyphFirst == fGlyphFirst && aGlyphSecond == fGlyphSecond) return;
  fRequiredAdditionalUpdatesUI.Include(TPairDataChange::pdcGlyphLeft).Include(TPairDataChange::pdcGlyphRight);
  fGlyphFirst = aGlyphFirst;
  fGlyphSecond = aGlyphSecond;
  RebuildSide(true);
  RebuildSide(false);
  StoreResetValues();
  fRecalcIsBasic = true;
}

void TActiveGPOSPairData::SetGlyphLeft(TGlyphContainer* aGlyph) {
  // The comparison uses the visible side, while the assignment below picks the member behind it.
  // Right to left, the left glyph is stored as the second one.
  if (aGlyph == GlyphLeft()) return;
  fRequiredAdditionalUpdatesUI.Include(TPairDataChange::pdcGlyphLeft);
  (RightToLeft() ? fGlyphSecond : fGlyphFirst) = aGlyph;
  // Either side's instances need both glyphs.
  RebuildSide(true);
  RebuildSide(false);
  StoreResetValues();
}

void TActiveGPOSPairData::SetGlyphRight(TGlyphContainer* aGlyph) {
  if (aGlyph == GlyphRight()) return;
  fRequiredAdditionalUpdatesUI.Include(TPairDataChange::pdcGlyphRight);
  (RightToLeft() ? fGlyphFirst : fGlyphSecond) = aGlyph;
  RebuildSide(true);
  RebuildSide(false);
  StoreResetValues();
}

// Answers from a cached result and scans the rules only after something marked it stale. An empty
// subtable, or none, counts as basic, and a single rule that is not basic decides the answer.
bool TActiveGPOSPairData::IsBasic() {
  if (fRecalcIsBasic) {
    fIsBasic = true;
    if (TGPOSPairLookupSub* sub = SubTable())
      for (const TGPOSPair* pair : sub->Items())
        if (!pair->IsBasic(RightToLeft())) {
          fIsBasic = false;
          break;
        }
    fRecalcIsBasic = false;
  }
  return fIsBasic;
}

void TActiveGPOSPairData::AddPair(TGPOSPair* aPair) {
  TGPOSPairLookupSub* sub = SubTable();
  // On this early return the rule has not been added to any list, so it remains the caller's.
  if (!sub || !aPair) return;
  sub->Items().Add(aPair);
  sub->SortItems();
  // Selecting the rule after the sort is fine because the selection is a pointer, not an index.
  SetPair(aPair);
  fRequiredAdditionalUpdatesUI.Include(TPairDataChange::pdcRebuildPairListBox);
  ForceInvalidateTree();
  ForceRepaint();
}

void TActiveGPOSPairData::DeletePair() {
  TGPOSPairLookupSub* sub = SubTable();
  if (!sub || !fPair) return;
  TGPOSPairList& pairs = sub->Items();
  const int32_t index = pairs.IndexOf(fPair);
  if (index < 0) return;
  // The deleted rule is freed: nothing may compare with it afterwards.
  fPair = nullptr;
  pairs.Delete(index);
  // The index now names the following rule. Deleting 1 of three rules selects the former 2;
  // deleting 2 leaves a count of 2, so the new last rule at 1 is taken.
  TGPOSPair* next = ItemAfterDelete(pairs, index);
  // Cleared so that no rebuild works with glyphs of the deleted rule.
  fGlyphFirst = fGlyphSecond = nullptr;
  if (next) {
    SetPair(next);
  } else {
    fRequiredAdditionalUpdatesUI.Include(TPairDataChange::pdcRebuildPairCombos);
    RebuildSide(true);
    RebuildSide(false);
  }
  fRecalcIsBasic = true;
  fRequiredAdditionalUpdatesUI.Include(TPairDataChange::pdcRebuildPairListBox);
  ForceInvalidateTree();
}

void TActiveGPOSPairData::SelectionDelete() {
  TGPOSPairLookupSub* sub = SubTable();
  if (!sub) return;
  // The selection must hold TGPOSPair pointers, because a cast from void pointers checks nothing.
  // The pointers are of no use after the removal, hence the clear that follows.
  for (void* object : Selection()) sub->Items().Remove(static_cast<TGPOSPair*>(object));
  Selection().clear();
  // The shown rule may be among those removed, so it is let go without asking. Unlike DeletePair,
  // no neighbour is selected.
  fPair = nullptr;
  fGlyphFirst = fGlyphSecond = nullptr;
  RebuildSide(true);
  RebuildSide(false);
  fRecalcIsBasic = true;
  fRequiredAdditionalUpdatesUI.Include(TPairDataChange::pdcRebuildPairListBox);
  ForceInvalidateTree();
}

// Makes sure the shown master has its own record on one side, then rebuilds that side so that its
// value instance refers to it. At a layer that is no master nothing happens.
void TActiveGPOSPairData::ForceMaster(bool aFirst) {
  auto* master = dynamic_cast<TFontMaster*>(BaseLayerInstance().Layer());
  if (!master || !fPair) return;
  (aFirst ? fPair->LayersFirst() : fPair->LayersSecond()).ForceMaster(master, true);
  RebuildSide(aFirst);
}

void TActiveGPOSPairData::SetValueCoord(bool aLeft, int32_t aXAdvance, int32_t aYAdvance, int32_t aXPlacement,
                                        int32_t aYPlacement) {
  // This must come before the value is fetched: it rebuilds the side, and a pointer taken earlier
  // would lead into a destroyed instance.
  aLeft ? ForceMasterLeft() : ForceMasterRight();
  TOTGPOSValue* value = aLeft ? ValueLeft() : ValueRight();
  if (!value || !WriteValue(*value, aXAdvance, aYAdvance, aXPlacement, aYPlacement)) return;
  // While all rules were basic, only the edited one can change the answer, so testing it is
  // enough. If the answer was no, the edited rule may or may not have been the cause, and the next
  // IsBasic call scans them all.
  if (!fRecalcIsBasic) {
    if (fIsBasic)
      fIsBasic = fPair->IsBasic(RightToLeft());
    else
      fRecalcIsBasic = true;
  }
  fRequiredAdditionalUpdatesUI.Include(aLeft ? TPairDataChange::pdcValueLeft : TPairDataChange::pdcValueRight);
}

void TActiveGPOSPairData::SetValueLeftCoord(int32_t aXAdvance, int32_t aYAdvance, int32_t aXPlacement,
                                            int32_t aYPlacement) {
  SetValueCoord(true, aXAdvance, aYAdvance, aXPlacement, aYPlacement);
}

void TActiveGPOSPairData::SetValueRightCoord(int32_t aXAdvance, int32_t aYAdvance, int32_t aXPlacement,
                                             int32_t aYPlacement) {
  SetValueCoord(false, aXAdvance, aYAdvance, aXPlacement, aYPlacement);
}

void TActiveGPOSPairData::ClearValues() {
  // Zeros take the normal edit path, so a side that is already zero raises no flag.
  SetValueLeftCoord(0, 0, 0, 0);
  SetValueRightCoord(0, 0, 0, 0);
}

void TActiveGPOSPairData::ResetValues() {
  if (!fGPOSLayerInstanceFirst || !fGPOSLayerInstanceSecond) return;
  fRequiredAdditionalUpdatesUI.Include(TPairDataChange::pdcValueLeft).Include(TPairDataChange::pdcValueRight);
  Value(true)->Assign(fResetFirst);
  Value(false)->Assign(fResetSecond);
  // The records are written directly here, past the cache upkeep in SetValueCoord, so the cached
  // answer has to be marked stale.
  fRecalcIsBasic = true;
}

void TActiveGPOSPairData::UpdateTuple(TBaseLayer* aLayer) {
  TActiveData::UpdateTuple(aLayer);
  RebuildSide(true);
  RebuildSide(false);
  // Stored anew because the reset values belong to one layer; those of the previous master must
  // not be written into this one.
  StoreResetValues();
}

void TActiveGPOSPairData::AddLayer(TFontMaster* aMaster) {
  fRequiredAdditionalUpdatesUI.Include(TPairDataChange::pdcValueLeft).Include(TPairDataChange::pdcValueRight);
  if (fPair) {
    // Both sides get a record for the new master before the rebuild, which then can pick them up.
    fPair->LayersFirst().ForceMaster(aMaster, true);
    fPair->LayersSecond().ForceMaster(aMaster, true);
  }
  RebuildSide(true);
  RebuildSide(false);
}

void TActiveGPOSPairData::DeleteLayer(TFontMaster* aMaster) {
  fRequiredAdditionalUpdatesUI.Include(TPairDataChange::pdcValueLeft).Include(TPairDataChange::pdcValueRight);
  if (fPair) {
    fPair->LayersFirst().DeleteMaster(aMaster);
    fPair->LayersSecond().DeleteMaster(aMaster);
  }
  // The rebuild follows the deletion so that no instance goes on using a record of the deleted
  // master.
  RebuildSide(true);
  RebuildSide(false);
}

void TActiveGPOSPairData::SetFlags(uint16_t aFlags) {
  TActiveData::SetFlags(aFlags);
  RebuildSide(true);
  RebuildSide(false);
  StoreResetValues();
  // The basic test takes the direction as its argument, so a changed right-to-left flag can change
  // the answer for every rule.
  fRecalcIsBasic = true;
  fRequiredAdditionalUpdatesUI.Include(TPairDataChange::pdcRebuildPairListBox)
      .Include(TPairDataChange::pdcRebuildPairCombos);
}

void TActiveGPOSPairData::ClearChanges() {
  TActiveData::ClearChanges();
  fRequiredAdditionalUpdatesUI = {};
}

void TActiveGPOSPairData::Init() {
  TActiveData::Init();
  fRequiredAdditionalUpdatesUI.Include(TPairDataChange::pdcRebuildPairListBox)
      .Include(TPairDataChange::pdcRebuildPairCombos)
      .Include(TPairDataChange::pdcValueLeft)
      .Include(TPairDataChange::pdcValueRight);
  // Nulling the rule first makes SetPair below run in full, even if the first rule is the one
  // shown before, as when the same subtable is set again.
  fPair = nullptr;
  fGlyphFirst = fGlyphSecond = nullptr;
  RebuildSide(true);
  RebuildSide(false);
  if (TGPOSPairLookupSub* sub = SubTable(); sub && sub->Items().Count() > 0) SetPair(sub->Items().First());
  fRecalcIsBasic = true;
}

QString TActiveGPOSPairData::SelectionToPreviewText() {
  if (!fGlyphFirst || !fGlyphSecond) return QString();
  // The order is first then second whatever the direction: glyphs A and V give /A/V.
  return QLatin1Char('/') + fGlyphFirst->Name() + QLatin1Char('/') + fGlyphSecond->Name();
}

// ---- single adjustment

TActiveGPOSSingleData::TActiveGPOSSingleData(TBaseLayer* aLayer) : TActiveData(aLayer) {}

TActiveGPOSSingleData::~TActiveGPOSSingleData() = default;

TGPOSSingleLookupSub* TActiveGPOSSingleData::SubTable() const {
  return Lookup() ? dynamic_cast<TGPOSSingleLookupSub*>(LookupSub()) : nullptr;
}

TGlyphClass* TActiveGPOSSingleData::GlyphClass() const { return fSingle ? fSingle->GlyphClass() : nullptr; }

TGlyphLayerNew* TActiveGPOSSingleData::Layer() const { return fLayerInstance ? &fLayerInstance->Layer() : nullptr; }

TOTGPOSValue* TActiveGPOSSingleData::Value() const { return ValueOf(fGPOSLayerInstance); }

bool TActiveGPOSSingleData::IsMaster() const { return fGPOSLayerInstance && !fGPOSLayerInstance->OwnsLayer(); }

// Remakes the outline and value instances for the shown layer, then copies the record as the new
// reset value. Each call therefore moves the point that ResetValues returns to.
void TActiveGPOSSingleData::Rebuild() {
  fLayerInstance.reset();
  fGPOSLayerInstance.reset();
  if (!fGlyph) return;
  const TBaseLayer* shown = BaseLayerInstance().Layer();
  fLayerInstance = fGlyph->Layers().InstanceNeededEx(shown);
  // A rule without value layers leaves the instance null, and Value() then gives null.
  if (fSingle && fSingle->Layers().Count() > 0) fGPOSLayerInstance = fSingle->Layers().InstanceNeededEx(shown);
  if (TOTGPOSValue* value = Value()) fReset.Assign(*value);
}

void TActiveGPOSSingleData::SetSingle(TGPOSSingle* aSingle) {
  if (aSingle == fSingle) return;
  fRequiredAdditionalUpdatesUI.Include(TSingleDataChange::sdcRebuildSingleCombo);
  fSingle = aSingle;
  // The same glyph under another rule still shows that rule's value.
  fGlyph = nullptr;
  SetGlyph(fSingle ? ClassPrimaryGlyph(fSingle->GlyphClass()) : nullptr);
  // A null glyph makes SetGlyph return early, so the instances of the previous rule are cleared
  // here.
  if (!fGlyph) Rebuild();
}

void TActiveGPOSSingleData::SetGlyph(TGlyphContainer* aGlyph) {
  if (aGlyph == fGlyph) return;
  fRequiredAdditionalUpdatesUI.Include(TSingleDataChange::sdcGlyph);
  fGlyph = aGlyph;
  Rebuild();
}

void TActiveGPOSSingleData::AddSingle(TGPOSSingle* aSingle) {
  TGPOSSingleLookupSub* sub = SubTable();
  if (!sub || !aSingle) return;
  sub->Items().Add(aSingle);
  // The list is put back in order before the rule is selected and the list box is flagged.
  sub->SortItems();
  SetSingle(aSingle);
  fRequiredAdditionalUpdatesUI.Include(TSingleDataChange::sdcRebuildSingleListBox);
  ForceInvalidateTree();
  ForceRepaint();
}

void TActiveGPOSSingleData::DeleteSingle() {
  TGPOSSingleLookupSub* sub = SubTable();
  if (!sub || !fSingle) return;
  TGPOSSingleList& singles = sub->Items();
  const int32_t index = singles.IndexOf(fSingle);
  if (index < 0) return;
  // Let go before the list deletes the rule, so SetSingle never compares against a freed pointer.
  fSingle = nullptr;
  singles.Delete(index);
  TGPOSSingle* next = ItemAfterDelete(singles, index);
  fGlyph = nullptr;
  if (next) {
    SetSingle(next);
  } else {
    fRequiredAdditionalUpdatesUI.Include(TSingleDataChange::sdcRebuildSingleCombo);
    Rebuild();
  }
  fRequiredAdditionalUpdatesUI.Include(TSingleDataChange::sdcRebuildSingleListBox);
  ForceInvalidateTree();
}

void TActiveGPOSSingleData::SelectionDelete() {
  TGPOSSingleLookupSub* sub = SubTable();
  if (!sub) return;
  // As for pairs, the selection must hold only pointers to rules of this page's type.
  for (void* object : Selection()) sub->Items().Remove(static_cast<TGPOSSingle*>(object));
  Selection().clear();
  fSingle = nullptr;
  fGlyph = nullptr;
  Rebuild();
  fRequiredAdditionalUpdatesUI.Include(TSingleDataChange::sdcRebuildSingleListBox);
  ForceInvalidateTree();
}

void TActiveGPOSSingleData::SetValueCoord(int32_t aXAdvance, int32_t aYAdvance, int32_t aXPlacement,
                                          int32_t aYPlacement) {
  TOTGPOSValue* value = Value();
  // No master record is created here, unlike on the pair page: without a value record the edit is
  // dropped, and an equal value raises no flag.
  if (!value || !WriteValue(*value, aXAdvance, aYAdvance, aXPlacement, aYPlacement)) return;
  fRequiredAdditionalUpdatesUI.Include(TSingleDataChange::sdcValue);
}

void TActiveGPOSSingleData::ResetValues() {
  TOTGPOSValue* value = Value();
  if (!value) return;
  fRequiredAdditionalUpdatesUI.Include(TSingleDataChange::sdcValue);
  value->Assign(fReset);
}

void TActiveGPOSSingleData::SetFlags(uint16_t aFlags) {
  // Nothing this page shows depends on the direction, so the instances stay and only the lists are
  // flagged.
  TActiveData::SetFlags(aFlags);
  fRequiredAdditionalUpdatesUI.Include(TSingleDataChange::sdcRebuildSingleListBox)
      .Include(TSingleDataChange::sdcRebuildSingleCombo);
}

void TActiveGPOSSingleData::ClearChanges() {
  TActiveData::ClearChanges();
  fRequiredAdditionalUpdatesUI = {};
}

void TActiveGPOSSingleData::Init() {
  TActiveData::Init();
  fRequiredAdditionalUpdatesUI.Include(TSingleDataChange::sdcRebuildSingleListBox)
      .Include(TSingleDataChange::sdcRebuildSingleCombo)
      .Include(TSingleDataChange::sdcValue);
  fSingle = nullptr;
  fGlyph = nullptr;
  // Clears the instances at once, since an empty or foreign subtable leads to no SetSingle call.
  Rebuild();
  if (TGPOSSingleLookupSub* sub = SubTable(); sub && sub->Items().Count() > 0) SetSingle(sub->Items().First());
}

void TActiveGPOSSingleData::UpdateTuple(TBaseLayer* aLayer) {
  TActiveData::UpdateTuple(aLayer);
  Rebuild();
}

void TActiveGPOSSingleData::AddLayer(TFontMaster* aMaster) {
  fRequiredAdditionalUpdatesUI.Include(TSingleDataChange::sdcValue);
  // The record has to exist before Rebuild looks for value layers, which matters for a rule that
  // had none.
  if (fSingle) fSingle->Layers().ForceMaster(aMaster, true);
  Rebuild();
}

void TActiveGPOSSingleData::DeleteLayer(TFontMaster* aMaster) {
  fRequiredAdditionalUpdatesUI.Include(TSingleDataChange::sdcValue);
  if (fSingle) fSingle->Layers().DeleteMaster(aMaster);
  Rebuild();
}

QString TActiveGPOSSingleData::SelectionToPreviewText() {
  return fGlyph ? QLatin1Char('/') + fGlyph->Name() : QString();
}

}  // namespace qm
