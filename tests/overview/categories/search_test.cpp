// The search: the prepared query's forms, the search category's listing and
// caption, and the find over a window's visible cells.
#include <gtest/gtest.h>

#include "categoriestest.h"
#include "overview/categories/categories.resultset.h"
#include "overview/categories/categories.tree.h"
#include "overview/categories/category.search.h"
#include "support/recordingui.h"

using namespace qm;
using SF = TSearchField;
using SL = TSearchFlag;

namespace {

// With these fields a query may be taken as a character, an index or a name, so the cases that
// test one form narrow the set.
const TSearchFields kAllFields{SF::sfiAnchor, SF::sfiGlyphName, SF::sfiUnicode, SF::sfiPostcriptName,
                               SF::sfiCharacter, SF::sfiGlyphIndex};

// A window of the test: every glyph of the document is a visible cell.
class Host : public ISearchHost {
 public:
  Host(TFontContainer& aDoc, TCategoryManager& aManager, TAbstractCategory* aGlyphs)
      : fDoc(aDoc), fManager(aManager), fGlyphs(aGlyphs), fShown(aGlyphs) {}
  TFontContainer* FontContainer() override { return &fDoc; }
  TCategoryManager& CategoryManager() override { return fManager; }
  TAbstractCategory* GlyphsCategory() override { return fGlyphs; }
  TAbstractCategory* SelectedCategory() override { return fShown; }
  void ExecuteCategory(TAbstractCategory* aCategory) override { fShown = aCategory; }
  // Cells are the document's glyphs in order, so a cell index equals a glyph index.
  int CellCount() override { return fDoc.Count(); }
  TGlyphContainer* CellGlyph(int aIndex) override { return fDoc.Items(aIndex); }
  int FirstSelectedCell() override { return fSelected; }
  void SelectOnly(int aIndex) override { fSelected = aIndex; }
  IUIService& UI() override { return fUI; }

  TFontContainer& fDoc;
  TCategoryManager& fManager;
  TAbstractCategory* fGlyphs;
  // ExecuteCategory just stores its argument here, so a test can see which category a find
  // switched to.
  TAbstractCategory* fShown;
  // -1 means that no cell is selected.
  int fSelected = -1;
  qmtest::TRecordingUIService fUI;
};

class Search : public qmtest::CategoryTest {
 protected:
  void SetUp() override {
    CategoryTest::SetUp();
    // The order fixes the indices the tests use: a is 0, B is 3, Ä is 5 and aring is 6. A negative
    // code point leaves the glyph unmapped.
    for (auto [name, cp] : {std::pair{"a", 0x61}, {"a.sc", -1}, {"a_b", -1}, {"B", 0x42}, {"nothing", -1},
                            {"Ä", -1}, {"aring", 0xE5}})
      cp < 0 ? Add(name) : Add(name, {cp});
  }
  QStringList Matches(const QString& aQuery, TSearchFields aFields, TSearchFlags aFlags = {}) {
    // A new query for each call, so no field or flag carries over from the case before.
    TPreparedQuery query;
    query.PrepareQuery(&doc, aQuery, aFields, aFlags);
    QStringList names;
    for (int i = 0; i < doc.Count(); ++i)
      if (query.IncludeGlyph(*doc.Items(i))) names << doc.Items(i)->Name();
    return names;
  }
};

}  // namespace

