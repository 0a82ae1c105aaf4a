/*
 * Shows a modal dialog that starts a worker thread, displays its progress and closes according to
 * how it ended. The first show event hooks the worker's callbacks and starts it. Its reports go
 * through the shared progress object when a run is active, and come back to the dialog as a
 * listener; otherwise the dialog updates itself. Success and user abort close the dialog, while an
 * error switches it to a message layout that waits for the button. The ways of closing share
 * CloseQuery, and fClosing makes the clean-up run once.
 */
#include "foundation/gui/dialogs.progress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "foundation/texts.global.h"
#include "foundation/threading.progressthread.h"
#include "foundation/threading.threadlist.h"
#include "foundation/utils.format.h"
#include "platform/localization.h"
#include "platform/widgets/textboxes.h"

namespace qm {

namespace {

QFrame* NewBevel(QWidget* aParent, const QString& aName) {
  auto* bevel = new QFrame(aParent);
  bevel->setObjectName(aName);
  bevel->setFrameShape(QFrame::HLine);
  bevel->setFrameShadow(QFrame::Sunken);
  return bevel;
}

}  // namespace

TProgressDialog::TProgressDialog(QWidget* aOwner, TApplicationProgress* aProgress, TProgressThreadEx* aThread)
    : TBVBaseForm(aOwner), fApplicationProgress(aProgress), fThread(aThread) {
  setObjectName(QStringLiteral("TProgressDialog"));
  setWindowTitle(QStringLiteral("Progress"));
  setModal(true);

  lblAction = new QLabel(QStringLiteral("Message"), this);
  lblAction->setObjectName(QStringLiteral("lblAction"));
  lblAction->setWordWrap(true);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(false);
  memError = new TPlainTextBox(this);
  memError->setObjectName(QStringLiteral("memError"));
  memError->setReadOnly(true);
  memError->hide();
  Bevel1 = NewBevel(this, QStringLiteral("Bevel1"));
  Bevel2 = NewBevel(this, QStringLiteral("Bevel2"));
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnCancel->setAutoDefault(false);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Bevel1);
  layout->addWidget(lblAction);
  layout->addWidget(memError, 1);
  layout->addWidget(ProgressBar1);
  layout->addWidget(Bevel2);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch(1);
  buttons->addWidget(btnCancel);
  buttons->addStretch(1);
  layout->addLayout(buttons);

  QFont font = this->font();
  SetScreenMessageFont(font);
  setFont(font);
  SetupFormFontAndColor(this);
  resize(ScaleByPPI(420, FormPPI(this)), sizeHint().height());

  connect(btnCancel, &QPushButton::clicked, this, [this] { btnCancelClick(); });
  // Done after the widgets exist, because the listener methods write to the label and the bar.
  if (fApplicationProgress) fApplicationProgress->AddListener(this);
  AfterConstruction();
}

TProgressDialog::~TProgressDialog() {
  if (fApplicationProgress) fApplicationProgress->RemoveListener(this);
  if (fThread) {
    // Both callbacks capture this dialog, and the worker object can outlive it, so they are
    // cleared here.
    fThread->OnFinished = nullptr;
    fThread->OnProgress = nullptr;
  }
}

void TProgressDialog::SetCaptionProgress(bool aValue) {
  // The title is taken on the change from off to on only. A repeated call would otherwise store a
  // title that already contains a percentage as the original one.
  if (aValue && !fCaptionProgress) fOrgCaption = windowTitle();
  fCaptionProgress = aValue;
}

// ---- listener --------------------------------------------------------------------

void TProgressDialog::ProgressBegin(TApplicationProgress*) {
  SetBarState(TProgressBarState::pbsNormal);
  ProgressBar1->setValue(0);
  fActionText.clear();
  lblAction->clear();
  setCursor(Qt::WaitCursor);
}

void TProgressDialog::ProgressEnd(TApplicationProgress*) {}

void TProgressDialog::ProgressChanged(TApplicationProgress*, const QString& aAction, int32_t aProgress) {
  fActionText = aAction;
  lblAction->setText(aAction);
  ProgressBar1->setValue(std::clamp(aProgress, 0, 100));
  // A caption of "Export" at 40 becomes "Export (40%)"; the doubled percent sign in the format
  // prints one.
  if (fCaptionProgress) setWindowTitle(Format(QStringLiteral("%s (%d%%)"), {BaseCaption(), aProgress}));
}

void TProgressDialog::ProgressStateChanged(TApplicationProgress*, TApplicationProgressState aState) {
  switch (aState) {
    case TApplicationProgressState::apsNormal:
      SetBarState(TProgressBarState::pbsNormal);
      setCursor(Qt::WaitCursor);
      break;
    case TApplicationProgressState::apsPause:
      SetBarState(TProgressBarState::pbsPaused);
      unsetCursor();
      break;
    case TApplicationProgressState::apsError:
      SetBarState(TProgressBarState::pbsError);
      unsetCursor();
      break;
  }
}

