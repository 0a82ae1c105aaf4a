// The outline object of a layer: its cached boxes, counts and
// classification, the composite graph, decomposition and transforms.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <vector>

#include "foundation/classes.streams.h"
#include "geometry/outlinecontours.direction.h"
#include "outline/componentdepth.h"
#include "outline/layertesthelpers.h"
#include "outline/outlineelements.memberboxes.h"

using namespace qm;
using namespace qmtest;

namespace {

class OutlineBaseTest : public ::testing::Test {
 protected:
  TLayerFont F;
  TGlyphContainer* A = F.AddGlyph(QStringLiteral("a"));
  TGlyphContainer* B = F.AddGlyph(QStringLiteral("b"));
  TGlyphContainer* C = F.AddGlyph(QStringLiteral("c"));
  TOutlineBase& Outline(TGlyphContainer* g) { return F.Layer(g)->Outline(); }
};

// The box in a glyph record's header.
std::array<int, 4> RecordBox(const TMemoryStream& aRecord) {
  const QByteArray& b = aRecord.Bytes();
  if (b.size() < 10) return {};
  auto word = [&](int aAt) { return int(int16_t(uint16_t(uint8_t(b[aAt]) << 8 | uint8_t(b[aAt + 1])))); };
  return {word(2), word(4), word(6), word(8)};
}

// A box as a record's header holds it.
std::array<int, 4> WholeBox(const TDoubleRect& aBox) {
  return {int(std::floor(aBox.Left)), int(std::floor(aBox.Top)), int(std::ceil(aBox.Right)),
          int(std::ceil(aBox.Bottom))};
}

}  // namespace

TEST_F(OutlineBaseTest, BoxesFollowTheOutlineAndWaitWhileTheGlyphLoads) {
  TOutlineBase& o = Outline(A);
  AddRect(o.Elements(), 0, 0, 100, 100);
  EXPECT_TRUE(SameRect(o.BoundingBox(), {0, 0, 100, 100})) << RectText(o.BoundingBox());
  EXPECT_TRUE(SameRect(o.BoundingBoxInk(), {0, 0, 100, 100}));
  EXPECT_TRUE(SameRect(o.BoundingBoxOn(), {0, 0, 100, 100}));
  // Without decorations, masks or strokes the flattened boxes are the plain ones.
  EXPECT_TRUE(SameRect(o.BoundingBoxFlattened(), o.BoundingBox()));
  EXPECT_TRUE(SameRect(o.BoundingBoxInkFlattened(), o.BoundingBoxInk()));
  EXPECT_TRUE(SameRect(o.BoundingBoxRevSlantedFlattened(), o.BoundingBoxRevSlanted()));

  F.Font.BeginUpdate();
  A->ChangeStates({TGlyphContainerState::gsLoading}, {});
  AddRect(o.Elements(), 200, 0, 300, 50);
  EXPECT_TRUE(SameRect(o.BoundingBox(), {0, 0, 100, 100}));
  EXPECT_TRUE(SameRect(o.BoundingBoxInkFlattened(), {0, 0, 100, 100}));
  A->ChangeStates({}, {TGlyphContainerState::gsLoading});
  EXPECT_TRUE(SameRect(o.BoundingBox(), {0, 0, 300, 100}));
  EXPECT_TRUE(SameRect(o.BoundingBoxInkFlattened(), {0, 0, 300, 100}));
  F.Font.EndUpdate();

  // A curve's ink box is tighter than its control points.
  TOutlineBase& curve = Outline(B);
  AddQuadratic(curve.Elements(), {{0, 0}, {50, 100, false}, {100, 0}});
  EXPECT_TRUE(SameRect(curve.BoundingBox(), {0, 0, 100, 100}));
  EXPECT_TRUE(SameRect(curve.BoundingBoxInk(), {0, 0, 100, 50}));
}

