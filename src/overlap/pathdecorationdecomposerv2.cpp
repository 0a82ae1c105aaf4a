/*
 * Turns corner, cap and segment decorations on a layer's paths into real contour points taken from
 * the decorating glyph. CollectDecorationWork ties each decoration to a glyph layer and sorts it
 * by kind, the Decompose methods compute placed points, and DecomposeLayer or DecomposeCornerAt
 * write them into the host and delete the decoration, while ComputeHitContours just reports them.
 * Caps on stroked paths have a second route around a stroke expansion:
 * PrepareLayerForStrokeExpansion runs before it, WeaveStrokedCaps after it, and
 * FreeCapWeaveContexts last. Nodes are resolved anew for each decoration, because earlier
 * insertions shift the indexes.
 */
#include "overlap/pathdecorationdecomposerv2.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "geometry/geometry.selections.h"
#include "geometry/outlinecontours.h"
#include "outline/anchorclasses.h"
#include "outline/fontcore.h"
#include "outline/glyphanchors.h"
#include "outline/glyphcore.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/pathdecorations.h"
#include "overlap/decorationvectors.h"
#include "overlap/pathdecorationdecomposerv3.h"
#include "overlap/strokeexpand.types.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

using namespace decorationvectors;

namespace {

using P = TCoordinatePoint;

// (a, b, c, d, e, f): (x, y) -> (a x + b y + e, c x + d y + f).
struct TAffine {
  double A = 1, B = 0, C = 0, D = 1, E = 0, F = 0;
  P Map(const P& p) const { return {A * p.X + B * p.Y + E, C * p.X + D * p.Y + F}; }
};

// The similarity (u, w) applied to scaled coordinates, mapping the scaled
// point aN1 onto aTarget.
TAffine Similarity(double u, double w, double sx, double sy, const P& aN1, const P& aTarget) {
  // The pair acts like the complex factor u + iw: (1, 0) leaves scaled points alone, (0, 1) turns
  // them by 90 degrees, and hypot(u, w) is the extra scale. E and F cancel what this does to aN1.
  // The matrix takes unscaled input, while aN1 must already be scaled.
  TAffine m;
  m.A = u * sx;
  m.B = -w * sy;
  m.C = w * sx;
  m.D = u * sy;
  m.E = aTarget.X - (u * aN1.X - w * aN1.Y);
  m.F = aTarget.Y - (w * aN1.X + u * aN1.Y);
  return m;
}

const P& PointAt(const TContour& aContour, int32_t aIndex) { return aContour[aIndex]->Coordinate; }

// The anchor named aName of the decoration layer's glyph as the glyph shows
// it at the host's base layer, else at the decoration layer's own base
// layer, else at the default master.
bool FindDecorationAnchor(const TGlyphLayerNew& aLayer, const QString& aName, const TBaseLayer* aHostBaseLayer,
                          P& aPoint) {
  // The point is reset first, so a caller that ignores a false result works with the zero point.
  // DecomposeCorner, DecomposeCap and DecomposeSegment count on this for a missing origin.
  aPoint = {};
  TGlyphCore* glyph = aLayer.Glyph();
  TFontCore* font = glyph ? glyph->FontContainer() : nullptr;
  if (!font) return false;
  TAnchorClass* anchorClass = font->AnchorClasses().FindClass(aName);
  if (!anchorClass) return false;
  TGlyphAnchors& anchors = font->GlyphAnchors();
  TVarAnchorSet* anchorSet = anchors.FindAnchorSet(glyph, anchorClass, false);
  if (!anchorSet) anchorSet = anchors.FindAnchorSet(glyph, anchorClass, true);
  if (!anchorSet) return false;
  const TOTGPOSAnchor* anchor = nullptr;
  TOTGPOSAnchor shown;
  if (aHostBaseLayer) {
    // A disabled master's anchors, or a master's whose anchors were all
    // deleted, come from the other masters, as the glyph shows them there.
    const std::unique_ptr<TVarAnchorLayerInstance> instance =
        anchorSet->AnchorsLayers().InstanceNeededEx(aHostBaseLayer);
    // The anchor is copied because the instance is freed at the end of this block; a pointer into
    // it would dangle by the time the coordinates are read below.
    if (const TOTGPOSAnchor* first = instance->Anchors().FindAnchor(0)) {
      shown.Assign(*first);
      anchor = &shown;
    }
  } else {
    const TVarAnchorLayers& layers = anchorSet->AnchorsLayers();
    const TVarAnchorLayerPrimary* own = aLayer.BaseLayer() ? layers.FindByLayer(aLayer.BaseLayer()) : nullptr;
    if (!own) own = layers.DefaultMaster();
    anchor = own ? own->Anchors().FindAnchor(0) : nullptr;
  }
  if (!TOTGPOSAnchor::IsValid(anchor)) return false;
  aPoint = {double(anchor->XCoord), double(anchor->YCoord)};
  return true;
}

TOutlineContours& LayerContours(TGlyphLayerNew& aLayer) {
  // The const is dropped for access, not for writing: the callers here just read the contours. The
  // layer may belong to another glyph, so changes have to be made on a temporary copy, as FindWork
  // does.
  return const_cast<TOutlineContours&>(aLayer.Outline().Elements().GetOutlineContours());
}

// Corners and segments are built from this contour alone and ignore further contours of the
// decorating glyph. Caps look through all contours instead.
const TContour* FirstContour(const TGlyphLayerNew& aLayer) {
  TOutlineContours& contours = LayerContours(const_cast<TGlyphLayerNew&>(aLayer));
  return contours.Count() > 0 ? &contours[0] : nullptr;
}

// The first and last on-curve points; false with fewer than two.
bool OnCurveEnds(const TContour& aPiece, P& aFirst, P& aLast) {
  int32_t first = -1, last = -1;
  for (int32_t i = 0; i < aPiece.Count(); ++i)
    if (aPiece[i]->OnCurve) {
      if (first < 0) first = i;
      last = i;
    }
  if (first < 0 || first == last) return false;
  aFirst = aPiece[first]->Coordinate;
  aLast = aPiece[last]->Coordinate;
  return true;
}

std::unique_ptr<TContour> MakeOpenContour(const TDecomposedPointsV2& aPoints, TBezierCurve aCurve) {
  auto contour = std::make_unique<TContour>(aCurve);
  contour->SetClosed(false);
  for (const TDecomposedPointV2& p : aPoints) contour->AddNewCoordinatePoint(p.Coordinate, p.OnCurve);
  return contour;
}

void AddClosedPath(TGlyphLayerNew& aLayer, const TDecomposedPointsV2& aPoints, TBezierCurve aCurve, bool aMask) {
  auto contour = MakeOpenContour(aPoints, aCurve);
  contour->SetClosed(true);
  TOutlinePath* path = aLayer.Outline().Elements().AddPath(std::move(contour));
  path->SetMask(aMask);
}

// The host point at the node takes the first result point; the others
// follow it.
void SpliceDecomposedPoints(TContour& aHost, int32_t aNodeIndex, const TDecomposedPointsV2& aPoints) {
  // The host point is changed in place, so it stays the same point object for whatever refers to
  // that node. With node 3 and three result points, point 0 overwrites index 3 and the others go
  // in at 4 and 5. For the last node the insert position equals Count, which appends.
  if (aPoints.empty()) return;
  aHost[aNodeIndex]->Coordinate = aPoints[0].Coordinate;
  aHost[aNodeIndex]->OnCurve = aPoints[0].OnCurve;
  for (size_t i = 1; i < aPoints.size(); ++i) {
    const int32_t at = std::min<int32_t>(aNodeIndex + int32_t(i), aHost.Count());
    aHost.InsertNewCoordinatePoint(at, aPoints[i].Coordinate, aPoints[i].OnCurve);
  }
}

// Whether the decoration's type is one that is placed as pieces.
bool IsPlacedType(TPathDecorationType aType) {
  return aType == TPathDecorationType::pdCorner || aType == TPathDecorationType::pdCap ||
         aType == TPathDecorationType::pdSegment;
}

// The layer's point at E's neighbour on the stroke: the next point from
// the first node, else the previous one.
bool CapTangent(const TContour& aContour, int32_t aNodeIndex, P& aTangent) {
  // The result is a unit vector from the end into the stroke, at either end of the path. An end at
  // (0, 0) with its neighbour at (30, 40) gives (0.6, 0.8). An off-curve neighbour serves as well,
  // since a curve leaves its end towards its handle. Coinciding points have no direction, and the
  // callers then skip the cap.
  const P& e = PointAt(aContour, aNodeIndex);
  const int32_t neighbour = aNodeIndex == 0 ? aContour.NextIndex(aNodeIndex) : aContour.PreviousIndex(aNodeIndex);
  const P d = Sub(PointAt(aContour, neighbour), e);
  const double length = Len(d);
  if (length < 1e-9) return false;
  aTangent = Mul(d, 1 / length);
  return true;
}

// Half a unit of tolerance in each coordinate still finds a point that was rounded to whole units.
// The first match in contour order wins; -1 means there is none.
int32_t FirstPointNear(const TContour& aContour, const P& aPoint) {
  for (int32_t i = 0; i < aContour.Count(); ++i) {
    const P& q = PointAt(aContour, i);
    if (std::abs(q.X - aPoint.X) <= 0.5 && std::abs(q.Y - aPoint.Y) <= 0.5) return i;
  }
  return -1;
}

}  // namespace

