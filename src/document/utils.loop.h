#pragma once
// The text form of glyph-name lists: names separated by blanks, commas or
// line breaks, quoted names (taken as written, so any name without "="
// survives the way there and back), ranges "first-last" counting through letters,
// number words, zero-padded numbers or hexadecimal code-point forms, and
// definitions "name=a+b". Both directions, and the range test they share
// with the feature-code reader.
#include <QString>
#include <QStringList>

#include <cstdint>

#include "outline/glyphreflist.h"

namespace qm {



enum class TLoopType : uint8_t { ltNone, ltChar, ltDigit, ltNumber, ltHex };

// What two names that bound a range have in common.
struct TLoopInfo {
  TLoopType vLoopType = TLoopType::ltNone;
  int32_t vLength = 0;
  int32_t vFirst = -1;
  int32_t vLast = -1;
  QString vBefore;  // "uni", "u", "$" or "0x" of a hexadecimal range
  QString vAfter;   // the suffix from the first dot on, dot included

  void Init() { *this = TLoopInfo(); }
  // The name of counting value n.
  QString GenerateName(int32_t aValue) const;
};

// The most entries the text form reads.
inline constexpr int kMaxGlyphNameListEntries = 10000;

// "zero" .. "nine" for the codes of "0" .. "9"; empty otherwise.
QString DigitToNumberWord(int32_t aCharCode);
// 48 .. 57, or -1.
int32_t NumberWordToDigit(const QString& aText);
// Suffix from the first dot on (only with a dot), the first aCount
// characters and the rest after them.
void SplitCountingPart(const QString& aName, int aCount, QString& aSuffix, QString& aPrefix, QString& aRest);
// Both inside 0..FFFF (or 10FFFF) and on one side of the surrogate block.
bool IsCodepointRange(int64_t aFirst, int64_t aLast, bool aSupplementary);
TLoopInfo GetLoopInfo(const QString& aFirst, const QString& aLast);

// Takes the next token off the front of aText (changed in place); a name in
// double quotes is taken as written and sets aQuoted, so a quoted "-" is a
// name, not the range dash.
QString NextGlyphNameToken(QString& aText, bool* aQuoted = nullptr);
// Clears aList and fills it from the text; false when it stopped at
// kMaxGlyphNameListEntries (the list then holds exactly that many).
bool GlyphNamesFromText(const QStringList& aStrings, QStringList& aList, bool aRanges);
bool GlyphNamesFromText(const QString& aText, QStringList& aList, bool aRanges);

QString QuoteGlyphName(const QString& aName);
QString GlyphNamesToText(const QStringList& aList);
// The loop type of the range of at least three names starting at aStart
// and the index of its last name; ltNone without a range.
TLoopType FindNameListRangeEnd(const QStringList& aList, int aStart, int& aEnd);
// The same over glyph names; hexadecimal forms never join a range here.
TLoopType FindGlyphNameRangeEnd(const TGlyphCoreList& aGlyphs, int aStart, int& aEnd);

}  // namespace qm
