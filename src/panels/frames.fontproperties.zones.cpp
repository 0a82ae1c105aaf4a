// The Masters page's Alignment Metrics and Stems sections: the font's zone
// and stem definitions with their values in the target masters, edited
// through the zone and stem dialogs on a working copy that goes to the font
// manager as one step. One section class serves both; a kind (TZoneSection,
// TStemSection) says what its list shows and how its dialog and detection run.
#include <QAction>
#include <QDateTime>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QStandardItemModel>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <cmath>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

#include "dialogs/alignmentmetricfrm.h"
#include "dialogs/stemfrm.h"
#include "document/fontcontainer.h"
#include "fontmanager/truetypefontmanager.fontcommands.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/utils.uiservice.h"
#include "fontdata/fontdata.scripttags.h"
#include "metrics/alignmentmetrics.detect.h"
#include "metrics/alignmentmetrics.font.h"
#include "metrics/alignmentmetrics.snippets.h"
#include "metrics/stems.detect.h"
#include "metrics/stems.font.h"
#include "metrics/stems.snippets.h"
#include "panels/frames.fontproperties.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// Widths of two masters count as equal up to this difference: 80 and 80.004 are one value, 80 and
// 80.01 are mixed. The comparison is against the first width found, not between neighbours.
constexpr double kStemTolerance = 0.005;

using TReportColumns = std::vector<std::tuple<const char*, int, Qt::Alignment>>;
constexpr Qt::Alignment kLeft = Qt::AlignLeft | Qt::AlignVCenter;
constexpr Qt::Alignment kRight = Qt::AlignRight | Qt::AlignVCenter;

// Builds a flat, read-only list with single row selection. The model is a child of the list and
// goes with it. AppendRow and Fill cast the model back to QStandardItemModel, so they work only on
// lists made here.
QTreeView* ReportList(QWidget* aParent, const char* aName, const TReportColumns& aColumns) {
  auto* list = new QTreeView(aParent);
  list->setObjectName(QString::fromLatin1(aName));
  list->setRootIsDecorated(false);
  list->setSelectionMode(QAbstractItemView::SingleSelection);
  list->setSelectionBehavior(QAbstractItemView::SelectRows);
  list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  list->setMinimumHeight(100);
  auto* model = new QStandardItemModel(0, int(aColumns.size()), list);
  int c = 0;
  for (const auto& [caption, width, alignment] : aColumns) {
    auto* header = new QStandardItem(QString::fromUtf8(caption));
    // The alignment is kept in the header item, where AppendRow reads it for the cells below.
    header->setTextAlignment(alignment);
    model->setHorizontalHeaderItem(c++, header);
  }
  list->setModel(model);
  c = 0;
  // Widths are set after setModel because the view has no columns to size before it has a model.
  for (const auto& column : aColumns) list->setColumnWidth(c++, std::get<1>(column));
  return list;
}

// Puts the row in, aligned as its header says.
void AppendRow(QTreeView* aList, const QStringList& aTexts) {
  auto* model = static_cast<QStandardItemModel*>(aList->model());
  QList<QStandardItem*> items;
  // Texts are matched to columns by position, so their order must be that of the kind's Columns.
  // The model takes ownership of the items when the row is appended.
  for (int c = 0; c < aTexts.size(); ++c) {
    auto* item = new QStandardItem(aTexts[c]);
    if (QStandardItem* header = model->horizontalHeaderItem(c)) item->setTextAlignment(header->textAlignment());
    items << item;
  }
  model->appendRow(items);
}

// A row outside the list, including the -1 of SelectedRow, leaves the selection as it is.
void SelectRow(QTreeView* aList, int aRow) {
  if (aRow < 0 || aRow >= aList->model()->rowCount()) return;
  aList->selectionModel()->select(aList->model()->index(aRow, 0),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  // Selecting does not move the current index, from which the arrow keys start. NoUpdate moves it
  // without touching the selection just made.
  aList->selectionModel()->setCurrentIndex(aList->model()->index(aRow, 0), QItemSelectionModel::NoUpdate);
}

// The order of the tests matters: no value gives an empty cell before the count is looked at.
// After that, differing values and values present in too few masters read the same: 2 of 3 targets
// gives the "multiple" text even if both agree.
QString CombinedText(const TCombinedInteger& aValue, int aCount, int aTargets, bool aEmptyZero) {
  if (aValue.fCombined == TCombinedProperty::cpNone) return QString();
  if (aValue.fCombined == TCombinedProperty::cpMultiple || aCount < aTargets)
    return AlignmentMetricsText(QStringLiteral("AlignmentMetrics.Multiple"));
  if (aEmptyZero && aValue.fValue == 0) return QString();
  return QString::number(aValue.fValue);
}

// Tells the dialog that one number cannot stand for all targets. Unlike CombinedText it has no
// case for an absent value, so a count of 0 for 1 target also yields true.
bool ValueMultiple(const TCombinedInteger& aValue, int aCount, int aTargets) {
  return aValue.fCombined == TCombinedProperty::cpMultiple || aCount < aTargets;
}

// The menu is the parent of the item, so clearing the menu deletes it.
void AddDisabledItem(QMenu& aMenu, const QString& aText) {
  auto* item = new QAction(aText, &aMenu);
  item->setEnabled(false);
  aMenu.addAction(item);
}

// C++ does not convert a vector of pointers to one of pointers to const, so the pointers are
// copied; the masters are not.
std::vector<const TFontMaster*> Const(const std::vector<TFontMaster*>& aMasters) {
  return {aMasters.begin(), aMasters.end()};
}

// What a detection measures: the selected primary masters (when aSelection),
// else every primary master.
std::vector<TFontMaster*> ChosenMasters(TFontMasters& aMasters, bool aSelection) {
  // Selected masters that are not primary are passed over. If that leaves none, the second loop
  // takes all primary masters, so the result is empty only when the font has no primary master.
  std::vector<TFontMaster*> chosen;
  if (aSelection)
    for (int i = 0; i < aMasters.Count(); ++i)
      if (aMasters.Items(i)->Selected() && aMasters.Items(i)->IsPrimary()) chosen.push_back(aMasters.Items(i));
  if (chosen.empty())
    for (int i = 0; i < aMasters.Count(); ++i)
      if (aMasters.Items(i)->IsPrimary()) chosen.push_back(aMasters.Items(i));
  return chosen;
}

QString DetectionStamp() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

// The frame's fields of a definition section and the names and texts it is
// built with.
struct TSectionParts {
  // Pointers to members instead of objects let one constant table serve whichever frame is at
  // hand. The toolbar must exist before Build; the list, the actions and the menu are created by
  // it.
  QToolBar* TFontPropertiesFrame::*Bar;
  QTreeView* TFontPropertiesFrame::*List;
  QAction* TFontPropertiesFrame::*Add;
  QAction* TFontPropertiesFrame::*Delete;
  QAction* TFontPropertiesFrame::*Modify;
  QAction* TFontPropertiesFrame::*MoveUp;
  QAction* TFontPropertiesFrame::*MoveDown;
  QMenu* TFontPropertiesFrame::*Detect;
  const char* Section;
  const char* InfoName;
  const char* Info;
  // The prefix and the short name passed to AddAction make the object name: "acStems" and "MoveUp"
  // give "acStemsMoveUp".
  const char* ActionPrefix;  // of the toolbar actions' object names
  const char* AddText;       // also the step's caption, as are the next two
  const char* DeleteText;
  const char* ModifyText;
  const char* MoveCaption;
  const char* DetectMenuName;
  const char* ListName;
};

}  // namespace

