/*
 * Shared helpers for reading and writing UFO fonts, with no state beyond constant tables. The
 * layout digest reduces the feature file, the groups and kerning property lists, the glyph names
 * and the anchors to forms that ignore comment lines, XML layout and anchor order, then hashes
 * them, so the text built here must stay the same for stored digests to keep matching. Component
 * flags are packed into an integer and unpacked again by a matching pair of functions, and
 * fontinfo names and enum values are looked up in one table. Rule regions are built from variation
 * conditions with their axes sorted, and that order is what makes two regions comparable entry by
 * entry.
 */
#include "formats/ufo/ufodatatypes.h"

#include <QCryptographicHash>
#include <QDomDocument>
#include <QDomElement>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <map>

#include "document/glyphcontainer.dependencies.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.glyfflags.h"
#include "fontdata/fontdata.scripttags.h"
#include "foundation/utils.xml.h"
#include "geometry/geometry.composites.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.variations.h"
#include "variations/variations.axes.h"

namespace qm {

// The greedy first group leaves just the last underscore and its digits to the second one: "top_1"
// becomes "top.1" and "mark_1_2" becomes "mark_1.2", while "top" and "top_a" come back unchanged.
QString PortableAnchorClassName(const QString& aClassName) {
  static const QRegularExpression numbered(QStringLiteral("^(.*)_(\\d+)$"));
  const QRegularExpressionMatch m = numbered.match(aClassName);
  return m.hasMatch() ? m.captured(1) + QLatin1Char('.') + m.captured(2) : aClassName;
}

// Looks through the glyphs of both sides together, so the answer does not depend on which side
// holds the right-to-left glyph.
bool RightToLeftKerningPair(const TGlyphClass& aFirst, const TGlyphClass& aSecond) {
  bool rtl = false;
  for (const TGlyphClass* side : {&aFirst, &aSecond})
    for (TGlyphContainer* glyph : AsGlyphContainers(side->Glyphs())) {
      // Digits, punctuation and other glyphs without a script of their own decide nothing. A
      // Hebrew letter against a comma is still a right-to-left pair; a comma against a period is
      // not.
      const TOpenTypeScriptTag script = GlyphScript(*glyph);
      if (script == ScriptNone || script == ScriptCommon || script == ScriptInherited || script == ScriptUnknown)
        continue;
      // One glyph of a left-to-right script settles it for the whole pair, even when right-to-left
      // glyphs were seen before it.
      if (!IsRightToLeftScript(script)) return false;
      rtl = true;
    }
  // Still false when both classes are empty or hold script-neutral glyphs alone.
  return rtl;
}

int32_t ComponentFlagsEntry(const TCompositeMember& aMember) {
  using namespace glyfflags;
  // -1 keeps "no font stated the flags" apart from 0, which means they were stated and all five
  // are off.
  if (!aMember.FlagsStated) return -1;
  return (aMember.UseRound ? kRoundXYToGrid : 0) | (aMember.UseMetrics ? kUseMyMetrics : 0) |
         (aMember.OverlapCompound ? kOverlapCompound : 0) |
         (aMember.ScaledComponentOffset ? kScaledComponentOffset : 0) |
         (aMember.UnscaledComponentOffset ? kUnscaledComponentOffset : 0);
}

// Inverse of ComponentFlagsEntry: a member packed there and unpacked here gets the same five flags
// and the same FlagsStated.
void SetComponentFlags(TCompositeMember& aMember, int32_t aEntry) {
  using namespace glyfflags;
  aMember.FlagsStated = aEntry >= 0;
  // -1 has every bit set in two's complement, so going on would switch all five flags on. The
  // member's flags keep the values they had.
  if (aEntry < 0) return;
  aMember.UseRound = aEntry & kRoundXYToGrid;
  aMember.UseMetrics = aEntry & kUseMyMetrics;
  aMember.OverlapCompound = aEntry & kOverlapCompound;
  aMember.ScaledComponentOffset = aEntry & kScaledComponentOffset;
  aMember.UnscaledComponentOffset = aEntry & kUnscaledComponentOffset;
}

// 17 significant digits tell any two different doubles apart, and QString::number ignores the
// locale, so equal coordinates give equal text on every machine: 250 is written "250". A change to
// this format changes the digest.
QString LayoutAnchorLine(const QString& aGlyph, const QString& aName, double aX, double aY) {
  return aGlyph + QLatin1Char('\t') + aName + QLatin1Char('\t') + QString::number(aX, 'g', 17) + QLatin1Char('\t') +
         QString::number(aY, 'g', 17);
}

namespace {

// A property list's content in one form whatever its layout: dict keys
// sorted, numbers by value. A text that is no property list stays its bytes.
void CanonicalPlistValue(const QDomElement& aValue, QByteArray& aOut) {
  const QString tag = aValue.tagName();
  if (tag == QLatin1String("dict")) {
    // The map gives the sorted order. When a key occurs twice, the later value replaces the
    // earlier one.
    std::map<QString, QDomElement> entries;
    for (QDomElement key = aValue.firstChildElement(); !key.isNull(); key = key.nextSiblingElement()) {
      const QDomElement value = key.nextSiblingElement();
      // A last key without a value is dropped.
      if (value.isNull()) break;
      entries[key.text()] = value;
      // Steps over the value, so that the loop's own advance lands on the next key; otherwise
      // values would be taken for keys.
      key = value;
    }
    aOut += "{";
    for (const auto& [key, value] : entries) {
      // The byte count in front lets a key hold "=" or ";" without being mistaken for structure.
      // Key "A" with the integer 5 gives "1:A=n5;".
      aOut += QByteArray::number(key.toUtf8().size()) + ':' + key.toUtf8() + '=';
      CanonicalPlistValue(value, aOut);
      aOut += ';';
    }
    aOut += "}";
  } else if (tag == QLatin1String("array")) {
    aOut += "[";
    // Items keep their document order, so reordering the members of an array does change the
    // digest, unlike reordering dict keys.
    for (QDomElement item = aValue.firstChildElement(); !item.isNull(); item = item.nextSiblingElement()) {
      CanonicalPlistValue(item, aOut);
      aOut += ',';
    }
    aOut += "]";
  } else if (tag == QLatin1String("integer") || tag == QLatin1String("real")) {
    // Integer and real share one form: "5", " 5 " and "5.0" all give "n5", so a tool that rewrites
    // whole numbers as reals leaves the digest alone.
    aOut += 'n' + QString::number(aValue.text().trimmed().toDouble(), 'g', 17).toLatin1();
  } else {
    const QByteArray text = aValue.text().toUtf8();
    // Strings, dates and the empty true and false elements are told apart by tag name: "abc" in a
    // string gives "string3:abc" and true gives "true0:". White space inside the text counts.
    aOut += tag.toUtf8() + QByteArray::number(text.size()) + ':' + text;
  }
}

// Empty input stays empty, so a missing file differs from one with an empty dict, which gives
// "plist:{}".
QByteArray CanonicalPlist(const QByteArray& aBytes) {
  if (aBytes.isEmpty()) return aBytes;
  QDomDocument document;
  if (!SetXMLContent(document, aBytes)) return aBytes;
  const QDomElement root = document.documentElement().firstChildElement();
  // Also falls back to the raw bytes for well-formed XML with another root element or with a plist
  // element that has no child.
  if (document.documentElement().tagName() != QLatin1String("plist") || root.isNull()) return aBytes;
  QByteArray out("plist:");
  CanonicalPlistValue(root, out);
  return out;
}

// The feature file without its comment lines: the writer stamps the time of
// each export in one, and no comment changes what the file compiles to.
QByteArray FeaturesWithoutCommentLines(const QByteArray& aBytes) {
  QByteArray out;
  out.reserve(aBytes.size());
  for (const QByteArray& line : aBytes.split('\n')) {
    qsizetype first = 0;
    while (first < line.size() && (line[first] == ' ' || line[first] == '\t')) ++first;
    // Drops just the lines whose first character after blanks and tabs is "#". A comment behind a
    // statement stays in the digest, as do empty lines.
    if (first < line.size() && line[first] == '#') continue;
    out += line;
    // Each kept line gets a line feed, the last piece of the split included, so even an empty file
    // yields one line feed.
    out += '\n';
  }
  return out;
}

}  // namespace

// The order of the parts belongs to the digest: swapping, adding or removing one gives another
// value for the same font, and digests already stored no longer match.
QString LayoutSourceDigest(const TLayoutSources& aSources) {
  QCryptographicHash hash(QCryptographicHash::Sha256);
  // Each part with its length, so no two sets of parts run together.
  const auto part = [&hash](const QByteArray& aBytes) {
    // Without the lengths, "ab" then "c" would hash like "a" then "bc"; with them the input is
    // "2:ab1:c" against "1:a2:bc".
    hash.addData(QByteArray::number(aBytes.size()) + ':');
    hash.addData(aBytes);
  };
  part(FeaturesWithoutCommentLines(aSources.Features));
  part(CanonicalPlist(aSources.Groups));
  part(CanonicalPlist(aSources.Kerning));
  // Not sorted, because the glyph order is part of what the digest stands for.
  part(aSources.GlyphNames.join(QLatin1Char('\n')).toUtf8());
  // Sorted in a copy, so the order in which the caller collected the anchors has no effect.
  // Duplicates stay and count.
  QStringList anchors = aSources.Anchors;
  anchors.sort();
  part(anchors.join(QLatin1Char('\n')).toUtf8());
  return QString::fromLatin1(hash.result().toHex());
}

namespace {

// Searched from the top in both directions, so each name and each value should occur once; the
// order of the rows does not affect a lookup. A new enumerator needs a row here, or its name comes
// back empty and its key reads as kfi_unknown.
const TKeyDescFontInfo kKeys[] = {
    {"familyName", TKeyFontInfo::kfi_familyName},
    {"styleName", TKeyFontInfo::kfi_styleName},
    {"styleMapFamilyName", TKeyFontInfo::kfi_styleMapFamilyName},
    {"styleMapStyleName", TKeyFontInfo::kfi_styleMapStyleName},
    {"versionMajor", TKeyFontInfo::kfi_versionMajor},
    {"versionMinor", TKeyFontInfo::kfi_versionMinor},
    {"year", TKeyFontInfo::kfi_year},
    {"copyright", TKeyFontInfo::kfi_copyright},
    {"trademark", TKeyFontInfo::kfi_trademark},
    {"unitsPerEm", TKeyFontInfo::kfi_unitsPerEm},
    {"descender", TKeyFontInfo::kfi_descender},
    {"xHeight", TKeyFontInfo::kfi_xHeight},
    {"capHeight", TKeyFontInfo::kfi_capHeight},
    {"ascender", TKeyFontInfo::kfi_ascender},
    {"italicAngle", TKeyFontInfo::kfi_italicAngle},
    {"note", TKeyFontInfo::kfi_note},
    {"openTypeGaspRangeRecords", TKeyFontInfo::kfi_openTypeGaspRangeRecords},
    {"openTypeHeadCreated", TKeyFontInfo::kfi_openTypeHeadCreated},
    {"openTypeHeadLowestRecPPEM", TKeyFontInfo::kfi_openTypeHeadLowestRecPPEM},
    {"openTypeHeadFlags", TKeyFontInfo::kfi_openTypeHeadFlags},
    {"openTypeHheaAscender", TKeyFontInfo::kfi_openTypeHheaAscender},
    {"openTypeHheaDescender", TKeyFontInfo::kfi_openTypeHheaDescender},
    {"openTypeHheaLineGap", TKeyFontInfo::kfi_openTypeHheaLineGap},
    {"openTypeHheaCaretSlopeRise", TKeyFontInfo::kfi_openTypeHheaCaretSlopeRise},
    {"openTypeHheaCaretSlopeRun", TKeyFontInfo::kfi_openTypeHheaCaretSlopeRun},
    {"openTypeHheaCaretOffset", TKeyFontInfo::kfi_openTypeHheaCaretOffset},
    {"openTypeNameDesigner", TKeyFontInfo::kfi_openTypeNameDesigner},
    {"openTypeNameDesignerURL", TKeyFontInfo::kfi_openTypeNameDesignerURL},
    {"openTypeNameManufacturer", TKeyFontInfo::kfi_openTypeNameManufacturer},
    {"openTypeNameManufacturerURL", TKeyFontInfo::kfi_openTypeNameManufacturerURL},
    {"openTypeNameLicense", TKeyFontInfo::kfi_openTypeNameLicense},
    {"openTypeNameLicenseURL", TKeyFontInfo::kfi_openTypeNameLicenseURL},
    {"openTypeNameVersion", TKeyFontInfo::kfi_openTypeNameVersion},
    {"openTypeNameUniqueID", TKeyFontInfo::kfi_openTypeNameUniqueID},
    {"openTypeNameDescription", TKeyFontInfo::kfi_openTypeNameDescription},
    {"openTypeNamePreferredFamilyName", TKeyFontInfo::kfi_openTypeNamePreferredFamilyName},
    {"openTypeNamePreferredSubfamilyName", TKeyFontInfo::kfi_openTypeNamePreferredSubfamilyName},
    {"openTypeNameCompatibleFullName", TKeyFontInfo::kfi_openTypeNameCompatibleFullName},
    {"openTypeNameSampleText", TKeyFontInfo::kfi_openTypeNameSampleText},
    {"openTypeNameWWSFamilyName", TKeyFontInfo::kfi_openTypeNameWWSFamilyName},
    {"openTypeNameWWSSubfamilyName", TKeyFontInfo::kfi_openTypeNameWWSSubfamilyName},
    {"openTypeNameRecords", TKeyFontInfo::kfi_openTypeNameRecords},
    {"openTypeOS2WidthClass", TKeyFontInfo::kfi_openTypeOS2WidthClass},
    {"openTypeOS2WeightClass", TKeyFontInfo::kfi_openTypeOS2WeightClass},
    {"openTypeOS2Selection", TKeyFontInfo::kfi_openTypeOS2Selection},
    {"openTypeOS2VendorID", TKeyFontInfo::kfi_openTypeOS2VendorID},
    {"openTypeOS2Panose", TKeyFontInfo::kfi_openTypeOS2Panose},
    {"openTypeOS2FamilyClass", TKeyFontInfo::kfi_openTypeOS2FamilyClass},
    {"openTypeOS2UnicodeRanges", TKeyFontInfo::kfi_openTypeOS2UnicodeRanges},
    {"openTypeOS2CodePageRanges", TKeyFontInfo::kfi_openTypeOS2CodePageRanges},
    {"openTypeOS2TypoAscender", TKeyFontInfo::kfi_openTypeOS2TypoAscender},
    {"openTypeOS2TypoDescender", TKeyFontInfo::kfi_openTypeOS2TypoDescender},
    {"openTypeOS2TypoLineGap", TKeyFontInfo::kfi_openTypeOS2TypoLineGap},
    {"openTypeOS2WinAscent", TKeyFontInfo::kfi_openTypeOS2WinAscent},
    {"openTypeOS2WinDescent", TKeyFontInfo::kfi_openTypeOS2WinDescent},
    {"openTypeOS2Type", TKeyFontInfo::kfi_openTypeOS2Type},
    {"openTypeOS2SubscriptXSize", TKeyFontInfo::kfi_openTypeOS2SubscriptXSize},
    {"openTypeOS2SubscriptYSize", TKeyFontInfo::kfi_openTypeOS2SubscriptYSize},
    {"openTypeOS2SubscriptXOffset", TKeyFontInfo::kfi_openTypeOS2SubscriptXOffset},
    {"openTypeOS2SubscriptYOffset", TKeyFontInfo::kfi_openTypeOS2SubscriptYOffset},
    {"openTypeOS2SuperscriptXSize", TKeyFontInfo::kfi_openTypeOS2SuperscriptXSize},
    {"openTypeOS2SuperscriptYSize", TKeyFontInfo::kfi_openTypeOS2SuperscriptYSize},
    {"openTypeOS2SuperscriptXOffset", TKeyFontInfo::kfi_openTypeOS2SuperscriptXOffset},
    {"openTypeOS2SuperscriptYOffset", TKeyFontInfo::kfi_openTypeOS2SuperscriptYOffset},
    {"openTypeOS2StrikeoutSize", TKeyFontInfo::kfi_openTypeOS2StrikeoutSize},
    {"openTypeOS2StrikeoutPosition", TKeyFontInfo::kfi_openTypeOS2StrikeoutPosition},
    {"openTypeVheaVertTypoAscender", TKeyFontInfo::kfi_openTypeVheaVertTypoAscender},
    {"openTypeVheaVertTypoDescender", TKeyFontInfo::kfi_openTypeVheaVertTypoDescender},
    {"openTypeVheaVertTypoLineGap", TKeyFontInfo::kfi_openTypeVheaVertTypoLineGap},
    {"openTypeVheaCaretSlopeRise", TKeyFontInfo::kfi_openTypeVheaCaretSlopeRise},
    {"openTypeVheaCaretSlopeRun", TKeyFontInfo::kfi_openTypeVheaCaretSlopeRun},
    {"openTypeVheaCaretOffset", TKeyFontInfo::kfi_openTypeVheaCaretOffset},
    {"postscriptFontName", TKeyFontInfo::kfi_postscriptFontName},
    {"postscriptFullName", TKeyFontInfo::kfi_postscriptFullName},
    {"postscriptSlantAngle", TKeyFontInfo::kfi_postscriptSlantAngle},
    {"postscriptUniqueID", TKeyFontInfo::kfi_postscriptUniqueID},
    {"postscriptUnderlineThickness", TKeyFontInfo::kfi_postscriptUnderlineThickness},
    {"postscriptUnderlinePosition", TKeyFontInfo::kfi_postscriptUnderlinePosition},
    {"postscriptIsFixedPitch", TKeyFontInfo::kfi_postscriptIsFixedPitch},
    {"postscriptBlueValues", TKeyFontInfo::kfi_postscriptBlueValues},
    {"postscriptOtherBlues", TKeyFontInfo::kfi_postscriptOtherBlues},
    {"postscriptFamilyBlues", TKeyFontInfo::kfi_postscriptFamilyBlues},
    {"postscriptFamilyOtherBlues", TKeyFontInfo::kfi_postscriptFamilyOtherBlues},
    {"postscriptStemSnapH", TKeyFontInfo::kfi_postscriptStemSnapH},
    {"postscriptStemSnapV", TKeyFontInfo::kfi_postscriptStemSnapV},
    {"postscriptBlueFuzz", TKeyFontInfo::kfi_postscriptBlueFuzz},
    {"postscriptBlueShift", TKeyFontInfo::kfi_postscriptBlueShift},
    {"postscriptBlueScale", TKeyFontInfo::kfi_postscriptBlueScale},
    {"postscriptForceBold", TKeyFontInfo::kfi_postscriptForceBold},
    {"postscriptDefaultWidthX", TKeyFontInfo::kfi_postscriptDefaultWidthX},
    {"postscriptNominalWidthX", TKeyFontInfo::kfi_postscriptNominalWidthX},
    {"postscriptWeightName", TKeyFontInfo::kfi_postscriptWeightName},
    {"postscriptDefaultCharacter", TKeyFontInfo::kfi_postscriptDefaultCharacter},
    {"postscriptWindowsCharacterSet", TKeyFontInfo::kfi_postscriptWindowsCharacterSet},
    {"macintoshFONDFamilyID", TKeyFontInfo::kfi_macintoshFONDFamilyID},
    {"macintoshFONDName", TKeyFontInfo::kfi_macintoshFONDName},
    {"guidelines", TKeyFontInfo::kfi_guidelines},
};

}  // namespace

TKeyFontInfo FontInfoKeyByName(const QString& aName) {
  for (const TKeyDescFontInfo& key : kKeys)
    if (aName == QLatin1String(key.Key)) return key.Value;
  return TKeyFontInfo::kfi_unknown;
}

QString FontInfoKeyName(TKeyFontInfo aKey) {
  for (const TKeyDescFontInfo& key : kKeys)
    if (key.Value == aKey) return QString::fromLatin1(key.Key);
  return QString();
}

// ---- rule regions

TRuleRegion RuleRegionOf(const TVarConditions& aConditions) {
  // Holds the conditions' axis pointers without owning them, so the region must not outlive the
  // axes.
  TRuleRegion result;
  for (const TVarCondition* condition : aConditions.List()) {
    // A condition without an axis puts no limit on the region.
    if (!condition->Axis) continue;
    const std::pair<double, double> range{condition->MinValue, condition->MaxValue};
    auto at = std::find_if(result.begin(), result.end(), [&](const auto& e) { return e.first == condition->Axis; });
    if (at == result.end()) {
      result.emplace_back(condition->Axis, range);
    } else {
      // Two conditions on one axis both hold.
      at->second.first = std::max(at->second.first, range.first);
      // 400 to 700 and 600 to 900 leave 600 to 700. Conditions that contradict each other, such as
      // 400 to 500 and 600 to 700, leave the reversed range 600 to 500, which is returned as it
      // is; IntersectRuleRegions is what turns such a range down.
      at->second.second = std::min(at->second.second, range.second);
    }
  }
  // One entry per axis is left by now, so the axis index gives a definite order, whatever the
  // order of the conditions. SameRuleRegion relies on it.
  std::stable_sort(result.begin(), result.end(),
                   [](const auto& a, const auto& b) { return a.first->ItemIndex() < b.first->ItemIndex(); });
  return result;
}

bool IntersectRuleRegions(const TRuleRegion& aA, const TRuleRegion& aB, TRuleRegion& aResult) {
  // The result is overwritten before aB is read, so aResult must not be the same object as aB.
  aResult = aA;
  for (const auto& entry : aB) {
    const auto& range = entry.second;
    auto at = std::find_if(aResult.begin(), aResult.end(), [&](const auto& e) { return e.first == entry.first; });
    if (at == aResult.end()) {
      // An axis limited in one region alone keeps that limit, since the other region is open
      // there.
      aResult.push_back(entry);
      continue;
    }
    at->second.first = std::max(at->second.first, range.first);
    at->second.second = std::min(at->second.second, range.second);
  }
  // 400 to 600 against 600 to 900 leaves 600 to 600 and fails, as does a reversed range. The test
  // covers every entry, also those that came from one region alone. On false, aResult holds the
  // unsorted attempt and is not to be used.
  for (const auto& entry : aResult)
    if (!(entry.second.first < entry.second.second)) return false;
  // Axes appended from aB stand at the end until this restores the axis order.
  std::stable_sort(aResult.begin(), aResult.end(),
                   [](const auto& a, const auto& b) { return a.first->ItemIndex() < b.first->ItemIndex(); });
  return true;
}

// Compares position by position, so both regions must be in axis order, as RuleRegionOf and a
// successful IntersectRuleRegions leave them. Axes match by pointer, which means regions of two
// different fonts are never equal unless both are empty. The limits may differ by up to 1e-6 to
// absorb rounding. An axis listed with its full range is not the same as an axis left out.
bool SameRuleRegion(const TRuleRegion& aA, const TRuleRegion& aB) {
  if (aA.size() != aB.size()) return false;
  for (size_t i = 0; i < aA.size(); ++i)
    if (aA[i].first != aB[i].first || std::abs(aA[i].second.first - aB[i].second.first) > 1e-6 ||
        std::abs(aA[i].second.second - aB[i].second.second) > 1e-6)
      return false;
  return true;
}

}  // namespace qm
