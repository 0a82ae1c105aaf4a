/*
 * Edits a list of Unicode variation sequences, each a base, a selector and a glyph, and loads it
 * from or saves it to a file. The list dialog owns its TUniVarSequences and shows one row per
 * sequence; after a change it rebuilds the rows with Fill. Adding and modifying go through a
 * smaller dialog that checks its input on OK, so its values are used only after it was accepted.
 * For both dialogs, Initialize must be called after construction, and for the smaller one after
 * its public pointers are set.
 */
#include "designer/uvsfrm.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "designer/designer.texts.h"
#include "dialogs/glyphindexdelegate.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/univarsequences.h"
#include "foundation/applicationsettings.h"
#include "foundation/gui/forms.buttonrow.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.format.h"
#include "foundation/utils.numbers.h"

namespace qm {

// ---- one sequence

TAddUVSForm::TAddUVSForm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("TAddUVSForm"));
  setWindowTitle(QStringLiteral("Add Unicode Variation Sequence"));
  SetupFormFontAndColor(this);
  const auto edit = [this](const char* aName) {
    auto* box = new QLineEdit(this);
    box->setObjectName(QString::fromLatin1(aName));
    return box;
  };
  edBase = edit("edBase");
  edSelector = edit("edSelector");
  edGlyph = edit("edGlyph");
  auto* layout = new QVBoxLayout(this);
  auto* form = new QFormLayout();
  form->addRow(QStringLiteral("Base"), edBase);
  form->addRow(QStringLiteral("Selector"), edSelector);
  form->addRow(QStringLiteral("Glyph"), edGlyph);
  layout->addLayout(form);
  const TDialogButtonRow row = AddDialogButtonRow(this);
  btnOK = row.OK;
  layout->addWidget(row.Box);
  AfterConstruction();
}

// Without a UniVarSequence the fields stay empty, which is the case when one is added.
void TAddUVSForm::Initialize() {
  if (!UniVarSequence) return;
  edBase->setText(FormatIntegerAsCodePoint(UniVarSequence->Base));
  edSelector->setText(FormatIntegerAsCodePoint(UniVarSequence->Selector));
  edGlyph->setText(UniVarSequence->Glyph ? UniVarSequence->Glyph->Name() : QString());
}

// A negative result marks text that is no code point; done refuses it, so after OK the value is at
// least 0.
int32_t TAddUVSForm::Base() const { return ParseCodePoint(edBase->text()); }
int32_t TAddUVSForm::Selector() const { return ParseCodePoint(edSelector->text()); }

// Looks the name up anew at each call, ignoring blanks around it. Returns null when no font
// container is set or no glyph has that name.
TGlyphContainer* TAddUVSForm::Glyph() const {
  TGlyphContainer* glyph = nullptr;
  if (!FontContainer || !FontContainer->GlyphByName(Trim(edGlyph->text()), glyph)) return nullptr;
  return glyph;
}

// Checks the input in the order of the fields and reports the first problem. Each early return
// skips the base class's done, so the dialog stays open with the input kept. Cancel skips the
// checks.
void TAddUVSForm::done(int aResult) {
  if (aResult == QDialog::Accepted) {
    const int32_t base = Base();
    const int32_t selector = Selector();
    if (base < 0) return DesignerError(DesignerText("AddUVS.InvalidBase"));
    if (selector < 0) return DesignerError(DesignerText("AddUVS.InvalidSelector"));
    if (!Glyph()) return DesignerError(DesignerText("AddUVS.GlyphNotFound"));
    // A sequence being modified is itself in the list. Without this test, changing just its glyph
    // would be reported as a duplicate of itself.
    const bool unchanged = UniVarSequence && UniVarSequence->IsSame(base, selector);
    if (!unchanged && UniVarSequences && UniVarSequences->Exists(base, selector))
      return DesignerError(DesignerText("AddUVS.Duplicate"));
  }
  TBVBaseForm::done(aResult);
}

// ---- the list