// Finds the masters whose values are shown and edited. One selected intermediate master is
// returned alone and read-only. Otherwise the selected primary masters count, and with none of
// those the default master. The result can be empty, without a font or a default master, and
// callers then loop over nothing.
std::vector<TFontMaster*> TFontPropertiesFrame::GetTargetMasters(bool& aReadOnly, QString& aNames) {
  aReadOnly = false;
  aNames.clear();
  std::vector<TFontMaster*> result;
  TFontContainer* font = GetFontContainer();
  if (font == nullptr) return result;
  TFontMasters& masters = font->FontMasters();
  TFontMaster* single = masters.SingleSelected();
  if (single != nullptr && !single->IsPrimary()) {
    aReadOnly = true;
    result.push_back(single);
  } else {
    for (int i = 0; i < masters.Count(); ++i)
      if (masters.Items(i)->Selected() && masters.Items(i)->IsPrimary()) result.push_back(masters.Items(i));
    // Reached also when only intermediate masters are selected and there is no single one: the
    // default master then stands in and is writable.
    if (result.empty() && masters.DefaultMaster() != nullptr) result.push_back(masters.DefaultMaster());
  }
  QStringList names;
  for (TFontMaster* master : result) names << master->GetName();
  aNames = names.join(QStringLiteral(", "));
  return result;
}

