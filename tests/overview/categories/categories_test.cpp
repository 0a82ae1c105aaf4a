// The concrete categories on small documents: which glyph or character each
// lists, its count, visibility and captions.
#include <gtest/gtest.h>

#include "categoriestest.h"
#include "document/characterlist.h"
#include "document/colorglyphs.h"
#include "fontdata/glyphsets.h"
#include "fontdata/tagsettings.h"
#include "layout/featureset.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/otlf.common.anchors.h"
#include "overview/categories/categories.resultset.h"
#include "overview/categories/categories.tree.h"
#include "overview/categories/category.chars.h"
#include "overview/categories/category.glyphs.h"
#include "overview/categories/category.glyphsets.h"
#include "overview/categories/category.masters.h"
#include "overview/categories/category.troubleshooting.h"
#include "support/documentedit.h"

using namespace qm;

namespace {

// Fixture for the tree that BuildCategoryTree makes. A test first fills doc, then calls Build,
// then Recalculate, and only then asks about counts, captions and visibility by path. Find turns a
// path into a category and Rows runs that category over doc, so a renamed category shows up here
// as a failed path.
class Categories : public qmtest::CategoryTest {
 protected:
  void Build() { glyphs = BuildCategoryTree(manager); }
  // Recalculates, then the names of the rows the category lists (character
  // rows as "U+XXXX").
  QStringList Rows(const QString& aPath) {
    TAbstractCategory* category = Find(aPath);
    TResultSet rows;
    category->Execute(rows, doc);
    QStringList names;
    // A row with a character container is a character row, whose id is the code point, padded to
    // four hex digits: 0x61 becomes "U+0061" and 0xE000 "U+E000". Other rows are glyph rows and
    // give the glyph name, so the expected lists can mix neither kind by accident.
    for (TRow* row : rows)
      names << (row->RowData()->CharacterContainer() ? QStringLiteral("U+%1").arg(row->Id(), 4, 16, QLatin1Char('0')).toUpper()
                                                     : row->Name());
    return names;
  }
  // "Glyphs/Unused": each step a child by name (a virtual node is looked through).
  TAbstractCategory* Find(const QString& aPath) {
    TAbstractCategory* at = manager.RootItem();
    for (const QString& name : aPath.split(QLatin1Char('/'))) {
      TAbstractCategory* next = nullptr;
      for (const auto& child : at->SubCategories()) {
        // A direct match is tried first. Failing that, a virtual child is searched one level down,
        // so a path need not name the grouping node. A virtual node inside another virtual node
        // would not be looked through.
        if (child->Name() == name) next = child.get();
        if (!next && child->Has(TCategoryFlag::cfVirtual))
          for (const auto& grandchild : child->SubCategories())
            if (grandchild->Name() == name) next = grandchild.get();
        if (next) break;
      }
      EXPECT_NE(next, nullptr) << aPath.toStdString();
      // gtest's ASSERT macros need a void function, so the failure is recorded with EXPECT and the
      // root returned instead. The caller can go on without a null pointer, though its later
      // expectations then describe the root.
      if (!next) return manager.RootItem();
      at = next;
    }
    return at;
  }
  // True asks for a full pass. The troubleshooting test passes false itself, because it needs the
  // narrower outline pass.
  void Recalculate() { manager.RecalculateCategories(doc, true); }

  TCategoryManager manager;
  // Points into the tree held by manager and stays null until Build has run.
  TAbstractCategory* glyphs = nullptr;
};

}  // namespace