// ---------------------------------------------------------------------------
// Records

TDecorationHitContoursV2::TDecorationHitContoursV2() = default;
TDecorationHitContoursV2::~TDecorationHitContoursV2() = default;

const TDecorationHitContourV2& TDecorationHitContoursV2::Items(int32_t aIndex) const {
  // The check has to precede the cast, which would turn a negative index into a huge one.
  CheckListIndex(aIndex, Count());
  return fItems[size_t(aIndex)];
}

void TDecorationHitContoursV2::Clear() { fItems.clear(); }

// The list takes ownership of the contour. The callers here pass the index of the host among the
// layer's elements as aContourIndex.
void TDecorationHitContoursV2::Add(int32_t aContourIndex, int32_t aNodeIndex, const QString& aGlyphName,
                                   std::unique_ptr<TContour> aContour) {
  TDecorationHitContourV2 item;
  item.ContourIndex = aContourIndex;
  item.NodeIndex = aNodeIndex;
  item.GlyphName = aGlyphName;
  item.Contour = std::move(aContour);
  fItems.push_back(std::move(item));
}

TCapWeaveContext::TCapWeaveContext() = default;
TCapWeaveContext::~TCapWeaveContext() = default;
TCapWeaveContext::TCapWeaveContext(TCapWeaveContext&&) noexcept = default;
TCapWeaveContext& TCapWeaveContext::operator=(TCapWeaveContext&&) noexcept = default;

TPathDecorationDecomposerV2::TDecorationWork::TDecorationWork() = default;
TPathDecorationDecomposerV2::TDecorationWork::~TDecorationWork() = default;
TPathDecorationDecomposerV2::TDecorationWork::TDecorationWork(TDecorationWork&&) noexcept = default;
TPathDecorationDecomposerV2::TDecorationWork& TPathDecorationDecomposerV2::TDecorationWork::operator=(
    TDecorationWork&&) noexcept = default;

// ---------------------------------------------------------------------------
// Collecting work

bool TPathDecorationDecomposerV2::FindWork(TGlyphLayerNew& aLayer, TPathDecoration* aDecoration,
                                           TDecorationWork& aWork) {
  // A missing glyph pointer is looked up by name into the local variable, so the decoration itself
  // is not altered.
  TGlyphCore* glyph = aDecoration->Glyph;
  TFontCore* font = aLayer.Font();
  if (!glyph && font) font->GlyphByName(aDecoration->GlyphName(), glyph);
  // A glyph decorating itself would read the layer it changes.
  if (!glyph || glyph == aLayer.Glyph()) return false;
  TContour* host = nullptr;
  int32_t element = -1, node = -1;
  if (!TPathDecorations::Resolve(aDecoration, &aLayer.Outline().Elements(), host, element, node)) return false;

  aWork.Decoration = aDecoration;
  aWork.Glyph = glyph;
  aWork.HostBaseLayer = aLayer.BaseLayer();
  TGlyphLayers& glyphLayers = glyph->Layers();
  // The instance shows the glyph at the host's base layer. Layer points into it, so the two must
  // stay together for as long as the work is used. Without an instance the default master is read
  // directly and the work owns nothing.
  aWork.Instance = glyphLayers.InstanceNeededEx(aWork.HostBaseLayer);
  aWork.Layer = aWork.Instance ? &aWork.Instance->Layer() : nullptr;
  if (!aWork.Layer) {
    aWork.Instance.reset();
    aWork.Layer = glyphLayers.DefaultMaster();
  }
  if (!aWork.Layer || LayerContours(*aWork.Layer).Count() == 0) return false;

  // Pieces take the host's curve kind.
  const TBezierCurve kind = host->BezierCurve();
  TOutlineContours& contours = LayerContours(*aWork.Layer);
  bool differs = false;
  for (int32_t i = 0; i < contours.Count() && !differs; ++i) differs = contours[i].BezierCurve() != kind;
  if (differs) {
    // The temporary layer needs a position in the design space: the piece's own base layer first,
    // then the host's, then the default master. The cast yields null when that base is not a font
    // master.
    const TBaseLayer* base = aWork.Layer->BaseLayer();
    if (!base) base = aWork.HostBaseLayer;
    if (!base && font) base = font->FontMasters().DefaultMaster();
    auto* hint = dynamic_cast<TFontMaster*>(const_cast<TBaseLayer*>(base));
    // The conversion happens on a copy, so the decorating glyph keeps its own curve kind. The
    // outline must be copied before Instance is replaced, because Layer may still point into the
    // old instance, which is freed by that assignment.
    auto temp = std::make_unique<TGlyphLayerTemp>(&glyphLayers, base ? base->GetTuple() : TVarTuple(), hint);
    temp->Outline().Assign(aWork.Layer->Outline());
    temp->Outline().Elements().SetAllBezierCurves(kind, 0.5);
    aWork.Instance = TLayerInstance::CreateOwned(std::move(temp));
    aWork.Layer = &aWork.Instance->Layer();
  }
  return true;
}

