#pragma once
// The contour work a layer hands to overlap removal and stroking: boolean
// operations on its path elements, the expansion of one stroked path, and its
// path decorations turned into outline points. overlap/ implements it
// (overlap/contouroperations.cpp) and installs it while the program's units
// register, before main, so every program that links overlap has it.
#include "fontdata/fontdata.types.h"

namespace qm {

class TContour;
class TElementSelection;
class TGlyphLayerNew;
class TOutlineContours;
class TOutlineElements;
struct TStrokeAttrs;

class IContourOperations {
 public:
  virtual ~IContourOperations() = default;
  // Union of the selected closed paths; otherwise the unselected closed paths
  // are the subject and the selected ones the clip. Errors pass on, the
  // elements untouched.
  virtual void ApplyMergeOperation(TOutlineElements& aElements, const TElementSelection& aSelection,
                                   TMSIOperation aOperation, int aTimeout) = 0;
  // Appends the outline contours the pen covers along aContour, of curve kind
  // aBezierCurve, under the stroke schedule in force on this thread.
  virtual void ExpandStroke(const TContour* aContour, const TStrokeAttrs& aAttrs, TBezierCurve aBezierCurve,
                            TOutlineContours* aResult) = 0;
  // Replaces the layer's placeable decorations by outline points; those that
  // cannot be placed stay.
  virtual void DecomposeDecorations(TGlyphLayerNew& aLayer) = 0;
};

void InstallContourOperations(IContourOperations* aOperations);
// The installed operations; raises an error when none are (a program that
// does not link overlap/).
IContourOperations& ContourOperations();

}  // namespace qm
