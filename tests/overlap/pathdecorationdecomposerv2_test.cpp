/*
 * Hangs corner, cap and segment decorations on the nodes of a host glyph's paths, has the V2
 * decomposer turn them into outline points, and compares the points with hand-worked coordinates.
 * A test first builds the host path, then the decoration glyph with its anchors, and binds the two
 * through the node's id, so the path has to exist before the binding. A decoration that was placed
 * leaves the layer's list and one that could not be placed stays, so the list's count serves as a
 * second result. The stroke tests stand in for the expander: they capture or prepare the caps,
 * overwrite the contour with the expanded outline, and then bind or weave the caps again.
 */
#include <gtest/gtest.h>

#include "layout/featureset.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "geometry/outlinefixture.h"
#include "outline/layertesthelpers.h"
#include "outline/pathdecorations.h"
#include "overlap/pathdecorationdecomposerv2.h"
#include "overlap/pathdecorationdecomposerv3.h"
#include "overlap/strokeexpand.types.h"

using namespace qm;
using qmtest::TPt;

namespace {

using P = TCoordinatePoint;

// A font of one master with a host glyph and decoration glyphs whose
// anchors live in the font's feature set.
class DecorationFixture : public ::testing::Test {
 protected:
  TGlyphLayerMaster* Host() { return f.Layer(host); }
  // Looks the path up again at each call, so it also finds the contour after a decomposition or a
  // Clear. The element must be a path, not a component. gtest's ASSERT macros need a void
  // function, hence the EXPECT.
  TContour& HostContour(int aElement = 0) {
    TOutlinePath* path = nullptr;
    EXPECT_TRUE(Host()->Outline().Elements().ElementAsPath(aElement, path));
    return path->Contour();
  }
  // Contours without an entry in aClosed are open, so a plain piece needs no second list.
  TGlyphContainer* Decoration(const QString& aName, std::vector<std::vector<TPt>> aContours,
                              std::vector<bool> aClosed = {}) {
    TGlyphContainer* g = f.AddGlyph(aName);
    for (size_t i = 0; i < aContours.size(); ++i)
      qmtest::AddQuadratic(f.Layer(g)->Outline().Elements(), aContours[i], i < aClosed.size() ? aClosed[i] : false);
    return g;
  }
  // Puts anchor 0 of the named class on the glyph at the font's master. The coordinates are cast
  // to 16-bit integers, so a fraction would be cut off.
  void Anchor(TGlyphContainer* aGlyph, const QString& aName, double aX, double aY) {
    TOpenTypeFeatureSet& set = f.Font.FeatureSet();
    TAnchorClass* c = set.AnchorClasses().ForceClass(aName);
    TVarAnchorSet* anchorSet = set.Anchors().ForceAnchorSet(aGlyph, c, false);
    TOTGPOSAnchor* anchor = anchorSet->AnchorsLayers().ForceMaster(f.Master())->Anchors().ForceAnchor(0);
    anchor->XCoord = int16_t(aX);
    anchor->YCoord = int16_t(aY);
  }
  // aNode counts all points of the contour, off-curve ones included, at the moment of the call.
  // The decoration keeps the node's id instead of the index, because splicing in one piece shifts
  // the indexes of the points behind it.
  TPathDecoration* Decorate(TGlyphContainer* aGlyph, TPathDecorationType aType, int aNode, int aElement = 0,
                            double aScaleX = 1, double aScaleY = 1, int aOptions = 0) {
    TPathDecoration* d = Host()->PathDecorations().Add();
    d->DecorationType = aType;
    d->Glyph = aGlyph;
    d->NodeId = HostContour(aElement)[aNode]->NodeId();
    d->ScaleX = aScaleX;
    d->ScaleY = aScaleY;
    d->Options = aOptions;
    return d;
  }
  // Caps and segments are placed unrounded: equal within 1e-9.
  static void ExpectNear(const std::vector<P>& aActual, const std::vector<P>& aExpected) {
    // The size check comes first to keep the loop within both lists. Its failure ends this helper
    // but not the test that called it.
    ASSERT_EQ(aActual.size(), aExpected.size());
    for (size_t i = 0; i < aActual.size(); ++i) {
      EXPECT_NEAR(aActual[i].X, aExpected[i].X, 1e-9) << i;
      EXPECT_NEAR(aActual[i].Y, aExpected[i].Y, 1e-9) << i;
    }
  }
  // Coordinates alone: on-curve flags are dropped here, so a test that cares about them reads the
  // contour itself.
  std::vector<P> Points(const TContour& aContour) {
    std::vector<P> points;
    for (int i = 0; i < aContour.Count(); ++i) points.push_back(aContour[i]->Coordinate);
    return points;
  }

