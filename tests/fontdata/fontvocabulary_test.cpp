// The font vocabulary: display names, stored ordinals, the stored form of
// sets, and the initial values of the shared records.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "fontdata/fontdata.records.h"
#include "fontdata/fontdata.types.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

// Turns an ordinal into an enum value without checking that an enumerator exists. The tests need
// this to reach the fallback branches, for example with ordinal 4 for TGlyphType, whose last value
// is 3.
template <class E>
E Cast(int aOrdinal) {
  return static_cast<E>(aOrdinal);
}

// ---------------------------------------------------------------------------
// Display names

TEST(FontVocabularyNames, ActionNamesAndTheirDefaults) {
  const std::vector<std::pair<TOrderAction, const char*>> order = {
      {TOrderAction::oaBringToFront, "Bring To Front"}, {TOrderAction::oaSendToBack, "Send To Back"},
      {TOrderAction::oaBringForward, "Bring Forward"},  {TOrderAction::oaSendBackward, "Send Backward"},
      {TOrderAction::oaUp, "Move Up"},                  {TOrderAction::oaDown, "Move Down"}};
  for (const auto& [value, name] : order) EXPECT_EQ(OrderActionName(value), QString(name)) << name;
  // An ordinal without an action gives an empty text, not an exception. QString() compares equal
  // to any empty string, so this doesn't distinguish a null string from an empty one.
  EXPECT_EQ(OrderActionName(Cast<TOrderAction>(6)), QString());

  const std::vector<std::pair<TAlignAction, const char*>> align = {
      {TAlignAction::aaAlignLeft, "Align Left"},     {TAlignAction::aaAlignCenter, "Align Center"},
      {TAlignAction::aaAlignRight, "Align Right"},   {TAlignAction::aaAlignTop, "Align Top"},
      {TAlignAction::aaAlignMiddle, "Align Middle"}, {TAlignAction::aaAlignBottom, "Align Bottom"}};
  for (const auto& [value, name] : align) EXPECT_EQ(AlignActionName(value), QString(name)) << name;
  // The ordinal lies far beyond the six actions, so the fallback is checked away from the edge as
  // well; the order and distribute cases use the first ordinal after their last value.
  EXPECT_EQ(AlignActionName(Cast<TAlignAction>(200)), QString());

  EXPECT_EQ(DistributeActionName(TDistributeAction::daHorizontally), "Distribute Horizontally");
  EXPECT_EQ(DistributeActionName(TDistributeAction::daVertically), "Distribute Vertically");
  EXPECT_EQ(DistributeActionName(Cast<TDistributeAction>(2)), QString());
}

TEST(FontVocabularyNames, GlyphTypeAndCalcPropertyNames) {
  EXPECT_EQ(GlyphTypeName(TGlyphType::gtEmpty), "Empty");
  EXPECT_EQ(GlyphTypeName(TGlyphType::gtSimple), "Simple");
  EXPECT_EQ(GlyphTypeName(TGlyphType::gtComposite), "Composite");
  EXPECT_EQ(GlyphTypeName(TGlyphType::gtHybrid), "Hybrid");
  // Glyph types fall back to a visible word where the action names fall back to an empty text.
  // Ordinal 4 directly follows gtHybrid, and 255 is the largest value a byte can hold.
  EXPECT_EQ(GlyphTypeName(Cast<TGlyphType>(4)), "Unknown");
  EXPECT_EQ(GlyphTypeName(Cast<TGlyphType>(255)), "Unknown");

  EXPECT_EQ(CalcPropertyName(TCalcProperty::cpMetricsHorizontal), "Metrics for Horizontal Writing Mode");
  EXPECT_EQ(CalcPropertyName(TCalcProperty::cpMetricsCapx), "Cap Height and x-Height");
  EXPECT_EQ(CalcPropertyName(TCalcProperty::cpMetricsAdditional), "Additional Metrics");
  // The fallback here is a general word, so a caller can't detect a bad ordinal by testing for an
  // empty result.
  EXPECT_EQ(CalcPropertyName(Cast<TCalcProperty>(3)), "Metrics");
}

