/*
 * Builds the glyph properties panel and shows in it the glyph and layer picked in the active
 * window. SetData is the entry point: it takes the tracker, enables or disables the controls,
 * computes the values combined over the selection, and writes them through ShowClass, FillTags and
 * the metric row table, or calls Clear when there is no glyph. While it writes, fUpdating is above
 * zero, so handlers that check it do not take loaded values for user edits. CheckName and
 * CheckCodePoints turn typed text into warning icons and change nothing in the document.
 * SelectCodepoint and ChooseTagColor do change it, through the glyph list commands, after syncing
 * the tracker's selection.
 */
#include "panels/glyphpropertiesframe.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/characterunit.h"
#include "fontdata/fontdata.constants.h"
#include "fontdata/tagsettings.h"
#include "fontdata/utils.colors.h"
#include "fontdata/utils.unicode.names.h"
#include "fontmanager/truetypefontmanager.glyphlistcommands.h"
#include "fontmanager/truetypefontmanager.glyphproperties.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/utils.format.h"
#include "foundation/utils.numbers.h"
#include "outline/glyphlayer.h"
#include "outline/outlinemetrics.h"
#include "panels/addcharactertoglyphindexmappingfrm.h"
#include "platform/localization.h"
#include "platform/widgets/textboxes.h"
#include "uicommon/activeforminfo.h"
#include "uicommon/colordialog.h"

