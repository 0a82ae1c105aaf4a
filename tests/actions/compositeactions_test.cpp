// Automatic attachment and turning elements into a component glyph, run
// through the font manager and replayed both ways.
#include <gtest/gtest.h>

#include "actions/fontactions.composites.h"
#include "actiontestlayers.h"
#include "document/glyphcontainer.h"

using namespace qm;
using namespace qmtest;

namespace {

// Drives the auto-attach, complete-composites and turn-into-component actions against a two-master
// document and checks what glyphs, outlines and undo steps they leave. A test draws a glyph, puts
// a selection on its master layers, fills in the action's fields and hands it to Run, which
// replays it and leaves it applied, so the checks after Run see the edited state. The selection
// has to be in place before the action runs, as it decides which elements move. Both fills the two
// masters with the same elements, so an element index means the same contour on either.
class CompositeActions : public TLayerFixture {
 protected:
  // A new glyph drawn alike at both masters; the default master's layer.
  TGlyphLayerMaster* Both(const std::function<void(TOutlineElements&)>& aFill) {
    TGlyphLayerMaster* layer = Layer(aFill);
    TGlyphLayerMaster* bold = layer->Glyph()->Layers().ForceMaster(h.Doc().FontMasters()[1], false);
    bold->Outline().Clear();
    aFill(bold->Outline().Elements());
    bold->Outline().Changed();
    return layer;
  }
};

}  // namespace

TEST_F(CompositeActions, AutoAttachSwitchesOnAndOff) {
  TGlyphContainer* composite = h.Glyph(QStringLiteral("composite"));
  h.Select({composite->GlyphIndex()});
  h.SnapshotGlyphs({composite->GlyphIndex()});
  // The second pass starts from the state the first one left: Run ends with the action applied, so
  // switching off finds the flag on and counts as a change as well.
  for (bool on : {true, false}) {
    SCOPED_TRACE(on);
    TActionGlyphAutoAttach action(&h.Doc(), TActionType::atGlyphAutoAttach, TSelectionTarget::stGlyphs);
    action.AutoAttach = on;
    EXPECT_EQ(action.Name(), QStringLiteral("Auto Attach"));
    EXPECT_TRUE(Run(action).Changed());
    EXPECT_EQ(composite->AutoAttach(), on);
  }
}

TEST_F(CompositeActions, TwoContoursBecomeTheNextGlyphInEveryMaster) {
  struct Case {
    const char* Name;
    bool Taken;
  };
  // Both passes work in one document, which is why each ends with an undo: the name "piece" and
  // the glyph count must be as they were when the next pass starts.
  for (const Case& c : {Case{"a new name", false}, Case{"a taken name", true}}) {
    SCOPED_TRACE(c.Name);
    TGlyphLayerMaster* layer = Both([](TOutlineElements& e) {
      e.AddPath(Square(0, 0, 100));
      e.AddPath(Square(200, 0, 100));
      e.AddPath(Square(400, 0, 100));
    });
    TGlyphContainer* glyph = AsGlyphContainer(layer->Glyph());
    const int32_t index = glyph->GlyphIndex();
    // Contours 0 and 2 are selected and 1 between them is not, so the test also shows that a
    // selection with a gap is gathered into one component. Each master gets the same marks.
    for (TGlyphLayerNew* master : GlyphMasterLayers(glyph)) {
      master->Selection().ClearSelections();
      master->Selection().AddElementSelection(0);
      master->Selection().AddElementSelection(2);
    }
    const QStringList before = Outline(layer);
    const QString name = c.Taken ? QStringLiteral("square") : QStringLiteral("piece");
    TActionFontTurnElementsIntoComponent action(&h.Doc(), TActionType::atFontTurnElementsIntoComponent,
                                                TSelectionTarget::stFont);
    action.GlyphName = name;
    // The action adds a glyph besides editing one, so the state compared is that of the whole font
    // and not of the source glyph alone.
    h.Snapshot = [this] { return h.FontBytes(); };
    const int32_t glyphs = h.Doc().Count();
    EXPECT_TRUE(Run(action).Changed());
    ASSERT_EQ(h.Doc().Count(), glyphs + 1);
    // The new glyph stands directly after the one its elements came from, hence index + 1 and not
    // the end of the font.
    TGlyphContainer* piece = h.Doc().Items(index + 1);
    if (c.Taken) {
      // A taken name must not give two glyphs of one name: the result only has to differ from
      // "square" and still begin with it, and the exact suffix is left open.
      EXPECT_NE(piece->Name(), name);
      EXPECT_TRUE(piece->Name().startsWith(name));
    } else {
      EXPECT_EQ(piece->Name(), name);
    }
    // Fetched by index again, so the checks read the glyph the document holds now, after the
    // replays.
    glyph = h.Doc().Items(index);
    ASSERT_EQ(GlyphMasterLayers(glyph).size(), 2u);
    for (TGlyphLayerNew* master : GlyphMasterLayers(glyph)) {
      TGlyphLayerNew* part = piece->Layers().FindByMaster(static_cast<TGlyphLayerMaster*>(master)->Master());
      ASSERT_NE(part, nullptr);
      EXPECT_EQ(Outline(part), (QStringList{before[0], before[2]}));
      // With contours 0, 1 and 2 before, the new glyph holds 0 and 2 in their old order; the
      // source keeps 1 and gets the component after it.
      EXPECT_EQ(Outline(master), (QStringList{before[1], QStringLiteral("component ") + piece->Name()}));
    }
    // Back to the state before for the next case.
    h.Manager.PerformUndo();
    EXPECT_EQ(h.Doc().Count(), glyphs);
  }
}

