/*
 * Forwards the contour operations, with their arguments unchanged, to the merge function, the
 * stroke expander and the decoration decomposer.
 */
#include "overlap/contouroperations.h"

#include "outline/contouroperations.h"
#include "outline/glyphlayer.h"
#include "overlap/merge.qmoperation.h"
#include "overlap/pathdecorationdecomposerv2.h"
#include "overlap/strokeexpander.h"

namespace qm {

namespace {

class TOverlapContourOperations final : public IContourOperations {
 public:
  void ApplyMergeOperation(TOutlineElements& aElements, const TElementSelection& aSelection,
                           TMSIOperation aOperation, int aTimeout) override {
    // The qualified name reaches the free function; unqualified, the call would find this method
    // and recurse.
    qm::ApplyMergeOperation(aElements, aSelection, aOperation, aTimeout);
  }
  void ExpandStroke(const TContour* aContour, const TStrokeAttrs& aAttrs, TBezierCurve aBezierCurve,
                    TOutlineContours* aResult) override {
    TStrokeExpander::Expand(aContour, aAttrs, aBezierCurve, aResult);
  }
  void DecomposeDecorations(TGlyphLayerNew& aLayer) override { TPathDecorationDecomposerV2::DecomposeLayer(aLayer); }
};

}  // namespace

void InstallOverlapContourOperations() {
  // Static, so the pointer handed over stays valid after the return; a second call passes the same
  // object.
  static TOverlapContourOperations operations;
  InstallContourOperations(&operations);
}

}  // namespace qm
