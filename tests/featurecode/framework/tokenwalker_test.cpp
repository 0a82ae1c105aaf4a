/*
 * Checks how a walker moves over a token list, and how parser errors turn into messages and
 * exceptions. The walker tests build small word lists that close with an end token and follow the
 * pivot, the walker's current token. The error tests send calls through an error handler into a
 * compiler output, whose callback stores each message that gets past the options. Both groups
 * share one recorder type, which wires options, output and handler together.
 */
#include "featurecode/framework/tokenwalker.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

class TWord : public TAbstractToken {
 public:
  TWord(int32_t aLine, int32_t aCol, QString aValue = QString()) : TAbstractToken(aLine, aCol), fValue(aValue) {}
  QString GetDescription() const override { return QLatin1Char('"') + fValue + QLatin1Char('"'); }
  QString GetValue() const override { return fValue; }
  void SetValue(const QString& aValue) override { fValue = aValue; }
  QString fValue;
};

using TWords = TTokenList<TWord>;

// Words on the given lines, then the end-of-data token one line further.
void Fill(TWords& aList, std::initializer_list<std::pair<int, const char*>> aWords, int aEodLine) {
  // The list takes ownership of the raw pointers and frees the tokens it still holds when it dies.
  for (const auto& [line, text] : aWords) aList.Add(new TWord(line, 1, QString::fromLatin1(text)));
  // The end token gets a line of its own, so a test can tell it apart from the last real word when
  // it checks LastLine and progress.
  aList.Add(new TWord(aEodLine, 1, QStringLiteral("<eod>")));
}

struct TMessage {
  TCompilerMessageLevel Level;
  QString Text;
  int32_t Line, Col;
};

// The member order matters: Output takes the address of Options and Errors the address of Output,
// so each must be constructed after the one it points to. These pointers and the captured this
// also mean that a recorder must stay where it was built; a copy would still report into the
// original.
struct TRecorder {
  // Hints, info and status texts are dropped unless their option is set, so all three are on by
  // default here.
  TBaseCompilerOptions Options{TBaseCompilerOption::bcoOutputHints, TBaseCompilerOption::bcoOutputInfo,
                               TBaseCompilerOption::bcoOutputStatus};
  TCompilerOutput Output{&Options};
  TParserErrorHandler Errors{&Output};
  std::vector<TMessage> Messages;
  TRecorder() {
    Output.SetOnMessage([this](TCompilerMessageLevel l, const QString& m, int32_t line, int32_t col) {
      Messages.push_back({l, m, line, col});
    });
  }
};

QStringList Values(const TWords& aList) {
  QStringList values;
  for (auto* t = aList.First(); t; t = static_cast<TWord*>(t->Next())) values << t->fValue;
  return values;
}

}  // namespace

// A new walker stands before the first token with a null pivot, and the first Next puts it on that
// token. A move that fails returns false and leaves the pivot where it was.
TEST(TokenWalker, MovesStopsAtTheEndAndReportsProgress) {
  TRecorder r;
  {
    TWords only;
    Fill(only, {}, 1);
    TTokenWalker<TWord> walker(&only, &r.Errors);
    // LastLine comes from the last token before the end token; with none there, it is 0.
    EXPECT_EQ(walker.LastLine(), 0);
    EXPECT_FALSE(walker.Prev());
    EXPECT_EQ(walker.Pivot(), nullptr);
    EXPECT_FALSE(walker.Next());
    EXPECT_EQ(walker.Pivot(), only.First());
    // No line before the end: progress is 0, not a division by zero.
    EXPECT_EQ(walker.GetProgress(), 0);
  }
  TWords words;
  Fill(words, {{1, "a"}, {2, "b"}, {4, "c"}}, 7);
  TTokenWalker<TWord> walker(&words, &r.Errors);
  EXPECT_EQ(walker.LastLine(), 4);
  EXPECT_TRUE(walker.Next());
  EXPECT_EQ(walker.GetProgress(), 25);
  EXPECT_TRUE(walker.Next());
  EXPECT_EQ(walker.GetProgress(), 50);
  EXPECT_TRUE(walker.Prev());
  EXPECT_EQ(walker.Pivot()->fValue, QStringLiteral("a"));
  EXPECT_FALSE(walker.Prev());
  EXPECT_EQ(walker.Pivot()->fValue, QStringLiteral("a"));
  // These two steps go from "a" over "b" to "c", so that the next move meets the end token.
  walker.Next();
  walker.Next();
  try {
    // Unlike Next, this raises on reaching the end token, but only after moving there, as the
    // pivot check below shows.
    walker.NextCheckEOF();
    FAIL();
  } catch (const ETokenWalkerEOFException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("TTokenWalker.Unexpected EOF"));
  }
  EXPECT_EQ(walker.Pivot(), words.Last());
  // The end token lies below the last line; progress stays within 100.
  EXPECT_EQ(walker.GetProgress(), 100);
  EXPECT_FALSE(walker.Next());
  EXPECT_EQ(walker.Pivot(), words.Last());
}

