#pragma once
// The localisation benchmark: how long the localization manager takes to
// make the languages known, to switch language (and to switch to the one
// already active), to translate every open window again and to load the
// combined translation file, with the memory held before and after; one
// semicolon-separated CSV file.
#include <QString>
#include <QStringList>

#include <memory>

namespace qm::devtools {

// The engine as the benchmark sees it.
class IL10nBench {
 public:
  virtual ~IL10nBench() = default;
  virtual QString EngineName() = 0;
  virtual void ResetBeforeDiscover() = 0;
  virtual int Discover(const QString& aFolder) = 0;
  virtual bool SelectLanguage(const QString& aLang) = 0;
  virtual void LocalizeAll() = 0;
  virtual QString CurrentLanguage() = 0;
  virtual int LoadJson(const QString& aFolder) = 0;
};

// The process-wide adapter over the program's localization manager.
IL10nBench& L10nBench();

// Bytes the allocator holds for the program; -1 when unknown.
long long AllocatedBytes();

void RunL10nBenchmark(IL10nBench& aBench, const QString& aOutputFile, const QString& aFolder,
                      const QStringList& aLanguages, int aRuns, const QString& aJsonFolder);

}  // namespace qm::devtools
