/*
 * Keeps the state for editing how two glyphs attach: a class and a glyph on each side, the anchor
 * class that joins them, and the two anchors shown at the current layer. Choosing a class picks
 * its primary glyph, and on the right side also the anchor class; RebuildSide then fetches the
 * outline and anchor instances, from which the shown anchor pointers are taken. Those pointers are
 * borrowed, so they hold only until the next rebuild of their side. Changes for the page are
 * gathered as flags until ClearChanges.
 */
#include "designer/activemark.h"

#include "document/glyphcontainer.h"
#include "fontdata/fontdata.geometry.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/otlf.gpos.cursive.h"
#include "layout/otlf.gpos.marktobase.h"
#include "layout/otlf.lookuptypes.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/otlf.common.anchors.h"
#include "outline/otlf.gpos.anchors.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// Null for a missing or empty class. SelectPrevious uses it to enter a class from its end.
TGlyphContainer* LastGlyph(const TGlyphClass* aClass) {
  return aClass && aClass->GlyphCount() > 0 ? AsGlyphContainer(aClass->Glyphs().Items(aClass->GlyphCount() - 1)) : nullptr;
}

// The anchor layer is a master's own, stored in the font.
bool OnMaster(const std::unique_ptr<TVarAnchorLayerInstance>& aInstance) {
  // Decides whether an edit may be written straight into the shown anchor. An instance that owns
  // its layer would take the edit with it when it is reset.
  return aInstance && !aInstance->OwnsLayer() && dynamic_cast<TVarAnchorLayerPrimary*>(&aInstance->Layer());
}

}  // namespace

TActiveGPOSMarkData::TActiveGPOSMarkData(TBaseLayer* aLayer) : TActiveData(aLayer) {}

TActiveGPOSMarkData::~TActiveGPOSMarkData() = default;

TGPOSXXXLookupSub* TActiveGPOSMarkData::SubTable() const {
  return Lookup() ? dynamic_cast<TGPOSXXXLookupSub*>(LookupSub()) : nullptr;
}

// Null for a cursive subtable, which has no pairs, and for a mark class that has no pair recorded.
TAnchorClass* TActiveGPOSMarkData::PairAnchor(const TGlyphClass* aMarkClass) const {
  TMarkBaseSetAnchorPairList* pairs = Pairs();
  const int32_t index = pairs && aMarkClass ? pairs->IndexOfMark(aMarkClass) : -1;
  return index >= 0 ? pairs->Items(index)->AnchorClass() : nullptr;
}

TVarAnchorLayerMaster* TActiveGPOSMarkData::AnchorLayerLeft() const {
  return fInstanceAnchorLeft ? &fInstanceAnchorLeft->Layer() : nullptr;
}
TVarAnchorLayerMaster* TActiveGPOSMarkData::AnchorLayerRight() const {
  return fInstanceAnchorRight ? &fInstanceAnchorRight->Layer() : nullptr;
}
TGlyphLayerNew* TActiveGPOSMarkData::LayerLeft() const {
  return fInstanceOutlineLeft ? &fInstanceOutlineLeft->Layer() : nullptr;
}
TGlyphLayerNew* TActiveGPOSMarkData::LayerRight() const {
  return fInstanceOutlineRight ? &fInstanceOutlineRight->Layer() : nullptr;
}

