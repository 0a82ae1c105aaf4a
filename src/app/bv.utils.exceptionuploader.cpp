#include "app/bv.utils.exceptionuploader.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSysInfo>
#include <QUrl>

#include "app/bv.utils.processlock.h"
#include "foundation/applicationsettings.h"
#include "foundation/ravl.system.h"

namespace qm {

namespace {

const bool cExceptionUploaderRegistered = RegisterUnitInitializer(&ExceptionUploaderInitializer);

QString OSVersion() {
  // "major.minor" of the running kernel, e.g. "6.1".
  const QStringList parts = QSysInfo::kernelVersion().split(QLatin1Char('.'));
  const int major = parts.value(0).toInt();
  int minor = 0;
  const QString second = parts.value(1);
  for (const QChar c : second) {
    if (!c.isDigit()) break;
    minor = minor * 10 + c.digitValue();
  }
  return QStringLiteral("%1.%2").arg(major).arg(minor);
}

QString BuildTarget() {
#if defined(__x86_64__)
  return QStringLiteral("x64");
#elif defined(__aarch64__)
  return QStringLiteral("arm64");
#elif defined(__i386__)
  return QStringLiteral("x86");
#elif defined(__arm__)
  return QStringLiteral("arm32");
#else
  return QStringLiteral("unknown");
#endif
}

bool IsLoopbackHost(const QString& aHost) {
  return aHost == QLatin1String("127.0.0.1") || aHost == QLatin1String("::1") ||
         aHost.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

}  // namespace

TJsonMembers UploadBaseMembers() {
  return {{QStringLiteral("os"), TSystemUtils::GetOSPlatform()},
          {QStringLiteral("os_version"), OSVersion()},
          {QStringLiteral("os_architecture"), TSystemUtils::GetOSArchitecture()},
          {QStringLiteral("product"), TSystemUtils::AppName()},
          {QStringLiteral("app_ver"), TSystemUtils::AppVersion()},
          {QStringLiteral("build_target"), BuildTarget()}};
}

TExceptionUploaderConfig TExceptionUploaderConfig::FromSettings() {
  TExceptionUploaderConfig config;
  config.ErrorFolder = TSystemUtils::ErrorFolder();
  config.ServerUrl = AppSettings().ErrorReportServerURL;
  config.Consent = AppSettings().ErrorReportUploadConsent;
  return config;
}

bool TExceptionUploaderConfig::Allowed() const {
  if (!Consent || ServerUrl.isEmpty() || ErrorFolder.isEmpty()) return false;
  const QUrl url(ServerUrl, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return false;
  if (url.scheme() == QLatin1String("https")) return true;
  // Reports hold paths and names of the user's files: never in the clear
  // over a network.
  return url.scheme() == QLatin1String("http") && IsLoopbackHost(url.host());
}

TExceptionUploaderInstance::TExceptionUploaderInstance()
    : TExceptionUploaderInstance(TExceptionUploaderConfig::FromSettings()) {}

TExceptionUploaderInstance::TExceptionUploaderInstance(TExceptionUploaderConfig aConfig)
    : TThreadEx(QStringLiteral("TExceptionUploaderInstance"), true, false), fConfig(std::move(aConfig)) {
  FWaitSignal = std::make_unique<TThreadEvent>(false, false);
  Start();
}

TExceptionUploaderInstance::~TExceptionUploaderInstance() { TerminateAndWait(); }

void TExceptionUploaderInstance::TerminateRequested() {
  FStopped = true;
  FWaitSignal->SetEvent();
}

void TExceptionUploaderInstance::Wait(uint32_t aMilliseconds) {
  if (FStopped.load() || aMilliseconds == 0) return;
  FWaitSignal->WaitFor(aMilliseconds);
  // The request's signal stays meaningful for every later wait.
  if (FStopped.load()) FWaitSignal->SetEvent();
}

QString TExceptionUploaderInstance::MarkerFileName(const QString& aReportFile) {
  const QFileInfo info(aReportFile);
  return info.dir().filePath(info.completeBaseName() + QStringLiteral(".prd"));
}

TServerAcceptInfo TExceptionUploaderInstance::ParseAcceptAnswer(int aStatus, const QString& aBody) {
  if (aStatus != 200) return TServerAcceptInfo::saiUnknown;
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(aBody.toUtf8(), &error);
  if (error.error == QJsonParseError::NoError && document.isObject()) {
    const QJsonObject object = document.object();
    if (!object.value(QStringLiteral("ok")).isBool() || !object.value(QStringLiteral("ok")).toBool() ||
        !object.value(QStringLiteral("data")).isObject())
      return TServerAcceptInfo::saiUnknown;
    const QString status =
        object.value(QStringLiteral("data")).toObject().value(QStringLiteral("status")).toString().toLower();
    if (status == QLatin1String("accept")) return TServerAcceptInfo::saiAccept;
    if (status == QLatin1String("discard")) return TServerAcceptInfo::saiDiscard;
    if (status == QLatin1String("not_this_session") || status == QLatin1String("notthissession"))
      return TServerAcceptInfo::saiNotThisSession;
    return TServerAcceptInfo::saiUnknown;
  }
  const QString text = aBody.trimmed().toLower();
  if (text.contains(QLatin1String("accept"))) return TServerAcceptInfo::saiAccept;
  if (text.contains(QLatin1String("notthissession")) || text.contains(QLatin1String("not_this_session")))
    return TServerAcceptInfo::saiNotThisSession;
  if (text.contains(QLatin1String("discard"))) return TServerAcceptInfo::saiDiscard;
  return TServerAcceptInfo::saiUnknown;
}

int TExceptionUploaderInstance::PostToServer(const QByteArray& aPayload, QString& aText) {
  try {
    THttpJsonClient client(fConfig.ServerUrl);
    const int status = client.PostJson(QStringLiteral("/error.php"), aPayload, aText);
    if (status == 0) aText = QStringLiteral("No connection");
    return status;
  } catch (...) {
    aText = QStringLiteral("No connection");
    return 0;
  }
}

TServerAcceptInfo TExceptionUploaderInstance::QueryAcceptState() {
  TJsonMembers members = UploadBaseMembers();
  members.append({QStringLiteral("size"), QStringLiteral("0")});
  members.append({QStringLiteral("accept_check"), true});
  QString text;
  const int status = PostToServer(JsonAsciiObject(members), text);
  return ParseAcceptAnswer(status, text);
}

TServerAcceptInfo TExceptionUploaderInstance::CheckAccept() {
  if (FAcceptState == TServerAcceptInfo::saiUnknown) {
    try {
      FAcceptState = QueryAcceptState();
    } catch (...) {
      FAcceptState = TServerAcceptInfo::saiNoConnection;
    }
  }
  return FAcceptState;
}

bool TExceptionUploaderInstance::UploadReport(const QString& aFile, QString& aResult) {
  QFile file(aFile);
  if (!file.open(QIODevice::ReadOnly))
    throw EInOutError(QStringLiteral("Cannot read the error report \"%1\"").arg(aFile));
  QByteArray bytes = file.readAll();
  if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
  if (bytes.isEmpty()) {
    aResult = QString::fromLatin1(cIgnoredEmpty);
    return true;
  }
  const QString content = QString::fromUtf8(bytes);
  if (content.toUtf8().size() > cMaxReportUploadSize) {
    aResult = QString::fromLatin1(cIgnoredTooLarge);
    return true;
  }
  TJsonMembers members = UploadBaseMembers();
  members.append({QStringLiteral("content"), content});
  QString text;
  const int status = PostToServer(JsonAsciiObject(members), text);
  if (status == 200) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error == QJsonParseError::NoError) {
      if (!document.isObject()) throw EConvertError(QStringLiteral("Invalid class typecast: the answer is no object"));
      const QJsonValue ok = document.object().value(QStringLiteral("ok"));
      if (ok.isBool() && ok.toBool()) {
        aResult = QString::fromLatin1(cUploadedOK);
        return true;
      }
    }
  }
  aResult = QStringLiteral("HTTP %1").arg(status);
  return false;
}

void TExceptionUploaderInstance::WriteMarker(const QString& aMarker, const QString& aText) {
  // Whole or not at all: another instance may be reading the folder.
  QSaveFile file(aMarker);
  if (!file.open(QIODevice::WriteOnly)) return;
  file.write("\xEF\xBB\xBF");
  file.write(aText.toUtf8());
  file.commit();
}

void TExceptionUploaderInstance::MarkAllReports(const QString& aFolder, const QString& aText) {
  const QDir folder(aFolder);
  for (const QString& name : folder.entryList({QStringLiteral("*.error")}, QDir::Files, QDir::Name)) {
    const QString marker = MarkerFileName(folder.filePath(name));
    if (!QFileInfo::exists(marker)) WriteMarker(marker, aText);
  }
}

void TExceptionUploaderInstance::Execute() {
  if (!fConfig.Allowed()) return;
  TFileProcessLock lock(fConfig.ErrorFolder, QStringLiteral("error_uploader.lock"), TSystemUtils::AppName());
  TServerAcceptInfo local = TServerAcceptInfo::saiUnknown;
  Wait(fConfig.InitialDelayMs);
  while (!CheckTerminated() && fHandled.load() < fConfig.MaxPerRun) {
    // The lock would make a missing folder, with the wrong mode: without a
    // folder there is nothing to send anyway.
    if (QDir(fConfig.ErrorFolder).exists() && lock.TryLock()) {
      const QDir folder(fConfig.ErrorFolder);
      if (folder.exists()) {
        const QStringList reports = folder.entryList({QStringLiteral("*.error")}, QDir::Files, QDir::Name);
        for (const QString& name : reports) {
          if (Terminated()) break;
          const QString report = folder.filePath(name);
          const QString marker = MarkerFileName(report);
          if (QFileInfo::exists(marker)) continue;
          if (local == TServerAcceptInfo::saiUnknown) local = CheckAccept();
          bool stopList = false;
          switch (local) {
            case TServerAcceptInfo::saiNoConnection:
              stopList = true;
              break;
            case TServerAcceptInfo::saiAccept: {
              QString result;
              if (UploadReport(report, result)) {
                ++fHandled;
                WriteMarker(marker, result);
                Wait(fConfig.BetweenUploadsMs);
                stopList = fHandled.load() >= fConfig.MaxPerRun;
              } else {
                Wait(fConfig.AfterFailureMs);
              }
              break;
            }
            case TServerAcceptInfo::saiNotThisSession:
              lock.Unlock();
              return;
            case TServerAcceptInfo::saiDiscard:
              MarkAllReports(fConfig.ErrorFolder, QString::fromLatin1(cIgnoredServerDiscard));
              stopList = true;
              break;
            case TServerAcceptInfo::saiUnknown:
              break;
          }
          if (stopList) break;
        }
      }
      lock.Unlock();
    }
    Wait(fConfig.PassIntervalMs);
  }
}

void ExceptionUploaderInitializer(TInitializerEvent aEvent) {
  switch (aEvent) {
    case TInitializerEvent::ieRegister:
      TUnitInitializer::Register(&ExceptionUploaderInitializer, cExceptionUploaderPriority);
      break;
    case TInitializerEvent::ieInitialize:
      TExceptionUploader::Instance();
      break;
    case TInitializerEvent::ieFinalize:
      TExceptionUploader::FreeInstance();
      break;
  }
  (void)cExceptionUploaderRegistered;
}

}  // namespace qm
