// The validation worker on its own thread behind the real progress dialog,
// while the main thread's timer keeps repainting a font overview and a glyph
// window: they read nothing the worker changes (a ThreadSanitizer run of
// this suite reports no race), and the run's fixes still make one undo step.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include <memory>

#include "dialogs/validationwizardfrm.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontmanager/truetypefontmanager.h"
#include "foundation/applicationsettings.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "foundation/gui/dialogs.progress.h"
#include "glyphedit/frames.glyph.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/layertesthelpers.h"
#include "overview/fontwindow.h"
#include "support/recordingui.h"
#include "support/testsupport.h"
#include "variations/variations.axes.h"
#include "variations/variations.masters.h"

namespace qm {
namespace {

using qmtest::AddQuadratic;
using qmtest::AddRect;

// Runs the worker behind the program's modal progress dialog, so the
// main thread's event loop goes on beside it.
class TProgressDialogUI : public qmtest::TRecordingUIService {
 public:
  TActionStatus RunWithProgress(TProgressThreadEx& aThread, const QString& aCaption) override {
    return ExecuteProgressDialog(nullptr, &aThread, aCaption);
  }
};

TEST(ValidationWizardThreads, AFixingRunWhileWindowsRepaint) {
  const bool fixSetting = AppSettings().TestFixDetectedProblems;
  const bool kinkSetting = AppSettings().TestInterpolationKinks;
  TProgressDialogUI ui;
  auto owned = std::make_unique<TTrueTypeFontManager>();
  TTrueTypeFontManager& manager = *owned;
  manager.SetUIService(&ui);
  TFontContainer& font = manager.FontContainer();
  font.GlobalMetrics().fUnitsPerEm = 1000;
  font.VariationAxes().AddVariationAxis();
  TFontMaster* regular = font.FontMasters().AddDefault();
  regular->SetName(QStringLiteral("Regular"));
  TFontMaster* bold = font.FontMasters().AppendNewMaster(TVarTuple{1.0}, false);
  bold->SetName(QStringLiteral("Bold"));
  font.LayerInstance().SetLayer(regular);
  CopyOutlineIssueSettingsFromApplication();
  // 500 glyphs, each with a wrong-direction contour and a contour twice on
  // both masters.
  font.BeginUpdate();
  for (int i = 0; i < 500; ++i) {
    TGlyphContainer* glyph = font.AddGlyph();
    glyph->SetName(QStringLiteral("g%1").arg(i));
    for (TFontMaster* master : {regular, bold}) {
      TOutlineElements& e = glyph->Layers().ForceMaster(master, false)->Outline().Elements();
      const double w = master == bold ? 60 : 0;
      AddQuadratic(e, {{100, 0}, {400 + w, 0}, {400 + w, 700}, {100, 700}});
      AddRect(e, 500, 0, 600 + w, 300);
      AddRect(e, 500, 0, 600 + w, 300);
    }
  }
  font.EndUpdate();
  manager.UndoRedoRepeat().Clear();
  TMemoryStream before;
  font.Items(0)->Layers().OutlinesSaveToStream(before);

  auto frame = std::make_unique<TDockPanelFont>();
  frame->Frame().SetFontManager(std::move(owned));
  frame->Frame().Initialize();
  frame->resize(800, 600);
  frame->show();
  QTabWidget tabs;
  tabs.addTab(new QWidget(), QStringLiteral("font"));
  TDockPanelGlyph glyphWindow(&frame->Frame(), manager);
  glyphWindow.FrameGlyph().UpdateLayer(regular);
  glyphWindow.FrameGlyph().SetGlyphContainer(font.Items(10));
  glyphWindow.FrameGlyph().Initialize(&tabs, tabs.widget(0), 0);
  glyphWindow.resize(600, 600);
  glyphWindow.show();
  QApplication::processEvents();

  int paintsDuringTheRun = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (font.IsMutating()) ++paintsDuringTheRun;
    frame->repaint();
    glyphWindow.repaint();
  });
  timer.start(2);

  TValidationWizardForm wizard;
  wizard.TheFontManager = &manager;
  wizard.TheFileName = QStringLiteral("Threads.qmp");
  AppSettings().TestInterpolationKinks = true;
  wizard.Initialize();
  wizard.btnNext->click();
  wizard.cbFixDetectedProblems->setChecked(true);
  wizard.btnNext->click();
  timer.stop();
  AppSettings().TestFixDetectedProblems = fixSetting;
  AppSettings().TestInterpolationKinks = kinkSetting;

  EXPECT_EQ(wizard.lblValidationInfo->text(),
            QStringLiteral("500 glyphs have been (partially) fixed. 0 glyphs still have problems."));
  EXPECT_GT(paintsDuringTheRun, 0) << "the windows were repainted while the worker ran";
  EXPECT_FALSE(font.IsMutating());
  ASSERT_EQ(manager.UndoRedoRepeat().UndoCount(), 1);
  manager.PerformUndo();
  TMemoryStream after;
  font.Items(0)->Layers().OutlinesSaveToStream(after);
  EXPECT_TRUE(after.Bytes() == before.Bytes()) << "one undo restores the first glyph";
}

}  // namespace
}  // namespace qm
