// The glyph table printed into a PDF, as File ▸ Print ▸ Glyphs does: every
// glyph of NotoSans-Regular and of the first font of Noto Sans CJK Regular's
// collection (65,535 glyphs) at the printer's 1200 dots per inch. Counters:
// the wall time, the PDF's size and the images in it (each glyph a path, so
// none). The aims for the CJK font: under 10 s and under 40 MB.
#include <benchmark/benchmark.h>

#include "benchtools.h"

#include <QApplication>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

#include "benchfontmodel.h"
#include "dialogs/printfontoverviewthread.h"
#include "dialogs/printfrm.h"
#include "document/fontcontainer.h"
#include "tables/opentypeimporter.h"
#include "tables/truetypecollection.h"

using namespace qm;

namespace {

struct TFont {
  const char* Name;
  const char* Path;
};
const TFont kFonts[] = {{"NotoSans-Regular", "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"},
                        {"NotoSansCJK-Regular member 0", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"}};

// The font, a collection's first member written out on its own first.
std::shared_ptr<TFontContainer> Load(const TFont& aFont) {
  qmbench::InitFontModel();
  QString path = QString::fromLatin1(aFont.Path);
  QTemporaryDir dir;
  if (path.endsWith(QLatin1String(".ttc"))) {
    TTrueTypeCollection collection;
    collection.ExtractFontInfoFromFile(path);
    if (collection.TheGeneralFontInfoList.Count() == 0) return nullptr;
    collection.TheGeneralFontInfoList.GetGeneralFontInfo(0)->Selected = true;
    collection.SaveExtractedTrueTypeFontsToFileFromFile(path, dir.path(), QStringLiteral("member"));
    path = dir.filePath(QStringLiteral("member0.ttf"));
  }
  auto font = std::make_shared<TFontContainer>();
  TOpenTypeImporter(*font).ImportFromFile(path);
  return font;
}

int PdfImages(const QString& aFile) {
  QProcess p;
  p.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), aFile});
  if (!p.waitForFinished(120000) || p.exitCode() != 0) return -1;
  // Two lines of header, then one line per image.
  return int(p.readAllStandardOutput().trimmed().split('\n').size()) - 2;
}

void BM_PrintGlyphTable(benchmark::State& aState) {
  const TFont& which = kFonts[aState.range(0)];
  aState.SetLabel(which.Name);
  if (!QFileInfo::exists(QString::fromLatin1(which.Path)))
    return qmbench::Fail(aState, QStringLiteral("%1 is not installed").arg(QLatin1String(which.Path)));
  const std::shared_ptr<TFontContainer> font = Load(which);
  if (!font || font->Count() == 0) return qmbench::Fail(aState, QStringLiteral("the font could not be read"));
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("table.pdf"));
  for (auto _ : aState) {
    TPrintOverviewRequest request;
    request.Font = font;
    request.FileName = QString::fromLatin1(which.Path);
    TPrintFontOverviewThread thread(std::move(request), std::make_unique<TPrinterJob>(file, 1200));
    const double seconds = qmbench::WallSeconds([&] { thread.PrintOverview(); });
    aState.SetIterationTime(seconds);
  }
  const double mb = double(QFileInfo(file).size()) / (1024.0 * 1024.0);
  aState.counters["glyphs"] = font->Count();
  aState.counters["pdf_mb"] = mb;
  aState.counters["images"] = PdfImages(file);
  if (mb <= 0) qmbench::Fail(aState, QStringLiteral("no PDF was written"));
}
BENCHMARK(BM_PrintGlyphTable)->DenseRange(0, 1)->Iterations(1)->Repetitions(3)->UseManualTime()->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return qmbench::RunBenchmarks(argc, argv);
}
