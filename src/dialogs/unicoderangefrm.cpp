/*
 * Edits 128 flags, held as four 32-bit words, through a list of check boxes. Initialize needs
 * OS2Version and UnicodeRanges to be set already: it builds one row per bit and then ticks the
 * rows. Each item carries its bit number as data, so sorting the rows does not lose track of which
 * bit a tick belongs to. The form writes the ticks back to UnicodeRanges only on OK; Cancel and
 * Escape leave the caller's value as it was.
 */
#include "dialogs/unicoderangefrm.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "fontdata/fontdata.geometry.h"
#include "foundation/gui/forms.buttonrow.h"
#include "foundation/gui/forms.help.h"
#include "foundation/ravl.system.h"
#include "platform/widgets/messagedialog.h"

namespace qm {

namespace {

const char* const kReserved = "Reserved for Unicode SubRanges";
constexpr int kRangeBits = 128;

// Callers check the range first, because the last case takes every bit from 96 up. Bit 70 gives 70
// / 32 = 2, so Range3, and the caller then uses position 70 % 32 = 6.
uint32_t& Word(TUnicodeRanges& r, int aBit) {
  switch (aBit / 32) {
    case 0: return r.Range1;
    case 1: return r.Range2;
    case 2: return r.Range3;
    default: return r.Range4;
  }
}

}  // namespace

bool UnicodeRangeBit(const TUnicodeRanges& aRanges, int aBit) {
  if (aBit < 0 || aBit >= kRangeBits) return false;
  // The cast only lets reading share Word with writing; nothing is changed here.
  return IsBitSet(Word(const_cast<TUnicodeRanges&>(aRanges), aBit), aBit % 32);
}

void SetUnicodeRangeBit(TUnicodeRanges& aRanges, int aBit, bool aOn) {
  // ItemBit's -1 for a missing row ends here without effect.
  if (aBit < 0 || aBit >= kRangeBits) return;
  uint32_t& word = Word(aRanges, aBit);
  word = ChangeBit(word, aBit % 32, aOn);
}

TUnicodeRangeForm::TUnicodeRangeForm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("TUnicodeRangeForm"));
  setWindowTitle(QStringLiteral("Unicode Range Settings"));
  setModal(true);

  pnlMain = new QWidget(this);
  pnlMain->setObjectName(QStringLiteral("pnlMain"));
  clbRanges = new QListWidget(pnlMain);
  clbRanges->setObjectName(QStringLiteral("clbRanges"));
  auto* mainLayout = new QVBoxLayout(pnlMain);
  mainLayout->setContentsMargins(0, 0, 0, 0);
  mainLayout->addWidget(clbRanges);

  const TDialogButtonRow row = AddDialogButtonRowWithHelp(this, [this] { btnHelpClick(); });
  btnOK = row.OK;
  btnCancel = row.Cancel;
  btnHelp = row.Help;
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(pnlMain, 1);
  layout->addWidget(row.Box);

  SetupFormFontAndColor(this);
  resize(ScaleByPPI(480, FormPPI(this)), ScaleByPPI(420, FormPPI(this)));

  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  AfterConstruction();
}

void TUnicodeRangeForm::Initialize(bool aSort) {
  ShowRangeNames(aSort);
  ShowRangeBits();
  if (clbRanges->count() > 0) clbRanges->setCurrentRow(0);
}

void TUnicodeRangeForm::ShowRangeNames(bool aSort) {
  std::vector<std::pair<QString, int>> items;
  items.reserve(kRangeBits);
  // Each bit gets a row, named or not, so that unnamed bits can also be seen and edited.
  for (int bit = 0; bit < kRangeBits; ++bit) items.emplace_back(QString::fromLatin1(kReserved), bit);
  // Version 0 (and anything below) names no bits.
  if (OS2Version > 0)
    for (const TUnicodeRangesEntry& e : UnicodeRangesForVersion(OS2Version))
      if (e.Bit < kRangeBits) items[e.Bit].first = QString::fromUtf8(e.Description);
  // The unnamed rows share one text, and the stable sort keeps them in bit order among themselves.
  if (aSort)
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
      return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
  clbRanges->clear();
  for (const auto& [text, bit] : items) {
    auto* item = new QListWidgetItem(text, clbRanges);
    item->setData(Qt::UserRole, bit);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
  }
}

void TUnicodeRangeForm::ShowRangeBits() {
  for (int row = 0; row < clbRanges->count(); ++row)
    clbRanges->item(row)->setCheckState(UnicodeRangeBit(UnicodeRanges, ItemBit(row)) ? Qt::Checked : Qt::Unchecked);
}

int TUnicodeRangeForm::ItemBit(int aRow) const {
  const QListWidgetItem* item = clbRanges->item(aRow);
  return item ? item->data(Qt::UserRole).toInt() : -1;
}

void TUnicodeRangeForm::btnOKClick() {
  // Clear ticks are written as well as set ones, so the four words end up exactly as the list
  // shows.
  for (int row = 0; row < clbRanges->count(); ++row)
    SetUnicodeRangeBit(UnicodeRanges, ItemBit(row), clbRanges->item(row)->checkState() == Qt::Checked);
  done(static_cast<int>(TModalResult::mrOk));
}

void TUnicodeRangeForm::reject() { done(static_cast<int>(TModalResult::mrCancel)); }

void TUnicodeRangeForm::btnHelpClick() {
  ShowHelp(OnHelp, HelpContext);
}

}  // namespace qm
