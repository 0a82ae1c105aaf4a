// The active document tracker over real font and glyph windows: activation
// and its transition, closing, the cached objects and the counter that
// tells panels their view went stale.
#include <QApplication>
#include <QFileInfo>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontmanager/truetypefontmanager.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/frames.glyph.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "overview/fontwindow.h"
#include "overview/glyphlistview/glyphlistview.h"
#include "support/actionharness.h"
#include "support/testsupport.h"
#include "tables/opentypeimporter.h"
#include "uicommon/activeforminfo.h"
#include "uicommon/mainwindow.calls.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

// Ignores docking, closing and model changes, so the windows can run without a real main window.
class TTrackerMainWindow : public IMainWindowCalls {
 public:
  void DockAsTabbedDoc(QWidget*) override {}
  void QueueDockPanelClose(QWidget*) override {}
  void ModelChanged(TModelChanges) override {}
};

// Two font windows (DejaVu Sans, and the two-master font) and two glyph
// windows on the first font, one on the second.
class ActiveFormInfoTest : public ::testing::Test {
 protected:
  // Builds the windows in the order they depend on each other: fonts, the tab widget, then the
  // glyph windows that refer to both. On a skip the members stay empty, and TearDown, which still
  // runs, has nothing to release.
  void SetUp() override {
    QString skip;
    const QString masters = qmtest::TestOutputPath(QStringLiteral("tracker_masters.ttf"));
    qmtest::RunFixtureScript(QStringLiteral("make_two_master_font.py"), {masters}, skip);
    // The presence of the file decides and not the script's result. The script's own message is
    // added to the skip text.
    if (!QFileInfo::exists(QString::fromLatin1(qmtest::kDejaVuSans)) || !QFileInfo::exists(masters))
      GTEST_SKIP() << "fonts-dejavu-core or the two-master fixture is missing " << skip.toStdString();
    Font1 = OpenFont(QString::fromLatin1(qmtest::kDejaVuSans));
    Font2 = OpenFont(masters);
    Tabs = std::make_unique<QTabWidget>();
    Tabs->addTab(new QWidget(), QStringLiteral("font"));
    Glyph1 = OpenGlyph(*Font1, "A");
    Glyph2 = OpenGlyph(*Font1, "B");
    Glyph3 = OpenGlyph(*Font2, nullptr);
    Tabs->show();
    QApplication::processEvents();
  }
  // The glyph windows were built on the font frames, their managers and the tab widget, so they go
  // before all of these.
  void TearDown() override {
    Glyph1.reset();
    Glyph2.reset();
    Glyph3.reset();
    Tabs.reset();
    Font1.reset();
    Font2.reset();
  }
  std::unique_ptr<TDockPanelFont> OpenFont(const QString& aPath) {
    auto manager = std::make_unique<TTrueTypeFontManager>();
    manager->SetUIService(&UI);
    TOpenTypeImporter(manager->FontContainer()).ImportFromFile(aPath);
    // Clears what the import may have recorded, so the test starts with an empty undo history.
    manager->UndoRedoRepeat().Clear();
    auto panel = std::make_unique<TDockPanelFont>();
    panel->Frame().SetMainWindow(&Main);
    // The frame takes ownership of the manager here, so the local pointer is empty afterwards.
    // Initialize follows once the main window and the manager are both in place.
    panel->Frame().SetFontManager(std::move(manager));
    panel->Frame().Initialize();
    panel->resize(600, 400);
    panel->show();
    return panel;
  }
  // On the named glyph, else on the font's first glyph with an outline.
  std::unique_ptr<TDockPanelGlyph> OpenGlyph(TDockPanelFont& aFont, const char* aName) {
    TTrueTypeFontManager& manager = *aFont.Frame().FontManager();
    TFontContainer& font = manager.FontContainer();
    TGlyphContainer* glyph = nullptr;
    if (aName != nullptr) font.GlyphByName(QString::fromLatin1(aName), glyph);
    // Runs when no name was given or the lookup left the pointer null. Index 0 is skipped and the
    // loop ends at the first item that is not null.
    for (int i = 1; glyph == nullptr && i < font.Count(); ++i) glyph = font.Items(i);
    auto panel = std::make_unique<TDockPanelGlyph>(&aFont.Frame(), manager);
    TFrameGlyph& frame = panel->FrameGlyph();
    // The layer and the glyph are set before Initialize, which receives the tab widget and its
    // first page.
    frame.UpdateLayer(font.FontMasters().DefaultMaster());
    frame.SetGlyphContainer(glyph);
    frame.Initialize(Tabs.get(), Tabs->widget(0), 0);
    return panel;
  }
  TFrameFont& F1() { return Font1->Frame(); }
  TFrameFont& F2() { return Font2->Frame(); }
  TFrameGlyph& G1() { return Glyph1->FrameGlyph(); }
  TFrameGlyph& G2() { return Glyph2->FrameGlyph(); }
  TFrameGlyph& G3() { return Glyph3->FrameGlyph(); }

