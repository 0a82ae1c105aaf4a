#include "dialogs/fontregistration.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QMap>
#include <QStringList>

#include <fontconfig/fontconfig.h>

#include <cerrno>
#include <csignal>

#include <sys/types.h>

#include "platform/folders.h"

namespace qm {

namespace {

struct TRegistered {
  int Id = -1;
  QString Copy;
};

QMap<QString, TRegistered>& Registered() {
  static QMap<QString, TRegistered> files;
  return files;
}

QString Key(const QString& aFileName) { return QFileInfo(aFileName).absoluteFilePath(); }

// The folder of every process's copies: below the user's fonts folder, so
// fontconfig reads it, and named so a person sees whose it is.
QString CopiesRoot() { return platform::UserFontsFolder() + QStringLiteral("/Quillmark test fonts"); }

// Scans aFolder afresh into fontconfig's cache, so other programs find its
// fonts without scanning it themselves. A folder that is gone is skipped.
void RefreshFontconfigCache(const QString& aFolder) {
  if (!QFileInfo(aFolder).isDir()) return;
  FcConfig* config = FcConfigGetCurrent();
  const QByteArray native = QFile::encodeName(aFolder);
  if (FcCache* cache = FcDirCacheRead(reinterpret_cast<const FcChar8*>(native.constData()), FcTrue, config))
    FcDirCacheUnload(cache);
}

void RefreshFontconfigCaches() {
  RefreshFontconfigCache(TemporaryFontsFolder());
  RefreshFontconfigCache(CopiesRoot());
  RefreshFontconfigCache(platform::UserFontsFolder());
}

bool ProcessLives(qint64 aPid) { return aPid > 0 && (::kill(pid_t(aPid), 0) == 0 || errno == EPERM); }

// Copies whose process has ended (it crashed, say) are no longer in use.
void RemoveCopiesOfEndedProcesses() {
  const QDir root(CopiesRoot());
  for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    bool number = false;
    const qint64 pid = name.toLongLong(&number);
    if (number && pid != QCoreApplication::applicationPid() && !ProcessLives(pid))
      QDir(root.filePath(name)).removeRecursively();
  }
}

}  // namespace

QString TemporaryFontsFolder() { return CopiesRoot() + QLatin1Char('/') + QString::number(QCoreApplication::applicationPid()); }

bool RegisterTemporaryFont(const QString& aFileName, bool aAdd) {
  const QString key = Key(aFileName);
  if (aAdd) {
    if (!QFileInfo(key).isFile() || Registered().contains(key)) return false;
    RemoveCopiesOfEndedProcesses();
    const QString folder = TemporaryFontsFolder();
    const QString copy = folder + QLatin1Char('/') + QFileInfo(key).fileName();
    if (!QDir().mkpath(folder)) return false;
    QFile::remove(copy);
    if (!QFile::copy(key, copy)) return false;
    const int id = QFontDatabase::addApplicationFont(key);
    if (id < 0) {
      QFile::remove(copy);
      QDir().rmdir(folder);
      return false;
    }
    Registered().insert(key, {id, copy});
    RefreshFontconfigCaches();
    return true;
  }
  const auto found = Registered().find(key);
  if (found == Registered().end()) return false;
  const bool removed = QFontDatabase::removeApplicationFont(found->Id);
  QFile::remove(found->Copy);
  Registered().erase(found);
  // The process's folder goes with its last copy, the root with the last
  // process's folder.
  QDir().rmdir(TemporaryFontsFolder());
  QDir().rmdir(CopiesRoot());
  RefreshFontconfigCaches();
  return removed;
}

QStringList TemporaryFontFamilies(const QString& aFileName) {
  const auto found = Registered().constFind(Key(aFileName));
  if (found == Registered().constEnd()) return {};
  return QFontDatabase::applicationFontFamilies(found->Id);
}

QString TemporaryFontCopy(const QString& aFileName) {
  const auto found = Registered().constFind(Key(aFileName));
  return found == Registered().constEnd() ? QString() : found->Copy;
}

}  // namespace qm
