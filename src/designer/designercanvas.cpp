/*
 * Shows the glyphs of the active positioning lookup and turns mouse drags into new advances,
 * placements or anchor coordinates. SetActiveData supplies the editor, and Single, Pair and Mark
 * pick its data by lookup type, which decides how painting, hit tests and drags behave. Render
 * paints into an image and stores the glyph origins in canvas pixels; the hit tests read those
 * origins back, so they refer to the last picture painted. The scroll bars and fActualZoomFactor
 * together define the mapping between font units and pixels. Changes run between Begin and End,
 * which tell the owner or repaint the box directly.
 */
#include "designer/designercanvas.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <cmath>
#include <cstdlib>

#include "designer/activegpos.h"
#include "designer/activemark.h"
#include "designer/designersettingsfrm.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "foundation/applicationsettings.h"
#include "foundation/utils.numbers.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/otlf.lookuptypes.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/otlf.common.anchors.h"
#include "outline/otlf.gpos.anchors.h"
#include "outline/outlinebase.h"
#include "outline/outlinemetrics.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

using UA = TUserActionKerning;

// Halves go to the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
int Round(double aValue) { return int(std::nearbyint(aValue)); }

// Parallel to the percentage strings added to edZoomFactor in the constructor: ZoomBoxSelect uses
// the combo index here, so index 6 is "50%" there and 0.5 here. Change both lists together and
// keep their order.
const double kZoomEntries[] = {0.05, 0.1, 0.15, 0.2, 0.25, 0.35, 0.5, 0.75, 1, 2, 4, 10};

constexpr TAlphaColor kSilver = 0xFFC0C0C0u;
constexpr TAlphaColor kNavy = 0xFF000080u;

// Forces full opacity, so a stored colour with alpha 0 still shows on screen.
QColor ScreenColor(TAlphaColor aColor) { return QColor::fromRgba(aColor | 0xFF000000u); }

}  // namespace

// The paint box hands its paint and mouse events to the canvas.
class TDesignerCanvas::TPaintBox : public QWidget {
 public:
  // Mouse tracking delivers moves without a pressed button, which the hover cursor in MouseMove
  // needs. The opaque attribute stops Qt from erasing the background first; it holds because
  // Render fills its whole image.
  explicit TPaintBox(TDesignerCanvas* aCanvas) : QWidget(aCanvas), fCanvas(aCanvas) {
    setObjectName(QStringLiteral("pbKerningMark"));
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
  }

 protected:
  // The image carries its device pixel ratio, so drawing it at 0, 0 covers the box in logical
  // pixels.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.drawImage(0, 0, fCanvas->Render());
  }
  void mousePressEvent(QMouseEvent* aEvent) override {
    setFocus(Qt::MouseFocusReason);
    fCanvas->MouseDown(aEvent->modifiers(), aEvent->position().toPoint());
  }
  void mouseMoveEvent(QMouseEvent* aEvent) override {
    fCanvas->MouseMove(aEvent->modifiers(), aEvent->position().toPoint());
  }
  void mouseReleaseEvent(QMouseEvent*) override { fCanvas->MouseUp(); }
  // The scroll ranges depend on the size of the box, so a resize has to recompute them.
  void resizeEvent(QResizeEvent*) override { fCanvas->UpdateScrollBarRanges(); }

 private:
  TDesignerCanvas* fCanvas;
};

TDesignerCanvas::TDesignerCanvas(TFontContainer* aFont, QWidget* aParent) : QWidget(aParent), fFont(aFont) {
  setObjectName(QStringLiteral("Panel14"));
  pbKerningMark = new TPaintBox(this);
  fScrollBarWidth = new QScrollBar(Qt::Horizontal, this);
  fScrollBarWidth->setObjectName(QStringLiteral("ScrollBarWidth"));
  fScrollBarHeight = new QScrollBar(Qt::Vertical, this);
  fScrollBarHeight->setObjectName(QStringLiteral("ScrollBarHeight"));
  for (QScrollBar* bar : {fScrollBarWidth, fScrollBarHeight}) {
    bar->setSingleStep(10);
    bar->setPageStep(200);
    // An empty range until UpdateScrollBarRanges runs at the end of the constructor.
    bar->setRange(0, 0);
    // A scroll is no edit: the preview stays.
    connect(bar, &QScrollBar::valueChanged, this, [this] { pbKerningMark->update(); });
  }
  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(pbKerningMark, 0, 0);
  layout->addWidget(fScrollBarHeight, 0, 1);
  layout->addWidget(fScrollBarWidth, 1, 0);

  // Hidden and in no layout here; it only has the canvas as its parent.
  edZoomFactor = new QComboBox(this);
  edZoomFactor->setObjectName(QStringLiteral("edZoomFactor"));
  edZoomFactor->setEditable(true);
  // Typed values must not become list items, or the indexes would no longer match kZoomEntries.
  edZoomFactor->setInsertPolicy(QComboBox::NoInsert);
  edZoomFactor->setToolTip(tr("Current zooming factor"));
  for (const char* item : {"5%", "10%", "15%", "20%", "25%", "35%", "50%", "75%", "100%", "200%", "400%", "1000%"})
    edZoomFactor->addItem(QString::fromLatin1(item));
  edZoomFactor->hide();
  // Kept so that eventFilter can tell the key presses of this line edit from other watched
  // objects.
  fZoomEdit = edZoomFactor->lineEdit();
  edZoomFactor->lineEdit()->installEventFilter(this);
  // The activated signal comes from a user's choice only, so setting the text from code does not
  // zoom again.
  connect(edZoomFactor, &QComboBox::activated, this, &TDesignerCanvas::ZoomBoxSelect);
  ShowZoomFactor();

  const auto action = [this](const QString& aName, const QString& aText, const QString& aHint) {
    auto* a = new QAction(aText, this);
    a->setObjectName(aName);
    if (!aHint.isEmpty()) a->setToolTip(aHint);
    addAction(a);
    return a;
  };
  acZoom = action(QStringLiteral("acZoom"), tr("&Zoom"), QString());
  acZoomReset = action(QStringLiteral("acZoomReset"), tr("Zoom Reset"), tr("Reset zoom to default"));
  acZoomAnchor = action(QStringLiteral("acZoomAnchor"), tr("Center to anchor"), tr("Center to anchor"));
  acAnchorCloud = action(QStringLiteral("acAnchorCloud"), tr("Anchor Cloud"), QString());
  acAnchorCloud->setCheckable(true);
  acSettings = action(QStringLiteral("acSettings"), tr("&Settings"), QString());
  connect(acZoom, &QAction::triggered, this, [this] { RepaintEditors(true); });
  connect(acZoomReset, &QAction::triggered, this, &TDesignerCanvas::ResetZoom);
  connect(acZoomAnchor, &QAction::triggered, this, &TDesignerCanvas::CenterOnAnchor);
  connect(acAnchorCloud, &QAction::triggered, this, &TDesignerCanvas::AnchorCloudExecute);
  connect(acSettings, &QAction::triggered, this, &TDesignerCanvas::SettingsExecute);
  // Has to follow the creation of the actions, since it sets the check mark of acAnchorCloud;
  // UpdateActions likewise needs them.
  LoadDesignerSettings();
  UpdateScrollBarRanges();
  UpdateActions();
}

