// The Masters page's Alignment Metrics and Stems sections: the font's zone
// and stem definitions with their values in the target masters, edited
// through the zone and stem dialogs on a working copy that goes to the font
// manager as one step.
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

constexpr double kStemTolerance = 0.005;

QTreeView* ReportList(QWidget* aParent, const char* aName,
                      std::initializer_list<std::tuple<const char*, int, Qt::Alignment>> aColumns) {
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
    header->setTextAlignment(alignment);
    model->setHorizontalHeaderItem(c++, header);
  }
  list->setModel(model);
  c = 0;
  for (const auto& column : aColumns) list->setColumnWidth(c++, std::get<1>(column));
  return list;
}

// Puts the row in, aligned as its header says.
void AppendRow(QTreeView* aList, const QStringList& aTexts) {
  auto* model = static_cast<QStandardItemModel*>(aList->model());
  QList<QStandardItem*> items;
  for (int c = 0; c < aTexts.size(); ++c) {
    auto* item = new QStandardItem(aTexts[c]);
    if (QStandardItem* header = model->horizontalHeaderItem(c)) item->setTextAlignment(header->textAlignment());
    items << item;
  }
  model->appendRow(items);
}

void SelectRow(QTreeView* aList, int aRow) {
  if (aRow < 0 || aRow >= aList->model()->rowCount()) return;
  aList->selectionModel()->select(aList->model()->index(aRow, 0),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  aList->selectionModel()->setCurrentIndex(aList->model()->index(aRow, 0), QItemSelectionModel::NoUpdate);
}

QString CombinedText(const TCombinedInteger& aValue, int aCount, int aTargets, bool aEmptyZero) {
  if (aValue.fCombined == TCombinedProperty::cpNone) return QString();
  if (aValue.fCombined == TCombinedProperty::cpMultiple || aCount < aTargets)
    return AlignmentMetricsText(QStringLiteral("AlignmentMetrics.Multiple"));
  if (aEmptyZero && aValue.fValue == 0) return QString();
  return QString::number(aValue.fValue);
}

bool ValueMultiple(const TCombinedInteger& aValue, int aCount, int aTargets) {
  return aValue.fCombined == TCombinedProperty::cpMultiple || aCount < aTargets;
}

void AddDisabledItem(QMenu& aMenu, const QString& aText) {
  auto* item = new QAction(aText, &aMenu);
  item->setEnabled(false);
  aMenu.addAction(item);
}

std::vector<const TFontMaster*> Const(const std::vector<TFontMaster*>& aMasters) {
  return {aMasters.begin(), aMasters.end()};
}

}  // namespace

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
    if (result.empty() && masters.DefaultMaster() != nullptr) result.push_back(masters.DefaultMaster());
  }
  QStringList names;
  for (TFontMaster* master : result) names << master->GetName();
  aNames = names.join(QStringLiteral(", "));
  return result;
}

int TFontPropertiesFrame::SelectedRow(QTreeView* aList) const {
  const QModelIndexList rows = aList->selectionModel()->selectedRows();
  return rows.isEmpty() ? -1 : rows.first().row();
}

