// The font manager's state, and its engine: the step it writes, replays in
// both directions, the hinting it takes out and brings back, and how it
// refuses what it cannot record.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "fontdata/fontdata.records.h"

#include "actions/fontactions.factory.h"
#include "actions/fontactions.generic.h"
#include "actions/fontactions.outline.h"
#include "document/characterlist.h"
#include "document/quillmarkproject.h"
#include "fontdata/fontdata.records.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/applicationsettings.h"
#include "outline/glyphcore.h"
#include "outline/glyphlayer.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "support/actionharness.h"
#include "support/documentedit.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

using namespace qm;
using qmtest::TActionHarness;

namespace {

// Writes a fixed marker per glyph and per layer, so a step's data block is
// known byte for byte; moves a layer's outline so a change can be seen.
class TMarkerAction : public TActionBase {
 public:
  using TActionBase::TActionBase;
  // What Perform hands back to the manager. With false the run takes no step, yet
  // PerformSelectionAction still returns true, so a caller cannot tell a refusal from that result
  // alone.
  bool PerformResult = true;
  // Counted from zero against Glyphs: 0 raises on the first glyph, 1 on the second. The default -1
  // never matches, because the counter starts at 0 and only grows.
  int ThrowOnGlyph = -1;  // the n-th PerformGlyph raises after changing the glyph
  int Glyphs = 0;
  bool PerformGlyph(TGlyphContainer* aGlyph, TStream& aStream) override {
    // The move comes before the throw on purpose: a failing glyph is then already changed but has
    // written no marker. The manager has to put such a glyph back without any data from the
    // action, which the failure test checks through the font's bytes.
    aGlyph->Layers().DefaultMaster()->Outline().MoveOutline(7, 0);
    if (Glyphs++ == ThrowOnGlyph) throw Exception(QStringLiteral("failed on purpose"));
    // Stored low byte first, so the step holds A4 A3 A2 A1. The layer marker below becomes B2 B1
    // in the same way. The different widths, four bytes and two, show in the data block which of
    // the two methods wrote a record.
    WriteUInt32(aStream, 0xA1A2A3A4u);
    return true;
  }
  void PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) override {
    aLayer->Outline().MoveOutline(7, 0);
    WriteUInt16(aStream, 0xB1B2);
  }
  // The four replay methods differ only in the sign of the move: undo shifts by -7, redo by 7, the
  // exact opposite of what the perform methods did. Any replay that runs twice, or not at all,
  // leaves the outline 7 units off.
  void UndoGlyph(TGlyphContainer* aGlyph, TStream& aIn, TStream& aOut) override { Glyph(aGlyph, aIn, aOut, -7); }
  void RedoGlyph(TGlyphContainer* aGlyph, TStream& aIn, TStream& aOut) override { Glyph(aGlyph, aIn, aOut, 7); }
  void UndoLayer(TGlyphLayerNew* aLayer, TStream& aIn, TStream& aOut) override { Layer(aLayer, aIn, aOut, -7); }
  void RedoLayer(TGlyphLayerNew* aLayer, TStream& aIn, TStream& aOut) override { Layer(aLayer, aIn, aOut, 7); }
  bool Perform() override { return PerformResult; }

 private:
  // A replay consumes its record from aIn and writes the same record to aOut, because the outgoing
  // stream becomes the data of the step for the opposite direction. If it wrote nothing, the next
  // replay would find no marker and fail here. Reading exactly four bytes also keeps the stream in
  // place for the record that follows.
  static void Glyph(TGlyphContainer* aGlyph, TStream& aIn, TStream& aOut, double aMove) {
    EXPECT_EQ(ReadUInt32(aIn), 0xA1A2A3A4u);
    WriteUInt32(aOut, 0xA1A2A3A4u);
    aGlyph->Layers().DefaultMaster()->Outline().MoveOutline(aMove, 0);
  }
  // The layer counterpart, with a two-byte marker. It moves the layer it is given, whereas the
  // glyph form goes to the default master; a layer record can therefore address a helper layer or
  // a master other than the default.
  static void Layer(TGlyphLayerNew* aLayer, TStream& aIn, TStream& aOut, double aMove) {
    EXPECT_EQ(ReadUInt16(aIn), 0xB1B2);
    WriteUInt16(aOut, 0xB1B2);
    aLayer->Outline().MoveOutline(aMove, 0);
  }
};

using qmtest::Int32At;

// The kind the marker actions are recorded under, and replayed as.
constexpr TActionType kMarkerKind = TActionType::atGlyphLayerStructure;

class FontManagerEngine : public ::testing::Test {
 protected:
  // A skip in SetUp keeps the test body from running, but TearDown still runs. Each test gets a
  // fresh fixture and so a fresh harness and undo store, while the application settings outlive it
  // and need to be put into a known state here.
  void SetUp() override {
    QString skip;
    if (!h.OpenTwoMasters(skip)) GTEST_SKIP() << skip.toStdString();
    AppSettings().EditAcrossLayers = false;
    // A replay has no action object to reuse: it builds one from the kind stored in the step. The
    // factory therefore has to answer kMarkerKind with the marker class, or the undo of a marker
    // step would be run by the real action of that kind, which cannot read these records. Other
    // kinds pass through to the real factory, so both sorts can be used in one test.
    h.Manager.SetActionFactory([](TFontContainer* aDoc, TActionType aKind, TSelectionTarget aTarget) {
      // The pointer is converted to the base type explicitly because a lambda without a stated
      // return type must deduce the same type from each of its returns.
      if (aKind == kMarkerKind) return std::unique_ptr<TActionBase>(std::make_unique<TMarkerAction>(aDoc, aKind, aTarget));
      return CreateActionByType(aDoc, aKind, aTarget);
    });
  }
  // AllLayersWritesTheEffectiveTargetPerGlyph turns this setting on; without the reset it would
  // leak into whichever test runs next.
  void TearDown() override { AppSettings().EditAcrossLayers = false; }
  TActionHarness h;
};

}  // namespace

