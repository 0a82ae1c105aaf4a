/*
 * Checks the text helpers for font data: file names, hex numbers, glyph names, style names and
 * character encodings. Looking up glyph names goes through three global list pointers, so the
 * fixture points them at small lists of its own and one plain test sets them to null; both must
 * restore them, since later tests in the same process see the same pointers. The remaining tests
 * call functions that take their input as arguments and compare the results with fixed values.
 */
#include <gtest/gtest.h>

#include "fontdata/adobeglyphlistunit.h"
#include "fontdata/fontdata.text.h"
#include "foundation/lists.integerlist.h"
#include "support/testsupport.h"

using namespace qm;

namespace {
// Small application-wide glyph-name lists for the lookups, put back afterwards.
class GlyphNameLists : public ::testing::Test {
 protected:
  // The lists are filled before the globals point at them. The default list is loaded out of order
  // on purpose and then sorted by code point.
  void SetUp() override {
    fAglfn.LoadFromStrings({"0041;A", "00E9;eacute", "D800;surrogate"}, false);
    fDefault.LoadFromStrings({"0042;B", "00E9;eacute", "0066 0069;f_i", "0041;A"}, false);
    fDefault.SortByCodepoint();
    // The new name stands first and the legacy name second, so looking up "fj" gives "f_j".
    fLegacy.LoadFromStrings({"f_j;fj"});
    AGLFNGlyphNames = &fAglfn;
    DefaultGlyphNames = &fDefault;
    LegacyGlyphNames = &fLegacy;
  }
  // The lists are members and die with the fixture, so the globals must let go of them here.
  void TearDown() override {
    AGLFNGlyphNames = fSavedAglfn;
    DefaultGlyphNames = fSavedDefault;
    LegacyGlyphNames = fSavedLegacy;
  }
  TGlyphNames fAglfn, fDefault;
  TLegacyGlyphNameList fLegacy;
  // These initialisers run when the fixture is constructed, before SetUp changes the globals, and
  // so keep the earlier pointers.
  TGlyphNames* fSavedAglfn = AGLFNGlyphNames;
  TGlyphNames* fSavedDefault = DefaultGlyphNames;
  TLegacyGlyphNameList* fSavedLegacy = LegacyGlyphNames;
};

// Returns the parsed code points as decimal text, even if parsing fails, so a test can see what
// was collected before the failure.
QString Codepoints(const QString& aName, bool* aOk = nullptr) {
  TIntegerList list;
  const bool ok = ParseGlyphNameCodepoints(aName, list);
  if (aOk) *aOk = ok;
  return list.ToCommaSeparated();
}
}  // namespace

TEST(FontDataText, FileNames) {
  // A capital gets an underscore after it, so names that differ in case stay apart on file systems
  // that ignore case. Reserved device names are looked for in each part between dots: "COM1" first
  // becomes "C_O_M_1" and then gets an underscore in front.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"A.glif", "A_.glif"}, {"con.glif", "_con.glif"}, {".notdef", "_notdef"}, {"a|b", "a_b"},
               {"  a+b[c]  ", "a_b_c_"}, {"", ""},               {"x.COM1.y", "x._C_O_M_1.y"}};
  for (const auto& c : cases) EXPECT_EQ(MakeSafeFileName(c.in), c.out) << c.in;
  EXPECT_EQ(MakeSafeFileName(QString(300, QChar('a'))).size(), 248);
  // The cut never leaves half a surrogate pair at the end.
  const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
  // The limit of 248 would fall between the two halves of the first emoji, so the whole pair is
  // dropped and 247 remain. With 246 letters the pair just fits.
  const QString cut = MakeSafeFileName(QString(247, QChar('a')) + emoji + emoji);
  EXPECT_EQ(cut.size(), 247);
  EXPECT_FALSE(cut.back().isHighSurrogate());
  EXPECT_EQ(MakeSafeFileName(QString(246, QChar('a')) + emoji), QString(246, QChar('a')) + emoji);

  EXPECT_TRUE(IsReservedDeviceName("lpt9"));
  EXPECT_FALSE(IsReservedDeviceName("COM10"));
  // The one list of the files the program opens, for the main window's queue and for drops.
  const struct {
    const char* Path;
    bool Font;
  } kinds[] = {{"/x/Font.UFO/", true}, {"a.woff2", true},        {"a.txt", false},          {"dir.ttf/file", false},
               {"a.TTF", true},        {"Font.ufo/", true},      {"a.qmp", true},           {"a.glyphspackage", true},
               {"noext", false},       {"a.designspace", true},  {"x.ttf.bak", false},      {"dir.ttf\\file", false}};
  for (const auto& k : kinds) EXPECT_EQ(IsFontFileName(QString::fromLatin1(k.Path)), k.Font) << k.Path;
  EXPECT_EQ(GetVectorFileKind("x.GLIF"), 1);
  EXPECT_EQ(GetVectorFileKind("x.svg"), 2);
  EXPECT_EQ(GetVectorFileKind("x.pdf"), 3);
  EXPECT_EQ(GetVectorFileKind("x.ps"), 4);
  EXPECT_EQ(GetVectorFileKind("x.igs"), 5);
  EXPECT_EQ(GetVectorFileKind("x"), 0);
}

