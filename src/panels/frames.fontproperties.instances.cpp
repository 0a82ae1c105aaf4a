// Instances page: the instances with their naming, PANOSE and family class.
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "document/codepagesunit.h"
#include "document/fontcontainer.h"
#include "document/fontcontainer.properties.h"
#include "document/quillmarkproject.h"
#include "fontdata/combinedproperties.h"
#include "fontdata/fontdata.constants.h"
#include "fontdata/fontdata.records.h"
#include "fontdata/fontdata.streams.h"
#include "fontmanager/truetypefontmanager.fontcommands.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/fontoptions.h"
#include "foundation/texts.global.h"
#include "foundation/utils.format.h"
#include "foundation/utils.numbers.h"
#include "layout/featureset.helpers.h"
#include "panels/axislocation.h"
#include "panels/frames.fontproperties.h"
#include "panels/frames.fontproperties.parts.h"
#include "platform/localization.h"
#include "platform/widgets/messagedialog.h"
#include "uicommon/activeforminfo.h"
#include "uicommon/combineddisplay.h"
#include "variations/variations.instances.h"

namespace qm {

using namespace fontproperties;

// Lays out the page from top to bottom: toolbar and list above, then the collapsible sections. The
// General and Identification sections are added empty here and are looked up by name and filled in
// BuildInstanceFields, so both must exist before that call. The Masters page must be built
// earlier, because the last loop also uses its axis location box.
void TFontPropertiesFrame::BuildInstancesPage() {
  auto* above = new QWidget();
  auto* aboveLayout = new QVBoxLayout(above);
  aboveLayout->setContentsMargins(0, 0, 0, 0);
  tbInstances = new QToolBar(above);
  tbInstances->setObjectName(QStringLiteral("tbInstances"));
  vstInstances = ListView(above, QStringLiteral("vstInstances"));
  aboveLayout->addWidget(tbInstances);
  aboveLayout->addWidget(vstInstances);
  QVBoxLayout* page = nullptr;
  sbInstances = AddPage(QStringLiteral("sbInstances"), QStringLiteral("Instances"), above, page);
  AddSection(page, QStringLiteral("InstancesGeneral"), QStringLiteral("General"),
             QStringLiteral("Show or hide general properties"));
  QWidget* location = AddSection(page, QStringLiteral("InstancesAxisLocation"), QStringLiteral("Axis Location"),
                                 QStringLiteral("Show or hide axis location"))
                          .Content;
  auto* locationLayout = new QVBoxLayout(location);
  locationLayout->setContentsMargins(0, 0, 0, 0);
  fInstancesAxisLocationBox = new TAxisLocationBox(location);
  locationLayout->addWidget(fInstancesAxisLocationBox);
  AddSection(page, QStringLiteral("InstancesIdentification"), QStringLiteral("Identification"),
             QStringLiteral("Show or hide indentification properties"));
  QWidget* naming = AddSection(page, QStringLiteral("InstancesNaming"), QStringLiteral("Additional Naming Fields"),
                               QStringLiteral("Show or hide additional naming fields"))
                        .Content;
  auto* namingLayout = new QVBoxLayout(naming);
  cbAutoUpdateFontFamNames = new QCheckBox(QStringLiteral("Generate the following naming fields on export (recommended)"), naming);
  cbAutoUpdateFontFamNames->setObjectName(QStringLiteral("cbAutoUpdateFontFamNames"));
  cbAutoUpdateExtendedNaming =
      new QCheckBox(QStringLiteral("Generate the following naming fields on export (recommended)"), naming);
  cbAutoUpdateExtendedNaming->setObjectName(QStringLiteral("cbAutoUpdateExtendedNaming"));
  {
    using P = TUniversalFontProperty;
    using C = TCombinedInstanceProperties;
    // The grid and the row counter are shared by the two lambdas below, so the order of their
    // calls is the order of the rows on the page.
    auto* grid = new QGridLayout();
    int row = 0;
    // Adds one caption, input and name button as a row and records them in fInstanceNameFields.
    // Exactly one of edit and combo is set, and later code tells the two kinds apart by which
    // pointer is null.
    auto field = [&](const char* aName, const char* aCaption, P aProperty, TCombinedName C::*aValue, bool aCombo) {
      QLineEdit* edit = nullptr;
      QComboBox* combo = nullptr;
      QWidget* widget = nullptr;
      if (aCombo) {
        combo = new QComboBox(naming);
        combo->setEditable(true);
        // A typed style name stays in the edit part and does not become a further item of the
        // list.
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems({QStringLiteral("Regular"), QStringLiteral("Italic"), QStringLiteral("Bold"),
                         QStringLiteral("Bold Italic")});
        combo->lineEdit()->setMaxLength(kUnlimited);
        widget = combo;
      } else {
        edit = new QLineEdit(naming);
        edit->setMaxLength(kUnlimited);
        widget = edit;
      }
      // The combo box gets the "ed" prefix as well, so the object name does not tell the kind of
      // widget.
      widget->setObjectName(QStringLiteral("ed") + QString::fromLatin1(aName));
      QPushButton* button = NameButton(naming, QStringLiteral("btn") + QString::fromLatin1(aName));
      connect(button, &QPushButton::clicked, this, [this, aProperty] { EditNameList(aProperty); });
      grid->addWidget(new QLabel(QString::fromLatin1(aCaption), naming), row, 0);
      auto* line = new QHBoxLayout();
      line->addWidget(widget, 1);
      line->addWidget(button);
      grid->addLayout(line, row++, 1);
      // The member pointer ties the row to its value in the combined properties:
      // UpdateInstancesSelection reads c.*field.Value for it. A new naming field therefore needs
      // one more call here and no change to the display loop.
      fInstanceNameFields.push_back({edit, combo, button, aProperty, aValue});
    };
    auto wide = [&](QWidget* aWidget) { grid->addWidget(aWidget, row++, 0, 1, 2); };
    wide(cbAutoUpdateFontFamNames);
    field("InstanceNameTypographicFamily", "Typographic Family Name", P::ufpInstanceTypographicFamily,
          &C::fNameTypographicFamily, false);
    field("InstanceNameTypographicSubfamily", "Typographic Subfamily Name", P::ufpInstanceTypographicSubfamily,
          &C::fNameTypographicSubfamily, false);
    field("InstanceNameFontFamily", "Style Map Family Name", P::ufpInstanceFontFamily, &C::fNameFontFamily, false);
    field("InstanceNameFontSubfamily", "Style Map Style Name", P::ufpInstanceFontSubfamily, &C::fNameFontSubfamily, true);
    wide(cbAutoUpdateExtendedNaming);
    field("InstanceNameFullFontName", "Full Font Name", P::ufpInstanceFullFontName, &C::fNameFullFontName, false);
    field("InstanceNameVersion", "Version String", P::ufpInstanceVersion, &C::fNameVersion, false);
    field("InstanceNameUniqueFontID", "Unique Font Identifier", P::ufpInstanceUniqueFontID, &C::fNameUniqueFontID, false);
    field("InstanceNamePostscript", "PostScript Name", P::ufpInstancePostScript, &C::fNamePostscript, false);
    auto* note = new QLabel(QStringLiteral("In general it is best to leave the following naming fields empty."), naming);
    note->setWordWrap(true);
    wide(note);
    field("InstanceNameWWSFamily", "WWS Family Name", P::ufpInstanceWWSFamily, &C::fNameWWSFamily, false);
    field("InstanceNameWWSSubfamily", "WWS Subfamily Name", P::ufpInstanceWWSSubfamily, &C::fNameWWSSubfamily, false);
    field("InstanceNamePostScriptCIDFindfontName", "PostScript CID Findfont Name",
          P::ufpInstancePostScriptCIDFindfontName, &C::fNamePostScriptCIDFindfontName, false);
    field("InstanceNameCompatibleFull", "Compatible Full (Mac only)", P::ufpInstanceCompatibleFull,
          &C::fNameCompatibleFull, false);
    namingLayout->addLayout(grid);
  }
  // The clicked signal comes from the user, not from setChecked, so showing the stored option does
  // not commit it again.
  connect(cbAutoUpdateFontFamNames, &QCheckBox::clicked, this,
          [this] { ExportOptionClicked(cbAutoUpdateFontFamNames, exportsettings::AutoFamilyNames()); });
  connect(cbAutoUpdateExtendedNaming, &QCheckBox::clicked, this,
          [this] { ExportOptionClicked(cbAutoUpdateExtendedNaming, exportsettings::AutoExtendedNames()); });
  BuildPanoseSection(
      AddSection(page, QStringLiteral("InstancesPanose"), QStringLiteral("PANOSE"), QStringLiteral("Show or hide Panose"))
          .Content);
  BuildFamilyClassSection(AddSection(page, QStringLiteral("InstancesFamilyClass"), QStringLiteral("Font Family Classification"),
                                     QStringLiteral("Show or hide font family classification properties"))
                              .Content);
  page->addStretch(1);
  fTrees.push_back(vstInstances);
  BuildInstanceFields();
  // Both location boxes are connected here, once the two exist. The callback is tested when it
  // runs and not now, since the main window may assign ForceProcessControl after the pages are
  // built.
  for (TAxisLocationBox* box : {fMastersAxisLocationBox, fInstancesAxisLocationBox})
    box->OnForceValueChanged = [this](TAxisPanel&) {
      if (ForceProcessControl) ForceProcessControl();
    };
}

// ---- instances (Instances page)

void TFontPropertiesFrame::BuildInstanceFields() {
  // A double click moves the window to the instance, so it must not open a cell editor; names are
  // edited in the fields below the list.
  vstInstances->setEditTriggers(QAbstractItemView::NoEditTriggers);
  vstInstances->header()->setSectionsClickable(true);
  vstInstances->header()->setSortIndicatorShown(true);
  // A click on the current sort column turns the direction round, while another column starts
  // ascending. Two clicks on column 2 thus sort it ascending, then descending.
  connect(vstInstances->header(), &QHeaderView::sectionClicked, this, [this](int aColumn) {
    SortInstances(aColumn, aColumn == fInstancesSortColumn ? !fInstancesSortAscending : true);
  });
  // The connection belongs to the selection model the view has now. Giving the view another model
  // would replace that selection model and leave this handler behind, which is why UpdateInstances
  // clears and refills the same model. The guard test keeps a selection set by the program from
  // being written back into the instances.
  connect(vstInstances->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (!IsUpdatingUI()) UpdateInstancesSelection(1);
  });
  // The target is taken from the instances' selection flags and not from the clicked index, so the
  // flags must already follow the tree. Without a single selected instance nothing happens.
  connect(vstInstances, &QTreeView::doubleClicked, this, [this] {
    if (TVarInstance* instance = GetSelectedInstance(); instance != nullptr && SetVarInstance) SetVarInstance(instance);
  });
  // Creates a toolbar action, stores it in the given member and runs its command through
  // RunAxisCommand. The command is captured by value because the parameter is gone by the time the
  // action is triggered.
  auto tool = [this](QAction*& aAction, const char* aName, const char* aText, std::function<void(TFontCommands&)> aRun) {
    aAction = tbInstances->addAction(QString::fromLatin1(aText));
    aAction->setObjectName(QString::fromLatin1(aName));
    connect(aAction, &QAction::triggered, this, [this, aRun] { RunAxisCommand(aRun); });
  };
  // With no active window or no base layer the command adds nothing.
  tool(acInstancesAdd, "acInstancesAdd", "Add Instance", [this](TFontCommands& c) {
    // At the active window's design-space position.
    if (fActiveFormInfo != nullptr && fActiveFormInfo->BaseLayer() != nullptr)
      c.ActionFontInstancesAdd(*fActiveFormInfo->BaseLayer());
  });
  tool(acInstancesDelete, "acInstancesDelete", "Delete Instances", [](TFontCommands& c) { c.ActionFontInstancesDelete(); });
  tool(acInstancesGenerate, "acInstancesGenerate", "Generate from Axis Values",
       [](TFontCommands& c) { c.ActionFontInstancesGenerate(); });

