#pragma once
// Small routines several windows share: the maker's web pages, a scroll bar
// set in one step, whether a screen point is over a control, and a file path
// shortened to a pixel width.
#include <QPoint>
#include <QString>

#include <functional>

class QFontMetrics;
class QScrollBar;
class QWidget;

namespace qm {

enum class TMakerWebPage : uint8_t { wpHome, wpSupportForum, wpLettercase };

// The page's address, with "?plt=..&prod=qm&ver=.." when aWithQuery; empty
// when "Help/links.json" names no web address for it.
QString MakerWebPageAddress(TMakerWebPage aPage, bool aWithQuery);
// Opens it with the desktop; true when that worked.
bool OpenMakerWebPage(TMakerWebPage aPage, bool aWithQuery);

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
