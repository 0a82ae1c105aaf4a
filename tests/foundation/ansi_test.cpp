// The single-byte ANSI text of font tables and old files: Latin-1 but for
// 0x80..0x9F, which take the Windows code page's characters.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>

#include "foundation/utils.ansi.h"

using namespace qm;

TEST(AnsiText, ReadsLatin1AndTheHighControlsWhereverTheyStand) {
  struct Case {
    QByteArray In;
    QString Out;
  };
  const Case cases[] = {
      {"uni00E9.sc", QStringLiteral("uni00E9.sc")},
      {"caf\xE9", QStringLiteral("caf\u00E9")},
      {"\x80", QStringLiteral("\u20AC")},
      // An undefined code keeps its control value.
      {"\x81", QStringLiteral("\u0081")},
      {"a\x9F", QStringLiteral("a\u0178")},
      {"\x9F" "a\xFF", QStringLiteral("\u0178a\u00FF")},
      {"\x7F\xA0", QStringLiteral("\u007F\u00A0")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(AnsiToString(c.In), c.Out) << c.In.toHex().constData();
    EXPECT_EQ(AnsiToString(c.In.constData(), c.In.size()), c.Out) << c.In.toHex().constData();
  }
  EXPECT_TRUE(AnsiToString(QByteArray()).isEmpty());
  EXPECT_TRUE(AnsiToString("abc", 0).isEmpty());
}

TEST(AnsiText, EveryByteComesBackThroughTheWayOut) {
  QByteArray all;
  for (int b = 0; b < 256; ++b) all.append(char(b));
  const QString text = AnsiToString(all);
  ASSERT_EQ(text.size(), 256);
  EXPECT_EQ(StringToAnsi(text), all);
  // Each byte alone reads as it does inside the whole.
  for (int b = 0; b < 256; ++b) EXPECT_EQ(AnsiToString(QByteArray(1, char(b))), text.mid(b, 1)) << b;
  EXPECT_EQ(StringToAnsi(QStringLiteral("\u4E00")), QByteArray("?"));
}
