/*
 * Runs a font export on a worker thread and reports on it afterwards. The shared constructor
 * builds the options and then an exporter over a snapshot of the document, and the desktop and web
 * constructors set their fixed options on top. ExecuteWork picks the target, and CheckStatus is
 * for the time after the run. TBaseExporter stands apart from these threads and only tracks an
 * activity text and scales progress.
 */
#include "export/exportthreads.h"

#include <cmath>

#include "document/fontcontainer.h"
#include "document/utils.meminifileex.h"
#include "foundation/fontoptions.h"
#include "foundation/utils.makerpages.h"

namespace qm {

TAbstractFontExportThread::TAbstractFontExportThread(const QString& aName, TFontContainer& aFontContainer,
                                                     const TMemIniFile* aExportSettings, const QString& aSection)
    : TProgressThreadEx(aName) {
  if (aExportSettings)
    fOptions = std::make_unique<TIniFileTTFExportOptions>(*aExportSettings, aSection);
  else
    fOptions = std::make_unique<TCustomTTFExportOptions>();
  // The options must exist by now, because the exporter's constructor takes them.
  fExporter = std::make_unique<TOpenTypeExporter>(TOpenTypeExporter::Snapshot(aFontContainer), *fOptions);
  fExporter->OnProgress = [this](void*, const QString& aActivity, int32_t aPercentage, bool aForced) {
    UpdateProgress(aActivity, aPercentage, aForced);
  };
}

// Stops the worker while the exporter, options and stream it uses still exist.
TAbstractFontExportThread::~TAbstractFontExportThread() { TerminateAndWait(); }

QString TAbstractFontExportThread::HinterFailMsg() const {
  // Exit code 31 gives "(0000001F) <message>". Both texts go in with one arg call, so a "%1"
  // inside the hinter's message is not replaced.
  return QStringLiteral("(%1) %2")
      .arg(QString::number(fExporter->HintExitCode(), 16).toUpper().rightJustified(8, QLatin1Char('0')),
           fExporter->HintErrorMsg());
}

void TAbstractFontExportThread::Abort() {
  fExporter->Abort();
  TProgressThreadEx::Abort();
}

void TAbstractFontExportThread::ExecuteWork() {
  try {
    // The stream wins over a file name, and a file name over the folder. Clearing the stream keeps
    // a repeated run from adding to earlier output.
    if (fExportToStream) {
      fStream.Clear();
      fExporter->ExportToStream(fStream);
    } else if (!fOptions->FileName.isEmpty()) {
      fExporter->ExportToFile(fOptions->FileName);
    } else {
      fExporter->ExportToFolder(fOptions->Folder);
    }
  } catch (const ETTFExportAborted&) {
    // Turns the exporter's abort into the thread's own; other exceptions pass through unchanged.
    RaiseAborted();
  }
}

void TAbstractFontExportThread::CheckStatus(IUIService& aUI) {
  if (fExporter->Aborted() || !HinterFailed()) return;
  // The forum is offered only when its address is configured.
  const QString forum = MakerWebPageAddress(TMakerWebPage::wpSupportForum, true);
  if (forum.isEmpty()) {
    aUI.ShowMessage(QStringLiteral("The font file has been exported, but hinting could not be added.\r\n\r\nThe "
                                   "error message was: %1")
                        .arg(HinterFailMsg()),
                    TMsgDlgType::mtWarning);
    return;
  }
  const QString text = QStringLiteral(
                           "The font file has been exported, but hinting could not be added. Do you want to go to "
                           "our forum for possible solutions?\r\n\r\nThe error message was: %1")
                           .arg(HinterFailMsg());
  if (aUI.AskWarningYesNo(text)) aUI.OpenUrl(forum);
}

TTrueTypeFontExportThread::TTrueTypeFontExportThread(TFontContainer& aFontContainer, const TMemIniFile* aExportSettings)
    : TAbstractFontExportThread(QStringLiteral("TTrueTypeFontExportThread"), aFontContainer, aExportSettings,
                                exportsettings::DesktopSection()) {
  Options().ExportOption = TGlyphExportOption::eoDesktop;
  Options().FontDestination = TFontDestination::fdDesktop;
}

// Waits here too, before the object shrinks to its base class under a running worker.
TTrueTypeFontExportThread::~TTrueTypeFontExportThread() { TerminateAndWait(); }

TWoffExportThread::TWoffExportThread(TFontContainer& aFontContainer, const TMemIniFile* aExportSettings)
    : TAbstractFontExportThread(QStringLiteral("TWoffExportThread"), aFontContainer, aExportSettings,
                                exportsettings::WebSection()) {
  // Set after the base constructor, so these override the application's legacy setting for web
  // fonts.
  Options().ExcludeLegacyFontData = true;
  Options().ExcludeMacMappings = true;
  Options().ExcludeDSIG = true;
  Options().ExportOption = TGlyphExportOption::eoWeb;
  Options().FontDestination = TFontDestination::fdWeb;
}

TWoffExportThread::~TWoffExportThread() { TerminateAndWait(); }

void TBaseExporter::DoProgress(const QString& aActivity, int32_t aProgress) {
  fCurrentActivity = aActivity;
  if (OnProgress) OnProgress(aActivity, aProgress);
}

void TBaseExporter::DoProgressRange(int32_t aFrom, int32_t aTo, int32_t aIndex, int32_t aCount) {
  if (aCount < 1) return;
  // From 20 to 60 with index 1 of 3 this is 20 + round(13.33) = 33. Multiplying as doubles avoids
  // integer overflow; halves round to even in the default rounding mode.
  const int32_t value = aFrom + int32_t(std::nearbyint(double(aTo - aFrom) * double(aIndex) / double(aCount)));
  if (OnProgress) OnProgress(fCurrentActivity, value);
}

}  // namespace qm
