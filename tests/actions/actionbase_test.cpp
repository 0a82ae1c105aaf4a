// The action base: captions, the working selections, and the outline and
// glyph bases' records.
#include <gtest/gtest.h>

#include "actions/fontactions.addglyphs.h"
#include "actions/fontactions.factory.h"
#include "actions/fontactions.generic.h"
#include "actiontestlayers.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/applicationsettings.h"
#include "geometry/geometry.contourlist.h"
#include "outline/outlineelements.h"
#include "support/actionharness.h"
#include "variations/variations.masters.h"

using namespace qm;
using qmtest::TActionHarness;

namespace {

// Four points from the bottom left corner up, across and down again; the point and bounding box
// counts in the tests below rely on them.
std::unique_ptr<TContour> Rect(double aLeft, double aBottom, double aRight, double aTop) {
  auto c = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
  c->AddNewPointDouble(aLeft, aBottom, true);
  c->AddNewPointDouble(aLeft, aTop, true);
  c->AddNewPointDouble(aRight, aTop, true);
  c->AddNewPointDouble(aRight, aBottom, true);
  return c;
}

using qmtest::Int32At;

// Moves each layer right by 30 and keeps the whole outline as its record;
// aborts on the layer AbortOn (counted from 0) after changing it.
class TShiftAction : public TActionOutlineBaseEx {
 public:
  using TActionOutlineBaseEx::TActionOutlineBaseEx;
  // Layers counts from 0 and is never reset, so -1 matches no layer and the action runs to its
  // end.
  int AbortOn = -1;
  int Layers = 0;
  // The left edge as UndoLayerChange finds it, which shows whether the base class moved the
  // outline before calling it.
  double LeftAtUndo = 0;
  // The outline is saved before it moves, so the record holds what undo has to bring back.
  void PerformLayerChange(TGlyphLayerNew* aLayer, TStream& aStream) override {
    aLayer->SaveOutlineToStream(aStream);
    aLayer->Outline().MoveOutline(30, 0);
    // The comparison uses the count before this layer is added: AbortOn = 1 stops at the second
    // layer, by then both recorded and moved.
    if (Layers++ == AbortOn) SetAborted(true);
  }
  // Serves undo and redo alike, as each swaps the outline with the recorded one. The edge is
  // measured first, and the current outline must reach aOut before the load replaces it, or the
  // inverse record would hold the wrong state.
  void UndoLayerChange(TGlyphLayerNew* aLayer, TStream& aIn, TStream& aOut) override {
    LeftAtUndo = aLayer->Outline().BoundingBox().Left;
    aLayer->SaveOutlineToStream(aOut);
    aLayer->LoadOutlineFromStream(aIn, int(TFontContainer::kGlyphOutlinesVersion));
  }
};

// The kind the shift action is recorded under, and replayed as.
constexpr TActionType kShiftKind = TActionType::atOutlineTransformElements;

class ActionBase : public ::testing::Test {
 protected:
  // A skip here also keeps the test body from running. The factory is replaced because the shift
  // action borrows an existing kind: when a step is replayed by its kind, it must become a
  // TShiftAction, which alone knows the format of these records. Other kinds go to the normal
  // factory.
  void SetUp() override {
    QString skip;
    if (!h.OpenTwoMasters(skip)) GTEST_SKIP() << skip.toStdString();
    h.Manager.SetActionFactory([](TFontContainer* aDoc, TActionType aKind, TSelectionTarget aTarget) {
      // The explicit conversion gives both returns of the lambda one type, which its deduced
      // return type requires.
      if (aKind == kShiftKind) return std::unique_ptr<TActionBase>(std::make_unique<TShiftAction>(aDoc, aKind, aTarget));
      return CreateActionByType(aDoc, aKind, aTarget);
    });
  }
  TActionHarness h;
};

}  // namespace

