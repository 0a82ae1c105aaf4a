/*
 * Shows and edits the properties of the current canvas selection in a bar laid over the canvas,
 * with one sub-panel for each nonzero kind. The window fills a sub-panel through a Show...Info
 * call and makes it visible with ShowContextInfoPanel; user edits go back through
 * IContextInfoActions. Decoration and anchor edits are sent directly, while smart and stroke edits
 * run as previews that start from a stored original state and end in a commit or a cancel.
 * fUpdatingContextInfo is raised while code writes to the controls, so that their change signals
 * are not taken for user edits.
 */
#include "glyphedit/frames.glyph.panels.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <limits>

#include "document/glyphcontainer.h"
#include "foundation/utils.format.h"
#include "geometry/geometry.composites.h"
#include "variations/variations.locations.h"

namespace qm {

namespace {

// Preferred sizes in pixels; PlacePanel narrows the width on a small canvas.
constexpr int kDecorationWidth = 560;
constexpr int kAnchorWidth = 340;
constexpr int kSmartWidth = 380;
constexpr int kStrokeWidth = 600;
constexpr int kBottomGap = 8;
// Width given to a path that is switched to stroked while it has no positive width.
constexpr double kStrokeDefaultWidth = 50;

QSpinBox* NewSpin(QWidget* aParent, const char* aName, int aMin, int aMax, int aValue) {
  auto* box = new QSpinBox(aParent);
  box->setObjectName(QString::fromLatin1(aName));
  box->setRange(aMin, aMax);
  box->setValue(aValue);
  // With tracking off, valueChanged waits until typing is finished, so entering 125 does not
  // report 1 and 12 on the way. The range and value are set before a caller connects anything, so
  // building a panel triggers no action.
  box->setKeyboardTracking(false);
  return box;
}

QLabel* NewLabel(QWidget* aParent, const char* aName, const QString& aText) {
  auto* label = new QLabel(aText, aParent);
  label->setObjectName(QString::fromLatin1(aName));
  return label;
}

QComboBox* NewList(QWidget* aParent, const char* aName, const QStringList& aItems) {
  auto* list = new QComboBox(aParent);
  list->setObjectName(QString::fromLatin1(aName));
  list->addItems(aItems);
  return list;
}

// The number a stroke box holds; false for an empty or hinted box.
bool BoxNumber(const QLineEdit& aBox, double& aValue) {
  // A placeholder marks a box whose paths differ, so it holds no common number. On each false
  // return aValue keeps what the caller put there.
  if (!aBox.placeholderText().isEmpty()) return false;
  bool ok = false;
  const double v = aBox.text().trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(v)) return false;
  aValue = v;
  return true;
}

// Hint for a control whose selected paths disagree. BoxNumber relies on it not being empty to tell
// a mixed box from one with a value.
const QString kMultiple = QStringLiteral("Multiple");

}  // namespace

double SmartSliderFactor(double aMinimum, double aMaximum) {
  // QSlider has integer positions, so the axis is scaled up for finer steps. An axis from 0 to 100
  // has 100 steps at factor 1 and 1000 at factor 10, so 10 is returned; an axis from 0 to 1 goes
  // up to 1000. An axis with no extent also ends at 1000, where the second condition stops the
  // loop.
  double factor = 1;
  while (factor * (aMaximum - aMinimum) < 256 && factor < 1000) factor *= 10;
  return factor;
}

TContextInfoPanel::TContextInfoPanel(IContextInfoActions& aActions, QWidget* aPaintBox)
    : QFrame(aPaintBox), fActions(aActions), fPaintBox(aPaintBox) {
  setObjectName(QStringLiteral("pnlContextInfo"));
  // The panel is a child lying over the canvas; without its own fill the canvas would show through
  // between the controls.
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, QColor(240, 240, 240));
  setPalette(palette);
  setFrameShape(QFrame::StyledPanel);
  BuildDecorationPanel();
  BuildAnchorPanel();
  // The smart panel starts with the name label alone, because its rows depend on the glyph's axes.
  // EnsureSmartSlider adds them when they are first needed.
  pnlInfoSmart = new QFrame(this);
  pnlInfoSmart->setObjectName(QStringLiteral("pnlInfoSmart"));
  lblSmartName = NewLabel(pnlInfoSmart, "lblSmartName", QString());
  lblSmartName->setGeometry(8, 4, kSmartWidth - 16, 18);
  BuildStrokePanel();
  hide();
}

TContextInfoPanel::~TContextInfoPanel() = default;

// ---- building

