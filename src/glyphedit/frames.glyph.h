#pragma once
// The glyph edit window: the dock panel a font window opens for one glyph,
// and the frame inside it with the canvas, the two scroll bars and the view
// (zoom and scroll). The frame forwards the canvas's input to the controller
// and answers the controller's calls; every pixel to font-unit conversion of
// the editor goes through it.
#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "foundation/gui/forms.bvbase.h"
#include "glyphedit/controller.glyph.types.h"
#include "uicommon/activeforminfo.h"
#include "uicommon/glypheditwindow.h"

class QLabel;
class QPushButton;
class QScrollBar;
class QSpinBox;
class QTabWidget;
class QToolBar;

namespace qm {

class TBaseLayer;
class TVarTuple;
class TBvcPanel;
class TContextInfoPanel;
class TControllerGlyph;
class IContextInfoActions;
class TGlyphPopupMenus;
class TDockPanelGlyph;
class TFrameGlyph;
class TGlyphContainer;
class TGlyphEditPainter;
class TGlyphSelectionHelper;
class TTrueTypeFontManager;

// The drawing surface: it takes the focus on a press, keeps Tab, Enter, Esc
// and the arrows for the editor and paints through its frame.
class TGlyphCanvas : public QWidget {
 public:
  explicit TGlyphCanvas(TFrameGlyph& aFrame, QWidget* aParent);

 protected:
  bool event(QEvent* aEvent) override;
  bool focusNextPrevChild(bool aNext) override;
  void paintEvent(QPaintEvent* aEvent) override;
  void mousePressEvent(QMouseEvent* aEvent) override;
  void mouseMoveEvent(QMouseEvent* aEvent) override;
  void mouseReleaseEvent(QMouseEvent* aEvent) override;
  void mouseDoubleClickEvent(QMouseEvent* aEvent) override;
  void keyPressEvent(QKeyEvent* aEvent) override;
  void keyReleaseEvent(QKeyEvent* aEvent) override;
  void wheelEvent(QWheelEvent* aEvent) override;
  void resizeEvent(QResizeEvent* aEvent) override;
  void contextMenuEvent(QContextMenuEvent* aEvent) override;
  // Dropped files: pictures and vector files go into the glyph.
  void dragEnterEvent(QDragEnterEvent* aEvent) override;
  void dragMoveEvent(QDragMoveEvent* aEvent) override;
  void dropEvent(QDropEvent* aEvent) override;

 private:
  TFrameGlyph& fFrame;
};

// Texts of the status bar: the cursor position and the gesture or selection.
using TUpdateStatusBar = std::function<void(TFrameGlyph& aSender, const QString& aText1, const QString& aText2,
                                            int32_t aData)>;

class TFrameGlyph : public TBVBaseFrame, public IControllerGlyphActions, public IDocumentWindow {
 public:
  TFrameGlyph(TDockPanelGlyph* aOwner, TTrueTypeFontManager& aFontManager,
              IControllerFontActions* aControllerFontActions);
  ~TFrameGlyph() override;

  // ---- events the font window assigns (each fired only when set)
  std::function<void(TFrameGlyph&)> OnFrameGlyphDestroy;
  TUpdateStatusBar UpdateStatusBar;
  std::function<void(TFrameGlyph&, double aZoom)> UpdateZoomFacor;
  std::function<void(TFrameGlyph&)> ResetToolBar;
  std::function<void(TFrameGlyph&)> OnTextToolChange;
  // True for the next layer, false for the previous one.
  std::function<void(TFrameGlyph&, bool aNext)> OnLayerChange;
  std::function<void(TFrameGlyph&)> UpdateAllGlyphs;
  std::function<void(TFrameGlyph&, int32_t aGlyphIndex)> EditGlyph;
  std::function<void(TFrameGlyph&, const QStringList& aFiles)> DragFontFiles;
  // The frame got the focus: the main window makes it the active window.
  std::function<void(TFrameGlyph&)> OnActivate;
  // Runs before each paint; a check that throws makes the paint fail.
  std::function<void()> BeforePaint;
  // The main window's glyph properties panel: shown or hidden, and whether
  // it shows.
  std::function<void(TFrameGlyph&)> OnToggleGlyphProperties;
  std::function<bool(TFrameGlyph&)> GlyphPropertiesVisible;
  // What a command of the window's own menus has to say, mostly why it
  // changed nothing: the main window shows it where it says so for its own.
  std::function<void(TFrameGlyph&, const QString& aText)> OnCommandStatus;

