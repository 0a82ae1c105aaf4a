#include "foundation/utils.format.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>
#include <cstdio>
#include <vector>

#include "foundation/utils.exceptions.h"
#include "foundation/utils.localzone.h"

namespace qm {

const TFormatSettings& InvariantFormatSettings() {
  static const TFormatSettings settings;
  return settings;
}

const TFormatSettings& UserFormatSettings() {
  static const TFormatSettings settings = [] {
    TFormatSettings s;
    const QLocale locale = QLocale::system();
    const QString dec = locale.decimalPoint();
    const QString group = locale.groupSeparator();
    if (dec.size() == 1) s.DecimalSeparator = dec.at(0);
    if (group.size() == 1) s.ThousandSeparator = group.at(0);
    s.TimeAMString = locale.amText();
    s.TimePMString = locale.pmText();
    return s;
  }();
  return settings;
}

namespace {

[[noreturn]] void InvalidFormat(const QString& aFormat) {
  throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(aFormat));
}

[[noreturn]] void NoArgument(const QString& aFormat) {
  throw EConvertError(QStringLiteral("No argument for format '%1'").arg(aFormat));
}

// Shortest exact decimal digits of |v| with its decimal exponent: v = 0.d1d2d3... * 10^exp.
void DecimalDigits(double v, std::string& digits, int& exp) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.16e", std::fabs(v));
  // buf: d.dddddddddddddddde[+-]XX ; 17 significant digits covers every double
  std::string s(buf);
  const size_t e = s.find('e');
  digits = s.substr(0, 1) + s.substr(2, e - 2);
  exp = std::atoi(s.c_str() + e + 1) + 1;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  if (digits == "0") exp = 0;
}

// Rounds the digit string half away from zero so that `keep` digits remain.
void RoundDigits(std::string& digits, int& exp, int keep) {
  if (keep < 0) {
    digits.assign(1, '0');
    exp = 0;
    return;
  }
  if (static_cast<int>(digits.size()) <= keep) return;
  const bool up = digits[keep] >= '5';
  digits.resize(keep);
  if (up) {
    int i = keep - 1;
    while (i >= 0 && digits[i] == '9') {
      digits[i] = '0';
      --i;
    }
    if (i < 0) {
      digits.insert(digits.begin(), '1');
      ++exp;
      digits.pop_back();
      if (digits.empty()) digits.assign(1, '1');
    } else {
      ++digits[i];
    }
  }
  if (digits.empty()) {
    digits.assign(1, '0');
    exp = 0;
  }
}

QString GroupThousands(const QString& intPart, QChar sep) {
  QString out;
  const int n = intPart.size();
  for (int i = 0; i < n; ++i) {
    out += intPart[i];
    const int left = n - i - 1;
    if (left > 0 && left % 3 == 0) out += sep;
  }
  return out;
}

QString NonFinite(double v) {
  if (std::isnan(v)) return QStringLiteral("NAN");
  return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
}

// Scientific form: d.ddd...E+ddd with `precision` significant digits.
QString FormatExponent(double v, int precision, const TFormatSettings& s) {
  if (!std::isfinite(v)) return NonFinite(v);
  if (precision < 1) precision = 1;
  if (precision > 18) precision = 18;
  std::string digits;
  int exp;
  DecimalDigits(v, digits, exp);
  RoundDigits(digits, exp, precision);
  while (static_cast<int>(digits.size()) < precision) digits.push_back('0');
  int e10 = digits == std::string(digits.size(), '0') ? 0 : exp - 1;
  QString out;
  if (std::signbit(v) && v != 0) out += QLatin1Char('-');
  out += QLatin1Char(digits[0]);
  if (precision > 1) {
    out += s.DecimalSeparator;
    out += QString::fromLatin1(digits.c_str() + 1, precision - 1);
  }
  out += QLatin1Char('E');
  out += e10 < 0 ? QLatin1Char('-') : QLatin1Char('+');
  out += QStringLiteral("%1").arg(std::abs(e10), 3, 10, QLatin1Char('0'));
  return out;
}

