/*
 * Lets the user edit the rules of a single, multiple, alternate or ligature substitution: a rule
 * list, boxes and tools for the selected rule's input and output, and a drawing of its effect. The
 * rule data and the selection live in fEditor; changes to a rule go through Edit, and
 * UpdateViewSimple reads the editor's change flags to refresh the widgets concerned. Handlers that
 * a refresh can set off return early while Quiet holds. For the drawing, EditAreaLayout picks
 * glyphs by lookup kind, LayoutSimpleEditArea places them and PaintSimpleEditArea draws the
 * result.
 */
#include "designer/designersimplepage.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPolygonF>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

#include "designer/activegsubsimple.h"
#include "designer/designercanvas.h"
#include "designer/designerlistmenu.h"
#include "designer/glyphpainters.h"
#include "designer/kerningnewfrms.h"
#include "designer/opentypedesignerfrm.h"
#include "designer/snappingsplitter.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "layout/cardinallist.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/otlf.gsub.simple.h"
#include "layout/otlf.gsub.simplebase.h"
#include "layout/otlf.lookuptypes.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinemetrics.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

constexpr int kRuleRowHeight = 40;

const char* const kIncorrectNames = "Incorrect glyph names and/or glyph classes";
const char* const kInputNotValid = "The input is not valid for this lookup. Click the Help button for more information.";
const char* const kOutputNotValid =
    "The output is not valid for this lookup. Click the Help button for more information.";
const char* const kAvoidDeletion = "Avoid using multiple substitution for deletion.";

// What a lookup kind lets the page show and do.
struct TSimpleKindRules {
  bool AllInputs;    // the input box lists every input class
  bool AllOutputs;   // the output box lists every output class
  bool InputAdds;    // the input tools add (else they replace)
  bool OutputAdds;
  bool OutputList;   // the output choices are shown
};

// The long side of a rule is listed in full and its tools add; the other side shows one class and
// its tools replace. For a ligature the input box lists every component and "Add" works there,
// while the output has one class that "Replace" exchanges. Single substitution takes the default.
TSimpleKindRules RulesOfKind(int aKind) {
  switch (aKind) {
    case lookuptype::MultipleSubstitution: return {false, true, false, true, false};
    case lookuptype::Alternate: return {false, true, false, true, true};
    case lookuptype::Ligature: return {true, false, true, false, false};
    default: return {false, false, false, false, true};
  }
}

// For classes A and B this gives "A B" with aAll and "A" without. Null entries are skipped, so a
// null first entry without aAll gives an empty text.
QString Names(const TGlyphClassReferenceList& aList, bool aAll) {
  QStringList names;
  for (int32_t i = 0; i < aList.Count() && (aAll || i < 1); ++i)
    if (const TGlyphClass* glyphClass = aList.Items(i)) names << glyphClass->DisplayName();
  return names.join(QLatin1Char(' '));
}

void SetLabelRed(QLabel* aLabel, bool aRed) {
  if (!aRed) {
    // An empty palette drops the override, and the label takes its colours from its parent again,
    // also after a theme change.
    aLabel->setPalette(QPalette());
    return;
  }
  QPalette palette = aLabel->palette();
  palette.setColor(QPalette::WindowText, Qt::red);
  aLabel->setPalette(palette);
}

// Copies the numbers out because the layer instance lives only as long as this call. aGlyph must
// not be null. The left edge of the ink is measured apart from the side bearing, since the two can
// differ and Lay corrects for that.
TSequenceGlyph Measure(TGlyphContainer* aGlyph, TBaseLayer* aLayer) {
  std::unique_ptr<TLayerInstance> instance = aGlyph->Layers().InstanceNeededEx(aLayer);
  TSequenceGlyph g;
  g.Lsb = instance->Layer().Metrics().ValueLSB();
  g.Advance = instance->Layer().Metrics().ValueAW();
  g.InkLeft = instance->Layer().BoundingBoxByMode(TGlyphDrawMode::gdmColorIfAvailable).Left;
  return g;
}

double Sum(const std::vector<TSequenceGlyph>& aGlyphs) {
  double sum = 0;
  for (const TSequenceGlyph& g : aGlyphs) sum += g.Advance;
  return sum;
}

// Origins and band starts of a sequence laid from aStart, the last glyph
// first when reversed.
void Lay(const std::vector<TSequenceGlyph>& aGlyphs, double aStart, bool aReversed, std::vector<double>& aOrigins,
         std::vector<double>& aBands) {
  // Results are indexed like aGlyphs, whatever the direction; only the x positions run the other
  // way when reversed.
  aOrigins.assign(aGlyphs.size(), 0);
  aBands.assign(aGlyphs.size(), 0);
  double x = aStart;
  for (size_t n = 0; n < aGlyphs.size(); ++n) {
    // For three glyphs, reversed order visits 2, 1, 0, so the last glyph lands leftmost.
    const size_t i = aReversed ? aGlyphs.size() - 1 - n : n;
    // Shifts the origin so that the ink starts one side bearing after x. With x 100, Lsb 50 and
    // InkLeft 30 the origin is 120, and the ink starts at 120 + 30 = 150. When both are equal the
    // origin is x itself.
    aOrigins[i] = x + aGlyphs[i].Lsb - aGlyphs[i].InkLeft;
    aBands[i] = x + aGlyphs[i].InkLeft - aGlyphs[i].Lsb;
    x += aGlyphs[i].Advance;
  }
}

}  // namespace