void TFontPropertiesFrame::BuildAlignmentAndStems() {
  auto action = [this](QToolBar* aBar, QAction*& aAction, const char* aName, const char* aText, auto aRun) {
    aAction = aBar->addAction(QString::fromLatin1(aText));
    aAction->setObjectName(QString::fromLatin1(aName));
    connect(aAction, &QAction::triggered, this, aRun);
  };
  auto submenu = [this](QToolBar* aBar, QMenu*& aMenu, const char* aName) {
    aMenu = new QMenu(QStringLiteral("Detect"), this);
    aMenu->setObjectName(QString::fromLatin1(aName));
    aBar->addAction(aMenu->menuAction());
  };
  constexpr Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;
  constexpr Qt::Alignment right = Qt::AlignRight | Qt::AlignVCenter;

  QWidget* alignment = Section(QStringLiteral("MastersAlignment")).Content;
  auto* alignmentLayout = static_cast<QVBoxLayout*>(alignment->layout());
  auto* alignmentInfo = new QLabel(
      QStringLiteral("Where the letters align, per master; a scope limits a line to a script, case, category, suffix or "
                     "glyph list."),
      alignment);
  alignmentInfo->setObjectName(QStringLiteral("lblAlignmentInfo"));
  alignmentInfo->setWordWrap(true);
  alignmentLayout->insertWidget(0, alignmentInfo);
  action(tbAlignment, acAlignmentAdd, "acAlignmentAdd", "Add Alignment Metric", [this] { AddAlignmentMetric(); });
  action(tbAlignment, acAlignmentDelete, "acAlignmentDelete", "Delete Alignment Metric",
         [this] { DeleteAlignmentMetric(); });
  action(tbAlignment, acAlignmentModify, "acAlignmentModify", "Modify Alignment Metric",
         [this] { ModifyAlignmentMetric(); });
  action(tbAlignment, acAlignmentMoveUp, "acAlignmentMoveUp", "Move Up", [this] { MoveAlignmentMetric(-1); });
  action(tbAlignment, acAlignmentMoveDown, "acAlignmentMoveDown", "Move Down", [this] { MoveAlignmentMetric(1); });
  submenu(tbAlignment, miAlignmentDetect, "miAlignmentDetect");
  connect(miAlignmentDetect, &QMenu::aboutToShow, this, [this] { FillAlignmentDetectMenu(); });
  lvAlignmentMetrics = ReportList(alignment, "lvAlignmentMetrics",
                                  {{"Name", 120, left},
                                   {"Kind", 76, left},
                                   {"Scope", 100, left},
                                   {"Position", 60, right},
                                   {"Overshoot", 66, right},
                                   {"Usage", 70, left},
                                   {"Role", 56, left}});
  alignmentLayout->addWidget(lvAlignmentMetrics);
  connect(lvAlignmentMetrics->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { UpdateAlignmentActions(); });
  connect(lvAlignmentMetrics, &QTreeView::doubleClicked, this, [this] { ModifyAlignmentMetric(); });

  QWidget* stems = Section(QStringLiteral("MastersStems")).Content;
  auto* stemsLayout = static_cast<QVBoxLayout*>(stems->layout());
  auto* stemsInfo = new QLabel(
      QStringLiteral("The stem widths of the design, per master; a scope limits a stem to a script, case, category, "
                     "suffix or glyph list."),
      stems);
  stemsInfo->setObjectName(QStringLiteral("lblStemsInfo"));
  stemsInfo->setWordWrap(true);
  stemsLayout->insertWidget(0, stemsInfo);
  action(tbStems, acStemsAdd, "acStemsAdd", "Add Stem", [this] { AddStem(); });
  action(tbStems, acStemsDelete, "acStemsDelete", "Delete Stem", [this] { DeleteStem(); });
  action(tbStems, acStemsModify, "acStemsModify", "Modify Stem", [this] { ModifyStem(); });
  action(tbStems, acStemsMoveUp, "acStemsMoveUp", "Move Up", [this] { MoveStem(-1); });
  action(tbStems, acStemsMoveDown, "acStemsMoveDown", "Move Down", [this] { MoveStem(1); });
  action(tbStems, acStemsSetStandard, "acStemsSetStandard", "Set as Standard", [this] { SetStandardStem(); });
  submenu(tbStems, miStemsDetect, "miStemsDetect");
  acStemsDetect = miStemsDetect->addAction(QStringLiteral("Detect..."));
  acStemsDetect->setObjectName(QStringLiteral("acStemsDetect"));
  acStemsDetectMissing = miStemsDetect->addAction(QStringLiteral("Detect Missing Values..."));
  acStemsDetectMissing->setObjectName(QStringLiteral("acStemsDetectMissing"));
  connect(acStemsDetect, &QAction::triggered, this, [this] { DetectStems(false); });
  connect(acStemsDetectMissing, &QAction::triggered, this, [this] { DetectStems(true); });
  lvStems = ReportList(stems, "lvStems",
                       {{"Name", 160, left},
                        {"Orientation", 80, left},
                        {"Scope", 140, left},
                        {"Width", 70, right},
                        {"Standard", 70, Qt::AlignCenter}});
  stemsLayout->addWidget(lvStems);
  connect(lvStems->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { UpdateStemActions(); });
  connect(lvStems, &QTreeView::doubleClicked, this, [this] { ModifyStem(); });
  fTrees.push_back(lvAlignmentMetrics);
  fTrees.push_back(lvStems);
}