  // ---- opening
  // The tab strip of the main window; the frame's tab is inserted after
  // aParentTab plus aIndex (at the end without a parent tab).
  void Initialize(QTabWidget* aTabs, QWidget* aParentTab, int32_t aIndex);
  void SetGlyphContainer(TGlyphContainer* aValue);
  void UpdateLayer(TBaseLayer* aLayer);
  // The window shows the design-space location aTuple.
  void UpdateTupleEx(const TVarTuple& aTuple);
  void SelectGlyph(int32_t aGlyphIndex);
  void SelectGlyphLayer(TGlyphContainer* aGlyph, TBaseLayer* aLayer);
  void PublicInvalidateGlyph() { RefreshGlyph(); }
  void LayerNext();
  void LayerPrevious();
  // Enables or disables the master layer the window edits, one undo step.
  void LayerState(bool aEnable);
  void UpdateUI();
  // The font manager's selection becomes this window's glyph and layer.
  void SyncNeeded();
  void CloseDockPanel();

  // ---- parts
  TControllerGlyph& ControllerGlyph() const { return *fControllerGlyph; }
  TGlyphSelectionHelper& Selection() const { return *fSelection; }
  TGlyphEditPainter& Painter() const { return *fGlyphEditPainter; }
  TTrueTypeFontManager& FontManager() const { return fFontManager; }
  TDockPanelGlyph* DockPanelGlyph() const { return fDockPanelGlyph; }
  QWidget* FrameFont() const { return fFrameFont; }
  void SetFrameFont(QWidget* aFrameFont) { fFrameFont = aFrameFont; }
  // The page of the main window's tab strip that shows this window.
  QWidget* ChromeTab() const;
  TGlyphCanvas& PaintBox() const { return *fPaintBox; }
  QScrollBar& ScrollBarWidth() const { return *fScrollBarWidth; }
  QScrollBar& ScrollBarHeight() const { return *fScrollBarHeight; }
  QWidget& PanelScrollbarRight() const { return *fPnlScrollbarRight; }
  QWidget& PanelScrollbarBottom() const { return *fPnlScrollbarBottom; }
  const QString& ExtendedCaption() const { return fExtendedCaption; }
  const QString& ShortCaption() const { return fShortCaption; }
  TGlyphContainer* GlyphContainer() const;
  int32_t GlyphIndex() const;
  bool ValidGlyph() const;
  // From the destructor's start: the controller may already be gone.
  bool Destroying() const { return fDestroying; }
  int32_t CurrentPPI() const;
  bool AutoCenterAndZoomGlyph() const;
  void SetAutoCenterAndZoomGlyph(bool aValue);

  // ---- IDocumentWindow: the window as the active-window tracker reads it
  TActiveForm DocumentKind() const override { return TActiveForm::tafGlyph; }
  QWidget* DocumentFrame() override { return this; }
  bool DocumentDestroying() const override { return fDestroying; }
  IDocumentWindow* DocumentFontWindow() override;
  bool DocumentAvailable() const override;
  TTrueTypeFontManager* DocumentFontManager() const override { return &fFontManager; }
  void SyncDocumentSelection() override { SyncNeeded(); }
  TGlyphContainer* DocumentGlyph() const override { return ValidGlyph() ? GlyphContainer() : nullptr; }
  TBaseLayerInstance* DocumentLayerInstance() const override;
  TGlyphLayerNew* DocumentEditLayer() const override;
  void UpdateDocumentLayer(TBaseLayer* aLayer) override { UpdateLayer(aLayer); }

  // ---- view
  double ScrollBarWidthPosition() const;
  void SetScrollBarWidthPosition(double aValue);
  double ScrollBarHeightPosition() const;
  void SetScrollBarHeightPosition(double aValue);
  void UpdateScrollBarRanges();
  void ZoomByFactor(double aFactor);
  TPointF ScreenToFontXY(float aX, float aY);
  TCoordinatePoint ScreenToFontCoordinate(const TPointF& aPoint);
  // Wheel steps: positive away from the user (up), negative towards (down).
  void MouseWheel(int32_t aSteps, Qt::KeyboardModifiers aModifiers, Qt::MouseButtons aButtons, QPoint aPos);
  // A pinch: the factor multiplies the zoom about the point.
  void PinchZoom(double aFactor, QPoint aPos);
  void FormResize();
  // Number of paints that failed (each made one error report).
  int32_t FailedPaints() const { return fFailedPaints; }
  // The image of the last painted frame (device pixels), for checks.
  const QImage& LastFrame() const { return fLastFrame; }
  // Where the mouse is, in canvas pixels; tests may set it.
  QPoint CursorPos() const;
  void SetCursorPosOverride(std::optional<QPoint> aPos) { fCursorOverride = aPos; }

