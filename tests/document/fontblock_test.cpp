// The FONT block: its header and sections byte by byte for a new font, round
// trips of a new, a rich and an imported font (a second save gives the same
// bytes), the glyph records of older versions, the legacy name record and
// blocks, and damaged blocks that must fail with the project exception.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include <limits>
#include <random>

#include "document/characterlist.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/quillmarkprojectfile.h"
#include "documenttest.h"
#include "fontdata/fontdata.streams.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "metrics/alignmentmetrics.font.h"
#include "metrics/stems.font.h"
#include "outline/glyphlayers.h"
#include "outline/outlineelements.h"
#include "tables/opentypeimporter.h"
#include "support/fontfiles.h"

using namespace qm;

namespace {

using qmtest::LE32;

using qmtest::PutLE32;

// Slots are numbered from 1 and follow three header words. Slot 1 lies at byte 12 and slot 22 at
// byte 96, so a full header is 100 bytes long. A slot holds its section's offset from the start of
// the block, or 0 when the section is absent.
uint32_t Slot(const QByteArray& aBlock, int aSlot) { return LE32(aBlock, 12 + 4 * (aSlot - 1)); }

// Upper case to match the expected literals. A range that runs past the end gives a shorter
// string, so a section cut short shows up as a mismatch.
QString Hex(const QByteArray& aBytes, int64_t aAt, int aCount) {
  return QString::fromLatin1(aBytes.mid(qsizetype(aAt), aCount).toHex()).toUpper();
}

using qmtest::AddSquare;

// Pairs such as "0041>A", in the order of the document's list, so two documents with the same
// pairs in another order compare as different.
QString CharacterMap(TFontContainer& aDoc) {
  QStringList parts;
  for (const auto& c : aDoc.Characters())
    parts << QStringLiteral("%1>%2").arg(c->Codepoint(), 4, 16, QLatin1Char('0')).arg(c->Glyph()->Name());
  return parts.join(QLatin1Char(' '));
}

// Each lookup's type, flags and subtable count.
std::string LookupTypes(TFontContainer& aDoc) {
  std::string text;
  const TFeatureSetLookupList& lookups = aDoc.FeatureSet().Lookups();
  for (int32_t i = 0; i < lookups.Count(); ++i) {
    const TAbstractFeatureSetLookup* l = lookups.Items(i);
    // One lookup reads like "4/0/1 ". This compares the shape of the layout only; differences
    // inside the subtables are left to the byte comparison of the second save.
    text += std::to_string(l->GetInternalLookupType()) + '/' + std::to_string(l->Flags()) + '/' +
            std::to_string(l->SubTables().Count()) + ' ';
  }
  return text;
}

// Where two saved blocks first differ, with the slot whose section holds it.
std::string FirstDifference(const QByteArray& a, const QByteArray& b) {
  // The tests compare with this exact word, so that a failure prints the place of the difference
  // instead of two long byte arrays.
  if (a == b) return "equal";
  qsizetype at = 0;
  while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
  // Picks the section with the highest start that is not past the difference; of two that start at
  // the same offset the later slot wins. Absent sections are passed over. A difference within the
  // first 100 bytes lies before every section and is reported as slot 0.
  int slot = 0;
  uint32_t best = 0;
  for (int s = 1; s <= 22; ++s)
    if (Slot(a, s) <= uint32_t(at) && Slot(a, s) >= best && Slot(a, s) > 0) best = Slot(a, s), slot = s;
  return QStringLiteral("sizes %1/%2, first difference at %3, in slot %4 (from %5)")
      .arg(a.size()).arg(b.size()).arg(at).arg(slot).arg(best).toStdString();
}

// Builds the documents that the tests save and load. The tests address glyphs by fixed index: 0 is
// .notdef, 1 space, 2 "A", 3 "B", and after MakeRich 4 is "Aacute". A glyph added earlier in
// either method would shift these and break checks all over the file.
class FontBlock : public qmtest::WithReferenceData {
 protected:
  // Init's font, with "A" (U+0041) and "B" added.
  void MakeSmall() {
    doc.Init(false, 0);
    doc.BeginUpdate();
    TGlyphContainer* a = doc.AddGlyph();
    a->SetName(QStringLiteral("A"));
    doc.AddCharacter(0x41, a->GlyphIndex());
    // Only A gets a contour here. B keeps an empty outline, so the small font covers both kinds of
    // glyph record.
    AddSquare(a->MainOutline()->Elements(), 10, 0, 500, 700);
    TGlyphContainer* b = doc.AddGlyph();
    b->SetName(QStringLiteral("B"));
    doc.AddCharacter(0x42, b->GlyphIndex());
    doc.EndUpdate();
  }

