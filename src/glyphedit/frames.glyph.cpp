// The glyph edit frame: its widgets, the canvas's input handed to the
// controller, the paint with its failure rule, captions and opening.
#include "glyphedit/frames.glyph.h"
#include "glyphedit/glyphedit.glyphchooser.h"

#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <exception>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/quillmarkproject.h"
#include "document/selectedglyphlist.h"
#include "document/smarttext.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/utils.exceptionhandler.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/glyphedit.cursors.h"
#include "glyphedit/frames.glyph.actions.h"
#include "glyphedit/frames.glyph.panels.h"
#include "glyphedit/frames.glyph.popups.h"
#include "glyphedit/glyphedit.painter.h"
#include "glyphedit/glyphedit.paintersizes.h"
#include "glyphedit/glyphselectionhelperbase.h"
#include "outline/glyphlayer.h"
#include "overview/glyphlistview/bvcpanel.h"
#include "uicommon/activeforminfo.h"
#include "uicommon/anchordialogs.h"
#include "uicommon/guidelinedialogs.h"
#include "uicommon/previewchoice.h"
#include "variations/variations.layers.h"

namespace qm {

namespace {

// Turns Qt events on the canvas into calls on the glyph controller and shows the image the painter
// returns. TGlyphCanvas hands its events to TFrameGlyph, which converts positions, buttons and
// modifiers before passing them on. TDockPanelGlyph wraps one frame, connects its callbacks to a
// host when there is one, and deletes it. Initialize must follow construction: it makes the
// controller available, which painting and captions wait for. Changes ask for a repaint through
// InvalidatePaintBox, and a successful paint in turn queues the context panel's update.
constexpr int kSmallChange = 10;
constexpr int kLargeChange = 200;

// Packs modifiers and held buttons into the one set the controller takes. Other modifiers and
// buttons are dropped without notice; the key handlers pass Qt::NoButton, so their sets hold
// modifiers alone.
TShiftState ShiftOf(Qt::KeyboardModifiers aModifiers, Qt::MouseButtons aButtons) {
  TShiftState shift;
  if (aModifiers & Qt::ShiftModifier) shift.Include(TShiftStateFlag::ssShift);
  if (aModifiers & Qt::AltModifier) shift.Include(TShiftStateFlag::ssAlt);
  if (aModifiers & Qt::ControlModifier) shift.Include(TShiftStateFlag::ssCtrl);
  if (aButtons & Qt::LeftButton) shift.Include(TShiftStateFlag::ssLeft);
  if (aButtons & Qt::RightButton) shift.Include(TShiftStateFlag::ssRight);
  if (aButtons & Qt::MiddleButton) shift.Include(TShiftStateFlag::ssMiddle);
  return shift;
}

// Returns false for buttons other than left, right and middle and leaves aOut unset, so callers
// have to return before reading it.
bool ButtonOf(Qt::MouseButton aButton, TMouseButton& aOut) {
  switch (aButton) {
    case Qt::LeftButton:
      aOut = TMouseButton::mbLeft;
      return true;
    case Qt::RightButton:
      aOut = TMouseButton::mbRight;
      return true;
    case Qt::MiddleButton:
      aOut = TMouseButton::mbMiddle;
      return true;
    default:
      return false;
  }
}

// Floors instead of casting, since a cast rounds towards zero: -0.4 becomes -1 here and stays
// outside the canvas, where a cast would give 0, the first pixel inside.
QPoint PosOf(const QMouseEvent& aEvent) {
  const QPointF p = aEvent.position();
  return {static_cast<int>(std::floor(p.x())), static_cast<int>(std::floor(p.y()))};
}

}  // namespace

// ---- canvas

TGlyphCanvas::TGlyphCanvas(TFrameGlyph& aFrame, QWidget* aParent) : QWidget(aParent), fFrame(aFrame) {
  setObjectName(QStringLiteral("PaintBox1"));
  setFocusPolicy(Qt::StrongFocus);
  // Without tracking, Qt sends moves only while a button is held, and the controller would see no
  // hovering.
  setMouseTracking(true);
  // Qt does not clear the background for an opaque widget, so each path through PaintBox1Paint has
  // to cover the whole canvas, either with the image or with a plain fill.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_AcceptTouchEvents, false);
  setAcceptDrops(true);
  grabGesture(Qt::PinchGesture);
}

bool TGlyphCanvas::event(QEvent* aEvent) {
  switch (aEvent->type()) {
    // Qt asks here before it tries shortcuts. Accepting makes the key arrive as an ordinary key
    // press; otherwise a matching menu or window shortcut takes it.
    case QEvent::ShortcutOverride: {
      auto* key = static_cast<QKeyEvent*>(aEvent);
      if (fFrame.WantsKey(*key)) {
        aEvent->accept();
        return true;
      }
      break;
    }
    case QEvent::KeyPress: {
      // Tab and Backtab come here first; they never move the focus.
      auto* key = static_cast<QKeyEvent*>(aEvent);
      if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
        keyPressEvent(key);
        return true;
      }
      break;
    }
    case QEvent::NativeGesture: {
      auto* gesture = static_cast<QNativeGestureEvent*>(aEvent);
      if (gesture->gestureType() == Qt::ZoomNativeGesture) {
        // The gesture value is a relative change, so 0.05 gives a factor of 1.05 and -0.05 gives
        // 0.95. The position goes along as the point to zoom around.
        fFrame.PinchZoom(1.0 + gesture->value(), gesture->position().toPoint());
        return true;
      }
      break;
    }
    case QEvent::FocusIn:
      // Breaks instead of returning, so that QWidget still does its own focus handling after the
      // callback.
      if (fFrame.OnActivate) fFrame.OnActivate(fFrame);
      break;
    default:
      break;
  }
  return QWidget::event(aEvent);
}

// Refuses Qt's focus chain, so the canvas keeps the focus when Tab is used for editing.
bool TGlyphCanvas::focusNextPrevChild(bool) { return false; }

void TGlyphCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  fFrame.PaintBox1Paint(painter);
}

void TGlyphCanvas::mousePressEvent(QMouseEvent* aEvent) {
  // Focus is taken before the press is passed on, so in an active window OnActivate has already
  // run when the controller sees the click.
  if (!hasFocus()) setFocus(Qt::MouseFocusReason);
  fFrame.PaintBox1MouseDown(*aEvent);
}

void TGlyphCanvas::mouseMoveEvent(QMouseEvent* aEvent) { fFrame.PaintBox1MouseMove(*aEvent); }
void TGlyphCanvas::mouseReleaseEvent(QMouseEvent* aEvent) { fFrame.PaintBox1MouseUp(*aEvent); }
void TGlyphCanvas::mouseDoubleClickEvent(QMouseEvent* aEvent) { fFrame.PaintBox1DblClick(*aEvent); }

void TGlyphCanvas::keyPressEvent(QKeyEvent* aEvent) {
  // FormKeyDown reports whether the key was used up. An ignored event goes on to the parent
  // widget, so unused keys are not swallowed.
  if (fFrame.FormKeyDown(*aEvent))
    aEvent->accept();
  else
    aEvent->ignore();
}

void TGlyphCanvas::keyReleaseEvent(QKeyEvent* aEvent) {
  if (fFrame.FormKeyUp(*aEvent))
    aEvent->accept();
  else
    aEvent->ignore();
}

void TGlyphCanvas::wheelEvent(QWheelEvent* aEvent) {
  // The vertical delta wins when both are present: (40, 120) gives 120, and (120, 0) gives 120 as
  // well.
  const QPoint delta = aEvent->angleDelta();
  // Some systems turn a Shift+wheel into a horizontal one.
  const int value = delta.y() != 0 ? delta.y() : delta.x();
  fFrame.MouseWheel(value, aEvent->modifiers(), aEvent->buttons(), aEvent->position().toPoint());
  // Accepted whatever the frame did with it, so a wheel turn over the canvas does not also scroll
  // a parent widget.
  aEvent->accept();
}

void TGlyphCanvas::resizeEvent(QResizeEvent* aEvent) {
  QWidget::resizeEvent(aEvent);
  fFrame.FormResize();
}

void TGlyphCanvas::dragEnterEvent(QDragEnterEvent* aEvent) {
  // Leaving the event unaccepted refuses the drag, so only drags that carry URLs can be dropped.
  // Whether the URLs are local files is tested at the drop.
  if (!aEvent->mimeData()->hasUrls()) return;
  aEvent->setDropAction(Qt::CopyAction);
  aEvent->accept();
}

void TGlyphCanvas::dragMoveEvent(QDragMoveEvent* aEvent) {
  if (!aEvent->mimeData()->hasUrls()) return;
  aEvent->setDropAction(Qt::CopyAction);
  aEvent->accept();
}

void TGlyphCanvas::dropEvent(QDropEvent* aEvent) {
  QStringList files;
  // URLs that are not local files are skipped: two files and a web link give two paths. With no
  // local file left, the drop stays unaccepted and no command runs.
  for (const QUrl& url : aEvent->mimeData()->urls())
    if (url.isLocalFile()) files << url.toLocalFile();
  if (files.isEmpty()) return;
  aEvent->setDropAction(Qt::CopyAction);
  aEvent->accept();
  fFrame.Popups().Commands().DropFiles(files);
}

void TGlyphCanvas::contextMenuEvent(QContextMenuEvent* aEvent) {
  const bool keyboard = aEvent->reason() == QContextMenuEvent::Keyboard;
  if (fFrame.ShowContextMenu(aEvent->pos(), keyboard))
    aEvent->accept();
  else
    aEvent->ignore();
}

// ---- frame

