/*
 * Turns the application's version text into a version record and adds the fixed product texts
 * around it. ModuleVersionInfo builds the record through Read on its first call and hands out the
 * same object from then on.
 */
#include "app/module.versioninfo.h"

#include <QCoreApplication>
#include <QStringList>

#include "foundation/ravl.system.h"

namespace qm {

QString TVersionRec::ToString() const {
  return QStringLiteral("%1.%2.%3.%4").arg(Major).arg(Minor).arg(Release).arg(Build);
}

namespace {

TVersionInfo Read() {
  TVersionInfo info;
  // "16.0.0.0" from the build.
  const QStringList parts = TSystemUtils::AppVersion().split(QLatin1Char('.'));
  TVersionRec version;
  // A missing or non-numeric part counts as 0, so "16.2" becomes 16.2.0.0. The cast keeps only the
  // low 16 bits of a larger number.
  version.Major = static_cast<uint16_t>(parts.value(0).toUInt());
  version.Minor = static_cast<uint16_t>(parts.value(1).toUInt());
  version.Release = static_cast<uint16_t>(parts.value(2).toUInt());
  version.Build = static_cast<uint16_t>(parts.value(3).toUInt());
  info.FileVersionEx = version;
  info.ProductVersionEx = version;
  info.FileVersion = version.ToString();
  info.ProductVersion = version.ToString();
  info.ProductName = TSystemUtils::AppName();
  info.CompanyName = QStringLiteral("Brightvale");
  info.FileDescription = QStringLiteral("Quillmark font editor");
  info.InternalName = QStringLiteral("quillmark");
  info.OriginalFilename = QStringLiteral("quillmark");
  info.LegalCopyright = QStringLiteral("Copyright \u00a9 Brightvale");
#ifndef NDEBUG
  info.FileFlagsEx.Debug = true;
  info.FileFlags = info.FileFlagsMask = 1;
#endif
  return info;
}

}  // namespace

const TVersionInfo& ModuleVersionInfo() {
  // C++ initialises a local static once, even if several threads make the first call together.
  static const TVersionInfo info = Read();
  return info;
}

}  // namespace qm
