#include "foundation/utils.json.h"

#include <QFile>
#include <QFileInfo>

#include <limits>

namespace qm {

bool TryJsonInt32(const QString& aText, int32_t& aValue) {
  const int n = int(aText.size());
  int i = 0;
  bool negative = false;
  if (i < n && (aText[i] == QLatin1Char('-') || aText[i] == QLatin1Char('+'))) {
    negative = aText[i] == QLatin1Char('-');
    ++i;
  }
  if (i >= n) return false;
  int64_t value = 0;
  for (; i < n; ++i) {
    const char16_t c = aText[i].unicode();
    if (c < u'0' || c > u'9') return false;
    value = value * 10 + (c - u'0');
    if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1) return false;
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return false;
  aValue = int32_t(value);
  return true;
}

bool TJsonValue::TryInt32(int32_t& aValue) const { return TryJsonInt32(fText, aValue); }

const TJsonValue* TJsonValue::Find(const QString& aName) const {
  if (fKind != TJsonKind::jkObject) return nullptr;
  for (size_t i = 0; i < fNames.size(); ++i)
    if (fNames[i] == aName) return &fItems[i];
  return nullptr;
}

namespace {

[[noreturn]] void RaiseAt(int aLine, int aColumn, const QString& aWhat) {
  throw EJsonError(QStringLiteral("line %1, column %2: %3").arg(aLine).arg(aColumn).arg(aWhat));
}

}  // namespace

class TJsonParser {
 public:
  explicit TJsonParser(const QString& aText) : fText(aText), fSize(int(aText.size())) {}

  TJsonValue ParseDocument() {
    SkipBlanks();
    if (AtEnd()) Raise(QStringLiteral("no JSON value"));
    TJsonValue result = ParseValue(1);
    SkipBlanks();
    if (!AtEnd()) Raise(QStringLiteral("unexpected text after the JSON value"));
    return result;
  }

 private:
  const QString& fText;
  int fSize;
  int fPos = 0;
  int fLine = 1;
  int fColumn = 1;

  bool AtEnd() const { return fPos >= fSize; }
  char16_t Peek() const { return AtEnd() ? char16_t(0) : fText[fPos].unicode(); }

  [[noreturn]] void Raise(const QString& aWhat) const { RaiseAt(fLine, fColumn, aWhat); }

  void Advance() {
    const char16_t c = fText[fPos].unicode();
    ++fPos;
    if (c == u'\n') {
      ++fLine;
      fColumn = 1;
    } else if (!QChar::isHighSurrogate(c) || AtEnd() || !QChar::isLowSurrogate(fText[fPos].unicode())) {
      ++fColumn;  // a surrogate pair counts once, on its second half
    }
  }

  void SkipBlanks() {
    while (!AtEnd()) {
      const char16_t c = Peek();
      if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r') break;
      Advance();
    }
  }

  QString Describe(char16_t aChar) const {
    if (aChar >= 0x20 && aChar < 0x7F) return QStringLiteral("\"%1\"").arg(QChar(aChar));
    return QStringLiteral("U+%1").arg(uint(aChar), 4, 16, QLatin1Char('0')).toUpper();
  }

  void Expect(char16_t aChar) {
    if (AtEnd()) Raise(QStringLiteral("unexpected end of text, expected \"%1\"").arg(QChar(aChar)));
    if (Peek() != aChar)
      Raise(QStringLiteral("unexpected %1, expected \"%2\"").arg(Describe(Peek())).arg(QChar(aChar)));
    Advance();
  }

  void ExpectWord(const char* aWord) {
    for (const char* p = aWord; *p; ++p) {
      if (AtEnd() || Peek() != char16_t(*p)) Raise(QStringLiteral("invalid literal, expected \"%1\"").arg(QLatin1String(aWord)));
      Advance();
    }
  }

