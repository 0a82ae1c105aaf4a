/*
 * Builds a small variable font with one glyph and checks how master layers become variation
 * headers, and how those headers turn the default layer into the outline, width and components at
 * another location. Tests add masters through the fixture, then read the headers or have the glyph
 * fill a fresh layer at a tuple. The glyph's layers hold on to the interpolator between requests,
 * so a test that changes layers or masters after the first request invalidates it before asking
 * again. The advance-width test builds its own interpolators and prepares them itself.
 */
#include <gtest/gtest.h>

#include "outline/layertesthelpers.h"
#include "outline/pathdecorations.h"
#include "variations/variations.accessors.h"
#include "variations/variations.layerinterpolators.h"
#include "variations/variations.layers.h"

using namespace qm;
using qmtest::AddRect;

namespace {

// A font of one or two axes with a default master at the origin and a glyph
// "a" whose default layer is the square (0,0)-(100,100), 500 wide.
class LayerInterpolation : public ::testing::Test {
 protected:
  void SetUpAxes(int aAxes) {
    font.GlobalMetrics().fUnitsPerEm = 1000;
    // The tests never use these axis values directly: their tuples are normalized, with 0 at the
    // default and 1 at the maximum.
    for (int i = 0; i < aAxes; ++i) {
      TVariationAxis* axis = font.VariationAxes().AddVariationAxis();
      axis->minValue = 100;
      axis->defaultValue = 400;
      axis->maxValue = 900;
    }
    font.FontMasters().AddDefault();
    font.BeginUpdate();
    glyph = font.AddGlyph();
    glyph->SetName(QStringLiteral("a"));
    font.EndUpdate();
    // Passing false leaves the new layer empty, so its outline and width are filled in by hand
    // here. With true the layer would be interpolated from the other masters.
    main = glyph->Layers().ForceMaster(font.FontMasters().DefaultMaster(), false);
    AddRect(main->Outline().Elements(), 0, 0, 100, 100);
    main->Metrics().InitAW(500);
  }
  void SetUp() override { SetUpAxes(1); }

  // A master at aTuple whose layer is the default square moved by (dx, dy)
  // at its top right corner, aWidth wide.
  TGlyphLayerMaster* AddMaster(const TVarTuple& aTuple, double dx, double dy, int aWidth = 500) {
    TFontMaster* master = font.FontMasters().AppendNewMaster(aTuple, false);
    TGlyphLayerMaster* layer = glyph->Layers().ForceMaster(master, false);
    AddRect(layer->Outline().Elements(), 0, 0, 100, 100);
    // Only node 2 differs from the default square, so in a header for this master the other three
    // points have zero deltas.
    layer->Outline().Elements()[0]->AsPath()->Contour()[2]->Coordinate = {100 + dx, 100 + dy};
    layer->Metrics().InitAW(aWidth);
    return layer;
  }

  // Fetched anew on each call and not stored in the fixture, because invalidating the layers drops
  // the interpolator and a stored pointer would be left behind.
  TGlyphLayerInterpolator& Interpolator() { return *LayerInterpolatorOf(glyph->Layers()); }
  const TTupleVariationHeaders& Headers() { return Interpolator().Headers(); }

  // The layer at aTuple as the glyph hands it out.
  std::unique_ptr<TGlyphLayerInterpolated> At(const TVarTuple& aTuple) {
    // Each call starts from a new layer, so the result shows only the current masters and nothing
    // from an earlier location.
    auto layer = std::make_unique<TGlyphLayerInterpolated>(&glyph->Layers(), aTuple, nullptr);
    glyph->Layers().InterpolateLayer(*layer);
    return layer;
  }
  // Needs a path with at least three nodes as the first element, so it can't be used on an outline
  // that interpolation has emptied.
  static TCoordinatePoint Corner(const TBaseGlyphLayer& aLayer) {
    return aLayer.Outline().Elements()[0]->AsPath()->Contour()[2]->Coordinate;
  }

  TFontContainer font;
  TGlyphContainer* glyph = nullptr;
  TGlyphLayerMaster* main = nullptr;
};

// Compares the first axis only, which is enough because the tests calling it run on one axis.
void ExpectRegion(const TVarBaseHeader& aHeader, double aStart, double aPeak, double aEnd) {
  EXPECT_DOUBLE_EQ(aHeader.StartTuple()[0], aStart);
  EXPECT_DOUBLE_EQ(aHeader.PeakTuple()[0], aPeak);
  EXPECT_DOUBLE_EQ(aHeader.EndTuple()[0], aEnd);
}

}  // namespace

