/*
 * Supplies the display texts for six enumerations and holds the three atomic drawing settings. The
 * assertions cost nothing at run time; they stop the build when an edit of the header would move a
 * property group or change the size of a stored set. Each name function is a switch without a
 * default case, followed by one return for values that the switch leaves without a text. The
 * functions share no state, so they may run on several threads at once. Their texts do not pass
 * through tr() and stay English in every locale.
 */
#include "fontdata/fontdata.types.h"

namespace qm {

// Property actions dispatch on these group bounds; they are stored too.
static_assert(Ord(TUniversalFontProperty::ufpFontFirst) == 1);
// A value inserted into the font group shows up at its end: one more after ufpFontName would make
// ufpFontLast 28 and fail here. Two values swapped inside the group leave both bounds as they are,
// so that edit compiles although it changes the meaning of stored ordinals.
static_assert(Ord(TUniversalFontProperty::ufpFontLast) == 27);
// The groups follow each other without a gap, 27 then 28 here, so a test against First and Last
// places an ordinal in one group at most. Ordinal 30, for example, lies between 28 and 35 and is
// ufpAxisName. Of the declared values only ufpUndefined, 0, is outside every group.
static_assert(Ord(TUniversalFontProperty::ufpAxisFirst) == 28);
static_assert(Ord(TUniversalFontProperty::ufpAxisLast) == 35);
// Axis values form a group of their own although their names begin like those of the axis group:
// ufpAxisValueName is 38 and fails a test against 28 and 35.
static_assert(Ord(TUniversalFontProperty::ufpAxisValueFirst) == 36);
static_assert(Ord(TUniversalFontProperty::ufpAxisValueLast) == 46);
static_assert(Ord(TUniversalFontProperty::ufpMasterFirst) == 47);
static_assert(Ord(TUniversalFontProperty::ufpMasterLast) == 83);
static_assert(Ord(TUniversalFontProperty::ufpInstanceFirst) == 84);
// A value appended behind ufpInstanceLast gets 106 and leaves these assertions true, but it
// belongs to no group, so code that dispatches on the bounds has to handle it separately.
static_assert(Ord(TUniversalFontProperty::ufpInstanceLast) == 105);

// Stored set sizes.
static_assert(sizeof(TInterpolationIssues) == 1 && sizeof(TAnchorFlags) == 1);
// Fifteen flags need 15 bits, so two bytes hold them with one bit to spare. A seventeenth flag
// would need bit 16 and change the layout of stored data.
static_assert(sizeof(TGlyphPropertyFlags) == 2);
// Nineteen states use bits 0 to 18, kept in four bytes; up to 32 states fit before the stored size
// has to change.
static_assert(sizeof(TGlyphContainerStates) == 4);

// All three atomics are initialised with constants, so they hold these values before any dynamic
// initialisation of static objects runs. This one starts with a real fill rule and not with
// gomNotInitialized, so a reader that comes before the first assignment still gets a usable mode.
std::atomic<TGlyphOutlineMode> DefaultOutlineMode{TGlyphOutlineMode::gomWinding};
std::atomic<int32_t> FlattenedDrawMethod{2};
// Each setting is atomic on its own, not the three together: a thread that reads while another
// changes them may see a new method with an old factor.
std::atomic<int32_t> FlattenedSuperSample{3};

QString OrderActionName(TOrderAction aAction) {
  // Without a default case, compilers that warn about unhandled enumerators (-Wswitch in GCC and
  // Clang) point at a value added without a text.
  switch (aAction) {
    case TOrderAction::oaBringToFront: return QStringLiteral("Bring To Front");
    case TOrderAction::oaSendToBack: return QStringLiteral("Send To Back");
    case TOrderAction::oaBringForward: return QStringLiteral("Bring Forward");
    case TOrderAction::oaSendBackward: return QStringLiteral("Send Backward");
    case TOrderAction::oaUp: return QStringLiteral("Move Up");
    case TOrderAction::oaDown: return QStringLiteral("Move Down");
  }
  // Reached by a value outside the enumeration, such as ordinal 6 from an unchecked cast, which is
  // legal for a type with uint8_t underneath. The result is null as well as empty, so isEmpty() is
  // a sufficient test.
  return QString();
}

QString AlignActionName(TAlignAction aAction) {
  switch (aAction) {
    case TAlignAction::aaAlignLeft: return QStringLiteral("Align Left");
    case TAlignAction::aaAlignCenter: return QStringLiteral("Align Center");
    case TAlignAction::aaAlignRight: return QStringLiteral("Align Right");
    case TAlignAction::aaAlignTop: return QStringLiteral("Align Top");
    case TAlignAction::aaAlignMiddle: return QStringLiteral("Align Middle");
    case TAlignAction::aaAlignBottom: return QStringLiteral("Align Bottom");
  }
  return QString();
}

QString DistributeActionName(TDistributeAction aAction) {
  switch (aAction) {
    case TDistributeAction::daHorizontally: return QStringLiteral("Distribute Horizontally");
    case TDistributeAction::daVertically: return QStringLiteral("Distribute Vertically");
  }
  return QString();
}

QString GlyphTypeName(TGlyphType aType) {
  switch (aType) {
    case TGlyphType::gtEmpty: return QStringLiteral("Empty");
    case TGlyphType::gtSimple: return QStringLiteral("Simple");
    case TGlyphType::gtComposite: return QStringLiteral("Composite");
    case TGlyphType::gtHybrid: return QStringLiteral("Hybrid");
  }
  // Differs from the text of gtEmpty, so that type and an ordinal outside 0 to 3 can be told apart
  // in the display.
  return QStringLiteral("Unknown");
}

QString CalcPropertyName(TCalcProperty aProperty) {
  switch (aProperty) {
    case TCalcProperty::cpMetricsHorizontal: return QStringLiteral("Metrics for Horizontal Writing Mode");
    case TCalcProperty::cpMetricsCapx: return QStringLiteral("Cap Height and x-Height");
    case TCalcProperty::cpMetricsAdditional: return QStringLiteral("Additional Metrics");
  }
  // Unlike the action names, this fallback is not empty, so isEmpty() does not reveal a value
  // outside the enumeration.
  return QStringLiteral("Metrics");
}

QString UniversalFontPropertyName(TUniversalFontProperty aProperty) {
  using P = TUniversalFontProperty;
  // Every value is listed, so a value added later without a name is noticed.
  switch (aProperty) {
    // Fourteen values have no text of their own: the undefined one, the ten group bounds, and the
    // three properties ufpAxisDiscrete, ufpMasterHinting and ufpInstancePanoseField. A default
    // case in place of this list would silence the warning for a forgotten value.
    case P::ufpUndefined:
    case P::ufpFontFirst:
    case P::ufpFontLast:
    case P::ufpAxisFirst:
    case P::ufpAxisDiscrete:
    case P::ufpAxisLast:
    case P::ufpAxisValueFirst:
    case P::ufpAxisValueLast:
    case P::ufpMasterFirst:
    case P::ufpMasterHinting:
    case P::ufpMasterLast:
    case P::ufpInstanceFirst:
    case P::ufpInstancePanoseField:
    case P::ufpInstanceLast:
      // Leaves the switch, so the values above take the same return as an ordinal of 106 or more.
      break;
    case P::ufpMasterNote: return QStringLiteral("Master Note");
    case P::ufpFontName: return QStringLiteral("Font Name");
    case P::ufpFontUnitsPerEm: return QStringLiteral("Font Units per Em");
    case P::ufpFontRevision: return QStringLiteral("Font Revision");
    case P::ufpFontCreated: return QStringLiteral("Font Created Timestamp");
    case P::ufpFontModified: return QStringLiteral("Font Modified Timestamp");
    case P::ufpFontCopyright: return QStringLiteral("Font Copyright");
    case P::ufpFontTrademark: return QStringLiteral("Font Trademark");
    case P::ufpFontDescription: return QStringLiteral("Font Description");
    case P::ufpFontLicense: return QStringLiteral("Font License");
    case P::ufpFontLicenseURL: return QStringLiteral("Font License Link");
    case P::ufpFontEmbedding: return QStringLiteral("Font Embedding");
    case P::ufpFontVendorID: return QStringLiteral("Font Vendor ID");
    case P::ufpFontVendor: return QStringLiteral("Font Vendor");
    case P::ufpFontVendorURL: return QStringLiteral("Font Vendor Link");
    case P::ufpFontDesigner: return QStringLiteral("Font Designer");
    case P::ufpFontDesignerURL: return QStringLiteral("Font Designer Link");
    case P::ufpFontSample: return QStringLiteral("Font Sample");
    case P::ufpFontVarPostScriptPrefix: return QStringLiteral("Font Variation PostScript Prefix");
    case P::ufpFontUnicodeCharacterRanges: return QStringLiteral("Font Unicode Character Ranges");
    case P::ufpFontCodePageRanges: return QStringLiteral("Font CodePage Ranges");
    case P::ufpFontLastResort: return QStringLiteral("Font Last Resort");
    case P::ufpFontDesignLanguages: return QStringLiteral("Font Design Languages");
    case P::ufpFontSupportedLanguages: return QStringLiteral("Font Supported Languages");
    // The texts are not built from the enumerator names, and some drop the group word: this one
    // and ufpFontUseTypoMetrics do not begin with "Font". The group of a property has to come from
    // its ordinal, not from its text.
    case P::ufpFontElidedFallbackName: return QStringLiteral("Elided Fallback Name");
    case P::ufpFontUseTypoMetrics: return QStringLiteral("Use Typo Metrics");
    case P::ufpAxisTag: return QStringLiteral("Axis Tag");
    case P::ufpAxisName: return QStringLiteral("Axis Name");
    case P::ufpAxisOrdering: return QStringLiteral("Axis Ordering");
    case P::ufpAxisHidden: return QStringLiteral("Axis Hidden");
    case P::ufpAxisMapping: return QStringLiteral("Axis Mapping");
    case P::ufpAxisValueFormat: return QStringLiteral("Axis Value Format");
    case P::ufpAxisValueName: return QStringLiteral("Axis Value Name");
    case P::ufpAxisValueAxis: return QStringLiteral("Axis Value Axis");
    case P::ufpAxisValueMin: return QStringLiteral("Axis Value Min Value");
    case P::ufpAxisValueDefault: return QStringLiteral("Axis Value Default Value");
    case P::ufpAxisValueMax: return QStringLiteral("Axis Value Max Value");
    case P::ufpAxisValueLinked: return QStringLiteral("Axis Value Linked Value");
    case P::ufpAxisValueElidable: return QStringLiteral("Axis Value Elidable");
    case P::ufpAxisValueOlderSiblingFont: return QStringLiteral("Axis Value Older Sibling");
    case P::ufpMasterName: return QStringLiteral("Master Name");
    case P::ufpMasterIncludeMetrics: return QStringLiteral("Master Include Metrics");
    case P::ufpMasterLocation: return QStringLiteral("Master Location");
    case P::ufpMasterTypoAscender: return QStringLiteral("Master Typo Ascender");
    case P::ufpMasterTypoDescender: return QStringLiteral("Master Typo Descender");
    case P::ufpMasterTypoLineGap: return QStringLiteral("Master Typo Line Gap");
    case P::ufpMasterWinAscent: return QStringLiteral("Master Win Ascent");
    case P::ufpMasterWinDescent: return QStringLiteral("Master Win Descent");
    case P::ufpMasterAscender: return QStringLiteral("Master Ascender");
    case P::ufpMasterDescender: return QStringLiteral("Master Descender");
    case P::ufpMasterLineGap: return QStringLiteral("Master Line Gap");
    case P::ufpMasterCapHeight: return QStringLiteral("Master Cap Height");
    case P::ufpMasterxHeight: return QStringLiteral("Master x-Height");
    case P::ufpMasterItalicAngle: return QStringLiteral("Master Italic Angle");
    case P::ufpMasterCaretSlope: return QStringLiteral("Master Caret Slope");
    case P::ufpMasterCaretOffset: return QStringLiteral("Master Caret Offset");
    case P::ufpMasterVertTypoAscender: return QStringLiteral("Master Vertical Typo Ascender");
    case P::ufpMasterVertTypoDescender: return QStringLiteral("Master Vertical Typo Descender");
    case P::ufpMasterVertTypoLineGap: return QStringLiteral("Master Vertical Typo Line Gap");
    case P::ufpMasterVertCaretSlope: return QStringLiteral("Master Vertical Caret Slope");
    case P::ufpMasterVertCaretOffset: return QStringLiteral("Master Vertical Caret Offset");
    case P::ufpMasterSubscriptXSize: return QStringLiteral("Master Subscript Horizontal Font Size");
    case P::ufpMasterSubscriptYSize: return QStringLiteral("Master Subscript Vertical Font Size");
    case P::ufpMasterSubscriptXOffset: return QStringLiteral("Master Subscript X Offset");
    case P::ufpMasterSubscriptYOffset: return QStringLiteral("Master Subscript Y Offset");
    case P::ufpMasterSuperscriptXSize: return QStringLiteral("Master Superscript Horizontal Font Size");
    case P::ufpMasterSuperscriptYSize: return QStringLiteral("Master Superscript Vertical Font Size");
    case P::ufpMasterSuperscriptXOffset: return QStringLiteral("Master Superscript X Offset");
    case P::ufpMasterSuperscriptYOffset: return QStringLiteral("Master Superscript Y Offset");
    case P::ufpMasterStrikeoutPosition: return QStringLiteral("Master Strikeout Position");
    case P::ufpMasterStrikeoutSize: return QStringLiteral("Master Strikeout Size");
    case P::ufpMasterUnderlinePosition: return QStringLiteral("Master Underline Position");
    case P::ufpMasterUnderlineThickness: return QStringLiteral("Master Underline Thickness");
    case P::ufpInstanceInclude: return QStringLiteral("Instance Include");
    case P::ufpInstanceName: return QStringLiteral("Instance Style Name");
    case P::ufpInstanceLocation: return QStringLiteral("Instance Location");
    case P::ufpInstanceWeightClass: return QStringLiteral("Instance Weight Class");
    case P::ufpInstanceWidthClass: return QStringLiteral("Instance Width Class");
    case P::ufpInstanceTypographicFamily: return QStringLiteral("Instance Typographic Family Name");
    case P::ufpInstanceTypographicSubfamily: return QStringLiteral("Instance Typographic Subfamily Name");
    // The style map family is kept apart in the display from the typographic family above,
    // although the enumerator itself says just FontFamily.
    case P::ufpInstanceFontFamily: return QStringLiteral("Instance Style Map Family Name");
    case P::ufpInstanceFontSubfamily: return QStringLiteral("Instance Style Map Style Name");
    case P::ufpInstanceFullFontName: return QStringLiteral("Instance Full Font Name");
    case P::ufpInstanceVersion: return QStringLiteral("Instance Version String");
    case P::ufpInstanceUniqueFontID: return QStringLiteral("Instance Unique Font Identifier");
    case P::ufpInstancePostScript: return QStringLiteral("Instance PostScript");
    case P::ufpInstanceWWSFamily: return QStringLiteral("Instance WWS Family Name");
    case P::ufpInstanceWWSSubfamily: return QStringLiteral("Instance WWS Subfamily Name");
    case P::ufpInstancePostScriptCIDFindfontName: return QStringLiteral("Instance PostScript CID Findfont Name");
    case P::ufpInstanceCompatibleFull: return QStringLiteral("Instance Compatible Full");
    case P::ufpInstancePanose: return QStringLiteral("Instance Panose");
    case P::ufpInstanceFamilyClassification: return QStringLiteral("Instance Family Classification");
  }
  // Several properties share this text, so it cannot be mapped back to an ordinal.
  return QStringLiteral("Property");
}

}  // namespace qm
