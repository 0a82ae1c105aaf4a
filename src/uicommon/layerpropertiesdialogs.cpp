/*
 * Three modal dialogs edit a helper layer, a smart axis and a smart layer, built partly from
 * shared helpers for the opacity slider, the colour panel and the button row. Each is run by an
 * Execute function that makes the form, loads the object into the widgets, and saves back after OK
 * alone, so Cancel leaves the object untouched. The smart layer form builds one slider per axis
 * and converts between the layer's normalized tuple and the axis units the user sees. Tuple
 * entries and axis editors are matched by index.
 */
#include "uicommon/layerpropertiesdialogs.h"

#include <QColorDialog>
#include <QDialogButtonBox>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>

#include "fontdata/fontdata.geometry.h"
#include "fontdata/utils.colors.h"
#include "foundation/utils.format.h"
#include "foundation/utils.numbers.h"
#include "outline/glyphlayer.h"
#include "platform/localization.h"
#include "uicommon/colordialog.h"
#include "variations/variations.locations.h"

namespace qm {

namespace {

// Initialising this constant is what runs the registration; its value is not used. The key has to
// match the one BuildAxisEditors looks up.
const bool cLayerDialogTexts =
    RegisterSnippets({{QStringLiteral("SmartLayerProperties.AxisValues"), QStringLiteral("Axis values:")}});

QLabel* LayerDialogLabel(QWidget* aParent, const char* aName, const char* aText) {
  auto* label = new QLabel(QString::fromUtf8(aText), aParent);
  label->setObjectName(QString::fromLatin1(aName));
  return label;
}

QLineEdit* LayerDialogEdit(QWidget* aParent, const char* aName, const char* aText = "") {
  auto* edit = new QLineEdit(QString::fromUtf8(aText), aParent);
  edit->setObjectName(QString::fromLatin1(aName));
  return edit;
}

// The shortest decimal text of the value with the user's decimal separator.
QString AxisValueText(double aValue) {
  // SaveToAxis parses the edits with the local separator, so the text has to be written with it:
  // 12.5 appears as "12,5" where the separator is a comma.
  QString text = FloatToStrInvariant(aValue);
  return text.replace(QLatin1Char('.'), UserFormatSettings().DecimalSeparator);
}

// The client area the dialog was designed with, at the form's density.
void SetLayerDialogClientSize(QWidget* aForm, int aWidth, int aHeight) {
  const int ppi = FormPPI(aForm);
  aForm->resize(ScaleByPPI(aWidth, ppi), ScaleByPPI(aHeight, ppi));
}

}  // namespace

// Opacity is edited in whole percent. The label is written by hand once, because the connection is
// made after setValue and a slider reports changes only. The label is also the connection's
// context object, so the connection ends when the label is destroyed.
QSlider* NewOpacityTrackBar(QWidget* aParent, QLabel* aValueLabel) {
  auto* bar = new QSlider(Qt::Horizontal, aParent);
  bar->setObjectName(QStringLiteral("trbOpacity"));
  bar->setRange(0, 100);
  bar->setTickInterval(10);
  bar->setTickPosition(QSlider::TicksBelow);
  bar->setValue(100);
  aValueLabel->setText(QStringLiteral("100%"));
  QObject::connect(bar, &QSlider::valueChanged, aValueLabel,
                   [aValueLabel](int aValue) { aValueLabel->setText(QString::number(aValue) + QLatin1Char('%')); });
  return bar;
}

QFrame* NewColorPanel(QWidget* aParent) {
  auto* panel = new QFrame(aParent);
  panel->setObjectName(QStringLiteral("pnlColor"));
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Sunken);
  // A plain frame does not paint its own background by default; without this the colour set by
  // SetColorPanel might not show.
  panel->setAutoFillBackground(true);
  panel->setMinimumSize(ScaleByPPI(60, FormPPI(aParent)), ScaleByPPI(22, FormPPI(aParent)));
  return panel;
}

// The palette's Window role is the panel's only store for the colour, and ColorPanelColor reads it
// back from there. setColor without a group sets all colour groups, so the panel looks the same
// when disabled.
void SetColorPanel(QFrame* aPanel, const QColor& aColor) {
  QPalette palette = aPanel->palette();
  palette.setColor(QPalette::Window, aColor);
  aPanel->setPalette(palette);
}

