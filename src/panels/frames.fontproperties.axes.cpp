// Axes page: the axes with their properties and the axis values (STAT) with their combinations.
#include "panels/frames.fontproperties.h"

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "document/codepagesunit.h"
#include "document/fontcontainer.h"
#include "document/fontcontainer.properties.h"
#include "document/quillmarkproject.h"
#include "fontdata/combinedproperties.h"
#include "fontdata/fontdata.records.h"
#include "fontdata/fontdata.streams.h"
#include "fontmanager/truetypefontmanager.fontcommands.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/texts.global.h"
#include "foundation/utils.format.h"
#include "foundation/utils.numbers.h"
#include "uicommon/activeforminfo.h"
#include "panels/axisvaluemultifrm.h"
#include "uicommon/combineddisplay.h"
#include "panels/frames.fontproperties.parts.h"
#include "platform/localization.h"
#include "platform/widgets/messagedialog.h"
#include "variations/variations.axes.h"
#include "variations/variations.stat.h"

namespace qm {

using namespace fontproperties;

namespace {

// Rows of one fixed height, whatever the font of the item.
class TFixedRowHeightDelegate : public QStyledItemDelegate {
 public:
  // The parent owns the delegate. SetRowHeight passes the tree itself, so both are destroyed
  // together.
  TFixedRowHeightDelegate(QObject* aParent, int aHeight) : QStyledItemDelegate(aParent), fHeight(aHeight) {}
  // Only the height is replaced. The width still comes from the base class, so sizing a column to
  // its contents keeps working, and a bold cell cannot make its row taller than the others.
  QSize sizeHint(const QStyleOptionViewItem& aOption, const QModelIndex& aIndex) const override {
    return QSize(QStyledItemDelegate::sizeHint(aOption, aIndex).width(), fHeight);
  }

 private:
  int fHeight;
};

// setItemDelegate does not take ownership, which is why the tree is also given as the parent.
// Uniform heights let the view measure one row and reuse the result, and that holds here because
// the delegate returns the same height for every index.
void SetRowHeight(QTreeView* aTree, int aHeight) {
  aTree->setItemDelegate(new TFixedRowHeightDelegate(aTree, aHeight));
  aTree->setUniformRowHeights(true);
}

}  // namespace

// Builds the whole page once: the axis list with its tool bar above, then the property sections
// below. The update methods use these widgets without null checks, so the page must be built
// before any of them runs.
void TFontPropertiesFrame::BuildAxesPage() {
  auto* above = new QWidget();
  auto* aboveLayout = new QVBoxLayout(above);
  aboveLayout->setContentsMargins(0, 0, 0, 0);
  tbAxes = new QToolBar(above);
  tbAxes->setObjectName(QStringLiteral("tbAxes"));
  vstAxes = ListView(above, QStringLiteral("vstAxes"));
  aboveLayout->addWidget(tbAxes);
  aboveLayout->addWidget(vstAxes);
  {
    // The cast is unchecked: it relies on ListView giving the tree a QStandardItemModel. The
    // update methods make the same cast, so a proxy or another model class here would break them
    // as well.
    auto* model = static_cast<QStandardItemModel*>(vstAxes->model());
    model->setHorizontalHeaderLabels({QStringLiteral("#"), QStringLiteral("Tag"), QStringLiteral("Name"),
                                      QStringLiteral("Used"), QStringLiteral("Min"), QStringLiteral("Default"),
                                      QStringLiteral("Max"), QStringLiteral("Hidden")});
    // One width for each of the eight headings above. A new column needs a heading, a width, the
    // loop bound and a cell in UpdateAxes, all in the same position.
    const int widths[] = {30, 60, 180, 45, 70, 70, 70, 45};
    for (int i = 0; i < 8; ++i) vstAxes->setColumnWidth(i, widths[i]);
    vstAxes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Mode 1 copies the selection from the view into the axes. The guard matters because removing
    // or selecting rows from code also emits this signal; without it, a refill would write its
    // half-built selection back into the font.
    connect(vstAxes->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
      if (!IsUpdatingUI()) UpdateAxesSelection(1);
    });
  }
  // "Add Axis": the registered axes, the unofficial ones, a custom and a global axis.
  mnuAxisAdd = new QMenu(tbAxes);
  mnuAxisAdd->setObjectName(QStringLiteral("mnuAxisAdd"));
  // Each row holds the object name, the caption and the axis tag. The position in the table is
  // also the index in acAxisAdd, which UpdateAxisAddMenu uses to enable the entries.
  const char* const registered[5][3] = {{"acAxisAdd_wght", "Weight (wght)", "wght"},
                                        {"acAxisAdd_wdth", "Width (wdth)", "wdth"},
                                        {"acAxisAdd_opsz", "Optical Size (opsz)", "opsz"},
                                        {"acAxisAdd_ital", "Italic (ital)", "ital"},
                                        {"acAxisAdd_slnt", "Slant (slnt)", "slnt"}};
  for (int i = 0; i < 5; ++i) {
    acAxisAdd[i] = mnuAxisAdd->addAction(QString::fromLatin1(registered[i][1]));
    acAxisAdd[i]->setObjectName(QString::fromLatin1(registered[i][0]));
    // Made a local so that the lambda can hold its own copy, since the action is triggered long
    // after this loop and its table are gone.
    const QString tag = QString::fromLatin1(registered[i][2]);
    connect(acAxisAdd[i], &QAction::triggered, this,
            [this, tag] { RunAxisCommand([tag](TFontCommands& c) { c.ActionFontAxesAdd(MakeTag(tag)); }); });
  }
  mnuAxisAddUnofficial = mnuAxisAdd->addMenu(QStringLiteral("Unofficial"));
  mnuAxisAddUnofficial->setObjectName(QStringLiteral("mnuAxisAddUnofficial"));
  acAxisAddCustom = mnuAxisAdd->addAction(QStringLiteral("Custom Axis"));
  acAxisAddCustom->setObjectName(QStringLiteral("acAxisAddCustom"));
  // A custom axis is requested with a default-constructed tag instead of one of the listed tags.
  connect(acAxisAddCustom, &QAction::triggered, this,
          [this] { RunAxisCommand([](TFontCommands& c) { c.ActionFontAxesAdd(TTag()); }); });
  mnuAxisAdd->addSeparator();
  acAxisAddGlobal = mnuAxisAdd->addAction(QStringLiteral("Global Axis (not used with masters and interpolation)"));
  acAxisAddGlobal->setObjectName(QStringLiteral("acAxisAddGlobal"));
  acAxisAddGlobal->setToolTip(QStringLiteral("Add a global axis which is not used for interpolating"));
  connect(acAxisAddGlobal, &QAction::triggered, this,
          [this] { RunAxisCommand([](TFontCommands& c) { c.ActionFontAxesAddGlobal(); }); });
  // The enabled state of the registered axes is worked out each time the menu opens, so adding or
  // deleting an axis needs no extra refresh of the menu.
  connect(mnuAxisAdd, &QMenu::aboutToShow, this, [this] { UpdateAxisAddMenu(); });
  btnAxisAdd = new QToolButton(tbAxes);
  btnAxisAdd->setObjectName(QStringLiteral("btnAxisAdd"));
  btnAxisAdd->setText(QStringLiteral("Add Axis"));
  btnAxisAdd->setMenu(mnuAxisAdd);
  // The button has no action of its own, so a plain click opens the menu.
  btnAxisAdd->setPopupMode(QToolButton::InstantPopup);
  tbAxes->addWidget(btnAxisAdd);
  // Creates a tool bar action, stores it in the member passed by reference and connects it. The
  // command is captured by copy because the connection outlives this call; the reference aAction
  // must not be captured for the same reason.
  auto tool = [this](QAction*& aAction, const char* aName, const char* aText, std::function<void(TFontCommands&)> aRun) {
    aAction = tbAxes->addAction(QString::fromLatin1(aText));
    aAction->setObjectName(QString::fromLatin1(aName));
    connect(aAction, &QAction::triggered, this, [this, aRun] { RunAxisCommand(aRun); });
  };
  tool(acAxesDelete, "acAxesDelete", "Delete Axes", [](TFontCommands& c) { c.ActionFontAxesDelete(); });
  tool(acAxisMoveUp, "acAxisMoveUp", "Move Up", [](TFontCommands& c) { c.ActionFontAxisMove(TOrderAction::oaUp); });
  tool(acAxisMoveDown, "acAxisMoveDown", "Move Down",
       [](TFontCommands& c) { c.ActionFontAxisMove(TOrderAction::oaDown); });
  // Filled in by AddPage, and the sections below are added to it, so AddPage has to come first.
  QVBoxLayout* page = nullptr;
  sbAxes = AddPage(QStringLiteral("sbAxes"), QStringLiteral("Axes"), above, page);
  QWidget* properties = AddSection(page, QStringLiteral("AxesProperties"), QStringLiteral("Axis Properties"),
                                   QStringLiteral("Show or hide axis properties"))
                            .Content;
  // This call installs the grid layout on the section. The cast on the next line depends on it,
  // because layout() is null until then.
  BuildAxisProperties(properties);
  auto* grid = static_cast<QGridLayout*>(properties->layout());
  edElidedFallbackName = new QLineEdit(properties);
  edElidedFallbackName->setObjectName(QStringLiteral("edElidedFallbackName"));
  edElidedFallbackName->setMaxLength(kUnlimited);
  btnElidedFallbackName = NameButton(properties, QStringLiteral("btnElidedFallbackName"));
  // Registers the field, its button and the property as one group, so code that walks fNameFields
  // also covers this name.
  fNameFields.push_back({edElidedFallbackName, btnElidedFallbackName, TUniversalFontProperty::ufpFontElidedFallbackName});
  connect(btnElidedFallbackName, &QPushButton::clicked, this,
          [this] { EditNameList(TUniversalFontProperty::ufpFontElidedFallbackName); });
  // The first free row. BuildAxisProperties fills rows 0 to 5 (tag, name, ordering, discrete,
  // hidden, mappings), so rowCount() gives 6, and a row added there moves this one down by itself.
  const int elidedRow = grid->rowCount();
  grid->addWidget(new QLabel(QStringLiteral("Elided Fallback Name"), properties), elidedRow, 0);
  auto* line = new QHBoxLayout();
  line->addWidget(edElidedFallbackName, 1);
  line->addWidget(btnElidedFallbackName);
  grid->addLayout(line, elidedRow, 1);

