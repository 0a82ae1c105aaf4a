// The developer tools as the main window offers them.
#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "app/fileversioninfo.h"
#include "app/mainform.h"
#include "apptest.h"
#include "devtools/devtools.common.h"
#include "foundation/applicationsettings.h"
#include "support/fontdatasuite.h"
#include "support/messagerecorder.h"
#include "support/testsupport.h"

namespace qm {
namespace {

// The reference data loaded, as the program has it.
struct MainFormDevTools : qmtest::FontDataSuite {
  // fSaved is a member, so it already exists when these settings are changed.
  void SetUp() override {
    AppSettings().FactoryDefaults = true;
    AppSettings().OnStartupShowWelcome = false;
  }
  // The window goes first, while fSaved still lives.
  void TearDown() override { fForm.reset(); }
  TMainFormQuillmark& Make(const QStringList& aArguments) {
    // The new window is built before the former one is destroyed, and a reference from an earlier
    // call is dead afterwards.
    fForm = std::make_unique<TMainFormQuillmark>(aArguments);
    return *fForm;
  }
  // The developer menu's entries by object name (a submenu by its own), in order.
  static QStringList Entries(QMenu* aMenu) {
    QStringList names;
    for (QAction* action : aMenu->actions())
      if (!action->isSeparator())
        names << (action->menu() ? action->menu()->objectName() : action->objectName());
    return names;
  }
  qmtest::TSavedAppSettings fSaved;
  std::unique_ptr<TMainFormQuillmark> fForm;
};

TEST_F(MainFormDevTools, TheSwitchesDecideWhichToolsAreMade) {
  const char* const kTools[] = {"L10nBenchmarkDevTool", "OverviewBenchmarkDevTools", "ShapingTestDevTools"};
  // L10n is expected for the first tool and Others for the remaining two: /L10NBENCH makes the
  // first alone, -devtools makes all three, and no switch makes none.
  const struct {
    QStringList Arguments;
    bool L10n, Others;
  } cases[] = {{{}, false, false}, {{"/L10NBENCH"}, true, false}, {{"-devtools"}, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Arguments.join(' ').toStdString());
    TMainFormQuillmark& form = Make(c.Arguments);
    EXPECT_EQ(form.findChild<QObject*>(QString::fromLatin1(kTools[0])) != nullptr, c.L10n);
    for (const char* tool : {kTools[1], kTools[2]})
      EXPECT_EQ(form.findChild<QObject*>(QString::fromLatin1(tool)) != nullptr, c.Others) << tool;
    if (!c.L10n) {
      // Without the tools the menu may be missing altogether or merely hidden; either passes.
      EXPECT_TRUE(form.DeveloperMenu() == nullptr || !form.DeveloperMenu()->menuAction()->isVisible());
      continue;
    }
    const QStringList entries = Entries(form.DeveloperMenu());
    const int at = entries.indexOf(QStringLiteral("miDevToolsL10nBenchmark"));
    // indexOf gives -1 for a missing entry, and 0 would leave no entry before it to read; asking
    // for more than 0 rules out both.
    ASSERT_GT(at, 0) << qPrintable(entries.join(' '));
    EXPECT_EQ(entries[at - 1], QStringLiteral("miDevToolsFontTesterAction"));
    if (c.Others) {
      EXPECT_EQ(entries.mid(at, 3), (QStringList{"miDevToolsL10nBenchmark", "miDevToolsOverviewBenchmark",
                                                 "miDevToolsShapingTest"}));
    } else {
      // value() gives an empty string past the end of the list, so a missing entry fails the
      // comparison instead of stopping the program.
      EXPECT_EQ(entries.value(at + 1), QStringLiteral("miDevToolsBoink"));
    }
  }
}

TEST_F(MainFormDevTools, TheGlyphNameReportIsWrittenPrivatelyAndNamed) {
  TMainFormQuillmark& form = Make({QStringLiteral("-devtools")});
  ASSERT_TRUE(form.LoadFontFile(qmtest::kNoto, -1));
  QAction* item = form.DeveloperMenu()->findChild<QAction*>(QStringLiteral("miDevToolsGlyphNameReport"));
  ASSERT_TRUE(item);
  ASSERT_TRUE(item->isEnabled());
  // Must exist before the trigger, so that the report's message is recorded in it.
  qmtest::TMessages messages;
  item->trigger();
  ASSERT_EQ(messages.Seen.size(), 1);
  const QString prefix = QStringLiteral("Glyph name round-trip report written to ");
  ASSERT_TRUE(messages.Seen[0].startsWith(prefix)) << messages.Seen[0];
  // What follows the prefix is taken whole as the path, so any text added after it in the message
  // would break the checks below.
  const QString path = messages.Seen[0].mid(prefix.size());
  EXPECT_TRUE(QFileInfo::exists(path));
  EXPECT_EQ(QFileInfo(path).absolutePath(), devtools::OutputFolder());
  // Masks out all but the read bits of group and others: a folder with mode 0700 leaves 0, while
  // 0750 would leave ReadGroup and fail.
  EXPECT_EQ(QFileInfo(devtools::OutputFolder()).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
  // Without a corpus list the deformation report says where it looked.
  messages.Seen.clear();
  form.DeveloperMenu()->findChild<QAction*>(QStringLiteral("miDevToolsDeformCorpusReport"))->trigger();
  ASSERT_EQ(messages.Seen.size(), 1);
  EXPECT_TRUE(messages.Seen[0].startsWith(QStringLiteral("Corpus list not found: "))) << messages.Seen[0];
}

TEST(ProgramVersion, TheProcessorIsNamedByItsModelLine) {
  QTemporaryDir dir;
  // The first model line wins and loses the spaces around its value; a model line without a value
  // gives an empty name, and a text without a model line gives "?".
  const struct {
    const char* Text;
    const char* Name;
  } cases[] = {
      {"processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t:   Intel(R) Xeon(R) CPU @ 2.20GHz  \nmodel name\t: second\n",
       "Intel(R) Xeon(R) CPU @ 2.20GHz"},
      {"processor\t: 0\nmodel name\t:\n", ""},
      {"processor\t: 0\nHardware\t: BCM2835\n", "?"},
  };
  for (const auto& c : cases) {
    const QString file = dir.filePath(QStringLiteral("cpuinfo"));
    qmtest::WriteFile(file, c.Text);
    EXPECT_EQ(ProcessorName(file), QString::fromLatin1(c.Name)) << c.Text;
  }
  // A file that cannot be read gives the same "?" as one without a model line.
  EXPECT_EQ(ProcessorName(dir.filePath(QStringLiteral("missing"))), QStringLiteral("?"));
  const TFileVersionInfo v = MakeFileVersionInfo({}, QStringLiteral("Quillmark"), QStringLiteral("2.1.0.57"),
                                                 QStringLiteral("2.1"), {}, {});
  EXPECT_EQ(v.FileVersionWithoutBuild, QStringLiteral("2.1"));
  EXPECT_EQ(v.FileBuildVersion, QStringLiteral("57"));
  EXPECT_EQ(MakeFileVersionInfo({}, {}, QStringLiteral("2.1.4.57"), {}, {}, {}).FileVersionWithoutBuild,
            QStringLiteral("2.1.4"));
  EXPECT_EQ(ReadFileVersionInfo(dir.filePath(QStringLiteral("missing"))).FileVersion, QString())
      << "a file without a version record";
}

}  // namespace
}  // namespace qm
