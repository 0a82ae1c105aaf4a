// The guideline dialogs.
#include "uicommon/guidelinedialogs.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

#include "document/guidelinesettings.h"
#include "foundation/gui/forms.buttonrow.h"
#include "uicommon/colorbutton.h"
#include "uicommon/controlgroups.h"

namespace qm {

namespace {

// A spin box clamps what it is given to its range, so a point at 40000 appears as 32767, and
// Finalize then reads 32767 back.
constexpr int kCoordinateLimit = 32767;

QSpinBox* CoordinateBox(QWidget* aParent, const char* aName) {
  auto* box = new QSpinBox(aParent);
  box->setObjectName(QString::fromLatin1(aName));
  box->setRange(-kCoordinateLimit, kCoordinateLimit);
  return box;
}

// nearbyint follows the current rounding mode, by default ties to even: 2.5 gives 2 and 3.5 gives
// 4.
int NearestInt(double aValue) { return static_cast<int>(std::nearbyint(aValue)); }

}  // namespace

// Starts from the struct's defaults, which are also the answer for null. Each case fills the
// fields its kind uses and leaves the others at their defaults.
TGuidelineValues TGuidelineValues::Of(const TGuideline* aGuideline) {
  TGuidelineValues v;
  if (aGuideline == nullptr) return v;
  switch (aGuideline->GuideType()) {
    // The kind is not set here, since TheGuideType already defaults to gtHorizontal.
    case TGuideType::gtHorizontal:
      v.Point1.Y = static_cast<const TGuidelineHorizontal*>(aGuideline)->YValue();
      break;
    case TGuideType::gtVertical:
      v.TheGuideType = TGuideType::gtVertical;
      v.Point1.X = static_cast<const TGuidelineVertical*>(aGuideline)->XValue();
      break;
    // Both diagonal kinds share one class, so this branch copies the kind as well, with both
    // points and the angle whichever of them the kind is edited by.
    default: {
      const auto* d = static_cast<const TGuidelineDiagonal*>(aGuideline);
      v.TheGuideType = d->GuideType();
      v.Point1 = d->Point1();
      v.Point2 = d->Point2();
      v.Angle = d->Angle();
      break;
    }
  }
  return v;
}

// An edit is a removal plus an addition, so a horizontal guideline can become a vertical one,
// which lives in another collection. aValues must not refer to data inside aOld, because the old
// guideline is removed before the values are read. A caller that keeps aOld elsewhere, as a list
// item does, has to drop that pointer.
TGuideline* ReplaceGuideline(TGuideLineSettings& aSettings, TGuideline* aOld, const TGuidelineValues& aValues) {
  if (aOld != nullptr) aSettings.RemoveGuideline(aOld);
  switch (aValues.TheGuideType) {
    case TGuideType::gtHorizontal:
      return aSettings.GuidelinesHorizontal().Add(aValues.Point1.Y);
    case TGuideType::gtVertical:
      return aSettings.GuidelinesVertical().Add(aValues.Point1.X);
    default:
      return aSettings.GuidelinesDiagonal().Add(aValues.Point1, aValues.Point2, aValues.Angle, aValues.TheGuideType);
  }
}

// ---- single guideline

TGuideLineModifyForm::TGuideLineModifyForm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("GuideLineModifyForm"));
  setWindowTitle(QStringLiteral("Guideline"));
  auto* layout = new QVBoxLayout(this);
  auto* types = new QGroupBox(QStringLiteral(" &Line Type "), this);
  types->setObjectName(QStringLiteral("rgLineType"));
  auto* typesLayout = new QVBoxLayout(types);
  fLineType = new QButtonGroup(this);
  const char* names[] = {"Horizontal", "Vertical", "Diagonal - angle", "Diagonal - points"};
  for (int i = 0; i < 4; ++i) {
    auto* radio = new QRadioButton(QString::fromLatin1(names[i]), types);
    // The button id doubles as the TGuideType value. Initialize, LineTypeChanged and Finalize cast
    // between the two, so the order of the names has to match the enum.
    fLineType->addButton(radio, i);
    typesLayout->addWidget(radio);
  }
  // idClicked comes from user clicks and not from setChecked, which is why Initialize calls
  // LineTypeChanged itself.
  connect(fLineType, &QButtonGroup::idClicked, this, [this](int) { LineTypeChanged(); });
  layout->addWidget(types);

  auto* position = new QGroupBox(QStringLiteral(" Line Position "), this);
  auto* form = new QFormLayout(position);
  fX1 = CoordinateBox(position, "edX1");
  fY1 = CoordinateBox(position, "edY1");
  fX2 = CoordinateBox(position, "edX2");
  fY2 = CoordinateBox(position, "edY2");
  fAngle = new QDoubleSpinBox(position);
  fAngle->setObjectName(QStringLiteral("edAngle"));
  fAngle->setRange(-360, 360);
  // The box rounds to three decimals: 12.3456 becomes 12.346, and Finalize stores that.
  fAngle->setDecimals(3);
  form->addRow(QStringLiteral("Point 1 &x"), fX1);
  form->addRow(QStringLiteral("Poin&t 1 y"), fY1);
  form->addRow(QStringLiteral("&Point 2 x"), fX2);
  form->addRow(QStringLiteral("P&oint 2 y"), fY2);
  form->addRow(QStringLiteral("&Angle"), fAngle);
  layout->addWidget(position);

  layout->addWidget(AddDialogButtonRow(this).Box);
}