TEST(FontDataText, HexNumbersOfTheDataFiles) {
  // -1 can stand for failure because accepted values are never negative: 7FFFFFFF is the largest.
  // Ten digits are refused even though 0000004100 is a small number, and so are signs, blanks,
  // prefixes and digits outside ASCII.
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {{"41", 0x41},        {"0041", 0x41},   {"ffFF", 0xFFFF}, {"10FFFF", 0x10FFFF}, {"7FFFFFFF", 0x7FFFFFFF},
               {"0000004100", -1}, {"80000000", -1}, {"", -1},        {" 41", -1},
               {"41 ", -1},         {"+41", -1},      {"-41", -1},      {"$41", -1},          {"0x41", -1},
               {"4G", -1},          {"\u0661", -1}};
  for (const auto& c : cases) EXPECT_EQ(ReadHexNumber(QString::fromUtf8(c.text)), c.value) << c.text;
}

TEST(FontDataText, GlyphNameRules) {
  // A leading digit gets an underscore in front, the blank turns into one, and the hyphen is
  // dropped.
  EXPECT_EQ(MakeValidGlyphName("1 a-b"), "_1_ab");
  EXPECT_EQ(MakeValidGlyphName(".null"), ".null");
  // A leading dot is kept for the special name ".null" but not for an ordinary one.
  EXPECT_EQ(MakeValidGlyphName(".alt"), "_.alt");
  EXPECT_EQ(MakeValidGlyphName(QString(70, QChar('a'))).size(), 63);

  QString base;
  EXPECT_TRUE(IsCombGlyphName("acutecomb", base));
  EXPECT_EQ(base, "acute");
  // The suffix alone leaves no base name, so it does not count as a combining name.
  EXPECT_FALSE(IsCombGlyphName("comb", base));

  int number = 0;
  EXPECT_TRUE(SplitNumericExtension("a.001", base, number));
  EXPECT_EQ(base, "a");
  EXPECT_EQ(number, 1);
  // The extension must be exactly three digits and above zero. For "000" the number is still set
  // to 0, while a text that is no number gives -1 and an empty base.
  EXPECT_FALSE(SplitNumericExtension("a.000", base, number));
  EXPECT_EQ(number, 0);
  EXPECT_FALSE(SplitNumericExtension("a.1", base, number));
  EXPECT_FALSE(SplitNumericExtension("ab.x1y", base, number));
  EXPECT_EQ(number, -1);
  EXPECT_EQ(base, "");

  // The hyphen joins the two parts, so one inside the first part is removed to keep the split
  // clear.
  EXPECT_EQ(JoinGlyphNames("a-b", "c"), "ab-c");
  EXPECT_EQ(JoinGlyphNames("a", ""), "a");
  EXPECT_EQ(JoinGlyphNamesFiltered(QString::fromUtf8("\xC3\xA9(x)"), "y"), "ex-y");
}

