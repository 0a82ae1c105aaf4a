#include "formats/ufo/ufoimporter.plist.h"

#include <QDate>
#include <QFile>
#include <QRegularExpression>

#include <cmath>
#include <limits>

#include "foundation/utils.numbers.h"
#include "foundation/utils.xml.h"

namespace qm {

namespace {

[[noreturn]] void RaiseConvert(const QString& aText, const char* aKind) {
  throw EConvertError(QStringLiteral("'%1' is not a valid %2 value").arg(aText, QLatin1String(aKind)));
}

int32_t ParseInteger(const QString& aText) {
  bool ok = false;
  const int32_t value = Trim(aText).toInt(&ok, 10);
  if (!ok) RaiseConvert(aText, "integer");
  return value;
}

int32_t RoundedToInt(double aValue, const QString& aText) {
  const double rounded = std::nearbyint(aValue);
  if (!std::isfinite(rounded) || rounded < double(std::numeric_limits<int32_t>::min()) ||
      rounded > double(std::numeric_limits<int32_t>::max()))
    RaiseConvert(aText, "integer");
  return int32_t(rounded);
}

bool IsNumberElement(const QDomElement& aNode) {
  return aNode.tagName() == QLatin1String("integer") || aNode.tagName() == QLatin1String("real");
}

void CheckSign(int32_t aValue, bool aAllowNegative, const QDomElement& aNode) {
  if (aValue < 0 && !aAllowNegative) TBaseXML::RaiseElementError("Negative integer value not allowed: %1 - %2", aNode);
}

}  // namespace

QDomDocument TBaseXML::LoadDocument(const QString& aPath, const QString& aMessage) {
  QFile file(aPath);
  if (!file.open(QIODevice::ReadOnly)) RaiseError(aMessage + QStringLiteral(": ") + file.errorString());
  QDomDocument document = NewXMLDocument();
  QString reason;
  int line = 0, column = 0;
  if (!document.setContent(&file, &reason, &line, &column))
    RaiseError(QStringLiteral("%1: line %2, column %3: %4").arg(aMessage).arg(line).arg(column).arg(reason));
  return document;
}

QList<QDomElement> TBaseXML::ChildElements(const QDomElement& aNode) {
  QList<QDomElement> result;
  for (QDomElement child = aNode.firstChildElement(); !child.isNull(); child = child.nextSiblingElement())
    result << child;
  return result;
}

void TBaseXML::RaiseElementError(const char* aFormat, const QDomElement& aNode) {
  RaiseError(QString::fromLatin1(aFormat).arg(aNode.tagName(), aNode.text()));
}

void TBaseXML::RaiseNotFound(const QString& aName) { RaiseError(QStringLiteral("%1 not found").arg(aName)); }

void TBaseXML::CheckNode(const QDomElement& aNode, const QString& aName) {
  if (aNode.isNull() || aNode.tagName() != aName) RaiseNotFound(aName);
}

QDomElement TBaseXML::RequireChild(const QDomElement& aNode, const QString& aName) {
  const QDomElement child = aNode.firstChildElement(aName);
  CheckNode(child, aName);
  return child;
}

QString TBaseXML::RequireAttribute(const QDomElement& aNode, const QString& aName) {
  if (aNode.isNull() || !aNode.hasAttribute(aName)) RaiseNotFound(aName);
  return aNode.attribute(aName);
}

int64_t TBaseXML::CheckRange(int64_t aValue, int64_t aLow, int64_t aHigh) {
  if (aValue < aLow || aValue > aHigh)
    RaiseError(QStringLiteral("Integer out of range: %1 [%2-%3]").arg(aValue).arg(aLow).arg(aHigh));
  return aValue;
}

QString TBaseXML::ReadString(const QDomElement& aNode) {
  if (aNode.tagName() != QLatin1String("string")) RaiseElementError("Expecting a string: %1 - %2", aNode);
  // Line ends stay as the file gives them, as ufoLib2 keeps them.
  return Trim(aNode.text());
}

int32_t TBaseXML::ReadInteger(const QDomElement& aNode, bool aAllowNegative) {
  if (aNode.tagName() != QLatin1String("integer")) RaiseElementError("Expecting an integer: %1 - %2", aNode);
  const int32_t value = ParseInteger(aNode.text());
  CheckSign(value, aAllowNegative, aNode);
  return value;
}

int32_t TBaseXML::ReadIntOrReal(const QDomElement& aNode, bool aAllowNegative) {
  int32_t value = 0;
  if (aNode.tagName() == QLatin1String("integer"))
    value = ParseInteger(aNode.text());
  else if (aNode.tagName() == QLatin1String("real"))
    value = RoundedToInt(StrToFloatInvariant(Trim(aNode.text())), aNode.text());
  else
    RaiseElementError("Expecting an integer or real: %1 - %2", aNode);
  CheckSign(value, aAllowNegative, aNode);
  return value;
}

double TBaseXML::ReadNumber(const QDomElement& aNode) {
  if (!IsNumberElement(aNode)) RaiseElementError("Expecting a value: %1 - %2", aNode);
  const double value = StrToFloatInvariant(Trim(aNode.text()));
  if (!std::isfinite(value)) RaiseConvert(aNode.text(), "floating point");
  return value;
}

TDateTime TBaseXML::ReadDate(const QDomElement& aNode) {
  if (aNode.tagName() != QLatin1String("string")) RaiseElementError("Expecting a string: %1 - %2", aNode);
  static const QRegularExpression pattern(
      QStringLiteral("^(\\d{1,4})/(\\d{1,2})/(\\d{1,2})(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?$"));
  const QString text = Trim(aNode.text());
  const QRegularExpressionMatch m = pattern.match(text);
  if (!m.hasMatch()) throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
  const int year = m.captured(1).toInt(), month = m.captured(2).toInt(), day = m.captured(3).toInt();
  const int hour = m.captured(4).toInt(), minute = m.captured(5).toInt(), second = m.captured(6).toInt();
  const QDate date(year, month, day);
  if (year < 1 || !date.isValid() || hour > 23 || minute > 59 || second > 59)
    throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
  return EncodeDateTime(year, month, day, hour, minute, second);
}

void TBaseXML::ReadBitSet(const QDomElement& aNode, int aLow, int aHigh, uint32_t (&aWords)[4]) {
  if (aNode.tagName() != QLatin1String("array")) RaiseElementError("Expecting bit numbers: %1 - %2", aNode);
  for (uint32_t& word : aWords) word = 0;
  for (const QDomElement& child : ChildElements(aNode)) {
    const int32_t bit = ReadInteger(child, false);
    if (bit < aLow || bit > aHigh || bit >= 128) RaiseError(QStringLiteral("Bit number out of range: %1").arg(bit));
    aWords[bit / 32] |= uint32_t(1) << (bit % 32);
  }
}

void TBaseXML::ReadIntegerList(const QDomElement& aNode, QVector<int32_t>& aList, int aCount) {
  if (aNode.tagName() != QLatin1String("array")) RaiseElementError("Expecting array of integers: %1 - %2", aNode);
  aList.clear();
  for (const QDomElement& child : ChildElements(aNode)) aList << ReadInteger(child, false);
  if (aList.size() != aCount) RaiseError(QStringLiteral("Expecting %1 integers").arg(aCount));
}

QVector<int32_t> TBaseXML::ReadIntArray(const QDomElement& aNode) {
  if (aNode.tagName() != QLatin1String("array")) RaiseElementError("Expecting array of integers: %1 - %2", aNode);
  QVector<int32_t> result;
  for (const QDomElement& child : ChildElements(aNode))
    if (IsNumberElement(child)) result << ReadIntOrReal(child, true);
  return result;
}

QVector<double> TBaseXML::ReadNumberArray(const QDomElement& aNode) {
  if (aNode.tagName() != QLatin1String("array")) RaiseElementError("Expecting array of numbers: %1 - %2", aNode);
  QVector<double> result;
  for (const QDomElement& child : ChildElements(aNode))
    if (IsNumberElement(child)) result << ReadNumber(child);
  return result;
}

void TBaseXML::ReadNumberList(const QDomElement& aNode, QVector<double>& aList) { ReadNumberList(aNode.text(), aList); }

void TBaseXML::ReadNumberList(const QString& aText, QVector<double>& aList) {
  QString item;
  bool quoted = false, pending = false;
  const auto flush = [&] {
    if (pending) aList << StrToFloatInvariant(item);
    item.clear();
    pending = false;
  };
  for (const QChar c : aText) {
    if (c == QLatin1Char('"')) {
      quoted = !quoted;
      pending = true;
    } else if (c.unicode() <= 0x20 && !quoted) {
      flush();
    } else {
      item += c;
      pending = true;
    }
  }
  flush();
}

void TBaseDict::Process(const QDomElement& aDict) {
  CheckNode(aDict, QStringLiteral("dict"));
  const QList<QDomElement> children = ChildElements(aDict);
  if (children.size() % 2 != 0) RaiseError(QStringLiteral("Not an even number of nodes in dict"));
  BeginDict();
  for (int i = 0; i < children.size(); i += 2) {
    CheckNode(children[i], QStringLiteral("key"));
    ReadPair(children[i], children[i + 1]);
  }
  EndDict();
}

uint32_t TBaseDict::ReadBitMask(const QDomElement& aNode) {
  if (aNode.tagName() != QLatin1String("array")) RaiseElementError("Expecting bit numbers: %1 - %2", aNode);
  uint32_t mask = 0;
  for (const QDomElement& child : ChildElements(aNode)) mask |= uint32_t(1) << (ReadInteger(child, false) % 32);
  return mask;
}

TAlphaColor TBaseDict::ReadColor(const QDomElement& aNode) {
  QString rest = aNode.text();
  double parts[4];
  for (int i = 0; i < 4; ++i) {
    QString part;
    const int comma = i < 3 ? int(rest.indexOf(QLatin1Char(','))) : -1;
    if (comma < 0) {
      part = rest;
      rest.clear();
    } else {
      part = rest.left(comma);
      rest = rest.mid(comma + 1);
    }
    parts[i] = StrToFloatInvariant(Trim(part));
  }
  uint8_t bytes[4];
  for (int i = 0; i < 4; ++i)
    bytes[i] = parts[i] >= 0 && parts[i] <= 1 ? uint8_t(std::nearbyint(parts[i] * 255)) : uint8_t(0);
  return MakeAlphaColor(bytes[0], bytes[1], bytes[2], bytes[3]);
}

}  // namespace qm
