#include "dialogs/stemfrm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "foundation/gui/forms.help.h"
#include "foundation/ravl.system.h"
#include "foundation/utils.format.h"
#include "metrics/alignmentmetrics.snippets.h"
#include "metrics/stems.snippets.h"
#include "platform/widgets/messagedialog.h"

namespace qm {

namespace {

// Equal within 1e-12 of the smaller magnitude (at least 1e-12).
bool SameWidth(double a, double b) {
  const double tolerance = std::max(1e-12, 1e-12 * std::min(std::abs(a), std::abs(b)));
  return std::abs(a - b) <= tolerance;
}

}  // namespace

TStemForm::TStemForm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("TStemForm"));
  setWindowTitle(QStringLiteral("Stem"));
  setModal(true);
  auto* form = new QFormLayout();
  edName = new QLineEdit(this);
  edName->setObjectName(QStringLiteral("edName"));
  cbOrientation = new QComboBox(this);
  cbOrientation->setObjectName(QStringLiteral("cbOrientation"));
  cbOrientation->addItems({QStringLiteral("Vertical"), QStringLiteral("Horizontal")});
  form->addRow(QStringLiteral("&Name:"), edName);
  form->addRow(QStringLiteral("&Orientation:"), cbOrientation);
  fScope = std::make_unique<TGlyphScopeControls>(this, form);
  cbScript = fScope->cbScript;
  cbCase = fScope->cbCase;
  cbCategory = fScope->cbCategory;
  edSuffix = fScope->edSuffix;
  edGlyphNames = fScope->edGlyphNames;
  lblPredicate = fScope->lblPredicate;
  btnReplaceFilter = fScope->btnReplaceFilter;
  lblMasterName = new QLabel(QStringLiteral("Regular"), this);
  lblMasterName->setObjectName(QStringLiteral("lblMasterName"));
  seWidth = NewNumberBox(this, QStringLiteral("seWidth"), true, 0, 32767);
  form->addRow(QStringLiteral("Master:"), lblMasterName);
  form->addRow(QStringLiteral("&Width:"), seWidth);

  const TScopeDialogButtons buttons = LayOutScopeDialog(this, form, 400, 350, HelpContext, &OnHelp);
  btnOK = buttons.OK;
  btnCancel = buttons.Cancel;
  btnHelp = buttons.Help;
  connect(btnReplaceFilter, &QPushButton::clicked, this, [this] { btnReplaceFilterClick(); });
  AfterConstruction();
}

TStemForm::~TStemForm() = default;

void TStemForm::Initialize() {
  fScope->FillScriptCombo(AlignmentMetricsText(QStringLiteral("AlignmentMetrics.Any")));
  if (!Def) return;
  edName->setText(Def->Name);
  cbOrientation->setCurrentIndex(int(Def->Orientation));
  fScope->Show(Def->Scope);
  lblMasterName->setText(ValuesReadOnly ? SafeFormat(StemsText(QStringLiteral("Stems.Interpolated")), {MasterName})
                                        : MasterName);
  seWidth->setText(WidthMultiple ? QString() : StemWidthText(Width, InvariantFormatSettings()));
  seWidth->setPlaceholderText(WidthMultiple ? StemsText(QStringLiteral("Stems.Multiple")) : QString());
  WidthChanged = false;
  seWidth->setEnabled(!ValuesReadOnly);
  UpdateScopeControls();
}

void TStemForm::UpdateScopeControls() {
  if (Def) fScope->UpdateState(Def->Scope, true, StemsText(QStringLiteral("Stems.ExternalScope")));
}

void TStemForm::btnReplaceFilterClick() {
  if (!Def) return;
  Def->Scope.MakeEditable();
  UpdateScopeControls();
  if (cbScript->isEnabled()) cbScript->setFocus();
}

void TStemForm::Finalize() {
  if (!Def) return;
  Def->Name = Trim(edName->text());
  Def->Orientation = TStemOrientation(std::clamp(cbOrientation->currentIndex(), 0, 1));
  fScope->WriteTo(Def->Scope);
  // Detection will not overwrite its widths.
  Def->UserEdited = true;
  double number = 0;
  if (ValuesReadOnly || !NumberBoxValue(seWidth, number)) return;
  WidthChanged = WidthMultiple || !SameWidth(number, Width);
  Width = number;
}

}  // namespace qm
