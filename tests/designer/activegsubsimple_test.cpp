// The simple substitution editor on a ten-glyph set: the single rule taken
// apart glyph by glyph, the glyphs shown for a rule, deletions, and the
// preview text of a ligature.
#include <gtest/gtest.h>

#include "designer/activegsubsimple.h"
#include "designertestsupport.h"
#include "document/glyphcontainer.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.lookup.h"
#include "layout/otlf.gsub.simple.h"
#include "layout/otlf.gsub.simplebase.h"
#include "layout/otlf.lookuptypes.h"

using namespace qm;
using designertest::TSetDocument;
using G = TSubSingleDataChange;

namespace {

// Rules are built bottom up with Class, Rule and Lookup, and a test then hands LastLookup to an
// editor. All of it goes into the one feature set of D, so lookups and glyph classes from earlier
// steps of a test stay there beside the newer ones.
class ActiveGSUBSimple : public ::testing::Test {
 protected:
  // A list of one glyph takes the class ForceByGlyphId gives for that id. A longer list makes a
  // user class, filled in the order given; that order matters, because a single rule pairs its
  // glyphs by index.
  TGlyphClass* Class(std::initializer_list<int> aGlyphs) {
    if (aGlyphs.size() == 1) return D.Set().GlyphClasses().ForceByGlyphId(*aGlyphs.begin());
    TGlyphClass* group =
        D.Set().GlyphClasses().AddGlyphClass(TGlyphClassSource::gcsUser, QStringLiteral("@s%1").arg(++fClasses));
    for (int glyph : aGlyphs) group->AddGlyph(D.Doc.Items(glyph));
    D.Set().GlyphClasses().Add(group);
    return group;
  }
  // An empty aOutput leaves the output list empty, which is how a deletion rule is written here.
  TGSUBSimpleItem* Rule(std::initializer_list<TGlyphClass*> aInput, std::initializer_list<TGlyphClass*> aOutput) {
    auto* item = new TGSUBSimpleItem(&D.Set());
    for (TGlyphClass* c : aInput) item->Input().Add(c);
    for (TGlyphClass* c : aOutput) item->Output().Add(c);
    return item;
  }
  // The static_cast checks nothing at run time, so aKind has to be a kind whose subtable derives
  // from TAbstractGSUBSimpleLookupSub. The tests pass single, multiple, alternate and ligature
  // substitution.
  TAbstractGSUBSimpleLookupSub* Lookup(int aKind, std::initializer_list<TGSUBSimpleItem*> aRules) {
    LastLookup = D.Set().AddLookup(aKind);
    auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(LastLookup->AddSubTable());
    for (TGSUBSimpleItem* rule : aRules) sub->Items().Add(rule);
    return sub;
  }
  std::vector<std::pair<int, int>> Flat(TActiveGSUBSimpleData& aEditor) {
    std::vector<std::pair<int, int>> pairs;
    for (const TFlatListItem& item : aEditor.SingleSubsList())
      pairs.push_back({item.Left->GlyphIndex(), item.Right->GlyphIndex()});
    return pairs;
  }

  TSetDocument D;
  TAbstractFeatureSetLookup* LastLookup = nullptr;
  // Counted up before use, so user classes are named @s1, @s2 and so on, without a repeat inside
  // one test.
  int fClasses = 0;
};

}  // namespace

