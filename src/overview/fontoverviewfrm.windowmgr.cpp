/*
 * Keeps a list, without nulls or duplicates, of the open glyph edit windows. The walks that
 * repaint and close them allow for windows dropping out of the list on the way.
 */
#include "overview/fontoverviewfrm.windowmgr.h"

#include <QWidget>

#include <algorithm>

#include "uicommon/glypheditwindow.h"

namespace qm {

void TFontOverviewWindowMgr::Add(IGlyphEditWindow* aWindow) {
  if (aWindow && !Contains(aWindow)) fItems.push_back(aWindow);
}

void TFontOverviewWindowMgr::Remove(IGlyphEditWindow* aWindow) { std::erase(fItems, aWindow); }

bool TFontOverviewWindowMgr::Contains(const IGlyphEditWindow* aWindow) const {
  return std::find(fItems.begin(), fItems.end(), aWindow) != fItems.end();
}

void TFontOverviewWindowMgr::InvalidateAll() {
  // A copy: a repaint may close a window.
  const std::vector<IGlyphEditWindow*> windows = fItems;
  for (IGlyphEditWindow* window : windows)
    if (Contains(window)) window->PublicInvalidateGlyph();
}

void TFontOverviewWindowMgr::CloseAll() {
  for (int i = Count() - 1; i >= 0; --i) {
    // One deletion may take several windows off the list: if it shrinks from 4 to 1, i = 2 and 1
    // are passed over.
    if (i >= Count()) continue;
    IGlyphEditWindow* window = fItems[static_cast<size_t>(i)];
    delete window->Panel();
  }
  fItems.clear();
}

}  // namespace qm