  QWidget* general = Section(QStringLiteral("InstancesGeneral")).Content;
  auto* generalGrid = new QGridLayout(general);
  edInstanceName = new QLineEdit(general);
  edInstanceName->setObjectName(QStringLiteral("edInstanceName"));
  edInstanceName->setMaxLength(kUnlimited);
  btnInstanceName = NameButton(general, QStringLiteral("btnInstanceName"));
  connect(btnInstanceName, &QPushButton::clicked, this, [this] { EditNameList(TUniversalFontProperty::ufpInstanceName); });
  auto* nameLine = new QHBoxLayout();
  nameLine->addWidget(edInstanceName, 1);
  nameLine->addWidget(btnInstanceName);
  generalGrid->addWidget(new QLabel(QStringLiteral("Style Name"), general), 0, 0);
  generalGrid->addLayout(nameLine, 0, 1);
  cbInstanceInclude = new QCheckBox(QStringLiteral("Include on export"), general);
  cbInstanceInclude->setObjectName(QStringLiteral("cbInstanceInclude"));
  generalGrid->addWidget(cbInstanceInclude, 1, 0, 1, 2);
  // This box commits at once and does not wait for the focus to leave. A partly checked state, as
  // a mixed selection can show, would count as false here, since the value is true for Qt::Checked
  // alone.
  connect(cbInstanceInclude, &QCheckBox::clicked, this, [this] {
    if (IsUpdatingUI()) return;
    TChangedFontData data;
    data.Init();
    data.FontProperty = TUniversalFontProperty::ufpInstanceInclude;
    data.PropertyType = TFontPropertyType::fptBoolean;
    data.ValueBoolean = cbInstanceInclude->checkState() == Qt::Checked;
    RunFontPropertyChange(data);
  });

