#pragma once
// The UFO and designspace exports on worker threads behind the progress
// dialog. Each thread takes a private copy of the document when it is made
// (on the document's thread), so the worker never reads the live document;
// the dialog's cancel reaches the exporter, and a cancelled export ends as
// cancelled, with the files already written left in place.
#include <QString>
#include <QStringList>

#include <memory>

#include "foundation/threading.progressthread.h"

namespace qm {

class TBaseLayer;
class TDesignSpaceExporter;
class TFontContainer;
class TLayerInterpolated;
class TMemIniFile;
class TUFOExporter;

class TUFOExportThread : public TProgressThreadEx {
  QM_OBJECTEX(TUFOExportThread, EThreadExException)

 public:
  // aLayer: a master of aDocument (found again by name in the copy), or any
  // other layer (kept by its location); null for the default master. The
  // export settings are accepted for the callers' sake and not read.
  TUFOExportThread(TFontContainer& aDocument, const TBaseLayer* aLayer, const TMemIniFile* aExportSettings,
                   const QString& aFolder);
  ~TUFOExportThread() override;

  void Abort() override;
  TUFOExporter& Exporter() { return *fExporter; }
  // After the run.
  QStringList Warnings() const;

 protected:
  void ExecuteWork() override;

 private:
  std::unique_ptr<TFontContainer> fSnapshot;
  std::unique_ptr<TLayerInterpolated> fLocation;
  const TBaseLayer* fLayer = nullptr;
  QString fFolder;
  std::unique_ptr<TUFOExporter> fExporter;
};

class TDesignspaceExportThread : public TProgressThreadEx {
  QM_OBJECTEX(TDesignspaceExportThread, EThreadExException)

 public:
  // The masters' UFOs go to "masters" beside aFileName.
  TDesignspaceExportThread(TFontContainer& aDocument, const TMemIniFile* aExportSettings, const QString& aFileName);
  ~TDesignspaceExportThread() override;

  void Abort() override;
  TDesignSpaceExporter& Exporter() { return *fExporter; }
  QStringList Warnings() const;

 protected:
  void ExecuteWork() override;

 private:
  std::unique_ptr<TFontContainer> fSnapshot;
  QString fFileName;
  std::unique_ptr<TDesignSpaceExporter> fExporter;
};

}  // namespace qm
