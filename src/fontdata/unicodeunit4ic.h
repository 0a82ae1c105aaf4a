#pragma once
// Four services around characters: the 'cmap' of an installed font (found
// through fontconfig) and the glyph a character maps to in it; conversions
// between Windows code pages and Unicode; the Arabic joining type of each
// character; and the OpenType mirroring pairs.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

#include "fontdata/characterunit.h"
#include "fontdata/fontdata.types.h"
#include "foundation/classes.streams.h"

namespace qm {

enum class TPreferredMapping : uint8_t {
  pmUndefined,
  pmMicrosoftBMP,
  pmMicrosoftFull,
  pmSymbol,
  pmMicrosoftShiftJis,
  pmMicrosoftPRC,
  pmMicrosoftBig5,
  pmMicrosoftWansung,
  pmMicrosoftJohab,
};

// The 'cmap' table of an installed font, and lookups in it.
class TFontCharacterMappings {
 public:
  // Result codes of the readers.
  static constexpr int frOK = 0;
  static constexpr int frNoCmapSize = -2;
  static constexpr int frCmapUnreadable = -3;
  static constexpr int frNoFont = -4;

  void Clear() { TheMappingStream.Clear(); }

  // Finds the installed face of exactly that family (fontconfig substitutes
  // another family for an unknown name: that counts as not found, -4) and
  // reads its 'cmap'. 0 on success, -4 when there is no such font or it has
  // no font data, -2 when the 'cmap' table is missing, -3 when it cannot be read.
  int GetFontDataMappings(const QString& aFaceName, bool aBold, bool aItalic);
  // The same for a font file (aFaceIndex selects the member of a collection).
  int GetFontDataMappingsFromFile(const QString& aFileName, int aFaceIndex = 0);

  TPreferredMapping GetPreferredMappingFromStream();
  TCharacterMappingInfo GetGlyphIndexFromStream(int64_t aCharacterValue);

  // A copy of the 'cmap' table of the font last read; empty when none.
  TMemoryStream TheMappingStream;
};

// ---------------------------------------------------------------------------
// Code pages (Windows code page numbers; 1252 is the system code page)

// A code of 256 or more is two bytes (high, low). -1 when the bytes do not
// decode strictly to exactly one UTF-16 unit.
int32_t CodePageCharToUnicode(int32_t aCharCode, int aCodePage);
// One byte gives the byte, two give first * 256 + second; characters the
// code page lacks give its default character "?".
int32_t UnicodeToCodePageChar(int32_t aCodepoint, int aCodePage);
// The text's bytes in the code page; empty when it encodes to nothing.
QByteArray UnicodeToCodePage(const QString& aText, int aCodePage);
// Bytes carried in UTF-16 units, as 'name' records of the Windows CJK
// encodings hold them: a unit of 256 or more is two bytes (high, low), a
// smaller one is one byte. Strict: an invalid sequence gives an empty text.
QString CodePageToUnicode(const QString& aText, int aCodePage);
QString CodePageBytesToUnicode(const QByteArray& aBytes, int aCodePage);

// ---------------------------------------------------------------------------
// Arabic joining types (ArabicShaping.txt)


struct TBVUnicodeArabicShapingEntry {
  uint32_t CodePoint = 0;
  TOpenTypeJoiningTypes JoiningType = TOpenTypeJoiningTypes::OTJTUndefined;
};

// Sorted at the end of every load, so lookups on any thread only read.
class TUnicodeArabicShapingEntries {
 public:
  void LoadFromFile(const QString& aFileName);
  void LoadFromStream(TStream& aStream);
  void LoadFromStrings(const QStringList& aLines);
  TOpenTypeJoiningTypes GetArabicShapingEntry(uint32_t aCodePoint) const;
  int Count() const { return static_cast<int>(fEntries.size()); }
  const TBVUnicodeArabicShapingEntry& GetItem(int aIndex) const;

 private:
  std::vector<TBVUnicodeArabicShapingEntry> fEntries;
};

// ---------------------------------------------------------------------------
// OpenType mirroring pairs

struct TOMPLPair {
  uint32_t UnicodeValue = 0;
  uint32_t Mirror = 0;
};

// Sorted at the end of every load, so lookups on any thread only read.
class TUnicodeOMPL {
 public:
  void LoadFromFile(const QString& aFileName);
  // UTF-8 lines.
  void LoadFromStream(TStream& aStream);
  void LoadFromStrings(const QStringList& aLines);
  bool Exists(uint32_t aCodePoint, uint32_t& aMirror) const;
  // False only where Exists is false: a code point of the first plane
  // without a pair, told by a bit, where shaping asks for every character.
  bool MayExist(uint32_t aCodePoint) const {
    return aCodePoint >= kPlaneSize || ((fFirstPlane[aCodePoint >> 6] >> (aCodePoint & 63)) & 1u) != 0;
  }
  int Count() const { return static_cast<int>(fPairs.size()); }

 private:
  static constexpr uint32_t kPlaneSize = 0x10000;
  void Clear();
  void TakePairs();

  std::vector<TOMPLPair> fPairs;
  // A bit for each code point below kPlaneSize that has a pair.
  uint64_t fFirstPlane[kPlaneSize / 64] = {};
};

// The application-wide lists, created and filled by the reference data module.
extern TUnicodeArabicShapingEntries* ArabicShapingEntries;
extern TUnicodeOMPL* UnicodeOMPL;

}  // namespace qm