TEST_F(OutlineBaseTest, AnOutlineWithoutLayerNeverRecomputesAndWoff2ForcesThePointBox) {
  TOutlineBase free(nullptr);
  AddRect(free.Elements(), 0, 0, 100, 100);
  EXPECT_TRUE(SameRect(free.BoundingBox(), {0, 0, 0, 0}));
  EXPECT_TRUE(free.BoundingBoxesOutdated());

  TOutlineBase& o = Outline(A);
  AddRect(o.Elements(), 10, 20, 30, 40);
  EXPECT_TRUE(SameRect(o.BoundingBoxInk(), {10, 20, 30, 40}));
  AddRect(o.Elements(), 0, 0, 500, 500);
  o.WOFF2ForceBoundingBox(1, 2, 3, 4);
  EXPECT_FALSE(o.BoundingBoxesOutdated());
  EXPECT_FALSE(o.FlattenedBoundingBoxesOutdated());
  EXPECT_TRUE(SameRect(o.BoundingBox(), {1, 2, 3, 4}));
  EXPECT_TRUE(SameRect(o.BoundingBoxFlattened(), {1, 2, 3, 4}));
  EXPECT_TRUE(SameRect(o.BoundingBoxInkFlattened(), {1, 2, 3, 4}));
  EXPECT_TRUE(SameRect(o.BoundingBoxOnFlattened(), {1, 2, 3, 4}));
  EXPECT_TRUE(SameRect(o.BoundingBoxRevSlantedFlattened(), {1, 2, 3, 4}));
  // The ink box keeps what it held.
  EXPECT_TRUE(SameRect(o.BoundingBoxInk(), {10, 20, 30, 40}));
}

// The flattened boxes are kept apart only while a stroke makes them differ:
// with the stroke gone they are the plain boxes again, and they follow the
// outline's next change either way.
TEST_F(OutlineBaseTest, FlattenedBoxesFollowAStrokeOnAndOff) {
  TOutlineBase& o = Outline(A);
  TOutlinePath* line = AddQuadratic(o.Elements(), {{0, 0}, {0, 100}}, false);
  TStrokeAttrs stroke;
  stroke.Width = 20;
  line->SetStrokeAttrs(stroke);
  EXPECT_TRUE(SameRect(o.BoundingBoxInk(), {0, 0, 0, 100})) << RectText(o.BoundingBoxInk());
  const TDoubleRect stroked = o.BoundingBoxInkFlattened();
  EXPECT_TRUE(SameRect(stroked, {-10, 0, 10, 100})) << RectText(stroked);
  EXPECT_TRUE(SameRect(o.BoundingBoxFlattened(), {-10, 0, 10, 100})) << RectText(o.BoundingBoxFlattened());

  line->SetStrokeAttrs(TStrokeAttrs{});
  EXPECT_TRUE(SameRect(o.BoundingBoxInkFlattened(), {0, 0, 0, 100})) << RectText(o.BoundingBoxInkFlattened());
  AddRect(o.Elements(), 200, 0, 300, 50);
  EXPECT_TRUE(SameRect(o.BoundingBoxInkFlattened(), {0, 0, 300, 100})) << RectText(o.BoundingBoxInkFlattened());
  EXPECT_TRUE(SameRect(o.BoundingBoxOnFlattened(), o.BoundingBoxOn()));
  EXPECT_TRUE(SameRect(o.BoundingBoxRevSlantedFlattened(), o.BoundingBoxRevSlanted()));

  line->SetStrokeAttrs(stroke);
  EXPECT_TRUE(SameRect(o.BoundingBoxInkFlattened(), {-10, 0, 300, 100})) << RectText(o.BoundingBoxInkFlattened());
  o.MoveOutline(5, 0);
  EXPECT_TRUE(SameRect(o.BoundingBoxInkFlattened(), {-5, 0, 305, 100})) << RectText(o.BoundingBoxInkFlattened());
  EXPECT_TRUE(SameRect(o.BoundingBoxInk(), {5, 0, 305, 100})) << RectText(o.BoundingBoxInk());
}