// Called when the editor changes. The anchor action also depends on the first anchor being valid,
// so it can be off while the zoom actions are on.
void TDesignerCanvas::UpdateActions() {
  const bool shown = fEditor != nullptr;
  if (edZoomFactor) edZoomFactor->setEnabled(shown);
  acZoom->setEnabled(shown);
  acZoomReset->setEnabled(shown);
  acZoomAnchor->setEnabled(CanCenterOnAnchor());
}

// Keeps the check mark of the cloud action equal to the loaded setting; call it after a setting
// has been written.
void TDesignerCanvas::LoadDesignerSettings() {
  fGUISettings.Load();
  acAnchorCloud->setChecked(fGUISettings.AnchorCloudEnabled());
}

// Works without an editor too: the Begin and End pair still runs and aHasChanged still reaches the
// owner.
void TDesignerCanvas::RepaintEditors(bool aHasChanged) {
  Begin();
  if (fEditor) fEditor->ForceRepaint();
  End(aHasChanged);
}

// The action is checkable, so Qt has already flipped its check mark when this runs. The new state
// is therefore taken from the setting, not from the mark.
void TDesignerCanvas::AnchorCloudExecute() {
  if (IsUpdating && IsUpdating()) {
    // The check mark stays with the setting.
    acAnchorCloud->setChecked(fGUISettings.AnchorCloudEnabled());
    return;
  }
  // RepaintEditors opens a second Begin and End pair inside this one, so the update handlers must
  // accept nesting. The inner pair reports the change, the outer one passes false.
  Begin();
  AppSettings().KerningShowAnchorCloud = !fGUISettings.AnchorCloudEnabled();
  LoadDesignerSettings();
  RepaintEditors(true);
  End(false);
}

// RunSettings, when set, replaces the modal dialog and decides by its result. Finalize, the reload
// and the repaint happen only after acceptance; a cancelled dialog leaves at the return.
void TDesignerCanvas::SettingsExecute() {
  TFormOpenTypeDesignerSettings form(window());
  form.Initialize(0);
  if (!(RunSettings ? RunSettings(form) : form.exec() == QDialog::Accepted)) return;
  form.Finalize();
  LoadDesignerSettings();
  RepaintEditors(true);
}

// The paint box, bars, zoom box and actions were created with this widget as parent, so Qt deletes
// them.
TDesignerCanvas::~TDesignerCanvas() = default;

// Ends a running drag as well, because its start values belong to the previous editor. Null is
// allowed: Kind then gives 0 and the zoom actions are disabled.
void TDesignerCanvas::SetActiveData(TActiveData* aEditor) {
  fEditor = aEditor;
  fUserAction = UA::UA_KerningNone;
  UpdateActions();
  pbKerningMark->update();
}

// Gives 0 without an editor or a lookup, which callers treat as no kind to edit.
int TDesignerCanvas::Kind() const {
  return fEditor && fEditor->Lookup() ? fEditor->Lookup()->GetInternalLookupType() : 0;
}

// The hit tests demand this, so a drag starts only while the base layer is a font master; other
// layers are merely shown.
bool TDesignerCanvas::OnMaster() const {
  return fEditor && dynamic_cast<TFontMaster*>(fEditor->BaseLayerInstance().Layer());
}

// The lookup type is compared first and the cast then confirms the class, so null means "not this
// kind". Single, Pair and Mark test different types, hence at most one of them is non-null at a
// time.
TActiveGPOSSingleData* TDesignerCanvas::Single() const {
  return Kind() == lookuptype::SingleAdjustment ? dynamic_cast<TActiveGPOSSingleData*>(fEditor) : nullptr;
}

TActiveGPOSPairData* TDesignerCanvas::Pair() const {
  return Kind() == lookuptype::PairAdjustment ? dynamic_cast<TActiveGPOSPairData*>(fEditor) : nullptr;
}

TActiveGPOSMarkData* TDesignerCanvas::Mark() const {
  const int kind = Kind();
  const bool mark = kind == lookuptype::MarkToBase || kind == lookuptype::MarkToMark ||
                    kind == lookuptype::MarkToLigature || kind == lookuptype::CursiveAttachment;
  return mark ? dynamic_cast<TActiveGPOSMarkData*>(fEditor) : nullptr;
}

// Without the callback a default-constructed set of boxes applies.
TCanvasBoxes TDesignerCanvas::CurrentBoxes() const { return Boxes ? Boxes() : TCanvasBoxes(); }

void TDesignerCanvas::Begin() {
  if (OnBeginUpdate) OnBeginUpdate();
}

// With a handler set, repainting is left to it; the canvas updates itself only when there is none.
void TDesignerCanvas::End(bool aHasChanged) {
  if (OnEndUpdate)
    OnEndUpdate(aHasChanged);
  else
    pbKerningMark->update();
}

// ---------------------------------------------------------------------------
// Coordinates and scrolling

double TDesignerCanvas::ScrollBarWidthPosition() const {
  // The bar value is the pixel position of the box's centre, measured from font x 0. Taking off
  // half the width and dividing by the zoom gives the font x at the left edge: value 300, width
  // 800 and zoom 0.5 give (300 - 400) / 0.5 = -200.
  return (fScrollBarWidth->value() - pbKerningMark->width() / 2.0) / fActualZoomFactor;
}

double TDesignerCanvas::ScrollBarHeightPosition() const {
  // The vertical bar grows downwards while font y grows upwards, so this is the negated font y of
  // the top edge: value -100, height 600 and zoom 1 give -400, and the top edge shows y 400.
  return (fScrollBarHeight->value() - pbKerningMark->height() / 2.0) / fActualZoomFactor;
}

