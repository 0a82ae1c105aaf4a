#pragma once
// The main window's status bar: the widths of its text panels, the progress
// bar laid over the whole bar, and hints shown in the first panel.
class QLabel;
class QMainWindow;
class QProgressBar;
class QStatusBar;

namespace qm {

// In logical pixels (Qt scales them), from the bar's client size.
struct TStatusBarLayout {
  int FirstWidth = 0;
  int SecondWidth = 0;
  int ProgressWidth = 0;
  int ProgressHeight = 0;
};
TStatusBarLayout ArrangeStatusBar(int aClientWidth, int aClientHeight);

// Keeps the panels arranged on every resize of the bar and shows the form's
// status tips, cleaned, in the first panel instead of over the whole bar.
void InstallStatusBarArrangement(QMainWindow* aForm, QStatusBar* aBar, QLabel* aFirst, QLabel* aSecond,
                                 QProgressBar* aProgress);

}  // namespace qm
