#include "formats/ufo/ufoimporterthread.h"

#include "document/fontcontainer.h"
#include "formats/ufo/ufoimporter.h"

namespace qm {

TUFOImporterThread::TUFOImporterThread(TFontContainer* aFontContainer, const QString& aFolder)
    : TProgressThreadEx(QString::fromLatin1(ClassName())), fFontContainer(aFontContainer), fFolder(aFolder) {
  fFontContainer->SetOnProgress([this](void*, const QString& aText, int32_t aPercentage, bool aForce) {
    UpdateProgress(aText, aPercentage, aForce);
  });
  fImporter = std::make_unique<TUFOImporter>(fFontContainer, fFolder);
  fImporter->OnCheckAbortEx = [this](TObjectEx* aSender, bool& aAbort) { DoCheckAbort(aSender, aAbort); };
}

TUFOImporterThread::~TUFOImporterThread() {
  TerminateAndWait();
  fImporter.reset();
  fFontContainer->SetOnProgress(nullptr);
}

void TUFOImporterThread::ExecuteWork() {
  try {
    fImporter->Import(false, false);
  } catch (...) {
    fWarnings = fImporter->Warnings();
    throw;
  }
  fWarnings = fImporter->Warnings();
  fFontWasCFF = fImporter->FontWasCFF();
  fStatedAdditionalMetrics = fImporter->StatedAdditionalMetrics();
}

}  // namespace qm
