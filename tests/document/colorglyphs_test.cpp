// Palettes, colour-layer stacks, the document's entry bookkeeping, the two
// colour conversions and what a layer measures and hits through its glyph's
// colour layers.
#include <gtest/gtest.h>

#include <QSvgRenderer>

#include "document/colorglyphs.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "documenttest.h"
#include "fontdata/fontdata.streams.h"
#include "outline/glyphlayers.h"
#include "outline/outlineelements.h"

using namespace qm;

namespace {

using qmtest::AddSquare;

// A new font with glyphs "base", "red" (a square 100..300) and "blue" (a
// square 200..600); base is drawn from red at entry 4 and blue at entry 14.
class ColorFont : public ::testing::Test {
 protected:
  // Builds the three-glyph font that the tests below share. The layers are added last because they
  // refer to glyph indexes and palette entries that must exist by then.
  void SetUp() override {
    doc.Init(false, 0);
    doc.BeginUpdate();
    base = Glyph("base");
    red = Glyph("red");
    blue = Glyph("blue");
    AddSquare(red->MainOutline()->Elements(), 100, 100, 300, 300);
    AddSquare(blue->MainOutline()->Elements(), 200, 0, 600, 400);
    // Equal advances mean that the font starts without colour metrics issues; one test then
    // changes a single advance to cause one.
    for (TGlyphContainer* g : {base, red, blue}) g->DefaultMetrics()->InitAW(700);
    doc.AddDefaultPalette();
    // The order of these calls is the stacking order: red becomes layer 0 at the bottom, blue
    // layer 1 on top of it.
    doc.AddColorLayer(base->GlyphIndex(), red->GlyphIndex(), 4);
    doc.AddColorLayer(base->GlyphIndex(), blue->GlyphIndex(), 14);
    doc.EndUpdate();
  }
  TGlyphContainer* Glyph(const char* aName) {
    TGlyphContainer* g = doc.AddGlyph();
    g->SetName(QString::fromLatin1(aName));
    return g;
  }
  // Writes a colour stack as name@entry from the bottom layer up, so that a whole stack can be
  // compared in one expectation.
  QStringList Entries(TGlyphContainer* aGlyph) {
    QStringList result;
    for (const TColorGlyph& c : aGlyph->ColorGlyphs())
      result << QStringLiteral("%1@%2").arg(c.fGlyph->Name()).arg(c.fPaletteEntryIndex);
    return result;
  }
  TFontContainer doc;
  // These point at glyphs of the document and are set again for each test; a pointer must not be
  // used after its glyph has been deleted.
  TGlyphContainer* base = nullptr;
  TGlyphContainer* red = nullptr;
  TGlyphContainer* blue = nullptr;
};

}  // namespace

// ---- palettes ---------------------------------------------------------------------------

TEST(Palettes, NewAndDefaultPalettes) {
  // Colours are written as alpha, red, green, blue from the high byte down.
  TFontPalette empty;
  EXPECT_EQ(empty.Count(), 0);
  EXPECT_EQ(empty.ForegroundColor(), 0xFF000000u);
  EXPECT_EQ(empty.BackgroundColor(), 0xFFFFFFFFu);
  // An empty palette answers 0 as well, so the result is not proof that such an entry exists.
  EXPECT_EQ(empty.FindClosestColor(0xFF123456u), 0);

  const std::unique_ptr<TFontPalette> palette = TPalettesList::CreateDefaultPalette();
  ASSERT_EQ(palette->Count(), 19);
  EXPECT_EQ(palette->Items(0), 0xFF000000u);
  EXPECT_EQ(palette->Items(5), 0xFFFF7B00u);
  EXPECT_EQ(palette->Items(18), 0xFFFF67B2u);
  // Index 0xFFFF stands for the foreground colour and is valid in a palette of any length. Other
  // indexes outside 0 to 18 are invalid, yet still yield the foreground colour rather than an
  // error.
  const struct {
    int32_t index;
    TAlphaColor color;
    bool valid;
  } entries[] = {{14, 0xFF0040FFu, true}, {0xFFFF, 0xFF000000u, true}, {19, 0xFF000000u, false},
                 {-1, 0xFF000000u, false}, {0xFFFE, 0xFF000000u, false}};
  for (const auto& e : entries) {
    SCOPED_TRACE(e.index);
    EXPECT_EQ(palette->GetColor(e.index), e.color);
    EXPECT_EQ(palette->ValidEntryIndex(e.index), e.valid);
  }
  // The foreground is looked up at the time of asking, so index 0xFFFF follows the change.
  palette->SetForegroundColor(0xFF112233u);
  EXPECT_EQ(palette->GetColor(0xFFFF), 0xFF112233u);
  // Opaque blue is nearest to entry 14; alpha is not compared; ties keep the first.
  EXPECT_EQ(palette->FindClosestColor(0xFF0000FFu), 14);
  EXPECT_EQ(palette->FindClosestColor(0x000000FFu), 14);
  EXPECT_EQ(palette->FindClosestColor(0xFFFFFFFFu), 3);
  palette->Add(0xFF000000u);  // a second black at 19
  // Entries 0 and 19 are now equally near to this almost black colour, and the lower index wins.
  EXPECT_EQ(palette->FindClosestColor(0xFF010101u), 0);
}

