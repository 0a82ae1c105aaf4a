#pragma once
// The shell of a source-format export on a worker behind the progress
// dialog. The thread takes a private copy of the document when it is made
// (on the document's thread), so the worker reads the live document only
// through the master outlines the copy shares with it, which either side
// copies before it changes one;
// the exporter's progress reaches the dialog, the dialog's cancel reaches the
// exporter, and a run the exporter stopped ends cancelled, with what it wrote
// left as the exporter left it.
#include <QString>

#include <cstdint>
#include <memory>

#include "document/fontcontainer.h"
#include "export/opentypeexporter.h"
#include "foundation/threading.progressthread.h"

namespace qm {

template <class TExporter>
class TSnapshotExportThread : public TProgressThreadEx {
 public:
  ~TSnapshotExportThread() override { TerminateAndWait(); }

  void Abort() override {
    fExporter->Abort();
    TProgressThreadEx::Abort();
  }
  TExporter& Exporter() { return *fExporter; }

 protected:
  TSnapshotExportThread(const QString& aName, TFontContainer& aDocument)
      : TProgressThreadEx(aName),
        fSnapshot(TOpenTypeExporter::Snapshot(aDocument)),
        fExporter(std::make_unique<TExporter>()) {
    fExporter->OnProgress = [this](const QString& aActivity, int32_t aPercentage) {
      UpdateProgress(aActivity, aPercentage, false);
    };
  }

  // The export of the snapshot, on the worker. A thread with members of its
  // own waits for the worker in its own destructor, before they go.
  virtual void Write() = 0;

  std::unique_ptr<TFontContainer> fSnapshot;
  std::unique_ptr<TExporter> fExporter;

 private:
  void ExecuteWork() final {
    Write();
    if (fExporter->Aborting()) RaiseAborted();
  }
};

}  // namespace qm
