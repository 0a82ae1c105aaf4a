// Folders, launching, local sockets and binary registry values of the platform layer.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>


#include "platform/folders.h"
#include "platform/launcher.h"
#include "platform/localsocket.h"
#include "platform/registryvalues.h"

using namespace qm;
using namespace qm::platform;

namespace {

// Reads the permission bits with lstat, so a link would report its own mode and not that of its
// target. The struct starts zeroed, so a path that cannot be read gives 0, which matches no
// expected mode.
mode_t ModeOf(const QString& aPath) {
  struct stat st {};
  ::lstat(QFile::encodeName(aPath).constData(), &st);
  return st.st_mode & 0777;
}

}  // namespace

TEST(Folders, FollowTheXdgVariables) {
  QTemporaryDir dir;
  qmtest::ScopedEnv config("XDG_CONFIG_HOME", dir.path() + "/cfg");
  qmtest::ScopedEnv state("XDG_STATE_HOME", dir.path() + "/state");
  qmtest::ScopedEnv data("XDG_DATA_HOME", dir.path() + "/data");
  // Of the colon-separated list, the first entry is the one PublicSettingsFolder uses below.
  qmtest::ScopedEnv dataDirs("XDG_DATA_DIRS", dir.path() + "/shared:/usr/share");
  qmtest::ScopedEnv reference("QUILLMARK_DATA_DIR", dir.path() + "/ref");
  EXPECT_EQ(SettingsFolder(), dir.path() + "/cfg/Brightvale/Quillmark/16.0");
  // This folder comes with a trailing slash, the others without; code that appends a file name has
  // to know which one it holds.
  EXPECT_EQ(ErrorFolder(), dir.path() + "/state/Brightvale/Errors/");
  EXPECT_EQ(UserFontsFolder(), dir.path() + "/data/fonts");
  EXPECT_EQ(PublicSettingsFolder(), dir.path() + "/shared/Brightvale/Quillmark/16.0");
  EXPECT_EQ(ReferenceDataFolder(), dir.path() + "/ref");
  {
    // A relative value is not an XDG folder: the default under HOME applies.
    qmtest::ScopedEnv relative("XDG_CONFIG_HOME", "relative/cfg");
    // HOME is redirected as well, so the expected default lies inside the temporary folder and not
    // in the home of whoever runs the test.
    qmtest::ScopedEnv home("HOME", dir.path() + "/home");
    EXPECT_EQ(ConfigHome(), dir.path() + "/home/.config");
  }
}

TEST(Folders, PrivateFolderIsMode0700AndRefusesLinks) {
  QTemporaryDir dir;
  // Neither state nor Brightvale exists yet, so the call has to create the whole chain of folders.
  const QString errors = dir.path() + "/state/Brightvale/Errors";
  ASSERT_TRUE(EnsurePrivateFolder(errors));
  EXPECT_EQ(ModeOf(errors), 0700u);

  // An existing folder open to others is closed again.
  ASSERT_EQ(::chmod(QFile::encodeName(errors).constData(), 0777), 0);
  ASSERT_TRUE(EnsurePrivateFolder(errors));
  EXPECT_EQ(ModeOf(errors), 0700u);

  // A link planted where the folder should be is never followed.
  const QString target = dir.path() + "/elsewhere";
  // The target is a real folder, so the refusal below is due to the link itself and not to a
  // dangling one.
  ASSERT_TRUE(QDir().mkpath(target));
  const QString link = dir.path() + "/linked";
  ASSERT_TRUE(QFile::link(target, link));
  EXPECT_FALSE(EnsurePrivateFolder(link));
}