TEST(Palettes, StreamFormsOfBothFormats) {
  TPalettesList list;
  list.Add()->Assign(*TPalettesList::CreateDefaultPalette());
  // The second palette has a single colour and a foreground with four different bytes, so that a
  // wrong byte order or a wrong start offset would show.
  TFontPalette* second = list.Add();
  second->SetForegroundColor(0x80102030u);
  second->Add(0x11223344u);
  TMemoryStream stream;
  list.SaveToStream(stream);
  // BE count, then per palette LE count, foreground, background, colours.
  EXPECT_EQ(stream.Size(), 2 + (12 + 19 * 4) + (12 + 4));
  EXPECT_EQ(stream.Bytes().left(2), QByteArray("\x00\x02", 2));
  // The first palette takes 12 + 76 = 88 bytes after the two-byte count, so the second starts at
  // 90. Its count of 1 and its foreground 80102030 both appear with the low byte first.
  EXPECT_EQ(stream.Bytes().mid(2 + 88, 8), QByteArray("\x01\x00\x00\x00\x30\x20\x10\x80", 8));
  stream.SetPosition(0);
  TPalettesList back;
  // The second argument selects the form to read: 20 reads the one just written, 19 further down
  // reads the older one.
  back.LoadFromStream(stream, 20);
  ASSERT_EQ(back.Count(), 2);
  EXPECT_EQ(back[0]->Count(), 19);
  EXPECT_EQ(back[1]->ForegroundColor(), 0x80102030u);
  EXPECT_EQ(back[1]->Items(0), 0x11223344u);

  // The older form: BE 16-bit count, system colours for the defaults, BE colours.
  TMemoryStream old;
  WriteUInt16BE(old, 1);
  WriteUInt16BE(old, 1);
  // System colours keep red in the lowest byte and have no alpha. 000000FF therefore loads as
  // opaque red, FFFF0000.
  WriteUInt32BE(old, 0x000000FF);  // red, as a system colour
  WriteUInt32BE(old, 0x00FF0000);  // blue
  // The palette's own colours are not system colours: this one keeps its alpha of 7F and its byte
  // order.
  WriteUInt32BE(old, 0x7F00FF00);
  old.SetPosition(0);
  back.LoadFromStream(old, 19);
  ASSERT_EQ(back.Count(), 1);
  EXPECT_EQ(back[0]->ForegroundColor(), 0xFFFF0000u);
  EXPECT_EQ(back[0]->BackgroundColor(), 0xFF0000FFu);
  EXPECT_EQ(back[0]->Items(0), 0x7F00FF00u);
}

