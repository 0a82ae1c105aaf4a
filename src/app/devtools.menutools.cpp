#include "app/devtools.menutools.h"

#include <QMenu>

namespace qm {

void AddDeveloperMenuTools(QMenu* aDevMenu, const std::function<TGlyphListView*()>& aActiveGlyphListView) {
  // No tool is built yet: the localisation and overview benchmarks and the
  // shaping test runner register here with the menu and the grid function.
  (void)aDevMenu;
  (void)aActiveGlyphListView;
}

}  // namespace qm