// Seven corner points of a block arrow, measured in steps of aC from aX. The left-pointing form
// mirrors the other within a width of 48 steps: tail 12 becomes 36 and tip 44 becomes 4. With aX 0
// and aC 10, the tip is at (440, 240) pointing right and at (40, 240) pointing left.
std::vector<QPointF> SubstitutionArrow(double aX, double aC, bool aRightToLeft) {
  if (aRightToLeft)
    return {{aX + 36 * aC, 20 * aC}, {aX + 16 * aC, 20 * aC}, {aX + 16 * aC, 14 * aC}, {aX + 4 * aC, 24 * aC},
            {aX + 16 * aC, 34 * aC}, {aX + 16 * aC, 28 * aC}, {aX + 36 * aC, 28 * aC}};
  return {{aX + 12 * aC, 20 * aC}, {aX + 32 * aC, 20 * aC}, {aX + 32 * aC, 14 * aC}, {aX + 44 * aC, 24 * aC},
          {aX + 32 * aC, 34 * aC}, {aX + 32 * aC, 28 * aC}, {aX + 12 * aC, 28 * aC}};
}

// The output always starts at 0, and the input goes before it, or after it when reading right to
// left, with the arrow between. Example with 1000 units, scale 1, an input of 600 and an output of
// 700 wide, bearings positive: left to right the input starts at -1100 and ends at -500, and the
// arrow covers -380 to -60. Right to left the input starts at 1100 and the arrow covers 740 to
// 1060.
TSimpleEditAreaLayout LayoutSimpleEditArea(const std::vector<TSequenceGlyph>& aInput,
                                           const std::vector<TSequenceGlyph>& aOutput, int aUnitsPerEm,
                                           double aScale, bool aRightToLeft) {
  TSimpleEditAreaLayout layout;
  const double sumIn = Sum(aInput);
  const double sumOut = Sum(aOutput);
  const double gap = std::nearbyint(aUnitsPerEm * 0.4) * aScale;
  // Only a negative bearing matters: such a first output glyph reaches left of 0. An empty output
  // counts as 0.
  const double firstLsb = aOutput.empty() || aOutput.front().Lsb > 0 ? 0 : aOutput.front().Lsb;
  // Keeps at least a tenth of the em free before the output, and more if its first glyph reaches
  // further left. With 1000 units at scale 1, a bearing of 50 gives -100 and one of -150 gives
  // -150.
  const double neg = std::min(firstLsb, -std::nearbyint(aUnitsPerEm * 0.1) * aScale);
  // One arrow step is a hundredth of the em, rounded before scaling: 1000 units give 10 and 2048
  // give 20.
  const double c = std::nearbyint(aUnitsPerEm / 100.0) * aScale;
  layout.ArrowLeft = aRightToLeft;
  layout.Reversed = aRightToLeft;
  for (const TSequenceGlyph& g : aInput) layout.InputAdvances.push_back(g.Advance);
  for (const TSequenceGlyph& g : aOutput) layout.OutputAdvances.push_back(g.Advance);
  if (!aRightToLeft) {
    layout.InputStart = neg - sumIn - gap;
    layout.OutputStart = 0;
    layout.ArrowX = neg - gap;
  } else {
    layout.OutputStart = 0;
    layout.InputStart = sumOut + gap;
    layout.ArrowX = sumOut;
  }
  Lay(aInput, layout.InputStart, aRightToLeft, layout.InputOrigins, layout.InputBands);
  Lay(aOutput, layout.OutputStart, aRightToLeft, layout.OutputOrigins, layout.OutputBands);
  layout.Arrow = SubstitutionArrow(layout.ArrowX, c, aRightToLeft);
  return layout;
}

// The form and the editor are held by reference and must outlive the page. Build already asks the
// form for its font container, so that has to exist by now.
TSimpleSubstPage::TSimpleSubstPage(TOpenTypeDesignerForm& aForm, TActiveGSUBSimpleData& aEditor)
    : QWidget(&aForm), fForm(aForm), fEditor(aEditor) {
  setObjectName(QStringLiteral("tsSimple"));
  Build();
}

TSimpleSubstPage::~TSimpleSubstPage() {
  // Members are destroyed before QWidget deletes its children, so the painter goes while the list
  // still exists. The list has to forget it first.
  if (lbSubSingle) lbSubSingle->SetPainter(nullptr);
}

// 0 stands for no lookup.
int TSimpleSubstPage::Kind() const { return fEditor.Lookup() ? fEditor.Lookup()->GetInternalLookupType() : 0; }

// True while the form updates data or view. Filling a widget then raises the same signals as the
// user does, and the handlers must not take that for an edit.
bool TSimpleSubstPage::Quiet() const { return fForm.IsUpdating() || fForm.IsUpdatingView(); }

// Funnels changes through the form's update bracket. aHasChanged is false for the list click,
// which moves the selection, and true for the other callers.
void TSimpleSubstPage::Edit(bool aHasChanged, const std::function<void()>& aEdit) {
  fForm.InUpdate(aHasChanged, aEdit);
}

