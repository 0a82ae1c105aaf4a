/*
 * Exercises metrics objects from construction through tag access and stream round trips to the
 * per-location wrapper that either borrows or owns them. Field index, four-character tag and
 * stream record order are tied together: the tag table fixes the order, and the stream tests rely
 * on it. Location is handled separately from the values, so copying metrics leaves the tuple
 * alone. The tests that use masters build one axis, rebuild its ids and then create the default
 * master before binding metrics to it.
 */
#include <gtest/gtest.h>

#include "fontdata/fontdata.streams.h"
#include "support/testsupport.h"
#include "variations/fontvariationmetrics.h"
#include "variations/variations.axes.h"
#include "variations/variations.masters.h"

using namespace qm;
using qmtest::Hex;

TEST(VariationMetrics, ConstructorsSetTheirDefaults) {
  TVariationMetricsInterpolated metrics(TVarTuple{});
  EXPECT_TRUE(metrics.Enabled());
  EXPECT_FALSE(metrics.Locked());
  EXPECT_EQ(metrics.ItemIndex(), 0);
  EXPECT_EQ(metrics.CaretSlopeRise, 1);
  EXPECT_EQ(metrics.VertCaretSlopeRise, 1);
  EXPECT_EQ(metrics.CaretSlopeRun, 0);
  TVariationMetricsExInterpolated extended(TVarTuple{});
  EXPECT_TRUE(extended.Enabled());
  EXPECT_EQ(extended.ItalicAngle, 0.0);
  // Clearing is not a return to the constructor's state: both slope rises start at 1 but are
  // cleared to 0.
  metrics.Clear();
  EXPECT_EQ(metrics.CaretSlopeRise, 0);
  EXPECT_EQ(metrics.VertCaretSlopeRise, 0);
}

TEST(VariationMetrics, InterpolatedKeepsItsOwnTuplePrimaryFollowsItsMaster) {
  TVarTuple location{0.5, -1.0};
  TVariationMetricsInterpolated interpolated(location);
  TVariationMetricsExInterpolated interpolatedEx(location);
  // Changing the source tuple after construction shows that each interpolated object took its own
  // copy, as both still answer 0.5.
  location.SetItems(0, 0.25);
  EXPECT_EQ(interpolated.GetTuple()[0], 0.5);
  EXPECT_EQ(interpolatedEx.GetTuple()[0], 0.5);
  EXPECT_EQ(interpolated.GetLayerType(), TLayerType::ltInterpolated);
  EXPECT_EQ(interpolatedEx.GetLayerType(), TLayerType::ltInterpolated);

  TVariationAxes axes;
  TVariationAxis* axis = axes.AddVariationAxis();
  axis->minValue = 100;
  axis->defaultValue = 400;
  axis->maxValue = 900;
  axes.RebuildIds();
  TFontMasters masters(axes);
  TFontMaster* master = masters.AddDefault();
  TVariationMetricsPrimary primary(master);
  TVariationMetricsExPrimary primaryEx(master);
  // The tuple is replaced after both objects were bound, so reading -0.5 proves they look it up
  // through the master instead of caching it.
  master->SetTuple(TVarTuple{-0.5});
  EXPECT_EQ(primary.GetTuple()[0], -0.5);
  EXPECT_EQ(primaryEx.GetTuple()[0], -0.5);
  EXPECT_EQ(primary.GetLayerType(), TLayerType::ltPrimaryMaster);
  // A master's own metrics answer the master's location.
  EXPECT_EQ(&master->Metrics().GetTuple(), &master->GetTuple());
  // A null master is accepted and answers an empty tuple.
  TVariationMetricsPrimary orphan(nullptr);
  EXPECT_EQ(orphan.GetTuple().Count(), 0);
  // A master-bound metrics object reports a master kind without being one.
  EXPECT_TRUE(primary.IsMaster());
  // The kind queries do not all answer: this one throws even though the object is bound to the
  // default master.
  EXPECT_THROW(primary.IsDefault(), Exception);
}