// The row doubles as the index of a definition, because AppendRows adds exactly one row per
// definition, in their order.
int TFontPropertiesFrame::SelectedRow(QTreeView* aList) const {
  const QModelIndexList rows = aList->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

// One section of definitions: its toolbar and list, the fill and the steps
// every definition list takes alike (delete, move); the kind K gives the rest.
template <class K>
class TFontPropertiesFrame::TDefinitionSection {
 public:
  using Font = typename K::Font;
  using Def = typename K::Def;

  // A section holds nothing but the frame reference, so it is made on the spot wherever needed.
  // Anything that must last between calls belongs in the frame.
  explicit TDefinitionSection(TFontPropertiesFrame& aFrame) : fFrame(aFrame) {}

  // Creates the widgets of the section and stores them in the frame's fields. The order of the
  // calls is the order on the toolbar: the kind's own actions come after Move Down and before
  // Detect. To be called once per frame, before Fill or UpdateActions, which use these fields
  // unchecked.
  void Build() {
    QWidget* content = fFrame.Section(QString::fromLatin1(K::kParts.Section)).Content;
    // The cast relies on the section's content widget having a vertical box layout.
    auto* layout = static_cast<QVBoxLayout*>(content->layout());
    auto* info = new QLabel(QString::fromLatin1(K::kParts.Info), content);
    info->setObjectName(QString::fromLatin1(K::kParts.InfoName));
    info->setWordWrap(true);
    layout->insertWidget(0, info);
    AddAction(fFrame.*K::kParts.Add, "Add", K::kParts.AddText, [](TFontPropertiesFrame& aFrame) { K::Add(aFrame); });
    AddAction(fFrame.*K::kParts.Delete, "Delete", K::kParts.DeleteText,
              [](TFontPropertiesFrame& aFrame) { TDefinitionSection(aFrame).Delete(); });
    AddAction(fFrame.*K::kParts.Modify, "Modify", K::kParts.ModifyText,
              [](TFontPropertiesFrame& aFrame) { K::Modify(aFrame); });
    AddAction(fFrame.*K::kParts.MoveUp, "MoveUp", "Move Up",
              [](TFontPropertiesFrame& aFrame) { TDefinitionSection(aFrame).Move(-1); });
    AddAction(fFrame.*K::kParts.MoveDown, "MoveDown", "Move Down",
              [](TFontPropertiesFrame& aFrame) { TDefinitionSection(aFrame).Move(1); });
    K::AddActions(*this);
    // A reference to the frame's field: the assignment below must happen before BuildDetectMenu,
    // which reads the menu from the frame.
    QMenu*& detect = fFrame.*K::kParts.Detect;
    detect = new QMenu(QStringLiteral("Detect"), &fFrame);
    detect->setObjectName(QString::fromLatin1(K::kParts.DetectMenuName));
    (fFrame.*K::kParts.Bar)->addAction(detect->menuAction());
    K::BuildDetectMenu(fFrame);
    QTreeView*& list = fFrame.*K::kParts.List;
    list = ReportList(content, K::kParts.ListName, K::Columns());
    layout->addWidget(list);
    // The selection model exists only once the list has its model. The lambdas capture the frame
    // and not this section, which is a temporary and gone by the time a signal arrives.
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, &fFrame,
            [frame = &fFrame] { TDefinitionSection(*frame).UpdateActions(); });
    connect(list, &QTreeView::doubleClicked, &fFrame, [frame = &fFrame] { K::Modify(*frame); });
    fFrame.fTrees.push_back(list);
  }

  // Adds one to the kind's toolbar: its object name is the kind's prefix and aName.
  void AddAction(QAction*& aAction, const char* aName, const char* aText, void (*aRun)(TFontPropertiesFrame&)) {
    // The field is set through the reference, so the frame can reach the action later. The
    // function is a plain pointer, which lambdas without captures convert to; it gets the frame as
    // its argument.
    aAction = (fFrame.*K::kParts.Bar)->addAction(QString::fromLatin1(aText));
    aAction->setObjectName(QString::fromLatin1(K::kParts.ActionPrefix) + QString::fromLatin1(aName));
    connect(aAction, &QAction::triggered, &fFrame, [frame = &fFrame, aRun] { aRun(*frame); });
  }

  // Rebuilds the rows from the font and puts the selection back by row number, not by definition.
  // After row 2 of 5 was deleted, the definition that followed it is selected; if the last row
  // went, none is.
  void Fill() {
    QTreeView* list = fFrame.*K::kParts.List;
    const int selected = fFrame.SelectedRow(list);
    auto* model = static_cast<QStandardItemModel*>(list->model());
    list->setUpdatesEnabled(false);
    // Removes the rows only: clearing the model would also drop the headers with their alignments,
    // and a new model would bring a new selection model without the connection made in Build.
    model->removeRows(0, model->rowCount());
    if (TFontContainer* font = fFrame.GetFontContainer()) {
      bool readOnly = false;
      QString names;
      const std::vector<TFontMaster*> targets = fFrame.GetTargetMasters(readOnly, names);
      K::AppendRows(list, K::FontOf(*font), targets);
    }
    SelectRow(list, selected);
    list->setUpdatesEnabled(true);
    // Called directly because a refill without any selection need not emit selectionChanged, yet
    // the actions still depend on whether there is a font.
    UpdateActions();
  }

  // The selected definition of the font, or null.
  const Def* Selected(TFontContainer* aFont, int aRow) const {
    // The row comes from the list and the count from the font; the two can differ until the next
    // fill, so the range is checked here.
    return aFont != nullptr && aRow >= 0 && aRow < K::FontOf(*aFont).Defs().Count()
               ? K::FontOf(*aFont).Defs().Item(aRow)
               : nullptr;
  }

  // A definition implies a font, since Selected returns null without one. The kind's own
  // UpdateActions relies on that. The last row cannot move down: with 5 rows, row 4 is the end.
  void UpdateActions() {
    TFontContainer* font = fFrame.GetFontContainer();
    const int row = fFrame.SelectedRow(fFrame.*K::kParts.List);
    const int count = (fFrame.*K::kParts.List)->model()->rowCount();
    const Def* def = Selected(font, row);
    (fFrame.*K::kParts.Add)->setEnabled(font != nullptr);
    (fFrame.*K::kParts.Modify)->setEnabled(def != nullptr);
    (fFrame.*K::kParts.Delete)->setEnabled(def != nullptr && K::CanDelete(*def));
    (fFrame.*K::kParts.MoveUp)->setEnabled(def != nullptr && row > 0);
    (fFrame.*K::kParts.MoveDown)->setEnabled(def != nullptr && row < count - 1);
    (fFrame.*K::kParts.Detect)->setEnabled(font != nullptr);
    K::UpdateActions(fFrame, font, def);
  }

  // The working copy of the font's definitions and values.
  std::unique_ptr<Font> Copy(TFontContainer& aFont) const {
    // The copy is built on the font's own masters, so that values can be set in it for the same
    // master objects. Edits stay in the copy until Apply, and a cancelled dialog simply drops it.
    auto copy = std::make_unique<Font>(&aFont.FontMasters());
    copy->Assign(&K::FontOf(aFont));
    return copy;
  }

  // What an add or a modify works on: the font, the target masters (their
  // names for the dialog, read-only for one intermediate master) and the
  // working copy.
  struct TEdit {
    TFontContainer* Font = nullptr;
    std::vector<TFontMaster*> Targets;
    bool ReadOnly = false;
    QString Names;
    // Owns the copy. The definition being edited lives inside it, so a TEdit must outlast the
    // dialog and the Apply that follow.
    std::unique_ptr<typename K::Font> Copy;
  };

  // False without a font.
  bool BeginAdd(TEdit& aEdit) {
    aEdit.Font = fFrame.GetFontContainer();
    if (aEdit.Font == nullptr) return false;
    aEdit.Targets = fFrame.GetTargetMasters(aEdit.ReadOnly, aEdit.Names);
    aEdit.Copy = Copy(*aEdit.Font);
    return true;
  }

  // The selected definition in the copy, with its id; null without one.
  Def* BeginModify(TEdit& aEdit, QString& aID) {
    // Checks the selection in the font, then finds the same definition in the copy by its id. The
    // dialog must get the copy's object, as changes to the font's own would bypass the recorded
    // step.
    TFontContainer* font = fFrame.GetFontContainer();
    const int row = fFrame.SelectedRow(fFrame.*K::kParts.List);
    if (Selected(font, row) == nullptr) return nullptr;
    aID = K::FontOf(*font).Defs().Item(row)->ID();
    // The result can be ignored: a selected definition was found, so there is a font.
    BeginAdd(aEdit);
    return aEdit.Copy->Defs().FindByID(aID);
  }

  // Add, modify, delete, move and detection all reach the font through here; the kind picks the
  // command and the caption names the step.
  void Apply(const Font& aCopy, const QString& aCaption) {
    fFrame.RunAxisCommand([&](TFontCommands& c) { K::Change(c, &aCopy, aCaption); });
  }

  // Sets up and shows the kind's dialog; on OK the dialog's fields are read back.
  template <class Form>
  bool RunForm(Form& aForm, const QString& aTitle, const QString& aNames, bool aReadOnly) {
    // The kind's own fields, such as the definition and its value, must be set by the caller
    // before this, because Initialize runs here. Finalize runs only on OK, so the form's results
    // mean something only when this returns true.
    aForm.setWindowTitle(aTitle);
    aForm.MasterName = aNames;
    aForm.ValuesReadOnly = aReadOnly;
    aForm.Initialize();
    // A function set in the frame replaces the modal dialog and decides the outcome; when it is
    // empty the form is executed as usual.
    const std::function<bool(Form&)>& execute = fFrame.*K::Execute;
    const bool ok = execute ? execute(aForm) : aForm.exec() == QDialog::Accepted;
    if (ok) aForm.Finalize();
    return ok;
  }

  void Delete() {
    TFontContainer* font = fFrame.GetFontContainer();
    const int row = fFrame.SelectedRow(fFrame.*K::kParts.List);
    const Def* def = Selected(font, row);
    // The same test that enables the action, repeated because the method acts on the state at the
    // time of the call.
    if (def == nullptr || !K::CanDelete(*def)) return;
    const std::unique_ptr<Font> copy = Copy(*font);
    K::DeleteAt(*copy, row);
    Apply(*copy, QString::fromLatin1(K::kParts.DeleteText));
  }

  // Takes a step of -1 or 1. Row 2 with -1 goes to row 1; row 0 with -1 would go to -1 and is
  // turned down, so no step is recorded.
  void Move(int aDelta) {
    TFontContainer* font = fFrame.GetFontContainer();
    const int row = fFrame.SelectedRow(fFrame.*K::kParts.List);
    if (font == nullptr || row < 0) return;
    const int target = row + aDelta;
    const int count = K::FontOf(*font).Defs().Count();
    if (row >= count || target < 0 || target >= count) return;
    const std::unique_ptr<Font> copy = Copy(*font);
    copy->Defs().MoveTo(row, target);
    Apply(*copy, QString::fromLatin1(K::kParts.MoveCaption));
    // Fill restores the old row number, which now holds the neighbour. Selecting the target
    // afterwards keeps the moved definition selected, so the action can be repeated.
    Fill();
    SelectRow(fFrame.*K::kParts.List, target);
  }

  // Keeps the report, then records the copy as one step unless nothing was
  // written (which says so instead).
  void FinishDetection(TTrueTypeFontManager& aManager, QStringList& aReport, int aWritten, const QString& aPrefix,
                       const QString& aNothingText, const Font& aCopy, const QString& aCaption) {
    // The count goes into the report before it is saved, and saving comes before the test, so a
    // run that wrote nothing leaves a report too.
    aReport << QStringLiteral("%1 value(s) written").arg(aWritten);
    if (fFrame.SaveDetectionReport) fFrame.SaveDetectionReport(aPrefix, aReport);
    if (aWritten < 1) {
      aManager.UI().ShowMessage(aNothingText, TMsgDlgType::mtInformation);
      return;
    }
    Apply(aCopy, aCaption);
  }

  TFontPropertiesFrame& Frame() const { return fFrame; }

 private:
  TFontPropertiesFrame& fFrame;
};

