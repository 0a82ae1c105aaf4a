/*
 * Builds three editing pages for glyph positioning, covering single adjustment, pair adjustment
 * and mark attachment, and ties their widgets to an active editor object. Input travels from a
 * widget's handler through Edit(), which brackets the change between the form's BeginUpdate() and
 * EndUpdate(true). The way back is UpdateView(), which reads the editor's change flags and
 * refreshes the widgets concerned. Refreshing emits the same signals as typing does, so the
 * handlers that write widget values back ask Quiet() first. The lists hold no data: pages keep row
 * vectors of bare pointers that the painters read by index, so a vector is filled before
 * SetCount().
 */
#include "designer/gpospages.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>

#include <cmath>

#include "designer/activegpos.h"
#include "designer/activemark.h"
#include "designer/anchormanagerfrm.h"
#include "designer/designer.texts.h"
#include "designer/designerlistmenu.h"
#include "designer/glyphpainters.h"
#include "designer/kerningnewfrms.h"
#include "designer/kernlistboxview.h"
#include "designer/opentypedesignerfrm.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/otlf.gpos.marktobase.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.gpos.single.h"
#include "outline/anchorclasses.h"
#include "outline/otlf.common.anchors.h"
#include "outline/otlf.gpos.anchors.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// Bits of an OpenType ValueFormat, tested one by one in the single page's UpdateView(). They add
// up: a subtable with format 5 uses X placement (1) and X advance (4), so just those two boxes can
// be edited while unused settings are disabled.
constexpr uint16_t kFormatXPlacement = 1;
constexpr uint16_t kFormatYPlacement = 2;
constexpr uint16_t kFormatXAdvance = 4;
constexpr uint16_t kFormatYAdvance = 8;

// The box already holds a whole number, so nothing is rounded and the editor gets the value as
// shown.
int RoundBox(const QSpinBox* aBox) { return aBox->value(); }

// Sets the number for disabled boxes too, so a value that can't be edited at the current location
// is still displayed. setValue() emits valueChanged() when the number differs; the apply handlers
// rely on Quiet() to ignore that.
void ShowBox(QSpinBox* aBox, int aValue, bool aEnabled) {
  aBox->setValue(aValue);
  aBox->setEnabled(aEnabled);
}

// The class is flattened first, so a glyph that sits in a nested class counts as a member. A null
// class or glyph gives false, which is why a filter text that names no glyph matches no row.
bool ClassHoldsGlyph(const TGlyphClass* aClass, const TGlyphContainer* aGlyph) {
  if (!aClass || !aGlyph) return false;
  TGlyphList glyphs;
  aClass->GetRecursiveGlyphsList(glyphs);
  return glyphs.IndexOf(aGlyph) >= 0;
}

// Bit 0 of the lookup flags is OpenType's right-to-left flag. Valid() is asked first, so an editor
// that isn't valid counts as left to right and its flags aren't read.
bool RightToLeftOf(const TActiveData& aEditor) { return aEditor.Valid() && (aEditor.Flags() & 1) != 0; }

}  // namespace

// Counts code points, not UTF-16 units: U+1D400 takes two QChars in the string but converts to one
// code and is accepted. Empty text and text of two or more code points give -1, which
// FilterGlyph() takes as no character.
int64_t SingleCodePointOf(const QString& aText) {
  const QList<uint> codes = aText.toUcs4();
  return codes.size() == 1 ? int64_t(codes.front()) : -1;
}

// Turns the filter text into one glyph, by name first and by character second. Both results have
// to be read together: aActive false means there is no filter, while aActive true with a null
// glyph means a filter that no row can satisfy. If no glyph is named AB, the text AB isn't a
// single character either, so the result is null with aActive true and the list becomes empty.
TGlyphContainer* FilterGlyph(TFontContainer& aFont, const QString& aText, bool& aActive) {
  // Trim: every char up to U+0020 goes.
  qsizetype from = 0, to = aText.size();
  while (from < to && aText[from].unicode() <= 0x20) ++from;
  while (to > from && aText[to - 1].unicode() <= 0x20) --to;
  // Blanks inside the text stay, as just the ends are cut. A text made up of blanks comes out
  // empty and switches the filter off.
  const QString text = aText.mid(from, to - from);
  aActive = !text.isEmpty();
  if (!aActive) return nullptr;
  TGlyphContainer* glyph = nullptr;
  // A name wins over a character: the text A gives the glyph named A if there is one, otherwise
  // the glyph mapped to U+0041. The pointer is tested along with the result, so a null glyph falls
  // through to the code point.
  if (aFont.GlyphByName(text, glyph) && glyph) return glyph;
  const int64_t code = SingleCodePointOf(text);
  if (code >= 0 && aFont.GlyphByCodepoint(code, glyph)) return glyph;
  return nullptr;
}

// Adds a master's layer to the rule being edited or removes it, and returns whether the change was
// attempted. The editor has to be valid, be one of the three positioning editors and stand on a
// master. At a location that isn't a master the cast of its layer gives null, and the call returns
// false before any update begins.
bool ChangeMasterLayer(TOpenTypeDesignerForm& aForm, TActiveData* aEditor, TFontMaster* aMaster, bool aAdd) {
  if (!aEditor || !aMaster || !aEditor->Valid()) return false;
  const bool gpos = dynamic_cast<TActiveGPOSSingleData*>(aEditor) || dynamic_cast<TActiveGPOSPairData*>(aEditor) ||
                    dynamic_cast<TActiveGPOSMarkData*>(aEditor);
  if (!gpos || !dynamic_cast<TFontMaster*>(aEditor->BaseLayerInstance().Layer())) return false;
  // The default master's layer can be added but not removed. New single and pair rules get a layer
  // for that master from ForceMaster(), and this keeps it in place.
  if (!aAdd && aMaster->IsDefault()) return false;
  // The update is closed on both paths. Without the EndUpdate() in the catch block, an exception
  // from the editor would leave this BeginUpdate() unmatched.
  aForm.BeginUpdate();
  try {
    aAdd ? aEditor->AddLayer(aMaster) : aEditor->DeleteLayer(aMaster);
  } catch (...) {
    aForm.EndUpdate(true);
    throw;
  }
  aForm.EndUpdate(true);
  return true;
}

// ---- shared pieces

TGPOSPageBase::TGPOSPageBase(TOpenTypeDesignerForm* aForm, TFontContainer* aFont, TOpenTypeFeatureSet* aSet)
    : QFrame(aForm), fForm(aForm), fFont(aFont), fSet(aSet) {}

TGPOSPageBase::~TGPOSPageBase() = default;

// Runs one change inside a form update. The body has finished when Edit() returns, so callers may
// capture their locals by reference. If the body throws, the update is closed before the error
// travels on; otherwise BeginUpdate() would stay unmatched, and handlers that ask Quiet() could go
// on ignoring input.
void TGPOSPageBase::Edit(const std::function<void()>& aBody) {
  fForm->BeginUpdate();
  try {
    aBody();
  } catch (...) {
    fForm->EndUpdate(true);
    throw;
  }
  fForm->EndUpdate(true);
}

// True while the form reports a running update or a refresh of the view. Handlers ask this before
// they edit, because a combo, check box, spin box or list row set from code signals just as it
// does for the user, and the refresh would then be written back as an edit.
bool TGPOSPageBase::Quiet() const { return fForm->IsUpdating() || fForm->IsUpdatingView(); }

// A RunNewSingle callback, when set, decides in place of the modal dialog. True means accepted on
// either path, and the caller then goes on to Finalize() and reads the selection.
bool TGPOSPageBase::ExecNewSingle(TKerningNewSingleForm& aForm) {
  return RunNewSingle ? RunNewSingle(aForm) : aForm.exec() == QDialog::Accepted;
}

// The range is that of the signed 16-bit numbers in which OpenType stores advances, placements and
// anchor coordinates, so the box can't hold a value the font format has no room for. It starts
// disabled, and UpdateView() enables it when the value shown may be edited.
QSpinBox* TGPOSPageBase::NewValueBox(QWidget* aParent, const char* aName) {
  auto* box = new QSpinBox(aParent);
  box->setObjectName(QString::fromLatin1(aName));
  box->setRange(-32768, 32767);
  box->setEnabled(false);
  return box;
}

TGlyphPainterListView* TGPOSPageBase::NewList(QWidget* aParent, const char* aName, int aRowHeight) {
  auto* list = new TGlyphPainterListView(aParent);
  list->setObjectName(QString::fromLatin1(aName));
  list->SetRowHeight(aRowHeight);
  return list;
}

// aRun is copied into the connection, so the caller may pass a temporary. The action starts
// disabled and waits for UpdateView() to enable it, which keeps it from running before the editor
// has been looked at.
QAction* TGPOSPageBase::NewAction(const char* aName, const char* aCaption, const std::function<void()>& aRun) {
  auto* action = new QAction(QString::fromLatin1(aCaption), this);
  action->setObjectName(QString::fromLatin1(aName));
  action->setEnabled(false);
  connect(action, &QAction::triggered, this, [aRun] { aRun(); });
  return action;
}

// Puts the list pane at index 0 and the edit pane at index 1 of a splitter. Both panes have to be
// added before setCollapsible() and setStretchFactor(), which address them by index. Collapsing is
// switched off in general and then allowed again for the list, so the edit pane can't be dragged
// shut. With stretch 0 and 1, extra window width goes to the edit pane.
TSnappingSplitter* TGPOSPageBase::VisualSplitter(QBoxLayout* aColumns, const char* aName, QWidget* aList,
                                                 QWidget* aEdit, int aWidth) {
  auto* splitter = new TSnappingSplitter(Qt::Horizontal, this);
  splitter->setObjectName(QString::fromLatin1(aName));
  splitter->SetSnap(0, 120);
  splitter->setChildrenCollapsible(false);
  splitter->addWidget(aList);
  splitter->addWidget(aEdit);
  splitter->setCollapsible(0, true);
  splitter->setStretchFactor(0, 0);
  splitter->setStretchFactor(1, 1);
  splitter->SetPaneSize(aWidth);
  aColumns->addWidget(splitter);
  return splitter;
}

// Finds the entry by the address stored with it, not by its text, so entries with equal names stay
// apart. An object that isn't in the box, null included, clears the choice, and the handlers
// ignore the resulting index of -1.
void TGPOSPageBase::SelectComboObject(QComboBox* aBox, const void* aObject) {
  for (int i = 0; i < aBox->count(); ++i)
    if (aBox->itemData(i).value<void*>() == aObject) {
      aBox->setCurrentIndex(i);
      return;
    }
  aBox->setCurrentIndex(-1);
}

