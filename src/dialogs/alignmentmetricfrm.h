#pragma once
// The dialog that edits one alignment zone definition and, for the masters
// the caller chose, its position and overshoot. The caller sets the caption,
// Def, Value, MasterName and the three flags, calls Initialize, shows the
// dialog and after OK calls Finalize, then writes Value to the masters as
// far as PositionChanged and OvershootChanged say.
#include "dialogs/metricdeffrm.h"
#include "metrics/alignmentmetrics.core.h"

class QComboBox;
class QLineEdit;

namespace qm {

class TAlignmentMetricForm : public TMetricDefForm {
  Q_OBJECT
 public:
  explicit TAlignmentMetricForm(QWidget* aOwner = nullptr);
  ~TAlignmentMetricForm() override;

  TAlignmentMetricDef* Def = nullptr;  // edited in place; not owned
  TAlignmentMetricValue Value;
  bool PositionMultiple = false;
  bool OvershootMultiple = false;
  bool PositionChanged = false;
  bool OvershootChanged = false;

  void Initialize();
  void Finalize();

  QComboBox* cbKind = nullptr;
  QComboBox* cbUsage = nullptr;
  QComboBox* cbRole = nullptr;
  QLineEdit* sePosition = nullptr;
  QLineEdit* seOvershoot = nullptr;

 protected:
  TGlyphScope* EditedScope() override { return Def ? &Def->Scope : nullptr; }
  // A built-in's scope stays the whole font.
  bool ScopeEditable() const override { return Def && !Def->IsBuiltIn(); }
  QString ExternalScopeText() const override;

 private:
  bool IsBaselineBuiltIn() const;
};

}  // namespace qm
