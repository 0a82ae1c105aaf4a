// A glyph window with the smart-component panel and the elements popup open,
// grabbed at scale 1 and, in a child run, at 1.5: the canvas with its panel,
// and the popup as the window of its own it is.
#include <QMenu>
#include <QSlider>

#include "frameharness.h"
#include "geometry/geometry.composites.h"
#include "glyphedit/frames.glyph.panels.h"
#include "glyphedit/frames.glyph.popups.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "support/testsupport.h"
#include "variations/variations.locations.h"

using namespace qm;
using qmtest::FrameTest;

namespace {

// Builds one window state and checks it twice, with the device pixel ratio telling the two runs
// apart. Two axes go onto "square" first, then "composite" is opened, its element 0 selected and a
// panel slider moved, so the later grabs show an edited component. The run at scale 1 ends by
// starting the scaled one.
class PanelShot : public FrameTest {};

}  // namespace

TEST_F(PanelShot, SmartPanelAndPopupAreGrabbedAtScaleOneAndOneAndAHalf) {
  for (const char* name : {"Weight", "Width"}) {
    auto axis = std::make_unique<TSmartAxis>();
    axis->Name = QString::fromLatin1(name);
    axis->MinValue = 0;
    axis->DefaultValue = 0;
    axis->MaxValue = 1000;
    h.Glyph(QStringLiteral("square"))->EditSmartAxes().Add(std::move(axis));
  }
  Open("composite");
  TOutlineComponent* component = nullptr;
  ASSERT_TRUE(Layer().Outline().Elements().ElementAsComponent(0, component));
  Sel().SetSelectionModeForw(TElementSelectionMode::smElement);
  Sel().AddElementSelection(0);
  F().ShowContextInfoPanel(3);
  F().ShowSmartComponentInfo(component->Component(), 0);
  TContextInfoPanel& panelInfo = F().ContextInfo();
  panelInfo.SmartSlider(0)->setValue(400);
  QApplication::processEvents();
  // Moving the slider must leave the component selected.
  EXPECT_EQ(C().NumberOfSelectedElements(), 1);

  const double ratio = Canvas().devicePixelRatioF();
  // 1.25 lies halfway between the two expected ratios; the suffix keeps one run from overwriting
  // the other's images.
  const bool scaled = ratio > 1.25;
  const QString suffix = scaled ? QStringLiteral("1.5x") : QStringLiteral("1x");
  QMenu* menu = nullptr;
  {
    // sendEvent returns only after the canvas has handled the event, so the popup can be asked for
    // right away.
    QContextMenuEvent e(QContextMenuEvent::Mouse, Pixel(350, 250), Canvas().mapToGlobal(Pixel(350, 250)));
    QApplication::sendEvent(&Canvas(), &e);
    menu = F().Popups().Shown();
  }
  ASSERT_NE(menu, nullptr);
  QApplication::processEvents();
  ASSERT_TRUE(menu->isVisible());

  const QImage canvas = Canvas().grab().toImage();
  // At 1.5 the 800 by 600 canvas gives an image of 1200 by 900.
  EXPECT_EQ(canvas.size(), (QSize(800, 600) * ratio));
  EXPECT_TRUE(canvas.save(qmtest::TestOutputPath(QStringLiteral("glyphwindow-smartpanel-%1.png").arg(suffix))));
  // The panel's face, at its place in device pixels.
  const QRect face = panelInfo.geometry();
  // Widget geometry is in logical pixels, the image in device pixels: a logical x of 100 is read
  // at 150 when scaled.
  const QPoint inside(static_cast<int>((face.right() - 6) * ratio), static_cast<int>((face.top() + 6) * ratio));
  EXPECT_EQ(canvas.pixelColor(inside), QColor(240, 240, 240));
  // QRect::bottom() is the last row inside, so the panel's lower edge is at 592.
  EXPECT_EQ(face.bottom() + 1, 600 - 8);

  const QImage popup = menu->grab().toImage();
  EXPECT_EQ(popup.size(), menu->size() * ratio);
  EXPECT_TRUE(popup.save(qmtest::TestOutputPath(QStringLiteral("glyphwindow-popup-%1.png").arg(suffix))));
  menu->hide();
  EXPECT_EQ(F().FailedPaints(), 0);
  // Without this condition the child run would start another child.
  if (!scaled) {
    EXPECT_TRUE(
        qmtest::PassesAtOneAndAHalf(QStringLiteral("PanelShot.SmartPanelAndPopupAreGrabbedAtScaleOneAndOneAndAHalf")));
  }
}
