/*
 * Builds the options dialog in code and moves values between its controls and the application
 * settings. ExecuteOptionsForm sets the order of calls: construct, Initialize to load, then
 * Finalize to store after OK or RestoreSettings after a cancel. Most edits stay in the controls
 * until Finalize, but a language choice takes effect at once, which is why a cancel has something
 * to undo. Two tables pair controls with settings and are walked in both directions, so loading
 * and storing stay in step. fUpdating marks the times when code, not the user, changes a control.
 */
#include "app/optionsfrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

#include "document/globaldatamodulenon.h"
#include "foundation/applicationsettings.h"
#include "foundation/gui/forms.buttonrow.h"
#include "foundation/ravl.system.h"
#include "foundation/utils.format.h"
#include "foundation/utils.numbers.h"
#include "platform/localization.h"
#include "platform/widgets/textboxes.h"
#include "uicommon/advanced.combobox.h"

namespace qm {

namespace {

// One editor is shared by all instances of the dialog. It starts out unset, and EditNamingField
// then falls back on RunNamingEditor.
TOptionsForm::TNamingEditor& NamingEditor() {
  static TOptionsForm::TNamingEditor editor;
  return editor;
}

// The plain long-text editor the "..." buttons open when no other is installed.
bool RunNamingEditor(QWidget* aOwner, const QString& aCaption, QString& aText) {
  // The dialog lives on the stack and owns the memo and the layout, so they go with it on return.
  QDialog dialog(aOwner);
  dialog.setWindowTitle(aCaption);
  auto* memo = new TPlainTextBox(aText, &dialog);
  memo->setObjectName(QStringLiteral("Memo1"));
  auto* layout = new QVBoxLayout(&dialog);
  layout->addWidget(memo);
  layout->addWidget(AddDialogButtonRow(&dialog).Box);
  dialog.resize(ScaleByPPI(480, FormPPI(aOwner)), ScaleByPPI(280, FormPPI(aOwner)));
  // A cancel leaves aText untouched; the caller gets new text only together with true.
  if (dialog.exec() != QDialog::Accepted) return false;
  aText = memo->toPlainText();
  return true;
}

// The bool settings and their check boxes.
struct TBoolOption {
  // Pointers to members rather than to objects, so that one static table can serve whichever form
  // and settings object the loops apply it to.
  QCheckBox* TOptionsForm::*Box;
  bool TAppSettings::*Field;
};

const std::vector<TBoolOption>& BoolOptions() {
  using F = TOptionsForm;
  using S = TAppSettings;
  // A box listed here must also be created in BuildPages, since Initialize and Finalize
  // dereference each entry. An entry is all a new bool setting needs to be loaded and stored.
  static const std::vector<TBoolOption> options = {
      {&F::cbOnStartupShowWelcome, &S::OnStartupShowWelcome},
      {&F::cbOnStartupOpenFonts, &S::OnStartupOpenFonts},
      {&F::cbForceLightGlyphBackground, &S::ForceLightGlyphBackground},
      {&F::cbClassicArrowKeySteps, &S::ClassicArrowKeySteps},
      {&F::cbShowSample, &S::OverviewShowSample},
      {&F::cbFontOpenFriendlyGlyphNames, &S::FontOpenFriendlyGlyphNames},
      {&F::cbFontExportExcludeLegacy, &S::FontExportExcludeLegacy},
      {&F::cbFontExportExcludeUnused, &S::FontExportExcludeUnusedGlyphs},
      {&F::cbFontExportCompressOTLF, &S::FontExportCompressOTLF},
      {&F::cbFontExportForceNotdef, &S::FontExportForceNotdef},
      {&F::cbFontExportFlattenComponents, &S::FontExportFlattenComponents},
      {&F::cbFontExportCalcOverlap, &S::FontExportCalcOverlap},
      {&F::cbPersVendorID, &S::DefaultVendorIDIncluded},
      {&F::cbMaxOnCurveDistance, &S::DiagonalRedundantOnCurvePointsDetection},
      {&F::cbMaxOffCurveDistance, &S::DiagonalRedundantOffCurvePointsDetection},
      {&F::cbImportForceRepositioning, &S::VectorImageEPSForceRepositioning},
      {&F::cbImportReset, &S::VectorImageEPSReset},
      {&F::cbWarnWhenOpening10OrMoreFonts, &S::WarnWhenOpening10OrMoreFonts},
      {&F::cbAlwaysCreateBackupCopy, &S::AlwaysCreateBackupCopy},
      {&F::cbWarnBeforeCloseOpenTypeDesigner, &S::WarnBeforeCloseOpenTypeDesigner},
      {&F::cbWarnBeforeAnchorDelete, &S::WarnBeforeAnchorDelete},
      {&F::cbWarnImportSmallImage, &S::WarnImportSmallImage}};
  return options;
}

// The naming rows in NamingRows order, with their settings.
struct TNamingOption {
  // Check and Edit are the object names of the two controls, while Caption is the text the user
  // sees.
  const char* Check;
  const char* Caption;
  const char* Edit;
  // Decides what the row's button does: true opens the text as a link, false opens the long-text
  // editor.
  bool Link;
  bool TAppSettings::*Included;
  QString TAppSettings::*Text;
};

// The position in this table is also the index into NamingRows, so the order is binding. Entries 0
// and 1 go above the Vendor ID row and the others below it, and BuildPages takes entry 2,
// "Vendor", as edPersVendor. An entry inserted before it shifts both.
const std::vector<TNamingOption>& NamingOptions() {
  using S = TAppSettings;
  static const std::vector<TNamingOption> options = {
      {"cbNamingCopyright", "Copyright Notice", "edNamingCopyright", false, &S::DefaultNamingCopyrightIncluded,
       &S::DefaultNamingCopyrightText},
      {"cbNamingTrademark", "Trademark", "edNamingTrademark", false, &S::DefaultNamingTrademarkIncluded,
       &S::DefaultNamingTrademarkText},
      {"cbPersVendor", "Vendor", "edPersVendor", false, &S::DefaultVendorIncluded, &S::DefaultPersVendorText},
      {"cbPersVendorURL", "Vendor URL", "edPersVendorURL", true, &S::DefaultVendorURLIncluded,
       &S::DefaultPersVendorURLText},
      {"cbNamingFontDesigner", "Designer", "edNamingFontDesigner", false, &S::DefaultNamingFontDesignerIncluded,
       &S::DefaultNamingFontDesignerText},
      {"cbNamingFontDesignerLink", "Designer URL", "edNamingFontDesignerLink", true,
       &S::DefaultNamingFontDesignerLinkIncluded, &S::DefaultNamingFontDesignerLinkText},
      {"cbNamingLicenseAgreement", "License Agreement", "edNamingLicenseAgreement", false,
       &S::DefaultNamingLicenseAgreementIncluded, &S::DefaultNamingLicenseAgreementText},
      {"cbNamingLicenseAgreementLink", "License URL", "edNamingLicenseAgreementLink", true,
       &S::DefaultNamingLicenseAgreementLinkIncluded, &S::DefaultNamingLicenseAgreementLinkText}};
  return options;
}

QCheckBox* NewCheck(QWidget* aParent, const char* aName, const char* aText) {
  auto* box = new QCheckBox(QString::fromUtf8(aText), aParent);
  box->setObjectName(QString::fromLatin1(aName));
  return box;
}

// An empty aItems gives an empty list, used where Initialize fills in the entries later.
QComboBox* NewOptionsList(QWidget* aParent, const char* aName, std::initializer_list<const char*> aItems) {
  auto* list = new QComboBox(aParent);
  list->setObjectName(QString::fromLatin1(aName));
  for (const char* item : aItems) list->addItem(QString::fromUtf8(item));
  return list;
}

// The box forces values into its range, so a stored setting outside it is shown, and after OK
// saved, at the nearest limit: with a range of 0 to 4, a stored 6.0 becomes 4.0.
QDoubleSpinBox* NewReal(QWidget* aParent, const char* aName, double aMin, double aMax, int aDecimals, double aStep) {
  auto* box = new QDoubleSpinBox(aParent);
  box->setObjectName(QString::fromLatin1(aName));
  box->setRange(aMin, aMax);
  box->setDecimals(aDecimals);
  box->setSingleStep(aStep);
  return box;
}

QSpinBox* NewWhole(QWidget* aParent, const char* aName) {
  auto* box = new QSpinBox(aParent);
  box->setObjectName(QString::fromLatin1(aName));
  // Larger or negative stored limits are pulled into this range when shown: 70000 appears as
  // 65535.
  box->setRange(0, 65535);
  return box;
}

// Returns 1 for a file really copied and 0 otherwise, so that callers can add up the results.
// Failures are not told apart from files that were already there.
int CopyOneDataFile(const QString& aFolder, const QString& aFileName) {
  QString target;
  // Makes the subfolder; false when it cannot be made.
  if (!TSystemUtils::GetDataPath(aFolder, aFileName, target, false)) return 0;
  // The user's own copy wins, even when the source is newer; it may have been edited.
  if (QFileInfo::exists(target)) return 0;
  QString source;
  if (!TSystemUtils::GetBestSourceDataPath(aFolder, aFileName, source)) return 0;
  // QFile::copy never replaces an existing file.
  return QFile::copy(source, target) ? 1 : 0;
}

// Lists the names in the source folder and copies them one at a time, so that files already in the
// user's folder are skipped singly. Subfolders are not entered, and a source folder that cannot be
// found counts as 0.
int CopyDataFolder(const QString& aFolder, const QString& aMask) {
  QString folder;
  if (!TSystemUtils::GetBestSourceDataFolder(aFolder, folder)) return 0;
  int copied = 0;
  for (const QString& name : QDir(folder).entryList({aMask}, QDir::Files, QDir::Name))
    copied += CopyOneDataFile(aFolder, name);
  return copied;
}

}  // namespace

// Passing an empty editor brings back the plain built-in one.
void TOptionsForm::SetNamingEditor(TNamingEditor aEditor) { NamingEditor() = std::move(aEditor); }

int TOptionsForm::HelpContextOfPage(int aPage) {
  // In tab order as BuildPages adds the pages, so page 1, "View", gives 196. A new or moved page
  // needs its topic moved here too.
  static const int topics[] = {191, 196, 351, 357, 226, 219, 197, 231};
  // The 8 is the length of topics and must grow with it. Any other index, such as the -1 of a tab
  // widget without pages, gives 0.
  return aPage >= 0 && aPage < 8 ? topics[aPage] : 0;
}

// Days for each entry of cbUpdateCheckInterval, in the same order: index 3, "Twice a year", is
// 182. The closing 0 stands for "Never", and Initialize relies on it being last.
const std::vector<int>& TOptionsForm::UpdateIntervals() {
  static const std::vector<int> days = {1, 7, 30, 182, 365, 0};
  return days;
}

// Returns how many files were newly copied, so a second run right after a complete first one
// returns 0.
int TOptionsForm::CopyDataFilesToUserFolder() {
  int copied = CopyDataFolder(QStringLiteral("Transform"), QStringLiteral("*"));
  copied += CopyDataFolder(QStringLiteral("WOFFTest"), QStringLiteral("*"));
  copied += CopyDataFolder(QStringLiteral("GlyphSets"), QStringLiteral("*.glyphset"));
  // Fetched by name because the "*.glyphset" mask above does not match it.
  copied += CopyOneDataFile(QStringLiteral("GlyphSets"), QStringLiteral("ReadMe.txt"));
  for (const char* name : {"vendor.dat", "tags.txt", "preview.txt", "glyphlist.dat", "glyphnamesnew.dat"})
    copied += CopyOneDataFile(QString(), QString::fromLatin1(name));
  for (const char* name : {"UnicodeData.txt", "Blocks.txt", "Scripts.txt", "ArabicShaping.txt"})
    copied += CopyOneDataFile(QStringLiteral("Unicode"), QString::fromLatin1(name));
  copied += CopyOneDataFile(QStringLiteral("Composites"), QStringLiteral("CompositeData.xml"));
  return copied;
}

TOptionsForm::TOptionsForm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("TOptionsForm"));
  setWindowTitle(QStringLiteral("Options"));
  setModal(true);
  SetupFormFontAndColor(this);
  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));
  // Every page's tab in view: the dialog is as wide as its tab row.
  PageControl1->setUsesScrollButtons(false);
  // PageControl1 must exist by now, since it is the parent of each page.
  BuildPages();
  // The help topic is passed as a function rather than a number, so that it can follow the page in
  // view.
  const TDialogButtonRow buttonRow = AddDialogButtonRow(this, [this] { return HelpContextOfPage(PageControl1->currentIndex()); });
  auto* buttons = buttonRow.Box;
  btnOK = buttonRow.OK;
  btnCancel = buttonRow.Cancel;
  btnHelp = buttonRow.Help;
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(PageControl1);
  layout->addWidget(buttons);
  // Ties the dialog to its size hint: it adapts to its content and the user cannot resize it.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  AfterConstruction();
}

