#include "support/testsupport.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLayout>
#include <QPixmap>
#include <QSet>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace qmtest {

QByteArray Bytes(std::initializer_list<int> values) {
  QByteArray result;
  result.reserve(static_cast<int>(values.size()));
  for (int v : values) result.append(static_cast<char>(static_cast<uint8_t>(v)));
  return result;
}

QString Hex(const QByteArray& data) {
  return QString::fromLatin1(data.toHex(' ').toUpper());
}

QString OutputPath(const QString& fileName) {
  QString base = qEnvironmentVariable("QM_TEST_OUTPUT_DIR");
  if (base.isEmpty()) base = QDir::tempPath() + "/quillmark-test-output";
  QDir().mkpath(base);
  return base + "/" + fileName;
}

// Outside a running test, as in a suite's shared set-up, gtest has no current test and the plain
// name is used. Slashes from parameterised tests would read as folders: suite "A/Grid", test
// "Fits/0" and file "x.ttf" give "A_Grid.Fits_0.x.ttf".
QString TestOutputPath(const QString& fileName) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  if (!test) return OutputPath(fileName);
  QString prefix = QString::fromUtf8(test->test_suite_name()) + "." + QString::fromUtf8(test->name());
  prefix.replace('/', '_');
  return OutputPath(prefix + "." + fileName);
}

QString FixturePath(const QString& fileName) {
#ifdef QM_TEST_FIXTURES_DIR
  return QString::fromUtf8(QM_TEST_FIXTURES_DIR) + "/" + fileName;
#else
  return fileName;
#endif
}

QByteArray ReadFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

// A failed ASSERT returns from this function only; the calling test runs on unless it checks
// HasFatalFailure().
void WriteFile(const QString& fileName, const QByteArray& data) {
  QFile file(fileName);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << fileName.toStdString();
  ASSERT_EQ(file.write(data), data.size());
}

QImage GrabWidget(QWidget* widget) {
  if (!widget) return QImage();
  if (!widget->isVisible()) {
    widget->ensurePolished();
    if (QLayout* layout = widget->layout()) layout->activate();
    // Only an empty size is adjusted, so a size the test has set stays.
    if (widget->size().isEmpty()) widget->adjustSize();
  }
  QCoreApplication::processEvents();
  return widget->grab().toImage();
}

QString SaveScreenshot(QWidget* widget, const QString& name) {
  const QImage image = GrabWidget(widget);
  if (image.isNull()) return QString();
  QString prefix;
  if (const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info())
    prefix = QString::fromUtf8(info->test_suite_name()) + '.' + QString::fromUtf8(info->name()) + '.';
  // Parameterised tests carry "/" in their names.
  prefix.replace('/', '_');
  const QString path = OutputPath(prefix + name + ".png");
  return image.save(path, "PNG") ? path : QString();
}

int DistinctColors(const QImage& image, int limit) {
  QSet<QRgb> colors;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      colors.insert(image.pixel(x, y));
      if (colors.size() >= limit) return limit;
    }
  return static_cast<int>(colors.size());
}

// Polls every 10 ms from inside the dialog's own event loop, so it must be called before exec().
// The timer deletes itself after firing or giving up; a caller who keeps the pointer should hold
// it in a QPointer.
QTimer* WhenModalShown(std::function<void(QWidget* modal)> action, int timeoutMs) {
  auto* timer = new QTimer(qApp);
  QElapsedTimer clock;
  clock.start();
  QObject::connect(timer, &QTimer::timeout, timer, [timer, clock, action = std::move(action), timeoutMs] {
    QWidget* modal = QApplication::activeModalWidget();
    const bool ready = modal && modal->isVisible();
    if (!ready && clock.elapsed() < timeoutMs) return;
    // Stopped before the action runs: an action that spins an event loop would otherwise be
    // started again by the next tick.
    timer->stop();
    timer->deleteLater();
    if (ready) action(modal);
  });
  timer->start(10);
  return timer;
}