TEST(VariationMetrics, TagsAddressTheFieldsInTableOrder) {
  // Position in this list is the field index, for example hcrs is 8, xhgt is 14 and gsp0 to gsp9
  // are 28 to 37. Reordering it breaks the numbers expected below.
  const char* tags[] = {"hasc", "hdsc", "hlgp", "hcla", "hcld", "vasc", "vdsc", "vlgp", "hcrs", "hcrn",
                        "hcof", "vcrs", "vcrn", "vcof", "xhgt", "cpht", "sbxs", "sbys", "sbxo", "sbyo",
                        "spxs", "spys", "spxo", "spyo", "strs", "stro", "unds", "undo", "gsp0", "gsp1",
                        "gsp2", "gsp3", "gsp4", "gsp5", "gsp6", "gsp7", "gsp8", "gsp9"};
  TVariationMetricsInterpolated m(TVarTuple{});
  // Deltas are added to the current value, so the slope rises must lose their default of 1 first;
  // otherwise CaretSlopeRise would end at 109 instead of 108.
  m.Clear();
  for (int i = 0; i < TVariationMetrics::kFieldCount; ++i) {
    EXPECT_EQ(TVariationMetrics::TagOf(i), TTag(tags[i]));
    m.ProcessDelta(tags[i], 100 + i);
  }
  EXPECT_EQ(m.TypoAscender, 100);
  EXPECT_EQ(m.WinDescent, 104);
  EXPECT_EQ(m.CaretSlopeRise, 108);
  EXPECT_EQ(m.xHeight, 114);
  EXPECT_EQ(m.UnderlineThickness, 126);
  EXPECT_EQ(m.UnderlinePosition, 127);
  EXPECT_EQ(m.gsp0, 128);
  EXPECT_EQ(m.gsp9, 137);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(m.GetGasp(i), 128 + i);
  // Gasp indexes run from 0 to 9; reading outside that range gives 0, and writing outside it does
  // not throw.
  EXPECT_EQ(m.GetGasp(10), 0);
  EXPECT_EQ(m.GetGasp(-1), 0);
  m.SetGasp(10, 5);
  m.SetGasp(3, 5);
  EXPECT_EQ(m.gsp3, 5);
  EXPECT_EQ(m.Value("zzzz"), 0);
  EXPECT_EQ(m.Value("hasc"), 100);

  m.TypoAscender = 800;
  m.ProcessDelta("hasc", -20);
  EXPECT_EQ(m.TypoAscender, 780);
  m.ProcessDelta("zzzz", 5);  // changes nothing

  TVariationMetricsInterpolated copy(TVarTuple{1});
  copy.Assign(m);
  for (int i = 0; i < TVariationMetrics::kFieldCount; ++i) EXPECT_EQ(copy.Field(i), m.Field(i));
  EXPECT_EQ(copy.GetTuple().Count(), 1);  // the location is not copied
  // Valid field indexes are 0 to 37. Unlike an unknown tag, which reads as 0, an index past the
  // end throws.
  EXPECT_THROW(m.Field(38), EListError);
}

TEST(VariationMetrics, ProjectStreamByTag) {
  TVariationMetricsInterpolated m(TVarTuple{});
  // Without a clear, the slope rises keep their 1, so field 8 becomes 1 - 8 = -7. The round trip
  // therefore compares against m's fields and not against -i.
  for (int i = 0; i < TVariationMetrics::kFieldCount; ++i) m.ProcessDelta(TVariationMetrics::TagOf(i), -i);
  TMemoryStream stream;
  m.SaveToProjectStream(stream);
  // A 4-byte count is followed by 38 records of 4 tag bytes and a 4-byte value, 308 bytes in all.
  EXPECT_EQ(stream.Size(), 4 + 38 * 8);
  // The count is little-endian, 0x26 being 38, while the tag bytes stand in reading order: 68 61
  // 73 63 is "hasc". Negative values are two's complement, so hdsc at -1 is FF FF FF FF.
  EXPECT_EQ(Hex(stream.Bytes().left(12)), "26 00 00 00 68 61 73 63 00 00 00 00");
  EXPECT_EQ(Hex(stream.Bytes().mid(12, 8)), "68 64 73 63 FF FF FF FF");
  stream.SetPosition(0);
  TVariationMetricsInterpolated back(TVarTuple{});
  back.LoadFromProjectStream(stream);
  for (int i = 0; i < TVariationMetrics::kFieldCount; ++i) EXPECT_EQ(back.Field(i), m.Field(i)) << i;
  TMemoryStream again;
  back.SaveToProjectStream(again);
  EXPECT_EQ(again.Bytes(), stream.Bytes());

  // Unknown tags are skipped, a missing tag stays 0, a repeated one adds up.
  TMemoryStream partial;
  WriteUInt32(partial, 4);
  for (auto [tag, value] : std::vector<std::pair<const char*, int32_t>>{
           {"zzzz", 9}, {"cpht", 700}, {"hasc", 750}, {"hasc", 50}}) {
    WriteTag(partial, tag);
    WriteUInt32(partial, static_cast<uint32_t>(value));
  }
  partial.SetPosition(0);
  back.LoadFromProjectStream(partial);
  // The target still holds the previous load, so these values show that loading resets first: hasc
  // is 750 + 50 = 800, and the absent slope rise is 0, not the constructor's 1.
  EXPECT_EQ(back.CapHeight, 700);
  EXPECT_EQ(back.TypoAscender, 800);
  EXPECT_EQ(back.CaretSlopeRise, 0);

  // A count of zero is valid input and still clears every field checked here.
  TMemoryStream none(qmtest::Bytes({0, 0, 0, 0}));
  back.LoadFromProjectStream(none);
  EXPECT_EQ(back.TypoAscender, 0);
  EXPECT_EQ(back.VertCaretSlopeRise, 0);

  // The count promises two records but only one follows. That first record is complete and would
  // set TypoAscender to 1, so the surviving 5 shows nothing is applied before the length is known
  // to suffice.
  TMemoryStream shortStream(qmtest::Bytes({2, 0, 0, 0, 'h', 'a', 's', 'c', 1, 0, 0, 0}));
  back.TypoAscender = 5;
  EXPECT_THROW(back.LoadFromProjectStream(shortStream), EReadError);
  EXPECT_EQ(back.TypoAscender, 5);  // refused before anything changed
}

