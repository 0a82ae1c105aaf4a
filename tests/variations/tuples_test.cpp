/*
 * Pins the byte encoding of packed point numbers and packed deltas, and the arithmetic of tuples
 * and variation regions. Small helpers turn plain integer lists into written bytes, which a test
 * compares with a hex literal or loads back through a memory stream. After loading, the stream
 * position is often checked too, because these lists are followed by other data in a font. The
 * region tests work on coordinates alone and compare scalars with values worked out by hand.
 */
#include <gtest/gtest.h>

#include <random>

#include "fontdata/fontdata.streams.h"
#include "variations/variations.tuples.h"
#include "varoracle.h"

using namespace qm;

namespace {

// Writes the packed font form. The form read by LoadFromStreamQM13 is a different one, with a
// 32-bit count and 32-bit values.
QByteArray PointBytes(const TPackedPointNumbers& aNumbers) {
  TMemoryStream stream;
  aNumbers.SaveToFontStream(stream);
  return stream.Bytes();
}

QByteArray DeltaBytes(const std::vector<int32_t>& aValues) {
  TPackedDeltas deltas;
  deltas.AddRange(aValues);
  TMemoryStream stream;
  deltas.SaveToStream(stream);
  return stream.Bytes();
}

TPackedPointNumbers Points(const std::vector<int32_t>& aValues) {
  TPackedPointNumbers numbers;
  numbers.AddRange(aValues);
  return numbers;
}

// The step is the difference that gets encoded, so it picks the run type: up to 128 gives byte
// runs, from 129 word runs.
std::vector<int32_t> Iota(int32_t aCount, int32_t aStart = 0, int32_t aStep = 1) {
  std::vector<int32_t> values;
  for (int32_t i = 0; i < aCount; ++i) values.push_back(aStart + i * aStep);
  return values;
}

}  // namespace

// ---------------------------------------------------------------------------
// Packed point numbers

TEST(PackedPointNumbers, WrittenByteExact) {
  // 03 is the count, 02 a byte run of three (length less one), then the differences 0, 1, 1 rather
  // than the numbers themselves.
  EXPECT_EQ(qmtest::Hex(PointBytes(Points({0, 1, 2}))), QStringLiteral("03 02 00 01 01"));
  EXPECT_EQ(qmtest::Hex(PointBytes(Points({}))), QStringLiteral("00"));
  // UseAll wins over the items: 4 and 5 are not written, and the result equals that of an empty
  // list.
  TPackedPointNumbers all = Points({4, 5});
  all.SetUseAll(true);
  EXPECT_EQ(qmtest::Hex(PointBytes(all)), QStringLiteral("00"));
  // A difference of 128 stays in a byte run, 129 starts a word run.
  EXPECT_EQ(qmtest::Hex(PointBytes(Points({128}))), QStringLiteral("01 00 80"));
  // In the control byte 80 the high bit marks 16-bit differences and the low bits hold the length
  // less one, here 0.
  EXPECT_EQ(qmtest::Hex(PointBytes(Points({129}))), QStringLiteral("01 80 00 81"));
  // The differences are 1, 299 (0x12B) and 1, so a word run stands between two byte runs.
  EXPECT_EQ(qmtest::Hex(PointBytes(Points({1, 300, 301}))), QStringLiteral("03 00 01 80 01 2B 00 01"));
}

TEST(PackedPointNumbers, CountsBelowAndFrom128) {
  // 127 is the largest count that fits one byte. From 128 the high bit of the first byte marks a
  // two-byte count, so 128 is written as 80 80.
  const QByteArray small = PointBytes(Points(Iota(127)));
  EXPECT_EQ(uint8_t(small[0]), 127);
  const QByteArray large = PointBytes(Points(Iota(128)));
  EXPECT_EQ(uint8_t(large[0]), 0x80);
  EXPECT_EQ(uint8_t(large[1]), 0x80);
  // 128 byte values make one full run.
  EXPECT_EQ(uint8_t(large[2]), 0x7F);
  EXPECT_EQ(large.size(), 2 + 1 + 128);
  // 300 byte differences split into runs of 128, 128 and 44, which cost three control bytes beside
  // the two count bytes.
  EXPECT_EQ(Points(Iota(300)).CalcDataSize(), 2 + 3 + 300);
}

