// The edits of glyphs' master layers on the two-master document with a third
// master between the two, the recalculation of master metrics, alignment
// zones and stems, and the gasp ranges with the masters' own limits.
#include <gtest/gtest.h>

#include "actions/fontactions.masterlayers.h"
#include "actions/fontactions.mastermetrics.h"
#include "actions/fontactions.variations.h"
#include "document/fontcontainer.gasp.h"
#include "fontdata/fontdata.streams.h"
#include "fontwidetest.h"
#include "metrics/alignmentmetrics.font.h"
#include "metrics/stems.font.h"
#include "outline/glyphlayer.h"
#include "outline/outlineelements.h"
#include "actiontestlayers.h"

using namespace qm;
using namespace qmtest;

namespace {

// Puts the edits of masters, metrics and gasp ranges through the font manager and judges them by
// the document and by the newest undo step. A test opens its document, prepares layers or ranges
// directly, selects glyphs or masters, and then hands an action to Run. Run leaves the edit
// applied, so what is read next is the edited state, and a test calls PerformUndo itself to see
// the earlier one. The helpers at the end of the class unpack undo bytes and gasp limits into
// vectors that can be compared whole. Middle ties the layer tests together and is set by
// OpenThreeMasters alone.
class MasterActions : public TFontWideFixture {
 protected:
  // The two-master document with a master interpolated halfway, made by
  // the add-master edit and settled (no undo step left).
  bool OpenThreeMasters() {
    if (!OpenTwoMasters()) return false;
    // The action keeps a pointer to this tuple, so it has to live until PerformSelectionAction has
    // returned.
    const TVarTuple middle{0.5};
    TActionFontMastersAdd add(&h.Doc(), TActionType::atFontMastersAdd, TSelectionTarget::stFont);
    add.SourceFont = &h.Doc();
    add.Tuple = &middle;
    h.Manager.PerformSelectionAction(add);
    // Without this the add-master step would still be on the stack when a test counts steps or
    // undoes.
    h.Manager.UndoRedoRepeat().Clear();
    // The new master is taken from the end of the list, although its location lies between the
    // other two.
    Middle = Masters().Last();
    return true;
  }
  // Null until OpenThreeMasters has succeeded, and owned by the document. SelectAt reads null as
  // "no master", so passing Middle too early would quietly test an interpolated location instead.
  TFontMaster* Middle = nullptr;

  // Builds an action on the selected glyphs. The tests call SelectAt first and set further fields,
  // such as FontMaster, on the returned action before running it.
  template <class TAction>
  TAction Glyphs(TActionType aKind) {
    return TAction(&h.Doc(), aKind, TSelectionTarget::stGlyphs);
  }
  // The glyphs selected, shown at aMaster (null: at an interpolated location).
  void SelectAt(std::initializer_list<int32_t> aGlyphs, TFontMaster* aMaster) {
    h.Select(aGlyphs);
    // The shown master is an input of the edits: interpolating and deleting take their layer from
    // it, with no master named in the action. The 0.25 used for null lies off the middle master's
    // 0.5.
    if (aMaster)
      h.Manager.SelectedLayerInstance().SetLayer(aMaster);
    else
      h.Manager.SelectedLayerInstance().SetInstance(TVarTuple{0.25});
  }
  // The name has to exist in the open document, as the glyph is dereferenced unchecked.
  int32_t Index(const char* aName) { return h.Glyph(QString::fromLatin1(aName))->GlyphIndex(); }
  // Per glyph of the newest undo step: its include flag.
  std::vector<bool> Included(int aGlyphs) {
    // The Int32 at byte 14 of a step is the offset of its data block. The stream is therefore
    // positioned twice, first on that offset and then on the block, which begins with the first
    // glyph's flag.
    const QByteArray step = h.LastUndoItem();
    qm::TMemoryStream s(step);
    s.SetPosition(14);
    s.SetPosition(ReadInt32(s));
    std::vector<bool> out;
    // Reading ends at the first true, so the result can be shorter than aGlyphs: flags false, true
    // give both, but a step that starts with true gives one entry even for Included(2).
    for (int i = 0; i < aGlyphs; ++i) {
      out.push_back(ReadBoolean(s));
      if (out.back()) break;  // a record follows; the test looks at the flags before it
    }
    return out;
  }
  // Slot i of a master's gasp limits belongs to range i of the document. The caller passes the
  // number of ranges it expects; slots beyond that are not looked at.
  static std::vector<int32_t> Limits(TFontMaster* aMaster, int aCount) {
    std::vector<int32_t> out;
    for (int i = 0; i < aCount; ++i) out.push_back(aMaster->Metrics().GetGasp(i));
    return out;
  }
  // The document's limits in list order, to be held against Limits of a master.
  std::vector<int32_t> Ranges() {
    std::vector<int32_t> out;
    for (int i = 0; i < h.Doc().GaspRanges().Count(); ++i) out.push_back(h.Doc().GaspRanges().Get(i)->RangeMaxPPEM);
    return out;
  }
  // Runs one range edit. Generating and deleting need none of the numbers: deletion goes by the
  // Selected mark of the ranges, while a change finds its range by aIndex.
  TActionHarness::TRoundTrip Gasp(TRangeAction aAction, int32_t aLimit = 0, int32_t aFlags = 0, int32_t aIndex = 0) {
    TActionFontMastersGaspRange action(&h.Doc(), TActionType::atFontGaspRange, TSelectionTarget::stFont);
    action.RangeAction = aAction;
    action.RangeMaxPPEM = aLimit;
    action.RangeGaspBehavior = aFlags;
    action.RangeIndex = aIndex;
    return Run(action);
  }
};

}  // namespace

