// The main window's commands that open the grid, metric-line, export settings and collection dialogs.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include "app/exportsettingsfrm.h"
#include "app/extractfromttcfrm.h"
#include "app/mainform.h"
#include "app/newtruetypefontfrm.h"
#include "dialogs/glyphpropertiesexportfrm.h"
#include "dialogs/validationwizardfrm.h"
#include "document/glyphcontainer.h"
#include "document/fontcontainer.h"
#include "document/quillmarkproject.h"
#include "document/utils.meminifileex.h"
#include "document/quillmarkprojectsettings.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "glyphedit/gridfrm.h"
#include "glyphedit/metricsfrm.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlineissues.h"
#include "variations/variations.masters.h"
#include "overview/fontwindow.h"
#include "support/testsupport.h"

namespace qm {
namespace {

using namespace qmtest;

// Triggers the main window's actions for the grid, metrics, export settings, collection, new font,
// glyph properties and validation dialogs, and checks what each leaves behind. A handler passed to
// WhenModalShown is set up before the action is triggered, because the trigger returns only after
// the modal dialog has ended. The handler fills in the dialog's controls and clicks a button, and
// the test then reads the project, the tabs, the written file or the undo list. Where cancel and
// OK are both tried, cancel goes first, since it has to find the state untouched.
TEST(MainDialogCommandsTest, GridAndMetricsOptionsEditTheActiveFontsProject) {
  AppSettings().OnStartupOpenFonts = false;
  AppSettings().OnStartupShowWelcome = false;
  // A layout stored by an earlier run would decide which panels the window shows, so it is removed
  // before the window is made.
  QFile::remove(TMainFormQuillmark::LayoutFileName());
  TMainFormQuillmark form({});
  form.show();
  QApplication::processEvents();
  form.UpdateMenuItems();
  EXPECT_FALSE(form.Action(QStringLiteral("acToolsGridOptions"))->isEnabled()) << "no font";
  ASSERT_TRUE(form.OpenFontFile(QStringLiteral(QM_TEST_FIXTURES_DIR "/collection/three.ttc"), 0));
  form.UpdateMenuItems();
  ASSERT_TRUE(form.Action(QStringLiteral("acToolsGridOptions"))->isEnabled());
  // The dialogs write into the active font's project. The reference is used only while that font's
  // panel stays open.
  TQuillmarkProject& project = form.ActiveFontPanel()->Frame().FontManager()->Project();

  // The same values are entered both times. Cancel must leave the spacing at 100 and the grid
  // hidden, and OK must then store 48 and show it.
  for (const bool ok : {false, true}) {
    WhenModalShown([ok](QWidget* aModal) {
      auto* grid = qobject_cast<TGridForm*>(aModal);
      ASSERT_NE(grid, nullptr);
      grid->cbShowGrid->setChecked(true);
      grid->edDistanceInUnits->setValue(48);
      (ok ? grid->btnOK : grid->btnCancel)->click();
    });
    form.Action(QStringLiteral("acToolsGridOptions"))->trigger();
    EXPECT_EQ(project.Settings().Grid().MinGridUnits(), ok ? 48 : 100) << ok;
    EXPECT_EQ(project.Settings().Grid().Visible(), ok);
  }
  WhenModalShown([](QWidget* aModal) {
    auto* metrics = qobject_cast<TMetricsForm*>(aModal);
    ASSERT_NE(metrics, nullptr);
    metrics->cbLockMetrics->setChecked(true);
    metrics->btnOK->click();
  });
  form.Action(QStringLiteral("acToolsMetricsOptions"))->trigger();
  EXPECT_TRUE(project.Settings().Metrics().Locked());
  // Export settings of the same project, written on OK.
  WhenModalShown([](QWidget* aModal) {
    auto* settings = qobject_cast<TExportSettingsForm*>(aModal);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->Style(), TExportSettingsFormStyle::esfsSettings);
    settings->Desktop.cbColor->setCurrentIndex(3);
    settings->btnOk->click();
  });
  form.Action(QStringLiteral("acFileExportSettings"))->trigger();
  // The -1 is the answer for a value that was not stored, so the check cannot pass without the
  // dialog having written the 3.
  EXPECT_EQ(project.ExportSettings().ReadInteger(QStringLiteral("options.ttf"), QStringLiteral("color"), -1), 3);
  // The collection wizard needs no font; cancelled, it does nothing.
  WhenModalShown([](QWidget* aModal) {
    auto* wizard = qobject_cast<TExtractFromTTCForm*>(aModal);
    ASSERT_NE(wizard, nullptr);
    EXPECT_TRUE(wizard->Filename().isEmpty());
    EXPECT_FALSE(wizard->NextEnabled());
    wizard->reject();
  });
  form.Action(QStringLiteral("acToolsExtractFromTTC"))->trigger();

