/*
 * Checks optical spacing from its geometry up to a complete run. Glyph outlines become rasters
 * with a left and a right ink profile; two facing profiles are measured at a gap, and a solver
 * looks for the gap that meets a target. The engine caches rasters and solved pairs, and the
 * thread class turns them into side bearings in a character list. The first tests feed in
 * hand-made profiles, the next use a small fixture font, and the last run every step on a reduced
 * NotoSans when it is installed.
 */
#include <gtest/gtest.h>

#include <QFile>

#include <cmath>

#include "document/fontcontainer.h"
#include "document/characterlist.h"
#include "document/glyphcontainer.h"
#include "foundation/lists.integerlist.h"
#include "metrics/autometrics.engine.h"
#include "metrics/autometrics.raster.h"
#include "metrics/autometrics.thread.h"
#include "metrics/charmetrics.h"
#include "support/fontdatasuite.h"
#include "support/testsupport.h"
#include "tables/opentypeimporter.h"
#include "variations/variations.masters.h"

namespace qm {
namespace {

// Each point is the x of the ink edge and its row. The points stay in the order given, which
// matters because the row search and the full scan are told apart by it.
TSideCoordinateList Profile(std::initializer_list<std::pair<int, int>> aPoints) {
  TSideCoordinateList list;
  for (const auto& [x, y] : aPoints) list.emplace_back(x, y);
  return list;
}

TEST(OpticalRaster, SymmetryScores) {
  struct TCase {
    const char* what;
    TSideCoordinateList left, right;
    double score;
  };
  // The score looks at left x plus right x in each row, which is constant when the rows share one
  // axis: 1+9, 3+7 and 0+10 are all 10, so the spread is 0 and the score 1. Sums of 10 and 14 have
  // a deviation of 2, which already scores 0. Without rows, or with sides of unequal length, the
  // score is also 0.
  const TCase cases[] = {
      {"rows centred on one axis", Profile({{1, 0}, {3, 1}, {0, 2}}), Profile({{9, 0}, {7, 1}, {10, 2}}), 1},
      {"one row", Profile({{4, 5}}), Profile({{20, 5}}), 1},
      // Sums 10 and 12: sd 1, so 1 - 10/1000.
      {"a spread of one pixel", Profile({{0, 0}, {1, 1}}), Profile({{10, 0}, {11, 1}}), 0.99},
      {"a spread of two pixels", Profile({{0, 0}, {2, 1}}), Profile({{10, 0}, {12, 1}}), 0},
      {"no ink", Profile({}), Profile({}), 0},
      {"profiles of different length", Profile({{0, 0}}), Profile({}), 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    TCharacterRaster raster(1, 1000);
    raster.SetProfiles(c.left, c.right, 400, 100);
    EXPECT_DOUBLE_EQ(raster.Symmetric(), c.score);
  }
}

TEST(OpticalRaster, TheGapSolver) {
  // Two bars, ten rows each, facing each other.
  TSideCoordinateList left, right;
  // Both glyphs get the same straight edges, at x 1 and x 11 in rows 0 to 9, so each row faces a
  // partner at the same distance and the outcome depends on the gap alone.
  for (int y = 0; y < 10; ++y) left.emplace_back(1, y), right.emplace_back(11, y);
  TCharacterRaster a(1, 1000), b(2, 1000);
  a.SetProfiles(left, right, 400, 50);
  b.SetProfiles(left, right, 400, 50);
  // A target of 0 needs one measurement and no gap.
  TPairMetrics zero = a.CalculateOpticalDistance(b, 0.2, 270, 80, 0, 0.3);
  EXPECT_TRUE(zero.Found);
  EXPECT_EQ(zero.KernValue, 0);
  // Farther targets open the gap; the margin and the second factor change nothing.
  const TPairMetrics near = a.CalculateOpticalDistance(b, 0.2, 270, 80, 10, 0.3);
  const TPairMetrics far = a.CalculateOpticalDistance(b, 0.2, 1, 2, 20, 7);
  EXPECT_TRUE(near.Found);
  EXPECT_GT(far.KernValue, near.KernValue);
  // The same target of 20 with the arguments of the nearer call gives the farther call's result,
  // which leaves the target as the only cause of the difference above.
  EXPECT_EQ(a.CalculateOpticalDistance(b, 0.2, 270, 80, 20, 0.3).KernValue, far.KernValue);
  // Nothing faces an empty profile.
  TCharacterRaster space(3, 1000);
  space.SetProfiles({}, {}, 400, 0);
  const TPairMetrics none = a.CalculateOpticalDistance(space, 0.2, 270, 80, 20, 0.3);
  // An iteration count of 0 shows that the solver gives up before searching, rather than searching
  // without success.
  EXPECT_FALSE(none.Found);
  EXPECT_EQ(none.KernValue, 0);
  EXPECT_EQ(none.Counter, 0);
  EXPECT_EQ(none.IterationCount, 0);
}

TEST(OpticalRaster, TheRowSearchFindsWhatTheFullScanFinds) {
  // Ragged profiles, and round ones over many rows whose far rows curve away
  // (the search steps over whole blocks of those); the reversed copies (rows
  // bottom to top) take the full scan.
  struct Shapes {
    TSideCoordinateList leftA, rightA, leftB, rightB;
  };
  Shapes ragged, round;
  for (int y = 0; y < 60; ++y) {
    // Leaves out rows 3, 10, 17 and so on, so the search has to cope with rows that have no ink.
    // The products taken modulo 11 and 13 scatter the edges in a repeatable way, and shifting the
    // second glyph by 5 rows leaves some rows at either end without a direct partner.
    if (y % 7 == 3) continue;
    ragged.rightA.emplace_back(20 + (y * 37) % 11, y);
    ragged.leftA.emplace_back(1, y);
    ragged.leftB.emplace_back(1 + (y * 53) % 13, y + 5);
    ragged.rightB.emplace_back(30, y + 5);
  }
  for (int y = 0; y < 300; ++y) {
    // Runs from -1 in row 0 to nearly 1 in row 299, so the bulge follows a semicircle. It is 0 at
    // the top and 60 in row 150, where the right edge reaches 20 + 60 + 3 = 83, the 3 being the
    // bump added in every fifth row.
    const double t = (y - 150) / 150.0;
    const int bulge = int(std::lround(60 * std::sqrt(std::max(0.0, 1 - t * t))));
    round.rightA.emplace_back(20 + bulge + (y % 5 == 0 ? 3 : 0), y);
    round.leftA.emplace_back(1, y);
    // Only the second glyph lacks these rows, so the two profiles differ in length as well as in
    // position.
    if (y % 11 == 4) continue;
    round.leftB.emplace_back(61 - bulge + (y * 7) % 3, y + 20);
    round.rightB.emplace_back(130, y + 20);
  }
  // Takes its list by value, so the shapes stay in order for the next gap.
  auto reversed = [](TSideCoordinateList aList) {
    std::reverse(aList.begin(), aList.end());
    return aList;
  };
  for (const Shapes* shapes : {&ragged, &round}) {
    // Negative gaps push the profiles into each other, zero lets them meet unshifted, and the
    // large ones make distant rows matter less.
    for (double gap : {-8.0, -2.0, 0.0, 3.5, 12.0, 40.0}) {
      SCOPED_TRACE(testing::Message() << (shapes == &ragged ? "ragged " : "round ") << gap);
      const auto& [leftA, rightA, leftB, rightB] = *shapes;
      TCharacterRaster a(1, 1000), b(2, 1000), ra(1, 1000), rb(2, 1000);
      a.SetProfiles(leftA, rightA, 400, 100);
      b.SetProfiles(leftB, rightB, 400, 100);
      ra.SetProfiles(reversed(leftA), reversed(rightA), 400, 100);
      rb.SetProfiles(reversed(leftB), reversed(rightB), 400, 100);
      const TGapProfile fast = a.MeasureAtGap(b, 0.2, gap);
      const TGapProfile full = ra.MeasureAtGap(rb, 0.2, gap);
      ASSERT_TRUE(fast.Found);
      // The least distance and the counts do not depend on the order of the rows, so they need no
      // allowance beyond floating point rounding.
      EXPECT_DOUBLE_EQ(fast.MinDistance, full.MinDistance);
      EXPECT_EQ(fast.NearCount, full.NearCount);
      // The full scan sums the rows in the other order.
      EXPECT_NEAR(fast.NearSum, full.NearSum, 1e-9);
      EXPECT_NEAR(fast.Distance, full.Distance, 1e-9);
      EXPECT_EQ(fast.Band15.Count, full.Band15.Count);
      EXPECT_NEAR(fast.Band15.Average, full.Band15.Average, 1e-9);
      EXPECT_EQ(fast.Band0to3.Count, full.Band0to3.Count);
      EXPECT_EQ(fast.Band3to6.Count, full.Band3to6.Count);
      EXPECT_EQ(fast.Band6to9.Count, full.Band6to9.Count);
    }
  }
}

// Holds a document and an engine working on it. The engine is declared after the document and so
// is destroyed before it.
class OpticalEngine : public qmtest::FontDataSuite {
 protected:
  // Imports a font and builds a new engine for its default master. The fatal check leaves only
  // this function, not the calling test, so after a failed import the engine stays null.
  void Open(const QString& aPath) {
    TOpenTypeImporter importer(doc);
    importer.ImportFromFile(aPath);
    ASSERT_GT(doc.Count(), 1);
    engine = std::make_unique<TOpticalMetrics>(doc, doc.FontMasters().DefaultMaster());
  }
  void OpenOptical() { Open(qmtest::FixturePath(QStringLiteral("metrics/optical.ttf"))); }
  int32_t Glyph(char aChar) { return doc.GlyphIndexByCodepoint(aChar); }

  TFontContainer doc;
  std::unique_ptr<TOpticalMetrics> engine;
};

TEST_F(OpticalEngine, SettingsClampAndKeepTheCachesWhenUnchanged) {
  OpenOptical();
  EXPECT_EQ(engine->RasterHeight(), 400);
  EXPECT_DOUBLE_EQ(engine->ScaleFactor(), 0.2);
  EXPECT_DOUBLE_EQ(engine->UpemPerc(), 0.27);
  EXPECT_DOUBLE_EQ(engine->MarginPerc(), 0.08);
  EXPECT_DOUBLE_EQ(engine->FaultFactor1(), 0);
  EXPECT_DOUBLE_EQ(engine->FaultFactor2(), 0.3);
  // Set before any pair is solved, because changing the factor empties the pair cache.
  engine->SetFaultFactor1(20);
  ASSERT_NE(engine->KernValueOfChars('L', 'O'), nullptr);
  EXPECT_EQ(engine->KernPairCount(), 1);
  // One pair needs two rasters, those of L and O.
  EXPECT_EQ(engine->RasterCount(), 2);

  engine->SetRasterHeight(100);
  // The request for 100 leaves the height at 400, so the scale and the solved pair remain valid
  // and are kept.
  EXPECT_EQ(engine->RasterHeight(), 400);
  EXPECT_DOUBLE_EQ(engine->ScaleFactor(), 0.2);
  EXPECT_EQ(engine->KernPairCount(), 1);

  // One setting per case: same sets the value already in force and must keep the pairs, other
  // changes it and must drop them. The last field is what the setting reads after other, which
  // shows the clamping.
  struct TCase {
    const char* what;
    std::function<void()> same, other;
    std::function<double()> read;
    double afterOther;
  };
  TOpticalMetrics& e = *engine;
  // The cases share one engine and their order matters: the second one's unchanged value of 0.5 is
  // what the first left after clamping 0.9. The lower limits show in 0.01 becoming 0.05 for
  // UpemPerc and 0.03 for MarginPerc.
  const TCase cases[] = {
      {"UpemPerc", [&] { e.SetUpemPerc(0.27); }, [&] { e.SetUpemPerc(0.9); }, [&] { return e.UpemPerc(); }, 0.5},
      {"UpemPerc low", [&] { e.SetUpemPerc(0.5); }, [&] { e.SetUpemPerc(0.01); }, [&] { return e.UpemPerc(); }, 0.05},
      {"MarginPerc", [&] { e.SetMarginPerc(0.08); }, [&] { e.SetMarginPerc(0.01); }, [&] { return e.MarginPerc(); },
       0.03},
      {"FaultFactor2", [&] { e.SetFaultFactor2(0.3); }, [&] { e.SetFaultFactor2(0.4); },
       [&] { return e.FaultFactor2(); }, 0.4},
      {"FaultFactor1", [&] { e.SetFaultFactor1(20); }, [&] { e.SetFaultFactor1(NAN); },
       [&] { return e.FaultFactor1(); }, NAN},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.what);
    // Solves the pair again, since the case before emptied the cache.
    e.KernValueOfChars('L', 'O');
    ASSERT_EQ(e.KernPairCount(), 1);
    c.same();
    EXPECT_EQ(e.KernPairCount(), 1);
    c.other();
    EXPECT_EQ(e.KernPairCount(), 0);
    EXPECT_EQ(e.RasterCount(), 2);  // rasters stay
    // NaN compares unequal even to itself, so an equality check would fail on the right result.
    if (std::isnan(c.afterOther))
      EXPECT_TRUE(std::isnan(c.read()));
    else
      EXPECT_DOUBLE_EQ(c.read(), c.afterOther);
  }
  // A NaN is never equal to itself: setting it again empties the cache again.
  e.SetFaultFactor1(20);
  e.KernValueOfChars('L', 'O');
  e.SetFaultFactor1(NAN);
  e.KernValueOfChars('L', 'O');
  e.SetFaultFactor1(NAN);
  EXPECT_EQ(e.KernPairCount(), 0);
  // Unlike the setters, this drops the rasters as well.
  e.Clear();
  EXPECT_EQ(e.RasterCount(), 0);
}

TEST_F(OpticalEngine, PairsAreCachedAndMissingGlyphsFindNothing) {
  OpenOptical();
  engine->SetFaultFactor1(20);
  TKernPair* pair = engine->KernValueOfChars('L', 'O');
  ASSERT_NE(pair, nullptr);
  EXPECT_TRUE(pair->Found);
  EXPECT_EQ(pair->CodePointLeft, 'L');
  EXPECT_EQ(pair->GlyphIndexLeft, Glyph('L'));
  // Pointer equality proves that the second request was answered from the cache and not solved
  // anew.
  EXPECT_EQ(engine->KernValueOfChars('L', 'O'), pair);
  // The lookup goes by the two glyph indexes: the code points passed here are 0, yet the pair made
  // for L and O is returned.
  EXPECT_EQ(engine->KernValueOfGlyphIndexes(Glyph('L'), Glyph('O'), 0, 0), pair);
  EXPECT_NE(engine->KernValueOfChars('O', 'L'), pair);
  // Asking by character for one the font does not map gives null, whereas asking by glyph index
  // gives a pair object marked as not found.
  EXPECT_EQ(engine->KernValueOfChars('L', 'x'), nullptr);
  EXPECT_EQ(engine->KernValueOfChars(0x10FFFF, 'L'), nullptr);
  const int pairs = engine->KernPairCount();
  TKernPair* missing = engine->KernValueOfGlyphIndexes(-1, Glyph('O'), 1, 2);
  EXPECT_FALSE(missing->Found);
  EXPECT_EQ(missing->Value, 0);
  EXPECT_NE(engine->KernValueOfGlyphIndexes(-1, Glyph('O'), 1, 2), missing);
  // Pairs without a glyph are not shared: two equal requests with index -1 added two entries.
  EXPECT_EQ(engine->KernPairCount(), pairs + 2);
  // An index past the font is no glyph either.
  EXPECT_FALSE(engine->KernValueOfGlyphIndexes(doc.Count() + 5, Glyph('O'), 0, 0)->Found);

  // The square ring's rows are symmetric; the L's are not.
  engine->BuildChar(Glyph('L'));
  const TCharacterRaster* ring = engine->FindCharacterRaster(Glyph('O'));
  ASSERT_NE(ring, nullptr);
  EXPECT_GE(ring->Symmetric(), 0.99);
  EXPECT_EQ(engine->FindCharacterRaster(Glyph('L'))->Symmetric(), 0);
  EXPECT_EQ(ring->ActualHeight(), 400);
  EXPECT_DOUBLE_EQ(ring->OutlineWidth(), 600);
  // 600 units at scale 0.2 are 120 pixels, and the raster is 3 columns wider, 123 in all. The ink
  // begins in column 1, as the last check of this test shows.
  EXPECT_EQ(ring->CharWidth(), 600 * 0.2 + 2 + 1);
  // 700 units tall: about 140 inked rows, the top one above the baseline row 300.
  EXPECT_NEAR(double(ring->SideCoordinatesLeft().size()), 140, 2);
  // Rows count downwards, so the top of a glyph 140 rows tall lies near row 160, above the
  // baseline in row 300.
  EXPECT_NEAR(ring->SideCoordinatesLeft().front().Coordinate.Y, 300 - 140, 2);
  EXPECT_EQ(ring->SideCoordinatesLeft().front().Coordinate.X, 1);
}

TEST_F(OpticalEngine, PairsSolvedAheadOnSeveralThreadsEqualThoseSolvedOneByOne) {
  OpenOptical();
  engine->SetFaultFactor1(20);
  TCharList chars;
  for (char c : {'L', 'O', '0', '2', '5', 'x'}) chars << c;
  TCharMetricsObjectList list;
  // Called for its side effect: it solves the pairs of all these characters ahead and leaves them
  // in the engine's cache. The bearings it writes to the list are not looked at.
  engine->CalcRSB(list, chars, chars, 0, 0, 100);
  // The second engine starts with an empty cache, so its pairs are solved independently, one per
  // call.
  TOpticalMetrics single(doc, doc.FontMasters().DefaultMaster());
  single.SetFaultFactor1(20);
  int compared = 0;
  for (int32_t left : chars)
    for (int32_t right : chars) {
      TKernPair* one = single.KernValueOfChars(left, right);
      int32_t g1 = doc.GlyphIndexByCodepoint(left), g2 = doc.GlyphIndexByCodepoint(right);
      TKernPair* ahead = engine->FindKernPair(g1, g2);
      // The character x has no glyph here, so pairs with it must be absent from both engines.
      if (!one) {
        EXPECT_EQ(ahead, nullptr);
        continue;
      }
      ASSERT_NE(ahead, nullptr) << char(left) << char(right);
      EXPECT_EQ(ahead->Found, one->Found);
      EXPECT_EQ(ahead->Value, one->Value) << char(left) << char(right);
      ++compared;
    }
  // Five of the six characters have glyphs, which makes 5 * 5 = 25 ordered pairs. The count also
  // shows that looking a pair up does not add one.
  EXPECT_EQ(compared, 25);
  EXPECT_EQ(engine->KernPairCount(), 25);
}

TEST_F(OpticalEngine, SimilarSidesNeedTheCategoryAndCloseValues) {
  OpenOptical();
  engine->SetFaultFactor1(20);
  auto glyph = [&](char c) { return doc.Items(Glyph(c)); };
  TCharList chars;
  // These are the neighbours against which the sides of two glyphs are compared.
  for (char c : {'L', 'O', '0'}) chars << c;
  // 3 and 4 are the same bar.
  EXPECT_TRUE(engine->IsSimilarGlyphLeft(*glyph('3'), *glyph('4'), chars, true));
  EXPECT_TRUE(engine->IsSimilarGlyphRight(*glyph('3'), *glyph('4'), chars, true));
  // A figure and a letter are of different categories.
  EXPECT_FALSE(engine->IsSimilarGlyphLeft(*glyph('3'), *glyph('L'), chars, false));
  // 0 (560 wide) and 5 (600) are figures with the same sides.
  EXPECT_TRUE(engine->IsSimilarGlyphLeft(*glyph('0'), *glyph('5'), chars, false));
  // Without a single pair found there is nothing to compare.
  TCharList none;
  // The font has no glyph for x, so no pair can be found with it. Even two identical bars then do
  // not count as similar.
  none << 'x';
  EXPECT_FALSE(engine->IsSimilarGlyphLeft(*glyph('3'), *glyph('4'), none, false));
}

TEST(OpticalMeans, TrimmedMeansDropOutliersAndTruncate) {
  struct TCase {
    std::vector<int32_t> values;
    int32_t mean;
  };
  std::vector<int32_t> wide(96, 0);
  // The mean is 1000 and the squared deviations are 96 * 1000² + 4 * 24000² = 2.4e9. That gives a
  // deviation of about 4899, so the four outliers, 24000 from the mean, lie far beyond twice that
  // and only the zeros remain.
  wide.insert(wide.end(), 4, 25000);
  // Values must lie strictly less than two deviations from the mean: 300 is exactly 160 away from
  // 140 and is dropped. Equal values and a single value have no spread and still give their own
  // value.
  const TCase cases[] = {
      {{100, 100}, 100},
      {{100, 100, 100, 100, 300}, 100},  // mean 140, sd 80: 300 is not within 160
      {{-7, 0}, -3},                     // integer means truncate toward zero
      {{42}, 42},
      // The squared deviations sum to 2.4e9, past 32 bits: the 25000s go.
      {wide, 0},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(TOpticalMetrics::TrimmedMeanInt(c.values), c.mean) << c.values.size();
  }
  EXPECT_DOUBLE_EQ(TOpticalMetrics::TrimmedMeanDouble({100, 100, 100, 100, 300}), 100);
  // The floating point form keeps the half that the integer form cuts off.
  EXPECT_DOUBLE_EQ(TOpticalMetrics::TrimmedMeanDouble({-7, 0}), -3.5);
  EXPECT_DOUBLE_EQ(TOpticalMetrics::TrimmedMeanDouble(wide), 0);
}

TEST_F(OpticalEngine, TabularFiguresShareOneAdvance) {
  OpenOptical();
  struct TCase {
    const char* digits;
    int32_t advance;
  };
  // For 0, 1 and 2 the ink widths 560, 580 and 600 average 580, which is the advance. For 3, 4 and
  // 5 the average would be only 400, but the advance is 540, nine tenths of the widest digit.
  const TCase cases[] = {{"012", 580}, {"345", 540}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.digits);
    TCharMetricsObjectList list;
    // Only digits already in the list take part, so giving each a bearing of 0 selects which ones
    // share an advance.
    for (const char* d = c.digits; *d; ++d) list.SetLSB(*d, 0);
    list.SetLSB('9', 7);  // no glyph: left alone
    list.SetLSB('A', 3);
    engine->CalculateTabularFigures(list);
    // Ink widths in font units, indexed by the digit itself.
    const int32_t inks[] = {560, 580, 600, 300, 300, 600};
    for (const char* d = c.digits; *d; ++d) {
      const TCharMetrics* m = list.CharMetricsByCodePoint(*d);
      EXPECT_EQ(inks[*d - '0'] + m->lsb + m->rsb, c.advance) << *d;
      // The space left over is split evenly and an odd unit goes to one side. A digit wider than
      // the advance gets negative bearings: 2 has 600 of ink for 580, so its sides total -20.
      EXPECT_LE(std::abs(m->lsb - m->rsb), 1);
    }
    EXPECT_EQ(list.CharMetricsByCodePoint('9')->lsb, 7);
    EXPECT_EQ(list.CharMetricsByCodePoint('A')->lsb, 3);
  }
  TCharMetricsObjectList empty;
  engine->CalculateTabularFigures(empty);
  EXPECT_EQ(empty.Count(), 0);
}

TEST_F(OpticalEngine, CorrectionsLimitSelfOverlapAndCentreSymmetricGlyphs) {
  OpenOptical();
  engine->BuildChar(Glyph('L'));
  engine->BuildChar(Glyph('O'));
  struct TCase {
    char glyph;
    int32_t lsb, rsb, correctedLsb, correctedRsb;
  };
  // Only negative sides count as overlap: -500 with +100 is 500, not 400, and so exceeds 450. Then
  // each negative side becomes 50 and a positive one stays. A symmetric glyph gets half the sum on
  // both sides, cut toward zero: 51 + 40 gives 45, and -7 + 0 gives -3.
  const TCase cases[] = {
      {'L', -300, -400, 50, 50},  // overlap 700 > 450
      {'L', -500, 100, 50, 100},
      {'L', 100, -460, 100, 50},
      {'L', -200, -200, -200, -200},  // 400 is within 450
      {'O', 51, 40, 45, 45},
      {'O', -7, 0, -3, -3},
      {'0', -900, -900, -900, -900},  // no raster: unchanged
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.glyph << " " << c.lsb << " " << c.rsb);
    // A new list for each case keeps the glyph under test as its single entry, which the checks
    // read as item 0.
    TCharMetricsObjectList list;
    list.SetLSB(c.glyph, c.lsb);
    list.SetRSB(c.glyph, c.rsb);
    TOpticalMetricsThread::CorrectBearings(*engine, list);
    EXPECT_EQ(list.Items(0)->lsb, c.correctedLsb);
    EXPECT_EQ(list.Items(0)->rsb, c.correctedRsb);
  }
}