// Gives back the address stored with the chosen entry, or null when nothing is chosen. It has lost
// its type, so the caller must cast it to the same pointer type that was stored: TGlyphContainer
// for the glyph combos, TAnchorClass for the anchor combo.
void* TGPOSPageBase::ComboObject(const QComboBox* aBox) {
  return aBox->currentIndex() >= 0 ? aBox->currentData().value<void*>() : nullptr;
}

// Lists the flattened glyphs of the class and chooses the first. It has to run before
// SelectComboObject(), which then moves the choice to the editor's own glyph. A null class leaves
// the box empty. The entries are bare pointers to the glyphs, so the box must be refilled when the
// class changes.
void TGPOSPageBase::FillGlyphCombo(QComboBox* aBox, const TGlyphClass* aClass) {
  aBox->clear();
  if (!aClass) return;
  TGlyphList glyphs;
  aClass->GetRecursiveGlyphsList(glyphs);
  for (int32_t i = 0; i < glyphs.Count(); ++i)
    aBox->addItem(glyphs.Items(i)->Name(), QVariant::fromValue<void*>(glyphs.Items(i)));
  if (aBox->count() > 0) aBox->setCurrentIndex(0);
}

// A list view can have a current row that isn't selected, so both are checked. The result is -1
// when no row is current or the current one isn't selected.
int TGPOSPageBase::CurrentRow(const TGlyphPainterListView* aList) {
  const QModelIndex index = aList->currentIndex();
  return index.isValid() && aList->selectionModel()->isSelected(index) ? index.row() : -1;
}

// A row outside the list, -1 included, removes both the selection and the current row, so
// CurrentRow() gives -1 afterwards. Either path can emit currentRowChanged(), so code that already
// knows the editor's state calls this while Quiet() is true.
void TGPOSPageBase::SetCurrentRow(TGlyphPainterListView* aList, int aRow) {
  if (aRow < 0 || aRow >= aList->Count()) {
    aList->selectionModel()->clear();
    aList->setCurrentIndex(QModelIndex());
    return;
  }
  aList->setCurrentIndex(aList->model()->index(aRow, 0));
}

// Hands the click function to the form's list menu and records which actions the list's keys run.
// The page becomes the list's event filter, so eventFilter() sees a key before the list does.
// aKeys may be empty when the list has no further keys.
void TGPOSPageBase::AttachList(TGlyphPainterListView* aList, const std::function<void()>& aClick, QAction* aAdd,
                               QAction* aDelete, const std::function<bool(int, Qt::KeyboardModifiers)>& aKeys) {
  fForm->ListMenu()->AttachList(aList, aClick);
  aList->installEventFilter(this);
  fListKeys.push_back({aList, {aAdd, aDelete, aKeys}});
}

// Delete and Insert without modifiers run the list's own actions; other keys go to its extra
// handler if it has one. A key that nobody takes reaches the list as usual, so moving between rows
// and searching by letter keep working.
bool TGPOSPageBase::eventFilter(QObject* aWatched, QEvent* aEvent) {
  if (aEvent->type() == QEvent::KeyPress)
    for (auto& [list, keys] : fListKeys) {
      if (list != aWatched) continue;
      auto* key = static_cast<QKeyEvent*>(aEvent);
      if (key->modifiers() == Qt::NoModifier && (key->key() == Qt::Key_Delete || key->key() == Qt::Key_Insert)) {
        // A disabled action isn't triggered, but the key is consumed all the same, so Delete on a
        // list without a selected rule does nothing further.
        QAction* action = key->key() == Qt::Key_Delete ? keys.Delete : keys.Add;
        if (action->isEnabled()) action->trigger();
        return true;
      }
      if (keys.Other && keys.Other(key->key(), key->modifiers())) return true;
    }
  return QFrame::eventFilter(aWatched, aEvent);
}

// ---- single adjustment

TSingleAdjustmentPage::TSingleAdjustmentPage(TOpenTypeDesignerForm* aForm, TFontContainer* aFont,
                                             TOpenTypeFeatureSet* aSet, TActiveGPOSSingleData* aEditor)
    : TGPOSPageBase(aForm, aFont, aSet), fEditor(aEditor) {
  setObjectName(QStringLiteral("tsSingle"));
  auto* columns = new QHBoxLayout(this);
  auto* left = new QWidget(this);
  left->setObjectName(QStringLiteral("pnlSingleVisualLeft"));
  auto* leftRows = new QVBoxLayout(left);
  leftRows->setContentsMargins(0, 0, 0, 0);
  edFilterSingle = new QLineEdit(left);
  edFilterSingle->setObjectName(QStringLiteral("edFilterSingle"));
  tbSingle = new QToolBar(left);
  tbSingle->setObjectName(QStringLiteral("tbSingle"));
  acSingleAdd = NewAction("acSingleAdd", "Add...", [this] { AddKerningSingle(); });
  acSingleDelete = NewAction("acSingleDelete", "Delete", [this] { DeleteSingle(); });
  tbSingle->addAction(acSingleAdd);
  tbSingle->addAction(acSingleDelete);
  lbKerningSingle = NewList(left, "lbKerningSingle", 32);
  leftRows->addWidget(edFilterSingle);
  leftRows->addWidget(tbSingle);
  leftRows->addWidget(lbKerningSingle, 1);

  auto* right = new QWidget(this);
  auto* rightRows = new QVBoxLayout(right);
  rightRows->setContentsMargins(0, 0, 0, 0);
  auto* glyphRow = new QHBoxLayout;
  auto* glyphLabel = new QLabel(QStringLiteral("&Glyph:"), right);
  cmbSingle = new QComboBox(right);
  cmbSingle->setObjectName(QStringLiteral("cmbSingle"));
  cmbSingle->setMinimumWidth(160);
  glyphLabel->setBuddy(cmbSingle);
  glyphRow->addWidget(glyphLabel);
  glyphRow->addWidget(cmbSingle);
  glyphRow->addStretch(1);
  // The same widget is also kept in the base's fVisualArea. The page gives it a layout without
  // margins and asks it to repaint in UpdateView(), but puts nothing into it here.
  pnlSingleVisualArea = fVisualArea = new QWidget(right);
  pnlSingleVisualArea->setObjectName(QStringLiteral("pnlSingleVisualArea"));
  (new QVBoxLayout(pnlSingleVisualArea))->setContentsMargins(0, 0, 0, 0);
  auto* values = new QGridLayout;
  values->addWidget(new QLabel(QStringLiteral("Glyph:"), right), 1, 0);
  // Makes one spin box with its caption above it and stores it in the member passed by reference.
  // Any of the boxes triggers the same apply handler, which reads the whole set anew.
  const auto column = [&](QSpinBox*& aBox, const char* aName, const char* aCaption, int aColumn) {
    aBox = NewValueBox(right, aName);
    auto* label = new QLabel(QString::fromLatin1(aCaption), right);
    label->setBuddy(aBox);
    values->addWidget(label, 0, aColumn);
    values->addWidget(aBox, 1, aColumn);
    connect(aBox, &QSpinBox::valueChanged, this, [this] { ApplyKerningSingleValues(); });
  };
  column(seSingleXAdvance, "seSingleXAdvance", "&XAdvance", 1);
  column(seSingleYAdvance, "seSingleYAdvance", "&YAdvance", 2);
  column(seSingleXPlacement, "seSingleXPlacement", "X&Placement", 3);
  column(seSingleYPlacement, "seSingleYPlacement", "YPlacemen&t", 4);
  btnSingleReset = new QPushButton(QStringLiteral("Reset"), right);
  btnSingleReset->setObjectName(QStringLiteral("btnSingleReset"));
  btnSingleClear = new QPushButton(QStringLiteral("Clear"), right);
  btnSingleClear->setObjectName(QStringLiteral("btnSingleClear"));
  cbSingleHideUnused = new QCheckBox(QStringLiteral("Disable Unused Settings"), right);
  cbSingleHideUnused->setObjectName(QStringLiteral("cbSingleHideUnused"));
  values->addWidget(btnSingleReset, 1, 5);
  values->addWidget(btnSingleClear, 1, 6);
  values->addWidget(cbSingleHideUnused, 2, 1, 1, 4);
  values->setColumnStretch(7, 1);
  rightRows->addLayout(glyphRow);
  rightRows->addWidget(pnlSingleVisualArea, 1);
  rightRows->addLayout(values);
  spSingleVisual = VisualSplitter(columns, "spSingleVisual", left, right, 180);

  fSinglePainter = std::make_unique<TListBoxGlyphPainterSingle>(lbKerningSingle, aFont,
                                                                aFont->FontMasters().DefaultMaster());
  // Gives the painter the rule behind a row. The index is checked against fRows because the list
  // knows nothing but a row count. The row shows the class's primary glyph; a class that yields
  // none reports the row as not found.
  fSinglePainter->OnGetSingle = [this](int aIndex, TGlyphContainer*& aGlyph, TOTGPOSValue& aValue) {
    if (aIndex < 0 || aIndex >= int(fRows.size())) return false;
    TGPOSSingle* rule = fRows[size_t(aIndex)];
    aGlyph = ClassPrimaryGlyph(rule->GlyphClass());
    // The value is taken at the layer the editor stands on, so the rows follow when the master or
    // location changes. If no layer results, the row gets a default value.
    const TGPOSLayerInstance value(rule->Layers(), fEditor->BaseLayerInstance().Layer());
    aValue = value.Layer() ? value.Layer()->Value() : TOTGPOSValue();
    return aGlyph != nullptr;
  };
  lbKerningSingle->SetPainter(fSinglePainter.get());

  // Two signals lead to the same handler: currentRowChanged() covers the keyboard, while clicked()
  // also covers a click on the row that is already current, which changes no row. The first is
  // bound to the selection model the list has now; giving the list another model later would
  // replace it and lose this connection.
  connect(lbKerningSingle->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { ListClicked(); });
  connect(lbKerningSingle, &QListView::clicked, this, [this] { ListClicked(); });
  // The index is -1 when the box is cleared or has no matching glyph. That isn't a choice by the
  // user, so it must not set a null glyph in the editor.
  connect(cmbSingle, &QComboBox::currentIndexChanged, this, [this] {
    if (Quiet() || cmbSingle->currentIndex() < 0) return;
    Edit([this] { fEditor->SetGlyph(static_cast<TGlyphContainer*>(ComboObject(cmbSingle))); });
  });
  connect(cbSingleHideUnused, &QCheckBox::toggled, this, [this] {
    if (Quiet()) return;
    Edit([this] { fEditor->ForceHideSettingsFlag(); });
  });
  connect(edFilterSingle, &QLineEdit::textChanged, this, [this] { FilterChanged(); });
  connect(btnSingleReset, &QPushButton::clicked, this, [this] { Edit([this] { fEditor->ResetValues(); }); });
  connect(btnSingleClear, &QPushButton::clicked, this, [this] { Edit([this] { fEditor->ClearValues(); }); });
  AttachList(lbKerningSingle, [this] { ListClicked(); }, acSingleAdd, acSingleDelete);
}

