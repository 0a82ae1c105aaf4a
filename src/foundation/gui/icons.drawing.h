#pragma once
// The program's own icons, drawn with QPainter at any size. Actions, menu
// items and buttons name an icon by its index; the order is fixed and shared
// by every list size, so new icons are only ever appended.
#include <QPixmap>
#include <QString>

namespace qm {

// clang-format off
enum TIconIndex : int {
  // file
  iiNewFont, iiOpenInstalledFont, iiOpen, iiSave, iiExport, iiSaveAll, iiClose, iiPrint, iiPrintPreview,
  iiSaveAs, iiImportFont, iiExportWoff, iiExportUfo, iiExportGlyphs, iiNewProject, iiOpenProject,
  iiRecentFiles, iiInstallFont, iiTestFont, iiExit,
  // editing
  iiUndo, iiRedo, iiRepeat, iiCut, iiCopy, iiPaste, iiPasteSpecial, iiDelete, iiSelectAll, iiSelectNone,
  iiInvertSelection, iiFind, iiFindNext, iiReplace, iiDuplicate, iiRename, iiProperties, iiSettings,
  iiOptions, iiAdd, iiRemove, iiMoveUp, iiMoveDown, iiMoveLeft, iiMoveRight, iiRefresh,
  // alignment and transformation
  iiAlignLeft, iiAlignCenterHorizontal, iiAlignRight, iiAlignTop, iiAlignCenterVertical, iiAlignBottom,
  iiDistributeHorizontal, iiDistributeVertical, iiFlipHorizontal, iiFlipVertical, iiRotateLeft,
  iiRotateRight, iiScale, iiSkew, iiTransform, iiSnapToGrid,
  // view
  iiZoomIn, iiZoomOut, iiZoomFit, iiZoom100, iiZoomSelection, iiHand, iiShowGrid, iiShowGuidelines,
  iiShowMetrics, iiShowNodes, iiShowHandles, iiShowFill, iiShowOutline, iiShowPreview, iiShowBackground,
  iiShowKerning, iiShowAnchors, iiShowLayers, iiShowRulers, iiMeasure, iiFullscreen, iiPanels,
  iiLayoutReset, iiThemeLight, iiThemeDark, iiBookmark, iiEye, iiEyeClosed,
  // validation and help
  iiValidate, iiValidationOk, iiValidationWarning, iiValidationError, iiValidationInfo, iiFixIssue,
  iiFixAll, iiIgnoreIssue, iiCheckList, iiBug, iiHelp, iiAbout,
  // path operations and drawing tools
  iiUnion, iiIntersection, iiExclusion, iiSubtraction, iiRemoveOverlap, iiReverseDirection,
  iiCorrectDirection, iiSetStartPoint, iiAddExtremes, iiAddPoint, iiDeletePoint, iiConvertToCurve,
  iiConvertToLine, iiSmoothPoint, iiCornerPoint, iiOpenContour, iiCloseContour, iiKnife, iiPen, iiPencil,
  iiRectangle, iiEllipse, iiStar, iiPolygon, iiStroke, iiOffset, iiSimplify, iiRoundCoordinates,
  // glyph types
  iiGlyphEmpty, iiGlyphSimple, iiGlyphComposite, iiGlyphHybrid, iiGlyphBase, iiGlyphLigature, iiGlyphMark,
  iiGlyphComponent, iiGlyphUnassigned, iiGlyphColor, iiGlyphSvg, iiGlyphBitmap, iiGlyphNew, iiGlyphDelete,
  iiGlyphDecompose, iiGlyphCompose, iiGlyphTag, iiGlyphNote, iiGlyphLocked, iiGlyphUnlocked,
  iiGlyphInterpolated, iiGlyphMaster,
  // OpenType layout
  iiFeatureSet, iiScript, iiLanguage, iiFeature, iiLookup, iiLookupSingle, iiLookupMultiple,
  iiLookupAlternate, iiLookupLigature, iiLookupContext, iiLookupChainContext, iiLookupExtension,
  iiLookupReverseChain, iiLookupSinglePos, iiLookupPairPos, iiLookupCursive, iiLookupMarkToBase,
  iiLookupMarkToLigature, iiLookupMarkToMark, iiLookupContextPos, iiLookupChainContextPos,
  iiLookupExtensionPos, iiGlyphClass, iiKerningClass, iiKerning, iiAnchor, iiAnchorClass, iiFeatureCode,
  iiCompile, iiDecompile, iiOpenTypeDesigner, iiShapingPreview,
  // variations and layers
  iiAxis, iiMaster, iiInstance, iiAxisValue, iiDesignSpace, iiInterpolate, iiVariableFont, iiAddMaster,
  iiRemoveMaster, iiAddInstance, iiRemoveInstance, iiLocation, iiLayer, iiLayerAdd,
  // media controls
  iiPlay, iiPause, iiStop, iiRecord, iiFirst, iiPrevious, iiNext, iiLast, iiLoop, iiRewind,
  iiFastForward, iiEject,
  // font tools and the rest
  iiFont, iiFontInfo, iiNames, iiMetrics, iiAutoMetrics, iiAutoKerning, iiAutoAnchors, iiHinting, iiTrace,
  iiImage, iiPalette, iiColorFill, iiGuideline, iiGuidelineAdd, iiRuler, iiGrid, iiLock, iiUnlock, iiLink,
  iiUnlink, iiTag, iiFilter, iiSort, iiGroup, iiUngroup, iiTree, iiList, iiTable, iiChart, iiStatistics,
  iiClipboard, iiInfo, iiDeveloper,
  // font files by kind
  iiFontFile, iiFontTrueType, iiFontTrueTypeVariable, iiFontCFF, iiFontCFFVariable, iiFontCollection,
  IconCount
};

// Markers of the glyph editor, in list order. The 16-pixel list leaves the
// places of the movable metrics markers blank.
enum TIndicatorIndex : int {
  inAnchor, inAnchorSelected, inPointIssue, inPointWarning, inFirstPoint, inLastPoint, inOnCurve,
  inOnCurveSelected, inOffCurve, inOffCurveSelected, inSmooth, inSmoothSelected, inBlank,
  inMetricsHorizontal, inMetricsVertical, inMetricsLock, inMetricsLinked, inBlank2, inBlank3,
  IndicatorCount
};
// clang-format on

// The icon's name, as in its enum value without the prefix ("NewFont").
QString IconName(int aIndex);
// A transparent square image of the icon; a null pixmap for an unknown index.
QPixmap DrawIcon(int aIndex, int aSize);
// Markers; the movable metrics markers are blank below 24 pixels.
QPixmap DrawIndicator(int aIndex, int aSize);

}  // namespace qm