// Records the progress and stops when told to.
class TRecordingThread : public TOpticalMetricsThread {
 public:
  std::vector<int32_t> Progress;
  int32_t StopAt = 1000;

 protected:
  void ReportProgress(const QString&, int32_t aPercentage) override { Progress.push_back(aPercentage); }
  // Goes by the latest report, so a run cannot be stopped before it has reported once.
  bool StopRequested() override { return !Progress.empty() && Progress.back() >= StopAt; }
};

// Adds a real font to the engine fixture. The tests are skipped where the font file does not
// exist.
class OpticalThread : public OpticalEngine {
 protected:
  static constexpr const char* kNoto = "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf";
  void SetUp() override {
    if (!QFile::exists(QLatin1String(kNoto))) GTEST_SKIP() << "fonts-noto-core is not installed";
  }
  // NotoSans-Regular with its characters beyond ASCII unmapped but for
  // e acute and E acute: every step runs, the last four on these two (the
  // whole font takes minutes in a test build; the benchmark times it).
  void OpenNotoBasic() {
    Open(QLatin1String(kNoto));
    // The code points are gathered first and deleted in one go, since removing entries during the
    // walk would disturb the indexes it uses.
    TIntegerList drop;
    for (int32_t i = 0; i < doc.Characters().Count(); ++i) {
      const int64_t cp = doc.Characters().GetItem(i)->Codepoint();
      // U+00A9 and U+20AC stay mapped as well, beside ASCII and the two accented letters.
      if (cp > 0x7F && cp != 0xE9 && cp != 0xC9 && cp != 0xA9 && cp != 0x20AC) drop.Add(int32_t(cp));
    }
    doc.BeginUpdate();
    doc.DeleteCharactersByCodepoint(drop);
    doc.EndUpdate();
    // Replaces the engine made on opening, so that nothing it may have taken from the fuller
    // character set is used.
    engine = std::make_unique<TOpticalMetrics>(doc, doc.FontMasters().DefaultMaster());
  }
  void Run(TRecordingThread& aThread, TCharMetricsObjectList& aList, int32_t aFigures) {
    if (!engine) OpenNotoBasic();
    engine->SetFaultFactor1(20);
    engine->SetUpemPerc(0.27);
    engine->Figures = aFigures;
    aThread.OpticalMetrics = engine.get();
    aThread.vCharMetricsList = &aList;
    // Called directly instead of through a started thread, so the list is complete when it returns
    // and can be checked without waiting.
    aThread.ExecuteByPenscribe();
    // The engine outlives the thread: no handler of the run is left on it.
    EXPECT_FALSE(engine->ProgressEvent);
    EXPECT_FALSE(engine->CheckTerminatedEvent);
  }
  int32_t Advance(const TCharMetricsObjectList& aList, int32_t aCodePoint) {
    const TCharMetrics* m = aList.CharMetricsByCodePoint(aCodePoint);
    EXPECT_NE(m, nullptr) << aCodePoint;
    // The advance is the outline width, rounded to a whole unit, plus both bearings. It needs the
    // glyph's raster, so it works only after a run has built it. A character without an entry is
    // reported as a failure and gives 0.
    return m ? int32_t(std::nearbyint(engine->FindCharacterRaster(doc.GlyphIndexByCodepoint(aCodePoint))->OutlineWidth())) + m->lsb + m->rsb : 0;
  }
};

