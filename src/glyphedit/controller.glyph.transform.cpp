// The transform panel's operations on the selection of the glyph window: the
// geometry it shows and the typed position, scale, rotation and skew, each one
// undoable edit of the selected points or elements.
#include <algorithm>
#include <cmath>

#include "document/glyphcontainer.h"
#include "document/referenceartwork.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/glyphselectionhelperbase.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayerselection.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"

namespace qm {

namespace {
using SM = TElementSelectionMode;

// The largest skew typed in the panel: 80 degrees.
constexpr double kMaxSkew = 1.3962634016;

// Zero scales stand for nothing measured; CalcSelectionMetrics replaces them once it has artwork
// with an image, or selected elements or points, to describe.
TSelectionMetrics ZeroMetrics() {
  TSelectionMetrics m;
  m.ScaleX = m.ScaleY = 0;
  return m;
}

// Takes absolute differences because either edge may hold the larger value: Top 700 and Bottom 0
// give a height of 700.
void FillFromRect(TSelectionMetrics& aMetrics, const TDoubleRect& aRect, TWorkingPoint aWorkingPoint) {
  aMetrics.WorkingPoint = DoubleRectWorkingPoint(aRect, aWorkingPoint);
  aMetrics.Width = std::fabs(aRect.Right - aRect.Left);
  aMetrics.Height = std::fabs(aRect.Bottom - aRect.Top);
}
}  // namespace

// Selected artwork takes precedence over the layer's selection. The box supplies position and
// size, while scale, angle and skew come from a matrix where the selected object has one.
TSelectionMetrics TControllerGlyph::CalcSelectionMetrics(TWorkingPoint aWorkingPoint) {
  TSelectionMetrics result = ZeroMetrics();
  if (ArtworkSelectionValid()) {
    if (!fSelectedArtworkItem->HasImage()) return result;
    FillFromRect(result, ArtworkBounds(fSelectedArtworkItem, fSelectedArtworkItem->Matrix()), aWorkingPoint);
    double tx = 0, ty = 0;
    // The matrix's translation is discarded; the position shown is the chosen working point of the
    // bounds.
    DecomposeMatrix(fSelectedArtworkItem->Matrix(), tx, ty, result.ScaleX, result.ScaleY, result.Angle, result.SkewX);
    result.Valid = true;
    return result;
  }
  TBaseGlyphLayer* layer = ValidGlyph() ? ActiveLayer() : nullptr;
  if (layer == nullptr) return result;
  TGlyphLayerSelection& selection = layer->Selection();
  switch (layer->SelectionMode()) {
    case SM::smElement: {
      result.Valid = selection.ElementSelection().Count() > 0;
      FillFromRect(result, layer->SelectionBoundingBoxes().Elements(), aWorkingPoint);
      // Paths and groups of elements have no common matrix to read, so they show scale 1. Just a
      // single selected component replaces this with the values of its own matrix.
      result.ScaleX = result.ScaleY = 1;
      TOutlineComponent* component = nullptr;
      // The count is tested first, since item 0 is read in the next condition.
      if (selection.ElementSelection().Count() == 1 &&
          layer->Outline().Elements().ElementAsComponent(selection.ElementSelection()[0].ElementIndex, component) &&
          component != nullptr) {
        double tx = 0, ty = 0;
        DecomposeMatrix(component->Component().Matrix(), tx, ty, result.ScaleX, result.ScaleY, result.Angle,
                        result.SkewX);
      }
      break;
    }
    case SM::smPoint:
      result.Valid = selection.PointSelection().Count() > 0;
      FillFromRect(result, layer->SelectionBoundingBoxes().Point(), aWorkingPoint);
      result.ScaleX = result.ScaleY = 1;
      break;
    // Other selection modes keep the zero metrics.
    default: break;
  }
  return result;
}

// Shared by the position, scale, rotation and skew methods, which pass neutral values (scale 1,
// angle 0) for what they leave alone. The perform point is the fixed point of the transform, or
// the point to be moved when a position is typed.
void TControllerGlyph::ApplyTransform(double aPosX, double aPosY, double aScaleX, double aScaleY, double aRotate,
                                      double aSkewX, double aSkewY, const TCoordinatePoint& aPerformPoint,
                                      TTransformAction aTransformAction) {
  TBaseGlyphLayer* layer = ValidGlyph() ? ActiveLayer() : nullptr;
  if (layer == nullptr) return;
  TCM matrix = MatrixIdentity();
  const TCoordinatePoint p = aPerformPoint;
  if (aTransformAction == TTransformAction::taPos) {
    // The typed position is absolute, so the move is its distance from the perform point: typing
    // (120, 50) for a point at (100, 50) moves by (20, 0).
    MatrixTranslate(matrix, aPosX - p.X, aPosY - p.Y);
  } else {
    // The last call acts first on a point: the pivot goes to the origin, then skew, rotation and
    // scale apply, then it goes back. Scaling by 2 about x = 100 takes x = 150 to 50, 100 and
    // finally 200. Reordering these calls changes the result.
    MatrixTranslate(matrix, p.X, p.Y);
    MatrixScale(matrix, aScaleX, aScaleY);
    MatrixRotate(matrix, aRotate);
    MatrixSkew(matrix, aSkewX, aSkewY);
    MatrixTranslate(matrix, -p.X, -p.Y);
  }
  if (layer->SelectionMode() == SM::smPoint) {
    fSelection.GlyphTransformSelectedPoints(QStringLiteral("Transform Points"), matrix);
    return;
  }
  // With no element selected the transform applies to all of them, and they stay selected
  // afterwards. Point mode has returned above without such a step.
  if (layer->Selection().ElementSelection().Count() == 0) {
    BeginFontUpdate();
    layer->Selection().SelectAllElements();
    EndFontUpdate();
  }
  fSelection.GlyphTransformSelectedElements(aTransformAction == TTransformAction::taRotate
                                                ? QStringLiteral("Rotate Elements")
                                                : QStringLiteral("Transform Elements"),
                                            matrix);
}

void TControllerGlyph::ApplyPosition(double aValueX, double aValueY, const TCoordinatePoint& aPerformPoint) {
  ApplyTransform(aValueX, aValueY, 1, 1, 0, 0, 0, aPerformPoint, TTransformAction::taPos);
}

void TControllerGlyph::ApplyScale(double aScaleX, double aScaleY, const TCoordinatePoint& aPerformPoint) {
  ApplyTransform(0, 0, aScaleX, aScaleY, 0, 0, 0, aPerformPoint, TTransformAction::taScale);
}

void TControllerGlyph::ApplyRotation(double aAngle, const TCoordinatePoint& aPerformPoint) {
  ApplyTransform(0, 0, 1, 1, aAngle, 0, 0, aPerformPoint, TTransformAction::taRotate);
}

// Angles are in radians and limited to 80 degrees either way, because the tangent of a skew grows
// without bound towards 90. Y changes sign after the clamp: 0.2 is passed on as -0.2.
void TControllerGlyph::ApplySkew2(double aAngleX, double aAngleY, const TCoordinatePoint& aPerformPoint) {
  const double x = std::clamp(aAngleX, -kMaxSkew, kMaxSkew);
  const double y = -std::clamp(aAngleY, -kMaxSkew, kMaxSkew);
  ApplyTransform(0, 0, 1, 1, 0, x, y, aPerformPoint, TTransformAction::taSkew);
}

// Mirrors by scaling about the centre of the selection's box, so the box stays in place. With
// scales -1 and 1 and a box from x = 100 to 300, the pivot is 200 and a point at 100 lands on 300.
void TControllerGlyph::FlipSelection(double aScaleX, double aScaleY) {
  TBaseGlyphLayer* layer = ValidGlyph() ? ActiveLayer() : nullptr;
  if (layer == nullptr) return;
  TGlyphLayerSelection& selection = layer->Selection();
  TCoordinatePoint pivot;
  switch (layer->SelectionMode()) {
    case SM::smElement:
      // An empty selection is widened to everything before the pivot is read, since the pivot has
      // to be the centre of what will be transformed.
      if (selection.ElementSelection().Count() == 0) {
        BeginFontUpdate();
        selection.SelectAllElements();
        EndFontUpdate();
      }
      pivot = DoubleRectWorkingPoint(layer->SelectionBoundingBoxes().Elements(), TWorkingPoint::wpCenter);
      break;
    case SM::smPoint:
      // Needed here because ApplyTransform selects everything in element mode but not in point
      // mode.
      if (selection.PointSelection().Count() == 0) {
        BeginFontUpdate();
        selection.SelectAllPoints();
        EndFontUpdate();
      }
      pivot = DoubleRectWorkingPoint(layer->SelectionBoundingBoxes().Point(), TWorkingPoint::wpCenter);
      break;
    default: break;
  }
  ApplyScale(aScaleX, aScaleY, pivot);
}

}  // namespace qm