  // Must be declared before host, whose initializer already adds a glyph to this font.
  qmtest::TLayerFont f;
  TGlyphContainer* host = f.AddGlyph(QStringLiteral("host"));
};

// Clockwise square; the corner at (0, 100) turns from up to right.
void AddSquare(TOutlineElements& aElements) { qmtest::AddQuadratic(aElements, {{0, 0}, {0, 100}, {100, 100}, {100, 0}}); }

}  // namespace

TEST_F(DecorationFixture, CornersWithAnchorsAreSplicedAtTheirNodeAndMirroredOnesRunInReverse) {
  struct Case {
    double scaleX;
    std::vector<P> expected;
  };
  // Origin (0, 0), left (0, -20), right (20, 0): a chamfer from the incoming
  // to the outgoing leg; mirrored, the piece turns about the bisector.
  const Case cases[] = {
      {1, {{0, 0}, {0, 80}, {5, 88}, {20, 100}, {100, 100}, {100, 0}}},
      {-1, {{0, 0}, {0, 80}, {12, 95}, {20, 100}, {100, 100}, {100, 0}}},
  };
  // Unmirrored, the piece just moves with its origin to the node (0, 100): (5, -12) becomes (5,
  // 88). Mirrored, the bisector swaps the two legs, (x, y) becoming (-y, -x): (5, -12) gives (12,
  // -5) and so (12, 95), while left and right change places. Read backwards, the piece still runs
  // from the incoming leg to the outgoing one.
  for (const Case& c : cases) {
    Host()->Outline().Elements().Clear();
    Host()->PathDecorations().Clear();
    AddSquare(Host()->Outline().Elements());
    // The scale goes into the name, giving corner1 and corner-1: each case has a glyph and anchors
    // of its own.
    TGlyphContainer* corner =
        Decoration(QStringLiteral("corner%1").arg(int(c.scaleX)), {{{0, -20}, {5, -12, false}, {20, 0}}});
    Anchor(corner, QStringLiteral("origin"), 0, 0);
    Anchor(corner, QStringLiteral("left"), 0, -20);
    Anchor(corner, QStringLiteral("right"), 20, 0);
    Decorate(corner, TPathDecorationType::pdCorner, 1, 0, c.scaleX);
    TPathDecorationDecomposerV2::DecomposeLayer(*Host());
    EXPECT_EQ(Points(HostContour()), c.expected) << c.scaleX;
    EXPECT_TRUE(Host()->PathDecorations().IsEmpty());
    // The first piece point takes the node's flag; the others keep theirs,
    // reversed when mirrored.
    EXPECT_TRUE(HostContour()[1]->OnCurve);
    // The control point is the middle one of three, so it lands at index 2 in either direction.
    EXPECT_FALSE(HostContour()[2]->OnCurve);
  }
}

