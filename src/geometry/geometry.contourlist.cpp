/*
 * Keeps the contours of an outline in a vector of unique_ptr, in one of two modes told apart by
 * fOwnsObjects: an owning list frees its contours, a view only borrows them. A unique_ptr would
 * delete a borrowed contour, so removal from a view has to go through release, and the two adding
 * methods each refuse the wrong mode. Copies are added through Add and therefore need an owning
 * list. The box queries over several contours hand a filter and a box function to UnionOver, which
 * merges the boxes of the contours that pass.
 */
#include "geometry/geometry.contourlist.h"

#include <numbers>

#include "foundation/utils.exceptions.h"
#include "geometry/geometry.intersecting.h"

namespace qm {

// The list being const does not make its contours const: callers get a modifiable contour even
// from a const list.
TContour& TOutlineContours::Items(int aIndex) const {
  CheckListIndex(aIndex, Count());
  return *fItems[static_cast<size_t>(aIndex)];
}

TContour& TOutlineContours::Add(std::unique_ptr<TContour> aContour) {
  if (!fOwnsObjects) throw EListError(QStringLiteral("A contour view cannot take ownership of a contour"));
  fItems.push_back(std::move(aContour));
  return *fItems.back();
}

TContour& TOutlineContours::AddReference(TContour& aContour) {
  if (fOwnsObjects) throw EListError(QStringLiteral("An owning contour list cannot hold a borrowed contour"));
  // The unique_ptr holds a borrowed address here, so it must be released before it is destroyed;
  // Clear and Delete do this.
  fItems.emplace_back(&aContour);
  return aContour;
}

TOutlineContours& TOutlineContours::operator=(TOutlineContours&& aOther) noexcept {
  if (this != &aOther) {
    // Clear must run before fOwnsObjects is overwritten, since the old mode decides whether the
    // present contours are freed or merely released.
    Clear();
    fItems = std::move(aOther.fItems);
    fOwnsObjects = aOther.fOwnsObjects;
    aOther.fItems.clear();
  }
  return *this;
}

void TOutlineContours::Clear() {
  // Releasing leaves null pointers behind, so the erase that follows deletes nothing that belongs
  // to others.
  if (!fOwnsObjects)
    for (auto& c : fItems) c.release();
  fItems.clear();
}

void TOutlineContours::Delete(int aIndex) {
  // Called only for its index check, which raises before anything has been changed.
  Items(aIndex);
  if (!fOwnsObjects) fItems[static_cast<size_t>(aIndex)].release();
  fItems.erase(fItems.begin() + aIndex);
}

TContour& TOutlineContours::AddDuplicateFrom(const TContour& aSource) {
  // The curve kind given here is provisional, as Assign takes over the kind of aSource.
  auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
  contour->Assign(aSource);
  return Add(std::move(contour));
}

void TOutlineContours::AddContours(const TOutlineContours& aOutlineContours) {
  // Counted first, so that adding a list to itself copies it once.
  const int count = aOutlineContours.Count();
  for (int i = 0; i < count; ++i) AddDuplicateFrom(aOutlineContours.Items(i));
}

void TOutlineContours::Assign(const TOutlineContours& Source) {
  // Clear would otherwise destroy the contours that are about to be copied.
  if (&Source == this) return;
  Clear();
  AddContours(Source);
}

bool TOutlineContours::AllBezierCurves(TBezierCurve aValue) const {
  for (const auto& c : fItems)
    if (c->BezierCurve() != aValue) return false;
  return true;
}

void TOutlineContours::TransMatrix(const TCM& aTransformationMatrix) {
  for (const auto& c : fItems) c->TransMatrix(aTransformationMatrix);
}

TDoubleRect TOutlineContours::CalculateGlyfBoundingBox(int ContourIndex) const {
  return Items(ContourIndex).CalculateFullBoundingBox();
}

TDoubleRect TOutlineContours::CalculateVisualBoundingBox(int ContourIndex) const {
  return Items(ContourIndex).CalculateVisualBoundingBox();
}

TDoubleRect TOutlineContours::VisualBoundingBoxSkewed(int aIndex, const TSkewRecord& aSkewRecord) const {
  return Items(aIndex).VisualBoundingBoxSkewed(aSkewRecord);
}

namespace {
// The union of aBoxOf over the contours that aCounts, the first one starting it.
template <class Counts, class BoxOf>
bool UnionOver(const std::vector<std::unique_ptr<TContour>>& aItems, int aFirst, int aLast, Counts aCounts,
               BoxOf aBoxOf, TDoubleRect& aBox) {
  // The first counted box replaces aBox instead of being merged with it. Merging with an all-zero
  // box would pull the result to the origin: x ranges 100..200 and 300..400 must give 100..400,
  // not 0..400. If nothing counts, aBox is left untouched. An empty list arrives with aLast = -1
  // and skips the loop.
  bool any = false;
  for (int i = aFirst; i <= aLast; ++i) {
    const TContour& c = *aItems[static_cast<size_t>(i)];
    if (!aCounts(c)) continue;
    const TDoubleRect box = aBoxOf(c);
    aBox = any ? TIntersecting::MergeBoundingBoxes(aBox, box) : box;
    any = true;
  }
  return any;
}

bool AnyContour(const TContour&) { return true; }
bool MoreThanOnePoint(const TContour& c) { return c.Count() > 1; }
bool MoreThanTwoPoints(const TContour& c) { return c.Count() > 2; }
}  // namespace

TDoubleRect TOutlineContours::CalculateContourGlyfBoundings() const {
  TDoubleRect box;
  UnionOver(fItems, 0, Count() - 1, AnyContour, [](const TContour& c) { return c.CalculateFullBoundingBox(); }, box);
  return box;
}

TDoubleRect TOutlineContours::CalculateContourOnBoundings() const {
  TDoubleRect box;
  UnionOver(fItems, 0, Count() - 1, AnyContour, [](const TContour& c) { return c.CalculateBoundingBoxOn(); }, box);
  return box;
}

TDoubleRect TOutlineContours::CalculateContourVisualBoundings() const {
  TDoubleRect box;
  UnionOver(fItems, 0, Count() - 1, MoreThanOnePoint,
            [](const TContour& c) { return c.CalculateVisualBoundingBox(); }, box);
  return box;
}

TDoubleRect TOutlineContours::CalculateContourRevSlantedBoundings(double aAngle) const {
  TSkewRecord skew;
  skew.PerformPoint = {0, 0};
  skew.AngleX = aAngle;
  skew.AngleY = 0;
  TDoubleRect box;
  UnionOver(fItems, 0, Count() - 1, MoreThanTwoPoints,
            [&](const TContour& c) { return c.VisualBoundingBoxSkewed(skew); }, box);
  return box;
}

TBoundingRects TOutlineContours::CalcBoundings(double aAngle) const {
  TBoundingRects result;
  result.BoundingBoxPoint = CalculateContourGlyfBoundings();
  result.BoundingBoxInk = CalculateContourVisualBoundings();
  result.BoundingBoxOn = CalculateContourOnBoundings();
  // An upright angle reuses the ink box, which admits contours of two points, while the skewed box
  // asks for more than two. The angle arrives in degrees and is turned into radians for the skew.
  result.BoundingBoxRevSlanted = SameValueLoose(aAngle, 0)
                                     ? result.BoundingBoxInk
                                     : CalculateContourRevSlantedBoundings(aAngle * std::numbers::pi / 180);
  return result;
}

bool TOutlineContours::RangeOf(int aIndex, int aCount, int& aFirst, int& aLast) const {
  // On an empty list aCount remains 0 here and the next test rejects it.
  if (aIndex == 0 && aCount == 0) aCount = Count();
  // The sum is formed in 64 bits so that a huge aCount cannot overflow. In a list of 5, index 2
  // with count 3 gives 2..4, whereas count 4 fails because 6 > 5.
  if (aIndex < 0 || aCount <= 0 || int64_t(aIndex) + aCount > Count()) return false;
  aFirst = aIndex;
  aLast = aIndex + aCount - 1;
  return true;
}

bool TOutlineContours::VisualBoundingBoxRange(TDoubleRect& aBoundingBox, int aIndex, int aCount) const {
  int first = 0, last = 0;
  if (!RangeOf(aIndex, aCount, first, last)) return false;
  // Collected in a local box, so the caller's box is written on success alone.
  TDoubleRect box;
  if (!UnionOver(fItems, first, last, MoreThanTwoPoints,
                 [](const TContour& c) { return c.CalculateVisualBoundingBox(); }, box))
    return false;
  aBoundingBox = box;
  return true;
}

bool TOutlineContours::VisualBoundingBoxRangeSkewed(TDoubleRect& aBoundingBox, int aIndex, int aCount,
                                                    double aAngleX) const {
  TDoubleRect plain;
  // The unskewed pass comes first because it both validates the range and supplies the centre to
  // skew about.
  if (!VisualBoundingBoxRange(plain, aIndex, aCount)) return false;
  if (aAngleX == 0) {
    aBoundingBox = plain;
    return true;
  }
  int first = 0, last = 0;
  // The result needs no test: the same arguments already passed inside VisualBoundingBoxRange.
  RangeOf(aIndex, aCount, first, last);
  TSkewRecord skew;
  skew.PerformPoint = plain.CenterPoint();
  skew.AngleX = aAngleX;
  skew.AngleY = 0;
  TDoubleRect box;
  if (!UnionOver(fItems, first, last, MoreThanTwoPoints,
                 [&](const TContour& c) { return c.VisualBoundingBoxSkewed(skew); }, box))
    return false;
  aBoundingBox = box;
  return true;
}

QString TOutlineContours::ToPath(bool aSingleLine, const QString& aFill) const {
  QString data;
  for (const auto& c : fItems) {
    const QString path = c->ToPath(aSingleLine);
    // Skipping empty paths keeps stray separators out of the data; the blank is written only
    // between two paths that have content.
    if (path.isEmpty()) continue;
    if (!data.isEmpty()) data += QLatin1Char(' ');
    data += path;
  }
  QString result = QStringLiteral("<path d=\"") + data + QLatin1Char('"');
  if (aFill.isEmpty())
    result += QStringLiteral(" />");
  else
    result += QLatin1Char(' ') + aFill + QStringLiteral("/>");
  return result;
}

}  // namespace qm
