// Decomposing, flattening, clearing and curve conversion, each run through
// the font manager on real layers of the two-master document and replayed
// both ways.
#include <gtest/gtest.h>

#include "actions/fontactions.decompose.h"
#include "actiontestlayers.h"
#include "document/glyphcontainer.h"
#include "outline/outlinebase.h"
#include "outline/pathdecorations.h"

using namespace qm;
using namespace qmtest;

namespace {

// Runs the decompose, stroke, flatten, clear, decoration and curve actions on freshly drawn glyphs
// and checks the outline, selection, decorations and undo steps that result. A test fills one or
// both masters, sets the selection the action reads, then either passes an action from Make to
// Run, which replays it and leaves it applied, or sends one directly to the manager. The target
// decides the reach: the active layer, all layers or whole glyphs. Layers may be replaced by undo
// and redo of whole-glyph edits, so such tests keep the glyph and ask it for its layers again.
class DecomposeActions : public TLayerFixture {
 protected:
  // Without a target the action works on the active layer alone; tests about whole glyphs or all
  // masters have to pass one.
  template <class TAction>
  std::unique_ptr<TAction> Make(TActionType aKind, TSelectionTarget aTarget = TSelectionTarget::stActiveLayer) {
    return std::make_unique<TAction>(&h.Doc(), aKind, aTarget);
  }
  TFontMaster* Bold() { return h.Doc().FontMasters()[1]; }
  // A new glyph drawn only at the default master.
  TGlyphLayerMaster* RegularOnly(const std::function<void(TOutlineElements&)>& aFill) { return Layer(aFill); }
  // A new glyph drawn alike at both masters; the default master's layer.
  TGlyphLayerMaster* Both(const std::function<void(TOutlineElements&)>& aFill) {
    TGlyphLayerMaster* layer = Layer(aFill);
    TGlyphLayerMaster* bold = layer->Glyph()->Layers().ForceMaster(Bold(), false);
    // Emptied before filling, so that element 0 is the first one aFill adds, as on the default
    // master, whatever the layer held.
    bold->Outline().Clear();
    aFill(bold->Outline().Elements());
    bold->Outline().Changed();
    return layer;
  }
  static int MasterCount(TGlyphContainer* aGlyph) { return int(GlyphMasterLayers(aGlyph).size()); }
  static TStrokeAttrs Stroke(double aWidth) {
    TStrokeAttrs attrs;
    attrs.Width = aWidth;
    return attrs;
  }
  // Components are skipped, so a position in the result is that of a path among paths and matches
  // the element index only in an outline without components.
  static std::vector<TBezierCurve> Curves(TGlyphLayerNew* aLayer) {
    std::vector<TBezierCurve> out;
    for (TOutlineElement* e : aLayer->Outline().Elements())
      if (TOutlinePath* path = e->AsPath()) out.push_back(path->Contour().BezierCurve());
    return out;
  }
  // Equal lists on two masters mean the same number of paths with the same number of points each,
  // which the tests use as the sign that masters were treated alike.
  static std::vector<int> PointCounts(TGlyphLayerNew* aLayer) {
    std::vector<int> out;
    for (TOutlineElement* e : aLayer->Outline().Elements())
      if (TOutlinePath* path = e->AsPath()) out.push_back(path->Contour().Count());
    return out;
  }
  // A round contour: quadratic curves that change on conversion.
  static std::unique_ptr<TContour> Round(double aX) {
    // On-curve and off-curve points alternate, giving two quadratic pieces: for aX = 0, from (0,0)
    // by way of (100,0) to (100,100), then by way of (100,200) to (0,200).
    return Contour({{aX, 0}, {aX + 100, 0, false}, {aX + 100, 100}, {aX + 100, 200, false}, {aX, 200}});
  }
};

constexpr TBezierCurve kQuadratic = TBezierCurve::bcQuadraticTTF;
constexpr TBezierCurve kCubic = TBezierCurve::bcCubicCFF;

}  // namespace

// ---- decompose components

