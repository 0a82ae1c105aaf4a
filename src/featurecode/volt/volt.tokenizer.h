#pragma once
// The VOLT project tokenizer: upper-case keywords in any letter case, quoted
// names (no escapes: a double quote always ends them) and bare words, which
// the parser reads as numbers or names.
#include "featurecode/framework/tokenizer.h"
#include "featurecode/volt/volt.tokens.h"

namespace qm {

class TVOLTToken : public TKindedToken<TVoltTokenType, TVoltTokenType::ttData, TVoltTokenType::ttData> {
  QM_OBJECTEX(TVOLTToken, ELinkedListException)

 public:
  using TKindedToken::TKindedToken;

  TVOLTKeyword Keyword() const { return TVOLTKeyword(fTokenData); }
  bool IsKeyword(TVOLTKeyword aKeyword) const {
    return fTokenType == TVoltTokenType::ttKeyword && Keyword() == aKeyword;
  }

  // A keyword is "keyword \"<TEXT>\"" by its table text, anything else its
  // value in quotes.
  QString GetDescription() const override;
  QString GetDumpText() const override;

  void SetKeyword(TVOLTKeyword aKeyword, const QString& aText) {
    SetValue(aText, TVoltTokenType::ttKeyword);
    fTokenData = uint8_t(aKeyword);
  }
};

using TVOLTTokenList = TTokenList<TVOLTToken>;

class TVOLTTokenizerSettings : public TTokenizerSettings {
 public:
  TVOLTTokenizerSettings();
};

class TVOLTTokenizer : public TKindedTokenizer<TVOLTToken> {
  QM_OBJECTEX(TVOLTTokenizer, ETokenizerException)

 public:
  TVOLTTokenizer();

 protected:
  void HandleCommandChar(QChar aChar, TAbstractToken* aToken) override;
  void HandleWord(const QString& aWord, TAbstractToken* aToken) override;
  void HandleKeyword1(int32_t aIndex, const QString& aWord, TAbstractToken* aToken) override;
};

}  // namespace qm