TEST_F(CompositeActions, NothingSelectedRecordsNoStep) {
  TGlyphLayerMaster* layer = Layer([](TOutlineElements& e) { e.AddPath(Square(0, 0, 100)); });
  layer->Selection().ClearSelections();
  TActionFontTurnElementsIntoComponent action(&h.Doc(), TActionType::atFontTurnElementsIntoComponent,
                                              TSelectionTarget::stFont);
  action.GlyphName = QStringLiteral("piece");
  const int32_t undos = h.Manager.UndoRedoRepeat().UndoCount();
  // Goes straight to the manager, since the point is the undo count: an action that finds nothing
  // selected must leave it unchanged.
  h.Manager.PerformSelectionAction(action);
  EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), undos);
}

TEST_F(CompositeActions, CompleteCompositesNamesItsModes) {
  for (TCompleteCompositesAction mode : {TCompleteCompositesAction::ccAuto, TCompleteCompositesAction::ccCompositeData}) {
    TActionFontCompleteComposites action(&h.Doc(), TActionType::atFontCompleteComposites, TSelectionTarget::stFont);
    action.Action = mode;
    EXPECT_EQ(action.Name(), mode == TCompleteCompositesAction::ccAuto ? QStringLiteral("Complete Composites - Auto")
                                                                        : QStringLiteral("Complete Composites - Composite Data"));
  }
}

// In the glyph window at the second master the selection is that layer's:
// shared with the main layer when the masters are compatible, its own when
// they are not, and then only that master's elements are turned.
TEST_F(CompositeActions, TheShownMastersSelectionIsTurned) {
  TGlyphLayerMaster* layer = Both([](TOutlineElements& e) {
    e.AddPath(Square(0, 0, 100));
    e.AddPath(Square(200, 0, 100));
  });
  TGlyphContainer* glyph = AsGlyphContainer(layer->Glyph());
  TFontMaster* boldMaster = h.Doc().FontMasters()[1];
  TGlyphLayerMaster* bold = glyph->Layers().FindByMaster(boldMaster);
  ASSERT_NE(bold, nullptr);
  // A third contour on the second master alone: the masters differ.
  h.Doc().BeginUpdate();
  // This contour becomes element 2 of the bold layer. The main layer has only elements 0 and 1, so
  // the index selected below exists on one master alone.
  bold->Outline().Elements().AddPath(Square(400, 0, 100));
  bold->Outline().Changed();
  h.Doc().EndUpdate();
  ASSERT_FALSE(glyph->Layers().CompatibleLayers());
  layer->OwnSelection().ClearSelections();
  bold->Selection().ClearSelections();
  bold->Selection().AddElementSelection(2);
  const QStringList boldBefore = Outline(bold);
  const QStringList mainBefore = Outline(layer);
  // Makes bold the shown master before the action runs; the action is given no master of its own,
  // so this is what points it at bold's selection.
  h.Manager.SelectedLayerInstance().SetLayer(boldMaster);
  h.Snapshot = [this] { return h.FontBytes(); };
  const int32_t index = glyph->GlyphIndex();
  const int32_t glyphs = h.Doc().Count();
  TActionFontTurnElementsIntoComponent action(&h.Doc(), TActionType::atFontTurnElementsIntoComponent,
                                              TSelectionTarget::stFont);
  action.GlyphName = QStringLiteral("piece");
  EXPECT_TRUE(Run(action).Changed());
  ASSERT_EQ(h.Doc().Count(), glyphs + 1);
  glyph = h.Doc().Items(index);
  TGlyphContainer* piece = h.Doc().Items(index + 1);
  // The main layer loses nothing and gains no component, though the glyph as a whole was edited.
  EXPECT_EQ(Outline(glyph->Layers().DefaultMaster()), mainBefore);
  EXPECT_EQ(Outline(glyph->Layers().FindByMaster(boldMaster)),
            (QStringList{boldBefore[0], boldBefore[1], QStringLiteral("component piece")}));
  TGlyphLayerNew* part = piece->Layers().FindByMaster(boldMaster);
  ASSERT_NE(part, nullptr);
  EXPECT_EQ(Outline(part), QStringList{boldBefore[2]});
  h.Manager.SelectedLayerInstance().SetLayer(h.Doc().FontMasters().DefaultMaster());
}
