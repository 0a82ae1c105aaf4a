/*
 * Holds an outline as a ring of points and provides its editing, measuring, streaming and path
 * text. The contour deletes the points it owns when they are removed, so code that hands points to
 * another contour must first extract them or give up ownership. Curves are not stored: GetSegment
 * forms them from neighbouring points, and IterateSegments passes them one by one to a callback,
 * together with a visitor record that gathers the result, such as a box or a path. Edits that
 * insert points walk the ring backwards, so that the indices still to be visited stay valid.
 */
#include "geometry/outlinecontours.h"

#include <algorithm>
#include <cmath>

#include "fontdata/fontdata.streams.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.format.h"
#include "geometry/geometry.intersecting.h"
#include "geometry/outlinecontours.visitors.h"

namespace qm {

namespace {

constexpr TTrueTypePointFlag kVirtual = TTrueTypePointFlag::ttpfVirtual;
constexpr TTrueTypePointFlag kMarkForDeletion = TTrueTypePointFlag::ttpfMarkForDeletion;

// A coordinate in the path text: with a separator it gets a leading blank
// unless it starts with "-".
void AppendNumber(QString& aPath, int64_t aValue, bool aWithSeparator) {
  if (aWithSeparator && aValue >= 0) aPath += QLatin1Char(' ');
  aPath += QString::number(aValue);
}

// The result is 64 bits wide, so the offset between two coordinates far apart still fits.
int64_t RoundedX(const TCoordinatePoint& p) { return RoundToInt(p.X); }
int64_t RoundedY(const TCoordinatePoint& p) { return RoundToInt(p.Y); }

void PathSegment(const TContourSegment& aSegment, void* aData, bool& /*Abort*/) {
  auto* visitor = static_cast<TContourIterationPath*>(aData);
  const TContourSegment& s = aSegment;
  const TCoordinatePoint p1 = s.Point1();
  if (s.fIsFirst) {
    visitor->Path = QStringLiteral("M");
    AppendNumber(visitor->Path, RoundedX(p1), false);
    AppendNumber(visitor->Path, RoundedY(p1), true);
  }
  // The command letter only when the segment type changes.
  auto command = [&](QChar aLetter, const TCoordinatePoint& p) {
    // Offsets are differences of rounded coordinates, not rounded differences, so rounding errors
    // do not add up along the path. For X values 0, 0.4 and 0.8 the steps are 0 and 1, ending at
    // 1; rounding each step of 0.4 would end at 0.
    const int64_t dx = RoundedX(p) - RoundedX(p1);
    const int64_t dy = RoundedY(p) - RoundedY(p1);
    if (s.SegmentType == visitor->PreviousSegmentType) {
      AppendNumber(visitor->Path, dx, true);
    } else {
      visitor->Path += aLetter;
      AppendNumber(visitor->Path, dx, false);
    }
    AppendNumber(visitor->Path, dy, true);
  };
  // Further points of a curve are also given relative to the segment's start, not to the point
  // before them, as relative path commands expect.
  auto offset = [&](const TCoordinatePoint& p) {
    AppendNumber(visitor->Path, RoundedX(p) - RoundedX(p1), true);
    AppendNumber(visitor->Path, RoundedY(p) - RoundedY(p1), true);
  };
  const bool closed = s.Source->Closed();
  switch (s.SegmentType) {
    case TSegmentType::stLine:
      // The last line of an open contour would lead back to its start, so it is not drawn.
      if (!(s.fIsLast && !closed)) command(QLatin1Char('l'), s.Point2());
      break;
    case TSegmentType::stQuadratic:
      command(QLatin1Char('q'), s.Point2());
      offset(s.Point3());
      break;
    case TSegmentType::stCubic:
      command(QLatin1Char('c'), s.Point2());
      offset(s.Point3());
      offset(s.Point4());
      break;
    default: break;
  }
  if (s.fIsLast && closed) visitor->Path += QStringLiteral(" z");
  visitor->PreviousSegmentType = s.SegmentType;
}

TDoubleRect SegmentBox(TSegmentType aType, const TCoordinatePoint& p1, const TCoordinatePoint& p2,
                       const TCoordinatePoint& p3, const TCoordinatePoint& p4) {
  switch (aType) {
    case TSegmentType::stPoint: return TIntersecting::MakeBoundingBoxFromSinglePoint(p1);
    case TSegmentType::stLine: return TIntersecting::MakeBoundingBox(p1, p2);
    case TSegmentType::stQuadratic: return TIntersecting::MakeBoundingBoxFromQuadratic({p1, p2, p3});
    case TSegmentType::stCubic: return TIntersecting::MakeBoundingBoxFromCubic(p1, p2, p3, p4);
    default: return {};
  }
}

void AddToBox(TDoubleRect& aBox, int& aSegmentCount, const TDoubleRect& aSegmentBox) {
  // The first segment's box replaces the initial one, which would otherwise be merged in as if it
  // were part of the outline.
  aBox = aSegmentCount == 0 ? aSegmentBox : TIntersecting::MergeBoundingBoxes(aBox, aSegmentBox);
  ++aSegmentCount;
}

void BoundingSegment(const TContourSegment& s, void* aData, bool& /*Abort*/) {
  auto* visitor = static_cast<TContourIterationBounding*>(aData);
  AddToBox(visitor->BoundingBox, visitor->SegmentCount,
           SegmentBox(s.SegmentType, s.Point1(), s.Point2(), s.Point3(), s.Point4()));
}

void BoundingSkewedSegment(const TContourSegment& s, void* aData, bool& /*Abort*/) {
  auto* visitor = static_cast<TContourIterationBoundingSkewed*>(aData);
  // The points are mapped before the box is taken, because the extremes of a slanted curve lie at
  // other places than those of the upright one. Slanting the finished box instead could give one
  // that is too large.
  auto map = [&](const TCoordinatePoint& p) { return TransformCoordinateAffine(visitor->fMatrix, p); };
  AddToBox(visitor->BoundingBox, visitor->SegmentCount,
           SegmentBox(s.SegmentType, map(s.Point1()), map(s.Point2()), map(s.Point3()), map(s.Point4())));
}

}  // namespace

TContour::TContour(TBezierCurve aBezierCurve) : TPointObjectList<TTrueTypePoint>(aBezierCurve) {}

TContour::~TContour() {
  // What Clear would do, without taking each point out of the list one by
  // one first: the list goes with the contour.
  if (fOwnsObjects)
    for (TTrueTypePoint* p : *this) delete p;
}

void TContour::Notify(TTrueTypePoint* aItem, TListNotification aAction) {
  // Only a removal deletes the point. Other actions leave it alive, which MoveRangeTo relies on
  // when it extracts points for another contour.
  if (aAction == TListNotification::cnRemoved && fOwnsObjects) delete aItem;
}

// ---------------------------------------------------------------------------
// Copying

void TContour::Assign(const TContour& Source) {
  // Without this check Clear would empty the source before it is copied.
  if (&Source == this) return;
  Clear();
  fBezierCurve = Source.BezierCurve();
  fClosed = Source.Closed();
  // Adding tells a contour nothing it needs: it owns what it holds, so the
  // copies are appended without notifications.
  AppendCopiesOf(Source, [](const TTrueTypePoint& aPoint) {
    auto* point = new TTrueTypePoint();
    point->Assign(aPoint);
    return point;
  });
}

TTrueTypePoint* TContour::AddCopy(const TTrueTypePoint& Value) {
  auto* point = new TTrueTypePoint();
  point->Assign(Value);
  Add(point);
  return point;
}

void TContour::AddNewPointsOf(const TContour& aSource) {
  // Only the position and the on-curve state are passed on, so flags and other data of the source
  // points are not carried over, unlike in Assign and AddCopy.
  AppendCopiesOf(aSource,
                 [](const TTrueTypePoint& aPoint) { return new TTrueTypePoint(aPoint.Coordinate, aPoint.OnCurve); });
}

void TContour::AddFromContour(TContour& aContour) {
  if (&aContour == this) return;
  // The same point objects change hands, nothing is copied. Ownership must be given up before
  // Clear, which would otherwise delete the points that this contour now holds. aContour ends
  // empty and stays without ownership.
  for (TTrueTypePoint* p : aContour) Add(p);
  aContour.SetOwnsObjects(false);
  aContour.Clear();
}

// ---------------------------------------------------------------------------
// Appending and inserting

TTrueTypePoint* TContour::AddNewPoint(int X, int Y, bool OnCurve) {
  return AddNewCoordinatePoint({double(X), double(Y)}, OnCurve);
}

TTrueTypePoint* TContour::AddNewPointDouble(double X, double Y, bool OnCurve) {
  return AddNewCoordinatePoint({X, Y}, OnCurve);
}

TTrueTypePoint* TContour::AddNewCoordinatePoint(const TCoordinatePoint& aPoint, bool OnCurve,
                                                TTrueTypePointFlags aFlags) {
  TTrueTypePoint* point = AddNewItem(aPoint, OnCurve);
  point->Flags = aFlags;
  return point;
}

TTrueTypePoint* TContour::InsertNewCoordinatePoint(int Index, const TCoordinatePoint& aPoint, bool OnCurve) {
  return InsertNewItem(Index, aPoint, OnCurve);
}

TTrueTypePoint* TContour::InsertNewCoordinatePointAfter(const TTrueTypePoint* aCurrentPoint,
                                                        const TCoordinatePoint& aPoint, bool OnCurve) {
  // A point that is not in the list gives -1, and adding 1 would then insert at the front
  // unnoticed; hence the exception.
  const int index = IndexOf(aCurrentPoint);
  if (index < 0) throw EListError(QStringLiteral("The point to insert after is not in the contour"));
  return InsertNewCoordinatePoint(index + 1, aPoint, OnCurve);
}

TTrueTypePoint* TContour::InsertNewCoordinatePointBefore(const TTrueTypePoint* aCurrentPoint,
                                                         const TCoordinatePoint& aPoint, bool OnCurve) {
  const int index = IndexOf(aCurrentPoint);
  if (index < 0) throw EListError(QStringLiteral("The point to insert before is not in the contour"));
  return InsertNewCoordinatePoint(index, aPoint, OnCurve);
}

void TContour::InsertNewOnCurveCoordinatePoint(int Index, const TCoordinatePoint& aPoint) {
  InsertNewCoordinatePoint(Index, aPoint, true);
}

void TContour::InsertNewPointDouble(int Index, double X, double Y, bool OnCurve) {
  InsertNewCoordinatePoint(Index, {X, Y}, OnCurve);
}

// ---------------------------------------------------------------------------
// Neighbours and walks

TTrueTypePoint* TContour::PointBefore(int aIndex) const { return aIndex - 1 < 0 ? Last() : Items(aIndex - 1); }

// Wraps by one step only: any index at or past the end gives the first point. PointNear counts
// round the ring instead, so with 5 points PointAfter(7) is point 0 but PointNear(7, 1) is point
// 3.
TTrueTypePoint* TContour::PointAfter(int aIndex) const { return aIndex + 1 >= Count() ? First() : Items(aIndex + 1); }

TTrueTypePoint* TContour::PointNear(int aIndex, int aOffset) const {
  // An empty contour has to be caught here, before the remainder by Count.
  if (IsEmpty()) RaisePointIndexError(aIndex, 0);
  int64_t index = (int64_t(aIndex) + aOffset) % Count();
  // The remainder keeps the sign of the sum: with 5 points, index 0 and offset -1 give -1, which
  // becomes 4.
  if (index < 0) index += Count();
  return Items(static_cast<int>(index));
}

bool TContour::NextNotMarkedForDeletion(int aIndexCur, int& aIndex) const {
  const TTrueTypePoint* start = RealPoint(aIndexCur);
  // aIndex is not wrapped and may pass the end, so it should be read through RealPoint. With 4
  // points, starting at 3 with point 0 marked, the answer is 5, meaning point 1. The walk ends
  // when it is back at the starting point, which is not tested itself.
  aIndex = aIndexCur + 1;
  while (RealPoint(aIndex) != start) {
    if (!RealPoint(aIndex)->Flags.Contains(kMarkForDeletion)) return true;
    ++aIndex;
  }
  return false;
}

bool TContour::PreviousNotMarkedForDeletion(int aIndexCur, int& aIndex) const {
  const TTrueTypePoint* start = RealPoint(aIndexCur);
  // The mirror of NextNotMarkedForDeletion: here aIndex can become negative and again needs
  // RealPoint.
  aIndex = aIndexCur - 1;
  while (RealPoint(aIndex) != start) {
    if (!RealPoint(aIndex)->Flags.Contains(kMarkForDeletion)) return true;
    --aIndex;
  }
  return false;
}

int TContour::NumberOfPointsInRange(int aIndex1, int aIndex2) const {
  const int first = RealIndex(aIndex1);
  const int last = RealIndex(aIndex2);
  // Both ends count. In a ring of 10 the range from 8 to 2 gives 10 - 8 + 2 + 1 = 5, the points 8,
  // 9, 0, 1 and 2. Equal indices give 1, not a full turn.
  return last >= first ? last - first + 1 : Count() - first + last + 1;
}

// ---------------------------------------------------------------------------
// Whole-contour edits

void TContour::StartWithON() {
  if (Count() < 2 || Items(0)->OnCurve) return;
  // Only the next two points are tried, which covers the two handles of a cubic. A longer run of
  // off-curve points at the start leaves the contour unchanged.
  if (Items(1)->OnCurve)
    SetFirstPoint(1);
  else if (Count() > 2 && Items(2)->OnCurve)
    SetFirstPoint(2);
}

void TContour::StartWithOnAtBottomLeft() {
  if (Count() < 2) return;
  int c = 0;
  for (int i = 1; i < Count(); ++i) {
    const TTrueTypePoint* p = Items(i);
    if (!p->OnCurve) continue;
    const TTrueTypePoint* best = Items(c);
    const int32_t y = RoundToInt(p->Coordinate.Y), bestY = RoundToInt(best->Coordinate.Y);
    // An on-curve point beats an off-curve start at once. Among on-curve points the lowest rounded
    // Y wins, and on equal Y the largest rounded X: of (0, 0) and (100, 0) the second is taken.
    // Full ties keep the earlier point, and without any on-curve point the start stays at 0.
    if (!best->OnCurve || y < bestY || (y == bestY && RoundToInt(p->Coordinate.X) > RoundToInt(best->Coordinate.X)))
      c = i;
  }
  SetFirstPoint(c);
}

void TContour::ChangeDirection() {
  if (Count() < 2) return;
  Reverse();
  // Reversing 0 1 2 3 gives 3 2 1 0, and moving the last point to the front gives 0 3 2 1, so a
  // closed contour keeps its start. An open path has to swap its ends, so nothing is moved there.
  if (fClosed) Move(Count() - 1, 0);
}

void TContour::InitFlags() {
  const int n = Count();
  for (int i = 0; i < n; ++i) {
    TTrueTypePoint* p = Items(i);
    // All earlier flags are dropped, also on off-curve points; only on-curve points then get marks
    // about their neighbours. The neighbours wrap round the ring even when the contour is open.
    p->Flags = {};
    if (!p->OnCurve) continue;
    if (!RealPoint(int64_t(i) - 1)->OnCurve) p->Flags.Include(TTrueTypePointFlag::ttpfPrevIsOff);
    if (!RealPoint(int64_t(i) + 1)->OnCurve) p->Flags.Include(TTrueTypePointFlag::ttpfNextIsOff);
  }
}

void TContour::MarkAllOrg() {
  // Replaces the whole set, so marks made by InitFlags are gone afterwards.
  for (TTrueTypePoint* p : *this) p->Flags = {TTrueTypePointFlag::ttpfOriginal};
}

void TContour::RoundCoordinates() {
  for (TTrueTypePoint* p : *this) p->Coordinate = p->Coordinate.Round();
}

void TContour::RoundCoordinatesEx(int aDecimals) {
  // Beyond 15 decimals a Double has nothing left to round.
  const int decimals = std::clamp(aDecimals, 0, 15);
  // The factor is a power of ten: 2 decimals give 100, and 1.234 becomes 123.4, then 123, then
  // 1.23. A negative aDecimals acts as 0 and rounds to whole numbers.
  int64_t factor = 1;
  for (int i = 0; i < decimals; ++i) factor *= 10;
  const double f = double(factor);
  for (TTrueTypePoint* p : *this)
    p->Coordinate = {std::nearbyint(p->Coordinate.X * f) / f, std::nearbyint(p->Coordinate.Y * f) / f};
}

void TContour::MovePoints(double DiffX, double DiffY) {
  for (TTrueTypePoint* p : *this) p->Coordinate = {p->Coordinate.X + DiffX, p->Coordinate.Y + DiffY};
}

void TContour::MoveRangeTo(TContour& aContour, int aStart, int aEnd) {
  if (&aContour == this) return;
  if (aEnd < aStart) {
    // A wrapped range: the same half-open rule on both parts.
    MoveRangeTo(aContour, aStart, Count());
    // With 6 points, aStart = 4 and aEnd = 2, the points 4 and 5 go first, then 0 and 1. Taking
    // the tail first leaves the low indices valid for the second call.
    MoveRangeTo(aContour, 0, aEnd);
    return;
  }
  if (aStart < 0 || aEnd > Count()) RaisePointIndexError(aStart < 0 ? aStart : aEnd, Count());
  // The index stays at aStart because the following points slide down after each extraction.
  // Extract does not delete the point, so the other contour can take it over.
  for (int k = aStart; k < aEnd; ++k) aContour.Add(Extract(aStart));
}

void TContour::AddOffCurvesBetweenOnCurves() {
  const int n = Count();
  if (n < 2) return;
  // For the last point the neighbour is the first one, so the closing edge is filled as well, even
  // in an open contour.
  for (int i = n - 1; i >= 0; --i) {
    const TTrueTypePoint* a = Items(i);
    const TTrueTypePoint* b = RealPoint(int64_t(i) + 1);
    if (!a->OnCurve || !b->OnCurve) continue;
    // The coordinates are copied before the ring is changed by the insertions.
    const TCoordinatePoint pa = a->Coordinate, pb = b->Coordinate;
    if (fBezierCurve == TBezierCurve::bcCubicCFF) {
      // Both handles go in at the same index, so the second is inserted first and then pushed back
      // by the first. Between X = 0 and X = 90 they end up at 30 and 60.
      TTrueTypePoint* second = InsertNewCoordinatePoint(i + 1, TIntersecting::PointBetweenEx(pa, pb, 2.0 / 3), false);
      TTrueTypePoint* first = InsertNewCoordinatePoint(i + 1, TIntersecting::PointBetweenEx(pa, pb, 1.0 / 3), false);
      first->MarkVirtual();
      second->MarkVirtual();
    } else {
      InsertNewCoordinatePoint(i + 1, TIntersecting::PointBetween(pa, pb), false);
    }
  }
}

void TContour::AddOnCurvesBetweenOffCurves() {
  if (fBezierCurve != TBezierCurve::bcQuadraticTTF || Count() < 2) return;
  for (int i = Count() - 1; i >= 0; --i) {
    const TTrueTypePoint* a = Items(i);
    const TTrueTypePoint* b = RealPoint(int64_t(i) + 1);
    // The point halfway between two off-curve points is implied in a quadratic contour, so making
    // it explicit does not change the shape.
    if (!a->OnCurve && !b->OnCurve)
      InsertNewCoordinatePoint(i + 1, TIntersecting::PointBetween(a->Coordinate, b->Coordinate), true);
  }
}

void TContour::FixOffOff() {
  if (fBezierCurve != TBezierCurve::bcQuadraticTTF || Count() < 2) return;
  for (int i = Count() - 1; i >= 0; --i) {
    const TTrueTypePoint* a = Items(i);
    const TTrueTypePoint* b = RealPoint(int64_t(i) + 1);
    if (a->OnCurve || b->OnCurve) continue;
    TTrueTypePoint* mid = InsertNewCoordinatePoint(i + 1, TIntersecting::PointBetween(a->Coordinate, b->Coordinate), true);
    // Unlike AddOnCurvesBetweenOffCurves, this marks the new points, so that they can be told
    // apart later and are passed over by NextNotMarkedForDeletion and
    // PreviousNotMarkedForDeletion.
    mid->Flags = {kMarkForDeletion, kVirtual};
  }
}

void TContour::ForceValidCurve() {
  if (fBezierCurve != TBezierCurve::bcCubicCFF) return;
  // A lone handle is doubled, and the middle one of three gets an on-curve copy before it. For A b
  // c d E, with A and E on the curve, c is treated first and gives A b C c d E; b now stands alone
  // between A and C and is doubled, giving A b b C c d E.
  for (int index = Count() - 1; index >= 0; --index) {
    const TTrueTypePoint* prev = RealPoint(int64_t(index) - 1);
    const TTrueTypePoint* next = RealPoint(int64_t(index) + 1);
    const TTrueTypePoint* cur = Items(index);
    if (prev->OnCurve && !cur->OnCurve && next->OnCurve)
      InsertNewCoordinatePoint(index, cur->Coordinate, false);
    else if (!prev->OnCurve && !cur->OnCurve && !next->OnCurve)
      InsertNewCoordinatePoint(index, cur->Coordinate, true);
  }
}

void TContour::AsEllipse(double aCX, double aCY, double aRX, double aRY) {
  // The circle is laid out in a square from 0 to 100, and the matrix then moves and scales it. For
  // aCX = 200 and aRX = 50, X = 0 becomes 150 and X = 100 becomes 250. The curve kind must be set
  // before the call, as it decides between four cubic and eight quadratic arcs.
  Clear();
  if (fBezierCurve == TBezierCurve::bcCubicCFF) {
    // Handles 27.61423749153967 from the extremes of a circle of diameter 100.
    constexpr double lo = 22.38576250846033, hi = 77.61423749153967;
    const TCoordinatePoint pts[12] = {{50, 0},  {lo, 0},  {0, lo},    {0, 50},  {0, hi},  {lo, 100},
                                      {50, 100}, {hi, 100}, {100, hi}, {100, 50}, {100, lo}, {hi, 0}};
    for (int i = 0; i < 12; ++i) AddNewCoordinatePoint(pts[i], i % 3 == 0);
  } else {
    constexpr double d1 = 14.644660940672624, d2 = 85.35533905932738;
    constexpr double c1 = 29.28932188134525, c2 = 70.71067811865476;
    const TCoordinatePoint pts[16] = {{50, 0},   {c1, 0},   {d1, d1},  {0, c1},  {0, 50},   {0, c2},
                                      {d1, d2},  {c1, 100}, {50, 100}, {c2, 100}, {d2, d2}, {100, c2},
                                      {100, 50}, {100, c1}, {d2, d1},  {c2, 0}};
    for (int i = 0; i < 16; ++i) AddNewCoordinatePoint(pts[i], i % 2 == 0);
  }
  const TCM m = {2 * aRX / 100, 0, aCX - aRX, 0, 2 * aRY / 100, aCY - aRY, 0, 0, 1};
  TransMatrix(m);
}

bool TContour::OutOfBounds() const {
  for (const TTrueTypePoint* p : *this) {
    const TCoordinatePoint& c = p->Coordinate;
    // Between the whole bounds a coordinate rounds within them: nearly every
    // point is settled without rounding it (NaN fails these and goes on).
    if (c.X >= -32768.0 && c.X <= 32767.0 && c.Y >= -32768.0 && c.Y <= 32767.0) continue;
    // Has to come before AsPoint, because a NaN or an infinity has no whole-number value.
    if (!std::isfinite(c.X) || !std::isfinite(c.Y)) return true;
    // Values just past a bound are judged by their rounded form: 32767.3 rounds to 32767 and is
    // accepted, 32767.8 rounds to 32768 and is not.
    const TPoint r = c.AsPoint();
    if (r.X < -32768 || r.X > 32767 || r.Y < -32768 || r.Y > 32767) return true;
  }
  return false;
}

void TContour::TransMatrix(const TCM& aTransformationMatrix) {
  for (TTrueTypePoint* p : *this) p->TransMatrix(aTransformationMatrix);
}

void TContour::TransMatrixComplete(TCM aTransformationMatrix) { TransMatrix(aTransformationMatrix); }

// ---------------------------------------------------------------------------
// Segments

TContourSegment TContour::GetSegment(int& aIndex) const {
  if (IsEmpty()) RaisePointIndexError(aIndex, 0);
  const TSegmentShape<TTrueTypePoint> shape = FormSegment(*this, aIndex);
  TContourSegment s;
  s.SetShape(this, shape);
  // The flags of the end points; an implied end is marked virtual. A point
  // segment has none.
  if (Count() > 1) {
    s.FlagsFirst = shape.FirstImplied ? TTrueTypePointFlags{kVirtual} : Items(shape.FirstIndex)->Flags;
    if (shape.Type != TSegmentType::stUndefined)
      s.FlagsLast = shape.LastImplied ? TTrueTypePointFlags{kVirtual} : shape.Last->Flags;
  }
  // The caller's index moves on to the start of the next segment, so repeated calls walk the
  // contour. After the closing segment it is no longer below Count, which IterateSegmentsRange
  // uses to recognise the last one.
  aIndex += shape.Advance;
  return s;
}

TContourSegment TContour::SegmentAtIndex(int aIndex) const {
  // Negative indices count from the end: with 8 points, -1 is 7. The advanced index stays local
  // and the caller does not see it.
  int index = aIndex < 0 ? aIndex + Count() : aIndex;
  return GetSegment(index);
}

void TContour::IterateSegments(const TContourGetSegmentProc& aCallback, void* Data) const {
  IterateSegmentsRange(0, Count() - 1, aCallback, Data);
}

void TContour::IterateSegmentsRange(int aFrom, int aTo, const TContourGetSegmentProc& aCallback, void* Data) const {
  // aTo limits where a segment may start, not where it ends, so the last one visited can reach
  // beyond aTo.
  if (aFrom >= Count() || aFrom > aTo) return;
  bool abort = false;
  int i = aFrom;
  bool first = aFrom == 0;
  while (i <= aTo && !abort) {
    TContourSegment s = GetSegment(i);
    // GetSegment has already moved i on, so skipping does not repeat the same segment. The first
    // mark stays pending for the next defined segment.
    if (s.SegmentType == TSegmentType::stUndefined) continue;
    s.fIsFirst = first;
    first = false;
    s.fIsLast = i >= Count();
    // The closing segment of an open contour is not reported: with three on-curve points 0, 1, 2
    // the callback sees 0-1 and 1-2, but not 2-0. A contour of a single point is reported in any
    // case.
    if (Count() == 1 || !s.fIsLast || fClosed) aCallback(s, Data, abort);
  }
}

// ---------------------------------------------------------------------------
// Boxes

TDoubleRect TContour::CalculateFullBoundingBox() const {
  if (IsEmpty()) return {};
  // Off-curve points count too, so this box holds the curves but can be larger than the visual
  // one.
  TDoubleRect box = TIntersecting::MakeBoundingBoxFromSinglePoint(First()->Coordinate);
  for (const TTrueTypePoint* p : *this) box = TIntersecting::MergeBoundingBoxAndPoint(box, p->Coordinate);
  return box;
}

TDoubleRect TContour::CalculateBoundingBoxOn() const {
  if (IsEmpty()) return {};
  TDoubleRect box;
  bool started = false;
  auto merge = [&](const TCoordinatePoint& c) {
    box = started ? TIntersecting::MergeBoundingBoxAndPoint(box, c) : TIntersecting::MakeBoundingBoxFromSinglePoint(c);
    started = true;
  };
  const bool quadratic = fBezierCurve == TBezierCurve::bcQuadraticTTF;
  // Starting from the last point lets an implied point across the wrap count as well. Off-curve
  // neighbours at (0, 0) and (100, 50) add (50, 25).
  const TTrueTypePoint* prev = Last();
  for (const TTrueTypePoint* q : *this) {
    if (q->OnCurve)
      merge(q->Coordinate);
    else if (quadratic && !prev->OnCurve)
      merge(CoordinateMidPoint(prev->Coordinate, q->Coordinate));
    prev = q;
  }
  return box;
}

TDoubleRect TContour::CalculateVisualBoundingBox() const {
  TContourIterationBounding visitor;
  IterateSegments(BoundingSegment, &visitor);
  return visitor.BoundingBox;
}

TDoubleRect TContour::VisualBoundingBoxSkewed(const TSkewRecord& aSkewRecord) const {
  TContourIterationBoundingSkewed visitor(aSkewRecord);
  IterateSegments(BoundingSkewedSegment, &visitor);
  return visitor.BoundingBox;
}

// ---------------------------------------------------------------------------
// Streams

TBezierCurve TContour::ReadCurveKind(TStream& StreamData) const {
  // Noted before reading, so that the error message names where the field begins.
  const int64_t position = StreamData.Position();
  // Only the low byte counts: 0x0101 is read as 1.
  const uint16_t kind = ReadUInt16BE(StreamData) & 0xFF;
  if (!IsValidOrdinal<TBezierCurve>(kind))
    throw EReadError(Format("Contour stream: unknown curve kind %d at position %d", {int(kind), position}));
  return static_cast<TBezierCurve>(kind);
}

void TContour::SaveToStream(TStream& StreamData) const {
  // The point count is 16 bits wide: a larger contour would be cut short.
  if (Count() > 0xFFFF)
    throw EWriteError(Format("Contour of %d points is too large for its stream (at most 65535)", {Count()}));
  // LoadFromStream reads these fields in the same order, and its header check of 5 bytes covers
  // kind, closed flag and count; a change here must be made there too.
  WriteUInt16BE(StreamData, static_cast<uint16_t>(fBezierCurve));
  WriteBoolean(StreamData, fClosed);
  WriteUInt16BE(StreamData, static_cast<uint16_t>(Count()));
  for (const TTrueTypePoint* p : *this) p->SaveToStream(StreamData);
}

void TContour::LoadFromStream(TStream& StreamData) {
  Clear();
  StreamData.RequireRemaining(5, "contour header");
  fBezierCurve = ReadCurveKind(StreamData);
  fClosed = ReadBoolean(StreamData);
  const uint16_t count = ReadUInt16BE(StreamData);
  // A count larger than the remaining data fails here, before any point is created.
  StreamData.RequireRemaining(int64_t(count) * TTrueTypePoint::kStreamSize, "contour points");
  for (int i = 0; i < count; ++i) {
    auto* point = new TTrueTypePoint();
    // Added before loading, so that an owning contour also frees the point if reading it throws.
    Add(point);
    point->LoadFromStream(StreamData);
  }
}

void TContour::SaveToProjectStream(TStream& StreamData) const {
  WriteUInt16BE(StreamData, static_cast<uint16_t>(fBezierCurve));
  WriteBoolean(StreamData, fClosed);
  // The count has 32 bits here, so the limit of 65535 points in SaveToStream does not apply.
  WriteInt32BE(StreamData, Count());
  for (const TTrueTypePoint* p : *this) p->SaveToProjectStream(StreamData);
}

void TContour::LoadFromProjectStream(TStream& StreamData, uint32_t aVersion) {
  Clear();
  fBezierCurve = ReadCurveKind(StreamData);
  // Streams up to version 2 hold no closed flag; reading one would take the first byte of the
  // count for it and shift everything after.
  if (aVersion > 2) fClosed = ReadBoolean(StreamData);
  const int32_t count = ReadInt32BE(StreamData);
  if (count <= 0) return;
  // The product is formed in 64 bits, as a large count times the point size could overflow 32.
  StreamData.RequireRemaining(int64_t(count) * TTrueTypePoint::kProjectStreamSize, "contour points");
  for (int32_t i = 0; i < count; ++i) {
    auto* point = new TTrueTypePoint();
    Add(point);
    point->LoadFromProjectStream(StreamData);
  }
}

// ---------------------------------------------------------------------------
// Text

QString TContour::ToPath(bool aSingleLine) const {
  TContourIterationPath visitor;
  visitor.RoundFloats = true;
  visitor.Closed = aSingleLine ? fClosed : true;
  // With no previous type the first segment gets its command letter. A closed square of side 100
  // from (0, 0) through (100, 0) and (100, 100) gives "M0 0l100 0 0 100-100 0 0-100 z": one letter
  // for four lines, and no blank before a minus sign.
  visitor.PreviousSegmentType = TSegmentType::stUndefined;
  IterateSegments(PathSegment, &visitor);
  return visitor.Path;
}

}  // namespace qm
