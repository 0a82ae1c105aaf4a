// Selection modes, queries and commands, guidelines from the selection, and
// the status texts.
#include "document/guidelinesettings.h"
#include "editorharness.h"
#include "layout/featureset.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/glyphstatustexts.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "support/documentedit.h"

using namespace qm;
using qmtest::EditorTest;
using M = TGlyphMode;

namespace {

// "twosquares" with a component of "square" added: two contours and one component.
void AddComponentOfSquare(qmtest::TActionHarness& h, TBaseGlyphLayer& aLayer) {
  TGlyphContainer* composite = h.Glyph(QStringLiteral("composite"));
  TOutlineElements& source = composite->Layers().DefaultMaster()->Outline().Elements();
  // A failed ASSERT leaves this helper and not the calling test, which goes on without the
  // component and then fails on its own counts.
  ASSERT_EQ(source.Count(), 1);
  aLayer.Outline().Elements().AddElement(*source.Items(0));
}

}  // namespace

TEST_F(EditorTest, SelectAllTwiceTakesTheComponents) {
  Show("twosquares");
  AddComponentOfSquare(h, Layer());
  C().SetSelectionMode(TElementSelectionMode::smElement);
  // The first call takes the contours alone. The second finds them all selected and widens the
  // selection to the component, so the count goes from 2 to 3.
  C().SelectAll();
  EXPECT_EQ(C().NumberOfSelectedElements(), 2);  // the contours
  C().SelectAll();
  EXPECT_EQ(C().NumberOfSelectedElements(), 3);  // everything
  EXPECT_EQ(C().NumberOfCompositeGlyphMembers(), 1);
  EXPECT_EQ(C().StatusGlyphInfo(), QStringLiteral("twosquares -->      1 component and 2 contours selected"));
  // In point mode the element count is 0, and the reverse.
  C().SetSelectionMode(TElementSelectionMode::smPoint);
  EXPECT_EQ(C().NumberOfSelectedElements(), 0);
  C().SelectAll();
  // Two squares with four points each; the component adds no points of its own.
  EXPECT_EQ(C().NumberOfSelectedPoints(), 8);
  C().SetSelectionMode(TElementSelectionMode::smElement);
  EXPECT_EQ(C().NumberOfSelectedPoints(), 0);
  // Not while a gesture runs.
  Sel().Clear();
  // Any mode other than GM_None stands for a running gesture here. The selection was cleared just
  // before, so a count of 0 shows that SelectAll did nothing.
  C().SetGlyphMode(M::GM_DUMMY);
  C().SelectAll();
  EXPECT_EQ(Sel().ElementSelection().Count(), 0);
}

TEST_F(EditorTest, SelectNextAndPreviousWrap) {
  Show("twosquares");
  C().SetSelectionMode(TElementSelectionMode::smElement);
  // The argument true replaces the selection, false adds to it.
  C().SelectNext(true);  // nothing selected: the first
  ASSERT_EQ(Sel().ElementSelection().Count(), 1);
  EXPECT_EQ(Sel().ElementSelection()[0].ElementIndex, 0);
  C().SelectNext(true);
  EXPECT_EQ(Sel().ElementSelection()[0].ElementIndex, 1);
  C().SelectNext(true);  // after the last: the first
  EXPECT_EQ(Sel().ElementSelection()[0].ElementIndex, 0);
  C().SelectPrevious(true);  // before the first: the last
  EXPECT_EQ(Sel().ElementSelection()[0].ElementIndex, 1);
  EXPECT_EQ(Sel().ElementSelection().Count(), 1);
  // Element 1 is selected, so the next one wraps round to 0 and joins it. That makes two, where
  // true would have left one.
  C().SelectNext(false);  // adding
  EXPECT_EQ(Sel().ElementSelection().Count(), 2);

  C().SetSelectionMode(TElementSelectionMode::smPoint);
  // The test needs exactly one point as its start: 3, the last of the four points numbered 0 to 3.
  Sel().ClearPointSelection();
  Sel().AddPointSelection(0, 3);
  // The step goes from point 3 to point 0 of the same contour and not on to contour 1, although
  // the glyph has one.
  C().SelectNext(true);  // wraps within the contour
  ASSERT_EQ(Sel().PointSelection().Count(), 1);
  EXPECT_EQ(Sel().PointSelection()[0].ElementIndex, 0);
  EXPECT_EQ(Sel().PointSelection()[0].PointIndex, 0);
  C().SelectPrevious(true);
  EXPECT_EQ(Sel().PointSelection()[0].PointIndex, 3);
}