  // Three masters on a weight axis, colour layers, an SVG document, a
  // variation sequence, a kept table, reference artwork, helper and
  // background layers, a smart component with a smart layer, a composite.
  void MakeRich() {
    MakeSmall();
    doc.BeginUpdate();
    TVariationAxis* axis = doc.AddVariationAxis(0, false);
    axis->AxisTag = TTag("wght");
    axis->Names.SetDefaultName(QStringLiteral("Weight"));
    axis->minValue = 100;
    axis->defaultValue = 400;
    axis->maxValue = 900;
    // The coordinates hold one value per axis, here the weight alone. The default master takes the
    // axis default of 400, and the loop below adds masters at both ends, named W100 and W900.
    doc.FontMasters().DefaultMaster()->SetCoordinates(TVarCoordinates{400.0f});
    for (float w : {100.0f, 900.0f}) {
      TFontMaster* master = doc.FontMasters().AddMaster();
      master->SetCoordinates(TVarCoordinates{w});
      master->SetName(QStringLiteral("W%1").arg(w));
    }
    // Keeps the first instance at the default master's place, weight 400.
    // ADefaultMasterWithoutInstanceSelectsTheFirstInstance moves it away to get the opposite case.
    doc.VarInstances().Items(0)->Coordinates.Assign(doc.FontMasters().DefaultMaster()->Coordinates());
    doc.MastersChanged();
    for (TGlyphContainer* g : doc)
      for (int m = 0; m < doc.FontMasters().Count(); ++m) g->Layers().ForceMaster(doc.FontMasters().Items(m), false);
    // Has to come after the loop above, which gives each glyph its layers: the result of
    // FindByMaster is used below without a check.
    TGlyphContainer* a = doc.Items(2);
    TGlyphContainer* b = doc.Items(3);
    AddSquare(a->Layers().FindByMaster(doc.FontMasters().Items(2))->Outline().Elements(), 0, 0, 600, 700);

    doc.AddDefaultPalette();
    // Two layers of B, both drawn with A. One uses an ordinary palette entry and the other the
    // special foreground value, so the round trip shows that the order and both kinds of entry
    // survive.
    doc.AddColorLayer(b->GlyphIndex(), a->GlyphIndex(), 3);
    doc.AddColorLayer(b->GlyphIndex(), a->GlyphIndex(), kForegroundPaletteEntry);
    a->ColorSVGDocument().SetBytes(QByteArrayLiteral("<svg id=\"glyph2\"/>"));
    // The character U+0041 followed by the selector U+FE00 shows B instead of A.
    doc.UniVarSequences().AddSequence(0x41, 0xFE00, b);
    doc.UnknownTables().AddTable(TTag("ZZZZ"))->Stream().SetBytes(QByteArrayLiteral("kept bytes"));
    a->SetGlyphNote(QStringLiteral("a note"));
    a->SetExpressionRSB(QStringLiteral("=B"));
    // Days with a fraction, while the record stores whole seconds from day 1462. This value
    // becomes (45000.5 - 1462) * 86400 = 3761726400 seconds without a remainder, so it comes back
    // exactly.
    a->SetLastChange(45000.5);

    auto artwork = std::make_unique<TReferenceArtworkItem>(doc.FontMasters().Items(1));
    artwork->SetName(QStringLiteral("sketch"));
    artwork->SetFormat(TReferenceArtworkFormat::rafJPG);
    // Bytes above 0x7F show that the image is kept as raw bytes; a detour through text would
    // change them.
    artwork->ImageData().SetBytes(QByteArrayLiteral("\xFF\xD8 image"));
    artwork->SetOpacity(0.25);
    // The list takes ownership and the local pointer is null from here on, so everything about the
    // artwork has to be set before this line.
    a->EditReferenceArtwork().Add(std::move(artwork));

    // Helper layers are stored in a later section than the glyph records. The tests with cut-down
    // blocks look for this one to see which sections were read.
    TGlyphLayerDesignHelper* helper = a->Layers().AddHelper(doc.FontMasters().DefaultMaster(), QStringLiteral("Trace"));
    AddSquare(helper->Outline().Elements(), 1, 1, 2, 2);
    AddSquare(a->Layers().DefaultMaster()->Background()->Outline().Elements(), 5, 5, 50, 50);

    TSmartAxis* smartAxis = b->EditSmartAxes().Add(std::make_unique<TSmartAxis>());
    smartAxis->Name = QStringLiteral("Width");
    smartAxis->Tag = TTag("wdth");
    // Built with B's layer list as its argument but owned by the local pointer until it is added
    // below, so name, master and outline are filled in first.
    auto smart = std::make_unique<TGlyphLayerSmart>(&b->Layers());
    smart->SetName(QStringLiteral("Wide"));
    smart->SetMaster(doc.FontMasters().DefaultMaster());
    AddSquare(smart->Outline().Elements(), 0, 0, 900, 700);
    b->Layers().Add(std::move(smart));

    TGlyphContainer* c = doc.AddGlyph();
    c->SetName(QStringLiteral("Aacute"));
    // Aacute has no contour of its own, only A moved right by 30. After loading, this reference
    // has to lead to the loaded A.
    TOutlineComponent* member = c->MainOutline()->Elements().AddComponent();
    member->Component().SetGlyphAndIndex(a);
    member->Component().offsetX = 30;
    doc.EndUpdate();
  }

  TFontContainer doc;
};

}  // namespace

// ---- the new font ---------------------------------------------------------------------------

TEST_F(FontBlock, TheNewFontByteByByte) {
  doc.Init(false, 0);
  const QByteArray block = qmtest::FontBlockBytes(doc);
  // The version, 0x1F or 31, stored lowest byte first like the other header words.
  EXPECT_EQ(Hex(block, 0, 4), QStringLiteral("1F000000"));
  EXPECT_EQ(LE32(block, 4), doc.FontId());
  EXPECT_EQ(Hex(block, 8, 4), QStringLiteral("00000000"));
  // Slot 1 holds 0x64, which is 100 or 12 + 4 * 22: the first section starts right behind the
  // header. A new slot would change this number and the 100 in AsVersion.
  EXPECT_EQ(Hex(block, 12, 4), QStringLiteral("64000000"));
  // A new font has none of these sections. Slot 6 is for the legacy name record, which
  // LegacyFontNamesFillTheDefaultInstance appends by hand, and slot 17 for the export sets.
  EXPECT_EQ(Slot(block, 6), 0u);
  EXPECT_EQ(Slot(block, 16), 0u);
  EXPECT_EQ(Slot(block, 17), 0u);
  // The sections of the newer slots come last and in slot order. AsVersion relies on this when it
  // drops them by cutting off the end of the block.
  EXPECT_GT(Slot(block, 18), Slot(block, 15));
  EXPECT_GT(Slot(block, 19), Slot(block, 18));
  EXPECT_GT(Slot(block, 20), Slot(block, 19));
  EXPECT_GT(Slot(block, 21), Slot(block, 20));
  EXPECT_GT(Slot(block, 22), Slot(block, 21));
  // Unlike the header, the character section is big-endian: a count of 2, then pairs of code point
  // and glyph index. U+0020 and U+00A0 both lead to glyph 1, the space.
  EXPECT_EQ(Hex(block, Slot(block, 10), 20), QStringLiteral("000000020000002000000001000000A000000001"));
  // Two little-endian words, then a single gasp range in big-endian halves. The upper size 0xFFFF
  // marks the last range, as in the OpenType gasp table.
  EXPECT_EQ(Hex(block, Slot(block, 13), 12), QStringLiteral("0100000001000000FFFF000A"));
  EXPECT_EQ(Hex(block, Slot(block, 12), 4), QStringLiteral("00000000"));
  EXPECT_EQ(Hex(block, Slot(block, 14), 8), QStringLiteral("0200000000000000"));
  EXPECT_EQ(Hex(block, Slot(block, 15), 8), QStringLiteral("0200000000000000"));
  EXPECT_EQ(Hex(block, Slot(block, 7), 2), QStringLiteral("0000"));
  // Sections follow one another: each ends where the next begins.
  EXPECT_EQ(Slot(block, 13), Slot(block, 12) + 4);
  // Slot 13 is the 12 bytes checked above, two words and one range of four bytes, with no padding
  // behind them.
  EXPECT_EQ(Slot(block, 14), Slot(block, 13) + 12);
}

