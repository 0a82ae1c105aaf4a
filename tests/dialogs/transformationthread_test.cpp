// The glyph transformer's worker and command on a real font manager: the
// undo image it assembles (read back by the transformer step's replay), the
// range the steps work on, the glyphs it records, the report and the
// selection it leaves, and a failed or stopped run taken back.
#include <gtest/gtest.h>

#include <QFile>

#include <cmath>
#include <map>

#include "dialogs/transformationthreadunit.h"
#include "export/exportoptions.h"
#include "export/opentypeexporter.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontdata/fontdata.conversions.h"
#include "fontmanager/truetypefontmanager.transformer.h"
#include "fontmanager/truetypefontmanager.transformstep.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "glyphtools/transform/transformprogram.h"
#include "glyphtools/transform/transformsteps.h"
#include "layout/featureset.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/layersidedata.h"
#include "support/actionharness.h"
#include "support/testsupport.h"
#include "tables/importtestsupport.h"
#include "variations/variations.instances.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace {

using namespace qm;
using qmtest::Int32At;
using qmtest::TActionHarness;

// Stops once it has been asked aAfter times: a Cancel part way.
class TStoppingThread : public TTransformationThread {
 public:
  // aAfter is the number of times the worker is told to go on; 0 stops it at the first question.
  TStoppingThread(TTrueTypeFontManager& aManager, int aAfter) : TTransformationThread(aManager), fLeft(aAfter) {}

 protected:
  // The comparison uses the value before the decrement. With fLeft at 2 the answers are no, no,
  // yes, and they stay yes from then on.
  bool StopRequested() override { return fLeft-- <= 0; }

 private:
  int fLeft;
};

// The window's side as the command sees it: the dialog answers with the
// test's program at once.
class TTransformerUI : public qmtest::TRecordingUIService, public IGlyphTransformerDialog {
 public:
  TTransformProgram Program;
  bool UseRange = true;
  TSelectionTarget Target = TSelectionTarget::stAllLayers;
  int StopAfter = -1;  // -1: runs to its end
  bool Cancelled = false;

  // Answers for the user in one of three ways: a null run when the dialog is cancelled, a run
  // around a stopping thread when StopAfter is 0 or more, and otherwise a run that makes its own
  // thread.
  std::unique_ptr<ITransformationRun> ShowGlyphTransformer(TTrueTypeFontManager& aManager) override {
    if (Cancelled) return nullptr;
    if (StopAfter >= 0)
      return std::make_unique<TTransformationRun>(std::make_unique<TStoppingThread>(aManager, StopAfter), aManager,
                                                  Program, UseRange, Target);
    return std::make_unique<TTransformationRun>(aManager, Program, UseRange, Target);
  }
};

template <typename T>
T& AddStep(TTransformProgram& aProgram) {
  // The reference is taken before the move, since the pointer is null afterwards. The step stays
  // at the same address in the program, so a test can go on setting its fields until the program
  // drops it.
  auto step = std::make_unique<T>();
  T& ref = *step;
  aProgram.Add(std::move(step));
  return ref;
}

