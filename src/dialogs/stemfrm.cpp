/*
 * Fills the stem dialog from Def and Width and writes the user's entries back. The name, scope and
 * orientation go into Def itself, while the number goes only into Width, with WidthChanged telling
 * the caller whether it differs. Without a Def neither Initialize nor Finalize transfers any
 * values.
 */
#include "dialogs/stemfrm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

#include "foundation/utils.format.h"
#include "metrics/alignmentmetrics.snippets.h"
#include "metrics/stems.snippets.h"

namespace qm {

namespace {

// Equal within 1e-12 of the smaller magnitude (at least 1e-12).
bool SameWidth(double a, double b) {
  // Widths 80 and 60 allow a difference of 6e-11; below 1 the fixed 1e-12 applies, so a width of 0
  // still has a tolerance.
  const double tolerance = std::max(1e-12, 1e-12 * std::min(std::abs(a), std::abs(b)));
  return std::abs(a - b) <= tolerance;
}

}  // namespace

TStemForm::TStemForm(QWidget* aOwner) : TMetricDefForm(aOwner, QStringLiteral("TStemForm"), QStringLiteral("Stem")) {
  cbOrientation = new QComboBox(this);
  cbOrientation->setObjectName(QStringLiteral("cbOrientation"));
  cbOrientation->addItems({QStringLiteral("Vertical"), QStringLiteral("Horizontal")});
  AddNameKindAndScope(QStringLiteral("&Orientation:"), cbOrientation);
  AddMasterRow();
  lblMasterName->setText(QStringLiteral("Regular"));
  seWidth = NewNumberBox(this, QStringLiteral("seWidth"), true, 0, 32767);
  AddRow(QStringLiteral("&Width:"), seWidth);
  FinishLayout(350);
}

TStemForm::~TStemForm() = default;

QString TStemForm::ExternalScopeText() const { return StemsText(QStringLiteral("Stems.ExternalScope")); }

void TStemForm::Initialize() {
  FillScripts(AlignmentMetricsText(QStringLiteral("AlignmentMetrics.Any")));
  if (!Def) return;
  ShowNameScopeAndMaster(Def->Name, Def->Scope, StemsText(QStringLiteral("Stems.Interpolated")));
  cbOrientation->setCurrentIndex(int(Def->Orientation));
  // Differing widths leave the box empty with a placeholder, so no single value passes for all
  // masters.
  seWidth->setText(WidthMultiple ? QString() : StemWidthText(Width, InvariantFormatSettings()));
  seWidth->setPlaceholderText(WidthMultiple ? StemsText(QStringLiteral("Stems.Multiple")) : QString());
  WidthChanged = false;
  seWidth->setEnabled(!ValuesReadOnly);
  UpdateScopeControls();
}

void TStemForm::Finalize() {
  if (!Def) return;
  WriteNameAndScope(Def->Name, Def->Scope);
  // A box with no current entry reports -1, which becomes 0, vertical.
  Def->Orientation = TStemOrientation(std::clamp(cbOrientation->currentIndex(), 0, 1));
  // Detection will not overwrite its widths.
  Def->UserEdited = true;
  double number = 0;
  // If the box gives no number, Width keeps its value and WidthChanged stays false.
  if (ValuesReadOnly || !NumberBoxValue(seWidth, number)) return;
  // With several widths any number entered counts as a change, since it replaces them all.
  WidthChanged = WidthMultiple || !SameWidth(number, Width);
  Width = number;
}

}  // namespace qm
