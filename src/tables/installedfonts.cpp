/*
 * Keeps a list of installed font faces in step with what a worker thread finds. Update clears the
 * marks and starts the worker; its handlers first drop entries whose file is gone, then merge the
 * faces batch by batch, and at the end drop what no batch touched. TouchCount is that mark, 0 at
 * the start and 1 once seen. A face found again keeps its TFontItem object, so only removed
 * entries lose theirs.
 */
#include "tables/installedfonts.h"

#include "foundation/utils.exceptions.h"
#include "tables/installedfontscollector.h"

namespace qm {

TInstalledFonts::TInstalledFonts() = default;

TInstalledFonts::~TInstalledFonts() {
  // The worker's handlers reach this list: it must not outlive it.
  Stop();
}

TFontItem* TInstalledFonts::Items(int32_t aIndex) const {
  CheckListIndex(aIndex, Count());
  return fItems[size_t(aIndex)].get();
}

TFontItem* TInstalledFonts::GetSafeItem(int32_t aIndex) const {
  return aIndex >= 0 && aIndex < Count() ? fItems[size_t(aIndex)].get() : nullptr;
}

void TInstalledFonts::ClearSelection() {
  for (auto& item : fItems) item->Selected = false;
}

// Waits for the worker to end before destroying it, since its handlers capture this list.
void TInstalledFonts::FreeThread() {
  if (!fInstalledFontsThread) return;
  fInstalledFontsThread->TerminateAndWait();
  fInstalledFontsThread.reset();
}

void TInstalledFonts::Update() {
  // An earlier run has to end first, or its batches would count into the fresh totals and set
  // marks for the new run.
  FreeThread();
  fUpdating = true;
  fNumberOfFilesProcessed = 0;
  fNumberOfFilesFound = 0;
  for (auto& item : fItems) {
    item->TouchCount = 0;
    item->Selected = false;
  }
  fInstalledFontsThread = std::make_unique<TInstalledFontsThread>();
  fInstalledFontsThread->OnFinished = [this](TProgressThreadEx*, TProgressThreadState, const QString&) { Finished(); };
  fInstalledFontsThread->OnFontFilesRetrieved = [this](TInstalledFontsThread*, const TActiveFontFiles& aFiles) {
    FilesRetrieved(aFiles);
  };
  fInstalledFontsThread->OnFontProcessed = [this](TInstalledFontsThread*, TRegistryFontFileItems& aBatch) {
    FontProcessed(aBatch);
  };
  // Started last, with all handlers in place, because the worker may report at once.
  fInstalledFontsThread->Start();
}

void TInstalledFonts::Stop() {
  // Listeners are detached before the wait, so a report still arriving does not call them.
  OnUpdated = nullptr;
  OnProgress = nullptr;
  FreeThread();
}

// Reads the full list of files from the source on each call, so it is costly inside a loop.
bool TInstalledFonts::InFontsRegistry(const QString& aFileName) {
  TActiveFontFiles files;
  files.ReadAll();
  return files.Contains(aFileName);
}

// A face matches only if all these fields agree. If a file's face changes its weight, a new entry
// is added and the old one, left untouched, goes in Finished.
TFontItem* TInstalledFonts::FindSimilar(const QString& aFileName, int32_t aCollectionIndex,
                                        const TBaseFontItem& aFontItem) const {
  for (const auto& item : fItems)
    if (item->Weight == aFontItem.Weight && item->Regular == aFontItem.Regular && item->Italic == aFontItem.Italic &&
        item->CollectionIndex == aCollectionIndex && item->FontFamilyName == aFontItem.FontFamilyName &&
        item->FileName == aFileName)
      return item.get();
  return nullptr;
}

void TInstalledFonts::FilesRetrieved(const TActiveFontFiles& aFiles) {
  fNumberOfFilesFound = aFiles.Count();
  // Backwards, so an erase shifts only entries already checked.
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (!aFiles.Contains(fItems[size_t(i)]->FileName)) fItems.erase(fItems.begin() + i);
  if (OnProgress) OnProgress(this);
}

void TInstalledFonts::FontProcessed(TRegistryFontFileItems& aBatch) {
  fNumberOfFilesProcessed += int32_t(aBatch.size());
  for (const auto& file : aBatch)
    for (int32_t i = 0; i < file->Count(); ++i) {
      const TRegistryFontInfoItem* face = file->Items(i);
      TFontItem* entry = FindSimilar(file->FileName, face->CollectionIndex, *face);
      if (!entry) {
        fItems.push_back(std::make_unique<TFontItem>());
        entry = fItems.back().get();
        // These two fields are part of the match in FindSimilar and are not copied by
        // TBaseFontItem::Assign.
        entry->FileName = file->FileName;
        entry->CollectionIndex = face->CollectionIndex;
      }
      entry->Assign(*face);
      entry->FileSize = int32_t(uint32_t(file->FileSize));
      entry->TouchCount = 1;
    }
  if (OnProgress) OnProgress(this);
}

void TInstalledFonts::Finished() {
  fUpdating = false;
  // What still has mark 0 lies in a file that exists but no longer yields that face.
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (fItems[size_t(i)]->TouchCount == 0) fItems.erase(fItems.begin() + i);
  if (OnUpdated) OnUpdated(this);
}

TInstalledFonts& InstalledFontsList() {
  static TInstalledFonts list;
  return list;
}

}  // namespace qm