TEST_F(EditorTest, SelectionModeSetter) {
  Show("square");
  C().SetSelectionMode(TElementSelectionMode::smElement);
  C().SetGlyphMode(M::GM_KnifeStart);
  // Setting the mode that is already in force must not reset the glyph mode, or a chosen tool
  // would be lost. The real change to point mode further down does end the knife.
  C().SetSelectionMode(TElementSelectionMode::smElement);  // already set: the tool stays
  EXPECT_EQ(C().GlyphMode(), M::GM_KnifeStart);
  C().SetSelectionMode(TElementSelectionMode::smPoint);
  EXPECT_EQ(C().GlyphMode(), M::GM_None);
  EXPECT_EQ(C().SelectionMode(), TElementSelectionMode::smPoint);
  EXPECT_FALSE(C().InColorEditMode());
}

TEST_F(EditorTest, RotateSelectionOnAnEmptySelectionRotatesTheGlyph) {
  Show("square");
  C().SetSelectionMode(TElementSelectionMode::smElement);
  // With nothing selected the command takes the whole glyph, and the contour is still selected
  // afterwards.
  C().RotateSelection(90);
  EXPECT_EQ(Sel().ElementSelection().Count(), 1);
  // A square turned by 90 degrees covers the same box, so the box shows that the centre was right
  // but not that anything turned. The position of node 0 shows the turn.
  const TDoubleRect box = Layer().Outline().BoundingBox();
  // 500 x 500 about its centre (350, 250): the same box.
  EXPECT_NEAR(box.Left, 100, 1e-6);
  EXPECT_NEAR(box.Right, 600, 1e-6);
  TTrueTypePoint* node = nullptr;
  ASSERT_TRUE(Layer().Outline().Elements().GetNode(0, 0, node));
  // Seen from the centre (350, 250) the node lies at (-250, -250). A quarter turn
  // counter-clockwise makes that (250, -250), which is (600, 0).
  EXPECT_NEAR(node->Coordinate.X, 600, 1e-6);  // (100, 0) turned a quarter counter-clockwise
  EXPECT_NEAR(node->Coordinate.Y, 0, 1e-6);
  // Only the end of the undo name is compared, so text in front of it does not matter here.
  EXPECT_TRUE(h.Manager.UndoRedoRepeat().GetCurrentUndoName().endsWith(QStringLiteral("Rotate Elements")));
}

