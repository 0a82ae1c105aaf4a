/*
 * Keeps string values in one INI file that every call opens afresh through QSettings, so nothing
 * is held here between calls. A key path is brought to slashes and joined with the value name to
 * form the QSettings key. The readers and the delete fail early when the file is absent, while the
 * writer makes its folder first. Both changing calls sync before they report.
 */
#include "platform/registry.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace qm {

namespace {

// Both spellings reach the same value: "\Software\App\" becomes "Software/App", and QSettings
// groups at the slash.
QString NormalizedKey(const QString& aKeyPath) {
  QString key = aKeyPath;
  key.replace(QLatin1Char('\\'), QLatin1Char('/'));
  while (key.endsWith(QLatin1Char('/'))) key.chop(1);
  while (key.startsWith(QLatin1Char('/'))) key.remove(0, 1);
  return key;
}

}  // namespace

QString RegistryFileName() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/Brightvale/registry.ini");
}

bool RegistryKeyExists(const QString& aKeyPath) {
  if (!QFileInfo::exists(RegistryFileName())) return false;
  QSettings settings(RegistryFileName(), QSettings::IniFormat);
  const QString key = NormalizedKey(aKeyPath);
  // The closing slash keeps "Soft/Ab" from matching "Soft/Abc/x". A key exists only through the
  // values below it.
  const QString prefix = key + QLatin1Char('/');
  for (const QString& k : settings.allKeys())
    if (k.startsWith(prefix, Qt::CaseInsensitive)) return true;
  return false;
}

bool ReadRegistryString(const QString& aKeyPath, const QString& aValueName, QString& aText) {
  if (!QFileInfo::exists(RegistryFileName())) return false;
  QSettings settings(RegistryFileName(), QSettings::IniFormat);
  if (settings.status() != QSettings::NoError) return false;
  const QString key = NormalizedKey(aKeyPath) + QLatin1Char('/') + aValueName;
  if (!settings.contains(key)) return false;
  aText = settings.value(key).toString();
  return true;
}

bool WriteRegistryString(const QString& aKeyPath, const QString& aValueName, const QString& aText) {
  const QString file = RegistryFileName();
  if (!QDir().mkpath(QFileInfo(file).absolutePath())) return false;
  QSettings settings(file, QSettings::IniFormat);
  settings.setValue(NormalizedKey(aKeyPath) + QLatin1Char('/') + aValueName, aText);
  // Writes the file now; the status asked before this would not yet tell of a failed write.
  settings.sync();
  return settings.status() == QSettings::NoError;
}

bool DeleteRegistryValue(const QString& aKeyPath, const QString& aValueName) {
  if (!QFileInfo::exists(RegistryFileName())) return false;
  QSettings settings(RegistryFileName(), QSettings::IniFormat);
  const QString key = NormalizedKey(aKeyPath) + QLatin1Char('/') + aValueName;
  if (!settings.contains(key)) return false;
  settings.remove(key);
  settings.sync();
  return settings.status() == QSettings::NoError;
}

bool ExtractIntegerToken(QString& aText, int32_t& aValue) {
  const int comma = aText.indexOf(QLatin1Char(','));
  QString token;
  if (comma < 0) {
    token = aText;
  } else if (comma == 0) {
    token.clear();
  } else {
    token = aText.left(comma);
    // The text is shortened before the number is checked: "12,34" gives 12 and leaves "34", while
    // "x,34" fails and leaves "34" as well.
    aText = aText.mid(comma + 1);
  }
  if (token.isEmpty()) return false;
  bool ok = false;
  const int value = token.toInt(&ok, 10);
  if (!ok) return false;
  aValue = value;
  return true;
}

}  // namespace qm
