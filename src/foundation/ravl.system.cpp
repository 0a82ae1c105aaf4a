/*
 * Answers where the running program lives, which version it is and where its data lies, and does
 * the file, registry and launching work built on those answers. The program path comes from Qt
 * once the application object exists and from /proc/self/exe before that, so callers need not wait
 * for start-up to finish. Searches for data files try their folders in a fixed order and leave the
 * last path tried in the output. File replacement passes through one shared move helper, and
 * failed launches end in a message hook, which falls back to the log until one is set.
 */
#include "foundation/ravl.system.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSysInfo>
#include <QTemporaryFile>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include "foundation/classes.streams.h"
#include "foundation/utils.common.h"
#include "foundation/utils.crashinfo.h"
#include "foundation/utils.safefile.h"
#include "platform/folders.h"
#include "platform/launcher.h"
#include "foundation/utils.localzone.h"

namespace qm {

namespace {

// The project's version, from the build (CMake's project version).
constexpr int cVersionMajor = QM_VERSION_MAJOR;
constexpr int cVersionMinor = QM_VERSION_MINOR;
constexpr int cVersionRelease = QM_VERSION_RELEASE;
constexpr int cVersionBuild = QM_VERSION_BUILD;

// Shared by the whole process and atomic, so it can be set on one thread while another reports a
// failure. Null means that messages go to the log.
std::atomic<TSystemUtils::TMessageHook> gMessageHook{nullptr};

// How long the desktop's opener may take to say it found no program.
constexpr double kOpenerGivesUpSeconds = 10;

// Takes the error number as an argument so that callers can save errno before other calls change
// it.
QString SystemErrorText(int aError) {
  char buffer[256] = {0};
  // The GNU variant answers a pointer that may or may not be the buffer.
  const char* text = strerror_r(aError, buffer, sizeof(buffer));
  // The conversion copies the text, so the result stays valid after the local buffer is gone.
  return QString::fromLocal8Bit(text);
}

// Adds a slash only where there is none, so applying it twice changes nothing. An empty path
// becomes "/", the root, which is why Join tests for an empty folder first.
QString WithTrailingSeparator(const QString& aPath) {
  return aPath.endsWith(QLatin1Char('/')) ? aPath : aPath + QLatin1Char('/');
}

// Joins with exactly one added slash at most: "/a" and "b" give "/a/b", as do "/a/" and "b". An
// empty folder leaves the name relative instead of moving it to the root.
QString Join(const QString& aFolder, const QString& aName) {
  if (aFolder.isEmpty()) return aName;
  return WithTrailingSeparator(aFolder) + aName;
}

// Also used while the program is statically initialised.
TDateTime ToDateTime(const QDateTime& aTime) { return crashinfo::DateTimeOf(aTime); }

void ShowMessage(const QString& aMessage) {
  // The pointer is loaded once into a local, so the hook that was tested is the hook that is
  // called, even if another thread changes it in between.
  if (TSystemUtils::TMessageHook hook = gMessageHook.load())
    hook(aMessage);
  else
    qWarning("%s", qUtf8Printable(aMessage));
}

// Folders usually carry the execute bit as well, so the test for a regular file is needed to keep
// them from being started as programs.
bool IsExecutableFile(const QString& aPath) {
  const QFileInfo info(aPath);
  return info.isFile() && info.isExecutable();
}

// The one way a file is moved over another: an atomic rename, or across file
// systems a complete copy renamed into place.
void MoveOver(const QString& aFrom, const QString& aTo) {
  // On one file system rename swaps the target in a single step, so a reader sees either the old
  // file or the new one. The names are encoded to the bytes the file system uses.
  if (::rename(QFile::encodeName(aFrom).constData(), QFile::encodeName(aTo).constData()) == 0) return;
  // Saved at once, because the calls that follow may overwrite errno.
  const int error = errno;
  // EXDEV means that source and target lie on different file systems, the one case a copy can
  // solve. Other errors, such as a denied permission, are raised without trying the copy.
  if (error != EXDEV) throw EInOutError(SystemErrorText(error));
  // The moved file keeps its own mode, as a rename would.
  try {
    CopyFileSafely(aFrom, aTo, TCopyPermissions::cpSource);
  } catch (const EFileStreamError& e) {
    // Turned into the type the rename branch raises, so callers handle one exception for both ways
    // of moving. The source is still in place here, as it is unlinked only after a complete copy.
    throw EInOutError(e.Message());
  }
  ::unlink(QFile::encodeName(aFrom).constData());
}

// Walks the keys in order and takes the first whose "Path" value is not blank, so earlier keys
// win. The result is folder plus file name, made absolute and cleaned, but the file itself is not
// checked: callers must test that it exists. Empty means that no key had a path.
QString InstalledProgram(const QStringList& aKeys, const QString& aFile) {
  for (const QString& key : aKeys) {
    QString path;
    if (platform::ReadRegistryText(platform::TRegistryRoot::rrLocalMachine, key, QStringLiteral("Path"), path) &&
        !Trim(path).isEmpty())
      return QDir::cleanPath(QFileInfo(Join(Trim(path), aFile)).absoluteFilePath());
  }
  return QString();
}

// Qt can give the arguments only once its application object exists. Before that they are read
// from the kernel's record of the process, and a failure to open it gives an empty list.
QStringList CommandLine() {
  if (QCoreApplication::instance()) return QCoreApplication::arguments();
  QFile file(QStringLiteral("/proc/self/cmdline"));
  QStringList result;
  if (!file.open(QIODevice::ReadOnly)) return result;
  // The kernel ends each argument with a zero byte, so splitting leaves an empty piece after the
  // last one, which must not become an argument.
  for (const QByteArray& part : file.readAll().split('\0'))
    if (!part.isEmpty()) result.append(QString::fromLocal8Bit(part));
  return result;
}

}  // namespace

// --- identity ---------------------------------------------------------------

QString TSystemUtils::AppName() { return QStringLiteral("Quillmark"); }

// Gives all four numbers, or the fixed text "16.0" when the version cannot be read, for instance
// because the program's path no longer resolves to a file.
QString TSystemUtils::AppVersion() {
  int major = 0, minor = 0, release = 0, build = 0;
  if (!GetFileVersionEx(AppFileName(), major, minor, release, build)) return QStringLiteral("16.0");
  return SafeFormat(QStringLiteral("%d.%d.%d.%d"), {major, minor, release, build});
}

// Sets all three outputs in either case, so callers need no check for failure. The release number
// is read because the call below demands it, but it is not handed on.
void TSystemUtils::AppVersion(int& aMajor, int& aMinor, int& aBuild) {
  int release = 0;
  if (!GetFileVersionEx(AppFileName(), aMajor, aMinor, release, aBuild)) {
    aMajor = 16;
    aMinor = 0;
    aBuild = 0;
  }
}

QString TSystemUtils::AppNameVersion() {
  int major = 0, minor = 0, build = 0;
  AppVersion(major, minor, build);
  return AppNameVersion(major, minor);
}

QString TSystemUtils::AppNameVersion(int aMajor, int aMinor) {
  if (aMinor != 0) return SafeFormat(QStringLiteral("%s %d.%d"), {AppName(), aMajor, aMinor});
  return SafeFormat(QStringLiteral("%s %d"), {AppName(), aMajor});
}

// Leaves the outputs untouched when it answers false, so a caller must set its own defaults, as
// both forms of AppVersion do.
bool TSystemUtils::GetFileVersionEx(const QString& AFileName, int& AMajor, int& AMinor, int& ARelease, int& ABuild) {
  // Canonical paths resolve symbolic links, so the program is recognised through a link to it as
  // well. A missing file gives an empty path, and the test for empty keeps two missing files from
  // counting as equal.
  const QString file = QFileInfo(AFileName).canonicalFilePath();
  if (file.isEmpty() || file != QFileInfo(AppFileName()).canonicalFilePath()) return false;
  AMajor = cVersionMajor;
  AMinor = cVersionMinor;
  ARelease = cVersionRelease;
  ABuild = cVersionBuild;
  return true;
}

// An empty result means that the file could not be opened. An empty file still gives a full hash
// of 32 digits, so the two cases can be told apart.
QString TSystemUtils::FileMD5(const QString& aFileName) {
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly)) return QString();
  QCryptographicHash hash(QCryptographicHash::Md5);
  char buffer[4096];
  for (;;) {
    // Read in pieces of 4096 bytes, so memory use does not grow with the file: 10000 bytes from a
    // plain file take reads of 4096, 4096 and 1808, then one of 0 that ends the loop.
    const qint64 n = file.read(buffer, sizeof(buffer));
    if (n <= 0) break;
    hash.addData(QByteArrayView(buffer, n));
  }
  return QString::fromLatin1(hash.result().toHex());
}