TEST_F(OpticalThread, SpacesTheLatinLettersFiguresAndPunctuation) {
  TRecordingThread thread;
  TCharMetricsObjectList list;
  Run(thread, list, 0);
  ASSERT_FALSE(thread.Progress.empty());
  EXPECT_EQ(thread.Progress.front(), 0);
  EXPECT_EQ(thread.Progress.back(), 100);
  // The percentage may stand still between reports but must not go back.
  EXPECT_TRUE(std::is_sorted(thread.Progress.begin(), thread.Progress.end()));
  for (int32_t c : {'a', 'n', 'o', 'z', 'A', 'H', 'O', '!', '?'}) {
    const TCharMetrics* m = list.CharMetricsByCodePoint(c);
    // Stops the test here, because the checks that follow use the pointer.
    ASSERT_NE(m, nullptr) << char(c);
    EXPECT_GT(m->lsb, -200) << char(c);
    EXPECT_LT(m->lsb, 300) << char(c);
    EXPECT_GT(m->rsb, -200) << char(c);
    EXPECT_LT(m->rsb, 300) << char(c);
  }
  // Straight stems sit wider from their neighbours than rounds.
  EXPECT_GT(list.CharMetricsByCodePoint('n')->lsb, list.CharMetricsByCodePoint('o')->lsb);
  // Other Latin letters get bearings too.
  ASSERT_NE(list.CharMetricsByCodePoint(0xE9), nullptr);
  ASSERT_NE(list.CharMetricsByCodePoint(0xC9), nullptr);
  // E grave was unmapped when the font was opened, so no bearings may appear for it.
  EXPECT_EQ(list.CharMetricsByCodePoint(0xE8), nullptr);
  // Figures 0: every digit ends with one advance.
  const int32_t advance = Advance(list, '0');
  for (int32_t d = '1'; d <= '9'; ++d) EXPECT_EQ(Advance(list, d), advance) << char(d);
}

