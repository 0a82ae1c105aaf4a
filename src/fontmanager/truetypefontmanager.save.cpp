// Saving, exporting and trying the font: every writer runs behind the
// progress dialog, every export the manager starts gets the autohinter and
// tells its warnings once it ends, and a test leaves no font file behind.
#include "fontmanager/truetypefontmanager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "document/fontcontainer.h"
#include "document/quillmarkproject.h"
#include "export/exportthreads.h"
#include "export/ttfautohintrunner.h"
#include "export/webfontdemo.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/fontglobalmetrics.h"
#include "fontmanager/truetypefontmanager.anchorcommands.h"
#include "fontmanager/truetypefontmanager.requests.h"
#include "formats/glyphs/glyphs.exporter.h"
#include "formats/ufo/ufoexportthreads.h"
#include "foundation/applicationsettings.h"
#include "foundation/debug.logging.h"
#include "foundation/fontoptions.h"
#include "foundation/utils.format.h"
#include "foundation/utils.garbagecollector.h"
#include "tables/truetypefontlight.h"
#include "tables/woffimporter.h"
#include "variations/variations.instances.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// Whether the font file (sfnt, WOFF or WOFF2) has the table.
bool FontFileHasTable(const QString& aPath, const char* aTag) {
  // Looks the tag up in the file itself, not in the document. aTag must supply four characters,
  // blanks included, as in "SVG ". A file that cannot be opened or parsed counts as lacking the
  // table.
  QFile file(aPath);
  if (!file.open(QIODevice::ReadOnly)) return false;
  // Peeking leaves the read position at the start, so readAll below still returns the whole file.
  const QByteArray head = file.peek(4);
  if (head == "wOFF" || head == "wOF2") {
    try {
      TWOFFImporter woff;
      woff.LoadWOFFFromFile(aPath);
      return woff.FontLight().Tables().GetTableByTag(aTag) != nullptr;
    } catch (const std::exception&) {
      return false;
    }
  }
  const QByteArray data = file.readAll();
  // The sfnt header takes 12 bytes; a shorter file has no table directory to search.
  if (data.size() < 12) return false;
  // The table count is big-endian: bytes 0x00 0x11 give 17.
  const int count = (uint8_t(data[4]) << 8) | uint8_t(data[5]);
  // Directory records are 16 bytes long and start with the tag, so record 2 is read at offset 44.
  // The size test stops the scan in a truncated file whose count promises more records than it
  // holds.
  for (int i = 0; i < count && 12 + 16 * i + 4 <= data.size(); ++i)
    if (data.mid(12 + 16 * i, 4) == QByteArray(aTag, 4)) return true;
  return false;
}

// The private folder of the web test pages: kept until the program ends,
// so the browser can still read the page after the call.
QTemporaryDir& WebTestFolder() {
  // Created on the first call and removed with its contents when the static is destroyed. If
  // creation fails, later calls return the same invalid folder, so callers check isValid.
  static QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/quillmark-webtest-XXXXXX"));
  return folder;
}

// A file that is already gone is no error; the results are ignored.
void RemoveFiles(const QStringList& aFiles) {
  for (const QString& file : aFiles) QFile::remove(file);
}

}  // namespace

// Runs the thread with the default hinter under the progress dialog and returns the run's own
// status. Hinting trouble and warnings are reported after success only; otherwise aKeepFinished
// decides whether the files already written stay.
TActionStatus TTrueTypeFontManager::RunExport(TAbstractFontExportThread& aThread, const QString& aCaption,
                                              bool aKeepFinished) {
  aThread.Exporter().SetHinter(&DefaultFontHinter());
  // Reset before the run, so that a failed or cancelled export does not leave the answer of an
  // earlier one.
  fLastExportHintingFailed = false;
  TActionStatus status = UI().RunWithProgress(aThread, aCaption);
  if (status.IsSuccess()) {
    fLastExportHintingFailed = aThread.HinterFailed();
    aThread.CheckStatus(UI());
    ShowExportWarnings(UI(), aThread);
  } else if (!aKeepFinished) {
    // Every file is written whole or not at all; the ones a failed test
    // export finished are of no use to anyone.
    RemoveFiles(aThread.Exporter().WrittenFiles());
  }
  return status;
}

