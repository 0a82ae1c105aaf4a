#pragma once
// "Variable Font - Subsets": the document's variable-font export definitions
// on a working copy. Each definition has a name and an optional file name and
// narrows axes: pinned to one user value, or limited by an optional minimum,
// default and maximum. The caller copies VariableFonts back after OK.
#include <memory>

#include "foundation/gui/forms.bvbase.h"
#include "variations/variations.vfdefinitions.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace qm {

class TFontContainer;

class TSubsetsForm : public TBVBaseForm {
  Q_OBJECT
 public:
  explicit TSubsetsForm(QWidget* aOwner = nullptr);
  ~TSubsetsForm() override;

  static constexpr int HelpContext = 336;

  void Initialize(TFontContainer& aFontContainer);
  void Finalize() {}
  TVFVariableFonts& VariableFonts() { return *fVariableFonts; }
  // The values a subset row shows: "user=%s", or " min=%s default=%s max=%s" parts, trimmed.
  static QString SubsetValuesText(const TVFSubset& aSubset);

  void acAddExecute();
  void acDeleteExecute();
  void acMoveExecute(bool aDown);
  void acSubsetsAddExecute();
  void acSubsetsDeleteExecute();
  void acSubsetsMoveExecute(bool aDown);

  QToolButton* acAdd = nullptr;
  QToolButton* acDelete = nullptr;
  QToolButton* acMoveUp = nullptr;
  QToolButton* acMoveDown = nullptr;
  QTreeWidget* vstVariableFonts = nullptr;
  QLineEdit* edVFName = nullptr;
  QLineEdit* edVFFileName = nullptr;
  QToolButton* acSubsetsAdd = nullptr;
  QToolButton* acSubsetsDelete = nullptr;
  QToolButton* acSubsetsMoveUp = nullptr;
  QToolButton* acSubsetsMoveDown = nullptr;
  QTreeWidget* vstSubsets = nullptr;
  QComboBox* cbAxis = nullptr;
  QCheckBox* cbSingleValue = nullptr;
  QLabel* lblAxisValueDefault = nullptr;
  QLineEdit* edAxisValueDefault = nullptr;
  QLineEdit* edAxisValueMin = nullptr;
  QLineEdit* edAxisValueMax = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnHelp = nullptr;

 protected:
  void showEvent(QShowEvent* aEvent) override;

 private:
  // The toolbar buttons take the shared icons of the form's scale.
  void ReinitDPIAwareness();
  void UpdateVariableFontControls(bool aForce);
  void UpdateSubsetControls(bool aForce);
  void FillVariableFonts(int aSelect);
  void FillSubsets(int aSelect);
  void RepaintRows();
  void ValueEdited(QLineEdit* aEdit);

  TFontContainer* fFontContainer = nullptr;
  TVFVariableFont* fSelectedVariableFont = nullptr;
  TVFSubset* fSelectedSubset = nullptr;
  bool fUpdating = false;
  std::unique_ptr<TVFVariableFonts> fVariableFonts;
};

// Runs the dialog on the font; true with aResult holding the edited definitions on OK.
bool ExecuteSubsetsForm(QWidget* aOwner, TFontContainer& aFont, TVFVariableFonts& aResult);

}  // namespace qm