TEST_F(LayerInterpolation, OnlyTheDefaultMasterGivesItsOutlineEverywhere) {
  // With no second master there is nothing to vary, yet a layer away from the default must still
  // receive the default's outline and width.
  EXPECT_EQ(Headers().Count(), 0);
  const auto layer = At({0.7});
  EXPECT_EQ(layer->Outline().NumberOfPoints(), 4);
  EXPECT_EQ(Corner(*layer).X, 100);
  EXPECT_EQ(layer->Metrics().IntValueAW(), 500);
  EXPECT_FALSE(layer->States().Contains(TLayerState::lsInterpolating));
}

TEST_F(LayerInterpolation, OneMasterAtTheAxisEnd) {
  AddMaster({1}, 40, -20, 700);
  // An ASSERT and not an EXPECT, so that the test stops before indexing an empty list.
  ASSERT_EQ(Headers().Count(), 1);
  const TTupleVariationHeader& header = Headers()[0];
  // No master lies further out, so the region ends at its own peak.
  ExpectRegion(header, 0, 1, 1);
  // Four points, no component, four phantom entries.
  ASSERT_EQ(header.Deltas().Count(), 8);
  EXPECT_EQ(header.Deltas()[2].delta.X, 40);
  EXPECT_EQ(header.Deltas()[2].delta.Y, -20);
  // The phantom entries follow the four points, so index 5 is the second of them: 700 - 500 = 200.
  EXPECT_EQ(header.Deltas()[5].delta.X, 200);  // the advance width
  const auto half = At({0.5});
  // The header's scalar at 0.5 is 0.5: X is 100 + 0.5 * 40 = 120, Y is 100 - 0.5 * 20 = 90 and the
  // width is 500 + 0.5 * 200 = 600.
  EXPECT_DOUBLE_EQ(Corner(*half).X, 120);
  EXPECT_DOUBLE_EQ(Corner(*half).Y, 90);
  EXPECT_EQ(half->Metrics().IntValueAW(), 600);
  const auto end = At({1});
  EXPECT_DOUBLE_EQ(Corner(*end).X, 140);
  EXPECT_EQ(end->Metrics().IntValueAW(), 700);
}

struct TInnerCase {
  // A move of 20 lies exactly on the straight line from the default to the outer master.
  double innerDx;  // the inner master's move; the outer one moves 40
  int headers;
};

// Printed as bytes, the padding would give the test another name in every build.
void PrintTo(const TInnerCase& aCase, std::ostream* aOut) { *aOut << aCase.innerDx << '_' << aCase.headers; }

class InnerMaster : public LayerInterpolation, public ::testing::WithParamInterface<TInnerCase> {};

// The inner header goes when the outer one reproduces it at 0.5 to within a
// quarter of the scalar there (0.125 units).
INSTANTIATE_TEST_SUITE_P(LayerInterpolation, InnerMaster,
                         ::testing::Values(TInnerCase{30, 2}, TInnerCase{20, 1}, TInnerCase{20.1, 1},
                                           TInnerCase{20.2, 2}));

TEST_P(InnerMaster, KeepsItsHeaderUnlessTheOuterOneFollowsTheLine) {
  const TInnerCase c = GetParam();
  AddMaster({0.5}, c.innerDx, 0);
  AddMaster({1}, 40, 0);
  // With 20.1 the outer header alone gives 0.5 * 40 = 20, which is off by 0.1 and within the
  // tolerance, so one header is enough. With 20.2 it is off by 0.2 and both stay.
  ASSERT_EQ(Headers().Count(), c.headers);
  if (c.headers == 2) {
    // The outer header comes first. Its region starts at the inner master and the inner one's ends
    // at the outer master, so each has scalar 0 at the other's peak and both masters are
    // reproduced exactly.
    ExpectRegion(Headers()[0], 0.5, 1, 1);
    ExpectRegion(Headers()[1], 0, 0.5, 1);
    EXPECT_DOUBLE_EQ(Corner(*At({0.5})).X, 100 + c.innerDx);
  } else {
    // Once the inner header is gone the outer region must reach back to the default, or nothing
    // would vary between 0 and 0.5.
    ExpectRegion(Headers()[0], 0, 1, 1);
  }
  EXPECT_DOUBLE_EQ(Corner(*At({1})).X, 140);
}

