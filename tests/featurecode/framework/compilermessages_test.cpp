/*
 * Pins the exact text built for compiler messages and durations, and the position a line and
 * column item hands back. The first two tests walk a table and print the row's level or pattern on
 * failure, so a new case needs only a new row.
 */
#include <gtest/gtest.h>

#include "featurecode/framework/compiler.messages.h"

using namespace qm;

TEST(CompilerMessages, FormatByLevelAndPosition) {
  using L = TCompilerMessageLevel;
  // Where a level shows a position at all, line and column must both be nonzero: (0, 5) and (3, 0)
  // print none. The %1 must come through unreplaced.
  const struct {
    L Level;
    int32_t Line, Col;
    const char* Expected;
  } cases[] = {
      {L::cmlError, 12, 5, "[Error] (12: 5): bad %1 token"},
      {L::cmlError, 0, 5, "[Error] : bad %1 token"},
      {L::cmlWarning, 3, 0, "[Warning] : bad %1 token"},
      {L::cmlHint, 1, 1, "[Hint] (1: 1): bad %1 token"},
      {L::cmlInfo, 12, 5, "bad %1 token"},
      {L::cmlStatus, 0, 0, "bad %1 token"},
      // The custom levels have no name: the text starts after the blank.
      {L::cmlCustom2, 2, 7, " (2: 7): bad %1 token"},
      {L::cmlCustom4, 0, 0, " : bad %1 token"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatCompilerMessage(c.Level, QStringLiteral("bad %1 token"), c.Line, c.Col).toStdString(), c.Expected)
        << int(c.Level);
}

TEST(CompilerMessages, FormatDuration) {
  // 3723456 ms is 1 h 2 min 3 s 456 ms, hence 62 whole minutes; 400 days leave 35 after a 365-day
  // year.
  const struct {
    const char* Pattern;
    int64_t Ms;
    const char* Expected;
  } cases[] = {
      {"%hh:%mm:%ss.%ms", 3723456, "01:02:03.456"},
      {"%hh:%mm:%ss.%ms", 5, "00:00:00.05"},
      {"%hh:%mm:%ss.%ms", 90061001, "01:01:01.01"},
      // "%SS" (total seconds) goes before "%S", so both get their values.
      {"%SS %S %s", 3723456, "3723 3723 3"},
      {"%MS|%MM|%M|%m|%HH|%H|%h", 3723456, "3723456|62|62|2|01|1|1"},
      {"%DD %dd %D %d", int64_t(400) * 86400000, "400 35 400 35"},
      {"%YY %Y", int64_t(800) * 86400000, "02 2"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FormatDuration(QString::fromLatin1(c.Pattern), c.Ms).toStdString(), c.Expected) << c.Pattern;
}

TEST(CompilerMessages, LineColItemKeepsThePosition) {
  const TLineColItem item(12, 5);
  EXPECT_EQ(item.Line(), 12);
  EXPECT_EQ(item.Col(), 5);
}