QColor ColorPanelColor(const QFrame* aPanel) { return aPanel->palette().color(QPalette::Window); }

// Hands back both buttons through the references and the row for the caller to lay out. The
// buttons are connected straight to accept and reject, so connecting the box's own accepted signal
// as well would run accept twice.
QWidget* NewOKCancelRow(QDialog* aDialog, QPushButton*& aOK, QPushButton*& aCancel) {
  auto* box = new QDialogButtonBox(aDialog);
  aOK = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
  aOK->setObjectName(QStringLiteral("btnOK"));
  aOK->setDefault(true);
  aCancel = box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
  aCancel->setObjectName(QStringLiteral("btnCancel"));
  QObject::connect(aOK, &QPushButton::clicked, aDialog, &QDialog::accept);
  QObject::connect(aCancel, &QPushButton::clicked, aDialog, &QDialog::reject);
  return box;
}

// ---- helper layer -----------------------------------------------------------

TFormLayerProperties::TFormLayerProperties(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("FormLayerProperties"));
  setWindowTitle(QStringLiteral("Layer Properties"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout();
  lblName = LayerDialogLabel(this, "lblName", "Name:");
  edName = LayerDialogEdit(this, "edName");
  grid->addWidget(lblName, 0, 0);
  grid->addWidget(edName, 0, 1, 1, 2);
  lblOpacity = LayerDialogLabel(this, "lblOpacity", "Opacity:");
  lblOpacityValue = LayerDialogLabel(this, "lblOpacityValue", "");
  trbOpacity = NewOpacityTrackBar(this, lblOpacityValue);
  grid->addWidget(lblOpacity, 1, 0);
  grid->addWidget(trbOpacity, 1, 1);
  grid->addWidget(lblOpacityValue, 1, 2);
  lblColor = LayerDialogLabel(this, "lblColor", "Color:");
  pnlColor = NewColorPanel(this);
  btnChooseColor = new QPushButton(QStringLiteral("Choose..."), this);
  btnChooseColor->setObjectName(QStringLiteral("btnChooseColor"));
  grid->addWidget(lblColor, 2, 0);
  grid->addWidget(pnlColor, 2, 1);
  grid->addWidget(btnChooseColor, 2, 2);
  layout->addLayout(grid);
  layout->addStretch(1);
  layout->addWidget(NewOKCancelRow(this, btnOK, btnCancel));
  // Opens on the custom colours at once.
  fColorDialog = new QColorDialog(this);
  // The colour dialog is a child of the form: it is reused for each click and destroyed with the
  // form.
  connect(btnChooseColor, &QPushButton::clicked, this, &TFormLayerProperties::ChooseColorClick);
  SetLayerDialogClientSize(this, 330, 155);
}

// fLayerColor keeps the exact value while the panel is just a picture of it. A value of 0 shows
// grey but is still saved as 0, and 0x80FF0000 shows plain red with its alpha kept in the field.
void TFormLayerProperties::SetLayerColor(TAlphaColor aColor) {
  fLayerColor = aColor;
  // A layer without a colour of its own is drawn grey.
  SetColorPanel(pnlColor, aColor == 0 ? QColor(0x80, 0x80, 0x80) : QColor::fromRgb(aColor & 0x00FFFFFFu));
}

void TFormLayerProperties::LoadFromLayer(const TGlyphLayerDesignHelper& aLayer) {
  edName->setText(aLayer.Name());
  // The slider holds whole percent, so an opacity of 0.254 loads as 25 and is saved as 0.25.
  // Setting it also updates the percent label through valueChanged.
  trbOpacity->setValue(RoundToInt(aLayer.LayerOpacity() * 100));
  SetLayerColor(aLayer.LayerColor());
}

void TFormLayerProperties::SaveToLayer(TGlyphLayerDesignHelper& aLayer) const {
  aLayer.SetName(edName->text());
  aLayer.SetLayerOpacity(trbOpacity->value() / 100.0);
  aLayer.SetLayerColor(fLayerColor);
}

// Starts from the RGB part of the stored value, so a layer with colour 0 opens on black, not on
// the grey of the panel. QColor::rgb() carries alpha FF, so a picked black is 0xFF000000 and
// differs from 0, no colour. When the dialog is not accepted the colour stays.
void TFormLayerProperties::ChooseColorClick() {
  QColor color = QColor::fromRgb(fLayerColor & 0x00FFFFFFu);
  if (ExecuteColorDialog(*fColorDialog, color)) SetLayerColor(Opaque(color.rgb()));
}

bool ExecuteLayerPropertiesDialog(QWidget* aOwner, TGlyphLayerDesignHelper& aLayer) {
  std::unique_ptr<TFormLayerProperties> form(TBVBaseForm::Make<TFormLayerProperties>(aOwner));
  form->LoadFromLayer(aLayer);
  if (form->exec() != QDialog::Accepted) return false;
  form->SaveToLayer(aLayer);
  return true;
}

// ---- smart axis ---------------------------------------------------------------

TFormSmartAxis::TFormSmartAxis(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("FormSmartAxis"));
  setWindowTitle(QStringLiteral("Smart Axis"));
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout();
  lblName = LayerDialogLabel(this, "lblName", "Name:");
  edName = LayerDialogEdit(this, "edName", "Width");
  lblMinValue = LayerDialogLabel(this, "lblMinValue", "Minimum value:");
  edMinValue = LayerDialogEdit(this, "edMinValue", "0");
  lblDefaultValue = LayerDialogLabel(this, "lblDefaultValue", "Default value:");
  edDefaultValue = LayerDialogEdit(this, "edDefaultValue", "50");
  lblMaxValue = LayerDialogLabel(this, "lblMaxValue", "Maximum value:");
  edMaxValue = LayerDialogEdit(this, "edMaxValue", "100");
  int row = 0;
  // Only the first entry names std::pair; the list's element type is deduced from it. The row is
  // advanced while adding the edit, after the label, so both land in the same row.
  for (auto [label, edit] : {std::pair{lblName, edName},
                             {lblMinValue, edMinValue},
                             {lblDefaultValue, edDefaultValue},
                             {lblMaxValue, edMaxValue}}) {
    label->setBuddy(edit);
    grid->addWidget(label, row, 0);
    grid->addWidget(edit, row++, 1);
  }
  layout->addLayout(grid);
  layout->addStretch(1);
  layout->addWidget(NewOKCancelRow(this, btnOK, btnCancel));
  SetLayerDialogClientSize(this, 330, 185);
}