TEST(FontManagerState, NewManagerAndItsSelection) {
  TTrueTypeFontManager manager;
  EXPECT_EQ(manager.FontIndex(), -1);
  EXPECT_TRUE(manager.Filename().isEmpty());
  EXPECT_EQ(manager.SelectedGlyphList().Count(), 0);
  EXPECT_EQ(manager.AuxiliaryLayer(), nullptr);
  // The project and the manager must share one font container, not hold two equal ones, hence the
  // comparison of addresses.
  EXPECT_EQ(manager.Project().FontContainer(), &manager.FontContainer());
  QStringList names;
  // Renaming goes through the project, and the manager follows: its Filename changes and the
  // callback is told. Comparing the whole list also proves that a single rename notifies exactly
  // once.
  manager.UpdateFileName = [&](TTrueTypeFontManager*, const QString& aName) { names << aName; };
  manager.Project().SetFileName(QStringLiteral("/tmp/renamed.qmp"));
  EXPECT_EQ(manager.Filename(), QStringLiteral("/tmp/renamed.qmp"));
  EXPECT_EQ(names, QStringList{QStringLiteral("/tmp/renamed.qmp")});
}

TEST(FontManagerState, OutlineModeAndDrawOptionsFollowOpenContoursFirst) {
  TTrueTypeFontManager manager;
  // The stroke width is derived from the units per em, so these are fixed first: 2048 / 128 gives
  // 16, and 144 pixels per inch against 96 gives the factor 1.5, together 24.
  manager.FontContainer().GlobalMetrics().fUnitsPerEm = 2048;
  // These settings are shared by the whole test program, so they are saved here and restored at
  // the end. The checks in between are of the non-fatal kind, which lets the function reach the
  // restoring lines even after a failure.
  const int32_t fill = AppSettings().GlyphOutlineFillMode;
  const auto drawMode = AppSettings().GlyphDrawMode;
  const bool filled = AppSettings().FilledOutline;
  // The first two rows have different fill modes but the same outline mode: open contours win over
  // the fill setting. Only when contours are closed or excluded does the fill decide, 1 giving
  // alternate and 0 winding.
  struct Case {
    TOpenContours Open;
    int32_t Fill;
    TGlyphOutlineMode Mode;
    TOpenContourMode ContourMode;
    float StrokeWidth;  // in the editor at 144 pixels per inch; 0: no stroke
  } cases[] = {
      {TOpenContours::ocDoubleStroke, 1, TGlyphOutlineMode::gomOpenContours, TOpenContourMode::ocmOpen, 24},
      {TOpenContours::ocSingleStroke, 0, TGlyphOutlineMode::gomOpenContours, TOpenContourMode::ocmOpen, 24},
      {TOpenContours::ocClose, 1, TGlyphOutlineMode::gomAlternate, TOpenContourMode::ocmClose, 0},
      {TOpenContours::ocExclude, 0, TGlyphOutlineMode::gomWinding, TOpenContourMode::ocmExclude, 0},
  };
  AppSettings().GlyphDrawMode = TGlyphDrawMode::gdmColorIfAvailable;
  AppSettings().FilledOutline = false;
  for (const Case& c : cases) {
    // The open contour choice is read from the project's export settings, not from the application
    // settings, so it is written there for each row before the manager is asked.
    manager.Project().ExportSettings().WriteInteger(QStringLiteral("options.ttf"), QStringLiteral("opencontours"),
                                                    int(c.Open));
    AppSettings().GlyphOutlineFillMode = c.Fill;
    EXPECT_EQ(manager.OutlineMode(), c.Mode) << int(c.Open);
    TOutlineDrawOptions options;
    manager.InitOutlineDrawOptions(options, 144, true);
    EXPECT_EQ(options.GlyphOutlineMode, c.Mode) << int(c.Open);
    EXPECT_EQ(options.OpenContourMode, c.ContourMode) << int(c.Open);
    EXPECT_EQ(options.GlyphDrawMode, TGlyphDrawMode::gdmColorIfAvailable);
    EXPECT_FALSE(options.FillOutline);
    // For rows with 0 the width is left unchecked; the struct makes no promise about its value
    // when no stroke is drawn.
    if (c.StrokeWidth > 0) {
      EXPECT_EQ(options.StrokeWidth, c.StrokeWidth) << int(c.Open);  // 2048 / 128 at 1.5x
    }
  }
  AppSettings().GlyphOutlineFillMode = fill;
  AppSettings().GlyphDrawMode = drawMode;
  AppSettings().FilledOutline = filled;
}

TEST_F(FontManagerEngine, SelectedGlyphKeepsAnInterpolatedLocation) {
  // 0.5 lies between the two masters, so no master layer matches it. Selecting a glyph afterwards
  // must build an interpolated layer at that place and not snap to a master.
  h.Doc().LayerInstance().SetInstance(TVarTuple{0.5});
  h.Manager.SetSelectedGlyph(h.Doc().Items(1));
  ASSERT_NE(h.Manager.SelectedLayerInstance().Layer(), nullptr);
  EXPECT_FALSE(h.Manager.SelectedLayerInstance().Layer()->IsMaster());
  EXPECT_DOUBLE_EQ(h.Manager.SelectedLayerInstance().Layer()->GetTuple()[0], 0.5);
  EXPECT_EQ(h.SelectedIndexes(), std::vector<int32_t>{1});
}