  TJsonValue ParseValue(int aDepth) {
    if (aDepth > JsonMaxDepth) Raise(QStringLiteral("nesting deeper than %1 levels").arg(JsonMaxDepth));
    if (AtEnd()) Raise(QStringLiteral("unexpected end of text, expected a value"));
    TJsonValue value;
    const char16_t c = Peek();
    switch (c) {
      case u'{':
        ParseObject(value, aDepth);
        break;
      case u'[':
        ParseArray(value, aDepth);
        break;
      case u'"':
        value.fKind = TJsonKind::jkString;
        value.fText = ParseString();
        break;
      case u't':
        ExpectWord("true");
        value.fKind = TJsonKind::jkTrue;
        value.fText = QStringLiteral("true");
        break;
      case u'f':
        ExpectWord("false");
        value.fKind = TJsonKind::jkFalse;
        value.fText = QStringLiteral("false");
        break;
      case u'n':
        ExpectWord("null");
        value.fKind = TJsonKind::jkNull;
        value.fText = QStringLiteral("null");
        break;
      default:
        if (c == u'-' || (c >= u'0' && c <= u'9')) {
          value.fKind = TJsonKind::jkNumber;
          value.fText = ParseNumber();
        } else {
          Raise(QStringLiteral("unexpected %1, expected a value").arg(Describe(c)));
        }
    }
    return value;
  }

  void ParseObject(TJsonValue& aValue, int aDepth) {
    aValue.fKind = TJsonKind::jkObject;
    Advance();  // {
    SkipBlanks();
    if (Peek() == u'}' && !AtEnd()) {
      Advance();
      return;
    }
    for (;;) {
      SkipBlanks();
      if (AtEnd()) Raise(QStringLiteral("unexpected end of text in an object"));
      if (Peek() != u'"') Raise(QStringLiteral("unexpected %1, expected a member name").arg(Describe(Peek())));
      QString name = ParseString();
      SkipBlanks();
      Expect(u':');
      SkipBlanks();
      aValue.fItems.push_back(ParseValue(aDepth + 1));
      aValue.fNames.push_back(std::move(name));
      SkipBlanks();
      if (AtEnd()) Raise(QStringLiteral("unexpected end of text in an object"));
      if (Peek() == u',') {
        Advance();
        continue;
      }
      if (Peek() == u'}') {
        Advance();
        return;
      }
      Raise(QStringLiteral("unexpected %1, expected \",\" or \"}\"").arg(Describe(Peek())));
    }
  }

  void ParseArray(TJsonValue& aValue, int aDepth) {
    aValue.fKind = TJsonKind::jkArray;
    Advance();  // [
    SkipBlanks();
    if (!AtEnd() && Peek() == u']') {
      Advance();
      return;
    }
    for (;;) {
      SkipBlanks();
      aValue.fItems.push_back(ParseValue(aDepth + 1));
      SkipBlanks();
      if (AtEnd()) Raise(QStringLiteral("unexpected end of text in an array"));
      if (Peek() == u',') {
        Advance();
        continue;
      }
      if (Peek() == u']') {
        Advance();
        return;
      }
      Raise(QStringLiteral("unexpected %1, expected \",\" or \"]\"").arg(Describe(Peek())));
    }
  }

  int HexDigit(char16_t c) const {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
  }

  QString ParseString() {
    Advance();  // opening quote
    QString result;
    for (;;) {
      if (AtEnd()) Raise(QStringLiteral("unterminated string"));
      const char16_t c = Peek();
      if (c == u'"') {
        Advance();
        return result;
      }
      if (c < 0x20) Raise(QStringLiteral("control character %1 in a string").arg(Describe(c)));
      if (c != u'\\') {
        result.append(QChar(c));
        Advance();
        continue;
      }
      Advance();  // backslash
      if (AtEnd()) Raise(QStringLiteral("unterminated string"));
      const char16_t e = Peek();
      switch (e) {
        case u'"': result.append(QLatin1Char('"')); break;
        case u'\\': result.append(QLatin1Char('\\')); break;
        case u'/': result.append(QLatin1Char('/')); break;
        case u'b': result.append(QChar(0x08)); break;
        case u'f': result.append(QChar(0x0C)); break;
        case u'n': result.append(QChar(0x0A)); break;
        case u'r': result.append(QChar(0x0D)); break;
        case u't': result.append(QChar(0x09)); break;
        case u'u': {
          Advance();
          int code = 0;
          for (int k = 0; k < 4; ++k) {
            const int d = AtEnd() ? -1 : HexDigit(Peek());
            if (d < 0) Raise(QStringLiteral("\\u needs four hexadecimal digits"));
            code = code * 16 + d;
            Advance();
          }
          result.append(QChar(char16_t(code)));
          continue;
        }
        default:
          Raise(QStringLiteral("invalid escape %1").arg(Describe(e)));
      }
      Advance();
    }
  }

