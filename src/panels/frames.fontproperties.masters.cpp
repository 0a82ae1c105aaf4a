// Masters page: the masters with their metrics, the slope entry and the gasp ranges; the zone and stem
// sections are in frames.fontproperties.zones.cpp.
#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <cmath>

#include "document/codepagesunit.h"
#include "document/fontcontainer.h"
#include "document/fontcontainer.properties.h"
#include "document/gaspranges.h"
#include "document/quillmarkproject.h"
#include "export/exportoptions.h"
#include "fontdata/combinedproperties.h"
#include "fontdata/fontdata.conversions.h"
#include "fontdata/fontdata.records.h"
#include "fontmanager/truetypefontmanager.fontcommands.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/fontoptions.h"
#include "foundation/texts.global.h"
#include "foundation/utils.format.h"
#include "foundation/utils.numbers.h"
#include "panels/addgaspfrm.h"
#include "panels/axislocation.h"
#include "panels/frames.fontproperties.h"
#include "panels/frames.fontproperties.parts.h"
#include "platform/localization.h"
#include "platform/widgets/messagedialog.h"
#include "platform/widgets/textboxes.h"
#include "uicommon/activeforminfo.h"
#include "uicommon/combineddisplay.h"
#include "variations/variations.masters.h"

namespace qm {

using namespace fontproperties;

// Builds the page's widgets once and later refills them from the active font. BuildMastersPage
// creates the named sections first and calls BuildMasterFields near the end, because that method
// looks the sections up by name and adds to their layouts. UpdateMasters rebuilds the rows of the
// list and hands over to UpdateMastersSelection, which syncs the selection with the font and shows
// the combined values of the selected masters. Edits travel the other way, as property changes,
// font commands or direct setters. Refills run between BeginUpdateUI and EndUpdateUI, and handlers
// test IsUpdatingUI so that a refill isn't taken for an edit.
void TFontPropertiesFrame::BuildMastersPage() {
  auto* above = new QWidget();
  auto* aboveLayout = new QVBoxLayout(above);
  aboveLayout->setContentsMargins(0, 0, 0, 0);
  tbMasters = new QToolBar(above);
  tbMasters->setObjectName(QStringLiteral("tbMasters"));
  vstMasters = ListView(above, QStringLiteral("vstMasters"));
  aboveLayout->addWidget(tbMasters);
  aboveLayout->addWidget(vstMasters);
  QVBoxLayout* page = nullptr;
  sbMasters = AddPage(QStringLiteral("sbMasters"), QStringLiteral("Masters"), above, page);
  AddSection(page, QStringLiteral("MastersGeneral"), QStringLiteral("General"), QStringLiteral("Show or hide general properties"));
  QWidget* location = AddSection(page, QStringLiteral("MastersAxisLocation"), QStringLiteral("Axis Location"),
                                 QStringLiteral("Show or hide axis location"))
                          .Content;
  auto* locationLayout = new QVBoxLayout(location);
  locationLayout->setContentsMargins(0, 0, 0, 0);
  fMastersAxisLocationBox = new TAxisLocationBox(location);
  locationLayout->addWidget(fMastersAxisLocationBox);
  // The property is captured by value because the click comes long after this helper has returned.
  // The button gets a parent here but no place in a layout; the caller has to add it to one.
  auto calculate = [this](QWidget* aParent, const char* aName, TCalcProperty aProperty) {
    auto* button = new QPushButton(QStringLiteral("Calculate"), aParent);
    button->setObjectName(QString::fromLatin1(aName));
    connect(button, &QPushButton::clicked, this, [this, aProperty] { CalculateMasterMetrics(aProperty); });
    return button;
  };
  QWidget* horizontal = AddSection(page, QStringLiteral("MastersMetricsHorizontal"),
                                   QStringLiteral("Metrics for Horizontal Writing Mode"),
                                   QStringLiteral("Show or hide metrics for horizontal layout"))
                            .Content;
  auto* horizontalLayout = new QVBoxLayout(horizontal);
  cbUseTypoMetrics = new QCheckBox(QStringLiteral("Use typo metrics for line spacing (recommended)"), horizontal);
  cbUseTypoMetrics->setObjectName(QStringLiteral("cbUseTypoMetrics"));
  horizontalLayout->addWidget(cbUseTypoMetrics);
  btnCalculateMetrics = calculate(horizontal, "btnCalculateMetrics", TCalcProperty::cpMetricsHorizontal);
  btnCalculateAdditionalMetrics =
      calculate(horizontal, "btnCalculateAdditionalMetrics", TCalcProperty::cpMetricsCapx);
  // The pairs copy the button pointers, so both buttons must exist before this loop. The stretch
  // of 1 on the label pushes the button to the right edge.
  for (auto [button, caption] : {std::pair{btnCalculateMetrics, "Ascender, descender, typo and win values"},
                                 std::pair{btnCalculateAdditionalMetrics, "Cap height and x-height"}}) {
    auto* line = new QHBoxLayout();
    line->addWidget(new QLabel(QString::fromLatin1(caption), horizontal), 1);
    line->addWidget(button);
    horizontalLayout->addLayout(line);
  }
  // clicked is emitted for user action, not for setChecked, so filling the box from the font
  // doesn't come back as a change. The type is set along with the value so that the record says
  // which of its value fields counts.
  connect(cbUseTypoMetrics, &QCheckBox::clicked, this, [this](bool aChecked) {
    if (IsUpdatingUI()) return;
    TChangedFontData data;
    data.Init();
    data.FontProperty = TUniversalFontProperty::ufpFontUseTypoMetrics;
    data.PropertyType = TFontPropertyType::fptBoolean;
    data.ValueBoolean = aChecked;
    RunFontPropertyChange(data);
  });
  QWidget* vertical = AddSection(page, QStringLiteral("MastersMetricsVertical"),
                                 QStringLiteral("Metrics for Vertical Writing Mode"),
                                 QStringLiteral("Show or hide metrics for vertical layout"))
                          .Content;
  auto* verticalLayout = new QVBoxLayout(vertical);
  cbIncludeVerticalMetrics =
      new QCheckBox(QStringLiteral("Include (recommended for fonts that are used for vertical writing)"), vertical);
  cbIncludeVerticalMetrics->setObjectName(QStringLiteral("cbIncludeVerticalMetrics"));
  verticalLayout->addWidget(cbIncludeVerticalMetrics);
  // The document's own switch: no undo step; the windows redraw.
  connect(cbIncludeVerticalMetrics, &QCheckBox::clicked, this, [this](bool aChecked) {
    TFontContainer* font = GetFontContainer();
    if (IsUpdatingUI() || font == nullptr) return;
    font->SetIncludesVertical(aChecked);
    // InvalidateActiveFont is a callback that may be unset, so it is tested before the call.
    if (InvalidateActiveFont) InvalidateActiveFont();
  });
  QWidget* additional = AddSection(page, QStringLiteral("MastersAdditionalMetrics"), QStringLiteral("Additional Metrics"),
                                   QStringLiteral("Show or hide additional metrics"))
                            .Content;
  auto* additionalLayout = new QVBoxLayout(additional);
  btnCalculateRecommendedSizes = calculate(additional, "btnCalculateRecommendedSizes", TCalcProperty::cpMetricsAdditional);
  {
    auto* line = new QHBoxLayout();
    line->addWidget(new QLabel(QStringLiteral("Sub- and superscript, strikeout and underline"), additional), 1);
    line->addWidget(btnCalculateRecommendedSizes);
    additionalLayout->addLayout(line);
  }
  cbAutoUpdateAdditionalMetrics = new QCheckBox(QStringLiteral("Update additional metrics on export"), additional);
  cbAutoUpdateAdditionalMetrics->setObjectName(QStringLiteral("cbAutoUpdateAdditionalMetrics"));
  additionalLayout->addWidget(cbAutoUpdateAdditionalMetrics);
  connect(cbAutoUpdateAdditionalMetrics, &QCheckBox::clicked, this, [this] {
    // This choice is kept in the project's export settings, not in the font, which is why a
    // project is needed here and no font property change is run.
    TQuillmarkProject* project = GetProject();
    if (IsUpdatingUI() || project == nullptr) return;
    // The user's own choice: ticked, every value is worked out again, also
    // those an import kept as its source stated them.
    WriteAutoMetricsOption(project->ExportSettings(), cbAutoUpdateAdditionalMetrics->isChecked());
  });
  // aBar is a reference to the member pointer, so the call itself sets tbAlignment or tbStems.
  // Both bars are still empty at this point, and they must exist before BuildAlignmentAndStems
  // runs at the end of the page.
  auto toolbarSection = [this, page](const char* aName, const char* aCaption, const char* aHint, QToolBar*& aBar,
                                     const char* aBarName) {
    QWidget* content =
        AddSection(page, QString::fromLatin1(aName), QString::fromLatin1(aCaption), QString::fromLatin1(aHint)).Content;
    auto* layout = new QVBoxLayout(content);
    aBar = new QToolBar(content);
    aBar->setObjectName(QString::fromLatin1(aBarName));
    layout->addWidget(aBar);
  };
  toolbarSection("MastersAlignment", "Alignment Metrics", "Show or hide alignment metrics", tbAlignment, "tbAlignment");
  toolbarSection("MastersStems", "Stems", "Show or hide stems", tbStems, "tbStems");
  BuildHintingSection(AddSection(page, QStringLiteral("MastersHinting"), QStringLiteral("Hinting"),
                                 QStringLiteral("Show or hide hinting  properties"))
                          .Content);
  QWidget* note = AddSection(page, QStringLiteral("MastersNote"), QStringLiteral("Note"), QStringLiteral("Show or hide note"))
                      .Content;
  auto* noteLayout = new QVBoxLayout(note);
  mmMasterNote = new TPlainTextBox(note);
  mmMasterNote->setObjectName(QStringLiteral("mmMasterNote"));
  mmMasterNote->setFixedHeight(100);
  noteLayout->addWidget(mmMasterNote);
  // The stretch takes up the spare height below the last section, which keeps the sections packed
  // at the top. A section added after this line would land below the gap.
  page->addStretch(1);
  fTrees.push_back(vstMasters);
  // This has to follow the AddSection calls and the layouts made above: the metric grids are
  // appended to the box layouts of the horizontal, vertical and additional sections. The General
  // section has been given no layout here, since BuildMasterFields sets its own grid on it.
  BuildMasterFields();
  BuildAlignmentAndStems();
}

// ---- masters (Masters page)

void TFontPropertiesFrame::BuildMasterFields() {
  // The list and its commands.
  static_cast<QStandardItemModel*>(vstMasters->model())->setHorizontalHeaderLabels({QString(), QStringLiteral("Name")});
  // Column 0 holds just the default mark, so it is narrow. UpdateMasters sets these widths again,
  // because clearing the model drops the columns together with their sizes.
  vstMasters->setColumnWidth(0, 20);
  vstMasters->setColumnWidth(1, 200);
  // With in-place editing off, a double click is free to switch to the master instead of opening
  // an editor in the cell.
  vstMasters->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Mode 1 copies the selection of the view into the masters. The guard matters because the
  // opposite mode changes the view's selection itself and would otherwise re-enter here. The
  // connection is to the present selection model, so giving the view another model would lose it.
  connect(vstMasters->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
    if (!IsUpdatingUI()) UpdateMastersSelection(1);
  });
  // Nothing happens unless GetSelectedMaster yields a master and the SetMaster callback is set.
  connect(vstMasters, &QTreeView::doubleClicked, this, [this] {
    if (TFontMaster* master = GetSelectedMaster(); master != nullptr && SetMaster) SetMaster(master);
  });
  mnuMastersAdd = new QMenu(tbMasters);
  mnuMastersAdd->setObjectName(QStringLiteral("miMastersAdd"));
  // The menu is emptied and filled anew at each opening, so its entries follow the state of the
  // font at that moment and don't pile up. Without the FillAddMasterPopup callback it stays empty.
  connect(mnuMastersAdd, &QMenu::aboutToShow, this, [this] {
    mnuMastersAdd->clear();
    if (FillAddMasterPopup) FillAddMasterPopup(*mnuMastersAdd);
  });
  btnMastersAdd = new QToolButton(tbMasters);
  btnMastersAdd->setObjectName(QStringLiteral("btnMastersAdd"));
  btnMastersAdd->setText(QStringLiteral("Add Master"));
  btnMastersAdd->setMenu(mnuMastersAdd);
  btnMastersAdd->setPopupMode(QToolButton::InstantPopup);
  tbMasters->addWidget(btnMastersAdd);
  acMastersAdd_NoMore = new QAction(QStringLiteral("Add Master"), tbMasters);
  acMastersAdd_NoMore->setObjectName(QStringLiteral("acMastersAdd_NoMore"));
  acMastersAdd_NoMore->setVisible(false);
  acMastersAdd_NoMore->setEnabled(false);
  tbMasters->addAction(acMastersAdd_NoMore);
  acMastersDelete = tbMasters->addAction(QStringLiteral("Delete Masters"));
  acMastersDelete->setObjectName(QStringLiteral("acMastersDelete"));
  connect(acMastersDelete, &QAction::triggered, this,
          [this] { RunAxisCommand([](TFontCommands& c) { c.ActionFontMastersDelete(); }); });
  acMastersSetAsDefault = new QAction(QStringLiteral("Set as Default"), vstMasters);
  acMastersSetAsDefault->setObjectName(QStringLiteral("acMastersSetAsDefault"));
  // The action is added to the list, not to the toolbar. The context menu policy set next makes
  // the view show its own actions as the context menu, so no menu has to be built.
  vstMasters->addAction(acMastersSetAsDefault);
  vstMasters->setContextMenuPolicy(Qt::ActionsContextMenu);
  connect(acMastersSetAsDefault, &QAction::triggered, this,
          [this] { RunAxisCommand([](TFontCommands& c) { c.ActionFontMastersSetAsDefault(); }); });

