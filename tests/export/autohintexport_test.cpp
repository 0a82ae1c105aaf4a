// Exports that ask for autohinting, through the real ttfautohint and through
// stand-ins for a missing and a hanging program.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <mutex>
#include <vector>

#include "document/fontcontainer.h"
#include "document/utils.meminifileex.h"
#include "export/exportthreads.h"
#include "export/ttfautohintrunner.h"
#include "platform/folders.h"
#include "support/makerlinks.h"
#include "support/recordingui.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"
#include "tables/opentypeimporter.h"

using namespace qm;

namespace {

const QString kNoto = QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf");

// The real hinter, with the percentages it reported written down.
class TRecordingHinter : public IFontHinter {
 public:
  // The test reads this only after WaitFor has reported the end of the export thread, so no lock
  // is used.
  std::vector<int32_t> Progress;
  uint32_t Hint(const QString& aInput, const QString& aOutput, const QStringList& aParameters,
                const std::function<void(int32_t)>& aProgress, const std::function<bool()>& aAborted,
                QString& aMessage) override {
    // Everything passes through unchanged except the progress callback, which is wrapped to note
    // each value before handing it on. The caller may have given no callback, hence the check
    // before the call.
    return DefaultFontHinter().Hint(
        aInput, aOutput, aParameters,
        [&](int32_t aValue) {
          Progress.push_back(aValue);
          if (aProgress) aProgress(aValue);
        },
        aAborted, aMessage);
  }
};

// QFile does not create folders, so the settings folder is made first. ASSERT_TRUE returns from
// the enclosing function, which therefore has to return void.
void WriteConfig(const QStringList& aLines) {
  QDir().mkpath(platform::SettingsFolder());
  QFile file(TTTFAutoHintRunner::ConfigFileName());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(("[autohinting]\n" + aLines.join(QLatin1Char('\n')) + "\n").toUtf8());
}

class AutoHintExport : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping here keeps the test body from running, but TearDown is still called.
    if (!QFileInfo::exists(kNoto)) GTEST_SKIP() << "fonts-noto-core is not installed";
    TOpenTypeImporter importer(doc);
    importer.ImportFromFile(kNoto);
    target = dir.filePath(QStringLiteral("Noto Hinted.ttf"));
    ini.WriteInteger(QStringLiteral("options.ttf"), QStringLiteral("hinting"), 1);  // autohint always
    ini.WriteString(QStringLiteral("options.ttf"), QStringLiteral("filename"), target);
  }
  // Also runs for tests that wrote no configuration, where the removal simply does nothing. A file
  // left behind would send the next test to a program in a deleted folder.
  void TearDown() override { QFile::remove(TTTFAutoHintRunner::ConfigFileName()); }

  TFontContainer doc;
  QTemporaryDir dir;
  QString target;
  TMemIniFile ini;
};

using qmtest::TableTags;

}  // namespace

TEST_F(AutoHintExport, TheRealProgramHintsTheFont) {
  if (qmtest::InstalledTool(QStringLiteral("ttfautohint")).isEmpty()) GTEST_SKIP() << "ttfautohint is not installed";
  TTrueTypeFontExportThread thread(doc, &ini);
  TRecordingHinter hinter;
  // Set before Start, so that the thread finds the recording hinter when it reaches the hinting
  // step.
  thread.Exporter().SetHinter(&hinter);
  thread.Start();
  ASSERT_TRUE(thread.WaitFor(600000));
  ASSERT_EQ(thread.FinishedState(), TProgressThreadState::tfCompleted) << thread.FinishedText().toStdString();
  EXPECT_FALSE(thread.HinterFailed()) << thread.HinterFailMsg().toStdString();
  EXPECT_EQ(hinter.Progress, (std::vector<int32_t>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
  const QStringList tags = TableTags(qmtest::ReadFile(target));
  // These tables hold TrueType hinting programs and control values. Table tags have four
  // characters, so "cvt " needs its trailing blank.
  for (const char* tag : {"fpgm", "prep", "cvt "}) EXPECT_TRUE(tags.contains(QString::fromLatin1(tag))) << tag;
  const QString ots = qmtest::InstalledTool(QStringLiteral("ots-sanitize"));
  // The sanitizer is optional: without it only this last check is dropped, not the test.
  if (!ots.isEmpty()) {
    QString output;
    EXPECT_EQ(qmtest::RunProgram(ots, {target}, &output), 0) << output.toStdString();
  }
}

TEST_F(AutoHintExport, AMissingProgramLeavesTheUnhintedFontAndSaysSo) {
  // Nothing creates a bin folder in the temporary directory, so this path cannot exist.
  WriteConfig({QStringLiteral("program=") + dir.filePath(QStringLiteral("bin/ttfautohint"))});
  TTrueTypeFontExportThread thread(doc, &ini);
  thread.Exporter().SetHinter(&DefaultFontHinter());
  thread.Start();
  ASSERT_TRUE(thread.WaitFor(600000));
  // A hinter that cannot run does not fail the export: the state is still tfCompleted, the font is
  // written, and the failure is reported separately through HinterFailed.
  ASSERT_EQ(thread.FinishedState(), TProgressThreadState::tfCompleted) << thread.FinishedText().toStdString();
  EXPECT_TRUE(QFileInfo(target).size() > 1000);
  EXPECT_TRUE(thread.HinterFailed());
  // The number in brackets is the exit code in hexadecimal; FFFFFFFF is the 4294967295 reported
  // for a program that could not be started.
  EXPECT_EQ(thread.HinterFailMsg(), QStringLiteral("(FFFFFFFF) ttfautohint not found"));
  // Told, with no forum configured to offer.
  qmtest::TMakerLinks none;
  qmtest::TRecordingUIService ui;
  thread.CheckStatus(ui);
  ASSERT_EQ(ui.Requests(QStringLiteral("message: ")).size(), 1);
  EXPECT_TRUE(ui.Log[0].endsWith(QStringLiteral("The error message was: (FFFFFFFF) ttfautohint not found")));
}

TEST_F(AutoHintExport, AbortWhileTheHinterRunsLeavesTheTargetAlone) {
  const QString marker = dir.filePath(QStringLiteral("started"));
  const QString stub = dir.filePath(QStringLiteral("ttfautohint"));
  // The marker file shows that the stub is running. With exec the shell turns into sleep, so there
  // is a single process to stop.
  qmtest::WriteFile(stub, QStringLiteral("#!/bin/sh\ntouch '%1'\nexec sleep 60\n").arg(marker).toUtf8());
  QFile::setPermissions(stub, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  WriteConfig({QStringLiteral("program=") + stub});
  qmtest::WriteFile(target, "the font from before");
  TTrueTypeFontExportThread thread(doc, &ini);
  thread.Exporter().SetHinter(&DefaultFontHinter());
  thread.Start();
  // Aborting before the marker exists could hit an earlier stage of the export and would not test
  // a running hinter.
  ASSERT_TRUE(qmtest::WaitUntil([&] { return QFileInfo::exists(marker); }, 600000));
  thread.Abort();
  ASSERT_TRUE(thread.WaitFor(60000));
  EXPECT_EQ(thread.FinishedState(), TProgressThreadState::tfAbortedByUser);
  EXPECT_EQ(qmtest::ReadFile(target), QByteArray("the font from before"));
  // Just the old target, the marker and the stub: the aborted export leaves no temporary file
  // beside the target.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"Noto Hinted.ttf", "started", "ttfautohint"}));
}
