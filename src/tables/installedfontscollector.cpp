/*
 * Enumerates the installed font files on a worker thread and reports through two events, both
 * called on the main thread inside Synchronize. The file list goes out first; then the files are
 * read one by one into a batch that is handed over and emptied about every 250 ms. An unset event
 * is skipped, and neither is called once termination is requested.
 */
#include "tables/installedfontscollector.h"

namespace qm {

namespace {

constexpr int64_t kBatchInterval = 250;  // ms between two hand-overs

}  // namespace

TInstalledFontsThread::TInstalledFontsThread() : TProgressThreadEx(QString::fromLatin1(ClassName())) {}

// The thread has to end in this body: ExecuteWork uses the file list and the batch, which are
// destroyed right after it.
TInstalledFontsThread::~TInstalledFontsThread() { TerminateAndWait(); }

void TInstalledFontsThread::ExecuteWork() {
  fFileNames.ReadAll();
  Synchronize(
      [this] {
        if (OnFontFilesRetrieved && !TThreadEx::Terminated()) OnFontFilesRetrieved(this, fFileNames);
      },
      QStringLiteral("DoFontFilesRetrieved"));
  for (int32_t i = 0; i < fFileNames.Count() && !Terminated(); ++i) {
    auto file = std::make_unique<TRegistryFontFileItem>(fFileNames.Get(i));
    try {
      file->ProcessFiles();
    } catch (...) {
      continue;  // a file that cannot be read is left out
    }
    fFontFileItems.push_back(std::move(file));
    if (ElapsedExceeds(kBatchInterval)) HandOver();
  }
  // Passes on what was read since the last timed hand-over; the batch may be empty here.
  HandOver();
}

void TInstalledFontsThread::HandOver() {
  Synchronize(
      [this] {
        if (OnFontProcessed && !TThreadEx::Terminated()) OnFontProcessed(this, fFontFileItems);
      },
      QStringLiteral("DoFontProcessed"));
  fFontFileItems.clear();
  StartTiming();
}

}  // namespace qm
