/*
 * Builds and runs four pages of the designer form: optical size, stylistic set names, character
 * variant names with code points, and variation conditions with substitutions. The tree's
 * notifications enter through FeatureChanged and VariationChanged, which pick the page and fill it
 * from fFeatureSet; each edit then goes from a dialog or box into the record and on into its row.
 * Rows keep raw pointers to records they don't own, so the name, condition and substitution
 * handlers check a row with LiveName, LiveVariation or LiveRow before using its object.
 * fActiveCharacterVariant and fActiveVariation hold the slot and variation being shown, and must
 * be set before their lists are filled.
 */
#include "designer/featureparampages.h"

#include <QDoubleSpinBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "designer/designer.texts.h"
#include "designer/featureparamnamefrms.h"
#include "designer/featuresframe.h"
#include "designer/featuretree.h"
#include "designer/opentypedesignerfrm.h"
#include "designer/variationconditionfrms.h"
#include "document/fontcontainer.h"
#include "fontdata/characterunit.h"
#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.languages.h"
#include "fontdata/namedatatypes.h"
#include "fontdata/otspec.features.h"
#include "foundation/gui/utils.dialogs.h"
#include "foundation/utils.numbers.h"
#include "layout/featureset.featureparams.h"
#include "layout/featureset.h"
#include "layout/featureset.helpers.h"
#include "layout/featureset.scripts.h"
#include "layout/featureset.variations.h"
#include "variations/variations.axes.h"

namespace qm {

namespace {

// Data roles on column 0 of a row. This one holds a plain pointer to the record, condition or
// substitution shown; the row doesn't own it, and it can outlive the object.
constexpr int kRowObject = Qt::UserRole;
// Copies of the record's key, taken when the row is made. LiveName compares them with the record
// to notice a different object at the same address, and the label rows use the language alone as
// their key.
constexpr int kRowLanguage = Qt::UserRole + 1;
constexpr int kRowNameId = Qt::UserRole + 2;

// Rows that sort by caption in natural order (digits as numbers), ordinal on a tie.
class TNaturalRow : public QTreeWidgetItem {
 public:
  using QTreeWidgetItem::QTreeWidgetItem;
  // Qt calls this when it places a row, so "Stylistic Set 2" comes before "Stylistic Set 10",
  // which a plain text comparison would reverse. An item outside a tree has no sort column and
  // falls back to the first.
  bool operator<(const QTreeWidgetItem& aOther) const override {
    const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
    int order = NaturalCompareStr(text(column), aOther.text(column));
    if (order == 0) order = QString::compare(text(column), aOther.text(column));
    return order < 0;
  }
};

// The list sorts itself by column 0, and with header sections not clickable the user can't change
// that. A row's position is therefore its sorted place, not its index in the model: rows must be
// matched to objects through their data roles, not by position.
QTreeWidget* MakeReportList(QWidget* aParent, const char* aName, const QStringList& aColumns) {
  auto* list = new QTreeWidget(aParent);
  list->setObjectName(QString::fromLatin1(aName));
  list->setColumnCount(int(aColumns.size()));
  list->setHeaderLabels(aColumns);
  list->setRootIsDecorated(false);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setSortingEnabled(true);
  list->sortByColumn(0, Qt::AscendingOrder);
  list->header()->setSortIndicatorShown(false);
  list->header()->setSectionsClickable(false);
  return list;
}

QPushButton* MakeButton(QWidget* aParent, const char* aName, const char* aCaption) {
  auto* button = new QPushButton(QString::fromLatin1(aCaption), aParent);
  button->setObjectName(QString::fromLatin1(aName));
  // Push buttons inside a QDialog are auto-default, so without this Enter in one of the page's
  // fields could press Add or Delete.
  button->setAutoDefault(false);
  return button;
}

// A list with its Add, Modify and Delete column to the right.
QWidget* ListWithButtons(QWidget* aParent, QTreeWidget* aList, QPushButton*& aAdd, QPushButton*& aModify,
                         QPushButton*& aDelete, const char* aPrefix) {
  // The three buttons are handed back through the reference parameters, so the caller's members
  // are only usable after this returns. Object names are the prefix plus a suffix: "btnFPSS" gives
  // btnFPSSAdd, btnFPSSModify and btnFPSSDelete.
  auto* box = new QWidget(aParent);
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  aList->setParent(box);
  row->addWidget(aList, 1);
  auto* buttons = new QVBoxLayout;
  const QByteArray prefix(aPrefix);
  aAdd = MakeButton(box, (prefix + "Add").constData(), "&Add...");
  aModify = MakeButton(box, (prefix + "Modify").constData(), "&Modify...");
  aDelete = MakeButton(box, (prefix + "Delete").constData(), "&Delete");
  buttons->addWidget(aAdd);
  buttons->addWidget(aModify);
  buttons->addWidget(aDelete);
  buttons->addStretch(1);
  row->addLayout(buttons);
  return box;
}

QWidget* MakePage(QWidget* aParent, const char* aName) {
  auto* page = new QWidget(aParent);
  page->setObjectName(QString::fromLatin1(aName));
  return page;
}

QDoubleSpinBox* MakePointBox(QWidget* aParent, const char* aName) {
  auto* box = new QDoubleSpinBox(aParent);
  box->setObjectName(QString::fromLatin1(aName));
  // One decimal matches the stored unit of a tenth of a point, so a value within the stored range
  // survives the trip through the box unchanged.
  box->setDecimals(1);
  box->setSingleStep(0.1);
  // Out-of-range values must reach the store step, which limits them.
  box->setRange(-99999.9, 99999.9);
  return box;
}

// Tenths of a point, rounded, within 16 bits.
int32_t Tenths(double aPoints) { return int32_t(std::nearbyint(aPoints * 10.0)); }

// Limits instead of wrapping: 7000.0 points are 70000 tenths and become 65535, where a bare cast
// would give 4464; a negative size becomes 0. aMax must lie between 0 and 65535.
uint16_t Clamp16(int32_t aValue, int32_t aMax) { return uint16_t(std::clamp(aValue, 0, aMax)); }

// The row before a deleted position, the first row when the first went.
void SelectAfterDelete(QTreeWidget* aList, int aDeleted) {
  // aDeleted is the position the row had before it was removed. Deleting row 3 selects row 2;
  // deleting row 0 selects the new row 0, which was the second. An emptied list has nothing to
  // select.
  if (aList->topLevelItemCount() == 0) return;
  QTreeWidgetItem* row = aList->topLevelItem(std::max(0, aDeleted - 1));
  aList->setCurrentItem(row);
  row->setSelected(true);
}

void SelectRow(QTreeWidget* aList, QTreeWidgetItem* aRow) {
  // topLevelItem(0) answers null for an empty list, so SelectFirstRow depends on this check.
  if (!aRow) return;
  aList->setCurrentItem(aRow);
  aRow->setSelected(true);
}

// Selects the first row, with every column but the last as wide as its texts.
void SelectFirstRow(QTreeWidget* aList) {
  // The last column is left out because a tree view's header stretches its last section by
  // default. With three columns the loop sizes columns 0 and 1.
  for (int c = 0; c + 1 < aList->columnCount(); ++c) aList->resizeColumnToContents(c);
  SelectRow(aList, aList->topLevelItem(0));
}

QTreeWidgetItem* SelectedRow(const QTreeWidget* aList) {
  // The lists use single selection, so there is at most one entry; null means that nothing is
  // selected, and the handlers accept that.
  const QList<QTreeWidgetItem*> rows = aList->selectedItems();
  return rows.isEmpty() ? nullptr : rows.first();
}

bool HasSelection(const QTreeWidget* aList) { return SelectedRow(aList) != nullptr; }

// Takes a row out of its list and answers its position.
int DeleteRow(QTreeWidget* aList, QTreeWidgetItem* aRow) {
  // The position has to be read before the row is taken out. takeTopLevelItem passes ownership to
  // the caller, hence the delete, and aRow is invalid afterwards.
  const int index = aList->indexOfTopLevelItem(aRow);
  delete aList->takeTopLevelItem(index);
  return index;
}

}  // namespace

// Null for a null row and for a row without an object, such as those of the label, tooltip and
// sample list. The pointer is stored untyped, so the row must come from a list filled by
// AddNameRow. The result may point to a freed record: pass it through LiveName before reading it.
TNameInfo* NameOfRow(const QTreeWidgetItem* aRow) {
  return aRow ? static_cast<TNameInfo*>(aRow->data(0, kRowObject).value<void*>()) : nullptr;
}
// Only for rows written by SetConditionRow. Until LiveRow has accepted the row, the result may be
// compared but not dereferenced.
TVarCondition* ConditionOfRow(const QTreeWidgetItem* aRow) {
  return aRow ? static_cast<TVarCondition*>(aRow->data(0, kRowObject).value<void*>()) : nullptr;
}
// The counterpart for rows written by SetSubstitutionRow, with the same limit on use.
TVarFeatureSubstitution* SubstitutionOfRow(const QTreeWidgetItem* aRow) {
  return aRow ? static_cast<TVarFeatureSubstitution*>(aRow->data(0, kRowObject).value<void*>()) : nullptr;
}

// Being a QObject child of the form, this object is destroyed with it. The container and the
// feature set are kept as plain pointers and used without null checks, so both must stay valid as
// long as the pages are in use.
TFeatureParamPages::TFeatureParamPages(TOpenTypeDesignerForm* aForm, TFontContainer* aFontContainer,
                                       TOpenTypeFeatureSet* aFeatureSet)
    : QObject(aForm), fForm(aForm), fFontContainer(aFontContainer), fFeatureSet(aFeatureSet) {
  BuildSizePage();
  BuildStylisticSetPage();
  BuildCharacterVariantPage();
  BuildVariationPage();
  // These two walk the lists and buttons of all pages, so they can run only after the four Build
  // calls have created them.
  UpdateFeatureParamButtons();
  UpdateVariationButtons();
}

// ---- building

void TFeatureParamPages::BuildSizePage() {
  tsFPSZ = MakePage(fForm, "tsFPSZ");
  auto* rows = new QVBoxLayout(tsFPSZ);
  auto* group = new QGroupBox(QStringLiteral(" Feature Parameters - Optical Size - Size Information "), tsFPSZ);
  rows->addWidget(group);
  auto* groupRows = new QVBoxLayout(group);
  auto* values = new QFormLayout;
  values->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
  seFPSZDesignSize = MakePointBox(group, "seFPSZDesignSize");
  seFPSZSubfamilyValue = new QSpinBox(group);
  seFPSZSubfamilyValue->setObjectName(QStringLiteral("seFPSZSubfamilyValue"));
  // Unlike the point boxes, this one limits input while it is typed: the value is a plain 16-bit
  // number without scaling.
  seFPSZSubfamilyValue->setRange(0, 65535);
  seFPSZRangeStartAfter = MakePointBox(group, "seFPSZRangeStartAfter");
  seFPSZRangeEndAt = MakePointBox(group, "seFPSZRangeEndAt");
  values->addRow(QStringLiteral("Design Size"), seFPSZDesignSize);
  values->addRow(QStringLiteral("Subfamily Value"), seFPSZSubfamilyValue);
  values->addRow(QStringLiteral("Range Start After"), seFPSZRangeStartAfter);
  values->addRow(QStringLiteral("Range End At"), seFPSZRangeEndAt);
  groupRows->addLayout(values);
  lvFPSizeNamingFields =
      MakeReportList(group, "lvFPSizeNamingFields", {QStringLiteral("Language ID"), QStringLiteral("Content")});
  groupRows->addWidget(
      ListWithButtons(group, lvFPSizeNamingFields, btnFPSizeAdd, btnFPSizeModify, btnFPSizeDelete, "btnFPSize"), 1);

  // valueChanged also fires when code calls setValue, not just on user input. SizeValueChanged
  // therefore has to tell the two apart through the form's updating state.
  for (QDoubleSpinBox* box : {seFPSZDesignSize, seFPSZRangeStartAfter, seFPSZRangeEndAt})
    connect(box, &QDoubleSpinBox::valueChanged, this, [this] { SizeValueChanged(); });
  connect(seFPSZSubfamilyValue, &QSpinBox::valueChanged, this, [this] { SizeValueChanged(); });
  connect(lvFPSizeNamingFields, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateFeatureParamButtons(); });
  // A double click doesn't pass the clicked row on; the handler asks the list for its selection,
  // as the Modify button does. With nothing selected LiveName answers null and nothing happens.
  connect(lvFPSizeNamingFields, &QTreeWidget::itemDoubleClicked, this, [this] { ModifyOpticalSizeName(); });
  connect(btnFPSizeAdd, &QPushButton::clicked, this, [this] { AddOpticalSizeName(); });
  connect(btnFPSizeModify, &QPushButton::clicked, this, [this] { ModifyOpticalSizeName(); });
  connect(btnFPSizeDelete, &QPushButton::clicked, this, [this] { DeleteOpticalSizeName(); });
}