TUVSForm::TUVSForm(QWidget* aOwner, TFontContainer* aFontContainer)
    : TBVBaseForm(aOwner),
      fFontContainer(aFontContainer),
      fUniVarSequences(std::make_unique<TUniVarSequences>(aFontContainer)) {
  setObjectName(QStringLiteral("TUVSForm"));
  setWindowTitle(QStringLiteral("Unicode Variation Sequences"));
  SetupFormFontAndColor(this);
  vstGlyphNames = new QTreeWidget(this);
  vstGlyphNames->setObjectName(QStringLiteral("vstGlyphNames"));
  vstGlyphNames->setRootIsDecorated(false);
  vstGlyphNames->setSelectionMode(QAbstractItemView::ExtendedSelection);
  vstGlyphNames->setSelectionBehavior(QAbstractItemView::SelectRows);
  vstGlyphNames->setHeaderLabels(
      {QStringLiteral("Index"), QStringLiteral("Name"), QStringLiteral("Base"), QStringLiteral("Selector"),
       QStringLiteral("Type")});
  const int widths[] = {80, 200, 80, 80, 80};
  for (int i = 0; i < 5; ++i) vstGlyphNames->header()->resizeSection(i, widths[i]);
  lblCount = new QLabel(this);
  lblCount->setObjectName(QStringLiteral("lblCount"));
  const auto button = [this](const char* aName, const char* aText) {
    auto* b = new QPushButton(QString::fromLatin1(aText), this);
    b->setObjectName(QString::fromLatin1(aName));
    // Push buttons in a dialog are auto-default in Qt, so Enter could press one of them.
    b->setAutoDefault(false);
    return b;
  };
  btnAdd = button("btnAdd", "&Add...");
  btnModify = button("btnModify", "&Modify...");
  btnDelete = button("btnDelete", "&Delete");
  btnClear = button("btnClear", "&Clear");
  btnLoad = button("btnLoad", "&Load...");
  btnSave = button("btnSave", "&Save...");
  connect(btnAdd, &QPushButton::clicked, this, [this] { Add(); });
  connect(btnModify, &QPushButton::clicked, this, [this] { Modify(); });
  connect(btnDelete, &QPushButton::clicked, this, [this] { Delete(); });
  connect(btnClear, &QPushButton::clicked, this, [this] { Clear(); });
  connect(btnLoad, &QPushButton::clicked, this, [this] { Load(); });
  connect(btnSave, &QPushButton::clicked, this, [this] { Save(); });
  // Keeps the buttons matched to the selection; changes to the list itself reach UpdateButtons
  // through Fill.
  connect(vstGlyphNames, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  auto* side = new QVBoxLayout();
  for (QPushButton* b : {btnAdd, btnModify, btnDelete, btnClear, btnLoad, btnSave}) side->addWidget(b);
  side->addStretch(1);
  auto* top = new QHBoxLayout();
  top->addWidget(vstGlyphNames, 1);
  top->addLayout(side);
  const TDialogButtonRow row = AddDialogButtonRow(this);
  btnOK = row.OK;
  // Enter in the sequence list does not close the dialog: OK is no default here.
  btnOK->setDefault(false);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top, 1);
  layout->addWidget(lblCount);
  layout->addWidget(row.Box);
  resize(640, 400);
  AfterConstruction();
}

// Defined here, where TUniVarSequences is a complete type, as its unique_ptr needs that to delete
// it.
TUVSForm::~TUVSForm() = default;

// Can be called again: a view does not own its delegates, so the previous one is deleted before it
// is replaced. On the first call there is none, and deleting null does nothing.
void TUVSForm::Initialize() {
  // The index column draws the glyph before its number, in rows of 28 pixels at 96 dpi.
  delete vstGlyphNames->itemDelegateForColumn(0);
  vstGlyphNames->setItemDelegateForColumn(
      0, new TGlyphIndexDelegate(vstGlyphNames, ScaleByPPI(28, FormPPI(this)),
                                 fFontContainer ? fFontContainer->GlobalMetrics().fUnitsPerEm : 0));
  // Lets the view measure one row and use its height for the rest, which saves time in a long
  // list; it holds because the rows share one height.
  vstGlyphNames->setUniformRowHeights(true);
  Fill();
}

// Rebuilds the rows in the order of the list, so row i is sequence i. Modify and Delete depend on
// this to get from a selected row to its sequence; sorting or filtering the view alone would make
// them act on the wrong one. Rebuilding also drops the selection.
void TUVSForm::Fill() {
  vstGlyphNames->clear();
  for (int32_t i = 0; i < fUniVarSequences->Count(); ++i) {
    const TUniVarSequence* s = fUniVarSequences->Get(i);
    // A sequence counts as default when its glyph is already mapped to the base. For base U+0041
    // that means the glyph's own code points contain U+0041; any other glyph, or none, is shown as
    // non-default.
    const bool own = s->Glyph && s->Glyph->CodePoints().Contains(s->Base);
    auto* item = new QTreeWidgetItem(vstGlyphNames);
    item->setText(0, s->Glyph ? QString::number(s->Glyph->GlyphIndex()) : QString());
    TGlyphIndexDelegate::SetGlyph(item, 0, s->Glyph);
    item->setText(1, s->Glyph ? s->Glyph->Name() : QString());
    item->setText(2, FormatIntegerAsCodePoint(s->Base));
    item->setText(3, FormatIntegerAsCodePoint(s->Selector));
    item->setText(4, own ? QStringLiteral("Default") : QStringLiteral("Non-default"));
  }
  const int32_t count = fUniVarSequences->Count();
  lblCount->setText(SafeFormat(DesignerCountText("UVS.Count", count), {count}));
  UpdateButtons();
}