TEST_F(DecomposeActions, DecomposingGivesTheGlyphALayerAtEveryMasterOfItsComponents) {
  TGlyphContainer* square = h.Glyph(QStringLiteral("square"));
  ASSERT_NE(square, nullptr);
  // The test rests on square being drawn at both masters: that second drawing is what makes the
  // action add a master layer to a glyph that has only one.
  ASSERT_NE(square->Layers().FindByMaster(Bold()), nullptr);
  TGlyphLayerMaster* layer = RegularOnly([&](TOutlineElements& e) {
    e.AddComponent()->Component().SetGlyphAndIndex(square);
    e.AddPath(Square(500, 0, 50));
  });
  // Undo brings the layers back as new objects: only the glyph is kept.
  TGlyphContainer* glyph = AsGlyphContainer(layer->Glyph());
  ASSERT_EQ(MasterCount(glyph), 1);
  auto action = Make<TActionOutlineDecompose>(TActionType::atOutlineDecompose, TSelectionTarget::stGlyphs);
  EXPECT_EQ(action->Name(), QStringLiteral("Decompose Glyph"));
  const auto trip = Run(*action);
  EXPECT_TRUE(trip.Changed());
  // The glyph began with one master layer; the second comes from the component, whose glyph has a
  // drawing there.
  ASSERT_EQ(MasterCount(glyph), 2);
  for (TGlyphLayerNew* master : GlyphMasterLayers(glyph))
    for (TOutlineElement* e : master->Outline().Elements()) EXPECT_EQ(e->AsComponent(), nullptr);
  // Each master takes the component's drawing at that master.
  TGlyphLayerMaster* bold = glyph->Layers().FindByMaster(Bold());
  ASSERT_NE(bold, nullptr);
  // Equal outlines here would mean the default master's drawing had been copied to both.
  EXPECT_NE(Outline(bold), Outline(glyph->Layers().DefaultMaster()));
  // Undo took the glyph back to one master layer (the harness compared the bytes).
  h.Manager.PerformUndo();
  EXPECT_EQ(MasterCount(glyph), 1);
}

TEST_F(DecomposeActions, DecomposingTheActiveLayerLeavesTheOtherMastersAndClearsTheSelection) {
  TGlyphContainer* square = h.Glyph(QStringLiteral("square"));
  TGlyphLayerMaster* layer = Both([&](TOutlineElements& e) { e.AddComponent()->Component().SetGlyphAndIndex(square); });
  layer->Selection().AddElementSelection(0);
  auto action = Make<TActionOutlineDecompose>(TActionType::atOutlineDecompose);
  EXPECT_EQ(action->Name(), QStringLiteral("Decompose Layer"));
  TGlyphLayerMaster* bold = layer->Glyph()->Layers().FindByMaster(Bold());
  ASSERT_NE(bold, nullptr);
  Run(*action);
  EXPECT_EQ(layer->Outline().Elements()[0]->AsComponent(), nullptr);
  // The same layer object is still in place, and its element 0 is still a component: an edit of
  // the active layer does not touch its neighbour.
  ASSERT_EQ(layer->Glyph()->Layers().FindByMaster(Bold()), bold);
  EXPECT_NE(bold->Outline().Elements()[0]->AsComponent(), nullptr);
  h.Manager.PerformUndo();
  // Element 0 was selected before the run, yet undo leaves the selection empty and does not
  // restore it.
  EXPECT_TRUE(layer->Selection().ElementSelection().IsEmpty());
}

// The selected component's pieces come out selected, where it stood in the
// order; the path that was not selected stays as it was and unselected.
TEST_F(DecomposeActions, TheSelectedComponentsPiecesComeOutSelected) {
  TGlyphContainer* square = h.Glyph(QStringLiteral("square"));
  TGlyphLayerMaster* layer = RegularOnly([&](TOutlineElements& e) {
    e.AddPath(Square(500, 0, 50));
    e.AddComponent()->Component().SetGlyphAndIndex(square);
  });
  // Counted from square itself, so the expected indexes follow the fixture: with n pieces the
  // outline holds the path at 0 and the pieces at 1 to n.
  const int pieces = square->Layers().DefaultMaster()->Outline().Elements().Count();
  ASSERT_GT(pieces, 0);
  layer->Selection().ClearSelections();
  layer->Selection().AddElementSelection(1);
  auto action = h.Manager.CreateActionByType(TActionType::atOutlineDecomposeComponents, TSelectionTarget::stActiveLayer);
  h.Manager.PerformSelectionAction(*action);
  const TOutlineElements& e = layer->Outline().Elements();
  ASSERT_EQ(e.Count(), 1 + pieces);
  EXPECT_EQ(Points(e[0]->AsPath()->Contour()), Points(*Square(500, 0, 50)));
  std::vector<int32_t> selected;
  for (const TElementSelectionItem& item : layer->Selection().ElementSelection()) selected.push_back(item.ElementIndex);
  std::vector<int32_t> expected;
  for (int i = 1; i <= pieces; ++i) expected.push_back(i);
  EXPECT_EQ(selected, expected);
  // The selection list and the mark on each element are separate readings of the same state; both
  // have to leave out the path at 0.
  for (int i = 0; i < e.Count(); ++i) EXPECT_EQ(e[i]->GetSelected(), i > 0) << i;
}

