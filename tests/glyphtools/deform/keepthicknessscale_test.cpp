/*
 * Checks the way from an outline to its deform glyph and back, and the scale that keeps stems
 * thick on top of it. Outlines are built from point lists, scaled in place and read back as a flat
 * list of coordinates, so most checks pick points by their index. Layers whose contours match in
 * structure are solved together as a group, and the report tells how many groups there were and
 * which layers could not be stored. A layer that fails must keep its points, which the last test
 * tries on random and damaged shapes.
 */
#include "glyphtools/deform/keepthicknessscale.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "foundation/classes.streams.h"
#include "geometry/geometry.contourlist.h"
#include "geometry/outlinecontours.h"
#include "glyphtools/deform/deformoutline.h"
#include "metrics/stems.font.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "variations/variations.axes.h"
#include "variations/variations.masters.h"

namespace qm::deform {
namespace {

using TPts = std::vector<std::tuple<double, double, bool>>;

// Each tuple is x, y and the on-curve flag. The contour is quadratic unless the caller asks for
// cubic, and the outline takes it over.
void AddContour(TOutlineBase& aOutline, const TPts& aPoints, TBezierCurve aCurve = TBezierCurve::bcQuadraticTTF) {
  auto c = std::make_unique<TContour>(aCurve);
  for (const auto& [x, y, on] : aPoints) c->AddNewPointDouble(x, y, on);
  aOutline.Elements().AddPath(std::move(c));
}

// An H 400 wide and 700 high with its bar centred on y = 350. HPoints(80, 60) has inner stem edges
// at x = 80 and 320 and a bar from y = 320 to 380. The nodes run counter-clockwise from (0, 0);
// the tests rely on 1 being the stem's lower right corner, 5 the point (400, 0), 6 the point (400,
// 700) and the last one (0, 700).
TPts HPoints(double stem, double bar) {
  const double w = 400, h = 700, b0 = 350 - bar / 2, b1 = 350 + bar / 2;
  return {{0, 0, true},       {stem, 0, true},     {stem, b0, true},     {w - stem, b0, true},
          {w - stem, 0, true}, {w, 0, true},        {w, h, true},         {w - stem, h, true},
          {w - stem, b1, true}, {stem, b1, true},   {stem, h, true},      {0, h, true}};
}

// Copies the coordinates of all contours one after the other, virtual points included. The copy
// does not follow later changes, so it can serve as the state before a scale.
std::vector<TCoordinatePoint> Points(TOutlineBase& aOutline) {
  std::vector<TCoordinatePoint> points;
  const TOutlineContours& contours = aOutline.Elements().OutlineContours();
  for (int c = 0; c < contours.Count(); ++c)
    for (int k = 0; k < contours.Items(c).Count(); ++k) points.push_back(contours.Items(c).Items(k)->Coordinate);
  return points;
}

TEST(DeformOutline, VirtualPointsAndShortContoursStayOut) {
  TOutlineBase outline(nullptr);
  AddContour(outline, {{0, 0, true}, {50, 80, false}, {100, 0, true}, {50, -10, true}});
  AddContour(outline, {{500, 500, true}, {600, 600, true}});
  AddContour(outline, {{900, 900, true}});
  // Two points on the same spot still count as two nodes, so this contour stays in.
  AddContour(outline, {{0, 0, true}, {0, 0, true}, {300, 0, true}}, TBezierCurve::bcCubicCFF);
  const TOutlineContours& contours = outline.Elements().OutlineContours();
  contours.Items(0).Items(1)->MarkVirtual();
  contours.Items(1).Items(0)->MarkVirtual();  // two points, one virtual: left out
  std::vector<TContour*> sources;
  auto g = DeformGlyphFromOutlineWithContours(outline, sources);
  ASSERT_TRUE(g);
  ASSERT_EQ(g->Count(), 2);
  ASSERT_EQ(sources.size(), 2u);
  EXPECT_EQ(sources[0], &contours.Items(0));
  EXPECT_EQ(sources[1], &contours.Items(3));
  // Each bracket is a contour, q for quadratic and c for cubic, with its nodes by source index.
  // The virtual point 1 is missing, but its neighbours keep their numbers 0, 2 and 3, which lets
  // the result find its way back.
  EXPECT_EQ(g->TopologyHash(), QStringLiteral("[q0:o 2:o 3:o ][c0:o 1:o 2:o ]"));
  // Twice the width and three times the height: the node at x = 100 moves to 200 and the one at y
  // = -10 to -30.
  g->Transform(TDMatrix::Scale(2, 3, {0, 0}));
  ApplyDeformGlyphToContours(*g, sources);
  const std::vector<TCoordinatePoint> p = Points(outline);
  EXPECT_EQ(p[0].X, 0);
  EXPECT_EQ(p[1].X, 50);  // virtual: unchanged
  EXPECT_EQ(p[1].Y, 80);
  EXPECT_EQ(p[2].X, 200);
  EXPECT_EQ(p[3].Y, -30);
  EXPECT_EQ(p[4].X, 500);  // the skipped contour keeps its points
  // The first three contours hold 4 + 2 + 1 points, so index 9 is the last point of the cubic
  // contour, moved from x = 300 to 600.
  EXPECT_EQ(p[9].X, 600);
  EXPECT_TRUE(contours.Items(0).Items(1)->IsVirtual());

  TOutlineBase single(nullptr);
  AddContour(single, {{1, 1, true}});
  // With no contour left to deform the result is null, not an empty glyph, so callers have to test
  // it.
  EXPECT_EQ(DeformGlyphFromOutline(single), nullptr);
}

TEST(KeepThicknessScale, CompatibilityIgnoresPositions) {
  TOutlineBase a(nullptr), b(nullptr), c(nullptr), d(nullptr);
  AddContour(a, {{0, 0, true}, {5, 5, false}, {10, 0, true}});
  // Only the positions differ from the first outline. The next one turns the middle point into an
  // on-curve point, and the last one has the same points on a cubic contour.
  AddContour(b, {{3, 0, true}, {7, 9, false}, {20, 1, true}});
  AddContour(c, {{0, 0, true}, {5, 5, true}, {10, 0, true}});
  AddContour(d, {{0, 0, true}, {5, 5, false}, {10, 0, true}}, TBezierCurve::bcCubicCFF);
  const auto ga = DeformGlyphFromOutline(a), gb = DeformGlyphFromOutline(b), gc = DeformGlyphFromOutline(c),
             gd = DeformGlyphFromOutline(d);
  EXPECT_TRUE(DeformGlyphsCompatible(*ga, *gb));
  EXPECT_FALSE(DeformGlyphsCompatible(*ga, *gc));
  EXPECT_FALSE(DeformGlyphsCompatible(*ga, *gd));
  TDeformGlyph empty;
  EXPECT_FALSE(DeformGlyphsCompatible(*ga, empty));
}

TEST(KeepThicknessScale, LayersGroupByCompatibility) {
  TOutlineBase l0(nullptr), l1(nullptr), l2(nullptr);
  AddContour(l0, HPoints(80, 60));
  TPts other = HPoints(90, 60);
  // The extra node lies on the bottom edge, so the shape stays the same while the node count goes
  // from 12 to 13.
  other.insert(other.begin() + 1, {40, 0, true});  // one more node: incompatible with L0
  AddContour(l1, other);
  AddContour(l2, HPoints(110, 70));
  TKeepThicknessReport report;
  EXPECT_TRUE(ScaleKeepingThickness({{&l0, nullptr, {0, 0}}, {&l1, nullptr, {0, 0}}, {&l2, nullptr, {0, 0}}}, 1000,
                                    nullptr, 50, 100, 100, &report));
  EXPECT_EQ(report.Groups, 2);
  QStringList heads;
  // Each group logs a line that starts with its number of masters, and the text before the first
  // comma is kept. The first and the third layer form one group although the second stands between
  // them.
  for (const QString& line : report.Log)
    if (line.contains(QLatin1String("masters,"))) heads << line.section(QLatin1Char(','), 0, 0);
  EXPECT_EQ(heads, (QStringList{QStringLiteral("2 masters"), QStringLiteral("1 masters")}));
  EXPECT_TRUE(report.Unsolved.empty());
  // Every layer was scaled and its stems kept most of their width.
  for (TOutlineBase* o : {&l0, &l1, &l2}) {
    const std::vector<TCoordinatePoint> p = Points(*o);
    EXPECT_NEAR(p.back().Y, 700, 1);
    // The lower right corner goes from x = 400 to about 200. In the second layer the inserted node
    // moves that corner from index 5 to 6.
    EXPECT_LT(p[5 + (o == &l1)].X, 230);
  }
  const std::vector<TCoordinatePoint> p0 = Points(l0);
  // A plain scale would leave 40 of the stem's 80 units, so more than 60 means that over half of
  // the loss came back.
  EXPECT_GT(p0[1].X - p0[0].X, 60);
}

TEST(KeepThicknessScale, ScalesAboutEachReferencePoint) {
  TOutlineBase a(nullptr), b(nullptr);
  AddContour(a, HPoints(80, 60));
  AddContour(b, HPoints(80, 60));
  // With a keep value of 0 the result is the plain scale. About x = 200 at 50 %, the edges 0 and
  // 400 go to 100 and 300. The report may be null.
  ScaleKeepingThickness({{&a, nullptr, {200, 0}}}, 1000, nullptr, 50, 100, 0, nullptr);
  // About y = 700 at 50 % height, the bottom edge rises from 0 to 350 and the top edge stays at
  // 700.
  ScaleKeepingThickness({{&b, nullptr, {0, 700}}}, 1000, nullptr, 100, 50, 0, nullptr);
  const std::vector<TCoordinatePoint> pa = Points(a), pb = Points(b);
  EXPECT_NEAR(pa[0].X, 100, 1);
  EXPECT_NEAR(pa[5].X, 300, 1);
  EXPECT_NEAR(pb[0].Y, 350, 1);
  EXPECT_NEAR(pb[6].Y, 700, 1);
}

TEST(KeepThicknessScale, IdentityAndLayersWithoutContours) {
  TOutlineBase h(nullptr), dot(nullptr);
  AddContour(h, HPoints(80, 60));
  AddContour(dot, {{10, 10, true}});
  for (TOutlineBase* o : {&h, &dot}) {
    // The length is given because the data starts with a zero byte, which would otherwise end the
    // string at once.
    TMemoryStream hints(QByteArray("\x00\x01\x02", 3));
    o->HintingDataCopyFrom(hints, 3);
  }
  const std::vector<TCoordinatePoint> before = Points(h);
  TKeepThicknessReport report;
  // The reference point away from the origin must cancel out at 100 %. The layer with a single
  // point and the one without an outline join no group and do not make the call fail.
  EXPECT_TRUE(ScaleKeepingThickness({{&h, nullptr, {37, 11}}, {&dot, nullptr, {0, 0}}, {nullptr, nullptr, {0, 0}}},
                                    1000, nullptr, 100, 100, 100, &report));
  EXPECT_EQ(report.Groups, 1);
  const std::vector<TCoordinatePoint> after = Points(h);
  for (size_t k = 0; k < before.size(); ++k) {
    EXPECT_NEAR(after[k].X, before[k].X, 1e-6);
    EXPECT_NEAR(after[k].Y, before[k].Y, 1e-6);
  }
  EXPECT_EQ(Points(dot)[0].X, 10);
  // The hinting data goes even though the scale is 100 %, and also from the layer that had nothing
  // to deform.
  EXPECT_FALSE(h.HasHintingData());
  EXPECT_FALSE(dot.HasHintingData());
}

TEST(KeepThicknessScale, UnstorableResultsKeepTheContours) {
  struct Case {
    const char* Name;
    double Horizontal, Vertical;
  };
  // At 10000 % the H's right edge at x = 400 would land at 40000, outside 16 bits. The other two
  // cases give no finite coordinates.
  const Case cases[] = {
      {"beyond 16 bits", 10000, 100},
      {"not a number", std::nan(""), 100},
      {"infinite", 100, HUGE_VAL},
  };
  for (const Case& c : cases) {
    TOutlineBase l0(nullptr), l1(nullptr), l2(nullptr);
    AddContour(l0, HPoints(80, 60));
    AddContour(l1, {{0, 0, true}, {400, 0, true}, {400, 10, true}});
    AddContour(l2, HPoints(100, 60));
    const std::vector<TCoordinatePoint> before = Points(l0);
    TMemoryStream hints(QByteArray("\x00\x01\x02", 3));
    l0.HintingDataCopyFrom(hints, 3);
    TKeepThicknessReport report;
    EXPECT_FALSE(ScaleKeepingThickness({{&l0, nullptr, {0, 0}}, {&l1, nullptr, {0, 0}}, {&l2, nullptr, {0, 0}}},
                                       1000, nullptr, c.Horizontal, c.Vertical, 100, &report))
        << c.Name;
    EXPECT_EQ(report.Groups, 2) << c.Name;
    // Layers are listed group by group: 0 and 2 have the same structure and come first, then the
    // triangle, layer 1.
    EXPECT_EQ(report.Unsolved, (std::vector<int>{0, 2, 1})) << c.Name;
    // One message for each group. The assertion also guards the access to the first message below.
    ASSERT_EQ(report.Messages.size(), 2) << c.Name;
    EXPECT_TRUE(report.Messages[0].startsWith(QStringLiteral("Layers 0, 2 keep their outlines: "))) << c.Name;
    const std::vector<TCoordinatePoint> after = Points(l0);
    for (size_t k = 0; k < before.size(); ++k) {
      // Compared for exact equality: even a move by a rounding error would show that the points
      // had been written.
      EXPECT_EQ(after[k].X, before[k].X) << c.Name;
      EXPECT_EQ(after[k].Y, before[k].Y) << c.Name;
    }
    // An outline that keeps its points keeps its hinting data too, unlike one that was scaled.
    EXPECT_TRUE(l0.HasHintingData()) << c.Name;
  }
}

TEST(KeepThicknessScale, StemPriorsOfALayer) {
  TVariationAxes axes;
  TVariationAxis* axis = axes.AddVariationAxis();
  axis->minValue = 100;
  axis->defaultValue = 400;
  axis->maxValue = 900;
  axes.RebuildIds();
  TFontMasters masters(axes);
  masters.AddDefault();
  TStemsFont stems(&masters);
  TFontMaster* master = masters.DefaultMaster();
  // No stems are defined yet. A font without stems and a missing stem table both give empty
  // priors.
  EXPECT_TRUE(StemPriorsForLayer(&stems, master).IsEmpty());
  EXPECT_TRUE(StemPriorsForLayer(nullptr, master).IsEmpty());
  TStemDef* v1 = stems.Defs().AddNew(TStemOrientation::soVertical, QString());
  TStemDef* v2 = stems.Defs().AddNew(TStemOrientation::soVertical, QString());
  TStemDef* h1 = stems.Defs().AddNew(TStemOrientation::soHorizontal, QString());
  TStemDef* h2 = stems.Defs().AddNew(TStemOrientation::soHorizontal, QString());
  stems.Defs().AddNew(TStemOrientation::soVertical, QString());  // no width
  TStemDef* v3 = stems.Defs().AddNew(TStemOrientation::soVertical, QString());
  stems.SetValue(v1, master, 80);
  stems.SetValue(v2, master, 0);
  stems.SetValue(h1, master, -3);
  stems.SetValue(h2, master, 30);
  stems.SetValue(v3, master, 92.5);
  const TStemPriors priors = StemPriorsForLayer(&stems, master);
  // Only widths above zero count, so 0, -3 and the stem without a value drop out. The rest stay in
  // the order of their definition, split by orientation.
  EXPECT_EQ(priors.Vertical, (std::vector<double>{80, 92.5}));
  EXPECT_EQ(priors.Horizontal, (std::vector<double>{30}));
}

}  // namespace
}  // namespace qm::deform

