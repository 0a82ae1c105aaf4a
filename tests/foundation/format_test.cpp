/*
 * Checks the text formatting functions by comparing short inputs with exact results. Most calls
 * pass the invariant settings, so that decimal and thousands separators do not depend on the
 * machine's locale. Format and FormatArray raise EConvertError when format and arguments do not
 * fit, while SafeFormat turns that error into text. The date tests build one moment, print it
 * through several patterns and take it apart again.
 */
#include <gtest/gtest.h>

#include "foundation/utils.exceptions.h"
#include "foundation/utils.format.h"

using namespace qm;

namespace {
const TFormatSettings& inv() { return InvariantFormatSettings(); }
}

TEST(Format, TableOfConversions) {
  struct Case {
    QString format;
    std::vector<TFormatArg> args;
    QString expected;
  };
  // Precision counts digits without the sign, so %.4d of -42 gives -0042. Hex and unsigned treat
  // -1 as 32 bits. 0.125 is an exact tie and rounds away from zero to 0.13, but 2.675 is stored
  // slightly below its written value and gives 2.67. A negative number that rounds to zero loses
  // its minus.
  const std::vector<Case> cases = {
      {"%d", {42}, "42"},
      {"%5d|", {42}, "   42|"},
      {"%-5d|", {42}, "42   |"},
      {"%.4d", {-42}, "-0042"},
      {"%x", {255}, "FF"},
      {"%.4x", {255}, "00FF"},
      {"%x", {-1}, "FFFFFFFF"},
      {"%u", {-1}, "4294967295"},
      {"%s and %s", {"a", "b"}, "a and b"},
      {"%.2s", {"abcdef"}, "ab"},
      {"%1:s %0:s", {"a", "b"}, "b a"},
      {"%*d", {4, 7}, "   7"},
      {"%.2f", {0.125}, "0.13"},
      {"%.2f", {2.675}, "2.67"},
      {"%.0f", {0.5}, "1"},
      {"%f", {-1.0}, "-1.00"},
      {"%.1f", {-0.04}, "0.0"},
      {"%n", {1234567.891}, "1,234,567.89"},
      {"%.0n", {1234.0}, "1,234"},
      {"%e", {1.0}, "1.00000000000000E+000"},
      {"%.3e", {-12345.0}, "-1.23E+004"},
      {"%g", {0.5}, "0.5"},
      {"%g", {100.0}, "100"},
      {"%g", {1e20}, "1E+20"},
      {"100%%", {}, "100%"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatArray(c.format, c.args.data(), static_cast<int>(c.args.size()), inv()), c.expected)
        << c.format.toStdString();
  }
}

TEST(Format, BadFormatsRaiseConvertError) {
  EXPECT_THROW(Format("%d", {"text"}, inv()), EConvertError);
  EXPECT_THROW(Format("%s", {5}, inv()), EConvertError);
  // An integer is not converted for a floating-point format; the argument must already be a
  // double, as in the table above.
  EXPECT_THROW(Format("%f", {5}, inv()), EConvertError);
  EXPECT_THROW(Format("%d %d", {5}, inv()), EConvertError);
  EXPECT_THROW(Format("%q", {5}, inv()), EConvertError);
  EXPECT_THROW(Format("50%", {}, inv()), EConvertError);
}

TEST(Format, SafeFormatNeverRaises) {
  EXPECT_EQ(SafeFormat("%d", {"x"}),
            "Format raised an EConvertError exception for %d Message: Format '%d' invalid or incompatible with argument");
  EXPECT_EQ(SafeFormat("%d items", {3}), "3 items");
}

TEST(Format, DateTimePatterns) {
  const TDateTime dt = EncodeDateTime(2026, 3, 7, 9, 5, 4, 12);
  EXPECT_EQ(FormatDateTime("yyyymmdd hhnnss zzz", dt, inv()), "20260307 090504 012");
  EXPECT_EQ(FormatDateTime("yyyy/mm/dd hh:nn", dt, inv()), "2026/03/07 09:05");
  EXPECT_EQ(FormatDateTime("d.m.yy h:mm", dt, inv()), "7.3.26 9:05");  // m after h is minutes
  EXPECT_EQ(FormatDateTime("'at' hh", dt, inv()), "at 09");
  // Day zero of TDateTime is 30 December 1899, which puts 1 January 1970 at day 25569.
  EXPECT_DOUBLE_EQ(EncodeDateTime(1899, 12, 30), 0.0);
  EXPECT_DOUBLE_EQ(EncodeDateTime(1970, 1, 1), 25569.0);
  int y, mo, d, h, mi, s, ms;
  DecodeDateTime(dt, y, mo, d, h, mi, s, ms);
  EXPECT_EQ(std::vector<int>({y, mo, d, h, mi, s, ms}), std::vector<int>({2026, 3, 7, 9, 5, 4, 12}));
}

TEST(Format, TrimStripsEverythingUpToBlank) {
  EXPECT_EQ(Trim(QString::fromUtf8("\x01\t a b \r\n\x1f")), "a b");
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("  a "), "  a");
  // The literal is split because a hex escape takes all hex digits that follow, and the letter a
  // would become part of it.
  EXPECT_EQ(Trim(QString::fromUtf8("\xc2\xa0" "a")), QString::fromUtf8("\xc2\xa0" "a"));  // no-break space stays
  EXPECT_EQ(Trim("   "), "");
}