// ---- alignment metrics

void TFontPropertiesFrame::FillAlignmentList() {
  const int selected = SelectedRow(lvAlignmentMetrics);
  auto* model = static_cast<QStandardItemModel*>(lvAlignmentMetrics->model());
  lvAlignmentMetrics->setUpdatesEnabled(false);
  model->removeRows(0, model->rowCount());
  if (TFontContainer* font = GetFontContainer()) {
    bool readOnly = false;
    QString names;
    const std::vector<TFontMaster*> targets = GetTargetMasters(readOnly, names);
    TAlignmentMetricsFont& metrics = font->AlignmentMetrics();
    TAlignmentCombinedValues combined;
    metrics.MaterializeCombined(Const(targets), combined);
    const int count = int(targets.size());
    TAlignmentMetricDefs& defs = metrics.Defs();
    for (int i = 0; i < defs.Count(); ++i) {
      const TAlignmentMetricDef& def = *defs.Item(i);
      const auto found = combined.constFind(def.ID());
      QString position, overshoot;
      if (found != combined.constEnd()) {
        position = CombinedText(found->Position, found->Count, count, false);
        overshoot = CombinedText(found->Overshoot, found->Count, count, true);
      }
      AppendRow(lvAlignmentMetrics, {AlignmentMetricDisplayName(def), AlignmentKindDisplayName(def.Kind),
                                     GlyphScopeDisplayText(def.Scope), position, overshoot,
                                     AlignmentUsageDisplayName(def.Usage), AlignmentRoleDisplayName(def.Role)});
    }
  }
  SelectRow(lvAlignmentMetrics, selected);
  lvAlignmentMetrics->setUpdatesEnabled(true);
  UpdateAlignmentActions();
}

void TFontPropertiesFrame::UpdateAlignmentActions() {
  TFontContainer* font = GetFontContainer();
  const int row = SelectedRow(lvAlignmentMetrics);
  const int count = lvAlignmentMetrics->model()->rowCount();
  const TAlignmentMetricDef* def =
      font != nullptr && row >= 0 && row < font->AlignmentMetrics().Defs().Count()
          ? font->AlignmentMetrics().Defs().Item(row)
          : nullptr;
  acAlignmentAdd->setEnabled(font != nullptr);
  acAlignmentModify->setEnabled(def != nullptr);
  acAlignmentDelete->setEnabled(def != nullptr && !def->IsBuiltIn());
  acAlignmentMoveUp->setEnabled(def != nullptr && row > 0);
  acAlignmentMoveDown->setEnabled(def != nullptr && row < count - 1);
  miAlignmentDetect->setEnabled(font != nullptr);
}

void TFontPropertiesFrame::ApplyAlignmentMetrics(const TAlignmentMetricsFont& aCopy, const QString& aCaption) {
  RunAxisCommand([&](TFontCommands& c) { c.ActionAlignmentMetricsChange(&aCopy, aCaption); });
}