// One level down: the component's glyph gives its elements as they stand,
// placed by the component, selected, after the element that was not chosen;
// the glyph's own component stays one, its placement carried through.
TEST_F(DecomposeActions, SelectedComponentsGiveTheirGlyphsElementsOneLevelDownAtTheEnd) {
  TGlyphContainer* square = h.Glyph(QStringLiteral("square"));
  // A glyph of a path and a component of square at (50, 100).
  TGlyphLayerMaster* innerLayer = Layer([&](TOutlineElements& e) {
    e.AddPath(Square(0, 0, 100));
    TCompositeMember& m = e.AddComponent()->Component();
    m.SetGlyphAndIndex(square);
    m.offsetX = 50;
    m.offsetY = 100;
  });
  TGlyphContainer* inner = AsGlyphContainer(innerLayer->Glyph());
  // Each element: its points, or its component's glyph and matrix; then its marks.
  const auto describe = [](const TOutlineElement* aElement) {
    // Elements are compared as text so that one list can hold paths and components together, with
    // direction and mask as suffixes. A component is written by glyph name and the first six
    // matrix entries, offsets being the third and sixth.
    QString out;
    if (const TOutlinePath* path = aElement->AsPath()) {
      out = Points(path->Contour());
    } else {
      const TCompositeMember& m = aElement->AsComponent()->Component();
      const TCM t = m.Matrix();
      out = QStringLiteral("component %1 %2,%3,%4,%5,%6,%7")
                .arg(m.Glyph()->GlyphName())
                .arg(t[0]).arg(t[1]).arg(t[2]).arg(t[3]).arg(t[4]).arg(t[5]);
      if (m.OppositeDirection) out += QStringLiteral(" reversed");
    }
    if (aElement->Mask()) out += QStringLiteral(" mask");
    return out;
  };
  const auto elements = [&](TGlyphContainer* aGlyph) {
    QStringList out;
    for (const TOutlineElement* e : aGlyph->Layers().DefaultMaster()->Outline().Elements()) out << describe(e);
    return out;
  };
  // Starts as element 1 after the component and is expected first: the component leaves its place
  // and its pieces are appended at the end.
  const QString kept = Points(*Square(900, 0, 50));
  struct Case {
    const char* Name;
    TGlyphContainer* Glyph;
    TCM Matrix;
    bool Mask, Opposite;
    QStringList Expected;
  };
  // Case one maps x to 2x + 10 and y to 2y + 20: corner (100,100) lands on (210,220), and the
  // inner offset (50,100) becomes (110,220). In case two the points run right before up, the other
  // way round from case one. In case three the mask and the reversal pass to both pieces: the path
  // has its points reordered, while the component, which stays a component, gets the flag.
  const Case cases[] = {
      {"a glyph with a component, scaled and moved", inner, {2, 0, 10, 0, 2, 20, 0, 0, 1}, false, false,
       {kept, QStringLiteral("10,20 10,220 210,220 210,20"), QStringLiteral("component square 2,0,110,0,2,220")}},
      {"a glyph of paths, moved and reversed", square, {1, 0, 10, 0, 1, 20, 0, 0, 1}, false, true,
       {kept, QStringLiteral("60,20 560,20 560,520 60,520")}},
      {"a mask component, reversed", inner, {1, 0, 0, 0, 1, 0, 0, 0, 1}, true, true,
       {kept, QStringLiteral("0,0 100,0 100,100 0,100 mask"),
        QStringLiteral("component square 1,0,50,0,1,100 reversed mask")}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TGlyphLayerMaster* layer = RegularOnly([&](TOutlineElements& e) {
      TOutlineComponent* component = e.AddComponent();
      component->Component().SetGlyphAndIndex(c.Glyph);
      component->Component().SetMatrix(c.Matrix);
      component->Component().OppositeDirection = c.Opposite;
      component->SetMask(c.Mask);
      e.AddPath(Square(900, 0, 50));
      // Instructions written for the glyph as it was.
      if (auto* outline = dynamic_cast<TOutlineBase*>(e.Parent()))
        outline->InstructionStream().WriteBuffer("\xb0\x01", 2);
    });
    TGlyphContainer* glyph = AsGlyphContainer(layer->Glyph());
    // Makes sure the instructions really are there, as the check after the action, that they are
    // gone, would otherwise pass on a glyph that never had them.
    ASSERT_TRUE(layer->Outline().HasHintingData());
    const QStringList before = elements(glyph);
    layer->Selection().ClearSelections();
    layer->Selection().AddElementSelection(0);
    auto action = h.Manager.CreateActionByType(TActionType::atOutlineDecomposeComponents, TSelectionTarget::stActiveLayer);
    const int steps = h.Manager.UndoRedoRepeat().UndoCount();
    h.Manager.PerformSelectionAction(*action);
    // Exactly one step, so a single undo below brings back the component, its placement and the
    // instructions together.
    ASSERT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), steps + 1);
    EXPECT_EQ(elements(glyph), c.Expected);
    layer = glyph->Layers().DefaultMaster();
    std::vector<int32_t> selected;
    // All but the kept path at 0: three expected elements give 1 and 2, two give 1 only.
    for (int i = 1; i < c.Expected.size(); ++i) selected.push_back(i);
    EXPECT_EQ(ElementIndexes(layer->Selection().ElementSelection()), selected);
    EXPECT_FALSE(layer->Outline().HasHintingData());
    // Undo brings the component and its instructions back, redo the pieces.
    h.Manager.PerformUndo();
    EXPECT_EQ(elements(glyph), before);
    EXPECT_TRUE(glyph->Layers().DefaultMaster()->Outline().HasHintingData());
    h.Manager.PerformRedo();
    EXPECT_EQ(elements(glyph), c.Expected);
  }
}