TEST_F(DecorationFixture, ACornerWithoutAnchorsIsPlacedByTheAnchorlessTransform) {
  AddSquare(Host()->Outline().Elements());
  const std::vector<TPt> piece = {{0, 12}, {4, 4, false}, {12, 0}};
  TGlyphContainer* corner = Decoration(QStringLiteral("corner"), {piece});
  Decorate(corner, TPathDecorationType::pdCorner, 1);
  TCornerV3Input input;
  for (const TPt& p : piece) {
    input.PieceNodes.push_back({p.X, p.Y});
    input.PieceOnCurve.push_back(p.On);
  }
  // The same three points as nodes 0, 1 and 2 of the square, with the corner at node 1. V3
  // computes from them directly what V2 has to find through the layer.
  input.HostPrev = {0, 0};
  input.HostTarget = {0, 100};
  input.HostNext = {100, 100};
  const auto expected = TPathDecorationDecomposerV3::ComputeCornerTransform(input);
  ASSERT_EQ(expected.size(), 3u);
  TPathDecorationDecomposerV2::DecomposeLayer(*Host());
  const TContour& contour = HostContour();
  ASSERT_EQ(contour.Count(), 6);
  // The piece takes indexes 1 to 3 in place of the one corner node, which makes 4 - 1 + 3 = 6
  // points.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(contour[1 + i]->Coordinate, expected[size_t(i)].Coordinate) << i;
}

// Only an origin: the piece's first and last points stand for left and
// right.
TEST_F(DecorationFixture, AMissingLeftOrRightIsThePiecesEnd) {
  std::vector<std::vector<P>> results;
  // The first run leaves left and right out, the second sets them on the piece's end points (-3,
  // -25) and (22, 2). The origin is the same in both.
  for (bool explicitEnds : {false, true}) {
    Host()->Outline().Elements().Clear();
    AddSquare(Host()->Outline().Elements());
    TGlyphContainer* corner =
        Decoration(QStringLiteral("c%1").arg(explicitEnds), {{{-3, -25}, {6, -9, false}, {22, 2}}});
    Anchor(corner, QStringLiteral("origin"), 2, 1);
    if (explicitEnds) {
      Anchor(corner, QStringLiteral("left"), -3, -25);
      Anchor(corner, QStringLiteral("right"), 22, 2);
    }
    Decorate(corner, TPathDecorationType::pdCorner, 1);
    TPathDecorationDecomposerV2::DecomposeLayer(*Host());
    results.push_back(Points(HostContour()));
  }
  EXPECT_EQ(results[0], results[1]);
  // Equal results would also come from two corners that were not placed, which leave 4 points. Six
  // show that the three-point piece replaced the node.
  EXPECT_EQ(results[0].size(), 6u);
}

TEST_F(DecorationFixture, CapsOnStrokedPathsBecomeClosedPaths) {
  TOutlinePath* path = qmtest::AddQuadratic(Host()->Outline().Elements(), {{0, 0}, {0, 100}}, false);
  TStrokeAttrs stroke;
  stroke.Width = 20;
  path->SetStrokeAttrs(stroke);
  path->SetMask(true);
  TGlyphContainer* cap =
      Decoration(QStringLiteral("cap"), {{{0, 0}, {10, -10}, {20, 0}}, {{5, 5}, {6, 6}, {7, 5}}}, {false, true});
  Decorate(cap, TPathDecorationType::pdCap, 0);

  TDecorationHitContoursV2 hits;
  // Has to run before the decomposition, which takes the decoration off the list. The counts below
  // check that computing the hits leaves the layer as it was.
  TPathDecorationDecomposerV2::ComputeHitContours(*Host(), hits);
  ASSERT_EQ(hits.Count(), 2);  // one per piece
  // The hit contour is still open like the piece it came from; the decomposed one is closed.
  EXPECT_FALSE(hits.Items(0).Contour->Closed());
  EXPECT_EQ(hits.Items(0).ContourIndex, 0);
  EXPECT_EQ(hits.Items(0).NodeIndex, 0);
  EXPECT_EQ(hits.Items(0).GlyphName, QStringLiteral("cap"));
  EXPECT_EQ(Host()->Outline().Elements().Count(), 1);
  EXPECT_EQ(Host()->PathDecorations().Count(), 1);

  TPathDecorationDecomposerV2::DecomposeLayer(*Host());
  TOutlineElements& elements = Host()->Outline().Elements();
  // The stroked path itself stays and each of the two pieces adds an element after it. The cap
  // spans 20, just the stroke's width, so its points move by -10 in x: (10, -10) goes to (0, -10).
  ASSERT_EQ(elements.Count(), 3);
  EXPECT_EQ(Points(HostContour()), (std::vector<P>{{0, 0}, {0, 100}}));
  // The stroke end from (-10, 0) to (10, 0) carries the cap's span.
  ExpectNear(Points(HostContour(1)), {{-10, 0}, {0, -10}, {10, 0}});
  // Both pieces take over the mask of the path they sit on.
  for (int i : {1, 2}) {
    EXPECT_TRUE(HostContour(i).Closed());
    EXPECT_TRUE(elements[i]->Mask());
  }
  EXPECT_TRUE(Host()->PathDecorations().IsEmpty());
}