// TheGuideType must be 0 to 3 here, since button() returns null for an id that no button has.
void TGuideLineModifyForm::Initialize() {
  fLineType->button(static_cast<int>(Values.TheGuideType))->setChecked(true);
  fX1->setValue(Values.Point1.X);
  fY1->setValue(Values.Point1.Y);
  fX2->setValue(Values.Point2.X);
  fY2->setValue(Values.Point2.Y);
  fAngle->setValue(Values.Angle);
  LineTypeChanged();
}

// checkedId() is -1 when no button is checked, which counts as 0, horizontal. Horizontal leaves y
// of point 1 open, vertical its x, id 2 adds the angle to point 1, and id 3 adds point 2. Disabled
// boxes keep their numbers, so switching the type back and forth loses nothing.
void TGuideLineModifyForm::LineTypeChanged() {
  const int id = std::max(0, fLineType->checkedId());
  Values.TheGuideType = static_cast<TGuideType>(id);
  fX1->setEnabled(id != 0);
  fY1->setEnabled(id != 1);
  fAngle->setEnabled(id == 2);
  fX2->setEnabled(id == 3);
  fY2->setEnabled(id == 3);
}

// Reads the disabled boxes too, so fields that the chosen kind does not use may hold numbers
// entered under another kind.
void TGuideLineModifyForm::Finalize() {
  Values.TheGuideType = static_cast<TGuideType>(std::max(0, fLineType->checkedId()));
  // The boxes hold whole numbers: the points are stored as the nearest ones.
  Values.Point1 = {NearestInt(fX1->value()), NearestInt(fY1->value())};
  Values.Point2 = {NearestInt(fX2->value()), NearestInt(fY2->value())};
  Values.Angle = fAngle->value();
}

// The form edits its own copy in Values, so the settings change in the accepted branch alone.
// After a non-null result aGuideline must not be used any more.
TGuideline* ExecuteGuidelineModifyDialog(QWidget* aOwner, TGuideLineSettings& aSettings, TGuideline* aGuideline) {
  TGuideLineModifyForm* form = TBVBaseForm::Make<TGuideLineModifyForm>(aOwner);
  form->Values = TGuidelineValues::Of(aGuideline);
  form->Initialize();
  TGuideline* result = nullptr;
  if (form->exec() == QDialog::Accepted) {
    form->Finalize();
    result = ReplaceGuideline(aSettings, aGuideline, form->Values);
  }
  delete form;
  return result;
}

// ---- settings