// Splits the enumeration into values with a text of their own and values that share the fallback,
// then proves that the split is complete. A new enumerator needs an entry in one of the two lists,
// or the count comparison at the end fails.
TEST(FontVocabularyNames, UniversalFontPropertyNamesCoverEveryValue) {
  using P = TUniversalFontProperty;
  const std::vector<std::pair<P, const char*>> named = {
      {P::ufpFontName, "Font Name"},
      {P::ufpFontUnitsPerEm, "Font Units per Em"},
      {P::ufpFontRevision, "Font Revision"},
      {P::ufpFontCreated, "Font Created Timestamp"},
      {P::ufpFontModified, "Font Modified Timestamp"},
      {P::ufpFontCopyright, "Font Copyright"},
      {P::ufpFontTrademark, "Font Trademark"},
      {P::ufpFontDescription, "Font Description"},
      {P::ufpFontLicense, "Font License"},
      {P::ufpFontLicenseURL, "Font License Link"},
      {P::ufpFontEmbedding, "Font Embedding"},
      {P::ufpFontVendorID, "Font Vendor ID"},
      {P::ufpFontVendor, "Font Vendor"},
      {P::ufpFontVendorURL, "Font Vendor Link"},
      {P::ufpFontDesigner, "Font Designer"},
      {P::ufpFontDesignerURL, "Font Designer Link"},
      {P::ufpFontSample, "Font Sample"},
      {P::ufpFontVarPostScriptPrefix, "Font Variation PostScript Prefix"},
      {P::ufpFontUnicodeCharacterRanges, "Font Unicode Character Ranges"},
      {P::ufpFontCodePageRanges, "Font CodePage Ranges"},
      {P::ufpFontLastResort, "Font Last Resort"},
      {P::ufpFontDesignLanguages, "Font Design Languages"},
      {P::ufpFontSupportedLanguages, "Font Supported Languages"},
      {P::ufpFontElidedFallbackName, "Elided Fallback Name"},
      {P::ufpFontUseTypoMetrics, "Use Typo Metrics"},
      {P::ufpAxisTag, "Axis Tag"},
      {P::ufpAxisName, "Axis Name"},
      {P::ufpAxisOrdering, "Axis Ordering"},
      {P::ufpAxisHidden, "Axis Hidden"},
      {P::ufpAxisMapping, "Axis Mapping"},
      {P::ufpAxisValueFormat, "Axis Value Format"},
      {P::ufpAxisValueName, "Axis Value Name"},
      {P::ufpAxisValueAxis, "Axis Value Axis"},
      {P::ufpAxisValueMin, "Axis Value Min Value"},
      {P::ufpAxisValueDefault, "Axis Value Default Value"},
      {P::ufpAxisValueMax, "Axis Value Max Value"},
      {P::ufpAxisValueLinked, "Axis Value Linked Value"},
      {P::ufpAxisValueElidable, "Axis Value Elidable"},
      {P::ufpAxisValueOlderSiblingFont, "Axis Value Older Sibling"},
      {P::ufpMasterName, "Master Name"},
      {P::ufpMasterIncludeMetrics, "Master Include Metrics"},
      {P::ufpMasterLocation, "Master Location"},
      {P::ufpMasterTypoAscender, "Master Typo Ascender"},
      {P::ufpMasterTypoDescender, "Master Typo Descender"},
      {P::ufpMasterTypoLineGap, "Master Typo Line Gap"},
      {P::ufpMasterWinAscent, "Master Win Ascent"},
      {P::ufpMasterWinDescent, "Master Win Descent"},
      {P::ufpMasterAscender, "Master Ascender"},
      {P::ufpMasterDescender, "Master Descender"},
      {P::ufpMasterLineGap, "Master Line Gap"},
      {P::ufpMasterCapHeight, "Master Cap Height"},
      {P::ufpMasterxHeight, "Master x-Height"},
      {P::ufpMasterItalicAngle, "Master Italic Angle"},
      {P::ufpMasterCaretSlope, "Master Caret Slope"},
      {P::ufpMasterCaretOffset, "Master Caret Offset"},
      {P::ufpMasterVertTypoAscender, "Master Vertical Typo Ascender"},
      {P::ufpMasterVertTypoDescender, "Master Vertical Typo Descender"},
      {P::ufpMasterVertTypoLineGap, "Master Vertical Typo Line Gap"},
      {P::ufpMasterVertCaretSlope, "Master Vertical Caret Slope"},
      {P::ufpMasterVertCaretOffset, "Master Vertical Caret Offset"},
      {P::ufpMasterSubscriptXSize, "Master Subscript Horizontal Font Size"},
      {P::ufpMasterSubscriptYSize, "Master Subscript Vertical Font Size"},
      {P::ufpMasterSubscriptXOffset, "Master Subscript X Offset"},
      {P::ufpMasterSubscriptYOffset, "Master Subscript Y Offset"},
      {P::ufpMasterSuperscriptXSize, "Master Superscript Horizontal Font Size"},
      {P::ufpMasterSuperscriptYSize, "Master Superscript Vertical Font Size"},
      {P::ufpMasterSuperscriptXOffset, "Master Superscript X Offset"},
      {P::ufpMasterSuperscriptYOffset, "Master Superscript Y Offset"},
      {P::ufpMasterStrikeoutPosition, "Master Strikeout Position"},
      {P::ufpMasterStrikeoutSize, "Master Strikeout Size"},
      {P::ufpMasterUnderlinePosition, "Master Underline Position"},
      {P::ufpMasterUnderlineThickness, "Master Underline Thickness"},
      {P::ufpInstanceInclude, "Instance Include"},
      {P::ufpInstanceName, "Instance Style Name"},
      {P::ufpInstanceLocation, "Instance Location"},
      {P::ufpInstanceWeightClass, "Instance Weight Class"},
      {P::ufpInstanceWidthClass, "Instance Width Class"},
      {P::ufpInstanceTypographicFamily, "Instance Typographic Family Name"},
      {P::ufpInstanceTypographicSubfamily, "Instance Typographic Subfamily Name"},
      {P::ufpInstanceFontFamily, "Instance Style Map Family Name"},
      {P::ufpInstanceFontSubfamily, "Instance Style Map Style Name"},
      {P::ufpInstanceFullFontName, "Instance Full Font Name"},
      {P::ufpInstanceVersion, "Instance Version String"},
      {P::ufpInstanceUniqueFontID, "Instance Unique Font Identifier"},
      {P::ufpInstancePostScript, "Instance PostScript"},
      {P::ufpInstanceWWSFamily, "Instance WWS Family Name"},
      {P::ufpInstanceWWSSubfamily, "Instance WWS Subfamily Name"},
      {P::ufpInstancePostScriptCIDFindfontName, "Instance PostScript CID Findfont Name"},
      {P::ufpInstanceCompatibleFull, "Instance Compatible Full"},
      {P::ufpInstancePanose, "Instance Panose"},
      {P::ufpInstanceFamilyClassification, "Instance Family Classification"},
      {P::ufpMasterNote, "Master Note"},
  };
  // The bracketing values and the properties without a text of their own.
  const std::vector<P> plain = {P::ufpUndefined,        P::ufpFontFirst,         P::ufpFontLast,
                                P::ufpAxisFirst,        P::ufpAxisDiscrete,      P::ufpAxisLast,
                                P::ufpAxisValueFirst,   P::ufpAxisValueLast,     P::ufpMasterFirst,
                                P::ufpMasterHinting,    P::ufpMasterLast,
                                P::ufpInstanceFirst,    P::ufpInstancePanoseField, P::ufpInstanceLast};

  // Collects the ordinals from both lists. A set keeps one copy of each, so a value entered twice
  // makes it smaller than the sum of the list sizes.
  std::set<int> seen;
  for (const auto& [value, name] : named) {
    EXPECT_EQ(UniversalFontPropertyName(value), QString(name)) << name;
    seen.insert(Ord(value));
  }
  for (P value : plain) {
    // The ordinal is printed on failure because these values all share one text, which would not
    // tell them apart.
    EXPECT_EQ(UniversalFontPropertyName(value), "Property") << Ord(value);
    seen.insert(Ord(value));
  }
  // Every value is in exactly one of the two lists.
  EXPECT_EQ(seen.size(), named.size() + plain.size());
  // The lists hold 92 and 14 entries, together the 106 values of the enumeration. The size check
  // before this one finds duplicates; this one finds values that are in neither list.
  EXPECT_EQ(static_cast<int>(seen.size()), EnumCount<P>);
  // Ordinal 106 is one past ufpInstanceLast, which is 105. It gets the same text as the values
  // without a name, so the result does not show whether the ordinal was valid.
  EXPECT_EQ(UniversalFontPropertyName(Cast<P>(EnumCount<P>)), "Property");
}