namespace qm {

namespace {

// Registered during static initialization. The keys and default texts are repeated at the Snippet
// calls below, so a change to one has to be made in both places.
const bool cGlyphPropertiesTexts = RegisterSnippets({
    {QStringLiteral("GlyphProperties.NameEmpty"), QStringLiteral("Glyph name should not be empty")},
    {QStringLiteral("GlyphProperties.NameQuotes"),
     QStringLiteral("Double quotation marks are not allowed in the glyph name")},
    {QStringLiteral("GlyphProperties.NameUsedByGlyph"), QStringLiteral("This name is also used by glyph %d")},
    {QStringLiteral("GlyphProperties.Multiple"), QStringLiteral("Multiple")},
    {QStringLiteral("GlyphProperties.CustomTag"), QStringLiteral("Custom")},
    {QStringLiteral("GlyphProperties.NoGlyphTag"), QStringLiteral("No Glyph Tag")},
    {QStringLiteral("GlyphProperties.NoLayerTag"), QStringLiteral("No Layer Tag")},
    {QStringLiteral("GlyphProperties.Interpolated"), QStringLiteral("Interpolated")},
});

// Looks the text up again on each call, so callers must not cache it if they are to follow the
// localization manager. The key is read as Latin-1, the default as UTF-8.
QString Snippet(const char* aKey, const char* aDefault) {
  return TLocalizationManager::Instance().Text(QString::fromLatin1(aKey), QString::fromUtf8(aDefault));
}

QLineEdit* NewField(QWidget* aParent, const char* aName) {
  auto* field = new QLineEdit(aParent);
  field->setObjectName(QString::fromLatin1(aName));
  return field;
}

QLabel* NewLabel(QWidget* aParent, const char* aName, const QString& aText = QString()) {
  auto* label = new QLabel(aText, aParent);
  label->setObjectName(QString::fromLatin1(aName));
  // A taller panel leaves the room below its rows, not between them.
  label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
  return label;
}

// A null hint leaves the button without a tooltip.
QToolButton* NewButton(QWidget* aParent, const char* aName, const QString& aText, const char* aHint) {
  auto* button = new QToolButton(aParent);
  button->setObjectName(QString::fromLatin1(aName));
  button->setText(aText);
  if (aHint != nullptr) button->setToolTip(QString::fromUtf8(aHint));
  return button;
}

// A problem indicator at the field's right end: hidden until there is one.
QAction* NewIndicator(QLineEdit* aField) {
  QAction* action =
      aField->addAction(aField->style()->standardIcon(QStyle::SP_MessageBoxWarning), QLineEdit::TrailingPosition);
  // Derived from the field's own name, so the field must be named first: edName gives
  // edNameIndicator.
  action->setObjectName(aField->objectName() + QStringLiteral("Indicator"));
  action->setVisible(false);
  return action;
}

// The message doubles as the state: an empty one hides the icon, any other shows it with the
// message as its tooltip.
void ShowProblem(QAction* aIndicator, const QString& aMessage) {
  aIndicator->setToolTip(aMessage);
  aIndicator->setVisible(!aMessage.isEmpty());
}

// The order of the type box.
constexpr TGlyphOpenTypeType kTypes[] = {TGlyphOpenTypeType::gotAuto, TGlyphOpenTypeType::gotUnassigned,
                                         TGlyphOpenTypeType::gotBase, TGlyphOpenTypeType::gotLigature,
                                         TGlyphOpenTypeType::gotMark, TGlyphOpenTypeType::gotComponent};

// Indexes the name table by the enum's numeric value, not by the position in kTypes, so the table
// has to follow the order of the enum.
QString TypeName(TGlyphOpenTypeType aType) {
  return QString::fromLatin1(GlyphOpenTypeTypeNames[static_cast<size_t>(aType)]);
}

// The first code point of a code-point text, -1 when none or unparsable.
int32_t FirstCodePoint(const QString& aText) {
  // The Try variant reports bad text by its result, so half-typed input ends here as -1 without an
  // exception.
  TCharacterSelection selection;
  if (!selection.TryAssignCharactersEx(aText) || selection.Count() == 0) return -1;
  return selection.Items(0);
}

}  // namespace

// Both side bearings are read as slanted values, the widths, heights and vertical bearings as
// plain ones. A property outside these six gives an empty string.
QString MetricValueText(const TGlyphLayerNew& aLayer, TGlyphProperty aProperty) {
  const TOutlineMetrics& m = aLayer.Metrics();
  switch (aProperty) {
    case TGlyphProperty::gpLSB: return QString::number(m.IntValueLSBSlanted());
    case TGlyphProperty::gpRSB: return QString::number(m.IntValueRSBSlanted());
    case TGlyphProperty::gpAW: return QString::number(m.IntValueAW());
    case TGlyphProperty::gpTSB: return QString::number(m.IntValueTSB());
    case TGlyphProperty::gpBSB: return QString::number(m.IntValueBSB());
    case TGlyphProperty::gpAH: return QString::number(m.IntValueAH());
    default: return QString();
  }
}

// Ties one metric to its widgets and to its member in the combined properties. The member pointer
// lets SetData treat all six metrics in one loop, reading fCombined.*row.Combined.
struct TGlyphPropertiesFrame::TMetricRow {
  TGlyphProperty Property;
  TExpressionDestination Destination;
  QLineEdit* Field;
  QLabel* Value;
  QAction* Indicator;
  TCombinedPairStringInteger TCombinedGlyphProperties::*Combined;
};

// The order matters: the fields exist before the row table points to them, and the table and the
// form layout exist before the closing SetData call, which walks both.
TGlyphPropertiesFrame::TGlyphPropertiesFrame(QWidget* aParent) : QWidget(aParent) {
  (void)cGlyphPropertiesTexts;
  setObjectName(QStringLiteral("GlyphPropertiesFrame1"));
  edName = NewField(this, "edName");
  NameIndicator = NewIndicator(edName);
  btnGenerateName = NewButton(this, "btnGenerateName", QStringLiteral("…"), "Auto complete glyph name based on code-points");
  edCodePoints = NewField(this, "edCodePoints");
  CodePointsPicker = edCodePoints->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                             QLineEdit::LeadingPosition);
  CodePointsPicker->setObjectName(QStringLiteral("edCodePointsPicker"));
  CodePointsPicker->setToolTip(QStringLiteral("Select Unicode character"));
  CodePointsIndicator = NewIndicator(edCodePoints);
  btnSelectCodepoint = NewButton(this, "btnSelectCodepoint", QStringLiteral("U+"), "Select Unicode character");
  btnGenerateCodePoint =
      NewButton(this, "btnGenerateCodePoint", QStringLiteral("…"), "Auto complete code-points based on glyphname");
  lblUnicodeName = NewLabel(this, "lblUnicodeName");
  lblUnicodeName->setWordWrap(true);
  cbGlyphType = new QComboBox(this);
  cbGlyphType->setObjectName(QStringLiteral("cbGlyphType"));
  // The items follow kTypes, and the rest of the class turns a box index back into a type through
  // that array, so the box must not be sorted or get extra items.
  for (TGlyphOpenTypeType type : kTypes) cbGlyphType->addItem(TypeName(type), static_cast<int>(type));
  lblComponent = NewLabel(this, "lblComponent");
  seLigaCompCount = new QSpinBox(this);
  seLigaCompCount->setObjectName(QStringLiteral("seLigaCompCount"));
  seLigaCompCount->setRange(0, 64);
  edLSB = NewField(this, "edLSB");
  edRSB = NewField(this, "edRSB");
  edAW = NewField(this, "edAW");
  // The vertical fields and values are children of this panel, so showing or hiding it switches
  // all of them together.
  pnlVertMet = new QWidget(this);
  pnlVertMet->setObjectName(QStringLiteral("pnlVertMet"));
  edTSB = NewField(pnlVertMet, "edTSB");
  edBSB = NewField(pnlVertMet, "edBSB");
  edAH = NewField(pnlVertMet, "edAH");
  lblValueLSB = NewLabel(this, "lblValueLSB");
  lblValueRSB = NewLabel(this, "lblValueRSB");
  lblValueAW = NewLabel(this, "lblValueAW");
  lblValueTSB = NewLabel(pnlVertMet, "lblValueTSB");
  lblValueBSB = NewLabel(pnlVertMet, "lblValueBSB");
  lblValueAH = NewLabel(pnlVertMet, "lblValueAH");
  cbTagGlyph = new QComboBox(this);
  cbTagGlyph->setObjectName(QStringLiteral("cbTagGlyph"));
  cbTagLayer = new QComboBox(this);
  cbTagLayer->setObjectName(QStringLiteral("cbTagLayer"));
  btnTagColor = NewButton(this, "btnTagColor", QStringLiteral("…"), "Custom tag color");
  mmGlyphNote = new TPlainTextBox(this);
  mmGlyphNote->setObjectName(QStringLiteral("mmGlyphNote"));
  mmGlyphNote->setTabChangesFocus(true);
  mmGlyphNote->setMaximumHeight(80);
  lblGlyphNoteMultiple = NewLabel(this, "lblGlyphNoteMultiple", QStringLiteral("(Multiple)"));
  ColorDialog1 = new QColorDialog(this);
  ColorDialog1->setObjectName(QStringLiteral("ColorDialog1"));
  ColorDialog1->setOption(QColorDialog::DontUseNativeDialog);

