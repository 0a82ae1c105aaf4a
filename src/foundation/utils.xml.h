#pragma once
// The empty XML documents that the program's XML readers and writers start
// from. Every XML document of the program is a QDomDocument.
#include <QDomDocument>

namespace qm {

// An empty document with the declaration <?xml version="1.0"?>. The document
// is implicitly shared: copies refer to the same nodes.
QDomDocument NewXMLDocument();

}  // namespace qm
