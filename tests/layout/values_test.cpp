/*
 * Checks a GPOS value of four 16-bit numbers, x and y placement then x and y advance, without any
 * font. The same value is seen as log text, as a word of format bits, as fields picked by format
 * and as eight little-endian bytes. The cases dwell on zero fields, device bits that carry no
 * number here, and a stream that ends too early.
 */
#include <gtest/gtest.h>

#include "layout/otlf.gpos.values.h"
#include "layouttestsupport.h"

using namespace qm;
using qmtest::Bytes;
using qmtest::Hex;

namespace {

using layouttest::Value;

}  // namespace

TEST(GPOSValue, InfoStrings) {
  EXPECT_EQ(Value(0, 0, 0, 0).ToInfoString(), QStringLiteral("no change"));
  EXPECT_EQ(Value(5, -3, 0, 0).ToInfoString(), QStringLiteral("xy (5, -3)"));
  EXPECT_EQ(Value(0, 0, 120, 0).ToInfoString(), QStringLiteral("wh (120, 0)"));
  EXPECT_EQ(Value(5, -3, 120, 0).ToInfoString(), QStringLiteral("xy (5, -3) wh (120, 0)"));
  EXPECT_EQ(Value(0, 1, 0, 0).ToInfoString(), QStringLiteral("xy (0, 1)"));
}

TEST(GPOSValue, FormatVocabulary) {
  EXPECT_EQ(ValueFormatToString(0x0005), QStringLiteral("[XPlacement,XAdvance]"));
  EXPECT_EQ(ValueFormatToString(0), QStringLiteral("[]"));
  EXPECT_EQ(ValueFormatToString(0x00F0), QStringLiteral("[XPlaDevice,YPlaDevice,XAdvDevice,YAdvDevice]"));
  // Two bytes per bit set in the low byte: 0x00FF has eight bits, so 16, while 0x0104 counts only
  // bit 2, so 2.
  EXPECT_EQ(ValueRecordSize(0x00FF), 16);
  EXPECT_EQ(ValueRecordSize(0x0104), 2);
  // A field sets its bit only when it is not zero: y placement (0x2) and y advance (0x8) give
  // 0x000A.
  EXPECT_EQ(ValueFormatsToWord(Value(0, 2, 0, 4).ValueFormats()), 0x000A);
  EXPECT_EQ(ValueFormatsToWord(WordToValueFormats(0xFFFF)), 0x00FF);
}

TEST(GPOSValue, ComparisonsAndFieldAccess) {
  const TOTGPOSValue v = Value(1, 2, 3, 4);
  EXPECT_TRUE(v.Matches(&v));
  EXPECT_FALSE(v.Matches(nullptr));
  const TOTGPOSValue w = Value(1, 2, 3, 5);
  EXPECT_FALSE(v.Matches(&w));
  // The second argument is a tolerance: the last fields, 4 and 5, differ by 1.
  EXPECT_TRUE(v.HasEqualValues(w, 1));
  EXPECT_FALSE(v.HasEqualValues(w, 0));
  TOTGPOSValue x;
  x.SetValueByFormat(TValueFormat::vfYAdvance, -9);
  x.SetValueByFormat(TValueFormat::vfXAdvDevice, 50);  // no such value: nothing
  EXPECT_EQ(x.ValueByFormat(TValueFormat::vfYAdvance), -9);
  EXPECT_EQ(x.ValueByFormat(TValueFormat::vfXAdvDevice), 0);
  EXPECT_EQ(x.ValueByFormat(TValueFormat::vfReserved), 0);
  x.Clear();
  EXPECT_TRUE(x.Empty());
  x.Assign(v);
  EXPECT_TRUE(x.Matches(&v));
}

TEST(GPOSValue, ProjectForm) {
  TMemoryStream stream;
  Value(1, -1, 300, -32768).SaveToStreamQM14(stream);
  // Each number is written low byte first: 300 is 0x012C, so 2C 01, and -32768 is 0x8000, so 00
  // 80.
  EXPECT_EQ(Hex(stream.Bytes()), Hex(Bytes({1, 0, 0xFF, 0xFF, 0x2C, 1, 0, 0x80})));
  stream.SetPosition(0);
  TOTGPOSValue back;
  back.LoadFromStreamQM14(stream);
  const TOTGPOSValue expected = Value(1, -1, 300, -32768);
  EXPECT_TRUE(back.Matches(&expected));
  TMemoryStream shortStream(Bytes({1, 0, 2}));
  EXPECT_THROW(back.LoadFromStreamQM14(shortStream), EReadError);
  EXPECT_TRUE(back.Matches(&expected));  // nothing half-read
}