// Runs after OK and cancel alike, so the page last viewed is remembered either way. The tab widget
// can still be read here because Qt deletes child widgets later, in the base class destructor.
TOptionsForm::~TOptionsForm() { AppSettings().OptionsPage = PageControl1->currentIndex(); }

// Creates the controls and connects them but loads no settings; that is left to Initialize. The
// locals p, g, form and column are reused all the way down and mean the page, group or layout made
// last, so a block moved elsewhere must take its assignments along.
void TOptionsForm::BuildPages() {
  const auto page = [this](const char* aName, const char* aCaption) {
    auto* sheet = new QWidget(PageControl1);
    sheet->setObjectName(QString::fromLatin1(aName));
    auto* layout = new QVBoxLayout(sheet);
    // Takes up the spare height, which keeps the groups of a short page together at the top.
    layout->addStretch();
    PageControl1->addTab(sheet, QString::fromLatin1(aCaption));
    return sheet;
  };
  // Groups go above the closing stretch.
  const auto group = [](QWidget* aPage, const char* aTitle) {
    auto* box = new QGroupBox(QString::fromUtf8(aTitle), aPage);
    // The cast holds because page() gives each sheet a QVBoxLayout.
    auto* layout = static_cast<QVBoxLayout*>(aPage->layout());
    // The stretch is the last item, so count() - 1 is its index. The first group finds a count of
    // 1 and goes in at 0; the second finds 2 and goes in at 1, below the first and still above the
    // stretch.
    layout->insertWidget(layout->count() - 1, box);
    return box;
  };

  // General
  QWidget* p = page("tsGeneral", "General");
  QGroupBox* g = group(p, " Startup ");
  auto* form = new QFormLayout(g);
  cbOnStartupShowWelcome = NewCheck(g, "cbOnStartupShowWelcome", "On start show &Welcome dialog");
  cbOnStartupOpenFonts = NewCheck(g, "cbOnStartupOpenFonts", "On start open &files from last time");
  cbUpdateCheckInterval = NewOptionsList(
      g, "cbUpdateCheckInterval",
      {"Every day", "Once a week (recommended)", "Once a month", "Twice a year", "Once a year", "Never"});
  form->addRow(cbOnStartupShowWelcome);
  form->addRow(cbOnStartupOpenFonts);
  form->addRow(QStringLiteral("Check for updates"), cbUpdateCheckInterval);
  g = group(p, " Interface ");
  form = new QFormLayout(g);
  // Left empty here; FillLanguages adds the entries, which depend on the translation files
  // present.
  cbLanguage = NewOptionsList(g, "cbLanguage", {});
  cmbInterfaceFillMode = NewOptionsList(g, "cmbInterfaceFillMode", {"Winding", "Alternate"});
  cbForceLightGlyphBackground = NewCheck(g, "cbForceLightGlyphBackground", "Force light glyph background");
  cbClassicArrowKeySteps =
      NewCheck(g, "cbClassicArrowKeySteps", "Classic arrow key steps (10 units, Ctrl 1, Shift 100)");
  form->addRow(QStringLiteral("&Language"), cbLanguage);
  form->addRow(QStringLiteral("Glyph outline fill mode"), cmbInterfaceFillMode);
  form->addRow(cbForceLightGlyphBackground);
  form->addRow(cbClassicArrowKeySteps);
  // activated is sent for a choice by the user and not for setCurrentIndex, so filling the list
  // does not switch the language.
  connect(cbLanguage, &QComboBox::activated, this, [this] { cbLanguageChange(); });

  // View
  p = page("tsView", "View");
  g = group(p, " Font Overview Panel ");
  form = new QFormLayout(g);
  cbShowSample = NewCheck(g, "cbShowSample", "Sh&ow sample in empty glyphs");
  cbSamples = NewOptionsList(g, "cbSamples", {});
  // Editable, so that a font which is not installed can still be named and kept.
  cbSamples->setEditable(true);
  cbSamples->setMaxVisibleItems(16);
  // Keeps typed text from being added to the list as a new entry when Enter is pressed.
  cbSamples->setInsertPolicy(QComboBox::NoInsert);
  form->addRow(cbShowSample);
  form->addRow(QStringLiteral("&Font used in cells"), cbSamples);
  g = group(p, " Code-Point Notation ");
  form = new QFormLayout(g);
  // The index of the entry is itself the notation value that Finalize stores, so reordering these
  // texts would change the meaning of saved settings.
  cbHexPrefix = NewOptionsList(g, "cbHexPrefix",
                               {"Decimal (8364)", "Hexadecimal $ prefix ($20AC)", "Hexadecimal 0x prefix (0x20AC)",
                                "Hexadecimal without prefix (20AC)"});
  form->addRow(cbHexPrefix);

  // Preview
  p = page("tsPreview", "Preview");
  g = group(p, " Preview Text ");
  auto* previews = new QVBoxLayout(g);
  lbPreviewText = new QListWidget(g);
  lbPreviewText->setObjectName(QStringLiteral("lbPreviewText"));
  edPreviewText = new QLineEdit(g);
  edPreviewText->setObjectName(QStringLiteral("edPreviewText"));
  btnAddPreviewText = new QPushButton(QStringLiteral("&Add"), g);
  btnAddPreviewText->setObjectName(QStringLiteral("btnAddPreviewText"));
  btnPreviewsDelete = new QPushButton(QStringLiteral("&Delete"), g);
  btnPreviewsDelete->setObjectName(QStringLiteral("btnPreviewsDelete"));
  auto* previewButtons = new QHBoxLayout();
  previewButtons->addWidget(edPreviewText, 1);
  previewButtons->addWidget(btnAddPreviewText);
  previewButtons->addWidget(btnPreviewsDelete);
  previews->addWidget(lbPreviewText);
  previews->addLayout(previewButtons);
  // This signal also comes when code moves the selection, so the edit box follows after an add or
  // a delete as well as after a click or an arrow key.
  connect(lbPreviewText, &QListWidget::currentRowChanged, this, [this] { lbPreviewTextClick(); });
  // textEdited is sent for typing but not for setText, so showing another item's text does not
  // count as an edit.
  connect(edPreviewText, &QLineEdit::textEdited, this, [this] { edPreviewTextChange(); });
  connect(btnAddPreviewText, &QPushButton::clicked, this, [this] { btnAddPreviewTextClick(); });
  connect(btnPreviewsDelete, &QPushButton::clicked, this, [this] { btnPreviewsDeleteClick(); });

  // Font
  p = page("tsFont", "Font");
  g = group(p, " Open Font ");
  auto* column = new QVBoxLayout(g);
  cbFontOpenFriendlyGlyphNames =
      NewCheck(g, "cbFontOpenFriendlyGlyphNames", "&Generate friendly glyph names (recommended)");
  column->addWidget(cbFontOpenFriendlyGlyphNames);
  g = group(p, " Export Font ");
  column = new QVBoxLayout(g);
  cbFontExportExcludeLegacy = NewCheck(g, "cbFontExportExcludeLegacy", "E&xclude legacy data (recommended)");
  cbFontExportExcludeUnused = NewCheck(g, "cbFontExportExcludeUnused", "Exclude &unused glyphs (recommended)");
  cbFontExportCompressOTLF =
      NewCheck(g, "cbFontExportCompressOTLF", "Optimize storage of OpenType layout features");
  cbFontExportForceNotdef = NewCheck(g, "cbFontExportForceNotdef", "Ensure first glyph is .notdef (recommended)");
  cbFontExportFlattenComponents = NewCheck(g, "cbFontExportFlattenComponents", "Flatten components");
  cbFontExportCalcOverlap = NewCheck(g, "cbFontExportCalcOverlap", "Calculate overlap flags");
  for (QCheckBox* box : {cbFontExportExcludeLegacy, cbFontExportExcludeUnused, cbFontExportCompressOTLF,
                         cbFontExportForceNotdef, cbFontExportFlattenComponents, cbFontExportCalcOverlap})
    column->addWidget(box);

  // Personalize
  p = page("tsPersonalize", "Personalize");
  g = group(p, " Default Settings for New Fonts ");
  auto* grid = new QGridLayout(g);
  int row = 0;
  // Adds one row of check box, edit and button to the grid and to NamingRows. It captures row and
  // g by reference and is therefore meant for use within this function; the connected lambdas
  // outlive the call and capture by value instead.
  const auto addNaming = [&](const TNamingOption& aOption) {
    TNamingRow naming;
    naming.Link = aOption.Link;
    naming.Check = NewCheck(g, aOption.Check, aOption.Caption);
    naming.Edit = new QLineEdit(g);
    naming.Edit->setObjectName(QString::fromLatin1(aOption.Edit));
    naming.Button = new QToolButton(g);
    naming.Button->setText(aOption.Link ? QStringLiteral("Open link") : QStringLiteral("..."));
    grid->addWidget(naming.Check, row, 0);
    grid->addWidget(naming.Edit, row, 1);
    grid->addWidget(naming.Button, row, 2);
    ++row;
    // clicked is sent for user clicks and not for setChecked, so Initialize has to call
    // UpdateNamingControls itself.
    connect(naming.Check, &QCheckBox::clicked, this, [this] { UpdateNamingControls(); });
    // Taken before push_back, so it is this row's own index. The button keeps the index and not a
    // reference, because NamingRows may move its elements as it grows.
    const size_t index = NamingRows.size();
    connect(naming.Button, &QToolButton::clicked, this, [this, index] { EditNamingField(NamingRows[index]); });
    NamingRows.push_back(naming);
  };
  // These two fill grid rows 0 and 1, which puts the Vendor ID in grid row 2. From there on grid
  // rows run one ahead of NamingRows: "Vendor" has index 2 but stands in grid row 3.
  addNaming(NamingOptions()[0]);
  addNaming(NamingOptions()[1]);
  cbPersVendorID = NewCheck(g, "cbPersVendorID", "Vendor ID");
  auto* vendor = new TComboBoxAdv(g);
  vendor->setObjectName(QStringLiteral("cbVendor"));
  vendor->setEditable(true);
  // A vendor ID in an OpenType font is a tag of four characters.
  vendor->lineEdit()->setMaxLength(4);
  vendor->setInsertPolicy(QComboBox::NoInsert);
  vendor->SetDroppedWidth(400);
  cbVendor = vendor;
  grid->addWidget(cbPersVendorID, row, 0);
  // The box shares the row of its check box; row moves on only afterwards.
  grid->addWidget(cbVendor, row++, 1);
  connect(cbPersVendorID, &QCheckBox::clicked, this, [this] { UpdateNamingControls(); });
  connect(cbVendor, &QComboBox::activated, this, [this] { cbVendorClick(); });
  for (size_t i = 2; i < NamingOptions().size(); ++i) addNaming(NamingOptions()[i]);
  // cbVendorClick writes the chosen vendor's text into this edit. The index must stay that of the
  // "Vendor" entry in NamingOptions.
  edPersVendor = NamingRows[2].Edit;
  // The index is what gets stored, so new entries belong at the end, and the upper limit of the
  // clamp in Initialize has to grow with them.
  cbFontEmbedding = NewOptionsList(g, "cbFontEmbedding",
                                   {"Installable (no embedding restrictions)", "Editable (read-write)",
                                    "Preview & Print (read-only)", "Restricted (embedding is not allowed)"});
  grid->addWidget(new QLabel(QStringLiteral("E&mbedding Lic. Rights"), g), row, 0);
  grid->addWidget(cbFontEmbedding, row++, 1);

  // Validation
  p = page("tsValidation", "Validation");
  g = group(p, " Real-time glyph validation ");
  form = new QFormLayout(g);
  seDisableValidationMaxNumberOfPoints = NewWhole(g, "seDisableValidationMaxNumberOfPoints");
  seDisableValidationMaxNumberOfContours = NewWhole(g, "seDisableValidationMaxNumberOfContours");
  seDisableValidationMaxNumberOfCompositeGlyphMembers = NewWhole(g, "seDisableValidationMaxNumberOfCompositeGlyphMembers");
  form->addRow(QStringLiteral("Disable when number of points exceeds"), seDisableValidationMaxNumberOfPoints);
  form->addRow(QStringLiteral("Disable when number of contours exceeds"), seDisableValidationMaxNumberOfContours);
  form->addRow(QStringLiteral("Disable when number of members exceeds"), seDisableValidationMaxNumberOfCompositeGlyphMembers);
  g = group(p, " Off-curve extreme coordinates ");
  auto* radios = new QHBoxLayout(g);
  rbGlobalDetection = new QRadioButton(QStringLiteral("Global detection"), g);
  rbGlobalDetection->setObjectName(QStringLiteral("rbGlobalDetection"));
  rbLocalDetection = new QRadioButton(QStringLiteral("Local detection"), g);
  rbLocalDetection->setObjectName(QStringLiteral("rbLocalDetection"));
  // Radio buttons with the same parent exclude each other, so Finalize needs to read just one of
  // the two.
  radios->addWidget(rbGlobalDetection);
  radios->addWidget(rbLocalDetection);
  g = group(p, " Diagonal redundant points detection ");
  form = new QFormLayout(g);
  cbMaxOnCurveDistance = NewCheck(g, "cbMaxOnCurveDistance", "Maximum on-curve distance");
  edMaximumRedundantOnCurvePointsDistance = NewReal(g, "edMaximumRedundantOnCurvePointsDistance", 0, 4, 1, 0.1);
  cbMaxOffCurveDistance = NewCheck(g, "cbMaxOffCurveDistance", "Maximum off-curve distance");
  edMaximumRedundantOffCurvePointsDistance = NewReal(g, "edMaximumRedundantOffCurvePointsDistance", 0, 4, 1, 0.1);
  form->addRow(cbMaxOnCurveDistance, edMaximumRedundantOnCurvePointsDistance);
  form->addRow(cbMaxOffCurveDistance, edMaximumRedundantOffCurvePointsDistance);
  connect(cbMaxOnCurveDistance, &QCheckBox::clicked, this, [this] { UpdateDistanceControls(); });
  connect(cbMaxOffCurveDistance, &QCheckBox::clicked, this, [this] { UpdateDistanceControls(); });

  // Exchange
  p = page("tsExchange", "Exchange");
  g = group(p, " Vector Based Images (EPS, AI, PDF, SVG) ");
  form = new QFormLayout(g);
  // The minimum of 0.01 keeps the scale above zero.
  seEPSPixelsPerEm = NewReal(g, "seEPSPixelsPerEm", 0.01, 10000, 2, 1);
  seEPSOriginX = NewReal(g, "seEPSOriginX", -32000, 32000, 2, 1);
  seEPSOriginY = NewReal(g, "seEPSOriginY", -32000, 32000, 2, 1);
  cbImportForceRepositioning = NewCheck(g, "cbImportForceRepositioning", "Move imported outlines to origin (0,0)");
  cbImportReset = NewCheck(g, "cbImportReset", "Reset on next import");
  form->addRow(QStringLiteral("Pixels per em"), seEPSPixelsPerEm);
  form->addRow(QStringLiteral("Origin X"), seEPSOriginX);
  form->addRow(QStringLiteral("Origin Y"), seEPSOriginY);
  form->addRow(cbImportForceRepositioning);
  form->addRow(cbImportReset);
  g = group(p, " Exchange Glyph Outlines ");
  form = new QFormLayout(g);
  // Stored by index as well; the five entries match the 0 to 4 clamp in Initialize.
  cbExchangeOutlineFormat = NewOptionsList(
      g, "cbExchangeOutlineFormat",
      {"Don't change it, but use quadratic with new contours", "Don't change it, but use cubic with new contours",
       "Always convert to quadratic", "Always convert to cubic", "Project based (from desktop font export settings)"});
  form->addRow(QStringLiteral("&Preferred outline format"), cbExchangeOutlineFormat);

  // Advanced
  p = page("tsAdvanced", "Advanced");
  g = group(p, " Settings ");
  column = new QVBoxLayout(g);
  cbWarnWhenOpening10OrMoreFonts = NewCheck(g, "cbWarnWhenOpening10OrMoreFonts", "Warn when opening 10 or more fonts");
  cbAlwaysCreateBackupCopy =
      NewCheck(g, "cbAlwaysCreateBackupCopy", "Create &backup copy (bck) on saving a font project");
  cbWarnBeforeCloseOpenTypeDesigner =
      NewCheck(g, "cbWarnBeforeCloseOpenTypeDesigner",
               "Warn about losing changes when cancelling or closing OpenType Designer dialog");
  cbWarnBeforeAnchorDelete =
      NewCheck(g, "cbWarnBeforeAnchorDelete", "Warn when deleting an anchor used by OpenType layout features");
  cbWarnImportSmallImage = NewCheck(g, "cbWarnImportSmallImage", "Warn when importing small image");
  for (QCheckBox* box : {cbWarnWhenOpening10OrMoreFonts, cbAlwaysCreateBackupCopy, cbWarnBeforeCloseOpenTypeDesigner,
                         cbWarnBeforeAnchorDelete, cbWarnImportSmallImage})
    column->addWidget(box);
  g = group(p, " Data Files ");
  column = new QVBoxLayout(g);
  btnCopyDataFiles = new QPushButton(QStringLiteral("Copy Data Files to User Data Folder"), g);
  btnCopyDataFiles->setObjectName(QStringLiteral("btnCopyDataFiles"));
  btnOpenUserDataFolder = new QPushButton(QStringLiteral("Open User Data Folder"), g);
  btnOpenUserDataFolder->setObjectName(QStringLiteral("btnOpenUserDataFolder"));
  auto* note = new QLabel(QStringLiteral("Restart Quillmark after making changes to these data files."), g);
  note->setWordWrap(true);
  column->addWidget(btnCopyDataFiles);
  column->addWidget(btnOpenUserDataFolder);
  column->addWidget(note);
  // Acts at once and not on OK, so a cancel does not take the copied files back. The count is not
  // used here.
  connect(btnCopyDataFiles, &QPushButton::clicked, this, [] { CopyDataFilesToUserFolder(); });
  connect(btnOpenUserDataFolder, &QPushButton::clicked, this, [] {
    const QString folder = TSystemUtils::GetSettingsFolder();
    // The folder may not exist yet, so it is made before it is opened; mkpath does nothing harmful
    // when it is already there.
    QDir().mkpath(folder);
    TSystemUtils::LaunchFile(folder);
  });
}