namespace {

// Past the bar's range the range grows to take the position.
void SetBarPosition(QScrollBar& aBar, int aPosition) {
  if (aPosition > aBar.maximum())
    aBar.setRange(0, aPosition + 1);
  else if (aPosition < aBar.minimum())
    aBar.setRange(aPosition - 1, 0);
  // The range must be widened before this, because a scroll bar clamps its value to the range.
  aBar.setValue(aPosition);
  aBar.setEnabled(aBar.maximum() != aBar.minimum());
}

// The bar value is the centre of the view, so holding it 3/8 of the size inside the font limits
// lets 1/8 of the box show beyond them. With a size of 800 the inset is 300 pixels and up to 100
// pixels lie outside.
void SetBarRange(QScrollBar& aBar, double aZoom, int aSize) {
  const int min = Round(aZoom * TDesignerCanvas::kFontMin + (3 * aSize) / 8);
  const int max = Round(aZoom * TDesignerCanvas::kFontMax - (3 * aSize) / 8);
  if (min < max) {
    const int position = aBar.value();
    aBar.setRange(min, max);
    // A position that no longer fits is clamped to the nearer end.
    aBar.setValue(position);
  } else {
    // The zoomed font area is no more than about three quarters of the box, so there is nothing to
    // scroll and font position 0 moves to the centre.
    aBar.setRange(0, 0);
    aBar.setValue(0);
  }
  aBar.setEnabled(aBar.maximum() != aBar.minimum());
}

}  // namespace

// The inverse of ScrollBarWidthPosition: -200 at zoom 0.5 and width 800 gives -100 + 400 = 300.
// The bar takes whole pixels, so reading the position back can differ slightly.
void TDesignerCanvas::SetScrollBarWidthPosition(double aValue) {
  SetBarPosition(*fScrollBarWidth, Round(aValue * fActualZoomFactor + pbKerningMark->width() / 2.0));
}

void TDesignerCanvas::SetScrollBarHeightPosition(double aValue) {
  SetBarPosition(*fScrollBarHeight, Round(aValue * fActualZoomFactor + pbKerningMark->height() / 2.0));
}

void TDesignerCanvas::UpdateScrollBarRanges() {
  SetBarRange(*fScrollBarHeight, fActualZoomFactor, pbKerningMark->height());
  SetBarRange(*fScrollBarWidth, fActualZoomFactor, pbKerningMark->width());
}

// With the left edge at -200 and zoom 0.5, font x 0 lands on (0 + 200) * 0.5 = pixel 100.
int TDesignerCanvas::FontToCanvasX(double aX) const {
  return Round((aX - ScrollBarWidthPosition()) * fActualZoomFactor);
}

// The outer minus turns upward font y into downward pixels. With the height position at -400 and
// zoom 1, y 400 maps to pixel 0 and y 0 to pixel 400.
int TDesignerCanvas::FontToCanvasY(double aY) const {
  return -Round((aY + ScrollBarHeightPosition()) * fActualZoomFactor);
}

// Not rounded, so small mouse steps stay distinct at high zoom.
double TDesignerCanvas::CanvasToFontX(int aX) const { return aX / fActualZoomFactor + ScrollBarWidthPosition(); }

double TDesignerCanvas::CanvasToFontY(int aY) const { return -aY / fActualZoomFactor - ScrollBarHeightPosition(); }

// Gives a point relative to a glyph drawn at aOrigin, in font units with y upwards. Origin (100,
// 400), pointer (150, 300) and zoom 0.5 give (100, 200).
TCoordinatePoint TDesignerCanvas::CanvasToGlyph(QPoint aOrigin, int aX, int aY) const {
  return TCoordinatePoint{(aX - aOrigin.x()) / fActualZoomFactor, -(aY - aOrigin.y()) / fActualZoomFactor};
}

// ---------------------------------------------------------------------------
// Zoom

QString TDesignerCanvas::ZoomText(double aZoom, bool aAtLeast) {
  // No group separators, so ten times shows as 1000% and not with a separator inside.
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  // Large zooms drop the decimals: 0.5 reads 50 with two decimals, 10 reads 1000 with none.
  // aAtLeast only decides the case of exactly 9.99.
  const bool whole = aAtLeast ? aZoom >= 9.99 : aZoom > 9.99;
  return locale.toString(aZoom * 100, 'f', whole ? 0 : 2) + QLatin1Char('%');
}

void TDesignerCanvas::ShowZoomFactor() {
  if (edZoomFactor) edZoomFactor->setEditText(ZoomText(fActualZoomFactor, false));
}

void TDesignerCanvas::ShowZoomValue(double aZoom) {
  if (edZoomFactor) edZoomFactor->setEditText(ZoomText(aZoom, true));
}

void TDesignerCanvas::SetZoomFactor(double aZoom) {
  if (aZoom == fActualZoomFactor) return;
  Begin();
  // Done after the equality test, so a request beyond a limit already reached goes through with
  // ratio 1 and redraws the same view.
  aZoom = std::clamp(aZoom, kZoomMin, kZoomMax);
  const double ratio = aZoom / fActualZoomFactor;
  fActualZoomFactor = aZoom;
  // The bar position over the zoom is the font point at the centre.
  const int width = fScrollBarWidth->value(), height = fScrollBarHeight->value();
  // The old bar values must be read before this call, which may clamp them or reset them to 0, and
  // the scaled ones set after it, when the new range can hold them. Going from zoom 0.5 to 1 the
  // ratio is 2, so value 300 becomes 600 and the centre stays at font x 600.
  UpdateScrollBarRanges();
  fScrollBarWidth->setValue(Round(width * ratio));
  fScrollBarHeight->setValue(Round(height * ratio));
  ShowZoomValue(aZoom);
  if (fEditor) fEditor->ForceRepaint();
  End(true);
}

// Reads a percentage with or without its sign: "50%" and "50" both give 0.5. Unreadable or
// negative text is replaced by the current zoom; 0 passes and is clamped by SetZoomFactor.
void TDesignerCanvas::ZoomBoxEnter() {
  QString text = edZoomFactor->currentText();
  text = text.trimmed();
  if (text.endsWith(QLatin1Char('%'))) text.chop(1);
  double value = 0;
  if (!TryStrToFloatLocal(text, value) || value < 0) {
    ShowZoomFactor();
    return;
  }
  SetZoomFactor(value / 100);
}

void TDesignerCanvas::ZoomBoxSelect(int aIndex) {
  // A combo box uses -1 for no selection.
  if (aIndex < 0 || aIndex >= int(std::size(kZoomEntries))) return;
  SetZoomFactor(kZoomEntries[aIndex]);
}

// Enter in the zoom box applies the typed text. Returning true consumes the key, so the line edit
// does not handle it as well; other events go on to the base class.
bool TDesignerCanvas::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aEvent->type() == QEvent::KeyPress && aWatched == fZoomEdit) {
    const int key = static_cast<QKeyEvent*>(aEvent)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      ZoomBoxEnter();
      return true;
    }
  }
  return QWidget::eventFilter(aWatched, aEvent);
}

// Shifts both positions by the distance from the current centre to the point. The vertical
// difference is reversed because that position is a negated font y: moving from centre 400 to 700
// lowers it by 300. SetBarPosition can widen the range, so points past it can be reached.
void TDesignerCanvas::CenterOnPoint(double aX, double aY) {
  const double centreX = CanvasToFontX(pbKerningMark->width() / 2);
  const double centreY = CanvasToFontY(pbKerningMark->height() / 2);
  SetScrollBarWidthPosition(ScrollBarWidthPosition() + aX - centreX);
  SetScrollBarHeightPosition(ScrollBarHeightPosition() + centreY - aY);
}

