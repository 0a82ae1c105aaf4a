// The .glyphs tokens: quoted-text escapes, token kinds with their lines and
// columns, and the syntax errors of malformed files with their places.
#include <gtest/gtest.h>

#include "formats/glyphs/glyphs.tokens.h"
#include "glyphstestsupport.h"

using namespace qm;
using qmtest::ErrorOf;
using qmtest::TGlyphsRead;

namespace {

// The decoded text of the one quoted token of aText.
QString Quoted(const QString& aText) {
  TGlyphsTokenList tokens;
  TGlyphsTokenizer tokenizer;
  // The quotes are added here, so aText is the body alone. A bare quote in it would end the token
  // early and break the count below; a case that needs one writes it as \".
  tokenizer.Tokenize(QLatin1Char('"') + aText + QLatin1Char('"'), tokens);
  // The end-of-data token counts too, hence 2 for one quoted text. The checks are EXPECT because
  // gtest's ASSERT macros need a function that returns void, so a failed check doesn't stop the
  // lines after it.
  EXPECT_EQ(tokens.Count(), 2);
  EXPECT_EQ(tokens.First()->TokenType(), TGlyphsTokenType::ttQuotedText);
  // The token's value keeps its surrounding quotes, so they come off before the comparison.
  return StripQuotes(tokens.First()->Value());
}

}  // namespace

TEST(GlyphsTokens, QuotedTextDecodesItsEscapes) {
  // Octal codes take up to three digits: \101 is 64 + 1 = 65, "A", while \400 would be 256. A line
  // feed from an escape becomes CR LF, but one that follows \015 gains no second CR, and a lone \r
  // stays as it is. \UD83D\UDE00 joins to 0x10000 + 0xF400 + 0x200 = 0x1F600; half a pair becomes
  // the replacement character. \000 and \UZZZZ yield nothing, and an unknown escape such as \q
  // keeps its backslash.
  const struct {
    // The raw literals pass their backslashes to the tokenizer untouched. The last row is an
    // ordinary literal, so a real CR LF goes in.
    const char* Source;
    QString Text;
  } cases[] = {
      {R"(a\"b)", QStringLiteral("a\"b")},
      {R"(\\)", QStringLiteral("\\")},
      {R"(\101)", QStringLiteral("A")},
      {R"(\012)", QStringLiteral("\r\n")},
      {R"(\015\012)", QStringLiteral("\r\n")},
      {R"(\7x)", QStringLiteral("\x07x")},
      {R"(\77x)", QStringLiteral("?x")},
      {R"(\400)", QStringLiteral(" 0")},  // the code stays a byte: \40 then "0"
      {R"(\000)", QString()},
      {R"(\n\t\r)", QStringLiteral("\r\n\t\r")},
      {R"(\U00E9)", QString(QChar(0xE9))},
      {R"(\U000A)", QStringLiteral("\r\n")},
      {R"(\UD83D\UDE00)", QString::fromUcs4(U"\U0001F600")},
      {R"(\UD83Dx)", QString(QChar(QChar::ReplacementCharacter)) + QLatin1Char('x')},
      {R"(\UDE00)", QString(QChar(QChar::ReplacementCharacter))},
      {R"(\UZZZZ)", QString()},
      {R"(\q)", QStringLiteral("\\q")},
      {"a\r\nb", QStringLiteral("a\r\nb")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Source);
    EXPECT_EQ(Quoted(QString::fromUtf8(c.Source)), c.Text);
  }
}