  // General.
  QWidget* general = Section(QStringLiteral("MastersGeneral")).Content;
  auto* generalGrid = new QGridLayout(general);
  edMasterName = new QLineEdit(general);
  edMasterName->setObjectName(QStringLiteral("edMasterName"));
  edMasterName->setMaxLength(kUnlimited);
  generalGrid->addWidget(new QLabel(QStringLiteral("Name"), general), 0, 0);
  generalGrid->addWidget(edMasterName, 0, 1);
  cbMasterIncludeMetrics = new QCheckBox(QStringLiteral("Include metrics"), general);
  cbMasterIncludeMetrics->setObjectName(QStringLiteral("cbMasterIncludeMetrics"));
  generalGrid->addWidget(cbMasterIncludeMetrics, 1, 0, 1, 2);
  connect(cbMasterIncludeMetrics, &QCheckBox::clicked, this, [this] {
    if (IsUpdatingUI()) return;
    TChangedFontData data;
    data.Init();
    data.FontProperty = TUniversalFontProperty::ufpMasterIncludeMetrics;
    data.PropertyType = TFontPropertyType::fptBoolean;
    // The state is compared with Qt::Checked because isChecked() is also true for a partially
    // checked box. While the box is tristate, a partial state is therefore sent as false.
    data.ValueBoolean = cbMasterIncludeMetrics->checkState() == Qt::Checked;
    RunFontPropertyChange(data);
  });