void TSimpleSubstPage::Build() {
  TFontContainer* font = fForm.FontContainer();
  auto* columns = new QHBoxLayout(this);
  pnlSimpleVisualLeft = new QWidget(this);
  pnlSimpleVisualLeft->setObjectName(QStringLiteral("pnlSimpleVisualLeft"));
  auto* left = new QVBoxLayout(pnlSimpleVisualLeft);
  left->setContentsMargins(0, 0, 0, 0);
  tbSimple = new QToolBar(this);
  tbSimple->setObjectName(QStringLiteral("tbSimple"));
  tbSimple->setToolButtonStyle(Qt::ToolButtonTextOnly);
  // The page owns the action; the tool bar shows it, and adding it to the page as well ties it to
  // this widget. Without a hint Qt derives the tool tip from the caption.
  const auto action = [this](QToolBar* aBar, const char* aName, const char* aCaption, const char* aHint) {
    auto* a = new QAction(QString::fromLatin1(aCaption), this);
    a->setObjectName(QString::fromLatin1(aName));
    if (aHint) a->setToolTip(QString::fromLatin1(aHint));
    aBar->addAction(a);
    addAction(a);
    return a;
  };
  acSubSingleAdd = action(tbSimple, "acSubSingleAdd", "Add...", nullptr);
  acSubSingleDelete = action(tbSimple, "acSubSingleDelete", "Delete", nullptr);
  lbSubSingle = new TGlyphPainterListView(this);
  lbSubSingle->setObjectName(QStringLiteral("lbSubSingle"));
  lbSubSingle->SetRowHeight(kRuleRowHeight);
  fSubSinglePainter =
      std::make_unique<TListBoxGlyphPainterSubSingle>(lbSubSingle, font, font->FontMasters().DefaultMaster());
  // Hands out pointers to the rule's own lists, not copies. The row count changes only in
  // RebuildSimpleList, so a paint in between can ask for a rule that is gone; false then means
  // there is nothing to draw.
  fSubSinglePainter->OnGetSubSingle = [this](int aIndex, TGlyphClassReferenceList*& aInput,
                                             TGlyphClassReferenceList*& aOutput, bool& aRightToLeft) {
    TAbstractGSUBSimpleLookupSub* sub = fEditor.SubTable();
    if (!sub || aIndex < 0 || aIndex >= sub->Items().Count()) return false;
    aInput = &sub->Items().Items(aIndex)->Input();
    aOutput = &sub->Items().Items(aIndex)->Output();
    // Bit 0 of an OpenType lookup flag is RightToLeft. The flags are read only when the editor is
    // valid.
    aRightToLeft = fEditor.Valid() && (fEditor.Flags() & 1);
    return true;
  };
  lbSubSingle->SetPainter(fSubSinglePainter.get());
  // Delete and Insert in the list arrive through eventFilter.
  lbSubSingle->installEventFilter(this);
  if (TDesignerListMenu* menu = fForm.ListMenu()) menu->AttachList(lbSubSingle);
  left->addWidget(tbSimple);
  left->addWidget(lbSubSingle, 1);

  auto* edit = new QWidget(this);
  auto* right = new QVBoxLayout(edit);
  right->setContentsMargins(0, 0, 0, 0);
  auto* top = new QHBoxLayout;
  lblSubOutput = new QLabel(QStringLiteral("Output:"), this);
  lblSubOutput->setObjectName(QStringLiteral("lblSubOutput"));
  cbSubSingleOutput = new QComboBox(this);
  cbSubSingleOutput->setObjectName(QStringLiteral("cbSubSingleOutput"));
  cbSubSingleOutput->setMinimumWidth(160);
  lblSubInput = new QLabel(QStringLiteral("Input:"), this);
  lblSubInput->setObjectName(QStringLiteral("lblSubInput"));
  cbSubSingleInput = new QComboBox(this);
  cbSubSingleInput->setObjectName(QStringLiteral("cbSubSingleInput"));
  lblSubInput->hide();
  cbSubSingleInput->hide();
  top->addWidget(lblSubInput);
  top->addWidget(cbSubSingleInput);
  top->addWidget(lblSubOutput);
  top->addWidget(cbSubSingleOutput);
  top->addStretch(1);
  right->addLayout(top);
  pnlSimpleVisualArea = new QWidget(this);
  pnlSimpleVisualArea->setObjectName(QStringLiteral("pnlSimpleVisualArea"));
  pnlSimpleVisualArea->setMinimumHeight(120);
  // The window's one edit area goes in here.
  (new QVBoxLayout(pnlSimpleVisualArea))->setContentsMargins(0, 0, 0, 0);
  right->addWidget(pnlSimpleVisualArea, 1);

  auto* values = new QGridLayout;
  // Builds one side's controls and stores them in the members passed by reference. Each call takes
  // two grid rows, aRow for label, box and tools and aRow + 1 for the hint under the box, which is
  // why the input uses row 0 and the output row 2.
  const auto box = [&](int aRow, QLabel*& aLabel, const char* aLabelName, const char* aCaption, QLineEdit*& aBox,
                       const char* aBoxName, QLabel*& aHint, const char* aHintName) {
    aLabel = new QLabel(QString::fromLatin1(aCaption), this);
    aLabel->setObjectName(QString::fromLatin1(aLabelName));
    aBox = new QLineEdit(this);
    aBox->setObjectName(QString::fromLatin1(aBoxName));
    // Typed names are taken over when the box loses focus, which eventFilter watches for.
    aBox->installEventFilter(this);
    aHint = new QLabel(this);
    aHint->setObjectName(QString::fromLatin1(aHintName));
    aHint->setWordWrap(true);
    aHint->hide();
    auto* bar = new QToolBar(this);
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    values->addWidget(aLabel, aRow, 0);
    values->addWidget(aBox, aRow, 1);
    values->addWidget(bar, aRow, 2);
    values->addWidget(aHint, aRow + 1, 1, 1, 2);
    return bar;
  };
  QToolBar* inputBar = box(0, lblSubInput2, "lblSubInput2", "Input:", edSubInput, "edSubInput", lblSimpleHintInput,
                           "lblSimpleHintInput");
  acSubSingleInputReplace = action(inputBar, "acSubSingleInputReplace", "Replace...", "Replace input");
  acSubSingleInputAdd = action(inputBar, "acSubSingleInputAdd", "Add...", "Add to input");
  QToolBar* outputBar = box(2, lblSubOutput2, "lblSubOutput2", "Output:", edSubOutput, "edSubOutput",
                            lblSimpleHintOutput, "lblSimpleHintOutput");
  acSubSingleOutputReplace = action(outputBar, "acSubSingleOutputReplace", "Replace...", "Replace output");
  acSubSingleOutputAdd = action(outputBar, "acSubSingleOutputAdd", "Add...", "Add to output");
  right->addLayout(values);
  spSimpleVisual = new TSnappingSplitter(Qt::Horizontal, this);
  spSimpleVisual->setObjectName(QStringLiteral("spSimpleVisual"));
  spSimpleVisual->SetSnap(0, 120);
  spSimpleVisual->addWidget(pnlSimpleVisualLeft);
  spSimpleVisual->addWidget(edit);
  spSimpleVisual->setCollapsible(1, false);
  spSimpleVisual->setStretchFactor(1, 1);
  spSimpleVisual->SetPaneSize(220);
  columns->addWidget(spSimpleVisual);

  // QComboBox sends activated for a choice by the user, not for an index set in code, so refilling
  // the box does not reach the handler.
  connect(cbSubSingleOutput, &QComboBox::activated, this, [this] { cbSubSingleOutputChange(); });
  connect(cbSubSingleInput, &QComboBox::activated, this, [this] { cbSubSingleInputChange(); });
  // This also fires when RebuildSimpleList sets the current row, so lbSubSingleClick has to filter
  // such calls itself.
  connect(lbSubSingle->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { lbSubSingleClick(); });
  connect(acSubSingleAdd, &QAction::triggered, this, [this] { AddSubSingleItem(); });
  connect(acSubSingleDelete, &QAction::triggered, this, [this] { DeleteSubSingleItem(); });
  // The first argument picks the input or the output, the second whether the list is emptied
  // before the new class goes in.
  connect(acSubSingleInputReplace, &QAction::triggered, this, [this] { ChangeList(true, true); });
  connect(acSubSingleInputAdd, &QAction::triggered, this, [this] { ChangeList(true, false); });
  connect(acSubSingleOutputReplace, &QAction::triggered, this, [this] { ChangeList(false, true); });
  connect(acSubSingleOutputAdd, &QAction::triggered, this, [this] { ChangeList(false, false); });
  // Brings the fresh widgets into line with whatever state the editor has now.
  UpdateViewSimple();
}

