#pragma once
// Small routines several windows share: a scroll bar set in one step and a
// position kept inside it, whether a screen point is over a control, and the
// margins of a shaped preview.
#include <QPoint>

class QComboBox;
class QScrollBar;
class QWidget;

namespace qm {

void SetScrollBarParams(QScrollBar* aBar, int aMin, int aMax, int aPageSize, int aSmallStep, int aLargeStep);
// Below the minimum: the minimum; otherwise at most maximum - page + 1.
int ScrollBarClampPosition(int aMin, int aMax, int aPageSize, int aPosition);
int ScrollBarClampPosition(const QScrollBar* aBar, int aPosition);

bool ControlContainsScreenPoint(const QWidget* aControl, const QPoint& aScreenPoint);
// The box's client area, its drop-down button included.
bool ComboBoxContainsScreenPoint(const QComboBox* aBox, const QPoint& aScreenPoint);

struct TPreviewMargins {
  int X = 0;
  int Y = 0;
  bool operator==(const TPreviewMargins&) const = default;
};

// 4 and 3 pixels at 96 PPI; above 12 points both grow by round(size / 12).
TPreviewMargins PreviewMargins(double aSizePt, int aPPI);

}  // namespace qm