// Makes one side anew from its glyph, the anchor class and the current layer. If the glyph, the
// class or the lookup is missing, the side ends up with no instances and no shown anchor. Whoever
// changes one of these inputs has to call this afterwards.
void TActiveGPOSMarkData::RebuildSide(bool aLeft) {
  auto& outline = aLeft ? fInstanceOutlineLeft : fInstanceOutlineRight;
  auto& anchors = aLeft ? fInstanceAnchorLeft : fInstanceAnchorRight;
  TOTGPOSAnchor*& shown = aLeft ? fValueLeft : fValueRight;
  TGlyphContainer* glyph = aLeft ? fGlyphLeft : fGlyphRight;
  TOTGPOSAnchor* before = shown;
  // The old instances go first: the shown anchor may lie in one of them.
  shown = nullptr;
  anchors.reset();
  outline.reset();
  if (glyph && fAnchorClass && Lookup()) {
    const TBaseLayer* layer = BaseLayerInstance().Layer();
    if (aLeft) {
      // Only a ligature glyph in a mark-to-ligature lookup has more than one component to choose
      // from. With three components it counts 3 there, but the same glyph in a mark-to-base lookup
      // counts 1.
      fComponentCount = 1;
      if (Lookup()->GetInternalLookupType() == lookuptype::MarkToLigature &&
          glyph->OTTypeUsed() == TGlyphOpenTypeType::gotLigature)
        fComponentCount = glyph->LigaCompCountUsed();
    }
    outline = glyph->Layers().InstanceNeededEx(layer);
    anchors = Lookup()->FeatureSet()->Anchors().InstanceNeededEx(glyph, fAnchorClass, !aLeft, layer);
    // The component index applies to the left glyph alone; a mark has its single anchor at index
    // 0. An index without an anchor leaves the shown pointer null.
    const int32_t index = aLeft ? fComponentIndex : 0;
    if (anchors->Anchors().ValidIndex(index)) shown = anchors->Anchors().Item(index);
  }
  // True whenever an anchor was shown before or is shown now. Comparing the pointers would not be
  // enough, since the same address may now stand for other coordinates.
  if (shown != before || shown) Require(aLeft ? TMarkDataChange::mdcValueLeft : TMarkDataChange::mdcValueRight);
}

// Copies the anchors by value, so later edits to the shown ones do not reach the copies. The glyph
// and component setters and UpdateTuple call this, but coordinate edits do not, which is what
// gives ResetValues something to return to.
void TActiveGPOSMarkData::StoreResetValues() {
  // Copies of another pair must not land on this one's anchors.
  if (!fValueLeft || !fValueRight) {
    fResetLeft.reset();
    fResetRight.reset();
    return;
  }
  fResetLeft = std::make_unique<TOTGPOSAnchor>(*fValueLeft);
  fResetRight = std::make_unique<TOTGPOSAnchor>(*fValueRight);
}

// Has no early exit for an unchanged class. Both sides are rebuilt because both look up their
// anchors by this class.
void TActiveGPOSMarkData::SetAnchorClass(TAnchorClass* aClass) {
  Require(TMarkDataChange::mdcAnchor);
  fAnchorClass = aClass;
  RebuildSide(true);
  RebuildSide(false);
}

void TActiveGPOSMarkData::SetComponentIndex(int32_t aIndex) {
  if (aIndex == fComponentIndex) return;
  fComponentIndex = aIndex;
  Require(TMarkDataChange::mdcValueLeft);
  RebuildSide(true);
  StoreResetValues();
}

void TActiveGPOSMarkData::SetGlyphLeft(TGlyphContainer* aGlyph) {
  if (aGlyph == fGlyphLeft) return;
  Require(TMarkDataChange::mdcGlyphLeft);
  fGlyphLeft = aGlyph;
  Require(TMarkDataChange::mdcRebuildComponentIndex);
  // Reset before the rebuild, which reads it: an index chosen for the former ligature may not
  // exist in the new glyph.
  fComponentIndex = 0;
  RebuildSide(true);
  StoreResetValues();
}

void TActiveGPOSMarkData::SetGlyphRight(TGlyphContainer* aGlyph) {
  if (aGlyph == fGlyphRight) return;
  Require(TMarkDataChange::mdcGlyphRight);
  fGlyphRight = aGlyph;
  RebuildSide(false);
  StoreResetValues();
}

void TActiveGPOSMarkData::SetGroupLeft(TGlyphClass* aGroup) {
  if (aGroup != fGroupLeft) {
    Require(TMarkDataChange::mdcRebuildMarkComboLeft);
    Require(TMarkDataChange::mdcGroupLeft);
    fGroupLeft = aGroup;
  }
  // Runs even when the class is unchanged, so choosing the same class again goes back to its
  // primary glyph.
  SetGlyphLeft(ClassPrimaryGlyph(aGroup));
}

