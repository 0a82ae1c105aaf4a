// The program's place in the system: names, folders, data paths, file
// replacement, registry values and launching.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <sys/stat.h>

#include "foundation/classes.streams.h"
#include "foundation/ravl.system.h"
#include "foundation/threading.threadex.h"
#include "platform/launcher.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

// QFile does not create folders, so they are made first. An existing file is overwritten. The file
// is closed on return, so callers can read it or move it at once. A failed ASSERT leaves this
// helper but not the test that called it.
void WriteMakingFolders(const QString& aPath, const QByteArray& aData) {
  QDir().mkpath(QFileInfo(aPath).absolutePath());
  QFile file(aPath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(aData);
}

// The marker text keeps a file that can't be opened apart from an empty one, so comparing contents
// also checks that the file is there.
QByteArray ReadOrMissing(const QString& aPath) {
  QFile file(aPath);
  if (!file.open(QIODevice::ReadOnly)) return "<missing>";
  return file.readAll();
}

// A folder of its own for every XDG variable the system utilities read.
class SystemUtils : public ::testing::Test {
 protected:
  // Must stay the first member: the ones below build their values from its path, and members are
  // initialised in the order of declaration. It is also destroyed last, so the folder outlives
  // them.
  QTemporaryDir fDir;
  qmtest::ScopedEnv fConfig{"XDG_CONFIG_HOME", fDir.path() + "/config"};
  qmtest::ScopedEnv fData{"XDG_DATA_HOME", fDir.path() + "/data"};
  qmtest::ScopedEnv fDocuments{"XDG_DOCUMENTS_DIR", fDir.path() + "/docs"};
  qmtest::ScopedEnv fMachine{"XDG_CONFIG_DIRS", fDir.path() + "/etc"};
  qmtest::ScopedEnv fReference{"QUILLMARK_DATA_DIR", fDir.path() + "/installed"};
};

}  // namespace

TEST(SystemIdentity, NameVersionAndPlatform) {
  struct Case {
    int major, minor;
    const char* expected;
  };
  // A minor version of 0 is left out, and 10 is written in full, not shortened to 1.
  for (const Case& c : {Case{16, 0, "Quillmark 16"}, Case{16, 2, "Quillmark 16.2"}, Case{17, 10, "Quillmark 17.10"}})
    EXPECT_EQ(TSystemUtils::AppNameVersion(c.major, c.minor), c.expected);
  EXPECT_EQ(TSystemUtils::AppNameVersion(), "Quillmark 16");
  EXPECT_EQ(TSystemUtils::AppVersion(), "16.0.0.0");
  int major = 0, minor = 0, release = 0, build = 0;
  EXPECT_FALSE(TSystemUtils::GetFileVersionEx("/bin/sh", major, minor, release, build));
  EXPECT_EQ(TSystemUtils::GetOSPlatform(), "linux");
  // Other modifiers held together with Ctrl do not matter.
  EXPECT_TRUE(TSystemUtils::IncludesCtrlCommand(Qt::ControlModifier | Qt::ShiftModifier));
  EXPECT_FALSE(TSystemUtils::IncludesCtrlCommand(Qt::AltModifier));
  EXPECT_TRUE(TSystemUtils::AppPath().endsWith('/'));
  EXPECT_EQ(TSystemUtils::ModuleHash().size(), 32);
  // Comparing the hash with its own lower-case form checks the case of the letters without fixing
  // a value that would change with the program file.
  EXPECT_EQ(TSystemUtils::ModuleHash(), TSystemUtils::ModuleHash().toLower());
}

