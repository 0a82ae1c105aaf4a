/*
 * Lets the user pick glyph classes or glyphs from the feature set in two dialogs, one for two
 * items at once and one for a single item. Each column pairs a list with a view: a change of its
 * filter text, kind or glyph type rebuilds the view from the feature set, then sets the list's row
 * count from it. Initialize loads the stored kinds and filters and fills the lists; Finalize
 * stores them again. The dialogs hand out view items, and ClassOfItem turns an item into a class,
 * asking for a new one only when told to.
 */
#include "designer/kerningnewfrms.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "designer/designer.texts.h"
#include "designer/glyphpainters.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "foundation/applicationsettings.h"
#include "foundation/gui/forms.buttonrow.h"
#include "foundation/utils.format.h"
#include "layout/featureset.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/otlf.gpos.marktobase.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.gpos.single.h"
#include "layout/otlf.gsub.simple.h"
#include "layout/otlf.gsub.simplebase.h"
#include "variations/variations.masters.h"

#include "designer/activegpos.h"
#include "designer/activegsubsimple.h"

namespace qm {

namespace {

// The designer help topics of the two pickers.
constexpr int kPairHelpTopic = 340;
constexpr int kSingleHelpTopic = 339;

// The rows follow the order in which MakeColumn fills the Kind box: 1 is classes, 2 is glyphs. Row
// 0 and the -1 of a box without a selection both list classes and glyphs.
TFilterClassGlyph KindOfRow(int aRow) {
  return aRow == 1 ? TFilterClassGlyph::fcgClasses : aRow == 2 ? TFilterClassGlyph::fcgGlyphs : TFilterClassGlyph::fcgBoth;
}

// Rows 1 to 5 are cast straight to the enum, so the items MakeColumn adds must stay in the enum's
// order. Row 4, "Mark", becomes TFilterGlyphType(4); row 0 and -1 give fgtAll.
TFilterGlyphType TypeOfRow(int aRow) {
  return aRow >= 1 && aRow <= 5 ? TFilterGlyphType(aRow) : TFilterGlyphType::fgtAll;
}

// The painter's class for a row: the item's class, or the glyph in the temporary group.
bool RowClass(const TKernListBoxView& aView, TGlyphClass* aTemp, int aIndex, TGlyphClass*& aGroup) {
  // RebuildView renews the view before it sets the list's row count, so an index from the list
  // could lie past the view's end. False tells the painter that the row has no class.
  if (aIndex < 0 || aIndex >= aView.Count()) return false;
  const TKernListBoxItem* item = aView.Items(aIndex);
  if (item->GlyphClass()) {
    aGroup = item->GlyphClass();
  } else {
    // One temporary class serves all glyph rows, in the pair dialog those of both columns, so
    // aGroup holds the right glyph only until the next call. Without the clear it would gather the
    // glyphs of rows asked for earlier.
    aTemp->ClearGlyphs();
    aTemp->AddGlyph(item->Glyph());
    aGroup = aTemp;
  }
  return true;
}

// The class an item stands for without making one; nil for a glyph without its own class.
TGlyphClass* ExistingClass(const TKernListBoxItem* aItem, TOpenTypeFeatureSet* aFeatureSet) {
  return ClassOfItem(aItem, aFeatureSet, false);
}

}  // namespace

// Looks in three steps: the item's own class, then a class the feature set finds for the glyph,
// then, only with aCreate, one from ForceByGlyph. The last step can change the feature set, so
// checks made while the dialog is open pass false. A null item gives null.
TGlyphClass* ClassOfItem(const TKernListBoxItem* aItem, TOpenTypeFeatureSet* aFeatureSet, bool aCreate) {
  if (!aItem) return nullptr;
  if (aItem->GlyphClass()) return aItem->GlyphClass();
  TGlyphClass* single = nullptr;
  if (aFeatureSet->GlyphClasses().FindByGlyph(aItem->Glyph(), single)) return single;
  return aCreate ? aFeatureSet->GlyphClasses().ForceByGlyph(aItem->Glyph()) : nullptr;
}

// Goes by the list's current index, not by its selection, and gives null when there is none. Don't
// keep the item across a rebuild; RebuildView remembers the class and glyph pointers instead.
TKernListBoxItem* TPickerColumn::Current() const {
  const int row = List->currentIndex().row();
  return row >= 0 && row < View.Count() ? View.Items(row) : nullptr;
}

// A row outside the list, such as -1, is ignored and leaves the current row as it was, so callers
// can pass the result of a search unchecked.
void TPickerColumn::SetCurrentRow(int aRow) {
  if (aRow >= 0 && aRow < List->Count()) List->setCurrentIndex(List->model()->index(aRow, 0));
}

namespace {

// Builds a column's controls; aFirst picks the accelerators of the left one.
void MakeColumn(TPickerColumn& aColumn, QWidget* aParent, QBoxLayout* aInto, bool aFirst, bool aSingleForm) {
  aColumn.Label = new QLabel(aParent);
  aColumn.List = new TGlyphPainterListView(aParent);
  aColumn.List->SetRowHeight(40);
  aColumn.Label->setBuddy(aColumn.List);
  aColumn.Filter = new QLineEdit(aParent);
  aColumn.Kind = new QComboBox(aParent);
  aColumn.Kind->addItems({QStringLiteral("Classes and Glyphs"), QStringLiteral("Classes"), QStringLiteral("Glyphs")});
  aColumn.GlyphType = new QComboBox(aParent);
  // Only the wording of row 2 differs between the dialogs; the row numbers stay the same, as
  // TypeOfRow needs.
  aColumn.GlyphType->addItems({QStringLiteral("All"), QStringLiteral("Unassigned"),
                               aSingleForm ? QStringLiteral("Base") : QStringLiteral("Simple"),
                               QStringLiteral("Ligature"), QStringLiteral("Mark"), QStringLiteral("Component")});
  auto* box = new QVBoxLayout();
  box->addWidget(aColumn.Label);
  box->addWidget(aColumn.List, 1);
  auto* form = new QFormLayout();
  form->addRow(aFirst ? QStringLiteral("&Filter:") : QStringLiteral("Filt&er:"), aColumn.Filter);
  form->addRow(aFirst ? QStringLiteral("&Kind:") : QStringLiteral("Ki&nd:"), aColumn.Kind);
  form->addRow(aFirst ? QStringLiteral("&Glyph Type:") : QStringLiteral("Glyph &Type:"), aColumn.GlyphType);
  box->addLayout(form);
  // The single dialog's column gets no name box. RefreshLabels, which writes to it, belongs to the
  // pair dialog alone.
  if (!aSingleForm) {
    aColumn.Name = new QLineEdit(aParent);
    aColumn.Name->setReadOnly(true);
    box->addWidget(aColumn.Name);
  }
  aInto->addLayout(box, 1);
}

void RebuildView(TPickerColumn& aColumn, TFontContainer* aFont, TOpenTypeFeatureSet* aSet, bool aAllowClass0,
                 bool aKeepSelection) {
  TGlyphClass* keptClass = nullptr;
  TGlyphContainer* keptGlyph = nullptr;
  // The class and glyph are noted before the view is built anew, since the old items can't be
  // relied on afterwards.
  if (aKeepSelection)
    if (const TKernListBoxItem* item = aColumn.Current()) {
      keptClass = item->GlyphClass();
      keptGlyph = item->Glyph();
    }
  aColumn.View.BuildFromKerningSet(aFont, aSet, aAllowClass0, KindOfRow(aColumn.Kind->currentIndex()),
                                   TypeOfRow(aColumn.GlyphType->currentIndex()), Trim(aColumn.Filter->text()));
  aColumn.List->SetCount(aColumn.View.Count());
  int current = -1;
  // Both pointers must match: a glyph row has a null class, so comparing classes alone would stop
  // at the first glyph row.
  if (aKeepSelection && (keptClass || keptGlyph))
    for (int i = 0; i < aColumn.View.Count() && current < 0; ++i)
      if (aColumn.View.Items(i)->GlyphClass() == keptClass && aColumn.View.Items(i)->Glyph() == keptGlyph) current = i;
  // A kept item that the new filter drops falls back to the first row. With three items left the
  // current row becomes 0; with an empty view it stays -1 and SetCurrentRow does nothing.
  if (current < 0 && aColumn.View.Count() > 0) current = 0;
  aColumn.SetCurrentRow(current);
}

}  // namespace

// ---- pair

TKerningNewPairForm::TKerningNewPairForm(QWidget* aOwner, TFontContainer* aFontContainer,
                                         TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookupSub* aSub)
    : TBVBaseForm(aOwner),
      fFontContainer(aFontContainer),
      fFeatureSet(aFeatureSet),
      fSub(aSub),
      fTempGroup(std::make_unique<TGlyphClass>(nullptr, TGlyphClassSource::gcsSingle)) {
  setObjectName(QStringLiteral("TKerningNewPairForm"));
  setWindowTitle(QStringLiteral("New Pair Adjustment"));
  SetupFormFontAndColor(this);
  auto* layout = new QVBoxLayout(this);
  auto* columns = new QHBoxLayout();
  layout->addLayout(columns, 1);
  MakeColumn(fLeft, this, columns, true, false);
  MakeColumn(fRight, this, columns, false, false);
  // The handlers are connected before lblInformation and btnOK exist. Validate returns early while
  // btnOK is null, and the lists stay unfilled until Initialize.
  BuildColumn(fLeft, this, true);
  BuildColumn(fRight, this, false);
  lblInformation = new QLabel(this);
  lblInformation->setObjectName(QStringLiteral("lblInformation"));
  layout->addWidget(lblInformation);
  const TDialogButtonRow row = AddDialogButtonRow(this, kPairHelpTopic);
  btnOK = row.OK;
  layout->addWidget(row.Box);
  AfterConstruction();
}

TKerningNewPairForm::~TKerningNewPairForm() = default;

void TKerningNewPairForm::BuildColumn(TPickerColumn& aColumn, QWidget*, bool) {
  // Sets a column up only once; a second pass would connect each handler twice.
  if (!aColumn.List || aColumn.Painter) return;
  aColumn.Painter = std::make_unique<TListBoxGlyphPainterSingleGroup>(aColumn.List, fFontContainer,
                                                                      fFontContainer->FontMasters().DefaultMaster());
  // The painter callback and the handlers keep this pointer, so the column must live as long as
  // the form, as the members fLeft and fRight do.
  TPickerColumn* column = &aColumn;
  aColumn.Painter->OnGetSingleGroup = [this, column](int aIndex, TGlyphClass*& aGroup) {
    return RowClass(column->View, fTempGroup.get(), aIndex, aGroup);
  };
  connect(aColumn.Filter, &QLineEdit::textChanged, this, [this, column] { Rebuild(*column, true); });
  connect(aColumn.Kind, &QComboBox::currentIndexChanged, this, [this, column] { Rebuild(*column, true); });
  connect(aColumn.GlyphType, &QComboBox::currentIndexChanged, this, [this, column] { Rebuild(*column, true); });
  connect(aColumn.List, &QAbstractItemView::clicked, this, [this] {
    RefreshLabels();
    Validate();
  });
}

// Decides between the two uses of the dialog by the type of the lookup subtable. A null fSub
// counts as positioning.
bool TKerningNewPairForm::Substitution() const { return dynamic_cast<TAbstractGSUBSimpleLookupSub*>(fSub) != nullptr; }

void TKerningNewPairForm::Rebuild(TPickerColumn& aColumn, bool aKeepSelection) {
  RebuildView(aColumn, fFontContainer, fFeatureSet, false, aKeepSelection);
  RefreshLabels();
  Validate();
}

// Also brings the name boxes up to date, so it has to run after each change of a current row.
void TKerningNewPairForm::RefreshLabels() {
  if (!fLeft.Label || !fRight.Label) return;
  if (Substitution()) {
    fLeft.Label->setText(DesignerText("KerningNewPair.InputLabel"));
    fRight.Label->setText(DesignerText("KerningNewPair.OutputLabel"));
  } else {
    // In right-to-left text the right column holds the first glyph, so the captions change places.
    // GetLeftSelected and GetRightSelected swap under the same condition and must stay in step
    // with this.
    const bool rtl = TextDirection == TTextDirection::tdRightToLeft;
    fLeft.Label->setText(DesignerText(rtl ? "KerningNewPair.SecondLabel" : "KerningNewPair.FirstLabel"));
    fRight.Label->setText(DesignerText(rtl ? "KerningNewPair.FirstLabel" : "KerningNewPair.SecondLabel"));
  }
  for (TPickerColumn* column : {&fLeft, &fRight}) {
    const TKernListBoxItem* item = column->Current();
    column->Name->setText(item ? item->Name() : QString());
  }
}

// Returns the logically first item, not always the one in the left column. With A current on the
// left and B on the right, right-to-left positioning gives B here and A from GetRightSelected; a
// substitution is never swapped.
TKernListBoxItem* TKerningNewPairForm::GetLeftSelected() const {
  const bool swap = !Substitution() && TextDirection == TTextDirection::tdRightToLeft;
  return swap ? fRight.Current() : fLeft.Current();
}

TKernListBoxItem* TKerningNewPairForm::GetRightSelected() const {
  const bool swap = !Substitution() && TextDirection == TTextDirection::tdRightToLeft;
  return swap ? fLeft.Current() : fRight.Current();
}

// Looks classes up without creating any, so it can run on each click and filter change.
bool TKerningNewPairForm::SelectionExists() const {
  TGlyphClass* first = ExistingClass(GetLeftSelected(), fFeatureSet);
  TGlyphClass* second = ExistingClass(GetRightSelected(), fFeatureSet);
  // A glyph without a class of its own makes the choice new.
  if (!first || !second) return false;
  if (auto* pairs = dynamic_cast<TGPOSPairLookupSub*>(fSub)) return pairs->PairExists(first, second);
  if (auto* simple = dynamic_cast<TAbstractGSUBSimpleLookupSub*>(fSub)) {
    // A local item that only carries the two classes into InputExists; it is not put into the
    // subtable's list.
    TGSUBSimpleItem probe(fFeatureSet);
    probe.Input().Add(first);
    probe.Output().Add(second);
    return simple->Items().InputExists(&probe);
  }
  // With no subtable, or one of another type, nothing counts as a duplicate and OK stays
  // available.
  return false;
}

// OK needs a current row in both columns and a pair that isn't there yet. The message appears only
// for an existing pair; an empty column just disables OK.
void TKerningNewPairForm::Validate() {
  if (!btnOK) return;
  if (!fLeft.Current() || !fRight.Current()) {
    btnOK->setEnabled(false);
    lblInformation->clear();
  } else if (SelectionExists()) {
    btnOK->setEnabled(false);
    lblInformation->setText(DesignerText("KerningNewPair.SelectionExists"));
  } else {
    btnOK->setEnabled(true);
    lblInformation->clear();
  }
}

void TKerningNewPairForm::Initialize() {
  const TAppSettings& s = AppSettings();
  // Holds back the change signals until the function ends. Otherwise each of the four assignments
  // could rebuild a column from settings that are only half loaded.
  const QSignalBlocker b1(fLeft.Kind), b2(fLeft.Filter), b3(fRight.Kind), b4(fRight.Filter);
  fLeft.Kind->setCurrentIndex(s.OpenTypeDesignerPairKindFirst);
  fLeft.Filter->setText(s.OpenTypeDesignerPairFilterFirst);
  fRight.Kind->setCurrentIndex(s.OpenTypeDesignerPairKindSecond);
  fRight.Filter->setText(s.OpenTypeDesignerPairFilterSecond);
  if (Substitution()) setWindowTitle(DesignerText("KerningNewPair.SubstitutionCaption"));
  RebuildView(fLeft, fFontContainer, fFeatureSet, false, false);
  RebuildView(fRight, fFontContainer, fFeatureSet, false, false);
  // Runs after the views are built, because the rows are looked up in them. The active pair then
  // replaces the first-row default.
  if (ActiveGPOSPair && ActiveGPOSPair->Pair()) {
    fLeft.SetCurrentRow(fLeft.View.IndexOfClass(ActiveGPOSPair->GroupLeft()));
    fRight.SetCurrentRow(fRight.View.IndexOfClass(ActiveGPOSPair->GroupRight()));
  }
  if (ActiveGSUBSimple && ActiveGSUBSimple->SelectedItem()) {
    TGSUBSimpleItem* item = ActiveGSUBSimple->SelectedItem();
    // Only the first input and first output class are preselected. The counts are checked because
    // First needs an entry; an empty side keeps its row.
    if (item->Input().Count() > 0) fLeft.SetCurrentRow(fLeft.View.IndexOfClass(item->Input().First()));
    if (item->Output().Count() > 0) fRight.SetCurrentRow(fRight.View.IndexOfClass(item->Output().First()));
  }
  RefreshLabels();
  Validate();
}

// Stores by column on the screen, without the right-to-left swap, just as Initialize reads it. The
// glyph type is not stored.
void TKerningNewPairForm::Finalize() {
  TAppSettings& s = AppSettings();
  s.OpenTypeDesignerPairKindFirst = fLeft.Kind->currentIndex();
  s.OpenTypeDesignerPairFilterFirst = fLeft.Filter->text();
  s.OpenTypeDesignerPairKindSecond = fRight.Kind->currentIndex();
  s.OpenTypeDesignerPairFilterSecond = fRight.Filter->text();
}

// ---- single

TKerningNewSingleForm::TKerningNewSingleForm(QWidget* aOwner, TFontContainer* aFontContainer,
                                             TOpenTypeFeatureSet* aFeatureSet)
    : TBVBaseForm(aOwner),
      fFontContainer(aFontContainer),
      fFeatureSet(aFeatureSet),
      fTempGroup(std::make_unique<TGlyphClass>(nullptr, TGlyphClassSource::gcsSingle)) {
  setObjectName(QStringLiteral("TKerningNewSingleForm"));
  setWindowTitle(QStringLiteral("New Single Adjustment"));
  SetupFormFontAndColor(this);
  auto* layout = new QVBoxLayout(this);
  auto* columns = new QHBoxLayout();
  layout->addLayout(columns, 1);
  MakeColumn(fColumn, this, columns, true, true);
  fColumn.Label->hide();
  {
    const QSignalBlocker block(fColumn.GlyphType);
    // No type is chosen at first, which TypeOfRow reads as all types, until SetGlyphType or the
    // user picks one.
    fColumn.GlyphType->setCurrentIndex(-1);
  }
  fColumn.Painter = std::make_unique<TListBoxGlyphPainterSingleGroup>(fColumn.List, fFontContainer,
                                                                      fFontContainer->FontMasters().DefaultMaster());
  fColumn.Painter->OnGetSingleGroup = [this](int aIndex, TGlyphClass*& aGroup) {
    return RowClass(fColumn.View, fTempGroup.get(), aIndex, aGroup);
  };
  connect(fColumn.Filter, &QLineEdit::textChanged, this, [this] { Rebuild(true); });
  connect(fColumn.Kind, &QComboBox::currentIndexChanged, this, [this] { Rebuild(true); });
  connect(fColumn.GlyphType, &QComboBox::currentIndexChanged, this, [this] { Rebuild(true); });
  // Goes through done like OK, so a double click meets the same checks.
  connect(fColumn.List, &QAbstractItemView::doubleClicked, this, [this] { done(QDialog::Accepted); });
  const TDialogButtonRow row = AddDialogButtonRow(this, kSingleHelpTopic);
  btnOK = row.OK;
  layout->addWidget(row.Box);
  AfterConstruction();
}

TKerningNewSingleForm::~TKerningNewSingleForm() = default;

// The signal is blocked, so the list is not rebuilt here. Call it before Initialize, whose rebuild
// then applies the type.
void TKerningNewSingleForm::SetGlyphType(TFilterGlyphType aGlyphType) {
  const QSignalBlocker block(fColumn.GlyphType);
  fColumn.GlyphType->setCurrentIndex(int(aGlyphType));
}

void TKerningNewSingleForm::Rebuild(bool aKeepSelection) {
  RebuildView(fColumn, fFontContainer, fFeatureSet, fAllowClass0, aKeepSelection);
}

void TKerningNewSingleForm::Initialize(TKerningNewSingleFormStyle aStyle, bool aAllowMulti, bool aAllowClass0) {
  const TAppSettings& s = AppSettings();
  {
    const QSignalBlocker b1(fColumn.Kind), b2(fColumn.Filter);
    fColumn.Kind->setCurrentIndex(s.OpenTypeDesignerSingleKind);
    fColumn.Filter->setText(s.OpenTypeDesignerSingleFilter);
  }
  // Must be set before the Rebuild below, which passes it on to the view.
  fAllowClass0 = aAllowClass0;
  fStyle = aStyle;
  if (aStyle == TKerningNewSingleFormStyle::knsfItemSelect) setWindowTitle(DesignerText("KerningNewSingle.SelectCaption"));
  // Extended selection lets several rows be marked, but GetSelected still returns just the current
  // one.
  fColumn.List->setSelectionMode(aAllowMulti ? QAbstractItemView::ExtendedSelection
                                             : QAbstractItemView::SingleSelection);
  Rebuild(false);
}

void TKerningNewSingleForm::Finalize() {
  TAppSettings& s = AppSettings();
  s.OpenTypeDesignerSingleKind = fColumn.Kind->currentIndex();
  s.OpenTypeDesignerSingleFilter = fColumn.Filter->text();
}

// Searches the view as it is filtered now, so it belongs after Initialize. A null class leaves the
// current row alone.
void TKerningNewSingleForm::SetSelected(TGlyphClass* aItem) {
  if (aItem) fColumn.SetCurrentRow(fColumn.View.IndexOfClass(aItem));
}

TKernListBoxItem* TKerningNewSingleForm::GetSelected() const { return fColumn.Current(); }

// Checks the choice before the dialog may close with OK. Each error returns ahead of the base
// call, so the dialog isn't closed by it; cancelling skips the checks.
void TKerningNewSingleForm::done(int aResult) {
  if (aResult == QDialog::Accepted) {
    const TKernListBoxItem* item = GetSelected();
    if (!item) return DesignerError(DesignerText("KerningNewSingle.NoItemSelected"));
    // A glyph without a class of its own can't be in a subtable yet, so it passes. Otherwise each
    // subtable that is set is searched: single items, marks, then bases.
    if (TGlyphClass* glyphClass = ExistingClass(item, fFeatureSet)) {
      if (fSubSingle && fSubSingle->ItemExists(glyphClass))
        return DesignerError(DesignerText("KerningNewSingle.DuplicateItem"));
      if (fSubMark && fSubMark->Mark().Contains(glyphClass))
        return DesignerError(DesignerText("KerningNewSingle.DuplicateMark"));
      if (fSubBase && fSubBase->Base().Contains(glyphClass))
        return DesignerError(DesignerText("KerningNewSingle.DuplicateBase"));
    }
  }
  TBVBaseForm::done(aResult);
}

}  // namespace qm