// The fallback of 1000 also covers a missing font and keeps the zoom formulas from dividing by
// zero.
int TDesignerCanvas::UnitsPerEm() const {
  return fFont && fFont->GlobalMetrics().fUnitsPerEm > 0 ? fFont->GlobalMetrics().fUnitsPerEm : 1000;
}

void TDesignerCanvas::ResetZoom() {
  const int upem = UnitsPerEm();
  Begin();
  // Lets one em fill half the height, rounded to a whole percent: height 600 with 2048 units gives
  // 0.1465, so 0.15.
  SetZoomFactor(std::nearbyint(pbKerningMark->height() * 0.5 / upem * 100) / 100);
  // Integer division: 1000 units put the point (333, 250) at the centre.
  CenterOnPoint(upem / 3, upem / 4);
  End(true);
}

// aStored is a saved zoom factor, with 0 meaning none: the zoom is then fitted to the height as in
// ResetZoom.
void TDesignerCanvas::InitializeZoom(double aStored) {
  const int upem = UnitsPerEm();
  Begin();
  SetZoomFactor(1);
  // SetZoomFactor returns early when the zoom is already 1, so the ranges are brought up to date
  // here in either case.
  UpdateScrollBarRanges();
  const double zoom = aStored != 0 ? aStored : pbKerningMark->height() * 0.5 / upem;
  SetZoomFactor(std::nearbyint(zoom * 100) / 100);
  CenterOnPoint(upem / 3, upem / 4);
  End(true);
}

// Only the first anchor has to be valid; the second one plays no part in centring.
bool TDesignerCanvas::CanCenterOnAnchor() const {
  TActiveGPOSMarkData* mark = Mark();
  return mark && TOTGPOSAnchor::IsValid(mark->ValueLeft());
}

void TDesignerCanvas::CenterOnAnchor() {
  if (!CanCenterOnAnchor()) return;
  TActiveGPOSMarkData* mark = Mark();
  Begin();
  CenterOnPoint(mark->ValueLeft()->XCoord, mark->ValueLeft()->YCoord);
  End(true);
}

// ---------------------------------------------------------------------------
// Hit tests and drags

bool TDesignerCanvas::IsBeyondDragDistance(QPoint aStart, QPoint aNow) const {
  return std::abs(aNow.x() - aStart.x()) > kDragDist || std::abs(aNow.y() - aStart.y()) > kDragDist;
}

// Tests the outline itself and not its bounding box. aOrigin must be the pixel origin at which the
// layer was last painted.
bool TDesignerCanvas::GlyphHit(TGlyphLayerNew* aLayer, QPoint aOrigin, int aX, int aY) const {
  return aLayer && aLayer->OutlineAtPos(CanvasToGlyph(aOrigin, aX, aY));
}

TUserActionKerning TDesignerCanvas::SingleHitTest(Qt::KeyboardModifiers aShift, int aX, int aY) {
  TActiveGPOSSingleData* single = Single();
  if (!single || !OnMaster() || !single->ValidSingle() || !single->Layer()) return UA::UA_KerningNone;
  if (!GlyphHit(single->Layer(), fGlyphLeftOriginCanvas, aX, aY)) return UA::UA_KerningNone;
  const TCanvasBoxes boxes = CurrentBoxes();
  // Ctrl asks for the placement, but only when at least one placement box is on. Otherwise the
  // drag falls through to the advance.
  if ((aShift & Qt::ControlModifier) && (boxes.LeftXPlacement || boxes.LeftYPlacement))
    return UA::UA_KerningMoveLeftPlacementStart;
  return boxes.LeftXAdvance ? UA::UA_KerningMoveLeftAdvanceStart : UA::UA_KerningNone;
}

TUserActionKerning TDesignerCanvas::PairHitTest(Qt::KeyboardModifiers aShift, int aX, int aY) {
  TActiveGPOSPairData* pair = Pair();
  if (!pair || !OnMaster() || !pair->ValidPair() || !pair->ValueLeft() || !pair->ValueRight())
    return UA::UA_KerningNone;
  const bool rtl = (pair->Flags() & lookupflag::RightToLeft) != 0;
  // A basic pair takes a press at any point of the box, on a glyph or beside it, and edits the one
  // advance that the reading direction selects.
  if (pair->IsBasic()) return rtl ? UA::UA_KerningMoveRightAdvanceStart : UA::UA_KerningMoveLeftAdvanceStart;
  const TCanvasBoxes boxes = CurrentBoxes();
  const bool ctrl = (aShift & Qt::ControlModifier) != 0;
  // The left glyph is tested first, so it wins where the two overlap.
  if (GlyphHit(pair->LayerLeft(), fGlyphLeftOriginCanvas, aX, aY)) {
    if (ctrl && (boxes.LeftXPlacement || boxes.LeftYPlacement)) return UA::UA_KerningMoveLeftPlacementStart;
  } else {
    if (!GlyphHit(pair->LayerRight(), fGlyphRightOriginCanvas, aX, aY)) return UA::UA_KerningNone;
    if (ctrl && (boxes.RightXPlacement || boxes.RightYPlacement)) return UA::UA_KerningMoveRightPlacementStart;
  }
  // From here the side no longer depends on which glyph was hit. Left to right, a press on the
  // right glyph also edits the left advance, since that is what sets the distance between the two.
  if (!rtl) return boxes.LeftXAdvance ? UA::UA_KerningMoveLeftAdvanceStart : UA::UA_KerningNone;
  return boxes.RightXAdvance ? UA::UA_KerningMoveRightAdvanceStart : UA::UA_KerningNone;
}

TUserActionKerning TDesignerCanvas::MarkHitTest(Qt::KeyboardModifiers, int aX, int aY) {
  TActiveGPOSMarkData* mark = Mark();
  if (!mark || !OnMaster() || !mark->ValueLeft() || !mark->ValueRight()) return UA::UA_KerningNone;
  const TCanvasBoxes boxes = CurrentBoxes();
  // The attached glyph goes before the anchor point and wins where they overlap. A lock on it lets
  // the press reach the anchor. The left placement state is reused here, although MouseMove then
  // changes the second anchor.
  if (!boxes.SecondLock && GlyphHit(mark->LayerRight(), fGlyphRightOriginCanvas, aX, aY))
    return UA::UA_KerningMoveLeftPlacementStart;
  if (boxes.FirstLock) return UA::UA_KerningNone;
  return fAnchorObject.HitTest(QPoint(aX, aY)) ? UA::UA_MarkMoveAnchorStart : UA::UA_KerningNone;
}

