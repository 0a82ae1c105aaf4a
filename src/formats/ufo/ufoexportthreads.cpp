/*
 * Gives each export thread a snapshot of the document and hands it to its exporter in Write. The
 * UFO thread first turns the caller's layer into one that stays valid without the source document.
 */
#include "formats/ufo/ufoexportthreads.h"

#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

TUFOExportThread::TUFOExportThread(TFontContainer& aDocument, const TBaseLayer* aLayer, const TMemIniFile*,
                                   const QString& aFolder)
    : TSnapshotExportThread(QStringLiteral("TUFOExportThread"), aDocument), fFolder(aFolder) {
  if (aLayer && aLayer->IsMaster()) {
    // The copy's master at the same place; a master the document lacks is
    // reported by the exporter, by name.
    fLayer = aLayer;
    for (int i = 0; i < aDocument.FontMasters().Count(); ++i)
      if (aDocument.FontMasters().Items(i) == aLayer && i < fSnapshot->FontMasters().Count())
        fLayer = fSnapshot->FontMasters().Items(i);
  } else if (aLayer) {
    // A layer that is no master is held by its location alone, so the worker does not touch the
    // caller's object.
    fLocation = std::make_unique<TLayerInterpolated>(aLayer->GetTuple());
    fLayer = fLocation.get();
  }
}

// The thread has to end before fLocation goes, as fLayer may point to it while Write runs.
TUFOExportThread::~TUFOExportThread() { TerminateAndWait(); }

QStringList TUFOExportThread::Warnings() const { return fExporter->Warnings(); }

// The exporter takes the snapshot over as its copy.
void TUFOExportThread::Write() {
  // The move leaves fSnapshot empty, so a second call writes nothing.
  if (fSnapshot) fExporter->ExportCopyToFolder(std::move(fSnapshot), fLayer, fFolder);
}

TDesignspaceExportThread::TDesignspaceExportThread(TFontContainer& aDocument, const TMemIniFile*,
                                                   const QString& aFileName)
    : TSnapshotExportThread(QStringLiteral("TDesignspaceExportThread"), aDocument), fFileName(aFileName) {}

TDesignspaceExportThread::~TDesignspaceExportThread() { TerminateAndWait(); }

QStringList TDesignspaceExportThread::Warnings() const { return fExporter->Warnings(); }

void TDesignspaceExportThread::Write() { fExporter->ExportToFile(*fSnapshot, fFileName); }

}  // namespace qm
