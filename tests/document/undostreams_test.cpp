// The document's undo streams, the glyph-data record pasted with each
// character mode, layer-anchor chunks and reference artwork.
#include <gtest/gtest.h>

#include "document/characterlist.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/quillmarkprojectfile.h"
#include "documenttest.h"
#include "fontdata/fontdata.streams.h"
#include "layout/featureset.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayers.h"
#include "variations/variations.axes.h"
#include "variations/variations.masters.h"

using namespace qm;
using GS = TGlyphContainerState;

namespace {

// Lists each character as hexadecimal code point and glyph name, such as "41>A". Sorting makes the
// text independent of the order of the character list, which deletion and restoring may change.
QString SortedCharacters(TFontContainer& aDoc) {
  QStringList parts;
  for (const auto& c : aDoc.Characters())
    parts << QStringLiteral("%1>%2").arg(c->Codepoint(), 0, 16).arg(c->Glyph()->Name());
  parts.sort();
  return parts.join(QLatin1Char(' '));
}

class UndoStreams : public qmtest::WithReferenceData {
 protected:
  // Init already leaves .notdef and space in the document, the latter with U+0020 and U+00A0, so A
  // to D become glyphs 2 to 5. The letter of each name also serves as its code point.
  void SetUp() override {
    doc.Init(false, 0);
    doc.BeginUpdate();
    for (const char* name : {"A", "B", "C", "D"}) {
      TGlyphContainer* g = doc.AddGlyph();
      g->SetName(QString::fromLatin1(name));
      doc.AddCharacter(name[0], g->GlyphIndex());
    }
    doc.EndUpdate();
  }
  // Looks the name up anew on each call, so it also finds glyphs that were reinserted after a
  // deletion, when earlier pointers are no longer usable.
  TGlyphContainer* Glyph(const char* aName) {
    TGlyphContainer* g = nullptr;
    EXPECT_TRUE(doc.GlyphByName(QString::fromLatin1(aName), g)) << aName;
    return g;
  }
  TFontContainer doc;
};

}  // namespace

TEST_F(UndoStreams, NothingMarkedWritesFourZeroBytes) {
  TMemoryStream characters, sequences;
  // A zero count is written even when nothing is marked, so a loader can always read its part of a
  // combined stream.
  doc.SaveCharactersMarkedForDeletion(characters);
  doc.SaveUVSMarkedForDeletion(sequences);
  EXPECT_EQ(characters.Bytes().toHex(), QByteArrayLiteral("00000000"));
  EXPECT_EQ(sequences.Bytes().toHex(), QByteArrayLiteral("00000000"));
}