void TContextInfoPanel::BuildDecorationPanel() {
  pnlInfoDecoration = new QFrame(this);
  pnlInfoDecoration->setObjectName(QStringLiteral("pnlInfoDecoration"));
  QWidget* p = pnlInfoDecoration;
  lblDecoName = NewLabel(p, "lblDecoName", QString());
  lblDecoName->setGeometry(8, 6, 110, 18);
  btnDecoChange = new QPushButton(QStringLiteral("..."), p);
  btnDecoChange->setObjectName(QStringLiteral("btnDecoChange"));
  btnDecoChange->setGeometry(120, 4, 24, 22);
  lblDecoScale = NewLabel(p, "lblDecoScale", QStringLiteral("Scale:"));
  lblDecoScale->setGeometry(150, 6, 40, 18);
  seDecoScaleX = NewSpin(p, "seDecoScaleX", -1000, 1000, 100);
  seDecoScaleX->setGeometry(190, 4, 62, 22);
  seDecoScaleY = NewSpin(p, "seDecoScaleY", -1000, 1000, 100);
  seDecoScaleY->setGeometry(254, 4, 62, 22);
  int x = 322;
  // Makes one alignment button and moves x on by 26, which puts the four at 322, 348, 374 and 400.
  // Auto-exclusive buttons with the same parent form one group, so checking one releases the
  // others. The alignment number is captured by value because the handler outlives this call.
  auto align = [&](QToolButton*& aButton, const char* aName, const QString& aText, int32_t aAlignment) {
    aButton = new QToolButton(p);
    aButton->setObjectName(QString::fromLatin1(aName));
    aButton->setText(aText);
    aButton->setCheckable(true);
    aButton->setAutoExclusive(true);
    aButton->setGeometry(x, 4, 24, 22);
    x += 26;
    connect(aButton, &QToolButton::clicked, this, [this, aAlignment] { DecoAlignClicked(aAlignment); });
  };
  align(btnDecoAlignOut, "btnDecoAlignOut", QStringLiteral("\u2190"), 0);
  align(btnDecoAlignIn, "btnDecoAlignIn", QStringLiteral("\u2192"), 1);
  align(btnDecoAlignMid, "btnDecoAlignMid", QStringLiteral("\u2194"), 2);
  align(btnDecoAlignNone, "btnDecoAlignNone", QStringLiteral("\u00D7"), 4);
  cbDecoFit = new QCheckBox(QStringLiteral("Fit"), p);
  cbDecoFit->setObjectName(QStringLiteral("cbDecoFit"));
  cbDecoFit->setGeometry(x + 2, 4, 44, 22);
  cbDecoFit->hide();
  btnDecoSource = new QPushButton(QStringLiteral("Source"), p);
  btnDecoSource->setObjectName(QStringLiteral("btnDecoSource"));
  btnDecoSource->setGeometry(kDecorationWidth - 130, 4, 60, 22);
  btnDecoRemove = new QPushButton(QStringLiteral("Remove"), p);
  btnDecoRemove->setObjectName(QStringLiteral("btnDecoRemove"));
  btnDecoRemove->setGeometry(kDecorationWidth - 68, 4, 60, 22);
  // valueChanged also fires on setValue from code, which is why DecoScaleChanged tests the update
  // flag. The clicked signals used for the other controls come from user clicks, not from
  // setChecked.
  connect(seDecoScaleX, &QSpinBox::valueChanged, this, [this] { DecoScaleChanged(); });
  connect(seDecoScaleY, &QSpinBox::valueChanged, this, [this] { DecoScaleChanged(); });
  connect(cbDecoFit, &QCheckBox::clicked, this, [this](bool aChecked) {
    if (!fUpdatingContextInfo) fActions.UpdateDecorationFit(aChecked);
  });
  connect(btnDecoChange, &QPushButton::clicked, this, [this] {
    if (!fUpdatingContextInfo) fActions.ChangePathDecorationGlyph();
  });
  connect(btnDecoSource, &QPushButton::clicked, this, [this] {
    if (!fUpdatingContextInfo) fActions.GoToPathDecorationSourceAt(fContextDecoContourIndex, fContextDecoNodeIndex);
  });
  connect(btnDecoRemove, &QPushButton::clicked, this, [this] {
    if (!fUpdatingContextInfo) fActions.RemovePathDecoration();
  });
}

void TContextInfoPanel::BuildAnchorPanel() {
  pnlInfoAnchor = new QFrame(this);
  pnlInfoAnchor->setObjectName(QStringLiteral("pnlInfoAnchor"));
  QWidget* p = pnlInfoAnchor;
  lblAnchorName = NewLabel(p, "lblAnchorName", QString());
  lblAnchorName->setGeometry(8, 6, 100, 18);
  lblAnchorType = NewLabel(p, "lblAnchorType", QString());
  lblAnchorType->setGeometry(110, 6, 40, 18);
  NewLabel(p, "lblAnchorX", QStringLiteral("X:"))->setGeometry(156, 6, 16, 18);
  seAnchorX = NewSpin(p, "seAnchorX", -16384, 16384, 0);
  seAnchorX->setGeometry(172, 4, 68, 22);
  NewLabel(p, "lblAnchorY", QStringLiteral("Y:"))->setGeometry(246, 6, 16, 18);
  seAnchorY = NewSpin(p, "seAnchorY", -16384, 16384, 0);
  seAnchorY->setGeometry(262, 4, 68, 22);
  // Both boxes share one handler, since a move needs x and y together.
  for (QSpinBox* box : {seAnchorX, seAnchorY}) {
    // Leaving the box or Enter (which the box keeps) moves the anchor.
    connect(box, &QSpinBox::editingFinished, this, [this] { AnchorEditDone(); });
    box->installEventFilter(this);
  }
}

