#pragma once
// The main window as the window tests start it: factory defaults, no welcome
// and no last session, shown and active, with one font open.
#include <QApplication>
#include <QFileInfo>
#include <QStringList>
#include <QTabWidget>
#include <QTest>

#include <memory>

#include <gtest/gtest.h>

#include "app/apptest.h"
#include "app/mainform.h"
#include "foundation/applicationsettings.h"
#include "glyphedit/frames.glyph.h"
#include "overview/fontwindow.h"
#include "uicommon/glypheditwindow.h"

namespace qmtest {

// Empty when the window did not become active or the font did not open.
// The caller keeps a TSavedAppSettings from before the call: the settings
// changed here go back with it.
inline std::unique_ptr<qm::TMainFormQuillmark> ShowMainFormWithFont(const QString& aFont) {
  qm::TAppSettings& s = qm::AppSettings();
  s.FactoryDefaults = true;
  s.OnStartupOpenFonts = false;
  s.OnStartupShowWelcome = false;
  s.FilesFromLastTime2.clear();
  auto form = std::make_unique<qm::TMainFormQuillmark>(QStringList{});
  form->resize(1100, 800);
  form->show();
  form->activateWindow();
  if (!QTest::qWaitForWindowActive(form.get()) || !form->OpenFontFile(aFont, -1)) return nullptr;
  QApplication::processEvents();
  return form;
}

// Closes every font without asking, then the window.
inline void CloseMainForm(std::unique_ptr<qm::TMainFormQuillmark>& aForm) {
  if (aForm) aForm->CloseAllFontPanels(false, true);
  aForm.reset();
}

// A test on the main window with DejaVu Sans open; skipped without the font.
struct TMainFormOnDejaVu : ::testing::Test {
  void SetUp() override {
    if (!QFileInfo::exists(kDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    Saved = std::make_unique<TSavedAppSettings>();
    Form = ShowMainFormWithFont(kDejaVu);
    ASSERT_NE(Form, nullptr);
  }
  void TearDown() override {
    CloseMainForm(Form);
    Saved.reset();
  }
  // A glyph window on aGlyph opened as the current tab, the main window
  // active again (opening one takes the activation away offscreen).
  qm::TFrameGlyph& ShowGlyphWindow(qm::TGlyphContainer* aGlyph) {
    qm::IGlyphEditWindow* window =
        Form->ActiveFontPanel()->Frame().OpenGlyphEditWindow(aGlyph, Form->ActiveFontPanel(), 0);
    EXPECT_NE(window, nullptr);
    auto& panel = dynamic_cast<qm::TDockPanelGlyph&>(*window->Panel());
    Form->Tabs().setCurrentWidget(&panel);
    QApplication::processEvents();
    Form->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    return panel.FrameGlyph();
  }
  std::unique_ptr<TSavedAppSettings> Saved;
  std::unique_ptr<qm::TMainFormQuillmark> Form;
};

}  // namespace qmtest
