#pragma once
// Helpers shared by the test programs.
#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QPointer>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QString>
#include <QTimer>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

class QImage;
class QWidget;

// Readable QString values in failure messages.
inline void PrintTo(const QString& aText, std::ostream* aOut) { *aOut << '"' << aText.toStdString() << '"'; }
inline void PrintTo(const QStringList& aList, std::ostream* aOut) {
  *aOut << '[' << aList.join(QStringLiteral(", ")).toStdString() << ']';
}

namespace qmtest {

// Bytes from a list of values 0..255, for byte-exact expectations.
QByteArray Bytes(std::initializer_list<int> values);

// Hex dump "00 01 FF" of a byte array, for readable failure messages.
QString Hex(const QByteArray& data);

// A path below the test's own output folder (created on demand).
QString OutputPath(const QString& fileName);

// The same, with the running test's name in front, for files a fixture makes
// in every test: ctest runs the tests of one program side by side.
QString TestOutputPath(const QString& fileName);

// The folder of committed test fixtures.
QString FixturePath(const QString& fileName);

// The file's bytes; empty when it cannot be read.
QByteArray ReadFile(const QString& fileName);
// The bytes as the file's whole content; a failure fails the test.
void WriteFile(const QString& fileName, const QByteArray& data);

// Screenshots of widgets (QT_QPA_PLATFORM=offscreen renders them like a screen).
// Grabs the widget, laid out first when it is not shown, to
// "<Suite>.<Test>.<name>.png" under the test's output folder; answers the
// file's path, or an empty text when nothing could be grabbed or written.
QString SaveScreenshot(QWidget* widget, const QString& name);
// The widget's current rendering (laid out first when not shown).
QImage GrabWidget(QWidget* widget);
// Number of different colours in an image, at most `limit` (a blank or
// failed grab has one).
int DistinctColors(const QImage& image, int limit = 16);

// Runs `action` with the modal widget as soon as one is active (a dialog's
// exec() blocks the test, so the test schedules its steps first). Gives up
// after `timeoutMs`; answers nothing: the test checks what the action did.
// The watch is returned so a test whose action captures locals can end it
// (delete it) before they go.
QTimer* WhenModalShown(std::function<void(QWidget* modal)> action, int timeoutMs = 5000);
// Closes the dialog that is modal when it is made, if that dialog is still
// shown when it goes: a failed check inside the steps a test schedules for a
// dialog's exec() then ends the dialog, instead of leaving the test waiting.
class CloseModalOnExit {
 public:
  CloseModalOnExit();
  ~CloseModalOnExit();
  CloseModalOnExit(const CloseModalOnExit&) = delete;
  CloseModalOnExit& operator=(const CloseModalOnExit&) = delete;

 private:
  QPointer<QWidget> fModal;
};
// Processes events until `condition` holds or `timeoutMs` passed; answers the condition.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs = 5000);

// Sets an environment variable (a path, in the file-name encoding) for the
// life of the object, then puts back what was there. The test entry already
// gives each test program its own home and XDG folders; this is for a test
// that needs a folder of its own, or that checks the variables themselves.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const QString& value);
  // Removes the variable for the life of the object.
  explicit ScopedEnv(const char* name);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* fName;
  bool fHad;
  QByteArray fOld;
};

// Lets the files this process writes grow to `bytes` at most for the life of
// the object (a disk that fills up): a write beyond fails with EFBIG.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(int64_t bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  uint64_t fSaved = 0;
};

// A stand-in for one of the program's local servers: listens on a Unix socket
// at `path`, takes one request and answers it with `reply`. A request is whole
// when it holds the byte count its leading little-endian UInt32 announces, or
// when the client has sent nothing more for 100 ms.
class OneShotSocketServer {
 public:
  OneShotSocketServer(const QString& path, QByteArray reply);
  ~OneShotSocketServer();
  OneShotSocketServer(const OneShotSocketServer&) = delete;
  OneShotSocketServer& operator=(const OneShotSocketServer&) = delete;
  // The request received (waits until the exchange is over).
  QByteArray Request();

 private:
  void Serve();
  QByteArray fPath;
  QByteArray fReply;
  QByteArray fRequest;
  int fFd = -1;
  std::thread fThread;
};