void TDesignerCanvas::MouseDown(Qt::KeyboardModifiers aShift, QPoint aPos) {
  // Any button presses; a second press during a drag is ignored.
  if (fUserAction != UA::UA_KerningNone) return;
  // Frozen for the whole drag, so that a box changed meanwhile cannot alter which axes move.
  fPressBoxes = CurrentBoxes();
  if (TActiveGPOSSingleData* single = Single()) {
    // This is only a "Start" state. Values stay untouched until MouseMove has seen the drag
    // distance exceeded.
    fUserAction = SingleHitTest(aShift, aPos.x(), aPos.y());
    fStartPoint = aPos;
    if (const TOTGPOSValue* v = single->Value()) {
      if (fUserAction == UA::UA_KerningMoveLeftAdvanceStart) fInitialKerningValue = QPoint(v->XAdvance, v->YAdvance);
      if (fUserAction == UA::UA_KerningMoveLeftPlacementStart)
        fInitialKerningValue = QPoint(v->XPlacement, v->YPlacement);
    }
  } else if (TActiveGPOSPairData* pair = Pair()) {
    fUserAction = PairHitTest(aShift, aPos.x(), aPos.y());
    fStartPoint = aPos;
    const bool left =
        fUserAction == UA::UA_KerningMoveLeftAdvanceStart || fUserAction == UA::UA_KerningMoveLeftPlacementStart;
    // When nothing was hit this picks the right value, but neither of the tests below applies
    // then.
    const TOTGPOSValue* v = left ? pair->ValueLeft() : pair->ValueRight();
    if (v && (fUserAction == UA::UA_KerningMoveLeftAdvanceStart ||
              fUserAction == UA::UA_KerningMoveRightAdvanceStart))
      fInitialKerningValue = QPoint(v->XAdvance, v->YAdvance);
    if (v && (fUserAction == UA::UA_KerningMoveLeftPlacementStart ||
              fUserAction == UA::UA_KerningMoveRightPlacementStart))
      fInitialKerningValue = QPoint(v->XPlacement, v->YPlacement);
  } else if (TActiveGPOSMarkData* mark = Mark()) {
    fUserAction = MarkHitTest(aShift, aPos.x(), aPos.y());
    fStartPoint = aPos;
    if (fUserAction != UA::UA_KerningNone) {
      // Both anchors are kept, as dragging the anchor point can move the two together.
      fInitialKerningValueLeft = QPoint(mark->ValueLeft()->XCoord, mark->ValueLeft()->YCoord);
      fInitialKerningValueRight = QPoint(mark->ValueRight()->XCoord, mark->ValueRight()->YCoord);
    }
  }
}

// Values already set by the drag stay; only the state is cleared, which allows the next press.
void TDesignerCanvas::MouseUp() { fUserAction = UA::UA_KerningNone; }

namespace {

// States already started, and no action at all, come back unchanged, so calling this on each move
// is harmless.
TUserActionKerning StartedOf(TUserActionKerning aState) {
  switch (aState) {
    case UA::UA_KerningMoveLeftAdvanceStart: return UA::UA_KerningMoveLeftAdvanceStarted;
    case UA::UA_KerningMoveLeftPlacementStart: return UA::UA_KerningMoveLeftPlacementStarted;
    case UA::UA_KerningMoveRightAdvanceStart: return UA::UA_KerningMoveRightAdvanceStarted;
    case UA::UA_KerningMoveRightPlacementStart: return UA::UA_KerningMoveRightPlacementStarted;
    case UA::UA_MarkMoveAnchorStart: return UA::UA_MarkMoveAnchorStarted;
    default: return aState;
  }
}

}  // namespace

void TDesignerCanvas::MouseMove(Qt::KeyboardModifiers aShift, QPoint aPos) {
  TActiveGPOSSingleData* single = Single();
  TActiveGPOSPairData* pair = Pair();
  TActiveGPOSMarkData* mark = Mark();
  if (fUserAction == UA::UA_KerningNone) {
    UA hit = UA::UA_KerningNone;
    if (single) hit = SingleHitTest(aShift, aPos.x(), aPos.y());
    if (pair) hit = PairHitTest(aShift, aPos.x(), aPos.y());
    if (mark) hit = MarkHitTest(aShift, aPos.x(), aPos.y());
    // The same hit tests serve hovering and pressing, so the hand appears exactly where a press
    // would start an action.
    pbKerningMark->setCursor(hit != UA::UA_KerningNone ? Qt::PointingHandCursor : Qt::ArrowCursor);
    return;
  }
  // Measured from the press and not from the last move, so rounding errors do not add up: 15
  // pixels at zoom 0.5 are 30 units. dy is positive downwards.
  int dx = Round((aPos.x() - fStartPoint.x()) / fActualZoomFactor);
  int dy = Round((aPos.y() - fStartPoint.y()) / fActualZoomFactor);
  // Shift keeps the larger of the two movements; on a tie the horizontal one stays.
  if (aShift & Qt::ShiftModifier) {
    if (std::abs(dy) > std::abs(dx))
      dx = 0;
    else
      dy = 0;
  }
  // Once started the state remains, even if the pointer comes back near the press point, so a
  // value can be dragged back to where it began.
  if (IsBeyondDragDistance(fStartPoint, aPos)) fUserAction = StartedOf(fUserAction);
  const TCanvasBoxes& boxes = fPressBoxes;
  const QPoint init = fInitialKerningValue;
  Begin();
  if (single && single->Value()) {
    // A copy, from which the fields this drag leaves alone are passed back unchanged.
    const TOTGPOSValue v = *single->Value();
    const bool rtl = (single->Flags() & lookupflag::RightToLeft) != 0;
    if (fUserAction == UA::UA_KerningMoveLeftAdvanceStarted) {
      const int x = init.x() + dx;
      // Right to left, the placement takes the same number as the advance: starting from 0 with dx
      // -20, both become -20.
      single->SetValueCoord(x, v.YAdvance, rtl ? x : v.XPlacement, v.YPlacement);
    } else if (fUserAction == UA::UA_KerningMoveLeftPlacementStarted) {
      // An axis whose box is off keeps the value it had at the press. dy is subtracted because
      // font y points upwards.
      single->SetValueCoord(v.XAdvance, v.YAdvance, init.x() + (boxes.LeftXPlacement ? dx : 0),
                            init.y() - (boxes.LeftYPlacement ? dy : 0));
    }
  } else if (pair && pair->ValueLeft() && pair->ValueRight()) {
    const TOTGPOSValue l = *pair->ValueLeft(), r = *pair->ValueRight();
    const bool rtl = (pair->Flags() & lookupflag::RightToLeft) != 0;
    switch (fUserAction) {
      case UA::UA_KerningMoveLeftAdvanceStarted:
        // The left advance changes alone, whatever the reading direction; coupling with the
        // placement exists only on the right side below.
        pair->SetValueLeftCoord(init.x() + dx, l.YAdvance, l.XPlacement, l.YPlacement);
        break;
      case UA::UA_KerningMoveLeftPlacementStarted:
        pair->SetValueLeftCoord(l.XAdvance, l.YAdvance, init.x() + (boxes.LeftXPlacement ? dx : 0),
                                init.y() - (boxes.LeftYPlacement ? dy : 0));
        break;
      case UA::UA_KerningMoveRightAdvanceStarted:
        if (rtl)
          pair->SetValueRightCoord(init.x() + dx, r.YAdvance, init.x() + dx, r.YPlacement);
        else
          pair->SetValueRightCoord(init.x() + dx, r.YAdvance, r.XPlacement, r.YPlacement);
        break;
      case UA::UA_KerningMoveRightPlacementStarted:
        pair->SetValueRightCoord(r.XAdvance, r.YAdvance, init.x() + (boxes.RightXPlacement ? dx : 0),
                                 init.y() - (boxes.RightYPlacement ? dy : 0));
        break;
      default: break;
    }
  } else if (mark && mark->ValueLeft() && mark->ValueRight()) {
    const QPoint l = fInitialKerningValueLeft, r = fInitialKerningValueRight;
    // The second glyph is drawn at the first anchor minus the second, so the second anchor moves
    // against the pointer: with dx 10 its x goes from 100 to 90 and the glyph moves 10 to the
    // right.
    if (fUserAction == UA::UA_KerningMoveLeftPlacementStarted) {
      // The mark follows the pointer while the first anchor stays.
      mark->SetValueRightCoord(r.x() - dx, r.y() + dy);
    } else if (fUserAction == UA::UA_MarkMoveAnchorStarted) {
      // Both anchors get the same shift, so their difference, which places the glyph, is
      // unchanged. With the second one locked, only the first moves and the glyph goes along with
      // it.
      mark->SetValueLeftCoord(l.x() + dx, l.y() - dy);
      // The attached glyph keeps its place while the attachment point moves.
      if (!boxes.SecondLock) mark->SetValueRightCoord(r.x() + dx, r.y() - dy);
    }
  }
  End(true);
}

