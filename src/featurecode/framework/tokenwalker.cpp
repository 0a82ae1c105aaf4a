/*
 * Keeps one pivot on a token list and moves it a step at a time, treating whichever token has no
 * successor as the end of data. Stepping and setting the pivot first check the atomic cancel flag,
 * so a cancelled parse ends by exception at its next move. The last line is cached for progress
 * and refreshed when tokens are inserted.
 */
#include "featurecode/framework/tokenwalker.h"

#include <algorithm>

namespace qm {

TAbstractTokenWalker::TAbstractTokenWalker(TLinkedList* aTokens, TParserErrorHandler* aErrors)
    : fTokens(aTokens), fErrors(aErrors) {
  UpdateLastLine();
}

void TAbstractTokenWalker::CheckCancelled() const {
  if (fCancelled.load())
    ClassRaiseErrorAs<ETokenWalkerCancelled>(GetClassName(), QStringLiteral("TokenWalker cancelled"));
}

void TAbstractTokenWalker::RaiseEOF() const {
  ClassRaiseErrorAs<ETokenWalkerEOFException>(GetClassName(), QStringLiteral("Unexpected EOF"));
}

void TAbstractTokenWalker::SetPivotToken(TAbstractToken* aToken) {
  CheckCancelled();
  fPivot = aToken;
}

bool TAbstractTokenWalker::Next() {
  CheckCancelled();
  // Without a pivot the first call lands on the first token; at the last token the pivot stays put
  // and the result is false.
  if (!fPivot) {
    fPivot = static_cast<TAbstractToken*>(fTokens->First());
  } else if (fPivot->Next()) {
    fPivot = static_cast<TAbstractToken*>(fPivot->Next());
  }
  return fPivot && !IsLast(fPivot);
}

bool TAbstractTokenWalker::Prev() {
  CheckCancelled();
  if (!fPivot || !fPivot->Prev()) return false;
  fPivot = static_cast<TAbstractToken*>(fPivot->Prev());
  return true;
}

void TAbstractTokenWalker::NextCheckEOF() {
  Next();
  if (!fPivot || IsLast(fPivot)) RaiseEOF();
}

void TAbstractTokenWalker::InsertTokens(TLinkedList& aTokens) {
  TLinkedListItem* after = fPivot;
  while (TLinkedListItem* item = aTokens.Shift()) {
    fTokens->AddAfter(after, item);
    // Moving the insertion point along keeps the order: A, B after pivot P give P, A, B.
    after = item;
  }
  UpdateLastLine();
}

int32_t TAbstractTokenWalker::GetProgress() const {
  // A list with no token before the end of data has no lines to measure.
  if (!fPivot || fLastLine <= 0) return 0;
  return std::clamp(int32_t(int64_t(fPivot->Line()) * 100 / fLastLine), 0, 100);
}

void TAbstractTokenWalker::UpdateLastLine() {
  const TLinkedListItem* last = fTokens ? fTokens->Last() : nullptr;
  const TLinkedListItem* beforeLast = last ? last->Prev() : nullptr;
  fLastLine = beforeLast ? static_cast<const TAbstractToken*>(beforeLast)->Line() : 0;
}

}  // namespace qm
