#pragma once
// The tools the developer menu carries besides its own items: benchmarks and
// test runners that fill the menu with their entries.
#include <cstdint>
#include <functional>

class QMenu;

namespace qm {

class TGlyphListView;

// Which tools the command line asked for: "l10nbench" alone gives only the
// localisation benchmark, "devtools" also the overview benchmarks and the
// shaping tests.
enum class TDeveloperToolSet : uint8_t { dtsLocalisationOnly, dtsAll };

// Called once while the developer menu is made. aActiveGlyphListView answers
// the active font window's grid, or nullptr without one.
void AddDeveloperMenuTools(QMenu* aDevMenu, const std::function<TGlyphListView*()>& aActiveGlyphListView,
                           TDeveloperToolSet aToolSet);

}  // namespace qm
