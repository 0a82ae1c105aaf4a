/*
 * Assembles the version record of the program and finds the processor's name. ProgramVersionInfo
 * calls ReadFileVersionInfo once and keeps the answer; the texts come from the module's own
 * record, and MakeFileVersionInfo derives the remaining fields.
 */
#include "app/fileversioninfo.h"

#include <QFile>
#include <QStringList>

#include "app/module.versioninfo.h"
#include "foundation/ravl.system.h"

namespace qm {

TFileVersionInfo MakeFileVersionInfo(const QString& aCompanyName, const QString& aProductName,
                                     const QString& aFileVersion, const QString& aProductVersion,
                                     const QString& aCopyright, const QString& aComments) {
  TFileVersionInfo info;
  info.CompanyName = aCompanyName;
  info.ProductName = aProductName;
  info.FileVersion = aFileVersion;
  info.Version = aProductVersion;
  info.Copyright = aCopyright;
  info.Comments = aComments;
  info.FullProductName = aProductName + QLatin1Char(' ') + aProductVersion;
  if (!aFileVersion.isEmpty()) {
    // At most four parts; whatever follows the fourth is not part of the version.
    const QStringList parts = aFileVersion.split(QLatin1Char('.')).mid(0, 4);
    info.FileVersionWithoutBuild = parts.mid(0, 2).join(QLatin1Char('.'));
    // Compares text, so only exactly "0" is left out.
    if (parts.size() > 2 && parts[2] != QLatin1String("0"))
      info.FileVersionWithoutBuild += QLatin1Char('.') + parts[2];
    // value(3) answers an empty string when there are fewer than four parts, so "2.1" has no
    // build.
    info.FileBuildVersion = parts.value(3);
  }
  return info;
}

TFileVersionInfo ReadFileVersionInfo(const QString& aFileName) {
  int major = 0, minor = 0, release = 0, build = 0;
  // The four numbers serve only to test whether the file has a version; they are not used further.
  if (!TSystemUtils::GetFileVersionEx(aFileName, major, minor, release, build)) return {};
  const TVersionInfo& v = ModuleVersionInfo();
  return MakeFileVersionInfo(v.CompanyName, v.ProductName, v.FileVersion, v.ProductVersion, v.LegalCopyright,
                             v.Comments);
}

const TFileVersionInfo& ProgramVersionInfo() {
  // The catch sits inside the initializer, so a failure becomes a lasting empty record. An
  // exception that escaped would make the next call try again.
  static const TFileVersionInfo info = [] {
    try {
      return ReadFileVersionInfo(TSystemUtils::AppFileName());
    } catch (...) {
      return TFileVersionInfo{};  // a start without a version record still starts
    }
  }();
  return info;
}

QString ProcessorName(const QString& aCpuInfoFile) {
  QFile file(aCpuInfoFile.isEmpty() ? QStringLiteral("/proc/cpuinfo") : aCpuInfoFile);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return QStringLiteral("?");
  for (const QByteArray& line : file.readAll().split('\n')) {
    const int colon = line.indexOf(':');
    // Cuts at the first colon, so later colons stay in the value. The key is trimmed because
    // blanks or tabs stand before the colon.
    if (colon < 0 || line.left(colon).trimmed() != "model name") continue;
    return QString::fromUtf8(line.mid(colon + 1)).trimmed();
  }
  return QStringLiteral("?");
}

}  // namespace qm
