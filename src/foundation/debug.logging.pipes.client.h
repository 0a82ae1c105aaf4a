#pragma once
// The client side of the log pipe: one request-reply exchange per record with
// the log server, a local socket of the user's runtime folder.
#include <QByteArray>
#include <QString>

#include "foundation/debug.logging.pipes.types.h"

namespace qm {

class TPipeClient {
 public:
  // Only the local machine is reachable: aServer is empty or ".".
  TPipeClient(const QString& aServer, const QString& aPipe);

  // Sends the record and answers the reply's text; an empty text when there is
  // no server, it is busy for more than a second, or its reply is malformed.
  QString SendMessage(TNamedPipeObject& aMessage);

  // The record as sent (its first Size bytes). A text longer than 8096 units is
  // cut in the message object itself; Length stops at the first zero unit.
  static QByteArray BuildRecord(TNamedPipeObject& aMessage);
  // The text of a reply record, false when the record does not hold together.
  static bool ParseReply(const QByteArray& aReply, QString& aText);

  const QString& PipeName() const { return fPipeName; }

 private:
  QString fPipeName;
  bool fLocal;
};

}  // namespace qm