TPathDecorationDecomposerV2::TCollectedWork TPathDecorationDecomposerV2::CollectDecorationWork(TGlyphLayerNew& aLayer) {
  TCollectedWork work;
  TPathDecorations& decorations = aLayer.PathDecorations();
  for (int32_t i = 0; i < decorations.Count(); ++i) {
    TPathDecoration* decoration = decorations.Items(i);
    if (!IsPlacedType(decoration->DecorationType)) continue;
    // Each kind is first filled in as corner work. Caps and segments move just the TDecorationWork
    // part out of it, which leaves the stored host points of a corner behind. A decoration that
    // cannot be resolved is skipped here and so stays on the layer.
    TCornerWork item;
    if (!FindWork(aLayer, decoration, item)) continue;
    switch (decoration->DecorationType) {
      case TPathDecorationType::pdCorner: work.Corners.push_back(std::move(item)); break;
      case TPathDecorationType::pdCap: work.Caps.push_back(std::move(static_cast<TDecorationWork&>(item))); break;
      default: work.Segments.push_back(std::move(static_cast<TDecorationWork&>(item))); break;
    }
  }
  return work;
}

// ---------------------------------------------------------------------------
// Corners

TDecomposedPointsV2 TPathDecorationDecomposerV2::DecomposeCorner(const TCornerWork& aWork, const TContour& aHost,
                                                                 int32_t aNodeIndex, bool aWrongWay) {
  const TContour* piece = FirstContour(*aWork.Layer);
  if (!piece || piece->Count() < 2) return {};
  const TPathDecoration& d = *aWork.Decoration;
  const double sx = d.ScaleX, sy = d.ScaleY;

  P t = PointAt(aHost, aNodeIndex);
  P p = PointAt(aHost, aHost.PreviousIndex(aNodeIndex));
  P n = PointAt(aHost, aHost.NextIndex(aNodeIndex));
  // The stored points are the host's corner as it was before any piece was spliced in. The callers
  // that place a corner on an unchanged outline do not fill them, and the live points are used.
  if (aWork.HostNeighborsValid) {
    t = aWork.HostTargetPt;
    p = aWork.HostPrevPt;
    n = aWork.HostNextPt;
  }

  P o, lf, rt;
  const bool hasO = FindDecorationAnchor(*aWork.Layer, QStringLiteral("origin"), aWork.HostBaseLayer, o);
  const bool hasL = FindDecorationAnchor(*aWork.Layer, QStringLiteral("left"), aWork.HostBaseLayer, lf);
  const bool hasR = FindDecorationAnchor(*aWork.Layer, QStringLiteral("right"), aWork.HostBaseLayer, rt);
  const auto zero = [](const P& a) { return std::abs(a.X) <= 1e-12 && std::abs(a.Y) <= 1e-12; };
  // A missing anchor reads as zero, so this holds when the glyph has none of the three anchors and
  // also when they all sit on the zero point. The placing is then left to V3, which gets the
  // piece, the host points, the scales and the options, but not aWrongWay.
  if (zero(o) && zero(lf) && zero(rt)) {
    TCornerV3Input input;
    for (int32_t i = 0; i < piece->Count(); ++i) {
      input.PieceNodes.push_back(PointAt(*piece, i));
      input.PieceOnCurve.push_back((*piece)[i]->OnCurve);
    }
    input.HostPrev = p;
    input.HostTarget = t;
    input.HostNext = n;
    input.TargetOnCurve = aHost[aNodeIndex]->OnCurve;
    input.ScaleX = sx;
    input.ScaleY = sy;
    input.Options = d.Options;
    TDecomposedPointsV2 result;
    for (const TDecomposedPointV3& q : TPathDecorationDecomposerV3::ComputeCornerTransform(input))
      result.push_back({q.Coordinate, q.OnCurve});
    return result;
  }
  (void)hasO;

  const int32_t count = piece->Count();
  std::vector<P> points(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) points[size_t(i)] = PointAt(*piece, i);
  // From here on at least one anchor is away from zero. A missing left or right falls back to the
  // piece's first or last point, while a missing origin stays at zero.
  if (!hasL) lf = points.front();
  if (!hasR) rt = points.back();
  // On a contour running the wrong way the piece is flipped about the x axis: (10, 5) becomes (10,
  // -5). The anchors must flip along with the points, because the angles below are measured
  // between them.
  if (aWrongWay) {
    o.Y = -o.Y;
    lf.Y = -lf.Y;
    rt.Y = -rt.Y;
    for (P& q : points) q.Y = -q.Y;
  }
  const P os{o.X * sx, o.Y * sy}, ls{lf.X * sx, lf.Y * sy}, rs{rt.X * sx, rt.Y * sy};
  // One negative scale makes a mirror image: with ScaleX -1 and ScaleY 1 the right end meets the
  // incoming line, so a and b trade places and the point order is reversed at the end. Two
  // negative scales amount to a half turn and swap nothing.
  const bool mirrored = sx * sy < 0;
  const P a = mirrored ? rs : ls;
  const P b = mirrored ? ls : rs;

  const double aIn = Angle(Sub(t, p)), aOut = Angle(Sub(n, t));
  const double u = Angle(Sub(a, os)), v = Angle(Sub(b, os));
  // rOut turns the arm from the origin to b onto the outgoing direction, and rIn turns the arm to
  // a back along the incoming line, hence the half turn. With an incoming direction of 0 degrees
  // and a at (0, 10) from the origin, rIn is 0 + 180 - 90 = 90, which moves that arm to (-10, 0).
  // An option other than 0, 1 or 2 leaves the piece unturned.
  const double rOut = aOut - v;
  const double rIn = aIn + kPi - u;
  double r = 0;
  if (d.Options == 0) r = rOut;
  else if (d.Options == 1) r = rIn;
  else if (d.Options == 2) r = MeanDirection(rIn, rOut);

  // The origin: on the outgoing line so that the piece's left end lies on
  // the incoming line (align out), or the other way round (align in).
  const P dIn{std::cos(aIn), std::sin(aIn)}, dOut{std::cos(aOut), std::sin(aOut)};
  P x = t;
  const double parallel = Cross(dIn, dOut);
  // On a straight run the two lines are parallel and have no single crossing, so the division is
  // avoided and the origin stays on the host node. It also stays there for options other than 0
  // and 1.
  if (std::abs(parallel) >= 1e-12) {
    if (d.Options == 0) {
      // The origin slides along the outgoing line until a falls on the incoming one. With dIn (1,
      // 0), dOut (0, 1) and the turned arm w = (-10, 3), the slide is -3 / 1, so a lands at (-10,
      // 0) from the node. The other branch does the same with the lines exchanged.
      const P w = Rot(Sub(a, os), r);
      x = Add(t, Mul(dOut, -Cross(dIn, w) / Cross(dIn, dOut)));
    } else if (d.Options == 1) {
      const P w = Rot(Sub(b, os), r);
      x = Add(t, Mul(dIn, -Cross(dOut, w) / Cross(dOut, dIn)));
    }
  }

  const P aPlaced = Add(Rot(Sub(a, os), r), x);
  const P bPlaced = Add(Rot(Sub(b, os), r), x);
  TDecomposedPointsV2 result(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const P scaled{points[size_t(i)].X * sx, points[size_t(i)].Y * sy};
    P placed = Add(Rot(Sub(scaled, os), r), x);
    // The end points follow their own edge even when the middle of the piece is turned by a
    // different angle r. An end that coincides with its anchor lands exactly on aPlaced or
    // bPlaced; any offset between them is turned by rIn or rOut instead of r. For a mirrored piece
    // the ends are found at the opposite indexes.
    const bool isFirst = i == (mirrored ? count - 1 : 0);
    const bool isLast = i == (mirrored ? 0 : count - 1);
    if (isFirst) placed = Add(aPlaced, Rot(Sub(scaled, a), rIn));
    else if (isLast) placed = Add(bPlaced, Rot(Sub(scaled, b), rOut));
    // Corner points are rounded to whole units on this route, whereas DecomposeCap and
    // DecomposeSegment return their coordinates unrounded.
    result[size_t(i)] = {{RoundHalfAway(placed.X), RoundHalfAway(placed.Y)}, (*piece)[i]->OnCurve};
  }
  if (mirrored) std::reverse(result.begin(), result.end());
  // This point overwrites the host node when spliced in, so it keeps that node's on-curve flag. It
  // must follow the reversal, or the flag would end up on the last point of a mirrored piece.
  result[0].OnCurve = aHost[aNodeIndex]->OnCurve;
  return result;
}