void TTrueTypeFontManager::ShowExportWarnings(IUIService& aUI, TAbstractFontExportThread& aThread, const QString& aPath) {
  // Each output of a run says the same of what they share: once is enough.
  QStringList warnings = aThread.Exporter().Warnings();
  // Works on a local copy, so the exporter's own list stays as it was. The first of equal warnings
  // keeps its place.
  warnings.removeDuplicates();
  if (warnings.isEmpty()) return;
  // The path named in the message is aPath if given, else the single file written, else the folder
  // of the first one: /out/A.ttf and /out/B.ttf give /out. With nothing written it falls back to
  // the export options, file name before folder.
  QString path = aPath;
  if (path.isEmpty()) {
    const QStringList& written = aThread.Exporter().WrittenFiles();
    if (written.size() == 1)
      path = written.front();
    else if (!written.isEmpty())
      path = QFileInfo(written.front()).absolutePath();
    else
      path = aThread.Options().FileName.isEmpty() ? aThread.Options().Folder : aThread.Options().FileName;
  }
  ShowSourceWarnings(aUI, path, warnings, QStringLiteral("exported"));
}

bool TTrueTypeFontManager::SaveFontToProject(bool aCreateBackup) {
  // Precedes the save thread; if it throws, the save does not start.
  if (aCreateBackup) fProject->CreateBackup();
  TProjectSaveThread thread(*fProject);
  const TActionStatus status = UI().RunWithProgress(thread, FontManagerText("Dialogs.SaveFontProject"));
  if (!status.IsSuccess()) return false;
  // Reached after a successful save only, so a failed or cancelled one leaves the font marked as
  // modified.
  fUndoRedoRepeat->ClearModifiedProperty();
  return true;
}

// Writes the default master alone. Like the designspace and Glyphs exports below, it bypasses
// RunExport, so no hinter is set, and it does not clear the modified mark, which only saving the
// project does here.
bool TTrueTypeFontManager::SaveFontToUFO(const QString& aFolder) {
  TUFOExportThread thread(*fFontContainer, fFontContainer->FontMasters().DefaultMaster(), &fProject->ExportSettings(),
                          aFolder);
  if (!UI().RunWithProgress(thread, FontManagerText("Dialogs.ExportUFO")).IsSuccess()) return false;
  // The export ran off the main thread: what it changed or left out is told now.
  ShowSourceWarnings(UI(), aFolder, thread.Warnings(), QStringLiteral("exported"));
  return true;
}

// aFileName: the designspace file; the masters' UFOs go to "masters" beside it.
bool TTrueTypeFontManager::SaveFontToDesignspace(const QString& aFileName) {
  // Takes no master, unlike the UFO export: the thread gets the whole font container.
  TDesignspaceExportThread thread(*fFontContainer, &fProject->ExportSettings(), aFileName);
  if (!UI().RunWithProgress(thread, FontManagerText("Dialogs.ExportDesignspace")).IsSuccess()) return false;
  ShowSourceWarnings(UI(), aFileName, thread.Warnings(), QStringLiteral("exported"));
  return true;
}

bool TTrueTypeFontManager::SaveFontToGlyphs(const QString& aFileName) {
  TGlyphsExportThread thread(*fFontContainer, &fProject->ExportSettings(), aFileName);
  if (!UI().RunWithProgress(thread, FontManagerText("Dialogs.ExportGlyphsFile")).IsSuccess()) return false;
  ShowSourceWarnings(UI(), aFileName, thread.Exporter().Warnings(), QStringLiteral("exported"));
  return true;
}

bool TTrueTypeFontManager::ExportFontDesktop() {
  TTrueTypeFontExportThread thread(*fFontContainer, &fProject->ExportSettings());
  // The fonts a folder export finished before a failure stay: each is whole.
  return RunExport(thread, FontManagerText("Dialogs.ExportFontFile"), true).IsSuccess();
}

bool TTrueTypeFontManager::ExportFontWoff() {
  TWoffExportThread thread(*fFontContainer, &fProject->ExportSettings());
  return RunExport(thread, FontManagerText("Dialogs.ExportFontFile"), true).IsSuccess();
}

