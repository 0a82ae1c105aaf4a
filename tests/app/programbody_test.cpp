// The program body run in this process with a small test window.
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "outline/glyphlayers.h"
#include "overview/fontwindow.h"

#include "app/globaldatamodule.h"
#include "app/mainform.h"
#include "app/programbody.h"
#include "apptest.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/utils.garbagecollector.h"
#include "foundation/utils.initializer.h"
#include "platform/widgets/messagedialog.h"

#include <signal.h>

namespace qm {
namespace {

using namespace qmtest;

// Unit events and, in the first test, phase names go into this one list, so their order relative
// to each other can be checked. A phase entry carries ieRegister as a filler, because the unit
// itself never records that event.
std::vector<std::pair<QString, TInitializerEvent>> gUnitEvents;
// Starts as true, the opposite of what the first test stores, so a false afterwards must have been
// read during the run.
bool gWelcomeSettingAtStart = true;

// The function is its own unit: called with ieRegister it enters itself in the initializer's list,
// and the other events then come back to it from the run. The tests make that first call by hand
// right after ResetForTesting, which would otherwise leave the list without it.
void RecordingUnit(TInitializerEvent aEvent) {
  if (aEvent == TInitializerEvent::ieRegister) {
    TUnitInitializer::Register(&RecordingUnit, 5);
    return;
  }
  gUnitEvents.emplace_back(QStringLiteral("unit"), aEvent);
  // Reading the setting at this moment shows that the stored settings are already loaded when the
  // units are initialized.
  if (aEvent == TInitializerEvent::ieInitialize) gWelcomeSettingAtStart = AppSettings().OnStartupShowWelcome;
}

TEST(ProgramBodyTest, OneRunLeavesItsBreadcrumbsInOrderAndFinalizesOnce) {
  // Only this test's unit takes part: the program's own services are tested on their own.
  TUnitInitializer::ResetForTesting();
  RecordingUnit(TInitializerEvent::ieRegister);
  gUnitEvents.clear();
  // The services find the stored settings when they start.
  {
    // A separate settings object is written to disk, and AppSettings() is left as it is. The unit
    // can then see false only if the run loads the file.
    TAppSettings stored;
    stored.OnStartupShowWelcome = false;
    ASSERT_TRUE(stored.SaveToFile());
  }
  QTemporaryDir root;
  TProgramOptions options;
  // A folder of the test's own keeps the run from meeting another instance and handing its
  // arguments over instead of opening a window.
  options.Instance.Folder = root.filePath(QStringLiteral("instances"));
  // A fixed answer of no keys, so that a Shift or Ctrl held on the real keyboard cannot change how
  // the run starts.
  options.Modifiers = [] { return Qt::KeyboardModifiers(); };
  QStringList phases;
  options.OnPhase = [&phases](const QString& aPhase) {
    phases << aPhase;
    gUnitEvents.emplace_back(aPhase, TInitializerEvent::ieRegister);
  };
  QStringList seenArguments;
  TdmGlobal* seenGlobal = nullptr;
  // RunQuillmark takes argv as writable char pointers, so the text is kept in byte arrays that
  // outlive the call. The list ends with a null pointer that argc does not count: argc is 2, the
  // array has three entries.
  QString argument0 = QStringLiteral("quillmark"), argument1 = QStringLiteral("/tmp/a b.ttf");
  QByteArray a0 = argument0.toLocal8Bit(), a1 = argument1.toLocal8Bit();
  char* argv[] = {a0.data(), a1.data(), nullptr};
  int argc = 2;
  const int code = RunQuillmark(argc, argv, [&](const TStartupContext& aContext) {
    seenArguments = aContext.Arguments;
    seenGlobal = aContext.Global;
    EXPECT_EQ(phases, QStringList{QStringLiteral("Initialize")}) << "the window comes before \"Running\"";
    TMainWindowParts parts;
    auto* window = new QLabel(QStringLiteral("test window"));
    parts.Window.reset(window);
    // A zero timer fires only once the event loop runs, so the window closes after "Running", and
    // closing it ends the loop. With the window as context, the timer cannot fire on a deleted
    // window.
    QTimer::singleShot(0, window, [window] { window->close(); });
    return parts;
  }, options);
  EXPECT_EQ(code, 0);
  EXPECT_FALSE(gWelcomeSettingAtStart);
  // The run left the loaded false in the shared settings; later tests in this process should not
  // inherit it.
  AppSettings().OnStartupShowWelcome = true;
  EXPECT_EQ(seenArguments, QStringList{argument1});
  // The pointer is only compared with null and never followed, because the run it came from is
  // over.
  ASSERT_NE(seenGlobal, nullptr);
  EXPECT_EQ(phases, (QStringList{QStringLiteral("Initialize"), QStringLiteral("Running"), QStringLiteral("Done"),
                                 QStringLiteral("Stopping"), QStringLiteral("Stopped")}));
  // The unit's initialize comes after "Initialize", its one finalize after "Stopped".
  std::vector<QString> order;
  // Phase names stay as they are. Of the unit's events, ieInitialize becomes "init" and every
  // other one "final", so an extra or misplaced event changes the list and fails the comparison.
  for (const auto& [name, event] : gUnitEvents)
    order.push_back(name == QLatin1String("unit") ? (event == TInitializerEvent::ieInitialize ? "init" : "final") : name);
  EXPECT_EQ(order, (std::vector<QString>{"Initialize", "init", "Running", "Done", "Stopping", "Stopped", "final"}));
  TUnitInitializer::ResetForTesting();
}

// What the closed window handed to the deferred freeing is freed before
// "Stopped": no object is still being freed in the background once the
// finalizers run.
TEST(ProgramBodyTest, TheDeferredFreeingEndsBeforeTheFinalizers) {
  TUnitInitializer::ResetForTesting();
  // The destructor sleeps 50 ms before it sets the flag. A run that went on without waiting for
  // the collector would reach "Stopped" while the flag is still false.
  struct TSlowToFree {
    std::atomic<bool>* Freed;
    ~TSlowToFree() {
      QThread::msleep(50);
      Freed->store(true);
    }
  };
  // The window leaves a slow object to the collector as it goes.
  class TWindow : public QLabel {
   public:
    explicit TWindow(std::atomic<bool>& aFreed) : QLabel(QStringLiteral("test window")), fFreed(aFreed) {}
    // The object is handed over only when the window is destroyed, which is late in the run and
    // leaves the collector little time to finish by chance.
    ~TWindow() override { TGarbageCollector::Collect(new TSlowToFree{&fFreed}); }

   private:
    std::atomic<bool>& fFreed;
  };
  std::atomic<bool> freed{false};
  // Both flags start with the value that fails, so the test cannot pass if the "Stopped" phase
  // never comes.
  bool freedAtStopped = false;
  bool activeAtStopped = true;
  QTemporaryDir root;
  TProgramOptions options;
  options.Instance.Folder = root.filePath(QStringLiteral("instances"));
  options.Modifiers = [] { return Qt::KeyboardModifiers(); };
  options.OnPhase = [&](const QString& aPhase) {
    if (aPhase != QLatin1String("Stopped")) return;
    // The flags are taken inside the phase callback. Looked at after RunQuillmark returned, they
    // could not tell whether the freeing ended before or after the finalizers.
    freedAtStopped = freed.load();
    activeAtStopped = TGarbageCollector::Instance().Active();
  };
  QByteArray program = QByteArrayLiteral("quillmark");
  char* argv[] = {program.data(), nullptr};
  int argc = 1;
  const int code = RunQuillmark(argc, argv, [&](const TStartupContext&) {
    TMainWindowParts parts;
    auto* window = new TWindow(freed);
    parts.Window.reset(window);
    QTimer::singleShot(0, window, [window] { window->close(); });
    return parts;
  }, options);
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(freedAtStopped);
  EXPECT_FALSE(activeAtStopped);
  // The run leaves the collector switched off for the whole process, so it is switched on again
  // for the tests that follow.
  TGarbageCollector::SetActive(true);
  TUnitInitializer::ResetForTesting();
}

TEST(ProgramBodyTest, AHandedOffRunShowsNoWindowAndFinalizesOnce) {
  // The primary is another process on the same runtime folder.
  QTemporaryDir root;
  const QString runtime = root.filePath(QStringLiteral("runtime"));
  ASSERT_TRUE(QDir().mkpath(runtime));
  // XDG_RUNTIME_DIR has to be a folder that only its owner can enter, hence the rights are set
  // explicitly and not left to the umask.
  QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QString result = root.filePath(QStringLiteral("primary.txt"));
  QProcess primary;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Only the child gets this variable. The run in this process is pointed at the same place
  // through its options further down.
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
  primary.setProcessEnvironment(environment);
  primary.start(QStringLiteral(QM_APP_PROBE), {QStringLiteral("instance"), result});
  ASSERT_TRUE(primary.waitForReadyRead(60000));
  // The probe says "window" from a zero timer, so its event loop is running by now and it can
  // answer another instance.
  ASSERT_TRUE(primary.readAll().contains("window"));

  TUnitInitializer::ResetForTesting();
  RecordingUnit(TInitializerEvent::ieRegister);
  gUnitEvents.clear();
  TProgramOptions options;
  // Both sides must meet in one folder: this is the one the primary uses below its
  // XDG_RUNTIME_DIR. With a different folder this run would become a primary itself and call the
  // factory.
  options.Instance.Folder = runtime + QStringLiteral("/quillmark");
  QStringList phases;
  options.OnPhase = [&phases](const QString& aPhase) { phases << aPhase; };
  bool factoryCalled = false;
  QByteArray a0("quillmark"), a1("/tmp/My Fonts/a b.ttf");
  char* argv[] = {a0.data(), a1.data(), nullptr};
  int argc = 2;
  EXPECT_EQ(RunQuillmark(argc, argv, [&](const TStartupContext&) {
    factoryCalled = true;
    return TMainWindowParts{};
  }, options), 0);
  EXPECT_FALSE(factoryCalled);
  // A run that hands its arguments over goes from "Initialize" straight to "Done"; the phases
  // around a window of its own do not occur.
  EXPECT_EQ(phases, (QStringList{QStringLiteral("Initialize"), QStringLiteral("Done")}));
  std::vector<TInitializerEvent> events;
  for (const auto& [name, event] : gUnitEvents) events.push_back(event);
  EXPECT_EQ(events, (std::vector<TInitializerEvent>{TInitializerEvent::ieInitialize, TInitializerEvent::ieFinalize}));
  TUnitInitializer::ResetForTesting();

  // The primary writes its line in its own time, perhaps after the run here has returned, so the
  // file is polled for up to 20 seconds. The 2 is the argument source as a number, and the
  // brackets show that the path with spaces arrived as one item.
  ASSERT_TRUE(WaitUntil([&] {
    QFile file(result);
    return file.open(QIODevice::ReadOnly) && file.readAll().contains("received 2 [/tmp/My Fonts/a b.ttf]");
  }, 20000));
  // terminate sends SIGTERM. The exit code 0 shows that the primary ended through its event loop
  // and was not simply killed by the signal.
  primary.terminate();
  EXPECT_TRUE(primary.waitForFinished(30000));
  EXPECT_EQ(primary.exitCode(), 0);
}

TEST(ProgramBodyTest, SettingsThatCannotBeReadAreToldOnce) {
  TUnitInitializer::ResetForTesting();
  QTemporaryDir root;
  // A damaged settings file: moved aside and told once.
  QFile settings(TBaseAppSettings::DefaultFileName());
  // The settings folder may not exist yet when this test runs alone, and opening a file does not
  // create its folder.
  QDir().mkpath(QFileInfo(settings).path());
  ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
  settings.write("{ not json");
  // Closed before the run starts, so the damaged text is on disk and no longer in this object's
  // buffer.
  settings.close();
  QStringList told;
  // The hook stands in for the message box, which would wait for a click, and keeps each message
  // so they can be counted.
  SetMessageDialogHook([&told](const TMessageDialogRequest& aRequest) {
    told << aRequest.Message;
    return TModalResult::mrOk;
  });
  TProgramOptions options;
  options.Instance.Folder = root.filePath(QStringLiteral("instances"));
  options.Modifiers = [] { return Qt::KeyboardModifiers(); };
  QByteArray a0("quillmark");
  char* argv[] = {a0.data(), nullptr};
  int argc = 1;
  RunQuillmark(argc, argv, [](const TStartupContext&) {
    TMainWindowParts parts;
    auto* window = new QLabel();
    parts.Window.reset(window);
    QTimer::singleShot(0, window, [window] { window->close(); });
    return parts;
  }, options);
  // The first hook refers to the local list, which dies with this test, so it is replaced by one
  // that holds no reference and still answers OK.
  SetMessageDialogHook([](const TMessageDialogRequest&) { return TModalResult::mrOk; });
  ASSERT_EQ(told.size(), 1);
  EXPECT_FALSE(told[0].isEmpty());
  EXPECT_TRUE(QFile::exists(TBaseAppSettings::DefaultFileName())) << "saved again at the end";
  TUnitInitializer::ResetForTesting();
}

// A handler that throws inside the event loop: the error is shown and the
// program runs on to its usual end (before, the exception left the event loop
// and ended the program, unsaved work and all).
TEST(ProgramBodyTest, AnExceptionFromAnEventHandlerIsShownAndTheProgramRunsOn) {
  // The run happens in the probe process: an exception that escaped the event loop would otherwise
  // take the whole test program down with it.
  QTemporaryDir root;
  const QString runtime = root.filePath(QStringLiteral("runtime"));
  ASSERT_TRUE(QDir().mkpath(runtime));
  QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  const QString result = root.filePath(QStringLiteral("result.txt"));
  QProcess probe;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
  probe.setProcessEnvironment(environment);
  probe.start(QStringLiteral(QM_APP_PROBE), {QStringLiteral("throwing"), result});
  ASSERT_TRUE(probe.waitForFinished(60000));
  // A process ended by an uncaught exception aborts and counts as CrashExit, which this check
  // tells apart from an ordinary exit.
  EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
  QFile file(result);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  // The probe throws from a zero timer and writes "ran on" from a 100 ms timer. The exact text
  // therefore shows one error, reported first, and a loop still alive afterwards.
  EXPECT_EQ(file.readAll(), QByteArray("error a handler failed\nran on\n"));
}


// A window whose close asks to save in a modal prompt of its own loop, as a
// modified font does; each close takes the next answer.
class TPromptingWindow : public QLabel {
 public:
  // There must be one answer for each expected close. One prompt too many makes at() in closeEvent
  // throw and does not repeat an old answer.
  explicit TPromptingWindow(std::vector<QMessageBox::StandardButton> aAnswers) : fAnswers(std::move(aAnswers)) {}
  int Prompts = 0;

