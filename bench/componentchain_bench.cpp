// A TrueType font of one chain of components, each glyph a component of the
// next, opened (the nesting bound cuts it every 65 glyphs in one walk) and
// the opened chain exported as TrueType and as CFF, at 16,000 and 65,000
// links. The links-per-second counter stays level from the short chain to
// the long one when the time grows linearly (it fell with the length while
// the import asked every composite whether it used itself, down the whole
// chain). The export runs with the unused glyphs kept (/0) and left out
// (/1, the program's default): a cut leaves the glyph below it unused, and
// the export leaves out such glyphs a round at a time, one per segment and
// round, so 65 rounds at most where the rounds were as many as the links.
// The fonts are made by tests/fixtures/make_component_chain.py (fontTools)
// into the benchmark folder; without python3 and fontTools the program fails.
#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QProcess>

#include "benchfontmodel.h"
#include "benchtools.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "export/opentypeexporter.h"
#include "foundation/applicationsettings.h"
#include "foundation/classes.streams.h"
#include "outline/componentdepth.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "tables/opentypeimporter.h"

using namespace qm;

namespace {

const QString kScript = QStringLiteral(QM_SOURCE_DATA_DIR "/../tests/fixtures/make_component_chain.py");

// The font of aLinks links, made on first use; empty and the benchmark
// failed when it cannot be made.
QByteArray ChainFont(benchmark::State& aState, int aLinks) {
  const QString path = qmbench::BenchFolder(QStringLiteral("componentchain"))
                           .append(QStringLiteral("/chain%1.ttf").arg(aLinks));
  if (!QFileInfo::exists(path)) {
    QProcess script;
    script.start(QStringLiteral("/usr/bin/python3"), {kScript, QStringLiteral("ttf"), path, QString::number(aLinks)});
    if (!script.waitForFinished(600000) || script.exitCode() != 0) {
      qmbench::Fail(aState, QStringLiteral("make_component_chain.py made no font: ") +
                                QString::fromUtf8(script.readAllStandardError()));
      return {};
    }
  }
  return qmbench::ReadInput(aState, path);
}

void Open(TFontContainer& aDoc, const QByteArray& aFont) {
  TMemoryStream stream(aFont);
  TOpenTypeImporter(aDoc).ImportFromStream(stream);
}

// The chain as the bound leaves it: g64 nests 64 levels and g65 is empty.
bool CutAsTheBoundSays(TFontContainer& aDoc) {
  TGlyphContainer* last = nullptr;
  TGlyphContainer* cut = nullptr;
  return aDoc.GlyphByName(QStringLiteral("g64"), last) && aDoc.GlyphByName(QStringLiteral("g65"), cut) &&
         ComponentDepth(*last) == kMaxComponentDepth && cut->MainOutline()->Elements().IsEmpty();
}

void Links(benchmark::State& aState) {
  aState.SetItemsProcessed(int64_t(aState.iterations()) * aState.range(0));
}

void BM_OpenChain(benchmark::State& aState) {
  qmbench::InitFontModel();
  const QByteArray font = ChainFont(aState, int(aState.range(0)));
  if (font.isEmpty()) return;
  for (auto _ : aState) {
    TFontContainer doc;
    Open(doc, font);
    aState.PauseTiming();
    if (!CutAsTheBoundSays(doc)) return qmbench::Fail(aState, QStringLiteral("the chain was not cut every 65 glyphs"));
    aState.ResumeTiming();
  }
  Links(aState);
}
BENCHMARK(BM_OpenChain)->Arg(16000)->Arg(65000)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ExportChain(benchmark::State& aState) {
  qmbench::InitFontModel();
  const QByteArray font = ChainFont(aState, int(aState.range(0)));
  if (font.isEmpty()) return;
  TFontContainer doc;
  Open(doc, font);
  TCustomTTFExportOptions options;
  options.ExportAsCFF = aState.range(1) != 0;
  const bool excluding = AppSettings().FontExportExcludeUnusedGlyphs;
  AppSettings().FontExportExcludeUnusedGlyphs = aState.range(2) != 0;
  aState.SetLabel(options.ExportAsCFF ? "CFF" : "TrueType");
  for (auto _ : aState) {
    TOpenTypeExporter exporter(doc, options);
    TMemoryStream out;
    exporter.ExportToStream(out);
    if (out.Size() == 0) {
      AppSettings().FontExportExcludeUnusedGlyphs = excluding;
      return qmbench::Fail(aState, QStringLiteral("the export wrote nothing"));
    }
  }
  AppSettings().FontExportExcludeUnusedGlyphs = excluding;
  Links(aState);
}
BENCHMARK(BM_ExportChain)
    ->ArgsProduct({{16000, 65000}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