void TContextInfoPanel::BuildStrokePanel() {
  pnlInfoStroke = new QFrame(this);
  pnlInfoStroke->setObjectName(QStringLiteral("pnlInfoStroke"));
  QWidget* p = pnlInfoStroke;
  chkStroked = new QCheckBox(QStringLiteral("Stroked"), p);
  chkStroked->setObjectName(QStringLiteral("chkStroked"));
  chkStroked->setGeometry(8, 4, 76, 22);
  // Builds a label and a number box and enters both in fStrokeDependents, the list that
  // EnableStrokeControls greys out. chkStroked stays off that list, or an unstroked path could not
  // be switched back on.
  auto box = [&](QLineEdit*& aBox, const char* aLabelName, const QString& aLabel, const char* aName, int aX) {
    QLabel* label = NewLabel(p, aLabelName, aLabel);
    label->setGeometry(aX, 6, 20, 18);
    aBox = new QLineEdit(p);
    aBox->setObjectName(QString::fromLatin1(aName));
    // The validator is a child of the box and is deleted with it.
    aBox->setValidator(new QIntValidator(0, 16384, aBox));
    aBox->setGeometry(aX + 20, 4, 60, 22);
    // textEdited reports typing but not setText, so filling the box starts no preview. aBox is
    // captured by value after it has been assigned, so the handler holds the new box and not a
    // reference to the parameter.
    connect(aBox, &QLineEdit::textEdited, this, [this, aBox] { StrokeBoxEdited(aBox); });
    // Each keystroke only previews; finishing the box turns the whole edit into one commit. An
    // empty text does not satisfy the validator, so clearing a box and leaving it does not raise
    // this signal.
    connect(aBox, &QLineEdit::editingFinished, this, [this] {
      if (!fUpdatingContextInfo) CommitPanelStroke();
    });
    fStrokeDependents.push_back(label);
    fStrokeDependents.push_back(aBox);
  };
  box(edStrokeWidth, "lblStrokeWidth", QStringLiteral("W:"), "edStrokeWidth", 90);
  box(edStrokeHeight, "lblStrokeHeight", QStringLiteral("H:"), "edStrokeHeight", 176);
  chkStrokeFill = new QCheckBox(QStringLiteral("Fill"), p);
  chkStrokeFill->setObjectName(QStringLiteral("chkStrokeFill"));
  chkStrokeFill->setGeometry(266, 4, 50, 22);
  fStrokeDependents.push_back(chkStrokeFill);
  // The list index is cast to TCapKind and back, so these entries must stay in the order of the
  // enum values.
  const QStringList caps{QStringLiteral("Butt"), QStringLiteral("Round"), QStringLiteral("Inset Round"),
                         QStringLiteral("Square"), QStringLiteral("Calligraphic")};
  auto list = [&](QComboBox*& aList, const char* aLabelName, const QString& aLabel, const char* aName,
                  const QStringList& aItems, int aX, int aY) {
    QLabel* label = NewLabel(p, aLabelName, aLabel);
    label->setGeometry(aX, aY + 2, 38, 18);
    aList = NewList(p, aName, aItems);
    aList->setGeometry(aX + 38, aY, 110, 22);
    // activated reports a choice by the user, not setCurrentIndex, so ShowStrokeInfo can set the
    // lists without starting an edit.
    connect(aList, &QComboBox::activated, this, [this, aList] { StrokeListChosen(aList); });
    fStrokeDependents.push_back(label);
    fStrokeDependents.push_back(aList);
  };
  // The entry order is tied to the mapping in ShowStrokeInfo and BuildPanelStrokeAttrs: index 0 is
  // Pos 1, index 1 is Pos 0 and index 2 is Pos -1. Reordering the entries means changing both.
  list(cbStrokePos, "lblStrokePos", QStringLiteral("Pos:"),
       "cbStrokePos", {QStringLiteral("Left"), QStringLiteral("Center"), QStringLiteral("Right")}, 320, 4);
  list(cbStrokeCapStart, "lblStrokeCapStart", QStringLiteral("Start:"), "cbStrokeCapStart", caps, 90, 30);
  list(cbStrokeCapEnd, "lblStrokeCapEnd", QStringLiteral("End:"), "cbStrokeCapEnd", caps, 250, 30);
  connect(chkStrokeFill, &QCheckBox::clicked, this, [this] { StrokeFillClicked(); });
  connect(chkStroked, &QCheckBox::clicked, this, [this] { StrokedClicked(); });
}

// ---- showing

void TContextInfoPanel::PlacePanel(int32_t aWidth, int32_t aHeight) {
  // Keeps 16 pixels of the canvas free, but never goes below 80. On a canvas 500 wide the
  // decoration panel shrinks from 560 to 484; on one 60 wide it is 80.
  const int width = std::max(80, std::min(aWidth, fPaintBox->width() - 16));
  resize(width, aHeight);
  // The sub-panels lie on top of one another at the same origin and take the full size, hidden
  // ones included, so switching kind needs no further layout.
  for (QFrame* sub : {pnlInfoDecoration, pnlInfoAnchor, pnlInfoSmart, pnlInfoStroke}) sub->resize(width, aHeight);
  Recenter();
}

void TContextInfoPanel::Recenter() {
  // On a canvas of 1000 by 700, an anchor panel of 340 by 30 goes to x 330 and y 662.
  move((fPaintBox->width() - width()) / 2, fPaintBox->height() - height() - kBottomGap);
}

// Kind 1 is the decoration, 2 the anchor, 3 the smart component and 4 the stroke panel. The info
// for a kind is filled in by its own Show...Info call; this method only switches, sizes and shows.
void TContextInfoPanel::ShowContextInfoPanel(int32_t aKind) {
  if (aKind == 0) {
    CommitSmartDrag();
    CommitPanelStroke();
    fKind = 0;
    // Cleared before hide(), so that if a focused anchor box finishes its edit because it is being
    // hidden, AnchorEditDone ignores it.
    fAnchorInfoValid = false;
    hide();
    return;
  }
  fKind = aKind;
  pnlInfoDecoration->setVisible(aKind == 1);
  pnlInfoAnchor->setVisible(aKind == 2);
  pnlInfoSmart->setVisible(aKind == 3);
  pnlInfoStroke->setVisible(aKind == 4);
  if (aKind != 2) fAnchorInfoValid = false;
  if (aKind == 1) PlacePanel(kDecorationWidth, 30);
  if (aKind == 2) PlacePanel(kAnchorWidth, 30);
  // Takes the axis count stored by the last ShowSmartComponentInfo, which should therefore run
  // first. Three axes give 24 + 156 = 180 pixels.
  if (aKind == 3) PlacePanel(kSmartWidth, 24 + 52 * fSmartAxisCount);
  if (aKind == 4) PlacePanel(kStrokeWidth, 56);
  // The panel is raised when it appears, not on each refresh while it is already visible.
  if (!isVisible()) {
    show();
    raise();
  }
}

