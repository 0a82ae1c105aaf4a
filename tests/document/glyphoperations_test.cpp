// The loops over every glyph of the document and the document operations
// with their own small algorithms.
#include <gtest/gtest.h>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "documenttest.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlineissues.h"
#include "outline/outlinemetrics.h"
#include "overlap/strokeexpand.types.h"

using namespace qm;

namespace {

class GlyphOperations : public qmtest::WithReferenceData {
 protected:
  // Every test starts with the glyphs that Init makes, .notdef and space, so the first glyph a
  // test adds has index 2.
  void SetUp() override {
    // The overlap checks run within the validation limits the application sets.
    CopyOutlineIssueSettingsFromApplication();
    doc.Init(false, 0);
    doc.BeginUpdate();
  }
  void TearDown() override {
    // A test may have closed the update itself, and ending it a second time would unbalance the
    // pair.
    if (doc.IsUpdating()) doc.EndUpdate();
  }
  TGlyphContainer* Add(const char* aName, int32_t aCodepoint = -1) {
    TGlyphContainer* glyph = doc.AddGlyph();
    glyph->SetName(QString::fromLatin1(aName));
    if (aCodepoint >= 0) doc.AddCharacter(aCodepoint, glyph->GlyphIndex());
    return glyph;
  }
  // Adds four on-curve points, going up the left side first. The outline owns the contour, and the
  // returned pointer serves only for further changes. With x0 equal to x1 the shape collapses to a
  // line there and back, which the stroke test uses.
  static TOutlinePath* Square(TOutlineElements& aElements, double x0, double y0, double x1, double y1,
                              bool aClosed = true, TBezierCurve aCurve = TBezierCurve::bcQuadraticTTF) {
    auto contour = std::make_unique<TContour>(aCurve);
    for (auto [x, y] : {std::pair{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}}) contour->AddNewPoint(x, y, true);
    contour->SetClosed(aClosed);
    return static_cast<TOutlinePath*>(aElements.AddPath(std::move(contour)));
  }
  // Returns the new component so that a caller can go on to set its offsets.
  static TOutlineComponent* Place(TOutlineBase& aOutline, TGlyphContainer* aMember, double aScale = 1) {
    TOutlineComponent* c = aOutline.Elements().AddComponent();
    c->Component().SetGlyphAndIndex(aMember);
    c->Component().xScale = aScale;
    c->Component().yScale = aScale;
    return c;
  }
  static TGlyphType Type(TOutlineBase& aOutline) { return aOutline.GlyphType(); }
  TFontContainer doc;
};

}  // namespace

TEST_F(GlyphOperations, ComponentActionDecomposesByCondition) {
  TGlyphContainer* box = Add("box");
  Square(box->MainOutline()->Elements(), 0, 0, 100, 100);
  // The two flags tell which of the glyphs built below must end up as plain contours under each
  // action.
  const struct {
    TComponentAction action;
    bool overlapping, scaled;
  } cases[] = {{TComponentAction::comNoChange, false, false},
               {TComponentAction::comDecomposeScaled, false, true},
               {TComponentAction::comDecomposeOverlapping, true, false},
               {TComponentAction::comDecomposeOverScal, true, true},
               {TComponentAction::comDecomposeAll, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.action));
    // A member crossing a contour of its layer (the layer check counts
    // crossings that involve a contour).
    TGlyphContainer* overlapping = Add("overlapping");
    Place(*overlapping->MainOutline(), box);
    // This square from 50 to 150 crosses the sides of the member, which spans 0 to 100. The scaled
    // glyph holds a single member and no contour, so only its scale can cause it to be decomposed.
    Square(overlapping->MainOutline()->Elements(), 50, 50, 150, 150);
    TGlyphContainer* scaled = Add("scaled");
    Place(*scaled->MainOutline(), box, 0.5);
    doc.ProcessComponentAction(c.action);
    EXPECT_EQ(Type(*overlapping->MainOutline()) == TGlyphType::gtSimple, c.overlapping);
    EXPECT_EQ(Type(*scaled->MainOutline()) == TGlyphType::gtSimple, c.scaled);
    // Both glyphs are marked for deletion before the update is closed and reopened, so that the
    // next action is judged on a fresh pair. The box they refer to is kept.
    overlapping->MarkForDeletion();
    scaled->MarkForDeletion();
    doc.EndUpdate();
    doc.BeginUpdate();
  }
}