void TActiveGPOSMarkData::SetGroupRight(TGlyphClass* aGroup) {
  if (aGroup != fGroupRight) {
    Require(TMarkDataChange::mdcRebuildMarkComboRight);
    Require(TMarkDataChange::mdcGroupRight);
    fGroupRight = aGroup;
  }
  if (TGlyphContainer* glyph = ClassPrimaryGlyph(aGroup)) {
    // Cleared so that SetAnchorClass does not rebuild this side for the outgoing glyph, and so
    // that SetGlyphRight below does not return early when the new class has the same primary
    // glyph.
    fGlyphRight = nullptr;
    TAnchorClassList* classes = Lookup() ? &Lookup()->FeatureSet()->AnchorClasses() : nullptr;
    // Cursive subtables share the one entry/exit class of the feature set. Otherwise the mark
    // class decides, through its pair.
    SetAnchorClass(fIsCursive && classes ? &classes->EntryExitClass() : PairAnchor(aGroup));
    SetGlyphRight(glyph);
  } else {
    // Without a glyph on the right there is no anchor class either, so the left side loses its
    // shown anchor as well.
    SetAnchorClass(nullptr);
    SetGlyphRight(nullptr);
  }
}

void TActiveGPOSMarkData::AddBase(TGlyphClass* aGroup) {
  TGPOSXXXLookupSub* sub = SubTable();
  if (!sub || !aGroup) return;
  sub->Base().Add(aGroup);
  SetGroupLeft(aGroup);
  Require(TMarkDataChange::mdcRebuildMarkListBox);
  ForceInvalidateTree();
}

void TActiveGPOSMarkData::AddMark(TGlyphClass* aGroup) {
  TGPOSXXXLookupSub* sub = SubTable();
  if (!sub || !aGroup) return;
  // A mark class needs an anchor class to be paired with. If none is current, the first in the
  // list is taken, and one is created only when the list is empty.
  if (!fAnchorClass && fAnchorClasses) {
    if (fAnchorClasses->Count() > 0) {
      fAnchorClass = fAnchorClasses->Items(0);
    } else {
      fAnchorClass = fAnchorClasses->CreateUniqueClass();
      fAnchorClasses->RebuildIds();
      Require(TMarkDataChange::mdcRebuildAnchorCombo);
      Require(TMarkDataChange::mdcAnchor);
      fComponentIndex = 0;
    }
  }
  sub->Mark().Add(aGroup);
  // The pair is added together with the mark class to keep the two lists in step, and before
  // SetGroupRight, which reads the anchor class back from this pair.
  if (TMarkBaseSetAnchorPairList* pairs = Pairs()) pairs->Add(aGroup, fAnchorClass);
  SetGroupRight(aGroup);
  Require(TMarkDataChange::mdcRebuildMarkListBox);
  ForceInvalidateTree();
}

void TActiveGPOSMarkData::ChangeAnchor(TAnchorClass* aAnchorClass) {
  TMarkBaseSetAnchorPairList* pairs = Pairs();
  // A cursive subtable stays on its entry/exit class, so there is nothing to choose.
  if (fIsCursive || !pairs) return;
  SetAnchorClass(aAnchorClass);
  if (!fGroupRight) return;
  // The choice is stored for the whole mark class, not just the shown glyph. A mark class that has
  // no pair yet gets one.
  const int32_t index = pairs->IndexOfMark(fGroupRight);
  if (index >= 0)
    pairs->Items(index)->SetAnchorClass(aAnchorClass);
  else
    pairs->Add(fGroupRight, aAnchorClass);
}

void TActiveGPOSMarkData::ReinitAnchor() {
  if (!Pairs() || !fGroupRight) return;
  // Reads the class back from the stored pair, so that the page follows a pair that was altered
  // elsewhere.
  SetAnchorClass(PairAnchor(fGroupRight));
  Require(TMarkDataChange::mdcRebuildAnchorCombo);
  Require(TMarkDataChange::mdcAnchor);
}

void TActiveGPOSMarkData::DeleteBase() {
  TGPOSXXXLookupSub* sub = SubTable();
  if (!sub || !fGroupLeft) return;
  TGlyphClassReferenceList& bases = sub->Base();
  const int32_t index = bases.IndexOf(fGroupLeft);
  if (index < 0) return;
  bases.Delete(index);
  fGroupLeft = nullptr;
  SetGroupLeft(ItemAfterDelete(bases, index));
  Require(TMarkDataChange::mdcRebuildMarkListBox);
  ForceInvalidateTree();
}

