#pragma once
// What the UFO reader and writer share: their exception class and the table
// of the fontinfo.plist keys, in the order the format lists them.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <bitset>
#include <cstdint>
#include <utility>
#include <vector>

#include "fontdata/fontdata.enumset.h"
#include "foundation/utils.exceptions.h"

namespace qm {

QM_DECLARE_EXCEPTION(EUFOException, Exception)

// An anchor class name as UFO-based tools (and the .glyphs ones built on
// them) can take it: a trailing "_<digits>" would read as a ligature
// component's number, so it becomes ".<digits>".
QString PortableAnchorClassName(const QString& aClassName);

class TCompositeMember;
class TGlyphClass;

// A kerning pair as ufo2ft writes it for right-to-left text, its value
// moving the first glyph as well as shortening its advance: a glyph of a
// right-to-left script is in it and none of a left-to-right one.
bool RightToLeftKerningPair(const TGlyphClass& aFirst, const TGlyphClass& aSecond);

// The glyph lib key that keeps the TrueType flags of the glyph's components,
// which a UFO has no place for: an array of one integer per <component> of
// the outline, in order, written when a component's flags were stated.
inline constexpr const char* kComponentFlagsLibKey = "com.quillmark.editor.componentFlags";
// A glyph's lib: the left side bearing the opened font gave apart from the
// glyph's xMin, and that xMin, as two integers.
inline constexpr const char* kSideBearingLibKey = "com.quillmark.editor.sideBearing";
// The member's entry: its round-to-grid, use-my-metrics, overlap and offset
// scaling flags as the glyph record's bits, or -1 when no font stated them.
int32_t ComponentFlagsEntry(const TCompositeMember& aMember);
// An entry from -1 to 65535 back into the member; bits other than those
// above are left to the outline.
void SetComponentFlags(TCompositeMember& aMember, int32_t aEntry);

class TVarConditions;
class TVariationAxis;

// The region a designspace rule's condition set selects: per axis, in the
// order of the axes, its user-space range; open on the axes left out. Every
// rule whose region holds a location applies there, where a font's feature
// variations apply only the first that matches: where rules overlap, the
// import adds a variation for the overlap with all their lookups, and the
// export leaves such a variation out again.
using TRuleRegion = std::vector<std::pair<TVariationAxis*, std::pair<double, double>>>;
TRuleRegion RuleRegionOf(const TVarConditions& aConditions);
// False when the two do not overlap (ranges that only touch do not).
bool IntersectRuleRegions(const TRuleRegion& aA, const TRuleRegion& aB, TRuleRegion& aResult);
bool SameRuleRegion(const TRuleRegion& aA, const TRuleRegion& aB);

// The font lib key cu2qu and ufo2ft read for the font's curve kind:
// "quadratic" says the outlines need no conversion (so no turning round) to
// build a TrueType font; outlines with lines only say nothing by themselves.
inline constexpr const char* kCurveTypeLibKey = "com.github.googlei18n.cu2qu.curve_type";

// The font lib key that keeps what head holds and fontinfo.plist cannot:
// a dict of "modified" (seconds since 1904) and "fontRevision" (the 16.16
// value whole, where versionMinor keeps three decimals). The revision is
// taken back only while versionMajor and versionMinor still say it.
inline constexpr const char* kHeadLibKey = "com.quillmark.editor.head";

// The font lib key that keeps the layout features.fea was written from:
// lookup order, subtables and mark attachment classes a feature file cannot
// carry. Read back only while the digest of what the layout was made of
// still matches, so a UFO another tool edited keeps its own features.
inline constexpr const char* kKeptLayoutLibKey = "com.quillmark.editor.layout";
// The digest the layout key holds: SHA-256 of features.fea as bytes, the
// content of groups.plist and kerning.plist (however a tool lays them out;
// empty when missing), the glyph names in font order and each glyph's
// anchors as the .glif files give them.
struct TLayoutSources {
  QByteArray Features, Groups, Kerning;
  QStringList GlyphNames;
  QStringList Anchors;  // LayoutAnchorLine each, in any order
};
QString LayoutSourceDigest(const TLayoutSources& aSources);
// One anchor of the digest: glyph, anchor name, x and y, tab-separated.
QString LayoutAnchorLine(const QString& aGlyph, const QString& aName, double aX, double aY);

enum class TKeyFontInfo : uint8_t {
  kfi_unknown,
  kfi_familyName,
  kfi_styleName,
  kfi_styleMapFamilyName,
  kfi_styleMapStyleName,
  kfi_versionMajor,
  kfi_versionMinor,
  kfi_year,
  kfi_copyright,
  kfi_trademark,
  kfi_unitsPerEm,
  kfi_descender,
  kfi_xHeight,
  kfi_capHeight,
  kfi_ascender,
  kfi_italicAngle,
  kfi_note,
  kfi_openTypeGaspRangeRecords,
  kfi_openTypeHeadCreated,
  kfi_openTypeHeadLowestRecPPEM,
  kfi_openTypeHeadFlags,
  kfi_openTypeHheaAscender,
  kfi_openTypeHheaDescender,
  kfi_openTypeHheaLineGap,
  kfi_openTypeHheaCaretSlopeRise,
  kfi_openTypeHheaCaretSlopeRun,
  kfi_openTypeHheaCaretOffset,
  kfi_openTypeNameDesigner,
  kfi_openTypeNameDesignerURL,
  kfi_openTypeNameManufacturer,
  kfi_openTypeNameManufacturerURL,
  kfi_openTypeNameLicense,
  kfi_openTypeNameLicenseURL,
  kfi_openTypeNameVersion,
  kfi_openTypeNameUniqueID,
  kfi_openTypeNameDescription,
  kfi_openTypeNamePreferredFamilyName,
  kfi_openTypeNamePreferredSubfamilyName,
  kfi_openTypeNameCompatibleFullName,
  kfi_openTypeNameSampleText,
  kfi_openTypeNameWWSFamilyName,
  kfi_openTypeNameWWSSubfamilyName,
  kfi_openTypeNameRecords,
  kfi_openTypeOS2WidthClass,
  kfi_openTypeOS2WeightClass,
  kfi_openTypeOS2Selection,
  kfi_openTypeOS2VendorID,
  kfi_openTypeOS2Panose,
  kfi_openTypeOS2FamilyClass,
  kfi_openTypeOS2UnicodeRanges,
  kfi_openTypeOS2CodePageRanges,
  kfi_openTypeOS2TypoAscender,
  kfi_openTypeOS2TypoDescender,
  kfi_openTypeOS2TypoLineGap,
  kfi_openTypeOS2WinAscent,
  kfi_openTypeOS2WinDescent,
  kfi_openTypeOS2Type,
  kfi_openTypeOS2SubscriptXSize,
  kfi_openTypeOS2SubscriptYSize,
  kfi_openTypeOS2SubscriptXOffset,
  kfi_openTypeOS2SubscriptYOffset,
  kfi_openTypeOS2SuperscriptXSize,
  kfi_openTypeOS2SuperscriptYSize,
  kfi_openTypeOS2SuperscriptXOffset,
  kfi_openTypeOS2SuperscriptYOffset,
  kfi_openTypeOS2StrikeoutSize,
  kfi_openTypeOS2StrikeoutPosition,
  kfi_openTypeVheaVertTypoAscender,
  kfi_openTypeVheaVertTypoDescender,
  kfi_openTypeVheaVertTypoLineGap,
  kfi_openTypeVheaCaretSlopeRise,
  kfi_openTypeVheaCaretSlopeRun,
  kfi_openTypeVheaCaretOffset,
  kfi_postscriptFontName,
  kfi_postscriptFullName,
  kfi_postscriptSlantAngle,
  kfi_postscriptUniqueID,
  kfi_postscriptUnderlineThickness,
  kfi_postscriptUnderlinePosition,
  kfi_postscriptIsFixedPitch,
  kfi_postscriptBlueValues,
  kfi_postscriptOtherBlues,
  kfi_postscriptFamilyBlues,
  kfi_postscriptFamilyOtherBlues,
  kfi_postscriptStemSnapH,
  kfi_postscriptStemSnapV,
  kfi_postscriptBlueFuzz,
  kfi_postscriptBlueShift,
  kfi_postscriptBlueScale,
  kfi_postscriptForceBold,
  kfi_postscriptDefaultWidthX,
  kfi_postscriptNominalWidthX,
  kfi_postscriptWeightName,
  kfi_postscriptDefaultCharacter,
  kfi_postscriptWindowsCharacterSet,
  kfi_macintoshFONDFamilyID,
  kfi_macintoshFONDName,
  kfi_guidelines,
};
QM_ENUM_LAST(TKeyFontInfo, kfi_guidelines)

// Indexed by ordinal; more values than a TEnumSet holds.
using TKeyFontInfos = std::bitset<EnumCount<TKeyFontInfo>>;

struct TKeyDescFontInfo {
  const char* Key;
  TKeyFontInfo Value;
};

// Exact (case matters); kfi_unknown for a name outside the table.
TKeyFontInfo FontInfoKeyByName(const QString& aName);
// Empty for kfi_unknown.
QString FontInfoKeyName(TKeyFontInfo aKey);

}  // namespace qm