// Modify needs exactly one selected row, Delete at least one; Clear depends on the list and not on
// the selection.
void TUVSForm::UpdateButtons() {
  const int selected = int(vstGlyphNames->selectedItems().size());
  btnModify->setEnabled(selected == 1);
  btnDelete->setEnabled(selected > 0);
  btnClear->setEnabled(fUniVarSequences->Count() > 0);
}

bool TUVSForm::RunAddForm(TAddUVSForm& aForm) { return aForm.exec() == QDialog::Accepted; }

// UniVarSequence stays unset here, so the fields start empty and every entered pair is checked for
// duplicates. The form lives on the stack and is still readable after it has closed.
void TUVSForm::Add() {
  TAddUVSForm form(this);
  form.FontContainer = fFontContainer;
  form.UniVarSequences = fUniVarSequences.get();
  form.Initialize();
  if (!RunAddForm(form)) return;
  fUniVarSequences->AddSequence(form.Base(), form.Selector(), form.Glyph());
  Fill();
}

void TUVSForm::Modify() {
  const QList<QTreeWidgetItem*> selected = vstGlyphNames->selectedItems();
  // The button is disabled in this case, but the method also guards itself, as it uses the first
  // selected row.
  if (selected.size() != 1) return;
  TUniVarSequence* sequence = fUniVarSequences->Get(vstGlyphNames->indexOfTopLevelItem(selected.first()));
  TAddUVSForm form(this);
  form.FontContainer = fFontContainer;
  form.UniVarSequences = fUniVarSequences.get();
  form.UniVarSequence = sequence;
  form.Initialize();
  if (!RunAddForm(form)) return;
  // Writes into the existing sequence, so it keeps its row even when the base changes; the list is
  // sorted after loading, not here.
  sequence->Base = form.Base();
  sequence->Selector = form.Selector();
  sequence->Glyph = form.Glyph();
  Fill();
}

void TUVSForm::Delete() {
  QList<int> rows;
  for (QTreeWidgetItem* item : vstGlyphNames->selectedItems()) rows << vstGlyphNames->indexOfTopLevelItem(item);
  // Deleting from the highest row down keeps the remaining numbers valid. With rows 1 and 3
  // selected, deleting 1 first would move the other sequence to row 2, and row 3 would then be a
  // different one or none.
  std::sort(rows.begin(), rows.end(), std::greater<int>());
  for (int row : rows) fUniVarSequences->Delete(row);
  Fill();
}

void TUVSForm::Clear() {
  if (!DesignerConfirm(DesignerText("UVS.Clear"))) return;
  fUniVarSequences->Clear();
  Fill();
}

// For saving, aFileName comes in as the suggested name and goes out as the chosen path; for
// loading, its incoming value is not used. It is unchanged when the user cancels.
bool TUVSForm::ChooseFile(bool aSave, QString& aFileName) {
  const QString filter = QStringLiteral("Unicode Variation Sequences Files (*.uvs)");
  const QString folder = AppSettings().OpenDialogInitialDirUVS;
  const QString chosen = aSave ? QFileDialog::getSaveFileName(this, QString(), folder + u'/' + aFileName, filter)
                               : QFileDialog::getOpenFileName(this, QString(), folder, filter);
  if (chosen.isEmpty()) return false;
  aFileName = chosen;
  // A name without a suffix gets one, "list" becoming "list.uvs"; "list.txt" is kept as entered.
  if (aSave && QFileInfo(aFileName).suffix().isEmpty()) aFileName += QStringLiteral(".uvs");
  return true;
}

void TUVSForm::Load() {
  QString fileName;
  if (!ChooseFile(false, fileName)) return;
  // Remembered before reading, so the next dialog opens in this folder even when the file cannot
  // be loaded.
  AppSettings().OpenDialogInitialDirUVS = QFileInfo(fileName).absolutePath();
  try {
    fUniVarSequences->LoadFromFile(fileName);
  } catch (const Exception& e) {
    DesignerError(e.Message());
    return;
  }
  // Must come before Fill, since the rows take their order from the list.
  fUniVarSequences->SortByBase();
  // Offered as the file name at the next Save.
  fSaveFileName = QFileInfo(fileName).fileName();
  Fill();
}

void TUVSForm::Save() {
  // Works on a copy, so a cancelled or failed save leaves the remembered name alone. The name and
  // folder are stored once the file is written.
  QString fileName = fSaveFileName;
  if (!ChooseFile(true, fileName)) return;
  try {
    fUniVarSequences->SaveToFile(fileName);
  } catch (const Exception& e) {
    DesignerError(e.Message());
    return;
  }
  AppSettings().OpenDialogInitialDirUVS = QFileInfo(fileName).absolutePath();
  fSaveFileName = QFileInfo(fileName).fileName();
}

}  // namespace qm