TEST_F(LayerInterpolation, IgnoredLayersAndDisabledMastersDoNotCount) {
  TGlyphLayerMaster* ignored = AddMaster({1}, 40, 0);
  ignored->SetIgnore(true);
  EXPECT_EQ(Headers().Count(), 0);
  ignored->SetIgnore(false);
  // The headers have already been built at this point, so they must be dropped before the changed
  // flag can show in the count.
  glyph->Layers().InvalidateInstance();
  EXPECT_EQ(Headers().Count(), 1);
  // Item 0 is the default master; item 1 is the one AddMaster appended.
  font.FontMasters().Items(1)->SetEnabled(false);
  glyph->Layers().InvalidateInstance();
  EXPECT_EQ(Headers().Count(), 0);
}

TEST_F(LayerInterpolation, AMasterLikeTheDefaultAddsNothing) {
  AddMaster({1}, 0, 0);
  // All deltas of such a header would be zero, so it is left out and the default applies
  // unchanged.
  EXPECT_EQ(Headers().Count(), 0);
}

TEST_F(LayerInterpolation, PhantomEntriesRecordAWidthChangeWithoutMovedPoints) {
  AddMaster({1}, 0, 0, 560);
  ASSERT_EQ(Headers().Count(), 1);
  // No point moves, so the width difference of 560 - 500 = 60 alone must keep the header alive.
  // Half of it gives 530 at 0.5.
  EXPECT_EQ(Headers()[0].Deltas()[5].delta.X, 60);
  EXPECT_EQ(At({0.5})->Metrics().IntValueAW(), 530);
}

TEST_F(LayerInterpolation, AnIncompatibleMasterEmptiesOnlyWhereItReaches) {
  AddMaster({-1}, -10, 0);
  TGlyphLayerMaster* odd = AddMaster({1}, 40, 0, 900);
  AddRect(odd->Outline().Elements(), 200, 0, 300, 100);  // a second contour
  // A new contour changes whether the layers match at all, not just their deltas, so the
  // compatibility is invalidated along with the interpolator.
  glyph->Layers().InvalidateCompatibility();
  glyph->Layers().InvalidateInstance();
  // The incompatible master still gets a header, and that header's region decides where the
  // outline is emptied.
  ASSERT_EQ(Headers().Count(), 2);
  EXPECT_FALSE(Headers().FullyCompatible());
  const auto there = At({0.5});
  EXPECT_TRUE(there->Outline().IsEmpty());
  // The odd master's width of 900 is not blended in either; that would give 700 here.
  EXPECT_EQ(there->Metrics().IntValueAW(), 500);  // the default master's
  const auto other = At({-1});
  EXPECT_EQ(other->Outline().NumberOfPoints(), 4);
  // At -1 the incompatible header has no influence, so the other master applies in full: 100 - 10
  // = 90.
  EXPECT_DOUBLE_EQ(Corner(*other).X, 90);
}