// A focus loss commits the box but passes on, because the line edit needs the event as well.
// Delete and Insert are consumed so that the list does not handle them too. Qt also sends FocusOut
// when the user switches to another window, so that commits the text as well.
bool TSimpleSubstPage::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aEvent->type() == QEvent::FocusOut) {
    if (aWatched == edSubInput) edSubInputExit();
    if (aWatched == edSubOutput) edSubOutputExit();
  } else if (aEvent->type() == QEvent::KeyPress && aWatched == lbSubSingle) {
    const int key = static_cast<QKeyEvent*>(aEvent)->key();
    if (key == Qt::Key_Delete) {
      DeleteSubSingleItem();
      return true;
    }
    if (key == Qt::Key_Insert) {
      AddSubSingleItem();
      return true;
    }
  }
  return QWidget::eventFilter(aWatched, aEvent);
}

// ---- the refresh

void TSimpleSubstPage::RebuildSimpleList() {
  TAbstractGSUBSimpleLookupSub* sub = fEditor.SubTable();
  // The painter is told the kind before the rows appear, so that they are drawn for the present
  // lookup.
  fSubSinglePainter->LookupType = Kind();
  lbSubSingle->SetCount(sub ? sub->Items().Count() : 0);
  // -1 covers no subtable, no selection and a selected rule that is not in this subtable.
  const int row = sub && fEditor.SelectedItem() ? sub->Items().IndexOf(fEditor.SelectedItem()) : -1;
  if (row >= 0)
    lbSubSingle->setCurrentIndex(lbSubSingle->model()->index(row, 0));
  else {
    // Clearing the selection leaves the current index in place, so it is reset separately.
    lbSubSingle->selectionModel()->clearSelection();
    lbSubSingle->setCurrentIndex(QModelIndex());
  }
}

