/*
 * Builds the status sentences for an outline, a point selection, a contour and a component, each
 * from translatable texts looked up by key. The public functions keep no state: they read the
 * model they are given, choose keys by what they find and append optional parts in a fixed order.
 * Texts with a count go through one helper, so wording and number come from the same value. Point
 * coordinates and component offsets are rounded to whole units for display, while angles,
 * distances and scales go to the format unrounded.
 */
#include "outline/glyphstatustexts.h"

#include <cmath>
#include <numbers>

#include "foundation/texts.glyphstatus.h"
#include "foundation/utils.format.h"
#include "geometry/geometry.composites.h"
#include "geometry/geometry.intersecting.h"
#include "geometry/outlinecontours.direction.h"
#include "outline/glyphlayer.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"

namespace qm {

namespace {

QString Text(const char* aKey) { return GlyphStatusText(QString::fromLatin1(aKey)); }
// The count is used twice: it selects the text's form and then fills its placeholder.
QString CountText(const char* aKey, int64_t aCount) {
  return Format(GlyphStatusCountText(QString::fromLatin1(aKey), aCount), {aCount});
}
// Absorbs the rounding noise of a matrix decomposition, so an unrotated component shows no tiny
// angle.
bool NearZero(double aValue) { return std::fabs(aValue) <= 1e-7; }
double Degrees(double aRadians) { return aRadians * 180.0 / std::numbers::pi; }

}  // namespace

QString OutlineCountsStatusText(TOutlineBase& aOutline) {
  QString text;
  const int components = aOutline.NumberOfComponentsElements();
  if (components > 0) text = CountText("GlyphStatus.ComponentsNumber", components);
  const int contours = aOutline.NumberOfContours();
  // Nodes are counted along with contours, so an outline of components alone gives just the
  // component part.
  if (contours > 0) {
    if (!text.isEmpty()) text += QStringLiteral(", ");
    text += CountText("GlyphStatus.ContoursNumber", contours) + QStringLiteral(", ") +
            CountText("GlyphStatus.NodesNumber", aOutline.NumberOfPoints());
  }
  if (text.isEmpty()) text = Text("GlyphStatus.OutlineEmpty");
  return text;
}

QString SelectionStatusText(TBaseGlyphLayer& aLayer) {
  const TPointSelection& points = aLayer.Selection().PointSelection();
  TOutlineElements& elements = aLayer.Outline().Elements();
  if (points.Count() == 1) {
    TTrueTypePoint* p = nullptr;
    // A selection entry that no longer resolves to a point gives an empty text instead of reading
    // through a null pointer.
    if (!elements.GetNode(points[0], p)) return QString();
    const QString x = QString::number(RoundToInt(p->Coordinate.X));
    const QString y = QString::number(RoundToInt(p->Coordinate.Y));
    QString text = Format(Text(p->OnCurve ? "GlyphStatus.NodeSelected" : "GlyphStatus.HandleSelected"),
                          {points[0].ElementIndex, points[0].PointIndex, x, y});
    TOutlinePath* path = nullptr;
    // The angle needs the contour around the node, so handles and elements that are not paths go
    // without it.
    if (p->OnCurve && elements.ElementAsPath(points[0].ElementIndex, path))
      text += QStringLiteral(" ") +
              Format(Text("GlyphStatus.NodeAngle"), {AngleAtIndex(path->Contour(), points[0].PointIndex)});
    return text;
  }
  if (points.Count() == 0) return QString();
  QString text = CountText("GlyphStatus.PointsSelected", points.Count());
  bool sameX = false, sameY = false, sameType = false, onCurve = false;
  double x = 0, y = 0;
  TDoubleRect box{};
  // Of what this fills in, the text uses the shared coordinates: points at (120, 0) and (120, 700)
  // give "(120, *)", and points that share neither add nothing.
  aLayer.GetSelectedPointInfo(sameX, sameY, sameType, x, y, onCurve, box);
  if (sameX && sameY)
    text += Format(QStringLiteral(" (%d, %d)"), {RoundToInt(x), RoundToInt(y)});
  else if (sameX)
    text += Format(QStringLiteral(" (%d, *)"), {RoundToInt(x)});
  else if (sameY)
    text += Format(QStringLiteral(" (*, %d)"), {RoundToInt(y)});
  // The distance is added for exactly two points, and left out when either cannot be resolved.
  if (points.Count() == 2) {
    TTrueTypePoint* a = nullptr;
    TTrueTypePoint* b = nullptr;
    if (elements.GetNode(points[0], a) && elements.GetNode(points[1], b))
      text += QStringLiteral(", ") + Format(Text("GlyphStatus.PointsDistance"),
                                            {TIntersecting::DistanceBetweenPoints(a->Coordinate, b->Coordinate)});
  }
  return text;
}

QString ContourStatusText(const TContour& aContour, int aIndex) {
  const bool cubic = aContour.BezierCurve() == TBezierCurve::bcCubicCFF;
  const char* kind = cubic ? (aContour.Closed() ? "GlyphStatus.ContourCubic" : "GlyphStatus.ContourCubicOpen")
                           : (aContour.Closed() ? "GlyphStatus.ContourQuadratic" : "GlyphStatus.ContourQuadraticOpen");
  // Stays in use when the direction is neither clockwise nor counterclockwise.
  const char* key = "GlyphStatus.ContourSelectedUnknown";
  switch (ContourDirection(aContour)) {
    case TContourDirection::cdClockwise: key = "GlyphStatus.ContourSelectedClockwise"; break;
    case TContourDirection::cdCounterClockwise: key = "GlyphStatus.ContourSelectedCounterClockwise"; break;
    default: break;
  }
  // The node count both selects the text's form and is its last argument; aIndex is shown as
  // passed, with no offset added.
  const int count = aContour.Count();
  return Format(GlyphStatusCountText(QString::fromLatin1(key), count), {Text(kind), aIndex, count});
}

QString ComponentStatusText(const TCompositeMember& aMember) {
  double tx = 0, ty = 0, sx = 1, sy = 1, rotation = 0, skew = 0;
  DecomposeMatrix(aMember.Matrix(), tx, ty, sx, sy, rotation, skew);
  // A member without a glyph still gets its offset and transformation, under an empty name.
  const QString name = aMember.Glyph() != nullptr ? aMember.Glyph()->GlyphName() : QString();
  QString text = Format(Text("GlyphStatus.ComponentInfo"), {name, RoundToInt(tx), RoundToInt(ty)});
  if (!NearZero(rotation)) text += QStringLiteral(" ") + Format(Text("GlyphStatus.ComponentRotate"), {Degrees(rotation)});
  if (!NearZero(skew)) text += QStringLiteral(" ") + Format(Text("GlyphStatus.ComponentSkew"), {Degrees(skew)});
  // Both factors are shown as soon as one differs from 1: sx = 1 and sy = 0.5 give 100 and 50.
  if (!NearZero(sx - 1) || !NearZero(sy - 1))
    text += QStringLiteral(" ") + Format(Text("GlyphStatus.ComponentScale"), {sx * 100, sy * 100});
  return text;
}

}  // namespace qm
