// The logging facade: tag registration, the log pipe record and its client.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "foundation/debug.logging.h"
#include "foundation/debug.logging.pipes.client.h"

using namespace qm;

namespace {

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
  if (aLength >= 0)
    for (int i = 0; i < 4; ++i) record[26 + i] = static_cast<char>((aLength >> (8 * i)) & 0xFF);
  return record;
}

// A log server stand-in: answers one request with aReply.
class LogServer {
 public:
  LogServer(const QString& aPath, QByteArray aReply) : fReply(std::move(aReply)) {
    fFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray path = QFile::encodeName(aPath);
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    ::bind(fFd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::listen(fFd, 1);
    fThread = std::thread([this] {
      const int client = ::accept(fFd, nullptr, nullptr);
      if (client < 0) return;
      char buffer[cPipeRecordSize];
      int got = 0;
      while (got < 4 || got < static_cast<int>(U32(QByteArray(buffer, got), 0))) {
        const ssize_t n = ::recv(client, buffer + got, sizeof(buffer) - got, 0);
        if (n <= 0) break;
        got += static_cast<int>(n);
      }
      fRequest = QByteArray(buffer, got);
      ::send(client, fReply.constData(), static_cast<size_t>(fReply.size()), MSG_NOSIGNAL);
      ::close(client);
    });
  }
  ~LogServer() {
    ::shutdown(fFd, SHUT_RDWR);
    if (fThread.joinable()) fThread.join();
    ::close(fFd);
  }
  QByteArray TakeRequest() {
    fThread.join();
    return fRequest;
  }

 private:
  int fFd = -1;
  QByteArray fReply;
  QByteArray fRequest;
  std::thread fThread;
};

}  // namespace

TEST(LogClient, TagIdsFollowRegistrationOrderIgnoringCase) {
  TLogClient client;
  EXPECT_EQ(client.LogRegTag("Default"), 1000);
  EXPECT_EQ(client.LogRegTag("TThreadEx"), 1001);
  EXPECT_EQ(client.LogRegTag("DEFAULT"), 1000);
  EXPECT_EQ(client.LogRegTag("tthreadex"), 1001);
  EXPECT_EQ(client.RegisteredTags(), QStringList({"Default", "TThreadEx"}));
  EXPECT_TRUE(client.Active());
  EXPECT_EQ(client.Frequency(), 1000000000);
}

TEST(LogClient, TagsFromManyThreadsGetOneIdEach) {
  TLogClient client;
  std::vector<std::thread> threads;
  std::vector<int32_t> ids(16);
  for (int i = 0; i < 16; ++i)
    threads.emplace_back([&, i] { ids[i] = client.LogRegTag(QString("Class%1").arg(i % 4)); });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(client.RegisteredTags().size(), 4);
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
  EXPECT_EQ(record.size(), 34);
  EXPECT_EQ(U32(record, 0), 34u);
  EXPECT_EQ(U32(record, 4), 0x11223344u);
  EXPECT_EQ(U32(record, 8), 0x55667788u);
  EXPECT_EQ(U32(record, 12), 0x05060708u);
  EXPECT_EQ(U32(record, 16), 0x01020304u);
  EXPECT_EQ(static_cast<uint8_t>(record[20]), 6);
  EXPECT_EQ(static_cast<uint8_t>(record[21]), 0);
  EXPECT_EQ(U32(record, 22), 9999u);
  EXPECT_EQ(U32(record, 26), 2u);
  EXPECT_EQ(record.mid(30), QByteArray("H\0i\0", 4));

  TNamedPipeObject longer;
  longer.LogMessage = QString(9000, QChar('x'));
  const QByteArray full = TPipeClient::BuildRecord(longer);
  EXPECT_EQ(longer.LogMessage.size(), 8096);  // the object keeps the cut text
  EXPECT_EQ(U32(full, 0), 16222u);
  EXPECT_EQ(full.size(), cPipeRecordSize);

  TNamedPipeObject zero;
  zero.LogMessage = QString("abcde") + QChar(0) + QString("fgh");
  const QByteArray cut = TPipeClient::BuildRecord(zero);
  EXPECT_EQ(U32(cut, 26), 5u);
  EXPECT_EQ(U32(cut, 0), 40u);
}

TEST(PipeClient, ExchangesOneRecordWithTheServerOfTheUser) {
  QTemporaryDir dir;
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
  TPipeClient client("", "BV_LogServer_1");
  EXPECT_EQ(client.PipeName(), dir.path() + "/BV_LogServer_1");

  TNamedPipeObject message;
  message.LogMessage = "Tag=1000:Default";
  message.MessageType = TMessageType::mtCommand;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(client.SendMessage(message), "");  // no server
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1500));

  {
    LogServer server(client.PipeName(), Reply("ok 42"));
    EXPECT_EQ(client.SendMessage(message), "ok 42");
    const QByteArray request = server.TakeRequest();
    EXPECT_EQ(request, TPipeClient::BuildRecord(message));
  }
  QFile::remove(client.PipeName());
  {
    // A reply whose Length runs past its own end is refused, not read.
    LogServer server(client.PipeName(), Reply("short", 4000));
    EXPECT_EQ(client.SendMessage(message), "");
  }
  EXPECT_EQ(TPipeClient("otherhost", "BV_LogServer_1").SendMessage(message), "");
  qunsetenv("XDG_RUNTIME_DIR");
}
