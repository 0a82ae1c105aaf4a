/*
 * Steps the parser's pivot along the token list and turns a mismatch into a syntax error. The
 * NextIf family looks ahead and moves only on a match, so a caller can try one alternative after
 * another. The NextExpect family moves first and then checks the new pivot, so the error points at
 * the offending token.
 */
#include "featurecode/fea/fea.tokenwalker.h"

namespace qm {

template <class Test>
bool TFEATokenWalker::NextIf(Test aTest) {
  CheckCancelled();
  // Without a pivot the walk has not begun, so the first token is the candidate.
  TFEAToken* next = Pivot() ? static_cast<TFEAToken*>(Pivot()->Next()) : static_cast<TFEAToken*>(fTokens->First());
  // The last token is refused before the test runs; otherwise NextIfNotType could step onto the
  // end of data.
  if (!next || IsLast(next) || !aTest(*next)) return false;
  SetPivot(next);
  return true;
}

bool TFEATokenWalker::NextIfKeyword(TFEAKeyword aKeyword) {
  return NextIf(
      [&](const TFEAToken& t) { return t.TokenType() == TFEATokenType::ttKeyword && t.Keyword() == aKeyword; });
}

bool TFEATokenWalker::NextIfType(TFEATokenType aType) {
  return NextIf([&](const TFEAToken& t) { return t.TokenType() == aType; });
}

bool TFEATokenWalker::NextIfNotType(TFEATokenType aType) {
  return NextIf([&](const TFEAToken& t) { return t.TokenType() != aType; });
}

void TFEATokenWalker::NextExpectTag(const QString& aDescription) {
  NextCheckEOF();
  const QString value = Pivot()->Value();
  // "kern" with four characters passes, "kerns" with five raises.
  if (value.size() > 4)
    fErrors->RaiseExpectError(Pivot(), QStringLiteral("\"%s\" is not a valid %s tag"), {value, aDescription});
}

void TFEATokenWalker::CheckPivotKeyword(TFEAKeyword aKeyword) {
  const TFEAToken* t = Pivot();
  // A null pivot counts as a mismatch, and the error then carries no position.
  if (!t || t->TokenType() != TFEATokenType::ttKeyword || t->Keyword() != aKeyword)
    fErrors->RaiseExpectError(t, FEAKeywordText(aKeyword));
}

void TFEATokenWalker::CheckPivotKeyword() {
  const TFEAToken* t = Pivot();
  if (!t || t->TokenType() != TFEATokenType::ttKeyword) fErrors->RaiseExpectError(t, QStringLiteral("keyword"));
}

void TFEATokenWalker::CheckPivotType(TFEATokenType aType) { CheckPivotType(aType, FEATokenTypeDescription(aType)); }

void TFEATokenWalker::CheckPivotType(TFEATokenType aType, const QString& aDescription) {
  const TFEAToken* t = Pivot();
  if (!t || t->TokenType() != aType) fErrors->RaiseExpectError(t, aDescription);
}

void TFEATokenWalker::NextExpectKeyword(TFEAKeyword aKeyword) {
  NextCheckEOF();
  CheckPivotKeyword(aKeyword);
}

void TFEATokenWalker::NextExpectType(TFEATokenType aType) {
  NextCheckEOF();
  CheckPivotType(aType);
}

void TFEATokenWalker::NextExpectType(TFEATokenType aType, const QString& aDescription) {
  NextCheckEOF();
  CheckPivotType(aType, aDescription);
}

void TFEATokenWalker::SkipNextExpectType(TFEATokenType aType) {
  NextExpectType(aType);
  // Moves past the expected token, where NextExpectType alone stays on it.
  Next();
}

}  // namespace qm
