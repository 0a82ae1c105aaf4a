/*
 * Runs the metrics dialog in the same order as the grid dialog and builds it from the helpers in
 * gridfrm. The controls show a working copy of the settings, which goes back to the caller in one
 * Assign on OK. In the list of reference lines the row number is the only link between a caption
 * and its TMetricReferenceLine: Initialize and OKButtonClick both translate it through RowLines.
 */
#include "glyphedit/metricsfrm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>

#include "foundation/gui/forms.buttonrow.h"
#include "glyphedit/glyphedit.colorbutton.h"
#include "glyphedit/gridfrm.h"

namespace qm {

using L = TMetricReferenceLine;

// Entry n belongs to row n of clbInclude, so row 9, "Baseline", is mrlBaseLine. A new line needs
// an entry here, a larger array size and a caption at the same position in the constructor.
const std::array<TMetricReferenceLine, 12>& TMetricsForm::RowLines() {
  static const std::array<TMetricReferenceLine, 12> lines = {
      L::mrlLeftSideBearing, L::mrlRightSideBearing, L::mrlTopSideBearing, L::mrlBottomSideBearing,
      L::mrlYAxis,           L::mrlWinAscent,        L::mrlTypoAscender,   L::mrlCapHeight,
      L::mrlXHeight,         L::mrlBaseLine,         L::mrlTypoDescender,  L::mrlWinDescent};
  return lines;
}

TMetricsForm::TMetricsForm(QWidget* aOwner, TMetricsSettings& aSettings) : TBVBaseForm(aOwner), fSettings(aSettings) {
  fGUISettings.Assign(aSettings);
  setObjectName(QStringLiteral("TMetricsForm"));
  setWindowTitle(QStringLiteral("Metrics Options"));
  setModal(true);
  SetupFormFontAndColor(this);

  cbShowFixedGridLines = new QCheckBox(QStringLiteral("&Show metrics and reference lines"), this);
  cbShowFixedGridLines->setObjectName(QStringLiteral("cbShowFixedGridLines"));
  pnlFixedGridOptions = NewLineOptionsPanel(this, "pnlFixedGridOptions");

  QGroupBox* color = NewLineColorGroup(pnlFixedGridOptions, btnColorRefLines, "btnColorRefLines", DefaultLineColor);
  // The cast relies on NewLineColorGroup giving its box a QVBoxLayout. The stretch takes up spare
  // height below the button.
  static_cast<QVBoxLayout*>(color->layout())->addStretch();
  QGroupBox* style = NewLineStyleGroup(pnlFixedGridOptions, fStyleGroup,
                                       {{&rbSolid, "Solid"}, {&rbDots, "Dots"}, {&rbDashDotDot, "Dash Dot Dot"}});

  clbInclude = new QListWidget(pnlFixedGridOptions);
  clbInclude->setObjectName(QStringLiteral("clbInclude"));
  // The captions must keep the order and number of RowLines. With fewer captions, item(row) would
  // return null in the loops of Initialize and OKButtonClick; with two swapped, a check would
  // switch the wrong line.
  for (const char* text : {"Left side bearing", "Right side bearing", "Top side bearing", "Bottom side bearing",
                           "Y-Axis", "Win Ascent", "Typo Ascender", "CapHeight", "x-Height", "Baseline",
                           "Typo Descender", "Win Descent"}) {
    auto* item = new QListWidgetItem(QString::fromLatin1(text), clbInclude);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    // An item shows a check box only once it has a check state, so this is needed although
    // Initialize sets the real state later.
    item->setCheckState(Qt::Unchecked);
  }

  auto* lock = new QGroupBox(pnlFixedGridOptions);
  lock->setObjectName(QStringLiteral("gbLock"));
  auto* lockLayout = new QVBoxLayout(lock);
  cbLockMetrics = new QCheckBox(QStringLiteral("&Lock"), lock);
  cbLockMetrics->setObjectName(QStringLiteral("cbLockMetrics"));
  lockLayout->addWidget(cbLockMetrics);

  auto* left = new QVBoxLayout();
  left->addWidget(color);
  left->addWidget(style);
  left->addWidget(lock);
  left->addStretch();
  auto* panelLayout = new QHBoxLayout(pnlFixedGridOptions);
  panelLayout->addLayout(left);
  panelLayout->addWidget(clbInclude);

  LayOutLineOptionsForm(this, cbShowFixedGridLines, pnlFixedGridOptions, HelpContext, [this] { OKButtonClick(); }, btnOK,
                        btnCancel, btnHelp);
  connect(cbShowFixedGridLines, &QCheckBox::clicked, this, [this] { cbShowFixedGridLinesClick(); });
  AfterConstruction();
}

TMetricsForm::~TMetricsForm() = default;

void TMetricsForm::Initialize() {
  cbShowFixedGridLines->setChecked(fGUISettings.Visible());
  cbLockMetrics->setChecked(fGUISettings.Locked());
  btnColorRefLines->SetColor(fGUISettings.LineColor());
  CheckStyleButton(fStyleGroup, fGUISettings.LineStyle());
  // Called by hand because setChecked does not emit clicked, the signal that otherwise updates the
  // panel.
  cbShowFixedGridLinesClick();
  const TMetricReferenceLines lines = fGUISettings.Lines();
  for (int row = 0; row < int(RowLines().size()); ++row)
    clbInclude->item(row)->setCheckState(lines.Contains(RowLines()[size_t(row)]) ? Qt::Checked : Qt::Unchecked);
}

void TMetricsForm::OKButtonClick() {
  fGUISettings.SetVisible(cbShowFixedGridLines->isChecked());
  fGUISettings.SetLocked(cbLockMetrics->isChecked());
  fGUISettings.SetLineColor(btnColorRefLines->Color());
  // checkedId is -1 when no button is checked, which happens when the stored style is outside 0 to
  // 2. The working copy then keeps its style: a stored 7 survives OK unless the user picks a
  // button.
  if (fStyleGroup->checkedId() >= 0) fGUISettings.SetLineStyle(fStyleGroup->checkedId());
  // The set is built anew from the checked rows, so unchecking a row is enough to remove its line;
  // with no row checked it stays as constructed.
  TMetricReferenceLines lines;
  for (int row = 0; row < int(RowLines().size()); ++row)
    if (clbInclude->item(row)->checkState() == Qt::Checked) lines.Include(RowLines()[size_t(row)]);
  fGUISettings.SetLines(lines);
  fSettings.Assign(fGUISettings);
}

// Only the panel is switched. The line checks and the lock keep their state while it is disabled,
// and OK saves them as well.
void TMetricsForm::cbShowFixedGridLinesClick() { pnlFixedGridOptions->setEnabled(cbShowFixedGridLines->isChecked()); }

bool ExecuteMetricsForm(QWidget* aOwner, TMetricsSettings& aSettings) {
  std::unique_ptr<TMetricsForm> form(TBVBaseForm::Make<TMetricsForm>(aOwner, aSettings));
  form->Initialize();
  // True means that OKButtonClick has already updated aSettings, so the caller can use them at
  // once; after Cancel they are as they were.
  return form->exec() == QDialog::Accepted;
}

}  // namespace qm
