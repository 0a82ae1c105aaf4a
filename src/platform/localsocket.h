#pragma once
// One request-reply exchange over a local (Unix domain) stream socket, with
// time limits, for clients of the program's helper servers. The server must
// run as the same user: a socket answered by anyone else is refused.
#include <QByteArray>
#include <QString>

#include <cstdint>

namespace qm::platform {

// The socket path of a named local server: "<runtime folder>/<name>".
QString LocalServerPath(const QString& aName);

struct TLocalTransaction {
  int connectTimeoutMs = 1000;  // how long a busy server may keep us waiting
  int ioTimeoutMs = 500;        // for writing the request and reading the reply
  int maxReplySize = 0;         // the reply is read up to this many bytes
};

// Sends aRequest and reads a reply that starts with its own total size as a
// little-endian UInt32 (at most aOptions.maxReplySize). False when there is no
// server, it is not ours, it is too slow or the reply is malformed.
bool LocalSocketTransact(const QString& aPath, const QByteArray& aRequest, const TLocalTransaction& aOptions,
                         QByteArray& aReply);

}  // namespace qm::platform