TEST(TokenWalker, CancelStopsEveryMove) {
  TRecorder r;
  TWords words;
  Fill(words, {{1, "a"}}, 2);
  TTokenWalker<TWord> walker(&words, &r.Errors);
  walker.Cancel();
  // The lambdas capture by reference, so all four act on the one cancelled walker.
  const std::function<void()> moves[] = {[&] { walker.Next(); }, [&] { walker.Prev(); }, [&] { walker.NextCheckEOF(); },
                                         [&] { walker.SetPivot(words.First()); }};
  // One Cancel has to refuse the whole series: the flag is not used up by the first exception.
  for (const auto& move : moves) {
    try {
      move();
      ADD_FAILURE();
    } catch (const ETokenWalkerCancelled& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("TTokenWalker.TokenWalker cancelled"));
    }
  }
  // Still null, so even SetPivot raised before it changed anything.
  EXPECT_EQ(walker.Pivot(), nullptr);
}

TEST(TokenWalker, InsertTokensSplicesAfterThePivot) {
  TRecorder r;
  TWords words, included;
  Fill(words, {{1, "a"}, {2, "b"}}, 3);
  // The spliced list has no end token, since one in the middle of the target would look like the
  // end of the data.
  included.Add(new TWord(10, 1, QStringLiteral("x")));
  included.Add(new TWord(11, 1, QStringLiteral("y")));
  included.Add(new TWord(12, 1, QStringLiteral("z")));
  TTokenWalker<TWord> walker(&words, &r.Errors);
  walker.Next();
  // The tokens are moved, not copied: the source list ends up empty and the target grows from 3 to
  // 6.
  walker.InsertTokens(included);
  EXPECT_EQ(Values(words).join(u' '), QStringLiteral("a x y z b <eod>"));
  EXPECT_EQ(included.Count(), 0);
  EXPECT_EQ(words.Count(), 6);
  TWords front;
  front.Add(new TWord(20, 1, QStringLiteral("p")));
  front.Add(new TWord(21, 1, QStringLiteral("q")));
  // The first walker already stands on "a", so a new one is needed to show the case without a
  // pivot.
  TTokenWalker<TWord> fresh(&words, &r.Errors);
  fresh.InsertTokens(front);  // no pivot: to the front
  EXPECT_EQ(Values(words).join(u' '), QStringLiteral("p q a x y z b <eod>"));
  EXPECT_EQ(fresh.LastLine(), 2);
}

