#pragma once
// A main window that docks nothing and ignores changes: what a panel test
// gives a panel that only needs someone to call.
#include "uicommon/mainwindow.calls.h"

namespace qmtest {

class TQuietMainWindow : public qm::IMainWindowCalls {
 public:
  void DockAsTabbedDoc(QWidget*) override {}
  void QueueDockPanelClose(QWidget*) override {}
  void ModelChanged(qm::TModelChanges) override {}
};

}  // namespace qmtest