// ---- alignment metrics

struct TFontPropertiesFrame::TZoneSection {
  using Font = TAlignmentMetricsFont;
  using Def = TAlignmentMetricDef;
  using Common = TDefinitionSection<TZoneSection>;

  // C++ wants these designated initializers in the order of the fields in TSectionParts, so a new
  // field must be added at the same place in both.
  static constexpr TSectionParts kParts{
      .Bar = &TFontPropertiesFrame::tbAlignment, .List = &TFontPropertiesFrame::lvAlignmentMetrics,
      .Add = &TFontPropertiesFrame::acAlignmentAdd, .Delete = &TFontPropertiesFrame::acAlignmentDelete,
      .Modify = &TFontPropertiesFrame::acAlignmentModify, .MoveUp = &TFontPropertiesFrame::acAlignmentMoveUp,
      .MoveDown = &TFontPropertiesFrame::acAlignmentMoveDown, .Detect = &TFontPropertiesFrame::miAlignmentDetect,
      .Section = "MastersAlignment", .InfoName = "lblAlignmentInfo",
      .Info = "Where the letters align, per master; a scope limits a line to a script, case, category, suffix or "
              "glyph list.",
      .ActionPrefix = "acAlignment", .AddText = "Add Alignment Metric", .DeleteText = "Delete Alignment Metric",
      .ModifyText = "Modify Alignment Metric", .MoveCaption = "Move Alignment Metric",
      .DetectMenuName = "miAlignmentDetect", .ListName = "lvAlignmentMetrics"};
  static constexpr std::function<bool(TAlignmentMetricForm&)> TFontPropertiesFrame::*Execute =
      &TFontPropertiesFrame::ExecuteAlignmentMetricForm;

  // The seven columns match the seven texts of AppendRows by position; a change to one needs the
  // same change in the other.
  static TReportColumns Columns() {
    return {{"Name", 120, kLeft},   {"Kind", 76, kLeft},  {"Scope", 100, kLeft}, {"Position", 60, kRight},
            {"Overshoot", 66, kRight}, {"Usage", 70, kLeft}, {"Role", 56, kLeft}};
  }
  static Font& FontOf(TFontContainer& aFont) { return aFont.AlignmentMetrics(); }
  static void Change(TFontCommands& aCommands, const Font* aCopy, const QString& aCaption) {
    aCommands.ActionAlignmentMetricsChange(aCopy, aCaption);
  }
  // The built-ins stay.
  static bool CanDelete(const Def& aDef) { return !aDef.IsBuiltIn(); }
  static void DeleteAt(Font& aCopy, int aRow) { aCopy.Defs().Delete(aRow); }
  static void AddActions(Common&) {}
  static void UpdateActions(TFontPropertiesFrame&, TFontContainer*, const Def*) {}
  // The items depend on the glyphs of the current font, so the menu is filled anew each time it is
  // about to show.
  static void BuildDetectMenu(TFontPropertiesFrame& aFrame) {
    connect(aFrame.miAlignmentDetect, &QMenu::aboutToShow, &aFrame, [frame = &aFrame] { FillDetectMenu(*frame); });
  }

