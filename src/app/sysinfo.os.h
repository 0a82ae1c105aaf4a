#pragma once
// The running system: its name and version from /etc/os-release and QSysInfo,
// the kernel's build, the processor's word size.
#include "app/sysinfo.h"

#include <cstdint>

#include "foundation/utils.format.h"

namespace qm {

class TSysInfoOS : public TSystemInfoModule {
  QM_OBJECTEX(TSysInfoOS, Exception)

 public:
  TSysInfoOS();
  // From the given os-release text (tests).
  explicit TSysInfoOS(const QString& aOsReleaseText);

  void ToIni(QSettings& aIniFile) const override;

  uint8_t Architecture() const { return fArchitecture; }
  uint32_t BuildNumber() const { return fBuildNumber; }
  const QString& BuildInfo() const { return fBuildInfo; }
  const QString& MajorName() const { return fMajorName; }
  const QString& Manufacturer() const { return fManufacturer; }
  const QString& MinorName() const { return fMinorName; }
  const QString& ServicePack() const { return fServicePack; }
  TDateTime InstallDate() const { return fInstallDate; }
  // Manufacturer, major and minor name joined by single spaces (empty parts left out).
  QString FullOSName() const;
  // One line for people: "Debian GNU/Linux 12 (bookworm), kernel 6.1.0 (x86_64)".
  static QString OneLineDescription();

 private:
  void Read(const QString& aOsReleaseText);

  uint8_t fArchitecture = 64;
  uint32_t fBuildNumber = 0;
  QString fBuildInfo;
  QString fMajorName;
  QString fManufacturer;
  QString fMinorName;
  QString fServicePack;
  TDateTime fInstallDate = 0;
};

}  // namespace qm
