#pragma once
// The widget half of the error reports: the "Monitors" and "Active form"
// sections, and the error box through which reports and launch failures
// reach the user. The program entry installs them once the application
// object exists.
#include <QStringList>

namespace qm {

void InstallErrorReportGuiHooks();

// The section lines, for the hooks and for tests.
void MonitorsSectionLines(QStringList& aLines);
void ActiveFormSectionLines(QStringList& aLines);

}  // namespace qm