// Nine glyphs, each built to fall into a different mix of categories. The kinds by outline (empty,
// simple, composite, hybrid) exclude one another here, while Unmapped, Multi Mapped, Auto Attach
// and Components cut across them.
TEST_F(Categories, GlyphKinds) {
  TGlyphContainer* notdef = Add(".notdef");
  TGlyphContainer* a = Add("a", {0x61});
  AddSquare(a);
  TGlyphContainer* acute = Add("acute", {0xB4});
  AddSquare(acute);
  // Two code points on one glyph put it under Multi Mapped. Its outline will hold two components
  // and no contour of its own, which makes it Composite.
  TGlyphContainer* aacute = Add("aacute", {0xE1, 0xE0});
  AddComponent(aacute, a);
  AddComponent(aacute, acute);
  TGlyphContainer* hybrid = Add("a_hybrid");
  AddSquare(hybrid);
  // A contour together with a component makes the glyph Hybrid, so it must be missing from both
  // Simple and Composite.
  AddComponent(hybrid, a);
  qmtest::Edit(doc, [&] { hybrid->SetAutoAttach(true); });
  TGlyphContainer* bare = Add("bare", {0x62});
  // With its layers cleared the glyph has no outline object left to look at, unlike the other
  // empty glyphs, and must still be listed under Empty.
  bare->Layers().Clear();
  Add("_corner.round");
  // Differs from the glyph before it only by the capital C. It is expected under Empty and
  // Unmapped but not under Components, so the component prefix is matched with regard to case.
  Add("_Corner.round");
  // A second glyph of the same name. Names need not be unique, and both appear as rows of their
  // own under Empty and Unmapped.
  Add(".notdef");
  (void)notdef;
  doc.UpdateUsageFlags(false);
  Build();
  Recalculate();

  // Rows are expected in glyph order, the order of the Add calls. One glyph may appear in several
  // lists: a_hybrid is at once Hybrid, Auto Attach and Unmapped.
  const struct {
    const char* path;
    QStringList rows;
  } cases[] = {
      {"Glyphs/Empty", {".notdef", "bare", "_corner.round", "_Corner.round", ".notdef"}},
      {"Glyphs/Simple", {"a", "acute"}},
      {"Glyphs/Composite", {"aacute"}},
      {"Glyphs/Hybrid", {"a_hybrid"}},
      {"Glyphs/Components", {"_corner.round"}},
      {"Glyphs/Components/Corner", {"_corner.round"}},
      {"Glyphs/Components/Cap", {}},
      {"Glyphs/Auto Attach", {"a_hybrid"}},
      {"Glyphs/Unmapped", {".notdef", "a_hybrid", "_corner.round", "_Corner.round", ".notdef"}},
      {"Glyphs/Multi Mapped", {"aacute"}},
  };
  for (const auto& c : cases) EXPECT_EQ(Rows(QString::fromLatin1(c.path)), c.rows) << c.path;
  EXPECT_EQ(Find(QStringLiteral("Glyphs/Composite"))->SubCategories()[0]->Name(), "Member");
  // The caption of the whole branch is a bare count without a total, and both .notdef glyphs are
  // in the nine.
  EXPECT_EQ(Find(QStringLiteral("Glyphs"))->DisplayProgress(), "9");
  EXPECT_TRUE(glyphs->IsDefaultCategory());
}

TEST_F(Categories, UnusedHonoursTheFirstNotdef) {
  // Takes index 0, which pushes .notdef to index 1. None of the three glyphs has a code point, so
  // only the name can keep .notdef out of the list.
  Add("x");
  Add(".notdef");
  Add("y.unused");
  Build();
  Recalculate();
  // The first glyph is no .notdef: a .notdef elsewhere is never unused.
  EXPECT_EQ(Rows(QStringLiteral("Glyphs/Unused")), (QStringList{"x", "y.unused"}));

  // A font without glyphs, with a manager of its own, separates the categories that hide at a
  // count of zero from those that stay visible at zero.
  TFontContainer empty;
  TCategoryManager other;
  BuildCategoryTree(other);
  other.RecalculateCategories(empty, true);
  // Picked by position: the third child of the root has to be the glyph branch. Putting another
  // branch in front of it would make the lookups below fail.
  TAbstractCategory* g = other.RootItem()->SubCategories()[2];
  for (const char* hidden : {"Unused", "Auto Attach", "Components"}) {
    TAbstractCategory* c = g->FindByName(QString::fromLatin1(hidden));
    // Stops the test before the next line would use a null pointer.
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->Visible()) << hidden;
  }
  for (const char* shown : {"Unmapped", "Multi Mapped", "Color", "No Tag"}) {
    TAbstractCategory* c = g->FindByName(QString::fromLatin1(shown));
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->Visible()) << shown;
  }
}

