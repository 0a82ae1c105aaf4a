// The glyph names dialog: the rows it lists for each scope, the new names of
// edit mode and of find and replace, the remembered searches, and the
// command that applies the names as one undo step.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QTreeWidget>

#include "dialogs/fontdialogs.requests.h"
#include "dialogs/glyphnamefrm.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "foundation/applicationsettings.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "support/actionharness.h"

using namespace qm;

namespace {

// The settings the dialog reads and writes, put back after each test.
struct GlyphNamesDialog : ::testing::Test {
  void SetUp() override {
    const TAppSettings& s = AppSettings();
    fSaved = {s.GlyphNamesHistorySearch, s.GlyphNamesHistoryReplace};
    fSavedCS = s.GlyphNamesOptionsCS;
    fSavedRE = s.GlyphNamesOptionsRE;
    AppSettings().GlyphNamesHistorySearch.clear();
    AppSettings().GlyphNamesHistoryReplace.clear();
    AppSettings().GlyphNamesOptionsCS = false;
    AppSettings().GlyphNamesOptionsRE = false;
    QString skip;
    if (!H.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  }
  void TearDown() override {
    AppSettings().GlyphNamesHistorySearch = fSaved[0];
    AppSettings().GlyphNamesHistoryReplace = fSaved[1];
    AppSettings().GlyphNamesOptionsCS = fSavedCS;
    AppSettings().GlyphNamesOptionsRE = fSavedRE;
  }
  int32_t Index(const char* aName) { return H.Glyph(QString::fromLatin1(aName))->GlyphIndex(); }
  void SelectNames(std::initializer_list<const char*> aNames) {
    H.Manager.SelectedGlyphList().Clear();
    for (const char* name : aNames) H.Manager.SelectedGlyphList().SetSelected(Index(name), true);
  }
  // "old>new" per row of the list.
  static QStringList Rows(const TGlyphNameForm& aForm) {
    QStringList rows;
    for (int i = 0; i < aForm.vstGlyphNames->topLevelItemCount(); ++i)
      rows << aForm.vstGlyphNames->topLevelItem(i)->text(1) + QLatin1Char('>') +
                  aForm.vstGlyphNames->topLevelItem(i)->text(2);
    return rows;
  }
  qmtest::TActionHarness H;
  QStringList fSaved;
  bool fSavedCS = false;
  bool fSavedRE = false;
};

TEST_F(GlyphNamesDialog, EditModeTakesLineByLineAndIgnoresMissingAndExtraLines) {
  SelectNames({"a", "b", "c"});
  TGlyphNameForm form;
  form.Initialize(H.Doc(), H.Manager.SelectedGlyphList(), true);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit Glyph Names"));
  EXPECT_FALSE(form.pnlSearchReplace->isVisibleTo(&form));
  EXPECT_TRUE(form.pnlFreeEdit->isVisibleTo(&form));
  EXPECT_EQ(form.mmFreeText->toPlainText(), QStringLiteral("a\nb\nc"));
  EXPECT_EQ(form.lblInfo->text(), QStringLiteral("Editing 3 glyph names"));
  // Two lines: the third glyph keeps its name.
  form.mmFreeText->setPlainText(QStringLiteral("x\nb\n"));
  EXPECT_EQ(Rows(form), (QStringList{"a>x", "b>b", "c>c"}));
  EXPECT_EQ(form.lblInfo->text(), QStringLiteral("Changing 1 out of 3"));
  EXPECT_EQ(form.vstGlyphNames->topLevelItem(0)->foreground(2).color(), QColor(0, 0, 128));
  EXPECT_EQ(form.vstGlyphNames->topLevelItem(1)->foreground(2).color(), QColor(192, 192, 192));
  // Lines past the rows change nothing; an empty line is passed on as it is.
  form.mmFreeText->setPlainText(QStringLiteral("x\n\nz\nw\nv"));
  const std::vector<std::pair<int32_t, QString>> expected = {
      {Index("a"), QStringLiteral("x")}, {Index("b"), QString()}, {Index("c"), QStringLiteral("z")}};
  EXPECT_EQ(form.NewGlyphNames(), expected);
  EXPECT_EQ(form.lblInfo->text(), QStringLiteral("Changing 3 out of 3"));
}

TEST_F(GlyphNamesDialog, TheScopeFollowsTheSelectionAndRebuildsTheRows) {
  SelectNames({"b"});
  {
    TGlyphNameForm form;
    form.Initialize(H.Doc(), H.Manager.SelectedGlyphList(), false);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Find and Replace Glyph Names"));
    EXPECT_TRUE(form.rbScopeGlobal->isChecked());
    EXPECT_EQ(form.vstGlyphNames->topLevelItemCount(), H.Doc().Count());
    EXPECT_EQ(form.vstGlyphNames->topLevelItem(5)->text(0), QStringLiteral("5"));
    EXPECT_EQ(form.lblInfo->text(), QStringLiteral("Editing %1 glyph names").arg(H.Doc().Count()));
  }
  H.Manager.SelectedGlyphList().Clear();
  H.Manager.SelectedGlyphList().SetSelected(Index("c"), true);
  H.Manager.SelectedGlyphList().SetSelected(Index("a"), true);
  TGlyphNameForm form;
  form.Initialize(H.Doc(), H.Manager.SelectedGlyphList(), false);
  EXPECT_TRUE(form.rbScopeSelected->isChecked());
  EXPECT_EQ(Rows(form), (QStringList{"a>a", "c>c"}));
  form.rbScopeGlobal->click();
  EXPECT_EQ(form.vstGlyphNames->topLevelItemCount(), H.Doc().Count());
  form.rbScopeSelected->click();
  EXPECT_EQ(form.vstGlyphNames->topLevelItemCount(), 2);
}

// Column 0 of a row: the glyph small, its ink from 8 pixels past the cell's
// 2-pixel inset, and the index after max(32, advance + 4) pixels.
TEST_F(GlyphNamesDialog, EachRowShowsTheGlyphBeforeItsIndex) {
  SelectNames({"A", "period"});
  TGlyphNameForm form;
  form.Initialize(H.Doc(), H.Manager.SelectedGlyphList(), false);
  form.resize(720, 520);
  form.show();
  form.vstGlyphNames->clearSelection();
  // Rows in glyph order: period, then A.
  ASSERT_EQ(form.vstGlyphNames->topLevelItem(1)->text(1), QStringLiteral("A"));
  const QRect cell = form.vstGlyphNames->visualItemRect(form.vstGlyphNames->topLevelItem(1));
  EXPECT_EQ(cell.height(), 28);
  const QImage image = form.vstGlyphNames->viewport()->grab().toImage();
  // Inked pixels of the row in the columns [aFrom, aTo).
  auto dark = [&](int aFrom, int aTo) {
    int count = 0;
    for (int x = aFrom; x < aTo; ++x)
      for (int y = cell.top(); y <= cell.bottom(); ++y)
        if (qGray(image.pixel(x, y)) < 192) ++count;
    return count;
  };
  // A: 1401 units wide in 2048 at 0.75 x 28 / 2048 is about 14 pixels from x = 10.
  EXPECT_EQ(dark(0, 10), 0);
  EXPECT_GT(dark(10, 25), 20);
  EXPECT_EQ(dark(26, 34), 0) << "nothing between the glyph and the index";
  EXPECT_GT(dark(34, 50), 10) << "the index";
}

TEST_F(GlyphNamesDialog, PlainReplaceWithAndWithoutCase) {
  struct Case {
    bool CaseSensitive;
    QStringList Rows;
    const char* Info;
  };
  const Case cases[] = {
      {false, {"a>x", "A>x", "aacute>xxcute", "Aacute>xxcute"}, "Changing 4 out of 4"},
      {true, {"a>x", "A>A", "aacute>xxcute", "Aacute>Axcute"}, "Changing 3 out of 4"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.CaseSensitive);
    AppSettings().GlyphNamesOptionsCS = c.CaseSensitive;
    SelectNames({"a", "A", "aacute", "Aacute"});
    TGlyphNameForm form;
    form.Initialize(H.Doc(), H.Manager.SelectedGlyphList(), false);
    EXPECT_EQ(form.cbSearchCaseSensitive->isChecked(), c.CaseSensitive);
    form.cbSearchText->setEditText(QStringLiteral("a"));
    form.cbReplaceText->setEditText(QStringLiteral("x"));
    QStringList rows = Rows(form);
    // The list follows the font's order.
    rows.sort();
    QStringList expected = c.Rows;
    expected.sort();
    EXPECT_EQ(rows, expected);
    EXPECT_EQ(form.lblInfo->text(), QString::fromLatin1(c.Info));
  }
}

TEST_F(GlyphNamesDialog, RegularExpressionsReplaceEveryMatchAndABadPatternChangesNothing) {
  AppSettings().GlyphNamesOptionsCS = true;
  SelectNames({"a", "A", "aacute", "Aacute"});
  TGlyphNameForm form;
  form.Initialize(H.Doc(), H.Manager.SelectedGlyphList(), false);
  EXPECT_FALSE(form.btnAddRE->isEnabled());
  form.cbRegularExpression->click();
  EXPECT_TRUE(form.btnAddRE->isEnabled());
  // An anchored prefix with an empty replacement is stripped.
  form.cbSearchText->setEditText(QStringLiteral("^A"));
  QStringList rows = Rows(form);
  rows.sort();
  EXPECT_EQ(rows, (QStringList{"A>", "Aacute>acute", "a>a", "aacute>aacute"}));
  // Back references and case folding of the pattern.
  form.cbSearchCaseSensitive->click();
  form.cbSearchText->setEditText(QStringLiteral("^(a)(a?)"));
  form.cbReplaceText->setEditText(QStringLiteral("\\1_"));
  rows = Rows(form);
  rows.sort();
  EXPECT_EQ(rows, (QStringList{"A>A_", "Aacute>A_cute", "a>a_", "aacute>a_cute"}));
  // An unbalanced bracket: every name stays and the label counts the rows.
  form.cbSearchText->setEditText(QStringLiteral("a[b"));
  for (const QString& row : Rows(form))
    EXPECT_EQ(row.section(QLatin1Char('>'), 0, 0), row.section(QLatin1Char('>'), 1));
  EXPECT_EQ(form.lblInfo->text(), QStringLiteral("Editing 4 glyph names"));
  EXPECT_TRUE(form.NewGlyphNames().empty());
  // The fragments append their text; "anything but" gives its bracket as it stands.
  form.cbSearchText->setEditText(QStringLiteral("^"));
  const QList<QAction*> items = form.pmRegExp->actions();
  ASSERT_EQ(items.size(), 6);
  EXPECT_EQ(items[3]->text(), QStringLiteral("anything but a,c,e and 0..9 [^ace0..9]"));
  items[3]->trigger();
  EXPECT_EQ(form.cbSearchText->currentText(), QStringLiteral("^[^aei0-9]"));
  items[4]->trigger();
  items[5]->trigger();
  EXPECT_EQ(form.cbSearchText->currentText(), QStringLiteral("^[^aei0-9]\\s\\."));
  form.cbRegularExpression->click();
  EXPECT_FALSE(form.btnAddRE->isEnabled());
}

TEST_F(GlyphNamesDialog, TheHistoriesKeepTheFifteenMostRecent) {
  SelectNames({"a", "b"});
  for (int i = 1; i <= 16; ++i) {
    TGlyphNameForm form;
    form.Initialize(H.Doc(), H.Manager.SelectedGlyphList(), false);
    EXPECT_EQ(form.cbSearchText->count(), std::min(i - 1, 15));
    form.cbSearchText->setEditText(QStringLiteral("s%1").arg(i));
    form.cbReplaceText->setEditText(QStringLiteral("r"));
    form.Finalize();
  }
  QStringList expected;
  for (int i = 16; i >= 2; --i) expected << QStringLiteral("s%1").arg(i);
  EXPECT_EQ(AppSettings().GlyphNamesHistorySearch, expected.join(QLatin1Char('\n')));
  EXPECT_EQ(AppSettings().GlyphNamesHistoryReplace, QStringLiteral("r"));
  // A text used before moves to the top; the options are stored.
  TGlyphNameForm form;
  form.Initialize(H.Doc(), H.Manager.SelectedGlyphList(), false);
  form.cbSearchText->setEditText(QStringLiteral("s9"));
  form.cbSearchCaseSensitive->click();
  form.Finalize();
  EXPECT_TRUE(AppSettings().GlyphNamesHistorySearch.startsWith(QStringLiteral("s9\ns16\ns15\n")));
  EXPECT_EQ(AppSettings().GlyphNamesHistorySearch.count(QStringLiteral("s9")), 1);
  EXPECT_TRUE(AppSettings().GlyphNamesOptionsCS);
  EXPECT_FALSE(AppSettings().GlyphNamesOptionsRE);
}

// The histories are offered in the lists; the dialog opens with empty texts,
// so nothing is renamed until the user types or picks an entry.
TEST_F(GlyphNamesDialog, TheHistoriesAreOfferedButTheTextsStartEmpty) {
  SelectNames({"a", "b"});
  AppSettings().GlyphNamesHistorySearch = QStringLiteral("a\nb");
  AppSettings().GlyphNamesHistoryReplace = QStringLiteral("x");
  TGlyphNameForm form;
  form.Initialize(H.Doc(), H.Manager.SelectedGlyphList(), false);
  EXPECT_EQ(form.cbSearchText->count(), 2);
  EXPECT_EQ(form.cbReplaceText->count(), 1);
  EXPECT_EQ(form.cbSearchText->currentText(), QString());
  EXPECT_EQ(form.cbReplaceText->currentText(), QString());
  EXPECT_TRUE(form.NewGlyphNames().empty());
  EXPECT_EQ(form.lblInfo->text(), QStringLiteral("Editing 2 glyph names"));
  // Picking the last search from its list applies it.
  form.cbSearchText->setCurrentIndex(0);
  form.cbReplaceText->setCurrentIndex(0);
  ASSERT_EQ(form.NewGlyphNames().size(), 1u);
  EXPECT_EQ(form.NewGlyphNames()[0].second, QStringLiteral("x"));
  // OK with the texts left empty keeps both histories as they were.
  TGlyphNameForm again;
  again.Initialize(H.Doc(), H.Manager.SelectedGlyphList(), false);
  again.Finalize();
  EXPECT_EQ(AppSettings().GlyphNamesHistorySearch, QStringLiteral("a\nb"));
  EXPECT_EQ(AppSettings().GlyphNamesHistoryReplace, QStringLiteral("x"));
}

// Types into the dialog instead of showing it; Cancel when Accept is false.
class TTypingRequests : public TFontDialogsRequests {
 public:
  bool Accept = true;
  QString Find, Replace;

