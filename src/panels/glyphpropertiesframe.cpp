#include "panels/glyphpropertiesframe.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QToolButton>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QSpinBox>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.constants.h"
#include "fontdata/tagsettings.h"
#include "fontmanager/truetypefontmanager.glyphcommands.h"
#include "outline/basicexpression.h"
#include "outline/glyphlayer.h"
#include "outline/outlinemetrics.h"

namespace qm {

namespace {

QLineEdit* NewField(QWidget* aParent, const char* aName) {
  auto* field = new QLineEdit(aParent);
  field->setObjectName(QString::fromLatin1(aName));
  return field;
}

// The order of the type box.
constexpr TGlyphOpenTypeType kTypes[] = {TGlyphOpenTypeType::gotAuto, TGlyphOpenTypeType::gotUnassigned,
                                         TGlyphOpenTypeType::gotBase, TGlyphOpenTypeType::gotLigature,
                                         TGlyphOpenTypeType::gotMark, TGlyphOpenTypeType::gotComponent};

}  // namespace

TGlyphPropertiesFrame::TGlyphPropertiesFrame(QWidget* aParent) : QWidget(aParent) {
  setObjectName(QStringLiteral("GlyphPropertiesFrame1"));
  edName = NewField(this, "edName");
  edCodePoints = NewField(this, "edCodePoints");
  btnGenerateCodePoint = new QToolButton(this);
  btnGenerateCodePoint->setObjectName(QStringLiteral("btnGenerateCodePoint"));
  btnGenerateCodePoint->setText(QStringLiteral("…"));
  btnGenerateCodePoint->setToolTip(QStringLiteral("Auto complete code-points based on glyphname"));
  btnGenerateName = new QToolButton(this);
  btnGenerateName->setObjectName(QStringLiteral("btnGenerateName"));
  btnGenerateName->setText(QStringLiteral("…"));
  btnGenerateName->setToolTip(QStringLiteral("Auto complete glyph name based on code-points"));
  cbGlyphType = new QComboBox(this);
  cbGlyphType->setObjectName(QStringLiteral("cbGlyphType"));
  for (TGlyphOpenTypeType type : kTypes)
    cbGlyphType->addItem(QString::fromLatin1(GlyphOpenTypeTypeNames[static_cast<size_t>(type)]),
                         static_cast<int>(type));
  seLigaCompCount = new QSpinBox(this);
  seLigaCompCount->setObjectName(QStringLiteral("seLigaCompCount"));
  seLigaCompCount->setRange(0, 64);
  edLSB = NewField(this, "edLSB");
  edRSB = NewField(this, "edRSB");
  edAW = NewField(this, "edAW");
  edTSB = NewField(this, "edTSB");
  edBSB = NewField(this, "edBSB");
  edAH = NewField(this, "edAH");
  cbTagGlyph = new QComboBox(this);
  cbTagGlyph->setObjectName(QStringLiteral("cbTagGlyph"));
  cbTagLayer = new QComboBox(this);
  cbTagLayer->setObjectName(QStringLiteral("cbTagLayer"));
  mmGlyphNote = new QPlainTextEdit(this);
  mmGlyphNote->setObjectName(QStringLiteral("mmGlyphNote"));
  mmGlyphNote->setTabChangesFocus(true);
  mmGlyphNote->setMaximumHeight(80);

  auto* form = new QFormLayout(this);
  auto withButton = [this](QLineEdit* aField, QToolButton* aButton) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(aField, 1);
    row->addWidget(aButton);
    return row;
  };
  form->addRow(QStringLiteral("Name"), withButton(edName, btnGenerateName));
  form->addRow(QStringLiteral("Code points"), withButton(edCodePoints, btnGenerateCodePoint));
  form->addRow(QStringLiteral("OT Class"), cbGlyphType);
  form->addRow(QStringLiteral("Components"), seLigaCompCount);
  // Horizontal metrics always, the vertical row in a panel of its own.
  auto* metrics = new QGridLayout;
  metrics->setContentsMargins(0, 0, 0, 0);
  pnlVertMet = new QWidget(this);
  pnlVertMet->setObjectName(QStringLiteral("pnlVertMet"));
  auto* vertical = new QGridLayout(pnlVertMet);
  vertical->setContentsMargins(0, 0, 0, 0);
  const std::pair<const char*, QLineEdit*> cells[] = {{"LSB", edLSB}, {"AW", edAW}, {"RSB", edRSB},
                                                      {"TSB", edTSB}, {"AH", edAH}, {"BSB", edBSB}};
  for (int i = 0; i < 6; ++i) {
    QGridLayout* grid = i < 3 ? metrics : vertical;
    QWidget* owner = i < 3 ? static_cast<QWidget*>(this) : pnlVertMet;
    grid->addWidget(new QLabel(QString::fromLatin1(cells[i].first), owner), 0, i % 3);
    grid->addWidget(cells[i].second, 1, i % 3);
    if (i >= 3) cells[i].second->setParent(pnlVertMet);
    grid->setColumnStretch(i % 3, 1);
  }
  form->addRow(metrics);
  form->addRow(pnlVertMet);
  connect(cbGlyphType, &QComboBox::currentIndexChanged, this, [this] { ShowComponentCount(); });
  form->addRow(QStringLiteral("Glyph tag"), cbTagGlyph);
  form->addRow(QStringLiteral("Layer tag"), cbTagLayer);
  form->addRow(QStringLiteral("Note"), mmGlyphNote);
  SetData(nullptr, nullptr, nullptr);
}