// The point box alone, as a glyph record's header takes it, is the point box
// of the decomposed outline: members placed by an offset are measured
// without the copy, the rest through it.
TEST_F(OutlineBaseTest, PointBoxAloneIsTheDecomposedPointBox) {
  auto glyph = [&](const char* aName, std::vector<std::array<double, 4>> aRects) {
    TGlyphContainer* g = F.AddGlyph(QString::fromLatin1(aName));
    for (const auto& r : aRects) AddRect(Outline(g).Elements(), r[0], r[1], r[2], r[3]);
    return g;
  };
  TGlyphContainer* base = glyph("base", {{10.25, -20.5, 110.75, 300.125}, {-3, 40, 5, 50}});
  TGlyphContainer* mark = glyph("mark", {{0, 600, 40.5, 700}});
  TGlyphContainer* hollow = glyph("hollow", {{0, 0, 10, 10}});
  Outline(hollow).Elements().AddPath(std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF));
  TGlyphContainer* middle = glyph("middle", {});
  AddComponent(Outline(middle).Elements(), base, 10, 20);
  AddComponent(Outline(middle).Elements(), mark, 33.5, -1.25);
  const struct {
    const char* Name;
    std::function<void(TOutlineElements&)> Build;
    TDoubleRect Box;
  } cases[] = {
      {"offset", [&](TOutlineElements& e) { AddComponent(e, base, 100.5, -7.25); }, {97.5, -27.75, 211.25, 292.875}},
      {"nested with a path",
       [&](TOutlineElements& e) {
         AddComponent(e, middle, 5.5, 0);
         AddRect(e, 500, 0, 501, 1);
       },
       {12.5, -0.5, 501, 698.75}},
      {"scaled", [&](TOutlineElements& e) { AddComponent(e, base, 0, 0)->Component().xScale = 0.5; },
       {-1.5, -20.5, 55.375, 300.125}},
      // A negative scale turns the smallest point into the largest.
      {"mirrored and moved", [&](TOutlineElements& e) { AddComponent(e, base, 7, 0)->Component().xScale = -1; },
       {-103.75, -20.5, 10, 300.125}},
      {"scaled inside a mirrored member",
       [&](TOutlineElements& e) {
         TGlyphContainer* scaled = glyph("scaled middle", {});
         TCompositeMember& inner = AddComponent(Outline(scaled).Elements(), base, 0, 0)->Component();
         inner.xScale = 0.5;
         inner.yScale = 2;
         AddComponent(e, scaled, 3, 4)->Component().yScale = -1;
       },
       {1.5, -596.25, 58.375, 45}},
      // x to y: the box of the points is not the moved box.
      {"skewed", [&](TOutlineElements& e) { AddComponent(e, base, 0, 0)->Component().scale01 = 0.5; },
       {-3, -15.375, 110.75, 355.5}},
      // The empty contour boxes at the origin, not at the offset.
      {"empty contour", [&](TOutlineElements& e) { AddComponent(e, hollow, 100, 100); }, {0, 0, 110, 110}},
      {"no glyph",
       [&](TOutlineElements& e) {
         e.AddComponent();
         AddComponent(e, mark, -10, 0);
       },
       {-10, 600, 30.5, 700}},
  };
  std::vector<TOutlineBase*> outlines;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TOutlineBase& o = Outline(F.AddGlyph(QString::fromLatin1(c.Name)));
    c.Build(o.Elements());
    outlines.push_back(&o);
    const TDoubleRect alone = o.PointBoundingBox();
    EXPECT_TRUE(o.BoundingBoxesOutdated());
    const TDoubleRect all = o.BoundingBox();
    EXPECT_TRUE(SameRect(alone, c.Box, 0)) << RectText(alone);
    EXPECT_TRUE(SameRect(all, c.Box, 0)) << RectText(all);
  }
  // Within a scope the members' boxes are kept: every case, asked twice, and
  // the header of its glyph record (whose box is asked for again) give the
  // same box, though the members serve several composites at other offsets
  // and scales, nested, or not at all (skewed).
  const TMemberBoxScope scope;
  for (int round = 0; round < 2; ++round)
    for (size_t i = 0; i < outlines.size(); ++i) {
      SCOPED_TRACE(cases[i].Name);
      TOutlineBase& o = *outlines[i];
      o.Changed();
      EXPECT_TRUE(SameRect(o.PointBoundingBox(), cases[i].Box, 0)) << RectText(o.PointBoundingBox());
      if (o.GlyphType() != TGlyphType::gtComposite) continue;
      TMemoryStream record;
      o.SaveToStreamTTF(record, false, false, false);
      EXPECT_EQ(RecordBox(record), WholeBox(cases[i].Box));
    }
}