TEST(Palettes, DamagedAndOversizedStreamsFailClearly) {
  const QByteArray cases[] = {
      QByteArray("\x00\x01", 2),                                   // no palette after the count
      QByteArray("\x00\x01\x05\x00\x00\x00", 6),                   // header cut short
      QByteArray("\x00\x01\xFF\xFF\xFF\x0F\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 16),  // huge colour count
  };
  // The last case claims 0x0FFFFFFF colours, about a gigabyte, with two bytes left after the
  // header. It has to end in the same read error as the short ones.
  for (const QByteArray& bytes : cases) {
    TMemoryStream stream(bytes);
    TPalettesList list;
    EXPECT_THROW(list.LoadFromStream(stream, 20), EReadError) << bytes.toHex().constData();
  }
  TPalettesList many;
  // One palette more than a 16-bit count can express.
  for (int i = 0; i < 65536; ++i) many.Add();
  TMemoryStream out;
  EXPECT_THROW(many.SaveToStream(out), EColorGlyphs);
  // The count is checked before anything is written, so a refused save leaves the stream empty.
  EXPECT_EQ(out.Size(), 0);
}

// ---- the document's palettes ------------------------------------------------------------

TEST_F(ColorFont, PaletteSelectionAndItsResets) {
  EXPECT_EQ(doc.PaletteColorsCount(), 19);
  // The reset both returns the chosen entry and selects it, as the next line checks.
  EXPECT_EQ(doc.ResetColorPaletteSelection(), 14);
  EXPECT_EQ(doc.ColorPaletteEntryIndex(), 14);

  qmtest::RecordingListener listener;
  doc.AddListener(&listener);
  // The three calls that follow are logged together and must amount to one notification.
  doc.InsertPalette(1);
  doc.SetColorPaletteIndex(1);
  doc.SetColorPaletteIndex(1);  // no change, no event
  doc.RemoveListener(&listener);
  EXPECT_EQ(listener.fOwnLog, (QStringList{"Begin", "Font settings", "End"}));
  doc.DeletePalette(1);
  EXPECT_EQ(doc.ColorPaletteIndex(), 0);  // no longer valid: back to 0

  doc.BeginUpdate();
  // With its last palette gone the document has no colours at all. Resetting the selection
  // tolerates that state, while asking for a best colour throws.
  doc.DeletePalette(0);
  doc.EndUpdate();
  EXPECT_EQ(doc.PaletteColorsCount(), 0);
  EXPECT_EQ(doc.ResetColorPaletteSelection(), -1);  // nothing to choose, no error
  EXPECT_THROW(doc.GetBestColorIndex(0), EListError);
  // Creates the default palette only if there is none: the second call below leaves the count at
  // 1.
  doc.InitPalette();
  EXPECT_EQ(doc.Palettes().Count(), 1);
  EXPECT_EQ(doc.ColorPaletteEntryIndex(), 14);
  doc.InitPalette();
  EXPECT_EQ(doc.Palettes().Count(), 1);
}

TEST_F(ColorFont, EntriesInsertedAndDeletedMoveTheLayersIndexes) {
  // Entries are inserted and deleted in every palette at once. The second palette starts as a
  // copy, so both should keep equal lengths throughout.
  doc.InsertPalette(1)->Assign(*doc.Palettes()[0]);
  doc.BeginUpdate();
  // A layer in the foreground colour names no entry, so neither the insertion nor the deletion may
  // shift its 0xFFFF.
  red->EditColorGlyphs().Add(blue, 0xFFFF);
  red->EditColorGlyphs().Add(base, 3);
  // An insertion at the front moves every real index up by one: 4 to 5, 14 to 15 and 3 to 4.
  doc.InsertPaletteColor(0, 0xFF445566u);
  EXPECT_EQ(doc.Palettes()[0]->Count(), 20);
  EXPECT_EQ(doc.Palettes()[1]->Count(), 20);
  EXPECT_EQ(doc.Palettes()[1]->Items(0), 0xFF445566u);
  EXPECT_EQ(Entries(base), (QStringList{"red@5", "blue@15"}));
  EXPECT_EQ(Entries(red), (QStringList{"blue@65535", "base@4"}));
  EXPECT_TRUE(base->HasState(TGlyphContainerState::gsPropertyChanged));

  doc.DeletePaletteColor(4);  // the layer on it keeps 4, later ones move down
  EXPECT_EQ(Entries(base), (QStringList{"red@4", "blue@14"}));
  EXPECT_EQ(Entries(red), (QStringList{"blue@65535", "base@4"}));
  EXPECT_EQ(doc.Palettes()[0]->Count(), 19);
  // The colour that stood at 5 has moved into the gap. The layer still at 4 now shows this red
  // instead of the white that was deleted.
  EXPECT_EQ(doc.Palettes()[0]->Items(4), 0xFFFF0000u);

  // Out of range: refused before any palette changed.
  EXPECT_THROW(doc.InsertPaletteColor(21, 0), EListError);
  // With 19 entries the last one that can be deleted is 18.
  EXPECT_THROW(doc.DeletePaletteColor(19), EListError);
  EXPECT_EQ(doc.Palettes()[1]->Count(), 19);
  doc.EndUpdate();
}

TEST_F(ColorFont, WhoUsesAnEntryAndTheBestEntryOfAGlyph) {
  TGlyphContainerList list;
  // The list is both input and output: glyphs using the entry are appended to it, and the result
  // tells whether another one was found.
  list.Add(red);
  EXPECT_FALSE(doc.ColorInUse(7, list));  // the glyph already listed does not count
  EXPECT_EQ(list.Count(), 1);
  // Base draws blue with entry 14, so base is appended behind the glyph that was already there.
  EXPECT_TRUE(doc.ColorInUse(14, list));
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list[1], base);
  EXPECT_TRUE(base->UsesColor(4));
  EXPECT_FALSE(base->UsesColor(5));

  // For blue and red the answers are the entries base draws them with.
  EXPECT_EQ(doc.GetBestColorIndex(blue->GlyphIndex()), 14);
  EXPECT_EQ(doc.GetBestColorIndex(red->GlyphIndex()), 4);
  EXPECT_EQ(doc.GetBestColorIndex(base->GlyphIndex()), 14);  // nearest to blue
  EXPECT_THROW(doc.GetBestColorIndex(99), EListError);
  EXPECT_THROW(doc.AddColorLayer(0, 99, 1), EListError);
  // The unknown glyph was refused before the stack was touched, so glyph 0 has gained no layer.
  EXPECT_TRUE(doc[0]->ColorGlyphs().IsEmpty());
}