  QString ParseNumber() {
    const int start = fPos;
    auto digits = [this]() {
      int count = 0;
      while (!AtEnd() && Peek() >= u'0' && Peek() <= u'9') {
        Advance();
        ++count;
      }
      return count;
    };
    if (Peek() == u'-') Advance();
    if (AtEnd()) Raise(QStringLiteral("a number needs digits"));
    if (Peek() == u'0') {
      Advance();
    } else if (digits() == 0) {
      Raise(QStringLiteral("a number needs digits"));
    }
    if (!AtEnd() && Peek() == u'.') {
      Advance();
      if (digits() == 0) Raise(QStringLiteral("a number needs digits after \".\""));
    }
    if (!AtEnd() && (Peek() == u'e' || Peek() == u'E')) {
      Advance();
      if (!AtEnd() && (Peek() == u'+' || Peek() == u'-')) Advance();
      if (digits() == 0) Raise(QStringLiteral("a number needs digits in its exponent"));
    }
    if (!AtEnd() && Peek() >= u'0' && Peek() <= u'9') Raise(QStringLiteral("a number cannot start with 0"));
    return fText.mid(start, fPos - start);
  }
};

TJsonValue ParseJson(const QString& aText) { return TJsonParser(aText).ParseDocument(); }

QString DecodeJsonUtf8(const QByteArray& aBytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(aBytes.constData());
  const int n = int(aBytes.size());
  int i = 0;
  if (n >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) i = 3;
  const int start = i;
  int line = 1;
  int column = 1;
  while (i < n) {
    const unsigned char b = p[i];
    int length = 0;
    uint32_t code = 0;
    uint32_t lowest = 0;
    if (b < 0x80) {
      length = 1;
      code = b;
    } else if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
      code = b & 0x1F;
      lowest = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      code = b & 0x0F;
      lowest = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      code = b & 0x07;
      lowest = 0x10000;
    } else {
      RaiseAt(line, column, QStringLiteral("the text is not UTF-8"));
    }
    if (i + length > n) RaiseAt(line, column, QStringLiteral("the text is not UTF-8"));
    for (int k = 1; k < length; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) RaiseAt(line, column, QStringLiteral("the text is not UTF-8"));
      code = (code << 6) | (p[i + k] & 0x3F);
    }
    if (length > 1 && (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
      RaiseAt(line, column, QStringLiteral("the text is not UTF-8"));
    if (code == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
    i += length;
  }
  return QString::fromUtf8(aBytes.constData() + start, n - start);
}

TJsonValue ParseJsonUtf8(const QByteArray& aBytes) { return ParseJson(DecodeJsonUtf8(aBytes)); }

EJsonFileError::EJsonFileError(TJsonFileFault aFault, const QString& aFileName, const QString& aDetail)
    : EJsonError(QFileInfo(aFileName).fileName() + QStringLiteral(": ") + aDetail), fFault(aFault), fDetail(aDetail) {}

TJsonValue LoadJsonFile(const QString& aFileName) {
  const QFileInfo info(aFileName);
  using enum TJsonFileFault;
  if (!info.exists()) throw EJsonFileError(jffNotFound, aFileName, QStringLiteral("not found"));
  if (!info.isFile()) throw EJsonFileError(jffUnreadable, aFileName, QStringLiteral("not a file"));
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly)) throw EJsonFileError(jffUnreadable, aFileName, file.errorString());
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) throw EJsonFileError(jffUnreadable, aFileName, file.errorString());
  try {
    return ParseJsonUtf8(bytes);
  } catch (const EJsonError& e) {
    throw EJsonFileError(jffBadText, aFileName, e.Message());
  }
}

}  // namespace qm