TEST(ActionCaptions, PatternsTargetWordsAndNames) {
  TFontContainer doc;
  struct Case {
    TActionType Kind;
    TSelectionTarget Target;
    const char* Caption;
  } cases[] = {
      {TActionType::atOutlineJoinContours, TSelectionTarget::stAllLayers, "Join Contours"},
      {TActionType::atOutlineClearBackground, TSelectionTarget::stActiveLayer, "Layer - Clear Background"},
      {TActionType::atOutlineMakeEmpty, TSelectionTarget::stFontGlyphs, " - Clear"},
      {TActionType::atTagChange, TSelectionTarget::stFont, "Set Font Tag Color"},
      {TActionType::atFontPropertyChange, TSelectionTarget::stFont, "Set Property"},
      // Kinds without a caption show their class name; the point move names itself.
      {TActionType::atOutlineTransformPoints, TSelectionTarget::stGlyphs, "TActionOutlineTransformPoints"},
      {TActionType::atOutlineMovePoints, TSelectionTarget::stGlyphs, "Move Points"},
      {TActionType::atOutlineSmartCoordinates, TSelectionTarget::stGlyphs, "Smart Component"},
      {TActionType::atSmartStructure, TSelectionTarget::stGlyphs, "Smart Component"},
      {TActionType::atOutlineModifyHelperAnchor, TSelectionTarget::stGlyphs, "Modify Anchor"},
      {TActionType::atOutlineModifySmartAnchor, TSelectionTarget::stGlyphs, "Modify Anchor"},
  };
  // The kind is printed on failure, since the loop gives no other hint of which row failed.
  for (const Case& c : cases) {
    auto action = CreateActionByType(&doc, c.Kind, c.Target);
    EXPECT_EQ(action->Name(), QString::fromLatin1(c.Caption)) << int(c.Kind);
  }
  // A name that was set replaces the whole caption, with the "Layer - " that the table above
  // expects for this kind and target.
  auto named = CreateActionByType(&doc, TActionType::atOutlineClearBackground, TSelectionTarget::stActiveLayer);
  named->SetName(QStringLiteral("Tidy Up"));
  EXPECT_EQ(named->Name(), QStringLiteral("Tidy Up"));
}

// Checks the class the factory picks for a kind by casting: Outline stands for TActionOutlineBase,
// Whole for TActionOutlineBaseEx. A kind may be an outline action without being a whole-outline
// one, as atOutlineClearMask is.
TEST(ActionCaptions, FactoryFamilies) {
  TFontContainer doc;
  struct Case {
    TActionType Kind;
    bool Outline, Whole;
  } cases[] = {
      {TActionType::atOutlineJoinContours, true, true},     {TActionType::atOutlineDecomposeMask, true, true},
      {TActionType::atOutlineClearMask, true, false},       {TActionType::atOutlineAddGlyphMembers, true, true},
      {TActionType::atOutlineElementsAlign, true, false},   {TActionType::atFontGlyphNew, false, false},
      {TActionType::atGlyphCustomFormula, false, false},
  };
  for (const Case& c : cases) {
    auto action = CreateActionByType(&doc, c.Kind, TSelectionTarget::stGlyphs);
    EXPECT_EQ(dynamic_cast<TActionOutlineBase*>(action.get()) != nullptr, c.Outline) << int(c.Kind);
    EXPECT_EQ(dynamic_cast<TActionOutlineBaseEx*>(action.get()) != nullptr, c.Whole) << int(c.Kind);
  }
  // The temporary action lives until the end of the full expression, so its pointer is still valid
  // when compared.
  EXPECT_NE(dynamic_cast<TActionFontAddGlyphs*>(
                CreateActionByType(&doc, TActionType::atFontTurnElementsIntoComponent, TSelectionTarget::stFont).get()),
            nullptr);
  EXPECT_NE(dynamic_cast<TActionGlyphBase*>(
                CreateActionByType(&doc, TActionType::atGlyphAutoAttach, TSelectionTarget::stGlyphs).get()),
            nullptr);
}

TEST_F(ActionBase, WorkingSelectionsAndAutoSelectAll) {
  TGlyphContainer* glyph = h.Doc().Items(1);
  TGlyphLayerMaster* layer = glyph->Layers().DefaultMaster();
  TOutlineElements& elements = layer->Outline().Elements();
  // The glyph starts with one path, so the elements become path, component, path, component, and
  // the paths sit at 0 and 2.
  elements.AddComponent()->Component().SetGlyphAndIndex(h.Doc().Items(2));
  elements.AddPath(Rect(0, 0, 10, 10));
  elements.AddComponent()->Component().SetGlyphAndIndex(h.Doc().Items(2));
  auto stroke = CreateActionByType(&h.Doc(), TActionType::atOutlineToggleStroke, TSelectionTarget::stActiveLayer);
  // Selecting everything happens only for an empty layer selection, so any selection left over
  // must go first.
  layer->Selection().ClearSelections();
  stroke->AssignSelections(layer);
  EXPECT_EQ(stroke->ElementSelection().Count(), elements.Count());  // nothing selected: all
  EXPECT_EQ(stroke->PointSelection().Count(), 8);                   // the points of both paths
  layer->Selection().AddElementSelection(2);
  stroke->AssignSelections(layer);
  ASSERT_EQ(stroke->ElementSelection().Count(), 1);
  EXPECT_EQ(stroke->ElementSelection()[0].ElementIndex, 2);
  // Only element 2 is selected in the layer, yet both paths are found: this call goes by the
  // elements and replaces the working selection.
  stroke->SelectAllPaths(layer);
  ASSERT_EQ(stroke->ElementSelection().Count(), 2);
  EXPECT_EQ(stroke->ElementSelection()[1].ElementIndex, 2);
  stroke->SelectFirstPath(layer);
  EXPECT_EQ(stroke->ElementSelection()[0].ElementIndex, 0);
  // The base class selects nothing on its own.
  TActionBase plain(&h.Doc(), TActionType::atGlyphLayerStructure, TSelectionTarget::stGlyphs);
  // The same empty selection that made the stroke action take everything must leave the base class
  // with nothing.
  layer->Selection().ClearSelections();
  plain.AssignSelections(layer);
  EXPECT_TRUE(plain.ElementSelection().IsEmpty());
}

