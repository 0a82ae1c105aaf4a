// The rich-text writer: byte-exact documents, escapes and the clipboard.
#include <QApplication>
#include <QClipboard>
#include <QMimeData>

#include <gtest/gtest.h>

#include "dialogs/utils.rtf.h"

using namespace qm;

namespace {

// Builds the frame the expected documents share, so a case states just its font table and body.
// With both empty it still gives the "{\fonttbl}" group and "\pard", which is what empty text must
// produce.
QByteArray Doc(const QByteArray& aFontTable, const QByteArray& aBody) {
  return "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl" + aFontTable + "}\r\n\\pard" + aBody + "}";
}

}  // namespace

TEST(RichText, OneCharacterInBoldNamesTheFontAndTheSize) {
  // Spelled out in full, so this check does not lean on Doc. RTF counts font sizes in half points,
  // hence 12 gives \fs24 and 9 below gives \fs18.
  EXPECT_EQ(TextToRtf(QStringLiteral("A"), QStringLiteral("F"), {true, false}, 12),
            QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 F;}}\r\n\\pard\\b\\f0\\fs24 A}"));
  EXPECT_EQ(TextToRtf(QStringLiteral("xy"), QStringLiteral("Noto Sans"), {true, true}, 9),
            Doc("{\\f0\\fnil\\fcharset0 Noto Sans;}", "\\b\\i\\f0\\fs18 xy"));
  EXPECT_EQ(TextToRtf(QStringLiteral("x"), QStringLiteral("F"), {}, 12), Doc("{\\f0\\fnil\\fcharset0 F;}", "\\f0\\fs24 x"));
}

TEST(RichText, CodeUnitsAreEscapedByRange) {
  const struct {
    char16_t Unit;
    const char* Code;
  } cases[] = {{u'\\', "\\\\"},     {u'{', "\\{"},          {u'}', "\\}"},           {u'\t', "\\'09"},
               {0x00, "\\'00"},     {0x1F, "\\'1f"},        {0x7F, "\\'7f"},         {0xE9, "\\'e9"},
               {0xFF, "\\'ff"},     {0x20, " "},            {u'~', "~"},             {0x100, "\\u256\\'3f"},
               {0x20AC, "\\u8364\\'3f"}, {0x7FFF, "\\u32767\\'3f"}, {0x8000, "\\u-32768\\'3f"}, {0xFFFD, "\\u-3\\'3f"}};
  for (const auto& c : cases) EXPECT_EQ(RtfEscapeChar(c.Unit), QString::fromLatin1(c.Code)) << int(c.Unit);
  // A character beyond the first plane is its two surrogates, each escaped.
  EXPECT_EQ(TextToRtf(QString::fromUcs4(U"\U0001F600"), QStringLiteral("F"), {}, 12),
            Doc("{\\f0\\fnil\\fcharset0 F;}", "\\f0\\fs24 \\u-10179\\'3f\\u-8704\\'3f"));
}

TEST(RichText, LinesAreParagraphsAndEmptyTextHasNoFont) {
  const QByteArray table = "{\\f0\\fnil\\fcharset0 F;}";
  // CR LF must count as one break; taken as two it would add an empty paragraph.
  for (const char* text : {"a\r\nb", "a\nb", "a\rb"})
    EXPECT_EQ(TextToRtf(QString::fromLatin1(text), QStringLiteral("F"), {}, 12),
              Doc(table, "\\f0\\fs24 a\\par\r\n\\f0\\fs24 b"))
        << text;
  // Empty lines make no run, but each line break stays.
  EXPECT_EQ(TextToRtf(QStringLiteral("a\n\nb\n"), QStringLiteral("F"), {}, 12),
            Doc(table, "\\f0\\fs24 a\\par\r\n\\par\r\n\\f0\\fs24 b\\par\r\n"));
  // A font name is passed, yet the table stays empty: an entry appears with the first run, and
  // neither empty text nor a lone line break makes one.
  EXPECT_EQ(TextToRtf(QString(), QStringLiteral("F"), {true, true}, 12), Doc("", ""));
  EXPECT_EQ(TextToRtf(QStringLiteral("\n"), QStringLiteral("F"), {true, false}, 12), Doc("", "\\par\r\n"));
}

TEST(RichText, TheFontNameCannotEndTheFontTable) {
  // Unescaped, the closing brace in the name would end the font group early and the rest would be
  // read as document text.
  EXPECT_EQ(TextToRtf(QStringLiteral("A"), QStringLiteral("F}{\\x"), {}, 12),
            Doc("{\\f0\\fnil\\fcharset0 F\\}\\{\\\\x;}", "\\f0\\fs24 A"));
  EXPECT_EQ(TextToRtf(QStringLiteral("A"), QStringLiteral("Caf\u00E9"), {}, 12),
            Doc("{\\f0\\fnil\\fcharset0 Caf\\'e9;}", "\\f0\\fs24 A"));
}

TEST(RichText, FontEntriesAreFoundByCharacterSet) {
  TRtfFontInfoList fonts;
  // The argument is the character set and the id is the entry's position. Asking for set 0 again
  // returns the same object, so the count stays at 2.
  EXPECT_EQ(fonts.ForceFont(0).FontInfoId, 0);
  EXPECT_EQ(fonts.ForceFont(2).FontInfoId, 1);
  EXPECT_EQ(&fonts.ForceFont(0), &fonts.ForceFont(0));
  EXPECT_EQ(fonts.Count(), 2);
  EXPECT_EQ(fonts.ToRtfCode(QStringLiteral("F")),
            QStringLiteral("{\\f0\\fnil\\fcharset0 F;}{\\f1\\fnil\\fcharset2 F;}"));
  // A run without a font has no font number.
  TRtfTextBlocks blocks;
  // The second block has no text and must add nothing to the output.
  blocks.Add().Text = QStringLiteral("x");
  blocks.Add();
  EXPECT_EQ(blocks.ToRtfCode({false, true}, 10), QStringLiteral("\\i\\fs20 x"));
}

TEST(RichText, TheClipboardGetsTextAndRichTextTogether) {
  QApplication::clipboard()->setText(QStringLiteral("before"));
  CopyTextToClipboard(QStringLiteral("\u00E9"), true, QStringLiteral("F"), {false, true}, 12);
  const QMimeData* data = QApplication::clipboard()->mimeData();
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->text(), QStringLiteral("\u00E9"));
  EXPECT_EQ(data->data(QStringLiteral("text/rtf")), Doc("{\\f0\\fnil\\fcharset0 F;}", "\\i\\f0\\fs24 \\'e9"));
  // Without rich text only the text is left: the old content is replaced.
  CopyTextToClipboard(QStringLiteral("z"), false, QStringLiteral("F"), {}, 12);
  // Fetched again because the pointer from before belongs to clipboard content that the second
  // copy has replaced.
  data = QApplication::clipboard()->mimeData();
  EXPECT_EQ(data->text(), QStringLiteral("z"));
  EXPECT_FALSE(data->hasFormat(QStringLiteral("text/rtf")));
}
