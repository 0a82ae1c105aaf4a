#pragma once
// The designer's edit area: the active rule's glyphs at a zoom on a paint
// box with a scroll bar on each side, the guides under them (grid, base
// line, advance bands), and the drags that change a single or pair value or
// a mark attachment's anchors. Font units have y up; the canvas works in
// logical pixels and uses device pixels only inside its image. Only master
// values are dragged. Every drag runs inside the host's update brackets.
#include <QComboBox>
#include <QImage>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "designer/anchorobject.h"
#include "geometry/geometry.points.h"

class QAction;
class QScrollBar;

namespace qm {

class TActiveData;
class TFormOpenTypeDesignerSettings;
class TActiveGPOSMarkData;
class TActiveGPOSPairData;
class TActiveGPOSSingleData;
class TFontContainer;
class TGlyphContainer;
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
  // True while the window refreshes its controls (no action then).
  std::function<bool()> IsUpdating;
  // The simple substitution page's painter (kinds 11 to 14), drawn over the
  // background with the drawing helpers below; unset, nothing more.
  std::function<void(TDesignerCanvas& aCanvas, QImage& aImage, double aRatio)> PaintSimple;
  // Runs the prepared settings dialog modally (tests replace it); true on OK.
  std::function<bool(TFormOpenTypeDesignerSettings& aForm)> RunSettings;

  // The view actions, for the window's tool bar: "&Zoom" (repaints), "Zoom
  // Reset", "Center to anchor", "Anchor Cloud" (checked as the setting is)
  // and "&Settings". The two settings actions are always enabled; the zoom
  // ones (and the zoom box) need an editor shown, "Center to anchor" a set
  // first anchor (UpdateActions).
  QAction* acZoom = nullptr;
  QAction* acZoomReset = nullptr;
  QAction* acZoomAnchor = nullptr;
  QAction* acAnchorCloud = nullptr;
  QAction* acSettings = nullptr;
  // Rereads the canvas settings and the anchor cloud's check mark.
  void LoadDesignerSettings();
  // Enables the zoom box and the zoom actions for what is shown now.
  void UpdateActions();
  bool CanCenterOnAnchor() const;
  void RepaintEditors(bool aHasChanged);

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
  // The window's start: zoom 1 and its ranges, then the stored zoom (0: half
  // the height per em), in hundredths, centred on (em / 3, em / 4).
  void InitializeZoom(double aStored);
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
  // The zoom as the box shows it ("35.00%", "1000%"): whole from 9.99 on
  // after a change (aAtLeast), above 9.99 when the box is restored.
  static QString ZoomText(double aZoom, bool aAtLeast = true);
  // The canvas as it paints, at the widget's device pixel ratio.
  QImage Render();

  // Drawing on the canvas image (aRatio device pixels per logical pixel;
  // painters work in logical pixels). Guides follow the settings' switches.
  // With aLine set, outline and fill take the two colours instead of the settings'.
  void DrawLayer(QImage& aImage, double aRatio, TGlyphLayerNew* aLayer, QPoint aOrigin, TAlphaColor aLine = 0,
                 TAlphaColor aFill = 0);
  // The glyph at the shown master or location.
  void DrawGlyph(QImage& aImage, double aRatio, TGlyphContainer* aGlyph, QPoint aOrigin);
  void DrawGrid(QPainter& aPainter, int aOriginX, int aWidth, int aHeight);
  void DrawBaseLine(QPainter& aPainter, int aWidth, int aHeight);
  // An advance band from x0 to x1 labelled aValue, the adjustment x1 to x2
  // green when it widens and red when it narrows (font units).
  void DrawBearings(QPainter& aPainter, bool aTop, int aHeight, double aX0, double aX1, double aX2, int aValue);

 protected:
  bool eventFilter(QObject* aWatched, QEvent* aEvent) override;

 private:
  class TPaintBox;
  friend class TPaintBox;
  int Kind() const;
  int UnitsPerEm() const;
  bool OnMaster() const;
  TActiveGPOSSingleData* Single() const;
  TActiveGPOSPairData* Pair() const;
  TActiveGPOSMarkData* Mark() const;
  TCanvasBoxes CurrentBoxes() const;
  bool GlyphHit(TGlyphLayerNew* aLayer, QPoint aOrigin, int aX, int aY) const;
  void Begin();
  void End(bool aHasChanged);

  void MouseDown(Qt::KeyboardModifiers aShift, QPoint aPos);
  void MouseMove(Qt::KeyboardModifiers aShift, QPoint aPos);
  void MouseUp();
  void ZoomBoxEnter();
  void ZoomBoxSelect(int aIndex);
  void ShowZoomFactor();
  void ShowZoomValue(double aZoom);
  void AnchorCloudExecute();
  void SettingsExecute();

  void PaintSingle(QImage& aImage, double aRatio);
  void PaintPair(QImage& aImage, double aRatio);
  void PaintMark(QImage& aImage, double aRatio);
  void PaintAnchorCloud(QImage& aImage, double aRatio, double aD);

  TFontContainer* fFont;
  TActiveData* fEditor = nullptr;
  QWidget* pbKerningMark;
  QScrollBar* fScrollBarWidth;
  QScrollBar* fScrollBarHeight;
  // The window's tool bar holds it and may delete it first.
  QPointer<QComboBox> edZoomFactor;
  // Compared only, never followed: events arrive while the box is being deleted.
  const QObject* fZoomEdit = nullptr;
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
