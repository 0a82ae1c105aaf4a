// The main window's commands that write the active font (or every open font)
// to disk: projects, desktop and web fonts with their settings dialog, UFO,
// designspace and Glyphs sources; and the busy bracket around commands.
#include "app/mainform.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTabWidget>

#include "app/exportsettingsfrm.h"
#include "document/fontcontainer.h"
#include "document/quillmarkproject.h"
#include "document/utils.meminifileex.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/fontoptions.h"
#include "foundation/gui.applicationprogress.h"
#include "foundation/gui/utils.dialogs.h"
#include "foundation/ravl.recentfiles.h"
#include "foundation/ravl.system.h"
#include "glyphedit/frames.glyph.h"
#include "overview/fontwindow.h"
#include "platform/folders.h"

namespace qm {

namespace {

// Most commands here take one path: the handler finds the active frame, the export method checks
// its font manager, settles a target, and the manager writes the file inside a busy bracket.
// Desktop and web exports take their folder from the project's stored settings and ask only when
// needed, while UFO, designspace and Glyphs exports ask each time. A false result stands for a
// cancelled dialog as well as a failed write. Folders inside the system's fonts folder are refused
// for desktop, web and designspace exports.
const QString cFontsFolderRefusal = QStringLiteral(
    "Cannot export fonts into the fonts folder. If you want to install your font, please select Install Font from the "
    "Font menu");

// Desktop and web folders live in separate sections of the project's settings, so each export
// remembers its own. The result is empty when nothing is stored.
QString StoredExportFolder(TTrueTypeFontManager& aManager, bool aWeb) {
  return aManager.Project().ExportSettings().ReadString(
      aWeb ? exportsettings::WebSection() : exportsettings::DesktopSection(), exportsettings::Folder(), QString());
}

}  // namespace

// ---- the busy bracket

void TMainFormQuillmark::BeginBusy() {
  // Runs the hook for the outermost bracket only: with two nested calls the depth goes 0, 1, 2 and
  // the hook runs once, before the first increment.
  if (fBusyDepth == 0 && fForceProcessControl) fForceProcessControl();
  ++fBusyDepth;
}

void TMainFormQuillmark::EndBusy() {
  // An unmatched call leaves the depth at 0. A negative depth would make the next BeginBusy skip
  // its hook.
  if (fBusyDepth > 0) --fBusyDepth;
}

// A modal dialog or a progress display can process events in the middle of a command, so a queued
// file could otherwise be opened while that command still works on a font.
bool TMainFormQuillmark::CanOpenQueuedFiles() const {
  return !IsBusy() && !fOpeningFontFiles && !fWeAreOpeningAFontFile && !QApplication::activeModalWidget() &&
         !TApplicationProgressManager::InProgress();
}

// A glyph tab is matched to its font window by the identity of the font manager, not by name, so
// two open fonts with equal names stay apart. Null when the current tab belongs to neither kind.
TDockPanelFont* TMainFormQuillmark::ActiveDocumentPanel() const {
  if (TDockPanelFont* panel = ActiveFontPanel()) return panel;
  // A glyph window's tab: the font window of its font.
  if (auto* glyph = dynamic_cast<TDockPanelGlyph*>(fTabs->currentWidget()))
    for (TDockPanelFont* panel : fFontPanels)
      if (panel->Frame().FontManager() == &glyph->FrameGlyph().FontManager()) return panel;
  return nullptr;
}

// A frame without a font manager is reported as null, so the menu handlers run only with a loaded
// font.
TFrameFont* TMainFormQuillmark::ActiveFrame() const {
  TDockPanelFont* panel = ActiveDocumentPanel();
  return panel && panel->Frame().FontManager() ? &panel->Frame() : nullptr;
}

// ---- projects

bool TMainFormQuillmark::SaveAllProjects() {
  bool all = true;
  // A copy: a save may refresh the tabs.
  const std::vector<TDockPanelFont*> panels = fFontPanels;
  // One failed save does not stop the rest; it only turns the overall result to false.
  for (TDockPanelFont* panel : panels)
    if (!SaveToProject(&panel->Frame(), false)) all = false;
  return all;
}

// ---- exports

bool TMainFormQuillmark::ShowExportSettings(TFrameFont* aFrame, int aStyle) {
  // Style 1 opens the dialog for web fonts, any other value for desktop fonts. After OK the
  // callers read the folder from the project's settings again, since the dialog may have changed
  // it.
  if (!aFrame || !aFrame->FontManager()) return false;
  TExportSettingsForm form(aFrame->FontManager()->Project());
  form.Initialize(aStyle == 1 ? TExportSettingsFormStyle::esfsExportWebfont : TExportSettingsFormStyle::esfsExportFont);
  if (form.exec() != QDialog::Accepted) return false;
  aFrame->FontChanged();
  aFrame->RepaintGlyphWindows();
  UpdateMenuAndToolWindows({TModelChange::mcAny});
  return true;
}

bool TMainFormQuillmark::ExportDesktopFont(TFrameFont* aFrame, bool aShowSettings) {
  if (!aFrame || !aFrame->FontManager()) return false;
  TTrueTypeFontManager& manager = *aFrame->FontManager();
  const bool web = false;
  // The empty check is needed beside exists(): QDir takes an empty path as the current directory,
  // which normally exists.
  bool ask = aShowSettings || !QDir(StoredExportFolder(manager, web)).exists() ||
             StoredExportFolder(manager, web).isEmpty();
  // A stored folder inside a fonts folder (an older project) is refused
  // and asked again, as in the dialog.
  for (;;) {
    // With a usable folder the first pass skips the dialog. If that folder lies inside a fonts
    // folder, the message appears, ask becomes true and the second pass opens the dialog;
    // cancelling it is the way out without an export.
    if (ask && !ShowExportSettings(aFrame, 0)) return false;
    const QString folder = StoredExportFolder(manager, web);
    if (folder.isEmpty() || !TSystemUtils::InFontsFolder(folder)) break;
    manager.UI().ShowMessage(cFontsFolderRefusal, TMsgDlgType::mtInformation);
    ask = true;
  }
  // Opened only after the settings are settled, so the bracket covers the writing and not the
  // dialog.
  TBusyBracket busy(*this);
  return manager.ExportFontDesktop();
}

bool TMainFormQuillmark::ExportWebFont(TFrameFont* aFrame, bool aShowSettings) {
  if (!aFrame || !aFrame->FontManager()) return false;
  TTrueTypeFontManager& manager = *aFrame->FontManager();
  const bool web = true;
  // The same rule as for the desktop export, but on the web section's folder: a font can have its
  // desktop folder set and still be asked for its web folder.
  bool ask = aShowSettings || !QDir(StoredExportFolder(manager, web)).exists() ||
             StoredExportFolder(manager, web).isEmpty();
  for (;;) {
    if (ask && !ShowExportSettings(aFrame, 1)) return false;
    const QString folder = StoredExportFolder(manager, web);
    if (folder.isEmpty() || !TSystemUtils::InFontsFolder(folder)) break;
    manager.UI().ShowMessage(cFontsFolderRefusal, TMsgDlgType::mtInformation);
    ask = true;
  }
  TBusyBracket busy(*this);
  return manager.ExportFontWoff();
}

void TMainFormQuillmark::ExportAllFonts(bool aDesktop, bool aWeb) {
  // Works on a copy of the panel list, as an export can show dialogs and refresh the window.
  // Results are ignored, so a cancelled or failed export moves on to the next one.
  const std::vector<TDockPanelFont*> panels = fFontPanels;
  for (TDockPanelFont* panel : panels) {
    if (aDesktop) ExportDesktopFont(&panel->Frame(), false);
    if (aWeb) ExportWebFont(&panel->Frame(), false);
  }
}

// aFolder and aName go in as the dialog's proposal and come back as the choice:
// "/work/Demo.designspace" gives "/work" and "Demo.designspace". A refused choice stays in both,
// so the next dialog starts from it.
bool TMainFormQuillmark::ChooseExportTarget(TTrueTypeFontManager& aManager, QString& aFolder, QString& aName, int aKind,
                                            bool aAsk) {
  TFileChoice choice;
  choice.Caption = QStringLiteral("Export");
  choice.Save = true;
  choice.Filter = aKind == 7 ? QStringLiteral("Designspace (*.designspace)")
                             : QStringLiteral("All formats (*.otf *.ttf);;OpenType (*.otf);;TrueType/OpenType (*.ttf)");
  for (;;) {
    if (aAsk) {
      choice.InitialFolder = aFolder;
      choice.DefaultName = aName;
      QString chosen;
      if (!aManager.UI().ChooseFile(choice, chosen) || chosen.isEmpty()) return false;
      aFolder = QFileInfo(chosen).absolutePath();
      aName = QFileInfo(chosen).fileName();
      AppSettings().SaveDialogInitialDirNew = aFolder;
    }
    if (!TSystemUtils::InFontsFolder(aFolder)) return true;
    aManager.UI().ShowMessage(cFontsFolderRefusal, TMsgDlgType::mtInformation);
    // Without a dialog there is nothing to ask again.
    if (!aAsk) return false;
  }
}

void TMainFormQuillmark::AfterExportWritten(const QString& aPath) {
  // Called only after the manager reported success, which keeps failed exports out of the recent
  // list.
  AddToRecent(aPath, -1, false);
  RefreshCaptions();
}

bool TMainFormQuillmark::ExportUFO(TFrameFont* aFrame) {
  if (!aFrame || !aFrame->FontManager()) return false;
  TTrueTypeFontManager& manager = *aFrame->FontManager();
  QString folder = ProposeSaveFolder(manager.Filename());
  for (;;) {
    if (!manager.UI().ChooseFolder(QStringLiteral("Export UFO"), folder) || folder.isEmpty()) return false;
    // Asks until the folder exists; the rejected path is handed to the next dialog as its
    // proposal.
    if (QFileInfo(folder).isDir()) break;
    manager.UI().ShowMessage(QStringLiteral("The selected folder is not valid. Please try again."), TMsgDlgType::mtError);
  }
  AppSettings().SaveDialogInitialDirNew = folder;
  const QString target = QDir(folder).filePath(manager.FontContainer().CalcFileName() + QStringLiteral(".ufo"));
  // The user picked only the parent folder, and the ".ufo" name is added here, so the folder
  // dialog could not have warned about an existing target.
  if (QFileInfo(target).exists() &&
      !manager.UI().AskYesNo(QStringLiteral("The UFO export folder already exists. Do you want to continue?"),
                             TMsgDlgType::mtConfirmation))
    return false;
  TBusyBracket busy(*this);
  if (!manager.SaveFontToUFO(target)) return false;
  AfterExportWritten(target);
  return true;
}

bool TMainFormQuillmark::ExportDesignspace(TFrameFont* aFrame) {
  if (!aFrame || !aFrame->FontManager()) return false;
  TTrueTypeFontManager& manager = *aFrame->FontManager();
  QString folder;
  QString name = manager.FontContainer().GetDisplayName() + QStringLiteral(".designspace");
  if (!ChooseExportTarget(manager, folder, name, 7, true)) return false;
  // "Demo" becomes "Demo.designspace"; a name that already has an extension is kept.
  if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".designspace");
  const QString target = QDir(folder).filePath(name);
  TBusyBracket busy(*this);
  if (!manager.SaveFontToDesignspace(target)) return false;
  AfterExportWritten(target);
  return true;
}