void TContextInfoPanel::HideContextInfoPanel() {
  // A stroke preview is not settled by this method itself; fStrokeDragging stays as it is for a
  // later CommitPanelStroke or CancelPendingPreviews.
  CommitSmartDrag();
  fKind = 0;
  fAnchorInfoValid = false;
  hide();
}

// ---- decoration

void TContextInfoPanel::ShowDecorationInfo(const QString& aName, TPathDecorationType aType, double aScaleX,
                                           double aScaleY, int32_t aOptions, int32_t aContourIndex,
                                           int32_t aNodeIndex) {
  // A box being typed in keeps its text.
  if (seDecoScaleX->hasFocus() || seDecoScaleY->hasFocus()) {
    // The whole refresh is skipped, not just the focused box. For another contour or node the text
    // is replaced even in a focused box, since it belonged to the previous decoration.
    if (fContextDecoContourIndex == aContourIndex && fContextDecoNodeIndex == aNodeIndex) return;
  }
  fUpdatingContextInfo = true;
  fContextDecoContourIndex = aContourIndex;
  fContextDecoNodeIndex = aNodeIndex;
  lblDecoName->setText(aName);
  // Scales are factors outside and whole percent in the boxes. Rounding matters: 0.29 * 100 comes
  // out just below 29 in floating point, and a plain cast would show 28. Values beyond the box
  // range are held at -1000 or 1000.
  seDecoScaleX->setValue(static_cast<int>(std::nearbyint(aScaleX * 100)));
  seDecoScaleY->setValue(static_cast<int>(std::nearbyint(aScaleY * 100)));
  const bool aligned = aType == TPathDecorationType::pdCorner || aType == TPathDecorationType::pdCap;
  for (QToolButton* b : {btnDecoAlignOut, btnDecoAlignIn, btnDecoAlignMid, btnDecoAlignNone}) b->setVisible(aligned);
  cbDecoFit->setVisible(aType == TPathDecorationType::pdCap);
  // The low three bits hold the alignment and bit 8 the fit. Options 9 gives 9 & 7 = 1, the inner
  // button, and 9 & 8 checks Fit. Value 3 is shown as middle; 5 to 7 leave the checked button as
  // it was.
  switch (aOptions & 7) {
    case 0: btnDecoAlignOut->setChecked(true); break;
    case 1: btnDecoAlignIn->setChecked(true); break;
    case 2:
    case 3: btnDecoAlignMid->setChecked(true); break;
    case 4: btnDecoAlignNone->setChecked(true); break;
    default: break;
  }
  cbDecoFit->setChecked((aOptions & 8) != 0);
  fUpdatingContextInfo = false;
}

void TContextInfoPanel::DecoScaleChanged() {
  if (fUpdatingContextInfo) return;
  // Both factors are sent whichever box changed, so 125 and 100 go out as 1.25 and 1.0.
  fActions.UpdateDecorationScale(seDecoScaleX->value() / 100.0, seDecoScaleY->value() / 100.0);
}

void TContextInfoPanel::DecoAlignClicked(int32_t aAlignment) {
  // Carries the alignment alone; the fit flag has its own call, UpdateDecorationFit.
  if (!fUpdatingContextInfo) fActions.UpdateDecorationOptions(aAlignment);
}

// ---- anchor

void TContextInfoPanel::ShowAnchorInfo(const QString& aClassName, bool aMark, int32_t aX, int32_t aY) {
  // A repeat of the same anchor data leaves a box in use alone. If the class, kind or position
  // differs, the anchor has changed elsewhere and the boxes are refilled despite the focus.
  if (fAnchorInfoValid && (seAnchorX->hasFocus() || seAnchorY->hasFocus()) && aClassName == fAnchorInfoClassName &&
      aMark == fAnchorInfoMark && aX == fAnchorInfoX && aY == fAnchorInfoY)
    return;
  fAnchorInfoValid = true;
  fAnchorInfoClassName = aClassName;
  fAnchorInfoMark = aMark;
  // The shown position is also the baseline that AnchorEditDone compares with, so it has to be
  // renewed together with the boxes.
  fAnchorInfoX = aX;
  fAnchorInfoY = aY;
  fUpdatingContextInfo = true;
  lblAnchorName->setText(aClassName);
  lblAnchorType->setText(aMark ? QStringLiteral("mark") : QStringLiteral("base"));
  seAnchorX->setValue(aX);
  seAnchorY->setValue(aY);
  fUpdatingContextInfo = false;
}

void TContextInfoPanel::AnchorEditDone() {
  // Without valid anchor info there is no baseline, and the boxes may still hold the numbers of an
  // earlier anchor.
  if (fUpdatingContextInfo || !fAnchorInfoValid) return;
  const int32_t x = seAnchorX->value(), y = seAnchorY->value();
  // Leaving a box without a change moves nothing and records no step.
  if (x == fAnchorInfoX && y == fAnchorInfoY) return;
  fActions.UpdateAnchorPosition(x, y);
}

// ---- smart component

