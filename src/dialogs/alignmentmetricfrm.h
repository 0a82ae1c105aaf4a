#pragma once
// The dialog that edits one alignment zone definition and, for the masters
// the caller chose, its position and overshoot. The caller sets the caption,
// Def, Value, MasterName and the three flags, calls Initialize, shows the
// dialog and after OK calls Finalize, then writes Value to the masters as
// far as PositionChanged and OvershootChanged say.
#include <functional>
#include <memory>

#include "dialogs/glyphscopecontrols.h"
#include "foundation/gui/forms.bvbase.h"
#include "metrics/alignmentmetrics.core.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qm {

class TAlignmentMetricForm : public TBVBaseForm {
  Q_OBJECT
 public:
  explicit TAlignmentMetricForm(QWidget* aOwner = nullptr);
  ~TAlignmentMetricForm() override;

  static constexpr int HelpContext = 160;
  std::function<void(int aHelpContext)> OnHelp;

  TAlignmentMetricDef* Def = nullptr;  // edited in place; not owned
  TAlignmentMetricValue Value;
  QString MasterName;
  bool PositionMultiple = false;
  bool OvershootMultiple = false;
  bool ValuesReadOnly = false;
  bool PositionChanged = false;
  bool OvershootChanged = false;

  void Initialize();
  void Finalize();
  void btnReplaceFilterClick();
  const QStringList& ScriptTags() const { return fScope->ScriptTags; }

  QLineEdit* edName = nullptr;
  QComboBox* cbKind = nullptr;
  QComboBox* cbScript = nullptr;
  QComboBox* cbCase = nullptr;
  QComboBox* cbCategory = nullptr;
  QLineEdit* edSuffix = nullptr;
  QLineEdit* edGlyphNames = nullptr;
  QLabel* lblPredicate = nullptr;
  QPushButton* btnReplaceFilter = nullptr;
  QComboBox* cbUsage = nullptr;
  QComboBox* cbRole = nullptr;
  QLabel* lblMasterName = nullptr;
  QLineEdit* sePosition = nullptr;
  QLineEdit* seOvershoot = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnHelp = nullptr;

 private:
  void UpdateScopeControls();
  bool IsBaselineBuiltIn() const;

  std::unique_ptr<TGlyphScopeControls> fScope;
};

}  // namespace qm
