/*
 * Two owning lists serve a font writer: the tables, held in byte-wise tag order, and the
 * code-point mappings. Look-ups by tag walk the table list through IndexOf, and the by-name forms
 * of delete and extract build on that index. The write order is a separate list of borrowed
 * pointers with directory indices, so InitialisePreferredTableOffsetOrder belongs after the last
 * add or removal. For the mappings, SortTheMappings has to run before RemoveRepeatedCharacters.
 */
#include "tables/fonttables.h"

#include <algorithm>

#include "fontdata/fontdata.streams.h"
#include "foundation/utils.exceptions.h"

namespace qm {

namespace {

// Byte-wise order of the blank-padded tag, the order of an sfnt directory.
uint32_t TagKey(const TTag& aTag) { return TagToUInt32(aTag); }

}  // namespace

const TPreferredTableOffsetOrderItem& TPreferredTableOffsetOrder::Get(int32_t aIndex) const {
  CheckListIndex(aIndex, Count());
  return fItems[size_t(aIndex)];
}

// The whole list is checked for an equal tag before anything is inserted, so a refused table
// leaves the list as it was.
TFontTable* TFontTables::Add(std::unique_ptr<TFontTable> aTable) {
  const TTag tag = aTable->TableTag();
  const uint32_t key = TagKey(tag);
  size_t at = fTables.size();
  for (size_t i = 0; i < fTables.size(); ++i) {
    const uint32_t other = TagKey(fTables[i]->TableTag());
    if (other == key) RaiseFontExceptionFmt(QStringLiteral("Table %s already exists!"), {TagToString(tag)});
    // The first larger key fixes the place, and at == size() means none was met yet. With 'cmap',
    // 'head' and 'loca' listed, 'glyf' gets place 1.
    if (other > key && at == fTables.size()) at = i;
  }
  // Taken before the move below, which leaves aTable empty.
  TFontTable* result = aTable.get();
  fTables.insert(fTables.begin() + std::ptrdiff_t(at), std::move(aTable));
  return result;
}

TFontTable* TFontTables::Get(int32_t aIndex) const {
  CheckListIndex(aIndex, Count());
  return fTables[size_t(aIndex)].get();
}

int32_t TFontTables::IndexOf(const TTag& aTag) const {
  for (size_t i = 0; i < fTables.size(); ++i)
    if (SameTag(fTables[i]->TableTag(), aTag)) return int32_t(i);
  return -1;
}

// Null for an absent tag, where Get raises for a bad index.
TFontTable* TFontTables::TableByName(const TTag& aTag) const {
  const int32_t i = IndexOf(aTag);
  return i < 0 ? nullptr : fTables[size_t(i)].get();
}

// Destroys the table, so pointers handed out earlier, those in fOrder included, dangle afterwards.
void TFontTables::Delete(int32_t aIndex) {
  CheckListIndex(aIndex, Count());
  fTables.erase(fTables.begin() + aIndex);
}

void TFontTables::DeleteTableByName(const TTag& aTag) {
  const int32_t i = IndexOf(aTag);
  if (i >= 0) Delete(i);
}

// Ownership passes to the caller; the erase then removes only the emptied slot.
std::unique_ptr<TFontTable> TFontTables::Extract(int32_t aIndex) {
  CheckListIndex(aIndex, Count());
  std::unique_ptr<TFontTable> result = std::move(fTables[size_t(aIndex)]);
  fTables.erase(fTables.begin() + aIndex);
  return result;
}

std::unique_ptr<TFontTable> TFontTables::ExtractTableByName(const TTag& aTag) {
  const int32_t i = IndexOf(aTag);
  return i < 0 ? nullptr : Extract(i);
}

void TFontTables::Clear() {
  fOrder.Clear();
  fTables.clear();
}

void TFontTables::RemoveEmptyTables() {
  fTables.erase(std::remove_if(fTables.begin(), fTables.end(),
                               [](const std::unique_ptr<TFontTable>& t) { return t->IsEmpty(); }),
                fTables.end());
}

// With 'cmap', 'glyf', 'head' listed and aTags "head", "cmap", the order becomes head (index 2),
// cmap (0), glyf (1). A tag without a table is passed over.
void TFontTables::InitialisePreferredTableOffsetOrder(const QStringList& aTags) {
  fOrder.Clear();
  std::vector<bool> placed(fTables.size(), false);
  for (const QString& text : aTags)
    for (size_t i = 0; i < fTables.size(); ++i)
      if (!placed[i] && TagToString(fTables[i]->TableTag()) == text) {
        // The mark keeps a table from being listed twice when aTags repeats its tag.
        placed[i] = true;
        fOrder.Add({fTables[i].get(), uint16_t(i)});
      }
  for (size_t i = 0; i < fTables.size(); ++i)
    if (!placed[i]) fOrder.Add({fTables[i].get(), uint16_t(i)});
}

const TCharacterToGlyphIndexMapping& TCharacterToGlyphIndexMappings::Get(int32_t aIndex) const {
  CheckListIndex(aIndex, Count());
  return fItems[size_t(aIndex)];
}

TCharacterToGlyphIndexMapping& TCharacterToGlyphIndexMappings::Get(int32_t aIndex) {
  CheckListIndex(aIndex, Count());
  return fItems[size_t(aIndex)];
}

void TCharacterToGlyphIndexMappings::Delete(int32_t aIndex) {
  CheckListIndex(aIndex, Count());
  fItems.erase(fItems.begin() + aIndex);
}

// Stability matters to RemoveRepeatedCharacters: if 65 was added for glyph 3 and then for glyph 7,
// glyph 3 stays in front and survives.
void TCharacterToGlyphIndexMappings::SortTheMappings() {
  const auto byCharacter = [](const TCharacterToGlyphIndexMapping& a, const TCharacterToGlyphIndexMapping& b) {
    return a.Character < b.Character;
  };
  // Each save sorts: the mappings are mostly in order already.
  if (!std::is_sorted(fItems.begin(), fItems.end(), byCharacter))
    std::stable_sort(fItems.begin(), fItems.end(), byCharacter);
}

void TCharacterToGlyphIndexMappings::RemoveRepeatedCharacters() {
  // std::unique compares neighbours only, so repeats in an unsorted list would remain.
  fItems.erase(std::unique(fItems.begin(), fItems.end(),
                           [](const TCharacterToGlyphIndexMapping& a, const TCharacterToGlyphIndexMapping& b) {
                             return a.Character == b.Character;
                           }),
               fItems.end());
}

}  // namespace qm