void TFontPropertiesFrame::AddAlignmentMetric() {
  TFontContainer* font = GetFontContainer();
  if (font == nullptr) return;
  bool readOnly = false;
  QString names;
  const std::vector<TFontMaster*> targets = GetTargetMasters(readOnly, names);
  TAlignmentMetricsFont copy(&font->FontMasters());
  copy.Assign(&font->AlignmentMetrics());
  TAlignmentMetricDef* def = copy.Defs().AddNew(TAlignmentMetricKind::amkCustom, QString());
  TAlignmentMetricForm form(window());
  form.setWindowTitle(AlignmentMetricsText(QStringLiteral("AlignmentMetrics.AddCaption")));
  form.Def = def;
  form.Value = TAlignmentMetricValue::Make(0, 0);
  form.MasterName = names;
  form.ValuesReadOnly = readOnly;
  form.Initialize();
  const bool ok = ExecuteAlignmentMetricForm ? ExecuteAlignmentMetricForm(form) : form.exec() == QDialog::Accepted;
  if (!ok) return;
  form.Finalize();
  if (!readOnly)
    for (TFontMaster* master : targets) copy.SetValue(def, master, form.Value);
  ApplyAlignmentMetrics(copy, QStringLiteral("Add Alignment Metric"));
}

void TFontPropertiesFrame::ModifyAlignmentMetric() {
  TFontContainer* font = GetFontContainer();
  const int row = SelectedRow(lvAlignmentMetrics);
  if (font == nullptr || row < 0 || row >= font->AlignmentMetrics().Defs().Count()) return;
  const QString id = font->AlignmentMetrics().Defs().Item(row)->ID();
  bool readOnly = false;
  QString names;
  const std::vector<TFontMaster*> targets = GetTargetMasters(readOnly, names);
  TAlignmentMetricsFont copy(&font->FontMasters());
  copy.Assign(&font->AlignmentMetrics());
  TAlignmentMetricDef* def = copy.Defs().FindByID(id);
  if (def == nullptr) return;
  TAlignmentCombinedValues combined;
  font->AlignmentMetrics().MaterializeCombined(Const(targets), combined);
  const TAlignmentCombinedValue cv = combined.value(id);
  const int count = int(targets.size());
  TAlignmentMetricForm form(window());
  form.setWindowTitle(AlignmentMetricsText(QStringLiteral("AlignmentMetrics.ModifyCaption")));
  form.Def = def;
  form.Value = TAlignmentMetricValue::Make(cv.Position.fValue, cv.Overshoot.fValue);
  form.PositionMultiple = ValueMultiple(cv.Position, cv.Count, count);
  form.OvershootMultiple = ValueMultiple(cv.Overshoot, cv.Count, count);
  form.MasterName = names;
  form.ValuesReadOnly = readOnly;
  form.Initialize();
  const bool ok = ExecuteAlignmentMetricForm ? ExecuteAlignmentMetricForm(form) : form.exec() == QDialog::Accepted;
  if (!ok) return;
  form.Finalize();
  const QString caption = QStringLiteral("Modify Alignment Metric");
  if (readOnly) {
    ApplyAlignmentMetrics(copy, caption);
    return;
  }
  if (def->IsProxy()) {
    // The position lives in the masters' metrics: a second step changes it.
    if (form.OvershootChanged)
      for (TFontMaster* master : targets) copy.SetOvershoot(def, master, form.Value.Overshoot);
    const TAlignmentProxy proxy = def->Proxy;
    ApplyAlignmentMetrics(copy, caption);
    if (form.PositionChanged && (proxy == TAlignmentProxy::apXHeight || proxy == TAlignmentProxy::apCapHeight)) {
      TChangedFontData data;
      data.Init();
      data.FontProperty = proxy == TAlignmentProxy::apXHeight ? TUniversalFontProperty::ufpMasterxHeight
                                                              : TUniversalFontProperty::ufpMasterCapHeight;
      data.PropertyType = TFontPropertyType::fptInteger;
      data.ValueInteger = form.Value.Position;
      // The master property change works on the selected masters; with none selected the target is the
      // default master, which is selected for the change alone so the step is not empty.
      TFontMasters& masters = font->FontMasters();
      std::vector<TFontMaster*> selectedForChange;
      for (TFontMaster* master : targets)
        if (!master->Selected()) {
          master->SetSelected(true);
          selectedForChange.push_back(master);
        }
      RunFontPropertyChange(data);
      for (TFontMaster* master : selectedForChange)
        if (masters.IndexOf(master) >= 0) master->SetSelected(false);
    }
    return;
  }
  for (TFontMaster* master : targets) {
    TAlignmentMetricValues values;
    copy.MaterializeMaster(master, values);
    TAlignmentMetricValue value;
    if (!values.TryGetValue(id, value)) value = TAlignmentMetricValue::Make(0, 0);
    if (form.PositionChanged) value.Position = form.Value.Position;
    if (form.OvershootChanged) value.Overshoot = form.Value.Overshoot;
    copy.SetValue(def, master, value);
  }
  ApplyAlignmentMetrics(copy, caption);
}