namespace qm::deform {
namespace {

// Random outlines, damaged ones among them (repeated points, hairlines,
// crossings, handles only): every layer ends either scaled with finite
// coordinates within 16 bits or reported and untouched.
TEST(KeepThicknessScale, RandomOutlinesNeverStoreWhatTheyCannotHold) {
  // The fixed seed repeats the same outlines with the same compiler and library, so the round
  // number in a failure message is enough to find the case again.
  std::mt19937 random(9797);
  // The coin comes up 0 one time in four. It also sets the number of masters, 1 to 4.
  std::uniform_int_distribution<int> contours(1, 3), nodes(2, 14), coin(0, 3);
  std::uniform_real_distribution<double> coord(-3000, 3000), scale(5, 1500), keep(0, 100);
  int reported = 0;
  for (int round = 0; round < 60; ++round) {
    std::vector<std::unique_ptr<TOutlineBase>> outlines;
    std::vector<std::vector<TCoordinatePoint>> before;
    std::vector<TKeepThicknessLayer> layers;
    const bool cubic = coin(random) == 0;
    TPts shape;
    const int count = nodes(random);
    for (int k = 0; k < count; ++k) {
      if (k > 0 && coin(random) == 0) {
        shape.push_back(shape.back());  // a repeated point
        continue;
      }
      shape.push_back({coord(random), coord(random), coin(random) != 0});
    }
    const int masters = 1 + coin(random);
    const int extra = contours(random) - 1;
    for (int m = 0; m < masters; ++m) {
      auto outline = std::make_unique<TOutlineBase>(nullptr);
      // Every master has the same first contour, shifted by 40 and -25 units per step.
      TPts moved = shape;
      for (auto& [x, y, on] : moved) {
        x += 40 * m;
        y -= 25 * m;
      }
      AddContour(*outline, moved, cubic ? TBezierCurve::bcCubicCFF : TBezierCurve::bcQuadraticTTF);
      for (int e = 0; e < extra; ++e) {
        // The width lies between about -149 and 151, so some rectangles run the other way round
        // and some are hairlines. The random on-curve flag below can differ between masters, which
        // then fall into separate groups.
        const double x = coord(random) / 2, y = coord(random) / 2, w = 1 + coord(random) / 20;
        AddContour(*outline, {{x, y, true}, {x + w, y, true}, {x + w, y + 300, coin(random) != 0}, {x, y + 300, true}});
      }
      before.push_back(Points(*outline));
      // The layer holds a plain pointer. Moving the owner into the list below leaves the outline
      // at its address, so the pointer stays valid for the round.
      layers.push_back({outline.get(), nullptr, {coord(random) / 10, coord(random) / 10}});
      outlines.push_back(std::move(outline));
    }
    TKeepThicknessReport report;
    const bool solved =
        ScaleKeepingThickness(layers, 1000, nullptr, scale(random), scale(random), keep(random), &report);
    // The return value and the report must agree: true exactly when no layer is listed as
    // unsolved.
    EXPECT_EQ(solved, report.Unsolved.empty()) << round;
    reported += int(report.Unsolved.size());
    for (size_t m = 0; m < outlines.size(); ++m) {
      const std::vector<TCoordinatePoint> after = Points(*outlines[m]);
      // The report names layers by their position in the list passed in, the same index that the
      // outlines and the saved points use.
      const bool unsolved =
          std::find(report.Unsolved.begin(), report.Unsolved.end(), int(m)) != report.Unsolved.end();
      for (size_t k = 0; k < after.size(); ++k) {
        if (unsolved) {
          EXPECT_EQ(after[k].X, before[m][k].X) << round;
          EXPECT_EQ(after[k].Y, before[m][k].Y) << round;
          continue;
        }
        ASSERT_TRUE(std::isfinite(after[k].X) && std::isfinite(after[k].Y)) << round;
        EXPECT_LE(std::fabs(after[k].X), 32768) << round;
        EXPECT_LE(std::fabs(after[k].Y), 32768) << round;
      }
    }
  }
  // Proves that the branch for untouched layers really ran. For example, x = 3000 at 1500 % about
  // 0 gives 45000.
  EXPECT_GT(reported, 0);  // large scales leave the 16-bit range
}

}  // namespace
}  // namespace qm::deform
