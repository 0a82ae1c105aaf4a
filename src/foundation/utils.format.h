#pragma once
// The one formatting facility of the program: format strings ("%d", "%.4x",
// "%s", "%n", ...) with upper-case hexadecimal, "%n" with thousands separators
// and decimals rounded half away from zero — the forms stored in project files
// and shown in messages; date-time patterns ("yyyy mm dd hh nn ss zzz"), and
// the Trim family, which strips every character up to U+0020.
#include <QChar>
#include <QString>

#include <cstdint>
#include <initializer_list>
#include <variant>

namespace qm {

// A date-time: days since 1899-12-30, the fraction is the time of day.
using TDateTime = double;

// One argument of a format call.
class TFormatArg {
 public:
  enum class Kind { Int, UInt, Float, Str, Ptr };
  TFormatArg(int v) : fKind(Kind::Int), fInt(v) {}
  TFormatArg(long v) : fKind(Kind::Int), fInt(v) {}
  TFormatArg(long long v) : fKind(Kind::Int), fInt(v) {}
  TFormatArg(unsigned v) : fKind(Kind::UInt), fUInt(v) {}
  TFormatArg(unsigned long v) : fKind(Kind::UInt), fUInt(v) {}
  TFormatArg(unsigned long long v) : fKind(Kind::UInt), fUInt(v) {}
  TFormatArg(short v) : fKind(Kind::Int), fInt(v) {}
  TFormatArg(unsigned short v) : fKind(Kind::UInt), fUInt(v) {}
  TFormatArg(signed char v) : fKind(Kind::Int), fInt(v) {}
  TFormatArg(unsigned char v) : fKind(Kind::UInt), fUInt(v) {}
  TFormatArg(double v) : fKind(Kind::Float), fFloat(v) {}
  TFormatArg(float v) : fKind(Kind::Float), fFloat(v) {}
  TFormatArg(const QString& v) : fKind(Kind::Str), fStr(v) {}
  TFormatArg(const char* v) : fKind(Kind::Str), fStr(QString::fromUtf8(v)) {}
  TFormatArg(QChar v) : fKind(Kind::Str), fStr(v) {}
  TFormatArg(char16_t v) : fKind(Kind::Str), fStr(QChar(v)) {}
  TFormatArg(const void* v) : fKind(Kind::Ptr), fPtr(v) {}
  TFormatArg(bool) = delete;  // no format letter takes a Boolean: callers say what they mean

  Kind kind() const { return fKind; }
  int64_t asInt() const { return fInt; }
  uint64_t asUInt() const { return fUInt; }
  double asFloat() const { return fFloat; }
  const QString& asStr() const { return fStr; }
  const void* asPtr() const { return fPtr; }

 private:
  Kind fKind;
  int64_t fInt = 0;
  uint64_t fUInt = 0;
  double fFloat = 0;
  QString fStr;
  const void* fPtr = nullptr;
};

// Number and date separators: invariant ones for files, the user's for display.
struct TFormatSettings {
  QChar DecimalSeparator = QLatin1Char('.');
  QChar ThousandSeparator = QLatin1Char(',');
  QChar DateSeparator = QLatin1Char('/');
  QChar TimeSeparator = QLatin1Char(':');
  QString TimeAMString = QStringLiteral("AM");
  QString TimePMString = QStringLiteral("PM");
};

// Fixed settings with "." for files and data exchange.
const TFormatSettings& InvariantFormatSettings();
// The user's settings (from the system locale, read once).
const TFormatSettings& UserFormatSettings();

// Formats aFormat with aArgs; raises EConvertError for a bad
// format or an argument of the wrong kind ("Format '%s' invalid or
// incompatible with argument", "No argument for format '%s'").
QString Format(const QString& aFormat, std::initializer_list<TFormatArg> aArgs);
QString Format(const QString& aFormat, std::initializer_list<TFormatArg> aArgs, const TFormatSettings& aSettings);
// Same, from a contiguous argument array (for callers that build argument lists).
QString FormatArray(const QString& aFormat, const TFormatArg* aArgs, int aCount, const TFormatSettings& aSettings);

// Never raises: a formatting failure becomes the text of the result.
QString SafeFormat(const QString& aFormat, std::initializer_list<TFormatArg> aArgs);

// Fixed-point text of a value, rounded half away from zero on its 17-digit
// decimal form (0.125 with 2 decimals gives 0.13; 2.675, stored as
// 2.67499..., gives 2.67).
QString FormatFixed(double aValue, int aDecimals, bool aThousands, const TFormatSettings& aSettings);

// Date-time pattern formatting: y yy yyyy, m mm mmm mmmm, d dd ddd dddd, h hh,
// n nn (minutes; m right after h is minutes too), s ss, z zzz, am/pm, AM/PM,
// '/' and ':' (the settings' separators), quoted literals.
QString FormatDateTime(const QString& aPattern, TDateTime aDateTime);
QString FormatDateTime(const QString& aPattern, TDateTime aDateTime, const TFormatSettings& aSettings);

// Date-time helpers.
TDateTime EncodeDateTime(int aYear, int aMonth, int aDay, int aHour = 0, int aMinute = 0, int aSecond = 0,
                         int aMilliSecond = 0);
void DecodeDateTime(TDateTime aDateTime, int& aYear, int& aMonth, int& aDay, int& aHour, int& aMinute, int& aSecond,
                    int& aMilliSecond);
TDateTime NowDateTime();

// Trim strips every character up to U+0020 (controls and blanks).
QString Trim(const QString& aText);
QString TrimLeft(const QString& aText);
QString TrimRight(const QString& aText);

}  // namespace qm
