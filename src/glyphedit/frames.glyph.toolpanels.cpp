// The floating tool panels over the canvas: the measure readout, the
// free-draw panel (brush width, take back a stroke, convert) and the
// new-contour toolbar, each shown exactly in its tool's modes.
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>

#include "foundation/applicationsettings.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/frames.glyph.h"
#include "glyphedit/frames.glyph.panels.h"
#include "glyphedit/glyphedit.paintersizes.h"

namespace qm {

namespace {

// The three free-draw modes count as one tool, so a step from one to another is not seen as
// leaving it in GlyphModeChanged.
bool IsFreeDraw(TGlyphMode aMode) {
  return aMode == TGlyphMode::GM_FreeDrawStart || aMode == TGlyphMode::GM_FreeDrawStarted ||
         aMode == TGlyphMode::GM_FreeDrawRestart;
}

// The new-contour toolbar tells the controller when the mouse is over it, so
// the preview follows.
class THoverToolBar : public QToolBar {
 public:
  THoverToolBar(QWidget* aParent, std::function<void()> aOnHover) : QToolBar(aParent), fOnHover(std::move(aOnHover)) {
    // Without mouse tracking Qt sends move events only while a button is held, and plain hovering
    // would go unnoticed.
    setMouseTracking(true);
  }

 protected:
  void mouseMoveEvent(QMouseEvent* aEvent) override {
    if (fOnHover) fOnHover();
    QToolBar::mouseMoveEvent(aEvent);
  }

