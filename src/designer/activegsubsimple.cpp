/*
 * Keeps the editing state for one substitution subtable: the selected rule, the primary glyph of
 * its first input and output class, and a cached list of glyph pairs. A newly chosen rule goes
 * through Select, which marks the cached pairs stale and refreshes both glyphs; edits inside the
 * selected rule are reported through InputChanged or OutputChanged. What the page has to refresh
 * is collected as flags that stay set until ClearChanges. Init drops the state and starts again
 * from the subtable's first rule.
 */
#include "designer/activegsubsimple.h"

#include <algorithm>

#include "document/glyphcontainer.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.lookup.h"
#include "layout/otlf.gsub.simple.h"
#include "layout/otlf.gsub.simplebase.h"
#include "layout/otlf.lookuptypes.h"

namespace qm {

namespace {

TGlyphContainer* FirstPrimary(const TGlyphClassReferenceList& aList) {
  return aList.Count() > 0 ? ClassPrimaryGlyph(aList.First()) : nullptr;
}

}  // namespace

// Null without a lookup, and also when the current subtable is of another kind, because the cast
// then fails. Callers test the result before they touch the rules.
TAbstractGSUBSimpleLookupSub* TActiveGSUBSimpleData::SubTable() const {
  return Lookup() ? dynamic_cast<TAbstractGSUBSimpleLookupSub*>(LookupSub()) : nullptr;
}

const std::vector<TFlatListItem>& TActiveGSUBSimpleData::SingleSubsList() {
  if (fValidSingleSubsList) return fSingleSubsList;
  // Set before the checks below, so that an empty result is cached too and is not worked out again
  // until something clears the flag.
  fValidSingleSubsList = true;
  fSingleSubsList.clear();
  if (!fSelectedItem || fSelectedItem->Input().Count() == 0 || fSelectedItem->Output().Count() == 0 || !Lookup() ||
      Lookup()->GetInternalLookupType() != lookuptype::SingleSubstitution)
    return fSingleSubsList;
  const TGlyphList& in = fSelectedItem->Input().First()->Glyphs();
  const TGlyphList& out = fSelectedItem->Output().First()->Glyphs();
  // Inputs a, b, c with the single output x give a-x, b-x and c-x. Three inputs with two outputs
  // take the other branch and give two pairs, leaving out the third input.
  if (in.Count() > 1 && out.Count() == 1) {
    for (TGlyphContainer* glyph : AsGlyphContainers(in)) fSingleSubsList.push_back({glyph, AsGlyphContainer(out.Items(0))});
  } else {
    for (int32_t i = 0; i < std::min(in.Count(), out.Count()); ++i) fSingleSubsList.push_back({in.Items(i), out.Items(i)});
  }
  return fSingleSubsList;
}

// Does its work even when the rule is already selected, which SetSelectedItem would skip. A null
// rule clears both glyphs.
void TActiveGSUBSimpleData::Select(TGSUBSimpleItem* aItem) {
  fSelectedItem = aItem;
  Require(TSubSingleDataChange::dcSelectedItem);
  Require(TSubSingleDataChange::dcRebuildPairCombos);
  fValidSingleSubsList = false;
  SetGlyphInput(aItem ? FirstPrimary(aItem->Input()) : nullptr);
  SetGlyphOutput(aItem ? FirstPrimary(aItem->Output()) : nullptr);
}

void TActiveGSUBSimpleData::SetSelectedItem(TGSUBSimpleItem* aItem) {
  if (aItem != fSelectedItem) Select(aItem);
}

void TActiveGSUBSimpleData::SetGlyphInput(TGlyphContainer* aGlyph) {
  fGlyphInput = aGlyph;
  Require(TSubSingleDataChange::dcGlyphInput);
}

void TActiveGSUBSimpleData::SetGlyphOutput(TGlyphContainer* aGlyph) {
  fGlyphOutput = aGlyph;
  Require(TSubSingleDataChange::dcGlyphOutput);
}

void TActiveGSUBSimpleData::AddItem(TGSUBSimpleItem* aItem) {
  TAbstractGSUBSimpleLookupSub* sub = SubTable();
  if (!sub || !aItem) return;
  sub->Items().Add(aItem);
  sub->SortItems();
  SetSelectedItem(aItem);
  Require(TSubSingleDataChange::dcRebuildListBox);
  ForceInvalidateTree();
}

void TActiveGSUBSimpleData::DeleteSelectedItem() {
  TAbstractGSUBSimpleLookupSub* sub = SubTable();
  if (!sub || !fSelectedItem) return;
  TGSUBSimpleList& items = sub->Items();
  // Taken while the rule is still in the list: the index is needed both to delete it and to choose
  // what is selected next.
  const int32_t index = items.IndexOf(fSelectedItem);
  if (index < 0) return;
  // The deleted rule is freed: nothing may compare with it afterwards.
  fSelectedItem = nullptr;
  items.Delete(index);
  // Select is called directly because fSelectedItem is already null: if no rule is left to select,
  // SetSelectedItem would see null against null and keep the deleted rule's glyphs and pairs.
  Select(ItemAfterDelete(items, index));
  Require(TSubSingleDataChange::dcRebuildListBox);
  ForceInvalidateTree();
}

void TActiveGSUBSimpleData::SelectionDelete() {
  TAbstractGSUBSimpleLookupSub* sub = SubTable();
  if (!sub) return;
  // The selection holds untyped pointers, so its entries must be TGSUBSimpleItem pointers while
  // this page is active.
  for (void* object : Selection()) sub->Items().Remove(static_cast<TGSUBSimpleItem*>(object));
  Selection().clear();
  fSelectedItem = nullptr;
  Select(nullptr);
  Require(TSubSingleDataChange::dcRebuildListBox);
  ForceInvalidateTree();
}

void TActiveGSUBSimpleData::InputChanged() {
  Require(TSubSingleDataChange::dcGlyphInput);
  if (TAbstractGSUBSimpleLookupSub* sub = SubTable()) sub->SortItems();
  ForceRebuildSelectedItem();
}

void TActiveGSUBSimpleData::OutputChanged() {
  Require(TSubSingleDataChange::dcGlyphOutput);
  if (TAbstractGSUBSimpleLookupSub* sub = SubTable()) sub->SortItems();
  ForceRebuildSelectedItem();
}

// The rule is the same object with other contents, so SetSelectedItem would notice nothing. The
// cached pairs are therefore dropped here by hand.
void TActiveGSUBSimpleData::ForceRebuildSelectedItem() {
  Require(TSubSingleDataChange::dcRebuildPairCombos);
  fValidSingleSubsList = false;
  ForceInvalidateTree();
  Require(TSubSingleDataChange::dcRebuildListBox);
  ForceRepaint();
}

void TActiveGSUBSimpleData::SetFlags(uint16_t aFlags) {
  TActiveData::SetFlags(aFlags);
  Require(TSubSingleDataChange::dcRepaintListBox);
  Require(TSubSingleDataChange::dcRebuildPairCombos);
}

void TActiveGSUBSimpleData::ClearChanges() {
  TActiveData::ClearChanges();
  fRequiredAdditionalUpdatesUI = {};
}

void TActiveGSUBSimpleData::Init() {
  TActiveData::Init();
  Require(TSubSingleDataChange::dcRebuildListBox);
  Require(TSubSingleDataChange::dcRebuildPairCombos);
  fSingleSubsList.clear();
  fValidSingleSubsList = false;
  fSelectedItem = nullptr;
  fGlyphInput = fGlyphOutput = nullptr;
  // Runs after the fields are cleared, so an empty or missing subtable leaves no rule and no
  // glyphs selected.
  if (TAbstractGSUBSimpleLookupSub* sub = SubTable(); sub && sub->Items().Count() > 0) Select(sub->Items().First());
}

// Builds slash-separated glyph names from the input side only. A ligature rule whose input classes
// have the primary glyphs f and i gives "/f/i", while the other kinds use just their first input
// class. A class without a primary glyph adds nothing.
QString TActiveGSUBSimpleData::SelectionToPreviewText() {
  if (!fSelectedItem || !Lookup()) return QString();
  QString text;
  const auto add = [&text](const TGlyphClass* aClass) {
    if (TGlyphContainer* glyph = ClassPrimaryGlyph(aClass)) text += QLatin1Char('/') + glyph->Name();
  };
  switch (Lookup()->GetInternalLookupType()) {
    case lookuptype::SingleSubstitution:
    case lookuptype::MultipleSubstitution:
    case lookuptype::Alternate:
      if (fSelectedItem->Input().Count() > 0) add(fSelectedItem->Input().First());
      break;
    case lookuptype::Ligature:
      for (const TGlyphClass* input : fSelectedItem->Input()) add(input);
      break;
    default:
      break;
  }
  return text;
}

}  // namespace qm
