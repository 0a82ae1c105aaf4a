#pragma once
// Small routines the main window's parts share: a file path shortened to a
// pixel width (the scroll bar and hit routines are foundation/gui's).
#include <QString>

#include <functional>

#include "foundation/gui/utils.controls.h"

class QFontMetrics;

namespace qm {

// Drops leading folders ("/.../b/c/font.ttf") until the path fits; the file
// name itself is never shortened. aWidthOf measures a text.
QString ShortenPathToWidth(const QString& aPath, const std::function<int(const QString&)>& aWidthOf, int aWidth);
QString ShortenPathToWidth(const QString& aPath, const QFontMetrics& aMetrics, int aWidth);

}  // namespace qm