  // The metric boxes, section by section.
  using P = TUniversalFontProperty;
  using C = TCombinedMasterProperties;
  // Describes one metric box: its object name, its caption, the property it stands for and a
  // pointer to the member that holds its value in the combined record. The member pointer lets a
  // single loop in UpdateMastersSelection fill the boxes without a case for each metric.
  struct TRow {
    const char* Name;
    const char* Caption;
    P Property;
    TCombinedInteger C::*Value;
  };
  // Adds a grid with one row for each entry below whatever the section already contains, and
  // returns the grid so that the angle boxes can be appended to it later.
  auto boxes = [this](const char* aSection, std::initializer_list<TRow> aRows) {
    QWidget* content = Section(QString::fromLatin1(aSection)).Content;
    auto* grid = new QGridLayout();
    int row = 0;
    for (const TRow& r : aRows) {
      QLineEdit* box = NumberBox(content, QString::fromLatin1(r.Name), -2147483647, 2147483647);
      grid->addWidget(new QLabel(QString::fromLatin1(r.Caption), content), row, 0);
      grid->addWidget(box, row++, 1);
      // MasterMetricBox and the refill in UpdateMastersSelection both work from this table. A box
      // left out of it would keep stale text and couldn't be found by its property.
      fMetricFields.push_back({box, r.Property, r.Value});
    }
    // The cast holds because BuildMastersPage gave the three sections used here a QVBoxLayout. A
    // section with a grid as its own layout, such as General, must not be passed to this helper.
    static_cast<QBoxLayout*>(content->layout())->addLayout(grid);
    return grid;
  };
  // The grid is kept because the italic angle and caret slope rows are added to it further down.
  QGridLayout* horizontal = boxes(
      "MastersMetricsHorizontal",
      {{"edMasterTypoAscender", "Typo Ascender", P::ufpMasterTypoAscender, &C::fTypoAscender},
       {"edMasterTypoDescender", "Typo Descender", P::ufpMasterTypoDescender, &C::fTypoDescender},
       {"edMasterTypoLineGap", "Typo Line Gap", P::ufpMasterTypoLineGap, &C::fTypoLineGap},
       {"edMasterWinAscent", "Win Ascent", P::ufpMasterWinAscent, &C::fWinAscent},
       {"edMasterWinDescent", "Win Descent", P::ufpMasterWinDescent, &C::fWinDescent},
       {"edMasterAscender", "Ascender", P::ufpMasterAscender, &C::fAscender},
       {"edMasterDescender", "Descender", P::ufpMasterDescender, &C::fDescender},
       {"edMasterLineGap", "Line Gap", P::ufpMasterLineGap, &C::fLineGap},
       {"edMasterxHeight", "x-Height", P::ufpMasterxHeight, &C::fxHeight},
       {"edMasterCapHeight", "Cap Height", P::ufpMasterCapHeight, &C::fCapHeight},
       {"edMasterCaretOffset", "Caret Offset", P::ufpMasterCaretOffset, &C::fCaretOffset}});
  QGridLayout* vertical = boxes(
      "MastersMetricsVertical",
      {{"edMasterVertTypoAscender", "Typo Ascender", P::ufpMasterVertTypoAscender, &C::fVertTypoAscender},
       {"edMasterVertTypoDescender", "Typo Descender", P::ufpMasterVertTypoDescender, &C::fVertTypoDescender},
       {"edMasterVertTypoLineGap", "Typo Line Gap", P::ufpMasterVertTypoLineGap, &C::fVertTypoLineGap},
       {"edMasterVertCaretOffset", "Caret Offset", P::ufpMasterVertCaretOffset, &C::fVertCaretOffset}});
  boxes("MastersAdditionalMetrics",
        {{"edMasterSubscriptXSize", "Subscript X Size", P::ufpMasterSubscriptXSize, &C::fSubscriptXSize},
         {"edMasterSubscriptYSize", "Subscript Y Size", P::ufpMasterSubscriptYSize, &C::fSubscriptYSize},
         {"edMasterSubscriptXOffset", "Subscript X Offset", P::ufpMasterSubscriptXOffset, &C::fSubscriptXOffset},
         {"edMasterSubscriptYOffset", "Subscript Y Offset", P::ufpMasterSubscriptYOffset, &C::fSubscriptYOffset},
         {"edMasterSuperscriptXSize", "Superscript X Size", P::ufpMasterSuperscriptXSize, &C::fSuperscriptXSize},
         {"edMasterSuperscriptYSize", "Superscript Y Size", P::ufpMasterSuperscriptYSize, &C::fSuperscriptYSize},
         {"edMasterSuperscriptXOffset", "Superscript X Offset", P::ufpMasterSuperscriptXOffset, &C::fSuperscriptXOffset},
         {"edMasterSuperscriptYOffset", "Superscript Y Offset", P::ufpMasterSuperscriptYOffset, &C::fSuperscriptYOffset},
         {"edMasterStrikeoutSize", "Strikeout Thickness", P::ufpMasterStrikeoutSize, &C::fStrikeoutSize},
         {"edMasterStrikeoutPosition", "Strikeout Position", P::ufpMasterStrikeoutPosition, &C::fStrikeoutPosition},
         {"edMasterUnderlineThickness", "Underline Thickness", P::ufpMasterUnderlineThickness, &C::fUnderlineThickness},
         {"edMasterUnderlinePosition", "Underline Position", P::ufpMasterUnderlinePosition, &C::fUnderlinePosition}});
  // The angle boxes take a typed slope too; the label beside shows the other form.
  auto angle = [this](QGridLayout* aGrid, QWidget* aParent, QLineEdit*& aBox, QLabel*& aLabel, const char* aName,
                      const char* aLabelName, const char* aCaption) {
    // aBox and aLabel refer to the member pointers, so these assignments are what sets members
    // such as edMasterItalicAngle and lblRiseRunItalic.
    aBox = new QLineEdit(aParent);
    aBox->setObjectName(QString::fromLatin1(aName));
    aBox->setAlignment(Qt::AlignRight);
    aBox->setMaximumWidth(90);
    aLabel = new QLabel(aParent);
    aLabel->setObjectName(QString::fromLatin1(aLabelName));
    aLabel->setToolTip(QStringLiteral("Rise / run"));
    // The new row goes after the last one in use. The horizontal grid has 11 metric rows, 0 to 10,
    // so the italic angle gets row 11 and the caret slope row 12; in the vertical grid, with 4
    // metric rows, the slope gets row 4.
    const int row = aGrid->rowCount();
    aGrid->addWidget(new QLabel(QString::fromLatin1(aCaption), aParent), row, 0);
    auto* line = new QHBoxLayout();
    line->addWidget(aBox);
    line->addWidget(aLabel, 1);
    aGrid->addLayout(line, row, 1);
    QLineEdit* box = aBox;
    QLabel* label = aLabel;
    // textEdited is emitted for typing but not for setText, so neither a refill nor
    // EvaluateSlopeText triggers it.
    connect(box, &QLineEdit::textEdited, this, [this, box, label] { ShowSlopeOfText(*box, *label); });
    // On leaving the box or pressing Enter, a typed slope is replaced by its angle first. The
    // label is then worked out from the new text, so it changes from showing the angle to showing
    // the slope. The explicit call is needed because setText doesn't emit textEdited.
    connect(box, &QLineEdit::editingFinished, this, [this, box, label] {
      EvaluateSlopeText(*box);
      ShowSlopeOfNumberBox(*box, *label);
    });
  };
  QWidget* horizontalContent = Section(QStringLiteral("MastersMetricsHorizontal")).Content;
  angle(horizontal, horizontalContent, edMasterItalicAngle, lblRiseRunItalic, "edMasterItalicAngle", "lblRiseRunItalic",
        "Italic Angle (degrees)");
  angle(horizontal, horizontalContent, edMasterCaretSlope, lblRiseRunCaret, "edMasterCaretSlope", "lblRiseRunCaret",
        "Caret Slope (degrees)");
  angle(vertical, Section(QStringLiteral("MastersMetricsVertical")).Content, edMasterVertCaretSlope,
        lblRiseRunVertCaret, "edMasterVertCaretSlope", "lblRiseRunVertCaret", "Vertical Caret Slope (degrees)");
}

