#include <gtest/gtest.h>

#include "featurecode/framework/compiler.messages.h"

using namespace qm;

TEST(CompilerMessages, FormatByLevelAndPosition) {
  using L = TCompilerMessageLevel;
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