TEST_F(EditorTest, GuidelinesFromTheSelection) {
  Show("square");
  TGuideLineSettings& g = h.Manager.Project().GuideLines();
  // Two points whose x values both round to 100: one vertical guideline.
  TTrueTypePoint* a = nullptr;
  TTrueTypePoint* b = nullptr;
  ASSERT_TRUE(Layer().Outline().Elements().GetNode(0, 0, a));
  ASSERT_TRUE(Layer().Outline().Elements().GetNode(0, 1, b));
  // Unrounded, the two points would lie on a slanted line. Rounded, both have x 100, while the
  // heights 0 and 300 differ, so a vertical guideline is due and no horizontal one.
  a->Coordinate = {100.4, 0};
  b->Coordinate = {99.6, 300};
  // The coordinates were written straight into the points, so the element list has to be told of
  // the change.
  Layer().Outline().Elements().Changed();
  C().SetSelectionMode(TElementSelectionMode::smPoint);
  Sel().AddPointSelection(0, 0);
  Sel().AddPointSelection(0, 1);
  C().GuidelinesFromSelection();
  EXPECT_EQ(g.GuidelinesVertical().Count(), 1);
  EXPECT_NE(g.GuidelinesVertical().Find(100), nullptr);
  EXPECT_EQ(g.GuidelinesHorizontal().Count(), 0);
  // The counter stands at 1 for the one command that added a line. It must still be 1 after the
  // command with three points, which adds nothing and so has nobody to tell.
  EXPECT_EQ(w->FontWindow.UpdateAllCount, 1);
  // Three points add nothing.
  Sel().AddPointSelection(0, 2);
  C().GuidelinesFromSelection();
  EXPECT_EQ(g.GuidelinesVertical().Count(), 1);
  EXPECT_EQ(g.GuidelinesDiagonal().Count(), 0);
  EXPECT_EQ(w->FontWindow.UpdateAllCount, 1);
  // One point: both lines.
  Sel().ClearPointSelection();
  // Point 2 is the corner (600, 500), which gives a vertical line at 600 and a horizontal one at
  // 500.
  Sel().AddPointSelection(0, 2);
  C().GuidelinesFromSelection();
  EXPECT_NE(g.GuidelinesVertical().Find(600), nullptr);
  EXPECT_NE(g.GuidelinesHorizontal().Find(500), nullptr);
  // Element mode: the four sides of the element box.
  C().SetSelectionMode(TElementSelectionMode::smElement);
  Sel().AddElementSelection(0);
  // The box now runs from x 99.6 to 600 and from y 0 to 500. Its left side rounds to 100, so three
  // of the four sides already have a guideline and the one at y 0 is new.
  C().GuidelinesFromSelection();
  EXPECT_NE(g.GuidelinesHorizontal().Find(0), nullptr);
  EXPECT_EQ(g.GuidelinesVertical().Count(), 2);  // 100 and 600 were there: not twice
}

