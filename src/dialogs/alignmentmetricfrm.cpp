#include "dialogs/alignmentmetricfrm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/gui/forms.help.h"
#include "foundation/ravl.system.h"
#include "foundation/utils.format.h"
#include "metrics/alignmentmetrics.snippets.h"
#include "platform/widgets/messagedialog.h"

namespace qm {

namespace {

QString AlignmentText(const char* aKey) { return AlignmentMetricsText(QString::fromLatin1(aKey)); }

}  // namespace

TAlignmentMetricForm::TAlignmentMetricForm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("TAlignmentMetricForm"));
  setWindowTitle(QStringLiteral("Alignment Metric"));
  setModal(true);
  auto* form = new QFormLayout();
  edName = new QLineEdit(this);
  edName->setObjectName(QStringLiteral("edName"));
  cbKind = new QComboBox(this);
  cbKind->setObjectName(QStringLiteral("cbKind"));
  cbKind->setMaxVisibleItems(15);
  for (int i = 0; i <= int(TAlignmentMetricKind::amkCustom); ++i)
    cbKind->addItem(AlignmentKindDisplayName(TAlignmentMetricKind(i)));
  form->addRow(QStringLiteral("&Name:"), edName);
  form->addRow(QStringLiteral("&Kind:"), cbKind);
  fScope = std::make_unique<TGlyphScopeControls>(this, form);
  cbScript = fScope->cbScript;
  cbCase = fScope->cbCase;
  cbCategory = fScope->cbCategory;
  edSuffix = fScope->edSuffix;
  edGlyphNames = fScope->edGlyphNames;
  lblPredicate = fScope->lblPredicate;
  btnReplaceFilter = fScope->btnReplaceFilter;
  cbUsage = new QComboBox(this);
  cbUsage->setObjectName(QStringLiteral("cbUsage"));
  cbUsage->addItems({QStringLiteral("Design line"), QStringLiteral("Blue zone (PostScript hinting)")});
  cbRole = new QComboBox(this);
  cbRole->setObjectName(QStringLiteral("cbRole"));
  cbRole->addItems({QStringLiteral("(none)"), QStringLiteral("Anchor top (Set Anchors)"),
                    QStringLiteral("Anchor bottom (Set Anchors)")});
  lblMasterName = new QLabel(this);
  lblMasterName->setObjectName(QStringLiteral("lblMasterName"));
  sePosition = NewNumberBox(this, QStringLiteral("sePosition"), false, -32768, 32767);
  seOvershoot = NewNumberBox(this, QStringLiteral("seOvershoot"), false, -32768, 32767);
  form->addRow(QStringLiteral("U&sage:"), cbUsage);
  form->addRow(QStringLiteral("&Role:"), cbRole);
  form->addRow(QStringLiteral("Master:"), lblMasterName);
  form->addRow(QStringLiteral("&Position:"), sePosition);
  form->addRow(QStringLiteral("&Overshoot:"), seOvershoot);

  const TScopeDialogButtons buttons = LayOutScopeDialog(this, form, 400, 434, HelpContext, &OnHelp);
  btnOK = buttons.OK;
  btnCancel = buttons.Cancel;
  btnHelp = buttons.Help;
  connect(btnReplaceFilter, &QPushButton::clicked, this, [this] { btnReplaceFilterClick(); });
  AfterConstruction();
}

TAlignmentMetricForm::~TAlignmentMetricForm() = default;

bool TAlignmentMetricForm::IsBaselineBuiltIn() const { return Def && Def->Proxy == TAlignmentProxy::apBaseline; }

void TAlignmentMetricForm::Initialize() {
  fScope->FillScriptCombo(AlignmentText("AlignmentMetrics.Any"));
  if (!Def) return;
  edName->setText(Def->Name);
  cbKind->setCurrentIndex(int(Def->Kind));
  fScope->Show(Def->Scope);
  cbUsage->setCurrentIndex(int(Def->Usage));
  cbRole->setCurrentIndex(int(Def->Role));
  lblMasterName->setText(ValuesReadOnly ? SafeFormat(AlignmentText("AlignmentMetrics.Interpolated"), {MasterName})
                                        : MasterName);
  auto show = [](QLineEdit* aBox, bool aMultiple, int32_t aValue) {
    aBox->setText(aMultiple ? QString() : QString::number(aValue));
    aBox->setPlaceholderText(aMultiple ? AlignmentText("AlignmentMetrics.Multiple") : QString());
  };
  show(sePosition, PositionMultiple, Value.Position);
  show(seOvershoot, OvershootMultiple, Value.Overshoot);
  PositionChanged = false;
  OvershootChanged = false;
  const bool editable = !Def->IsBuiltIn();
  edName->setEnabled(editable);
  cbKind->setEnabled(editable);
  sePosition->setEnabled(!ValuesReadOnly && !IsBaselineBuiltIn());
  seOvershoot->setEnabled(!ValuesReadOnly);
  UpdateScopeControls();
}

void TAlignmentMetricForm::UpdateScopeControls() {
  if (Def) fScope->UpdateState(Def->Scope, !Def->IsBuiltIn(), AlignmentText("AlignmentMetrics.ExternalScope"));
}

void TAlignmentMetricForm::btnReplaceFilterClick() {
  if (!Def) return;
  Def->Scope.MakeEditable();
  UpdateScopeControls();
  if (cbScript->isEnabled()) cbScript->setFocus();
}

void TAlignmentMetricForm::Finalize() {
  if (!Def) return;
  if (!Def->IsBuiltIn()) {
    Def->Kind = TAlignmentMetricKind(std::max(0, cbKind->currentIndex()));
    Def->Name = Trim(edName->text());
    fScope->WriteTo(Def->Scope);
  }
  Def->Usage = TAlignmentMetricUsage(std::max(0, cbUsage->currentIndex()));
  Def->Role = TAlignmentMetricRole(std::max(0, cbRole->currentIndex()));
  Def->UserEdited = true;
  if (ValuesReadOnly) return;
  double number = 0;
  if (!IsBaselineBuiltIn() && NumberBoxValue(sePosition, number)) {
    const auto position = int32_t(number);
    if (PositionMultiple || position != Value.Position) PositionChanged = true;
    Value.Position = position;
  }
  if (NumberBoxValue(seOvershoot, number)) {
    const auto overshoot = int32_t(number);
    if (OvershootMultiple || overshoot != Value.Overshoot) OvershootChanged = true;
    Value.Overshoot = overshoot;
  }
}

}  // namespace qm
