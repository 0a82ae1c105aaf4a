// The explorer window over NotoSans-Regular's feature set, offscreen: what a
// search finds or says, the three kind toggles, and a hidden window that
// holds no results until it is shown again.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QTest>
#include <QTreeView>

#include <functional>
#include <memory>

#include "designer/designersearchfrm.h"
#include "document/glyphcontainer.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/otlf.explorer.h"
#include "support/actionharness.h"

using namespace qm;

namespace {

// Opening the font for each test costs time but lets a test add classes without the next one
// seeing them. The harness is declared before the window and so outlives it, as the window works
// on the feature set inside.
class DesignerSearch : public ::testing::Test {
 protected:
  // Each test its own document: some change its classes.
  void SetUp() override {
    QString skip;
    if (!H.OpenFont(QString::fromLatin1(qmtest::kNotoSans), skip)) GTEST_SKIP() << skip.toStdString();
    Form = std::make_unique<TOpenTypeDesignerSearchForm>(nullptr, H.Manager, Set());
    Form->resize(500, 700);
    Form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  }
  void TearDown() override { Form.reset(); }
  TOpenTypeFeatureSet& Set() { return H.Doc().FeatureSet(); }

  // The rows shown down to aDepth levels, indented two blanks a level.
  QStringList Rows(int aDepth = 1) const {
    // Level 0 holds the headings, so the default depth of 1 lists the headings with the classes
    // and lookups under them, and a depth of 3 goes on to the rules.
    QStringList rows;
    QTreeView& view = *Form->vstExplorer;
    std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& aParent, int aLevel) {
      for (int r = 0; r < view.model()->rowCount(aParent); ++r) {
        // A hidden row is passed over with everything below it.
        if (view.isRowHidden(r, aParent)) continue;
        const QModelIndex index = view.model()->index(r, 0, aParent);
        rows << QString(aLevel * 2, QLatin1Char(' ')) + index.data().toString();
        if (aLevel < aDepth) walk(index, aLevel + 1);
      }
    };
    walk(QModelIndex(), 0);
    return rows;
  }
  // Changing the text is enough to start the search, and the rows can be read as soon as this
  // returns; no Enter key is needed.
  void Search(const char* aText) { Form->edSearch->setEditText(QString::fromLatin1(aText)); }

  qmtest::TActionHarness H;
  std::unique_ptr<TOpenTypeDesignerSearchForm> Form;
};

// The rows above the lookups when searching for j. The "Lookups" heading belongs to them because
// it stays even when every lookup below it is hidden.
const QStringList kClassesOfJ{"Glyph Classes", "  @CG__i", "  @M2B_B__A", "Lookups"};

}  // namespace

TEST_F(DesignerSearch, AnEmptyTextGivesAnEmptyTreeAndWhatFindsNothingSaysWhy) {
  EXPECT_TRUE(Rows().isEmpty());
  // A class that exists but that no rule names, so that "not used" can be told from "not found".
  Set().GlyphClasses().ForceByName(QStringLiteral("Unused"));
  struct TCase {
    const char* Text;
    QStringList Rows;
  };
  // A known glyph or class without a use gets its own message, and an unknown name the general
  // one. Blanks alone count as an empty text and give no message.
  for (const TCase& c : {TCase{".notdef", {"Info: Glyph not used"}}, TCase{"@Unused", {"Info: Glyph class not used"}},
                         TCase{"xyz", {"Info: Search string not found"}},
                         TCase{"@NoSuchClass", {"Info: Search string not found"}}, TCase{"  ", {}}, TCase{"", {}}}) {
    Search(c.Text);
    EXPECT_EQ(Rows(), c.Rows) << c.Text;
  }
  // No toggle hides the message.
  for (QAction* toggle : {Form->acFilterGSUB, Form->acFilterGPOS, Form->acFilterContext}) toggle->trigger();
  Search("xyz");
  EXPECT_EQ(Rows(), (QStringList{"Info: Search string not found"}));
}

TEST_F(DesignerSearch, AClassSearchListsTheRulesThatNameTheClass) {
  Search("@KernClass_b");
  // No "Glyph Classes" heading appears, since this search finds no class to list under it.
  EXPECT_EQ(Rows(3), (QStringList{
                         "Lookups",
                         "  PairAdjustment1",
                         "    Subtable 2 (556/30998)",
                         "      @KernClass_b @KernClass1 - wh (-10, 0) no change",
                         "      @KernClass_b @KernClass_v - wh (-20, 0) no change",
                         "      @KernClass_b @KernClass_z - wh (-10, 0) no change",
                     }));
}

