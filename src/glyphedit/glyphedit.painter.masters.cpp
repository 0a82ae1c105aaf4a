// Section D's other masters: each master layer behind the edited one in its
// master's colour, or the compatibility view with the masters side by side
// or overlaid, coloured by compatibility, joined point by point.
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/quillmarkproject.h"
#include "geometry/outlinecontours.h"
#include "glyphedit/glyphedit.painter.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/glyphlayerselection.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

constexpr TAlphaColor kRed = 0xFFFF0000u;

// The option's value is a bit position, not a mask: an option with value 3 is set in bits 8 but
// not in bits 4.
bool HasOption(uint64_t aBits, TCompatibilityOption aOption) {
  return (aBits >> static_cast<unsigned>(aOption)) & 1u;
}

bool HasIssues(TGlyphLayerNew& aLayer) {
  return !aLayer.CompatibilityIssues().IsEmpty() || !aLayer.CompatibilityIssuesExtended().IsEmpty();
}

// Stops at the first path. A layer made only of components gives false, and the compatibility view
// then draws it without nodes.
bool HasContours(TGlyphLayerNew& aLayer) {
  const TOutlineElements& elements = aLayer.Outline().ElementsToRead();
  for (int e = 0; e < elements.Count(); ++e)
    if (elements.Items(e)->AsPath()) return true;
  return false;
}

// A recommended start point of 0 counts as no recommendation, since the contour already starts
// there.
bool CarriesRecommendation(const TContour& aContour) {
  return aContour.RecommendedStartPoint != 0 || aContour.RecommendedChangeDirection || aContour.RecommendedSwap;
}

}  // namespace

double TGlyphEditPainter::FontUnitsPerEm() const {
  TFontContainer* font = Font();
  // Falls back to 1000 when there is no font or its value is not positive, so callers can scale by
  // the result without a check.
  return font && font->GlobalMetrics().fUnitsPerEm > 0 ? font->GlobalMetrics().fUnitsPerEm : 1000;
}

void TGlyphEditPainter::InitMasterDrawOptions(const TFontMaster& aMaster, TOutlineDrawOptions& aOptions) {
  // Has to run first, because the lines below replace some of the values it sets.
  InitDrawOptions(aOptions);
  aOptions.LineColor = aOptions.NodeColor = aMaster.Color();
  aOptions.PenWidth = static_cast<float>(fSizes.DPIValueS1);
  aOptions.FillOutline = false;
  aOptions.DrawLine = true;
  aOptions.ShowNodes = true;
  aOptions.NodeRadiusOn = static_cast<float>(fSizes.DPIValue2);
  aOptions.NodeRadiusOff = static_cast<float>(fSizes.DPIValueS1D5);
}

void TGlyphEditPainter::DrawMasterLayer(TGlyphLayerMaster& aLayer, const TOutlineDrawOptions& aOptions) {
  // Components of another master are taken at that master.
  const TBaseLayer* saved = fLayer;
  fLayer = aLayer.Master();
  DrawLayerItself(aLayer, aOptions);
  // Put back at once, so that whatever is drawn next uses the painter's own layer again and not
  // this master.
  fLayer = saved;
  ++fStaticDrawn;
}

void TGlyphEditPainter::DrawOtherMasters() {
  if (!fGlyph) return;
  for (const auto& item : fGlyph->Layers()) {
    auto* layer = dynamic_cast<TGlyphLayerMaster*>(item.get());
    // Passes over layers that are not master layers, the active layer, and masters that are
    // missing or switched to invisible.
    if (!layer || layer == fActiveLayer || !layer->Master() || !layer->Master()->Visible()) continue;
    TOutlineDrawOptions options;
    InitMasterDrawOptions(*layer->Master(), options);
    DrawMasterLayer(*layer, options);
  }
}

// Scales font units, turns y over and rounds to whole pixels. With the origin at (100, 500) and a
// scale of 0.25, the point (25, 40) lands at (106, 490). The origin is a parameter so that one
// mapping serves masters drawn at different offsets.
QPointF TGlyphEditPainter::AtOrigin(QPointF aOrigin, const TCoordinatePoint& aUnits) const {
  return QPointF(std::nearbyint(aOrigin.x() + fScaleFactor * aUnits.X),
                 std::nearbyint(aOrigin.y() - fScaleFactor * aUnits.Y));
}