// ---- master layers

TEST_F(MasterActions, InterpolatingAnExistingAndAMissingLayer) {
  if (!OpenThreeMasters()) GTEST_SKIP() << Skip;
  TGlyphContainer* square = h.Glyph(QStringLiteral("square"));
  TGlyphContainer* tall = h.Glyph(QStringLiteral("tall"));
  // The existing layer drawn otherwise first, so the interpolation changes it.
  TGlyphLayerMaster* layer = square->Layers().FindByMaster(Middle);
  ASSERT_TRUE(layer);
  // A triangle on top of what the add-master edit left in the layer.
  layer->Outline().Elements().AddPath(Contour({{0, 0}, {0, 10}, {10, 10}}));
  layer->Outline().Changed();
  // Gives the same run its second case, a glyph where the layer has to be created first.
  tall->Layers().DeleteMaster(Middle);
  SelectAt({square->GlyphIndex(), tall->GlyphIndex()}, Middle);
  // Taken after both layers are prepared, so that it holds the state an undo has to bring back.
  h.SnapshotGlyphs({square->GlyphIndex(), tall->GlyphIndex()});
  auto action = Glyphs<TActionFontMastersInterpolate>(TActionType::atFontMastersInterpolate);
  EXPECT_TRUE(Run(action).Changed());
  // One contour means the triangle is gone: interpolation replaces the outline and does not add to
  // it.
  EXPECT_EQ(square->Layers().FindByMaster(Middle)->Outline().Elements().Count(), 1);
  EXPECT_TRUE(tall->Layers().FindByMaster(Middle) != nullptr);
  h.Manager.PerformUndo();
  // Undo takes the created layer away altogether; an empty layer left behind would fail here.
  EXPECT_TRUE(tall->Layers().FindByMaster(Middle) == nullptr);
}

TEST_F(MasterActions, InterpolatingAtAnInterpolatedLocationIncludesNoGlyph) {
  if (!OpenThreeMasters()) GTEST_SKIP() << Skip;
  // Null shows the glyphs at 0.25, where no master could receive the interpolated layer.
  SelectAt({Index("square"), Index("tall")}, nullptr);
  auto action = Glyphs<TActionFontMastersInterpolate>(TActionType::atFontMastersInterpolate);
  // Neither glyph is included, so the run keeps no step to undo.
  const int steps = h.Manager.UndoRedoRepeat().UndoCount();
  const QByteArray before = h.FontBytes();
  h.Manager.PerformSelectionAction(action);
  EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), steps);
  // The step count alone would not reveal a change made without being recorded, hence the
  // comparison of the whole font.
  EXPECT_EQ(h.FontBytes(), before);
}

TEST_F(MasterActions, AddingALayerSkipsTheGlyphsThatHaveIt) {
  if (!OpenThreeMasters()) GTEST_SKIP() << Skip;
  TGlyphContainer* tall = h.Glyph(QStringLiteral("tall"));
  // Now square has the layer and tall has not, one glyph for either side of the include flag.
  tall->Layers().DeleteMaster(Middle);
  SelectAt({Index("square"), tall->GlyphIndex()}, Middle);
  const QByteArray square = h.GlyphBytes(Index("square"));
  auto action = Glyphs<TActionFontMastersAddLayer>(TActionType::atFontMastersAddLayer);
  action.FontMaster = Middle;
  EXPECT_TRUE(Run(action).Changed());
  // The false is square's and the true is tall's. The true has to come last, since tall's record
  // follows it and Included stops there.
  EXPECT_EQ(Included(2), (std::vector<bool>{false, true}));
  EXPECT_EQ(h.GlyphBytes(Index("square")), square);
  EXPECT_TRUE(tall->Layers().FindByMaster(Middle) != nullptr);
}

