// The engine's data: linked points, engine contours and their segments, the
// reference-counting contour lists with their time limit, and the manager.
#include "geometry/contoursmsi.h"

#include <chrono>

#include "geometry/geometry.intersecting.h"
#include "geometry/outlinecontours.conversion.h"
#include "geometry/geometry.contourlist.h"

namespace qm {

// Implements point and contour storage for the engine, with two levels of counted ownership:
// contours hold points through Notify, and lists hold contours through Add and Release. Outline
// data enters through Assign, which copies the points and normalises them. It is read out as
// segments through GetSegment and leaves through AssignTo or AddToContours, which drop the virtual
// points. Links between points own nothing, so they have to be removed before the point they name
// is freed if anyone still follows them. Lists and the manager each run their own stopwatch, and
// the limit takes effect only where CheckTimeout is called.
const char* const kContoursMSITimeoutMessage = "Operation failed: too many or too complex contours. [Error E8140]";

// ---------------------------------------------------------------------------
// Time limit

int64_t SteadyClockMilliseconds() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Callers can shorten the limit but not extend it: 4999 stays 4999, while 0, 5000 and 9000 all
// become 5000. A value that has been through here comes out unchanged, so NewList can pass its own
// limit on again.
uint64_t ContoursMSITimeout(uint64_t aTimeout) {
  return aTimeout > 0 && aTimeout < kContoursMSIDefaultTimeout ? aTimeout : kContoursMSIDefaultTimeout;
}

TMSIStopwatch::TMSIStopwatch(TMonotonicClock aClock) : fClock(std::move(aClock)) {
  if (!fClock) fClock = SteadyClockMilliseconds;
  Start();
}

void TMSIStopwatch::Start() { fStart = fClock(); }

int64_t TMSIStopwatch::ElapsedMilliseconds() const { return fClock() - fStart; }

namespace {
void CheckElapsed(const TMSIStopwatch& aStopwatch, uint64_t aTimeout) {
  const int64_t elapsed = aStopwatch.ElapsedMilliseconds();
  // A replaced clock may run backwards, and a negative difference cast to unsigned would look like
  // a huge elapsed time and throw at once. The limit itself is still allowed: with 5000, an
  // elapsed 5000 passes and 5001 throws.
  if (elapsed >= 0 && static_cast<uint64_t>(elapsed) > aTimeout)
    throw EContoursMSI(QString::fromLatin1(kContoursMSITimeoutMessage));
}
}  // namespace

// ---------------------------------------------------------------------------
// Points and links

const TCrossContourPointItem& TCrossPointList::Get(int Index) const {
  CheckListIndex(Index, Count());
  return TheList[static_cast<size_t>(Index)];
}

void TCrossPointList::Delete(int Index) {
  // Called only for its range check, because erase with an iterator outside the vector is
  // undefined.
  Get(Index);
  TheList.erase(TheList.begin() + Index);
}

// Links one direction only. LinkCrossing and EqualUnconnected call it once on each point, so that
// a walk can pass either way.
void TTrueTypePointMSI::ConnectToOtherContour(TContourMSI* aContour, TTrueTypePointMSI* aPoint) {
  CrossContourPointList.Add({aContour, aPoint});
}

bool TTrueTypePointMSI::IsConnectedWithPoint(const TTrueTypePointMSI* aPoint) const {
  for (const TCrossContourPointItem& item : CrossContourPointList.TheList)
    if (item.Point == aPoint) return true;
  return false;
}

void TTrueTypePointMSI::Unconnect(const TTrueTypePointMSI* aPoint) {
  // Runs backwards so that a deletion does not shift entries still to be tested. The link held by
  // the other point stays and needs its own call.
  for (int i = CrossContourPointList.Count() - 1; i >= 0; --i)
    if (CrossContourPointList.TheList[static_cast<size_t>(i)].Point == aPoint) CrossContourPointList.Delete(i);
}

// ---------------------------------------------------------------------------
// Segments

TBezierQuadratic TContourMSISegment::ToBezierRecQuadratic() const {
  if (SegmentType != TSegmentType::stQuadratic) throw EContoursMSI(QStringLiteral("Wrong bezier curver type"));
  return {fPoint1, fPoint2, fPoint3};
}

TBezierCubic TContourMSISegment::ToBezierRecCubic() const {
  if (SegmentType != TSegmentType::stCubic) throw EContoursMSI(QStringLiteral("Wrong bezier curver type"));
  return {fPoint1, fPoint2, fPoint3, fPoint4};
}

double TContourMSISegment::AngleAtStart() const {
  if (SegmentType == TSegmentType::stUndefined) return 0;
  // When the control point lies on the start, the two give no direction, so a nearby point of the
  // segment stands in for it.
  const TCoordinatePoint q = Point2().IsEqual(Point1()) ? PointCloseToStart() : Point2();
  return CoordinateAngleTo(q, Point1());
}

double TContourMSISegment::AngleAtEnd() const {
  if (SegmentType == TSegmentType::stUndefined) return 0;
  const TCoordinatePoint q = PointBeforeLast().IsEqual(LastPoint()) ? PointCloseToEnd() : PointBeforeLast();
  return CoordinateAngleTo(q, LastPoint());
}

// ---------------------------------------------------------------------------
// Engine contours

TContourMSI::TContourMSI(TBezierCurve aBezierCurve)
    : TPointObjectList<TTrueTypePointMSI>(aBezierCurve), TheProcessedContours(std::make_unique<TContourMSIList>()) {}

TContourMSI::~TContourMSI() {
  try {
    // Clearing has to happen in this destructor: once the base destructor runs, virtual calls no
    // longer reach this class's Notify, which lowers the point counts.
    Clear();
    TheProcessedContours.reset();
  } catch (...) {
  }
}

// A new point starts at 0 and gets 1 from its first contour. If a second contour shares it, the
// count is 2, and the first removal leaves it alive at 1. Extraction leaves the count alone, so
// the hold passes to whoever took the point out.
void TContourMSI::Notify(TTrueTypePointMSI* aItem, TListNotification aAction) {
  switch (aAction) {
    case TListNotification::cnAdded: ++aItem->RefCount; break;
    case TListNotification::cnRemoved:
      if (--aItem->RefCount <= 0) delete aItem;
      break;
    case TListNotification::cnExtracted: break;
  }
}

void TContourMSI::Assign(const TContour& Source) {
  Clear();
  // Set before the points are processed, since InsertVirtualMidPoints does nothing unless the kind
  // is quadratic.
  fBezierCurve = Source.BezierCurve();
  FContourDirection = TContourDirection::cdNotCalculated;
  for (const TTrueTypePoint* p : Source) AddNewPoint(p->Coordinate, p->OnCurve);
  if (fBezierCurve == TBezierCurve::bcQuadraticTTF) {
    InsertVirtualMidPoints();
    RemoveAdjacentPoints();
  }
  // Comes last because the steps before it can change which points stand at index 0 and 1.
  StartAtOnCurve();
}

void TContourMSI::AssignTo(TContour& aContour) const {
  aContour.Clear();
  // The contour is already empty here, so only its kind changes and no old points are converted.
  if (aContour.BezierCurve() != fBezierCurve) qm::SetBezierCurve(aContour, fBezierCurve, 0);
  for (const TTrueTypePointMSI* p : *this)
    if (!p->IsVirtual()) aContour.AddNewPointDouble(p->Coordinate.X, p->Coordinate.Y, p->OnCurve);
}

void TContourMSI::BasicCopy(const TContourMSI& Source) {
  // Without this test, Clear would let go of the very points that are about to be copied.
  if (&Source == this) return;
  Clear();
  FContourDirection = TContourDirection::cdNotCalculated;
  // Both contours now hold the same objects, so moving a point or changing its links through one
  // shows in the other.
  for (TTrueTypePointMSI* p : Source) Add(p);
}

void TContourMSI::ListCopy(const TContourMSI& Source) {
  BasicCopy(Source);
  fBezierCurve = Source.BezierCurve();
}

void TContourMSI::InsertVirtualMidPoints() {
  if (fBezierCurve != TBezierCurve::bcQuadraticTTF || Count() < 2) return;
  // Going backwards keeps the lower indexes valid while points are inserted. The first round pairs
  // the last point with the first and appends their midpoint. Off-curve points (0,0), (10,0),
  // (10,10) gain (5,5) at index 3, then (10,5) at 2, then (5,0) at 1, giving six points that
  // alternate between off-curve and on-curve.
  for (int n = Count() - 1; n >= 0; --n) {
    const TTrueTypePointMSI* a = Items(n);
    const TTrueTypePointMSI* b = RealPoint(int64_t(n) + 1);
    if (a->OnCurve || b->OnCurve) continue;
    TTrueTypePointMSI* mid = InsertNewPoint(n + 1, CoordinateMidPoint(a->Coordinate, b->Coordinate), true);
    mid->MarkVirtual();
  }
}

void TContourMSI::RemoveAdjacentPoints() {
  for (int i = Count() - 1; i >= 0; --i) {
    // A single remaining point is its own neighbour through the wrap-around and would be deleted
    // as its own duplicate.
    if (Count() <= 1) break;
    if (i >= Count()) continue;
    // The earlier point of an equal pair goes and its follower stays; for the closing pair that
    // removes the last point and keeps the first.
    if (Items(i)->IsEqual(*RealPoint(int64_t(i) + 1))) Delete(i);
  }
}

void TContourMSI::StartAtOnCurve() {
  if (Count() >= 2 && !Items(0)->OnCurve && Items(1)->OnCurve) SetFirstPoint(1);
}

void TContourMSI::Reverse() {
  TPointObjectList<TTrueTypePointMSI>::Reverse();
  if (FContourDirection == TContourDirection::cdClockwise)
    FContourDirection = TContourDirection::cdCounterClockwise;
  else if (FContourDirection == TContourDirection::cdCounterClockwise)
    FContourDirection = TContourDirection::cdClockwise;
}

void TContourMSI::ClearConnections() {
  // Clears only the links stored in these points; links from other contours back to them remain.
  for (TTrueTypePointMSI* p : *this) p->CrossContourPointList.Clear();
}

bool TContourMSI::SameFromOffset(const TContourMSI& OtherContour, int aOffset) const {
  const int n = Count();
  if (n == 0 || n != OtherContour.Count()) return false;
  for (int k = 0; k < n; ++k)
    if (!RealPoint(int64_t(aOffset) + k)->IsEqual(*OtherContour.Items(k))) return false;
  return true;
}

bool TContourMSI::SameFromOffsetReversed(const TContourMSI& OtherContour, int aOffset) const {
  const int n = Count();
  if (n == 0 || n != OtherContour.Count()) return false;
  for (int k = 0; k < n; ++k)
    if (!RealPoint(int64_t(n) + aOffset - k)->IsEqual(*OtherContour.Items(k))) return false;
  return true;
}

bool TContourMSI::IsEqualSameDirection(const TContourMSI& OtherContour) const {
  // Two empty contours count as different, not as equal.
  if (IsEmpty() || OtherContour.IsEmpty() || Count() != OtherContour.Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (SameFromOffset(OtherContour, i)) return true;
  return false;
}

bool TContourMSI::IsEqual(const TContourMSI& OtherContour) const {
  if (IsEqualSameDirection(OtherContour)) return true;
  if (IsEmpty() || OtherContour.IsEmpty() || Count() != OtherContour.Count()) return false;
  for (int i = 0; i < Count(); ++i)
    if (SameFromOffsetReversed(OtherContour, i)) return true;
  return false;
}

int TContourMSI::GetIndexOfEqualPointByPoint(const TTrueTypePointMSI& aPoint) const {
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->IsEqual(aPoint)) return i;
  return -1;
}

int TContourMSI::GetIndexOfEqualPoint(const TContourMSI& aContour, int aIndex, bool aOnlyOncurve) const {
  if (!aContour.ValidIndex(aIndex)) return -1;
  const TTrueTypePointMSI* point = aContour.Items(aIndex);
  if (aOnlyOncurve && !point->OnCurve) return -1;
  const bool self = &aContour == this;
  for (int i = 0; i < Count(); ++i) {
    if (self && i == aIndex) continue;
    if (Items(i)->IsEqual(*point)) return i;
  }
  return -1;
}

int TContourMSI::NumberOfConnectionsWithContour(const TContourMSI* aContour) const {
  int result = 0;
  for (const TTrueTypePointMSI* p : *this)
    for (const TCrossContourPointItem& item : p->CrossContourPointList.TheList)
      if (item.Contour == aContour) ++result;
  return result;
}

TContourMSISegment TContourMSI::GetSegment(int& aIndex) {
  if (IsEmpty()) RaisePointIndexError(aIndex, 0);
  const TSegmentShape<TTrueTypePointMSI> shape = FormSegment(*this, aIndex);
  TContourMSISegment s;
  s.SetShape(this, shape);
  if (shape.FirstImplied) s.VirtualPoints.Include(TVirtualPoint::vpFirst);
  if (shape.LastImplied) s.VirtualPoints.Include(TVirtualPoint::vpLast);
  s.PointMSIFirst = shape.First;
  s.PointMSILast = shape.Last;
  // Moved only after the shape has been formed from the old index; loops over segments rely on
  // this step to get ahead.
  aIndex += shape.Advance;
  return s;
}

TContourMSISegment TContourMSI::SegmentAtIndex(int aIndex) {
  // Works on a copy because GetSegment moves its argument. With 6 points, -1 becomes 5.
  int index = aIndex < 0 ? aIndex + Count() : aIndex;
  return GetSegment(index);
}

void TContourMSI::IterateSegments(const TContourMSIGetSegmentProc& aCallback, void* Data) {
  IterateSegmentsRange(0, Count() - 1, aCallback, Data);
}

void TContourMSI::IterateSegmentsRange(int aFrom, int aTo, const TContourMSIGetSegmentProc& aCallback, void* Data) {
  if (aFrom >= Count() || aTo < aFrom) return;
  bool abort = false;
  int i = aFrom;
  // Only the start index is compared with aTo, so a curve that starts inside the range is
  // delivered whole even if it ends beyond it. aTo stays fixed when the callback inserts points;
  // IntersectSegment therefore aborts after a true crossing and the caller starts the pass again.
  while (i <= aTo && !abort) {
    const TContourMSISegment s = GetSegment(i);
    if (s.SegmentType != TSegmentType::stUndefined) aCallback(s, Data, abort);
  }
}

// ---------------------------------------------------------------------------
// Contour lists

TContourMSIList::TContourMSIList(uint64_t aTimeout, TMonotonicClock aClock)
    : fTimeout(ContoursMSITimeout(aTimeout)), fStopwatch(std::move(aClock)) {}

TContourMSIList::~TContourMSIList() {
  try {
    Clear();
  } catch (...) {
  }
}

std::unique_ptr<TContourMSIList> TContourMSIList::NewList() const {
  // The new list's stopwatch starts at its creation, so it gets the full limit again rather than
  // what is left of this one.
  return std::make_unique<TContourMSIList>(fTimeout, fStopwatch.Clock());
}

TContourMSI* TContourMSIList::Get(int Index) const {
  CheckListIndex(Index, Count());
  return ContourList[static_cast<size_t>(Index)];
}

void TContourMSIList::Release(TContourMSI* aContour) {
  if (aContour != nullptr && --aContour->RefCount <= 0) delete aContour;
}

void TContourMSIList::Add(TContourMSI* Value) {
  // Raising the count after push_back leaves it unchanged if the vector cannot grow. A contour
  // added twice is held twice and needs two releases.
  ContourList.push_back(Value);
  ++Value->RefCount;
}

TContourMSI* TContourMSIList::Add(const TContour& aContour) {
  // The kind given here is provisional, as Assign takes over that of aContour. The unique_ptr
  // frees the contour if Assign throws.
  auto contour = std::make_unique<TContourMSI>(TBezierCurve::bcQuadraticTTF);
  contour->Assign(aContour);
  TContourMSI* result = contour.release();
  Add(result);
  return result;
}

void TContourMSIList::Append(const TContourMSIList& Source) {
  // Source may be this very list: take the entries first.
  const std::vector<TContourMSI*> items = Source.ContourList;
  for (TContourMSI* c : items) Add(c);
}

void TContourMSIList::ListCopy(const TContourMSIList& Source) {
  if (&Source == this) return;
  // Contours found in both lists survive this, because Source keeps its own hold on them.
  Clear();
  Append(Source);
}

int TContourMSIList::IndexOf(const TContourMSI* Value) const {
  for (int i = 0; i < Count(); ++i)
    if (ContourList[static_cast<size_t>(i)] == Value) return i;
  return -1;
}

void TContourMSIList::Delete(int Index) {
  TContourMSI* contour = Get(Index);
  // The entry goes before the release, so the list does not point to a freed contour.
  ContourList.erase(ContourList.begin() + Index);
  Release(contour);
}

// The count stays as it was. To move a contour to another list, Add it there (1 becomes 2) and
// then Release it (back to 1); releasing first could free it.
TContourMSI* TContourMSIList::Extract(int Index) {
  TContourMSI* contour = Get(Index);
  ContourList.erase(ContourList.begin() + Index);
  return contour;
}

void TContourMSIList::Clear() {
  std::vector<TContourMSI*> items;
  // Emptying the list first means that contour destructors, which in turn clear their
  // TheProcessedContours, run when no entry here refers to a contour being freed.
  items.swap(ContourList);
  for (TContourMSI* c : items) Release(c);
}

bool TContourMSIList::Contains(const TTrueTypePointMSI* Value) const {
  for (const TContourMSI* c : ContourList)
    if (c->IndexOf(Value) >= 0) return true;
  return false;
}

void TContourMSIList::AddToContours(TOutlineContours& TheOutlineContours) const {
  for (const TContourMSI* c : ContourList) {
    auto contour = std::make_unique<TContour>(c->BezierCurve());
    for (const TTrueTypePointMSI* p : *c)
      if (!p->IsVirtual()) contour->AddNewPointDouble(p->Coordinate.X, p->Coordinate.Y, p->OnCurve);
    // Appends to whatever the target already holds; it is not cleared first.
    TheOutlineContours.Add(std::move(contour));
  }
}

void TContourMSIList::CheckTimeout() const { CheckElapsed(fStopwatch, fTimeout); }

// ---------------------------------------------------------------------------
// Manager

TContourMSIManager::TContourMSIManager(TBezierCurve aBezierCurve, uint64_t aTimeout, TMonotonicClock aClock)
    : fTimeout(ContoursMSITimeout(aTimeout)), fStopwatch(std::move(aClock)), fBezierCurve(aBezierCurve) {}

std::unique_ptr<TContourMSIList> TContourMSIManager::NewList() const {
  return std::make_unique<TContourMSIList>(fTimeout, fStopwatch.Clock());
}

void TContourMSIManager::CheckTimeout() const { CheckElapsed(fStopwatch, fTimeout); }

}  // namespace qm
