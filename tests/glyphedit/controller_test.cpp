// The controller's life: binding a glyph, resolving the edited layer, the
// tool-state setter, and what a deleted glyph leaves it.
#include <QDeadlineTimer>
#include <QThread>

#include "editorharness.h"
#include "fontmanager/truetypefontmanager.glyphlistcommands.h"
#include "foundation/utils.garbagecollector.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "shiftstates.h"

using namespace qm;
using qmtest::EditorTest;
using M = TGlyphMode;

namespace {
using qmtest::kHeld;
}

TEST_F(EditorTest, ThreeSwitchesToNoneSwitchClearOnceAndDoNothing) {
  Show("square");
  C().SetGlyphMode(M::GM_KnifeStart);
  Sel().SetSelectionModeForw(TElementSelectionMode::smElement);
  Sel().AddElementSelection(0);
  const size_t changes = F().ModeChanges.size();
  C().SetGlyphMode(M::GM_None);  // switches
  EXPECT_EQ(C().GlyphMode(), M::GM_None);
  EXPECT_EQ(F().ModeChanges.size(), changes + 1);
  EXPECT_EQ(Sel().ElementSelection().Count(), 1);
  C().SetGlyphMode(M::GM_None);  // clears the selection
  EXPECT_EQ(Sel().ElementSelection().Count(), 0);
  Sel().AddElementSelection(0);
  C().SetGlyphMode(M::GM_None);  // does nothing
  EXPECT_EQ(Sel().ElementSelection().Count(), 1);
  EXPECT_EQ(F().ModeChanges.size(), changes + 1);
  // Setting the hand tool again changes nothing but repaints.
  C().SetGlyphMode(M::GM_HandStart);
  const int invalidated = F().InvalidateCount;
  C().SetGlyphMode(M::GM_HandStart);
  EXPECT_EQ(F().InvalidateCount, invalidated + 1);
  EXPECT_EQ(F().ModeChanges.size(), changes + 2);
}

TEST_F(EditorTest, LeavingFreeDrawCancelledAddsNothing) {
  Show("square");
  const QByteArray before = LayerStream();
  C().NewFreeDraw();
  EXPECT_EQ(C().GlyphMode(), M::GM_FreeDrawStart);
  Press(800, 300);
  MoveTo(850, 350);
  Release(850, 350);
  EXPECT_EQ(C().GlyphMode(), M::GM_FreeDrawRestart);
  EXPECT_FALSE(C().FreeDrawIsEmpty());
  C().FreeDrawCancelled();
  EXPECT_EQ(C().GlyphMode(), M::GM_None);
  EXPECT_TRUE(C().FreeDrawIsEmpty());
  EXPECT_EQ(LayerStream(), before);
  EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), 0);
}

TEST_F(EditorTest, ActiveLayerResolvesAgainWhenTheInstanceChanges) {
  Show("square");
  TBaseGlyphLayer* first = C().ActiveLayer();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(C().ActiveLayerIsMaster());
  EXPECT_TRUE(C().ActiveMasterUnlocked());
  EXPECT_EQ(C().ActiveLayer(), first);  // nothing changed: the same layer
  // An interpolated location: a layer the instance owns, not editable.
  TVarTuple tuple = h.Doc().FontMasters().DefaultMaster()->GetTuple();
  C().BaseLayerInstance().SetInstance(tuple);
  TBaseGlyphLayer* second = C().ActiveLayer();
  ASSERT_NE(second, nullptr);
  C().BaseLayerInstance().SetLayer(h.Doc().FontMasters().DefaultMaster());
  EXPECT_EQ(C().ActiveLayer(), first);
  EXPECT_TRUE(C().ActiveLayerIsMaster());
  h.Doc().FontMasters().DefaultMaster()->SetLocked(true);
  EXPECT_FALSE(C().ActiveMasterUnlocked());
  // A locked master takes no drag.
  Sel().SetSelectionModeForw(TElementSelectionMode::smPoint);
  Press(100, 500);
  MoveTo(150, 450);
  EXPECT_EQ(C().GlyphMode(), M::GM_MovePointsStart);
  Release(150, 450);
  EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), 0);
  h.Doc().FontMasters().DefaultMaster()->SetLocked(false);
}

TEST_F(EditorTest, BindingAGlyphKeepsTheSelectionModeAndTellsTheHelper) {
  TGlyphContainer* square = Show("square");
  int changed = 0;
  C().GlyphChanged = [&] { ++changed; };
  C().SetSelectionMode(TElementSelectionMode::smPoint);
  TGlyphContainer* two = h.Glyph(QStringLiteral("twosquares"));
  C().SetGlyphContainer(two);
  EXPECT_EQ(C().GlyphContainer(), two);
  EXPECT_EQ(w->Helper.Glyph(), two);
  EXPECT_EQ(C().SelectionMode(), TElementSelectionMode::smPoint);
  EXPECT_EQ(changed, 1);
  TBaseGlyphLayer* layer = C().ActiveLayer();
  C().SetGlyphContainer(two);  // the same glyph: the layer stays, the event fires
  EXPECT_EQ(C().ActiveLayer(), layer);
  EXPECT_EQ(changed, 2);
  (void)square;
}