// The list is a child widget and is destroyed by the base class after this page's members, the
// painter among them. It has to let go of the painter here, or it would keep a pointer to a
// deleted object.
TSingleAdjustmentPage::~TSingleAdjustmentPage() { lbKerningSingle->SetPainter(nullptr); }

bool TSingleAdjustmentPage::RightToLeft() const { return RightToLeftOf(*fEditor); }

// Copies the subtable's rules that pass the filter into fRows, in subtable order, and selects the
// editor's rule. The pointers aren't owned, so the list has to be rebuilt when rules are added or
// deleted. An invalid editor or a missing subtable gives an empty list.
void TSingleAdjustmentPage::RebuildSingleList() {
  fRows.clear();
  bool active = false;
  TGlyphContainer* glyph = FilterGlyph(*fFont, edFilterSingle->text(), active);
  int selected = -1;
  if (TGPOSSingleLookupSub* sub = fEditor->Valid() ? fEditor->SubTable() : nullptr)
    for (TGPOSSingle* rule : sub->Items()) {
      if (active && !ClassHoldsGlyph(rule->GlyphClass(), glyph)) continue;
      // The row is the position among the rows kept, not in the subtable. If the filter keeps the
      // first and third of three rules and the third is active, selected is 1. An active rule that
      // the filter hides leaves it at -1, and no row is selected.
      if (rule == fEditor->Single()) selected = int(fRows.size());
      fRows.push_back(rule);
    }
  // fRows is complete by now: the new count can make the list ask the painter for rows, and those
  // come from fRows. The row is chosen last, since SetCurrentRow() checks it against the new
  // count.
  lbKerningSingle->SetCount(int(fRows.size()));
  SetCurrentRow(lbKerningSingle, selected);
}

// Moves the editor to the clicked rule. No selected row means no change, so losing the selection
// doesn't take the rule away from the editor.
void TSingleAdjustmentPage::ListClicked() {
  if (Quiet()) return;
  const int row = CurrentRow(lbKerningSingle);
  if (row < 0) return;
  Edit([this, row] { fEditor->SetSingle(fRows[size_t(row)]); });
}

// Filters while the user types and keeps the editor on a rule that can be seen. If its rule still
// passes, nothing else happens; otherwise the first remaining row takes over, and with no rows the
// editor is left without a rule. All of it is one Edit(), so the row changes made here aren't
// meant to reach ListClicked() as clicks.
void TSingleAdjustmentPage::FilterChanged() {
  if (Quiet()) return;
  Edit([this] {
    RebuildSingleList();
    if (CurrentRow(lbKerningSingle) >= 0) return;
    if (fRows.empty()) {
      fEditor->SetSingle(nullptr);
      return;
    }
    SetCurrentRow(lbKerningSingle, 0);
    fEditor->SetSingle(fRows.front());
  });
}

// Refreshes what the editor's change flags name. The order matters: the list is rebuilt first,
// then the combo is filled, which chooses its first glyph, and just then the editor's own glyph is
// chosen. aRepaint forces the values to be shown anew without a flag. The enabled states at the
// end are set on each call.
void TSingleAdjustmentPage::UpdateView(bool aRepaint) {
  const TSingleDataChanges changes = fEditor->RequiredAdditionalUpdatesUI();
  if (changes.Contains(TSingleDataChange::sdcRebuildSingleListBox)) RebuildSingleList();
  if (changes.Contains(TSingleDataChange::sdcRebuildSingleCombo))
    FillGlyphCombo(cmbSingle, fEditor->Single() ? fEditor->GlyphClass() : nullptr);
  if (changes.Contains(TSingleDataChange::sdcGlyph)) SelectComboObject(cmbSingle, fEditor->Glyph());
  if (aRepaint || changes.Contains(TSingleDataChange::sdcHideSettings) ||
      changes.Contains(TSingleDataChange::sdcGlyph) || changes.Contains(TSingleDataChange::sdcValue)) {
    const TOTGPOSValue* value = fEditor->ValidSingle() ? fEditor->Value() : nullptr;
    if (value) {
      // A mask of 0 disables the boxes, and it stays 0 when the editor isn't on a master: the
      // value at such a location is shown but can't be typed over.
      uint16_t mask = 0;
      if (fEditor->IsMaster()) {
        // The lower four bits are the placements and advances; the OpenType bits above them stand
        // for device tables and have no box here. A subtable that uses no format yet gives 0, and
        // that turns into 15, because with every box disabled no first value could be entered.
        if (cbSingleHideUnused->isChecked()) mask = fEditor->SubTable()->GetValueFormats() & 15;
        if (mask == 0) mask = 15;
      }
      ShowBox(seSingleXAdvance, value->XAdvance, mask & kFormatXAdvance);
      ShowBox(seSingleYAdvance, value->YAdvance, mask & kFormatYAdvance);
      ShowBox(seSingleXPlacement, value->XPlacement, mask & kFormatXPlacement);
      ShowBox(seSingleYPlacement, value->YPlacement, mask & kFormatYPlacement);
    } else {
      for (QSpinBox* box : {seSingleXAdvance, seSingleYAdvance, seSingleXPlacement, seSingleYPlacement})
        ShowBox(box, 0, false);
    }
    lbKerningSingle->viewport()->update();
    pnlSingleVisualArea->update();
  }
  const bool rule = fEditor->Single() != nullptr;
  cmbSingle->setEnabled(rule);
  btnSingleReset->setEnabled(fEditor->ValidSingle());
  btnSingleClear->setEnabled(fEditor->ValidSingle());
  cbSingleHideUnused->setEnabled(rule);
  acSingleAdd->setEnabled(fEditor->Valid() && fEditor->SubTable());
  acSingleDelete->setEnabled(rule);
}

// Writes the four numbers together, whichever box changed, so a disabled box passes on the number
// it displays. SetValueCoord() takes both advances before both placements, which differs from the
// bit order of the format constants.
void TSingleAdjustmentPage::ApplyKerningSingleValues() {
  if (Quiet() || !fEditor->ValidSingle()) return;
  Edit([this] {
    fEditor->SetValueCoord(RoundBox(seSingleXAdvance), RoundBox(seSingleYAdvance), RoundBox(seSingleXPlacement),
                           RoundBox(seSingleYPlacement));
  });
}

// Asks for a class in the dialog and adds a rule for it. The class of the current rule is selected
// beforehand. Nothing is changed when the subtable is missing, the dialog is cancelled or the
// chosen item yields no class, since the Edit() comes after those checks. Finalize() has to run
// before the selection is read.
void TSingleAdjustmentPage::AddKerningSingle() {
  TGPOSSingleLookupSub* sub = fEditor->Valid() ? fEditor->SubTable() : nullptr;
  if (!sub) return;
  TKerningNewSingleForm form(fForm, fFont, fSet);
  form.setWindowTitle(QStringLiteral("New Single Adjustment"));
  form.fSubSingle = sub;
  form.SetGlyphType(TFilterGlyphType::fgtBase);
  form.Initialize(TKerningNewSingleFormStyle::knsfSingleEntry, false, false);
  if (fEditor->Single()) form.SetSelected(fEditor->GlyphClass());
  if (!ExecNewSingle(form)) return;
  form.Finalize();
  TKernListBoxItem* item = form.GetSelected();
  TGlyphClass* glyphClass = ClassOfItem(item, fSet, true);
  if (!glyphClass) return;
  Edit([&] {
    // The rule belongs to the unique_ptr until AddSingle() takes it, so an exception while its
    // default master layer is made frees it again.
    auto rule = std::make_unique<TGPOSSingle>(fSet, glyphClass);
    rule->Layers().ForceMaster(fFont->FontMasters().DefaultMaster());
    fEditor->AddSingle(rule.release());
  });
}

void TSingleAdjustmentPage::DeleteSingle() {
  if (!fEditor->Single()) return;
  Edit([this] { fEditor->DeleteSingle(); });
}

// Passes on which spin boxes can be edited, so whoever asks follows the same master and format
// rules as UpdateView(). The boxes of the right side keep their defaults, as a single adjustment
// has one glyph.
TCanvasBoxes TSingleAdjustmentPage::CanvasBoxes() const {
  TCanvasBoxes boxes;
  boxes.LeftXAdvance = seSingleXAdvance->isEnabled();
  boxes.LeftXPlacement = seSingleXPlacement->isEnabled();
  boxes.LeftYPlacement = seSingleYPlacement->isEnabled();
  return boxes;
}

// ---- pair adjustment

