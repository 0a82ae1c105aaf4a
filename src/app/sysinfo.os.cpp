/*
 * Collects the system's names, kernel build, word size and install date, and writes them to the
 * "os" group of an INI file. Both constructors go through Read: the names come from the os-release
 * text, the kernel, processor and date from QSysInfo and the root folder. A text passed in
 * therefore changes only the names. FullOSName and ToIni work from the stored fields, while
 * OneLineDescription asks QSysInfo afresh.
 */
#include "app/sysinfo.os.h"

#include "foundation/utils.numbers.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

namespace qm {

namespace {

QString OsReleaseText() {
  // The first file that opens is used, even if it is empty; with neither, the text is empty and
  // the name falls back to "Unknown".
  for (const char* path : {"/etc/os-release", "/usr/lib/os-release"}) {
    QFile file(QString::fromLatin1(path));
    if (file.open(QIODevice::ReadOnly)) return QString::fromUtf8(file.readAll());
  }
  return QString();
}

// KEY=value or KEY="value" of an os-release text.
QString Value(const QString& aText, const QString& aKey) {
  for (const QString& line : aText.split(QLatin1Char('\n'))) {
    // The = belongs to the match, so VERSION does not pick up a VERSION_ID line.
    if (!line.startsWith(aKey + QLatin1Char('='))) continue;
    QString value = line.mid(aKey.size() + 1).trimmed();
    // Quotes go only as a matching pair; the length check keeps a lone quote from counting as both
    // ends.
    if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
        value.back() == value.front())
      value = value.mid(1, value.size() - 2);
    return value;
  }
  return QString();
}

}  // namespace

TSysInfoOS::TSysInfoOS() { Read(OsReleaseText()); }

TSysInfoOS::TSysInfoOS(const QString& aOsReleaseText) { Read(aOsReleaseText); }

void TSysInfoOS::Read(const QString& aOsReleaseText) {
  fMajorName = QStringLiteral("Unknown");
  const QString name = Value(aOsReleaseText, QStringLiteral("NAME"));
  if (!name.isEmpty()) fMajorName = name;
  fMinorName = Value(aOsReleaseText, QStringLiteral("VERSION"));
  if (fMinorName.isEmpty()) fMinorName = Value(aOsReleaseText, QStringLiteral("VERSION_ID"));
  fManufacturer.clear();
  fServicePack = QStringLiteral("(default)");
  fBuildInfo = QSysInfo::kernelVersion();
  if (fBuildInfo.isEmpty()) fBuildInfo = QStringLiteral("N/A");
  // The leading digits of the third part are the build: 5.15.167-generic splits into 5, 15 and
  // 167-generic and gives 167. With fewer parts, value() answers an empty string and the build is
  // 0.
  const QStringList parts = QSysInfo::kernelVersion().split(QLatin1Char('.'));
  QString patch = parts.value(2);
  int digits = 0;
  while (digits < patch.size() && patch[digits].isDigit()) ++digits;
  fBuildNumber = patch.left(digits).toUInt();
  const QString arch = QSysInfo::currentCpuArchitecture();
  // Names containing 64, such as riscv64, count as 64 bit; others, such as i386, as 32.
  fArchitecture = (arch == QLatin1String("x86_64") || arch == QLatin1String("arm64") ||
                   arch == QLatin1String("ia64") || arch.contains(QLatin1String("64")))
                      ? 64
                      : 32;
  // The root folder's creation time serves as the install date; a file system that reports none
  // gives 0.
  const QDateTime born = QFileInfo(QStringLiteral("/")).birthTime();
  fInstallDate = born.isValid() ? UnixTimeToDateTime(born.toSecsSinceEpoch()) : 0;
}

QString TSysInfoOS::FullOSName() const {
  QStringList parts;
  for (const QString& part : {fManufacturer, fMajorName, fMinorName})
    if (!part.isEmpty()) parts << part;
  return parts.join(QLatin1Char(' '));
}

QString TSysInfoOS::OneLineDescription() {
  return QStringLiteral("%1, kernel %2 (%3)")
      .arg(QSysInfo::prettyProductName(), QSysInfo::kernelVersion(), QSysInfo::currentCpuArchitecture());
}

void TSysInfoOS::ToIni(QSettings& aIniFile) const {
  aIniFile.beginGroup(QStringLiteral("os"));
  aIniFile.setValue(QStringLiteral("class"), QStringLiteral("linux"));
  aIniFile.setValue(QStringLiteral("manufacturer"), fManufacturer);
  aIniFile.setValue(QStringLiteral("majorname"), fMajorName);
  aIniFile.setValue(QStringLiteral("minorname"), fMinorName);
  aIniFile.setValue(QStringLiteral("servicepack"), fServicePack);
  aIniFile.setValue(QStringLiteral("build"), static_cast<qlonglong>(fBuildNumber));
  aIniFile.setValue(QStringLiteral("buildinfo"), fBuildInfo);
  aIniFile.setValue(QStringLiteral("fullname"), FullOSName());
  aIniFile.setValue(QStringLiteral("architecture"), fArchitecture == 64   ? QStringLiteral("x64")
                                                    : fArchitecture == 32 ? QStringLiteral("x86")
                                                                          : QStringLiteral("N/A"));
  aIniFile.setValue(QStringLiteral("installdate"),
                    FormatDateTime(QStringLiteral("dd-mm-yy"), fInstallDate));
  aIniFile.endGroup();
}

}  // namespace qm