  // Creates vstAxisValues and vstAxisValuesMulti, so it must run before the two statements below
  // that put them in lists.
  BuildAxisValuesSections(page);
  // The stretch takes the spare height, which keeps the sections together at the top when some of
  // them are folded.
  page->addStretch(1);
  fTrees.insert(fTrees.end(), {vstAxes, vstAxisValues, vstAxisValuesMulti});
  for (QTreeView* tree : {vstAxes, vstAxisValues, vstAxisValuesMulti}) SetRowHeight(tree, kAxisRowHeight);
}

// ---- axes (Axes page)

void TFontPropertiesFrame::BuildAxisProperties(QWidget* aContent) {
  // Constructing the grid with aContent as parent also sets it as that widget's layout;
  // BuildAxesPage fetches it from there to append a row.
  auto* grid = new QGridLayout(aContent);
  int row = 0;
  // Puts a label in column 0 and the field in column 1, sharing that cell with the button if there
  // is one. The row counter is captured by reference and moves on once per call, whichever branch
  // is taken.
  auto add = [&](const char* aLabel, QWidget* aField, QWidget* aButton = nullptr) {
    grid->addWidget(new QLabel(QString::fromLatin1(aLabel), aContent), row, 0);
    if (aButton == nullptr) {
      grid->addWidget(aField, row++, 1);
      return;
    }
    auto* line = new QHBoxLayout();
    line->addWidget(aField, 1);
    line->addWidget(aButton);
    grid->addLayout(line, row++, 1);
  };
  cbAxisTag = new QComboBox(aContent);
  cbAxisTag->setObjectName(QStringLiteral("cbAxisTag"));
  cbAxisTag->setEditable(true);
  // Text typed by the user and confirmed with Enter stays in the edit field and is not added to
  // the drop-down list.
  cbAxisTag->setInsertPolicy(QComboBox::NoInsert);
  cbAxisTag->addItems({QStringLiteral("wght"), QStringLiteral("wdth"), QStringLiteral("opsz"), QStringLiteral("slnt"),
                       QStringLiteral("ital")});
  // An OpenType tag has exactly four characters. The line edit exists only once the combo box is
  // editable, so this must follow setEditable.
  cbAxisTag->lineEdit()->setMaxLength(4);
  add("Tag", cbAxisTag);
  edAxisName = new QLineEdit(aContent);
  edAxisName->setObjectName(QStringLiteral("edAxisName"));
  edAxisName->setMaxLength(kUnlimited);
  btnAxisName = NameButton(aContent, QStringLiteral("btnAxisName"));
  connect(btnAxisName, &QPushButton::clicked, this, [this] { EditNameList(TUniversalFontProperty::ufpAxisName); });
  add("Name", edAxisName, btnAxisName);
  // The limits are those of an unsigned 16-bit number, the type the STAT table uses for the axis
  // ordering.
  edAxisOrdering = NumberBox(aContent, QStringLiteral("edAxisOrdering"), 0, 65535);
  add("Ordering", edAxisOrdering);
  cbAxisDiscrete = new QCheckBox(QStringLiteral("Discrete (non-interpolatable)"), aContent);
  cbAxisDiscrete->setObjectName(QStringLiteral("cbAxisDiscrete"));
  // The box carries its own caption, so it spans both columns and bypasses the add helper; the row
  // counter has to be advanced by hand.
  grid->addWidget(cbAxisDiscrete, row++, 0, 1, 2);
  cbAxisHidden = new QCheckBox(QStringLiteral("Hidden (the axis should not be exposed directly in user interfaces)"), aContent);
  cbAxisHidden->setObjectName(QStringLiteral("cbAxisHidden"));
  grid->addWidget(cbAxisHidden, row++, 0, 1, 2);
  edAxisMappings = new QLineEdit(aContent);
  edAxisMappings->setObjectName(QStringLiteral("edAxisMappings"));
  edAxisMappings->setMaxLength(kUnlimited);
  add("Mappings", edAxisMappings);
  // Both boxes apply their change at once. The clicked signal comes from the user and not from
  // setChecked, so showing another axis does not start a change. The names are captured with
  // initializers because C++17 does not allow structured bindings to be captured directly.
  for (auto [box, property] : {std::pair{cbAxisDiscrete, TUniversalFontProperty::ufpAxisDiscrete},
                               std::pair{cbAxisHidden, TUniversalFontProperty::ufpAxisHidden}})
    connect(box, &QCheckBox::clicked, this, [this, box = box, property = property] {
      if (IsUpdatingUI()) return;
      TChangedFontData data;
      data.Init();
      data.FontProperty = property;
      data.PropertyType = TFontPropertyType::fptBoolean;
      // A partly checked box, as used for a mixed selection, counts as false; only a full check
      // mark gives true.
      data.ValueBoolean = box->checkState() == Qt::Checked;
      RunFontPropertyChange(data);
    });
}

