// The colour forms of glyphs on the COLR font of the colour import tests:
// colorize, decolorize, COLR to SVG and to components, and an SVG document
// from a stream, run through the font manager and replayed both ways.
#include <gtest/gtest.h>

#include "actions/fontactions.color.h"
#include "actiontestlayers.h"
#include "document/colorglyphs.h"
#include "document/fontcontainer.h"

using namespace qm;
using namespace qmtest;

namespace {

// Moves glyphs between their colour forms (member lists, SVG documents and plain components) and
// checks both the result and the bytes kept for undo. SetUp has a script make the fixture fonts,
// opens the COLR one and keeps pointers to three glyphs, of which a has three colour members. The
// tests prepare a state, often with SetSVG, select glyphs and call Run, which leaves a recorded
// edit done. Data then gives the per-glyph part of the last undo step. One test passes hand-made
// records straight to the loader instead.
class ColorActions : public ::testing::Test {
 protected:
  void SetUp() override {
    const QString colr = TestOutputPath(QStringLiteral("colr.ttf"));
    const QString svg = TestOutputPath(QStringLiteral("svg.ttf"));
    QString skip;
    // The script writes both fonts, though only the COLR one is opened here. If that font can't be
    // opened the test is skipped with the reason.
    RunFixtureScript(QStringLiteral("make_color_fonts.py"), {colr, svg}, skip);
    if (!h.OpenFont(colr, skip)) GTEST_SKIP() << skip.toStdString();
    a = h.Glyph(QStringLiteral("A"));
    b = h.Glyph(QStringLiteral("B"));
    c = h.Glyph(QStringLiteral("C"));
    ASSERT_TRUE(a && b && c);
    // The record sizes and the component counts below rest on these three members. A fatal failure
    // here keeps the test body from running.
    ASSERT_EQ(a->ColorGlyphs().Count(), 3);
  }
  void SetSVG(TGlyphContainer* aGlyph, const QByteArray& aText) {
    TMemoryStream stream(aText);
    h.Doc().BeginUpdate();
    aGlyph->ColorSVGDocumentFromStream(stream, stream.Size());
    h.Doc().EndUpdate();
  }
  static QString SVG(TGlyphContainer* aGlyph) { return QString::fromUtf8(aGlyph->ColorSVGDocument().Bytes()); }
  TActionHarness::TRoundTrip Run(TActionBase& aAction) {
    const auto trip = h.RoundTrip(aAction);
    // Puts the edit back after the round trip has undone it, so a test that wants the old state
    // calls PerformUndo once.
    if (trip.Recorded) h.Manager.PerformRedo();
    return trip;
  }
  // The records of a glyph-target step, from the first include flag.
  QByteArray Data() {
    const QByteArray step = h.LastUndoItem();
    return step.mid(Int32At(step, 14));
  }

  TActionHarness h;
  TGlyphContainer* a = nullptr;
  TGlyphContainer* b = nullptr;
  TGlyphContainer* c = nullptr;
};

}  // namespace

TEST_F(ColorActions, ColorizeReplacesMembersAndSVGByTheGlyphItself) {
  // With an SVG document added, the glyph holds both colour forms at once, so the edit has to
  // replace both and the undo has to restore both.
  SetSVG(a, "<svg/>");
  h.Select({a->GlyphIndex()});
  TActionGlyphColorize action(&h.Doc(), TActionType::atGlyphColorize, TSelectionTarget::stGlyphs);
  EXPECT_EQ(action.Name(), QStringLiteral("Colorize"));
  EXPECT_TRUE(Run(action).Changed());
  ASSERT_EQ(a->ColorGlyphs().Count(), 1);
  EXPECT_EQ(a->ColorGlyphs().Items(0).fGlyph, a);
  EXPECT_TRUE(SVG(a).isEmpty());
  h.Manager.PerformUndo();
  EXPECT_EQ(a->ColorGlyphs().Count(), 3);
  EXPECT_EQ(SVG(a), QStringLiteral("<svg/>"));
}

