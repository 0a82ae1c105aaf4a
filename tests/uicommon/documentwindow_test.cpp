// The active-window tracker over stand-in windows that implement only
// IDocumentWindow: which window it takes, and that it forgets one that goes
// without telling it.
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "support/testsupport.h"
#include "uicommon/activeforminfo.h"

using namespace qm;

namespace {

// Runs the active-window tracker against small widgets that record the calls they receive, so no
// real font or glyph window is needed. Each case gets a new font window, a glyph window pointing
// to it and a tracker, and runs a short script on them. The tracker reaches the windows through
// IDocumentWindow, asking for their kind, frame, font window and state. The cases then read the
// tracker's answers and the windows' counters and flags.
class TStandInWindow : public QWidget, public IDocumentWindow {
 public:
  // The font window is only pointed to, not owned, so it must outlive the glyph window that names
  // it.
  explicit TStandInWindow(TActiveForm aKind, TStandInWindow* aFontWindow = nullptr)
      : fKind(aKind), fFontWindow(aFontWindow) {}

  TActiveForm DocumentKind() const override { return fKind; }
  QWidget* DocumentFrame() override { return this; }
  bool DocumentDestroying() const override { return Destroying; }
  // A font window answers with itself, a glyph window with the one it was given, which may be
  // null.
  IDocumentWindow* DocumentFontWindow() override {
    return fKind == TActiveForm::tafFont ? this : static_cast<IDocumentWindow*>(fFontWindow);
  }
  bool DocumentAvailable() const override { return Available; }
  TTrueTypeFontManager* DocumentFontManager() const override { return nullptr; }
  void SyncDocumentSelection() override { ++Syncs; }
  TGlyphContainer* DocumentGlyph() const override { return nullptr; }
  TBaseLayerInstance* DocumentLayerInstance() const override { return nullptr; }
  void UpdateDocumentLayer(TBaseLayer* /*aLayer*/) override { ++LayerMoves; }
  // Both repaint calls add to one counter, so a full refresh of the font window counts as 2.
  void RepaintOverview() override { ++Repaints; }
  void RepaintGlyphWindows() override { ++Repaints; }

  bool Destroying = false;
  bool Available = true;
  int Syncs = 0;
  int LayerMoves = 0;
  int Repaints = 0;

 private:
  TActiveForm fKind;
  TStandInWindow* fFontWindow;
};

}  // namespace

TEST(ActiveFormInfoWindows, TheTrackerTakesAndForgetsWindowsThroughTheirInterface) {
  const struct {
    const char* Case;
    std::function<void(TActiveFormInfo&, TStandInWindow& aFont, TStandInWindow& aGlyph)> Run;
  } cases[] = {
      {"a frame of the other kind is no activation",
       [](TActiveFormInfo& t, TStandInWindow& font, TStandInWindow& glyph) {
         // The second argument is the kind the caller expects. Neither window matches it here, so
         // nothing is left pending and EndActivate has nothing to return.
         t.BeginActivate(&glyph, TActiveForm::tafFont);
         t.BeginActivate(&font, TActiveForm::tafGlyph);
         EXPECT_FALSE(t.Pending());
         EXPECT_EQ(t.EndActivate(), nullptr);
         // With the right kind the activation is held as pending, and EndActivate completes it and
         // returns the window.
         t.BeginActivate(&glyph, TActiveForm::tafGlyph);
         EXPECT_EQ(t.EndActivate(), &glyph);
         EXPECT_EQ(t.FontWindow(), &font) << "a glyph window brings its font window";
         EXPECT_TRUE(t.IsAvailable());
       }},
      {"a glyph window without a font window is tracked, never available",
       [](TActiveFormInfo& t, TStandInWindow&, TStandInWindow&) {
         // This window is destroyed at the end of the case while the tracker still lives.
         TStandInWindow orphan(TActiveForm::tafGlyph);
         EXPECT_TRUE(t.Activate(&orphan));
         EXPECT_EQ(t.GlyphWindow(), &orphan);
         EXPECT_FALSE(t.IsAvailable());
         EXPECT_FALSE(t.IsAvailableFont());
       }},
      {"a window being destroyed takes no activation",
       [](TActiveFormInfo& t, TStandInWindow&, TStandInWindow& glyph) {
         glyph.Destroying = true;
         EXPECT_FALSE(t.BeginActivate(&glyph));
         EXPECT_EQ(t.ActiveKind(), TActiveForm::tafNone);
       }},
      {"a window that goes without telling the tracker is forgotten",
       [](TActiveFormInfo& t, TStandInWindow& font, TStandInWindow&) {
         // It is on the heap so that it can be destroyed in the middle of the case. The font
         // window lives on, but it was tracked only through this glyph window and so goes with it.
         auto glyph = std::make_unique<TStandInWindow>(TActiveForm::tafGlyph, &font);
         t.Activate(glyph.get());
         glyph.reset();
         EXPECT_EQ(t.GlyphWindow(), nullptr);
         EXPECT_EQ(t.FontWindow(), nullptr);
         EXPECT_EQ(t.ActiveFrame(), nullptr);
       }},
      {"Forget knows a window by its widget; another widget changes nothing",
       [](TActiveFormInfo& t, TStandInWindow& font, TStandInWindow& glyph) {
         t.Activate(&glyph);
         QWidget other;
         t.Forget(&other);
         EXPECT_EQ(t.GlyphWindow(), &glyph);
         // The font window was never activated itself, yet forgetting it also drops the glyph
         // window that depends on it.
         t.Forget(&font);
         EXPECT_EQ(t.GlyphWindow(), nullptr) << "the active glyph window's font went";
       }},
      {"the calls reach the active window, repaints the font window",
       [](TActiveFormInfo& t, TStandInWindow& font, TStandInWindow& glyph) {
         t.Activate(&glyph);
         t.SyncActiveSelection();
         t.UpdateLayer(nullptr);
         t.InvalidateFontPanels();
         EXPECT_EQ(glyph.LayerMoves, 1);
         EXPECT_EQ(font.LayerMoves, 0);
         // A lower bound, which leaves room for a sync made during the activation.
         EXPECT_GE(glyph.Syncs, 1);
         EXPECT_EQ(font.Syncs, 0);
         EXPECT_EQ(font.Repaints, 2) << "its overview and its glyph windows";
         EXPECT_EQ(glyph.Repaints, 0);
         // Availability is asked again at each refresh, so the change takes effect without a new
         // activation.
         font.Available = false;
         t.InvalidateFontPanels();
         EXPECT_EQ(font.Repaints, 2) << "nothing while the font window is unavailable";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    // The order matters: the glyph window needs the font window's address, and the tracker,
    // declared last, is destroyed before the windows it points to.
    TStandInWindow font(TActiveForm::tafFont);
    TStandInWindow glyph(TActiveForm::tafGlyph, &font);
    TActiveFormInfo tracker;
    c.Run(tracker, font, glyph);
  }
}
