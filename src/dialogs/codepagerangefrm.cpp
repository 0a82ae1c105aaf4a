/*
 * Shows the 64 code-page bits of two 32-bit words as a checkable list and writes the ticks back on
 * OK. Initialize builds the rows from CodePageRanges and stores the bit number in each item, so a
 * row's position carries no meaning and the list may be sorted. ItemBit reads that number back,
 * and btnOKClick passes it to SetCodePageRangeBit. The caller must set CodePageRanges before
 * Initialize, because later changes to it do not reach the list.
 */
#include "dialogs/codepagerangefrm.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "fontdata/fontdata.geometry.h"
#include "foundation/gui/forms.buttonrow.h"
#include "foundation/ravl.system.h"
#include "platform/widgets/messagedialog.h"

namespace qm {

namespace {

// Also the loop bound over CodePageRangeNames, which must hold at least this many entries.
constexpr int kCodePageBits = 64;

}  // namespace

bool CodePageRangeBit(const TCodePageRanges& aRanges, int aBit) {
  if (aBit < 0 || aBit >= kCodePageBits) return false;
  // Bit 37, for example, is bit 5 of Range2.
  return IsBitSet(aBit < 32 ? aRanges.Range1 : aRanges.Range2, aBit % 32);
}

void SetCodePageRangeBit(TCodePageRanges& aRanges, int aBit, bool aOn) {
  if (aBit < 0 || aBit >= kCodePageBits) return;
  uint32_t& word = aBit < 32 ? aRanges.Range1 : aRanges.Range2;
  word = ChangeBit(word, aBit % 32, aOn);
}

TCodePageRangeForm::TCodePageRangeForm(QWidget* aOwner) : TBVBaseForm(aOwner) {
  setObjectName(QStringLiteral("TCodePageRangeForm"));
  setWindowTitle(QStringLiteral("Code Page Range Settings"));
  setModal(true);
  clbRanges = new QListWidget(this);
  clbRanges->setObjectName(QStringLiteral("clbRanges"));
  const TDialogButtonRow row = AddDialogButtonRowWithHelp(this, &OnHelp, HelpContext);
  btnOK = row.OK;
  btnCancel = row.Cancel;
  btnHelp = row.Help;
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(clbRanges, 1);
  layout->addWidget(row.Box);
  SetupFormFontAndColor(this);
  resize(ScaleByPPI(420, FormPPI(this)), ScaleByPPI(420, FormPPI(this)));
  connect(btnOK, &QPushButton::clicked, this, [this] { btnOKClick(); });
  AfterConstruction();
}

void TCodePageRangeForm::Initialize(bool aSort) {
  std::vector<std::pair<QString, int>> items;
  items.reserve(kCodePageBits);
  for (int bit = 0; bit < kCodePageBits; ++bit) items.emplace_back(QString::fromUtf8(CodePageRangeNames[bit]), bit);
  // The bit numbers travel with their names.
  if (aSort)
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
      // The stable sort leaves names that differ only in case in bit order.
      return QString::compare(a.first, b.first, Qt::CaseInsensitive) < 0;
    });
  clbRanges->clear();
  for (const auto& [text, bit] : items) {
    auto* item = new QListWidgetItem(text, clbRanges);
    item->setData(Qt::UserRole, bit);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(CodePageRangeBit(CodePageRanges, bit) ? Qt::Checked : Qt::Unchecked);
  }
  if (clbRanges->count() > 0) clbRanges->setCurrentRow(0);
}

int TCodePageRangeForm::ItemBit(int aRow) const {
  const QListWidgetItem* item = clbRanges->item(aRow);
  // A missing row gives -1, which SetCodePageRangeBit ignores.
  return item != nullptr ? item->data(Qt::UserRole).toInt() : -1;
}

void TCodePageRangeForm::btnOKClick() {
  // Works on the live words for the first time here, so closing by reject leaves them alone.
  for (int row = 0; row < clbRanges->count(); ++row)
    SetCodePageRangeBit(CodePageRanges, ItemBit(row), clbRanges->item(row)->checkState() == Qt::Checked);
  done(static_cast<int>(TModalResult::mrOk));
}

void TCodePageRangeForm::reject() { done(static_cast<int>(TModalResult::mrCancel)); }

}  // namespace qm
