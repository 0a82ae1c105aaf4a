#include "geometry/geometry.segments.h"

#include <algorithm>

#include "foundation/utils.exceptions.h"
#include "foundation/utils.format.h"
#include "geometry/geometry.intersecting.h"
#include "geometry/outlinecontours.h"

namespace qm {

namespace {
bool TypeAtLeast(TSegmentType aType, TSegmentType aLowest) {
  return aType != TSegmentType::stUndefined && static_cast<uint8_t>(aType) >= static_cast<uint8_t>(aLowest);
}
}  // namespace

TCoordinatePoint TContourSegment::Point1() const {
  return TypeAtLeast(SegmentType, TSegmentType::stPoint) ? fPoint1 : TCoordinatePoint{};
}

TCoordinatePoint TContourSegment::Point2() const {
  return TypeAtLeast(SegmentType, TSegmentType::stLine) ? fPoint2 : TCoordinatePoint{};
}

TCoordinatePoint TContourSegment::Point3() const {
  return TypeAtLeast(SegmentType, TSegmentType::stQuadratic) ? fPoint3 : TCoordinatePoint{};
}

TCoordinatePoint TContourSegment::Point4() const {
  return SegmentType == TSegmentType::stCubic ? fPoint4 : TCoordinatePoint{};
}

TCoordinatePoint TContourSegment::LastPoint() const {
  switch (SegmentType) {
    case TSegmentType::stPoint: return fPoint1;
    case TSegmentType::stLine: return fPoint2;
    case TSegmentType::stQuadratic: return fPoint3;
    case TSegmentType::stCubic: return fPoint4;
    default: return {};
  }
}

TCoordinatePoint TContourSegment::PointBeforeLast() const {
  switch (SegmentType) {
    case TSegmentType::stPoint:
    case TSegmentType::stLine: return fPoint1;
    case TSegmentType::stQuadratic: return fPoint2;
    case TSegmentType::stCubic: return fPoint3;
    default: return {};
  }
}

TCoordinatePoint TContourSegment::PointCloseToStart() const {
  switch (SegmentType) {
    case TSegmentType::stQuadratic: return QuadraticPointNearStart(ToBezierRecQuadratic());
    case TSegmentType::stCubic: return CubicPointNearStart(ToBezierRecCubic());
    default: return Point2();
  }
}

TCoordinatePoint TContourSegment::PointCloseToEnd() const {
  switch (SegmentType) {
    case TSegmentType::stQuadratic: return QuadraticPointNearEnd(ToBezierRecQuadratic());
    case TSegmentType::stCubic: return CubicPointNearEnd(ToBezierRecCubic());
    default: return Point1();
  }
}

double TContourSegment::AngleAtStart() const {
  if (SegmentType == TSegmentType::stUndefined) return 0;
  return CoordinateAngleTo(PointCloseToStart(), Point1());
}

double TContourSegment::AngleAtEnd() const {
  if (SegmentType == TSegmentType::stUndefined) return 0;
  return CoordinateAngleTo(PointCloseToEnd(), LastPoint());
}

int TContourSegment::OffsetFromFirstIndex(int aIndex) const {
  const int count = Source != nullptr ? Source->Count() : 0;
  if (count == 0) RaisePointIndexError(aIndex, 0);
  return static_cast<int>((int64_t(aIndex) + FirstIndex) % count);
}

bool TContourSegment::PointIsFirst(const TCoordinatePoint& aPoint) const {
  return TIntersecting::SamePoint(Point1(), aPoint, 0.001);
}

bool TContourSegment::PointIsLast(const TCoordinatePoint& aPoint) const {
  return TIntersecting::SamePoint(LastPoint(), aPoint, 0.001);
}

TContourSegment TContourSegment::GetNextSegment() const {
  const int step = SegmentType == TSegmentType::stCubic ? 3 : 1;
  TContourSegment next = Source->SegmentAtIndex(Source->RealIndex(int64_t(FirstIndex) + step));
  if (next.SegmentType == TSegmentType::stUndefined)
    next = Source->SegmentAtIndex(Source->RealIndex(int64_t(FirstIndex) + step + 1));
  return next;
}

TContourSegment TContourSegment::GetPrevSegment() const {
  TContourSegment prev;
  for (int back = 1; back <= 3; ++back) {
    prev = Source->SegmentAtIndex(Source->RealIndex(int64_t(FirstIndex) - back));
    if (prev.SegmentType != TSegmentType::stUndefined) break;
  }
  return prev;
}

TBezierQuadratic TContourSegment::ToBezierRecQuadratic() const {
  if (SegmentType != TSegmentType::stQuadratic) throw Exception(QStringLiteral("Wrong bezier curver type"));
  return {fPoint1, fPoint2, fPoint3};
}

TBezierCubic TContourSegment::ToBezierRecCubic() const {
  if (SegmentType != TSegmentType::stCubic) throw Exception(QStringLiteral("Wrong bezier curver type"));
  return {fPoint1, fPoint2, fPoint3, fPoint4};
}

bool TContourSegment::SameLocation() const {
  switch (SegmentType) {
    case TSegmentType::stLine: return fPoint1.IsEqual(fPoint2);
    case TSegmentType::stQuadratic:
      return fPoint1.IsEqual(fPoint2) && fPoint2.IsEqual(fPoint3) && fPoint1.IsEqual(fPoint3);
    case TSegmentType::stCubic:
      return fPoint1.IsEqual(fPoint2) && fPoint1.IsEqual(fPoint3) && fPoint1.IsEqual(fPoint4) &&
             fPoint2.IsEqual(fPoint3) && fPoint2.IsEqual(fPoint4) && fPoint3.IsEqual(fPoint4);
    default: return false;
  }
}

void TContourSegment::RoundAll() {
  switch (SegmentType) {
    case TSegmentType::stPoint: fPoint1 = fPoint1.Round(); break;
    case TSegmentType::stLine:
      fPoint1 = fPoint1.Round();
      fPoint2 = fPoint2.Round();
      break;
    case TSegmentType::stQuadratic:
      if (!FirstPointVirtual()) fPoint1 = fPoint1.Round();
      fPoint2 = fPoint2.Round();
      if (!LastPointVirtual()) fPoint3 = fPoint3.Round();
      break;
    case TSegmentType::stCubic:
      fPoint1 = fPoint1.Round();
      fPoint2 = fPoint2.Round();
      fPoint3 = fPoint3.Round();
      fPoint4 = fPoint4.Round();
      break;
    default: break;
  }
}

void TContourSegment::RoundAllIncludingVirtual() {
  switch (SegmentType) {
    case TSegmentType::stQuadratic:
      fPoint1 = fPoint1.Round();
      fPoint2 = fPoint2.Round();
      fPoint3 = fPoint3.Round();
      break;
    default: RoundAll(); break;
  }
}

void TContourSegment::Pull() {
  auto pull = [](const TCoordinatePoint& p, const TCoordinatePoint& chordMid) {
    return TIntersecting::PointBetween(p, chordMid);
  };
  switch (SegmentType) {
    case TSegmentType::stQuadratic:
      fPoint2 = pull(fPoint2, TIntersecting::PointBetween(fPoint1, fPoint3));
      break;
    case TSegmentType::stCubic: {
      const TCoordinatePoint mid = TIntersecting::PointBetween(fPoint1, fPoint4);
      fPoint2 = pull(fPoint2, mid);
      fPoint3 = pull(fPoint3, mid);
      break;
    }
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Contour pairs

TContourPair& TContourPairs::Items(int aIndex) const {
  if (aIndex < 0 || aIndex >= Count())
    throw EListError(Format("Contour pair index out of range (%d, count %d)", {aIndex, Count()}));
  return *fItems[static_cast<size_t>(aIndex)];
}

void TContourPairs::Delete(int aIndex) {
  Items(aIndex);
  fItems.erase(fItems.begin() + aIndex);
}

TContourPair& TContourPairs::AddPair(const TContour* aContour1, const TContour* aContour2,
                                     TContourMatch aContourMatch) {
  fItems.push_back(std::make_unique<TContourPair>(aContour1, aContour2, aContourMatch));
  return *fItems.back();
}

TContourPairCount TContourPairs::CountAsContour1(const TContour* aContour) const {
  TContourPairCount result;
  for (const auto& pair : fItems) {
    if (pair->Contour1() != aContour) continue;
    if (pair->ContourMatch() == TContourMatch::cmThroughMaybe)
      ++result.CountMaybe;
    else
      ++result.CountSure;
  }
  return result;
}

bool TContourPairs::SecondContains(const TContour* aContour) const {
  return std::any_of(fItems.begin(), fItems.end(), [&](const auto& p) { return p->Contour2() == aContour; });
}

void TContourPairs::MarkForRemovalFirstContains(const TContour* aContour) {
  for (const auto& pair : fItems)
    if (pair->Contour1() == aContour) pair->MarkForRemoval();
}

void TContourPairs::RemoveMarked() {
  for (int i = Count() - 1; i >= 0; --i)
    if (fItems[static_cast<size_t>(i)]->MarkedForRemoval()) Delete(i);
}

void TContourPairs::FixCertains() {
  const bool anyInside = std::any_of(fItems.begin(), fItems.end(),
                                     [](const auto& p) { return p->ContourMatch() == TContourMatch::cmInside; });
  for (const auto& p : fItems) {
    if (p->ContourMatch() != TContourMatch::cmThroughDir) continue;
    for (const auto& q : fItems) {
      if (q->ContourMatch() != TContourMatch::cmInside || q->Contour1() != p->Contour2()) continue;
      for (const auto& r : fItems)
        if (r->ContourMatch() == TContourMatch::cmThroughMaybe && r->Contour1() == p->Contour1() &&
            r->Contour2() == q->Contour2())
          r->SetContourMatch(TContourMatch::cmThroughFine);
    }
    if (!anyInside) p->SetContourMatch(TContourMatch::cmThroughMaybe);
  }
}

}  // namespace qm
