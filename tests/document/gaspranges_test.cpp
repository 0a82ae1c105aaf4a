/*
 * Checks the document's list of gasp ranges: building it from a weight, its stream form, sorting,
 * clearing with the document, and exchange with the variation metrics. Most tests fill a list by
 * hand, run one operation and compare the text that Limits makes of the result, so order and
 * values are checked together. Lists are often filled beforehand, to show whether an operation
 * replaces or keeps what was there.
 */
#include <gtest/gtest.h>

#include "document/fontcontainer.h"
#include "document/gaspranges.h"
#include "variations/fontvariationmetrics.h"

using namespace qm;

namespace {
// Joins the limits in list order, as "8 65535", or with their behaviors as "8/10 65535/15". An
// empty list gives an empty string.
QString Limits(const TGaspRanges& aRanges, bool aWithBehavior = false) {
  QStringList parts;
  for (int32_t i = 0; i < aRanges.Count(); ++i)
    parts << (aWithBehavior ? QStringLiteral("%1/%2").arg(aRanges.Get(i)->RangeMaxPPEM).arg(aRanges.Get(i)->RangeGaspBehavior)
                            : QString::number(aRanges.Get(i)->RangeMaxPPEM));
  return parts.join(u' ');
}
}  // namespace

// The first limit drops at 400 and at 700, so the cases sit on both sides of each step: 399 gives
// 9, 400 gives 8, 699 gives 8, 700 gives 7.
TEST(GaspRanges, GenerateFollowsTheWeight) {
  const struct {
    int32_t weight;
    const char* ranges;
  } cases[] = {{100, "9/10 17/5 65535/15"}, {399, "9/10 17/5 65535/15"}, {400, "8/10 17/5 65535/15"},
               {699, "8/10 17/5 65535/15"}, {700, "7/10 17/5 65535/15"}, {900, "7/10 17/5 65535/15"}};
  TGaspRanges ranges;
  for (const auto& c : cases) {
    // A leftover range that must be gone from the result: Generate replaces the list.
    ranges.AddGaspRange(3, 3);
    ranges.Generate(c.weight);
    EXPECT_EQ(Limits(ranges, true), QString::fromLatin1(c.ranges)) << c.weight;
  }
}

TEST(GaspRanges, StreamForm) {
  TGaspRanges ranges;
  ranges.AddGaspRange(65535, 10);
  TMemoryStream out;
  ranges.SaveToStream(out);
  EXPECT_EQ(out.Bytes(), qmtest::Bytes({1, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0, 0x0A}));

  TMemoryStream in(qmtest::Bytes({0x77, 0x66, 0x55, 0x44, 2, 0, 0, 0, 0, 8, 0, 10, 0xFF, 0xFF, 0, 15}));
  TGaspRanges back;
  // Loading also replaces, so this range must not appear in the text below.
  back.AddGaspRange(1, 1);
  back.LoadFromStream(in);
  EXPECT_EQ(Limits(back, true), QStringLiteral("8/10 65535/15"));

  // The data ends before the ranges it announces; the read has to fail with EReadError.
  TMemoryStream lying(qmtest::Bytes({1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x0F, 0, 8}));
  EXPECT_THROW(back.LoadFromStream(lying), EReadError);

  // A value the 16-bit fields cannot hold is refused, never wrapped.
  TGaspRanges bad;
  bad.AddGaspRange(70000, 1);
  TMemoryStream none;
  EXPECT_THROW(bad.SaveToStream(none), EWriteError);
  // The refusal comes before the first byte is written, so no half list is left in the stream.
  EXPECT_EQ(none.Size(), 0);
}

TEST(GaspRanges, SortingKeepsEqualLimitsInOrder) {
  TGaspRanges ranges;
  ranges.AddGaspRange(17, 1);
  ranges.AddGaspRange(8, 2);
  ranges.AddGaspRange(17, 3);
  ranges.Get(0)->Selected = true;
  ranges.SortRangesByLimit();
  EXPECT_EQ(Limits(ranges, true), QStringLiteral("8/2 17/1 17/3"));
  // Index keeps the place before the sort: 8/2 was added second and so carries 1.
  EXPECT_EQ(ranges.Get(0)->Index, 1);
  EXPECT_EQ(ranges.Get(1)->Index, 0);
  EXPECT_EQ(ranges.Get(2)->Index, 2);
  EXPECT_TRUE(ranges.Get(1)->Selected);
  ranges.ClearSelection();
  EXPECT_FALSE(ranges.Get(1)->Selected);

  TGaspRanges copy;
  copy.Assign(ranges);
  EXPECT_EQ(Limits(copy, true), Limits(ranges, true));
  // The copy numbers its ranges afresh, although the source's first range still carries 1.
  EXPECT_EQ(copy.Get(0)->Index, 0);
}

TEST(GaspRanges, OwnedByTheDocument) {
  TFontContainer doc;
  doc.GaspRanges().Generate(400);
  doc.HintingTables().AddTable(TTag("prep"));
  doc.UnknownTables().AddTable(TTag("ABCD"));
  doc.BeginUpdate();
  doc.ClearAll();
  doc.EndUpdate(true);
  EXPECT_TRUE(doc.GaspRanges().IsEmpty());
  EXPECT_TRUE(doc.HintingTables().IsEmpty());
  EXPECT_TRUE(doc.UnknownTables().IsEmpty());
}

TEST(GaspRanges, MasterLimitsCoverTheFirstTenRanges) {
  TGaspRanges ranges;
  for (int i = 0; i < 12; ++i) ranges.AddGaspRange(100 + i, 15);
  // Braces are needed: with parentheses this would declare a function.
  TVariationMetricsInterpolated metrics{TVarTuple()};
  ranges.UpdateMetrics(metrics);
  EXPECT_EQ(metrics.gsp0, 100);
  EXPECT_EQ(metrics.gsp9, 109);
  for (int i = 0; i < 10; ++i) metrics.SetGasp(i, 200 + i);
  ranges.ProcessMetrics(metrics);
  EXPECT_EQ(ranges.Get(0)->RangeMaxPPEM, 200);
  EXPECT_EQ(ranges.Get(9)->RangeMaxPPEM, 209);
  EXPECT_EQ(ranges.Get(10)->RangeMaxPPEM, 110);
  EXPECT_EQ(ranges.Get(11)->RangeMaxPPEM, 111);
  // Fewer ranges than limits: only the ranges there are.
  TGaspRanges two;
  two.AddGaspRange(8, 10);
  two.AddGaspRange(65535, 15);
  TVariationMetricsInterpolated other{TVarTuple()};
  // There is no sixth range, so this value must survive UpdateMetrics.
  other.gsp5 = 77;
  two.UpdateMetrics(other);
  EXPECT_EQ(other.gsp1, 65535);
  EXPECT_EQ(other.gsp5, 77);
  two.ProcessMetrics(metrics);
  EXPECT_EQ(two.Count(), 2);
  EXPECT_EQ(two.Get(1)->RangeMaxPPEM, 201);
}