// Null when there is no service or it does not implement the dialogs interface. Callers test for
// it and skip the dialog.
IFontManagerDialogs* TTrueTypeFontManager::Dialogs() const { return dynamic_cast<IFontManagerDialogs*>(fUI); }

void TTrueTypeFontManager::ShowTestForm(const QString& aCaption, const QString& aFontName, bool aColorWarning) {
  // No dialog while an undo step is open.
  if (fUndoRedoRepeat->UndoRedoRepeatState() != TUndoRedoRepeatState::urrsNone)
    throw FontException(QStringLiteral("A dialog cannot open while an undo step is being written (%1)").arg(aCaption));
  if (IFontManagerDialogs* dialogs = Dialogs()) dialogs->ShowTestForm(aCaption, aFontName, aColorWarning);
}

void TTrueTypeFontManager::ShowProblemReport() {
  if (fUndoRedoRepeat->UndoRedoRepeatState() != TUndoRedoRepeatState::urrsNone)
    throw FontException(QStringLiteral("A dialog cannot open while an undo step is being written (validation)"));
  if (IFontManagerDialogs* dialogs = Dialogs()) dialogs->ShowProblemReport(*this, fFileName);
}

void TTrueTypeFontManager::InstallFont() {
  if (fUndoRedoRepeat->UndoRedoRepeatState() != TUndoRedoRepeatState::urrsNone)
    throw FontException(QStringLiteral("A dialog cannot open while an undo step is being written (install)"));
  if (IFontManagerDialogs* dialogs = Dialogs()) dialogs->InstallFont(*fProject, UI());
}

// Exports the font under a one-time name, registers it, shows the modal test window, then
// withdraws and deletes it. A service without dialogs still gets the export and its status, but no
// window.
TActionStatus TTrueTypeFontManager::TestFontDesktop() {
  // At most 26 characters are kept; a five-digit number appended below brings the test name to 31.
  const QString family = fFontContainer->GlobalMetrics().fFontName.DefaultName().left(26);
  // Held by pointer because the finished thread is later given to the garbage collector, which
  // takes ownership.
  auto thread = std::make_unique<TTrueTypeFontExportThread>(*fFontContainer, &fProject->ExportSettings());
  const QString ext = thread->Options().FileExtension();
  // A folder of this process alone: no other user can see, replace or
  // predict the test font.
  QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/quillmark-test-XXXXXX"));
  TActionStatus status;
  if (!folder.isValid()) {
    status.Error(QStringLiteral("No temporary folder for the test font"));
    return status;
  }
  QString file;
  QString name;
  do {
    // The counter lives in the application settings and advances with every attempt, so tests do
    // not reuse a family name. From 41 it goes to 42, which gives the number 10042, a file
    // starting with QM10042 and a family ending in 10042.
    AppSettings().FontTestID = AppSettings().FontTestID + 1;
    const QString n = QString::number(int64_t(AppSettings().FontTestID) + 10000);
    file = folder.path() + QStringLiteral("/QM") + n + ext;
    name = family + n;
  } while (QFileInfo::exists(file));
  TLogCollector::LogString(QStringLiteral("Writing temporary font to \"%1\" for testing").arg(file));
  TAbstractTTFExportOptions& options = thread->Options();
  // These settings go on the thread's own options and override what the project supplied. Include
  // adds to the automatic calculations and leaves the others as they were.
  options.ExistingFiles = TExistingFileAction::efaRenameExisting;
  options.FileName = file;
  options.FontFamily = name;
  options.AutoCalcs.Include(TExportAutoCalc::eacFamilyNames);
  options.AutoCalcs.Include(TExportAutoCalc::eacExtendedNames);
  fLastTestFontFile = file;
  // Cleared until the export succeeds: after a failure the file path names the attempt while the
  // font name is empty.
  fLastTestFontName.clear();
  status = RunExport(*thread, FontManagerText("Dialogs.TestPrepareFont"));
  if (!status.IsSuccess()) {
    QFile::remove(file);
    TGarbageCollector::Collect(std::move(thread));
    return status;
  }
  // The names are read from the exporter's copy, since the test family was given to the export and
  // not to the document. The copy and the options belong to the thread, so both must be read
  // before it is handed to the collector.
  TFontContainer& copy = thread->Exporter().FontCopy();
  TVarInstance& instance = copy.GetDefaultVarInstance();
  // The name to show the font by: the family for a variable font, otherwise the default instance's
  // PostScript name for CFF and its full name for other outlines.
  const QString instanceName =
      options.ExportAsCFF ? instance.NamePostScript.DefaultName() : instance.NameFullFontName.DefaultName();
  const QString testName =
      options.ExportVar == TExportVar::evVariable ? copy.GlobalMetrics().fFontName.DefaultName() : instanceName;
  fLastTestFontName = testName;
  const bool colr = FontFileHasTable(file, "COLR");
  TGarbageCollector::Collect(std::move(thread));
  IFontManagerDialogs* dialogs = Dialogs();
  try {
    // ShowTestForm throws while an undo step is open, so withdrawing and deleting are done on both
    // paths. Registration comes first because the window finds the font by name, and it is
    // withdrawn before the file goes.
    if (dialogs) dialogs->RegisterTemporaryFont(file, true);
    ShowTestForm(testName, testName, colr);
  } catch (...) {
    if (dialogs) dialogs->RegisterTemporaryFont(file, false);
    QFile::remove(file);
    throw;
  }
  if (dialogs) dialogs->RegisterTemporaryFont(file, false);
  QFile::remove(file);
  return status;
}

