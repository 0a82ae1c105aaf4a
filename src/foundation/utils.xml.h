#pragma once
// The empty XML documents that the program's XML readers and writers start
// from, and the one way outside XML is parsed into one. Every XML document of
// the program is a QDomDocument.
#include <QByteArray>
#include <QDomDocument>
#include <QString>

namespace qm {

// An empty document with the declaration <?xml version="1.0"?>. The document
// is implicitly shared: copies refer to the same nodes.
QDomDocument NewXMLDocument();

// Elements nested deeper than this are refused before parsing: the parser's
// time grows with the depth far beyond what any real file needs.
inline constexpr int kMaxXMLDepth = 1000;

// aDocument's content from aBytes, as QDomDocument::setContent sets it, once
// a scan has found no element nested deeper than kMaxXMLDepth. False with
// the message, line and column of the first fault otherwise.
bool SetXMLContent(QDomDocument& aDocument, const QByteArray& aBytes, QString* aMessage = nullptr,
                   int* aLine = nullptr, int* aColumn = nullptr);

}  // namespace qm
