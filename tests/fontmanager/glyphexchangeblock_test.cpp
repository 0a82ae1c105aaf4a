// The glyph exchange block written from DejaVu Sans: its header, the names
// in the order given and one section per glyph in each of the five lists;
// pasted back through the glyph-list command it gives the glyphs again.
#include <gtest/gtest.h>

#include "fontdata/fontdata.streams.h"
#include "fontmanager/glyphexchangeblock.h"
#include "fontmanager/truetypefontmanager.glyphlistcommands.h"
#include "outline/outlinebase.h"
#include "support/actionharness.h"

using namespace qm;
using namespace qmtest;

namespace {

TEST(GlyphExchangeBlock, LayoutAndPasteBack) {
  TActionHarness h;
  QString skip;
  if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  std::vector<TGlyphContainer*> glyphs{h.Glyph(QStringLiteral("B")), h.Glyph(QStringLiteral("Aacute"))};
  TMemoryStream block;
  WriteInt32(block, 77);  // the block need not start the stream
  WriteGlyphExchangeBlock(h.Doc(), glyphs, nullptr, block);
  TMemoryStream view(block.Bytes().mid(4));
  EXPECT_EQ(ReadInt32(view), 2);
  int32_t offsets[6];
  for (int32_t& offset : offsets) offset = ReadInt32(view);
  EXPECT_EQ(offsets[0], 28);
  view.SetPosition(offsets[0]);
  EXPECT_EQ(ReadInt32(view), 2);
  EXPECT_EQ(ReadUnicodeString(view), QStringLiteral("B"));
  EXPECT_EQ(ReadUnicodeString(view), QStringLiteral("Aacute"));
  // The lists follow one another, each with its sections after it.
  for (int i = 1; i < 6; ++i) {
    view.SetPosition(offsets[i]);
    ASSERT_EQ(ReadInt32(view), 2) << i;
    const int32_t first = ReadInt32(view), second = ReadInt32(view);
    EXPECT_EQ(first, offsets[i] + 12) << i;
    EXPECT_LT(first, second) << i;
    if (i < 5) {
      EXPECT_LT(second, offsets[i + 1]) << i;
    }
  }

  const int32_t count = h.Doc().Count();
  TGlyphListCommands commands(h.Manager);
  block.SetPosition(4);
  commands.ActionFontGlyphsFromStream(QStringLiteral("Paste Glyphs"), block, true, 1.0, TPasteDestination::pdNewGlyphs,
                                      {TGlyphPropertyFlag::gpAllLayers, TGlyphPropertyFlag::gpOutline,
                                       TGlyphPropertyFlag::gpfName, TGlyphPropertyFlag::gpMetrics},
                                      {}, TCharacterPropertyFlag::cpfNone);
  ASSERT_EQ(h.Doc().Count(), count + 2);
  EXPECT_EQ(h.Manager.UndoRedoRepeat().GetCurrentUndoName(), QStringLiteral("Paste Glyphs"));
  // The font has the name already: the new glyph's is made unique.
  EXPECT_TRUE(h.Doc().Items(count + 1)->Name().startsWith(QStringLiteral("Aacute."))) << h.Doc().Items(count + 1)->Name().toStdString();
  EXPECT_EQ(h.Doc().Items(count)->MainOutline()->BoundingBox(), glyphs[0]->MainOutline()->BoundingBox());
}

}  // namespace