bool TMainFormQuillmark::ExportGlyphs(TFrameFont* aFrame) {
  if (!aFrame || !aFrame->FontManager()) return false;
  TTrueTypeFontManager& manager = *aFrame->FontManager();
  TBusyBracket busy(*this);
  TFileChoice choice;
  choice.Caption = QStringLiteral("Export Glyphs Source File");
  choice.Filter = QStringLiteral("Glyphs (*.glyphs)");
  choice.Save = true;
  choice.InitialFolder = ProposeSaveFolder(manager.Filename());
  // completeBaseName drops only the last extension, so a project "Demo.v2.abc" proposes
  // "Demo.v2.glyphs". A font without a file yet is named from its own data.
  choice.DefaultName = manager.Filename().isEmpty()
                           ? manager.FontContainer().CalcFileName() + QStringLiteral(".glyphs")
                           : QFileInfo(manager.Filename()).completeBaseName() + QStringLiteral(".glyphs");
  QString name;
  if (!manager.UI().ChooseFile(choice, name) || name.isEmpty()) return false;
  if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".glyphs");
  // The project keeps its own file name: a later project save must not
  // write over the Glyphs source.
  AppSettings().SaveDialogInitialDirNew = QFileInfo(name).absolutePath();
  if (!manager.SaveFontToGlyphs(name)) return false;
  AfterExportWritten(name);
  return true;
}