QSlider* TContextInfoPanel::SmartSlider(int32_t aRow) const {
  // Tested against fSmartSliderCount and not the vector size: the vector grows in steps of four,
  // and slots past the count still hold null widgets. Rows hidden for a glyph with fewer axes are
  // still returned.
  return aRow >= 0 && aRow < fSmartSliderCount ? fSmartSliders[aRow].Trackbar : nullptr;
}
QDoubleSpinBox* TContextInfoPanel::SmartEdit(int32_t aRow) const {
  return aRow >= 0 && aRow < fSmartSliderCount ? fSmartSliders[aRow].Edit : nullptr;
}
QLabel* TContextInfoPanel::SmartLabel(int32_t aRow) const {
  return aRow >= 0 && aRow < fSmartSliderCount ? fSmartSliders[aRow].SliderLabel : nullptr;
}
double TContextInfoPanel::SmartFactor(int32_t aRow) const {
  return aRow >= 0 && aRow < fSmartSliderCount ? fSmartSliders[aRow].Factor : 0;
}

void TContextInfoPanel::ShowSmartComponentInfo(const TCompositeMember& aMember, int32_t aElementIndex) {
  auto* glyph = dynamic_cast<TGlyphContainer*>(aMember.Glyph());
  if (glyph == nullptr) return;
  // Another element takes over the rows. The commit must come before fSmartElementIndex and the
  // boxes change, because it reads both; later it would write the new element's values or index.
  if (fSmartDragging && fSmartElementIndex != aElementIndex) CommitSmartDrag();
  fUpdatingContextInfo = true;
  fSmartElementIndex = aElementIndex;
  const TSmartAxes& axes = glyph->SmartAxes();
  const TVarCoordinates& values = aMember.SmartCoordinates();
  // During a drag the stored original stays at the state before the drag, so that the later commit
  // spans the whole change and a cancel can return to it.
  if (!fSmartDragging) {
    fSmartOriginalCoordinates.Assign(values);
    fSmartGlyph = fActions.PreviewGlyph();
  }
  lblSmartName->setText(QStringLiteral("  ") + glyph->Name());
  fSmartAxisCount = axes.Count();
  for (int32_t i = 0; i < axes.Count(); ++i) {
    EnsureSmartSlider(i);
    const TSmartAxis& axis = *axes.Items(i);
    // A member may hold fewer coordinates than the glyph has axes; the missing ones show the axis
    // default.
    const double value = i < values.Count() ? values.Items(i) : axis.DefaultValue;
    SetSmartSlider(i, axis.Name, axis.MinValue, axis.DefaultValue, axis.MaxValue, value);
  }
  // Surplus rows from a glyph with more axes are kept for reuse and only hidden.
  for (int32_t i = axes.Count(); i < fSmartSliderCount; ++i) {
    fSmartSliders[i].SliderLabel->hide();
    fSmartSliders[i].Trackbar->hide();
    fSmartSliders[i].Edit->hide();
  }
  const int h = 24 + 52 * fSmartAxisCount;
  pnlInfoSmart->resize(width(), h);
  // Placement is redone only when this kind is on show and the number of rows changed its height.
  if (fKind == 3 && height() != h) PlacePanel(kSmartWidth, h);
  fUpdatingContextInfo = false;
}

// Creates at most one row and sets the count to aIndex + 1, so rows must be requested in ascending
// order without gaps. The loop in ShowSmartComponentInfo does this.
void TContextInfoPanel::EnsureSmartSlider(int32_t aIndex) {
  if (aIndex < fSmartSliderCount) return;
  // Index 0 grows the vector to 4 slots and index 4 to 8. The row reference may only be taken
  // afterwards, since resizing can move the elements.
  if (fSmartSliders.size() <= static_cast<size_t>(aIndex)) fSmartSliders.resize(fSmartSliders.size() + 4);
  TSmartSliderInfo& row = fSmartSliders[aIndex];
  const int top = 24 + aIndex * 52;
  const int w = kSmartWidth;
  row.SliderLabel = new QLabel(pnlInfoSmart);
  row.SliderLabel->setObjectName(QStringLiteral("lblSmartAxis%1").arg(aIndex));
  row.SliderLabel->setGeometry(16, top + 4, w - 32, 18);
  row.Trackbar = new QSlider(Qt::Horizontal, pnlInfoSmart);
  row.Trackbar->setObjectName(QStringLiteral("tbSmartAxis%1").arg(aIndex));
  row.Trackbar->setGeometry(8, top + 24, w - 85 - 2 * 16, 24);
  row.Trackbar->setTickPosition(QSlider::NoTicks);
  row.Edit = new QDoubleSpinBox(pnlInfoSmart);
  row.Edit->setObjectName(QStringLiteral("seSmartAxis%1").arg(aIndex));
  row.Edit->setGeometry(w - 85 - 16, top + 24, 85, 24);
  row.Edit->setDecimals(4);
  // The box shows a value outside the axis too; the slider stays at its end.
  row.Edit->setRange(-1e9, 1e9);
  row.Edit->setAlignment(Qt::AlignRight);
  // Unlike the boxes from NewSpin, this one reports while typing, so the canvas previews each
  // valid number; the commit waits for editingFinished.
  row.Edit->setKeyboardTracking(true);
  row.Trackbar->installEventFilter(this);
  row.Edit->installEventFilter(this);
  // The handlers capture the index and not the row, because a later resize of the vector would
  // leave a row reference dangling.
  connect(row.Trackbar, &QSlider::valueChanged, this, [this, aIndex] {
    SmartSliderChanged(aIndex, true);
    // A keyboard or page step ends at once; a drag ends at the release.
    if (!fUpdatingContextInfo && !fSmartSliders[aIndex].Trackbar->isSliderDown()) CommitSmartDrag();
  });
  connect(row.Trackbar, &QSlider::sliderReleased, this, [this] {
    if (!fUpdatingContextInfo) CommitSmartDrag();
  });
  connect(row.Edit, &QDoubleSpinBox::valueChanged, this, [this, aIndex] { SmartSliderChanged(aIndex, false); });
  // This also fires when the box is left untouched; without a pending drag nothing is committed.
  connect(row.Edit, &QDoubleSpinBox::editingFinished, this, [this] {
    if (!fUpdatingContextInfo && fSmartDragging) CommitSmartDrag();
  });
  fSmartSliderCount = aIndex + 1;
}

