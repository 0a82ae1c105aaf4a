#pragma once
// Tokens and the generic tokenizer of the layout source languages: the
// scanning loop, line and column counting and the character readers are
// shared; a language supplies its settings (character classes, keyword
// lists), its token class and the hooks that type each token.
#include <QHash>
#include <QString>
#include <QStringList>
#include <bitset>
#include <cstdint>
#include <memory>
#include <vector>

#include "featurecode/framework/linkedlist.h"

namespace qm {

QM_DECLARE_EXCEPTION(ETokenizerException, Exception)

// The base of every language's token class. Line and column are 1-based and
// count UTF-16 code units.
class TAbstractToken : public TLinkedListItem {
  QM_OBJECTEX(TAbstractToken, ELinkedListException)

 public:
  TAbstractToken(int32_t aLine, int32_t aCol) : fCol(aCol), fLine(aLine) {}

  int32_t Line() const { return fLine; }
  int32_t Col() const { return fCol; }
  QString Value() const { return GetValue(); }
  QString Description() const { return GetDescription(); }

  // The token as named in messages ("Unexpected %s").
  virtual QString GetDescription() const = 0;
  virtual QString GetValue() const = 0;
  virtual void SetValue(const QString& aValue) = 0;
  // One line for DumpToString; nothing in the base.
  virtual QString GetDumpText() const { return QString(); }

 protected:
  int32_t fCol;
  int32_t fLine;
};

// What the languages' tokens share: a kind (TType), one byte the kind leaves
// open (a keyword, an operand), and the text. A text set without a kind is
// of kind aPlainKind.
template <class TType, TType aPlainKind, TType aInitialKind>
class TKindedToken : public TAbstractToken {
 public:
  using TKind = TType;
  using TAbstractToken::TAbstractToken;

  TType TokenType() const { return fTokenType; }
  QString GetValue() const override { return fValue; }
  void SetValue(const QString& aValue) override { SetValue(aValue, aPlainKind); }
  void SetValue(const QString& aValue, TType aType) {
    fValue = aValue;
    fTokenType = aType;
  }

 protected:
  TType fTokenType = aInitialKind;
  uint8_t fTokenData = 0;
  QString fValue;
};

template <class T>
class TTokenList : public TTypedLinkedList<T> {
 public:
  QString DumpToString() const {
    QString text;
    for (const TLinkedListItem* item = TLinkedList::First(); item; item = item->Next())
      text += static_cast<const T*>(item)->GetDumpText();
    return text;
  }
};

// A set of the 256 8-bit codes; codes above 255 are never members.
using TAnsiCharSet = std::bitset<256>;
TAnsiCharSet MakeCharSet(const char* aChars);

class TTokenizerSettings {
 public:
  TTokenizerSettings() = default;
  virtual ~TTokenizerSettings() = default;

  // Plain lists, compared without regard to case; the first match wins.
  const QStringList& Keywords1() const { return fKeywords1; }
  const QStringList& Keywords2() const { return fKeywords2; }
  void SetKeywords1(const QStringList& aWords);
  void SetKeywords2(const QStringList& aWords);
  int32_t IndexOfKeyword1(const QString& aWord) const { return fIndex1.value(aWord.toCaseFolded(), -1); }
  int32_t IndexOfKeyword2(const QString& aWord) const { return fIndex2.value(aWord.toCaseFolded(), -1); }

  // Line breaks (10, 13) are counted apart and never belong here.
  TAnsiCharSet WhiteSpaceChars;
  TAnsiCharSet CommandChars;

 private:
  static void BuildIndex(const QStringList& aWords, QHash<QString, int32_t>& aIndex);
  QStringList fKeywords1;
  QStringList fKeywords2;
  QHash<QString, int32_t> fIndex1;
  QHash<QString, int32_t> fIndex2;
};

// The language-neutral tokenizer: it appends tokens of the language's class
// to any token list.
class TAbstractTokenizer : public TObjectEx {
  QM_OBJECTEX(TAbstractTokenizer, ETokenizerException)