// Without a stroke the cap replaces the end node and its neighbour; at the
// last node of an open path that neighbour is the point before it, and the
// path's first point stays.
TEST_F(DecorationFixture, CapsOnUnstrokedPathsReplaceTheEndAndItsNeighbour) {
  TGlyphContainer* cap = Decoration(QStringLiteral("cap"), {{{0, 0}, {5, 5, false}, {0, 10}}});
  Anchor(cap, QStringLiteral("node1"), 0, 0);
  Anchor(cap, QStringLiteral("node2"), 0, 10);
  struct Case {
    std::vector<TPt> path;
    int node;
    std::vector<P> expected;
  };
  // The anchors node1 and node2 are 10 apart, and the cap's three points take the place of two
  // path points. In the second case the path runs towards its end, so the cap goes in backwards.
  // In the third the neighbour is 30 away: a quarter turn, (x, y) to (y, -x), lays the cap along
  // the path, (5, 5) becoming (5, -5), and (30, 0) is replaced all the same.
  const Case cases[] = {
      {{{0, 0}, {0, 10}, {0, 100}}, 0, {{0, 0}, {5, 5}, {0, 10}, {0, 100}}},
      {{{0, 100}, {0, 10}, {0, 0}}, 2, {{0, 100}, {0, 10}, {5, 5}, {0, 0}}},
      // No neighbour at the span's length: turned onto the next point.
      {{{0, 0}, {30, 0}, {30, 100}}, 0, {{0, 0}, {5, -5}, {10, 0}, {30, 100}}},
  };
  for (const Case& c : cases) {
    Host()->Outline().Elements().Clear();
    qmtest::AddQuadratic(Host()->Outline().Elements(), c.path, false);
    Decorate(cap, TPathDecorationType::pdCap, c.node);
    TPathDecorationDecomposerV2::DecomposeLayer(*Host());
    ASSERT_EQ(Host()->Outline().Elements().Count(), 1);
    SCOPED_TRACE(c.node);
    ExpectNear(Points(HostContour()), c.expected);
    // The loop clears the elements but not the decorations, so this also makes sure that the next
    // case starts with an empty list.
    EXPECT_TRUE(Host()->PathDecorations().IsEmpty());
  }
}

TEST_F(DecorationFixture, SegmentsReplaceTheSegmentThatLeavesTheNode) {
  TGlyphContainer* segment = Decoration(QStringLiteral("wave"), {{{0, 0}, {50, 10, false}, {100, 0}}});
  Anchor(segment, QStringLiteral("origin"), 0, 0);
  Anchor(segment, QStringLiteral("width"), 100, 0);
  struct Case {
    std::vector<TPt> path;
    bool closed;
    std::vector<P> expected;
  };
  // The piece replaces the start node and the off-curve points behind it, while the segment's end
  // node stays. As the piece ends on that node, its coordinates come twice. On the vertical
  // segment the piece turns by 90 degrees: (50, 10) becomes (-10, 50).
  const Case cases[] = {
      // Twice the piece's width: scaled by 2, off-curve points dropped.
      {{{0, 0}, {50, 50, false}, {150, 50, false}, {200, 0}}, false, {{0, 0}, {100, 20}, {200, 0}, {200, 0}}},
      // Rotated onto a vertical segment.
      {{{0, 0}, {0, 100}}, false, {{0, 0}, {-10, 50}, {0, 100}, {0, 100}}},
      // The next on-curve point 0.0005 away: nothing.
      {{{0, 0}, {0.0005, 0}}, false, {{0, 0}, {0.0005, 0}}},
  };
  for (const Case& c : cases) {
    Host()->Outline().Elements().Clear();
    // Without this the count after the loop would not be that of the last case alone.
    Host()->PathDecorations().Clear();
    qmtest::AddQuadratic(Host()->Outline().Elements(), c.path, c.closed);
    Decorate(segment, TPathDecorationType::pdSegment, 0);
    TPathDecorationDecomposerV2::DecomposeLayer(*Host());
    ExpectNear(Points(HostContour()), c.expected);
  }
  // The one that gave nothing is still there.
  EXPECT_EQ(Host()->PathDecorations().Count(), 1);
}

