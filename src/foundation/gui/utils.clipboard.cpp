/*
 * Copies gather in one pending QMimeData and reach the system clipboard only when the open count
 * falls back to zero. Reads and paste checks look at the system's data instead, so they don't see
 * what is still pending. Writing or reading a stream retries with growing waits and raises in the
 * end, copying text reports to the user instead, and a check makes a single attempt. The count,
 * the pending data and the two replaceable functions live in one shared state, so each successful
 * open needs its own close, on error paths too.
 */
#include "foundation/gui/utils.clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QThread>

#include <iterator>
#include <memory>

#include "foundation/gui/utils.dialogs.h"
#include "foundation/utils.clipboardformats.h"
#include "foundation/utils.exceptionhandler.h"
#include "platform/localization.h"

namespace qm {

namespace {

const QString cContentionKey = QStringLiteral("Clipboard.InUse");

// Statics of one file are initialized in order of definition, so cContentionKey has to stay above
// this line.
const bool cSnippetsRegistered = RegisterSnippets({
    {cContentionKey,
     QStringLiteral("The clipboard is currently in use by another application and could not be accessed. "
                    "Please close any clipboard manager or try again.")},
});

// Waits after the failed attempts of one retried operation.
constexpr int cRetryWaits[] = {100, 200, 300, 400};
constexpr int cLastWait = 500;

// Main-thread state: the callers are checked before any of it is touched.
struct TClipboardState {
  int fOpenCount = 0;
  // Null until something is put, so an open used just for reading leaves the clipboard's content
  // alone.
  std::unique_ptr<QMimeData> fPending;
  TClipboardOpenAttempt fOpenAttempt;
  TClipboardSleep fSleep;
};

TClipboardState& State() {
  static TClipboardState state;
  return state;
}

// The cast also fails when there is no application object, which lets the thread check dereference
// the instance.
QClipboard* SystemClipboard() {
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    throw EClipboardThreadError(QStringLiteral("The clipboard needs a graphical application"));
  if (QThread::currentThread() != QCoreApplication::instance()->thread())
    throw EClipboardThreadError(QStringLiteral("The clipboard is used from the main thread only"));
  return QGuiApplication::clipboard();
}

bool DefaultOpenAttempt(QString&) { return true; }

void Wait(int aMilliseconds) {
  TClipboardState& state = State();
  if (state.fSleep)
    state.fSleep(aMilliseconds);
  else
    QThread::msleep(static_cast<unsigned long>(aMilliseconds));
}

// One attempt; raises EClipboardException while the clipboard is held elsewhere.
void OpenOnce() {
  // Called for its checks alone: a wrong thread raises before the state is touched. That error is
  // not an EClipboardException, so the retry loops let it through at once.
  SystemClipboard();
  TClipboardState& state = State();
  QString error;
  const bool opened = state.fOpenAttempt ? state.fOpenAttempt(error) : DefaultOpenAttempt(error);
  if (!opened) throw EClipboardException(QStringLiteral("Cannot open clipboard: %1").arg(error));
  // Only the step from 0 to 1 drops leftovers; a nested open keeps what the outer one gathered.
  // With open, put A, open, put B, the first close takes the count from 2 to 1 and the second
  // hands over A and B together.
  if (state.fOpenCount++ == 0) state.fPending.reset();
}

// Hands what was put on the clipboard while it was open to the system.
void CloseOnce() {
  TClipboardState& state = State();
  // A surplus close is ignored, so the count never goes negative.
  if (state.fOpenCount <= 0) return;
  if (--state.fOpenCount > 0) return;
  // Moved out first, so the state holds no pending data even if the hand-over raises.
  std::unique_ptr<QMimeData> pending = std::move(state.fPending);
  // The clipboard takes ownership of the data, hence the release.
  if (pending && !pending->formats().isEmpty()) SystemClipboard()->setMimeData(pending.release());
}

QMimeData& Pending() {
  TClipboardState& state = State();
  if (!state.fPending) state.fPending = std::make_unique<QMimeData>();
  return *state.fPending;
}

// Runs a check with one opening attempt; contention answers false.
template <class F>
bool CheckOpened(F aCheck) {
  try {
    OpenOnce();
  } catch (const EClipboardException&) {
    return false;
  }
  bool result = false;
  try {
    // The check may be given null and has to handle it.
    result = aCheck(SystemClipboard()->mimeData());
  } catch (...) {
    CloseClipboardQuietly();
    throw;
  }
  CloseClipboardQuietly();
  return result;
}

bool HasAnyFormat(const QStringList& aFormats) {
  return CheckOpened([&](const QMimeData* aData) {
    if (!aData) return false;
    for (const QString& format : aFormats)
      if (aData->hasFormat(format)) return true;
    return false;
  });
}

}  // namespace

const QStringList& ClipboardSVGFormats() { return ClipboardSVGFormatNames(); }
const QStringList& ClipboardPDFFormats() { return ClipboardPDFFormatNames(); }
const QStringList& ClipboardEPSFormats() { return ClipboardEPSFormatNames(); }

// With the default sleep this blocks the main thread. The attempts start about 0, 100, 300, 600,
// 1000 and 1500 ms after the call, and the error of the sixth goes to the caller.
void OpenClipboardWithRetry() {
  for (int wait : cRetryWaits) {
    try {
      OpenOnce();
      return;
    } catch (const EClipboardException&) {
      Wait(wait);
    }
  }
  try {
    OpenOnce();
    return;
  } catch (const EClipboardException&) {
    Wait(cLastWait);
  }
  OpenOnce();
}

void CloseClipboardQuietly() {
  try {
    CloseOnce();
  } catch (...) {
  }
}

bool ClipboardIsOpen() { return State().fOpenCount > 0; }

void CopyTextToClipboard(const QString& aText) {
  for (int attempt = 0;; ++attempt) {
    try {
      OpenOnce();
      Pending().setText(aText);
      // Inside an outer open this only lowers the count, and the text waits for the outer close.
      CloseOnce();
      return;
    } catch (const EClipboardException& e) {
      // Tested before the wait is looked up, as index 4 would be past the end of the table. The
      // fifth failure therefore reports, after 1000 ms of waiting in all.
      if (attempt == static_cast<int>(std::size(cRetryWaits))) {
        ReportClipboardContention(QStringLiteral("CopyText"), &e);
        return;
      }
      Wait(cRetryWaits[attempt]);
    }
  }
}

void ReportClipboardContention(const QString& aLabel, const std::exception* aError) {
  QString detail = QStringLiteral("OpenClipboard failed");
  if (aError) {
    const TExceptionText text = DescribeException(*aError);
    detail = text.ClassName + QStringLiteral(": ") + text.Message;
  }
  // Contention is routine: it goes into the data of later reports, and does
  // not take one of the few reports a process may write.
  try {
    // A failure to record is swallowed so that the user still gets the message below.
    TExceptionHandler::StoreTrail(QStringLiteral("Clipboard"), aLabel, detail);
    TExceptionHandler::StoreInfo(QStringLiteral("Clipboard contention"),
                                 QStringLiteral("Clipboard contention [%1]: %2").arg(aLabel, detail));
  } catch (...) {
  }
  LocalizedErrorDlg(TLocalizationManager::Instance().Text(cContentionKey));
}

void PutStreamOnClipboard(TMemoryStream& aStream, const QString& aFormatName) {
  if (aStream.Size() == 0) return;
  aStream.SetPosition(0);
  OpenClipboardWithRetry();
  try {
    Pending().setData(aFormatName, aStream.Bytes());
  } catch (...) {
    // Without this close the count would stay above zero, and later copies would remain pending.
    CloseClipboardQuietly();
    throw;
  }
  // Not the quiet variant: a failed hand-over has to reach the caller.
  CloseOnce();
}

void GetStreamFromClipboard(TMemoryStream& aStream, const QString& aFormatName) {
  OpenClipboardWithRetry();
  try {
    const QMimeData* data = SystemClipboard()->mimeData();
    if (data && data->hasFormat(aFormatName)) {
      aStream.SetBytes(data->data(aFormatName));
      aStream.SetPosition(0);
    }
  } catch (...) {
    CloseClipboardQuietly();
    throw;
  }
  CloseClipboardQuietly();
}

bool ClipboardHasBitmap() {
  return CheckOpened([](const QMimeData* aData) {
    if (!aData) return false;
    if (aData->hasImage()) return true;
    // Vector formats may also be named as images, so they are sorted out here: "image/png" counts
    // as a bitmap, "image/svg+xml" does not.
    for (const QString& format : aData->formats())
      if (format.startsWith(QLatin1StringView("image/")) && !format.contains(QLatin1StringView("svg")) &&
          !ClipboardEPSFormatNames().contains(format))
        return true;
    return false;
  });
}

bool ClipboardHasSVG() { return HasAnyFormat(ClipboardSVGFormats()); }
bool ClipboardHasPDF() { return HasAnyFormat(ClipboardPDFFormats()); }
bool ClipboardHasEPS() { return HasAnyFormat(ClipboardEPSFormats()); }

bool ClipboardHasFormat(const QString& aFormatName) { return HasAnyFormat({aFormatName}); }

bool ClipboardHasPastableData() {
  // Each check opens and closes on its own, and the first hit ends the chain.
  return ClipboardHasBitmap() || ClipboardHasSVG() || ClipboardHasPDF() || ClipboardHasEPS();
}

void SetClipboardOpenAttempt(TClipboardOpenAttempt aAttempt) { State().fOpenAttempt = std::move(aAttempt); }

void SetClipboardSleep(TClipboardSleep aSleep) { State().fSleep = std::move(aSleep); }

}  // namespace qm
