/*
 * Cuts VOLT source into keywords, quoted texts and bare words. The settings register the keyword
 * table with the base tokenizer, which calls one of the three handlers to fill each token.
 */
#include "featurecode/volt/volt.tokenizer.h"

namespace qm {

QString TVOLTToken::GetDescription() const {
  if (fTokenType == TVoltTokenType::ttKeyword) return QStringLiteral("keyword \"%1\"").arg(VOLTKeywordText(Keyword()));
  return QLatin1Char('"') + fValue + QLatin1Char('"');
}

QString TVOLTToken::GetDumpText() const {
  const QString value = fTokenType == TVoltTokenType::ttKeyword ? VOLTKeywordText(Keyword()) : fValue;
  return QStringLiteral("[%1:%2] [%3] [%4]\r\n").arg(fLine).arg(fCol).arg(VOLTTokenTypeName(fTokenType), value);
}

TVOLTTokenizerSettings::TVOLTTokenizerSettings() {
  WhiteSpaceChars = MakeCharSet("\t ");
  CommandChars = MakeCharSet("\"");
  QStringList words;
  // The words are listed in enum order, because HandleKeyword1 casts the list index straight back
  // to TVOLTKeyword.
  for (int32_t i = 0; i < EnumCount<TVOLTKeyword>; ++i) words << VOLTKeywordText(TVOLTKeyword(i));
  SetKeywords1(words);
}

TVOLTTokenizer::TVOLTTokenizer() : TKindedTokenizer<TVOLTToken>(std::make_unique<TVOLTTokenizerSettings>()) {}

void TVOLTTokenizer::HandleCommandChar(QChar aChar, TAbstractToken* aToken) {
  if (aChar != QLatin1Char('"')) return;
  // Steps over the opening quote, so that ReadUntil doesn't stop at once with an empty text.
  Advance();
  // Unterminated: the rest of the source is the text.
  const QString text = ReadUntil(QLatin1Char('"'));
  // The closing quote is skipped only if the source didn't end first.
  if (HasData()) Advance();
  Typed(aToken)->SetValue(text, TVoltTokenType::ttQuotedText);
}

void TVOLTTokenizer::HandleWord(const QString& aWord, TAbstractToken* aToken) { Typed(aToken)->SetValue(aWord); }

void TVOLTTokenizer::HandleKeyword1(int32_t aIndex, const QString& aWord, TAbstractToken* aToken) {
  Typed(aToken)->SetKeyword(TVOLTKeyword(aIndex), aWord);
}

}  // namespace qm
