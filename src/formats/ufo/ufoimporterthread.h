#pragma once
// The UFO import on a worker thread behind the progress dialog: the
// document's progress goes to the dialog, the dialog's abort to the importer.
#include <QString>
#include <QStringList>

#include <memory>

#include "document/additionalmetrics.h"
#include "foundation/threading.progressthread.h"

namespace qm {

class TFontContainer;
class TUFOImporter;

class TUFOImporterThread : public TProgressThreadEx {
  QM_OBJECTEX(TUFOImporterThread, EThreadExException)

 public:
  // The document must hold no glyphs; it is used by this thread alone
  // until the thread ends.
  TUFOImporterThread(TFontContainer* aFontContainer, const QString& aFolder);
  ~TUFOImporterThread() override;

  // After the thread ended.
  bool FontWasCFF() const { return fFontWasCFF; }
  TAdditionalMetrics StatedAdditionalMetrics() const { return fStatedAdditionalMetrics; }
  // The importer's warnings (features.fea messages among them), one per line.
  QStringList Warnings() const { return fWarnings; }

 protected:
  void ExecuteWork() override;

 private:
  TFontContainer* fFontContainer;
  QString fFolder;
  std::unique_ptr<TUFOImporter> fImporter;
  bool fFontWasCFF = false;
  TAdditionalMetrics fStatedAdditionalMetrics;
  QStringList fWarnings;
};

}  // namespace qm
