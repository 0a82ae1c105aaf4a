#pragma once
// The VOLT parser's cursor: keyword and token-type tests and expectations
// over the generic walker.
#include "featurecode/framework/tokenwalker.h"
#include "featurecode/volt/volt.tokenizer.h"

namespace qm {

class TVOLTTokenWalker : public TTokenWalker<TVOLTToken> {
  QM_OBJECTEX(TVOLTTokenWalker, ETokenWalkerException)

 public:
  using TTokenWalker<TVOLTToken>::TTokenWalker;

  // Each moves onto the next token only when that is not the end of data
  // and passes the test; the answer says whether it moved.
  bool NextIfKeyword(TVOLTKeyword aKeyword);
  bool NextIfType(TVoltTokenType aType);
  bool NextIfNotType(TVoltTokenType aType);
  // The token after the pivot (the first one without a pivot), if it is not
  // the end of data.
  TVOLTToken* PeekNext() const;
  bool NextIsKeyword(TVOLTKeyword aKeyword) const;
  void CheckPivotKeyword();
  void CheckPivotKeyword(TVOLTKeyword aKeyword);
  void CheckPivotType(TVoltTokenType aType);
  void CheckPivotType(TVoltTokenType aType, const QString& aDescription);
  void NextExpectKeyword(TVOLTKeyword aKeyword);
  void NextExpectKeyword();
  void NextExpectType(TVoltTokenType aType);
  void SkipNextExpectType(TVoltTokenType aType);

 private:
  template <class Test>
  bool NextIf(Test aTest);
};

}  // namespace qm
