// Saving a font window's project from the main window: the name asked for
// a font that never was a project, then saved under it without asking.
#include <QDockWidget>
#include <QFileInfo>
#include <QTemporaryDir>

#include "app/mainform.h"
#include "document/quillmarkproject.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/ravl.recentfiles.h"
#include "overview/fontwindow.h"
#include "platform/folders.h"
#include "support/recordingui.h"

using namespace qm;

TEST(MainFormSave, AFontFileAsksForAProjectNameOnceAndIsThenSavedUnderIt) {
  const QString font = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
  if (!QFileInfo::exists(font)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  AppSettings().Recents().Clear();
  AppSettings().FactoryDefaults = true;
  AppSettings().OnStartupShowWelcome = false;
  QTemporaryDir folder;
  TMainFormQuillmark form({});
  ASSERT_TRUE(form.OpenFontFile(font, -1));
  TFrameFont& frame = form.ActiveFontPanel()->Frame();
  TTrueTypeFontManager& manager = *frame.FontManager();
  qmtest::TRecordingUIService ui;
  manager.SetUIService(&ui);
  // An installed font's folder is not where its project goes.
  EXPECT_EQ(ProposeSaveFolder(font), platform::DocumentsDir());
  EXPECT_EQ(ProposeSaveFolder(folder.filePath(QStringLiteral("gone/x.ttf"))), AppSettings().SaveDialogInitialDirNew);

  // Cancelled: nothing saved.
  ui.Choices = {QString()};
  EXPECT_FALSE(form.SaveToProject(&frame, false));
  EXPECT_EQ(ui.Requests(QStringLiteral("file")), QStringList{"file: Save project"});
  // A name without extension gets ".qmp".
  const QString chosen = folder.filePath(QStringLiteral("mine"));
  ui.Choices = {chosen};
  EXPECT_EQ(form.Panel(QStringLiteral("dpFontProperties"))->windowTitle(),
            QStringLiteral("Font Properties - DejaVuSans.ttf"));
  ASSERT_TRUE(form.SaveToProject(&frame, false));
  // The panel names the font by its new file at once.
  EXPECT_EQ(form.Panel(QStringLiteral("dpFontProperties"))->windowTitle(), QStringLiteral("Font Properties - mine"));
  EXPECT_TRUE(QFileInfo::exists(chosen + QStringLiteral(".qmp")));
  EXPECT_EQ(manager.Project().FileName(), chosen + QStringLiteral(".qmp"));
  EXPECT_EQ(AppSettings().SaveDialogInitialDirNew, folder.path());
  EXPECT_EQ(AppSettings().Recents().Projects().Count(), 1);
  EXPECT_FALSE(frame.IsTemplate());
  EXPECT_FALSE(frame.Modified());
  // Saved once: the next save asks nothing; forced, it asks again.
  ASSERT_TRUE(form.SaveToProject(&frame, false));
  EXPECT_EQ(ui.Requests(QStringLiteral("file")).size(), 2);
  ui.Choices = {QString()};
  EXPECT_FALSE(form.SaveToProject(&frame, true));
  EXPECT_EQ(ui.Requests(QStringLiteral("file")).size(), 3);
  AppSettings().Recents().Clear();
  AppSettings().FactoryDefaults = false;
}