TEST_F(UndoStreams, DeletedGlyphsComeBackWithTheirCharactersAndSequences) {
  doc.BeginUpdate();
  // Two sequences point at the glyphs about to be deleted, and the one for C must survive. This is
  // why one is left after the deletion.
  doc.UniVarSequences().AddSequence(0x41, 0xFE00, Glyph("B"));
  doc.UniVarSequences().AddSequence(0x42, 0xFE01, Glyph("D"));
  doc.UniVarSequences().AddSequence(0x43, 0xFE02, Glyph("C"));
  doc.EndUpdate();

  // The deletion step: records of the glyphs, then the three streams.
  struct Kept {
    // The position before the deletion, at which the glyph is inserted again later.
    int32_t index;
    QByteArray record;
  };
  std::vector<Kept> kept;
  TMemoryStream undo;
  doc.BeginUpdate();
  for (const char* name : {"B", "D"}) Glyph(name)->MarkForDeletion();
  // Records are taken while the glyphs still exist. Walking the document in order collects B at 3
  // before D at 5, and the restoring loop relies on this ascending order.
  for (TGlyphContainer* g : doc)
    if (g->HasState(GS::gsDeletePending)) {
      TMemoryStream record;
      g->SaveGlyphToStreamQM14(record);
      kept.push_back({g->GlyphIndex(), record.Bytes()});
    }
  // This part holds a big-endian count of 2 and then code point and glyph index: 0x44 with 5, and
  // 0x42 with 3.
  doc.SaveCharactersMarkedForDeletion(undo);
  doc.SaveOTLFMarkedForDeletion(undo);
  // All three parts share one stream without any marks between them, so the loaders below must run
  // in the same order as these calls.
  doc.SaveUVSMarkedForDeletion(undo);
  // The characters in reverse order of the character list.
  EXPECT_EQ(undo.Bytes().left(20).toHex(), QByteArrayLiteral("0000000200000044000000050000004200000003"));
  doc.PrepareForGlyphDeletion();
  doc.DeleteMarkedGlyphs();
  doc.EndUpdate();
  ASSERT_EQ(qmtest::GlyphNames(doc), QStringLiteral(".notdef space A C"));
  ASSERT_EQ(doc.UniVarSequences().Count(), 1);

  doc.BeginUpdate();
  // B goes in at 3 first, which makes room for D at 5. In the opposite order, index 5 would lie
  // past the end of the four remaining glyphs.
  for (const Kept& k : kept) {
    TGlyphContainer* g = doc.InsertGlyph(k.index);
    TMemoryStream record(k.record);
    g->LoadGlyphFromStreamQM14(record, TGlyphContainer::kGlyphRecordVersion);
  }
  // The character stream names glyphs by index, so the indexes must be right again before it is
  // loaded.
  doc.UpdateIndexes();
  undo.SetPosition(0);
  doc.LoadChararactersUndo(undo);
  doc.LoadKerningPairsUndo(undo);
  doc.LoadUVSUndo(undo);
  doc.EndUpdate();
  // Reaching the end shows that the three loaders together consumed exactly what the three savers
  // wrote.
  EXPECT_EQ(undo.Position(), undo.Size());
  EXPECT_EQ(qmtest::GlyphNames(doc), QStringLiteral(".notdef space A B C D"));
  EXPECT_EQ(SortedCharacters(doc), QStringLiteral("20>space 41>A 42>B 43>C 44>D a0>space"));
  ASSERT_EQ(doc.UniVarSequences().Count(), 3);
  // The restored sequences come last, pointing at the reinserted glyphs.
  EXPECT_EQ(doc.UniVarSequences().Get(1)->Glyph, Glyph("B"));
  EXPECT_EQ(doc.UniVarSequences().Get(2)->Glyph, Glyph("D"));
}

TEST_F(UndoStreams, NamesOrderAndCharacters) {
  TMemoryStream names;
  doc.SaveGlyphNamesToStream(names);
  doc.BeginUpdate();
  // Every name is changed first, so the names found afterwards can only come from the stream.
  for (TGlyphContainer* g : doc) g->SetName(g->Name() + QStringLiteral(".x"));
  names.SetPosition(0);
  doc.LoadGlyphNamesFromStream(names);
  doc.EndUpdate();
  EXPECT_EQ(qmtest::GlyphNames(doc), QStringLiteral(".notdef space A B C D"));

  // A stream that ends early is an error, not empty names.
  TMemoryStream shortNames(names.Bytes().left(int(names.Size()) - 3));
  doc.BeginUpdate();
  // EXPECT_THROW catches the exception here, so EndUpdate below still runs and the update calls
  // stay balanced.
  EXPECT_THROW(doc.LoadGlyphNamesFromStream(shortNames), EQuillmarkProjectException);
  doc.EndUpdate();

  TMemoryStream order;
  doc.SaveGlyphOrderToStream(order);
  // One little-endian 32-bit index for each of the six glyphs, with no count in front.
  EXPECT_EQ(order.Bytes().toHex(), QByteArrayLiteral("000000000100000002000000030000000400000005000000"));
  order.SetPosition(0);
  doc.RestoreGlyphOrderFromStream(order);
  // Restoring the order fills in the reorder index of each glyph; here the stored order equals the
  // present one, so glyph 5 gets 5.
  EXPECT_EQ(doc.Items(5)->GlyphReorderIndex(), 5);

  TMemoryStream characters;
  doc.SaveCharactersToStream(characters);
  doc.BeginUpdate();
  characters.SetPosition(0);
  doc.LoadChararactersFromStream(characters);
  doc.EndUpdate();
  EXPECT_EQ(SortedCharacters(doc), QStringLiteral("20>space 41>A 42>B 43>C 44>D a0>space"));
  // Six characters need more than ten bytes, so the loader runs out of data partway.
  TMemoryStream truncated(characters.Bytes().left(10));
  doc.BeginUpdate();
  EXPECT_THROW(doc.LoadChararactersUndo(truncated), EQuillmarkProjectException);
  doc.EndUpdate();
}