// Only UndoGlyph is overridden, so the call to RedoGlyph must end up there with both streams
// passed on: it reads 41 from one and writes 42 to the other.
TEST_F(ActionBase, RedoOfAnActionWithUndoOnlyIsTheUndo) {
  struct TSwap : TActionBase {
    using TActionBase::TActionBase;
    int Calls = 0;
    void UndoGlyph(TGlyphContainer*, TStream& aIn, TStream& aOut) override {
      ++Calls;
      WriteInt32(aOut, ReadInt32(aIn) + 1);
    }
  } action(&h.Doc(), TActionType::atGlyphLayerStructure, TSelectionTarget::stGlyphs);
  TMemoryStream in, out;
  WriteInt32(in, 41);
  // Writing left the position at the end; without the rewind the action would find nothing to
  // read.
  in.SetPosition(0);
  action.RedoGlyph(h.Doc().Items(1), in, out);
  EXPECT_EQ(action.Calls, 1);
  EXPECT_EQ(Int32At(out.Bytes(), 0), 42);
}

TEST_F(ActionBase, OutlineRecordStopsAtTheAbortedLayer) {
  // A third master: the glyph has three master layers.
  TFontMaster* third = h.Doc().FontMasters().AppendNewMaster(TVarTuple{0.5}, true);
  TGlyphContainer* glyph = h.Glyph(QStringLiteral("square"));
  glyph->Layers().ForceMaster(third, true);
  // Must hold before index 2 is used below, so it stops the test instead of only reporting.
  ASSERT_EQ(GlyphMasterLayers(glyph).size(), 3u);
  h.SnapshotGlyphs({glyph->GlyphIndex()});
  h.Select({glyph->GlyphIndex()});
  // The bytes of the third layer before the action, compared with its bytes at the end.
  const QByteArray third0 = [&] {
    TMemoryStream s;
    GlyphMasterLayers(glyph)[2]->SaveOutlineToStream(s);
    return s.Bytes();
  }();
  TShiftAction action(&h.Doc(), kShiftKind, TSelectionTarget::stGlyphs);
  // Layers 0 and 1 are moved and recorded; layer 2 is never reached.
  action.AbortOn = 1;
  // Undo brings back the two layers it changed (the bytes of the whole glyph).
  EXPECT_TRUE(h.RoundTrip(action).Changed());
  // UndoLayerChange never aborts, so on redo the third layer can be spared only because the record
  // holds nothing for it.
  h.Manager.PerformRedo();
  const QByteArray step = h.LastUndoItem();
  // The Int32 at byte 14 tells where the glyph's data starts. There stand the included byte, the
  // layer count at +1, and one four-byte offset per layer at +5, +9 and +13.
  const int32_t data = Int32At(step, 14);
  EXPECT_EQ(step.at(data), 1);  // included
  EXPECT_EQ(Int32At(step, data + 1), 3);
  EXPECT_GT(Int32At(step, data + 5), 0);
  EXPECT_GT(Int32At(step, data + 9), Int32At(step, data + 5));
  // Offset 0 marks a layer without a record; the two recorded layers have rising offsets above 0.
  EXPECT_EQ(Int32At(step, data + 13), 0);
  TMemoryStream s;
  GlyphMasterLayers(glyph)[2]->SaveOutlineToStream(s);
  EXPECT_EQ(s.Bytes(), third0);  // the third layer was not touched
}

