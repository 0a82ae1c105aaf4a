/*
 * Holds position, maximum and state, and passes itself to the installed handler after each setter
 * call, even when the value is unchanged.
 */
#include "app/taskbarprogress.h"

namespace qm {

void TTaskbarProgress::SetPosition(int32_t aPosition) {
  fPosition = aPosition;
  Update();
}

void TTaskbarProgress::SetMaxPos(int32_t aMaxPos) {
  fMaxPos = aMaxPos;
  Update();
}

void TTaskbarProgress::SetState(TProgressState aState) {
  fState = aState;
  Update();
}

// Sets all three before one Update, so the handler sees no half-changed values.
void TTaskbarProgress::Progress(int32_t aPos, int32_t aMax) {
  fState = TProgressState::pbsNormal;
  fPosition = aPos;
  fMaxPos = aMax;
  Update();
}

void TTaskbarProgress::SetError() {
  fState = TProgressState::pbsError;
  fPosition = 100;
  fMaxPos = 100;
  Update();
}

bool TTaskbarProgress::ShowsBar() const {
  return fState != TProgressState::pbsNoProgress && fState != TProgressState::pbsIndeterminate;
}

int32_t TTaskbarProgress::PerMille() const {
  if (!ShowsBar() || fMaxPos <= 0) return 0;
  // 64 bits keep the product from overflowing: 3,000,000 of 4,000,000 gives 750. Results outside
  // the range are clamped to 0 or 1000.
  const int64_t value = static_cast<int64_t>(fPosition) * 1000 / fMaxPos;
  return static_cast<int32_t>(value < 0 ? 0 : (value > 1000 ? 1000 : value));
}

void TTaskbarProgress::Update() {
  if (!fOnUpdate) return;
  try {
    fOnUpdate(*this);
  } catch (...) {
    // Progress updates never raise.
  }
}

}  // namespace qm