TEST(SystemFiles, NamesOfFilesAndAddresses) {
  QTemporaryDir dir;
  WriteMakingFolders(dir.path() + "/a.ttf", "x");
  WriteMakingFolders(dir.path() + "/a(1).ttf", "x");
  // a.ttf and a(1).ttf are both taken, so the counter goes on to 2. The number is placed before
  // the extension, or at the end when the name has none, as with noext below.
  EXPECT_EQ(TSystemUtils::ForceUniqueFileName(dir.path() + "/a.ttf"), dir.path() + "/a(2).ttf");
  EXPECT_EQ(TSystemUtils::ForceUniqueFileName(dir.path() + "/b.ttf"), dir.path() + "/b.ttf");
  WriteMakingFolders(dir.path() + "/noext", "x");
  EXPECT_EQ(TSystemUtils::ForceUniqueFileName(dir.path() + "/noext"), dir.path() + "/noext(1)");

  EXPECT_EQ(TSystemUtils::ExtractFileNameFromURL("https://host/path/font.woff2"), "font.woff2");
  EXPECT_EQ(TSystemUtils::ExtractFileNameFromURL("font.woff2"), "font.woff2");
  EXPECT_EQ(TSystemUtils::GetFileSize(dir.path() + "/a.ttf"), 1);
  // -1 tells a missing file from an empty one, whose size is 0.
  EXPECT_EQ(TSystemUtils::GetFileSize(dir.path() + "/missing"), -1);

  QString temp;
  // The call creates the file and leaves it empty, so the name is already taken on disk and the
  // caller has to delete it.
  ASSERT_TRUE(TSystemUtils::TryGetTempFileName(temp));
  EXPECT_TRUE(QFileInfo(temp).isFile());
  EXPECT_EQ(QFileInfo(temp).size(), 0);
  TSystemUtils::DeleteFile(temp);
  // The file is gone by now, which shows the difference between the two calls: the Try form
  // answers false, the plain one raises.
  EXPECT_FALSE(TSystemUtils::TryDeleteFile(temp));
  EXPECT_THROW(TSystemUtils::DeleteFile(temp), EInOutError);
}

TEST(SystemFiles, DeleteFileExGivesUpWithTheSystemError) {
  QTemporaryDir dir;
  // A try block instead of EXPECT_THROW, because the message is checked too. FAIL returns from the
  // test, so it is reached when nothing was raised.
  try {
    TSystemUtils::DeleteFileEx(dir.path() + "/never-there");
    FAIL() << "should raise";
  } catch (const EInOutError& e) {
    EXPECT_TRUE(e.Message().contains("never-there")) << e.Message().toStdString();
  }
}

TEST(SystemFiles, ReplaceFileExMovesTheNewFileOver) {
  QTemporaryDir dir;
  const QString from = dir.path() + "/font.ttf.new", to = dir.path() + "/font.ttf";
  WriteMakingFolders(from, "new content");
  WriteMakingFolders(to, "old content");
  TSystemUtils::ReplaceFileEx(from, to);
  EXPECT_EQ(ReadOrMissing(to), "new content");
  EXPECT_FALSE(QFileInfo::exists(from));

  // A missing source changes nothing.
  try {
    // The first call moved the source away, so the same call now runs without one.
    TSystemUtils::ReplaceFileEx(from, to);
    FAIL() << "should raise";
  } catch (const EFileNotFoundException& e) {
    EXPECT_EQ(e.Message(), "The specified file was not found");
  }
  EXPECT_EQ(ReadOrMissing(to), "new content");

  // A move that fails names both paths and leaves the target alone.
  WriteMakingFolders(from, "newer");
  // A file can't take the place of a folder that has something in it, so the move has to fail. The
  // file inside shows afterwards that the folder was not emptied.
  const QString folder = dir.path() + "/taken";
  WriteMakingFolders(folder + "/inside", "x");
  try {
    TSystemUtils::ReplaceFileEx(from, folder);
    FAIL() << "should raise";
  } catch (const Exception& e) {
    // The catch takes the base type, so the kind of error is checked through the class name at the
    // head of the message.
    EXPECT_TRUE(e.Message().startsWith("EInOutError: ")) << e.Message().toStdString();
    EXPECT_TRUE(e.Message().contains("\r\nMove source: [" + from + "]\r\nMove destination: [" + folder + "]"));
  }
  EXPECT_EQ(ReadOrMissing(folder + "/inside"), "x");
  EXPECT_EQ(ReadOrMissing(from), "newer");
}

