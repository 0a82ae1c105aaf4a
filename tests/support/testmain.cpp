// Test entry: one QApplication for every test program (offscreen), so widget
// tests and model tests share the same start-up. Every test process gets its
// own home and XDG folders in a fresh temporary folder, so tests never touch
// the user's files and tests running side by side never share a file.
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>

namespace {

void SetFolder(const char* aVariable, const QString& aPath) {
  QDir().mkpath(aPath);
  qputenv(aVariable, QFile::encodeName(aPath));
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // A test program started by a test (a crash child, say) keeps its parent's
  // folders, so the parent finds what the child wrote.
  std::unique_ptr<QTemporaryDir> home;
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
  int result = 0;
  {
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    result = RUN_ALL_TESTS();
  }
  return result;
}
