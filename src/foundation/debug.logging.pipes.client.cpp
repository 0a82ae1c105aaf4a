/*
 * Packs a log message into a little-endian byte record, exchanges it with a local socket server
 * and unpacks the text of the reply. SendMessage drives the exchange, while BuildRecord and
 * ParseReply use the same header offsets and must change together. No connection is kept between
 * calls.
 */
#include "foundation/debug.logging.pipes.client.h"

#include <cstring>

#include "platform/localsocket.h"

namespace qm {

namespace {

void PutLE(QByteArray& aData, int aOffset, uint64_t aValue, int aBytes) {
  for (int i = 0; i < aBytes; ++i) aData[aOffset + i] = static_cast<char>((aValue >> (8 * i)) & 0xFF);
}

uint64_t GetLE(const QByteArray& aData, int aOffset, int aBytes) {
  uint64_t value = 0;
  // Goes from the highest byte down. The cast to uint8_t stops a byte such as 0xFF from being
  // sign-extended over the bits already gathered.
  for (int i = aBytes - 1; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(aData[aOffset + i]);
  return value;
}

}  // namespace

TPipeClient::TPipeClient(const QString& aServer, const QString& aPipe)
    : fPipeName(platform::LocalServerPath(aPipe)),
      fLocal(aServer.isEmpty() || aServer == QLatin1String(".")) {}

QByteArray TPipeClient::BuildRecord(TNamedPipeObject& aMessage) {
  if (aMessage.LogMessage.size() > cPipeMaxTextUnits) aMessage.LogMessage.truncate(cPipeMaxTextUnits);
  const QString& text = aMessage.LogMessage;
  int length = static_cast<int>(text.size());
  const int zero = static_cast<int>(text.indexOf(QChar(0)));
  // The size follows the shortened length: "Hi" gives 30 + 2 * 2 = 34 bytes, and so does "Hi"
  // followed by a zero unit and more text.
  if (zero >= 0) length = zero;
  const int size = cPipeHeaderSize + 2 * length;
  QByteArray record(size, '\0');
  PutLE(record, 0, static_cast<uint32_t>(size), 4);
  PutLE(record, 4, aMessage.ConnectID, 4);
  PutLE(record, 8, aMessage.ThreadID, 4);
  PutLE(record, 12, static_cast<uint64_t>(aMessage.Time), 8);
  PutLE(record, 20, static_cast<uint16_t>(aMessage.MessageType), 2);
  PutLE(record, 22, aMessage.Tag, 4);
  PutLE(record, 26, static_cast<uint32_t>(length), 4);
  for (int i = 0; i < length; ++i) PutLE(record, cPipeHeaderSize + 2 * i, text.at(i).unicode(), 2);
  return record;
}

bool TPipeClient::ParseReply(const QByteArray& aReply, QString& aText) {
  aText.clear();
  if (aReply.size() < cPipeHeaderSize) return false;
  const uint64_t length = GetLE(aReply, 26, 4);
  // The length comes from the other side, so it is bounded before the resize and the reads. A
  // 34-byte reply may claim 2 units; a claim of 3 needs 36 bytes and is refused.
  if (length > static_cast<uint64_t>(cPipeMaxTextUnits) ||
      cPipeHeaderSize + 2 * length > static_cast<uint64_t>(aReply.size()))
    return false;
  aText.resize(static_cast<qsizetype>(length));
  for (uint64_t i = 0; i < length; ++i)
    aText[static_cast<qsizetype>(i)] = QChar(static_cast<char16_t>(GetLE(aReply, cPipeHeaderSize + 2 * static_cast<int>(i), 2)));
  return true;
}

QString TPipeClient::SendMessage(TNamedPipeObject& aMessage) {
  // Built before the local test, so an over-long text is cut in aMessage even when nothing is
  // sent.
  const QByteArray record = BuildRecord(aMessage);
  if (!fLocal) return QString();
  platform::TLocalTransaction options;
  options.connectTimeoutMs = 1000;
  options.ioTimeoutMs = 500;
  options.maxReplySize = cPipeRecordSize;
  QByteArray reply;
  if (!platform::LocalSocketTransact(fPipeName, record, options, reply)) return QString();
  QString text;
  if (!ParseReply(reply, text)) return QString();
  return text;
}

}  // namespace qm
