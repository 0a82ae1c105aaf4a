// Start-up of the program as a user meets it: quillmark started offscreen
// with a fresh home (no settings, no session), timed from its start until it
// says "Running", the line it prints when the main window is made, right
// before the window is shown; then it is ended with SIGTERM. Target: 0.4 s
// on this machine. The reference data alone (BM_InitFontData in
// bench_refdata) has a target of 0.1 s.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include "benchtools.h"

namespace {

const QString kProgram = QStringLiteral(QM_PROGRAM);

// Seconds until the program printed "Quillmark: Running"; -1 when it ended,
// failed to start or took longer than 30 s.
double SecondsToWindow() {
  QTemporaryDir home;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry(*e);
    bool dropped = false;
    for (const char* drop : {"HOME=", "XDG_", "QT_QPA_PLATFORM=", "QUILLMARK_DATA_DIR="})
      dropped = dropped || entry.rfind(drop, 0) == 0;
    if (!dropped) env.push_back(entry);
  }
  const std::string h = home.path().toStdString();
  for (const std::string& e : {"HOME=" + h, "XDG_CONFIG_HOME=" + h + "/config", "XDG_DATA_HOME=" + h + "/data",
                               "XDG_STATE_HOME=" + h + "/state", "XDG_CACHE_HOME=" + h + "/cache",
                               "XDG_RUNTIME_DIR=" + h, std::string("QT_QPA_PLATFORM=offscreen"),
                               std::string("QUILLMARK_DATA_DIR=") + QM_SOURCE_DATA_DIR})
    env.push_back(e);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
  posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string program = kProgram.toStdString();
  char* argv[] = {program.data(), nullptr};
  QElapsedTimer timer;
  timer.start();
  pid_t pid = 0;
  const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(pipeEnds[1]);
  if (started != 0) {
    close(pipeEnds[0]);
    return -1;
  }
  double seconds = -1;
  std::string printed;
  while (timer.elapsed() < 30000) {
    pollfd in{pipeEnds[0], POLLIN, 0};
    if (poll(&in, 1, 100) <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    printed.append(buffer, size_t(n));
    if (printed.find("Quillmark: Running\n") != std::string::npos) {
      seconds = double(timer.nsecsElapsed()) / 1e9;
      break;
    }
  }
  kill(pid, SIGTERM);
  // What it prints while it stops goes nowhere.
  close(pipeEnds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  return seconds;
}

void BM_StartUpToWindow(benchmark::State& state) {
  if (!QFileInfo::exists(kProgram)) return qmbench::Fail(state, kProgram + QStringLiteral(" is not built"));
  // Once untimed: the program's pages and the data's files in the cache.
  if (SecondsToWindow() < 0) return qmbench::Fail(state, QStringLiteral("the program did not reach its window"));
  std::vector<double> times;
  for (auto _ : state) {
    const double seconds = SecondsToWindow();
    if (seconds < 0) return qmbench::Fail(state, QStringLiteral("the program did not reach its window"));
    state.SetIterationTime(seconds);
    times.push_back(seconds);
  }
  state.counters["window_s"] = qmbench::Median(times);
  state.counters["target_s"] = 0.4;
}

}  // namespace

BENCHMARK(BM_StartUpToWindow)->Unit(benchmark::kMillisecond)->Iterations(5)->UseManualTime();

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