// Decorations that cannot be placed stay where the user put them.
TEST_F(DecorationFixture, DecorationsThatCannotBePlacedStay) {
  AddSquare(Host()->Outline().Elements());
  TGlyphContainer* corner = Decoration(QStringLiteral("corner"), {{{0, 12}, {12, 0}}});
  // No contour is added to this glyph, so there is no piece to splice in.
  TGlyphContainer* empty = f.AddGlyph(QStringLiteral("empty"));
  f.Layer(empty);
  Decorate(corner, TPathDecorationType::pdCorner, 1);
  TPathDecoration* missing = Decorate(nullptr, TPathDecorationType::pdCorner, 2);
  missing->SetGlyphName(QStringLiteral("nowhere"));
  Decorate(empty, TPathDecorationType::pdCorner, 3);
  // The glyph is the one that can be placed at node 1, so what keeps this decoration in the list
  // is its type.
  Decorate(corner, TPathDecorationType::pdBrush, 0);
  // Gets a usable glyph but no node id, so nothing ties it to a point of the outline.
  TPathDecoration* unbound = Host()->PathDecorations().Add();
  unbound->Glyph = corner;
  TPathDecorationDecomposerV2::DecomposeLayer(*Host());
  // Five were added and the first was placed. The others keep their order, which puts the one with
  // the unknown glyph name at the front.
  ASSERT_EQ(Host()->PathDecorations().Count(), 4);
  EXPECT_EQ(Host()->PathDecorations().Items(0), missing);
  // The two-point corner replaced one node: 4 - 1 + 2.
  EXPECT_EQ(HostContour().Count(), 5);
}

TEST_F(DecorationFixture, DecomposeCornerAtPlacesOneCornerOnly) {
  AddSquare(Host()->Outline().Elements());
  TGlyphContainer* corner = Decoration(QStringLiteral("corner"), {{{0, 12}, {12, 0}}});
  TGlyphContainer* cap = Decoration(QStringLiteral("cap"), {{{0, 0}, {5, 5}}});
  Decorate(cap, TPathDecorationType::pdCap, 0);
  Decorate(corner, TPathDecorationType::pdCorner, 2);
  const std::vector<P> before = Points(HostContour());
  // The refused calls come first, while the node indexes are still those the decorations were
  // bound at.
  EXPECT_FALSE(TPathDecorationDecomposerV2::DecomposeCornerAt(*Host(), 0, 0));  // a cap
  EXPECT_FALSE(TPathDecorationDecomposerV2::DecomposeCornerAt(*Host(), 0, 1));  // nothing there
  EXPECT_EQ(Points(HostContour()), before);
  EXPECT_EQ(Host()->PathDecorations().Count(), 2);
  EXPECT_TRUE(TPathDecorationDecomposerV2::DecomposeCornerAt(*Host(), 0, 2));
  EXPECT_EQ(HostContour().Count(), 5);
  ASSERT_EQ(Host()->PathDecorations().Count(), 1);
  EXPECT_EQ(Host()->PathDecorations().Items(0)->DecorationType, TPathDecorationType::pdCap);
}