TGuideLinesForm::TGuideLinesForm(QWidget* aOwner, TGuideLineSettings& aSettings)
    : TBVBaseForm(aOwner), fSettings(aSettings), fGUISettings(std::make_unique<TGuideLineSettings>()) {
  setObjectName(QStringLiteral("GuideLinesForm"));
  setWindowTitle(QStringLiteral("Guidelines Settings"));
  // fSettings is a reference, so the caller's settings must outlive the form. Sorting comes after
  // the copy and touches the copy alone; Initialize then lists the guidelines in this order.
  fGUISettings->Assign(aSettings);
  fGUISettings->GuidelinesHorizontal().SortByValue();
  fGUISettings->GuidelinesVertical().SortByValue();
  fGUISettings->GuidelinesDiagonal().SortByValue();
  // A replacement for this call has to keep its contract: null for no change, otherwise a new
  // guideline already in the working copy, with the old one removed from it.
  EditOne = [this](TGuideLineSettings& aWork, TGuideline* aGuideline) {
    return ExecuteGuidelineModifyDialog(this, aWork, aGuideline);
  };

  auto* layout = new QVBoxLayout(this);
  fShow = new QCheckBox(QStringLiteral("&Show &Guidelines"), this);
  fShow->setObjectName(QStringLiteral("cbShowGuideLines"));
  // setChecked does not emit clicked, so Initialize can set the box without running ShowClicked
  // and has to enable the options itself.
  connect(fShow, &QCheckBox::clicked, this, [this] { ShowClicked(); });
  layout->addWidget(fShow);
  fOptions = new QWidget(this);
  fOptions->setObjectName(QStringLiteral("pnlGuideLinesOptions"));
  auto* options = new QVBoxLayout(fOptions);
  auto* color = new QGroupBox(QStringLiteral(" &Color "), fOptions);
  auto* colorLayout = new QHBoxLayout(color);
  fColorButton = new TSpTBXColorButton(color);
  fColorButton->setObjectName(QStringLiteral("btnColorGuideLines"));
  colorLayout->addWidget(fColorButton);
  colorLayout->addStretch(1);
  options->addWidget(color);
  fList = new QListWidget(fOptions);
  fList->setObjectName(QStringLiteral("lbGuidelines"));
  // Row changes made from code arrive here too, so UpdateButtons also runs while items are taken
  // or cleared. It reads the row and the count, not the guideline pointers in the items.
  connect(fList, &QListWidget::currentRowChanged, this, [this](int) { UpdateButtons(); });
  connect(fList, &QListWidget::itemDoubleClicked, this, [this] {
    if (fList->currentRow() >= 0) ModifyClicked();
  });
  options->addWidget(fList);
  auto* row = new QHBoxLayout();
  fNew = new QPushButton(QStringLiteral("&New..."), fOptions);
  fModify = new QPushButton(QStringLiteral("&Modify..."), fOptions);
  fDelete = new QPushButton(QStringLiteral("&Delete"), fOptions);
  fClear = new QPushButton(QStringLiteral("&Clear"), fOptions);
  fNew->setObjectName(QStringLiteral("btnNew"));
  fModify->setObjectName(QStringLiteral("btnModify"));
  fDelete->setObjectName(QStringLiteral("btnDelete"));
  fClear->setObjectName(QStringLiteral("btnClear"));
  connect(fNew, &QPushButton::clicked, this, [this] { NewClicked(); });
  connect(fModify, &QPushButton::clicked, this, [this] { ModifyClicked(); });
  connect(fDelete, &QPushButton::clicked, this, [this] { DeleteClicked(); });
  connect(fClear, &QPushButton::clicked, this, [this] { ClearClicked(); });
  for (QPushButton* b : {fNew, fModify, fDelete, fClear}) row->addWidget(b);
  options->addLayout(row);
  auto* snap = new QGroupBox(fOptions);
  snap->setObjectName(QStringLiteral("gbSnap"));
  auto* snapLayout = new QHBoxLayout(snap);
  fSnap = new QCheckBox(QStringLiteral("&Snap"), snap);
  fSnap->setObjectName(QStringLiteral("cbSnapToGuidelines"));
  fLock = new QCheckBox(QStringLiteral("&Lock"), snap);
  fLock->setObjectName(QStringLiteral("cbLockGuidelines"));
  snapLayout->addWidget(fSnap);
  snapLayout->addWidget(fLock);
  options->addWidget(snap);
  auto* style = new QGroupBox(QStringLiteral(" &Line style "), fOptions);
  auto* styleLayout = new QHBoxLayout(style);
  // The two radio buttons exclude each other because they share a parent, so no QButtonGroup is
  // needed.
  fSolid = new QRadioButton(QStringLiteral("Solid"), style);
  fSolid->setObjectName(QStringLiteral("rbLineStyleSolid"));
  fDots = new QRadioButton(QStringLiteral("Dots"), style);
  fDots->setObjectName(QStringLiteral("rbLineStyleDots"));
  styleLayout->addWidget(fSolid);
  styleLayout->addWidget(fDots);
  options->addWidget(style);
  layout->addWidget(fOptions);
  // What the dialog shows is applied before it closes.
  connect(this, &QDialog::accepted, this, [this] { Apply(); });
  layout->addWidget(AddDialogButtonRow(this).Box);
}

TGuideLinesForm::~TGuideLinesForm() = default;

// The item holds a bare pointer and does not own the guideline, so it must leave the list whenever
// its guideline leaves the working copy. A negative aRow appends; any other inserts before the
// item now at that row.
void TGuideLinesForm::AddItem(TGuideline* aGuideline, int aRow) {
  auto* item = new QListWidgetItem(aGuideline->ToString());
  item->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(aGuideline)));
  fList->insertItem(aRow < 0 ? fList->count() : aRow, item);
}

// QListWidget::item returns null for a row outside the list, so the row -1 of an empty selection
// gives null here.
TGuideline* TGuideLinesForm::ItemGuideline(int aRow) const {
  QListWidgetItem* item = fList->item(aRow);
  return item ? static_cast<TGuideline*>(item->data(Qt::UserRole).value<void*>()) : nullptr;
}

