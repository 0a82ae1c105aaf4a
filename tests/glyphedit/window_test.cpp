// A glyph edit window as a font window opens it: through the installed
// factory, with a host that answers the neighbouring glyphs.
#include "document/glyphcontainer.h"
#include "frameharness.h"

using namespace qm;
using qmtest::FrameTest;

namespace {

struct TTestHost : IGlyphEditWindowHost {
  std::vector<IGlyphEditWindow*> Destroyed;
  std::vector<TGlyphContainer*> Edited;
  int32_t Last = 0;  // the last glyph of the host's order
  int Repaints = 0;
  QString Preview;
  void GlyphWindowDestroyed(IGlyphEditWindow* aWindow) override { Destroyed.push_back(aWindow); }
  void GlyphWindowSelectionChanged() override {}
  int32_t GetPrevNextGlyph(int32_t aIndex, bool aNext) override {
    if (aNext) return aIndex >= Last ? aIndex : aIndex + 1;
    return aIndex <= 0 ? aIndex : aIndex - 1;
  }
  void EditGlyph(IGlyphEditWindow*, TGlyphContainer* aGlyph) override { Edited.push_back(aGlyph); }
  void UpdateAllGlyphForms() override { ++Repaints; }
  void DragFontFiles(const QStringList&) override {}
  void SetPreviewText(const QString& aText, bool) override { Preview = aText; }
};

}  // namespace

TEST_F(FrameTest, TheInstalledFactoryMakesAWindowThatNavigatesThroughItsHost) {
  TTestHost host;
  host.Last = h.Doc().Count() - 1;
  IGlyphEditWindow* window = GlyphEditWindowFactory()(parentTab, h.Manager, host);
  ASSERT_NE(window, nullptr);
  window->UpdateLayer(h.Doc().FontMasters().DefaultMaster());
  window->SetGlyphContainer(h.Glyph(QStringLiteral("zero")));
  tabs->addTab(window->Panel(), QString());  // docked by the main window
  window->Initialize(parentTab, 0);
  EXPECT_EQ(tabs->indexOf(window->Panel()), 1);
  auto* panel = static_cast<TDockPanelGlyph*>(window);
  TControllerGlyph& controller = panel->FrameGlyph().ControllerGlyph();
  const int32_t zero = controller.GlyphIndex();
  // "." and "," step through the host's order.
  QKeyEvent next(QEvent::KeyPress, Qt::Key_Period, Qt::NoModifier, QStringLiteral("."));
  QApplication::sendEvent(&panel->FrameGlyph().PaintBox(), &next);
  EXPECT_EQ(controller.GlyphIndex(), zero + 1);
  // On the last glyph the host answers the same index: the glyph stays.
  controller.JumpToGlyph(host.Last);
  EXPECT_FALSE(controller.GlyphNext());
  EXPECT_EQ(controller.GlyphIndex(), host.Last);
  EXPECT_FALSE(controller.CanNavNext());
  EXPECT_TRUE(controller.GlyphPrevious());
  EXPECT_EQ(controller.GlyphIndex(), host.Last - 1);
  // Guidelines from the selection repaint every window of the font.
  controller.SetSelectionMode(TElementSelectionMode::smElement);
  controller.SelectAll();
  controller.GuidelinesFromSelection();
  EXPECT_GT(host.Repaints, 0);
  delete window->Panel();
  ASSERT_EQ(host.Destroyed.size(), 1u);
  EXPECT_EQ(host.Destroyed[0], window);
  EXPECT_EQ(tabs->count(), 1);
}