void TActiveGPOSMarkData::DeleteMark() {
  TGPOSXXXLookupSub* sub = SubTable();
  if (!sub || !fGroupRight) return;
  TGlyphClassReferenceList& marks = sub->Mark();
  const int32_t index = marks.IndexOf(fGroupRight);
  if (index < 0) return;
  // The pair goes with its mark class, because the lists match by position. Deleting entry 1 of
  // three moves the third mark class and the third pair to position 1 together; removing only the
  // mark class would give it the wrong anchor class.
  if (TMarkBaseSetAnchorPairList* pairs = Pairs(); pairs && index < pairs->Count()) pairs->Delete(index);
  marks.Delete(index);
  fGroupRight = nullptr;
  SetGroupRight(ItemAfterDelete(marks, index));
  Require(TMarkDataChange::mdcRebuildMarkListBox);
  ForceInvalidateTree();
}

// Which list the selected pointers belong to is known only from fSelectionPart, so it has to be
// set along with the selection. With spNone nothing is deleted, but the selection is still
// emptied.
void TActiveGPOSMarkData::SelectionDelete() {
  TGPOSXXXLookupSub* sub = SubTable();
  if (sub && fSelectionPart == TSelectionPart::spBase) {
    for (void* object : Selection()) sub->Base().Remove(static_cast<TGlyphClass*>(object));
    fGroupLeft = nullptr;
    SetGroupLeft(nullptr);
  } else if (sub && fSelectionPart == TSelectionPart::spMark) {
    for (void* object : Selection()) {
      // Looked up afresh for each object, since every deletion shifts the entries behind it.
      const int32_t index = sub->Mark().IndexOf(static_cast<TGlyphClass*>(object));
      if (index < 0) continue;
      if (TMarkBaseSetAnchorPairList* pairs = Pairs(); pairs && index < pairs->Count()) pairs->Delete(index);
      sub->Mark().Delete(index);
    }
    fGroupRight = nullptr;
    SetGroupRight(nullptr);
  }
  Selection().clear();
  Require(TMarkDataChange::mdcRebuildMarkListBox);
  ForceInvalidateTree();
}

// An anchor stored for the shown master is edited in place. Otherwise the anchor is first created
// in the font, which works only if the current layer is a master; at any other location the call
// changes nothing.
void TActiveGPOSMarkData::SetValueCoord(bool aLeft, int32_t aXCoord, int32_t aYCoord) {
  const auto& instance = aLeft ? fInstanceAnchorLeft : fInstanceAnchorRight;
  // An instance exists only if RebuildSide had a glyph, an anchor class and a lookup, which is why
  // the code below uses them without checking.
  if (!instance) return;
  const int16_t x = ClampToSmallInt(aXCoord), y = ClampToSmallInt(aYCoord);
  TOTGPOSAnchor* shown = aLeft ? fValueLeft : fValueRight;
  if (shown && OnMaster(instance)) {
    // A null anchor is written even if the coordinates match: setting (0, 0) on a null anchor that
    // holds (0, 0) still has to turn it into a real one.
    if (!shown->IsNULL && shown->XCoord == x && shown->YCoord == y) return;
    shown->IsNULL = false;
    shown->XCoord = x;
    shown->YCoord = y;
    Require(aLeft ? TMarkDataChange::mdcValueLeft : TMarkDataChange::mdcValueRight);
    return;
  }
  auto* master = dynamic_cast<TFontMaster*>(BaseLayerInstance().Layer());
  if (!master) return;
  TGlyphContainer* glyph = aLeft ? fGlyphLeft : fGlyphRight;
  TOTGPOSAnchor* anchor = Lookup()->FeatureSet()->Anchors().ForceAnchor(glyph, fAnchorClass, !aLeft,
                                                                        aLeft ? fComponentIndex : 0, master);
  anchor->XCoord = x;
  anchor->YCoord = y;
  // Needed so that the shown pointer moves to the anchor just stored in the font.
  RebuildSide(aLeft);
}

