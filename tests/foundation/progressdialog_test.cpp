/*
 * Runs the modal progress dialog against real worker threads, then checks the wide warning form
 * and the global texts. A dialog test gives its worker a job, builds the dialog on the shared
 * application progress and, where it has to look inside, registers a callback with WhenModalShown
 * before the call that blocks. The callback runs while the dialog is open, checks it and then lets
 * it end, by opening the worker's gate or by pressing a button or key. What is checked after
 * exec() is the modal result, the worker's final state and who still holds the application
 * progress.
 */
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

#include "foundation/gui.applicationprogress.h"
#include "foundation/gui/dialogs.progress.h"
#include "foundation/gui/widewarningfrm.h"
#include "foundation/texts.global.h"
#include "foundation/threading.progressthread.h"

using namespace qm;
using qmtest::WaitUntil;
using qmtest::WhenModalShown;

namespace {

// A worker whose job the test writes; gates let the test look at the dialog
// while the job runs.
class TTestWorker : public TProgressThreadEx {
 public:
  // Read by the worker thread without a lock, so it must be set before the dialog is shown and
  // starts the worker. Left empty, the work ends at once and counts as completed.
  std::function<void(TTestWorker&)> Job;
  std::atomic<bool> Gate{false};
  // The thread has to end here, while Job and Gate still exist and ExecuteWork still resolves to
  // this class; the base destructor would run too late for both.
  ~TTestWorker() override { TerminateAndWait(); }

  // The true forces delivery past the throttling of reports, so a job's single report is sure to
  // reach the dialog.
  void Report(const QString& aTitle, int aPercentage) { UpdateProgress(aTitle, aPercentage, true); }
  // Looks at the gate alone, not at an abort or a termination. The cancel test needs that to keep
  // its worker busy after the abort, and a job that waits here needs its gate opened by the test.
  void WaitForGate() {
    while (!Gate.load()) TThreadEx::Sleep(2);
  }
  // Leaves the job by an exception, which ends it as cancelled although nobody pressed the button.
  [[noreturn]] void Stop() { RaiseAborted(); }

 protected:
  void ExecuteWork() override {
    if (Job) Job(*this);
  }
};

// Members are destroyed in reverse order: the worker goes first and ends its thread while the
// application progress still exists. A dialog is a local of the test body and so is gone before
// both.
struct ProgressFixture : ::testing::Test {
  TApplicationProgress progress;
  TTestWorker worker;
};

}  // namespace

// The gate holds the job after its one report, so the dialog can be examined at a steady 42
// percent.
TEST_F(ProgressFixture, FinishedWorkerClosesWithOkAndShowsProgress) {
  worker.Job = [](TTestWorker& w) {
    w.Report("Loading data", 42);
    w.WaitForGate();
  };
  TProgressDialog dialog(nullptr, &progress, &worker);
  dialog.SetCaption("Export");
  dialog.SetCaptionProgress(true);
  bool sawRunning = false;
  WhenModalShown([&](QWidget*) {
    sawRunning = WaitUntil([&] { return dialog.lblAction->text() == "Loading data"; });
    EXPECT_TRUE(progress.InProgress());
    EXPECT_EQ(dialog.ProgressBar1->value(), 42);
    // The caption set above with the percentage appended in brackets, as SetCaptionProgress(true)
    // asks.
    EXPECT_EQ(dialog.windowTitle(), "Export (42%)");
    EXPECT_EQ(dialog.cursor().shape(), Qt::WaitCursor);
    // The close box does not stop a running job.
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(qmtest::SaveScreenshot(&dialog, "running").isEmpty());
    // Has to come last: once the gate is open the job returns and the dialog may close, while the
    // checks above need it running.
    worker.Gate = true;
  });
  EXPECT_EQ(dialog.exec(), static_cast<int>(TModalResult::mrOk));
  EXPECT_TRUE(sawRunning);
  EXPECT_EQ(worker.FinishedState(), TProgressThreadState::tfCompleted);
  EXPECT_FALSE(progress.InProgress());  // the dialog ended what it began
}

TEST(ProgressDialog, ExecuteReportsSuccess) {
  TTestWorker worker;
  worker.Job = [](TTestWorker& w) { w.Report("Working", 50); };
  const TActionStatus status = ExecuteProgressDialog(nullptr, &worker, "Export");
  EXPECT_TRUE(status.IsSuccess());
  // Without a worker there is nothing to run: the call answers arFailed instead of opening a
  // dialog that nothing would end.
  EXPECT_EQ(ExecuteProgressDialog(nullptr, nullptr, "x").fResult, TActionResult::arFailed);
}