// Loads the controls from the settings. It must run before Finalize, which would otherwise store
// the controls' blank state, and before RestoreSettings, which needs fLangOrg.
void TOptionsForm::Initialize() {
  fUpdating = true;
  TAppSettings& s = AppSettings();
  const int page = s.OptionsPage;
  // A remembered page that does not exist falls back to the first: with eight pages, 8 or -1 opens
  // page 0.
  PageControl1->setCurrentIndex(page < 0 || page >= PageControl1->count() ? 0 : page);
  // The language in force on opening. FillLanguages selects it and RestoreSettings returns to it,
  // so it has to be read before the list is filled.
  fLangOrg = TLocalizationManager::Instance().Language();
  // Empty means that no switch has succeeded, and Finalize then leaves the language setting alone.
  fLangNew.clear();
  FillLanguages();
  for (const TBoolOption& option : BoolOptions()) (this->*option.Box)->setChecked(s.*option.Field);
  // One index serves both NamingRows and NamingOptions, as BuildPages adds the rows in table
  // order.
  for (size_t i = 0; i < NamingRows.size(); ++i) {
    NamingRows[i].Check->setChecked(s.*NamingOptions()[i].Included);
    NamingRows[i].Edit->setText(s.*NamingOptions()[i].Text);
  }
  // A stored index outside the list is shown as the nearest entry, so a 7 here selects 1,
  // "Alternate". Without the clamp the box would show no selection and OK would store -1.
  cmbInterfaceFillMode->setCurrentIndex(std::clamp(s.GlyphOutlineFillMode, 0, 1));
  cbFontEmbedding->setCurrentIndex(std::clamp(s.DefaultPersFontEmbeddingItemIndex, 0, 3));
  cbExchangeOutlineFormat->setCurrentIndex(std::clamp(s.ExchangeOutlineFormat, 0, 4));
  seDisableValidationMaxNumberOfPoints->setValue(s.ValidationMaxNumberOfPoints);
  seDisableValidationMaxNumberOfContours->setValue(s.ValidationMaxNumberOfContours);
  seDisableValidationMaxNumberOfCompositeGlyphMembers->setValue(s.ValidationMaxNumberOfCompositeGlyphMembers);
  (s.LocalExtremeCoordinatesDetection ? rbLocalDetection : rbGlobalDetection)->setChecked(true);
  edMaximumRedundantOnCurvePointsDistance->setValue(s.MaximumRedundantOnCurvePointsDistance);
  edMaximumRedundantOffCurvePointsDistance->setValue(s.MaximumRedundantOffCurvePointsDistance);
  seEPSPixelsPerEm->setValue(s.VectorImageEPSPixelsPerEm);
  seEPSOriginX->setValue(s.VectorImageEPSOriginX);
  seEPSOriginY->setValue(s.VectorImageEPSOriginY);
  cbSamples->clear();
  cbSamples->addItems(QFontDatabase::families());
  // Filling the list may have put the first family into the edit line. This replaces it with the
  // stored name, also when that font is not installed.
  cbSamples->setEditText(s.OverviewSampleFont);
  // MatchFixedString ignores case, so a stored "arial" finds "Arial".
  const int sample = cbSamples->findText(s.OverviewSampleFont, Qt::MatchFixedString);
  if (sample >= 0) cbSamples->setCurrentIndex(sample);
  // Selecting the entry put its own spelling into the edit line; setting the text again keeps the
  // stored one.
  cbSamples->setEditText(s.OverviewSampleFont);
  // Vendor IDs from the vendor list, then the stored ID as typed.
  FillVendorIds(*cbVendor);
  // Drops the selection made while filling, so that the stored ID is not taken for the first entry
  // in the list.
  cbVendor->setCurrentIndex(-1);
  cbVendor->setEditText(s.DefaultPersVendorIDText);
  // Checking boxes from code sends no clicked signal, so the dependent controls are enabled or
  // disabled here by hand.
  UpdateNamingControls();
  UpdateDistanceControls();
  const auto& days = UpdateIntervals();
  const auto at = std::find(days.begin(), days.end(), s.UpdateCheckInterval);
  // An interval not in the list, say 14 days, shows as the last entry, "Never".
  cbUpdateCheckInterval->setCurrentIndex(at == days.end() ? int(days.size()) - 1 : int(at - days.begin()));
  lbPreviewText->clear();
  // Without the data module the list stays empty, and Finalize then skips the preview texts too.
  if (dmGlobalNon) lbPreviewText->addItems(dmGlobalNon->PreviewText);
  // Reads the notation in use now rather than the stored setting. Finalize writes both.
  cbHexPrefix->setCurrentIndex(std::clamp(int(CurrentCodePointNotation.load()), 0, 3));
  fUpdating = false;
  // Brings the edit box in line with the list, which means empty and disabled when nothing is
  // selected.
  lbPreviewTextClick();
}