TEST_F(ActionBase, OffsetTablesCountMasterLayersOnly) {
  // [default master, helper, bold master]: two entries.
  TFontContainer& doc = h.Doc();
  doc.BeginUpdate();
  TGlyphContainer* glyph = doc.InsertGlyphEx(doc.Count());
  doc.EndUpdate();
  // The helper goes in between the two masters, so a table built from plain layer positions would
  // differ from one built from master layers.
  glyph->Layers().AddHelper(doc.FontMasters().DefaultMaster(), QStringLiteral("Sketch"));
  glyph->Layers().ForceMaster(doc.FontMasters()[1], false);
  glyph->Layers().DefaultMaster()->Outline().Elements().AddPath(Rect(0, 0, 100, 100));
  // Makes sure the helper really lies in the middle, without which the test would prove nothing.
  ASSERT_EQ(glyph->Layers()[1]->LayerKind(), TGlyphLayerKind::glkHelper);
  h.SnapshotGlyphs({glyph->GlyphIndex()});
  h.Select({glyph->GlyphIndex()});
  TShiftAction action(&doc, kShiftKind, TSelectionTarget::stGlyphs);
  h.RoundTrip(action);
  h.Manager.PerformRedo();
  const int32_t data = Int32At(h.LastUndoItem(), 14);
  // Two entries although the glyph has three layers.
  EXPECT_EQ(Int32At(h.LastUndoItem(), data + 1), 2);
  // Without master layers: a table of count 0 and nothing else.
  TMemoryStream record;
  TGlyphContainer* bare = doc.CreateTempGlyph().release();
  // Takes back the pointer released above, so the glyph is freed when the test ends.
  std::unique_ptr<TGlyphContainer> owner(bare);
  while (!bare->Layers().IsEmpty()) bare->Layers().Delete(0);
  TShiftAction empty(&doc, kShiftKind, TSelectionTarget::stGlyphs);
  // A glyph without layers still counts as performed, and its record is the four bytes of a zero
  // count.
  EXPECT_TRUE(empty.PerformGlyph(bare, record));
  EXPECT_EQ(record.Bytes(), qmtest::Bytes({0, 0, 0, 0}));
}

// With the edge at L, the change leaves it at L + 30 and the later move at L + 130. Undo first
// shifts the outline back to L + 30, then loads the recorded one at L.
TEST_F(ActionBase, UndoMovesBackToTheLeftEdgeAfterTheChangeRedoDoesNot) {
  TGlyphContainer* glyph = h.Glyph(QStringLiteral("square"));
  TGlyphLayerMaster* layer = glyph->Layers().DefaultMaster();
  h.Select({glyph->GlyphIndex()});
  const double left = layer->Outline().BoundingBox().Left;
  TShiftAction action(&h.Doc(), kShiftKind, TSelectionTarget::stActiveLayer);
  h.Manager.PerformSelectionAction(action);
  layer->Outline().MoveOutline(100, 0);  // a metrics update since
  h.Manager.PerformUndo();
  // The undo found the outline where the change had left it.
  EXPECT_DOUBLE_EQ(h.Manager.UndoRedoRepeat().RedoCount(), 1);
  EXPECT_DOUBLE_EQ(layer->Outline().BoundingBox().Left, left);
  // Redo loads the whole recorded outline, so this move by 5 is lost. The result is L + 30 and not
  // L + 130 because undo saved its inverse record after shifting back.
  layer->Outline().MoveOutline(5, 0);
  h.Manager.PerformRedo();
  EXPECT_DOUBLE_EQ(layer->Outline().BoundingBox().Left, left + 30);
}

// Calls the layer methods directly, so LeftAtUndo can be read from this very object.
TEST_F(ActionBase, UndoShiftIsSeenByTheChange) {
  TGlyphContainer* glyph = h.Glyph(QStringLiteral("square"));
  TGlyphLayerMaster* layer = glyph->Layers().DefaultMaster();
  const double left = layer->Outline().BoundingBox().Left;
  TShiftAction action(&h.Doc(), kShiftKind, TSelectionTarget::stActiveLayer);
  TMemoryStream record, inverse, again;
  action.PerformLayer(layer, record);
  layer->Outline().MoveOutline(100, 0);
  // The record was just written, so it must be rewound before it is read, as must the inverse
  // before the redo.
  record.SetPosition(0);
  action.UndoLayer(layer, record, inverse);
  // The outline stood at left + 130 when undo began; the hook sees it 100 further left.
  EXPECT_DOUBLE_EQ(action.LeftAtUndo, left + 30);
  layer->Outline().MoveOutline(100, 0);
  inverse.SetPosition(0);
  action.RedoLayer(layer, inverse, again);
  // Undo had restored the outline to left, and the move by 100 since then stays visible to the
  // hook.
  EXPECT_DOUBLE_EQ(action.LeftAtUndo, left + 100);  // no shift on redo
  // The inverse record has the two edges swapped.
  EXPECT_EQ(inverse.Bytes().left(16), record.Bytes().mid(8, 8) + record.Bytes().left(8));
}