TEST_F(ActiveGSUBSimple, ASingleRuleFlattensIndexByIndexUpToTheShorterClass) {
  using Pairs = std::vector<std::pair<int, int>>;
  // With one output glyph, that glyph serves each input: 1-7, 2-7, 3-7. With two outputs the
  // pairing stops at the second, so glyph 3 gets no pair. In the last case the surplus output
  // glyph 8 is dropped.
  const struct {
    const char* name;
    std::initializer_list<int> in, out;
    Pairs expected;
  } cases[] = {{"[a b c] to [x]", {1, 2, 3}, {7}, {{1, 7}, {2, 7}, {3, 7}}},
               {"[a b c] to [x y]", {1, 2, 3}, {7, 8}, {{1, 7}, {2, 8}}},
               {"[a] to [x y]", {1}, {7, 8}, {{1, 7}}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Lookup(lookuptype::SingleSubstitution, {Rule({Class(c.in)}, {Class(c.out)})});
    TActiveGSUBSimpleData editor(nullptr);
    editor.SetLookup(LastLookup);
    EXPECT_EQ(Flat(editor), c.expected);
    EXPECT_EQ(editor.GlyphInput(), D.Doc.Items(1));
    EXPECT_EQ(editor.GlyphOutput(), D.Doc.Items(7));
  }
  // The same rule in the other three kinds flattens to nothing.
  for (int kind : {lookuptype::MultipleSubstitution, lookuptype::Alternate, lookuptype::Ligature}) {
    Lookup(kind, {Rule({Class({1, 2})}, {Class({7, 8})})});
    TActiveGSUBSimpleData editor(nullptr);
    editor.SetLookup(LastLookup);
    EXPECT_TRUE(editor.SingleSubsList().empty()) << kind;
  }
}

TEST_F(ActiveGSUBSimple, ADeletionRuleShowsNoOutputAndDeletingSelectsTheNewLastOrNone) {
  TGSUBSimpleItem* removal = Rule({Class({1})}, {});
  TGSUBSimpleItem* second = Rule({Class({2})}, {Class({3}), Class({4})});
  TAbstractGSUBSimpleLookupSub* sub = Lookup(lookuptype::MultipleSubstitution, {removal, second});
  TActiveGSUBSimpleData editor(nullptr);
  editor.SetLookup(LastLookup);
  ASSERT_EQ(editor.SelectedItem(), removal);
  EXPECT_EQ(editor.GlyphInput(), D.Doc.Items(1));
  EXPECT_EQ(editor.GlyphOutput(), nullptr);
  EXPECT_EQ(editor.SelectionToPreviewText(), QStringLiteral("/g1"));

  editor.SetSelectedItem(second);
  // Drops whatever SetSelectedItem reported, so the flags checked below come from the deletion
  // alone.
  editor.ClearChanges();
  editor.DeleteSelectedItem();
  EXPECT_EQ(sub->Items().Count(), 1);
  // The deleted rule stood last, at index 1, so the selection moves to the rule that is last now,
  // at index 0.
  EXPECT_EQ(editor.SelectedItem(), removal);
  EXPECT_TRUE(editor.RequiredAdditionalUpdatesUI().Contains(G::dcRebuildListBox));
  EXPECT_TRUE(editor.RequiredUpdatesUI().Contains(TCommonDataChange::cdcInvalidateTree));
  editor.DeleteSelectedItem();
  EXPECT_EQ(sub->Items().Count(), 0);
  EXPECT_EQ(editor.SelectedItem(), nullptr);
  EXPECT_EQ(editor.GlyphInput(), nullptr);
  EXPECT_EQ(editor.GlyphOutput(), nullptr);
  EXPECT_EQ(editor.SelectionToPreviewText(), QString());
}

TEST_F(ActiveGSUBSimple, ALigaturePreviewNamesEveryInputInOrderAndAddingSortsAndSelects) {
  // Glyph 5 stands twice in the input, and the preview has to keep the repeat; a list of distinct
  // glyphs would read /g5/g6.
  TAbstractGSUBSimpleLookupSub* sub =
      Lookup(lookuptype::Ligature, {Rule({Class({5}), Class({5}), Class({6})}, {Class({9})})});
  TActiveGSUBSimpleData editor(nullptr);
  editor.SetLookup(LastLookup);
  EXPECT_EQ(editor.SelectionToPreviewText(), QStringLiteral("/g5/g5/g6"));
  editor.ClearChanges();
  TGSUBSimpleItem* added = Rule({Class({2}), Class({3})}, {Class({8})});
  editor.AddItem(added);
  EXPECT_EQ(editor.SelectedItem(), added);
  // The new rule's input starts with glyph 2 and the old one's with glyph 5, so the rule added
  // last ends up first.
  EXPECT_EQ(sub->Items().IndexOf(added), 0) << "sorted by input glyph";
  EXPECT_EQ(editor.GlyphOutput(), D.Doc.Items(8));
  EXPECT_TRUE(editor.RequiredAdditionalUpdatesUI().Contains(G::dcSelectedItem));
  // Equal flags add nothing; other flags repaint the list.
  editor.ClearChanges();
  editor.SetFlags(editor.Flags());
  EXPECT_EQ(editor.RequiredUpdatesUI(), TCommonDataChanges{});
  // This needs bit 0x0008 to be clear beforehand; were it set, the value would be equal and
  // nothing would be reported.
  editor.SetFlags(uint16_t(editor.Flags() | 0x0008));
  EXPECT_TRUE(editor.RequiredUpdatesUI().Contains(TCommonDataChange::cdcFlags));
  EXPECT_TRUE(editor.RequiredAdditionalUpdatesUI().Contains(G::dcRepaintListBox));
}