TEST(SystemFiles, ReplaceAcrossFileSystemsNeverLeavesATruncatedTarget) {
  // /dev/shm and the build tree are on different file systems on most machines.
  QTemporaryDir local;
  QTemporaryDir shm("/dev/shm/qm-replace-XXXXXX");
  struct stat a {}, b {};
  // Different device numbers mean different file systems, where a rename is refused and the
  // content has to be copied. With a single file system the copying would not be tested, so the
  // test is skipped.
  if (!shm.isValid() || ::stat(QFile::encodeName(local.path()).constData(), &a) != 0 ||
      ::stat(QFile::encodeName(shm.path()).constData(), &b) != 0 || a.st_dev == b.st_dev)
    GTEST_SKIP() << "needs two file systems";

  const QString to = local.path() + "/project.qmp";
  const QByteArray old(100, 'o');
  WriteMakingFolders(to, old);
  const QString from = shm.path() + "/project.qmp.new";
  // Four times the limit set below, so the copy fails after it has begun and not at its first
  // byte.
  WriteMakingFolders(from, QByteArray(256 * 1024, 'n'));

  bool raised = false;
  {
    // The copy runs out of room half way: the user's file must stay as it was.
    qmtest::FileSizeLimit full(64 * 1024);
    try {
      TSystemUtils::ReplaceFileEx(from, to);
    } catch (const Exception&) {
      // The result is only noted here and checked after the block, so the checks run when the size
      // limit no longer applies.
      raised = true;
    }
  }
  EXPECT_TRUE(raised);
  EXPECT_EQ(ReadOrMissing(to), old);
  EXPECT_TRUE(QFileInfo::exists(from));
  // Hidden files are listed too, so a partial copy left beside the project under any name would
  // show up here.
  EXPECT_EQ(QDir(local.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"project.qmp"}));

  // With room enough the same move completes, and the moved file keeps its
  // own mode, as a rename within one file system would.
  ASSERT_EQ(::chmod(QFile::encodeName(from).constData(), 0600), 0);
  // The two files get different modes, so finding 0600 on the target afterwards proves that it
  // came from the moved file and not from the one it replaced.
  ASSERT_EQ(::chmod(QFile::encodeName(to).constData(), 0644), 0);
  TSystemUtils::ReplaceFile(from, to);
  EXPECT_EQ(ReadOrMissing(to), QByteArray(256 * 1024, 'n'));
  EXPECT_FALSE(QFileInfo::exists(from));
  struct stat moved {};
  ASSERT_EQ(::stat(QFile::encodeName(to).constData(), &moved), 0);
  // The mask drops the file type bits that st_mode also holds.
  EXPECT_EQ(moved.st_mode & 0777, 0600u);
}

TEST_F(SystemUtils, FoldersFollowTheEnvironment) {
  EXPECT_EQ(TSystemUtils::GetSettingsFolder(), fDir.path() + "/config/Brightvale/Quillmark/16.0");
  EXPECT_EQ(TSystemUtils::GetProductDataFolder(), TSystemUtils::GetSettingsFolder());
  EXPECT_EQ(TSystemUtils::FontsFolderEx(), fDir.path() + "/data/fonts");
  EXPECT_EQ(TSystemUtils::PersonalFontsFolder(), fDir.path() + "/docs/Fonts");
  EXPECT_TRUE(TSystemUtils::ErrorFolder().endsWith("/Brightvale/Errors/"));
}

