// The rectangle and ellipse tools and the measure tool's readings.
#include <cmath>

#include "document/fontcontainer.h"
#include "foundation/utils.format.h"
#include "fontmanager/truetypefontmanager.h"
#include "fontmanager/truetypefontmanager.outlinecommands.h"
#include "geometry/geometry.contourlist.h"
#include "geometry/outlinecontours.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/glyphselectionhelperbase.h"
#include "glyphtools/deform/deforminkanalysis.h"
#include "glyphtools/deform/deformoutline.h"
#include "outline/glyphlayer.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"

namespace qm {

namespace {

using M = TGlyphMode;

// One corner or control point of a shape drawn in a box of 100 by 100 units. On is false for an
// off-curve control point.
struct TTemplatePoint {
  double X, Y;
  bool On;
};

// The corners run clockwise with y upwards, starting at the corner that lands on the drag's start
// point.
const TTemplatePoint kRectangle[] = {{0, 0, true}, {0, 100, true}, {100, 100, true}, {100, 0, true}};

// Two off-curve points lie between neighbouring on-curve points, as a cubic segment needs. Each is
// 27.6 units from its on-curve neighbour (50 - 22.4), about 0.552 of the radius 50, the usual
// cubic approximation of a quarter circle.
const TTemplatePoint kEllipseCubic[] = {
    {50, 0, true},     {22.4, 0, false},  {0, 22.4, false},   {0, 50, true},     {0, 77.6, false},   {22.4, 100, false},
    {50, 100, true},   {77.6, 100, false}, {100, 77.6, false}, {100, 50, true}, {100, 22.4, false}, {77.6, 0, false}};

// Two off-curve points in a row imply an on-curve point halfway between them. The pair (29.29, 0)
// and (0, 29.29) implies (14.64, 14.64), which is 50 units from the centre, so each quarter
// consists of two quadratic segments.
const TTemplatePoint kEllipseQuadraticSmall[] = {
    {50, 0, true},
    {29.28932188134525, 0, false},
    {0, 29.28932188134525, false},
    {0, 50, true},
    {0, 70.71067811865476, false},
    {29.28932188134525, 100, false},
    {50, 100, true},
    {70.71067811865476, 100, false},
    {100, 70.71067811865476, false},
    {100, 50, true},
    {100, 29.28932188134525, false},
    {70.71067811865476, 0, false}};

// Four off-curve points per quarter give four quadratic segments, 16 for the whole ellipse, so a
// big shape stays closer to the true curve than with the 8 segments of the small template.
const TTemplatePoint kEllipseQuadraticLarge[] = {
    {50, 0, true},
    {40.0543816310171, 0, false},
    {21.677275132473923, 7.612046748871322, false},
    {7.612046748871322, 21.677275132473923, false},
    {0, 40.0543816310171, false},
    {0, 50, true},
    {0, 59.9456183689829, false},
    {7.612046748871322, 78.32272486752608, false},
    {21.677275132473923, 92.38795325112868, false},
    {40.0543816310171, 100, false},
    {50, 100, true},
    {59.9456183689829, 100, false},
    {78.32272486752608, 92.38795325112868, false},
    {92.38795325112868, 78.32272486752608, false},
    {100, 59.9456183689829, false},
    {100, 50, true},
    {100, 40.0543816310171, false},
    {92.38795325112868, 21.677275132473923, false},
    {78.32272486752608, 7.612046748871322, false},
    {59.9456183689829, 0, false}};

}  // namespace

// Falls back to 1000 when the font gives no positive value, so that the sizes derived from it here
// stay above zero.
int32_t TControllerGlyph::UnitsPerEm() const {
  const int32_t upm = Font().GlobalMetrics().fUnitsPerEm;
  return upm > 0 ? upm : 1000;
}

// Scales a 100-unit template so that its (0, 0) lands on the drag's start and its (100, 100) on
// the drag's end. A drag from (10, 20) to (210, 120) gives sx = 2 and sy = 1. The curve kind
// follows the format the outline commands prefer.
std::unique_ptr<TContour> TControllerGlyph::BuildObjectContour() {
  const TPreferredBezierCurve format = TOutlineCommands::PreferredOutlineFormat(fFontManager);
  const bool cubic = format == TPreferredBezierCurve::pbcAsIsCubic || format == TPreferredBezierCurve::pbcCubicCFF;
  auto contour = std::make_unique<TContour>(cubic ? TBezierCurve::bcCubicCFF : TBezierCurve::bcQuadraticTTF);
  const TCoordinatePoint s = fDragData.PointStartUnits(), e = fDragData.PointEndUnits();
  // An axis with practically no movement gets scale 1, so a plain click produces a shape of 100 by
  // 100 units instead of a collapsed one.
  double sx = std::fabs(s.X - e.X) > 0.001 ? (e.X - s.X) / 100 : 1;
  double sy = std::fabs(s.Y - e.Y) > 0.001 ? (e.Y - s.Y) / 100 : 1;
  const TShiftState shift = fMouseMoveData.fShiftLast;
  // Shift makes both sides equal to their mean while each axis keeps its direction: scales 2 and
  // -1 become 1.5 and -1.5.
  if (shift.Contains(TShiftStateFlag::ssShift)) {
    const double c = (std::fabs(sx) + std::fabs(sy)) / 2;
    sx = sx > 0 ? c : -c;
    sy = sy > 0 ? c : -c;
  }
  const TTemplatePoint* first = kRectangle;
  size_t count = std::size(kRectangle);
  if (fObjectType == TNewObjectType::Ellipse) {
    // Scales are per 100 template units, so this is the scale at which a side measures one em.
    // With 1000 units per em the limit is 10; a quadratic ellipse takes the small template only
    // while both sides are below it.
    const double em = UnitsPerEm() / 100.0;
    if (cubic) {
      first = kEllipseCubic;
      count = std::size(kEllipseCubic);
    } else if (std::fabs(sx) < em && std::fabs(sy) < em) {
      first = kEllipseQuadraticSmall;
      count = std::size(kEllipseQuadraticSmall);
    } else {
      first = kEllipseQuadraticLarge;
      count = std::size(kEllipseQuadraticLarge);
    }
  }
  TCM m = MatrixIdentity();
  if (IncludesCtrl(shift)) {
    // Twice the size, shifted by 50 units after the scaling.
    MatrixTranslate(m, -50, -50);
    sx *= 2;
    sy *= 2;
  }
  // The call made last acts first on a point: the template is scaled about its own origin and then
  // moved to the start point. In the other order the start position would be scaled too.
  MatrixTranslate(m, s.X, s.Y);
  MatrixScale(m, sx, sy);
  for (size_t i = 0; i < count; ++i) contour->AddNewCoordinatePoint({first[i].X, first[i].Y}, first[i].On);
  contour->TransMatrixComplete(m);
  // Rounding comes after the transform; rounding the template first would magnify its error by the
  // scale.
  contour->RoundCoordinates();
  return contour;
}

void TControllerGlyph::CreateNewObject() {
  if (!ValidLayer()) return;
  TOutlineContours list;
  // The list takes over the new contour, which is then added as a single named action.
  list.Add(BuildObjectContour());
  fSelection.ActionOutlineAddContours(
      fObjectType == TNewObjectType::Rectangle ? QStringLiteral("New Rectangle") : QStringLiteral("New Ellipse"), list,
      true);
}

// ---- measure

std::unique_ptr<deform::TInkAnalysis> TControllerGlyph::BuildMeasureInk() {
  if (!ValidLayer()) return nullptr;
  TBaseGlyphLayer* layer = ActiveLayer();
  if (layer == nullptr) return nullptr;
  std::unique_ptr<TGlyphLayerTemp> flat;
  // A TGlyphLayerNew is measured from a temporary flattened copy, other layers from their own
  // outline. The reference below points into that copy, so flat has to live until the outline has
  // been read.
  if (auto* layerNew = dynamic_cast<TGlyphLayerNew*>(layer)) flat = layerNew->BuildFlattenedTemp();
  TOutlineBase& outline = flat ? flat->Outline() : layer->Outline();
  // The ink as the deformation engine sees it; nothing to measure without
  // a contour it takes.
  std::unique_ptr<deform::TDeformGlyph> glyph = deform::DeformGlyphFromOutline(outline);
  if (!glyph) return nullptr;
  // The step grows with the em but never drops below half a unit: 0.5 for 1000 units per em, 2.048
  // for 4096.
  const double step = std::max(0.5, UnitsPerEm() / 2000.0);
  return std::make_unique<deform::TInkAnalysis>(*glyph, step);
}

// UpdateMeasureCrossings reuses the stored ink for as long as it exists, so this must run when the
// outline to measure changes. The next update then builds it anew.
void TControllerGlyph::ClearMeasureInk() {
  fMeasureInk.reset();
  fMeasureCrossings.clear();
}

// Collects the points where the measuring line enters or leaves the ink, ordered from the start to
// the end of the drag.
void TControllerGlyph::UpdateMeasureCrossings() {
  fMeasureCrossings.clear();
  if (fGlyphMode != M::GM_MeasureStarted) return;
  if (!fMeasureInk) fMeasureInk = BuildMeasureInk();
  if (!fMeasureInk) return;
  const TCoordinatePoint S = fDragData.PointStartUnits(), E = fDragData.PointEndUnits();
  const double L = std::hypot(E.X - S.X, E.Y - S.Y);
  // A line this short has no usable direction, and the division by L below needs a length above
  // zero.
  if (L < 0.1) return;
  const TCoordinatePoint d{(E.X - S.X) / L, (E.Y - S.Y) / L};
  constexpr double kProbe = 0.05;
  auto at = [&](const TCoordinatePoint& p, double t) { return TCoordinatePoint{p.X + t * d.X, p.Y + t * d.Y}; };
  const deform::TInkAnalysis& ink = *fMeasureInk;
  auto dp = [](const TCoordinatePoint& p) { return deform::TDPoint{p.X, p.Y}; };
  // The rays stay kProbe away from both ends and would miss an edge right at the start point. Ink
  // on just one side of it shows that such an edge is there.
  if (ink.Inside(dp(at(S, -kProbe))) != ink.Inside(dp(at(S, kProbe)))) fMeasureCrossings.push_back(S);
  double t = kProbe;
  TCoordinatePoint origin = at(S, kProbe);
  // The cap ends the walk even if the rays keep reporting hits.
  for (int i = 0; i < 1000; ++i) {
    deform::TInkHit hit;
    if (!(t < L - kProbe) || !ink.Raycast(dp(origin), dp(d), (L - kProbe) - t, hit)) break;
    fMeasureCrossings.push_back({hit.Point.X, hit.Point.Y});
    // Moves just past the edge found, so the next ray does not hit it again. On a line of length
    // 100 with edges at 30 and 70, t goes from 0.05 to 30.05 and then to 70.05.
    t += hit.Distance + kProbe;
    origin = at(S, t);
  }
  if (ink.Inside(dp(at(E, -kProbe))) != ink.Inside(dp(at(E, kProbe)))) fMeasureCrossings.push_back(E);
}

void TControllerGlyph::UpdateMeasureLabels() {
  // Runs before the checks below, so the crossings are also brought up to date, or emptied, when
  // there is no frame to show labels.
  UpdateMeasureCrossings();
  if (fControllerGlyphActions == nullptr) return;
  const QString dash = QStringLiteral("-");
  if (fGlyphMode != M::GM_MeasureStarted) {
    fControllerGlyphActions->SetMeasureLabels(dash, dash, dash, dash);
    return;
  }
  const TCoordinatePoint s = fDragData.PointStartUnits();
  fControllerGlyphActions->SetMeasureLabels(
      Format(QStringLiteral("(%.0f, %.0f)"), {s.X, s.Y}),
      Format(QStringLiteral("(%.0f, %.0f)"), {fDragData.WidthUnits(), fDragData.HeightUnits()}),
      Format(QStringLiteral("%1.2f"), {fDragData.LenghtUnits()}),
      Format(QStringLiteral("%1.2f"), {fDragData.AngleDegrees()}));
}

}  // namespace qm
