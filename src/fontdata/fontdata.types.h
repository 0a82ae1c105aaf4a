/*
 * Defines the small types that the font model passes around and stores, with the functions that
 * check and name them. After each enumeration a QM_ENUM_LAST line names its highest value, on
 * which the range check of ordinals rests. A number read from outside becomes a value through
 * CheckedEnum, may be collected in one of the TEnumSet types, and for some enumerations is turned
 * into text by a name function. The enumerations are scoped, so equal prefixes in two of them do
 * not clash, but the same ordinal means something else in each. The settings at the end are shared
 * by all threads.
 */
#pragma once
// The vocabulary of the font model: the enumerations and sets through which
// the program talks about fonts, glyphs, layers, edits and its windows, the
// display names of some of them, and the program-wide drawing settings.
//
// The ordinal of every value is stored in project files, undo steps and the
// settings, so values are only ever added at the end of an enumeration.
// TCornerKind and TWorkingPoint live with the rectangle routines that use
// them (fontdata.geometry.h).
#include <QString>

#include <atomic>
#include <cstdint>

#include "fontdata/fontdata.enumset.h"
#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.streams.h"

namespace qm {

// These two enumerations are declared in the geometry header and have their last value named here,
// so a value appended there needs a change on these lines too.
QM_ENUM_LAST(TCornerKind, ckRightBottom)
QM_ENUM_LAST(TWorkingPoint, wpControlPoint)

// ---------------------------------------------------------------------------
// Enumerations

enum class TActiveForm : uint8_t { tafNone, tafFont, tafGlyph };
// The line has to name the value with the highest ordinal, here 2. When a value is appended, this
// line must move along with it, or the new ordinal 3 would still count as invalid.
QM_ENUM_LAST(TActiveForm, tafGlyph)

enum class TFontInvalidateEvent : uint8_t {
  // Ten values, so a set of them needs bits 0 to 9 and does not fit in one byte.
  ieFont, ieGlyphs, ieGlyphsChange, ieCategoriesOutlines, ieCategoriesFull, ieMenuItems, ieGlyphSelection,
  ieElementSelection, iePosition, ieCaption
};
QM_ENUM_LAST(TFontInvalidateEvent, ieCaption)

enum class TGlyphContainerState : uint8_t {
  // The states are collected in TGlyphContainerStates, so several can hold at once. gdPending has
  // another prefix but is an ordinary member with ordinal 17.
  gsLoading, gsDeletePending, gsStoreDataForUndo, gsNew, gsOutlineChanged, gsProcessedOutlineChanged,
  gsPropertyChanged, gsTagChanged, gsAnchorSelectionChanged, gsAnchorChanged, gsProcessedAnchors,
  gsAutoAttachProcessed, gsProcessedLinkedMetrics, gsChanging, gsChanged, gsProcessedChanged, gsCalcOTClass,
  gdPending, gsGeneric
};
QM_ENUM_LAST(TGlyphContainerState, gsGeneric)

enum class TCompatibilityOption : uint8_t {
  copVisible, copOffset, copAllMasters, copIncompatible, copAllConnections
};
QM_ENUM_LAST(TCompatibilityOption, copAllConnections)

enum class TDeleteRange : uint8_t { drNone, drSome, drAll };
QM_ENUM_LAST(TDeleteRange, drAll)

enum class TTagType : uint8_t { ttNone, ttCustom, ttIndex };
QM_ENUM_LAST(TTagType, ttIndex)

// The target of an edit action.
enum class TSelectionTarget : uint8_t {
  stFont, stFontGlyphs, stGlyphs, stActiveLayer, stAllLayers, stVisibleLayers
};
QM_ENUM_LAST(TSelectionTarget, stVisibleLayers)

enum class TAutoMetricsOption : uint8_t {
  amoOpticalMetrics, amoFixedBearings, amoFixedWidth, amoFixedHeight
};
QM_ENUM_LAST(TAutoMetricsOption, amoFixedHeight)

enum class TInsertGlyphOperation : uint8_t { igoByName, igoByNumber, igoByUnicode };
QM_ENUM_LAST(TInsertGlyphOperation, igoByUnicode)

enum class TInsertGlyphTarget : uint8_t { igtFirst, igtLast, igtBefore, igtAfter };
QM_ENUM_LAST(TInsertGlyphTarget, igtAfter)

enum class TExpressionTarget : uint8_t { etGlyph, etLayer, etValue, etReset };
QM_ENUM_LAST(TExpressionTarget, etReset)

// Which value field of a TChangedFontData is meant.
enum class TFontPropertyType : uint8_t {
  fptText, fptBoolean, fptInteger, fptFloat, fptFixed, fptRanges, fptPanose
};
QM_ENUM_LAST(TFontPropertyType, fptPanose)

// Font-wide, axis, axis-value, master and instance properties that the
// property editors change. The values ending in First and Last only bracket
// the groups (the ordinal each group starts at is noted).
enum class TUniversalFontProperty : uint8_t {
  // 0
  ufpUndefined,
  // 1
  ufpFontFirst, ufpFontName, ufpFontUnitsPerEm, ufpFontRevision, ufpFontCreated, ufpFontModified,
  // Ordinals can be counted from the start of the group: ufpFontFirst is 1 and ufpFontName 2, so
  // ufpFontCopyright, six places after the start, is 7.
  ufpFontCopyright, ufpFontTrademark, ufpFontDescription, ufpFontLicense, ufpFontLicenseURL,
  ufpFontEmbedding, ufpFontVendorID, ufpFontVendor, ufpFontVendorURL, ufpFontDesigner, ufpFontDesignerURL,
  ufpFontSample, ufpFontVarPostScriptPrefix, ufpFontUnicodeCharacterRanges, ufpFontCodePageRanges,
  ufpFontLastResort, ufpFontDesignLanguages, ufpFontSupportedLanguages, ufpFontElidedFallbackName,
  ufpFontUseTypoMetrics, ufpFontLast,
  // 28
  ufpAxisFirst, ufpAxisTag, ufpAxisName, ufpAxisOrdering, ufpAxisHidden, ufpAxisDiscrete, ufpAxisMapping,
  // Ordinal 35 is a bound and not a property. Within the group, ufpAxisDiscrete (33) has no
  // display name of its own and shows the default text.
  ufpAxisLast,
  // 36
  ufpAxisValueFirst, ufpAxisValueFormat, ufpAxisValueName, ufpAxisValueAxis, ufpAxisValueMin,
  ufpAxisValueDefault, ufpAxisValueMax, ufpAxisValueLinked, ufpAxisValueElidable,
  ufpAxisValueOlderSiblingFont, ufpAxisValueLast,
  // 47
  ufpMasterFirst, ufpMasterName, ufpMasterIncludeMetrics, ufpMasterLocation, ufpMasterTypoAscender,
  ufpMasterTypoDescender, ufpMasterTypoLineGap, ufpMasterWinAscent, ufpMasterWinDescent, ufpMasterAscender,
  ufpMasterDescender, ufpMasterLineGap, ufpMasterCapHeight, ufpMasterxHeight, ufpMasterItalicAngle,
  ufpMasterCaretSlope, ufpMasterCaretOffset, ufpMasterVertTypoAscender, ufpMasterVertTypoDescender,
  ufpMasterVertTypoLineGap, ufpMasterVertCaretSlope, ufpMasterVertCaretOffset, ufpMasterSubscriptXSize,
  ufpMasterSubscriptYSize, ufpMasterSubscriptXOffset, ufpMasterSubscriptYOffset, ufpMasterSuperscriptXSize,
  ufpMasterSuperscriptYSize, ufpMasterSuperscriptXOffset, ufpMasterSuperscriptYOffset,
  ufpMasterStrikeoutPosition, ufpMasterStrikeoutSize, ufpMasterUnderlinePosition,
  // ufpMasterHinting (81) shows the default text while ufpMasterNote (82) has a name. Inserting a
  // property before ufpMasterLast would shift that bound and the whole instance group, changing
  // what stored ordinals mean.
  ufpMasterUnderlineThickness, ufpMasterHinting, ufpMasterNote, ufpMasterLast,
  // 84
  ufpInstanceFirst, ufpInstanceInclude, ufpInstanceName, ufpInstanceLocation, ufpInstanceWeightClass,
  ufpInstanceWidthClass, ufpInstanceTypographicFamily, ufpInstanceTypographicSubfamily,
  ufpInstanceFontFamily, ufpInstanceFontSubfamily, ufpInstanceFullFontName, ufpInstanceVersion,
  ufpInstanceUniqueFontID, ufpInstancePostScript, ufpInstanceWWSFamily, ufpInstanceWWSSubfamily,
  ufpInstancePostScriptCIDFindfontName, ufpInstanceCompatibleFull, ufpInstancePanose,
  ufpInstancePanoseField, ufpInstanceFamilyClassification, ufpInstanceLast,
};
// The bounds count as values here, so a range check accepts them: ordinal 84 passes as
// ufpInstanceFirst although no property stands behind it. Code that takes a stored ordinal has to
// exclude the bounds itself.
QM_ENUM_LAST(TUniversalFontProperty, ufpInstanceLast)

enum class TCalcProperty : uint8_t { cpMetricsHorizontal, cpMetricsCapx, cpMetricsAdditional };
QM_ENUM_LAST(TCalcProperty, cpMetricsAdditional)

enum class TGlyphProperty : uint8_t {
  // Not to be mixed with TGlyphPropertyFlag, whose names look alike: gpNote is 1 here, while
  // ordinal 1 there is gpActiveLayer.
  gpUndefined, gpNote, gpName, gpCodePoints, gpLigaCount, gpLSB, gpRSB, gpAW, gpTSB, gpBSB, gpAH
};
QM_ENUM_LAST(TGlyphProperty, gpAH)

enum class TRangeAction : uint8_t { raAdd, raDelete, raChange, raGenerate };
QM_ENUM_LAST(TRangeAction, raGenerate)

enum class TKerningEditMode : uint8_t { kemSimple, kemAdvanced };
QM_ENUM_LAST(TKerningEditMode, kemAdvanced)

// Operation of the contour boolean engines.
enum class TMSIOperation : uint8_t { opUnion, opIntersection, opExclusion, opSubtraction };
// Subtraction is the one operation here whose result depends on which operand comes first.
QM_ENUM_LAST(TMSIOperation, opSubtraction)

// Display names are with the reference constants of the font tables.
enum class TGlyphOpenTypeType : uint8_t {
  gotUnassigned, gotBase, gotLigature, gotMark, gotComponent, gotAuto
};
QM_ENUM_LAST(TGlyphOpenTypeType, gotAuto)

// The glyph editor's mouse modes; values ending in _First and _Last bracket
// groups, GM_DUMMY ends the list.
enum class TGlyphMode : uint8_t {
  // A Started mode cannot be computed by adding 1 to its Start mode. GM_HandStart (1) and
  // GM_HandStarted (2) are neighbours, but GM_MoveBearingLeftStart is 9 and its Started mode 13,
  // and GM_ZoomOutStarted has no Start mode at all.
  GM_None, GM_HandStart, GM_HandStarted, GM_RectangleSelectionStarted, GM_ZoomInStart, GM_ZoomInStarted,
  GM_ZoomOutStarted, GM_MarqueeZoomStart, GM_MarqueeZoomStarted, GM_MoveBearingLeftStart,
  GM_MoveBearingRightStart, GM_MoveBearingTopStart, GM_MoveBearingBottomStart, GM_MoveBearingLeftStarted,
  GM_MoveBearingRightStarted, GM_MoveBearingTopStarted, GM_MoveBearingBottomStarted, GM_MovePointsStart,
  GM_MovePointsAlreadySelectedStart, GM_MovePointsStarted, GM_MoveElementsStart,
  GM_MoveElementsAlreadySelectedStart, GM_MoveElementsStarted, GM_OutlineSelectedStart,
  GM_OutlineSelectedStarted, GM_PointWorkingPointStart, GM_PointWorkingPointStarted,
  GM_PointWorkingControlPointStart, GM_PointWorkingControlPointStarted, GM_ContourWorkingPointStart,
  GM_ContourWorkingPointStarted, GM_ContourWorkingControlPointStart, GM_ContourWorkingControlPointStarted,
  GM_GlyphSelectedStart, GM_UserDefinedContour_First, GM_UserDefinedContour, GM_UserDefinedContourDragging,
  // With the bounds at 34 and 39, the user-defined contour modes are the ordinals 35 to 38. The
  // guideline group follows directly, with bounds 40 and 55 around the modes 41 to 54.
  GM_UserDefinedContourSelect, GM_UserDefinedContourSelectMove, GM_UserDefinedContour_Last,
  GM_Guideline_First, GM_MoveGuidelineDiagonalStart, GM_MoveGuidelineDiagonalStarted,
  GM_MoveGuidelineDiagonalAngleStart, GM_MoveGuidelineDiagonalAngleStarted, GM_GuidelineHorizontalStart,
  GM_GuidelineHorizontalStarted, GM_MoveGuidelineHorizontalStart, GM_MoveGuidelineHorizontalStarted,
  GM_MoveGuidelineHorizontalAngleStart, GM_GuidelineVerticalStart, GM_GuidelineVerticalStarted,
  GM_MoveGuidelineVerticalStart, GM_MoveGuidelineVerticalStarted, GM_MoveGuidelineVerticalAngleStart,
  GM_Guideline_Last, GM_FreeDrawStart, GM_FreeDrawStarted, GM_FreeDrawRestart, GM_FreehandStart,
  GM_FreehandStarted, GM_MeasureStart, GM_MeasureStarted, GM_KnifeStart, GM_KnifeStarted, GM_NewObjectStart,
  GM_NewObjectStarted, GM_MoveAnchorStart, GM_MoveAnchorStarted, GM_MoveArtworkStart, GM_MoveArtworkStarted,
  GM_ArtworkWorkingPointStart, GM_ArtworkWorkingPointStarted, GM_ArtworkRotateStart,
  GM_ArtworkRotateStarted, GM_PaintBucket, GM_TextToolStart, GM_TextToolStarted, GM_DUMMY
};
// Since GM_DUMMY is named as the last value, it passes a range check like a real mode.
QM_ENUM_LAST(TGlyphMode, GM_DUMMY)

enum class TLayerCompatibilityIssue : uint8_t {
  lciOutlines, lciOutlineContourMismatch, lciOutlineContourFlavour, lciOutlineNodeType,
  lciOutlineGlyphMatrix, lciOutlineGlyphMismatch
};
QM_ENUM_LAST(TLayerCompatibilityIssue, lciOutlineGlyphMismatch)

enum class TLayerCompatibilityIssueExtended : uint8_t {
  // These issues have a set type of their own. Bit 0 means lciOutlines in TInterpolationIssues but
  // lciOutlineContourDirection in TInterpolationIssuesExtended, so the raw bits of one set must
  // not be read as the other.
  lciOutlineContourDirection, lciOutlineContourStart, lciOutlineContourSwapped, lciOutlineAngles,
  lciOutlineGlyphSwapped, lciAnchors
};
QM_ENUM_LAST(TLayerCompatibilityIssueExtended, lciAnchors)

enum class TGuideLineStyle : uint8_t {
  glsLine, glsDots, glsSelect, glsDash, glsWorkPoint, glsCompPoint, glsCompSelectedPoint
};
QM_ENUM_LAST(TGuideLineStyle, glsCompSelectedPoint)

enum class TModelChange : uint8_t {
  // mcAny is an ordinary bit and does not imply the others: a set holding it alone has the value
  // 1, while mcMenu with mcGlyph gives 2 + 8 = 10. Code that wants to react to mcAny has to test
  // for it explicitly.
  mcAny, mcMenu, mcFontProperties, mcGlyph, mcCoordinates, mcMaster, mcSelectionMode, mcGlyphSelection,
  mcElementSelection
};
QM_ENUM_LAST(TModelChange, mcElementSelection)

enum class TUpdateStatus : uint8_t { usIdle, usUpdatingUI, usUpdatingValues };
QM_ENUM_LAST(TUpdateStatus, usUpdatingValues)

enum class TAnchorFlag : uint8_t { afLocked, afUsedBy, afInherited, afWasInherited };
// afInherited and afWasInherited are separate bits, 4 and 8, so setting one does not clear the
// other.
QM_ENUM_LAST(TAnchorFlag, afWasInherited)

enum class THasOverlap : uint8_t { hoUnknown, hoYes, hoNo };
// Must not be read as a boolean: hoNo is 2 and so nonzero like hoYes. A zero-initialised value
// means that the answer is not known yet.
QM_ENUM_LAST(THasOverlap, hoNo)

// Which TGlyphMetrics values are set.
enum class TMetricsOrigin : uint8_t { moDefaultCap, moDefaultX, moSuffixCap, moSuffixX, moSuffixBase };
QM_ENUM_LAST(TMetricsOrigin, moSuffixBase)

enum class TGlyphDrawMode : uint8_t {
  gdmMonochrome, gdmColorCOLR, gdmColorIfAvailable, gdmColorDev, gdmColorSVG, gdmColorSBIX
};
QM_ENUM_LAST(TGlyphDrawMode, gdmColorSBIX)

// Fill rule of drawn outlines.
enum class TGlyphOutlineMode : uint8_t {
  // The two fill rules differ where contours overlap. Where two contours of the same direction
  // enclose a point, its winding number is 2: the winding rule fills it because 2 is not zero, the
  // alternate rule leaves a hole because 2 is even.
  gomNotInitialized, gomWinding, gomAlternate, gomOpenContours
};
QM_ENUM_LAST(TGlyphOutlineMode, gomOpenContours)

enum class TOpenContourMode : uint8_t { ocmOpen, ocmClose, ocmExclude };
QM_ENUM_LAST(TOpenContourMode, ocmExclude)

enum class TGlyphLayerKind : uint8_t { glkMaster, glkHelper, glkSmart };
QM_ENUM_LAST(TGlyphLayerKind, glkSmart)

enum class TPathDecorationType : uint8_t { pdCorner, pdCap, pdSegment, pdBrush };
QM_ENUM_LAST(TPathDecorationType, pdBrush)

enum class TLayerType : uint8_t { ltPrimaryMaster, ltIntermediateMaster, ltNamed, ltInterpolated };
QM_ENUM_LAST(TLayerType, ltInterpolated)

enum class TOpenTypeJoiningTypes : uint8_t {
  OTJTUndefined, OTJTRightJoining, OTJTLeftJoining, OTJTDualJoining, OTJTJoinCausing, OTJTNonJoining,
  OTJTTransparent
};
QM_ENUM_LAST(TOpenTypeJoiningTypes, OTJTTransparent)

enum class TGlyphMemberFormStyle : uint8_t {
  gmfsCompositeMemberSingle, gmfsCompositeMemberMultiple, gmfsPathDecorationCorner, gmfsPathDecorationCap,
  gmfsPathDecorationSegment, gmfsColorSelection, gmfsKerningGroup, gmfsGlyphsAutoMetrics, gmfsTextTool,
  gmfsUVS
};
QM_ENUM_LAST(TGlyphMemberFormStyle, gmfsUVS)

// Short (uint16, offsets halved) and long (uint32) offset arrays.
enum class TOffsetFormat : uint8_t { ofuint16, ofuint32 };
// In the short form an offset of 1000 is stored as 500, so offsets must be even and cannot exceed
// 2 * 65535 = 131070. The ordinals 0 and 1 agree with the indexToLocFormat values of the 'head'
// table.
QM_ENUM_LAST(TOffsetFormat, ofuint32)

enum class TSupportedThemes : uint8_t { fvtDefault, fvtAluminum, fvtDream };
QM_ENUM_LAST(TSupportedThemes, fvtDream)

enum class TGlyphCaptionType : uint8_t {
  gctGlyphName, gctGlyphIndex, gctCodePoint, gctUnicodeName, gctCharacter
};
QM_ENUM_LAST(TGlyphCaptionType, gctCharacter)

// The kind of a font file.
enum class TFontDataType : uint8_t {
  // The ordinals are not ranked: fdtPostScriptMM (12) comes after fdtError (11), so a comparison
  // with fdtError does not separate usable kinds from failures.
  fdtUnknown, fdtRaster, fdtVector, fdtPostScript, fdtTrueTypeCollectionTT, fdtTrueTypeCollectionCFF,
  fdtTrueType, fdtOpenTypeTT, fdtOpenTypeTTVar, fdtOpenTypeCFF, fdtOpenTypeCFFVar, fdtError, fdtPostScriptMM
};
QM_ENUM_LAST(TFontDataType, fdtPostScriptMM)

enum class TGlyphSortBy : uint8_t {
  gsbRecommended, gsbCodepoint, gsbName, gsbGlyphType, gsbAlphanumeric, gsbGlyphReorderIndex
};
QM_ENUM_LAST(TGlyphSortBy, gsbGlyphReorderIndex)

enum class TGlyphGridState : uint8_t { gsOpenEditWindows };
QM_ENUM_LAST(TGlyphGridState, gsOpenEditWindows)

// Stored as a 32-bit ordinal; a guideline read from a file may hold another value, which it keeps.
enum class TGuideType : int32_t { gtHorizontal, gtVertical, gtDiagonalAngle, gtDiagonalPoints };
// A switch over this type needs a path for values outside 0 to 3. CheckedEnum would raise for such
// a value instead of keeping it.
QM_ENUM_LAST(TGuideType, gtDiagonalPoints)

enum class TFontSubfamilyStyle : uint8_t { fsfsVariable, fsfsRegular, fsfsItalic, fsfsBold, fsfsBoldItalic };
// The styles are numbers and not flags: fsfsItalic (2) combined bitwise with fsfsBold (3) gives 3,
// not fsfsBoldItalic (4).
QM_ENUM_LAST(TFontSubfamilyStyle, fsfsBoldItalic)

enum class TPasteDestination : uint8_t {
  pdSelection, pdGlyphsSameName, pdGlyphsSameNameAndNonMatching, pdNewGlyphs, pdNewGlyphsAndIgnoreMatching
};
QM_ENUM_LAST(TPasteDestination, pdNewGlyphsAndIgnoreMatching)

enum class TGlyphPropertyFlag : uint8_t {
  gpAllLayers, gpActiveLayer, gpfName, gpNoteTagExport, gpType, gpOutline, gpOutlineDecomposed,
  gpBackground, gpMetrics, gpExpressions, gpAnchors, gpOutlineColor, gpHelperLayers, gpPathDecorations,
  gpReservedLast
};
// gpReservedLast takes bit 14 of the set, so the next flag appended behind it gets bit 15, the
// last one in the two-byte set.
QM_ENUM_LAST(TGlyphPropertyFlag, gpReservedLast)

enum class TMetricsPropertyFlag : uint8_t { mpLSB, mpRSB, mpAW, mpTSB, mpBSB, mpAH, mpORG };
// The first six run in the same order as the metrics in TGlyphProperty but start at 0 instead of
// 5: mpAW is 2 and gpAW is 7. mpORG has no counterpart there.
QM_ENUM_LAST(TMetricsPropertyFlag, mpORG)

enum class TCharacterPropertyFlag : uint8_t { cpfNone, cpfKeep, cpfOverrule, cpfAdd };
QM_ENUM_LAST(TCharacterPropertyFlag, cpfAdd)

enum class TBitmapPositionType : uint8_t { bptImage, bptContours };
QM_ENUM_LAST(TBitmapPositionType, bptContours)

enum class TBitmapPositionOrigin : uint8_t {
  // The nine origins run row by row, so the ordinal is 3 * row + column: bpoRightMid is 3 * 1 + 2
  // = 5. A reordering would break this relation as well as stored values.
  bpoLeftTop, bpoMidTop, bpoRightTop, bpoLeftMid, bpoMidMid, bpoRightMid, bpoLeftBottom, bpoMidBottom,
  bpoRightBottom
};
QM_ENUM_LAST(TBitmapPositionOrigin, bpoRightBottom)

enum class TCompleteCompositesAction : uint8_t {
  ccAuto, ccAnchorBased, ccAnchorBasedReposition, ccCompositeData
};
QM_ENUM_LAST(TCompleteCompositesAction, ccCompositeData)

enum class TOrderAction : uint8_t {
  oaBringToFront, oaSendToBack, oaBringForward, oaSendBackward, oaUp, oaDown
};
QM_ENUM_LAST(TOrderAction, oaDown)

enum class TAlignAction : uint8_t {
  // The first three values align horizontally and the last three, from ordinal 3 on, vertically.
  aaAlignLeft, aaAlignCenter, aaAlignRight, aaAlignTop, aaAlignMiddle, aaAlignBottom
};
QM_ENUM_LAST(TAlignAction, aaAlignBottom)

enum class TDistributeAction : uint8_t { daHorizontally, daVertically };
QM_ENUM_LAST(TDistributeAction, daVertically)

enum class TCoverageKind : uint8_t { ckNone, ckHorizontal, ckVertical, ckBoth };
// The ordinals combine bitwise: ckHorizontal (1) together with ckVertical (2) gives ckBoth (3). A
// value appended as 4 would not fit this pattern by itself.
QM_ENUM_LAST(TCoverageKind, ckBoth)

enum class TUserSelector : uint8_t { usNone, usMove, usResize, usRotateAndSkew };
QM_ENUM_LAST(TUserSelector, usRotateAndSkew)

enum class TPointSelectionMode : uint8_t { psmMove, psmResize, psmRotateAndSkew };
// The selector and the two selection modes share names but not ordinals: resizing is 2 in
// TUserSelector, 1 here and 0 in TContourSelectionMode. Convert between them by name, since a cast
// would turn usResize into psmRotateAndSkew.
QM_ENUM_LAST(TPointSelectionMode, psmRotateAndSkew)

enum class TContourSelectionMode : uint8_t { csmResize, csmRotateAndSkew };
QM_ENUM_LAST(TContourSelectionMode, csmRotateAndSkew)

enum class TElementSelectionMode : uint8_t { smUnknown, smElement, smPoint, smColorCOLR, smColorSVG };
// In a TAutoSelect set smUnknown is bit 0, so a set holding smUnknown has the value 1 and is not
// the same as an empty set.
QM_ENUM_LAST(TElementSelectionMode, smColorSVG)

enum class TLayerChange : uint8_t { lcPrevious, lcNext };
QM_ENUM_LAST(TLayerChange, lcNext)

enum class TTransformAction : uint8_t { taMove, taPos, taScale, taRotate, taSkew, taComplete };
QM_ENUM_LAST(TTransformAction, taComplete)

enum class TGlyphType : uint8_t { gtEmpty, gtSimple, gtComposite, gtHybrid };
QM_ENUM_LAST(TGlyphType, gtHybrid)

// Quadratic (TrueType) and cubic (CFF) outlines.
enum class TBezierCurve : uint8_t { bcQuadraticTTF, bcCubicCFF };
QM_ENUM_LAST(TBezierCurve, bcCubicCFF)

enum class TPreferredBezierCurve : uint8_t { pbcAsIsQuadratic, pbcAsIsCubic, pbcQuadraticTTF, pbcCubicCFF };
// The ordinals do not match TBezierCurve: pbcQuadraticTTF is 2 and bcQuadraticTTF is 0. The
// direction of a conversion matters, because a quadratic curve can be written exactly as a cubic
// one, while the reverse is in general an approximation.
QM_ENUM_LAST(TPreferredBezierCurve, pbcCubicCFF)

enum class TOutlineState : uint8_t { osRecursiveCheck };
QM_ENUM_LAST(TOutlineState, osRecursiveCheck)

// Kinds of a validation detail (the bits of its kind set).
enum class TValidationDetailType : uint8_t { dtUnknown, dtElement, dtPoint, dtCoordinate };
// A detail can have several kinds at once: a point together with its coordinate is 4 + 8 = 12.
QM_ENUM_LAST(TValidationDetailType, dtCoordinate)

// ---------------------------------------------------------------------------
// Sets (bit n for ordinal n)

using TFontInvalidateEvents = TEnumSet<TFontInvalidateEvent>;
using TGlyphContainerStates = TEnumSet<TGlyphContainerState>;
using TCompatibilityOptions = TEnumSet<TCompatibilityOption>;
using TInterpolationIssues = TEnumSet<TLayerCompatibilityIssue>;
using TInterpolationIssuesExtended = TEnumSet<TLayerCompatibilityIssueExtended>;
using TModelChanges = TEnumSet<TModelChange>;
using TAnchorFlags = TEnumSet<TAnchorFlag>;
using TMetricsOrigins = TEnumSet<TMetricsOrigin>;
using TGlyphGridStates = TEnumSet<TGlyphGridState>;
using TGlyphPropertyFlags = TEnumSet<TGlyphPropertyFlag>;
using TMetricsPropertyFlags = TEnumSet<TMetricsPropertyFlag>;
using TAutoSelect = TEnumSet<TElementSelectionMode>;
using TBezierCurves = TEnumSet<TBezierCurve>;
using TOutlineStates = TEnumSet<TOutlineState>;
using TValidationDetailTypes = TEnumSet<TValidationDetailType>;

// ---------------------------------------------------------------------------
// Ordinals read from outside data

// The value of a stored ordinal; raises FontException naming aWhat when the
// ordinal has no value.
template <class E>
E CheckedEnum(int64_t aOrdinal, const QString& aWhat) {
  // The test runs on the 64-bit number before it is narrowed. A cast alone would cut 258 down to 2
  // in a uint8_t enumeration and pass it off as a real value. For TGlyphType, with four values,
  // ordinal 4 is the first one refused, with a message ending in "4 is not below 4".
  if (!IsValidOrdinal<E>(aOrdinal))
    RaiseFontExceptionFmt(QStringLiteral("Invalid %s: %d is not below %d"),
                          {aWhat, static_cast<long long>(aOrdinal), EnumCount<E>});
  // Reached only with a checked ordinal, because the branch above leaves by exception. The check
  // covers the range alone, so markers such as GM_DUMMY come through.
  return static_cast<E>(aOrdinal);
}

// ---------------------------------------------------------------------------
// Display names (a value without a name of its own gives the default noted)

QString OrderActionName(TOrderAction aAction);          // empty
// The three action functions return an empty string for an unknown action, so a caller that needs
// visible text has to supply its own.
QString AlignActionName(TAlignAction aAction);          // empty
QString DistributeActionName(TDistributeAction aAction);  // empty
QString GlyphTypeName(TGlyphType aType);                // "Unknown"
QString CalcPropertyName(TCalcProperty aProperty);      // "Metrics"
// The default also stands for declared values without a text, for example ufpAxisDiscrete, so
// receiving it does not mean that the ordinal was invalid.
QString UniversalFontPropertyName(TUniversalFontProperty aProperty);  // "Property"

// ---------------------------------------------------------------------------
// Program-wide drawing settings

// Set by the main window, read when drawing options are prepared (also on
// worker threads).
extern std::atomic<TGlyphOutlineMode> DefaultOutlineMode;
// Which of the two paths (2 or 1) the flattened drawing of a layer takes.
extern std::atomic<int32_t> FlattenedDrawMethod;
// The factor by which the flattened drawing supersamples.
extern std::atomic<int32_t> FlattenedSuperSample;

}  // namespace qm
