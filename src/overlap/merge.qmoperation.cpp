/*
 * Applies a boolean operation to the closed paths of an outline and replaces them with the result.
 * The selection divides the paths into subjects and clips, which are converted, run through the
 * merge pipeline and converted back. The paths that took part are remembered in a set, which
 * serves both to detect an unchanged result and to mark what is to be deleted. An empty result
 * deletes nothing.
 */
#include "overlap/merge.qmoperation.h"

#include <set>

#include "overlap/merge.pipeline.h"
#include "overlap/merge.qmadapter.h"

namespace qm {

// Appends closed paths whose selection state equals aSelected. An index past the end of
// aSelectedSet counts as unselected, and elements that are not paths are passed over.
void CollectClosedPathContours(const TOutlineElements& aElements, const std::vector<bool>& aSelectedSet,
                               bool aSelected, std::vector<TOutlinePath*>& aOut) {
  for (int i = 0; i < aElements.Count(); ++i) {
    const bool selected = static_cast<size_t>(i) < aSelectedSet.size() && aSelectedSet[static_cast<size_t>(i)];
    if (selected != aSelected) continue;
    TOutlinePath* path = nullptr;
    if (!aElements.ElementAsPath(i, path) || path == nullptr) continue;
    if (path->Contour().Closed()) aOut.push_back(path);
  }
}

namespace {

// The pointers lead into the paths themselves, so they must not be used once the paths are
// deleted.
TOutlineContourRefs ContoursOf(const std::vector<TOutlinePath*>& aPaths, TBezierCurve aKind) {
  TOutlineContourRefs result;
  for (TOutlinePath* p : aPaths)
    if (p->Contour().BezierCurve() == aKind) result.push_back(&p->Contour());
  return result;
}

void AddPathsOfKind(const std::vector<TOutlinePath*>& aPaths, TBezierCurve aKind, std::set<TOutlinePath*>& aUsed) {
  for (TOutlinePath* p : aPaths)
    if (p->Contour().BezierCurve() == aKind) aUsed.insert(p);
}

// The rebuilt contours are the used paths' as they stand, point for point
// and in their order (a zero and a minus zero alike): the operation met
// nothing to join or cut, and the outline is best left as it is.
bool SameAsUsed(const TOutlineElements& aElements, const std::set<TOutlinePath*>& aUsed,
                const TOutlineContours& aResult) {
  // Advances for used paths alone: with elements 0 and 2 used, they are compared with results 0
  // and 1.
  int next = 0;
  for (int i = 0; i < aElements.Count(); ++i) {
    TOutlinePath* path = nullptr;
    if (!aElements.ElementAsPath(i, path) || path == nullptr || aUsed.count(path) == 0) continue;
    if (next >= aResult.Count()) return false;
    const TContour& was = path->Contour();
    const TContour& is = aResult.Items(next++);
    if (was.Count() != is.Count() || was.Closed() != is.Closed() || was.BezierCurve() != is.BezierCurve()) return false;
    for (int p = 0; p < was.Count(); ++p) {
      const TTrueTypePoint& a = *was.Items(p);
      const TTrueTypePoint& b = *is.Items(p);
      if (a.Coordinate.X != b.Coordinate.X || a.Coordinate.Y != b.Coordinate.Y || a.OnCurve != b.OnCurve) return false;
    }
  }
  // Results left over mean that the operation added contours.
  return next == aResult.Count();
}

}  // namespace

void ApplyMergeOperation(TOutlineElements& aElements, const TElementSelection& aSelection, TMSIOperation aOperation,
                         int /*aTimeout*/) {
  std::vector<bool> selectedSet(static_cast<size_t>(aElements.Count()));
  for (int i = 0; i < aElements.Count(); ++i) selectedSet[static_cast<size_t>(i)] = aSelection.SelectionExists(i);

  std::vector<TOutlinePath*> subject;
  std::vector<TOutlinePath*> clip;
  // A union joins the selected paths with one another and leaves the rest alone. The other
  // operations act on the unselected paths, with the selected ones as clips.
  if (aOperation == TMSIOperation::opUnion) {
    CollectClosedPathContours(aElements, selectedSet, true, subject);
  } else {
    CollectClosedPathContours(aElements, selectedSet, false, subject);
    CollectClosedPathContours(aElements, selectedSet, true, clip);
  }
  if (subject.empty()) return;

  merge::TMergeOptions options = merge::TMergeOptions::Default();
  options.Operation = MSIOperationToMergeOperation(aOperation);
  options.FillRule = merge::TMergeFillRule::mfrNonZero;

  bool anyQuadratic = false;
  bool anyCubic = false;
  for (const auto* list : {&subject, &clip})
    for (const TOutlinePath* p : *list)
      (p->Contour().BezierCurve() == TBezierCurve::bcQuadraticTTF ? anyQuadratic : anyCubic) = true;
  // The pipeline runs separately for each kind, so quadratic and cubic paths would never meet in
  // it. Converting them all to cubic lets them take part in one run.
  if (anyQuadratic && anyCubic)
    for (const auto* list : {&subject, &clip})
      for (TOutlinePath* p : *list) p->SetBezierCurve(TBezierCurve::bcCubicCFF, 1.0);

  TOutlineContours result;
  std::set<TOutlinePath*> used;
  for (const TBezierCurve kind : {TBezierCurve::bcQuadraticTTF, TBezierCurve::bcCubicCFF}) {
    const TOutlineContourRefs subjectOfKind = ContoursOf(subject, kind);
    if (subjectOfKind.empty()) continue;
    const TOutlineContourRefs clipOfKind = ContoursOf(clip, kind);
    TImpliedPointKeys keys;
    // The same set has to serve both conversions of this pass: it is filled on the way in and read
    // on the way out.
    TImpliedPointKeys* implied = kind == TBezierCurve::bcQuadraticTTF ? &keys : nullptr;
    const merge::TContourList subjectM = OutlineContoursToMerge(subjectOfKind, 0, implied, kind);
    // Clip Ids continue after the subject Ids, as the pipeline needs them unique across both
    // lists: 3 subjects and 2 clips get 0 to 2 and 3 to 4.
    const merge::TContourList clipM =
        OutlineContoursToMerge(clipOfKind, static_cast<int>(subjectOfKind.size()), implied, kind);
    const merge::TContourRefs clipRefs = merge::Refs(clipM);
    const auto snapshot = merge::RunMergePipeline(merge::Refs(subjectM), &clipRefs, options);
    // Counts all collected paths of this kind, including those that left no trace in the result,
    // so that clips and swallowed shapes are removed too.
    AddPathsOfKind(subject, kind, used);
    AddPathsOfKind(clip, kind, used);
    if (!snapshot->RebuiltContours.empty())
      result.AddContours(MergeContoursToOutline(snapshot->RebuiltContours, kind, implied));
  }
  // An intersection of shapes that do not overlap ends here, with its paths still in the outline.
  if (result.IsEmpty()) return;
  // Contours of one kind (none converted above) that came back as they were.
  if (!(anyQuadratic && anyCubic) && SameAsUsed(aElements, used, result)) return;

  // Marking leaves the indices as they are; the removal follows in one go.
  for (int i = aElements.Count() - 1; i >= 0; --i) {
    TOutlinePath* path = nullptr;
    if (aElements.ElementAsPath(i, path) && path != nullptr && used.count(path) > 0) path->MarkForDeletion();
  }
  aElements.DeleteMarkedElements();
  // The result holds newly built contours that do not depend on the deleted paths, so it can be
  // added after them.
  aElements.AddContours(result);
}

}  // namespace qm