// The 255 limit counts entries, not selected glyphs or characters of text. Of the 300 glyphs
// selected, 6 to 305, glyph 6 yields nothing and uses up no entry, so the text runs from 7 to 261.
TEST_F(FontManagerEngine, PreviewTextTakes255EntriesAndSkipsSurrogates) {
  TFontContainer& doc = h.Doc();
  doc.BeginUpdate();
  while (doc.Count() < 310) doc.InsertGlyphEx(doc.Count());
  // The three characters cover three outcomes: the surrogate is dropped, the slash is written by
  // index as /_7 since a slash opens each index entry, and the third is written as itself although
  // it takes two UTF-16 units. Glyphs without a character also go by index.
  doc.AddCharacter(0xD800, 6);    // a surrogate value: no character
  doc.AddCharacter(0x2F, 7);      // the slash
  doc.AddCharacter(0x1F600, 8);   // outside the BMP
  doc.EndUpdate();
  h.Manager.SelectedGlyphList().Clear();
  for (int32_t i = 6; i < 306; ++i) h.Manager.SelectedGlyphList().SetSelected(i, true);
  const QString text = h.Manager.GetSelectedGlyphsPreviewText();
  EXPECT_TRUE(text.startsWith(QStringLiteral("/_7") + QString::fromUcs4(U"\U0001F600") + QStringLiteral("/_9/_10")))
      << text.left(40).toStdString();
  // One slash per index entry: 255 entries less glyph 8, which appears as its own character,
  // leaves 254.
  EXPECT_EQ(text.count(QLatin1Char('/')), 254);  // 255 entries, one a character
  EXPECT_TRUE(text.endsWith(QStringLiteral("/_261")));  // 6 skipped, 7 .. 261 counted
}

TEST_F(FontManagerEngine, StepHeaderCaptionAndDirection) {
  // The square's corners: a rounding that changes the glyph.
  qmtest::Edit(h.Doc(), [&] { h.Doc().Items(1)->SetName(QStringLiteral("a")); });
  h.Select({1});
  auto action = h.Manager.CreateActionByType(TActionType::atOutlineRoundCorners, TSelectionTarget::stGlyphs);
  // The factory returns the base type, so the parameter needs a cast. It is unchecked and holds
  // only because this kind is built as a class derived from TActionOutlineGeneric.
  static_cast<TActionOutlineGeneric&>(*action).RoundCornerRadius = 20;
  h.Manager.PerformSelectionAction(*action);
  EXPECT_EQ(h.Manager.UndoRedoRepeat().GetCurrentUndoName(), QStringLiteral("Glyph 1 (a) - Round Corners"));
  // The start of a step is fixed: six single bytes, then three 32-bit offsets at 6, 10 and 14 for
  // the selection, the hinting block and the data block. That makes 6 + 3 * 4 = 18 bytes, which is
  // why the selection begins at 18.
  const QByteArray step = h.LastUndoItem();
  // kind 83, target 2, across off, no header, has data, direction true
  EXPECT_EQ(step.left(6), qmtest::Bytes({83, 0, 2, 0, 1, 1}));
  const int32_t selection = Int32At(step, 6);
  EXPECT_EQ(selection, 18);
  EXPECT_GT(Int32At(step, 14), selection);  // the data block follows
  // The selection is a count followed by the glyph indexes, each four bytes with the low byte
  // first: one glyph, index 1.
  EXPECT_EQ(step.mid(18, 8), qmtest::Bytes({1, 0, 0, 0, 1, 0, 0, 0}));
  // Byte 5 holds the direction and is rewritten on each replay: 0 while the step waits to be
  // redone, 1 while it waits to be undone. The second undo shows that a step written by a redo can
  // be turned round again.
  h.Manager.PerformUndo();
  EXPECT_EQ(h.LastRedoItem().at(5), 0);
  h.Manager.PerformRedo();
  EXPECT_EQ(h.LastUndoItem().at(5), 1);
  h.Manager.PerformUndo();
  EXPECT_EQ(h.LastRedoItem().at(5), 0);
}

TEST_F(FontManagerEngine, AllLayersWritesTheEffectiveTargetPerGlyph) {
  // "tall" gets a point on its bold master: no longer compatible.
  TGlyphContainer* tall = h.Glyph(QStringLiteral("tall"));
  // Only the bold master gets the extra point, so its contour no longer matches the default
  // master's point for point. That is what makes the glyph incompatible across its layers.
  TGlyphLayerNew* bold = tall->Layers()[1];
  bold->Outline().Elements()[0]->AsPath()->Contour().AddNewPoint(200, 0, true);
  bold->Outline().Changed();
  ASSERT_FALSE(tall->Layers().CompatibleLayers());
  // With this on, an edit of all layers treats a compatible glyph as a whole and falls back to the
  // single layer for one that is not. The selection holds one of each, so both kinds of record
  // land in the same step.
  AppSettings().EditAcrossLayers = true;
  const int32_t square = h.Glyph(QStringLiteral("square"))->GlyphIndex();
  h.Select({square, tall->GlyphIndex()});
  TMarkerAction action(&h.Doc(), kMarkerKind, TSelectionTarget::stAllLayers);
  h.RoundTrip(action);
  h.Manager.PerformRedo();
  // The bytes compared are those present after a redo, so they also cover the output side of the
  // replay methods. The selection is a four-byte count and two four-byte indexes here, which puts
  // the layer reference 12 bytes after its start.
  const QByteArray step = h.LastUndoItem();
  const int32_t data = Int32At(step, 14);
  // glyph record (2, included, marker), then layer record (3, included, marker)
  EXPECT_EQ(step.mid(data), qmtest::Bytes({2, 1, 0xA4, 0xA3, 0xA2, 0xA1, 3, 1, 0xB2, 0xB1}));
  // The layer reference after the glyph list: the default master.
  EXPECT_EQ(Int32At(step, Int32At(step, 6) + 12), 0);
}

