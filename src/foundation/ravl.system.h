#pragma once
// The program's place in the system: its name, version and files, the folders
// of settings, data, fonts and error reports, the registry entries of the
// maker's products, file replacement and the launching of documents and
// programs. Other units never build these paths themselves.
#include <QString>
#include <QStringList>
#include <Qt>

#include <cstdint>

#include "foundation/utils.exceptions.h"
#include "foundation/utils.format.h"
#include "platform/registryvalues.h"

namespace qm {

class TMemoryStream;

QM_DECLARE_EXCEPTION(EFileNotFoundException, Exception)
QM_DECLARE_EXCEPTION(EInOutError, Exception)

class TSystemUtils {
 public:
  TSystemUtils() = delete;

  // Identity.
  static QString AppName();  // "Quillmark"
  static QString AppVersion();  // "16.0.0.0"
  static void AppVersion(int& aMajor, int& aMinor, int& aBuild);
  static QString AppNameVersion();  // "Quillmark 16" or "Quillmark 16.2"
  static QString AppNameVersion(int aMajor, int aMinor);
  // The version of the program file; false for any other file (only the
  // program carries version information here).
  static bool GetFileVersionEx(const QString& AFileName, int& AMajor, int& AMinor, int& ARelease, int& ABuild);
  static QString ModuleHash();  // MD5 of the program file, lower-case hex
  static QString FileMD5(const QString& aFileName);
  static TDateTime LinkerTimestamp();  // when the program file was linked
  static QString GetOSPlatform();
  static QString GetOSArchitecture();
  static bool IncludesCtrlCommand(Qt::KeyboardModifiers aShift);

  // The program's files and command line.
  static QString AppFileName();
  static QString AppPath();  // with a trailing separator
  static QString ModuleFileName();
  static int ParamCount();
  static QString ParamStr(int aIndex);

  // Folders (without a trailing separator unless stated).
  static QString GetUserAppDataFolder();
  static QString GetProductDataFolder();
  static QString GetSettingsFolder();
  static QString GetPublicPath();
  static QString GetPublicSettingsFolder();
  static QString ErrorFolder();  // with a trailing separator; per user, mode 0700 once created
  static QString FontsFolderEx();
  static QString PersonalFontsFolder();
  static QString GetWindowsDirectory();
  static QString GetSystemDirectory();

  // Installed products, from the machine's registry ("Path" values).
  static QString GetQuillmarkExeFileName();
  static QString GetLettercaseExeFileName();

  // Data files.
  static bool GetAppResourceFolder(const QString& aFolder, QString& aPath);
  static bool GetBestSourceDataFolder(const QString& aFolder, QString& aPath);
  static bool GetBestSourceDataPath(const QString& aFolder, const QString& aFileName, QString& aPath);
  static bool GetBestDataPath(const QString& aFolder, const QString& aFileName, QString& aPath);
  static bool GetDataPath(const QString& aFolder, const QString& aFileName, QString& aPath, bool aCheck);

  // Fonts folders.
  static QString FontsFolderPath(const QString& aFileName);
  static bool InFontsFolder(const QString& aFolder);
  static QString ExcludeFontsFolder(const QString& aValue);
  static QString IncludeFontsFolder(const QString& aValue);

  // Files.
  static QString GetValidFileName(const QString& aFileName);
  static int64_t GetFileSize(const QString& aFileName);
  static QString ForceUniqueFileName(const QString& aFileName);
  static QString ExtractFileNameFromURL(const QString& aURL);
  static bool TryGetTempFileName(QString& aFileName);
  // Raises EInOutError with the system's message.
  static void DeleteFile(const QString& aPath);
  static bool TryDeleteFile(const QString& aPath);
  // Five tries 100..500 ms apart, then a last DeleteFile that raises.
  static void DeleteFileEx(const QString& aPath);
  // Moves aFrom over aTo. Either aTo is replaced as a whole or, when that
  // fails, it keeps its old content: it is never left truncated or missing.
  static void ReplaceFile(const QString& aFrom, const QString& aTo);
  static void ReplaceFileEx(const QString& aFrom, const QString& aTo);

  // Registry values (binary).
  static bool GetRegValue(platform::TRegistryRoot aRootKey, const QString& aBaseRegKey, const QString& aRegName,
                          TMemoryStream& aStream);
  static bool SetRegValue(platform::TRegistryRoot aRootKey, const QString& aBaseRegKey, const QString& aRegName,
                          TMemoryStream& aStream);

  // Launching. Failures of LaunchExternal are told to the user, never raised.
  static bool LaunchFile(const QString& aFilePath);
  static bool ExecuteApplication(const QString& aFilePath, const QString& aParams);
  static void LaunchExternal(const QString& aFileName,
                             const QString& aTitle = QStringLiteral("external application"));
  static void LaunchCharMap();
  static void LaunchWindowsFontsFolder();
  static void LaunchLettercase();
  static void OpenUserManualPDF();

  // How LaunchExternal tells the user (the widget layer installs an error box).
  using TMessageHook = void (*)(const QString& aMessage);
  static void SetMessageHook(TMessageHook aHook);
};

}  // namespace qm