void TFontPropertiesFrame::DeleteAlignmentMetric() {
  TFontContainer* font = GetFontContainer();
  const int row = SelectedRow(lvAlignmentMetrics);
  if (font == nullptr || row < 0 || row >= font->AlignmentMetrics().Defs().Count()) return;
  if (font->AlignmentMetrics().Defs().Item(row)->IsBuiltIn()) return;
  TAlignmentMetricsFont copy(&font->FontMasters());
  copy.Assign(&font->AlignmentMetrics());
  copy.Defs().Delete(row);
  ApplyAlignmentMetrics(copy, QStringLiteral("Delete Alignment Metric"));
}

void TFontPropertiesFrame::MoveAlignmentMetric(int aDelta) {
  TFontContainer* font = GetFontContainer();
  const int row = SelectedRow(lvAlignmentMetrics);
  if (font == nullptr || row < 0) return;
  const int target = row + aDelta;
  if (row >= font->AlignmentMetrics().Defs().Count() || target < 0 ||
      target >= font->AlignmentMetrics().Defs().Count())
    return;
  TAlignmentMetricsFont copy(&font->FontMasters());
  copy.Assign(&font->AlignmentMetrics());
  copy.Defs().MoveTo(row, target);
  ApplyAlignmentMetrics(copy, QStringLiteral("Move Alignment Metric"));
  FillAlignmentList();
  SelectRow(lvAlignmentMetrics, target);
}

// ---- stems

void TFontPropertiesFrame::FillStemList() {
  const int selected = SelectedRow(lvStems);
  auto* model = static_cast<QStandardItemModel*>(lvStems->model());
  lvStems->setUpdatesEnabled(false);
  model->removeRows(0, model->rowCount());
  if (TFontContainer* font = GetFontContainer()) {
    bool readOnly = false;
    QString names;
    const std::vector<TFontMaster*> targets = GetTargetMasters(readOnly, names);
    TStemsFont& stems = font->Stems();
    std::vector<TStemValues> values(targets.size());
    for (size_t m = 0; m < targets.size(); ++m) stems.Materialize(targets[m], values[m]);
    for (int i = 0; i < stems.Defs().Count(); ++i) {
      const TStemDef& def = *stems.Defs().Item(i);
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
      const QString width = !found           ? QString()
                            : mixed || missing ? StemsText(QStringLiteral("Stems.Multiple"))
                                               : StemWidthText(first);
      AppendRow(lvStems, {StemDefinitionText(def), StemOrientationText(def.Orientation), StemScopeText(def.Scope), width,
                          stems.IsStandard(&def) ? StemsText(QStringLiteral("Stems.StandardMark")) : QString()});
    }
  }
  SelectRow(lvStems, selected);
  lvStems->setUpdatesEnabled(true);
  UpdateStemActions();
}

void TFontPropertiesFrame::UpdateStemActions() {
  TFontContainer* font = GetFontContainer();
  const int row = SelectedRow(lvStems);
  const int count = lvStems->model()->rowCount();
  const TStemDef* def =
      font != nullptr && row >= 0 && row < font->Stems().Defs().Count() ? font->Stems().Defs().Item(row) : nullptr;
  acStemsAdd->setEnabled(font != nullptr);
  acStemsModify->setEnabled(def != nullptr);
  acStemsDelete->setEnabled(def != nullptr);
  acStemsSetStandard->setEnabled(def != nullptr && !font->Stems().IsStandard(def));
  acStemsMoveUp->setEnabled(def != nullptr && row > 0);
  acStemsMoveDown->setEnabled(def != nullptr && row < count - 1);
  int masterCount = 0;
  miStemsDetect->setEnabled(font != nullptr);
  acStemsDetect->setEnabled(font != nullptr);
  acStemsDetectMissing->setEnabled(font != nullptr && font->Stems().MissingValueCount(masterCount) > 0);
}

