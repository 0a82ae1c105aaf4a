#pragma once
// The tools the developer menu carries besides its own items: benchmarks and
// test runners that fill the menu with their entries.
#include <functional>

class QMenu;

namespace qm {

class TGlyphListView;

// Called once while the developer menu is made. aActiveGlyphListView answers
// the active font window's grid, or nullptr without one.
void AddDeveloperMenuTools(QMenu* aDevMenu, const std::function<TGlyphListView*()>& aActiveGlyphListView);

}  // namespace qm