// Lists English first and then the translation files by file name. The text is for the user; the
// tag is kept as item data and is what cbLanguageChange reads.
void TOptionsForm::FillLanguages() {
  cbLanguage->clear();
  // English needs no file; every other language is a translation file.
  QStringList tags{QStringLiteral("en")};
  for (const QString& file : QDir(TLocalizationManager::LanguagesFolder()).entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
    // The file name without its last extension is the tag: "pt-BR.json" gives "pt-BR".
    const QString tag = QFileInfo(file).completeBaseName();
    // An "en.json" in the folder does not list English twice.
    if (!tags.contains(tag)) tags << tag;
  }
  for (const QString& tag : tags) {
    const QLocale locale(tag);
    QString description = locale.nativeLanguageName();
    // A tag for which Qt has no native name is shown as it stands.
    if (description.isEmpty()) description = tag;
    const QString english = QLocale::languageToString(locale.language());
    // Adds the English name where it differs, so "de" reads "Deutsch (German)".
    if (!english.isEmpty() && english != description) description += QStringLiteral(" (") + english + QLatin1Char(')');
    cbLanguage->addItem(description, tag);
  }
  // If the language in force has no entry, findData gives -1 and nothing is selected.
  cbLanguage->setCurrentIndex(cbLanguage->findData(fLangOrg));
}

