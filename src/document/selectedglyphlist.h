#pragma once
// A set of glyph indexes: the glyphs selected in a font window, and the
// working set that actions, dialogs and threads pass around. Kept ascending
// so that membership is a binary search; stored as its integer list.
#include <cstdint>

#include "foundation/lists.integerlist.h"

namespace qm {

class TSelectedGlyphList {
 public:
  TSelectedGlyphList();
  TSelectedGlyphList(const TSelectedGlyphList&) = delete;
  TSelectedGlyphList& operator=(const TSelectedGlyphList&) = delete;

  void Clear();
  int32_t Count() const { return fIntegerList.Count(); }
  // Raises EListError outside 0 .. Count() - 1. After Assign or LoadFromStream
  // the order is the source's until the next look-up sorts the list.
  int32_t GetItems(int32_t aIndex) const { return fIntegerList.Items(aIndex); }

  // Sorts when needed; aFoundIndex is the position of the index, or where it
  // would be inserted.
  bool Find(int32_t aGlyphIndex, int32_t& aFoundIndex);
  bool GetSelected(int32_t aGlyphIndex);
  void SetSelected(int32_t aGlyphIndex, bool aValue);
  void SelectSingleGlyph(int32_t aGlyphIndex);
  // Removes the last aCount entries (all when there are fewer).
  void DeleteLast(int32_t aCount);
  void Exclude(TSelectedGlyphList& aSource);
  void Assign(const TSelectedGlyphList& aSource);

  // A 32-bit count, then each index, little-endian, in list order.
  void SaveToStream(TStream& aStream) const { fIntegerList.SaveToStream(aStream); }
  void LoadFromStream(TStream& aStream) { fIntegerList.LoadFromStream(aStream); }

 private:
  // Tells the selection when an index is added, which may break the order.
  class TNotifyingList : public TIntegerList {
   public:
    explicit TNotifyingList(TSelectedGlyphList& aOwner) : fOwner(aOwner) {}

   protected:
    void Notify(int32_t aValue, TListNotification aAction) override;

   private:
    TSelectedGlyphList& fOwner;
  };

  void EnsureSorted();

  bool fSorted = true;
  TNotifyingList fIntegerList{*this};
};

}  // namespace qm