TPairAdjustmentPage::TPairAdjustmentPage(TOpenTypeDesignerForm* aForm, TFontContainer* aFont,
                                         TOpenTypeFeatureSet* aSet, TActiveGPOSPairData* aEditor)
    : TGPOSPageBase(aForm, aFont, aSet), fEditor(aEditor) {
  setObjectName(QStringLiteral("tsPair"));
  auto* columns = new QHBoxLayout(this);
  auto* left = new QWidget(this);
  left->setObjectName(QStringLiteral("pnlPairVisualLeft"));
  auto* leftRows = new QVBoxLayout(left);
  leftRows->setContentsMargins(0, 0, 0, 0);
  tbPair = new QToolBar(left);
  tbPair->setObjectName(QStringLiteral("tbPair"));
  acPairAdd = NewAction("acPairAdd", "Add...", [this] { AddKerningPair(); });
  acPairDelete = NewAction("acPairDelete", "Delete", [this] { DeletePair(); });
  tbPair->addAction(acPairAdd);
  tbPair->addAction(acPairDelete);
  edFilterPair = new QLineEdit(left);
  edFilterPair->setObjectName(QStringLiteral("edFilterPair"));
  lbKerningPairs = NewList(left, "lbKerningPairs", 40);
  leftRows->addWidget(tbPair);
  leftRows->addWidget(edFilterPair);
  leftRows->addWidget(lbKerningPairs, 1);

  auto* right = new QWidget(this);
  auto* rightRows = new QVBoxLayout(right);
  rightRows->setContentsMargins(0, 0, 0, 0);
  auto* glyphRow = new QHBoxLayout;
  lblFirstGlyph = new QLabel(QStringLiteral("&First:"), right);
  lblFirstGlyph->setObjectName(QStringLiteral("lblFirstGlyph"));
  cmbPairLeft = new QComboBox(right);
  cmbPairLeft->setObjectName(QStringLiteral("cmbPairLeft"));
  cmbPairLeft->setMinimumWidth(140);
  lblFirstGlyph->setBuddy(cmbPairLeft);
  lblSecondGlyph = new QLabel(QStringLiteral("&Second:"), right);
  lblSecondGlyph->setObjectName(QStringLiteral("lblSecondGlyph"));
  cmbPairRight = new QComboBox(right);
  cmbPairRight->setObjectName(QStringLiteral("cmbPairRight"));
  cmbPairRight->setMinimumWidth(140);
  lblSecondGlyph->setBuddy(cmbPairRight);
  glyphRow->addWidget(lblFirstGlyph);
  glyphRow->addWidget(cmbPairLeft);
  glyphRow->addWidget(lblSecondGlyph);
  glyphRow->addWidget(cmbPairRight);
  glyphRow->addStretch(1);
  pnlPairVisualArea = fVisualArea = new QWidget(right);
  pnlPairVisualArea->setObjectName(QStringLiteral("pnlPairVisualArea"));
  (new QVBoxLayout(pnlPairVisualArea))->setContentsMargins(0, 0, 0, 0);

  pnlPairValues = new QWidget(right);
  pnlPairValues->setObjectName(QStringLiteral("pnlPairValues"));
  auto* valueRows = new QVBoxLayout(pnlPairValues);
  valueRows->setContentsMargins(0, 0, 0, 0);
  lblWarnPairBehaviour = new QLabel(
      QStringLiteral("If values are set for the second glyph, kerning might not work as expected. See help for details."),
      pnlPairValues);
  lblWarnPairBehaviour->setObjectName(QStringLiteral("lblWarnPairBehaviour"));
  lblWarnPairBehaviour->setStyleSheet(QStringLiteral("color: red"));
  lblWarnPairBehaviour->hide();
  auto* buttonRow = new QHBoxLayout;
  btnPairReset = new QPushButton(QStringLiteral("Reset"), pnlPairValues);
  btnPairReset->setObjectName(QStringLiteral("btnPairReset"));
  btnPairClear = new QPushButton(QStringLiteral("Clear"), pnlPairValues);
  btnPairClear->setObjectName(QStringLiteral("btnPairClear"));
  cbPairShowAdvanced = new QCheckBox(QStringLiteral("Show advanced settings"), pnlPairValues);
  cbPairShowAdvanced->setObjectName(QStringLiteral("cbPairShowAdvanced"));
  buttonRow->addWidget(cbPairShowAdvanced);
  buttonRow->addStretch(1);
  buttonRow->addWidget(btnPairReset);
  buttonRow->addWidget(btnPairClear);

  pnlPairValuesAdvanced = new QWidget(pnlPairValues);
  pnlPairValuesAdvanced->setObjectName(QStringLiteral("pnlPairValuesAdvanced"));
  auto* grid = new QGridLayout(pnlPairValuesAdvanced);
  grid->setContentsMargins(0, 0, 0, 0);
  lblPairValuesLeft = new QLabel(QStringLiteral("First"), pnlPairValuesAdvanced);
  lblPairValuesLeft->setObjectName(QStringLiteral("lblPairValuesLeft"));
  lblPairValuesRight = new QLabel(QStringLiteral("Second"), pnlPairValuesAdvanced);
  lblPairValuesRight->setObjectName(QStringLiteral("lblPairValuesRight"));
  grid->addWidget(lblPairValuesLeft, 1, 0);
  grid->addWidget(lblPairValuesRight, 2, 0);
  // The arrays run in parallel: entry i of each gives the caption, the member to fill and the
  // object name for grid column i + 1, while column 0 holds the side labels. An entry moved in one
  // array must be moved in the others too, or a box ends up under the wrong caption.
  const char* captions[] = {"&XAdvance", "X&Placement", "&YAdvance", "YPlacemen&t"};
  QSpinBox** leftBoxes[] = {&seLeftXAdvance, &seLeftXPlacement, &seLeftYAdvance, &seLeftYPlacement};
  QSpinBox** rightBoxes[] = {&seRightXAdvance, &seRightXPlacement, &seRightYAdvance, &seRightYPlacement};
  const char* leftNames[] = {"seLeftXAdvance", "seLeftXPlacement", "seLeftYAdvance", "seLeftYPlacement"};
  const char* rightNames[] = {"seRightXAdvance", "seRightXPlacement", "seRightYAdvance", "seRightYPlacement"};
  for (int i = 0; i < 4; ++i) {
    *leftBoxes[i] = NewValueBox(pnlPairValuesAdvanced, leftNames[i]);
    *rightBoxes[i] = NewValueBox(pnlPairValuesAdvanced, rightNames[i]);
    auto* label = new QLabel(QString::fromLatin1(captions[i]), pnlPairValuesAdvanced);
    label->setBuddy(*leftBoxes[i]);
    grid->addWidget(label, 0, i + 1);
    grid->addWidget(*leftBoxes[i], 1, i + 1);
    grid->addWidget(*rightBoxes[i], 2, i + 1);
    for (QSpinBox* box : {*leftBoxes[i], *rightBoxes[i]})
      connect(box, &QSpinBox::valueChanged, this, [this] { ApplyKerningPairValues(); });
  }
  grid->setColumnStretch(5, 1);

  pnlPairValuesBasic = new QWidget(pnlPairValues);
  pnlPairValuesBasic->setObjectName(QStringLiteral("pnlPairValuesBasic"));
  auto* basic = new QHBoxLayout(pnlPairValuesBasic);
  basic->setContentsMargins(0, 0, 0, 0);
  auto* kerningLabel = new QLabel(QStringLiteral("&Kerning value"), pnlPairValuesBasic);
  seKerning = NewValueBox(pnlPairValuesBasic, "seKerning");
  kerningLabel->setBuddy(seKerning);
  basic->addWidget(kerningLabel);
  basic->addWidget(seKerning);
  basic->addStretch(1);
  connect(seKerning, &QSpinBox::valueChanged, this, [this] { ApplyKerningPairValuesBasic(); });
  valueRows->addWidget(lblWarnPairBehaviour);
  valueRows->addLayout(buttonRow);
  valueRows->addWidget(pnlPairValuesAdvanced);
  valueRows->addWidget(pnlPairValuesBasic);
  // The page starts with the single kerning box; UpdateView() later decides between the two
  // panels.
  pnlPairValuesAdvanced->hide();

  rightRows->addLayout(glyphRow);
  rightRows->addWidget(pnlPairVisualArea, 1);
  rightRows->addWidget(pnlPairValues);
  spPairVisual = VisualSplitter(columns, "spPairVisual", left, right, 180);

  fPairPainter = std::make_unique<TListBoxGlyphPainterPairGroup>(lbKerningPairs, aFont,
                                                                 aFont->FontMasters().DefaultMaster());
  // The pair itself is handed out along with the lookup's direction, which is read at each call,
  // so a changed flag shows at the next repaint without rebuilding fRows.
  fPairPainter->OnGetPairGroup = [this](int aIndex, TGPOSPair*& aPair, bool& aRTL) {
    if (aIndex < 0 || aIndex >= int(fRows.size())) return false;
    aPair = fRows[size_t(aIndex)];
    aRTL = RightToLeft();
    return true;
  };
  lbKerningPairs->SetPainter(fPairPainter.get());

  connect(lbKerningPairs->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { ListClicked(); });
  connect(lbKerningPairs, &QListView::clicked, this, [this] { ListClicked(); });
  connect(cmbPairLeft, &QComboBox::currentIndexChanged, this, [this] {
    if (Quiet() || cmbPairLeft->currentIndex() < 0) return;
    Edit([this] { fEditor->SetGlyphLeft(static_cast<TGlyphContainer*>(ComboObject(cmbPairLeft))); });
  });
  connect(cmbPairRight, &QComboBox::currentIndexChanged, this, [this] {
    if (Quiet() || cmbPairRight->currentIndex() < 0) return;
    Edit([this] { fEditor->SetGlyphRight(static_cast<TGlyphContainer*>(ComboObject(cmbPairRight))); });
  });
  connect(cbPairShowAdvanced, &QCheckBox::toggled, this, [this] {
    if (Quiet()) return;
    Edit([this] { fEditor->ForceHideSettingsFlag(); });
  });
  connect(edFilterPair, &QLineEdit::textChanged, this, [this] { FilterChanged(); });
  connect(btnPairReset, &QPushButton::clicked, this, [this] { Edit([this] { fEditor->ResetValues(); }); });
  connect(btnPairClear, &QPushButton::clicked, this, [this] { Edit([this] { fEditor->ClearValues(); }); });
  // Left and Right on the pair list change the kerning, so NudgeKey() is passed along with the two
  // actions.
  AttachList(lbKerningPairs, [this] { ListClicked(); }, acPairAdd, acPairDelete,
             [this](int aKey, Qt::KeyboardModifiers aModifiers) { return NudgeKey(aKey, aModifiers); });
}

// As on the single page, the list outlives the painter and must drop it first.
TPairAdjustmentPage::~TPairAdjustmentPage() { lbKerningPairs->SetPainter(nullptr); }

bool TPairAdjustmentPage::RightToLeft() const { return RightToLeftOf(*fEditor); }

// Takes a check box made elsewhere; until then cbPairPosFormat1 is tested for null. The format
// belongs to the subtable, not to the pair, and is set there directly. Call it once per box, since
// another call with the same box would connect the handler twice.
void TPairAdjustmentPage::SetPairPosFormatBox(QCheckBox* aBox) {
  cbPairPosFormat1 = aBox;
  connect(aBox, &QCheckBox::toggled, this, [this](bool aChecked) {
    if (Quiet() || !fEditor->Valid() || !fEditor->SubTable()) return;
    Edit([this, aChecked] { fEditor->SubTable()->SetPairPosFormat1(aChecked); });
  });
}

// The check box counts only while it is offered; where it is hidden, the full set of boxes is in
// use whatever its state. isVisibleTo() asks whether it would show inside its panel, whereas
// isVisible() would also be false while the whole page is hidden.
bool TPairAdjustmentPage::AdvancedMode() const {
  return !cbPairShowAdvanced->isVisibleTo(pnlPairValues) || cbPairShowAdvanced->isChecked();
}

