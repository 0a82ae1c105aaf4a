#pragma once
// The lexical side of .glyphs documents and of a package's .glyph files:
// token kinds, the tokenizer with its quoted-text escapes, and the walker the
// value-tree reader steps through.
#include "featurecode/framework/tokenizer.h"
#include "featurecode/framework/tokenwalker.h"

namespace qm {

// Stored as one byte; the order never changes.
enum class TGlyphsTokenType : uint8_t {
  ttUnknown,
  ttLineComment,
  ttCurlyBracketOpen,
  ttCurlyBracketClose,
  ttParenthesisOpen,
  ttParenthesisClose,
  ttBracketOpen,
  ttBracketClose,
  ttAt,
  ttColon,
  ttSemicolon,
  ttComma,
  ttEqual,
  ttGreaterThan,
  ttLesserThan,
  ttContextual,
  ttOperand,
  ttKeyword,
  ttIdentifier,
  ttQuotedText,
  ttEndOfData
};
QM_ENUM_LAST(TGlyphsTokenType, ttEndOfData)

// Both keyword lists are empty: these carry no information.
enum class TGlyphsKeyword : uint8_t { gkNone };
enum class TGlyphsOperand : uint8_t { opNone };

// What expectation messages print for a kind ("<identifier>", "{").
QString GlyphsTokenTypeDescription(TGlyphsTokenType aType);
// What a token dump prints ("CurlyBracketOpen").
QString GlyphsTokenTypeDumpName(TGlyphsTokenType aType);

class TGlyphsToken
    : public TKindedToken<TGlyphsTokenType, TGlyphsTokenType::ttIdentifier, TGlyphsTokenType::ttUnknown> {
  QM_OBJECTEX(TGlyphsToken, ELinkedListException)

 public:
  using TKindedToken::TKindedToken;

  uint8_t TokenData() const { return fTokenData; }

  // The value in double quotes.
  QString GetDescription() const override { return QLatin1Char('"') + fValue + QLatin1Char('"'); }
  QString GetDumpText() const override;

  void SetTokenData(uint8_t aData) { fTokenData = aData; }
};

using TGlyphsTokenList = TTokenList<TGlyphsToken>;

class TGlyphsTokenizerSettings : public TTokenizerSettings {
 public:
  TGlyphsTokenizerSettings();
};

// Every word is an identifier: the settings name no keywords.
class TGlyphsTokenizer : public TKindedTokenizer<TGlyphsToken> {
  QM_OBJECTEX(TGlyphsTokenizer, ETokenizerException)

 public:
  TGlyphsTokenizer();

 protected:
  void HandleCommandChar(QChar aChar, TAbstractToken* aToken) override;
  void HandleWord(const QString& aWord, TAbstractToken* aToken) override;

 private:
  QString ReadQuotedText();
  void AppendCode(QString& aText, uint32_t aCode);
};

// The text without its first and last character (the quotes of a quoted
// token); empty for a text shorter than two.
QString StripQuotes(const QString& aText);

class TGlyphsTokenWalker : public TTokenWalker<TGlyphsToken> {
  QM_OBJECTEX(TGlyphsTokenWalker, ETokenWalkerException)

 public:
  using TTokenWalker<TGlyphsToken>::TTokenWalker;

  // The token after the pivot (the first one while there is no pivot).
  TGlyphsToken* PeekNext() const;
  // Steps to the next token when it is not the end of data and has (or, for
  // NextIfNotType, has not) the kind.
  bool NextIfType(TGlyphsTokenType aType);
  bool NextIfNotType(TGlyphsTokenType aType);
  bool NextIfKeyword(TGlyphsKeyword aKeyword);
  void NextExpectType(TGlyphsTokenType aType, const QString& aTypeDesc = QString());
  void SkipNextExpectType(TGlyphsTokenType aType);
  void CheckPivotType(TGlyphsTokenType aType, const QString& aTypeDesc = QString());
  void CheckPivotKeyword();
  void NextExpectTag(const QString& aDesc);
};

}  // namespace qm