// Searches the table filled by BuildMasterFields. The result is null for a property without an
// entry there, which includes the three angle boxes, as they are never added to the table; callers
// must allow for that.
QLineEdit* TFontPropertiesFrame::MasterMetricBox(TUniversalFontProperty aProperty) const {
  for (const TMetricField& field : fMetricFields)
    if (field.Property == aProperty) return field.Box;
  return nullptr;
}

// Null stands both for having no font and for having no single selected master, so callers that
// need to tell these apart must test the font themselves.
TFontMaster* TFontPropertiesFrame::GetSelectedMaster() {
  TFontContainer* font = GetFontContainer();
  return font != nullptr ? font->FontMasters().SingleSelected() : nullptr;
}

// Rebuilds the rows and then passes aMode on. Clearing the model also clears the view's selection,
// so mode 1 here would copy an empty selection over the masters' selected flags. To keep the
// selection across a rebuild, pass another value.
void TFontPropertiesFrame::UpdateMasters(int aMode) {
  TFontContainer* font = GetFontContainer();
  TFontMasters* masters = font != nullptr ? &font->FontMasters() : nullptr;
  // Without a font the count is 0: the caption of the tab is still updated and the list ends up
  // empty instead of showing the rows of the previous font.
  const int count = masters != nullptr ? masters->Count() : 0;
  // sbMasters lies inside the tab's page widget, so the index of the tab is looked up through its
  // parent.
  pcFontProperties->setTabText(
      pcFontProperties->indexOf(sbMasters->parentWidget()),
      Format(TLocalizationManager::Instance().CountText(QStringLiteral("FontPropertiesMastersNumber"), count), {count}));
  auto* model = static_cast<QStandardItemModel*>(vstMasters->model());
  // Clearing and refilling the model can change the selection. Without this bracket the selection
  // handler could write a half-built selection back into the masters.
  BeginUpdateUI();
  // One column per used axis after the default mark and the name.
  QStringList headers{QString(), QStringLiteral("Name")};
  if (font != nullptr)
    for (int i = 0; i < font->VariationAxes().Count(); ++i)
      if (font->VariationAxes().Items(i)->axisUsed) headers << TagToString(font->VariationAxes().Items(i)->AxisTag);
  model->clear();
  model->setHorizontalHeaderLabels(headers);
  vstMasters->setColumnWidth(0, 20);
  vstMasters->setColumnWidth(1, 200);
  // Columns 0 and 1 are fixed; axis columns start at 2, and their number depends on the axes in
  // use.
  for (int c = 2; c < headers.size(); ++c) vstMasters->setColumnWidth(c, 70);
  for (int i = 0; i < count; ++i) {
    TFontMaster& master = *masters->Items(i);
    QList<QStandardItem*> items{new QStandardItem(master.IsDefault() ? QStringLiteral("D") : QString()),
                                new QStandardItem(master.GetName())};
    // Coordinates are matched to the axis columns by position: column 2 shows coordinates[0],
    // column 3 shows coordinates[1]. With two axis columns and a single coordinate, column 3 gets
    // an empty cell instead of a read past the end.
    const std::vector<float> coordinates = master.Coordinates().Values();
    for (int c = 2; c < headers.size(); ++c)
      items << new QStandardItem(size_t(c - 2) < coordinates.size() ? FloatToStrLocal(coordinates[size_t(c - 2)], true)
                                                                    : QString());
    if (master.IsPrimary())
      for (QStandardItem* item : items) {
        // The bold font is derived from the font of the view, so primary masters keep the same
        // family and size as the other rows.
        QFont bold = vstMasters->font();
        bold.setBold(true);
        item->setFont(bold);
      }
    // appendRow hands the items over to the model, which deletes them at the next clear; nothing
    // else may keep pointers to them.
    model->appendRow(items);
  }
  EndUpdateUI();
  UpdateMastersSelection(aMode);
  vstMasters->viewport()->update();
}

