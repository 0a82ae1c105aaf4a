/*
 * Checks which parts of a glyph layer are selected, in which mode, and the bounding boxes and
 * control point worked out from that. TTestLayer plays the layer: TGlyphLayerSelection keeps the
 * element, point and contour selections itself but reaches the anchor and colour glyph selections,
 * the outline elements and the draw mode through this owner. TSelectionBoundingBoxes reads both
 * the owner and the selection and keeps its results, so after a selection change Invalidate() has
 * to come before the next read. The tests declare the owner first, because the objects built on it
 * are given its address.
 */
#include <gtest/gtest.h>

#include <map>

#include "outline/glyphlayerselection.h"
#include "outline/outlinetesthelpers.h"
#include "support/testsupport.h"

using namespace qm;
using namespace qmtest;

namespace {

class TTestLayer : public ILayerSelectionOwner {
 public:
  TOutlineElements Elements{nullptr};
  TAnchorSelection Anchors;
  TElementSelection Colors;
  // Supplies both the colour layer count and the ink boxes. Keys may leave gaps: with 0 and 2 the
  // count is 2, index 2 has a box and index 1 has none.
  std::map<int, TDoubleRect> ColorBoxes;
  TGlyphDrawMode Mode = TGlyphDrawMode::gdmMonochrome;
  int Resets = 0;

  TOutlineElements& SelectionElements() override { return Elements; }
  TAnchorSelection& GlyphAnchorSelection() override { return Anchors; }
  TElementSelection& GlyphColorGlyphSelection() override { return Colors; }
  int GlyphColorLayerCount() override { return static_cast<int>(ColorBoxes.size()); }
  bool GlyphColorLayerInkBox(int aIndex, TDoubleRect& aBox) override {
    const auto it = ColorBoxes.find(aIndex);
    if (it == ColorBoxes.end()) return false;
    aBox = it->second;
    return true;
  }
  TGlyphDrawMode GlyphDrawModeNormalized() override { return Mode; }
  void ResetControlPointContours() override { ++Resets; }
};

using qmtest::Indexes;
using Ints = std::vector<int>;

}  // namespace

TEST(GlyphLayerSelection, ModeIsDecidedFromTheGlyphOnFirstRead) {
  struct Case {
    TGlyphDrawMode Draw;
    TElementSelectionMode Mode;
  };
  for (const Case& c : std::vector<Case>{{TGlyphDrawMode::gdmMonochrome, TElementSelectionMode::smElement},
                                         {TGlyphDrawMode::gdmColorCOLR, TElementSelectionMode::smColorCOLR},
                                         {TGlyphDrawMode::gdmColorSVG, TElementSelectionMode::smColorSVG}}) {
    TTestLayer layer;
    layer.Mode = c.Draw;
    TGlyphLayerSelection s(&layer);
    EXPECT_EQ(s.SelectionModeForw(), c.Mode);
    layer.Mode = TGlyphDrawMode::gdmMonochrome;  // kept once decided
    EXPECT_EQ(s.SelectionModeForw(), c.Mode);
  }
}

TEST(GlyphLayerSelection, UserSelectorFromModeAndSubMode) {
  TTestLayer layer;
  TGlyphLayerSelection s(&layer);
  EXPECT_EQ(s.UserSelector(), TUserSelector::usResize);  // decides smElement
  s.SetContourSelectionModeForw(TContourSelectionMode::csmRotateAndSkew);
  EXPECT_EQ(s.UserSelector(), TUserSelector::usRotateAndSkew);
  // Elements and points have separate sub modes, so the rotate and skew set for contours doesn't
  // carry over and the point mode starts at move.
  s.SetSelectionModeForw(TElementSelectionMode::smPoint);
  EXPECT_EQ(s.UserSelector(), TUserSelector::usMove);
  s.SetPointSelectionMode(TPointSelectionMode::psmResize);
  EXPECT_EQ(s.UserSelector(), TUserSelector::usResize);
  s.SetPointSelectionMode(TPointSelectionMode::psmRotateAndSkew);
  EXPECT_EQ(s.UserSelector(), TUserSelector::usRotateAndSkew);
  s.SetSelectionModeForw(TElementSelectionMode::smColorCOLR);
  EXPECT_EQ(s.UserSelector(), TUserSelector::usNone);
  // A mode byte from a stream outside the enumeration.
  s.SetSelectionModeForw(TElementSelectionMode::smPoint);
  TMemoryStream odd(Bytes({7, 0, 0, 0, 0}));
  s.PointSelection().LoadFromStream(odd);
  EXPECT_EQ(s.UserSelector(), TUserSelector::usNone);
}