struct Transformer : ::testing::Test {
  // Puts the recording service in place before a test body runs, so dialogs, progress and messages
  // reach UI instead of a window.
  void SetUp() override { H.Manager.SetUIService(&UI); }
  // Keeps the reason in Skip and returns false instead of skipping by itself: GTEST_SKIP only
  // returns from the function it stands in, so each test has to use it in its own body.
  bool Open(bool aTwoMasters) {
    QString skip;
    const bool opened = aTwoMasters ? H.OpenTwoMasters(skip) : H.OpenDejaVuSans(skip);
    if (!opened) Skip = skip.toStdString();
    return opened;
  }
  // Looks the glyph up by name each time. The name must exist, because the result is dereferenced
  // without a check.
  int32_t Index(const char* aName) { return H.Glyph(QString::fromLatin1(aName))->GlyphIndex(); }
  // The worker run directly; its image in aImage.
  bool RunThread(TTransformProgram& aProgram, bool aUseRange, TSelectionTarget aTarget, QByteArray& aImage,
                 std::vector<int32_t>* aSelection = nullptr) {
    // Goes round the command, so the tests see the raw image and the run's own selection. Both are
    // copied out here because the run ends with this function.
    TTransformationRun run(H.Manager, aProgram, aUseRange, aTarget);
    const TActionStatus status = UI.RunWithProgress(run.Thread(), QStringLiteral("run"));
    aImage = run.Stream().Bytes();
    if (aSelection) {
      // Cleared first, so what is returned holds this run's glyphs only.
      aSelection->clear();
      for (int32_t i = 0; i < run.SelectedGlyphList().Count(); ++i)
        aSelection->push_back(run.SelectedGlyphList().GetItems(i));
    }
    // Both must hold: the status of the progress call and the run's own result.
    return status.IsSuccess() && run.Success();
  }
  // A list is a four-byte count followed by four-byte values. For the list at 33 the count is at
  // 33 and the values are at 37, 41 and so on.
  static std::vector<int32_t> IntegerList(const QByteArray& aImage, int32_t aAt) {
    std::vector<int32_t> list;
    const int32_t count = Int32At(aImage, aAt);
    for (int32_t i = 0; i < count; ++i) list.push_back(Int32At(aImage, aAt + 4 + 4 * i));
    return list;
  }
  // The header holds at byte 5 the offset of the list of recorded glyphs, not the list itself.
  static std::vector<int32_t> Touched(const QByteArray& aImage) { return IntegerList(aImage, Int32At(aImage, 5)); }
  // The glyph's state record as the worker writes it, for the masters given.
  QByteArray StateRecord(int32_t aIndex, const std::vector<int>& aMasters) {
    TMemoryStream s;
    TGlyphContainer* glyph = H.Doc().Items(aIndex);
    WriteInt32(s, aIndex);
    WriteBoolean(s, glyph->AutoAttach());
    for (int l = 0; l < glyph->Layers().Count(); ++l) {
      // Layers that belong to no master are passed over and leave no trace in the record.
      auto* layer = dynamic_cast<TGlyphLayerMaster*>(glyph->Layers()[l]);
      if (!layer) continue;
      for (int m : aMasters)
        if (layer->Master() == H.Doc().FontMasters()[m]) {
          layer->SaveToStreamQM14(s);
          layersidedata::SaveTail(layer->Outline().Elements(), layer->GetAnchors(), s);
        }
    }
    H.Doc().FeatureSet().Anchors().SaveToUniversalStream(s, glyph);
    return s.Bytes();
  }
  TActionHarness H;
  TTransformerUI UI;
  std::string Skip;
};

TEST_F(Transformer, AnEmptyProgramGivesTheBareImage) {
  if (!Open(true)) GTEST_SKIP() << Skip;
  // One glyph is selected while the run works on "All", so the initial range and the final
  // selection must differ in the image.
  H.Select({1});
  TTransformProgram program;
  QByteArray image;
  ASSERT_TRUE(RunThread(program, false, TSelectionTarget::stAllLayers, image));
  // The fixed header must be there in full before its fields are read.
  ASSERT_GE(image.size(), 33);
  EXPECT_EQ(image[0], 1);
  // One leading byte and eight four-byte fields make 1 + 8 * 4 = 33, so the masters list begins
  // right behind the header.
  EXPECT_EQ(Int32At(image, 1), 33);
  EXPECT_EQ(IntegerList(image, 33), (std::vector<int32_t>{0, 1}));  // both masters in scope
  EXPECT_EQ(Int32At(image, 9), 0);                                   // nothing appended
  EXPECT_EQ(Int32At(image, 17), 0);
  EXPECT_EQ(Int32At(image, 21), 0);  // the character map did not change
  EXPECT_TRUE(Touched(image).empty());
  // The glyph-state block is empty: the initial range follows it at once.
  EXPECT_EQ(Int32At(image, 13), Int32At(image, 25));
  // The initial range is the selection before the run, kept even when the program did not use it.
  EXPECT_EQ(IntegerList(image, Int32At(image, 25)), std::vector<int32_t>{1});
  // Over "All" the range, and so the final selection, is every glyph.
  std::vector<int32_t> all;
  for (int32_t i = 0; i < H.Doc().Count(); ++i) all.push_back(i);
  EXPECT_EQ(IntegerList(image, Int32At(image, 29)), all);
}