// Switches the running program at once, so the user sees the result before OK. The setting itself
// is not written until Finalize.
void TOptionsForm::cbLanguageChange() {
  if (fUpdating || cbLanguage->currentIndex() < 0) return;
  const QString tag = cbLanguage->currentData().toString();
  // A switch that fails leaves the language in force.
  if (!TLocalizationManager::Instance().SetLanguage(tag)) return;
  // Set after the switch has succeeded, so Finalize cannot store a language that failed to load.
  fLangNew = tag;
}

// Undoes a language switch after a cancel. Nothing else needs restoring from the settings, as the
// other controls are not written back before Finalize.
void TOptionsForm::RestoreSettings() {
  if (TLocalizationManager::Instance().Language() != fLangOrg) TLocalizationManager::Instance().SetLanguage(fLangOrg);
}

// The counterpart of Initialize, for use after OK. A setting loaded there outside the tables needs
// its line here as well, or the user's change is lost.
void TOptionsForm::Finalize() {
  TAppSettings& s = AppSettings();
  if (!fLangNew.isEmpty()) s.Language = fLangNew;
  for (const TBoolOption& option : BoolOptions()) s.*option.Field = (this->*option.Box)->isChecked();
  for (size_t i = 0; i < NamingRows.size(); ++i) {
    s.*NamingOptions()[i].Included = NamingRows[i].Check->isChecked();
    s.*NamingOptions()[i].Text = NamingRows[i].Edit->text();
  }
  // The cut holds the ID to four characters whatever set the text: "ABCDE" would be stored as
  // "ABCD".
  s.DefaultPersVendorIDText = cbVendor->currentText().left(4);
  s.GlyphOutlineFillMode = cmbInterfaceFillMode->currentIndex();
  s.DefaultPersFontEmbeddingItemIndex = cbFontEmbedding->currentIndex();
  s.ExchangeOutlineFormat = cbExchangeOutlineFormat->currentIndex();
  s.OverviewSampleFont = cbSamples->currentText();
  s.ValidationMaxNumberOfPoints = int32_t(std::lround(GetSpinEditValue(seDisableValidationMaxNumberOfPoints)));
  s.ValidationMaxNumberOfContours = int32_t(std::lround(GetSpinEditValue(seDisableValidationMaxNumberOfContours)));
  s.ValidationMaxNumberOfCompositeGlyphMembers =
      int32_t(std::lround(GetSpinEditValue(seDisableValidationMaxNumberOfCompositeGlyphMembers)));
  s.LocalExtremeCoordinatesDetection = rbLocalDetection->isChecked();
  s.MaximumRedundantOnCurvePointsDistance = edMaximumRedundantOnCurvePointsDistance->value();
  s.MaximumRedundantOffCurvePointsDistance = edMaximumRedundantOffCurvePointsDistance->value();
  s.VectorImageEPSPixelsPerEm = seEPSPixelsPerEm->value();
  s.VectorImageEPSOriginX = seEPSOriginX->value();
  s.VectorImageEPSOriginY = seEPSOriginY->value();
  const int interval = cbUpdateCheckInterval->currentIndex();
  // With nothing selected the index is -1 and the old interval stays.
  if (interval >= 0 && interval < int(UpdateIntervals().size())) s.UpdateCheckInterval = UpdateIntervals()[size_t(interval)];
  s.CodePointNotation = cbHexPrefix->currentIndex();
  // Makes the notation take effect without a restart. The test matters because -1 would turn into
  // 255 as a uint8_t.
  if (cbHexPrefix->currentIndex() >= 0) CurrentCodePointNotation.store(uint8_t(cbHexPrefix->currentIndex()));
  // Rebuilds the whole list in display order, which carries over additions, edits and deletions in
  // one step.
  if (dmGlobalNon) {
    QStringList texts;
    for (int i = 0; i < lbPreviewText->count(); ++i) texts << lbPreviewText->item(i)->text();
    dmGlobalNon->PreviewText = texts;
  }
}