// G on "square" of the two-master document with anchors: the lines of the
// one selected anchor only when the points give none (no point, three), the
// points' or the element box's otherwise; the anchor where the shown layer
// has it.
TEST(GuidelinesFromSelection, OneSelectedAnchorGivesItsLinesWhenThePointsGiveNone) {
  using SM = TElementSelectionMode;
  qmtest::TActionHarness h;
  QString skip;
  if (!h.OpenTwoMasters(skip)) GTEST_SKIP() << skip.toStdString();
  qmtest::TGlyphWindow w(h.Manager);
  TControllerGlyph& c = w.Controller;
  TGlyphContainer* square = h.Glyph(QStringLiteral("square"));
  w.Show(square);
  // "top" on both masters, at x 200 and 300; "bottom" on the default one.
  TOpenTypeFeatureSet& set = h.Doc().FeatureSet();
  TAnchorClass* top = set.AnchorClasses().CreateClass(QStringLiteral("top"));
  TAnchorClass* bottom = set.AnchorClasses().CreateClass(QStringLiteral("bottom"));
  TFontMasters& masters = h.Doc().FontMasters();
  qmtest::Edit(h.Doc(), [&] {
    auto place = [&](TAnchorClass* aClass, TFontMaster* aMaster, int aX, int aY) {
      TOTGPOSAnchor* anchor = set.Anchors().ForceAnchor(square, aClass, false, 0, aMaster);
      // The anchor gets its place in two parts: the null mark is taken off and the coordinates are
      // written, both for the one master passed in.
      anchor->IsNULL = false;
      anchor->XCoord = int16_t(aX);
      anchor->YCoord = int16_t(aY);
    };
    // "top" is placed on all masters, so it can be interpolated between them. Its height is 700
    // throughout and only x differs.
    for (int i = 0; i < masters.Count(); ++i)
      place(top, masters.Items(i), masters.Items(i) == masters.DefaultMaster() ? 200 : 300, 700);
    place(bottom, masters.DefaultMaster(), 350, -100);
  });
  TGuideLineSettings& g = h.Manager.Project().GuideLines();
  // "v x x; h y y; d n", the values sorted.
  auto lines = [&g] {
    // The values are sorted as text, not as numbers: "1000" would come before "50". Expected
    // strings in the table must follow that order.
    QStringList v, hz;
    for (int i = 0; i < g.GuidelinesVertical().Count(); ++i)
      v << QString::number(g.GuidelinesVertical().Get(i)->XValue());
    for (int i = 0; i < g.GuidelinesHorizontal().Count(); ++i)
      hz << QString::number(g.GuidelinesHorizontal().Get(i)->YValue());
    v.sort();
    hz.sort();
    return QStringLiteral("v %1; h %2; d %3").arg(v.join(u' '), hz.join(u' ')).arg(g.GuidelinesDiagonal().Count());
  };
  // Each row gives a selection and the guidelines it must produce, written as the helper above
  // formats them. The square of this document spans 50 to 550 across and 0 to 500 upwards, as the
  // element row shows, unlike the 100 to 600 of the other tests.
  const struct {
    const char* What;
    SM Mode;
    std::vector<std::pair<int, int>> Points;  // or element 0, in element mode
    std::vector<TAnchorClass*> Anchors;
    bool Between;  // shown halfway between the masters
    const char* Lines;
  } cases[] = {
      {"no point, one anchor", SM::smPoint, {}, {top}, false, "v 200; h 700; d 0"},
      {"three points, one anchor", SM::smPoint, {{0, 0}, {0, 1}, {0, 2}}, {top}, false, "v 200; h 700; d 0"},
      {"three points, no anchor", SM::smPoint, {{0, 0}, {0, 1}, {0, 2}}, {}, false, "v ; h ; d 0"},
      {"no point, two anchors", SM::smPoint, {}, {top, bottom}, false, "v ; h ; d 0"},
      {"one point and an anchor", SM::smPoint, {{0, 2}}, {top}, false, "v 550; h 500; d 0"},
      {"two points on a vertical and an anchor", SM::smPoint, {{0, 0}, {0, 1}}, {top}, false, "v 50; h ; d 0"},
      {"two points on a diagonal and an anchor", SM::smPoint, {{0, 0}, {0, 2}}, {top}, false, "v ; h ; d 1"},
      {"element mode and an anchor", SM::smElement, {}, {bottom}, false, "v 50 550; h 0 500; d 0"},
      {"in between: the anchor interpolated", SM::smPoint, {}, {top}, true, "v 250; h 700; d 0"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.What);
    // The instance at 0.5 lies midway between the masters, so the anchor's x is (200 + 300) / 2 =
    // 250 and y stays 700. The layer is chosen before ActiveLayer is used, because the selection
    // below belongs to the layer shown.
    if (k.Between)
      c.BaseLayerInstance().SetInstance(TVarTuple{0.5});
    else
      c.BaseLayerInstance().SetLayer(masters.DefaultMaster());
    ASSERT_NE(c.ActiveLayer(), nullptr);
    // Guidelines live in the project and would otherwise pile up from row to row.
    g.Clear();
    c.SetSelectionMode(k.Mode);
    TGlyphLayerSelection& selection = c.ActiveLayer()->Selection();
    qmtest::Edit(h.Doc(), [&] {
      selection.ClearSelections();
      if (k.Mode == SM::smElement) selection.AddElementSelection(0);
      for (auto [e, p] : k.Points) selection.AddPointSelection(e, p);
      // Selected anchors are kept with the glyph's layers and not in the layer's own selection, so
      // they need a clearing of their own.
      square->Layers().AnchorSelection().Clear();
      for (TAnchorClass* a : k.Anchors) square->Layers().AnchorSelection().AddSelection(a->Id, false, 0);
    });
    // The counter keeps growing over the rows, so the check uses the difference from here.
    const int refreshes = w.FontWindow.UpdateAllCount;
    // The key is passed by reference and set to 0 once it has been handled. It therefore has to be
    // filled in again before the key-up call.
    int key = Qt::Key_G;
    c.FormKeyDown(key, QStringLiteral("g"), {});
    EXPECT_EQ(key, 0);
    key = Qt::Key_G;
    c.FormKeyUp(key, QStringLiteral("g"), {});
    EXPECT_EQ(lines(), QString::fromLatin1(k.Lines));
    // Every window of the font is told when lines were added.
    const bool added =
        g.GuidelinesVertical().Count() + g.GuidelinesHorizontal().Count() + g.GuidelinesDiagonal().Count() > 0;
    // One refresh for a row that added lines, however many, and none for a row whose selection
    // gives no line.
    EXPECT_EQ(w.FontWindow.UpdateAllCount - refreshes, added ? 1 : 0);
  }
}