void TFontPropertiesFrame::ApplyStems(const TStemsFont& aCopy, const QString& aCaption) {
  RunAxisCommand([&](TFontCommands& c) { c.ActionStemsChange(&aCopy, aCaption); });
}

void TFontPropertiesFrame::AddStem() {
  TFontContainer* font = GetFontContainer();
  if (font == nullptr) return;
  bool readOnly = false;
  QString names;
  const std::vector<TFontMaster*> targets = GetTargetMasters(readOnly, names);
  TStemsFont copy(&font->FontMasters());
  copy.Assign(&font->Stems());
  TStemDef* def = copy.Defs().AddNew(TStemOrientation::soVertical, QString());
  TStemForm form(window());
  form.setWindowTitle(StemsText(QStringLiteral("Stems.AddCaption")));
  form.Def = def;
  form.Width = 0;
  form.WidthMultiple = false;
  form.MasterName = names;
  form.ValuesReadOnly = readOnly;
  form.Initialize();
  const bool ok = ExecuteStemForm ? ExecuteStemForm(form) : form.exec() == QDialog::Accepted;
  if (!ok) return;
  form.Finalize();
  if (!readOnly && form.WidthChanged)
    for (TFontMaster* master : targets) copy.SetValue(def, master, form.Width);
  // The implicit pick of an orientation without a standard is the new stem
  // itself: store it, so later stems do not take its place.
  if (const TStemDef* standard = copy.StandardDef(def->Orientation); standard == nullptr || standard == def)
    copy.SetStandard(def);
  ApplyStems(copy, QStringLiteral("Add Stem"));
}

void TFontPropertiesFrame::ModifyStem() {
  TFontContainer* font = GetFontContainer();
  const int row = SelectedRow(lvStems);
  if (font == nullptr || row < 0 || row >= font->Stems().Defs().Count()) return;
  const QString id = font->Stems().Defs().Item(row)->ID();
  bool readOnly = false;
  QString names;
  const std::vector<TFontMaster*> targets = GetTargetMasters(readOnly, names);
  TStemsFont copy(&font->FontMasters());
  copy.Assign(&font->Stems());
  TStemDef* def = copy.Defs().FindByID(id);
  if (def == nullptr) return;
  const TStemOrientation oldOrientation = def->Orientation;
  const bool wasStandard = copy.IsStandard(def);
  double first = 0;
  int found = 0;
  bool mixed = false;
  for (TFontMaster* master : targets) {
    TStemValues values;
    font->Stems().Materialize(master, values);
    double w = 0;
    if (!values.TryGetValue(id, w)) continue;
    if (found++ == 0)
      first = w;
    else if (std::fabs(w - first) > kStemTolerance)
      mixed = true;
  }
  TStemForm form(window());
  form.setWindowTitle(StemsText(QStringLiteral("Stems.ModifyCaption")));
  form.Def = def;
  form.Width = found > 0 ? first : 0;
  form.WidthMultiple = mixed || (found > 0 && found < int(targets.size()));
  form.MasterName = names;
  form.ValuesReadOnly = readOnly;
  form.Initialize();
  const bool ok = ExecuteStemForm ? ExecuteStemForm(form) : form.exec() == QDialog::Accepted;
  if (!ok) return;
  form.Finalize();
  if (!readOnly && form.WidthChanged)
    for (TFontMaster* master : targets) copy.SetValue(def, master, form.Width);
  if (def->Orientation != oldOrientation) {
    if (wasStandard) copy.SetStandardID(oldOrientation, QString());
    if (const TStemDef* standard = copy.StandardDef(def->Orientation); standard == nullptr || standard == def)
      copy.SetStandard(def);
  }
  ApplyStems(copy, QStringLiteral("Modify Stem"));
}

