#pragma once
// Sets of characters as the user types them: a list of code points with its
// range-text form ("0041-005A, 00C0") in the user's code-point notation, the
// displayable text of a code point, and lookups of a code point in raw 'cmap'
// format 4 and 12 subtables (its glyph and its mapped neighbours).
#include <QString>

#include <cstdint>

#include "foundation/lists.integerlist.h"
#include "foundation/utils.exceptions.h"

namespace qm {

class TStream;

QM_DECLARE_EXCEPTION(ECharacterSelectionException, Exception)

class TCharacterSelection : public TIntegerList {
 public:
  using TIntegerList::TIntegerList;

  // Parses a range text into the list, each value once in the order first
  // read; raises ECharacterSelectionException with a message naming the
  // place of the fault.
  void AssignCharactersEx(uint8_t aNotation, const QString& aInput);
  void AssignCharactersEx(const QString& aInput);
  // With the user's notation; on failure the list keeps what was parsed before the fault.
  bool TryAssignCharactersEx(const QString& aInput);
  // Every code point above 32 of the text, surrogate pairs combined.
  void AssignStringEx(const QString& aInput, bool aIsSymbol);
  // Runs of three or more consecutive values as "first-last", items joined by ", ".
  QString ToStringEx(uint8_t aNotation, bool aSort) const;
  QString ToStringEx(bool aSort) const;

  void SortByValue() { Sort(); }
  // Keeps the first occurrence of every value; answers the number removed.
  int32_t RemoveDuplicates();
  int32_t SortAndRemoveDuplicates();
  // Sorts both lists (a lasting effect), then compares them.
  bool MatchesEx(TIntegerList& aList);
  // The big-endian form of older project files: UInt32 count, UInt32 values.
  void LoadFromStreamQM13(TStream& aStream);

 private:
  // Empty on success, else the message.
  QString ParseRangeText(uint8_t aNotation, const QString& aInput);
};

// -1 in every field when not found.
struct TCharacterMappingInfo {
  int32_t GlyphIndex = -1;
  int32_t UnicodeMappingIndex = -1;
  int64_t PreviousCharacterValue = -1;
  int64_t NextCharacterValue = -1;
};

inline char16_t HighSurrogateOf(int32_t aCodepoint) { return char16_t(0xD7C0 + (aCodepoint >> 10)); }
inline char16_t LowSurrogateOf(int32_t aCodepoint) { return char16_t(0xDC00 + (aCodepoint & 0x3FF)); }

// With aSymbol, F020..F07E give their character in the symbol area and any
// other code point an empty text; otherwise a negative value gives " ".
QString CodepointToDisplayText(int32_t aCodepoint, bool aSymbol);

// Re-writes a range text in another notation (duplicates dropped, order kept).
QString ConvertRangeText(uint8_t aFrom, uint8_t aTo, const QString& aText);
// Between the user's notation and the "$" notation of stored range texts.
QString RangeTextToStorage(const QString& aText);
QString RangeTextFromStorage(const QString& aText);

// The stream stands just after the subtable's format field. Every read is
// checked against the subtable's length and the stream's end; damaged data
// finds nothing rather than reading past either.
TCharacterMappingInfo LookupCmapFormat4(TStream& aStream, int64_t aCodepoint);
TCharacterMappingInfo LookupCmapFormat12(TStream& aStream, int64_t aCodepoint);

}  // namespace qm
