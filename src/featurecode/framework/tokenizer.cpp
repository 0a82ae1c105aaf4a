/*
 * Cuts a source text into tokens and appends them to the caller's list. Tokenize calls NextToken
 * until the data runs out; NextToken skips blanks, creates a token and passes it to the handler
 * for a command character, a keyword of either list or a plain word. The Read methods serve those
 * handlers and share fBuilder, so each call discards the text built by the one before. Position,
 * line and column count from 1 and have to move together, with NewLine closing each line.
 */
#include "featurecode/framework/tokenizer.h"

#include <algorithm>

namespace qm {

TAnsiCharSet MakeCharSet(const char* aChars) {
  TAnsiCharSet set;
  // The cast keeps characters above 127 from becoming negative indexes where char is signed.
  for (const char* p = aChars; *p; ++p) set.set(uint8_t(*p));
  return set;
}

void TTokenizerSettings::BuildIndex(const QStringList& aWords, QHash<QString, int32_t>& aIndex) {
  aIndex.clear();
  for (int32_t i = 0; i < aWords.size(); ++i) {
    const QString key = aWords[i].toCaseFolded();
    // The first of two words that differ only in case keeps its index.
    if (!aIndex.contains(key)) aIndex.insert(key, i);
  }
}

void TTokenizerSettings::SetKeywords1(const QStringList& aWords) {
  fKeywords1 = aWords;
  BuildIndex(fKeywords1, fIndex1);
}

void TTokenizerSettings::SetKeywords2(const QStringList& aWords) {
  fKeywords2 = aWords;
  BuildIndex(fKeywords2, fIndex2);
}

TAbstractTokenizer::TAbstractTokenizer(std::unique_ptr<TTokenizerSettings> aSettings)
    : fSettings(aSettings ? std::move(aSettings) : std::make_unique<TTokenizerSettings>()) {
  fBuilder.reserve(1024);
}

void TAbstractTokenizer::Reset() {
  // Only the pointer is dropped; the tokens belong to the list they were added to.
  fTokens = nullptr;
  fTokenData.clear();
  fCurrentLine = 1;
  fCurrentCol = 1;
  fCurrentPos = 1;
  fPrevIsSA = false;
}

void TAbstractTokenizer::Tokenize(const QString& aSource, TLinkedList& aTokens) {
  Reset();
  fTokenData = aSource;
  fTokens = &aTokens;
  while (HasData()) {
    TAbstractToken* token = NextToken();
    // Null means that nothing but blanks was left.
    if (!token) break;
    aTokens.Add(token);
  }
  // Even an empty source yields this closing token. It joins the list before the handler runs, so
  // the list frees it if the handler throws.
  TAbstractToken* eod = CreateToken();
  aTokens.Add(eod);
  HandleEndOfData(eod);
}

QChar TAbstractTokenizer::CurrentChar() const {
  if (fCurrentPos < 1 || fCurrentPos > fTokenData.size()) RaiseError(QStringLiteral("Tokenizer out of data"));
  return fTokenData.at(fCurrentPos - 1);
}

QChar TAbstractTokenizer::PeekNextChar() const {
  // fCurrentPos counts from 1, so as an index it already names the next character: in "ab",
  // position 1 gives "b" and position 2 gives the null character.
  return fCurrentPos < fTokenData.size() ? fTokenData.at(fCurrentPos) : QChar(0);
}

TAbstractToken* TAbstractTokenizer::NextToken() {
  SkipWhitespace();
  if (!HasData()) return nullptr;
  TAbstractToken* token = CreateToken();
  try {
    const QChar c = CurrentChar();
    if (IsCommandChar(c)) {
      HandleCommandChar(c, token);
    } else {
      const QString word = ReadWord();
      int32_t index = fSettings->IndexOfKeyword1(word);
      // The first keyword list wins when a word is in both.
      if (index >= 0) {
        HandleKeyword1(index, word, token);
      } else if ((index = fSettings->IndexOfKeyword2(word)) >= 0) {
        HandleKeyword2(index, word, token);
      } else {
        HandleWord(word, token);
      }
    }
  } catch (...) {
    // The token is in no list yet, so nobody else would free it.
    delete token;
    throw;
  }
  return token;
}

void TAbstractTokenizer::SkipWhitespace() {
  fPrevIsSA = false;
  while (HasData()) {
    const QChar c = CurrentChar();
    if (IsWhiteSpace(c)) {
      Advance();
    } else if (IsLineBreak(c)) {
      ++fCurrentPos;
      NewLine(c);
    } else {
      break;
    }
    // Set only when at least one blank or line break was skipped before the token.
    fPrevIsSA = true;
  }
}

QString TAbstractTokenizer::ReadWord() {
  fBuilder.clear();
  while (HasData()) {
    const QChar c = CurrentChar();
    if (IsWhiteSpace(c) || IsCommandChar(c)) break;
    if (IsLineBreak(c)) {
      // The break is consumed with the word, so fCurrentLine already names the next line when the
      // word's handler runs.
      ++fCurrentPos;
      NewLine(c);
      break;
    }
    fBuilder += c;
    Advance();
  }
  return fBuilder;
}

void TAbstractTokenizer::NewLine(QChar aChar) {
  ++fCurrentLine;
  fCurrentCol = 1;
  // A CR LF pair counts as one line break. The position must already be past the first character
  // here, and HasData guards CurrentChar, which raises at the end.
  if (aChar.unicode() == 13 && HasData() && CurrentChar().unicode() == 10) ++fCurrentPos;
}

QString TAbstractTokenizer::ReadUntil(QChar aStop) {
  fBuilder.clear();
  while (HasData()) {
    const QChar c = CurrentChar();
    if (c == aStop) break;
    fBuilder += c;
    Advance();
    // NewLine skips the LF of a CR LF pair, so the text keeps only the CR.
    if (IsLineBreak(c)) NewLine(c);
  }
  return fBuilder;
}

QString TAbstractTokenizer::ReadUntilAny(const std::vector<QChar>& aStops, QChar& aFound) {
  fBuilder.clear();
  aFound = QChar(0);
  while (HasData()) {
    const QChar c = CurrentChar();
    if (std::find(aStops.begin(), aStops.end(), c) != aStops.end()) {
      // The stop character is reported but not consumed; a null aFound means the data ended first.
      aFound = c;
      break;
    }
    fBuilder += c;
    Advance();
    if (IsLineBreak(c)) NewLine(c);
  }
  return fBuilder;
}

QString TAbstractTokenizer::ReadToEndOfLine() {
  fBuilder.clear();
  while (HasData()) {
    const QChar c = CurrentChar();
    // Steps on before the test because NewLine looks for the LF at the current position. The break
    // is consumed but left out of the text.
    ++fCurrentPos;
    if (IsLineBreak(c)) {
      NewLine(c);
      break;
    }
    fBuilder += c;
    ++fCurrentCol;
  }
  return fBuilder;
}

}  // namespace qm