// A simple record takes its header box from the points it writes, as the
// outline's point box has it: an empty contour boxes at the origin, and an
// outline whose boxes are current, or whose glyph is loading, keeps its own.
TEST_F(OutlineBaseTest, SimpleRecordsHeaderBoxIsTheOutlinesPointBox) {
  TOutlineBase& o = Outline(A);
  AddRect(o.Elements(), 10.5, 20, 30, 40.25);
  AddQuadratic(o.Elements(), {{-7.75, 100}, {50, 130.5, false}, {60, 90}});
  const auto header = [&] {
    TMemoryStream record;
    o.SaveToStreamTTF(record, false, false, false);
    return RecordBox(record);
  };
  EXPECT_TRUE(o.BoundingBoxesOutdated());
  EXPECT_EQ(header(), (std::array<int, 4>{-8, 20, 60, 131}));
  EXPECT_EQ(header(), WholeBox(o.PointBoundingBox()));

  o.Elements().AddPath(std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF));
  AddRect(o.Elements(), 200, 300, 210, 310);
  EXPECT_EQ(header(), (std::array<int, 4>{-8, 0, 210, 310}));
  EXPECT_EQ(header(), WholeBox(o.PointBoundingBox()));

  // Current boxes are taken as they are.
  o.WOFF2ForceBoundingBox(1, 2, 3, 4);
  EXPECT_EQ(header(), (std::array<int, 4>{1, 2, 3, 4}));

  // A loading glyph keeps the box it was read with.
  F.Font.BeginUpdate();
  A->ChangeStates({TGlyphContainerState::gsLoading}, {});
  AddRect(o.Elements(), -500, -500, -400, -400);
  EXPECT_EQ(header(), (std::array<int, 4>{1, 2, 3, 4}));
  A->ChangeStates({}, {TGlyphContainerState::gsLoading});
  F.Font.EndUpdate();
  EXPECT_EQ(header(), (std::array<int, 4>{-500, -500, 210, 310}));
}

TEST_F(OutlineBaseTest, ClassifiesCountsAndSummarises) {
  TOutlineBase& a = Outline(A);
  EXPECT_EQ(a.GlyphType(), TGlyphType::gtEmpty);
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_FALSE(a.HasOutlines());
  EXPECT_EQ(a.GetStatusGlyphInfoBasic(), QStringLiteral("Empty"));

  AddRect(a.Elements(), 0, 0, 100, 100);
  AddQuadratic(a.Elements(), {{0, 0}, {10, 10, false}, {20, 0}, {30, 10, false}, {40, 0}, {50, 10, false}, {60, 0}});
  EXPECT_EQ(a.GlyphType(), TGlyphType::gtSimple);
  EXPECT_EQ(a.GetStatusGlyphInfoBasic(), QStringLiteral("2 contours, 11 nodes"));

  TOutlineBase& b = Outline(B);
  AddComponent(b.Elements(), A);
  EXPECT_EQ(b.GlyphType(), TGlyphType::gtComposite);
  EXPECT_EQ(b.GetStatusGlyphInfoBasic(), QStringLiteral("1 component"));
  EXPECT_TRUE(b.HasOutlines());
  EXPECT_EQ(b.NumberOfComponentDepth(), 1);
  EXPECT_EQ(b.NumberOfCompositeContours(), 2);
  EXPECT_EQ(b.NumberOfCompositePoints(), 11);
  AddRect(b.Elements(), 0, 0, 10, 10);
  EXPECT_EQ(b.GlyphType(), TGlyphType::gtHybrid);
  EXPECT_TRUE(b.HasContours());
  EXPECT_TRUE(b.HasComposites());
  EXPECT_EQ(b.GetStatusGlyphInfoBasic(), QStringLiteral("1 component, 1 contour, 4 nodes"));

  TOutlineBase& c = Outline(C);
  AddComponent(c.Elements(), B);
  AddComponent(c.Elements(), B, 100);
  EXPECT_EQ(c.NumberOfComponentDepth(), 2);
  EXPECT_EQ(c.GetStatusGlyphInfoBasic(), QStringLiteral("2 components"));
  EXPECT_EQ(c.NumberOfCompositeContours(), 2 * (1 + 2));
  EXPECT_EQ(c.NumberOfCompositePoints(), 2 * (4 + 11));

  // A component of a glyph without outline gives nothing to draw.
  TGlyphContainer* empty = F.AddGlyph(QStringLiteral("e"));
  TGlyphContainer* d = F.AddGlyph(QStringLiteral("d"));
  AddComponent(Outline(d).Elements(), empty);
  EXPECT_FALSE(Outline(d).HasOutlines());
}