TEST_F(GlyphOperations, NestedUseDecomposesTheDefaultMasterOnly) {
  TFontMaster* bold = doc.FontMasters().AddMaster();
  // The user of the nested member comes first: once the member itself is
  // decomposed nothing leads to the glyph any more.
  TGlyphContainer* top = Add("top");
  TGlyphContainer* base = Add("base");
  Square(base->MainOutline()->Elements(), 0, 0, 100, 100);
  TGlyphContainer* middle = Add("middle");
  Place(*middle->MainOutline(), base);
  Place(*top->MainOutline(), middle);
  // Gives the same glyph a second layer with the same member, so that the two masters can be
  // compared after the call.
  TGlyphLayerMaster* topBold = top->Layers().ForceMaster(bold, false);
  Place(topBold->Outline(), middle);
  TGlyphContainer* other = Add("other");
  Place(*other->MainOutline(), top)->Component().xScale = 1;
  // The top glyph uses base only through middle, so the call has to follow nested use to reach it.
  // Its layer for the bold master is passed over and stays a composite.
  doc.DecomposeCompositesThatUseGlyph(base->GlyphIndex());
  EXPECT_EQ(Type(*top->MainOutline()), TGlyphType::gtSimple);
  EXPECT_EQ(Type(topBold->Outline()), TGlyphType::gtComposite);
  EXPECT_EQ(Type(*middle->MainOutline()), TGlyphType::gtSimple);
  EXPECT_EQ(Type(*base->MainOutline()), TGlyphType::gtSimple);
}

TEST_F(GlyphOperations, CurveConversionsAndFlattening) {
  TGlyphContainer* base = Add("base");
  Square(base->MainOutline()->Elements(), 0, 0, 100, 100);
  TGlyphContainer* middle = Add("middle");
  Place(*middle->MainOutline(), base)->Component().offsetX = 10;
  TGlyphContainer* top = Add("top");
  Place(*top->MainOutline(), middle)->Component().offsetX = 5;
  doc.FlattenComponents();
  // The nested member became one of the innermost glyph with both offsets.
  TOutlineComponent* flat = nullptr;
  // The pointer is filled in only if element 0 is a component, so the test stops here otherwise.
  ASSERT_TRUE(top->MainOutline()->Elements().ElementAsComponent(0, flat));
  EXPECT_EQ(flat->Component().Glyph(), base);
  // 10 from the middle glyph and 5 from the top one add up to 15.
  EXPECT_DOUBLE_EQ(flat->Component().offsetX, 15);

  // Converting to quadratic curves leaves composites standing, while converting to cubic ones
  // turns them into contours.
  doc.ForceQuadraticBezierCurves();
  EXPECT_EQ(Type(*top->MainOutline()), TGlyphType::gtComposite);
  doc.ForceCubicBezierCurves();
  ASSERT_EQ(Type(*top->MainOutline()), TGlyphType::gtSimple);
  TOutlinePath* path = nullptr;
  ASSERT_TRUE(top->MainOutline()->Elements().ElementAsPath(0, path));
  EXPECT_EQ(path->Contour().BezierCurve(), TBezierCurve::bcCubicCFF);
  // The base starts at 0, so a left edge at 15 shows that the flattened offset was applied to the
  // points when the component was decomposed.
  EXPECT_DOUBLE_EQ(path->Contour().CalculateFullBoundingBox().Left, 15);
}