// ---------------------------------------------------------------------------
// Stored ordinals

TEST(FontVocabularyOrdinals, ValuesKeepTheirStoredPositions) {
  // Ordinals that files, undo steps and other parts of the program rely on.
  const std::vector<std::pair<int, int>> cases = {
      {Ord(TGlyphContainerState::gsDeletePending), 1},
      {Ord(TGlyphContainerState::gsPropertyChanged), 6},
      {Ord(TGlyphContainerState::gsAutoAttachProcessed), 11},
      {Ord(TGlyphContainerState::gsProcessedLinkedMetrics), 12},
      {Ord(TGlyphContainerState::gdPending), 17},
      {Ord(TGlyphPropertyFlag::gpMetrics), 8},
      {Ord(TGlyphPropertyFlag::gpExpressions), 9},
      {Ord(TGlyphPropertyFlag::gpReservedLast), 14},
      {Ord(TMetricsPropertyFlag::mpORG), 6},
      {Ord(TGlyphOutlineMode::gomWinding), 1},
      {Ord(TUniversalFontProperty::ufpFontUseTypoMetrics), 26},
      {Ord(TUniversalFontProperty::ufpAxisMapping), 34},
      {Ord(TUniversalFontProperty::ufpMasterNote), 82},
      {Ord(TUniversalFontProperty::ufpInstanceFamilyClassification), 104},
      {Ord(TGlyphMode::GM_UserDefinedContour_First), 34},
      {Ord(TGlyphMode::GM_Guideline_First), 40},
      {Ord(TGlyphMode::GM_Guideline_Last), 55},
      {Ord(TGlyphMode::GM_DUMMY), 78},
      {Ord(TFontDataType::fdtError), 11},
      {Ord(TFontDataType::fdtPostScriptMM), 12},
      {Ord(TBitmapPositionOrigin::bpoRightBottom), 8},
      {Ord(TOpenTypeJoiningTypes::OTJTTransparent), 6},
      {Ord(TGlyphMemberFormStyle::gmfsUVS), 9},
      {Ord(TValidationDetailType::dtCoordinate), 3},
  };
  // The pairs are plain integers, so the index is the only clue to which entry failed: case 0 is
  // gsDeletePending and case 23 is dtCoordinate. Inserting an enumerator ahead of a listed one
  // shifts its ordinal and fails here.
  for (size_t i = 0; i < cases.size(); ++i) EXPECT_EQ(cases[i].first, cases[i].second) << "case " << i;

  // Each count is one more than the highest ordinal, as the values start at 0 without gaps:
  // GM_DUMMY is 78 and TGlyphMode has 79 values. Appending a value leaves the ordinals above
  // intact but changes the count here.
  EXPECT_EQ(EnumCount<TUniversalFontProperty>, 106);
  EXPECT_EQ(EnumCount<TGlyphMode>, 79);
  EXPECT_EQ(EnumCount<TGlyphContainerState>, 19);
  EXPECT_EQ(EnumCount<TWorkingPoint>, 11);
  EXPECT_EQ(EnumCount<TCornerKind>, 9);
}