TEST(PackedPointNumbers, ReadBackAndZeroMeansAll) {
  for (const auto& values : {Iota(1), Iota(127), Iota(128), Iota(500, 3, 7), Iota(40, 0, 200), Iota(300, 10, 129)}) {
    TMemoryStream stream(PointBytes(Points(values)));
    TPackedPointNumbers read;
    // Set beforehand to show that loading a count other than zero clears the flag.
    read.SetUseAll(true);
    read.LoadFromFontStream(stream);
    EXPECT_FALSE(read.UseAll());
    EXPECT_EQ(read.Values(), values);
    EXPECT_EQ(stream.Position(), stream.Size());
  }
  TMemoryStream zero(qmtest::Bytes({0}));
  // The old item 1 has to go when a zero count is loaded. The list then counts as not empty
  // although it holds no items, because it stands for all points.
  TPackedPointNumbers read = Points({1});
  read.LoadFromFontStream(zero);
  EXPECT_TRUE(read.UseAll());
  EXPECT_FALSE(read.IsEmpty());
  EXPECT_EQ(read.Count(), 0);
}

TEST(PackedPointNumbers, ARunIsReadWholeBeyondTheCount) {
  // Count 2, but the run holds three numbers.
  TMemoryStream stream(qmtest::Bytes({2, 2, 1, 1, 1, 0xAA}));
  TPackedPointNumbers read;
  read.LoadFromFontStream(stream);
  // The control byte 2 announces three differences, and all are kept. The reader stops after 1 + 1
  // + 3 bytes, so 0xAA is left for whatever follows.
  EXPECT_EQ(read.Values(), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_EQ(stream.Position(), 5);
}

TEST(PackedPointNumbers, DamagedDataRaisesTheReadError) {
  // In turn: a two-byte count without its second byte; five differences promised and one present;
  // a run without its data; a word run of two with a single byte.
  for (const QByteArray& bytes : {qmtest::Bytes({0x85}), qmtest::Bytes({5, 4, 1}), qmtest::Bytes({0xFF, 0xFF, 0}),
                                  qmtest::Bytes({2, 0x81, 0})}) {
    TMemoryStream stream(bytes);
    TPackedPointNumbers read;
    EXPECT_THROW(read.LoadFromFontStream(stream), EReadError) << qmtest::Hex(bytes).toStdString();
  }
}

TEST(PackedPointNumbers, NumbersThatCannotBeEncodedAreRefused) {
  TMemoryStream stream;
  // A falling list would need a negative difference, 70000 and -1 lie outside 16 bits unsigned,
  // and 0x8000 items exceed the 15-bit count. The stream is still empty afterwards, so a refused
  // list leaves no partial bytes.
  EXPECT_THROW(Points({5, 3}).SaveToFontStream(stream), FontException);
  EXPECT_THROW(Points({70000}).SaveToFontStream(stream), FontException);
  EXPECT_THROW(Points({-1}).SaveToFontStream(stream), FontException);
  EXPECT_THROW(Points(Iota(0x8000)).SaveToFontStream(stream), FontException);
  EXPECT_EQ(stream.Size(), 0);
}

TEST(PackedPointNumbers, MatchesExAndReset) {
  TPackedPointNumbers a = Points({1, 2});
  TPackedPointNumbers b = Points({1, 2});
  b.SetUseAll(true);
  EXPECT_TRUE(a.MatchesEx(b));  // a's items decide; b's UseAll is not consulted
  // The comparison is not symmetric: with UseAll set on the left side, equal items are not enough.
  EXPECT_FALSE(b.MatchesEx(a));
  TPackedPointNumbers c;
  c.AssignEx(b);
  EXPECT_TRUE(c.UseAll());
  EXPECT_EQ(c.Count(), 2);
  // Reset has to clear the flag as well as the items, since a list with UseAll set does not report
  // itself empty.
  c.Reset();
  EXPECT_TRUE(c.IsEmpty());
}

// ---------------------------------------------------------------------------
// Packed deltas

TEST(PackedDeltas, WrittenByteExact) {
  // Bit 7 of a control byte marks a run of zeros without data, bit 6 a run of words, and the low
  // six bits hold the length less one. A lone zero stays in its byte run and a lone small value in
  // its word run, because splitting would cost more. Two in a row do split, although the size is
  // equal: 5, 0, 0, 7 takes five bytes either way.
  struct Case {
    std::vector<int32_t> values;
    const char* bytes;
  } cases[] = {
      {{0, 0, 0}, "82"},
      {{5, 0, 7}, "02 05 00 07"},
      {{300, 5, 400}, "42 01 2C 00 05 01 90"},
      {{5, 0, 0, 7}, "00 05 81 00 07"},
      {{300, 5, 6, 400}, "40 01 2C 01 05 06 40 01 90"},
      {{-128, 127, -129, 128}, "01 80 7F 41 FF 7F 00 80"},
      {{0}, "80"},
      {{}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(qmtest::Hex(DeltaBytes(c.values)), QString::fromLatin1(c.bytes));
}

TEST(PackedDeltas, SeventyBytesMakeRunsOf64And6) {
  // Six bits of length allow 64 values in a run. The second control byte therefore sits at index 1
  // + 64 = 65 and holds 6 - 1.
  const QByteArray bytes = DeltaBytes(std::vector<int32_t>(70, 3));
  ASSERT_EQ(bytes.size(), 1 + 64 + 1 + 6);
  EXPECT_EQ(uint8_t(bytes[0]), 0x3F);
  EXPECT_EQ(uint8_t(bytes[65]), 0x05);
}

TEST(PackedDeltas, ReadBackAndBit7WinsOverBit6) {
  std::mt19937 random(7);
  for (int round = 0; round < 50; ++round) {
    std::vector<int32_t> values;
    for (int k = int(random() % 200); k > 0; --k) {
      const int kind = int(random() % 3);
      // Zeros, values from -127 to 127 and values from -30000 to 29999 are mixed, so that all
      // three run types meet in changing order.
      values.push_back(kind == 0 ? 0 : kind == 1 ? int(random() % 255) - 127 : int(random() % 60000) - 30000);
    }
    // The loader is told a number of points and reads two values for each, so the list must have
    // an even length.
    if (values.size() % 2) values.push_back(0);
    // The size the writer chooses point numbers by is the size it writes.
    EXPECT_EQ(TPackedDeltas::EncodedSize(values.data(), values.size()), size_t(DeltaBytes(values).size()));
    TMemoryStream stream(DeltaBytes(values));
    TPackedDeltas read;
    read.LoadFromStream(stream, int32_t(values.size() / 2));
    EXPECT_EQ(read.Values(), values);
    EXPECT_EQ(stream.Position(), stream.Size());
  }
  // 0xC1 has both type bits set. Taken as words it would need four more bytes; taken as zeros it
  // fills the two values of one point.
  TMemoryStream stream(qmtest::Bytes({0xC1}));
  TPackedDeltas read;
  read.LoadFromStream(stream, 1);
  EXPECT_EQ(read.Values(), (std::vector<int32_t>{0, 0}));
}

TEST(PackedDeltas, DeltasBeyond16BitsAreRefusedNotCut) {
  // The leading 1 could be encoded, yet the stream must stay empty: the range check covers the
  // whole list before output.
  TPackedDeltas deltas{1, 40000};
  TMemoryStream stream;
  try {
    deltas.SaveToStream(stream);
    FAIL() << "no error";
  } catch (const FontException& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("40000")));
    EXPECT_TRUE(e.Message().contains(QStringLiteral("'gvar'")));
  }
  EXPECT_EQ(stream.Size(), 0);
}

TEST(PackedDeltas, TruncatedRunsRaiseTheReadError) {
  // Two points need four values. The last case supplies one zero and then ends where the next
  // control byte is due.
  for (const QByteArray& bytes : {qmtest::Bytes({}), qmtest::Bytes({0x41, 1}), qmtest::Bytes({0x03, 1, 2}),
                                  qmtest::Bytes({0x80})}) {
    TMemoryStream stream(bytes);
    TPackedDeltas read;
    EXPECT_THROW(read.LoadFromStream(stream, 2), EReadError) << qmtest::Hex(bytes).toStdString();
  }
}

TEST(PackedNumbers, FontToolsDecodesWhatIsWritten) {
  VAR_REQUIRE_ORACLE();
  // The differences in {0, 128, 257, 258, 65535} are 0, 128, 129, 1 and 65277, so the list crosses
  // the byte limit and reaches the highest number.
  const std::vector<std::vector<int32_t>> pointLists = {
      {0, 1, 2}, {}, Iota(128), Iota(127), Iota(300, 0, 3), {0, 128, 257, 258, 65535}, Iota(600, 5, 100)};
  std::vector<std::vector<int32_t>> deltaLists = {{0, 0, 0},  {5, 0, 7}, {300, 5, 400}, std::vector<int32_t>(70, -4),
                                                  {-32768, 32767, 0, 0, 0, -1, 1}};
  std::mt19937 random(11);
  for (int round = 0; round < 10; ++round) {
    std::vector<int32_t> values;
    for (int k = 1 + int(random() % 300); k > 0; --k) {
      const int kind = int(random() % 4);
      values.push_back(kind == 0 ? 0 : kind < 3 ? int(random() % 255) - 127 : int(random() % 60000) - 30000);
    }
    deltaLists.push_back(values);
  }
  // Packed deltas do not store how many there are, so their count is passed along. The order of
  // the arguments is the order in which the answers are checked below.
  QStringList arguments;
  for (const auto& points : pointLists) arguments << QStringLiteral("points") << vartest::Hex(PointBytes(Points(points)));
  for (const auto& deltas : deltaLists)
    arguments << QStringLiteral("deltas") << QString::number(deltas.size()) << vartest::Hex(DeltaBytes(deltas));
  const QStringList lines = vartest::RunOracle(arguments);
  // Stops the test on a mismatch, since the loops below index lines without a check.
  ASSERT_EQ(lines.size(), int(pointLists.size() + deltaLists.size()));
  auto joined = [](const std::vector<int32_t>& aValues) {
    QStringList parts;
    for (int32_t v : aValues) parts << QString::number(v);
    return parts.join(QLatin1Char(' '));
  };
  int line = 0;
  // An empty list is written as the single byte 0, which a decoder takes to mean all points.
  for (const auto& points : pointLists)
    EXPECT_EQ(lines[line++], points.empty() ? QStringLiteral("all") : joined(points));
  for (const auto& deltas : deltaLists) EXPECT_EQ(lines[line++], joined(deltas));
}

// ---------------------------------------------------------------------------
// Delta sets

TEST(DeltaSet, ShortDeltaCountIsOnePastTheLastWideColumn) {
  EXPECT_EQ(TDeltaSet({}).CalcShortDeltaCount(), 0);
  EXPECT_EQ(TDeltaSet({1, -128, 127}).CalcShortDeltaCount(), 0);
  // The wide value 200 is at index 1, so the result is 2, and column 0 is counted in although its
  // 1 would fit a byte.
  EXPECT_EQ(TDeltaSet({1, 200, 3}).CalcShortDeltaCount(), 2);
  EXPECT_EQ(TDeltaSet({1, 2, -129}).CalcShortDeltaCount(), 3);
}

TEST(PackedLists, VersionThirteenProjectFormIsBigEndian) {
  // A 32-bit count of 2, then 7 and 0xFFFFFFFE, which is read as the signed value -2.
  TMemoryStream stream(qmtest::Bytes({0, 0, 0, 2, 0, 0, 0, 7, 0xFF, 0xFF, 0xFF, 0xFE}));
  TPackedPointNumbers points;
  points.SetUseAll(true);
  points.LoadFromStreamQM13(stream);
  EXPECT_EQ(points.Values(), (std::vector<int32_t>{7, -2}));
  // This form carries no flag, so loading leaves UseAll as it was, unlike LoadFromFontStream.
  EXPECT_TRUE(points.UseAll());
  stream.SetPosition(0);
  TDeltaSet row;
  row.LoadFromStreamQM13(stream);
  EXPECT_EQ(row.Values(), (std::vector<int32_t>{7, -2}));
}

// ---------------------------------------------------------------------------
// Tuples and regions

TEST(VarTuples, ForceFindsTuplesWithinOneStep) {
  TVarTuples tuples;
  EXPECT_EQ(tuples.Force({0.5, 0}), 0);
  EXPECT_EQ(tuples.Force({1, 0}), 1);
  // Force returns the index of a match or appends the tuple. Both coordinates are less than
  // 1/16384 away from tuple 0, so that one is reused; a full step in the next line makes a new
  // one.
  EXPECT_EQ(tuples.Force({0.5 + 0.9 / 16384, -0.9 / 16384}), 0);
  EXPECT_EQ(tuples.Force({0.5 + 1.0 / 16384, 0}), 2);
  TMemoryStream stream;
  tuples.SaveToStream(stream);
  // Eight bytes in hex with spaces take 23 characters. Each coordinate is 16 bits with 14 fraction
  // bits: 0.5 is 0x2000, 1 is 0x4000.
  EXPECT_EQ(qmtest::Hex(stream.Bytes()).left(23), QStringLiteral("20 00 00 00 40 00 00 00"));
  stream.SetPosition(0);
  TVarTuples read;
  read.LoadFromStream(stream, 3, 2);
  ASSERT_EQ(read.Count(), 3);
  EXPECT_TRUE(read[2].Equals(tuples[2]));
  EXPECT_THROW(read[3], EListError);
  stream.SetPosition(0);
  TVarTuples tooMany;
  // Four tuples of two axes need 16 bytes and the stream has 12. The three that could be read are
  // not kept.
  EXPECT_THROW(tooMany.LoadFromStream(stream, 4, 2), EReadError);
  EXPECT_EQ(tooMany.Count(), 0);
}

TEST(VarTupleRefs, AddUniqueKeepsTheFirstOfEqualTuples) {
  TVarTuple a{0.5}, b{0.5}, c{1};
  TVarTupleRefs refs;
  refs.AddUnique(a);
  refs.AddUnique(b);
  refs.AddUnique(c);
  ASSERT_EQ(refs.Count(), 2);
  // Addresses are compared because the list refers to the caller's tuples, which must therefore
  // outlive it.
  EXPECT_EQ(&refs[0], &a);
  EXPECT_EQ(&refs[1], &c);
}

TEST(RegionScalar, PlainScalar) {
  // Between start and peak an axis gives (loc - start) / (peak - start), between peak and end (end
  // - loc) / (end - peak): 0.75 in 0, 0.5, 1 gives 0.25 / 0.5 = 0.5. The factors of the axes are
  // multiplied, and an axis that is ignored contributes 1.
  struct Case {
    TVarTuple loc, start, peak, end;
    double expected;
  } cases[] = {
      {{1}, {0}, {1}, {1}, 1},
      {{0.5}, {0}, {1}, {1}, 0.5},
      {{0}, {0}, {1}, {1}, 0},
      {{0.25}, {0}, {0.5}, {1}, 0.5},
      {{0.75}, {0}, {0.5}, {1}, 0.5},
      {{1.5}, {0}, {1}, {1}, 0},      // outside the region
      {{-0.5}, {0}, {1}, {1}, 0},
      {{-0.5}, {-1}, {-1}, {0}, 0.5},
      {{0.7}, {0}, {0}, {0}, 1},      // peak 0: the axis is ignored
      {{0.7}, {-0.5}, {0.5}, {1}, 1}, // crossing the default
      {{0.7}, {0.5}, {0.2}, {1}, 1},  // out of order
      {{0.5, 0.5}, {0, 0}, {1, 1}, {1, 1}, 0.25},
      {{0.5, 1}, {0, 0}, {1, 0}, {1, 0}, 0.5},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(CalcRegionScalar(c.loc, c.start, c.peak, c.end), c.expected)
        << c.loc.ToLogString().toStdString() << " in " << c.start.ToLogString().toStdString()
        << c.peak.ToLogString().toStdString() << c.end.ToLogString().toStdString();
  // A location with more axes than the region raises an error instead of having the surplus
  // ignored.
  EXPECT_THROW(CalcRegionScalar({0.5, 0.5}, {0}, {1}, {1}), EListError);
}

TEST(RegionScalar, ExtrapolationContinuesOnlyRegionsThatReachTheAxisEnd) {
  // Each entry holds the axis index, minimum, default and maximum. Passing the list is what turns
  // extrapolation on.
  const std::vector<TAxisExtent> axes = {{0, 100, 400, 900}};
  TVariationRegion upper(TVarTuple{0}, TVarTuple{1}, TVarTuple{1});
  EXPECT_DOUBLE_EQ(upper.CalcScalar({1.5}, axes), 1.5);
  EXPECT_DOUBLE_EQ(upper.CalcScalar({1.5}), 0);
  EXPECT_DOUBLE_EQ(upper.CalcScalar({0.5}, axes), 0.5);
  TVariationRegion middle(TVarTuple{0}, TVarTuple{0.5}, TVarTuple{1});
  // (1 - 1.5) / (1 - 0.5) = -1. The next region ends at 0.8, short of the axis end, and so stays 0
  // out there.
  EXPECT_DOUBLE_EQ(middle.CalcScalar({1.5}, axes), -1);  // its falling edge continued
  TVariationRegion inner(TVarTuple{0}, TVarTuple{0.5}, TVarTuple{0.8});
  EXPECT_DOUBLE_EQ(inner.CalcScalar({1.5}, axes), 0);
  TVariationRegion lower(TVarTuple{-1}, TVarTuple{-1}, TVarTuple{0});
  EXPECT_DOUBLE_EQ(lower.CalcScalar({-1.25}, axes), 1.25);
  EXPECT_DOUBLE_EQ(lower.CalcScalar({-1.25}), 0);
  // An axis whose default is its minimum: the reference moves to 0.
  const std::vector<TAxisExtent> fromMin = {{0, 100, 100, 900}};
  TVariationRegion low(TVarTuple{0}, TVarTuple{0.5}, TVarTuple{1});
  EXPECT_DOUBLE_EQ(low.CalcScalar({-0.5}, fromMin), 1);  // loc + 1 = 0.5, the peak
  // Only used axes listed count; others do not restrict.
  TVariationRegion two(TVarTuple{0, 0}, TVarTuple{1, 1}, TVarTuple{1, 1});
  EXPECT_DOUBLE_EQ(two.CalcScalar({1, 0}, axes), 1);
}

// An axis whose minimum, default and maximum agree has no end to extrapolate
// beyond: on it the extrapolating scalar is the plain one (it used to take
// every location below a region for a point past the axis end, adding half
// the deltas at -0.5).
TEST(RegionScalar, AnAxisWithoutARangeDoesNotExtrapolate) {
  const std::vector<TAxisExtent> flat = {{0, 0, 0, 0}};
  struct Case {
    TVarTuple loc, start, peak, end;
  } cases[] = {
      {{-0.5}, {0}, {1}, {1}},  {{1.5}, {0}, {1}, {1}},    {{0.5}, {0}, {1}, {1}},   {{1}, {0}, {1}, {1}},
      {{-1.5}, {-1}, {-1}, {0}}, {{-0.5}, {-1}, {-1}, {0}}, {{0.25}, {0}, {0.5}, {1}}, {{0.7}, {0}, {0}, {0}},
      {{0}, {0}, {1}, {1}},
  };
  for (const Case& c : cases) {
    const TVariationRegion region(c.start, c.peak, c.end);
    EXPECT_DOUBLE_EQ(region.CalcScalar(c.loc, flat), region.CalcScalar(c.loc)) << c.loc.ToLogString().toStdString()
        << " in " << c.start.ToLogString().toStdString() << c.peak.ToLogString().toStdString()
        << c.end.ToLogString().toStdString();
  }
  // Beside an axis with a range, the flat one restricts and the other still
  // extrapolates.
  const std::vector<TAxisExtent> both = {{0, 100, 400, 900}, {1, 0, 0, 0}};
  TVariationRegion corner(TVarTuple{0, 0}, TVarTuple{1, 1}, TVarTuple{1, 1});
  // The factors are 1.5 * 1, then 1.5 * 0, then 1.5 * 0.5.
  EXPECT_DOUBLE_EQ(corner.CalcScalar({1.5, 1}, both), 1.5);
  EXPECT_DOUBLE_EQ(corner.CalcScalar({1.5, -0.5}, both), 0);
  EXPECT_DOUBLE_EQ(corner.CalcScalar({1.5, 0.5}, both), 0.75);
}

TEST(VariationRegion, ExtremesContainmentAndEquality) {
  TVariationRegion region(TVarTuple{-0.2, 0}, TVarTuple{0.5, 0}, TVarTuple{1, 0});
  TVarTuple far, close;
  EXPECT_TRUE(region.GetExtremeTuples(far, close));
  // The first axis spans the default: -0.2 is nearer to it and goes to close, 1 goes to far. When
  // both are equally distant, as in the next region, close gets the end.
  EXPECT_TRUE(close.Equals({-0.2, 0}));
  EXPECT_TRUE(far.Equals({1, 0}));
  TVariationRegion even(TVarTuple{-1}, TVarTuple{0}, TVarTuple{1});
  even.GetExtremeTuples(far, close);
  EXPECT_TRUE(close.Equals({1}));

  TVariationRegion inner(TVarTuple{0, 0.5}, TVarTuple{0.5, 0.5}, TVarTuple{0.8, 0.5});
  TVariationRegion outer(TVarTuple{0, 0}, TVarTuple{1, 1}, TVarTuple{1, 1});
  EXPECT_TRUE(outer.HoldsRegion(inner, -1));
  // On the first axis inner covers 0 to 0.8 and cannot hold 0 to 1, whichever second argument is
  // given.
  EXPECT_FALSE(inner.HoldsRegion(outer, -1));
  EXPECT_FALSE(inner.HoldsRegion(outer, 1));
  TVariationRegion shortRegion(TVarTuple{0}, TVarTuple{1}, TVarTuple{1});
  // A region with fewer axes is not held, even though its one axis equals the first axis of outer.
  EXPECT_FALSE(outer.HoldsRegion(shortRegion, -1));

  TVariationRegion copy;
  copy.Assign(region);
  EXPECT_TRUE(copy.EqualsEx(region));
  // Changing the copy must leave region alone; if both used the same tuple they would still
  // compare equal.
  copy.EndTuple().SetItems(0, 0.9);
  EXPECT_FALSE(copy.EqualsEx(region));
}