TEST(GlyphsTokens, KindsLinesAndColumns) {
  TGlyphsTokenList tokens;
  TGlyphsTokenizer tokenizer;
  // Lines and columns count from 1, and a tab is one column, so "a.b-c/d" starts at 2:2 and fills
  // columns 2 to 8. The quoted text spans a line break: it is placed where it opens, 2:12, and the
  // semicolon after it lands on 3:3. CR LF ends a line once, and the comment token stops before
  // it. The raw line feed inside the quotes stays a line feed, unlike the escaped one above.
  tokenizer.Tokenize(QStringLiteral("{\n\ta.b-c/d = \"x\ny\";a;b,\r\n'@[]:<># note\r\n}"), tokens);
  EXPECT_EQ(tokens.DumpToString(), QStringLiteral("[1:1] [CurlyBracketOpen] [{]\r\n"
                                                  "[2:2] [Identifier] [a.b-c/d]\r\n"
                                                  "[2:10] [Equal] [=]\r\n"
                                                  "[2:12] [QuotedText] [\"x\ny\"]\r\n"
                                                  "[3:3] [Semicolon] [;]\r\n"
                                                  "[3:4] [Identifier] [a]\r\n"
                                                  "[3:5] [Semicolon] [;]\r\n"
                                                  "[3:6] [Identifier] [b]\r\n"
                                                  "[3:7] [Comma] [,]\r\n"
                                                  "[4:1] [SingleQuote] [']\r\n"
                                                  "[4:2] [At] [@]\r\n"
                                                  "[4:3] [BracketOpen] [[]\r\n"
                                                  "[4:4] [BracketClose] []]\r\n"
                                                  "[4:5] [Colon] [:]\r\n"
                                                  "[4:6] [Lesser-Than] [<]\r\n"
                                                  "[4:7] [Greater-Than] [>]\r\n"
                                                  "[4:8] [LineComment] [# note]\r\n"
                                                  "[5:1] [CurlyBracketClose] [}]\r\n"
                                                  "[5:2] [<END-OF-DATA>] []\r\n"));
}

TEST(GlyphsTokens, UnterminatedQuoteEndsWithTheText) {
  TGlyphsTokenList tokens;
  TGlyphsTokenizer tokenizer;
  tokenizer.Tokenize(QStringLiteral("a = \"open"), tokens);
  // The tokens are a, =, the quoted text and the end of data. This must hold before item 2 is
  // read.
  ASSERT_EQ(tokens.Count(), 4);
  // The tokenizer supplies the closing quote that the text lacks, so the value has the same shape
  // as a terminated one.
  EXPECT_EQ(tokens.GetItem(2)->Value(), QStringLiteral("\"open\""));
  EXPECT_EQ(tokens.Last()->TokenType(), TGlyphsTokenType::ttEndOfData);
  // A backslash as the text's last character is dropped.
  TGlyphsTokenList end;
  // The same tokenizer runs again with a new list, so nothing of the first text may carry over.
  tokenizer.Tokenize(QStringLiteral("\"a\\"), end);
  ASSERT_EQ(end.Count(), 2);
  EXPECT_EQ(end.First()->Value(), QStringLiteral("\"a\""));
}