TEST(VariationMetrics, ExtendedProjectStream) {
  TVariationMetricsExInterpolated m(TVarTuple{});
  m.Ascender = 900;
  m.Descender = -250;
  m.LineGap = 0;
  m.ItalicAngle = -12.5;
  TMemoryStream stream;
  m.SaveToProjectStream(stream);
  // The extended form has no count or tags: three 4-byte integers come first, 900 as 84 03 00 00
  // and -250 as 06 FF FF FF, then the line gap. The italic angle takes the remaining 8 of the 20
  // bytes, which keeps its fraction.
  EXPECT_EQ(Hex(stream.Bytes().left(12)), "84 03 00 00 06 FF FF FF 00 00 00 00");
  EXPECT_EQ(stream.Size(), 20);
  stream.SetPosition(0);
  TVariationMetricsExInterpolated back(TVarTuple{});
  back.LoadFromProjectStream(stream);
  EXPECT_EQ(back.Descender, -250);
  EXPECT_DOUBLE_EQ(back.ItalicAngle, -12.5);
}

TEST(MetricsInstance, OwnsInterpolatedMetricsReferencesAPrimaryMastersOwn) {
  TVariationAxes axes;
  TVariationAxis* axis = axes.AddVariationAxis();
  axis->minValue = 100;
  axis->defaultValue = 400;
  axis->maxValue = 900;
  axes.RebuildIds();
  TFontMasters masters(axes);
  TFontMaster* regular = masters.AddDefault();
  regular->Metrics().TypoAscender = 750;
  TMetricsInstance own(masters, *regular);
  EXPECT_FALSE(own.OwnsLayer());
  // Addresses are compared, not values: for a primary master the instance hands out the master's
  // own objects, so edits through either are seen by both.
  EXPECT_EQ(&own.Metrics(), &regular->Metrics());
  EXPECT_EQ(&own.MetricsEx(), &regular->MetricsEx());

  TVarTuple tuple{0.5};
  TFontMaster* medium = masters.ForceMaster(tuple, false);
  // Once the master is made intermediate, the instance builds and owns separate metrics at the
  // same location, 0.5, instead of referring to the master's.
  masters.ForceIntermediate(medium);
  TMetricsInstance interpolated(masters, *medium);
  EXPECT_TRUE(interpolated.OwnsLayer());
  EXPECT_NE(&interpolated.Metrics(), &medium->Metrics());
  EXPECT_TRUE(interpolated.Metrics().GetTuple().Equals(TVarTuple{0.5}));
  EXPECT_EQ(interpolated.Metrics().GetLayerType(), TLayerType::ltInterpolated);

  TLayerInterpolated layer(TVarTuple{-0.25});
  // No master was added at -0.25, so the result owns interpolated metrics placed at the layer's
  // tuple. The caller owns the returned instance.
  std::unique_ptr<TMetricsInstance> needed = masters.MetricsNeeded(layer);
  EXPECT_TRUE(needed->OwnsLayer());
  EXPECT_TRUE(needed->MetricsEx().GetTuple().Equals(TVarTuple{-0.25}));
}
