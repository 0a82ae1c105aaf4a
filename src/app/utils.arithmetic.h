#pragma once
// The small calculator behind the transform panel's position boxes: numbers
// with "." or "," as the decimal separator, + - * / (also the typographic
// minus, times and division signs), parentheses and unary signs. Nothing
// else is read: no names, no calls.
#include <QString>

namespace qm {

struct TArithmeticResult {
  bool Ok = false;
  double Value = 0;
  // Where the text stopped making sense (0-based, in UTF-16 units), and why.
  int Position = -1;
  QString Error;
};

TArithmeticResult EvaluateArithmetic(const QString& aText);

}  // namespace qm
