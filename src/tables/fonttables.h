#pragma once
// The sfnt table objects of one font, one per tag, kept sorted by tag as the
// table directory needs them, with the order in which a writer lays out
// their data; and the owning list of code-point mappings the 'cmap'
// subtables build on.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

#include "fontdata/fontdata.records.h"
#include "fontdata/tablebase.h"

namespace qm {

// One table in write order.
struct TPreferredTableOffsetOrderItem {
  TFontTable* FontTable = nullptr;  // not owned
  uint16_t OffsetTableIndex = 0;    // its record's place in the tag-sorted directory
};

class TPreferredTableOffsetOrder {
 public:
  void Add(const TPreferredTableOffsetOrderItem& aItem) { fItems.push_back(aItem); }
  // Raises EListError outside the list.
  const TPreferredTableOffsetOrderItem& Get(int32_t aIndex) const;
  int32_t Count() const { return int32_t(fItems.size()); }
  void Clear() { fItems.clear(); }

 private:
  std::vector<TPreferredTableOffsetOrderItem> fItems;
};

class TFontTables {
 public:
  TFontTables() = default;
  TFontTables(const TFontTables&) = delete;
  TFontTables& operator=(const TFontTables&) = delete;

  // Inserted in tag order (byte-wise); a tag already listed raises
  // FontException "Table %s already exists!" and the caller keeps the table.
  TFontTable* Add(std::unique_ptr<TFontTable> aTable);
  // Raises EListError outside the list.
  TFontTable* Get(int32_t aIndex) const;
  int32_t Count() const { return int32_t(fTables.size()); }
  // Tags shorter than four characters are padded with blanks before comparing.
  TFontTable* TableByName(const TTag& aTag) const;
  template <class T>
  T* TableAs(const TTag& aTag) const {
    return dynamic_cast<T*>(TableByName(aTag));
  }
  int32_t IndexOf(const TTag& aTag) const;

  void Delete(int32_t aIndex);
  void DeleteTableByName(const TTag& aTag);
  std::unique_ptr<TFontTable> Extract(int32_t aIndex);
  std::unique_ptr<TFontTable> ExtractTableByName(const TTag& aTag);
  // Also clears the preferred order.
  void Clear();
  // Removes the tables whose IsEmpty answers true, keeping the others' order.
  void RemoveEmptyTables();

  // The tables whose tag text equals one of aTags exactly, in the order of
  // aTags, then every other table in tag order. Valid until the list changes.
  void InitialisePreferredTableOffsetOrder(const QStringList& aTags);
  const TPreferredTableOffsetOrder& PreferredTableOffsetOrder() const { return fOrder; }

 private:
  std::vector<std::unique_ptr<TFontTable>> fTables;
  TPreferredTableOffsetOrder fOrder;
};

// An owning list of code-point mappings.
class TCharacterToGlyphIndexMappings {
 public:
  void Add(const TCharacterToGlyphIndexMapping& aMapping) { fItems.push_back(aMapping); }
  // Raises EListError outside the list.
  const TCharacterToGlyphIndexMapping& Get(int32_t aIndex) const;
  TCharacterToGlyphIndexMapping& Get(int32_t aIndex);
  int32_t Count() const { return int32_t(fItems.size()); }
  void Delete(int32_t aIndex);
  void Clear() { fItems.clear(); }
  void Reserve(int32_t aCount) { fItems.reserve(size_t(std::max(aCount, 0))); }
  // By character; mappings with equal characters keep their order.
  void SortTheMappings();
  // Once sorted: of the mappings of one character only the first stays, the
  // one a look-up finds.
  void RemoveRepeatedCharacters();
  std::vector<TCharacterToGlyphIndexMapping>& Items() { return fItems; }
  const std::vector<TCharacterToGlyphIndexMapping>& Items() const { return fItems; }

 private:
  std::vector<TCharacterToGlyphIndexMapping> fItems;
};

}  // namespace qm
