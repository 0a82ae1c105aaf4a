/*
 * Cleans texts for use as file names or single lines and turns byte counts and large numbers into
 * short texts. SanitizeFileName runs the private helpers in a fixed order: drop characters, trim,
 * replace an empty or reserved name, cut, trim again. The number routines choose a unit by
 * comparing against ascending factors and leave the printing to the format unit.
 */
#include "foundation/utils.common.h"

#include <cmath>

#include "foundation/utils.format.h"

namespace qm {

namespace {

bool IsForbiddenFileNameChar(char32_t aCode) {
  if (aCode < 32 || aCode == 127) return true;
  switch (aCode) {
    case '"': case '*': case '/': case ':': case '<': case '>': case '?': case '\\': case '|':
      return true;
    default:
      return false;
  }
}

QString TrimTrailingDotsAndBlanks(const QString& aText) {
  int end = aText.size();
  while (end > 0 && (aText[end - 1] == QLatin1Char('.') || aText[end - 1] == QLatin1Char(' '))) --end;
  return aText.left(end);
}


// Cuts to at most aMax UTF-16 units without splitting a surrogate pair.
QString LimitFileNameLength(const QString& aText, int aMax) {
  // Lengths are in UTF-16 units. If the last unit kept is a high surrogate, its other half lies
  // beyond the cut, so both go; the test for cut > 0 covers aMax 0.
  if (aText.size() <= aMax) return aText;
  int cut = aMax;
  if (cut > 0 && aText[cut - 1].isHighSurrogate()) --cut;
  return aText.left(cut);
}

struct TPrefixRec {
  QString fPrefix;
  QString fPrefixShort;
  uint64_t fFactor = 1;
};

const TPrefixRec kPrefixes[3][7] = {
    {{"", "", 1ull},
     {"k", "k", 1000ull},
     {"M", "M", 1000000ull},
     {"G", "G", 1000000000ull},
     {"T", "T", 1000000000000ull},
     {"P", "P", 1000000000000000ull},
     {"E", "E", 1000000000000000000ull}},
    {{"", "", 1ull},
     {"Ki", "Ki", 1ull << 10},
     {"Mi", "Mi", 1ull << 20},
     {"Gi", "Gi", 1ull << 30},
     {"Ti", "Ti", 1ull << 40},
     {"Pi", "Pi", 1ull << 50},
     {"Ei", "Ei", 1ull << 60}},
    {{"", "", 1ull},
     {"K", "K", 1ull << 10},
     {"M", "M", 1ull << 20},
     {"G", "G", 1ull << 30},
     {"T", "T", 1ull << 40},
     {"P", "P", 1ull << 50},
     {"E", "E", 1ull << 60}},
};

}  // namespace

bool IsReservedDeviceName(const QString& aName) {
  const QString upper = aName.toUpper();
  if (upper == QLatin1String("CON") || upper == QLatin1String("PRN") || upper == QLatin1String("AUX") ||
      upper == QLatin1String("NUL"))
    return true;
  // Exactly four characters, so "com1" matches while "COM0", "COM10" and "CON.txt" do not.
  if (upper.size() == 4 && (upper.startsWith(QLatin1String("COM")) || upper.startsWith(QLatin1String("LPT")))) {
    const QChar d = upper[3];
    return d >= QLatin1Char('1') && d <= QLatin1Char('9');
  }
  return false;
}

QString SanitizeFileName(const QString& aText, const QString& aExtension) {
  const QString trimmed = Trim(aText);
  QString name;
  name.reserve(trimmed.size());
  for (int i = 0; i < trimmed.size(); ++i) {
    const QChar c = trimmed[i];
    if (c.isHighSurrogate() && i + 1 < trimmed.size() && trimmed[i + 1].isLowSurrogate()) {
      name += c;
      name += trimmed[++i];
      continue;
    }
    // Lone surrogates are kept too: they are never forbidden.
    if (IsForbiddenFileNameChar(c.unicode())) continue;
    name += c;
  }
  name = TrimTrailingDotsAndBlanks(name);
  if (name.isEmpty()) name = QStringLiteral("file");
  // With an extension the caller's full name differs from the device name, so only a bare "CON"
  // becomes "CON_".
  if (aExtension.isEmpty() && IsReservedDeviceName(name)) name += QLatin1Char('_');
  // A four-character extension leaves 251 units. The cut can expose a dot or blank at the new end,
  // hence the second trim, and an extension of 255 or more leaves nothing, hence the second
  // fallback.
  name = LimitFileNameLength(name, std::max(0, 255 - static_cast<int>(aExtension.size())));
  name = TrimTrailingDotsAndBlanks(name);
  if (name.isEmpty()) name = QStringLiteral("file");
  return name;
}

bool TextContains(const QString& aText, const QString& aPart, bool aCaseSensitive) {
  return aText.contains(aPart, aCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

QString CollapseControlChars(const QString& aText) {
  QString out;
  out.reserve(aText.size());
  bool afterOther = false;
  for (QChar c : aText) {
    if (c.unicode() < 32) {
      // The blank is written at the first control character of a run: "a\r\n\tb" gives "a b". A
      // blank counts as other text, so "a \nb" keeps two. Trim removes one left at the end.
      if (afterOther) out += QLatin1Char(' ');
      afterOther = false;
    } else {
      out += c;
      afterOther = true;
    }
  }
  return Trim(out);
}

QString CompiledPlatformName() {
#if defined(__aarch64__)
  return QStringLiteral("arm64");
#else
  return QStringLiteral("x64");
#endif
}

QString FormatByteSize(int64_t aCount) {
  auto whole = [](double v) {
    const double next = std::floor(v) + 1.0;
    if (next - v <= next * 0.01) return next;
    return v;
  };
  const double n = static_cast<double>(aCount);
  const double gb = 1024.0 * 1024.0 * 1024.0, mb = 1024.0 * 1024.0;
  if (aCount >= static_cast<int64_t>(gb)) return Format(QStringLiteral("%.*f GB"), {0, whole(n / gb)});
  if (aCount >= static_cast<int64_t>(mb)) return Format(QStringLiteral("%.*f MB"), {0, whole(n / mb)});
  if (aCount < 1024) {
    if (aCount == 1) return Format(QStringLiteral("%d byte"), {aCount});
    return Format(QStringLiteral("%d bytes"), {aCount});
  }
  return Format(QStringLiteral("%.*f KB"), {0, whole(n / 1024.0)});
}

QString FormatKilobytes(int64_t aCount) {
  // Adding 1023 before dividing rounds up: 1 and 1024 give 1, 1025 gives 2. Negative counts print
  // as 0.
  const int64_t kb = aCount <= 0 ? 0 : (aCount + 1023) / 1024;
  return Format(QStringLiteral("%.0n KB"), {static_cast<double>(kb)});
}

QString FormatWithUnitPrefix(uint64_t aValue, int aSystem, int aDecimals) {
  if (aSystem < 0 || aSystem > 2) aSystem = 0;
  const TPrefixRec* table = kPrefixes[aSystem];
  // Below the first factor the number is printed whole, without decimals, and still ends in a
  // blank: "999 ".
  if (aValue < table[1].fFactor) return QString::number(aValue) + QLatin1Char(' ') + table[0].fPrefix;
  if (aValue >= table[6].fFactor) return QString();
  int k = 1;
  // The factors ascend, so the last match is the largest that fits: 1500000 in system 0 matches k
  // = 1, then k = 2, and is printed as 1.5 with "M".
  for (int i = 1; i <= 5; ++i)
    if (table[i].fFactor <= aValue) k = i;
  const double v = static_cast<double>(aValue) / static_cast<double>(table[k].fFactor);
  return FormatFixed(v, aDecimals, false, UserFormatSettings()) + QLatin1Char(' ') + table[k].fPrefix;
}

}  // namespace qm