TEST_F(Transformer, MoveThenScaleRecordsEachGlyphOnceBeforeTheMove) {
  if (!Open(true)) GTEST_SKIP() << Skip;
  std::vector<QByteArray> before;
  // Taken before the run, because the image must hold the state ahead of the first step. A record
  // made between Move and Scale would have the points 40 units off.
  for (int32_t i = 0; i < H.Doc().Count(); ++i) before.push_back(StateRecord(i, {0, 1}));
  TTransformProgram program;
  AddStep<TTransformFeatureOutlineMove>(program).Horizontal = 40;
  AddStep<TTransformFeatureOutlineScale>(program).Horizontal = 50;
  QByteArray image;
  ASSERT_TRUE(RunThread(program, false, TSelectionTarget::stAllLayers, image));
  // Kept in the order recorded, because the states lie in the image in that same order.
  std::vector<int32_t> touched = Touched(image);
  ASSERT_EQ(int(touched.size()), H.Doc().Count());
  QByteArray expected;
  // A plain concatenation also shows that no glyph has a second record: an extra one from the
  // Scale would make the block longer.
  for (int32_t index : touched) expected += before[size_t(index)];
  const int32_t layers = Int32At(image, 13);
  EXPECT_TRUE(image.mid(layers, Int32At(image, 25) - layers) == expected);
  // Sorting comes last, since it destroys the order used above. std::unique then returns the end
  // only if no index occurs twice.
  std::sort(touched.begin(), touched.end());
  EXPECT_EQ(std::unique(touched.begin(), touched.end()), touched.end());
}

TEST_F(Transformer, ARangeByNamesIsWhatTheNextStepsChange) {
  if (!Open(false)) GTEST_SKIP() << Skip;
  // "c" is the control: it is in the font but not in the names, so it must keep its bytes.
  const QByteArray c = H.GlyphBytes(Index("c"));
  const QByteArray a = H.GlyphBytes(Index("a"));
  TTransformProgram program;
  // The run starts with every glyph as its range. This step narrows it to "a" and "b" for the
  // steps behind it, and the unknown name is passed over without failing the run.
  AddStep<TTransformFeatureGlyphOverrideRangeByGlyphNames>(program).GlyphNames = QStringLiteral("a\r\nnosuchglyph\r\nb");
  AddStep<TTransformFeatureOutlineRotate>(program).Angle = 90;
  QByteArray image;
  std::vector<int32_t> selection;
  ASSERT_TRUE(RunThread(program, false, TSelectionTarget::stAllLayers, image, &selection));
  std::vector<int32_t> touched = Touched(image);
  // The order of recording does not matter here, so it is sorted away. The selection below is
  // compared as it stands.
  std::sort(touched.begin(), touched.end());
  EXPECT_EQ(touched, (std::vector<int32_t>{Index("a"), Index("b")}));
  EXPECT_EQ(selection, (std::vector<int32_t>{Index("a"), Index("b")}));
  EXPECT_FALSE(H.GlyphBytes(Index("a")) == a);
  EXPECT_TRUE(H.GlyphBytes(Index("c")) == c);
}

TEST_F(Transformer, InsertingOnlyExistingNamesLeavesAnEmptyRange) {
  if (!Open(false)) GTEST_SKIP() << Skip;
  const int32_t count = H.Doc().Count();
  const QByteArray before = H.FontBytes();
  TTransformProgram program;
  // Both names exist, so nothing is added, and the range becomes the added glyphs: none. An empty
  // range stays empty and does not fall back to the whole font, or the Move would change every
  // glyph.
  AddStep<TTransformFeatureGlyphInsertGlyphs>(program).GlyphNames = QStringLiteral("a\r\nb");
  AddStep<TTransformFeatureOutlineMove>(program).Horizontal = 40;
  QByteArray image;
  std::vector<int32_t> selection;
  ASSERT_TRUE(RunThread(program, false, TSelectionTarget::stAllLayers, image, &selection));
  EXPECT_EQ(H.Doc().Count(), count);
  EXPECT_TRUE(Touched(image).empty());
  EXPECT_TRUE(selection.empty());
  // The whole font is compared, because the glyph count alone would not show a moved outline.
  EXPECT_TRUE(H.FontBytes() == before);
}

