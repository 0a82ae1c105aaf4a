#pragma once
// The opt-in upload of error reports. A background thread offers the ".error"
// reports of the user's error folder to the report server the user set, and
// only with the user's stored consent: without both, nothing is ever sent.
// It first asks whether reports are wanted, then posts each report not yet
// handled, at most ten per run, and leaves a ".prd" marker beside each
// handled one. A lock file keeps two running instances apart.
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>

#include "app/bv.utils.httpjson.h"
#include "foundation/threading.threadex.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.initializer.h"

namespace qm {

enum class TServerAcceptInfo : uint8_t { saiUnknown, saiNoConnection, saiAccept, saiNotThisSession, saiDiscard };

struct TExceptionUploaderConfig {
  QString ErrorFolder;
  // An https address; http only to this machine (a local test server).
  QString ServerUrl;
  bool Consent = false;
  uint32_t InitialDelayMs = 20000;
  uint32_t BetweenUploadsMs = 100;
  uint32_t AfterFailureMs = 60000;
  uint32_t PassIntervalMs = 600000;
  int MaxPerRun = 10;

  // The user's settings and error folder.
  static TExceptionUploaderConfig FromSettings();
  // Whether anything may be sent at all.
  bool Allowed() const;
};

constexpr int cMaxReportUploadSize = 524288;
constexpr const char* cUploadedOK = "Uploaded OK";
constexpr const char* cIgnoredTooLarge = "Ignored - Too Large";
constexpr const char* cIgnoredEmpty = "Ignored - Empty";
constexpr const char* cIgnoredServerDiscard = "Ignored - Server Discard";

class TExceptionUploaderInstance final : public TThreadEx {
  QM_OBJECTEX(TExceptionUploaderInstance, EThreadExException)

 public:
  TExceptionUploaderInstance();
  explicit TExceptionUploaderInstance(TExceptionUploaderConfig aConfig);
  ~TExceptionUploaderInstance() override;

  // The server's answer to the acceptance question.
  static TServerAcceptInfo ParseAcceptAnswer(int aStatus, const QString& aBody);
  // "<name>.prd" beside "<name>.error".
  static QString MarkerFileName(const QString& aReportFile);
  int HandledCount() const { return fHandled.load(); }

 protected:
  void Execute() override;
  void TerminateRequested() override;

 private:
  int PostToServer(const QByteArray& aPayload, QString& aText);
  TServerAcceptInfo QueryAcceptState();
  TServerAcceptInfo CheckAccept();
  bool UploadReport(const QString& aFile, QString& aResult);
  static void WriteMarker(const QString& aMarker, const QString& aText);
  static void MarkAllReports(const QString& aFolder, const QString& aText);
  void Wait(uint32_t aMilliseconds);

  TExceptionUploaderConfig fConfig;
  std::unique_ptr<TThreadEvent> FWaitSignal;
  std::atomic<bool> FStopped{false};
  TServerAcceptInfo FAcceptState = TServerAcceptInfo::saiUnknown;
  std::atomic<int> fHandled{0};
};

using TExceptionUploader = TSingleton<TExceptionUploaderInstance>;

// The members that begin every request, in order: os, os_version,
// os_architecture, product, app_ver, build_target.
TJsonMembers UploadBaseMembers();

// Registered at priority 9: starts the uploader and stops it at shut-down.
void ExceptionUploaderInitializer(TInitializerEvent aEvent);
constexpr int32_t cExceptionUploaderPriority = 9;

}  // namespace qm
