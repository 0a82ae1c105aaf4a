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

}  // namespace qm
