#pragma once
// The application-wide module of the desktop integration: the progress shown
// beside the program's window, fed by the application-wide progress, and the
// desktop entry's tasks ("New project"). Created at start-up before the main
// window, which shows the same progress in its status bar.
#include "app/taskbarjumplist.h"
#include "app/taskbarprogress.h"
#include "foundation/gui.applicationprogress.h"

namespace qm {

constexpr const char* cApplicationId = "Brightvale.Quillmark.16";

class TdmGlobal : public IApplicationProcessListener {
 public:
  TdmGlobal();
  ~TdmGlobal() override;

  TTaskbarProgress TaskbarProgress1;
  TTaskBarJumpList& JumpList() { return *fJumpList; }

  void ProgressBegin(TApplicationProgress* aSender) override;
  void ProgressEnd(TApplicationProgress* aSender) override;
  void ProgressChanged(TApplicationProgress* aSender, const QString& aAction, int32_t aProgress) override;
  void ProgressStateChanged(TApplicationProgress* aSender, TApplicationProgressState aState) override;

 private:
  std::unique_ptr<TTaskBarJumpList> fJumpList;
};

}  // namespace qm
