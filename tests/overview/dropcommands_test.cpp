/*
 * Drops selected glyphs on nodes of the category tree and checks the glyphs' properties and the
 * undo count. The fixture connects a grid, a tree and a selection helper to one font manager, and
 * DropOn finds the target category with a predicate and calls the tree's Drop directly, without
 * mouse events. Each drop has to add exactly one undo step, however many glyphs it changes.
 */
#include <QMimeData>

#include "fontdata/tagsettings.h"
#include "overview/categories/categories.resultset.h"
#include "overview/categories/category.glyphs.h"
#include "overview/categorytree/categorytree.h"
#include "overview/fontoverviewfrm.selectionhelper.h"
#include "overview/glyphlistview/glyphlistview.h"
#include "support/actionharness.h"
#include "support/documentedit.h"

using namespace qm;

namespace {

// DejaVu Sans in a font manager, its glyphs in a grid beside the tree, and
// glyphs 3 and 4 selected in the grid.
class GlyphDrops : public ::testing::Test {
 protected:
  void SetUp() override {
    QString skip;
    // A skip in SetUp also keeps the test body from running, so the tests can rely on a loaded
    // font.
    if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
    TFontContainer& font = h.Doc();
    // One test looks for a category with tag index 0, so the font needs a tag before the
    // categories are calculated.
    if (font.Tags().Count() == 0) font.Tags().AddTag()->SetTagColor(0xFFE02020u);
    auto set = std::make_unique<TResultSet>();
    for (int i = 0; i < font.Count(); ++i) TRow::Create(*set, font.Items(i));
    grid.AssignFont(&font);
    grid.SetResultSet(std::move(set));
    grid.SetSelected(3, true);
    grid.SetSelected(4, true);
    commands = std::make_unique<TFontOverViewFrmSelectionHelper>(&tree, h.Manager, grid);
    tree.Initialize();
    tree.SetGrid(&grid);
    tree.SetDropCommands(commands.get());
    tree.RecalculateCategories(font, true);
    // The payload names the same glyphs, 3 and 4, that are selected in the grid above.
    glyphs.setData(QString::fromLatin1(kGlyphDragMimeType), "3 4");
  }
  // Drops the grid's glyphs on the first category the test picks.
  bool DropOn(const std::function<bool(TAbstractCategory*)>& aPick) {
    TAbstractCategory* target = nullptr;
    std::function<void(TAbstractCategory*)> walk = [&](TAbstractCategory* c) {
      for (const auto& sub : c->SubCategories()) {
        // The walk goes on through the whole tree after a match; the test on target keeps the
        // first one, parents before their children.
        if (!target && aPick(sub.get())) target = sub.get();
        walk(sub.get());
      }
    };
    walk(tree.CategoryManager().RootItem());
    EXPECT_NE(target, nullptr);
    grid.BeginGlyphDrag();
    const bool dropped = tree.Drop(&glyphs, nullptr, tree.FindNodeByCategory(target));
    grid.EndGlyphDrag();
    return dropped;
  }
  TGlyphContainer* Glyph(int aIndex) { return h.Doc().Items(aIndex); }
  int Undos() { return h.Manager.UndoRedoRepeat().UndoCount(); }

  // Members are destroyed in reverse order: the helper goes before the tree and grid it was given,
  // and the harness with the font goes last.
  qmtest::TActionHarness h;
  TGlyphListView grid;
  TFrameCategory tree;
  std::unique_ptr<TFontOverViewFrmSelectionHelper> commands;
  QMimeData glyphs;
};

}  // namespace

TEST_F(GlyphDrops, OnNoTagTheSelectedGlyphsLoseTheirTagsInOneUndoStep) {
  qmtest::Edit(h.Doc(), [&] {
    // Glyph 5 is tagged but not selected, so it shows whether the drop reaches beyond the
    // selection.
    for (int i : {3, 4, 5}) Glyph(i)->TagObject().SetTagIndex(0);
  });
  const int before = Undos();
  ASSERT_TRUE(DropOn([](TAbstractCategory* c) { return dynamic_cast<TTagCategoryNone*>(c) != nullptr; }));
  EXPECT_EQ(Undos(), before + 1);
  EXPECT_EQ(Glyph(3)->TagObject().TagIndex(), -1);
  EXPECT_EQ(Glyph(4)->TagObject().TagIndex(), -1);
  EXPECT_EQ(Glyph(5)->TagObject().TagIndex(), 0) << "not selected in the grid";
  h.Manager.PerformUndo();
  EXPECT_EQ(Glyph(3)->TagObject().TagIndex(), 0);
  EXPECT_EQ(Glyph(4)->TagObject().TagIndex(), 0);
}

TEST_F(GlyphDrops, OnATagTheSelectedGlyphsTakeIt) {
  const int before = Undos();
  ASSERT_TRUE(DropOn([](TAbstractCategory* c) {
    auto* tag = dynamic_cast<TTagCategory*>(c);
    return tag && tag->TagIndex() == 0;
  }));
  EXPECT_EQ(Undos(), before + 1);
  EXPECT_EQ(Glyph(3)->TagObject().TagIndex(), 0);
  EXPECT_EQ(Glyph(4)->TagObject().TagIndex(), 0);
}

TEST_F(GlyphDrops, OnAnOpenTypeClassTheSelectedGlyphsTakeItInOneUndoStep) {
  const TGlyphOpenTypeType was = Glyph(3)->OTType();
  // If glyph 3 were a mark already, the drop would change nothing and the checks below would prove
  // nothing.
  ASSERT_NE(was, TGlyphOpenTypeType::gotMark);
  const int before = Undos();
  ASSERT_TRUE(DropOn([](TAbstractCategory* c) {
    auto* type = dynamic_cast<TGlyphTypeCategory*>(c);
    return type && type->GetGlyphType() == TGlyphOpenTypeType::gotMark;
  }));
  EXPECT_EQ(Undos(), before + 1);
  EXPECT_EQ(Glyph(3)->OTType(), TGlyphOpenTypeType::gotMark);
  EXPECT_EQ(Glyph(4)->OTType(), TGlyphOpenTypeType::gotMark);
  h.Manager.PerformUndo();
  EXPECT_EQ(Glyph(3)->OTType(), was);
}

TEST_F(GlyphDrops, OnAnExportTheSelectedGlyphsAreIncludedInItInOneUndoStep) {
  const int before = Undos();
  ASSERT_TRUE(DropOn([](TAbstractCategory* c) {
    auto* exports = dynamic_cast<TExportCategory*>(c);
    return exports && exports->GetExportTag() == 3;
  }));
  EXPECT_EQ(Undos(), before + 1);
  // The drop replaces the set instead of adding to it: eoAll becomes eoWeb alone, while the
  // unselected glyph 5 keeps eoAll.
  EXPECT_EQ(Glyph(3)->ExportOptions(), TGlyphExportOptions{TGlyphExportOption::eoWeb});
  EXPECT_EQ(Glyph(5)->ExportOptions(), TGlyphExportOptions{TGlyphExportOption::eoAll});
  h.Manager.PerformUndo();
  EXPECT_EQ(Glyph(3)->ExportOptions(), TGlyphExportOptions{TGlyphExportOption::eoAll});
}