TEST_F(MasterActions, DeletingALayerAndUndoingPutsItBackWithItsBackground) {
  if (!OpenThreeMasters()) GTEST_SKIP() << Skip;
  TGlyphContainer* square = h.Glyph(QStringLiteral("square"));
  TFontMaster* bold = nullptr;
  ASSERT_TRUE(Masters().FindByName(QStringLiteral("Bold"), bold));
  TGlyphLayerMaster* layer = square->Layers().FindByMaster(bold);
  // The background is empty before this, so the single contour counted after the undo is this
  // square.
  layer->Background()->Outline().Elements().AddPath(Square(10, 10, 50));
  layer->Background()->Outline().Changed();
  // Noted while the layer still exists; afterwards neither the layer nor its place can be asked
  // for.
  const int position = square->Layers().IndexOf(layer);
  // Showing bold is what picks the layer to delete, as the action is given no master.
  SelectAt({square->GlyphIndex()}, bold);
  h.SnapshotGlyphs({square->GlyphIndex()});
  auto action = Glyphs<TActionFontMastersDeleteLayer>(TActionType::atFontMastersDeleteLayer);
  EXPECT_EQ(action.Name(), QStringLiteral("Delete Layer"));
  EXPECT_TRUE(Run(action).Changed());
  EXPECT_TRUE(square->Layers().FindByMaster(bold) == nullptr);
  h.Manager.PerformUndo();
  // Looked up again by master, because the pointer from before the deletion may no longer be
  // valid.
  TGlyphLayerMaster* back = square->Layers().FindByMaster(bold);
  ASSERT_TRUE(back);
  // The layer returns to its old place in the list, not to the end.
  EXPECT_EQ(square->Layers().IndexOf(back), position);
  EXPECT_EQ(back->Background()->Outline().Elements().Count(), 1);
}

TEST_F(MasterActions, MakingCompatibleUndoesEveryLayer) {
  if (!OpenTwoMasters()) GTEST_SKIP() << Skip;
  TGlyphContainer* twosquares = h.Glyph(QStringLiteral("twosquares"));
  TFontMaster* bold = nullptr;
  ASSERT_TRUE(Masters().FindByName(QStringLiteral("Bold"), bold));
  // A contour more in the bold layer: the masters no longer match.
  TGlyphLayerMaster* layer = twosquares->Layers().FindByMaster(bold);
  layer->Outline().Elements().AddPath(Square(600, 0, 20));
  layer->Outline().Changed();
  ASSERT_TRUE(twosquares->Layers().AllowMakeCompatible());
  TGlyphContainer* square = h.Glyph(QStringLiteral("square"));
  // square is the counterexample: its masters match already, so the edit has nothing to do there.
  ASSERT_FALSE(square->Layers().AllowMakeCompatible());
  SelectAt({square->GlyphIndex(), twosquares->GlyphIndex()}, Masters().DefaultMaster());
  h.SnapshotGlyphs({square->GlyphIndex(), twosquares->GlyphIndex()});
  const int32_t before = UndoCount();
  auto action = Glyphs<TActionFontMastersMakeCompatible>(TActionType::atFontMastersMakeCompatible);
  Run(action);
  // Two selected glyphs still make one step.
  EXPECT_EQ(UndoCount(), before + 1);
  // Asks for square's flag alone. It is left out of the step, which exists because of twosquares.
  EXPECT_EQ(Included(1), (std::vector<bool>{false}));
}

// ---- master metrics, alignment zones and stems