// Brings view and font into step and then refreshes the rest of the page. With aMode 1 the view is
// the source and the masters' flags are written; with any other value the flags are the source and
// the view's rows are selected to match. What follows is read from the flags, so the sync has to
// come first.
void TFontPropertiesFrame::UpdateMastersSelection(int aMode) {
  TFontContainer* font = GetFontContainer();
  BeginUpdateUI();
  int selectedCount = 0;
  if (font != nullptr) {
    TFontMasters& masters = font->FontMasters();
    QItemSelectionModel* selection = vstMasters->selectionModel();
    // Both limits are needed: the font may have gained or lost masters since the list was last
    // rebuilt, and then the two counts differ.
    for (int i = 0; i < masters.Count() && i < vstMasters->model()->rowCount(); ++i) {
      if (aMode == 1)
        masters.Items(i)->SetSelected(selection->isRowSelected(i, QModelIndex()));
      else
        selection->select(vstMasters->model()->index(i, 0),
                          (masters.Items(i)->Selected() ? QItemSelectionModel::Select : QItemSelectionModel::Deselect) |
                              QItemSelectionModel::Rows);
      // Counted after the flag has been written, so the number is right in both modes.
      if (masters.Items(i)->Selected()) ++selectedCount;
    }
  }
  TFontMaster* master = GetSelectedMaster();
  TCombinedMasterProperties c;
  // The record is prepared without a font too, so that the calls below still refresh the boxes and
  // no values of a closed font stay on screen.
  if (font != nullptr)
    c = font->FontMasters().CalcCombinedProperties();
  else
    c.Init(0);
  ShowCombinedString(edMasterName, c.fName);
  // For the primary default master the box is fixed as ticked and disabled. Tristate is switched
  // off first, because a previous mixed selection may have left the box with a partial state.
  if (master != nullptr && master->IsDefault() && master->IsPrimary()) {
    cbMasterIncludeMetrics->setTristate(false);
    cbMasterIncludeMetrics->setChecked(true);
    cbMasterIncludeMetrics->setEnabled(false);
  } else {
    ShowCombinedBoolean(cbMasterIncludeMetrics, c.fIncludeMetrics);
  }
  fMastersAxisLocationBox->SetAxesLocation(c.fAxesLocation);
  // Intermediate masters only: their metrics are interpolated, shown but not edited.
  const bool readOnly = HasCombinedValue(c.fInterpolated.fCombined) && c.fInterpolated.fValue;
  // readOnly needs a common value. If interpolated and other masters are selected together there
  // is none, so readOnly is false. Each box reads its own member of the record through the stored
  // pointer, for example c.fWinAscent for edMasterWinAscent.
  for (const TMetricField& field : fMetricFields) ShowCombinedIntegerNumberBox(field.Box, c.*field.Value, readOnly);
  ShowCombinedDouble(edMasterItalicAngle, c.fItalicAngle, readOnly);
  ShowCombinedDouble(edMasterCaretSlope, c.fCaretSlope, readOnly);
  ShowCombinedDouble(edMasterVertCaretSlope, c.fVertCaretSlope, readOnly);
  // The labels are worked out from the text and the enabled state of the boxes, so these calls
  // must follow the three fills above.
  ShowSlopeOfNumberBox(*edMasterItalicAngle, *lblRiseRunItalic);
  ShowSlopeOfNumberBox(*edMasterCaretSlope, *lblRiseRunCaret);
  ShowSlopeOfNumberBox(*edMasterVertCaretSlope, *lblRiseRunVertCaret);
  ShowGaspRanges(lvGaspRanges, c);
  ShowCombinedStringMemo(mmMasterNote, c.fNote, readOnly);
  if (readOnly) mmMasterNote->setEnabled(false);
  FillAlignmentList();
  FillStemList();
  // A global axis alone makes no design space to put a master in.
  const bool variable = font != nullptr && font->IsVariable();
  // A font that isn't variable can be given a first master but no second: with 0 masters the
  // button is enabled, with 1 it is disabled. A variable font has no such limit here.
  btnMastersAdd->setEnabled(font != nullptr && (variable || font->FontMasters().Count() == 0));
  // A single selected master can be deleted unless it is the default one. With several selected,
  // master is null and the count decides, so a selection of 3 enables the action and an empty one
  // disables it.
  acMastersDelete->setEnabled(master != nullptr ? !master->IsDefault() : selectedCount > 0);
  // Needs exactly one candidate: a primary master that isn't the default already.
  acMastersSetAsDefault->setEnabled(master != nullptr && !master->IsDefault() && master->IsPrimary());
  // Closes the bracket opened at the top of the method. An early return added in between would
  // leave the page in its updating state, and the handlers would go on ignoring the user.
  EndUpdateUI();
}

