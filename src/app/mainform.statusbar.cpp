/*
 * Divides the status bar between two text panels, stretches the progress bar over nearly all of it
 * and shows the form's hints in the first panel. A single event filter does the work: it watches
 * the bar for resize and show events, which recompute the geometry, and the form for status tips,
 * which swap the panel's text. It keeps the displaced text and the current hint between events, so
 * that the end of a hint can undo its start.
 */
#include "app/mainform.statusbar.h"

#include <QEvent>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QStatusBar>
#include <QStatusTipEvent>

#include <algorithm>

#include "app/mainform.h"

namespace qm {

// Sizes are clamped at zero because the fixed amounts taken off can exceed a very small bar. A
// client area of 900 by 22 gives panels of 300 and 449 and a progress bar of 896 by 19.
TStatusBarLayout ArrangeStatusBar(int aClientWidth, int aClientHeight) {
  TStatusBarLayout layout;
  layout.FirstWidth = std::max(0, aClientWidth / 3);
  layout.SecondWidth = std::max(0, aClientWidth - layout.FirstWidth - 151);
  layout.ProgressWidth = std::max(0, aClientWidth - 4);
  layout.ProgressHeight = std::max(0, aClientHeight - 3);
  return layout;
}

namespace {

class TStatusBarArrangement : public QObject {
 public:
  TStatusBarArrangement(QMainWindow* aForm, QStatusBar* aBar, QLabel* aFirst, QLabel* aSecond,
                        QProgressBar* aProgress)
      : QObject(aBar), fForm(aForm), fBar(aBar), fFirst(aFirst), fSecond(aSecond), fProgress(aProgress) {
    aBar->installEventFilter(this);
    aForm->installEventFilter(this);
    Arrange();
  }

  bool eventFilter(QObject* aWatched, QEvent* aEvent) override {
    if (aWatched == fBar && (aEvent->type() == QEvent::Resize || aEvent->type() == QEvent::Show)) Arrange();
    if (aWatched == fForm && aEvent->type() == QEvent::StatusTip) {
      ShowHint(static_cast<QStatusTipEvent*>(aEvent)->tip());
      return true;  // not over the whole bar, which would hide the panels
    }
    return false;
  }

 private:
  void Arrange() {
    const QRect client = fBar->contentsRect();
    const TStatusBarLayout layout = ArrangeStatusBar(client.width(), client.height());
    fFirst->setFixedWidth(layout.FirstWidth);
    fSecond->setFixedWidth(layout.SecondWidth);
    fProgress->setGeometry(client.left() + 2, client.top() + (client.height() - layout.ProgressHeight) / 2,
                           layout.ProgressWidth, layout.ProgressHeight);
    fProgress->raise();
  }

  // A hint replaces the panel's text while it shows; when it goes, the text
  // comes back unless something newer was put there meanwhile.
  void ShowHint(const QString& aTip) {
    const QString hint = CleanStatusText(aTip);
    if (!hint.isEmpty()) {
      // When one hint follows another directly, the panel already holds the first hint, so saving
      // again would lose the real text.
      if (!fShowing) fKept = fFirst->text();
      fShowing = true;
      fHint = hint;
      fFirst->setText(hint);
      return;
    }
    if (fShowing && fFirst->text() == fHint) fFirst->setText(fKept);
    fShowing = false;
  }

  QMainWindow* fForm;
  QStatusBar* fBar;
  QLabel* fFirst;
  QLabel* fSecond;
  QProgressBar* fProgress;
  bool fShowing = false;
  QString fHint, fKept;
};

}  // namespace

void InstallStatusBarArrangement(QMainWindow* aForm, QStatusBar* aBar, QLabel* aFirst, QLabel* aSecond,
                                 QProgressBar* aProgress) {
  // The bar is the QObject parent and deletes the filter, so no pointer is kept here.
  new TStatusBarArrangement(aForm, aBar, aFirst, aSecond, aProgress);
}

}  // namespace qm
