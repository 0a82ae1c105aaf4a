// The VOLT tokenizer and walker: keywords in any letter case, quoted names
// without escapes, data words, and the walker's moves near the end of data.
#include <gtest/gtest.h>

#include "featurecode/volt/volt.tokenwalker.h"

using namespace qm;

namespace {

// Renders each token as [line:column] [type] [text] with a CRLF, so one string comparison checks
// position, type and text of the whole list at once, including the closing end-of-data token.
std::string Dump(const QString& aSource) {
  TVOLTTokenList tokens;
  TVOLTTokenizer().Tokenize(aSource, tokens);
  return tokens.DumpToString().toStdString();
}

}  // namespace

// Lines and columns count from 1, and a quoted token is placed at its opening quote. In GLYPH"a b"
// 12 #x the quote is column 6 and its five characters end at 10, so 12 starts at 12. A quote may
// span lines: after "a\nb" the column restarts, putting END at 2:4. An unclosed quote runs to the
// end of the data.
TEST(VOLTTokenizer, TokensAsTheSourceWritesThem) {
  const struct {
    const char* Source;
    const char* Dump;
  } cases[] = {
      {"", "[1:1] [End-Of-Data] []\r\n"},
      {"def_lookup", "[1:1] [Keyword] [DEF_LOOKUP]\r\n[1:11] [End-Of-Data] []\r\n"},
      {"POSITIONING_PPEM PPOSITIONING_PPEM",
       "[1:1] [Data] [POSITIONING_PPEM]\r\n[1:18] [Keyword] [PPOSITIONING_PPEM]\r\n[1:35] [End-Of-Data] []\r\n"},
      {"GLYPH\"a b\" 12 #x", "[1:1] [Keyword] [GLYPH]\r\n[1:6] [QuotedText] [a b]\r\n[1:12] [Data] [12]\r\n"
                             "[1:15] [Data] [#x]\r\n[1:17] [End-Of-Data] []\r\n"},
      {"\"abc", "[1:1] [QuotedText] [abc]\r\n[1:5] [End-Of-Data] []\r\n"},
      {"\"a\nb\" END", "[1:1] [QuotedText] [a\nb]\r\n[2:4] [Keyword] [END]\r\n[2:7] [End-Of-Data] []\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Dump(QString::fromLatin1(c.Source)), c.Dump) << c.Source;
}

TEST(VOLTTokenizer, KeywordKeepsItsLettersAndNamesItsTableText) {
  TVOLTTokenList tokens;
  TVOLTTokenizer().Tokenize(QStringLiteral("def_lookup"), tokens);
  auto* token = static_cast<TVOLTToken*>(tokens.First());
  // The source is lower case, so the match ignores case. Value() returns the letters as read,
  // while Description() takes the upper-case spelling.
  EXPECT_TRUE(token->IsKeyword(TVOLTKeyword::kwDefLookup));
  EXPECT_EQ(token->Value(), QStringLiteral("def_lookup"));
  EXPECT_EQ(token->Description(), QStringLiteral("keyword \"DEF_LOOKUP\""));
}

TEST(VOLTTokenWalker, NeverStepsOntoTheEndOfData) {
  TVOLTTokenList tokens;
  TVOLTTokenizer().Tokenize(QStringLiteral("END"), tokens);
  TBaseCompilerOptions options;
  TCompilerOutput output(&options);
  TParserErrorHandler errors(&output);
  TVOLTTokenWalker walker(&tokens, &errors);
  // The walker starts before the first token, so this call consumes END. Only the end-of-data
  // token is left, and asking for that very type still gives false.
  EXPECT_TRUE(walker.NextIfKeyword(TVOLTKeyword::kwEnd));
  EXPECT_FALSE(walker.NextIfType(TVoltTokenType::ttEndOfData));
  EXPECT_FALSE(walker.NextIfNotType(TVoltTokenType::ttKeyword));
  EXPECT_THROW(walker.NextExpectKeyword(), ETokenWalkerEOFException);

  // An empty source still yields an end-of-data token, yet the walker treats the list as exhausted
  // from the start.
  TVOLTTokenList empty;
  TVOLTTokenizer().Tokenize(QString(), empty);
  TVOLTTokenWalker second(&empty, &errors);
  EXPECT_THROW(second.NextExpectKeyword(), ETokenWalkerEOFException);
}
