#pragma once
// The UFO and designspace exports on worker threads behind the progress
// dialog, each on a private copy of the document (see TSnapshotExportThread);
// a cancelled export ends as cancelled, with the files already written left
// in place.
#include <QString>
#include <QStringList>

#include <memory>

#include "export/snapshotexportthread.h"
#include "formats/ufo/designspaceexporter.h"
#include "formats/ufo/ufoexporter.h"

namespace qm {

class TBaseLayer;
class TLayerInterpolated;
class TMemIniFile;

class TUFOExportThread : public TSnapshotExportThread<TUFOExporter> {
  QM_OBJECTEX(TUFOExportThread, EThreadExException)

 public:
  // aLayer: a master of aDocument (found again by name in the copy), or any
  // other layer (kept by its location); null for the default master. The
  // export settings are accepted for the callers' sake and not read.
  TUFOExportThread(TFontContainer& aDocument, const TBaseLayer* aLayer, const TMemIniFile* aExportSettings,
                   const QString& aFolder);
  ~TUFOExportThread() override;

  // After the run.
  QStringList Warnings() const;

 protected:
  void Write() override;

 private:
  std::unique_ptr<TLayerInterpolated> fLocation;
  const TBaseLayer* fLayer = nullptr;
  QString fFolder;
};

class TDesignspaceExportThread : public TSnapshotExportThread<TDesignSpaceExporter> {
  QM_OBJECTEX(TDesignspaceExportThread, EThreadExException)

 public:
  // The masters' UFOs go to "masters" beside aFileName.
  TDesignspaceExportThread(TFontContainer& aDocument, const TMemIniFile* aExportSettings, const QString& aFileName);
  ~TDesignspaceExportThread() override;

  QStringList Warnings() const;

 protected:
  void Write() override;

 private:
  QString fFileName;
};

}  // namespace qm
