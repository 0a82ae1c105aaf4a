#include "formats/ufo/ufoexportthreads.h"

#include "document/fontcontainer.h"
#include "export/opentypeexporter.h"
#include "formats/ufo/designspaceexporter.h"
#include "formats/ufo/ufoexporter.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

TUFOExportThread::TUFOExportThread(TFontContainer& aDocument, const TBaseLayer* aLayer, const TMemIniFile*,
                                   const QString& aFolder)
    : TProgressThreadEx(QStringLiteral("TUFOExportThread")),
      fSnapshot(TOpenTypeExporter::Snapshot(aDocument)),
      fFolder(aFolder),
      fExporter(std::make_unique<TUFOExporter>()) {
  if (aLayer && aLayer->IsMaster()) {
    // The copy's master at the same place; a master the document lacks is
    // reported by the exporter, by name.
    fLayer = aLayer;
    for (int i = 0; i < aDocument.FontMasters().Count(); ++i)
      if (aDocument.FontMasters().Items(i) == aLayer && i < fSnapshot->FontMasters().Count())
        fLayer = fSnapshot->FontMasters().Items(i);
  } else if (aLayer) {
    fLocation = std::make_unique<TLayerInterpolated>(aLayer->GetTuple());
    fLayer = fLocation.get();
  }
  fExporter->OnProgress = [this](const QString& aActivity, int32_t aPercentage) {
    UpdateProgress(aActivity, aPercentage, false);
  };
}

TUFOExportThread::~TUFOExportThread() { TerminateAndWait(); }

void TUFOExportThread::Abort() {
  fExporter->Abort();
  TProgressThreadEx::Abort();
}

QStringList TUFOExportThread::Warnings() const { return fExporter->Warnings(); }

void TUFOExportThread::ExecuteWork() {
  fExporter->ExportToFolder(*fSnapshot, fLayer, fFolder);
  if (fExporter->Aborting()) RaiseAborted();
}

TDesignspaceExportThread::TDesignspaceExportThread(TFontContainer& aDocument, const TMemIniFile*,
                                                   const QString& aFileName)
    : TProgressThreadEx(QStringLiteral("TDesignspaceExportThread")),
      fSnapshot(TOpenTypeExporter::Snapshot(aDocument)),
      fFileName(aFileName),
      fExporter(std::make_unique<TDesignSpaceExporter>()) {
  fExporter->OnProgress = [this](const QString& aActivity, int32_t aPercentage) {
    UpdateProgress(aActivity, aPercentage, false);
  };
}

TDesignspaceExportThread::~TDesignspaceExportThread() { TerminateAndWait(); }

void TDesignspaceExportThread::Abort() {
  fExporter->Abort();
  TProgressThreadEx::Abort();
}

QStringList TDesignspaceExportThread::Warnings() const { return fExporter->Warnings(); }

void TDesignspaceExportThread::ExecuteWork() {
  fExporter->ExportToFile(*fSnapshot, fFileName);
  if (fExporter->Aborting()) RaiseAborted();
}

}  // namespace qm