  QWidget* identification = Section(QStringLiteral("InstancesIdentification")).Content;
  auto* idGrid = new QGridLayout(identification);
  cbInstanceWeightClass = new QComboBox(identification);
  cbInstanceWeightClass->setObjectName(QStringLiteral("cbInstanceWeightClass"));
  // The box is editable so that a weight between the listed ones can be entered. The number that
  // begins the text carries the value, not the position of the item, so each listed text has to
  // keep its leading number.
  cbInstanceWeightClass->setEditable(true);
  cbInstanceWeightClass->setInsertPolicy(QComboBox::NoInsert);
  cbInstanceWeightClass->addItems(
      {QStringLiteral("100 - Thin"), QStringLiteral("200 - Extra-light (Ultra-light)"), QStringLiteral("300 - Light"),
       QStringLiteral("400 - Normal (Regular)"), QStringLiteral("500 - Medium"), QStringLiteral("600 - Semi-bold (Demi-bold)"),
       QStringLiteral("700 - Bold"), QStringLiteral("800 - Extra-bold (Ultra-bold)"), QStringLiteral("900 - Black (Heavy)"),
       QStringLiteral("950 - Extra-black (Ultra-black)"), QStringLiteral("1000 - Fat")});
  cbInstanceWidthClass = new QComboBox(identification);
  cbInstanceWidthClass->setObjectName(QStringLiteral("cbInstanceWidthClass"));
  // The items stand in the order of the OS/2 width classes 1 to 9 with nothing left out. The
  // display passes -1 to get from class to item: class 5 is item 4, "Medium (normal)". Inserting
  // or reordering items would shift the classes.
  cbInstanceWidthClass->addItems({QStringLiteral("Ultra-condensed"), QStringLiteral("Extra-condensed"),
                                  QStringLiteral("Condensed"), QStringLiteral("Semi-condensed"),
                                  QStringLiteral("Medium (normal)"), QStringLiteral("Semi-expanded"),
                                  QStringLiteral("Expanded"), QStringLiteral("Extra-expanded"),
                                  QStringLiteral("Ultra-expanded")});
  idGrid->addWidget(new QLabel(QStringLiteral("Weight Class"), identification), 0, 0);
  idGrid->addWidget(cbInstanceWeightClass, 0, 1);
  idGrid->addWidget(new QLabel(QStringLiteral("Width Class"), identification), 1, 0);
  idGrid->addWidget(cbInstanceWidthClass, 1, 1);
}

// Searches the rows recorded by BuildInstancesPage. The style name of the General section is not
// among them, so ufpInstanceName gives null, as does a property of another page.
QWidget* TFontPropertiesFrame::InstanceNameField(TUniversalFontProperty aProperty) const {
  for (const TInstanceNameField& field : fInstanceNameFields)
    if (field.Property == aProperty) return field.Edit != nullptr ? static_cast<QWidget*>(field.Edit) : field.Combo;
  return nullptr;
}

TVarInstance* TFontPropertiesFrame::GetSelectedInstance() {
  TFontContainer* font = GetFontContainer();
  return font != nullptr ? font->VarInstances().SingleSelected() : nullptr;
}

// Rows follow the sort order, so a row number must pass through here before it is used on the
// font's instances. After a sort, row 0 may stand for instance 3. A row outside the list has no
// data and comes out as 0, which looks like a real instance, so the caller must pass an existing
// row.
int TFontPropertiesFrame::InstanceOfRow(int aRow) const {
  return vstInstances->model()->index(aRow, 0).data(Qt::UserRole).toInt();
}