// The member a decomposed glyph brings along stays bound to its own glyph,
// also when that glyph has no name or shares its name with another.
TEST_F(DecomposeActions, ABroughtAlongMemberKeepsItsGlyphWhateverItsName) {
  TGlyphContainer* square = h.Glyph(QStringLiteral("square"));
  ASSERT_NE(square, nullptr);
  TGlyphContainer* first = h.Doc().Items(0);
  ASSERT_NE(first, square);
  const QString name = square->GlyphName();
  // The first pass leaves square without a name, the second gives it the name of glyph 0. A member
  // looked up by name would find nothing in the one case and might find the wrong glyph in the
  // other.
  for (const QString& rename : {QString(), first->GlyphName()}) {
    SCOPED_TRACE(rename.toStdString());
    h.Doc().BeginUpdate();
    square->SetName(rename);
    h.Doc().EndUpdate();
    TGlyphLayerMaster* innerLayer = Layer([&](TOutlineElements& e) {
      e.AddComponent()->Component().SetGlyphAndIndex(square);
      e.AddPath(Square(0, 0, 100));
    });
    TGlyphLayerMaster* layer = RegularOnly([&](TOutlineElements& e) {
      // Two levels: the new glyph holds a component of the inner glyph, which holds a component of
      // square. Decomposing the outer one has to carry the inner component along.
      e.AddComponent()->Component().SetGlyphAndIndex(AsGlyphContainer(innerLayer->Glyph()));
    });
    TGlyphContainer* glyph = AsGlyphContainer(layer->Glyph());
    layer->Selection().ClearSelections();
    layer->Selection().AddElementSelection(0);
    auto action = h.Manager.CreateActionByType(TActionType::atOutlineDecomposeComponents, TSelectionTarget::stActiveLayer);
    h.Manager.PerformSelectionAction(*action);
    const TOutlineElements& elements = glyph->Layers().DefaultMaster()->Outline().Elements();
    ASSERT_EQ(elements.Count(), 2);
    ASSERT_NE(elements[0]->AsComponent(), nullptr);
    // Compares the glyph object and not its name, since the name is exactly what cannot tell the
    // two apart here.
    EXPECT_EQ(elements[0]->AsComponent()->Component().Glyph(), static_cast<IMemberGlyph*>(square));
  }
  // The name was saved before the loop and is put back once both passes are done.
  h.Doc().BeginUpdate();
  square->SetName(name);
  h.Doc().EndUpdate();
}

// ---- strokes

TEST_F(DecomposeActions, OnlyTheSelectedStrokedPathIsExpandedInItsPlace) {
  // Two closed squares enclose two open lines, and only the lines get a stroke. Element 1 is thus
  // a stroke that is not selected, and 3 shows whether later elements keep their place.
  TGlyphLayerMaster* layer = Both([](TOutlineElements& e) {
    e.AddPath(Square(0, 0, 100));
    e.AddPath(Contour({{300, 0}, {300, 300}}))->Contour().SetClosed(false);
    e.AddPath(Contour({{600, 0}, {600, 300}}))->Contour().SetClosed(false);
    e.AddPath(Square(900, 0, 100));
    for (int i : {1, 2}) e[i]->SetStrokeAttrs(Stroke(40));
  });
  // The action takes in all layers, so each master is given the same selection of element 2.
  for (TGlyphLayerNew* master : GlyphMasterLayers(AsGlyphContainer(layer->Glyph()))) {
    master->Selection().ClearSelections();
    master->Selection().AddElementSelection(2);
  }
  TGlyphContainer* glyph = AsGlyphContainer(layer->Glyph());
  auto action = Make<TActionOutlineDecomposeStroke>(TActionType::atOutlineDecomposeStroke, TSelectionTarget::stAllLayers);
  EXPECT_EQ(action->Name(), QStringLiteral("Decompose Stroke"));
  Run(*action);
  layer = glyph->Layers().DefaultMaster();
  const TOutlineElements& e = layer->Outline().Elements();
  // Still four: the two-point line is replaced by one closed outline and not by several pieces, so
  // the square after it stays at 3.
  ASSERT_EQ(e.Count(), 4);
  EXPECT_TRUE(e[1]->IsStroked());   // not selected: still a stroke
  EXPECT_FALSE(e[2]->IsStroked());  // expanded where it stood
  EXPECT_TRUE(e[2]->AsPath()->Contour().Closed());
  EXPECT_EQ(Points(e[3]->AsPath()->Contour()), Points(*Square(900, 0, 100)));
  // Both masters expanded alike.
  EXPECT_EQ(PointCounts(layer), PointCounts(glyph->Layers().FindByMaster(Bold())));
}