TEST_F(DesignerSearch, TheTogglesHideLookupsOfTheirKindWithTheirSubtrees) {
  for (QAction* toggle : {Form->acFilterGSUB, Form->acFilterGPOS, Form->acFilterContext})
    EXPECT_FALSE(toggle->isChecked()) << toggle->objectName().toStdString();
  Search("j");
  // ChainingContext1 stands among the substitutions but is also a context lookup, so either of two
  // toggles hides it.
  const QStringList gsub{"  Alternate1", "  ChainingContext1", "  SingleSubstitution2", "  SingleSubstitution3",
                         "  SingleSubstitution26"};
  const QStringList gpos{"  PairAdjustment1", "  MarkToBase1"};
  struct TCase {
    bool GSUB, GPOS, Context;
    QStringList Lookups;
  };
  // A checked toggle hides its kind, so the first case, with none checked, shows both lists.
  for (const TCase& c : {
           TCase{false, false, false, gsub + gpos},
           TCase{true, false, false, gpos},
           TCase{false, true, false, gsub},
           TCase{false,
                 false,
                 true,
                 {"  Alternate1", "  SingleSubstitution2", "  SingleSubstitution3", "  SingleSubstitution26",
                  "  PairAdjustment1", "  MarkToBase1"}},
           TCase{true, true, false, {}},
           TCase{true, true, true, {}},
       }) {
    Form->acFilterGSUB->setChecked(c.GSUB);
    Form->acFilterGPOS->setChecked(c.GPOS);
    Form->acFilterContext->setChecked(c.Context);
    EXPECT_EQ(Rows(), kClassesOfJ + c.Lookups) << c.GSUB << c.GPOS << c.Context;
    // A hidden lookup hides its subtables and rules.
    if (c.GSUB && c.GPOS) {
      // A depth of 9 would bring out subtables or rules still showing under a hidden lookup.
      EXPECT_EQ(Rows(9), kClassesOfJ);
    }
  }
  // The toggles hold across a new search.
  Search("i");
  // The last case left all three toggles checked, so the new search shows classes and the bare
  // heading only.
  EXPECT_EQ(Rows(), (QStringList{"Glyph Classes", "  @CG__i", "  @M2B_B__A", "Lookups"}));
}

TEST_F(DesignerSearch, AFocusedNodeIsReported) {
  Search("@KernClass_b");
  std::vector<QString> reported;
  Form->fExplorerDataOnSelectItem = [&](TOpenTypeDesignerSearchForm*, TOTLFExplorerBase* aNode, int aColumn) {
    reported.push_back(aNode->DisplayName());
    EXPECT_EQ(aColumn, 0);
  };
  QAbstractItemModel& model = *Form->vstExplorer->model();
  // The first row below the first heading. For this search that heading is "Lookups", so the index
  // is a lookup.
  const QModelIndex lookup = model.index(0, 0, model.index(0, 0));
  Form->vstExplorer->setCurrentIndex(lookup);
  // Stops the test before the first entry is read if nothing was reported.
  ASSERT_EQ(reported.size(), 1u);
  EXPECT_EQ(reported[0], lookup.data().toString());
  EXPECT_NE(dynamic_cast<TOTLFExplorerLookup*>(Form->NodeAt(lookup)), nullptr);
}

TEST_F(DesignerSearch, AHiddenWindowHoldsNoResultsAndSearchesAgainWhenShown) {
  Search("j");
  ASSERT_EQ(Rows().mid(0, 4), kClassesOfJ);
  Form->hide();
  // The set changes while the window is hidden: a class that holds j.
  TGlyphClass* added = Set().GlyphClasses().ForceByName(QStringLiteral("WithJ"));
  added->AddGlyph(H.Glyph(QStringLiteral("j")));
  // Called on a hidden window, this must not search; the checks below look at the rows and also at
  // the results themselves.
  Form->UpdateExplorer();
  EXPECT_TRUE(Rows().isEmpty());
  EXPECT_EQ(Form->Explorer().Items().Count(), 0);
  Form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
  // The text j was kept while hidden, and showing the window searches for it again in the changed
  // set, so the class added meanwhile is found.
  EXPECT_TRUE(Rows().contains(QStringLiteral("  @WithJ")));
}
