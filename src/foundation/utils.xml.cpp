#include "foundation/utils.xml.h"

namespace qm {

QDomDocument NewXMLDocument() {
  QDomDocument document;
  document.appendChild(document.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\"")));
  return document;
}

namespace {

// The line and column of the element that first nests deeper than aLimit;
// false when none does. Markup that holds no elements (comments, CDATA,
// declarations, processing instructions) is stepped over; a malformed rest
// is left to the parser.
bool FindTooDeepElement(const QByteArray& aBytes, int aLimit, int& aLine, int& aColumn) {
  const char* const data = aBytes.constData();
  const qsizetype size = aBytes.size();
  int depth = 0;
  int line = 1;
  qsizetype lineStart = 0;
  const auto skipPast = [&](qsizetype aFrom, const char* aEnd) {
    const qsizetype at = aBytes.indexOf(aEnd, aFrom);
    return at < 0 ? size : at + qsizetype(qstrlen(aEnd));
  };
  for (qsizetype i = 0; i < size;) {
    const char c = data[i];
    if (c == '\n') {
      ++line;
      lineStart = ++i;
      continue;
    }
    if (c != '<') {
      ++i;
      continue;
    }
    const qsizetype start = i;
    qsizetype end;
    if (QByteArrayView(data + i, size - i).startsWith("<!--")) {
      end = skipPast(i + 4, "-->");
    } else if (QByteArrayView(data + i, size - i).startsWith("<![CDATA[")) {
      end = skipPast(i + 9, "]]>");
    } else if (QByteArrayView(data + i, size - i).startsWith("<?")) {
      end = skipPast(i + 2, "?>");
    } else if (QByteArrayView(data + i, size - i).startsWith("<!")) {
      // A declaration, with its internal subset in brackets.
      int brackets = 0;
      end = i + 2;
      while (end < size && (data[end] != '>' || brackets > 0)) {
        if (data[end] == '[') ++brackets;
        if (data[end] == ']') --brackets;
        ++end;
      }
      end = end < size ? end + 1 : size;
    } else {
      // A tag: its end is the first '>' outside a quoted value.
      char quote = 0;
      end = i + 1;
      while (end < size && (quote || data[end] != '>')) {
        if (quote) {
          if (data[end] == quote) quote = 0;
        } else if (data[end] == '"' || data[end] == '\'') {
          quote = data[end];
        }
        ++end;
      }
      if (i + 1 < size && data[i + 1] == '/') {
        if (depth > 0) --depth;
      } else if (end >= size || data[end - 1] != '/') {
        if (++depth > aLimit) {
          aLine = line;
          aColumn = int(start - lineStart) + 1;
          return true;
        }
      }
      end = end < size ? end + 1 : size;
    }
    // Lines inside the markup still count.
    for (qsizetype k = start; k < end; ++k)
      if (data[k] == '\n') {
        ++line;
        lineStart = k + 1;
      }
    i = end;
  }
  return false;
}

}  // namespace

bool SetXMLContent(QDomDocument& aDocument, const QByteArray& aBytes, QString* aMessage, int* aLine, int* aColumn) {
  int line = 0, column = 0;
  if (FindTooDeepElement(aBytes, kMaxXMLDepth, line, column)) {
    if (aMessage) *aMessage = QStringLiteral("elements nested deeper than %1").arg(kMaxXMLDepth);
    if (aLine) *aLine = line;
    if (aColumn) *aColumn = column;
    return false;
  }
  return bool(aDocument.setContent(aBytes, aMessage, aLine, aColumn));
}

}  // namespace qm
