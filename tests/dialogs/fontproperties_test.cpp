// The "Font Information" dialog: its figures and glyph jumps, the kept
// tables with their hex view and deletion, and the font manager's command
// that turns the deletions into one undo step.
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

#include "dialogs/fontdialogs.requests.h"
#include "dialogs/fontpropertiesfrm.h"
#include "document/fontcontainer.h"
#include "document/fontcontainer.properties.h"
#include "document/tableunknown.h"
#include "fontdata/fontdata.constants.h"
#include "fontdata/fontdata.geometry.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/gui/forms.help.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "support/actionharness.h"

using namespace qm;

namespace {

// Compares the first column exactly and gives the first match, or null when no row has the name.
// Callers here use the result unchecked, so they must ask for a name the list shows.
QTreeWidgetItem* RowNamed(QTreeWidget* aList, const QString& aName) {
  for (int i = 0; i < aList->topLevelItemCount(); ++i)
    if (aList->topLevelItem(i)->text(0) == aName) return aList->topLevelItem(i);
  return nullptr;
}

// visualItemRect answers in the coordinates of the viewport, so the mouse events go to the
// viewport and not to the list itself. The list must be shown and the row scrolled into view, or
// the point misses it.
void DoubleClick(QTreeWidget* aList, QTreeWidgetItem* aItem) {
  const QPoint at = aList->visualItemRect(aItem).center();
  // A single click first, as a user's double-click starts with one.
  QTest::mouseClick(aList->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  QTest::mouseDClick(aList->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

// Reads the first column in display order, so a comparison checks the order as well as the
// content. It serves the figures list too, where that column holds the names.
QStringList TagsShown(QTreeWidget* aList) {
  QStringList tags;
  for (int i = 0; i < aList->topLevelItemCount(); ++i) tags << aList->topLevelItem(i)->text(0);
  return tags;
}

// Writes straight into the document, past the font manager, so it leaves no undo step. The tests
// that count steps from 0 rely on this.
void AddTable(TFontContainer& aFont, const char* aTag, const QByteArray& aBytes) {
  TTableUnknown* table = aFont.UnknownTables().AddTable(TTag(aTag));
  table->Stream().WriteBuffer(aBytes.constData(), aBytes.size());
}

// DejaVu Sans brings a MATH table of its own into the list, so SetUp empties it. It takes the
// first table until the count is 0, which avoids indexes that shift with each removal.
struct FontProperties : ::testing::Test {
  void SetUp() override {
    QString skip;
    if (!H.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
    // Only the tables a test adds.
    TUnknownTables& tables = H.Doc().UnknownTables();
    while (tables.Count() > 0) tables.RemoveTable(tables.Get(0)->TableTag());
  }
  qmtest::TActionHarness H;
};

}  // namespace

TEST(FontPropertiesHexDump, LinesOfSixteenBytesWithTheirCharacters) {
  // The explicit length of 4 is needed because the second literal starts with a null byte, where a
  // plain C string would end. The data is 20 bytes: one full line of sixteen and one of four.
  const QByteArray data = QByteArray("0123456789ABCDEF") + QByteArray("\x00\x1f\xe9Z", 4);
  const QStringList lines = TableHexDumpLines(data);
  ASSERT_EQ(lines.size(), 2);
  // A line has a fixed layout: 4 digits of offset, a blank, 16 hex digits, a blank, 16 more, a
  // blank, and 16 characters, which makes 4 + 1 + 16 + 1 + 16 + 1 + 16 = 55.
  EXPECT_EQ(lines[0], QStringLiteral("0000 3031323334353637 3839414243444546 0123456789ABCDEF"));
  // Eight hex digits end at column 13, and 25 blanks fill up to column 38. Then come the
  // separator, two blanks for the bytes 00 and 1F, the two printable characters and 12 blanks for
  // the missing bytes: 55 again.
  EXPECT_EQ(lines[1], QStringLiteral("0010 001FE95A") + QString(25, u' ') + QStringLiteral("   \u00E9Z") + QString(12, u' '));
  for (const QString& line : lines) EXPECT_EQ(line.size(), 55);
  // Exactly eight bytes: the blank after the eighth is there, the rest blanks.
  EXPECT_EQ(TableHexDumpLines(QByteArray("\xff\x80\x7f\x20\x41\x42\x43\x44", 8)).value(0),
            QStringLiteral("0000 FF807F2041424344") + QString(17, u' ') + QStringLiteral(" \u00FF\u0080\u007F ABCD") +
                QString(8, u' '));
  EXPECT_TRUE(TableHexDumpLines(QByteArray()).isEmpty());
  // Only the first 4096 bytes are shown.
  const QStringList big = TableHexDumpLines(QByteArray(5000, 'x'));
  // 4096 bytes make 4096 / 16 = 256 lines, and the last one starts at 255 * 16 = 4080, which is
  // 0FF0.
  ASSERT_EQ(big.size(), 256);
  EXPECT_TRUE(big.last().startsWith(QStringLiteral("0FF0 7878787878787878 ")));
}

TEST_F(FontProperties, FiguresNameTheirGlyphsAndADoubleClickGoesThere) {
  TFontPropertiesForm form;
  form.SetFontContainer(&H.Doc());
  form.SetFileName(QStringLiteral("/some/folder/DejaVuSans.ttf"));
  form.Fill();
  form.show();
  // The double-clicks below need a window that is laid out and on screen, since they aim at the
  // rectangles of rows.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  QTreeWidget* list = form.Properties();
  const QStringList names = {"Number of Glyphs", "Total Number of Points", "Max. Points", "Max. Contours",
                             "Max. Composite Points", "Max. Composite Contours", "Max. Component Elements",
                             "Max. Component Depth", "X Minimum", "Y Minimum", "X Maximum", "Y Maximum",
                             "Average Character Width", "Max. Advance Width", "Min. Left Side Bearing",
                             "Min. Right Side Bearing", "Max. Hor. Extent", "First Character", "Last Character"};
  EXPECT_EQ(TagsShown(list), names);
  // The expected figures are calculated from the open font, so the test does not depend on the
  // numbers of one installed DejaVu Sans.
  const TCalculatedProperties p = CalcCalculatedProperties(H.Doc(), H.Doc().FontMasters().DefaultMaster());
  QTreeWidgetItem* glyphs = RowNamed(list, QStringLiteral("Number of Glyphs"));
  EXPECT_EQ(glyphs->text(1), QString::number(H.Doc().Count()));
  // The third column holds a glyph index. A count over the whole font belongs to no single glyph,
  // so it stays empty.
  EXPECT_EQ(glyphs->text(2), QString());
  QTreeWidgetItem* maxPoints = RowNamed(list, QStringLiteral("Max. Points"));
  // The row needs a real glyph index, or the second double-click would have nowhere to go.
  ASSERT_GT(p.MaxPointsIndex, 0);
  EXPECT_EQ(maxPoints->text(1), QString::number(p.MaxPoints));
  EXPECT_EQ(maxPoints->text(2), QString::number(p.MaxPointsIndex));

  // The row without a glyph comes first, because a double-click on a row with one closes the
  // dialog. Until then SelectGlyphIndex stays at -1.
  DoubleClick(list, glyphs);
  EXPECT_TRUE(form.isVisible()) << "no glyph index: the dialog stays";
  EXPECT_EQ(form.SelectGlyphIndex(), -1);
  DoubleClick(list, maxPoints);
  EXPECT_FALSE(form.isVisible());
  EXPECT_EQ(form.result(), QDialog::Accepted);
  EXPECT_EQ(form.SelectGlyphIndex(), p.MaxPointsIndex);
}

TEST_F(FontProperties, DeletingTablesKeepsASelectionWhileRowsRemain) {
  TFontContainer& font = H.Doc();
  TFontPropertiesForm empty;
  empty.SetFontContainer(&font);
  empty.Fill();
  EXPECT_EQ(empty.Tables()->topLevelItemCount(), 0);
  EXPECT_FALSE(empty.DeleteButton()->isEnabled());

  // The three sizes serve different checks: 17 and 20 bytes give two hex lines each, and 5000 goes
  // past the 4096 that are shown. A second form is filled afterwards, as the first one was filled
  // from the empty list.
  AddTable(font, "QMTA", QByteArray("first table bytes"));
  AddTable(font, "BASE", QByteArray(20, 'b'));
  AddTable(font, "QMTC", QByteArray(5000, 'c'));
  TFontPropertiesForm form;
  form.SetFontContainer(&font);
  form.Fill();
  QTreeWidget* tables = form.Tables();
  ASSERT_EQ(TagsShown(tables), (QStringList{"QMTA", "BASE", "QMTC"}));
  EXPECT_EQ(tables->topLevelItem(1)->text(1), QStringLiteral("20"));
  // BASE is a registered OpenType tag and has a description; QMTA is made up, so its third column
  // stays empty.
  EXPECT_EQ(tables->topLevelItem(1)->text(2), KnownTableDescription(QStringLiteral("BASE")));
  EXPECT_FALSE(tables->topLevelItem(1)->text(2).isEmpty());
  EXPECT_EQ(tables->topLevelItem(0)->text(2), QString());
  EXPECT_EQ(tables->topLevelItem(2)->text(1), QStringLiteral("5000")) << "the full size, though 4096 bytes show";
  // Fill selects no row, so there is nothing to delete or to dump yet.
  EXPECT_FALSE(form.DeleteButton()->isEnabled());
  EXPECT_TRUE(form.HexMemo()->toPlainText().isEmpty());

  tables->setCurrentItem(tables->topLevelItem(2));
  EXPECT_TRUE(form.DeleteButton()->isEnabled());
  EXPECT_EQ(form.HexMemo()->toPlainText().split(u'\n').size(), 256);
  // The cursor must be back at 0 after the text is set, so that a long dump is shown from its
  // start.
  EXPECT_EQ(form.HexMemo()->textCursor().position(), 0);
  tables->setCurrentItem(tables->topLevelItem(1));
  EXPECT_EQ(form.HexMemo()->toPlainText(), TableHexDumpLines(QByteArray(20, 'b')).join(u'\n'));

  // The middle row: the row after it takes its place and stays selected.
  form.DeleteButton()->click();
  // BASE was row 1 of three; once it is gone, QMTC moves from row 2 to row 1 and takes the
  // selection. This lets the next click on Delete work without a new choice.
  EXPECT_EQ(TagsShown(tables), (QStringList{"QMTA", "QMTC"}));
  ASSERT_EQ(tables->selectedItems().size(), 1);
  EXPECT_EQ(tables->selectedItems()[0]->text(0), QStringLiteral("QMTC"));
  // The last row: the new last is selected.
  form.DeleteButton()->click();
  ASSERT_EQ(tables->selectedItems().size(), 1);
  EXPECT_EQ(tables->selectedItems()[0]->text(0), QStringLiteral("QMTA"));
  // The hex view follows the selection that the deletion itself made, not just a choice by the
  // user.
  EXPECT_EQ(form.HexMemo()->toPlainText(), TableHexDumpLines(QByteArray("first table bytes")).join(u'\n'));
  // The only row: nothing left, nothing selected.
  form.DeleteButton()->click();
  EXPECT_EQ(tables->topLevelItemCount(), 0);
  EXPECT_FALSE(form.DeleteButton()->isEnabled());
  EXPECT_TRUE(form.HexMemo()->toPlainText().isEmpty());
  // The tables are listed in the order of deletion: BASE, QMTC, QMTA. The entries point to tables
  // that the font still holds, which is why their tags can be read here.
  ASSERT_EQ(form.DeletedTableTags().size(), 3u);
  EXPECT_EQ(TagToString(form.DeletedTableTags()[0]->TableTag()), QStringLiteral("BASE"));
  EXPECT_EQ(TagToString(form.DeletedTableTags()[2]->TableTag()), QStringLiteral("QMTA"));
  EXPECT_EQ(font.UnknownTables().Count(), 3) << "the dialog deletes nothing itself";
}

namespace {

// Deletes the first table and picks a glyph, or cancels.
class TPropertiesRequests : public qmtest::TRecordingUIService, public TFontDialogsRequests {
 public:
  // The value RunFontProperties returns, standing for OK or Cancel. The row is deleted in the form
  // either way, so a run with false shows that the deletions are dropped.
  bool Confirm = true;
  // Shows that the dialog was reached, which the result of ShowProperties cannot tell: it is -1 in
  // both runs of the test.
  int Runs = 0;
  QString FileName;

 protected:
  // Works on the filled form without showing it. The file name is copied into a member because the
  // form belongs to the caller.
  bool RunFontProperties(TFontPropertiesForm& aForm) override {
    ++Runs;
    FileName = aForm.FileNameLabel()->text();
    if (aForm.Tables()->topLevelItemCount() > 0) {
      aForm.Tables()->setCurrentItem(aForm.Tables()->topLevelItem(0));
      aForm.DeleteButton()->click();
    }
    return Confirm;
  }
};

}  // namespace

TEST_F(FontProperties, OkDeletesTheTablesAsOneStepAndCancelChangesNothing) {
  TPropertiesRequests service;
  H.Manager.SetUIService(&service);
  H.Manager.SetFilename(QStringLiteral("/fonts/DejaVuSans.ttf"));
  AddTable(H.Doc(), "QMTA", QByteArray("a"));
  AddTable(H.Doc(), "QMTB", QByteArray("b"));
  // Taken after both tables are added, so equal bytes later mean that they are back as well.
  const QByteArray before = H.FontBytes();

  service.Confirm = false;
  // The cancelled run comes first and leaves both tables in place, so the confirmed run finds QMTA
  // as its first row again.
  EXPECT_EQ(H.Manager.ShowProperties(), -1);
  EXPECT_EQ(service.Runs, 1);
  EXPECT_EQ(H.Manager.UndoRedoRepeat().UndoCount(), 0);
  EXPECT_TRUE(H.FontBytes() == before);

  service.Confirm = true;
  EXPECT_EQ(H.Manager.ShowProperties(), -1) << "OK without a double-click selects nothing";
  EXPECT_EQ(service.FileName, QStringLiteral("/fonts/DejaVuSans.ttf"));
  ASSERT_EQ(H.Manager.UndoRedoRepeat().UndoCount(), 1);
  EXPECT_EQ(H.Manager.UndoRedoRepeat().GetCurrentUndoName(), QStringLiteral("Delete Tables"));
  // Only the row deleted in the dialog goes from the font; its neighbour QMTB shows that the step
  // does not clear the whole list.
  EXPECT_EQ(H.Doc().UnknownTables().TableByTag(TTag("QMTA")), nullptr);
  EXPECT_NE(H.Doc().UnknownTables().TableByTag(TTag("QMTB")), nullptr);
  H.Manager.PerformUndo();
  EXPECT_TRUE(H.FontBytes() == before) << qmtest::TActionHarness::Difference(before, H.FontBytes());
}

TEST(FontPropertiesHelp, EachPageOpensItsTopic) {
  QList<int> opened;
  // The hook catches the topic number. It holds a reference to a local list, so it has to be taken
  // off before the test returns.
  SetHelpHook([&opened](int aTopic) { opened << aTopic; });
  TFontPropertiesForm form;
  auto* help = form.findChild<QPushButton*>(QStringLiteral("btnHelp"));
  help->click();
  form.Pages()->setCurrentIndex(1);
  help->click();
  SetHelpHook(nullptr);
  // Help asks for the topic of the page that is current at the click: 188 for the figures and 190
  // for the tables.
  EXPECT_EQ(opened, (QList<int>{188, 190}));
}
