#pragma once
// The legacy 'kern' table: a flat list of kerning pairs by glyph index, read
// from imported fonts (the first format-0 subtable) and written as one
// format-0 subtable.
#include <memory>
#include <vector>

#include "fontdata/fontdata.records.h"
#include "fontdata/tablebase.h"

namespace qm {

class TSelectedGlyphList;

class TTableKern : public TFontTable {
 public:
  static constexpr const char* ClassName() { return "TTableKern"; }
  static constexpr int32_t cMaxPairs = 65535;

  // Any tag but "kern" raises FontException "Creating Fonttable TTableKern with tag <tag>".
  explicit TTableKern(const TTag& aTableTag);
  ~TTableKern() override;

  uint16_t Version = 0;

  // Appends the pair and marks the list unsorted; false (and nothing added)
  // once the list holds cMaxPairs pairs.
  bool AddKerningPairNew(uint16_t aLeft, uint16_t aRight, int16_t aValue);
  TKerningPairEx* Get(int32_t aIndex) const;
  int32_t GetCount() const { return static_cast<int32_t>(fKerningPairListNew.size()); }
  bool IsEmpty() const override { return fKerningPairListNew.empty(); }
  void Clear();
  void Remove(const TKerningPairEx* aPair);
  // The first pair of these glyphs, -1 when none.
  int32_t KerningPairIndex(uint16_t aLeft, uint16_t aRight) const;
  // By left, then right glyph; pairs of equal glyphs keep their order.
  void SortPairs() const;
  // Sorts, then keeps only the first pair of each left and right glyph, with a warning per removal.
  void RemoveDuplicates();

  // The sfnt form. Reading reports what it skips or finds wrong to the warning collector.
  void LoadFromStream(TStream& aStream) override;
  void SaveToStream(TStream& aStream) const override;

  // A big-endian uint16 count, then left, right and value per pair.
  void LoadKerningPairsFromStream(TStream& aStream);
  // The same form with the pairs, last first, that touch a selected glyph.
  void SaveKerningPairsToStream(TStream& aStream, TSelectedGlyphList& aSelection) const;

 private:
  void ReadFormat0(TStream& aStream);

  // Writing sorts the pairs first; the order is not part of what the table holds.
  mutable std::vector<std::unique_ptr<TKerningPairEx>> fKerningPairListNew;
  mutable bool fPairsAreSorted = true;
};

}  // namespace qm