TEST_F(Transformer, InsertedCharactersTakeTheRangeOnlyWhenAskedTo) {
  if (!Open(false)) GTEST_SKIP() << Skip;
  for (bool overrideRange : {false, true}) {
    SCOPED_TRACE(overrideRange);
    // Read anew on each pass, since the font keeps the glyph added by the pass before.
    const int32_t count = H.Doc().Count();
    const int32_t a = Index("a");
    const double advanceA = H.Glyph(QStringLiteral("a"))->Layers().DefaultMaster()->Metrics().ValueAW();
    TTransformProgram program;
    AddStep<TTransformFeatureGlyphOverrideRangeByGlyphNames>(program).GlyphNames = QStringLiteral("a");
    auto& insert = AddStep<TTransformFeatureGlyphInsertCharacters>(program);
    // Each pass needs a code point of its own: after the first, $E010 is mapped already and would
    // add nothing.
    insert.Characters = overrideRange ? QStringLiteral("$E011") : QStringLiteral("$E010");
    insert.OverrideRange = overrideRange;
    auto& width = AddStep<TTransformFeatureMetricsWidth>(program);
    width.Width = 777;
    QByteArray image;
    std::vector<int32_t> selection;
    ASSERT_TRUE(RunThread(program, false, TSelectionTarget::stAllLayers, image, &selection));
    ASSERT_EQ(H.Doc().Count(), count + 1);
    // The field at byte 9 counts the glyphs appended by the run.
    EXPECT_EQ(Int32At(image, 9), 1);
    EXPECT_NE(Int32At(image, 21), 0);  // the character map changed: its old form is kept
    // The new glyph is the last one, so its index is the old count.
    const double added = H.Doc().Items(count)->Layers().DefaultMaster()->Metrics().ValueAW();
    const double nowA = H.Glyph(QStringLiteral("a"))->Layers().DefaultMaster()->Metrics().ValueAW();
    if (overrideRange) {
      EXPECT_EQ(selection, std::vector<int32_t>{count});
      EXPECT_EQ(added, 777);
      EXPECT_EQ(nowA, advanceA);
      EXPECT_TRUE(Touched(image).empty());  // an appended glyph is saved whole on undo
    } else {
      // Without the override the insertion leaves the range at "a", so the width step sets "a" and
      // passes over the new glyph.
      EXPECT_EQ(selection, std::vector<int32_t>{a});
      EXPECT_EQ(nowA, 777);
      EXPECT_NE(added, 777);
      EXPECT_EQ(Touched(image), std::vector<int32_t>{a});
    }
  }
}

TEST_F(Transformer, ItalicRenamesTheMastersAndSetsTheAngle) {
  if (!Open(true)) GTEST_SKIP() << Skip;
  TFontMasters& masters = H.Doc().FontMasters();
  ASSERT_EQ(masters.Count(), 2);
  // The names are set here because the result depends on them: "Regular" is replaced by "Italic",
  // while "Bold" keeps its name and has "Italic" added.
  H.Doc().BeginUpdate();
  masters[0]->SetName(QStringLiteral("Regular"));
  masters[1]->SetName(QStringLiteral("Bold"));
  H.Doc().EndUpdate();
  TTransformProgram program;
  auto& italic = AddStep<TTransformFeatureEffectsItalic>(program);
  italic.Angle = -12;  // the user's 12, as the dialog stores it
  italic.UpdateMetrics = true;
  QByteArray image;
  // The angle is stored as -12, but the metrics below must show the user's positive 12.
  ASSERT_TRUE(RunThread(program, false, TSelectionTarget::stAllLayers, image));
  EXPECT_EQ(masters[0]->Name(), QStringLiteral("Italic"));
  EXPECT_EQ(masters[1]->Name(), QStringLiteral("Bold Italic"));
  int32_t rise = 0, run = 0;
  // The expected slope comes from the same conversion, with the positive angle and the font's own
  // units per em.
  ItalicAngleToCaretSlope(12, H.Doc().GlobalMetrics().fUnitsPerEm, rise, run);
  for (int m = 0; m < 2; ++m) {
    // The angle and the caret slope are checked on primary masters only.
    if (!masters[m]->IsPrimary()) continue;
    EXPECT_EQ(masters[m]->MetricsEx().ItalicAngle, 12.0);
    EXPECT_EQ(masters[m]->Metrics().CaretSlopeRise, rise);
    EXPECT_EQ(masters[m]->Metrics().CaretSlopeRun, run);
  }
  TVarInstance* bold = nullptr;
  // The instance at the Bold master's coordinates must be found first, since its style name has to
  // follow the master's.
  ASSERT_TRUE(H.Doc().VarInstances().FindByCoordinates(masters[1]->Coordinates(), bold));
  EXPECT_EQ(bold->StyleName.DefaultName(), QStringLiteral("Bold Italic"));

  // One undo gives the names back: the masters block keeps them.
  TMemoryStream copy(image);
  // Reverts straight from the image, without the undo list. The bold pointer is read again
  // afterwards, so the revert has to rename that instance and not replace it.
  TTransformCommands(H.Manager).RevertTransform(copy);
  EXPECT_EQ(masters[0]->Name(), QStringLiteral("Regular"));
  EXPECT_EQ(bold->StyleName.DefaultName(), QStringLiteral("Bold"));
}

