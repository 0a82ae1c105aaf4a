// The logging facade: tag registration, the log pipe record and its client.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <thread>

#include "foundation/debug.logging.h"
#include "foundation/debug.logging.pipes.client.h"

using namespace qm;

namespace {

// Reads four bytes with the lowest first, so the loop starts at the highest: 22 00 00 00 gives 34.
// The cast keeps a byte above 7F from being sign-extended into the result. The caller must make
// sure that four bytes exist at aOffset.
uint32_t U32(const QByteArray& aData, int aOffset) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<uint8_t>(aData[aOffset + i]);
  return v;
}

// Builds a reply record with the given text (and, optionally, a lying Length).
QByteArray Reply(const QString& aText, int aLength = -1) {
  TNamedPipeObject object;
  object.LogMessage = aText;
  QByteArray record = TPipeClient::BuildRecord(object);
  // Overwrites the Length field at offset 26, lowest byte first: 4000 becomes A0 0F 00 00. The
  // default of -1 leaves the true length.
  if (aLength >= 0)
    for (int i = 0; i < 4; ++i) record[26 + i] = static_cast<char>((aLength >> (8 * i)) & 0xFF);
  return record;
}

}  // namespace

TEST(LogClient, TagIdsFollowRegistrationOrderIgnoringCase) {
  TLogClient client;
  EXPECT_EQ(client.LogRegTag("Default"), 1000);
  EXPECT_EQ(client.LogRegTag("TThreadEx"), 1001);
  EXPECT_EQ(client.LogRegTag("DEFAULT"), 1000);
  EXPECT_EQ(client.LogRegTag("tthreadex"), 1001);
  // The spelling registered first is the one kept.
  EXPECT_EQ(client.RegisteredTags(), QStringList({"Default", "TThreadEx"}));
  EXPECT_TRUE(client.Active());
  EXPECT_EQ(client.Frequency(), 1000000000);
}

TEST(LogClient, TagsFromManyThreadsGetOneIdEach) {
  TLogClient client;
  std::vector<std::thread> threads;
  // Sized before the threads start, so each writes an element of its own and no lock is needed for
  // the vector.
  std::vector<int32_t> ids(16);
  for (int i = 0; i < 16; ++i)
    threads.emplace_back([&, i] { ids[i] = client.LogRegTag(QString("Class%1").arg(i % 4)); });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(client.RegisteredTags().size(), 4);
  // Which name gets which id depends on the threads' timing, so ids are only compared with each
  // other. The sixteen threads share four names.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(ids[i], ids[i % 4]);
}

TEST(LogCollector, ObjectsRegisterTheirTagsThroughTheFacade) {
  // TObjectEx's hook reaches the collector once it is linked in.
  const int32_t id = TObjectEx::RegLogTag("LoggingTestClass");
  EXPECT_GE(id, cFirstRegisteredLogTag);
  EXPECT_EQ(TLogCollector::RegLogTag("loggingtestclass"), id);
  EXPECT_EQ(TLogCollector::Instance().QueuedMessages(), 0);  // nothing is ever queued
}

TEST(PipeRecord, LayoutAndTextLimits) {
  TNamedPipeObject object;
  object.ConnectID = 0x11223344;
  object.ThreadID = 0x55667788;
  object.Time = 0x0102030405060708LL;
  object.MessageType = TMessageType::mtAlert;
  object.Tag = 9999;
  object.LogMessage = "Hi";
  const QByteArray record = TPipeClient::BuildRecord(object);
  // 30 bytes come before the text, and each character takes two: 30 + 2 * 2 = 34.
  EXPECT_EQ(record.size(), 34);
  EXPECT_EQ(U32(record, 0), 34u);
  EXPECT_EQ(U32(record, 4), 0x11223344u);
  EXPECT_EQ(U32(record, 8), 0x55667788u);
  // The 64-bit time is stored with its low half first.
  EXPECT_EQ(U32(record, 12), 0x05060708u);
  EXPECT_EQ(U32(record, 16), 0x01020304u);
  EXPECT_EQ(static_cast<uint8_t>(record[20]), 6);
  EXPECT_EQ(static_cast<uint8_t>(record[21]), 0);
  EXPECT_EQ(U32(record, 22), 9999u);
  // Length counts characters, not bytes.
  EXPECT_EQ(U32(record, 26), 2u);
  EXPECT_EQ(record.mid(30), QByteArray("H\0i\0", 4));

  TNamedPipeObject longer;
  longer.LogMessage = QString(9000, QChar('x'));
  const QByteArray full = TPipeClient::BuildRecord(longer);
  EXPECT_EQ(longer.LogMessage.size(), 8096);  // the object keeps the cut text
  // 30 + 2 * 8096 = 16222, the longest record that is built.
  EXPECT_EQ(U32(full, 0), 16222u);
  EXPECT_EQ(full.size(), cPipeRecordSize);

  TNamedPipeObject zero;
  zero.LogMessage = QString("abcde") + QChar(0) + QString("fgh");
  const QByteArray cut = TPipeClient::BuildRecord(zero);
  // The text ends at the first zero character, so five characters remain and the record is 30 + 10
  // = 40 bytes.
  EXPECT_EQ(U32(cut, 26), 5u);
  EXPECT_EQ(U32(cut, 0), 40u);
}

TEST(PipeClient, ExchangesOneRecordWithTheServerOfTheUser) {
  QTemporaryDir dir;
  // Puts the socket into the temporary directory, away from that of a running log server.
  qmtest::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path());
  TPipeClient client("", "BV_LogServer_1");
  EXPECT_EQ(client.PipeName(), dir.path() + "/BV_LogServer_1");

  TNamedPipeObject message;
  message.LogMessage = "Tag=1000:Default";
  message.MessageType = TMessageType::mtCommand;
  EXPECT_EQ(client.SendMessage(message), "");  // no server

  {
    qmtest::OneShotSocketServer server(client.PipeName(), Reply("ok 42"));
    EXPECT_EQ(client.SendMessage(message), "ok 42");
    const QByteArray request = server.Request();
    EXPECT_EQ(request, TPipeClient::BuildRecord(message));
  }
  // A Unix socket cannot be bound to a path that exists, so the name is cleared for the second
  // server.
  QFile::remove(client.PipeName());
  {
    // A reply whose Length runs past its own end is refused, not read.
    qmtest::OneShotSocketServer server(client.PipeName(), Reply("short", 4000));
    // The record really has 40 bytes, while 4000 characters would need 8030.
    EXPECT_EQ(client.SendMessage(message), "");
  }
  // Another host, a missing server and a refused reply all give the same empty string.
  EXPECT_EQ(TPipeClient("otherhost", "BV_LogServer_1").SendMessage(message), "");
}