TEST_F(ColorFont, LayersNamingDeletedGlyphsAreDropped) {
  doc.BeginUpdate();
  red->MarkForDeletion();
  // A layer holds its glyph directly, so the layers must go while the marked glyph still exists.
  // Deleting the glyphs first would leave base with a layer naming a freed one.
  doc.RemoveDeletedGlyphsFromColor();
  doc.DeleteMarkedGlyphs();
  doc.EndUpdate();
  EXPECT_EQ(Entries(base), QStringList{"blue@14"});
  doc.BeginUpdate();
  // This empties the stacks of the whole document, not just the one of base.
  doc.ClearColorGlyphs();
  doc.EndUpdate();
  EXPECT_FALSE(base->HasColor());
}

// A glyph's colour stack is made by its first edit: readers see an empty
// stack and make none, clearing an absent one still tells of a colour change,
// and the colour selection tells the layers of its changes with or without a
// stack, as it did when the stack hooked it.
TEST_F(ColorFont, TheColourStackIsMadeByTheFirstEditAndItsSelectionTellsTheLayers) {
  EXPECT_EQ(red->ColorGlyphsIfExists(), nullptr);
  EXPECT_TRUE(red->ColorGlyphs().IsEmpty());
  EXPECT_FALSE(red->HasColor());
  EXPECT_FALSE(red->UsesColor(4));
  EXPECT_EQ(red->ModeNormalized(TGlyphDrawMode::gdmColorIfAvailable), TGlyphDrawMode::gdmMonochrome);
  // Asked again after the four readers above, to show that none of them made a stack on the way.
  EXPECT_EQ(red->ColorGlyphsIfExists(), nullptr);
  doc.BeginUpdate();
  // Shifting the entry indexes visits the glyphs' stacks. It must skip a glyph without one instead
  // of creating it.
  doc.InsertPaletteColor(0, 0xFF000000u);
  EXPECT_EQ(red->ColorGlyphsIfExists(), nullptr);
  EXPECT_EQ(Entries(base), (QStringList{"red@5", "blue@15"}));
  // Clears the flag first, so that the one found below can only come from ClearColorGlyphs.
  red->ResetStates();
  red->ClearColorGlyphs();
  EXPECT_TRUE(red->HasState(TGlyphContainerState::gsPropertyChanged));
  EXPECT_EQ(red->ColorGlyphsIfExists(), nullptr);

  // Red has no colour stack and base has one; the selection has to behave alike for both.
  for (TGlyphContainer* g : {red, base}) {
    SCOPED_TRACE(g->Name().toStdString());
    TGlyphLayerMaster* layer = g->Layers().DefaultMaster();
    ASSERT_NE(layer, nullptr);
    // The layer's states are emptied before each change of the selection, so adding and clearing
    // are each seen to raise the flag by themselves.
    layer->SetStates({});
    g->Layers().ColorGlyphSelection().AddSelection(0);
    EXPECT_TRUE(layer->States().Contains(TLayerState::lsSelectionChanged));
    layer->SetStates({});
    g->Layers().ColorGlyphSelection().Clear();
    EXPECT_TRUE(layer->States().Contains(TLayerState::lsSelectionChanged));
  }
  // A stack made after the selection shares it.
  red->EditColorGlyphs().Add(blue, 1);
  // Selected through the stack here and read back through the layers on the next line: both reach
  // the same selection.
  red->EditColorGlyphs().Selection().AddSelection(0);
  EXPECT_TRUE(red->Layers().ColorGlyphSelection().SelectionExists(0));
  EXPECT_EQ(Entries(red), QStringList{"blue@1"});
  doc.EndUpdate();
}