// Like the single list, but a pair stays if the filter's glyph is in either of its classes. The
// row of the active pair is again counted among the rows kept, and -1 clears the selection.
void TPairAdjustmentPage::RebuildPairList() {
  fRows.clear();
  bool active = false;
  TGlyphContainer* glyph = FilterGlyph(*fFont, edFilterPair->text(), active);
  int selected = -1;
  if (TGPOSPairLookupSub* sub = fEditor->Valid() ? fEditor->SubTable() : nullptr)
    for (TGPOSPair* pair : sub->Items()) {
      if (active && !ClassHoldsGlyph(pair->ClassFirst(), glyph) && !ClassHoldsGlyph(pair->ClassSecond(), glyph))
        continue;
      if (pair == fEditor->Pair()) selected = int(fRows.size());
      fRows.push_back(pair);
    }
  lbKerningPairs->SetCount(int(fRows.size()));
  SetCurrentRow(lbKerningPairs, selected);
}

void TPairAdjustmentPage::ListClicked() {
  if (Quiet()) return;
  const int row = CurrentRow(lbKerningPairs);
  if (row < 0) return;
  Edit([this, row] { fEditor->SetPair(fRows[size_t(row)]); });
}

// Keeps the active pair if it passes the filter, otherwise moves to the first pair left, or to
// none. An empty filter text lets every pair through.
void TPairAdjustmentPage::FilterChanged() {
  if (Quiet()) return;
  Edit([this] {
    RebuildPairList();
    if (CurrentRow(lbKerningPairs) >= 0) return;
    if (fRows.empty()) {
      fEditor->SetPair(nullptr);
      return;
    }
    SetCurrentRow(lbKerningPairs, 0);
    fEditor->SetPair(fRows.front());
  });
}

// Refreshes the list, both combos and the value boxes as the change flags ask. The combos are
// filled before the glyphs are chosen, because filling selects the first entry. The visibility of
// the two value panels is settled before their numbers are written, as the same test decides which
// boxes get them.
void TPairAdjustmentPage::UpdateView(bool aRepaint) {
  const TPairDataChanges changes = fEditor->RequiredAdditionalUpdatesUI();
  if (changes.Contains(TPairDataChange::pdcRebuildPairListBox)) RebuildPairList();
  if (changes.Contains(TPairDataChange::pdcRebuildPairCombos)) {
    FillGlyphCombo(cmbPairLeft, fEditor->GroupLeft());
    FillGlyphCombo(cmbPairRight, fEditor->GroupRight());
  }
  if (changes.Contains(TPairDataChange::pdcGlyphLeft)) SelectComboObject(cmbPairLeft, fEditor->GlyphLeft());
  if (changes.Contains(TPairDataChange::pdcGlyphRight)) SelectComboObject(cmbPairRight, fEditor->GlyphRight());
  if (aRepaint || changes.Contains(TPairDataChange::pdcHideSettings) ||
      changes.Contains(TPairDataChange::pdcGlyphLeft) || changes.Contains(TPairDataChange::pdcGlyphRight) ||
      changes.Contains(TPairDataChange::pdcValueLeft) || changes.Contains(TPairDataChange::pdcValueRight)) {
    // The short form with one kerning box is offered just when the editor calls the subtable
    // basic. In any other case the check box disappears and the full grid is shown, even if the
    // box isn't checked.
    const bool basic = fEditor->Valid() && fEditor->SubTable() && fEditor->IsBasic();
    cbPairShowAdvanced->setVisible(basic);
    const bool advanced = !basic || cbPairShowAdvanced->isChecked();
    pnlPairValuesAdvanced->setVisible(advanced);
    pnlPairValuesBasic->setVisible(!advanced);
    if (fEditor->Pair()) {
      // Left and right are places on screen, first and second are the order of the text. In
      // right-to-left text the first glyph stands on the right, so the captions swap while the
      // boxes and the editor's sides stay where they are.
      const bool rtl = RightToLeft();
      lblPairValuesLeft->setText(rtl ? QStringLiteral("Second") : QStringLiteral("First"));
      lblPairValuesRight->setText(rtl ? QStringLiteral("First") : QStringLiteral("Second"));
      const TOTGPOSValue* left = fEditor->ValidPair() ? fEditor->ValueLeft() : nullptr;
      const TOTGPOSValue* right = fEditor->ValidPair() ? fEditor->ValueRight() : nullptr;
      QSpinBox* leftBoxes[] = {seLeftXAdvance, seLeftXPlacement, seLeftYAdvance, seLeftYPlacement};
      QSpinBox* rightBoxes[] = {seRightXAdvance, seRightXPlacement, seRightYAdvance, seRightYPlacement};
      // With no value on one of the sides, both rows and the kerning box show 0 and are locked, so
      // no number of the pair shown before remains.
      if (!left || !right) {
        lblWarnPairBehaviour->hide();
        for (QSpinBox* box : leftBoxes) ShowBox(box, 0, false);
        for (QSpinBox* box : rightBoxes) ShowBox(box, 0, false);
        ShowBox(seKerning, 0, false);
      } else if (advanced) {
        const int l[] = {left->XAdvance, left->XPlacement, left->YAdvance, left->YPlacement};
        const int r[] = {right->XAdvance, right->XPlacement, right->YAdvance, right->YPlacement};
        for (int i = 0; i < 4; ++i) {
          // The two sides are unlocked independently: one glyph's value may have a master here
          // while the other's doesn't.
          ShowBox(leftBoxes[i], l[i], fEditor->IsMasterLeft());
          ShowBox(rightBoxes[i], r[i], fEditor->IsMasterRight());
        }
        // Tied to the subtable's format for the right side, not to the numbers of this pair: a
        // pair with zeros on the right still shows the warning if that format isn't empty.
        lblWarnPairBehaviour->setVisible(fEditor->SubTable()->GetValueFormatsRight() != 0);
      } else {
        // The one kerning number lives on the left value's advance in left-to-right text and on
        // the right value's advance in right-to-left text, matching what
        // ApplyKerningPairValuesBasic() writes.
        if (rtl)
          ShowBox(seKerning, right->XAdvance, fEditor->IsMasterRight());
        else
          ShowBox(seKerning, left->XAdvance, fEditor->IsMasterLeft());
        lblWarnPairBehaviour->hide();
      }
    }
    lbKerningPairs->viewport()->update();
    pnlPairVisualArea->update();
  }
  const bool pair = fEditor->Pair() != nullptr;
  cmbPairLeft->setEnabled(pair);
  cmbPairRight->setEnabled(pair);
  btnPairReset->setEnabled(fEditor->ValidPair());
  btnPairClear->setEnabled(fEditor->ValidPair());
  acPairAdd->setEnabled(fEditor->Valid() && fEditor->SubTable());
  acPairDelete->setEnabled(pair);
  const bool rtl = RightToLeft();
  lblFirstGlyph->setText(rtl ? QStringLiteral("&Second:") : QStringLiteral("&First:"));
  lblSecondGlyph->setText(rtl ? QStringLiteral("&First:") : QStringLiteral("&Second:"));
  // setChecked() emits toggled() when the state changes; the handler's Quiet() test keeps that
  // from setting the format again. Without a subtable the box is locked and unchecked.
  if (cbPairPosFormat1) {
    TGPOSPairLookupSub* sub = fEditor->Valid() ? fEditor->SubTable() : nullptr;
    cbPairPosFormat1->setEnabled(sub);
    cbPairPosFormat1->setChecked(sub && sub->PairPosFormat1());
  }
}

// Writes both sides from the full grid, whichever box changed, in one Edit(), so the form is
// updated once for the two calls.
void TPairAdjustmentPage::ApplyKerningPairValues() {
  if (Quiet() || !fEditor->ValidPair()) return;
  Edit([this] {
    fEditor->SetValueLeftCoord(RoundBox(seLeftXAdvance), RoundBox(seLeftYAdvance), RoundBox(seLeftXPlacement),
                               RoundBox(seLeftYPlacement));
    fEditor->SetValueRightCoord(RoundBox(seRightXAdvance), RoundBox(seRightYAdvance), RoundBox(seRightXPlacement),
                                RoundBox(seRightYPlacement));
  });
}

// Writes the one kerning number to the side that carries it and leaves that side's other numbers
// as they were, taking 0 for them if the value is missing. The opposite side isn't touched.
void TPairAdjustmentPage::ApplyKerningPairValuesBasic() {
  if (Quiet() || !fEditor->ValidPair()) return;
  const int32_t v = RoundBox(seKerning);
  Edit([this, v] {
    if (RightToLeft()) {
      const TOTGPOSValue* right = fEditor->ValueRight();
      const int32_t yAdvance = right ? right->YAdvance : 0, yPlacement = right ? right->YPlacement : 0;
      // Right to left, the number goes into advance and placement alike: -50 gives X advance -50
      // and X placement -50. A changed advance alone would not move the glyph by that amount
      // towards its neighbour. A different X placement set earlier in the full grid is replaced.
      fEditor->SetValueRightCoord(v, yAdvance, v, yPlacement);
    } else {
      const TOTGPOSValue* left = fEditor->ValueLeft();
      const int32_t yAdvance = left ? left->YAdvance : 0, xPlacement = left ? left->XPlacement : 0,
                    yPlacement = left ? left->YPlacement : 0;
      // Left to right the advance is enough, since it shifts what follows. With an X placement of
      // 5, entering -50 gives advance -50 and keeps the 5.
      fEditor->SetValueLeftCoord(v, yAdvance, xPlacement, yPlacement);
    }
  });
}

// Changes the left value's X advance by 10 units, by 1 with Ctrl or by 100 with Shift; the Left
// key subtracts. From -40, Shift and Left give -140. The result true consumes the key even when
// there is no valid pair, so the arrow doesn't reach the list. Other keys give false and go on to
// it.
bool TPairAdjustmentPage::NudgeKey(int aKey, Qt::KeyboardModifiers aModifiers) {
  if (aKey != Qt::Key_Left && aKey != Qt::Key_Right) return false;
  // Modifiers other than Shift and Ctrl are dropped, such as the keypad's. Shift and Ctrl together
  // equal neither test below, so the step stays 10.
  const Qt::KeyboardModifiers mods = aModifiers & (Qt::ShiftModifier | Qt::ControlModifier);
  int32_t step = 10;
  if (mods == Qt::ControlModifier) step = 1;
  if (mods == Qt::ShiftModifier) step = 100;
  if (aKey == Qt::Key_Left) step = -step;
  if (fEditor->Pair() && fEditor->ValidPair())
    Edit([this, step] {
      const TOTGPOSValue* left = fEditor->ValueLeft();
      if (!left) return;
      const TOTGPOSValue was = *left;
      fEditor->SetValueLeftCoord(was.XAdvance + step, was.YAdvance, was.XPlacement, was.YPlacement);
    });
  return true;
}

