#pragma once
// The progress of long operations as the desktop shows it beside the
// program's window. The state is kept here; whoever can show it (the main
// window's status bar, a desktop launcher) installs an update handler.
#include <QString>

#include <cstdint>
#include <functional>

namespace qm {

enum class TProgressState : uint8_t { pbsNoProgress, pbsIndeterminate, pbsNormal, pbsError, pbsPaused };

class TTaskbarProgress {
 public:
  using TUpdateHandler = std::function<void(const TTaskbarProgress& aProgress)>;

  int32_t Position() const { return fPosition; }
  int32_t MaxPos() const { return fMaxPos; }
  TProgressState State() const { return fState; }
  void SetPosition(int32_t aPosition);
  void SetMaxPos(int32_t aMaxPos);
  void SetState(TProgressState aState);
  void Progress(int32_t aPos, int32_t aMax);
  void SetError();

  // Called after every change; a handler that raises is ignored.
  void SetUpdateHandler(TUpdateHandler aHandler) { fOnUpdate = std::move(aHandler); }
  // Whether a bar is shown and its fraction in per mille (0 without a bar).
  bool ShowsBar() const;
  int32_t PerMille() const;

 private:
  void Update();

  int32_t fMaxPos = 100;
  int32_t fPosition = 0;
  TProgressState fState = TProgressState::pbsNoProgress;
  TUpdateHandler fOnUpdate;
};

}  // namespace qm
