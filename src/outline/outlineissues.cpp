/*
 * Runs the validation checks on a layer's outline and keeps their findings in lists that are
 * filled on first read. A read goes through Current(), which calls Calculate() when the cache is
 * stale; Whole() goes further and adds the pairwise checks if Calculate() left them out. Two flags
 * steer this: fFieldsCalculated says the lists can be read, fPairwiseSkipped says the pairwise
 * ones among them are empty because their checks did not run. The thresholds are process-wide
 * statics, so they have to be copied in before the first read that should obey them.
 */
#include "outline/outlineissues.h"

#include "foundation/applicationsettings.h"
#include "outline/glyphlayer.h"
#include "outline/outlinebase.h"

namespace qm {

bool TOutlineIssueSettings::LocalExtremeCoordinatesDetection = false;
bool TOutlineIssueSettings::DiagonalRedundantOnCurvePointsDetection = false;
bool TOutlineIssueSettings::DiagonalRedundantOffCurvePointsDetection = false;
double TOutlineIssueSettings::MaximumRedundantOnCurvePointsDistance = 0;
double TOutlineIssueSettings::MaximumRedundantOffCurvePointsDistance = 0;

// Touches only the static values: an issue cache that is already calculated keeps results found
// under the earlier settings until it is invalidated.
void CopyOutlineIssueSettingsFromApplication() {
  const TAppSettings& s = AppSettings();
  TOutlineValidationLimits::MaxNumberOfPoints = s.ValidationMaxNumberOfPoints;
  TOutlineValidationLimits::MaxNumberOfContours = s.ValidationMaxNumberOfContours;
  TOutlineValidationLimits::MaxNumberOfCompositeGlyphMembers = s.ValidationMaxNumberOfCompositeGlyphMembers;
  TOutlineIssueSettings::LocalExtremeCoordinatesDetection = s.LocalExtremeCoordinatesDetection;
  TOutlineIssueSettings::DiagonalRedundantOnCurvePointsDetection = s.DiagonalRedundantOnCurvePointsDetection;
  TOutlineIssueSettings::DiagonalRedundantOffCurvePointsDetection = s.DiagonalRedundantOffCurvePointsDetection;
  TOutlineIssueSettings::MaximumRedundantOnCurvePointsDistance = s.MaximumRedundantOnCurvePointsDistance;
  TOutlineIssueSettings::MaximumRedundantOffCurvePointsDistance = s.MaximumRedundantOffCurvePointsDistance;
}

// Empties the lists in place, so a reference obtained earlier from an accessor now shows an empty
// list. fPairwiseSkipped may keep its old value, because Calculate() sets it again before anything
// reads it.
void TOutlineIssues::Invalidate() {
  fFieldsCalculated = false;
  fIntersectingElements.Clear();
  fIntersectingContoursPoints.Clear();
  fIntersectingComponents.Clear();
  fIntersectingComponentsPoints.Clear();
  fDuplicateKnots.Clear();
  fOffCurveExtremePoints.Clear();
  fRedundantPoints.Clear();
  fSuspiciousPoints.Clear();
  fOneAndTwoPointsContours.Clear();
  fContoursWrongDirection.Clear();
  fContoursOverlapping.Clear();
  fDuplicateGlyphs.Clear();
  fEmptyComposites.Clear();
  fScaledComponents.Clear();
  fDuplicateContours.Clear();
}

TOutlineIssues& TOutlineIssues::Current() {
  if (!fFieldsCalculated) Calculate();
  return *this;
}

void TOutlineIssues::Calculate() {
  // The cache counts as current only once every check has run: a check that
  // raises leaves it stale (and empty), and the next read tries again.
  Invalidate();
  try {
    TOutlineBase& outline = fOwner->Outline();
    // The checks that compare every contour with every other one run here
    // only on outlines within the validation limits, which is what the
    // editor and the panels show; Whole() runs them for the edits that act
    // on their results.
    fPairwiseSkipped = !outline.AllowValidation();
    // When skipped, an empty pairwise list means "not checked", not "nothing found".
    if (!fPairwiseSkipped) CalculatePairwise(outline);
    outline.CheckDuplicateKnots(fDuplicateKnots);
    fDuplicateKnots.SortByIndex();
    outline.NeedsAddOnCurveExtremes(&fOffCurveExtremePoints, TOutlineIssueSettings::LocalExtremeCoordinatesDetection);
    fOffCurveExtremePoints.SortHorizontal();
    outline.CheckRedundantPoints(fRedundantPoints, fSuspiciousPoints,
                                 TOutlineIssueSettings::DiagonalRedundantOnCurvePointsDetection,
                                 TOutlineIssueSettings::DiagonalRedundantOffCurvePointsDetection,
                                 TOutlineIssueSettings::MaximumRedundantOnCurvePointsDistance,
                                 TOutlineIssueSettings::MaximumRedundantOffCurvePointsDistance);
    fRedundantPoints.SortByIndex();
    outline.NeedsRemoveContoursWithOneAndTwoPoints(fOneAndTwoPointsContours);
    fOneAndTwoPointsContours.SortByIndex();
    outline.CheckDuplicateCompositeGlyphs(fDuplicateGlyphs);
    fDuplicateGlyphs.SortByIndex();
    outline.CheckEmptyComposites(fEmptyComposites);
    fEmptyComposites.SortByIndex();
    outline.CheckScaledComponents(fScaledComponents);
    fScaledComponents.SortByIndex();
  } catch (...) {
    // Checks that finished before the exception have already filled their lists; clearing them
    // keeps partial results from being left behind.
    Invalidate();
    throw;
  }
  fFieldsCalculated = true;
}

// Relies on its lists being empty on entry: Calculate() has just cleared them, and Whole() calls
// it only when they were skipped. Exceptions are left to those two callers, which clear the cache.
void TOutlineIssues::CalculatePairwise(TOutlineBase& aOutline) {
  aOutline.CheckIntersectingElements(fIntersectingElements, fIntersectingComponents, &fIntersectingContoursPoints,
                                     &fIntersectingComponentsPoints);
  fIntersectingContoursPoints.SortHorizontal();
  fIntersectingComponentsPoints.SortHorizontal();
  aOutline.CheckContourDirection(fContoursWrongDirection, fContoursOverlapping);
  fContoursWrongDirection.SortByIndex();
  aOutline.CheckDuplicateContours(fDuplicateContours);
  fDuplicateContours.SortByIndex();
}

// For an outline beyond the limits, DuplicateContours() first gives an empty list; after Whole()
// the same accessor gives the full result, until the next Invalidate().
TOutlineIssues& TOutlineIssues::Whole() {
  // Must come first, since it refreshes a stale cache and thereby decides fPairwiseSkipped for the
  // present outline.
  Current();
  if (!fPairwiseSkipped) return *this;
  try {
    CalculatePairwise(fOwner->Outline());
  } catch (...) {
    // Drops the results of the other checks too, so the next read starts again from a full
    // calculation.
    Invalidate();
    throw;
  }
  // Cleared only after success, so that further calls return at once without repeating the checks.
  fPairwiseSkipped = false;
  return *this;
}

}  // namespace qm