TEST_F(Transformer, AnInterpolatedActiveLayerRecordsNoLayers) {
  if (!Open(true)) GTEST_SKIP() << Skip;
  const int32_t square = Index("square");
  H.Select({square});
  // Halfway between the two masters there is no master layer, which the next line makes sure of.
  H.Manager.SelectedLayerInstance().SetInstance(TVarTuple{0.5});
  ASSERT_EQ(H.Manager.SelectedLayerInstance().Layer()->GetLayerType(), TLayerType::ltInterpolated);
  // Given no masters, the record has the index, the flag and the anchors only.
  const QByteArray record = StateRecord(square, {});
  TTransformProgram program;
  AddStep<TTransformFeatureOutlineMove>(program).Horizontal = 40;
  QByteArray image;
  ASSERT_TRUE(RunThread(program, true, TSelectionTarget::stActiveLayer, image));
  // No master is in scope, so the list is just a count of 0. The glyph itself is still recorded as
  // touched.
  EXPECT_TRUE(IntegerList(image, 33).empty());
  EXPECT_EQ(Touched(image), std::vector<int32_t>{square});
  const int32_t layers = Int32At(image, 13);
  // Index, automatic attachment and the anchors: nine bytes for a glyph without anchors.
  EXPECT_EQ(record.size(), 9);
  EXPECT_TRUE(image.mid(layers, Int32At(image, 25) - layers) == record);
}

// ---- the command

TEST_F(Transformer, ARunIsOneUndoStepThatGivesTheFontBack) {
  if (!Open(false)) GTEST_SKIP() << Skip;
  // UseRange is true by default, so the Rotate step works on these two glyphs.
  H.Select({Index("a"), Index("o")});
  const QByteArray before = H.FontBytes();
  AddStep<TTransformFeatureOutlineRotate>(UI.Program).Angle = 30;
  // Only the two new names add glyphs, and they become the range. That is why the final selection
  // is count and count + 1, without "a".
  AddStep<TTransformFeatureGlyphInsertGlyphs>(UI.Program).GlyphNames = QStringLiteral("a\r\nnewone\r\nnewtwo");
  const int32_t count = H.Doc().Count();
  // Asks the dialog for a run, carries it out under the progress display and leaves one undo step.
  TTransformerCommands(H.Manager).Transform();
  EXPECT_EQ(UI.Requests(QStringLiteral("progress: ")), QStringList{QStringLiteral("progress: Performing transformation")});
  ASSERT_EQ(H.Manager.UndoRedoRepeat().UndoCount(), 1);
  EXPECT_EQ(H.Manager.UndoRedoRepeat().GetCurrentUndoName(), QStringLiteral("Glyph Transformer"));
  ASSERT_EQ(H.Doc().Count(), count + 2);
  EXPECT_EQ(H.Doc().Items(count)->Name(), QStringLiteral("newone"));
  EXPECT_EQ(H.Doc().Items(count + 1)->Name(), QStringLiteral("newtwo"));
  EXPECT_EQ(H.SelectedIndexes(), (std::vector<int32_t>{count, count + 1}));
  EXPECT_TRUE(UI.Requests(QStringLiteral("message: ")).isEmpty());  // an empty report shows no box
  const QByteArray ran = H.FontBytes();
  // If the run had changed nothing, the comparison after the undo would prove nothing, so the test
  // ends here in that case.
  ASSERT_FALSE(ran == before);
  H.Manager.PerformUndo();
  EXPECT_TRUE(H.FontBytes() == before) << TActionHarness::Difference(before, H.FontBytes());
  // The undo brings back the selection as well as the font.
  EXPECT_EQ(H.SelectedIndexes(), (std::vector<int32_t>{Index("a"), Index("o")}));
  H.Manager.PerformRedo();
  // The redo must reach exactly the bytes of the first run, including the two added glyphs.
  EXPECT_TRUE(H.FontBytes() == ran) << TActionHarness::Difference(ran, H.FontBytes());
}

