// Saving and loading the FONT block of a document of real outlines: every
// glyph of DejaVu Sans (more than 5000), imported once.
#include <benchmark/benchmark.h>

#include "benchtools.h"

#include <QFileInfo>

#include <memory>

#include "document/fontcontainer.h"
#include "tables/opentypeimporter.h"

using namespace qm;

namespace {

const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// The imported document, made on first use; null without the font.
TFontContainer* Document() {
  // A missing font is remembered too: the empty pointer is kept, and the file is not looked for
  // again in this process.
  static std::unique_ptr<TFontContainer> document = [] {
    std::unique_ptr<TFontContainer> result;
    if (!QFileInfo::exists(QString::fromLatin1(kFont))) return result;
    result = std::make_unique<TFontContainer>();
    TOpenTypeImporter importer(*result);
    // Has to be set before ImportFromFile, as the whole import happens inside that call.
    importer.FixGlyphNames = TFixGlyphNames::fgnNever;
    importer.ImportFromFile(QString::fromLatin1(kFont));
    return result;
  }();
  return document.get();
}

void BM_SaveFontBlock(benchmark::State& state) {
  // The first call imports the font, so it is made ahead of the timed loop.
  TFontContainer* document = Document();
  if (!document) return qmbench::Fail(state, QStringLiteral("font not installed"));
  int64_t bytes = 0;
  for (auto _ : state) {
    // Each iteration fills a new stream, so the growth of its memory is part of the save figure.
    TMemoryStream stream;
    document->SaveToProjectStreamEx(stream);
    bytes = stream.Size();
  }
  state.counters["glyphs"] = document->Count();
  state.SetBytesProcessed(int64_t(state.iterations()) * bytes);
}
BENCHMARK(BM_SaveFontBlock)->Unit(benchmark::kMillisecond);

void BM_LoadFontBlock(benchmark::State& state) {
  TFontContainer* document = Document();
  if (!document) return qmbench::Fail(state, QStringLiteral("font not installed"));
  TMemoryStream block;
  // Saved once outside the loop; every iteration then rewinds and reads this same block.
  document->SaveToProjectStreamEx(block);
  for (auto _ : state) {
    // The copy is constructed and destroyed inside the timed loop, so the figure covers building
    // the container, loading it and freeing all its glyphs.
    TFontContainer copy;
    block.SetPosition(0);
    copy.BeginUpdate();
    copy.LoadFromProjectStreamEx(block);
    copy.EndUpdate(false);
    benchmark::DoNotOptimize(copy.Count());
  }
  state.counters["glyphs"] = document->Count();
  state.SetBytesProcessed(int64_t(state.iterations()) * block.Size());
}
BENCHMARK(BM_LoadFontBlock)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return qmbench::RunBenchmarks(argc, argv); }