// Pressing Cancel is a request: the dialog shows it at once but stays until the worker has really
// ended.
TEST_F(ProgressFixture, CancelWaitsForTheWorker) {
  // Written on the worker thread and read on the main thread, hence atomic. The job holds both
  // flags by reference, so it has to be over before the test body returns.
  std::atomic<bool> started{false};
  std::atomic<bool> sawAbort{false};
  worker.Job = [&](TTestWorker& w) {
    started = true;
    while (!w.Aborted()) TThreadEx::Sleep(2);
    sawAbort = true;
    w.WaitForGate();  // keeps running a while after the abort
  };
  TProgressDialog dialog(nullptr, &progress, &worker);
  WhenModalShown([&](QWidget*) {
    // A cancel before the worker starts skips its job; this one must be running.
    EXPECT_TRUE(WaitUntil([&] { return started.load(); }));
    dialog.btnCancel->click();
    EXPECT_EQ(dialog.lblAction->text(), "Cancelling...");
    EXPECT_FALSE(dialog.btnCancel->isEnabled());
    // From here the worker has seen the abort and is held by the gate, so the close() that follows
    // meets a thread that is still running.
    EXPECT_TRUE(WaitUntil([&] { return sawAbort.load(); }));
    dialog.close();  // still running: the dialog stays
    EXPECT_TRUE(dialog.isVisible());
    worker.Gate = true;
  });
  EXPECT_EQ(dialog.exec(), static_cast<int>(TModalResult::mrCancel));
  EXPECT_EQ(worker.FinishedState(), TProgressThreadState::tfAbortedByUser);
  EXPECT_EQ(ActionStatusFromThreadState(worker).fResult, TActionResult::arCancelled);
  EXPECT_FALSE(progress.InProgress());
}

TEST_F(ProgressFixture, WorkerThatAbortsItselfStillClosesTheDialog) {
  // Without the button pressed a cancelled worker must not leave the dialog
  // open with nothing left to end it.
  worker.Job = [](TTestWorker& w) { w.Stop(); };
  TProgressDialog dialog(nullptr, &progress, &worker);
  // No callback is registered, so nothing presses a button: exec() returns just because the
  // worker's end closes the dialog.
  EXPECT_EQ(dialog.exec(), static_cast<int>(TModalResult::mrCancel));
  EXPECT_EQ(worker.FinishedState(), TProgressThreadState::tfAbortedByUser);
}

TEST_F(ProgressFixture, ErrorStaysOpenUntilClosed) {
  worker.Job = [](TTestWorker& w) {
    w.Report("Reading", 10);
    throw Exception("Reading the font failed:\r\nbad table\n[Details] offset 12\r  past   the end");
  };
  TProgressDialog dialog(nullptr, &progress, &worker);
  const int heightBefore = dialog.height();
  // A failed ASSERT inside the callback leaves the callback, not the test. This flag shows
  // afterwards that the error layout did appear.
  bool checked = false;
  WhenModalShown([&](QWidget*) {
    ASSERT_TRUE(WaitUntil([&] { return dialog.InErrorLayout(); }));
    checked = true;
    // The break before "bad" and the run of blanks after "12" each shrink to one blank, while the
    // break before "[Details]" is kept. The text edit gives its breaks back as a plain \n,
    // whatever form they were set in.
    EXPECT_EQ(dialog.memError->toPlainText(), "Reading the font failed: bad table\n[Details] offset 12 past the end");
    EXPECT_TRUE(dialog.memError->isVisible());
    EXPECT_FALSE(dialog.lblAction->isVisible());
    EXPECT_EQ(dialog.btnCancel->text(), "&Close");
    EXPECT_TRUE(dialog.btnCancel->isEnabled());
    EXPECT_EQ(dialog.BarState(), TProgressBarState::pbsError);
    // The job stopped at 10 percent; the error layout fills the bar, so its error state shows over
    // the full width.
    EXPECT_EQ(dialog.ProgressBar1->value(), 100);
    EXPECT_GT(dialog.height(), heightBefore);
    // An error never closes the dialog by itself, nor does the close box;
    // Escape is its Close button.
    dialog.close();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(qmtest::SaveScreenshot(&dialog, "error").isEmpty());
    QTest::keyClick(&dialog, Qt::Key_Escape);
  });
  // Escape gives mrClose here, not mrCancel, because the button has become Close in the error
  // layout.
  EXPECT_EQ(dialog.exec(), static_cast<int>(TModalResult::mrClose));
  EXPECT_TRUE(checked);
  EXPECT_EQ(worker.FinishedState(), TProgressThreadState::tfError);
  EXPECT_EQ(ActionStatusFromThreadState(worker).fResult, TActionResult::arFailed);
  EXPECT_FALSE(progress.InProgress());
}