// ---- slope entry (Masters page)

bool TFontPropertiesFrame::SlopeBoxValue(const QLineEdit& aBox, double& aValue) {
  // The slope form is tried first and a plain number in the local format second. NaN counts as
  // failure, but aValue may have been overwritten by then, so callers must not use it when the
  // result is false.
  const QString text = aBox.text().trimmed();
  if (TryParseSlopeAngle(text, aValue)) return true;
  return TryStrToFloatLocal(text, aValue) && !std::isnan(aValue);
}

// Text that doesn't parse as a slope stays as typed, including plain numbers and unfinished input.
// After a replacement the box holds an ordinary local number, which ShowSlopeOfNumberBox can read.
void TFontPropertiesFrame::EvaluateSlopeText(QLineEdit& aBox) {
  double angle = 0;
  if (TryParseSlopeAngle(aBox.text().trimmed(), angle)) aBox.setText(FloatToStrLocal(angle, true));
}

// Runs while the user types and shows whichever form the box doesn't contain: the angle for a
// typed slope, the slope for a typed number.
void TFontPropertiesFrame::ShowSlopeOfText(const QLineEdit& aBox, QLabel& aLabel) {
  double angle = 0;
  if (TryParseSlopeAngle(aBox.text().trimmed(), angle))
    aLabel.setText(FloatToStrLocal(angle, true));
  else
    ShowSlopeOfNumberBox(aBox, aLabel);
}

// The label is emptied for a disabled box and for text that is empty, not a number or NaN, so it
// never shows a slope left over from an earlier value.
void TFontPropertiesFrame::ShowSlopeOfNumberBox(const QLineEdit& aBox, QLabel& aLabel) {
  double angle = 0;
  if (aBox.isEnabled() && TryStrToFloatLocal(aBox.text().trimmed(), angle) && !std::isnan(angle))
    ShowSlopePair(angle, aLabel);
  else
    aLabel.clear();
}

// The conversion takes the font's units per em, so the same angle may give different integer pairs
// in different fonts. Without a font, 1000 units are assumed.
void TFontPropertiesFrame::ShowSlopePair(double aAngle, QLabel& aLabel) {
  TFontContainer* font = GetFontContainer();
  int32_t rise = 1, run = 0;
  ItalicAngleToCaretSlope(aAngle, font != nullptr ? font->GlobalMetrics().fUnitsPerEm : 1000, rise, run);
  // Upright: nothing to show.
  if (run == 0)
    aLabel.clear();
  else
    aLabel.setText(QStringLiteral("%1 / %2").arg(run).arg(rise));
}

// ---- gasp ranges (Masters page, Hinting)