void TFontPropertiesFrame::DeleteStem() {
  TFontContainer* font = GetFontContainer();
  const int row = SelectedRow(lvStems);
  if (font == nullptr || row < 0 || row >= font->Stems().Defs().Count()) return;
  TStemsFont copy(&font->FontMasters());
  copy.Assign(&font->Stems());
  copy.DeleteDef(copy.Defs().Item(row));
  ApplyStems(copy, QStringLiteral("Delete Stem"));
}

void TFontPropertiesFrame::SetStandardStem() {
  TFontContainer* font = GetFontContainer();
  const int row = SelectedRow(lvStems);
  if (font == nullptr || row < 0 || row >= font->Stems().Defs().Count()) return;
  TStemsFont copy(&font->FontMasters());
  copy.Assign(&font->Stems());
  copy.SetStandard(copy.Defs().Item(row));
  ApplyStems(copy, QStringLiteral("Set Standard Stem"));
}

void TFontPropertiesFrame::MoveStem(int aDelta) {
  TFontContainer* font = GetFontContainer();
  const int row = SelectedRow(lvStems);
  if (font == nullptr || row < 0) return;
  const int target = row + aDelta;
  if (row >= font->Stems().Defs().Count() || target < 0 || target >= font->Stems().Defs().Count()) return;
  TStemsFont copy(&font->FontMasters());
  copy.Assign(&font->Stems());
  copy.Defs().MoveTo(row, target);
  ApplyStems(copy, QStringLiteral("Move Stem"));
  FillStemList();
  SelectRow(lvStems, target);
}

// Synchronous on the main thread; nothing found records no step.
void TFontPropertiesFrame::DetectStems(bool aOnlyMissing) {
  TFontContainer* font = GetFontContainer();
  TTrueTypeFontManager* manager = FontManager();
  if (font == nullptr || manager == nullptr) return;
  TFontMasters& masters = font->FontMasters();
  std::vector<TFontMaster*> chosen;
  if (!aOnlyMissing)
    for (int i = 0; i < masters.Count(); ++i)
      if (masters.Items(i)->Selected() && masters.Items(i)->IsPrimary()) chosen.push_back(masters.Items(i));
  if (chosen.empty())
    for (int i = 0; i < masters.Count(); ++i)
      if (masters.Items(i)->IsPrimary()) chosen.push_back(masters.Items(i));
  TStemsFont copy(&masters);
  copy.Assign(&font->Stems());
  const QString title = aOnlyMissing ? QStringLiteral("Detect Missing Stem Values") : QStringLiteral("Detect Stems");
  QStringList report{title + QStringLiteral(" - ") +
                     QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))};
  int written = 0;
  try {
    TStemDetector detector(*font, &report);
    TStemMasterMeasurements measurements;
    detector.MeasureAllMasters(chosen, measurements);
    written = detector.Apply(copy, measurements, aOnlyMissing);
  } catch (const std::exception& e) {
    manager->UI().ShowMessage(QString::fromUtf8(e.what()), TMsgDlgType::mtError);
    return;
  }
  report << QStringLiteral("%1 value(s) written").arg(written);
  if (SaveDetectionReport) SaveDetectionReport(QStringLiteral("Quillmark-DetectStems-"), report);
  if (written < 1) {
    manager->UI().ShowMessage(StemsText(QStringLiteral("Stems.NothingDetected")), TMsgDlgType::mtInformation);
    return;
  }
  ApplyStems(copy, title);
}