TEST(FontVocabularyOrdinals, CheckedEnumRejectsOrdinalsWithoutValue) {
  // The highest valid ordinals are accepted, 3 for glyph types and 105 for font properties, which
  // guards against an off-by-one in the upper bound.
  EXPECT_EQ(CheckedEnum<TGlyphType>(3, "glyph type"), TGlyphType::gtHybrid);
  EXPECT_EQ(CheckedEnum<TUniversalFontProperty>(105, "property"), TUniversalFontProperty::ufpInstanceLast);
  // One ordinal just past the end, one below zero and one too large for 32 bits. They are held as
  // int64_t so that the last keeps its full value up to the call.
  for (int64_t bad : {int64_t(4), int64_t(-1), int64_t(0x100000004)}) {
    try {
      CheckedEnum<TGlyphType>(bad, "glyph type");
      // Reached only if the call returns normally. An exception of an unrelated type is not caught
      // below and fails the test by itself.
      ADD_FAILURE() << bad << " was accepted";
    } catch (const FontException& e) {
      // The label given by the caller must appear in the message, so that an error names the kind
      // of value that was bad.
      EXPECT_TRUE(e.Message().contains("glyph type")) << e.what();
    }
  }
}

// ---------------------------------------------------------------------------
// Sets

TEST(FontVocabularySets, StoredSizeFollowsTheNumberOfValues) {
  // Sets are written to streams at their in-memory size, so these sizes are part of the stored
  // form. Up to eight values fit one byte; a ninth moves the set to two bytes and shifts whatever
  // follows it in a stream.
  EXPECT_EQ(sizeof(TAnchorFlags), 1u);
  EXPECT_EQ(sizeof(TInterpolationIssues), 1u);
  EXPECT_EQ(sizeof(TInterpolationIssuesExtended), 1u);
  EXPECT_EQ(sizeof(TOutlineStates), 1u);
  EXPECT_EQ(sizeof(TModelChanges), 2u);  // nine values
  EXPECT_EQ(sizeof(TGlyphPropertyFlags), 2u);
  EXPECT_EQ(sizeof(TFontInvalidateEvents), 2u);
  // Nineteen values would fit three bytes, but the set takes four: the sizes seen here are 1, 2
  // and 4.
  EXPECT_EQ(sizeof(TGlyphContainerStates), 4u);
}