TEST(GlyphLayerSelection, ChangesRaiseOnChangeAndContourChangesResetTheControlPoints) {
  TTestLayer layer;
  int changes = 0;
  {
    // The inner block destroys the selection while the counter and the layer still exist, so
    // changes raised by the destructor would be counted.
    TGlyphLayerSelection s(&layer);
    s.SetOnChange([&](TGlyphLayerSelection* aSender) {
      EXPECT_EQ(aSender, &s);
      ++changes;
    });
    s.AddElementSelection(1);
    s.AddPointSelection(0, 0);
    s.AddPointSelection(0, 0);  // nothing new
    EXPECT_EQ(changes, 2);
    s.AddContourSelection(3);
    EXPECT_EQ(changes, 3);
    // One reset in all: the element and point additions before this raised OnChange but didn't
    // reset the control points.
    EXPECT_EQ(layer.Resets, 1);
    s.ElementSelection().SortByIndex();
    s.SetPointSelectionMode(TPointSelectionMode::psmMove);  // the same value
    EXPECT_EQ(changes, 3);
    s.SetPointSelectionMode(TPointSelectionMode::psmResize);
    EXPECT_EQ(changes, 4);
    // The glyph's selections raise nothing here.
    s.AddColorGlyphSelection(2);
    s.AnchorSelection().AddSelection(1, true, 0);
    EXPECT_EQ(changes, 4);
    s.SetSelectionModeForw(TElementSelectionMode::smPoint);
    // Clear() puts the point and contour sub modes back to move and resize but keeps the selection
    // mode, and it empties the colour and anchor selections held by the owner too.
    const int before = changes;
    s.Clear();
    EXPECT_GT(changes, before);  // the emptied items
    EXPECT_EQ(s.GetPointSelectionMode(), TPointSelectionMode::psmMove);
    EXPECT_EQ(s.ContourSelectionModeForw(), TContourSelectionMode::csmResize);
    EXPECT_EQ(s.SelectionModeForw(), TElementSelectionMode::smPoint);
    EXPECT_TRUE(layer.Colors.IsEmpty());
    EXPECT_TRUE(layer.Anchors.IsEmpty());
    s.AddElementSelection(4);
    changes = 0;
  }
  EXPECT_EQ(changes, 0);  // freeing raises nothing
}

TEST(GlyphLayerSelection, AssignLeavesContourAndAnchorSelections) {
  TTestLayer a, b;
  // Two owners are needed because colour glyph selections live in the owner: Assign() has to bring
  // index 1 from a.Colors to b.Colors, while b.Anchors keeps its own entry.
  TGlyphLayerSelection source(&a), target(&b);
  source.AddElementSelection(2);
  source.AddPointSelection(1, 4);
  source.SetPointSelectionMode(TPointSelectionMode::psmRotateAndSkew);
  source.SetSelectionModeForw(TElementSelectionMode::smPoint);
  source.AddColorGlyphSelection(1);
  source.AddContourSelection(9);
  target.AddContourSelection(5);
  b.Anchors.AddSelection(3, false, 0);
  target.Assign(source);
  EXPECT_EQ(Indexes(target.ElementSelection()), (Ints{2}));
  EXPECT_TRUE(target.PointSelectionExists(1, 4));
  EXPECT_EQ(target.GetPointSelectionMode(), TPointSelectionMode::psmRotateAndSkew);
  EXPECT_EQ(target.SelectionModeForw(), TElementSelectionMode::smPoint);
  EXPECT_TRUE(target.ColorGlyphSelectionExists(1));
  EXPECT_TRUE(target.ContourSelectionExists(5));
  EXPECT_FALSE(target.ContourSelectionExists(9));
  EXPECT_EQ(b.Anchors.Count(), 1);
}

