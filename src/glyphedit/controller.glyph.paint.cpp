// The controller's half of a paint: its state copied into the painter.
#include "document/fontcontainer.h"
#include "document/quillmarkproject.h"
#include "glyphedit/controller.glyph.h"
#include "foundation/applicationsettings.h"
#include "geometry/outlinecontours.h"
#include "glyphedit/glyphedit.painter.h"
#include "glyphtools/anchors/anchordatastore.h"
#include "glyphtools/deform/deforminkanalysis.h"
#include "glyphtools/deform/deformoutline.h"
#include "shaping/shaping.glyphrun.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayerselection.h"
#include "outline/outlinebase.h"
#include "outline/outlinemetrics.h"
#include "overlap/pathdecorationdecomposerv2.h"
#include "variations/variations.layers.h"

namespace qm {

TPaintPreview::TPaintPreview() = default;
TPaintPreview::TPaintPreview(TPaintPreview&&) noexcept = default;
TPaintPreview& TPaintPreview::operator=(TPaintPreview&&) noexcept = default;
TPaintPreview::~TPaintPreview() = default;

TPaintPreview TControllerGlyph::PreparePainter(TGlyphEditPainter& aPainter) {
  // The hover and the press test against what the last frame showed.
  DecorationHitContours.clear();
  if (const TDecorationHitContoursV2* hits = aPainter.DecorationHitContours()) {
    for (int32_t i = 0; i < hits->Count(); ++i) {
      const TDecorationHitContourV2& hit = hits->Items(i);
      if (!hit.Contour) continue;
      auto contour = std::make_shared<TContour>(hit.Contour->BezierCurve());
      contour->Assign(*hit.Contour);
      DecorationHitContours.push_back({hit.ContourIndex, hit.NodeIndex, hit.GlyphName, std::move(contour)});
    }
  }
  UpdateActiveLayer();
  fNewObjectContour.reset();
  TPaintPreview preview;
  preview.MovingLayer = PreviewLayer();
  preview.Selection = PreviewSelection();
  UpdateMeasureLabels();
  if (fControllerGlyphActions) fControllerGlyphActions->UpdateStatus();
  TBaseGlyphLayer* active = ValidGlyph() ? ActiveLayer() : nullptr;
  aPainter.fQuillmarkProject = &Project();
  aPainter.fLayer = fBaseLayerInstance->Layer();
  aPainter.fActiveMetrics = ActiveMetrics();
  aPainter.fActiveLayer = active;
  aPainter.fMovingLayer = preview.MovingLayer.get();
  aPainter.fSelection = preview.Selection.get();
  aPainter.fFreehandContour = fFreehandContour.get();
  aPainter.fGlyphMode = fGlyphMode;
  aPainter.fScaleFactor = ZoomFactor();
  aPainter.fScrollPos = fControllerGlyphActions ? fControllerGlyphActions->GetScrollPosition() : TCoordinatePoint();
  aPainter.fDragData = &fDragData;
  aPainter.fMeasureCrossings = fMeasureCrossings;
  aPainter.fUserDefinedContour = fGlyphMode >= TGlyphMode::GM_UserDefinedContour_First &&
                                         fGlyphMode <= TGlyphMode::GM_UserDefinedContour_Last
                                     ? fNewTrueTypeContour.get()
                                     : nullptr;
  aPainter.fContourNewObject = fNewObjectContour.get();
  aPainter.fFreeDrawLayer = &fFreeDrawLayer;
  fTextRun = LayoutTextLine();
  aPainter.fTextRun = fTextRun.get();
  // Where the edited glyph stands in the line, kept while the text tool
  // runs: the line then stays put under the caret, and leaving the tool
  // scrolls by the difference to the glyph taken.
  if (fGlyphMode != TGlyphMode::GM_TextToolStarted) fCurrentOffsetUnits = CurrentOffsetIn(*fTextRun);
  aPainter.fCurrentOffsetUnits = fCurrentOffsetUnits;
  aPainter.fCaretHide = !fCaretVisible;
  aPainter.fShowAll = fGlyphMode != TGlyphMode::GM_HandStart && fGlyphMode != TGlyphMode::GM_HandStarted &&
                      fCanvasHideMode == TCanvasHideMode::hmNone;
  aPainter.fGlyph = ValidGlyph() ? fGlyphContainer : nullptr;
  aPainter.fEditingAuxiliary = fAuxiliaryLayer != nullptr;
  // The normal layer is shown in front of an edited helper layer.
  aPainter.fForegroundLayer = fAuxiliaryLayer && fLayerInstance ? &fLayerInstance->Layer() : nullptr;
  aPainter.fMouseCanvasPos = fLastMousePos;
  aPainter.fHoverPointVisible = fHoverPointVisible;
  aPainter.fHoverPointNodeId = fHoverPointNodeId;
  aPainter.fShowRulers = AppSettings().ShowRulers;
  aPainter.fSelectedArtworkItem = SelectedArtworkItem();
  aPainter.fArtworkRotateMode = fArtworkRotateMode;
  aPainter.fHoverDecorationIndex = fHoverDecorationIndex;
  aPainter.fAnchorData = AppSettings().ShowAnchorCloud ? TSAAnchorDataStore::Data() : nullptr;
  aPainter.fIncludesVertical = Font().IncludesVertical();
  if (active) {
    aPainter.fMetricsLeft = active->Metrics().PosLSB();
    aPainter.fMetricsRight = active->Metrics().PosRSB();
    aPainter.fMetricsTop = active->Metrics().PosTSB();
    aPainter.fMetricsBottom = active->Metrics().PosBSB();
    aPainter.fHasHinting = active->Outline().SizeOfInstructions() > 0;
  }
  // Every frame the window paints comes through here: the context panel
  // follows what it shows.
  UpdateContextInfo();
  return preview;
}

bool TControllerGlyph::PaintTheGlyph(TGlyphEditPainter& aPainter, IGlyphPaintSurface& aSurface, int32_t aWidth,
                                     int32_t aHeight, int32_t aPPI) {
  if (!fAvailable) return false;
  // The preview lives for this frame only.
  const TPaintPreview preview = PreparePainter(aPainter);
  try {
    aPainter.Paint(aSurface, aWidth, aHeight, aPPI);
  } catch (...) {
    aPainter.ForgetPreview();
    throw;
  }
  aPainter.ForgetPreview();
  return true;
}

}  // namespace qm
