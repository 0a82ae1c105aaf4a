#pragma once
// The feature-file parser's cursor: keyword and token-type tests and
// expectations over the generic walker.
#include "featurecode/fea/fea.tokenizer.h"
#include "featurecode/framework/tokenwalker.h"

namespace qm {

class TFEATokenWalker : public TTokenWalker<TFEAToken> {
  QM_OBJECTEX(TFEATokenWalker, ETokenWalkerException)

 public:
  using TTokenWalker<TFEAToken>::TTokenWalker;

  // Each moves onto the next token only when that is not the end of data
  // and passes the test; the answer says whether it moved.
  bool NextIfKeyword(TFEAKeyword aKeyword);
  bool NextIfType(TFEATokenType aType);
  bool NextIfNotType(TFEATokenType aType);
  // A value of up to four characters passes whatever its type.
  void NextExpectTag(const QString& aDescription);
  void CheckPivotKeyword(TFEAKeyword aKeyword);
  void CheckPivotKeyword();
  void CheckPivotType(TFEATokenType aType);
  void CheckPivotType(TFEATokenType aType, const QString& aDescription);
  void NextExpectKeyword(TFEAKeyword aKeyword);
  void NextExpectType(TFEATokenType aType);
  void NextExpectType(TFEATokenType aType, const QString& aDescription);
  void SkipNextExpectType(TFEATokenType aType);

 private:
  template <class Test>
  bool NextIf(Test aTest);
};

}  // namespace qm
