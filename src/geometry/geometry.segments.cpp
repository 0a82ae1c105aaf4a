/*
 * Gives segments their end bearings, end tests and typed curves, and keeps the list of contour
 * pairs that records how contours nest or overlap. Pairs are added with a first verdict, which
 * FixCertains may then revise from the other pairs, changing what CountAsContour1 reports. Removal
 * takes two steps: pairs are marked while the list stays intact, then deleted together.
 */
#include "geometry/geometry.segments.h"

#include <algorithm>

#include "foundation/utils.exceptions.h"
#include "geometry/geometry.intersecting.h"
#include "geometry/outlinecontours.h"

namespace qm {

double TContourSegment::AngleAtStart() const {
  if (SegmentType == TSegmentType::stUndefined) return 0;
  // Points backwards, against the direction of travel: a line from (0, 0) to (10, 0) is measured
  // here from (10, 0) to (0, 0), but in AngleAtEnd from (0, 0) to (10, 0).
  return CoordinateAngleTo(PointCloseToStart(), Point1());
}

double TContourSegment::AngleAtEnd() const {
  if (SegmentType == TSegmentType::stUndefined) return 0;
  return CoordinateAngleTo(PointCloseToEnd(), LastPoint());
}

bool TContourSegment::PointIsFirst(const TCoordinatePoint& aPoint) const {
  return TIntersecting::SamePoint(Point1(), aPoint, 0.001);
}

bool TContourSegment::PointIsLast(const TCoordinatePoint& aPoint) const {
  return TIntersecting::SamePoint(LastPoint(), aPoint, 0.001);
}

TBezierQuadratic TContourSegment::ToBezierRecQuadratic() const {
  if (SegmentType != TSegmentType::stQuadratic) throw Exception(QStringLiteral("Wrong bezier curver type"));
  return {fPoint1, fPoint2, fPoint3};
}

TBezierCubic TContourSegment::ToBezierRecCubic() const {
  if (SegmentType != TSegmentType::stCubic) throw Exception(QStringLiteral("Wrong bezier curver type"));
  return {fPoint1, fPoint2, fPoint3, fPoint4};
}

// ---------------------------------------------------------------------------
// Contour pairs

TContourPair& TContourPairs::Items(int aIndex) const {
  CheckListIndex(aIndex, Count());
  return *fItems[static_cast<size_t>(aIndex)];
}

void TContourPairs::Delete(int aIndex) {
  // Called only for its index check, which raises before erase could get a bad position.
  Items(aIndex);
  fItems.erase(fItems.begin() + aIndex);
}

TContourPair& TContourPairs::AddPair(const TContour* aContour1, const TContour* aContour2,
                                     TContourMatch aContourMatch) {
  // Each pair has its own heap object, so the returned reference survives later growth of the list
  // and ends when this pair is deleted.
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
  // Backwards, since Delete moves later pairs down by one.
  for (int i = Count() - 1; i >= 0; --i)
    if (fItems[static_cast<size_t>(i)]->MarkedForRemoval()) Delete(i);
}

// Given A-B as cmThroughDir and B-C as cmInside, a doubtful A-C becomes cmThroughFine and so
// counts as sure. When the list has no cmInside pair at all, each cmThroughDir pair drops to
// cmThroughMaybe instead.
void TContourPairs::FixCertains() {
  // Taken once, as the loop below neither makes nor changes a cmInside pair.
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