TEST_F(OutlineBaseTest, ValidationIsAllowedUpToTheLimitsInclusive) {
  TOutlineBase& a = Outline(A);
  for (int i = 0; i < 100; ++i) {
    std::vector<TPt> pts;
    for (int k = 0; k < 10; ++k) pts.push_back({double(k * 10), double(i * 10 + (k % 2))});
    AddQuadratic(a.Elements(), pts);
  }
  ASSERT_EQ(a.NumberOfPoints(), 1000);
  ASSERT_EQ(a.NumberOfContours(), 100);
  EXPECT_TRUE(a.AllowValidation());
  a.Elements().Items(0)->AsPath()->Contour().AddNewPointDouble(5, 5, true);
  EXPECT_FALSE(a.AllowValidation());

  TOutlineBase& b = Outline(B);
  for (int i = 0; i < 25; ++i) AddComponent(b.Elements(), C);
  EXPECT_TRUE(b.AllowValidation());
  AddComponent(b.Elements(), C);
  EXPECT_FALSE(b.AllowValidation());

  // Through the components: 1000 own points are within the limit, and the
  // composite count of a component's glyph counts as well.
  TOutlineBase& c = Outline(C);
  AddComponent(c.Elements(), A);
  EXPECT_FALSE(c.AllowValidation());
}

TEST_F(OutlineBaseTest, MembersThatWouldMakeACycleAreRefusedAndACycleCountsAsUse) {
  TOutlineBase& a = Outline(A);
  EXPECT_FALSE(a.AddGlyphMember(A));
  EXPECT_TRUE(a.Elements().IsEmpty());
  TOutlineBase& b = Outline(B);
  AddRect(b.Elements(), 0, 0, 10, 10);
  EXPECT_TRUE(a.AddGlyphMember(B));
  ASSERT_EQ(a.NumberOfComponentsElements(), 1);
  EXPECT_EQ(a.Elements().Items(0)->AsComponent()->Component().GlyphIndexOrg, B->GlyphIndex());
  // b may not take a: a uses b.
  EXPECT_FALSE(b.AddGlyphMember(A));
  EXPECT_EQ(b.NumberOfComponentsElements(), 0);

  // A cycle made behind the checks' back still ends every walk.
  AddComponent(b.Elements(), A);
  EXPECT_TRUE(a.UsesGlyph(C->GlyphIndex()));
  EXPECT_TRUE(b.UsesGlyph(A->GlyphIndex()));
  EXPECT_FALSE(a.State().Contains(TOutlineState::osRecursiveCheck));
  EXPECT_TRUE(a.HasOutlines());
  EXPECT_GE(a.NumberOfComponentDepth(), 1);
  EXPECT_GE(a.NumberOfCompositePoints(), 4);
  EXPECT_TRUE(A->UsesGlyph(B->GlyphIndex()));
  // The layer breaks such a cycle by clearing the outline.
  F.Layer(B)->FixCompositeRecursion();
  EXPECT_TRUE(b.Elements().IsEmpty());
}

// Sixty levels of glyphs, each two components of the one below, over an
// empty glyph: 2^60 roads lead down, and every walk over the members (use,
// depth, counts, outlines, decomposition) meets each glyph once, so each
// answers at once where following every road would never end.
TEST_F(OutlineBaseTest, WalksOverSharedMembersMeetEachGlyphOnce) {
  constexpr int kLevels = 60;
  std::vector<TGlyphContainer*> s{F.AddGlyph(QStringLiteral("s0"))};
  F.Layer(s[0]);
  for (int i = 1; i <= kLevels; ++i) {
    s.push_back(F.AddGlyph(QStringLiteral("s%1").arg(i)));
    AddComponent(Outline(s.back()).Elements(), s[size_t(i - 1)]);
    AddComponent(Outline(s.back()).Elements(), s[size_t(i - 1)], 1, 0);
  }
  TOutlineBase& top = Outline(s.back());
  EXPECT_FALSE(top.UsesGlyph(A->GlyphIndex()));
  EXPECT_TRUE(top.UsesGlyph(s[0]->GlyphIndex()));
  EXPECT_FALSE(s.back()->UsesGlyph(A->GlyphIndex()));
  EXPECT_FALSE(Outline(s[1]).UsesGlyph(s.back()->GlyphIndex()));
  EXPECT_EQ(top.NumberOfComponentDepth(), kLevels);
  EXPECT_EQ(top.NumberOfCompositePoints(), 0);
  EXPECT_EQ(top.NumberOfCompositeContours(), 0);
  EXPECT_FALSE(top.HasOutlines());
  TOutlineContours contours;
  top.ConvertToSimple(contours);
  EXPECT_EQ(contours.Count(), 0);
  EXPECT_TRUE(SameRect(top.Elements().CalcPointBounding(), TDoubleRect{}));
  EXPECT_TRUE(SameRect(top.BoundingBox(), TDoubleRect{}));
  EXPECT_EQ(ComponentDepth(*s.back()), kLevels);
  // A reference counts a point: the bound would cut this graph.
  EXPECT_GT(ComponentPoints(*s.back()), kMaxComponentPoints);
  // With a square below, the counts saturate.
  AddRect(Outline(s[0]).Elements(), 0, 0, 10, 10);
  EXPECT_EQ(top.NumberOfCompositePoints(), std::numeric_limits<int>::max());
  EXPECT_EQ(Outline(s[3]).NumberOfCompositePoints(), 4 * 8);
  EXPECT_TRUE(top.HasOutlines());
}