TEST_F(SystemUtils, DataPathsPreferTheUsersCopy) {
  // At first just the installed copy exists, so it is the one found. The user's copy is written
  // later while this one stays, which makes the second lookup a real choice between the two.
  WriteMakingFolders(fDir.path() + "/installed/GlyphSets/latin.glyphset", "installed");
  QString path;
  ASSERT_TRUE(TSystemUtils::GetBestDataPath("GlyphSets", "latin.glyphset", path));
  EXPECT_EQ(path, fDir.path() + "/installed/GlyphSets/latin.glyphset");

  WriteMakingFolders(TSystemUtils::GetSettingsFolder() + "/GlyphSets/latin.glyphset", "mine");
  ASSERT_TRUE(TSystemUtils::GetBestDataPath("GlyphSets", "latin.glyphset", path));
  EXPECT_EQ(path, TSystemUtils::GetSettingsFolder() + "/GlyphSets/latin.glyphset");

  EXPECT_FALSE(TSystemUtils::GetBestDataPath("GlyphSets", "none.glyphset", path));
  EXPECT_TRUE(TSystemUtils::GetBestSourceDataFolder("GlyphSets", path));
  EXPECT_FALSE(TSystemUtils::GetAppResourceFolder("Missing", path));

  // GetDataPath makes the folder; aCheck asks for the file itself.
  EXPECT_TRUE(TSystemUtils::GetDataPath("Layouts", "layout.xml", path, false));
  EXPECT_TRUE(QFileInfo(TSystemUtils::GetSettingsFolder() + "/Layouts").isDir());
  EXPECT_FALSE(TSystemUtils::GetDataPath("Layouts", "layout.xml", path, true));
  // The path is filled in even though the call answered false, so a caller can learn where the
  // file would be.
  EXPECT_EQ(path, TSystemUtils::GetSettingsFolder() + "/Layouts/layout.xml");
}

TEST_F(SystemUtils, FontsFolderNames) {
  const QString fonts = TSystemUtils::FontsFolderEx();
  // The folders the font system reads, and below them, in any case; the
  // personal fonts folder, where exports go by default, is none of them.
  struct Case {
    QString Folder;
    bool Expected;
  } cases[] = {
      {fonts, true},
      {fonts.toUpper() + "/Sub/Dir", true},
      {QDir::homePath() + "/.fonts", true},
      {QString("/usr/share/fonts/truetype/dejavu"), true},
      {QString("/usr/local/share/fonts"), true},
      {TSystemUtils::PersonalFontsFolder(), false},
      {TSystemUtils::PersonalFontsFolder() + "/x", false},
      {fDir.path() + "/elsewhere", false},
      {fonts + "-other", false},
      {QString("/usr/share/fontsx"), false},
      {QString("/usr/share"), false},
      {QDir::homePath() + "/.fontsy", false},
  };
  // The comparison ignores case and works on whole folder names: /usr/share/fontsx and the
  // "-other" folder begin with the text of a fonts folder but are not below it. The parent
  // /usr/share does not count either.
  for (const Case& c : cases) EXPECT_EQ(TSystemUtils::InFontsFolder(c.Folder), c.Expected) << qPrintable(c.Folder);

  // The system's folders are fontconfig's: a configuration naming another
  // folder moves them there.
  const QString conf = fDir.path() + "/fonts.conf";
  WriteMakingFolders(conf, "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + fDir.path().toUtf8() +
                               "/machine-fonts</dir></fontconfig>\n");
  {
    // The table above has already asked under the previous configuration, so these answers also
    // show that the system folders are not fixed by the first call.
    qmtest::ScopedEnv file{"FONTCONFIG_FILE", conf};
    EXPECT_TRUE(TSystemUtils::InFontsFolder(fDir.path() + "/machine-fonts/a"));
    EXPECT_FALSE(TSystemUtils::InFontsFolder("/usr/share/fonts/truetype/dejavu"));
    EXPECT_TRUE(TSystemUtils::InFontsFolder(fonts)) << "the user's folder counts whatever the configuration";
  }

  EXPECT_EQ(TSystemUtils::ExcludeFontsFolder(fonts + "/a.ttf"), "a.ttf");
  EXPECT_EQ(TSystemUtils::ExcludeFontsFolder(fonts.toUpper() + "/a.ttf"), "a.ttf");
  // A file in a subfolder keeps its full path, since its bare name would no longer tell where it
  // is.
  EXPECT_EQ(TSystemUtils::ExcludeFontsFolder(fonts + "/sub/a.ttf"), fonts + "/sub/a.ttf");
  // Trailing blanks are cut before the folder is put in front. A name of blanks alone therefore
  // becomes empty and not the path of the folder itself.
  EXPECT_EQ(TSystemUtils::IncludeFontsFolder("a.ttf  "), fonts + "/a.ttf");
  EXPECT_EQ(TSystemUtils::IncludeFontsFolder("/abs/a.ttf"), "/abs/a.ttf");
  EXPECT_EQ(TSystemUtils::IncludeFontsFolder("   "), "");
}

