// The glyph edit count and the edits a thread holds back: held edits move the
// count all at once when the outermost hold ends, and only the holding
// thread's edits are held.
#include <gtest/gtest.h>

#include <thread>

#include "outline/glyphedits.h"
#include "variations/variations.axes.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

using namespace qm;

TEST(GlyphEdits, HeldEditsMoveTheCountOnceTheOutermostHoldEnds) {
  const uint64_t start = GlyphEditCount();
  NoteGlyphEdit();
  EXPECT_EQ(GlyphEditCount(), start + 1);
  {
    const TGlyphEditsHeld outer;
    NoteGlyphEdit();
    {
      const TGlyphEditsHeld inner;
      NoteGlyphEdit();
      NoteGlyphEdit();
    }
    EXPECT_EQ(GlyphEditCount(), start + 1) << "an inner hold let go of its edits";
    // Another thread's edits move the count at once.
    std::thread([] { NoteGlyphEdit(); }).join();
    EXPECT_EQ(GlyphEditCount(), start + 2);
  }
  EXPECT_EQ(GlyphEditCount(), start + 5);
  // A hold without edits leaves the count, and the next edit moves it again.
  { const TGlyphEditsHeld empty; }
  EXPECT_EQ(GlyphEditCount(), start + 5);
  NoteGlyphEdit();
  EXPECT_EQ(GlyphEditCount(), start + 6);
}

// Masters and base layers sit below the outlines and reach the count through
// the hook this unit installs: a master enabled or the masters' instances
// dropped change what glyphs show, and a hold holds them like any edit.
TEST(GlyphEdits, DesignSpaceChangesMoveTheCount) {
  TVariationAxes axes;
  TFontMasters masters(axes);
  TFontMaster* master = masters.AddDefault();
  const uint64_t start = GlyphEditCount();
  master->SetEnabled(false);
  EXPECT_EQ(GlyphEditCount(), start + 1);
  masters.InvalidateInstance();
  EXPECT_EQ(GlyphEditCount(), start + 2);
  {
    const TGlyphEditsHeld hold;
    master->SetEnabled(true);
    EXPECT_EQ(GlyphEditCount(), start + 2);
  }
  EXPECT_EQ(GlyphEditCount(), start + 3);
}
