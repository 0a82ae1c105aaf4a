/*
 * Parses and evaluates a formula in one pass by recursive descent, and stores a glyph's expression
 * texts sparsely. Process rewrites the shorthand prefixes, then Expression, Term and Factor each
 * handle one precedence level, pulling tokens through NextToken. The current token lives in
 * members (type, position, function name, parameters), so whatever a token carries must be used
 * before the next one is read. Syntax errors only set fFailed while parsing runs on, and Process
 * turns the flag into its answer.
 */
#include "outline/basicexpression.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm {

// aIndex is not checked and must be 0 to 5. The reference points into the held array or at the
// static empty string, so a later Set, Assign or Clear can invalidate it.
const QString& TExpressionTexts::operator[](int aIndex) const {
  static const QString kNone;
  return fTexts ? (*fTexts)[static_cast<size_t>(aIndex)] : kNone;
}

void TExpressionTexts::Set(int aIndex, const QString& aValue) {
  if (!fTexts) {
    // Storing an empty text over an absent one must not allocate, since IsEmpty only tests the
    // pointer.
    if (aValue.isEmpty()) return;
    fTexts = std::make_unique<TArray>();
  }
  (*fTexts)[static_cast<size_t>(aIndex)] = aValue;
  // Restores the rule that an existing array holds at least one non-empty text.
  if (aValue.isEmpty() && std::all_of(fTexts->begin(), fTexts->end(), [](const QString& t) { return t.isEmpty(); }))
    fTexts.reset();
}

void TExpressionTexts::Assign(const TArray* aTexts) {
  if (!aTexts || std::all_of(aTexts->begin(), aTexts->end(), [](const QString& t) { return t.isEmpty(); })) {
    fTexts.reset();
    return;
  }
  if (fTexts)
    *fTexts = *aTexts;
  else
    fTexts = std::make_unique<TArray>(*aTexts);
}