TFrameGlyph::TFrameGlyph(TDockPanelGlyph* aOwner, TTrueTypeFontManager& aFontManager,
                         IControllerFontActions* aControllerFontActions)
    : TBVBaseFrame(aOwner), fDockPanelGlyph(aOwner), fFontManager(aFontManager) {
  setObjectName(QStringLiteral("FrameGlyph"));
  setMinimumSize(200, 200);
  setFrameShape(QFrame::NoFrame);

  // The frame is a row of Panel9 and the right scroll bar's panel; Panel9 is a column of the
  // canvas and the bottom bar's panel. Stretch 1 gives the canvas the spare room, and each bar has
  // a panel of its own so that UpdateUI can hide it and the layout hands its space over.
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);
  fPanel9 = new TBvcPanel(this);
  fPanel9->setObjectName(QStringLiteral("Panel9"));
  fPanel9->SetBevelOuter(TPanelBevel::bvNone);
  fPnlScrollbarRight = new QWidget(this);
  fPnlScrollbarRight->setObjectName(QStringLiteral("pnlScrollbarRight"));
  outer->addWidget(fPanel9, 1);
  outer->addWidget(fPnlScrollbarRight, 0);

  auto* right = new QVBoxLayout(fPnlScrollbarRight);
  right->setContentsMargins(0, 0, 0, 0);
  fScrollBarHeight = new QScrollBar(Qt::Vertical, fPnlScrollbarRight);
  fScrollBarHeight->setObjectName(QStringLiteral("ScrollBarHeight"));
  right->addWidget(fScrollBarHeight);

  auto* inner = new QVBoxLayout(fPanel9);
  inner->setContentsMargins(0, 0, 0, 0);
  inner->setSpacing(0);
  fPaintBox = new TGlyphCanvas(*this, fPanel9);
  fPnlScrollbarBottom = new QWidget(fPanel9);
  fPnlScrollbarBottom->setObjectName(QStringLiteral("pnlScrollbarBottom"));
  inner->addWidget(fPaintBox, 1);
  inner->addWidget(fPnlScrollbarBottom, 0);
  auto* bottom = new QHBoxLayout(fPnlScrollbarBottom);
  bottom->setContentsMargins(0, 0, 0, 0);
  fScrollBarWidth = new QScrollBar(Qt::Horizontal, fPnlScrollbarBottom);
  fScrollBarWidth->setObjectName(QStringLiteral("ScrollBarWidth"));
  bottom->addWidget(fScrollBarWidth);

  // The signal is connected after the bar's settings are made, so none of them can reach
  // ScrollBarChange while the controller does not exist yet. The range of 0 to 1 is a start value;
  // Initialize calls UpdateScrollBarRanges later.
  for (QScrollBar* bar : {fScrollBarWidth, fScrollBarHeight}) {
    bar->setSingleStep(kSmallChange);
    bar->setPageStep(kLargeChange);
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setRange(0, 1);
    connect(bar, &QScrollBar::valueChanged, this, [this] { ScrollBarChange(); });
  }

  // The controller is given the painter and the selection helper, so both are made before it. The
  // destructor releases them in the opposite order.
  fGlyphEditPainter = std::make_unique<TGlyphEditPainter>();
  fSelection = std::make_unique<TGlyphSelectionHelper>(aFontManager);
  fControllerGlyph = std::make_unique<TControllerGlyph>(aControllerFontActions, this, aFontManager, *fSelection,
                                                        fGlyphEditPainter.get());
  // Returns true when the user chose glyphs, with the choice in aGlyphs.
  fControllerGlyph->OnSelectGlyphs = [this](TGlyphMemberFormStyle aStyle, const QString& aFilter,
                                            std::vector<int32_t>& aGlyphs) {
    // The font manager's picker when the program's dialogs are there; the
    // window's small chooser otherwise.
    if (!fFontManager.HasGlyphMemberPicker())
      return ExecuteGlyphChooser(this, fFontManager.FontContainer(), aStyle, GlyphIndex(), aFilter, aGlyphs);
    // Text may show any glyph; a member must not use the edited glyph.
    const int32_t edited = aStyle == TGlyphMemberFormStyle::gmfsTextTool ? -1 : GlyphIndex();
    // The picker fills a list of its own, so when it returns false aGlyphs is left as the caller
    // passed it. Accepting replaces the old content, and accepting an empty choice also counts as
    // no choice.
    TSelectedGlyphList chosen;
    if (!fFontManager.SelectCompositeGlyphMembers(fControllerGlyph->BaseLayerInstance(), chosen, aStyle, edited,
                                                  nullptr, aFilter))
      return false;
    aGlyphs.clear();
    for (int32_t i = 0; i < chosen.Count(); ++i) aGlyphs.push_back(chosen.GetItems(i));
    return !aGlyphs.empty();
  };
  // These steps need the canvas, the controller and the painter made above: the context panel
  // hooks into the controller, UpdateUI writes the painter's ruler size, and ReinitDPIAwareness
  // sets the controller's distances.
  CreateContextInfo();
  CreateToolPanels();
  fPopups = std::make_unique<TGlyphPopupMenus>(*this);
  UpdateUI();
  ReinitDPIAwareness();
}

TFrameGlyph::~TFrameGlyph() {
  try {
    // A preview nothing can commit any more leaves the layer as it was.
    fContextInfo->CancelPendingPreviews();
  } catch (...) {
    TExceptionHandler::HandleCurrentException();
  }
  // Set after the previews are cancelled and before the rest is taken down. From here
  // RefreshGlyph, InvalidatePaintBox and the context panel calls do nothing, so callbacks during
  // teardown cannot start new work. The two try blocks are separate so that a failed cancel does
  // not skip the tab removal, and an exception leaving a destructor would end the program.
  fDestroying = true;
  try {
    fControllerGlyph->SetAvailable(false);
    if (fTabs && fDockPanelGlyph) {
      const int index = fTabs->indexOf(fDockPanelGlyph);
      // removeTab takes the page out without deleting it; the panel that is the page is deleting
      // this frame itself.
      if (index >= 0) fTabs->removeTab(index);
      fTabs->update();
    }
    // Called while the controller, selection and painter still exist, so the handler can still use
    // the frame.
    if (OnFrameGlyphDestroy) OnFrameGlyphDestroy(*this);
  } catch (...) {
    TExceptionHandler::HandleCurrentException();
  }
  // The controller refers to the selection helper and the painter, so it has to go before them.
  fPopups.reset();
  fControllerGlyph.reset();
  fSelection.reset();
  fGlyphEditPainter.reset();
}

bool TFrameGlyph::event(QEvent* aEvent) {
  // Sent when the window moves to another screen, which may have a different pixel ratio, so the
  // canvas is painted again for the new one.
  if (aEvent->type() == QEvent::ScreenChangeInternal) {
    ReinitDPIAwareness();
    InvalidatePaintBox();
  }
  return TBVBaseFrame::event(aEvent);
}

void TFrameGlyph::ReinitDPIAwareness() {
  // Mouse positions and widget geometry are logical pixels; Qt scales them,
  // so the editor's pick distances stay at their 96-dpi values.
  fControllerGlyph->InitDistanceValues(1.0);
}

// A constant, since the frame measures in logical pixels. The real device ratio comes in where the
// image is painted and where a cursor is built.
int32_t TFrameGlyph::CurrentPPI() const { return 96; }

int32_t TFrameGlyph::ScaleForPPI(int32_t aValue) { return ScaleToPPI(aValue, CurrentPPI()); }

// Null while the panel is not a page of the tab widget, for example before Initialize or when
// there are no tabs.
QWidget* TFrameGlyph::ChromeTab() const {
  return fTabs && fDockPanelGlyph && fTabs->indexOf(fDockPanelGlyph) >= 0 ? fDockPanelGlyph : nullptr;
}

TGlyphContainer* TFrameGlyph::GlyphContainer() const { return fControllerGlyph->GlyphContainer(); }
int32_t TFrameGlyph::GlyphIndex() const { return fControllerGlyph->GlyphIndex(); }
bool TFrameGlyph::ValidGlyph() const { return fControllerGlyph->ValidGlyph(); }