// A glyph without strokes is left out, and a run that left out every glyph
// keeps no step to undo.
TEST_F(DecomposeActions, AGlyphWithoutStrokesKeepsNoStep) {
  TGlyphLayerMaster* layer = Both([](TOutlineElements& e) { e.AddPath(Square(0, 0, 100)); });
  auto action = Make<TActionOutlineDecomposeStroke>(TActionType::atOutlineDecomposeStroke, TSelectionTarget::stGlyphs);
  const int steps = h.Manager.UndoRedoRepeat().UndoCount();
  const QByteArray before = h.FontBytes();
  // Sent to the manager directly, with the step count and font bytes taken just before, so that
  // both the record and the document are shown to be untouched.
  h.Manager.PerformSelectionAction(*action);
  EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), steps);
  EXPECT_EQ(h.FontBytes(), before);
  EXPECT_EQ(Outline(layer).size(), 1);
}

TEST_F(DecomposeActions, StrokesOfTheActiveLayerExpandAndUndoClearsTheSelection) {
  TGlyphLayerMaster* layer = Both([](TOutlineElements& e) {
    e.AddPath(Contour({{300, 0}, {300, 300}}))->Contour().SetClosed(false);
    e[0]->SetStrokeAttrs(Stroke(40));
  });
  layer->Selection().AddElementSelection(0);
  auto action = Make<TActionOutlineDecomposeStroke>(TActionType::atOutlineDecomposeStroke);
  Run(*action);
  EXPECT_FALSE(layer->Outline().Elements()[0]->IsStroked());
  h.Manager.PerformUndo();
  // Undo brings the stroke back but not the selection made before the run. Converting curves on a
  // layer differs here: its undo selects the elements again.
  EXPECT_TRUE(layer->Outline().Elements()[0]->IsStroked());
  EXPECT_TRUE(layer->Selection().ElementSelection().IsEmpty());
}

// ---- flatten

// Decorations, strokes, components and masks all become plain paths, on
// one master as on two; the two stay compatible.
TEST_F(DecomposeActions, FlatteningLeavesPlainPathsOnEveryMaster) {
  TGlyphContainer* tall = h.Glyph(QStringLiteral("tall"));
  // The masked square spans 1100 to 1200 and lies inside the first, which spans 1000 to 1300, so
  // the mask has something to act on. The stroke at 1500 is 40 wide and stays clear of them. The
  // order matters, as the stroke is set through index 2.
  const auto fill = [tall](TOutlineElements& e) {
    e.AddPath(Square(1000, 0, 300));
    e.AddPath(Square(1100, 100, 100))->SetMask(true);
    e.AddPath(Contour({{1500, 0}, {1500, 300}}))->Contour().SetClosed(false);
    e[2]->SetStrokeAttrs(Stroke(40));
    e.AddComponent()->Component().SetGlyphAndIndex(tall);
  };
  for (bool single : {true, false}) {
    SCOPED_TRACE(single ? "one master" : "two masters");
    // Only the glyph is kept from either way of drawing it; its master layers are asked for after
    // the run.
    TGlyphContainer* glyph = AsGlyphContainer((single ? RegularOnly(fill) : Both(fill))->Glyph());
    auto action = Make<TActionOutlineFlattenOutlines>(TActionType::atOutlineFlattenOutlines, TSelectionTarget::stGlyphs);
    EXPECT_TRUE(Run(*action).Changed());
    const std::vector<TGlyphLayerNew*> masters = GlyphMasterLayers(glyph);
    for (TGlyphLayerNew* master : masters)
      for (TOutlineElement* e : master->Outline().Elements()) {
        EXPECT_NE(e->AsPath(), nullptr);
        EXPECT_FALSE(e->Mask());
        EXPECT_FALSE(e->IsStroked());
      }
    // With a single master there is no second list to compare.
    if (!single) {
      EXPECT_EQ(PointCounts(masters[0]), PointCounts(masters[1]));
    }
  }
}

