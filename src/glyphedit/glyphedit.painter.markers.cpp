// Path-decoration markers on the decorated nodes, the decorations' hit
// outlines kept for the controller, and the hovered and selected
// decorations outlined.
#include <QPainterPath>

#include <functional>

#include "document/glyphcontainer.h"
#include "geometry/outlinecontours.h"
#include "glyphedit/glyphedit.painter.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/glyphlayerselection.h"
#include "outline/outlineelements.h"
#include "outline/pathdecorations.h"
#include "overlap/pathdecorationdecomposerv2.h"

namespace qm {

namespace {

// Used for decoration types without a colour of their own, and also for the highlight outline and
// the glyph name beside a hovered decoration.
constexpr TAlphaColor kDecorationBlue = 0xFF2090E0u;

TAlphaColor DecorationColor(TPathDecorationType aType) {
  switch (aType) {
    case TPathDecorationType::pdCap: return 0xFF20B050u;
    case TPathDecorationType::pdSegment: return 0xFFB07020u;
    default: return kDecorationBlue;
  }
}

// The hit contour as a path in device pixels: cubic or quadratic runs as the
// contour's curve kind says.
QPainterPath HitContourPath(const TContour& aContour, const std::function<QPointF(const TCoordinatePoint&)>& aMap) {
  // Needs at least one point, since point 0 is read without a check; DrawDecorationHighlight
  // passes only contours with two or more. From here on, i is the next point not yet used, and
  // each branch moves it forward, so the loop ends.
  QPainterPath path;
  const int n = aContour.Count();
  path.moveTo(aMap(aContour[0]->Coordinate));
  const bool cubic = aContour.BezierCurve() == TBezierCurve::bcCubicCFF;
  int i = 1;
  while (i < n) {
    const TTrueTypePoint* p = aContour[i];
    if (p->OnCurve) {
      path.lineTo(aMap(p->Coordinate));
      ++i;
    } else if (cubic) {
      // Two off-curve points followed by an on-curve one form a single cubic and use up three
      // points. In any other arrangement the off-curve point is joined by a straight line.
      if (i + 2 < n && !aContour[i + 1]->OnCurve && aContour[i + 2]->OnCurve) {
        path.cubicTo(aMap(p->Coordinate), aMap(aContour[i + 1]->Coordinate), aMap(aContour[i + 2]->Coordinate));
        i += 3;
      } else {
        path.lineTo(aMap(p->Coordinate));
        ++i;
      }
    } else if (i + 1 < n && aContour[i + 1]->OnCurve) {
      path.quadTo(aMap(p->Coordinate), aMap(aContour[i + 1]->Coordinate));
      i += 2;
    } else if (i + 1 < n) {
      const TCoordinatePoint& a = p->Coordinate;
      const TCoordinatePoint& b = aContour[i + 1]->Coordinate;
      // Two off-curve points in a row imply an on-curve point halfway between them: controls at
      // (10, 0) and (30, 20) end this curve at (20, 10). Only one point is used up, because the
      // second control belongs to the next curve.
      path.quadTo(aMap(a), aMap({(a.X + b.X) / 2, (a.Y + b.Y) / 2}));
      ++i;
    } else {
      path.lineTo(aMap(p->Coordinate));
      ++i;
    }
  }
  return path;
}

}  // namespace

// Chooses which decorations to show, draws a diamond on each decorated node, then rebuilds the hit
// outlines and last draws the highlight, which reads those outlines.
void TGlyphEditPainter::DrawDecorationMarkers() {
  auto* layer = dynamic_cast<TGlyphLayerNew*>(fActiveLayer);
  if (!layer) return;
  const TPathDecorations* decorations = &layer->PathDecorations();
  if (decorations->IsEmpty() && fGlyph) {
    // A layer without its own shows the default master's, on its own nodes.
    if (TGlyphLayerMaster* master = fGlyph->Layers().DefaultMaster();
        master && !master->PathDecorations().IsEmpty())
      decorations = &master->PathDecorations();
  }
  if (decorations->IsEmpty()) {
    // Without this, hit outlines from an earlier paint would remain after the last decoration is
    // gone.
    if (fDecorationHitContours) fDecorationHitContours->Clear();
    return;
  }
  const double r = fSizes.DPIValue4 + 1;
  const TOutlineElements& elements = layer->Outline().ElementsToRead();
  for (int32_t i = 0; i < decorations->Count(); ++i) {
    const TPathDecoration* decoration = decorations->Items(i);
    TContour* contour = nullptr;
    int32_t contourIndex = -1, nodeIndex = -1;
    // Finds the decorated node among this layer's elements and fills in contour and nodeIndex. A
    // decoration that has no matching node here gets no diamond.
    if (!TPathDecorations::Resolve(decoration, &elements, contour, contourIndex, nodeIndex) || !contour) continue;
    const TCoordinatePoint& c = contour->Items(nodeIndex)->Coordinate;
    const QPointF p(ToCanvasX(c.X), ToCanvasY(c.Y));
    if (!InsideCanvas(p)) continue;
    QPainterPath diamond;
    diamond.moveTo(p.x(), p.y() - r);
    diamond.lineTo(p.x() + r, p.y());
    diamond.lineTo(p.x(), p.y() + r);
    diamond.lineTo(p.x() - r, p.y());
    diamond.closeSubpath();
    fSurface->FillPath(diamond, DecorationColor(decoration->DecorationType), 0.8);
    TPainterPen pen;
    pen.Color = 0xFF000000u;
    pen.Width = fSizes.DPIValueS1;
    fSurface->StrokePath(diamond, pen, 0.6);
  }
  // Must come before DrawDecorationHighlight, which takes its contours and indices from the list
  // rebuilt here.
  UpdateDecorationHitContours(*layer);
  DrawDecorationHighlight();
}

void TGlyphEditPainter::UpdateDecorationHitContours(TGlyphLayerNew& aLayer) {
  // Created on first use and then kept; it is emptied before each rebuild so that old entries do
  // not pile up.
  if (!fDecorationHitContours) fDecorationHitContours = std::make_unique<TDecorationHitContoursV2>();
  fDecorationHitContours->Clear();
  TPathDecorationDecomposerV2::ComputeHitContours(aLayer, *fDecorationHitContours);
}

void TGlyphEditPainter::DrawDecorationHighlight() {
  if (!fDecorationHitContours || fDecorationHitContours->Count() == 0) return;
  const TDecorationHitContoursV2& hits = *fDecorationHitContours;
  // The hover index may date from an earlier list, so one past the end counts as no hover.
  const int32_t hovered = fHoverDecorationIndex >= 0 && fHoverDecorationIndex < hits.Count() ? fHoverDecorationIndex : -1;
  int32_t selected = -1;
  auto* layer = dynamic_cast<TGlyphLayerNew*>(fActiveLayer);
  // Only a single selected point can mark a decoration as selected. The layer must have a
  // decoration at that point, and the first hit outline with the same contour and node is taken.
  if (layer && layer->Selection().PointSelection().Count() == 1) {
    const TPointSelectionItem item = layer->Selection().PointSelection()[0];
    if (layer->PathDecorations().FindAt(&layer->Outline().Elements(), item.ElementIndex, item.PointIndex))
      for (int32_t i = 0; i < hits.Count() && selected < 0; ++i)
        if (hits.Items(i).ContourIndex == item.ElementIndex && hits.Items(i).NodeIndex == item.PointIndex)
          selected = i;
  }
  if (hovered < 0 && selected < 0) return;
  // Font units grow upwards and canvas pixels downwards, so y is subtracted: with the origin at y
  // 500 and a scale of 0.5, a height of 200 units lands at 400. Unlike AtOrigin, this does not
  // round to whole pixels.
  const auto map = [this](const TCoordinatePoint& p) {
    return QPointF(fOrigin.x() + fScaleFactor * p.X, fOrigin.y() - fScaleFactor * p.Y);
  };
  TPainterPen pen;
  pen.Color = kDecorationBlue;
  pen.Width = fSizes.DPIValue2 + 1;
  // The selected outline is drawn first and fainter, the hovered one over it. When both are the
  // same entry the first index becomes -1, so it is stroked once, at 0.7, and not twice.
  for (const auto& [index, opacity] : {std::pair{selected == hovered ? -1 : selected, 0.45}, std::pair{hovered, 0.7}}) {
    if (index < 0) continue;
    const TDecorationHitContourV2& hit = hits.Items(index);
    if (!hit.Contour || hit.Contour->Count() < 2) continue;
    fSurface->StrokePath(HitContourPath(*hit.Contour, map), pen, opacity);
  }
  // From here on only the name of the hovered decoration's glyph is drawn; a selection alone shows
  // no name.
  if (hovered < 0) return;
  const TDecorationHitContourV2& hit = hits.Items(hovered);
  if (hit.GlyphName.isEmpty() || !layer) return;
  const TOutlineElements& elements = layer->Outline().ElementsToRead();
  if (hit.ContourIndex < 0 || hit.ContourIndex >= elements.Count()) return;
  const TOutlinePath* path = elements.Items(hit.ContourIndex)->AsPath();
  if (!path || hit.NodeIndex < 0 || hit.NodeIndex >= path->Contour().Count()) return;
  const TCoordinatePoint& c = path->Contour().Items(hit.NodeIndex)->Coordinate;
  const double x = ToCanvasX(c.X), y = ToCanvasY(c.Y);
  fFill = kDecorationBlue;
  // The text box starts to the right of the node and ends above it, DPIValue6 away in both
  // directions, and is DPIValue12 high and 200 pixels wide.
  FillTextInRect(fSizes.DPIValue10,
                 QRectF(QPointF(x + fSizes.DPIValue6, y - fSizes.DPIValue12 - fSizes.DPIValue6),
                        QPointF(x + fSizes.DPIValue6 + 200, y - fSizes.DPIValue6)),
                 hit.GlyphName, Qt::AlignLeft | Qt::AlignVCenter, 0.9);
}

}  // namespace qm
