// The list of side bearings per character that the optical spacing fills.
#include <gtest/gtest.h>

#include "metrics/charmetrics.h"

using namespace qm;

TEST(CharMetricsList, KeepsOneEntryPerCodePointWithTheOtherBearingZero) {
  TCharMetricsObjectList list;
  list.SetLSB(65, 12);
  list.SetRSB(66, 7);
  list.SetRSB(65, 9);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.CharMetricsByCodePoint(65)->lsb, 12);
  EXPECT_EQ(list.CharMetricsByCodePoint(65)->rsb, 9);
  EXPECT_EQ(list.CharMetricsByCodePoint(66)->lsb, 0);
  EXPECT_EQ(list.CharMetricsByCodePoint(67), nullptr);
}