TEST_F(OpticalThread, FiguresTwoLeavesTheDigitsAloneAndACancelKeepsWhatWasDone) {
  TRecordingThread thread;
  // The lowercase letters are finished by then, which is why all 26 are expected below, while the
  // punctuation has not been reached.
  thread.StopAt = 36;  // inside step 6, the capitals' right sides
  TCharMetricsObjectList list;
  Run(thread, list, 2);
  for (int32_t d = '0'; d <= '9'; ++d) EXPECT_EQ(list.CharMetricsByCodePoint(d), nullptr) << char(d);
  for (int32_t c = 'a'; c <= 'z'; ++c) ASSERT_NE(list.CharMetricsByCodePoint(c), nullptr) << char(c);
  EXPECT_EQ(list.CharMetricsByCodePoint('!'), nullptr);
  // The later steps still report their start, then end at their first pair.
  EXPECT_LT(thread.Progress.back(), 100);
  // No corrections ran: the capitals written so far have only a right side.
  for (int32_t c = 'A'; c <= 'Z'; ++c)
    if (const TCharMetrics* m = list.CharMetricsByCodePoint(c)) {
      // An entry created by its right side starts with a left side of 0. Centring would have moved
      // half of the total to the left of a symmetric capital, so a zero shows that the corrections
      // were left out. Capitals the run did not reach have no entry and are passed over.
      EXPECT_EQ(m->lsb, 0) << char(c);
    }
}

}  // namespace
}  // namespace qm