void TActiveGPOSMarkData::SetValueLeftCoord(int32_t aXCoord, int32_t aYCoord) { SetValueCoord(true, aXCoord, aYCoord); }
void TActiveGPOSMarkData::SetValueRightCoord(int32_t aXCoord, int32_t aYCoord) {
  SetValueCoord(false, aXCoord, aYCoord);
}

// Sets coordinates to zero, which differs from AnchorAsNull: an anchor at (0, 0) is still an
// anchor.
void TActiveGPOSMarkData::ClearValues() {
  SetValueLeftCoord(0, 0);
  SetValueRightCoord(0, 0);
}

void TActiveGPOSMarkData::ResetValues() {
  // Both sides or neither. The stored copies are kept, so a reset can be repeated after further
  // edits.
  if (!fValueLeft || !fValueRight || !fResetLeft || !fResetRight) return;
  Require(TMarkDataChange::mdcValueLeft);
  Require(TMarkDataChange::mdcValueRight);
  *fValueLeft = *fResetLeft;
  *fValueRight = *fResetRight;
}

void TActiveGPOSMarkData::AnchorAsNull(bool aLeft) {
  const auto& instance = aLeft ? fInstanceAnchorLeft : fInstanceAnchorRight;
  TOTGPOSAnchor* shown = aLeft ? fValueLeft : fValueRight;
  // Unlike SetValueCoord this creates nothing: a side that has no anchor stored for the shown
  // master is left as it is.
  if (!OnMaster(instance) || !shown) return;
  shown->IsNULL = true;
  RebuildSide(aLeft);
  Require(aLeft ? TMarkDataChange::mdcValueLeft : TMarkDataChange::mdcValueRight);
}

// Gives every glyph of the side's class the shown coordinates, for the current master, anchor
// class and component. With the anchor shown at (250, 700) and a class of three glyphs, all three
// end at (250, 700).
void TActiveGPOSMarkData::Same(bool aLeft) {
  auto* master = dynamic_cast<TFontMaster*>(BaseLayerInstance().Layer());
  TOTGPOSAnchor* shown = aLeft ? fValueLeft : fValueRight;
  TGlyphClass* group = aLeft ? fGroupLeft : fGroupRight;
  if (!master || !shown || !group || !fAnchorClass) return;
  // Taken by value before the loop, because ForceAnchor works on the same store that the shown
  // anchor may lie in.
  const int16_t x = shown->XCoord, y = shown->YCoord;
  TGlyphAnchors& glyphAnchors = Lookup()->FeatureSet()->Anchors();
  for (TGlyphContainer* glyph : AsGlyphContainers(group->Glyphs())) {
    TOTGPOSAnchor* anchor = glyphAnchors.ForceAnchor(glyph, fAnchorClass, !aLeft, aLeft ? fComponentIndex : 0, master);
    anchor->XCoord = x;
    anchor->YCoord = y;
  }
  // The shown anchor may have been one of them; the instance is made anew.
  RebuildSide(aLeft);
  Require(aLeft ? TMarkDataChange::mdcValueLeft : TMarkDataChange::mdcValueRight);
}

// Steps through the pairs like a counter: the mark glyph moves fastest, then the mark class, the
// base glyph and last the base class. With base glyphs A, B and mark classes {m, n} and {o}, the
// order is A-m, A-n, A-o, B-m and so on, if the primary glyph is each class's first. It stops at
// the last pair without wrapping round.
void TActiveGPOSMarkData::SelectNext() {
  TGPOSXXXLookupSub* sub = SubTable();
  if (!sub || !fGroupLeft || !fGroupRight) return;
  const TGlyphClassReferenceList& bases = sub->Base();
  const TGlyphClassReferenceList& marks = sub->Mark();
  const int32_t right = fGroupRight->IndexOfGlyph(fGlyphRight);
  const int32_t left = fGroupLeft->IndexOfGlyph(fGlyphLeft);
  const int32_t markIndex = marks.IndexOf(fGroupRight);
  const int32_t baseIndex = bases.IndexOf(fGroupLeft);
  if (right + 1 < fGroupRight->GlyphCount()) {
    SetGlyphRight(AsGlyphContainer(fGroupRight->Glyphs().Items(right + 1)));
  } else if (markIndex + 1 < marks.Count()) {
    SetGroupRight(marks.Items(markIndex + 1));
  } else if (left + 1 < fGroupLeft->GlyphCount()) {
    SetGlyphLeft(AsGlyphContainer(fGroupLeft->Glyphs().Items(left + 1)));
    // Works with a single mark class too: SetGroupRight goes back to the primary glyph even if the
    // class stays the same.
    if (marks.Count() > 0) SetGroupRight(marks.First());
  } else if (baseIndex + 1 < bases.Count()) {
    SetGroupLeft(bases.Items(baseIndex + 1));
    if (marks.Count() > 0) SetGroupRight(marks.First());
  }
}