void TProgressDialog::SetBarState(TProgressBarState aState) {
  fBarState = aState;
  QPalette palette = ProgressBar1->palette();
  const QPalette base = QApplication::palette();
  switch (aState) {
    // Normal takes the application's current highlight colour again, which undoes the fixed colour
    // of an earlier pause or error.
    case TProgressBarState::pbsNormal: palette.setColor(QPalette::Highlight, base.color(QPalette::Highlight)); break;
    case TProgressBarState::pbsPaused: palette.setColor(QPalette::Highlight, QColor(0xE0, 0xB0, 0x20)); break;
    case TProgressBarState::pbsError: palette.setColor(QPalette::Highlight, QColor(0xD0, 0x30, 0x30)); break;
  }
  ProgressBar1->setPalette(palette);
}

QString TProgressDialog::BaseCaption() const { return Caption().isEmpty() ? fOrgCaption : Caption(); }

// The manager's language change puts the design texts back; the texts this
// dialog set while running are put back over them.
void TProgressDialog::LanguageChanged(QObject*) {
  if (fCaptionProgress) setWindowTitle(Format(QStringLiteral("%s (%d%%)"), {BaseCaption(), ProgressBar1->value()}));
  // After a cancel press the label keeps the cancelling text until the worker ends; in the other
  // cases it gets the last reported action back.
  lblAction->setText(fButtonClicked && !fInErrorLayout ? GlobalText(GlobalTexts::Cancelling) : fActionText);
  if (fInErrorLayout)
    btnCancel->setText(TLocalizationManager::Instance().Text(TLocalizationManager::MsgDlgButtonKey(TMsgDlgBtn::mbClose)));
}

// ---- running the worker ----------------------------------------------------------

void TProgressDialog::showEvent(QShowEvent* aEvent) {
  TBVBaseForm::showEvent(aEvent);
  FormShow();
}

void TProgressDialog::FormShow() {
  // A window can receive more than one show event, and the worker must be started once.
  if (fStarted) return;
  fStarted = true;
  if (!AlreadyInProgress && fApplicationProgress) {
    try {
      fApplicationProgress->BeginProgress();
      // Marks the run as begun by this dialog, which is what allows FormClose to end it.
      fInProgress = true;
    } catch (const Exception&) {
      // Someone else's progress runs: this dialog shows the worker without owning it.
    }
  }
  if (!fThread) {
    fWorkerEnded = true;
    ShowErrorLayout(GlobalText(GlobalTexts::OperationFailed));
    return;
  }
  // The callbacks are set before Init and Start, so a worker that finishes at once is still
  // noticed.
  fThread->OnFinished = [this](TProgressThreadEx* aSender, TProgressThreadState aState, const QString& aText) {
    ThreadFinished(aSender, aState, aText);
  };
  fThread->OnProgress = [this](TProgressThreadEx* aSender, const QString& aTitle, int32_t aPercentage) {
    ThreadProgress(aSender, aTitle, aPercentage);
  };
  try {
    fThread->Init();
    fThread->Start();
  } catch (const std::exception& e) {
    // A worker that cannot start ends here, as an error the user can read and close.
    ThreadFinished(fThread, TProgressThreadState::tfError, QString::fromUtf8(e.what()));
  }
}

void TProgressDialog::ThreadProgress(TProgressThreadEx*, const QString& aTitle, int32_t aPercentage) {
  // Widgets may be touched on the main thread only, so a report arriving on another thread is
  // dropped.
  if (!IsMainThread()) return;
  ReportProgress(aTitle, aPercentage);
}

void TProgressDialog::ThreadFinished(TProgressThreadEx*, TProgressThreadState aState, const QString& aText) {
  if (!IsMainThread()) return;
  switch (aState) {
    case TProgressThreadState::tfCompleted:
      fWorkerEnded = true;
      SetModalResult(TModalResult::mrOk);
      break;
    case TProgressThreadState::tfAbortedByUser:
      // Has to come before SetModalResult, because CloseQuery refuses mrCancel while the worker
      // counts as running.
      fWorkerEnded = true;
      SetModalResult(TModalResult::mrCancel);
      break;
    case TProgressThreadState::tfError:
      fWorkerEnded = true;
      ReportProgress(aText, 100);
      ReportState(TApplicationProgressState::apsError);
      ShowErrorLayout(aText);
      btnCancel->setText(TLocalizationManager::Instance().Text(TLocalizationManager::MsgDlgButtonKey(TMsgDlgBtn::mbClose)));
      // From here a press of the button has a result to close with. The button is enabled again
      // below, since an earlier cancel press may have disabled it.
      fButtonResult = TModalResult::mrClose;
      btnCancel->setEnabled(true);
      break;
    case TProgressThreadState::tfBusy:
      break;
  }
}

void TProgressDialog::ReportProgress(const QString& aAction, int32_t aProgress) {
  // The shared object calls this dialog back along with the other listeners, so returning after
  // success avoids a second update. Without an active run, or when the call raises, the dialog is
  // updated directly.
  if (fApplicationProgress && fApplicationProgress->InProgress()) {
    try {
      fApplicationProgress->SetProgress(aAction, aProgress);
      return;
    } catch (const Exception&) {
    }
  }
  ProgressChanged(fApplicationProgress, aAction, aProgress);
}