  // Declared before the windows, which hold pointers to these two, so they are destroyed after
  // them.
  qmtest::TRecordingUIService UI;
  TTrackerMainWindow Main;
  std::unique_ptr<TDockPanelFont> Font1, Font2;
  std::unique_ptr<QTabWidget> Tabs;
  std::unique_ptr<TDockPanelGlyph> Glyph1, Glyph2, Glyph3;
};

// Every availability query at once: "AFGfg" for IsAvailable, IsAvailableFont,
// IsGlyph, IsFont, IfGlyph and IfFont true, '-' where false.
std::string Availability(TActiveFormInfo& aTracker) {
  // The letters have fixed places, so one string comparison checks six answers. IfFont is written
  // as "o" to differ from IsFont: an active font window reads "AF-f-o" and an active glyph window
  // "AFG-g-".
  IDocumentWindow* font = nullptr;
  IDocumentWindow* glyph = nullptr;
  std::string s;
  s += aTracker.IsAvailable() ? 'A' : '-';
  s += aTracker.IsAvailableFont() ? 'F' : '-';
  s += aTracker.IsGlyph() ? 'G' : '-';
  s += aTracker.IsFont() ? 'f' : '-';
  s += aTracker.IfGlyph(glyph) ? 'g' : '-';
  s += aTracker.IfFont(font) ? 'o' : '-';
  return s;
}

}  // namespace