TEST(ParserErrorHandler, TextsLevelsAndExceptions) {
  using L = TCompilerMessageLevel;
  // The table's lambdas hold this token by reference, so it has to outlive the loop below.
  TWord token(12, 5, QStringLiteral("foo"));
  const struct {
    const char* Name;
    // The handler is a parameter because every row runs against its own new recorder.
    std::function<void(TParserErrorHandler&)> Raise;
    L Level;
    const char* Text;
    int32_t Line, Col;
    const char* Exception;  // nullptr: returns
    // With nullptr here the exception's text is not compared, only its type.
    const char* ExceptionText;
  } cases[] = {
      {"syntax", [&](auto& e) { e.RaiseSyntaxError(&token, QStringLiteral("bad")); }, L::cmlError, "Syntax error: bad",
       12, 5, "EParserException", "TParserErrorHandler.Syntax error line 12 at position 5 bad"},
      {"syntax format", [&](auto& e) { e.RaiseSyntaxError(&token, QStringLiteral("bad %d"), {7}); }, L::cmlError,
       "Syntax error: bad 7", 12, 5, "EParserException",
       "TParserErrorHandler.Syntax error line 12 at position 5 bad 7"},
      {"no token", [&](auto& e) { e.RaiseSyntaxError(nullptr, QStringLiteral("bad")); }, L::cmlError,
       "Syntax error: bad", 0, 0, "EParserException", "TParserErrorHandler.Syntax error bad"},
      {"expect", [&](auto& e) { e.RaiseExpectError(&token, QStringLiteral(";")); }, L::cmlError,
       "Syntax error: \";\" expected but \"foo\" found", 12, 5, "EParserException", nullptr},
      {"expect format", [&](auto& e) { e.RaiseExpectError(&token, QStringLiteral("%s tag"), {QStringLiteral("a")}); },
       L::cmlError, "Syntax error: \"a tag\" expected but \"foo\" found", 12, 5, "EParserException", nullptr},
      {"unexpect", [&](auto& e) { e.RaiseUnExpectError(&token); }, L::cmlError, "Syntax error: Unexpected \"foo\"", 12,
       5, "EParserException", nullptr},
      {"eof", [&](auto& e) { e.RaiseEOFError(&token); }, L::cmlError,
       "Syntax error: Declaration expected but end of file found", 12, 5, "EParserException", nullptr},
      {"internal", [&](auto& e) { e.RaiseInternalError(QStringLiteral("oops %d"), {3}); }, L::cmlError,
       "Internal error: oops 3", 0, 0, "EInternalParserError", "TParserErrorHandler.Internal error: oops 3"},
      {"warning", [&](auto& e) { e.RaiseWarning(&token, QStringLiteral("careful")); }, L::cmlWarning, "careful", 12, 5,
       nullptr, nullptr},
      {"hint", [&](auto& e) { e.RaiseHint(&token, QStringLiteral("maybe %s"), {QStringLiteral("x")}); }, L::cmlHint,
       "maybe x", 12, 5, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    TRecorder r;
    // Stays null when the call returns normally. EXPECT_STREQ accepts two null pointers as equal,
    // which is what the warning and hint rows rely on.
    const char* raised = nullptr;
    QString text;
    // The internal error is caught first, so it keeps its own name even if it derives from the
    // parser error.
    try {
      c.Raise(r.Errors);
    } catch (const EInternalParserError& e) {
      raised = "EInternalParserError";
      text = e.Message();
    } catch (const EParserException& e) {
      raised = "EParserException";
      text = e.Message();
    }
    EXPECT_STREQ(raised, c.Exception) << c.Name;
    if (c.ExceptionText) {
      EXPECT_EQ(text.toStdString(), c.ExceptionText) << c.Name;
    }
    // An assertion that ends the test, because the lines below index the first message.
    ASSERT_EQ(r.Messages.size(), 1u) << c.Name;
    EXPECT_EQ(r.Messages[0].Level, c.Level) << c.Name;
    EXPECT_EQ(r.Messages[0].Text.toStdString(), c.Text) << c.Name;
    EXPECT_EQ(r.Messages[0].Line, c.Line) << c.Name;
    EXPECT_EQ(r.Messages[0].Col, c.Col) << c.Name;
  }
}

TEST(CompilerOutput, OptionsFilterMessages) {
  TWord token(3, 4, QStringLiteral("x"));
  TRecorder r;
  // With no options set, hint, info and status are swallowed while warning and error pass, which
  // leaves two messages.
  r.Options = {};
  r.Output.AddHint(&token, QStringLiteral("h"));
  r.Output.AddInfo(QStringLiteral("i"));
  r.Output.AddStatus(QStringLiteral("s"));
  EXPECT_TRUE(r.Output.AddWarning(&token, QStringLiteral("w")));
  r.Output.AddError(&token, QStringLiteral("e %d"), {1});
  ASSERT_EQ(r.Messages.size(), 2u);
  EXPECT_EQ(r.Messages[0].Text, QStringLiteral("w"));
  EXPECT_EQ(r.Messages[1].Text, QStringLiteral("e 1"));
  // The options are read at every message.
  r.Options = {TBaseCompilerOption::bcoOutputHints, TBaseCompilerOption::bcoOutputInfo,
               TBaseCompilerOption::bcoOutputStatus, TBaseCompilerOption::bcoWarningIsError};
  r.Messages.clear();
  r.Output.AddHint(&token, QStringLiteral("h"));
  r.Output.AddInfo(QStringLiteral("i"));
  r.Output.AddStatus(QStringLiteral("s"));
  // False means the warning was refused and not reported: only the three other messages arrive,
  // and the caller has to raise the error itself.
  EXPECT_FALSE(r.Output.AddWarning(&token, QStringLiteral("w")));
  ASSERT_EQ(r.Messages.size(), 3u);
  EXPECT_EQ(r.Messages[0].Level, TCompilerMessageLevel::cmlHint);
  EXPECT_EQ(r.Messages[1].Level, TCompilerMessageLevel::cmlInfo);
  EXPECT_EQ(r.Messages[1].Line, 0);
  EXPECT_EQ(r.Messages[2].Level, TCompilerMessageLevel::cmlStatus);
  // A refused warning becomes a syntax error with the warning's text.
  r.Messages.clear();
  // RaiseWarning acts on that refusal, so a call that normally returns throws here.
  EXPECT_THROW(r.Errors.RaiseWarning(&token, QStringLiteral("w")), EParserException);
  ASSERT_EQ(r.Messages.size(), 1u);
  EXPECT_EQ(r.Messages[0].Level, TCompilerMessageLevel::cmlError);
  EXPECT_EQ(r.Messages[0].Text, QStringLiteral("Syntax error: w"));
  // Without a handler nothing happens.
  TCompilerOutput silent(&r.Options);
  // The check is simply that this call returns, with no callback set to receive the error.
  silent.AddError(&token, QStringLiteral("e"));
}
