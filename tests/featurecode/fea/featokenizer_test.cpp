/*
 * Feature text is turned into tokens by TFEATokenizer and compared by kind, text and place, then a
 * token list is walked by TFEATokenWalker to see what it accepts and how it words its errors. The
 * tokenizer tests mostly go through Tokens, which copies the list into plain records, or Types,
 * which keeps the kinds alone. The walker tests build a TWalkFixture, whose constructor tokenizes
 * the source, sets the walker before the first token and gathers each formatted message. A refused
 * token therefore shows up twice: as a line in Messages and as an exception.
 */
#include <gtest/gtest.h>

#include "featurecode/fea/fea.tokenizer.h"
#include "featurecode/fea/fea.tokenwalker.h"

using namespace qm;

namespace {

using T = TFEATokenType;

// Holds copies of the compared fields, because Tokens returns after its local token list is gone
// and no token pointer may leave it.
struct TTok {
  T Type;
  QString Value;
  int32_t Line, Col;
};

std::vector<TTok> Tokens(const QString& aSource) {
  TFEATokenizer tokenizer;
  TFEATokenList list;
  tokenizer.Tokenize(aSource, list);
  std::vector<TTok> tokens;
  // The end-of-data token is part of the list, so a source of three tokens such as "a-b" gives
  // four records.
  for (auto* t = list.First(); t; t = static_cast<TFEAToken*>(t->Next()))
    tokens.push_back({t->TokenType(), t->Value(), t->Line(), t->Col()});
  return tokens;
}

std::vector<T> Types(const QString& aSource) {
  std::vector<T> types;
  for (const auto& t : Tokens(aSource)) types.push_back(t.Type);
  return types;
}

}  // namespace

// The kind of a dash depends on the blanks beside it: one before gives ttDashSALeft, one after
// ttDashSARight, two ttDashSABoth, none ttDash. A line break after the dash counts as a blank.
// Numbers come out as ttIdentifier, so "-5" at the start of the source is ttDash and ttIdentifier.
TEST(FEATokenizer, DashKindsByTheBlanksAroundThem) {
  const struct {
    const char* Source;
    std::vector<T> Expected;
  } cases[] = {
      {"a-b", {T::ttIdentifier, T::ttDash, T::ttIdentifier, T::ttEndOfData}},
      {"a - b", {T::ttIdentifier, T::ttDashSABoth, T::ttIdentifier, T::ttEndOfData}},
      {"pos a -80;", {T::ttKeyword, T::ttIdentifier, T::ttDashSALeft, T::ttIdentifier, T::ttSemicolon, T::ttEndOfData}},
      {"a- b", {T::ttIdentifier, T::ttDashSARight, T::ttIdentifier, T::ttEndOfData}},
      {"-5", {T::ttDash, T::ttIdentifier, T::ttEndOfData}},
      // The line break went with the word, so the dash has no blank before it.
      {"a\n- b", {T::ttIdentifier, T::ttDashSARight, T::ttIdentifier, T::ttEndOfData}},
      {"a \n- b", {T::ttIdentifier, T::ttDashSABoth, T::ttIdentifier, T::ttEndOfData}},
      {"a -\r\nb", {T::ttIdentifier, T::ttDashSABoth, T::ttIdentifier, T::ttEndOfData}},
  };
  for (const auto& c : cases) EXPECT_EQ(Types(QString::fromLatin1(c.Source)), c.Expected) << c.Source;
}