TEST_F(ColorActions, DecolorizeLeavesUncolouredGlyphsOut) {
  // Glyph a has colour and c has none, so the step holds one full record and one bare flag.
  h.Select({a->GlyphIndex(), c->GlyphIndex()});
  TActionGlyphDecolorize action(&h.Doc(), TActionType::atGlyphDecolorize, TSelectionTarget::stGlyphs);
  EXPECT_TRUE(Run(action).Changed());
  EXPECT_FALSE(a->HasColor());
  // A: included, Int32 count 3 and three (glyph, entry) pairs, a BE size 0;
  // then C: not included.
  const QByteArray data = Data();
  EXPECT_EQ(uint8_t(data[0]), 1);
  EXPECT_EQ(Int32At(data, 1), 3);
  // The SVG size follows the flag (1 byte), the count (4) and three pairs of two Int32 (24), at
  // byte 29. It is 0 because a has no SVG document.
  EXPECT_EQ(data.mid(1 + 4 + 24, 4).toHex(), QByteArray("00000000"));
  // The whole is 34 bytes, the last of them C's flag at index 33. The assertion stops the test
  // before the next line could read past the end.
  ASSERT_EQ(data.size(), 1 + 4 + 24 + 4 + 1);
  EXPECT_EQ(uint8_t(data[33]), 0);
}

TEST_F(ColorActions, COLRToSVGStrokesByTheEm) {
  struct Case {
    int Em, Width;
  };
  // Both widths match a 32nd of the em in whole units: 1000 / 32 = 31.25 gives 31, and 2048 / 32
  // gives 64.
  for (const Case& e : {Case{1000, 31}, Case{2048, 64}}) {
    SCOPED_TRACE(e.Em);
    h.Doc().GlobalMetrics().fUnitsPerEm = e.Em;
    h.Select({a->GlyphIndex()});
    TActionGlyphCOLRtoSVG action(&h.Doc(), TActionType::atGlyphCOLRtoSVG, TSelectionTarget::stGlyphs);
    action.SingleLine = true;
    EXPECT_EQ(action.Name(), QStringLiteral("COLR to SVG"));
    EXPECT_TRUE(Run(action).Changed());
    const QString svg = SVG(a);
    // Font outlines have y pointing up and SVG has it pointing down, so the drawing is flipped.
    EXPECT_TRUE(svg.contains(QStringLiteral("scale(1,-1)"))) << svg.toStdString();
    EXPECT_TRUE(svg.contains(QStringLiteral("stroke-width=\"%1\"").arg(e.Width))) << svg.toStdString();
    EXPECT_TRUE(svg.endsWith(QStringLiteral("</g></svg>")) || svg.trimmed().endsWith(QStringLiteral("</g></svg>")));
    EXPECT_EQ(a->ColorGlyphs().Count(), 3);  // the members stay
    // Run left the step done. Undoing it checks that the SVG goes away and lets the next em start
    // from a glyph without one.
    h.Manager.PerformUndo();
    EXPECT_TRUE(SVG(a).isEmpty());
  }
}

