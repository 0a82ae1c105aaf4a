// Decomposing every composite of a real hinted font and undoing it gives
// the document back byte for byte, instructions included.
#include <gtest/gtest.h>

#include "actions/fontactions.decompose.h"
#include "outline/outlineelements.h"
#include "support/actionharness.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

using namespace qm;
using namespace qmtest;

TEST(DecomposeRealFont, DecomposingAllCompositesOfDejaVuSansUndoesExactly) {
  TActionHarness h;
  QString skip;
  if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  TGlyphContainer* aacute = h.Glyph(QStringLiteral("Aacute"));
  ASSERT_NE(aacute, nullptr);
  ASSERT_TRUE(aacute->Layers().DefaultMaster()->Outline().Elements()[0]->AsComponent());
  h.Manager.SelectedGlyphList().Clear();
  for (int32_t g = 0; g < h.Doc().Count(); ++g) h.Manager.SelectedGlyphList().SetSelected(g, true);
  h.Manager.SelectedLayerInstance().SetLayer(h.Doc().FontMasters().DefaultMaster());
  TActionOutlineDecompose action(&h.Doc(), TActionType::atOutlineDecompose, TSelectionTarget::stGlyphs);
  const auto trip = h.RoundTrip(action);  // undo and redo byte-equal, checked inside
  EXPECT_TRUE(trip.Changed());
  h.Manager.PerformRedo();
  for (TOutlineElement* e : h.Glyph(QStringLiteral("ae"))->Layers().DefaultMaster()->Outline().Elements())
    EXPECT_EQ(e->AsComponent(), nullptr);
}
