// What the program keeps after Close All: the main window as the program
// shows it opens the first font of Noto Sans CJK Regular's collection (65,535
// glyphs) and closes it again. Counters: the resident set before the font was
// opened, with it open and a few seconds after Close All (the deferred
// freeing done), in megabytes, and after / before; the aim is at most 1.3.
// One run per process: what an earlier run left would count.
#include <benchmark/benchmark.h>

#include "benchtools.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <unistd.h>

#include "app/mainform.h"
#include "benchfontmodel.h"
#include "foundation/applicationsettings.h"
#include "foundation/utils.slotrelease.h"
#include "platform/memory.h"
#include "tables/truetypecollection.h"

using namespace qm;

namespace {

const QString kCJK = QStringLiteral("/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc");

double ResidentMB() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return -1;
  const double pages = statm.readAll().split(' ').value(1).toDouble();
  return pages * double(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// The event loop runs for aMs, as the program's would while the user looks.
void Settle(int aMs) {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < aMs) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

void BM_MemoryAfterCloseAll(benchmark::State& aState) {
  if (!QFileInfo::exists(kCJK)) return qmbench::Fail(aState, kCJK + QStringLiteral(" is not installed"));
  qmbench::InitFontModel();
  QTemporaryDir dir;
  {
    TTrueTypeCollection collection;
    collection.ExtractFontInfoFromFile(kCJK);
    if (collection.TheGeneralFontInfoList.Count() == 0)
      return qmbench::Fail(aState, QStringLiteral("the collection holds no font"));
    collection.TheGeneralFontInfoList.GetGeneralFontInfo(0)->Selected = true;
    collection.SaveExtractedTrueTypeFontsToFileFromFile(kCJK, dir.path(), QStringLiteral("member"));
  }
  const QString member = dir.filePath(QStringLiteral("member0.ttf"));
  if (!QFileInfo::exists(member)) return qmbench::Fail(aState, QStringLiteral("the collection gave no first font"));
  // What the extraction kept is no part of the program's start.
  ReleaseFreeSlotBatches();
  platform::ReturnFreeHeapPages();
  AppSettings().OnStartupShowWelcome = false;
  AppSettings().OnStartupOpenFonts = false;
  double before = 0, open = 0, after = 0;
  for (auto _ : aState) {
    TMainFormQuillmark form({});
    form.resize(1280, 800);
    form.show();
    Settle(1500);
    before = ResidentMB();
    if (!form.OpenFontFile(member, -1)) return qmbench::Fail(aState, QStringLiteral("the font did not open"));
    Settle(3000);
    open = ResidentMB();
    form.CloseAllFontPanels(false, true);
    Settle(5000);
    after = ResidentMB();
  }
  aState.counters["before_mb"] = before;
  aState.counters["open_mb"] = open;
  aState.counters["after_mb"] = after;
  aState.counters["after_over_before"] = before > 0 ? after / before : 0;
  aState.counters["target"] = 1.3;
}
BENCHMARK(BM_MemoryAfterCloseAll)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return qmbench::RunBenchmarks(argc, argv);
}