// Walks the order of SelectNext backwards and stops at the first pair.
void TActiveGPOSMarkData::SelectPrevious() {
  TGPOSXXXLookupSub* sub = SubTable();
  if (!sub || !fGroupLeft || !fGroupRight) return;
  const TGlyphClassReferenceList& bases = sub->Base();
  const TGlyphClassReferenceList& marks = sub->Mark();
  const int32_t right = fGroupRight->IndexOfGlyph(fGlyphRight);
  const int32_t left = fGroupLeft->IndexOfGlyph(fGlyphLeft);
  const int32_t markIndex = marks.IndexOf(fGroupRight);
  const int32_t baseIndex = bases.IndexOf(fGroupLeft);
  const auto lastMark = [&] {
    if (marks.Count() == 0) return;
    SetGroupRight(marks.Last());
    // Has to follow SetGroupRight, which picks the primary glyph and would overwrite a glyph
    // chosen earlier.
    SetGlyphRight(LastGlyph(marks.Last()));
  };
  if (right > 0) {
    SetGlyphRight(AsGlyphContainer(fGroupRight->Glyphs().Items(right - 1)));
  } else if (markIndex > 0) {
    SetGroupRight(marks.Items(markIndex - 1));
    SetGlyphRight(LastGlyph(fGroupRight));
  } else if (left > 0) {
    SetGlyphLeft(AsGlyphContainer(fGroupLeft->Glyphs().Items(left - 1)));
    lastMark();
  } else if (baseIndex > 0) {
    SetGroupLeft(bases.Items(baseIndex - 1));
    // fGroupLeft is already the previous class here, so this takes the last glyph of the class
    // just entered.
    SetGlyphLeft(LastGlyph(fGroupLeft));
    lastMark();
  }
}

void TActiveGPOSMarkData::ClearChanges() {
  TActiveData::ClearChanges();
  fRequiredAdditionalUpdatesUI = {};
}

void TActiveGPOSMarkData::Init() {
  TActiveData::Init();
  Require(TMarkDataChange::mdcRebuildMarkListBox);
  Require(TMarkDataChange::mdcRebuildAnchorCombo);
  Require(TMarkDataChange::mdcAnchor);
  TGPOSXXXLookupSub* sub = SubTable();
  fAnchorClass = nullptr;
  fPairs = nullptr;
  fIsCursive = false;
  // The kind of subtable decides where the anchor class comes from: a mark subtable supplies
  // pairs, and a cursive one fixes the entry/exit class at once. fPairs points into the subtable,
  // so it has to be fetched again here.
  if (auto* mark = dynamic_cast<TGPOSMarkToXXXLookupSub*>(sub)) {
    fPairs = &mark->Pairs();
  } else if (dynamic_cast<TGPOSCursiveLookupSub*>(sub)) {
    fIsCursive = true;
    fAnchorClass = &Lookup()->FeatureSet()->AnchorClasses().EntryExitClass();
  }
  // Cleared without the writers, which would drop the entry/exit class of a
  // cursive subtable; the controls that showed them are still told.
  if (fGroupLeft) {
    Require(TMarkDataChange::mdcRebuildMarkComboLeft);
    Require(TMarkDataChange::mdcGroupLeft);
  }
  if (fGroupRight) {
    Require(TMarkDataChange::mdcRebuildMarkComboRight);
    Require(TMarkDataChange::mdcGroupRight);
  }
  if (fGlyphLeft) {
    Require(TMarkDataChange::mdcGlyphLeft);
    Require(TMarkDataChange::mdcRebuildComponentIndex);
  }
  if (fGlyphRight) Require(TMarkDataChange::mdcGlyphRight);
  fGroupLeft = fGroupRight = nullptr;
  fGlyphLeft = fGlyphRight = nullptr;
  // Cleared along with the instances below, as the shown anchors may lie inside them.
  fValueLeft = fValueRight = nullptr;
  fResetLeft.reset();
  fResetRight.reset();
  fInstanceAnchorLeft.reset();
  fInstanceAnchorRight.reset();
  fInstanceOutlineLeft.reset();
  fInstanceOutlineRight.reset();
  fComponentIndex = 0;
  fComponentCount = 0;
  if (!sub) return;
  // In a mark subtable no anchor class is known yet, so the left side gets its glyph but no
  // anchor. SetGroupRight then finds the class through the pair and rebuilds both sides. Without
  // any mark class the left anchor stays empty.
  if (sub->Base().Count() > 0) SetGroupLeft(sub->Base().First());
  if (sub->Mark().Count() > 0) SetGroupRight(sub->Mark().First());
}

