// Palettes, palette files and colour layers as undo steps: every step's
// undo gives the document's bytes from before, its redo those after.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "document/colorglyphs.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "fontmanager/truetypefontmanager.palettes.h"
#include "foundation/bvcundoredorepeatstreamer.h"
#include "foundation/classes.streams.h"
#include "support/actionharness.h"

namespace {

using namespace qm;
using qmtest::TActionHarness;

// A font with aPalettes palettes of aColors colours each, colours numbered.
void SetPalettes(TFontContainer& aFont, int aPalettes, int aColors) {
  // Edits the font directly and not through the commands. Clearing first lets a test call this
  // repeatedly and get exactly the palettes asked for.
  aFont.Palettes().Clear();
  for (int p = 0; p < aPalettes; ++p) {
    TFontPalette* palette = aFont.Palettes().Add();
    // The top byte makes the colour opaque, the palette number goes into bits 16 and up, and the
    // colour number into the low bits. Palette 2, colour 3 becomes 0xFF020003, so a value tells
    // where it came from.
    for (int c = 0; c < aColors; ++c) palette->Add(0xFF000000u | uint32_t(p << 16 | c));
    // Foreground and background differ by palette as well: palette 2 gets 0xFF102032 and
    // 0xFFF0E0CE.
    palette->SetForegroundColor(0xFF102030u + uint32_t(p));
    palette->SetBackgroundColor(0xFFF0E0D0u - uint32_t(p));
  }
}

// The same name gives the same path, so a file written for one case is replaced by the next.
QString FilePath(const QString& aName) { return QDir::temp().filePath(QStringLiteral("qm_palettes_") + aName); }

// A failed ASSERT returns from this helper but not from the calling test. The file is closed when
// the QFile goes out of scope, so the bytes are on disk before the caller loads them.
void WriteBytes(const QString& aPath, const QByteArray& aBytes) {
  QFile file(aPath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(aBytes);
}

// Fixture with an opened font and the palette commands on the same manager. State and RoundTrip do
// the comparison that most edits need.
struct Palettes : ::testing::Test {
  void SetUp() override {
    QString skip;
    if (!H.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  }
  // The document's bytes and the active palette, which the project does not
  // store but the panels and the editors show.
  QByteArray State() {
    QByteArray state = H.FontBytes();
    // Appended so that a step which changes or restores nothing but the active palette still shows
    // up as a difference.
    state += QByteArray::number(H.Doc().ColorPaletteIndex());
    return state;
  }
  // Perform, then undo, redo and undo again, each compared byte for byte.
  void RoundTrip(const std::function<void()>& aChange) {
    // Ends with an undo, so the document is back where it started and the next round trip can use
    // the same indices. A test that wants to keep the change has to perform it again.
    const QByteArray before = State();
    const int32_t undo = H.Manager.UndoRedoRepeat().UndoCount();
    aChange();
    // Exactly one step, or the undo below would take back something other than this change. A
    // failure leaves RoundTrip, but the calling test goes on.
    ASSERT_EQ(H.Manager.UndoRedoRepeat().UndoCount(), undo + 1);
    const QByteArray after = State();
    // A step that leaves the bytes as they were would pass every comparison below, so it is ruled
    // out here.
    EXPECT_FALSE(after == before);
    H.Manager.PerformUndo();
    EXPECT_TRUE(State() == before) << TActionHarness::Difference(before, State());
    H.Manager.PerformRedo();
    EXPECT_TRUE(State() == after) << TActionHarness::Difference(after, State());
    // This undo follows a redo, so it also checks that redoing left a step that can be undone.
    H.Manager.PerformUndo();
    EXPECT_TRUE(State() == before) << TActionHarness::Difference(before, State());
  }
  TActionHarness H;
  // Declared after H, since it is built from H.Manager.
  TPaletteCommands Commands{H.Manager};
};

// Saves two palettes, gives the font three others, and loads the file. The palettes must be
// replaced and not merged, and one undo must bring the three back.
TEST_F(Palettes, SavedFileLoadsBackAsOneStep) {
  SetPalettes(H.Doc(), 2, 10);
  const QString path = FilePath(QStringLiteral("same.cpal"));
  Commands.SavePalettesToFilePerform(path);
  TMemoryStream saved;
  H.Doc().SavePalettesToStream(saved);
  // Other colours in the font, then the file back.
  SetPalettes(H.Doc(), 3, 10);
  // Replaces 0xFF000004 with a colour that is not opaque, so the undo at the end also has to
  // restore the alpha byte.
  H.Doc().Palettes()[0]->SetItem(4, 0x80FFFFFFu);
  // Taken after the direct edits, so the difference of one belongs to the load alone.
  const int32_t undo = H.Manager.UndoRedoRepeat().UndoCount();
  ASSERT_TRUE(Commands.LoadPalettesFromFilePerform(path));
  EXPECT_EQ(H.Manager.UndoRedoRepeat().UndoCount(), undo + 1);
  TMemoryStream loaded;
  H.Doc().SavePalettesToStream(loaded);
  EXPECT_TRUE(loaded.Bytes() == saved.Bytes());
  H.Manager.PerformUndo();
  EXPECT_EQ(H.Doc().Palettes().Count(), 3);
  EXPECT_EQ(H.Doc().Palettes()[0]->Items(4), 0x80FFFFFFu);
}

// Damaged or unsuitable files must give one message and leave the font's bytes alone. Larger
// palettes and the older form must load.
TEST_F(Palettes, FilesThatCannotServeChangeNothing) {
  SetPalettes(H.Doc(), 1, 10);
  // Builds a file: a 10-byte header of tag, version, colour count and palette count, then the
  // palettes. A palette takes 12 bytes plus 4 per colour in the newer form, and 10 plus 4 per
  // colour in the older, whose fields are all big-endian.
  auto file = [](const char* aTag, uint16_t aVersion, uint16_t aColors, uint16_t aPalettes, bool aOld) {
    TMemoryStream s;
    s.WriteBuffer(aTag, 4);
    WriteUInt16BE(s, aVersion);
    WriteUInt16BE(s, aColors);
    WriteUInt16BE(s, aPalettes);
    for (uint16_t p = 0; p < aPalettes; ++p) {
      if (aOld) {
        WriteUInt16BE(s, aColors);
        WriteInt32BE(s, 0x000000FF);  // red as a system colour
        WriteInt32BE(s, 0x00FFFFFF);
        for (uint16_t c = 0; c < aColors; ++c) WriteUInt32BE(s, 0xFF000000u | c);
      } else {
        WriteUInt32(s, aColors);
        WriteUInt32(s, 0xFF000000u);
        WriteUInt32(s, 0xFFFFFFFFu);
        for (uint16_t c = 0; c < aColors; ++c) WriteUInt32(s, 0xFF000000u | c);
      }
    }
    return s.Bytes();
  };
  struct TCase {
    const char* Name;
    QByteArray Bytes;
    const char* Message;  // null: loads
  };
  // The font has 10 colours, so a file with 8 is refused and one with 12 fits. Two palettes of 12
  // take 10 + 2 * 60 = 130 bytes; cutting at 70 leaves the first whole and drops the second. The
  // row after that keeps the header and two bytes of palette data.
  const TCase cases[] = {
      {"fewer colours", file("cpal", 2, 8, 1, false),
       "Could not replace existing palettes. Please ensure the existing number of color entries (10) does not "
       "exceed the number of entries from file (8)."},
      {"version 3", file("cpal", 3, 12, 1, false), "Unsupported Palette Format."},
      {"capital tag", file("CPAL", 2, 12, 1, false), "Unknown Palette Format."},
      {"cut short", file("cpal", 2, 12, 2, false).left(70), "The palette file is damaged: "},
      {"count beyond the bytes", file("cpal", 2, 12, 1, false).left(10) + QByteArray("\xFF\xFF", 2),
       "The palette file is damaged: "},
      {"more colours", file("cpal", 2, 12, 2, false), nullptr},
      {"version 1, big-endian", file("cpal", 1, 12, 1, true), nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Rows that load leave 12 colours behind, so the font is set back to 10 for each row.
    SetPalettes(H.Doc(), 1, 10);
    const QString path = FilePath(QStringLiteral("case.cpal"));
    WriteBytes(path, c.Bytes);
    // Cleared so that the single message expected below is the one from this row.
    H.UI.Log.clear();
    const QByteArray before = H.FontBytes();
    const bool loaded = Commands.LoadPalettesFromFilePerform(path);
    EXPECT_EQ(loaded, c.Message == nullptr);
    if (c.Message) {
      ASSERT_EQ(H.UI.Requests(QStringLiteral("message")).size(), 1);
      // Compares the beginning only, because the rows for damaged files give the message just up
      // to its colon.
      EXPECT_TRUE(H.UI.Requests(QStringLiteral("message"))[0].startsWith(QStringLiteral("message: ") + c.Message));
      EXPECT_TRUE(H.FontBytes() == before);
    } else {
      EXPECT_EQ(H.Doc().PaletteColorsCount(), 12);
      // The last of the 12 colours, 0xFF000000 | 11. It comes out the same for both forms, which
      // shows that each was read in its own byte order.
      EXPECT_EQ(H.Doc().Palettes()[0]->Items(11), 0xFF00000Bu);
    }
  }
  // The old form's system colours became opaque colours.
  EXPECT_EQ(H.Doc().Palettes()[0]->ForegroundColor(), 0xFFFF0000u);
}

// Round trips for each kind of edit, then the rules for which palette is active after adding,
// deleting, undoing and redoing.
TEST_F(Palettes, EditsUndoAndRedoExactly) {
  SetPalettes(H.Doc(), 3, 4);
  // The middle of three palettes, so that adding and deleting do not start from the first or the
  // last. Each round trip ends undone and leaves this state for the next.
  H.Doc().SetColorPaletteIndex(1);
  RoundTrip([&] { Commands.AddNewPalette(); });
  RoundTrip([&] { Commands.DeleteActivePalette(); });
  RoundTrip([&] { Commands.AddNewPaletteColor(); });
  RoundTrip([&] { Commands.DeletePaletteColor(2); });
  // Palette 2, colour 3: the last colour of the last palette, which was 0xFF020003.
  RoundTrip([&] { Commands.SetPaletteColor(2, 3, 0x12345678u); });
  RoundTrip([&] { Commands.SetPaletteForegroundColor(0, 0xFF00FF00u); });
  RoundTrip([&] { Commands.SetPaletteBackgroundColor(2, 0xFF0000FFu); });
  // The added palette copies the active one and becomes active.
  H.Doc().SetColorPaletteIndex(1);
  Commands.AddNewPalette();
  EXPECT_EQ(H.Doc().Palettes().Count(), 4);
  EXPECT_EQ(H.Doc().ColorPaletteIndex(), 3);
  // Colour 1 of palette 1 is 0xFF010001, while in palette 2 it is 0xFF020001, so the match shows
  // that the active palette was copied and not the last.
  EXPECT_EQ(H.Doc().Palettes()[3]->Items(1), H.Doc().Palettes()[1]->Items(1));
  // Undo gives the palette that was active back, not the last one.
  H.Manager.PerformUndo();
  EXPECT_EQ(H.Doc().ColorPaletteIndex(), 1);
  H.Manager.PerformRedo();
  EXPECT_EQ(H.Doc().ColorPaletteIndex(), 3);
  // Undone a second time, so the active index must also survive a redo in between.
  H.Manager.PerformUndo();
  EXPECT_EQ(H.Doc().ColorPaletteIndex(), 1);
  // The first palette of a font without any: undo leaves none.
  SetPalettes(H.Doc(), 0, 0);
  // There is no active palette to copy here, and the command must still add one.
  Commands.AddNewPalette();
  EXPECT_EQ(H.Doc().Palettes().Count(), 1);
  H.Manager.PerformUndo();
  EXPECT_EQ(H.Doc().Palettes().Count(), 0);
  SetPalettes(H.Doc(), 3, 4);
  // Deleting the last palette while it is active makes the one before it active.
  H.Doc().SetColorPaletteIndex(2);
  Commands.DeleteActivePalette();
  // Index 2 no longer exists with two palettes left, so the active index drops to 1. The undo must
  // restore it along with the palette.
  EXPECT_EQ(H.Doc().ColorPaletteIndex(), 1);
  H.Manager.PerformUndo();
  EXPECT_EQ(H.Doc().ColorPaletteIndex(), 2);
  EXPECT_EQ(H.Doc().Palettes().Count(), 3);
}

// Four commands that have nothing they may change. They share one count at the end, so a failure
// does not tell which of them recorded a step.
TEST_F(Palettes, RefusedEditsRecordNothing) {
  SetPalettes(H.Doc(), 1, 1);
  TGlyphContainer* x = H.Glyph(QStringLiteral("x"));
  const int32_t undo = H.Manager.UndoRedoRepeat().UndoCount();
  Commands.DeleteActivePalette();  // the only palette
  Commands.DeletePaletteColor(0);  // the only colour
  Commands.SetPaletteColor(0, 0, H.Doc().Palettes()[0]->Items(0));  // unchanged
  Commands.ColorGlyphOrder(x->GlyphIndex(), TOrderAction::oaBringForward);  // no layer selected
  EXPECT_EQ(H.Manager.UndoRedoRepeat().UndoCount(), undo);
}

// Adds three colour layers, changes one palette entry and reorders the layers, checking that the
// selection moves with its layer.
TEST_F(Palettes, ColourLayersOrderAndEntries) {
  SetPalettes(H.Doc(), 1, 4);
  TGlyphContainer* x = H.Glyph(QStringLiteral("x"));
  // The order here becomes the layer order, so a, b and c are layers 0, 1 and 2.
  const std::vector<int32_t> members{H.Glyph(QStringLiteral("a"))->GlyphIndex(),
                                     H.Glyph(QStringLiteral("b"))->GlyphIndex(),
                                     H.Glyph(QStringLiteral("c"))->GlyphIndex()};
  RoundTrip([&] { Commands.AddColorGlyphMembers(x->GlyphIndex(), members, QStringLiteral("Add Colors")); });
  // The round trip above ended undone, so the layers are added again for the checks that follow.
  // The same pattern repeats below.
  Commands.AddColorGlyphMembers(x->GlyphIndex(), members, QStringLiteral("Add Colors"));
  ASSERT_EQ(x->ColorGlyphs().Count(), 3);
  RoundTrip([&] { Commands.ApplyColorPaletteIndex(x->GlyphIndex(), 1, -1); });
  Commands.ApplyColorPaletteIndex(x->GlyphIndex(), 1, -1);
  // The -1 passed for layer 1 is stored as 65535, the same bits in an unsigned 16-bit field.
  EXPECT_EQ(x->ColorGlyphs().Items(1).fPaletteEntryIndex, 65535);
  x->EditColorGlyphs().Selection().Clear();
  x->EditColorGlyphs().Selection().AddSelection(0);
  RoundTrip([&] { Commands.ColorGlyphOrder(x->GlyphIndex(), TOrderAction::oaBringToFront); });
  // Set again because the command acts on the selected layer, and the round trip has moved the
  // order back and forth.
  x->EditColorGlyphs().Selection().Clear();
  x->EditColorGlyphs().Selection().AddSelection(0);
  // Turns a, b, c into b, c, a: layer 0 becomes layer 2.
  Commands.ColorGlyphOrder(x->GlyphIndex(), TOrderAction::oaBringToFront);
  EXPECT_EQ(x->ColorGlyphs().Items(2).fGlyph->GlyphIndex(), members[0]);
  // The selection holds positions, so it has to change from 0 to 2 to stay on the same layer, and
  // back to 0 on undo.
  EXPECT_TRUE(x->EditColorGlyphs().Selection().SelectionExists(2));
  H.Manager.PerformUndo();
  EXPECT_EQ(x->ColorGlyphs().Items(0).fGlyph->GlyphIndex(), members[0]);
  EXPECT_TRUE(x->EditColorGlyphs().Selection().SelectionExists(0));
  // At the top already: nothing to bring forward.
  x->EditColorGlyphs().Selection().Clear();
  // Position 2 is the highest of three layers.
  x->EditColorGlyphs().Selection().AddSelection(2);
  const int32_t undo = H.Manager.UndoRedoRepeat().UndoCount();
  Commands.ColorGlyphOrder(x->GlyphIndex(), TOrderAction::oaBringForward);
  EXPECT_EQ(H.Manager.UndoRedoRepeat().UndoCount(), undo);
}

// Takes one SVG document through load, cut, undo and paste into another glyph, comparing the exact
// bytes at each stage.
TEST_F(Palettes, SvgDocumentCutAndPastedThroughTheClipboard) {
  TGlyphContainer* x = H.Glyph(QStringLiteral("x"));
  const QByteArray svg("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"10\" height=\"10\"/></svg>");
  TMemoryStream stream(svg);
  Commands.ColorSVGLoadFromStream(x->GlyphIndex(), stream);
  EXPECT_TRUE(x->ColorSVGDocument().Bytes() == svg);
  // Puts the document on the clipboard under its MIME type and empties it in the glyph.
  Commands.CutGlyphAsColor(x->GlyphIndex());
  EXPECT_TRUE(x->ColorSVGDocument().Bytes().isEmpty());
  EXPECT_TRUE(H.UI.Clipboard.value(QStringLiteral("image/svg+xml")) == svg);
  H.Manager.PerformUndo();
  EXPECT_TRUE(x->ColorSVGDocument().Bytes() == svg);
  TGlyphContainer* y = H.Glyph(QStringLiteral("y"));
  // Runs after the undo of the cut, so the clipboard must still hold the document although the
  // glyph has it back.
  Commands.ImportGlyphColorFromClipBoard(y->GlyphIndex());
  EXPECT_TRUE(y->ColorSVGDocument().Bytes() == svg);
}

}  // namespace