TEST_F(Transformer, AFailedOrStoppedRunLeavesTheFontAsItWas) {
  if (!Open(false)) GTEST_SKIP() << Skip;
  H.Select({Index("a"), Index("b"), Index("c"), Index("d")});
  AddStep<TTransformFeatureOutlineMove>(UI.Program).Horizontal = 40;
  AddStep<TTransformFeatureGlyphInsertCharacters>(UI.Program).Characters = QStringLiteral("$E020");
  // The step that fails stands last on purpose: by then the outlines have moved and a glyph has
  // been added, so there is something to take back.
  AddStep<TTransformFeatureGlyphOverrideRangeByCodepoints>(UI.Program).Characters = QStringLiteral("$zz");
  const QByteArray before = H.FontBytes();
  const int32_t count = H.Doc().Count();
  TTransformerCommands(H.Manager).Transform();  // the code points do not parse
  EXPECT_TRUE(H.FontBytes() == before) << TActionHarness::Difference(before, H.FontBytes());
  // The added glyph must be gone again, and a run that failed leaves no undo step.
  EXPECT_EQ(H.Doc().Count(), count);
  EXPECT_EQ(H.Manager.UndoRedoRepeat().UndoCount(), 0);

  // The two steps added next must not follow the failing ones.
  UI.Program.Clear();
  AddStep<TTransformFeatureOutlineMove>(UI.Program).Horizontal = 40;
  AddStep<TTransformFeatureOutlineScale>(UI.Program).Horizontal = 50;
  // Six questions are answered with no, and the seventh stops the run. The place it stops at
  // depends on the four selected glyphs and the order of the steps, so a change to either moves
  // it.
  UI.StopAfter = 6;  // after the Move, at the second glyph of the Scale
  TTransformerCommands(H.Manager).Transform();
  EXPECT_TRUE(H.FontBytes() == before) << TActionHarness::Difference(before, H.FontBytes());
  EXPECT_EQ(H.Manager.UndoRedoRepeat().UndoCount(), 0);
  EXPECT_TRUE(UI.Requests(QStringLiteral("message: ")).isEmpty());

  UI.Cancelled = true;  // the dialog's Cancel starts nothing
  TTransformerCommands(H.Manager).Transform();
  // The two entries come from the failed and the stopped run; the cancelled one never reached the
  // progress display.
  EXPECT_EQ(UI.Requests(QStringLiteral("progress: ")).size(), 2);
}

TEST_F(Transformer, SkippedGlyphsAreReportedAndSelected) {
  if (!Open(false)) GTEST_SKIP() << Skip;
  QStringList names;
  // "A" to "O" are 15 glyphs, more than the report lists by name.
  for (char c = 'A'; c <= 'O'; ++c) names << QString(QChar(c));
  H.Select({Index("a")});
  AddStep<TTransformFeatureGlyphOverrideRangeByGlyphNames>(UI.Program).GlyphNames = names.join(QStringLiteral("\r\n"));
  // A point at x = 1 would land on 32768, one past the limit. Each of the 15 glyphs has such a
  // point, so each one is skipped.
  AddStep<TTransformFeatureOutlineMove>(UI.Program).Horizontal = 32767;  // beyond the coordinate limit
  TTransformerCommands(H.Manager).Transform();
  // The run still counts as done and leaves its undo step, even though no outline changed.
  ASSERT_EQ(H.Manager.UndoRedoRepeat().UndoCount(), 1);
  std::vector<int32_t> expected;
  for (const QString& name : names) expected.push_back(H.Glyph(name)->GlyphIndex());
  EXPECT_EQ(H.SelectedIndexes(), expected);
  const QStringList messages = UI.Requests(QStringLiteral("message: "));
  ASSERT_EQ(messages.size(), 1);
  // The report names twelve glyphs and counts the rest: 15 - 12 = 3 more.
  EXPECT_EQ(messages[0],
            QStringLiteral("message: 15 glyph(s) were left unchanged because the step would have moved their points "
                           "beyond -32768..32767: A, B, C, D, E, F, G, H, I, J, K, L and 3 more\r\n\r\n"
                           "The skipped glyphs are now selected."));
}

