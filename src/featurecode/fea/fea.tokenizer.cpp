/*
 * Turns feature-file text into typed tokens by supplying the character sets and handlers that the
 * tokenizer base calls. The settings decide where a word ends and which words are keywords;
 * punctuation, comments and quoted text go through HandleCommandChar, other words through the word
 * and keyword handlers. Keywords travel as an index into the list built here, so its order must
 * stay that of TFEAKeyword. The name and tag helpers at the end work on plain strings and need no
 * tokenizer.
 */
#include "featurecode/fea/fea.tokenizer.h"

namespace qm {

QString TFEAToken::GetDescription() const {
  if (fTokenType == TFEATokenType::ttKeyword) return QStringLiteral("keyword \"%1\"").arg(FEAKeywordText(Keyword()));
  return QLatin1Char('"') + fValue + QLatin1Char('"');
}

QString TFEAToken::GetDumpText() const {
  const QString value = fTokenType == TFEATokenType::ttKeyword ? FEAKeywordText(Keyword()) : fValue;
  return QStringLiteral("[%1:%2] [%3] [%4]\r\n").arg(fLine).arg(fCol).arg(FEATokenTypeName(fTokenType), value);
}

namespace {

// Listed in enumerator order, because HandleKeyword1 casts the position of a word straight back to
// TFEAKeyword.
QStringList KeywordTexts() {
  QStringList words;
  for (int32_t i = 0; i < EnumCount<TFEAKeyword>; ++i) words << FEAKeywordText(TFEAKeyword(i));
  return words;
}

}  // namespace

TFEATokenizerSettings::TFEATokenizerSettings() {
  WhiteSpaceChars = MakeCharSet("\t ");
  // Each of these characters ends a word. Plus, full stop and backslash are absent, so "500u+",
  // "0.5" and "\mark" stay whole, whereas "a-b" becomes three tokens.
  CommandChars = MakeCharSet("\"#'(),-:;<=>@[]{}");
  SetKeywords1(KeywordTexts());
}

TFEATokenizer::TFEATokenizer() : TKindedTokenizer<TFEAToken>(std::make_unique<TFEATokenizerSettings>()) {}

// Expects the opening quote to be consumed already. A doubled quote stands for one quote
// character: from a""b" the first pass reads a and adds a quote, the second reads b and stops,
// giving a"b.
QString TFEATokenizer::ReadQuotedText() {
  QString text;
  for (;;) {
    text += ReadUntil(QLatin1Char('"'));
    if (!HasData()) break;  // unterminated: the rest of the source is the text
    Advance();              // the closing quote
    if (HasData() && CurrentChar() == QLatin1Char('"')) {
      Advance();
      text += QLatin1Char('"');
      continue;
    }
    break;
  }
  return text;
}

// Each case has to consume at least the character it was called for, or the tokenizer would stay
// on the same spot.
void TFEATokenizer::HandleCommandChar(QChar aChar, TAbstractToken* aToken) {
  TFEAToken* token = Typed(aToken);
  const auto single = [&](TFEATokenType aType) {
    Advance();
    token->SetValue(QString(aChar), aType);
  };
  switch (aChar.unicode()) {
    case '"': {
      Advance();
      const QString text = ReadQuotedText();
      // The outer quotes are put back around the text, so readers of the value have to strip them;
      // doubled quotes inside are already reduced to one.
      token->SetValue(QLatin1Char('"') + text + QLatin1Char('"'), TFEATokenType::ttQuotedText);
      break;
    }
    case '#': {
      const QString line = ReadToEndOfLine();
      TFEATokenType type = TFEATokenType::ttLineComment;
      // The conditional lines are told from comments by how they start, in exact letter case. The
      // token keeps the whole line, so the condition can be read from it.
      if (line.startsWith(QLatin1String("#ifdef")))
        type = TFEATokenType::ttIfDef;
      else if (line.startsWith(QLatin1String("#ifndef")))
        type = TFEATokenType::ttIfNotDef;
      else if (line.startsWith(QLatin1String("#endif")))
        type = TFEATokenType::ttEndIf;
      token->SetValue(line, type);
      break;
    }
    case '\'':
      single(TFEATokenType::ttContextual);
      break;
    case '(':
      single(TFEATokenType::ttParenthesisOpen);
      break;
    case ')':
      single(TFEATokenType::ttParenthesisClose);
      break;
    case '[':
      single(TFEATokenType::ttBracketOpen);
      break;
    case ']':
      single(TFEATokenType::ttBracketClose);
      break;
    case '{':
      single(TFEATokenType::ttCurlyBracketOpen);
      break;
    case '}':
      single(TFEATokenType::ttCurlyBracketClose);
      break;
    case ',':
      single(TFEATokenType::ttComma);
      break;
    case ':':
      single(TFEATokenType::ttColon);
      break;
    case ';':
      single(TFEATokenType::ttSemicolon);
      break;
    case '=':
      single(TFEATokenType::ttEqual);
      break;
    case '@':
      single(TFEATokenType::ttAt);
      break;
    case '<':
      single(TFEATokenType::ttLesserThan);
      break;
    case '>':
      single(TFEATokenType::ttGreaterThan);
      break;
    case '-': {
      Advance();
      // The blanks on each side select the kind: "5-3" gives ttDash, "a -5" ttDashSALeft, "a- b"
      // ttDashSARight and "a - b" ttDashSABoth. Line breaks after the dash count as blanks, but
      // the end of the data does not.
      const bool before = PrevIsSA();
      bool after = false;
      if (HasData()) {
        const char16_t next = CurrentChar().unicode();
        after = next == '\t' || next == ' ' || next == 10 || next == 13;
      }
      TFEATokenType type = TFEATokenType::ttDash;
      if (before && after)
        type = TFEATokenType::ttDashSABoth;
      else if (before)
        type = TFEATokenType::ttDashSALeft;
      else if (after)
        type = TFEATokenType::ttDashSARight;
      token->SetValue(QStringLiteral("-"), type);
      break;
    }
    default:
      single(TFEATokenType::ttUnknown);
      break;  // a command character without a rule still moves on
  }
}

void TFEATokenizer::HandleWord(const QString& aWord, TAbstractToken* aToken) { Typed(aToken)->SetValue(aWord); }

void TFEATokenizer::HandleKeyword1(int32_t aIndex, const QString& aWord, TAbstractToken* aToken) {
  Typed(aToken)->SetKeyword(TFEAKeyword(aIndex), aWord);
}

void TFEATokenizer::HandleKeyword2(int32_t aIndex, const QString& aWord, TAbstractToken* aToken) {
  Typed(aToken)->SetOperand(aIndex, aWord);
}

bool IsFEAKeyword(const QString& aName) {
  for (int32_t i = 0; i < EnumCount<TFEAKeyword>; ++i)
    if (aName.compare(FEAKeywordText(TFEAKeyword(i)), Qt::CaseInsensitive) == 0) return true;
  return false;
}

bool IsValidFEAName(const QString& aText) {
  if (aText.isEmpty() || aText.size() > 63) return false;
  // Tests ASCII ranges instead of using QChar::isLetter, which would also accept accented and
  // non-Latin letters.
  const auto isLetter = [](char16_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  const char16_t first = aText.at(0).unicode();
  if (!(first == '.' || first == '_' || isLetter(first))) return false;
  for (int32_t i = 1; i < aText.size(); ++i) {
    const char16_t c = aText.at(i).unicode();
    if (isLetter(c) || (c >= '0' && c <= '9')) continue;
    switch (c) {
      case '*':
      case '+':
      case '-':
      case '.':
      case '^':
      case '_':
      case '|':
      case '~':
      case '\\':
        // Continues the for loop, not the switch, so the next character is tested.
        continue;
      default:
        return false;
    }
  }
  return true;
}

namespace {

constexpr TOpenTypeFeatureTagRec kRequiredFeatureTag = FeatureTag(" RQD");

}  // namespace

QString FEAFeatureTagText(TOpenTypeFeatureTagRec aTag) { return aTag.ToWideString().trimmed(); }

bool TryFEAFeatureTag(const QString& aText, TOpenTypeFeatureTagRec& aTag) {
  // Tested before the general conversion because the text lacks the leading blank: "RQD" has to
  // give the tag " RQD".
  if (aText == FEAFeatureTagText(kRequiredFeatureTag)) {
    aTag = kRequiredFeatureTag;
    return true;
  }
  return TryStrToFeatureTag(aText, aTag);
}

}  // namespace qm
