#pragma once
// The editable rule of the single, multiple, alternate and ligature
// substitutions: a sequence of input glyph classes mapped to a sequence of
// output glyph classes, and the owning rule list with its ordering,
// duplicate removal, glyph-level expansion, glyph deletion and stream forms.
#include <cstdint>
#include <memory>

#include "fontdata/fontdata.enumset.h"
#include "fontdata/fontdata.scripttags.h"
#include "layout/featureset.editserial.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.lists.h"
#include "layout/featureset.objects.h"

namespace qm {

enum class TGSUBSimpleItemType : uint8_t { sitInvalid, sitSingle, sitMultiple, sitAlternate, sitLigature };
QM_ENUM_LAST(TGSUBSimpleItemType, sitLigature)

enum class TGSUBSimpleItemFlag : uint8_t { sifMarkedForDeletion, sifMarkedAsAlternate };
QM_ENUM_LAST(TGSUBSimpleItemFlag, sifMarkedAsAlternate)
using TGSUBSimpleItemFlags = TEnumSet<TGSUBSimpleItemFlag>;

// The kind of a list whose rules so far have aCombined and whose next rule
// has aNext: single rules join multiple and ligature lists, alternates mix
// with nothing.
TGSUBSimpleItemType CombineGSUBItemTypes(TGSUBSimpleItemType aCombined, TGSUBSimpleItemType aNext);

// Above this many glyph combinations a rule is not expanded to glyph level.
inline constexpr int64_t kMaxGlyphCombinations = 1 << 20;

class TGSUBSimpleItem : public TAbstractFeatureSetObject {
  QM_FEATURESET_OBJECT(TGSUBSimpleItem)

 public:
  explicit TGSUBSimpleItem(TOpenTypeFeatureSet* aFeatureSet);
  ~TGSUBSimpleItem() override;

  TGlyphClassReferenceList& Input() const { return fInput; }
  TGlyphClassReferenceList& Output() const { return fOutput; }
  // The position when the list was last numbered; -1 marks a duplicate.
  int32_t ItemIndex() const { return fItemIndex; }
  void SetItemIndex(int32_t aIndex) { fItemIndex = aIndex; }
  TGSUBSimpleItemFlags Flags() const { return fFlags; }
  void SetFlags(TGSUBSimpleItemFlags aFlags) { fFlags = aFlags; }
  TGSUBSimpleItemType ItemType() const { return GetItemType(); }

  TGSUBSimpleItemType GetItemType() const;
  bool Matches(const TGSUBSimpleItem* aItem) const;
  bool MatchesInput(const TGSUBSimpleItem* aItem) const;
  bool IsDeleting() const;
  // A position without a class (an unresolved reference).
  bool HasInvalidClass() const;
  void ReferenceClasses(bool aIncludeSingle);
  // The product of the input (output) classes' glyph counts, at most
  // kMaxGlyphCombinations + 1.
  int64_t InputCombinations() const;
  int64_t OutputCombinations() const;

  void LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) override;
  void SaveToProjectStreamQM14(TStream& aStream) override;

 private:
  // First: they fill the word the base ends in.
  TGSUBSimpleItemFlags fFlags;
  int32_t fItemIndex = 0;
  // Held in place: a font has thousands of rules, each copied per export.
  // The const rule hands its lists out for editing.
  mutable TGlyphClassReferenceList fInput;
  mutable TGlyphClassReferenceList fOutput;
};

class TGSUBSimpleList : public TFeatureSetObjectList<TGSUBSimpleItem> {
 public:
  TGSUBSimpleList(TOpenTypeFeatureSet* aFeatureSet, bool aOwnsObjects)
      : TFeatureSetObjectList<TGSUBSimpleItem>(aFeatureSet, aOwnsObjects) {}

  TGSUBSimpleItemType ItemType() const { return GetItemType(); }
  TGSUBSimpleItemType GetItemType() const;
  bool InputExists(const TGSUBSimpleItem* aItem) const;
  // Copies of the source's rules, classes mapped by id into this set.
  void AssignItems(const TGSUBSimpleList& aSource);
  // Takes every rule of aItems over, in order; aItems is left empty.
  void AssignMove(TGSUBSimpleList& aItems);
  // The script most input glyphs have, counted each time a glyph stands at
  // an input position; the first seen wins a tie; ScriptUnknown without any.
  TOpenTypeScriptTag GetBestInputScript() const;
  void RebuildItemIndexes();
  // Stable sort by first input glyph, longer inputs first, then the
  // following glyphs, then ItemIndex; then, in a separate pass, every rule
  // equal to an earlier one gets ItemIndex -1. The first of equal rules
  // survives.
  void SortByGlyphIndex();
  void DeleteMarkedItems();
  void PrepareForFontSave();
  // Appends one rule per combination of input glyphs (Algorithms of the
  // glyph-level expansion); with aFirstOutputOnly every rule takes the
  // first glyph of each output class.
  void AddExpanded(const TGSUBSimpleItem* aItem, bool aFirstOutputOnly);
  // Empties the list and fills it with the glyph-level rules of aItem, or
  // leaves it empty when there is nothing to expand.
  void BuildFlattened(const TGSUBSimpleItem* aItem);
  int32_t Deleting() const;
  void DeleteItemsWithDeletingGlyphs();
  // Replaces the rules that a pending glyph deletion touches by their
  // glyph-level rules without the deleted glyphs, at the rule's place.
  void DeleteMarkedGlyphs();
  void ReferenceClasses(bool aIncludeSingle);
  void RemoveInvalidItems();

  void LoadFromProjectStream(TStream& aStream, int32_t aVersion) override;
  void SaveToProjectStream(TStream& aStream) override;
  // The records of the rules a pending glyph deletion replaces or deletes.
  void SaveToUndoStreamGlyphsDel(TStream& aStream);
  void LoadFromUndoStream(TStream& aStream) override;

 protected:
  void ItemsChanged(TGSUBSimpleItem*) override { LayoutEdited(FeatureSet()); }

 private:
  // Whether a glyph deletion touches the rule; aSurvivors receives the
  // number of glyph-level rules that stay.
  bool TouchedByDeletion(const TGSUBSimpleItem* aItem, TGSUBSimpleList& aFlat, int32_t& aSurvivors) const;
};

// A plain list of rules that live elsewhere.
class TGSUBSimpleReferenceList : public TFeatureSetReferenceList<TGSUBSimpleItem> {
 public:
  using TFeatureSetReferenceList<TGSUBSimpleItem>::TFeatureSetReferenceList;
};

}  // namespace qm
