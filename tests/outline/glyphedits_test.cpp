// The glyph edit count and the edits a thread holds back: held edits move the
// count all at once when the outermost hold ends, and only the holding
// thread's edits are held.
#include <gtest/gtest.h>

#include <thread>

#include "outline/glyphedits.h"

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