// ---------------------------------------------------------------------------
// Caps

void TPathDecorationDecomposerV2::ComputeCapSidePoints(const P& aE, const P& aT, bool aIsStart, double aWidth,
                                                       double aHeight, int32_t aPos, P& aS1, P& aS2) {
  // The tangent points into the stroke at both ends, so its left side is a different side of the
  // stroke at the end than at the start; the sign change makes up for that. With E (0, 0), tangent
  // (1, 0), width 40 and no height, o is (0, 40): position 0 gives (0, 20) and (0, -20), and k = 1
  // gives (0, 40) and (0, 0).
  const int32_t k = aIsStart ? aPos : -aPos;
  // The width measures the x part of the offset and the height its y part; a height of zero or
  // less means the same as the width.
  const double h = aHeight <= 0 ? aWidth : aHeight;
  const P o{-aT.Y * aWidth, aT.X * h};
  if (k == -1) {
    aS1 = aE;
    aS2 = Sub(aE, o);
  } else if (k == 1) {
    aS1 = Add(aE, o);
    aS2 = aE;
  } else {
    aS1 = Add(aE, Mul(o, 0.5));
    aS2 = Sub(aE, Mul(o, 0.5));
  }
}

std::vector<TDecomposedPointsV2> TPathDecorationDecomposerV2::DecomposeCap(const TDecorationWork& aWork,
                                                                           const TContour& aHost, int32_t aNodeIndex,
                                                                           bool aStroked, double aWidth,
                                                                           double aHeight, int32_t aPos) {
  TOutlineContours& contours = LayerContours(*aWork.Layer);
  // The first open contour is the cap proper; a glyph with closed contours alone uses contour 0.
  // Callers splice or weave the first returned piece, so the main one has to be known before the
  // rest are added.
  int32_t mainIndex = -1;
  for (int32_t i = 0; i < contours.Count(); ++i)
    if (!contours[i].Closed()) {
      mainIndex = i;
      break;
    }
  if (mainIndex < 0 && contours.Count() > 0) mainIndex = 0;
  if (mainIndex < 0) return {};
  const TContour& mainPiece = contours[mainIndex];
  if (mainPiece.Count() < 2 || aNodeIndex < 0 || aNodeIndex >= aHost.Count() || !aHost[aNodeIndex]->OnCurve)
    return {};
  const TPathDecoration& d = *aWork.Decoration;
  const double sx = d.ScaleX, sy = d.ScaleY;
  // The value 8 in Options asks for scaling to the host, and the low three bits choose the
  // alignment further down. Options 11, for example, is 8 + 3: fit with alignment 3.
  const bool fit = (d.Options & 8) != 0;
  const P e = PointAt(aHost, aNodeIndex);

  P node1, node2;
  const bool hasNode1 = FindDecorationAnchor(*aWork.Layer, QStringLiteral("node1"), aWork.HostBaseLayer, node1);
  const bool hasNode2 = FindDecorationAnchor(*aWork.Layer, QStringLiteral("node2"), aWork.HostBaseLayer, node2);
  TAffine m;
  // Two node anchors, or a real stroke width, place the cap by a span between two points.
  // Otherwise it is placed by origin, left and right in the last branch.
  if ((hasNode1 && hasNode2) || (aStroked && aWidth > 1e-9)) {
    if (!(hasNode1 && hasNode2)) {
      // Without both node anchors the span starts at the origin and runs right for the distance
      // between the main piece's outer on-curve points: origin (0, 0) with ends (0, 0) and (30,
      // 40) gives node2 (50, 0). A single node1 anchor is overwritten here.
      FindDecorationAnchor(*aWork.Layer, QStringLiteral("origin"), aWork.HostBaseLayer, node1);
      P first, last;
      const double l = OnCurveEnds(mainPiece, first, last) ? Len(Sub(last, first)) : 0;
      node2 = Add(node1, {l, 0});
    }
    P n1{node1.X * sx, node1.Y * sy}, n2{node2.X * sx, node2.Y * sy};
    // A mirrored cap has its two nodes on opposite sides, so they are exchanged to keep the span
    // running the same way along the host.
    if (sx * sy < 0) std::swap(n1, n2);
    const P span = Sub(n2, n1);
    const double spanSquared = Dot(span, span);
    // The similarity that maps the span onto aTarget - aFrom from aFrom.
    const auto fitTo = [&](const P& aFrom, const P& aDirection) {
      // This is a complex division of the direction by the span. Span (10, 0) and direction (0,
      // 20) give u = 0 and w = 2, a quarter turn at double size; without fit it is normalised to
      // (0, 1), the turn alone. The span must not be zero, which the code around each call rules
      // out.
      double u = Dot(aDirection, span) / spanSquared;
      double w = Cross(span, aDirection) / spanSquared;
      if (!fit) {
        const double length = std::hypot(u, w);
        if (length > 0) {
          u /= length;
          w /= length;
        }
      }
      return Similarity(u, w, sx, sy, n1, aFrom);
    };
    if (aStroked) {
      P tangent;
      if (!CapTangent(aHost, aNodeIndex, tangent)) return {};
      P s1, s2;
      ComputeCapSidePoints(e, tangent, aNodeIndex == 0, aWidth, aHeight, aPos, s1, s2);
      // Without a span there is no direction to align and the division in fitTo would fail, so the
      // cap is just scaled and moved until n1 lies on s1.
      if (spanSquared < 1e-12) {
        m = {sx, 0, 0, sy, s1.X - n1.X, s1.Y - n1.Y};
      } else {
        m = fitTo(s1, Sub(s2, s1));
      }
    } else {
      const double g = std::sqrt(spanSquared);
      const P next = PointAt(aHost, aHost.NextIndex(aNodeIndex));
      const P prev = PointAt(aHost, aHost.PreviousIndex(aNodeIndex));
      bool hasTarget = false;
      P target;
      if (g > 1e-6) {
        // On an unstroked path the cap is meant for the edge whose length matches the span within
        // a tenth, and the closer neighbour wins, with the next point taking ties. For a span of
        // 100, a next point at distance 105 and a previous one at 98 both qualify, and the
        // previous one is chosen.
        const double dn = std::abs(Len(Sub(next, e)) - g), dp = std::abs(Len(Sub(prev, e)) - g);
        if (dn < 0.1 * g && dn <= dp) {
          target = next;
          hasTarget = true;
        } else if (dp < 0.1 * g) {
          target = prev;
          hasTarget = true;
        }
      }
      if (hasTarget) {
        m = fitTo(e, Sub(target, e));
      } else {
        // With no matching edge the span is laid along the line to the next point, with n1 on the
        // node. The fit option has no effect here; just the decoration's own scales apply.
        const double angle = Angle(Sub(next, e)) - Angle(span);
        const double c = std::cos(angle), s = std::sin(angle);
        const P rotated = Rot(n1, angle);
        m = {sx * c, -sy * s, sx * s, sy * c, e.X - rotated.X, e.Y - rotated.Y};
      }
    }
  } else {
    P o, lf, rt;
    FindDecorationAnchor(*aWork.Layer, QStringLiteral("origin"), aWork.HostBaseLayer, o);
    if (!FindDecorationAnchor(*aWork.Layer, QStringLiteral("left"), aWork.HostBaseLayer, lf))
      lf = PointAt(mainPiece, 0);
    if (!FindDecorationAnchor(*aWork.Layer, QStringLiteral("right"), aWork.HostBaseLayer, rt))
      rt = PointAt(mainPiece, mainPiece.Count() - 1);
    const P os{o.X * sx, o.Y * sy};
    P ls{lf.X * sx, lf.Y * sy}, rs{rt.X * sx, rt.Y * sy};
    if (sx * sy < 0) std::swap(ls, rs);
    const int32_t i1 = aHost.NextIndex(aNodeIndex);
    const P n1 = PointAt(aHost, i1);
    const P pr = PointAt(aHost, aHost.PreviousIndex(aNodeIndex));
    const P n2 = PointAt(aHost, aHost.NextIndex(i1));
    const double w = Len(Sub(n1, e));
    // The cap takes the place of the edge from e to n1, of length w. This angle turns the right
    // arm onto the edge that follows, measured as if the origin had moved w to the right.
    double angle = Angle(Sub(n2, n1)) - Angle(Sub(rs, Add(os, {w, 0})));
    // This one turns the left arm back along the edge that arrives at e. With that edge going
    // straight up and left lying below the origin, it is 90 + 180 + 90 = 360 degrees, which is no
    // turn at all.
    const double f = Angle(Sub(e, pr)) + kPi - Angle(Sub(ls, os));
    // Alignment 1 keeps the outgoing angle, 2 and 3 take the mean of both, 4 leaves the cap
    // unturned, and the remaining values, 0 among them, use the incoming angle.
    switch (d.Options & 7) {
      case 1: break;
      case 2:
      case 3: angle = MeanDirection(f, angle); break;
      case 4: angle = 0; break;
      default: angle = f; break;
    }
    double k = 1;
    if (fit) {
      P first, last;
      if (OnCurveEnds(mainPiece, first, last)) {
        const double length = Len(Sub({last.X * sx, last.Y * sy}, {first.X * sx, first.Y * sy}));
        // An edge of 60 and a scaled piece of 40 between its outer on-curve points give k = 1.5,
        // applied to both axes alike. When either is close to zero, k stays 1.
        if (w > 1e-9 && length > 1e-9) k = w / length;
      }
    }
    const double c = std::cos(angle), s = std::sin(angle);
    // The matrix is set up without a shift first, so mapping the unscaled origin shows where it
    // would land. The shift that follows then brings it exactly onto the node.
    m = {k * sx * c, -k * sy * s, k * sx * s, k * sy * c, 0, 0};
    const P mapped = m.Map(o);
    m.E = e.X - mapped.X;
    m.F = e.Y - mapped.Y;
  }

  std::vector<TDecomposedPointsV2> pieces;
  const auto add = [&](const TContour& aPiece) {
    TDecomposedPointsV2 points;
    for (int32_t i = 0; i < aPiece.Count(); ++i) points.push_back({m.Map(PointAt(aPiece, i)), aPiece[i]->OnCurve});
    pieces.push_back(std::move(points));
  };
  // The main piece goes first because callers take index 0 as the cap itself. The other contours
  // pass through the same matrix, so they keep their place relative to it.
  add(mainPiece);
  for (int32_t i = 0; i < contours.Count(); ++i)
    if (i != mainIndex) add(contours[i]);
  return pieces;
}

