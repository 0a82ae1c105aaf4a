/*
 * Checks small text helpers and the message dialog helpers by calling them with fixed input and
 * comparing the exact result. Most tests stand alone and keep nothing between calls. The dialog
 * test is different: it sets a global hook that records the request and answers it, and takes the
 * hook off again.
 */
#include <gtest/gtest.h>

#include "foundation/gui/utils.dialogs.h"
#include "foundation/utils.common.h"

using namespace qm;

TEST(SanitizeFileName, Table) {
  const QString long300(300, QLatin1Char('n'));
  struct Case {
    QString in, ext, out;
  };
  // The limit is 255 UTF-16 units including the extension: with ".ufo", 255 - 4 leaves 251.
  // Trailing blanks go after the cut as well: 254 letters plus " .b" are cut to 255, and the blank
  // now at the end is dropped, leaving 254.
  const std::vector<Case> cases = {
      {"  a<b>c.  ", "", "abc"},
      {"con", "", "con_"},
      {"CON", ".txt", "CON"},
      {"Lpt9", "", "Lpt9_"},
      {"COM10", "", "COM10"},
      {"LPT0", "", "LPT0"},
      {"???", "", "file"},
      {"a\tb\x7f" "c", "", "abc"},
      {"x/y\\z:|*\"", "", "xyz"},
      {long300, "", QString(255, QLatin1Char('n'))},
      {long300, ".ufo", QString(251, QLatin1Char('n'))},
      {QString(254, QLatin1Char('a')) + " .b", "", QString(254, QLatin1Char('a'))},
  };
  for (const Case& c : cases) EXPECT_EQ(SanitizeFileName(c.in, c.ext), c.out) << c.in.toStdString();
}

TEST(SanitizeFileName, SurrogatePairsStayWholeWhenCut) {
  const QString face = QString::fromUtf8("\xF0\x9F\x98\x80");  // one code point, two UTF-16 units
  EXPECT_EQ(SanitizeFileName(face + "?"), face);
  // 254 + 2 units make 256, so a cut at 255 would keep half the pair; the whole pair goes instead.
  const QString name = QString(254, QLatin1Char('a')) + face;  // the cut would fall inside the pair
  EXPECT_EQ(SanitizeFileName(name), QString(254, QLatin1Char('a')));
}

TEST(ByteSizes, Table) {
  EXPECT_EQ(FormatByteSize(0), "0 bytes");
  EXPECT_EQ(FormatByteSize(1), "1 byte");
  EXPECT_EQ(FormatByteSize(1023), "1023 bytes");
  EXPECT_EQ(FormatByteSize(1536), "2 KB");
  // The unit is chosen before rounding: 1048575 bytes are still below a megabyte, and 1023.999 KB
  // rounds to 1024.
  EXPECT_EQ(FormatByteSize(1024 * 1024 - 1), "1024 KB");
  EXPECT_EQ(FormatByteSize(1024ll * 1024 * 1024), "1 GB");
  EXPECT_EQ(FormatKilobytes(0), "0 KB");
  EXPECT_EQ(FormatKilobytes(1), "1 KB");
  EXPECT_EQ(FormatKilobytes(1025), "2 KB");
}

TEST(UnitPrefixes, EachSystem) {
  EXPECT_EQ(FormatWithUnitPrefix(999, 0, 1), "999 ");
  EXPECT_EQ(FormatWithUnitPrefix(1500, 0, 1).remove(','), "1.5 k");
  EXPECT_EQ(FormatWithUnitPrefix(1536, 1, 2).remove(','), "1.50 Ki");
  EXPECT_EQ(FormatWithUnitPrefix(3ull << 20, 2, 0), "3 M");
  EXPECT_EQ(FormatWithUnitPrefix(1ull << 60, 1, 0), "");
}

TEST(TextRoutines, ContainsAndCollapse) {
  EXPECT_TRUE(TextContains("Hello World", "world", false));
  EXPECT_FALSE(TextContains("Hello World", "world", true));
  EXPECT_EQ(CollapseControlChars("\r\na\r\n\r\nb\r\n"), "a b");
  EXPECT_EQ(CollapseControlChars("a\tb"), "a b");
  EXPECT_EQ(CompiledPlatformName().isEmpty(), false);
}

TEST(MessageDialogs, DefaultButtonAndLocalizedCaptions) {
  EXPECT_EQ(DefaultDialogButton(Buttons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbOK})), TMsgDlgBtn::mbOK);
  EXPECT_EQ(DefaultDialogButton(Buttons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})), TMsgDlgBtn::mbYes);
  EXPECT_EQ(DefaultDialogButton(Buttons({TMsgDlgBtn::mbCancel})), TMsgDlgBtn::mbRetry);

  TMessageDialogRequest seen;
  // The hook writes to a local variable, so it must be taken off before the test ends.
  SetMessageDialogHook([&](const TMessageDialogRequest& r) {
    seen = r;
    return TModalResult::mrOk;
  });
  EXPECT_EQ(LocalizedErrorDlg("Disk full"), TModalResult::mrOk);
  SetMessageDialogHook(nullptr);
  EXPECT_EQ(seen.Message, "Disk full");
  EXPECT_EQ(seen.Type, TMsgDlgType::mtError);
  EXPECT_EQ(seen.Captions, QStringList{"OK"});
  EXPECT_EQ(seen.DefaultButton, TMsgDlgBtn::mbOK);
}