// Fills the list again from the font and then syncs the selection. The new rows start unselected,
// so mode 1 would read an empty selection and deselect every axis; another mode restores the
// selection stored in the axes. Without a font the list becomes empty and the tab shows a count of
// 0.
void TFontPropertiesFrame::UpdateAxes(int aMode) {
  TFontContainer* font = GetFontContainer();
  const int count = font != nullptr ? font->VariationAxes().Count() : 0;
  // The tab page is the parent of sbAxes, so the index is looked up through that parent.
  pcFontProperties->setTabText(pcFontProperties->indexOf(sbAxes->parentWidget()),
                               Format(TLocalizationManager::Instance().CountText(QStringLiteral("FontPropertiesAxesNumber"), count),
                                      {count}));
  auto* model = static_cast<QStandardItemModel*>(vstAxes->model());
  // Removing rows changes the selection. Inside this pair the selection handler does nothing, so
  // the flags in the axes survive the refill.
  BeginUpdateUI();
  model->removeRows(0, model->rowCount());
  for (int i = 0; i < count; ++i) {
    const TVariationAxis& axis = *font->VariationAxes().Items(i);
    const bool used = axis.axisUsed;
    // The cells follow the order of the column headings. An axis that is not used keeps its
    // ordering, tag and name but leaves the last five cells blank. A used axis shows "D" if
    // discrete and "Yes" otherwise.
    const QStringList cells = {
        QString::number(axis.axisOrdering),
        TagToString(axis.AxisTag),
        axis.Names.DefaultName(),
        used ? (axis.axisDiscrete ? QStringLiteral("D") : QStringLiteral("Yes")) : QString(),
        used ? FloatToStrLocal(axis.minValue, true) : QString(),
        used ? FloatToStrLocal(axis.defaultValue, true) : QString(),
        used ? FloatToStrLocal(axis.maxValue, true) : QString(),
        used && axis.axisHidden ? QStringLiteral("Yes") : QString()};
    QList<QStandardItem*> items;
    for (const QString& cell : cells) {
      auto* item = new QStandardItem(cell);
      // Bold marks the used axes, with the tree's own font as the base.
      if (used) {
        QFont bold = vstAxes->font();
        bold.setBold(true);
        item->setFont(bold);
      }
      items << item;
    }
    model->appendRow(items);
  }
  EndUpdateUI();
  UpdateAxesSelection(aMode);
  vstAxes->viewport()->update();
}