TEST(FontVocabularySets, BitsByOrdinalAndSetOperations) {
  TGlyphPropertyFlags flags{TGlyphPropertyFlag::gpMetrics, TGlyphPropertyFlag::gpExpressions};
  // The bit for a value is 1 shifted left by its ordinal. gpMetrics is 8 and gpExpressions is 9,
  // which gives 256 and 512.
  EXPECT_EQ(flags.Bits(), 256 + 512);
  TMetricsPropertyFlags metrics{TMetricsPropertyFlag::mpLSB, TMetricsPropertyFlag::mpAH,
                                TMetricsPropertyFlag::mpORG};
  // mpORG has ordinal 6 and so contributes 64; the other two members supply bits 0 and 5.
  EXPECT_EQ(metrics.Bits(), 1 + 32 + 64);

  TAutoSelect a{TElementSelectionMode::smElement, TElementSelectionMode::smPoint};
  TAutoSelect b{TElementSelectionMode::smPoint, TElementSelectionMode::smColorSVG};
  // Plus is the union, minus the difference and star the intersection. The extra parentheses
  // around the braced set are required, because the preprocessor would otherwise split the macro
  // arguments at its commas.
  EXPECT_EQ(a + b, (TAutoSelect{TElementSelectionMode::smElement, TElementSelectionMode::smPoint,
                                TElementSelectionMode::smColorSVG}));
  EXPECT_EQ(a - b, TAutoSelect{TElementSelectionMode::smElement});
  EXPECT_EQ(a * b, TAutoSelect{TElementSelectionMode::smPoint});
  // The intersection lies within a by definition, while a itself is no subset of b because b lacks
  // smElement.
  EXPECT_TRUE((a * b).IsSubsetOf(a));
  EXPECT_FALSE(a.IsSubsetOf(b));
  EXPECT_EQ((a + b).Size(), 3);

  // Comparing vectors checks the order as well as the membership. smPoint is in both operands but
  // must come out once.
  std::vector<TElementSelectionMode> members;
  for (TElementSelectionMode m : a + b) members.push_back(m);
  EXPECT_EQ(members, (std::vector<TElementSelectionMode>{TElementSelectionMode::smElement,
                                                         TElementSelectionMode::smPoint,
                                                         TElementSelectionMode::smColorSVG}));

  // The highest value of a 32-bit set and a value outside the enumeration.
  TGlyphContainerStates states;
  states += TGlyphContainerState::gsGeneric;
  // Ordinal 19 is one past gsGeneric, the last value. Adding it must have no effect, although the
  // 32-bit storage has room for the bit.
  states += Cast<TGlyphContainerState>(19);
  // Only bit 18 is set, which is 262144; bit 19 would have added 524288.
  EXPECT_EQ(states.Bits(), 1u << 18);
  EXPECT_FALSE(states.Contains(Cast<TGlyphContainerState>(19)));
  states -= TGlyphContainerState::gsGeneric;
  EXPECT_TRUE(states.IsEmpty());
  // A full set holds the bits of existing values only. TOutlineStates has a single value, so the
  // result is 1 and not 0xFF for the whole byte.
  EXPECT_EQ(TOutlineStates::Full().Bits(), 1u);
}

