#pragma once
// One line of the Unicode character database and the property enumerations
// it carries.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>

namespace qm {

enum class TGeneralCategory : uint8_t {
  gcUppercaseLetter,       // Lu
  gcLowercaseLetter,       // Ll
  gcTitlecaseLetter,       // Lt
  gcModifierLetter,        // Lm
  gcOtherLetter,           // Lo
  gcNonspacingMark,        // Mn
  gcSpacingMark,           // Mc
  gcEnclosingMark,         // Me
  gcDecimalNumber,         // Nd
  gcLetterNumber,          // Nl
  gcOtherNumber,           // No
  gcConnectorPunctuation,  // Pc
  gcDashPunctuation,       // Pd
  gcOpenPunctuation,       // Ps
  gcClosePunctuation,      // Pe
  gcInitialPunctuation,    // Pi
  gcFinalPunctuation,      // Pf
  gcOtherPunctuation,      // Po
  gcMathSymbol,            // Sm
  gcCurrencySymbol,        // Sc
  gcModifierSymbol,        // Sk
  gcOtherSymbol,           // So
  gcSpaceSeparator,        // Zs
  gcLineSeparator,         // Zl
  gcParagraphSeparator,    // Zp
  gcControl,               // Cc
  gcFormat,                // Cf
  gcSurrogate,             // Cs
  gcPrivateUse,            // Co
  gcUnassigned,            // Cn
};

// Lu, Ll, Lt, Lm and Lo.
constexpr bool IsLetterCategory(TGeneralCategory aCategory) {
  return aCategory >= TGeneralCategory::gcUppercaseLetter && aCategory <= TGeneralCategory::gcOtherLetter;
}

// Mn, Mc and Me.
constexpr bool IsMarkCategory(TGeneralCategory aCategory) {
  return aCategory >= TGeneralCategory::gcNonspacingMark && aCategory <= TGeneralCategory::gcEnclosingMark;
}

enum class TBidiClass : uint8_t {
  bcUnknown,
  bcLeftToRight,            // L
  bcRightToLeft,            // R
  bcArabicLetter,           // AL
  bcEuropeanNumber,         // EN
  bcEuropeanSeparator,      // ES
  bcEuropeanTerminator,     // ET
  bcArabicNumber,           // AN
  bcCommonSeparator,        // CS
  bcNonspacingMark,         // NSM
  bcBoundaryNeutral,        // BN
  bcParagraphSeparator,     // B
  bcSegmentSeparator,       // S
  bcWhiteSpace,             // WS
  bcOtherNeutral,           // ON
  bcLeftToRightEmbedding,   // LRE
  bcLeftToRightOverride,    // LRO
  bcRightToLeftEmbedding,   // RLE
  bcRightToLeftOverride,    // RLO
  bcPopDirectionalFormat,   // PDF
  bcLeftToRightIsolate,     // LRI
  bcRightToLeftIsolate,     // RLI
  bcFirstStrongIsolate,     // FSI
  bcPopDirectionalIsolate,  // PDI
};

enum class TDecompositionType : uint8_t {
  dtNone,       // no decomposition
  dtCanonical,  // a decomposition without tag
  dtFont,
  dtNoBreak,
  dtInitial,
  dtMedial,
  dtFinal,
  dtIsolated,
  dtCircle,
  dtSuperscript,
  dtSubscript,
  dtVertical,
  dtWide,
  dtNarrow,
  dtSmall,
  dtSquare,
  dtFraction,
  dtCompatibility,
};

// The two-letter property value ("Lu"); gcUnassigned for an unknown one.
TGeneralCategory GeneralCategoryFromCode(const QString& aCode);
QString GeneralCategoryCode(TGeneralCategory aCategory);
// "L", "AL", ...; bcUnknown for an unknown one.
TBidiClass BidiClassFromCode(const QString& aCode);
TBidiClass BidiClassFromUtf8(QByteArrayView aCode);
// The tag without angle brackets ("font", "noBreak", ... "compat"); an empty
// tag is dtCanonical, an unknown one dtCompatibility.
TDecompositionType DecompositionTypeFromTag(const QString& aTag);

// 32 bytes a character (the database has about 35,000, held by every
// session): the code points take 22 bits each, -1 to U+10FFFF, and the
// combining class 10, -1 to 254; a reader refuses a line with any other
// value. Packed so that the code points need not start a word of their own.
class alignas(8) [[gnu::packed]] TUnicodeMapping {
 public:
  int32_t UnicodeValue : 22 = 0;
  int32_t CanonicalCombiningClass : 10 = 0;
  TGeneralCategory GeneralCategory = TGeneralCategory::gcUnassigned;
  TBidiClass BidiClass = TBidiClass::bcUnknown;
  TDecompositionType DecompositionType = TDecompositionType::dtNone;
  int32_t DecompositionMapping1 : 22 = 0;  // the first four code points of the decomposition
  int32_t DecompositionMapping2 : 22 = 0;
  int32_t DecompositionMapping3 : 22 = 0;
  int32_t DecompositionMapping4 : 22 = 0;
  int32_t UppercaseMapping : 22 = 0;
  int32_t LowercaseMapping : 22 = 0;

  static constexpr int32_t cMaxCodepoint = 0x10FFFF;
  static constexpr int32_t cMaxCombiningClass = 254;

  // The character's name ("LATIN CAPITAL LETTER A"), spelled out on each
  // call: the names of a whole character database live in one block of their
  // list, coded by word (TCodedNames), not in a string per character.
  QString UnicodeName() const;
  QByteArray UnicodeNameUtf8() const;
  // The mapping keeps the pointer, not the bytes: they must end with a NUL
  // and outlive it (a string literal).
  void SetUnicodeName(const char* aNulEndedUtf8) {
    fName = aNulEndedUtf8;
    fNameIsCoded = false;
  }
  // A name that TCodedNames::Add gave; its block must outlive the mapping.
  void SetCodedUnicodeName(const char* aCoded) {
    fName = aCoded;
    fNameIsCoded = true;
  }

  bool IsControl() const { return GeneralCategory == TGeneralCategory::gcControl; }
  bool IsLowerCase() const { return GeneralCategory == TGeneralCategory::gcLowercaseLetter; }
  bool RequiresZeroAW() const { return GeneralCategory == TGeneralCategory::gcNonspacingMark; }
  bool RequiresPositiveAW() const;

 private:
  bool fNameIsCoded : 1 = false;  // in the bits the code points leave free
  const char* fName = "";
};
static_assert(sizeof(TUnicodeMapping) == 32 && alignof(TUnicodeMapping) == 8);

}  // namespace qm
