#pragma once
// The glyph edit windows a font window opened, in opening order (not
// owned: each lives in its dock panel), so that the font window can repaint
// them all and close them all before its font manager goes.
#include <cstddef>
#include <vector>

namespace qm {

class IGlyphEditWindow;

class TFontOverviewWindowMgr {
 public:
  int Count() const { return static_cast<int>(fItems.size()); }
  IGlyphEditWindow* Items(int aIndex) const { return fItems.at(static_cast<size_t>(aIndex)); }
  const std::vector<IGlyphEditWindow*>& Values() const { return fItems; }
  void Add(IGlyphEditWindow* aWindow);
  void Remove(IGlyphEditWindow* aWindow);
  bool Contains(const IGlyphEditWindow* aWindow) const;

  void InvalidateAll();
  // From the last window to the first, frees the panel that owns each (a
  // window that removes itself meanwhile does not disturb the walk).
  void CloseAll();

 private:
  std::vector<IGlyphEditWindow*> fItems;
};

}  // namespace qm
