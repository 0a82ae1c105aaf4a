#pragma once
// A real glyph window offscreen: the dock panel with its frame on the edit
// font (make_edit_font.py, or the font a test opens instead) in a font
// manager, inside a tab strip beside a parent tab, shown at a fixed canvas
// size. Mouse and key events go through QTest to the canvas.
#include <QApplication>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>

#include <memory>

#include "document/fontcontainer.h"
#include "document/quillmarkproject.h"
#include "foundation/applicationsettings.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/frames.glyph.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayerselection.h"
#include "support/actionharness.h"
#include "variations/variations.masters.h"

namespace qmtest {

class FrameTest : public ::testing::Test {
 public:
  void SetUp() override {
    qm::AppSettings().ShowRulers = false;
    qm::AppSettings().ShowScrollbars = true;
    qm::AppSettings().ClassicArrowKeySteps = false;
    QString skip;
    if (!OpenTestFont(skip)) GTEST_SKIP() << skip.toStdString();
    h.Manager.SelectedLayerInstance().SetLayer(h.Doc().FontMasters().DefaultMaster());
    tabs = std::make_unique<QTabWidget>();
    parentTab = new QWidget();
    tabs->addTab(parentTab, QStringLiteral("font"));
    tabs->resize(900, 700);
  }
  void TearDown() override {
    panel.reset();
    tabs.reset();
  }
  // The font the windows edit: the edit font, made at test time.
  virtual bool OpenTestFont(QString& aSkip) {
    const QString path = TestOutputPath(QStringLiteral("frame.ttf"));
    RunFixtureScript(QStringLiteral("glyphedit/make_edit_font.py"), {path}, aSkip);
    return h.OpenFont(path, aSkip);
  }

  // Opens a window on the glyph with the canvas at aWidth x aHeight.
  qm::TFrameGlyph& Open(const char* aName, int aWidth = 800, int aHeight = 600, int aIndex = 0) {
    panel = std::make_unique<qm::TDockPanelGlyph>(parentTab, h.Manager);
    qm::TFrameGlyph& frame = panel->FrameGlyph();
    frame.UpdateLayer(h.Doc().FontMasters().DefaultMaster());
    frame.SetGlyphContainer(h.Glyph(QString::fromLatin1(aName)));
    frame.Initialize(tabs.get(), parentTab, aIndex);
    tabs->setCurrentWidget(panel.get());
    tabs->show();
    QApplication::processEvents();
    Resize(aWidth, aHeight);
    frame.PaintBox().setFocus();
    QApplication::processEvents();
    return frame;
  }
  // The panel is sized so that the canvas gets exactly the size asked.
  void Resize(int aWidth, int aHeight) {
    qm::TFrameGlyph& frame = F();
    // Several rounds: the layout settles after the bars get their sizes.
    for (int i = 0; i < 6 && frame.PaintBox().size() != QSize(aWidth, aHeight); ++i) {
      tabs->resize(tabs->size() + QSize(aWidth, aHeight) - frame.PaintBox().size());
      QApplication::processEvents();
    }
    EXPECT_EQ(frame.PaintBox().size(), QSize(aWidth, aHeight));
  }

  qm::TFrameGlyph& F() { return panel->FrameGlyph(); }
  qm::TControllerGlyph& C() { return F().ControllerGlyph(); }
  QWidget& Canvas() { return F().PaintBox(); }
  qm::TBaseGlyphLayer& Layer() { return *C().ActiveLayer(); }
  qm::TGlyphLayerSelection& Sel() { return Layer().Selection(); }

  QPoint Pixel(double aX, double aY) {
    return {static_cast<int>(std::nearbyint(F().FontToScreenX(static_cast<float>(aX)))),
            static_cast<int>(std::nearbyint(F().FontToScreenY(static_cast<float>(aY))))};
  }
  void Key(int aKey, Qt::KeyboardModifiers aMods = Qt::NoModifier, const QString& aText = QString()) {
    QKeyEvent press(QEvent::KeyPress, aKey, aMods, aText);
    QApplication::sendEvent(&Canvas(), &press);
    QKeyEvent release(QEvent::KeyRelease, aKey, aMods, aText);
    QApplication::sendEvent(&Canvas(), &release);
  }
  void KeyDown(int aKey, Qt::KeyboardModifiers aMods = Qt::NoModifier, const QString& aText = QString(),
               bool aRepeat = false) {
    QKeyEvent press(QEvent::KeyPress, aKey, aMods, aText, aRepeat);
    QApplication::sendEvent(&Canvas(), &press);
  }
  void KeyUp(int aKey, Qt::KeyboardModifiers aMods = Qt::NoModifier, const QString& aText = QString(),
             bool aRepeat = false) {
    QKeyEvent release(QEvent::KeyRelease, aKey, aMods, aText, aRepeat);
    QApplication::sendEvent(&Canvas(), &release);
  }
  void Press(QPoint aAt, Qt::MouseButton aButton = Qt::LeftButton, Qt::KeyboardModifiers aMods = Qt::NoModifier) {
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(aAt), Canvas().mapToGlobal(QPointF(aAt)), aButton, aButton, aMods);
    QApplication::sendEvent(&Canvas(), &e);
  }
  void Move(QPoint aAt, Qt::MouseButtons aHeld = Qt::LeftButton, Qt::KeyboardModifiers aMods = Qt::NoModifier) {
    QMouseEvent e(QEvent::MouseMove, QPointF(aAt), Canvas().mapToGlobal(QPointF(aAt)), Qt::NoButton, aHeld, aMods);
    QApplication::sendEvent(&Canvas(), &e);
  }
  void Release(QPoint aAt, Qt::MouseButton aButton = Qt::LeftButton, Qt::KeyboardModifiers aMods = Qt::NoModifier) {
    QMouseEvent e(QEvent::MouseButtonRelease, QPointF(aAt), Canvas().mapToGlobal(QPointF(aAt)), aButton,
                  Qt::NoButton, aMods);
    QApplication::sendEvent(&Canvas(), &e);
  }
  void Wheel(QPoint aAt, int aDelta, Qt::KeyboardModifiers aMods = Qt::NoModifier) {
    QWheelEvent e(QPointF(aAt), Canvas().mapToGlobal(QPointF(aAt)), QPoint(), QPoint(0, aDelta), Qt::NoButton, aMods,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(&Canvas(), &e);
  }
  int Undos() { return h.Manager.UndoRedoRepeat().UndoCount(); }

  TActionHarness h;
  std::unique_ptr<QTabWidget> tabs;
  QWidget* parentTab = nullptr;
  std::unique_ptr<qm::TDockPanelGlyph> panel;
};

}  // namespace qmtest