// The conditional words are recognised in lower case; "#IFDEF FOO" and "#EndIf" stay ordinary line
// comments. The value runs to the end of the line without its break, whether that is "\n" or
// "\r\n".
TEST(FEATokenizer, CommentsAndConditionalLines) {
  const struct {
    const char* Source;
    T Type;
    const char* Value;
  } cases[] = {
      {"# a remark", T::ttLineComment, "# a remark"},    {"#ifdef FOO", T::ttIfDef, "#ifdef FOO"},
      {"#ifndef FOO\r\n", T::ttIfNotDef, "#ifndef FOO"}, {"#endif\n", T::ttEndIf, "#endif"},
      {"#IFDEF FOO", T::ttLineComment, "#IFDEF FOO"},    {"#EndIf", T::ttLineComment, "#EndIf"},
  };
  for (const auto& c : cases) {
    const auto tokens = Tokens(QString::fromLatin1(c.Source));
    // The comment and the end of data make two tokens. A fatal check, because the next lines index
    // the vector.
    ASSERT_EQ(tokens.size(), 2u) << c.Source;
    EXPECT_EQ(tokens[0].Type, c.Type) << c.Source;
    EXPECT_EQ(tokens[0].Value.toStdString(), c.Value);
  }
  // The comment consumes its line break: the next word is on line 2.
  const auto tokens = Tokens(QStringLiteral("sub a; # note\r\nby"));
  // The six are sub, a, the semicolon, the comment, by and the end of data, which puts the comment
  // at index 3 and "by" at index 4.
  ASSERT_EQ(tokens.size(), 6u);
  EXPECT_EQ(tokens[3].Value, QStringLiteral("# note"));
  EXPECT_EQ(tokens[4].Line, 2);
  EXPECT_EQ(tokens[4].Col, 1);
}

// The value of a quoted text keeps its outer quotes, turns a doubled quote into one and a "\r\n"
// into a single "\r", and gains the closing quote when the source ends without it.
TEST(FEATokenizer, QuotedTextAndPunctuation) {
  const struct {
    const char16_t* Source;
    const char16_t* Value;
    // Place of the end-of-data token, one column past the last source character. Columns count the
    // source and not the value: the text with the doubled quotes is 12 characters long in the
    // source, so the end is at column 13, though its value has 10.
    int32_t EodLine, EodCol;
  } quoted[] = {
      {u"\"ab\"", u"\"ab\"", 1, 5},
      {u"\"say \"\"hi\"\"\"", u"\"say \"hi\"\"", 1, 13},
      {u"\"\"", u"\"\"", 1, 3},
      {u"\"a\r\nb\"", u"\"a\rb\"", 2, 3},
      // Unterminated: the rest of the source is the text.
      {u"\"open; x", u"\"open; x\"", 1, 9},
  };
  for (const auto& c : quoted) {
    const auto tokens = Tokens(QString::fromUtf16(c.Source));
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].Type, T::ttQuotedText);
    EXPECT_EQ(tokens[0].Value, QString::fromUtf16(c.Value));
    EXPECT_EQ(tokens[1].Line, c.EodLine);
    EXPECT_EQ(tokens[1].Col, c.EodCol);
  }
  // Each mark is a token of its own with no blank needed between them; the apostrophe is
  // ttContextual.
  EXPECT_EQ(Types(QStringLiteral("{}()[]@:;,=<>'")),
            (std::vector<T>{T::ttCurlyBracketOpen, T::ttCurlyBracketClose, T::ttParenthesisOpen, T::ttParenthesisClose,
                            T::ttBracketOpen, T::ttBracketClose, T::ttAt, T::ttColon, T::ttSemicolon, T::ttComma,
                            T::ttEqual, T::ttLesserThan, T::ttGreaterThan, T::ttContextual, T::ttEndOfData}));
}