TEST_F(UndoStreams, PalettesInBothForms) {
  doc.BeginUpdate();
  doc.AddDefaultPalette();
  doc.EndUpdate();
  TMemoryStream current;
  doc.SavePalettesToStream(current);
  // Clearing the palettes makes sure that the 19 entries found below come from the stream.
  doc.Palettes().Clear();
  current.SetPosition(0);
  // The second argument picks the stored form: 2 for the one just saved, 1 for the older one
  // below.
  doc.LoadPalettesFromStream(current, 2);
  ASSERT_EQ(doc.Palettes().Count(), 1);
  EXPECT_EQ(doc.Palettes().Items(0)->Count(), 19);
  EXPECT_EQ(doc.ColorPaletteIndex(), 0);
  // Loading also selects a palette and an entry. The chosen entry is the one closest to opaque
  // blue, not simply the first.
  EXPECT_EQ(doc.ColorPaletteEntryIndex(), doc.Palettes().Items(0)->FindClosestColor(0xFF0000FFu));

  // The older form: big-endian, system colours for the two defaults.
  TMemoryStream older;
  // One palette with two entries: first the two default colours, then the entries themselves.
  WriteUInt16BE(older, 1);
  WriteUInt16BE(older, 2);
  // A system colour keeps red in its lowest byte, whereas palette colours have alpha in the
  // highest byte and red next. 0x000000FF therefore has to become 0xFFFF0000, with its channels
  // swapped and full alpha added.
  WriteInt32BE(older, 0x000000FF);  // red as a system colour
  WriteInt32BE(older, 0x00FFFFFF);
  WriteUInt32BE(older, 0xFF00FF00u);
  WriteUInt32BE(older, 0xFF0000FFu);
  older.SetPosition(0);
  doc.LoadPalettesFromStream(older, 1);
  ASSERT_EQ(doc.Palettes().Count(), 1);
  EXPECT_EQ(doc.Palettes().Items(0)->Count(), 2);
  EXPECT_EQ(doc.Palettes().Items(0)->ForegroundColor(), 0xFFFF0000u);
  // The entries are green and blue, and the second one matches opaque blue exactly.
  EXPECT_EQ(doc.ColorPaletteEntryIndex(), 1);
}

TEST_F(UndoStreams, ColourLayersAndSvgOfAllGlyphs) {
  doc.BeginUpdate();
  doc.AddDefaultPalette();
  doc.AddColorLayer(Glyph("A")->GlyphIndex(), Glyph("B")->GlyphIndex(), 4);
  Glyph("C")->ColorSVGDocument().SetBytes(QByteArrayLiteral("<svg/>"));
  doc.EndUpdate();
  TMemoryStream colours, svg;
  doc.SaveGlyphColorToStream(colours);
  doc.SaveGlyphColorSVGToStream(svg);
  doc.BeginUpdate();
  // Both kinds of colour data are removed before loading, so neither check below can pass on
  // leftovers.
  doc.ClearColorGlyphs();
  Glyph("C")->ColorSVGDocument().Clear();
  colours.SetPosition(0);
  svg.SetPosition(0);
  doc.LoadGlyphColorFromStream(colours, doc.Count());
  doc.LoadGlyphColorSVGFromStream(svg, doc.Count());
  EXPECT_THROW(doc.LoadGlyphColorFromStream(colours, doc.Count() + 1), Exception);
  doc.EndUpdate();
  ASSERT_EQ(Glyph("A")->ColorGlyphs().Count(), 1);
  // The layer refers to the glyph object of this document, found again by the loader, and not to a
  // copy.
  EXPECT_EQ(Glyph("A")->ColorGlyphs().Items(0).fGlyph, Glyph("B"));
  EXPECT_EQ(Glyph("C")->ColorSVGDocument().Bytes(), QByteArrayLiteral("<svg/>"));
}

// ---- the glyph-data record ------------------------------------------------------------------

