// Test entry: one QApplication for every test program (offscreen), so widget
// tests and model tests share the same start-up. Every test process gets its
// own home and XDG folders in a fresh temporary folder, so tests never touch
// the user's files and tests running side by side never share a file.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>

#include "document/documentassert.h"
#ifdef QM_TEST_USER_INTERFACE
#include "app/userinterface.install.h"
#else
#include "fontmanager/fontmodel.install.h"
#endif

#if defined(__SANITIZE_THREAD__)
#define QM_TEST_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QM_TEST_TSAN 1
#endif
#endif

#ifdef QM_TEST_TSAN
#include <dlfcn.h>
#include <sched.h>

#include <cstdarg>

// QProcess starts its child with clone(CLONE_VM | CLONE_VFORK): the child runs
// in this process's memory until it execs. ThreadSanitizer's clone handler
// does its after-fork work in that child, so on this process's own state:
// later locks of the calling thread are lost to it (correct hand-overs between
// threads are reported as races), and with other threads running the process
// counts as a forked child whose next thread start ends the run. Started as a
// plain fork, the child does that work on its own copy; QProcess sees no
// difference (the child only execs, and reports failures through a pipe).
extern "C" int clone(int (*aFunction)(void*), void* aStack, int aFlags, void* aArgument, ...) {
  va_list rest;
  va_start(rest, aArgument);
  pid_t* parentTid = va_arg(rest, pid_t*);
  void* tls = va_arg(rest, void*);
  pid_t* childTid = va_arg(rest, pid_t*);
  va_end(rest);
  using TClone = int (*)(int (*)(void*), void*, int, void*, ...);
  static const TClone next = reinterpret_cast<TClone>(::dlsym(RTLD_NEXT, "clone"));
  if ((aFlags & CLONE_VM) && (aFlags & CLONE_VFORK) && !(aFlags & CLONE_THREAD)) aFlags &= ~(CLONE_VM | CLONE_VFORK);
  return next(aFunction, aStack, aFlags, aArgument, parentTid, tls, childTid);
}
#endif

namespace {

void SetFolder(const char* aVariable, const QString& aPath) {
  QDir().mkpath(aPath);
  qputenv(aVariable, QFile::encodeName(aPath));
}

// A broken rule of the document's protocol fails the running test in every
// build, where the program itself would only warn or stop.
void FailTheRunningTest(const char* aMessage) { ADD_FAILURE() << "Quillmark document: " << aMessage; }

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // A test program started by a test (a crash child, say) keeps its parent's
  // folders, so the parent finds what the child wrote.
  std::unique_ptr<QTemporaryDir> home;
  // The web fonts scripts/setup.sh installs in the user's cache, found
  // before the test's own folders replace it.
  if (qEnvironmentVariableIsEmpty("QM_WEB_FONTS")) {
    const QString cache = qEnvironmentVariableIsEmpty("XDG_CACHE_HOME") ? QDir::homePath() + QStringLiteral("/.cache")
                                                                        : qEnvironmentVariable("XDG_CACHE_HOME");
    qputenv("QM_WEB_FONTS", QFile::encodeName(cache + QStringLiteral("/quillmark/webfonts")));
  }
  if (qEnvironmentVariableIsEmpty("QM_TEST_HOME")) {
    home = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/quillmark-test-XXXXXX"));
    if (home->isValid()) {
      const QString root = home->path();
      qputenv("QM_TEST_HOME", QFile::encodeName(root));
      SetFolder("HOME", root);
      SetFolder("XDG_CONFIG_HOME", root + QStringLiteral("/config"));
      SetFolder("XDG_DATA_HOME", root + QStringLiteral("/data"));
      SetFolder("XDG_CACHE_HOME", root + QStringLiteral("/cache"));
      SetFolder("XDG_STATE_HOME", root + QStringLiteral("/state"));
      SetFolder("XDG_DOCUMENTS_DIR", root + QStringLiteral("/Documents"));
      SetFolder("XDG_RUNTIME_DIR", root + QStringLiteral("/runtime"));
      ::chmod(QFile::encodeName(root + QStringLiteral("/runtime")).constData(), 0700);
    }
  }
#ifdef QM_SOURCE_DATA_DIR
  qputenv("QUILLMARK_DATA_DIR", QM_SOURCE_DATA_DIR);
#endif
#ifdef QM_TEST_OUTPUT_DIR
  if (qEnvironmentVariableIsEmpty("QM_TEST_OUTPUT_DIR")) qputenv("QM_TEST_OUTPUT_DIR", QM_TEST_OUTPUT_DIR);
#endif
  qputenv("QUILLMARK_NO_REPORT_DATE_GUARD", "1");
  // Every hook, as the program installs them at its start.
#ifdef QM_TEST_USER_INTERFACE
  qm::InstallUserInterface();
#else
  qm::InstallFontModel();
#endif
  qm::SetDocumentAssertHandler(&FailTheRunningTest);
  int result = 0;
  {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    result = RUN_ALL_TESTS();
    // Qt's font database, torn down with the application, drops fontconfig's
    // current configuration; asked for it, fontconfig first loads every
    // configuration file and font cache, in each process that never used a
    // font. An empty one in its place is dropped at no cost (a loaded one is
    // dropped here, as Qt would have).
    if (FcConfig* empty = FcConfigCreate()) {
      FcConfigSetCurrent(empty);
      FcConfigDestroy(empty);
    }
  }
  return result;
}