TEST_F(DecomposeActions, FlattenLeavesOutGlyphsWithNothingToFlatten) {
  Both([](TOutlineElements& e) { e.AddPath(Square(0, 0, 100)); });
  auto action = Make<TActionOutlineFlattenOutlines>(TActionType::atOutlineFlattenOutlines, TSelectionTarget::stGlyphs);
  // One plain closed path has no mask, stroke, component or decoration, so the action finds no
  // work and the bytes before and after agree.
  EXPECT_FALSE(Run(*action).Changed());
}

// ---- clear

TEST_F(DecomposeActions, ClearingALayerKeepsItsDecorations) {
  TGlyphLayerMaster* layer = Both([](TOutlineElements& e) { e.AddPath(Square(0, 0, 100)); });
  TPathDecoration* corner = layer->PathDecorations().Add();
  corner->Glyph = h.Glyph(QStringLiteral("square"));
  // The decoration is tied to the id of node 1 and not to its position, so it can outlive the
  // contour while the layer is empty.
  corner->NodeId = layer->Outline().Elements()[0]->AsPath()->Contour()[1]->NodeId();
  auto action = Make<TActionOutlineMakeEmpty>(TActionType::atOutlineMakeEmpty);
  EXPECT_EQ(action->Name(), QStringLiteral("Layer - Clear"));
  Run(*action);
  EXPECT_EQ(layer->Outline().Elements().Count(), 0);
  // The decoration stays although its node is gone with the outline.
  EXPECT_EQ(layer->PathDecorations().Count(), 1);
  h.Manager.PerformUndo();
  ASSERT_EQ(layer->PathDecorations().Count(), 1);
  TContour* contour = nullptr;
  int32_t element = -1, node = -1;
  // Resolving succeeds only if undo brought the node back under its old id. Contour, element and
  // node start out unset, so the 1 checked next has to come from this call.
  EXPECT_TRUE(TPathDecorations::Resolve(layer->PathDecorations().Items(0), &layer->Outline().Elements(), contour,
                                        element, node));
  EXPECT_EQ(node, 1);
}

TEST_F(DecomposeActions, UndoOfClearingWholeGlyphsBringsBackTheirColour) {
  TGlyphLayerMaster* layer = Both([](TOutlineElements& e) { e.AddPath(Square(0, 0, 100)); });
  TGlyphContainer* glyph = AsGlyphContainer(layer->Glyph());
  h.Doc().BeginUpdate();
  h.Doc().InitPalette();
  // The glyph gets colour of two kinds, a colour layer and an SVG document, because clearing a
  // whole glyph drops both and undo must restore each of them.
  h.Doc().AddColorLayer(glyph->GlyphIndex(), h.Glyph(QStringLiteral("square"))->GlyphIndex(), 0);
  glyph->ColorSVGDocument().WriteBuffer("<svg/>", 6);
  h.Doc().EndUpdate();
  auto action = Make<TActionOutlineMakeEmpty>(TActionType::atOutlineMakeEmpty, TSelectionTarget::stGlyphs);
  EXPECT_EQ(action->Name(), QStringLiteral("Glyph - Clear"));
  Run(*action);
  // One check covers both kinds of colour; the loop after it shows that each master's outline was
  // emptied too.
  EXPECT_FALSE(glyph->HasColor());
  for (TGlyphLayerNew* master : GlyphMasterLayers(glyph)) EXPECT_EQ(master->Outline().Elements().Count(), 0);
  h.Manager.PerformUndo();
  EXPECT_EQ(glyph->ColorGlyphs().Count(), 1);
  EXPECT_EQ(glyph->ColorSVGDocument().Bytes(), QByteArray("<svg/>"));
}

// ---- one decoration, one corner