// Must run with fUpdatingContextInfo raised, as setRange and setValue can emit valueChanged and
// would otherwise start a preview.
void TContextInfoPanel::SetSmartSlider(int32_t aIndex, const QString& aName, double aMin, double aDefault,
                                       double aMax, double aValue) {
  TSmartSliderInfo& row = fSmartSliders[aIndex];
  row.SliderLabel->setText(SafeFormat(QStringLiteral("%s [%.0f - %.0f] (%.0f)"), {aName, aMin, aMax, aDefault}));
  row.SliderLabel->show();
  row.Factor = SmartSliderFactor(aMin, aMax);
  row.Default = aDefault;
  // Rounding outwards makes the integer range cover the whole axis. For 0 to 25.75 the factor is
  // 10, and the range is 0 to 258, not 257.
  const int lo = static_cast<int>(std::floor(row.Factor * aMin));
  const int hi = static_cast<int>(std::ceil(row.Factor * aMax));
  row.Trackbar->setRange(lo, hi);
  // A slider held by the mouse is not moved, or a refresh caused by its own preview would pull the
  // handle from under the pointer.
  if (!row.Trackbar->isSliderDown())
    row.Trackbar->setValue(std::clamp(static_cast<int>(std::nearbyint(row.Factor * aValue)), lo, hi));
  row.Trackbar->show();
  // A box being typed in keeps its text.
  if (!row.Edit->hasFocus()) row.Edit->setValue(aValue);
  row.Edit->show();
}

void TContextInfoPanel::SmartSliderChanged(int32_t aRow, bool aFromSlider) {
  if (fUpdatingContextInfo || aRow < 0 || aRow >= fSmartSliderCount) return;
  TSmartSliderInfo& row = fSmartSliders[aRow];
  if (row.Factor > 0) {
    // Slider and box mirror each other. The flag stops the second control's valueChanged from
    // coming back here. At factor 10, slider position 257 puts 25.7 in the box, and 25.7 typed
    // there puts the slider at 257.
    fUpdatingContextInfo = true;
    if (aFromSlider) {
      row.Edit->setValue(row.Trackbar->value() / row.Factor);
    } else {
      const int pos = static_cast<int>(std::nearbyint(row.Edit->value() * row.Factor));
      // Only the slider is held to its range. The box keeps a typed value beyond the axis, and the
      // box is what gets sent.
      row.Trackbar->setValue(std::clamp(pos, row.Trackbar->minimum(), row.Trackbar->maximum()));
    }
    fUpdatingContextInfo = false;
  }
  // The glyph is noted once, at the first change of an edit, so that the commit can check that the
  // same glyph still exists.
  if (!fSmartDragging) fSmartGlyph = fActions.PreviewGlyph();
  fSmartDragging = true;
  fActions.PreviewSmartCoordinates(fSmartElementIndex, CollectSmartCoordinates());
}

TVarCoordinates TContextInfoPanel::CollectSmartCoordinates() const {
  TVarCoordinates c;
  for (int32_t i = 0; i < fSmartSliderCount && i < fSmartAxisCount; ++i) {
    // isHidden tells whether the row itself was hidden, regardless of its parents. isVisible would
    // be false for each row once the panel is hidden, and a commit made then would collect no
    // values.
    if (fSmartSliders[i].Edit->isHidden()) break;
    c.Add(static_cast<float>(fSmartSliders[i].Edit->value()));
  }
  return c;
}

void TContextInfoPanel::CommitSmartDrag() {
  if (!fSmartDragging) return;
  // Cleared before the action runs, so a refresh or a second commit from inside it finds no drag
  // pending.
  fSmartDragging = false;
  // If the glyph is gone the change is dropped, as there is nothing left to write it to.
  if (!fActions.GlyphAlive(fSmartGlyph)) return;
  const TVarCoordinates next = CollectSmartCoordinates();
  // A copy, because a refresh during the commit would reassign fSmartOriginalCoordinates while the
  // action still holds a reference to it.
  const TVarCoordinates original = fSmartOriginalCoordinates;
  fActions.CommitSmartCoordinates(fSmartElementIndex, original, next);
  // The committed values become the starting point of the next edit, so that each edit makes its
  // own step.
  fSmartOriginalCoordinates.Assign(next);
}

// ---- stroke

