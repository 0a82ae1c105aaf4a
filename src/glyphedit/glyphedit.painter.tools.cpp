// What a tool is building: the pen tool's contour with the segment to the
// cursor, the rectangle or ellipse being dragged and its start point, the
// free-draw strokes and brush. Drawn after the overlays, also while the rest
// of the canvas is hidden.
#include "glyphedit/glyphedit.painter.h"

#include <QPainterPath>

#include "document/glyphcontainer.h"
#include "geometry/outlinecontours.h"
#include "glyphedit/freedraw.h"
#include "glyphedit/glyphedit.paintermodes.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlineelements.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

void TGlyphEditPainter::PaintToolPreviews() {
  if (!IsPenToolMode(fGlyphMode) && !IsNewObjectMode(fGlyphMode) && !IsFreeDrawMode(fGlyphMode)) return;
  fSurface->BeginSection('E');
  DrawPenContour();
  DrawNewObject();
  DrawNewObjectStart();
  DrawFreeDraw();
}

std::unique_ptr<TGlyphLayerTemp> TGlyphEditPainter::ToolPreviewLayer(const TContour* aContour) const {
  TGlyphContainer* glyph = AsGlyphContainer(fGlyph ? fGlyph : fActiveLayer ? fActiveLayer->Glyph() : nullptr);
  if (glyph == nullptr) return nullptr;
  auto* master = dynamic_cast<TFontMaster*>(const_cast<TBaseLayer*>(fLayer));
  auto layer = std::make_unique<TGlyphLayerTemp>(&glyph->Layers(), fLayer ? fLayer->GetTuple() : TVarTuple(), master);
  TOutlinePath* path =
      layer->Outline().Elements().AddPath(aContour ? aContour->BezierCurve() : TBezierCurve::bcQuadraticTTF);
  if (aContour) path->Contour().Assign(*aContour);
  return layer;
}

void TGlyphEditPainter::DrawPenContour() {
  if (!IsPenToolMode(fGlyphMode) || fUserDefinedContour == nullptr) return;
  TOutlineDrawOptions options;
  InitDrawOptions(options);
  // Contours exported as strokes are drawn as the glyph draws them; others
  // as a bare line, the fill left to the finished contour.
  const bool strokes =
      fOpenContours == TOpenContours::ocSingleStroke || fOpenContours == TOpenContours::ocDoubleStroke;
  bool open = strokes;
  if (!strokes) {
    options.LineColor = options.FillOutline && fGlyphFillAlpha > 240 ? 0xFF808080u : fColorText;
    options.FillOutline = false;
  }
  if (fUserDefinedContourOpen) {
    options.GlyphOutlineMode = TGlyphOutlineMode::gomOpenContours;
    options.OpenContourMode = TOpenContourMode::ocmOpen;
    open = true;
  }
  std::unique_ptr<TGlyphLayerTemp> layer = ToolPreviewLayer(fUserDefinedContour);
  if (!layer) return;
  // The copy is opened, never the controller's contour: the painter changes
  // no editing state.
  TContour& contour = layer->Outline().Elements().Items(0)->AsPath()->Contour();
  if (open) contour.SetClosed(false);
  if (fUserDefinedPreviewCurve && !contour.IsEmpty() && contour.BezierCurve() == TBezierCurve::bcCubicCFF) {
    contour.AddNewCoordinatePoint(fUserDefinedPreviewHandle1, false);
    contour.AddNewCoordinatePoint(fUserDefinedPreviewHandle2, false);
  }
  contour.AddNewCoordinatePoint(fUserDefinedContourPoint, true);
  DrawLayerItself(*layer, options);
  DrawNodes(*layer, true, nullptr);
}

void TGlyphEditPainter::DrawNewObject() {
  if (fGlyphMode != TGlyphMode::GM_NewObjectStarted || fContourNewObject == nullptr) return;
  TOutlineDrawOptions options;
  InitDrawOptions(options);
  options.FillOutline = false;
  options.LineColor = fColorText;
  std::unique_ptr<TGlyphLayerTemp> layer = ToolPreviewLayer(fContourNewObject);
  if (!layer) return;
  DrawLayerItself(*layer, options);
  DrawNodes(*layer, true, nullptr);
}

void TGlyphEditPainter::DrawNewObjectStart() {
  // The start point follows the cursor until the drag begins.
  if (fGlyphMode != TGlyphMode::GM_NewObjectStart || fDragData == nullptr) return;
  std::unique_ptr<TGlyphLayerTemp> layer = ToolPreviewLayer(nullptr);
  if (!layer) return;
  layer->Outline().Elements().Items(0)->AsPath()->Contour().AddNewCoordinatePoint(fDragData->PointStartUnits(), true);
  DrawNodes(*layer, true, nullptr);
}

void TGlyphEditPainter::DrawFreeDraw() {
  if (fFreeDrawLayer == nullptr || !IsFreeDrawMode(fGlyphMode)) return;
  for (int32_t i = 0; i < fFreeDrawLayer->Count(); ++i) {
    const TFreeDrawShape& stroke = fFreeDrawLayer->Stroke(i);
    if (stroke.Points().empty()) continue;
    if (stroke.IsDot()) {
      fSurface->FillPath(stroke.CanvasDot(fScrollPos, fScaleFactor),
                         stroke.DrawsInk() ? fForegroundColor : fBackgroundColor, 1);
      continue;
    }
    TPainterPen pen;
    pen.Color = stroke.DrawsInk() ? fForegroundColor : fBackgroundColor;
    pen.Width = stroke.CanvasThickness(fScaleFactor);
    pen.Round = true;
    fSurface->StrokePath(stroke.CanvasPath(fScrollPos, fScaleFactor), pen, 1);
  }
  // Between strokes the brush follows the mouse.
  if (fGlyphMode != TGlyphMode::GM_FreeDrawStarted && fDragData != nullptr) {
    const double r = fFreeDrawLayer->BrushWidth() * fScaleFactor * 0.5;
    QPainterPath brush;
    brush.addEllipse(fEndPoint, r, r);
    fSurface->FillPath(brush, 0xFFA9A9A9u, 0.2);
  }
}

}  // namespace qm