// What was opened by something other than a font window has none.
IDocumentWindow* TFrameGlyph::DocumentFontWindow() {
  // A null fFrameFont passes through the cast as null. The kind is tested too, since other windows
  // can also implement the interface.
  auto* window = dynamic_cast<IDocumentWindow*>(fFrameFont);
  return window != nullptr && window->DocumentKind() == TActiveForm::tafFont ? window : nullptr;
}

bool TFrameGlyph::DocumentAvailable() const { return fControllerGlyph->Available(); }
TBaseLayerInstance* TFrameGlyph::DocumentLayerInstance() const { return &fControllerGlyph->BaseLayerInstance(); }
TGlyphLayerNew* TFrameGlyph::DocumentEditLayer() const { return fControllerGlyph->AuxiliaryLayer(); }

TFrameGlyph* AsFrameGlyph(IDocumentWindow* aWindow) { return dynamic_cast<TFrameGlyph*>(aWindow); }

int32_t TFrameGlyph::GetSelectedPaletteIndex() {
  TFontContainer& font = FontManager().FontContainer();
  // -1 stands for a font without palettes, where an entry index would refer to nothing.
  return font.Palettes().IsEmpty() ? -1 : font.ColorPaletteEntryIndex();
}
bool TFrameGlyph::AutoCenterAndZoomGlyph() const { return fControllerGlyph->AutoCenterAndZoomGlyph(); }
void TFrameGlyph::SetAutoCenterAndZoomGlyph(bool aValue) { fControllerGlyph->SetAutoCenterAndZoomGlyph(aValue); }

// ---- opening

void TFrameGlyph::Initialize(QTabWidget* aTabs, QWidget* aParentTab, int32_t aIndex) {
  // A starting zoom; CenterAndZoomGlyph is called near the end, after the scroll ranges. The
  // controller is made available next, because UpdateCaption returns at once without it.
  fActualZoomFactor = 0.2;
  fControllerGlyph->SetAvailable(true);
  fControllerGlyph->UpdateActiveLayer();
  fTabs = aTabs;
  if (fTabs && fDockPanelGlyph) {
    const int parent = aParentTab ? fTabs->indexOf(aParentTab) : -1;
    // Repainting is held back while the tab moves or is inserted with an empty title.
    // UpdateCaption fills in the text at the end.
    fTabs->setUpdatesEnabled(false);
    // Counts from the parent tab: parent 2 with aIndex 0 gives position 3, directly to its right.
    // Without a parent tab the panel goes to the end.
    int target = parent >= 0 ? parent + aIndex + 1 : fTabs->count();
    const int current = fTabs->indexOf(fDockPanelGlyph);
    if (current >= 0) {
      // Moving a tab closes the gap it leaves, so a target further right drops by one: from 2 to
      // target 5 the tab ends at 4. The last position is count - 1 here, while an insertion below
      // may use count itself to append.
      target = std::clamp(target > current ? target - 1 : target, 0, fTabs->count() - 1);
      fTabs->tabBar()->moveTab(current, target);
    } else {
      target = std::clamp(target, 0, fTabs->count());
      fTabs->insertTab(target, fDockPanelGlyph, QString());
    }
    fTabs->setUpdatesEnabled(true);
  }
  if (TGlyphContainer* glyph = ValidGlyph() ? GlyphContainer() : nullptr) {
    // The glyph normalizes the stored drawing mode before it picks the selection mode. A mode that
    // matches none of the three cases leaves the selection mode unchanged.
    const auto mode = glyph->ModeNormalized(static_cast<TGlyphDrawMode>(AppSettings().GlyphDrawMode.fValue));
    if (mode == TGlyphDrawMode::gdmMonochrome)
      fControllerGlyph->SetSelectionMode(TElementSelectionMode::smElement);
    else if (mode == TGlyphDrawMode::gdmColorCOLR)
      fControllerGlyph->SetSelectionMode(TElementSelectionMode::smColorCOLR);
    else if (mode == TGlyphDrawMode::gdmColorSVG)
      fControllerGlyph->SetSelectionMode(TElementSelectionMode::smColorSVG);
  }
  UpdateScrollBarRanges();
  fControllerGlyph->CenterAndZoomGlyph();
  UpdateCaption();
}

void TFrameGlyph::UpdateTupleEx(const TVarTuple& aTuple) {
  TBaseLayerInstance& instance = fControllerGlyph->BaseLayerInstance();
  // An equal tuple needs no work, which saves dropping the painted layers and repainting. With no
  // layer set there is nothing to compare, so the instance is set.
  if (instance.Layer() != nullptr && instance.Layer()->GetTuple().Equals(aTuple)) return;
  instance.SetInstance(aTuple);
  RefreshGlyph();
}

void TFrameGlyph::SetGlyphContainer(TGlyphContainer* aValue) { fControllerGlyph->SetGlyphContainer(aValue); }

void TFrameGlyph::UpdateLayer(TBaseLayer* aLayer) {
  TBaseLayerInstance& instance = fControllerGlyph->BaseLayerInstance();
  // Compares by address, so setting the same layer again costs no refresh. Content changed inside
  // that layer has to be announced through RefreshGlyph.
  if (instance.Layer() == aLayer) return;
  instance.SetLayer(aLayer);
  RefreshGlyph();
}

void TFrameGlyph::SelectGlyph(int32_t aGlyphIndex) {
  TFontContainer& font = fFontManager.FontContainer();
  // An index outside the font is ignored and the current glyph stays.
  if (!font.ValidGlyphId(aGlyphIndex)) return;
  fControllerGlyph->SelectGlyph(font.Items(aGlyphIndex));
}

void TFrameGlyph::SelectGlyphLayer(TGlyphContainer* aGlyph, TBaseLayer* aLayer) {
  fControllerGlyph->SelectGlyphLayer(aGlyph, aLayer);
}

void TFrameGlyph::LayerNext() {
  if (ValidGlyph() && OnLayerChange) OnLayerChange(*this, true);
}