  auto* form = new QFormLayout(this);
  // Puts widgets side by side. The first takes the spare width with stretch 1, the others keep
  // their natural size with stretch 0.
  auto row = [](std::initializer_list<QWidget*> aWidgets) {
    auto* line = new QHBoxLayout;
    line->setContentsMargins(0, 0, 0, 0);
    bool first = true;
    for (QWidget* w : aWidgets) {
      line->addWidget(w, first ? 1 : 0);
      first = false;
    }
    return line;
  };
  form->addRow(QStringLiteral("Name"), row({edName, btnGenerateName}));
  form->addRow(QStringLiteral("Code points"), row({edCodePoints, btnSelectCodepoint, btnGenerateCodePoint}));
  form->addRow(QString(), lblUnicodeName);
  form->addRow(QStringLiteral("OT Class"), row({cbGlyphType, lblComponent}));
  form->addRow(QStringLiteral("Comp."), seLigaCompCount);
  // Horizontal metrics always, the vertical row in a panel of its own; the
  // current value under each field.
  auto* metrics = new QGridLayout;
  metrics->setContentsMargins(0, 0, 0, 0);
  auto* vertical = new QGridLayout(pnlVertMet);
  vertical->setContentsMargins(0, 0, 0, 0);
  const std::tuple<const char*, QLineEdit*, QLabel*> cells[] = {
      {"LSB", edLSB, lblValueLSB}, {"AW", edAW, lblValueAW}, {"RSB", edRSB, lblValueRSB},
      {"TSB", edTSB, lblValueTSB}, {"AH", edAH, lblValueAH}, {"BSB", edBSB, lblValueBSB}};
  // Cells 0 to 2 go to the horizontal grid, 3 to 5 to the vertical one, and i % 3 is the column.
  // AH is cell 4, so it lands in column 1 of the vertical grid, the same column that AW has in the
  // horizontal one.
  for (int i = 0; i < 6; ++i) {
    const auto& [caption, field, value] = cells[i];
    QGridLayout* grid = i < 3 ? metrics : vertical;
    QWidget* owner = i < 3 ? static_cast<QWidget*>(this) : pnlVertMet;
    auto* heading = new QLabel(QString::fromLatin1(caption), owner);
    heading->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    grid->addWidget(heading, 0, i % 3);
    grid->addWidget(field, 1, i % 3);
    grid->addWidget(value, 2, i % 3);
    value->setAlignment(Qt::AlignCenter);
    grid->setColumnStretch(i % 3, 1);
  }
  form->addRow(metrics);
  form->addRow(pnlVertMet);
  // The glyph and the layer tag share their row.
  QHBoxLayout* tags = row({cbTagGlyph, cbTagLayer, btnTagColor});
  // Item 1 is the layer tag box. It gets the same stretch as the glyph tag box, which row()
  // favours as the first widget.
  tags->setStretch(1, 1);
  form->addRow(QStringLiteral("Tags"), tags);
  auto* noteLabel = new QWidget(this);
  auto* noteLabels = new QVBoxLayout(noteLabel);
  noteLabels->setContentsMargins(0, 0, 0, 0);
  noteLabels->addWidget(new QLabel(QStringLiteral("Note"), noteLabel));
  lblGlyphNoteMultiple->setParent(noteLabel);
  noteLabels->addWidget(lblGlyphNoteMultiple);
  noteLabels->addStretch(1);
  form->addRow(noteLabel, mmGlyphNote);
  // The room of a taller panel goes below the last row.
  auto* rest = new QVBoxLayout;
  rest->addStretch(1);
  form->addRow(rest);