TEST_F(FontManagerEngine, AuxiliaryHelperLayerIsReferencedByGlyphAndLayerIndex) {
  TGlyphContainer* square = h.Glyph(QStringLiteral("square"));
  TGlyphLayerDesignHelper* helper = square->Layers().AddHelper(h.Doc().FontMasters().DefaultMaster(), QStringLiteral("Sketch"));
  // One point is enough: the helper needs an outline that the marker action can move.
  helper->Outline().Elements().AddPath(TBezierCurve::bcQuadraticTTF)->Contour().AddNewPoint(1, 1, true);
  h.Select({square->GlyphIndex()});
  // The auxiliary layer takes precedence over the target of the action. All layers are asked for
  // below, yet the data block holds a single layer record and no glyph record.
  h.Manager.SetAuxiliaryLayer(helper);
  TMarkerAction action(&h.Doc(), kMarkerKind, TSelectionTarget::stAllLayers);
  h.RoundTrip(action);
  h.Manager.PerformRedo();
  const QByteArray step = h.LastUndoItem();
  // With one glyph selected the list takes 8 bytes, so the layer reference follows at +8. A master
  // is named by its index, as 0 in the previous test; -2 instead announces a layer outside the
  // masters, and the glyph index and layer index come after it.
  const int32_t selection = Int32At(step, 6);
  EXPECT_EQ(Int32At(step, selection + 8), -2);
  EXPECT_EQ(Int32At(step, selection + 12), square->GlyphIndex());
  EXPECT_EQ(Int32At(step, selection + 16), square->Layers().IndexOf(helper));
  EXPECT_EQ(step.mid(Int32At(step, 14)), qmtest::Bytes({3, 1, 0xB2, 0xB1}));
  // The caption names the auxiliary layer between the glyph and the action. Its last part is the
  // base class name because the marker class supplies no caption of its own.
  EXPECT_EQ(h.Manager.UndoRedoRepeat().GetCurrentUndoName(),
            QStringLiteral("Glyph 1 (square) - ") + helper->DisplayName() + QStringLiteral(" - TActionBase"));
  h.Manager.SetAuxiliaryLayer(nullptr);
}

// A helper layer lives outside the glyph's own record: an outline edit of it
// is still a step, and one that leaves it as it was is none.
TEST_F(FontManagerEngine, AnEditOfAHelperLayerIsAStepWhenItChangesIt) {
  TGlyphContainer* square = h.Glyph(QStringLiteral("square"));
  TGlyphLayerDesignHelper* helper =
      square->Layers().AddHelper(h.Doc().FontMasters().DefaultMaster(), QStringLiteral("Sketch"));
  TContour& contour = helper->Outline().Elements().AddPath(TBezierCurve::bcQuadraticTTF)->Contour();
  // The three corners are not symmetric in their order, so turning the contour gives a different
  // list of points, which is what the comparison below relies on.
  for (auto [x, y] : {std::pair{0, 0}, {0, 100}, {100, 100}}) contour.AddNewPoint(x, y, true);
  helper->Outline().Changed();
  h.Select({square->GlyphIndex()});
  h.Manager.SetAuxiliaryLayer(helper);
  // Read anew each time: a replay may give the layer new elements.
  auto points = [helper] {
    std::vector<std::pair<double, double>> out;
    for (const TTrueTypePoint* p : helper->Outline().Elements()[0]->AsPath()->Contour())
      out.emplace_back(p->Coordinate.X, p->Coordinate.Y);
    return out;
  };
  const auto before = points();
  const struct {
    TActionType Kind;
    // Turning the one selected contour alters it; aligning a single element has nothing to line it
    // up with. The row that changes something comes first and is undone, which brings the undo
    // count back to 0, so the second row can expect 0 outright.
    bool Changes;
  } cases[] = {{TActionType::atOutlineContoursDirection, true}, {TActionType::atOutlineElementsAlign, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Kind));
    // An undo or an earlier row may have left another selection behind, and both commands work on
    // what is selected, so it is set afresh for each row.
    helper->Selection().ClearSelections();
    helper->Selection().AddElementSelection(0);
    auto action = h.Manager.CreateActionByType(c.Kind, TSelectionTarget::stActiveLayer);
    h.Manager.PerformSelectionAction(*action);
    EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), c.Changes ? 1 : 0);
    EXPECT_EQ(points() != before, c.Changes);
    if (c.Changes) h.Manager.PerformUndo();
    EXPECT_EQ(points(), before);
  }
  h.Manager.SetAuxiliaryLayer(nullptr);
}

TEST_F(FontManagerEngine, ActiveLayerAtAnInterpolatedLocationBeepsAndRecordsNothing) {
  const QByteArray before = h.FontBytes();
  h.Select({1});
  // The glyph is selected first and then the location is moved off the masters. There is then no
  // stored layer that could be called active, and the run is refused with false and one beep
  // before the font is touched.
  h.Manager.SelectedLayerInstance().SetInstance(TVarTuple{0.5});
  TMarkerAction action(&h.Doc(), kMarkerKind, TSelectionTarget::stActiveLayer);
  EXPECT_FALSE(h.Manager.PerformSelectionAction(action));
  EXPECT_EQ(h.UI.Beeps, 1);
  EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), 0);
  EXPECT_EQ(h.FontBytes(), before);
}

TEST_F(FontManagerEngine, PerformFalseRecordsNothingAndUndoCountsWhatThereIs) {
  h.Select({1, 2});
  TMarkerAction refused(&h.Doc(), kMarkerKind, TSelectionTarget::stGlyphs);
  refused.PerformResult = false;
  // True although nothing was recorded: the action itself declined, which is different from the
  // manager being unable to run it, as in the test above.
  EXPECT_TRUE(h.Manager.PerformSelectionAction(refused));
  EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), 0);
  EXPECT_EQ(h.SelectedIndexes(), (std::vector<int32_t>{1, 2}));
  const QByteArray before = h.FontBytes();
  for (int i = 0; i < 2; ++i) {
    TMarkerAction action(&h.Doc(), kMarkerKind, TSelectionTarget::stGlyphs);
    h.Manager.PerformSelectionAction(action);
  }
  ASSERT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), 2);
  // Three are asked for with two on the stack. The call stops when the store is empty, and both
  // steps move to the redo side.
  h.Manager.PerformUndo(3);
  EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), 0);
  EXPECT_EQ(h.Manager.UndoRedoRepeat().RedoCount(), 2);
  EXPECT_EQ(h.FontBytes(), before);
}