TEST_F(Categories, TagsExportsAndClasses) {
  // Removes the tags the document starts with, so that exactly the twelve added next exist, with
  // indices 0 to 11.
  doc.Tags().Clear();
  for (int i = 0; i < 12; ++i) doc.Tags().AddTag()->SetTagDescription(QStringLiteral("tag %1").arg(i));
  TGlyphContainer* mark = nullptr;
  qmtest::Edit(doc, [&] {
    TGlyphContainer* t3 = Add("t3");
    t3->TagObject().SetTagIndex(3);
    TGlyphContainer* t300 = Add("t300");
    // Index 300 lies beyond the twelve defined tags and beyond the 256 tag slots, so the glyph has
    // no slot and is expected under Custom. It still counts as tagged in the parent list.
    t300->TagObject().SetTagIndex(300);
    TGlyphContainer* both = Add("both");
    // The two options contradict each other on purpose. The glyph is expected under Desktop and
    // Web because of eoAll and under None because of eoNone, yet not in the list of the parent
    // Export category.
    both->SetExportOptions(TGlyphExportOptions{TGlyphExportOption::eoAll, TGlyphExportOption::eoNone});
    TGlyphContainer* web = Add("web");
    // Web alone: the glyph shows up under Web and is missing from Desktop.
    web->SetExportOptions(TGlyphExportOptions{TGlyphExportOption::eoWeb});
    mark = Add("automark");
    mark->SetOTType(TGlyphOpenTypeType::gotAuto);
  });
  // What the class calculation found, which the bracket's end would work out anew.
  mark->SetOTTypeCalc(TGlyphOpenTypeType::gotMark);
  Build();
  Recalculate();

  EXPECT_EQ(Rows(QStringLiteral("Glyphs/Tags")), (QStringList{"t3", "t300"}));
  EXPECT_EQ(Rows(QStringLiteral("Glyphs/Tags/Custom")), QStringList{"t300"});
  TAbstractCategory* tags = Find(QStringLiteral("Glyphs/Tags"));
  int shown = 0;
  // Slots 1 to 256 stand for tag indices 0 to 255, after one other child at position 0. The slots
  // exist whether or not a tag is defined, and the undefined ones are hidden, which leaves 12
  // visible.
  for (int i = 1; i <= 256; ++i) shown += tags->SubCategories()[i]->Visible() ? 1 : 0;
  EXPECT_EQ(shown, 12);
  // The slot position is the tag index plus one: tag 3 is at 3 + 1 = 4.
  EXPECT_EQ(tags->SubCategories()[4]->Name(), "tag 3");
  EXPECT_EQ(tags->SubCategories()[4]->Count(), 1);
  EXPECT_EQ(Rows(QStringLiteral("Glyphs/Export/Desktop")), (QStringList{"t3", "t300", "both", "automark"}));
  EXPECT_EQ(Rows(QStringLiteral("Glyphs/Export/Web")), (QStringList{"t3", "t300", "both", "web", "automark"}));
  EXPECT_EQ(Rows(QStringLiteral("Glyphs/Export/None")), QStringList{"both"});
  EXPECT_FALSE(Rows(QStringLiteral("Glyphs/Export")).contains(QStringLiteral("both")));
  EXPECT_EQ(Rows(QStringLiteral("Glyphs/OT Class/Mark")), QStringList{"automark"});
  // New glyphs take the automatic class: all are listed there, the mark under Mark too.
  EXPECT_EQ(Rows(QStringLiteral("Glyphs/OT Class/Automatic")), (QStringList{"t3", "t300", "both", "web", "automark"}));
}

TEST_F(Categories, ColourGlyphsAndTheirMembers) {
  TGlyphContainer* red = Add("red");
  TGlyphContainer* blue = Add("blue");
  TGlyphContainer* colour = Add("colour", {0x41});
  TGlyphContainer* svg = Add("svg");
  qmtest::Edit(doc, [&] {
    // The colour glyph refers to red and blue as its layers. Those two are plain glyphs
    // themselves, so they belong under Member and must not appear under Color.
    colour->EditColorGlyphs().Add(red, 0);
    colour->EditColorGlyphs().Add(blue, 1);
    // The length is given in bytes without the terminating zero. Six bytes of document are enough
    // for the glyph to count as a colour glyph, with no colour layers.
    svg->ColorSVGDocument().Write("<svg/>", 6);
  });
  Build();
  Recalculate();
  EXPECT_EQ(Rows(QStringLiteral("Glyphs/Color")), (QStringList{"colour", "svg"}));
  EXPECT_EQ(Rows(QStringLiteral("Glyphs/Color/COLR")), QStringList{"colour"});
  EXPECT_EQ(Rows(QStringLiteral("Glyphs/Color/COLR/Member")), (QStringList{"red", "blue"}));
  EXPECT_EQ(Rows(QStringLiteral("Glyphs/Color/SVG")), QStringList{"svg"});
}