  // Everything a metric row needs except its indicator, which the loop below creates in the field
  // as it fills fRows.
  const std::tuple<TGlyphProperty, TExpressionDestination, QLineEdit*, QLabel*,
                   TCombinedPairStringInteger TCombinedGlyphProperties::*>
      rows[] = {{TGlyphProperty::gpLSB, TExpressionDestination::edLSB, edLSB, lblValueLSB, &TCombinedGlyphProperties::fLSB},
                {TGlyphProperty::gpRSB, TExpressionDestination::edRSB, edRSB, lblValueRSB, &TCombinedGlyphProperties::fRSB},
                {TGlyphProperty::gpAW, TExpressionDestination::edAW, edAW, lblValueAW, &TCombinedGlyphProperties::fAW},
                {TGlyphProperty::gpTSB, TExpressionDestination::edTSB, edTSB, lblValueTSB, &TCombinedGlyphProperties::fTSB},
                {TGlyphProperty::gpBSB, TExpressionDestination::edBSB, edBSB, lblValueBSB, &TCombinedGlyphProperties::fBSB},
                {TGlyphProperty::gpAH, TExpressionDestination::edAH, edAH, lblValueAH, &TCombinedGlyphProperties::fAH}};
  for (const auto& [property, destination, field, value, combined] : rows)
    fRows.push_back({property, destination, field, value, NewIndicator(field), combined});

  // textChanged also fires when code sets the text. CheckName accepts that, while CheckCodePoints
  // returns early as long as SetData is loading.
  connect(edName, &QLineEdit::textChanged, this, [this] { CheckName(); });
  connect(edCodePoints, &QLineEdit::textChanged, this, [this] { CheckCodePoints(); });
  connect(CodePointsPicker, &QAction::triggered, this, [this] { SelectCodepoint(); });
  connect(btnSelectCodepoint, &QToolButton::clicked, this, [this] { SelectCodepoint(); });
  connect(btnTagColor, &QToolButton::clicked, this, [this] { ChooseTagColor(); });
  // A chosen class shows its component row at once; the focus makes
  // leaving the box commit it.
  connect(cbGlyphType, &QComboBox::activated, this, [this](int aIndex) {
    cbGlyphType->setFocus(Qt::OtherFocusReason);
    if (aIndex >= 0 && aIndex < 6) ShowClass(kTypes[aIndex]);
  });
  // Catches index changes that do not come from a pick in the list, such as setCurrentIndex from
  // elsewhere. ShowClass sets the index itself, but setting an unchanged index emits nothing, so
  // this does not loop. During SetData the guard leaves the work to SetData's own call.
  connect(cbGlyphType, &QComboBox::currentIndexChanged, this, [this](int aIndex) {
    if (fUpdating == 0 && aIndex >= 0 && aIndex < 6) ShowClass(kTypes[aIndex]);
  });
  for (QComboBox* box : {cbTagGlyph, cbTagLayer})
    connect(box, &QComboBox::activated, this, [box] { box->setFocus(Qt::OtherFocusReason); });
  // Starts in the state without a document: controls disabled, fields empty, vertical panel
  // hidden.
  SetData(nullptr);
}

// Defined here because TMetricRow is complete only in this file, and destroying fRows needs the
// complete type.
TGlyphPropertiesFrame::~TGlyphPropertiesFrame() = default;

// With no entry selected, as for glyphs of mixed classes, the answer is gotUnassigned. A caller
// that must tell the two apart has to look at the box's index.
TGlyphOpenTypeType TGlyphPropertiesFrame::OTType() const {
  const int index = cbGlyphType->currentIndex();
  return index >= 0 && index < 6 ? kTypes[index] : TGlyphOpenTypeType::gotUnassigned;
}