void TFrameGlyph::LayerPrevious() {
  if (ValidGlyph() && OnLayerChange) OnLayerChange(*this, false);
}

void TFrameGlyph::LayerState(bool aEnable) {
  if (ValidGlyph()) fFontManager.LayerState(fControllerGlyph->ActiveLayerMaster(), aEnable);
}

void TFrameGlyph::UpdateUI() {
  const bool show = AppSettings().ShowScrollbars;
  // Logical pixels, the unit PaintBox1Paint also puts back after each completed painter run.
  fGlyphEditPainter->fRulerSize = RulerThickness(AppSettings().ShowRulers, CurrentPPI());
  fPnlScrollbarRight->setVisible(show);
  fPnlScrollbarBottom->setVisible(show);
}

void TFrameGlyph::SyncNeeded() { fSelection->SyncNeeded(); }

void TFrameGlyph::CloseDockPanel() {
  // Deletion waits for the event loop, because the call may come from code still running inside
  // the panel or its frame.
  if (fDockPanelGlyph) fDockPanelGlyph->deleteLater();
}

// ---- IControllerGlyphActions

void TFrameGlyph::RefreshGlyph() {
  if (fDestroying) return;
  // The cached layers show the old state, so they are dropped before the repaint is requested. The
  // caption and the repaint follow even without a valid glyph, so the window also reflects that
  // its glyph is gone.
  fGlyphEditPainter->InvalidateStaticLayers();
  if (ValidGlyph()) {
    UpdateUI();
    fControllerGlyph->UpdateActiveLayer();
  }
  UpdateCaption();
  InvalidatePaintBox();
}

void TFrameGlyph::InvalidatePaintBox() {
  if (!fDestroying) fPaintBox->update();
}

void TFrameGlyph::InvalidateIfActive() {
  QWidget* form = window();
  if (form == nullptr) return;
  // Skips the repaint in one case, when the caret is visible and the window is not active. With no
  // caret showing, an inactive window is still repainted.
  if (!fControllerGlyph->CaretVisible() || form->isActiveWindow()) InvalidatePaintBox();
}

void TFrameGlyph::UpdateStatus() {
  QString hint, info;
  fControllerGlyph->GetStatus(hint, info);
  DoUpdateStatusBar(hint, info, 0);
}

void TFrameGlyph::DoUpdateStatusBar(const QString& aText1, const QString& aText2, int32_t aData) {
  if (UpdateStatusBar) UpdateStatusBar(*this, aText1, aText2, aData);
}

int32_t TFrameGlyph::GetPaintBoxWidth() { return fPaintBox->width(); }
int32_t TFrameGlyph::GetPaintBoxHeight() { return fPaintBox->height(); }


void TFrameGlyph::DoTextToolChange() {
  if (OnTextToolChange) OnTextToolChange(*this);
}

void TFrameGlyph::DoResetToolBar() {
  if (ResetToolBar) ResetToolBar(*this);
}

void TFrameGlyph::UpdateCaption() {
  if (!fControllerGlyph->Available()) return;
  TFontContainer& font = fFontManager.FontContainer();
  const QString project = fFontManager.Project().GetName();
  if (ValidGlyph()) {
    TGlyphContainer* glyph = GlyphContainer();
    QString type;
    if (fControllerGlyph->ValidLayer())
      if (TBaseGlyphLayer* layer = fControllerGlyph->ActiveLayer()) type = layer->OutlineTypeString();
    if (fControllerGlyph->CurrentGlyphIsColor()) type += QStringLiteral("/Color");
    const int32_t index = GlyphIndex();
    // The arguments go in with one arg call, which replaces all places in a single pass. Chained
    // calls would search the inserted text again, and a font or glyph name containing %1 would
    // garble the caption. A negative index leaves its field empty.
    fExtendedCaption = QStringLiteral("%1 - %2 - %3 - Glyph Index: %4 - Name: %5")
                           .arg(project, font.GetDisplayName(), type,
                                index < 0 ? QString() : QString::number(index), glyph->Name());
    fShortCaption = QStringLiteral("%1 - %2").arg(glyph->Name(), project);
  } else {
    fExtendedCaption = QStringLiteral("%1 - %2").arg(project, font.GetDisplayName());
    fShortCaption = project;
  }
  if (fDockPanelGlyph) {
    fDockPanelGlyph->SetExtendedCaption(fExtendedCaption);
    fDockPanelGlyph->setWindowTitle(fShortCaption);
    if (fTabs) {
      const int index = fTabs->indexOf(fDockPanelGlyph);
      // The panel can exist without being a page, and then only its window title and extended
      // caption are set.
      if (index >= 0) {
        fTabs->setTabText(index, fShortCaption);
        fTabs->setTabToolTip(index, fExtendedCaption);
      }
    }
  }
}

TGuideline* TFrameGlyph::EditGuideline(TGuideLineSettings& aSettings, TGuideline* aGuideline) {
  return ExecuteGuidelineModifyDialog(this, aSettings, aGuideline);
}

void TFrameGlyph::ApplyGuidelineSettings() {
  if (ExecuteGuideLinesForm(this, fFontManager.Project().GuideLines())) {
    fGlyphEditPainter->InvalidateStaticLayers();
    InvalidatePaintBox();
  }
  if (UpdateAllGlyphs) UpdateAllGlyphs(*this);
}