// ---------------------------------------------------------------------------
// Segments

TDecomposedPointsV2 TPathDecorationDecomposerV2::DecomposeSegment(const TDecorationWork& aWork, const TContour& aHost,
                                                                  int32_t aNodeIndex) {
  const TContour* piece = FirstContour(*aWork.Layer);
  if (!piece || piece->Count() < 2) return {};
  P o, w;
  FindDecorationAnchor(*aWork.Layer, QStringLiteral("origin"), aWork.HostBaseLayer, o);
  FindDecorationAnchor(*aWork.Layer, QStringLiteral("width"), aWork.HostBaseLayer, w);
  const P a = PointAt(aHost, aNodeIndex);
  P b = a;
  int32_t index = aNodeIndex;
  // The piece is laid along the straight line to the next on-curve point, whatever handles lie
  // between. Since b starts out as a, a host without another on-curve point gives length 0 and no
  // result.
  for (int32_t step = 0; step < aHost.Count(); ++step) {
    index = aHost.NextIndex(index);
    if (aHost[index]->OnCurve) {
      b = PointAt(aHost, index);
      break;
    }
  }
  const double hostLength = Len(Sub(b, a)), pieceLength = Len(Sub(w, o));
  // Missing anchors read as zero, so a glyph with neither origin nor width has a piece length of 0
  // and yields nothing.
  if (hostLength < 0.001 || pieceLength < 0.001) return {};
  // Origin (0, 0) and width (100, 0) on a segment from (50, 50) to (50, 250) give k = 2 and a turn
  // of 90 degrees, and the piece point (100, 0) lands on (50, 250). The decoration's own scales
  // are applied on top of k and are not part of this length.
  const double k = hostLength / pieceLength;
  const double angle = Angle(Sub(b, a)) - Angle(Sub(w, o));
  const TPathDecoration& d = *aWork.Decoration;
  TDecomposedPointsV2 result;
  for (int32_t i = 0; i < piece->Count(); ++i) {
    const P& q = PointAt(*piece, i);
    result.push_back({Add(a, Rot({(q.X - o.X) * d.ScaleX * k, (q.Y - o.Y) * d.ScaleY * k}, angle)),
                      (*piece)[i]->OnCurve});
  }
  return result;
}

