// The contour operations outline's layers run, done by the merge engine, the
// stroke expander and the decoration decomposer, installed into outline/ while
// the units register. CMakeLists.txt keeps this unit in every program that
// links overlap, though nothing calls it by name.
#include "foundation/utils.initializer.h"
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
    qm::ApplyMergeOperation(aElements, aSelection, aOperation, aTimeout);
  }
  void ExpandStroke(const TContour* aContour, const TStrokeAttrs& aAttrs, TBezierCurve aBezierCurve,
                    TOutlineContours* aResult) override {
    TStrokeExpander::Expand(aContour, aAttrs, aBezierCurve, aResult);
  }
  void DecomposeDecorations(TGlyphLayerNew& aLayer) override { TPathDecorationDecomposerV2::DecomposeLayer(aLayer); }
};

// Installed on registration rather than at Initialize: the test programs run
// no initializers and still merge and stroke.
void ContourOperationsInitializer(TInitializerEvent aEvent) {
  static TOverlapContourOperations operations;
  if (aEvent == TInitializerEvent::ieRegister) InstallContourOperations(&operations);
}

}  // namespace

}  // namespace qm

// The symbol the linker is told to keep (src/overlap/CMakeLists.txt).
extern "C" const bool qm_overlap_contour_operations = qm::RegisterUnitInitializer(&qm::ContourOperationsInitializer);
