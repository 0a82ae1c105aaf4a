#pragma once
// The cursor a parser reads its token list with: it moves token by token,
// stops at the closing end-of-data token and can be cancelled from the
// compile's own thread of control (the facade's abort).
#include <atomic>
#include <cstdint>

#include "featurecode/framework/parser.errors.h"
#include "featurecode/framework/tokenizer.h"

namespace qm {

QM_DECLARE_EXCEPTION(ETokenWalkerException, Exception)
QM_DECLARE_EXCEPTION(ETokenWalkerEOFException, ETokenWalkerException)
QM_DECLARE_EXCEPTION(ETokenWalkerCancelled, ETokenWalkerException)

class TAbstractTokenWalker : public TObjectEx {
  QM_OBJECTEX(TTokenWalker, ETokenWalkerException)

 public:
  TAbstractTokenWalker(TLinkedList* aTokens, TParserErrorHandler* aErrors);

  TAbstractToken* PivotToken() const { return fPivot; }
  void SetPivotToken(TAbstractToken* aToken);
  // False when the pivot is the last token (end of data).
  bool Next();
  bool Prev();
  // As Next; raises "Unexpected EOF" when the new pivot is the last token.
  void NextCheckEOF();
  void Cancel() { fCancelled.store(true); }
  bool Cancelled() const { return fCancelled.load(); }
  // Moves every token of aTokens, in order, right after the pivot (to the
  // front without one); aTokens is empty afterwards.
  void InsertTokens(TLinkedList& aTokens);
  // The pivot's line in per cent of the last line, within 0..100.
  int32_t GetProgress() const;
  int32_t LastLine() const { return fLastLine; }
  TParserErrorHandler* Errors() const { return fErrors; }
  TLinkedList* TokenList() const { return fTokens; }

 protected:
  void CheckCancelled() const;
  [[noreturn]] void RaiseEOF() const;
  bool IsLast(const TAbstractToken* aToken) const { return aToken && !aToken->Next(); }
  void UpdateLastLine();

  TAbstractToken* fPivot = nullptr;
  TLinkedList* fTokens;
  TParserErrorHandler* fErrors;
  std::atomic<bool> fCancelled{false};
  int32_t fLastLine = 0;
};

template <class T>
class TTokenWalker : public TAbstractTokenWalker {
 public:
  TTokenWalker(TTokenList<T>* aTokens, TParserErrorHandler* aErrors) : TAbstractTokenWalker(aTokens, aErrors) {}
  T* Pivot() const { return static_cast<T*>(fPivot); }
  void SetPivot(T* aToken) { SetPivotToken(aToken); }
  void InsertTokens(TTokenList<T>& aTokens) { TAbstractTokenWalker::InsertTokens(aTokens); }
};

}  // namespace qm