// General form: the shorter of fixed and scientific with up to `precision`
// significant digits, trailing zeros removed.
QString FormatGeneral(double v, int precision, const TFormatSettings& s) {
  if (!std::isfinite(v)) return NonFinite(v);
  if (precision < 1 || precision > 18) precision = 15;
  std::string digits;
  int exp;
  DecimalDigits(v, digits, exp);
  RoundDigits(digits, exp, precision);
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  QString out;
  const bool negative = std::signbit(v) && digits != "0";
  if (negative) out += QLatin1Char('-');
  if (digits == "0") return QStringLiteral("0");
  if (exp > precision || exp < -4) {
    out += QLatin1Char(digits[0]);
    if (digits.size() > 1) {
      out += s.DecimalSeparator;
      out += QString::fromLatin1(digits.c_str() + 1);
    }
    const int e10 = exp - 1;
    out += QLatin1Char('E');
    out += e10 < 0 ? QLatin1Char('-') : QLatin1Char('+');
    out += QString::number(std::abs(e10));
    return out;
  }
  if (exp <= 0) {
    out += QLatin1Char('0');
    out += s.DecimalSeparator;
    out += QString(-exp, QLatin1Char('0'));
    out += QString::fromLatin1(digits.c_str());
    return out;
  }
  const int n = static_cast<int>(digits.size());
  if (n <= exp) {
    out += QString::fromLatin1(digits.c_str());
    out += QString(exp - n, QLatin1Char('0'));
  } else {
    out += QString::fromLatin1(digits.c_str(), exp);
    out += s.DecimalSeparator;
    out += QString::fromLatin1(digits.c_str() + exp);
  }
  return out;
}

int64_t IntArg(const TFormatArg& a, const QString& fmt) {
  if (a.kind() == TFormatArg::Kind::Int) return a.asInt();
  if (a.kind() == TFormatArg::Kind::UInt) return static_cast<int64_t>(a.asUInt());
  InvalidFormat(fmt);
}

}  // namespace

QString FormatFixed(double aValue, int aDecimals, bool aThousands, const TFormatSettings& aSettings) {
  if (!std::isfinite(aValue)) return NonFinite(aValue);
  if (aDecimals < 0) aDecimals = 0;
  if (aDecimals > 18) aDecimals = 18;
  std::string digits;
  int exp;
  DecimalDigits(aValue, digits, exp);
  RoundDigits(digits, exp, exp + aDecimals);
  QString intPart, fracPart;
  const int n = static_cast<int>(digits.size());
  if (exp <= 0) {
    intPart = QStringLiteral("0");
    fracPart = QString(std::min(-exp, aDecimals), QLatin1Char('0')) + QString::fromLatin1(digits.c_str());
  } else {
    for (int i = 0; i < exp; ++i) intPart += QLatin1Char(i < n ? digits[i] : '0');
    if (n > exp) fracPart = QString::fromLatin1(digits.c_str() + exp);
  }
  if (digits == "0") {
    intPart = QStringLiteral("0");
    fracPart.clear();
  }
  fracPart = fracPart.left(aDecimals);
  while (fracPart.size() < aDecimals) fracPart += QLatin1Char('0');
  bool allZero = digits == "0";
  QString out;
  if (std::signbit(aValue) && !allZero) out += QLatin1Char('-');
  out += aThousands ? GroupThousands(intPart, aSettings.ThousandSeparator) : intPart;
  if (aDecimals > 0) {
    out += aSettings.DecimalSeparator;
    out += fracPart;
  }
  return out;
}