// Collects the layers to show, sorts them, works out the step between neighbours, then goes
// through them once. Each pass draws one layer's parts and joins it to the layer before it.
void TGlyphEditPainter::DrawCompatibilityView(uint64_t aOptions) {
  if (!fGlyph || !fActiveLayer) return;
  TGlyphLayerMaster* defaultMaster = fGlyph->Layers().DefaultMaster();
  auto* active = dynamic_cast<TGlyphLayerNew*>(fActiveLayer);
  if (!defaultMaster || !active) return;
  // The layers shown: the active one and the chosen other masters.
  bool glyphIssues = false;
  // Notes whether any master layer has issues. The default master is then shown with the
  // incompatible ones even if it has none itself.
  for (const auto& item : fGlyph->Layers())
    if (dynamic_cast<TGlyphLayerMaster*>(item.get()) && HasIssues(*item)) glyphIssues = true;
  TGlyphLayerList shown;
  // The active layer is always shown, whatever the options say, and the loop below skips it so
  // that it is not added twice.
  shown.push_back(active);
  for (const auto& item : fGlyph->Layers()) {
    auto* layer = dynamic_cast<TGlyphLayerMaster*>(item.get());
    if (!layer || layer == active || !layer->Master()) continue;
    bool chosen;
    // The options are tried in order: all masters wins over incompatible ones, and with neither
    // set each master's own visibility decides.
    if (HasOption(aOptions, TCompatibilityOption::copAllMasters))
      chosen = true;
    else if (HasOption(aOptions, TCompatibilityOption::copIncompatible))
      chosen = HasIssues(*layer) || (layer == defaultMaster && glyphIssues);
    else
      chosen = layer->Master()->Visible();
    if (chosen) shown.push_back(layer);
  }
  // Side by side by their places in the design space, whatever the order of
  // the font's master list.
  shown.SortLogical();
  std::vector<TGlyphLayerNew*> layers;
  // The cast holds because only the active layer and master layers were added above, and both
  // kinds are TGlyphLayerNew.
  for (TBaseGlyphLayer* layer : shown) layers.push_back(static_cast<TGlyphLayerNew*>(layer));
  // The active layer's place after sorting. Offsets are counted from it, so the active layer
  // itself stays at fOrigin.
  const int a = static_cast<int>(std::find(layers.begin(), layers.end(), active) - layers.begin());
  double width = 0;
  for (TGlyphLayerNew* layer : layers) {
    const TDoubleRect box = layer->Outline().BoundingBox();
    // Takes the larger of ValueAW and the outline's own width over all shown layers, so one step
    // is at least as wide as the widest of them.
    width = std::max({width, double(layer->Metrics().ValueAW()), std::nearbyint(box.Right - box.Left)});
  }
  const bool offset = HasOption(aOptions, TCompatibilityOption::copOffset);
  // With a scale of 0.5, a width of 600 and 1000 units per em, the steps are 300 and 150 pixels.
  // The layer after the active one then sits 300 to the right and 150 lower, the one before it as
  // far to the left and higher. Without the offset option both steps are 0 and the masters overlay
  // each other.
  const double stepX = offset ? std::nearbyint(fScaleFactor * width) : 0;
  const double stepY = offset ? std::nearbyint(fScaleFactor * FontUnitsPerEm() * 0.3) : 0;
  TGlyphLayerNew* previous = nullptr;
  QPointF previousOrigin;
  for (int i = 0; i < static_cast<int>(layers.size()); ++i) {
    TGlyphLayerNew* layer = layers[i];
    auto* master = dynamic_cast<TGlyphLayerMaster*>(layer);
    QPointF origin = fOrigin;
    TOutlineDrawOptions options;
    // An active layer that is not a master keeps the plain origin and the default options.
    if (master && master->Master()) {
      origin += QPointF(stepX * (i - a), stepY * (i - a));
      InitMasterDrawOptions(*master->Master(), options);
    }
    DrawComponentBoxes(*layer, origin);
    // The active layer's outline is not drawn in this view; it gets only component boxes,
    // connections and labels.
    if (master && layer != active) {
      options.LineColor = HasIssues(*layer) ? kRed : 0xFF008000u;
      options.ShowNodes = HasContours(*layer);
      const QPointF saved = fOrigin;
      // DrawMasterLayer takes no origin, so fOrigin is moved for this one call and restored right
      // after it. Left moved, it would shift the layers that follow.
      fOrigin = origin;
      DrawMasterLayer(*master, options);
      fOrigin = saved;
      DrawMismatchDots(*active, *layer, origin);
    }
    // Joins neighbours in sorted order, so the first layer has nothing to connect to and n layers
    // give n - 1 sets of lines.
    if (previous) DrawLayerConnections(*previous, previousOrigin, *layer, origin, aOptions);
    if (offset) DrawLayerLabels(*layer, origin);
    previous = layer;
    previousOrigin = origin;
  }
}

