// The icons of the actions and toolbar buttons, from the program's drawn
// icons. Toolbars show icons only (their buttons keep the caption as tooltip);
// the one split button whose caption names its remembered kind keeps it
// beside the icon.
#include <QAction>
#include <QIcon>
#include <QToolBar>
#include <QToolButton>

#include "app/mainform.h"
#include "foundation/gui/icons.drawing.h"

namespace qm {

namespace {

// Each pair joins an action's object name to the index that DrawIcon takes. ApplyIcons asks
// Action() for every name in turn and passes over a row that yields no action, so a misspelt name
// shows only as a missing icon. One index may serve several rows: iiPen goes to
// acGlyphInsertContour here and to btnNewContour below.
const std::pair<const char*, int> kActionIcons[] = {
    {"acFileNewProject", iiNewFont},
    {"acFileOpenFont", iiOpen},
    {"acFileOpenInstalledFont", iiOpenInstalledFont},
    {"acFileSaveProject", iiSave},
    {"acFileSaveProjectAs", iiSaveAs},
    {"acFileSaveAll", iiSaveAll},
    {"acFileExportTTF", iiExport},
    {"acFileExportWoff", iiExportWoff},
    {"acFileExportAsUFO", iiExportUfo},
    {"acFileExportAsGlyphs", iiExportGlyphs},
    {"acFileClose", iiClose},
    {"acFilePrint", iiPrint},
    {"acFileExit", iiExit},
    {"acEditUndo", iiUndo},
    {"acEditRedo", iiRedo},
    {"acEditRepeat", iiRepeat},
    {"acEditCut", iiCut},
    {"acEditCopy", iiCopy},
    {"acEditPaste", iiPaste},
    {"acEditPasteSpecial", iiPasteSpecial},
    {"acEditDelete", iiDelete},
    {"acEditSelectAll", iiSelectAll},
    {"acEditClearSelection", iiSelectNone},
    {"acEditInvertSelection", iiInvertSelection},
    {"acSearch", iiFind},
    {"acSearchNext", iiFindNext},
    {"acViewZoomIn", iiZoomIn},
    {"acViewZoomOut", iiZoomOut},
    {"acViewZoomReset", iiZoomFit},
    {"acViewZoomToSelection", iiZoomSelection},
    {"acViewNavigationPrevious", iiPrevious},
    {"acViewNavigationNext", iiNext},
    {"acViewFillOutline", iiShowFill},
    {"acViewShowGrid", iiShowGrid},
    {"acViewShowGuidelines", iiShowGuidelines},
    {"acViewShowMetrics", iiShowMetrics},
    {"acViewShowAnchors", iiShowAnchors},
    {"acViewRulers", iiShowRulers},
    {"acViewSnapToGrid", iiSnapToGrid},
    {"acBackgroundShow", iiShowBackground},
    {"acGlyphMSIContoursMerge", iiUnion},
    {"acGlyphMSIContoursIntersect", iiIntersection},
    {"acGlyphMSIContoursExclusion", iiExclusion},
    {"acGlyphChangeDirection", iiReverseDirection},
    {"acGlyphInsertContour", iiPen},
    {"acGlyphInsertFreeDraw", iiStroke},
    {"acGlyphInsertPoints", iiAddPoint},
    {"acGlyphDecomposeComponents", iiGlyphDecompose},
    {"acGlyphSetAnchors", iiAutoAnchors},
    {"acFontProperties", iiProperties},
    {"acFontValidate", iiValidate},
    {"acFontOpenTypeDesigner", iiOpenTypeDesigner},
    {"acFontTestTTFOTF", iiTestFont},
    {"acFontInstall", iiInstallFont},
    {"acToolsAutoMetrics", iiAutoMetrics},
    {"acToolsAutoKern", iiAutoKerning},
    {"acToolsImportImage", iiImage},
    {"acToolsOptions", iiOptions},
    {"acHelpContents", iiHelp},
    {"acHelpAbout", iiAbout},
};

// These names are compared exactly, case included, with the object names of the tool buttons in
// the toolbars. A button without a row here keeps the icon it already has. When a button is
// renamed, its row has to follow.
const std::pair<const char*, int> kButtonIcons[] = {
    {"btnSelection", iiSelectAll},
    {"btnHand", iiHand},
    {"btnFreehand", iiPencil},
    {"btnFreeDraw", iiStroke},
    {"btnMeasure", iiMeasure},
    {"btnMSIKnife", iiKnife},
    {"btnNewContour", iiPen},
    {"btnNewRectangle", iiRectangle},
    {"btnNewEllipse", iiEllipse},
    {"btnPaintBucket", iiColorFill},
    {"btnZoomIn", iiZoomIn},
    {"btnZoomOut", iiZoomOut},
    {"btnCenter", iiZoomFit},
    {"btnContour", iiShowOutline},
    {"btnPoint", iiShowNodes},
    {"btnPreviousGlyph", iiPrevious},
    {"btnNextGlyph", iiNext},
    {"btnFlip", iiFlipVertical},
    {"btnMirror", iiFlipHorizontal},
    {"btnRotateLeft", iiRotateLeft},
    {"btnRotateRight", iiRotateRight},
    {"btnAlignLeft", iiAlignLeft},
    {"btnAlignCenter", iiAlignCenterHorizontal},
    {"btnAlignRight", iiAlignRight},
    {"btnAlignTop", iiAlignTop},
    {"btnAlignMiddle", iiAlignCenterVertical},
    {"btnAlignBottom", iiAlignBottom},
    {"btnDistributeHorizontally", iiDistributeHorizontal},
    {"btnDistributeVertically", iiDistributeVertical},
    {"btnBringToFront", iiFirst},
    {"btnSendToBack", iiLast},
    {"btnBringForward", iiMoveUp},
    {"btnSendBackward", iiMoveDown},
    {"btnPointsForceAlign", iiConvertToCurve},
    {"btnPointsForceG1", iiSmoothPoint},
    {"btnPointsForceHarmonize", iiSimplify},
    {"btnPointsForceRound", iiRoundCoordinates},
    {"btnCompleteComposites", iiGlyphCompose},
};

// Draws the icon once per size so that Qt can pick a pixmap close to what a widget asks for. A
// request for 20 pixels is then met by shrinking the 24 pixel drawing, not by using the 16 pixel
// one.
QIcon ProgramIcon(int aIndex) {
  QIcon icon;
  for (int size : {16, 24, 32, 48}) icon.addPixmap(DrawIcon(aIndex, size));
  return icon;
}

}  // namespace

// Works on the actions and toolbars that exist at the time of the call, so it has to run after
// they are made; a button added later gets neither icon nor style from it.
void TMainFormQuillmark::ApplyIcons() {
  // An icon set on an action reaches the menus and tool buttons that show this action, so those
  // need no row in the button table.
  for (const auto& [name, index] : kActionIcons)
    if (QAction* action = Action(QString::fromLatin1(name))) action->setIcon(ProgramIcon(index));
  for (const auto& [barName, bar] : fToolBars) {
    // This style is followed by the buttons the toolbar made itself for its actions. Buttons put
    // in as widgets do not follow it, which is why the loop below sets a style on each one.
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The search is recursive, so buttons inside container widgets on the bar are found too.
    for (QToolButton* button : bar->findChildren<QToolButton*>()) {
      for (const auto& [name, index] : kButtonIcons)
        if (button->objectName() == QLatin1String(name)) button->setIcon(ProgramIcon(index));
      // A button's caption stays its tooltip when only its icon shows.
      if (button->toolTip().isEmpty()) button->setToolTip(button->text().remove(QLatin1Char('&')));
      const bool besides = button->objectName() == QLatin1String("btnCompleteComposites");
      // This has to come after the icon lookup, because a missing icon is tested first: such a
      // button would be blank in an icon-only style. That test also wins over the caption
      // exception, so btnCompleteComposites without an icon shows text only.
      button->setToolButtonStyle(button->icon().isNull()  ? Qt::ToolButtonTextOnly
                                 : besides               ? Qt::ToolButtonTextBesideIcon
                                                         : Qt::ToolButtonIconOnly);
    }
  }
}

}  // namespace qm
