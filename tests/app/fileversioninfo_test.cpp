// The program's version record: the derived fields, which files carry one, and
// the main window's title taken from it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>

#include "app/fileversioninfo.h"
#include "app/mainform.h"
#include "foundation/ravl.system.h"

namespace qm {
namespace {

TEST(FileVersionInfo, SplitsTheFileVersionIntoReleaseAndBuild) {
  struct Case {
    const char* FileVersion;
    const char* WithoutBuild;
    const char* Build;
  };
  const Case cases[] = {
      {"2.1.0.57", "2.1", "57"},      {"2.1.4.57", "2.1.4", "57"}, {"16.0.0.0", "16.0", "0"},
      {"1.2.3.4.5.6", "1.2.3", "4"},  // after the fourth part nothing counts
      {"3.5", "3.5", ""},             // no third part is no ".0" either
      {"3.5.10", "3.5.10", ""},       {"", "", ""},
  };
  for (const Case& c : cases) {
    const TFileVersionInfo info = MakeFileVersionInfo({}, {}, QString::fromLatin1(c.FileVersion), {}, {}, {});
    EXPECT_EQ(info.FileVersionWithoutBuild, QString::fromLatin1(c.WithoutBuild)) << c.FileVersion;
    EXPECT_EQ(info.FileBuildVersion, QString::fromLatin1(c.Build)) << c.FileVersion;
    // The full string stays as given, including parts that count for neither derived field.
    EXPECT_EQ(info.FileVersion, QString::fromLatin1(c.FileVersion));
  }
}

// All six arguments are strings and differ from one another, so two that were swapped on the way
// would show up here.
TEST(FileVersionInfo, KeepsEachValueInItsFieldAndJoinsTheFullName) {
  const TFileVersionInfo info = MakeFileVersionInfo(QStringLiteral("Co"), QStringLiteral("Prod"),
                                                    QStringLiteral("1.2.3.4"), QStringLiteral("1.2 beta"),
                                                    QStringLiteral("(c) Co"), QStringLiteral("note"));
  EXPECT_EQ(info.CompanyName, QStringLiteral("Co"));
  EXPECT_EQ(info.ProductName, QStringLiteral("Prod"));
  EXPECT_EQ(info.Version, QStringLiteral("1.2 beta"));
  EXPECT_EQ(info.Copyright, QStringLiteral("(c) Co"));
  EXPECT_EQ(info.Comments, QStringLiteral("note"));
  // The product version, not the file version, names the release.
  EXPECT_EQ(info.FullProductName, QStringLiteral("Prod 1.2 beta"));
}

TEST(FileVersionInfo, OnlyTheRunningProgramCarriesARecord) {
  const TFileVersionInfo mine = ReadFileVersionInfo(QCoreApplication::applicationFilePath());
  EXPECT_EQ(mine.ProductName, QStringLiteral("Quillmark"));
  // Product version and file version both equal the application's version in the running program,
  // which the full name below relies on.
  EXPECT_EQ(mine.FileVersion, TSystemUtils::AppVersion());
  EXPECT_EQ(mine.FullProductName, QStringLiteral("Quillmark ") + TSystemUtils::AppVersion());
  EXPECT_FALSE(mine.CompanyName.isEmpty());
  EXPECT_FALSE(mine.FileVersionWithoutBuild.isEmpty());
  EXPECT_EQ(ProgramVersionInfo().FullProductName, mine.FullProductName);

  // Another program, a missing file and an empty path: each yields an empty record and not an
  // error.
  for (const QString& other : {QStringLiteral("/bin/sh"), QStringLiteral("/no/such/file"), QString()}) {
    const TFileVersionInfo info = ReadFileVersionInfo(other);
    EXPECT_TRUE(info.FullProductName.isEmpty() && info.ProductName.isEmpty() && info.FileVersion.isEmpty() &&
                info.FileVersionWithoutBuild.isEmpty() && info.FileBuildVersion.isEmpty())
        << other.toStdString();
  }
}

TEST(FileVersionInfo, TheMainWindowIsTitledWithTheFullProductName) {
  // A layout saved by an earlier run is removed first, so the window starts from its defaults.
  QFile::remove(TMainFormQuillmark::LayoutFileName());
  TMainFormQuillmark form({});
  // The form is never shown, so the title must be set by the time the constructor returns.
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Quillmark ") + TSystemUtils::AppVersion());
}

}  // namespace
}  // namespace qm