TEST_F(EditorTest, ADeletedGlyphMakesTheControllerUnavailable) {
  TGlyphContainer* square = Show("square");
  Sel().SetSelectionModeForw(TElementSelectionMode::smElement);
  Sel().AddElementSelection(0);
  const int refreshes = F().RefreshCount;
  h.Doc().BeginUpdate();
  square->MarkForDeletion();
  // "composite" places square: as Delete Glyphs does, it keeps its look as
  // an outline, or its component would point at the freed glyph.
  for (TGlyphContainer* glyph : h.Doc())
    if (glyph != square && glyph->Layers().HasComponentsMarkedForDeletion())
      glyph->Layers().DecomposedComponentsMarkedForDeletion();
  h.Doc().PrepareForGlyphDeletion();
  h.Doc().DeleteMarkedGlyphs();
  h.Doc().EndUpdate();
  // The glyph is freed on the collector's thread: wait for it, so that any
  // pointer left to it is caught here every time, not now and then.
  for (QDeadlineTimer limit(30000); TGarbageCollector::Instance().IsBusy() && !limit.hasExpired();)
    QThread::msleep(1);
  ASSERT_FALSE(TGarbageCollector::Instance().IsBusy());
  EXPECT_FALSE(C().Available());
  EXPECT_FALSE(C().ValidGlyph());
  EXPECT_EQ(F().RefreshCount, refreshes);  // no repaint at the end of that dispatch
  EXPECT_EQ(C().GlyphContainer(), nullptr);
  EXPECT_EQ(w->Helper.Glyph(), nullptr);
  // Nothing reaches the freed glyph's layer: no hit test, preview, command or text.
  EXPECT_EQ(C().ActiveLayer(), nullptr);
  EXPECT_EQ(C().PreviewLayer(), nullptr);
  Press(100, 250);
  MoveTo(150, 250);
  Release(150, 250);
  C().SelectAll();
  C().RotateSelection(30);
  C().GuidelinesFromSelection();
  EXPECT_FALSE(C().HasSelection());
  EXPECT_EQ(C().StatusGlyphInfo(), QString());
  QString hint, info;
  EXPECT_FALSE(C().GetStatus(hint, info));
  w->Helper.GlyphMoveSelectedElements(10, 0);
  EXPECT_EQ(h.Manager.SelectedGlyphList().Count(), 0);
  // Showing another glyph makes it available again.
  Show("twosquares");
  EXPECT_TRUE(C().ValidGlyph());
  EXPECT_NE(C().ActiveLayer(), nullptr);
}

// The same through the font manager, undone and redone: every step frees
// and makes glyph objects, and the controller must hold none of them.
TEST_F(EditorTest, AGlyphDeletedUndoneAndRedoneNeverReachesAFreedLayer) {
  TGlyphContainer* square = Show("square");
  const QString name = square->Name();
  h.Manager.SetSelectedGlyph(square);
  TGlyphListCommands(h.Manager).DeleteSelectedGlyphs();
  ASSERT_EQ(h.Glyph(name), nullptr);
  EXPECT_FALSE(C().Available());
  EXPECT_EQ(C().ActiveLayer(), nullptr);

  h.Manager.PerformUndo();
  TGlyphContainer* back = h.Glyph(name);
  ASSERT_NE(back, nullptr);
  EXPECT_FALSE(C().Available());  // the glyph that came back is another object
  Press(100, 250);
  MoveTo(150, 250);
  Release(150, 250);
  C().SelectAll();
  C().RotateSelection(30);
  EXPECT_FALSE(C().HasSelection());

  w->Show(back);
  EXPECT_TRUE(C().ValidGlyph());
  C().SelectAll();
  h.Manager.PerformRedo();  // deleted again while shown, with a selection
  ASSERT_EQ(h.Glyph(name), nullptr);
  EXPECT_FALSE(C().Available());
  EXPECT_EQ(C().ActiveLayer(), nullptr);
  EXPECT_EQ(C().PreviewLayer(), nullptr);
  C().RotateSelection(30);
  w->Helper.GlyphMoveSelectedElements(10, 0);
  QString hint, info;
  EXPECT_FALSE(C().GetStatus(hint, info));
}

TEST_F(EditorTest, ListenerCollectsOneRefreshPerDispatch) {
  Show("square");
  const int refreshes = F().RefreshCount;
  Sel().SetSelectionModeForw(TElementSelectionMode::smElement);
  Sel().AddElementSelection(0);
  w->Helper.GlyphMoveSelectedElements(10, 0);
  EXPECT_EQ(F().RefreshCount, refreshes + 1);
  // A glyph the window does not show changes nothing here.
  qmtest::TGlyphWindow other(h.Manager);
  other.Show(h.Glyph(QStringLiteral("twosquares")));
  other.Controller.ActiveLayer()->Selection().SetSelectionModeForw(TElementSelectionMode::smElement);
  other.Controller.ActiveLayer()->Selection().AddElementSelection(0);
  const int mine = F().RefreshCount;
  const int theirs = other.Frame.RefreshCount;
  other.Helper.GlyphMoveSelectedElements(10, 0);
  EXPECT_EQ(F().RefreshCount, mine);
  EXPECT_EQ(other.Frame.RefreshCount, theirs + 1);
}