void TFormSmartAxis::LoadFromAxis(const TSmartAxis& aAxis) {
  edName->setText(aAxis.Name);
  edMinValue->setText(AxisValueText(aAxis.MinValue));
  edDefaultValue->setText(AxisValueText(aAxis.DefaultValue));
  edMaxValue->setText(AxisValueText(aAxis.MaxValue));
}

// Text that is not a number falls back to the second argument, so a maximum of "abc" is stored as
// 100. The parser takes the user's separator, matching AxisValueText.
void TFormSmartAxis::SaveToAxis(TSmartAxis& aAxis) const {
  aAxis.Name = edName->text();
  aAxis.MinValue = StrToFloatDefLocal(edMinValue->text(), 0);
  aAxis.DefaultValue = StrToFloatDefLocal(edDefaultValue->text(), 50);
  aAxis.MaxValue = StrToFloatDefLocal(edMaxValue->text(), 100);
}

bool ExecuteSmartAxisDialog(QWidget* aOwner, TSmartAxis& aAxis) {
  std::unique_ptr<TFormSmartAxis> form(TBVBaseForm::Make<TFormSmartAxis>(aOwner));
  form->LoadFromAxis(aAxis);
  if (form->exec() != QDialog::Accepted) return false;
  form->SaveToAxis(aAxis);
  return true;
}

// ---- smart layer --------------------------------------------------------------

