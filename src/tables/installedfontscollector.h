#pragma once
// The worker that lists the installed font files, reads each with the light
// readers and hands the faces to the main thread in batches, at most about
// every 250 ms plus one last batch.
#include <functional>

#include "foundation/threading.progressthread.h"
#include "tables/installedfonts.files.h"

namespace qm {

class TInstalledFontsThread;

// Main thread; the batch is freed after the call, so receivers copy.
using TNotifyFontProcessedEvent = std::function<void(TInstalledFontsThread* aSender, TRegistryFontFileItems& aBatch)>;
using TNotifyFontFilesRetrievedEvent =
    std::function<void(TInstalledFontsThread* aSender, const TActiveFontFiles& aFiles)>;

class TInstalledFontsThread : public TProgressThreadEx {
  QM_OBJECTEX(TInstalledFontsThread, EThreadExException)

 public:
  // Suspended, with empty lists.
  TInstalledFontsThread();
  ~TInstalledFontsThread() override;

  TNotifyFontProcessedEvent OnFontProcessed;
  TNotifyFontFilesRetrievedEvent OnFontFilesRetrieved;

 protected:
  void ExecuteWork() override;

 private:
  void HandOver();

  TRegistryFontFileItems fFontFileItems;
  TActiveFontFiles fFileNames;
};

}  // namespace qm