// Offers the glyph pairs of a single substitution or the alternates of the selected rule; for
// other kinds, or without a rule, the box stays empty. cbSubSingleOutputChange reads the glyph
// pointers back from the item data, so both must agree on the roles.
void TSimpleSubstPage::FillSubSingleOutput() {
  cbSubSingleOutput->clear();
  TGSUBSimpleItem* item = fEditor.SelectedItem();
  if (!item) return;
  if (Kind() == lookuptype::SingleSubstitution) {
    const std::vector<TFlatListItem>& pairs = fEditor.SingleSubsList();
    for (const TFlatListItem& pair : pairs) {
      if (!pair.Left || !pair.Right) continue;
      cbSubSingleOutput->addItem(pair.Left->Name() + QStringLiteral(" -> ") + pair.Right->Name(),
                                 QVariant::fromValue(static_cast<void*>(pair.Left)));
      // The left glyph sits in the default data role and the right one in the role after it, since
      // an item has to carry both.
      cbSubSingleOutput->setItemData(cbSubSingleOutput->count() - 1, QVariant::fromValue(static_cast<void*>(pair.Right)),
                                     Qt::UserRole + 1);
      if (pair.Left == fEditor.GlyphInput() && pair.Right == fEditor.GlyphOutput())
        cbSubSingleOutput->setCurrentIndex(cbSubSingleOutput->count() - 1);
    }
  } else if (Kind() == lookuptype::Alternate) {
    // A glyph can occur in more than one output class; the first entry found is the one selected.
    int selected = -1;
    for (const TGlyphClass* glyphClass : item->Output())
      for (int32_t i = 0; glyphClass && i < glyphClass->GlyphCount(); ++i) {
        TGlyphContainer* glyph = AsGlyphContainer(glyphClass->Glyph(i));
        cbSubSingleOutput->addItem(glyph->Name(), QVariant::fromValue(static_cast<void*>(glyph)));
        if (glyph == fEditor.GlyphOutput() && selected < 0) selected = cbSubSingleOutput->count() - 1;
      }
    // Qt selects the first item added to an empty box, so -1 has to be set explicitly when the
    // current glyph is not among the alternates.
    cbSubSingleOutput->setCurrentIndex(selected);
  }
}

// Refreshes what the editor's flags ask for. The list and the choices come first; the text boxes,
// tools and labels follow if a repaint is due or either side changed. The enabled states at the
// end are set on each call, whatever the flags say.
void TSimpleSubstPage::UpdateViewSimple() {
  const TSubSingleDataChanges changes = fEditor.RequiredAdditionalUpdatesUI();
  if (changes.Contains(TSubSingleDataChange::dcRepaintListBox)) lbSubSingle->viewport()->update();
  if (changes.Contains(TSubSingleDataChange::dcRebuildListBox)) RebuildSimpleList();
  if (changes.Contains(TSubSingleDataChange::dcRebuildPairCombos)) FillSubSingleOutput();
  // Null both for an invalid editor and for no selected rule; either way the page shows its empty
  // state.
  TGSUBSimpleItem* item = fEditor.Valid() ? fEditor.SelectedItem() : nullptr;
  const bool inputChanged = changes.Contains(TSubSingleDataChange::dcGlyphInput);
  const bool outputChanged = changes.Contains(TSubSingleDataChange::dcGlyphOutput);
  const TSimpleKindRules rules = RulesOfKind(Kind());
  if (fEditor.RequiredUpdatesUI().Contains(TCommonDataChange::cdcRepaintEditArea) || inputChanged || outputChanged) {
    if (item) {
      edSubInput->setEnabled(true);
      edSubOutput->setEnabled(true);
      // The text is replaced only when the input itself changed. A plain repaint would otherwise
      // wipe names that the user is still typing.
      if (inputChanged) {
        edSubInput->setText(Names(item->Input(), rules.AllInputs).trimmed());
        lblSimpleHintInput->hide();
      }
      if (outputChanged) {
        edSubOutput->setText(Names(item->Output(), rules.AllOutputs).trimmed());
        lblSimpleHintOutput->hide();
      }
      // On each side just one of the two tools is enabled. For a multiple substitution these are
      // "Replace" for the input and "Add" for the output.
      acSubSingleInputReplace->setEnabled(!rules.InputAdds);
      acSubSingleInputAdd->setEnabled(rules.InputAdds);
      acSubSingleOutputReplace->setEnabled(!rules.OutputAdds);
      acSubSingleOutputAdd->setEnabled(rules.OutputAdds);
    } else {
      edSubInput->setEnabled(false);
      edSubOutput->setEnabled(false);
      if (inputChanged) edSubInput->clear();
      if (outputChanged) edSubOutput->clear();
      lblSimpleHintInput->hide();
      lblSimpleHintOutput->hide();
      for (QAction* tool : {acSubSingleInputReplace, acSubSingleInputAdd, acSubSingleOutputReplace, acSubSingleOutputAdd})
        tool->setEnabled(false);
    }
    SetLabelRed(lblSubInput2, false);
    SetLabelRed(lblSubOutput2, false);
    // The choices appear for single and alternate substitution, where the drawing shows one of
    // several possible pairs.
    const bool outputList = item && rules.OutputList;
    lblSubOutput->setVisible(outputList);
    cbSubSingleOutput->setVisible(outputList);
    lbSubSingle->viewport()->update();
    pnlSimpleVisualArea->update();
  }
  cbSubSingleInput->setEnabled(item != nullptr);
  cbSubSingleOutput->setEnabled(item != nullptr);
  acSubSingleAdd->setEnabled(fEditor.SubTable() != nullptr);
  acSubSingleDelete->setEnabled(item != nullptr);
}

