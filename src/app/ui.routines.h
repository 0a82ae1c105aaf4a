#pragma once
// Small routines several windows share: a scroll bar set in one step,
// whether a screen point is over a control, and a file path shortened to a
// pixel width.
#include <QPoint>
#include <QString>

#include <functional>

class QFontMetrics;
class QScrollBar;
class QWidget;

namespace qm {

void SetScrollBarParams(QScrollBar* aBar, int aMin, int aMax, int aPageSize, int aSmallStep, int aLargeStep);
// Below the minimum: the minimum; otherwise at most maximum - page + 1.
int ClampScrollPosition(int aMin, int aMax, int aPageSize, int aPosition);
int ClampScrollPosition(const QScrollBar* aBar, int aPosition);

bool ControlContainsScreenPoint(const QWidget* aControl, const QPoint& aScreenPoint);

// Drops leading folders ("/.../b/c/font.ttf") until the path fits; the file
// name itself is never shortened. aWidthOf measures a text.
QString ShortenPathToWidth(const QString& aPath, const std::function<int(const QString&)>& aWidthOf, int aWidth);
QString ShortenPathToWidth(const QString& aPath, const QFontMetrics& aMetrics, int aWidth);

}  // namespace qm