void TContextInfoPanel::ShowStrokeInfo(const std::vector<int32_t>& aIndices) {
  if (aIndices.empty()) return;
  // A refresh of the same paths keeps a change in progress and what is typed.
  if (fStrokeDragging && aIndices == fStrokeElementIndices) return;
  // For a different selection, the pending edit is committed while the indices, originals and
  // controls still describe the old paths.
  CommitPanelStroke();
  fUpdatingContextInfo = true;
  fStrokeElementIndices = aIndices;
  fStrokeGlyph = fActions.PreviewGlyph();
  // Filled with defaults first, so an element for which ElementStrokeAttrs returns false still has
  // an entry and the list stays parallel to the indices.
  fStrokeOriginalAttrs.assign(aIndices.size(), TStrokeAttrs::Default());
  for (size_t i = 0; i < aIndices.size(); ++i) fActions.ElementStrokeAttrs(aIndices[i], fStrokeOriginalAttrs[i]);
  const TStrokeAttrs& first = fStrokeOriginalAttrs.front();
  bool stroked = false, widths = false, heights = false, pos = false, capStart = false, capEnd = false, fill = false;
  for (const TStrokeAttrs& a : fStrokeOriginalAttrs) {
    // Compares stroked with unstroked, not the widths. Paths 20 and 50 wide agree on being stroked
    // and differ only in the width box; 0 and 50 differ in both.
    stroked |= (a.Width > 0) != (first.Width > 0);
    widths |= a.Width != first.Width;
    heights |= a.Height != first.Height;
    pos |= a.Pos != first.Pos;
    capStart |= a.CapStart != first.CapStart;
    capEnd |= a.CapEnd != first.CapEnd;
    fill |= a.Fill != first.Fill;
  }
  // The third state is allowed only while the paths disagree, so a plain click on a uniform
  // selection toggles between two states.
  chkStroked->setTristate(stroked);
  chkStroked->setCheckState(stroked ? Qt::PartiallyChecked : first.Width > 0 ? Qt::Checked : Qt::Unchecked);
  auto setBox = [](QLineEdit* aBox, bool aDiffers, double aValue) {
    aBox->setPlaceholderText(aDiffers ? kMultiple : QString());
    aBox->setText(aDiffers ? QString() : QString::number(std::nearbyint(aValue), 'f', 0));
  };
  setBox(edStrokeWidth, widths, first.Width);
  setBox(edStrokeHeight, heights, first.Height);
  auto setList = [](QComboBox* aList, bool aDiffers, int aIndex) {
    aList->setPlaceholderText(aDiffers ? kMultiple : QString());
    // Index -1 selects no entry, which lets the placeholder show and tells BuildPanelStrokeAttrs
    // to leave that field alone.
    aList->setCurrentIndex(aDiffers ? -1 : aIndex);
  };
  setList(cbStrokePos, pos, first.Pos == 1 ? 0 : first.Pos == -1 ? 2 : 1);
  setList(cbStrokeCapStart, capStart, static_cast<int>(first.CapStart));
  setList(cbStrokeCapEnd, capEnd, static_cast<int>(first.CapEnd));
  chkStrokeFill->setTristate(fill);
  chkStrokeFill->setCheckState(fill ? Qt::PartiallyChecked : first.Fill ? Qt::Checked : Qt::Unchecked);
  EnableStrokeControls();
  fUpdatingContextInfo = false;
  pnlInfoStroke->resize(width(), 56);
  if (fKind == 4) PlacePanel(kStrokeWidth, 56);
}

void TContextInfoPanel::EnableStrokeControls() {
  // A mixed selection counts as on, since some of its paths are stroked and can be edited.
  const bool on = chkStroked->checkState() != Qt::Unchecked;
  for (QWidget* w : fStrokeDependents) w->setEnabled(on);
}

std::vector<TStrokeAttrs> TContextInfoPanel::BuildPanelStrokeAttrs() const {
  // Starts from each path's own attributes and overwrites only the fields whose control holds a
  // definite value, so mixed fields keep their differences.
  std::vector<TStrokeAttrs> result = fStrokeOriginalAttrs;
  for (TStrokeAttrs& a : result) {
    double v = 0;
    if (BoxNumber(*edStrokeWidth, v)) a.Width = v;
    if (BoxNumber(*edStrokeHeight, v)) a.Height = v;
    if (cbStrokePos->currentIndex() >= 0) a.Pos = cbStrokePos->currentIndex() == 0 ? 1 : cbStrokePos->currentIndex() == 1 ? 0 : -1;
    if (cbStrokeCapStart->currentIndex() >= 0) a.CapStart = static_cast<TCapKind>(cbStrokeCapStart->currentIndex());
    if (cbStrokeCapEnd->currentIndex() >= 0) a.CapEnd = static_cast<TCapKind>(cbStrokeCapEnd->currentIndex());
    if (chkStrokeFill->checkState() == Qt::Unchecked) a.Fill = false;
    if (chkStrokeFill->checkState() == Qt::Checked) a.Fill = true;
    // These three steps come after the boxes are read because they override them. With widths 0
    // and 30 and a mixed box, ticking Stroked gives 50 and 30; a height that is not positive then
    // follows the width of its path. Unticking sets the width to 0 and leaves the height.
    if (chkStroked->checkState() == Qt::Unchecked) a.Width = 0;
    if (chkStroked->checkState() == Qt::Checked && a.Width <= 0) a.Width = kStrokeDefaultWidth;
    if (a.Width > 0 && a.Height <= 0) a.Height = a.Width;
  }
  return result;
}

void TContextInfoPanel::PreviewPanelStroke() {
  // Set before the action, so that a refresh of the same paths made during it returns early and
  // does not overwrite the typed text.
  fStrokeDragging = true;
  fActions.PreviewStrokeAttrs(fStrokeElementIndices, BuildPanelStrokeAttrs());
}