 private:
  std::function<void()> fOnHover;
};

// Builds a hidden panel as a child of aParent, which owns it. A child widget paints no background
// by itself, so the automatic fill and the light grey window colour keep the glyph from showing
// through.
QFrame* NewToolPanel(QWidget* aParent, const char* aName) {
  auto* panel = new QFrame(aParent);
  panel->setObjectName(QString::fromLatin1(aName));
  panel->setFrameShape(QFrame::StyledPanel);
  panel->setAutoFillBackground(true);
  QPalette palette = panel->palette();
  palette.setColor(QPalette::Window, QColor(240, 240, 240));
  panel->setPalette(palette);
  panel->hide();
  return panel;
}

}  // namespace

void TFrameGlyph::CreateToolPanels() {
  // Measure readout.
  fPnlMeasure = NewToolPanel(fPaintBox, "pnlMeasure");
  auto* measure = new QHBoxLayout(fPnlMeasure);
  measure->setContentsMargins(6, 3, 6, 3);
  const char* names[4] = {"lblMeasureXY", "lblMeasureWH", "lblMeasureD", "lblMeasureA"};
  const QString initial[4] = {QStringLiteral("(-, -)"), QStringLiteral("(-, -)"), QStringLiteral("0"),
                              QStringLiteral("0")};
  for (int i = 0; i < 4; ++i) {
    fLblMeasure[i] = new QLabel(initial[i], fPnlMeasure);
    fLblMeasure[i]->setObjectName(QString::fromLatin1(names[i]));
    fLblMeasure[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The fixed minimum keeps the columns from jumping about as short readouts change.
    fLblMeasure[i]->setMinimumWidth(70);
    measure->addWidget(fLblMeasure[i]);
  }

  // Free draw.
  fPnlFreeDraw = NewToolPanel(fPaintBox, "pnlFreeDraw");
  auto* free = new QHBoxLayout(fPnlFreeDraw);
  free->setContentsMargins(6, 3, 6, 3);
  auto* label = new QLabel(QStringLiteral("Brush width"), fPnlFreeDraw);
  label->setObjectName(QStringLiteral("lblBrushWidth"));
  fSeBrushWidth = new QSpinBox(fPnlFreeDraw);
  fSeBrushWidth->setObjectName(QStringLiteral("seBrushWidth"));
  fSeBrushWidth->setRange(kMinBrushWidth, kMaxBrushWidth);
  // The stored width may lie outside the brush range, so it is clamped: 600 shows as 512. This
  // happens before valueChanged is connected below, so filling the box does not write the setting
  // back.
  fSeBrushWidth->setValue(std::clamp<int32_t>(AppSettings().FreeDrawBrushWidth, kMinBrushWidth, kMaxBrushWidth));
  fBtnFreeDrawDeleteLastStroke = new QPushButton(QStringLiteral("Delete last stroke"), fPnlFreeDraw);
  fBtnFreeDrawDeleteLastStroke->setObjectName(QStringLiteral("btnFreeDrawDeleteLastStroke"));
  fBtnFreeDrawDone = new QPushButton(QStringLiteral("Convert to contours"), fPnlFreeDraw);
  fBtnFreeDrawDone->setObjectName(QStringLiteral("btnFreeDrawDone"));
  for (QWidget* w : {static_cast<QWidget*>(label), static_cast<QWidget*>(fSeBrushWidth),
                     static_cast<QWidget*>(fBtnFreeDrawDeleteLastStroke), static_cast<QWidget*>(fBtnFreeDrawDone)})
    free->addWidget(w);
  // Without focus on click, pressing a button leaves the keyboard where it was, so shortcuts keep
  // going to the same widget.
  for (QPushButton* b : {fBtnFreeDrawDeleteLastStroke, fBtnFreeDrawDone}) b->setFocusPolicy(Qt::NoFocus);
  connect(fSeBrushWidth, &QSpinBox::valueChanged, this, [this](int aValue) {
    // A change of the box, by hand or through FreeDrawGlobalInc and FreeDrawGlobalDec, becomes the
    // stored brush width, but not while the controller is unavailable.
    if (fControllerGlyph->Available()) AppSettings().FreeDrawBrushWidth = aValue;
  });
  connect(fBtnFreeDrawDeleteLastStroke, &QPushButton::clicked, this, [this] { FreeDrawUndo(); });
  connect(fBtnFreeDrawDone, &QPushButton::clicked, this, [this] { FreeDrawCompleted(); });

  // New contour.
  fTbNewContour = new THoverToolBar(fPaintBox, [this] { fControllerGlyph->ApplyPreviewNewUserDefinedContour(); });
  fTbNewContour->setObjectName(QStringLiteral("tbNewContour"));
  fTbNewContour->setToolButtonStyle(Qt::ToolButtonTextOnly);
  fTbNewContour->setAutoFillBackground(true);
  // The order of the actions matters: UpdateToolPanelButtons finds Apply at index 0 and Back at
  // index 1. A new action belongs after these two.
  fTbNewContour->addAction(QStringLiteral("Apply"), this, [this] { fControllerGlyph->ApplyNewUserDefinedContour(); })
      ->setObjectName(QStringLiteral("tbNewContourApply"));
  fTbNewContour->addAction(QStringLiteral("Back"), this, [this] { fControllerGlyph->ApplyBackNewUserDefinedContour(); })
      ->setObjectName(QStringLiteral("tbNewContourBack"));
  fTbNewContour->addAction(QStringLiteral("Cancel"), this, [this] { CancelUserDefinedContour(); })
      ->setObjectName(QStringLiteral("tbNewContourCancel"));
  fTbNewContour->hide();

  // Ties the button states to the controller's user actions; without it they would be refreshed
  // only on a mode change.
  fControllerGlyph->OnAppliedUserAction = [this] { UpdateToolPanelButtons(); };
}

void TFrameGlyph::PlaceToolPanels() {
  const int ruler = AppSettings().ShowRulers ? RulerThickness(true, 96) : 0;
  // Sizes come first, because the measure panel is placed from its own width.
  for (QWidget* w : {fPnlMeasure, fPnlFreeDraw, static_cast<QWidget*>(fTbNewContour)}) w->adjustSize();
  fPnlFreeDraw->move(ruler + 8, ruler + 8);
  // The free-draw panel and the new-contour toolbar can share this corner, since no mode shows
  // both.
  fTbNewContour->move(ruler + 8, ruler + 8);
  // The readout sits 8 pixels from the right edge but never left of the ruler. With no ruler, an
  // 800 pixel canvas and a 300 pixel panel it goes to 492; on a 200 pixel canvas the sum is -108
  // and it stays at 8.
  fPnlMeasure->move(std::max(ruler + 8, fPaintBox->width() - fPnlMeasure->width() - 8), ruler + 8);
  if (fContextInfo != nullptr && fContextInfo->isVisible()) fContextInfo->Recenter();
}

// Brings panels, focus and toolbar in line with the new mode. Visibility is settled before the
// panels are placed and raised, and the buttons are refreshed after that.
void TFrameGlyph::GlyphModeChanged(TGlyphMode aOld, TGlyphMode aNew) {
  if (fDestroying) return;
  if (IsFreeDraw(aOld) && !IsFreeDraw(aNew)) {
    // The canvas takes the focus before the panel is hidden. If the brush width box still held it,
    // hiding would make Qt hand the focus to some other widget.
    fPaintBox->setFocus(Qt::OtherFocusReason);
    fPnlFreeDraw->hide();
  }
  if (aNew == TGlyphMode::GM_TextToolStarted) fPaintBox->setFocus(Qt::OtherFocusReason);
  if (aNew == TGlyphMode::GM_TextToolStart || aNew == TGlyphMode::GM_TextToolStarted) DoTextToolChange();
  DoResetToolBar();
  fPnlMeasure->setVisible(aNew == TGlyphMode::GM_MeasureStart || aNew == TGlyphMode::GM_MeasureStarted);
  fTbNewContour->setVisible(aNew == TGlyphMode::GM_UserDefinedContour);
  fPnlFreeDraw->setVisible(IsFreeDraw(aNew));
  PlaceToolPanels();
  for (QWidget* w : {fPnlMeasure, fPnlFreeDraw, static_cast<QWidget*>(fTbNewContour)})
    if (w->isVisible()) w->raise();
  UpdateToolPanelButtons();
  InvalidatePaintBox();
}

void TFrameGlyph::UpdateToolPanelButtons() {
  // The button pointer is null until CreateToolPanels has made it, so a call before that does
  // nothing.
  if (fDestroying || fBtnFreeDrawDone == nullptr) return;
  const bool strokes = !fControllerGlyph->FreeDrawIsEmpty();
  fBtnFreeDrawDeleteLastStroke->setEnabled(strokes);
  fBtnFreeDrawDone->setEnabled(strokes);
  const int32_t points = fControllerGlyph->NewTrueTypeContour().Count();
  const QList<QAction*> actions = fTbNewContour->actions();
  if (actions.size() >= 2) {
    // A contour needs three points to be applied, while one is enough to step back. With two
    // points Back is enabled and Apply is not.
    actions[0]->setEnabled(points > 2);
    actions[1]->setEnabled(points >= 1);
  }
}

void TFrameGlyph::SetMeasureLabels(const QString& aXY, const QString& aWH, const QString& aDistance,
                                   const QString& aAngle) {
  // The texts are kept even while there are no labels to show them. The four labels are made
  // together, so testing the first stands for all.
  fMeasureLabels[0] = aXY;
  fMeasureLabels[1] = aWH;
  fMeasureLabels[2] = aDistance;
  fMeasureLabels[3] = aAngle;
  if (fLblMeasure[0] == nullptr) return;
  for (int i = 0; i < 4; ++i) fLblMeasure[i]->setText(fMeasureLabels[i]);
}

void TFrameGlyph::FreeDrawGlobalInc() {
  // Moving the spin box also stores the new width through its valueChanged handler. Strokes
  // already drawn are widened separately by the layer, and they can still grow when the box is at
  // its upper end.
  fSeBrushWidth->setValue(fSeBrushWidth->value() + 1);
  fControllerGlyph->FreeDrawLayer().GlobalInc();
  RefreshGlyph();
}

void TFrameGlyph::FreeDrawGlobalDec() {
  // At width 1 the box stays put and the setting is not written, but wider strokes in the layer
  // still shrink.
  fSeBrushWidth->setValue(fSeBrushWidth->value() - 1);
  fControllerGlyph->FreeDrawLayer().GlobalDec();
  RefreshGlyph();
}

void TFrameGlyph::NewFreeDraw() { fControllerGlyph->NewFreeDraw(); }
void TFrameGlyph::FreeDrawCancelled() { fControllerGlyph->FreeDrawCancelled(); }
void TFrameGlyph::FreeDrawUndo() { fControllerGlyph->FreeDrawUndo(); }
// Nothing is converted here: the button just leaves the free-draw modes, and GlyphModeChanged
// hides the panel when it hears of that.
void TFrameGlyph::FreeDrawCompleted() { fControllerGlyph->SetGlyphMode(TGlyphMode::GM_None); }

void TFrameGlyph::CancelUserDefinedContour() {
  fControllerGlyph->SetGlyphMode(TGlyphMode::GM_None);
  SetEditorCursor(TEditorCursor::ecDefault, false);
}

// Returns true when the key took back a stroke, and false when the caller may use it otherwise.
// With no strokes Ctrl+Z is therefore left to the caller.
bool TFrameGlyph::FreeDrawShortCut(const QKeyEvent& aEvent) {
  if (!IsFreeDraw(fControllerGlyph->GlyphMode())) return false;
  if (aEvent.key() != Qt::Key_Z || (aEvent.modifiers() & Qt::ControlModifier) == 0) return false;
  // AltGr arrives as Ctrl+Alt on some keyboards: that is a character.
  if (aEvent.modifiers() & Qt::AltModifier) return false;
  if (fControllerGlyph->FreeDrawIsEmpty()) return false;
  FreeDrawUndo();
  return true;
}

}  // namespace qm