TGlyphOpenTypeType TGlyphPropertiesFrame::OTType() const {
  return static_cast<TGlyphOpenTypeType>(cbGlyphType->currentData().toInt());
}

QLineEdit* TGlyphPropertiesFrame::MetricField(TGlyphProperty aProperty) const {
  switch (aProperty) {
    case TGlyphProperty::gpLSB: return edLSB;
    case TGlyphProperty::gpRSB: return edRSB;
    case TGlyphProperty::gpAW: return edAW;
    case TGlyphProperty::gpTSB: return edTSB;
    case TGlyphProperty::gpBSB: return edBSB;
    case TGlyphProperty::gpAH: return edAH;
    default: return nullptr;
  }
}

TGlyphProperty TGlyphPropertiesFrame::MetricOf(const QWidget* aControl) const {
  for (TGlyphProperty p : {TGlyphProperty::gpLSB, TGlyphProperty::gpRSB, TGlyphProperty::gpAW, TGlyphProperty::gpTSB,
                           TGlyphProperty::gpBSB, TGlyphProperty::gpAH})
    if (aControl != nullptr && MetricField(p) == aControl) return p;
  return TGlyphProperty::gpUndefined;
}

void TGlyphPropertiesFrame::FillTags(QComboBox* aBox, TFontContainer* aFont, int aIndex) {
  const QSignalBlocker block(aBox);
  aBox->clear();
  aBox->addItem(QStringLiteral("No Tag"));
  if (aFont != nullptr)
    for (int i = 0; i < aFont->Tags().Count(); ++i) aBox->addItem(aFont->Tags().Items(i)->TagDescription());
  aBox->setCurrentIndex(aIndex + 1 < aBox->count() ? aIndex + 1 : 0);
}

void TGlyphPropertiesFrame::SetData(TFontContainer* aFont, TGlyphContainer* aGlyph, TGlyphLayerNew* aLayer) {
  fGlyph = aGlyph;
  const bool has = aGlyph != nullptr;
  for (QWidget* w : std::initializer_list<QWidget*>{edName, edCodePoints, btnGenerateCodePoint, btnGenerateName,
                                                    cbGlyphType, seLigaCompCount, cbTagGlyph, mmGlyphNote})
    w->setEnabled(has);
  const QSignalBlocker b1(cbGlyphType), b2(seLigaCompCount), b3(mmGlyphNote);
  edName->setText(has ? aGlyph->Name() : QString());
  edCodePoints->setText(has ? aGlyph->CodePoints().ToStringEx(true) : QString());
  int type = 0;
  for (int i = 0; has && i < 6; ++i)
    if (kTypes[i] == aGlyph->OTType()) type = i;
  cbGlyphType->setCurrentIndex(type);
  seLigaCompCount->setValue(has ? aGlyph->LigaCompCount() : 0);
  FillTags(cbTagGlyph, aFont, has ? aGlyph->TagObject().TagIndex() : -1);
  FillTags(cbTagLayer, aFont, aLayer != nullptr ? aLayer->TagObject().TagIndex() : -1);
  cbTagLayer->setEnabled(aLayer != nullptr);
  mmGlyphNote->setPlainText(has ? aGlyph->GlyphNote() : QString());
  const std::pair<TGlyphProperty, TExpressionDestination> metrics[] = {
      {TGlyphProperty::gpLSB, TExpressionDestination::edLSB}, {TGlyphProperty::gpRSB, TExpressionDestination::edRSB},
      {TGlyphProperty::gpAW, TExpressionDestination::edAW},   {TGlyphProperty::gpTSB, TExpressionDestination::edTSB},
      {TGlyphProperty::gpBSB, TExpressionDestination::edBSB}, {TGlyphProperty::gpAH, TExpressionDestination::edAH}};
  for (const auto& [property, destination] : metrics) {
    QLineEdit* field = MetricField(property);
    field->setEnabled(aLayer != nullptr);
    field->setText(aLayer != nullptr ? MetricText(aLayer->Metrics(), destination) : QString());
  }
  pnlVertMet->setVisible(aFont != nullptr && aFont->IncludesVertical());
  ShowComponentCount();
}

void TGlyphPropertiesFrame::ShowComponentCount() {
  auto* form = static_cast<QFormLayout*>(layout());
  form->setRowVisible(seLigaCompCount, OTType() == TGlyphOpenTypeType::gotLigature);
}

}  // namespace qm