TEST_F(LayerInterpolation, ComponentsGiveOffsetMatrixAndSmartDeltas) {
  font.BeginUpdate();
  TGlyphContainer* base = font.AddGlyph();
  base->SetName(QStringLiteral("base"));
  font.EndUpdate();
  TOutlineComponent* c0 = qmtest::AddComponent(main->Outline().Elements(), base, 10, 20);
  c0->Component().SetSmartCoordinates(TVarCoordinates{1});
  TGlyphLayerMaster* other = AddMaster({1}, 0, 0);
  TOutlineComponent* c1 = qmtest::AddComponent(other->Outline().Elements(), base, 50, 20);
  c1->Component().xScale = 1.5;
  // The lists differ in length, and the value the default lacks counts as 0: the deltas are 3 - 1
  // = 2 and 4 - 0 = 4.
  c1->Component().SetSmartCoordinates(TVarCoordinates{3, 4});
  glyph->Layers().InvalidateCompatibility();
  glyph->Layers().InvalidateInstance();
  ASSERT_EQ(Headers().Count(), 1);
  const TTupleVariationHeader& header = Headers()[0];
  // Points come first, then one entry per component, then the phantom entries. The component's
  // entry at index 4 holds its offset change, 50 - 10 = 40.
  ASSERT_EQ(header.Deltas().Count(), 4 + 1 + 4);
  EXPECT_EQ(header.Deltas()[4].delta.X, 40);
  ASSERT_EQ(header.fTransform.size(), 1u);
  // Scale changes are kept apart from the point deltas, in a list with one entry per component.
  EXPECT_DOUBLE_EQ(header.fTransform[0].DeltaxScale, 0.5);
  ASSERT_EQ(header.fSmartDeltas.size(), 1u);
  EXPECT_EQ(header.fSmartDeltas[0].Values(), (std::vector<float>{2, 4}));
  const auto half = At({0.5});
  const TCompositeMember& member = half->Outline().Elements()[1]->AsComponent()->Component();
  // Half of each delta is added to the default: offset 10 + 20 = 30, scale 1 + 0.25 = 1.25, smart
  // coordinates 1 + 1 = 2 and 0 + 2 = 2.
  EXPECT_DOUBLE_EQ(member.offsetX, 30);
  EXPECT_DOUBLE_EQ(member.xScale, 1.25);
  EXPECT_EQ(member.SmartCoordinates().Values(), (std::vector<float>{2, 2}));
}

// An interpolated layer starts as a copy of the default master with its path
// decorations, which stay on the copied nodes while the points move.
TEST_F(LayerInterpolation, InterpolatedLayersKeepTheDefaultsPathDecorations) {
  AddMaster({1}, 40, -20, 700);
  font.BeginUpdate();
  TGlyphContainer* acute = font.AddGlyph();
  font.EndUpdate();
  TPathDecoration* decoration = main->PathDecorations().Add();
  // A decoration is tied to its node by id and not by index, so Resolve can succeed on the copied
  // outline only if the copied nodes keep their ids.
  decoration->NodeId = main->Outline().Elements()[0]->AsPath()->Contour()[2]->NodeId();
  decoration->Glyph = acute;
  // The second location lies beyond the outermost master, where the deltas are extrapolated: 100 +
  // 40 * 1.5 = 160.
  for (const TVarTuple& at : {TVarTuple{0.5}, TVarTuple{1.5}}) {
    const auto layer = At(at);
    ASSERT_EQ(layer->PathDecorations().Count(), 1);
    TContour* contour = nullptr;
    int32_t element = -1, node = -1;
    ASSERT_TRUE(TPathDecorations::Resolve(layer->PathDecorations().Items(0), &layer->Outline().Elements(), contour,
                                          element, node));
    EXPECT_EQ(element, 0);
    EXPECT_EQ(node, 2);
    EXPECT_EQ(layer->PathDecorations().Items(0)->Glyph, acute);
    EXPECT_DOUBLE_EQ(Corner(*layer).X, 100 + 40 * at[0]);
  }
  // The decoration belongs to the copy: the default master keeps its own.
  EXPECT_EQ(main->PathDecorations().Count(), 1);
  // Compares pointers: interpolating must neither move nor replace the default's own decoration
  // object.
  EXPECT_EQ(main->PathDecorations().Items(0), decoration);
}

TEST_F(LayerInterpolation, GenerateLeavesTheInterpolatingStateAlsoAfterAFailure) {
  AddMaster({1}, 40, 0);
  TGlyphLayerInterpolator& interpolator = Interpolator();
  ASSERT_EQ(interpolator.Headers().Count(), 1);
  // The outline needs eight entries, four points and four phantoms, so applying the header runs
  // past the end of the list and throws halfway through the work.
  interpolator.Headers()[0].Deltas().Init(2);  // shorter than the outline
  TGlyphLayerInterpolated layer(&glyph->Layers(), TVarTuple{0.5}, nullptr);
  EXPECT_THROW(interpolator.Generate(layer), EListError);
  // The state has to be taken back on the exception path too, not only after a normal return.
  EXPECT_FALSE(layer.States().Contains(TLayerState::lsInterpolating));
}