// A row that is switched off keeps its text, and Finalize still stores it, so checking the box
// again brings the text back.
void TOptionsForm::UpdateNamingControls() {
  for (const TNamingRow& row : NamingRows) {
    row.Edit->setEnabled(row.Check->isChecked());
    row.Button->setEnabled(row.Check->isChecked());
  }
  cbVendor->setEnabled(cbPersVendorID->isChecked());
}

void TOptionsForm::UpdateDistanceControls() {
  edMaximumRedundantOnCurvePointsDistance->setEnabled(cbMaxOnCurveDistance->isChecked());
  edMaximumRedundantOffCurvePointsDistance->setEnabled(cbMaxOffCurveDistance->isChecked());
}

// Serves both kinds of row button. A link row opens its address and changes nothing; a text row
// goes through the long-text editor.
void TOptionsForm::EditNamingField(const TNamingRow& aRow) {
  if (aRow.Link) {
    TSystemUtils::LaunchFile(aRow.Edit->text());
    return;
  }
  // The caption template may come from a translation, and %s takes the row's name. The name is
  // cleaned on a copy, so the check box keeps its own text and any shortcut mark.
  const QString caption = SafeFormat(
      TLocalizationManager::Instance().Text(QStringLiteral("AdvancedEdit.Caption"), QStringLiteral("Edit Naming Field: %s")),
      {QString(aRow.Check->text()).remove(QLatin1Char('&'))});
  // The editor works on a copy, which goes back into the row after OK only.
  QString text = aRow.Edit->text();
  const bool ok = NamingEditor() ? NamingEditor()(this, caption, text) : RunNamingEditor(this, caption, text);
  if (ok) aRow.Edit->setText(text);
}