TEST_F(MasterActions, RecalculatingAndReplacingUndoExactly) {
  if (!OpenDejaVu()) GTEST_SKIP() << Skip;
  struct Case {
    TCalcProperty Property;
    const char* Caption;
  };
  for (const Case& c : {Case{TCalcProperty::cpMetricsHorizontal, "Calculate Metrics for Horizontal Writing Mode"},
                        Case{TCalcProperty::cpMetricsCapx, "Calculate Cap Height and x-Height"},
                        Case{TCalcProperty::cpMetricsAdditional, "Calculate Additional Metrics"}}) {
    SCOPED_TRACE(c.Caption);
    // Values the calculation will not find, so each one changes something.
    TVariationMetrics& metrics = Masters().DefaultMaster()->Metrics();
    // All four are spoilt in every round, so whichever group is calculated finds a wrong value,
    // whatever the round before has put right.
    metrics.CapHeight = metrics.xHeight = metrics.TypoAscender = metrics.StrikeoutSize = 1;
    // The metrics were just changed outside the undo system, so steps of an earlier round would no
    // longer fit the document.
    h.Manager.UndoRedoRepeat().Clear();
    TActionFontMastersCalc action(&h.Doc(), TActionType::atFontMastersCalc, TSelectionTarget::stFont);
    action.CalcProperty = c.Property;
    EXPECT_EQ(action.Name(), QString::fromLatin1(c.Caption));
    EXPECT_TRUE(Run(action).Changed());
  }
  // The edit is prepared on a copy that starts from the document's own values, so BlueFuzz is the
  // one difference. The action gets a pointer to the copy, which must outlive the run.
  TAlignmentMetricsFont zones(&Masters());
  zones.Assign(&h.Doc().AlignmentMetrics());
  zones.BlueFuzz = 3;
  TActionAlignmentMetricsChange alignment(&h.Doc(), TActionType::atAlignmentMetricsChange, TSelectionTarget::stFont);
  alignment.NewMetrics = &zones;
  EXPECT_EQ(alignment.Name(), QStringLiteral("Change Alignment Metrics"));
  EXPECT_TRUE(Run(alignment).Changed());
  EXPECT_EQ(h.Doc().AlignmentMetrics().BlueFuzz, 3);
  // With NewMetrics left unset there is nothing to apply, and the run reports no change.
  TActionAlignmentMetricsChange unchanged(&h.Doc(), TActionType::atAlignmentMetricsChange, TSelectionTarget::stFont);
  EXPECT_FALSE(Run(unchanged).Changed());

  TStemsFont stems(&Masters());
  stems.Assign(&h.Doc().Stems());
  stems.Defs().AddNew(TStemOrientation::soVertical, QStringLiteral("stem"));
  TActionStemsChange stemChange(&h.Doc(), TActionType::atStemsChange, TSelectionTarget::stFont);
  stemChange.NewStems = &stems;
  // A caption replaces the default name; the replay action below, which has none, shows that
  // default.
  stemChange.Caption = QStringLiteral("Detect Stems");
  EXPECT_EQ(stemChange.Name(), QStringLiteral("Detect Stems"));
  EXPECT_TRUE(Run(stemChange).Changed());
  EXPECT_EQ(h.Doc().Stems().Defs().Count(), stems.Defs().Count());
  TActionStemsChange replay(&h.Doc(), TActionType::atStemsChange, TSelectionTarget::stFont);
  EXPECT_EQ(replay.Name(), QStringLiteral("Change Stems"));
}

// ---- gasp ranges

TEST_F(MasterActions, GeneratingGaspRangesUndoesRangesAndEveryMastersLimits) {
  if (!OpenDejaVu()) GTEST_SKIP() << Skip;
  // DejaVu Sans's own ranges, one more, and every limit of its own.
  ASSERT_FALSE(h.Doc().GaspRanges().IsEmpty());
  h.Doc().GaspRanges().AddGaspRange(20, 3);
  // Each slot gets a number of its own, for example 100 + 10 * 1 + 2 = 112 for slot 2 of the
  // second master, so values restored to a wrong slot or master would show.
  for (int i = 0; i < Masters().Count(); ++i)
    for (int k = 0; k < 10; ++k) Masters().Items(i)->Metrics().SetGasp(k, 100 + 10 * i + k);
  h.Manager.UndoRedoRepeat().Clear();
  EXPECT_TRUE(Gasp(TRangeAction::raGenerate).Changed());
  // The added range of 20 is gone too: generating replaces the list instead of merging into it.
  EXPECT_EQ(Ranges(), (std::vector<int32_t>{8, 17, 65535}));
  EXPECT_EQ(h.Doc().GaspRanges().Get(0)->RangeGaspBehavior, 10);
  EXPECT_EQ(h.Doc().GaspRanges().Get(1)->RangeGaspBehavior, 5);
  EXPECT_EQ(h.Doc().GaspRanges().Get(2)->RangeGaspBehavior, 15);
  for (int i = 0; i < Masters().Count(); ++i) EXPECT_EQ(Limits(Masters().Items(i), 3), (std::vector<int32_t>{8, 17, 65535}));
}