// Writes four sets of different sizes one after another, compares the raw bytes and reads them
// back. The stream holds no type or length marks, so the reads must follow the order of the
// writes.
TEST(FontVocabularySets, StreamFormIsTheLittleEndianBitImage) {
  TMemoryStream stream;
  WriteEnumSet(stream, TAnchorFlags{TAnchorFlag::afLocked, TAnchorFlag::afWasInherited});
  WriteEnumSet(stream, TGlyphPropertyFlags{TGlyphPropertyFlag::gpActiveLayer, TGlyphPropertyFlag::gpExpressions});
  WriteEnumSet(stream, TGlyphContainerStates{TGlyphContainerState::gsLoading, TGlyphContainerState::gsGeneric});
  WriteEnumSet(stream, TInterpolationIssuesExtended());
  // The groups are 09, then 02 02, then 01 00 04 00, then 00. The second is 0x0202, bits 1 and 9;
  // the third is 0x00040001, bits 0 and 18, with its low byte first. An empty set still takes its
  // full size.
  EXPECT_EQ(qmtest::Hex(stream.Bytes()), "09 02 02 01 00 04 00 00");

  // Writing left the position at the end, so without this step the first read would find no data.
  stream.SetPosition(0);
  EXPECT_EQ(ReadEnumSet<TAnchorFlag>(stream), (TAnchorFlags{TAnchorFlag::afLocked, TAnchorFlag::afWasInherited}));
  // ReadEnumSet takes the value type, not the set type, and derives the number of bytes from it.
  EXPECT_EQ(ReadEnumSet<TGlyphPropertyFlag>(stream),
            (TGlyphPropertyFlags{TGlyphPropertyFlag::gpActiveLayer, TGlyphPropertyFlag::gpExpressions}));
  EXPECT_EQ(ReadEnumSet<TGlyphContainerState>(stream),
            (TGlyphContainerStates{TGlyphContainerState::gsLoading, TGlyphContainerState::gsGeneric}));
  EXPECT_TRUE(ReadEnumSet<TLayerCompatibilityIssueExtended>(stream).IsEmpty());
  // Nothing is left over, which shows that the four reads consumed the same eight bytes that were
  // written.
  EXPECT_EQ(stream.Remaining(), 0);
}

TEST(FontVocabularySets, DamagedOrShortStreamData) {
  // Bits without a value are dropped, so iterating never yields a bad value.
  TMemoryStream damaged(qmtest::Bytes({0xFF, 0xFF, 0xFF}));
  const TAnchorFlags flags = ReadEnumSet<TAnchorFlag>(damaged);
  // One byte of 0xFF is read, but only the four lowest bits have values, so 0x0F remains.
  EXPECT_EQ(flags.Bits(), 0x0F);
  const TGlyphPropertyFlags properties = ReadEnumSet<TGlyphPropertyFlag>(damaged);
  // The remaining two bytes give 0xFFFF. The flags have ordinals 0 to 14, so bit 15 is cleared and
  // 0x7FFF is left.
  EXPECT_EQ(properties.Bits(), 0x7FFF);
  for (TGlyphPropertyFlag f : properties) EXPECT_TRUE(IsValidOrdinal<TGlyphPropertyFlag>(Ord(f)));

  // The set needs four bytes and only three are there.
  TMemoryStream shortStream(qmtest::Bytes({0x01, 0x00, 0x04}));
  EXPECT_THROW(ReadEnumSet<TGlyphContainerState>(shortStream), EReadError);
  // After the failure the position is still at the start, so a partial read does not move the
  // stream on.
  EXPECT_EQ(shortStream.Position(), 0);
}

// ---------------------------------------------------------------------------
// Records

