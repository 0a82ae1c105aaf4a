// The installed-fonts dialog over a list of test files and over fontconfig's own list.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QStyle>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <gtest/gtest.h>

#include "app/installedfontsfrm.h"
#include "app/mainform.h"
#include "apptest.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/gui/dmunit.h"
#include "foundation/gui/forms.bvbase.h"
#include "foundation/gui/forms.help.h"
#include "foundation/utils.common.h"
#include "overview/fontwindow.h"
#include "support/testsupport.h"

namespace qm {
namespace {

using namespace qmtest;

using qmtest::ScaleName;

// Runs the installed-fonts dialog over a short list of known font files, and once over what
// fontconfig reports, checking its rows, filter, sorting, icons, selection and result. The fixture
// puts a file-list source in place of the system's before each of its tests, and Opened() returns
// a form whose enumeration has finished. The source and the list of font items live outside the
// form, so the fixture clears the selection on both sides of a test. A form is initialised, waited
// for, given a selection and then finalised, after which FontItems() holds the chosen faces. The
// comparison and column-text functions are also checked on hand-made items without a form.
const QString kDejaVuFolder = QStringLiteral("/usr/share/fonts/truetype/dejavu/");

// Clicks a section of the list's header.
void ClickHeader(QTreeView* aTree, int aSection) {
  // The click goes to the header's viewport, whose coordinates already include horizontal
  // scrolling. The middle of the section keeps it off the borders, where a press would start a
  // resize: a section at 200 that is 80 wide is clicked at 240.
  QHeaderView* header = aTree->header();
  const QPoint at(header->sectionViewportPosition(aSection) + header->sectionSize(aSection) / 2, header->height() / 2);
  QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// Three single files and one collection of three members give the six faces that the tests count
// on. Another file in this list would change the row counts below.
class InstalledFontsTest : public ::testing::Test {
 protected:
  // The collection is copied into a directory of the test's own, and the source is given that
  // copy's path. A failed copy ends SetUp with a fatal failure, so the test body does not run.
  void SetUp() override {
    collection = dir.filePath(QStringLiteral("three.ttc"));
    ASSERT_TRUE(QFile::copy(FixturePath(QStringLiteral("collection/three.ttc")), collection));
    SetInstalledFontSource(CreateFileListSource(
        {kDejaVuFolder + QStringLiteral("DejaVuSans.ttf"), kDejaVuFolder + QStringLiteral("DejaVuSerif-Bold.ttf"),
         kDejaVuFolder + QStringLiteral("DejaVuSansMono.ttf"), collection}));
    // The list is shared by the whole process, so a selection made by an earlier test could still
    // be there.
    InstalledFontsList().ClearSelection();
  }
  // The source names a file inside the temporary directory, which is deleted along with the
  // fixture right after this. Null takes that source out first, so that no later enumeration looks
  // for the deleted copy.
  void TearDown() override {
    InstalledFontsList().ClearSelection();
    SetInstalledFontSource(nullptr);
  }
  // A dialog with its enumeration done.
  std::unique_ptr<TInstalledFontsForm> Opened() {
    // Initialize() does not wait for the enumeration, so the rows may be read only after Updated()
    // turns true. The wait is checked with EXPECT because gtest's ASSERT macros cannot be used in
    // a function that returns a value.
    auto form = std::make_unique<TInstalledFontsForm>();
    form->Initialize();
    EXPECT_TRUE(WaitUntil([&] { return form->Updated(); }, 60000));
    return form;
  }
  // Joins family and style for each row in the order given, so comparing two results checks both
  // which faces are there and how they are ordered.
  static QStringList Families(const std::vector<TFontItem*>& aItems) {
    QStringList names;
    for (const TFontItem* item : aItems) names << item->FontFamilyName + QLatin1Char('/') + item->Style;
    return names;
  }
  // Removed with its contents when the fixture is destroyed, which happens after TearDown.
  QTemporaryDir dir;
  QString collection;
};

// The four "sans" rows are the two single files DejaVu Sans and DejaVu Sans Mono and two
// collection members. The two "serif" rows are the bold single file and the third member, which
// together make six.
TEST_F(InstalledFontsTest, ListsEveryFaceAndFiltersByFamilyIgnoringCase) {
  auto form = Opened();
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Open Installed Fonts"));
  EXPECT_EQ(InstalledFontsList().Count(), 6) << "three files and three collection members";
  EXPECT_TRUE(form->CountText().startsWith(QStringLiteral("6 fonts")));
  EXPECT_EQ(form->lblInfo->text(), QStringLiteral("List of installed fonts updated."));
  ASSERT_NE(form->SelectedFontItem(), nullptr) << "the first row is chosen";
  // The two parts are separated by exactly four spaces. The selected part is there because the
  // first row is chosen without any action of the user.
  EXPECT_EQ(form->CountText(), QStringLiteral("6 fonts    1 selected"));

  struct Case {
    const char* filter;
    int rows;
  };
  QStringList sansRows;
  // Blanks around the filter are ignored, so three blanks act like an empty filter and list all
  // six rows. A text that matches nothing must give zero rows, not the full list.
  for (const Case& c : {Case{"SANS", 4}, Case{"sans", 4}, Case{"  sAnS ", 4}, Case{"   ", 6}, Case{"", 6},
                        Case{"serif", 2}, Case{"mono", 1}, Case{"nothing", 0}}) {
    form->edFilter->setText(QString::fromLatin1(c.filter));
    EXPECT_EQ(int(form->VisibleItems().size()), c.rows) << '"' << c.filter << '"';
    if (QString::fromLatin1(c.filter).trimmed().compare(QStringLiteral("sans"), Qt::CaseInsensitive) == 0) {
      // The first spelling of "sans" sets the expected rows and the later spellings are compared
      // with them, so a change in order is noticed as well as a change in number.
      if (sansRows.isEmpty()) sansRows = Families(form->VisibleItems());
      EXPECT_EQ(Families(form->VisibleItems()), sansRows) << c.filter;
    }
    EXPECT_TRUE(form->CountText().startsWith(QStringLiteral("6 fonts"))) << "the count is of every installed face";
  }
  // A row the filter hides is deselected and never reaches the result.
  form->edFilter->clear();
  // Taken after the filter is cleared, so that the faces looked up below can come from the full
  // list of rows.
  std::vector<TFontItem*> all = form->VisibleItems();
  TFontItem* serif = nullptr;
  TFontItem* sans = nullptr;
  for (TFontItem* item : all) {
    // A collection member has the family DejaVu Serif as well, so the end of the file name is
    // needed to pick the single bold file. A member's file name ends in "three.ttc".
    if (item->FontFamilyName == QLatin1String("DejaVu Serif") && item->FileName.endsWith(QLatin1String("Bold.ttf"))) serif = item;
    if (item->FontFamilyName == QLatin1String("DejaVu Sans Mono")) sans = item;
  }
  ASSERT_NE(serif, nullptr);
  ASSERT_NE(sans, nullptr);
  // The first row is already chosen when the form opens. Without this the count below would say 3
  // selected, unless one of the two faces happened to be that row.
  form->vstFontsPro->clearSelection();
  form->SelectItem(serif, true);
  form->SelectItem(sans, true);
  EXPECT_EQ(form->CountText(), QStringLiteral("6 fonts    2 selected"));
  // The filter leaves the Mono row visible and hides the Serif one, and hiding it has to clear the
  // item's own Selected flag, not just its highlight.
  form->edFilter->setText(QStringLiteral("mono"));
  EXPECT_FALSE(serif->Selected);
  // Finalize() collects the chosen items into FontItems(), so the result is read only after this
  // call.
  form->Finalize();
  ASSERT_EQ(form->FontItems().size(), 1u);
  EXPECT_EQ(form->FontItems()[0], sans);
}

// A long family name is shown whole: the font's typographic family, in a
// column wide enough for it.
TEST_F(InstalledFontsTest, FamilyNamesAreShownWhole) {
  // This font is not part of the fixture's list and may be absent from a machine, in which case
  // the test is skipped, not failed.
  const QString parthian = QStringLiteral("/usr/share/fonts/truetype/noto/NotoSansInscriptionalParthian-Regular.ttf");
  if (!QFileInfo::exists(parthian)) GTEST_SKIP() << "fonts-noto-core is not installed";
  // Replaces the source that SetUp chose. It has to happen before Opened(), because the form
  // enumerates when it is initialised.
  SetInstalledFontSource(CreateFileListSource({kDejaVuFolder + QStringLiteral("DejaVuSans.ttf"), parthian}));
  auto form = Opened();
  // A small window, so the column has to get its width from the text and not from spare room.
  form->resize(600, 400);
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  const QString family = QStringLiteral("Noto Sans Inscriptional Parthian");
  QModelIndex shown;
  // Column 1 holds the family. If no row has the full name, the index stays invalid and the
  // assertion below prints the names that were found.
  for (int row = 0; row < form->vstFontsPro->model()->rowCount(); ++row) {
    const QModelIndex index = form->vstFontsPro->model()->index(row, 1);
    if (index.data().toString() == family) shown = index;
  }
  QStringList names;
  for (int row = 0; row < form->vstFontsPro->model()->rowCount(); ++row)
    names << form->vstFontsPro->model()->index(row, 1).data().toString();
  // The typographic family, not the legacy one cut to "Noto Sans InsParthi".
  ASSERT_TRUE(shown.isValid()) << names.join(QLatin1Char('|')).toStdString();
  // The delegate's room for the text: the cell less its margins.
  const int margin = 2 * (form->vstFontsPro->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
  // The margin counts both sides of the cell: with a focus-frame margin of 2 it is 2 * (2 + 1) =
  // 6, so a cell 240 wide leaves 234 for the text.
  const int room = form->vstFontsPro->visualRect(shown).width() - margin;
  const QFontMetrics metrics(form->vstFontsPro->font());
  // Makes sure the name really is too long for a column of 180 scaled pixels. Otherwise the next
  // check would pass without the column having grown at all.
  EXPECT_GT(metrics.horizontalAdvance(family), ScaleByPPI(180, FormPPI(form.get())) - margin) << "longer than the first width";
  // elidedText() returns the text unchanged only when it fits the room, so equality means that
  // nothing was cut.
  EXPECT_EQ(metrics.elidedText(family, Qt::ElideRight, room), family);
}

// Column 4 shows the size. Its first click sorts ascending and the second turns the order round,
// and faces of equal size must be turned round along with the rest.
TEST_F(InstalledFontsTest, TheSizeHeaderTwiceSortsDescendingWithTheDefaultOrderForEqualSizes) {
  auto form = Opened();
  // The header clicks are real mouse events at computed positions, so the window has to be shown
  // and laid out first.
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  ClickHeader(form->vstFontsPro, 4);
  EXPECT_EQ(form->vstFontsPro->header()->sortIndicatorOrder(), Qt::AscendingOrder);
  ClickHeader(form->vstFontsPro, 4);
  EXPECT_EQ(form->vstFontsPro->header()->sortIndicatorSection(), 4);
  EXPECT_EQ(form->vstFontsPro->header()->sortIndicatorOrder(), Qt::DescendingOrder);
  const std::vector<TFontItem*> rows = form->VisibleItems();
  ASSERT_EQ(rows.size(), 6u);
  // Descending by size; the collection's three members share one size and
  // come in the default order turned round with the rest.
  for (size_t i = 1; i < rows.size(); ++i) {
    ASSERT_GE(rows[i - 1]->FileSize, rows[i]->FileSize) << i;
    if (rows[i - 1]->FileSize == rows[i]->FileSize) {
      // Within one size the earlier row must compare greater in the default order. A descending
      // sort that left equal rows in ascending default order would fail here.
      EXPECT_GT(CompareFontItems(*rows[i - 1], *rows[i]), 0) << i;
    }
  }
  // Typing goes to the first row whose sort-column text starts with it.
  ClickHeader(form->vstFontsPro, 3);
  form->vstFontsPro->setFocus();
  // The keys must reach the "M": "DEJAVUSANS" alone would fit DejaVuSans.ttf as well. They are
  // typed in capitals to show that case is ignored.
  QTest::keyClicks(form->vstFontsPro, QStringLiteral("DEJAVUSANSM"));
  ASSERT_TRUE(form->vstFontsPro->currentIndex().isValid());
  EXPECT_EQ(form->vstFontsPro->currentIndex().siblingAtColumn(3).data().toString(), QStringLiteral("DejaVuSansMono.ttf"));
  // The list is sorted by file name at this point, so it takes two clicks to get back to size
  // descending. Only then does model row 0 stand for rows[0] again, which the check of the size
  // text relies on.
  ClickHeader(form->vstFontsPro, 4);
  ClickHeader(form->vstFontsPro, 4);
  int members = 0;
  // A collection member has an index of 0 or more and a single file a negative one.
  for (const TFontItem* item : rows) members += item->CollectionIndex >= 0 ? 1 : 0;
  EXPECT_EQ(members, 3);
  EXPECT_EQ(form->vstFontsPro->model()->index(0, 4).data().toString(), FormatKilobytes(rows[0]->FileSize));
  // The scale is part of the name, so the run at 1.5 writes a picture of its own, which the scale
  // test at the end looks for.
  const QString shot = SaveScreenshot(form.get(), QStringLiteral("installedfonts-") + ScaleName());
  ASSERT_FALSE(shot.isEmpty());
  // An empty or unpainted window would show very few colours.
  EXPECT_GT(DistinctColors(QImage(shot)), 4);
}

// The family names differ in case alone for three of the items, so weight and then italic have to
// decide between them. Beta has the lowest weight and still follows Alpha, because the family is
// compared first.
TEST_F(InstalledFontsTest, TheOrderOfFontItems) {
  const auto item = [](const char* aFamily, int aWeight, bool aItalic, const char* aPath, int aSize, const char* aStyle) {
    TFontItem i;
    i.FontFamilyName = QString::fromLatin1(aFamily);
    i.Weight = aWeight;
    i.Italic = aItalic;
    i.FileName = QString::fromLatin1(aPath);
    i.FileSize = aSize;
    i.Style = QString::fromLatin1(aStyle);
    return i;
  };
  const TFontItem a = item("Alpha", 400, false, "/f/b.ttf", 10, "Regular");
  const TFontItem aBold = item("alpha", 700, false, "/f/a.ttf", 20, "Bold");
  const TFontItem aItalic = item("ALPHA", 400, true, "/f/c.ttf", 10, "Italic");
  const TFontItem b = item("Beta", 100, false, "/e/a.ttf", 5, "Bold");
  struct Case {
    const TFontItem* first;
    const TFontItem* second;
    int kind;
    int sign;
  };
  // Kind 1 compares styles, so "Regular" of a comes after "Bold" of b. Kind 3 compares sizes, 5
  // before 10, kind 4 file names and kind 5 folders, "/e/" before "/f/". A null item sorts before
  // a real one, and two nulls are equal.
  for (const Case& c : {Case{&a, &aBold, 0, -1}, Case{&a, &aItalic, 0, -1}, Case{&aBold, &b, 0, -1},
                        Case{&aBold, &b, 1, -1} /* "Bold" = "Bold": family decides */, Case{&a, &b, 1, 1},
                        Case{&a, &aItalic, 3, -1} /* equal sizes: default order */, Case{&b, &a, 3, -1},
                        Case{&aBold, &a, 4, -1}, Case{&b, &a, 5, -1}, Case{&b, &a, 6, -1}, Case{nullptr, &a, 0, -1},
                        Case{&a, nullptr, 3, 1}, Case{nullptr, nullptr, 3, 0}}) {
    const int result = CompareFontItemNodes(c.first, c.second, c.kind);
    // Reduces the result to -1, 0 or 1, since the sign is all that counts: a result of -7 becomes
    // -1.
    EXPECT_EQ((result > 0) - (result < 0), c.sign) << "kind " << c.kind;
  }
  // Kind 4 gives the name without its folder, kind 5 the folder with its closing slash, and kind 3
  // the plain number of bytes. A size of 0 gives an empty text, not "0".
  EXPECT_EQ(FontItemColumnText(b, 4), QStringLiteral("a.ttf"));
  EXPECT_EQ(FontItemColumnText(b, 5), QStringLiteral("/e/"));
  EXPECT_EQ(FontItemColumnText(b, 3), QStringLiteral("5"));
  EXPECT_EQ(FontItemColumnText(item("x", 0, false, "/x", 0, ""), 3), QString());
  using T = TFontDataType;
  // Both collection types share one icon, while variable fonts have icons of their own. A type of
  // fdtError gets the same plain file icon as fdtTrueType.
  const std::pair<T, int> icons[] = {
      {T::fdtTrueTypeCollectionTT, iiFontCollection}, {T::fdtTrueTypeCollectionCFF, iiFontCollection},
      {T::fdtOpenTypeTT, iiFontTrueType},           {T::fdtOpenTypeTTVar, iiFontTrueTypeVariable},
      {T::fdtOpenTypeCFF, iiFontCFF},               {T::fdtOpenTypeCFFVar, iiFontCFFVariable},
      {T::fdtTrueType, iiFontFile},                 {T::fdtError, iiFontFile}};
  for (const auto& [type, icon] : icons) EXPECT_EQ(FontTypeStateImageIndex(type), icon) << int(type);
  // Column numbers and sort kinds differ: column 3 shows the file name, which is kind 4, and
  // column 4 the size, which is kind 3. Column 6 gives kind 0, the same as the family column.
  const int kinds[] = {2, 0, 1, 4, 3, 5, 0};
  for (int column = 0; column < 7; ++column) EXPECT_EQ(InstalledFontsColumnKind(column), kinds[column]);
}

// The first column shows each face's type icon from the larger icons of the
// form's scale, 2 pixels in, centred on the row as the list draws it.
TEST_F(InstalledFontsTest, TheFirstColumnShowsEachFacesTypeIcon) {
  auto form = Opened();
  // The pixels are compared with the plain icons, so no row may be drawn in its selected look.
  form->vstFontsPro->clearSelection();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  const TImageList* icons = dm().GetScaledIcons(ScaleByPPI(100, FormPPI(form.get())), false);
  ASSERT_NE(icons, nullptr);
  QAbstractItemModel* model = form->vstFontsPro->model();
  // Both this picture and the icons are converted to ARGB32, so that their pixel values can be
  // compared directly.
  const QImage shown = form->vstFontsPro->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
  // The grab is in device pixels and the cells are in logical ones: at a ratio of 1.5 the point
  // (10, 4) is pixel (15, 6).
  const qreal ratio = shown.devicePixelRatio();
  QSet<int> kinds;
  for (int row = 0; row < model->rowCount(); ++row) {
    const QModelIndex index = model->index(row, 0);
    // The model hands out the item's address as an integer in the user role.
    const auto* item = reinterpret_cast<const TFontItem*>(index.data(Qt::UserRole).value<quintptr>());
    ASSERT_NE(item, nullptr);
    const int icon = FontTypeStateImageIndex(item->FVFontType);
    kinds << icon;
    const QRect cell = form->vstFontsPro->visualRect(index);
    // A row that is not wholly in view cannot be compared with the grab. Its icon has already been
    // added to the kinds, so the checks after the loop still cover it.
    if (!form->vstFontsPro->viewport()->rect().contains(cell)) continue;
    const QImage image = icons->Pixmap(icon).toImage().convertToFormat(QImage::Format_ARGB32);
    // The spare height is halved after taking one pixel off: a row of 21 with an icon of 16 gives
    // (21 - 16 - 1) / 2 = 2 pixels from the top.
    const QPoint at(cell.left() + 2, cell.top() + (cell.height() - icons->Size() - 1) / 2);
    int opaque = 0, same = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        // Translucent pixels are mixed with the background when drawn, so only fully opaque ones
        // can be expected to match.
        if (qAlpha(image.pixel(x, y)) != 255) continue;
        const QPoint p(int((at.x() + x) * ratio), int((at.y() + y) * ratio));
        // An icon taller than its row is cut off by the row, so pixels beyond the cell are left
        // out.
        if (!shown.rect().contains(p) || at.y() + y < cell.top() || at.y() + y > cell.bottom()) continue;
        ++opaque;
        same += shown.pixel(p) == image.pixel(x, y);
      }
    // Without a minimum, a row with nothing compared would pass the next check as 0 equals 0.
    EXPECT_GT(opaque, 20) << row;
    EXPECT_EQ(same, opaque) << "row " << row << ": " << IconName(icon).toStdString();
  }
  // The collection's members and the single files show different icons.
  EXPECT_TRUE(kinds.contains(iiFontCollection));
  EXPECT_GE(kinds.size(), 2);
}

// Typing finds the first row whose text for the sort column starts with the
// keys typed, ignoring case: the file name, the type text, the size in bytes.
TEST_F(InstalledFontsTest, TypingFindsARowByTheSortColumnsText) {
  auto form = Opened();
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  QTreeView* tree = form->vstFontsPro;
  const auto itemAt = [&](int aRow) {
    // Reads the item's address from the row's first column, so items can be compared by identity
    // after the rows have been sorted again.
    return reinterpret_cast<const TFontItem*>(tree->model()->index(aRow, 0).data(Qt::UserRole).value<quintptr>());
  };
  // The keys of one call add up however slowly they come; moving the current
  // row starts a new search.
  struct TLongInterval {
    // The old interval is read by the member's initialiser, before the constructor's body sets one
    // hour. The destructor puts it back even when an assertion leaves the test early.
    int Was = QApplication::keyboardInputInterval();
    TLongInterval() { QApplication::setKeyboardInputInterval(3600000); }
    ~TLongInterval() { QApplication::setKeyboardInputInterval(Was); }
  } longInterval;
  const auto typeIn = [&](int aFromRow, const QString& aKeys) {
    tree->setFocus();
    // Setting the index that is already current would be no change and would not end the previous
    // search. So the current row first goes elsewhere, to row 1 for a start at row 0 and to row 0
    // otherwise, and then to the start.
    tree->setCurrentIndex(tree->model()->index(aFromRow == 0 ? 1 : 0, 0));
    tree->setCurrentIndex(tree->model()->index(aFromRow, 0));
    QTest::keyClicks(tree, aKeys);
    return itemAt(tree->currentIndex().row());
  };
  const TFontItem* mono = nullptr;
  const TFontItem* member = nullptr;
  for (const TFontItem* item : form->VisibleItems()) {
    if (item->FontFamilyName == QLatin1String("DejaVu Sans Mono")) mono = item;
    if (item->CollectionIndex >= 0 && !member) member = item;
  }
  ASSERT_NE(mono, nullptr);
  ASSERT_NE(member, nullptr);
  struct Case {
    int column;
    int kind;
    QString keys;
  };
  // Each case names a column with its sort kind and a prefix taken from a known face. The type
  // text is typed in lower case to show that case does not matter.
  const Case cases[] = {{3, 4, QStringLiteral("dejavusansm")},
                        {0, 2, member->FontTypeToString().toLower()},
                        {4, 3, QString::number(mono->FileSize)}};
  for (const Case& c : cases) {
    tree->header()->setSortIndicator(c.column, Qt::AscendingOrder);
    // From a row that does not match, the search has to move.
    int from = -1;
    // Looks for the first row whose text does not start with the keys. If all rows did, from would
    // stay -1 and the assertion below would stop the test.
    for (int row = 0; row < tree->model()->rowCount() && from < 0; ++row)
      if (!FontItemColumnText(*itemAt(row), c.kind).startsWith(c.keys, Qt::CaseInsensitive)) from = row;
    ASSERT_GE(from, 0) << c.column;
    const TFontItem* found = typeIn(from, c.keys);
    ASSERT_NE(found, itemAt(from)) << c.column << ' ' << c.keys.toStdString();
    EXPECT_TRUE(FontItemColumnText(*found, c.kind).startsWith(c.keys, Qt::CaseInsensitive)) << c.keys.toStdString();
    // The row found must be selected as well as current, because the dialog's result is made from
    // the selection.
    EXPECT_TRUE(tree->selectionModel()->isRowSelected(tree->currentIndex().row(), QModelIndex())) << c.column;
  }
  // Nothing starts so: the current row stays.
  tree->header()->setSortIndicator(1, Qt::AscendingOrder);
  EXPECT_EQ(typeIn(2, QStringLiteral("zzz")), itemAt(2));
}

TEST_F(InstalledFontsTest, TheSelectionSurvivesRebuilds) {
  std::vector<TFontItem*> chosen;
  {
    auto form = Opened();
    form->vstFontsPro->clearSelection();
    const std::vector<TFontItem*> rows = form->VisibleItems();
    // The rows are chosen in the order 3, 1 while the result is expected as 1, 3, so the order of
    // choosing must not show.
    form->SelectItem(rows[3], true);
    form->SelectItem(rows[1], true);
    form->FillList();  // a progress event rebuilds the list
    EXPECT_EQ(form->CountText(), QStringLiteral("6 fonts    2 selected"));
    form->Finalize();
    EXPECT_EQ(form->FontItems(), (std::vector<TFontItem*>{rows[1], rows[3]})) << "in the list's order";
  }
  // A new enumeration starts from no choice: the first row.
  auto again = Opened();
  again->Finalize();
  ASSERT_EQ(again->FontItems().size(), 1u);
  EXPECT_EQ(again->FontItems()[0], again->VisibleItems()[0]);
  // Double click with nothing selected does nothing; Escape cancels.
  again->vstFontsPro->clearSelection();
  again->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(again.get()));
  // Two pixels above the bottom edge is empty space as long as the six rows do not fill the
  // viewport, so the double click hits no row.
  QTest::mouseDClick(again->vstFontsPro->viewport(), Qt::LeftButton, {}, QPoint(5, again->vstFontsPro->viewport()->height() - 2));
  EXPECT_EQ(again->result(), 0);
  // A result of 0 is also the value of Rejected, so it takes the visible window to show that the
  // dialog was not closed.
  EXPECT_TRUE(again->isVisible());
  int help = 0;
  // The hook notes the topic in a local variable. It is taken out again below, before that
  // variable goes out of scope.
  SetHelpHook([&](int aTopic) { help = aTopic; });
  again->btnHelp->click();
  EXPECT_EQ(help, 183);
  SetHelpHook(nullptr);
  QTest::keyClick(again.get(), Qt::Key_Escape);
  EXPECT_EQ(again->result(), int(QDialog::Rejected));
}

TEST_F(InstalledFontsTest, TheChosenCollectionMemberIsOpened) {
  // With both start-up options off the window opens nothing by itself, so the single panel counted
  // below must come from the dialog.
  AppSettings().OnStartupOpenFonts = false;
  AppSettings().OnStartupShowWelcome = false;
  TMainFormQuillmark main({});
  // The handler is set up before the dialog opens, because OpenInstalledFonts() returns only after
  // the modal dialog has ended.
  WhenModalShown([&](QWidget* aModal) {
    auto* form = qobject_cast<TInstalledFontsForm*>(aModal);
    ASSERT_NE(form, nullptr);
    // The members exist as rows only after the enumeration, so neither the selection nor OK may
    // come earlier.
    ASSERT_TRUE(WaitUntil([&] { return form->Updated(); }, 60000));
    form->vstFontsPro->clearSelection();
    for (TFontItem* item : form->VisibleItems())
      if (item->CollectionIndex == 2) form->SelectItem(item, true);
    form->btnOk->click();
  });
  ASSERT_TRUE(OpenInstalledFonts(main));
  ASSERT_EQ(main.FontPanelCount(), 1);
  const TTrueTypeFontManager& opened = *main.FontPanel(0)->Frame().FontManager();
  // The copy lies in a temporary directory that may be reached through a symbolic link, so the
  // canonical form of its path is compared.
  EXPECT_EQ(opened.Filename(), CanonicalFontPath(collection));
  EXPECT_EQ(opened.FontIndex(), 2);
  main.CloseAllFontPanels(false, true);
}

TEST(InstalledFontsSystemTest, TheCountReachesWhatFontconfigLists) {
  QProcess fc;
  // The pattern ":" matches every font, and the three names choose what is printed, in lines such
  // as "/f/a.ttf: :index=0:fontformat=TrueType".
  fc.start(QStringLiteral("fc-list"),
           {QStringLiteral(":"), QStringLiteral("file"), QStringLiteral("index"), QStringLiteral("fontformat")});
  ASSERT_TRUE(fc.waitForFinished(60000));
  // The sfnt faces (TrueType and CFF outlines): Type 1 files are not fonts the program reads.
  QSet<QString> faces;
  for (const QString& line : QString::fromUtf8(fc.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
    // The search runs from the end, so a path that has a colon in it is still cut at the right
    // place.
    const int colon = int(line.lastIndexOf(QStringLiteral(": :index=")));
    ASSERT_GT(colon, 0) << line.toStdString();
    // Skipping the three characters ": :" leaves "index=0:fontformat=TrueType", which splits into
    // two fields.
    const QStringList fields = line.mid(colon + 3).split(QLatin1Char(':'));
    ASSERT_EQ(fields.size(), 2) << line.toStdString();
    if (fields[1] != QLatin1String("fontformat=TrueType") && fields[1] != QLatin1String("fontformat=CFF")) continue;
    // Dropping the six characters of "index=" gives keys such as "/f/a.ttf#0". The canonical path
    // and the set together count a face once when fontconfig lists it under two paths.
    faces.insert(CanonicalFontPath(line.left(colon)) + QLatin1Char('#') + fields[0].mid(6));
  }
  ASSERT_GT(faces.size(), 10);
  // This test does not use the fixture, so it asks for the system's own list itself.
  SetInstalledFontSource(nullptr);
  TInstalledFontsForm form;
  form.Initialize();
  ASSERT_TRUE(WaitUntil([&] { return form.Updated(); }, 240000));
  // The first two words are compared, which leaves out the selected count that follows.
  EXPECT_EQ(form.CountText().section(QLatin1Char(' '), 0, 1), QStringLiteral("%1 fonts").arg(faces.size()));
  const std::vector<TFontItem*> rows = form.VisibleItems();
  ASSERT_EQ(rows.size(), size_t(faces.size()));
  // Every row is one face fontconfig lists (a plain font file is its face 0).
  for (size_t i = 0; i < rows.size(); i += std::max<size_t>(1, rows.size() / 12)) {
    // About twelve rows spread over the list are looked at: 300 rows give steps of 25. A negative
    // collection index stands for a single file and is looked up as face 0.
    const QString key = rows[i]->FileName + QLatin1Char('#') + QString::number(std::max(0, rows[i]->CollectionIndex));
    EXPECT_TRUE(faces.contains(key)) << key.toStdString();
    EXPECT_FALSE(rows[i]->FontFamilyName.isEmpty()) << key.toStdString();
  }
  form.Finalize();
}

TEST(InstalledFontsScaleTest, TheDialogIsGrabbedAtScaleOneAndAHalf) {
  // The scaled run has QT_SCALE_FACTOR set, so this test ends itself there and does not start yet
  // another run.
  if (!qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR")) GTEST_SKIP() << "already the scaled run";
  ASSERT_TRUE(qmtest::PassesAtOneAndAHalf(QStringLiteral("InstalledFontsTest.TheSizeHeader*")));
  EXPECT_FALSE(QImage(OutputPath(QStringLiteral(
                          "InstalledFontsTest.TheSizeHeaderTwiceSortsDescendingWithTheDefaultOrderForEqualSizes.installedfonts-1.5.png")))
                   .isNull());
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// The main window gives the dialog its last choice; the refreshed list holds
// no selection of its own, so the faces are chosen again as they come in.
TEST_F(InstalledFontsTest, AGivenChoiceReturnsAfterTheRefreshUntilTheUserChoosesOtherwise) {
  // The choice is kept as file names and collection indexes, because these still identify a face
  // once the list has been enumerated anew.
  std::vector<std::pair<QString, int32_t>> last;
  {
    auto form = Opened();
    form->vstFontsPro->clearSelection();
    const std::vector<TFontItem*> rows = form->VisibleItems();
    form->SelectItem(rows[2], true);
    form->SelectItem(rows[4], true);
    form->Finalize();
    for (const TFontItem* item : form->FontItems()) last.emplace_back(item->FileName, item->CollectionIndex);
    ASSERT_EQ(last.size(), 2u);
  }
  auto again = std::make_unique<TInstalledFontsForm>();
  // The choice has to be given before Initialize(), so that it is known when the faces come in.
  again->SetInitialChoice(last);
  again->Initialize();
  ASSERT_TRUE(WaitUntil([&] { return again->Updated(); }, 60000));
  again->Finalize();
  std::vector<std::pair<QString, int32_t>> chosen;
  for (const TFontItem* item : again->FontItems()) chosen.emplace_back(item->FileName, item->CollectionIndex);
  EXPECT_EQ(chosen, last);
  // A choice of the user's own wins over a later rebuild.
  again->vstFontsPro->clearSelection();
  again->SelectItem(again->VisibleItems()[0], true);
  // The rebuild must keep the row chosen just now and not bring back the two faces given at the
  // start.
  again->FillList();
  again->Finalize();
  ASSERT_EQ(again->FontItems().size(), 1u);
  EXPECT_EQ(again->FontItems()[0], again->VisibleItems()[0]);
}

}  // namespace
}  // namespace qm