// Choosing a vendor ID also fills in the text kept with that entry under UserRole, replacing what
// the "Vendor" row held. Typing an ID by hand does not come through here.
void TOptionsForm::cbVendorClick() {
  const int index = cbVendor->currentIndex();
  if (index < 0) return;
  edPersVendor->setText(cbVendor->itemData(index, Qt::UserRole).toString());
}

// Copies the selected item's text into the edit box. Without an item the box is emptied and
// disabled, as typing would have nowhere to go.
void TOptionsForm::lbPreviewTextClick() {
  QListWidgetItem* item = lbPreviewText->currentItem();
  // Marks the change as made by code, so that edPreviewTextChange would not write it back to the
  // item.
  fUpdating = true;
  edPreviewText->setText(item ? item->text() : QString());
  fUpdating = false;
  edPreviewText->setEnabled(item != nullptr);
}

// Each keystroke goes straight into the selected item. The list therefore holds the current texts,
// and Finalize need not look at the edit box.
void TOptionsForm::edPreviewTextChange() {
  if (fUpdating) return;
  if (QListWidgetItem* item = lbPreviewText->currentItem()) item->setText(edPreviewText->text());
}

void TOptionsForm::btnAddPreviewTextClick() {
  lbPreviewText->addItem(QStringLiteral("New preview text"));
  // Selects the new item so that its placeholder text can be edited right away.
  lbPreviewText->setCurrentRow(lbPreviewText->count() - 1);
  lbPreviewTextClick();
}

