/*
 * Builds the two anchor dialogs and runs them for the font manager's anchor commands. AddAnchor
 * and EditAnchor create a form on the stack, fill it through Initialize, show it through Run or
 * exec and hand the values back only on OK. In the add form, UpdateControls derives captions,
 * visibility and limits from the selected class, the glyph and the type buttons. done builds on
 * that state: it takes the component from the group's visibility and refuses to close on an anchor
 * that exists.
 */
#include "uicommon/anchordialogs.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "document/glyphcontainer.h"
#include "foundation/gui/utils.dialogs.h"
#include "layout/featureset.h"
#include "outline/glyphanchors.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// An anchor holds 16-bit coordinates.
QSpinBox* CoordinateBox(const char* aName, QWidget* aParent) {
  auto* box = new QSpinBox(aParent);
  box->setObjectName(QString::fromLatin1(aName));
  // setValue clamps to this range, so a position of 40000 appears as 32767, and OK returns the
  // clamped number.
  box->setRange(-32768, 32767);
  return box;
}

// The anchor's X and Y, as both dialogs show them.
QGroupBox* ValueGroup(QWidget* aParent, QSpinBox*& aX, QSpinBox*& aY) {
  auto* value = new QGroupBox(QStringLiteral(" Value "), aParent);
  auto* valueLayout = new QGridLayout(value);
  aX = CoordinateBox("seXValue", value);
  aY = CoordinateBox("seYValue", value);
  valueLayout->addWidget(new QLabel(QStringLiteral("X"), value), 0, 0);
  valueLayout->addWidget(aX, 0, 1);
  valueLayout->addWidget(new QLabel(QStringLiteral("Y"), value), 1, 0);
  valueLayout->addWidget(aY, 1, 1);
  return value;
}

// The buttons end in QDialog::accept and reject, which both go through the virtual done. A form
// that overrides done, such as TFormAddAnchor, can therefore still stay open after a click on OK.
void AddOkCancel(QDialog* aForm, QBoxLayout* aLayout, QPushButton*& aOK, QPushButton*& aCancel, const QString& aOkText,
                 const QString& aCancelText) {
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  aOK = new QPushButton(aOkText, aForm);
  aOK->setObjectName(QStringLiteral("btnOK"));
  aOK->setDefault(true);
  aCancel = new QPushButton(aCancelText, aForm);
  aCancel->setObjectName(QStringLiteral("btnCancel"));
  buttons->addWidget(aOK);
  buttons->addWidget(aCancel);
  aLayout->addLayout(buttons);
  QObject::connect(aOK, &QPushButton::clicked, aForm, &QDialog::accept);
  QObject::connect(aCancel, &QPushButton::clicked, aForm, &QDialog::reject);
}

}  // namespace

// ---- Add Anchor

TFormAddAnchor::TFormAddAnchor(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("FormAddAnchor"));
  setWindowTitle(QStringLiteral("Add Anchor"));
  SetupFormFontAndColor(this);
  auto* layout = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  lbClasses = new QListWidget(this);
  lbClasses->setObjectName(QStringLiteral("lbClasses"));
  top->addWidget(lbClasses, 1);
  auto* side = new QVBoxLayout;
  rgAnchorType = new QGroupBox(QStringLiteral(" Type "), this);
  rgAnchorType->setObjectName(QStringLiteral("rgAnchorType"));
  auto* typeLayout = new QVBoxLayout(rgAnchorType);
  rbTypeFirst = new QRadioButton(QStringLiteral("Base"), rgAnchorType);
  rbTypeSecond = new QRadioButton(QStringLiteral("Mark"), rgAnchorType);
  rbTypeFirst->setChecked(true);
  typeLayout->addWidget(rbTypeFirst);
  typeLayout->addWidget(rbTypeSecond);
  side->addWidget(rgAnchorType);
  side->addWidget(ValueGroup(this, seXValue, seYValue));
  gbLigature = new QGroupBox(QStringLiteral(" Component "), this);
  gbLigature->setObjectName(QStringLiteral("gbLigature"));
  auto* ligatureLayout = new QVBoxLayout(gbLigature);
  seLigatureComponentIndex = new QSpinBox(gbLigature);
  seLigatureComponentIndex->setObjectName(QStringLiteral("seLigatureComponentIndex"));
  ligatureLayout->addWidget(seLigatureComponentIndex);
  side->addWidget(gbLigature);
  side->addStretch(1);
  top->addLayout(side);
  layout->addLayout(top);
  lblInfo = new QLabel(QStringLiteral("Anchors are used with specific OpenType layout features. Click Help, or see "
                                      "the manual for more information."),
                       this);
  lblInfo->setObjectName(QStringLiteral("lblInfo"));
  lblInfo->setWordWrap(true);
  layout->addWidget(lblInfo);
  AddOkCancel(this, layout, btnOK, btnCancel, QStringLiteral("OK"), QStringLiteral("Cancel"));
  connect(lbClasses, &QListWidget::currentRowChanged, this, [this] { UpdateControls(); });
  // The two radio buttons share a parent and exclude each other, so a change of either one toggles
  // the first, and one connection covers both.
  connect(rbTypeFirst, &QRadioButton::toggled, this, [this] { UpdateControls(); });
  // With no class in the list yet, this first call leaves OK disabled and the component group
  // hidden. It uses btnOK, so it has to follow AddOkCancel.
  UpdateControls();
}