// Exports web fonts into the lasting test folder and builds a demo page for them. The files are
// left there on success, since the page loads them after this method has returned.
TActionStatus TTrueTypeFontManager::TestFontWOFF() {
  TActionStatus status;
  QTemporaryDir& folder = WebTestFolder();
  if (!folder.isValid()) {
    status.Error(QStringLiteral("No temporary folder for the test page"));
    return status;
  }
  QString woff;
  QString woff2;
  // The upper bound is exclusive, so the number runs from 10000 to 89999. Both names must be free
  // because the export may write either format or both.
  do {
    const QString base = folder.path() + QStringLiteral("/QM") +
                         QString::number(QRandomGenerator::global()->bounded(10000, 90000));
    woff = base + QStringLiteral(".woff");
    woff2 = base + QStringLiteral(".woff2");
  } while (QFileInfo::exists(woff) || QFileInfo::exists(woff2));

  QString display;
  // With the setting absent the names are built automatically. The full font name comes first,
  // then family and style: "Demo" and "Bold" give "Demo Bold", and the outer Trim drops the blank
  // when one is empty.
  if (fProject->ExportSettings().ReadBool(exportsettings::SharedSection(), exportsettings::AutoExtendedNames(), true)) {
    TVarInstance& instance = fFontContainer->GetDefaultVarInstance();
    display = Trim(instance.NameFullFontName.DefaultName());
    if (display.isEmpty())
      display = Trim(Trim(fFontContainer->GlobalMetrics().fFontName.DefaultName()) + QLatin1Char(' ') +
                     Trim(instance.StyleName.DefaultName()));
  }
  // Also reached when the setting is off, as display is then still empty.
  if (display.isEmpty()) display = QStringLiteral("Font");

  TWoffExportThread thread(*fFontContainer, &fProject->ExportSettings());
  thread.Options().ExistingFiles = TExistingFileAction::efaRenameExisting;
  thread.Options().FileName = woff;
  status = RunExport(thread, FontManagerText("Dialogs.TestPrepareFont"));
  // fLastTestPage keeps its earlier value when the export fails.
  if (!status.IsSuccess()) return status;
  TFontContainer& copy = thread.Exporter().FontCopy();
  // An export of WOFF2 alone leaves no .woff file, so the other name is the one to inspect.
  const QString written = QFileInfo::exists(woff) ? woff : woff2;
  const bool color = FontFileHasTable(written, "COLR") || FontFileHasTable(written, "SVG ");
  TWebFontDemo demo;
  const QString page =
      demo.CreateDemo(UI(), woff, display, thread.Options().WOFFVersions, fFontContainer->IsSymbol(),
                      TWebFontDemo::AxesText(copy), TWebFontDemo::InstancesText(copy),
                      thread.Exporter().FeatureTags(), color);
  fLastTestPage = page;
  return status;
}

}  // namespace qm