void TFeatureParamPages::BuildStylisticSetPage() {
  tsFPSS = MakePage(fForm, "tsFPSS");
  auto* rows = new QVBoxLayout(tsFPSS);
  auto* group = new QGroupBox(QStringLiteral(" Feature Parameters - Stylistic Sets - Descriptive Names "), tsFPSS);
  rows->addWidget(group);
  auto* groupRows = new QVBoxLayout(group);
  // The column order is shared with AddNameRow, which puts a caption in column 0, the language in
  // 1 and the text in 2. ModifyStylisticSetName writes column 2 directly, so moving a column means
  // changing all three places.
  lvFPSSNamingFields =
      MakeReportList(group, "lvFPSSNamingFields",
                     {QStringLiteral("Stylistic Set"), QStringLiteral("Language ID"), QStringLiteral("Content")});
  groupRows->addWidget(ListWithButtons(group, lvFPSSNamingFields, btnFPSSAdd, btnFPSSModify, btnFPSSDelete, "btnFPSS"));
  connect(lvFPSSNamingFields, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateFeatureParamButtons(); });
  connect(lvFPSSNamingFields, &QTreeWidget::itemDoubleClicked, this, [this] { ModifyStylisticSetName(); });
  connect(btnFPSSAdd, &QPushButton::clicked, this, [this] { AddStylisticSetName(); });
  connect(btnFPSSModify, &QPushButton::clicked, this, [this] { ModifyStylisticSetName(); });
  connect(btnFPSSDelete, &QPushButton::clicked, this, [this] { DeleteStylisticSetName(); });
}