void TFormAddAnchor::Initialize(TOpenTypeFeatureSet& aFeatureSet, TGlyphContainer* aGlyph, TFontMaster* aFontMaster,
                                const TPoint& aPos, TVarAnchorSetList* aSmartAnchors) {
  // Only pointers are kept, so what they point to has to outlive the form's use. They are set
  // before the list is refilled, because clear and setCurrentRow can fire currentRowChanged, and
  // UpdateControls then reads fGlyph.
  fFeatureSet = &aFeatureSet;
  fGlyph = aGlyph;
  fFontMaster = aFontMaster;
  fSmartAnchors = aSmartAnchors;
  lbClasses->clear();
  TAnchorClassList& classes = aFeatureSet.AnchorClasses();
  auto add = [this](TAnchorClass* aClass) {
    auto* item = new QListWidgetItem(aClass->Name(), lbClasses);
    // The item carries the class's address as an integer, which SelectedClass turns back into a
    // pointer. Names are only for display, so two classes of the same name stay distinct.
    item->setData(Qt::UserRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(aClass)));
  };
  add(&classes.EntryExitClass());
  for (TAnchorClass* anchorClass : classes) add(anchorClass);
  lbClasses->setCurrentRow(0);
  seXValue->setValue(aPos.X);
  seYValue->setValue(aPos.Y);
  lblInfo->setVisible(lbClasses->count() == 1);
  UpdateControls();
}

TAnchorClass* TFormAddAnchor::SelectedClass() const {
  const QListWidgetItem* item = lbClasses->currentItem();
  return item ? reinterpret_cast<TAnchorClass*>(item->data(Qt::UserRole).value<quintptr>()) : nullptr;
}

// True for the second button whatever its caption: with a cursive class it reads Entry, so true
// then stands for the entry anchor and false for the exit anchor.
bool TFormAddAnchor::IsMark() const { return rbTypeSecond->isChecked(); }
int32_t TFormAddAnchor::ValueX() const { return seXValue->value(); }
int32_t TFormAddAnchor::ValueY() const { return seYValue->value(); }

void TFormAddAnchor::UpdateControls() {
  const TAnchorClass* selected = SelectedClass();
  btnOK->setEnabled(selected != nullptr);
  const bool cursive = selected != nullptr && selected->IsCursive();
  rbTypeFirst->setText(cursive ? QStringLiteral("Exit") : QStringLiteral("Base"));
  rbTypeSecond->setText(cursive ? QStringLiteral("Entry") : QStringLiteral("Mark"));
  const bool ligature = fGlyph != nullptr && fGlyph->OTTypeUsed() == TGlyphOpenTypeType::gotLigature;
  // A component can be chosen only for the base side of a non-cursive class on a ligature glyph.
  // done reads this choice back with isHidden, which does not depend on the form itself being on
  // screen, and uses component 0 when the group is hidden.
  gbLigature->setVisible(selected != nullptr && !cursive && ligature && rbTypeFirst->isChecked());
  // Components count from 0: a ligature of three allows 0 to 2. The max keeps the limit at 0 when
  // the glyph reports no components.
  seLigatureComponentIndex->setMaximum(fGlyph != nullptr ? std::max(0, fGlyph->LigaCompCountUsed() - 1) : 0);
}