TEST_F(ActiveFormInfoTest, TheEdgeCasesOfActivationClosingAndTheCache) {
  const struct {
    const char* Case;
    std::function<void(TActiveFormInfo&)> Run;
  } cases[] = {
      {"the same window twice changes nothing",
       [&](TActiveFormInfo& t) {
         ASSERT_TRUE(t.Activate(&F1()));
         // Both numbers are kept, because a repeated activation must move neither of them, whether
         // it comes as a begin or as a full Activate.
         const int counter = t.Counter(), serial = t.ActivationSerial();
         EXPECT_FALSE(t.BeginActivate(&F1()));
         EXPECT_FALSE(t.Activate(&F1()));
         EXPECT_EQ(t.Counter(), counter);
         EXPECT_EQ(t.ActivationSerial(), serial);
         // An uncommitted begin is still reported by the next Activate.
         EXPECT_TRUE(t.BeginActivate(&G1()));
         // The begin above already made the change, but Activate still answers true because it was
         // not yet committed. The next call finds nothing pending and answers false.
         EXPECT_TRUE(t.Activate(&G1()));
         EXPECT_FALSE(t.Activate(&G1()));
       }},
      {"another glyph window of the same font keeps SameFont",
       [&](TActiveFormInfo& t) {
         t.Activate(&G1());
         t.Activate(&G2());
         EXPECT_TRUE(t.SameFont());
         t.Activate(&F1());
         EXPECT_TRUE(t.SameFont()) << "from a glyph window to its own font window";
         // The third glyph window belongs to the second font, so the tracked font window must
         // change along with it.
         t.Activate(&G3());
         EXPECT_FALSE(t.SameFont());
         EXPECT_EQ(t.FontWindow(), &F2());
       }},
      {"nothing is available in a transition",
       [&](TActiveFormInfo& t) {
         t.Activate(&G1());
         EXPECT_EQ(Availability(t), "AFG-g-");
         // A begin without a commit leaves the tracker in its transition, where every query has to
         // answer false, even though a window is already known.
         t.BeginActivate(&F1());
         EXPECT_EQ(Availability(t), "------");
         t.CommitActivate();
         EXPECT_EQ(Availability(t), "AF-f-o");
         // Closing the active window opens a transition of its own. The commit ends it, but with
         // no window tracked the answers stay false.
         t.Closed(&F1());
         EXPECT_EQ(Availability(t), "------");
         EXPECT_EQ(t.ActiveForm(), TActiveForm::tafNone);
         t.CommitActivate();
         EXPECT_EQ(Availability(t), "------") << "nothing tracked after the commit either";
       }},
      {"closing an untracked window changes nothing, the active glyph window's font resets",
       [&](TActiveFormInfo& t) {
         t.Activate(&G1());
         const int counter = t.Counter();
         // G2 shares the active window's font but is not the active glyph window, so closing it
         // must leave the tracker alone, just like the windows of the other font.
         t.Closed(&G2());
         t.Closed(&F2());
         t.Closed(&G3());
         EXPECT_EQ(t.Counter(), counter);
         EXPECT_EQ(t.GlyphWindow(), &G1());
         EXPECT_EQ(Availability(t), "AFG-g-");
         // The active glyph window is still open, yet it cannot be used without its font window,
         // so both are dropped and the counter moves on.
         t.Closed(&F1());
         EXPECT_EQ(t.GlyphWindow(), nullptr);
         EXPECT_EQ(t.FontWindow(), nullptr);
         EXPECT_EQ(t.FontManager(), nullptr);
         EXPECT_GT(t.Counter(), counter);
       }},
      {"a font window with nothing selected: a font manager and a position, no glyph",
       [&](TActiveFormInfo& t) {
         // Clears what an earlier case may have selected, since the cases share their windows.
         F1().Grid().ClearSelection();
         t.Activate(&F1());
         EXPECT_EQ(t.FontManager(), F1().FontManager());
         EXPECT_EQ(t.LayerInstance(), &F1().FontManager()->FontContainer().LayerInstance());
         EXPECT_EQ(t.SelectedGlyph(), nullptr);
         EXPECT_EQ(t.Layer(), nullptr);
         // With a selection the glyph and its layer at the position come.
         F1().SelectGlyph(36);
         // The empty answer from before may be cached, so the selection is looked up afresh after
         // this.
         t.Invalidate();
         ASSERT_NE(t.SelectedGlyph(), nullptr);
         EXPECT_EQ(t.SelectedGlyph()->GlyphIndex(), 36);
         EXPECT_EQ(t.Layer(), t.SelectedGlyph()->Layers().DefaultMaster());
       }},
      {"a glyph pending deletion gives no glyph",
       [&](TActiveFormInfo& t) {
         t.Activate(&G1());
         TGlyphContainer* glyph = G1().GlyphContainer();
         ASSERT_NE(t.SelectedGlyph(), nullptr);
         TFontContainer& font = F1().FontManager()->FontContainer();
         // The state change is enclosed in an update of the font, and the flag is taken off again
         // before it ends, so the later cases find the glyph unchanged.
         font.BeginUpdate();
         glyph->ChangeStates({TGlyphContainerState::gsDeletePending}, {});
         t.Invalidate();
         EXPECT_EQ(t.SelectedGlyph(), nullptr);
         EXPECT_EQ(t.Layer(), nullptr);
         EXPECT_EQ(t.FontManager(), F1().FontManager()) << "the window itself stays tracked";
         glyph->ChangeStates({}, {TGlyphContainerState::gsDeletePending});
         font.EndUpdate(false);
       }},
      {"between masters the interpolated layer is one object until the next invalidation",
       [&](TActiveFormInfo& t) {
         TFontContainer& font = F2().FontManager()->FontContainer();
         // Position 0.5 on the axis lies between the masters, so the glyph has no stored layer
         // there and one must be interpolated.
         font.LayerInstance().SetInstance(TVarTuple{0.5});
         F2().SelectGlyph(G3().GlyphContainer()->GlyphIndex());
         t.Activate(&F2());
         TGlyphLayerNew* layer = t.Layer();
         ASSERT_NE(layer, nullptr);
         EXPECT_EQ(t.SelectedGlyph()->Layers().FindByLayer(t.BaseLayer()), nullptr) << "the glyph has no layer there";
         EXPECT_NE(layer, t.SelectedGlyph()->Layers().DefaultMaster());
         // Repeated calls must return the same object, and EditLayer must agree with it, or panels
         // reading one and writing the other would work on different outlines.
         EXPECT_EQ(t.Layer(), layer);
         EXPECT_EQ(t.EditLayer(), layer);
         t.Invalidate();
         // Checks for a layer and not for a different address, since a new object may be placed
         // where the old one was.
         EXPECT_NE(t.Layer(), nullptr);
         // Puts the font back on its default master, as the window outlives this case.
         font.LayerInstance().SetLayer(font.FontMasters().DefaultMaster());
       }},
      {"an old snapshot fails IsAvailableAt",
       [&](TActiveFormInfo& t) {
         t.Activate(&F1());
         // A panel can keep this number and later ask whether its view is still current.
         // Invalidate moves the counter on, so the old number fails although the same window is
         // still available.
         const int snapshot = t.Counter();
         EXPECT_TRUE(t.IsAvailableAt(snapshot));
         t.Invalidate();
         EXPECT_TRUE(t.IsAvailable());
         EXPECT_FALSE(t.IsAvailableAt(snapshot));
         EXPECT_TRUE(t.IsAvailableAt(t.Counter()));
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    // Each case gets a new tracker but the same windows, so selections and font states carry over
    // from one case to the next.
    TActiveFormInfo tracker;
    EXPECT_EQ(Availability(tracker), "------");
    c.Run(tracker);
  }
}

TEST_F(ActiveFormInfoTest, TheWindowsOwnCallsDriveTheProgramsTracker) {
  // This is the shared tracker, which outlives the test, so the test begins with an activation of
  // its own instead of assuming an empty start.
  TActiveFormInfo& t = TActiveFormInfo::Instance();
  t.BeginActivate(&F2(), TActiveForm::tafFont);
  EXPECT_EQ(t.PendingFrame(), &F2());
  // Ending the activation commits the pending frame and returns it, after which nothing is
  // pending.
  EXPECT_EQ(t.EndActivate(), &F2());
  EXPECT_FALSE(t.Pending());
  t.BeginActivate(&G3(), TActiveForm::tafGlyph);
  EXPECT_EQ(t.EndActivate(), &G3());
  EXPECT_TRUE(t.SameFont());
  // The glyph window going resets the tracker.
  Glyph3.reset();
  // The test does not call Closed itself: destroying the window is enough to make the shared
  // tracker forget it.
  EXPECT_EQ(t.ActiveFrame(), nullptr);
  EXPECT_EQ(t.ActiveKind(), TActiveForm::tafNone);
  // Ends the transition that the closing left open, so the shared tracker does not stay in it for
  // whatever runs next.
  t.CommitActivate();
}
