/*
 * Decodes SVG documents and replaces their palette references with CSS colours.
 * ResolveCssVariables finds each var() by counting parentheses and hands its argument to
 * ResolveColorVariable, which formats the palette entry through ColorToCss or picks the fallback.
 * Fallbacks and the arguments of other variables are scanned again, to a limited depth.
 */
#include "fontdata/svgcolortext.h"

#include <algorithm>
#include <cstdint>

namespace qm {

QString SVGStreamToText(const QByteArray& aBytes) {
  // Unsigned bytes are needed: where char is signed, 0xEF would compare as negative.
  const auto* b = reinterpret_cast<const uint8_t*>(aBytes.constData());
  const qsizetype n = aBytes.size();
  if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) return QString::fromUtf8(aBytes.constData() + 3, n - 3);
  if (n >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
    const bool little = b[0] == 0xFF;
    QString text;
    text.reserve((n - 2) / 2);
    // An odd last byte is dropped. FF FE 41 00 gives U+0041.
    for (qsizetype i = 2; i + 1 < n; i += 2)
      text += QChar(char16_t(little ? b[i] | b[i + 1] << 8 : b[i] << 8 | b[i + 1]));
    return text;
  }
  return QString::fromUtf8(aBytes);
}

QString ColorToCss(TAlphaColor aColor) {
  const int red = int((aColor >> 16) & 0xFF), green = int((aColor >> 8) & 0xFF), blue = int(aColor & 0xFF);
  const int alpha = int(aColor >> 24);
  if (alpha == 255) return QString::asprintf("#%.2x%.2x%.2x", red, green, blue);
  // Trailing zeros go, then a bare point: alpha 51 gives "0.200" and then "0.2", alpha 0 gives
  // "0.000", "0." and then "0".
  QString a = QString::number(alpha / 255.0, 'f', 3);
  while (a.endsWith(QLatin1Char('0'))) a.chop(1);
  if (a.endsWith(QLatin1Char('.'))) a.chop(1);
  return QString::asprintf("rgba(%d,%d,%d,", red, green, blue) + a + QLatin1Char(')');
}

bool IsAllDigits(const QString& aText) {
  if (aText.isEmpty()) return false;
  return std::all_of(aText.begin(), aText.end(), [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

bool ResolveColorVariable(const QString& aArgument, const QVector<TAlphaColor>& aColors, QString& aResult) {
  // Only the first comma separates, so a fallback such as rgb(1,2,3) stays whole.
  const qsizetype comma = aArgument.indexOf(QLatin1Char(','));
  const QString name = (comma < 0 ? aArgument : aArgument.left(comma)).trimmed();
  const QString fallback = comma < 0 ? QString() : aArgument.mid(comma + 1).trimmed();
  const QString prefix = QStringLiteral("--color");
  if (!name.startsWith(prefix) || !IsAllDigits(name.mid(prefix.size()))) return false;
  bool ok = false;
  const qlonglong index = name.mid(prefix.size()).toLongLong(&ok);
  // A number too large for toLongLong is treated like an index past the palette: the fallback if
  // there is a comma, else black.
  if (ok && index >= 0 && index < aColors.size())
    aResult = ColorToCss(aColors[qsizetype(index)]);
  else if (comma >= 0)
    aResult = fallback;  // even an empty one: CSS substitutes it as written
  else
    aResult = QStringLiteral("#000000");
  return true;
}

namespace {

// A var() kept as it is (one naming another variable) and a fallback that
// is used have their own palette references resolved, down to this many
// levels, so that a damaged document's nesting cannot exhaust the stack.
constexpr int kMaxVarNesting = 32;

QString ResolveCssVariablesAt(const QString& aText, const QVector<TAlphaColor>& aColors, int aDepth) {
  const QLatin1String var("var(");
  qsizetype at = aText.indexOf(var, 0, Qt::CaseInsensitive);
  if (at < 0) return aText;
  QString out = aText.left(at);
  while (at >= 0) {
    // Starts at 1 for the parenthesis inside "var(" itself; the loop leaves i one past the
    // matching close.
    int depth = 1;
    qsizetype i = at + var.size();
    for (; i < aText.size() && depth > 0; ++i) {
      if (aText[i] == QLatin1Char('('))
        ++depth;
      else if (aText[i] == QLatin1Char(')'))
        --depth;
    }
    // Without a closing parenthesis the rest is copied unchanged.
    if (depth > 0) {
      out += aText.mid(at);
      return out;
    }
    const qsizetype close = i - 1;
    const QString argument = aText.mid(at + var.size(), close - at - var.size());
    const bool deeper = aDepth < kMaxVarNesting;
    QString result;
    // With entry 0 opaque red, var(--x, var(--color0)) becomes var(--x, #ff0000), and
    // var(--color9, var(--color0)) in a one-colour palette becomes #ff0000.
    if (ResolveColorVariable(argument, aColors, result))
      out += deeper ? ResolveCssVariablesAt(result, aColors, aDepth + 1) : result;
    else if (deeper)
      out += aText.mid(at, var.size()) + ResolveCssVariablesAt(argument, aColors, aDepth + 1) + QLatin1Char(')');
    else
      out += aText.mid(at, close + 1 - at);
    // Continues after the close, as nested references were handled by the recursion.
    const qsizetype next = aText.indexOf(var, close + 1, Qt::CaseInsensitive);
    out += aText.mid(close + 1, (next < 0 ? aText.size() : next) - close - 1);
    at = next;
  }
  return out;
}

}  // namespace

QString ResolveCssVariables(const QString& aText, const QVector<TAlphaColor>& aColors) {
  return ResolveCssVariablesAt(aText, aColors, 0);
}

}  // namespace qm
