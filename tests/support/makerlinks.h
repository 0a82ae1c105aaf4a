#pragma once
// The maker's web addresses for one test: "Help/links.json" in the settings
// folder, written on construction (none when aJson is empty) and removed on
// destruction, so a test sees the addresses it set and no other.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include "foundation/ravl.system.h"

namespace qmtest {

class TMakerLinks {
 public:
  explicit TMakerLinks(const QByteArray& aJson = {}) {
    QFile::remove(Path());
    if (!aJson.isEmpty()) Write(aJson);
  }
  ~TMakerLinks() { QFile::remove(Path()); }
  TMakerLinks(const TMakerLinks&) = delete;
  TMakerLinks& operator=(const TMakerLinks&) = delete;

  static QString Path() { return qm::TSystemUtils::GetSettingsFolder() + QStringLiteral("/Help/links.json"); }
  static bool Write(const QByteArray& aJson) {
    QDir().mkpath(qm::TSystemUtils::GetSettingsFolder() + QStringLiteral("/Help"));
    QFile file(Path());
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(aJson) == aJson.size();
  }
};

}  // namespace qmtest
