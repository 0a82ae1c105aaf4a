#pragma once
// Counts how deep a recursive reader is, right on every way out of a level
// (return or exception), so the reader can refuse input nested past a limit
// before it runs the stack out.
#include <cstdint>

namespace qm {

class TNestingScope {
 public:
  explicit TNestingScope(int32_t& aDepth) : fDepth(aDepth) { ++fDepth; }
  ~TNestingScope() { --fDepth; }
  TNestingScope(const TNestingScope&) = delete;
  TNestingScope& operator=(const TNestingScope&) = delete;

 private:
  int32_t& fDepth;
};

}  // namespace qm
