#include "app/devtools.menutools.h"

#include <QMenu>

namespace qm {

void AddDeveloperMenuTools(QMenu* aDevMenu, const std::function<TGlyphListView*()>& aActiveGlyphListView,
                           TDeveloperToolSet aToolSet) {
  // No tool is built yet: the localisation benchmark registers here with
  // either switch, the overview benchmarks (with the grid function) and the
  // shaping test runner only for the full set.
  (void)aDevMenu;
  (void)aActiveGlyphListView;
  (void)aToolSet;
}

}  // namespace qm
