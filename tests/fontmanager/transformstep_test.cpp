// The glyph transformer's step: what a run changed comes back on undo, and
// again on redo, byte for byte; a failed run is taken back with no step.
#include <gtest/gtest.h>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/selectedglyphlist.h"
#include "fontmanager/truetypefontmanager.transformstep.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "glyphtools/transform/transformprogram.h"
#include "glyphtools/transform/transformsteps.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "support/actionharness.h"

namespace {

using namespace qm;
using qmtest::TActionHarness;

// Opens DejaVu Sans anew for each test, so every test starts with its own manager and an empty
// undo stack. Run edits the font directly and leaves only a stream and a selection list; the test
// then decides whether that stream becomes an undo step through RecordTransform or is taken back
// through RevertTransform.
struct TransformStep : ::testing::Test {
  void SetUp() override {
    QString skip;
    // A skip in SetUp keeps the test body from running, so a missing font is reported as skipped,
    // with its reason, and not as a failure.
    if (!H.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  }
  // A run over "a" and "b": their outlines move, three glyphs are appended
  // and selected; the worker's stream of it.
  void Run(TMemoryStream& aStep, TSelectedGlyphList& aAfter) {
    TFontContainer& font = H.Doc();
    // The selection has to be set before the recorder is built, because the recorder is handed the
    // selection as it stands then and undo is expected to bring back just "a".
    H.Select({H.Glyph(QStringLiteral("a"))->GlyphIndex()});
    TTransformUndoRecorder recorder(font, {0}, H.Manager.SelectedGlyphList());
    font.BeginUpdate();
    for (const QString& name : {QStringLiteral("a"), QStringLiteral("b")}) {
      TGlyphContainer* glyph = H.Glyph(name);
      // The touch comes before the points move, while the glyph still has its old outline; after
      // the move only the new coordinates would be there to keep.
      recorder.TouchGlyph(glyph);
      recorder.TouchGlyph(glyph);  // a second change of the same glyph
      TOutlineElements& elements = glyph->Layers().DefaultMaster()->Outline().Elements();
      for (int e = 0; e < elements.Count(); ++e) {
        TOutlinePath* path = nullptr;
        // ElementAsPath answers false for an element that is not a path, and such an element is
        // left as it is.
        if (elements.ElementAsPath(e, path))
          for (TTrueTypePoint* point : path->Contour()) point->Coordinate.X += 10;
      }
      // The coordinates were written straight into the points, so the outline has to be told that
      // it changed.
      glyph->Layers().DefaultMaster()->Outline().Changed();
    }
    aAfter.Clear();
    for (int i = 0; i < 3; ++i) {
      TGlyphContainer* added = font.AddGlyph();
      added->SetName(QStringLiteral("added%1").arg(i));
      // The list only collects the new glyphs; the manager's own selection is not set here.
      aAfter.SetSelected(added->GlyphIndex(), true);
    }
    // The added glyphs were never touched, so the recorder learns of them by this number. It must
    // match the loop above, or undo could not bring the glyph count back.
    recorder.SetAddedGlyphCount(3);
    font.EndUpdate();
    recorder.Finish(aStep, aAfter);
  }
  std::vector<int32_t> Selected() { return H.SelectedIndexes(); }
  TActionHarness H;
};

TEST_F(TransformStep, UndoRedoUndoGivesTheFirstUndo) {
  const QByteArray before = H.FontBytes();
  const int32_t count = H.Doc().Count();
  TMemoryStream step;
  TSelectedGlyphList after;
  Run(step, after);
  const QByteArray ran = H.FontBytes();
  TTransformCommands(H.Manager).RecordTransform(step, after);
  // The undo calls below need a recorded step, hence an assertion that ends the test.
  ASSERT_EQ(H.Manager.UndoRedoRepeat().UndoCount(), 1);
  EXPECT_EQ(Selected(), (std::vector<int32_t>{count, count + 1, count + 2}));

  H.Manager.PerformUndo();
  EXPECT_EQ(H.Doc().Count(), count);
  EXPECT_TRUE(H.FontBytes() == before) << TActionHarness::Difference(before, H.FontBytes());
  EXPECT_EQ(Selected(), std::vector<int32_t>{H.Glyph(QStringLiteral("a"))->GlyphIndex()});
  H.Manager.PerformRedo();
  EXPECT_EQ(H.Doc().Count(), count + 3);
  // The last of the three appended glyphs must return under its own name, not merely as one more
  // glyph in the count.
  EXPECT_EQ(H.Doc().Items(count + 2)->Name(), QStringLiteral("added2"));
  EXPECT_TRUE(H.FontBytes() == ran) << TActionHarness::Difference(ran, H.FontBytes());
  EXPECT_EQ(Selected(), (std::vector<int32_t>{count, count + 1, count + 2}));
  // The second undo must reach the same bytes as the first, so the redo has to leave behind a step
  // as complete as the recorded one.
  H.Manager.PerformUndo();
  EXPECT_TRUE(H.FontBytes() == before) << TActionHarness::Difference(before, H.FontBytes());
}

TEST_F(TransformStep, AFailedRunIsTakenBackWithoutAStep) {
  const QByteArray before = H.FontBytes();
  TMemoryStream step;
  TSelectedGlyphList after;
  Run(step, after);
  // The revert needs no selection for afterwards, only the stream, and the undo count stays 0.
  TTransformCommands(H.Manager).RevertTransform(step);
  EXPECT_TRUE(H.FontBytes() == before) << TActionHarness::Difference(before, H.FontBytes());
  EXPECT_EQ(H.Manager.UndoRedoRepeat().UndoCount(), 0);
}

TEST_F(TransformStep, AStepThatNoLongerFitsIsRefused) {
  TMemoryStream step;
  TSelectedGlyphList after;
  Run(step, after);
  // Each round damages one place only: 1 overwrites bytes 1 to 4, 5 overwrites bytes 5 to 8 and 13
  // overwrites bytes 13 to 16 of a fresh copy.
  for (int32_t at : {1, 5, 13}) {
    SCOPED_TRACE(at);
    TMemoryStream broken(step.Bytes());
    broken.SetPosition(at);
    // The value lies beyond the stream's end whatever its size: a step of 2000 bytes gets 2100.
    const int32_t outside = int32_t(step.Size() + 100);
    broken.WriteBuffer(&outside, 4);
    // Writing moved the position, and the replay has to read from the start.
    broken.SetPosition(0);
    TMemoryStream inverse;
    // The font still holds the result of the run. The refused replay must leave exactly that, with
    // no part of the step applied.
    const QByteArray current = H.FontBytes();
    H.Doc().BeginUpdate();
    EXPECT_THROW(TTransformCommands::ReplayTransform(H.Manager, broken, inverse), Exception);
    // EXPECT_THROW catches the exception, so this call is reached and closes the update opened
    // above.
    H.Doc().EndUpdate();
    EXPECT_TRUE(H.FontBytes() == current);
  }
}

// A transformation program run with the recorder as its undo hook: scale
// and mirror move anchors and composites follow their bases; one undo gives
// the font back byte for byte, the redo the run's result.
TEST_F(TransformStep, AProgramRunRecordsEachGlyphOnce) {
  TFontContainer& font = H.Doc();
  const QByteArray before = H.FontBytes();
  std::vector<int32_t> range;
  // The composite stands ahead of its bases, so the order of the range alone does not put the
  // bases first.
  for (const char* name : {"Aacute", "A", "acutecomb", "a", "o"})
    range.push_back(H.Glyph(QString::fromLatin1(name))->GlyphIndex());
  H.Select({range[0]});
  TTransformProgram program;
  auto scale = std::make_unique<TTransformFeatureOutlineScale>();
  scale->Horizontal = 80;
  program.Add(std::move(scale));
  program.Add(std::make_unique<TTransformFeatureOutlineMirror>());
  program.Add(std::make_unique<TTransformFeatureEffectsItalic>());
  auto random = std::make_unique<TTransformFeatureEffectsRandomMovePoints>();
  // A fixed seed keeps the random moves alike from one test run to the next.
  random->Seed = 7;
  program.Add(std::move(random));
  TTransformUndoRecorder recorder(font, {0}, H.Manager.SelectedGlyphList());
  TTransformRunOptions options;
  options.Range = range;
  int touched = 0;
  options.BeforeGlyphChange = [&](TGlyphContainer& aGlyph) {
    ++touched;
    recorder.TouchGlyph(&aGlyph);
  };
  const TTransformRunResult result = RunTransformProgram(font, program, options);
  EXPECT_TRUE(result.Lines.isEmpty()) << result.Lines.join('\n').toStdString();
  // Five glyphs pass through four features, yet the hook is expected 5 times and not 20: once for
  // each glyph.
  EXPECT_EQ(touched, 5);
  TSelectedGlyphList after;
  for (int32_t index : result.Range) after.SetSelected(index, true);
  TMemoryStream step;
  recorder.Finish(step, after);
  const QByteArray ran = H.FontBytes();
  // If the run had changed nothing, the undo and redo comparisons below would pass without proving
  // anything.
  ASSERT_FALSE(ran == before);
  TTransformCommands(H.Manager).RecordTransform(step, after);
  H.Manager.PerformUndo();
  EXPECT_TRUE(H.FontBytes() == before) << TActionHarness::Difference(before, H.FontBytes());
  H.Manager.PerformRedo();
  EXPECT_TRUE(H.FontBytes() == ran) << TActionHarness::Difference(ran, H.FontBytes());
}

}  // namespace
