#pragma once
// The feature-file tokenizer: it only classifies. Comments and the
// conditional lines become tokens of their own, a minus sign is always one of
// the four dash kinds (by the blanks around it), and everything that is not
// punctuation or a keyword is an identifier for the parser to read.
#include "featurecode/fea/fea.tokens.h"
#include "featurecode/framework/tokenizer.h"
#include "fontdata/otspec.features.h"

namespace qm {

class TFEAToken : public TKindedToken<TFEATokenType, TFEATokenType::ttIdentifier, TFEATokenType::ttUnknown> {
  QM_OBJECTEX(TFEAToken, ELinkedListException)

 public:
  using TKindedToken::TKindedToken;

  TFEAKeyword Keyword() const { return TFEAKeyword(fTokenData); }
  TFEAOperand Operand() const { return TFEAOperand(fTokenData); }

  // A keyword is "keyword \"<text>\"", anything else its value in quotes.
  QString GetDescription() const override;
  QString GetDumpText() const override;

  void SetKeyword(TFEAKeyword aKeyword, const QString& aText) {
    SetValue(aText, TFEATokenType::ttKeyword);
    fTokenData = uint8_t(aKeyword);
  }
  void SetLineComment(const QString& aLine) { SetValue(aLine, TFEATokenType::ttLineComment); }
  void SetOperand(int32_t aIndex, const QString& aText) {
    SetValue(aText, TFEATokenType::ttOperand);
    fTokenData = uint8_t(aIndex);
  }
};

using TFEATokenList = TTokenList<TFEAToken>;

class TFEATokenizerSettings : public TTokenizerSettings {
 public:
  TFEATokenizerSettings();
};

class TFEATokenizer : public TKindedTokenizer<TFEAToken> {
  QM_OBJECTEX(TFEATokenizer, ETokenizerException)

 public:
  TFEATokenizer();

 protected:
  void HandleCommandChar(QChar aChar, TAbstractToken* aToken) override;
  void HandleWord(const QString& aWord, TAbstractToken* aToken) override;
  void HandleKeyword1(int32_t aIndex, const QString& aWord, TAbstractToken* aToken) override;
  void HandleKeyword2(int32_t aIndex, const QString& aWord, TAbstractToken* aToken) override;

 private:
  QString ReadQuotedText();
};

// True when the name reads back as a keyword (letter case ignored); the
// writer escapes such glyph and class names.
bool IsFEAKeyword(const QString& aName);
// A tag or label: 1 to 63 characters, the first a full stop, an underscore or
// an ASCII letter, the others ASCII letters, digits or one of *+-.^_|~\.
bool IsValidFEAName(const QString& aText);
// Feature tags as a feature file spells them. A tag there has no leading
// blank, so the conventional tag of a required feature, " RQD", is written
// RQD and RQD reads back as " RQD"; other tags lose their blanks.
QString FEAFeatureTagText(TOpenTypeFeatureTagRec aTag);
bool TryFEAFeatureTag(const QString& aText, TOpenTypeFeatureTagRec& aTag);

}  // namespace qm
