// The combo box with a settable drop-down width, and the vendor rows.
#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include "fontdata/fontvendors.h"
#include "foundation/classes.streams.h"
#include "uicommon/advanced.combobox.h"

using namespace qm;

// Checks the combo box's drop-down width and focus handling, then the filling of its rows from the
// vendor list. The list is as wide as the larger of the box and the dropped width, so 400 gives
// way to 520 once the box has grown.
TEST(ComboBoxAdv, TheListIsAtLeastTheDroppedWidthAndNeverNarrowerThanTheBox) {
  TComboBoxAdv box;
  box.addItems({QStringLiteral("a"), QStringLiteral("b")});
  box.resize(150, box.sizeHint().height());
  EXPECT_EQ(box.DropDownWidth(), 150) << "no dropped width: the box's own";
  box.SetDroppedWidth(400);
  EXPECT_EQ(box.DroppedWidth(), 400);
  EXPECT_EQ(box.DropDownWidth(), 400);
  EXPECT_EQ(box.view()->minimumWidth(), 400);
  box.resize(520, box.height());
  box.show();
  box.showPopup();
  EXPECT_EQ(box.view()->minimumWidth(), 520) << "a box wider than the dropped width";
  box.hidePopup();
}

TEST(ComboBoxAdv, TakingTheFocusLeavesTheTextUnselected) {
  QWidget window;
  auto* before = new QLineEdit(&window);
  auto* box = new TComboBoxAdv(&window);
  box->setEditable(true);
  box->move(0, 40);
  box->setEditText(QStringLiteral("ABCD"));
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // The focus has to start in the edit, so that Tab carries it into the box the way a user would.
  before->setFocus();
  QTest::keyClick(before, Qt::Key_Tab);
  ASSERT_EQ(QApplication::focusWidget(), box);
  EXPECT_TRUE(box->lineEdit()->hasSelectedText()) << "Qt selects all on Tab";
  // The selection is removed by a queued step and not during the focus change, so it is gone only
  // after events have run.
  QApplication::processEvents();
  EXPECT_FALSE(box->lineEdit()->hasSelectedText());
  EXPECT_EQ(box->lineEdit()->cursorPosition(), 0);
}

TEST(ComboBoxAdv, VendorRowsCarryTheVendorsNameInListOrder) {
  TFontVendors vendors;
  TMemoryStream stream(QByteArray("; comment\nABCD\tAlpha Type\nZZZZ Omega &amp; Sons\n"));
  vendors.LoadFromStream(stream);
  TFontVendors* saved = FontVendorList;
  // The fill reads this global, which is restored before the local list goes out of scope.
  FontVendorList = &vendors;
  TComboBoxAdv box;
  FillVendorIds(box);
  FillVendorIds(box);
  FontVendorList = saved;
  // The two of the file and the eight the list always adds, sorted by ID.
  ASSERT_EQ(box.count(), 10) << "a second fill replaces the rows";
  EXPECT_EQ(box.itemText(0), QStringLiteral("ABCD"));
  EXPECT_EQ(box.itemData(0, Qt::UserRole).toString(), QStringLiteral("Alpha Type"));
  EXPECT_EQ(box.itemText(9), QStringLiteral("ZZZZ"));
  EXPECT_EQ(box.itemData(9, Qt::UserRole).toString(), QStringLiteral("Omega & Sons"));
  // IDs keep their padding to four characters.
  EXPECT_EQ(box.itemText(3), QStringLiteral("DP  "));
}