TEST_F(SystemUtils, RegistryValuesAndInstalledPrograms) {
  TMemoryStream stream;
  // Bytes put in beforehand, so that the stream being emptied can be told from its never having
  // been touched.
  stream.Write("stale", 5);
  EXPECT_FALSE(TSystemUtils::GetRegValue(platform::TRegistryRoot::rrCurrentUser, "Software\\Brightvale\\Quillmark\\16.0",
                                         "Toolbars", stream));
  EXPECT_EQ(stream.Size(), 0);  // emptied even when nothing is found

  // The length is given because the value holds a zero byte, where a plain C string would end.
  // Reading back all four bytes shows that the data is treated as binary.
  TMemoryStream value(QByteArray("\x01\x02\x00\x03", 4));
  ASSERT_TRUE(TSystemUtils::SetRegValue(platform::TRegistryRoot::rrCurrentUser,
                                        "Software\\Brightvale\\Quillmark\\16.0", "Toolbars", value));
  ASSERT_TRUE(TSystemUtils::GetRegValue(platform::TRegistryRoot::rrCurrentUser,
                                        "Software\\Brightvale\\Quillmark\\16.0", "Toolbars", stream));
  EXPECT_EQ(stream.Bytes(), QByteArray("\x01\x02\x00\x03", 4));

  EXPECT_EQ(TSystemUtils::GetQuillmarkExeFileName(), "");
  // With just this key present the program name is qmp5. Once the Quillmark key is written below,
  // that one wins although this one is still there.
  ASSERT_TRUE(platform::WriteRegistryBinary(platform::TRegistryRoot::rrLocalMachine,
                                            "SOFTWARE\\Brightvale\\Quill Mark\\Settings", "Path", "/opt/old"));
  EXPECT_EQ(TSystemUtils::GetQuillmarkExeFileName(), "/opt/old/qmp5");
  QSettings machine(platform::RegistryFileName(platform::TRegistryRoot::rrLocalMachine), QSettings::IniFormat);
  machine.setValue("SOFTWARE/Brightvale/Quillmark/Settings/Path", "/opt/quillmark/");
  machine.setValue("SOFTWARE/Brightvale/Lettercase/Path", "/opt/lettercase");
  // Writes the values to the file, where a reader with its own settings object can see them.
  machine.sync();
  // The stored folder ends in a slash here and the next one does not; both give exactly one slash
  // before the program name.
  EXPECT_EQ(TSystemUtils::GetQuillmarkExeFileName(), "/opt/quillmark/Quillmark");
  EXPECT_EQ(TSystemUtils::GetLettercaseExeFileName(), "/opt/lettercase/Lettercase");
}

namespace {
// Shared by the tests below, since the hook is a plain function that can't capture a local list.
// Each test clears it before it launches anything.
QStringList gMessages;
void CollectMessage(const QString& aMessage) { gMessages.append(aMessage); }
}  // namespace

TEST_F(SystemUtils, LaunchExternalTellsTheUserWhatFailed) {
  gMessages.clear();
  TSystemUtils::SetMessageHook(&CollectMessage);
  TSystemUtils::LaunchExternal(fDir.path() + "/missing.exe", "the font manager");
  // Set after the first launch, which fails because its file does not exist. The manual does
  // exist, so there it is the opener that fails, and the message has no "File not found" part.
  qmtest::ScopedEnv opener("QUILLMARK_OPENER", "/nonexistent/opener");
  WriteMakingFolders(fDir.path() + "/manual.pdf", "%PDF");
  TSystemUtils::LaunchExternal(fDir.path() + "/manual.pdf", "user manual");
  // Taken off before the ASSERT, which could end the test early and leave the hook set for later
  // tests.
  TSystemUtils::SetMessageHook(nullptr);
  ASSERT_EQ(gMessages.size(), 2);
  EXPECT_EQ(gMessages[0], "Can not open the font manager. File not found. " + fDir.path() + "/missing.exe");
  EXPECT_EQ(gMessages[1], "Can not open user manual.");
  // The manual exists but was written without execute permission, so it can't be started as a
  // program.
  EXPECT_FALSE(TSystemUtils::ExecuteApplication(fDir.path() + "/manual.pdf", "--page 3"));
}