TEST_F(LayerInterpolation, NewMasterLayersAreInterpolatedAndReinterpolated) {
  AddMaster({1}, 40, 0, 700);
  TFontMaster* middle = font.FontMasters().AppendNewMaster({0.5}, false);
  // The new layer is filled from the default and the master at 1: corner 100 + 0.5 * 40 = 120,
  // width 500 + 0.5 * 200 = 600.
  TGlyphLayerMaster* layer = glyph->Layers().ForceMaster(middle, true);
  EXPECT_DOUBLE_EQ(Corner(*layer).X, 120);
  EXPECT_EQ(layer->Metrics().IntValueAW(), 600);
  // Moved by hand, then rebuilt from the others.
  layer->Outline().Elements()[0]->AsPath()->Contour()[2]->Coordinate.X = 300;
  // The layer being rebuilt must not count as a source for itself, or the hand-made 300 would come
  // straight back.
  glyph->Layers().Reinterpolate(middle);
  EXPECT_DOUBLE_EQ(Corner(*layer).X, 120);
  // After the rebuild the layer must still take part as a master.
  EXPECT_FALSE(layer->Ignore());
}

TEST_F(LayerInterpolation, TheInterpolatorIsBuiltOnceUntilInvalidated) {
  AddMaster({1}, 40, 0);
  TGlyphLayerInterpolator* first = LayerInterpolatorOf(glyph->Layers());
  EXPECT_EQ(LayerInterpolatorOf(glyph->Layers()), first);
  EXPECT_EQ(first->Headers().Count(), 1);
  // Editing a master layer drops it; the next request builds a new one.
  TGlyphLayerMaster* outer = glyph->Layers().FindByMaster(font.FontMasters().Items(1));
  outer->Outline().Elements()[0]->AsPath()->Contour()[2]->Coordinate.X = 180;
  // The coordinate is written directly into the node, so Changed() is what announces the edit and
  // makes the layers drop their interpolator.
  outer->Outline().Changed();
  // Interpolator() only reports what is held, while LayerInterpolatorOf builds one when needed.
  // The pointer in first must not be used from here on.
  EXPECT_EQ(glyph->Layers().Interpolator(), nullptr);
  // The corner now moves by 80 at the outer master, so halfway it is at 100 + 40 = 140.
  EXPECT_DOUBLE_EQ(Corner(*At({0.5})).X, 140);
}

TEST_F(LayerInterpolation, AccessorsReachTheGlyphAndFont) {
  EXPECT_EQ(GlyphOfLayer(*main), glyph);
  EXPECT_EQ(FontOfLayer(*main), &font);
  EXPECT_EQ(GlyphOfLayers(glyph->Layers()), glyph);
  // A layer created without a layer list belongs to no glyph, and both accessors answer null for
  // it.
  TGlyphLayerInterpolated free(nullptr, TVarTuple{0.5}, nullptr);
  EXPECT_EQ(GlyphOfLayer(free), nullptr);
  EXPECT_EQ(FontOfLayer(free), nullptr);
}

TEST_F(LayerInterpolation, AdvanceWidthHeadersKeepOnlyWidthChanges) {
  // The outline moves but the width stays: no advance-width header.
  AddMaster({0.5}, 40, 0, 500);
  {
    TGlyphLayerInterpolatorAdvanceWidth widths(&font.VariationAxes(), &glyph->Layers());
    // An interpolator made directly, without going through the glyph, has to be prepared before
    // its headers are read.
    widths.Prepare();
    EXPECT_EQ(widths.Headers().Count(), 0);
  }
  AddMaster({1}, 0, 0, 800);
  TGlyphLayerInterpolatorAdvanceWidth widths(&font.VariationAxes(), &glyph->Layers());
  widths.Prepare();
  ASSERT_EQ(widths.Headers().Count(), 1);
  // The master at 0.5 has no header of its own but still bounds this region, which keeps the width
  // at 500 up to that point.
  ExpectRegion(widths.Headers()[0], 0.5, 1, 1);
  EXPECT_EQ(widths.Headers()[0].fDeltaAdvanceWidth, 300);
  TGlyphLayerInterpolated at(&glyph->Layers(), TVarTuple{0.75}, nullptr);
  widths.Headers().InterpolateFromDeltas(at, false);
  EXPECT_TRUE(at.Outline().IsEmpty());
  // The scalar at 0.75 is (0.75 - 0.5) / (1 - 0.5) = 0.5, so the width is 500 + 0.5 * 300 = 650.
  // The outline is not touched and stays empty.
  EXPECT_EQ(at.Metrics().IntValueAW(), 650);
}
