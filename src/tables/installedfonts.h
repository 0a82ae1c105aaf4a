#pragma once
// The fonts installed in the system, one entry per face, refreshed on a
// background thread. Entries of faces still installed survive a refresh in
// place; the others go. The font export also asks whether a file is an
// installed font before it moves it aside.
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "tables/installedfonts.files.h"

namespace qm {

class TInstalledFontsThread;
class TInstalledFonts;

// One face of the installed list.
class TFontItem : public TBaseFontItem {
 public:
  QString FileName;
  int32_t FileSize = 0;
  int32_t CollectionIndex = -1;
  int32_t TouchCount = 0;  // 1 once seen in the current run
  bool Selected = false;
};

using TInstalledFontsEvent = std::function<void(TInstalledFonts* aSender)>;

class TInstalledFonts {
 public:
  TInstalledFonts();
  // Does not end a running enumeration: Stop does.
  ~TInstalledFonts();
  TInstalledFonts(const TInstalledFonts&) = delete;
  TInstalledFonts& operator=(const TInstalledFonts&) = delete;

  // Main thread: ends a running enumeration and starts a new one.
  void Update();
  // Detaches the events and ends the running enumeration; the entries stay.
  void Stop();

  // Whether the file is one of the installed font files (a fresh list, read
  // on the caller's thread; canonical paths, compared case-sensitively).
  static bool InFontsRegistry(const QString& aFileName);

  // The first entry with this file, collection index, family, weight,
  // regular and italic; the style is not compared. nullptr when none.
  TFontItem* FindSimilar(const QString& aFileName, int32_t aCollectionIndex, const TBaseFontItem& aFontItem) const;
  // nullptr outside the list.
  TFontItem* GetSafeItem(int32_t aIndex) const;
  void ClearSelection();

  int32_t Count() const { return int32_t(fItems.size()); }
  TFontItem* Items(int32_t aIndex) const;

  TInstalledFontsEvent OnUpdated;
  TInstalledFontsEvent OnProgress;
  int32_t NumberOfFilesProcessed() const { return fNumberOfFilesProcessed; }
  int32_t NumberOfFilesFound() const { return fNumberOfFilesFound; }
  bool Updating() const { return fUpdating; }

 private:
  void FreeThread();
  void FilesRetrieved(const TActiveFontFiles& aFiles);
  void FontProcessed(TRegistryFontFileItems& aBatch);
  void Finished();

  std::vector<std::unique_ptr<TFontItem>> fItems;
  std::unique_ptr<TInstalledFontsThread> fInstalledFontsThread;
  int32_t fNumberOfFilesProcessed = 0;
  int32_t fNumberOfFilesFound = 0;
  bool fUpdating = false;
};

// The one list of the program, empty until its first Update.
TInstalledFonts& InstalledFontsList();

}  // namespace qm