QString FormatArray(const QString& aFormat, const TFormatArg* aArgs, int aCount, const TFormatSettings& aSettings) {
  QString out;
  int argIndex = 0;
  const int n = aFormat.size();
  int i = 0;
  auto nextArg = [&]() -> const TFormatArg& {
    if (argIndex >= aCount) NoArgument(aFormat);
    return aArgs[argIndex++];
  };
  while (i < n) {
    const QChar c = aFormat[i];
    if (c != QLatin1Char('%')) {
      out += c;
      ++i;
      continue;
    }
    ++i;
    if (i >= n) InvalidFormat(aFormat);
    if (aFormat[i] == QLatin1Char('%')) {
      out += QLatin1Char('%');
      ++i;
      continue;
    }
    // [index:] [-] [width] [.prec] type
    auto readNumber = [&](int& value) -> bool {
      if (i < n && aFormat[i] == QLatin1Char('*')) {
        value = static_cast<int>(IntArg(nextArg(), aFormat));
        ++i;
        return true;
      }
      bool any = false;
      value = 0;
      while (i < n && aFormat[i].isDigit()) {
        value = value * 10 + aFormat[i].digitValue();
        if (value > 100000) InvalidFormat(aFormat);
        ++i;
        any = true;
      }
      return any;
    };
    int number = 0;
    bool leftAlign = false;
    int width = -1, precision = -1;
    bool haveNumber = readNumber(number);
    if (haveNumber && i < n && aFormat[i] == QLatin1Char(':')) {
      argIndex = number;
      ++i;
      haveNumber = false;
    }
    if (!haveNumber) {
      if (i < n && aFormat[i] == QLatin1Char('-')) {
        leftAlign = true;
        ++i;
      }
      if (readNumber(number)) width = number;
    } else {
      width = number;
    }
    if (i < n && aFormat[i] == QLatin1Char('.')) {
      ++i;
      if (!readNumber(precision)) precision = 0;
    }
    if (i >= n) InvalidFormat(aFormat);
    const QChar type = aFormat[i].toLower();
    ++i;
    const TFormatArg& arg = nextArg();
    QString text;
    // A negative 32-bit integer shows as its unsigned 32 bits ("%x" of -1 is FFFFFFFF),
    // so stored hexadecimal fields keep their 32-bit width.
    auto unsignedArg = [&] {
      if (arg.kind() != TFormatArg::Kind::Int) return static_cast<uint64_t>(IntArg(arg, aFormat));
      const int64_t s = arg.asInt();
      return (s < 0 && s >= INT32_MIN) ? uint64_t(static_cast<uint32_t>(s)) : static_cast<uint64_t>(s);
    };
    auto zeroPadded = [&](QString aDigits) {
      return precision > aDigits.size() ? QString(precision - aDigits.size(), QLatin1Char('0')) + aDigits : aDigits;
    };
    switch (type.unicode()) {
      case 'd': {
        const int64_t v = IntArg(arg, aFormat);
        const QString digits = zeroPadded(QString::number(v < 0 ? -static_cast<uint64_t>(v) : static_cast<uint64_t>(v)));
        text = (v < 0 ? QStringLiteral("-") : QString()) + digits;
        break;
      }
      case 'u':
        text = zeroPadded(QString::number(unsignedArg()));
        break;
      case 'x':
        text = zeroPadded(QString::number(unsignedArg(), 16).toUpper());
        break;
      case 'e':
      case 'f':
      case 'g':
      case 'n':
      case 'm': {
        if (arg.kind() != TFormatArg::Kind::Float) InvalidFormat(aFormat);
        const double v = arg.asFloat();
        if (type == QLatin1Char('e')) text = FormatExponent(v, precision < 0 ? 15 : precision, aSettings);
        else if (type == QLatin1Char('g')) text = FormatGeneral(v, precision < 0 ? 15 : precision, aSettings);
        else text = FormatFixed(v, precision < 0 ? 2 : precision, type != QLatin1Char('f'), aSettings);
        break;
      }
      case 's': {
        if (arg.kind() != TFormatArg::Kind::Str) InvalidFormat(aFormat);
        text = arg.asStr();
        if (precision >= 0 && precision < text.size()) text.truncate(precision);
        break;
      }
      case 'p': {
        if (arg.kind() != TFormatArg::Kind::Ptr) InvalidFormat(aFormat);
        text = QStringLiteral("%1").arg(reinterpret_cast<quintptr>(arg.asPtr()), 16, 16, QLatin1Char('0')).toUpper();
        break;
      }
      default:
        InvalidFormat(aFormat);
    }
    if (width > text.size()) {
      const QString pad(width - text.size(), QLatin1Char(' '));
      text = leftAlign ? text + pad : pad + text;
    }
    out += text;
  }
  return out;
}