TEST(GlyphLayerSelection, WholeLayerOperations) {
  TTestLayer layer;
  // Elements 0 and 2 are components, 1 is a path of two points and 3 a path of three, so there are
  // five points in all.
  layer.Elements.AddComponent();
  AddQuadratic(layer.Elements, {{0, 0}, {10, 0}});
  layer.Elements.AddComponent();
  AddQuadratic(layer.Elements, {{0, 0}, {10, 0}, {10, 10}});
  TGlyphLayerSelection s(&layer);
  s.SelectAllElements();
  EXPECT_EQ(Indexes(s.ElementSelection()), (Ints{0, 1, 2, 3}));
  s.SelectAllContours();
  EXPECT_EQ(Indexes(s.ElementSelection()), (Ints{1, 3}));
  s.InvertAllElements();
  EXPECT_EQ(Indexes(s.ElementSelection()), (Ints{0, 2}));
  s.AddPointSelection(9, 9);
  s.SelectAllPoints();  // adds without emptying first
  EXPECT_EQ(s.PointSelection().Count(), 6);
  // Of the six entries, removing (3, 1) leaves (9, 9) and four real points. Inverting runs over
  // the five points of the outline: the four go, (3, 1) comes back, and (9, 9) stays because no
  // element 9 is there to toggle it.
  s.RemovePointSelection(3, 1);
  s.InvertAllPoints();
  EXPECT_EQ(s.PointSelection().Count(), 2);
  EXPECT_TRUE(s.PointSelectionExists(9, 9));
  EXPECT_TRUE(s.PointSelectionExists(3, 1));
  s.SelectFirstElement();
  EXPECT_EQ(Indexes(s.ElementSelection()), (Ints{0}));
  s.SelectFirstContour();
  EXPECT_EQ(Indexes(s.ElementSelection()), (Ints{1}));
  s.SelectFirstComponent();
  EXPECT_EQ(Indexes(s.ElementSelection()), (Ints{0}));
  s.SelectFirstPoint();
  EXPECT_EQ(s.PointSelection().Count(), 1);
  EXPECT_TRUE(s.PointSelectionExists(1, 0));

  layer.ColorBoxes = {{0, {}}, {1, {}}, {2, {}}};
  s.AddColorGlyphSelection(1);
  s.InvertAllColorGlyphs();
  EXPECT_EQ(Indexes(layer.Colors), (Ints{0, 2}));
  s.SelectAllColorGlyphs();
  // The entries keep the order they were added in: 0 and 2 from the inversion, then the missing 1.
  EXPECT_EQ(Indexes(layer.Colors), (Ints{0, 2, 1}));

  // A first path without points selects nothing, even when a later one has points.
  TTestLayer empty;
  empty.Elements.AddPath(TBezierCurve::bcQuadraticTTF);
  AddQuadratic(empty.Elements, {{0, 0}});
  TGlyphLayerSelection e(&empty);
  e.SelectFirstPoint();
  EXPECT_TRUE(e.PointSelection().IsEmpty());
}

TEST(GlyphLayerSelection, AllContoursSelected) {
  TTestLayer layer;
  TGlyphLayerSelection s(&layer);
  EXPECT_TRUE(s.AllContoursSelected());  // no elements
  layer.Elements.AddComponent();
  EXPECT_TRUE(s.AllContoursSelected());  // only an unselected component
  AddQuadratic(layer.Elements, SquarePoints(0, 0, 1, 1));
  EXPECT_FALSE(s.AllContoursSelected());
  s.AddElementSelection(1);
  s.AddElementSelection(7);  // names nothing
  EXPECT_TRUE(s.AllContoursSelected());
  EXPECT_TRUE(layer.Elements[1]->GetSelected());  // the flags stay
  // The selection has to be exactly the paths: a selected component turns the answer to false even
  // though the contour is still selected.
  s.AddElementSelection(0);
  EXPECT_FALSE(s.AllContoursSelected());
}