void TGlyphEditPainter::DrawMismatchDots(TGlyphLayerNew& aActive, TGlyphLayerNew& aLayer, QPointF aOrigin) {
  const TOutlineElements& mine = aLayer.Outline().ElementsToRead();
  const TOutlineElements& theirs = aActive.Outline().ElementsToRead();
  // Elements are paired by index, and those beyond the shorter outline are not compared.
  for (int e = 0; e < std::min(mine.Count(), theirs.Count()); ++e) {
    const TOutlinePath* path = mine.Items(e)->AsPath();
    const TOutlinePath* other = theirs.Items(e)->AsPath();
    if (!path || !other) continue;
    const TContour& c = path->Contour();
    const TContour& o = other->Contour();
    // Marks only the first point that has no partner or differs in its on-curve flag, then goes on
    // to the next contour. If the first four points agree and the active contour ends there, the
    // dot goes on point 4.
    for (int k = 0; k < c.Count(); ++k)
      if (k >= o.Count() || c[k]->OnCurve != o[k]->OnCurve) {
        DrawMismatchDot(AtOrigin(aOrigin, c[k]->Coordinate));
        break;
      }
  }
}

void TGlyphEditPainter::DrawLayerConnections(TGlyphLayerNew& aPrevious, QPointF aPreviousOrigin,
                                             TGlyphLayerNew& aLayer, QPointF aOrigin, uint64_t aOptions) {
  const TOutlineElements& from = aPrevious.Outline().ElementsToRead();
  const TOutlineElements& to = aLayer.Outline().ElementsToRead();
  TGlyphLayerSelection& selection = EffectiveSelection();
  // A point selection takes precedence: while there is one, the element selection has no effect on
  // which lines are drawn.
  const bool pointSelection =
      fActiveLayer->SelectionMode() == TElementSelectionMode::smPoint && selection.PointSelection().Count() > 0;
  const bool anySelection = pointSelection || selection.ElementSelection().Count() > 0;
  const bool all = HasOption(aOptions, TCompatibilityOption::copAllConnections);
  for (int e = 0; e < std::min(from.Count(), to.Count()); ++e) {
    const TOutlineElement* p = from.Items(e);
    const TOutlineElement* q = to.Items(e);
    if (const TOutlineComponent* pc = p->AsComponent(), *qc = q->AsComponent(); pc && qc) {
      const TDoubleRect pb = pc->VisualBoundingBox(), qb = qc->VisualBoundingBox();
      // Two components are joined by one line between their left top corners, shown as a mismatch
      // when they refer to different glyphs.
      DrawConnection(AtOrigin(aPreviousOrigin, {pb.Left, pb.Top}), AtOrigin(aOrigin, {qb.Left, qb.Top}), false,
                     pc->Component().Glyph() != qc->Component().Glyph());
      continue;
    }
    const TOutlinePath* pp = p->AsPath();
    const TOutlinePath* qp = q->AsPath();
    if (!pp || !qp || pp->Contour().IsEmpty() || qp->Contour().IsEmpty()) continue;
    const TContour& A = pp->Contour();
    const TContour& B = qp->Contour();
    // Drops an index that either contour lacks, so callers may pass a recommended start point or
    // count up to the longer contour without checking.
    auto connect = [&](int k, bool selected) {
      if (k >= A.Count() || k >= B.Count()) return;
      DrawConnection(AtOrigin(aPreviousOrigin, A[k]->Coordinate), AtOrigin(aOrigin, B[k]->Coordinate), selected,
                     A[k]->OnCurve != B[k]->OnCurve);
    };
    // The earlier layer's recommendation is used first, the later layer's only if the earlier has
    // none. The same index is then joined on both contours.
    if (!all && !anySelection) {
      // Only where the compatibility check recommends a start point.
      if (CarriesRecommendation(A))
        connect(A.RecommendedStartPoint, false);
      else if (CarriesRecommendation(B))
        connect(B.RecommendedStartPoint, false);
      continue;
    }
    for (int k = 0; k < std::max(A.Count(), B.Count()); ++k) {
      const bool selected = pointSelection && selection.PointSelectionExists(e, k);
      // With all connections on, each shared point is joined; with a point selection, only the
      // selected points; with just an element selection, only point 0. For contours of 6 and 4
      // points, connect ignores indices 4 and 5.
      if (all || (pointSelection ? selected : k == 0)) connect(k, selected);
    }
  }
}