// ---- the File menu's commands

void TMainFormQuillmark::InstallSaveCommands() {
  // The frame is looked up when the command runs, not when it is installed, so it follows the
  // current tab; without one the command does nothing. aRun is captured by copy because the
  // parameter is gone by then.
  auto on = [this](const char* aName, std::function<void(TFrameFont&)> aRun) {
    InstallHandler(QString::fromLatin1(aName), [this, aRun] {
      if (TFrameFont* frame = ActiveFrame()) aRun(*frame);
    });
  };
  on("acFileSaveProject", [this](TFrameFont& aFrame) { SaveToProject(&aFrame, false); });
  on("acFileSaveProjectAs", [this](TFrameFont& aFrame) { SaveToProject(&aFrame, true); });
  // Installed without the helper, since saving all fonts needs no active frame.
  InstallHandler(QStringLiteral("acFileSaveAll"), [this] { SaveAllProjects(); });
  on("acFileExportTTF", [this](TFrameFont& aFrame) { ExportDesktopFont(&aFrame, false); });
  on("acFileExportTTFAs", [this](TFrameFont& aFrame) { ExportDesktopFont(&aFrame, true); });
  on("acFileExportWoff", [this](TFrameFont& aFrame) { ExportWebFont(&aFrame, false); });
  on("acFileExportWoffAs", [this](TFrameFont& aFrame) { ExportWebFont(&aFrame, true); });
  // The desktop export runs before the web export.
  on("acFileExportAllFormats", [this](TFrameFont& aFrame) {
    // The result is not checked, so cancelling the desktop export still leads on to the web
    // export.
    ExportDesktopFont(&aFrame, false);
    ExportWebFont(&aFrame, false);
  });
  InstallHandler(QStringLiteral("acFileExportAllFontsTTF"), [this] { ExportAllFonts(true, false); });
  InstallHandler(QStringLiteral("acFileExportAllFontsWoff"), [this] { ExportAllFonts(false, true); });
  InstallHandler(QStringLiteral("acFileExportAllFontsAllFormats"), [this] { ExportAllFonts(true, true); });
  on("acFileExportAsUFO", [this](TFrameFont& aFrame) { ExportUFO(&aFrame); });
  on("acFileExportDesignspace", [this](TFrameFont& aFrame) { ExportDesignspace(&aFrame); });
  on("acFileExportAsGlyphs", [this](TFrameFont& aFrame) { ExportGlyphs(&aFrame); });
  InstallHandler(QStringLiteral("acFileReopenClear"), [this] {
    // Anything but Yes, closing the dialog included, keeps the lists.
    if (LocalizedMessageDlg(QStringLiteral("Are you sure you want to clear the recent file lists?"),
                            TMsgDlgType::mtConfirmation, Buttons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo}),
                            0) != TModalResult::mrYes)
      return;
    ClearRecent();
    UpdateMenuItems();
  });
}

}  // namespace qm
