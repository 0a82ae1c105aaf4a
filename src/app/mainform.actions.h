#pragma once
// The table every main-window action is made from.
#include <vector>

namespace qm {

struct TActionRecord {
  const char* Name;
  const char* Category;
  const char* Caption;  // UTF-8
  const char* Shortcuts;
  const char* Hint;
};

const std::vector<TActionRecord>& ActionTable();

// One place in a menu: the menu's object name and an action's name, "-" for
// a separator or a submenu's object name ("mi…"), in the menus' order.
struct TMenuSlot {
  const char* Menu;
  const char* Entry;
};

const std::vector<TMenuSlot>& MenuLayout();

// The View menu's toggles: an action's name and the object name of the panel
// or toolbar it shows and hides.
struct TToggleSlot {
  const char* Action;
  const char* Target;
};

const std::vector<TToggleSlot>& PanelToggles();
const std::vector<TToggleSlot>& ToolbarToggles();

}  // namespace qm