TEST_F(DecomposeActions, PathDecorationsAreAddedUpdatedAndRemoved) {
  TGlyphLayerMaster* layer = Both([](TOutlineElements& e) { e.AddPath(Square(0, 0, 100)); });
  const int32_t square = h.Glyph(QStringLiteral("square"))->GlyphIndex();
  // With neither Update nor Remove set the action adds. Contour and node are given as positions in
  // the outline.
  auto add = Make<TActionOutlineModifyPathDecoration>(TActionType::atOutlineModifyPathDecoration);
  add->DecoGlyphIndex = square;
  add->DecorationType = TPathDecorationType::pdCap;
  add->ContourIndex = 0;
  add->NodeIndex = 2;
  add->ScaleX = 2;
  Run(*add);
  ASSERT_EQ(layer->PathDecorations().Count(), 1);
  TPathDecoration* added = layer->PathDecorations().Items(0);
  EXPECT_EQ(added->DecorationType, TPathDecorationType::pdCap);
  // The position given, node 2, is stored as that node's id.
  EXPECT_EQ(added->NodeId, layer->Outline().Elements()[0]->AsPath()->Contour()[2]->NodeId());
  EXPECT_EQ(added->ScaleX, 2);

  // Names no glyph: an update finds the decoration by contour and node, and the one added at node
  // 2 is changed in place.
  auto update = Make<TActionOutlineModifyPathDecoration>(TActionType::atOutlineModifyPathDecoration);
  update->Update = true;
  update->ContourIndex = 0;
  update->NodeIndex = 2;
  update->ScaleY = 3;
  update->Options = 5;
  Run(*update);
  EXPECT_EQ(layer->PathDecorations().Items(0)->ScaleY, 3);
  EXPECT_EQ(layer->PathDecorations().Items(0)->Options, 5);

  // Nothing at the node, or a glyph that is not there: nothing changes,
  // and no step is recorded.
  struct Case {
    const char* Name;
    bool Remove;
    int32_t Node, Glyph;
  };
  // The only decoration sits at node 2, so removing at node 1 finds nothing. The second case does
  // have a valid node, but 99999 is no glyph of the font.
  for (const Case& c : {Case{"remove elsewhere", true, 1, -1}, Case{"add a missing glyph", false, 1, 99999}}) {
    SCOPED_TRACE(c.Name);
    auto none = Make<TActionOutlineModifyPathDecoration>(TActionType::atOutlineModifyPathDecoration);
    none->Remove = c.Remove;
    none->ContourIndex = 0;
    none->NodeIndex = c.Node;
    none->DecoGlyphIndex = c.Glyph;
    const int32_t undoCount = h.Manager.UndoRedoRepeat().UndoCount();
    EXPECT_FALSE(Run(*none).Changed());
    // The step count is compared as well as the bytes, since a step that changed nothing would
    // still cost the user an undo.
    EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), undoCount);
  }

  auto remove = Make<TActionOutlineModifyPathDecoration>(TActionType::atOutlineModifyPathDecoration);
  remove->Remove = true;
  remove->ContourIndex = 0;
  remove->NodeIndex = 2;
  Run(*remove);
  EXPECT_EQ(layer->PathDecorations().Count(), 0);
}

TEST_F(DecomposeActions, DecomposeCornerTakesPartOnlyOnACornerDecoration) {
  TGlyphLayerMaster* layer = Both([](TOutlineElements& e) { e.AddPath(Square(0, 0, 300)); });
  TPathDecoration* cap = layer->PathDecorations().Add();
  cap->DecorationType = TPathDecorationType::pdCap;
  cap->Glyph = h.Glyph(QStringLiteral("square"));
  cap->NodeId = layer->Outline().Elements()[0]->AsPath()->Contour()[1]->NodeId();
  auto action = Make<TActionOutlineDecomposeCorner>(TActionType::atOutlineDecomposeCorner);
  action->ContourIndex = 0;
  action->NodeIndex = 1;
  // Node 1 does have a decoration, but a cap; the same object turned into a corner is accepted
  // next, so the type alone makes the difference.
  EXPECT_FALSE(action->IncludeLayer(layer));
  cap->DecorationType = TPathDecorationType::pdCorner;
  EXPECT_TRUE(action->IncludeLayer(layer));
  action->NodeIndex = 2;
  // The layer still has its corner decoration, only not at node 2: the action asks about the node
  // it was given and not about the layer as a whole.
  EXPECT_FALSE(action->IncludeLayer(layer));
  // Set back before the run, because at node 2 the layer would take no part.
  action->NodeIndex = 1;
  Run(*action);
}

// ---- curves

TEST_F(DecomposeActions, WithNothingSelectedEveryPathOfTheLayerConverts) {
  TGlyphLayerMaster* layer = Both([](TOutlineElements& e) {
    e.AddPath(Round(0));
    e.AddPath(Round(300));
  });
  // An empty selection stands for the whole layer here, so both contours convert, while the bold
  // master, outside the active layer, stays quadratic.
  layer->Selection().ClearSelections();
  auto action = Make<TActionOutlineConvertCurves>(TActionType::atOutlineConvertCurves);
  action->ConvertTo = kCubic;
  EXPECT_EQ(action->Name(), QStringLiteral("Curves to Cubic"));
  Run(*action);
  EXPECT_EQ(Curves(layer), (std::vector<TBezierCurve>{kCubic, kCubic}));
  EXPECT_EQ(Curves(layer->Glyph()->Layers().FindByMaster(Bold())), (std::vector<TBezierCurve>{kQuadratic, kQuadratic}));
}