// The pointer leads into fRows, so it would dangle if rows were added or removed later. Null for a
// property that is not one of the six metrics; the three accessors below pass that null on.
const TGlyphPropertiesFrame::TMetricRow* TGlyphPropertiesFrame::Row(TGlyphProperty aProperty) const {
  for (const TMetricRow& row : fRows)
    if (row.Property == aProperty) return &row;
  return nullptr;
}

QLineEdit* TGlyphPropertiesFrame::MetricField(TGlyphProperty aProperty) const {
  const TMetricRow* row = Row(aProperty);
  return row != nullptr ? row->Field : nullptr;
}

QLabel* TGlyphPropertiesFrame::MetricLabel(TGlyphProperty aProperty) const {
  const TMetricRow* row = Row(aProperty);
  return row != nullptr ? row->Value : nullptr;
}

QAction* TGlyphPropertiesFrame::MetricIndicator(TGlyphProperty aProperty) const {
  const TMetricRow* row = Row(aProperty);
  return row != nullptr ? row->Indicator : nullptr;
}

// The reverse lookup, from a control to its metric. A null control or one that is no metric field
// gives gpUndefined.
TGlyphProperty TGlyphPropertiesFrame::MetricOf(const QWidget* aControl) const {
  for (const TMetricRow& row : fRows)
    if (aControl != nullptr && row.Field == aControl) return row.Property;
  return TGlyphProperty::gpUndefined;
}

// Entry 0 is aFirst, the choice for no tag, and the font's tags follow, so tag i sits at entry i +
// 1. A state that matches no entry leaves the index at -1 and is told by the placeholder, which a
// combo box shows only without a selection.
void TGlyphPropertiesFrame::FillTags(QComboBox* aBox, const TCombinedTag& aTag, const QString& aFirst) {
  aBox->clear();
  aBox->addItem(aFirst);
  TTrueTypeFontManager* manager = fActiveFormInfo != nullptr ? fActiveFormInfo->FontManager() : nullptr;
  if (manager != nullptr) {
    TTagSettings& tags = manager->FontContainer().Tags();
    for (int i = 0; i < tags.Count(); ++i) aBox->addItem(tags.Items(i)->TagDescription());
  }
  aBox->setPlaceholderText(QString());
  aBox->setCurrentIndex(-1);
  // Differing tags have no common index or type, so the rest of the tag's data is not looked at.
  if (aTag.fTag == TCombinedProperty::cpMultiple) {
    aBox->setPlaceholderText(Snippet("GlyphProperties.Multiple", "Multiple"));
    return;
  }
  switch (aTag.fTagType) {
    case TTagType::ttNone: aBox->setCurrentIndex(0); break;
    case TTagType::ttCustom: aBox->setPlaceholderText(Snippet("GlyphProperties.CustomTag", "Custom")); break;
    default: break;
  }
  // With three tags the box has four entries: tag index 2 selects entry 3, while a stale index 3
  // fails the test and the choice made above stays. A valid index wins over the tag type and
  // removes the placeholder.
  if (aTag.fTagIndex >= 0 && aTag.fTagIndex + 1 < aBox->count()) {
    aBox->setCurrentIndex(aTag.fTagIndex + 1);
    aBox->setPlaceholderText(QString());
  }
}

void TGlyphPropertiesFrame::ShowClass(TGlyphOpenTypeType aType) {
  // Relies on the constructor having installed a QFormLayout; with another layout type this cast
  // would be invalid.
  auto* form = static_cast<QFormLayout*>(layout());
  const TGlyphContainer* glyph = fGlyph;
  // In automatic mode the label shows the class calculated for the glyph, and for a ligature its
  // calculated component count in parentheses. The count cannot be edited, so its row is hidden.
  if (aType == TGlyphOpenTypeType::gotAuto) {
    cbGlyphType->setCurrentIndex(0);
    form->setRowVisible(seLigaCompCount, false);
    if (glyph == nullptr) {
      lblComponent->clear();
    } else if (glyph->OTTypeCalc() == TGlyphOpenTypeType::gotLigature) {
      lblComponent->setText(QStringLiteral("%1 (%2)").arg(TypeName(glyph->OTTypeCalc())).arg(glyph->LigaCompCountCalc()));
    } else {
      lblComponent->setText(TypeName(glyph->OTTypeCalc()));
    }
    return;
  }
  // Entry 0 is the automatic class, which shifts the others by one. This holds only while their
  // enum values follow kTypes: gotLigature is entry 3, so its value must be 2.
  cbGlyphType->setCurrentIndex(static_cast<int>(aType) + 1);
  const bool ligature = aType == TGlyphOpenTypeType::gotLigature;
  form->setRowVisible(seLigaCompCount, ligature);
  lblComponent->clear();
  if (ligature && glyph != nullptr) {
    // The calculated count appears only where it differs from the stored one: stored 2 and
    // calculated 3 show 2 in the box and (3) beside it.
    if (glyph->LigaCompCount() != glyph->LigaCompCountCalc())
      lblComponent->setText(QStringLiteral("(%1)").arg(glyph->LigaCompCountCalc()));
    seLigaCompCount->setValue(glyph->LigaCompCount());
  }
}