// ---------------------------------------------------------------------------
// The layer operations

void TPathDecorationDecomposerV2::DecomposeLayer(TGlyphLayerNew& aLayer) {
  TPathDecorations& decorations = aLayer.PathDecorations();
  if (decorations.IsEmpty()) return;
  TCollectedWork work = CollectDecorationWork(aLayer);
  if (work.Empty()) return;
  TOutlineElements& elements = aLayer.Outline().Elements();
  // Decorations that yield no points are not listed here and therefore remain on the layer.
  std::vector<const TPathDecoration*> placed;

  TContour* host = nullptr;
  int32_t element = -1, node = -1;
  // This pass must finish before the first corner is spliced. With corners on neighbouring nodes 3
  // and 4, placing the first would make the last point of its piece the previous point of the
  // second, which would then be turned to the wrong direction.
  for (TCornerWork& corner : work.Corners) {
    if (!TPathDecorations::Resolve(corner.Decoration, &elements, host, element, node)) continue;
    corner.HostTargetPt = PointAt(*host, node);
    corner.HostPrevPt = PointAt(*host, host->PreviousIndex(node));
    corner.HostNextPt = PointAt(*host, host->NextIndex(node));
    corner.HostNeighborsValid = true;
  }
  TElementSelection wrongWay, overlapping;
  // Directions are taken once, from the outline before any change. The result is looked up by
  // element index, which holds through the corner loop because splicing adds points and no
  // elements.
  elements.CheckContourDirection(wrongWay, overlapping);

  for (TCornerWork& corner : work.Corners) {
    // The node index from the first pass is stale once another piece has been inserted before it,
    // so the decoration is resolved again.
    if (!TPathDecorations::Resolve(corner.Decoration, &elements, host, element, node)) continue;
    const TDecomposedPointsV2 points = DecomposeCorner(corner, *host, node, wrongWay.SelectionExists(element));
    if (points.empty()) continue;
    SpliceDecomposedPoints(*host, node, points);
    placed.push_back(corner.Decoration);
  }

  for (TCapWork& cap : work.Caps) {
    if (!TPathDecorations::Resolve(cap.Decoration, &elements, host, element, node)) continue;
    TOutlinePath* path = nullptr;
    if (!elements.ElementAsPath(element, path)) continue;
    const TStrokeAttrs& stroke = path->StrokeAttrs();
    const bool stroked = path->IsStroked();
    const std::vector<TDecomposedPointsV2> pieces =
        DecomposeCap(cap, *host, node, stroked, stroke.Width, stroke.Height, stroke.Pos);
    if (pieces.empty() || pieces[0].size() < 2) continue;
    const TBezierCurve kind = host->BezierCurve();
    const bool mask = path->Mask();
    // A stroked host keeps its own points; the pieces become closed paths beside it, with the
    // host's mask flag. On an unstroked host the main piece is worked into the contour itself.
    if (stroked) {
      for (const TDecomposedPointsV2& piece : pieces)
        if (piece.size() > 1) AddClosedPath(aLayer, piece, kind, mask);
    } else {
      const TDecomposedPointsV2& piece = pieces[0];
      const size_t last = piece.size() - 1;
      if (!host->Closed() && node == host->Count() - 1 && node > 0) {
        // The end node of an open path: the cap runs back over the point
        // before it, which takes the cap's far end; the path's first point
        // stays where it is.
        const int32_t before = node - 1;
        (*host)[before]->Coordinate = piece[last].Coordinate;
        (*host)[before]->OnCurve = piece[last].OnCurve;
        (*host)[node]->Coordinate = piece[0].Coordinate;
        (*host)[node]->OnCurve = piece[0].OnCurve;
        // Inserting at the same index each time pushes earlier points back, which gives the
        // reversed order needed here: a piece of four points ends up as 3, 2, 1, 0 from the point
        // before to the node.
        for (size_t i = 1; i < last; ++i) host->InsertNewCoordinatePoint(node, piece[i].Coordinate, piece[i].OnCurve);
      } else {
        int32_t following = host->NextIndex(node);
        (*host)[node]->Coordinate = piece[0].Coordinate;
        (*host)[node]->OnCurve = piece[0].OnCurve;
        // The first and last points of the piece take over the existing node and its follower, so
        // just the ones between them are inserted.
        for (size_t i = 1; i < last; ++i) {
          const int32_t at = std::min<int32_t>(node + int32_t(i), host->Count());
          host->InsertNewCoordinatePoint(at, piece[i].Coordinate, piece[i].OnCurve);
        }
        // The insertions moved the follower: with node 2, follower 3 and a piece of four points,
        // two are inserted and the follower is now at 5. If the follower wrapped round to the
        // contour's start, it did not move.
        if (following > node) following += int32_t(last > 0 ? last - 1 : 0);
        (*host)[following]->Coordinate = piece[last].Coordinate;
        (*host)[following]->OnCurve = piece[last].OnCurve;
      }
      // Extra contours of the cap glyph cannot be part of the host's contour and become closed
      // paths of their own.
      for (size_t i = 1; i < pieces.size(); ++i)
        if (pieces[i].size() > 1) AddClosedPath(aLayer, pieces[i], kind, mask);
    }
    placed.push_back(cap.Decoration);
  }

  for (TSegmentWork& segment : work.Segments) {
    if (!TPathDecorations::Resolve(segment.Decoration, &elements, host, element, node)) continue;
    const TDecomposedPointsV2 points = DecomposeSegment(segment, *host, node);
    if (points.empty()) continue;
    // The off-curve points up to the next on-curve point go.
    int32_t next = node;
    for (int32_t step = 0; step < host->Count(); ++step) {
      next = host->NextIndex(next);
      if ((*host)[next]->OnCurve) break;
    }
    // Deleting from the back keeps the indexes still to be visited valid.
    if (next > node) {
      for (int32_t i = next - 1; i > node; --i) host->Delete(i);
    } else if (next < node) {
      // Here the segment runs over the contour's start, so the points to remove lie at both ends.
      // With six points, node 4 and next 1, index 5 goes first and then index 0; each deletion at
      // the front lowers the node index, which ends at 3.
      for (int32_t i = host->Count() - 1; i > node; --i) host->Delete(i);
      for (int32_t i = next - 1; i >= 0; --i) {
        host->Delete(i);
        --node;
      }
    }
    SpliceDecomposedPoints(*host, node, points);
    placed.push_back(segment.Decoration);
  }

  // Deletion waits until the end, because the collected work still points at these decorations.
  // Walking backwards keeps the remaining indexes right.
  for (int32_t i = decorations.Count() - 1; i >= 0; --i)
    if (std::find(placed.begin(), placed.end(), decorations.Items(i)) != placed.end()) decorations.Delete(i);
  elements.Changed();
}