TEST_F(EditorTest, StatusTexts) {
  Show("empty");
  EXPECT_EQ(C().StatusGlyphInfo(), QStringLiteral("empty -->      Empty"));
  Show("square");
  C().SetSelectionMode(TElementSelectionMode::smElement);
  EXPECT_EQ(C().StatusGlyphInfo(), QStringLiteral("square -->      1 contour, 4 nodes"));
  Sel().AddElementSelection(0);
  // The direction follows from the point order: up the left side from (100, 0) to (100, 500), then
  // right along the top.
  EXPECT_EQ(C().StatusGlyphInfo(),
            QStringLiteral("square -->      Quadratic contour [0] with 4 nodes and clockwise direction selected"));
  C().SetSelectionMode(TElementSelectionMode::smPoint);
  Sel().AddPointSelection(0, 1);
  // Compared up to the opening bracket of the angle, so the angle's digits are left open.
  EXPECT_TRUE(C().StatusGlyphInfo().startsWith(
      QStringLiteral("square -->      Node [contour index: 0 point index: 1] selected (100, 500) Angle (")));
  // Points 1 and 0 share x 100 but not y, so the text shows the common value and a star for the
  // other. Their distance is the side length, 500.
  Sel().AddPointSelection(0, 0);
  EXPECT_EQ(C().StatusGlyphInfo(),
            QStringLiteral("square -->      2 points selected (100, *), distance between them (500.0000)"));
  // The hint is the cursor position; while measuring there is no information text.
  MoveTo(123.4, 56.6, {});
  QString hint, info;
  // The result says whether there is an information text. The hint is filled in either way, here
  // with 123.4 rounded down to 123 and 56.6 rounded up to 57.
  EXPECT_TRUE(C().GetStatus(hint, info));
  EXPECT_EQ(hint, QStringLiteral("(123,57)"));
  C().SetGlyphMode(M::GM_MeasureStarted);
  EXPECT_FALSE(C().GetStatus(hint, info));
  EXPECT_TRUE(info.isEmpty());
  // Without a glyph only the hint.
  w->Controller.SetAvailable(false);
  EXPECT_FALSE(C().GetStatus(hint, info));
  EXPECT_EQ(hint, QStringLiteral("(123,57)"));
}

TEST_F(EditorTest, StatusOfOneComponentAndOfAOnePointContour) {
  TGlyphContainer* composite = Show("composite");
  C().SetSelectionMode(TElementSelectionMode::smElement);
  Sel().AddElementSelection(0);
  EXPECT_EQ(C().StatusGlyphInfo(),
            QStringLiteral("composite -->      Selected component [0] --> glyph square, position: (50, 100)"));
  // The cast to a reference throws if element 0 is not a component, which ends the test at this
  // point.
  auto& component = dynamic_cast<TOutlineComponent&>(*Layer().Outline().Elements().Items(0));
  // The position comes first in the arguments, then the two scale factors. The text above had no
  // scale part; the factor 0.8 brings one in, written as 80.0000%.
  component.Component().SetMatrix(MakeMatrix(120, 500, 0.8, 0.8, 0, 0));
  EXPECT_EQ(ComponentStatusText(component.Component()),
            QStringLiteral("glyph square, position: (120, 500) scale: (80.0000%, 80.0000%)"));
  (void)composite;

  Show("empty");
  TOutlinePath* path = Layer().Outline().Elements().AddPath(TBezierCurve::bcQuadraticTTF);
  // A contour of one point checks the singular "1 node". The direction that follows in the text is
  // left open by comparing the start alone.
  path->Contour().AddNewCoordinatePoint({200, 300}, true);
  EXPECT_TRUE(ContourStatusText(path->Contour(), 0)
                  .startsWith(QStringLiteral("Quadratic contour [0] with 1 node and ")));
  EXPECT_EQ(OutlineCountsStatusText(Layer().Outline()), QStringLiteral("1 contour, 1 node"));
}

