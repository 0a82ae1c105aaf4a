/*
 * Shows axis values as rows of a label, a slider and a spin box, in two stacked groups inside one
 * scroll area: font axes above, smart axes below. Filling the rows sets the box's status, which
 * mutes the signals their controls send meanwhile. When the user moves a control, the row copies
 * the value to its other control and calls back into the box, which gathers the group's values and
 * passes them to its own callback. The font axes are kept by pointer, so they must live until
 * HideData or another SetCoordinates replaces it.
 */
#include "uicommon/variationaxis.h"

#include <QDoubleSpinBox>
#include <QLabel>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSlider>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "fontdata/fontdata.geometry.h"
#include "foundation/utils.numbers.h"
#include "fontdata/fontdata.tuples.h"
#include "variations/variations.axes.h"
#include "variations/variations.locations.h"

namespace qm {

namespace {

// Resets the box's status also when a handler throws.
class TStatusGuard {
 public:
  TStatusGuard(TVariationBox& aBox, TUpdateStatus aStatus) : fBox(aBox) { fBox.SetUpdateStatus(aStatus); }
  // Goes back to idle, not to the former status, so a guard may only be made while the box is
  // idle; its users check that first.
  ~TStatusGuard() { fBox.SetUpdateStatus(TUpdateStatus::usIdle); }
  TStatusGuard(const TStatusGuard&) = delete;
  TStatusGuard& operator=(const TStatusGuard&) = delete;

