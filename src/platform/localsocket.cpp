/*
 * Sends one request over a Unix domain socket and collects one length-prefixed reply.
 * LocalSocketTransact checks that the path is a socket, connects, confirms that the peer runs as
 * the same user, and only then sends. The socket is non-blocking, and poll does the waiting
 * whenever the kernel is not ready. Connecting has its own deadline, while sending and receiving
 * share a second one. Each failure returns false with an empty reply.
 */
#include "platform/localsocket.h"

#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/folders.h"

namespace qm::platform {

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as waiting forever.
int RemainingMs(Clock::time_point aDeadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(aDeadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

// After a signal the remaining time is computed anew, so interruptions do not extend the limit. A
// hang-up or error counts as ready, which leaves it to the caller's next socket call to report it.
bool WaitFor(int aFd, short aEvents, Clock::time_point aDeadline) {
  for (;;) {
    pollfd p{aFd, aEvents, 0};
    const int r = ::poll(&p, 1, RemainingMs(aDeadline));
    if (r > 0) return (p.revents & (aEvents | POLLHUP | POLLERR)) != 0;
    if (r == 0) return false;
    if (errno != EINTR) return false;
  }
}

struct TFd {
  int fd = -1;
  ~TFd() {
    if (fd >= 0) ::close(fd);
  }
};

// Connects within the time limit; a server that is not there answers at once.
bool Connect(TFd& aSocket, const QByteArray& aPath, Clock::time_point aDeadline) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The >= keeps one byte for the terminating zero, which the cleared structure already holds.
  if (aPath.size() >= static_cast<int>(sizeof(address.sun_path))) return false;
  std::memcpy(address.sun_path, aPath.constData(), static_cast<size_t>(aPath.size()));
  for (;;) {
    aSocket.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (aSocket.fd < 0) return false;
    if (::connect(aSocket.fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0) return true;
    if (errno == EINPROGRESS) {
      if (!WaitFor(aSocket.fd, POLLOUT, aDeadline)) return false;
      // Being writable only means the attempt has ended; SO_ERROR tells whether it succeeded.
      int error = 0;
      socklen_t length = sizeof(error);
      return ::getsockopt(aSocket.fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    const int error = errno;
    ::close(aSocket.fd);
    // Without this the destructor would close the same number again, which might belong to another
    // file by then.
    aSocket.fd = -1;
    // A full backlog is a busy server: try again until the limit.
    if (error != EAGAIN || RemainingMs(aDeadline) == 0) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The user id comes from the kernel, not from anything the server sends.
bool PeerIsUs(int aFd) {
  ucred credentials{};
  socklen_t length = sizeof(credentials);
  if (::getsockopt(aFd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  return credentials.uid == ::geteuid();
}

}  // namespace

QString LocalServerPath(const QString& aName) { return RuntimeDir() + QLatin1Char('/') + aName; }

bool LocalSocketTransact(const QString& aPath, const QByteArray& aRequest, const TLocalTransaction& aOptions,
                         QByteArray& aReply) {
  aReply.clear();
  // A reply needs at least its four length bytes, and the first recv writes that many into the
  // buffer.
  if (aOptions.maxReplySize < 4) return false;
  const QByteArray path = QFile::encodeName(aPath);
  struct stat st {};
  if (::stat(path.constData(), &st) != 0 || !S_ISSOCK(st.st_mode)) return false;
  TFd socket;
  if (!Connect(socket, path, Clock::now() + std::chrono::milliseconds(aOptions.connectTimeoutMs))) return false;
  if (!PeerIsUs(socket.fd)) return false;

  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(aOptions.ioTimeoutMs);
  int sent = 0;
  while (sent < aRequest.size()) {
    // MSG_NOSIGNAL turns a closed connection into an error; otherwise SIGPIPE could end the
    // process.
    const ssize_t n = ::send(socket.fd, aRequest.constData() + sent, static_cast<size_t>(aRequest.size() - sent),
                             MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<int>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN && WaitFor(socket.fd, POLLOUT, deadline)) continue;
    return false;
  }

  QByteArray reply(aOptions.maxReplySize, Qt::Uninitialized);
  int received = 0;
  // First just the prefix, then the whole reply with the prefix included.
  int expected = 4;
  while (received < expected) {
    const ssize_t n = ::recv(socket.fd, reply.data() + received, static_cast<size_t>(expected - received), 0);
    if (n > 0) {
      received += static_cast<int>(n);
      if (received >= 4 && expected == 4) {
        uint32_t size = 0;
        // The length is little-endian: bytes 10, 0, 0, 0 mean 10 in total, so six more are read.
        for (int i = 3; i >= 0; --i) size = (size << 8) | static_cast<uint8_t>(reply[i]);
        if (size < 4 || size > static_cast<uint32_t>(aOptions.maxReplySize)) return false;
        expected = static_cast<int>(size);
      }
      continue;
    }
    if (n == 0) return false;  // closed before the whole reply
    if (errno == EINTR) continue;
    if (errno == EAGAIN && WaitFor(socket.fd, POLLIN, deadline)) continue;
    return false;
  }
  reply.truncate(received);
  // The caller gets the four length bytes too.
  aReply = reply;
  return true;
}

}  // namespace qm::platform