// ---- draw modes, boxes and hit tests ----------------------------------------------------

TEST_F(ColorFont, DrawModesFollowWhatTheGlyphHas) {
  using M = TGlyphDrawMode;
  EXPECT_EQ(base->ModeNormalized(M::gdmColorIfAvailable), M::gdmColorCOLR);
  base->ColorSVGDocument().SetBytes("<svg/>");
  EXPECT_EQ(base->ModeNormalized(M::gdmColorIfAvailable), M::gdmColorCOLR);  // layers first
  EXPECT_EQ(red->ModeNormalized(M::gdmColorIfAvailable), M::gdmMonochrome);
  // Red has a document but no colour layers, so this time the automatic mode settles on SVG.
  red->ColorSVGDocument().SetBytes("<svg/>");
  EXPECT_EQ(red->ModeNormalized(M::gdmColorIfAvailable), M::gdmColorSVG);
  // Only the automatic mode is resolved. A mode asked for explicitly is returned as it is, even
  // for blue, which has no colour data.
  for (M mode : {M::gdmMonochrome, M::gdmColorCOLR, M::gdmColorDev, M::gdmColorSVG, M::gdmColorSBIX})
    EXPECT_EQ(blue->ModeNormalized(mode), mode);
  TGlyphLayerMaster* layer = base->Layers().DefaultMaster();
  EXPECT_EQ(layer->GlyphDrawModeNormalized(), M::gdmColorCOLR);
  EXPECT_EQ(layer->GlyphColorLayerCount(), 2);
  // The selection follows the resolved draw mode, so it works on colour layers here, not on
  // contours.
  EXPECT_EQ(layer->Selection().SelectionModeForw(), TElementSelectionMode::smColorCOLR);
}

TEST_F(ColorFont, BoxesByModeMeasureTheColourLayers) {
  TGlyphLayerMaster* layer = base->Layers().DefaultMaster();
  // The union of red, 100 to 300 both ways, and blue, 200 to 600 by 0 to 400.
  EXPECT_EQ(layer->BoundingBoxByMode(TGlyphDrawMode::gdmColorCOLR), (TDoubleRect{100, 0, 600, 400}));
  EXPECT_EQ(layer->BoundingBoxByMode(TGlyphDrawMode::gdmColorIfAvailable), (TDoubleRect{100, 0, 600, 400}));
  EXPECT_EQ(layer->BoundingBoxByMode(TGlyphDrawMode::gdmColorDev), (TDoubleRect{100, 0, 600, 400}));
  // Monochrome: base has no outline of its own, so the advance box.
  const TDoubleRect advance = layer->BoundingBoxByMode(TGlyphDrawMode::gdmMonochrome);
  // The left and right edges are the origin and the advance width of 700.
  EXPECT_EQ(advance.Left, 0);
  EXPECT_EQ(advance.Right, 700);
  // The layer selection's box of a selected colour layer.
  TDoubleRect box;
  EXPECT_TRUE(layer->GlyphColorLayerInkBox(1, box));
  EXPECT_EQ(box, (TDoubleRect{200, 0, 600, 400}));
  // Only layers 0 and 1 exist. An index past the end returns false instead of throwing.
  EXPECT_FALSE(layer->GlyphColorLayerInkBox(2, box));
}

