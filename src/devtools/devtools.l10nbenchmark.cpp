/*
 * Times a localization engine through a small interface and writes the measurements as
 * semicolon-separated rows. Each run discovers the languages, switches through them and translates
 * the open windows again; an optional second part does the switching after loading the combined
 * JSON file. Rows collect in memory and are saved at the end, so an exception on the way leaves no
 * file. The benchmark leaves another language selected, and restoring it is up to the caller.
 */
#include "devtools/devtools.l10nbenchmark.h"

#include <QDir>
#include <QElapsedTimer>

#include <malloc.h>

#include "devtools/devtools.common.h"
#include "foundation/utils.format.h"
#include "platform/localization.h"

namespace qm::devtools {

namespace {

class TL10nBenchImpl final : public IL10nBench {
 public:
  QString EngineName() override { return TLocalizationManager::EngineName(); }
  void ResetBeforeDiscover() override {}
  // An empty folder leaves the manager's current languages folder in place. Setting the folder
  // falls inside the time the benchmark measures for discovery.
  int Discover(const QString& aFolder) override {
    TLocalizationManager& manager = TLocalizationManager::Instance();
    if (!aFolder.isEmpty()) manager.SetLanguagesFolder(aFolder);
    return manager.RescanLanguages();
  }
  bool SelectLanguage(const QString& aLang) override { return TLocalizationManager::Instance().SetLanguage(aLang); }
  void LocalizeAll() override { TLocalizationManager::Instance().LocalizeAll(); }
  QString CurrentLanguage() override { return TLocalizationManager::Instance().Language(); }
  int LoadJson(const QString& aFolder) override {
    const QString folder = aFolder.isEmpty() ? TLocalizationManager::LanguagesFolder() : aFolder;
    return TLocalizationManager::Instance().LoadStorage(QDir(folder).filePath(QStringLiteral("translations.json")));
  }
};

// Works from nanoseconds to keep fractions: 2,500,000 ns gives 2.5, which the CSV shows as 2.5000.
double Milliseconds(const QElapsedTimer& aTimer) { return double(aTimer.nsecsElapsed()) / 1e6; }

}  // namespace

IL10nBench& L10nBench() {
  static TL10nBenchImpl bench;
  return bench;
}

// Adds the bytes in use in the allocator's arenas to those in separately mapped blocks, since
// glibc serves large requests outside the arenas. A sum of zero is answered as -1.
long long AllocatedBytes() {
  const struct mallinfo2 info = mallinfo2();
  const long long bytes = static_cast<long long>(info.uordblks + info.hblkhd);
  return bytes > 0 ? bytes : -1;
}

void RunL10nBenchmark(IL10nBench& aBench, const QString& aOutputFile, const QString& aFolder,
                      const QStringList& aLanguages, int aRuns, const QString& aJsonFolder) {
  const QString engine = aBench.EngineName();
  QStringList csv{QStringLiteral("engine;case;detail;run;value;unit")};
  auto row = [&](const char* aCase, const QString& aDetail, int aRun, double aValue, const char* aUnit) {
    csv << Format(QStringLiteral("%s;%s;%s;%d;%.4f;%s"),
                  {engine, QString::fromLatin1(aCase), aDetail, aRun, aValue, QString::fromLatin1(aUnit)},
                  InvariantFormatSettings());
  };
  // Memory rows belong to no single run and carry run number 0; the timed runs count from 1.
  auto memory = [&](const char* aDetail) {
    row("memory", QString::fromLatin1(aDetail), 0, double(AllocatedBytes()), "bytes");
  };
  // Selects each language twice in a row: the first time measures the change, the second the cost
  // of asking for the language already active.
  auto switches = [&](const char* aCase, const char* aSame, int aRun) {
    for (const QString& language : aLanguages) {
      QElapsedTimer timer;
      timer.start();
      aBench.SelectLanguage(language);
      row(aCase, language, aRun, Milliseconds(timer), "ms");
      timer.restart();
      aBench.SelectLanguage(language);
      row(aSame, language, aRun, Milliseconds(timer), "ms");
    }
  };
  row("context", QStringLiteral("languages requested"), 0, double(aLanguages.size()), "count");
  memory("allocated before");
  // Starts from the last language so that the first timed switch is a real change. With en, nl and
  // de, de is active when en is selected, and each later run begins the same way.
  if (!aLanguages.isEmpty()) aBench.SelectLanguage(aLanguages.last());
  for (int r = 1; r <= aRuns; ++r) {
    aBench.ResetBeforeDiscover();
    QElapsedTimer timer;
    timer.start();
    const int found = aBench.Discover(aFolder);
    row("discover", QStringLiteral("make languages known"), r, Milliseconds(timer), "ms");
    row("discover", QStringLiteral("languages found"), r, found, "count");
    switches("switch", "switch same", r);
    timer.restart();
    aBench.LocalizeAll();
    row("relocalize", QStringLiteral("all open forms"), r, Milliseconds(timer), "ms");
  }
  memory("allocated after");
  if (!aJsonFolder.isEmpty()) {
    for (int r = 1; r <= aRuns; ++r) {
      QElapsedTimer timer;
      timer.start();
      const int found = aBench.LoadJson(aJsonFolder);
      row("json", QStringLiteral("load translations.json"), r, Milliseconds(timer), "ms");
      row("json", QStringLiteral("languages found"), r, found, "count");
      // A negative count ends the JSON runs after its two rows are written; the memory row and the
      // rediscovery below still follow.
      if (found < 0) break;
      switches("json switch", "json switch same", r);
    }
    memory("allocated after json");
    // Discovers the languages from the folder again, so the JSON load is not the engine's last
    // one.
    aBench.ResetBeforeDiscover();
    aBench.Discover(aFolder);
  }
  row("context", QStringLiteral("sink"), 0, 0, "ignore");
  SaveUtf8(aOutputFile, csv);
}

}  // namespace qm::devtools