TEST_F(DecorationFixture, CapSidePoints) {
  struct Case {
    bool start;
    int pos;
    P s1, s2;
  };
  // E = (0, 0), t = (0, 1), width 20: o = (-20, 0).
  const Case cases[] = {
      {true, 0, {-10, 0}, {10, 0}},  {true, 1, {-20, 0}, {0, 0}},  {true, -1, {0, 0}, {20, 0}},
      {false, 1, {0, 0}, {20, 0}},   {false, -1, {-20, 0}, {0, 0}},
  };
  // Position 0 centres the span on E, giving E + o/2 and E - o/2. Position 1 at a start puts it on
  // the side of o, from E + o to E, and -1 on the other side, from E to E - o. At a path's end the
  // two sides swap, so end with 1 equals start with -1.
  for (const Case& c : cases) {
    P s1, s2;
    TPathDecorationDecomposerV2::ComputeCapSidePoints({0, 0}, {0, 1}, c.start, 20, 0, c.pos, s1, s2);
    EXPECT_EQ(s1, c.s1) << c.start << c.pos;
    EXPECT_EQ(s2, c.s2) << c.start << c.pos;
  }
  P s1, s2;
  // The tangent now points right, so the span stands upright. It measures 8, the fifth argument,
  // and not 20, the fourth: 4 to either side of E.
  TPathDecorationDecomposerV2::ComputeCapSidePoints({0, 0}, {1, 0}, true, 20, 8, 0, s1, s2);
  EXPECT_EQ(s1, (P{0, 4}));
  EXPECT_EQ(s2, (P{0, -4}));
}

// A cap on a stroked path follows its stroke end into the expanded outline.
TEST_F(DecorationFixture, CapsAreBoundAgainAfterExpansion) {
  TOutlinePath* path = qmtest::AddQuadratic(Host()->Outline().Elements(), {{0, 0}, {0, 100}}, false);
  TStrokeAttrs stroke;
  stroke.Width = 20;
  path->SetStrokeAttrs(stroke);
  TGlyphContainer* cap = Decoration(QStringLiteral("cap"), {{{0, 0}, {10, -10}, {20, 0}}});
  TPathDecoration* d = Decorate(cap, TPathDecorationType::pdCap, 0);
  // Captured while the centre line still has its end node (0, 0), which is no longer in the
  // contour once the expanded outline is assigned.
  const std::vector<TCapReindexInfo> info = TPathDecorationDecomposerV2::CaptureCapsForReindex(*Host());
  ASSERT_EQ(info.size(), 1u);
  EXPECT_TRUE(info[0].IsStart);
  // The expanded outline of the stroke, as the expander leaves it.
  path->Contour().Assign(*qmtest::Quadratic({{-10, 0}, {-10, 100}, {10, 100}, {10.2, -0.3}}));
  // The sides of the stroke's start are (-10, 0) and (10, 0). The first is in the outline exactly,
  // the second only as (10.2, -0.3), about 0.36 away; the cap must end up on the first.
  TPathDecorationDecomposerV2::UpdateCapIndicesAfterExpansion(*Host(), info);
  EXPECT_EQ(d->NodeId, path->Contour()[0]->NodeId());
}