TEST(FontDataText, CodepointTexts) {
  // A plain number is decimal and the prefixed forms are hex. Surrogates, noncharacters and values
  // above 0x10FFFF give -1.
  const struct {
    const char* text;
    int32_t cp;
  } cases[] = {{"0x41", 0x41}, {"uni0041", 0x41}, {"65", 65},      {"$41", 0x41},       {"U1F600", 0x1F600},
               {"uniFFFE", -1}, {"uniD800", -1},  {"x", -1},       {"0x110000", -1},    {"uFDD0", -1}};
  for (const auto& c : cases) EXPECT_EQ(ParseCodepointText(c.text), c.cp) << c.text;
  EXPECT_TRUE(IsUnicodeScalarValue(0x10FFFF));
  EXPECT_FALSE(IsUnicodeScalarValue(0xDFFF));
  // The last two code points of every plane are noncharacters, not just 0xFFFE and 0xFFFF.
  EXPECT_TRUE(IsInvalidCodepoint(0x1FFFF));
  EXPECT_FALSE(IsInvalidCodepoint(0xFFFD));
}

TEST_F(GlyphNameLists, NamesThroughTheLists) {
  EXPECT_EQ(GlyphNameOfCodepoint(0xE9), "eacute");
  EXPECT_EQ(CodepointOfGlyphName("A"), 0x41);
  EXPECT_EQ(NewGlyphNameFromLegacy("fj"), "f_j");
  // 0 and 13 are in none of the fixture's lists; their names are built in.
  EXPECT_EQ(DefaultGlyphNameOfCodepoint(0), ".null");
  EXPECT_EQ(DefaultGlyphNameOfCodepoint(13), "nonmarkingreturn");
  EXPECT_EQ(DefaultGlyphNameOfCodepoint(0x42), "B");
  EXPECT_EQ(DefaultGlyphNameOfCodepointEx(0x43, "fallback"), "fallback");
  EXPECT_EQ(DefaultGlyphNameOfCodepointEx(0x42, "fallback"), "B");
  // With no list entry and no fallback, the name is made from the hex code.
  EXPECT_EQ(DefaultGlyphNameOfCodepointEx(0x43), "u0043");

  bool ok = false;
  EXPECT_EQ(Codepoints("A", &ok), "65");
  EXPECT_TRUE(ok);
  EXPECT_EQ(Codepoints("surrogate", &ok), "");  // listed, but not a scalar value
  EXPECT_FALSE(ok);
  // Blanks around the name are ignored, and "B" is found although it is in the default list alone.
  EXPECT_EQ(Codepoints(" B ", &ok), "66");
  EXPECT_EQ(Codepoints("f_i", &ok), "102,105");
  // After "uni" each group of four hex digits is one code point.
  EXPECT_EQ(Codepoints("uni00410042", &ok), "65,66");
  EXPECT_TRUE(ok);
  EXPECT_EQ(Codepoints("u1F600", &ok), "128512");
  EXPECT_EQ(Codepoints("uni0041D800", &ok), "65");  // stops at the surrogate, keeps what came before
  EXPECT_FALSE(ok);
  Codepoints("uni004", &ok);
  EXPECT_FALSE(ok);
  // Letter case matters here, unlike in ParseCodepointText, which accepts "U1F600".
  Codepoints("Uni0041", &ok);
  EXPECT_FALSE(ok);
  EXPECT_EQ(CodepointFromGlyphNameText("uni0041"), 0x41);
  // "f_i" stands for two code points, so there is no single one to return.
  EXPECT_EQ(CodepointFromGlyphNameText("f_i"), -1);
}