void TFrameGlyph::SetEditorCursor(TEditorCursor aCursor, bool aScreenOnly) {
  const QCursor cursor = EditorCursor(aCursor, devicePixelRatioF());
  // Only replaces an application-wide cursor that is already in place; it does not set one, and
  // the canvas's own cursor stays as it is.
  if (aScreenOnly) {
    if (QApplication::overrideCursor()) QApplication::changeOverrideCursor(cursor);
    return;
  }
  if (aCursor == TEditorCursor::ecDefault) {
    // The default cursor undoes both ways of setting one. Override cursors form a stack and each
    // restore removes one entry, so the loop runs until it is empty.
    fPaintBox->unsetCursor();
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    return;
  }
  // While another widget holds the mouse, the canvas's cursor would not show, so an override
  // cursor is used instead. An existing override is changed rather than covered by a second, which
  // keeps the stack from growing with each move.
  if (QWidget::mouseGrabber() == nullptr || QWidget::mouseGrabber() == fPaintBox) {
    fPaintBox->setCursor(cursor);
  } else if (QApplication::overrideCursor()) {
    QApplication::changeOverrideCursor(cursor);
  } else {
    QApplication::setOverrideCursor(cursor);
  }
}

void TFrameGlyph::RefreshMouseCursor() {
  const QPoint pos = CursorPos();
  if (!fPaintBox->rect().contains(pos)) return;
  // Plays a mouse move at the present position so that the controller chooses the cursor again
  // although the mouse stands still. Held buttons and modifiers are the real ones, so a drag in
  // progress is seen as one. Outside the canvas nothing is sent.
  QMouseEvent move(QEvent::MouseMove, QPointF(pos), fPaintBox->mapToGlobal(QPointF(pos)), Qt::NoButton,
                   QApplication::mouseButtons(), QApplication::keyboardModifiers());
  PaintBox1MouseMove(move);
}

QPoint TFrameGlyph::CursorPos() const {
  // A set override replaces the real mouse position and is already in canvas coordinates, so it is
  // not mapped.
  if (fCursorOverride) return *fCursorOverride;
  return fPaintBox->mapFromGlobal(QCursor::pos());
}

// ---- paint

void TFrameGlyph::PaintBox1Paint(QPainter& aPainter) {
  const double ratio = fPaintBox->devicePixelRatioF();
  const TAlphaColor background = fGlyphEditPainter->fTheme.Grid;
  try {
    // Runs inside the try block, so a failure in the callback is handled like a failure in
    // painting.
    if (BeforePaint) BeforePaint();
    if (!fControllerGlyph->Available()) {
      aPainter.fillRect(fPaintBox->rect(), QColor::fromRgba(background));
      return;
    }
    // Prepares the painter from the controller's state in logical pixels. The lines below convert
    // the scale and the mouse position, so they have to come after it.
    const TPaintPreview preview = fControllerGlyph->PreparePainter(*fGlyphEditPainter);
    // The painter works in device pixels.
    fGlyphEditPainter->fScaleFactor = fActualZoomFactor * ratio;
    // With a ratio of 1.5, a mouse position of 101 gives 151.5 and rounds to 152. This uses the
    // position PreparePainter has just supplied, so the factor is applied once per paint.
    fGlyphEditPainter->fMouseCanvasPos = {static_cast<int32_t>(std::lround(fGlyphEditPainter->fMouseCanvasPos.X * ratio)),
                                          static_cast<int32_t>(std::lround(fGlyphEditPainter->fMouseCanvasPos.Y * ratio))};
    QImage image = fGlyphEditPainter->PaintImageCached(fPaintBox->size(), ratio);
    // The preview is a local of this block, so the painter drops it before it goes out of scope.
    // The catch branch does the same when painting fails.
    fGlyphEditPainter->ForgetPreview();
    // The controller reads the ruler in the canvas's logical pixels.
    fGlyphEditPainter->fRulerSize = RulerThickness(AppSettings().ShowRulers, CurrentPPI());
    // No image still means the canvas must be filled, as Qt does not clear it. fLastFrame keeps
    // the previous image in this case.
    if (image.isNull()) {
      aPainter.fillRect(fPaintBox->rect(), QColor::fromRgba(background));
      return;
    }
    aPainter.drawImage(QPointF(0, 0), image);
    fLastFrame = image;
    // Asked for after a completed paint and only queued, so the panel's widgets are not changed
    // from within the paint event.
    QueueContextInfo();
  } catch (...) {
    // A failing paint is reported once and never leaves the handler; the
    // next paint tries again.
    fGlyphEditPainter->ForgetPreview();
    // A failure may have left the cached layers half built, so the next paint has to build them
    // again.
    fGlyphEditPainter->InvalidateStaticLayers();
    ++fFailedPaints;
    TExceptionHandler::HandleCurrentException();
    aPainter.fillRect(fPaintBox->rect(), QColor::fromRgba(background));
    // Emptied so that fLastFrame does not pass off an older image as the result of this paint.
    fLastFrame = QImage();
  }
}

// ---- mouse and keys

void TFrameGlyph::PaintBox1MouseDown(QMouseEvent& aEvent) {
  TMouseButton button;
  if (!ButtonOf(aEvent.button(), button)) return;
  const QPoint p = PosOf(aEvent);
  // On a press, Qt's buttons() already includes the button going down, so a plain left press
  // arrives with mbLeft and ssLeft in the set.
  fControllerGlyph->MouseDown(button, ShiftOf(aEvent.modifiers(), aEvent.buttons()), p.x(), p.y());
}

void TFrameGlyph::PaintBox1MouseMove(QMouseEvent& aEvent) {
  const QPoint p = PosOf(aEvent);
  fControllerGlyph->MouseMove(ShiftOf(aEvent.modifiers(), aEvent.buttons()), p.x(), p.y());
}

void TFrameGlyph::PaintBox1MouseUp(QMouseEvent& aEvent) {
  TMouseButton button;
  if (!ButtonOf(aEvent.button(), button)) return;
  const QPoint p = PosOf(aEvent);
  // The released button is no longer held.
  fControllerGlyph->MouseUp(button, ShiftOf(aEvent.modifiers(), aEvent.buttons() & ~aEvent.button()), p.x(), p.y());
}

