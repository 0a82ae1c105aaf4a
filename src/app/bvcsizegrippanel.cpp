#include "app/bvcsizegrippanel.h"

#include <QSizeGrip>
#include <QStyle>

namespace qm {

TSizeGripPanel::TSizeGripPanel(QWidget* aParent) : QWidget(aParent) {
  fGrip = new QSizeGrip(this);
  fGrip->resize(fGrip->sizeHint());
}

void TSizeGripPanel::resizeEvent(QResizeEvent* aEvent) {
  QWidget::resizeEvent(aEvent);
  // As wide as a horizontal scroll bar's arrow, as high as a vertical one's.
  const int w = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const QSize size(std::max(w, fGrip->sizeHint().width()), std::max(w, fGrip->sizeHint().height()));
  fGrip->setGeometry(width() - size.width(), height() - size.height(), size.width(), size.height());
  fGrip->raise();
  update();
}

}  // namespace qm