  // "New" asks for the family, style and outline format first.
  const int tabs = form.Tabs().count();
  // Cancel must leave the number of tabs as it was, which also makes that number the starting
  // point for the OK case.
  WhenModalShown([](QWidget* aModal) { qobject_cast<TNewTrueTypeFontForm*>(aModal)->btnCancel->click(); });
  form.Action(QStringLiteral("acFileNewProject"))->trigger();
  EXPECT_EQ(form.Tabs().count(), tabs) << "cancelled: no new font";
  WhenModalShown([](QWidget* aModal) {
    auto* dialog = qobject_cast<TNewTrueTypeFontForm*>(aModal);
    ASSERT_NE(dialog, nullptr);
    // The blanks around the name are there on purpose: the tab and the display name below must
    // show it without them.
    dialog->edFontFamilyName->setText(QStringLiteral("  Test Sans "));
    dialog->rbFontStyle3->click();
    dialog->rbOutlineFormatQuadratic->click();
    dialog->btnOK->click();
  });
  form.Action(QStringLiteral("acFileNewProject"))->trigger();
  ASSERT_EQ(form.Tabs().count(), tabs + 1);
  // Only the start is compared, because a tab's text may go on after the name, as with the star of
  // a modified font.
  EXPECT_TRUE(form.Tabs().tabText(form.Tabs().currentIndex()).startsWith(QStringLiteral("Test Sans Bold Italic")))
      << form.Tabs().tabText(form.Tabs().currentIndex()).toStdString();
  // The family trimmed; the style comes from the Bold Italic template.
  EXPECT_EQ(form.ActiveFontPanel()->Frame().FontManager()->FontContainer().GetDisplayName(),
            QStringLiteral("Test Sans Bold Italic"));
  form.CloseAllFontPanels(false, true);
}

}  // namespace
// Goes through the dialog twice with the same path. Cancelled, it must not create the file, and
// after OK the file must exist with its heading line.
TEST(MainDialogCommandsTest, ExportGlyphPropertiesWritesTheChosenFile) {
  AppSettings().OnStartupOpenFonts = false;
  AppSettings().OnStartupShowWelcome = false;
  QFile::remove(TMainFormQuillmark::LayoutFileName());
  TMainFormQuillmark form({});
  form.show();
  QApplication::processEvents();
  ASSERT_TRUE(form.OpenFontFile(QStringLiteral(QM_TEST_FIXTURES_DIR "/collection/three.ttc"), 0));
  form.UpdateMenuItems();
  const QString path = TestOutputPath(QStringLiteral("properties.csv"));
  // A file left by an earlier run would make the cancelled pass look as if it had written one.
  QFile::remove(path);
  for (const bool ok : {false, true}) {
    WhenModalShown([ok, path](QWidget* aModal) {
      auto* dialog = dynamic_cast<TGlyphPropertiesExportForm*>(aModal);
      ASSERT_NE(dialog, nullptr);
      dialog->FileButton()->setChecked(true);
      dialog->PathEdit()->setText(path);
      if (ok)
        dialog->OkButton()->click();
      else
        dialog->reject();
    });
    form.Action(QStringLiteral("acToolsExportGlyphProperties"))->trigger();
    EXPECT_EQ(QFile::exists(path), ok);
  }
  const QByteArray bytes = ReadFile(path);
  // The file begins with the UTF-8 byte order mark. The last hex escape ends where it does because
  // "G" is no hex digit; a heading that starts with a letter from A to F would be read as part of
  // the escape.
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBFGlyph index,Code-point,Character,Glyph name,")) << bytes.left(80).toStdString();
}

