#include "formats/ufo/ufoexportthreads.h"

#include "document/fontcontainer.h"
#include "export/opentypeexporter.h"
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
    TFontMaster* master = nullptr;
    // A master the copy lacks is reported by the exporter, by name.
    if (fSnapshot->FontMasters().FindByName(aLayer->GetName(), master)) fLayer = master;
    else fLayer = aLayer;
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

}  // namespace qm