// Syncs the selection between the list and the axes, then shows the combined properties of the
// selected axes and sets the actions. With mode 1 the list is the source; with any other mode the
// axes are. The list must already show the current font, because rows and axes are matched by
// position alone.
void TFontPropertiesFrame::UpdateAxesSelection(int aMode) {
  TFontContainer* font = GetFontContainer();
  BeginUpdateUI();
  QItemSelectionModel* selection = vstAxes->selectionModel();
  const int count = font != nullptr ? font->VariationAxes().Count() : 0;
  int selectedCount = 0, selectedRow = -1;
  // Bounded by both counts, so a list that has not been refilled since an axis was added or
  // deleted is never read past its end.
  for (int i = 0; i < count && i < vstAxes->model()->rowCount(); ++i) {
    TVariationAxis& axis = *font->VariationAxes().Items(i);
    const QModelIndex index = vstAxes->model()->index(i, 0);
    if (aMode == 1)
      axis.SetSelected(selection->isRowSelected(i, QModelIndex()));
    else
      selection->select(index, (axis.Selected() ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                                   QItemSelectionModel::Rows);
    // Counted after the sync, so the result is the same in both modes. selectedRow ends as the
    // last selected row, which is why it is used below only when exactly one is selected.
    if (axis.Selected()) {
      ++selectedCount;
      selectedRow = i;
    }
  }
  // Must follow the loop, since the combined values depend on the selection flags just written.
  // Without a font an initialized empty record takes its place, so the code below needs no
  // separate branch.
  const TCombinedAxisProperties c = font != nullptr ? font->VariationAxes().CalcCombinedProperties() : [] {
    TCombinedAxisProperties empty;
    empty.Init();
    return empty;
  }();
  ShowCombinedStringCombo(cbAxisTag, c.fTag);
  ShowCombinedName(edAxisName, btnAxisName, c.fName);
  ShowCombinedIntegerNumberBox(edAxisOrdering, c.fOrdering);
  // A mixed selection counts as used: with one used and one unused axis the state is cpMultiple
  // and the fields below stay available. They are blanked only if no selected axis is used or
  // nothing is selected.
  const bool used = c.fAxisUse.fCombined == TCombinedProperty::cpMultiple ||
                    (HasCombinedValue(c.fAxisUse.fCombined) && c.fAxisUse.fValue);
  if (used) {
    ShowCombinedBoolean(cbAxisHidden, c.fAxisHidden);
    ShowCombinedBoolean(cbAxisDiscrete, c.fAxisDiscrete);
    ShowCombinedString(edAxisMappings, c.fAxisMappings);
  } else {
    for (QCheckBox* box : {cbAxisHidden, cbAxisDiscrete}) {
      // Leaves the three-state mode first, so a mark left by an earlier mixed selection cannot
      // remain in the disabled box.
      box->setTristate(false);
      box->setChecked(false);
      box->setEnabled(false);
    }
    edAxisMappings->clear();
    edAxisMappings->setPlaceholderText(QString());
    edAxisMappings->setEnabled(false);
  }
  btnAxisAdd->setEnabled(font != nullptr);
  acAxesDelete->setEnabled(selectedCount > 0);
  // Moving needs a single axis that is not already at that end. With three axes and row 2
  // selected, up is allowed (2 > 0) and down is not (2 < 2 is false).
  acAxisMoveUp->setEnabled(selectedCount == 1 && selectedRow > 0);
  acAxisMoveDown->setEnabled(selectedCount == 1 && selectedRow < count - 1);
  EndUpdateUI();
}

// Disables a registered axis the font already has, so it cannot be added twice from here;
// IndexByTag is negative when the tag is not found. Without a font all five are disabled.
void TFontPropertiesFrame::UpdateAxisAddMenu() {
  TFontContainer* font = GetFontContainer();
  // Must keep the order in which BuildAxesPage creates the actions, italic before slant. The tag
  // combo box lists those two the other way round, so its order cannot be reused here.
  const char* const tags[5] = {"wght", "wdth", "opsz", "ital", "slnt"};
  for (int i = 0; i < 5; ++i)
    acAxisAdd[i]->setEnabled(font != nullptr &&
                             font->VariationAxes().IndexByTag(MakeTag(QString::fromLatin1(tags[i]))) < 0);
}

// ---- axis values (Axes page)

namespace {

// Replaces all rows, which also drops the selection. Callers wrap it in BeginUpdateUI and
// EndUpdateUI to keep the selection handlers quiet and restore the selection afterwards. The model
// takes ownership of the items.
void SetRows(QTreeView* aTree, const std::vector<QStringList>& aRows) {
  auto* model = static_cast<QStandardItemModel*>(aTree->model());
  model->removeRows(0, model->rowCount());
  for (const QStringList& cells : aRows) {
    QList<QStandardItem*> items;
    for (const QString& cell : cells) items << new QStandardItem(cell);
    model->appendRow(items);
  }
}

// Resets all three states of the field, so nothing from an earlier ClearValue or placeholder
// remains visible.
void ShowValue(QLineEdit* aEdit, const QString& aText) {
  aEdit->setEnabled(true);
  aEdit->setText(aText);
  aEdit->setPlaceholderText(QString());
}

void ClearValue(QLineEdit* aEdit) {
  aEdit->setEnabled(false);
  aEdit->clear();
  aEdit->setPlaceholderText(QString());
}

}  // namespace

// Adds two sections: the list of axis values with its tool bar, and the properties of the one
// selected value. The properties use two cards, of which UpdateAxisValuesSelection shows one at a
// time.
void TFontPropertiesFrame::BuildAxisValuesSections(QVBoxLayout* aPage) {
  QWidget* values = AddSection(aPage, QStringLiteral("AxesValues"), QStringLiteral("Axis Values"),
                               QStringLiteral("Show or hide axis values"))
                        .Content;
  auto* valuesLayout = new QVBoxLayout(values);
  tbAxisValues = new QToolBar(values);
  tbAxisValues->setObjectName(QStringLiteral("tbAxisValues"));
  auto* addMenu = new QMenu(tbAxisValues);
  // The order is that of the STAT formats, because the command receives the index plus one:
  // "Range" is entry 1 and adds format 2, "Multi-axis" is entry 3 and adds format 4.
  const char* const formats[4][2] = {{"acAxisValuesAddValue", "Value"},
                                     {"acAxisValuesAddRange", "Range"},
                                     {"acAxisValuesAddLinked", "Linked"},
                                     {"acAxisValuesAddMulti", "Multi-axis"}};
  for (int i = 0; i < 4; ++i) {
    acAxisValuesAdd[i] = addMenu->addAction(QString::fromLatin1(formats[i][1]));
    acAxisValuesAdd[i]->setObjectName(QString::fromLatin1(formats[i][0]));
    connect(acAxisValuesAdd[i], &QAction::triggered, this,
            [this, i] { RunAxisCommand([i](TFontCommands& c) { c.ActionFontAxisValuesAdd(i + 1); }); });
  }
  btnAxisValuesAdd = new QToolButton(tbAxisValues);
  btnAxisValuesAdd->setObjectName(QStringLiteral("btnAxisValuesAdd"));
  btnAxisValuesAdd->setText(QStringLiteral("Add Axis Value"));
  btnAxisValuesAdd->setMenu(addMenu);
  btnAxisValuesAdd->setPopupMode(QToolButton::InstantPopup);
  tbAxisValues->addWidget(btnAxisValuesAdd);
  acAxisValuesDelete = tbAxisValues->addAction(QStringLiteral("Delete Axes Values"));
  acAxisValuesDelete->setObjectName(QStringLiteral("acAxisValuesDelete"));
  connect(acAxisValuesDelete, &QAction::triggered, this,
          [this] { RunAxisCommand([](TFontCommands& c) { c.ActionFontAxisValuesDelete(); }); });
  auto* generateMenu = new QMenu(tbAxisValues);
  acAxisValuesGenerateFromAxes = generateMenu->addAction(QStringLiteral("Generate from Axes"));
  acAxisValuesGenerateFromAxes->setObjectName(QStringLiteral("acAxisValuesGenerateFromAxes"));
  acAxisValuesGenerateFromInstances = generateMenu->addAction(QStringLiteral("Generate from Instances"));
  acAxisValuesGenerateFromInstances->setObjectName(QStringLiteral("acAxisValuesGenerateFromInstances"));
  // Both entries run the same command; the argument is false for the axes and true for the
  // instances.
  connect(acAxisValuesGenerateFromAxes, &QAction::triggered, this,
          [this] { RunAxisCommand([](TFontCommands& c) { c.ActionFontAxisValuesGenerate(false); }); });
  connect(acAxisValuesGenerateFromInstances, &QAction::triggered, this,
          [this] { RunAxisCommand([](TFontCommands& c) { c.ActionFontAxisValuesGenerate(true); }); });
  btnAxisValuesGenerate = new QToolButton(tbAxisValues);
  btnAxisValuesGenerate->setObjectName(QStringLiteral("btnAxisValuesGenerate"));
  btnAxisValuesGenerate->setText(QStringLiteral("Generate"));
  btnAxisValuesGenerate->setMenu(generateMenu);
  btnAxisValuesGenerate->setPopupMode(QToolButton::InstantPopup);
  tbAxisValues->addWidget(btnAxisValuesGenerate);
  vstAxisValues = ListView(values, QStringLiteral("vstAxisValues"));
  vstAxisValues->setEditTriggers(QAbstractItemView::NoEditTriggers);
  static_cast<QStandardItemModel*>(vstAxisValues->model())
      ->setHorizontalHeaderLabels({QStringLiteral("Format"), QStringLiteral("Name"), QStringLiteral("Values"),
                                   QStringLiteral("Linked"), QStringLiteral("Flags")});
  for (auto [column, width] : {std::pair{0, 70}, std::pair{1, 150}, std::pair{2, 175}, std::pair{3, 80}})
    vstAxisValues->setColumnWidth(column, width);
  // Works like the axis list: a user's click is copied into the axis values with mode 1, while
  // changes made during an update are ignored.
  connect(vstAxisValues->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (!IsUpdatingUI()) UpdateAxisValuesSelection(1);
  });
  valuesLayout->addWidget(tbAxisValues);
  valuesLayout->addWidget(vstAxisValues);

  QWidget* properties = AddSection(aPage, QStringLiteral("AxesValueProperties"), QStringLiteral("Axis Value Properties"),
                                   QStringLiteral("Show or hide characteristics"))
                            .Content;
  auto* layout = new QVBoxLayout(properties);
  auto* top = new QGridLayout();
  cbAxisValueFormat = new QComboBox(properties);
  cbAxisValueFormat->setObjectName(QStringLiteral("cbAxisValueFormat"));
  // The entry's index is the format minus one, both when a value is shown and when the user picks
  // another format, so the order must not change.
  cbAxisValueFormat->addItems({QStringLiteral("Value"), QStringLiteral("Range"), QStringLiteral("Linked"),
                               QStringLiteral("Multi-axis value combination")});
  top->addWidget(new QLabel(QStringLiteral("Format"), properties), 0, 0);
  top->addWidget(cbAxisValueFormat, 0, 1);
  edAxisValueName = new QLineEdit(properties);
  edAxisValueName->setObjectName(QStringLiteral("edAxisValueName"));
  edAxisValueName->setMaxLength(kUnlimited);
  btnAxisValueName = NameButton(properties, QStringLiteral("btnAxisValueName"));
  connect(btnAxisValueName, &QPushButton::clicked, this, [this] { EditNameList(TUniversalFontProperty::ufpAxisValueName); });
  auto* nameLine = new QHBoxLayout();
  nameLine->addWidget(edAxisValueName, 1);
  nameLine->addWidget(btnAxisValueName);
  top->addWidget(new QLabel(QStringLiteral("Name"), properties), 1, 0);
  top->addLayout(nameLine, 1, 1);
  layout->addLayout(top);
  // The common card (formats 1 to 3) and the combinations card (format 4).
  cdAxisValuesCommon = new QWidget(properties);
  cdAxisValuesCommon->setObjectName(QStringLiteral("cdAxisValuesCommon"));
  auto* common = new QGridLayout(cdAxisValuesCommon);
  common->setContentsMargins(0, 0, 0, 0);
  cbAxisValueAxis = new QComboBox(cdAxisValuesCommon);
  cbAxisValueAxis->setObjectName(QStringLiteral("cbAxisValueAxis"));
  common->addWidget(new QLabel(QStringLiteral("Axis"), cdAxisValuesCommon), 0, 0);
  common->addWidget(cbAxisValueAxis, 0, 1);
  // Row 0 holds the axis, so the four number fields take rows 1 to 4.
  int row = 1;
  // The table holds the addresses of the members, so each new line edit is stored straight into
  // its own field of the frame.
  for (auto [edit, name, caption] :
       {std::tuple{&edAxisValueMin, "edAxisValueMin", "Min Value"}, std::tuple{&edAxisValueDefault, "edAxisValueDefault", "Default Value"},
        std::tuple{&edAxisValueMax, "edAxisValueMax", "Max Value"}, std::tuple{&edAxisValueLinked, "edAxisValueLinked", "Linked Value"}}) {
    *edit = new QLineEdit(cdAxisValuesCommon);
    (*edit)->setObjectName(QString::fromLatin1(name));
    (*edit)->setAlignment(Qt::AlignRight);
    (*edit)->setMaximumWidth(120);
    common->addWidget(new QLabel(QString::fromLatin1(caption), cdAxisValuesCommon), row, 0);
    common->addWidget(*edit, row++, 1);
  }
  layout->addWidget(cdAxisValuesCommon);
  cdAxisValuesMulti = new QWidget(properties);
  cdAxisValuesMulti->setObjectName(QStringLiteral("cdAxisValuesMulti"));
  auto* multi = new QVBoxLayout(cdAxisValuesMulti);
  multi->setContentsMargins(0, 0, 0, 0);
  multi->addWidget(new QLabel(QStringLiteral("Axis value combinations"), cdAxisValuesMulti));
  vstAxisValuesMulti = ListView(cdAxisValuesMulti, QStringLiteral("vstAxisValuesMulti"));
  vstAxisValuesMulti->setEditTriggers(QAbstractItemView::NoEditTriggers);
  static_cast<QStandardItemModel*>(vstAxisValuesMulti->model())
      ->setHorizontalHeaderLabels({QStringLiteral("Axis"), QStringLiteral("Value")});
  vstAxisValuesMulti->setColumnWidth(0, 280);
  connect(vstAxisValuesMulti->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (!IsUpdatingUI()) UpdateAxisValuesMultiSelection(1);
  });
  multi->addWidget(vstAxisValuesMulti);
  auto* buttons = new QHBoxLayout();
  btnAxisValuesMultiAdd = new QPushButton(QStringLiteral("Add..."), cdAxisValuesMulti);
  btnAxisValuesMultiAdd->setObjectName(QStringLiteral("btnAxisValuesMultiAdd"));
  btnAxisValuesMultiModify = new QPushButton(QStringLiteral("Modify..."), cdAxisValuesMulti);
  btnAxisValuesMultiModify->setObjectName(QStringLiteral("btnAxisValuesMultiModify"));
  btnAxisValuesMultiDelete = new QPushButton(QStringLiteral("Delete"), cdAxisValuesMulti);
  btnAxisValuesMultiDelete->setObjectName(QStringLiteral("btnAxisValuesMultiDelete"));
  for (QPushButton* button : {btnAxisValuesMultiAdd, btnAxisValuesMultiModify, btnAxisValuesMultiDelete})
    buttons->addWidget(button);
  buttons->addStretch(1);
  multi->addLayout(buttons);
  layout->addWidget(cdAxisValuesMulti);
  // The argument picks the operation: 0 adds, 1 modifies and 2 deletes.
  connect(btnAxisValuesMultiAdd, &QPushButton::clicked, this, [this] { EditAxisValueCombination(0); });
  connect(btnAxisValuesMultiModify, &QPushButton::clicked, this, [this] { EditAxisValueCombination(1); });
  connect(btnAxisValuesMultiDelete, &QPushButton::clicked, this, [this] { EditAxisValueCombination(2); });
  cbAxisValueElided = new QCheckBox(QStringLiteral("Elidable axis value name (represents the normal value)"), properties);
  cbAxisValueElided->setObjectName(QStringLiteral("cbAxisValueElided"));
  cbAxisValueOlderSiblingFont = new QCheckBox(QStringLiteral("Older sibling font attribute"), properties);
  cbAxisValueOlderSiblingFont->setObjectName(QStringLiteral("cbAxisValueOlderSiblingFont"));
  layout->addWidget(cbAxisValueElided);
  layout->addWidget(cbAxisValueOlderSiblingFont);
  // The format, the axis and the two flags change at once.
  auto atOnce = [this](TUniversalFontProperty aProperty, TFontPropertyType aType, int64_t aInteger, bool aBoolean) {
    // The signals connected below are sent for user actions, not for setCurrentIndex or
    // setChecked; this check also covers anything that arrives while the fields are being filled.
    if (IsUpdatingUI()) return;
    TChangedFontData data;
    data.Init();
    data.FontProperty = aProperty;
    data.PropertyType = aType;
    // Each caller sets one of the two values and passes 0 or false for the other; PropertyType
    // tells which one counts.
    data.ValueInteger = aInteger;
    data.ValueBoolean = aBoolean;
    RunFontPropertyChange(data);
  };
  // Turns the index back into a format number: "Linked" is index 2 and is sent as 3.
  connect(cbAxisValueFormat, &QComboBox::activated, this, [atOnce](int aIndex) {
    atOnce(TUniversalFontProperty::ufpAxisValueFormat, TFontPropertyType::fptInteger, aIndex + 1, false);
  });
  // Sent without an offset, because the entries are in the order of the font's axes and the index
  // is already the axis position.
  connect(cbAxisValueAxis, &QComboBox::activated, this, [atOnce](int aIndex) {
    atOnce(TUniversalFontProperty::ufpAxisValueAxis, TFontPropertyType::fptInteger, aIndex, false);
  });
  connect(cbAxisValueElided, &QCheckBox::clicked, this, [atOnce](bool aChecked) {
    atOnce(TUniversalFontProperty::ufpAxisValueElidable, TFontPropertyType::fptBoolean, 0, aChecked);
  });
  connect(cbAxisValueOlderSiblingFont, &QCheckBox::clicked, this, [atOnce](bool aChecked) {
    atOnce(TUniversalFontProperty::ufpAxisValueOlderSiblingFont, TFontPropertyType::fptBoolean, 0, aChecked);
  });
}

