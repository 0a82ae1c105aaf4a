/*
 * Tests the dialog that edits the 128 Unicode range bits of a font's OS/2 table as a checklist. A
 * test sets the version and the four range words, calls Initialize, ticks items and then presses a
 * button. The version decides how the rows are named, and the flag given to Initialize decides
 * whether they are sorted. OK writes the ticks back to the words, while Cancel leaves the words as
 * they were.
 */
#include <QListWidget>
#include <QPushButton>
#include <QApplication>
#include <QKeyEvent>
#include <gtest/gtest.h>

#include "dialogs/unicoderangefrm.h"
#include "platform/widgets/messagedialog.h"

using namespace qm;

namespace {

// Finds the row that holds a bit, since row and bit differ once the list is sorted; -1 if no row
// has it.
int RowOfBit(const TUnicodeRangeForm& f, int aBit) {
  for (int row = 0; row < f.clbRanges->count(); ++row)
    if (f.ItemBit(row) == aBit) return row;
  return -1;
}

TUnicodeRanges SomeRanges() {
  TUnicodeRanges r;
  r.Range1 = 0x80000003u;  // bits 0, 1, 31
  // Each word holds 32 bits, so bit 25 of the second word is bit 32 + 25 = 57 of the whole set.
  r.Range2 = 0x02000000u;  // bit 57
  r.Range3 = 0x00000001u;  // bit 64
  r.Range4 = 0x80000000u;  // bit 127
  return r;
}

bool SameRanges(const TUnicodeRanges& a, const TUnicodeRanges& b) {
  return a.Range1 == b.Range1 && a.Range2 == b.Range2 && a.Range3 == b.Range3 && a.Range4 == b.Range4;
}

}  // namespace

TEST(UnicodeRangeDialog, VersionOneNamesOnlyItsBits) {
  TUnicodeRangeForm form;
  form.OS2Version = 1;
  form.UnicodeRanges = SomeRanges();
  form.Initialize(false);
  ASSERT_EQ(form.clbRanges->count(), 128);
  EXPECT_EQ(form.clbRanges->currentRow(), 0);
  int reserved = 0;
  for (int row = 0; row < 128; ++row) {
    // Unsorted, the row number is the bit number, which lets the checks below use 57 as a row.
    EXPECT_EQ(form.ItemBit(row), row);
    if (form.clbRanges->item(row)->text() == "Reserved for Unicode SubRanges") ++reserved;
  }
  // Leaves 128 - 60 = 68 bits that version 1 names.
  EXPECT_EQ(reserved, 60);
  EXPECT_EQ(form.clbRanges->item(0)->text(), "Basic Latin");
  EXPECT_EQ(form.clbRanges->item(57)->text(), "Reserved for Unicode SubRanges");
  // A bit the version does not name still carries and edits its bit.
  EXPECT_EQ(form.clbRanges->item(57)->checkState(), Qt::Checked);
  form.clbRanges->item(57)->setCheckState(Qt::Unchecked);
  form.btnOK->click();
  EXPECT_EQ(form.result(), static_cast<int>(TModalResult::mrOk));
  // Bit 57 was the only one set in this word, so clearing it leaves 0.
  EXPECT_EQ(form.UnicodeRanges.Range2, 0u);
  EXPECT_EQ(form.UnicodeRanges.Range1, 0x80000003u);
}