TEST(GlyphsTokens, MalformedFilesFailAtTheirPlace) {
  // "{ a = " is 6 characters, so the 512 opening brackets fill columns 7 to 518. The dictionary is
  // level 1 already, which makes the bracket at column 518 level 513, one too many.
  const QString deep = QStringLiteral("{ a = ") + QString(512, QLatin1Char('(')) + QString(512, QLatin1Char(')')) +
                       QStringLiteral("; }");
  // One dictionary and 511 lists make exactly 512 levels, the deepest nesting that parses.
  const QString deepEnough = QStringLiteral("{ a = ") + QString(511, QLatin1Char('(')) +
                             QString(511, QLatin1Char(')')) + QStringLiteral("; }");
  const struct {
    QString Source;
    // Empty when parsing succeeds, as in the last row. A syntax error is placed at the token
    // found, not at the gap before it: in "{ a = b }" that is the brace at column 9. Running out
    // of tokens is a different error, without a place.
    QString Error;    // the exception's text
    QString Message;  // the error line of the output; empty for none
  } cases[] = {
      {QStringLiteral("{ a = b }"),
       QStringLiteral("TParserErrorHandler.Syntax error line 1 at position 9 \";\" expected but \"}\" found"),
       QStringLiteral("[Error] (1: 9): Syntax error: \";\" expected but \"}\" found")},
      {QString(), QStringLiteral("TGlyphsTokenWalker.Unexpected EOF"), QString()},
      {QStringLiteral("{\n  a = "), QStringLiteral("TGlyphsTokenWalker.Unexpected EOF"), QString()},
      {QStringLiteral("{ a = (1, 2"), QStringLiteral("TGlyphsTokenWalker.Unexpected EOF"), QString()},
      {QStringLiteral("{ a = {b = 1;}"), QStringLiteral("TGlyphsTokenWalker.Unexpected EOF"), QString()},
      {QStringLiteral("(a)"),
       QStringLiteral("TParserErrorHandler.Syntax error line 1 at position 1 \"{\" expected but \"(\" found"),
       QStringLiteral("[Error] (1: 1): Syntax error: \"{\" expected but \"(\" found")},
      {QStringLiteral("{\n a = (1 \"x\");\n}"),
       QStringLiteral("TParserErrorHandler.Syntax error line 2 at position 9 Unexpected \"\"x\"\""),
       QStringLiteral("[Error] (2: 9): Syntax error: Unexpected \"\"x\"\"")},
      {QStringLiteral("{ # note\n a = 1; }"),
       QStringLiteral("TParserErrorHandler.Syntax error line 1 at position 3 Unexpected \"# note\""),
       QStringLiteral("[Error] (1: 3): Syntax error: Unexpected \"# note\"")},
      {QStringLiteral("{ a = (1,,2); }"),
       QStringLiteral("TParserErrorHandler.Syntax error line 1 at position 10 Unexpected \",\""),
       QStringLiteral("[Error] (1: 10): Syntax error: Unexpected \",\"")},
      {QStringLiteral("{ a = (1) b = 2; }"),
       QStringLiteral("TParserErrorHandler.Syntax error line 1 at position 11 \";\" expected but \"b\" found"),
       QStringLiteral("[Error] (1: 11): Syntax error: \";\" expected but \"b\" found")},
      {QStringLiteral("{ a = <0a 1b; }"),
       QStringLiteral("TParserErrorHandler.Syntax error line 1 at position 13 \">\" expected but \";\" found"),
       QStringLiteral("[Error] (1: 13): Syntax error: \">\" expected but \";\" found")},
      {QStringLiteral("{ a = 1, ; }"),
       QStringLiteral("TParserErrorHandler.Syntax error line 1 at position 10 Unexpected \";\""),
       QStringLiteral("[Error] (1: 10): Syntax error: Unexpected \";\"")},
      {QStringLiteral("{ a b; }"),
       QStringLiteral("TParserErrorHandler.Syntax error line 1 at position 5 \"=\" expected but \"b\" found"),
       QStringLiteral("[Error] (1: 5): Syntax error: \"=\" expected but \"b\" found")},
      {deep,
       QStringLiteral("TParserErrorHandler.Syntax error line 1 at position 518 Dictionaries and lists nest deeper than "
                      "512 levels"),
       QStringLiteral("[Error] (1: 518): Syntax error: Dictionaries and lists nest deeper than 512 levels")},
      {deepEnough, QString(), QString()},
  };
  for (const auto& c : cases) {
    // The nested sources run to over a thousand characters, so the trace is cut; the last two rows
    // therefore show the same trace.
    SCOPED_TRACE(c.Source.left(40).toStdString());
    TGlyphsRead read(c.Source);
    EXPECT_EQ(ErrorOf([&] { read.Parser->ParseTree(); }), c.Error);
    // A syntax error must leave exactly one line of output, and both an unexpected end and a
    // successful parse must leave none.
    EXPECT_EQ(read.Messages, c.Message.isEmpty() ? QStringList() : QStringList{c.Message});
  }
}

TEST(GlyphsTokens, TextEndingInsideAnEscapeRunsOutOfData) {
  // \U needs four hex digits, and these texts end after two, none and three. Unlike a lone
  // trailing backslash, which is dropped, this throws.
  for (const char* source : {R"({ a = "\U00)", R"({ a = "\U)", R"("\U00E)"}) {
    SCOPED_TRACE(source);
    TGlyphsTokenList tokens;
    TGlyphsTokenizer tokenizer;
    // The exception comes from Tokenize itself, before any parser sees the tokens.
    EXPECT_EQ(ErrorOf([&] { tokenizer.Tokenize(QString::fromLatin1(source), tokens); }),
              QStringLiteral("Tokenizer out of data"));
  }
}
