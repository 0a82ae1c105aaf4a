#include "featurecode/framework/tokenizer.h"

#include <gtest/gtest.h>

using namespace qm;

namespace {

// A small language: blanks and tabs are white space, the double quote and
// ";" are command characters; a quote reads text to the next quote.
class TTestToken : public TAbstractToken {
 public:
  using TAbstractToken::TAbstractToken;
  QString GetDescription() const override { return fKind; }
  QString GetValue() const override { return fValue; }
  void SetValue(const QString& aValue) override { fValue = aValue; }
  QString GetDumpText() const override { return QStringLiteral("%1:%2 %3|").arg(fLine).arg(fCol).arg(fValue); }
  QString fKind;
  QString fValue;
  bool fPrevIsSA = false;
};

class TTestTokenizer : public TTokenizer<TTestToken> {
 public:
  explicit TTestTokenizer(std::unique_ptr<TTokenizerSettings> aSettings = nullptr)
      : TTokenizer<TTestToken>(aSettings ? std::move(aSettings) : DefaultSettings()) {}
  static std::unique_ptr<TTokenizerSettings> DefaultSettings() {
    auto settings = std::make_unique<TTokenizerSettings>();
    settings->WhiteSpaceChars = MakeCharSet("\t ");
    settings->CommandChars = MakeCharSet("\";");
    return settings;
  }
  bool fReadPastEnd = false;

 protected:
  void HandleCommandChar(QChar aChar, TAbstractToken* aToken) override {
    TTestToken* t = Typed(aToken);
    t->fPrevIsSA = PrevIsSA();
    Advance();
    if (aChar == QLatin1Char('"')) {
      t->fKind = QStringLiteral("text");
      t->fValue = ReadUntil(QLatin1Char('"'));
      if (HasData()) Advance();
      if (fReadPastEnd) CurrentChar();
    } else {
      t->fKind = QStringLiteral("cmd");
      t->fValue = QString(aChar);
    }
  }
  void HandleWord(const QString& aWord, TAbstractToken* aToken) override {
    Typed(aToken)->fKind = QStringLiteral("word");
    Typed(aToken)->fValue = aWord;
    Typed(aToken)->fPrevIsSA = PrevIsSA();
  }
  void HandleKeyword1(int32_t aIndex, const QString& aWord, TAbstractToken* aToken) override {
    Typed(aToken)->fKind = QStringLiteral("kw1.%1").arg(aIndex);
    Typed(aToken)->fValue = aWord;
  }
  void HandleKeyword2(int32_t aIndex, const QString& aWord, TAbstractToken* aToken) override {
    Typed(aToken)->fKind = QStringLiteral("kw2.%1").arg(aIndex);
    Typed(aToken)->fValue = aWord;
  }
  void HandleEndOfData(TAbstractToken* aToken) override { Typed(aToken)->fKind = QStringLiteral("eod"); }
};

QString Dump(const QString& aSource) {
  TTestTokenizer tokenizer;
  TTokenList<TTestToken> tokens;
  tokenizer.Tokenize(aSource, tokens);
  QString text;
  for (auto* t = tokens.First(); t; t = static_cast<TTestToken*>(t->Next()))
    text += QStringLiteral("%1:%2 %3 [%4]%5; ")
                .arg(t->Line())
                .arg(t->Col())
                .arg(t->fKind, t->fValue)
                .arg(t->fPrevIsSA ? QStringLiteral(" sa") : QString());
  return text.trimmed();
}

}  // namespace

TEST(Tokenizer, PositionsAndPrevIsSA) {
  const struct {
    const char16_t* Source;
    const char* Expected;
  } cases[] = {
      {u"", "1:1 eod [];"},
      {u"  \n\t ", "2:3 eod [];"},
      {u"a\r\nb", "1:1 word [a]; 2:1 word [b]; 2:2 eod [];"},
      {u"a\rb\nc", "1:1 word [a]; 2:1 word [b]; 3:1 word [c]; 3:2 eod [];"},
      {u"a\tb", "1:1 word [a]; 1:3 word [b] sa; 1:4 eod [];"},
      // A non-BMP character is two code units, so two columns.
      {u"\U0001F600x y", "1:1 word [\U0001F600x]; 1:5 word [y] sa; 1:6 eod [];"},
      // Codes above 255 are word characters even when their low byte is a blank.
      {u"a\u0120b\u4E20c", "1:1 word [a\u0120b\u4E20c]; 1:6 eod [];"},
      {u"ab\"", "1:1 word [ab]; 1:3 text []; 1:4 eod [];"},
      {u"ab;", "1:1 word [ab]; 1:3 cmd [;]; 1:4 eod [];"},
      // The word took the line break with it, so the command has no blank before it.
      {u"ab\n;", "1:1 word [ab]; 2:1 cmd [;]; 2:2 eod [];"},
      {u"ab \n;", "1:1 word [ab]; 2:1 cmd [;] sa; 2:2 eod [];"},
      // ReadUntil keeps the CR of a CR LF and counts one line.
      {u"\"x\r\ny\" z", "1:1 text [x\ry]; 2:4 word [z] sa; 2:5 eod [];"},
      // An unterminated text runs to the end.
      {u"\"abc", "1:1 text [abc]; 1:5 eod [];"},
  };
  for (const auto& c : cases) EXPECT_EQ(Dump(QString::fromUtf16(c.Source)).toStdString(), c.Expected) << c.Expected;
}

TEST(Tokenizer, KeywordListsIgnoreCaseAndTheFirstWins) {
  auto settings = TTestTokenizer::DefaultSettings();
  settings->SetKeywords1({QStringLiteral("alpha"), QStringLiteral("both")});
  settings->SetKeywords2({QStringLiteral("both"), QStringLiteral("gamma")});
  TTestTokenizer tokenizer(std::move(settings));
  TTokenList<TTestToken> tokens;
  tokenizer.Tokenize(QStringLiteral("ALPHA both Gamma delta"), tokens);
  QStringList kinds;
  for (auto* t = tokens.First(); t; t = static_cast<TTestToken*>(t->Next())) kinds << t->fKind;
  EXPECT_EQ(kinds.join(u','), QStringLiteral("kw1.0,kw1.1,kw2.1,word,eod"));
  // Tokenize appends: a second source adds after the first one's end token.
  tokenizer.Tokenize(QStringLiteral("x"), tokens);
  EXPECT_EQ(tokens.Count(), 7);
  EXPECT_EQ(tokens.DumpToString(), QStringLiteral("1:1 ALPHA|1:7 both|1:12 Gamma|1:18 delta|1:23 |1:1 x|1:2 |"));
  EXPECT_EQ(TTokenList<TTestToken>().DumpToString(), QString());
}

TEST(Tokenizer, ReadingPastTheEndRaises) {
  TTestTokenizer tokenizer;
  tokenizer.fReadPastEnd = true;
  TTokenList<TTestToken> tokens;
  try {
    tokenizer.Tokenize(QStringLiteral("a \"b\""), tokens);
    FAIL();
  } catch (const ETokenizerException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Tokenizer out of data"));
  }
  EXPECT_EQ(tokens.Count(), 1);  // the word before; the failed token is not left behind
}