void TFrameGlyph::PaintBox1DblClick(QMouseEvent& aEvent) {
  // The second press of a double click.
  TMouseButton button;
  if (!ButtonOf(aEvent.button(), button)) return;
  const QPoint p = PosOf(aEvent);
  TShiftState shift = ShiftOf(aEvent.modifiers(), aEvent.buttons());
  // Qt sends this event in place of the second press, so the frame supplies the missing MouseDown,
  // marked ssDouble, and then calls DblClick. The controller therefore sees down, up, down, double
  // click, up, with each press matched by a release.
  shift.Include(TShiftStateFlag::ssDouble);
  fControllerGlyph->MouseDown(button, shift, p.x(), p.y());
  fControllerGlyph->DblClick();
}

bool TFrameGlyph::WantsKey(const QKeyEvent& aEvent) const {
  // Decides whether a key belongs to the canvas or to the window's shortcuts. The order of the
  // tests matters: free-draw undo is settled first, then the modes that take each remaining key,
  // then the fixed keys, and last the modifiers.
  const int key = aEvent.key();
  const Qt::KeyboardModifiers mods = aEvent.modifiers() & ~Qt::KeypadModifier;
  const TGlyphMode mode = fControllerGlyph->GlyphMode();
  // Ctrl+Z takes back a free-draw stroke while there is one; without one it
  // is the document's undo.
  if (key == Qt::Key_Z && (mods & Qt::ControlModifier) &&
      (mode == TGlyphMode::GM_FreeDrawStart || mode == TGlyphMode::GM_FreeDrawStarted ||
       mode == TGlyphMode::GM_FreeDrawRestart))
    return !fControllerGlyph->FreeDrawIsEmpty();
  // Typing text claims Ctrl combinations as well, so Ctrl+C goes to the text line and not to the
  // window's copy command. In GM_FreeDrawRestart the Ctrl+Z case has already been answered above.
  if (mode == TGlyphMode::GM_TextToolStarted || mode == TGlyphMode::GM_FreeDrawRestart) return true;
  // These keys are claimed whatever modifiers are held, so Ctrl+Left goes to the editor too. For
  // the others the last line decides: A or Alt+A is claimed, Ctrl+S is left to the window.
  switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
      return true;
    case Qt::Key_Space:
    case Qt::Key_BracketLeft:
    case Qt::Key_BracketRight:
      return true;
    default:
      break;
  }
  // Keys with Ctrl stay the window's shortcuts; single keys are the editor's.
  return !(mods & (Qt::ControlModifier | Qt::MetaModifier));
}

bool TFrameGlyph::FormKeyDown(QKeyEvent& aEvent) {
  // Free drawing gets the key first; when it takes it, the controller does not see the key a
  // second time.
  if (FreeDrawShortCut(aEvent)) return true;
  int key = aEvent.key();
  fControllerGlyph->FormKeyDown(key, aEvent.text(), ShiftOf(aEvent.modifiers(), Qt::NoButton),
                                aEvent.isAutoRepeat(), (aEvent.modifiers() & Qt::KeypadModifier) != 0);
  // The key is passed in a local variable that the controller can change. A zero afterwards means
  // the key was used up, and the canvas then accepts the event.
  return key == 0;
}

bool TFrameGlyph::FormKeyUp(QKeyEvent& aEvent) {
  int key = aEvent.key();
  fControllerGlyph->FormKeyUp(key, aEvent.text(), ShiftOf(aEvent.modifiers(), Qt::NoButton), aEvent.isAutoRepeat());
  // Follows the same rule as FormKeyDown: a key set to zero has been used up.
  return key == 0;
}

// ---- dock panel

// What the controller asks of a font window, answered through the host.
class TDockPanelGlyph::THostActions : public IControllerFontActions {
 public:
  explicit THostActions(IGlyphEditWindowHost& aHost) : fHost(aHost) {}
  void UpdateAllGlyphForms() override { fHost.UpdateAllGlyphForms(); }
  // As the main window's preview shapes.
  void GetScriptLanguageInfo(QString& aScript, QString& aLanguage) override {
    // Read anew on each call, so a change of the preview's script or language applies without the
    // window being told.
    const TPreviewChoice choice = PreviewChoice();
    aScript = choice.Script;
    aLanguage = choice.Language;
  }
  int32_t AlternateIndex() override { return PreviewChoice().Alternate; }
  void ToggleShowBackgroundNodes() override {
    // The setting belongs to the whole application, so all glyph windows are updated and not just
    // the one where it was toggled.
    AppSettings().ShowBackgroundNodes = !AppSettings().ShowBackgroundNodes;
    fHost.UpdateAllGlyphForms();
  }

 private:
  IGlyphEditWindowHost& fHost;
};