void TFeatureParamPages::BuildCharacterVariantPage() {
  tsFPCV = MakePage(fForm, "tsFPCV");
  auto* rows = new QVBoxLayout(tsFPCV);
  auto* group = new QGroupBox(
      QStringLiteral(" Feature Parameters - Character Variant - Descriptive Names and Code-points "), tsFPCV);
  rows->addWidget(group);
  auto* groupRows = new QVBoxLayout(group);
  // Columns 1 to 3 are in the order of the name IDs from cvname::Label to cvname::SampleText,
  // because the fill, add and modify code uses the name ID itself as the column number.
  lvFPCVNamingFieldsLabelTooltipSample =
      MakeReportList(group, "lvFPCVNamingFieldsLabelTooltipSample",
                     {QStringLiteral("Language ID"), QStringLiteral("Descriptive Label"), QStringLiteral("Tooltip"),
                      QStringLiteral("Sample Text")});
  groupRows->addWidget(ListWithButtons(group, lvFPCVNamingFieldsLabelTooltipSample, btnFPCVLTSAdd, btnFPCVLTSModify,
                                       btnFPCVLTSDelete, "btnFPCVLTS"));
  lvFPCVNamingFieldsVariants =
      MakeReportList(group, "lvFPCVNamingFieldsVariants",
                     {QStringLiteral("Variant"), QStringLiteral("Language ID"), QStringLiteral("Variant Label")});
  groupRows->addWidget(ListWithButtons(group, lvFPCVNamingFieldsVariants, btnFPCVVarAdd, btnFPCVVarModify,
                                       btnFPCVVarDelete, "btnFPCVVar"));
  groupRows->addWidget(
      new QLabel(QStringLiteral("Character code-points for which this feature provides glyph variants:"), group));
  auto* codes = new QHBoxLayout;
  edFPCVCodepoints = new QLineEdit(group);
  edFPCVCodepoints->setObjectName(QStringLiteral("edFPCVCodepoints"));
  // Leaving the edit is caught as a FocusOut event in eventFilter, which stores the code points.
  // Without the filter, typed text would be stored only by the validate button or a call of
  // StoreCharacterVariantCodepoints.
  edFPCVCodepoints->installEventFilter(this);
  btnValidateCodepoints = new QToolButton(group);
  btnValidateCodepoints->setObjectName(QStringLiteral("btnValidateCodepoints"));
  btnValidateCodepoints->setText(QStringLiteral("..."));
  btnValidateCodepoints->setToolTip(QStringLiteral("Validate and clean-up code-points"));
  codes->addWidget(edFPCVCodepoints, 1);
  codes->addWidget(btnValidateCodepoints);
  groupRows->addLayout(codes);

  // Both lists share one handler, since UpdateFeatureParamButtons works out the state of every
  // name list each time.
  for (QTreeWidget* list : {lvFPCVNamingFieldsLabelTooltipSample, lvFPCVNamingFieldsVariants})
    connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateFeatureParamButtons(); });
  connect(lvFPCVNamingFieldsLabelTooltipSample, &QTreeWidget::itemDoubleClicked, this,
          [this] { ModifyCharacterVariantLabels(); });
  connect(lvFPCVNamingFieldsVariants, &QTreeWidget::itemDoubleClicked, this, [this] { ModifyCharacterVariantName(); });
  connect(btnFPCVLTSAdd, &QPushButton::clicked, this, [this] { AddCharacterVariantLabels(); });
  connect(btnFPCVLTSModify, &QPushButton::clicked, this, [this] { ModifyCharacterVariantLabels(); });
  connect(btnFPCVLTSDelete, &QPushButton::clicked, this, [this] { DeleteCharacterVariantLabels(); });
  connect(btnFPCVVarAdd, &QPushButton::clicked, this, [this] { AddCharacterVariantName(); });
  connect(btnFPCVVarModify, &QPushButton::clicked, this, [this] { ModifyCharacterVariantName(); });
  connect(btnFPCVVarDelete, &QPushButton::clicked, this, [this] { DeleteCharacterVariantName(); });
  connect(btnValidateCodepoints, &QToolButton::clicked, this, [this] { btnValidateCodepointsClick(); });
}

void TFeatureParamPages::BuildVariationPage() {
  tsVariations = MakePage(fForm, "tsVariations");
  auto* rows = new QVBoxLayout(tsVariations);
  auto* conditions = new QGroupBox(QStringLiteral(" Variation Conditions "), tsVariations);
  auto* conditionRows = new QVBoxLayout(conditions);
  // LiveRow compares these columns with the texts the object would give now, so whatever is shown
  // here also counts in deciding whether a row is still current.
  lvVariationConditions =
      MakeReportList(conditions, "lvVariationConditions",
                     {QStringLiteral("Axis"), QStringLiteral("Min Value"), QStringLiteral("Max Value")});
  conditionRows->addWidget(ListWithButtons(conditions, lvVariationConditions, btnVarConditionsAdd,
                                           btnVarConditionsModify, btnVarConditionsDelete, "btnVarConditions"));
  auto* substitutions = new QGroupBox(QStringLiteral(" Variation Feature Substitutions  "), tsVariations);
  auto* substitutionRows = new QVBoxLayout(substitutions);
  lvVariationSubstitutions = MakeReportList(substitutions, "lvVariationSubstitutions",
                                            {QStringLiteral("Feature From"), QStringLiteral("Feature To")});
  substitutionRows->addWidget(ListWithButtons(substitutions, lvVariationSubstitutions, btnVarSubstitutionsAdd,
                                              btnVarSubstitutionsModify, btnVarSubstitutionsDelete,
                                              "btnVarSubstitutions"));
  rows->addWidget(conditions);
  rows->addWidget(substitutions);

  for (QTreeWidget* list : {lvVariationConditions, lvVariationSubstitutions})
    connect(list, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateVariationButtons(); });
  connect(lvVariationConditions, &QTreeWidget::itemDoubleClicked, this, [this] { ModifyVariationCondition(); });
  connect(lvVariationSubstitutions, &QTreeWidget::itemDoubleClicked, this, [this] { ModifyVariationSubstitution(); });
  connect(btnVarConditionsAdd, &QPushButton::clicked, this, [this] { AddVariationCondition(); });
  connect(btnVarConditionsModify, &QPushButton::clicked, this, [this] { ModifyVariationCondition(); });
  connect(btnVarConditionsDelete, &QPushButton::clicked, this, [this] { DeleteVariationCondition(); });
  connect(btnVarSubstitutionsAdd, &QPushButton::clicked, this, [this] { AddVariationSubstitution(); });
  connect(btnVarSubstitutionsModify, &QPushButton::clicked, this, [this] { ModifyVariationSubstitution(); });
  connect(btnVarSubstitutionsDelete, &QPushButton::clicked, this, [this] { DeleteVariationSubstitution(); });
}

bool TFeatureParamPages::eventFilter(QObject* aWatched, QEvent* aEvent) {
  // A filter sees the event before the edit does. The base class's answer is returned so that the
  // edit still gets its own FocusOut; answering true would swallow it. Losing the window's
  // activation also sends FocusOut, so the handler has to stand being run repeatedly.
  if (aWatched == edFPCVCodepoints && aEvent->type() == QEvent::FocusOut) edFPCVCodepointsExit();
  return QObject::eventFilter(aWatched, aEvent);
}

// ---- the tree's notifications

