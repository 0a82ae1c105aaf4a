// The tool panels on a fresh profile: each opens at a size that shows its
// content, docked beside the others or floating where it floats.
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

#include "app/apptest.h"
#include "app/mainform.h"
#include "app/panelwindowtest.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontmanager/truetypefontmanager.h"
#include "glyphedit/frames.glyph.h"
#include "overview/fontwindow.h"
#include "panels/frames.layers.h"
#include "support/testsupport.h"
#include "uicommon/activeforminfo.h"

namespace qm {
namespace {

struct MainFormPanels : qmtest::TPanelWindowTest {
  void SetUp() override {
    StartSettings();
    QFile::remove(TMainFormQuillmark::LayoutFileName());
    if (!QFileInfo::exists(qmtest::kDejaVu)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    OpenWindow(qmtest::kDejaVu, 1280, 800);
  }
};

// The panels a fresh profile hides, their commands and the least height of
// their content.
const struct {
  const char* Action;
  const char* Dock;
  int Height;
} kHidden[] = {{"acPanelsMasters", "dpMasters", 200},
               {"acPanelsValidation", "dpValidation", 160},
               {"acPanelsPalette", "dpPalette", 160},
               {"acPanelsVariations", "dpVariations", 80}};

// One at a time and all together, each opens docked at least as tall as
// its content asks, and the glyph views keep their room beside them.
TEST_F(MainFormPanels, EachPanelOpensAtASizeThatShowsItsContent) {
  for (bool together : {false, true}) {
    for (const auto& p : kHidden) {
      SCOPED_TRACE(std::string(p.Dock) + (together ? " with the others" : ""));
      QDockWidget* dock = Form->Panel(QString::fromLatin1(p.Dock));
      ASSERT_TRUE(dock->isHidden());
      Form->Action(QString::fromLatin1(p.Action))->trigger();
      QApplication::processEvents();
      EXPECT_TRUE(dock->isVisible());
      EXPECT_FALSE(dock->isFloating());
      EXPECT_GE(dock->widget()->height(), p.Height);
      EXPECT_GE(Form->Tabs().width(), 700) << "the font window keeps its width";
      if (!together) {
        Form->Action(QString::fromLatin1(p.Action))->trigger();
        QApplication::processEvents();
      }
    }
    // The panels shown from the start keep theirs too.
    for (const auto& [dock, height] : {std::pair{"dpGlyphProperties", 120}, std::pair{"dpAnchors", 120},
                                       std::pair{"dpPreview", 110}, std::pair{"dpTransform", 110}}) {
      const QDockWidget* panel = Form->Panel(QString::fromLatin1(dock));
      if (!panel->isVisible()) continue;  // behind another's tab
      EXPECT_GE(panel->widget()->height(), height) << dock;
    }
  }
  // The window did not outgrow its size to make room.
  EXPECT_EQ(Form->height(), 800);
}

// Font Properties floats where the design layout puts it on the window's
// screen: an eighth of the work area in, a tenth down, as wide as its pages'
// content with room for their scroll bar (at least 400), 70 % of the rest of
// the height.
TEST_F(MainFormPanels, FontPropertiesFloatsWideEnoughForItsPages) {
  QDockWidget* dock = Form->Panel(QStringLiteral("dpFontProperties"));
  Form->Action(QStringLiteral("acPanelsFontProperties"))->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(dock->isVisible());
  EXPECT_TRUE(dock->isFloating());
  const QRect area = Form->screen()->availableGeometry();
  ASSERT_EQ(area, QRect(0, 0, 800, 800)) << "the offscreen screen";
  const int content = dock->widget()->sizeHint().width() + dock->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  ASSERT_GT(content, 400) << "the pages are wider than the least width";
  EXPECT_EQ(dock->geometry(), QRect(100, 80, std::min(content, 700), 504));
}

// A tool panel dragged by its title keeps the window busy from the start of
// the drag to the drop, whichever of the nine it is: a press and a move
// shorter than a drag's distance are no drag. A file queued during the drag
// waits for the drop and opens then.
TEST_F(MainFormPanels, ADraggedPanelHoldsQueuedFilesUntilItIsDropped) {
  const char* const panels[] = {"dpFontProperties", "dpMasters", "dpVariations", "dpGlyphProperties", "dpAnchors",
                                "dpValidation",     "dpPalette", "dpPreview",    "dpTransform"};
  const QString second = QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
  ASSERT_TRUE(QFileInfo::exists(second));
  for (const char* name : panels) {
    SCOPED_TRACE(name);
    QDockWidget* dock = Form->Panel(QString::fromLatin1(name));
    Form->addDockWidget(Qt::RightDockWidgetArea, dock);
    dock->setFloating(false);
    dock->show();
    dock->raise();
    QApplication::processEvents();
    ASSERT_TRUE(dock->isVisible());
    ASSERT_FALSE(dock->isFloating());
    const QPoint title(dock->width() / 2, dock->widget()->geometry().top() / 2);
    ASSERT_GT(title.y(), 0) << "a title above the content";
    QTest::mousePress(dock, Qt::LeftButton, {}, title);
    QTest::mouseMove(dock, title + QPoint(-2, 0));
    EXPECT_FALSE(Form->IsBusy()) << "not yet a drag";
    for (int step = 1; step <= 6; ++step) QTest::mouseMove(dock, title + QPoint(-12 * step, 3 * step));
    EXPECT_TRUE(Form->IsBusy()) << "dragged";
    EXPECT_FALSE(Form->CanOpenQueuedFiles());
    const bool queueing = QString::fromLatin1(name) == QLatin1String("dpPreview");
    if (queueing) {
      Form->QueueFile({second, -1, {}});
      Form->ProcessQueue();
      EXPECT_EQ(Form->Queue().size(), 1u) << "the file waits while the panel moves";
      EXPECT_EQ(Form->FontPanelCount(), 1);
    }
    QTest::mouseRelease(QWidget::mouseGrabber() != nullptr ? QWidget::mouseGrabber() : dock, Qt::LeftButton, {},
                        title + QPoint(-72, 18));
    EXPECT_FALSE(Form->IsBusy()) << "dropped";
    if (queueing) {
      EXPECT_TRUE(qmtest::WaitUntil([this] { return Form->FontPanelCount() == 2; }, 20000)) << "opened after the drop";
      EXPECT_TRUE(Form->Queue().empty());
    }
    // A click on the title is no drag.
    Form->addDockWidget(Qt::RightDockWidgetArea, dock);
    dock->setFloating(false);
    QApplication::processEvents();
    QTest::mouseClick(dock, Qt::LeftButton, {}, title);
    EXPECT_FALSE(Form->IsBusy()) << "clicked";
  }
}

// The active-window record is the process's: a main window that goes takes
// its windows out of it, and the next main window's panels follow that
// window's own font and glyph windows.
TEST_F(MainFormPanels, ANewMainWindowsPanelsFollowItsWindowsNotTheClosedOnes) {
  TActiveFormInfo& tracker = TActiveFormInfo::Instance();
  auto open = [this](const QString& aName) -> TFrameGlyph* {
    TGlyphContainer* glyph = nullptr;
    if (!Form->ActiveFontPanel()->Frame().FontManager()->FontContainer().GlyphByName(aName, glyph)) return nullptr;
    TFrameGlyph* frame = OpenGlyphWindow(glyph);
    if (frame != nullptr) {
      frame->PaintBox().setFocus(Qt::OtherFocusReason);
      QApplication::processEvents();
    }
    return frame;
  };
  Form->Action(QStringLiteral("acPanelsMasters"))->trigger();
  TFrameGlyph* first = open(QStringLiteral("o"));
  ASSERT_NE(first, nullptr);
  ASSERT_EQ(tracker.GlyphWindow(), first);
  // Gone whole, its font and glyph windows with it, as a session ends.
  Form.reset();
  EXPECT_EQ(tracker.GlyphWindow(), nullptr);
  EXPECT_EQ(tracker.FontWindow(), nullptr);
  EXPECT_FALSE(tracker.IsAvailable());
  EXPECT_EQ(tracker.FontManager(), nullptr);

  OpenWindow(qmtest::kDejaVu, 1280, 800);
  TFrameFont& font = Form->ActiveFontPanel()->Frame();
  Form->Action(QStringLiteral("acPanelsMasters"))->trigger();
  QApplication::processEvents();
  TFrameGlyph* second = open(QStringLiteral("n"));
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(tracker.FontWindow(), &font);
  EXPECT_EQ(tracker.GlyphWindow(), second);
  ASSERT_TRUE(tracker.IsAvailable());
  EXPECT_EQ(tracker.SelectedGlyph()->Name(), QStringLiteral("n"));
  const TFrameLayers& layers = Form->LayersFrame();
  EXPECT_EQ(layers.FontManager(), font.FontManager());
  ASSERT_NE(layers.Glyph(), nullptr);
  EXPECT_EQ(layers.Glyph()->Name(), QStringLiteral("n"));
  // A glyph window closed on its own goes too; the font window stays.
  const QPointer<TFrameGlyph> closing = second;
  second->CloseDockPanel();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  QApplication::processEvents();
  ASSERT_TRUE(closing.isNull());
  EXPECT_EQ(tracker.GlyphWindow(), nullptr);
}

}  // namespace
}  // namespace qm