// The composer may change glyphs outside the range (the marks it uses):
// every glyph of the font is recorded, and one undo gives the font back.
TEST_F(Transformer, CompletingCompositesRecordsEveryGlyph) {
  if (!Open(false)) GTEST_SKIP() << Skip;
  const int32_t count = H.Doc().Count();
  H.Select({Index("a")});
  const QByteArray before = H.FontBytes();
  // Completing composites may add anchor classes to the feature set, which are not part of a
  // glyph. The undo must take those away too.
  const int32_t classes = H.Doc().FeatureSet().AnchorClasses().Count();
  // The name before the equals sign is the new glyph, and the two behind it are its parts. It
  // becomes the range of the next step.
  AddStep<TTransformFeatureGlyphInsertGlyphs>(UI.Program).GlyphNames = QStringLiteral("Aacute.new=A+acute");
  AddStep<TTransformFeatureGlyphCompleteComposites>(UI.Program).Mechanism = 0;
  TTransformerCommands(H.Manager).Transform();
  ASSERT_EQ(H.Manager.UndoRedoRepeat().UndoCount(), 1);
  ASSERT_EQ(H.Doc().Count(), count + 1);
  const QByteArray ran = H.FontBytes();
  H.Manager.PerformUndo();
  EXPECT_EQ(H.Doc().FeatureSet().AnchorClasses().Count(), classes);
  EXPECT_TRUE(H.FontBytes() == before) << TActionHarness::Difference(before, H.FontBytes());
  H.Manager.PerformRedo();
  EXPECT_TRUE(H.FontBytes() == ran) << TActionHarness::Difference(ran, H.FontBytes());
}

TEST_F(Transformer, CharactersAToCWithBMappedAddOnlyAAndC) {
  if (!Open(false)) GTEST_SKIP() << Skip;
  H.Doc().BeginUpdate();
  // Maps the middle code point before the run, so its glyph is the last one when the count is
  // taken.
  H.Doc().AddCharacterEx(0xE031);
  H.Doc().EndUpdate();
  const int32_t count = H.Doc().Count();
  H.Select({Index("a")});
  // The range names three code points, one of which has a glyph. The other two are appended in
  // code point order, at count and count + 1, and $E031 keeps its glyph at count - 1.
  AddStep<TTransformFeatureGlyphInsertCharacters>(UI.Program).Characters = QStringLiteral("$E030-$E032");
  TTransformerCommands(H.Manager).Transform();
  ASSERT_EQ(H.Doc().Count(), count + 2);
  EXPECT_EQ(H.Doc().GlyphIndexByCodepoint(0xE030), count);
  EXPECT_EQ(H.Doc().GlyphIndexByCodepoint(0xE031), count - 1);
  EXPECT_EQ(H.Doc().GlyphIndexByCodepoint(0xE032), count + 1);
}