void TFeatureParamPages::FeatureChanged(QObject*, TOpenTypeFeature* aFeature) {
  // The page follows from the feature's tag alone. A null feature gives the undefined group and
  // variant -1, and so ends in the last branch with the visual designer.
  QStackedWidget* pages = fForm->pcMain;
  const TFeatureParamGroup group = aFeature ? FeatureParamGroup(aFeature->Tag()) : TFeatureParamGroup::fpgUndefined;
  // cv00 has no slot: it shows the visual designer like any other tag.
  const int variant = aFeature ? aFeature->Tag().TagIndex() : -1;
  if (group == TFeatureParamGroup::fpgOpticalSize) {
    pages->setCurrentIndex(dmpFPSZ);
    const TFeatureParamOpticalSize& size = fFeatureSet->FeatureParams().OTLFFeatureParamOpticalSize();
    // The boxes' change handlers ignore the filling.
    fForm->BeginUpdateFeature();
    // Without the update bracket the first setValue would run StoreOpticalSizeParams, which writes
    // all four boxes. The other three would still hold old values and overwrite the record before
    // it is read here. Dividing by 10.0 keeps the fraction: 125 shows as 12.5.
    seFPSZDesignSize->setValue(size.DesignSize / 10.0);
    seFPSZSubfamilyValue->setValue(size.SubfamilyValue);
    seFPSZRangeStartAfter->setValue(size.RangeStartAfter / 10.0);
    seFPSZRangeEndAt->setValue(size.RangeEndAt / 10.0);
    fForm->EndUpdateFeature();
    FillOpticalSizeNames();
    UpdateFeatureParamButtons();
  } else if (group == TFeatureParamGroup::fpgStylisticSet) {
    pages->setCurrentIndex(dmpFPSS);
    FillStylisticSetNames();
    UpdateFeatureParamButtons();
  } else if (group == TFeatureParamGroup::fpgCharacterVariants && variant >= 1 &&
             variant <= TFeatureParamCharacterVariants::VariantCount) {
    pages->setCurrentIndex(dmpFPCV);
    // Between the new slot pointer and the new text, the edit still shows the previous slot's code
    // points. edFPCVCodepointsExit does nothing during an update, so a focus change at this moment
    // can't store them in the wrong slot.
    fForm->BeginUpdateFeature();
    // Tags count from 1 and slots from 0: variant 1 uses Items(0). The pointer stays set when
    // another page is shown later, and is replaced by the next character variant chosen.
    fActiveCharacterVariant = &fFeatureSet->FeatureParams().OTLFFeatureParamCharacterVariants().Items(variant - 1);
    ShowCharacterVariantCodepoints();
    fForm->EndUpdateFeature();
    FillCharacterVariantLists();
    UpdateFeatureParamButtons();
  } else {
    pages->setCurrentIndex(dmpDesign);
  }
  // Done for every branch, because the frame's actions have to follow the selection whichever page
  // is shown.
  fForm->FeaturesFrame1->FeaturesUpdateActions();
}

void TFeatureParamPages::VariationChanged(QObject*, TOpenTypeFeatureVariation* aVariation) {
  if (aVariation) {
    fForm->pcMain->setCurrentIndex(dmpVariations);
    // Set before filling, since both fill methods read their objects through this pointer. A null
    // notification leaves the old pointer in place; LiveVariation decides later whether it can
    // still be used.
    fActiveVariation = aVariation;
    FillVariationLists();
    UpdateVariationButtons();
  } else {
    fForm->pcMain->setCurrentIndex(dmpDesign);
  }
  fForm->FeaturesFrame1->FeaturesUpdateActions();
}

// ---- rows of a replaced set

// The code editor replaces the copy's contents under a shown page: a row
// whose object is gone refills its list instead of acting on it.
TNameInfo* TFeatureParamPages::LiveName(QTreeWidgetItem* aRow, const TNameInfoList& aNames,
                                        void (TFeatureParamPages::*aRefill)()) {
  // The pointer is only compared until a record in aNames is found at the same address; the &&
  // then lets its key be read. Reversing that order would read freed memory after a replacement. A
  // null row or a row without an object answers null without a refill.
  TNameInfo* record = NameOfRow(aRow);
  if (!record) return nullptr;
  // A new record may sit at a freed one's address: its key must match too.
  for (int i = 0; i < aNames.Count(); ++i)
    if (aNames.Get(i) == record && record->LanguageID == aRow->data(0, kRowLanguage).toInt() &&
        record->NameID == aRow->data(0, kRowNameId).toInt())
      return record;
  (this->*aRefill)();
  // The refill has cleared the list, so aRow is deleted by now. Callers must stop on null and not
  // touch their row again.
  UpdateFeatureParamButtons();
  return nullptr;
}

// Must be called before fActiveVariation is used in a handler. When the variation is no longer in
// the set, both lists are emptied, which deletes their rows, and the visual designer is shown.
bool TFeatureParamPages::LiveVariation() {
  if (fActiveVariation && fFeatureSet->Variations().Contains(fActiveVariation)) return true;
  // Dropped before the buttons are updated, because the two Add buttons are enabled by this
  // pointer being non-null.
  fActiveVariation = nullptr;
  lvVariationConditions->clear();
  lvVariationSubstitutions->clear();
  UpdateVariationButtons();
  fForm->pcMain->setCurrentIndex(dmpDesign);
  return false;
}

// aContained tells whether the object is still in its collection; the caller works it out, as
// conditions and substitutions live in different ones. If it is false, the row's pointer isn't
// followed at all. On a false result both lists have been refilled and aRow no longer exists.
bool TFeatureParamPages::LiveRow(QTreeWidgetItem* aRow, bool aContained) {
  // A new object may sit at a freed one's address: the row must still show it.
  if (aContained) {
    // A scratch item outside any list, filled by the same method that wrote the row. If the row
    // shows a maximum of 700 and the object at that address now holds 900, the texts differ and
    // the row counts as stale.
    QTreeWidgetItem now;
    if (aRow->treeWidget() == lvVariationConditions)
      SetConditionRow(&now, ConditionOfRow(aRow));
    else
      SetSubstitutionRow(&now, SubstitutionOfRow(aRow));
    bool same = true;
    for (int c = 0; c < aRow->columnCount(); ++c) same = same && now.text(c) == aRow->text(c);
    if (same) return true;
  }
  FillVariationLists();
  UpdateVariationButtons();
  return false;
}

// ---- size page

void TFeatureParamPages::SizeValueChanged() {
  // FeatureChanged is filling the boxes, so the values come from the record and needn't go back to
  // it.
  if (fForm->IsUpdatingFeature()) return;
  StoreOpticalSizeParams();
}

void TFeatureParamPages::StoreOpticalSizeParams() {
  // Writes all four fields whichever box changed, so the boxes must have been filled from this
  // record first. FeatureChanged does that when it shows the page.
  TFeatureParamOpticalSize& size = fFeatureSet->FeatureParams().OTLFFeatureParamOpticalSize();
  // 16-bit fields: values past the range stop at its ends instead of wrapping.
  size.DesignSize = Clamp16(Tenths(seFPSZDesignSize->value()), 65535);
  // The box already keeps to this range; the call also narrows the int to the field's type.
  size.SubfamilyValue = Clamp16(seFPSZSubfamilyValue->value(), 65535);
  // 65535 would read as "no upper limit" for the start.
  size.RangeStartAfter = Clamp16(Tenths(seFPSZRangeStartAfter->value()), 65534);
  // The end may reach 65535, one more than the start: 6553.5 points or anything above it ends
  // there.
  size.RangeEndAt = Clamp16(Tenths(seFPSZRangeEndAt->value()), 65535);
}