TEST_F(FontBlock, TheGlyphOutlineSection) {
  MakeSmall();
  const QByteArray block = qmtest::FontBlockBytes(doc);
  // The section starts with its own version, 24, and the glyph count written twice. Then comes one
  // word per glyph with the end of its record, counted from the start of the section.
  const uint32_t g = Slot(block, 9);
  EXPECT_EQ(LE32(block, g), 24u);
  ASSERT_EQ(LE32(block, g + 4), uint32_t(doc.Count()));
  ASSERT_EQ(LE32(block, g + 8), uint32_t(doc.Count()));
  // The first record follows the table of ends. With the four glyphs of the small font that is 12
  // + 4 * 4 = 28 bytes into the section.
  int64_t record = g + 12 + 4 * doc.Count();
  for (int i = 0; i < doc.Count(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(record % 4, 0);
    // The end of record i is also the start of record i + 1, so the walk needs no separate table
    // of starts. Ends are padded to a multiple of four.
    const uint32_t entry = LE32(block, g + 12 + 4 * i);
    EXPECT_EQ((g + entry) % 4, 0u);
    // A glyph without colour: a zero count and a zero byte count.
    EXPECT_EQ(Hex(block, record + LE32(block, record + 8), 8), QStringLiteral("0000000000000000"));
    // The record's first word is its own end without the padding, so it may fall short of the
    // entry in the table but must not pass it.
    EXPECT_LE(record + LE32(block, record), int64_t(g + entry));
    record = g + entry;
  }
  // After the last glyph the walk has to arrive exactly where the character section starts, which
  // shows that no record was skipped and nothing lies between.
  EXPECT_EQ(record, int64_t(Slot(block, 10)));
}

TEST_F(FontBlock, TheNewFontRoundTrips) {
  doc.Init(false, 0);
  const QByteArray first = qmtest::FontBlockBytes(doc);
  TFontContainer copy;
  qmtest::LoadFontBlock(copy, first);
  EXPECT_EQ(qmtest::GlyphNames(copy), qmtest::GlyphNames(doc));
  EXPECT_EQ(CharacterMap(copy), CharacterMap(doc));
  EXPECT_EQ(copy.FontMasters().Count(), 1);
  EXPECT_EQ(copy.VarInstances().Count(), doc.VarInstances().Count());
  EXPECT_EQ(copy.GaspRanges().Count(), 1);
  EXPECT_EQ(copy.Palettes().Count(), doc.Palettes().Count());
  // The ID is part of the block's header. If loading made a new one, the second save could not
  // give the same bytes.
  EXPECT_EQ(copy.FontId(), doc.FontId());
  EXPECT_TRUE(copy.FontMasters().DefaultMaster()->Selected());
  // Compared as pointers: the layer instance has to refer to the copy's own default master.
  EXPECT_EQ(copy.LayerInstance().Layer(), copy.FontMasters().DefaultMaster());
  // The widest check of the test, since it also covers stored fields that no line above names. It
  // comes last so that a specific failure is reported first.
  EXPECT_EQ(FirstDifference(qmtest::FontBlockBytes(copy), first), "equal");
}

// ---- a rich font ----------------------------------------------------------------------------

TEST_F(FontBlock, ARichFontRoundTrips) {
  MakeRich();
  const QByteArray first = qmtest::FontBlockBytes(doc);
  TFontContainer copy;
  qmtest::LoadFontBlock(copy, first);
  ASSERT_EQ(copy.Count(), doc.Count());
  EXPECT_EQ(qmtest::GlyphNames(copy), qmtest::GlyphNames(doc));
  EXPECT_EQ(CharacterMap(copy), CharacterMap(doc));
  EXPECT_EQ(copy.FontMasters().Count(), 3);
  TGlyphContainer* a = copy.Items(2);
  TGlyphContainer* b = copy.Items(3);
  TGlyphContainer* c = copy.Items(4);
  EXPECT_EQ(a->GlyphNote(), QStringLiteral("a note"));
  EXPECT_EQ(a->ExpressionRSB(), QStringLiteral("=B"));
  EXPECT_DOUBLE_EQ(a->LastChange(), 45000.5);
  EXPECT_EQ(a->ColorSVGDocument().Bytes(), QByteArrayLiteral("<svg id=\"glyph2\"/>"));
  ASSERT_EQ(b->ColorGlyphs().Count(), 2);
  // Pointer equality with the copy's A shows that the stored reference was resolved to a loaded
  // glyph. The checks of the sequence, the artwork's master and the component below work the same
  // way.
  EXPECT_EQ(b->ColorGlyphs().Items(0).fGlyph, a);
  EXPECT_EQ(b->ColorGlyphs().Items(0).fPaletteEntryIndex, 3);
  EXPECT_EQ(b->ColorGlyphs().Items(1).fPaletteEntryIndex, kForegroundPaletteEntry);
  ASSERT_EQ(copy.UniVarSequences().Count(), 1);
  EXPECT_EQ(copy.UniVarSequences().Get(0)->Glyph, b);
  ASSERT_EQ(copy.UnknownTables().Count(), 1);
  EXPECT_EQ(copy.UnknownTables().Get(0)->Stream().Bytes(), QByteArrayLiteral("kept bytes"));
  ASSERT_EQ(a->ReferenceArtwork().Count(), 1);
  const TReferenceArtworkItem* artwork = a->ReferenceArtwork().Items(0);
  EXPECT_EQ(artwork->Name(), QStringLiteral("sketch"));
  EXPECT_EQ(artwork->Format(), TReferenceArtworkFormat::rafJPG);
  EXPECT_EQ(artwork->MasterRef(), copy.FontMasters().Items(1));
  EXPECT_EQ(artwork->ImageData().Bytes(), QByteArrayLiteral("\xFF\xD8 image"));
  EXPECT_DOUBLE_EQ(artwork->Opacity(), 0.25);
  EXPECT_EQ(a->Layers().FindHelpers(copy.FontMasters().DefaultMaster()).size(), 1u);
  // This accessor may return null, so a background lost while loading is noticed here. ASSERT
  // stops the test before the next line would use the null pointer.
  ASSERT_NE(a->Layers().DefaultMaster()->BackgroundIfExists(), nullptr);
  EXPECT_EQ(a->Layers().DefaultMaster()->BackgroundIfExists()->Outline().Elements().Count(), 1);
  EXPECT_EQ(b->SmartAxes().Count(), 1);
  int smartLayers = 0;
  // The comparison adds 1 for a smart layer and 0 for others, so the position of the layer in the
  // list does not matter.
  for (const auto& layer : b->Layers()) smartLayers += layer->LayerKind() == TGlyphLayerKind::glkSmart;
  EXPECT_EQ(smartLayers, 1);
  // The component points at the loaded glyph and keeps its metrics flag.
  TOutlineComponent* member = nullptr;
  ASSERT_TRUE(c->MainOutline()->Elements().ElementAsComponent(0, member));
  EXPECT_EQ(member->Component().Glyph(), a);
  EXPECT_EQ(FirstDifference(qmtest::FontBlockBytes(copy), first), "equal");
}

TEST_F(FontBlock, ExportSetsAreWrittenOnlyWhenThereAreAny) {
  MakeRich();
  EXPECT_EQ(Slot(qmtest::FontBlockBytes(doc), 17), 0u);
  doc.VariableFonts().Add(std::make_unique<TVFVariableFont>())->SetName(QStringLiteral("Set"));
  const QByteArray block = qmtest::FontBlockBytes(doc);
  // Slot 16 is 0 in these blocks, so the export sets are compared with slot 15, the last filled
  // slot before them.
  EXPECT_GT(Slot(block, 17), Slot(block, 15));
  TFontContainer copy;
  qmtest::LoadFontBlock(copy, block);
  EXPECT_EQ(copy.VariableFonts().Count(), 1);
  EXPECT_EQ(FirstDifference(qmtest::FontBlockBytes(copy), block), "equal");
}

TEST_F(FontBlock, ADefaultMasterWithoutInstanceSelectsTheFirstInstance) {
  MakeRich();
  // Moves the only instance from 400 to 700, and the second is put at 900. No instance is left at
  // the default master's weight of 400, so loading has to fall back on the first in the list.
  doc.VarInstances().Items(0)->Coordinates = TVarCoordinates{700.0f};
  TVarInstance* second = doc.AddVarInstance();
  second->Coordinates = TVarCoordinates{900.0f};
  TFontContainer copy;
  qmtest::LoadFontBlock(copy, qmtest::FontBlockBytes(doc));
  ASSERT_EQ(copy.VarInstances().Count(), 2);
  EXPECT_TRUE(copy.VarInstances().Items(0)->Selected());
  EXPECT_FALSE(copy.VarInstances().Items(1)->Selected());
}

// ---- glyph records of older versions --------------------------------------------------------

namespace {

// A glyph record of version 10 or 7 with one master layer left empty.
QByteArray OldRecord(int aVersion, const QString& aName, const QString& aColourGlyph) {
  TMemoryStream s;
  // Three words lead the record: its end, the start of the layers and the start of the colour
  // data. They are known only after the rest is written, so zeros hold their place until the end
  // of the function.
  const int header = 12;
  for (int i = 0; i < header / 4; ++i) WriteUInt32(s, 0);
  WriteInt64(s, 0);  // last change 0: 1904-01-01
  WriteUTF16BEString(s, aName);
  WriteUTF16BEString(s, QStringLiteral("old note"));
  TTagObject(nullptr).SaveToStream(s);
  WriteUInt16(s, uint16_t(TGlyphOpenTypeType::gotBase));
  WriteUInt16(s, 2);
  WriteUInt16(s, 0);
  WriteBoolean(s, false);
  // Six expressions in a row, of which only the first has text. OlderGlyphRecordsLoad expects it
  // back as the left side bearing's expression.
  for (int i = 0; i < 6; ++i) WriteUnicodeString(s, i == 0 ? QStringLiteral("=n") : QString());
  // The stream holds this record alone, so a stream position is also an offset from the record's
  // start, which is what the header words need.
  const uint32_t layers = uint32_t(s.Position());
  WriteUInt32(s, 0);
  const uint32_t colour = uint32_t(s.Position());
  // From version 8 on the colour data starts with a little-endian count, here 0. Before that it is
  // big-endian and names the glyph instead of giving its index, so the loader has to look the name
  // up in the document.
  if (aVersion >= 8) {
    WriteUInt32(s, 0);
  } else {
    WriteUInt16BE(s, 1);
    WriteUTF16BEString(s, aColourGlyph);
    WriteUInt32BE(s, 2);
  }
  // Both forms close with a byte count, which is 0 here.
  WriteUInt32BE(s, 0);
  const uint32_t end = uint32_t(s.Position());
  QByteArray bytes = s.Bytes();
  PutLE32(bytes, 0, end);
  PutLE32(bytes, 4, layers);
  PutLE32(bytes, 8, colour);
  return bytes;
}

}  // namespace

TEST_F(FontBlock, OlderGlyphRecordsLoad) {
  MakeSmall();
  doc.AddDefaultPalette();
  for (int version : {10, 7}) {
    SCOPED_TRACE(version);
    TMemoryStream record(OldRecord(version, QStringLiteral("old"), QStringLiteral("A")));
    doc.BeginUpdate();
    // Both records go into the same glyph, B, so the version 7 record also has to replace what
    // version 10 left there.
    TGlyphContainer* glyph = doc.Items(3);
    glyph->LoadGlyphFromStreamQM14(record, version);
    doc.EndUpdate();
    // The loader has to consume the record to its last byte. Bytes left over would mean that it
    // read the fields of another version.
    EXPECT_EQ(record.Position(), record.Size());
    EXPECT_EQ(glyph->Name(), QStringLiteral("old"));
    EXPECT_EQ(glyph->GlyphNote(), QStringLiteral("old note"));
    EXPECT_EQ(glyph->OTType(), TGlyphOpenTypeType::gotBase);
    EXPECT_EQ(glyph->ExpressionLSB(), QStringLiteral("=n"));
    // Dates count days from 1899-12-30, which makes 1904-01-01, the stored 0, day 1462.
    EXPECT_DOUBLE_EQ(glyph->LastChange(), 1462.0);
    if (version == 7) {
      ASSERT_EQ(glyph->ColorGlyphs().Count(), 1);
      // The record names its colour glyph "A", and index 2 is the glyph that bears this name in
      // the small font.
      EXPECT_EQ(glyph->ColorGlyphs().Items(0).fGlyph, doc.Items(2));
      EXPECT_EQ(glyph->ColorGlyphs().Items(0).fPaletteEntryIndex, 2);
    } else {
      EXPECT_EQ(glyph->ColorGlyphs().Count(), 0);
    }
  }
}

TEST_F(FontBlock, LastChangeLimits) {
  MakeSmall();
  // Stored seconds and the day expected for them. 86400 is one day after 1462 and 43200 half a
  // day. A negative value falls back to 1462, and so does 255485145600: it is 2957004 days, which
  // lands on day 2958466, the first day of the year 10000.
  for (auto [stored, expected] : {std::pair<int64_t, double>{0, 1462.0},
                                  {-5, 1462.0},
                                  {255485145600LL, 1462.0},
                                  {86400, 1463.0},
                                  {43200, 1462.5}}) {
    SCOPED_TRACE(stored);
    TMemoryStream record;
    doc.Items(2)->SaveGlyphToStreamQM14(record);
    QByteArray bytes = record.Bytes();
    // In a record of version 24 the time is at byte 16, as eight bytes with the lowest first.
    // 86400 is 0x15180, so the bytes become 80 51 01 and five zeros. The cast to unsigned keeps
    // the shift well defined for -5.
    for (int i = 0; i < 8; ++i) bytes[16 + i] = char(uint8_t(uint64_t(stored) >> (8 * i)));
    TMemoryStream patched(bytes);
    doc.BeginUpdate();
    // The patched record of A is loaded over B with 24, the version that TheGlyphOutlineSection
    // finds in the saved section. A itself stays as it was for the next pass.
    doc.Items(3)->LoadGlyphFromStreamQM14(patched, 24);
    doc.EndUpdate();
    EXPECT_DOUBLE_EQ(doc.Items(3)->LastChange(), expected);
  }
}

TEST_F(FontBlock, ANoteOfTheMostCodeUnitsKeepsTheFieldsAfterIt) {
  MakeSmall();
  doc.BeginUpdate();
  // The longest note that is allowed. If its length were stored or read wrongly, the loader would
  // start the following fields at the wrong byte, which the width expression checked below would
  // show.
  doc.Items(2)->SetGlyphNote(QString(kMaxGlyphTextLength, QLatin1Char('n')));
  doc.Items(2)->SetExpressionAW(QStringLiteral("=600"));
  doc.EndUpdate();
  TFontContainer copy;
  qmtest::LoadFontBlock(copy, qmtest::FontBlockBytes(doc));
  EXPECT_EQ(copy.Items(2)->GlyphNote().size(), kMaxGlyphTextLength);
  EXPECT_EQ(copy.Items(2)->ExpressionAW(), QStringLiteral("=600"));
  EXPECT_EQ(copy.Items(2)->Name(), QStringLiteral("A"));
}

TEST_F(FontBlock, TextsTooLongForTheRecordAreRefusedNamingTheGlyph) {
  MakeSmall();
  TMemoryStream stream;
  TGlyphContainer* glyph = doc.Items(2);
  // The note is refused as soon as it is set, so the save further down does not meet it.
  EXPECT_THROW(glyph->SetGlyphNote(QString(40000, QLatin1Char('n'))), Exception);
  auto item = std::make_unique<TReferenceArtworkItem>();
  // The artwork's name is accepted at this point; its length is only refused when the document is
  // saved.
  item->SetName(QString(40000, QLatin1Char('x')));
  glyph->EditReferenceArtwork().Add(std::move(item));
  try {
    doc.SaveToProjectStreamEx(stream);
    ADD_FAILURE() << "no error";
  } catch (const EQuillmarkProjectException& e) {
    // The message has to give the index and the name of the glyph, so that a user can find the
    // text in a large font.
    EXPECT_TRUE(e.Message().contains(QStringLiteral("#2 A"))) << e.Message().toStdString();
  }
}

// ---- older blocks ---------------------------------------------------------------------------

namespace {

// The block as an older version would have written it: the header cut to
// the slots of that version, the sections of the later slots dropped.
QByteArray AsVersion(const QByteArray& aBlock, uint32_t aVersion, int aSlots) {
  // For 16 slots the header is 12 + 64 = 76 bytes, 24 fewer than the full 100. As the header
  // shrinks, each section moves forward by that shift.
  const int header = 12 + 4 * aSlots;
  const int shift = 100 - header;
  // The earliest start among the dropped sections is where the block ends. This holds only while
  // those sections lie behind all the kept ones. If none of them is present, the whole block
  // stays.
  uint32_t cut = uint32_t(aBlock.size());
  for (int slot = std::max(17, aSlots + 1); slot <= 22; ++slot)
    if (Slot(aBlock, slot) > 0) cut = std::min(cut, Slot(aBlock, slot));
  QByteArray result = aBlock.left(header);
  PutLE32(result, 0, aVersion);
  for (int slot = 1; slot <= aSlots; ++slot) {
    const uint32_t offset = Slot(aBlock, slot);
    // An absent section has to stay 0. Taking the shift from it would wrap around to a huge
    // offset.
    PutLE32(result, 12 + 4 * (slot - 1), offset ? offset - shift : 0);
  }
  // Copies from the first section, right after the full header, up to the cut. These bytes stay as
  // the current version wrote them, so a caller must first remove data whose older form differs.
  result += aBlock.mid(100, cut - 100);
  return result;
}

}  // namespace

TEST_F(FontBlock, AVersion18BlockLoadsWithoutLaterSections) {
  MakeRich();
  // Blocks before version 20 keep palettes in the older form.
  doc.Palettes().Clear();
  // Version 18 has 16 slots, so the export sets and everything in slots 17 to 22 are gone.
  const QByteArray block = AsVersion(qmtest::FontBlockBytes(doc), 18, 16);
  TFontContainer copy;
  qmtest::LoadFontBlock(copy, block);
  EXPECT_EQ(qmtest::GlyphNames(copy), qmtest::GlyphNames(doc));
  EXPECT_EQ(copy.FontMasters().Count(), 3);
  // The rich font has a helper on A, but its section lies behind slot 16 and was cut away. The
  // loader has to accept that without an error.
  EXPECT_TRUE(copy.Items(2)->Layers().FindHelpers(copy.FontMasters().DefaultMaster()).empty());
  EXPECT_EQ(copy.VariableFonts().Count(), 0);
}

TEST_F(FontBlock, ALaterVersionReadsAsTheCurrentOne) {
  MakeSmall();
  QByteArray block = qmtest::FontBlockBytes(doc);
  // Only the version of the block is raised, from 31 to 40. The glyph section keeps its own
  // version word.
  PutLE32(block, 0, 40);
  TFontContainer copy;
  qmtest::LoadFontBlock(copy, block);
  EXPECT_EQ(qmtest::GlyphNames(copy), qmtest::GlyphNames(doc));
}

TEST_F(FontBlock, LegacyFontNamesFillTheDefaultInstance) {
  MakeSmall();
  QByteArray block = qmtest::FontBlockBytes(doc);
  TMemoryStream record;
  WriteInt32(record, 2);
  const QStringList texts = {QStringLiteral("Old Sans Bold"), QStringLiteral("Old Sans"), QStringLiteral("(c) 1999"),
                             QStringLiteral("Bold")};
  // The record always has 22 strings. Four are filled and the remaining 18 are empty, and their
  // position alone decides which name each one is.
  for (int i = 0; i < 22; ++i) WriteUnicodeString(record, i < texts.size() ? texts[i] : QString());
  // Points slot 6 at the present end of the block, where the next line appends the record. The
  // size has to be read before the append.
  PutLE32(block, 12 + 4 * 5, uint32_t(block.size()));
  block += record.Bytes();
  TFontContainer copy;
  qmtest::LoadFontBlock(copy, block);
  TVarInstance& instance = copy.GetDefaultVarInstance();
  EXPECT_EQ(instance.NameFullFontName.DefaultName(), QStringLiteral("Old Sans Bold"));
  EXPECT_EQ(copy.GlobalMetrics().fNameCopyright.DefaultName(), QStringLiteral("(c) 1999"));
  // The family and style were empty: they come from IDs 1 and 2, which then go.
  EXPECT_EQ(copy.GlobalMetrics().fFontName.DefaultName(), QStringLiteral("Old Sans"));
  EXPECT_EQ(instance.StyleName.DefaultName(), QStringLiteral("Bold"));
  EXPECT_EQ(instance.NameFontFamily.Count(), 0);
  // The style name taken from the old record is also given to the default master.
  EXPECT_EQ(copy.FontMasters().DefaultMaster()->Name(), QStringLiteral("Bold"));
}

TEST_F(FontBlock, LegacyBlocks) {
  MakeSmall();
  {
    // "GLYF" of version 0 changes nothing.
    TMemoryStream glyf;
    WriteUInt32(glyf, 0);
    // Writing leaves the position at the end of the stream, so it has to go back to 0 before
    // loading.
    glyf.SetPosition(0);
    doc.LoadGlyphPropsFromStreamQM13(glyf, doc.Count());
    EXPECT_EQ(qmtest::GlyphNames(doc), QStringLiteral(".notdef space A B"));
  }
  {
    TMemoryStream glyf;
    WriteUInt32(glyf, 6);
    WriteUInt32(glyf, 0);
    for (int i = 0; i < doc.Count(); ++i) {
      WriteUTF16BEString(glyf, QStringLiteral("g%1").arg(i));
      // Glyph 3's tag is the lowest number: no tag, without an overflow.
      WriteInt32(glyf, i == 2 ? 1 : i == 3 ? std::numeric_limits<int32_t>::min() : 0);
      // The fields of this old block differ in byte order: the integers up to here are
      // little-endian, the metrics and strings after them big-endian.
      WriteInt32(glyf, int32_t(TGlyphOpenTypeType::gotMark));
      WriteInt32(glyf, 3);
      for (int32_t v : {10, 600, 20, 1000}) WriteInt32BE(glyf, v);
      WriteUInt16BE(glyf, 1);
      WriteBoolean(glyf, true);
      // Three expressions per glyph, with only the middle one filled. The check below finds it as
      // the right side bearing's expression.
      for (int e = 0; e < 3; ++e) WriteUTF16BEString(glyf, e == 1 ? QStringLiteral("=A") : QString());
    }
    glyf.SetPosition(0);
    doc.LoadGlyphPropsFromStreamQM13(glyf, doc.Count());
    EXPECT_EQ(qmtest::GlyphNames(doc), QStringLiteral("g0 g1 g2 g3"));
    // Glyph 2 was stored with tag number 1, so the stored number is one more than the index.
    // Taking 1 from the lowest int32 of glyph 3 would overflow, which is why that value is tried
    // as well.
    EXPECT_EQ(doc.Items(2)->TagObject().TagIndex(), 0);
    EXPECT_EQ(doc.Items(3)->TagObject().TagType(), TTagType::ttNone);
    EXPECT_EQ(doc.Items(1)->OTType(), TGlyphOpenTypeType::gotMark);
    EXPECT_EQ(doc.Items(1)->LigaCompCount(), 3);
    EXPECT_EQ(doc.Items(3)->ExpressionRSB(), QStringLiteral("=A"));
    EXPECT_TRUE(doc.Items(3)->AutoAttach());
  }
}

// ---- damaged blocks -------------------------------------------------------------------------

TEST_F(FontBlock, AHugeGlyphCountInASmallBlockIsALoadError) {
  MakeSmall();
  QByteArray block = qmtest::FontBlockBytes(doc);
  const uint32_t g = Slot(block, 9);
  // Sets the first of the two counts to 4294967295. A loader that sized its tables by it before
  // comparing it with the data at hand would ask for many gigabytes.
  PutLE32(block, g + 4, 0xFFFFFFFFu);
  TFontContainer copy;
  try {
    // Keeps the full header and at least the section's three words and one table entry, so that
    // the count itself can still be read and loading fails because of it.
    qmtest::LoadFontBlock(copy, block.left(std::max<qsizetype>(200, g + 16)));
    FAIL() << "no error";
  } catch (const EQuillmarkProjectException& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("glyph outlines"))) << e.Message().toStdString();
  }
}