 protected:
  bool RunGlyphNames(TGlyphNameForm& aForm) override {
    aForm.cbSearchText->setEditText(Find);
    aForm.cbReplaceText->setEditText(Replace);
    return Accept;
  }
};
class TGlyphNamesService : public qmtest::TRecordingUIService, public TTypingRequests {};

TEST_F(GlyphNamesDialog, TheCommandAppliesTheNamesAsOneStep) {
  TGlyphNamesService service;
  H.Manager.SetUIService(&service);
  SelectNames({"a", "aacute"});
  const int32_t a = Index("a"), aacute = Index("aacute");
  const QByteArray before = H.FontBytes();
  service.Find = QStringLiteral("a");
  service.Replace = QStringLiteral("o");
  service.Accept = false;
  EXPECT_FALSE(H.Manager.ShowGlyphNames(false));
  EXPECT_EQ(H.Manager.UndoRedoRepeat().UndoCount(), 0);
  EXPECT_TRUE(AppSettings().GlyphNamesHistorySearch.isEmpty()) << "Cancel stores no history";
  service.Accept = true;
  EXPECT_TRUE(H.Manager.ShowGlyphNames(false));
  EXPECT_EQ(H.Manager.UndoRedoRepeat().UndoCount(), 1);
  EXPECT_EQ(H.Doc().Items(a)->Name(), QStringLiteral("o"));
  EXPECT_EQ(H.Doc().Items(aacute)->Name(), QStringLiteral("oocute"));
  EXPECT_EQ(H.Glyph(QStringLiteral("A"))->Name(), QStringLiteral("A")) << "outside the selection";
  EXPECT_EQ(AppSettings().GlyphNamesHistorySearch, QStringLiteral("a"));
  H.Manager.PerformUndo();
  EXPECT_TRUE(H.FontBytes() == before);
  // Nothing changes: no step.
  service.Find = QStringLiteral("zzz");
  EXPECT_FALSE(H.Manager.ShowGlyphNames(false));
  EXPECT_EQ(H.Manager.UndoRedoRepeat().UndoCount(), 0);
}

}  // namespace
