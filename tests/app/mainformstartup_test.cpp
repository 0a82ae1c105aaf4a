// What the main window takes in as it is made: the program's version record
// (its derived fields, which files carry one) for the title, and the
// validation limits for the glyph checks, again after the options' OK.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QTimer>

#include "app/dm.media.h"
#include "app/fileversioninfo.h"
#include "app/mainform.h"
#include "app/optionsfrm.h"
#include "foundation/applicationsettings.h"
#include "foundation/ravl.system.h"
#include "outline/outlinebase.h"
#include "outline/outlineissues.h"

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
    // Only the file version is filled in, so both derived fields must come from it alone.
    const TFileVersionInfo info = MakeFileVersionInfo({}, {}, QString::fromLatin1(c.FileVersion), {}, {}, {});
    EXPECT_EQ(info.FileVersionWithoutBuild, QString::fromLatin1(c.WithoutBuild)) << c.FileVersion;
    EXPECT_EQ(info.FileBuildVersion, QString::fromLatin1(c.Build)) << c.FileVersion;
    // The full string is kept unchanged beside the derived fields, even where a ".0" was dropped
    // from the short form.
    EXPECT_EQ(info.FileVersion, QString::fromLatin1(c.FileVersion));
  }
}

TEST(FileVersionInfo, KeepsEachValueInItsFieldAndJoinsTheFullName) {
  // Each argument has its own text, so a value landing in the wrong field fails one of the checks
  // below.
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

// Reads the record of the test's own executable, which has to match what ProgramVersionInfo and
// TSystemUtils::AppVersion report, then tries paths that must yield nothing.
TEST(FileVersionInfo, OnlyTheRunningProgramCarriesARecord) {
  const TFileVersionInfo mine = ReadFileVersionInfo(QCoreApplication::applicationFilePath());
  EXPECT_EQ(mine.ProductName, QStringLiteral("Quillmark"));
  EXPECT_EQ(mine.FileVersion, TSystemUtils::AppVersion());
  EXPECT_EQ(mine.FullProductName, QStringLiteral("Quillmark ") + TSystemUtils::AppVersion());
  EXPECT_FALSE(mine.CompanyName.isEmpty());
  EXPECT_FALSE(mine.FileVersionWithoutBuild.isEmpty());
  EXPECT_EQ(ProgramVersionInfo().FullProductName, mine.FullProductName);

  // An existing file that is not this program, a missing file and an empty path must all end the
  // same way: a record with these fields empty.
  for (const QString& other : {QStringLiteral("/bin/sh"), QStringLiteral("/no/such/file"), QString()}) {
    const TFileVersionInfo info = ReadFileVersionInfo(other);
    EXPECT_TRUE(info.FullProductName.isEmpty() && info.ProductName.isEmpty() && info.FileVersion.isEmpty() &&
                info.FileVersionWithoutBuild.isEmpty() && info.FileBuildVersion.isEmpty())
        << other.toStdString();
  }
}

TEST(FileVersionInfo, TheMainWindowIsTitledWithTheFullProductName) {
  // Removed before the form is made, so that a layout left by an earlier run plays no part in it.
  QFile::remove(TMainFormQuillmark::LayoutFileName());
  TMainFormQuillmark form({});
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Quillmark ") + TSystemUtils::AppVersion());
}

TEST(MainFormStartup, TheValidationLimitsComeFromTheSettingsAndFollowTheOptions) {
  // This is a reference to the process-wide settings, so every value changed below is copied first
  // and put back at the end for the tests that follow.
  TAppSettings& s = AppSettings();
  const auto points = s.ValidationMaxNumberOfPoints, contours = s.ValidationMaxNumberOfContours,
             members = s.ValidationMaxNumberOfCompositeGlyphMembers;
  const bool extremes = s.LocalExtremeCoordinatesDetection, onCurve = s.DiagonalRedundantOnCurvePointsDetection;
  const double onDistance = s.MaximumRedundantOnCurvePointsDistance,
               offDistance = s.MaximumRedundantOffCurvePointsDistance;
  // The three limits differ from each other, as do the two distances, so a value copied into the
  // wrong limit shows up.
  s.ValidationMaxNumberOfPoints = 321;
  s.ValidationMaxNumberOfContours = 45;
  s.ValidationMaxNumberOfCompositeGlyphMembers = 6;
  s.LocalExtremeCoordinatesDetection = true;
  s.DiagonalRedundantOnCurvePointsDetection = true;
  s.MaximumRedundantOnCurvePointsDistance = 0.75;
  s.MaximumRedundantOffCurvePointsDistance = 0.25;
  // As a fresh process has them: nothing would be validated.
  TOutlineValidationLimits::MaxNumberOfPoints = TOutlineValidationLimits::MaxNumberOfContours = 0;
  TOutlineValidationLimits::MaxNumberOfCompositeGlyphMembers = 0;
  // The flags and distances start opposite to or different from the settings above, so the checks
  // can pass only if making the form copies them.
  TOutlineIssueSettings::LocalExtremeCoordinatesDetection = false;
  TOutlineIssueSettings::DiagonalRedundantOnCurvePointsDetection = false;
  TOutlineIssueSettings::MaximumRedundantOnCurvePointsDistance = 0;
  TOutlineIssueSettings::MaximumRedundantOffCurvePointsDistance = 0;
  QFile::remove(TMainFormQuillmark::LayoutFileName());
  {
    TMainFormQuillmark form({});
    EXPECT_EQ(TOutlineValidationLimits::MaxNumberOfPoints, 321);
    EXPECT_EQ(TOutlineValidationLimits::MaxNumberOfContours, 45);
    EXPECT_EQ(TOutlineValidationLimits::MaxNumberOfCompositeGlyphMembers, 6);
    EXPECT_TRUE(TOutlineIssueSettings::LocalExtremeCoordinatesDetection);
    EXPECT_TRUE(TOutlineIssueSettings::DiagonalRedundantOnCurvePointsDetection);
    // The test neither sets nor clears the off-curve flag: it has to be off beforehand, and
    // switching on its on-curve counterpart must not switch it on.
    EXPECT_FALSE(TOutlineIssueSettings::DiagonalRedundantOffCurvePointsDetection);
    EXPECT_DOUBLE_EQ(TOutlineIssueSettings::MaximumRedundantOnCurvePointsDistance, 0.75);
    EXPECT_DOUBLE_EQ(TOutlineIssueSettings::MaximumRedundantOffCurvePointsDistance, 0.25);

    // New limits entered in the options reach the checks on OK, not on Cancel.
    auto answer = [](bool aOk, int aPoints) {
      // Has to be queued before the command is triggered, because the modal dialog holds trigger()
      // until it closes; the timer then fires inside the dialog's own event loop. The values are
      // captured by copy, as the callback runs after this lambda has returned.
      QTimer::singleShot(0, [aOk, aPoints] {
        auto* dialog = dynamic_cast<TOptionsForm*>(QApplication::activeModalWidget());
        if (!dialog) return;
        dialog->seDisableValidationMaxNumberOfPoints->setValue(aPoints);
        if (aOk)
          dialog->btnOK->click();
        else
          dialog->reject();
      });
    };
    // Cancel with 111 leaves the limit at 321; OK with 222 then changes both the stored setting
    // and the limit in use.
    answer(false, 111);
    form.Action(QStringLiteral("acToolsOptions"))->trigger();
    EXPECT_EQ(TOutlineValidationLimits::MaxNumberOfPoints, 321);
    answer(true, 222);
    form.Action(QStringLiteral("acToolsOptions"))->trigger();
    EXPECT_EQ(s.ValidationMaxNumberOfPoints, 222);
    EXPECT_EQ(TOutlineValidationLimits::MaxNumberOfPoints, 222);
    // A limit not touched in the dialog must come through OK unchanged.
    EXPECT_EQ(TOutlineValidationLimits::MaxNumberOfContours, 45);
  }
  // Also undoes the 222 that OK stored in the settings.
  s.ValidationMaxNumberOfPoints = points;
  s.ValidationMaxNumberOfContours = contours;
  s.ValidationMaxNumberOfCompositeGlyphMembers = members;
  s.LocalExtremeCoordinatesDetection = extremes;
  s.DiagonalRedundantOnCurvePointsDetection = onCurve;
  s.MaximumRedundantOnCurvePointsDistance = onDistance;
  s.MaximumRedundantOffCurvePointsDistance = offDistance;
  // Runs last, so that it copies the restored settings and not the test's values.
  CopyOutlineIssueSettingsFromApplication();
}

TEST(MainFormStartup, AThemeCommandStoresItsModeAppliesItAndIsTheOneMarked) {
  // A theme command changes the stored mode and also the palette and style of the whole
  // application, so all three are saved.
  const int savedMode = AppSettings().ThemeMode;
  const QPalette savedPalette = QApplication::palette();
  // Kept by name, not by pointer, since Qt may delete the old style object once another is set.
  const QString savedStyle = QApplication::style()->name();
  QFile::remove(TMainFormQuillmark::LayoutFileName());
  {
    TMainFormQuillmark form({});
    const char* names[] = {"acThemeAuto", "acThemeLight", "acThemeDark", "acThemeWindows"};
    // Joins the names of all checked theme commands, so comparing with a single name also fails
    // when none or two are marked.
    auto marked = [&] {
      QStringList on;
      for (const char* name : names)
        if (form.Action(QString::fromLatin1(name))->isChecked()) on << QString::fromLatin1(name);
      return on.join(QLatin1Char(','));
    };
    // Dark comes again after light, so a real change in both directions is seen whichever mode the
    // test began in.
    struct Case {
      const char* Action;
      int Mode;
      QColor Window;  // the applied palette's
    } cases[] = {
        {"acThemeDark", 2, TdmMedia::DarkPalette().color(QPalette::Window)},
        {"acThemeLight", 1, TdmMedia::LightPalette().color(QPalette::Window)},
        {"acThemeDark", 2, TdmMedia::DarkPalette().color(QPalette::Window)},
    };
    for (const Case& c : cases) {
      form.Action(QString::fromLatin1(c.Action))->trigger();
      EXPECT_EQ(AppSettings().ThemeMode, c.Mode) << c.Action;
      EXPECT_EQ(QApplication::palette().color(QPalette::Window), c.Window) << c.Action;
      EXPECT_EQ(QApplication::style()->name(), QStringLiteral("fusion")) << c.Action;
      EXPECT_EQ(marked(), QString::fromLatin1(c.Action));
      EXPECT_TRUE(form.Action(QString::fromLatin1(c.Action))->isEnabled());
    }
    // Handled apart from the table because only the stored mode and the mark are checked here, not
    // the palette or style.
    form.Action(QStringLiteral("acThemeWindows"))->trigger();
    EXPECT_EQ(AppSettings().ThemeMode, 3);
    EXPECT_EQ(marked(), QStringLiteral("acThemeWindows"));
  }
  AppSettings().ThemeMode = savedMode;
  // The style goes back before the palette, as setting a style can change the application's
  // palette.
  QApplication::setStyle(savedStyle);
  QApplication::setPalette(savedPalette);
}

}  // namespace
}  // namespace qm