TEST_F(DecorationFixture, WovenCapsReplaceTheButtCorners) {
  TOutlinePath* path = qmtest::AddQuadratic(Host()->Outline().Elements(), {{0, 0}, {0, 100}}, false);
  TStrokeAttrs stroke;
  stroke.Width = 20;
  stroke.CapStart = TCapKind::ckRound;
  path->SetStrokeAttrs(stroke);
  TGlyphContainer* cap = Decoration(QStringLiteral("cap"), {{{0, 0}, {10, -10}, {20, 0}}});
  Decorate(cap, TPathDecorationType::pdCap, 0);
  // Has to come before the expansion: the round start is set to butt, so that the outline ends in
  // two plain corners the cap can replace. The decoration moves from the layer's list into the
  // context, which carries it over to the weaving.
  std::vector<TCapWeaveContext> contexts = TPathDecorationDecomposerV2::PrepareLayerForStrokeExpansion(*Host());
  ASSERT_EQ(contexts.size(), 1u);
  EXPECT_EQ(path->StrokeAttrs().CapStart, TCapKind::ckButt);
  EXPECT_TRUE(Host()->PathDecorations().IsEmpty());
  ASSERT_NE(contexts[0].Decoration, nullptr);
  EXPECT_EQ(contexts[0].Decoration->Glyph, cap);

  path->Contour().Assign(*qmtest::Quadratic({{-10, 0}, {-10, 100}, {10, 100}, {10, 0}}));
  TPathDecorationDecomposerV2::WeaveStrokedCaps(*Host(), contexts);
  const std::vector<P> woven = Points(path->Contour());
  // The two butt corners give way to the cap's three points, which start
  // at the nearer corner.
  ASSERT_EQ(woven.size(), 5u);
  // The butt corners are the outline's first and last points, on either side of where the closed
  // contour wraps round. With both gone the list begins at (-10, 100), and the cap enters at (10,
  // 0), which follows (10, 100).
  EXPECT_EQ(woven[0], (P{-10, 100}));
  EXPECT_EQ(woven[1], (P{10, 100}));
  EXPECT_EQ(woven[2], (P{10, 0}));
  EXPECT_TRUE(path->Contour().Closed());
  // Comes last, because the weaving still needs the decorations the contexts hold.
  TPathDecorationDecomposerV2::FreeCapWeaveContexts(contexts);
  EXPECT_TRUE(contexts.empty());
}

// Real outlines: a corner piece on every on-curve node of a few dozen glyphs.
TEST_F(DecorationFixture, CornersOnRealOutlinesGiveClosedWholeContours) {
  TGlyphContainer* corner = Decoration(QStringLiteral("corner"), {{{0, 14}, {3, 3, false}, {14, 0}}});
  const auto& glyphs = qmtest::FixtureGlyphs();
  int placed = 0;
  for (size_t g = 0; g < glyphs.size() && g < 40; ++g) {
    SCOPED_TRACE(glyphs[g].Name.toStdString());
    Host()->Outline().Elements().Clear();
    // Corners that could not be placed on the previous glyph are still in the list and would spoil
    // the count.
    Host()->PathDecorations().Clear();
    for (const auto& points : glyphs[g].Contours)
      Host()->Outline().Elements().AddPath(qmtest::MakeFixtureContour(points));
    int decorations = 0;
    for (int e = 0; e < Host()->Outline().Elements().Count(); ++e)
      for (int n = 0; n < HostContour(e).Count(); ++n)
        if (HostContour(e)[n]->OnCurve) {
          // All corners are bound before the one decomposition, so n still counts the original
          // points here. The options run through 0, 1 and 2 along each contour.
          Decorate(corner, TPathDecorationType::pdCorner, n, e, 1, 1, n % 3);
          ++decorations;
        }
    TPathDecorationDecomposerV2::DecomposeLayer(*Host());
    // What has left the list was placed.
    placed += decorations - Host()->PathDecorations().Count();
    for (int e = 0; e < Host()->Outline().Elements().Count(); ++e) {
      const TContour& contour = HostContour(e);
      EXPECT_TRUE(contour.Closed());
      for (int n = 0; n < contour.Count(); ++n) {
        // Corner points come out on whole coordinates, unlike caps and segments. The check covers
        // the untouched points of the outline as well.
        EXPECT_EQ(contour[n]->Coordinate.X, std::round(contour[n]->Coordinate.X));
        EXPECT_EQ(contour[n]->Coordinate.Y, std::round(contour[n]->Coordinate.Y));
      }
    }
  }
  // Keeps the test from passing when hardly any corner was placed.
  EXPECT_GT(placed, 100);
}

