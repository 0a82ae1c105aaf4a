#pragma once
// The frame the zone and the stem dialog share: the name, the kind's own
// combo, the glyph scope, the kind's rows, the master the values belong to
// and the Help, OK and Cancel row. A kind's dialog builds its rows between
// the calls below, in the order the focus passes them, and says where its
// definition's scope is and how it is shown.
#include <functional>
#include <memory>

#include "dialogs/glyphscopecontrols.h"
#include "foundation/gui/forms.bvbase.h"

class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace qm {

class TMetricDefForm : public TBVBaseForm {
  Q_OBJECT
 public:
  ~TMetricDefForm() override;

  static constexpr int HelpContext = 160;
  std::function<void(int aHelpContext)> OnHelp;

  QString MasterName;
  bool ValuesReadOnly = false;

  void btnReplaceFilterClick();
  const QStringList& ScriptTags() const { return fScope->ScriptTags; }

  QLineEdit* edName = nullptr;
  QComboBox* cbScript = nullptr;
  QComboBox* cbCase = nullptr;
  QComboBox* cbCategory = nullptr;
  QLineEdit* edSuffix = nullptr;
  QLineEdit* edGlyphNames = nullptr;
  QLabel* lblPredicate = nullptr;
  QPushButton* btnReplaceFilter = nullptr;
  QLabel* lblMasterName = nullptr;
  QPushButton* btnOK = nullptr;
  QPushButton* btnCancel = nullptr;
  QPushButton* btnHelp = nullptr;

 protected:
  // Makes the name box; the kind's combo comes next.
  TMetricDefForm(QWidget* aOwner, const QString& aObjectName, const QString& aCaption);

  // The name and kind rows, then the scope's.
  void AddNameKindAndScope(const QString& aKindLabel, QComboBox* aKindBox);
  // The master's row.
  void AddMasterRow();
  // The buttons below, aHeight tall; translates the dialog.
  void FinishLayout(int aHeight);
  void AddRow(const QString& aLabel, QWidget* aField);

  // The script list, then (with a definition) the name, the scope and the
  // master, marked read-only with the kind's aInterpolatedFormat.
  void FillScripts(const QString& aAnyText);
  void ShowNameScopeAndMaster(const QString& aName, const TGlyphScope& aScope, const QString& aInterpolatedFormat);
  // The typed name and the scope back into the definition.
  void WriteNameAndScope(QString& aName, TGlyphScope& aScope) const;
  void UpdateScopeControls();

  // The edited definition's scope, null without one.
  virtual TGlyphScope* EditedScope() = 0;
  virtual bool ScopeEditable() const { return true; }
  virtual QString ExternalScopeText() const = 0;

 private:
  QFormLayout* fForm = nullptr;
  std::unique_ptr<TGlyphScopeControls> fScope;
};

}  // namespace qm
