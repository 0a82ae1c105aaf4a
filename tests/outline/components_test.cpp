/*
 * Checks lists of outline elements that mix paths with components, which are references to other
 * glyphs: saving and loading, copying between fonts, decomposing into paths, geometric queries and
 * compatibility edits. Tests about binding build a small font and give each list an owner glyph,
 * since names, indexes and the refusal of a list's own glyph depend on that owner. Most geometric
 * tests use a list without an owner and fake glyphs made of plain squares, so expected coordinates
 * can be worked out by hand. Components point at those fake glyphs while the test owns them, so a
 * glyph has to live as long as its component is queried. The last test runs a table of edits and
 * compares the kept component count with a fresh count.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "fontdata/fontdata.streams.h"
#include "foundation/classes.streams.h"
#include "geometry/coordinatelist.h"
#include "geometry/outlinecontours.direction.h"
#include "outline/layertesthelpers.h"
#include "outline/outlinetesthelpers.h"
#include "support/testsupport.h"
#include "variations/variations.accessors.h"

using namespace qm;
using namespace qmtest;

namespace {

// Turns a list into its glyph names in order, with "path" for a path, so one comparison checks
// kind, order and number. It follows the glyph pointer without a check, so call it just on lists
// whose components are all bound.
std::vector<QString> GlyphNames(const TOutlineElements& aList) {
  std::vector<QString> names;
  for (const TOutlineElement* e : aList)
    names.push_back(e->AsComponent() ? e->AsComponent()->Component().Glyph()->GlyphName() : QStringLiteral("path"));
  return names;
}
using Names = std::vector<QString>;

using qmtest::Indexes;

// A fake glyph holding one clockwise square (0,0)-(100,100).
std::unique_ptr<TFakeGlyph> SquareGlyph(const char* aName, int aIndex, double aSide = 100) {
  auto g = std::make_unique<TFakeGlyph>(QString::fromLatin1(aName), aIndex);
  // aSide sets both the width and the height: 10 gives the square (0,0)-(10,10) used for a small
  // mark, the default gives 100 by 100. The clockwise order matters where a test later expects a
  // reversed contour.
  g->Add(Quadratic(SquarePoints(0, 0, aSide, aSide)));
  return g;
}

}  // namespace

// The font numbers its glyphs from 0 in table order, so a, b and c are 0, 1 and 2. The component
// of b is saved from the outline of c and read into the outline of a, which shows that the
// reference does not depend on the list it came from.
TEST(OutlineComponentStreams, ProjectFormBindsByIndexInTheListsFont) {
  TTestFont font({{"a", -1}, {"b", -1}, {"c", -1}});
  TTestOutline outline(font.Glyph("c"));
  TOutlineComponent* c = AddComponentOf(outline.Elements, font.Glyph("b"), 10, 20);
  c->SetMask(true);
  TMemoryStream s;
  outline.Elements.SaveToStreamEx(s);
  // Writing leaves the position at the end of the stream, so it has to go back to 0 before the
  // list can be read.
  s.SetPosition(0);
  TTestOutline other(font.Glyph("a"));
  other.Elements.LoadFromStreamEx(s, 31);
  ASSERT_EQ(other.Elements.Count(), 1);
  const TOutlineComponent* back = other.Elements[0]->AsComponent();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(GlyphOfMember(back->Component()), font.Glyph("b"));
  EXPECT_EQ(back->Component().offsetY, 20);
  EXPECT_TRUE(back->Mask());

  // An index beyond the font's glyphs raises.
  c->Component().GlyphIndexOrg = 7;
  // Unbinding after the index is set leaves 7 as the component's one reference, so the saved
  // record cannot fall back on b.
  c->Component().SetGlyph(nullptr);
  TMemoryStream beyond;
  outline.Elements.SaveToStreamEx(beyond);
  beyond.SetPosition(0);
  EXPECT_THROW(other.Elements.LoadFromStreamEx(beyond, 31), EListError);
  // The list held one component from the first load, so a count of 0 shows that a failed load
  // leaves neither the old content nor a half-read record.
  EXPECT_EQ(other.Elements.Count(), 0);
  // InitCompositeConnections skips it instead and removes the unbound component.
  TTestOutline third(font.Glyph("a"));
  AddComponentOf(third.Elements, nullptr)->Component().GlyphIndexOrg = 7;
  // Index 2 is c, the last glyph of the font, so the pair of 7 and 2 tests one reference past the
  // end and one just inside it.
  AddComponentOf(third.Elements, nullptr)->Component().GlyphIndexOrg = 2;
  third.Elements.InitCompositeConnections();
  EXPECT_EQ(GlyphNames(third.Elements), (Names{"c"}));
}

// The universal form carries names, so it can move between fonts whose glyphs are ordered
// differently. The component that cannot be bound sits between two good ones, so b is read
// correctly just when the dropped record has been consumed to its end.
TEST(OutlineComponentStreams, UniversalFormRebindsByNameAndCountsTheDropped) {
  TTestFont source({{"a", -1}, {"b", -1}, {"missing", -1}, {"owner", -1}});
  TTestOutline outline(source.Glyph("owner"));
  AddComponentOf(outline.Elements, source.Glyph("a"), 1, 2);
  AddComponentOf(outline.Elements, source.Glyph("missing"), 3, 4)->SetMask(true);
  TOutlineComponent* b = AddComponentOf(outline.Elements, source.Glyph("b"), 5, 6);
  TStrokeAttrs stroke;
  stroke.Width = 9;
  b->SetStrokeAttrs(stroke);
  TMemoryStream s;
  outline.Elements.SaveToStreamUniversal(s);
  // A marker written straight after the list. Reading it back unchanged shows that the load
  // stopped exactly where the save did.
  WriteUInt32(s, 0xC0FFEE);

  // The order differs from the source on purpose: a was at index 0 there and is at 2 here, so
  // binding by the old index would pick b instead.
  TTestFont target({{"b", -1}, {"x", -1}, {"a", -1}});
  TTestOutline into(target.Glyph("x"));
  s.SetPosition(0);
  into.Elements.LoadFromStreamUniversal(s);
  EXPECT_EQ(ReadUInt32(s), 0xC0FFEEu);  // the dropped record was read completely
  EXPECT_EQ(GlyphNames(into.Elements), (Names{"a", "b"}));
  EXPECT_EQ(into.Elements.LastLoadRejectedCount(), 1);
  EXPECT_EQ(GlyphOfMember(into.Elements[0]->AsComponent()->Component()), target.Glyph("a"));
  // The stored index is updated with the binding: 2 is the place of a in the target font, not its
  // 0 in the source.
  EXPECT_EQ(into.Elements[0]->AsComponent()->Component().GlyphIndexOrg, 2);
  // b follows the dropped component, so its stroke would be garbled or lost if the reader had
  // skipped the wrong number of bytes.
  EXPECT_EQ(into.Elements[1]->StrokeAttrs(), stroke);

  // A component of the list's own glyph is dropped too.
  TTestOutline intoA(target.Glyph("a"));
  s.SetPosition(0);
  intoA.Elements.LoadFromStreamUniversal(s);
  EXPECT_EQ(GlyphNames(intoA.Elements), (Names{"b"}));
  // Two are rejected this time: "missing", which the font lacks, and a, which would make the glyph
  // a component of itself. The count belongs to the last load and is taken per list.
  EXPECT_EQ(intoA.Elements.LastLoadRejectedCount(), 2);
}

// Compares three ways of copying between lists. AddElement and AssignUniversal look the glyph up
// by name in the target's font, while Assign keeps the pointer it finds. A maintainer who swaps
// one for the other changes which glyph a copied component refers to.
TEST(OutlineComponents, AddElementAssignAndAssignUniversalAcrossFonts) {
  TTestFont one({{"a", -1}, {"b", -1}, {"owner", -1}});
  TTestFont two({{"b", -1}, {"owner2", -1}});
  TTestOutline source(one.Glyph("owner"));
  AddQuadratic(source.Elements, SquarePoints(0, 0, 10, 10));
  AddComponentOf(source.Elements, one.Glyph("a"));
  TOutlineComponent* b = AddComponentOf(source.Elements, one.Glyph("b"), 7, 0);
  b->MarkSelected();

  TTestOutline target(two.Glyph("owner2"));
  EXPECT_EQ(target.Elements.AddElement(*source.Elements[1]), nullptr);  // no "a" there
  TOutlineElement* added = target.Elements.AddElement(*b);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(GlyphOfMember(added->AsComponent()->Component()), two.Glyph("b"));
  // The selection travels with the copied element, along with its offsets, although the glyph was
  // bound anew.
  EXPECT_TRUE(added->Selected());
  EXPECT_EQ(added->AsComponent()->Component().offsetX, 7);
  TTestOutline self(two.Glyph("b"));
  EXPECT_EQ(self.Elements.AddElement(*b), nullptr);  // its own glyph

  // Assign keeps the very glyph objects, also across fonts.
  target.Elements.Assign(source.Elements);
  // Index 2 is b, after the path and a. The target list belongs to font two, yet its member still
  // points into font one, so the source font has to outlive such a copy.
  EXPECT_EQ(GlyphOfMember(target.Elements[2]->AsComponent()->Component()), one.Glyph("b"));
  // AssignUniversal rebinds by name and leaves out what cannot be bound.
  target.Elements.AssignUniversal(source.Elements);
  EXPECT_EQ(GlyphNames(target.Elements), (Names{"path", "b"}));
  EXPECT_EQ(GlyphOfMember(target.Elements[1]->AsComponent()->Component()), two.Glyph("b"));
  // Within one font it is Assign.
  TTestOutline sameFont(one.Glyph("a"));
  // This list belongs to a, and the result still contains a component of a. Within one font
  // nothing is filtered, not even the list's own glyph, unlike AddElement above, which returns
  // null for it.
  sameFont.Elements.AssignUniversal(source.Elements);
  EXPECT_EQ(GlyphNames(sameFont.Elements), (Names{"path", "a", "b"}));
}

// The other list decides which components remain and in what order, while a component present in
// both keeps its own offsets. From path, B, C and the source C, D the result is C, D: the path and
// B go, C stays at 11 instead of taking 99, and D arrives with its 5.
TEST(OutlineComponents, SyncComponentsKeepsOwnPlacement) {
  TTestFont font({{"B", -1}, {"C", -1}, {"D", -1}, {"owner", -1}});
  TTestOutline own(font.Glyph("owner"));
  AddQuadratic(own.Elements, SquarePoints(0, 0, 10, 10));
  AddComponentOf(own.Elements, font.Glyph("B"));
  TOutlineComponent* c = AddComponentOf(own.Elements, font.Glyph("C"), 11, 0);
  TTestOutline src(font.Glyph("owner"));
  AddComponentOf(src.Elements, font.Glyph("C"), 99, 0);
  AddComponentOf(src.Elements, font.Glyph("D"), 5, 0);
  own.Elements.SyncComponentsFrom(src.Elements);
  EXPECT_EQ(GlyphNames(own.Elements), (Names{"C", "D"}));
  // The same object is kept rather than replaced by an equal one, so pointers held to a surviving
  // component stay valid across the call.
  EXPECT_EQ(own.Elements[0], c);
  EXPECT_EQ(c->Component().offsetX, 11);
  EXPECT_EQ(own.Elements[1]->AsComponent()->Component().offsetX, 5);
}

TEST(OutlineComponents, LookupsAndNamesFromComponents) {
  TTestFont font({{"f", 0x66}, {"i", 0x69}, {"A", -1}, {"owner", -1}});
  TTestOutline outline(font.Glyph("owner"));
  AddComponentOf(outline.Elements, font.Glyph("f"));
  AddComponentOf(outline.Elements, font.Glyph("A"));
  AddComponentOf(outline.Elements, font.Glyph("f"));
  EXPECT_EQ(outline.Elements.FindFirst(QStringLiteral("f")), 0);
  EXPECT_EQ(outline.Elements.FindLast(QStringLiteral("f")), 2);
  EXPECT_EQ(outline.Elements.FindFirst(QStringLiteral("a")), -1);  // case counts
  EXPECT_TRUE(outline.Elements.UsesGlyph(font.Glyph("A")->GlyphIndex()));
  // The font has an i but this outline has no component of it, so the answer must come from the
  // list's members and not from the font.
  EXPECT_FALSE(outline.Elements.UsesGlyph(font.Glyph("i")->GlyphIndex()));

  TTestOutline ligature(font.Glyph("owner"));
  AddQuadratic(ligature.Elements, SquarePoints(0, 0, 10, 10));
  // Paths add nothing to the name: a list holding just a path gives an empty string, and the same
  // path does not show up in f_i below.
  EXPECT_EQ(ligature.Elements.GenerateGlyphName(), QString());
  AddComponentOf(ligature.Elements, font.Glyph("f"));
  AddComponentOf(ligature.Elements, font.Glyph("i"));
  EXPECT_EQ(ligature.Elements.GenerateGlyphName(), QStringLiteral("f_i"));

  font.Font.BeginUpdate();
  // Two different marks are set on A: a flag that ContainsMarkedComponent looks for, and a
  // changing state that HasChangingDependancy reports. The outline sees both through its one
  // component of A, without being marked itself.
  font.Glyph("A")->DoFlagChange({TGlyphContainerFlag::gfUsedBy}, {});
  font.Glyph("A")->MarkChanging();
  EXPECT_TRUE(outline.Elements.ContainsMarkedComponent());
  EXPECT_TRUE(outline.Elements.HasChangingDependancy().Contains(TGlyphContainerState::gsChanging));
  font.Font.EndUpdate();
  // The second outline holds f and i, neither of which was flagged, so marking A must not reach
  // it.
  EXPECT_FALSE(ligature.Elements.ContainsMarkedComponent());
}

// The states a glyph's components bring, followed down the members, each
// glyph once: forty levels of doubled members answer at once (walked member by
// member they would be met 2^40 times), and a cycle of components ends.
TEST(OutlineComponents, ChangingDependenciesFollowTheMembersOnce) {
  TLayerFont f;
  std::vector<TGlyphContainer*> levels{f.AddGlyph(QStringLiteral("l0"))};
  TGlyphContainer* c1 = f.AddGlyph(QStringLiteral("c1"));
  TGlyphContainer* c2 = f.AddGlyph(QStringLiteral("c2"));
  for (int i = 1; i < 40; ++i) levels.push_back(f.AddGlyph(QStringLiteral("l%1").arg(i)));
  f.Font.BeginUpdate();
  f.Layer(levels.front());
  // Each level holds the level below twice, once shifted by 100. The loop starts at 1, which
  // leaves l0 without components as the leaf whose state has to rise through the whole chain.
  for (size_t i = 1; i < levels.size(); ++i) {
    TOutlineElements& elements = f.Layer(levels[i])->Outline().Elements();
    AddComponent(elements, levels[i - 1]);
    AddComponent(elements, levels[i - 1], 100, 0);
  }
  // c1 and c2 contain each other, so a walk that did not remember the glyphs it has met would go
  // round without end.
  AddComponent(f.Layer(c1)->Outline().Elements(), c2);
  AddComponent(f.Layer(c2)->Outline().Elements(), c1);
  f.Font.EndUpdate();

  f.Font.BeginUpdate();
  levels.front()->MarkChanging();
  c1->MarkChanging();
  EXPECT_TRUE(levels.back()->Layers().HasChangingDependancy().Contains(TGlyphContainerState::gsChanging));
  EXPECT_TRUE(levels[1]->Layers().HasChangingDependancy().Contains(TGlyphContainerState::gsChanging));
  // l0 is changing itself but has no members, so its dependencies report nothing. The query speaks
  // of what a glyph is built from, not of the glyph's own state, except where a cycle leads back
  // to it.
  EXPECT_FALSE(levels.front()->Layers().HasChangingDependancy().Contains(TGlyphContainerState::gsChanging));
  // In a cycle a glyph's own state comes back to it through its members.
  EXPECT_TRUE(c2->Layers().HasChangingDependancy().Contains(TGlyphContainerState::gsChanging));
  EXPECT_TRUE(c1->Layers().HasChangingDependancy().Contains(TGlyphContainerState::gsChanging));
  // Moving l0 from changing to changed must be seen at the top at once: the last level then
  // reports gsChanged and no longer gsChanging, so an answer kept from the queries above would be
  // wrong here.
  levels.front()->MarkChanged();
  EXPECT_TRUE(levels.back()->Layers().HasChangingDependancy().Contains(TGlyphContainerState::gsChanged));
  EXPECT_FALSE(levels.back()->Layers().HasChangingDependancy().Contains(TGlyphContainerState::gsChanging));
  f.Font.EndUpdate();
}

TEST(OutlineComponentUfo, AttributesOnlyWhereTheyDiffer) {
  TTestFont font({{"a", -1}, {"a&b", -1}});
  // One row gives the six numbers of a member and the exact line expected for them. Scale01 is
  // written as xyScale and Scale10 as yxScale, as the row with 0.25 and -0.125 shows.
  struct Case {
    const char* Name;
    const char* Glyph;
    double XScale, Scale01, Scale10, YScale, Dx, Dy;
    QString Line;
  };
  // Offsets are rounded first and compared with zero afterwards, so 0.4 and -0.4 leave no
  // attribute. Halves go to the even number: 0.5 becomes 0 and is omitted, 1.5 becomes 2 and is
  // written. Scales are not rounded to integers but compared with a small tolerance: 1.00000005
  // differs from 1 by 5e-8 and counts as 1.
  const std::vector<Case> cases = {
      {"identity, offsets below one half", "a", 1, 0, 0, 1, 0.4, -0.4, "  <component base=\"a\"/>"},
      {"halves to even", "a", 1, 0, 0, 1, 0.5, 1.5, "  <component base=\"a\" yOffset=\"2\"/>"},
      {"a scale within 1e-7 of 1", "a", 1.00000005, 0, 0, 1, 0, 0, "  <component base=\"a\"/>"},
      {"every attribute in order", "a", 0.5, 0.25, -0.125, 2, -10, 3,
       "  <component base=\"a\" xScale=\"0.5\" xyScale=\"0.25\" yxScale=\"-0.125\" yScale=\"2\" xOffset=\"-10\" "
       "yOffset=\"3\"/>"},
      {"escaped name", "a&b", 1, 0, 0, 1, 0, 0, "  <component base=\"a&amp;b\"/>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TOutlineElements list(nullptr);
    TOutlineComponent* component = AddComponentOf(list, font.Glyph(c.Glyph), c.Dx, c.Dy);
    TCompositeMember& m = component->Component();
    m.xScale = c.XScale;
    m.scale01 = c.Scale01;
    m.scale10 = c.Scale10;
    m.yScale = c.YScale;
    QStringList lines;
    list.ExportToUFO(lines);
    // Comparing whole lists also checks that a component gives exactly one line and nothing around
    // it.
    EXPECT_EQ(lines, QStringList{c.Line});
  }
}

TEST(OutlineComponentDecomposition, ContourFormFollowsTheMember) {
  auto glyph = SquareGlyph("sq", 3);
  TOutlineElements list(nullptr);
  TOutlineComponent* c = AddComponentOf(list, glyph.get(), 200, 0);
  // The scale applies before the offset: the square's x range 0 to 100 becomes 0 to 50, then moves
  // by 200 to 200 to 250. The y range stays 0 to 100.
  c->Component().xScale = 0.5;
  TOutlineContours contours;
  c->CopyDecomposed(contours);
  ASSERT_EQ(contours.Count(), 1);
  ExpectSamePoints(PointsOf(contours[0]), SquarePoints(200, 0, 250, 100));
  c->ChangeContourDirection();  // toggles OppositeDirection
  EXPECT_TRUE(c->Component().OppositeDirection);
  TOutlineElements paths(nullptr);
  c->SetMask(true);
  // Decomposing into an element list gives paths instead of bare contours, so the component's mask
  // flag can be passed on to them. The reversed direction is applied here too, turning the
  // clockwise square counter-clockwise.
  c->CopyDecomposed(paths);
  ASSERT_EQ(paths.Count(), 1);
  EXPECT_TRUE(paths[0]->Mask());
  EXPECT_EQ(ContourDirection(paths[0]->AsPath()->Contour()), TContourDirection::cdCounterClockwise);
  const TDoubleRect box = c->VisualBoundingBox();
  EXPECT_EQ(box.Left, 200);
  EXPECT_EQ(box.Right, 250);
  QPainterPath closed, open;
  list.AddToPath(closed, open, TOutlineDrawOptions{}, Identity());
  // QRectF takes a width and a height, so 200, 0, 50, 100 is the same area as the box from 200 to
  // 250 above. The closed square lands in the first of the two paths.
  EXPECT_EQ(closed.boundingRect(), QRectF(200, 0, 50, 100));
  // An unresolved member decomposes into nothing and is invalid.
  TOutlineComponent* loose = list.AddComponent();
  TOutlineContours none;
  loose->CopyDecomposed(none);
  EXPECT_EQ(none.Count(), 0);
  EXPECT_TRUE(loose->IsInvalid());
  EXPECT_FALSE(c->IsInvalid());
}

// Only the chosen components go: a chosen path and an index past the end are
// passed over, a member without a glyph goes without pieces, and a glyph that
// gives only contours gives them as paths, placed and selected at the end.
TEST(OutlineComponentDecomposition, SelectedComponentsOnly) {
  auto glyph = SquareGlyph("sq", 3);
  TOutlineElements list(nullptr);
  TOutlineComponent* c = AddComponentOf(list, glyph.get(), 200, 0);
  c->Component().xScale = 0.5;
  c->SetMask(true);
  list.AddPath(Quadratic(SquarePoints(500, 0, 600, 100)));
  list.AddComponent();  // no glyph
  TElementSelection selection;
  // The list is a component, a path and a component without a glyph, so the selection covers these
  // three and one index past the end.
  for (int i : {0, 1, 2, 9}) selection.AddSelection(i);
  EXPECT_TRUE(list.DecomposeSelectedComponents(selection));
  // Two of three remain: the untouched path, now at index 0, and the square from the component
  // after it. The glyphless component is removed without leaving a path.
  ASSERT_EQ(list.Count(), 2);
  ExpectSamePoints(PointsOf(list[0]->AsPath()->Contour()), SquarePoints(500, 0, 600, 100));
  EXPECT_FALSE(list[0]->GetSelected());
  ExpectSamePoints(PointsOf(list[1]->AsPath()->Contour()), SquarePoints(200, 0, 250, 100));
  EXPECT_TRUE(list[1]->GetSelected());
  EXPECT_TRUE(list[1]->Mask());
  // Nothing left to decompose.
  EXPECT_FALSE(list.DecomposeSelectedComponents(selection));
  // The old selection still names index 0 and 1, but both are paths now, so the call reports false
  // and the list keeps its size.
  EXPECT_EQ(list.Count(), 2);
}

TEST(OutlineComponentDecomposition, GeometricQueriesSeeTheDecomposition) {
  auto big = SquareGlyph("big", 1, 100);
  TOutlineElements list(nullptr);
  AddComponentOf(list, big.get(), 0, 0);
  AddComponentOf(list, big.get(), 50, 50);
  AddQuadratic(list, SquarePoints(90, -20, 300, 10));
  TElementSelection hits;
  // The squares cover 0 to 100 and 50 to 150 in both directions, so (75, 75) lies in both, and
  // with a tolerance of 0 it has to be truly inside them.
  EXPECT_TRUE(list.ElementsAtPos({75, 75}, 0, hits, {TElementType::etComponent}));
  EXPECT_EQ(hits.Count(), 2);
  TElementSelection elements, components;
  TCoordinateList contourPoints, componentPoints;
  // Crossings between two components and crossings that involve a path are reported apart. The
  // squares meet at (100, 50), which puts 0 and 1 in the component set. The path crosses the first
  // square's bottom edge at (90, 0), which puts 0 and 2 in the element set; the second square
  // starts at y 50, above the path's top at 10.
  EXPECT_TRUE(list.CheckIntersectingElements(elements, components, &contourPoints, &componentPoints));
  EXPECT_EQ(Indexes(components), (std::vector<int>{0, 1}));
  EXPECT_EQ(Indexes(elements), (std::vector<int>{0, 2}));
  EXPECT_TRUE(componentPoints.HasEqual({100, 50}));
  EXPECT_TRUE(contourPoints.HasEqual({90, 0}));
  // The decompositions exist only during a query.
  for (const TOutlineElement* e : list)
    if (e->AsComponent()) {
      EXPECT_EQ(e->AsComponent()->Decomposed(), nullptr);
    }
  // The frame from -1 to 151 holds both squares with one unit to spare, while the path runs on to
  // x 300 and is left out.
  const auto frame = Quadratic(SquarePoints(-1, -1, 151, 151));
  TElementSelection inside;
  EXPECT_TRUE(list.ElementsInContour(*frame, &inside, false));
  EXPECT_EQ(Indexes(inside), (std::vector<int>{0, 1}));

  // A decomposition that fails leaves no cache behind.
  big->Fail = true;
  // The fake glyph now throws while it is being decomposed. The error reaches the caller, and the
  // cleanup of the temporary decompositions has to happen on that way out as well.
  EXPECT_THROW(list.ElementsAtPos({75, 75}, 0, hits, {TElementType::etComponent}), std::runtime_error);
  for (const TOutlineElement* e : list)
    if (e->AsComponent()) {
      EXPECT_EQ(e->AsComponent()->Decomposed(), nullptr);
    }
}

TEST(OutlineComponentDecomposition, DecomposedPathsTakeTheComponentsPlace) {
  auto glyph = SquareGlyph("sq", 3);
  glyph->Add(Quadratic(SquarePoints(20, 20, 30, 30)));
  TOutlineElements list(nullptr);
  AddComponentOf(list, glyph.get(), 500, 0);
  TOutlinePath* mask = AddQuadratic(list, SquarePoints(0, 0, 5, 5));
  mask->SetMask(true);
  list.DecomposeElement(0);
  ASSERT_EQ(list.Count(), 3);
  // The glyph's contours start at x 0 and 20, so with the offset of 500 the new paths start at 500
  // and 520, in the glyph's own order.
  EXPECT_EQ(list[0]->AsPath()->Contour()[0]->Coordinate.X, 500);
  EXPECT_EQ(list[1]->AsPath()->Contour()[0]->Coordinate.X, 520);
  EXPECT_EQ(list[2], mask);  // the mask still follows what it masked
  // The new paths must be owned by this list like the old elements; a path that kept another
  // parent would report its changes to the wrong list.
  for (const TOutlineElement* e : list) EXPECT_EQ(e->Parent(), &list);
  // The contour view must follow the edit: it counts the two new paths and the mask.
  EXPECT_EQ(list.OutlineContours().Count(), 3);
}

TEST(OutlineComponentDecomposition, ForceSupportedComponents) {
  auto a = SquareGlyph("a", 1);
  auto b = SquareGlyph("b", 2);
  TOutlineElements list(nullptr);
  AddComponentOf(list, a.get())->Component().xScale = 2.5;
  AddComponentOf(list, b.get(), 300, 0)->Component().OppositeDirection = true;
  TOutlineComponent* plain = AddComponentOf(list, a.get(), 600, 0);
  // The call turns the scaled and the reversed component into paths and leaves the plain one. Each
  // glyph has one contour, so the count stays 3 although two elements were replaced. The 250 below
  // is the side of 100 times 2.5.
  EXPECT_TRUE(list.ForceSupportedComponents());
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list[0]->VisualBoundingBox().Right, 250);  // the scaled one, in its place
  EXPECT_EQ(list[1]->AsPath()->Contour()[0]->Coordinate.X, 300);
  EXPECT_EQ(list[2], plain);
  // Nothing is left to convert, so a second call reports no change.
  EXPECT_FALSE(list.ForceSupportedComponents());
}

TEST(OutlineComponentDecomposition, PointMatchedComponentsGetOffsets) {
  // Decomposed outline: a base square whose point 3 is at (500, 0), then the
  // matched component, whose own point 0 is at its offsets.
  auto base = std::make_unique<TFakeGlyph>(QStringLiteral("base"), 1);
  base->Add(Quadratic({{0, 0}, {0, 100}, {500, 100}, {500, 0}}));
  auto mark = SquareGlyph("mark", 2, 10);
  // Two starting offsets lead to the same result, which shows that the old offsets are replaced
  // and not added to: point 3 of the base at (500, 0) less the mark's point 0 at (0, 0) gives 500
  // and 0.
  for (double start : {0.0, 40.0}) {
    SCOPED_TRACE(start);
    TOutlineElements list(nullptr);
    AddComponentOf(list, base.get());
    TOutlineComponent* matched = AddComponentOf(list, mark.get(), start, start);
    matched->Component().AreXYValues = false;
    matched->Component().Match1 = 3;
    matched->Component().Match2 = 0;
    list.FixAllNotAreXYValues();
    EXPECT_TRUE(matched->Component().AreXYValues);
    EXPECT_EQ(matched->Component().offsetX, 500);
    EXPECT_EQ(matched->Component().offsetY, 0);
  }
  // A match point that does not exist leaves the offsets.
  TOutlineElements list(nullptr);
  AddComponentOf(list, base.get());
  TOutlineComponent* matched = AddComponentOf(list, mark.get(), 7, 8);
  matched->Component().AreXYValues = false;
  // The base has four points, so 40 matches nothing. The member still ends up with AreXYValues
  // set, so later code can read its offsets as plain numbers.
  matched->Component().Match1 = 40;
  list.FixAllNotAreXYValues();
  EXPECT_TRUE(matched->Component().AreXYValues);
  EXPECT_EQ(matched->Component().offsetX, 7);
}

TEST(OutlineComponents, MoveGlyphAndRoundingTheMembers) {
  auto a = SquareGlyph("a", 1);
  auto b = SquareGlyph("b", 2);
  TOutlineElements list(nullptr);
  TOutlineComponent* ca = AddComponentOf(list, a.get(), 0.5, 1.5);
  TOutlineComponent* cb = AddComponentOf(list, b.get(), 0, 0);
  int changes = 0;
  list.SetOnChange([&](TOutlineElements*) { ++changes; });
  list.MoveGlyph(a.get(), 10, 0);
  EXPECT_EQ(ca->Component().offsetX, 10.5);
  EXPECT_EQ(cb->Component().offsetX, 0);
  // One notification for the whole move, sent although just one of the two components moved.
  EXPECT_EQ(changes, 1);
  list.RoundCoordinates();
  // Halves round to the even number: 10.5 goes down to 10, while 1.5 goes up to 2.
  EXPECT_EQ(ca->Component().offsetX, 10);
  EXPECT_EQ(ca->Component().offsetY, 2);
  // The basic check compares the glyph and not the placement: the new component has no offsets
  // while ca stands at (10, 2). IsEqual below needs the offsets to agree too.
  EXPECT_TRUE(ca->CompatibleBasic(*AddComponentOf(list, a.get())));
  EXPECT_FALSE(ca->CompatibleBasic(*cb));
  EXPECT_TRUE(ca->IsEqual(*AddComponentOf(list, a.get(), 10, 2)));
}

TEST(OutlineComponents, BoundsAndCompatibilityOverPathsAndComponents) {
  auto glyph = SquareGlyph("sq", 3);
  TOutlineElements a(nullptr), b(nullptr);
  for (TOutlineElements* list : {&a, &b}) {
    AddQuadratic(*list, SquarePoints(0, 0, 10, 10));
    AddComponentOf(*list, glyph.get(), 500, 0);
  }
  const TBoundingRects boxes = a.CalcBoundings(0);
  EXPECT_EQ(boxes.BoundingBoxInk, (TDoubleRect{0, 0, 600, 100}));  // the component decomposed
  // Compatible returns the differences it found, so an empty result means that the lists match.
  EXPECT_TRUE(a.Compatible(b).IsEmpty());
  AddQuadratic(b, SquarePoints(0, 0, 10, 10));
  EXPECT_FALSE(a.Compatible(b).IsEmpty());
  TOutlineElements c(nullptr);
  AddQuadratic(c, SquarePoints(0, 0, 10, 10));
  // The glyph draws the same square at the same offset, yet the lists do not match: compatibility
  // goes by the glyph a component names and not by its shape.
  auto other = SquareGlyph("other", 4);
  AddComponentOf(c, other.get(), 500, 0);
  EXPECT_FALSE(a.Compatible(c).IsEmpty());
}

TEST(OutlineComponents, AComponentOfAnEmptyGlyphLiesInsideEveryContour) {
  TFakeGlyph empty(QStringLiteral("space"), 5);
  TOutlineElements list(nullptr);
  AddComponentOf(list, &empty, 1000, 1000);
  const auto small = Quadratic(SquarePoints(0, 0, 1, 1));
  TElementSelection inside;
  // With no points to lie outside, the component counts as inside even though its offset of (1000,
  // 1000) is far from the unit square.
  EXPECT_TRUE(list.ElementsInContour(*small, &inside, true));
  EXPECT_EQ(inside.Count(), 1);
  // The box of an empty component is all zeros and does not move to the offset, so callers cannot
  // take it for a position. The search at the offset finds nothing either, in spite of its
  // tolerance.
  EXPECT_EQ(list[0]->VisualBoundingBox(), (TDoubleRect{0, 0, 0, 0}));
  TElementSelection hits;
  EXPECT_FALSE(list.ElementsAtPos({1000, 1000}, 5, hits, {TElementType::etComponent}));
}

TEST(OutlineComponents, MakeCompatibleAddsMissingAndDropsExtraComponents) {
  auto a = SquareGlyph("a", 1);
  auto b = SquareGlyph("b", 2);
  auto c = SquareGlyph("c", 3);
  TOutlineElements main(nullptr);
  AddComponentOf(main, a.get(), 0, 0);
  AddComponentOf(main, b.get(), 300, 7);
  {
    SCOPED_TRACE("missing");
    TOutlineElements layer(nullptr);
    AddComponentOf(layer, a.get(), 5, 0);
    AddQuadratic(layer, SquarePoints(0, 0, 10, 10));
    // The layer lacks b, so a copy of the main member is put at index 1, before the layer's path.
    // Its a stays at 5 because members already present are matched and not overwritten.
    layer.PerformMakeCompatible(main);
    EXPECT_EQ(GlyphNames(layer), (Names{"a", "b", "path"}));
    EXPECT_EQ(layer[0]->AsComponent()->Component().offsetX, 5);  // its own placement
    EXPECT_EQ(layer[1]->AsComponent()->Component().offsetX, 300);  // a copy of the main member
    EXPECT_EQ(layer[1]->AsComponent()->Component().offsetY, 7);
  }
  {
    SCOPED_TRACE("reordered and extra");
    TOutlineElements layer(nullptr);
    AddComponentOf(layer, b.get(), 310, 0);
    AddQuadratic(layer, SquarePoints(0, 0, 10, 10));
    AddComponentOf(layer, a.get(), 3, 0);
    AddComponentOf(layer, c.get(), 0, 0);
    // The layer's b, path, a, c becomes a, b, path: members take the main order, c goes because
    // the main list has none, and the offsets 3 and 310 travel with their components.
    layer.PerformMakeCompatible(main);
    EXPECT_EQ(GlyphNames(layer), (Names{"a", "b", "path"}));
    EXPECT_EQ(layer[0]->AsComponent()->Component().offsetX, 3);
    EXPECT_EQ(layer[1]->AsComponent()->Component().offsetX, 310);
  }
  {
    SCOPED_TRACE("two of one glyph trade places by offset");
    TOutlineElements twoMain(nullptr);
    AddComponentOf(twoMain, a.get(), 0, 0);
    AddComponentOf(twoMain, a.get(), 300, 0);
    TOutlineElements layer(nullptr);
    AddComponentOf(layer, a.get(), 302, 0);
    AddComponentOf(layer, a.get(), 1, 0);
    // The glyph alone cannot tell the two members apart, so the nearer offset decides: 1 goes with
    // 0 and 302 goes with 300.
    layer.PerformMakeCompatible(twoMain);
    EXPECT_EQ(layer[0]->AsComponent()->Component().offsetX, 1);
    EXPECT_EQ(layer[1]->AsComponent()->Component().offsetX, 302);
  }
}

// The kept component count answers the walks that only ask whether a list
// has members: it must follow every way the list gains or loses an element.
TEST(OutlineComponents, KeptCountFollowsEveryChangeOfTheList) {
  TTestFont font({{"a", -1}, {"b", -1}, {"owner", -1}});
  auto square = std::unique_ptr<TFakeGlyph>(SquareGlyph("sq", 0));
  // Counts by walking the list, independent of the number the list keeps, so the two can disagree
  // when an edit forgets to update it.
  const auto recount = [](const TOutlineElements& aList) {
    int n = 0;
    for (const TOutlineElement* e : aList)
      if (e->AsComponent()) ++n;
    return n;
  };
  // path, a, path, b: each edit starts from this.
  const auto fill = [&](TOutlineElements& aList) {
    AddQuadratic(aList, SquarePoints(0, 0, 10, 10));
    AddComponentOf(aList, font.Glyph("a"), 5, 0);
    AddQuadratic(aList, SquarePoints(20, 0, 30, 10));
    AddComponentOf(aList, font.Glyph("b"), 0, 5);
  };
  TTestOutline source(font.Glyph("owner"));
  fill(source.Elements);
  // Both streams are filled once and read by several edits, so an edit that loads from them has to
  // set the position back to 0 first.
  TMemoryStream project, universal;
  source.Elements.SaveToStreamEx(project);
  source.Elements.SaveToStreamUniversal(universal);
  // A project form whose second element is cut short.
  TMemoryStream cut;
  cut.WriteBuffer(project.Bytes().constData(), project.Size() / 2);

  using TEdit = std::function<void(TOutlineElements&)>;
  // The edits capture the fonts, streams and source by reference, so the table must not outlive
  // this test. Each edit may count on at least four elements; in a freshly filled list 1 and 3 are
  // components, 0 and 2 are paths.
  const std::vector<std::pair<const char*, TEdit>> edits = {
      {"add and insert", [&](TOutlineElements& l) {
         l.AddComponent();
         l.InsertComponent(0);
         l.InsertPath(1, TBezierCurve::bcCubicCFF);
       }},
      {"delete a component and a path", [](TOutlineElements& l) {
         // The higher index goes first, so that 0 still names the first path after the component
         // at 1 is gone.
         l.Delete(1);
         l.Delete(0);
       }},
      {"extract a component", [](TOutlineElements& l) { (void)l.Extract(3); }},
      {"move and exchange", [](TOutlineElements& l) {
         l.MoveEx(1, 0);
         l.Exchange(0, 3);
       }},
      {"clear", [](TOutlineElements& l) { l.Clear(); }},
      {"clear components", [](TOutlineElements& l) { l.ClearComponents(); }},
      {"clear paths", [](TOutlineElements& l) { l.ClearPaths(); }},
      {"assign", [&](TOutlineElements& l) { l.Assign(source.Elements); }},
      {"assign universal", [&](TOutlineElements& l) { l.AssignUniversal(source.Elements); }},
      {"add elements and components", [&](TOutlineElements& l) {
         l.AddElements(source.Elements);
         l.AddComponents(source.Elements);
       }},
      {"sync components", [&](TOutlineElements& l) {
         TOutlineElements other(nullptr);
         // The other list also names the owner's own glyph. The check just compares two counts, so
         // it holds whichever of these members the sync accepts.
         AddComponentOf(other, font.Glyph("b"));
         AddComponentOf(other, font.Glyph("owner"));
         AddComponentOf(other, font.Glyph("a"));
         l.SyncComponentsFrom(other);
       }},
      {"clone", [&](TOutlineElements& l) { l.CloneFrom(source.Elements); }},
      {"project stream", [&](TOutlineElements& l) {
         project.SetPosition(0);
         l.LoadFromStreamEx(project, 31);
       }},
      {"project stream cut short", [&](TOutlineElements& l) {
         cut.SetPosition(0);
         // The error is expected; what matters is the check after the edit, which compares the
         // counts on whatever the broken load left in the list.
         EXPECT_ANY_THROW(l.LoadFromStreamEx(cut, 31));
       }},
      {"universal stream", [&](TOutlineElements& l) {
         universal.SetPosition(0);
         l.LoadFromStreamUniversal(universal);
       }},
      {"one element read in", [&](TOutlineElements& l) {
         TMemoryStream one;
         // Element 1 of the source is the component of a, so the element that is read in adds a
         // component.
         source.Elements.SaveElementToStream(one, 1);
         one.SetPosition(0);
         l.LoadElementFromStream(one, 0, 31);
       }},
      {"decompose a component", [&](TOutlineElements& l) {
         AddComponentOf(l, square.get());
         // The appended component goes first because it is last in the list: replacing it with
         // paths does not shift index 1, which is decomposed next.
         l.DecomposeElement(l.Count() - 1);
         l.DecomposeElement(1);
       }},
      {"delete marked and invalid", [](TOutlineElements& l) {
         l[3]->MarkForDeletion();
         l.DeleteMarkedElements();
         l.AddComponent();  // names no glyph
         l.DeleteInvalidElements();
       }},
      {"delete a selection", [](TOutlineElements& l) {
         TElementSelection selection;
         // One component and one path are selected, so the count must fall by one and not by two.
         selection.AddSelection(1);
         selection.AddSelection(2);
         l.DeleteElements(selection);
       }},
      {"order restored", [](TOutlineElements& l) {
         l.ForceValidIndexes();
         TMemoryStream order;
         l.SaveIndexesToStream(order);
         l.MoveEx(3, 0);
         order.SetPosition(0);
         l.RestoreIndexesFromStream(order);
       }},
  };
  for (const auto& [name, edit] : edits) {
    SCOPED_TRACE(name);
    TTestOutline outline(font.Glyph("owner"));
    fill(outline.Elements);
    edit(outline.Elements);
    EXPECT_EQ(outline.Elements.ComponentCount(), recount(outline.Elements));
    // HasComponents must agree with the count in both directions, also after edits that leave no
    // component.
    EXPECT_EQ(outline.Elements.HasComponents(), recount(outline.Elements) > 0);
  }
  // And all of them in turn on one list, which keeps the count across edits.
  TTestOutline outline(font.Glyph("owner"));
  for (const auto& [name, edit] : edits) {
    SCOPED_TRACE(name);
    while (outline.Elements.Count() < 4) fill(outline.Elements);
    // A short list is filled up before the edit, since several edits use index 3. The list is not
    // rebuilt otherwise, so a count that drifts in one edit still shows in the edits after it.
    edit(outline.Elements);
    EXPECT_EQ(outline.Elements.ComponentCount(), recount(outline.Elements));
  }
}