// The fonts folder through the desktop's opener: an opener that is missing
// or gives up at once is said in a message naming the folder; one that
// opens the folder says nothing.
TEST_F(SystemUtils, TheFontsFolderSaysWhenNoFileManagerStarts) {
  const QString message = "Can not open the fonts folder " + TSystemUtils::FontsFolderEx() +
                          ": no file manager could be started.";
  const QString failing = fDir.path() + "/failing-opener";
  const QString opening = fDir.path() + "/opening-opener";
  // One script starts and then gives up with an exit code, the other records its argument in a
  // file named after itself with ".ran" added.
  WriteMakingFolders(failing, "#!/bin/sh\necho \"no method available for opening $1\" >&2\nexit 3\n");
  WriteMakingFolders(opening, "#!/bin/sh\necho \"$1\" > \"$0.ran\"\n");
  // Newly written files are not executable, and without this both scripts would fail like the
  // opener that does not exist.
  for (const QString& script : {failing, opening})
    QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  TSystemUtils::SetMessageHook(&CollectMessage);
  const struct {
    QString Opener;
    QStringList Messages;
  } cases[] = {{"/nonexistent/opener", {message}}, {failing, {message}}, {opening, {}}};
  for (const auto& c : cases) {
    gMessages.clear();
    qmtest::ScopedEnv opener("QUILLMARK_OPENER", c.Opener);
    TSystemUtils::LaunchWindowsFontsFolder();
    // The failure may be reported after the launch call has returned, so the message is waited for
    // and not expected at once.
    if (!c.Messages.isEmpty()) qmtest::WaitUntil([] { return !gMessages.isEmpty(); });
    // Waits just for the opener that succeeds, whose record proves that it ran; for the others the
    // condition holds at once.
    qmtest::WaitUntil([&] { return c.Opener != opening || QFileInfo::exists(opening + ".ran"); });
    // Lets queued events run before the comparison, so a message wrongly sent for the opener that
    // succeeds has a chance to be seen.
    QCoreApplication::processEvents();
    EXPECT_EQ(gMessages, c.Messages) << c.Opener.toStdString();
  }
  TSystemUtils::SetMessageHook(nullptr);
  // The script's echo adds a line end, which trimmed() removes. What is left is the argument the
  // opener was given.
  EXPECT_EQ(qmtest::ReadFile(opening + ".ran").trimmed(), TSystemUtils::FontsFolderEx().toUtf8());
}

TEST_F(SystemUtils, LaunchExternalNeverStartsAProgramOfTheCurrentFolder) {
  // With one of these installed, the command below could open a real window, and the message
  // expected here would not come.
  for (const char* name : {"gucharmap", "gnome-characters", "kcharselect"})
    if (!platform::FindProgram(QString::fromLatin1(name)).isEmpty()) GTEST_SKIP() << name << " is installed";
  // A character map that is not installed is asked for by its bare name; a
  // file of that name in the current folder must not be run instead.
  const QString folder = fDir.path() + "/downloads";
  // The decoy leaves a file beside itself when it runs, which is what the last check looks for.
  WriteMakingFolders(folder + "/gucharmap", "#!/bin/sh\ntouch \"$0.ran\"\n");
  QFile::setPermissions(folder + "/gucharmap", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // The current folder belongs to the whole process, so it is remembered and put back before the
  // checks, ahead of the removal of the temporary folder.
  const QString previous = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(folder));
  gMessages.clear();
  TSystemUtils::SetMessageHook(&CollectMessage);
  // The menu's command, which names what it could not open.
  TSystemUtils::LaunchCharMap();
  TSystemUtils::SetMessageHook(nullptr);
  QDir::setCurrent(previous);
  EXPECT_EQ(gMessages, QStringList({"Can not open the character map. File not found. gucharmap"}));
  // A started program runs on its own, so the pause gives the decoy time to leave its mark;
  // checking at once could pass although it had been started.
  TThreadEx::Sleep(200);
  EXPECT_FALSE(QFileInfo::exists(folder + "/gucharmap.ran"));
}
