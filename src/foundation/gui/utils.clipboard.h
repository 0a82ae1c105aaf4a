#pragma once
// Clipboard routines: opening with retries (other programs may hold the
// clipboard for a moment), data of named formats in and out as memory
// streams, and the checks whether there is something to paste.
//
// The clipboard is "open" between OpenClipboardWithRetry and the matching
// CloseClipboardQuietly (opens are counted). Data put on it while it is open
// is collected and replaces the clipboard's content when the last open is
// closed, so several formats of one copy arrive together.
//
// Main thread only; a call from another thread raises EClipboardThreadError.
// There is no lock on this platform's clipboard: an attempt fails only when
// the seam below says so.
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>

#include "foundation/classes.streams.h"
#include "foundation/utils.exceptions.h"

namespace qm {

// The clipboard is held elsewhere ("Cannot open clipboard: %s").
QM_DECLARE_EXCEPTION(EClipboardException, Exception)
// The clipboard cannot be used from here at all: off the main thread, or
// without a graphical application (a programming error, not contention).
QM_DECLARE_EXCEPTION(EClipboardThreadError, Exception)

// The format names the paste checks look for, in the order they are tested.
const QStringList& ClipboardSVGFormats();
const QStringList& ClipboardPDFFormats();
const QStringList& ClipboardEPSFormats();

// Five attempts with waits of 100, 200, 300 and 400 ms between them, then
// 500 ms and a last attempt that raises EClipboardException.
void OpenClipboardWithRetry();
// Closes one open; never raises.
void CloseClipboardQuietly();
bool ClipboardIsOpen();

// Puts the text on the clipboard. Contention that outlasts the retries is
// reported to the user (ReportClipboardContention "CopyText") and not raised.
void CopyTextToClipboard(const QString& aText);

// Records the contention as a breadcrumb and in the report data (it is not
// an error report of its own) and tells the user that the clipboard is busy.
void ReportClipboardContention(const QString& aLabel, const std::exception* aError);

// The whole stream under the named format; an empty stream changes nothing.
void PutStreamOnClipboard(TMemoryStream& aStream, const QString& aFormatName);
// The clipboard's data of the named format into the stream (rewound); the
// stream is left unchanged when there is none.
void GetStreamFromClipboard(TMemoryStream& aStream, const QString& aFormatName);

// Each answers false while the clipboard is held elsewhere.
bool ClipboardHasBitmap();
bool ClipboardHasSVG();
bool ClipboardHasPDF();
bool ClipboardHasEPS();
bool ClipboardHasPastableData();
bool ClipboardHasFormat(const QString& aFormatName);

// Seams of the platform and of tests: one attempt to open the clipboard
// (false with the system's error text while another program holds it), and
// the wait between attempts. An empty function restores the default.
using TClipboardOpenAttempt = std::function<bool(QString& aSystemError)>;
using TClipboardSleep = std::function<void(int aMilliseconds)>;
void SetClipboardOpenAttempt(TClipboardOpenAttempt aAttempt);
void SetClipboardSleep(TClipboardSleep aSleep);

}  // namespace qm