  // ---- IControllerGlyphActions
  void RefreshGlyph() override;
  void InvalidatePaintBox() override;
  void InvalidateIfActive() override;
  void UpdateStatus() override;
  void DoUpdateStatusBar(const QString& aText1, const QString& aText2, int32_t aData) override;
  void AutoScrollToCursor() override;
  int32_t GetPaintBoxWidth() override;
  int32_t GetPaintBoxHeight() override;
  void GlyphModeChanged(TGlyphMode aOld, TGlyphMode aNew) override;
  void SetMeasureLabels(const QString& aXY, const QString& aWH, const QString& aDistance,
                        const QString& aAngle) override;
  void FreeDrawGlobalInc() override;
  void FreeDrawGlobalDec() override;
  void DoTextToolChange() override;
  void DoResetToolBar() override;
  void UpdateCaption() override;
  int32_t ScaleForPPI(int32_t aValue) override;
  TGuideline* EditGuideline(TGuideLineSettings& aSettings, TGuideline* aGuideline) override;
  TPointF ScreenToFontPoint(const TPointF& aPoint) override;
  float ScreenToFontX(float aX) override;
  float ScreenToFontY(float aY) override;
  float FontToScreenX(float aX) override;
  float FontToScreenY(float aY) override;
  void ZoomAtPoint(double aValue, const TPoint& aPoint) override;
  void SetActualZoomFactor(double aValue, bool aStopAutoCenterAndZoomGlyph) override;
  void CenterCoordinate(const TPointF& aPoint) override;
  double ActualZoomFactor() override { return fActualZoomFactor; }
  void ScrollByFloat(float aDX, float aDY) override;
  void ScrollByInteger(int32_t aDX, int32_t aDY) override;
  TCoordinatePoint GetScrollPosition() override;
  void SetEditorCursor(TEditorCursor aCursor, bool aScreenOnly) override;
  void RefreshMouseCursor() override;
  // The palette panel's entry, which the document keeps; -1 without palettes.
  int32_t GetSelectedPaletteIndex() override;
  void ApplyGuidelineSettings() override;
  void ShowContextInfoPanel(int32_t aKind) override;
  void HideContextInfoPanel() override;
  void ShowDecorationInfo(const QString& aName, TPathDecorationType aType, double aScaleX, double aScaleY,
                          int32_t aOptions, int32_t aContourIndex, int32_t aNodeIndex) override;
  void ShowSmartComponentInfo(const TCompositeMember& aMember, int32_t aElementIndex) override;
  void ShowAnchorInfo(const QString& aClassName, bool aMark, int32_t aX, int32_t aY) override;
  void ShowStrokeInfo(const std::vector<int32_t>& aElementIndices) override;

  // ---- the context panel over the canvas (frames.glyph.context)
  TContextInfoPanel& ContextInfo() const { return *fContextInfo; }

  // ---- tool panels (frames.glyph.toolpanels): the measure readout, the
  // free-draw panel and the new-contour toolbar over the canvas
  QWidget& MeasurePanel() const { return *fPnlMeasure; }
  QWidget& FreeDrawPanel() const { return *fPnlFreeDraw; }
  QToolBar& NewContourToolbar() const { return *fTbNewContour; }
  QSpinBox& BrushWidthBox() const { return *fSeBrushWidth; }
  QPushButton& FreeDrawDeleteLastStrokeButton() const { return *fBtnFreeDrawDeleteLastStroke; }
  QPushButton& FreeDrawDoneButton() const { return *fBtnFreeDrawDone; }
  void UpdateToolPanelButtons();
  void NewFreeDraw();
  void FreeDrawCancelled();
  void FreeDrawUndo();
  // "Convert to contours": the tool is left, which traces the strokes.
  void FreeDrawCompleted();
  void CancelUserDefinedContour();

  // ---- popup menus (frames.glyph.popups)
  TGlyphPopupMenus& Popups() const { return *fPopups; }
  // A tool is chosen but no drag is in progress.
  bool InNormalMode() const;
  // The menu for the canvas position aPos (logical pixels); aKeyboard: the
  // menu key, which opens it at the mouse cursor. True when a menu opened.
  bool ShowContextMenu(QPoint aPos, bool aKeyboard);

  // The measure readout's four texts, as last set.
  const QString& MeasureText(int aIndex) const { return fMeasureLabels[aIndex & 3]; }

  // ---- input from the canvas
  void PaintBox1Paint(QPainter& aPainter);
  void PaintBox1MouseDown(QMouseEvent& aEvent);
  void PaintBox1MouseMove(QMouseEvent& aEvent);
  void PaintBox1MouseUp(QMouseEvent& aEvent);
  void PaintBox1DblClick(QMouseEvent& aEvent);
  bool FormKeyDown(QKeyEvent& aEvent);
  bool FormKeyUp(QKeyEvent& aEvent);
  // Whether the canvas keeps the key from the window's shortcuts.
  bool WantsKey(const QKeyEvent& aEvent) const;