TEST_F(OutlineBaseTest, DecomposingKeepsOrDropsTheInstructionBytes) {
  TOutlineBase& a = Outline(A);
  AddRect(a.Elements(), 0, 0, 100, 100);
  TOutlineBase& b = Outline(B);
  AddComponent(b.Elements(), A, 10, 0);
  AddRect(b.Elements(), 0, 0, 5, 5);
  TMemoryStream bytes(QByteArray("\x01\x02\x03", 3));
  EXPECT_EQ(b.HintingDataCopyFrom(bytes, 0), 0);
  EXPECT_EQ(bytes.Position(), 0);
  EXPECT_EQ(b.HintingDataCopyFrom(bytes, 3), 3);
  EXPECT_EQ(b.SizeOfInstructions(), 3);

  TElementSelection none, out;
  b.Decompose(none, out);
  EXPECT_EQ(b.SizeOfInstructions(), 3);
  EXPECT_EQ(b.GlyphType(), TGlyphType::gtHybrid);

  TElementSelection first;
  first.AddSelection(0);
  b.Decompose(first, out);
  EXPECT_EQ(b.SizeOfInstructions(), 0);
  EXPECT_EQ(b.GlyphType(), TGlyphType::gtSimple);
  ASSERT_EQ(out.Count(), 1);
  EXPECT_EQ(out[0].ElementIndex, 0);
  EXPECT_TRUE(SameRect(b.BoundingBox(), {0, 0, 110, 100}));

  // DecomposeHybrids leaves a simple outline alone and decomposes a hybrid one.
  b.DecomposeHybrids();
  EXPECT_EQ(b.NumberOfContours(), 2);
  TOutlineBase& c = Outline(C);
  AddComponent(c.Elements(), A);
  AddRect(c.Elements(), 0, 0, 5, 5);
  c.DecomposeHybrids();
  EXPECT_EQ(c.GlyphType(), TGlyphType::gtSimple);
  EXPECT_EQ(c.NumberOfContours(), 2);
}

TEST_F(OutlineBaseTest, ConvertToSimpleTransformsReversesAndMasksFollowComponents) {
  TOutlineBase& a = Outline(A);
  AddRect(a.Elements(), 0, 0, 100, 100);
  const TContourDirection own = ContourDirection(a.Elements().Items(0)->AsPath()->Contour());
  TOutlineBase& b = Outline(B);
  TOutlineComponent* component = AddComponent(b.Elements(), A, 50, 0);
  component->Component().OppositeDirection = true;
  component->SetMask(true);

  TOutlineContours contours;
  TCM shift = MatrixIdentity();
  MatrixTranslate(shift, 0, 7);
  b.ConvertToSimple(contours, shift, false);
  ASSERT_EQ(contours.Count(), 1);
  EXPECT_TRUE(SameRect(contours[0].CalculateVisualBoundingBox(), {50, 7, 150, 107}));
  EXPECT_NE(ContourDirection(contours[0]), own);

  TOutlineContours twice;
  b.ConvertToSimple(twice, MatrixIdentity(), true);
  EXPECT_EQ(ContourDirection(twice[0]), own);

  TOutlineElements decomposed(nullptr);
  component->CopyDecomposed(decomposed);
  ASSERT_EQ(decomposed.Count(), 1);
  EXPECT_TRUE(decomposed.Items(0)->Mask());
  EXPECT_TRUE(SameRect(b.GlyphVisualBoundingBox(0), {50, 0, 150, 100}));
  EXPECT_TRUE(SameRect(b.ElementVisualBoundingBox(0), {50, 0, 150, 100}));
  EXPECT_THROW(b.GlyphVisualBoundingBox(1), EListError);
  EXPECT_THROW(b.ElementVisualBoundingBox(1), EListError);
}

