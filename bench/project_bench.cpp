// Saving and loading a whole project of real outlines (every glyph of DejaVu
// Sans, more than 5000): the crash-safe save (temporary file, fsync, rename,
// folder fsync) beside the same container written straight into the file, so
// the cost of never losing the previous file shows as the ratio of the two;
// and the load of the saved project.
//
// The files go to QM_BENCH_DIR, else to a folder in the current directory
// (a real disk: on a memory file system fsync costs nothing).
#include <benchmark/benchmark.h>

#include "benchtools.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <chrono>
#include <functional>
#include <memory>

#include "document/fontcontainer.h"
#include "document/globaldatamodulenon.h"
#include "document/quillmarkproject.h"
#include "document/quillmarkprojectfile.h"
#include "foundation/classes.streams.h"
#include "tables/opentypeimporter.h"

using namespace qm;

namespace {

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

QString Folder() {
  static const QString folder = qmbench::BenchFolder(QStringLiteral("project_bench_files"));
  return folder;
}

struct TBenchProject {
  TFontContainer document;
  TQuillmarkProject project;
};

// The imported document in a project, made on first use; null without the font.
TBenchProject* Project() {
  static std::unique_ptr<TBenchProject> result = []() -> std::unique_ptr<TBenchProject> {
    if (!QFileInfo::exists(QString::fromLatin1(kFont))) return nullptr;
    auto p = std::make_unique<TBenchProject>();
    TOpenTypeImporter importer(p->document);
    importer.FixGlyphNames = TFixGlyphNames::fgnNever;
    importer.ImportFromFile(QString::fromLatin1(kFont));
    p->project.SetFontContainer(&p->document);
    p->project.SetFileName(QDir(Folder()).filePath(QStringLiteral("DejaVuSans.qmp")));
    return p;
  }();
  return result.get();
}

// The same blocks as a project save, written into the file in place.
void SaveInPlace(TBenchProject& aProject, const QString& aFileName) {
  TQuillmarkProjectFile file;
  file.AddFileFromCallback(TBlockTagRec("META"), [&](const TBlockTagRec&, TStream& aStream) {
    aProject.project.Meta().SaveToStream(aStream);
    return true;
  });
  file.AddFileFromCallback(TBlockTagRec("FONT"), [&](const TBlockTagRec&, TStream& aStream) {
    aProject.document.SaveToProjectStreamEx(aStream);
    return true;
  });
  file.AddFileFromCallback(TBlockTagRec("XPRT"), [&](const TBlockTagRec&, TStream& aStream) {
    aProject.project.SaveExportSettingsToStream(aStream);
    return true;
  });
  file.AddFileFromCallback(TBlockTagRec("PSET"), [&](const TBlockTagRec&, TStream& aStream) {
    aProject.project.Settings().SaveToStream(aStream);
    return true;
  });
  TFileStream stream(aFileName, TFileMode::fmCreate);
  file.SaveToStream(stream);
}

double Seconds(const std::function<void()>& aWork) {
  const auto start = std::chrono::steady_clock::now();
  aWork();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ProjectSave(benchmark::State& state) {
  TBenchProject* p = Project();
  if (!p) return qmbench::Fail(state, QStringLiteral("font not installed"));
  for (auto _ : state) p->project.SaveToFile();
  state.counters["glyphs"] = p->document.Count();
  state.counters["bytes"] = double(QFileInfo(p->project.FileName()).size());
}
BENCHMARK(BM_ProjectSave)->Unit(benchmark::kMillisecond);

// Each iteration saves both ways; "safe_over_plain" is the safe save's time
// over the in-place write's (target: below 1.2).
void BM_SafeSaveOverhead(benchmark::State& state) {
  TBenchProject* p = Project();
  if (!p) return qmbench::Fail(state, QStringLiteral("font not installed"));
  const QString plain = QDir(Folder()).filePath(QStringLiteral("InPlace.qmp"));
  double safe = 0, direct = 0;
  for (auto _ : state) {
    safe += Seconds([&] { p->project.SaveToFile(); });
    direct += Seconds([&] { SaveInPlace(*p, plain); });
  }
  state.counters["safe_ms"] = safe * 1000 / double(state.iterations());
  state.counters["plain_ms"] = direct * 1000 / double(state.iterations());
  state.counters["safe_over_plain"] = direct > 0 ? safe / direct : 0;
}
BENCHMARK(BM_SafeSaveOverhead)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ProjectLoad(benchmark::State& state) {
  TBenchProject* p = Project();
  if (!p) return qmbench::Fail(state, QStringLiteral("font not installed"));
  p->project.SaveToFile();
  int glyphs = 0;
  for (auto _ : state) {
    TFontContainer document;
    TQuillmarkProject project;
    project.SetFontContainer(&document);
    project.SetFileName(p->project.FileName());
    project.LoadFromFile();
    glyphs = document.Count();
  }
  state.counters["glyphs"] = glyphs;
}
BENCHMARK(BM_ProjectLoad)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  qmbench::InstallHooks();
  QCoreApplication app(argc, argv);
  if (qEnvironmentVariableIsEmpty("QUILLMARK_DATA_DIR")) qputenv("QUILLMARK_DATA_DIR", QM_SOURCE_DATA_DIR);
  TdmGlobalNon module;
  module.InitFontData();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