TEST(UnicodeRangeDialog, TablesPerVersion) {
  struct Case {
    int version;
    int named;
    int bit;
    const char* text;
  } cases[] = {
      {0, 0, 0, "Reserved for Unicode SubRanges"},
      {2, 79, 57, "Surrogates - implies that there is at least one codepoint beyond the Basic Multilingual Plane "
                  "that is supported by this font."},
      {3, 87, 53, "Reserved for Unicode SubRanges"},
      {4, 128, 8, "Coptic"},
      {5, 128, 127, "Reserved for process-internal usage"},
  };
  for (const Case& c : cases) {
    TUnicodeRangeForm form;
    form.OS2Version = c.version;
    form.Initialize(false);
    int named = 0;
    for (int row = 0; row < form.clbRanges->count(); ++row)
      if (form.clbRanges->item(row)->text() != "Reserved for Unicode SubRanges") ++named;
    // Counts the rows with a text other than the placeholder; the text of bit 127 in version 5
    // differs from it and so counts as named.
    EXPECT_EQ(named, c.named) << c.version;
    EXPECT_EQ(form.clbRanges->item(c.bit)->text(), c.text) << c.version;
  }
}

TEST(UnicodeRangeDialog, SortingKeepsEachItemsBit) {
  TUnicodeRangeForm form;
  form.OS2Version = 4;
  form.UnicodeRanges = SomeRanges();
  form.Initialize(true);
  ASSERT_EQ(form.clbRanges->count(), 128);
  // Compares neighbours without regard to case and allows equal texts, as the placeholder may
  // repeat.
  for (int row = 1; row < 128; ++row)
    EXPECT_LE(QString::compare(form.clbRanges->item(row - 1)->text(), form.clbRanges->item(row)->text(),
                               Qt::CaseInsensitive), 0);
  const int latin = RowOfBit(form, 0);
  ASSERT_GE(latin, 0);
  EXPECT_NE(latin, 0);  // "Basic Latin" is not first alphabetically
  EXPECT_EQ(form.clbRanges->item(latin)->text(), "Basic Latin");
  EXPECT_EQ(form.clbRanges->item(latin)->checkState(), Qt::Checked);
  const int coptic = RowOfBit(form, 8);
  EXPECT_EQ(form.clbRanges->item(coptic)->text(), "Coptic");
  form.clbRanges->item(coptic)->setCheckState(Qt::Checked);
  form.clbRanges->item(latin)->setCheckState(Qt::Unchecked);
  form.btnOK->click();
  // 0x80000003 without bit 0 is 0x80000002, and bit 8 adds 0x100.
  EXPECT_EQ(form.UnicodeRanges.Range1, 0x80000102u);  // bit 0 off, bit 8 on
  EXPECT_EQ(form.UnicodeRanges.Range4, 0x80000000u);
}

TEST(UnicodeRangeDialog, CancelAndUnchangedOk) {
  {
    TUnicodeRangeForm form;
    form.OS2Version = 4;
    form.UnicodeRanges = SomeRanges();
    form.Initialize(true);
    // Ticks every row, so that a Cancel that wrote anything back would change the words.
    for (int row = 0; row < form.clbRanges->count(); ++row) form.clbRanges->item(row)->setCheckState(Qt::Checked);
    form.btnCancel->click();
    EXPECT_EQ(form.result(), static_cast<int>(TModalResult::mrCancel));
    EXPECT_TRUE(SameRanges(form.UnicodeRanges, SomeRanges()));
  }
  {
    TUnicodeRangeForm form;
    // Version 3 does not name every bit, and the sorted list must still return all of them
    // unchanged.
    form.OS2Version = 3;
    form.UnicodeRanges = SomeRanges();
    form.Initialize(true);
    form.btnOK->click();
    EXPECT_TRUE(SameRanges(form.UnicodeRanges, SomeRanges()));
  }
  {
    TUnicodeRangeForm form;
    form.show();
    // Escape has to give the same result as the Cancel button.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&form, &escape);
    EXPECT_EQ(form.result(), static_cast<int>(TModalResult::mrCancel));
  }
}

TEST(UnicodeRangeDialog, HelpAsksForItsTopic) {
  TUnicodeRangeForm form;
  int asked = 0;
  form.OnHelp = [&](int aContext) { asked = aContext; };
  form.btnHelp->click();
  EXPECT_EQ(asked, 101);
  EXPECT_EQ(form.windowTitle(), "Unicode Range Settings");
}