  // Combines the values of the targets once and then looks each definition up by id. One without
  // an entry still gets its row, with empty position and overshoot, which keeps rows and
  // definitions in step.
  static void AppendRows(QTreeView* aList, Font& aMetrics, const std::vector<TFontMaster*>& aTargets) {
    TAlignmentCombinedValues combined;
    aMetrics.MaterializeCombined(Const(aTargets), combined);
    const int count = int(aTargets.size());
    TAlignmentMetricDefs& defs = aMetrics.Defs();
    for (int i = 0; i < defs.Count(); ++i) {
      const TAlignmentMetricDef& def = *defs.Item(i);
      const auto found = combined.constFind(def.ID());
      QString position, overshoot;
      if (found != combined.constEnd()) {
        // A position of 0 is written out, while an overshoot of 0 is left empty.
        position = CombinedText(found->Position, found->Count, count, false);
        overshoot = CombinedText(found->Overshoot, found->Count, count, true);
      }
      AppendRow(aList, {AlignmentMetricDisplayName(def), AlignmentKindDisplayName(def.Kind),
                        GlyphScopeDisplayText(def.Scope), position, overshoot, AlignmentUsageDisplayName(def.Usage),
                        AlignmentRoleDisplayName(def.Role)});
    }
  }

  static void Add(TFontPropertiesFrame& aFrame) {
    Common section(aFrame);
    Common::TEdit edit;
    if (!section.BeginAdd(edit)) return;
    // The new definition is made in the copy before the dialog opens, so the form has an object to
    // edit. Cancelling discards it together with the copy.
    TAlignmentMetricDef* def = edit.Copy->Defs().AddNew(TAlignmentMetricKind::amkCustom, QString());
    TAlignmentMetricForm form(aFrame.window());
    form.Def = def;
    form.Value = TAlignmentMetricValue::Make(0, 0);
    if (!section.RunForm(form, AlignmentMetricsText(QStringLiteral("AlignmentMetrics.AddCaption")), edit.Names,
                         edit.ReadOnly))
      return;
    // In the read-only case the definition is still added, only without values from the dialog.
    if (!edit.ReadOnly)
      for (TFontMaster* master : edit.Targets) edit.Copy->SetValue(def, master, form.Value);
    section.Apply(*edit.Copy, QString::fromLatin1(kParts.AddText));
  }

  // The definition is edited in place by the form; the values need more care. Read-only targets
  // get no values, a proxy may need a second step for its position, and for the rest only the
  // parts changed in the dialog are written to each target.
  static void Modify(TFontPropertiesFrame& aFrame) {
    Common section(aFrame);
    Common::TEdit edit;
    QString id;
    TAlignmentMetricDef* def = section.BeginModify(edit, id);
    if (def == nullptr) return;
    TFontContainer* font = edit.Font;
    const std::vector<TFontMaster*>& targets = edit.Targets;
    const bool readOnly = edit.ReadOnly;
    Font* copy = edit.Copy.get();
    TAlignmentCombinedValues combined;
    font->AlignmentMetrics().MaterializeCombined(Const(targets), combined);
    const TAlignmentCombinedValue cv = combined.value(id);
    const int count = int(targets.size());
    TAlignmentMetricForm form(aFrame.window());
    form.Def = def;
    // With differing values these numbers do not hold for all targets; the two flags below tell
    // the form so.
    form.Value = TAlignmentMetricValue::Make(cv.Position.fValue, cv.Overshoot.fValue);
    form.PositionMultiple = ValueMultiple(cv.Position, cv.Count, count);
    form.OvershootMultiple = ValueMultiple(cv.Overshoot, cv.Count, count);
    if (!section.RunForm(form, AlignmentMetricsText(QStringLiteral("AlignmentMetrics.ModifyCaption")), edit.Names,
                         readOnly))
      return;
    const QString caption = QString::fromLatin1(kParts.ModifyText);
    if (readOnly) {
      section.Apply(*copy, caption);
      return;
    }
    // Only the overshoot of a proxy is stored with the alignment metrics. Position changes go on
    // to the masters for x-height and cap height alone.
    if (def->IsProxy()) {
      // The position lives in the masters' metrics: a second step changes it.
      if (form.OvershootChanged)
        for (TFontMaster* master : targets) copy->SetOvershoot(def, master, form.Value.Overshoot);
      const TAlignmentProxy proxy = def->Proxy;
      section.Apply(*copy, caption);
      if (form.PositionChanged && (proxy == TAlignmentProxy::apXHeight || proxy == TAlignmentProxy::apCapHeight)) {
        TChangedFontData data;
        data.Init();
        // Only two proxies get past the test above, so whatever is not the x-height is the cap
        // height here.
        data.FontProperty = proxy == TAlignmentProxy::apXHeight ? TUniversalFontProperty::ufpMasterxHeight
                                                                : TUniversalFontProperty::ufpMasterCapHeight;
        data.PropertyType = TFontPropertyType::fptInteger;
        data.ValueInteger = form.Value.Position;
        // The master property change works on the selected masters; with none selected the target is the
        // default master, which is selected for the change alone so the step is not empty.
        TFontMasters& masters = font->FontMasters();
        // Remembers just the masters selected by this code, so that undoing it leaves the user's
        // own selection alone.
        std::vector<TFontMaster*> selectedForChange;
        for (TFontMaster* master : targets)
          if (!master->Selected()) {
            master->SetSelected(true);
            selectedForChange.push_back(master);
          }
        aFrame.RunFontPropertyChange(data);
        // The change may have altered the list of masters, so a pointer is used again only if the
        // list still contains it.
        for (TFontMaster* master : selectedForChange)
          if (masters.IndexOf(master) >= 0) master->SetSelected(false);
      }
      return;
    }
    // Each target keeps the part that was not changed. With (700, 12) and (720, 10), a new
    // position of 710 and an untouched overshoot give (710, 12) and (710, 10).
    for (TFontMaster* master : targets) {
      TAlignmentMetricValues values;
      copy->MaterializeMaster(master, values);
      TAlignmentMetricValue value;
      // A target without a value starts from zero, so changing only its position stores an
      // overshoot of 0.
      if (!values.TryGetValue(id, value)) value = TAlignmentMetricValue::Make(0, 0);
      if (form.PositionChanged) value.Position = form.Value.Position;
      if (form.OvershootChanged) value.Overshoot = form.Value.Overshoot;
      copy->SetValue(def, master, value);
    }
    section.Apply(*copy, caption);
  }

