// Loading and saving "settings.json" with a full set of recent files.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "benchtools.h"
#include "foundation/applicationsettings.h"

using namespace qm;

namespace {

// Times saving and loading a settings file whose lists of recent fonts and projects are filled up
// to their limits. FillRecents() puts the index into each path, so that no two entries of a list
// are the same. Both benchmarks work in a temporary folder, and the loading one first saves the
// file it will read.
void FillRecents(TAppSettings& aSettings) {
  for (int i = 0; i < TRecentFiles::kMaxFonts; ++i)
    aSettings.Recents().Fonts().Force(QStringLiteral("/home/user/fonts/Family %1/Family-Regular.otf").arg(i), 0);
  for (int i = 0; i < TRecentFiles::kMaxProjects; ++i)
    aSettings.Recents().Projects().Force(QStringLiteral("/home/user/projects/Project %1.qmp").arg(i), -1);
}

void BM_SettingsSave(benchmark::State& state) {
  QTemporaryDir dir;
  TAppSettings settings;
  settings.SetFileName(dir.filePath("settings.json"));
  FillRecents(settings);
  for (auto _ : state) {
    if (!settings.SaveToFile()) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_SettingsSave);

void BM_SettingsLoad(benchmark::State& state) {
  QTemporaryDir dir;
  const QString fileName = dir.filePath("settings.json");
  // Loading creates the default dialog folders; keep them out of the user's documents.
  qputenv("XDG_DOCUMENTS_DIR", QFile::encodeName(dir.filePath("documents")));
  {
    // The settings that write the file live only in this block, so they are gone before the timed
    // loads begin.
    TAppSettings settings;
    settings.SetFileName(fileName);
    FillRecents(settings);
    settings.SaveToFile();
  }
  for (auto _ : state) {
    // A new object for each pass, so that the load starts from empty settings and not from what
    // the last pass read.
    TAppSettings settings;
    settings.SetFileName(fileName);
    settings.LoadFromFile();
    if (settings.HasLoadProblem()) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(settings.Recents().Fonts().Count());
  }
}
BENCHMARK(BM_SettingsLoad);

}  // namespace

int main(int argc, char** argv) {
  qmbench::InstallHooks();
  QCoreApplication app(argc, argv);
  // Takes the benchmark options out of the arguments, and has to come before the run that obeys
  // them.
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