void TProgressDialog::ReportState(TApplicationProgressState aState) {
  if (fApplicationProgress && fApplicationProgress->InProgress()) {
    try {
      fApplicationProgress->SetProgressState(aState);
      return;
    } catch (const Exception&) {
    }
  }
  ProgressStateChanged(fApplicationProgress, aState);
}

// Joins wrapped lines with single spaces but keeps a break before a line starting with "[". So
// "Bad file\nat glyph A\n[Info] x" becomes "Bad file at glyph A\r\n[Info] x".
QString TProgressDialog::NormalizeErrorText(const QString& aText) {
  QString text = aText;
  // Pairs go first. Replacing a lone \r first would turn \r\n into two breaks and leave a stray
  // space in front of a kept one.
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  QString joined;
  joined.reserve(text.size() + 8);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c != QLatin1Char('\n')) {
      joined.append(c);
    } else if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('[')) {
      joined.append(QStringLiteral("\r\n"));
    } else {
      joined.append(QLatin1Char(' '));
    }
  }
  QString collapsed;
  collapsed.reserve(joined.size());
  for (const QChar c : joined)
    if (!(c == QLatin1Char(' ') && collapsed.endsWith(QLatin1Char(' ')))) collapsed.append(c);
  return Trim(collapsed);
}

void TProgressDialog::ShowErrorLayout(const QString& aText) {
  const QString text = NormalizeErrorText(aText);
  if (!fInErrorLayout) {
    fInErrorLayout = true;
    // The message box takes the label's place, so just the difference is added: with a scaled
    // height of 250 and a label of 30 the dialog grows by 220. Later calls skip this and replace
    // the text.
    const int grow = ScaleByPPI(250, FormPPI(this)) - lblAction->height();
    const int height = this->height();
    lblAction->hide();
    memError->show();
    if (grow > 0) resize(width(), height + grow);
  }
  QString shown = text;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  memError->setPlainText(shown);
}

// During a run this only asks the worker to stop: fButtonResult is still mrNone, so the dialog
// stays open until ThreadFinished reports the end. After an error it is mrClose, and the same
// press closes the dialog.
void TProgressDialog::btnCancelClick() {
  fButtonClicked = true;
  btnCancel->setEnabled(false);
  if (fThread) {
    fThread->Abort();
    fThread->Terminate();
  }
  lblAction->setText(GlobalText(GlobalTexts::Cancelling));
  if (fButtonResult != TModalResult::mrNone) SetModalResult(fButtonResult);
}

// ---- closing -----------------------------------------------------------------------

// The worker must have ended; then OK, a cancelled worker, or the user's own
// press closes. The close box alone never closes a running or failed job.
bool TProgressDialog::CloseQuery() const {
  if (fModalResult == TModalResult::mrOk) return true;
  return fWorkerEnded && (fButtonClicked || fModalResult == TModalResult::mrCancel);
}

void TProgressDialog::SetModalResult(TModalResult aResult) {
  // The result is kept even when closing is refused, because closeEvent and reject pass it to
  // done() later.
  fModalResult = aResult;
  if (fClosing || !CloseQuery()) return;
  // Set before done(), which can itself lead to a close event; closeEvent then accepts it without
  // running the clean-up again.
  fClosing = true;
  FormClose();
  done(static_cast<int>(aResult));
}

void TProgressDialog::closeEvent(QCloseEvent* aEvent) {
  if (!fClosing) {
    if (!CloseQuery()) {
      aEvent->ignore();
      return;
    }
    fClosing = true;
    FormClose();
    done(static_cast<int>(fModalResult));
  }
  aEvent->accept();
}

void TProgressDialog::reject() {
  // Escape on a failed job's message is its Close button: a run of damaged
  // files should not take a click each.
  if (!fClosing && fWorkerEnded && fInErrorLayout && btnCancel->isEnabled()) {
    btnCancelClick();
    return;
  }
  // QDialog calls reject for Escape, so while the worker runs the key has no effect.
  if (fClosing || !CloseQuery()) return;
  fClosing = true;
  FormClose();
  done(static_cast<int>(fModalResult));
}

void TProgressDialog::FormClose() {
  // Ends the shared run only if this dialog began it; a run started elsewhere goes on after the
  // dialog has closed.
  if (!AlreadyInProgress && fInProgress && fApplicationProgress) {
    try {
      fApplicationProgress->EndProgress();
    } catch (const Exception&) {
    }
  }
  fInProgress = false;
  unsetCursor();
}

TActionStatus ExecuteProgressDialog(QWidget* aOwner, TProgressThreadEx* aThread, const QString& aCaption) {
  TActionStatus status;
  if (!aThread) {
    status.Failed();
    return status;
  }
  {
    // The inner block destroys the dialog, and with it the callbacks into it, before the worker is
    // read. The returned status comes from the worker's final state, not from the result of
    // exec().
    TProgressDialog dialog(aOwner, TApplicationProgressManager::Instance(), aThread);
    dialog.SetCaption(aCaption);
    dialog.exec();
  }
  return ActionStatusFromThreadState(*aThread);
}

}  // namespace qm