TEST_F(ActionBase, FitVectorImageAfterAReset) {
  TAppSettings& settings = AppSettings();
  // The reset flag asks for new placement values and is used up by the call: FitVectorImage clears
  // it.
  settings.VectorImageEPSReset = true;
  settings.VectorImageEPSForceRepositioning = false;
  TOutlineContours contours;
  // The box is 500 wide and 700 high with its lower left corner at 10, 20. That corner becomes the
  // stored origin and moves to 0, 0.
  contours.Add(Rect(10, 20, 510, 720));
  TActionOutlineGeneric action(&h.Doc(), TActionType::atOutlineImportFromFiles, TSelectionTarget::stActiveLayer);
  // The expected scale of 1 rests on this: the image is 700 high, exactly the cap height.
  ASSERT_EQ(h.Doc().FontMasters().DefaultMaster()->Metrics().CapHeight, 700);
  action.FitVectorImage(contours);
  EXPECT_FALSE(settings.VectorImageEPSReset);
  EXPECT_DOUBLE_EQ(settings.VectorImageEPSPixelsPerEm, 1000);
  EXPECT_DOUBLE_EQ(settings.VectorImageEPSOriginX, 10);
  EXPECT_DOUBLE_EQ(settings.VectorImageEPSOriginY, 20);
  const TDoubleRect box = contours.CalculateContourVisualBoundings();
  EXPECT_DOUBLE_EQ(box.Left, 0);
  // Top is the smaller y here, so the box runs from 0 up to 700 at Bottom.
  EXPECT_DOUBLE_EQ(box.Top, 0);
  EXPECT_DOUBLE_EQ(box.Bottom, 700);  // scale 1
  settings.VectorImageEPSForceRepositioning = true;
  settings.VectorImageEPSPixelsPerEm = 512;
  settings.VectorImageEPSOriginX = 100;
  settings.VectorImageEPSOriginY = 600;
}

TEST(ActionStreams, SizedBlocksAreCheckedBeforeTheyAreRead) {
  // Declares 2^30 bytes while only four follow, so the size has to be refused with EReadError.
  TMemoryStream damaged;
  WriteInt32(damaged, 1 << 30);
  WriteInt32(damaged, 0);
  damaged.SetPosition(0);
  EXPECT_THROW(ReadSizedStream(damaged), EReadError);
  TMemoryStream fine;
  WriteInt32(fine, 3);
  fine.WriteBuffer("abc", 3);
  fine.SetPosition(0);
  auto block = ReadSizedStream(fine);
  EXPECT_EQ(block->Bytes(), QByteArray("abc"));
  // The block comes back rewound, ready to be read from its start.
  EXPECT_EQ(block->Position(), 0);
  TMemoryStream none;
  // A negative size gives an empty block, not an error.
  WriteInt32(none, -5);
  none.SetPosition(0);
  EXPECT_EQ(ReadSizedStream(none)->Size(), 0);
}

TEST_F(ActionBase, DamagedOutlineRecordIsAnErrorNotAWildRead) {
  TGlyphContainer* glyph = h.Glyph(QStringLiteral("square"));
  // UndoGlyph is called directly with made-up records, so the layer table it reads is exactly the
  // bytes given below.
  TShiftAction action(&h.Doc(), kShiftKind, TSelectionTarget::stGlyphs);
  struct Case {
    const char* Name;
    QByteArray Record;
  } cases[] = {
      {"huge count", qmtest::Bytes({0, 0, 0, 0x40})},
      {"more layers than the glyph", qmtest::Bytes({5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})},
      {"offset beyond", qmtest::Bytes({2, 0, 0, 0, 0xFF, 0, 0, 0, 0, 0, 0, 0})},
  };
  // The numbers are little-endian: the first record claims 1073741824 layers and ends there, the
  // second has zero offsets for five layers, and the third points to byte 255 of a record of 12
  // bytes. Each must raise an exception, of whatever type.
  for (const Case& c : cases) {
    TMemoryStream in(c.Record), out;
    EXPECT_ANY_THROW(action.UndoGlyph(glyph, in, out)) << c.Name;
  }
}