// Asks for two classes and adds a pair of them. The dialog is given the lookup's direction and the
// active editor before Initialize(). Cancelling it, or an item that yields no class on either
// side, leaves the subtable as it is.
void TPairAdjustmentPage::AddKerningPair() {
  TGPOSPairLookupSub* sub = fEditor->Valid() ? fEditor->SubTable() : nullptr;
  if (!sub) return;
  TKerningNewPairForm form(fForm, fFont, fSet, sub);
  form.setWindowTitle(QStringLiteral("New Pair Adjustment"));
  form.TextDirection = RightToLeft() ? TTextDirection::tdRightToLeft : TTextDirection::tdLeftToRight;
  form.ActiveGPOSPair = fEditor;
  form.Initialize();
  if (!(RunNewPair ? RunNewPair(form) : form.exec() == QDialog::Accepted)) return;
  form.Finalize();
  TKernListBoxItem* first = form.GetLeftSelected();
  TKernListBoxItem* second = form.GetRightSelected();
  TGlyphClass* classFirst = ClassOfItem(first, fSet, true);
  TGlyphClass* classSecond = ClassOfItem(second, fSet, true);
  if (!classFirst || !classSecond) return;
  Edit([&] {
    // Both sides get a layer for the default master before the pair is handed over, so neither
    // starts without one. The unique_ptr frees the pair if one of these calls throws.
    auto pair = std::make_unique<TGPOSPair>(fSet, classFirst, classSecond);
    TFontMaster* master = fFont->FontMasters().DefaultMaster();
    pair->LayersFirst().ForceMaster(master);
    pair->LayersSecond().ForceMaster(master);
    fEditor->AddPair(pair.release());
  });
}

void TPairAdjustmentPage::DeletePair() {
  if (!fEditor->Pair()) return;
  Edit([this] { fEditor->DeletePair(); });
}

// Reports which values may be changed, taken from the boxes of the panel in use. The mode has to
// be tested first, because UpdateView() doesn't refresh the full grid in the short mode and its
// enabled states may be out of date there.
TCanvasBoxes TPairAdjustmentPage::CanvasBoxes() const {
  TCanvasBoxes boxes;
  if (!AdvancedMode()) {
    // One kerning value: its box stands for the advance of its side.
    boxes.LeftXAdvance = boxes.RightXAdvance = seKerning->isEnabled();
    // The short mode offers no box for a placement, so those stay locked on both sides.
    boxes.LeftXPlacement = boxes.LeftYPlacement = boxes.RightXPlacement = boxes.RightYPlacement = false;
    return boxes;
  }
  boxes.LeftXAdvance = seLeftXAdvance->isEnabled();
  boxes.LeftXPlacement = seLeftXPlacement->isEnabled();
  boxes.LeftYPlacement = seLeftYPlacement->isEnabled();
  boxes.RightXAdvance = seRightXAdvance->isEnabled();
  boxes.RightXPlacement = seRightXPlacement->isEnabled();
  boxes.RightYPlacement = seRightYPlacement->isEnabled();
  return boxes;
}

// ---- mark attachment

TMarkAttachmentPage::TMarkAttachmentPage(TOpenTypeDesignerForm* aForm, TFontContainer* aFont,
                                         TOpenTypeFeatureSet* aSet, TActiveGPOSMarkData* aEditor)
    : TGPOSPageBase(aForm, aFont, aSet), fEditor(aEditor) {
  setObjectName(QStringLiteral("tsMarkToBase"));
  auto* columns = new QHBoxLayout(this);
  fLeftPanel = new QWidget(this);
  fLeftPanel->setObjectName(QStringLiteral("pnlMarkVisualLeft"));
  auto* lists = new QHBoxLayout(fLeftPanel);
  lists->setContentsMargins(0, 0, 0, 0);
  lists->setSpacing(2);
  // Builds one half of the left pane: a caption, a toolbar and a list on top of each other. The
  // widgets are stored in the members passed by reference, so the two calls below differ in
  // nothing but members and names.
  const auto side = [&](QWidget*& aPanel, QLabel*& aLabel, const char* aLabelName, QToolBar*& aBar,
                        const char* aBarName, TGlyphPainterListView*& aList, const char* aListName) {
    aPanel = new QWidget(fLeftPanel);
    auto* rows = new QVBoxLayout(aPanel);
    rows->setContentsMargins(0, 0, 0, 0);
    aLabel = new QLabel(aPanel);
    aLabel->setObjectName(QString::fromLatin1(aLabelName));
    aBar = new QToolBar(aPanel);
    aBar->setObjectName(QString::fromLatin1(aBarName));
    aList = NewList(aPanel, aListName, 32);
    rows->addWidget(aLabel);
    rows->addWidget(aBar);
    rows->addWidget(aList, 1);
    // The two lists share the pane's width evenly.
    lists->addWidget(aPanel, 1);
  };
  QWidget* secondPanel = nullptr;
  side(fFirstListPanel, lblMarkGroupFirst, "lblMarkGroupFirst", tbMarkFirst, "tbMarkFirst", lbKerningMarkLeft,
       "lbKerningMarkLeft");
  side(secondPanel, lblMarkGroupSecond, "lblMarkGroupSecond", tbMarkSecond, "tbMarkSecond", lbKerningMarkRight,
       "lbKerningMarkRight");
  acMarkAddFirst = NewAction("acMarkAddFirst", "Add...", [this] { AddMarkFirst(); });
  acMarkDeleteFirst = NewAction("acMarkDeleteFirst", "Delete", [this] { DeleteMarkFirst(); });
  // The callback and the class are tested again at the moment of the click, so an action without a
  // callback or a selected class does nothing.
  acMarkClassEditFirst = NewAction("acMarkClassEditFirst", "Edit Class", [this] {
    if (OnEditClass && fEditor->GroupLeft()) OnEditClass(fEditor->GroupLeft());
  });
  acMarkAddSecond = NewAction("acMarkAddSecond", "Add...", [this] { AddMarkSecond(); });
  acMarkDeleteSecond = NewAction("acMarkDeleteSecond", "Delete", [this] { DeleteMarkSecond(); });
  acMarkClassEditSecond = NewAction("acMarkClassEditSecond", "Edit Class", [this] {
    if (OnEditClass && fEditor->GroupRight()) OnEditClass(fEditor->GroupRight());
  });
  tbMarkFirst->addAction(acMarkAddFirst);
  tbMarkFirst->addAction(acMarkDeleteFirst);
  tbMarkSecond->addAction(acMarkAddSecond);
  tbMarkSecond->addAction(acMarkDeleteSecond);

  auto* right = new QWidget(this);
  auto* rightRows = new QVBoxLayout(right);
  rightRows->setContentsMargins(0, 0, 0, 0);
  auto* top = new QHBoxLayout;
  lblAnchor = new QLabel(QStringLiteral("Anchor:"), right);
  lblAnchor->setObjectName(QStringLiteral("lblAnchor"));
  cmbAnchor = new QComboBox(right);
  cmbAnchor->setObjectName(QStringLiteral("cmbAnchor"));
  cmbAnchor->setMinimumWidth(120);
  btnAnchorManager = new QPushButton(QStringLiteral("..."), right);
  btnAnchorManager->setObjectName(QStringLiteral("btnAnchorManager"));
  btnAnchorManager->setToolTip(QStringLiteral("Anchor manager"));
  lblMarkFirst = new QLabel(right);
  lblMarkFirst->setObjectName(QStringLiteral("lblMarkFirst"));
  cmbMarkLeft = new QComboBox(right);
  cmbMarkLeft->setObjectName(QStringLiteral("cmbMarkLeft"));
  cmbMarkLeft->setMinimumWidth(110);
  lblMarkSecond = new QLabel(right);
  lblMarkSecond->setObjectName(QStringLiteral("lblMarkSecond"));
  cmbMarkRight = new QComboBox(right);
  cmbMarkRight->setObjectName(QStringLiteral("cmbMarkRight"));
  cmbMarkRight->setMinimumWidth(110);
  btnPrevMark = new QPushButton(QStringLiteral("< Prev"), right);
  btnPrevMark->setObjectName(QStringLiteral("btnPrevMark"));
  btnNextMark = new QPushButton(QStringLiteral("Next >"), right);
  btnNextMark->setObjectName(QStringLiteral("btnNextMark"));
  for (QWidget* widget : std::initializer_list<QWidget*>{lblAnchor, cmbAnchor, btnAnchorManager, btnPrevMark,
                                                         btnNextMark})
    top->addWidget(widget);
  top->addStretch(1);
  auto* glyphs = new QHBoxLayout;
  for (QWidget* widget : std::initializer_list<QWidget*>{lblMarkFirst, cmbMarkLeft, lblMarkSecond, cmbMarkRight})
    glyphs->addWidget(widget);
  glyphs->addStretch(1);
  pnlMarkVisualArea = fVisualArea = new QWidget(right);
  pnlMarkVisualArea->setObjectName(QStringLiteral("pnlMarkVisualArea"));
  (new QVBoxLayout(pnlMarkVisualArea))->setContentsMargins(0, 0, 0, 0);

  auto* values = new QGridLayout;
  lblMarkValuesFirst = new QLabel(right);
  lblMarkValuesFirst->setObjectName(QStringLiteral("lblMarkValuesFirst"));
  lblMarkValuesSecond = new QLabel(right);
  lblMarkValuesSecond->setObjectName(QStringLiteral("lblMarkValuesSecond"));
  values->addWidget(new QLabel(QStringLiteral("X"), right), 0, 1);
  values->addWidget(new QLabel(QStringLiteral("Y"), right), 0, 2);
  values->addWidget(lblMarkValuesFirst, 1, 0);
  values->addWidget(lblMarkValuesSecond, 2, 0);
  seMarkLeftX = NewValueBox(right, "seMarkLeftX");
  seMarkLeftY = NewValueBox(right, "seMarkLeftY");
  seMarkRightX = NewValueBox(right, "seMarkRightX");
  seMarkRightY = NewValueBox(right, "seMarkRightY");
  values->addWidget(seMarkLeftX, 1, 1);
  values->addWidget(seMarkLeftY, 1, 2);
  values->addWidget(seMarkRightX, 2, 1);
  values->addWidget(seMarkRightY, 2, 2);
  // The lock boxes made with this get no handler: CanvasBoxes() reads their state when asked. The
  // NULL boxes are connected further down and change the anchor at once.
  const auto check = [&](QCheckBox*& aBox, const char* aName, const char* aCaption, int aRow, int aColumn) {
    aBox = new QCheckBox(QString::fromLatin1(aCaption), right);
    aBox->setObjectName(QString::fromLatin1(aName));
    values->addWidget(aBox, aRow, aColumn);
  };
  check(cbAnchorFirstLock, "cbAnchorFirstLock", "Lock", 1, 3);
  check(cbAnchorFirstNULL, "cbAnchorFirstNULL", "NULL", 1, 4);
  check(cbAnchorSecondLock, "cbAnchorSecondLock", "Lock", 2, 3);
  check(cbAnchorSecondNULL, "cbAnchorSecondNULL", "NULL", 2, 4);
  btnMarkSameFirst = new QPushButton(QStringLiteral("All Same"), right);
  btnMarkSameFirst->setObjectName(QStringLiteral("btnMarkSameFirst"));
  btnMarkSecond = new QPushButton(QStringLiteral("All Same"), right);
  btnMarkSecond->setObjectName(QStringLiteral("btnMarkSecond"));
  values->addWidget(btnMarkSameFirst, 1, 5);
  values->addWidget(btnMarkSecond, 2, 5);
  lblCompIndex = new QLabel(QStringLiteral("Index:"), right);
  lblCompIndex->setObjectName(QStringLiteral("lblCompIndex"));
  cmbMarkCompIndex = new QComboBox(right);
  cmbMarkCompIndex->setObjectName(QStringLiteral("cmbMarkCompIndex"));
  auto* lastRow = new QHBoxLayout;
  lastRow->addWidget(lblCompIndex);
  lastRow->addWidget(cmbMarkCompIndex);
  btnMarkReset = new QPushButton(QStringLiteral("Reset"), right);
  btnMarkReset->setObjectName(QStringLiteral("btnMarkReset"));
  btnMarkClear = new QPushButton(QStringLiteral("Clear"), right);
  btnMarkClear->setObjectName(QStringLiteral("btnMarkClear"));
  lastRow->addWidget(btnMarkReset);
  lastRow->addWidget(btnMarkClear);
  lastRow->addStretch(1);
  values->setColumnStretch(6, 1);
  rightRows->addLayout(top);
  rightRows->addLayout(glyphs);
  rightRows->addWidget(pnlMarkVisualArea, 1);
  rightRows->addLayout(values);
  rightRows->addLayout(lastRow);
  spMarkVisual = VisualSplitter(columns, "spMarkVisual", fLeftPanel, right, 240);

  TFontMaster* master = aFont->FontMasters().DefaultMaster();
  fMarkPainterLeft = std::make_unique<TListBoxGlyphPainterSingleGroup>(lbKerningMarkLeft, aFont, master);
  fMarkPainterRight = std::make_unique<TListBoxGlyphPainterSingleGroup>(lbKerningMarkRight, aFont, master);
  // Here a row is a glyph class rather than a rule; the index is checked against this side's own
  // vector.
  fMarkPainterLeft->OnGetSingleGroup = [this](int aIndex, TGlyphClass*& aGroup) {
    if (aIndex < 0 || aIndex >= int(fRowsFirst.size())) return false;
    aGroup = fRowsFirst[size_t(aIndex)];
    return true;
  };
  fMarkPainterRight->OnGetSingleGroup = [this](int aIndex, TGlyphClass*& aGroup) {
    if (aIndex < 0 || aIndex >= int(fRowsSecond.size())) return false;
    aGroup = fRowsSecond[size_t(aIndex)];
    return true;
  };
  lbKerningMarkLeft->SetPainter(fMarkPainterLeft.get());
  lbKerningMarkRight->SetPainter(fMarkPainterRight.get());

  // One handler serves both lists. It is copied into the connections and the menu entries, which
  // is possible because it captures nothing but this and so doesn't depend on the constructor's
  // locals.
  const auto listClick = [this](bool aFirst) {
    if (Quiet()) return;
    TGlyphPainterListView* list = aFirst ? lbKerningMarkLeft : lbKerningMarkRight;
    const std::vector<TGlyphClass*>& rows = aFirst ? fRowsFirst : fRowsSecond;
    const int row = CurrentRow(list);
    if (row < 0 || row >= int(rows.size())) return;
    // Capturing by reference works here since Edit() runs the body before it returns, while rows
    // and row still exist.
    Edit([&] { aFirst ? fEditor->SetGroupLeft(rows[size_t(row)]) : fEditor->SetGroupRight(rows[size_t(row)]); });
  };
  for (const bool first : {true, false}) {
    TGlyphPainterListView* list = first ? lbKerningMarkLeft : lbKerningMarkRight;
    connect(list->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [listClick, first] {
      listClick(first);
    });
    connect(list, &QListView::clicked, this, [listClick, first] { listClick(first); });
  }
  connect(cmbAnchor, &QComboBox::currentIndexChanged, this, [this] {
    if (Quiet() || cmbAnchor->currentIndex() < 0) return;
    Edit([this] { fEditor->ChangeAnchor(static_cast<TAnchorClass*>(ComboObject(cmbAnchor))); });
  });
  // The entry's position is the component index itself: the entries read 1, 2, 3, but the editor
  // counts from 0, so choosing 3 sets index 2.
  connect(cmbMarkCompIndex, &QComboBox::currentIndexChanged, this, [this](int aIndex) {
    if (Quiet() || aIndex < 0) return;
    Edit([this, aIndex] { fEditor->SetComponentIndex(aIndex); });
  });
  connect(cmbMarkLeft, &QComboBox::currentIndexChanged, this, [this] {
    if (Quiet() || cmbMarkLeft->currentIndex() < 0) return;
    Edit([this] { fEditor->SetGlyphLeft(static_cast<TGlyphContainer*>(ComboObject(cmbMarkLeft))); });
  });
  connect(cmbMarkRight, &QComboBox::currentIndexChanged, this, [this] {
    if (Quiet() || cmbMarkRight->currentIndex() < 0) return;
    Edit([this] { fEditor->SetGlyphRight(static_cast<TGlyphContainer*>(ComboObject(cmbMarkRight))); });
  });
  for (QSpinBox* box : {seMarkLeftX, seMarkLeftY, seMarkRightX, seMarkRightY})
    connect(box, &QSpinBox::valueChanged, this, [this] { ApplyKerningMarkValues(); });
  // Checking or unchecking NULL goes the same way as a typed coordinate, so unchecking it creates
  // an anchor from the numbers then in the boxes.
  for (QCheckBox* box : {cbAnchorFirstNULL, cbAnchorSecondNULL})
    connect(box, &QCheckBox::toggled, this, [this] { ApplyKerningMarkValues(); });
  connect(btnMarkReset, &QPushButton::clicked, this, [this] { Edit([this] { fEditor->ResetValues(); }); });
  connect(btnMarkClear, &QPushButton::clicked, this, [this] { Edit([this] { fEditor->ClearValues(); }); });
  connect(btnMarkSameFirst, &QPushButton::clicked, this, [this] { SameFirst(); });
  connect(btnMarkSecond, &QPushButton::clicked, this, [this] { SameSecond(); });
  connect(btnPrevMark, &QPushButton::clicked, this, [this] { Edit([this] { fEditor->SelectPrevious(); }); });
  connect(btnNextMark, &QPushButton::clicked, this, [this] { Edit([this] { fEditor->SelectNext(); }); });
  connect(btnAnchorManager, &QPushButton::clicked, this, [this] { OpenAnchorManager(); });
  AttachList(lbKerningMarkLeft, [listClick] { listClick(true); }, acMarkAddFirst, acMarkDeleteFirst);
  AttachList(lbKerningMarkRight, [listClick] { listClick(false); }, acMarkAddSecond, acMarkDeleteSecond);
}

