#include "platform/launcher.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <thread>
#include <utility>
#include <vector>

extern char** environ;

namespace qm::platform {

namespace {

// Starts a child in a session of its own without waiting for it. posix_spawn
// replaces the child by the program at once: a plain fork would run this
// process's code in a copy of it first, whose other threads (the worker pool,
// the sanitizers' own) do not exist there, so any lock they held stays held.
// A small thread reaps the child when it ends, so it leaves no zombie.
bool SpawnDetached(const QString& aProgram, const QStringList& aArguments,
                   std::function<void(int, double)> aEnded = nullptr) {
  const QByteArray program = QFile::encodeName(aProgram);
  std::vector<QByteArray> texts;
  texts.reserve(size_t(aArguments.size()) + 1);
  texts.push_back(program);
  for (const QString& argument : aArguments) texts.push_back(argument.toLocal8Bit());
  std::vector<char*> argv;
  for (QByteArray& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);

  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
  if (posix_spawnattr_init(&attributes) != 0) return false;
  if (posix_spawn_file_actions_init(&actions) != 0) {
    posix_spawnattr_destroy(&attributes);
    return false;
  }
  // The child starts with no blocked signals and every signal at its default,
  // whatever this process set up for its own threads.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t child = 0;
  const int result = posix_spawn(&child, program.constData(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (result != 0) return false;
  const auto started = std::chrono::steady_clock::now();
  std::thread([child, started, ended = std::move(aEnded)] {
    int status = 0;
    pid_t reaped = -1;
    while ((reaped = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    if (!ended) return;
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ended(reaped == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1, seconds);
  }).detach();
  return true;
}

QString Opener() {
  const QString custom = qEnvironmentVariable("QUILLMARK_OPENER");
  if (!custom.isEmpty()) return custom;
  return FindProgram(QStringLiteral("xdg-open"));
}

// The form in which a target may reach the opener, empty when refused.
QString CheckedTarget(const QString& aTarget) {
  if (aTarget.isEmpty()) return QString();
  const QUrl url(aTarget, QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (url.isValid() && scheme.size() > 1) {
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
      return url.toString(QUrl::FullyEncoded);
    if (scheme == QLatin1String("file")) return CheckedTarget(url.toLocalFile());
    return QString();
  }
  const QFileInfo info(aTarget);
  if (!info.exists()) return QString();
  // Absolute, so it can never be taken for an option of the opener.
  return info.absoluteFilePath();
}

}  // namespace

QString FindProgram(const QString& aName) { return QStandardPaths::findExecutable(aName); }

bool OpenWithDesktop(const QString& aTarget) { return OpenWithDesktop(aTarget, nullptr); }

bool OpenWithDesktop(const QString& aTarget, std::function<void(int, double)> aEnded) {
  const QString target = CheckedTarget(aTarget);
  const QString opener = Opener();
  if (target.isEmpty() || opener.isEmpty()) return false;
  return SpawnDetached(opener, {target}, std::move(aEnded));
}

bool StartProgram(const QString& aProgram, const QStringList& aArguments) {
  const QFileInfo info(aProgram);
  if (!info.isFile() || !info.isExecutable()) return false;
  return SpawnDetached(info.absoluteFilePath(), aArguments);
}

QStringList SplitParameters(const QString& aParams) { return QProcess::splitCommand(aParams); }

}  // namespace qm::platform
