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
  pnlFixedGridOptions = new QFrame(this);
  pnlFixedGridOptions->setObjectName(QStringLiteral("pnlFixedGridOptions"));
  pnlFixedGridOptions->setFrameShape(QFrame::StyledPanel);

  auto* color = new QGroupBox(QStringLiteral(" &Color "), pnlFixedGridOptions);
  color->setObjectName(QStringLiteral("gbColor"));
  auto* colorLayout = new QVBoxLayout(color);
  btnColorRefLines = new TGlyphEditColorButton(color);
  btnColorRefLines->setObjectName(QStringLiteral("btnColorRefLines"));
  btnColorRefLines->DefaultColor = DefaultLineColor;
  colorLayout->addWidget(btnColorRefLines);
  colorLayout->addStretch();

  auto* style = new QGroupBox(QStringLiteral(" &Line style "), pnlFixedGridOptions);
  style->setObjectName(QStringLiteral("gbLineStyle"));
  auto* styleLayout = new QVBoxLayout(style);
  rbSolid = new QRadioButton(QStringLiteral("Solid"), style);
  rbSolid->setObjectName(QStringLiteral("rbSolid"));
  rbDots = new QRadioButton(QStringLiteral("Dots"), style);
  rbDots->setObjectName(QStringLiteral("rbDots"));
  rbDashDotDot = new QRadioButton(QStringLiteral("Dash Dot Dot"), style);
  rbDashDotDot->setObjectName(QStringLiteral("rbDashDotDot"));
  fStyleGroup = new QButtonGroup(this);
  fStyleGroup->addButton(rbSolid, 0);
  fStyleGroup->addButton(rbDots, 1);
  fStyleGroup->addButton(rbDashDotDot, 2);
  for (QRadioButton* button : {rbSolid, rbDots, rbDashDotDot}) styleLayout->addWidget(button);

  clbInclude = new QListWidget(pnlFixedGridOptions);
  clbInclude->setObjectName(QStringLiteral("clbInclude"));
  for (const char* text : {"Left side bearing", "Right side bearing", "Top side bearing", "Bottom side bearing",
                           "Y-Axis", "Win Ascent", "Typo Ascender", "CapHeight", "x-Height", "Baseline",
                           "Typo Descender", "Win Descent"}) {
    auto* item = new QListWidgetItem(QString::fromLatin1(text), clbInclude);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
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

  const TDialogButtonRow buttonRow = AddDialogButtonRow(this, [] { return HelpContext; });
  auto* buttons = buttonRow.Box;
  btnOK = buttonRow.OK;
  btnCancel = buttonRow.Cancel;
  btnHelp = buttonRow.Help;
  connect(btnOK, &QPushButton::clicked, this, [this] {
    OKButtonClick();
    accept();
  });
  connect(cbShowFixedGridLines, &QCheckBox::clicked, this, [this] { cbShowFixedGridLinesClick(); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(cbShowFixedGridLines);
  layout->addWidget(pnlFixedGridOptions);
  layout->addWidget(buttons);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  AfterConstruction();
}

TMetricsForm::~TMetricsForm() = default;

void TMetricsForm::Initialize() {
  cbShowFixedGridLines->setChecked(fGUISettings.Visible());
  cbLockMetrics->setChecked(fGUISettings.Locked());
  btnColorRefLines->SetColor(fGUISettings.LineColor());
  CheckStyleButton(fStyleGroup, fGUISettings.LineStyle());
  cbShowFixedGridLinesClick();
  const TMetricReferenceLines lines = fGUISettings.Lines();
  for (int row = 0; row < int(RowLines().size()); ++row)
    clbInclude->item(row)->setCheckState(lines.Contains(RowLines()[size_t(row)]) ? Qt::Checked : Qt::Unchecked);
}

void TMetricsForm::OKButtonClick() {
  fGUISettings.SetVisible(cbShowFixedGridLines->isChecked());
  fGUISettings.SetLocked(cbLockMetrics->isChecked());
  fGUISettings.SetLineColor(btnColorRefLines->Color());
  if (fStyleGroup->checkedId() >= 0) fGUISettings.SetLineStyle(fStyleGroup->checkedId());
  TMetricReferenceLines lines;
  for (int row = 0; row < int(RowLines().size()); ++row)
    if (clbInclude->item(row)->checkState() == Qt::Checked) lines.Include(RowLines()[size_t(row)]);
  fGUISettings.SetLines(lines);
  fSettings.Assign(fGUISettings);
}

void TMetricsForm::cbShowFixedGridLinesClick() { pnlFixedGridOptions->setEnabled(cbShowFixedGridLines->isChecked()); }

bool ExecuteMetricsForm(QWidget* aOwner, TMetricsSettings& aSettings) {
  std::unique_ptr<TMetricsForm> form(TBVBaseForm::Make<TMetricsForm>(aOwner, aSettings));
  form->Initialize();
  return form->exec() == QDialog::Accepted;
}

}  // namespace qm