TEST_F(Categories, CharactersByGeneralCategory) {
  // Nine characters on a single glyph, given out of order. The rows must come back one per
  // character and sorted by code point, so U+002B lands between U+0024 and U+0041.
  Add("g", {0x09, 0x20, 0x24, 0x41, 0x61, 0x301, 0xE000, 0x0378, 0x2B});
  Build();
  Recalculate();
  const struct {
    const char* path;
    QStringList rows;
  } cases[] = {
      {"Characters", {"U+0020", "U+0024", "U+002B", "U+0041", "U+0061", "U+0301", "U+0378", "U+E000"}},
      {"Characters/Uppercase Letters", {"U+0041"}},
      {"Characters/Lowercase Letters", {"U+0061"}},
      {"Characters/Currency Signs", {"U+0024"}},
      {"Characters/Symbols", {"U+002B"}},
      {"Characters/Marks", {"U+0301"}},
      {"Characters/Separators", {"U+0020"}},
      {"Characters/Other", {"U+0378", "U+E000"}},  // unlisted and private use; never the tab
  };
  for (const auto& c : cases) EXPECT_EQ(Rows(QString::fromLatin1(c.path)), c.rows) << c.path;
  EXPECT_TRUE(Find(QStringLiteral("Characters"))->Visible());
  // Hidden in a font that is not a symbol font. Hiding affects only the display, as the category
  // still lists its rows when executed in the next check.
  EXPECT_FALSE(Find(QStringLiteral("All Symbols"))->Visible());
  EXPECT_EQ(Rows(QStringLiteral("All Symbols")).size(), 9);  // every character, the tab too
}

// The counterpart of the visibility checks in CharactersByGeneralCategory: with the symbol flag
// set, the four branches based on Unicode disappear and All Symbols takes their place.
TEST_F(Categories, SymbolFontsSwapTheBranches) {
  Add("g", {0xF041});
  doc.BeginUpdate();
  doc.SetIsSymbol(true);
  doc.EndUpdate(false);
  Build();
  Recalculate();
  for (const char* hidden : {"Characters", "Scripts", "Unicode", "Glyph Sets"})
    EXPECT_FALSE(Find(QString::fromLatin1(hidden))->Visible()) << hidden;
  EXPECT_TRUE(Find(QStringLiteral("All Symbols"))->Visible());
}

TEST_F(Categories, UnicodeBlocksAndScripts) {
  // Three code points fall into Basic Latin and three into Greek and Coptic. With U+03B1 from the
  // next glyph the Greek block has four, of which two are unassigned.
  Add("latin", {0x41, 0x42, 0x43, 0x0378, 0x0379, 0x0391});
  Add("alpha", {0x03B1});
  Build();
  Recalculate();
  TAbstractCategory* unicode = Find(QStringLiteral("Unicode"));
  TAbstractCategory* greek = unicode->FindByName(QStringLiteral("Greek and Coptic"));
  ASSERT_NE(greek, nullptr);
  int32_t p = 0, u = 0, m = 0;
  greek->GetProgress(p, u, m);
  EXPECT_EQ(p, 2);  // U+0391, U+03B1
  EXPECT_EQ(u, 2);  // the reserved U+0378 and U+0379
  // Present, unassigned in brackets, then the total. The total comes from m rather than a fixed
  // number, so the check does not depend on how many characters the loaded Unicode data assigns to
  // the block.
  EXPECT_EQ(greek->DisplayProgress(), QStringLiteral("2(2!)/%1").arg(m));
  EXPECT_TRUE(greek->CanComplete());
  TMissingMembers missing;
  greek->GetMissingMembers(doc, missing);
  ASSERT_FALSE(missing.empty());
  // U+0370 opens the block and the font lacks it, so it comes first in code point order.
  EXPECT_EQ(missing.front(), TMissingMember::FromCodepoint(0x370));
  for (const TMissingMember& member : missing) EXPECT_NE(member.Codepoint, 0x378);  // unassigned left out
  EXPECT_EQ(Rows(QStringLiteral("Unicode/Undefined Characters")), (QStringList{"U+0378", "U+0379"}));

  TResultSet rows;
  unicode->Execute(rows, doc);
  EXPECT_EQ(rows.Groups().Name(), "Unicode Blocks");
  ASSERT_EQ(rows.Groups().Count(), 2);  // Basic Latin and Greek
  // Three rows from Basic Latin and four from Greek: the unassigned U+0378 and U+0379 are rows as
  // well, although the progress counts them apart.
  EXPECT_EQ(rows.Count(), 3 + 4);

  TAbstractCategory* scripts = Find(QStringLiteral("Scripts"));
  TAbstractCategory* latin = scripts->FindByName(QStringLiteral("Latin"));
  TAbstractCategory* grk = scripts->FindByName(QStringLiteral("Greek"));
  ASSERT_NE(latin, nullptr);
  ASSERT_NE(grk, nullptr);
  // Scripts count differently from blocks. The glyph latin has three Latin letters but adds one to
  // Latin, and although it also carries U+0391, Greek stays at 1 with the glyph alpha.
  EXPECT_EQ(latin->Count(), 1);
  EXPECT_EQ(grk->Count(), 1);
  EXPECT_EQ(scripts->DisplayProgress(), "");
}

