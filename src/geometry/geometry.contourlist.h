#pragma once
// The contours of one outline gathered into one owning list, so that
// whole-outline questions can be asked of it: boxes of four kinds,
// transforms, copies and the outline as one SVG path element.
#include <QString>

#include <memory>
#include <vector>

#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.types.h"
#include "geometry/geometry.segments.h"
#include "geometry/outlinecontours.h"

namespace qm {

class TOutlineContours {
 public:
  TOutlineContours() = default;
  // A view (aOwnsObjects false) holds contours that belong to others and
  // never frees them.
  explicit TOutlineContours(bool aOwnsObjects) : fOwnsObjects(aOwnsObjects) {}
  ~TOutlineContours() { Clear(); }
  TOutlineContours(const TOutlineContours&) = delete;
  TOutlineContours& operator=(const TOutlineContours&) = delete;
  TOutlineContours(TOutlineContours&& aOther) noexcept
      : fItems(std::move(aOther.fItems)), fOwnsObjects(aOther.fOwnsObjects) {
    aOther.fItems.clear();
  }
  TOutlineContours& operator=(TOutlineContours&& aOther) noexcept;

  bool OwnsObjects() const { return fOwnsObjects; }

  int Count() const { return static_cast<int>(fItems.size()); }
  bool IsEmpty() const { return fItems.empty(); }
  // Index checked; raises EListError.
  TContour& Items(int aIndex) const;
  TContour& operator[](int aIndex) const { return Items(aIndex); }
  // Takes ownership (unless the list is a view).
  TContour& Add(std::unique_ptr<TContour> aContour);
  // Adds a contour that stays its owner's; views only.
  TContour& AddReference(TContour& aContour);
  // Frees the contour (unless the list is a view).
  void Delete(int aIndex);
  void Clear();

  // A copy of aSource (curve kind, closed flag, points and node ids).
  TContour& AddDuplicateFrom(const TContour& aSource);
  void AddContours(const TOutlineContours& aOutlineContours);
  void Assign(const TOutlineContours& Source);

  // True for an empty list.
  bool AllBezierCurves(TBezierCurve aValue) const;
  void TransMatrix(const TCM& aTransformationMatrix);

  // Boxes of one contour.
  TDoubleRect CalculateGlyfBoundingBox(int ContourIndex) const;
  TDoubleRect CalculateVisualBoundingBox(int ContourIndex) const;
  TDoubleRect VisualBoundingBoxSkewed(int aIndex, const TSkewRecord& aSkewRecord) const;
  // Boxes of the outline; (0, 0, 0, 0) when no contour counts.
  TDoubleRect CalculateContourGlyfBoundings() const;
  TDoubleRect CalculateContourOnBoundings() const;
  // Over the contours of more than one point.
  TDoubleRect CalculateContourVisualBoundings() const;
  // Skewed about the origin by aAngle (radians), over contours of more than two points.
  TDoubleRect CalculateContourRevSlantedBoundings(double aAngle) const;
  // aAngle in degrees.
  TBoundingRects CalcBoundings(double aAngle) const;
  // The curve box of the contours aIndex .. aIndex + aCount - 1 of more than
  // two points (0, 0 means the whole list); false, leaving aBoundingBox as it
  // is, for a range outside the list or without such a contour.
  bool VisualBoundingBoxRange(TDoubleRect& aBoundingBox, int aIndex, int aCount) const;
  // The same skewed by aAngleX (radians) about the centre of the unskewed box.
  bool VisualBoundingBoxRangeSkewed(TDoubleRect& aBoundingBox, int aIndex, int aCount, double aAngleX) const;

  // One SVG path element of all contours; aFill, when given, is written
  // as it is before the closing "/>".
  QString ToPath(bool aSingleLine, const QString& aFill) const;

 private:
  bool RangeOf(int aIndex, int aCount, int& aFirst, int& aLast) const;

  std::vector<std::unique_ptr<TContour>> fItems;
  bool fOwnsObjects = true;
};

}  // namespace qm
