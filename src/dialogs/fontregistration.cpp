#include "dialogs/fontregistration.h"

#include <QFileInfo>
#include <QFontDatabase>
#include <QMap>
#include <QStringList>

namespace qm {

namespace {

QMap<QString, int>& Registered() {
  static QMap<QString, int> ids;
  return ids;
}

QString Key(const QString& aFileName) { return QFileInfo(aFileName).absoluteFilePath(); }

}  // namespace

bool RegisterTemporaryFont(const QString& aFileName, bool aAdd) {
  const QString key = Key(aFileName);
  if (aAdd) {
    if (!QFileInfo(key).isFile() || Registered().contains(key)) return false;
    const int id = QFontDatabase::addApplicationFont(key);
    if (id < 0) return false;
    Registered().insert(key, id);
    return true;
  }
  const auto found = Registered().find(key);
  if (found == Registered().end()) return false;
  const bool removed = QFontDatabase::removeApplicationFont(found.value());
  Registered().erase(found);
  return removed;
}

QStringList TemporaryFontFamilies(const QString& aFileName) {
  const auto found = Registered().constFind(Key(aFileName));
  if (found == Registered().constEnd()) return {};
  return QFontDatabase::applicationFontFamilies(found.value());
}

}  // namespace qm