TEST(FontDataText, NamesWithoutLists) {
  TGlyphNames* aglfn = AGLFNGlyphNames;
  TGlyphNames* defaults = DefaultGlyphNames;
  TLegacyGlyphNameList* legacy = LegacyGlyphNames;
  AGLFNGlyphNames = nullptr;
  DefaultGlyphNames = nullptr;
  LegacyGlyphNames = nullptr;
  EXPECT_EQ(GlyphNameOfCodepoint(0x41), "");
  EXPECT_EQ(NewGlyphNameFromLegacy("fj"), "");
  // Without the lists the fallback wins even for code 0, which is ".null" when they are present.
  EXPECT_EQ(DefaultGlyphNameOfCodepointEx(0, "fb"), "fb");
  EXPECT_EQ(CodepointFromGlyphNameText("uni0041"), 0x41);
  // EXPECT checks let the test go on after a failure, so this restoring is still reached.
  AGLFNGlyphNames = aglfn;
  DefaultGlyphNames = defaults;
  LegacyGlyphNames = legacy;
}

TEST(FontDataText, TextUtilities) {
  int32_t n = 0;
  EXPECT_TRUE(TryParseLeadingInteger("  42 px", n));
  EXPECT_EQ(n, 42);
  EXPECT_FALSE(TryParseLeadingInteger("x 42", n));
  EXPECT_EQ(StripEnclosingChar("\"a\"", '"'), "a");
  // A lone quote counts as both ends and leaves nothing.
  EXPECT_EQ(StripEnclosingChar("\"", '"'), "");
  EXPECT_EQ(StripEnclosingChar("\"a", '"'), "\"a");
  EXPECT_EQ(RemovePrefixIgnoreCase("UniABCD", "uni"), "ABCD");
  QString text = "Bold Italic";
  EXPECT_TRUE(RemoveSuffix(text, "Italic"));
  EXPECT_EQ(text, "Bold ");
  EXPECT_FALSE(RemoveSuffix(text, "bold "));

  QString rest = "a::b::c";
  EXPECT_EQ(CutBeforeSeparator(rest, "::"), "a");
  EXPECT_EQ(rest, "b::c");
  rest = "abc";
  // With no separator the whole text is returned and the rest is emptied, so a loop that cuts part
  // after part comes to an end.
  EXPECT_EQ(CutBeforeSeparatorEx(rest, "::"), "abc");
  EXPECT_EQ(rest, "");
  QString left, right;
  EXPECT_TRUE(SplitAtSeparator("k=v=w", "=", left, right));
  EXPECT_EQ(right, "v=w");
  EXPECT_FALSE(SplitAtSeparator("kv", "=", left, right));
  // A failed split clears the left part instead of keeping "k" from the call before.
  EXPECT_EQ(left, "");
  EXPECT_EQ(TextBeforeSeparator("kv", "="), "kv");

  EXPECT_EQ(ToTitleCaseName("black and white"), "Black and White");
  EXPECT_EQ(ToTitleCaseName("ab-cd.ef"), "Ab-Cd.Ef");
  // Short words stay lowercase, except at the start of the text.
  EXPECT_EQ(ToTitleCaseName("a tale in a box with an owl"), "A Tale in a Box with an Owl");
  EXPECT_EQ(EscapeAmpersands("A&B"), "A&&B");
  EXPECT_EQ(LettersOnly("a1-B_c"), "aBc");
  // Accented letters lose their accent. The euro sign has no ASCII form, and the emoji, though two
  // UTF-16 units, gives a single "?".
  EXPECT_EQ(ToAsciiBestFit(QString::fromUtf8("\xC3\xA9\xC3\x85\xE2\x82\xAC\xF0\x9F\x98\x80")), "eA??");
  EXPECT_EQ(FilterNameCharacters(QString::fromUtf8("a b%(c)/<d>[e]{f}\xC3\xBC")), "abcdefu");
  EXPECT_EQ(CollapseWhitespace("  a \t\r\n b\xC3\xA9  c "), "a b c");
  EXPECT_EQ(EscapeXml("a<b & \"c\" 'd'>"), "a&lt;b &amp; &quot;c&quot; &apos;d&apos;&gt;");

  QString family, style;
  SplitStyleFromFamily("Foo Bold Italic", true, family, style);
  // The blank before the style stays with the family name.
  EXPECT_EQ(family, "Foo ");
  EXPECT_EQ(style, "Bold Italic");
  SplitStyleFromFamily("Foo Bold", false, family, style);
  EXPECT_EQ(family, "Foo Bold");
  EXPECT_EQ(style, "Regular");
  EXPECT_EQ(MakeItalicStyleName("Foo"), "Foo Italic");
  EXPECT_EQ(MakeItalicStyleName("Foo Italic"), "Foo Italic");
  // "Regular" goes but its blank stays, and " Italic" is added after it, hence two blanks.
  EXPECT_EQ(MakeItalicStyleName("Foo Regular"), "Foo  Italic");
  EXPECT_FALSE(ReturnZero(0x41));
}