void TFontPropertiesFrame::SortInstances(int aColumn, bool aAscending) {
  // The caption is kept beside the number because a column can move when the font's axes change.
  // It has to be read before the rebuild, which clears the header. Column 0 has an empty caption,
  // so its number is used as it stands, and -1 leaves the list in model order.
  fInstancesSortColumn = aColumn;
  fInstancesSortAscending = aAscending;
  // The default-mark column is not remembered across rebuilds of the columns.
  fInstancesSortColumnText =
      aColumn > 0 ? vstInstances->model()->headerData(aColumn, Qt::Horizontal).toString() : QString();
  // Mode 2 puts the instances' own flags back into the rebuilt tree, so the selection survives the
  // sort.
  UpdateInstances(2);
}

// Rebuilds the tab caption, the columns and the rows, then hands over to UpdateInstancesSelection
// for the selection and the fields. Clearing the model empties the tree's selection, so mode 1,
// which copies the tree into the flags, would deselect the listed instances here; a caller that
// wants to keep the selection passes 2.
void TFontPropertiesFrame::UpdateInstances(int aMode) {
  TFontContainer* font = GetFontContainer();
  TVarInstances* instances = font != nullptr ? &font->VarInstances() : nullptr;
  const int count = instances != nullptr ? instances->Count() : 0;
  // The tab holds the parent widget of the scroll area, since the list sits above it on the same
  // page, so the tab is found through that parent.
  pcFontProperties->setTabText(
      pcFontProperties->indexOf(sbInstances->parentWidget()),
      Format(TLocalizationManager::Instance().CountText(QStringLiteral("FontPropertiesInstancesNumber"), count), {count}));
  // Column 0 is the default mark, column 1 the style name, and the used axes follow from column 2.
  // The sort and the cells below rely on this layout when they subtract 2 from the column number.
  QStringList headers{QString(), QStringLiteral("Style Name")};
  if (font != nullptr)
    for (int i = 0; i < font->VariationAxes().Count(); ++i)
      if (font->VariationAxes().Items(i)->axisUsed) headers << TagToString(font->VariationAxes().Items(i)->AxisTag);
  // The remembered caption finds its column again after the columns changed.
  if (!fInstancesSortColumnText.isEmpty()) fInstancesSortColumn = int(headers.indexOf(fInstancesSortColumnText));
  // Sorting works on this list of indices and leaves the font's instances in their own order.
  // Sorting the third of three instances to the top gives 2, 0, 1.
  std::vector<int> order(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) order[size_t(i)] = i;
  // Dereferences the font without a test. It is called for existing instances, and without a font
  // the count is 0, so it is not reached then.
  auto isDefault = [font, instances](int aIndex) {
    return font->VariationAxes().IsDefault(instances->Items(aIndex)->Coordinates);
  };
  // A remembered caption that is no longer among the headers has set the column to -1, which
  // leaves the model order. The caption itself stays stored, so the sort comes back when its axis
  // does.
  if (fInstancesSortColumn >= 0 && count > 1) {
    const int column = fInstancesSortColumn;
    // Three-way comparison of two instance indices: negative when a comes first in ascending
    // order, positive when b does, 0 when neither the column nor the coordinates separate them.
    auto compare = [&](int a, int b) {
      const TVarInstance& A = *instances->Items(a);
      const TVarInstance& B = *instances->Items(b);
      const std::vector<float> ca = A.Coordinates.Values(), cb = B.Coordinates.Values();
      int result = 0;
      if (column == 0) {
        // The default instance comes first in ascending order: with a the default and b not, the
        // result is 0 - 1 = -1.
        result = int(isDefault(b)) - int(isDefault(a));
      } else if (column == 1) {
        result = NaturalCompareStr(A.StyleName.DefaultName(), B.StyleName.DefaultName());
      } else {
        const size_t k = size_t(column - 2);
        // A coordinate the instance does not have sorts as 0, although its cell in the list stays
        // empty.
        const double x = k < ca.size() ? ca[k] : 0, y = k < cb.size() ? cb[k] : 0;
        result = x < y ? -1 : (x > y ? 1 : 0);
      }
      // Equal keys fall back to the whole location, so instances of the same name, or of the same
      // value on the chosen axis, are ordered by their other coordinates. The one with fewer
      // coordinates goes first.
      if (result == 0) {
        if (ca.size() != cb.size()) return ca.size() < cb.size() ? -1 : 1;
        // The first axis that differs decides. The difference is scaled by 100000 and rounded, so
        // one of 0.000004 becomes 0.4, rounds to 0 and passes on to the next axis.
        for (size_t k = 0; k < ca.size(); ++k)
          if (const double d = std::nearbyint((double(ca[k]) - double(cb[k])) * 100000); d != 0) return d < 0 ? -1 : 1;
      }
      return result;
    };
    // Descending order reverses the whole comparison, including the fallback to the coordinates.
    // Instances that compare equal keep their model order in both directions, because the sort is
    // stable.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      const int c = compare(a, b);
      return fInstancesSortAscending ? c < 0 : c > 0;
    });
  }
  auto* model = static_cast<QStandardItemModel*>(vstInstances->model());
  // While the guard is up, selection signals raised by replacing the rows cannot write an emptied
  // selection into the instances.
  BeginUpdateUI();
  // Clearing removes the header labels and columns too. The labels must come back before the
  // widths are set, since a width for a column that does not exist has no effect.
  model->clear();
  model->setHorizontalHeaderLabels(headers);
  vstInstances->setColumnWidth(0, 20);
  vstInstances->setColumnWidth(1, 200);
  for (int c = 2; c < headers.size(); ++c) vstInstances->setColumnWidth(c, 70);
  for (int index : order) {
    const TVarInstance& instance = *instances->Items(index);
    QList<QStandardItem*> items{new QStandardItem(isDefault(index) ? QStringLiteral("D") : QString()),
                                new QStandardItem(instance.StyleName.DefaultName())};
    const std::vector<float> coordinates = instance.Coordinates.Values();
    for (int c = 2; c < headers.size(); ++c)
      items << new QStandardItem(size_t(c - 2) < coordinates.size() ? FloatToStrLocal(coordinates[size_t(c - 2)], true)
                                                                    : QString());
    // The model index is stored on the item of column 0, where InstanceOfRow reads it. Without it
    // a sorted row could not be led back to its instance.
    items.front()->setData(index, Qt::UserRole);
    // Bold rows are the instances that go into the export.
    if (instance.Include())
      for (QStandardItem* item : items) {
        QFont bold = vstInstances->font();
        bold.setBold(true);
        item->setFont(bold);
      }
    model->appendRow(items);
  }
  // The arrow is set from the stored state, because the sort column may have moved or vanished
  // with the axes, and a click on the header may have changed the arrow by itself.
  if (fInstancesSortColumn >= 0)
    vstInstances->header()->setSortIndicator(fInstancesSortColumn,
                                             fInstancesSortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
  else
    vstInstances->header()->setSortIndicator(-1, Qt::AscendingOrder);
  EndUpdateUI();
  // The call follows the end of this guard and raises its own. The guard is a counter, so nested
  // use would work too.
  UpdateInstancesSelection(aMode);
  vstInstances->viewport()->update();
}

