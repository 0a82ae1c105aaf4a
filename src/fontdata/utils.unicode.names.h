#pragma once
// The program's copy of UnicodeData.txt: one TUnicodeMapping per character,
// looked up by code point from everywhere in the program, and the
// mark-reordering routines the shaping engine applies to a cluster. The shaper
// composes and decomposes through its own normaliser tables
// (shaping/shaping.normalizer.ucd), which keep Unicode's composition
// exclusions; UnicodeData.txt does not carry them.
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <string>
#include <vector>

#include "fontdata/fontdata.geometry.h"
#include "fontdata/types.mapping.h"
#include "fontdata/utils.unicode.codednames.h"

namespace qm {

class TStream;

class TUnicodeNames {
 public:
  TUnicodeNames() = default;
  // The mappings point into the list's own block of names.
  TUnicodeNames(const TUnicodeNames&) = delete;
  TUnicodeNames& operator=(const TUnicodeNames&) = delete;

  // Raises when the file cannot be opened.
  void LoadFromFile(const QString& aFileName);
  // Byte-order mark, else the system code page.
  void LoadFromStream(TStream& aStream);
  // Replaces the list; bad lines are skipped.
  void LoadFromStrings(const QStringList& aLines);
  // The same from the file's lines in UTF-8 (ended by CR, LF or CR LF).
  void LoadFromUtf8(QByteArrayView aText);

  int Count() const { return static_cast<int>(fItems.size()); }
  const TUnicodeMapping& Items(int aIndex) const { return fItems.at(static_cast<size_t>(aIndex)); }
  // A digest of the lines of the last load (TContentDigest), so that what was
  // worked out from the list can be known again; 0 before any load.
  uint64_t SourceDigest() const { return fSourceDigest; }

  // By bisection; null when not listed. No allocation.
  const TUnicodeMapping* GetUnicodeCodePointInfo(int32_t aCodepoint) const;
  // Empty for a negative or unlisted code point.
  QString GetUnicode(int32_t aCodepoint) const;
  // "Latin capital letter A with acute"; empty when unlisted.
  QString GetCharacterDescription(int32_t aCodepoint, bool aSymbol) const;
  // "Lu"; empty for symbol fonts and unlisted code points.
  QString GetCharacterGeneralCategory(int32_t aCodepoint, bool aSymbol) const;
  // The code point of the next (or previous) character whose name matches; -1 when none.
  int32_t SearchPartOfName(const QString& aSearchString, int32_t aPreviousUnicodeValue, bool aMatchCase,
                           bool aFindWholeWordsOnly, bool aSearchBackward) const;

 private:
  void SortByUnicodeCodePoint();

  std::vector<TUnicodeMapping> fItems;
  TCodedNames fNames;  // every mapping's name
  uint64_t fSourceDigest = 0;
};

extern TUnicodeNames* UnicodeNames;
// The Unicode data of aCodePoint; nullptr for a negative one, one without
// data, or before the tables are loaded.
inline const TUnicodeMapping* UnicodeInfoOf(int32_t aCodePoint) {
  return UnicodeNames && aCodePoint >= 0 ? UnicodeNames->GetUnicodeCodePointInfo(aCodePoint) : nullptr;
}

// The 30 abbreviations in category order.
struct TGeneralCategoryRecord {
  const char* Abbreviation;
  TGeneralCategory Category;
};
extern const TGeneralCategoryRecord TheGeneralCategoryRecord[30];
QString GeneralCategoryAbbreviation(TGeneralCategory aCategory);
// Exact match; gcUnassigned otherwise.
TGeneralCategory GeneralCategoryFromAbbreviation(const QString& aText);

bool IsWhiteSpaceOrInvisible(int32_t aCodepoint);
// 0654, 0655, 0658, 06DC, 06E3, 06E7, 06E8, 08D3, 08F3.
bool IsModifierCombiningMark(int32_t aCodepoint);
// Canonical ordering of a cluster, stable for equal classes.
void ReorderByCombiningClass(TStableIntegerList& aList);
// The Arabic mark order: shadda first, then the leading modifier marks of
// the above and below classes. The first element is the base; raises
// EListError for an empty list.
void ReorderArabicMarks(TStableIntegerList& aList);

}  // namespace qm