void TPathDecorationDecomposerV2::ComputeHitContours(TGlyphLayerNew& aLayer, TDecorationHitContoursV2& aResults) {
  // The results are cleared before any early return, so a layer without usable decorations leaves
  // an empty list. Nothing is written to the host, so each contour shows its piece on the outline
  // as it is now, without the effect of its neighbours being placed.
  aResults.Clear();
  if (aLayer.PathDecorations().IsEmpty()) return;
  TCollectedWork work = CollectDecorationWork(aLayer);
  if (work.Empty()) return;
  TOutlineElements& elements = aLayer.Outline().Elements();
  TElementSelection wrongWay, overlapping;
  // Corners alone depend on the contour direction, so the check is left out when there are none.
  if (!work.Corners.empty()) elements.CheckContourDirection(wrongWay, overlapping);
  TContour* host = nullptr;
  int32_t element = -1, node = -1;
  for (const TCornerWork& corner : work.Corners) {
    if (!TPathDecorations::Resolve(corner.Decoration, &elements, host, element, node)) continue;
    const TDecomposedPointsV2 points = DecomposeCorner(corner, *host, node, wrongWay.SelectionExists(element));
    if (!points.empty())
      aResults.Add(element, node, corner.Decoration->GlyphName(), MakeOpenContour(points, host->BezierCurve()));
  }
  for (const TCapWork& cap : work.Caps) {
    if (!TPathDecorations::Resolve(cap.Decoration, &elements, host, element, node)) continue;
    TOutlinePath* path = nullptr;
    if (!elements.ElementAsPath(element, path)) continue;
    const TStrokeAttrs& stroke = path->StrokeAttrs();
    for (const TDecomposedPointsV2& piece :
         DecomposeCap(cap, *host, node, path->IsStroked(), stroke.Width, stroke.Height, stroke.Pos))
      if (!piece.empty())
        aResults.Add(element, node, cap.Decoration->GlyphName(), MakeOpenContour(piece, host->BezierCurve()));
  }
  for (const TSegmentWork& segment : work.Segments) {
    if (!TPathDecorations::Resolve(segment.Decoration, &elements, host, element, node)) continue;
    const TDecomposedPointsV2 points = DecomposeSegment(segment, *host, node);
    if (!points.empty())
      aResults.Add(element, node, segment.Decoration->GlyphName(), MakeOpenContour(points, host->BezierCurve()));
  }
}

bool TPathDecorationDecomposerV2::DecomposeCornerAt(TGlyphLayerNew& aLayer, int32_t aContourIndex,
                                                    int32_t aNodeIndex) {
  // aContourIndex is used as an element index throughout. Each false return comes before the first
  // change, so a failed call leaves the outline and the decorations untouched.
  TOutlineElements& elements = aLayer.Outline().Elements();
  TPathDecorations& decorations = aLayer.PathDecorations();
  TPathDecoration* decoration = decorations.FindAt(&elements, aContourIndex, aNodeIndex);
  if (!decoration || decoration->DecorationType != TPathDecorationType::pdCorner) return false;
  TCornerWork work;
  if (!FindWork(aLayer, decoration, work)) return false;
  TOutlinePath* path = nullptr;
  if (!elements.ElementAsPath(aContourIndex, path) || path->Contour().Count() <= aNodeIndex) return false;
  TContour& host = path->Contour();
  const int32_t index = host.RealIndex(aNodeIndex);
  TElementSelection wrongWay, overlapping;
  elements.CheckContourDirection(wrongWay, overlapping);
  const TDecomposedPointsV2 points = DecomposeCorner(work, host, index, wrongWay.SelectionExists(aContourIndex));
  if (points.empty()) return false;
  SpliceDecomposedPoints(host, index, points);
  // The decoration is removed once its points are in place; work refers to it until then.
  for (int32_t i = 0; i < decorations.Count(); ++i)
    if (decorations.Items(i) == decoration) {
      decorations.Delete(i);
      break;
    }
  elements.Changed();
  return true;
}

// ---------------------------------------------------------------------------
// Caps around a stroke expansion

std::vector<TCapReindexInfo> TPathDecorationDecomposerV2::CaptureCapsForReindex(TGlyphLayerNew& aLayer) {
  // Call this before a stroke expansion and keep the result for UpdateCapIndicesAfterExpansion.
  // End point, tangent and stroke measures are stored as values, because they describe the centre
  // line and cannot be read from the expanded outline. The decoration is held by plain pointer and
  // must stay in the layer's list in between.
  std::vector<TCapReindexInfo> result;
  TOutlineElements& elements = aLayer.Outline().Elements();
  TPathDecorations& decorations = aLayer.PathDecorations();
  for (int32_t i = 0; i < decorations.Count(); ++i) {
    TPathDecoration* decoration = decorations.Items(i);
    if (decoration->DecorationType != TPathDecorationType::pdCap) continue;
    TContour* host = nullptr;
    int32_t element = -1, node = -1;
    TOutlinePath* path = nullptr;
    if (!TPathDecorations::Resolve(decoration, &elements, host, element, node)) continue;
    if (!elements.ElementAsPath(element, path) || !path->IsStroked()) continue;
    P tangent;
    if (!CapTangent(*host, node, tangent)) continue;
    TCapReindexInfo info;
    info.Decoration = decoration;
    info.HostElementIndex = element;
    info.HostEndpoint = PointAt(*host, node);
    info.HostTangentX = tangent.X;
    info.HostTangentY = tangent.Y;
    info.StrokeWidth = path->StrokeAttrs().Width;
    info.StrokeHeight = path->StrokeAttrs().Height;
    info.StrokePos = path->StrokeAttrs().Pos;
    info.IsStart = node == 0;
    result.push_back(info);
  }
  return result;
}

void TPathDecorationDecomposerV2::UpdateCapIndicesAfterExpansion(TGlyphLayerNew& aLayer,
                                                                 const std::vector<TCapReindexInfo>& aInfo) {
  TOutlineElements& elements = aLayer.Outline().Elements();
  for (const TCapReindexInfo& info : aInfo) {
    TOutlinePath* path = nullptr;
    // The stored element index must still name the same path after the expansion. Two points or
    // fewer cannot be an expanded outline, so such a path is passed over.
    if (!info.Decoration || !elements.ElementAsPath(info.HostElementIndex, path) || path->Contour().Count() <= 2)
      continue;
    P s1, s2;
    ComputeCapSidePoints(info.HostEndpoint, {info.HostTangentX, info.HostTangentY}, info.IsStart, info.StrokeWidth,
                         info.StrokeHeight, info.StrokePos, s1, s2);
    // The cap moves to the outline point at its first side point, worked out from the stored
    // centre-line values. If no point lies within half a unit, the decoration keeps its NodeId.
    const int32_t index = FirstPointNear(path->Contour(), s1);
    if (index >= 0) info.Decoration->NodeId = path->Contour()[index]->NodeId();
  }
}

