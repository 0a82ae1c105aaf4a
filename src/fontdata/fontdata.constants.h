#pragma once
// Constant data of the font tables shared by import, export, property panels,
// feature tools and the clipboard code: known table tags with the kind number
// table code switches on, table orders for writing, header versions, PANOSE
// defaults and value names, the design-axis registry, the preference order of
// feature tags, glyph-class names and the clipboard formats.
#include <QString>

#include <array>
#include <cstdint>
#include <span>

#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/fontdata.types.h"

namespace qm {

struct TTableTagEntry {
  const char* Tag;  // exactly four characters, blanks included
  uint8_t Kind;
  const char* Description;
};
extern const std::array<TTableTagEntry, 100> TableTagList;

// The kind number of the entry whose tag equals the text exactly (no
// padding: "cvt" is not "cvt "); 0 when none.
int KnownTableTagValue(const QString& aTag);
int KnownTableTagValue(const TTag& aTag);
// Empty when none.
QString KnownTableDescription(const QString& aTag);

extern const std::array<const char*, 20> TrueTypeTableOrder;
extern const std::array<const char*, 16> CffTableOrder;

inline constexpr TFixedRec VersionFixed0_5{0x5000, 0};  // 'maxp' for CFF outlines
inline constexpr TFixedRec VersionFixed1_0{0, 1};
inline constexpr TFixedRec VersionFixed1_1{0x1000, 1};  // the 'vhea' version written
inline constexpr TFixedRec VersionFixed2_0{0, 2};
inline constexpr TFixedRec VersionFixed2_5{0x5000, 2};
inline constexpr TFixedRec VersionFixed3_0{0, 3};

inline constexpr TPanose PanoseZero{0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
inline constexpr TPanose PanoseTextDefault{2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
inline constexpr TPanose PanoseSymbolDefault{5, 0, 1, 0, 1, 0, 0, 0, 0, 0};

// The names of PANOSE digit values from 2 upward (0 is "Any", 1 "No Fit").
// FamilyKind 0 is the list of the family kinds themselves (digit 1).
struct TPanoseValueList {
  int FamilyKind;  // 2 Latin Text, 3 Latin Hand Written, 4 Latin Decorative, 5 Latin Symbol
  int FirstDigit;
  int LastDigit;
  std::span<const char* const> Names;
};
extern const std::array<TPanoseValueList, 29> PanoseValueNames;
// The name of a digit's value ("Any", "No Fit", or the listed name); empty when unnamed.
QString PanoseValueName(int aFamilyKind, int aDigit, int aValue);

struct TAxisRecord {
  bool Official;
  TTag Tag;
  const char* Name;
  const char* Description;
};
extern const std::array<TAxisRecord, 39> AxisRegistry;
// Exact, case-sensitive tag comparison.
bool GetAxisNameOfTag(const TTag& aTag, QString& aName);

extern const std::array<const char*, 24> PreferredFeatureTags;
extern const std::array<const char*, 6> GlyphOpenTypeTypeNames;

// Clipboard formats. The version numbers lead the glyph, selection and
// contour clipboard streams as little-endian Int32s.
inline constexpr int32_t GlyphDataStreamVersion = 7;
inline constexpr const char* CF_BVFontIdentification = "BV Font Identification";
inline constexpr int32_t SelectionStreamVersion = 7;
inline constexpr const char* CF_BVSelection = "BV Selection";
inline constexpr const char* CF_BVGlyphData = "BV Glyph Data";
inline constexpr int32_t ContourDataStreamVersion = 11;
inline constexpr const char* CF_BVContourData = "BV Contour Data";
// Formats other graphics programs register, recognised when pasting artwork.
inline constexpr const char* CF_PortableDocumentFormat = "Portable Document Format";
inline constexpr const char* CF_ApplicationPdf = "application/pdf";
inline constexpr const char* CF_EncapsulatedPostScript = "Encapsulated PostScript";
inline constexpr const char* CF_AdobeAI3 = "ADOBE AI3";
inline constexpr const char* CF_AdobeIllustratorAICB = "com.adobe.illustrator.aicb";
inline constexpr const char* CF_AdobePdf = "com.adobe.pdf";
inline constexpr const char* CF_AdobeIllustratorSvg = "com.adobe.illustrator.svg";
inline constexpr const char* CF_ScalableVectorGraphics = "Scalable Vector Graphics";
inline constexpr const char* CF_InkscapeSvg = "image/x-inkscape-svg";

}  // namespace qm