// Completing a block adds its characters; the surrogate blocks list code
// points that are no characters, so they offer nothing to add.
TEST_F(Categories, SurrogateBlocksOfferNoMembers) {
  Add("latin", {0x41});
  Build();
  Recalculate();
  TAbstractCategory* unicode = Find(QStringLiteral("Unicode"));
  const struct {
    const char* Block;
    bool Completes;
    // The first code point that completing the block would add, or -1 if it offers none. For
    // Specials that is U+FFF9, since the nine positions before it are unassigned; private use code
    // points are offered like ordinary characters.
    int32_t First;
  } cases[] = {
      {"High Surrogates", false, -1},
      {"High Private Use Surrogates", false, -1},
      {"Low Surrogates", false, -1},
      {"Specials", true, 0xFFF9},
      {"Private Use Area", true, 0xE000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Block);
    TAbstractCategory* block = unicode->FindByName(QString::fromLatin1(c.Block));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->CanComplete(), c.Completes);
    TMissingMembers missing;
    block->GetMissingMembers(doc, missing);
    // The empty list is handled first, as front has no element to return there.
    EXPECT_EQ(missing.empty() ? -1 : missing.front().Codepoint, c.First);
  }
}

TEST_F(Categories, GlyphSetsCountPresentAndMissingMembers) {
  Add("a", {0x61});
  Add("b", {0x62});
  Add("c.sc");
  // The category below receives the address of this set. Declared before the manager, the set is
  // destroyed after it and so outlives the category.
  TGlyphSet basic;
  basic.LoadFromStrings({QStringLiteral("name=Basic"), QStringLiteral("U+0061"), QStringLiteral("U+0062"),
                         QStringLiteral("U+0063"), QStringLiteral("glyph:c.sc"), QStringLiteral("glyph:d.sc"),
                         QStringLiteral("glyph:d.sc"), QStringLiteral("U+D800")});
  // Two code points that are present, one that is missing, c.sc, and d.sc twice: a repeated entry
  // is kept as a member and adds to the total.
  ASSERT_EQ(basic.Members.size(), 6u);  // the surrogate is skipped
  TCategoryManager own;
  auto* folder = TAbstractCategory::CreateChild<TGlyphSetFolderCategory>(own.RootItem(), QString());
  auto* category = TAbstractCategory::CreateChild<TGlyphSetCategory>(folder, &basic, nullptr);
  own.RecalculateCategories(doc, true);
  EXPECT_EQ(category->Count(), 3);
  EXPECT_EQ(category->DisplayProgress(), "3/6");
  EXPECT_TRUE(category->CanComplete());
  TMissingMembers missing;
  category->GetMissingMembers(doc, missing);
  // Although d.sc is in the set twice and counts twice in the total of 6, it is offered once. That
  // is why 3 present and 2 missing do not add up to 6.
  EXPECT_EQ(missing, (TMissingMembers{TMissingMember::FromCodepoint(0x63), TMissingMember::FromGlyphName("d.sc")}));
  TResultSet rows;
  category->Execute(rows, doc);
  EXPECT_TRUE(rows.HasCustomOrder());
  ASSERT_EQ(rows.Count(), 3);
  // Order is the position in the set, counted from 0 with gaps for missing members: U+0061 has 0,
  // U+0062 has 1 and c.sc has 3.
  EXPECT_EQ(rows[2]->Order(), 3);  // the missing U+0063 took order 2
}