 private:
  TVariationBox& fBox;
};

constexpr int kEditWidth = 85;
constexpr int kMargin = 16;

}  // namespace

TVariationPanel::TVariationPanel(TVariationBox& aBox, QWidget* aParent) : QWidget(aParent), fVariationBox(aBox) {
  setFixedHeight(kHeight);
  fLabel = new QLabel(this);
  fLabel->setObjectName(QStringLiteral("Label"));
  fLabel->move(16, 4);
  fTrackbar = new QSlider(Qt::Horizontal, this);
  fTrackbar->setObjectName(QStringLiteral("Trackbar"));
  fTrackbar->setTickPosition(QSlider::NoTicks);
  fEdit = new QDoubleSpinBox(this);
  fEdit->setObjectName(QStringLiteral("Edit"));
  fEdit->setDecimals(4);
  fEdit->setAlignment(Qt::AlignRight);
  fEdit->setRange(-1e9, 1e9);
  // One change when the user is done typing, never one per keystroke.
  fEdit->setKeyboardTracking(false);
  connect(fEdit, &QDoubleSpinBox::valueChanged, this, [this](double) { EditChanged(); });
  connect(fTrackbar, &QSlider::valueChanged, this, [this](int aPosition) { TrackbarChanged(aPosition); });
  // The box takes their wheel: it scrolls and moves no value.
  fTrackbar->installEventFilter(&aBox);
  fEdit->installEventFilter(&aBox);
  // The spin box's inner line edit is a widget of its own and receives the wheel itself, so it
  // needs the filter too.
  for (QWidget* child : fEdit->findChildren<QWidget*>()) child->installEventFilter(&aBox);
  Layout();
}

double TVariationPanel::Value() const { return fEdit->value(); }

void TVariationPanel::resizeEvent(QResizeEvent* aEvent) {
  QWidget::resizeEvent(aEvent);
  Layout();
}

// The slider takes what the edit leaves. At a width of 300 it spans 8 to 191 and the edit starts
// at 199; a very narrow row clamps the slider's width to 0.
void TVariationPanel::Layout() {
  fLabel->resize(std::max(0, width() - 2 * kMargin), 18);
  fTrackbar->setGeometry(8, 24, std::max(0, width() - kEditWidth - 2 * kMargin), 24);
  fEdit->setGeometry(width() - kMargin - kEditWidth, 24, kEditWidth, 24);
}

// Call it only while the box's status is not idle: setting the range and values emits signals that
// would otherwise count as user changes.
void TVariationPanel::Fill(const QString& aName, double aMinimum, double aDefault, double aMaximum, double aValue) {
  setVisible(true);
  fLabel->setText(QStringLiteral("%1 [%2 - %3] (%4)")
                      .arg(aName, FloatToStrLocal(aMinimum, true), FloatToStrLocal(aMaximum, true),
                           FloatToStrLocal(aDefault, true)));
  // The slider holds whole numbers, so the axis is scaled by tens until it has at least 256 steps
  // or the factor is 1000. An axis from 100 to 900 keeps factor 1; one from 0 to 1 ends at 1000.
  fFactor = 1;
  while (fFactor * (aMaximum - aMinimum) < 256 && fFactor < 1000) fFactor *= 10;
  // Rounded outward so that the slider covers both ends: 62.5 to 400 at factor 1 becomes 62 to
  // 400.
  const int lower = static_cast<int>(std::floor(fFactor * aMinimum));
  const int upper = std::max(lower, static_cast<int>(std::ceil(fFactor * aMaximum)));
  fTrackbar->setRange(lower, upper);
  const int position = RoundToInt(fFactor * aValue);
  fTrackbar->setSingleStep(std::max(1, (upper - lower) / 100));
  fTrackbar->setPageStep(std::max(1, (upper - lower) / 10));
  fTrackbar->setValue(position);
  fEdit->setValue(aValue);
  // Read back because the slider clamps: for 950 on an axis from 100 to 900 it stands at 900,
  // while the edit keeps 950.
  fPosition = fTrackbar->value();
}

void TVariationPanel::EditChanged() {
  if (fVariationBox.UpdateStatus() != TUpdateStatus::usIdle) return;
  TStatusGuard guard(fVariationBox, TUpdateStatus::usUpdatingValues);
  // This makes the slider call TrackbarChanged, which returns because the status is not idle.
  // Without that, 412.35 typed at factor 1 would be overwritten by the slider's 412.
  fTrackbar->setValue(RoundToInt(fFactor * fEdit->value()));
  fPosition = fTrackbar->value();
  // Runs while the guard still holds, so a handler that calls SetCoordinates or SetSmartData in
  // response cannot refill the rows during the edit.
  if (OnValueChanged) OnValueChanged();
}

void TVariationPanel::TrackbarChanged(int aPosition) {
  if (fVariationBox.UpdateStatus() != TUpdateStatus::usIdle || aPosition == fPosition) return;
  fPosition = aPosition;
  TStatusGuard guard(fVariationBox, TUpdateStatus::usUpdatingValues);
  fEdit->setValue(static_cast<double>(aPosition) / fFactor);
  if (OnValueChanged) OnValueChanged();
}

TVariationBox::TVariationBox(QWidget* aParent) : QScrollArea(aParent) {
  setObjectName(QStringLiteral("VariationBox"));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // AlignMainPanel sizes the content itself, so the scroll area must not.
  setWidgetResizable(false);
  fContent = new QWidget();
  fMainPanel = new QWidget(fContent);
  fMainPanel->setObjectName(QStringLiteral("MainPanel"));
  fMainPanel->setFixedHeight(0);
  fSmartPanel = new QWidget(fContent);
  fSmartPanel->setObjectName(QStringLiteral("SmartPanel"));
  fSmartPanel->setFixedHeight(0);
  setWidget(fContent);
  AlignMainPanel();
}

void TVariationBox::SetData(const TVarTuple& aTuple, const TVariationAxes* aVariationAxes) {
  TVarCoordinates coordinates;
  if (aVariationAxes != nullptr) aVariationAxes->SetCoordinates(coordinates, aTuple, true);
  SetCoordinates(coordinates, aVariationAxes);
}

void TVariationBox::SetCoordinates(const TVarCoordinates& aCoordinates, const TVariationAxes* aVariationAxes) {
  if (fUpdateStatus != TUpdateStatus::usIdle) return;
  fVariationAxes = aVariationAxes;
  TStatusGuard guard(*this, TUpdateStatus::usUpdatingUI);
  int used = 0;
  if (aVariationAxes != nullptr) {
    for (int i = 0; i < aVariationAxes->Count(); ++i) {
      const TVariationAxis& axis = *aVariationAxes->Items(i);
      if (!axis.axisUsed) continue;
      // The row is chosen by location index, not by i, because unused axes have no row. Hiding the
      // rows from used onward relies on these indexes running from 0 without gaps.
      const int index = axis.LocationIndex();
      TVariationPanel& row =
          Row(fVariationPanels, fMainPanel, static_cast<size_t>(index), &TVariationBox::CoordinatesChanged);
      const double value = index < aCoordinates.Count() ? aCoordinates[index] : axis.DesignSpaceDef();
      row.Fill(axis.Names.DefaultName(), axis.DesignSpaceMin(), axis.DesignSpaceDef(), axis.DesignSpaceMax(), value);
      ++used;
    }
  }
  for (int i = used; i < static_cast<int>(fVariationPanels.size()); ++i) fVariationPanels[i]->hide();
  fMainPanel->setFixedHeight(TVariationPanel::kHeight * used);
  AlignMainPanel();
}

void TVariationBox::HideData() {
  // The axes may go with their font: a late row change reports nothing.
  fVariationAxes = nullptr;
  fMainPanel->setFixedHeight(0);
  AlignMainPanel();
}

void TVariationBox::SetSmartData(const TSmartAxes& aSmartAxes, const TVarCoordinates& aCoordinates) {
  if (fUpdateStatus != TUpdateStatus::usIdle) return;
  TStatusGuard guard(*this, TUpdateStatus::usUpdatingUI);
  // Only the count is kept; the rows hold the values, so the smart axes need not outlive this
  // call.
  fSmartCount = aSmartAxes.Count();
  for (int i = 0; i < fSmartCount; ++i) {
    const TSmartAxis& axis = *aSmartAxes.Items(i);
    const double value = i < aCoordinates.Count() ? aCoordinates[i] : axis.DefaultValue;
    Row(fSmartPanels, fSmartPanel, static_cast<size_t>(i), &TVariationBox::SmartCoordinatesChanged)
        .Fill(axis.Name, axis.MinValue, axis.DefaultValue, axis.MaxValue, value);
  }
  for (size_t i = static_cast<size_t>(fSmartCount); i < fSmartPanels.size(); ++i) fSmartPanels[i]->hide();
  fSmartPanel->setFixedHeight(TVariationPanel::kHeight * fSmartCount);
  AlignMainPanel();
}

void TVariationBox::HideSmartData() {
  fSmartPanel->setFixedHeight(0);
  AlignMainPanel();
}

// Adds rows up to aIndex and reuses them afterwards. The parent widget owns them, and the vector
// stores pointers, so a returned reference survives its growth.
TVariationPanel& TVariationBox::Row(std::vector<TVariationPanel*>& aRows, QWidget* aParent, size_t aIndex,
                                    void (TVariationBox::*aChanged)()) {
  while (aRows.size() <= aIndex) {
    auto* row = new TVariationPanel(*this, aParent);
    row->OnValueChanged = [this, aChanged] { (this->*aChanged)(); };
    aRows.push_back(row);
  }
  return *aRows[aIndex];
}

void TVariationBox::resizeEvent(QResizeEvent* aEvent) {
  QScrollArea::resizeEvent(aEvent);
  AlignMainPanel();
}

int TVariationBox::ContentHeight() const { return fMainPanel->height() + fSmartPanel->height(); }

QSize TVariationBox::sizeHint() const {
  return QSize(QScrollArea::sizeHint().width(), std::max(TVariationPanel::kHeight, ContentHeight()) + 2 * frameWidth());
}

void TVariationBox::ScrollByWheel(QWheelEvent& aEvent) {
  QScrollBar* bar = verticalScrollBar();
  // A positive delta scrolls up, by 120 pixels for a usual wheel notch; the scroll bar clamps at
  // its ends.
  bar->setValue(bar->value() - aEvent.angleDelta().y());
  aEvent.accept();
}

void TVariationBox::wheelEvent(QWheelEvent* aEvent) { ScrollByWheel(*aEvent); }

bool TVariationBox::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aEvent->type() == QEvent::Wheel) {
    ScrollByWheel(*static_cast<QWheelEvent*>(aEvent));
    return true;
  }
  // The scroll area's own filter watches the content widget, so other events must still reach it.
  return QScrollArea::eventFilter(aWatched, aEvent);
}