// Calls ShowErrorLayout directly, twice: the second call replaces the text but must not add the
// height of the error box again.
TEST_F(ProgressFixture, TwoErrorsGrowTheDialogOnce) {
  TProgressDialog dialog(nullptr, &progress, &worker);
  dialog.show();  // the worker has no job: it completes at once
  dialog.ShowErrorLayout("first");
  const int grown = dialog.height();
  dialog.ShowErrorLayout("second\nline");
  EXPECT_EQ(dialog.height(), grown);
  EXPECT_EQ(dialog.memError->toPlainText(), "second line");
  // Gives the worker's end time to reach the dialog while the dialog still exists.
  WaitUntil([&] { return !dialog.isVisible(); });
}

// A line break turns into a blank unless "[" follows it directly, in which case it becomes \r\n.
// Runs of blanks shrink to one and both ends are trimmed, so the breaks in front of "[first]"
// vanish although a bracket follows them.
TEST(ProgressDialog, NormalizeErrorText) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"one\r\ntwo\rthree\nfour", "one two three four"},
      {"message\r\n[Details]\n[More]", "message\r\n[Details]\r\n[More]"},
      {"  lots   of    blanks  ", "lots of blanks"},
      {"line\n [not directly]", "line [not directly]"},
      {"\n\n[first]", "[first]"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TProgressDialog::NormalizeErrorText(c.in), c.out) << c.in;
}

TEST_F(ProgressFixture, AlreadyInProgressLeavesTheProgressToItsOwner) {
  // The test itself is the owner of this progress, so it must still be running after both dialogs
  // and is ended at the bottom.
  progress.BeginProgress();
  worker.Job = [](TTestWorker& w) { w.Report("Step", 30); };
  TProgressDialog dialog(nullptr, &progress, &worker);
  // Tells the dialog to join the running progress instead of beginning one, and so has to be set
  // before exec().
  dialog.AlreadyInProgress = true;
  EXPECT_EQ(dialog.exec(), static_cast<int>(TModalResult::mrOk));
  EXPECT_TRUE(progress.InProgress());
  EXPECT_EQ(progress.LastAction(), "Step");  // the reports went through the application progress
  EXPECT_EQ(dialog.lblAction->text(), "Step");

  // Without the flag the dialog cannot begin a second progress; it runs the
  // worker all the same and leaves the running progress to its owner.
  TTestWorker second;
  second.Job = [](TTestWorker& w) { w.Report("Again", 60); };
  TProgressDialog other(nullptr, &progress, &second);
  EXPECT_EQ(other.exec(), static_cast<int>(TModalResult::mrOk));
  EXPECT_TRUE(progress.InProgress());
  EXPECT_EQ(progress.LastAction(), "Again");
  progress.EndProgress();
}

// Calls the listener methods by hand on a dialog that is not shown, so no job interferes with the
// values.
TEST_F(ProgressFixture, ListenerStatesSetBarAndCursor) {
  TProgressDialog dialog(nullptr, &progress, &worker);
  dialog.ProgressStateChanged(&progress, TApplicationProgressState::apsPause);
  EXPECT_EQ(dialog.BarState(), TProgressBarState::pbsPaused);
  EXPECT_NE(dialog.cursor().shape(), Qt::WaitCursor);
  dialog.ProgressStateChanged(&progress, TApplicationProgressState::apsNormal);
  EXPECT_EQ(dialog.BarState(), TProgressBarState::pbsNormal);
  EXPECT_EQ(dialog.cursor().shape(), Qt::WaitCursor);
  // Puts a text and a 7 in place first, so that the reset by ProgressBegin to 0 and an empty label
  // can be seen.
  dialog.ProgressChanged(&progress, "x", 7);
  dialog.ProgressBegin(&progress);
  EXPECT_EQ(dialog.ProgressBar1->value(), 0);
  EXPECT_TRUE(dialog.lblAction->text().isEmpty());
}

// ---- wide warning ----------------------------------------------------------------

