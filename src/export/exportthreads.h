#pragma once
// The export runs behind the progress dialog: the desktop thread writes TTF
// or OTF files, the web thread WOFF and WOFF2 files. Each owns its options
// and its exporter, forwards the exporter's progress and the dialog's abort,
// and afterwards tells whether autohinting failed. TBaseExporter is the small
// common base of the source-format writers: an abort flag and progress.
#include <QString>

#include <functional>
#include <memory>

#include "export/exportoptions.h"
#include "export/opentypeexporter.h"
#include "foundation/classes.streams.h"
#include "foundation/threading.progressthread.h"
#include "foundation/utils.uiservice.h"

namespace qm {

class TFontContainer;
class TMemIniFile;

class TAbstractFontExportThread : public TProgressThreadEx {
 public:
  ~TAbstractFontExportThread() override;

  TOpenTypeExporter& Exporter() { return *fExporter; }
  TAbstractTTFExportOptions& Options() { return *fOptions; }
  bool ExportToStream() const { return fExportToStream; }
  void SetExportToStream(bool aValue) { fExportToStream = aValue; }
  TMemoryStream& Stream() { return fStream; }
  bool HinterFailed() const { return fExporter->DidHintingFail(); }
  // "(<exit code, eight hex digits>) <message>".
  QString HinterFailMsg() const;

  void Abort() override;
  // Main thread, after a successful run: a failed autohint is shown as a
  // warning that offers the support forum.
  void CheckStatus(IUIService& aUI);

 protected:
  // Made on the document's thread: the exporter gets a snapshot of the
  // document as it is now, which shares the document's master outlines
  // until either side changes one; the document may be edited or closed
  // while the thread runs.
  TAbstractFontExportThread(const QString& aName, TFontContainer& aFontContainer, const TMemIniFile* aExportSettings,
                            const QString& aSection);
  void ExecuteWork() override;

 private:
  std::unique_ptr<TAbstractTTFExportOptions> fOptions;
  std::unique_ptr<TOpenTypeExporter> fExporter;
  bool fExportToStream = false;
  TMemoryStream fStream;
};

class TTrueTypeFontExportThread : public TAbstractFontExportThread {
 public:
  TTrueTypeFontExportThread(TFontContainer& aFontContainer, const TMemIniFile* aExportSettings);
  ~TTrueTypeFontExportThread() override;
};

class TWoffExportThread : public TAbstractFontExportThread {
 public:
  TWoffExportThread(TFontContainer& aFontContainer, const TMemIniFile* aExportSettings);
  ~TWoffExportThread() override;
};

class TBaseExporter : public TObjectEx {
  QM_OBJECTEX(TBaseExporter, Exception)

 public:
  using TOnExportProgress = std::function<void(const QString& aActivity, int32_t aProgress)>;

  void Abort() { fAbort.store(true); }
  bool Aborting() const { return fAbort.load(); }
  TOnExportProgress OnProgress;

  void DoProgress(const QString& aActivity, int32_t aProgress);
  // aFrom + round((aTo - aFrom) * aIndex / aCount); nothing when aCount < 1.
  void DoProgressRange(int32_t aFrom, int32_t aTo, int32_t aIndex, int32_t aCount);

 protected:
  std::atomic<bool> fAbort{false};
  QString fCurrentActivity;
};

}  // namespace qm
