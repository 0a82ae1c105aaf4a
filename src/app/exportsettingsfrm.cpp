/*
 * Builds and runs the dialog that edits a project's font export options, with the same set of
 * lists on a desktop page and a web page. The constructor creates the controls, LoadSettings fills
 * them from the project's ini, and UpdateGui then makes dependent controls agree with each other.
 * That adjusted state is recorded in fShown. List changes go back through UpdateGui, with
 * fUpdating stopping re-entry. OK checks the output path where the style asks for it, writes both
 * pages through SavePage, and compares them with fShown to decide whether to notify. Lists are
 * stored as row numbers, so the order of their items is part of the file format.
 */
#include "app/exportsettingsfrm.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/filesystem.selectfolder.h"
#include "document/fontcontainer.h"
#include "document/quillmarkproject.h"
#include "document/utils.meminifileex.h"
#include "foundation/applicationsettings.h"
#include "foundation/fontoptions.h"
#include "foundation/gui/forms.buttonrow.h"
#include "foundation/gui/utils.dialogs.h"
#include "foundation/ravl.system.h"
#include "panels/subsetsfrm.h"
#include "platform/folders.h"
#include "variations/variations.vfdefinitions.h"

namespace qm {

namespace {

// Rows of a page, top to bottom.
enum TSettingsRow {
  // The values are grid row numbers. BuildPage counts upward from rOutlineFormat to place six
  // lists, so rOutlineFormat to rHinting must stay consecutive and in the order of its table.
  rExport,
  rOutlineFormat,
  rComponents,
  rContours,
  rColor,
  rGlyphNames,
  rHinting,
  rOpenContours,
  rOutput,
  rExistingFiles
};

// The list rows of "Export" and the values they store.
constexpr int cVariableFont = 0;
// This is the row in the list, not the stored number: row 4 is written as 3, see InstancesToIndex.
constexpr int cCurrentLayer = 4;

// Holds the replacement for the subsets dialog, shared by all forms. It starts empty, and
// btnSubsetsClick tests for that to choose the real dialog. Returning a reference lets the setter
// assign to it.
TExportSettingsForm::TSubsetsDialog& SubsetsDialog() {
  static TExportSettingsForm::TSubsetsDialog dialog;
  return dialog;
}

// Holds the replacement for the file dialog in the same way; SavePath uses the Qt dialog while it
// is empty.
TExportSettingsForm::TSaveDialog& SaveDialogHook() {
  static TExportSettingsForm::TSaveDialog hook;
  return hook;
}

// Adds the items in the order given. That order fixes the row numbers SavePage stores, so
// inserting or moving an item changes the meaning of settings already saved.
QComboBox* NewList(QWidget* aParent, const QString& aName, std::initializer_list<const char*> aItems) {
  auto* list = new QComboBox(aParent);
  list->setObjectName(aName);
  for (const char* item : aItems) list->addItem(QString::fromUtf8(item));
  return list;
}

// A path that names a file, or nothing on disk, answers false just as an empty one does.
bool IsExistingFolder(const QString& aPath) { return !aPath.isEmpty() && QFileInfo(aPath).isDir(); }

// Whether the text ends in a file name (not in a path delimiter).
bool HasFileNamePart(const QString& aPath) { return !aPath.isEmpty() && !QFileInfo(aPath).fileName().isEmpty(); }

// The folder part, ending in a path delimiter; empty without one.
QString FolderPart(const QString& aPath) { return aPath.left(aPath.lastIndexOf(QLatin1Char('/')) + 1); }

// A dot counts as the start of an extension only after the last slash. With ".otf", "/a/font.ttf"
// becomes "/a/font.otf", while "/a.b/font" has its dot at 2 and its slash at 4, so the extension
// is appended to give "/a.b/font.otf". With neither character both positions are -1 and the
// extension is appended too.
QString ChangeFileExt(const QString& aPath, const QString& aExt) {
  const int slash = int(aPath.lastIndexOf(QLatin1Char('/')));
  const int dot = int(aPath.lastIndexOf(QLatin1Char('.')));
  return (dot > slash ? aPath.left(dot) : aPath) + aExt;
}

// Stops at one character, so the root "/" survives instead of becoming an empty path.
QString WithoutTrailingDelimiter(QString aPath) {
  while (aPath.size() > 1 && aPath.endsWith(QLatin1Char('/'))) aPath.chop(1);
  return aPath;
}

// A stored list value, or the default when the list has no such row.
void SetListValue(QComboBox* aList, int aValue, int aDefault) {
  // The range check matters because QComboBox takes -1 as "no selection", which would then be
  // stored as the row. aDefault itself is not checked and must be a row of the list.
  aList->setCurrentIndex(aValue >= 0 && aValue < aList->count() ? aValue : aDefault);
}

// Asks for the file to write and returns its path, or an empty string on Cancel. A hook, when set,
// receives the same values and no window opens.
QString SavePath(const QString& aTitle, const QString& aFilter, const QString& aDefaultExt, const QString& aStartFolder,
                 const QString& aFileName, QWidget* aParent) {
  if (SaveDialogHook()) return SaveDialogHook()(aTitle, aFilter, aDefaultExt, aStartFolder, aFileName);
  QFileDialog dialog(aParent, aTitle, aStartFolder);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // "Name (*.x)|*.x|..." pairs become the dialog's name filters.
  const QStringList parts = aFilter.split(QLatin1Char('|'));
  // Qt reads the patterns from the parentheses in the name, so the second half of each pair is
  // dropped: "TrueType Font (*.ttf)|*.ttf" leaves "TrueType Font (*.ttf)". An unpaired last part
  // is ignored.
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) filters << parts[i];
  dialog.setNameFilters(filters);
  // Qt appends this suffix when the user types a name without one.
  dialog.setDefaultSuffix(aDefaultExt);
  dialog.selectFile(aFileName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().first();
}

}  // namespace

// Passing an empty function restores ExecuteSubsetsForm. The setting is static and lasts beyond
// any one form.
void TExportSettingsForm::SetSubsetsDialog(TSubsetsDialog aDialog) { SubsetsDialog() = std::move(aDialog); }
void TExportSettingsForm::SetSaveDialogHook(TSaveDialog aHook) { SaveDialogHook() = std::move(aHook); }

// Swaps 3 and 4, because the last two rows of the list are stored in the opposite order: "Statics
// from Axis Values" is row 3 and stored as 4, "Current layer" is row 4 and stored as 3. Other
// values pass unchanged, even those out of range, which SetListValue then replaces with the
// default.
int TExportSettingsForm::InstancesToIndex(int aStored) {
  if (aStored == 3) return 4;
  if (aStored == 4) return 3;
  return aStored;
}

// Swapping twice gives the original number, so the same function serves both directions.
int TExportSettingsForm::IndexToInstances(int aIndex) { return InstancesToIndex(aIndex); }

// Keeps references to the project and its font, so both must outlive the form, and the project
// must already have a font container because the pointer is dereferenced here.
TExportSettingsForm::TExportSettingsForm(TQuillmarkProject& aProject)
    : TBVBaseForm(nullptr), fProject(aProject), fFont(*aProject.FontContainer()) {
  setObjectName(QStringLiteral("TExportSettingsForm"));
  setWindowTitle(QStringLiteral("Font Export Settings"));
  setModal(true);
  SetupFormFontAndColor(this);
  pcTabs = new QTabWidget(this);
  pcTabs->setObjectName(QStringLiteral("pcTabs"));
  BuildPage(Desktop, false);
  BuildPage(Web, true);
  pcTabs->addTab(Desktop.Sheet, QStringLiteral("Desktop Font (ttf/otf)"));
  pcTabs->addTab(Web.Sheet, QStringLiteral("Web Font (woff/woff2)"));

  auto* bottom = new QHBoxLayout();
  btnSubsets = new QPushButton(QStringLiteral("Subsets..."), this);
  btnSubsets->setObjectName(QStringLiteral("btnSubsets"));
  bottom->addWidget(btnSubsets);
  const TDialogButtonRow buttonRow = AddDialogButtonRow(this, [] { return HelpContext; }, QStringLiteral("btnOk"));
  auto* buttons = buttonRow.Box;
  btnOk = buttonRow.OK;
  btnCancel = buttonRow.Cancel;
  btnHelp = buttonRow.Help;
  bottom->addWidget(buttons, 1);
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnSubsets, &QPushButton::clicked, this, [this] { btnSubsetsClick(); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pcTabs);
  layout->addLayout(bottom);
  // Ties the window to the layout's size hint, so it shrinks around the rows that LoadSettings
  // hides and cannot be resized by hand.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  LoadSettings();
  // Must follow LoadSettings, whose closing UpdateGui may complete the path or reset lists. A
  // snapshot taken earlier would make an untouched dialog look edited on OK.
  fShown = PagesAsStored();
  AfterConstruction();
}

TExportSettingsForm::~TExportSettingsForm() {
  // The export styles force a tab, so saving their page would overwrite the one the user last
  // chose in the settings style. The tab widget still exists here, since QObject deletes children
  // after this body has run.
  if (fStyle == TExportSettingsFormStyle::esfsSettings) AppSettings().ExportSettingsPage = pcTabs->currentIndex();
}

// Creates the controls of one page and wires them to the form. Rows are placed by TSettingsRow;
// values are filled in later by LoadPage.
void TExportSettingsForm::BuildPage(TPage& aPage, bool aWeb) {
  aPage.Web = aWeb;
  const QString kind = aWeb ? QStringLiteral("WOFF") : QStringLiteral("TTF");
  // Builds object names that differ by page, for example "cbTTFInstances" and "cbWOFFInstances".
  const auto name = [&](const char* aPrefix, const char* aSuffix) {
    return QString::fromLatin1(aPrefix) + kind + QString::fromLatin1(aSuffix);
  };
  aPage.Sheet = new QWidget(pcTabs);
  aPage.Sheet->setObjectName(aWeb ? QStringLiteral("tsWeb") : QStringLiteral("tsDesktop"));
  QWidget* p = aPage.Sheet;
  aPage.Grid = new QGridLayout(p);
  // The row order here must match cVariableFont, cCurrentLayer and the swap in InstancesToIndex.
  aPage.cbInstances = NewList(p, name("cb", "Instances"),
                              {"Variable font", "Statics from Masters", "Statics from Instances",
                               "Statics from Axis Values", "Current layer"});
  aPage.cbOutlineFormat = NewList(p, name("cb", "OutlineFormat"), {"TrueType", "CFF (PostScript)"});
  aPage.cbComponents = NewList(p, name("cb", "Components"),
                               {"No change", "Decompose overlapping", "Decompose scaled (recommended)",
                                "Decompose overlapping and scaled", "Decompose all"});
  aPage.cbContours = NewList(p, name("cb", "Contours"), {"No change", "Remove overlap"});
  aPage.cbColor = NewList(p, name("cb", "Color"),
                          {"No", "COLR (layered glyphs)", "SVG without color palettes", "SVG with color palettes",
                           "Both COLR and SVG"});
  aPage.cbPSName = NewList(p, name("cb", "PSName"), {"No", "Regenerate for release", "Use current glyph names"});
  aPage.cbHinting = NewList(p, name("cb", "Hinting"), {"No", "Auto hinting", "Keep original"});
  aPage.cbOpenContours = NewList(p, name("cb", "OpenContours"),
                                 {"Close", "Exclude (recommended)", "Single stroke", "Double stroke"});
  aPage.edOutputPath = new QLineEdit(p);
  aPage.edOutputPath->setObjectName(name("ed", "OutputPath"));
  aPage.edOutputPath->setMinimumWidth(ScaleByPPI(300, FormPPI(this)));
  aPage.btnOutputPath = new QToolButton(p);
  aPage.btnOutputPath->setObjectName(name("btn", "OutputPath"));
  aPage.btnOutputPath->setText(QStringLiteral("..."));
  aPage.cbExistingFiles = NewList(p, name("cb", "ExistingFiles"),
                                  {"Rename existing files", "Overwrite existing files",
                                   "Skip export if existing file found", "Force unique file names"});
  // Stays null on the desktop page, which is why the other methods test cbVersion before using it.
  if (aWeb) aPage.cbVersion = NewList(p, QStringLiteral("cbWOFFVersion"), {"V. 1 and 2", "Version 1", "Version 2"});

  const auto label = [&](int aRow, const char* aText) {
    auto* l = new QLabel(QString::fromLatin1(aText), p);
    l->setObjectName(name("lbl", "") + QString::number(aRow));
    aPage.Grid->addWidget(l, aRow, 0);
    return l;
  };
  aPage.lblInstances = label(rExport, "Export");
  auto* exportRow = new QHBoxLayout();
  exportRow->addWidget(aPage.cbInstances, 1);
  if (aPage.cbVersion) exportRow->addWidget(aPage.cbVersion, 1);
  aPage.Grid->addLayout(exportRow, rExport, 1);
  // The order must follow the enum from rOutlineFormat on, as the loop below derives each grid row
  // by counting.
  const std::pair<const char*, QComboBox*> rows[] = {
      {"Outline Format", aPage.cbOutlineFormat}, {"Components", aPage.cbComponents}, {"Contours", aPage.cbContours},
      {"Color", aPage.cbColor}, {"Glyph Names", aPage.cbPSName}, {"Hinting", aPage.cbHinting}};
  int row = rOutlineFormat;
  for (const auto& [text, list] : rows) {
    label(row, text)->setBuddy(list);
    aPage.Grid->addWidget(list, row++, 1);
  }
  aPage.lblOpenContours = label(rOpenContours, "Open Contours");
  aPage.Grid->addWidget(aPage.cbOpenContours, rOpenContours, 1);
  aPage.lblOutputPath = label(rOutput, "Output Folder");
  auto* outputRow = new QHBoxLayout();
  outputRow->addWidget(aPage.edOutputPath, 1);
  outputRow->addWidget(aPage.btnOutputPath);
  aPage.Grid->addLayout(outputRow, rOutput, 1);
  label(rExistingFiles, "Existing Files")->setBuddy(aPage.cbExistingFiles);
  aPage.Grid->addWidget(aPage.cbExistingFiles, rExistingFiles, 1);
  // An empty row below the last one takes the spare height and keeps the controls together at the
  // top.
  aPage.Grid->setRowStretch(rExistingFiles + 1, 1);

  // The version list is left out because nothing in UpdatePage depends on it. The path edit is not
  // connected either, so typed text is not rewritten while typing, only at the next list change.
  for (QComboBox* list : {aPage.cbInstances, aPage.cbOutlineFormat, aPage.cbComponents, aPage.cbContours,
                          aPage.cbColor, aPage.cbPSName, aPage.cbHinting, aPage.cbOpenContours, aPage.cbExistingFiles})
    connect(list, &QComboBox::currentIndexChanged, this, [this] { UpdateGui(); });
  // Capturing aPage by reference is sound because it is the member Desktop or Web and lives as
  // long as the form.
  connect(aPage.btnOutputPath, &QToolButton::clicked, this, [this, &aPage] { BrowseOutputPath(aPage); });
}

void TExportSettingsForm::LoadSettings() {
  // Each list set below may emit currentIndexChanged. The flag keeps UpdateGui from running on
  // half-loaded pages; one call at the end does the work for both.
  fUpdating = true;
  // The hidden lists are still loaded and saved, so their stored values survive.
  // IsSingleFileOutput ignores the export list for such fonts.
  if (!fFont.IsVariable()) {
    Desktop.lblInstances->hide();
    Desktop.cbInstances->hide();
    // The web page's first row holds the WOFF version alone, under its own name.
    Web.lblInstances->setText(QStringLiteral("Version"));
    Web.lblInstances->setBuddy(Web.cbVersion);
    Web.cbInstances->hide();
    btnSubsets->hide();
  }
  LoadPage(Desktop, exportsettings::DesktopSection());
  LoadPage(Web, exportsettings::WebSection());
  // Without open contours the choice has no effect to show, but its value is still loaded and
  // written back.
  if (!fFont.HasOpenContours())
    for (TPage* page : {&Desktop, &Web}) {
      page->lblOpenContours->hide();
      page->cbOpenContours->hide();
    }
  fUpdating = false;
  UpdateGui();
}

// Reads one section into a page, with a default for each missing or out-of-range number.
void TExportSettingsForm::LoadPage(TPage& aPage, const QString& aSection) {
  const TMemIniFileEx& ini = fProject.ExportSettings();
  // Has to be set before the path is chosen below, because IsSingleFileOutput reads this list.
  SetListValue(aPage.cbInstances, InstancesToIndex(ini.ReadInteger(aSection, exportsettings::Instances(), 0)), 0);
  SetListValue(aPage.cbOutlineFormat, ini.ReadInteger(aSection, exportsettings::OutlineFormat(), 0), 0);
  SetListValue(aPage.cbComponents,
               ini.ReadInteger(aSection, exportsettings::Components(), exportsettings::kComponentsDefault),
               exportsettings::kComponentsDefault);
  SetListValue(aPage.cbContours, ini.ReadInteger(aSection, exportsettings::Contours(), 0), 0);
  SetListValue(aPage.cbColor, ini.ReadInteger(aSection, exportsettings::Color(), 0), 0);
  SetListValue(aPage.cbPSName, ini.ReadInteger(aSection, exportsettings::GlyphNames(), 0), 0);
  SetListValue(aPage.cbHinting, ini.ReadInteger(aSection, exportsettings::Hinting(), 0), 0);
  SetListValue(aPage.cbOpenContours,
               ini.ReadInteger(aSection, exportsettings::OpenContours(), exportsettings::kOpenContoursDefault),
               exportsettings::kOpenContoursDefault);
  SetListValue(aPage.cbExistingFiles, ini.ReadInteger(aSection, exportsettings::ExistingFiles(), 0), 0);
  if (aPage.cbVersion) SetListValue(aPage.cbVersion, ini.ReadInteger(aSection, exportsettings::WOFFVersions(), 0), 0);
  // FileName holds a full path, not a bare name, so for a single file it replaces the folder
  // instead of being joined to it. When several files are written the folder is used, and with
  // nothing stored the last used save folder is proposed.
  QString path = ini.ReadString(aSection, exportsettings::Folder(), QString());
  const QString fileName = ini.ReadString(aSection, exportsettings::FileName(), QString());
  if (!fileName.isEmpty() && IsSingleFileOutput(aPage))
    path = fileName;
  else if (path.isEmpty())
    path = AppSettings().SaveDialogInitialDirNew;
  aPage.edOutputPath->setText(path);
}

// Adapts the constructed form to its purpose and is meant to run before the dialog is shown. The
// export styles lock it to one page; the settings style reopens the remembered page.
void TExportSettingsForm::Initialize(TExportSettingsFormStyle aStyle) {
  fStyle = aStyle;
  switch (aStyle) {
    case TExportSettingsFormStyle::esfsExportFont:
    case TExportSettingsFormStyle::esfsExportWebfont: {
      const bool web = aStyle == TExportSettingsFormStyle::esfsExportWebfont;
      pcTabs->setCurrentIndex(web ? WebPage : DesktopPage);
      SetAllTabsVisible(pcTabs, false);
      // The other page cannot be reached without its tab.
      pcTabs->setTabEnabled(web ? DesktopPage : WebPage, false);
      SetCaption(web ? QStringLiteral("Export as Web Font (woff/woff2)") : QStringLiteral("Export as Desktop Font (ttf/otf)"));
      btnOk->setText(QStringLiteral("Export"));
      break;
    }
    case TExportSettingsFormStyle::esfsSettings: {
      // The remembered number comes from the settings and may be out of range; the first page is
      // used then.
      const int page = AppSettings().ExportSettingsPage;
      pcTabs->setCurrentIndex(page >= 0 && page < pcTabs->count() ? page : 0);
      break;
    }
  }
}

// Decides whether the path names a file or a folder, and so steers loading, saving, checking and
// browsing. A font that is not variable gives one file; a variable one does so for rows 0 and 4,
// while the static rows 1 to 3 need a folder.
bool TExportSettingsForm::IsSingleFileOutput(const TPage& aPage) const {
  if (!fFont.IsVariable()) return true;
  const int index = aPage.cbInstances->currentIndex();
  return index == cVariableFont || index == cCurrentLayer;
}

// The system's fonts folder is refused as a place to propose, even when it exists.
bool TExportSettingsForm::IsUsableOutputFolder(const QString& aFolder) const {
  return IsExistingFolder(aFolder) && !TSystemUtils::InFontsFolder(aFolder);
}

// Tries the given folder, then the project's own, then the last used save folder, and returns the
// first usable one. The documents folder is the last resort and is returned unchecked.
QString TExportSettingsForm::SuggestOutputFolder(const QString& aFolder) const {
  for (const QString& candidate :
       {WithoutTrailingDelimiter(aFolder), QFileInfo(fProject.FileName()).absolutePath(),
        AppSettings().SaveDialogInitialDirNew})
    if (!candidate.isEmpty() && IsUsableOutputFolder(candidate)) return candidate;
  return platform::DocumentsDir();
}

// UpdatePage changes lists, which emit the signals connected to this method; the flag ends that
// recursion at the first level.
void TExportSettingsForm::UpdateGui() {
  if (fUpdating) return;
  fUpdating = true;
  UpdatePage(Desktop);
  UpdatePage(Web);
  fUpdating = false;
}

// Makes the path and the dependent lists fit the chosen export and format. It only reacts to the
// current state, so running it again on an adjusted page changes nothing more.
void TExportSettingsForm::UpdatePage(TPage& aPage) {
  const bool variableExport = fFont.IsVariable() && aPage.cbInstances->currentIndex() == cVariableFont;
  const QString cff = variableExport ? QStringLiteral("CFF2 (PostScript)") : QStringLiteral("CFF (PostScript)");
  if (aPage.cbOutlineFormat->itemText(1) != cff) aPage.cbOutlineFormat->setItemText(1, cff);
  // Every row but 1 counts as TrueType, as in BrowseOutputPath; the two tests must agree or the
  // browse filter would not match the extension.
  const bool trueType = aPage.cbOutlineFormat->currentIndex() != 1;
  const QString path = aPage.edOutputPath->text();
  if (IsSingleFileOutput(aPage)) {
    aPage.lblOutputPath->setText(QStringLiteral("Output File"));
    // An existing folder is completed to a file: "/out" becomes "/out/", the font's calculated
    // name and the extension. A desktop file name follows the format, "/out/A.ttf" turning into
    // "/out/A.otf". A web file name keeps its extension, and an empty path stays empty.
    const QString ext = aPage.Web ? QStringLiteral(".woff2") : trueType ? QStringLiteral(".ttf") : QStringLiteral(".otf");
    if (IsExistingFolder(path))
      aPage.edOutputPath->setText(WithoutTrailingDelimiter(path) + QLatin1Char('/') + fFont.CalcFileName() + ext);
    else if (!aPage.Web && HasFileNamePart(path))
      aPage.edOutputPath->setText(ChangeFileExt(path, ext));
  } else {
    aPage.lblOutputPath->setText(QStringLiteral("Output Folder"));
    // Switching from one file to several cuts the name off, "/out/A.ttf" becoming "/out/". The
    // last part of a folder that does not exist yet is cut in the same way.
    if (!path.isEmpty() && !IsExistingFolder(path) && HasFileNamePart(path)) aPage.edOutputPath->setText(FolderPart(path));
  }
  if (variableExport) {
    // The forced row is what gets stored, and the earlier choice does not come back when another
    // export is selected.
    aPage.cbContours->setCurrentIndex(0);
    aPage.cbContours->setEnabled(false);
    aPage.cbPSName->setEnabled(true);
  } else {
    aPage.cbContours->setEnabled(true);
    aPage.cbPSName->setEnabled(trueType);
  }
  // Components apply to TrueType outlines here. The reset also replaces a loaded value, and
  // returning to TrueType leaves the list at "No change".
  if (!trueType) aPage.cbComponents->setCurrentIndex(0);
  aPage.cbComponents->setEnabled(trueType);
  aPage.cbHinting->setEnabled(trueType || fFont.IsSymbol());
}

// Writes one page to any ini object, which lets PagesAsStored use the same code on a scratch copy.
// A key added here therefore takes part in the comparison with fShown; it needs a matching read in
// LoadPage.
void TExportSettingsForm::SavePage(const TPage& aPage, const QString& aSection, TMemIniFile& aTarget) const {
  aTarget.WriteInteger(aSection, exportsettings::Instances(), IndexToInstances(aPage.cbInstances->currentIndex()));
  aTarget.WriteInteger(aSection, exportsettings::OutlineFormat(), aPage.cbOutlineFormat->currentIndex());
  aTarget.WriteInteger(aSection, exportsettings::Components(), aPage.cbComponents->currentIndex());
  aTarget.WriteInteger(aSection, exportsettings::Contours(), aPage.cbContours->currentIndex());
  aTarget.WriteInteger(aSection, exportsettings::Color(), aPage.cbColor->currentIndex());
  aTarget.WriteInteger(aSection, exportsettings::GlyphNames(), aPage.cbPSName->currentIndex());
  aTarget.WriteInteger(aSection, exportsettings::Hinting(), aPage.cbHinting->currentIndex());
  aTarget.WriteInteger(aSection, exportsettings::OpenContours(), aPage.cbOpenContours->currentIndex());
  aTarget.WriteInteger(aSection, exportsettings::ExistingFiles(), aPage.cbExistingFiles->currentIndex());
  if (aPage.cbVersion) aTarget.WriteInteger(aSection, exportsettings::WOFFVersions(), aPage.cbVersion->currentIndex());
  const QString text = aPage.edOutputPath->text();
  // For a single file both keys are written: "/out/A.ttf" gives the folder "/out/" and the whole
  // path as file name. In the other branch the file name is cleared, since LoadPage would
  // otherwise prefer an old one.
  if (IsSingleFileOutput(aPage) && HasFileNamePart(text) && !IsExistingFolder(text)) {
    aTarget.WriteString(aSection, exportsettings::Folder(), FolderPart(text));
    aTarget.WriteString(aSection, exportsettings::FileName(), text);
  } else {
    aTarget.WriteString(aSection, exportsettings::Folder(), text);
    aTarget.WriteString(aSection, exportsettings::FileName(), QString());
  }
}

// Tests whether the output can be placed, shows the error itself and returns false to keep the
// dialog open. For a file only its folder must exist, so "/out/A.ttf" passes when "/out/" is
// there, while a bare "A.ttf" has an empty folder part and fails.
bool TExportSettingsForm::CheckOutputPath(const TPage& aPage) {
  const QString path = aPage.edOutputPath->text();
  if (IsSingleFileOutput(aPage) && HasFileNamePart(path) && !IsExistingFolder(path)) {
    if (IsExistingFolder(FolderPart(path))) return true;
    LocalizedErrorDlg(QStringLiteral("Please provide a valid output file path."));
    return false;
  }
  if (IsExistingFolder(path)) return true;
  LocalizedErrorDlg(QStringLiteral("Please provide a valid output folder."));
  return false;
}

void TExportSettingsForm::btnOkClick() {
  // Only the page being exported is checked; the settings style accepts any path. Both returns
  // come before the first write.
  if (fStyle == TExportSettingsFormStyle::esfsExportFont && !CheckOutputPath(Desktop)) return;
  if (fStyle == TExportSettingsFormStyle::esfsExportWebfont && !CheckOutputPath(Web)) return;
  TMemIniFileEx& ini = fProject.ExportSettings();
  const bool asShown = PagesAsStored() == fShown;
  // Must be closed by exactly one of the two calls below, so no return may be added in between.
  ini.BeginUpdate();
  SavePage(Desktop, exportsettings::DesktopSection(), ini);
  SavePage(Web, exportsettings::WebSection(), ini);
  // Written on every accepted OK, but not by SavePage, so it plays no part in the comparison with
  // fShown.
  ini.WriteInteger(QString(), QStringLiteral("version"), 2);
  // Accepting what the dialog proposed is no change of the user's: the
  // same proposal would be made again.
  if (asShown)
    ini.EndUpdateNoNotify();
  else
    ini.EndUpdate();
  done(QDialog::Accepted);
}

// Saves both pages to a temporary ini and returns its lines. Comparing results instead of tracking
// edits means that a value changed and then set back counts as unchanged.
QStringList TExportSettingsForm::PagesAsStored() const {
  TMemIniFile pages;
  SavePage(Desktop, exportsettings::DesktopSection(), pages);
  SavePage(Web, exportsettings::WebSection(), pages);
  return pages.GetStrings();
}

void TExportSettingsForm::btnSubsetsClick() {
  // The dialog works on this separate object, so Cancel leaves the font's own definitions
  // untouched.
  TVFVariableFonts edited;
  const bool ok = SubsetsDialog() ? SubsetsDialog()(this, fFont, edited) : ExecuteSubsetsForm(this, fFont, edited);
  // The subsets take effect at once, whatever this dialog's own result.
  if (ok) fFont.VariableFonts().Assign(edited);
}

// Lets the user pick a file or a folder, whichever the current export writes. Cancel leaves both
// the text and the remembered folder as they were.
void TExportSettingsForm::BrowseOutputPath(TPage& aPage) {
  const QString text = aPage.edOutputPath->text();
  if (IsSingleFileOutput(aPage)) {
    const bool trueType = aPage.cbOutlineFormat->currentIndex() != 1;
    QString filter, ext;
    if (aPage.Web) {
      filter = QStringLiteral("Web Font (*.woff;*.woff2)|*.woff;*.woff2|WOFF (*.woff)|*.woff|WOFF2 (*.woff2)|*.woff2");
      ext = QStringLiteral("woff2");
    } else if (trueType) {
      filter = QStringLiteral("TrueType Font (*.ttf)|*.ttf");
      ext = QStringLiteral("ttf");
    } else {
      filter = QStringLiteral("OpenType Font (*.otf)|*.otf");
      ext = QStringLiteral("otf");
    }
    // Starts in the folder already in the edit if it is usable: "/out/A.ttf" opens "/out/" with
    // "A.ttf" proposed.
    const QString folder = IsUsableOutputFolder(FolderPart(text)) ? FolderPart(text) : SuggestOutputFolder(FolderPart(text));
    const QString chosen = SavePath(aPage.Web ? QStringLiteral("Export Web Font") : QStringLiteral("Export Font"), filter,
                                    ext, folder, QFileInfo(text).fileName(), this);
    if (chosen.isEmpty()) return;
    // Remembered at once, so it stays even if this form is cancelled later.
    AppSettings().SaveDialogInitialDirNew = QFileInfo(chosen).absolutePath();
    // Setting the text does not trigger UpdateGui, so the chosen name is kept as picked until a
    // list changes.
    aPage.edOutputPath->setText(chosen);
  } else {
    // Serves as the starting folder and then as the result, hence the non-const variable.
    QString folder = SuggestOutputFolder(text);
    if (!SelectFolder(folder, QString())) return;
    AppSettings().SaveDialogInitialDirNew = folder;
    aPage.edOutputPath->setText(folder);
  }
}

void TExportSettingsForm::PrepareScreenshot() {
  pcTabs->setCurrentIndex(0);
  btnOk->setFocus();
}

}  // namespace qm