// Keywords match in any case. Value keeps the spelling of the source, while Description and the
// dump show the keyword's own text, so "Sub" and "SUB" are both dumped as "sub". A leading
// backslash makes the word an identifier and stays in its value.
TEST(FEATokenizer, KeywordsDescriptionsAndDump) {
  TFEATokenizer tokenizer;
  TFEATokenList list;
  tokenizer.Tokenize(QStringLiteral("Sub SUB \\sub @x \"q\"\n"), list);
  auto* t = list.First();
  EXPECT_EQ(t->TokenType(), T::ttKeyword);
  EXPECT_EQ(t->Keyword(), TFEAKeyword::kwsub);
  EXPECT_EQ(t->Value(), QStringLiteral("Sub"));
  EXPECT_EQ(t->Description(), QStringLiteral("keyword \"sub\""));
  t = static_cast<TFEAToken*>(t->Next());
  EXPECT_EQ(t->Keyword(), TFEAKeyword::kwsub);
  t = static_cast<TFEAToken*>(t->Next());
  EXPECT_EQ(t->TokenType(), T::ttIdentifier);
  EXPECT_EQ(t->Description(), QStringLiteral("\"\\sub\""));
  EXPECT_EQ(list.DumpToString(),
            QStringLiteral("[1:1] [Keyword] [sub]\r\n[1:5] [Keyword] [sub]\r\n[1:9] [Identifier] [\\sub]\r\n"
                           "[1:14] [At] [@]\r\n[1:15] [Identifier] [x]\r\n[1:17] [QuotedText] [\"q\"]\r\n"
                           "[2:1] [<END-OF-DATA>] []\r\n"));
  // The last token is the end of data, so the quoted text is the one before it. Its value already
  // has quotes and Description puts another pair around it.
  const auto quoted = static_cast<TFEAToken*>(list.Last()->Prev());
  EXPECT_EQ(quoted->Description(), QStringLiteral("\"\"q\"\""));
  // The last keyword texts map to their own values.
  TFEATokenizer second;
  TFEATokenList words;
  second.Tokenize(QStringLiteral("excludeDFLT includedflt NULL valueRecordDef"), words);
  std::vector<TFEAKeyword> keywords;
  for (auto* w = words.First(); w != words.Last(); w = static_cast<TFEAToken*>(w->Next()))
    keywords.push_back(w->Keyword());
  EXPECT_EQ(keywords, (std::vector<TFEAKeyword>{TFEAKeyword::kwexcludeDFLT, TFEAKeyword::kwincludeDFLT,
                                                TFEAKeyword::kwNULL, TFEAKeyword::kwvalueRecordDef}));
}

// A keyword must match as a whole but in any case: "subst" and "lookupflags" fail although they
// begin with keywords. A name may have up to 63 characters, must not be empty or begin with a
// digit, and takes no blank, slash or letter outside ASCII.
TEST(FEATokenizer, NameTests) {
  const struct {
    const char* Name;
    bool Keyword;
  } keywords[] = {{"sub", true},    {"Sub", true}, {"markclass", true},    {"null", true},
                  {"subst", false}, {"", false},   {"lookupflags", false}, {"includeDFLT", true}};
  for (const auto& c : keywords) EXPECT_EQ(IsFEAKeyword(QString::fromLatin1(c.Name)), c.Keyword) << c.Name;
  const struct {
    QString Text;
    bool Valid;
  } names[] = {
      {QStringLiteral("liga1"), true},
      {QStringLiteral("_x"), true},
      {QStringLiteral(".alt"), true},
      {QStringLiteral("a*+-.^_|~\\9"), true},
      {QString(63, QLatin1Char('a')), true},
      {QString(64, QLatin1Char('a')), false},
      {QString(), false},
      {QStringLiteral("1abc"), false},
      {QStringLiteral("@abc"), false},
      {QStringLiteral("a b"), false},
      {QStringLiteral("a/b"), false},
      {QStringLiteral("\u00e9t\u00e9"), false},
  };
  for (const auto& c : names) EXPECT_EQ(IsValidFEAName(c.Text), c.Valid) << c.Text.toStdString();
}

namespace {

// The order of the members matters: Output is built on the address of Options, Errors on that of
// Output, and the walker on those of Tokens and Errors, so the walker is destroyed before what it
// points to. The message handler captures this, so a fixture must stay where it was built.
struct TWalkFixture {
  TBaseCompilerOptions Options;
  TCompilerOutput Output{&Options};
  TParserErrorHandler Errors{&Output};
  TFEATokenList Tokens;
  std::unique_ptr<TFEATokenWalker> Walker;
  QStringList Messages;
  explicit TWalkFixture(const QString& aSource) {
    // The tokenizer is a temporary that ends with this statement; the tokens stay in the list.
    TFEATokenizer().Tokenize(aSource, Tokens);
    Walker = std::make_unique<TFEATokenWalker>(&Tokens, &Errors);
    Output.SetOnMessage([this](TCompilerMessageLevel l, const QString& m, int32_t line, int32_t col) {
      Messages << FormatCompilerMessage(l, m, line, col);
    });
  }
};

}  // namespace

