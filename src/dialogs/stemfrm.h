#pragma once
// The dialog that adds or changes one stem definition: its name,
// orientation, glyph scope and the width of the masters the caller chose.
// The caller sets the caption, Def, Width, WidthMultiple, MasterName and
// ValuesReadOnly, calls Initialize, shows the dialog and after OK calls
// Finalize, then stores Width when WidthChanged and the width is editable.
#include <functional>
#include <memory>

#include "dialogs/glyphscopecontrols.h"
#include "foundation/gui/forms.bvbase.h"
#include "metrics/stems.core.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qm {

class TStemForm : public TBVBaseForm {
  Q_OBJECT
 public:
  explicit TStemForm(QWidget* aOwner = nullptr);
  ~TStemForm() override;

  static constexpr int HelpContext = 160;
  std::function<void(int aHelpContext)> OnHelp;

  TStemDef* Def = nullptr;  // edited in place; not owned
  double Width = 0;
  QString MasterName;
  bool WidthMultiple = false;
  bool WidthChanged = false;
  bool ValuesReadOnly = false;

  void Initialize();
  void Finalize();
  void btnReplaceFilterClick();
  const QStringList& ScriptTags() const { return fScope->ScriptTags; }

  QLineEdit* edName = nullptr;
  QComboBox* cbOrientation = nullptr;
  QComboBox* cbScript = nullptr;
  QComboBox* cbCase = nullptr;
  QComboBox* cbCategory = nullptr;
  QLineEdit* edSuffix = nullptr;
  QLineEdit* edGlyphNames = nullptr;
  QLabel* lblPredicate = nullptr;
  QPushButton* btnReplaceFilter = nullptr;
  QLabel* lblMasterName = nullptr;
  QLineEdit* seWidth = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnHelp = nullptr;

 private:
  void UpdateScopeControls();

  std::unique_ptr<TGlyphScopeControls> fScope;
};

}  // namespace qm
