#pragma once
// The Coverage table: an ordered list of 16-bit glyph ids whose position is
// the coverage index. Reads both binary formats in file order and writes the
// smaller of the two; a tie goes to the range format.
#include <cstdint>
#include <functional>
#include <vector>

#include "foundation/classes.streams.h"

namespace qm {

class TOpenTypeFeatureSet;

// An ordered, growable list of glyph ids; keeps insertion order and duplicates.
class TGlyphIdList {
 public:
  virtual ~TGlyphIdList() = default;

  int32_t Count() const { return int32_t(fItems.size()); }
  uint16_t Item(int32_t aIndex) const;
  uint16_t operator[](int32_t aIndex) const { return Item(aIndex); }
  void SetItem(int32_t aIndex, uint16_t aGlyphId);
  void Add(uint16_t aGlyphId) { fItems.push_back(aGlyphId); }
  void Clear() { fItems.clear(); }
  int32_t IndexOf(uint16_t aGlyphId) const;
  // A stable sort with a "less" comparer.
  void Sort(const std::function<bool(uint16_t, uint16_t)>& aLess);
  const std::vector<uint16_t>& Items() const { return fItems; }
  bool operator==(const TGlyphIdList& aOther) const { return fItems == aOther.fItems; }

 protected:
  std::vector<uint16_t> fItems;
};

class TOpenTypeCoverageTable : public TGlyphIdList {
 public:
  explicit TOpenTypeCoverageTable(TOpenTypeFeatureSet* aFeatureSet = nullptr) : fFeatureSet(aFeatureSet) {}

  TOpenTypeFeatureSet* FeatureSet() const { return fFeatureSet; }

  // Replaces the content by the Coverage table at the stream position.
  // Raises EOTLFTableReaderException (with the format and the table's
  // position) for a format other than 1 and 2, a truncated glyph array and
  // ranges that name more glyphs than a font can have; a truncated range
  // array leaves the table empty.
  void LoadFromStream(TStream& aStream);
  // Appends a bare glyph array (count, ids); with aStartWithSecondGlyph the
  // count includes a first glyph that the array does not store.
  void LoadFromStreamFormat1(TStream& aStream, bool aStartWithSecondGlyph);
  // The smaller encoding (format 1 only when strictly smaller). The ids must
  // be strictly ascending: anything else raises EOTLFTableWriterException,
  // as does a list of more than 65,535 ids.
  void SaveToStream(TStream& aStream) const;
  void SaveToStreamFormat1(TStream& aStream) const;

  void SortByGlyphIndex();
  void AddUnique(uint16_t aGlyphIndex);

 private:
  void CheckWritable() const;

  TOpenTypeFeatureSet* fFeatureSet;  // not owned
};

}  // namespace qm
