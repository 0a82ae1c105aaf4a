/*
 * Runs a set of font tests chosen by the user and shows the problems found as a tree, in a wizard
 * of three pages. The constructor only builds the widgets; Initialize then picks the first page
 * and loads the saved choices. Next leads from the introduction to the settings, and from there
 * through RunValidation to the report. RunValidation stores the ticks, copies them to a worker's
 * builder and runs the worker, which fills fProblemReportList. The tree and the saved text file
 * are both made from that list, so it is kept until the next run clears it.
 */
#include "dialogs/validationwizardfrm.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

#include "dialogs/problemreportgeneratorthreadunit.h"
#include "document/fontcontainer.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/gui/dmunit.h"
#include "foundation/gui/forms.help.h"
#include "foundation/gui/forms.imagelists.h"
#include "foundation/utils.uiservice.h"
#include "glyphtools/validation/problemreportunit.h"
#include "platform/localization.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// Rows of the form's node height.
class TNodeHeightDelegate : public QStyledItemDelegate {
 public:
  // Keeps a reference, not a copy, so a later change of the form's height value takes effect
  // without a new delegate. The referenced variable must live as long as the delegate; a temporary
  // must not be passed.
  TNodeHeightDelegate(QObject* aParent, const int& aHeight) : QStyledItemDelegate(aParent), fHeight(aHeight) {}
  QSize sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override {
    QSize size = QStyledItemDelegate::sizeHint(aOption, aIndex);
    // Only the height is replaced; the width stays as measured from the item's content.
    size.setHeight(fHeight);
    return size;
  }

 private:
  const int& fHeight;
};

QLabel* WizardHeading(const QString& aName, const QString& aText, QWidget* aParent) {
  auto* label = new QLabel(aText, aParent);
  label->setObjectName(aName);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

QLabel* WizardText(const QString& aName, const QString& aText, QWidget* aParent) {
  auto* label = new QLabel(aText, aParent);
  label->setObjectName(aName);
  label->setWordWrap(true);
  return label;
}

}  // namespace