  // The scripts whose zones have two reference glyphs in the font, each an
  // item that detects its zones.
  static void FillDetectMenu(TFontPropertiesFrame& aFrame) {
    QMenu* menu = aFrame.miAlignmentDetect;
    menu->clear();
    TFontContainer* font = aFrame.GetFontContainer();
    if (font == nullptr) return;
    // Without loaded zone data there are no scripts to offer; the menu then shows the loader's
    // error as a disabled line.
    TAlignmentZoneSets& sets = TAlignmentZoneSets::Instance();
    if (!sets.Loaded()) {
      AddDisabledItem(*menu, QStringLiteral("Zone data not available: ") + sets.LastError());
      return;
    }
    for (const QString& tag : sets.ScriptTags()) {
      const TAlignmentZoneSet* set = sets.Find(tag);
      bool qualifies = false;
      for (const TAlignmentZoneDefinition& zone : set->Zones) {
        // Counts how many code points of one zone the font has glyphs for. The count starts afresh
        // for each zone, so single glyphs in two different zones do not qualify a script.
        int found = 0;
        for (int32_t codePoint : zone.CodePoints) {
          TGlyphContainer* glyph = nullptr;
          if (font->GlyphByCodepoint(codePoint, glyph)) ++found;
        }
        // One zone with two glyphs is enough for the script to be listed, and the search stops
        // there. Zones with fewer do not rule it out.
        if (found >= 2) {
          qualifies = true;
          break;
        }
      }
      if (!qualifies) continue;
      // The bare tag remains the caption if no script in the table matches; otherwise the
      // description comes first and the tag follows in parentheses.
      QString caption = tag;
      const TOpenTypeScriptTag script = TAlignmentMetricsFont::ScriptEnumOf(tag);
      for (int i = 0; i < OpenTypeScriptCount; ++i)
        if (OpenTypeScript(i).Script == script) {
          caption = OpenTypeScript(i).Description + QStringLiteral(" (") + tag + QLatin1Char(')');
          break;
        }
      QAction* item = menu->addAction(caption);
      item->setToolTip(tag);
      // The tag is captured by value, as the item is triggered long after the loop has ended.
      connect(item, &QAction::triggered, &aFrame, [frame = &aFrame, tag] { Detect(*frame, tag); });
    }
    if (menu->actions().isEmpty())
      AddDisabledItem(*menu, QStringLiteral("No script with enough reference glyphs in this font"));
  }

  // Synchronous on the main thread; nothing found records no step.
  static void Detect(TFontPropertiesFrame& aFrame, const QString& aScriptTag) {
    // Measures the chosen masters one after another and applies each result to the working copy.
    // The font itself changes only in FinishDetection, as one step for all masters.
    TFontContainer* font = aFrame.GetFontContainer();
    TTrueTypeFontManager* manager = aFrame.FontManager();
    const TAlignmentZoneSet* set = TAlignmentZoneSets::Instance().Find(aScriptTag);
    if (font == nullptr || manager == nullptr || set == nullptr) return;
    Common section(aFrame);
    const std::vector<TFontMaster*> chosen = ChosenMasters(font->FontMasters(), true);
    const std::unique_ptr<Font> copy = section.Copy(*font);
    copy->SetDetached(true);
    QStringList report{QStringLiteral("Detect Alignment Metrics - ") + aScriptTag + QStringLiteral(" - ") +
                           DetectionStamp(),
                       QStringLiteral("data      ") + TAlignmentZoneSets::Instance().FileName()};
    int written = 0;
    // An exception from any master abandons the whole run: values already written went only to the
    // copy, which is dropped, and no report is saved.
    try {
      TAlignmentDetector detector(*font, &report);
      for (TFontMaster* master : chosen) {
        report << QStringLiteral("master    ") + master->GetName();
        TAlignmentMeasurements measurements;
        detector.Measure(*set, *master, measurements);
        // The count adds up over the masters and decides in the end whether a step is recorded.
        // The flag is true for the Latin script only.
        written += detector.Apply(*copy, aScriptTag, aScriptTag == QStringLiteral("latn"), *master, measurements);
      }
    } catch (const std::exception& e) {
      manager->UI().ShowMessage(QString::fromUtf8(e.what()), TMsgDlgType::mtError);
      return;
    }
    section.FinishDetection(*manager, report, written, QStringLiteral("Quillmark-DetectAlignment-"),
                            AlignmentMetricsText(QStringLiteral("AlignmentMetrics.NothingDetected")), *copy,
                            QStringLiteral("Detect Alignment Metrics (") + aScriptTag + QLatin1Char(')'));
  }
};

// ---- stems

