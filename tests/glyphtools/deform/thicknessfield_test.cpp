#include "glyphtools/deform/thicknessfield.h"

#include <gtest/gtest.h>

#include "deformfixtures.h"

namespace qm::deform {
namespace {

using test::Rect;

TEST(ThicknessField, StemWeightAgainstPriors) {
  const TDeformSettings settings = TDeformSettings::ForUnitsPerEm(1000);
  TStemPriors priors;
  priors.Vertical = {80};
  const TStrokeProfile profile(settings, priors);
  struct Case {
    double Thickness;
    TDPoint Normal;
    double Weight;
  };
  const Case cases[] = {
      {100, {1, 0}, 1.0},     {240, {1, 0}, 1 - std::log2(240.0 / 200)}, {10, {1, 0}, 0.0},
      {20, {1, 0}, 1.0},      {400, {1, 0}, 0.0},
      {240, {0, 1}, 1.0},  // across a horizontal bar: no horizontal priors
  };
  for (const Case& c : cases) {
    TDeformSample s;
    s.Thickness = c.Thickness;
    s.Normal = c.Normal;
    EXPECT_NEAR(profile.StemWeight(s), c.Weight, 1e-12) << c.Thickness;
  }
  EXPECT_NEAR(1 - std::log2(240.0 / 200), 0.737, 5e-4);
  TStemPriors bad;
  bad.Vertical = {0, -5};
  TDeformSample s;
  s.Thickness = 80;
  s.Normal = {1, 0};
  EXPECT_EQ(TStrokeProfile(settings, bad).StemWeight(s), 0);
  EXPECT_EQ(TStrokeProfile(settings, TStemPriors{}).StemWeight(s), 1);
}

TEST(ThicknessField, SettingsScaleWithTheEm) {
  const TDeformSettings s = TDeformSettings::ForUnitsPerEm(2048);
  EXPECT_EQ(s.UnitsPerEm, 2048);
  EXPECT_DOUBLE_EQ(s.FlattenStep, 4.096);
  EXPECT_DOUBLE_EQ(s.SampleSpacing, 51.2);
  EXPECT_DOUBLE_EQ(s.MaxThickness, 1024);
  EXPECT_EQ(TDeformSettings::ForUnitsPerEm(0).UnitsPerEm, 1000);
}

TEST(ThicknessField, MeasuresAStemAcrossItsInk) {
  TDeformGlyph g;
  g.Add(Rect(0, 0, 80, 700));
  TThicknessField field(TDeformSettings::ForUnitsPerEm(1000));
  field.Build(g);
  // Sides of 80 and 700: 4 and 29 → at most 16 samples per segment.
  ASSERT_EQ(field.Samples().size(), size_t(4 + 16 + 4 + 16));
  int across = 0;
  for (const TDeformSample& s : field.Samples()) {
    EXPECT_EQ(s.Run, (s.Segment + 3) % 4);  // runs start after the first corner
    // A corner on the top edge probes along that edge, where the half-open
    // crossing rule sees paper on both sides.
    if (s.T == 0 || s.T == 1) continue;
    EXPECT_TRUE(s.HasInk);
    if (s.Segment == 1 || s.Segment == 3) {
      // The long sides: across the stem, normal into the ink.
      ASSERT_TRUE(s.HasPartner);
      EXPECT_NEAR(s.Thickness, 80, 1e-9);
      EXPECT_DOUBLE_EQ(s.OpposingWeight, 1);
      EXPECT_DOUBLE_EQ(s.Normal.X, s.Segment == 1 ? -1 : 1);
      ++across;
    } else {
      // Along the stem: 700 is beyond the longest ray.
      EXPECT_FALSE(s.HasPartner);
    }
  }
  EXPECT_EQ(across, 28);
  TStrokeProfile(field.Settings(), {}).Classify(field.Samples());
  for (const TDeformSample& s : field.Samples()) EXPECT_DOUBLE_EQ(s.Confidence, s.HasPartner ? 1.0 : 0.0);
}

TEST(ThicknessField, OverlapsAndShortSegments) {
  // Two squares overlapping: the part of one outline inside the other has
  // ink on both sides.
  TDeformGlyph g;
  g.Add(Rect(0, 0, 100, 100));
  g.Add(Rect(50, 20, 150, 80));
  TThicknessField field(TDeformSettings::ForUnitsPerEm(1000));
  field.Build(g);
  bool sawOverlap = false;
  for (const TDeformSample& s : field.Samples())
    if (s.Contour == 1 && s.Segment == 3) {  // x = 50, inside the first square
      EXPECT_FALSE(s.HasInk);
      EXPECT_FALSE(s.HasPartner);
      sawOverlap = true;
    }
  EXPECT_TRUE(sawOverlap);
  TDeformGlyph small;
  small.Add(Rect(0, 0, 10, 10));
  field.Build(small);
  EXPECT_EQ(field.Samples().size(), 8u);  // each side its two ends
}

TEST(ThicknessField, CurvesAndRuns) {
  TDeformGlyph ring;
  ring.Add(test::Circle(0, 0, 300));
  ring.Add(test::Circle(0, 0, 220, true));
  TThicknessField field(TDeformSettings::ForUnitsPerEm(1000));
  field.Build(ring);
  // Each arc is long: 16 samples, the most.
  EXPECT_EQ(field.Samples().size(), size_t(8 * 16));
  for (const TDeformSample& s : field.Samples()) {
    EXPECT_EQ(s.Run, 0);  // smooth all round: one run
    ASSERT_TRUE(s.HasPartner);
    EXPECT_NEAR(s.Thickness, 80, 1.5);
  }
  // Straight joins continue a run, corners end it.
  TDeformGlyph split;
  split.Add(test::Polygon({{0, 0}, {50, 0}, {100, 0}, {100, 50}, {0, 50}}));
  field.Build(split);
  for (const TDeformSample& s : field.Samples()) {
    const int runs[] = {3, 3, 0, 1, 2};
    const double lengths[] = {100, 100, 50, 100, 50};
    EXPECT_EQ(s.Run, runs[s.Segment]) << s.Segment;
    EXPECT_DOUBLE_EQ(s.RunLength, lengths[s.Segment]) << s.Segment;
  }
}

TEST(ThicknessField, BuildAtKeepsThePlaces) {
  TDeformGlyph two;
  two.Add(Rect(0, 0, 80, 700));
  two.Add(Rect(200, 0, 260, 700));
  TThicknessField field(TDeformSettings::ForUnitsPerEm(1000));
  field.Build(two);
  const std::vector<TDeformSample> places = field.Samples();
  TDeformGlyph one;
  one.Add(Rect(0, 0, 100, 700));
  TThicknessField other(field.Settings());
  other.BuildAt(one, places);
  ASSERT_EQ(other.Samples().size(), places.size());
  for (size_t i = 0; i < places.size(); ++i) {
    const TDeformSample& s = other.Samples()[i];
    EXPECT_EQ(s.Contour, places[i].Contour);
    EXPECT_EQ(s.Segment, places[i].Segment);
    EXPECT_EQ(s.T, places[i].T);
    if (s.Contour == 1) {
      EXPECT_FALSE(s.HasInk);
      EXPECT_FALSE(s.HasPartner);
    } else if (s.Segment == 1 && s.T > 0 && s.T < 1) {
      EXPECT_NEAR(s.Thickness, 100, 1e-9);
    }
  }
}

}  // namespace
}  // namespace qm::deform
