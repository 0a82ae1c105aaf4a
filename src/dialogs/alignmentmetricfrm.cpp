/*
 * Moves one metric definition and its two numbers between the caller's objects and the dialog's
 * controls. The constructor builds the rows, starting with AddNameKindAndScope and ending with
 * FinishLayout. Initialize loads the boxes and clears both change flags; Finalize reads the boxes
 * back, edits Def in place and raises a flag for each number that counts as changed. Def has to be
 * set before either call, since without it neither transfers anything.
 */
#include "dialogs/alignmentmetricfrm.h"

#include <QComboBox>
#include <QLineEdit>

#include <algorithm>

#include "metrics/alignmentmetrics.snippets.h"

namespace qm {

namespace {

QString AlignmentText(const char* aKey) { return AlignmentMetricsText(QString::fromLatin1(aKey)); }

}  // namespace

TAlignmentMetricForm::TAlignmentMetricForm(QWidget* aOwner)
    : TMetricDefForm(aOwner, QStringLiteral("TAlignmentMetricForm"), QStringLiteral("Alignment Metric")) {
  cbKind = new QComboBox(this);
  cbKind->setObjectName(QStringLiteral("cbKind"));
  cbKind->setMaxVisibleItems(15);
  // Each entry's index is the number of its enum value, and Initialize and Finalize cast between
  // the two, so the kinds must run without gaps up to amkCustom.
  for (int i = 0; i <= int(TAlignmentMetricKind::amkCustom); ++i)
    cbKind->addItem(AlignmentKindDisplayName(TAlignmentMetricKind(i)));
  AddNameKindAndScope(QStringLiteral("&Kind:"), cbKind);
  cbUsage = new QComboBox(this);
  cbUsage->setObjectName(QStringLiteral("cbUsage"));
  // The position of a text is cast to and from TAlignmentMetricUsage, so the order here must
  // follow that enum. The same holds for the roles below.
  cbUsage->addItems({QStringLiteral("Design line"), QStringLiteral("Blue zone (PostScript hinting)")});
  cbRole = new QComboBox(this);
  cbRole->setObjectName(QStringLiteral("cbRole"));
  cbRole->addItems({QStringLiteral("(none)"), QStringLiteral("Anchor top (Set Anchors)"),
                    QStringLiteral("Anchor bottom (Set Anchors)")});
  AddRow(QStringLiteral("U&sage:"), cbUsage);
  AddRow(QStringLiteral("&Role:"), cbRole);
  AddMasterRow();
  sePosition = NewNumberBox(this, QStringLiteral("sePosition"), false, -32768, 32767);
  seOvershoot = NewNumberBox(this, QStringLiteral("seOvershoot"), false, -32768, 32767);
  AddRow(QStringLiteral("&Position:"), sePosition);
  AddRow(QStringLiteral("&Overshoot:"), seOvershoot);
  FinishLayout(434);
}

TAlignmentMetricForm::~TAlignmentMetricForm() = default;

bool TAlignmentMetricForm::IsBaselineBuiltIn() const { return Def && Def->Proxy == TAlignmentProxy::apBaseline; }

QString TAlignmentMetricForm::ExternalScopeText() const { return AlignmentText("AlignmentMetrics.ExternalScope"); }

void TAlignmentMetricForm::Initialize() {
  FillScripts(AlignmentText("AlignmentMetrics.Any"));
  if (!Def) return;
  ShowNameScopeAndMaster(Def->Name, Def->Scope, AlignmentText("AlignmentMetrics.Interpolated"));
  cbKind->setCurrentIndex(int(Def->Kind));
  cbUsage->setCurrentIndex(int(Def->Usage));
  cbRole->setCurrentIndex(int(Def->Role));
  // When the masters disagree the box stays empty and the word appears only as a placeholder, so
  // it is never read back as a number.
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

void TAlignmentMetricForm::Finalize() {
  if (!Def) return;
  if (!Def->IsBuiltIn()) {
    // A combo box without a choice reports -1, which is raised to 0, the first kind.
    Def->Kind = TAlignmentMetricKind(std::max(0, cbKind->currentIndex()));
    WriteNameAndScope(Def->Name, Def->Scope);
  }
  Def->Usage = TAlignmentMetricUsage(std::max(0, cbUsage->currentIndex()));
  Def->Role = TAlignmentMetricRole(std::max(0, cbRole->currentIndex()));
  Def->UserEdited = true;
  if (ValuesReadOnly) return;
  double number = 0;
  if (!IsBaselineBuiltIn() && NumberBoxValue(sePosition, number)) {
    const auto position = int32_t(number);
    // With Value.Position at 500, reading 500 leaves the flag down. If the masters differed, the
    // same 500 raises it, because some of them may hold another position.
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
