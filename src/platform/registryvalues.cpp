/*
 * Reads and writes values in one of two INI files, chosen by the root. The readers share
 * ReadValue, which yields a QVariant that they turn into bytes or text. The writer builds its key
 * with the same ValueKey, so that a later read finds what it wrote.
 */
#include "platform/registryvalues.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include "platform/folders.h"
#include "platform/registry.h"

namespace qm::platform {

namespace {

// Outer separators go, so that exactly one slash joins key and value: "\A\B\" with the value "V"
// gives "A/B/V".
QString ValueKey(const QString& aKeyPath, const QString& aValueName) {
  QString key = aKeyPath;
  key.replace(QLatin1Char('\\'), QLatin1Char('/'));
  while (key.startsWith(QLatin1Char('/'))) key.remove(0, 1);
  while (key.endsWith(QLatin1Char('/'))) key.chop(1);
  return key + QLatin1Char('/') + aValueName;
}

bool ReadValue(TRegistryRoot aRoot, const QString& aKeyPath, const QString& aValueName, QVariant& aValue) {
  const QString file = RegistryFileName(aRoot);
  // Without this a missing file would pass for an empty registry; a folder of that name is turned
  // down too.
  if (!QFileInfo(file).isFile()) return false;
  QSettings settings(file, QSettings::IniFormat);
  if (settings.status() != QSettings::NoError) return false;
  const QString key = ValueKey(aKeyPath, aValueName);
  if (!settings.contains(key)) return false;
  // Set only on success, so the caller's variable is untouched by a failed read.
  aValue = settings.value(key);
  return true;
}

}  // namespace

QString RegistryFileName(TRegistryRoot aRoot) {
  if (aRoot == TRegistryRoot::rrCurrentUser) return qm::RegistryFileName();
  return ConfigDirs().value(0) + QStringLiteral("/Brightvale/registry.ini");
}

bool ReadRegistryBinary(TRegistryRoot aRoot, const QString& aKeyPath, const QString& aValueName, QByteArray& aData) {
  QVariant value;
  if (!ReadValue(aRoot, aKeyPath, aValueName, value)) return false;
  aData = value.toByteArray();
  return true;
}

bool ReadRegistryText(TRegistryRoot aRoot, const QString& aKeyPath, const QString& aValueName, QString& aText) {
  QVariant value;
  if (!ReadValue(aRoot, aKeyPath, aValueName, value)) return false;
  aText = value.toString();
  return true;
}

bool WriteRegistryBinary(TRegistryRoot aRoot, const QString& aKeyPath, const QString& aValueName,
                         const QByteArray& aData) {
  const QString file = RegistryFileName(aRoot);
  if (!QDir().mkpath(QFileInfo(file).absolutePath())) return false;
  QSettings settings(file, QSettings::IniFormat);
  settings.setValue(ValueKey(aKeyPath, aValueName), aData);
  // Forces the write now, so that the status below covers it.
  settings.sync();
  return settings.status() == QSettings::NoError;
}

}  // namespace qm::platform