// Makes a row for one record and answers it so that the caller can select it. The list owns the
// row, while the record stays with its name list. The key is copied next to the pointer for
// LiveName's comparison.
QTreeWidgetItem* TFeatureParamPages::AddNameRow(QTreeWidget* aList, TNameInfo* aRecord, const QString& aCaption) {
  // Captions with numbers sort naturally; the language-only rows by plain text.
  QTreeWidgetItem* row = aCaption.isEmpty() ? new QTreeWidgetItem : new TNaturalRow;
  row->setData(0, kRowObject, QVariant::fromValue<void*>(aRecord));
  row->setData(0, kRowLanguage, aRecord->LanguageID);
  row->setData(0, kRowNameId, aRecord->NameID);
  // With a caption the row fills columns 0, 1 and 2; without one the language moves to column 0
  // and the text to column 1. An empty caption thus suits only the two-column size list.
  int column = 0;
  if (!aCaption.isEmpty()) row->setText(column++, aCaption);
  row->setText(column++, LanguageNameFromLcid(aRecord->LanguageID));
  row->setText(column, aRecord->NameString);
  // Added last, when its texts are complete, so that the sorted list can put it in its final place
  // at once.
  aList->addTopLevelItem(row);
  return row;
}

void TFeatureParamPages::FillOpticalSizeNames() {
  lvFPSizeNamingFields->clear();
  TNameInfoList& names = fFeatureSet->FeatureParams().OTLFFeatureParamOpticalSize().Names;
  // Size names differ by language alone, so they get no caption.
  for (int i = 0; i < names.Count(); ++i) AddNameRow(lvFPSizeNamingFields, names.Get(i), QString());
  SelectFirstRow(lvFPSizeNamingFields);
}

void TFeatureParamPages::AddOpticalSizeName() {
  TNameInfoList& names = fFeatureSet->FeatureParams().OTLFFeatureParamOpticalSize().Names;
  TAddFPSizeNameForm form(fForm);
  // The dialog needs the list to refuse a language it already holds. That is why a new row can be
  // added below without looking for an existing one.
  form.Names = &names;
  form.Initialize();
  if (form.exec() != QDialog::Accepted) return;
  form.Finalize();
  // The language is the whole key here, so the name ID is 0 for every size name added.
  TNameInfo* record = names.AddName(form.LanguageID(), 0, form.Content());
  SelectRow(lvFPSizeNamingFields, AddNameRow(lvFPSizeNamingFields, record, QString()));
  UpdateFeatureParamButtons();
}

void TFeatureParamPages::ModifyOpticalSizeName() {
  QTreeWidgetItem* row = SelectedRow(lvFPSizeNamingFields);
  TNameInfo* record = LiveName(row, fFeatureSet->FeatureParams().OTLFFeatureParamOpticalSize().Names,
                               &TFeatureParamPages::FillOpticalSizeNames);
  if (!record) return;
  // The dialog works on a copy, so cancelling leaves the record as it was.
  QString text = record->NameString;
  if (!EditNamingField(QStringLiteral("Optical Size - Edit Subfamily Name"), text)) return;
  // Only the text changes, not the key, so the language and name ID kept in the row still match
  // for the next LiveName. Column 1 is the content in this two-column list.
  record->NameString = text;
  row->setText(1, text);
}

void TFeatureParamPages::DeleteOpticalSizeName() {
  QTreeWidgetItem* row = SelectedRow(lvFPSizeNamingFields);
  TNameInfo* record = LiveName(row, fFeatureSet->FeatureParams().OTLFFeatureParamOpticalSize().Names,
                               &TFeatureParamPages::FillOpticalSizeNames);
  if (!record) return;
  // The record goes first, while its key can still be read, and must not be used after this call.
  // The row then holds a dangling pointer until it is deleted below; nothing reads through it in
  // between.
  fFeatureSet->FeatureParams().OTLFFeatureParamOpticalSize().Names.DeleteByLanguageName(record->LanguageID,
                                                                                        record->NameID);
  // DeleteRow runs first, as its result is the argument: the old position then picks the neighbour
  // to select.
  SelectAfterDelete(lvFPSizeNamingFields, DeleteRow(lvFPSizeNamingFields, row));
  UpdateFeatureParamButtons();
}

// ---- stylistic set page

void TFeatureParamPages::FillStylisticSetNames() {
  lvFPSSNamingFields->clear();
  TNameInfoList& names = fFeatureSet->FeatureParams().OTLFFeatureParamStylisticSets().Names;
  for (int i = 0; i < names.Count(); ++i) {
    TNameInfo* record = names.Get(i);
    // The name ID is the set number itself: ID 3 shows as "Stylistic Set 3". Character variants
    // use an offset instead.
    AddNameRow(lvFPSSNamingFields, record, QStringLiteral("Stylistic Set %1").arg(record->NameID));
  }
  SelectFirstRow(lvFPSSNamingFields);
}

void TFeatureParamPages::AddStylisticSetName() {
  TNameInfoList& names = fFeatureSet->FeatureParams().OTLFFeatureParamStylisticSets().Names;
  TAddFPStylisticSetNameForm form(fForm);
  form.Names = &names;
  form.Features = &fFeatureSet->Features();
  form.FeatureParamType = TFeatureParamNameType::fptStylisticSet;
  form.Initialize();
  if (form.exec() != QDialog::Accepted) return;
  form.Finalize();
  // The dialog has refused a set and language pair that exists already, so this key is new to the
  // list.
  TNameInfo* record = names.AddName(form.LanguageID(), form.NameID(), form.Content());
  SelectRow(lvFPSSNamingFields,
            AddNameRow(lvFPSSNamingFields, record, QStringLiteral("Stylistic Set %1").arg(record->NameID)));
  UpdateFeatureParamButtons();
}

void TFeatureParamPages::ModifyStylisticSetName() {
  QTreeWidgetItem* row = SelectedRow(lvFPSSNamingFields);
  TNameInfo* record = LiveName(row, fFeatureSet->FeatureParams().OTLFFeatureParamStylisticSets().Names,
                               &TFeatureParamPages::FillStylisticSetNames);
  if (!record) return;
  QString text = record->NameString;
  if (!EditNamingField(QStringLiteral("Stylistic Set %1 - Edit Description").arg(record->NameID), text)) return;
  record->NameString = text;
  row->setText(2, text);
}

void TFeatureParamPages::DeleteStylisticSetName() {
  QTreeWidgetItem* row = SelectedRow(lvFPSSNamingFields);
  TNameInfo* record = LiveName(row, fFeatureSet->FeatureParams().OTLFFeatureParamStylisticSets().Names,
                               &TFeatureParamPages::FillStylisticSetNames);
  if (!record) return;
  fFeatureSet->FeatureParams().OTLFFeatureParamStylisticSets().Names.DeleteByLanguageName(record->LanguageID,
                                                                                          record->NameID);
  SelectAfterDelete(lvFPSSNamingFields, DeleteRow(lvFPSSNamingFields, row));
  UpdateFeatureParamButtons();
}

// ---- character variant page

void TFeatureParamPages::FillCharacterVariantLists() {
  // Both lists show the same Names, split by name ID: label, tooltip and sample text above, IDs
  // from cvname::FirstParameter on below. A record with any other ID appears in neither.
  FillCharacterVariantLabels();
  FillCharacterVariantNames();
}

QTreeWidgetItem* TFeatureParamPages::FindItemByLanguage(int32_t aLanguageID) const {
  // Compares the language ID stored in the row, not the displayed name. This lookup is what keeps
  // the label list at one row per language.
  for (int i = 0; i < lvFPCVNamingFieldsLabelTooltipSample->topLevelItemCount(); ++i) {
    QTreeWidgetItem* row = lvFPCVNamingFieldsLabelTooltipSample->topLevelItem(i);
    if (row->data(0, kRowLanguage).toInt() == aLanguageID) return row;
  }
  return nullptr;
}

