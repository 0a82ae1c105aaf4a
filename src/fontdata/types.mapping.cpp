/*
 * Translates the short codes of the Unicode character database to enumerations and back, and
 * spells out character names. Each code table is ordered like its enumeration, so a position in
 * the table converts to the enumerator by a cast, with an offset for decompositions. Lookups are
 * linear and case-sensitive, and unknown input gives a fallback value, not an error.
 */
#include "fontdata/types.mapping.h"

#include <array>

#include "fontdata/utils.unicode.codednames.h"

namespace qm {

namespace {

// Must stay in step with TGeneralCategory: "Nd" is at position 8, and so is gcDecimalNumber.
constexpr std::array<const char*, 30> kCategoryCodes = {
    "Lu", "Ll", "Lt", "Lm", "Lo", "Mn", "Mc", "Me", "Nd", "Nl", "No", "Pc", "Pd", "Ps", "Pe",
    "Pi", "Pf", "Po", "Sm", "Sc", "Sk", "So", "Zs", "Zl", "Zp", "Cc", "Cf", "Cs", "Co", "Cn"};

// Index 0 is bcUnknown.
constexpr std::array<const char*, 24> kBidiCodes = {
    "",   "L",  "R",   "AL", "EN", "ES",  "ET",  "AN",  "CS",  "NSM", "BN", "B",
    "S",  "WS", "ON",  "LRE", "LRO", "RLE", "RLO", "PDF", "LRI", "RLI", "FSI", "PDI"};

// Index 0 is dtFont.
constexpr std::array<const char*, 16> kDecompositionTags = {
    "font",  "noBreak", "initial", "medial", "final", "isolated", "circle",   "super",
    "sub",   "vertical", "wide",   "narrow", "small", "square",   "fraction", "compat"};

}  // namespace

TGeneralCategory GeneralCategoryFromCode(const QString& aCode) {
  for (size_t i = 0; i < kCategoryCodes.size(); ++i)
    if (aCode == QLatin1String(kCategoryCodes[i])) return static_cast<TGeneralCategory>(i);
  return TGeneralCategory::gcUnassigned;
}

QString GeneralCategoryCode(TGeneralCategory aCategory) {
  // A value cast from outside the enumeration gives an empty string instead of reading past the
  // table.
  const size_t i = static_cast<size_t>(aCategory);
  return i < kCategoryCodes.size() ? QString::fromLatin1(kCategoryCodes[i]) : QString();
}

TBidiClass BidiClassFromCode(const QString& aCode) {
  if (aCode.isEmpty()) return TBidiClass::bcUnknown;
  // Starts at 1 because entry 0 is the placeholder for bcUnknown, not a code.
  for (size_t i = 1; i < kBidiCodes.size(); ++i)
    if (aCode == QLatin1String(kBidiCodes[i])) return static_cast<TBidiClass>(i);
  return TBidiClass::bcUnknown;
}

TBidiClass BidiClassFromUtf8(QByteArrayView aCode) {
  if (aCode.isEmpty()) return TBidiClass::bcUnknown;
  for (size_t i = 1; i < kBidiCodes.size(); ++i)
    if (aCode == QByteArrayView(kBidiCodes[i])) return static_cast<TBidiClass>(i);
  return TBidiClass::bcUnknown;
}

// The table starts at dtFont, which is 2, so that is added to the position: "noBreak" is at 1 and
// becomes 3, dtNoBreak.
TDecompositionType DecompositionTypeFromTag(const QString& aTag) {
  if (aTag.isEmpty()) return TDecompositionType::dtCanonical;
  for (size_t i = 0; i < kDecompositionTags.size(); ++i)
    if (aTag == QLatin1String(kDecompositionTags[i]))
      return static_cast<TDecompositionType>(i + static_cast<size_t>(TDecompositionType::dtFont));
  return TDecompositionType::dtCompatibility;
}

QString TUnicodeMapping::UnicodeName() const {
  if (!fNameIsCoded) return QString::fromUtf8(fName);
  // Names up to 128 bytes are spelled on the stack, without a heap allocation.
  QVarLengthArray<char, 128> utf8;
  TCodedNames::Spell(fName, utf8);
  return QString::fromUtf8(utf8.data(), utf8.size());
}

QByteArray TUnicodeMapping::UnicodeNameUtf8() const {
  // Either way the result owns its bytes, so it may outlive the mapping and the block its name
  // lies in.
  return fNameIsCoded ? TCodedNames::Spell(fName) : QByteArray(fName);
}

// False does not mean zero width: RequiresZeroAW covers nonspacing marks alone, so modifier
// letters and other punctuation answer false to both.
bool TUnicodeMapping::RequiresPositiveAW() const {
  switch (GeneralCategory) {
    case TGeneralCategory::gcUppercaseLetter:
    case TGeneralCategory::gcLowercaseLetter:
    case TGeneralCategory::gcTitlecaseLetter:
    case TGeneralCategory::gcOtherLetter:
    case TGeneralCategory::gcSpacingMark:
    case TGeneralCategory::gcDecimalNumber:
    case TGeneralCategory::gcLetterNumber:
    case TGeneralCategory::gcOtherNumber:
    case TGeneralCategory::gcConnectorPunctuation:
    case TGeneralCategory::gcDashPunctuation:
    case TGeneralCategory::gcOpenPunctuation:
    case TGeneralCategory::gcClosePunctuation:
    case TGeneralCategory::gcInitialPunctuation:
    case TGeneralCategory::gcFinalPunctuation:
    case TGeneralCategory::gcMathSymbol:
    case TGeneralCategory::gcCurrencySymbol:
    case TGeneralCategory::gcOtherSymbol:
    case TGeneralCategory::gcSpaceSeparator:
      return true;
    default:
      return false;
  }
}

}  // namespace qm
