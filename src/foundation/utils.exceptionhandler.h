#pragma once
// Error reports and breadcrumbs. Every failure of the process ends up as a
// plain-text ".error" report in the user's error folder, with the context that
// makes it useful: named values (StoreInfo), the last 50 breadcrumbs
// (StoreTrail), the thread list, and lock and track items.
//
// Unhandled C++ exceptions (the terminate handler) and fatal signals both
// write a report once InstallExceptionHooks has run. The signal path runs in
// the signal handler: it only writes text that was prepared beforehand (the
// sections that change are kept rendered after each change) and never
// allocates or locks.
#include <QString>
#include <QStringList>

#include <cstdint>
#include <exception>
#include <memory>

#include "foundation/utils.format.h"

namespace qm {

// Report sources, the number printed in the "Source" line.
enum : int {
  cReportSourceStore = 1,        // StoreException, LogFatal, caught exceptions
  cReportSourceUnhandled = 3,    // unhandled exception with its message
  cReportSourceApplication = 4,  // the application's exception handler
  cReportSourceSevere = 5,       // unhandled exception whose message failed
  cReportSourceFrozen = 6        // StoreFrozenException
};

constexpr int cTrailCapacity = 50;
constexpr int cMaxReportsPerProcess = 10;

// A tracked operation (see TExceptionHandler::AddTrackItem). Its marks may be
// set from any thread.
class TTrackItem {
 public:
  void AddLockInfo(const QString& aText);
  void InLock();
  void MarkFailed();
  void MarkForDeletion();
  bool CanBeDeleted() const;

  QString fName;
  uint32_t fThreadId = 0;
  TDateTime fCreated = 0;
  TDateTime fTouched = 0;
  bool fMarkedForDeletion = false;
  bool fMarkedForFailed = false;
  TDateTime fDeleteAfter = 0;
  bool fIsInLock = false;
};

class TExceptionHandler {
 public:
  TExceptionHandler() = delete;

  // Writes a report (source 1 / 6).
  static void StoreException(const QString& aMessage);
  static void StoreFrozenException(const QString& aMessage);

  // Named values printed in the report's "Info" section.
  static void StoreInfo(const QString& aName, const QString& aValue);
  static void StoreInfoAlways(const QString& aName, const QString& aValue);
  // A breadcrumb; the trail keeps the last 50.
  static void StoreTrail(const QString& aCategory, const QString& aLabel, const QString& aContext = QString());
  // The program's phase: the info pair "Quillmark", and from "Running" to
  // "Stopped" also a breadcrumb of category "App".
  static void StorePhase(const QString& aPhase);

  static void BeginDBLock(const QString& aName, bool aWrite);
  static bool EndDBLock(const QString& aName);
  // A tracked operation, listed until it is marked for deletion and expired.
  static std::shared_ptr<TTrackItem> AddTrackItem(const QString& aName);

  // An exception caught at the top of a worker or event handler: a report with
  // source 1 (class, message and call stack), and on the main thread the
  // message shown once through the error-box hook. Call inside a catch block
  // (HandleCurrentException) or with the exception object.
  static void OnPackException(const std::exception_ptr& aException, uint32_t aRaisingThreadId);
  static void HandleCurrentException();
  // The application's exception event: source 4, then the error box.
  static void HandleApplicationException(const std::exception_ptr& aException);

  // Shows the message through the error-box hook when aThreadID is the main
  // thread's and messages are not suppressed.
  static void ShowError(const QString& aMessage, uint32_t aThreadID);
  // The same from any thread, later on the main thread; a message that comes
  // while a box is showing is dropped.
  static void ShowMessageAsync(const QString& aMessage);

  // The terminate handler and the fatal-signal handlers (with an alternate
  // stack); the program entry calls it first thing. ReInit installs them again.
  static void InstallExceptionHooks();
  static void ReInit();
  // Raises when the terminate handler is not ours any more.
  static void CheckCorrectExceptionHandlers();

  // The current thread's call stack, one frame per line.
  static QString GetCallStackText();

  // The date guard: no report when the process started more than 100 days after
  // the build. Off with QUILLMARK_NO_REPORT_DATE_GUARD=1 or through this call.
  static void SetDateGuardEnabled(bool aEnabled);
  static bool DateGuardEnabled();
  static TDateTime StartTime();
  static TDateTime BuildTime();
  // The build time the guard compares with (a packager or a test that knows better).
  static void SetBuildTime(TDateTime aBuildTime);

  // Hooks of the widget layer: the "Monitors" and "Active form" sections
  // (lines after the section's first line) and the error box.
  using TSectionHook = void (*)(QStringList& aLines);
  using TErrorBoxHook = void (*)(const QString& aMessage);
  static void SetMonitorsHook(TSectionHook aHook);
  static void SetActiveFormHook(TSectionHook aHook);
  static void SetErrorBoxHook(TErrorBoxHook aHook);
  static TErrorBoxHook ErrorBoxHook();
  // Suppresses every error box (set while the application terminates).
  static void SetSuppressErrorMessages(bool aSuppress);

  static int ErrorCount();
  // The file of the last report written by this process, empty when none.
  static QString LastReportFileName();
  // The text of a report as it would be written now (without the file).
  static QString BuildReportText(int aSource, const QString& aMessage, uint64_t aAddress = 0);

  // Test support: empty every list and reset the error count.
  static void ResetForTesting();
};

}  // namespace qm