// ---------------------------------------------------------------------------
// Painting

double TDesignerCanvas::GridStep(double aZoom) {
  // Starts at 25 font units in pixels and doubles until lines are at least 10 pixels apart: zoom
  // 0.5 gives 12.5 at once, zoom 0.1 goes 2.5, 5, 10. Raising tiny steps to 1 first bounds the
  // number of doublings, and a step of 0 would never grow.
  double step = 25 * aZoom;
  if (step <= 1) step = 1;
  while (step < 10) step *= 2;
  return step;
}

void TDesignerCanvas::DrawGrid(QPainter& aPainter, int aOriginX, int aWidth, int aHeight) {
  if (!fGUISettings.GridEnabled()) return;
  const double step = GridStep(fActualZoomFactor);
  // Width 0 is a cosmetic pen: one device pixel wide, whatever scale the painter has.
  aPainter.setPen(QPen(ScreenColor(fGUISettings.GridColor()), 0, Qt::SolidLine));
  // Lines run outwards from the origin, so one passes through font x 0 when it is in view. The
  // position stays fractional and is rounded only for drawing, so steps such as 12.5 do not drift.
  // The second loop begins one step further on to avoid drawing the origin twice.
  for (double x = aOriginX; x > 0; x -= step) aPainter.drawLine(Round(x), 0, Round(x), aHeight);
  for (double x = aOriginX + step; x < aWidth; x += step) aPainter.drawLine(Round(x), 0, Round(x), aHeight);
  // The horizontal lines stay put when the area scrolls vertically.
  const double y0 = aHeight - aHeight / 4.0;
  for (double y = y0; y > 0; y -= step) aPainter.drawLine(0, Round(y), aWidth, Round(y));
  for (double y = y0 + step; y < aHeight; y += step) aPainter.drawLine(0, Round(y), aWidth, Round(y));
}

// Two lines cross at the font origin: the baseline and the vertical at x 0. Both follow scrolling
// and zoom.
void TDesignerCanvas::DrawBaseLine(QPainter& aPainter, int aWidth, int aHeight) {
  if (!fGUISettings.BaseLineEnabled()) return;
  aPainter.setPen(QPen(Qt::red, 0, Qt::DotLine));
  aPainter.setBrush(Qt::NoBrush);
  const int y = FontToCanvasY(0), x = FontToCanvasX(0);
  aPainter.drawLine(0, y, aWidth, y);
  aPainter.drawLine(x, 0, x, aHeight);
}

// The three positions are in font units: aX0 to aX1 is the glyph's own advance width, aX1 to aX2
// the adjustment to it. aTop puts the bar and the number at the upper edge, otherwise at the lower
// one, so two glyphs can be shown without covering each other. aValue is the printed number.
void TDesignerCanvas::DrawBearings(QPainter& aPainter, bool aTop, int aHeight, double aX0, double aX1, double aX2,
                                   int aValue) {
  if (!fGUISettings.BearingsEnabled()) return;
  const int c0 = FontToCanvasX(aX0), c1 = FontToCanvasX(aX1), c2 = FontToCanvasX(aX2);
  const QColor navy(0, 0, 128);
  aPainter.setPen(QPen(navy, 0, Qt::DotLine));
  aPainter.drawLine(c0, 0, c0, aHeight);
  aPainter.drawLine(c2, 0, c2, aHeight);
  const QString text = QStringLiteral(" %1 ").arg(aValue);
  const QFontMetrics metrics(aPainter.font());
  const int textY = aTop ? 9 : aHeight - metrics.height() - 9;
  aPainter.setPen(navy);
  // The rectangle is put in order for bands that run backwards, and clipping is off so that a
  // number wider than its band stays readable.
  aPainter.drawText(QRect(std::min(c0, c1), textY, std::abs(c1 - c0), metrics.height()),
                    Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, text);
  const int barTop = aTop ? 0 : aHeight - 8;
  // A QRect built from two points includes both corners, hence the minus 1 and the plus 7: from
  // 100 to 300 it fills columns 100 to 299, eight rows high.
  aPainter.fillRect(QRect(QPoint(std::min(c0, c1), barTop), QPoint(std::max(c0, c1) - 1, barTop + 7)), navy);
  // Green for a widened advance, red for a narrowed one, and no bar when there is no adjustment.
  if (aX1 != aX2)
    aPainter.fillRect(QRect(QPoint(std::min(c1, c2), barTop), QPoint(std::max(c1, c2) - 1, barTop + 7)),
                      aX1 < aX2 ? QColor(Qt::darkGreen) : QColor(Qt::red));
}