// Both lists are child widgets that outlive the painters held by this page, so both have to drop
// them.
TMarkAttachmentPage::~TMarkAttachmentPage() {
  lbKerningMarkLeft->SetPainter(nullptr);
  lbKerningMarkRight->SetPainter(nullptr);
}

// The editor's layer is either a master or something else, such as another location of the design
// space; the cast gives null for the latter and for no layer.
bool TMarkAttachmentPage::IsMasterShown() const {
  return dynamic_cast<TFontMaster*>(fEditor->BaseLayerInstance().Layer()) != nullptr;
}

// Copies the classes of both sides in subtable order, with no filter. The pointers aren't owned,
// so the vectors are valid as long as those classes stay in the subtable. UpdateView() has to run
// this before it looks up the rows to select.
void TMarkAttachmentPage::RebuildMarkLists() {
  fRowsFirst.clear();
  fRowsSecond.clear();
  if (TGPOSXXXLookupSub* sub = fEditor->Valid() ? fEditor->SubTable() : nullptr) {
    for (int32_t i = 0; i < sub->Base().Count(); ++i) fRowsFirst.push_back(sub->Base().Items(i));
    for (int32_t i = 0; i < sub->Mark().Count(); ++i) fRowsSecond.push_back(sub->Mark().Items(i));
  }
  lbKerningMarkLeft->SetCount(int(fRowsFirst.size()));
  lbKerningMarkRight->SetCount(int(fRowsSecond.size()));
}

// Offers the editor's anchor classes by name, each with its address as data. The box stays empty
// if the editor has no such list.
void TMarkAttachmentPage::RebuildAnchorCombo() {
  cmbAnchor->clear();
  if (TAnchorClassList* classes = fEditor->AnchorClasses())
    for (TAnchorClass* anchorClass : *classes)
      cmbAnchor->addItem(anchorClass->Name(), QVariant::fromValue<void*>(anchorClass));
  // Adding to an empty box chooses its first entry, which need not be the editor's anchor. The
  // choice is removed here, and UpdateView() then picks the right one when the anchor flag is set.
  cmbAnchor->setCurrentIndex(-1);
}

// Shows one side's anchor. NULL and the coordinates exclude each other: where the box is checked,
// X and Y are locked. NULL itself can be switched just on a master, which is where an anchor can
// be made or removed.
void TMarkAttachmentPage::ShowSide(bool aFirst) {
  const TOTGPOSAnchor* anchor = aFirst ? fEditor->ValueLeft() : fEditor->ValueRight();
  TVarAnchorLayerMaster* layer = aFirst ? fEditor->AnchorLayerLeft() : fEditor->AnchorLayerRight();
  QCheckBox* null = aFirst ? cbAnchorFirstNULL : cbAnchorSecondNULL;
  QSpinBox* x = aFirst ? seMarkLeftX : seMarkRightX;
  QSpinBox* y = aFirst ? seMarkLeftY : seMarkRightY;
  const bool master = IsMasterShown();
  null->setEnabled(master);
  if (TOTGPOSAnchor::IsValid(anchor)) {
    // An anchor can be valid at this location without a master layer of its own. Its coordinates
    // are then displayed but locked, and NULL is checked to say that nothing is stored here.
    const bool own = layer && dynamic_cast<const TFontMaster*>(layer->BaseLayer());
    null->setChecked(!own);
    ShowBox(x, anchor->XCoord, own);
    ShowBox(y, anchor->YCoord, own);
  } else {
    null->setChecked(true);
    ShowBox(x, 0, false);
    ShowBox(y, 0, false);
  }
}

