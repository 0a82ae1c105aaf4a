/*
 * Turns message levels and durations into display text, without keeping any state.
 */
#include "featurecode/framework/compiler.messages.h"

namespace qm {

QString CompilerMessageLevelName(TCompilerMessageLevel aLevel) {
  switch (aLevel) {
    case TCompilerMessageLevel::cmlHint:
      return QStringLiteral("[Hint]");
    case TCompilerMessageLevel::cmlWarning:
      return QStringLiteral("[Warning]");
    case TCompilerMessageLevel::cmlError:
      return QStringLiteral("[Error]");
    default:
      return QString();
  }
}

QString FormatCompilerMessage(TCompilerMessageLevel aLevel, const QString& aMessage, int32_t aLine, int32_t aCol) {
  if (aLevel == TCompilerMessageLevel::cmlInfo || aLevel == TCompilerMessageLevel::cmlStatus) return aMessage;
  const QString level = CompilerMessageLevelName(aLevel);
  // One missing coordinate is enough to drop the position. Both arguments are filled in a single
  // pass, so a "%1" inside the message stays as it is.
  if (aLine <= 0 || aCol <= 0) return QStringLiteral("%1 : %2").arg(level, aMessage);
  // The message goes in last, so a "%1" in it is not taken for a placeholder by a later arg call.
  return QStringLiteral("%1 (%2: %3): %4").arg(level).arg(uint32_t(aLine)).arg(uint32_t(aCol)).arg(aMessage);
}

QString FormatDuration(const QString& aPattern, int64_t aMilliseconds) {
  const int64_t t = aMilliseconds;
  // Whole units, each cut down from the one before: 3725250 ms gives s = 3725, m = 62 and h = 1,
  // so "%hh:%mm:%ss.%ms" becomes "01:02:05.250".
  const int64_t s = t / 1000, m = s / 60, h = m / 60, d = h / 24, y = d / 365;
  const auto two = [](int64_t v) {
    // Pads the magnitude and then puts the sign in front, so -5 becomes "-05"; longer numbers are
    // not cut.
    QString text = QString::number(v < 0 ? -v : v).rightJustified(2, QLatin1Char('0'));
    return v < 0 ? QLatin1Char('-') + text : text;
  };
  const auto plain = [](int64_t v) { return QString::number(v); };
  // Longer placeholders first, so "%SS" is not read as "%S" followed by "S".
  const struct {
    const char* Placeholder;
    QString Text;
  } steps[] = {
      {"%MS", two(t)},  {"%ms", two(t % 1000)}, {"%SS", two(s)}, {"%ss", two(s % 60)},
      {"%S", plain(s)}, {"%s", plain(s % 60)},  {"%MM", two(m)}, {"%mm", two(m % 60)},
      {"%M", plain(m)}, {"%m", plain(m % 60)},  {"%HH", two(h)}, {"%hh", two(h % 24)},
      {"%H", plain(h)}, {"%h", plain(h % 24)},  {"%DD", two(d)}, {"%dd", two(d % 365)},
      {"%D", plain(d)}, {"%d", plain(d % 365)}, {"%YY", two(y)}, {"%yy", two(y % 365)},
      {"%Y", plain(y)}, {"%y", plain(y % 365)},
  };
  QString result = aPattern;
  // Inserted texts hold only digits and a minus sign, so a later step cannot match inside them.
  for (const auto& step : steps) result.replace(QLatin1String(step.Placeholder), step.Text, Qt::CaseSensitive);
  return result;
}

}  // namespace qm
