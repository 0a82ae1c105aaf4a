#pragma once
// One line of the Unicode character database and the property enumerations
// it carries.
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

class TUnicodeMapping {
 public:
  int32_t UnicodeValue = 0;
  int32_t CanonicalCombiningClass = 0;
  TGeneralCategory GeneralCategory = TGeneralCategory::gcUnassigned;
  TBidiClass BidiClass = TBidiClass::bcUnknown;
  TDecompositionType DecompositionType = TDecompositionType::dtNone;
  int32_t DecompositionMapping1 = 0;  // the first four code points of the decomposition
  int32_t DecompositionMapping2 = 0;
  int32_t DecompositionMapping3 = 0;
  int32_t DecompositionMapping4 = 0;
  int32_t UppercaseMapping = 0;
  int32_t LowercaseMapping = 0;

  // The character's name ("LATIN CAPITAL LETTER A"), made from its UTF-8
  // bytes on each call: the names of a whole character database live in one
  // block of their list, not in a string per character.
  QString UnicodeName() const { return QString::fromUtf8(fName, fNameSize); }
  QByteArrayView UnicodeNameUtf8() const { return QByteArrayView(fName, fNameSize); }
  // The mapping keeps the pointer, not the bytes: they must outlive it (the
  // list's block, a string literal).
  void SetUnicodeName(QByteArrayView aUtf8) {
    fName = aUtf8.data();
    fNameSize = static_cast<uint32_t>(aUtf8.size());
  }

  bool IsControl() const { return GeneralCategory == TGeneralCategory::gcControl; }
  bool IsLowerCase() const { return GeneralCategory == TGeneralCategory::gcLowercaseLetter; }
  bool RequiresZeroAW() const { return GeneralCategory == TGeneralCategory::gcNonspacingMark; }
  bool RequiresPositiveAW() const;

 private:
  uint32_t fNameSize = 0;
  const char* fName = "";
};

}  // namespace qm