// Collects the glyphs to draw and measures them in the default master. A class is represented by
// its primary glyph, and a class without one is left out, so a sequence can be shorter than the
// rule. With no valid rule both sequences are empty.
TSimpleEditAreaLayout TSimpleSubstPage::EditAreaLayout(double aScale) const {
  std::vector<TGlyphContainer*> input, output;
  if (TGSUBSimpleItem* item = fEditor.Valid() ? fEditor.SelectedItem() : nullptr) {
    const auto add = [](std::vector<TGlyphContainer*>& aTo, const TGlyphClass* aClass) {
      if (TGlyphContainer* glyph = ClassPrimaryGlyph(aClass)) aTo.push_back(glyph);
    };
    switch (Kind()) {
      // A class can map many glyphs at once, so the drawing shows the one pair held by the editor
      // instead of a class's primary glyph.
      case lookuptype::SingleSubstitution:
        if (fEditor.GlyphInput()) input.push_back(fEditor.GlyphInput());
        if (fEditor.GlyphOutput()) output.push_back(fEditor.GlyphOutput());
        break;
      case lookuptype::MultipleSubstitution:
        if (item->Input().Count() > 0) add(input, item->Input().First());
        for (const TGlyphClass* glyphClass : item->Output()) add(output, glyphClass);
        break;
      // The input comes from the rule, but the output is the alternate picked in the combo box.
      case lookuptype::Alternate:
        if (item->Input().Count() > 0) add(input, item->Input().First());
        if (fEditor.GlyphOutput()) output.push_back(fEditor.GlyphOutput());
        break;
      // A rule of f and i to fi gives two input glyphs and one output glyph.
      case lookuptype::Ligature:
        for (const TGlyphClass* glyphClass : item->Input()) add(input, glyphClass);
        if (item->Output().Count() > 0) add(output, item->Output().First());
        break;
      default:
        break;
    }
  }
  TBaseLayer* layer = fForm.FontContainer()->FontMasters().DefaultMaster();
  std::vector<TSequenceGlyph> in, out;
  for (TGlyphContainer* glyph : input) in.push_back(Measure(glyph, layer));
  for (TGlyphContainer* glyph : output) out.push_back(Measure(glyph, layer));
  const int upem = std::max(1, int(fForm.FontContainer()->GlobalMetrics().fUnitsPerEm));
  const bool rightToLeft = fEditor.Valid() && (fEditor.Flags() & 1);
  TSimpleEditAreaLayout layout = LayoutSimpleEditArea(in, out, upem, aScale, rightToLeft);
  // Glyph number i belongs to origin number i in the layout, also right to left, so these lists
  // keep the rule's order.
  layout.InputGlyphs = input;
  layout.OutputGlyphs = output;
  return layout;
}

// Draws from back to front: grid, bands, base line, arrow, then glyphs. The layout scale is 1 at
// 96 dpi and 1.5 at 144.
void TSimpleSubstPage::PaintSimpleEditArea(TDesignerCanvas& aCanvas, QImage& aImage, double aRatio) const {
  const TSimpleEditAreaLayout layout = EditAreaLayout(aCanvas.logicalDpiX() / 96.0);
  const int w = aCanvas.PaintBox()->width(), h = aCanvas.PaintBox()->height();
  // Glyph number i of a sequence (in drawing order) has its band at the top
  // when even, at the bottom when odd.
  const auto bands = [&](QPainter& aPainter, const std::vector<double>& aStarts, const std::vector<double>& aAdvances) {
    for (size_t n = 0; n < aStarts.size(); ++n) {
      // n counts from left to right and sets whether the band is at the top, while i finds the
      // glyph's values. With three glyphs reversed, n = 0 draws glyph 2 at the top.
      const size_t i = layout.Reversed ? aStarts.size() - 1 - n : n;
      const double end = aStarts[i] + aAdvances[i];
      aCanvas.DrawBearings(aPainter, n % 2 == 0, h, aStarts[i], end, end, int(std::nearbyint(aAdvances[i])));
    }
  };
  {
    // The block ends this painter before DrawGlyph works on the same image; Qt allows one active
    // painter per paint device.
    QPainter painter(&aImage);
    // The image has aRatio times as many pixels as the widget, so drawing goes on in widget
    // coordinates.
    painter.scale(aRatio, aRatio);
    aCanvas.DrawGrid(painter, aCanvas.FontToCanvasX(0), w, h);
    // Either branch goes from left to right: right to left, the output lies on the left. The
    // alternation of top and bottom starts anew for each sequence.
    if (!layout.Reversed) {
      bands(painter, layout.InputBands, layout.InputAdvances);
      bands(painter, layout.OutputBands, layout.OutputAdvances);
    } else {
      bands(painter, layout.OutputBands, layout.OutputAdvances);
      bands(painter, layout.InputBands, layout.InputAdvances);
    }
    aCanvas.DrawBaseLine(painter, w, h);
    // An arrow between two empty sequences would point from nothing to nothing, so it is left out.
    if (!layout.InputGlyphs.empty() || !layout.OutputGlyphs.empty()) {
      QPolygonF arrow;
      for (const QPointF& point : layout.Arrow)
        arrow << QPointF(aCanvas.FontToCanvasX(point.x()), aCanvas.FontToCanvasY(point.y()));
      painter.setPen(Qt::NoPen);
      painter.setBrush(QColor(0, 0, 128));
      painter.drawPolygon(arrow);
    }
  }
  // Both sequences share the base line, which is height 0 in font units.
  const int baseY = aCanvas.FontToCanvasY(0);
  for (size_t i = 0; i < layout.InputGlyphs.size(); ++i)
    aCanvas.DrawGlyph(aImage, aRatio, layout.InputGlyphs[i], QPoint(aCanvas.FontToCanvasX(layout.InputOrigins[i]), baseY));
  for (size_t i = 0; i < layout.OutputGlyphs.size(); ++i)
    aCanvas.DrawGlyph(aImage, aRatio, layout.OutputGlyphs[i],
                      QPoint(aCanvas.FontToCanvasX(layout.OutputOrigins[i]), baseY));
}