TFormSmartLayerProperties::TFormSmartLayerProperties(QWidget* aOwner) : TBVBaseForm(aOwner) {
  (void)cLayerDialogTexts;
  setObjectName(QStringLiteral("FormSmartLayerProperties"));
  setWindowTitle(QStringLiteral("Smart Layer Properties"));
  // This form uses no layout: positions are design units scaled to the form's density, and
  // BuildAxisEditors computes the rest.
  const int ppi = FormPPI(this);
  lblName = LayerDialogLabel(this, "lblName", "Name:");
  lblName->move(ScaleByPPI(16, ppi), ScaleByPPI(19, ppi));
  edName = LayerDialogEdit(this, "edName");
  edName->setGeometry(ScaleByPPI(110, ppi), ScaleByPPI(16, ppi), ScaleByPPI(210, ppi), ScaleByPPI(23, ppi));
  lblName->setBuddy(edName);
  btnOK = new QPushButton(QStringLiteral("OK"), this);
  btnOK->setObjectName(QStringLiteral("btnOK"));
  btnOK->setDefault(true);
  btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
  btnCancel->setObjectName(QStringLiteral("btnCancel"));
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  SetLayerDialogClientSize(this, 340, 200);
  // The buttons must exist before this call, which positions them and sets the final height.
  // LoadFromLayer runs it again once the axes are known.
  BuildAxisEditors();
}

// Can be run repeatedly: it removes the previous axis widgets, builds a row per axis and fits the
// form around them. y counts in unscaled units. With two axes the heading is at 48, the rows at 72
// and 108, y ends at 144, the buttons sit at 154 and the form is 189 high.
void TFormSmartLayerProperties::BuildAxisEditors() {
  const int ppi = FormPPI(this);
  auto s = [ppi](int aValue) { return ScaleByPPI(aValue, ppi); };
  // The editors hold plain pointers to child widgets of the form, so clearing the vector alone
  // would leave the old widgets on screen.
  for (const auto& editor : fAxisEditors) {
    delete editor->AxisLabel;
    delete editor->TrackBar;
    delete editor->ValueLabel;
  }
  fAxisEditors.clear();
  delete lblAxisValues;
  // Reset because the label is made again only if there are axes; otherwise the next run would
  // delete it twice.
  lblAxisValues = nullptr;
  int y = 48;
  const int count = fSmartAxes != nullptr ? fSmartAxes->Count() : 0;
  if (count > 0) {
    lblAxisValues = new QLabel(TLocalizationManager::Instance().Text(QStringLiteral("SmartLayerProperties.AxisValues"),
                                                                     QStringLiteral("Axis values:")),
                               this);
    lblAxisValues->setObjectName(QStringLiteral("lblAxisValues"));
    QFont bold = lblAxisValues->font();
    bold.setBold(true);
    lblAxisValues->setFont(bold);
    lblAxisValues->move(s(16), s(y));
    lblAxisValues->show();
    y += 24;
  }
  for (int i = 0; i < count; ++i) {
    auto editor = std::make_unique<TAxisEditor>();
    editor->Axis = fSmartAxes->Items(i);
    editor->AxisLabel = new QLabel(editor->Axis->Name + QLatin1Char(':'), this);
    editor->AxisLabel->move(s(16), s(y + 6));
    editor->TrackBar = new QSlider(Qt::Horizontal, this);
    editor->TrackBar->setGeometry(s(110), s(y), s(160), s(30));
    // A slider works in whole numbers, so the axis bounds are rounded: an axis from 0 to 100.4
    // gets the range 0 to 100.
    const int minimum = RoundToInt(editor->Axis->MinValue);
    const int maximum = RoundToInt(editor->Axis->MaxValue);
    editor->TrackBar->setRange(minimum, maximum);
    editor->TrackBar->setTickPosition(QSlider::TicksBelow);
    // Aims at ten intervals: a range of 100 gives 10. A range of 4 gives 0.4, which rounds to 0
    // and is raised to 1, because Qt takes 0 as "choose an interval yourself".
    editor->TrackBar->setTickInterval(std::max(1, RoundToInt((maximum - minimum) / 10.0)));
    editor->TrackBar->setValue(RoundToInt(editor->Axis->DefaultValue));
    // Reads the slider, not the axis, so the text shows the value after rounding and clamping.
    editor->ValueLabel = new QLabel(QString::number(editor->TrackBar->value()), this);
    editor->ValueLabel->setGeometry(s(280), s(y + 6), s(40), editor->ValueLabel->sizeHint().height());
    // The lambda captures the label itself, since the local editor pointer is moved into the
    // vector below.
    QLabel* value = editor->ValueLabel;
    connect(editor->TrackBar, &QSlider::valueChanged, value,
            [value](int aValue) { value->setText(QString::number(aValue)); });
    // LoadFromLayer may rebuild the rows in a form that is already visible, and Qt does not show
    // children added to a visible parent by itself.
    for (QWidget* w : {static_cast<QWidget*>(editor->AxisLabel), static_cast<QWidget*>(editor->TrackBar),
                       static_cast<QWidget*>(editor->ValueLabel)})
      w->show();
    fAxisEditors.push_back(std::move(editor));
    y += 36;
  }
  // At least 75 by 25 units, larger if the style asks for more; both buttons take the size worked
  // out for OK.
  const QSize button = btnOK->sizeHint().expandedTo(QSize(s(75), s(25)));
  const int width = ScaleByPPI(340, ppi);
  // Cancel is placed first because OK is placed relative to it. At scale 1 with buttons 75 wide,
  // Cancel starts at 340 - 16 - 75 = 249 and OK at 249 - 8 - 75 = 166.
  btnCancel->setGeometry(width - s(16) - button.width(), s(y + 10), button.width(), button.height());
  btnOK->setGeometry(btnCancel->x() - s(8) - button.width(), s(y + 10), button.width(), button.height());
  resize(width, s(y + 45));
}