// Brings lists, combos and anchors in line with the editor. Rebuilding comes first, since choosing
// a glyph, an anchor or a class row searches the contents just filled in. The visibility and
// enabled states at the end depend on the editor's current state alone and are set on each call.
void TMarkAttachmentPage::UpdateView(bool aRepaint) {
  const TMarkDataChanges changes = fEditor->RequiredAdditionalUpdatesUI();
  using M = TMarkDataChange;
  if (changes.Contains(M::mdcRebuildMarkListBox)) RebuildMarkLists();
  if (changes.Contains(M::mdcRebuildAnchorCombo)) RebuildAnchorCombo();
  if (changes.Contains(M::mdcRebuildMarkComboLeft)) FillGlyphCombo(cmbMarkLeft, fEditor->GroupLeft());
  if (changes.Contains(M::mdcRebuildComponentIndex)) {
    cmbMarkCompIndex->clear();
    // Labels count from 1, the editor's index from 0. With 3 components and index 2, the entry 3
    // is chosen; an index of 3 would lie past the end and leaves the box without a choice.
    for (int32_t i = 1; i <= fEditor->ComponentCount(); ++i) cmbMarkCompIndex->addItem(QString::number(i));
    cmbMarkCompIndex->setCurrentIndex(fEditor->ComponentIndex() < cmbMarkCompIndex->count() ? fEditor->ComponentIndex()
                                                                                           : -1);
  }
  if (changes.Contains(M::mdcRebuildMarkComboRight)) FillGlyphCombo(cmbMarkRight, fEditor->GroupRight());
  if (changes.Contains(M::mdcAnchor)) SelectComboObject(cmbAnchor, fEditor->AnchorClass());
  if (changes.Contains(M::mdcGlyphLeft)) SelectComboObject(cmbMarkLeft, fEditor->GlyphLeft());
  if (changes.Contains(M::mdcGlyphRight)) SelectComboObject(cmbMarkRight, fEditor->GlyphRight());
  // The class is looked up by address; -1 for a null or unlisted class makes SetCurrentRow() clear
  // the selection.
  const auto rowOf = [](const std::vector<TGlyphClass*>& aRows, const TGlyphClass* aClass) {
    for (size_t i = 0; i < aRows.size(); ++i)
      if (aRows[i] == aClass) return int(i);
    return -1;
  };
  if (changes.Contains(M::mdcGroupLeft)) SetCurrentRow(lbKerningMarkLeft, rowOf(fRowsFirst, fEditor->GroupLeft()));
  // A jump moves the second list's selection only along with a rebuilt
  // component index.
  if (changes.Contains(M::mdcRebuildComponentIndex) && changes.Contains(M::mdcGroupRight))
    SetCurrentRow(lbKerningMarkRight, rowOf(fRowsSecond, fEditor->GroupRight()));
  if (aRepaint || changes.Contains(M::mdcGlyphLeft) || changes.Contains(M::mdcValueLeft) ||
      changes.Contains(M::mdcGlyphRight) || changes.Contains(M::mdcValueRight)) {
    ShowSide(true);
    ShowSide(false);
    cmbMarkCompIndex->setEnabled(fEditor->GlyphLeft() != nullptr);
    lbKerningMarkLeft->viewport()->update();
    lbKerningMarkRight->viewport()->update();
    pnlMarkVisualArea->update();
  }
  const bool cursive = fEditor->IsCursive();
  lblAnchor->setVisible(!cursive);
  cmbAnchor->setVisible(!cursive);
  btnAnchorManager->setVisible(!cursive);
  const TGlyphClass* first = fEditor->GroupLeft();
  const TGlyphClass* second = fEditor->GroupRight();
  cmbMarkLeft->setEnabled(first);
  acMarkDeleteFirst->setEnabled(first);
  // A class can be edited if it isn't a single class and an OnEditClass callback is set; the same
  // holds for the second side below.
  acMarkClassEditFirst->setEnabled(first && !first->IsSingleClass() && OnEditClass);
  cmbMarkRight->setEnabled(second);
  cmbAnchor->setEnabled(second);
  acMarkDeleteSecond->setEnabled(second);
  acMarkClassEditSecond->setEnabled(second && !second->IsSingleClass() && OnEditClass);
  acMarkAddFirst->setEnabled(fEditor->Valid() && fEditor->SubTable());
  acMarkAddSecond->setEnabled(fEditor->Valid() && fEditor->SubTable());
  btnPrevMark->setEnabled(first && second);
  btnNextMark->setEnabled(first && second);
  // Clear needs an anchor on both sides, while the two All Same buttons need just the one they
  // copy from. Whether Reset is possible is left to the editor.
  const bool both = fEditor->ValueLeft() && fEditor->ValueRight();
  btnMarkClear->setEnabled(both);
  btnMarkReset->setEnabled(fEditor->CanResetValues());
  btnMarkSameFirst->setEnabled(fEditor->ValueLeft());
  btnMarkSecond->setEnabled(fEditor->ValueRight());
}

// Writes both sides, whichever box or check mark changed. A side without a glyph is skipped. On
// the others the NULL mark decides first: if it is set, the coordinates in the boxes are ignored
// and the anchor is made null.
void TMarkAttachmentPage::ApplyKerningMarkValues() {
  if (Quiet()) return;
  Edit([this] {
    if (fEditor->GlyphLeft()) {
      if (cbAnchorFirstNULL->isChecked())
        fEditor->AnchorFirstAsNull();
      else
        fEditor->SetValueLeftCoord(seMarkLeftX->value(), seMarkLeftY->value());
    }
    if (fEditor->GlyphRight()) {
      if (cbAnchorSecondNULL->isChecked())
        fEditor->AnchorSecondAsNull();
      else
        fEditor->SetValueRightCoord(seMarkRightX->value(), seMarkRightY->value());
    }
  });
}

// Affects the anchors of other items than the one shown, so it asks first; a refusal returns
// before any update starts.
void TMarkAttachmentPage::SameFirst() {
  if (!DesignerConfirm(QStringLiteral("Are you sure you want to set all values for the first items?"))) return;
  Edit([this] { fEditor->SameFirst(); });
}

void TMarkAttachmentPage::SameSecond() {
  if (!DesignerConfirm(QStringLiteral("Are you sure you want to set all values for the second items?"))) return;
  Edit([this] { fEditor->SameSecond(); });
}

// Adds a class to the first or the second side. The glyph type offered depends on the lookup, and
// the class selected on that side is chosen beforehand. As on the other pages, cancelling or an
// item without a class changes nothing.
void TMarkAttachmentPage::AddMark(bool aFirst) {
  TGPOSXXXLookupSub* sub = fEditor->Valid() ? fEditor->SubTable() : nullptr;
  if (!sub) return;
  TFilterGlyphType type = TFilterGlyphType::fgtMark;
  // Kind 3 asks for a base glyph first and a mark second, kind 6 for a ligature first and a mark
  // second, and kind 7 for base glyphs on both sides. Any other kind keeps the starting choice, a
  // mark on either side.
  switch (fEditor->Lookup()->GetInternalLookupType()) {
    case 3: type = aFirst ? TFilterGlyphType::fgtBase : TFilterGlyphType::fgtMark; break;
    case 6: type = aFirst ? TFilterGlyphType::fgtLigature : TFilterGlyphType::fgtMark; break;
    case 7: type = TFilterGlyphType::fgtBase; break;
    default: break;
  }
  TKerningNewSingleForm form(fForm, fFont, fSet);
  (aFirst ? form.fSubBase : form.fSubMark) = sub;
  // Just one of the form's two subtable members was set above, which tells it the side to add to.
  // That and the glyph type have to be in place before Initialize().
  form.SetGlyphType(type);
  form.Initialize(TKerningNewSingleFormStyle::knsfItemSelect, false, false);
  if (TGlyphClass* active = aFirst ? fEditor->GroupLeft() : fEditor->GroupRight()) form.SetSelected(active);
  if (!ExecNewSingle(form)) return;
  form.Finalize();
  TKernListBoxItem* item = form.GetSelected();
  TGlyphClass* glyphClass = ClassOfItem(item, fSet, true);
  if (!glyphClass) return;
  Edit([&] { aFirst ? fEditor->AddBase(glyphClass) : fEditor->AddMark(glyphClass); });
}

void TMarkAttachmentPage::AddMarkFirst() { AddMark(true); }
void TMarkAttachmentPage::AddMarkSecond() { AddMark(false); }

void TMarkAttachmentPage::DeleteMarkFirst() {
  if (!fEditor->GroupLeft()) return;
  Edit([this] { fEditor->DeleteBase(); });
}

void TMarkAttachmentPage::DeleteMarkSecond() {
  if (!fEditor->GroupRight()) return;
  Edit([this] { fEditor->DeleteMark(); });
}

// Runs the anchor manager between two separate edits, so the dialog itself is open outside any
// update of the form and the pages can refresh before and after it.
void TMarkAttachmentPage::OpenAnchorManager() {
  // The manager edits the classes of the set in place, however it is
  // closed: a deleted class takes the shown anchors with it. The editor lets
  // go of them while it runs and takes the subtable up again afterwards.
  TAbstractFeatureSetLookup* lookup = fEditor->Lookup();
  TAbstractFeatureSetLookupSub* sub = fEditor->LookupSub();
  Edit([&] { fEditor->SetSubTable(lookup, nullptr); });
  TAnchorManagerForm form(nullptr);
  form.setWindowTitle(QStringLiteral("Anchor Manager"));
  form.Initialize(fSet);
  const bool closed = RunAnchorManager ? RunAnchorManager(form) : form.exec() == QDialog::Accepted;
  // Finalize() belongs to an accepted dialog, whereas the subtable is taken up again after a
  // cancelled one as well.
  if (closed) form.Finalize();
  Edit([&] { fEditor->SetSubTable(lookup, sub); });
}

// Reports the two lock marks; the flags for advances and placements keep their defaults, since
// this page edits anchors instead.
TCanvasBoxes TMarkAttachmentPage::CanvasBoxes() const {
  TCanvasBoxes boxes;
  boxes.FirstLock = cbAnchorFirstLock->isChecked();
  boxes.SecondLock = cbAnchorSecondLock->isChecked();
  return boxes;
}

}  // namespace qm
