#pragma once
// The designer's edit area: the active rule's glyphs at a zoom on a paint
// box with a scroll bar on each side, the guides under them (grid, base
// line, advance bands), and the drags that change a single or pair value or
// a mark attachment's anchors. Font units have y up; the canvas works in
// logical pixels and uses device pixels only inside its image. Only master
// values are dragged. Every drag runs inside the host's update brackets.
#include <QImage>
#include <QPoint>
#include <QWidget>

#include <functional>

#include "designer/anchorobject.h"
#include "geometry/geometry.points.h"

class QComboBox;
class QScrollBar;

namespace qm {

class TActiveData;
class TActiveGPOSMarkData;
class TActiveGPOSPairData;
class TActiveGPOSSingleData;
class TFontContainer;
class TGlyphLayerNew;

enum class TUserActionKerning : uint8_t {
  UA_KerningNone,
  UA_KerningMoveLeftAdvanceStart,
  UA_KerningMoveLeftAdvanceStarted,
  UA_KerningMoveLeftPlacementStart,
  UA_KerningMoveLeftPlacementStarted,
  UA_KerningMoveRightAdvanceStart,
  UA_KerningMoveRightAdvanceStarted,
  UA_KerningMoveRightPlacementStart,
  UA_KerningMoveRightPlacementStarted,
  UA_MarkMoveAnchorStart,
  UA_MarkMoveAnchorStarted,
  UA_Kerning_Bla
};

// What the hosting page's value and lock boxes allow. Left and right are the
// sides as drawn (the editor's ValueLeft and ValueRight); the single page
// uses the left boxes.
struct TCanvasBoxes {
  bool LeftXAdvance = true, LeftXPlacement = true, LeftYPlacement = true;
  bool RightXAdvance = true, RightXPlacement = true, RightYPlacement = true;
  // The mark page's "Lock" boxes of the first and second glyph.
  bool FirstLock = false, SecondLock = false;
};

class TDesignerCanvas : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kFontMin = -16384;
  static constexpr int kFontMax = 16383;
  static constexpr double kZoomMin = 0.001;
  static constexpr double kZoomMax = 10;
  // Logical pixels at 96 DPI.
  static constexpr int kDragDist = 4;

  // The font is not owned.
  explicit TDesignerCanvas(TFontContainer* aFont, QWidget* aParent = nullptr);
  ~TDesignerCanvas() override;

  // The editor of the page shown (not owned; nil shows nothing). Its
  // lookup's kind picks the painter and the drags.
  void SetActiveData(TActiveData* aEditor);
  TActiveData* ActiveData() const { return fEditor; }

  // The host's update brackets; the outermost end refreshes the page. Unset,
  // the canvas only repaints itself.
  std::function<void()> OnBeginUpdate;
  std::function<void(bool aHasChanged)> OnEndUpdate;
  // The page's boxes at the press; unset, everything is enabled and unlocked.
  std::function<TCanvasBoxes()> Boxes;

  QWidget* PaintBox() const { return pbKerningMark; }
  QScrollBar* ScrollBarWidth() const { return fScrollBarWidth; }
  QScrollBar* ScrollBarHeight() const { return fScrollBarHeight; }
  // The zoom box, for the window's tool bar (the canvas owns it until then).
  QComboBox* ZoomBox() const { return edZoomFactor; }
  TDesignerSettings& Settings() { return fGUISettings; }
  TAnchorObject& AnchorObject() { return fAnchorObject; }

  double ActualZoomFactor() const { return fActualZoomFactor; }
  // Clamped; keeps the font point at the centre.
  void SetZoomFactor(double aZoom);
  void ResetZoom();
  void CenterOnPoint(double aX, double aY);
  // Only on a set first anchor of the mark editor.
  void CenterOnAnchor();
  void UpdateScrollBarRanges();
  double ScrollBarWidthPosition() const;
  double ScrollBarHeightPosition() const;
  void SetScrollBarWidthPosition(double aValue);
  void SetScrollBarHeightPosition(double aValue);

  int FontToCanvasX(double aX) const;
  int FontToCanvasY(double aY) const;
  double CanvasToFontX(int aX) const;
  double CanvasToFontY(int aY) const;
  TCoordinatePoint CanvasToGlyph(QPoint aOrigin, int aX, int aY) const;

  // The start state a press at (aX, aY) would begin; none on a location that
  // is not a master.
  TUserActionKerning SingleHitTest(Qt::KeyboardModifiers aShift, int aX, int aY);
  TUserActionKerning PairHitTest(Qt::KeyboardModifiers aShift, int aX, int aY);
  TUserActionKerning MarkHitTest(Qt::KeyboardModifiers aShift, int aX, int aY);
  TUserActionKerning UserAction() const { return fUserAction; }
  QPoint GlyphLeftOriginCanvas() const { return fGlyphLeftOriginCanvas; }
  QPoint GlyphRightOriginCanvas() const { return fGlyphRightOriginCanvas; }
  bool IsBeyondDragDistance(QPoint aStart, QPoint aNow) const;

  // Pixels between grid lines at the zoom: 25 per unit of zoom, doubled
  // while under 10.
  static double GridStep(double aZoom);
  // The zoom as the box shows it ("35.00%", "1000%").
  static QString ZoomText(double aZoom);
  // The canvas as it paints, at the widget's device pixel ratio.
  QImage Render();

 signals:
  void ZoomChanged(double aZoom);

 protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

 private:
  class TPaintBox;
  friend class TPaintBox;
  int Kind() const;
  bool OnMaster() const;
  TActiveGPOSSingleData* Single() const;
  TActiveGPOSPairData* Pair() const;
  TActiveGPOSMarkData* Mark() const;
  TCanvasBoxes CurrentBoxes() const;
  bool GlyphHit(TGlyphLayerNew* aLayer, QPoint aOrigin, int aX, int aY) const;
  void Begin();
  void End(bool aHasChanged);
  void Repaint();

  void MouseDown(Qt::KeyboardModifiers aShift, QPoint aPos);
  void MouseMove(Qt::KeyboardModifiers aShift, QPoint aPos);
  void MouseUp();
  void ZoomBoxEnter();
  void ZoomBoxSelect(int aIndex);
  void ShowZoomFactor();

  void PaintSingle(QImage& aImage, double aRatio);
  void PaintPair(QImage& aImage, double aRatio);
  void PaintMark(QImage& aImage, double aRatio);
  void DrawLayer(QImage& aImage, double aRatio, TGlyphLayerNew* aLayer, QPoint aOrigin, uint32_t aFill = 0,
                 bool aOwnColors = false);
  void DrawGrid(QPainter& aPainter, int aOriginX, int aWidth, int aHeight);
  void DrawBaseLine(QPainter& aPainter, int aWidth, int aHeight);
  void DrawBearings(QPainter& aPainter, bool aTop, int aHeight, double aX0, double aX1, double aX2, int aValue);

  TFontContainer* fFont;
  TActiveData* fEditor = nullptr;
  QWidget* pbKerningMark;
  QScrollBar* fScrollBarWidth;
  QScrollBar* fScrollBarHeight;
  QComboBox* edZoomFactor;
  TDesignerSettings fGUISettings;
  TAnchorObject fAnchorObject;
  double fActualZoomFactor = 1;
  TUserActionKerning fUserAction = TUserActionKerning::UA_KerningNone;
  QPoint fStartPoint;
  QPoint fInitialKerningValue;
  QPoint fInitialKerningValueLeft, fInitialKerningValueRight;
  QPoint fGlyphLeftOriginCanvas, fGlyphRightOriginCanvas;
  TCanvasBoxes fPressBoxes;
};

}  // namespace qm
