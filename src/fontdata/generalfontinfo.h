#pragma once
// What a quick look at a font file yields for one font (one item per member
// of a collection): its names, its style class and its kind.
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

#include "fontdata/fontdata.types.h"

namespace qm {

class TGeneralFontInfoItem {
 public:
  const QString& FullFontNameKnownByWindows() const { return FFullFontNameKnownByWindows; }
  const QString& PreferredFontFamilyName() const { return FPreferredFontFamilyName; }
  const QString& FontNameForRegistry() const { return FFontNameForRegistry; }
  const QString& FontFamilyName() const { return FFontFamilyName; }
  const QString& PreferredFontStyle() const { return FPreferredFontStyle; }
  const QString& FontStyle() const { return FFontStyle; }
  const QString& FullFontName() const { return FFullFontName; }
  const QString& Copyright() const { return FCopyright; }
  TFontDataType FVFontType() const { return FFVFontType; }

  // Blanks and control characters around the text are removed.
  void SetFontNameForRegistry(const QString& aValue);
  void SetFontStyle(const QString& aValue);
  void SetFullFontName(const QString& aValue);
  void SetPreferredFontFamilyName(const QString& aValue);
  void SetPreferredFontStyle(const QString& aValue);
  // Stored unchanged.
  void SetFontFamilyName(const QString& aValue) { FFontFamilyName = aValue; }
  void SetFullFontNameKnownByWindows(const QString& aValue) { FFullFontNameKnownByWindows = aValue; }
  void SetCopyright(const QString& aValue) { FCopyright = aValue; }
  void SetFVFontType(TFontDataType aValue) { FFVFontType = aValue; }

  bool Selected = false;
  uint16_t FontSelection = 0;  // the 'OS/2' selection flags
  uint16_t Weight = 0;         // the 'OS/2' weight class
  uint8_t Italic = 0;
  bool IsRegular = false;
  bool IsSymbol = false;

 private:
  QString FFullFontNameKnownByWindows;
  QString FPreferredFontFamilyName;
  QString FFontNameForRegistry;
  QString FFontFamilyName;
  QString FPreferredFontStyle;
  QString FFontStyle;
  QString FFullFontName;
  QString FCopyright;
  TFontDataType FFVFontType = TFontDataType::fdtUnknown;
};

class TGeneralFontInfoList {
 public:
  TGeneralFontInfoItem* Add();
  int Count() const { return static_cast<int>(fItems.size()); }
  // Raises EListError for an index outside the list.
  TGeneralFontInfoItem* GetGeneralFontInfo(int aIndex) const;
  void Delete(int aIndex);
  void Clear() { fItems.clear(); }
  // Removes every later item with the family name, weight and italic value
  // of an earlier one.
  void RemoveFNTDuplicates();

 private:
  std::vector<std::unique_ptr<TGeneralFontInfoItem>> fItems;
};

}  // namespace qm
