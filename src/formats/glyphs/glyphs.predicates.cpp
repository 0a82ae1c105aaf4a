/*
 * Splits a predicate text into tokens once, in the constructor, and evaluates those tokens afresh
 * for each glyph given to Matches. No syntax tree is built: the methods parse and compute in one
 * pass, from "or" down through "and", "not" and parentheses to a single comparison. They share the
 * cursor fPos, the depth count and the four glyph texts, which Matches sets before it starts, so
 * calls on one object must not overlap. Errors in the text are raised as EGlyphsPredicate.
 */
#include "formats/glyphs/glyphs.predicates.h"

#include <QRegularExpression>

#include "foundation/utils.nesting.h"

namespace qm {

namespace {

// Marks a quoted text in the token list, so that "and" or "(" in quotes is not taken for syntax.
// Outside quotes no token can start with U+0001, as the constructor rejects it there.
const QChar kQuoted(0x0001);

bool IsLetter(QChar c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(QChar c) { return c >= '0' && c <= '9'; }

// P against "\A(?:" + V + ")\z"; an empty P never matches.
bool MatchesPattern(const QString& aText, const QString& aPattern) {
  if (aText.isEmpty()) return false;
  // The whole text has to match: the pattern a|b accepts "a" but not "ab".
  const QRegularExpression expression(QRegularExpression::anchoredPattern(aPattern));
  if (!expression.isValid())
    throw EGlyphsPredicate(QStringLiteral("invalid regular expression \"%1\": %2").arg(aPattern, expression.errorString()));
  return expression.match(aText).hasMatch();
}

// Everything but * and ? is escaped and stands for itself: a*.b? becomes a.*\.b. as a regular
// expression.
QString WildcardPattern(const QString& aWildcard) {
  QString pattern;
  for (QChar c : aWildcard) {
    if (c == '*')
      pattern += QStringLiteral(".*");
    else if (c == '?')
      pattern += QLatin1Char('.');
    else
      pattern += QRegularExpression::escape(QString(c));
  }
  return pattern;
}

}  // namespace

bool IsGlyphsNameStart(QChar aChar) { return IsLetter(aChar) || aChar == '_'; }
// The dot is the difference from an identifier: a.sc is made of name characters but is not an
// identifier.
bool IsGlyphsNameChar(QChar aChar) { return IsGlyphsIdentifierChar(aChar) || aChar == '.'; }
bool IsGlyphsIdentifierChar(QChar aChar) { return IsLetter(aChar) || IsDigit(aChar) || aChar == '_'; }

bool IsGlyphsIdentifier(const QString& aText) {
  if (aText.isEmpty() || !IsGlyphsNameStart(aText.at(0))) return false;
  for (qsizetype i = 1; i < aText.size(); ++i)
    if (!IsGlyphsIdentifierChar(aText.at(i))) return false;
  return true;
}

TGlyphsPredicate::TGlyphsPredicate(const QString& aPredicate) {
  const QString& s = aPredicate;
  qsizetype i = 0;
  const qsizetype n = s.size();
  while (i < n) {
    const QChar c = s.at(i);
    if (c == '\t' || c == '\n' || c == '\r' || c == ' ') {
      ++i;
    } else if (c == '"' || c == '\'') {
      // Either quote sign opens a text and only the same one closes it, so 'a"b' holds a double
      // quote.
      QString text(kQuoted);
      ++i;
      bool closed = false;
      while (i < n) {
        const QChar d = s.at(i);
        // The character after a backslash is taken as it is: \" does not close the text and \n
        // gives the letter n. A backslash at the very end leaves the text unterminated.
        if (d == '\\') {
          if (i + 1 >= n) break;
          text += s.at(i + 1);
          i += 2;
        } else if (d == c) {
          closed = true;
          ++i;
          break;
        } else {
          text += d;
          ++i;
        }
      }
      if (!closed) throw EGlyphsPredicate(QStringLiteral("unterminated string"));
      fTokens << text;
    } else if (IsGlyphsNameStart(c)) {
      const qsizetype start = i;
      while (i < n && IsGlyphsNameChar(s.at(i))) ++i;
      // A modifier stays in the token of its operator, as in beginswith[c], until Comparison
      // splits it off. It must follow the name directly, since a bracket anywhere else outside
      // quotes is an unexpected character.
      if (i < n && s.at(i) == '[') {
        const qsizetype close = s.indexOf(QLatin1Char(']'), i);
        if (close < 0) throw EGlyphsPredicate(QStringLiteral("unterminated modifier"));
        i = close + 1;
      }
      fTokens << s.mid(start, i - start);
    } else if (c == '(' || c == ')') {
      fTokens << QString(c);
      ++i;
    } else if (c == '!' || c == '<' || c == '=' || c == '>') {
      QString op(c);
      ++i;
      // Pairs without a meaning, such as =>, become tokens too and are turned down by Comparison.
      if (i < n && (s.at(i) == '=' || s.at(i) == '>')) op += s.at(i++);
      fTokens << op;
    } else {
      throw EGlyphsPredicate(QStringLiteral("unexpected character \"%1\"").arg(c));
    }
  }
  if (fTokens.isEmpty()) throw EGlyphsPredicate(QStringLiteral("empty predicate"));
}

QString TGlyphsPredicate::Next() {
  if (fPos >= fTokens.size()) throw EGlyphsPredicate(QStringLiteral("unexpected end of predicate"));
  return fTokens.at(fPos++);
}

// Past the end this gives an empty string, which equals no keyword or bracket, so the loops stop
// without an error. An empty quoted text is still told apart by its marker.
QString TGlyphsPredicate::Peek() const { return fPos < fTokens.size() ? fTokens.at(fPos) : QString(); }

bool TGlyphsPredicate::Matches(const QString& aName, const QString& aScript, const QString& aCategory,
                               const QString& aSubCategory) {
  fName = aName;
  fScript = aScript;
  fCategory = aCategory;
  fSubCategory = aSubCategory;
  fPos = 0;
  fNesting = 0;
  const bool result = OrExpression();
  // The grammar stops at the first token it cannot use, for example a surplus ")", so leftovers
  // mean a syntax error.
  if (fPos < fTokens.size())
    throw EGlyphsPredicate(QStringLiteral("unexpected \"%1\" after the predicate").arg(fTokens.at(fPos)));
  return result;
}

bool TGlyphsPredicate::OrExpression() {
  bool result = AndExpression();
  while (Peek().compare(QLatin1String("or"), Qt::CaseInsensitive) == 0) {
    Next();
    // The right side is evaluated even when the left is already true, because evaluating is also
    // what moves fPos past its tokens. Short-circuiting would leave them unread.
    const bool right = AndExpression();
    result = result || right;
  }
  return result;
}

// Binds tighter than "or": A or B and C is A or (B and C). The right side is read unconditionally
// here as well.
bool TGlyphsPredicate::AndExpression() {
  bool result = UnaryExpression();
  while (Peek().compare(QLatin1String("and"), Qt::CaseInsensitive) == 0) {
    Next();
    const bool right = UnaryExpression();
    result = result && right;
  }
  return result;
}

bool TGlyphsPredicate::UnaryExpression() {
  // Each level is a call: a file's predicate must not exhaust the stack.
  const TNestingScope scope(fNesting);
  if (fNesting > kMaxNesting)
    throw EGlyphsPredicate(QStringLiteral("the predicate nests deeper than %1 levels").arg(kMaxNesting));
  if (Peek().compare(QLatin1String("not"), Qt::CaseInsensitive) == 0) {
    Next();
    // Applies to the next unary expression only, so not A and B means (not A) and B.
    return !UnaryExpression();
  }
  if (Peek() == QLatin1String("(")) {
    Next();
    const bool result = OrExpression();
    if (Next() != QLatin1String(")")) throw EGlyphsPredicate(QStringLiteral("\")\" expected"));
    return result;
  }
  return Comparison();
}

bool TGlyphsPredicate::Comparison() {
  const QString property = Next();
  if (property.startsWith(kQuoted)) throw EGlyphsPredicate(QStringLiteral("a predicate must start with a property name"));
  QString op = Next();
  const qsizetype bracket = op.indexOf(QLatin1Char('['));
  const bool folded = bracket >= 0;
  if (folded) op.truncate(bracket);
  const QString valueToken = Next();
  if (!valueToken.startsWith(kQuoted))
    throw EGlyphsPredicate(QStringLiteral("expected a quoted value but found \"%1\"").arg(valueToken));
  // Removes the marker; an empty quoted value becomes an empty string and can be compared.
  QString value = valueToken.mid(1);
  QString text;
  if (property.compare(QLatin1String("name"), Qt::CaseInsensitive) == 0)
    text = fName;
  else if (property.compare(QLatin1String("script"), Qt::CaseInsensitive) == 0)
    text = fScript;
  else if (property.compare(QLatin1String("category"), Qt::CaseInsensitive) == 0)
    text = fCategory;
  else if (property.compare(QLatin1String("subCategory"), Qt::CaseInsensitive) == 0)
    text = fSubCategory;
  else
    throw EGlyphsPredicate(QStringLiteral("unsupported property \"%1\"").arg(property));
  if (folded) {
    text = text.toLower();
    value = value.toLower();
  }
  if (op == QLatin1String("==") || op == QLatin1String("=")) return text == value;
  if (op == QLatin1String("!=") || op == QLatin1String("<>")) return text != value;
  // Word operators ignore case, so BEGINSWITH works like beginswith.
  const auto is = [&](const char* aName) { return op.compare(QLatin1String(aName), Qt::CaseInsensitive) == 0; };
  if (is("contains")) return text.contains(value);
  if (is("beginswith")) return text.startsWith(value);
  if (is("endswith")) return text.endsWith(value);
  if (is("matches")) return MatchesPattern(text, value);
  if (is("like")) return MatchesPattern(text, WildcardPattern(value));
  throw EGlyphsPredicate(QStringLiteral("unsupported operator \"%1\"").arg(op));
}

}  // namespace qm