TValidationWizardForm::TValidationWizardForm(QWidget* aOwner)
    : TBVBaseForm(aOwner), fProblemReportList(std::make_unique<TRecurReportList>()) {
  setObjectName(QStringLiteral("ValidationWizardForm"));
  setWindowTitle(QStringLiteral("Font Validation Wizard"));
  SetupFormFontAndColor(this);
  PageControl1 = new QStackedWidget(this);
  PageControl1->setObjectName(QStringLiteral("PageControl1"));

  tsIntroduction = new QWidget(PageControl1);
  tsIntroduction->setObjectName(QStringLiteral("tsIntroduction"));
  auto* intro = new QVBoxLayout(tsIntroduction);
  intro->addWidget(WizardHeading(QStringLiteral("lblIntroduction"), QStringLiteral("Introduction"), tsIntroduction));
  intro->addWidget(WizardText(QStringLiteral("lblIntroductionText"),
                        QStringLiteral("This wizard identifies common potential problems and is able to fix almost "
                                       "all detected problems.\r\n\r\nHowever not all detected problems are in fact "
                                       "errors, you have to decide whether you want to fix a problem or not."),
                        tsIntroduction));
  intro->addStretch();
  intro->addWidget(WizardText(QStringLiteral("lblIntroductionNext"),
                        QStringLiteral("Click Next to continue or click Cancel to exit this Wizard."), tsIntroduction));

  tsSettings = new QWidget(PageControl1);
  tsSettings->setObjectName(QStringLiteral("tsSettings"));
  auto* settings = new QVBoxLayout(tsSettings);
  settings->addWidget(WizardHeading(QStringLiteral("lblSettings"), QStringLiteral("Settings"), tsSettings));
  settings->addWidget(WizardText(QStringLiteral("lblSettingsText"),
                           QStringLiteral("Specify which tests you want to perform and whether detected problems "
                                          "should be fixed during the validation process.\r\n"),
                           tsSettings));
  gbTests = new QGroupBox(QStringLiteral(" Validation Tests "), tsSettings);
  gbTests->setObjectName(QStringLiteral("gbTests"));
  auto* grid = new QGridLayout(gbTests);
  // Makes one check box of the test group and places it in the grid; captions are read as Latin-1,
  // so they have to stay within that set.
  auto box = [&](const char* aName, const char* aCaption, int aRow, int aColumn) {
    auto* check = new QCheckBox(QString::fromLatin1(aCaption), gbTests);
    check->setObjectName(QString::fromLatin1(aName));
    grid->addWidget(check, aRow, aColumn);
    return check;
  };
  // Components and interpolation on the left, contours and points on the right.
  cbDuplicateComponents = box("cbDuplicateComponents", "Duplicate components", 0, 0);
  cbEmptyComponents = box("cbEmptyComponents", "Empty components", 1, 0);
  cbScaledComponents = box("cbScaledComponents", "Scaled components", 2, 0);
  cbIntersectingComponents = box("cbIntersectingComponents", "Overlapping components *", 3, 0);
  // Row 4 of this column stays empty, which sets the interpolation tests apart from the component
  // tests above.
  cbIncompatibleLayers = box("cbIncompatibleLayers", "Interpolation issues", 5, 0);
  cbUnbalancedComponents = box("cbUnbalancedComponents", "Unbalanced components", 6, 0);
  // It refines the interpolation test: indented below it.
  grid->removeWidget(cbUnbalancedComponents);
  auto* indent = new QHBoxLayout;
  indent->addSpacing(16);
  indent->addWidget(cbUnbalancedComponents);
  // The indented box returns to the cell it was taken from, row 6 of the left column.
  grid->addLayout(indent, 6, 0);
  cbInterpolationKinks = box("cbInterpolationKinks", "Interpolation kinks", 7, 0);
  cbDuplicateContours = box("cbDuplicateContours", "Duplicate contours", 0, 1);
  cbContoursWithOneOrTwoPoints = box("cbContoursWithOneOrTwoPoints", "Contours with one or two points", 1, 1);
  cbOffCurveExtremeCoordinates = box("cbOffCurveExtremeCoordinates", "Off-curve extreme coordinates", 2, 1);
  cbRedundantPoints = box("cbRedundantPoints", "Redundant points", 3, 1);
  cbDuplicateKnots = box("cbDuplicateKnots", "Duplicate knots", 4, 1);
  cbIntersectingContours = box("cbIntersectingContours", "Overlapping contours **", 5, 1);
  cbContoursWithIncorrectDirection =
      box("cbContoursWithIncorrectDirection", "Contours with incorrect direction", 6, 1);
  cbSuspiciousPoints = box("cbSuspiciousPoints", "Suspicious points", 7, 1);
  settings->addWidget(gbTests);
  settings->addWidget(WizardText(QStringLiteral("lblNote"),
                           QStringLiteral("* Usually overlapping components are not an issue.\r\n** In variable fonts "
                                          "overlapping contours are common practise. In non-variable fonts such "
                                          "overlap is usually avoided."),
                           tsSettings));
  cbFixDetectedProblems = new QCheckBox(QStringLiteral("Fix detected problems"), tsSettings);
  cbFixDetectedProblems->setObjectName(QStringLiteral("cbFixDetectedProblems"));
  settings->addWidget(cbFixDetectedProblems);
  settings->addStretch();

  tsReport = new QWidget(PageControl1);
  tsReport->setObjectName(QStringLiteral("tsReport"));
  auto* report = new QVBoxLayout(tsReport);
  report->addWidget(WizardHeading(QStringLiteral("lblReport"), QStringLiteral("Report"), tsReport));
  lblValidationInfo = WizardText(QStringLiteral("lblValidationInfo"), QString(), tsReport);
  report->addWidget(lblValidationInfo);
  vstValidation = new QTreeWidget(tsReport);
  vstValidation->setObjectName(QStringLiteral("vstValidation"));
  vstValidation->setHeaderHidden(true);
  vstValidation->setIconSize(QSize(16, 16));
  // The view may measure one row and use the result for all, which holds because the delegate
  // gives every row the same height.
  vstValidation->setUniformRowHeights(true);
  // Passes the member itself, so ReinitDPIAwareness can change the row height later by assigning
  // fNodeHeight.
  vstValidation->setItemDelegate(new TNodeHeightDelegate(vstValidation, fNodeHeight));
  report->addWidget(vstValidation, 1);
  btnSaveAsText = new QPushButton(QStringLiteral("&Save as Text..."), tsReport);
  btnSaveAsText->setObjectName(QStringLiteral("btnSaveAsText"));
  auto* saveRow = new QHBoxLayout;
  saveRow->addStretch();
  saveRow->addWidget(btnSaveAsText);
  report->addLayout(saveRow);

  PageControl1->addWidget(tsIntroduction);
  PageControl1->addWidget(tsSettings);
  PageControl1->addWidget(tsReport);

  btnBack = new QPushButton(QStringLiteral("< &Back"), this);
  btnBack->setObjectName(QStringLiteral("btnBack"));
  btnNext = new QPushButton(QStringLiteral("&Next >"), this);
  btnNext->setObjectName(QStringLiteral("btnNext"));
  btnNext->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  btnHelp = new QPushButton(QStringLiteral("&Help"), this);
  btnHelp->setObjectName(QStringLiteral("btnHelp"));
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnBack);
  buttons->addWidget(btnNext);
  buttons->addWidget(btnCancel);
  buttons->addWidget(btnHelp);
  auto* main = new QVBoxLayout(this);
  main->addWidget(PageControl1, 1);
  main->addLayout(buttons);
  resize(560, 500);

  // The clicked signal comes from the user's clicks and not from setChecked, so LoadSettings does
  // not set off UpdateButtons for each box it fills.
  for (QCheckBox* check : TestBoxes()) connect(check, &QCheckBox::clicked, this, [this] { UpdateButtons(); });
  connect(btnNext, &QPushButton::clicked, this, [this] { btnNextClick(); });
  connect(btnBack, &QPushButton::clicked, this, [this] { btnBackClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // The topic is chosen at the moment of the click: the report page has its own, the other two
  // pages share one.
  connect(btnHelp, &QPushButton::clicked, this,
          [this] { OpenHelpTopic(PageControl1->currentWidget() == tsReport ? HelpContextReport : HelpContext); });
  connect(btnSaveAsText, &QPushButton::clicked, this, [this] { btnSaveAsTextClick(); });
}

TValidationWizardForm::~TValidationWizardForm() = default;

// The boxes of which at least one must be ticked before Next can start a run.
// cbUnbalancedComponents is left out because it counts only together with cbIncompatibleLayers,
// and cbFixDetectedProblems because it is no test. A new test has to be added here and also in
// LoadSettings, SaveSettings and RunValidation.
std::vector<QCheckBox*> TValidationWizardForm::TestBoxes() const {
  return {cbDuplicateComponents,  cbEmptyComponents,         cbScaledComponents,
          cbIntersectingComponents, cbDuplicateContours,     cbContoursWithOneOrTwoPoints,
          cbOffCurveExtremeCoordinates, cbRedundantPoints,   cbDuplicateKnots,
          cbIntersectingContours, cbContoursWithIncorrectDirection, cbSuspiciousPoints,
          cbIncompatibleLayers,   cbInterpolationKinks};
}

void TValidationWizardForm::Initialize() {
  // Takes 20 off the height on each call: the constructor's 500 becomes 480 after the first.
  resize(width(), height() - 20);
  btnBack->setEnabled(false);
  PageControl1->setCurrentWidget(tsIntroduction);
  // More than one master makes the font variable here. With a single master, or with no font
  // manager, the three interpolation boxes are greyed.
  const bool variable = TheFontManager != nullptr && TheFontManager->FontContainer().FontMasters().Count() > 1;
  cbIncompatibleLayers->setEnabled(variable);
  cbUnbalancedComponents->setEnabled(variable);
  cbInterpolationKinks->setEnabled(variable);
  // Ticks are loaded into greyed boxes too. SaveSettings reads them back unchanged, so the user's
  // choice for variable fonts survives a run on another font.
  LoadSettings();
}

// The counterpart of SaveSettings: each box must be paired with the same setting in both, or a
// choice would move to another test at the next start of the wizard.
void TValidationWizardForm::LoadSettings() {
  const TAppSettings& s = AppSettings();
  cbDuplicateComponents->setChecked(s.TestDuplicateComponents);
  cbEmptyComponents->setChecked(s.TestEmptyComponents);
  cbScaledComponents->setChecked(s.TestScaledComponents);
  cbIntersectingComponents->setChecked(s.TestIntersectingComponents);
  cbDuplicateContours->setChecked(s.TestDuplicateContours);
  cbContoursWithOneOrTwoPoints->setChecked(s.TestContoursWithOneOrTwoPoints);
  cbOffCurveExtremeCoordinates->setChecked(s.TestOffCurveExtremeCoordinates);
  cbRedundantPoints->setChecked(s.TestRedundantPoints);
  cbDuplicateKnots->setChecked(s.TestDuplicateKnots);
  // The setting's name differs from the box's and from the builder's TestIntersectingContours; all
  // three belong to the overlapping contours test.
  cbIntersectingContours->setChecked(s.TestIntersectingCoordinates);
  cbContoursWithIncorrectDirection->setChecked(s.TestContoursWithIncorrectDirection);
  cbSuspiciousPoints->setChecked(s.TestSuspiciousPoints);
  cbIncompatibleLayers->setChecked(s.TestIncompatibleLayers);
  cbUnbalancedComponents->setChecked(s.TestUnbalancedComponents);
  cbInterpolationKinks->setChecked(s.TestInterpolationKinks);
  cbFixDetectedProblems->setChecked(s.TestFixDetectedProblems);
}

// Called at the start of RunValidation, so choices are stored when the user goes on from the
// settings page, and leaving by Cancel before that keeps the earlier ones.
void TValidationWizardForm::SaveSettings() {
  TAppSettings& s = AppSettings();
  s.TestDuplicateComponents = cbDuplicateComponents->isChecked();
  s.TestEmptyComponents = cbEmptyComponents->isChecked();
  s.TestScaledComponents = cbScaledComponents->isChecked();
  s.TestIntersectingComponents = cbIntersectingComponents->isChecked();
  s.TestDuplicateContours = cbDuplicateContours->isChecked();
  s.TestContoursWithOneOrTwoPoints = cbContoursWithOneOrTwoPoints->isChecked();
  s.TestOffCurveExtremeCoordinates = cbOffCurveExtremeCoordinates->isChecked();
  s.TestRedundantPoints = cbRedundantPoints->isChecked();
  s.TestDuplicateKnots = cbDuplicateKnots->isChecked();
  s.TestIntersectingCoordinates = cbIntersectingContours->isChecked();
  s.TestContoursWithIncorrectDirection = cbContoursWithIncorrectDirection->isChecked();
  s.TestSuspiciousPoints = cbSuspiciousPoints->isChecked();
  s.TestIncompatibleLayers = cbIncompatibleLayers->isChecked();
  s.TestUnbalancedComponents = cbUnbalancedComponents->isChecked();
  s.TestInterpolationKinks = cbInterpolationKinks->isChecked();
  s.TestFixDetectedProblems = cbFixDetectedProblems->isChecked();
}

// Brings the buttons in line with the current page and ticks. It reads the page from PageControl1,
// so callers switch the page first.
void TValidationWizardForm::UpdateButtons() {
  QWidget* page = PageControl1->currentWidget();
  if (page == tsSettings) {
    // With no test ticked there is nothing to run, so Next is disabled on this page.
    bool any = false;
    for (QCheckBox* check : TestBoxes()) any = any || check->isChecked();
    btnNext->setEnabled(any);
  } else {
    btnNext->setEnabled(true);
  }
  btnBack->setEnabled(page != tsIntroduction);
  // Both conditions matter: the interpolation box is disabled for a font with one master even
  // though its loaded tick may be set.
  cbUnbalancedComponents->setEnabled(cbIncompatibleLayers->isEnabled() && cbIncompatibleLayers->isChecked());
}

// One button serves three purposes: it moves on from the introduction, starts the tests from the
// settings and closes the dialog as accepted from the report.
void TValidationWizardForm::btnNextClick() {
  QWidget* page = PageControl1->currentWidget();
  if (page == tsIntroduction) {
    PageControl1->setCurrentWidget(tsSettings);
    btnBack->setEnabled(true);
    UpdateButtons();
  } else if (page == tsSettings) {
    // After a stop or a failure the settings page stays, so the user can change the tests and try
    // again.
    if (!RunValidation()) return;
    PageControl1->setCurrentWidget(tsReport);
    // From here Next takes the part of a Close button. btnBackClick undoes both this and the new
    // caption.
    btnCancel->setEnabled(false);
    // Asks the localization for the standard Close caption and uses the English one if the
    // returned list is empty.
    btnNext->setText(
        TLocalizationManager::Instance().GetMsgDlgButtonCaptions(Buttons({TMsgDlgBtn::mbClose})).value(0, QStringLiteral("&Close")));
    UpdateButtons();
  } else {
    accept();
  }
}

// Going back from the report does not clear it; the old list and tree remain until the next
// RunValidation.
void TValidationWizardForm::btnBackClick() {
  QWidget* page = PageControl1->currentWidget();
  if (page == tsReport) {
    PageControl1->setCurrentWidget(tsSettings);
    btnCancel->setEnabled(true);
    // The translation puts Next's own caption back.
    btnNext->setText(QStringLiteral("&Next >"));
    TLocalizationManager::Instance().PerformLocalization(this);
    UpdateButtons();
  } else if (page == tsSettings) {
    PageControl1->setCurrentWidget(tsIntroduction);
    UpdateButtons();
  }
}

// Dereferences the font manager, so it must exist; RunValidation checks this first. The worker
// works on the form's own report list, and its results are read from there after the worker is
// gone.
std::unique_ptr<TProblemReportGeneratorThreadEx> TValidationWizardForm::CreateWorker() {
  return std::make_unique<TProblemReportGeneratorThreadEx>(*TheFontManager, *fProblemReportList);
}

// Returns true when the report is ready to be shown. False means that there is no font manager or
// that the run did not succeed; the ticks are stored and the old report is cleared in either case.
bool TValidationWizardForm::RunValidation() {
  SaveSettings();
  ClearReport();
  if (TheFontManager == nullptr) return false;
  std::unique_ptr<TProblemReportGeneratorThreadEx> worker = CreateWorker();
  // The builder belongs to the worker, so this reference is valid only until worker.reset() below.
  TProblemReportBuilder& builder = worker->ProblemReportBuilder();
  builder.TestDuplicateComponents = cbDuplicateComponents->isChecked();
  builder.TestEmptyComponents = cbEmptyComponents->isChecked();
  builder.TestScaledComponents = cbScaledComponents->isChecked();
  builder.TestIntersectingComponents = cbIntersectingComponents->isChecked();
  builder.TestDuplicateContours = cbDuplicateContours->isChecked();
  builder.TestContoursWithOneOrTwoPoints = cbContoursWithOneOrTwoPoints->isChecked();
  builder.TestOffCurveExtremeCoordinates = cbOffCurveExtremeCoordinates->isChecked();
  builder.TestRedundantPoints = cbRedundantPoints->isChecked();
  builder.TestDuplicateKnots = cbDuplicateKnots->isChecked();
  builder.TestIntersectingContours = cbIntersectingContours->isChecked();
  builder.TestContoursWithIncorrectDirection = cbContoursWithIncorrectDirection->isChecked();
  builder.TestSuspiciousPoints = cbSuspiciousPoints->isChecked();
  builder.TestIncompatibleLayers = cbIncompatibleLayers->isChecked();
  // A greyed box keeps its tick, so its enabled state is checked as well. With the interpolation
  // test switched off, the refinement is then off too, whatever its box shows.
  builder.TestUnbalancedComponents = cbUnbalancedComponents->isEnabled() && cbUnbalancedComponents->isChecked();
  builder.TestInterpolationKinks = cbInterpolationKinks->isChecked();
  builder.FixValidations = cbFixDetectedProblems->isChecked();
  // This option has no box in the wizard and comes straight from the application settings.
  builder.LocalExtremeCoordinatesDetection = AppSettings().LocalExtremeCoordinatesDetection;

  // The status is kept and judged only after Finish, since Finish has to run for unsuccessful runs
  // as well.
  const TActionStatus status =
      TheFontManager->UI().RunWithProgress(*worker, ValidationText("Validation.Generating"));
  // The fixes made so far are one undo step also after a stop or a failure.
  try {
    worker->Finish();
  } catch (const std::exception& e) {
    // A handler, when set, takes the place of the message box. After either one the method goes
    // on, and the status of the run decides the result.
    if (OnError)
      OnError(QString::fromUtf8(e.what()));
    else
      QMessageBox::warning(this, windowTitle(), QString::fromUtf8(e.what()));
  }
  // Both values are read before the worker is destroyed, because the summary below still needs
  // them.
  const int fixed = worker->FixCount();
  const bool fixing = builder.FixValidations;
  worker.reset();
  if (!status.IsSuccess()) return false;

  // The closing node on glyphs fixed on helper, smart or intermediate layers names no glyph.
  int problems = 0;
  // Counts top-level nodes with a glyph, not the single problems beneath them. Nodes with glyph
  // indexes 12, 40 and -1 give 2.
  for (const auto& node : fProblemReportList->TheList) problems += node->GlyphIndex >= 0 ? 1 : 0;
  QString info;
  // Without fixing, the text gives just the number found. With fixing, 0 fixed and 0 left gives
  // the message for no problems; 3 fixed and 2 left gives the fixed message with 3, a space and
  // the remaining message with 2. With 0 fixed and 2 left, the first part says that nothing was
  // fixed.
  if (!fixing)
    info = ValidationCountText("Validation.ProblemsNumber", problems);
  else if (fixed == 0 && problems == 0)
    info = ValidationText("Validation.ProblemsNone");
  else
    info = (fixed == 0 ? ValidationText("Validation.FixedNone") : ValidationText("Validation.FixedNumber", {fixed})) +
           QLatin1Char(' ') + ValidationText("Validation.ProblemsRemaining", {problems});
  lblValidationInfo->setText(info);
  ShowReport();
  return true;
}

// The list and the tree are emptied together, so the tree does not show nodes that are gone from
// the list.
void TValidationWizardForm::ClearReport() {
  fProblemReportList->Clear();
  vstValidation->clear();
}

void TValidationWizardForm::ShowReport() {
  // The proposed name drops the last suffix only: Sample.Bold.ttf gives Validation Report
  // Sample.Bold.txt.
  const QFileInfo file(TheFileName);
  fProposedFileName = QStringLiteral("Validation Report ") + (file.suffix().isEmpty() ? file.fileName()
                                                                                      : file.completeBaseName()) +
                      QStringLiteral(".txt");
  FillTree();
}

// Adds the children of aNode below aParent and calls itself for each child, so the tree follows
// the list's nesting to any depth. The node passed in gets no row itself; a null parent puts its
// children at the top level.
void TValidationWizardForm::FillItems(const TRecurReportList& aNode, QTreeWidgetItem* aParent) {
  for (const auto& child : aNode.TheList) {
    auto* item = aParent != nullptr ? new QTreeWidgetItem(aParent) : new QTreeWidgetItem(vstValidation);
    item->setText(0, child->DisplayString());
    // A negative index means that the node has no icon.
    const int image = child->ImageIndex();
    // fIcons is empty until ReinitDPIAwareness has run; the shared 16-pixel list serves until
    // then.
    if (image >= 0) item->setIcon(0, (fIcons ? *fIcons : dm().ilIcons16).Icon(image));
    FillItems(*child, item);
    const TValidationReportType type = child->ValidationReportType();
    // Expanded after its children are added. Glyph and layer nodes start open so their contents
    // are seen at once; other kinds start closed.
    if (type == TValidationReportType::vrtGlyph || type == TValidationReportType::vrtLayer) item->setExpanded(true);
  }
}

// Rebuilds the whole tree from the list, so nodes the user opened or closed return to their
// starting state. Updates are off meanwhile to avoid repainting for every added row.
void TValidationWizardForm::FillTree() {
  vstValidation->setUpdatesEnabled(false);
  vstValidation->clear();
  FillItems(*fProblemReportList, nullptr);
  vstValidation->setUpdatesEnabled(true);
}

void TValidationWizardForm::ReinitDPIAwareness() {
  // The icons are drawn at the screen's pixels, the rows laid out in the
  // form's own.
  const int screenPPI = static_cast<int>(std::lround(logicalDpiX() * devicePixelRatioF()));
  fIcons = dm().GetScaledIcons(ScaleByPPI(100, screenPPI), true);
  // At 96 pixels per inch the height is 17 + 3 = 20. The delegate sees the new value through its
  // reference.
  fNodeHeight = ScaleByPPI(17, FormPPI(this)) + 3;
  // Existing items hold icons from the former list, so they are made anew; this also has the rows
  // measured again.
  FillTree();
}

// Runs on every showing, so a form shown again on another screen gets fitting icons and rows.
void TValidationWizardForm::showEvent(QShowEvent* aEvent) {
  TBVBaseForm::showEvent(aEvent);
  ReinitDPIAwareness();
}

bool TValidationWizardForm::event(QEvent* aEvent) {
  const bool result = TBVBaseForm::event(aEvent);
  // Handled after the base class has dealt with the event. A hidden form is skipped because
  // showEvent does the same work when it appears.
  if (aEvent->type() == QEvent::ScreenChangeInternal && isVisible()) ReinitDPIAwareness();
  return result;
}

// Returns false when the report could not be saved, with the reason for the user in aError.
bool TValidationWizardForm::SaveReportTo(const QString& aPath, QString& aError) const {
  return SaveValidationReport(*fProblemReportList, aPath, aError);
}

void TValidationWizardForm::btnSaveAsTextClick() {
  QString path;
  // A handler, when set, supplies the path in place of the file dialog; an empty path from it
  // counts as cancelled.
  if (ChooseSaveFile) {
    path = ChooseSaveFile(fProposedFileName);
  } else {
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // Added when the user types a name without a suffix: report becomes report.txt.
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setNameFilters({QStringLiteral("Text File (*.txt)"), QStringLiteral("All Files (*.*)")});
    dialog.selectFile(fProposedFileName);
    if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty()) path = dialog.selectedFiles().first();
  }
  if (path.isEmpty()) return;
  // Only the name is kept, without its folder, as the next proposal. This happens before saving,
  // so a failed attempt also remembers it, and the next run's ShowReport replaces it.
  fProposedFileName = QFileInfo(path).fileName();
  QString error;
  if (SaveReportTo(path, error)) return;
  // Reached only when saving failed; success ends silently above.
  if (OnError)
    OnError(error);
  else
    QMessageBox::warning(this, windowTitle(), error);
}

}  // namespace qm