void TDesignerCanvas::DrawLayer(QImage& aImage, double aRatio, TGlyphLayerNew* aLayer, QPoint aOrigin,
                                TAlphaColor aLine, TAlphaColor aFill) {
  // Line colour 0 selects the normal look: a black line, with fill and fill colour from the
  // settings. A caller with its own colours is always filled.
  const bool ownColors = aLine != 0;
  if (!aLayer || !fFont || !fEditor) return;
  TOutlineDrawOptions o;
  fFont->InitOutlineDrawOptions(o, Round(96 * aRatio), TGlyphDrawMode::gdmColorIfAvailable,
                                TGlyphOutlineMode::gomWinding, true, false);
  o.OpenContourMode = TOpenContourMode::ocmOpen;
  o.SuperSample = false;
  o.LineColor = ownColors ? aLine : 0xFF000000u;
  o.DrawLine = true;
  o.PenWidth = 1.0f;
  o.FillOutline = ownColors || AppSettings().OTDFillGlyphOutlines;
  o.FillColor = ownColors ? aFill : AppSettings().OTDGlyphFillColor;
  TOutlinePositionScaleTransformData d;
  d.Layer = fEditor->BaseLayerInstance().Layer();
  // The outline goes straight into the image, with no painter to scale it, so scale and origin are
  // converted to device pixels here.
  d.Scale = fActualZoomFactor * aRatio;
  d.Origin = TPointF{float(aOrigin.x() * aRatio), float(aOrigin.y() * aRatio)};
  aLayer->DrawFlattenedAlpha(aImage, o, d);
}

void TDesignerCanvas::DrawGlyph(QImage& aImage, double aRatio, TGlyphContainer* aGlyph, QPoint aOrigin) {
  if (!aGlyph || !fEditor) return;
  // The instance is held until DrawLayer returns, as the layer passed on belongs to it.
  std::unique_ptr<TLayerInstance> instance = aGlyph->Layers().InstanceNeededEx(fEditor->BaseLayerInstance().Layer());
  DrawLayer(aImage, aRatio, &instance->Layer(), aOrigin);
}

namespace {

// Horizontal measures of one layer in font units, rounded to whole numbers but kept as double for
// the sums. A missing layer leaves them all at 0.
struct TLayerBand {
  double Lsb = 0, Aw = 0, Ink = 0, Offset = 0;
};

TLayerBand BandOf(TGlyphLayerNew* aLayer) {
  TLayerBand band;
  if (!aLayer) return band;
  band.Lsb = aLayer->Metrics().IntValueLSB();
  band.Aw = aLayer->Metrics().IntValueAW();
  band.Ink = std::nearbyint(aLayer->Outline().BoundingBoxInk().Left);
  band.Offset = std::nearbyint(aLayer->Metrics().HorizontalOffset());
  return band;
}

}  // namespace

void TDesignerCanvas::PaintSingle(QImage& aImage, double aRatio) {
  TActiveGPOSSingleData* single = Single();
  // Leaves only the background, and the glyph origin stays as the last full paint set it.
  if (!single->ValidSingle() || !single->Value() || !single->Layer()) return;
  const TOTGPOSValue v = *single->Value();
  const TLayerBand band = BandOf(single->Layer());
  const int w = pbKerningMark->width(), h = pbKerningMark->height();
  {
    // The block ends this painter before DrawLayer writes into the same image. Bars, grid and
    // baseline thus also lie under the glyph.
    QPainter painter(&aImage);
    painter.scale(aRatio, aRatio);
    DrawGrid(painter, FontToCanvasX(0), w, h);
    // The distance between the ink edge and the left side bearing is where the band begins. Ink 60
    // and bearing 50 give 10; with advance 500 and adjustment -30 the navy bar runs from 10 to 510
    // and the red one from 510 back to 480.
    const double d = band.Ink - band.Lsb;
    DrawBearings(painter, true, h, d, d + band.Aw, d + band.Aw + v.XAdvance, int(band.Aw));
    DrawBaseLine(painter, w, h);
  }
  // Stored for SingleHitTest as well as for the drawing, so a press is tested against what the
  // user sees.
  fGlyphLeftOriginCanvas = QPoint(FontToCanvasX(v.XPlacement), FontToCanvasY(v.YPlacement));
  DrawLayer(aImage, aRatio, single->Layer(), fGlyphLeftOriginCanvas);
}

void TDesignerCanvas::PaintPair(QImage& aImage, double aRatio) {
  TActiveGPOSPairData* pair = Pair();
  if (!pair->ValidPair() || !pair->ValueLeft() || !pair->ValueRight()) return;
  const TOTGPOSValue vL = *pair->ValueLeft(), vR = *pair->ValueRight();
  const TLayerBand l = BandOf(pair->LayerLeft()), r = BandOf(pair->LayerRight());
  const int w = pbKerningMark->width(), h = pbKerningMark->height();
  {
    QPainter painter(&aImage);
    painter.scale(aRatio, aRatio);
    DrawGrid(painter, FontToCanvasX(0), w, h);
    const double d = l.Ink - l.Lsb;
    const bool rtl = (pair->Flags() & lookupflag::RightToLeft) != 0;
    const double second = d + l.Aw + vL.XAdvance;
    const double secondEnd = l.Aw + vL.XAdvance + r.Aw;
    // The glyph read first has its bar at the top and the other at the bottom: the left one leads
    // left to right, the right one right to left.
    DrawBearings(painter, !rtl, h, d, d + l.Aw, second, int(l.Aw));
    DrawBearings(painter, rtl, h, second, secondEnd, secondEnd + vR.XAdvance, int(r.Aw));
    DrawBaseLine(painter, w, h);
  }
  fGlyphLeftOriginCanvas = QPoint(FontToCanvasX(vL.XPlacement), FontToCanvasY(vL.YPlacement));
  // The second glyph starts after the first one's adjusted advance, less its own horizontal
  // offset: 600 - 40 - 0 + 0 puts it at 560.
  fGlyphRightOriginCanvas =
      QPoint(FontToCanvasX(l.Aw + vL.XAdvance - r.Offset + vR.XPlacement), FontToCanvasY(vR.YPlacement));
  DrawLayer(aImage, aRatio, pair->LayerLeft(), fGlyphLeftOriginCanvas);
  DrawLayer(aImage, aRatio, pair->LayerRight(), fGlyphRightOriginCanvas);
}

