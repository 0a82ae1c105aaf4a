#pragma once
// What every developer tool shares: the time stamps of its output, its
// private output folder, the text files it writes, the busy cursor and the
// check for Esc between two units of work.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

#include "foundation/utils.exceptions.h"

namespace qm::devtools {

// The silent end of a run the user asked for with Esc; the command that
// started the run catches only this.
QM_DECLARE_EXCEPTION(EDevToolAbort, Exception)

// Format with "." as the decimal point: every number of a report.
QString FormatInvariant(const char* aFormat, std::initializer_list<TFormatArg> aArgs);

// "yyyymmdd-hhnnss" in local time.
QString TimeStamp(const QDateTime& aTime = QDateTime::currentDateTime());

// The per-user 0700 folder the tools write into (under the state folder),
// with aSub below it when given; created when missing. Raises
// EInOutError-like Exception when it cannot be made.
QString OutputFolder(const QString& aSub = QString());

// Each line ends in a line feed. Written whole or not at all, through the
// crash-safe file save; UTF-8 text starts with a byte-order mark.
void SaveUtf8(const QString& aFileName, const QStringList& aLines);
void SaveUtf8(const QString& aFileName, const QString& aText);
// The system's single-byte code page (CP1252).
void SaveAnsi(const QString& aFileName, const QStringList& aLines);

// Runs between two units of work: raises EDevToolAbort when the user asked
// to stop. The default one processes pending events through a filter that
// notes Esc and drops every other input, so the window repaints but takes
// no other command.
using TCheckAbort = std::function<void()>;
TCheckAbort EscapeCheck();

// The hourglass for the lifetime of the object.
class TBusyCursor {
 public:
  TBusyCursor();
  ~TBusyCursor();
  TBusyCursor(const TBusyCursor&) = delete;
  TBusyCursor& operator=(const TBusyCursor&) = delete;
};

}  // namespace qm::devtools