TEST(FEATokenWalker, ExpectationsAndTags) {
  {
    TWalkFixture f(QStringLiteral("script latn; language DFLT - latin"));
    auto& w = *f.Walker;
    // A NextIf call looks at the token ahead and moves only on a match, which is why "script" is
    // still ahead for the next line.
    EXPECT_FALSE(w.NextIfKeyword(TFEAKeyword::kwlanguage));
    EXPECT_TRUE(w.NextIfKeyword(TFEAKeyword::kwscript));
    w.NextExpectTag(QStringLiteral("script"));
    EXPECT_EQ(w.Pivot()->Value(), QStringLiteral("latn"));
    // Passes over the semicolon and moves on once more, so the pivot is then on "language".
    w.SkipNextExpectType(T::ttSemicolon);
    w.CheckPivotKeyword(TFEAKeyword::kwlanguage);
    w.CheckPivotKeyword();
    w.NextExpectTag(QStringLiteral("language"));
    w.NextExpectTag(QStringLiteral("language"));  // a one-character punctuation token passes
    EXPECT_EQ(w.Pivot()->TokenType(), T::ttDashSABoth);
    // The walker has moved onto "latin" at column 30 before it refuses it, so nothing but the end
    // of data lies ahead of the calls below.
    EXPECT_THROW(w.NextExpectTag(QStringLiteral("language")), EParserException);
    EXPECT_EQ(f.Messages.join(u'|'),
              QStringLiteral("[Error] (1: 30): Syntax error: \"\"latin\" is not a valid language tag\" expected but "
                             "\"latin\" found"));
    // Nothing moves onto the end of data.
    EXPECT_FALSE(w.NextIfNotType(T::ttSemicolon));
    // Asking for a token past the end raises an exception type of its own, not EParserException.
    EXPECT_THROW(w.NextExpectType(T::ttSemicolon), ETokenWalkerEOFException);
  }
  // The pivot is on "x" when a check runs. The pivot checks therefore report 1:1, and the
  // NextExpect calls, which move first, report "sub" at 1:3. A description passed along replaces
  // the token type's own text in the message.
  const struct {
    const char* Name;
    std::function<void(TFEATokenWalker&)> Check;
    const char* Message;
  } failures[] = {
      {"keyword", [](auto& w) { w.CheckPivotKeyword(TFEAKeyword::kwfeature); },
       "[Error] (1: 1): Syntax error: \"feature\" expected but \"x\" found"},
      {"any keyword", [](auto& w) { w.CheckPivotKeyword(); },
       "[Error] (1: 1): Syntax error: \"keyword\" expected but \"x\" found"},
      {"type", [](auto& w) { w.CheckPivotType(T::ttBracketOpen); },
       "[Error] (1: 1): Syntax error: \"[\" expected but \"x\" found"},
      {"type described", [](auto& w) { w.CheckPivotType(T::ttAt, QStringLiteral("class name")); },
       "[Error] (1: 1): Syntax error: \"class name\" expected but \"x\" found"},
      {"next keyword", [](auto& w) { w.NextExpectKeyword(TFEAKeyword::kwby); },
       "[Error] (1: 3): Syntax error: \"by\" expected but keyword \"sub\" found"},
      {"next type", [](auto& w) { w.NextExpectType(T::ttIdentifier); },
       "[Error] (1: 3): Syntax error: \"<identifier>\" expected but keyword \"sub\" found"},
  };
  for (const auto& c : failures) {
    // Messages pile up in a fixture, so each case gets a new one and can compare the whole list
    // with its single line.
    TWalkFixture f(QStringLiteral("x sub"));
    f.Walker->Next();
    EXPECT_THROW(c.Check(*f.Walker), EParserException) << c.Name;
    EXPECT_EQ(f.Messages.join(u'|').toStdString(), c.Message) << c.Name;
  }
  TWalkFixture f(QStringLiteral("a b"));
  EXPECT_TRUE(f.Walker->NextIfType(T::ttIdentifier));
  EXPECT_TRUE(f.Walker->NextIfNotType(T::ttSemicolon));
  EXPECT_EQ(f.Walker->Pivot()->Value(), QStringLiteral("b"));
  // Cancel itself returns normally; the following move is what throws.
  f.Walker->Cancel();
  EXPECT_THROW(f.Walker->NextIfType(T::ttIdentifier), ETokenWalkerCancelled);
}