 protected:
  bool event(QEvent* aEvent) override;

 private:
  void ReinitDPIAwareness();
  void ScrollBarChange();
  void SetBarPosition(QScrollBar& aBar, double aValue);
  void CreateContextInfo();
  void CreateToolPanels();
  void PlaceToolPanels();
  // Ctrl+Z in free draw takes back a stroke while there is one.
  bool FreeDrawShortCut(const QKeyEvent& aEvent);

  TDockPanelGlyph* fDockPanelGlyph;
  QWidget* fFrameFont = nullptr;
  TTrueTypeFontManager& fFontManager;
  QPointer<QTabWidget> fTabs;
  std::unique_ptr<TGlyphEditPainter> fGlyphEditPainter;
  std::unique_ptr<TGlyphSelectionHelper> fSelection;
  std::unique_ptr<TControllerGlyph> fControllerGlyph;
  double fActualZoomFactor = 0.2;
  TBvcPanel* fPanel9 = nullptr;
  QWidget* fPnlScrollbarRight = nullptr;
  QWidget* fPnlScrollbarBottom = nullptr;
  QScrollBar* fScrollBarWidth = nullptr;
  QScrollBar* fScrollBarHeight = nullptr;
  TGlyphCanvas* fPaintBox = nullptr;
  QString fExtendedCaption, fShortCaption;
  QString fMeasureLabels[4];
  int32_t fFailedPaints = 0;
  QImage fLastFrame;
  std::optional<QPoint> fCursorOverride;
  int32_t fWheelRemainder = 0;
  double fPinchRemainder = 1.0;
  bool fDestroying = false;
  std::unique_ptr<IContextInfoActions> fContextActions;
  TContextInfoPanel* fContextInfo = nullptr;  // child of the canvas
  // After a paint the controller picks the context panel, once the paint
  // event is over (the panel is a child of the canvas).
  bool fContextInfoQueued = false;
  void QueueContextInfo();
  QWidget* fPnlMeasure = nullptr;
  QLabel* fLblMeasure[4] = {};
  QWidget* fPnlFreeDraw = nullptr;
  QSpinBox* fSeBrushWidth = nullptr;
  QPushButton* fBtnFreeDrawDeleteLastStroke = nullptr;
  QPushButton* fBtnFreeDrawDone = nullptr;
  QToolBar* fTbNewContour = nullptr;
  std::unique_ptr<TGlyphPopupMenus> fPopups;
};

// The glyph edit window behind a tracked window (null for a font window).
TFrameGlyph* AsFrameGlyph(IDocumentWindow* aWindow);

// The panel the main window docks as a tabbed document; it owns its frame.
// A font window sees it as an IGlyphEditWindow.
class TDockPanelGlyph : public QWidget, public IGlyphEditWindow {
 public:
  // aFrameFont: the font window opening it. Without font actions of its own
  // the window asks its host (when given) for what the controller needs.
  TDockPanelGlyph(QWidget* aFrameFont, TTrueTypeFontManager& aFontManager,
                  IControllerFontActions* aControllerFontActions = nullptr, QWidget* aParent = nullptr,
                  IGlyphEditWindowHost* aHost = nullptr);
  ~TDockPanelGlyph() override;
  TFrameGlyph& FrameGlyph() const { return *fFrameGlyph; }
  // Fired first thing when the panel goes.
  std::function<void(TDockPanelGlyph&)> OnDestroy;
  const QString& ExtendedCaption() const { return fExtendedCaption; }
  void SetExtendedCaption(const QString& aValue) { fExtendedCaption = aValue; }

  // ---- IGlyphEditWindow
  QWidget* Panel() override { return this; }
  TGlyphContainer* GlyphContainer() const override;
  void SetGlyphContainer(TGlyphContainer* aGlyph) override;
  void UpdateLayer(TBaseLayer* aLayer) override;
  // The tab strip is the one the panel was docked in (else the parent tab's).
  void Initialize(QWidget* aParentTab, int aIndex) override;
  void UpdateCaption() override;
  void PublicInvalidateGlyph() override;
  bool GlyphsChangePending() const override;
  void CloseDockPanel() override;

 private:
  class THostActions;
  std::unique_ptr<THostActions> fHostActions;
  IGlyphEditWindowHost* fHost = nullptr;
  TFrameGlyph* fFrameGlyph;
  QString fExtendedCaption;
};

// Installs the maker of glyph edit windows that font windows use, and the
// system clipboard as their text line's.
void InstallGlyphEditWindows();

}  // namespace qm
