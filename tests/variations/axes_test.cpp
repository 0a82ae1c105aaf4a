/*
 * Exercises variation axes on their three scales: user values, design values reached through the
 * value maps, and normalised values from -1 to 1 around the default. The single axis is tested
 * first, with its maps, rounding, naming, segment map and project record, then the list of axes
 * with its location indexes, ordering, selection and streams. Segment maps are checked both by
 * reading them back with a small reader in this code and through an external oracle. Most tests
 * start from the same weight axis, 100..400..900, with or without a bend at its default.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "fontdata/combinedproperties.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/namelist.h"
#include "foundation/lists.integerlist.h"
#include "support/testsupport.h"
#include "variations/fontvariationmetrics.h"
#include "variations/variations.axes.h"
#include "variations/variations.locations.h"
#include "variations/variations.masters.h"
#include "varoracle.h"

using namespace qm;
using qmtest::Hex;

namespace {

// A weight axis 100..400..900 with the maps (100,100), (400,380), (900,900).
void MakeWeight(TVariationAxis& aAxis, bool aMaps = true) {
  aAxis.InitByTag("wght");
  aAxis.minValue = 100;
  aAxis.defaultValue = 400;
  aAxis.maxValue = 900;
  // Without maps the design scale equals the user scale, which keeps the expected numbers of many
  // tests simple.
  if (aMaps) {
    aAxis.AddMap(100, 100);
    aAxis.AddMap(400, 380);
    aAxis.AddMap(900, 900);
  }
}

TVariationAxis* AddAxis(TVariationAxes& aAxes, const char* aTag, double aMin, double aDef, double aMax,
                        bool aUsed = true) {
  TVariationAxis* axis = aAxes.AddVariationAxis();
  axis->InitByTag(aTag);
  axis->minValue = aMin;
  axis->defaultValue = aDef;
  axis->maxValue = aMax;
  axis->axisUsed = aUsed;
  // The ids are rebuilt after axisUsed is set, because only axes in use get a location index.
  aAxes.RebuildIds();
  return axis;
}

// What a font reader does with a user value: normalise it on the user range,
// then run it through the segment map (as read back from our bytes).
double ApplySegmentMap(const TVariationAxis& aAxis, TMemoryStream& aAvar, double aUser) {
  // Rewinding here lets one stream serve for any number of user values.
  aAvar.SetPosition(0);
  const int n = ReadUInt16BE(aAvar);
  std::vector<std::pair<double, double>> map;
  for (int i = 0; i < n; ++i) {
    // The first number is read in a statement of its own: two reads as arguments of one call could
    // run in either order and swap the pair.
    const double from = ReadF2Dot14(aAvar);
    map.emplace_back(from, ReadF2Dot14(aAvar));
  }
  // Each side of the default has its own extent: on 100..400..900 a user value of 250 gives -150 /
  // 300 = -0.5, and 650 gives 250 / 500 = 0.5.
  double v = aUser < aAxis.defaultValue ? (aUser - aAxis.defaultValue) / (aAxis.defaultValue - aAxis.minValue)
                                        : (aUser - aAxis.defaultValue) / (aAxis.maxValue - aAxis.defaultValue);
  // Rounded to steps of 1/16384, the resolution of the 2.14 numbers in the map.
  v = std::round(v * 16384) / 16384;
  // The first segment whose end is not below the value is the one to interpolate in.
  for (size_t i = 1; i < map.size(); ++i)
    if (v <= map[i].first) {
      const auto [f0, t0] = map[i - 1];
      const auto [f1, t1] = map[i];
      return t0 + (t1 - t0) * (v - f0) / (f1 - f0);
    }
  // An empty map leaves the value as it is, so an axis without maps needs no special case.
  return v;
}

}  // namespace

TEST(AxisValueMaps, LookupsInterpolateAndExtrapolateBothWays) {
  TVariationAxis axis;
  MakeWeight(axis);
  const TAxisValueMaps& maps = axis.AxisValueMaps;
  // 250 lies halfway between 100 and 400, so the result is halfway between 100 and 380. Past the
  // last pair the slope 520 / 500 goes on: 900 + 100 * 1.04 = 1004.
  EXPECT_DOUBLE_EQ(maps.FromTo(250), 240);
  EXPECT_DOUBLE_EQ(maps.FromTo(1000), 1004);  // the last segment extrapolates
  EXPECT_DOUBLE_EQ(maps.FromTo(50), 100 - 50 * 280.0 / 300);
  EXPECT_DOUBLE_EQ(maps.ToFrom(380), 400);
  EXPECT_DOUBLE_EQ(maps.ToFrom(240), 250);
  // Plain interpolation would give about 380.00005; a value this close to a pair takes the pair's
  // own result.
  EXPECT_DOUBLE_EQ(maps.FromTo(400.00005), 380);  // within the loose tolerance
  // One pair or none is the identity.
  TAxisValueMaps one;
  one.AddMap(100, 200);
  EXPECT_DOUBLE_EQ(one.FromTo(123), 123);
  EXPECT_DOUBLE_EQ(TAxisValueMaps().ToFrom(-7), -7);
  // Two pairs at the same from value do not divide by zero.
  TAxisValueMaps flat;
  flat.AddMap(100, 100);
  flat.AddMap(100, 300);
  // The segment has no width, so there is no slope to follow and the value of the first pair is
  // returned.
  EXPECT_DOUBLE_EQ(flat.FromTo(200), 100);
}

TEST(AxisValueMaps, OptimizeSortsDropsRepeatsAndClearsIdentity) {
  // The pairs go in unsorted and with one repeat, so four pairs must come out as three in rising
  // order.
  TAxisValueMaps maps;
  maps.AddMap(900, 900);
  maps.AddMap(100, 100);
  maps.AddMap(400, 380);
  maps.AddMap(400, 380);
  maps.Optimize();
  ASSERT_EQ(maps.Count(), 3);
  EXPECT_EQ(maps[0], (TAxisValueMap{100, 100}));
  EXPECT_EQ(maps[1], (TAxisValueMap{400, 380}));
  EXPECT_EQ(maps[2], (TAxisValueMap{900, 900}));

  TAxisValueMaps identity;
  identity.AddMap(100, 100);
  // A difference of 0.00001 still counts as equal, so this map is linear and Optimize empties it.
  identity.AddMap(900, 900.00001);
  EXPECT_FALSE(identity.NonLinear());
  identity.Optimize();
  EXPECT_TRUE(identity.IsEmpty());

  maps.ClearIfTrivial();
  EXPECT_TRUE(maps.IsEmpty());
}

TEST(VariationAxis, ThreeScales) {
  TVariationAxis axis;
  axis.minValue = 100;
  axis.defaultValue = 100;
  axis.maxValue = 900;
  // The default equals the minimum here, so the upper side spans 800 units and the lower side
  // none: (500 - 100) / 800 = 0.5.
  EXPECT_DOUBLE_EQ(axis.DesignSpaceToNormalized(500), 0.5);
  EXPECT_DOUBLE_EQ(axis.DesignSpaceToNormalized(100), 0);
  // Below a side without extent the result starts at -1 and goes on with the slope of the other
  // side: -1 - 50 / 800 = -1.0625.
  EXPECT_DOUBLE_EQ(axis.DesignSpaceToNormalized(50), -1.0625);
  EXPECT_DOUBLE_EQ(axis.NormalizedToDesignSpace(1.5, false), 900);
  // The second argument allows extrapolation. On the empty side everything from 0 to -1 is the
  // default itself, and only the part beyond -1 moves: at -1.5 that is 0.5 * 800 = 400 units.
  EXPECT_DOUBLE_EQ(axis.NormalizedToDesignSpace(-0.5, true), 100);
  EXPECT_DOUBLE_EQ(axis.NormalizedToDesignSpace(-1.5, true), 100 - 400);  // a side without extent: full slope

  // The mirrored case, with the empty side above the default: 1000 lies 100 units past it and
  // gives 1 + 100 / 800 = 1.125.
  axis.defaultValue = 900;
  EXPECT_DOUBLE_EQ(axis.NormalizedToDesignSpace(1.5, true), 900 + 800 * 0.5);
  EXPECT_DOUBLE_EQ(axis.DesignSpaceToNormalized(1000), 100.0 / 800 + 1);

  axis.minValue = axis.defaultValue = axis.maxValue = 400;
  // With no extent on either side there is no slope at all, and every value must give 0 rather
  // than a division by zero.
  EXPECT_DOUBLE_EQ(axis.DesignSpaceToNormalized(1000), 0);

  TVariationAxis weight;
  MakeWeight(weight);
  EXPECT_DOUBLE_EQ(weight.DesignSpaceDef(), 380);
  // User 250 maps to design 240, and the lower design side runs from 380 down to 100, so the
  // result is -140 / 280 = -0.5.
  EXPECT_DOUBLE_EQ(weight.UserToNormalized(250), (240.0 - 380) / 280);
  EXPECT_DOUBLE_EQ(weight.NormalizedToUser(weight.UserToNormalized(650)), 650);
  EXPECT_DOUBLE_EQ(weight.NormalizedToUser(2), 900);  // clamped
  // The upper design side spans 900 - 380 = 520 units, half of which added to 380 is 640.
  EXPECT_DOUBLE_EQ(weight.NormalizedToDesignSpace(0.5, true), 640);

  // One 2.14 step up or down, extrapolation allowed.
  TAxisValue plus;
  plus.Value = 0;
  plus.UnitType = TLocationUnit::luNormalized;
  plus.PositionSpecifier = TPositionSpecifier::psPlus;
  // The step is taken on the normalised scale and then scaled by the side it falls on, here the
  // 520 units above the default.
  EXPECT_DOUBLE_EQ(weight.AxisValueToDesignSpace(plus), 380 + 520.0 / 16384);
  TAxisValue user;
  // No unit is set, so the value counts as a user value: it is normalised to -0.5 first, then
  // lowered by one step, then scaled by 280.
  user.Value = 250;
  user.PositionSpecifier = TPositionSpecifier::psMinus;
  EXPECT_DOUBLE_EQ(weight.AxisValueToDesignSpace(user), 380 + 280 * (weight.UserToNormalized(250) - 1.0 / 16384));
  TAxisValue design;
  design.Value = 1200;
  design.UnitType = TLocationUnit::luDesign;
  // A design value passes through unchanged, even beyond the maximum of 900.
  EXPECT_DOUBLE_EQ(weight.AxisValueToDesignSpace(design), 1200);
}

TEST(VariationAxis, FlagsRangeAndDefaultMap) {
  TVariationAxis axis;
  MakeWeight(axis);
  EXPECT_EQ(axis.Flags(), 0);
  axis.axisDiscrete = true;
  // Being discrete leaves the flags at 0; of the two properties only hidden shows in them.
  EXPECT_EQ(axis.Flags(), 0);
  axis.axisHidden = true;
  EXPECT_EQ(axis.Flags(), 1);

  EXPECT_TRUE(axis.InRange(100));
  EXPECT_FALSE(axis.InRange(99.9999));
  axis.axisUsed = false;
  // An axis not in use places no limit on values.
  EXPECT_TRUE(axis.InRange(5000));

  // The pair at index 1 is the one whose user value is the default, 400.
  EXPECT_EQ(axis.DefaultMapIndex(), 1);
  EXPECT_TRUE(axis.HasAxisValueMaps());
  TVariationAxis plain;
  MakeWeight(plain, false);
  plain.AddMap(100, 100);
  plain.AddMap(400, 400);
  EXPECT_EQ(plain.DefaultMapIndex(), -1);  // two pairs are never a map
  EXPECT_FALSE(plain.HasAxisValueMaps());
  plain.AddMap(900, 800);
  // Three pairs are enough for a map, but none of them sits at the new default of 500, so the axis
  // counts as having no maps.
  plain.defaultValue = 500;
  EXPECT_EQ(plain.DefaultMapIndex(), -1);
  EXPECT_FALSE(plain.HasAxisValueMaps());
}

TEST(VariationAxis, InitByTagUsesRegisteredNames) {
  TVariationAxis weight;
  weight.InitByTag("wght");
  EXPECT_EQ(weight.Names.DefaultName(), "Weight");
  TVariationAxis custom;
  custom.InitByTag("AB");
  // A tag that is not registered serves as its own name, padded with spaces to four characters.
  EXPECT_EQ(custom.Names.DefaultName(), "AB  ");
}

TEST(VariationAxis, RoundToPrecisionKeepsWithinResolution) {
  TVariationAxis axis;
  MakeWeight(axis, false);
  EXPECT_DOUBLE_EQ(axis.RoundToPrecision(399.99999), 400);
  EXPECT_DOUBLE_EQ(axis.RoundToPrecision(412.3456), 412.35);  // 0.0244 resolution
  // Half of the 300 units below the default: 400 - 150 = 250. The next value would add only 0.025
  // and ends on the default itself.
  EXPECT_DOUBLE_EQ(axis.NormalizedToUserRange(-0.5), 250);
  EXPECT_DOUBLE_EQ(axis.NormalizedToUserRange(0.00005), 400);
  axis.maxValue = axis.minValue;  // no resolution: the finest factor
  EXPECT_DOUBLE_EQ(axis.RoundToPrecision(1.23456789), 1.234568);
}

TEST(VariationAxis, MappingsStringRoundTripsAndRejectsBadText) {
  TVariationAxis axis;
  MakeWeight(axis, false);
  axis.SetMappingsString(QStringLiteral("100 100 | 400 380 | 900 900"));
  ASSERT_EQ(axis.AxisValueMaps.Count(), 3);
  EXPECT_EQ(axis.AxisValueMaps[1], (TAxisValueMap{400, 380}));
  EXPECT_EQ(axis.GetMappingsString(), "100 100 | 400 380 | 900 900");
  // Text that cannot be read in full changes nothing: the valid first pair must not replace the
  // three pairs already there, and neither may a pair with its second number missing.
  axis.SetMappingsString(QStringLiteral("100 100 | oops"));
  EXPECT_EQ(axis.AxisValueMaps.Count(), 3);
  axis.SetMappingsString(QStringLiteral("100 100 | 200"));
  EXPECT_EQ(axis.AxisValueMaps.Count(), 3);
  axis.SetMappingsString(QStringLiteral("900 800|100 120.5"));  // kept in text order
  ASSERT_EQ(axis.AxisValueMaps.Count(), 2);
  EXPECT_EQ(axis.AxisValueMaps[1], (TAxisValueMap{100, 120.5}));
  EXPECT_EQ(axis.GetMappingsString(), "900 800 | 100 120.5");
  axis.SetMappingsString(QString());
  EXPECT_TRUE(axis.AxisValueMaps.IsEmpty());
  EXPECT_EQ(axis.GetMappingsString(), "");
}

TEST(VariationAxis, SegmentMapWritesThePairsOfTheAxis) {
  TVariationAxis axis;
  MakeWeight(axis);
  TMemoryStream avar;
  // Each scale is normalised around its own default, so user 400 and design 380 both become 0. The
  // three pairs therefore come out as -1, 0 and 1 mapped to themselves.
  axis.SaveValueMapsToStream(avar);
  EXPECT_EQ(Hex(avar.Bytes()), "00 03 C0 00 C0 00 00 00 00 00 40 00 40 00");

  TVariationAxis plain;
  MakeWeight(plain, false);
  TMemoryStream empty;
  // An axis without maps still writes its count, which is zero, so each axis has a record.
  plain.SaveValueMapsToStream(empty);
  EXPECT_EQ(Hex(empty.Bytes()), "00 00");

  // A pair inside each half is normalised on its side.
  TVariationAxis five;
  MakeWeight(five, false);
  five.SetMappingsString(QStringLiteral("100 100 | 250 300 | 400 400 | 650 500 | 900 900"));
  TMemoryStream bytes;
  five.SaveValueMapsToStream(bytes);
  // User 250 is -0.5 and its design value 300 is -100 / 300; user 650 is 0.5 and its design value
  // 500 is 100 / 500 = 0.2. Results are rounded to the nearest 2.14 step.
  EXPECT_EQ(Hex(bytes.Bytes()), "00 05 C0 00 C0 00 E0 00 EA AB 00 00 00 00 20 00 0C CD 40 00 40 00");
}

TEST(VariationAxis, SegmentMapOfAPartialMapAgreesWithTheDesignSpace) {
  // Maps that stop short of the axis ends: a reader of the font must land
  // where the model does for every user value.
  TVariationAxis axis;
  MakeWeight(axis, false);
  // The pairs end at 200 and 800 while the axis runs from 100 to 900. Following the outer
  // segments, 100 comes to 150 - 100 * 0.5 = 100 and 900 to 850 + 100 * 0.75 = 925.
  axis.SetMappingsString(QStringLiteral("200 150 | 300 200 | 400 380 | 600 700 | 800 850"));
  TMemoryStream avar;
  axis.SaveValueMapsToStream(avar);
  for (double user : {100.0, 150.0, 200.0, 250.0, 300.0, 350.0, 400.0, 500.0, 600.0, 700.0, 800.0, 850.0, 900.0}) {
    const double model = axis.DesignSpaceToNormalized(axis.UserToDesignSpace(user));
    // Two steps of 1/16384 are allowed, since the user value and the numbers in the map are each
    // rounded.
    EXPECT_NEAR(ApplySegmentMap(axis, avar, user), model, 2.0 / 16384) << user;
  }
}

TEST(VariationAxis, FontToolsReadsOurSegmentMapsAsTheModelNormalises) {
  VAR_REQUIRE_ORACLE();
  const std::vector<QString> maps = {
      QStringLiteral("100 100 | 400 380 | 900 900"),
      QStringLiteral("100 100 | 250 325 | 400 400 | 650 500 | 900 900"),
      QStringLiteral("200 150 | 300 200 | 400 380 | 600 700 | 800 850"),
      QStringLiteral("150 120 | 400 400 | 500 700"),
  };
  const std::vector<double> users = {100, 130, 150, 200, 250, 300, 350, 400, 450, 500, 600, 700, 800, 850, 900};
  for (const QString& text : maps) {
    TVariationAxis axis;
    MakeWeight(axis, false);
    axis.SetMappingsString(text);
    TMemoryStream avar;
    axis.SaveValueMapsToStream(avar);
    // The request holds the command word, the map in hex, the minimum, default and maximum, the
    // number of values and then the values themselves. The answer has one entry for each value.
    QStringList request{QStringLiteral("avar"), vartest::Hex(avar.Bytes()), QStringLiteral("100"),
                        QStringLiteral("400"), QStringLiteral("900"), QString::number(users.size())};
    for (double user : users) request << QString::number(user);
    const QStringList answers = vartest::RunOracle(request);
    // Stops here on a wrong number of answers, because the loop below indexes them by the position
    // of the user value.
    ASSERT_EQ(answers.size(), static_cast<qsizetype>(users.size())) << text.toStdString();
    for (size_t i = 0; i < users.size(); ++i) {
      const double model = axis.DesignSpaceToNormalized(axis.UserToDesignSpace(users[i]));
      EXPECT_NEAR(answers[static_cast<qsizetype>(i)].toDouble(), model, 2.0 / 16384)
          << text.toStdString() << " at " << users[i];
    }
  }
}

TEST(VariationAxis, SegmentMapReadCases) {
  struct Case {
    const char* name;
    std::vector<std::pair<double, double>> pairs;
    QString expected;
  };
  // Pairs are normalised input and output; the expected text is in user and design units. For the
  // full map, -0.5 gives user 400 - 0.5 * 300 = 250 and -0.25 gives design 400 - 0.25 * 300 = 325.
  // A missing pair at -1, 0 or 1 drops the whole map, while one falling pair drops only itself.
  const std::vector<Case> cases = {
      {"only the required pairs is no map", {{-1, -1}, {0, 0}, {1, 1}}, ""},
      {"a full map", {{-1, -1}, {-0.5, -0.25}, {0, 0}, {1, 1}}, "100 100 | 250 325 | 400 400 | 900 900"},
      {"no default pair", {{-1, -1}, {-0.5, -0.25}, {0.5, 0.5}, {1, 1}}, ""},
      {"no first pair", {{-0.9, -1}, {-0.5, -0.25}, {0, 0}, {1, 1}}, ""},
      {"no last pair", {{-1, -1}, {-0.5, -0.25}, {0, 0}, {0.9, 1}}, ""},
      {"a repeated output steps up", {{-1, -1}, {0, 0}, {0.5, 0}, {1, 1}}, "100 100 | 400 400 | 650 400.0002 | 900 900"},
      {"a falling pair is dropped", {{-1, -1}, {-0.5, -0.25}, {-0.6, -0.2}, {0, 0}, {0.5, 0.5}, {1, 1}},
       "100 100 | 250 325 | 400 400 | 650 650 | 900 900"},
      // Rounded to 210.4 it would be written as -10355.
      {"a value its rounding would move stays as read", {{-1, -1}, {-0.5, -10354 / 16384.0}, {0, 0}, {1, 1}},
       "100 100 | 250 210.4126 | 400 400 | 900 900"},
  };
  for (const Case& c : cases) {
    TMemoryStream stream;
    // The record is a 16-bit count followed by the pairs, input before output, all big-endian.
    WriteUInt16BE(stream, static_cast<uint16_t>(c.pairs.size()));
    for (const auto& [from, to] : c.pairs) {
      WriteF2Dot14(stream, from);
      WriteF2Dot14(stream, to);
    }
    stream.SetPosition(0);
    TVariationAxis axis;
    MakeWeight(axis, false);
    axis.LoadValueMapsFromStream(stream);
    EXPECT_EQ(axis.GetMappingsString(), c.expected) << c.name;
    // The record must be consumed to its end even when its map is refused, or whatever follows in
    // the stream would be read from the wrong place.
    EXPECT_EQ(stream.Position(), stream.Size()) << c.name;
  }
}

TEST(VariationAxis, SegmentMapReadRefusesACountBeyondTheData) {
  // The count announces four pairs and the data holds one. The read must fail without leaving that
  // one pair in the axis.
  TMemoryStream stream(qmtest::Bytes({0x00, 0x04, 0xC0, 0x00, 0xC0, 0x00}));
  TVariationAxis axis;
  MakeWeight(axis, false);
  EXPECT_THROW(axis.LoadValueMapsFromStream(stream), EReadError);
  EXPECT_TRUE(axis.AxisValueMaps.IsEmpty());
}

TEST(VariationAxis, SegmentMapRoundTripsThroughTheUserScale) {
  TVariationAxis axis;
  MakeWeight(axis, false);
  axis.SetMappingsString(QStringLiteral("100 100 | 250 325 | 400 400 | 650 500 | 900 900"));
  TMemoryStream avar;
  axis.SaveValueMapsToStream(avar);
  avar.SetPosition(0);
  TVariationAxis back;
  MakeWeight(back, false);
  back.LoadValueMapsFromStream(avar);
  // Design 500 is 0.2, which a 2.14 number can only hold as 3277 / 16384, or about 500.006 when
  // scaled back. The texts agree only because loading rounds to the precision of the axis.
  EXPECT_EQ(back.GetMappingsString(), axis.GetMappingsString());
}

TEST(VariationAxis, SubSetRestrictsTheMaps) {
  TVariationAxis axis;
  MakeWeight(axis);
  // An axis cannot be cut down to a single value: the call returns false and the maps stay.
  EXPECT_FALSE(axis.SubSet(400, 400, 400));
  EXPECT_EQ(axis.AxisValueMaps.Count(), 3);

  EXPECT_TRUE(axis.SubSet(200, 500, 700));
  // The new minimum, default and maximum each get a pair computed from the old map: 200 gives 100
  // + 100 * 280 / 300 = 193.33333 and 500 gives 380 + 100 * 1.04 = 484. The old pair at 400 lies
  // inside the range and is kept.
  EXPECT_EQ(axis.GetMappingsString(), "200 193.33333 | 400 380 | 500 484 | 700 692");

  TVariationAxis plain;
  MakeWeight(plain, false);
  EXPECT_TRUE(plain.SubSet(200, 300, 400));
  EXPECT_TRUE(plain.AxisValueMaps.IsEmpty());

  // A subset that ends before the default map loses the maps.
  TVariationAxis low;
  MakeWeight(low);
  EXPECT_TRUE(low.SubSet(100, 150, 200));
  // The bend at 400 is outside the new range, yet its slope lives on in the pairs at the new
  // default and maximum: 150 gives 100 + 50 * 280 / 300 = 146.66667.
  EXPECT_EQ(low.GetMappingsString(), "100 100 | 150 146.66667 | 200 193.33333");
}

TEST(VariationAxis, ProjectRecordRoundTripsAndOlderVersionsLoad) {
  TVariationAxis axis;
  MakeWeight(axis);
  axis.Names.ForceName(1036, QStringLiteral("Graisse"));
  axis.axisOrdering = 2;
  axis.axisHidden = true;
  axis.axisDiscrete = true;
  TMemoryStream stream;
  axis.SaveToProjectStream(stream);
  // In order: the tag, the names, the ordering, one flag, three doubles, two flags and the maps.
  // Each name takes 8 bytes plus two for each character, 12 for Weight and 14 for Graisse; three
  // pairs of doubles take 48 bytes after their count.
  EXPECT_EQ(stream.Size(), 4 + (4 + (8 + 12) + (8 + 14)) + 4 + 1 + 24 + 2 + (4 + 48));
  stream.SetPosition(0);
  TVariationAxis back;
  back.LoadFromProjectStream(stream, 3);
  EXPECT_EQ(stream.Position(), stream.Size());
  TMemoryStream again;
  back.SaveToProjectStream(again);
  // Saving the loaded axis again and comparing bytes covers every stored field at once.
  EXPECT_EQ(Hex(again.Bytes()), Hex(stream.Bytes()));

  // Version 2: no discrete flag (the byte before the maps).
  QByteArray v2Bytes = stream.Bytes();
  // The maps take the last 4 + 48 bytes, so the discrete flag is the one byte just before them.
  v2Bytes.remove(v2Bytes.size() - (4 + 48) - 1, 1);
  TMemoryStream v2(v2Bytes);
  TVariationAxis second;
  second.LoadFromProjectStream(v2, 2);
  EXPECT_EQ(v2.Position(), v2.Size());
  EXPECT_FALSE(second.axisDiscrete);
  EXPECT_TRUE(second.axisHidden);
  EXPECT_EQ(second.GetMappingsString(), axis.GetMappingsString());
  EXPECT_EQ(second.Names.NameByLanguage(1036), "Graisse");

  // Version 1: the older name layout and no discrete flag.
  TMemoryStream v1;
  WriteTag(v1, "wdth");
  WriteUInt32(v1, 1);
  WriteUInt32(v1, 1033);
  // This older layout has an extra 32-bit word between the language and the length. Its odd value
  // shows that the loader skips it.
  WriteUInt32(v1, 0xDEADBEEF);
  // The length counts characters, not bytes; the five 16-bit units follow without a terminator.
  WriteUInt32(v1, 5);
  for (QChar c : QStringLiteral("Width")) WriteUInt16(v1, c.unicode());
  WriteUInt32(v1, 0x00070001);  // only the low 16 bits are the ordering
  WriteBoolean(v1, true);
  WriteDouble(v1, 75);
  WriteDouble(v1, 100);
  WriteDouble(v1, 125);
  WriteBoolean(v1, false);
  WriteUInt32(v1, 0);
  v1.SetPosition(0);
  TVariationAxis old;
  old.LoadFromProjectStream(v1, 1);
  EXPECT_EQ(v1.Position(), v1.Size());
  EXPECT_EQ(old.AxisTag, TTag("wdth"));
  EXPECT_EQ(old.Names.DefaultName(), "Width");
  EXPECT_EQ(old.axisOrdering, 1);
  EXPECT_DOUBLE_EQ(old.maxValue, 125);
  EXPECT_FALSE(old.axisDiscrete);
}

TEST(VariationAxis, NamingTakesItsOwnNameID) {
  TVariationAxis axis;
  MakeWeight(axis);
  TNameList names;
  names.AddPlatform(3, 1);
  axis.AddToName(names);
  // In a list without names the first ID handed out is 256. A second axis with the same names gets
  // that ID again instead of a new one.
  EXPECT_EQ(axis.axisNameID, 256);
  TVariationAxis same;
  same.Names.Assign(axis.Names);
  same.AddToName(names);
  EXPECT_EQ(same.axisNameID, 256);

  // An axis takes a name only under its own ID, and the return value tells the caller whether it
  // did.
  EXPECT_FALSE(axis.ProcessNaming(1036, 257, QStringLiteral("x")));
  EXPECT_TRUE(axis.ProcessNaming(1036, 256, QStringLiteral("Graisse")));
  EXPECT_EQ(axis.Names.NameByLanguage(1036), "Graisse");
  EXPECT_EQ(axis.Names.DefaultName(), "Weight");
}

// A STAT record may name the axis under another ID than fvar's: both names
// are read and written under their own IDs, while a STAT name that says
// what the fvar name says is dropped, so STAT follows the fvar name.
TEST(VariationAxis, StatNameOfItsOwn) {
  struct Case {
    const char* StatName;
    bool Kept;
  };
  for (const Case c : {Case{"Weight Class", true}, Case{"Stroke Weight", false}}) {
    SCOPED_TRACE(c.StatName);
    TVariationAxis axis;
    MakeWeight(axis);
    axis.axisNameID = 258;
    axis.statAxisNameID = 270;
    EXPECT_TRUE(axis.ProcessNaming(1033, 258, QStringLiteral("Stroke Weight")));
    EXPECT_TRUE(axis.ProcessNaming(1033, 270, QString::fromLatin1(c.StatName)));
    EXPECT_FALSE(axis.ProcessNaming(1033, 271, QStringLiteral("x")));
    // The comparison needs both names, so it runs after all of them have been processed.
    axis.DropSameStatNames();
    EXPECT_EQ(axis.Names.DefaultName(), "Stroke Weight");
    EXPECT_EQ(axis.StatNames.Count() > 0, c.Kept);

    TVariationAxis copy;
    // The copy is the one written, which also checks that Assign carries the STAT names along.
    copy.Assign(axis);
    TNameList names;
    names.AddPlatform(3, 1);
    copy.AddToName(names);
    // The IDs 258 and 270 from reading are not reused: writing hands out new ones from 256 up. A
    // kept STAT name gets the next ID, 257; without one StatNameID falls back to the fvar name's
    // 256.
    EXPECT_EQ(copy.axisNameID, 256);
    EXPECT_EQ(copy.StatNameID(), c.Kept ? 257 : 256);
    QString written;
    ASSERT_TRUE(names.GetNamePlatformList(3, 1)->GetNameStringEx(1033, copy.StatNameID(), written));
    EXPECT_EQ(written, QString::fromLatin1(c.Kept ? c.StatName : "Stroke Weight"));
  }
}

TEST(VariationAxes, IndexesSkipAxesNotInUse) {
  TVariationAxes axes;
  AddAxis(axes, "AAAA", 0, 0, 100);
  // The unused axis stands in the middle, so position in the list and location index differ for
  // the axis after it.
  AddAxis(axes, "BBBB", 0, 50, 100, false);
  AddAxis(axes, "CCCC", 10, 20, 30);
  EXPECT_EQ(axes[0]->LocationIndex(), 0);
  EXPECT_EQ(axes[1]->LocationIndex(), -1);
  EXPECT_EQ(axes[2]->LocationIndex(), 1);
  EXPECT_EQ(axes.Used(), 2);
  EXPECT_TRUE(axes.ValidAxisId(1));
  // Axis ids count only the axes in use, here 0 and 1, so 2 is invalid although the list has three
  // entries.
  EXPECT_FALSE(axes.ValidAxisId(2));
  EXPECT_EQ(axes.FirstUsed(), axes[0]);

  TVarCoordinates coordinates;
  // The tuple has one entry for each axis in use: 0.5 on 0..100 gives 50, and -1 on 10..20..30
  // gives 10.
  axes.SetCoordinates(coordinates, TVarTuple{0.5, -1}, false);
  EXPECT_EQ(coordinates.Values(), (std::vector<float>{50, 10}));
  EXPECT_EQ(axes.DisplayName(coordinates), "AAAA 50 CCCC 10");
  TVarTuple tuple;
  axes.SetTuple(tuple, coordinates);
  EXPECT_TRUE(tuple.Equals(TVarTuple{0.5, -1}));
  // One coordinate for two axes in use is an error and is not filled up with defaults.
  EXPECT_THROW(axes.SetTuple(tuple, TVarCoordinates{1}), EListError);

  TVarCoordinates def, lo, hi;
  axes.DefaultCoordinates(def);
  axes.SetDSMin(lo);
  axes.SetUSMax(hi);
  EXPECT_EQ(def.Values(), (std::vector<float>{0, 20}));
  EXPECT_EQ(lo.Values(), (std::vector<float>{0, 10}));
  EXPECT_EQ(hi.Values(), (std::vector<float>{100, 30}));
  EXPECT_TRUE(axes.IsDefault(def));
  def.SetItems(1, 20.001f);
  EXPECT_FALSE(axes.IsDefault(def));

  // Tuples beyond +1 show the extrapolated value.
  EXPECT_EQ(axes.DisplayName(TVarTuple{1.5, 0}), "AAAA 150 CCCC 20");
  // Only the coordinates there are get named.
  EXPECT_EQ(axes.DisplayName(TVarCoordinates{12.345f}), "AAAA 12.35");
}

TEST(VariationAxes, AddInsertAndLookups) {
  TVariationAxes axes;
  AddAxis(axes, "wght", 100, 400, 900);
  AddAxis(axes, "wdth", 75, 100, 125);
  AddAxis(axes, "opsz", 6, 12, 72, false);
  // An index of -1 appends. The ordering is the number of axes there were before, 3.
  TVariationAxis* added = axes.AddVariationAxis(-1);
  EXPECT_EQ(added->axisOrdering, 3);
  EXPECT_EQ(added->ItemIndex(), 3);
  // Inserting at the front moves the others up by one, so wdth is found at 2 from here on.
  TVariationAxis* front = axes.AddVariationAxis(0);
  EXPECT_EQ(front->ItemIndex(), 0);
  EXPECT_EQ(axes[1]->ItemIndex(), 1);
  EXPECT_EQ(axes.IndexByTag("wdth"), 2);
  EXPECT_EQ(axes.FindByTag("zzzz"), nullptr);
  TVariationAxis* axis = nullptr;
  EXPECT_FALSE(axes.FindUsedByTag("opsz", axis));
  // A failed lookup leaves the pointer null; opsz exists but is not in use.
  EXPECT_EQ(axis, nullptr);
  EXPECT_TRUE(axes.FindUsedByTag("wght", axis));
  EXPECT_EQ(axes.IndexByName(QStringLiteral("Width")), 2);
  axes[2]->SetInternalName(QStringLiteral("width"));
  EXPECT_EQ(axes.IndexByInternalName(QStringLiteral("width")), 2);
  EXPECT_EQ(axes.IndexByInternalName(QStringLiteral("Width")), -1);
  // The search goes by axisOrdering, not by position: this axis now stands at index 4 but keeps
  // ordering 3.
  EXPECT_EQ(axes.AxisByOrder(3), added);
}

TEST(VariationAxes, OrderingRepair) {
  // An ordering is valid when it holds each number from 0 to the count less one exactly once. A
  // repeat and a gap are both renumbered, and a valid one is left alone even if it is not
  // ascending.
  const std::vector<std::pair<std::vector<int>, std::vector<int>>> cases = {
      {{1, 0, 2}, {1, 0, 2}},
      {{0, 0, 2}, {0, 1, 2}},
      {{0, 2, 3}, {0, 1, 2}},
  };
  for (const auto& [orderings, expected] : cases) {
    TVariationAxes axes;
    for (int o : orderings) axes.AddVariationAxis()->axisOrdering = static_cast<uint16_t>(o);
    EXPECT_EQ(axes.HasValidOrdering(), orderings == expected);
    axes.FixOrder();
    std::vector<int> result;
    for (const auto& axis : axes) result.push_back(axis->axisOrdering);
    EXPECT_EQ(result, expected);
  }
  EXPECT_TRUE(TVariationAxes().HasValidOrdering());

  TVariationAxes axes;
  AddAxis(axes, "AAAA", 0, 0, 1)->axisOrdering = 1;
  AddAxis(axes, "BBBB", 0, 0, 1)->axisOrdering = 0;
  AddAxis(axes, "CCCC", 0, 0, 1)->axisOrdering = 1;
  TVariationAxesRef ref;
  // The list of references takes plain pointers; axes owns the objects and has to outlive it.
  for (const auto& axis : axes) ref.Add(axis.get());
  ref.SortByOrder();
  EXPECT_EQ(ref[0]->AxisTag, TTag("BBBB"));
  EXPECT_EQ(ref[1]->AxisTag, TTag("AAAA"));  // ties by location index
  EXPECT_EQ(ref[2]->AxisTag, TTag("CCCC"));
}

TEST(VariationAxes, NeutralizeAndNaming) {
  TVariationAxes axes;
  AddAxis(axes, "wght", 400, 400, 900);
  AddAxis(axes, "wdth", 75, 100, 100);
  TVarTuple tuple{-0.5, 0.5};
  axes.NeutralizeTuple(tuple);
  // The first axis has no room below its default and the second none above, so both entries fall
  // on a side without extent and become 0.
  EXPECT_EQ(tuple.Values(), (std::vector<double>{0, 0}));
  TVarTuple kept{0.5, -0.5};
  axes.NeutralizeTuple(kept);
  EXPECT_EQ(kept.Values(), (std::vector<double>{0.5, -0.5}));

  axes[0]->axisNameID = 300;
  axes[1]->axisNameID = 300;
  // Both axes use ID 300, so the search must not stop at the first match.
  EXPECT_TRUE(axes.ProcessNaming(1031, 300, QStringLiteral("Gewicht")));
  EXPECT_EQ(axes[0]->Names.NameByLanguage(1031), "Gewicht");
  EXPECT_EQ(axes[1]->Names.NameByLanguage(1031), "Gewicht");
  EXPECT_FALSE(axes.ProcessNaming(1031, 301, QStringLiteral("x")));
}

TEST(VariationAxes, SelectionAndCombinedProperties) {
  TVariationAxes axes;
  AddAxis(axes, "wght", 100, 400, 900);
  AddAxis(axes, "wdth", 75, 100, 125);
  AddAxis(axes, "slnt", -10, 0, 0);
  axes[0]->SetSelected(true);
  axes[2]->SetSelected(true);
  TIntegerList selection;
  // True copies the selection flags of the axes into the list; false, used further down, sets the
  // flags from the list and clears those not named in it.
  axes.SyncSelection(selection, true);
  EXPECT_EQ(selection.Values(), (std::vector<int32_t>{0, 2}));
  TCombinedAxisProperties combined = axes.CalcCombinedProperties();
  // Only selected axes are combined: both are in use, so that property is the same, while their
  // tags differ.
  EXPECT_EQ(combined.fAxisUse.fCombined, TCombinedProperty::cpSame);
  EXPECT_EQ(combined.fTag.fCombined, TCombinedProperty::cpMultiple);

  TIntegerList one{1};
  axes.SyncSelection(one, false);
  EXPECT_FALSE(axes[0]->Selected());
  EXPECT_TRUE(axes[1]->Selected());
  // The last valid index is 2.
  TIntegerList bad{3};
  EXPECT_THROW(axes.SyncSelection(bad, false), EListError);
}

TEST(VariationAxes, ProjectStreamRoundTripsByteExact) {
  TVariationAxes axes;
  TVariationAxis* weight = AddAxis(axes, "wght", 100, 400, 900);
  weight->AddMap(100, 100);
  weight->AddMap(400, 380);
  weight->AddMap(900, 900);
  AddAxis(axes, "wdth", 75, 100, 125, false);
  TMemoryStream stream;
  axes.SaveToProjectStream(stream);
  // The stream begins with the version, 3, and the number of axes, 2, both 32-bit with the low
  // byte first.
  EXPECT_EQ(Hex(stream.Bytes().left(8)), "03 00 00 00 02 00 00 00");
  stream.SetPosition(0);
  TVariationAxes back;
  back.LoadFromProjectStream(stream);
  ASSERT_EQ(back.Count(), 2);
  // The index of -1 shows that the unused state was loaded and that the location indexes were set
  // up again.
  EXPECT_EQ(back[1]->LocationIndex(), -1);
  EXPECT_TRUE(back[0]->HasAxisValueMaps());
  TMemoryStream again;
  back.SaveToProjectStream(again);
  EXPECT_EQ(Hex(again.Bytes()), Hex(stream.Bytes()));

  TVariationAxes copy;
  copy.Assign(back);
  TMemoryStream copied;
  copy.SaveToProjectStream(copied);
  EXPECT_EQ(Hex(copied.Bytes()), Hex(stream.Bytes()));

  // A count no data can hold is refused before anything is made.
  TMemoryStream huge(qmtest::Bytes({3, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}));
  TVariationAxes none;
  EXPECT_THROW(none.LoadFromProjectStream(huge), EReadError);
  EXPECT_EQ(none.Count(), 0);
  // A version above 3 is refused, even though its count of zero would leave nothing to read.
  TMemoryStream later(qmtest::Bytes({4, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_THROW(none.LoadFromProjectStream(later), EReadError);
  // A short record raises the read error.
  TMemoryStream cut(stream.Bytes().left(stream.Size() - 3));
  TVariationAxes part;
  EXPECT_THROW(part.LoadFromProjectStream(cut), EReadError);
}

TEST(VariationAxes, SetLocationFromMastersAndInterpolatedLayers) {
  TVariationAxes axes;
  AddAxis(axes, "wght", 100, 400, 900);
  AddAxis(axes, "wdth", 75, 100, 125, false);
  AddAxis(axes, "opsz", 6, 12, 72);
  TFontMasters masters(axes);
  TFontMaster* master = masters.AddDefault();
  master->SetName(QStringLiteral("Regular"));
  // Two coordinates for three axes: wdth is not in use, so the second value belongs to opsz, and
  // the location gets two entries as well.
  master->SetCoordinates(TVarCoordinates{450, 12});
  TDSLocation location;
  axes.SetLocation(location, *master);
  EXPECT_EQ(location.Name(), "Regular");
  ASSERT_EQ(location.Count(), 2);
  EXPECT_EQ(location[0]->Tag, TTag("wght"));
  EXPECT_DOUBLE_EQ(location[0]->Value, 450);
  EXPECT_EQ(location[1]->UnitType, TLocationUnit::luDesign);

  TLayerInterpolated layer(TVarTuple{2, -0.5});
  // The same location is filled again, so the values from the master must be overwritten. For
  // opsz, -0.5 gives 12 - 0.5 * 6 = 9.
  axes.SetLocation(location, layer);
  EXPECT_DOUBLE_EQ(location[0]->Value, 900);  // clamped
  EXPECT_DOUBLE_EQ(location[1]->Value, 9);
  // The name shows 400 + 2 * 500 = 1400 where the location stops at 900. A master with a name of
  // its own is shown by that name instead.
  EXPECT_EQ(axes.DisplayName(layer), "wght 1400 opsz 9");  // names extrapolate
  EXPECT_EQ(axes.DisplayName(*master), "Regular");
}