// Builds the frame and, given a host, routes its callbacks there. Without a host only OnActivate
// is connected, and the other callbacks are left to the creator.
TDockPanelGlyph::TDockPanelGlyph(QWidget* aFrameFont, TTrueTypeFontManager& aFontManager,
                                 IControllerFontActions* aControllerFontActions, QWidget* aParent,
                                 IGlyphEditWindowHost* aHost)
    : QWidget(aParent), fHost(aHost) {
  setObjectName(QStringLiteral("DockPanelGlyph"));
  // Actions given by the caller take precedence over the host's. The adapter is made before the
  // frame because the frame's controller receives the pointer during construction, and as a member
  // it outlives the frame, which the destructor deletes by hand.
  if (aHost != nullptr && aControllerFontActions == nullptr) {
    fHostActions = std::make_unique<THostActions>(*aHost);
    aControllerFontActions = fHostActions.get();
  }
  fFrameGlyph = TBVBaseFrame::Make<TFrameGlyph>(this, aFontManager, aControllerFontActions);
  fFrameGlyph->SetFrameFont(aFrameFont);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(fFrameGlyph);
  if (aHost != nullptr) {
    TFrameGlyph& frame = *fFrameGlyph;
    TControllerGlyph& controller = frame.ControllerGlyph();
    // The host takes a glyph container, so the index is checked and resolved here; an invalid one
    // is dropped. This and the callbacks below keep the host as a bare pointer, so it has to
    // outlive the panel.
    frame.EditGlyph = [this, aHost](TFrameGlyph& aFrame, int32_t aIndex) {
      TFontContainer& font = aFrame.FontManager().FontContainer();
      if (font.ValidGlyphId(aIndex)) aHost->EditGlyph(this, font.Items(aIndex));
    };
    frame.UpdateAllGlyphs = [aHost](TFrameGlyph&) { aHost->UpdateAllGlyphForms(); };
    frame.UpdateZoomFacor = [this, aHost](TFrameGlyph&, double aZoom) { aHost->GlyphWindowZoomChanged(this, aZoom); };
    frame.OnLayerChange = [this, aHost](TFrameGlyph& aFrame, bool aNext) {
      aHost->GlyphWindowLayerChange(this, aFrame.ControllerGlyph().BaseLayerInstance().Layer(), aNext);
    };
    frame.DragFontFiles = [aHost](TFrameGlyph&, const QStringList& aFiles) { aHost->DragFontFiles(aFiles); };
    // The host's answer goes back through aNew; false asks for the previous glyph and true for the
    // next.
    controller.GetPrevGlyph = [aHost](int32_t aCurrent, int32_t& aNew) {
      aNew = aHost->GetPrevNextGlyph(aCurrent, false);
    };
    controller.GetNextGlyph = [aHost](int32_t aCurrent, int32_t& aNew) {
      aNew = aHost->GetPrevNextGlyph(aCurrent, true);
    };
    controller.OnSetPreviewText = [aHost](const QString& aText, bool aAdd) { aHost->SetPreviewText(aText, aAdd); };
    controller.OnSelectionChanged = [aHost] { aHost->GlyphWindowSelectionChanged(); };
    // The anchors panel's dialogs: a double-click on an anchor edits it.
    controller.AnchorDialogs = &TAnchorDialogs::Instance();
  }
  fFrameGlyph->OnActivate = [](TFrameGlyph& aFrame) {
    TActiveFormInfo::Instance().BeginActivate(&aFrame, TActiveForm::tafGlyph);
    // Finished after the focus change, as a burst of changes ends on one.
    QTimer::singleShot(0, &aFrame, [] {
      // Each focus change queues a timer, so several may run after a burst; the test lets those
      // that find nothing pending pass. The frame is the timer's context, so a deleted frame
      // cancels it.
      if (TActiveFormInfo::Instance().Pending()) TActiveFormInfo::Instance().EndActivate();
    });
  };
}

TDockPanelGlyph::~TDockPanelGlyph() {
  try {
    // The callbacks and the host are told while the frame still exists, so they can still query
    // the panel. Forget comes before the deletion so that the active-form record does not keep a
    // dangling frame pointer.
    if (OnDestroy) OnDestroy(*this);
    TActiveFormInfo::Instance().Forget(fFrameGlyph);
    if (fHost != nullptr) fHost->GlyphWindowDestroyed(this);
  } catch (...) {
    TExceptionHandler::HandleCurrentException();
  }
  // The frame goes while the panel is whole: it takes its tab away.
  delete fFrameGlyph;
  fFrameGlyph = nullptr;
}

TGlyphContainer* TDockPanelGlyph::GlyphContainer() const { return fFrameGlyph->GlyphContainer(); }
void TDockPanelGlyph::SetGlyphContainer(TGlyphContainer* aGlyph) { fFrameGlyph->SetGlyphContainer(aGlyph); }
void TDockPanelGlyph::UpdateLayer(TBaseLayer* aLayer) { fFrameGlyph->UpdateLayer(aLayer); }
void TDockPanelGlyph::UpdateCaption() { fFrameGlyph->UpdateCaption(); }
void TDockPanelGlyph::PublicInvalidateGlyph() { fFrameGlyph->PublicInvalidateGlyph(); }
void TDockPanelGlyph::CloseDockPanel() { fFrameGlyph->CloseDockPanel(); }

bool TDockPanelGlyph::GlyphsChangePending() const {
  // Only a pending glyph deletion counts here; other queued events leave the answer false.
  return fFrameGlyph->ControllerGlyph().InvalidateEvents().Contains(TGlyphInvalidateEvent::gieGlyphDeleted);
}

void TDockPanelGlyph::Initialize(QWidget* aParentTab, int aIndex) {
  auto tabsOf = [](QWidget* aWidget) -> QTabWidget* {
    // Walks up the parents to the nearest tab widget, starting with the widget itself. A null
    // start ends the loop at once and gives null.
    for (QWidget* w = aWidget; w != nullptr; w = w->parentWidget())
      if (auto* tabs = qobject_cast<QTabWidget*>(w)) return tabs;
    return nullptr;
  };
  QTabWidget* tabs = tabsOf(parentWidget());
  // A panel made without a parent finds no tabs above itself, so the tab it is to open beside
  // shows the way. If that fails too, the frame gets null and opens without touching any tabs.
  if (tabs == nullptr && aParentTab != nullptr) tabs = tabsOf(aParentTab->parentWidget());
  fFrameGlyph->Initialize(tabs, aParentTab, aIndex);
}

void InstallGlyphEditWindows() {
  // The owner is passed as the font frame and not as the Qt parent, which stays null. Deleting the
  // owner therefore does not delete the panel by itself; once inserted as a tab, it belongs to the
  // tab widget.
  SetGlyphEditWindowFactory([](QWidget* aOwner, TTrueTypeFontManager& aManager, IGlyphEditWindowHost& aHost) {
    return static_cast<IGlyphEditWindow*>(new TDockPanelGlyph(aOwner, aManager, nullptr, nullptr, &aHost));
  });
  // The text line's cut, copy and paste reach the system clipboard (on the
  // main thread, where the line lives).
  SetSmartTextClipboard(
      [] {
        // Without a clipboard, a paste gets an empty string and a copy does nothing.
        QClipboard* clipboard = QGuiApplication::clipboard();
        return clipboard ? clipboard->text() : QString();
      },
      [](const QString& aText) {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) clipboard->setText(aText);
      });
}

}  // namespace qm