TEST_F(UndoStreams, PastingAGlyphWithEachCharacterMode) {
  // The pasted record carries U+0041 and U+00C0; the target is "C" (U+0043).
  TFontContainer source;
  source.Init(false, 0);
  source.BeginUpdate();
  TGlyphContainer* pasted = source.AddGlyph();
  pasted->SetName(QStringLiteral("A"));
  pasted->SetGlyphNote(QStringLiteral("pasted"));
  source.AddCharacter(0x41, pasted->GlyphIndex());
  // U+0041 already belongs to A in the target document and U+00C0 to no glyph there, so the modes
  // can differ in how they treat a taken and a free code point.
  source.AddCharacter(0xC0, pasted->GlyphIndex());
  source.EndUpdate();
  TMemoryStream record;
  pasted->SaveGlyphDataToStream(record);

  // Keep retains U+0043 and gains only the free U+00C0, leaving U+0041 with A. Overrule gives up
  // U+0043 and takes both pasted characters, also from A. Add takes both and retains U+0043. None
  // changes no characters.
  const struct {
    TCharacterPropertyFlag mode;
    const char* characters;
  } cases[] = {
      {TCharacterPropertyFlag::cpfKeep, "20>space 41>A 42>B 43>C 44>D a0>space c0>C"},
      {TCharacterPropertyFlag::cpfOverrule, "20>space 41>C 42>B 44>D a0>space c0>C"},
      {TCharacterPropertyFlag::cpfAdd, "20>space 41>C 42>B 43>C 44>D a0>space c0>C"},
      {TCharacterPropertyFlag::cpfNone, "20>space 41>A 42>B 43>C 44>D a0>space"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.mode));
    // The modes move characters between glyphs, so each case needs the document as the fixture
    // first built it. Clearing it and calling SetUp by hand does that within one test.
    TearDown();
    doc.BeginUpdate();
    doc.ClearAll();
    doc.EndUpdate();
    SetUp();
    // The same record serves all four cases and must be rewound before each of them.
    record.SetPosition(0);
    doc.BeginUpdate();
    Glyph("C")->LoadGlyphDataFromStream(record, {TGlyphPropertyFlag::gpfName}, {}, c.mode);
    doc.EndUpdate();
    EXPECT_EQ(record.Position(), record.Size());
    // Only the name came along, made unique with a three-digit number.
    TGlyphContainer* target = doc.Items(4);
    EXPECT_EQ(target->Name(), QStringLiteral("A.001"));
    EXPECT_EQ(target->GlyphNote(), QString());
    // Read "C" as the name the glyph had.
    QString text = SortedCharacters(doc);
    // The text is sorted by code point before this replacement, so changing the name does not
    // disturb the order.
    text.replace(target->Name(), QStringLiteral("C"));
    EXPECT_EQ(text, QString::fromLatin1(c.characters));
  }
}

// A pasted name that another glyph has takes the first free three-digit
// number, counting on from a number the name already ends in.
TEST_F(UndoStreams, APastedNameIsMadeUnique) {
  doc.BeginUpdate();
  // This makes both "B" and "B.001" taken, so pasting "B.001" has to count on to "B.002".
  Glyph("D")->SetName(QStringLiteral("B.001"));
  doc.EndUpdate();
  TGlyphContainer* target = Glyph("C");
  const struct {
    const char* pasted;
    QString name;
  } cases[] = {
      {"Z", QStringLiteral("Z")},
      {"C", QStringLiteral("C")},  // the target's own name
      {"A", QStringLiteral("A.001")},
      {"B.001", QStringLiteral("B.002")},
      {"", QString()},  // no name stays no name
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pasted);
    TFontContainer source;
    source.Init(false, 0);
    source.BeginUpdate();
    TGlyphContainer* pasted = source.AddGlyph();
    pasted->SetName(QString::fromLatin1(c.pasted));
    source.EndUpdate();
    TMemoryStream record;
    pasted->SaveGlyphDataToStream(record);
    record.SetPosition(0);
    doc.BeginUpdate();
    // Every case must start from the name "C"; otherwise the name from the previous paste would
    // remain, and the case for the target's own name would test something else.
    target->SetName(QStringLiteral("C"));
    target->LoadGlyphDataFromStream(record, {TGlyphPropertyFlag::gpfName}, {}, TCharacterPropertyFlag::cpfNone);
    doc.EndUpdate();
    EXPECT_EQ(target->Name(), c.name);
  }
}

