#include "foundation/utils.xml.h"

namespace qm {

QDomDocument NewXMLDocument() {
  QDomDocument document;
  document.appendChild(document.createProcessingInstruction(QStringLiteral("xml"), QStringLiteral("version=\"1.0\"")));
  return document;
}

}  // namespace qm