void TGlyphEditPainter::DrawConnection(QPointF aP1, QPointF aP2, bool aSelected, bool aMismatch) {
  SetTextPen(aSelected ? TGuideLineStyle::glsCompSelectedPoint : TGuideLineStyle::glsCompPoint);
  // Comes after SetTextPen so that red replaces the style's colour for a mismatch.
  if (aMismatch) fPen.Color = kRed;
  DrawLine(aP1, aP2, 1);
  // Set only after the line is drawn: the rings at both ends are red in any case, while the line
  // keeps its own colour.
  fPen.Color = kRed;
  const double r = fSizes.WorkingPointHalfSize;
  for (QPointF end : {aP1, aP2}) {
    QPainterPath circle;
    circle.addEllipse(end, r, r);
    fSurface->StrokePath(circle, fPen, 0.6);
  }
}

void TGlyphEditPainter::DrawMismatchDot(QPointF aPoint) {
  // Prepares the pen for the ring; the disc inside it is filled in red regardless of the style.
  SetTextPen(TGuideLineStyle::glsCompPoint);
  const double r = fSizes.WorkingPointHalfSize;
  QPainterPath circle;
  circle.addEllipse(aPoint, r, r);
  fSurface->FillPath(circle, kRed, 0.8);
  fSurface->StrokePath(circle, fPen, 1);
}

void TGlyphEditPainter::DrawComponentBoxes(TGlyphLayerNew& aLayer, QPointF aOrigin) {
  const TOutlineElements& elements = aLayer.Outline().ElementsToRead();
  SetPen(TGuideLineStyle::glsLine, kRed);
  // Set after SetPen, so that this width is the one used for the boxes and for their alignment.
  fPen.Width = fSizes.DPIValue2;
  for (int e = 0; e < elements.Count(); ++e) {
    const TOutlineComponent* component = elements.Items(e)->AsComponent();
    if (!component) continue;
    const TDoubleRect box = component->VisualBoundingBox();
    const QPointF a = AtOrigin(aOrigin, {box.Left, box.Bottom}), b = AtOrigin(aOrigin, {box.Right, box.Top});
    fSurface->StrokeRect(AlignedRect(QRectF(a, b), fPen.Width), fPen, 0.6);
  }
}

// Writes the layer's name above its outline, then a label at the start of each contour that has
// points and at each component.
void TGlyphEditPainter::DrawLayerLabels(TGlyphLayerNew& aLayer, QPointF aOrigin) {
  fFill = fColorText;
  const double size = fSizes.DPIValue10;
  const int align = Qt::AlignLeft | Qt::AlignTop;
  auto text = [&](QPointF aAt, const QString& aText) {
    // The text area reaches from the given point to the bottom right corner of fRect, so long text
    // is not limited to a fixed width.
    FillTextInRect(size, QRectF(aAt, fRect.bottomRight()), aText, align, 1);
  };
  const TDoubleRect ink = aLayer.Outline().BoundingBox();
  const QPointF corner = AtOrigin(aOrigin, {ink.Left, ink.Top});
  text(corner - QPointF(0, 4 * fSizes.DPIValue10), aLayer.DisplayName());
  // Subtracted from the anchor below, so labels sit to the left of and above the point they
  // describe.
  const QPointF shift(5 * fSizes.DPIValue10, 2 * fSizes.DPIValue10);
  const TOutlineElements& elements = aLayer.Outline().ElementsToRead();
  // Paths and components are numbered separately from 0: a path, a component and a path become
  // Contour 0, Member 0 and Contour 1.
  int contour = 0, member = 0;
  for (int e = 0; e < elements.Count(); ++e) {
    const TOutlineElement* element = elements.Items(e);
    if (const TOutlinePath* path = element->AsPath()) {
      // Counted before the check for an empty contour, so an empty one gets no label but still
      // uses up its number.
      const int index = contour++;
      if (path->Contour().IsEmpty()) continue;
      text(AtOrigin(aOrigin, path->Contour()[0]->Coordinate) - shift,
           QStringLiteral("Contour %1 with %2 points").arg(index).arg(path->Contour().Count()));
    } else if (const TOutlineComponent* component = element->AsComponent()) {
      const TDoubleRect box = component->VisualBoundingBox();
      // The name stays empty when the component's glyph is null or not a TGlyphContainer; the
      // member number is still written.
      const auto* glyph = dynamic_cast<const TGlyphContainer*>(component->Component().Glyph());
      text(AtOrigin(aOrigin, {box.Left, box.Top}) - shift,
           QStringLiteral("Member %1 Glyph %2").arg(member++).arg(glyph ? glyph->DisplayName() : QString()));
    }
  }
}

}  // namespace qm
