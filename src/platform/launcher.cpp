#include "platform/launcher.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace qm::platform {

namespace {

QString Opener() {
  const QString custom = qEnvironmentVariable("QUILLMARK_OPENER");
  if (!custom.isEmpty()) return custom;
  return FindProgram(QStringLiteral("xdg-open"));
}

// The form in which a target may reach the opener, empty when refused.
QString CheckedTarget(const QString& aTarget) {
  if (aTarget.isEmpty()) return QString();
  const QUrl url(aTarget, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (url.isValid() && scheme.size() > 1) {
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
      return url.toString(QUrl::FullyEncoded);
    if (scheme == QLatin1String("file")) return CheckedTarget(url.toLocalFile());
    return QString();
  }
  const QFileInfo info(aTarget);
  if (!info.exists()) return QString();
  // Absolute, so it can never be taken for an option of the opener.
  return info.absoluteFilePath();
}

}  // namespace

QString FindProgram(const QString& aName) { return QStandardPaths::findExecutable(aName); }

bool OpenWithDesktop(const QString& aTarget) {
  const QString target = CheckedTarget(aTarget);
  const QString opener = Opener();
  if (target.isEmpty() || opener.isEmpty()) return false;
  return QProcess::startDetached(opener, {target});
}

bool StartProgram(const QString& aProgram, const QStringList& aArguments) {
  const QFileInfo info(aProgram);
  if (!info.isFile() || !info.isExecutable()) return false;
  return QProcess::startDetached(info.absoluteFilePath(), aArguments);
}

QStringList SplitParameters(const QString& aParams) { return QProcess::splitCommand(aParams); }

}  // namespace qm::platform