// Empties the values but leaves the enabled state to SetData. The edits emit change signals, so
// fGlyph should already be null for the checks to hide their icons.
void TGlyphPropertiesFrame::Clear() {
  edName->clear();
  edCodePoints->clear();
  lblUnicodeName->clear();
  cbGlyphType->setCurrentIndex(-1);
  cbGlyphType->setPlaceholderText(QString());
  lblComponent->clear();
  static_cast<QFormLayout*>(layout())->setRowVisible(seLigaCompCount, false);
  for (QComboBox* box : {cbTagGlyph, cbTagLayer}) {
    box->clear();
    box->setCurrentIndex(-1);
    box->setPlaceholderText(QString());
  }
  mmGlyphNote->clear();
  mmGlyphNote->setPlaceholderText(QString());
  lblGlyphNoteMultiple->hide();
  for (const TMetricRow& row : fRows) {
    row.Field->clear();
    row.Field->setPlaceholderText(QString());
    row.Indicator->setVisible(false);
    row.Value->setText(QStringLiteral("--"));
  }
}

void TGlyphPropertiesFrame::SetData(TActiveFormInfo* aActiveFormInfo) {
  // A counter, not a flag, so nested updates would end only with the outermost one. Every path
  // must reach the matching decrement, or the guarded handlers stay silent.
  ++fUpdating;
  fActiveFormInfo = aActiveFormInfo;
  TGlyphLayerNew* layer = aActiveFormInfo != nullptr ? aActiveFormInfo->Layer() : nullptr;
  TTrueTypeFontManager* manager = aActiveFormInfo != nullptr ? aActiveFormInfo->FontManager() : nullptr;
  const bool enabled = layer != nullptr;
  if (isEnabled() != enabled) setEnabled(enabled);
  // Enabling the frame alone is not enough: a metric field that an earlier call disabled by itself
  // stays disabled in Qt until it is enabled again. The second loop reaches the vertical fields,
  // which are not direct children.
  for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
    if (w->isEnabled() != enabled) w->setEnabled(enabled);
  for (QWidget* w : pnlVertMet->findChildren<QWidget*>())
    if (w->isEnabled() != enabled) w->setEnabled(enabled);
  // Has to be reset by hand, since CheckCodePoints does nothing during loading. A conflict is
  // therefore reported only once the text is edited.
  ShowProblem(CodePointsIndicator, QString());
  fGlyph = layer != nullptr && aActiveFormInfo != nullptr ? aActiveFormInfo->SelectedGlyph() : nullptr;
  fCombined.Init();
  if (fGlyph != nullptr && manager != nullptr) {
    TFontContainer& font = manager->FontContainer();
    // Name, code points and Unicode name come from the one selected glyph, while class, tags, note
    // and metrics come from the values combined below.
    edName->setText(fGlyph->Name());
    edCodePoints->setText(fGlyph->CodePoints().ToStringEx(true));
    const int32_t first = FirstCodePoint(edCodePoints->text());
    const QString description =
        UnicodeNames != nullptr ? UnicodeNames->GetCharacterDescription(first, font.IsSymbol()) : QString();
    lblUnicodeName->setText(fGlyph->ReleaseName() + QStringLiteral(" - ") + description);
    fCombined = TGlyphPropertiesCommands(*manager).CalcCombinedGlyphProperties();
    const QString multiple = Snippet("GlyphProperties.Multiple", "Multiple");
    if (fCombined.fCombinedOTType == TCombinedProperty::cpMultiple) {
      cbGlyphType->setCurrentIndex(-1);
      cbGlyphType->setPlaceholderText(multiple);
      lblComponent->clear();
      static_cast<QFormLayout*>(layout())->setRowVisible(seLigaCompCount, false);
    } else {
      // Removes the Multiple text a previous mixed selection may have left.
      cbGlyphType->setPlaceholderText(QString());
      ShowClass(fCombined.fOTType);
    }
    FillTags(cbTagGlyph, fCombined.fTagGlyph, Snippet("GlyphProperties.NoGlyphTag", "No Glyph Tag"));
    FillTags(cbTagLayer, fCombined.fTagLayer, Snippet("GlyphProperties.NoLayerTag", "No Layer Tag"));
    // An empty note and differing notes both leave the text box blank; the label beside it tells
    // them apart.
    const bool noteMultiple = fCombined.fNote.fCombined == TCombinedProperty::cpMultiple;
    mmGlyphNote->setPlainText(noteMultiple ? QString() : fCombined.fNote.fValue);
    lblGlyphNoteMultiple->setVisible(noteMultiple);
    // Qt shows the special text at the minimum value. Without this reset, a text left from a mixed
    // selection would stand in for 0 once the minimum is back at 0.
    seLigaCompCount->setSpecialValueText(QString());
    if (fCombined.fOTType == TGlyphOpenTypeType::gotLigature && fCombined.fOTComp.fCombined == TCombinedProperty::cpMultiple) {
      // Below the range, the box shows the special text in place of a number.
      seLigaCompCount->setMinimum(-1);
      seLigaCompCount->setSpecialValueText(multiple);
      seLigaCompCount->setValue(-1);
    } else {
      // Also lifts a value of -1, left from a mixed selection, to 0.
      seLigaCompCount->setMinimum(0);
    }
    const bool interpolated =
        HasCombinedValue(fCombined.fInterpolated.fCombined) && fCombined.fInterpolated.fValue;
    TGlyphLayerNew* edit = aActiveFormInfo->EditLayer();
    // A smart layer being edited supplies the metrics itself. It is tested first below, so its
    // fields stay editable even where the combined values count as interpolated.
    const bool smart = edit != nullptr && edit->LayerKind() == TGlyphLayerKind::glkSmart;
    const TGlyphLayerNew& source = smart ? *edit : *layer;
    const QString interpolatedText = Snippet("GlyphProperties.Interpolated", "Interpolated");
    for (const TMetricRow& row : fRows) {
      const TCombinedPairStringInteger& pair = fCombined.*row.Combined;
      row.Value->setText(MetricValueText(source, row.Property));
      row.Field->setPlaceholderText(QString());
      if (smart) {
        row.Field->setEnabled(true);
        row.Field->setText(MetricValueText(source, row.Property));
      } else if (interpolated) {
        row.Field->setEnabled(false);
        row.Field->setText(interpolatedText);
      } else if (pair.fCombined == TCombinedProperty::cpNone) {
        row.Field->setEnabled(false);
        row.Field->clear();
        row.Value->setText(QStringLiteral("--"));
      } else {
        row.Field->setEnabled(true);
        // Both levels have to differ. Where the pairs differ but their strings agree, the common
        // string is shown and can be edited.
        if (pair.fCombined == TCombinedProperty::cpMultiple && pair.fValStr.fCombined == TCombinedProperty::cpMultiple) {
          row.Field->clear();
          row.Field->setPlaceholderText(multiple);
        } else {
          row.Field->setText(pair.fValStr.fValue);
        }
      }
      // Expressions are checked on master layers only; for any other layer kind the cast gives
      // null and the warning stays hidden.
      row.Indicator->setVisible(dynamic_cast<TGlyphLayerMaster*>(layer) != nullptr &&
                                !layer->Metrics().ExpressionValid(row.Destination));
    }
  } else {
    // The glyph may be set while the manager is missing. Dropping it first makes the signals from
    // Clear find no glyph to check.
    fGlyph = nullptr;
    Clear();
  }
  pnlVertMet->setVisible(manager != nullptr && manager->FontContainer().IncludesVertical());
  --fUpdating;
  // Needed even though setText triggers the check: an unchanged text emits no signal, so moving to
  // another glyph with the same name would keep the old result.
  CheckName();
}

