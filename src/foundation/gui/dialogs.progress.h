#pragma once
// The modal dialog behind which every long operation runs: it starts the
// worker when shown, shows its action text and percentage through the
// application progress, lets the user cancel, and keeps a worker's error on
// screen until the user closes it.
#include <QString>

#include "foundation/gui.applicationprogress.h"
#include "foundation/gui/forms.bvbase.h"
#include "foundation/threading.progress.types.h"
#include "platform/widgets/messagedialog.h"

class QFrame;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace qm {

class TProgressThreadEx;

enum class TProgressBarState : uint8_t { pbsNormal, pbsPaused, pbsError };

class TProgressDialog : public TBVBaseForm, public IApplicationProcessListener {
  Q_OBJECT
 public:
  // aProgress may be null (no application progress exists yet): the dialog
  // then shows the worker's reports itself.
  TProgressDialog(QWidget* aOwner, TApplicationProgress* aProgress, TProgressThreadEx* aThread);
  ~TProgressDialog() override;

  bool CaptionProgress() const { return fCaptionProgress; }
  void SetCaptionProgress(bool aValue);
  TProgressThreadEx* Thread() const { return fThread; }
  // Set before showing: the dialog then neither begins nor ends the application progress.
  bool AlreadyInProgress = false;

  TModalResult ModalResult() const { return fModalResult; }
  TProgressBarState BarState() const { return fBarState; }
  bool InErrorLayout() const { return fInErrorLayout; }

  // IApplicationProcessListener
  void ProgressBegin(TApplicationProgress* aSender) override;
  void ProgressEnd(TApplicationProgress* aSender) override;
  void ProgressChanged(TApplicationProgress* aSender, const QString& aAction, int32_t aProgress) override;
  void ProgressStateChanged(TApplicationProgress* aSender, TApplicationProgressState aState) override;

  void LanguageChanged(QObject* aSender) override;

  // CR LF and lone CR become line breaks; a break right before "[" stays a
  // break (CR LF), every other one becomes a blank; runs of blanks collapse;
  // the result is trimmed.
  static QString NormalizeErrorText(const QString& aText);
  // Grows the dialog once for the memo, hides the action text and shows the
  // normalised error; later errors only replace the memo's text.
  void ShowErrorLayout(const QString& aText);

  QLabel* lblAction = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QPlainTextEdit* memError = nullptr;
  QPushButton* btnCancel = nullptr;
  QFrame* Bevel1 = nullptr;
  QFrame* Bevel2 = nullptr;

 public:
  // Escape and the close request go through the close rules.
  void reject() override;

 protected:
  void showEvent(QShowEvent* aEvent) override;
  void closeEvent(QCloseEvent* aEvent) override;

 private:
  void FormShow();
  void FormClose();
  bool CloseQuery() const;
  void SetModalResult(TModalResult aResult);
  void ThreadProgress(TProgressThreadEx* aSender, const QString& aTitle, int32_t aPercentage);
  void ThreadFinished(TProgressThreadEx* aSender, TProgressThreadState aState, const QString& aText);
  void btnCancelClick();
  void SetBarState(TProgressBarState aState);
  // Through the application progress while this dialog's progress runs, else directly.
  void ReportProgress(const QString& aAction, int32_t aProgress);
  void ReportState(TApplicationProgressState aState);
  // What the percentage is shown after.
  QString BaseCaption() const;

  bool fButtonClicked = false;
  bool fCaptionProgress = false;
  QString fOrgCaption;  // the caption when no other was given (SetCaption)
  TApplicationProgress* fApplicationProgress;
  TProgressThreadEx* fThread;
  bool fInProgress = false;
  bool fInErrorLayout = false;
  bool fStarted = false;
  bool fWorkerEnded = false;
  bool fClosing = false;
  TModalResult fModalResult = TModalResult::mrNone;
  TModalResult fButtonResult = TModalResult::mrNone;
  TProgressBarState fBarState = TProgressBarState::pbsNormal;
  QString fActionText;
};

// Runs the worker behind a modal progress dialog and tells how it ended.
TActionStatus ExecuteProgressDialog(QWidget* aOwner, TProgressThreadEx* aThread, const QString& aCaption);

}  // namespace qm
