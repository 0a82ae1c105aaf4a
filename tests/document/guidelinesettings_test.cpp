/*
 * Checks guideline lists and the settings object that owns them, from single values up to the
 * stored bytes. The first tests work on bare horizontal, vertical and diagonal lists: rounding,
 * lookup, sort order, angles and geometry. The later ones put the three lists inside a settings
 * object and send it through streams, a file and Assign. Stored bytes serve as the measure of
 * equality there, so a change to the layout breaks the literal byte expectations as well as the
 * round trips. Change counters show which operations notify and how often.
 */
#include <gtest/gtest.h>

#include "document/guidelinesettings.h"
#include "fontdata/fontdata.streams.h"

using namespace qm;

namespace {
// Two settings count as equal in these tests when their streams match byte for byte, which covers
// flags, colour, style and the three lists at once.
QByteArray StoredGuides(const TGuideLineSettings& aSettings) {
  TMemoryStream out;
  aSettings.SaveToStream(out);
  return out.Bytes();
}
}  // namespace

TEST(Guidelines, StraightValuesRoundHalfToEvenAndAreFound) {
  TGuidelinesHorizontal list;
  int changes = 0;
  list.OnChange = [&] { ++changes; };
  // Both inputs are ties and go to the even neighbour: 10.5 becomes 10, while 11.5 becomes 12.
  EXPECT_EQ(list.Add(10.5)->YValue(), 10);
  EXPECT_EQ(list.Add(11.5)->YValue(), 12);
  EXPECT_EQ(changes, 2);
  // Lookup allows a tiny tolerance: a difference of 0.00000005 still matches the guideline at 10,
  // a difference of 0.001 does not.
  EXPECT_EQ(list.Find(10.00000005), list.Get(0));
  EXPECT_EQ(list.Find(10.001), nullptr);
  // Force returns the guideline already at 12 and adds nothing, so the count stays 2. For 13 it
  // finds none and adds one, which is the third change.
  EXPECT_EQ(list.Force(12.0), list.Get(1));
  EXPECT_EQ(list.Count(), 2);
  list.Force(13.0);
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(changes, 3);
  // Changing a guideline's value tells the list; moving it does not.
  list.Get(0)->SetYValue(20);
  EXPECT_EQ(changes, 4);
  // Setting the value it already has is silent too. Move takes both offsets but a horizontal
  // guideline uses the second: 20 + 7 = 27.
  list.Get(0)->SetYValue(20);
  list.Get(0)->Move(5, 7);
  EXPECT_EQ(list.Get(0)->YValue(), 27);
  EXPECT_EQ(changes, 4);
  EXPECT_TRUE(list.Remove(list.Get(0)));
  // Removing null returns false and does not notify, so the counter rises by one for the two
  // Remove calls.
  EXPECT_FALSE(list.Remove(nullptr));
  EXPECT_EQ(changes, 5);
  EXPECT_THROW(list.Get(5), EListError);
}

TEST(Guidelines, SortAndPositions) {
  TGuidelinesHorizontal horizontal;
  horizontal.Add(100);
  horizontal.Add(200);
  // Horizontal guidelines sort from high to low, vertical ones from low to high.
  horizontal.SortByValue();
  EXPECT_EQ(horizontal.Get(0)->YValue(), 200);
  EXPECT_EQ(horizontal.Get(1)->YValue(), 100);
  TGuidelinesVertical vertical;
  vertical.Add(200);
  vertical.Add(100);
  vertical.SortByValue();
  EXPECT_EQ(vertical.Get(0)->XValue(), 100);

  TGuidelinesHorizontal same;
  same.Add(100);
  same.Add(100);
  // The arguments are the two ends of a range. With two guidelines at 100, the later index is
  // returned; a range that starts exactly at 100 does not contain them.
  EXPECT_EQ(same.PositionAtGuideLine(99, 101), 1);
  EXPECT_EQ(same.PositionAtGuideLine(100, 101), -1);
}