// Looks in one place only: in the smart anchor sets if they were given, otherwise in the feature
// set's anchors for this glyph and master. An anchor found with IsNULL set counts as free.
// aMessage is filled in before the search, so it has meaning only when the result is true.
// fComponentIndex has to be set first, as done does.
bool TFormAddAnchor::AnchorExists(QString& aMessage) const {
  TAnchorClass* selected = SelectedClass();
  if (fSmartAnchors != nullptr) {
    aMessage = QStringLiteral("This anchor already exists on the smart layer. Please provide another anchor.");
    TVarAnchorSet* set = fSmartAnchors->FindAnchorSet(selected, IsMark());
    if (set == nullptr) return false;
    try {
      const TOTGPOSAnchor* anchor = set->FindAnchor(fComponentIndex, nullptr);
      return anchor != nullptr && !anchor->IsNULL;
    } catch (const std::exception&) {
      return false;  // beyond the set's components: nothing there yet
    }
  }
  aMessage = QStringLiteral("This anchor already exists. Please provide another anchor.");
  if (fFeatureSet == nullptr) return false;
  const TOTGPOSAnchor* anchor =
      fFeatureSet->Anchors().FindAnchor(fGlyph, selected, IsMark(), fComponentIndex, fFontMaster);
  return anchor != nullptr && !anchor->IsNULL;
}

void TFormAddAnchor::done(int aResult) {
  if (aResult == QDialog::Accepted) {
    // Returning without the base call keeps the dialog open with its entries, here and after the
    // message below. Cancel skips these checks.
    if (SelectedClass() == nullptr) return;
    // A component only where the group offers one: a mark or a plain base has none.
    fComponentIndex = gbLigature->isHidden() ? 0 : std::max(0, seLigatureComponentIndex->value());
    QString message;
    if (AnchorExists(message)) {
      LocalizedMessageDlg(message, TMsgDlgType::mtError, Buttons({TMsgDlgBtn::mbOK}), 0);
      return;
    }
  }
  TBVBaseForm::done(aResult);
}

// ---- Edit Anchor

TFormEditAnchor::TFormEditAnchor(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("FormEditAnchor"));
  setWindowTitle(QStringLiteral("Edit Anchor"));
  SetupFormFontAndColor(this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(ValueGroup(this, seXValue, seYValue));
  AddOkCancel(this, layout, btnOK, btnCancel, QStringLiteral("&OK"), QStringLiteral("&Cancel"));
}

void TFormEditAnchor::Initialize(int32_t aX, int32_t aY) {
  seXValue->setValue(aX);
  seYValue->setValue(aY);
}

int32_t TFormEditAnchor::ValueX() const { return seXValue->value(); }
int32_t TFormEditAnchor::ValueY() const { return seYValue->value(); }

// ---- the request

TAnchorDialogs& TAnchorDialogs::Instance() {
  static TAnchorDialogs instance;
  return instance;
}

bool TAnchorDialogs::AddAnchor(TOpenTypeFeatureSet& aFeatureSet, TGlyphContainer* aGlyph, TFontMaster* aMaster,
                               const TPoint& aPosition, TVarAnchorSetList* aSmartAnchors, TAddAnchorChoice& aChoice) {
  TFormAddAnchor form(QApplication::activeWindow());
  form.Initialize(aFeatureSet, aGlyph, aMaster, aPosition, aSmartAnchors);
  if (!(Run ? Run(form) : form.exec() == QDialog::Accepted)) return false;
  form.Finalize();
  // The class pointer comes from the feature set's list, not from the form, so it does not depend
  // on the form, which is destroyed on return. ComponentIndex is what done last stored.
  aChoice.SelectedClass = form.SelectedClass();
  aChoice.IsMark = form.IsMark();
  aChoice.ValueX = form.ValueX();
  aChoice.ValueY = form.ValueY();
  aChoice.ComponentIndex = form.ComponentIndex();
  return true;
}

bool TAnchorDialogs::EditAnchor(int32_t& aX, int32_t& aY) {
  TFormEditAnchor form(QApplication::activeWindow());
  form.Initialize(aX, aY);
  if (!(Run ? Run(form) : form.exec() == QDialog::Accepted)) return false;
  form.Finalize();
  aX = form.ValueX();
  aY = form.ValueY();
  return true;
}

}  // namespace qm