void TActiveGPOSMarkData::UpdateTuple(TBaseLayer* aLayer) {
  // Comes first because RebuildSide reads the layer through BaseLayerInstance, which belongs to
  // the base class.
  TActiveData::UpdateTuple(aLayer);
  RebuildSide(true);
  RebuildSide(false);
  // The copies are renewed for the new location, so that a reset does not write one master's
  // coordinates into another.
  StoreResetValues();
}

void TActiveGPOSMarkData::AddLayer(TFontMaster* aMaster) {
  Require(TMarkDataChange::mdcValueLeft);
  Require(TMarkDataChange::mdcValueRight);
  if (Lookup() && fAnchorClass) {
    TGlyphAnchors& glyphAnchors = Lookup()->FeatureSet()->Anchors();
    for (const bool left : {true, false}) {
      TGlyphContainer* glyph = left ? fGlyphLeft : fGlyphRight;
      TVarAnchorSet* set = glyph ? glyphAnchors.FindAnchorSet(glyph, fAnchorClass, !left) : nullptr;
      // Only the two shown glyphs are handled, and a glyph with no anchor set for this class is
      // passed over.
      if (!set) continue;
      set->AnchorsLayers().ForceDefault(aMaster);
      // Uses the same index as RebuildSide, component on the left and 0 on the right, so that the
      // rebuild below finds the anchor.
      set->AnchorsLayers().ForceMaster(aMaster)->Anchors().ForceAnchor(left ? fComponentIndex : 0);
    }
  }
  RebuildSide(true);
  RebuildSide(false);
}

void TActiveGPOSMarkData::DeleteLayer(TFontMaster* aMaster) {
  Require(TMarkDataChange::mdcValueLeft);
  Require(TMarkDataChange::mdcValueRight);
  if (Lookup() && fAnchorClass) {
    TGlyphAnchors& glyphAnchors = Lookup()->FeatureSet()->Anchors();
    for (const bool left : {true, false}) {
      TGlyphContainer* glyph = left ? fGlyphLeft : fGlyphRight;
      if (TVarAnchorSet* set = glyph ? glyphAnchors.FindAnchorSet(glyph, fAnchorClass, !left) : nullptr)
        set->AnchorsLayers().DeleteMaster(aMaster);
    }
  }
  // The current instances may refer to the layer just deleted, so both sides are fetched again.
  RebuildSide(true);
  RebuildSide(false);
}

// Left glyph first, then right: base A with mark acutecomb gives "/A/acutecomb". With either glyph
// missing the text is empty.
QString TActiveGPOSMarkData::SelectionToPreviewText() {
  if (!fGlyphLeft || !fGlyphRight) return QString();
  return QLatin1Char('/') + fGlyphLeft->Name() + QLatin1Char('/') + fGlyphRight->Name();
}

}  // namespace qm
