#include "app/programbody.h"

#include <QApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>
#include <QWidget>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "app/datamodule.resources.h"
#include "app/dm.media.h"
#include "app/globaldatamodule.h"
#include "app/threading.synchronisation.h"
#include "app/userinterface.install.h"
#include "document/globaldatamodulenon.h"
#include "foundation/applicationsettings.h"
#include "foundation/gui.applicationprogress.h"
#include "foundation/gui/dmunit.h"
#include "foundation/gui/forms.bvbase.h"
#include "foundation/gui/gui.errorreporthooks.h"
#include "foundation/gui/utils.dialogs.h"
#include "foundation/threading.threadex.h"
#include "foundation/utils.exceptionhandler.h"
#include "foundation/utils.garbagecollector.h"
#include "foundation/utils.initializer.h"
#include "outline/drawitdirect.h"
#include "platform/folders.h"

namespace qm {

namespace {

// Every event reaches the program's handlers through here: an exception one
// of them lets out is reported and the event loop goes on, since Qt cannot
// carry it (out of exec it would end the program with the user's work).
class TQuillmarkApplication final : public QApplication {
 public:
  using QApplication::QApplication;

  bool notify(QObject* aReceiver, QEvent* aEvent) override {
    try {
      return QApplication::notify(aReceiver, aEvent);
    } catch (...) {
      TExceptionHandler::HandleApplicationException(std::current_exception());
      return false;
    }
  }
};

// SIGTERM and SIGINT reach the event loop through a pipe and close the main
// window there, which shuts the program down in its usual order.
class TSignalCloser : public QObject {
 public:
  explicit TSignalCloser(QWidget* aWindow) : fWindow(aWindow) {
    if (::pipe2(sPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    fNotifier = new QSocketNotifier(sPipe[0], QSocketNotifier::Read, this);
    connect(fNotifier, &QSocketNotifier::activated, this, [this] {
      char buffer[16];
      while (::read(sPipe[0], buffer, sizeof(buffer)) > 0) {
      }
      if (fWindow) fWindow->close();
    });
    struct sigaction action {};
    action.sa_handler = &TSignalCloser::OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &fOldTerm);
    ::sigaction(SIGINT, &action, &fOldInt);
    fInstalled = true;
  }

  ~TSignalCloser() override {
    if (!fInstalled) return;
    ::sigaction(SIGTERM, &fOldTerm, nullptr);
    ::sigaction(SIGINT, &fOldInt, nullptr);
    delete fNotifier;
    ::close(sPipe[0]);
    ::close(sPipe[1]);
    sPipe[0] = sPipe[1] = -1;
  }

 private:
  static void OnSignal(int) {
    const int saved = errno;
    const char byte = 1;
    if (sPipe[1] >= 0) (void)!::write(sPipe[1], &byte, 1);
    errno = saved;
  }

  static inline int sPipe[2] = {-1, -1};
  QPointer<QWidget> fWindow;
  QSocketNotifier* fNotifier = nullptr;
  struct sigaction fOldTerm {};
  struct sigaction fOldInt {};
  bool fInstalled = false;
};

// Ends the event loop once the main window is closed (a close it refuses
// leaves it visible, so the loop goes on). The window hides only after its
// close handler returns, which may first run a save prompt's own loop: the
// check made on the close event itself comes too early then, so the hide
// that follows is checked too.
class TCloseWatcher : public QObject {
 public:
  explicit TCloseWatcher(QWidget* aWindow) : fWindow(aWindow) {
    aWindow->installEventFilter(this);
    connect(aWindow, &QObject::destroyed, this, [] { QCoreApplication::quit(); });
  }

 protected:
  bool eventFilter(QObject* aObject, QEvent* aEvent) override {
    if (aObject == fWindow && (aEvent->type() == QEvent::Close || aEvent->type() == QEvent::Hide)) {
      QPointer<QWidget> window = fWindow;
      QTimer::singleShot(0, this, [window] {
        if (!window || !window->isVisible()) QCoreApplication::quit();
      });
    }
    return false;
  }