// Mode 1 copies the tree's selection into the instances' flags, and another mode copies the flags
// into the tree. Both then refill the fields below and set the toolbar actions. The guard spans
// the whole method, so neither the selection changes nor the filled fields come back as edits.
void TFontPropertiesFrame::UpdateInstancesSelection(int aMode) {
  TFontContainer* font = GetFontContainer();
  BeginUpdateUI();
  int selectedCount = 0;
  if (font != nullptr) {
    TVarInstances& instances = font->VarInstances();
    QItemSelectionModel* selection = vstInstances->selectionModel();
    for (int row = 0; row < vstInstances->model()->rowCount(); ++row) {
      const int index = InstanceOfRow(row);
      // A row can carry an index the font no longer has while the list still shows an earlier
      // state. Such a row is passed over.
      if (index < 0 || index >= instances.Count()) continue;
      TVarInstance& instance = *instances.Items(index);
      if (aMode == 1)
        instance.SetSelected(selection->isRowSelected(row, QModelIndex()));
      else
        selection->select(vstInstances->model()->index(row, 0),
                          (instance.Selected() ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                              QItemSelectionModel::Rows);
      // Counted after the copy, so the number holds for both modes.
      if (instance.Selected()) ++selectedCount;
    }
  }
  // The combined values are computed after the loop, so a selection just made in the tree is
  // already in the flags they depend on.
  TCombinedInstanceProperties c;
  if (font != nullptr)
    c = font->VarInstances().CalcCombinedProperties();
  else
    c.Init(0);
  ShowCombinedBoolean(cbInstanceInclude, c.fInclude);
  ShowCombinedName(edInstanceName, btnInstanceName, c.fName);
  fInstancesAxisLocationBox->SetAxesLocation(c.fAxesLocation);
  ShowCombinedLeadingNumberCombo(cbInstanceWeightClass, c.fWeightClass);
  for (const TInstanceNameField& field : fInstanceNameFields) {
    if (field.Combo != nullptr)
      ShowCombinedNameCombo(field.Combo, field.Button, c.*field.Value);
    else
      ShowCombinedName(field.Edit, field.Button, c.*field.Value);
  }
  // The -1 turns a width class counted from 1 into an item counted from 0.
  ShowCombinedIntegerComboIndex(cbInstanceWidthClass, c.fWidthClass, -1);
  cbHex->setChecked(fDisplayAsHex);
  ShowPanose(c.fPanose);
  ShowFamilyClass(c.fFamilyClass);
  // A global axis alone makes no design space to put an instance in.
  const bool variable = font != nullptr && font->IsVariable();
  const int count = font != nullptr ? font->VarInstances().Count() : 0;
  // A variable font can take further instances at any time, a static font just a first one.
  // Deleting needs a selection in a variable font; in a static font it needs more than one
  // instance and does not look at the selection. A static font with one instance therefore has
  // both actions disabled.
  acInstancesAdd->setEnabled(font != nullptr && (variable || count == 0));
  acInstancesDelete->setEnabled(font != nullptr && (variable ? selectedCount > 0 : count > 1));
  acInstancesGenerate->setEnabled(variable);
  EndUpdateUI();
}

// ---- PANOSE and family class (Instances page)

namespace {

// The labels of digits 2 to 10 by family kind 2 to 5.
const char* const kPanoseLabels[4][9] = {
    {"Serif Style", "Weight", "Proportion", "Contrast", "Stroke Variation", "Arm Style", "Letterform", "Midline",
     "X-height"},
    {"Tool Kind", "Weight", "Spacing", "Aspect Ratio", "Contrast", "Topology", "Form", "Finials", "X-ascent"},
    {"Class", "Weight", "Aspect", "Contrast", "Serif Variant", "Treatment", "Lining", "Topology",
     "Range of Characters"},
    {"Kind", "Weight", "Spacing", "Aspect Ratio & Contrast", "Aspect R. of Char. 94", "Aspect R. of Char. 119",
     "Aspect R. of Char. 157", "Aspect R. of Char. 163", "Aspect R. of Char. 211"}};

// The position is the class number of the OS/2 family class, so the reserved entries have to stay:
// without the one at 6, "Freeform Serifs" would no longer be class 7.
const char* const kFamilyClasses[15] = {
    "No Classification", "OldStyle Serifs", "Transitional Serifs", "Modern Serifs", "Clarendon Serifs",
    "Slab Serifs", "(reserved for future use)", "Freeform Serifs", "Sans Serif", "Ornamentals", "Scripts",
    "(reserved for future use)", "Symbolic", "Reserved", "Reserved"};

// The text is both shown and compared: SubclassOfItem recognises the entry by it. The lists below
// must use this constant and not a literal of their own.
const char kMiscellaneous[] = "Miscellaneous";
constexpr int kMiscellaneousSubclass = 15;

// The position in a list is the subclass number, except for "Miscellaneous", which closes a list
// and stands for 15. In class 2 "Script" is subclass 2, while item 3 is subclass 15. Classes
// without subclasses of their own, such as 0, 6 or 13, and numbers outside the table get the
// single entry "No Classification".
std::vector<const char*> Subclasses(int aClass) {
  switch (aClass) {
    case 1:
      return {"No Classification", "IBM Rounded Legibility", "Garalde", "Venetian", "Modified Venetian",
              "Dutch Modern", "Dutch Traditional", "Contemporary", "Calligraphic", kMiscellaneous};
    case 2: return {"No Classification", "Direct Line", "Script", kMiscellaneous};
    case 3: return {"No Classification", "Italian", "Script", kMiscellaneous};
    case 4:
      return {"No Classification", "Clarendon", "Modern", "Traditional", "Newspaper", "Stub Serif", "Monotone",
              "Typewriter", kMiscellaneous};
    case 5: return {"No Classification", "Monotone", "Humanist", "Geometric", "Swiss", "Typewriter", kMiscellaneous};
    case 7: return {"No Classification", "Modern", kMiscellaneous};
    case 8:
      return {"No Classification", "IBM Neo-grotesque Gothic", "Humanist", "Low-x Round Geometric",
              "High-x Round Geometric", "Neo-grotesque Gothic", "Modified Neo-grotesque Gothic",
              "(reserved for future use)", "(reserved for future use)", "Typwriter Gothic", "Matrix", kMiscellaneous};
    case 9: return {"No Classification", "Engraver", "Black Letter", "Decorative", "Three Dimensional", kMiscellaneous};
    case 10:
      return {"No Classification", "Unical", "Brush Joined", "Formal Joined", "Monotone Joined", "Calligraphic",
              "Brush Unjoined", "Formal Unjoined", "Monotone Unjoined", kMiscellaneous};
    // The reserved entries hold the places of unused numbers, so that "Mixed Serif" is subclass 3
    // and "Oldstyle Serif" 6.
    case 12:
      return {"No Classification", "(reserved for future use)", "(reserved for future use)", "Mixed Serif",
              "(reserved for future use)", "(reserved for future use)", "Oldstyle Serif", "Neo-grotesque Sans Serif",
              kMiscellaneous};
    default: return {"No Classification"};
  }
}

// Gives access to the ten named members by a digit from 0 to 9, in PANOSE order. The digit is not
// checked. The result refers into aPanose, so the argument must outlive its use.
const TCombinedInteger& PanoseDigit(const TCombinedPanose& aPanose, int aDigit) {
  const TCombinedInteger* digits[] = {&aPanose.fFamilyType, &aPanose.fSerifStyle, &aPanose.fWeight,
                                      &aPanose.fProportion, &aPanose.fContrast,   &aPanose.fStrokeVariation,
                                      &aPanose.fArmStyle,   &aPanose.fLetterform, &aPanose.fMidline,
                                      &aPanose.fXHeight};
  return *digits[aDigit];
}

}  // namespace

QString TFontPropertiesFrame::FormatPanoseDigit(int aValue, bool aHex) {
  return aHex ? QString::number(aValue, 16) : QString::number(aValue);
}

// An empty or blank text returns false and leaves aPanose untouched. Other texts succeed, and a
// part that is missing or unreadable becomes 0. "2-b-6" read as hexadecimal gives 2, 11, 6 and
// seven zeros; read as decimal its second digit is 0.
bool TFontPropertiesFrame::PanoseFromText(const QString& aText, bool aHex, TPanose& aPanose) {
  const QString text = aText.trimmed();
  if (text.isEmpty()) return false;
  // Ten parts from the left; the tenth is the rest.
  QStringList parts = text.split(QLatin1Char('-'));
  while (parts.size() > 10) parts[9] += QLatin1Char('-') + parts.takeAt(10);
  uint8_t bytes[10] = {};
  for (int i = 0; i < 10; ++i) {
    const QString part = i < parts.size() ? parts[i].trimmed() : QString();
    bool ok = false;
    const qlonglong value = part.toLongLong(&ok, aHex ? 16 : 10);
    // Values outside 0 to 255 become 0 and are not cut to a byte, so 256 and 300 both give 0. With
    // eleven parts the tenth reads like "4-1", which is no number, and also gives 0.
    bytes[i] = ok && value >= 0 && value < 256 ? uint8_t(value) : 0;
  }
  aPanose = {bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8], bytes[9]};
  return true;
}

