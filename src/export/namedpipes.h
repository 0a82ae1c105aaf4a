#pragma once
// Names for the program's private pipes and sockets. The console runner reads
// its child through the process's own channels, so only the naming routines
// live here: a random identifier and the check of a name.
#include <QString>
#include <QUuid>

namespace qm {

// A fresh random identifier (version 4).
QUuid RandomGUID();
// The identifier in its 38-character braced form, "{xxxxxxxx-...}".
QString RandomGUIDText();
// Not empty and free of path separators ("\" and "/"), so the name cannot
// reach outside the folder the pipe is made in.
bool IsValidPipeName(const QString& aName);

}  // namespace qm