void TGuideLinesForm::Initialize() {
  TGuideLineSettings& work = *fGUISettings;
  SetColor(work.GuideColor());
  fSolid->setChecked(work.GuideLineStyle() == TGuideLineStyle::glsLine);
  fDots->setChecked(work.GuideLineStyle() == TGuideLineStyle::glsDots);
  fShow->setChecked(work.ShowGuideLines());
  fSnap->setChecked(work.SnapGuideLines());
  fLock->setChecked(work.LockGuideLines());
  // This enables the buttons along with the rest of the panel, so UpdateButtons has to run
  // afterwards to switch off those with nothing to act on. The same order holds in ShowClicked.
  SetControlsEnabled(fOptions, fShow->isChecked());
  fList->clear();
  for (int i = 0; i < work.GuidelinesHorizontal().Count(); ++i) AddItem(work.GuidelinesHorizontal().Get(i), -1);
  for (int i = 0; i < work.GuidelinesVertical().Count(); ++i) AddItem(work.GuidelinesVertical().Get(i), -1);
  for (int i = 0; i < work.GuidelinesDiagonal().Count(); ++i) AddItem(work.GuidelinesDiagonal().Get(i), -1);
  UpdateButtons();
}

void TGuideLinesForm::UpdateButtons() {
  const bool show = fShow->isChecked();
  const bool selected = fList->currentRow() >= 0;
  fModify->setEnabled(show && selected);
  fDelete->setEnabled(show && selected);
  fClear->setEnabled(show && fList->count() > 0);
  fNew->setEnabled(show);
}

void TGuideLinesForm::ShowClicked() {
  SetControlsEnabled(fOptions, fShow->isChecked());
  UpdateButtons();
}

// When EditOne returns a guideline it is already in the working copy, so just its list item is
// added. The item goes to the end whatever its kind, and is selected.
void TGuideLinesForm::NewClicked() {
  if (!EditOne) return;
  if (TGuideline* added = EditOne(*fGUISettings, nullptr)) {
    AddItem(added, -1);
    fList->setCurrentRow(fList->count() - 1);
  }
  UpdateButtons();
}

void TGuideLinesForm::ModifyClicked() {
  const int row = fList->currentRow();
  TGuideline* old = ItemGuideline(row);
  if (old == nullptr || !EditOne) return;
  if (TGuideline* added = EditOne(*fGUISettings, old)) {
    // The old guideline is gone by now and this item still holds its address, so the item is
    // replaced, not relabelled. takeItem hands the item over to the caller, hence the delete. The
    // new item takes the same row even if the kind has changed.
    delete fList->takeItem(row);
    AddItem(added, row);
    fList->setCurrentRow(row);
  }
  UpdateButtons();
}

void TGuideLinesForm::DeleteClicked() {
  const int row = fList->currentRow();
  TGuideline* old = ItemGuideline(row);
  if (old == nullptr) return;
  fGUISettings->RemoveGuideline(old);
  delete fList->takeItem(row);
  // Keeps a selection near the deleted row so that Delete can be pressed repeatedly. Of three
  // items, deleting row 0 selects the new row 0, deleting row 2 selects row 1, and deleting the
  // last remaining item selects nothing.
  if (row < fList->count())
    fList->setCurrentRow(row);
  else if (row > 0)
    fList->setCurrentRow(row - 1);
  else
    fList->setCurrentRow(-1);
  UpdateButtons();
}

// Empties the working copy alone; the caller's guidelines remain until OK. The list has to be
// cleared with it, as its items point to the removed guidelines.
void TGuideLinesForm::ClearClicked() {
  fGUISettings->GuidelinesHorizontal().Clear();
  fGUISettings->GuidelinesVertical().Clear();
  fGUISettings->GuidelinesDiagonal().Clear();
  fList->clear();
  UpdateButtons();
}

TColor TGuideLinesForm::Color() const { return fColorButton->ColorActive(); }

void TGuideLinesForm::SetColor(TColor aColor) { fColorButton->SetColorActive(aColor); }

// The guidelines themselves were edited in the working copy all along, so just the switches, style
// and colour are read from the widgets before the whole copy is assigned. Cancel never gets here.
void TGuideLinesForm::Apply() {
  TGuideLineSettings& work = *fGUISettings;
  work.SetShowGuideLines(fShow->isChecked());
  work.SetSnapGuideLines(fSnap->isChecked());
  work.SetLockGuideLines(fLock->isChecked());
  work.SetGuideLineStyle(fSolid->isChecked() ? TGuideLineStyle::glsLine : TGuideLineStyle::glsDots);
  work.SetGuideColor(Color());
  fSettings.Assign(work);
}


// Initialize has to run before exec, since the constructor leaves the list and switches unfilled.
// Apply has already run through the accepted signal when exec returns, so the form can be deleted
// at once.
bool ExecuteGuideLinesForm(QWidget* aOwner, TGuideLineSettings& aSettings) {
  TGuideLinesForm* form = TBVBaseForm::Make<TGuideLinesForm>(aOwner, aSettings);
  form->Initialize();
  const bool ok = form->exec() == QDialog::Accepted;
  delete form;
  return ok;
}

}  // namespace qm