void TVariationBox::AlignMainPanel() {
  const int width = viewport()->width();
  for (auto [panel, rows] : {std::pair{fMainPanel, &fVariationPanels}, std::pair{fSmartPanel, &fSmartPanels}}) {
    panel->setFixedWidth(width);
    int top = 0;
    for (TVariationPanel* row : *rows) {
      // isHidden tells of the row's own state; isVisible would also be false while the box itself
      // is not yet shown.
      if (row->isHidden()) continue;
      row->setGeometry(0, top, width, TVariationPanel::kHeight);
      top += TVariationPanel::kHeight;
    }
  }
  fMainPanel->move(0, 0);
  fSmartPanel->move(0, fMainPanel->height());
  const int height = fMainPanel->height() + fSmartPanel->height();
  // Compared before the new size is set. A change of width alone leaves the size hint's height as
  // it was and asks for no new layout.
  const bool changed = height != fContent->height();
  fContent->setFixedSize(width, height);
  if (changed) updateGeometry();
}

void TVariationBox::CoordinatesChanged() {
  if (fVariationAxes == nullptr) return;
  TVarCoordinates coordinates;
  // Starts from the defaults so that an entry without a row of its own still has a value.
  fVariationAxes->DefaultCoordinates(coordinates);
  for (int i = 0; i < fVariationAxes->Count(); ++i) {
    const TVariationAxis& axis = *fVariationAxes->Items(i);
    const int index = axis.LocationIndex();
    if (axis.axisUsed && index < static_cast<int>(fVariationPanels.size()) && index < coordinates.Count())
      coordinates.SetItems(index, static_cast<float>(fVariationPanels[index]->Value()));
  }
  if (OnCoordinatesChanged) OnCoordinatesChanged(*this, coordinates);
}

void TVariationBox::SmartCoordinatesChanged() {
  TVarCoordinates coordinates;
  for (int i = 0; i < fSmartCount && i < static_cast<int>(fSmartPanels.size()); ++i)
    coordinates.Add(static_cast<float>(fSmartPanels[static_cast<size_t>(i)]->Value()));
  if (OnSmartCoordinatesChanged) OnSmartCoordinatesChanged(*this, coordinates);
}

}  // namespace qm