void TOptionsForm::btnPreviewsDeleteClick() {
  const int row = lbPreviewText->currentRow();
  if (row < 0) return;
  // takeItem removes the item from the list and hands its ownership to the caller, hence the
  // delete.
  delete lbPreviewText->takeItem(row);
  // Keeps the selection in place: of three items, deleting row 1 selects the one that moved up
  // into row 1, and deleting row 2 selects row 1, the new last. Deleting the only item gives -1,
  // no selection.
  lbPreviewText->setCurrentRow(row < lbPreviewText->count() ? row : lbPreviewText->count() - 1);
  lbPreviewTextClick();
}

// Runs the dialog modally and returns true when the settings were stored. An aPage outside the
// tabs, such as -1, leaves the remembered page open.
bool ExecuteOptionsForm(QWidget* aOwner, int aPage) {
  std::unique_ptr<TOptionsForm> form(TBVBaseForm::Make<TOptionsForm>(aOwner));
  form->Initialize();
  // Has to follow Initialize, which selects the remembered page and would override this choice.
  if (aPage >= 0 && aPage < form->PageControl1->count()) form->PageControl1->setCurrentIndex(aPage);
  if (form->exec() == QDialog::Accepted) {
    // Must happen while the form exists, since it reads the controls.
    form->Finalize();
    return true;
  }
  form->RestoreSettings();
  return false;
}

}  // namespace qm