void TDesignerCanvas::PaintMark(QImage& aImage, double aRatio) {
  TActiveGPOSMarkData* mark = Mark();
  if (!mark->LayerLeft() || !mark->LayerRight()) {
    aImage.fill(Qt::white);
    return;
  }
  // If either anchor is invalid both count as (0, 0), so the second glyph is drawn over the first
  // without an offset.
  const bool valid = TOTGPOSAnchor::IsValid(mark->ValueLeft()) && TOTGPOSAnchor::IsValid(mark->ValueRight());
  const QPoint aL = valid ? QPoint(mark->ValueLeft()->XCoord, mark->ValueLeft()->YCoord) : QPoint();
  const QPoint aR = valid ? QPoint(mark->ValueRight()->XCoord, mark->ValueRight()->YCoord) : QPoint();
  const TLayerBand l = BandOf(mark->LayerLeft()), r = BandOf(mark->LayerRight());
  const double d = l.Ink - l.Lsb;
  const int w = pbKerningMark->width(), h = pbKerningMark->height();
  {
    QPainter painter(&aImage);
    painter.scale(aRatio, aRatio);
    DrawGrid(painter, FontToCanvasX(0), w, h);
    DrawBearings(painter, true, h, d, d + l.Aw, d + l.Aw, int(l.Aw));
    if (mark->IsCursive()) {
      // The start of the second glyph once its anchor lies on the first: with the first at x 500,
      // the second at 20 and d 0, its band begins at 480.
      const double g = d + aL.x() - aR.x();
      DrawBearings(painter, false, h, g, g + r.Aw, g + r.Aw, int(r.Aw));
    }
    DrawBaseLine(painter, w, h);
  }
  // The glyph holding the second anchor is moved so that the two anchors meet. In a right-to-left
  // cursive lookup that glyph stays on the baseline and the first moves instead: heights 100 and
  // 40 would normally raise the second by 60, here the first drops by 60.
  double firstY = 0, secondY = aL.y() - aR.y();
  if (mark->IsCursive() && (mark->Flags() & lookupflag::RightToLeft)) {
    secondY = 0;
    firstY = aR.y() - aL.y();
  }
  fGlyphLeftOriginCanvas = QPoint(FontToCanvasX(d), FontToCanvasY(firstY));
  fGlyphRightOriginCanvas = QPoint(FontToCanvasX(d + aL.x() - aR.x()), FontToCanvasY(secondY));
  DrawLayer(aImage, aRatio, mark->LayerLeft(), fGlyphLeftOriginCanvas);
  if (fGUISettings.AnchorCloudEnabled()) PaintAnchorCloud(aImage, aRatio, d);
  // On a ligature the mark shows in silver at every other component's anchor.
  if (TVarAnchorLayerMaster* anchors = mark->AnchorLayerLeft()) {
    // Only components in use get a mark. Without a first glyph the count is 0 and the loop draws
    // nothing.
    const int used = mark->GlyphLeft() ? mark->GlyphLeft()->LigaCompCountUsed() : 0;
    for (int i = 0; i < anchors->Anchors().Count() && i < used; ++i) {
      const TOTGPOSAnchor* p = anchors->Anchors().Item(i);
      if (i == mark->ComponentIndex() || !TOTGPOSAnchor::IsValid(p)) continue;
      DrawLayer(aImage, aRatio, mark->LayerRight(),
                QPoint(FontToCanvasX(d + p->XCoord - aR.x()), FontToCanvasY(p->YCoord - aR.y())), kSilver, kSilver);
    }
  }
  // Drawn after the cloud and the silver copies, so the mark being edited lies on top of them.
  DrawLayer(aImage, aRatio, mark->LayerRight(), fGlyphRightOriginCanvas);
  // In canvas pixels, because MarkHitTest passes the pointer position on without converting it.
  fAnchorObject.Position = QPoint(FontToCanvasX(d + aL.x()), FontToCanvasY(aL.y()));
  QPainter painter(&aImage);
  painter.scale(aRatio, aRatio);
  fAnchorObject.Draw(painter, fActualZoomFactor);
}

// The other marks of the second class, faint, at every component anchor.
void TDesignerCanvas::PaintAnchorCloud(QImage& aImage, double aRatio, double aD) {
  TActiveGPOSMarkData* mark = Mark();
  TVarAnchorLayerMaster* anchors = mark->AnchorLayerLeft();
  if (!anchors || !mark->GroupRight() || !mark->AnchorClass()) return;
  const TBaseLayer* layer = fEditor->BaseLayerInstance().Layer();
  const int used = mark->GlyphLeft() ? mark->GlyphLeft()->LigaCompCountUsed() : 0;
  // The colour's own alpha is replaced by 0x20, 32 of 255, so overlapping marks build up and
  // remain translucent.
  const TAlphaColor fill = (fGUISettings.AnchorCloudColor() & 0x00FFFFFFu) | 0x20000000u;
  TGlyphClass* group = mark->GroupRight();
  for (int g = 0; g < group->GlyphCount(); ++g) {
    TGlyphContainer* other = AsGlyphContainer(group->Glyph(g));
    // Passes over group entries that are no glyph container, and the edited mark, which PaintMark
    // draws itself.
    if (!other || other == mark->GlyphRight()) continue;
    auto own = mark->Lookup()->FeatureSet()->Anchors().InstanceNeededEx(other, mark->AnchorClass(), true, layer);
    TOTGPOSAnchor* m = nullptr;
    // A glyph without a valid first anchor in this class has no place to attach and is left out.
    if (!own || !own->Layer().Anchors().ValidAnchor(0, m) || !TOTGPOSAnchor::IsValid(m)) continue;
    std::unique_ptr<TLayerInstance> outline = other->Layers().InstanceNeededEx(layer);
    // Unlike the silver copies, the cloud includes the component being edited.
    for (int i = 0; i < anchors->Anchors().Count() && i < used; ++i) {
      const TOTGPOSAnchor* p = anchors->Anchors().Item(i);
      if (!TOTGPOSAnchor::IsValid(p)) continue;
      DrawLayer(aImage, aRatio, &outline->Layer(),
                QPoint(FontToCanvasX(aD + p->XCoord - m->XCoord), FontToCanvasY(p->YCoord - m->YCoord)), kNavy,
                fill);
    }
  }
}

QImage TDesignerCanvas::Render() {
  // The image is made in device pixels: a box of 400 by 300 at ratio 1.5 becomes 600 by 450.
  const double ratio = pbKerningMark->devicePixelRatioF();
  const QSize device = (QSizeF(pbKerningMark->size()) * ratio).toSize();
  // At least one pixel each way, since an empty box would give a null image, on which a painter
  // cannot begin.
  QImage image(device.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
  image.fill(ScreenColor(fGUISettings.Background()));
  // The three paint methods use their data without a null test and rely on this choice. With no
  // matching kind the plain background is the result.
  if (Single())
    PaintSingle(image, ratio);
  else if (Pair())
    PaintPair(image, ratio);
  else if (Mark())
    PaintMark(image, ratio);
  else if (PaintSimple && Kind() >= lookuptype::SingleSubstitution && Kind() <= lookuptype::Ligature)
    PaintSimple(*this, image, ratio);
  // Set only after painting: the painters scale by the ratio themselves, and an image that already
  // carried it would make Qt scale a second time.
  image.setDevicePixelRatio(ratio);
  return image;
}

}  // namespace qm