TEST_F(FontManagerEngine, AFailureOnTheSecondGlyphLeavesOneUndoToTheStart) {
  const QByteArray before = h.FontBytes();
  h.Select({1, 2, 3});
  TMarkerAction action(&h.Doc(), kMarkerKind, TSelectionTarget::stGlyphs);
  // The first glyph is finished and recorded and the second raises after its move. The exception
  // has to reach the caller, but the work done so far must stay undoable as one step, and the
  // third glyph is not started.
  action.ThrowOnGlyph = 1;
  EXPECT_THROW(h.Manager.PerformSelectionAction(action), Exception);
  ASSERT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), 1);
  // The update opened for the run must be closed on the way out of the exception too; otherwise
  // the document would stay in its updating state for good.
  EXPECT_FALSE(h.Doc().IsUpdating());
  h.Manager.PerformUndo();
  EXPECT_EQ(h.FontBytes(), before);
  // On the first glyph there is nothing to keep: no step at all.
  TMarkerAction first(&h.Doc(), kMarkerKind, TSelectionTarget::stGlyphs);
  first.ThrowOnGlyph = 0;
  // The undo above left a step on the redo side. Clearing the store gives the second part an empty
  // start.
  h.Manager.UndoRedoRepeat().Clear();
  EXPECT_THROW(h.Manager.PerformSelectionAction(first), Exception);
  EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), 0);
  // No step exists to restore the first glyph, so the move it made before raising has to have been
  // taken back by the run itself.
  EXPECT_EQ(h.FontBytes(), before);
}

TEST_F(FontManagerEngine, ReplayRefusesGlyphsAndLayersTheFontLacks) {
  TGlyphContainer* square = h.Glyph(QStringLiteral("square"));
  TGlyphLayerDesignHelper* helper = square->Layers().AddHelper(h.Doc().FontMasters().DefaultMaster(), QStringLiteral("Sketch"));
  h.Select({square->GlyphIndex()});
  h.Manager.SetAuxiliaryLayer(helper);
  TMarkerAction action(&h.Doc(), kMarkerKind, TSelectionTarget::stActiveLayer);
  h.Manager.PerformSelectionAction(action);
  h.Manager.SetAuxiliaryLayer(nullptr);
  // The layer is deleted directly, without a step, so the recorded layer index now points at
  // nothing. The glyph's two masters hold layers 0 and 1, hence the helper is layer 2 in the
  // message.
  square->Layers().Delete(square->Layers().IndexOf(helper));
  try {
    h.Manager.PerformUndo();
    ADD_FAILURE() << "no error";
  } catch (const FontException& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("glyph 1 (square)"))) << e.Message().toStdString();
    EXPECT_TRUE(e.Message().contains(QStringLiteral("layer 2"))) << e.Message().toStdString();
  }
  // A glyph index beyond the font.
  h.Manager.UndoRedoRepeat().Clear();
  const int32_t last = h.Doc().Count() - 1;
  h.Select({last});
  TMarkerAction edit(&h.Doc(), kMarkerKind, TSelectionTarget::stGlyphs);
  h.Manager.PerformSelectionAction(edit);
  h.Doc().BeginUpdate();
  // The edited glyph is the last one, so once the update ends the recorded index equals the glyph
  // count, one past the end. Deleting a glyph in the middle would let the index hit a neighbour
  // instead.
  h.Doc().Items(last)->MarkForDeletion();
  h.Doc().EndUpdate();
  EXPECT_THROW(h.Manager.PerformUndo(), FontException);
}

TEST_F(FontManagerEngine, VisibleLayersAreRefusedBeforeAnyGroup) {
  h.Select({1});
  TMarkerAction action(&h.Doc(), kMarkerKind, TSelectionTarget::stVisibleLayers);
  // The target is rejected before the undo group and the document update are opened, so there is
  // nothing to unwind: no step and no pending update.
  EXPECT_THROW(h.Manager.PerformSelectionAction(action), FontException);
  EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), 0);
  EXPECT_FALSE(h.Doc().IsUpdating());
}

TEST_F(FontManagerEngine, LayerStateRecordsTheEnabledFlag) {
  TGlyphLayerMaster* bold = h.Glyph(QStringLiteral("square"))->Layers().FindByMaster(h.Doc().FontMasters()[1]);
  ASSERT_NE(bold, nullptr);
  // The flag belongs to the master that the layer stands for, not to the layer. Switching it
  // through one glyph's layer is therefore seen through the master, and undo and redo are checked
  // there too.
  ASSERT_TRUE(bold->Master()->Enabled());
  h.Manager.LayerState(bold, false);
  EXPECT_FALSE(bold->Master()->Enabled());
  EXPECT_EQ(h.Manager.UndoRedoRepeat().GetCurrentUndoName(), QStringLiteral("Glyph 1 - Bold - Layer State Change"));
  h.Manager.PerformUndo();
  EXPECT_TRUE(bold->Master()->Enabled());
  h.Manager.PerformRedo();
  EXPECT_FALSE(bold->Master()->Enabled());
}