TEST_F(ColorFont, HitTestsVisitEveryLayerAndReportTheirIndexes) {
  TGlyphLayerMaster* layer = base->Layers().DefaultMaster();
  TElementSelection hits;
  // A leftover entry that no layer could produce; it would show up in the first result if the list
  // were only appended to.
  hits.AddSelection(7);  // emptied first
  // The squares overlap from 200 to 300, so (250, 250) hits both. (150, 150) lies left of blue,
  // (500, 50) right of red, and (50, 50) outside both.
  const struct {
    double x, y;
    std::vector<int> expected;
  } points[] = {{150, 150, {0}}, {250, 250, {1, 0}}, {500, 50, {1}}, {50, 50, {}}};
  for (const auto& p : points) {
    SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
    EXPECT_EQ(layer->ColorGlyphAtPos({p.x, p.y}, &hits), !p.expected.empty());
    std::vector<int> got;
    for (const TElementSelectionItem& item : hits) got.push_back(item.ElementIndex);
    EXPECT_EQ(got, p.expected);  // from the top layer down
  }
  // The list is optional when only the yes or no answer matters.
  EXPECT_TRUE(layer->ColorGlyphAtPos({150, 150}, nullptr));

  // Rectangles must hold a layer's whole ink box, given in either corner order.
  EXPECT_TRUE(layer->ColorGlyphInRectangle({650, 450, 50, -50}, &hits));
  EXPECT_EQ(hits.Count(), 2);
  // This holds red, 100 to 300 both ways, with a margin of 10. Blue is only touched, since it
  // reaches to 600, and touching does not count.
  EXPECT_TRUE(layer->ColorGlyphInRectangle({90, 90, 310, 310}, &hits));
  ASSERT_EQ(hits.Count(), 1);
  EXPECT_EQ(hits[0].ElementIndex, 0);
  // The right edge at 250 cuts through red, so no layer is held whole. The hits of the previous
  // call must be gone as well.
  EXPECT_FALSE(layer->ColorGlyphInRectangle({90, 90, 250, 310}, &hits));
  EXPECT_TRUE(hits.IsEmpty());

  // The lasso runs from 150 to 650 across and from -50 to 450 upwards. Blue lies inside it, while
  // red begins at 100 and sticks out on the left.
  TContour lasso(TBezierCurve::bcQuadraticTTF);
  for (auto [x, y] : {std::pair{150.0, -50.0}, {150.0, 450.0}, {650.0, 450.0}, {650.0, -50.0}})
    lasso.AddNewPoint(x, y, true);
  EXPECT_TRUE(layer->ColorGlyphInContour(lasso, &hits));
  ASSERT_EQ(hits.Count(), 1);
  EXPECT_EQ(hits[0].ElementIndex, 1);
}

TEST_F(ColorFont, ColourMetricsIssuesCompareOffsetAndAdvance) {
  TGlyphLayerMaster* layer = base->Layers().DefaultMaster();
  EXPECT_FALSE(layer->HasColorMetricsIssues());
  doc.BeginUpdate();
  // A difference of a single unit between a layer's advance and that of base is enough to be
  // reported.
  blue->DefaultMetrics()->InitAW(701);
  doc.EndUpdate();
  EXPECT_TRUE(layer->HasColorMetricsIssues());
  EXPECT_FALSE(red->Layers().DefaultMaster()->HasColorMetricsIssues());  // no colour layers
}

// ---- conversions ------------------------------------------------------------------------

TEST_F(ColorFont, ColourLayersBecomeComponents) {
  doc.BeginUpdate();
  base->ConvertCOLRtoMono();
  doc.EndUpdate();
  // The components follow the order of the layers, bottom first.
  EXPECT_EQ(base->ToFormula(), QStringLiteral("red+blue"));
  EXPECT_EQ(base->ColorGlyphs().Count(), 2);  // the layers stay
  // Base had no outline before and measured as its advance box in this mode; now the components
  // give it the same box as the colour layers.
  EXPECT_EQ(base->Layers().DefaultMaster()->BoundingBoxByMode(TGlyphDrawMode::gdmMonochrome),
            (TDoubleRect{100, 0, 600, 400}));
}