// The form keeps pointers to the axes, so aSmartAxes must outlive it and must not lose axes while
// it is open. fSmartAxes has to be set before the rebuild, which reads it.
void TFormSmartLayerProperties::LoadFromLayer(TGlyphLayerSmart& aLayer, TSmartAxes& aSmartAxes) {
  fSmartAxes = &aSmartAxes;
  edName->setText(aLayer.Name());
  BuildAxisEditors();
  const TVarTuple& tuple = aLayer.SmartTuple();
  // A tuple shorter than the axis list leaves the remaining sliders at their axis defaults;
  // surplus entries are ignored.
  const int n = std::min(tuple.Count(), static_cast<int>(fAxisEditors.size()));
  for (int i = 0; i < n; ++i) {
    const TAxisEditor& editor = *fAxisEditors[static_cast<size_t>(i)];
    const TSmartAxis& axis = *editor.Axis;
    const double t = tuple[i];
    // The two sides of the default are scaled separately. On an axis 100, 400, 900 (minimum,
    // default, maximum) t = -0.5 gives 400 - 0.5 * 300 = 250, and t = 0.5 gives 400 + 0.5 * 500 =
    // 650.
    const double user = t < 0 ? axis.DefaultValue + t * (axis.DefaultValue - axis.MinValue)
                              : axis.DefaultValue + t * (axis.MaxValue - axis.DefaultValue);
    editor.TrackBar->setValue(RoundToInt(user));
    editor.ValueLabel->setText(QString::number(RoundToInt(user)));
  }
}

void TFormSmartLayerProperties::SaveToLayer(TGlyphLayerSmart& aLayer) const {
  aLayer.SetName(edName->text());
  TVarTuple& tuple = aLayer.SmartTuple();
  // The tuple is rebuilt with one entry per axis in axis order, the order LoadFromLayer reads it
  // in. Without the Clear the new entries would follow the old ones. The values come from whole
  // slider positions, so a loaded 33.3 is saved as normalized 33.
  tuple.Clear();
  for (const auto& editor : fAxisEditors) tuple.Add(editor->Axis->NormalizeValue(editor->TrackBar->value()));
}

bool ExecuteSmartLayerPropertiesDialog(QWidget* aOwner, TGlyphLayerSmart& aLayer, TSmartAxes& aSmartAxes) {
  std::unique_ptr<TFormSmartLayerProperties> form(TBVBaseForm::Make<TFormSmartLayerProperties>(aOwner));
  form->LoadFromLayer(aLayer, aSmartAxes);
  if (form->exec() != QDialog::Accepted) return false;
  form->SaveToLayer(aLayer);
  return true;
}

}  // namespace qm
