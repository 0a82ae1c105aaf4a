/*
 * Turns the text of a Glyphs document into typed tokens and steps through them with checks on what
 * comes next. The tokenizer's two handlers store a value and a kind in the token they are given.
 * Quoted text is decoded first and then put back between quote signs, so StripQuotes yields the
 * decoded text. The walker moves its pivot along the token list: the NextIf methods move only on a
 * match, while the Expect and Check methods report a mismatch through fErrors.
 */
#include "formats/glyphs/glyphs.tokens.h"

namespace qm {

namespace {

struct TKindTexts {
  const char* Description;
  const char* DumpName;
};

// Indexed by the number of the token kind, so the rows must keep the order of TGlyphsTokenType:
// ttAt is 8 and row 8 holds "@".
constexpr TKindTexts kKindTexts[] = {
    {"<unknown>", "<UNKNOWN>"},
    {"#", "LineComment"},
    {"{", "CurlyBracketOpen"},
    {"}", "CurlyBracketClose"},
    {"(", "ParenthesisOpen"},
    {")", "ParenthesisClose"},
    {"[", "BracketOpen"},
    {"]", "BracketClose"},
    {"@", "At"},
    {":", "Colon"},
    {";", "Semicolon"},
    {",", "Comma"},
    {"=", "Equal"},
    {">", "Greater-Than"},
    {"<", "Lesser-Than"},
    {"<contextual>", "SingleQuote"},
    {"<operator>", "Operator"},
    {"<keyword>", "Keyword"},
    {"<identifier>", "Identifier"},
    {"<quotedtext>", "QuotedText"},
    {"<end-of-data>", "<END-OF-DATA>"},
};
// Catches a missing or surplus row, but not two rows that are swapped.
static_assert(std::size(kKindTexts) == EnumCount<TGlyphsTokenType>);

bool IsOctalDigit(QChar aChar) { return aChar >= QLatin1Char('0') && aChar <= QLatin1Char('7'); }

}  // namespace

QString GlyphsTokenTypeDescription(TGlyphsTokenType aType) {
  return QString::fromLatin1(kKindTexts[size_t(aType)].Description);
}

QString GlyphsTokenTypeDumpName(TGlyphsTokenType aType) {
  return QString::fromLatin1(kKindTexts[size_t(aType)].DumpName);
}

QString TGlyphsToken::GetDumpText() const {
  // The last two texts go into one arg call, so a "%1" inside the token's value is not replaced in
  // turn.
  return QStringLiteral("[%1:%2] [%3] [%4]\r\n").arg(fLine).arg(fCol).arg(GlyphsTokenTypeDumpName(fTokenType), fValue);
}

// Only the length is tested, not whether the outer characters are quotes.
QString StripQuotes(const QString& aText) { return aText.size() < 2 ? QString() : aText.mid(1, aText.size() - 2); }

TGlyphsTokenizerSettings::TGlyphsTokenizerSettings() {
  WhiteSpaceChars = MakeCharSet("\t ");
  // Each of these has a case in HandleCommandChar; a character added here without one gets the
  // kind ttUnknown.
  CommandChars = MakeCharSet("\"#'(),:;<=>@[]{}");
}

TGlyphsTokenizer::TGlyphsTokenizer() : TKindedTokenizer<TGlyphsToken>(std::make_unique<TGlyphsTokenizerSettings>()) {}

// Code 0 adds nothing. A line feed adds CR LF, but only LF when the text already ends in CR, so
// the escapes \r\n do not give CR CR LF. Callers pass codes of at most 16 bits.
void TGlyphsTokenizer::AppendCode(QString& aText, uint32_t aCode) {
  if (aCode == 0) return;
  if (aCode == 10) {
    // Line breaks in texts are CR LF, as the program's text fields keep them.
    if (!aText.endsWith(QChar(13))) aText += QChar(13);
    aText += QChar(10);
    return;
  }
  aText += QChar(char16_t(aCode));
}

// Starts behind the opening quote and consumes the closing one; the result has neither. Each round
// reads a plain run and then, unless the quote ended it, one escape.
QString TGlyphsTokenizer::ReadQuotedText() {
  QString text;
  for (;;) {
    // The plain run up to a backslash or the closing quote; line breaks stay
    // in the text as written.
    QChar stop(0);
    while (HasData()) {
      const QChar c = CurrentChar();
      if (c == QLatin1Char('\\') || c == QLatin1Char('"')) {
        stop = c;
        break;
      }
      if (IsLineBreak(c)) {
        text += c;
        ++fCurrentPos;
        // CR LF is taken as a pair so that it counts as one line.
        if (c.unicode() == 13 && HasData() && CurrentChar().unicode() == 10) {
          text += QChar(10);
          ++fCurrentPos;
        }
        ++fCurrentLine;
        fCurrentCol = 1;
        continue;
      }
      text += c;
      Advance();
    }
    if (!HasData()) break;  // unterminated: the token ends with the text
    Advance();
    if (stop == QLatin1Char('"')) break;
    if (!HasData()) break;  // a backslash as the last character is dropped
    const QChar c = CurrentChar();
    switch (c.unicode()) {
      case '\\':
      case '"':
        text += c;
        Advance();
        break;
      case 'n':
        AppendCode(text, 10);
        Advance();
        break;
      case 't':
        text += QChar(9);
        Advance();
        break;
      case 'r':
        text += QChar(13);
        Advance();
        break;
      case 'U': {
        Advance();
        QString digits;
        for (int i = 0; i < 4; ++i) {
          digits += CurrentChar();  // "Tokenizer out of data" when the text ends inside
          Advance();
        }
        bool ok = false;
        const uint32_t code = digits.toUInt(&ok, 16);
        // The four characters are already consumed, so an escape that is not a hexadecimal number
        // adds nothing.
        if (!ok) break;
        const QChar unit{char16_t(code)};
        if (unit.isHighSurrogate()) {
          // A pair written as two escapes is one character.
          if (fCurrentPos + 5 <= fTokenData.size() && fTokenData.at(fCurrentPos - 1) == QLatin1Char('\\') &&
              fTokenData.at(fCurrentPos) == QLatin1Char('U')) {
            // Positions count from one: the current character is at index fCurrentPos - 1, the U
            // at fCurrentPos and the digits start at fCurrentPos + 1. This only looks ahead, so a
            // second escape that is no low surrogate is read by itself in the next round.
            // \UD83D\UDE00 gives the single character U+1F600.
            bool lowOk = false;
            const QChar low{char16_t(fTokenData.mid(fCurrentPos + 1, 4).toUInt(&lowOk, 16))};
            if (lowOk && low.isLowSurrogate()) {
              // Six characters: the backslash, the U and four digits.
              for (int i = 0; i < 6; ++i) Advance();
              text += unit;
              text += low;
              // Leaves the switch, past the replacement character below, which stands for a high
              // surrogate without its partner.
              break;
            }
          }
          text += QChar(QChar::ReplacementCharacter);
        } else if (unit.isLowSurrogate()) {
          text += QChar(QChar::ReplacementCharacter);
        } else {
          // Takes the same path as \n, so \U000A also gives CR LF.
          AppendCode(text, code);
        }
        break;
      }
      default:
        if (IsOctalDigit(c)) {
          // One to three digits, as long as the code stays a byte.
          uint32_t code = 0;
          for (int i = 0; i < 3 && HasData() && IsOctalDigit(CurrentChar()); ++i) {
            const uint32_t next = code * 8 + uint32_t(CurrentChar().unicode() - '0');
            // \101 gives 65, the letter A. With \777 the code goes 7, 63, and 511 is too large, so
            // the result is character 63 and the last 7 is read as text.
            if (next > 255) break;
            code = next;
            Advance();
          }
          AppendCode(text, code);
        } else {
          text += QLatin1Char('\\');  // the character is read as text
        }
        break;
    }
  }
  return text;
}

// Single signs only pick a kind and share the step at the end. Quoted texts and comments return
// early, because their readers move the position themselves.
void TGlyphsTokenizer::HandleCommandChar(QChar aChar, TAbstractToken* aToken) {
  TGlyphsToken* token = Typed(aToken);
  TGlyphsTokenType type = TGlyphsTokenType::ttUnknown;
  switch (aChar.unicode()) {
    case '"': {
      Advance();
      // The value holds the decoded text, so it may contain further quote signs inside the outer
      // pair. A text without a closing quote gets one here too.
      token->SetValue(QLatin1Char('"') + ReadQuotedText() + QLatin1Char('"'), TGlyphsTokenType::ttQuotedText);
      return;
    }
    case '#':
      token->SetValue(ReadToEndOfLine(), TGlyphsTokenType::ttLineComment);
      return;
    case '\'':
      type = TGlyphsTokenType::ttContextual;
      break;
    case '{':
      type = TGlyphsTokenType::ttCurlyBracketOpen;
      break;
    case '}':
      type = TGlyphsTokenType::ttCurlyBracketClose;
      break;
    case '(':
      type = TGlyphsTokenType::ttParenthesisOpen;
      break;
    case ')':
      type = TGlyphsTokenType::ttParenthesisClose;
      break;
    case '[':
      type = TGlyphsTokenType::ttBracketOpen;
      break;
    case ']':
      type = TGlyphsTokenType::ttBracketClose;
      break;
    case '@':
      type = TGlyphsTokenType::ttAt;
      break;
    case ':':
      type = TGlyphsTokenType::ttColon;
      break;
    case ';':
      type = TGlyphsTokenType::ttSemicolon;
      break;
    case ',':
      type = TGlyphsTokenType::ttComma;
      break;
    case '=':
      type = TGlyphsTokenType::ttEqual;
      break;
    case '>':
      type = TGlyphsTokenType::ttGreaterThan;
      break;
    case '<':
      type = TGlyphsTokenType::ttLesserThan;
      break;
    default:
      break;
  }
  Advance();
  token->SetValue(QString(aChar), type);
}

void TGlyphsTokenizer::HandleWord(const QString& aWord, TAbstractToken* aToken) {
  Typed(aToken)->SetValue(aWord, TGlyphsTokenType::ttIdentifier);
}

// ---- the walker

TGlyphsToken* TGlyphsTokenWalker::PeekNext() const {
  CheckCancelled();
  const TLinkedListItem* next = fPivot ? fPivot->Next() : fTokens->First();
  // The cast relies on the list holding nothing but TGlyphsToken items.
  return static_cast<TGlyphsToken*>(const_cast<TLinkedListItem*>(next));
}

// On false the pivot stays where it is, so a caller can try one kind after another.
bool TGlyphsTokenWalker::NextIfType(TGlyphsTokenType aType) {
  TGlyphsToken* next = PeekNext();
  if (!next || IsLast(next) || next->TokenType() != aType) return false;
  fPivot = next;
  return true;
}

// False can also mean that no data is left, so it does not prove that the next token has the kind.
bool TGlyphsTokenWalker::NextIfNotType(TGlyphsTokenType aType) {
  TGlyphsToken* next = PeekNext();
  if (!next || IsLast(next) || next->TokenType() == aType) return false;
  fPivot = next;
  return true;
}

bool TGlyphsTokenWalker::NextIfKeyword(TGlyphsKeyword aKeyword) {
  TGlyphsToken* next = PeekNext();
  if (!next || IsLast(next) || next->TokenType() != TGlyphsTokenType::ttKeyword ||
      next->TokenData() != uint8_t(aKeyword))
    return false;
  fPivot = next;
  return true;
}

// A missing pivot counts as a mismatch. Without a description of its own, the message uses the
// table's text for the kind, such as "{".
void TGlyphsTokenWalker::CheckPivotType(TGlyphsTokenType aType, const QString& aTypeDesc) {
  if (Pivot() && Pivot()->TokenType() == aType) return;
  fErrors->RaiseExpectError(Pivot(), aTypeDesc.isEmpty() ? GlyphsTokenTypeDescription(aType) : aTypeDesc);
}

void TGlyphsTokenWalker::CheckPivotKeyword() {
  if (Pivot() && Pivot()->TokenType() == TGlyphsTokenType::ttKeyword) return;
  fErrors->RaiseExpectError(Pivot(), QStringLiteral("keyword"));
}

// Steps first and checks afterwards, so on a mismatch the error is raised for the token that was
// found.
void TGlyphsTokenWalker::NextExpectType(TGlyphsTokenType aType, const QString& aTypeDesc) {
  NextCheckEOF();
  CheckPivotType(aType, aTypeDesc);
}

// Leaves the pivot behind the expected token: called on a key with ttEqual, it ends on the value
// after the equal sign.
void TGlyphsTokenWalker::SkipNextExpectType(TGlyphsTokenType aType) {
  NextExpectType(aType);
  Next();
}

// Only the length is checked, not the kind of token: up to four characters pass, and shorter tags
// are not padded.
void TGlyphsTokenWalker::NextExpectTag(const QString& aDesc) {
  NextCheckEOF();
  if (Pivot()->Value().size() > 4)
    fErrors->RaiseExpectError(Pivot(), QStringLiteral("\"%s\" is not a valid %s tag"), {Pivot()->Value(), aDesc});
}

}  // namespace qm
