#pragma once
// The main window a panel test works in: factory settings without start-up
// fonts or welcome page, the window shown and active with one font open, and
// the settings given back when it goes.
#include <QApplication>
#include <QDockWidget>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

#include "app/apptest.h"
#include "app/mainform.h"
#include "foundation/applicationsettings.h"
#include "glyphedit/frames.glyph.h"
#include "overview/fontwindow.h"
#include "uicommon/glypheditwindow.h"

namespace qmtest {

struct TPanelWindowTest : ::testing::Test {
  // Before the window: it reads them as it starts.
  void StartSettings() {
    Saved = std::make_unique<TSavedAppSettings>();
    qm::AppSettings().FactoryDefaults = true;
    qm::AppSettings().OnStartupOpenFonts = false;
    qm::AppSettings().OnStartupShowWelcome = false;
    qm::AppSettings().FilesFromLastTime2.clear();
  }
  // aDock, when named, is docked at the right before aFont opens.
  void OpenWindow(const QString& aFont, int aWidth, int aHeight, const QString& aDock = QString()) {
    Form = std::make_unique<qm::TMainFormQuillmark>(QStringList{});
    Form->resize(aWidth, aHeight);
    Form->show();
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    if (!aDock.isEmpty()) {
      QDockWidget* dock = Form->Panel(aDock);
      Form->addDockWidget(Qt::RightDockWidgetArea, dock);
      dock->setFloating(false);
      dock->show();
    }
    ASSERT_TRUE(Form->OpenFontFile(aFont, -1));
    QApplication::processEvents();
  }
  void TearDown() override {
    if (Form) Form->CloseAllFontPanels(false, true);
    Form.reset();
    Saved.reset();
  }
  // aGlyph's window opened from the active font window as the current tab,
  // the main window active again; null when it did not open or activate.
  qm::TFrameGlyph* OpenGlyphWindow(qm::TGlyphContainer* aGlyph) {
    qm::TDockPanelFont* font = Form->ActiveFontPanel();
    qm::IGlyphEditWindow* opened = font->Frame().OpenGlyphEditWindow(aGlyph, font, 0);
    if (!opened) return nullptr;
    auto& panel = dynamic_cast<qm::TDockPanelGlyph&>(*opened->Panel());
    Form->Tabs().setCurrentWidget(&panel);
    QApplication::processEvents();
    Form->activateWindow();
    if (!QTest::qWaitForWindowActive(Form.get())) return nullptr;
    return &panel.FrameGlyph();
  }
  // The window active again first: a dialog or a test before may have taken it.
  void Focus(QWidget* aWidget) {
    if (QApplication::activeWindow() != Form.get()) {
      Form->activateWindow();
      ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    }
    aWidget->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), aWidget) << aWidget->objectName().toStdString();
  }

  std::unique_ptr<TSavedAppSettings> Saved;
  std::unique_ptr<qm::TMainFormQuillmark> Form;
};

}  // namespace qmtest