TEST(FontVocabularyRecords, GlyphMetricsBaseCountsOnlyFromASuffix) {
  // The record notes in fMetricsOrigin which setters have supplied values. Base() depends on that
  // note, whereas the cap height and x-height are returned without regard to it.
  TGlyphMetrics m;
  m.Suffix = "sc";
  m.SetBase(12);
  m.SetDefaultCap(700);
  EXPECT_EQ(m.Base(), 12);
  EXPECT_EQ(m.CapHeight(), 700);
  EXPECT_EQ(m.fMetricsOrigin, (TMetricsOrigins{TMetricsOrigin::moSuffixBase, TMetricsOrigin::moDefaultCap}));

  m.Init();
  // Init() forgets the origins but leaves the suffix in place, so a record that is reused for a
  // glyph without a suffix needs Suffix cleared separately.
  EXPECT_EQ(m.Suffix, "sc");
  EXPECT_TRUE(m.fMetricsOrigin.IsEmpty());
  // Writing the field directly bypasses SetBase(), so no origin is recorded and Base() still
  // answers 0 instead of 30. Use the setter when the value should count.
  m.BaseR = 30;
  EXPECT_EQ(m.Base(), 0);

  // Cap and x-height count whatever their origin.
  m.SetCap(650);
  m.SetDefaultX(480);
  m.SetX(500);
  EXPECT_EQ(m.CapHeight(), 650);
  // SetX() came after SetDefaultX(), so 500 replaces 480.
  EXPECT_EQ(m.xHeight(), 500);
  // Three setters have run since Init(), which leaves three origin bits, 0b01110 or 14. SetX()
  // does not remove the mark left by SetDefaultX().
  EXPECT_EQ(m.fMetricsOrigin.Bits(), 0b01110);
}

TEST(FontVocabularyRecords, OutlineDrawOptionsInitEx) {
  TOutlineDrawOptions o;
  // Both slant fields get values before the call because InitEx() must leave them alone; they are
  // compared again further down.
  o.SlantOffset = 7;
  o.SlantAngle = 12.5;
  o.InitEx(96);
  EXPECT_FLOAT_EQ(o.PenWidth, 1.0f);  // 0.7 is raised to 1
  EXPECT_EQ(o.CurrentPPI, 96);
  EXPECT_EQ(o.GlyphDrawMode, TGlyphDrawMode::gdmMonochrome);
  EXPECT_EQ(o.GlyphOutlineMode, TGlyphOutlineMode::gomWinding);
  EXPECT_EQ(o.OpenContourMode, TOpenContourMode::ocmClose);
  EXPECT_EQ(o.LineColor, 0xFF000000u);
  EXPECT_EQ(o.FillColor, 0xFF000000u);
  EXPECT_EQ(o.NodeColor, 0xFF000000u);
  EXPECT_TRUE(o.FillOutline);
  EXPECT_TRUE(o.DrawLine);
  EXPECT_FLOAT_EQ(o.StrokeWidth, 10.0f);
  EXPECT_FLOAT_EQ(o.NodeRadiusOn, 2.0f);
  EXPECT_FLOAT_EQ(o.NodeRadiusOff, 1.5f);
  // These flags must all be off. They share one expression, so a failure does not say which of
  // them was on.
  EXPECT_FALSE(o.EditMode || o.FillBackground || o.IncludeLayerTag || o.ShowMetrics || o.ShowNodes ||
               o.ShowUnderline || o.ShowStrikethrough || o.SuppressDecorations || o.ShowBackground ||
               o.ShowBackgroundNodes || o.SuperSample);
  EXPECT_EQ(o.SlantOffset, 7);
  EXPECT_DOUBLE_EQ(o.SlantAngle, 12.5);

  o.InitEx(288);
  // The expected widths fit 0.7 * PPI / 96 with a lower limit of 1. At 288 PPI that is 2.1; at 0
  // PPI it is 0, which the limit raises to 1.
  EXPECT_FLOAT_EQ(o.PenWidth, 2.1f);

  // The program-wide outline mode is taken over.
  DefaultOutlineMode = TGlyphOutlineMode::gomAlternate;
  o.InitEx(0);
  EXPECT_EQ(o.GlyphOutlineMode, TGlyphOutlineMode::gomAlternate);
  EXPECT_FLOAT_EQ(o.PenWidth, 1.0f);
  // The mode is shared by the whole process, so it has to be put back; the check of the
  // program-wide start values expects gomWinding. The checks above are EXPECT and not ASSERT, so a
  // failed one still lets this line run.
  DefaultOutlineMode = TGlyphOutlineMode::gomWinding;
}