 protected:
  void closeEvent(QCloseEvent* aEvent) override {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Quillmark"), QStringLiteral("Save changes?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, this);
    const QMessageBox::StandardButton answer = fAnswers.at(static_cast<size_t>(Prompts++));
    // Set before exec, the timer fires inside the box's own loop and clicks the button there. The
    // box outlives it, since exec returns only after the click.
    QTimer::singleShot(0, &box, [&box, answer] { box.button(answer)->click(); });
    // Yes and No both let the window close, and nothing is really saved; only Cancel keeps it
    // open.
    if (box.exec() == QMessageBox::Cancel)
      aEvent->ignore();
    else
      aEvent->accept();
  }

 private:
  std::vector<QMessageBox::StandardButton> fAnswers;
};

// Quitting with unsaved work: every answer but Cancel ends the event loop
// once the prompt is answered; Cancel keeps the window and the loop.
TEST(ProgramBodyTest, TheEventLoopEndsAfterTheSavePromptUnlessCancelled) {
  // The number of answers also drives the case: with two, the first close is cancelled and a
  // second one follows later.
  const struct {
    const char* Name;
    std::vector<QMessageBox::StandardButton> Answers;
    bool BySignal;
  } cases[] = {{"No", {QMessageBox::No}, false},
               {"Yes", {QMessageBox::Yes}, false},
               {"SIGTERM, No", {QMessageBox::No}, true},
               {"Cancel, then No", {QMessageBox::Cancel, QMessageBox::No}, false}};
  for (const auto& c : cases) {
    TUnitInitializer::ResetForTesting();
    QTemporaryDir root;
    TProgramOptions options;
    options.Instance.Folder = root.filePath(QStringLiteral("instances"));
    options.Modifiers = [] { return Qt::KeyboardModifiers(); };
    QByteArray a0("quillmark");
    char* argv[] = {a0.data(), nullptr};
    int argc = 1;
    TPromptingWindow* window = nullptr;
    bool visibleAfterCancel = false;
    const int code = RunQuillmark(argc, argv, [&](const TStartupContext&) {
      TMainWindowParts parts;
      window = new TPromptingWindow(c.Answers);
      parts.Window.reset(window);
      // The signal case raises SIGTERM in this very process, so the run has to turn it into a
      // close with the prompt, or the test program would die.
      auto quit = [window, bySignal = c.BySignal] {
        if (bySignal)
          ::raise(SIGTERM);
        else
          window->close();
      };
      QTimer::singleShot(0, window, quit);
      // By 300 ms the first prompt has been answered with Cancel. Visibility is noted before the
      // second close, which takes the answer No and ends the loop.
      if (c.Answers.size() > 1)
        QTimer::singleShot(300, window, [window, &visibleAfterCancel] {
          visibleAfterCancel = window->isVisible();
          window->close();
        });
      // A loop that never ends fails the case instead of hanging the test.
      QTimer::singleShot(10000, window, [] { QCoreApplication::exit(99); });
      return parts;
    }, options);
    EXPECT_EQ(code, 0) << c.Name;
    if (c.Answers.size() > 1) {
      EXPECT_TRUE(visibleAfterCancel) << c.Name;
    }
    TUnitInitializer::ResetForTesting();
  }
}

// The program's own window as a user meets it: a font edited, File > Exit,
// the save prompt answered in its own loop (No, then Cancel and No): the run
// ends after No, and Cancel keeps the window.
TEST(ProgramBodyTest, ExitWithAnEditedFontEndsTheRunOnceThePromptIsAnswered) {
  if (!QFileInfo::exists(kDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  // Keeps the settings as they were and gives them back at the end, as the lines below change the
  // shared object.
  TSavedAppSettings saved;
  AppSettings().OnStartupShowWelcome = false;
  AppSettings().OnStartupOpenFonts = false;
  AppSettings().FactoryDefaults = true;
  // The prompt is a real message box with its own loop.
  SetMessageDialogHook(nullptr);
  for (const bool cancelFirst : {false, true}) {
    TUnitInitializer::ResetForTesting();
    QTemporaryDir root;
    TProgramOptions options;
    options.Instance.Folder = root.filePath(QStringLiteral("instances"));
    options.Modifiers = [] { return Qt::KeyboardModifiers(); };
    QByteArray a0("quillmark");
    char* argv[] = {a0.data(), nullptr};
    int argc = 1;
    QStringList answered;
    bool visibleAfterCancel = false;
    const int code = RunQuillmark(argc, argv, [&](const TStartupContext& aContext) {
      TMainWindowParts parts;
      auto window = std::make_unique<TMainFormQuillmark>(QStringList{}, aContext.Global);
      // The raw pointer is taken before ownership moves into the parts; the timers use it while
      // the run keeps the window alive.
      TMainFormQuillmark* form = window.get();
      parts.Window = std::move(window);
      // Answers the next save prompt by the button of that caption.
      auto answer = [&answered](const QString& aCaption) {
        // This must be set up before the exit action is triggered, because trigger does not return
        // until the prompt is closed.
        WhenModalShown([&answered, aCaption](QWidget* aModal) {
          for (QPushButton* button : aModal->findChildren<QPushButton*>())
            if (button->text().remove(QLatin1Char('&')) == aCaption) {
              answered << aCaption;
              button->click();
              return;
            }
          // Without a matching button the dialog is closed so the run can go on, and the caption
          // missing from the answered list fails the test later.
          aModal->close();
        });
      };
      QTimer::singleShot(0, form, [=, &visibleAfterCancel] {
        if (!form->OpenFontFile(kDejaVu, -1)) {
          // A code other than 99 tells a font that did not open from a loop that did not end.
          QCoreApplication::exit(98);
          return;
        }
        TTrueTypeFontManager* manager = form->ActiveFontPanel()->Frame().FontManager();
        // The layer change and the FontChanged call are the edit that makes the exit ask. If no
        // prompt came, the answered list would stay empty and fail below.
        manager->LayerState(manager->FontContainer().Items(3)->Layers().DefaultMaster(), false);
        form->ActiveFontPanel()->Frame().FontChanged();
        if (cancelFirst) {
          answer(QStringLiteral("Cancel"));
          form->Action(QStringLiteral("acFileExit"))->trigger();
          // trigger has returned only after Cancel was clicked, so this is the state that the
          // cancelled exit left behind.
          visibleAfterCancel = form->isVisible();
        }
        // Armed a second time, since each call answers a single prompt.
        answer(QStringLiteral("No"));
        form->Action(QStringLiteral("acFileExit"))->trigger();
      });
      // A loop that never ends fails the case instead of hanging the test.
      QTimer::singleShot(20000, form, [] { QCoreApplication::exit(99); });
      return parts;
    }, options);
    EXPECT_EQ(code, 0) << cancelFirst;
    // The list checks the count as well as the order: a prompt that came twice or not at all would
    // change it.
    const QStringList expected = cancelFirst ? QStringList{"Cancel", "No"} : QStringList{"No"};
    EXPECT_EQ(answered, expected);
    if (cancelFirst) {
      EXPECT_TRUE(visibleAfterCancel);
    }
    TUnitInitializer::ResetForTesting();
  }
}

}  // namespace
}  // namespace qm
