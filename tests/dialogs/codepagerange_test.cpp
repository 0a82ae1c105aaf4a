// The code-page range dialog: its 64 names checked by the two words, bits
// kept through sorting, and OK as the one way the words change.
#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

#include "dialogs/codepagerangefrm.h"
#include "platform/widgets/messagedialog.h"

using namespace qm;

namespace {

// Sorting parts row from bit, so the row is found by asking each one for its bit. A bit with no
// row gives -1, for which QListWidget::item returns null; the tests use that result unchecked, so
// they may ask only for bits 0 to 63.
int RowOfBit(const TCodePageRangeForm& aForm, int aBit) {
  for (int row = 0; row < aForm.clbRanges->count(); ++row)
    if (aForm.ItemBit(row) == aBit) return row;
  return -1;
}

// Sorts the bits by number, so one expected list serves both the bit order and the name order.
std::vector<int> CheckedBits(const TCodePageRangeForm& aForm) {
  std::vector<int> bits;
  for (int row = 0; row < aForm.clbRanges->count(); ++row)
    if (aForm.clbRanges->item(row)->checkState() == Qt::Checked) bits.push_back(aForm.ItemBit(row));
  std::sort(bits.begin(), bits.end());
  return bits;
}

}  // namespace

TEST(CodePageRangeDialog, TheNamesInBitOrderOrSortedEachWithItsBit) {
  TCodePageRangeForm form;
  // Range1 carries bits 0 to 31 and Range2 bits 32 to 63, so the top bit of Range2 is 32 + 31 =
  // 63.
  form.CodePageRanges.Range1 = 0x00020001u;  // bits 0 and 17
  form.CodePageRanges.Range2 = 0x80000000u;  // bit 63
  form.Initialize(false);
  ASSERT_EQ(form.clbRanges->count(), 64);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Code Page Range Settings"));
  EXPECT_EQ(form.clbRanges->item(0)->text(), QStringLiteral("Latin 1 (1252)"));
  EXPECT_EQ(form.clbRanges->item(17)->text(), QStringLiteral("JIS/Japan (932)"));
  EXPECT_EQ(form.clbRanges->item(63)->text(), QStringLiteral("US (437)"));
  EXPECT_EQ(CheckedBits(form), (std::vector<int>{0, 17, 63}));
  // OK has not been pressed, so the words still hold the three bits and the sorted list must show
  // the same ones checked.
  form.Initialize(true);
  EXPECT_EQ(CheckedBits(form), (std::vector<int>{0, 17, 63})) << "sorting keeps each name's bit";
  for (int row = 1; row < form.clbRanges->count(); ++row)
    EXPECT_LE(QString::compare(form.clbRanges->item(row - 1)->text(), form.clbRanges->item(row)->text(),
                               Qt::CaseInsensitive),
              0);
  EXPECT_EQ(form.clbRanges->item(RowOfBit(form, 29))->text(), QStringLiteral("Macintosh Character Set (US Roman)"));
}

TEST(CodePageRangeDialog, OKReturnsTheCheckedBitsCancelAndEscapeNothing) {
  {
    TCodePageRangeForm form;
    form.Initialize(true);
    form.clbRanges->item(RowOfBit(form, 0))->setCheckState(Qt::Checked);
    form.clbRanges->item(RowOfBit(form, 63))->setCheckState(Qt::Checked);
    form.btnOK->click();
    EXPECT_EQ(form.result(), static_cast<int>(TModalResult::mrOk));
    EXPECT_EQ(form.CodePageRanges.Range1, 0x00000001u);
    EXPECT_EQ(form.CodePageRanges.Range2, 0x80000000u);
  }
  {
    TCodePageRangeForm form;
    form.CodePageRanges.Range1 = 0x00000002u;
    form.Initialize(false);
    // Had Cancel copied the boxes, both words would become 0xFFFFFFFF. Range1 starts at 2 rather
    // than 0, so a cleared word would show as well.
    for (int row = 0; row < form.clbRanges->count(); ++row) form.clbRanges->item(row)->setCheckState(Qt::Checked);
    form.btnCancel->click();
    EXPECT_EQ(form.result(), static_cast<int>(TModalResult::mrCancel));
    EXPECT_EQ(form.CodePageRanges.Range1, 0x00000002u);
    EXPECT_EQ(form.CodePageRanges.Range2, 0u);
  }
  {
    TCodePageRangeForm form;
    form.Initialize(false);
    form.clbRanges->item(5)->setCheckState(Qt::Checked);
    form.show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent hands the key straight to the form and returns once it is handled, so neither
    // keyboard focus nor a running event loop is needed before the result is read.
    QApplication::sendEvent(&form, &escape);
    EXPECT_EQ(form.result(), static_cast<int>(TModalResult::mrCancel));
    EXPECT_EQ(form.CodePageRanges.Range1, 0u);
  }
  TCodePageRangeForm form;
  int asked = 0;
  form.OnHelp = [&](int aContext) { asked = aContext; };
  form.btnHelp->click();
  EXPECT_EQ(asked, 101);
}