TEST_F(EditorTest, PreviewMovesACopyAndLeavesTheLayer) {
  Show("square");
  Sel().SetSelectionModeForw(TElementSelectionMode::smPoint);
  const QByteArray before = LayerStream();
  Press(100, 500);
  MoveTo(110, 510, kHeld);
  MoveTo(140, 530, kHeld);
  std::unique_ptr<TGlyphLayerTemp> preview = C().PreviewLayer();
  ASSERT_NE(preview, nullptr);
  TTrueTypePoint* node = nullptr;
  ASSERT_TRUE(preview->Outline().Elements().GetNode(0, 1, node));
  EXPECT_DOUBLE_EQ(node->Coordinate.X, 140);
  EXPECT_DOUBLE_EQ(node->Coordinate.Y, 530);
  EXPECT_EQ(LayerStream(), before);
  preview.reset();
  Release(140, 530);
}

TEST(ControllerLayers, TheEditedLayerFollowsTheLayerInstance) {
  qmtest::TActionHarness h;
  QString skip;
  if (!h.OpenTwoMasters(skip)) GTEST_SKIP() << skip.toStdString();
  qmtest::TGlyphWindow w(h.Manager);
  TGlyphContainer* square = h.Glyph(QStringLiteral("square"));
  w.Show(square);
  TFontMasters& masters = h.Doc().FontMasters();
  ASSERT_EQ(square->Layers().MasterCount(), 2);
  TBaseGlyphLayer* regular = w.Controller.ActiveLayer();
  EXPECT_EQ(regular, square->Layers().DefaultMaster());
  // Another master: the next read resolves the layer again, with nothing else called.
  TFontMaster* bold = nullptr;
  for (int i = 0; i < masters.Count(); ++i)
    if (masters.Items(i) != masters.DefaultMaster()) bold = masters.Items(i);
  ASSERT_NE(bold, nullptr);
  w.Controller.BaseLayerInstance().SetLayer(bold);
  TBaseGlyphLayer* boldLayer = w.Controller.ActiveLayer();
  w.Controller.BaseLayerInstance().SetLayer(masters.DefaultMaster());
  EXPECT_EQ(w.Controller.ActiveLayer(), regular);
  w.Controller.SelectGlyphLayer(square, bold);  // the same through the window's command
  EXPECT_EQ(w.Controller.ActiveLayer(), boldLayer);
  ASSERT_NE(boldLayer, nullptr);
  EXPECT_NE(boldLayer, regular);
  EXPECT_TRUE(w.Controller.ActiveLayerIsMaster());
  EXPECT_EQ(boldLayer->BaseLayer(), bold);
  // The helper edits at that master: the regular layer stays.
  boldLayer->Selection().SetSelectionModeForw(TElementSelectionMode::smElement);
  boldLayer->Selection().AddElementSelection(0);
  TMemoryStream before;
  square->Layers().DefaultMaster()->SaveToStreamQM14(before);
  w.Helper.GlyphMoveSelectedElements(10, 0);
  TMemoryStream after;
  square->Layers().DefaultMaster()->SaveToStreamQM14(after);
  EXPECT_EQ(before.Bytes(), after.Bytes());
  EXPECT_EQ(h.Manager.SelectedLayerInstance().Layer(), bold);
}

TEST_F(EditorTest, AnUndoThatReplacesTheLayersLeavesNoStaleLayer) {
  TGlyphContainer* square = Show("square");
  TBaseGlyphLayer* before = C().ActiveLayer();
  ASSERT_NE(before, nullptr);
  w->Helper.CompositesAutoAttach(true);  // a glyph step: its undo loads the glyph's layers anew
  ASSERT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), 1);
  h.Manager.PerformUndo();
  TBaseGlyphLayer* after = C().ActiveLayer();
  EXPECT_EQ(after, square->Layers().DefaultMaster());
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->Outline().Elements().Count(), 1);
  EXPECT_TRUE(C().ActiveLayerIsMaster());
}

TEST_F(EditorTest, ThePenToolStartsWithAnEmptyContour) {
  Show("square");
  C().NewTrueTypeContour().AddNewCoordinatePoint({1, 2}, true);
  C().NewUserDefinedContour();
  EXPECT_EQ(C().GlyphMode(), M::GM_UserDefinedContour);
  EXPECT_EQ(C().NewTrueTypeContour().Count(), 0);
  EXPECT_EQ(F().Cursor, TEditorCursor::ecAddContour);
  const int invalidated = F().InvalidateCount;
  C().SetGlyphMode(M::GM_UserDefinedContour);  // the same mode again still repaints
  EXPECT_EQ(F().InvalidateCount, invalidated + 1);
}