// The environment for a child run of this test program: this one's, without
// the shard of a sharded run, which would filter the child's one test away.
inline QProcessEnvironment ChildTestEnvironment() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
  env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
  return env;
}

// Runs the tests aFilter names again in a child of this program at
// QT_SCALE_FACTOR 1.5 (the pictures a test grabs there sit beside its own).
inline ::testing::AssertionResult PassesAtOneAndAHalf(const QString& aFilter) {
  QProcess child;
  QProcessEnvironment environment = ChildTestEnvironment();
  environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1.5"));
  child.setProcessEnvironment(environment);
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + aFilter});
  if (!child.waitForFinished(120000)) return ::testing::AssertionFailure() << "the scaled run did not finish";
  if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
    return ::testing::AssertionFailure() << child.readAllStandardOutput().right(3000).constData();
  return ::testing::AssertionSuccess();
}

// Writes a configuration of the offscreen platform to aFile: aCount screens
// of 1280 x 800 at 96 dpi, side by side from x 0.
inline void WriteOffscreenScreens(const QString& aFile, int aCount) {
  QStringList screens;
  for (int i = 0; i < aCount; ++i)
    screens << QStringLiteral(
                   R"({"name": "screen%1", "x": %2, "y": 0, "width": 1280, "height": 800, "logicalDpi": 96, )"
                   R"("logicalBaseDpi": 96, "dpr": 1})")
                   .arg(i)
                   .arg(i * 1280);
  WriteFile(aFile, QStringLiteral(R"({"screens": [%1]})").arg(screens.join(QStringLiteral(", "))).toUtf8());
}

// Runs the one test aFilter names again in a child of this program on the
// offscreen platform with the screens of aConfig (WriteOffscreenScreens),
// aVariable set to aValue in its environment so the child knows its step.
inline ::testing::AssertionResult PassesOnScreens(const QString& aFilter, const QString& aConfig,
                                                  const QString& aVariable, const QString& aValue) {
  QProcess child;
  QProcessEnvironment environment = ChildTestEnvironment();
  environment.insert(aVariable, aValue);
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + aConfig);
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + aFilter});
  if (!child.waitForFinished(120000)) return ::testing::AssertionFailure() << aValue.toStdString() << ": did not finish";
  const QByteArray output = child.readAll();
  if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || !output.contains("[  PASSED  ] 1 test"))
    return ::testing::AssertionFailure() << aValue.toStdString() << ": " << output.right(3000).constData();
  return ::testing::AssertionSuccess();
}

// The offscreen platform activates every window it shows, so a fault of
// focus or activation shows only on a window system: these run tests again
// in a child of this program on a virtual X display. Why it cannot run here,
// empty when it can (the caller skips with it).
inline QString WhyNoVirtualDisplay() {
  if (qgetenv("QT_QPA_PLATFORM") == "xcb") return QStringLiteral("this is the run on X");
  if (QStandardPaths::findExecutable(QStringLiteral("xvfb-run")).isEmpty())
    return QStringLiteral("xvfb-run is not installed");
  return QString();
}

// Runs the aCount tests aFilter names on the virtual display; every one must
// pass there, none skip.
inline ::testing::AssertionResult PassesOnVirtualDisplay(const QString& aFilter, int aCount) {
  QProcess child;
  QProcessEnvironment environment = ChildTestEnvironment();
  environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
  child.setProcessEnvironment(environment);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QStandardPaths::findExecutable(QStringLiteral("xvfb-run")),
              {QStringLiteral("-a"), QStringLiteral("-s"), QStringLiteral("-screen 0 1600x1200x24"),
               QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=") + aFilter});
  if (!child.waitForFinished(240000)) return ::testing::AssertionFailure() << "the run on X did not finish";
  const QByteArray output = child.readAll();
  const QByteArray passed = QStringLiteral("[  PASSED  ] %1 test").arg(aCount).toUtf8();
  if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0 || !output.contains(passed) ||
      output.contains("[  SKIPPED ]"))
    return ::testing::AssertionFailure() << output.right(3000).constData();
  return ::testing::AssertionSuccess();
}

}  // namespace qmtest