TEST(Launcher, GivesTheOpenerOneCheckedArgument) {
  QTemporaryDir dir;
  const QString log = dir.path() + "/opened.txt";
  const QString opener = dir.path() + "/opener.sh";
  {
    // The inner block closes the script before it is run: its text is then written out, and Linux
    // refuses to execute a file that is still open for writing.
    QFile script(opener);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write(QString("#!/bin/sh\nprintf '%s|%s\\n' \"$#\" \"$1\" >> '" + log + "'\n").toUtf8());
  }
  QFile::setPermissions(opener, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  qmtest::ScopedEnv env("QUILLMARK_OPENER", opener);

  // The spaces and the semicolon would break this name apart if it went through a shell command
  // line.
  const QString document = dir.path() + "/a file; rm -rf x.pdf";
  // The temporary QFile creates the empty file and closes it at the end of the statement. The
  // document has to exist, since a missing file is refused below.
  QFile(document).open(QIODevice::WriteOnly);
  EXPECT_TRUE(OpenWithDesktop(document));
  EXPECT_TRUE(OpenWithDesktop("https://example.org/manual?x=1&y=2"));
  EXPECT_FALSE(OpenWithDesktop(dir.path() + "/missing.pdf"));
  EXPECT_FALSE(OpenWithDesktop("javascript:alert(1)"));
  EXPECT_FALSE(OpenWithDesktop(""));

  QString lines;
  // The opener runs on its own after the call returns, so the log is polled for up to 100 * 20 ms,
  // 2 seconds.
  for (int i = 0; i < 100 && lines.count('\n') < 2; ++i) {
    QThread::msleep(20);
    QFile f(log);
    if (f.open(QIODevice::ReadOnly)) lines = QString::fromUtf8(f.readAll());
  }
  // Looks for each line anywhere in the log, because the two openers may finish in either order.
  EXPECT_TRUE(lines.contains("1|" + document + "\n")) << lines.toStdString();
  EXPECT_TRUE(lines.contains("1|https://example.org/manual?x=1&y=2\n")) << lines.toStdString();
  // A third line would mean that one of the refused calls had reached the opener.
  EXPECT_EQ(lines.count('\n'), 2);
}

TEST(Launcher, StartsOnlyExistingPrograms) {
  EXPECT_FALSE(StartProgram("/nonexistent/program", {}));
  QTemporaryDir dir;
  const QString plain = dir.path() + "/notes.txt";
  QFile(plain).open(QIODevice::WriteOnly);
  EXPECT_FALSE(StartProgram(plain, {}));  // not executable
  EXPECT_TRUE(StartProgram("/bin/true", {"--flag", "two words"}));
  // Quotes group words and are dropped. $HOME is not expanded and the semicolon ends nothing, as
  // no shell takes part.
  EXPECT_EQ(SplitParameters(R"(-a "two words" $HOME;ls)"), QStringList({"-a", "two words", "$HOME;ls"}));
}

// A started program gets its arguments as they are, in a session of its own,
// with nothing to read on its input; once it ends it is reaped, so no zombie
// of it stays behind.
TEST(Launcher, AStartedProgramRunsOnItsOwnAndIsReaped) {
  QTemporaryDir dir;
  const QString log = dir.path() + "/started.txt";
  const QString program = dir.path() + "/program.sh";
  {
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // cat returns only at the end of input, so with an open input the script would hang and never
    // write its log. Field 6 of /proc/<pid>/stat is the session id. The log is written under
    // another name and then renamed, so the polling test never reads half a line.
    script.write(QString("#!/bin/sh\n"
                         "input=$(cat)\n"
                         "session=$(cut -d' ' -f6 /proc/$$/stat)\n"
                         "printf '%s|%s|%s|%s|%s|%s\\n' \"$#\" \"$1\" \"$2\" \"$input\" \"$$\" \"$session\" > '" +
                         log + ".tmp'\n"
                         "mv '" + log + ".tmp' '" + log + "'\n")
                     .toUtf8());
  }
  QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  ASSERT_TRUE(StartProgram(program, {"two words", "$HOME;ls"}));

  QString line;
  for (int i = 0; i < 500 && line.isEmpty(); ++i) {
    QThread::msleep(20);
    QFile f(log);
    if (f.open(QIODevice::ReadOnly)) line = QString::fromUtf8(f.readAll()).trimmed();
  }
  const QStringList fields = line.split('|');
  // The fields are argument count, first and second argument, the input read, process id and
  // session id. The check stops the test before a missing field is indexed.
  ASSERT_EQ(fields.size(), 6) << line.toStdString();
  EXPECT_EQ(fields[0], "2");
  EXPECT_EQ(fields[1], "two words");
  EXPECT_EQ(fields[2], "$HOME;ls");
  EXPECT_EQ(fields[3], "");
  EXPECT_EQ(fields[4], fields[5]) << "the program leads its own session";
  // Reaped: its process entry goes away (a zombie keeps it).
  const QString entry = "/proc/" + fields[4];
  // The log appears before the script has ended, so the entry may still be there for a moment; the
  // wait is at most 500 * 20 ms, 10 seconds.
  for (int i = 0; i < 500 && QFileInfo::exists(entry); ++i) QThread::msleep(20);
  EXPECT_FALSE(QFileInfo::exists(entry));
}

namespace {

// Puts a four-byte length in front of the body, lowest byte first. The length counts itself:
// "pong" gives 8, sent as 08 00 00 00 and then the text.
QByteArray SizedReply(const QByteArray& aBody) {
  QByteArray reply(4, '\0');
  const uint32_t size = static_cast<uint32_t>(4 + aBody.size());
  for (int i = 0; i < 4; ++i) reply[i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  return reply + aBody;
}

}  // namespace

TEST(LocalSocket, OneExchangeWithAServerOfTheUser) {
  QTemporaryDir dir;
  qmtest::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path());
  const QString path = LocalServerPath("BV_Test");
  EXPECT_EQ(path, dir.path() + "/BV_Test");

  TLocalTransaction options;
  options.maxReplySize = 64;
  QByteArray reply;
  EXPECT_FALSE(LocalSocketTransact(path, "ping", options, reply));  // nobody listens

  qmtest::OneShotSocketServer server(path, SizedReply("pong"));
  ASSERT_TRUE(LocalSocketTransact(path, "ping", options, reply));
  // The reply is handed over whole, with its length bytes; the caller has to skip them.
  EXPECT_EQ(reply, SizedReply("pong"));
  EXPECT_EQ(server.Request(), QByteArray("ping"));
}

TEST(LocalSocket, RefusesOversizedAndShortReplies) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/srv";
  TLocalTransaction options;
  options.maxReplySize = 16;
  QByteArray reply;
  {
    qmtest::OneShotSocketServer server(path, SizedReply(QByteArray(40, 'x')));  // says 44 bytes: more than allowed
    EXPECT_FALSE(LocalSocketTransact(path, "q", options, reply));
  }
  // The first server's socket file would make a second bind to the same path fail.
  QFile::remove(path);
  {
    QByteArray truncated = SizedReply("abcdef");
    // The header announces 4 + 6 = 10 bytes, but only 7 are sent.
    truncated.chop(3);  // closes before the announced size
    qmtest::OneShotSocketServer server(path, truncated);
    EXPECT_FALSE(LocalSocketTransact(path, "q", options, reply));
  }
  // Neither failure leaves part of a reply behind.
  EXPECT_TRUE(reply.isEmpty());
}