TEST_F(OutlineBaseTest, FlatteningLeavesComponentsOfSimpleGlyphsAndTheNewListSignals) {
  TOutlineBase& a = Outline(A);
  AddRect(a.Elements(), 0, 0, 100, 100);
  TOutlineBase& b = Outline(B);
  AddComponent(b.Elements(), A, 10, 0);
  TOutlineBase& c = Outline(C);
  AddComponent(c.Elements(), B, 5, 0);
  AddRect(c.Elements(), 0, 0, 1, 1);

  b.FlattenComponents();
  EXPECT_EQ(b.Elements().Items(0)->AsComponent()->Component().offsetX, 10);

  c.FlattenComponents();
  ASSERT_EQ(c.Elements().Count(), 2);
  const TCompositeMember& m = c.Elements().Items(0)->AsComponent()->Component();
  EXPECT_EQ(m.Glyph(), A);
  EXPECT_EQ(m.offsetX, 15);
  EXPECT_EQ(c.NumberOfComponentDepth(), 1);
  EXPECT_TRUE(SameRect(c.BoundingBox(), {0, 0, 115, 100}));
  AddRect(c.Elements(), 0, 0, 200, 10);
  EXPECT_TRUE(c.BoundingBoxesOutdated());
  EXPECT_TRUE(SameRect(c.BoundingBox(), {0, 0, 200, 100}));
}

TEST_F(OutlineBaseTest, MovesScalesAndProbes) {
  TOutlineBase& a = Outline(A);
  AddRect(a.Elements(), 0, 0, 100, 100);
  AddRect(a.Elements(), 200, 0, 300, 100);
  a.MoveOutline(10, -5);
  EXPECT_TRUE(SameRect(a.BoundingBox(), {10, -5, 310, 95}));
  a.ScaleOutline(2);
  EXPECT_TRUE(SameRect(a.BoundingBox(), {20, -10, 620, 190}));

  TCoordinatePoint p{-1, -1};
  EXPECT_TRUE(a.HasPointOnOutlineMostLeft(50, p));
  EXPECT_NEAR(p.X, 20, 1e-6);
  EXPECT_TRUE(a.HasPointOnOutlineMostRight(50, p));
  EXPECT_NEAR(p.X, 620, 1e-6);
  const TCoordinatePoint before{-1, -1};
  p = before;
  EXPECT_FALSE(a.HasPointOnOutlineMostLeft(5000, p));
  EXPECT_EQ(p.X, before.X);
  EXPECT_TRUE(a.HasPointOnOutlineMostTop(100, p));
  EXPECT_NEAR(p.Y, 190, 1e-6);
}

TEST(OutlineBaseRealTest, FixtureGlyphsAsMasterLayersGiveTheFixtureBoxes) {
  TLayerFont f;
  for (const TFixtureGlyph& g : FixtureGlyphs()) {
    SCOPED_TRACE(g.Name.toStdString());
    TGlyphContainer* glyph = f.AddGlyph(g.Name);
    TOutlineBase& o = f.Layer(glyph)->Outline();
    for (const auto& points : g.Contours) o.Elements().AddPath(MakeFixtureContour(points));
    EXPECT_TRUE(SameRect(o.BoundingBox(), g.ControlBox, 1e-6)) << RectText(o.BoundingBox());
    // A stray one-point contour counts in the reference but draws no ink.
    const bool stray = std::any_of(g.Contours.begin(), g.Contours.end(), [](const auto& c) { return c.size() == 1; });
    if (stray)
      EXPECT_TRUE(g.TightBox.Contains(o.BoundingBoxInk()));
    else
      EXPECT_TRUE(SameRect(o.BoundingBoxInk(), g.TightBox, 1e-6)) << RectText(o.BoundingBoxInk());
    EXPECT_TRUE(SameRect(o.BoundingBoxInkFlattened(), o.BoundingBoxInk()));
  }
}
