#include "app/ui.routines.h"

#include <QFontMetrics>
#include <QScrollBar>
#include <QWidget>

#include <algorithm>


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
  const int position = ClampScrollPosition(aMin, aMax, aPageSize, aBar->value());
  aBar->setPageStep(std::max(aPageSize, 0));
  aBar->setRange(aMin, std::max(aMin, aMax - aPageSize + 1));
  aBar->setProperty("qmMax", aMax);
  if (aBar->value() != position) aBar->setValue(position);
  aBar->update();
}

int ClampScrollPosition(int aMin, int aMax, int aPageSize, int aPosition) {
  if (aPosition < aMin) return aMin;
  return std::min(aPosition, aMax - aPageSize + 1);
}

int ClampScrollPosition(const QScrollBar* aBar, int aPosition) {
  const QVariant max = aBar->property("qmMax");
  const int maximum = max.isValid() ? max.toInt() : aBar->maximum() + aBar->pageStep() - 1;
  return ClampScrollPosition(aBar->minimum(), maximum, aBar->pageStep(), aPosition);
}

bool ControlContainsScreenPoint(const QWidget* aControl, const QPoint& aScreenPoint) {
  if (!aControl) return false;
  return aControl->rect().contains(aControl->mapFromGlobal(aScreenPoint));
}

namespace {

const QString cEllipsis = QStringLiteral("...");

// "/a/b/" -> "/.../b/"; "/.../b/" -> "/.../"; ".../" -> "".
QString CutFirstFolder(QString aFolder) {
  if (aFolder == QLatin1String("/")) return QString();
  QString leading;
  if (aFolder.startsWith(QLatin1Char('/'))) {
    leading = QStringLiteral("/");
    aFolder.remove(0, 1);
  }
  if (aFolder.startsWith(QLatin1Char('.')) && aFolder.startsWith(cEllipsis + QLatin1Char('/'))) aFolder.remove(0, 4);
  const qsizetype next = aFolder.indexOf(QLatin1Char('/'));
  if (next < 0)
    aFolder.clear();
  else
    aFolder = cEllipsis + QLatin1Char('/') + aFolder.mid(next + 1);
  return leading + aFolder;
}

}  // namespace

QString ShortenPathToWidth(const QString& aPath, const std::function<int(const QString&)>& aWidthOf, int aWidth) {
  const qsizetype slash = aPath.lastIndexOf(QLatin1Char('/'));
  QString folder = slash >= 0 ? aPath.left(slash + 1) : QString();
  const QString fileName = aPath.mid(slash + 1);
  QString text = aPath;
  while (!folder.isEmpty() && aWidthOf(text) > aWidth) {
    if (folder == QLatin1String("/.../"))
      folder = cEllipsis + QLatin1Char('/');
    else
      folder = CutFirstFolder(folder);
    text = folder + fileName;
  }
  return text;
}

QString ShortenPathToWidth(const QString& aPath, const QFontMetrics& aMetrics, int aWidth) {
  return ShortenPathToWidth(aPath, [&aMetrics](const QString& aText) { return aMetrics.horizontalAdvance(aText); },
                            aWidth);
}

}  // namespace qm
