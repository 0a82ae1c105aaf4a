#pragma once
// One primary instance per user, and the hand-off of a later instance's
// arguments to it. The instance lock (a TNamedMutex) and the hand-off server
// (a QLocalServer) live at full paths in a private 0700 folder under the
// user's runtime folder, never under a bare name. The message is a versioned
// QDataStream of the argument list; the answer says whether it was taken.
//
// The receiver only queues: it hands the items to its callback and, when the
// callback accepted them, brings its window to the front. The sender never
// blocks without limit: it gives up after its connect and deliver time-outs.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "app/threading.synchronisation.h"

class QLocalServer;
class QLocalSocket;
class QTimer;
class QWidget;

namespace qm {

// Where a list of command-line arguments came from.
enum class TCommandLineArgsSource : uint8_t { casUnknown, casShell, casOtherInstance, casInternal };

struct TMultiInstanceOptions {
  // The folder of the lock and the server; empty: "<runtime folder>/quillmark".
  QString Folder;
  int ConnectTimeoutMs = 2000;
  int DeliverTimeoutMs = 5000;
  // How often an instance that is not primary looks whether the primary left.
  int TakeOverIntervalMs = 2000;
};

// The hand-off message: magic, version, the items.
QByteArray EncodeHandOff(const QStringList& aArguments);
// False for anything that is not a complete message of a known version.
bool DecodeHandOff(const QByteArray& aMessage, QStringList& aArguments);

class TMultiInstanceHandler : public QObject {
  Q_OBJECT

 public:
  // Answers whether the items were taken (queued).
  using TArgumentsHandler = std::function<bool(const QStringList& aArguments, TCommandLineArgsSource aSource)>;

  explicit TMultiInstanceHandler(const QString& aUniqueId, TMultiInstanceOptions aOptions = {});
  ~TMultiInstanceHandler() override;

  bool PrimaryInstance() const { return fPrimaryInstance; }
  const QString& UniqueId() const { return fUniqueId; }
  const QString& Folder() const { return fFolder; }
  QString ServerPath() const;
  QString LockPath() const;

  // Hands aArguments to the primary instance; true when it took them.
  bool SendArgsToPrimaryInstance(const QStringList& aArguments);

  // Listens for other instances (when primary, or once the primary left)
  // and raises aWindow when handed-over items were taken.
  void SetMainWindow(QWidget* aWindow, TArgumentsHandler aHandler);
  bool Listening() const;
  // The listening socket's descriptor, -1 when not listening.
  qintptr ServerDescriptor() const;

 private:
  void StartServer();
  void OnNewConnection();
  void OnReadyRead(QLocalSocket* aSocket);
  void TryBecomePrimary();
  void RaiseWindow();

  QString fUniqueId;
  TMultiInstanceOptions fOptions;
  QString fFolder;
  std::unique_ptr<TNamedMutex> fMutex;
  bool fPrimaryInstance = false;
  QPointer<QWidget> fWindow;
  TArgumentsHandler fHandler;
  QLocalServer* fServer = nullptr;
  QTimer* fTakeOverTimer = nullptr;
};

}  // namespace qm