TEST_F(DecomposeActions, UndoOfALayerConversionReselectsItsElementsAndKeepsDecorations) {
  TGlyphLayerMaster* layer = Both([](TOutlineElements& e) {
    e.AddPath(Round(0));
    e.AddPath(Round(300));
  });
  TPathDecoration* corner = layer->PathDecorations().Add();
  corner->Glyph = h.Glyph(QStringLiteral("square"));
  // Tied to node 0 of the second contour, the very one that gets converted, so undo has to restore
  // the node under its id as well as the curve.
  corner->NodeId = layer->Outline().Elements()[1]->AsPath()->Contour()[0]->NodeId();
  layer->Selection().ClearSelections();
  layer->Selection().AddElementSelection(1);
  auto action = Make<TActionOutlineConvertCurves>(TActionType::atOutlineConvertCurves);
  action->ConvertTo = kCubic;
  Run(*action);
  // Only the selected contour 1 turns cubic; contour 0 shows that a selection narrows the
  // conversion.
  EXPECT_EQ(Curves(layer), (std::vector<TBezierCurve>{kQuadratic, kCubic}));
  h.Manager.PerformUndo();
  EXPECT_EQ(ElementIndexes(layer->Selection().ElementSelection()), std::vector<int32_t>{1});
  ASSERT_EQ(layer->PathDecorations().Count(), 1);
  TContour* contour = nullptr;
  int32_t element = -1, node = -1;
  EXPECT_TRUE(TPathDecorations::Resolve(layer->PathDecorations().Items(0), &layer->Outline().Elements(), contour,
                                        element, node));
  // The decoration is found at element 1, node 0, where it was put before the conversion.
  EXPECT_EQ(element, 1);
  EXPECT_EQ(node, 0);
}

TEST_F(DecomposeActions, AllLayersConvertsEveryCompatibleMasterOnlyTheCurrentOtherwise) {
  struct Case {
    const char* Name;
    bool Compatible;
  };
  for (const Case& c : {Case{"compatible", true}, Case{"incompatible", false}}) {
    SCOPED_TRACE(c.Name);
    TGlyphLayerMaster* layer = Both([](TOutlineElements& e) { e.AddPath(Round(0)); });
    TGlyphLayerMaster* bold = layer->Glyph()->Layers().FindByMaster(Bold());
    // One more path on bold gives the masters different element counts, which is enough to make
    // them incompatible; element 0 stays alike on both, so the same check serves both cases.
    if (!c.Compatible) bold->Outline().Elements().AddPath(Square(500, 0, 50));
    bold->Outline().Changed();
    layer->Selection().ClearSelections();
    auto action = Make<TActionOutlineConvertCurves>(TActionType::atOutlineConvertCurves, TSelectionTarget::stAllLayers);
    action->ConvertTo = kCubic;
    Run(*action);
    EXPECT_EQ(Curves(layer).front(), kCubic);
    // Converting a master that does not match the current one is left undone: bold keeps its
    // quadratic curve when incompatible and follows when compatible.
    EXPECT_EQ(Curves(bold).front(), c.Compatible ? kCubic : kQuadratic);
  }
}

TEST_F(DecomposeActions, WholeGlyphConversionKeepsTheMastersCompatible) {
  TGlyphLayerMaster* layer = Both([](TOutlineElements& e) {
    e.AddPath(Round(0));
    e.AddPath(Square(400, 0, 100));
  });
  // The bold master is wider, so a conversion of its own could come out
  // with other points.
  TGlyphLayerMaster* bold = layer->Glyph()->Layers().FindByMaster(Bold());
  // Moves the first off-curve point on bold from x = 100 to 140. The number of points stays the
  // same, so the masters are still compatible before the run, but the curve now has another shape.
  bold->Outline().Elements()[0]->AsPath()->Contour()[1]->Coordinate.X += 40;
  bold->Outline().Changed();
  auto action = Make<TActionOutlineConvertCurves>(TActionType::atOutlineConvertCurves, TSelectionTarget::stGlyphs);
  action->ConvertTo = kCubic;
  Run(*action);
  // The square has no curves to convert, yet its contour must report cubic too: the type belongs
  // to the whole contour.
  EXPECT_EQ(Curves(layer), (std::vector<TBezierCurve>{kCubic, kCubic}));
  EXPECT_EQ(Curves(bold), Curves(layer));
  // The same curve type would not be enough: if one master's curve were split into more pieces
  // than the other's, the points would no longer pair up.
  EXPECT_EQ(PointCounts(bold), PointCounts(layer));
  EXPECT_TRUE(layer->Glyph()->Layers().CompatibleLayers());
}