TEST_F(ColorFont, SvgDocumentsOfTheColourLayers) {
  doc.BeginUpdate();
  // An alpha of 80 hex is 128 / 255 = 0.50196078, the opacity expected in the text below.
  doc.Palettes()[0]->SetItem(3, 0x80FF0000u);  // red, half transparent
  base->EditColorGlyphs().SetPaletteEntryIndex(0, 3);
  // The upper layer takes the foreground colour, so one document covers both kinds of fill.
  base->EditColorGlyphs().SetPaletteEntryIndex(1, 0xFFFF);
  // The first flag asks for palette variables, the second for strokes instead of fills. The 64 is
  // the stroke width and leaves no trace while filling.
  base->ConvertCOLRtoSVG(true, false, 64, 0);
  doc.EndUpdate();
  const QStringList lines = QString::fromLatin1(base->ColorSVGDocument().Bytes()).split(QStringLiteral("\r\n"));
  // The last line also ends in a line break, so splitting yields an empty fifth piece.
  ASSERT_EQ(lines.size(), 5);  // four lines, each ended
  // Glyph coordinates grow upwards and those of SVG downwards, so the group flips the vertical
  // axis.
  EXPECT_EQ(lines[0], QStringLiteral("<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\">"
                                     "<g transform=\"scale(1,-1)\">"));
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("<path d=\"M")));
  // The variable is named after the palette entry, with the plain colour as its fallback. The
  // alpha is written separately because the six-digit form cannot hold it.
  EXPECT_TRUE(lines[1].endsWith(QStringLiteral(" fill=\"var(--color3, #ff0000)\" fill-opacity=\"0.50196078\"/>")))
      << lines[1].toStdString();
  // The foreground colour is left to whoever shows the document, so no number appears; being
  // opaque, it gets no opacity either.
  EXPECT_TRUE(lines[2].endsWith(QStringLiteral(" fill=\"currentColor\"/>"))) << lines[2].toStdString();
  EXPECT_EQ(lines[3], QStringLiteral("</g></svg>"));
  EXPECT_TRUE(lines[4].isEmpty());
  // Beyond comparing text, this has Qt parse the document as SVG.
  QSvgRenderer renderer(base->ColorSVGDocument().Bytes());
  EXPECT_TRUE(renderer.isValid());

  // Without palette variables, and as strokes.
  doc.BeginUpdate();
  base->ConvertCOLRtoSVG(false, false, 64, 0);
  EXPECT_TRUE(QString::fromLatin1(base->ColorSVGDocument().Bytes())
                  .contains(QStringLiteral(" fill=\"#ff0000\" fill-opacity=\"0.50196078\"/>")));
  // Now the 64 matters: each outline is drawn as a line of that width and the fill is turned off.
  base->ConvertCOLRtoSVG(false, true, 64, 0);
  const QString strokes = QString::fromLatin1(base->ColorSVGDocument().Bytes());
  EXPECT_TRUE(strokes.contains(QStringLiteral(
      " fill=\"none\" stroke=\"#ff0000\" stroke-opacity=\"0.50196078\" stroke-width=\"64\" stroke-linecap=\"round\" "
      "stroke-linejoin=\"round\"/>")))
      << strokes.toStdString();
  EXPECT_TRUE(strokes.contains(QStringLiteral("stroke=\"currentColor\" stroke-width=\"64\"")));
  EXPECT_TRUE(QSvgRenderer(base->ColorSVGDocument().Bytes()).isValid());

  // A glyph without colour layers gets an empty document, and is still marked.
  red->ColorSVGDocument().SetBytes("old");
  // Resets the states so that the mark checked below can only come from the conversion.
  red->ResetStates();
  red->ConvertCOLRtoSVG(true, false, 64, 0);
  EXPECT_EQ(red->ColorSVGDocument().Size(), 0);
  EXPECT_TRUE(red->HasState(TGlyphContainerState::gsPropertyChanged));
  doc.EndUpdate();
}

TEST_F(ColorFont, TheFontConversionLeavesExistingDocumentsAlone) {
  doc.BeginUpdate();
  TGlyphContainer* other = doc.AddGlyph();
  // This glyph has both a colour layer and a document of its own, so it would be converted if the
  // document did not protect it.
  other->EditColorGlyphs().Add(red, 0);
  other->ColorSVGDocument().SetBytes("<svg>mine</svg>");
  // Converts every glyph that has colour layers but no document yet, here as strokes. The fixture
  // does not set the em, and the width of 64 found below corresponds to an em of 64 * 32 = 2048.
  doc.ConvertCOLRtoSVG(true, true);
  doc.EndUpdate();
  EXPECT_EQ(other->ColorSVGDocument().Bytes(), QByteArray("<svg>mine</svg>"));
  // The stroke width is the em over 32.
  EXPECT_TRUE(QString::fromLatin1(base->ColorSVGDocument().Bytes()).contains(QStringLiteral("stroke-width=\"64\"")));
  // Red has no colour layers, so it gets no document.
  EXPECT_EQ(red->ColorSVGDocument().Size(), 0);
}
