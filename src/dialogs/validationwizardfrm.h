#pragma once
// The font validation wizard: an introduction, the choice of tests and
// whether to fix what can be fixed, then the report of the whole font as a
// tree that can be saved as text. The run itself is the validation worker
// behind the progress dialog; its fixes are one undo step.
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "foundation/gui/forms.bvbase.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace qm {

class TImageList;
class TProblemReportGeneratorThreadEx;
class TRecurReportList;
class TTrueTypeFontManager;

class TValidationWizardForm : public TBVBaseForm {
  Q_OBJECT
 public:
  static constexpr int HelpContext = 220;
  static constexpr int HelpContextReport = 232;

  explicit TValidationWizardForm(QWidget* aOwner = nullptr);
  ~TValidationWizardForm() override;

  // Set by the caller before Initialize.
  TTrueTypeFontManager* TheFontManager = nullptr;  // not owned
  QString TheFileName;

  void Initialize();
  void Finalize() {}

  const TRecurReportList& ProblemReport() const { return *fProblemReportList; }
  // The report's file name the save dialog proposes.
  const QString& ProposedFileName() const { return fProposedFileName; }
  // Writes the report as the save button does; false with aError set when
  // the file cannot be written.
  bool SaveReportTo(const QString& aPath, QString& aError) const;

  // The tree's icons and row height for the form's current density: on
  // show and when the form moves to a screen of another density.
  void ReinitDPIAwareness();
  int NodeHeight() const { return fNodeHeight; }
  const TImageList* TreeIcons() const { return fIcons; }

  // The save dialog: answers the chosen path, empty when cancelled (tests
  // replace it).
  std::function<QString(const QString& aProposedName)> ChooseSaveFile;
  std::function<void(const QString&)> OnError;

  QStackedWidget* PageControl1 = nullptr;
  QWidget* tsIntroduction = nullptr;
  QWidget* tsSettings = nullptr;
  QWidget* tsReport = nullptr;
  QGroupBox* gbTests = nullptr;
  QCheckBox* cbDuplicateComponents = nullptr;
  QCheckBox* cbEmptyComponents = nullptr;
  QCheckBox* cbScaledComponents = nullptr;
  QCheckBox* cbIntersectingComponents = nullptr;
  QCheckBox* cbDuplicateContours = nullptr;
  QCheckBox* cbContoursWithOneOrTwoPoints = nullptr;
  QCheckBox* cbOffCurveExtremeCoordinates = nullptr;
  QCheckBox* cbRedundantPoints = nullptr;
  QCheckBox* cbDuplicateKnots = nullptr;
  QCheckBox* cbIntersectingContours = nullptr;
  QCheckBox* cbContoursWithIncorrectDirection = nullptr;
  QCheckBox* cbSuspiciousPoints = nullptr;
  QCheckBox* cbIncompatibleLayers = nullptr;
  QCheckBox* cbUnbalancedComponents = nullptr;
  QCheckBox* cbInterpolationKinks = nullptr;
  QCheckBox* cbFixDetectedProblems = nullptr;
  QLabel* lblValidationInfo = nullptr;
  QTreeWidget* vstValidation = nullptr;
  QPushButton* btnSaveAsText = nullptr;
  QPushButton* btnBack = nullptr;
  QPushButton* btnNext = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnHelp = nullptr;

 protected:
  void showEvent(QShowEvent* aEvent) override;
  bool event(QEvent* aEvent) override;
  // The worker of a run (tests give one that stops part way).
  virtual std::unique_ptr<TProblemReportGeneratorThreadEx> CreateWorker();
  TRecurReportList& ProblemReportRoot() { return *fProblemReportList; }

 private:
  void btnNextClick();
  void btnBackClick();
  void btnSaveAsTextClick();
  void UpdateButtons();
  bool RunValidation();
  void ClearReport();
  void FillTree();
  void ShowReport();
  void LoadSettings();
  void SaveSettings();
  // The fourteen test boxes other than the unbalanced components'.
  std::vector<QCheckBox*> TestBoxes() const;

  void FillItems(const TRecurReportList& aNode, QTreeWidgetItem* aParent);

  std::unique_ptr<TRecurReportList> fProblemReportList;
  QString fProposedFileName;
  const TImageList* fIcons = nullptr;  // not owned
  int fNodeHeight = 20;
};

}  // namespace qm