// Through the command on every glyph of DejaVu Sans: half the size, then a
// quarter turn; fontTools measures the export (transform_oracle.py), which
// ots-sanitize accepts, and one undo gives the first export back.
TEST_F(Transformer, DejaVuSansHalvedAndTurnedThroughTheCommand) {
  if (!Open(false)) GTEST_SKIP() << Skip;
  // Looked up before any work is done, since without the tool the exported fonts cannot be
  // checked.
  const QString ots = qmtest::InstalledTool(QStringLiteral("ots-sanitize"));
  if (ots.isEmpty()) GTEST_SKIP() << "opentype-sanitizer is not installed";
  struct TBox {
    bool Composite = false;
    double Area = 0, X0 = 0, Y0 = 0, X1 = 0, Y1 = 0;
  };
  // Exports the font as it is now, has the file checked, returns its bytes in aBytes and gives a
  // box for each glyph name. It uses EXPECT throughout, because ASSERT needs a function that
  // returns nothing.
  auto exportAndMeasure = [&](const QString& aName, QByteArray& aBytes) {
    const QString path = qmtest::TestOutputPath(aName + QStringLiteral(".ttf"));
    TCustomTTFExportOptions options;
    TOpenTypeExporter(H.Doc(), options).ExportToFile(path);
    QString output;
    EXPECT_EQ(qmtest::RunProgram(ots, {path}, &output), 0) << output.toStdString();
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    aBytes = file.readAll();
    QString skip;
    std::map<QString, TBox> boxes;
    for (const QString& line : qmtest::RunFixtureScript(QStringLiteral("transform_oracle.py"), {path}, skip)) {
      const QStringList f = line.split(u'\t');
      // A usable line has six fields separated by tabs. The first four are the name, the composite
      // flag, the area and the box as four numbers.
      if (f.size() != 6) continue;
      const QStringList box = f[3].split(u' ');
      boxes[f[0]] = {f[1] == u"1", f[2].toDouble(), box[0].toDouble(), box[1].toDouble(), box[2].toDouble(), box[3].toDouble()};
    }
    EXPECT_TRUE(skip.isEmpty()) << skip.toStdString();
    return boxes;
  };
  const QByteArray fontBefore = H.FontBytes();
  QByteArray first;
  const std::map<QString, TBox> before = exportAndMeasure(QStringLiteral("DejaVuSans.command.before"), first);
  // Guards the loop below: without enough measured glyphs it would find no faults and prove
  // nothing.
  ASSERT_GT(before.size(), size_t(3000));

  H.Select({Index("a")});
  // One glyph is selected, yet the run must cover the whole font.
  UI.UseRange = false;  // "All"
  auto& scale = AddStep<TTransformFeatureOutlineScale>(UI.Program);
  scale.Horizontal = 50;
  scale.Vertical = 50;
  AddStep<TTransformFeatureOutlineRotate>(UI.Program).Angle = -90;  // the user's 90
  TTransformerCommands(H.Manager).Transform();
  ASSERT_EQ(H.Manager.UndoRedoRepeat().UndoCount(), 1);
  QByteArray turnedBytes;
  const std::map<QString, TBox> turned = exportAndMeasure(QStringLiteral("DejaVuSans.command.turned"), turnedBytes);
  int measured = 0;
  QStringList faults;
  for (const auto& [name, b] : before) {
    // In very small outlines rounding to whole units outweighs the change being measured.
    if (std::fabs(b.Area) < 2000) continue;
    ++measured;
    // The lookup by name throws if a glyph is missing from the second export, which fails the
    // test.
    const TBox& t = turned.at(name);
    // Halving both directions divides the area by four. For a box of 1000 by 1400 with an area of
    // 700,000 the target is 175,000, and the tolerance is 7,000 + 1000 + 1400 = 9,400.
    const double w = b.X1 - b.X0, h = b.Y1 - b.Y0;
    // Whole-unit points move an area by about half a unit along the outline.
    if (std::fabs(std::fabs(t.Area) - std::fabs(b.Area) / 4) > 0.01 * std::fabs(b.Area) + w + h)
      faults << name + QStringLiteral(" area");
    // A quarter turn: the half width becomes the height and the half height
    // the width. A composite's components turn with their base glyphs, each
    // about its own centre, so only its area is measured.
    if (b.Composite) continue;
    // The same 1000 by 1400 box should come out 700 wide and 500 high, give or take 2 units for
    // rounding.
    if (std::fabs((t.Y1 - t.Y0) - w / 2) > 2 || std::fabs((t.X1 - t.X0) - h / 2) > 2)
      faults << name + QStringLiteral(" box %1x%2 from %3x%4").arg(t.X1 - t.X0).arg(t.Y1 - t.Y0).arg(w).arg(h);
  }
  // Shows that the limit on the area did not leave out most of the font.
  EXPECT_GT(measured, 2500);
  EXPECT_TRUE(faults.isEmpty()) << faults.size() << ": " << faults.mid(0, 30).join(", ").toStdString();

  H.Manager.PerformUndo();
  EXPECT_TRUE(H.FontBytes() == fontBefore) << TActionHarness::Difference(fontBefore, H.FontBytes());
  QByteArray again;
  exportAndMeasure(QStringLiteral("DejaVuSans.command.undone"), again);
  // The undone font must export to the very bytes of the first export, not only compare equal in
  // memory.
  EXPECT_TRUE(again == first);
  QByteArray twice;
  exportAndMeasure(QStringLiteral("DejaVuSans.command.undone2"), twice);
  // A second export without any change between shows that exporting is repeatable and leaves
  // nothing behind in the font.
  EXPECT_TRUE(again == twice);
}

}  // namespace