TEST_F(ColorActions, COLRToMonoReplacesEveryMasterOutlineByComponents) {
  h.Doc().BeginUpdate();
  // The helper layer gets a path of its own, to show that the action replaces the outlines of
  // masters only.
  TGlyphLayerDesignHelper* helper =
      a->Layers().AddHelper(h.Doc().FontMasters().DefaultMaster(), QStringLiteral("Sketch"));
  helper->Outline().Elements().AddPath(Square(0, 0, 50));
  helper->Outline().Changed();
  h.Doc().EndUpdate();
  // The master must have an outline beforehand, or the check for replacement would prove nothing.
  ASSERT_GT(a->Layers().DefaultMaster()->Outline().Elements().Count(), 0);
  h.Select({a->GlyphIndex()});
  TActionGlyphCOLRtoMono action(&h.Doc(), TActionType::atGlyphCOLRtoMono, TSelectionTarget::stGlyphs);
  EXPECT_EQ(action.Name(), QStringLiteral("COLR to Monochrome"));
  EXPECT_TRUE(Run(action).Changed());
  const TOutlineElements& elements = a->Layers().DefaultMaster()->Outline().Elements();
  ASSERT_EQ(elements.Count(), 3);
  // The components stand in the order of the colour members, one for each.
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(elements[i]->AsComponent(), nullptr);
    EXPECT_EQ(elements[i]->AsComponent()->Component().Glyph(), a->ColorGlyphs().Items(i).fGlyph);
  }
  // The replays replace the layer objects: the helper is found again.
  const auto helpers = a->Layers().FindHelpers(h.Doc().FontMasters().DefaultMaster());
  ASSERT_EQ(helpers.size(), 1u);
  ASSERT_EQ(helpers[0]->Outline().Elements().Count(), 1);
  EXPECT_NE(helpers[0]->Outline().Elements()[0]->AsPath(), nullptr);
}

TEST_F(ColorActions, AnSVGStreamReplacesTheDocumentAndAnEmptyOneEmptiesIt) {
  SetSVG(b, "<svg/>");
  h.Select({b->GlyphIndex()});
  struct Case {
    QByteArray Text;
  };
  // The second pass starts from the document the first one left, so the empty text has something
  // to remove.
  for (const QByteArray& text : {QByteArray("<svg id=\"new\"/>"), QByteArray()}) {
    SCOPED_TRACE(text.constData());
    TMemoryStream stream(text);
    // The stream stands at its end when the action gets it, yet the whole text must arrive, in the
    // replays as well.
    stream.SetPosition(stream.Size());
    TActionGlyphColorSVGFromStream action(&h.Doc(), TActionType::atGlyphColorSVGFromStream, TSelectionTarget::stGlyphs);
    action.SetName(QStringLiteral("Import SVG"));
    action.Stream = &stream;
    EXPECT_TRUE(Run(action).Changed());
    EXPECT_EQ(b->ColorSVGDocument().Bytes(), text);
  }
  // The last record: the document from before as a BE UInt32 size and bytes.
  const QByteArray record = Data().mid(1);
  // The record comes from the second pass, so it holds the first pass's text: 0x0f is its length
  // of 15 bytes. The include flag has been cut off by mid(1).
  EXPECT_EQ(record, QByteArray::fromHex("0000000f") + QByteArray("<svg id=\"new\"/>"));
}

TEST_F(ColorActions, MembersWhoseGlyphIsGoneAreDroppedOnLoading) {
  TMemoryStream record;
  // The count of three pairs (glyph, palette entry) is followed by one good pair and two that each
  // point at something absent. Only the pair of b and entry 1 stays.
  WriteInt32(record, 3);
  WriteInt32(record, b->GlyphIndex());
  WriteInt32(record, 1);
  WriteInt32(record, 999);  // no such glyph
  WriteInt32(record, 0);
  WriteInt32(record, c->GlyphIndex());
  WriteInt32(record, 99);  // no such palette entry
  // Writing leaves the position at the end, so the record is rewound before it is loaded.
  record.SetPosition(0);
  h.Doc().BeginUpdate();
  LoadColorData(a, record);
  h.Doc().EndUpdate();
  ASSERT_EQ(a->ColorGlyphs().Count(), 1);
  EXPECT_EQ(a->ColorGlyphs().Items(0).fGlyph, b);
  EXPECT_EQ(a->ColorGlyphs().Items(0).fPaletteEntryIndex, 1);
  TMemoryStream damaged;
  // Five members are announced and none follow: a record cut short must raise rather than load as
  // an empty list.
  WriteInt32(damaged, 5);
  damaged.SetPosition(0);
  EXPECT_THROW(LoadColorData(a, damaged), Exception);
}