TEST_F(FontBlock, BadCountsAndOffsetsNameTheirPlace) {
  MakeSmall();
  const QByteArray good = qmtest::FontBlockBytes(doc);
  const uint32_t g = Slot(good, 9);
  const uint32_t chars = Slot(good, 10);
  struct Case {
    const char* name;
    std::function<void(QByteArray&)> damage;
    const char* expected;
  };
  // Each case damages one field and gives a word that the message must contain. Slot n is at 12 +
  // 4 * (n - 1), so 4 * 9 is slot 10, the characters, 4 * 1 slot 2, the masters, and 4 * 12 slot
  // 13, gasp. Offset 40 falls within the 100 header bytes.
  const Case cases[] = {
      {"more records than glyphs", [&](QByteArray& b) { PutLE32(b, g + 4, 1); }, "glyph outlines"},
      {"a required slot of 0", [](QByteArray& b) { PutLE32(b, 12 + 4 * 9, 0); }, "characters"},
      {"a slot inside the header", [](QByteArray& b) { PutLE32(b, 12 + 4 * 1, 40); }, "masters"},
      {"a slot past the block", [](QByteArray& b) { PutLE32(b, 12 + 4 * 12, 0x7FFFFFF0); }, "gasp"},
      {"a negative code point",
       [&](QByteArray& b) {
         // The section is big-endian, so this is the top byte of the first code point. U+0020
         // becomes 0x80000020, which is negative as a signed number.
         b[qsizetype(chars + 4)] = char(0x80);
       },
       "characters"},
      {"a character past the glyphs",
       [&](QByteArray& b) {
         // The top byte of the first glyph index: 1 becomes 0x7F000001, far above the last glyph
         // of the small font, which is 3.
         b[qsizetype(chars + 8)] = char(0x7F);
       },
       "characters"},
      {"a record end before its start", [&](QByteArray& b) { PutLE32(b, g + 12, 4); }, "glyph outlines"},
      {"a record offset past its end",
       [&](QByteArray& b) {
         // The start of the first glyph's record, after the table of ends. Its second word is the
         // offset of the layers, so the error has to name that glyph and not just the section.
         const int64_t record = g + 12 + 4 * doc.Count();
         PutLE32(b, record + 4, 0x7FFFFFFF);
       },
       "glyph 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, so that one damage does not hide behind another.
    QByteArray block = good;
    c.damage(block);
    TFontContainer copy;
    try {
      qmtest::LoadFontBlock(copy, block);
      ADD_FAILURE() << "no error";
    } catch (const EQuillmarkProjectException& e) {
      // The message has to say both what was being read and at which offset.
      EXPECT_TRUE(e.Message().contains(QLatin1String(c.expected))) << e.Message().toStdString();
      EXPECT_TRUE(e.Message().contains(QStringLiteral("offset"))) << e.Message().toStdString();
    }
  }
}

TEST_F(FontBlock, TruncationsAndByteFlipsRaiseOnlyTheProjectException) {
  MakeRich();
  const QByteArray good = qmtest::FontBlockBytes(doc);
  // A fixed seed gives the same sequence of numbers on each run, so a failure can be repeated with
  // a block of the same size.
  std::mt19937 random(20240303);
  auto attempt = [&](const QByteArray& aBlock) {
    // Declared outside the inner block so that it outlives the document. Assertions raised while a
    // half-loaded document is destroyed are caught too.
    qmtest::AssertCatcher catcher;
    QString what = QStringLiteral("loaded");
    {
      TFontContainer copy;
      try {
        // Damage may also go unnoticed and load, which is accepted. An exception of another type
        // is not caught here; it leaves the lambda and fails EXPECT_NO_THROW at the call.
        qmtest::LoadFontBlock(copy, aBlock);
      } catch (const EQuillmarkProjectException& e) {
        what = e.Message();
      }
    }
    if (!catcher.Messages().isEmpty()) {
      // Finds the first changed byte for the failure text. For a truncated block this is its
      // length.
      qsizetype at = 0;
      while (at < aBlock.size() && at < good.size() && aBlock[at] == good[at]) ++at;
      ADD_FAILURE() << "at " << at << " size " << aBlock.size() << ": " << what.toStdString() << " slot10 " << Slot(good, 10) << " slot11 " << Slot(good, 11);
    }
  };
  for (int i = 0; i < 200; ++i) {
    // The remainder is always below the full size, so at least one byte is missing; 0 gives an
    // empty block.
    const qsizetype length = qsizetype(random() % uint32_t(good.size()));
    SCOPED_TRACE(length);
    EXPECT_NO_THROW(attempt(good.left(length)));
  }
  for (int i = 0; i < 600; ++i) {
    QByteArray block = good;
    const qsizetype at = qsizetype(random() % uint32_t(good.size()));
    // The mask lies between 1 and 255 and is never 0, so the byte always changes.
    block[at] = char(uint8_t(block[at]) ^ uint8_t(1 + random() % 255));
    SCOPED_TRACE(at);
    EXPECT_NO_THROW(attempt(block));
  }
}

// ---- an imported font -----------------------------------------------------------------------

TEST_F(FontBlock, ImportedFontsRoundTrip) {
  int tested = 0;
  for (const char* font : {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
                           "/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf"}) {
    const QString path = QString::fromLatin1(font);
    // The fonts belong to the system and may be missing. A font that is absent is passed over, and
    // the test is skipped only when neither was found.
    if (!QFileInfo::exists(path)) continue;
    SCOPED_TRACE(font);
    ++tested;
    TFontContainer imported;
    TOpenTypeImporter importer(imported);
    // Keeps the names as the font has them, since this test is about saving and not about the
    // repair of names on import.
    importer.FixGlyphNames = TFixGlyphNames::fgnNever;
    importer.ImportFromFile(path);
    ASSERT_GT(imported.Count(), 1000);
    const QByteArray first = qmtest::FontBlockBytes(imported);
    TFontContainer copy;
    qmtest::LoadFontBlock(copy, first);
    ASSERT_EQ(copy.Count(), imported.Count());
    EXPECT_EQ(qmtest::GlyphNames(copy), qmtest::GlyphNames(imported));
    // The layout the import read comes back lookup for lookup.
    EXPECT_GT(imported.FeatureSet().Lookups().Count(), 0);
    EXPECT_EQ(LookupTypes(copy), LookupTypes(imported));
    EXPECT_EQ(copy.FeatureSet().Features().Count(), imported.FeatureSet().Features().Count());
    EXPECT_EQ(copy.FeatureSet().Scripts().Count(), imported.FeatureSet().Scripts().Count());
    EXPECT_EQ(CharacterMap(copy), CharacterMap(imported));
    // Stops after five bad glyphs, so that a general fault does not print thousands of lines.
    int differences = 0;
    for (int i = 0; i < imported.Count() && differences < 5; ++i) {
      TOutlineBase* mine = imported.Items(i)->MainOutline();
      TOutlineBase* theirs = copy.Items(i)->MainOutline();
      // The null checks come first because the rest of the condition uses both pointers. A missing
      // outline counts as a difference even if it is missing on both sides.
      if (!mine || !theirs || mine->Elements().Count() != theirs->Elements().Count() ||
          mine->SizeOfInstructions() != theirs->SizeOfInstructions() ||
          mine->BoundingBox() != theirs->BoundingBox()) {
        ++differences;
        ADD_FAILURE() << "glyph " << i;
      }
    }
    EXPECT_EQ(FirstDifference(qmtest::FontBlockBytes(copy), first), "equal");
  }
  if (tested == 0) GTEST_SKIP() << "neither fonts-dejavu-core nor fonts-noto-core is installed";
}

TEST_F(FontBlock, TheLegacyOutlineBlock) {
  MakeSmall();
  // Version 1: each record an empty outline, then the side bearing and advance.
  TMemoryStream lutl;
  WriteUInt32BE(lutl, 1);
  WriteUInt32BE(lutl, 2);
  WriteUInt32BE(lutl, 0);
  WriteUInt32BE(lutl, 0);
  // The header is 16 bytes: version, record count and two ends that are filled in below.
  const int64_t first = lutl.Position();
  for (int32_t advance : {700, 250}) {
    WriteUInt16BE(lutl, 0);
    WriteInt32BE(lutl, 20);
    WriteInt32BE(lutl, advance);
  }
  QByteArray bytes = lutl.Bytes();
  for (int i = 0; i < 2; ++i) {
    // A record is 2 + 4 + 4 = 10 bytes long, so the two ends are 26 and 36, counted from the start
    // of the block. They are written highest byte first, as this block expects, which PutLE32
    // would not do.
    const uint32_t end = uint32_t(first + 10 * (i + 1));
    for (int b = 0; b < 4; ++b) bytes[8 + 4 * i + b] = char(uint8_t(end >> (24 - 8 * b)));
  }
  TMemoryStream block(bytes);
  doc.LoadGlyphOutlinesFromStreamQM13(block, true);
  EXPECT_EQ(doc.Items(0)->DefaultMetrics()->IntValueAW(), 700);
  EXPECT_EQ(doc.Items(1)->DefaultMetrics()->IntValueAW(), 250);
  EXPECT_FALSE(doc.Items(0)->HasState(TGlyphContainerState::gsLoading));
  // More records than glyphs, or a record end past the block, is a load error.
  PutLE32(bytes, 4, 0);
  // Byte 7 is the lowest byte of the big-endian count, which becomes 9 while the document has four
  // glyphs.
  bytes[7] = char(9);
  TMemoryStream tooMany(bytes);
  EXPECT_THROW(doc.LoadGlyphOutlinesFromStreamQM13(tooMany, true), EQuillmarkProjectException);
  // Puts the count back to 2, so that the next failure can only come from the record end. Its last
  // byte then turns 36 into 127, past the 36 bytes of the block.
  bytes[7] = char(2);
  bytes[12 + 3] = char(0x7F);
  TMemoryStream pastEnd(bytes);
  EXPECT_THROW(doc.LoadGlyphOutlinesFromStreamQM13(pastEnd, true), EQuillmarkProjectException);
}

// ---- a document of real outlines from a committed dump --------------------------------------

namespace {

// One glyph of noto_subset.txt.
struct TDumpGlyph {
  QString name;
  int advance = 0;
  QList<int32_t> codepoints;
  QStringList contours;    // "x y on ..." per contour
  QStringList components;  // "name dx dy"
};

std::vector<TDumpGlyph> ReadNotoDump() {
  QFile file(qmtest::FixturePath(QStringLiteral("noto_subset.txt")));
  std::vector<TDumpGlyph> glyphs;
  // An unreadable file gives an empty list, which the test's check for more than 150 glyphs turns
  // into a failure.
  if (!file.open(QIODevice::ReadOnly)) return glyphs;
  for (const QByteArray& raw : file.readAll().split('\n')) {
    const QStringList f = QString::fromUtf8(raw).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (f.isEmpty()) continue;
    // A glyph line holds the name, the advance, the number of code points and then the code points
    // in hex, as in "G A 639 1 0041". The contour and component lines that follow belong to the
    // last glyph read, so a glyph line has to come first.
    if (f[0] == QLatin1String("G")) {
      TDumpGlyph g;
      g.name = f[1];
      g.advance = f[2].toInt();
      for (int i = 0; i < f[3].toInt(); ++i) g.codepoints << f[4 + i].toInt(nullptr, 16);
      glyphs.push_back(g);
    } else if (f[0] == QLatin1String("C")) {
      // Drops the line's letter and the field after it; what remains are the triples that
      // ContourText also produces.
      glyphs.back().contours << f.mid(2).join(QLatin1Char(' '));
    } else if (f[0] == QLatin1String("K")) {
      glyphs.back().components << f.mid(1).join(QLatin1Char(' '));
    }
  }
  return glyphs;
}

QString ContourText(const TContour& aContour) {
  QStringList parts;
  for (int i = 0; i < aContour.Count(); ++i) {
    const TTrueTypePoint* p = aContour.Items(i);
    // Coordinates and flag in the dump's own form, such as "10 0 1", so that contours can be
    // compared as plain strings.
    parts << QStringLiteral("%1 %2 %3").arg(p->Coordinate.X).arg(p->Coordinate.Y).arg(p->OnCurve ? 1 : 0);
  }
  return parts.join(QLatin1Char(' '));
}

// What the document holds of a dumped glyph, in the dump's own terms.
TDumpGlyph Describe(TGlyphContainer& aGlyph) {
  TDumpGlyph g;
  g.name = aGlyph.Name();
  g.advance = aGlyph.DefaultMetrics()->IntValueAW();
  for (int32_t cp : aGlyph.CodePoints()) g.codepoints << cp;
  // The glyph's code points are sorted before comparing, while the dump's are taken as read. The
  // dump therefore has to list them in ascending order.
  std::sort(g.codepoints.begin(), g.codepoints.end());
  for (TOutlineElement* element : aGlyph.MainOutline()->Elements()) {
    if (const TOutlineComponent* c = element->AsComponent()) {
      const TCompositeMember& m = c->Component();
      // A component without a glyph gives an empty name, which then differs from the dump instead
      // of stopping the test with a crash.
      g.components << QStringLiteral("%1 %2 %3").arg(m.Glyph() ? m.Glyph()->GlyphName() : QString()).arg(m.offsetX).arg(m.offsetY);
    } else if (auto* path = dynamic_cast<TOutlinePath*>(element)) {
      g.contours << ContourText(path->Contour());
    }
  }
  return g;
}

}  // namespace

TEST_F(FontBlock, ANotoSansSubsetFromItsDumpRoundTrips) {
  const std::vector<TDumpGlyph> dump = ReadNotoDump();
  ASSERT_GT(dump.size(), 150u);
  doc.BeginUpdate();
  doc.ForceDefaultInstance();
  doc.GlobalMetrics().fUnitsPerEm = 1000;
  doc.SetGlyphCount(int32_t(dump.size()));
  // All glyphs are created and named before any outline is built, because a component may refer to
  // a glyph that comes later in the dump.
  for (size_t i = 0; i < dump.size(); ++i) doc.Items(int32_t(i))->SetName(dump[i].name);
  for (size_t i = 0; i < dump.size(); ++i) {
    TGlyphContainer* glyph = doc.Items(int32_t(i));
    for (int32_t cp : dump[i].codepoints) doc.AddCharacter(cp, glyph->GlyphIndex());
    // Ensures a layer for the default master before MainOutline is used on the next line without a
    // check.
    glyph->Layers().ForceMaster(doc.FontMasters().DefaultMaster(), false);
    TOutlineElements& elements = glyph->MainOutline()->Elements();
    for (const QString& text : dump[i].contours) {
      const QStringList v = text.split(QLatin1Char(' '));
      auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
      // Takes three values per point and ignores an incomplete group at the end.
      for (int p = 0; p + 2 < v.size(); p += 3) contour->AddNewPoint(v[p].toInt(), v[p + 1].toInt(), v[p + 2] == QLatin1String("1"));
      elements.AddPath(std::move(contour));
    }
    for (const QString& text : dump[i].components) {
      const QStringList v = text.split(QLatin1Char(' '));
      TGlyphContainer* member = nullptr;
      ASSERT_TRUE(doc.GlyphByName(v[0], member)) << v[0].toStdString();
      TOutlineComponent* component = elements.AddComponent();
      component->Component().SetGlyphAndIndex(member);
      component->Component().offsetX = v[1].toInt();
      component->Component().offsetY = v[2].toInt();
    }
    glyph->DefaultMetrics()->InitAW(dump[i].advance);
  }
  doc.EndUpdate();

  const QByteArray first = qmtest::FontBlockBytes(doc);
  TFontContainer copy;
  qmtest::LoadFontBlock(copy, first);
  ASSERT_EQ(size_t(copy.Count()), dump.size());
  int differences = 0;
  for (size_t i = 0; i < dump.size() && differences < 5; ++i) {
    // The loaded copy is compared with the dump and not with the source document, so a mistake
    // made while building the document is noticed as well.
    const TDumpGlyph loaded = Describe(*copy.Items(int32_t(i)));
    const TDumpGlyph& expected = dump[i];
    if (loaded.name != expected.name || loaded.codepoints != expected.codepoints ||
        loaded.contours != expected.contours || loaded.components != expected.components ||
        loaded.advance != expected.advance) {
      ++differences;
      ADD_FAILURE() << "glyph " << i << " " << expected.name.toStdString() << ": "
                    << loaded.contours.join(QLatin1Char('|')).left(200).toStdString() << " / "
                    << loaded.components.join(QLatin1Char('|')).toStdString() << " advance " << loaded.advance;
    }
  }
  EXPECT_EQ(FirstDifference(qmtest::FontBlockBytes(copy), first), "equal");
}

TEST_F(FontBlock, LoadingConnectsComponentsAndClearsCycles) {
  MakeSmall();
  doc.BeginUpdate();
  TGlyphContainer* a = doc.Items(2);
  TGlyphContainer* b = doc.Items(3);
  // B places A, and the component added next makes A place B. Following either one leads back to
  // its start, which would never end if the loader walked it without a check.
  b->MainOutline()->Elements().AddComponent()->Component().SetGlyphAndIndex(a);
  // A places B: a cycle through A's own index.
  a->MainOutline()->Elements().AddComponent()->Component().SetGlyphAndIndex(b);
  doc.EndUpdate();
  TFontContainer copy;
  qmtest::LoadFontBlock(copy, qmtest::FontBlockBytes(doc));
  TGlyphContainer* loadedA = copy.Items(2);
  TGlyphContainer* loadedB = copy.Items(3);
  // The cycle empties the layers that use their own glyph.
  for (TGlyphContainer* g : {loadedA, loadedB}) {
    SCOPED_TRACE(g->Name().toStdString());
    for (TOutlineElement* element : g->MainOutline()->Elements())
      if (const TOutlineComponent* c = element->AsComponent()) {
        // A component that is still there must have its glyph. A layer that was emptied has no
        // elements, so the loop then checks nothing and the test rests on the line after it.
        EXPECT_NE(c->Component().Glyph(), nullptr);
      }
    EXPECT_FALSE(g->MainOutline()->UsesGlyph(g->GlyphIndex()));
    // Loading has to clear this state even for glyphs whose outlines it emptied.
    EXPECT_FALSE(g->HasState(TGlyphContainerState::gsLoading));
  }
}

TEST_F(FontBlock, AVersion29BlockHasNoZonesOrStems) {
  MakeRich();
  // A document differing from a new one's zones: the load keeps the new one's.
  const int fresh = TFontContainer().AlignmentMetrics().Defs().Count();
  doc.AlignmentMetrics().Defs().AddNew(TAlignmentMetricKind::amkCustom, QStringLiteral("Extra"));
  TFontContainer current;
  qmtest::LoadFontBlock(current, qmtest::FontBlockBytes(doc));
  // The control case: a complete block brings the extra zone back, so its absence further down is
  // due to the cut.
  EXPECT_EQ(current.AlignmentMetrics().Defs().Count(), fresh + 1);
  TFontContainer copy;
  // With 20 slots the header is 92 bytes and offsets fall by 8. Only slots 21 and 22 are dropped,
  // so A's helper layer, which version 18 loses, is still found here.
  qmtest::LoadFontBlock(copy, AsVersion(qmtest::FontBlockBytes(doc), 29, 20));
  EXPECT_EQ(copy.Items(2)->Layers().FindHelpers(copy.FontMasters().DefaultMaster()).size(), 1u);
  EXPECT_EQ(copy.AlignmentMetrics().Defs().Count(), fresh);
}