std::vector<TCapWeaveContext> TPathDecorationDecomposerV2::PrepareLayerForStrokeExpansion(TGlyphLayerNew& aLayer) {
  std::vector<TCapWeaveContext> contexts;
  TCollectedWork work = CollectDecorationWork(aLayer);
  TOutlineElements& elements = aLayer.Outline().Elements();
  std::vector<const TPathDecoration*> taken;
  for (TCapWork& cap : work.Caps) {
    TContour* host = nullptr;
    int32_t element = -1, node = -1;
    TOutlinePath* path = nullptr;
    if (!TPathDecorations::Resolve(cap.Decoration, &elements, host, element, node)) continue;
    if (!elements.ElementAsPath(element, path) || !path->IsStroked()) continue;
    P tangent;
    if (!CapTangent(*host, node, tangent)) continue;
    // The context has to carry whatever WeaveStrokedCaps needs, since by then both the centre line
    // and the decoration are gone from the layer.
    TCapWeaveContext context;
    context.HostElementIndex = element;
    context.IsStartCap = node == 0;
    context.HostEndpoint = PointAt(*host, node);
    context.HostTangentX = tangent.X;
    context.HostTangentY = tangent.Y;
    // This is a copy, written back below with a butt cap at the decorated end. A straight cut
    // there leaves the two side points that WeaveStrokedCaps searches for; another cap shape would
    // put points around them.
    TStrokeAttrs stroke = path->StrokeAttrs();
    context.StrokeWidth = stroke.Width;
    context.StrokeHeight = stroke.Height;
    context.StrokePos = stroke.Pos;
    // Moving the instance hands over its ownership without moving the layer, so the pointer stays
    // valid. If the instance is null, the layer is the glyph's own default master.
    context.CapLayer = cap.Layer;
    context.CapInstance = std::move(cap.Instance);
    context.HostBaseLayer = cap.HostBaseLayer;
    // The context keeps its own copy: the list frees what it gives up.
    context.Decoration = std::make_unique<TPathDecoration>();
    context.Decoration->Assign(*cap.Decoration);
    (context.IsStartCap ? stroke.CapStart : stroke.CapEnd) = TCapKind::ckButt;
    path->SetStrokeAttrs(stroke);
    path->InvalidateCachedExpansion();
    taken.push_back(cap.Decoration);
    contexts.push_back(std::move(context));
  }
  TPathDecorations& decorations = aLayer.PathDecorations();
  // The decorations are removed after the loop, because the collected work points into this list.
  // Corners, segments and caps that were not taken stay.
  for (int32_t i = decorations.Count() - 1; i >= 0; --i)
    if (std::find(taken.begin(), taken.end(), decorations.Items(i)) != taken.end()) decorations.Delete(i);
  return contexts;
}

void TPathDecorationDecomposerV2::WeaveStrokedCaps(TGlyphLayerNew& aLayer, std::vector<TCapWeaveContext>& aContexts) {
  // Runs after the expansion, with the element indexes unchanged since
  // PrepareLayerForStrokeExpansion.
  TOutlineElements& elements = aLayer.Outline().Elements();
  for (TCapWeaveContext& context : aContexts) {
    TOutlinePath* path = nullptr;
    if (!context.CapLayer || !context.Decoration || !elements.ElementAsPath(context.HostElementIndex, path) ||
        path->Contour().Count() <= 2)
      continue;
    TContour& contour = path->Contour();
    const P e = context.HostEndpoint, t{context.HostTangentX, context.HostTangentY};
    P c1, c2;
    ComputeCapSidePoints(e, t, context.IsStartCap, context.StrokeWidth, context.StrokeHeight, context.StrokePos, c1, c2);
    const int32_t i1 = FirstPointNear(contour, c1), i2 = FirstPointNear(contour, c2);
    // Both side points must be in the outline, as they mark the stretch the cap replaces.
    // Otherwise the path keeps its flat end.
    if (i1 < 0 || i2 < 0) continue;

    // The centre line is gone from the expanded path, so a stand-alone line is built from the old
    // end point one unit along the tangent. On it DecomposeCap can place the cap as on an
    // unstroked path; the zero stroke measures it gets are not read in that case.
    TContour stub(contour.BezierCurve());
    stub.SetClosed(false);
    stub.AddNewCoordinatePoint(e, true);
    stub.AddNewCoordinatePoint(Add(e, t), true);
    TDecorationWork work;
    work.Decoration = context.Decoration.get();
    // The work borrows the layer and the decoration, which the context goes on owning.
    work.Layer = context.CapLayer;
    work.HostBaseLayer = context.HostBaseLayer;
    const std::vector<TDecomposedPointsV2> pieces = DecomposeCap(work, stub, 0, false, 0, 0, 0);
    if (pieces.empty() || pieces[0].size() < 2) continue;
    TDecomposedPointsV2 cap = pieces[0];
    const P start = cap[0].Coordinate;
    // The cap is moved without turning so that its first point meets the nearer side point. With
    // sides (0, 20) and (0, -20) and a start at (0, 15), the distances are 5 and 35, and the shift
    // is (0, 5).
    const P anchor = Len(Sub(c1, start)) < Len(Sub(c2, start)) ? c1 : c2;
    const P shift = Sub(anchor, start);
    for (TDecomposedPointV2& q : cap) q.Coordinate = Add(q.Coordinate, shift);

    auto woven = std::make_unique<TContour>(contour.BezierCurve());
    woven->SetClosed(true);
    // The contour may run from i2 to i1 or the other way. When i1 directly follows i2 the cap goes
    // in as it is, otherwise reversed.
    const bool forward = i1 == contour.NextIndex(i2);
    for (int32_t i = 0; i < contour.Count(); ++i) {
      // Both side points are dropped and the whole cap is written at one of them. For i2 = 3 and
      // i1 = 4 the new contour is points 0 to 2, the cap, then 5 onwards. This also holds when i2
      // is the last point and i1 the first, as the cap is written at i2.
      if (i == i1 || i == i2) {
        if (i == (forward ? i2 : i1)) {
          if (forward)
            for (const TDecomposedPointV2& q : cap) woven->AddNewCoordinatePoint(q.Coordinate, q.OnCurve);
          else
            for (auto it = cap.rbegin(); it != cap.rend(); ++it) woven->AddNewCoordinatePoint(it->Coordinate, it->OnCurve);
        }
        continue;
      }
      woven->AddNewCoordinatePoint(contour[i]->Coordinate, contour[i]->OnCurve);
    }
    // The new contour is built apart because the loop still reads the old one by index.
    contour.Assign(*woven);
    path->Changed();
  }
}

void TPathDecorationDecomposerV2::FreeCapWeaveContexts(std::vector<TCapWeaveContext>& aContexts) {
  for (TCapWeaveContext& context : aContexts) {
    // The layer pointer may lead into the instance, so it is cleared with it. Call this after
    // weaving, which reads the cap shapes from these layers.
    context.CapInstance.reset();
    context.CapLayer = nullptr;
  }
  aContexts.clear();
}

}  // namespace qm