// Hashes the file on the first call and keeps the result for the life of the process. The language
// makes this first run thread-safe, and other threads that call meanwhile wait for it.
QString TSystemUtils::ModuleHash() {
  // The program file does not change while it runs.
  static const QString hash = FileMD5(ModuleFileName());
  return hash;
}

// Reads the modification time of the program file, so copying or touching the file can change the
// answer. The value is converted from UTC to local time, and 0 means that the file could not be
// examined.
TDateTime TSystemUtils::LinkerTimestamp() {
  struct stat st {};
  if (::stat(QFile::encodeName(AppFileName()).constData(), &st) != 0) return 0;
  return ToDateTime(ToLocalZone(QDateTime::fromSecsSinceEpoch(st.st_mtime, Qt::UTC)));
}

// Decided when the program is built, not when it runs. Android must be tested before Linux,
// because Qt defines the Linux macro on Android too and the order would otherwise hide it.
QString TSystemUtils::GetOSPlatform() {
#if defined(Q_OS_ANDROID)
  return QStringLiteral("android");
#elif defined(Q_OS_LINUX)
  return QStringLiteral("linux");
#elif defined(Q_OS_MACOS)
  return QStringLiteral("macos");
#elif defined(Q_OS_IOS)
  return QStringLiteral("ios");
#elif defined(Q_OS_WIN)
  return QStringLiteral("windows");
#else
  return QStringLiteral("unknown");
#endif
}