TEST_F(UndoStreams, BackgroundAnchorChunks) {
  doc.BeginUpdate();
  TFontMaster* second = doc.FontMasters().AddMaster();
  TGlyphContainer* a = Glyph("A");
  // Gives A a second layer, for the new master, so that the chunk has two entries.
  a->Layers().ForceMaster(second, false);
  // Only the first layer's background is asked for. The second layer stays without one, so the
  // chunk holds one entry of each kind.
  TVarAnchorSetList* anchors = a->Layers().DefaultMaster()->Background()->GetAnchors();
  ASSERT_NE(anchors, nullptr);
  doc.EndUpdate();
  TMemoryStream chunk;
  a->SaveBackgroundAnchorsToUndoStream(chunk);
  // Count 2; an empty list for the first background; 0 for the missing second.
  EXPECT_EQ(chunk.Bytes().left(4).toHex(), QByteArrayLiteral("02000000"));
  EXPECT_EQ(chunk.Bytes().right(4).toHex(), QByteArrayLiteral("00000000"));
  doc.BeginUpdate();
  chunk.SetPosition(0);
  a->LoadBackgroundAnchorsFromUndoStream(chunk);
  doc.EndUpdate();
  EXPECT_EQ(chunk.Position(), chunk.Size());
  // A stored 0 must not bring a background into being. BackgroundIfExists is used because it can
  // report a missing one.
  EXPECT_EQ(a->Layers().FindByMaster(second)->BackgroundIfExists(), nullptr);

  // More entries than layers: read to the end.
  TMemoryStream longer;
  // A has only two layers, so the last two entries belong to none. They must still be consumed, or
  // whatever follows in an undo stream would be read from the wrong place.
  WriteUInt32(longer, 4);
  for (int i = 0; i < 4; ++i) WriteUInt32(longer, 0);
  longer.SetPosition(0);
  doc.BeginUpdate();
  a->LoadBackgroundAnchorsFromUndoStream(longer);
  doc.EndUpdate();
  EXPECT_EQ(longer.Position(), longer.Size());
}

// ---- reference artwork ----------------------------------------------------------------------

TEST(ReferenceArtwork, StreamFormAndOrder) {
  TReferenceArtworkItem item;
  TMemoryStream bytes;
  // The parts add up to 70 bytes. The 48 are the first two matrix rows, six doubles of 8 bytes
  // each.
  item.SaveToProjectStream(bytes);
  // Empty name, PNG, identity rows, opacity 1, visible, no image.
  EXPECT_EQ(bytes.Size(), 2 + 1 + 48 + 8 + 3 + 4 + 4);
  EXPECT_EQ(bytes.Bytes().left(3).toHex(), QByteArrayLiteral("000000"));
  EXPECT_EQ(bytes.Bytes().right(4).toHex(), QByteArrayLiteral("00000000"));

  TReferenceArtworkItems items;
  for (const char* name : {"A", "B", "C", "D"}) {
    auto added = std::make_unique<TReferenceArtworkItem>();
    added->SetName(QString::fromLatin1(name));
    // The list takes ownership of the item, so the pointer is empty after this call.
    items.Add(std::move(added));
  }
  auto names = [&items] {
    QString result;
    for (int i = 0; i < items.Count(); ++i) result += items.Items(i)->Name();
    return result;
  };
  // Moves the item at 0 so that it ends up at index 2: ABCD becomes BCAD.
  items.ChangeOrder(0, 2);
  EXPECT_EQ(names(), QStringLiteral("BCAD"));
  items.ChangeOrder(1, 1);
  // The last valid index is 3, so a target of 4 is ignored and not clamped; moving an item onto
  // itself changes nothing either.
  items.ChangeOrder(0, 4);
  EXPECT_EQ(names(), QStringLiteral("BCAD"));

  // A master position beyond the list loads without master; the third
  // matrix row is always 0 0 1.
  TVariationAxes axes;
  TFontMasters masters(axes);
  // The default is the only master, so the position 7 written below matches none.
  masters.AddDefault();
  TMemoryStream list;
  // One item follows, and in front of it stands the position of its master.
  WriteUInt32(list, 1);
  WriteInt32(list, 7);
  TReferenceArtworkItem placed;
  TCM m = placed.Matrix();
  // Element 2 closes the first row and is stored. Element 8 closes the third row, which is not
  // part of the 48 matrix bytes, so its 5 is lost on saving.
  m[2] = 40;
  m[8] = 5;
  placed.SetMatrix(m);
  placed.SaveToProjectStream(list);
  list.SetPosition(0);
  // Loading replaces the four items from above, hence the count of 1.
  items.LoadFromProjectStream(list, 24, masters);
  ASSERT_EQ(items.Count(), 1);
  EXPECT_EQ(items.Items(0)->MasterRef(), nullptr);
  EXPECT_DOUBLE_EQ(items.Items(0)->Matrix()[2], 40);
  EXPECT_DOUBLE_EQ(items.Items(0)->Matrix()[8], 1);

  // An image size beyond the bytes left fails before allocating.
  QByteArray damaged = bytes.Bytes();
  // The stream ends with the image size in little-endian order, so its last byte is the highest
  // one. The size becomes 0x7F000000, over two billion bytes, with none of them present.
  damaged[damaged.size() - 1] = char(0x7F);
  TMemoryStream damagedStream(damaged);
  TReferenceArtworkItem reader;
  EXPECT_THROW(reader.LoadFromProjectStream(damagedStream, 24), Exception);
}