struct TFontPropertiesFrame::TStemSection {
  using Font = TStemsFont;
  using Def = TStemDef;
  using Common = TDefinitionSection<TStemSection>;

  static constexpr TSectionParts kParts{
      .Bar = &TFontPropertiesFrame::tbStems, .List = &TFontPropertiesFrame::lvStems,
      .Add = &TFontPropertiesFrame::acStemsAdd, .Delete = &TFontPropertiesFrame::acStemsDelete,
      .Modify = &TFontPropertiesFrame::acStemsModify, .MoveUp = &TFontPropertiesFrame::acStemsMoveUp,
      .MoveDown = &TFontPropertiesFrame::acStemsMoveDown, .Detect = &TFontPropertiesFrame::miStemsDetect,
      .Section = "MastersStems", .InfoName = "lblStemsInfo",
      .Info = "The stem widths of the design, per master; a scope limits a stem to a script, case, category, suffix "
              "or glyph list.",
      .ActionPrefix = "acStems", .AddText = "Add Stem", .DeleteText = "Delete Stem", .ModifyText = "Modify Stem",
      .MoveCaption = "Move Stem", .DetectMenuName = "miStemsDetect", .ListName = "lvStems"};
  static constexpr std::function<bool(TStemForm&)> TFontPropertiesFrame::*Execute =
      &TFontPropertiesFrame::ExecuteStemForm;

  // Five columns, in the order of the texts built in AppendRows.
  static TReportColumns Columns() {
    return {{"Name", 160, kLeft},
            {"Orientation", 80, kLeft},
            {"Scope", 140, kLeft},
            {"Width", 70, kRight},
            {"Standard", 70, Qt::AlignCenter}};
  }
  static Font& FontOf(TFontContainer& aFont) { return aFont.Stems(); }
  static void Change(TFontCommands& aCommands, const Font* aCopy, const QString& aCaption) {
    aCommands.ActionStemsChange(aCopy, aCaption);
  }
  static bool CanDelete(const Def&) { return true; }
  static void DeleteAt(Font& aCopy, int aRow) { aCopy.DeleteDef(aCopy.Defs().Item(aRow)); }
  // Build calls this between Move Down and Detect, which places the extra action there on the
  // toolbar.
  static void AddActions(Common& aSection) {
    aSection.AddAction(aSection.Frame().acStemsSetStandard, "SetStandard", "Set as Standard",
                       [](TFontPropertiesFrame& aFrame) { SetStandard(aFrame); });
  }
  static void UpdateActions(TFontPropertiesFrame& aFrame, TFontContainer* aFont, const Def* aDef) {
    // The font can be used without a test of its own, since a definition is only passed along with
    // one.
    aFrame.acStemsSetStandard->setEnabled(aDef != nullptr && !aFont->Stems().IsStandard(aDef));
    int masterCount = 0;
    aFrame.acStemsDetect->setEnabled(aFont != nullptr);
    // Offered only while values are missing. Just the returned count is used; the argument is
    // needed for the call alone.
    aFrame.acStemsDetectMissing->setEnabled(aFont != nullptr && aFont->Stems().MissingValueCount(masterCount) > 0);
  }
  static void BuildDetectMenu(TFontPropertiesFrame& aFrame) {
    // These two items are fixed, so they are made once and only enabled or disabled later, unlike
    // the script items of the alignment menu.
    aFrame.acStemsDetect = aFrame.miStemsDetect->addAction(QStringLiteral("Detect..."));
    aFrame.acStemsDetect->setObjectName(QStringLiteral("acStemsDetect"));
    aFrame.acStemsDetectMissing = aFrame.miStemsDetect->addAction(QStringLiteral("Detect Missing Values..."));
    aFrame.acStemsDetectMissing->setObjectName(QStringLiteral("acStemsDetectMissing"));
    connect(aFrame.acStemsDetect, &QAction::triggered, &aFrame, [frame = &aFrame] { Detect(*frame, false); });
    connect(aFrame.acStemsDetectMissing, &QAction::triggered, &aFrame, [frame = &aFrame] { Detect(*frame, true); });
  }

  static void AppendRows(QTreeView* aList, Font& aStems, const std::vector<TFontMaster*>& aTargets) {
    std::vector<TStemValues> values(aTargets.size());
    // Each master is read once, before the loop over the definitions, and not again for every row.
    for (size_t m = 0; m < aTargets.size(); ++m) aStems.Materialize(aTargets[m], values[m]);
    for (int i = 0; i < aStems.Defs().Count(); ++i) {
      const TStemDef& def = *aStems.Defs().Item(i);
      bool found = false, mixed = false, missing = false;
      double first = 0;
      for (const TStemValues& set : values) {
        double w = 0;
        if (!set.TryGetValue(def.ID(), w)) {
          missing = true;
        } else if (!found) {
          found = true;
          first = w;
        } else if (std::fabs(w - first) > kStemTolerance) {
          mixed = true;
        }
      }
      // No width at all leaves the cell empty. Widths of 80 and 80.003 show the text for 80; 80
      // and 92, or 80 and a master without a value, show the "multiple" text.
      const QString width = !found           ? QString()
                            : mixed || missing ? StemsText(QStringLiteral("Stems.Multiple"))
                                               : StemWidthText(first);
      AppendRow(aList, {StemDefinitionText(def), StemOrientationText(def.Orientation), StemScopeText(def.Scope), width,
                        aStems.IsStandard(&def) ? StemsText(QStringLiteral("Stems.StandardMark")) : QString()});
    }
  }

