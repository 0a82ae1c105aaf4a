/*
 * Evaluates an arithmetic text in one pass from left to right, computing values while it parses
 * and building no tree. Sum calls Product, Product calls Unary and Unary calls Primary, so
 * precedence follows from the call depth, and all of them share the cursor fPos. Failures are not
 * thrown: the first one is stored in fError, the loops stop on it, and the 0 returned meanwhile
 * has no meaning. Run turns the outcome into a result.
 */
#include "app/utils.arithmetic.h"

#include <cmath>

namespace qm {

namespace {

// Recursive descent over: sum := product (("+"|"-") product)*;
// product := unary (("*"|"/") unary)*; unary := ("+"|"-") unary | primary;
// primary := number | "(" sum ")".
class TParser {
 public:
  explicit TParser(const QString& aText) : fText(aText) {}

  TArithmeticResult Run() {
    TArithmeticResult result;
    SkipBlanks();
    if (fPos >= fText.size()) return Fail(QStringLiteral("The expression is empty."));
    const double value = Sum();
    // A stored error must be tested before the leftover text, since parsing stops early on an
    // error and would leave text behind. With no error, "2 3" fails here at position 2.
    if (!fError.isEmpty()) return Fail(fError);
    SkipBlanks();
    if (fPos < fText.size()) return Fail(QStringLiteral("Unexpected \"%1\".").arg(fText.at(fPos)));
    // Catches overflow to infinity during the calculation, and the NaN that can follow from it.
    if (!std::isfinite(value)) return Fail(QStringLiteral("The result is too large."));
    result.Ok = true;
    result.Value = value;
    return result;
  }

 private:
  // Limits open parentheses and pending signs together, which bounds the recursion and so the
  // stack a long input can use.
  static constexpr int kMaxDepth = 64;

  TArithmeticResult Fail(const QString& aWhy) const {
    TArithmeticResult result;
    result.Position = fErrorPos >= 0 ? fErrorPos : static_cast<int>(fPos);
    result.Error = aWhy;
    return result;
  }
  void SetError(const QString& aWhy) {
    // The first error wins, together with its position; later ones are mostly consequences of it.
    if (!fError.isEmpty()) return;
    fError = aWhy;
    fErrorPos = static_cast<int>(fPos);
  }
  void SkipBlanks() {
    while (fPos < fText.size() && fText.at(fPos).isSpace()) ++fPos;
  }
  // The operator at the cursor as one of "+-*/", or 0.
  char Operator() const {
    if (fPos >= fText.size()) return 0;
    switch (fText.at(fPos).unicode()) {
      case '+': return '+';
      case '-': case 0x2212: return '-';
      case '*': case 0x00D7: return '*';
      case '/': case 0x00F7: return '/';
      default: return 0;
    }
  }

  double Sum() {
    double value = Product();
    for (;;) {
      SkipBlanks();
      const char op = Operator();
      if (!fError.isEmpty() || (op != '+' && op != '-')) return value;
      ++fPos;
      const double right = Product();
      // Folding into value at once makes the operators left-associative: "10-4-3" gives 6, then 3.
      value = op == '+' ? value + right : value - right;
    }
  }
  double Product() {
    double value = Unary();
    for (;;) {
      SkipBlanks();
      const char op = Operator();
      if (!fError.isEmpty() || (op != '*' && op != '/')) return value;
      const qsizetype at = fPos;
      ++fPos;
      const double right = Unary();
      // A failed operand also returns 0, so fError is checked to avoid taking it for a zero
      // divisor. The cursor goes back to the operator: "6/0" reports position 1.
      if (op == '/' && right == 0 && fError.isEmpty()) {
        fPos = at;
        SetError(QStringLiteral("Division by zero."));
        return 0;
      }
      value = op == '*' ? value * right : value / right;
    }
  }
  double Unary() {
    SkipBlanks();
    const char op = Operator();
    if (op == '+' || op == '-') {
      if (++fDepth > kMaxDepth) {
        SetError(QStringLiteral("The expression is nested too deeply."));
        return 0;
      }
      ++fPos;
      // The recursion lets signs stack and bind tighter than a product: "--5" is 5 and "2*-3" is
      // -6.
      const double value = Unary();
      --fDepth;
      return op == '-' ? -value : value;
    }
    return Primary();
  }
  double Primary() {
    SkipBlanks();
    if (fPos >= fText.size()) {
      SetError(QStringLiteral("A number is missing at the end."));
      return 0;
    }
    if (fText.at(fPos) == QLatin1Char('(')) {
      if (++fDepth > kMaxDepth) {
        SetError(QStringLiteral("The expression is nested too deeply."));
        return 0;
      }
      ++fPos;
      const double value = Sum();
      --fDepth;
      SkipBlanks();
      if (!fError.isEmpty()) return 0;
      if (fPos >= fText.size() || fText.at(fPos) != QLatin1Char(')')) {
        SetError(QStringLiteral("A closing parenthesis is missing."));
        return 0;
      }
      ++fPos;
      return value;
    }
    return Number();
  }
  double Number() {
    const qsizetype start = fPos;
    QString digits;
    bool separator = false;
    while (fPos < fText.size()) {
      const QChar c = fText.at(fPos);
      if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
        digits += c;
      } else if (c == QLatin1Char('.') || c == QLatin1Char(',')) {
        if (separator) {
          SetError(QStringLiteral("A number has a second decimal separator."));
          return 0;
        }
        separator = true;
        digits += QLatin1Char('.');
      } else {
        // Exponents are not read either: "1e5" yields 1, and Run then rejects the "e" at position
        // 1.
        break;
      }
      ++fPos;
    }
    if (digits.isEmpty() || digits == QLatin1String(".")) {
      fPos = start;
      if (fPos < fText.size())
        SetError(QStringLiteral("Unexpected \"%1\".").arg(fText.at(fPos)));
      else
        SetError(QStringLiteral("A number is missing at the end."));
      return 0;
    }
    bool ok = false;
    const double value = digits.toDouble(&ok);
    if (!ok) {
      fPos = start;
      SetError(QStringLiteral("\"%1\" is not a number.").arg(fText.mid(start, fPos - start)));
      return 0;
    }
    return value;
  }

  // Held by reference, so the text must outlive the parser; EvaluateArithmetic uses it only within
  // one call.
  const QString& fText;
  qsizetype fPos = 0;
  int fDepth = 0;
  QString fError;
  int fErrorPos = -1;
};

}  // namespace

TArithmeticResult EvaluateArithmetic(const QString& aText) { return TParser(aText).Run(); }

}  // namespace qm