 public:
  explicit TAbstractTokenizer(std::unique_ptr<TTokenizerSettings> aSettings);
  ~TAbstractTokenizer() override = default;

  void Reset();
  // Appends the source's tokens and one closing end-of-data token; the list
  // is not cleared first.
  void Tokenize(const QString& aSource, TLinkedList& aTokens);

  const TTokenizerSettings& Settings() const { return *fSettings; }
  // Whether white space or a line break was skipped right before the token
  // being read.
  bool PrevIsSA() const { return fPrevIsSA; }

 protected:
  virtual TAbstractToken* CreateTokenOfClass(int32_t aLine, int32_t aCol) = 0;
  virtual TAbstractToken* NextToken();
  virtual QString ReadUntilAny(const std::vector<QChar>& aStops, QChar& aFound);
  virtual QString ReadUntil(QChar aStop);
  // A command-character hook must consume its character and whatever
  // belongs to the token.
  virtual void HandleCommandChar(QChar, TAbstractToken*) {}
  virtual void HandleWord(const QString&, TAbstractToken*) {}
  virtual void HandleEndOfData(TAbstractToken*) {}
  virtual void HandleKeyword1(int32_t, const QString&, TAbstractToken*) {}
  virtual void HandleKeyword2(int32_t, const QString&, TAbstractToken*) {}

  void Advance() {
    ++fCurrentPos;
    ++fCurrentCol;
  }
  bool HasData() const { return fCurrentPos <= fTokenData.size(); }
  // The character at the position; raises "Tokenizer out of data" past the end.
  QChar CurrentChar() const;
  // The character after the current one, or code 0 at the end.
  QChar PeekNextChar() const;
  TAbstractToken* CreateToken() { return CreateTokenOfClass(fCurrentLine, fCurrentCol); }
  void SkipWhitespace();
  QString ReadWord();
  void NewLine(QChar aChar);
  QString ReadToEndOfLine();
  bool IsWhiteSpace(QChar aChar) const { return aChar.unicode() < 256 && fSettings->WhiteSpaceChars[aChar.unicode()]; }
  bool IsCommandChar(QChar aChar) const { return aChar.unicode() < 256 && fSettings->CommandChars[aChar.unicode()]; }
  static bool IsLineBreak(QChar aChar) { return aChar.unicode() == 10 || aChar.unicode() == 13; }

  QString fTokenData;
  TLinkedList* fTokens = nullptr;
  int32_t fCurrentCol = 1;
  int32_t fCurrentLine = 1;
  int32_t fCurrentPos = 1;
  std::unique_ptr<TTokenizerSettings> fSettings;
  bool fPrevIsSA = false;
  QString fBuilder;
};

// The typed face: a language tokenizer names its token class and types its
// hooks.
template <class T>
class TTokenizer : public TAbstractTokenizer {
 public:
  using TAbstractTokenizer::TAbstractTokenizer;
  void Tokenize(const QString& aSource, TTokenList<T>& aTokens) { TAbstractTokenizer::Tokenize(aSource, aTokens); }
  using TAbstractTokenizer::Tokenize;

 protected:
  TAbstractToken* CreateTokenOfClass(int32_t aLine, int32_t aCol) override { return new T(aLine, aCol); }
  static T* Typed(TAbstractToken* aToken) { return static_cast<T*>(aToken); }
};

// The languages' tokenizers, over a TKindedToken whose kinds end with
// ttEndOfData: the token after the last is of that kind, without text.
template <class T>
class TKindedTokenizer : public TTokenizer<T> {
 public:
  using TTokenizer<T>::TTokenizer;

 protected:
  void HandleEndOfData(TAbstractToken* aToken) override {
    TTokenizer<T>::Typed(aToken)->SetValue(QString(), T::TKind::ttEndOfData);
  }
};

}  // namespace qm
