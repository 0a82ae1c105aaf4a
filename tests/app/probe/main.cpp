// The other process of the app tests.
//   lock <folder> <name> <owner>        takes the lock, says "locked", waits to be killed
//   lockloop <folder> <log> <cycles>    takes and gives the lock, logging "<pid> in"/"<pid> out" while held
//   instance <result file> [args...]    runs the program body with a small window that
//                                       writes what it is handed to the result file
//   throwing <result file>              runs the program body with a window whose timer
//                                       handler throws; notes the error box and whether the
//                                       program ran on after it
// QM_PROBE_TIMEOUTS="connect,deliver" sets the hand-off's time-outs.
#include <QFile>
#include <QLabel>
#include <QTextStream>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

#include "app/bv.utils.processlock.h"
#include "app/programbody.h"
#include "foundation/utils.exceptionhandler.h"
#include "foundation/utils.exceptions.h"

namespace {

void Say(const char* aText) {
  std::fputs(aText, stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void AppendLine(const QString& aFile, const QByteArray& aLine) {
  QFile file(aFile);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) return;
  file.write(aLine + '\n');
}

int Lock(char** argv) {
  qm::TFileProcessLock lock(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]),
                            QString::fromUtf8(argv[4]));
  if (!lock.TryLock()) return 2;
  Say("locked");
  for (;;) ::pause();
}

int LockLoop(char** argv) {
  qm::TFileProcessLock lock(QString::fromLocal8Bit(argv[2]), QStringLiteral("loop.lock"), QStringLiteral("probe"));
  const QString log = QString::fromLocal8Bit(argv[3]);
  const int cycles = QByteArray(argv[4]).toInt();
  const QByteArray pid = QByteArray::number(static_cast<qint64>(::getpid()));
  for (int i = 0; i < cycles; ++i) {
    while (!lock.TryLock()) QThread::usleep(200);
    AppendLine(log, pid + " in");
    QThread::usleep(100);
    AppendLine(log, pid + " out");
    lock.Unlock();
  }
  return 0;
}

int Instance(int argc, char** argv) {
  const QString result = QString::fromLocal8Bit(argv[2]);
  // The body sees the program's own arguments: drop "instance <file>".
  std::vector<char*> arguments{argv[0]};
  for (int i = 3; i < argc; ++i) arguments.push_back(argv[i]);
  int count = static_cast<int>(arguments.size());
  arguments.push_back(nullptr);

  qm::TProgramOptions options;
  const QList<QByteArray> timeouts = qgetenv("QM_PROBE_TIMEOUTS").split(',');
  if (timeouts.size() == 2) {
    options.Instance.ConnectTimeoutMs = timeouts[0].toInt();
    options.Instance.DeliverTimeoutMs = timeouts[1].toInt();
  }
  options.Modifiers = [] { return Qt::KeyboardModifiers(); };
  return qm::RunQuillmark(count, arguments.data(), [result](const qm::TStartupContext& aContext) {
    qm::TMainWindowParts parts;
    auto* label = new QLabel(QStringLiteral("probe"));
    parts.Window.reset(label);
    AppendLine(result, "window " + aContext.Arguments.join(QLatin1Char('|')).toUtf8());
    parts.ProcessArguments = [result](const QStringList& aItems, qm::TCommandLineArgsSource aSource) {
      QByteArray line = "received " + QByteArray::number(static_cast<int>(aSource));
      for (const QString& item : aItems) line += " [" + item.toUtf8() + "]";
      AppendLine(result, line);
      return true;
    };
    // Once the event loop runs the primary listens for other instances.
    QTimer::singleShot(0, label, [] { Say("window"); });
    return parts;
  }, options);
}

QString gThrowingResult;

int Throwing(char** argv) {
  gThrowingResult = QString::fromLocal8Bit(argv[2]);
  int count = 1;
  char* arguments[] = {argv[0], nullptr};
  qm::TProgramOptions options;
  options.Modifiers = [] { return Qt::KeyboardModifiers(); };
  return qm::RunQuillmark(count, arguments, [](const qm::TStartupContext&) {
    // The program's own error box would wait for a click.
    qm::TExceptionHandler::SetErrorBoxHook([](const QString& aMessage) {
      AppendLine(gThrowingResult, "error " + aMessage.toUtf8());
    });
    qm::TMainWindowParts parts;
    auto* label = new QLabel(QStringLiteral("probe"));
    parts.Window.reset(label);
    QTimer::singleShot(0, label, [] { throw qm::Exception(QStringLiteral("a handler failed")); });
    QTimer::singleShot(100, label, [label] {
      AppendLine(gThrowingResult, "ran on");
      label->close();
    });
    return parts;
  }, options);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 5 && qstrcmp(argv[1], "lock") == 0) return Lock(argv);
  if (argc >= 5 && qstrcmp(argv[1], "lockloop") == 0) return LockLoop(argv);
  if (argc >= 3 && qstrcmp(argv[1], "instance") == 0) return Instance(argc, argv);
  if (argc >= 3 && qstrcmp(argv[1], "throwing") == 0) return Throwing(argv);
  std::fputs("usage: app_probe lock|lockloop|instance|throwing ...\n", stderr);
  return 64;
}
