#pragma once
// The folders the program reads and writes, after the XDG conventions. Every
// one of them follows its environment variable, so tests and packagers can
// redirect them:
//   XDG_CONFIG_HOME (~/.config)        settings: <config>/Brightvale/Quillmark/16.0
//   XDG_DATA_HOME (~/.local/share)     the user's fonts: <data>/fonts
//   XDG_STATE_HOME (~/.local/state)    error reports: <state>/Brightvale/Errors/
//   XDG_CACHE_HOME (~/.cache)          what can be made again: <cache>/quillmark
//   XDG_CONFIG_DIRS, XDG_DATA_DIRS     the machine-wide counterparts
//   QUILLMARK_DATA_DIR                 the installed reference data
#include <QString>
#include <QStringList>

namespace qm::platform {

QString ConfigHome();
QString DataHome();
QString StateHome();
QString CacheHome();
// The user's runtime folder (private to the user); created when missing.
QString RuntimeDir();
QStringList ConfigDirs();
QStringList DataDirs();
// The user's documents folder (XDG user dirs, else ~/Documents).
QString DocumentsDir();

// <config>/Brightvale/Quillmark/16.0, without a trailing separator.
QString SettingsFolder();
// <first data dir>/Brightvale/Quillmark/16.0: settings shared by all users.
QString PublicSettingsFolder();
QString PublicDataFolder();
// <state>/Brightvale/Errors/ with a trailing separator; per user.
QString ErrorFolder();
// <cache>/quillmark, without a trailing separator: files the program made and
// can make again, each checked when read.
QString CacheFolder();
// The folder of the installed reference data (QUILLMARK_DATA_DIR, else the
// share folder next to the program, else the source tree's data folder).
QString ReferenceDataFolder();
// <data>/fonts: where fonts installed by the user live.
QString UserFontsFolder();
// Every folder the font system reads fonts from: the user's fonts folder,
// ~/.fonts and the folders fontconfig's configuration names. Whatever lies
// in or below one of them is an installed font for every program.
QStringList InstalledFontFolders();

// Creates aPath with its missing parents; the last component gets mode 0700
// and is refused when it is a symbolic link or not owned by the user.
bool EnsurePrivateFolder(const QString& aPath);

}  // namespace qm::platform