 private:
  QPointer<QWidget> fWindow;
};

QStringList ShellArguments(int argc, char** argv) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

void FinalizeUnits() {
  try {
    TUnitInitializer::Finalize();
  } catch (...) {
    TExceptionHandler::HandleCurrentException();
  }
}

}  // namespace

int RunQuillmark(int& argc, char** argv, const TMainWindowFactory& aFactory, const TProgramOptions& aOptions) {
  const auto phase = [&aOptions](const QString& aPhase) {
    TExceptionHandler::StorePhase(aPhase);
    if (aOptions.OnPhase) aOptions.OnPhase(aPhase);
  };
  TExceptionHandler::InstallExceptionHooks();
  InstallUserInterface();
  phase(QStringLiteral("Initialize"));
  // The services started next read the settings (the upload consent among them).
  if (aOptions.UseSettingsFile) AppSettings().LoadFromFile();
  TUnitInitializer::Initialize();

  const QStringList arguments = ShellArguments(argc, argv);
  int exitCode = 0;
  std::unique_ptr<TNamedMutex> processMutex;
  std::unique_ptr<TMultiInstanceHandler> handler;
  std::unique_ptr<QApplication> ownApplication;
  std::unique_ptr<TdmMedia> media;
  std::unique_ptr<TResourceModule> resources;
  std::unique_ptr<TdmGlobalNon> globalNon;
  std::unique_ptr<TdmGlobal> global;
  std::unique_ptr<QWidget> window;
  bool iconsMade = false;
  bool quitOnLastWindow = true;
  try {
    TMultiInstanceOptions instanceOptions = aOptions.Instance;
    if (instanceOptions.Folder.isEmpty()) instanceOptions.Folder = platform::RuntimeDir() + QStringLiteral("/quillmark");
    if (platform::EnsurePrivateFolder(instanceOptions.Folder))
      processMutex = std::make_unique<TNamedMutex>(
          instanceOptions.Folder + QLatin1Char('/') + QLatin1String(cProcessMutexName) + QStringLiteral(".lock"),
          QString::fromLatin1(cProcessMutexName));
    handler = std::make_unique<TMultiInstanceHandler>(QString::fromLatin1(cMainWindowId), instanceOptions);
    bool goOn = true;
    if (!arguments.isEmpty() && !handler->PrimaryInstance()) goOn = !handler->SendArgsToPrimaryInstance(arguments);

    if (goOn) {
      if (!QCoreApplication::instance()) ownApplication = std::make_unique<TQuillmarkApplication>(argc, argv);
      QGuiApplication::setApplicationDisplayName(QStringLiteral("Brightvale Quillmark"));
      QFont font;
      SetScreenMessageFont(font);
      QApplication::setFont(font);
      InstallErrorReportGuiHooks();
      const QString problem = AppSettings().TakeLoadProblem();
      if (!problem.isEmpty())
        LocalizedMessageDlg(problem, TMsgDlgType::mtWarning, Buttons({TMsgDlgBtn::mbOK}), 0);

      NameCurrentThread(QStringLiteral("QuillmarkMain"));
      media = std::make_unique<TdmMedia>(aOptions.Modifiers);
      resources = std::make_unique<TResourceModule>();
      SetResourceModule(resources.get());
      globalNon = std::make_unique<TdmGlobalNon>();
      globalNon->InitFontData();
      global = std::make_unique<TdmGlobal>();
      WarmUpDrawing();
      dm();
      iconsMade = true;

      TStartupContext context{arguments, media.get(), global.get()};
      TMainWindowParts parts = aFactory(context);
      window = std::move(parts.Window);
      if (window) {
        phase(QStringLiteral("Running"));
        TApplicationProgressManager::AddListener(global.get());
        handler->SetMainWindow(window.get(), parts.ProcessArguments);
        if (!window->isVisible()) window->show();
        quitOnLastWindow = QGuiApplication::quitOnLastWindowClosed();
        QGuiApplication::setQuitOnLastWindowClosed(false);
        TSignalCloser closer(window.get());
        TCloseWatcher watcher(window.get());
        exitCode = QCoreApplication::exec();
        QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindow);
      }
    }
  } catch (...) {
    TExceptionHandler::HandleCurrentException();
    exitCode = 1;
  }

  // Shut-down: whatever happened above, in this order.
  handler.reset();
  processMutex.reset();
  if (!window) FinalizeUnits();
  phase(QStringLiteral("Done"));
  if (window) {
    phase(QStringLiteral("Stopping"));
    TApplicationProgressManager::RemoveListener(global.get());
    window.reset();
    // What the closed fonts handed to the deferred freeing is freed now:
    // nothing may still be freed in the background once the finalizers run.
    TGarbageCollector::SetActive(false);
    if (aOptions.UseSettingsFile) AppSettings().SaveToFile();
    phase(QStringLiteral("Stopped"));
    FinalizeUnits();
  }
  global.reset();
  globalNon.reset();
  SetResourceModule(nullptr);
  resources.reset();
  media.reset();
  if (iconsMade) FreeDM();
  ownApplication.reset();
  return exitCode;
}

}  // namespace qm