void TFontPropertiesFrame::BuildPanoseSection(QWidget* aContent) {
  auto* grid = new QGridLayout(aContent);
  for (int digit = 0; digit < 10; ++digit) {
    // These captions last until the first ShowPanose, which names the digits after the family
    // kind.
    lblP[digit] = new QLabel(digit == 0 ? QStringLiteral("Family Kind") : QStringLiteral("Undefined"), aContent);
    lblP[digit]->setObjectName(QStringLiteral("lblP%1").arg(digit + 1));
    cbPanose[digit] = new QComboBox(aContent);
    cbPanose[digit]->setObjectName(QStringLiteral("cbPanose%1").arg(digit + 1));
    cbPanose[digit]->setMaxVisibleItems(17);
    // The width comes from the minimum length and not from the longest item, so the column does
    // not jump when another family kind brings other texts.
    cbPanose[digit]->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cbPanose[digit]->setMinimumContentsLength(12);
    grid->addWidget(lblP[digit], digit, 0);
    grid->addWidget(cbPanose[digit], digit, 1);
  }
  // A new family kind changes what the other digits mean: it commits at once.
  connect(cbPanose[0], &QComboBox::activated, this, [this] {
    if (!IsUpdatingUI() && ForceProcessControl) ForceProcessControl();
  });
  edInstancePanose = new QLineEdit(aContent);
  edInstancePanose->setObjectName(QStringLiteral("edInstancePanose"));
  grid->addWidget(edInstancePanose, 10, 1);
  cbHex = new QCheckBox(QStringLiteral("Show hexadecimal "), aContent);
  cbHex->setObjectName(QStringLiteral("cbHex"));
  grid->addWidget(cbHex, 11, 1);
  auto* note = new QLabel(QStringLiteral("Note: for monospaced fonts set Family Kind to 2 and Proportion to 9"), aContent);
  note->setWordWrap(true);
  grid->addWidget(note, 12, 0, 1, 2);
  // The notation is a matter of display and is kept in the application settings; the font is not
  // changed.
  connect(cbHex, &QCheckBox::clicked, this, [this](bool aChecked) {
    if (IsUpdatingUI()) return;
    fDisplayAsHex = aChecked;
    AppSettings().PanoseValueHexadecimal = aChecked;
    // The next display rebuilds labels and items in the new notation.
    fCurrentPanose.Init();
    // Both resets are needed. The first keeps ShowPanose from returning early on equal values, and
    // the -1 forces new items even when the family kind compares as unchanged.
    fPanoseItemsKind = -1;
    BeginUpdateUI();
    ShowInstanceClassification();
    EndUpdateUI();
  });
}