TEST_F(FontManagerEngine, NoDialogWhileAnUndoGroupIsOpen) {
  h.Manager.UndoBeginUpdate(QStringLiteral("Open"));
  // Inside an open group a message or a question raises instead of waiting for the user with a
  // half-written step. A beep needs no answer and passes. The log afterwards holds the beep alone,
  // so the refused dialogs never reached the service behind the manager.
  EXPECT_THROW(h.Manager.UI().ShowMessage(QStringLiteral("hello"), TMsgDlgType::mtInformation), FontException);
  EXPECT_THROW(h.Manager.UI().AskWarningYesNo(QStringLiteral("sure?")), FontException);
  h.Manager.UI().Beep();
  h.Manager.EndUndoStep();
  EXPECT_EQ(h.UI.Log, QStringList{QStringLiteral("beep")});
  h.Manager.UI().ShowMessage(QStringLiteral("now"), TMsgDlgType::mtInformation);
  EXPECT_EQ(h.UI.Log.size(), 2);
}

TEST_F(FontManagerEngine, EditedGlyphsGetTheClocksStamp) {
  // A fixed clock makes the stamp comparable; 47000.25 has an exact binary form. Glyph 1 keeps the
  // harness's own stamp, which shows that only the edited glyph is marked.
  h.Manager.SetClock([] { return 47000.25; });
  h.Select({2});
  TMarkerAction action(&h.Doc(), kMarkerKind, TSelectionTarget::stGlyphs);
  h.Manager.PerformSelectionAction(action);
  EXPECT_DOUBLE_EQ(h.Doc().Items(2)->LastChange(), 47000.25);
  EXPECT_DOUBLE_EQ(h.Doc().Items(1)->LastChange(), qmtest::kFixedEditTime);
}

// DejaVu Sans is hinted: an edit of a base glyph takes the instructions of
// its layer and of a composite built on it in one hinting block.
TEST(FontManagerHinting, EditOfABaseGlyphTakesTheCompositesInstructionsToo) {
  TActionHarness h;
  QString skip;
  if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  TFontContainer& doc = h.Doc();
  TGlyphContainer* base = h.Glyph(QStringLiteral("o"));
  ASSERT_NE(base, nullptr);
  ASSERT_TRUE(base->MainOutline()->HasHintingData());
  // Glyphs that place the base glyph as a component and carry instructions themselves. Such
  // instructions depend on the points of the component, so they lose their meaning when the base
  // outline changes.
  std::vector<int32_t> users;
  for (int32_t g = 0; g < doc.Count(); ++g)
    if (g != base->GlyphIndex() && doc.Items(g)->MainOutline()->UsesGlyph(base->GlyphIndex()) &&
        doc.Items(g)->MainOutline()->HasHintingData())
      users.push_back(g);
  if (users.empty()) GTEST_SKIP() << "no hinted composite uses o";
  std::vector<int32_t> watched = users;
  watched.push_back(base->GlyphIndex());
  h.SnapshotGlyphs(watched);
  h.Select({base->GlyphIndex()});
  auto action = h.Manager.CreateActionByType(TActionType::atOutlineToggleStroke, TSelectionTarget::stGlyphs);
  // Taken before the edit: the composite itself is not selected, so its bytes can change only
  // through the loss of its instructions.
  const QByteArray hinted = h.GlyphBytes(users[0]);
  h.Manager.PerformSelectionAction(*action);
  EXPECT_FALSE(base->MainOutline()->HasHintingData());
  for (int32_t g : users) EXPECT_FALSE(doc.Items(g)->MainOutline()->HasHintingData()) << g;
  const QByteArray step = h.LastUndoItem();
  const int32_t hinting = Int32At(step, 10);
  ASSERT_GT(hinting, 0);
  // The hinting block starts with its number of entries: one for each composite found and one for
  // the base glyph itself, the reason for the + 1 here and for the <= in the loop below.
  EXPECT_EQ(Int32At(step, hinting), int32_t(users.size()) + 1);
  // Each entry: glyph, master 0, then the instructions as a big-endian sized block.
  TMemoryStream s(step);
  s.SetPosition(hinting + 4);
  for (size_t i = 0; i <= users.size(); ++i) {
    const int32_t glyph = ReadInt32(s);
    EXPECT_TRUE(std::find(watched.begin(), watched.end(), glyph) != watched.end()) << glyph;
    EXPECT_EQ(ReadInt32(s), 0);
    const uint32_t size = ReadUInt32BE(s);
    EXPECT_GT(size, 0u);
    s.Seek(size, TSeekOrigin::soCurrent);
  }
  // A glyph run writes the block after its records, once it knows them.
  EXPECT_GT(hinting, Int32At(step, 14));
  // The walk ends exactly at the end of the step, so the block is the last thing in it and no
  // entry was missed or misread.
  EXPECT_EQ(s.Position(), int64_t(step.size()));
  h.Manager.PerformUndo();
  EXPECT_EQ(h.GlyphBytes(users[0]), hinted);
  EXPECT_TRUE(base->MainOutline()->HasHintingData());
  // A second round checks that the block survives being rewritten: the undo after a redo works
  // from the data the redo stored, not from the first step.
  h.Manager.PerformRedo();
  h.Manager.PerformUndo();
  EXPECT_EQ(h.GlyphBytes(users[0]), hinted);
}

// Prepared as every outline action is (each master layer marked to lose its
// instructions), it moves the layers of the glyphs in Moved and leaves the
// others as they were.
namespace {
class TMoveSomeAction : public TActionOutlineBase {
 public:
  using TActionOutlineBase::TActionOutlineBase;
  // Static, so it is shared by every instance and outlives a run; the test fills it before each
  // case and empties it at the end. Replays do not consult it, because they take the decision from
  // the step.
  static inline std::vector<int32_t> Moved;
  void PerformLayer(TGlyphLayerNew* aLayer, TStream& aStream) override {
    const bool move = std::find(Moved.begin(), Moved.end(), aLayer->Glyph()->GlyphIndex()) != Moved.end();
    // The flag is written for unmoved layers too. Each layer has then one record of the same size,
    // and the replay stays in line with the stream.
    WriteBoolean(aStream, move);
    if (move) aLayer->Outline().MoveOutline(7, 0);
  }
  void UndoLayer(TGlyphLayerNew* aLayer, TStream& aIn, TStream& aOut) override { Replay(aLayer, aIn, aOut, -7); }
  void RedoLayer(TGlyphLayerNew* aLayer, TStream& aIn, TStream& aOut) override { Replay(aLayer, aIn, aOut, 7); }

