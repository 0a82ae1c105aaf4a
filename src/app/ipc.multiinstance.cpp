/*
 * Lets one process per user and id act as the primary, while later starts hand it their
 * command-line arguments and learn whether they were taken. A lock file decides who is primary,
 * and the primary listens on a local socket in the same folder. A message is a length prefix
 * followed by a serialised argument list, and the answer is a length prefix and one byte. The
 * server starts only in SetMainWindow, so the window and handler are in place before connections
 * are served. An instance that is not primary keeps trying for the lock and starts its own server
 * once it gets it.
 */
#include "app/ipc.multiinstance.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QIODevice>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <QWidget>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/folders.h"
#include "platform/localsocket.h"

namespace qm {

namespace {

constexpr quint32 cHandOffMagic = 0x514D484Fu;  // "QMHO"
constexpr quint16 cHandOffVersion = 1;
// Upper limit in bytes for a received message, its 4-byte prefix included.
constexpr int cHandOffMaxSize = 1 << 20;
constexpr int cReceiveTimeoutMs = 5000;

// Overwrites the first four bytes, lowest byte first, so 300 becomes 2C 01 00 00 on every machine.
// The array must already hold them.
void PutSize(QByteArray& aTarget, quint32 aSize) {
  for (int i = 0; i < 4; ++i) aTarget[i] = static_cast<char>((aSize >> (8 * i)) & 0xFF);
}

quint32 GetSize(const QByteArray& aSource) {
  quint32 size = 0;
  // Going through uint8_t stops a byte of 0x80 or more from being sign-extended into the higher
  // bits.
  for (int i = 3; i >= 0; --i) size = (size << 8) | static_cast<uint8_t>(aSource[i]);
  return size;
}

// A sender that gave up (its time-outs passed while this process was
// stopped or busy) has closed its end: its items are not taken, since it
// opens them itself.
bool PeerGone(QLocalSocket* aSocket) {
  if (aSocket->state() != QLocalSocket::ConnectedState) return true;
  // The zero time-out asks for the present state without waiting. POLLRDHUP reports a closed
  // sending end even while its data is still unread.
  pollfd p{static_cast<int>(aSocket->socketDescriptor()), POLLRDHUP, 0};
  if (::poll(&p, 1, 0) < 0) return true;
  return (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

// Compares the user id the kernel recorded for the peer with our own effective one. A failed query
// counts as a stranger.
bool PeerIsUs(QLocalSocket* aSocket) {
  ucred credentials{};
  socklen_t length = sizeof(credentials);
  const int fd = static_cast<int>(aSocket->socketDescriptor());
  if (fd < 0 || ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  return credentials.uid == ::geteuid();
}

}  // namespace

QByteArray EncodeHandOff(const QStringList& aArguments) {
  // Reserves the prefix, which Append then leaves in place. The size counts the prefix too: an
  // empty list gives 4 + 4 + 2 + 4 = 14 bytes.
  QByteArray message(4, '\0');
  {
    QDataStream stream(&message, QIODevice::WriteOnly | QIODevice::Append);
    stream.setVersion(QDataStream::Qt_6_0);
    stream << cHandOffMagic << cHandOffVersion << aArguments;
  }
  PutSize(message, static_cast<quint32>(message.size()));
  return message;
}

bool DecodeHandOff(const QByteArray& aMessage, QStringList& aArguments) {
  // The output is emptied first and filled only after every check, so a failed decode never leaves
  // part of a list.
  aArguments.clear();
  if (aMessage.size() < 4 || GetSize(aMessage) != static_cast<quint32>(aMessage.size())) return false;
  QDataStream stream(aMessage.mid(4));
  stream.setVersion(QDataStream::Qt_6_0);
  quint32 magic = 0;
  quint16 version = 0;
  stream >> magic >> version;
  if (stream.status() != QDataStream::Ok || magic != cHandOffMagic || version != cHandOffVersion) return false;
  QStringList items;
  stream >> items;
  // Bytes left over after the list make the message invalid.
  if (stream.status() != QDataStream::Ok || !stream.atEnd()) return false;
  aArguments = items;
  return true;
}

TMultiInstanceHandler::TMultiInstanceHandler(const QString& aUniqueId, TMultiInstanceOptions aOptions)
    : fUniqueId(aUniqueId), fOptions(std::move(aOptions)) {
  fFolder = fOptions.Folder.isEmpty() ? platform::RuntimeDir() + QStringLiteral("/quillmark") : fOptions.Folder;
  if (!platform::EnsurePrivateFolder(fFolder)) {
    // A folder we cannot trust is never used: this instance runs on its own.
    fPrimaryInstance = true;
    // fMutex stays null here, and the other methods take that as the sign to neither send, listen
    // nor try for the lock.
    return;
  }
  fMutex = std::make_unique<TNamedMutex>(LockPath(), QStringLiteral("Global\\") + fUniqueId);
  fPrimaryInstance = fMutex->FirstInstance();
}

TMultiInstanceHandler::~TMultiInstanceHandler() {
  if (fServer) fServer->close();
}

QString TMultiInstanceHandler::ServerPath() const { return fFolder + QLatin1Char('/') + fUniqueId + ".socket"; }
QString TMultiInstanceHandler::LockPath() const { return fFolder + QLatin1Char('/') + fUniqueId + ".lock"; }

bool TMultiInstanceHandler::Listening() const { return fServer && fServer->isListening(); }

qintptr TMultiInstanceHandler::ServerDescriptor() const { return Listening() ? fServer->socketDescriptor() : -1; }

bool TMultiInstanceHandler::SendArgsToPrimaryInstance(const QStringList& aArguments) {
  TObjectEx::LogMessage(QStringLiteral("SendArgsToPrimaryInstance"));
  if (!fMutex || fPrimaryInstance || aArguments.isEmpty()) return false;
  platform::TLocalTransaction options;
  options.connectTimeoutMs = fOptions.ConnectTimeoutMs;
  options.ioTimeoutMs = fOptions.DeliverTimeoutMs;
  options.maxReplySize = 16;
  // The primary holds the lock but listens only once its window is made: a
  // second start during its start-up waits for the server (up to the connect
  // time-out) instead of opening a window of its own.
  const QByteArray server = QFile::encodeName(ServerPath());
  QElapsedTimer waited;
  waited.start();
  struct stat st {};
  // Looks every 20 ms and blocks the calling thread meanwhile. When time runs out the transaction
  // is still attempted, and its failure returns false.
  while ((::stat(server.constData(), &st) != 0 || !S_ISSOCK(st.st_mode)) && waited.elapsed() < fOptions.ConnectTimeoutMs)
    QThread::msleep(20);
  QByteArray reply;
  if (!platform::LocalSocketTransact(ServerPath(), EncodeHandOff(aArguments), options, reply)) return false;
  // Only an explicit 1 after the prefix means the arguments were taken; a refusal also returns
  // false.
  return reply.size() == 5 && reply[4] == 1;
}

void TMultiInstanceHandler::SetMainWindow(QWidget* aWindow, TArgumentsHandler aHandler) {
  fWindow = aWindow;
  // Stored before the server can start, since OnReadyRead refuses a hand-off that finds no
  // handler.
  fHandler = std::move(aHandler);
  if (!fMutex) return;
  if (fPrimaryInstance) {
    StartServer();
    return;
  }
  fTakeOverTimer = new QTimer(this);
  connect(fTakeOverTimer, &QTimer::timeout, this, &TMultiInstanceHandler::TryBecomePrimary);
  fTakeOverTimer->start(fOptions.TakeOverIntervalMs);
}

void TMultiInstanceHandler::TryBecomePrimary() {
  if (!fMutex->TryTakeOver()) return;
  fTakeOverTimer->stop();
  fPrimaryInstance = true;
  StartServer();
}

void TMultiInstanceHandler::StartServer() {
  if (fServer) return;
  fServer = new QLocalServer(this);
  // Has to precede listen, which creates the socket with these access rights.
  fServer->setSocketOptions(QLocalServer::UserAccessOption);
  // We hold the lock: a socket left there belongs to a primary that died.
  QLocalServer::removeServer(ServerPath());
  if (!fServer->listen(ServerPath())) {
    TObjectEx::LogError(QStringLiteral("Cannot listen for other instances: ") + fServer->errorString());
    return;
  }
  connect(fServer, &QLocalServer::newConnection, this, &TMultiInstanceHandler::OnNewConnection);
}

void TMultiInstanceHandler::OnNewConnection() {
  // One signal may stand for several waiting connections, so the queue is emptied.
  while (QLocalSocket* socket = fServer->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!PeerIsUs(socket)) {
      socket->abort();
      continue;
    }
    // A peer that never finishes its message is dropped.
    QTimer::singleShot(cReceiveTimeoutMs, socket, [socket] { socket->abort(); });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
    // Data that came before the connect above may raise no further readyRead, so it is handled
    // now.
    if (socket->bytesAvailable() > 0) OnReadyRead(socket);
  }
}

void TMultiInstanceHandler::OnReadyRead(QLocalSocket* aSocket) {
  if (aSocket->property("qmDone").toBool()) return;
  if (aSocket->bytesAvailable() < 4) return;
  // Peeking leaves the prefix in the buffer, so each later call can test the size again until the
  // whole message has arrived.
  const QByteArray head = aSocket->peek(4);
  const quint32 size = GetSize(head);
  if (size < 4 || size > static_cast<quint32>(cHandOffMaxSize)) {
    aSocket->abort();
    return;
  }
  if (aSocket->bytesAvailable() < static_cast<qint64>(size)) return;
  // Set before the handler runs, so that more data or a nested event loop cannot process the same
  // socket twice.
  aSocket->setProperty("qmDone", true);
  const QByteArray message = aSocket->read(size);
  QStringList arguments;
  bool accepted = false;
  // The peer is checked last, right before the handler, to keep short the time in which it could
  // give up unnoticed.
  if (DecodeHandOff(message, arguments) && fPrimaryInstance && fHandler && !PeerGone(aSocket)) {
    TObjectEx::LogMessage(QStringLiteral("Processing hand-off"));
    accepted = fHandler(arguments, TCommandLineArgsSource::casOtherInstance);
  }
  QByteArray reply(5, '\0');
  PutSize(reply, 5);
  reply[4] = accepted ? 1 : 0;
  aSocket->write(reply);
  aSocket->flush();
  // Closes only after pending reply bytes are written; the disconnected signal then deletes the
  // socket.
  aSocket->disconnectFromServer();
  if (accepted) RaiseWindow();
}

void TMultiInstanceHandler::RaiseWindow() {
  if (!fWindow) return;
  // A plain show would leave a minimised window minimised.
  if (fWindow->isMinimized())
    fWindow->showNormal();
  else
    fWindow->show();
  fWindow->raise();
  fWindow->activateWindow();
}

}  // namespace qm
