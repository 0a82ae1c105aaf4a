// What a font window asks of the main window: saving its font as a project
// (under its own name when it has a saved one whose folder still exists,
// else under a name the user picks), pasting and importing files into cells.
#include <QDir>
#include <QFileInfo>

#include "app/mainform.h"
#include "app/uiservice.widgets.h"
#include "document/fontcontainer.h"
#include "document/quillmarkproject.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/ravl.recentfiles.h"
#include "foundation/ravl.system.h"
#include "overview/fontoverviewfrm.selectionhelper.h"
#include "overview/fontwindow.h"
#include "platform/folders.h"

namespace qm {

// Carries out a font window's requests on that font's manager, project and selection.
// SaveToProject writes under the project's own name or asks for one, starting the dialog in the
// folder proposed here, and after a successful write brings the window, recent list and menus up
// to date. Import and paste go on to the frame's selection. Those three hold a TBusyBracket while
// they work, so queued files and deferred field commits wait until they end.
QString ProposeSaveFolder(const QString& aFileName) {
  const QString folder = QFileInfo(aFileName).absolutePath();
  // The empty name is tested first because Qt resolves an empty path to the working directory,
  // which would then win over the last folder saved into.
  const QString proposed = !aFileName.isEmpty() && QDir(folder).exists() ? folder : AppSettings().SaveDialogInitialDirNew;
  // Nothing is saved among the installed fonts.
  if (TSystemUtils::InFontsFolder(proposed)) return platform::DocumentsDir();
  return proposed;
}

bool TMainFormQuillmark::SaveToProject(TFrameFont* aFrame, bool aForceSaveAs) {
  if (!aFrame || !aFrame->FontManager() || !aFrame->Available()) return false;
  // The outermost bracket commits a pending field edit, so it has to open before the font is
  // written or that edit would miss the file.
  TBusyBracket busy(*this);
  TTrueTypeFontManager& manager = *aFrame->FontManager();
  TQuillmarkProject& project = manager.Project();
  const TQMProjectState state = project.State();
  // Only the folder is checked, not the file: a project file deleted from an existing folder is
  // written again without a question.
  bool saveAs = aForceSaveAs || (state != TQMProjectState::psSavedProject && state != TQMProjectState::psOlderProject) ||
                project.FileName().isEmpty() || !QFileInfo(project.FileName()).absoluteDir().exists();
  bool saved = false;
  if (saveAs) {
    TFileChoice choice;
    choice.Caption = QStringLiteral("Save project");
    choice.Filter = QStringLiteral("Quillmark Project (*.qmp)");
    choice.Save = true;
    choice.InitialFolder = ProposeSaveFolder(manager.Filename());
    // completeBaseName drops just the last suffix, so "Sans.v2.ttf" proposes "Sans.v2.qmp".
    choice.DefaultName = manager.Filename().isEmpty() ? manager.FontContainer().CalcFileName() + QStringLiteral(".qmp")
                                                      : QFileInfo(manager.Filename()).completeBaseName() + QStringLiteral(".qmp");
    QString name;
    if (!manager.UI().ChooseFile(choice, name) || name.isEmpty()) return false;
    if (QFileInfo(name).suffix().isEmpty()) name += QStringLiteral(".qmp");
    // SaveFontToProject takes no path, so the project must have its new name before the call.
    project.SetFileName(name);
    AppSettings().SaveDialogInitialDirNew = QFileInfo(name).absolutePath();
    saved = manager.SaveFontToProject(false);
  } else {
    // The backup setting counts only here, where the project keeps its name.
    saved = manager.SaveFontToProject(AppSettings().AlwaysCreateBackupCopy);
  }
  if (!saved) return false;
  aFrame->SetIsTemplate(false);
  aFrame->MarkSaved();
  AddToRecent(project.FileName(), -1, true);
  aFrame->InvalidateCaption();
  // Saving a font whose tab is not the current one skips FontChanged.
  if (TDockPanelFont* panel = ActiveFontPanel(); panel && &panel->Frame() == aFrame) FontChanged(panel);
  UpdateMenuItems();
  return true;
}

bool TMainFormQuillmark::FrameFontImportFromFiles(TFrameFont* aFrame, const std::vector<int32_t>& aGlyphIndexes,
                                                  const QStringList& aFiles) {
  if (!aFrame || !aFrame->FontManager()) return false;
  TBusyBracket busy(*this);
  return aFrame->Selection().ImportFromFiles(aGlyphIndexes, aFiles);
}

// With a glyph tab current, ActiveWindow leaves Font null and nothing is pasted here.
void TMainFormQuillmark::FrameFontPaste() {
  // The overview's own paste: a glyph window pastes through FrameGlyphPaste.
  if (TFrameFont* font = ActiveWindow().Font; font && font->FontManager()) {
    TBusyBracket busy(*this);
    font->Selection().Paste();
  }
}

}  // namespace qm