// Maps Qt's processor names to the shorter ones used here, so "x86_64" becomes "x64". It asks for
// the processor of the running machine, which can differ from the one the program was built for.
QString TSystemUtils::GetOSArchitecture() {
  const QString arch = QSysInfo::currentCpuArchitecture();
  if (arch == QLatin1String("x86_64")) return QStringLiteral("x64");
  if (arch == QLatin1String("i386")) return QStringLiteral("x86");
  if (arch == QLatin1String("arm64")) return QStringLiteral("arm64");
  if (arch == QLatin1String("arm")) return QStringLiteral("arm32");
  return QStringLiteral("unknown");
}

// On macOS Qt reports the Command key as ControlModifier by default, so one test serves both
// keyboards.
bool TSystemUtils::IncludesCtrlCommand(Qt::KeyboardModifiers aShift) { return aShift.testFlag(Qt::ControlModifier); }

// --- program files ----------------------------------------------------------

QString TSystemUtils::AppFileName() {
  // Qt's path functions need the application object, so the test keeps early callers, such as
  // static initialisers, on the /proc route below.
  if (QCoreApplication::instance()) {
    const QString path = QCoreApplication::applicationFilePath();
    if (!path.isEmpty()) return path;
  }
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

QString TSystemUtils::AppPath() { return WithTrailingSeparator(QFileInfo(AppFileName()).absolutePath()); }

// Asks the kernel directly, whether or not Qt is running, and resolves links to the real file.
QString TSystemUtils::ModuleFileName() { return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath(); }

// Leaves out the program itself, so "prog a b" gives 2. The lower bound of 0 matters when the
// command line could not be read: an empty list would otherwise give -1.
int TSystemUtils::ParamCount() { return std::max<int>(0, static_cast<int>(CommandLine().size()) - 1); }

// Index 0 gives the path of the program file, not the name it was called by. An index outside the
// list gives an empty string.
QString TSystemUtils::ParamStr(int aIndex) {
  if (aIndex == 0) return AppFileName();
  return CommandLine().value(aIndex);
}

// --- folders ----------------------------------------------------------------

QString TSystemUtils::GetUserAppDataFolder() { return platform::ConfigHome(); }
// Product data and settings share one folder, so file names must not clash between the two.
QString TSystemUtils::GetProductDataFolder() { return platform::SettingsFolder(); }
QString TSystemUtils::GetSettingsFolder() { return platform::SettingsFolder(); }
QString TSystemUtils::GetPublicPath() { return platform::PublicDataFolder(); }
QString TSystemUtils::GetPublicSettingsFolder() { return platform::PublicSettingsFolder(); }
QString TSystemUtils::ErrorFolder() { return platform::ErrorFolder(); }
QString TSystemUtils::FontsFolderEx() { return platform::UserFontsFolder(); }
QString TSystemUtils::PersonalFontsFolder() { return platform::DocumentsDir() + QStringLiteral("/Fonts"); }
// There is no Windows or system folder here; callers treat empty as absent.
QString TSystemUtils::GetWindowsDirectory() { return QString(); }
QString TSystemUtils::GetSystemDirectory() { return QString(); }

// The second lookup, with another key and another file name, runs only when neither of the first
// two keys has a path.
QString TSystemUtils::GetQuillmarkExeFileName() {
  QString result = InstalledProgram(
      {QStringLiteral("\\SOFTWARE\\Brightvale\\Quillmark"), QStringLiteral("\\SOFTWARE\\Brightvale\\Quillmark\\Settings")},
      QStringLiteral("Quillmark"));
  if (result.isEmpty())
    result = InstalledProgram({QStringLiteral("\\SOFTWARE\\Brightvale\\Quill Mark\\Settings")}, QStringLiteral("qmp5"));
  return result;
}

QString TSystemUtils::GetLettercaseExeFileName() {
  return InstalledProgram({QStringLiteral("\\SOFTWARE\\Brightvale\\Lettercase"),
                           QStringLiteral("\\SOFTWARE\\Brightvale\\Lettercase\\Settings")},
                          QStringLiteral("Lettercase"));
}

// --- data files -------------------------------------------------------------

bool TSystemUtils::GetAppResourceFolder(const QString& aFolder, QString& aPath) {
  aPath = Join(platform::ReferenceDataFolder(), aFolder);
  return QFileInfo(aPath).isDir();
}

// Prefers the program's own reference data and turns to the folder of the installed product only
// when that is absent. With no installed product the output still holds the first path tried.
bool TSystemUtils::GetBestSourceDataFolder(const QString& aFolder, QString& aPath) {
  if (GetAppResourceFolder(aFolder, aPath)) return true;
  const QString installed = GetQuillmarkExeFileName();
  if (installed.isEmpty()) return false;
  aPath = Join(QFileInfo(installed).absolutePath(), aFolder);
  return QFileInfo(aPath).isDir();
}

// Follows the same order as GetBestSourceDataFolder, but for one file: a reference folder that
// lacks the file does not stop the search.
bool TSystemUtils::GetBestSourceDataPath(const QString& aFolder, const QString& aFileName, QString& aPath) {
  aPath = Join(Join(platform::ReferenceDataFolder(), aFolder), aFileName);
  if (QFileInfo(aPath).isFile()) return true;
  const QString installed = GetQuillmarkExeFileName();
  if (installed.isEmpty()) return false;
  aPath = Join(Join(QFileInfo(installed).absolutePath(), aFolder), aFileName);
  return QFileInfo(aPath).isFile();
}

// Looks in the settings folder first, so a file there takes precedence over the one supplied with
// the program.
bool TSystemUtils::GetBestDataPath(const QString& aFolder, const QString& aFileName, QString& aPath) {
  aPath = Join(Join(GetSettingsFolder(), aFolder), aFileName);
  if (QFileInfo(aPath).isFile()) return true;
  return GetBestSourceDataPath(aFolder, aFileName, aPath);
}

// Creates the folder when needed, so the path can be used for writing. With aCheck false, true
// means only that the folder is there; with aCheck true the file must exist too. An empty path
// means that the folder could not be made.
bool TSystemUtils::GetDataPath(const QString& aFolder, const QString& aFileName, QString& aPath, bool aCheck) {
  const QString folder = Join(GetSettingsFolder(), aFolder);
  if (!QDir().mkpath(folder)) {
    aPath.clear();
    return false;
  }
  aPath = Join(folder, aFileName);
  return aCheck ? QFileInfo(aPath).isFile() : true;
}

// --- fonts folders ----------------------------------------------------------

QString TSystemUtils::FontsFolderPath(const QString& aFileName) { return Join(FontsFolderEx(), aFileName); }

bool TSystemUtils::InFontsFolder(const QString& aFolder) {
  // What lies in a folder the font system reads is installed for every
  // program, so nothing is exported or saved there. The personal fonts
  // folder is no such folder: it is where exports go.
  const QLocale locale;
  // Both sides end in a slash before they are compared, so with "/x/fonts" in the list,
  // "/x/fonts/a" matches but "/x/fonts2" does not. Upper case on both sides makes the test ignore
  // case.
  const QString folder = locale.toUpper(WithTrailingSeparator(aFolder));
  for (const QString& fonts : platform::InstalledFontFolders())
    if (!fonts.isEmpty() && folder.startsWith(locale.toUpper(WithTrailingSeparator(fonts)))) return true;
  return false;
}

// Shortens a path to its bare name only when the file lies directly in the user's fonts folder. A
// file in a subfolder keeps its full path, as does one elsewhere.
QString TSystemUtils::ExcludeFontsFolder(const QString& aValue) {
  const QString fonts = FontsFolderEx();
  if (fonts.isEmpty()) return aValue;
  const int slash = static_cast<int>(aValue.lastIndexOf(QLatin1Char('/')));
  if (slash < 0) return aValue;
  if (aValue.left(slash + 1).compare(WithTrailingSeparator(fonts), Qt::CaseInsensitive) == 0)
    return aValue.mid(slash + 1);
  return aValue;
}

// The counterpart of ExcludeFontsFolder: a relative name gets the fonts folder put in front, and
// an absolute path is kept. A blank value gets no folder, so it cannot turn into the folder
// itself.
QString TSystemUtils::IncludeFontsFolder(const QString& aValue) {
  QString result = aValue;
  if (!Trim(aValue).isEmpty() && !QDir::isAbsolutePath(aValue)) result = WithTrailingSeparator(FontsFolderEx()) + aValue;
  return TrimRight(result);
}

// --- files ------------------------------------------------------------------

QString TSystemUtils::GetValidFileName(const QString& aFileName) { return SanitizeFileName(aFileName); }

int64_t TSystemUtils::GetFileSize(const QString& aFileName) {
  struct stat st {};
  // Answers -1 for failure, since 0 is the size of a real, empty file.
  if (aFileName.isEmpty() || ::stat(QFile::encodeName(aFileName).constData(), &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

// Only finds a free name and does not create the file, so the name is free just at the moment of
// the test.
QString TSystemUtils::ForceUniqueFileName(const QString& aFileName) {
  if (!QFileInfo::exists(aFileName)) return aFileName;
  const int slash = static_cast<int>(aFileName.lastIndexOf(QLatin1Char('/')));
  const int dot = static_cast<int>(aFileName.lastIndexOf(QLatin1Char('.')));
  // The dot must come after the first character of the name. In "/a.b/c" it belongs to the folder
  // and in "/a/.x" it starts the name, so neither has an extension and the number goes at the end.
  const bool hasExtension = dot > slash + 1;
  const QString stem = hasExtension ? aFileName.left(dot) : aFileName;
  const QString extension = hasExtension ? aFileName.mid(dot) : QString();
  for (int n = 1;; ++n) {
    // With "/a/b.ttf" taken, the loop tries "/a/b(1).ttf", then "/a/b(2).ttf", keeping the
    // extension last so the file type stays recognisable.
    const QString candidate = stem + QLatin1Char('(') + QString::number(n) + QLatin1Char(')') + extension;
    if (!QFileInfo::exists(candidate)) return candidate;
  }
}

QString TSystemUtils::ExtractFileNameFromURL(const QString& aURL) {
  const int slash = static_cast<int>(aURL.lastIndexOf(QLatin1Char('/')));
  return slash < 0 ? aURL : aURL.mid(slash + 1);
}

bool TSystemUtils::TryGetTempFileName(QString& aFileName) {
  QTemporaryFile file(QDir::tempPath() + QStringLiteral("/QuillmarkXXXXXX.tmp"));
  // The file must outlive this object: it is created here to hold the name, and the caller has to
  // delete it.
  file.setAutoRemove(false);
  if (!file.open()) {
    aFileName.clear();
    return false;
  }
  aFileName = file.fileName();
  return true;
}

void TSystemUtils::DeleteFile(const QString& aPath) {
  if (::unlink(QFile::encodeName(aPath).constData()) != 0)
    throw EInOutError(SystemErrorText(errno) + QStringLiteral(": \"") + aPath + QLatin1Char('"'));
}

// A file that is already missing counts as a failure too, because unlink reports an error for it.
bool TSystemUtils::TryDeleteFile(const QString& aPath) {
  return !aPath.isEmpty() && ::unlink(QFile::encodeName(aPath).constData()) == 0;
}

void TSystemUtils::DeleteFileEx(const QString& aPath) {
  for (int attempt = 1; attempt <= 5; ++attempt) {
    if (TryDeleteFile(aPath)) return;
    // Blocks the calling thread for 100, 200, 300, 400 and 500 ms in turn, so up to 1.5 seconds
    // pass before the last try.
    std::this_thread::sleep_for(std::chrono::milliseconds(100 * attempt));
  }
  DeleteFile(aPath);
}

void TSystemUtils::ReplaceFile(const QString& aFrom, const QString& aTo) {
  if (!QFileInfo::exists(aFrom)) throw EFileNotFoundException(QStringLiteral("The specified file was not found"));
  MoveOver(aFrom, aTo);
}

// Does the same as ReplaceFile, but adds both paths to the message. A failed move reaches the
// caller as a plain Exception, with the original class named in the text; a missing source keeps
// its own type, since it is raised before the try block.
void TSystemUtils::ReplaceFileEx(const QString& aFrom, const QString& aTo) {
  if (!QFileInfo::exists(aFrom)) throw EFileNotFoundException(QStringLiteral("The specified file was not found"));
  try {
    MoveOver(aFrom, aTo);
  } catch (const Exception& e) {
    throw Exception(QString::fromLatin1(e.ClassName()) + QStringLiteral(": ") + e.Message() +
                    QStringLiteral("\r\nMove source: [") + aFrom + QStringLiteral("]\r\nMove destination: [") + aTo +
                    QLatin1Char(']'));
  }
}

// --- registry ---------------------------------------------------------------

bool TSystemUtils::GetRegValue(platform::TRegistryRoot aRootKey, const QString& aBaseRegKey, const QString& aRegName,
                               TMemoryStream& aStream) {
  // Cleared before reading, so a failed read leaves an empty stream and not the caller's old data.
  aStream.Clear();
  QByteArray data;
  if (!platform::ReadRegistryBinary(aRootKey, aBaseRegKey, aRegName, data)) return false;
  aStream.SetBytes(data);
  return true;
}

bool TSystemUtils::SetRegValue(platform::TRegistryRoot aRootKey, const QString& aBaseRegKey, const QString& aRegName,
                               TMemoryStream& aStream) {
  return platform::WriteRegistryBinary(aRootKey, aBaseRegKey, aRegName, aStream.Bytes());
}

// --- launching --------------------------------------------------------------

bool TSystemUtils::LaunchFile(const QString& aFilePath) { return platform::OpenWithDesktop(aFilePath); }

bool TSystemUtils::ExecuteApplication(const QString& aFilePath, const QString& aParams) {
  // Parameters are split into a list and passed to the program only when the file is itself
  // executable.
  if (IsExecutableFile(aFilePath)) return platform::StartProgram(aFilePath, platform::SplitParameters(aParams));
  // A document cannot take parameters through the desktop's opener.
  if (!Trim(aParams).isEmpty()) return false;
  return platform::OpenWithDesktop(aFilePath);
}

void TSystemUtils::LaunchExternal(const QString& aFileName, const QString& aTitle) {
  // A bare name (a program that is not installed, say) is never looked for in
  // the current folder, where anyone could have left a file of that name.
  const QFileInfo info(aFileName);
  if (!aFileName.isEmpty() && info.isAbsolute() && info.exists()) {
    const bool started = IsExecutableFile(aFileName) ? platform::StartProgram(aFileName, {}) : LaunchFile(aFileName);
    if (!started) ShowMessage(SafeFormat(QStringLiteral("Can not open %s."), {aTitle}));
  } else {
    ShowMessage(SafeFormat(QStringLiteral("Can not open %s. File not found. %s"), {aTitle, aFileName}));
  }
}

void TSystemUtils::LaunchCharMap() {
  // The desktop's character map, whichever is installed.
  QString program;
  for (const char* name : {"gucharmap", "gnome-characters", "kcharselect"}) {
    program = platform::FindProgram(QString::fromLatin1(name));
    if (!program.isEmpty()) break;
  }
  // The bare name is not absolute, so LaunchExternal does not start it but tells the user that it
  // was not found.
  LaunchExternal(program.isEmpty() ? QStringLiteral("gucharmap") : program, QStringLiteral("the character map"));
}

void TSystemUtils::LaunchWindowsFontsFolder() {
  const QString folder = FontsFolderEx();
  // Created first, so that the file manager has a folder to open even before any font was
  // installed.
  QDir().mkpath(folder);
  // Said as a missing program is said: else only the opener's own output
  // would tell. An opener that gives up does so at once; one that ends
  // later ended a file manager the user saw.
  const QString message =
      SafeFormat(QStringLiteral("Can not open the fonts folder %s: no file manager could be started."), {folder});
  // Two failures are covered: the opener does not start, which the result tells at once, or it
  // starts and ends with an error, which the callback tells later. The message is captured by
  // value because this method has returned by then.
  const bool started = platform::OpenWithDesktop(folder, [message](int aStatus, double aSeconds) {
    // Status 3 after 0.2 seconds is reported; status 3 after 40 seconds is not, and neither is
    // status 0.
    if (aStatus == 0 || aSeconds > kOpenerGivesUpSeconds) return;
    if (QCoreApplication* app = QCoreApplication::instance())
      QMetaObject::invokeMethod(app, [message] { ShowMessage(message); }, Qt::QueuedConnection);
  });
  if (!started) ShowMessage(message);
}

void TSystemUtils::LaunchLettercase() { LaunchExternal(GetLettercaseExeFileName(), QStringLiteral("Lettercase")); }

void TSystemUtils::OpenUserManualPDF() {
  // Installed beside the help pages it is made from; else beside the program.
  QString path;
  if (!GetBestSourceDataPath(QStringLiteral("Help"), QStringLiteral("QuillmarkManual.pdf"), path))
    path = AppPath() + QStringLiteral("QuillmarkManual.pdf");
  // LaunchExternal checks that the file exists, so a manual found in neither place ends in a
  // message with the last path.
  LaunchExternal(path, QStringLiteral("user manual"));
}

// Null restores the log output. The hook is a plain function pointer, so it cannot carry state,
// and it runs on whichever thread reports the failure.
void TSystemUtils::SetMessageHook(TMessageHook aHook) { gMessageHook.store(aHook); }

}  // namespace qm