CloseModalOnExit::CloseModalOnExit() : fModal(QApplication::activeModalWidget()) {}

CloseModalOnExit::~CloseModalOnExit() {
  // The QPointer is null once the dialog is destroyed, and the cast then yields null too.
  if (auto* dialog = qobject_cast<QDialog*>(fModal.data()); dialog != nullptr && dialog->isVisible()) dialog->reject();
}

// The condition is tested before the clock, so it is asked at least once even with a timeout of 0,
// and once more after the last events.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
  QElapsedTimer clock;
  clock.start();
  while (!condition()) {
    if (clock.elapsed() >= timeoutMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

// fHad tells a variable set to empty from one not set, as fOld is empty for both. The name is kept
// as a pointer and must outlive the object.
ScopedEnv::ScopedEnv(const char* name, const QString& value)
    : fName(name), fHad(qEnvironmentVariableIsSet(name)), fOld(qgetenv(name)) {
  qputenv(name, QFile::encodeName(value));
}

ScopedEnv::ScopedEnv(const char* name) : fName(name), fHad(qEnvironmentVariableIsSet(name)), fOld(qgetenv(name)) {
  qunsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (fHad)
    qputenv(fName, fOld);
  else
    qunsetenv(fName);
}

FileSizeLimit::FileSizeLimit(int64_t bytes) {
  struct rlimit limit {};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  fSaved = limit.rlim_cur;
  // Only the soft limit moves; the hard one stays, so the destructor may raise it again. With
  // SIGXFSZ at its default action, an oversized write would end the process instead of failing.
  limit.rlim_cur = static_cast<rlim_t>(bytes);
  ::signal(SIGXFSZ, SIG_IGN);
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
  struct rlimit limit {};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(fSaved);
  ::setrlimit(RLIMIT_FSIZE, &limit);
  ::signal(SIGXFSZ, SIG_DFL);
}

OneShotSocketServer::OneShotSocketServer(const QString& path, QByteArray reply)
    : fPath(QFile::encodeName(path)), fReply(std::move(reply)) {
  fFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, fPath.constData(), std::min(sizeof(address.sun_path) - 1, size_t(fPath.size())));
  ::bind(fFd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
  ::listen(fFd, 4);
  // Started last: the socket already listens, so a client can connect as soon as the constructor
  // returns.
  fThread = std::thread([this] { Serve(); });
}

OneShotSocketServer::~OneShotSocketServer() {
  ::shutdown(fFd, SHUT_RDWR);  // ends a wait in accept
  // Joined before the close, so the thread never works on a closed descriptor.
  if (fThread.joinable()) fThread.join();
  ::close(fFd);
  ::unlink(fPath.constData());
}

QByteArray OneShotSocketServer::Request() {
  // The join also makes the thread's writes to fRequest visible here; a second call skips it and
  // returns the same bytes.
  if (fThread.joinable()) fThread.join();
  return fRequest;
}

void OneShotSocketServer::Serve() {
  const int client = ::accept(fFd, nullptr, nullptr);
  if (client < 0) return;
  auto announced = [this] {
    uint32_t size = 0;
    // Highest byte first: 2C 01 00 00 gives 0x12C, 300.
    for (int i = 3; i >= 0; --i) size = (size << 8) | static_cast<uint8_t>(fRequest[i]);
    return size;
  };
  for (;;) {
    // The announced count is compared with everything received, its own four bytes included.
    if (fRequest.size() >= 4 && uint64_t(fRequest.size()) >= announced()) break;
    pollfd p{client, POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) break;
    char buffer[4096];
    const ssize_t n = ::recv(client, buffer, sizeof(buffer), 0);
    if (n <= 0) break;
    fRequest.append(buffer, static_cast<qsizetype>(n));
  }
  ::send(client, fReply.constData(), static_cast<size_t>(fReply.size()), MSG_NOSIGNAL);
  ::close(client);
}

}  // namespace qmtest