QString Format(const QString& aFormat, std::initializer_list<TFormatArg> aArgs, const TFormatSettings& aSettings) {
  return FormatArray(aFormat, aArgs.begin(), static_cast<int>(aArgs.size()), aSettings);
}

QString Format(const QString& aFormat, std::initializer_list<TFormatArg> aArgs) {
  return Format(aFormat, aArgs, UserFormatSettings());
}

QString SafeFormat(const QString& aFormat, std::initializer_list<TFormatArg> aArgs) {
  try {
    return Format(aFormat, aArgs);
  } catch (const EConvertError& e) {
    return QStringLiteral("Format raised an EConvertError exception for ") + aFormat + QStringLiteral(" Message: ") +
           e.Message();
  } catch (const Exception& e) {
    return QStringLiteral("Format raised an Exception for ") + aFormat + QStringLiteral(" Message: ") + e.Message();
  } catch (const std::exception& e) {
    return QStringLiteral("Format raised an Exception for ") + aFormat + QStringLiteral(" Message: ") +
           QString::fromUtf8(e.what());
  }
}

// ---- date-times -----------------------------------------------------------

namespace {
// 1899-12-30; constexpr so that it is valid during static initialization too.
constexpr QDate kDateTimeEpoch = QDate::fromJulianDay(2415019);
}

TDateTime EncodeDateTime(int aYear, int aMonth, int aDay, int aHour, int aMinute, int aSecond, int aMilliSecond) {
  const QDate date(aYear, aMonth, aDay);
  if (!date.isValid()) throw EConvertError(QStringLiteral("Invalid argument to date encode"));
  const double days = static_cast<double>(kDateTimeEpoch.daysTo(date));
  const double time = ((aHour * 60.0 + aMinute) * 60.0 + aSecond + aMilliSecond / 1000.0) / 86400.0;
  return days >= 0 ? days + time : days - time;
}

void DecodeDateTime(TDateTime aDateTime, int& aYear, int& aMonth, int& aDay, int& aHour, int& aMinute, int& aSecond,
                    int& aMilliSecond) {
  const double whole = std::trunc(aDateTime);
  double frac = std::fabs(aDateTime - whole);
  int64_t ms = static_cast<int64_t>(std::llround(frac * 86400000.0));
  int64_t dayShift = 0;
  if (ms >= 86400000) {
    ms -= 86400000;
    dayShift = 1;
  }
  const QDate date = kDateTimeEpoch.addDays(static_cast<qint64>(whole) + dayShift);
  aYear = date.year();
  aMonth = date.month();
  aDay = date.day();
  aHour = static_cast<int>(ms / 3600000);
  aMinute = static_cast<int>(ms / 60000 % 60);
  aSecond = static_cast<int>(ms / 1000 % 60);
  aMilliSecond = static_cast<int>(ms % 1000);
}

TDateTime NowDateTime() {
  const QDateTime now = LocalNow();
  const QTime t = now.time();
  return EncodeDateTime(now.date().year(), now.date().month(), now.date().day(), t.hour(), t.minute(), t.second(),
                        t.msec());
}

QString FormatDateTime(const QString& aPattern, TDateTime aDateTime) {
  return FormatDateTime(aPattern, aDateTime, UserFormatSettings());
}

