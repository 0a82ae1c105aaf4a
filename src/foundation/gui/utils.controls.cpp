/*
 * Fits Qt scroll bars to a minimum, maximum and page size, tests points against controls and works
 * out preview margins. Qt's own maximum is the last position the bar may take, so
 * SetScrollBarParams also keeps the caller's maximum in the qmMax property, where the clamp that
 * takes a bar finds it again.
 */
#include "foundation/gui/utils.controls.h"

#include <QComboBox>
#include <QScrollBar>
#include <QVariant>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace qm {

void SetScrollBarParams(QScrollBar* aBar, int aMin, int aMax, int aPageSize, int aSmallStep, int aLargeStep) {
  if (aMax < aMin) aMax = aMin;
  if (aPageSize > aMax) aPageSize = aMax;
  aBar->setSingleStep(aSmallStep);
  aBar->setProperty("qmLargeStep", std::max(aLargeStep, aSmallStep));
  if (aMin == 0 && aMax == 1) {
    // A range of nothing: the bar stays in place, disabled, at 0.
    aBar->setRange(0, 0);
    aBar->setPageStep(0);
    aBar->setValue(0);
    aBar->setEnabled(false);
    aBar->update();
    return;
  }
  aBar->setEnabled(true);
  // The bar's range is what the position may take: up to max - page + 1.
  const int position = ScrollBarClampPosition(aMin, aMax, aPageSize, aBar->value());
  aBar->setPageStep(std::max(aPageSize, 0));
  // With 0 to 99 and a page of 10 the last position is 99 - 10 + 1 = 90, which shows 90 to 99.
  aBar->setRange(aMin, std::max(aMin, aMax - aPageSize + 1));
  aBar->setProperty("qmMax", aMax);
  if (aBar->value() != position) aBar->setValue(position);
  aBar->update();
}

int ScrollBarClampPosition(int aMin, int aMax, int aPageSize, int aPosition) {
  if (aPosition < aMin) return aMin;
  return std::min(aPosition, aMax - aPageSize + 1);
}

int ScrollBarClampPosition(const QScrollBar* aBar, int aPosition) {
  const QVariant max = aBar->property("qmMax");
  // Without the property the formula is turned round: 90 + 10 - 1 gives 99 again.
  const int maximum = max.isValid() ? max.toInt() : aBar->maximum() + aBar->pageStep() - 1;
  return ScrollBarClampPosition(aBar->minimum(), maximum, aBar->pageStep(), aPosition);
}

bool ControlContainsScreenPoint(const QWidget* aControl, const QPoint& aScreenPoint) {
  if (!aControl) return false;
  return aControl->rect().contains(aControl->mapFromGlobal(aScreenPoint));
}

bool ComboBoxContainsScreenPoint(const QComboBox* aBox, const QPoint& aScreenPoint) {
  return ControlContainsScreenPoint(aBox, aScreenPoint);
}

TPreviewMargins PreviewMargins(double aSizePt, int aPPI) {
  // Whole-number division cuts fractions off: at 144 PPI this gives 6 and 4, not 4.5.
  TPreviewMargins m{4 * aPPI / 96, 3 * aPPI / 96};
  if (aSizePt > 12) {
    // In the default rounding mode a half goes to the even number: 18 points add 2, and so do 30.
    const int grow = static_cast<int>(std::nearbyint(aSizePt / 12));
    m.X += grow;
    m.Y += grow;
  }
  return m;
}

}  // namespace qm