void TFontPropertiesFrame::BuildHintingSection(QWidget* aContent) {
  auto* layout = new QVBoxLayout(aContent);
  auto* label = new QLabel(QStringLiteral("Preferred rasterization techniques for fonts with TrueType based outlines."),
                           aContent);
  label->setWordWrap(true);
  layout->addWidget(label);
  tbHinting = new QToolBar(aContent);
  tbHinting->setObjectName(QStringLiteral("tbHinting"));
  // Takes a pointer to a member function, so a single connect serves the four actions. The lambda
  // in between drops the checked argument of triggered, which these methods don't take.
  auto action = [this](const char* aName, const char* aText, void (TFontPropertiesFrame::*aRun)()) {
    QAction* a = tbHinting->addAction(QString::fromLatin1(aText));
    a->setObjectName(QString::fromLatin1(aName));
    connect(a, &QAction::triggered, this, [this, aRun] { (this->*aRun)(); });
    return a;
  };
  acGaspAdd = action("acGaspAdd", "Add Range", &TFontPropertiesFrame::AddGaspRange);
  acGaspDelete = action("acGaspDelete", "Delete Range", &TFontPropertiesFrame::DeleteGaspRange);
  acGaspModify = action("acGaspModify", "Modify Range", &TFontPropertiesFrame::ModifyGaspRange);
  acGaspDefault = action("acGaspDefault", "Default", &TFontPropertiesFrame::GenerateGaspRanges);
  layout->addWidget(tbHinting);
  lvGaspRanges = new QTreeWidget(aContent);
  lvGaspRanges->setObjectName(QStringLiteral("lvGaspRanges"));
  lvGaspRanges->setRootIsDecorated(false);
  // SelectedGaspRow and the modify and delete commands work on one row, so the list allows no more
  // than that.
  lvGaspRanges->setSelectionMode(QAbstractItemView::SingleSelection);
  lvGaspRanges->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvGaspRanges->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvGaspRanges->setHeaderLabels({QStringLiteral("Limit"), QStringLiteral("Standard"), QStringLiteral("ClearType")});
  lvGaspRanges->setColumnWidth(0, 54);
  lvGaspRanges->setColumnWidth(1, 230);
  lvGaspRanges->setColumnWidth(2, 230);
  lvGaspRanges->setMinimumHeight(80);
  layout->addWidget(lvGaspRanges);
  // Covers selection changes made by the user. ShowGaspRanges blocks the list's signals while it
  // refills and calls UpdateGaspActions itself.
  connect(lvGaspRanges, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateGaspActions(); });
  // A double click arrives here whether or not the Modify action is enabled, which is why
  // ModifyGaspRange checks the font and the row itself.
  connect(lvGaspRanges, &QTreeWidget::itemDoubleClicked, this, [this] { ModifyGaspRange(); });
}

// The two flags are independent, so the four combinations give both words, either one or an empty
// text.
QString TFontPropertiesFrame::GaspStandardText(int32_t aBehavior) {
  const bool grid = (aBehavior & TGaspRanges::cGridFit) != 0, gray = (aBehavior & TGaspRanges::cGrayscale) != 0;
  if (grid && gray) return QStringLiteral("Gridfitting & Grayscale");
  if (grid) return QStringLiteral("Gridfitting");
  if (gray) return QStringLiteral("Grayscale");
  return QString();
}

// Reads the symmetric flags from the same behavior value. A range with cGridFit and
// cSymmetricSmoothing thus shows "Gridfitting" in the Standard column and "Smoothing" in the
// ClearType column.
QString TFontPropertiesFrame::GaspClearTypeText(int32_t aBehavior) {
  const bool grid = (aBehavior & TGaspRanges::cSymmetricGridFit) != 0;
  const bool smooth = (aBehavior & TGaspRanges::cSymmetricSmoothing) != 0;
  if (grid && smooth) return QStringLiteral("Gridfitting & Smoothing");
  if (grid) return QStringLiteral("Gridfitting");
  if (smooth) return QStringLiteral("Smoothing");
  return QString();
}

// Joins two sources for each row: the behavior comes from the font's range, while the limit comes
// from the combined values of the selected masters. That is why the list has to be refilled when
// the selection of masters changes, even if the ranges stay the same.
void TFontPropertiesFrame::ShowGaspRanges(QTreeWidget* aList, const TCombinedMasterProperties& aProperties) {
  // The index in this table is the index of the range. If cMasterLimits is raised, the new fields
  // must be listed too; otherwise the extra entries are null and the loop below dereferences them.
  const TCombinedInteger* limits[TGaspRanges::cMasterLimits] = {
      &aProperties.fGaspRange0, &aProperties.fGaspRange1, &aProperties.fGaspRange2, &aProperties.fGaspRange3,
      &aProperties.fGaspRange4, &aProperties.fGaspRange5, &aProperties.fGaspRange6, &aProperties.fGaspRange7,
      &aProperties.fGaspRange8, &aProperties.fGaspRange9};
  const bool interpolated = HasCombinedValue(aProperties.fInterpolated.fCombined) && aProperties.fInterpolated.fValue;
  // The selected row is remembered by its index, because clear() deletes the items and the
  // pointers in this list are invalid from then on.
  const QList<QTreeWidgetItem*> before = aList->selectedItems();
  int selected = before.size() == 1 ? aList->indexOfTopLevelItem(before.front()) : -1;
  {
    // Keeps clearing and reselecting from firing itemSelectionChanged at each step. The inner
    // braces end the block before UpdateGaspActions is called.
    const QSignalBlocker block(aList);
    aList->clear();
    if (TFontContainer* font = GetFontContainer()) {
      const TGaspRanges& ranges = font->GaspRanges();
      for (int i = 0; i < ranges.Count(); ++i) {
        const TGaspRange& range = *ranges.Get(i);
        QString limit;
        // Ranges from index cMasterLimits on have no field in the masters, so their limit stays
        // blank. For the others, interpolated masters come first, then a value the selected
        // masters share, then the text for differing values. A shared 8 is padded to five places.
        if (i < TGaspRanges::cMasterLimits) {
          const TCombinedInteger& value = *limits[i];
          if (interpolated)
            limit = QStringLiteral("Interpolated");
          else if (HasCombinedValue(value.fCombined))
            limit = QString::asprintf("%5d", value.fValue);
          else if (value.fCombined == TCombinedProperty::cpMultiple)
            limit = GlobalText(GlobalTexts::Multiple);
        }
        auto* item = new QTreeWidgetItem(
            {limit, GaspStandardText(range.RangeGaspBehavior), GaspClearTypeText(range.RangeGaspBehavior)});
        item->setTextAlignment(0, Qt::AlignRight | Qt::AlignVCenter);
        aList->addTopLevelItem(item);
      }
    }
    // A remembered row that no longer exists falls back to the first one. If row 3 of 4 was
    // selected and 3 rows are left, selected goes from 3 to -1 and then to 0. An empty list keeps
    // -1 and selects nothing.
    if (selected >= aList->topLevelItemCount()) selected = -1;
    if (selected < 0 && aList->topLevelItemCount() > 0) selected = 0;
    if (selected >= 0) {
      aList->setCurrentItem(aList->topLevelItem(selected));
      aList->topLevelItem(selected)->setSelected(true);
    }
  }
  UpdateGaspActions();
}

