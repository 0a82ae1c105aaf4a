#pragma once
// One metric expression: a short formula a designer types for a side bearing
// or an advance ("A + 10", "=base()", "+=5"). The evaluator knows numbers, the
// four operators, parentheses and min, max, abs and round; every other name
// or call goes to the callback, which the layer's metrics supply. The result
// is an integer, halves rounded to even. Nothing raises out of Process: an
// error of any kind makes it answer false.
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "foundation/utils.exceptions.h"

namespace qm {

// Which metric an expression computes; also the index of the metric.
enum class TExpressionDestination : uint8_t { edLSB, edRSB, edAW, edTSB, edBSB, edAH };

// The six expression texts of a glyph or a layer, indexed by
// TExpressionDestination. Almost no glyph or layer has one, so the texts are
// held apart, made by the first text that is not empty and given back when
// the last one empties; an absent text reads as an empty string.
class TExpressionTexts {
 public:
  static constexpr int kCount = 6;
  using TArray = std::array<QString, kCount>;

  TExpressionTexts() = default;
  TExpressionTexts(const TExpressionTexts& aOther) { Assign(aOther.fTexts.get()); }
  TExpressionTexts& operator=(const TExpressionTexts& aOther) {
    if (this != &aOther) Assign(aOther.fTexts.get());
    return *this;
  }
  TExpressionTexts& operator=(const TArray& aTexts) {
    Assign(&aTexts);
    return *this;
  }

  const QString& operator[](int aIndex) const;
  const QString& operator[](TExpressionDestination aMetric) const { return (*this)[static_cast<int>(aMetric)]; }
  void Set(int aIndex, const QString& aValue);
  void Set(TExpressionDestination aMetric, const QString& aValue) { Set(static_cast<int>(aMetric), aValue); }
  void Clear() { fTexts.reset(); }
  // No text is set.
  bool IsEmpty() const { return !fTexts; }

 private:
  void Assign(const TArray* aTexts);
  std::unique_ptr<TArray> fTexts;
};

enum class TExpressionTokenType : uint8_t {
  etUnknown, etEOS, etSpace, etComma, etNumber, etCallback, etPlus, etMinus, etMultiply, etDivide,
  etMin, etMax, etAbs, etRound, etLeftParenthesis, etRightParenthesis
};

class TBasicExpression;

// Called for a function call (aFunction its name), a bare name (aFunction
// empty, the name the one parameter) and a quoted string (aFunction empty,
// the text the one parameter). aValid arrives false; the callback sets it
// and aValue when it recognises the call.
using TBasicExpressionCallback =
    std::function<void(TBasicExpression* Sender, TExpressionDestination aDestination, const QString& aFunction,
                       const QStringList& aParams, bool& aValid, double& aValue)>;

class TBasicExpression : public TObjectEx {
 public:
  TBasicExpression(TBasicExpressionCallback aCallback, TExpressionDestination aDestination);

  // True when the whole text was evaluated without error; Value holds the result.
  bool Process(const QString& aInput);
  int32_t Value() const { return fValue; }
  TExpressionDestination Destination() const { return fDestination; }

 private:
  QChar CharAt(int aPos) const { return aPos < fInput.size() ? fInput[aPos] : QChar(); }
  bool AtEnd(int aPos) const { return aPos >= fInput.size(); }
  void NextToken();
  void ReadTokenOnce();
  void SkipBlanks();
  QString ReadName();
  void ReadParameterList();
  double Expression();
  double Term();
  double Factor();
  void Expect(TExpressionTokenType aType);

  TExpressionDestination fDestination;
  TBasicExpressionCallback fCallback;
  QString fInput;
  bool fFailed = false;
  int32_t fValue = 0;
  QString fFunction;
  QStringList fCallbackParams;
  TExpressionTokenType fTokenType = TExpressionTokenType::etUnknown;
  int fNextCharPos = 0;  // 0-based index of the next unread character
  int fTokenStart = 0;
  int fTokenLength = 0;
  int fDepth = 0;
  static constexpr int kMaxDepth = 200;
};

}  // namespace qm