TEST_F(Search, QueryForms) {
  const TSearchFields name{SF::sfiGlyphName};
  // Some results depend on the glyph set. The range $61-$62 finds just a, since B is 0x42 and
  // nothing is mapped to 0x62. The Unicode name of aring begins with LATIN SMALL LETTER A, so that
  // query finds it as well. "*a*" looks for names starting with "*a", and there are none.
  const struct {
    const char* query;
    TSearchFields fields;
    TSearchFlags flags;
    QStringList found;
  } cases[] = {
      {"a", kAllFields, {}, {"a", "a.sc", "a_b", "aring"}},  // a character: names starting with its glyph's
      {"#3", kAllFields, {}, {"B"}},                        // a glyph index
      {"#", name, {}, {}},                                   // falls through, searched literally
      {"#x", TSearchFields{SF::sfiGlyphIndex, SF::sfiGlyphName}, {}, {}},
      {"a*", name, {}, {"a", "a.sc", "a_b", "aring"}},     // starts with
      {"*sc", name, {}, {"a.sc"}},                          // ends with
      {"*a*", name, {}, {}},                                 // the leading star stays in a starts-with search
      {"A", name, {SL::sflWholeWords}, {"a"}},              // whole names, ASCII case folded
      {"a*", name, {SL::sflWholeWords}, {"a", "a.sc", "a_b", "aring"}},
      {"B", name, {SL::sflCaseSensitive}, {"B"}},
      {"ä", name, {}, {"Ä"}},                               // containment folds beyond ASCII
      {"ä", name, {SL::sflWholeWords}, {}},                  // equality folds ASCII only
      {"$61-$62", TSearchFields{SF::sfiUnicode}, {}, {"a"}},
      {"LATIN SMALL LETTER A", TSearchFields{SF::sfiPostcriptName}, {}, {"a", "aring"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Matches(QString::fromUtf8(c.query), c.fields, c.flags), c.found) << c.query;
  EXPECT_EQ(Matches(QStringLiteral("z"), kAllFields), QStringList{});  // a character the font lacks
}

TEST_F(Search, TheCategoryListsAndCaptionsTheQuery) {
  TCategoryManager manager;
  TAbstractCategory* glyphs = BuildCategoryTree(manager);
  Host host(doc, manager, glyphs);
  TFontOverViewFrmSearchHelper helper(host);
  ASSERT_NE(helper.SearchCategory(), nullptr);
  // The category stays hidden until it is given a query.
  EXPECT_FALSE(helper.SearchCategory()->Visible());
  int announced = 0;
  // Listing must announce the change once, not once for the query and again for the count.
  manager.OnChange = [&](TCategoryManager*, TAbstractCategory*) { ++announced; };

  EXPECT_TRUE(helper.Find(QStringLiteral("a*"), TSearchFields{SF::sfiGlyphName}, {}, TSearchScope::sscGlobal,
                          TSearchPerformAction::spaList));
  EXPECT_EQ(announced, 1);
  TResultSet rows;
  helper.SearchCategory()->Execute(rows, doc);
  QStringList names;
  for (TRow* r : rows) names << r->Name();
  EXPECT_EQ(names, (QStringList{"a.sc", "a_b", "a", "aring"}));  // unmapped glyphs first, then characters
  // The short query's characters follow as code points: a is $61 and the star is $2A. U+200E, the
  // left-to-right mark, keeps that part in order after right-to-left text.
  EXPECT_EQ(helper.SearchCategory()->Name(), QStringLiteral("Search \"a*\"") + QChar(0x200E) + QStringLiteral(" ($61, $2A)"));

  // "none" is not contained in "nothing", so the count is 0. The longer query gets no code points
  // in its caption, and the category stays visible although it lists nothing.
  helper.SearchCategory()->SetQuery(&doc, QStringLiteral("none"), TSearchFields{SF::sfiGlyphName}, {});
  helper.SearchCategory()->Recalculate(doc);
  EXPECT_EQ(helper.SearchCategory()->Name(), "Search \"none\"");
  EXPECT_EQ(helper.SearchCategory()->Count(), 0);
  EXPECT_TRUE(helper.SearchCategory()->Visible());
}

TEST_F(Search, FindNextRestartsWhenAsked) {
  TCategoryManager manager;
  TAbstractCategory* glyphs = BuildCategoryTree(manager);
  Host host(doc, manager, glyphs);
  TFontOverViewFrmSearchHelper helper(host);
  const TSearchFields name{SF::sfiGlyphName};
  ASSERT_TRUE(helper.Find(QStringLiteral("a*"), name, {}, TSearchScope::sscGlobal, TSearchPerformAction::spaFindFirst));
  EXPECT_EQ(host.fSelected, 0);
  // Nothing after aring matches, so the find has to ask before it starts over.
  host.fSelected = 6;  // the last match
  // The recorded service answers from this list, so the reply must be there before the find runs.
  host.fUI.Answers.push_back(true);
  ASSERT_TRUE(helper.Find(QStringLiteral("a*"), name, {}, TSearchScope::sscGlobal, TSearchPerformAction::spaFindNext));
  EXPECT_EQ(host.fSelected, 0);
  EXPECT_EQ(host.fUI.Log, QStringList{
      "ask: Could not find next occurrence of \"a*\". Do you want to restart from the beginning?"});

  host.fUI.Log.clear();
  // With no match in any cell there is nothing to restart for, so the user gets a message and not
  // the question.
  EXPECT_FALSE(helper.Find(QStringLiteral("zz"), name, {}, TSearchScope::sscGlobal, TSearchPerformAction::spaFindLast));
  EXPECT_EQ(host.fUI.Log, QStringList{"message: Could not find \"zz\"."});

  // From another category, a global find shows "Glyphs" and starts over.
  host.fShown = nullptr;
  // Cell 5 lies just before the match at 6. Landing on 0 shows that the old selection was dropped
  // and the search did not continue from it.
  host.fSelected = 5;
  ASSERT_TRUE(helper.Find(QStringLiteral("a*"), name, {}, TSearchScope::sscGlobal, TSearchPerformAction::spaFindNext));
  EXPECT_EQ(host.fShown, glyphs);
  EXPECT_EQ(host.fSelected, 0);
}