TEST(FontVocabularyRecords, InitialisersLeaveTheirNamedFieldsAlone) {
  // Fields get values other than their defaults before Init(), since otherwise a field that Init()
  // skips would go unnoticed.
  TChangedFontData d;
  d.FontProperty = TUniversalFontProperty::ufpMasterName;
  d.PropertyType = TFontPropertyType::fptPanose;
  d.ValueText = "x";
  d.ValueBoolean = true;
  d.ValueInteger = -5;
  d.ValueDouble = 2.5;
  // The largest value makes the later comparison with 0 meaningful.
  d.ValueFixed.SetIsMax();
  d.ValueRanges = {1, -1, 3, 4};
  d.ValuePanose.FamilyType = 2;
  d.Index = 9;
  d.Init();
  EXPECT_EQ(d.FontProperty, TUniversalFontProperty::ufpUndefined);
  EXPECT_EQ(d.PropertyType, TFontPropertyType::fptText);
  EXPECT_TRUE(d.ValueText.isEmpty());
  EXPECT_FALSE(d.ValueBoolean);
  EXPECT_EQ(d.ValueInteger, 0);
  EXPECT_EQ(d.ValueDouble, 0.0);
  EXPECT_TRUE(d.ValueFixed.Equals(0));
  EXPECT_EQ(d.ValueRanges, (std::array<int64_t, 4>{0, 0, 0, 0}));
  EXPECT_EQ(d.Index, 0);
  // Init() does not touch the Panose value. The 2 set above is still there, so code that reuses
  // the record must not take it for fresh data.
  EXPECT_EQ(d.ValuePanose.FamilyType, 2);

  TCalculatedProperties c;
  c.TotalPoints = 10;
  c.MaxPointsIndex = 3;
  c.MaxYExtentIndex = 4;
  c.MaxSizeOfInstructionsIndex = 5;
  c.AvgCharWidth = 500;
  c.BreakChar = 32;
  c.BoundingBoxInfo.BoundingBox = MakeDoubleRect(1, 2, 3, 4);
  c.BoundingBoxInfo.yMaxIndex = 8;
  c.FirstCharacter = 32;
  c.LastCharacter = 0x20AC;
  c.FirstCharacterIndex = 1;
  c.LastCharacterIndex = 77;
  c.Init();
  EXPECT_EQ(c.TotalPoints, 0);
  // Index fields go back to -1, while totals and widths go back to 0. Filling the whole record
  // with zeros would therefore be wrong.
  EXPECT_EQ(c.MaxPointsIndex, -1);
  EXPECT_EQ(c.MaxYExtentIndex, -1);
  EXPECT_EQ(c.MaxSizeOfInstructionsIndex, -1);
  EXPECT_EQ(c.AvgCharWidth, 0);
  EXPECT_EQ(c.BreakChar, 0);
  EXPECT_EQ(c.BoundingBoxInfo.BoundingBox, TDoubleRect());
  // The nested bounding box record is reset along with its owner, including its own index fields,
  // which also use -1.
  EXPECT_EQ(c.BoundingBoxInfo.yMaxIndex, -1);
  // The character range and its two indices survive Init(). Whoever starts a new calculation has
  // to set them separately.
  EXPECT_EQ(c.FirstCharacter, 32);
  EXPECT_EQ(c.LastCharacter, 0x20AC);
  EXPECT_EQ(c.FirstCharacterIndex, 1);
  EXPECT_EQ(c.LastCharacterIndex, 77);
}

TEST(FontVocabularyRecords, GlyphRunColourDefaults) {
  TGlyphRunColors colors;
  // Set to the opposite of its default, so that the check below can only pass if the call really
  // writes the field.
  colors.UseMarkColors = true;
  InitColorDefaults(colors);
  EXPECT_FALSE(colors.UseMarkColors);
  EXPECT_EQ(colors.GlyphColor, 0xFF000000u);
  EXPECT_EQ(colors.SelectedColor, 0xFFFF0000u);
  EXPECT_EQ(colors.BaseColor, 0xFF000000u);
  EXPECT_EQ(colors.MarkColor, 0xFF000000u);
  EXPECT_TRUE(colors.KeepFillColor);
}

TEST(FontVocabularyRecords, ProgramWideDrawingSettingsStartValues) {
  // The settings are read through load(). This holds only if no earlier test in the process has
  // left them changed, which is why the drawing options test restores the outline mode.
  EXPECT_EQ(DefaultOutlineMode.load(), TGlyphOutlineMode::gomWinding);
  EXPECT_EQ(FlattenedDrawMethod.load(), 2);
  EXPECT_EQ(FlattenedSuperSample.load(), 3);
}

}  // namespace