// The scripts whose zones have two reference glyphs in the font, each an
// item that detects its zones.
void TFontPropertiesFrame::FillAlignmentDetectMenu() {
  miAlignmentDetect->clear();
  TFontContainer* font = GetFontContainer();
  if (font == nullptr) return;
  TAlignmentZoneSets& sets = TAlignmentZoneSets::Instance();
  if (!sets.Loaded()) {
    AddDisabledItem(*miAlignmentDetect, QStringLiteral("Zone data not available: ") + sets.LastError());
    return;
  }
  for (const QString& tag : sets.ScriptTags()) {
    const TAlignmentZoneSet* set = sets.Find(tag);
    bool qualifies = false;
    for (const TAlignmentZoneDefinition& zone : set->Zones) {
      int found = 0;
      for (int32_t codePoint : zone.CodePoints) {
        TGlyphContainer* glyph = nullptr;
        if (font->GlyphByCodepoint(codePoint, glyph)) ++found;
      }
      if (found >= 2) {
        qualifies = true;
        break;
      }
    }
    if (!qualifies) continue;
    QString caption = tag;
    const TOpenTypeScriptTag script = TAlignmentMetricsFont::ScriptEnumOf(tag);
    for (int i = 0; i < OpenTypeScriptCount; ++i)
      if (OpenTypeScript(i).Script == script) {
        caption = OpenTypeScript(i).Description + QStringLiteral(" (") + tag + QLatin1Char(')');
        break;
      }
    QAction* item = miAlignmentDetect->addAction(caption);
    item->setToolTip(tag);
    connect(item, &QAction::triggered, this, [this, tag] { DetectAlignmentMetrics(tag); });
  }
  if (miAlignmentDetect->actions().isEmpty())
    AddDisabledItem(*miAlignmentDetect, QStringLiteral("No script with enough reference glyphs in this font"));
}

// Synchronous on the main thread; nothing found records no step.
void TFontPropertiesFrame::DetectAlignmentMetrics(const QString& aScriptTag) {
  TFontContainer* font = GetFontContainer();
  TTrueTypeFontManager* manager = FontManager();
  const TAlignmentZoneSet* set = TAlignmentZoneSets::Instance().Find(aScriptTag);
  if (font == nullptr || manager == nullptr || set == nullptr) return;
  TFontMasters& masters = font->FontMasters();
  std::vector<TFontMaster*> chosen;
  for (int i = 0; i < masters.Count(); ++i)
    if (masters.Items(i)->Selected() && masters.Items(i)->IsPrimary()) chosen.push_back(masters.Items(i));
  if (chosen.empty())
    for (int i = 0; i < masters.Count(); ++i)
      if (masters.Items(i)->IsPrimary()) chosen.push_back(masters.Items(i));
  TAlignmentMetricsFont copy(&masters);
  copy.Assign(&font->AlignmentMetrics());
  copy.SetDetached(true);
  QStringList report{QStringLiteral("Detect Alignment Metrics - ") + aScriptTag + QStringLiteral(" - ") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
                     QStringLiteral("data      ") + TAlignmentZoneSets::Instance().FileName()};
  int written = 0;
  try {
    TAlignmentDetector detector(*font, &report);
    for (TFontMaster* master : chosen) {
      report << QStringLiteral("master    ") + master->GetName();
      TAlignmentMeasurements measurements;
      detector.Measure(*set, *master, measurements);
      written += detector.Apply(copy, aScriptTag, aScriptTag == QStringLiteral("latn"), *master, measurements);
    }
  } catch (const std::exception& e) {
    manager->UI().ShowMessage(QString::fromUtf8(e.what()), TMsgDlgType::mtError);
    return;
  }
  report << QStringLiteral("%1 value(s) written").arg(written);
  if (SaveDetectionReport) SaveDetectionReport(QStringLiteral("Quillmark-DetectAlignment-"), report);
  if (written < 1) {
    manager->UI().ShowMessage(AlignmentMetricsText(QStringLiteral("AlignmentMetrics.NothingDetected")),
                              TMsgDlgType::mtInformation);
    return;
  }
  ApplyAlignmentMetrics(copy, QStringLiteral("Detect Alignment Metrics (") + aScriptTag + QLatin1Char(')'));
}

}  // namespace qm