TEST(SelectionBoundingBoxes, BoxesOfValidEntriesOnly) {
  TTestLayer layer;
  AddQuadratic(layer.Elements, SquarePoints(0, 0, 100, 50));
  AddQuadratic(layer.Elements, SquarePoints(200, -10, 210, 0));
  TGlyphLayerSelection s(&layer);
  TSelectionBoundingBoxes boxes(&layer, &s);
  s.AddElementSelection(5);
  s.AddPointSelection(0, 9);
  EXPECT_EQ(boxes.Elements(), (TDoubleRect{0, 0, 0, 0}));
  EXPECT_EQ(boxes.Point(), (TDoubleRect{0, 0, 0, 0}));
  s.AddElementSelection(1);
  s.AddElementSelection(0);
  s.AddPointSelection(0, 2);
  // Still the old boxes until invalidated.
  EXPECT_EQ(boxes.Elements(), (TDoubleRect{0, 0, 0, 0}));
  boxes.Invalidate();
  // This is the union of (0, 0, 100, 50) and (200, -10, 210, 0); the entry for element 5 adds
  // nothing. Rectangles list left, lowest y, right, highest y.
  EXPECT_EQ(boxes.Elements(), (TDoubleRect{0, -10, 210, 50}));
  EXPECT_EQ(boxes.Point(), (TDoubleRect{100, 50, 100, 50}));  // one point: zero size
  s.AddPointSelection(1, 0);
  boxes.Invalidate();
  EXPECT_EQ(boxes.Point(), (TDoubleRect{100, -10, 200, 50}));
  // y runs up, so the top is the larger value: the left top corner pairs x 100 with y 50.
  EXPECT_EQ(boxes.PointCorner(TCornerKind::ckLeftTop), (TCoordinatePoint{100, 50}));
  EXPECT_EQ(boxes.ElementCorner(TCornerKind::ckRightBottom), (TCoordinatePoint{210, -10}));

  layer.ColorBoxes = {{0, {0, 0, 10, 10}}, {2, {-5, 5, 5, 20}}};
  s.AddColorGlyphSelection(2);
  // Index 1 has no ink box and is skipped; the other two give min(0, -5), min(0, 5), max(10, 5)
  // and max(10, 20).
  s.AddColorGlyphSelection(1);
  s.AddColorGlyphSelection(0);
  boxes.Invalidate();
  EXPECT_EQ(boxes.ColorGlyph(), (TDoubleRect{-5, 0, 10, 20}));
}

TEST(SelectionBoundingBoxes, ControlPoint) {
  TTestLayer layer;
  AddQuadratic(layer.Elements, SquarePoints(0, 0, 100, 50));
  TGlyphLayerSelection s(&layer);
  TSelectionBoundingBoxes boxes(&layer, &s);
  int changes = 0;
  boxes.SetOnChange([&](TSelectionBoundingBoxes*) { ++changes; });
  EXPECT_EQ(boxes.ControlPoint(), (TCoordinatePoint{0, 0}));
  boxes.SetControlPoint({0, 0});
  EXPECT_EQ(changes, 0);
  boxes.SetControlPoint({3, 4});
  EXPECT_EQ(changes, 1);
  s.AddElementSelection(0);
  s.AddPointSelection(0, 1);
  boxes.Invalidate();
  EXPECT_EQ(boxes.ControlPoint(), (TCoordinatePoint{3, 4}));  // only written or recentred
  // The reset asks for the centre of the selected elements: ((0 + 100) / 2, (0 + 50) / 2) = (50,
  // 25). Reset and read together raise one change.
  boxes.ResetControlPointContour();
  EXPECT_EQ(boxes.ControlPoint(), (TCoordinatePoint{50, 25}));
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(boxes.ControlPoint(), (TCoordinatePoint{50, 25}));  // recentred once
  // The same for points: one selected point has a box of zero size, so its centre is the point
  // itself.
  boxes.ResetControlPointPoint();
  EXPECT_EQ(boxes.ControlPoint(), (TCoordinatePoint{0, 50}));
  boxes.Invalidate();
  EXPECT_EQ(boxes.ControlPoint(), (TCoordinatePoint{0, 50}));
}