// Returns the axis value only if exactly one is selected and its format is 1 to 4; for none,
// several or another format the result is null. Callers therefore treat several selected values
// like no selection, and may use format - 1 as a combo box index.
TStatAxisValue* TFontPropertiesFrame::GetSelectedAxisValue() {
  TFontContainer* font = GetFontContainer();
  if (font == nullptr) return nullptr;
  TStatAxisValues& values = font->StyleAttributes().StatAxisValues;
  TStatAxisValue* selected = nullptr;
  for (int i = 0; i < values.Count(); ++i)
    if (values.Items(i)->Selected()) {
      // A second selected value settles the answer, so the rest need not be looked at.
      if (selected != nullptr) return nullptr;
      selected = values.Items(i);
    }
  return selected != nullptr && selected->format >= 1 && selected->format <= 4 ? selected : nullptr;
}

// Refills the list and then syncs the selection, like UpdateAxes. Here too the new rows are
// unselected, so a mode other than 1 is needed to keep the values selected.
void TFontPropertiesFrame::UpdateAxisValues(int aMode) {
  TFontContainer* font = GetFontContainer();
  const int count = font != nullptr ? font->StyleAttributes().StatAxisValues.Count() : 0;
  Section(QStringLiteral("AxesValues"))
      .Caption->setText(Format(TLocalizationManager::Instance().Text(QStringLiteral("FontPropertiesAxesValues")), {count}));
  std::vector<QStringList> rows;
  for (int i = 0; i < count; ++i) {
    // The cells must match the headings set in BuildAxisValuesSections: format, name, values,
    // linked and flags.
    const TStatAxisValue& value = *font->StyleAttributes().StatAxisValues.Items(i);
    rows.push_back({value.FormatToString(), value.ValueNames.DefaultName(), value.ValuesToString(),
                    value.LinkedToString(), value.FlagsToString()});
  }
  BeginUpdateUI();
  SetRows(vstAxisValues, rows);
  EndUpdateUI();
  UpdateAxisValuesSelection(aMode);
  vstAxisValues->viewport()->update();
}