// The class list is filled once, with the item index as the class number. The subclass box stays
// empty until FillSubclassItems is called for a class.
void TFontPropertiesFrame::BuildFamilyClassSection(QWidget* aContent) {
  auto* grid = new QGridLayout(aContent);
  cbFontFamilyClass = new QComboBox(aContent);
  cbFontFamilyClass->setObjectName(QStringLiteral("cbFontFamilyClass"));
  for (const char* name : kFamilyClasses) cbFontFamilyClass->addItem(QString::fromLatin1(name));
  cbFontFamilySubclass = new QComboBox(aContent);
  cbFontFamilySubclass->setObjectName(QStringLiteral("cbFontFamilySubclass"));
  grid->addWidget(new QLabel(QStringLiteral("Class"), aContent), 0, 0);
  grid->addWidget(cbFontFamilyClass, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("Subclass"), aContent), 1, 0);
  grid->addWidget(cbFontFamilySubclass, 1, 1);
  // Another class offers its own subclasses; the choice commits on leaving.
  connect(cbFontFamilyClass, &QComboBox::activated, this, [this](int aIndex) {
    if (IsUpdatingUI()) return;
    BeginUpdateUI();
    FillSubclassItems(aIndex);
    cbFontFamilySubclass->setEnabled(true);
    // A subclass number means something else in another class, so the earlier choice is dropped
    // and the box waits for a new one.
    cbFontFamilySubclass->setCurrentIndex(-1);
    EndUpdateUI();
  });
}

// Family kinds 2 to 5 use rows 0 to 3 of the label table, and digits 1 to 9 its columns 0 to 8:
// kind 2 with digit 1 reads [0][0], "Serif Style". The range test also keeps other kinds from
// reading outside the table.
void TFontPropertiesFrame::SetPanoseLabels(int aFamilyKind, bool aKnown) {
  lblP[0]->setText(QStringLiteral("Family Kind"));
  const bool named = aKnown && aFamilyKind >= 2 && aFamilyKind <= 5;
  for (int digit = 1; digit < 10; ++digit)
    lblP[digit]->setText(named ? QString::fromLatin1(kPanoseLabels[aFamilyKind - 2][digit - 1])
                               : QStringLiteral("Undefined"));
}

// Fills the ten boxes with the values named for a family kind, counting up until a value has no
// name. The item index therefore equals the digit's value, which ShowPanose relies on. Clearing
// loses the current choice, so the caller must set it again.
void TFontPropertiesFrame::FillPanoseItems(int aFamilyKind) {
  for (int digit = 0; digit < 10; ++digit) {
    QComboBox& box = *cbPanose[digit];
    const QSignalBlocker block(&box);
    box.clear();
    for (int value = 0;; ++value) {
      // PanoseValueName counts the digits from 1, the boxes count from 0.
      const QString name = PanoseValueName(aFamilyKind, digit + 1, value);
      if (name.isEmpty()) break;
      box.addItem(FormatPanoseDigit(value, fDisplayAsHex) + QStringLiteral(" - ") + name);
    }
  }
  fPanoseItemsKind = aFamilyKind;
}

