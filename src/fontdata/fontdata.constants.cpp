/*
 * Holds the constant tables behind the font data lookups and the few functions that search them.
 * The lookups walk their table from the front and return at the first match, so what they answer
 * depends on the rows alone. Text lookups signal a miss with an empty string, kind lookups with 0,
 * and the axis lookup with false. The PANOSE names take two steps: a row list maps family kind and
 * digit to a name array, and the digit's value then indexes that array. Nothing here changes after
 * initialisation.
 */
#include "fontdata/fontdata.constants.h"

namespace qm {

// The kind numbers are identifiers, not positions: the rows run in another order, and "cmap" is 1
// while "OS/2", in seventh place, is 19. They cover 1 to 101 without 16, each used once, and 0
// stays free to mean "not known". Since table code switches on them, a new row needs an unused
// number and the existing numbers have to stay. The array size is declared in the header too; a
// size larger than the number of rows would leave zeroed rows with null text pointers at the end.
const std::array<TTableTagEntry, 100> TableTagList = {{
    {"cmap", 1, "Character to glyph mapping"},
    {"head", 6, "Font header"},
    {"hhea", 7, "Horizontal header"},
    {"hmtx", 8, "Horizontal metrics"},
    {"maxp", 11, "Maximum profile"},
    {"name", 13, "Naming table"},
    {"OS/2", 19, "OS/2 and Windows specific metrics"},
    {"post", 14, "PostScript information"},
    {"cvt ", 2, "Control value table"},
    {"fpgm", 3, "Font program"},
    {"glyf", 5, "Glyph data"},
    {"loca", 10, "Index to location"},
    {"prep", 15, "CVT program"},
    {"CFF ", 20, "Compact Font Format 1.0"},
    {"CFF2", 21, "Compact Font Format 2.0"},
    {"VORG", 39, "Vertical Origin"},
    {"MMSD", 17, "Multiple master supplementary data"},
    {"MMFX", 18, "Multiple master font metrics"},
    {"BASE", 23, "Baseline data"},
    {"GDEF", 24, "Glyph definition data"},
    {"GPOS", 25, "Glyph positioning data"},
    {"GSUB", 26, "Glyph substitution data"},
    {"JSTF", 27, "Justification data"},
    {"MATH", 28, "Math layout data"},
    {"EBDT", 29, "Embedded bitmap data"},
    {"EBLC", 30, "Embedded bitmap location data"},
    {"EBSC", 31, "Embedded bitmap scaling data"},
    {"DSIG", 32, "Digital signature"},
    {"gasp", 4, "Grid-fitting/Scan-conversion"},
    {"hdmx", 33, "Horizontal device metrics"},
    {"kern", 9, "Kerning"},
    {"LTSH", 34, "Linear threshold data"},
    {"PCLT", 35, "PCL 5 data"},
    {"VDMX", 36, "Vertical device metrics"},
    {"vhea", 37, "Vertical Metrics header"},
    {"vmtx", 38, "Vertical Metrics"},
    {"acnt", 40, "Accent attachment"},
    {"ankr", 97, "Anchor point"},
    {"bdat", 42, "Bitmap data"},
    {"bhed", 43, "Bitmap font header"},
    {"bloc", 44, "Bitmap location"},
    {"bsln", 45, "Baseline"},
    {"fdsc", 47, "Font descriptor"},
    {"fmtx", 49, "Font metrics"},
    {"fond", 98, "Font family compatibility"},
    {"gcid", 99, "Characters to CIDs"},
    {"hsty", 56, "horizontal style"},
    {"just", 57, "Justification"},
    {"kerx", 58, "Extended kerning"},
    {"lcar", 59, "Ligature caret"},
    {"ltag", 60, "Numeric code to IETF language tag mapping"},
    {"opbd", 63, "Optical bounds"},
    {"prop", 64, "Properties"},
    {"feat", 48, "Layout feature"},
    {"mort", 61, "Metamorphosis"},
    {"morx", 62, "Extended metamorphosis"},
    {"sbix", 96, "Standard bitmap graphics"},
    {"trak", 65, "Tracking"},
    {"xref", 100, "Cross-reference"},
    {"Zapf", 66, "Glyph reference"},
    {"PfEd", 67, "FontForge extensions table"},
    {"TeX ", 68, "TeX metrics table"},
    {"BDF ", 69, "BDF properties table"},
    {"FFTM", 70, "FontForge time stamp table"},
    {"COLR", 71, "Color"},
    {"CPAL", 72, "Color palette"},
    {"CBDT", 73, "Color bitmap data"},
    {"CBLC", 74, "Color bitmap location data"},
    {"SVG ", 95, "Scalable Vector Graphics"},
    {"Silf", 88, "Graphite \"Silf\" table"},
    {"Sile", 89, "Graphite \"Sile\" table"},
    {"Sill", 90, "Graphite \"Sill\" table"},
    {"Silt", 91, "Graphite \"Silt\" table"},
    {"Gloc", 92, "Graphite \"Gloc\" table"},
    {"Glat", 93, "Graphite \"Glat\" table"},
    {"Feat", 94, "Graphite \"Feat\" table"},
    {"TSI0", 75, "Microsoft VTT data 0"},
    {"TSI1", 76, "Microsoft VTT data 1"},
    {"TSI2", 77, "Microsoft VTT data 2"},
    {"TSI3", 78, "Microsoft VTT data 3"},
    {"TSI4", 79, "Microsoft VTT data 4"},
    {"TSI5", 80, "Microsoft VTT data 5"},
    {"TSIB", 81, "Microsoft VOLT BASE table"},
    {"TSID", 82, "Microsoft VOLT GDEF table"},
    {"TSIJ", 83, "Microsoft VOLT JSTF table"},
    {"TSIP", 84, "Microsoft VOLT GPOS table"},
    {"TSIS", 85, "Microsoft VOLT GSUB table"},
    {"TSIV", 86, "Microsoft VOLT table"},
    {"TSI?", 87, "Microsoft VTT/VOLT copyright"},
    {"meta", 12, "Metadata"},
    {"avar", 41, "Axis variations"},
    {"cvar", 46, "CVT variations (TrueType outlines only)"},
    {"fvar", 22, "Font variations"},
    {"gvar", 50, "Glyph variations (TrueType outlines only)"},
    {"HVAR", 51, "Horizontal metrics variations"},
    {"MVAR", 52, "Metrics variations"},
    {"STAT", 53, "Style attributes"},
    {"VVAR", 54, "Vertical metrics variations"},
    {"MERG", 55, "Merge"},
    {"clas", 101, "Glyph classes"},
}};

// Rows are sorted by display name, not by tag, which has no effect on the search by tag. The first
// field is true for the five lower-case tags 'ital', 'opsz', 'slnt', 'wght' and 'wdth', the axes
// registered by OpenType itself; the upper-case tags carry false. The description is an empty
// string in every row, so code that shows it has to cope with blank text.
const std::array<TAxisRecord, 39> AxisRegistry = {{
    {false, TTag("YTAS"), "Ascender Height", ""},
    {false, TTag("BNCE"), "Bounce", ""},
    {false, TTag("CASL"), "Casual", ""},
    {false, TTag("XTRA"), "Counter Width", ""},
    {false, TTag("CRSV"), "Cursive", ""},
    {false, TTag("YTDE"), "Descender Depth", ""},
    {false, TTag("EHLT"), "Edge Highlight", ""},
    {false, TTag("ELGR"), "Element Grid", ""},
    {false, TTag("ELSH"), "Element Shape", ""},
    {false, TTag("EDPT"), "Extrusion Depth", ""},
    {false, TTag("YTFI"), "Figure Height", ""},
    {false, TTag("FILL"), "Fill", ""},
    {false, TTag("FLAR"), "Flare", ""},
    {false, TTag("GRAD"), "Grade", ""},
    {false, TTag("HEXP"), "Hyper Expansion", ""},
    {false, TTag("INFM"), "Informality", ""},
    {true, TTag("ital"), "Italic", ""},
    {false, TTag("YTLC"), "Lowercase Height", ""},
    {false, TTag("MONO"), "Monospace", ""},
    {false, TTag("MORF"), "Morph", ""},
    {true, TTag("opsz"), "Optical Size", ""},
    {false, TTag("XROT"), "Rotation in X", ""},
    {false, TTag("YROT"), "Rotation in Y", ""},
    {false, TTag("ZROT"), "Rotation in Z", ""},
    {false, TTag("ROND"), "Roundness", ""},
    {false, TTag("SHRP"), "Sharpness", ""},
    {true, TTag("slnt"), "Slant", ""},
    {false, TTag("SOFT"), "Softness", ""},
    {false, TTag("SPAC"), "Spacing", ""},
    {false, TTag("XOPQ"), "Thick Stroke", ""},
    {false, TTag("YOPQ"), "Thin Stroke", ""},
    {false, TTag("YTUC"), "Uppercase Height", ""},
    {false, TTag("YELA"), "Vertical Element Alignment", ""},
    {false, TTag("VOLM"), "Volume", ""},
    {true, TTag("wght"), "Weight", ""},
    {true, TTag("wdth"), "Width", ""},
    {false, TTag("WONK"), "Wonky", ""},
    {false, TTag("XTFI"), "X transparent figures", ""},
    {false, TTag("YEAR"), "Year", ""},
}};

// Position is the information here: an earlier tag is preferred to a later one, so sorting the
// list or inserting in the middle changes the ranking. No tag occurs twice.
const std::array<const char*, 24> PreferredFeatureTags = {
    "liga", "dlig", "hlig", "rlig", "smcp", "pcap", "c2sc", "c2pc", "sups", "subs", "tnum", "onum",
    "numr", "case", "lnum", "pnum", "dnom", "frac", "salt", "init", "fina", "medi", "isol", "locl"};

namespace {
// In all these arrays index 0 names digit value 2, because values 0 and 1 have the same names
// everywhere and are answered in code. Value 2 of digit 1 is therefore "Latin Text" and value 5
// "Latin Symbol (Pictorial)". An entry's place is its meaning: removing or inserting one renames
// the values after it.
constexpr const char* kFamilyKinds[] = {"Latin Text", "Latin Hand Written", "Latin Decorative", "Latin Symbol (Pictorial)"};
// Latin Text, digit 2: serif style
constexpr const char* kPanose0[] = {"Cove", "Obtuse Cove", "Square Cove", "Obtuse Square Cove", "Square", "Thin", "Oval", "Exaggerated", "Triangle", "Normal Sans", "Obtuse Sans", "Perpendicular Sans", "Flared", "Rounded"};
// Latin Text, digit 3: weight
constexpr const char* kPanose1[] = {"Very Light", "Light", "Thin", "Book", "Medium", "Demi", "Bold", "Heavy", "Black", "Extra Black"};
// Latin Text, digit 4: proportion
constexpr const char* kPanose2[] = {"Old Style", "Modern", "Even Width", "Extended", "Condensed", "Very Extended", "Very Condensed", "Monospaced"};
// Latin Text, digit 5: contrast (also Latin Hand Written, digit 6)
constexpr const char* kPanose3[] = {"None", "Very Low", "Low", "Medium Low", "Medium", "Medium High", "High", "Very High"};
// Latin Text, digit 6: stroke variation
constexpr const char* kPanose4[] = {"No Variation", "Gradual/ Diagonal", "Gradual/ Transitional", "Gradual/ Vertical", "Gradual/ Horizontal", "Rapid/ Vertical", "Rapid/ Horizontal", "Instant/ Vertical", "Instant/ Horizontal"};
// Latin Text, digit 7: arm style
constexpr const char* kPanose5[] = {"Straight Arms/ Horizontal", "Straight Arms/ Wedge", "Straight Arms/ Vertical", "Straight Arms/ Single Serif", "Straight Arms/ Double Serif", "Non-Straight/ Horizontal", "Non-Straight/ Wedge", "Non-Straight/ Vertical", "Non-Straight/ Single Serif", "Non-Straight/ Double Serif"};
// Latin Text, digit 8: letterform
constexpr const char* kPanose6[] = {"Normal/ Contact", "Normal/ Weighted", "Normal/ Boxed", "Normal/ Flattened", "Normal/ Rounded", "Normal/ Off Center", "Normal/ Square", "Oblique/ Contact", "Oblique/ Weighted", "Oblique/ Boxed", "Oblique/ Flattened", "Oblique/ Rounded", "Oblique/ Off Center", "Oblique/ Square"};
// Latin Text, digit 9: midline
constexpr const char* kPanose7[] = {"Standard/ Trimmed", "Standard/ Pointed", "Standard/ Serifed", "High/ Trimmed", "High/ Pointed", "High/ Serifed", "Constant/ Trimmed", "Constant/ Pointed", "Constant/ Serifed", "Low/ Trimmed", "Low/ Pointed", "Low/ Serifed"};
// Latin Text, digit 10: x-height
constexpr const char* kPanose8[] = {"Constant/ Small", "Constant/ Standard", "Constant/ Large", "Ducking/ Small", "Ducking/ Standard", "Ducking/ Large"};
// Latin Hand Written, digit 2: tool kind
constexpr const char* kPanose9[] = {"Flat Nib", "Pressure Point", "Engraved", "Ball (Round Cap)", "Brush", "Rough", "Felt Pen/ Brush Tip", "Wild Brush - Drips a lot"};
// Latin Hand Written, digit 3: weight
constexpr const char* kPanose10[] = {"Very Light", "Light", "Thin", "Book", "Medium", "Demi", "Bold", "Heavy", "Black", "Extra Black (Nord)"};
// Latin Hand Written, digit 4: spacing
constexpr const char* kPanose11[] = {"Proportional Spaced", "Monospaced"};
// Latin Hand Written, digit 5: aspect ratio
constexpr const char* kPanose12[] = {"Very Condensed", "Condensed", "Normal", "Expanded", "Very Expanded"};
// Latin Hand Written, digit 7: topology
constexpr const char* kPanose13[] = {"Roman Disconnected", "Roman Trailing", "Roman Connected", "Cursive Disconnected", "Cursive Trailing", "Cursive Connected", "Blackletter Disconnected", "Blackletter Trailing", "Blackletter Connected"};
// Latin Hand Written, digit 8: form
constexpr const char* kPanose14[] = {"Upright/ No Wrapping", "Upright/ Some Wrapping", "Upright/ More Wrapping", "Upright/ Extreme Wrapping", "Oblique/ No Wrapping", "Oblique/ Some Wrapping", "Oblique/ More Wrapping", "Oblique/ Extreme Wrapping", "Exaggerated/ No Wrapping", "Exaggerated/ Some Wrapping", "Exaggerated/ More Wrapping", "Exaggerated/ Extreme Wrapping"};
// Latin Hand Written, digit 9: finials
constexpr const char* kPanose15[] = {"None/ No loops", "None/ Closed loops", "None/ Open loops", "Sharp/ No loops", "Sharp/ Closed loops", "Sharp/ Open loops", "Tapered/ No loops", "Tapered/ Closed loops", "Tapered/ Open loops", "Round/ No loops", "Round/ Closed loops", "Round/ Open loops"};
// Latin Hand Written, digit 10: x-ascent
constexpr const char* kPanose16[] = {"Very Low", "Low", "Medium", "High", "Very High"};
// Latin Decorative, digit 2: class
constexpr const char* kPanose17[] = {"Derivative", "Non-standard Topology", "Non-standard Elements", "Non-standard Aspect", "Initials", "Cartoon", "Picture Stems", "Ornamented", "Text and Background", "Collage", "Montage"};
// Latin Decorative, digit 4: aspect
constexpr const char* kPanose18[] = {"Super Condensed", "Very Condensed", "Condensed", "Normal", "Extended", "Very Extended", "Super Extended", "Monospaced"};
// Latin Decorative, digit 5: contrast
constexpr const char* kPanose19[] = {"None", "Very Low", "Low", "Medium Low", "Medium", "Medium High", "High", "Very High", "Horizontal Low", "Horizontal Medium", "Horizontal High", "Broken"};
// Latin Decorative, digit 6: serif variant
constexpr const char* kPanose20[] = {"Cove", "Obtuse Cove", "Square Cove", "Obtuse Square Cove", "Square", "Thin", "Oval", "Exaggerated", "Triangle", "Normal Sans", "Obtuse Sans", "Perpendicular Sans", "Flared", "Rounded", "Script"};
// Latin Decorative, digit 7: treatment (fill)
constexpr const char* kPanose21[] = {"None - Standard Solid Fill", "White/ No Fill", "Patterned Fill", "Complex Fill", "Shaped Fill", "Drawn/ Distressed"};
// Latin Decorative, digit 8: lining
constexpr const char* kPanose22[] = {"None", "Inline", "Outline", "Engraved (Multiple Lines)", "Shadow", "Relief", "Backdrop"};
// Latin Decorative, digit 9: topology
constexpr const char* kPanose23[] = {"Standard", "Square", "Multiple Segment", "Deco (E,M,S) Waco midlines", "Uneven Weighting", "Diverse Arms", "Diverse Forms", "Lombardic Forms", "Upper Case in Lower Case", "Implied Topology", "Horseshoe E and A", "Cursive", "Blackletter", "Swash Variance"};
// Latin Decorative, digit 10: range of characters
constexpr const char* kPanose24[] = {"Extended Collection", "Literals", "No Lower Case", "Small Caps"};
// Latin Symbol, digit 2: kind
constexpr const char* kPanose25[] = {"Montages", "Pictures", "Shapes", "Scientific", "Music", "Expert", "Patterns", "Borders", "Icons", "Logos", "Industry specific"};
// Latin Symbol, digits 6 to 10: aspect ratio of characters
constexpr const char* kPanose26[] = {"No Width", "Exceptionally Wide", "Super Wide", "Very Wide", "Wide", "Normal", "Narrow", "Very Narrow"};
}  // namespace

// Each row gives family kind, first digit, last digit and names; the span takes its length from
// the array, so a longer name list needs no change here. Rows for one family do not overlap, so
// their order does not affect the result. One array can serve several rows, as kPanose3 does for
// digit 5 of family 2 and digit 6 of family 3, and one row can serve several digits, as the last
// does for digits 6 to 10 of family 5.
const std::array<TPanoseValueList, 29> PanoseValueNames = {{
    {0, 1, 1, kFamilyKinds},
    {2, 2, 2, kPanose0},
    {2, 3, 3, kPanose1},
    {2, 4, 4, kPanose2},
    {2, 5, 5, kPanose3},
    {3, 6, 6, kPanose3},
    {2, 6, 6, kPanose4},
    {2, 7, 7, kPanose5},
    {2, 8, 8, kPanose6},
    {2, 9, 9, kPanose7},
    {2, 10, 10, kPanose8},
    {3, 2, 2, kPanose9},
    {3, 3, 3, kPanose10},
    {3, 4, 4, kPanose11},
    {3, 5, 5, kPanose12},
    {3, 7, 7, kPanose13},
    {3, 8, 8, kPanose14},
    {3, 9, 9, kPanose15},
    {3, 10, 10, kPanose16},
    {4, 2, 2, kPanose17},
    {4, 4, 4, kPanose18},
    {4, 5, 5, kPanose19},
    {4, 6, 6, kPanose20},
    {4, 7, 7, kPanose21},
    {4, 8, 8, kPanose22},
    {4, 9, 9, kPanose23},
    {4, 10, 10, kPanose24},
    {5, 2, 2, kPanose25},
    {5, 6, 10, kPanose26},
}};

// Five tables appear here and not in the CFF order: 'fpgm', 'prep', 'cvt ', 'loca' and 'glyf',
// which belong to TrueType outlines. The blank in "cvt " is part of the tag, and without it a
// comparison with the real tag fails.
const std::array<const char*, 20> TrueTypeTableOrder = {"head", "hhea", "maxp", "OS/2", "hmtx", "LTSH", "VDMX",
                                                        "hdmx", "cmap", "fpgm", "prep", "cvt ", "loca", "glyf",
                                                        "kern", "name", "post", "gasp", "PCLT", "DSIG"};
// Shares fifteen tags with the TrueType order but arranges them differently: 'name', 'cmap' and
// 'post' come before the outlines in 'CFF ', and 'hmtx' after them. A table added to one list is
// not picked up by the other.
const std::array<const char*, 16> CffTableOrder = {"head", "hhea", "maxp", "OS/2", "name", "cmap", "post", "CFF ",
                                                   "hmtx", "LTSH", "VDMX", "hdmx", "kern", "gasp", "PCLT", "DSIG"};

// Indexed by glyph class number. Entries 1 to 4 match the glyph classes of the 'GDEF' table (base,
// ligature, mark, component) and 0 means no class; "Automatic" at 5 has no counterpart in 'GDEF',
// so it is a program value and not one to store in a font.
const std::array<const char*, 6> GlyphOpenTypeTypeNames = {"Unassigned", "Base",      "Ligature",
                                                           "Mark",       "Component", "Automatic"};

// Case counts as well as blanks: "feat" gives 48 and "Feat" gives 94, two unrelated tables.
// Ignoring case here would make the later row unreachable.
int KnownTableTagValue(const QString& aTag) {
  for (const TTableTagEntry& entry : TableTagList)
    if (aTag == QLatin1String(entry.Tag)) return entry.Kind;
  return 0;
}

int KnownTableTagValue(const TTag& aTag) {
  // The length is passed explicitly, so the tag's characters need no terminating zero. Latin-1
  // turns each byte into one character, which keeps blanks and unusual bytes as they are for the
  // exact comparison.
  return KnownTableTagValue(QString::fromLatin1(aTag.Data(), aTag.Length()));
}

// Matches tags just as KnownTableTagValue does, so a tag that gets a kind number there gets its
// text here. For example "cvt " gives "Control value table" and "cvt" gives an empty string.
QString KnownTableDescription(const QString& aTag) {
  for (const TTableTagEntry& entry : TableTagList)
    if (aTag == QLatin1String(entry.Tag)) return QString::fromUtf8(entry.Description);
  return QString();
}

// Turns one PANOSE digit into text. For family 2, digit 3, value 8 the row with kPanose1 matches,
// the index is 8 - 2 = 6, and the result is "Bold". For family 3, digit 6, value 4 the shared
// kPanose3 gives index 2, "Low".
QString PanoseValueName(int aFamilyKind, int aDigit, int aValue) {
  // Values 0 and 1 are settled before family and digit are looked at, so they get a name even
  // where no row exists.
  if (aValue == 0) return QStringLiteral("Any");
  if (aValue == 1) return QStringLiteral("No Fit");
  // The names of digit 1 are the family kinds themselves and are filed under family 0. The
  // caller's family is ignored for that digit, so callers can pass the same family for all ten
  // digits.
  const int familyKind = aDigit == 1 ? 0 : aFamilyKind;
  for (const TPanoseValueList& list : PanoseValueNames) {
    if (list.FamilyKind != familyKind || aDigit < list.FirstDigit || aDigit > list.LastDigit) continue;
    // For a negative value the cast wraps to a huge index; the test for aValue >= 2 and the one
    // against the list's size both reject it, and the list is not read. A value past the end, such
    // as 12 in the ten weights of kPanose1, gives an empty string.
    const size_t index = static_cast<size_t>(aValue - 2);
    return aValue >= 2 && index < list.Names.size() ? QString::fromUtf8(list.Names[index]) : QString();
  }
  // Reached when no row covers the family and digit, for instance for an unlisted family kind.
  return QString();
}

// Finds an axis by tag: 'wght' sets the name to "Weight" and returns true, while 'WGHT' is not
// found.
bool GetAxisNameOfTag(const TTag& aTag, QString& aName) {
  for (const TAxisRecord& axis : AxisRegistry)
    if (axis.Tag == aTag) {
      aName = QString::fromUtf8(axis.Name);
      return true;
    }
  // Clearing the output on a miss keeps a name from an earlier call out of the caller's variable.
  aName.clear();
  return false;
}

}  // namespace qm