TEST_F(MasterActions, AddingDeletingAndEqualLimitsMoveTheMastersLimitsAlong) {
  if (!OpenTwoMasters()) GTEST_SKIP() << Skip;
  h.Doc().GaspRanges().Clear();
  // Refills the emptied list with the ranges 8, 17 and 65535, the known start that the numbers
  // below count on.
  UpdateGasp(h.Doc());
  h.Manager.UndoRedoRepeat().Clear();
  // 12 is sorted in between 8 and 17 and becomes index 1.
  EXPECT_TRUE(Gasp(TRangeAction::raAdd, 12, 15).Changed());
  EXPECT_EQ(Ranges(), (std::vector<int32_t>{8, 12, 17, 65535}));
  // Perform selects the new range; undo and redo leave none selected.
  EXPECT_FALSE(h.Doc().GaspRanges().Get(1)->Selected);
  h.Manager.PerformUndo();
  // RangeAction is left at its default, which is to add. The action is performed once without a
  // round trip, because undo and redo would clear the selection to be checked.
  TActionFontMastersGaspRange add(&h.Doc(), TActionType::atFontGaspRange, TSelectionTarget::stFont);
  add.RangeMaxPPEM = 12;
  add.RangeGaspBehavior = 15;
  h.Manager.PerformSelectionAction(add);
  EXPECT_TRUE(h.Doc().GaspRanges().Get(1)->Selected);
  // The masters' limits make room as the list does: 17 moves from slot 1 to slot 2 and 65535 from
  // slot 2 to slot 3, leaving slot 1 for 12.
  for (int i = 0; i < Masters().Count(); ++i)
    EXPECT_EQ(Limits(Masters().Items(i), 4), (std::vector<int32_t>{8, 12, 17, 65535}));

  // The middle of 8, 12, 17, 65535 selected and deleted.
  h.Doc().GaspRanges().ClearSelection();
  h.Doc().GaspRanges().Get(1)->Selected = true;
  EXPECT_TRUE(Gasp(TRangeAction::raDelete).Changed());
  EXPECT_EQ(Ranges(), (std::vector<int32_t>{8, 17, 65535}));
  EXPECT_EQ(Limits(Masters().Items(0), 3), (std::vector<int32_t>{8, 17, 65535}));
  h.Doc().GaspRanges().ClearSelection();
  // Index 1 is now the range of 17, which moved up when 12 was deleted.
  h.Doc().GaspRanges().Get(1)->Selected = true;
  EXPECT_TRUE(Gasp(TRangeAction::raDelete).Changed());
  EXPECT_EQ(Ranges(), (std::vector<int32_t>{8, 65535}));
  EXPECT_EQ(Limits(Masters().Items(0), 2), (std::vector<int32_t>{8, 65535}));

  // A second range of limit 8 comes after the first.
  EXPECT_TRUE(Gasp(TRangeAction::raAdd, 8, 1).Changed());
  EXPECT_EQ(Ranges(), (std::vector<int32_t>{8, 8, 65535}));
  EXPECT_EQ(h.Doc().GaspRanges().Get(0)->RangeGaspBehavior, 10);
  EXPECT_EQ(h.Doc().GaspRanges().Get(1)->RangeGaspBehavior, 1);
}

TEST_F(MasterActions, ChangingARangeWithOnlyAnotherMasterSelectedChangesThatMastersLimit) {
  if (!OpenTwoMasters()) GTEST_SKIP() << Skip;
  h.Doc().GaspRanges().Clear();
  UpdateGasp(h.Doc());
  h.Manager.UndoRedoRepeat().Clear();
  TFontMaster* bold = nullptr;
  ASSERT_TRUE(Masters().FindByName(QStringLiteral("Bold"), bold));
  // Limits are changed on the selected masters, so leaving the default master out is the point of
  // this test.
  SelectItems(Masters(), {bold->ItemIndex()});
  // Limit 30, flags 7, range index 1, the one that ends at 17.
  EXPECT_TRUE(Gasp(TRangeAction::raChange, 30, 7, 1).Changed());
  // The range keeps its limit (the default master is not selected), takes the flags.
  EXPECT_EQ(Ranges(), (std::vector<int32_t>{8, 17, 65535}));
  EXPECT_EQ(h.Doc().GaspRanges().Get(1)->RangeGaspBehavior, 7);
  EXPECT_EQ(Limits(bold, 3), (std::vector<int32_t>{8, 30, 65535}));
  EXPECT_EQ(Limits(Masters().DefaultMaster(), 3), (std::vector<int32_t>{8, 17, 65535}));
  // A range outside the list: nothing is recorded.
  const int32_t before = UndoCount();
  TActionFontMastersGaspRange bad(&h.Doc(), TActionType::atFontGaspRange, TSelectionTarget::stFont);
  bad.RangeAction = TRangeAction::raChange;
  // Three ranges exist, so index 9 is refused with an exception before a step is recorded.
  bad.RangeIndex = 9;
  EXPECT_THROW(h.Manager.PerformSelectionAction(bad), Exception);
  EXPECT_EQ(UndoCount(), before);
}