TEST(FontDataText, ItalicStyleName) {
  const std::pair<const char*, const char*> cases[] = {
      {"Bold", "Bold Italic"},
      {"Regular", "Italic"},
      {"  Regular ", "Italic"},
      {"Bold Italic", "Bold Italic"},
      {" SemiboldItalic\t", "SemiboldItalic"},  // no blank before it, still italic
      {"Light Regular", "Light  Italic"},        // the blank before "Regular" stays
      {"Bold italic", "Bold italic Italic"},     // letter case counts
      {"RegularBold", "RegularBold Italic"},
      {"", "Italic"},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(ItalicStyleName(QString::fromLatin1(name)), expected) << name;
}

TEST(FontDataText, CharacterCodes) {
  EXPECT_EQ(StandardEncodingToUnicode(65), 65);
  // In this encoding 39 and 96 are the curly quotes, not the straight ones of ASCII.
  EXPECT_EQ(StandardEncodingToUnicode(39), 0x2019);
  EXPECT_EQ(StandardEncodingToUnicode(96), 0x2018);
  EXPECT_EQ(StandardEncodingToUnicode(174), 0xFB01);
  EXPECT_EQ(StandardEncodingToUnicode(251), 223);
  EXPECT_EQ(StandardEncodingToUnicode(176), -1);
  EXPECT_EQ(StandardEncodingToUnicode(127), -1);

  EXPECT_EQ(MacGlyphTable[0].MacChar, -1);
  EXPECT_STREQ(MacGlyphTable[3].PostScriptName, "space");
  EXPECT_EQ(MacGlyphTable[3].MacChar, 32);
  EXPECT_EQ(MacGlyphTable[98].MacChar, 128);
  EXPECT_STREQ(MacGlyphTable[257].PostScriptName, "dcroat");
  // This glyph has a code point but no Macintosh byte, and -1 marks that.
  EXPECT_EQ(MacGlyphTable[257].MacChar, -1);
  EXPECT_EQ(MacGlyphTable[257].Unicode, 273);

  EXPECT_EQ(UnicodeToMacRoman(0x20AC), 219);
  EXPECT_EQ(UnicodeToMacRoman(0xA4), 219);
  EXPECT_EQ(UnicodeToMacRoman(0xE9), 0x8E);
  EXPECT_EQ(UnicodeToMacRoman(0x141), -1);
  EXPECT_EQ(MacRomanToUnicode(240), -1);
  EXPECT_EQ(MacRomanToUnicode(0x8E), 0xE9);
  // Each code point of the table, and its neighbours, answers the first entry
  // that holds it.
  for (const TMacGlyphEntry& entry : MacGlyphTable)
    for (int32_t cp = entry.Unicode - 1; cp <= entry.Unicode + 1; ++cp) {
      // These are the answers for code points the table lacks; an entry found below replaces them,
      // even if its own MacChar is -1.
      int32_t expected = cp == 0x20AC ? 219 : cp == 13 ? 13 : cp == 0 ? 0 : -1;
      for (const TMacGlyphEntry& first : MacGlyphTable)
        if (first.Unicode == cp) {
          expected = first.MacChar;
          break;
        }
      EXPECT_EQ(UnicodeToMacRoman(cp), expected) << cp;
    }
  // Every code with a Macintosh character reads back through the other direction.
  for (int code = 32; code < 256; ++code) {
    const int32_t cp = MacRomanToUnicode(code);
    // Codes without a character, such as 240, are skipped, and so is 219, which both 0xA4 and
    // 0x20AC give.
    if (cp > 0 && code != 219) {
      EXPECT_EQ(UnicodeToMacRoman(cp), code) << code;
    }
  }
  // Line breaks are kept, the control byte 0x01 becomes a blank, and 0xF0 gives U+F8FF although
  // MacRomanToUnicode answers -1 for it.
  EXPECT_EQ(MacRomanToText(QByteArray("a\x8E\r\n\x01\xF0", 6)), QString::fromUtf8("a\xC3\xA9\r\n \xEF\xA3\xBF"));
  EXPECT_EQ(TextToMacRoman(QString::fromUtf8("Caf\xC3\xA9\r\n\xE2\x82\xAC\xC5\xA0\xF0\x9F\x98\x80")),
            QByteArray("Caf\x8E\r\n\xDB?", 8));  // S-caron has no code and no byte that has one; the emoji is "?"


  // Name texts follow today's Mac OS Roman; the older code points still encode.
  EXPECT_EQ(TextToMacRoman(QString::fromUtf8("Para\xC2\xB7lel \xCE\xA9 1\xE2\x81\x84" "2")),
            QByteArray("Para\xE1lel \xBD 1\xDA" "2"));
  EXPECT_EQ(TextToMacRoman(QString::fromUtf8("\xE2\x84\xA6\xE2\x88\x95\xC2\xA4\xE2\x88\x99")),
            QByteArray("\xBD\xDA\xDB\xE1"));
  // The four bytes written just above come back as different characters: several code points share
  // one byte, and reading picks a single one of them.
  EXPECT_EQ(MacRomanToText(QByteArray("\xBD\xDA\xDB\xE1")), QString::fromUtf8("\xCE\xA9\xE2\x81\x84\xE2\x82\xAC\xC2\xB7"));
  // Every printable byte of a stored record reads and writes back unchanged.
  QByteArray bytes("\r\n");
  // Control codes below 32 are left out, as they would come back as blanks; the line breaks are
  // added separately above.
  for (int b = 32; b < 256; ++b) bytes.append(char(b));
  EXPECT_EQ(TextToMacRoman(MacRomanToText(bytes)), bytes);

  EXPECT_EQ(Type1GlyphCodepoint(0), 32);
  EXPECT_EQ(Type1GlyphCodepoint(244), 64258);
  // 244 is the last valid index.
  EXPECT_EQ(Type1GlyphCodepoint(245), -1);
  EXPECT_EQ(Type1GlyphIndex(174), 107);
  EXPECT_EQ(Type1GlyphIndex(173), -1);

  // Codes from 0xF000 on hold a byte in their low part, so 0xF041 is 0x41. Bytes follow
  // Windows-1252, where 0x80 is the euro sign.
  EXPECT_EQ(CharCodeToUnicode(0xF041), 0x41);
  EXPECT_EQ(CharCodeToUnicode(0x80), 0x20AC);
  EXPECT_EQ(CharCodeToUnicode(0x1FF), -1);
  EXPECT_EQ(CharCodeToUnicode(-1), -1);
  EXPECT_EQ(UnicodeToCharCode(0x41), 0xF041);
  // The way back goes through the byte: 0x20AC is 0x80, plus 0xF000. A character without a byte
  // gives -1.
  EXPECT_EQ(UnicodeToCharCode(0x20AC), 0xF080);
  EXPECT_EQ(UnicodeToCharCode(0x4E00), -1);
}