// ---- typing

void TSimpleSubstPage::SetHint(QLabel* aHint, const QString& aText) {
  // An empty text hides the hint.
  aHint->setText(aText);
  aHint->setVisible(!aText.isEmpty());
}

// Turns the typed names into classes. On failure it shows the reason and returns false, but
// aClasses may already hold the names before the bad one: if the third of three names is unknown,
// two classes are in it. Callers must therefore use the list only after true.
bool TSimpleSubstPage::TakeNames(QLineEdit* aBox, QLabel* aLabel, QLabel* aHint, bool aSingleLastOnly,
                                 std::vector<TGlyphClass*>& aClasses) {
  const QStringList names = SplitDelimitedText(aBox->text().trimmed(), QLatin1Char(','), false);
  TGlyphClassList& classes = fForm.FeatureSet()->GlyphClasses();
  // A box without names is refused like one with an unknown name.
  bool valid = !names.isEmpty();
  for (const QString& name : names) {
    TGlyphClass* glyphClass = nullptr;
    if (!classes.ForceFullByName(name, glyphClass) || !glyphClass) {
      valid = false;
      break;
    }
    aClasses.push_back(glyphClass);
  }
  if (!valid) {
    // A red label marks names that could not be resolved; a class of the wrong form gets a hint
    // alone.
    SetLabelRed(aLabel, true);
    SetHint(aHint, QString::fromLatin1(kIncorrectNames));
    return false;
  }
  // At least one name was resolved by now, so the list has a last entry. The box decides which
  // side the message speaks of.
  if (aSingleLastOnly && !aClasses.back()->IsSingleClass()) {
    SetHint(aHint, QString::fromLatin1(aBox == edSubInput ? kInputNotValid : kOutputNotValid));
    return false;
  }
  return true;
}

void TSimpleSubstPage::edSubInputExit() {
  if (Quiet()) return;
  TGSUBSimpleItem* item = fEditor.SelectedItem();
  // A disabled box has no rule behind it and must not write anything.
  if (!item || !edSubInput->isEnabled()) return;
  std::vector<TGlyphClass*> classes;
  // All names are resolved before the edit starts, so a typing error leaves the rule as it was and
  // the text in the box for correction.
  if (!TakeNames(edSubInput, lblSubInput2, lblSimpleHintInput, Kind() == lookuptype::MultipleSubstitution, classes))
    return;
  Edit(true, [&] {
    SetLabelRed(lblSubInput2, false);
    lblSimpleHintInput->hide();
    item->Input().Clear();
    for (TGlyphClass* glyphClass : classes) item->Input().Add(glyphClass);
    // The drawing follows the last class typed. InputChanged comes after the list is complete, so
    // that the editor sees the final rule.
    fEditor.SetGlyphInput(ClassPrimaryGlyph(classes.back()));
    fEditor.InputChanged();
  });
}

void TSimpleSubstPage::edSubOutputExit() {
  if (Quiet()) return;
  TGSUBSimpleItem* item = fEditor.SelectedItem();
  if (!item || !edSubOutput->isEnabled()) return;
  const int kind = Kind();
  // An empty output is accepted here, though TakeNames would refuse it: for a multiple
  // substitution it means that the glyph is deleted. For the other kinds empty text falls through
  // and gets the error hint.
  if (kind == lookuptype::MultipleSubstitution && edSubOutput->text().trimmed().isEmpty()) {
    Edit(true, [&] {
      item->Output().Clear();
      fEditor.SetGlyphOutput(nullptr);
      fEditor.OutputChanged();
    });
    // Set after the edit because a refresh with a changed output hides this label.
    SetHint(lblSimpleHintOutput, QString::fromLatin1(kAvoidDeletion));
    return;
  }
  std::vector<TGlyphClass*> classes;
  if (!TakeNames(edSubOutput, lblSubOutput2, lblSimpleHintOutput,
                 kind == lookuptype::MultipleSubstitution || kind == lookuptype::Ligature, classes))
    return;
  Edit(true, [&] {
    SetLabelRed(lblSubOutput2, false);
    lblSimpleHintOutput->hide();
    item->Output().Clear();
    // The typed classes replace the whole list, in the order of their names.
    for (TGlyphClass* glyphClass : classes) item->Output().Add(glyphClass);
    fEditor.SetGlyphOutput(ClassPrimaryGlyph(classes.back()));
    fEditor.OutputChanged();
  });
}

// ---- choices and the list

