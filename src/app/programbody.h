#pragma once
// The program body: the fixed order between process start and exit. It
// records the breadcrumbs, runs the unit initializers, decides through the
// instance handler whether this process hands its arguments to the primary
// instance or starts the user interface, creates the start-up modules and the
// main window, runs the event loop, and shuts everything down in order, with
// the finalizers run exactly once. SIGTERM and SIGINT close the main window,
// as closing it by hand does.
//
// The executable passes the factory of its main window; tests pass their own.
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "app/ipc.multiinstance.h"

class QWidget;

namespace qm {

class TdmGlobal;
class TdmMedia;

// What the main window needs from start-up.
struct TStartupContext {
  // The shell arguments (without the program itself).
  QStringList Arguments;
  TdmMedia* Media = nullptr;
  TdmGlobal* Global = nullptr;
};

// The main window and what takes arguments handed over by later instances
// (it queues them; true when taken).
struct TMainWindowParts {
  std::unique_ptr<QWidget> Window;
  TMultiInstanceHandler::TArgumentsHandler ProcessArguments;
};

using TMainWindowFactory = std::function<TMainWindowParts(const TStartupContext& aContext)>;

struct TProgramOptions {
  TMultiInstanceOptions Instance;
  // Told every breadcrumb as it is recorded (tests follow the order).
  std::function<void(const QString& aPhase)> OnPhase;
  // Answers the keys held at start (tests); empty: the keyboard's.
  std::function<Qt::KeyboardModifiers()> Modifiers;
  // Load and save "settings.json" (tests of other parts may turn it off).
  bool UseSettingsFile = true;
};

// The main window's id, also the name of the instance lock and server.
constexpr const char* cMainWindowId = "TMainFormQuillmark";
// The lock the process holds while it runs.
constexpr const char* cProcessMutexName = "BVQuillmark16";

// Runs the program; answers the process's exit code. Creates the
// application object unless one exists.
int RunQuillmark(int& argc, char** argv, const TMainWindowFactory& aFactory, const TProgramOptions& aOptions = {});

}  // namespace qm