void TGlyphPropertiesFrame::CheckName() {
  if (fGlyph == nullptr || fActiveFormInfo == nullptr || fActiveFormInfo->FontManager() == nullptr) {
    ShowProblem(NameIndicator, QString());
    return;
  }
  const QString text = edName->text();
  QString message;
  if (text.isEmpty()) {
    message = Snippet("GlyphProperties.NameEmpty", "Glyph name should not be empty");
  } else if (text.contains(QLatin1Char('"'))) {
    message = Snippet("GlyphProperties.NameQuotes", "Double quotation marks are not allowed in the glyph name");
  } else {
    // The found glyph's index replaces %d in the localized text, so a clash with glyph 12 ends in
    // "glyph 12". The name is trimmed for the lookup, so spaces around it do not hide a clash.
    TGlyphContainer* other = nullptr;
    if (fActiveFormInfo->FontManager()->FontContainer().GlyphByNameEx(Trim(text), fGlyph, other) && other != nullptr)
      message = Snippet("GlyphProperties.NameUsedByGlyph", "This name is also used by glyph %d")
                    .replace(QStringLiteral("%d"), QString::number(other->GlyphIndex()));
  }
  ShowProblem(NameIndicator, message);
}

void TGlyphPropertiesFrame::CheckCodePoints() {
  if (fUpdating > 0) return;
  if (fGlyph == nullptr || fActiveFormInfo == nullptr || fActiveFormInfo->FontManager() == nullptr) {
    ShowProblem(CodePointsIndicator, QString());
    return;
  }
  TFontContainer& font = fActiveFormInfo->FontManager()->FontContainer();
  TCharacterSelection selection;
  try {
    // The throwing variant is used here because its message goes into the tooltip. Removing
    // duplicates keeps a code point typed twice from being counted as two conflicts.
    selection.AssignCharactersEx(edCodePoints->text());
    selection.SortAndRemoveDuplicates();
  } catch (const ECharacterSelectionException& e) {
    ShowProblem(CodePointsIndicator, e.Message());
    return;
  } catch (const std::exception&) {
    ShowProblem(CodePointsIndicator, QStringLiteral("Invalid code-point(s)"));
    return;
  }
  std::vector<std::pair<int32_t, int32_t>> taken;
  for (int32_t i = 0; i < selection.Count(); ++i) {
    const int32_t owner = font.GlyphIndexByCodepoint(selection.Items(i));
    // A negative owner means that no glyph has the code point, and one the glyph already owns is
    // no conflict. With A on this glyph and B on another, only B is collected.
    if (owner >= 0 && owner != fGlyph->GlyphIndex()) taken.emplace_back(selection.Items(i), owner);
  }
  QString message;
  // One conflict names the code point and its glyph; several give only their number, to keep the
  // tooltip short.
  if (taken.size() == 1) {
    message = QStringLiteral("Code-point (%1) is already mapped to glyph (%2).")
                  .arg(FormatIntegerAsCodePoint(taken[0].first), font.Items(taken[0].second)->DisplayName());
  } else if (taken.size() > 1) {
    message = QString::number(taken.size()) + QStringLiteral(" code-points are already mapped to other glyphs.");
  }
  ShowProblem(CodePointsIndicator, message);
}