void TFeatureParamPages::FillCharacterVariantLabels() {
  lvFPCVNamingFieldsLabelTooltipSample->clear();
  // Checked after clearing, so without a slot the list ends up empty instead of showing the last
  // one's names.
  if (!fActiveCharacterVariant) return;
  const TNameInfoList& names = fActiveCharacterVariant->Names;
  for (int i = 0; i < names.Count(); ++i) {
    const TNameInfo* record = names.Get(i);
    // The ID is used as a column below, so this test also keeps the column within the list.
    if (record->NameID < cvname::Label || record->NameID > cvname::SampleText) continue;
    QTreeWidgetItem* row = FindItemByLanguage(record->LanguageID);
    // Up to three records share a row: a label and a sample text for language 1033 make one row
    // with an empty tooltip cell. As no single record stands behind the row, it stores the
    // language and no pointer, and the handlers look the names up again by language.
    if (!row) {
      row = new QTreeWidgetItem;
      row->setData(0, kRowLanguage, record->LanguageID);
      row->setText(0, LanguageNameFromLcid(record->LanguageID));
      lvFPCVNamingFieldsLabelTooltipSample->addTopLevelItem(row);
    }
    row->setText(record->NameID, record->NameString);
  }
  SelectFirstRow(lvFPCVNamingFieldsLabelTooltipSample);
}

void TFeatureParamPages::FillCharacterVariantNames() {
  lvFPCVNamingFieldsVariants->clear();
  if (!fActiveCharacterVariant) return;
  TNameInfoList& names = fActiveCharacterVariant->Names;
  for (int i = 0; i < names.Count(); ++i) {
    TNameInfo* record = names.Get(i);
    // Skips the label, tooltip and sample texts, which belong to the other list.
    if (record->NameID < cvname::FirstParameter) continue;
    // Variant names are numbered from 100, so ID 100 shows as "Variant 1" and 1099 as "Variant
    // 1000". The captions and dialog titles of the other variant methods use the same offset of
    // 99.
    AddNameRow(lvFPCVNamingFieldsVariants, record, QStringLiteral("Variant %1").arg(record->NameID - 99));
  }
  SelectFirstRow(lvFPCVNamingFieldsVariants);
}

void TFeatureParamPages::AddCharacterVariantName() {
  if (!fActiveCharacterVariant) return;
  TNameInfoList& names = fActiveCharacterVariant->Names;
  TAddFPStylisticSetNameForm form(fForm);
  form.Names = &names;
  form.Features = &fFeatureSet->Features();
  // Decides what the shared dialog's NameID() answers: 100 to 1099 here, the plain set number in
  // AddStylisticSetName. It is set before Initialize, like the dialog's other inputs.
  form.FeatureParamType = TFeatureParamNameType::fptCharacterVariant;
  form.Initialize();
  if (form.exec() != QDialog::Accepted) return;
  form.Finalize();
  TNameInfo* record = names.AddName(form.LanguageID(), form.NameID(), form.Content());
  SelectRow(lvFPCVNamingFieldsVariants,
            AddNameRow(lvFPCVNamingFieldsVariants, record, QStringLiteral("Variant %1").arg(record->NameID - 99)));
  UpdateFeatureParamButtons();
}

void TFeatureParamPages::ModifyCharacterVariantName() {
  QTreeWidgetItem* row = SelectedRow(lvFPCVNamingFieldsVariants);
  if (!fActiveCharacterVariant) return;
  // The slot has to be checked before this line, since its Names is taken here; a null row is left
  // to LiveName.
  TNameInfo* record = LiveName(row, fActiveCharacterVariant->Names, &TFeatureParamPages::FillCharacterVariantNames);
  if (!record) return;
  QString text = record->NameString;
  if (!EditNamingField(QStringLiteral("Variant %1 - Edit Description").arg(record->NameID - 99), text)) return;
  record->NameString = text;
  row->setText(2, text);
}

void TFeatureParamPages::DeleteCharacterVariantName() {
  QTreeWidgetItem* row = SelectedRow(lvFPCVNamingFieldsVariants);
  if (!fActiveCharacterVariant) return;
  TNameInfo* record = LiveName(row, fActiveCharacterVariant->Names, &TFeatureParamPages::FillCharacterVariantNames);
  if (!record) return;
  fActiveCharacterVariant->Names.DeleteByLanguageName(record->LanguageID, record->NameID);
  SelectAfterDelete(lvFPCVNamingFieldsVariants, DeleteRow(lvFPCVNamingFieldsVariants, row));
  UpdateFeatureParamButtons();
}

void TFeatureParamPages::AddCharacterVariantLabels() {
  if (!fActiveCharacterVariant) return;
  TNameInfoList& names = fActiveCharacterVariant->Names;
  TAddFPCVLTSForm form(fForm);
  form.Names = &names;
  form.Initialize();
  if (form.exec() != QDialog::Accepted) return;
  form.Finalize();
  const int32_t language = form.LanguageID();
  // In the order of the name IDs, so that texts[id - 1] belongs to id: the label is at 0 for ID 1,
  // the sample text at 2 for ID 3.
  const QString texts[3] = {form.edLabel->text(), form.edTooltip->text(), form.edSample->text()};
  // A language holding only a tooltip or sample already has its row.
  QTreeWidgetItem* row = FindItemByLanguage(language);
  if (!row) {
    row = new QTreeWidgetItem;
    row->setData(0, kRowLanguage, language);
    row->setText(0, LanguageNameFromLcid(language));
    lvFPCVNamingFieldsLabelTooltipSample->addTopLevelItem(row);
  }
  for (int32_t id = cvname::Label; id <= cvname::SampleText; ++id) {
    // An empty field is skipped, not erased: if the language already has a tooltip and only a
    // label is typed, the tooltip stays in both the list and the row. ModifyCharacterVariantLabels
    // treats empty text differently.
    if (texts[id - 1].isEmpty()) continue;
    names.AddName(language, id, texts[id - 1]);
    row->setText(id, texts[id - 1]);
  }
  SelectRow(lvFPCVNamingFieldsLabelTooltipSample, row);
  UpdateFeatureParamButtons();
}

void TFeatureParamPages::ModifyCharacterVariantLabels() {
  QTreeWidgetItem* row = SelectedRow(lvFPCVNamingFieldsLabelTooltipSample);
  if (!row || !fActiveCharacterVariant) return;
  TNameInfoList& names = fActiveCharacterVariant->Names;
  // The language is the only key such a row has. The records are looked up again from it, so no
  // stored pointer can be stale and LiveName isn't needed.
  const int32_t language = row->data(0, kRowLanguage).toInt();
  TAddFPCVLTSForm form(fForm);
  form.Names = &names;
  // The language is known from the row, so the dialog isn't asked for one. The edits are filled
  // after Initialize, and a name that doesn't exist leaves its edit alone.
  form.EditMode = true;
  form.Initialize();
  QLineEdit* const edits[3] = {form.edLabel, form.edTooltip, form.edSample};
  for (int32_t id = cvname::Label; id <= cvname::SampleText; ++id)
    if (const TNameInfo* record = names.FindByLangName(language, id)) edits[id - 1]->setText(record->NameString);
  if (form.exec() != QDialog::Accepted) return;
  form.Finalize();
  // Here an emptied field removes its name, since the user saw the old text and cleared it. The
  // delete is also called for a field that was empty all along, so it has to accept a key that
  // isn't there.
  for (int32_t id = cvname::Label; id <= cvname::SampleText; ++id) {
    const QString text = edits[id - 1]->text();
    row->setText(id, text);
    if (text.isEmpty())
      names.DeleteByLanguageName(language, id);
    else
      names.AddName(language, id, text);
  }
}

