/*
 * Moves a cursor, the pivot, over the token list and tests what it finds. The NextIf group looks
 * ahead and moves only on a match, while the NextExpect group moves first and then reports a
 * mismatch through fErrors. Parsing code can thus try optional parts with the first group and
 * demand required ones with the second.
 */
#include "featurecode/volt/volt.tokenwalker.h"

namespace qm {

TVOLTToken* TVOLTTokenWalker::PeekNext() const {
  auto* next = Pivot() ? static_cast<TVOLTToken*>(Pivot()->Next()) : static_cast<TVOLTToken*>(fTokens->First());
  return next && !IsLast(next) ? next : nullptr;
}

bool TVOLTTokenWalker::NextIsKeyword(TVOLTKeyword aKeyword) const {
  const TVOLTToken* next = PeekNext();
  return next && next->IsKeyword(aKeyword);
}

// The shared step of the three NextIf methods. Cancellation is checked on each call, even one that
// does not move. The test gets a reference because it runs only on a token that exists.
template <class Test>
bool TVOLTTokenWalker::NextIf(Test aTest) {
  CheckCancelled();
  TVOLTToken* next = PeekNext();
  if (!next || !aTest(*next)) return false;
  SetPivot(next);
  return true;
}

bool TVOLTTokenWalker::NextIfKeyword(TVOLTKeyword aKeyword) {
  return NextIf([&](const TVOLTToken& t) { return t.IsKeyword(aKeyword); });
}

bool TVOLTTokenWalker::NextIfType(TVoltTokenType aType) {
  return NextIf([&](const TVOLTToken& t) { return t.TokenType() == aType; });
}

// The end of data also answers false here, so a loop over this method stops there whatever aType
// is.
bool TVOLTTokenWalker::NextIfNotType(TVoltTokenType aType) {
  return NextIf([&](const TVOLTToken& t) { return t.TokenType() != aType; });
}

void TVOLTTokenWalker::CheckPivotKeyword() {
  const TVOLTToken* t = Pivot();
  if (!t || t->TokenType() != TVoltTokenType::ttKeyword)
    fErrors->RaiseExpectError(t, VOLTTokenTypeDescription(TVoltTokenType::ttKeyword));
}

// Without a pivot the error is raised with a null token.
void TVOLTTokenWalker::CheckPivotKeyword(TVOLTKeyword aKeyword) {
  const TVOLTToken* t = Pivot();
  if (!t || !t->IsKeyword(aKeyword)) fErrors->RaiseExpectError(t, VOLTKeywordText(aKeyword));
}

void TVOLTTokenWalker::CheckPivotType(TVoltTokenType aType) { CheckPivotType(aType, VOLTTokenTypeDescription(aType)); }

void TVOLTTokenWalker::CheckPivotType(TVoltTokenType aType, const QString& aDescription) {
  const TVOLTToken* t = Pivot();
  if (!t || t->TokenType() != aType) fErrors->RaiseExpectError(t, aDescription);
}

void TVOLTTokenWalker::NextExpectKeyword(TVOLTKeyword aKeyword) {
  NextCheckEOF();
  CheckPivotKeyword(aKeyword);
}

void TVOLTTokenWalker::NextExpectKeyword() {
  NextCheckEOF();
  CheckPivotKeyword();
}

void TVOLTTokenWalker::NextExpectType(TVoltTokenType aType) {
  NextCheckEOF();
  CheckPivotType(aType);
}

// Ends one token past the one that was tested, so the pivot is no longer the token of type aType.
void TVOLTTokenWalker::SkipNextExpectType(TVoltTokenType aType) {
  NextExpectType(aType);
  Next();
}

}  // namespace qm
