/*
 * Makes random identifiers for pipe names and rejects names that are empty or contain a path
 * separator.
 */
#include "export/namedpipes.h"

namespace qm {

QUuid RandomGUID() { return QUuid::createUuid(); }

QString RandomGUIDText() { return RandomGUID().toString(QUuid::WithBraces); }

bool IsValidPipeName(const QString& aName) {
  return !aName.isEmpty() && !aName.contains(QLatin1Char('\\')) && !aName.contains(QLatin1Char('/'));
}

}  // namespace qm