// A corner placed at a master takes the anchors its glyph shows there: where
// that master's anchors were all deleted, or the master is disabled, they
// come from the other masters. So it sits as a glyph whose anchors at that
// master are those the others give (halfway between masters at 0 and 2).
TEST(DecorationAnchorsAtAMaster, AreTheAnchorsTheGlyphShowsThere) {
  enum class TState { Deleted, Disabled };
  for (const TState state : {TState::Deleted, TState::Disabled}) {
    SCOPED_TRACE(state == TState::Deleted ? "deleted anchors" : "disabled master");
    // A new font for each state, so a disabled master or deleted anchor does not carry over, and
    // the glyph names can be used again.
    qmtest::TLayerFont f(1000, 3);
    TOpenTypeFeatureSet& set = f.Font.FeatureSet();
    // Returns the anchor for the caller to change. Asked again for the same glyph, name and
    // master, it reaches the anchor set up earlier, which is how the deletion below works.
    auto anchorAt = [&](TGlyphContainer* aGlyph, const QString& aName, int aMaster) {
      TAnchorClass* c = set.AnchorClasses().ForceClass(aName);
      TVarAnchorSet* anchorSet = set.Anchors().ForceAnchorSet(aGlyph, c, false);
      return anchorSet->AnchorsLayers().ForceMaster(f.Master(aMaster))->Anchors().ForceAnchor(0);
    };
    // Left (0, -20) and right (20, 0); the origin at (0, y) of each master.
    auto corner = [&](const QString& aName, const std::array<int, 3>& aOriginY) {
      TGlyphContainer* g = f.AddGlyph(aName);
      for (int m = 0; m < 3; ++m) {
        qmtest::AddQuadratic(f.Layer(g, m)->Outline().Elements(), {{0, -20}, {5, -12, false}, {20, 0}}, false);
        anchorAt(g, QStringLiteral("origin"), m)->YCoord = int16_t(aOriginY[size_t(m)]);
        anchorAt(g, QStringLiteral("left"), m)->YCoord = -20;
        anchorAt(g, QStringLiteral("right"), m)->XCoord = 20;
      }
      return g;
    };
    // The -16 at the middle master is what must not be used: masters 0 and 2 give (0 - 10) / 2 =
    // -5, the value the second glyph has there. With the master disabled that glyph's own -5 does
    // not count either, but its other masters give -5 again.
    TGlyphContainer* shown = corner(QStringLiteral("shown"), {0, -16, -10});
    TGlyphContainer* expected = corner(QStringLiteral("expected"), {0, -5, -10});
    TGlyphContainer* still = corner(QStringLiteral("still"), {0, 0, 0});
    if (state == TState::Deleted) {
      // All three are marked, because the other masters step in where none of the master's anchors
      // is left.
      for (const QString& name : {QStringLiteral("origin"), QStringLiteral("left"), QStringLiteral("right")})
        anchorAt(shown, name, 1)->IsNULL = true;
    } else {
      f.Master(1)->SetEnabled(false);
    }
    // Places the corner on node 1 of a square at the middle master and returns the resulting
    // points. Each corner gets a host glyph named after it, so the runs do not share an outline.
    auto placed = [&](TGlyphContainer* aCorner) {
      TGlyphContainer* host = f.AddGlyph(QStringLiteral("host_") + aCorner->Name());
      TGlyphLayerMaster* layer = f.Layer(host, 1);
      AddSquare(layer->Outline().Elements());
      TOutlinePath* path = nullptr;
      EXPECT_TRUE(layer->Outline().Elements().ElementAsPath(0, path));
      TPathDecoration* d = layer->PathDecorations().Add();
      d->DecorationType = TPathDecorationType::pdCorner;
      d->Glyph = aCorner;
      d->NodeId = path->Contour()[1]->NodeId();
      TPathDecorationDecomposerV2::DecomposeLayer(*layer);
      EXPECT_TRUE(layer->PathDecorations().IsEmpty());
      std::vector<P> points;
      for (int i = 0; i < path->Contour().Count(); ++i) points.push_back(path->Contour()[i]->Coordinate);
      return points;
    };
    const std::vector<P> want = placed(expected);
    // Six points show that the corner was spliced in; two untouched squares would compare equal as
    // well.
    EXPECT_EQ(want.size(), 6u);
    EXPECT_NE(want, placed(still));  // the origin at that master moves the piece
    EXPECT_EQ(placed(shown), want);
  }
}
