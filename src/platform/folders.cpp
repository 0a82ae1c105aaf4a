/*
 * Works out where the program keeps its settings, data, cache and error files and where fonts are
 * installed. The base folders come from the XDG environment variables with fixed defaults below
 * the home folder, and the program's own folders are built on top of them. Paths are computed anew
 * on each call, so a changed environment variable takes effect at once. Most functions only build
 * a path and don't create it; EnsurePrivateFolder is the one that makes folders.
 */
#include "platform/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <fontconfig/fontconfig.h>

#include <sys/stat.h>
#include <unistd.h>

namespace qm::platform {

namespace {

// These three names form the path of the settings folders, so changing one makes the program look
// in a different place and no longer find settings stored earlier.
const QString cMaker = QStringLiteral("Brightvale");
const QString cProduct = QStringLiteral("Quillmark");
const QString cVersion = QStringLiteral("16.0");

QString Home() {
  const QString home = qEnvironmentVariable("HOME");
  return home.isEmpty() ? QDir::homePath() : home;
}

// An XDG variable: only absolute paths count, otherwise the default.
QString XdgHome(const char* aVariable, const QString& aDefault) {
  const QString value = qEnvironmentVariable(aVariable);
  if (!value.isEmpty() && QDir::isAbsolutePath(value)) return QDir::cleanPath(value);
  return QDir::cleanPath(Home() + QLatin1Char('/') + aDefault);
}

// Relative parts are dropped and the order is kept: "/a:rel:/b/" gives "/a" and "/b". The defaults
// apply only if no part is left.
QStringList XdgDirs(const char* aVariable, const QStringList& aDefault) {
  QStringList result;
  for (const QString& part : qEnvironmentVariable(aVariable).split(QLatin1Char(':'), Qt::SkipEmptyParts))
    if (QDir::isAbsolutePath(part)) result.append(QDir::cleanPath(part));
  return result.isEmpty() ? aDefault : result;
}

// Qt knows the program's folder only once an application object exists. Before that, the link
// /proc/self/exe is resolved and the folder of its target is taken.
QString ProgramFolder() {
  QString path = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QString();
  if (path.isEmpty()) path = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
  return path;
}

}  // namespace

QString ConfigHome() { return XdgHome("XDG_CONFIG_HOME", QStringLiteral(".config")); }
QString DataHome() { return XdgHome("XDG_DATA_HOME", QStringLiteral(".local/share")); }
QString StateHome() { return XdgHome("XDG_STATE_HOME", QStringLiteral(".local/state")); }
QString CacheHome() { return XdgHome("XDG_CACHE_HOME", QStringLiteral(".cache")); }

QString RuntimeDir() {
  const QString value = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (!value.isEmpty() && QDir::isAbsolutePath(value)) {
    EnsurePrivateFolder(value);
    return QDir::cleanPath(value);
  }
  // Qt makes a private fallback folder when the session has none.
  return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

QStringList ConfigDirs() { return XdgDirs("XDG_CONFIG_DIRS", {QStringLiteral("/etc/xdg")}); }
QStringList DataDirs() {
  return XdgDirs("XDG_DATA_DIRS", {QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")});
}

QString DocumentsDir() {
  const QString value = qEnvironmentVariable("XDG_DOCUMENTS_DIR");
  if (!value.isEmpty() && QDir::isAbsolutePath(value)) return QDir::cleanPath(value);
  return QDir::cleanPath(Home() + QStringLiteral("/Documents"));
}

QString SettingsFolder() {
  return ConfigHome() + QLatin1Char('/') + cMaker + QLatin1Char('/') + cProduct + QLatin1Char('/') + cVersion;
}

// The first data folder has the highest precedence; with the variable unset this is
// /usr/local/share.
QString PublicDataFolder() { return DataDirs().value(0); }

QString PublicSettingsFolder() {
  return PublicDataFolder() + QLatin1Char('/') + cMaker + QLatin1Char('/') + cProduct + QLatin1Char('/') + cVersion;
}

// Ends with a slash, unlike the other folders here, so a file name can be appended directly.
QString ErrorFolder() { return StateHome() + QLatin1Char('/') + cMaker + QStringLiteral("/Errors/"); }

QString CacheFolder() { return CacheHome() + QStringLiteral("/quillmark"); }

// The first match wins: the environment variable, the installed data beside the program, the
// source folder if one was compiled in, then the program's own folder. The variable is taken
// without checking that the folder exists.
QString ReferenceDataFolder() {
  const QString value = qEnvironmentVariable("QUILLMARK_DATA_DIR");
  if (!value.isEmpty()) return QDir::cleanPath(value);
  const QString installed = QDir::cleanPath(ProgramFolder() + QStringLiteral("/../share/quillmark/data"));
  if (QFileInfo(installed).isDir()) return installed;
#ifdef QM_SOURCE_DATA_DIR
  if (QFileInfo(QString::fromUtf8(QM_SOURCE_DATA_DIR)).isDir()) return QString::fromUtf8(QM_SOURCE_DATA_DIR);
#endif
  return ProgramFolder();
}

QString UserFontsFolder() { return DataHome() + QStringLiteral("/fonts"); }

QStringList InstalledFontFolders() {
  QStringList folders{UserFontsFolder(), QDir::cleanPath(Home() + QStringLiteral("/.fonts"))};
  // The configuration alone, without scanning a font: a few files read, and
  // only the folders it names (its font list would add those below them).
  if (FcConfig* config = FcInitLoadConfig()) {
    if (FcStrList* dirs = FcConfigGetFontDirs(config)) {
      while (FcChar8* dir = FcStrListNext(dirs)) {
        // Cleaning brings paths to one form, so "/x/fonts/" is recognised as the "/x/fonts"
        // already listed.
        const QString folder = QDir::cleanPath(QFile::decodeName(reinterpret_cast<const char*>(dir)));
        if (QDir::isAbsolutePath(folder) && !folders.contains(folder)) folders.append(folder);
      }
      FcStrListDone(dirs);
    }
    FcConfigDestroy(config);
  }
  return folders;
}

// True only if the path is a real folder owned by the effective user and closed to group and
// others, after creating it or tightening its mode where needed.
bool EnsurePrivateFolder(const QString& aPath) {
  const QString path = QDir::cleanPath(aPath);
  if (path.isEmpty()) return false;
  const QByteArray native = QFile::encodeName(path);
  struct stat st {};
  // lstat looks at the entry itself, where stat would report the target of a link.
  if (::lstat(native.constData(), &st) != 0) {
    const QString parent = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(parent)) return false;
    // EEXIST means another process created the entry in the meantime; the second lstat then
    // examines what is really there.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) return false;
    if (::lstat(native.constData(), &st) != 0) return false;
  }
  // Never follow a link planted in place of the folder, never use another's.
  if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
  // Mode 0755 leaves 0055 under the mask and is reset to 0700, while 0700 leaves 0 and is kept.
  if ((st.st_mode & 0077) != 0 && ::chmod(native.constData(), 0700) != 0) return false;
  return true;
}

}  // namespace qm::platform
