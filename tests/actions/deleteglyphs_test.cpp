// Deleting glyphs of DejaVu Sans: references to them become outlines, and
// undo brings every glyph back at its index with what referred to it.
#include <gtest/gtest.h>

#include "actions/fontactions.factory.h"
#include "actions/fontactions.glyphlist.h"
#include "actiontestlayers.h"
#include "document/univarsequences.h"

using namespace qm;
using namespace qmtest;

namespace {

class DeleteGlyphs : public ::testing::Test {
 protected:
  void SetUp() override {
    QString skip;
    if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  }
  TActionHarness h;
};

TEST_F(DeleteGlyphs, ReferencesBecomeOutlinesAndUndoRestoresEverything) {
  TGlyphContainer* space = h.Doc().Items(3);
  TGlyphContainer* dollar = h.Doc().Items(7);
  ASSERT_EQ(space->Name(), QStringLiteral("space"));
  ASSERT_EQ(dollar->Name(), QStringLiteral("dollar"));
  TGlyphContainer* a = h.Glyph(QStringLiteral("A"));
  // A composite of its own that places the dollar, and a sequence on space.
  h.Doc().BeginUpdate();
  TGlyphContainer* user = h.Doc().InsertGlyphEx(h.Doc().Count());
  TGlyphLayerMaster* userLayer = user->Layers().DefaultMaster();
  userLayer->Outline().Elements().AddComponent()->Component().SetGlyphAndIndex(dollar);
  userLayer->Outline().Elements().AddComponent()->Component().SetGlyphAndIndex(a);
  userLayer->Outline().Changed();
  h.Doc().UniVarSequences().AddSequence(0x20, 0xFE00, space);
  h.Doc().EndUpdate();
  const int32_t count = h.Doc().Count();
  const int32_t userIndex = user->GlyphIndex();

  auto action = CreateActionByType(&h.Doc(), TActionType::atFontDeleteGlyphs, TSelectionTarget::stFont);
  EXPECT_EQ(action->Name(), QStringLiteral("Delete Glyphs"));
  h.Select({7, 3});
  const auto trip = h.RoundTrip(*action);
  ASSERT_TRUE(trip.Changed());
  // The harness ends on an undo: both glyphs are back at their indexes.
  EXPECT_EQ(h.Doc().Count(), count);
  EXPECT_EQ(h.Doc().Items(3)->Name(), QStringLiteral("space"));
  EXPECT_EQ(h.Doc().Items(7)->Name(), QStringLiteral("dollar"));
  TGlyphContainer* glyph = nullptr;
  ASSERT_TRUE(h.Doc().GlyphByCodepoint(0x24, glyph));
  EXPECT_EQ(glyph->GlyphIndex(), 7);
  EXPECT_EQ(h.Doc().UniVarSequences().Count(), 1);
  user = h.Doc().Items(userIndex);
  EXPECT_EQ(Outline(user->Layers().DefaultMaster()).first(), QStringLiteral("component dollar"));

  // After the redo: the dollar component is its contours, the A stays one.
  h.Manager.PerformRedo();
  EXPECT_EQ(h.Doc().Count(), count - 2);
  EXPECT_FALSE(h.Doc().GlyphByCodepoint(0x24, glyph));
  EXPECT_EQ(h.Doc().UniVarSequences().Count(), 0);
  user = h.Doc().Items(userIndex - 2);
  const QStringList outline = Outline(user->Layers().DefaultMaster());
  EXPECT_GT(outline.size(), 2);
  EXPECT_EQ(outline.last(), QStringLiteral("component A"));
  EXPECT_EQ(h.Manager.SelectedGlyphList().Count(), 0);
}

// A has anchors, kerning and users (Aacute and the other accented capitals):
// the harness compares the whole FONT block after undo and redo.
TEST_F(DeleteGlyphs, AGlyphWithAnchorsKerningAndUsersComesBackWhole) {
  TGlyphContainer* a = h.Glyph(QStringLiteral("A"));
  const int32_t aacute = h.Glyph(QStringLiteral("Aacute"))->GlyphIndex();
  auto action = CreateActionByType(&h.Doc(), TActionType::atFontDeleteGlyphs, TSelectionTarget::stFont);
  h.Select({a->GlyphIndex()});
  ASSERT_TRUE(h.RoundTrip(*action).Changed());
  EXPECT_EQ(Outline(h.Doc().Items(aacute)->Layers().DefaultMaster()).first(), QStringLiteral("component A"));
}

TEST_F(DeleteGlyphs, NothingSelectedRecordsNothing) {
  auto action = CreateActionByType(&h.Doc(), TActionType::atFontDeleteGlyphs, TSelectionTarget::stFont);
  h.Select({});
  EXPECT_FALSE(h.RoundTrip(*action).Changed());
  EXPECT_EQ(h.Manager.UndoRedoRepeat().UndoCount(), 0);
}

}  // namespace
