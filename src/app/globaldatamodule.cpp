/*
 * Passes the application-wide progress on to the taskbar progress and fills the jump list with its
 * one task at construction. Beginning, ending and changes of state set the bar's state, while
 * ProgressChanged moves only its position.
 */
#include "app/globaldatamodule.h"

namespace qm {

TdmGlobal::TdmGlobal() : fJumpList(std::make_unique<TTaskBarJumpList>()) {
  fJumpList->ApplicationId = QString::fromLatin1(cApplicationId);
  fJumpList->BeginUpdate();
  fJumpList->SetShowRecent(true);
  fJumpList->AddSimpleTask(QStringLiteral("New project"), QStringLiteral("Start a new Quillmark project"),
                           QStringLiteral("/newproject"));
  fJumpList->EndUpdate();
}

TdmGlobal::~TdmGlobal() = default;

void TdmGlobal::ProgressBegin(TApplicationProgress*) {
  // Back to 0 before the state turns normal, so the bar does not start with the last run's
  // position.
  TaskbarProgress1.SetPosition(0);
  TaskbarProgress1.SetState(TProgressState::pbsNormal);
}

void TdmGlobal::ProgressEnd(TApplicationProgress*) { TaskbarProgress1.SetState(TProgressState::pbsNoProgress); }

void TdmGlobal::ProgressChanged(TApplicationProgress*, const QString&, int32_t aProgress) {
  TaskbarProgress1.SetPosition(aProgress);
}

void TdmGlobal::ProgressStateChanged(TApplicationProgress*, TApplicationProgressState aState) {
  // There is no default branch: a state not named here leaves the bar unchanged.
  switch (aState) {
    case TApplicationProgressState::apsNormal:
      TaskbarProgress1.SetState(TProgressState::pbsNormal);
      break;
    case TApplicationProgressState::apsPause:
      TaskbarProgress1.SetState(TProgressState::pbsPaused);
      break;
    case TApplicationProgressState::apsError:
      TaskbarProgress1.SetState(TProgressState::pbsError);
      break;
  }
}

}  // namespace qm