TEST(RegistryValues, BinaryValuesRoundTripAndReadsCreateNothing) {
  QTemporaryDir dir;
  qmtest::ScopedEnv config("XDG_CONFIG_HOME", dir.path() + "/cfg");
  qmtest::ScopedEnv machine("XDG_CONFIG_DIRS", dir.path() + "/etc");
  QByteArray data;
  EXPECT_FALSE(ReadRegistryBinary(TRegistryRoot::rrCurrentUser, "Software\\Brightvale\\X", "Blob", data));
  EXPECT_FALSE(QFileInfo::exists(RegistryFileName(TRegistryRoot::rrCurrentUser)));

  // The length is given because the data starts with a zero byte, at which a plain C string would
  // end: 4 escaped bytes and 7 characters make 11.
  const QByteArray blob("\x00\x01\xFF\x7F binary", 11);
  ASSERT_TRUE(WriteRegistryBinary(TRegistryRoot::rrCurrentUser, "Software\\Brightvale\\X", "Blob", blob));
  // Backslashes around the key make no difference: this names the key written above.
  ASSERT_TRUE(ReadRegistryBinary(TRegistryRoot::rrCurrentUser, "\\Software\\Brightvale\\X\\", "Blob", data));
  EXPECT_EQ(data, blob);

  EXPECT_EQ(RegistryFileName(TRegistryRoot::rrLocalMachine), dir.path() + "/etc/Brightvale/registry.ini");
  QString text;
  EXPECT_FALSE(ReadRegistryText(TRegistryRoot::rrLocalMachine, "SOFTWARE\\Brightvale\\Quillmark", "Path", text));
  // Asking for the file's name and reading from it both leave the disk as it was.
  EXPECT_FALSE(QFileInfo::exists(dir.path() + "/etc"));
}