void TFeatureParamPages::DeleteCharacterVariantLabels() {
  QTreeWidgetItem* row = SelectedRow(lvFPCVNamingFieldsLabelTooltipSample);
  if (!row || !fActiveCharacterVariant) return;
  const int32_t language = row->data(0, kRowLanguage).toInt();
  // Removes all three names of the language, as the row stands for all of them; some may not
  // exist. The variant names of the same language are kept.
  for (int32_t id = cvname::Label; id <= cvname::SampleText; ++id)
    fActiveCharacterVariant->Names.DeleteByLanguageName(language, id);
  SelectAfterDelete(lvFPCVNamingFieldsLabelTooltipSample, DeleteRow(lvFPCVNamingFieldsLabelTooltipSample, row));
  UpdateFeatureParamButtons();
}

// Reads the edit in three steps: parse, drop duplicates, drop code points without a glyph in the
// font. The text 65, 65, 66 in a font lacking 66 gives just 65. False is answered only for text
// that can't be parsed, with aError set and aCodepoints untouched; true can still come with an
// empty list.
bool TFeatureParamPages::ParseCodepoints(QList<int32_t>& aCodepoints, QString& aError) {
  TCharacterSelection selection;
  try {
    selection.AssignCharactersEx(edFPCVCodepoints->text());
  } catch (const Exception& e) {
    aError = e.Message();
    return false;
  }
  selection.RemoveDuplicates();
  // Runs backwards because Delete moves the later entries down; going forwards would skip the one
  // after each deletion.
  for (int32_t i = selection.Count() - 1; i >= 0; --i)
    if (fFontContainer->GlyphIndexByCodepoint(selection.Items(i)) < 0) selection.Delete(i);
  aCodepoints = QList<int32_t>(selection.begin(), selection.end());
  return true;
}

void TFeatureParamPages::ParseCharacterVariantCodepoints() {
  if (!fActiveCharacterVariant) return;
  QList<int32_t> codepoints;
  QString error;
  // Unreadable text leaves the stored list as it was.
  if (!ParseCodepoints(codepoints, error)) return;
  // Cleared only after a successful parse. The list is replaced as a whole, so an empty edit, or
  // one with no code point the font has, empties it.
  fActiveCharacterVariant->Characters.Clear();
  for (int32_t codepoint : codepoints) fActiveCharacterVariant->Characters.Add(codepoint);
}

void TFeatureParamPages::ShowCharacterVariantCodepoints() {
  edFPCVCodepoints->setText(fActiveCharacterVariant ? fActiveCharacterVariant->Characters.ToStringEx(false)
                                                    : QString());
}

// Stores without rewriting the edit and without asking whether an update is running, which sets it
// apart from edFPCVCodepointsExit.
void TFeatureParamPages::StoreCharacterVariantCodepoints() { ParseCharacterVariantCodepoints(); }

void TFeatureParamPages::edFPCVCodepointsExit() {
  if (fForm->IsUpdatingFeature()) return;
  // Storing and then showing makes the edit repeat what was kept: duplicates and code points
  // without a glyph vanish from the text. If it couldn't be parsed, the stored list replaces what
  // was typed, without a message.
  ParseCharacterVariantCodepoints();
  ShowCharacterVariantCodepoints();
}

void TFeatureParamPages::btnValidateCodepointsClick() {
  QList<int32_t> codepoints;
  QString error;
  // The parser's message is shown only on this path; leaving the edit discards the same error.
  if (!ParseCodepoints(codepoints, error)) {
    DesignerError(error);
    return;
  }
  // The text is built again from the codes that passed, so it appears in the form ToStringEx gives
  // and not as typed.
  TCharacterSelection selection;
  for (int32_t codepoint : codepoints) selection.Add(codepoint);
  edFPCVCodepoints->setText(selection.ToStringEx(false));
  LocalizedMessageDlg(DesignerText("FeatureParams.CodepointsValidated") + QString::number(codepoints.size()),
                      TMsgDlgType::mtInformation, Buttons({TMsgDlgBtn::mbOK}), 0);
  // Comes after the edit has been rewritten, because storing parses the edit's text again.
  StoreCharacterVariantCodepoints();
}

// Recomputes the Modify and Delete buttons of all four name lists from their selections, so it can
// be called after any change, whichever page is shown. Call it after a refill or a change of slot
// too.
void TFeatureParamPages::UpdateFeatureParamButtons() {
  const auto enable = [](QTreeWidget* aList, QPushButton* aModify, QPushButton* aDelete) {
    const bool selected = HasSelection(aList);
    aModify->setEnabled(selected);
    aDelete->setEnabled(selected);
  };
  enable(lvFPSizeNamingFields, btnFPSizeModify, btnFPSizeDelete);
  enable(lvFPSSNamingFields, btnFPSSModify, btnFPSSDelete);
  enable(lvFPCVNamingFieldsLabelTooltipSample, btnFPCVLTSModify, btnFPCVLTSDelete);
  enable(lvFPCVNamingFieldsVariants, btnFPCVVarModify, btnFPCVVarDelete);
  // Names of a character variant need its slot.
  btnFPCVLTSAdd->setEnabled(fActiveCharacterVariant != nullptr);
  // The size and stylistic set names belong to the feature set itself, so their Add buttons aren't
  // touched here.
  btnFPCVVarAdd->setEnabled(fActiveCharacterVariant != nullptr);
}

// ---- variation page

void TFeatureParamPages::FillVariationLists() {
  FillVariationConditions();
  FillVariationSubstitutions();
}

// Writes every column, for real rows and for LiveRow's scratch item alike. A column filled
// anywhere else would be missing from the scratch item and make each row look stale. A condition
// without an axis gets an empty first cell; otherwise the cell reads like "wght (Weight)".
void TFeatureParamPages::SetConditionRow(QTreeWidgetItem* aRow, TVarCondition* aCondition) {
  aRow->setData(0, kRowObject, QVariant::fromValue<void*>(aCondition));
  const TVariationAxis* axis = aCondition->Axis;
  aRow->setText(
      0, axis ? QStringLiteral("%1 (%2)").arg(TagToString(axis->AxisTag), axis->Names.DefaultName()) : QString());
  aRow->setText(1, FloatToStrLocal(aCondition->MinValue, true));
  aRow->setText(2, FloatToStrLocal(aCondition->MaxValue, true));
}

// The same double use as SetConditionRow: for display and for LiveRow's comparison. A side without
// a feature is shown as empty text.
void TFeatureParamPages::SetSubstitutionRow(QTreeWidgetItem* aRow, TVarFeatureSubstitution* aSubstitution) {
  aRow->setData(0, kRowObject, QVariant::fromValue<void*>(aSubstitution));
  aRow->setText(0, aSubstitution->FeatureFrom ? aSubstitution->FeatureFrom->GetDisplayName() : QString());
  aRow->setText(1, aSubstitution->FeatureTo ? aSubstitution->FeatureTo->GetDisplayName() : QString());
}

void TFeatureParamPages::FillVariationConditions() {
  // Repainting is held back while rows are added and sorted. There must be no return before
  // updates are enabled again, or the list would stay frozen.
  lvVariationConditions->setUpdatesEnabled(false);
  lvVariationConditions->clear();
  // Without an active variation the list just stays empty.
  if (fActiveVariation)
    for (TVarCondition* condition : fActiveVariation->Conditions()) {
      auto* row = new QTreeWidgetItem;
      SetConditionRow(row, condition);
      lvVariationConditions->addTopLevelItem(row);
    }
  lvVariationConditions->setUpdatesEnabled(true);
  SelectFirstRow(lvVariationConditions);
}