// Font > Validate on a font with one wrong-direction contour: the wizard
// fixes it behind the real progress dialog, the Edit menu offers the run as
// one step, and its undo turns the contour back.
TEST(MainDialogCommandsTest, FontValidateFixesAsOneUndoStep) {
  AppSettings().OnStartupOpenFonts = false;
  AppSettings().OnStartupShowWelcome = false;
  // The box ticked in the wizard is also a program-wide setting, so its value is kept here and put
  // back after the run.
  const bool fixSetting = AppSettings().TestFixDetectedProblems;
  QFile::remove(TMainFormQuillmark::LayoutFileName());
  TMainFormQuillmark form({});
  form.show();
  QApplication::processEvents();
  form.UpdateMenuItems();
  EXPECT_FALSE(form.Action(QStringLiteral("acFontValidate"))->isEnabled()) << "no font";
  ASSERT_TRUE(form.OpenFontFile(QStringLiteral(QM_TEST_FIXTURES_DIR "/validation/wrong_direction.ttf"), 0));
  form.UpdateMenuItems();
  ASSERT_TRUE(form.Action(QStringLiteral("acFontValidate"))->isEnabled());
  TTrueTypeFontManager& manager = *form.ActiveFontPanel()->Frame().FontManager();
  TGlyphContainer* o = nullptr;
  ASSERT_TRUE(manager.FontContainer().GlyphByName(QStringLiteral("o"), o));
  // Looks the layer up and counts again on each call, so the same check serves before the run,
  // after it and after the undo.
  auto wrongContours = [&] {
    return o->Layers().FindByMaster(manager.FontContainer().FontMasters().DefaultMaster())
        ->Issues()
        .ContoursWrongDirection()
        .Count();
  };
  // The test font must start with exactly one wrong contour, or the counts below would say nothing
  // about the run.
  ASSERT_EQ(wrongContours(), 1);

  QString info;
  qmtest::WhenModalShown([&info](QWidget* aModal) {
    auto* wizard = qobject_cast<TValidationWizardForm*>(aModal);
    ASSERT_NE(wizard, nullptr);
    // The first Next leads to the options, the second starts the run and the third leaves the
    // wizard.
    wizard->btnNext->click();
    wizard->cbFixDetectedProblems->setChecked(true);
    wizard->btnNext->click();  // the run, behind its own modal progress dialog
    // The click above returns only when the run has ended, so the label already holds the summary.
    // It is copied here because the wizard is gone by the time it is compared.
    info = wizard->lblValidationInfo->text();
    wizard->btnNext->click();
  });
  form.Action(QStringLiteral("acFontValidate"))->trigger();
  AppSettings().TestFixDetectedProblems = fixSetting;
  EXPECT_EQ(info, QStringLiteral("1 glyphs have been (partially) fixed. 0 glyphs still have problems."));
  EXPECT_EQ(wrongContours(), 0);
  // One entry, although a run is made of several changes to the font, so a single undo has to take
  // back the whole of it.
  EXPECT_EQ(form.UndoMenuItems(false), QStringList{QStringLiteral("Font Validation")});
  EXPECT_EQ(form.Action(QStringLiteral("acEditUndo"))->text(), QStringLiteral("&Undo Font Validation"));
  form.Action(QStringLiteral("acEditUndo"))->trigger();
  EXPECT_EQ(wrongContours(), 1) << "the undo turns the contour back";
  EXPECT_TRUE(form.UndoMenuItems(false).isEmpty());
  form.CloseAllFontPanels(false, true);
}

}  // namespace qm