TEST_F(GlyphOperations, OpenContoursStrokesAndOpenCornerLegs) {
  TGlyphContainer* open = Add("open");
  // One open and one closed square: only the open one may go, which leaves a count of 1.
  Square(open->MainOutline()->Elements(), 0, 0, 100, 100, false);
  Square(open->MainOutline()->Elements(), 200, 0, 300, 100);
  EXPECT_TRUE(doc.HasOpenContours());
  doc.DeleteOpenContours();
  EXPECT_FALSE(doc.HasOpenContours());
  EXPECT_EQ(open->MainOutline()->NumberOfContours(), 1);

  TGlyphContainer* stroked = Add("stroked");
  TOutlinePath* line = Square(stroked->MainOutline()->Elements(), 0, 0, 0, 400, false);
  TStrokeAttrs pen;
  pen.Width = 40;
  line->SetStrokeAttrs(pen);
  doc.ExpandStrokes();
  TOutlinePath* expanded = nullptr;
  // The path is fetched again and not read through the earlier pointer, as expanding may have
  // replaced it.
  ASSERT_TRUE(stroked->MainOutline()->Elements().ElementAsPath(0, expanded));
  EXPECT_FALSE(expanded->StrokeAttrs().IsStroked());
  EXPECT_TRUE(expanded->Contour().Closed());
  const TDoubleRect box = stroked->MainOutline()->BoundingBox();
  // The line itself is 0 wide, so the whole width of 40 comes from the pen.
  EXPECT_NEAR(box.Right - box.Left, 40, 1e-6);

  // Doubling the em raises the limit only from 60 to 80, so it does not grow in proportion.
  doc.GlobalMetrics().fUnitsPerEm = 500;
  EXPECT_DOUBLE_EQ(doc.OpenCornerMaxLeg(), 60);
  doc.GlobalMetrics().fUnitsPerEm = 1000;
  EXPECT_DOUBLE_EQ(doc.OpenCornerMaxLeg(), 80);
}

TEST_F(GlyphOperations, FixLSBMovesTheOutlineAndItsComposites) {
  TGlyphContainer* a = Add("a", 0x61);
  Square(a->MainOutline()->Elements(), 30, 0, 130, 100);
  TGlyphContainer* user = Add("aacute", 0xE1);
  Place(*user->MainOutline(), a);
  TGlyphContainer* kept = Add("b", 0x62);
  Square(kept->MainOutline()->Elements(), 40, 0, 140, 100);
  // The stored bearing is 50 but the outline starts at 30, so the outline has to move 20 to the
  // right. For the last glyph the gap between 40.3 and 40 is only 0.3, and it stays where it is.
  a->DefaultMetrics()->InitMetricsQM13(50, 300);
  user->DefaultMetrics()->InitMetricsQM13(30, 300);  // what it shows after the move back
  kept->DefaultMetrics()->InitMetricsQM13(40.3, 300);
  doc.FixLSB();
  EXPECT_DOUBLE_EQ(a->MainOutline()->BoundingBox().Left, 50);
  TOutlineComponent* member = nullptr;
  ASSERT_TRUE(user->MainOutline()->Elements().ElementAsComponent(0, member));
  // The move of the base by 20 would carry the composite along to 50. Its own bearing is 30, so
  // its member is set back by 20.
  EXPECT_DOUBLE_EQ(member->Component().offsetX, -20);
  EXPECT_DOUBLE_EQ(kept->MainOutline()->BoundingBox().Left, 40);  // within half a unit
}

