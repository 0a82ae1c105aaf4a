#pragma once
// The dialog that adds or changes one stem definition: its name,
// orientation, glyph scope and the width of the masters the caller chose.
// The caller sets the caption, Def, Width, WidthMultiple, MasterName and
// ValuesReadOnly, calls Initialize, shows the dialog and after OK calls
// Finalize, then stores Width when WidthChanged and the width is editable.
#include "dialogs/metricdeffrm.h"
#include "metrics/stems.core.h"

class QComboBox;
class QLineEdit;

namespace qm {

class TStemForm : public TMetricDefForm {
  Q_OBJECT
 public:
  explicit TStemForm(QWidget* aOwner = nullptr);
  ~TStemForm() override;

  TStemDef* Def = nullptr;  // edited in place; not owned
  double Width = 0;
  bool WidthMultiple = false;
  bool WidthChanged = false;

  void Initialize();
  void Finalize();

  QComboBox* cbOrientation = nullptr;
  QLineEdit* seWidth = nullptr;

 protected:
  TGlyphScope* EditedScope() override { return Def ? &Def->Scope : nullptr; }
  QString ExternalScopeText() const override;
};

}  // namespace qm