void TFeatureParamPages::FillVariationSubstitutions() {
  lvVariationSubstitutions->setUpdatesEnabled(false);
  lvVariationSubstitutions->clear();
  if (fActiveVariation)
    for (TVarFeatureSubstitution* substitution : fActiveVariation->Substitutions()) {
      auto* row = new QTreeWidgetItem;
      // The texts are set before the row joins the list, so it is sorted by its real caption.
      SetSubstitutionRow(row, substitution);
      lvVariationSubstitutions->addTopLevelItem(row);
    }
  lvVariationSubstitutions->setUpdatesEnabled(true);
  SelectFirstRow(lvVariationSubstitutions);
}

void TFeatureParamPages::AddVariationCondition() {
  // Asked before the dialog opens, since the set may have been replaced while the page stayed
  // visible. After this, fActiveVariation is non-null.
  if (!LiveVariation()) return;
  TAddVariationConditionForm form(fForm);
  form.VariationAxes = fFeatureSet->VariationAxes();
  form.Initialize();
  if (form.exec() != QDialog::Accepted) return;
  form.Finalize();
  // The condition belongs to the variation; the row only keeps the pointer answered here.
  TVarCondition* condition = fActiveVariation->Conditions().AddConditionUser(form.Axis, form.MinValue, form.MaxValue);
  auto* row = new QTreeWidgetItem;
  SetConditionRow(row, condition);
  lvVariationConditions->addTopLevelItem(row);
  SelectRow(lvVariationConditions, row);
  VariationsChanged();
}

void TFeatureParamPages::ModifyVariationCondition() {
  QTreeWidgetItem* row = SelectedRow(lvVariationConditions);
  TVarCondition* condition = ConditionOfRow(row);
  // The order of these tests matters. A null condition covers a missing selection, so LiveRow gets
  // a real row. LiveVariation must succeed before fActiveVariation is dereferenced, and when it
  // fails it has deleted the row, which LiveRow then must not see.
  if (!condition || !LiveVariation() || !LiveRow(row, fActiveVariation->Conditions().Contains(condition))) return;
  TAddVariationConditionForm form(fForm);
  form.VariationAxes = fFeatureSet->VariationAxes();
  // The current values go in before Initialize; the Add method leaves these fields as the dialog
  // has them.
  form.Axis = condition->Axis;
  form.MinValue = condition->MinValue;
  form.MaxValue = condition->MaxValue;
  form.Initialize();
  if (form.exec() != QDialog::Accepted) return;
  form.Finalize();
  // Changed in place and only after OK, so the row's pointer remains right.
  condition->Axis = form.Axis;
  condition->MinValue = form.MinValue;
  condition->MaxValue = form.MaxValue;
  // The texts must be renewed at once: LiveRow would take a row with the old ones for stale and
  // refill the lists instead of acting. A new axis may move the row to another position, but the
  // item itself stays the same.
  SetConditionRow(row, condition);
  VariationsChanged();
}

void TFeatureParamPages::DeleteVariationCondition() {
  QTreeWidgetItem* row = SelectedRow(lvVariationConditions);
  TVarCondition* condition = ConditionOfRow(row);
  if (!condition || !LiveVariation() || !LiveRow(row, fActiveVariation->Conditions().Contains(condition))) return;
  // After this the condition must not be used again; only its row is left to delete.
  fActiveVariation->Conditions().Remove(condition);
  SelectAfterDelete(lvVariationConditions, DeleteRow(lvVariationConditions, row));
  VariationsChanged();
}

void TFeatureParamPages::AddVariationSubstitution() {
  if (!LiveVariation()) return;
  TAddVariationSubstitutionForm form(fForm);
  // The dialog takes both sides of the substitution from the features of this same set.
  form.Features = &fFeatureSet->Features();
  form.Initialize();
  if (form.exec() != QDialog::Accepted) return;
  form.Finalize();
  TVarFeatureSubstitution* substitution =
      fActiveVariation->Substitutions().AddSubstitution(form.FeatureFrom, form.FeatureTo);
  auto* row = new QTreeWidgetItem;
  SetSubstitutionRow(row, substitution);
  lvVariationSubstitutions->addTopLevelItem(row);
  SelectRow(lvVariationSubstitutions, row);
  VariationsChanged();
}

void TFeatureParamPages::ModifyVariationSubstitution() {
  QTreeWidgetItem* row = SelectedRow(lvVariationSubstitutions);
  TVarFeatureSubstitution* substitution = SubstitutionOfRow(row);
  // The same sequence of tests as in ModifyVariationCondition, and for the same reasons.
  if (!substitution || !LiveVariation() || !LiveRow(row, fActiveVariation->Substitutions().Contains(substitution)))
    return;
  TAddVariationSubstitutionForm form(fForm);
  form.Features = &fFeatureSet->Features();
  form.FeatureFrom = substitution->FeatureFrom;
  form.FeatureTo = substitution->FeatureTo;
  form.Initialize();
  if (form.exec() != QDialog::Accepted) return;
  form.Finalize();
  // Both sides are replaced together after OK; VariationsChanged then counts the references again,
  // since other features may be in use now.
  substitution->FeatureFrom = form.FeatureFrom;
  substitution->FeatureTo = form.FeatureTo;
  SetSubstitutionRow(row, substitution);
  VariationsChanged();
}

void TFeatureParamPages::DeleteVariationSubstitution() {
  QTreeWidgetItem* row = SelectedRow(lvVariationSubstitutions);
  TVarFeatureSubstitution* substitution = SubstitutionOfRow(row);
  if (!substitution || !LiveVariation() || !LiveRow(row, fActiveVariation->Substitutions().Contains(substitution)))
    return;
  // Removed from the variation first and from the list second, so that the recount in
  // VariationsChanged no longer meets it.
  fActiveVariation->Substitutions().Remove(substitution);
  SelectAfterDelete(lvVariationSubstitutions, DeleteRow(lvVariationSubstitutions, row));
  VariationsChanged();
}

void TFeatureParamPages::UpdateVariationButtons() {
  const bool conditions = HasSelection(lvVariationConditions);
  btnVarConditionsModify->setEnabled(conditions);
  btnVarConditionsDelete->setEnabled(conditions);
  const bool substitutions = HasSelection(lvVariationSubstitutions);
  btnVarSubstitutionsModify->setEnabled(substitutions);
  btnVarSubstitutionsDelete->setEnabled(substitutions);
  // Adding needs a variation to add to, not a selected row, so these work with empty lists.
  btnVarConditionsAdd->setEnabled(fActiveVariation != nullptr);
  btnVarSubstitutionsAdd->setEnabled(fActiveVariation != nullptr);
}

// The last step of every add, modify and delete on this page. Edits of names don't come here, as
// they change neither references nor shaping.
void TFeatureParamPages::VariationsChanged() {
  UpdateVariationButtons();
  // Counted before the tree is asked to repaint, so that it draws with the new counters. A
  // substitution's features may just have gained or lost a reference.
  fFeatureSet->UpdateReferenceCounters();
  fForm->FeaturesFrame1->Tree().viewport()->update();
  // A condition or substitution decides what the preview's layer shapes to.
  fForm->UpdatePreview(true, true);
}

}  // namespace qm