namespace {

bool IsAsciiLetter(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

bool IsDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// Hyphen and dot belong to names, so A-10 reads as one name while A - 10 subtracts. A digit cannot
// come first.
bool IsNameChar(QChar c, bool aFirst) {
  if (c.isLetter() || c == u'-' || c == u'.' || c == u'_') return true;
  return !aFirst && IsDigit(c);
}

}  // namespace

TBasicExpression::TBasicExpression(TBasicExpressionCallback aCallback, TExpressionDestination aDestination)
    : fDestination(aDestination), fCallback(std::move(aCallback)) {}

// The text +=5 becomes self()+5, so the callback must answer self for the shorthand forms to work.
// The number is stored before the end of text is checked: 5 5 answers false yet leaves 5 in Value,
// which is therefore meaningful only after true.
bool TBasicExpression::Process(const QString& aInput) {
  QString input = aInput;
  if (input.startsWith(QStringLiteral("+=")))
    input = QStringLiteral("self()+") + input.mid(2);
  else if (input.startsWith(QStringLiteral("-=")))
    input = QStringLiteral("self()-") + input.mid(2);
  else if (input.startsWith(u'='))
    input = input.mid(1);

  fFailed = false;
  fInput = input;
  fNextCharPos = 0;
  fTokenStart = 0;
  fTokenLength = 0;
  fValue = 0;
  fDepth = 0;
  try {
    NextToken();
    const double value = Expression();
    // A result an integer cannot hold is no result.
    if (!std::isfinite(value) || std::fabs(value) > static_cast<double>(std::numeric_limits<int32_t>::max()))
      fFailed = true;
    else
      fValue = static_cast<int32_t>(std::nearbyint(value));
  } catch (...) {
    // Exceptions thrown by the callback end here too.
    fFailed = true;
  }
  return !fFailed && fTokenType == TExpressionTokenType::etEOS;
}

void TBasicExpression::SkipBlanks() {
  while (!AtEnd(fNextCharPos) && CharAt(fNextCharPos) == u' ') ++fNextCharPos;
}

void TBasicExpression::NextToken() {
  do {
    ReadTokenOnce();
  } while (fTokenType == TExpressionTokenType::etSpace);
}

// Reads a bare or quoted name and the blanks on both sides. Even in quotes only name characters
// are taken, so a quoted name with a blank inside fails.
QString TBasicExpression::ReadName() {
  SkipBlanks();
  bool quoted = false;
  if (CharAt(fNextCharPos) == u'"' && !AtEnd(fNextCharPos)) {
    quoted = true;
    ++fNextCharPos;
  }
  const int start = fNextCharPos;
  while (!AtEnd(fNextCharPos) && IsNameChar(CharAt(fNextCharPos), fNextCharPos == start)) ++fNextCharPos;
  QString name = fInput.mid(start, fNextCharPos - start);
  if (quoted) {
    if (!AtEnd(fNextCharPos) && CharAt(fNextCharPos) == u'"') {
      ++fNextCharPos;
    } else {
      fFailed = true;
      name.clear();
    }
  }
  SkipBlanks();
  return name;
}

// Empty names are skipped rather than refused: f() passes no parameters and f(a,,b) passes two. A
// number is not a name, so f(10) fails at the 1.
void TBasicExpression::ReadParameterList() {
  for (;;) {
    const QString name = ReadName();
    if (!name.isEmpty()) fCallbackParams.append(name);
    if (AtEnd(fNextCharPos)) {
      fFailed = true;
      return;
    }
    const QChar c = CharAt(fNextCharPos);
    if (c == u')') {
      ++fNextCharPos;
      return;
    }
    if (c != u',') {
      fFailed = true;
      return;
    }
    ++fNextCharPos;
  }
}

void TBasicExpression::ReadTokenOnce() {
  fTokenStart = fNextCharPos;
  fTokenLength = 0;
  if (AtEnd(fNextCharPos)) {
    fTokenType = TExpressionTokenType::etEOS;
    return;
  }
  const QChar c = CharAt(fNextCharPos);
  if (c == u' ') {
    SkipBlanks();
    fTokenType = TExpressionTokenType::etSpace;
  } else if (IsDigit(c)) {
    while (IsDigit(CharAt(fNextCharPos)) && !AtEnd(fNextCharPos)) ++fNextCharPos;
    if (!AtEnd(fNextCharPos) && CharAt(fNextCharPos) == u'.') {
      ++fNextCharPos;
      while (!AtEnd(fNextCharPos) && IsDigit(CharAt(fNextCharPos))) ++fNextCharPos;
    }
    fTokenType = TExpressionTokenType::etNumber;
  } else if (c == u'"') {
    fFunction.clear();
    fCallbackParams.clear();
    ++fNextCharPos;
    const int start = fNextCharPos;
    while (!AtEnd(fNextCharPos) && CharAt(fNextCharPos) != u'"') ++fNextCharPos;
    if (AtEnd(fNextCharPos)) {
      fFailed = true;
    } else {
      fCallbackParams.append(fInput.mid(start, fNextCharPos - start));
      ++fNextCharPos;
    }
    fTokenType = TExpressionTokenType::etCallback;
  } else if (IsAsciiLetter(c)) {
    const int start = fNextCharPos;
    while (!AtEnd(fNextCharPos) && IsAsciiLetter(CharAt(fNextCharPos))) ++fNextCharPos;
    // The parenthesis must touch the letters: min(1,2) is a call, but in min (1,2) min is a bare
    // name and the leftover parenthesis makes Process answer false.
    if (!AtEnd(fNextCharPos) && CharAt(fNextCharPos) == u'(') {
      fFunction = fInput.mid(start, fNextCharPos - start);
      // The opening parenthesis is consumed as part of the call token, which is why Factor expects
      // only the closing one.
      ++fNextCharPos;
      SkipBlanks();
      if (fFunction == QLatin1String("min")) {
        fTokenType = TExpressionTokenType::etMin;
      } else if (fFunction == QLatin1String("max")) {
        fTokenType = TExpressionTokenType::etMax;
      } else if (fFunction == QLatin1String("abs")) {
        fTokenType = TExpressionTokenType::etAbs;
      } else if (fFunction == QLatin1String("round")) {
        fTokenType = TExpressionTokenType::etRound;
      } else {
        fCallbackParams.clear();
        ReadParameterList();
        fTokenType = TExpressionTokenType::etCallback;
      }
    } else {
      // Not a call: the letters start a name.
      fNextCharPos = start;
      fFunction.clear();
      fCallbackParams.clear();
      const QString name = ReadName();
      if (!name.isEmpty()) fCallbackParams.append(name);
      fTokenType = TExpressionTokenType::etCallback;
    }
  } else {
    ++fNextCharPos;
    switch (c.unicode()) {
      case u'(': fTokenType = TExpressionTokenType::etLeftParenthesis; break;
      case u')': fTokenType = TExpressionTokenType::etRightParenthesis; break;
      case u'*': fTokenType = TExpressionTokenType::etMultiply; break;
      case u'+': fTokenType = TExpressionTokenType::etPlus; break;
      case u',': fTokenType = TExpressionTokenType::etComma; break;
      case u'-': fTokenType = TExpressionTokenType::etMinus; break;
      case u'/': fTokenType = TExpressionTokenType::etDivide; break;
      default: fTokenType = TExpressionTokenType::etUnknown; break;
    }
  }
  fTokenLength = fNextCharPos - fTokenStart;
}

void TBasicExpression::Expect(TExpressionTokenType aType) {
  if (fTokenType != aType) fFailed = true;
}

double TBasicExpression::Expression() {
  double value = Term();
  while ((fTokenType == TExpressionTokenType::etPlus || fTokenType == TExpressionTokenType::etMinus) && !fFailed) {
    const bool plus = fTokenType == TExpressionTokenType::etPlus;
    NextToken();
    const double right = Term();
    value = plus ? value + right : value - right;
  }
  return value;
}

// Binds tighter than Expression, so 2+3*4 gives 14. The loop ignores fFailed but still ends,
// because every turn consumes a token and the end of text repeats as etEOS.
double TBasicExpression::Term() {
  double value = Factor();
  while (fTokenType == TExpressionTokenType::etMultiply || fTokenType == TExpressionTokenType::etDivide) {
    const bool multiply = fTokenType == TExpressionTokenType::etMultiply;
    NextToken();
    const double right = Factor();
    if (multiply)
      value *= right;
    else if (right == 0)
      fFailed = true;
    else
      value /= right;
  }
  return value;
}

double TBasicExpression::Factor() {
  // Expressions come from files too: nesting deep enough to exhaust the
  // stack is an error, not a crash.
  struct TDepth {
    int& fDepth;
    explicit TDepth(int& aDepth) : fDepth(aDepth) { ++fDepth; }
    ~TDepth() { --fDepth; }
  } depth(fDepth);
  // Each nested parenthesis, function argument or sign adds a level, and the 201st fails. Jumping
  // to the end of the input makes the next token etEOS, so the callers unwind instead of parsing
  // the remainder.
  if (fDepth > kMaxDepth) {
    fFailed = true;
    fTokenType = TExpressionTokenType::etUnknown;
    fNextCharPos = static_cast<int>(fInput.size());
    return 0;
  }
  switch (fTokenType) {
    case TExpressionTokenType::etNumber: {
      bool ok = false;
      // The C locale keeps the dot as decimal separator whatever the user's settings. The token's
      // text must be cut out before NextToken moves fTokenStart.
      const double value = QLocale::c().toDouble(fInput.mid(fTokenStart, fTokenLength), &ok);
      if (!ok) fFailed = true;
      NextToken();
      return ok ? value : 0;
    }
    case TExpressionTokenType::etCallback: {
      bool valid = false;
      double value = 0;
      // Runs before NextToken, which would overwrite fFunction and fCallbackParams if another name
      // follows. With no callback set, valid stays false and the expression fails.
      if (fCallback) fCallback(this, fDestination, fFunction, fCallbackParams, valid, value);
      NextToken();
      if (!valid) {
        fFailed = true;
        return 0;
      }
      return value;
    }
    case TExpressionTokenType::etPlus:
      NextToken();
      return Factor();
    case TExpressionTokenType::etMinus:
      NextToken();
      // The sign applies to one factor only, so -2*3 is (-2)*3, and 2*-3 is accepted.
      return -Factor();
    case TExpressionTokenType::etMin:
    case TExpressionTokenType::etMax: {
      const bool isMin = fTokenType == TExpressionTokenType::etMin;
      NextToken();
      const double a = Expression();
      Expect(TExpressionTokenType::etComma);
      NextToken();
      const double b = Expression();
      Expect(TExpressionTokenType::etRightParenthesis);
      NextToken();
      if (isMin) return a > b ? b : a;
      return b > a ? b : a;
    }
    case TExpressionTokenType::etAbs: {
      NextToken();
      const double a = Expression();
      Expect(TExpressionTokenType::etRightParenthesis);
      NextToken();
      return std::fabs(a);
    }
    case TExpressionTokenType::etRound: {
      NextToken();
      // Rounds inside the formula, halves to even in the default rounding mode: round(2.5)*2 is 4,
      // whereas 2.5*2 is 5.
      const double a = std::nearbyint(Expression());
      Expect(TExpressionTokenType::etRightParenthesis);
      NextToken();
      return a;
    }
    case TExpressionTokenType::etLeftParenthesis: {
      NextToken();
      const double a = Expression();
      Expect(TExpressionTokenType::etRightParenthesis);
      NextToken();
      return a;
    }
    default:
      fFailed = true;
      return 0;
  }
}

}  // namespace qm