// Angles come back in degrees from 0 up to 360. The direction from (0, 0) to (0, -10) is -90 and
// reads as 270, and a stated -30 reads as 330. Coinciding points have no direction and give 90.
TEST(Guidelines, DiagonalAngles) {
  TGuidelinesDiagonal list;
  const struct {
    TPoint p1, p2;
    double angle;
    TGuideType type;
    double expected;
  } cases[] = {{{0, 0}, {0, -10}, 0, TGuideType::gtDiagonalPoints, 270},
               {{0, 0}, {-10, 0}, 0, TGuideType::gtDiagonalPoints, 180},
               {{0, 0}, {10, 10}, 0, TGuideType::gtDiagonalPoints, 45},
               {{5, 5}, {5, 5}, 0, TGuideType::gtDiagonalPoints, 90},
               {{0, 0}, {0, 0}, -30, TGuideType::gtDiagonalAngle, 330},
               {{0, 0}, {0, 0}, 45, TGuideType::gtDiagonalAngle, 45}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(list.Add(c.p1, c.p2, c.angle, c.type)->GetAngle(), c.expected);

  TGuidelineDiagonal* angled = list.Get(4);
  EXPECT_EQ(angled->ToString(), QStringLiteral("Diagonal: point(0, 0) angle(330.000)"));
  EXPECT_EQ(list.Get(0)->ToString(), QStringLiteral("Diagonal: point1(0, 0) point2(0, -10)"));
  EXPECT_EQ(list.Get(0)->LocationToStr(), QStringLiteral("Point1(0, 0) Point2(0, -10)"));
  EXPECT_EQ(angled->LocationToStr(), QStringLiteral("Point(0, 0) Angle(330.000)"));
  EXPECT_EQ(angled->TypeToStr(), QStringLiteral("Diagonal"));
  // A type outside the known values must not fail: the text falls back to a fixed name, the
  // location is empty and the angle is 0.
  angled->SetGuideType(static_cast<TGuideType>(9));
  EXPECT_EQ(angled->ToString(), QStringLiteral("Unknown guideline"));
  EXPECT_TRUE(angled->LocationToStr().isEmpty());
  EXPECT_EQ(angled->GetAngle(), 0);
}

TEST(Guidelines, GeometryOfTheLines) {
  TGuidelinesDiagonal list;
  TGuidelineDiagonal* d = list.Add({0, 0}, {10, 10}, 0, TGuideType::gtDiagonalPoints);
  TCoordinatePoint p = d->NearestPointOnGuideline({10, 0});
  EXPECT_NEAR(p.X, 5, 1e-9);
  EXPECT_NEAR(p.Y, 5, 1e-9);
  ASSERT_TRUE(d->HasNearestHorizontalOnGuideline(3, p));
  EXPECT_NEAR(p.Y, 3, 1e-9);
  // The guideline runs on past its two defining points: -4 lies outside the span from 0 to 10 and
  // still has an answer.
  ASSERT_TRUE(d->HasNearestVerticalOnGuideline(-4, p));
  EXPECT_NEAR(p.X, -4, 1e-9);
  // An angle of 90 degrees gives an exactly vertical line.
  TGuidelineDiagonal* up = list.Add({7, 0}, {0, 0}, 90, TGuideType::gtDiagonalAngle);
  const TDoubleRect line = up->GetLine();
  // Compared exactly on purpose: a cosine of 90 degrees computed in floating point is not quite
  // zero and would tilt the line away from x = 7.
  EXPECT_EQ(line.Right, 7);
  EXPECT_FALSE(up->HasNearestHorizontalOnGuideline(3, p));

  TGuidelineHorizontal h(nullptr);
  h.SetYValue(50);
  // The segment is extended as well: from (0, 0) to (10, 10) it meets y = 50 at x = 50, far beyond
  // its end. A parallel segment has no cross point, nor does one lying on the guideline itself.
  ASSERT_TRUE(h.CalcCrossPoint({0, 0, 10, 10}, p));
  EXPECT_NEAR(p.X, 50, 1e-9);
  EXPECT_FALSE(h.CalcCrossPoint({0, 5, 10, 5}, p));
  EXPECT_FALSE(h.CalcCrossPoint({0, 50, 10, 50}, p));
  TGuidelineVertical v(nullptr);
  v.SetXValue(-3);
  EXPECT_EQ(v.ToString(), QStringLiteral("Vertical: X = -3"));
  EXPECT_EQ(h.ToString(), QStringLiteral("Horizontal: Y = 50"));

  // Coinciding points make no line: the nearest point is the point itself, and nothing crosses it.
  TGuidelineDiagonal* dot = list.Add({4, 4}, {4, 4}, 0, TGuideType::gtDiagonalPoints);
  p = dot->NearestPointOnGuideline({10, 10});
  EXPECT_EQ(p.X, 4);
  EXPECT_FALSE(dot->CalcCrossPoint({0, 0, 10, 0}, p));

  int32_t index = -1;
  TCoordinatePoint cross;
  // The point (1, 0.5) is about 0.35 from the line y = x at index 0, but 6 from the vertical at x
  // = 7, which is outside the distance of 5.
  EXPECT_TRUE(list.GuidelineAtPos({1, 0.5}, 5, index, cross));
  EXPECT_EQ(index, 0);
  EXPECT_EQ(list.PositionAtGuideLine({7.5, 20}, 1), 1);
  EXPECT_EQ(list.PositionAtGuideLine({100, -50}, 1), -1);
}

TEST(Guidelines, DiagonalSortOrder) {
  TGuidelinesDiagonal list;
  list.Add({5, 0}, {1, 1}, 0, TGuideType::gtDiagonalPoints);
  list.Add({0, 0}, {0, 0}, 80, TGuideType::gtDiagonalAngle);
  list.Add({1, 3}, {1, 1}, 0, TGuideType::gtDiagonalPoints);
  list.Add({1, 9}, {1, 1}, 0, TGuideType::gtDiagonalPoints);
  list.Add({0, 0}, {0, 0}, 10, TGuideType::gtDiagonalAngle);
  // Guidelines given by an angle come first, by rising angle. Those given by points follow, by
  // rising X of the first point and, where X is equal, by falling Y: (1, 9), (1, 3), (5, 0).
  list.SortByValue();
  EXPECT_EQ(list.Get(0)->GetAngle(), 10);
  EXPECT_EQ(list.Get(1)->GetAngle(), 80);
  EXPECT_EQ(list.Get(2)->Point1(), (TPoint{1, 9}));
  EXPECT_EQ(list.Get(3)->Point1(), (TPoint{1, 3}));
  EXPECT_EQ(list.Get(4)->Point1(), (TPoint{5, 0}));
  TGuidelineDiagonal* copy = list.Duplicate(4);
  EXPECT_EQ(copy->Point1(), (TPoint{5, 0}));
  EXPECT_EQ(copy->GuideType(), TGuideType::gtDiagonalPoints);
}

TEST(GuideLineSettings, StreamFormAndDefaults) {
  TGuideLineSettings settings;
  EXPECT_TRUE(settings.ShowGuideLines());
  EXPECT_EQ(StoredGuides(settings), qmtest::Bytes({1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  for (int i = 0; i < 3; ++i)
    settings.GuidelinesDiagonal().Add({i, -i}, {2 * i, 3}, 0, TGuideType::gtDiagonalPoints);
  // Nine bytes of settings, then a 16-bit count for each list. A diagonal guideline takes 44
  // bytes, five doubles and a 32-bit type, so three take 132.
  EXPECT_EQ(StoredGuides(settings).size(), 9 + 2 + 2 + 2 + 132);

  settings.GuidelinesHorizontal().Add(-120);
  settings.GuidelinesVertical().Add(640);
  settings.SetGuideColor(0x00123456);
  settings.SetSnapGuideLines(true);
  settings.SetGuideLineStyle(TGuideLineStyle::glsDots);
  const QByteArray bytes = StoredGuides(settings);
  // The colour is stored low byte first, while the list counts are high byte first. The last four
  // bytes here are the start of the double -120, whose low half is zero.
  EXPECT_EQ(bytes.left(15), qmtest::Bytes({1, 1, 1, 0, 1, 0x56, 0x34, 0x12, 0, 0, 1, 0, 0, 0, 0}));
  EXPECT_EQ(bytes.mid(19, 2), qmtest::Bytes({0, 1}));  // the vertical count, big-endian

  TGuideLineSettings back;
  int changes = 0;
  back.OnChange = [&](TGuideLineSettings*) { ++changes; };
  TMemoryStream in(bytes);
  back.LoadFromStream(in);
  // Loading does not raise OnChange, whereas Assign below raises it once for the whole copy.
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(StoredGuides(back), bytes);
  EXPECT_EQ(back.GuidelinesHorizontal().Get(0)->YValue(), -120);
  EXPECT_EQ(back.GuidelinesDiagonal().Get(2)->Point1(), (TPoint{2, -2}));

  TGuideLineSettings assigned;
  assigned.OnChange = [&](TGuideLineSettings*) { ++changes; };
  assigned.Assign(settings);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(StoredGuides(assigned), bytes);
  EXPECT_TRUE(assigned.RemoveGuideline(assigned.GuidelinesVertical().Get(0)));
  // Guidelines are matched by identity, not by value: the equal guideline of another settings
  // object is refused, and no change is raised.
  EXPECT_FALSE(assigned.RemoveGuideline(settings.GuidelinesVertical().Get(0)));
  EXPECT_EQ(changes, 2);

  const QString path = qmtest::OutputPath(QStringLiteral("guides.bin"));
  settings.SaveToFile(path);
  TGuideLineSettings fromFile;
  fromFile.LoadFromFile(path);
  EXPECT_EQ(StoredGuides(fromFile), bytes);
}

TEST(GuideLineSettings, ShortBodiesYieldWhatTheyHold) {
  TMemoryStream in;
  in.WriteBuffer("\x01\x01\x00\x00\x00", 5);
  WriteInt32(in, 0);
  // The count promises five guidelines but two follow. Loading keeps those two, treats the lists
  // after them as empty, and drops the vertical guideline that was there before.
  WriteUInt16BE(in, 5);
  WriteDouble(in, 10);
  WriteDouble(in, 20.5);
  in.SetPosition(0);
  TGuideLineSettings settings;
  settings.GuidelinesVertical().Add(1);
  settings.LoadFromStream(in);
  ASSERT_EQ(settings.GuidelinesHorizontal().Count(), 2);
  EXPECT_EQ(settings.GuidelinesHorizontal().Get(1)->YValue(), 20);
  EXPECT_EQ(settings.GuidelinesVertical().Count(), 0);
  EXPECT_EQ(settings.GuidelinesDiagonal().Count(), 0);

  // StoredGuides coordinates beyond 32 bits or not numbers never overflow.
  TMemoryStream odd;
  odd.WriteBuffer("\x01\x01\x00\x00\x00", 5);
  WriteInt32(odd, 0);
  WriteUInt16BE(odd, 0);
  WriteUInt16BE(odd, 0);
  WriteUInt16BE(odd, 1);
  // The doubles are both points and then the angle. Out-of-range values clamp to the 32-bit
  // limits, a NaN becomes 0, and 4.5 rounds to the even 4.
  for (double v : {1e300, -1e300, std::nan(""), 4.5, 7.0}) WriteDouble(odd, v);
  WriteInt32BE(odd, 3);
  odd.SetPosition(0);
  settings.LoadFromStream(odd);
  ASSERT_EQ(settings.GuidelinesDiagonal().Count(), 1);
  EXPECT_EQ(settings.GuidelinesDiagonal().Get(0)->Point1(), (TPoint{INT32_MAX, INT32_MIN}));
  EXPECT_EQ(settings.GuidelinesDiagonal().Get(0)->Point2(), (TPoint{0, 4}));
}

TEST(GuideLineSettings, MoreGuidelinesThanTheCountHoldsAreRefused) {
  TGuideLineSettings settings;
  settings.GuidelinesHorizontal().BeginUpdate();
  // One more than a 16-bit count can hold: 65536 would wrap to 0, so saving throws instead. With
  // one guideline deleted, 65535 fit.
  for (int i = 0; i < 65536; ++i) settings.GuidelinesHorizontal().Add(i);
  settings.GuidelinesHorizontal().EndUpdate();
  TMemoryStream out;
  EXPECT_THROW(settings.SaveToStream(out), EGuideLineException);
  settings.GuidelinesHorizontal().Delete(0);
  TMemoryStream fits;
  settings.SaveToStream(fits);
  EXPECT_EQ(fits.Size(), 15 + 65535 * 8);
}