TEST_F(UndoStreams, TheInstanceRecordCarriesALayerToAnotherMaster) {
  doc.BeginUpdate();
  TFontMaster* second = doc.FontMasters().AddMaster();
  TGlyphContainer* a = Glyph("A");
  auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
  for (auto [x, y] : {std::pair{0, 0}, {0, 700}, {500, 700}}) contour->AddNewPoint(x, y, true);
  a->MainOutline()->Elements().AddPath(std::move(contour));
  doc.EndUpdate();
  TMemoryStream record;
  // The record is taken from A, whose contour lies in the default master's layer.
  a->SaveInstanceToUniversalStream(record, nullptr);
  record.SetPosition(0);
  doc.BeginUpdate();
  TGlyphContainer* b = Glyph("B");
  // The second master names the layer to fill in the target, independent of the master the record
  // was saved from.
  b->LoadInstanceFromUniversalStream(record, second, true, 1.0,
                                     {TGlyphPropertyFlag::gpOutline, TGlyphPropertyFlag::gpAnchors}, {});
  doc.EndUpdate();
  ASSERT_NE(b->Layers().FindByMaster(second), nullptr);
  EXPECT_EQ(b->Layers().FindByMaster(second)->Outline().Elements().Count(), 1);
  // The default layer of B must stay empty, which shows that the outline went to the second
  // master's layer alone.
  EXPECT_EQ(b->MainOutline()->Elements().Count(), 0);

  // Offsets that leave the record are refused before anything is read.
  QByteArray damaged = record.Bytes();
  // Read as a little-endian 32-bit number, the first field now exceeds two billion, far beyond the
  // end of the record.
  damaged[3] = char(0x7F);
  TMemoryStream damagedRecord(damaged);
  doc.BeginUpdate();
  EXPECT_THROW(b->LoadInstanceFromUniversalStream(damagedRecord, second, true, 1.0, {TGlyphPropertyFlag::gpOutline}, {}),
               EQuillmarkProjectException);
  doc.EndUpdate();
}

TEST_F(UndoStreams, SmartCoordinatesAreCountedPerComponent) {
  doc.BeginUpdate();
  TGlyphContainer* a = Glyph("A");
  TOutlineElements& elements = a->MainOutline()->Elements();
  for (const char* name : {"B", "C", "D"}) {
    TOutlineComponent* member = elements.AddComponent();
    member->Component().SetGlyphAndIndex(Glyph(name));
    // The middle component gets no coordinates. It is left out of the stream but still counts as
    // an element, so the stored element indexes are 0 and 2.
    if (name[0] != 'C') member->Component().SetSmartCoordinates(TVarCoordinates{0.5f, 2.0f});
  }
  doc.EndUpdate();
  TMemoryStream smart;
  // After a 4-byte count, each entry has three 32-bit numbers, for layer, element and number of
  // coordinates, and then two floats. That makes 4 + 2 * 20 = 44 bytes.
  a->SaveSmartCoordinatesToStream(smart);
  // Two entries: layer 0, elements 0 and 2, two floats each.
  EXPECT_EQ(smart.Size(), 4 + 2 * (4 + 4 + 4 + 8));
  EXPECT_EQ(smart.Bytes().left(4).toHex(), QByteArrayLiteral("02000000"));
  smart.SetPosition(0);
  a->LoadSmartCoordinatesFromStream(smart);
  // The coordinates are loaded back into the same glyph, and the loader must use up both entries
  // completely.
  EXPECT_EQ(smart.Position(), smart.Size());
}