TEST_F(Categories, SuffixesInNaturalOrder) {
  // The first name feeds two suffixes, .sc and .ss01. The names .notdef and .null yield none,
  // while .hidden, which also starts with a dot, does.
  for (const char* name : {"a.sc.ss01", "a", ".notdef", ".null", "b.ss10", "b.ss2", "b.SS2", ".hidden"}) Add(name);
  Build();
  Recalculate();
  TAbstractCategory* root = Find(QStringLiteral("Glyphs/Suffixes"));
  QStringList shown;
  // Slots without a suffix stay hidden and are skipped here.
  for (const auto& slot : root->SubCategories())
    if (slot->Visible()) shown << slot->Name();
  // Digit runs by value, then the capitals first among equals.
  EXPECT_EQ(shown, (QStringList{".hidden", ".sc", ".ss01", ".SS2", ".ss2", ".ss10"}));
  EXPECT_EQ(GlyphNameSuffixes(QStringLiteral("a.sc.ss01")), (QStringList{"sc", "ss01"}));
  EXPECT_EQ(GlyphNameSuffixes(QStringLiteral("a")), QStringList{});
  // The split keeps an empty part between two dots, and the results carry no dot, unlike the
  // captions above.
  EXPECT_EQ(GlyphNameSuffixes(QStringLiteral("a..b")), (QStringList{"", "b"}));
}

// The document has no masters beyond the one default that SetUp adds, so there is nothing for this
// branch to offer.
TEST_F(Categories, MastersOnlyInVariableFonts) {
  Add("a");
  Build();
  Recalculate();
  EXPECT_FALSE(Find(QStringLiteral("Glyphs/Masters and Layers"))->Visible());
}

TEST_F(Categories, TroubleshootingShowsOnlyWhatItFinds) {
  // The tree is built once, before any glyph exists, and the later passes have to pick up what the
  // document gains and loses.
  Build();
  TGlyphContainer* g = Add("g", {0x41});
  AddSquare(g);
  Recalculate();
  TAbstractCategory* section = Find(QStringLiteral("Troubleshooting"));
  EXPECT_FALSE(section->Visible());

  // U+FFFE is a Unicode noncharacter, so mapping it is enough to make it invalid, even on a glyph
  // with a proper outline.
  qmtest::Edit(doc, [&] { doc.AddCharacter(0xFFFE, g->GlyphIndex()); });
  TGlyphContainer* empty = Add("empty", {0x42});
  // Has no outline either, like empty, but a space is meant to be blank and must not be reported
  // as incomplete.
  Add("space", {0x20});
  qmtest::Edit(doc, [&] { empty->SetHasValidationIssues(true); });
  manager.RecalculateCategories(doc, false);  // an outline-only pass
  EXPECT_TRUE(section->Visible());
  EXPECT_EQ(Rows(QStringLiteral("Troubleshooting/Invalid Characters")), QStringList{"U+FFFE"});
  EXPECT_EQ(Rows(QStringLiteral("Troubleshooting/Incomplete Characters")), QStringList{"U+0042"});
  EXPECT_EQ(Rows(QStringLiteral("Troubleshooting/Validation Issues")), QStringList{"empty"});
  EXPECT_FALSE(Find(QStringLiteral("Troubleshooting/Glyph Conflicts"))->Visible());
  doc.BeginUpdate();  // as a validation run reports its results
  empty->SetHasValidationIssues(false);
  // Ending the bracket signals an edit. Passes skip categories whose fingerprint has not moved, so
  // a flag cleared without that signal could leave the old count standing.
  doc.EndUpdate();
  manager.RecalculateCategories(doc, false);
  EXPECT_FALSE(Find(QStringLiteral("Troubleshooting/Validation Issues"))->Visible());
}