 private:
  static void Replay(TGlyphLayerNew* aLayer, TStream& aIn, TStream& aOut, double aMove) {
    // What counts is the recorded decision: an undo reverses the move only where one was made, and
    // passes the flag on for the next replay.
    const bool move = ReadBoolean(aIn);
    WriteBoolean(aOut, move);
    if (move) aLayer->Outline().MoveOutline(aMove, 0);
  }
};
}  // namespace

// A run takes the instructions only of the layers whose outline it changed
// and of the composites built on them; the others keep theirs byte for byte,
// through undo and redo too.
TEST(FontManagerHinting, OnlyTheLayersTheRunChangesLoseTheirInstructions) {
  TActionHarness h;
  QString skip;
  if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  // The same kind is mapped to a different class here, since this test does not use the fixture
  // with its marker factory.
  h.Manager.SetActionFactory([](TFontContainer* aDoc, TActionType aKind, TSelectionTarget aTarget) {
    if (aKind == kMarkerKind) return std::unique_ptr<TActionBase>(std::make_unique<TMoveSomeAction>(aDoc, aKind, aTarget));
    return CreateActionByType(aDoc, aKind, aTarget);
  });
  TFontContainer& doc = h.Doc();
  const int32_t o = h.Glyph(QStringLiteral("o"))->GlyphIndex(), n = h.Glyph(QStringLiteral("n"))->GlyphIndex();
  // The hinted composites on each, and the glyphs whose bytes are watched.
  auto users = [&doc](int32_t aBase) {
    std::vector<int32_t> result;
    for (int32_t g = 0; g < doc.Count(); ++g)
      if (g != aBase && doc.Items(g)->MainOutline()->UsesGlyph(aBase) && doc.Items(g)->MainOutline()->HasHintingData())
        result.push_back(g);
    return result;
  };
  const std::vector<int32_t> onO = users(o), onN = users(n);
  ASSERT_FALSE(onO.empty());
  ASSERT_FALSE(onN.empty());
  std::vector<int32_t> watched{o, n};
  watched.insert(watched.end(), onO.begin(), onO.end());
  watched.insert(watched.end(), onN.begin(), onN.end());
  std::map<int32_t, QByteArray> before;
  // A composite built on both glyphs would be in the list twice. That does no harm: the map keeps
  // one entry per glyph, and the checks are merely repeated.
  for (int32_t g : watched) {
    ASSERT_TRUE(doc.Items(g)->MainOutline()->HasHintingData()) << g;
    before[g] = h.GlyphBytes(g);
  }
  // Each target runs once with nothing moved and once with o moved. Glyph n is selected in all
  // four cases but never moved, so it and its composites stand for layers that were visited and
  // left alone.
  const struct {
    TSelectionTarget Target;
    std::vector<int32_t> Moved;
  } cases[] = {{TSelectionTarget::stGlyphs, {}},
               {TSelectionTarget::stActiveLayer, {}},
               {TSelectionTarget::stGlyphs, {o}},
               {TSelectionTarget::stActiveLayer, {o}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "target " << int(c.Target) << ", moved " << c.Moved.size());
    TMoveSomeAction::Moved = c.Moved;
    h.Select({o, n});
    TMoveSomeAction action(&doc, kMarkerKind, c.Target);
    ASSERT_TRUE(h.Manager.PerformSelectionAction(action));
    // What loses its instructions: the moved glyph and every composite on it.
    auto loses = [&](int32_t aGlyph) {
      return !c.Moved.empty() &&
             (aGlyph == o || std::find(onO.begin(), onO.end(), aGlyph) != onO.end());
    };
    for (int32_t g : watched) {
      if (loses(g))
        EXPECT_FALSE(doc.Items(g)->MainOutline()->HasHintingData()) << g;
      else
        EXPECT_EQ(h.GlyphBytes(g), before[g]) << g;
    }
    h.Manager.PerformUndo();
    for (int32_t g : watched) EXPECT_EQ(h.GlyphBytes(g), before[g]) << "undone " << g;
    // After the redo only the presence of instructions is compared, since the bytes of the moved
    // glyph rightly differ from those at the start. The undo that follows restores them, so the
    // next case begins with the font as opened.
    h.Manager.PerformRedo();
    for (int32_t g : watched) EXPECT_EQ(doc.Items(g)->MainOutline()->HasHintingData(), !loses(g)) << "redone " << g;
    h.Manager.PerformUndo();
    for (int32_t g : watched) EXPECT_EQ(h.GlyphBytes(g), before[g]) << "undone again " << g;
  }
  TMoveSomeAction::Moved.clear();
}