QString FormatDateTime(const QString& aPattern, TDateTime aDateTime, const TFormatSettings& aSettings) {
  int y, mo, d, h, mi, s, ms;
  DecodeDateTime(aDateTime, y, mo, d, h, mi, s, ms);
  const QDate date(y, mo, d);
  const QLocale c = QLocale::c();
  QString out;
  const int n = aPattern.size();
  bool lastWasHour = false;
  auto count = [&](int i, QChar ch) {
    int k = i;
    while (k < n && aPattern[k].toLower() == ch) ++k;
    return k - i;
  };
  auto padded = [](int aValue, int aWidth) { return QStringLiteral("%1").arg(aValue, aWidth, 10, QLatin1Char('0')); };
  // "h", "n", "s", "m", "d": one letter without padding, two (or more) padded to two digits.
  auto oneOrTwo = [&](int aValue, int aLetters) { return aLetters == 1 ? QString::number(aValue) : padded(aValue, 2); };
  // Is there an am/pm marker later in the pattern (12-hour clock)?
  const bool twelveHour = aPattern.contains(QLatin1String("am/pm"), Qt::CaseInsensitive) ||
                          aPattern.contains(QLatin1String("a/p"), Qt::CaseInsensitive);
  int i = 0;
  while (i < n) {
    const QChar ch = aPattern[i];
    const QChar lc = ch.toLower();
    if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
      int k = i + 1;
      while (k < n && aPattern[k] != ch) ++k;
      out += aPattern.mid(i + 1, k - i - 1);
      i = k < n ? k + 1 : k;
      continue;
    }
    if (lc == QLatin1Char('y')) {
      const int k = count(i, lc);
      out += k <= 2 ? padded(y % 100, 2) : padded(y, 4);
      i += k;
      lastWasHour = false;
      continue;
    }
    if (lc == QLatin1Char('m')) {
      const int k = count(i, lc);
      if (lastWasHour && k <= 2) {
        out += oneOrTwo(mi, k);
      } else if (k <= 2) {
        out += oneOrTwo(mo, k);
      } else if (k == 3) {
        out += c.monthName(mo, QLocale::ShortFormat);
      } else {
        out += c.monthName(mo, QLocale::LongFormat);
      }
      i += k;
      lastWasHour = false;
      continue;
    }
    if (lc == QLatin1Char('d')) {
      const int k = count(i, lc);
      if (k <= 2) out += oneOrTwo(d, k);
      else if (k == 3) out += c.dayName(date.dayOfWeek(), QLocale::ShortFormat);
      else out += c.dayName(date.dayOfWeek(), QLocale::LongFormat);
      i += k;
      lastWasHour = false;
      continue;
    }
    if (lc == QLatin1Char('h')) {
      const int k = count(i, lc);
      int hh = h;
      if (twelveHour) {
        hh = h % 12;
        if (hh == 0) hh = 12;
      }
      out += oneOrTwo(hh, k);
      i += k;
      lastWasHour = true;
      continue;
    }
    if (lc == QLatin1Char('n') || lc == QLatin1Char('s')) {
      const int k = count(i, lc);
      out += oneOrTwo(lc == QLatin1Char('n') ? mi : s, k);
      i += k;
      lastWasHour = false;
      continue;
    }
    if (lc == QLatin1Char('z')) {
      const int k = count(i, lc);
      out += k < 3 ? QString::number(ms) : padded(ms, 3);
      i += k;
      lastWasHour = false;
      continue;
    }
    if (lc == QLatin1Char('a') && aPattern.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
      out += h < 12 ? aSettings.TimeAMString : aSettings.TimePMString;
      i += 5;
      continue;
    }
    if (lc == QLatin1Char('a') && aPattern.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
      out += h < 12 ? QLatin1Char('a') : QLatin1Char('p');
      i += 3;
      continue;
    }
    if (ch == QLatin1Char('/')) out += aSettings.DateSeparator;
    else if (ch == QLatin1Char(':')) out += aSettings.TimeSeparator;
    else out += ch;
    ++i;
  }
  return out;
}

// ---- trimming -------------------------------------------------------------

QString Trim(const QString& aText) {
  int first = 0, last = aText.size() - 1;
  while (first <= last && aText[first].unicode() <= 0x20) ++first;
  while (last >= first && aText[last].unicode() <= 0x20) --last;
  return aText.mid(first, last - first + 1);
}

QString TrimLeft(const QString& aText) {
  int first = 0;
  while (first < aText.size() && aText[first].unicode() <= 0x20) ++first;
  return aText.mid(first);
}

QString TrimRight(const QString& aText) {
  int last = aText.size() - 1;
  while (last >= 0 && aText[last].unicode() <= 0x20) --last;
  return aText.left(last + 1);
}

}  // namespace qm