TEST_F(GlyphOperations, NotdefOutlineFromTheCapHeight) {
  doc.GlobalMetrics().fUnitsPerEm = 1000;
  TFontMaster* master = doc.FontMasters().DefaultMaster();
  master->Metrics().CapHeight = 700;
  TGlyphContainer* notdef = doc[0];
  const TDoubleRect before = notdef->MainOutline()->BoundingBox();
  doc.ForceNotdefOutline(notdef);  // it has an outline: nothing changes
  EXPECT_DOUBLE_EQ(notdef->MainOutline()->BoundingBox().Right, before.Right);

  // The width is three quarters of the cap height: 700 gives 525 and 1000 gives 750. The thickness
  // is a rounded multiple of 10: 700 x 0.0125 = 8.75 becomes 9 and so 90. A cap height of 200 is
  // not used, and the result is the same as for 700.
  const struct {
    int32_t cap, width, height, thickness;
  // 1000 x 0.0125 = 12.5 rounds to even: 120.
  } cases[] = {{700, 525, 700, 90}, {200, 525, 700, 90}, {1000, 750, 1000, 120}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cap);
    master->Metrics().CapHeight = c.cap;
    TGlyphContainer* empty = Add("missing");
    doc.ForceNotdefOutline(empty);
    ASSERT_NE(empty->MainOutline(), nullptr);
    const TDoubleRect box = empty->MainOutline()->BoundingBox();
    EXPECT_DOUBLE_EQ(box.Right - box.Left, c.width);
    // Bottom holds the larger y value here, so the difference is positive.
    EXPECT_DOUBLE_EQ(box.Bottom - box.Top, c.height);
    // The side bearings are as wide as the frame is thick.
    EXPECT_EQ(empty->DefaultMetrics()->IntValueLSB(), c.thickness);
    EXPECT_EQ(empty->DefaultMetrics()->IntValueRSB(), c.thickness);
    empty->MarkForDeletion();
    doc.EndUpdate();
    doc.BeginUpdate();
  }
}

TEST_F(GlyphOperations, KeepingTheGlyphsOfOneMaster) {
  TFontMaster* bold = doc.FontMasters().AddMaster();
  TGlyphContainer* member = Add("member");
  Square(member->MainOutline()->Elements(), 0, 0, 10, 10);
  TGlyphContainer* composite = Add("composite");
  // The composite has its drawing in the bold layer, but the member it refers to has none there.
  // The member must be kept all the same, or the composite would lose its contents.
  Place(composite->Layers().ForceMaster(bold, false)->Outline(), member);
  Add("lonely");
  TGlyphContainer* drawn = Add("drawn");
  Square(drawn->Layers().ForceMaster(bold, false)->Outline().Elements(), 0, 0, 5, 5);
  // The update is closed before the glyphs are removed, and TearDown then finds none to end.
  doc.EndUpdate();
  doc.RemoveGlyphsWithoutLayer(bold);
  // Init's .notdef and space, like lonely, have no bold layer.
  EXPECT_EQ(qmtest::GlyphNames(doc), QStringLiteral("member composite drawn"));
}

TEST_F(GlyphOperations, SymbolEncodingAndBack) {
  doc.EndUpdate();
  doc.BeginUpdate();
  Add("A", 0x41);
  Add("B", 0x42);
  // Records every code point as text before the conversion, including those Init mapped, to
  // compare with the state after the way back.
  QStringList before;
  for (int i = 0; i < doc.Characters().Count(); ++i)
    before << QString::number(doc.Characters().GetItem(i)->Codepoint(), 16);
  doc.ConvertToSymbolEx();
  EXPECT_TRUE(doc.IsSymbol());
  // 0x41 moves to 0xF041. The index is 2 because .notdef and space come first.
  EXPECT_EQ(doc.GlyphIndexByCodepoint(0xF041), 2);
  ASSERT_GT(doc.VarInstances().Count(), 0);
  // The class sits in the high byte, so the whole value is 3072; converting back sets it to 0.
  EXPECT_EQ(doc.VarInstances().Items(0)->FamilyClass, 12 << 8);
  EXPECT_EQ(doc.VarInstances().Items(0)->Panose.FamilyType, 5);
  doc.ConvertToUnicodeEx();
  QStringList after;
  for (int i = 0; i < doc.Characters().Count(); ++i)
    after << QString::number(doc.Characters().GetItem(i)->Codepoint(), 16);
  // Both lists are sorted as text, so the test asks for the same code points and not for the same
  // order.
  after.sort();
  before.sort();
  EXPECT_EQ(after, before);
  EXPECT_EQ(doc.VarInstances().Items(0)->FamilyClass, 0);
  EXPECT_EQ(doc.VarInstances().Items(0)->Panose.FamilyType, 2);
}
