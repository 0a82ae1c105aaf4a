#pragma once
// Between outline contours (points with on-curve flags) and merge contours.
// Quadratic contours are mirrored in Y on the way in and back on the way
// out, so that each format's results keep its own outer-contour direction;
// their implied on-curve points are made explicit and, where they survive,
// made implied again.
#include <QSet>
#include <QString>

#include <vector>

#include "fontdata/fontdata.types.h"
#include "geometry/geometry.contourlist.h"
#include "geometry/outlinecontours.h"
#include "overlap/merge.model.h"
#include "overlap/merge.pipeline.h"

namespace qm {

// Keys "Round(2X):Round(2Y)" of the implied points added during one pass.
using TImpliedPointKeys = QSet<QString>;
using TOutlineContourRefs = std::vector<TContour*>;  // not owning

merge::TMergeOperation MSIOperationToMergeOperation(TMSIOperation aOperation);
QString ImpliedPointKey(double X, double Y);

// Null for a contour that gives no segments.
std::unique_ptr<merge::TContour> QuadraticContourToMerge(const TContour& aContour, int aId,
                                                         TImpliedPointKeys* aImpliedKeys);
std::unique_ptr<merge::TContour> CubicContourToMerge(const TContour& aContour, int aId);
std::unique_ptr<TContour> MergeContourToOutline(const merge::TContour& aContour, TBezierCurve aKind,
                                                const TImpliedPointKeys* aImpliedKeys);

// The contour at position i gets Id aIdBase + i; contours giving nothing are left out.
merge::TContourList OutlineContoursToMerge(const TOutlineContourRefs& aContours, int aIdBase,
                                           TImpliedPointKeys* aImpliedKeys, TBezierCurve aKind);
TOutlineContours MergeContoursToOutline(const merge::TContourList& aList, TBezierCurve aKind,
                                        const TImpliedPointKeys* aImpliedKeys);
void FilterContoursByCurveKind(const TOutlineContourRefs& aContours, TBezierCurve aKind, TOutlineContourRefs& aOut);

}  // namespace qm
