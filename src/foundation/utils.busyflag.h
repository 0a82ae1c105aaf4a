#pragma once
// A scope's use of something a thread keeps for reuse (a cache, working
// lists), guarded by a busy flag. The outermost use takes it; a use nested
// in it (a layer made on first use may shape again, inside the pass) finds
// it busy and makes its own. Only the use that set the flag clears it.
// The same guard marks a thread as inside some work for a scope, where a
// nested scope leaves the outer mark standing.

namespace qm {

class TBusyFlagUse {
 public:
  explicit TBusyFlagUse(bool& aBusy) noexcept : fBusy(aBusy), fHolds(!aBusy) { aBusy = true; }
  ~TBusyFlagUse() {
    if (fHolds) fBusy = false;
  }
  TBusyFlagUse(const TBusyFlagUse&) = delete;
  TBusyFlagUse& operator=(const TBusyFlagUse&) = delete;

  // Whether this use took the kept thing (it is not nested in another use).
  bool Holds() const noexcept { return fHolds; }

 private:
  bool& fBusy;
  bool fHolds;
};

}  // namespace qm