void TGlyphPropertiesFrame::SelectCodepoint() {
  if (fGlyph == nullptr || fActiveFormInfo == nullptr || fActiveFormInfo->FontManager() == nullptr) return;
  TTrueTypeFontManager& manager = *fActiveFormInfo->FontManager();
  TAddCharacterToGlyphIndexMappingForm form(window());
  // The dialog opens on the glyph's first code point, or on -1 when the field is empty or
  // unparsable. It must be set before Initialize.
  form.SelectedCharacter = FirstCodePoint(edCodePoints->text());
  form.Initialize(&manager.FontContainer());
  if (form.exec() != QDialog::Accepted) return;
  // Finalize comes before the result is read. A negative character after it means nothing was
  // chosen, and the glyph keeps its code points.
  form.Finalize();
  if (form.SelectedCharacter < 0) return;
  // The command gets only the new text, not the glyph, so the tracker's selection has to be
  // brought in line first.
  fActiveFormInfo->SyncSelectedGlyph();
  // The one character in place of every code point the glyph had.
  TGlyphListCommands(manager).ActionGlyphCodepointsChange(FormatIntegerAsCodePoint(form.SelectedCharacter));
}

void TGlyphPropertiesFrame::ChooseTagColor() {
  if (fActiveFormInfo == nullptr || fActiveFormInfo->FontManager() == nullptr) return;
  // The color shown at first; after an accepted dialog the same variable is read for the tag.
  // Cancelling leaves the tags alone.
  QColor color(0x00, 0x00, 0x80);  // navy
  if (!ExecuteColorDialog(*ColorDialog1, color)) return;
  TTrueTypeFontManager* manager = fActiveFormInfo->FontManager();
  const bool font = fActiveFormInfo->ActiveForm() == TActiveForm::tafFont;
  fActiveFormInfo->SyncActiveSelection();
  // From the font window the color goes to the glyphs, from any other window to the active layer.
  // The alpha is always opaque, so transparency picked in the dialog has no effect.
  TGlyphListCommands(*manager).ActionGlyphTagCustom(
      ColorToOpaqueAlphaColor(MakeRGB(color.red(), color.green(), color.blue())),
      font ? TSelectionTarget::stGlyphs : TSelectionTarget::stActiveLayer);
}

}  // namespace qm
