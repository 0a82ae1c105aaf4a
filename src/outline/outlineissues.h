#pragma once
// The cached results of the outline validation checks of one layer. The
// cache runs every check once on the first read and keeps the results until
// its owner invalidates it; the settings the checks run with are
// process-wide values that the application copies in.
#include "foundation/utils.exceptions.h"
#include "geometry/coordinatelist.h"
#include "geometry/geometry.pointselection.h"
#include "geometry/geometry.selections.h"

namespace qm {

class TBaseGlyphLayer;
class TOutlineBase;

// The checks' settings; they start at 0 and false until the application
// copies its settings in (CopyOutlineIssueSettingsFromApplication).
struct TOutlineIssueSettings {
  static bool LocalExtremeCoordinatesDetection;
  static bool DiagonalRedundantOnCurvePointsDetection;
  static bool DiagonalRedundantOffCurvePointsDetection;
  static double MaximumRedundantOnCurvePointsDistance;
  static double MaximumRedundantOffCurvePointsDistance;
};

// Copies the eight validation values of the application settings into the
// issue settings and the outline's validation limits, as the editor does at
// start-up and whenever the options change; headless entry points call it too.
void CopyOutlineIssueSettingsFromApplication();

class TOutlineIssues : public TObjectEx {
 public:
  explicit TOutlineIssues(TBaseGlyphLayer* aOwner) : fOwner(aOwner) {}

  // Stale: every list empty until the next read.
  void Invalidate();
  bool Calculated() const { return fFieldsCalculated; }
  // The lists read: the checks that compare every contour with every other
  // one (intersections, directions and overlaps, duplicate contours) are run
  // only on an outline within the validation limits (AllowValidation). The
  // edits that act on their results (overlap removal, joins, the overlap
  // flag of a glyph record) read them through Whole(), which runs them on
  // any outline.
  TOutlineIssues& Whole();

  TElementSelection& IntersectingElements() { return Current().fIntersectingElements; }
  TCoordinateList& IntersectingContoursPoints() { return Current().fIntersectingContoursPoints; }
  TElementSelection& IntersectingComponents() { return Current().fIntersectingComponents; }
  TCoordinateList& IntersectingComponentsPoints() { return Current().fIntersectingComponentsPoints; }
  TPointSelection& DuplicateKnots() { return Current().fDuplicateKnots; }
  TCoordinateList& OffCurveExtremePoints() { return Current().fOffCurveExtremePoints; }
  TPointSelection& RedundantPoints() { return Current().fRedundantPoints; }
  TPointSelection& SuspiciousPoints() { return Current().fSuspiciousPoints; }
  TElementSelection& OneAndTwoPointsContours() { return Current().fOneAndTwoPointsContours; }
  TElementSelection& ContoursWrongDirection() { return Current().fContoursWrongDirection; }
  TElementSelection& ContoursOverlapping() { return Current().fContoursOverlapping; }
  TElementSelection& DuplicateGlyphs() { return Current().fDuplicateGlyphs; }
  TElementSelection& EmptyComposites() { return Current().fEmptyComposites; }
  TElementSelection& ScaledComponents() { return Current().fScaledComponents; }
  TElementSelection& DuplicateContours() { return Current().fDuplicateContours; }

 private:
  TOutlineIssues& Current();
  void Calculate();
  void CalculatePairwise(TOutlineBase& aOutline);

  TBaseGlyphLayer* fOwner;
  bool fFieldsCalculated = false;
  bool fPairwiseSkipped = false;
  TElementSelection fIntersectingElements;
  TCoordinateList fIntersectingContoursPoints;
  TElementSelection fIntersectingComponents;
  TCoordinateList fIntersectingComponentsPoints;
  TPointSelection fDuplicateKnots;
  TCoordinateList fOffCurveExtremePoints;
  TPointSelection fRedundantPoints;
  TPointSelection fSuspiciousPoints;
  TElementSelection fOneAndTwoPointsContours;
  TElementSelection fContoursWrongDirection;
  TElementSelection fContoursOverlapping;
  TElementSelection fDuplicateGlyphs;
  TElementSelection fEmptyComposites;
  TElementSelection fScaledComponents;
  TElementSelection fDuplicateContours;
};

}  // namespace qm