// The row can be used directly as an index into the font's ranges, since ShowGaspRanges adds one
// item per range in the same order. It is -1 when nothing is selected.
int TFontPropertiesFrame::SelectedGaspRow() const {
  const QList<QTreeWidgetItem*> items = lvGaspRanges->selectedItems();
  return items.size() == 1 ? lvGaspRanges->indexOfTopLevelItem(items.front()) : -1;
}

void TFontPropertiesFrame::UpdateGaspActions() {
  const bool font = FontManager() != nullptr;
  const bool one = SelectedGaspRow() >= 0;
  // Adding stops at cMasterLimits rows, because a further range would have no limit field in the
  // masters. AddGaspRange reads this enabled state, so it has to be kept up to date after each
  // refill.
  acGaspAdd->setEnabled(font && lvGaspRanges->topLevelItemCount() < TGaspRanges::cMasterLimits);
  acGaspModify->setEnabled(font && one);
  acGaspDelete->setEnabled(font && one);
  acGaspDefault->setEnabled(font);
}

// Shows the form and tells whether it was accepted. ExecuteGaspForm, when set, takes the place of
// the modal exec(). Finalize is called on acceptance alone, so callers may use the form's range
// values only if the result is true.
bool TFontPropertiesFrame::RunGaspForm(TAddGaspForm& aForm) {
  aForm.Initialize();
  const bool ok = ExecuteGaspForm ? ExecuteGaspForm(aForm) : aForm.exec() == QDialog::Accepted;
  if (ok) aForm.Finalize();
  return ok;
}

void TFontPropertiesFrame::AddGaspRange() {
  TTrueTypeFontManager* manager = FontManager();
  // The enabled state is checked as well as the manager, so a direct call can't go past the
  // maximum number of ranges.
  if (manager == nullptr || !acGaspAdd->isEnabled()) return;
  TAddGaspForm form(this);
  form.GaspRanges = &manager->FontContainer().GaspRanges();
  // An index of -1 tells the form that no existing range is being edited; ModifyGaspRange passes
  // the row instead.
  form.GaspRangeIndex = -1;
  if (!RunGaspForm(form)) return;
  // Exceptions are turned into a message here because Qt doesn't support throwing from a slot
  // through its event loop. The list isn't refilled by this method; it changes when ShowGaspRanges
  // next runs.
  try {
    TFontCommands(*manager).ActionFontGaspRangeAdd(form.RangeMaxPPEM, form.RangeGaspBehavior);
  } catch (const std::exception& e) {
    ShowActionError(e, this);
  }
}

void TFontPropertiesFrame::ModifyGaspRange() {
  TTrueTypeFontManager* manager = FontManager();
  const int row = SelectedGaspRow();
  // The row comes from the list and is compared with the font's own count, as the two can differ
  // until the list is refilled.
  if (manager == nullptr || row < 0 || row >= manager->FontContainer().GaspRanges().Count()) return;
  TAddGaspForm form(window());
  form.GaspRanges = &manager->FontContainer().GaspRanges();
  form.GaspRangeIndex = row;
  if (!RunGaspForm(form)) return;
  try {
    TFontCommands(*manager).ActionFontGaspRangeChange(row, form.RangeMaxPPEM, form.RangeGaspBehavior);
  } catch (const std::exception& e) {
    ShowActionError(e, this);
  }
}

void TFontPropertiesFrame::DeleteGaspRange() {
  TTrueTypeFontManager* manager = FontManager();
  const int row = SelectedGaspRow();
  if (manager == nullptr || row < 0) return;
  TGaspRanges& ranges = manager->FontContainer().GaspRanges();
  if (row >= ranges.Count()) return;
  // The delete command takes no row, so the choice is passed through the Selected flags of the
  // ranges. Old flags are cleared first so that just the row shown as selected is marked.
  ranges.ClearSelection();
  ranges.Get(row)->Selected = true;
  try {
    TFontCommands(*manager).ActionFontGaspRangeDelete();
  } catch (const std::exception& e) {
    ShowActionError(e, this);
  }
}

// Needs a font manager but no selected row, in line with the condition UpdateGaspActions uses for
// this action, so it also works while the list is empty. The command runs at once, with no form in
// between.
void TFontPropertiesFrame::GenerateGaspRanges() {
  TTrueTypeFontManager* manager = FontManager();
  if (manager == nullptr) return;
  try {
    TFontCommands(*manager).ActionFontGaspRangesGenerate();
  } catch (const std::exception& e) {
    ShowActionError(e, this);
  }
}

}  // namespace qm