TEST_F(Categories, AnchorClassesWithBaseAndMarkChildren) {
  TGlyphContainer* a = Add("a", {0x61});
  TGlyphContainer* acute = Add("acutecomb", {0x301});
  TGlyphContainer* alef = Add("alef");
  TGlyphAnchors& anchors = doc.FeatureSet().Anchors();
  TAnchorClassList& classes = doc.FeatureSet().AnchorClasses();
  TAnchorClass* top = classes.ForceClass(QStringLiteral("top"));
  TAnchorClass* only = classes.ForceClass(QStringLiteral("markonly"));
  // The third argument tells a base anchor (false) from a mark anchor (true), which decides
  // between the Base and Mark children.
  anchors.ForceAnchor(a, top, false, 0, nullptr);
  anchors.ForceAnchor(acute, top, true, 0, nullptr);
  anchors.ForceAnchor(acute, only, true, 0, nullptr);
  anchors.ForceExit(alef, nullptr);
  Build();
  Recalculate();

  TAbstractCategory* root = Find(QStringLiteral("Glyphs/Anchors"));
  EXPECT_EQ(root->SubCategories()[0]->Name(), classes.EntryExitClass().Name());  // slot 0: entry/exit
  EXPECT_EQ(root->SubCategories()[0]->SubCategories()[0]->Name(), "Exit");
  EXPECT_EQ(root->SubCategories()[0]->SubCategories()[1]->Name(), "Entry");
  EXPECT_EQ(Rows(QStringLiteral("Glyphs/Anchors/") + classes.EntryExitClass().Name()), QStringList{"alef"});
  EXPECT_EQ(root->SubCategories()[1]->Name(), "markonly");  // natural order
  EXPECT_EQ(Rows(QStringLiteral("Glyphs/Anchors/top")), (QStringList{"a", "acutecomb"}));
  EXPECT_EQ(Rows(QStringLiteral("Glyphs/Anchors/top/Base")), QStringList{"a"});
  EXPECT_EQ(Rows(QStringLiteral("Glyphs/Anchors/top/Mark")), QStringList{"acutecomb"});
  TAbstractCategory* markOnly = Find(QStringLiteral("Glyphs/Anchors/markonly"));
  // Child 0 is Base and child 1 Mark. The class has a mark anchor and no base anchor, so just the
  // second is visible.
  EXPECT_FALSE(markOnly->SubCategories()[0]->Visible());
  EXPECT_TRUE(markOnly->SubCategories()[1]->Visible());
  // Slots 0 to 2 hold entry/exit, markonly and top. Further slots exist in advance and are hidden
  // until a class takes them.
  EXPECT_FALSE(root->SubCategories()[3]->Visible());  // no class assigned
}

TEST_F(Categories, TheMemberPickersFilter) {
  Add("a");
  TGlyphContainer* b = Add("Bee");
  TGlyphContainer* tagged = Add("tagged");
  qmtest::Edit(doc, [&] { tagged->TagObject().SetTagIndex(2); });
  Add("hidden");
  // Works without a manager or a tree: the filter fields are set directly and each call of names()
  // runs the filter afresh with their current values.
  TAlmostAllGlyphCategory filter;
  // Items(3) is the fourth glyph added, "hidden". It stays excluded for the rest of the test,
  // whatever the other fields say.
  filter.fHiddenGlyphs.Add(doc.Items(3));
  auto names = [&] {
    TResultSet rows;
    filter.Execute(rows, doc);
    QStringList out;
    for (TRow* r : rows) out << r->Name();
    return out;
  };
  EXPECT_EQ(names(), (QStringList{"a", "Bee", "tagged"}));
  filter.fTagIndex = -1;  // untagged (and custom) only
  EXPECT_EQ(names(), (QStringList{"a", "Bee"}));
  filter.fFilter = QStringLiteral("be");  // case-insensitive containment
  EXPECT_EQ(names(), QStringList{"Bee"});
  filter.fFilter.clear();
  filter.fTagIndex = -2;
  TAnchorClass* top = doc.FeatureSet().AnchorClasses().ForceClass(QStringLiteral("top"));
  doc.FeatureSet().Anchors().ForceAnchor(b, top, true, 0, nullptr);
  // The filter pairs a class with a side. Bee has a mark anchor in top, so asking for marks finds
  // it and asking for bases finds nothing.
  filter.fAnchorClassInfo = {top, true};
  EXPECT_EQ(names(), QStringList{"Bee"});
  filter.fAnchorClassInfo.fMark = false;
  EXPECT_EQ(names(), QStringList{});
}