TEST_F(EditorTest, GestureStatusTexts) {
  Show("square");
  const TShiftState held{TShiftStateFlag::ssLeft};
  QString hint, info;
  C().SetSelectionMode(TElementSelectionMode::smElement);
  Sel().AddElementSelection(0);
  // The box spans x 100 to 600, so its right edge handle sits at half height, y 250. Dragging it
  // to 700 makes the width 600 instead of 500, which is 120%, and leaves the height alone.
  Press(600, 250);  // the right edge handle
  MoveTo(650, 250, held);
  MoveTo(700, 250, held);
  // Asked before the release, since the text describes the running gesture.
  EXPECT_TRUE(C().GetStatus(hint, info));
  EXPECT_EQ(info, QStringLiteral("Resizing: H:120.00% V:100.00%"));
  Release(700, 250);
  // Brings back the original square, so the next press at (100, 100) meets its left side again.
  h.Manager.PerformUndo();
  Press(100, 100);  // the contour
  MoveTo(110, 95, held);
  MoveTo(130, 90, held);
  EXPECT_TRUE(C().GetStatus(hint, info));
  // The offset counts from the press and not from the previous move: 130 - 100 = 30 and 90 - 100 =
  // -10.
  EXPECT_EQ(info, QStringLiteral("Move (30,-10)"));
  Release(130, 90);
  C().SetGlyphMode(M::GM_KnifeStart);
  Press(0, 0);
  MoveTo(0, 50, held);
  MoveTo(0, 100, held);
  EXPECT_TRUE(C().GetStatus(hint, info));
  // The line runs straight up from the press, hence length 100 and 90 degrees.
  EXPECT_EQ(info, QStringLiteral("(0,0) - (0,100) length 100.000 angle 90.000 degrees"));
  // Cancelled before the button comes up, so the release finds no knife gesture to complete.
  C().CancelGesture();
  Release(0, 100);
}

TEST_F(EditorTest, InvertAndPermissionQueries) {
  Show("twosquares");
  C().SetSelectionMode(TElementSelectionMode::smElement);
  Sel().AddElementSelection(0);
  // Of the contours 0 and 1 the selected one is dropped and the other taken.
  C().InvertSelection();
  ASSERT_EQ(Sel().ElementSelection().Count(), 1);
  EXPECT_EQ(Sel().ElementSelection()[0].ElementIndex, 1);
  EXPECT_TRUE(C().HasSelection());
  C().SetSelectionMode(TElementSelectionMode::smPoint);
  EXPECT_FALSE(C().HasSelection());  // elements count only in element mode
  // Both commands need a selected point, and at this moment there is none.
  EXPECT_FALSE(C().CanSetFirstPoint());
  EXPECT_FALSE(C().CanExtendCorner());
  Sel().AddPointSelection(0, 1);  // a corner of a quadratic contour
  EXPECT_TRUE(C().HasSelection());
  EXPECT_TRUE(C().CanSetFirstPoint());
  EXPECT_TRUE(C().CanExtendCorner());
  // These two count the whole glyph, twice four points and two contours, whatever is selected.
  EXPECT_EQ(C().NumberOfPoints(), 8);
  EXPECT_EQ(C().NumberOfContours(), 2);
}