  // Works on a copy like the alignment version, but a width left untouched in the dialog stores no
  // values at all, so the new stem counts as missing them.
  static void Add(TFontPropertiesFrame& aFrame) {
    Common section(aFrame);
    Common::TEdit edit;
    if (!section.BeginAdd(edit)) return;
    Font* copy = edit.Copy.get();
    TStemDef* def = copy->Defs().AddNew(TStemOrientation::soVertical, QString());
    TStemForm form(aFrame.window());
    form.Def = def;
    form.Width = 0;
    form.WidthMultiple = false;
    if (!section.RunForm(form, StemsText(QStringLiteral("Stems.AddCaption")), edit.Names, edit.ReadOnly)) return;
    if (!edit.ReadOnly && form.WidthChanged)
      for (TFontMaster* master : edit.Targets) copy->SetValue(def, master, form.Width);
    // The implicit pick of an orientation without a standard is the new stem
    // itself: store it, so later stems do not take its place.
    if (const TStemDef* standard = copy->StandardDef(def->Orientation); standard == nullptr || standard == def)
      copy->SetStandard(def);
    section.Apply(*copy, QString::fromLatin1(kParts.AddText));
  }

  // Beyond the definition and its width, this keeps the standard stems consistent when the
  // orientation changes, as there is one standard per orientation.
  static void Modify(TFontPropertiesFrame& aFrame) {
    Common section(aFrame);
    Common::TEdit edit;
    QString id;
    TStemDef* def = section.BeginModify(edit, id);
    if (def == nullptr) return;
    TFontContainer* font = edit.Font;
    const std::vector<TFontMaster*>& targets = edit.Targets;
    const bool readOnly = edit.ReadOnly;
    Font* copy = edit.Copy.get();
    // Orientation and standard are read before the dialog runs, because the form edits this very
    // definition and the old state could not be told afterwards.
    const TStemOrientation oldOrientation = def->Orientation;
    const bool wasStandard = copy->IsStandard(def);
    double first = 0;
    int found = 0;
    bool mixed = false;
    for (TFontMaster* master : targets) {
      TStemValues values;
      font->Stems().Materialize(master, values);
      double w = 0;
      if (!values.TryGetValue(id, w)) continue;
      // The first width found is the reference for the others; the counter also tells later
      // whether some targets had none.
      if (found++ == 0)
        first = w;
      else if (std::fabs(w - first) > kStemTolerance)
        mixed = true;
    }
    TStemForm form(aFrame.window());
    form.Def = def;
    form.Width = found > 0 ? first : 0;
    // A width found in 2 of 3 targets counts as multiple even if both agree. Found in none, it
    // does not, and the form starts at 0.
    form.WidthMultiple = mixed || (found > 0 && found < int(targets.size()));
    if (!section.RunForm(form, StemsText(QStringLiteral("Stems.ModifyCaption")), edit.Names, readOnly)) return;
    // A changed width goes to all targets and replaces widths that differed; an unchanged one
    // leaves each master's own value.
    if (!readOnly && form.WidthChanged)
      for (TFontMaster* master : targets) copy->SetValue(def, master, form.Width);
    if (def->Orientation != oldOrientation) {
      // The stem no longer belongs to its old orientation, so it must not remain stored as the
      // standard there.
      if (wasStandard) copy->SetStandardID(oldOrientation, QString());
      // In the new orientation the stem becomes the standard only if no other stem holds that
      // place. A vertical stem turned horizontal does not displace an existing horizontal
      // standard.
      if (const TStemDef* standard = copy->StandardDef(def->Orientation); standard == nullptr || standard == def)
        copy->SetStandard(def);
    }
    section.Apply(*copy, QString::fromLatin1(kParts.ModifyText));
  }

  static void SetStandard(TFontPropertiesFrame& aFrame) {
    Common section(aFrame);
    TFontContainer* font = aFrame.GetFontContainer();
    const int row = aFrame.SelectedRow(aFrame.lvStems);
    if (section.Selected(font, row) == nullptr) return;
    const std::unique_ptr<Font> copy = section.Copy(*font);
    // The row was checked against the font, and the copy made from it has the same definitions in
    // the same order.
    copy->SetStandard(copy->Defs().Item(row));
    section.Apply(*copy, QStringLiteral("Set Standard Stem"));
  }

  // Synchronous on the main thread; nothing found records no step.
  static void Detect(TFontPropertiesFrame& aFrame, bool aOnlyMissing) {
    TFontContainer* font = aFrame.GetFontContainer();
    TTrueTypeFontManager* manager = aFrame.FontManager();
    if (font == nullptr || manager == nullptr) return;
    Common section(aFrame);
    // A normal detection prefers the selected masters. Filling in missing values measures every
    // primary master whatever is selected, as gaps may be in any of them.
    const std::vector<TFontMaster*> chosen = ChosenMasters(font->FontMasters(), !aOnlyMissing);
    const std::unique_ptr<Font> copy = section.Copy(*font);
    const QString title = aOnlyMissing ? QStringLiteral("Detect Missing Stem Values") : QStringLiteral("Detect Stems");
    QStringList report{title + QStringLiteral(" - ") + DetectionStamp()};
    int written = 0;
    try {
      TStemDetector detector(*font, &report);
      TStemMasterMeasurements measurements;
      // All masters are measured before anything is applied, so Apply sees the measurements
      // together. If either call throws, the copy is dropped and no step is recorded.
      detector.MeasureAllMasters(chosen, measurements);
      written = detector.Apply(*copy, measurements, aOnlyMissing);
    } catch (const std::exception& e) {
      manager->UI().ShowMessage(QString::fromUtf8(e.what()), TMsgDlgType::mtError);
      return;
    }
    section.FinishDetection(*manager, report, written, QStringLiteral("Quillmark-DetectStems-"),
                            StemsText(QStringLiteral("Stems.NothingDetected")), *copy, title);
  }
};

// Must run before the two fill methods below, which use the lists it creates without testing them.
void TFontPropertiesFrame::BuildAlignmentAndStems() {
  TDefinitionSection<TZoneSection>(*this).Build();
  TDefinitionSection<TStemSection>(*this).Build();
}

void TFontPropertiesFrame::FillAlignmentList() { TDefinitionSection<TZoneSection>(*this).Fill(); }

void TFontPropertiesFrame::FillStemList() { TDefinitionSection<TStemSection>(*this).Fill(); }

}  // namespace qm
