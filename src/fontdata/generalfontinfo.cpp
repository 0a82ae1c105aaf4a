/*
 * Keeps a list of font descriptions whose names are trimmed as they are set, and can drop entries
 * that repeat an earlier family, weight and italic setting.
 */
#include "fontdata/generalfontinfo.h"

#include "foundation/utils.exceptions.h"
#include "foundation/utils.format.h"

namespace qm {

void TGeneralFontInfoItem::SetFontNameForRegistry(const QString& aValue) { FFontNameForRegistry = Trim(aValue); }
void TGeneralFontInfoItem::SetFontStyle(const QString& aValue) { FFontStyle = Trim(aValue); }
void TGeneralFontInfoItem::SetFullFontName(const QString& aValue) { FFullFontName = Trim(aValue); }
void TGeneralFontInfoItem::SetPreferredFontFamilyName(const QString& aValue) {
  FPreferredFontFamilyName = Trim(aValue);
}
void TGeneralFontInfoItem::SetPreferredFontStyle(const QString& aValue) { FPreferredFontStyle = Trim(aValue); }

// The list owns the new item; the returned pointer is valid until that item is removed.
TGeneralFontInfoItem* TGeneralFontInfoList::Add() {
  fItems.push_back(std::make_unique<TGeneralFontInfoItem>());
  return fItems.back().get();
}

TGeneralFontInfoItem* TGeneralFontInfoList::GetGeneralFontInfo(int aIndex) const {
  CheckListIndex(aIndex, Count());
  return fItems[static_cast<size_t>(aIndex)].get();
}

void TGeneralFontInfoList::Delete(int aIndex) {
  CheckListIndex(aIndex, Count());
  fItems.erase(fItems.begin() + aIndex);
}

void TGeneralFontInfoList::RemoveFNTDuplicates() {
  // Runs from the end so that erasing an entry does not shift those still to be checked. The first
  // of equal entries survives: A, B, A becomes A, B.
  for (int i = Count() - 1; i >= 1; --i) {
    const TGeneralFontInfoItem& later = *fItems[static_cast<size_t>(i)];
    for (int j = 0; j < i; ++j) {
      const TGeneralFontInfoItem& earlier = *fItems[static_cast<size_t>(j)];
      if (earlier.FontFamilyName() == later.FontFamilyName() && earlier.Weight == later.Weight &&
          earlier.Italic == later.Italic) {
        fItems.erase(fItems.begin() + i);
        // The erase has destroyed the item that later refers to, so the inner loop must stop here.
        break;
      }
    }
  }
}

}  // namespace qm