TEST(WideWarning, DontShowAgainDisablesNo) {
  bool checked = false;
  WhenModalShown([&](QWidget* modal) {
    auto* form = qobject_cast<TWideWarningForm*>(modal);
    ASSERT_NE(form, nullptr);
    checked = true;
    EXPECT_EQ(form->windowTitle(), "Glyph names");
    EXPECT_EQ(form->lblMessage->text(), "Some glyph names are not unique.");
    EXPECT_EQ(form->cbDontShowAgain->text(), "Don't show this warning again");
    EXPECT_FALSE(form->imIcon->pixmap().isNull());
    // Yes and No sit 4 pixels either side of the middle.
    const int middle = form->pnlBottom->width() / 2;
    // QRect::right() is the last pixel inside the button, one less than its edge. In a panel 400
    // wide the middle is 200, so Yes ends at 196 and No begins at 204.
    EXPECT_EQ(form->btnYes->geometry().right() + 1, middle - 4);
    EXPECT_EQ(form->btnNo->x(), middle + 4);
    EXPECT_TRUE(form->btnNo->isEnabled());
    form->cbDontShowAgain->setChecked(true);
    EXPECT_FALSE(form->btnNo->isEnabled());
    form->cbDontShowAgain->setChecked(false);
    EXPECT_TRUE(form->btnNo->isEnabled());
    // Ticked again after the round trip, because the answer is taken from the box's last state:
    // ShowAgain must come back false.
    form->cbDontShowAgain->setChecked(true);
    EXPECT_FALSE(qmtest::SaveScreenshot(form, "wide-warning").isEmpty());
    form->btnYes->click();
  });
  const TWideWarningAnswer answer =
      ShowWideWarningDialog(nullptr, "Glyph names", "Some glyph names are not unique.", true);
  EXPECT_TRUE(checked);
  EXPECT_EQ(answer.Result, TModalResult::mrYes);
  EXPECT_FALSE(answer.ShowAgain);
}

TEST(WideWarning, WithoutYesNoOneCentredOk) {
  WhenModalShown([&](QWidget* modal) {
    auto* form = qobject_cast<TWideWarningForm*>(modal);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->btnYes->text(), "OK");
    EXPECT_FALSE(form->btnNo->isVisible());
    const int centre = form->btnYes->x() + form->btnYes->width() / 2;
    // Both halvings drop a remainder, hence the tolerance: a button 75 wide at x 162 in a panel
    // 400 wide gives 162 + 37 = 199 against 200.
    EXPECT_NEAR(centre, form->pnlBottom->width() / 2, 1);
    form->reject();  // Escape
  });
  const TWideWarningAnswer answer = ShowWideWarningDialog(nullptr, "Note", "Just so you know.", false);
  // Even with OK as the sole button, leaving by Escape is reported as a cancel, and the box left
  // unticked keeps ShowAgain true.
  EXPECT_EQ(answer.Result, TModalResult::mrCancel);
  EXPECT_TRUE(answer.ShowAgain);
}

TEST(GlobalTexts, DefaultsAndCountedForms) {
  EXPECT_EQ(GlobalText(GlobalTexts::Cancelling), "Cancelling...");
  EXPECT_EQ(GlobalText(GlobalTexts::Error), "An error occured");
  EXPECT_EQ(GlobalText(GlobalTexts::InstallSimilarInstalled),
            "A similar font named '%s' is already installed. It is located at:\r\n%s\r\n\r\n"
            "Please first uninstall it and then try again.");
  // The count just picks the singular or plural pattern; %d is left in place for the caller to
  // fill. Zero takes the plural.
  EXPECT_EQ(GlobalCountText(GlobalTexts::UndoNumber, 1), "Undo %d action");
  EXPECT_EQ(GlobalCountText(GlobalTexts::UndoNumber, 3), "Undo %d actions");
  EXPECT_EQ(GlobalCountText(GlobalTexts::ItemsSelected, 0), "%d items selected");
  // Every record is announced the way the manager expects: plain as kind 0,
  // counted once per filled form.
  int plain = 0, counted = 0;
  // The manager is shared by the whole process and may hold snippets from elsewhere, so the key
  // prefixes pick out the ones counted here.
  for (const TAnnouncedSnippet& s : TLocalizationManager::Instance().AnnouncedSnippets()) {
    if (s.Key.startsWith("GlobalText.") || s.Key.startsWith("Install.") || s.Key.startsWith("Metrics.") ||
        s.Key.startsWith("Validation.") || s.Key.startsWith("Import.")) {
      if (s.Kind == 0) {
        EXPECT_EQ(s.PluralIndex, -1);
        ++plain;
      } else {
        EXPECT_TRUE(s.PluralIndex == 1 || s.PluralIndex == 5) << s.Key.toStdString();
        ++counted;
      }
    }
  }
  // Exact totals over the prefixes above: adding or removing a text under one of them means
  // changing these numbers too.
  EXPECT_EQ(plain, 35);
  EXPECT_EQ(counted, 8);
}