void TSimpleSubstPage::cbSubSingleOutputChange() {
  if (Quiet()) return;
  const int index = cbSubSingleOutput->currentIndex();
  if (index < 0) return;
  Edit(true, [&] {
    auto* first = static_cast<TGlyphContainer*>(cbSubSingleOutput->itemData(index).value<void*>());
    // Entries of a single substitution stand for a pair and set both glyphs; an alternate sets the
    // output alone and keeps the input.
    if (Kind() == lookuptype::SingleSubstitution) {
      fEditor.SetGlyphInput(first);
      fEditor.SetGlyphOutput(
          static_cast<TGlyphContainer*>(cbSubSingleOutput->itemData(index, Qt::UserRole + 1).value<void*>()));
    } else {
      fEditor.SetGlyphOutput(first);
    }
    fEditor.ForceRepaint();
  });
}

void TSimpleSubstPage::cbSubSingleInputChange() {
  if (Quiet()) return;
  const int index = cbSubSingleInput->currentIndex();
  if (index < 0) return;
  Edit(true, [&] {
    fEditor.SetGlyphInput(static_cast<TGlyphContainer*>(cbSubSingleInput->itemData(index).value<void*>()));
    fEditor.ForceRepaint();
  });
}

// Runs for each move of the current row, by mouse, keyboard or code. Rows outside the present
// rules are ignored, and so is the rule already selected, which would start a needless update.
void TSimpleSubstPage::lbSubSingleClick() {
  if (Quiet()) return;
  TAbstractGSUBSimpleLookupSub* sub = fEditor.SubTable();
  const QModelIndex index = lbSubSingle->currentIndex();
  if (!sub || !index.isValid() || index.row() >= sub->Items().Count()) return;
  TGSUBSimpleItem* item = sub->Items().Items(index.row());
  if (item == fEditor.SelectedItem()) return;
  Edit(false, [&] { fEditor.SetSelectedItem(item); });
}

// ---- commands

void TSimpleSubstPage::AddSubSingleItem() {
  TAbstractGSUBSimpleLookupSub* sub = fEditor.SubTable();
  if (!sub) return;
  TKerningNewPairForm form(this, fForm.FontContainer(), fForm.FeatureSet(), sub);
  form.ActiveGSUBSimple = &fEditor;
  form.TextDirection = fForm.cbRightToLeft->isChecked() ? TTextDirection::tdRightToLeft : TTextDirection::tdLeftToRight;
  form.Initialize();
  // RunDialog, when set, stands in for the modal exec. Unless the dialog is accepted, nothing has
  // been changed.
  if (!(RunDialog ? RunDialog(form) : form.exec() == QDialog::Accepted)) return;
  // Must run before the selections are read.
  form.Finalize();
  TGlyphClass* input = ClassOfItem(form.GetLeftSelected(), fForm.FeatureSet(), true);
  TGlyphClass* output = ClassOfItem(form.GetRightSelected(), fForm.FeatureSet(), true);
  // Both sides are needed, so the rule is created only once both classes are known.
  if (!input || !output) return;
  Edit(true, [&] {
    // The new rule is handed over to the editor, and nothing here deletes it.
    auto* item = new TGSUBSimpleItem(fForm.FeatureSet());
    item->Input().Add(input);
    item->Output().Add(output);
    fEditor.AddItem(item);
  });
}

void TSimpleSubstPage::DeleteSubSingleItem() {
  // The Delete key comes here directly, even while the tool is disabled, so the selection is
  // tested again.
  if (!fEditor.SelectedItem()) return;
  Edit(true, [this] { fEditor.DeleteSelectedItem(); });
}

// aClass is both the class first shown, which may be null, and the result. It changes only when
// the method returns true, so a cancelled dialog leaves the caller's value alone.
bool TSimpleSubstPage::PickSubstitutionClass(TGlyphClass*& aClass) {
  TKerningNewSingleForm form(this, fForm.FontContainer(), fForm.FeatureSet());
  form.Initialize(TKerningNewSingleFormStyle::knsfItemSelect, false, false);
  form.SetSelected(aClass);
  if (!(RunDialog ? RunDialog(form) : form.exec() == QDialog::Accepted)) return false;
  form.Finalize();
  TGlyphClass* chosen = ClassOfItem(form.GetSelected(), fForm.FeatureSet(), true);
  if (!chosen) return false;
  aClass = chosen;
  return true;
}

// Puts a picked class into one side of the rule. For a list of a and b and the pick c, replacing
// leaves c alone, while adding gives a, b, c.
void TSimpleSubstPage::ChangeList(bool aInput, bool aReplace) {
  TGSUBSimpleItem* item = fEditor.SelectedItem();
  if (!item) return;
  TGlyphClassReferenceList& list = aInput ? item->Input() : item->Output();
  // The dialog opens on the last class of the list, or on none when the list is empty.
  TGlyphClass* glyphClass = list.Count() > 0 ? list.Last() : nullptr;
  // The dialog runs before Edit, so no update stays open while the user chooses, and cancelling
  // keeps the list.
  if (!PickSubstitutionClass(glyphClass)) return;
  Edit(true, [&] {
    if (aReplace) list.Clear();
    list.Add(glyphClass);
    if (aInput)
      fEditor.InputChanged();
    else
      fEditor.OutputChanged();
  });
}

}  // namespace qm