// Syncs the selection, fills the property fields from the single selected value or blanks them,
// and finally refreshes the list of combinations, which depends on which value is selected.
void TFontPropertiesFrame::UpdateAxisValuesSelection(int aMode) {
  TFontContainer* font = GetFontContainer();
  BeginUpdateUI();
  int selectedCount = 0;
  if (font != nullptr) {
    TStatAxisValues& values = font->StyleAttributes().StatAxisValues;
    QItemSelectionModel* selection = vstAxisValues->selectionModel();
    // Stops at the shorter of the list and the font's values, in case the two differ for a moment.
    for (int i = 0; i < values.Count() && i < vstAxisValues->model()->rowCount(); ++i) {
      if (aMode == 1)
        values.Items(i)->SetSelected(selection->isRowSelected(i, QModelIndex()));
      else
        selection->select(vstAxisValues->model()->index(i, 0),
                          (values.Items(i)->Selected() ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                              QItemSelectionModel::Rows);
      if (values.Items(i)->Selected()) ++selectedCount;
    }
  }
  // Asked only after the loop, because it reads the selection flags; before it, mode 1 would still
  // give the previously selected value.
  TStatAxisValue* value = GetSelectedAxisValue();
  if (value != nullptr) {
    cbAxisValueFormat->setEnabled(true);
    cbAxisValueFormat->setCurrentIndex(value->format - 1);
    ShowNameList(edAxisValueName, btnAxisValueName, value->ValueNames);
    const bool multi = value->format == 4;
    // Format 4 shows the combinations card, formats 1 to 3 the common one. The fields of the
    // hidden common card are cleared too, so no number of an earlier value stays in them.
    cdAxisValuesCommon->setVisible(!multi);
    cdAxisValuesMulti->setVisible(multi);
    if (multi) {
      cbAxisValueAxis->clear();
      cbAxisValueAxis->setEnabled(false);
      for (QLineEdit* edit : {edAxisValueMin, edAxisValueDefault, edAxisValueMax, edAxisValueLinked}) ClearValue(edit);
    } else {
      // Filled again each time, since axes may have been added, renamed or moved since the last
      // call.
      QStringList names;
      FillAxisNames(names);
      cbAxisValueAxis->clear();
      cbAxisValueAxis->addItems(names);
      cbAxisValueAxis->setEnabled(true);
      // Formats 1 to 3 concern a single axis, stored as the first combination. It supplies both
      // the axis and the value shown as default.
      const TAxisItem* first = value->axisCombinations.Count() > 0 ? value->axisCombinations.Items(0) : nullptr;
      // The names are listed in axis order, so the axis index serves as the combo box index. With
      // no combination or no axis, -1 leaves the box without a choice.
      cbAxisValueAxis->setCurrentIndex(first != nullptr && first->axis != nullptr ? first->axis->ItemIndex() : -1);
      if (first != nullptr)
        ShowValue(edAxisValueDefault, FloatToStrLocal(first->value, true));
      else
        ClearValue(edAxisValueDefault);
      // Only a range has limits. For formats 1 and 3 both fields are cleared and disabled, and in
      // the same way the linked field below is open for format 3 only.
      if (value->format == 2) {
        ShowValue(edAxisValueMin, value->rangeMinValue.ToStringUI());
        ShowValue(edAxisValueMax, value->rangeMaxValue.ToStringUI());
      } else {
        ClearValue(edAxisValueMin);
        ClearValue(edAxisValueMax);
      }
      if (value->format == 3)
        ShowValue(edAxisValueLinked, FloatToStrLocal(value->linkedValue, true));
      else
        ClearValue(edAxisValueLinked);
    }
    // The flags exist for every format, so this stands outside the format branches. Setting the
    // boxes from code does not send clicked and so starts no change.
    for (auto [box, on] : {std::pair{cbAxisValueElided, value->Elidable()},
                           std::pair{cbAxisValueOlderSiblingFont, value->OlderSiblingFont()}}) {
      box->setEnabled(true);
      box->setChecked(on);
    }
  } else {
    // No single value to show: everything is blanked and disabled, and the common card is put back
    // so the section does not keep the combinations of an earlier value.
    cbAxisValueFormat->setCurrentIndex(-1);
    cbAxisValueFormat->setEnabled(false);
    ClearNameList(edAxisValueName, btnAxisValueName);
    cbAxisValueAxis->clear();
    cbAxisValueAxis->setEnabled(false);
    for (QLineEdit* edit : {edAxisValueMin, edAxisValueDefault, edAxisValueMax, edAxisValueLinked}) ClearValue(edit);
    for (QCheckBox* box : {cbAxisValueElided, cbAxisValueOlderSiblingFont}) {
      box->setChecked(false);
      box->setEnabled(false);
    }
    cdAxisValuesCommon->setVisible(true);
    cdAxisValuesMulti->setVisible(false);
  }
  // An axis value has to refer to an axis, so adding and generating need at least one. Deleting
  // goes by the count and also works with several values selected, when the property fields are
  // blank.
  const bool axes = font != nullptr && font->VariationAxes().Count() > 0;
  btnAxisValuesAdd->setEnabled(axes);
  btnAxisValuesGenerate->setEnabled(axes);
  acAxisValuesDelete->setEnabled(selectedCount > 0);
  EndUpdateUI();
  // Runs after EndUpdateUI because it opens its own update. The mode is passed on: after a click
  // in the value list the combination rows are rebuilt unselected, so mode 1 also deselects the
  // combinations of the value now shown.
  UpdateAxisValuesMulti(aMode);
}

// Lists the combinations of the single selected value, or nothing if there is no such value, and
// then syncs their selection in the given mode.
void TFontPropertiesFrame::UpdateAxisValuesMulti(int aMode) {
  TStatAxisValue* value = GetSelectedAxisValue();
  std::vector<QStringList> rows;
  // The format is not checked, so a value of format 1 to 3 fills the list as well; its card is
  // hidden at that time.
  if (value != nullptr)
    for (int k = 0; k < value->axisCombinations.Count(); ++k) {
      const TAxisItem& item = *value->axisCombinations.Items(k);
      // A combination without an axis still gets a row, with an empty name, so that rows and
      // combinations keep the same positions.
      rows.push_back({item.axis != nullptr ? item.axis->Names.DefaultName() : QString(), FloatToStrLocal(item.value, true)});
    }
  BeginUpdateUI();
  SetRows(vstAxisValuesMulti, rows);
  EndUpdateUI();
  UpdateAxisValuesMultiSelection(aMode);
  vstAxisValuesMulti->viewport()->update();
}

// The same sync for the combinations: mode 1 reads the list, any other mode writes to it. The
// value is looked up again here because the method is also called straight from the selection
// handler.
void TFontPropertiesFrame::UpdateAxisValuesMultiSelection(int aMode) {
  TStatAxisValue* value = GetSelectedAxisValue();
  BeginUpdateUI();
  int selectedCount = 0;
  if (value != nullptr) {
    QItemSelectionModel* selection = vstAxisValuesMulti->selectionModel();
    for (int k = 0; k < value->axisCombinations.Count() && k < vstAxisValuesMulti->model()->rowCount(); ++k) {
      TAxisItem& item = *value->axisCombinations.Items(k);
      if (aMode == 1)
        item.SetSelected(selection->isRowSelected(k, QModelIndex()));
      else
        selection->select(vstAxisValuesMulti->model()->index(k, 0),
                          (item.Selected() ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                              QItemSelectionModel::Rows);
      if (item.Selected()) ++selectedCount;
    }
  }
  // Adding needs only a value, modifying exactly one selected combination and deleting at least
  // one.
  btnAxisValuesMultiAdd->setEnabled(value != nullptr);
  btnAxisValuesMultiModify->setEnabled(value != nullptr && selectedCount == 1);
  btnAxisValuesMultiDelete->setEnabled(value != nullptr && selectedCount > 0);
  EndUpdateUI();
}

// Adds, modifies or deletes combinations of the single selected axis value. It does nothing
// without a font manager or such a value, and changes the font only through the font commands.
void TFontPropertiesFrame::EditAxisValueCombination(int aKind) {
  TTrueTypeFontManager* manager = FontManager();
  TStatAxisValue* value = GetSelectedAxisValue();
  if (manager == nullptr || value == nullptr) return;
  TFontContainer& font = manager->FontContainer();
  TStatAxisValues& values = font.StyleAttributes().StatAxisValues;
  // The first selected combination fills the form when modifying; when deleting it only proves
  // that something is selected.
  TAxisItem* first = nullptr;
  for (int k = 0; k < value->axisCombinations.Count() && first == nullptr; ++k)
    if (value->axisCombinations.Items(k)->Selected()) first = value->axisCombinations.Items(k);
  if ((aKind == 1 && first == nullptr) || (aKind == 2 && first == nullptr)) return;
  try {
    if (aKind == 2) {
      // Done before ItemIndex() is read, because the command identifies the axis value by that
      // index. The add and change path below keeps the same order.
      values.RebuildIds();
      TFontCommands(*manager).ActionFontAxisValuesMultiDelete(value->ItemIndex());
      return;
    }
    TAxisValueMultiForm form(this);
    // The form's inputs are set before Initialize, and its results are read only after Finalize.
    // When adding, axis and value keep the form's own defaults.
    form.VariationAxes = &font.VariationAxes();
    if (aKind == 1) {
      form.VariationAxis = first->axis;
      form.Value = first->value;
    }
    form.Initialize();
    // If the hook is set it replaces the modal dialog, so the form can be answered without being
    // shown. A false result means cancelled in either case, and nothing is changed.
    const bool ok = ExecuteAxisValueMultiForm ? ExecuteAxisValueMultiForm(form) : form.exec() == QDialog::Accepted;
    if (!ok) return;
    form.Finalize();
    // Accepting the form without an axis ends here, as a combination needs one.
    if (form.VariationAxis == nullptr) return;
    values.RebuildIds();
    // The change command gets the index of the axis value with the new axis and number, but no
    // index of the combination being changed.
    if (aKind == 0)
      TFontCommands(*manager).ActionFontAxisValuesMultiAdd(value->ItemIndex(), form.VariationAxis, form.Value);
    else
      TFontCommands(*manager).ActionFontAxisValuesMultiChange(value->ItemIndex(), form.VariationAxis, form.Value);
  } catch (const std::exception& e) {
    // Reports the error to the user and ends it here, since an exception must not leave a slot and
    // pass through Qt's event loop.
    ShowActionError(e, this);
  }
}

// Gives one name per axis in the font's order, so the position in the list is the axis index.
// Callers should go by position and not by text, since nothing here keeps names unique or
// non-empty. Without a font the list is empty.
void TFontPropertiesFrame::FillAxisNames(QStringList& aNames) {
  aNames.clear();
  if (TFontContainer* font = GetFontContainer())
    for (int i = 0; i < font->VariationAxes().Count(); ++i) aNames << font->VariationAxes().Items(i)->Names.DefaultName();
}

}  // namespace qm
