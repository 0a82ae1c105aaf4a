// Reference artwork in the glyph window: the selected picture, its hit tests,
// the drags that move, scale, rotate and skew it, and the panel's typed
// values. These change the item directly (no undo step) and mark the project
// modified; re-ordering and duplicating go through the font manager.
#include <QBuffer>
#include <QImageReader>

#include <algorithm>
#include <cmath>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/quillmarkproject.h"
#include "document/referenceartwork.h"
#include "fontmanager/truetypefontmanager.h"
#include "fontmanager/truetypefontmanager.layercommands.h"
#include "glyphedit/controller.glyph.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayerselection.h"

namespace qm {

namespace {
using M = TGlyphMode;

// Corner handles scale both axes at once, so DragArtworkScale keeps the proportions only for them.
bool IsCornerPoint(TWorkingPoint aPoint) {
  return aPoint == TWorkingPoint::wpLeftTop || aPoint == TWorkingPoint::wpRightTop ||
         aPoint == TWorkingPoint::wpRightBottom || aPoint == TWorkingPoint::wpLeftBottom;
}

// The angle of a pixel position seen from the centre, as the rotation drag
// measures it.
double AngleFromCentre(const TPointF& aCentre, const TPoint& aPos) {
  // Radians from the downward pixel axis, growing towards the right: (1, 1) gives pi/4, and (1,
  // -1) gives atan(-1) + pi = 3 pi/4. The result runs from -pi/2 to 3 pi/2 and jumps by a full
  // turn on the left side, which does no harm because only differences become rotations. The two
  // tests before the division handle the centre itself, which has no direction, and the horizontal
  // line, where dy is 0.
  const double dx = aPos.X - aCentre.X;
  const double dy = aPos.Y - aCentre.Y;
  if (dx == 0 && dy == 0) return 0;
  if (dy == 0) return dx > 0 ? M_PI / 2 : 3 * M_PI / 2;
  double a = std::atan(dx / dy);
  if (dy < 0) a += M_PI;
  return a;
}
}  // namespace

// Compares addresses only, so a pointer to a deleted item is never followed. Methods that use the
// selected item call this first. A stale selection is dropped here without a repaint or a call of
// OnSelectionChanged.
bool TControllerGlyph::ArtworkSelectionValid() {
  if (fSelectedArtworkItem == nullptr) return false;
  // An undo reloads a glyph's pictures and another window may delete one:
  // the selection holds only while the item is still among the glyph's.
  bool found = false;
  if (ValidGlyph()) {
    const TReferenceArtworkItems& items = fGlyphContainer->EditReferenceArtwork();
    for (int i = 0; i < items.Count() && !found; ++i) found = items.Items(i) == fSelectedArtworkItem;
  }
  if (!found) {
    fSelectedArtworkItem = nullptr;
    fArtworkRotateMode = false;
  }
  return found;
}

// The common end of the direct edits: the project is marked, the canvas repainted, and the
// listener told so that it can show the new values.
void TControllerGlyph::ArtworkChanged() {
  Project().FontDirtyChanged(true);
  if (fControllerGlyphActions != nullptr) fControllerGlyphActions->InvalidatePaintBox();
  if (OnSelectionChanged) OnSelectionChanged();
}

void TControllerGlyph::ClearArtworkSelection() {
  // With nothing selected the listener is not called, so this can be called freely.
  if (fSelectedArtworkItem == nullptr) return;
  fSelectedArtworkItem = nullptr;
  fArtworkRotateMode = false;
  if (fControllerGlyphActions != nullptr) fControllerGlyphActions->InvalidatePaintBox();
  if (OnSelectionChanged) OnSelectionChanged();
}

void TControllerGlyph::SelectArtworkItem(TReferenceArtworkItem* aItem) {
  // Selecting the same item again returns early and so keeps its rotate mode; another item starts
  // in scale mode.
  if (aItem == fSelectedArtworkItem) return;
  fSelectedArtworkItem = aItem;
  fArtworkRotateMode = false;
  // A selected picture and selected outline parts exclude each other: ArtworkContextActive turns
  // false while elements are selected. The clearing also runs when aItem is null.
  if (TBaseGlyphLayer* layer = ValidGlyph() ? ActiveLayer() : nullptr) {
    BeginFontUpdate();
    ClearAnchorElementPointSelections(*layer);
    EndFontUpdate();
  }
  if (fControllerGlyphActions != nullptr) fControllerGlyphActions->InvalidatePaintBox();
  if (OnSelectionChanged) OnSelectionChanged();
}

// Decides whether a command such as Delete means the picture. Selected outline elements take
// precedence over it, and a hidden picture or one without an image does not count.
bool TControllerGlyph::ArtworkContextActive() {
  if (!ArtworkSelectionValid() || !fSelectedArtworkItem->Visible() || !fSelectedArtworkItem->HasImage())
    return false;
  TBaseGlyphLayer* layer = ValidGlyph() ? ActiveLayer() : nullptr;
  return layer == nullptr || layer->Selection().ElementSelection().Count() == 0;
}

bool TControllerGlyph::SelectedArtworkSiblingInfo(bool& aIsFirst, bool& aIsLast) {
  // Both flags stay true on failure, so a caller that ignores the result sees no room to move the
  // picture either way.
  aIsFirst = aIsLast = true;
  if (!ArtworkSelectionValid() || !ValidGlyph()) return false;
  // The position counts only among the pictures of the same master, in list order. Of three, the
  // one at index 2 is last; a single picture is both first and last.
  const std::vector<TReferenceArtworkItem*> items =
      fGlyphContainer->ReferenceArtwork().FindByMaster(fSelectedArtworkItem->MasterRef());
  const auto found = std::find(items.begin(), items.end(), fSelectedArtworkItem);
  if (found == items.end()) return false;
  const size_t index = size_t(found - items.begin());
  aIsFirst = index == 0;
  aIsLast = index + 1 == items.size();
  return true;
}

void TControllerGlyph::HideSelectedArtwork() {
  if (!ArtworkSelectionValid()) return;
  fSelectedArtworkItem->SetVisible(false);
  Project().FontDirtyChanged(true);
  // ArtworkAt skips hidden pictures, so a hidden one could not be clicked again and does not stay
  // selected. The repaint and the listener call come from here.
  ClearArtworkSelection();
}

void TControllerGlyph::LockSelectedArtwork() {
  if (!ArtworkSelectionValid()) return;
  // Locked pictures are skipped by ArtworkAt too, so the selection ends here as it does on hiding.
  fSelectedArtworkItem->SetLocked(true);
  Project().FontDirtyChanged(true);
  ClearArtworkSelection();
}

void TControllerGlyph::DeleteSelectedArtwork() {
  if (!ArtworkSelectionValid() || !ValidGlyph()) return;
  TReferenceArtworkItems& items = fGlyphContainer->EditReferenceArtwork();
  // Kept in a local, since ClearArtworkSelection sets the field to null before the search below
  // needs the pointer.
  TReferenceArtworkItem* item = fSelectedArtworkItem;
  // The selection goes before the item it points to.
  ClearArtworkSelection();
  for (int i = 0; i < items.Count(); ++i)
    if (items.Items(i) == item) {
      // Deleting shifts the later indices, so the loop ends at once.
      items.Delete(i);
      Project().FontDirtyChanged(true);
      break;
    }
  // The repaint asked for by ClearArtworkSelection came before the deletion; this one follows the
  // changed list.
  if (fControllerGlyphActions != nullptr) fControllerGlyphActions->InvalidatePaintBox();
}

void TControllerGlyph::OrderSelectedArtwork(TOrderAction aOrderAction) {
  if (!ArtworkSelectionValid() || !ValidGlyph()) return;
  TLayerCommands(fFontManager).ReferenceArtworkOrder(fGlyphContainer, fSelectedArtworkItem, aOrderAction);
  NotifyArtworkChanged();
}

void TControllerGlyph::DuplicateSelectedArtwork() {
  if (!ArtworkSelectionValid() || !ValidGlyph()) return;
  TLayerCommands(fFontManager).ActionDuplicateReferenceArtwork(fGlyphContainer, fSelectedArtworkItem);
  NotifyArtworkChanged();
}

void TControllerGlyph::NotifyArtworkChanged() {
  // Called after an item was edited (its properties, the layers panel): the
  // change is no undo step, so the project must know it has one to save.
  Project().FontDirtyChanged(true);
  ArtworkSelectionShown();
}

// For a change in what is shown but not in what is stored: it repaints and tells the listener
// without marking the project modified.
void TControllerGlyph::ArtworkSelectionShown() {
  if (fControllerGlyphActions != nullptr) fControllerGlyphActions->InvalidatePaintBox();
  if (OnSelectionChanged) OnSelectionChanged();
}

// ---- the panel's typed values

void TControllerGlyph::ApplyArtworkPosition(double aValueX, double aValueY, const TCoordinatePoint& aPerformPoint) {
  if (!ArtworkSelectionValid()) return;
  TCM d = MatrixIdentity();
  // Moves the whole picture so that aPerformPoint lands on the typed position: a point at (100,
  // 50) typed as (120, 50) gives a shift of (20, 0). The shift is in font units, so it is combined
  // on the side of the picture's matrix that yields font units, not the side that takes picture
  // pixels.
  MatrixTranslate(d, aValueX - aPerformPoint.X, aValueY - aPerformPoint.Y);
  fSelectedArtworkItem->SetMatrix(MatrixMultiply(d, fSelectedArtworkItem->Matrix()));
  ArtworkChanged();
}

void TControllerGlyph::ApplyArtworkScaleFromPanel(double aScaleX, double aScaleY,
                                                  const TCoordinatePoint& aPerformPoint) {
  if (!ArtworkSelectionValid()) return;
  TCM d = MatrixIdentity();
  // The pair of translations keeps aPerformPoint fixed while the rest scales around it. With the
  // point at x = 100 and a factor of 2, x = 150 goes to 200 and 100 stays at 100. A factor of 1
  // changes nothing; typing the same factor twice applies it twice, since it works on the current
  // matrix.
  MatrixTranslate(d, aPerformPoint.X, aPerformPoint.Y);
  MatrixScale(d, aScaleX, aScaleY);
  MatrixTranslate(d, -aPerformPoint.X, -aPerformPoint.Y);
  fSelectedArtworkItem->SetMatrix(MatrixMultiply(d, fSelectedArtworkItem->Matrix()));
  ArtworkChanged();
}

void TControllerGlyph::ApplyArtworkRotationFromPanel(double aAngle, const TCoordinatePoint& aPerformPoint) {
  if (!ArtworkSelectionValid()) return;
  TCM d = MatrixIdentity();
  MatrixTranslate(d, aPerformPoint.X, aPerformPoint.Y);
  // The angle is in radians, as DragArtworkRotate passes it to the same function, and adds to the
  // rotation the picture already has.
  MatrixRotate(d, aAngle);
  MatrixTranslate(d, -aPerformPoint.X, -aPerformPoint.Y);
  fSelectedArtworkItem->SetMatrix(MatrixMultiply(d, fSelectedArtworkItem->Matrix()));
  ArtworkChanged();
}

void TControllerGlyph::ApplyArtworkSkewFromPanel(double aAngleX, const TCoordinatePoint& aPerformPoint) {
  if (!ArtworkSelectionValid()) return;
  // As typed: pictures are not limited to the outlines' 80 degrees.
  TCM d = MatrixIdentity();
  MatrixTranslate(d, aPerformPoint.X, aPerformPoint.Y);
  // The first angle slants along X and the second along Y, so the panel's value only slants
  // sideways; points at the height of aPerformPoint stay where they are.
  MatrixSkew(d, aAngleX, 0);
  MatrixTranslate(d, -aPerformPoint.X, -aPerformPoint.Y);
  fSelectedArtworkItem->SetMatrix(MatrixMultiply(d, fSelectedArtworkItem->Matrix()));
  ArtworkChanged();
}

// ---- hit tests

TDoubleRect TControllerGlyph::ArtworkBounds(const TReferenceArtworkItem* aItem, const TCM& aMatrix) {
  // An all-zero box means that there are no bounds: no item, no image, an SVG, or data that cannot
  // be read. Callers test for it by equal edges. The matrix is a parameter because the drags
  // measure the picture as it was at the press, not as it is now.
  if (aItem == nullptr || !aItem->HasImage() || aItem->Format() == TReferenceArtworkFormat::rafSVG)
    return TDoubleRect{};
  // The buffer reads from this array and the reader from the buffer, so the array has to live as
  // long as both.
  QByteArray bytes = aItem->ImageData().Bytes();
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  QSize size = reader.size();
  if (!size.isValid()) {
    // Some readers learn the size only by decoding.
    const QImage image = reader.read();
    if (image.isNull()) return TDoubleRect{};
    size = image.size();
  }
  const double w = size.width(), h = size.height();
  // All four corners are needed, since after a rotation or skew any of them may be the outermost.
  // A 100 x 50 picture under (x, y) -> (-y, x) spans -50 to 0 in X and 0 to 100 in Y.
  const TCoordinatePoint corners[4] = {TransformCoordinateAffine(aMatrix, {0, 0}),
                                       TransformCoordinateAffine(aMatrix, {w, 0}),
                                       TransformCoordinateAffine(aMatrix, {w, h}),
                                       TransformCoordinateAffine(aMatrix, {0, h})};
  TDoubleRect r{corners[0].X, corners[0].Y, corners[0].X, corners[0].Y};
  for (const TCoordinatePoint& c : corners) {
    r.Left = std::min(r.Left, c.X);
    r.Right = std::max(r.Right, c.X);
    // Top holds the smallest Y and Bottom the largest. Font units grow upward, so Bottom is the
    // edge that appears higher on the screen.
    r.Top = std::min(r.Top, c.Y);
    r.Bottom = std::max(r.Bottom, c.Y);
  }
  return r;
}

TRect TControllerGlyph::ArtworkPixelRect() {
  if (!ArtworkSelectionValid() || fControllerGlyphActions == nullptr) return TRect{};
  const TDoubleRect r = ArtworkBounds(fSelectedArtworkItem, fSelectedArtworkItem->Matrix());
  // The vertical edges change places here: the largest font Y becomes the upper pixel edge.
  return TRect{RoundToInt(fControllerGlyphActions->FontToScreenX(float(r.Left))),
               RoundToInt(fControllerGlyphActions->FontToScreenY(float(r.Bottom))),
               RoundToInt(fControllerGlyphActions->FontToScreenX(float(r.Right))),
               RoundToInt(fControllerGlyphActions->FontToScreenY(float(r.Top)))};
}

TWorkingPoint TControllerGlyph::ArtworkHandleAt(int32_t aX, int32_t aY) {
  if (!ArtworkSelectionValid() || fControllerGlyphActions == nullptr) return TWorkingPoint::wpNone;
  // Each handle stands where its working point lies on the font-unit box,
  // the point the drag then moves.
  const TDoubleRect r = ArtworkBounds(fSelectedArtworkItem, fSelectedArtworkItem->Matrix());
  if (r.Left == r.Right && r.Top == r.Bottom) return TWorkingPoint::wpNone;
  // Relies on the eight handles being the working points 0 to 7. Where a small picture brings
  // several within the margin, the lowest number wins.
  for (int i = 0; i < 8; ++i) {
    const TCoordinatePoint p = DoubleRectWorkingPoint(r, static_cast<TWorkingPoint>(i));
    const double x = RoundToInt(fControllerGlyphActions->FontToScreenX(float(p.X)));
    const double y = RoundToInt(fControllerGlyphActions->FontToScreenY(float(p.Y)));
    if (std::hypot(x - aX, y - aY) < fSelectionMargin) return static_cast<TWorkingPoint>(i);
  }
  return TWorkingPoint::wpNone;
}

TReferenceArtworkItem* TControllerGlyph::ArtworkAt(int32_t aX, int32_t aY) {
  // Pictures belong to a master, so on any other layer nothing can be hit.
  if (!ValidGlyph() || !ActiveLayerIsMaster() || ActiveLayerMaster() == nullptr) return nullptr;
  const TCoordinatePoint units = CanvasToUnits(aX, aY);
  // The first item is drawn on top: it is the one a click means.
  for (TReferenceArtworkItem* item : fGlyphContainer->ReferenceArtwork().FindByMaster(ActiveLayerMaster()->Master())) {
    // Hidden and locked pictures let the click through to the next one below.
    if (!item->Visible() || item->Locked() || !item->HasImage()) continue;
    const TDoubleRect r = ArtworkBounds(item, item->Matrix());
    // Pictures without bounds are passed over as well, among them SVG pictures, for which
    // ArtworkBounds gives an empty box.
    if (r.Left == r.Right || r.Top == r.Bottom) continue;
    // The test uses the upright box, so a click in the empty corner of a rotated picture's box
    // still hits it.
    if (units.X >= r.Left && units.X <= r.Right && units.Y >= r.Top && units.Y <= r.Bottom) return item;
  }
  return nullptr;
}

bool TControllerGlyph::PickArtworkAt(int32_t aX, int32_t aY) {
  TReferenceArtworkItem* item = ArtworkAt(aX, aY);
  if (item == nullptr) return false;
  // Has to be worked out before the selection is overwritten. It records whether the press hit the
  // picture that was already selected, in which case the rotate mode is kept.
  fArtworkAlreadySelected = item == fSelectedArtworkItem;
  if (!fArtworkAlreadySelected) fArtworkRotateMode = false;
  fSelectedArtworkItem = item;
  // The base for the drag steps that follow, each of which multiplies its change onto this matrix.
  fArtworkOriginalMatrix = item->Matrix();
  SetGlyphMode(M::GM_MoveArtworkStart);
  SetCursor(TEditorCursor::ecSizeAll);
  return true;
}

// ---- drags: each step starts again from the matrix at the press

void TControllerGlyph::DragArtworkMove() {
  if (!ArtworkSelectionValid()) return;
  const TCoordinatePoint start = fDragData.PointStartUnits();
  const TCoordinatePoint end = CanvasToUnits(fMouseMoveData.fPointLast.X, fMouseMoveData.fPointLast.Y);
  TCM d = MatrixIdentity();
  // The whole way since the press, so it belongs on the matrix of the press. Pressed at 10 and
  // dragged over 15 to 20, the offsets are 5 and then 10; added to the current matrix they would
  // make 15.
  MatrixTranslate(d, end.X - start.X, end.Y - start.Y);
  fSelectedArtworkItem->SetMatrix(MatrixMultiply(d, fArtworkOriginalMatrix));
  ArtworkChanged();
}

void TControllerGlyph::DragArtworkScale() {
  if (!ArtworkSelectionValid()) return;
  const TWorkingPoint h = fArtworkWorkingPoint;
  // The centre and the values after it are no handles and have no opposite point to hold fixed.
  if (static_cast<int>(h) >= static_cast<int>(TWorkingPoint::wpCenter)) return;
  // Measured with the matrix of the press; the current box already contains the earlier steps of
  // this drag.
  const TDoubleRect r = ArtworkBounds(fSelectedArtworkItem, fArtworkOriginalMatrix);
  const TCoordinatePoint a = DoubleRectWorkingPoint(r, OppositeWorkingPoint(h));
  const TCoordinatePoint hp = DoubleRectWorkingPoint(r, h);
  const double dx = hp.X - a.X, dy = hp.Y - a.Y;
  const bool vertical = h == TWorkingPoint::wpTop || h == TWorkingPoint::wpBottom;
  const bool horizontal = h == TWorkingPoint::wpLeft || h == TWorkingPoint::wpRight;
  // A box thinner than 0.1 units along the dragged axis gives no usable divisor below, so the
  // picture stays as it is.
  if (vertical && std::fabs(dy) < 0.1) return;
  if (horizontal && std::fabs(dx) < 0.1) return;
  if (!vertical && !horizontal && (std::fabs(dx) < 0.1 || std::fabs(dy) < 0.1)) return;
  TCoordinatePoint n = CanvasToUnits(fMouseMoveData.fPointLast.X, fMouseMoveData.fPointLast.Y);
  if (vertical) n.X = a.X;
  if (horizontal) n.Y = a.Y;
  // The factor is the pointer's distance from the fixed opposite point over the handle's distance
  // at the press. With the fixed point at 0 and the handle at 200, a pointer at 300 gives 1.5, and
  // one at -100 gives -0.5, which mirrors the picture.
  double sx = vertical ? 1 : (n.X - a.X) / dx;
  double sy = horizontal ? 1 : (n.Y - a.Y) / dy;
  // Shift frees the two axes from each other. Without it, 1.5 and -0.8 become 0.8 and -0.8: each
  // axis keeps its sign, so dragging past the fixed point still mirrors.
  if (IsCornerPoint(h) && !fMouseMoveData.fShiftLast.Contains(TShiftStateFlag::ssShift)) {
    // Proportional: the larger factor takes the smaller magnitude.
    if (std::fabs(sx) > std::fabs(sy))
      sx = std::copysign(std::fabs(sy), sx);
    else
      sy = std::copysign(std::fabs(sx), sy);
  }
  TCM d = MatrixIdentity();
  MatrixTranslate(d, a.X, a.Y);
  MatrixScale(d, sx, sy);
  MatrixTranslate(d, -a.X, -a.Y);
  fSelectedArtworkItem->SetMatrix(MatrixMultiply(d, fArtworkOriginalMatrix));
  ArtworkChanged();
}

void TControllerGlyph::DragArtworkRotate() {
  if (!ArtworkSelectionValid() || fControllerGlyphActions == nullptr) return;
  const TWorkingPoint h = fArtworkWorkingPoint;
  // In this mode the four side handles skew and the four corner handles rotate; anything else does
  // nothing.
  if (static_cast<int>(h) >= static_cast<int>(TWorkingPoint::wpCenter)) return;
  const TDoubleRect r = ArtworkBounds(fSelectedArtworkItem, fArtworkOriginalMatrix);
  const TPoint first = fMouseMoveData.fPointFirst, last = fMouseMoveData.fPointLast;
  const TCoordinatePoint firstUnits = CanvasToUnits(first.X, first.Y);
  const TCoordinatePoint lastUnits = CanvasToUnits(last.X, last.Y);
  TCM d = MatrixIdentity();
  if (h == TWorkingPoint::wpTop || h == TWorkingPoint::wpBottom) {
    // The span carries a sign, so one formula serves both handles: the dragged edge follows the
    // pointer and the opposite edge, at py, stays. With a height of 200 and a drag of 50, t is
    // 0.25; the dragged edge moves by 50 and the middle by 25.
    const double span = h == TWorkingPoint::wpTop ? r.Bottom - r.Top : r.Top - r.Bottom;
    if (span == 0) return;
    const double t = (lastUnits.X - firstUnits.X) / span;
    const double py = h == TWorkingPoint::wpTop ? r.Bottom : r.Top;
    MatrixTranslate(d, r.Left, py);
    MatrixSkew(d, -std::atan(t), 0);
    MatrixTranslate(d, -r.Left, -py);
  } else if (h == TWorkingPoint::wpLeft || h == TWorkingPoint::wpRight) {
    // The same with the axes exchanged: the dragged side moves up or down with the pointer while
    // the side at px stays.
    const double span = h == TWorkingPoint::wpRight ? r.Left - r.Right : r.Right - r.Left;
    if (span == 0) return;
    const double t = (lastUnits.Y - firstUnits.Y) / span;
    const double px = h == TWorkingPoint::wpLeft ? r.Right : r.Left;
    MatrixTranslate(d, px, r.Bottom);
    MatrixSkew(d, 0, -std::atan(t));
    MatrixTranslate(d, -px, -r.Bottom);
  } else {
    const TCoordinatePoint centre{(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    // The mouse positions are pixels, so the centre is converted to pixels for measuring the
    // angle; the matrix below turns around the centre in font units.
    const TPointF centrePixel{fControllerGlyphActions->FontToScreenX(float(centre.X)),
                              fControllerGlyphActions->FontToScreenY(float(centre.Y))};
    // The turn since the press. Going from straight below the centre (0) to its right (pi/2) is a
    // quarter turn counterclockwise on the screen.
    double rotation = AngleFromCentre(centrePixel, last) - AngleFromCentre(centrePixel, first);
    // The same 15-degree steps as the outline handles, alike on both sides of 0.
    if (fMouseMoveData.fShiftLast.Contains(TShiftStateFlag::ssShift)) rotation = SnapRotationStep(rotation);
    MatrixTranslate(d, centre.X, centre.Y);
    MatrixRotate(d, rotation);
    MatrixTranslate(d, -centre.X, -centre.Y);
  }
  fSelectedArtworkItem->SetMatrix(MatrixMultiply(d, fArtworkOriginalMatrix));
  ArtworkChanged();
}

}  // namespace qm