void TFontPropertiesFrame::ShowPanose(const TCombinedPanose& aPanose) {
  // Values already on show are not filled in again. The state without a value is passed on even
  // when it repeats, so that the field is emptied and disabled.
  if (aPanose.fCombined != TCombinedProperty::cpNone && aPanose.Equals(fCurrentPanose)) return;
  const TCombinedInteger& kind = aPanose.fFamilyType;
  const int familyKind = HasCombinedValue(kind.fCombined) ? kind.fValue : 0;
  const int currentKind =
      HasCombinedValue(fCurrentPanose.fFamilyType.fCombined) ? fCurrentPanose.fFamilyType.fValue : 0;
  // Labels and items depend on the family kind alone, so they are rebuilt when the kind or its
  // combined state changes, or when nothing was filled yet. This has to come before fCurrentPanose
  // is overwritten, since it compares against the values shown last.
  if (fPanoseItemsKind < 0 || familyKind != currentKind || kind.fCombined != fCurrentPanose.fFamilyType.fCombined) {
    SetPanoseLabels(familyKind, HasCombinedValue(kind.fCombined));
    FillPanoseItems(familyKind);
  }
  fCurrentPanose = aPanose;
  if (aPanose.fCombined == TCombinedProperty::cpNone) {
    edInstancePanose->clear();
    edInstancePanose->setPlaceholderText(QString());
    edInstancePanose->setEnabled(false);
  } else if (HasCombinedValue(aPanose.fCombined)) {
    QStringList digits;
    // The text uses the notation PanoseFromText reads back with the same flag: a second digit of
    // 11 shows as "2-11-6..." in decimal and "2-b-6..." in hexadecimal.
    for (int digit = 0; digit < 10; ++digit) digits << FormatPanoseDigit(PanoseDigit(aPanose, digit).fValue, fDisplayAsHex);
    edInstancePanose->setEnabled(true);
    edInstancePanose->setText(digits.join(QLatin1Char('-')));
    edInstancePanose->setPlaceholderText(QString());
  } else {
    edInstancePanose->setEnabled(true);
    // The placeholder is visible just while the field is empty, so the text is cleared first.
    edInstancePanose->clear();
    edInstancePanose->setPlaceholderText(GlobalText(GlobalTexts::Multiple));
  }
  // Each box receives the combined state of its own digit, apart from the state of the whole. The
  // offset is 0 because item and value are the same number.
  for (int digit = 0; digit < 10; ++digit) ShowCombinedIntegerComboIndex(cbPanose[digit], PanoseDigit(aPanose, digit), 0);
}

// Filling an empty combo box can select its first item, so the callers set the index or clear it
// afterwards. The blocker keeps that passing selection from sending signals.
void TFontPropertiesFrame::FillSubclassItems(int aClass) {
  const QSignalBlocker block(cbFontFamilySubclass);
  cbFontFamilySubclass->clear();
  for (const char* name : Subclasses(aClass)) cbFontFamilySubclass->addItem(QString::fromLatin1(name));
}

// Returns -1 when no item is chosen or the index lies outside the list. "Miscellaneous" is found
// by its text because its position differs from class to class: item 3 in class 2, item 9 in class
// 1, both subclass 15.
int TFontPropertiesFrame::SubclassOfItem(const QComboBox& aBox, int aItem) {
  if (aItem < 0 || aItem >= aBox.count()) return -1;
  return aBox.itemText(aItem) == QLatin1String(kMiscellaneous) ? kMiscellaneousSubclass : aItem;
}

// Fills the subclass box after the class, as its items depend on it. Without a class, or with
// several classes in the selection, the subclass box is emptied and disabled, since a subclass
// number has no common meaning there.
void TFontPropertiesFrame::ShowFamilyClass(const TCombinedPair& aFamilyClass) {
  const TCombinedInteger& main = aFamilyClass.fMain;
  const TCombinedInteger& sub = aFamilyClass.fSub;
  auto clear = [](QComboBox* aBox, bool aEnabled, const QString& aHint) {
    aBox->setEnabled(aEnabled);
    aBox->setCurrentIndex(-1);
    aBox->setPlaceholderText(aHint);
  };
  if (main.fCombined == TCombinedProperty::cpNone) {
    clear(cbFontFamilyClass, false, QString());
    FillSubclassItems(0);
    clear(cbFontFamilySubclass, false, QString());
    return;
  }
  if (main.fCombined == TCombinedProperty::cpMultiple) {
    clear(cbFontFamilyClass, true, GlobalText(GlobalTexts::Multiple));
    FillSubclassItems(0);
    clear(cbFontFamilySubclass, false, QString());
    return;
  }
  cbFontFamilyClass->setEnabled(true);
  cbFontFamilyClass->setPlaceholderText(QString());
  // A stored class beyond the list, such as 20, shows as no choice instead of a wrong entry.
  cbFontFamilyClass->setCurrentIndex(main.fValue >= 0 && main.fValue < cbFontFamilyClass->count() ? main.fValue : -1);
  FillSubclassItems(main.fValue);
  if (sub.fCombined == TCombinedProperty::cpNone) {
    clear(cbFontFamilySubclass, false, QString());
  } else if (sub.fCombined == TCombinedProperty::cpMultiple) {
    clear(cbFontFamilySubclass, true, GlobalText(GlobalTexts::Multiple));
  } else {
    // Looks the subclass up through SubclassOfItem, because 15 is not an item position: in class 2
    // it leads to item 3. A number the class does not list, such as 5 in class 2, leaves the box
    // without a choice.
    int item = -1;
    for (int i = 0; i < cbFontFamilySubclass->count(); ++i)
      if (SubclassOfItem(*cbFontFamilySubclass, i) == sub.fValue) item = i;
    // Removes a placeholder left by an earlier mixed selection before the item is set.
    clear(cbFontFamilySubclass, true, QString());
    cbFontFamilySubclass->setCurrentIndex(item);
  }
}

// Shows PANOSE and family class again without touching the other fields or the list. It raises no
// guard of its own, so the caller has to hold one, as the hexadecimal check box does.
void TFontPropertiesFrame::ShowInstanceClassification() {
  TFontContainer* font = GetFontContainer();
  const TCombinedInstanceProperties properties =
      font != nullptr ? font->VarInstances().CalcCombinedProperties() : TCombinedInstanceProperties();
  ShowPanose(properties.fPanose);
  ShowFamilyClass(properties.fFamilyClass);
}

}  // namespace qm