// Real outline commands on glyphs they find nothing to do on keep the
// instructions, take no step and leave the font unmodified; one that changes
// the outline takes them, as one step.
TEST(FontManagerHinting, ACommandThatChangesNothingKeepsTheInstructionsAndTakesNoStep) {
  TActionHarness h;
  QString skip;
  if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  TGlyphContainer* o = h.Glyph(QStringLiteral("o"));
  ASSERT_NE(o, nullptr);
  const QByteArray before = h.GlyphBytes(o->GlyphIndex());
  ASSERT_TRUE(o->MainOutline()->HasHintingData());
  const struct {
    TActionType Kind;
    TSelectionTarget Target;
    bool Changes;
  } cases[] = {
      {TActionType::atOutlineValidationRemoveDuplicateElements, TSelectionTarget::stGlyphs, false},
      {TActionType::atOutlineValidationFixDuplicateKnots, TSelectionTarget::stGlyphs, false},
      {TActionType::atOutlineDecomposeComponents, TSelectionTarget::stGlyphs, false},
      {TActionType::atOutlineClearStroke, TSelectionTarget::stActiveLayer, false},
      // A glyph without components: decomposing it would only drop its
      // instructions.
      {TActionType::atOutlineDecompose, TSelectionTarget::stGlyphs, false},
      {TActionType::atOutlineDecompose, TSelectionTarget::stActiveLayer, false},
      {TActionType::atOutlineFlattenOutlines, TSelectionTarget::stActiveLayer, false},
      // Nothing selected: no contour to order or turn.
      {TActionType::atOutlineElementsOrder, TSelectionTarget::stGlyphs, false},
      {TActionType::atOutlineContoursDirection, TSelectionTarget::stActiveLayer, false},
      // Every point, moved by nothing.
      {TActionType::atOutlineMovePoints, TSelectionTarget::stActiveLayer, false},
      {TActionType::atOutlineToggleStroke, TSelectionTarget::stGlyphs, true},
  };
  TbvcUndoRedoRepeatStreamer& store = h.Manager.UndoRedoRepeat();
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Kind));
    h.Select({o->GlyphIndex()});
    // Several rows depend on an empty selection, such as ordering or turning contours, so whatever
    // an earlier row or undo left selected is dropped.
    o->Layers().DefaultMaster()->Selection().ClearSelections();
    // Cleared for each row, so that Modified afterwards speaks of this command alone. The undo
    // count is likewise compared with the one just before the run.
    store.ClearModifiedProperty();
    const int32_t undos = store.UndoCount();
    // The commands run with the parameters they are created with; the move of the points, for one,
    // has no distance set.
    auto action = h.Manager.CreateActionByType(c.Kind, c.Target);
    h.Manager.PerformSelectionAction(*action);
    EXPECT_EQ(store.UndoCount(), undos + (c.Changes ? 1 : 0));
    EXPECT_EQ(store.Modified(), c.Changes);
    if (c.Changes) {
      EXPECT_FALSE(o->MainOutline()->HasHintingData());
      h.Manager.PerformUndo();
    } else {
      EXPECT_EQ(h.GlyphBytes(o->GlyphIndex()), before);
    }
    EXPECT_EQ(h.GlyphBytes(o->GlyphIndex()), before);
  }
}

// Of the glyphs a run includes, only those it changed hold a record: the
// step undoes the changed glyph and leaves the other as it is.
TEST_F(FontManagerEngine, OnlyTheGlyphsARunChangedHoldARecord) {
  TGlyphContainer* square = h.Glyph(QStringLiteral("square"));
  TGlyphContainer* composite = h.Glyph(QStringLiteral("composite"));
  // The composite is visited by the rounding as well but has only components, with no corners of
  // its own. Its record is thus a bare flag of 0.
  h.Select({square->GlyphIndex(), composite->GlyphIndex()});
  const QByteArray before = h.GlyphBytes(square->GlyphIndex());
  const QByteArray untouched = h.GlyphBytes(composite->GlyphIndex());
  auto round = h.Manager.CreateActionByType(TActionType::atOutlineRoundCorners, TSelectionTarget::stGlyphs);
  static_cast<TActionOutlineGeneric&>(*round).RoundCornerRadius = 20;
  h.Manager.PerformSelectionAction(*round);
  ASSERT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), 1);
  EXPECT_NE(h.GlyphBytes(square->GlyphIndex()), before);
  // The data block: the square's record, then the composite not included.
  const QByteArray step = h.LastUndoItem();
  // For a glyph run each record opens with its included flag. The composite comes last and nothing
  // follows the data block here, so its flag is the last byte of the step.
  const int32_t data = Int32At(step, 14);
  EXPECT_EQ(step.at(data), 1);
  EXPECT_EQ(step.back(), 0);
  h.Manager.PerformUndo();
  EXPECT_EQ(h.GlyphBytes(square->GlyphIndex()), before);
  EXPECT_EQ(h.GlyphBytes(composite->GlyphIndex()), untouched);
  // The composite alone: nothing to round, no step.
  h.Select({composite->GlyphIndex()});
  auto again = h.Manager.CreateActionByType(TActionType::atOutlineRoundCorners, TSelectionTarget::stGlyphs);
  static_cast<TActionOutlineGeneric&>(*again).RoundCornerRadius = 20;
  h.Manager.PerformSelectionAction(*again);
  // The redo count matters as much as the undo count: the step undone above is still there to be
  // redone, since a command that does nothing must not disturb the history.
  EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), 0);
  EXPECT_EQ(h.Manager.UndoRedoRepeat().RedoCount(), 1);
}

TEST(FontManagerFactory, EveryKindHasItsClassAndTheNextIsUnknown) {
  TTrueTypeFontManager manager;
  for (int kind = 0; kind < kActionTypeCount; ++kind) {
    // The values from 0 up to the count are cast straight to the kind, so a kind added without a
    // class in the factory fails here. Kind, class name and target are checked apart, because an
    // entry could build the wrong class and still carry the right kind.
    auto action = manager.CreateActionByType(TActionType(kind), TSelectionTarget::stGlyphs);
    EXPECT_EQ(int(action->ActionType()), kind);
    EXPECT_STREQ(action->GetClassName(), ActionTypeClassName(TActionType(kind))) << kind;
    EXPECT_EQ(action->Target(), TSelectionTarget::stGlyphs);
  }
  try {
    // The count itself is the first value past the last kind.
    manager.CreateActionByType(TActionType(kActionTypeCount), TSelectionTarget::stFont);
    ADD_FAILURE() << "no error";
  } catch (const FontException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Unknown action type"));
  }
}