void TContextInfoPanel::CommitPanelStroke() {
  if (!fStrokeDragging) return;
  fStrokeDragging = false;
  if (!fActions.GlyphAlive(fStrokeGlyph)) return;
  const std::vector<TStrokeAttrs> next = BuildPanelStrokeAttrs();
  // The action gets local copies, as a ShowStrokeInfo call from inside it would rewrite the
  // members. The flag is already down by then, so such a call cannot commit again.
  const std::vector<TStrokeAttrs> original = fStrokeOriginalAttrs;
  const std::vector<int32_t> indices = fStrokeElementIndices;
  fActions.CommitStrokeAttrs(indices, original, next);
  fStrokeOriginalAttrs = next;
}

void TContextInfoPanel::StrokeBoxEdited(QLineEdit* aBox) {
  if (fUpdatingContextInfo) return;
  // Typing makes the box definite: with the hint removed, BoxNumber accepts the number and it
  // applies to all selected paths. An empty or unreadable text still leaves each path's original
  // value.
  aBox->setPlaceholderText(QString());
  PreviewPanelStroke();
}

void TContextInfoPanel::StrokeListChosen(QComboBox* aList) {
  if (fUpdatingContextInfo) return;
  aList->setPlaceholderText(QString());
  // The preview raises fStrokeDragging, without which CommitPanelStroke would return at once. A
  // choice from a list is complete, so it is committed straight away.
  PreviewPanelStroke();
  CommitPanelStroke();
}

void TContextInfoPanel::StrokeFillClicked() {
  if (fUpdatingContextInfo) return;
  // A click leaves the grey state for good.
  if (chkStrokeFill->isTristate()) {
    // The click has already changed the state, so it is read before the third state is switched
    // off. A result that is still partial counts as checked.
    const Qt::CheckState s = chkStrokeFill->checkState();
    chkStrokeFill->setTristate(false);
    chkStrokeFill->setCheckState(s == Qt::Unchecked ? Qt::Unchecked : Qt::Checked);
  }
  PreviewPanelStroke();
  CommitPanelStroke();
}

void TContextInfoPanel::StrokedClicked() {
  if (fUpdatingContextInfo) return;
  if (chkStroked->isTristate()) {
    const Qt::CheckState s = chkStroked->checkState();
    chkStroked->setTristate(false);
    chkStroked->setCheckState(s == Qt::Unchecked ? Qt::Unchecked : Qt::Checked);
  }
  if (chkStroked->checkState() == Qt::Checked) {
    double w = 0;
    // Shows in the boxes the default that BuildPanelStrokeAttrs would use: "0" and "0" become "50"
    // and "50". A mixed width box gives no number and is left; there the default is applied path
    // by path.
    if (BoxNumber(*edStrokeWidth, w) && w <= 0) {
      fUpdatingContextInfo = true;
      edStrokeWidth->setText(QString::number(kStrokeDefaultWidth, 'f', 0));
      double h = 0;
      if (BoxNumber(*edStrokeHeight, h) && h <= 0) edStrokeHeight->setText(QString::number(kStrokeDefaultWidth, 'f', 0));
      fUpdatingContextInfo = false;
    }
  }
  // Runs after the check state is settled, because the enabling depends on it.
  EnableStrokeControls();
  PreviewPanelStroke();
  CommitPanelStroke();
}

// ---- cancelling

void TContextInfoPanel::CancelPendingPreviews() {
  if (fSmartDragging) {
    fSmartDragging = false;
    // Going back is itself a preview, of the original values, so no commit is made. The flag is
    // cleared first, and the controls are not touched here; the Esc handling resets the smart rows
    // itself.
    if (fActions.GlyphAlive(fSmartGlyph)) fActions.PreviewSmartCoordinates(fSmartElementIndex, fSmartOriginalCoordinates);
  }
  if (fStrokeDragging) {
    fStrokeDragging = false;
    if (fActions.GlyphAlive(fStrokeGlyph)) fActions.PreviewStrokeAttrs(fStrokeElementIndices, fStrokeOriginalAttrs);
  }
}

bool TContextInfoPanel::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aEvent->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(aEvent);
    // Esc is taken only while a smart edit is pending; otherwise it passes on to the base class.
    if (key->key() == Qt::Key_Escape && fSmartDragging) {
      // Esc in a slider drag: back to the values from before it.
      fUpdatingContextInfo = true;
      CancelPendingPreviews();
      // Releasing the handle emits sliderReleased, whose handler would commit. The raised update
      // flag blocks that, and the cancel above has already ended the drag.
      for (int32_t i = 0; i < fSmartSliderCount; ++i)
        if (fSmartSliders[i].Trackbar->isSliderDown()) fSmartSliders[i].Trackbar->setSliderDown(false);
      for (int32_t i = 0; i < fSmartSliderCount && i < fSmartAxisCount; ++i) {
        TSmartSliderInfo& row = fSmartSliders[i];
        // Same fallback as when the rows were filled: an axis without a stored coordinate returns
        // to its default. Here a focused box is overwritten too, as its typed value has been
        // cancelled.
        const double value = i < fSmartOriginalCoordinates.Count() ? fSmartOriginalCoordinates.Items(i) : row.Default;
        row.Edit->setValue(value);
        row.Trackbar->setValue(std::clamp(static_cast<int>(std::nearbyint(row.Factor * value)),
                                          row.Trackbar->minimum(), row.Trackbar->maximum()));
      }
      fUpdatingContextInfo = false;
      // The key is used up, so Esc does not also act on the box or the window.
      return true;
    }
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        (aWatched == seAnchorX || aWatched == seAnchorY)) {
      // Enter moves the anchor and goes no further.
      AnchorEditDone();
      return true;
    }
  }
  return QFrame::eventFilter(aWatched, aEvent);
}

}  // namespace qm
