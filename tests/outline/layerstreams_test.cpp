// The stream forms of a glyph's layers: byte layouts, version branches,
// round trips over the real outlines, and damaged streams.
#include <gtest/gtest.h>

#include <functional>

#include "fontdata/fontdata.streams.h"
#include "foundation/applicationsettings.h"
#include "foundation/classes.streams.h"
#include "layout/featureset.h"
#include "outline/glyphanchors.h"
#include "outline/layertesthelpers.h"
#include "outline/outlineencodings.h"
#include "support/testsupport.h"

using namespace qm;
using namespace qmtest;

namespace {

// Gives each stream form as plain bytes, so tests can compare two writes, cut a stream short or
// patch a single field before reading it back.
QByteArray Saved(const std::function<void(TStream&)>& aWrite) {
  TMemoryStream s;
  aWrite(s);
  return s.Bytes();
}

// The position goes back to 0 so that a reader starts at the first byte. Afterwards a test can
// compare Position with Size to see whether the reader consumed exactly what the writer produced.
TMemoryStream StreamOf(const QByteArray& aBytes) {
  TMemoryStream s;
  s.SetBytes(aBytes);
  s.SetPosition(0);
  return s;
}

// Reads a little-endian 32-bit value by starting at the highest byte and shifting down: bytes 18
// 00 00 00 (hex) give 24. The cast to uint8_t keeps a byte such as 0xFF from being sign-extended
// into the upper bits. The caller must make sure that aOffset + 3 lies inside the array.
uint32_t UInt32At(const QByteArray& aBytes, int aOffset) {
  uint32_t v = 0;
  for (int b = 3; b >= 0; --b) v = (v << 8) | uint8_t(aBytes[aOffset + b]);
  return v;
}

// aIndex counts helpers only, not layers: n++ stands behind the kind test, so a master or smart
// layer never advances it. The kind test also makes the static_cast valid. With too few helpers
// the result is null.
TGlyphLayerDesignHelper* Helper(TGlyphLayers& aLayers, int aIndex = 0) {
  int n = 0;
  for (const auto& l : aLayers)
    if (l->LayerKind() == TGlyphLayerKind::glkHelper && n++ == aIndex)
      return static_cast<TGlyphLayerDesignHelper*>(l.get());
  return nullptr;
}

// Returns the first smart layer, or null if there is none. The pointer stays owned by the layer
// list, so it must not be used after a load that replaces the layers.
TGlyphLayerSmart* Smart(TGlyphLayers& aLayers) {
  for (const auto& l : aLayers)
    if (l->LayerKind() == TGlyphLayerKind::glkSmart) return static_cast<TGlyphLayerSmart*>(l.get());
  return nullptr;
}

// Each comparison adds 0 or 1, so the sum is the number of layers of that kind.
int CountKind(const TGlyphLayers& aLayers, TGlyphLayerKind aKind) {
  int n = 0;
  for (const auto& l : aLayers) n += l->LayerKind() == aKind;
  return n;
}

// Layer edits tell the glyph, which the document accepts only inside an
// update bracket.
using qmtest::TUpdate;

// The fixture's axis has no range, so all its masters stand at one place; a
// weight axis puts master i at 400 + 500 i, where the streams find it.
void GiveWeightAxis(TLayerFont& aFont) {
  TVariationAxis* axis = aFont.Font.VariationAxes().Items(0);
  // The tag has to be in place before the ids are rebuilt below, and both fonts of a cross-font
  // test go through the same steps, so their locations can be compared.
  axis->InitByTag("wght");
  axis->minValue = 400;
  axis->defaultValue = 400;
  axis->maxValue = 900;
  aFont.Font.VariationAxes().RebuildIds();
  // Master 0 lands on 400 and master 1 on 900, the two ends of the axis. A third master would get
  // 1400, outside the range, so this helper fits fonts of at most two masters.
  for (int i = 0; i < aFont.Font.FontMasters().Count(); ++i)
    aFont.Master(i)->SetCoordinates(TVarCoordinates{float(400 + 500 * i)});
}

// Path decorations refer to a node by this id rather than by its position. The element must be a
// path that has the given point; a component in its place does not fit here.
int64_t NodeOf(TBaseGlyphLayer& aLayer, int aElement, int aPoint) {
  return aLayer.Outline().Elements().Items(aElement)->AsPath()->Contour()[aPoint]->NodeId();
}

// A font of two masters with glyphs "base" and "acute"; "base" gets two
// master layers (the first with a background and decorations), a helper
// with its own anchors and a smart layer; its glyph anchors have a base set
// of class "top" on both masters.
struct TRichGlyph : TLayerFont {
  TGlyphContainer* Base;
  TGlyphContainer* Acute;
  TAnchorClass* Top;
  // As a member, the bracket opens after the TLayerFont base is built and before the constructor
  // body runs, so all edits in that body fall inside it. It is destroyed before the base, while
  // the font still exists.
  TUpdate Update{Font};

  // With aWithExtras false the glyph stops at two master layers and its glyph anchors: no
  // background, decorations, helper or smart layer. Tests that count layers or cut bytes off the
  // end of a section rely on this small form.
  explicit TRichGlyph(bool aWithExtras = true) : TLayerFont(1000, 2) {
    Acute = AddGlyph(QStringLiteral("acute"));
    // The two masters get different sizes, 50 x 80 and 70 x 90, so a bounding box tells which
    // master's outline was read.
    AddRect(Layer(Acute, 0)->Outline().Elements(), 0, 0, 50, 80);
    AddRect(Layer(Acute, 1)->Outline().Elements(), 0, 0, 70, 90);
    Base = AddGlyph(QStringLiteral("base"));
    TGlyphLayerMaster* m0 = Layer(Base, 0);
    TGlyphLayerMaster* m1 = Layer(Base, 1);
    AddRect(m0->Outline().Elements(), 10, 0, 400, 700);
    AddRect(m1->Outline().Elements(), 20, 0, 500, 720);
    m0->Metrics().InitAW(500);
    m1->Metrics().InitAW(600);
    Top = Font.FeatureSet().AnchorClasses().ForceClass(QStringLiteral("top"));
    TGlyphAnchors& anchors = Font.FeatureSet().Anchors();
    // The third argument is false for a base anchor and true for a mark. The coordinates differ
    // between the masters, so an anchor that ends up on the wrong master shows.
    Place(anchors.ForceAnchor(Base, Top, false, 0, Master(0)), 200, 710);
    Place(anchors.ForceAnchor(Base, Top, false, 0, Master(1)), 260, 730);
    if (!aWithExtras) return;
    m0->TagObject().SetTagIndex(1);
    TBackgroundLayer* bg = m0->Background();
    AddRect(bg->Outline().Elements(), 0, 0, 300, 300);
    // The rectangle has to exist first, because the decoration takes the id of one of its nodes.
    // The background uses point 2 and the master layer point 1, so mixing up the two lists would
    // show.
    bg->PathDecorations().Add()->NodeId = NodeOf(*bg, 0, 2);
    m0->PathDecorations().Add()->NodeId = NodeOf(*m0, 0, 1);
    // This reference to another glyph is what the pending deletion test looks for, and what the
    // duplicated outline must carry along.
    m0->PathDecorations().Items(0)->Glyph = Acute;
    TGlyphLayerDesignHelper* helper = Base->Layers().AddHelper(Master(1), QStringLiteral("abc"));
    helper->SetLayerLocked(true);
    helper->SetLayerOpacity(0.25);
    helper->SetExpanded(false);
    AddRect(helper->Outline().Elements(), 5, 5, 55, 55);
    // The helper's own anchor is a mark at index 1, while the glyph's anchors of the same class
    // are bases at index 0, so the two sources cannot be confused.
    Place(helper->GetAnchors()->ForceAnchorSet(Top, true)->AnchorsLayers().ForceMaster(Master(1))->Anchors().ForceAnchor(1), 7, 8);
    // The layer is built with its list as parent but is not yet in it. Everything is set through
    // the unique_ptr before the final move hands ownership to the list and leaves smart null.
    auto smart = std::make_unique<TGlyphLayerSmart>(&Base->Layers());
    smart->SetName(QStringLiteral("wide"));
    smart->SmartTuple().Add(0.5);
    smart->SmartTuple().Add(-1);
    AddRect(smart->Outline().Elements(), 0, 0, 900, 100);
    smart->GetAnchors()->ForceAnchorSet(&Font.FeatureSet().AnchorClasses().EntryExitClass(), false);
    Base->Layers().Add(std::move(smart));
  }

  // Coordinates are narrowed to 16 bits, so they must lie in -32768..32767. The anchor is
  // dereferenced without a check; the Force... calls above supply it.
  static void Place(TOTGPOSAnchor* a, int x, int y) {
    a->XCoord = int16_t(x);
    a->YCoord = int16_t(y);
  }
};

}  // namespace

// ---------------------------------------------------------------------------
// Section frames

TEST(LayerStreams, SectionsCountTheirKindsAndTheMasterSectionReadsMastersOnly) {
  TRichGlyph doc;
  TGlyphLayers& layers = doc.Base->Layers();
  // The same glyph is written through three writers. Each section opens with a count of its own
  // kind, so four layers appear as 2 masters, 1 helper and 1 smart layer.
  const QByteArray c = Saved([&](TStream& s) { layers.SaveToStreamQM14(s); });
  const QByteArray d = Saved([&](TStream& s) { layers.SaveAuxiliaryToStream(s); });
  const QByteArray e = Saved([&](TStream& s) { layers.SaveSmartToStream(s); });
  EXPECT_EQ(UInt32At(c, 0), 2u);
  EXPECT_EQ(UInt32At(d, 0), 1u);
  EXPECT_EQ(UInt32At(e, 0), 1u);
  // The helper's master index, then its name "abc" as UTF-16BE with a byte count.
  EXPECT_EQ(UInt32At(d, 4), 1u);
  // Two bytes of length and three letters of two bytes make the eight bytes compared. The length
  // is big-endian, 00 06, unlike the little-endian 32-bit fields in front of it.
  EXPECT_EQ(Hex(d.mid(8, 8)), Hex(Bytes({0x00, 0x06, 0x00, 0x61, 0x00, 0x62, 0x00, 0x63})));

  TGlyphContainer* copy = doc.AddGlyph(QStringLiteral("copy"));
  TMemoryStream cs = StreamOf(c);
  copy->Layers().LoadGlyphFromStreamQM14(cs, 24);
  // Ending exactly at the last byte shows that the reader takes every field the writer put there
  // and looks for none beyond them.
  EXPECT_EQ(cs.Position(), cs.Size());
  EXPECT_EQ(copy->Layers().Count(), 2);
  EXPECT_EQ(CountKind(copy->Layers(), TGlyphLayerKind::glkMaster), 2);
  // The layer is bound to the font's own master object, found through the index stored in the
  // record.
  EXPECT_EQ(copy->Layers()[1]->MasterRef(), doc.Master(1));
}

// Writes the source, reads it into a new glyph and writes that again. Equal bytes show that reader
// and writer agree on each field that is written. A value the writer leaves out would not be
// noticed, since both byte arrays would lack it.
TEST(LayerStreams, EveryFormRoundTripsByteIdentical) {
  TRichGlyph doc;
  TGlyphLayers& layers = doc.Base->Layers();
  // Both functions take the layers as a parameter, so the same writer runs on the source and on
  // the copy.
  struct TForm {
    const char* Name;
    std::function<void(TGlyphLayers&, TStream&)> Save;
    std::function<void(TGlyphLayers&, TStream&)> Load;
  };
  // The universal reader takes only the parts named by its flags. All parts the writer emits are
  // asked for here, as a part left out on reading would make the second write differ.
  const TGlyphPropertyFlags all{TGlyphPropertyFlag::gpNoteTagExport, TGlyphPropertyFlag::gpOutline,
                                TGlyphPropertyFlag::gpBackground,   TGlyphPropertyFlag::gpMetrics,
                                TGlyphPropertyFlag::gpExpressions,  TGlyphPropertyFlag::gpPathDecorations};
  const TMetricsPropertyFlags metrics{TMetricsPropertyFlag::mpLSB, TMetricsPropertyFlag::mpAW};
  // The last reader captures the flag sets by reference, which works because they live as long as
  // the list that uses them.
  const std::vector<TForm> forms = {
      {"C", [](TGlyphLayers& l, TStream& s) { l.SaveToStreamQM14(s); },
       [](TGlyphLayers& l, TStream& s) { l.LoadGlyphFromStreamQM14(s, 24); }},
      {"D", [](TGlyphLayers& l, TStream& s) { l.SaveAuxiliaryToStream(s); },
       [](TGlyphLayers& l, TStream& s) { l.LoadAuxiliaryFromStream(s, 24, 31); }},
      {"D'", [](TGlyphLayers& l, TStream& s) { l.SaveAuxiliaryToUniversalStream(s); },
       [](TGlyphLayers& l, TStream& s) { l.LoadAuxiliaryFromUniversalStream(s, 24, 31, 1.0); }},
      {"E", [](TGlyphLayers& l, TStream& s) { l.SaveSmartToStream(s); },
       [](TGlyphLayers& l, TStream& s) { l.LoadSmartFromStream(s, 24); }},
      {"E structure", [](TGlyphLayers& l, TStream& s) { l.SaveSmartStructureToStream(s); },
       [](TGlyphLayers& l, TStream& s) { l.LoadSmartStructureFromStream(s, 24); }},
      {"F", [](TGlyphLayers& l, TStream& s) { l.SaveCompleteToStream(s); },
       [](TGlyphLayers& l, TStream& s) { l.LoadCompleteFromStream(s); }},
      {"I", [](TGlyphLayers& l, TStream& s) { l.SaveToUniversalStream(s); },
       [&](TGlyphLayers& l, TStream& s) { l.LoadFromUniversalStream(s, true, 1.0, all, metrics); }},
  };
  for (const TForm& form : forms) {
    SCOPED_TRACE(form.Name);
    const QByteArray first = Saved([&](TStream& s) { form.Save(layers, s); });
    // Each form gets a glyph of its own, so nothing read by an earlier form can fill in for
    // something a later one fails to read.
    TGlyphContainer* copy = doc.AddGlyph(QStringLiteral("copy_%1").arg(QString::fromLatin1(form.Name)));
    TMemoryStream in = StreamOf(first);
    form.Load(copy->Layers(), in);
    const QByteArray second = Saved([&](TStream& s) { form.Save(copy->Layers(), s); });
    EXPECT_EQ(Hex(second), Hex(first));
  }
}

TEST(LayerStreams, LayerRecordReadsItsFieldsByVersion) {
  // Tag, an empty outline, for V >= 10 an empty background, metrics of
  // advance 321, for V >= 14 an empty decoration list: each reader ends at
  // its end, so the fields it skipped were not there to read.
  TLayerFont doc;
  TUpdate updatedoc{doc.Font};
  TGlyphContainer* g = doc.AddGlyph(QStringLiteral("a"));
  TGlyphLayerMaster* source = doc.Layer(g);
  source->Metrics().InitAW(321);
  // The expected records are assembled from the writers of the single parts. The test thus fixes
  // the order and presence of the parts, not the inner layout of each.
  const QByteArray tag = Saved([&](TStream& s) { source->TagObject().SaveToStream(s); });
  const QByteArray outline = Saved([&](TStream& s) { source->SaveOutlineToStream(s); });
  const QByteArray metrics = Saved([&](TStream& s) { source->Metrics().SaveToStreamQM14(s); });
  // An empty decoration list is nothing but its 32-bit count of zero.
  const QByteArray noDecorations = Bytes({0, 0, 0, 0});
  struct TCase {
    int Version;
    QByteArray Bytes;
  };
  // The versions stand on either side of the branches: 9 has no background, 13 has one but no
  // decorations, 14 has both, and 24 has the same layout as 14. The second outline stands for the
  // empty background, whose bytes are the same.
  const std::vector<TCase> cases = {
      {9, tag + outline + metrics},
      {13, tag + outline + outline + metrics},
      {14, tag + outline + outline + metrics + noDecorations},
      {24, tag + outline + outline + metrics + noDecorations},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Version);
    TGlyphContainer* target = doc.AddGlyph(QStringLiteral("t%1").arg(c.Version));
    TGlyphLayerMaster* layer = doc.Layer(target);
    TMemoryStream in = StreamOf(c.Bytes);
    layer->LoadFromStreamQM14(in, c.Version);
    EXPECT_EQ(in.Position(), in.Size());
    EXPECT_EQ(layer->Metrics().ValueAW(), 321);
    // An empty background in the stream must not create a background object, otherwise merely
    // loading a layer would change what BackgroundIfExists reports.
    EXPECT_EQ(layer->BackgroundIfExists(), nullptr);
  }
  // The current writer gives exactly the V = 24 bytes, creating no background.
  EXPECT_EQ(Hex(Saved([&](TStream& s) { source->SaveToStreamQM14(s); })), Hex(cases.back().Bytes));
  // Writing goes through the same rule from the other side: the source still has no background
  // after its empty one has been written.
  EXPECT_EQ(source->BackgroundIfExists(), nullptr);
}

TEST(LayerStreams, HelperSectionReadsBackgroundAnchorsFromContainerVersion23) {
  // Without the extras the helper added below is the only one, so its record is the last thing in
  // the section and its last field ends the stream.
  TRichGlyph doc(false);
  TGlyphLayerDesignHelper* helper = doc.Base->Layers().AddHelper(doc.Master(0), QStringLiteral("h"));
  helper->SetExpanded(false);
  const QByteArray d23 = Saved([&](TStream& s) { doc.Base->Layers().SaveAuxiliaryToStream(s); });
  // The last four bytes are the empty background anchor list.
  ASSERT_EQ(Hex(d23.right(4)), Hex(Bytes({0, 0, 0, 0})));
  // Removing the four trailing bytes produces the layout of container version 22, in which the
  // background anchor list is absent. This works only while the section holds a single helper.
  const QByteArray d22 = d23.left(d23.size() - 4);
  struct TCase {
    int Container;
    QByteArray Bytes;
  };
  for (const TCase& c : {TCase{22, d22}, TCase{23, d23}}) {
    SCOPED_TRACE(c.Container);
    TGlyphContainer* copy = doc.AddGlyph(QStringLiteral("c%1").arg(c.Container));
    TMemoryStream in = StreamOf(c.Bytes);
    // Two versions go in: 24 governs the layer data and stays fixed, while the container version
    // decides whether the background anchors are read.
    copy->Layers().LoadAuxiliaryFromStream(in, 24, c.Container);
    EXPECT_EQ(in.Position(), in.Size());
    TGlyphLayerDesignHelper* read = Helper(copy->Layers());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Name(), QStringLiteral("h"));
    // The helper was collapsed before the write, yet both reads give an expanded one although they
    // consume the whole stream. The expanded state is not restored through this section at these
    // container versions.
    EXPECT_TRUE(read->Expanded());
    EXPECT_EQ(read->MasterRef(), doc.Master(0));
    EXPECT_EQ(read->BackgroundIfExists(), nullptr);
  }
}

TEST(LayerStreams, HelperAndSmartMastersOutsideTheListReadAsNone) {
  TRichGlyph doc;
  TGlyphLayers& layers = doc.Base->Layers();
  // Taking the master away makes the round trip lossy on purpose: the stream has no separate value
  // for "no master".
  Smart(layers)->SetMaster(nullptr);
  QByteArray e = Saved([&](TStream& s) { layers.SaveSmartToStream(s); });
  // Without master the index is written as 0 and reads back as the first master.
  EXPECT_EQ(UInt32At(e, 4), 0u);
  TGlyphContainer* copy = doc.AddGlyph(QStringLiteral("copy"));
  TMemoryStream in = StreamOf(e);
  copy->Layers().LoadSmartFromStream(in, 24);
  EXPECT_EQ(Smart(copy->Layers())->Master(), doc.Master(0));
  EXPECT_EQ(Smart(copy->Layers())->Name(), QStringLiteral("wide"));
  EXPECT_EQ(Smart(copy->Layers())->SmartTuple().Count(), 2);

  // Version 12 has no master field at all.
  TGlyphContainer* old = doc.AddGlyph(QStringLiteral("old"));
  // Keeps the count in bytes 0 to 3 and drops bytes 4 to 7, the master index of the single smart
  // layer. With more smart layers each record would need the same cut.
  QByteArray e12 = e.left(4) + e.mid(8);
  TMemoryStream in12 = StreamOf(e12);
  old->Layers().LoadSmartFromStream(in12, 12);
  // A reader that still expected the index would take the first bytes of the name for it and not
  // end at the end of the stream.
  EXPECT_EQ(in12.Position(), in12.Size());
  EXPECT_EQ(Smart(old->Layers())->Master(), nullptr);

  // A helper's index 7 of two masters gives a helper without master.
  QByteArray d = Saved([&](TStream& s) { layers.SaveAuxiliaryToStream(s); });
  // Byte 4 is the low byte of the helper's master index, so the patch turns 1 into 7 and leaves
  // the rest of the record as it was.
  d[4] = 7;
  TGlyphContainer* far = doc.AddGlyph(QStringLiteral("far"));
  TMemoryStream din = StreamOf(d);
  far->Layers().LoadAuxiliaryFromStream(din, 24, 31);
  // The helper is still read and kept; only its link to a master is lost. The master section, in
  // the next test, raises an error for the same kind of index.
  EXPECT_EQ(Helper(far->Layers())->MasterRef(), nullptr);
}

TEST(LayerStreams, MasterSectionRefusesAMasterIndexOutsideTheList) {
  TRichGlyph doc(false);
  QByteArray c = Saved([&](TStream& s) { doc.Base->Layers().SaveToStreamQM14(s); });
  // Byte 4 follows the count and is the low byte of the first record's master index. With two
  // masters 0 and 1 are valid, so 2 is the first value outside the list.
  c[4] = 2;
  TGlyphContainer* copy = doc.AddGlyph(QStringLiteral("copy"));
  TMemoryStream in = StreamOf(c);
  // The reader raises the list's own error instead of making a master layer without a master.
  EXPECT_THROW(copy->Layers().LoadGlyphFromStreamQM14(in, 24), EListError);
}

// ---------------------------------------------------------------------------
// Complete form and master deletion

TEST(LayerStreams, CompleteFormMovesByBlockLengths) {
  TRichGlyph doc;
  const QByteArray f = Saved([&](TStream& s) { doc.Base->Layers().SaveCompleteToStream(s); });
  // The form is a chain of blocks, each preceded by its 32-bit length. The second length therefore
  // stands at 4 + len1, and the data of block 2 four bytes further on.
  const uint32_t len1 = UInt32At(f, 0);
  const uint32_t len2 = UInt32At(f, 4 + int(len1));
  // Block 2 grows by junk its reader never looks at.
  const int block2 = 4 + int(len1) + 4;
  QByteArray grown = f.left(4 + int(len1));
  // Only the two low bytes of the new length are filled in, so block 2 with its five added bytes
  // must stay below 65536 bytes.
  QByteArray len = Bytes({int(len2 + 5) & 0xFF, int(len2 + 5) >> 8, 0, 0});
  // The junk goes in after the real data of block 2, and whatever follows the block is kept
  // unchanged. A reader that went on from where its parsing stopped, not from the block's end,
  // would take the 7F bytes for the next part.
  grown += len + f.mid(block2, int(len2)) + QByteArray(5, '\x7F') + f.mid(block2 + int(len2));
  TGlyphContainer* copy = doc.AddGlyph(QStringLiteral("copy"));
  TMemoryStream in = StreamOf(grown);
  copy->Layers().LoadCompleteFromStream(in);
  EXPECT_EQ(in.Position(), in.Size());
  EXPECT_EQ(CountKind(copy->Layers(), TGlyphLayerKind::glkMaster), 2);
  EXPECT_EQ(CountKind(copy->Layers(), TGlyphLayerKind::glkHelper), 1);
  ASSERT_NE(Smart(copy->Layers()), nullptr);
  EXPECT_EQ(Smart(copy->Layers())->Name(), QStringLiteral("wide"));
  // The copy is compared with the original form, not the grown one: the junk is skipped on reading
  // and does not come back on writing.
  EXPECT_EQ(Hex(Saved([&](TStream& s) { copy->Layers().SaveCompleteToStream(s); })), Hex(f));
}

TEST(LayerStreams, MasterDeletionFormPutsTheLayerBackAtItsPosition) {
  TRichGlyph doc(false);
  TGlyphLayers& layers = doc.Base->Layers();
  // The undo form holds only the layers of masters that are marked, so the mark has to be set
  // before the write. One of the two layers is written, as the count of 1 shows.
  doc.Master(1)->MarkForDeletion();
  const QByteArray g = Saved([&](TStream& s) { layers.SaveToUndoStreamMasters(s); });
  EXPECT_EQ(UInt32At(g, 0), 1u);
  EXPECT_EQ(UInt32At(g, 4), 1u);  // position
  EXPECT_EQ(UInt32At(g, 8), 1u);  // master index
  // Taken before the deletion, while both master layers are present, as the state that the undo
  // has to restore.
  const QByteArray before = Saved([&](TStream& s) { layers.SaveToStreamQM14(s); });
  layers.DeleteMaster(doc.Master(1));
  // The helper moves up into position 1, which the deleted layer has left. Reading must insert at
  // the stored position and push the helper to 2; appending would put the master layer last and
  // fail the checks below.
  layers.AddHelper(doc.Master(0), QStringLiteral("after"));
  TMemoryStream in = StreamOf(g);
  layers.LoadFromUndoStreamMasters(in);
  ASSERT_EQ(layers.Count(), 3);
  EXPECT_EQ(layers[1]->MasterRef(), doc.Master(1));
  EXPECT_EQ(layers[1]->LayerKind(), TGlyphLayerKind::glkMaster);
  EXPECT_EQ(layers[2]->LayerKind(), TGlyphLayerKind::glkHelper);
  EXPECT_EQ(Hex(Saved([&](TStream& s) { layers.SaveToStreamQM14(s); })), Hex(before));
}

// ---------------------------------------------------------------------------
// Universal forms

TEST(LayerStreams, UniversalRecordHeaderPointsAtItsParts) {
  TRichGlyph doc;
  struct TCase {
    const char* Name;
    bool Component;
    bool Background;
  };
  // Each case adds just one feature, so a change in the header can be traced to the component or
  // to the background.
  for (const TCase& c : {TCase{"plain", false, false}, TCase{"component", true, false}, TCase{"background", false, true}}) {
    SCOPED_TRACE(c.Name);
    TGlyphContainer* g = doc.AddGlyph(QStringLiteral("u_%1").arg(QString::fromLatin1(c.Name)));
    TGlyphLayerMaster* layer = doc.Layer(g);
    AddRect(layer->Outline().Elements(), 0, 0, 10, 10);
    if (c.Component) AddComponent(layer->Outline().Elements(), doc.Acute, 100, 0);
    if (c.Background) AddRect(layer->Background()->Outline().Elements(), 1, 1, 2, 2);
    const QByteArray h = Saved([&](TStream& s) { layer->SaveToUniversalStream(s); });
    // The header is six 32-bit offsets, 6 x 4 = 24 bytes, and its first field points right behind
    // it.
    EXPECT_EQ(UInt32At(h, 0), 24u);
    EXPECT_EQ(UInt32At(h, 4), 30u);  // after the six-byte tag record
    // Two equal neighbouring offsets mean that there is no separate part between them. The fields
    // at 4 and 8 part only when the outline has a component, those at 12 and 16 only when there is
    // a background.
    EXPECT_EQ(UInt32At(h, 4) == UInt32At(h, 8), !c.Component);
    EXPECT_EQ(UInt32At(h, 12) == UInt32At(h, 16), !c.Background);
    // Checked after the write: asking a layer without a background for its offsets must not create
    // one.
    EXPECT_EQ(layer->BackgroundIfExists() != nullptr, c.Background);
    // The last offset may equal the record's size, which is why this is not a strict comparison.
    EXPECT_LE(UInt32At(h, 20), uint32_t(h.size()));
  }
}

TEST(LayerStreams, UniversalRecordReadsTheDecomposedOutlineWhenAsked) {
  TRichGlyph doc;
  TGlyphContainer* g = doc.AddGlyph(QStringLiteral("composite"));
  AddComponent(doc.Layer(g)->Outline().Elements(), doc.Acute, 100, 0);
  const QByteArray h = Saved([&](TStream& s) { doc.Layer(g)->SaveToUniversalStream(s); });
  struct TCase {
    const char* Name;
    TGlyphPropertyFlags Flags;
    int Components, Paths;
  };
  // The same bytes are read three ways. The stream holds the outline both with its component and
  // decomposed, and the flags choose: one component, or the one rectangle of the component's glyph
  // as a path, or nothing.
  const std::vector<TCase> cases = {
      {"as is", {TGlyphPropertyFlag::gpOutline}, 1, 0},
      {"decomposed", {TGlyphPropertyFlag::gpOutline, TGlyphPropertyFlag::gpOutlineDecomposed}, 0, 1},
      {"no outline", {}, 0, 0},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TGlyphContainer* target = doc.AddGlyph(QStringLiteral("target_%1").arg(QString::fromLatin1(c.Name)));
    TMemoryStream in = StreamOf(h);
    doc.Layer(target)->LoadFromUniversalStream(in, true, 1.0, c.Flags, {});
    EXPECT_EQ(doc.Layer(target)->Outline().NumberOfComponentsElements(), c.Components);
    EXPECT_EQ(doc.Layer(target)->Outline().Elements().OutlineContours().Count(), c.Paths);
  }
  // The decomposed copy sits where the member placed it.
  TGlyphContainer* t = doc.AddGlyph(QStringLiteral("placed"));
  TMemoryStream in = StreamOf(h);
  doc.Layer(t)->LoadFromUniversalStream(in, true, 1.0,
                                        {TGlyphPropertyFlag::gpOutline, TGlyphPropertyFlag::gpOutlineDecomposed}, {});
  // The component's glyph is 50 x 80 on this master and was placed at 100, 0, so the decomposed
  // path spans 100 to 150 across and 0 to 80 up.
  EXPECT_TRUE(SameRect(doc.Layer(t)->Outline().BoundingBox(), TDoubleRect{100, 0, 150, 80}))
      << RectText(doc.Layer(t)->Outline().BoundingBox());
}

TEST(LayerStreams, UniversalLayersReplaceExactlyTheLayersNotRead) {
  TRichGlyph doc;
  const TGlyphPropertyFlags flags{TGlyphPropertyFlag::gpOutline};
  // The source has two master layers and nothing else, while the target starts with four layers.
  // The helper and the smart layer have no counterpart in the stream and must go.
  const QByteArray source = Saved([&](TStream& s) { doc.Acute->Layers().SaveToUniversalStream(s); });
  TGlyphLayers& layers = doc.Base->Layers();
  // A helper that still carries the mark from an earlier pass goes too.
  Helper(layers)->DoStateChange({TLayerState::lsCustom}, {});
  TMemoryStream in = StreamOf(source);
  layers.LoadFromUniversalStream(in, true, 1.0, flags, {});
  EXPECT_EQ(layers.Count(), 2);
  EXPECT_EQ(CountKind(layers, TGlyphLayerKind::glkMaster), 2);
  // The state serves as a mark during the load and must not remain on the surviving layers, where
  // a later load would find it.
  for (const auto& l : layers) EXPECT_FALSE(l->States().Contains(TLayerState::lsCustom));
  // The box is that of the source's second master, 70 x 90. The target's own outline there, 20 to
  // 500 wide, has been replaced and not added to.
  EXPECT_TRUE(SameRect(layers.FindByMaster(doc.Master(1))->Outline().BoundingBox(), TDoubleRect{0, 0, 70, 90}));
}

TEST(LayerStreams, UniversalLayersAtAnUnknownLocationAddAMaster) {
  TRichGlyph other;
  TLayerFont single;
  // Both fonts need the same axis. The source's masters then stand at 400 and 900, and the single
  // font has a master at 400 only, so 900 is the location it does not know.
  GiveWeightAxis(other);
  GiveWeightAxis(single);
  TUpdate updatesingle{single.Font};
  TGlyphContainer* g = single.AddGlyph(QStringLiteral("g"));
  const QByteArray source = Saved([&](TStream& s) { other.Base->Layers().SaveToUniversalStream(s); });
  TMemoryStream in = StreamOf(source);
  // The second argument is false where data comes from another font and true in the tests that
  // read within one font. The scale of 2 applies to the outlines read.
  g->Layers().LoadFromUniversalStream(in, false, 2.0, {TGlyphPropertyFlag::gpOutline}, {});
  EXPECT_EQ(single.Font.FontMasters().Count(), 2);
  ASSERT_EQ(g->Layers().MasterCount(), 2);
  TGlyphLayerMaster* bold = g->Layers().FindByMaster(single.Font.FontMasters().Items(1));
  ASSERT_NE(bold, nullptr);
  // The second master's rectangle 20, 0, 500, 720 comes out doubled as 40, 0, 1000, 1440.
  EXPECT_TRUE(SameRect(bold->Outline().BoundingBox(), TDoubleRect{40, 0, 1000, 1440}));
}

// ---------------------------------------------------------------------------
// Background and outline-only forms

TEST(LayerStreams, BackgroundFormCarriesOutlineAndOwnAnchors) {
  TRichGlyph doc;
  TGlyphLayerMaster* m0 = doc.Layer(doc.Base, 0);
  // Fills the background's own anchor list from the glyph's anchors, giving the one set that is
  // counted after the round trip.
  m0->CopyMainAnchorsToBackground(true);
  const QByteArray k = Saved([&](TStream& s) { m0->SaveBackgroundToStream(s); });
  EXPECT_EQ(k[0], '\1');
  TGlyphLayerMaster* m1 = doc.Layer(doc.Base, 1);
  // A layer without a background is written as the single byte 0; the 1 above announces that data
  // follows. Writing it must not create the background either.
  EXPECT_EQ(Hex(Saved([&](TStream& s) { m1->SaveBackgroundToStream(s); })), Hex(Bytes({0})));
  EXPECT_EQ(m1->BackgroundIfExists(), nullptr);

  TMemoryStream in = StreamOf(k);
  m1->LoadBackgroundFromStream(in);
  EXPECT_EQ(in.Position(), in.Size());
  ASSERT_NE(m1->BackgroundIfExists(), nullptr);
  EXPECT_TRUE(SameRect(m1->BackgroundIfExists()->Outline().BoundingBox(), TDoubleRect{0, 0, 300, 300}));
  EXPECT_EQ(m1->BackgroundIfExists()->GetAnchors()->Count(), 1);
  // Reading "absent" empties an existing background.
  TMemoryStream none = StreamOf(Bytes({0}));
  m1->LoadBackgroundFromStream(none);
  // The background object itself stays in existence and only loses its contents, so
  // BackgroundIfExists is still valid to dereference here.
  EXPECT_EQ(m1->BackgroundIfExists()->Outline().Elements().Count(), 0);
  EXPECT_EQ(m1->BackgroundIfExists()->GetAnchors()->Count(), 0);
}

TEST(LayerStreams, OutlineOnlyFormRestoresEveryLayer) {
  TRichGlyph doc;
  TGlyphLayers& layers = doc.Base->Layers();
  const QByteArray j = Saved([&](TStream& s) { layers.OutlinesSaveToStream(s); });
  // Every outline is moved away from its saved place first. Without this the final comparison
  // would also hold for a reader that changed nothing.
  for (const auto& l : layers) l->Outline().MoveOutline(5, 5);
  TMemoryStream in = StreamOf(j);
  layers.OutlinesLoadFromStream(in);
  EXPECT_EQ(in.Position(), in.Size());
  EXPECT_EQ(Hex(Saved([&](TStream& s) { layers.OutlinesSaveToStream(s); })), Hex(j));
}

TEST(LayerStreams, SwapWithBackgroundTradesOutlinesAndAnchors) {
  TRichGlyph doc;
  TGlyphLayerMaster* m0 = doc.Layer(doc.Base, 0);
  TBackgroundLayer* bg = m0->Background();
  // The background gets a mark anchor where the glyph has a base anchor of the same class, so
  // after the swap each side can be told by its kind as well as by its coordinates.
  TRichGlyph::Place(bg->GetAnchors()->ForceAnchorSet(doc.Top, true)->AnchorsLayers().ForceMaster(doc.Master(0))->Anchors().ForceAnchor(0), 1, 2);
  m0->SwapWithBackground();
  EXPECT_TRUE(SameRect(m0->Outline().BoundingBox(), TDoubleRect{0, 0, 300, 300}));
  // The same background pointer is used before and after: the swap trades the contents and leaves
  // the object in place.
  EXPECT_TRUE(SameRect(bg->Outline().BoundingBox(), TDoubleRect{10, 0, 400, 700}));
  TGlyphAnchors& anchors = doc.Font.FeatureSet().Anchors();
  // The glyph now has the background's mark anchor on master 0 ...
  TOTGPOSAnchor* mark = anchors.FindAnchor(doc.Base, doc.Top, true, 0, doc.Master(0));
  ASSERT_NE(mark, nullptr);
  EXPECT_EQ(mark->XCoord, 1);
  EXPECT_EQ(anchors.FindAnchor(doc.Base, doc.Top, false, 0, doc.Master(0)), nullptr);
  // ... master 1 keeps its own, and the background holds the old base anchor.
  EXPECT_NE(anchors.FindAnchor(doc.Base, doc.Top, false, 0, doc.Master(1)), nullptr);
  TVarAnchorSet* old = bg->GetAnchors()->FindAnchorSet(doc.Top, false);
  ASSERT_NE(old, nullptr);
  // The height 710 identifies this as the glyph's former base anchor of master 0; the one of
  // master 1 is at 730.
  EXPECT_EQ(old->FindAnchor(0, doc.Master(0))->YCoord, 710);
  EXPECT_EQ(bg->GetAnchors()->FindAnchorSet(doc.Top, true), nullptr);
}

// ---------------------------------------------------------------------------
// Real outlines and damaged streams

TEST(LayerStreams, RealOutlinesRoundTripInEveryForm) {
  TLayerFont doc(2048, 3);
  TUpdate updatedoc{doc.Font};
  TGlyphContainer* g = doc.AddGlyph(QStringLiteral("g"));
  TGlyphContainer* copy = doc.AddGlyph(QStringLiteral("copy"));
  const auto& glyphs = FixtureGlyphs();
  // An empty fixture list would let the loop below run zero times and the test pass without
  // checking anything.
  ASSERT_FALSE(glyphs.empty());
  const TGlyphPropertyFlags all{TGlyphPropertyFlag::gpOutline, TGlyphPropertyFlag::gpBackground,
                                TGlyphPropertyFlag::gpPathDecorations};
  for (size_t i = 0; i < glyphs.size(); ++i) {
    SCOPED_TRACE(glyphs[i].Name.toStdString());
    // The same source glyph serves for all fixtures, so the contours of the previous round must be
    // removed before new ones are added.
    g->Layers().Clear();
    for (int m = 0; m < 3; ++m) {
      TGlyphLayerMaster* layer = doc.Layer(g, m);
      // Each master gets a different fixture, wrapping at the end: for the last glyph, master 1
      // takes the first one. Outlines swapped between masters would therefore change the bytes.
      const TFixtureGlyph& source = glyphs[(i + size_t(m)) % glyphs.size()];
      for (const auto& points : source.Contours) layer->Outline().Elements().AddPath(MakeFixtureContour(points));
      // Only the middle master is decorated, and only if it has an element, since NodeOf needs a
      // first path and a fixture may have no contours.
      if (m == 1 && layer->Outline().Elements().Count() > 0)
        layer->PathDecorations().Add()->NodeId = NodeOf(*layer, 0, 0);
    }
    const std::vector<std::pair<std::function<void(TGlyphLayers&, TStream&)>, std::function<void(TGlyphLayers&, TStream&)>>>
        forms = {
            {[](TGlyphLayers& l, TStream& s) { l.SaveToStreamQM14(s); },
             [](TGlyphLayers& l, TStream& s) { l.LoadGlyphFromStreamQM14(s, 24); }},
            {[](TGlyphLayers& l, TStream& s) { l.SaveCompleteToStream(s); },
             [](TGlyphLayers& l, TStream& s) { l.LoadCompleteFromStream(s); }},
            {[](TGlyphLayers& l, TStream& s) { l.SaveToUniversalStream(s); },
             [&](TGlyphLayers& l, TStream& s) { l.LoadFromUniversalStream(s, true, 1.0, all, {}); }},
        };
    for (const auto& form : forms) {
      // Plain names: the lambdas below read them, and clang 14 cannot capture
      // a structured binding.
      const auto& save = form.first;
      const auto& load = form.second;
      const QByteArray first = Saved([&](TStream& s) { save(g->Layers(), s); });
      TMemoryStream in = StreamOf(first);
      // The copy is not cleared between forms or glyphs, so each read also has to replace whatever
      // the previous one left behind.
      load(copy->Layers(), in);
      ASSERT_EQ(Hex(Saved([&](TStream& s) { save(copy->Layers(), s); })), Hex(first));
    }
    // Layer 0 came from the fixture at i itself, so its box can be checked against the fixture's
    // own control box, independently of the stream code.
    EXPECT_TRUE(SameRect(copy->Layers()[0]->Outline().BoundingBox(), glyphs[i].ControlBox))
        << RectText(copy->Layers()[0]->Outline().BoundingBox());
  }
}

TEST(LayerStreams, DamagedStreamsRaiseAndNeverReadPastTheirEnd) {
  TRichGlyph doc;
  TGlyphLayers& layers = doc.Base->Layers();
  struct TForm {
    const char* Name;
    std::function<void(TStream&)> Save;
    std::function<void(TGlyphLayers&, TStream&)> Load;
  };
  std::vector<TForm> forms = {
      {"C", [&](TStream& s) { layers.SaveToStreamQM14(s); },
       [](TGlyphLayers& l, TStream& s) { l.LoadGlyphFromStreamQM14(s, 24); }},
      {"D", [&](TStream& s) { layers.SaveAuxiliaryToStream(s); },
       [](TGlyphLayers& l, TStream& s) { l.LoadAuxiliaryFromStream(s, 24, 31); }},
      {"E", [&](TStream& s) { layers.SaveSmartToStream(s); },
       [](TGlyphLayers& l, TStream& s) { l.LoadSmartFromStream(s, 24); }},
      {"F", [&](TStream& s) { layers.SaveCompleteToStream(s); },
       [](TGlyphLayers& l, TStream& s) { l.LoadCompleteFromStream(s); }},
      {"G", [&](TStream& s) {
         // The undo form would have no layer to write without a marked master. Nothing in this
         // test takes the mark back, so the forms after this one are written with it set.
         doc.Master(1)->MarkForDeletion();
         layers.SaveToUndoStreamMasters(s);
       },
       [](TGlyphLayers& l, TStream& s) { l.LoadFromUndoStreamMasters(s); }},
      {"I", [&](TStream& s) { layers.SaveToUniversalStream(s); },
       [](TGlyphLayers& l, TStream& s) {
         l.LoadFromUniversalStream(s, true, 1.0,
                                   {TGlyphPropertyFlag::gpOutline, TGlyphPropertyFlag::gpBackground,
                                    TGlyphPropertyFlag::gpMetrics, TGlyphPropertyFlag::gpPathDecorations},
                                   {});
       }},
  };
  TGlyphContainer* target = doc.AddGlyph(QStringLiteral("target"));
  // One layer's forms, read into the target's master layer.
  TGlyphLayerMaster* m0 = doc.Layer(doc.Base, 0);
  // Adapts a reader of one layer to the signature the loop calls. The layer is fetched anew on
  // each call because earlier loads may have replaced the target's layers. aRead is captured by
  // copy, as the argument is a temporary that is gone when the lambda finally runs.
  auto intoLayer = [&](const std::function<void(TGlyphLayerMaster&, TStream&)>& aRead) {
    return [&doc, aRead](TGlyphLayers& l, TStream& s) {
      aRead(*l.ForceMaster(doc.Master(0), false), s);
    };
  };
  forms.push_back({"A", [&](TStream& s) { m0->SaveToStreamQM14(s); },
                   intoLayer([](TGlyphLayerMaster& l, TStream& s) { l.LoadFromStreamQM14(s, 24); })});
  forms.push_back({"H", [&](TStream& s) { m0->SaveToUniversalStream(s); },
                   intoLayer([](TGlyphLayerMaster& l, TStream& s) {
                     l.LoadFromUniversalStream(s, true, 1.0,
                                               {TGlyphPropertyFlag::gpNoteTagExport, TGlyphPropertyFlag::gpOutline,
                                                TGlyphPropertyFlag::gpBackground, TGlyphPropertyFlag::gpMetrics,
                                                TGlyphPropertyFlag::gpPathDecorations},
                                               {});
                   })});
  forms.push_back({"K", [&](TStream& s) { m0->SaveBackgroundToStream(s); },
                   intoLayer([](TGlyphLayerMaster& l, TStream& s) { l.LoadBackgroundFromStream(s); })});
  for (const TForm& form : forms) {
    SCOPED_TRACE(form.Name);
    const QByteArray full = Saved(form.Save);
    // Every cut: the reader fails with an error of ours, never crashes.
    for (int cut = 0; cut < full.size(); ++cut) {
      // The cuts run from an empty stream to one byte short of the full record; the intact record
      // is left out, as other tests cover it.
      TMemoryStream in = StreamOf(full.left(cut));
      try {
        // The target is reused after failed reads, so each load also has to cope with layers that
        // an earlier one left half filled. An exception not derived from Exception is not caught
        // here and fails the test.
        form.Load(target->Layers(), in);
        // A cut inside a trailing part the reader need not look at may pass.
        EXPECT_LE(in.Position(), in.Size()) << cut;
      } catch (const Exception&) {
      }
    }
  }
  // Offsets beyond the record are refused with their place.
  QByteArray h = Saved([&](TStream& s) { doc.Layer(doc.Base, 0)->SaveToUniversalStream(s); });
  // Bytes 8 to 11 are the third offset of the header. Setting its two low bytes gives at least
  // 65535, far beyond this small record.
  h[8] = char(0xFF);
  h[9] = char(0xFF);
  TMemoryStream in = StreamOf(h);
  try {
    doc.Layer(target, 0)->LoadFromUniversalStream(in, true, 1.0, {TGlyphPropertyFlag::gpOutline}, {});
    // Reached only if the damaged offset was accepted without an error.
    FAIL() << "no error";
  } catch (const Exception& e) {
    // The message has to name the offending offset; counting from 1, the one at byte 8 is field 3.
    EXPECT_TRUE(e.Message().contains(QStringLiteral("field 3"))) << e.Message().toStdString();
  }
}

// ---------------------------------------------------------------------------
// The TrueType record of a layer

TEST(LayerStreams, GlyphRecordSetsTheOverlapFlagOnlyWhenAskedAndFound) {
  TLayerFont doc;
  TUpdate updatedoc{doc.Font};
  TGlyphContainer* g = doc.AddGlyph(QStringLiteral("x"));
  TGlyphLayerMaster* layer = doc.Layer(g);
  AddRect(layer->Outline().Elements(), 0, 0, 100, 100);
  // The two squares share the area from 50 to 100 in both directions, so there is a real overlap
  // to find.
  AddRect(layer->Outline().Elements(), 50, 50, 150, 150);
  const bool saved = AppSettings().FontExportCalcOverlap;
  struct TCase {
    bool Setting;
    bool Overlap;
  };
  // The outline is the same in both cases and only the setting changes: the overlap goes
  // unreported with the calculation off and is flagged with it on.
  for (const TCase& c : {TCase{false, false}, TCase{true, true}}) {
    AppSettings().FontExportCalcOverlap = c.Setting;
    const QByteArray record = Saved([&](TStream& s) { layer->SaveToStreamTTF(s, false); });
    // Header 10, two end points, instruction length: the first flag at 16.
    ASSERT_GT(record.size(), 16);
    // Bit 0x40 of a simple glyph's first point flag is the TrueType overlap bit. Two contours put
    // that flag at 10 + 2 x 2 + 2 = 16.
    EXPECT_EQ((uint8_t(record[16]) & 0x40) != 0, c.Overlap) << c.Setting;
  }
  AppSettings().FontExportCalcOverlap = saved;
}

TEST(LayerStreams, DuplicatedDefaultOutlineKeepsItsDecorationsOnTheCopiedNodes) {
  TRichGlyph doc;
  TGlyphLayerDesignHelper* helper = Helper(doc.Base->Layers());
  helper->DuplicateDefaultOutline_C111();
  // The helper had no decorations of its own, so this one comes from the first master's layer,
  // although the helper itself belongs to the second master.
  ASSERT_EQ(helper->PathDecorations().Count(), 1);
  TContour* contour = nullptr;
  int32_t element = -1, node = -1;
  // Resolve looks the node id up among the helper's own elements. It would fail if the copied
  // decoration still carried the id of the original node.
  ASSERT_TRUE(TPathDecorations::Resolve(helper->PathDecorations().Items(0), &helper->Outline().Elements(), contour,
                                        element, node));
  EXPECT_EQ(element, 0);
  // The decoration sat on point 1 of the first path in the source and must be on the same point of
  // the copy.
  EXPECT_EQ(node, 1);
  EXPECT_EQ(helper->PathDecorations().Items(0)->Glyph, doc.Acute);
}

TEST(LayerStreams, DecorationsOfGlyphsPendingDeletionAreFound) {
  TRichGlyph doc;
  EXPECT_FALSE(doc.Base->Layers().HasDecorationsMarkedForDeletion());
  // The first set holds the states to add and the second those to remove. The marked glyph is the
  // one that the master layer's decoration refers to, not the glyph being asked.
  doc.Acute->ChangeStates({TGlyphContainerState::gsDeletePending}, {});
  EXPECT_TRUE(doc.Base->Layers().HasDecorationsMarkedForDeletion());
  // The state is taken back so that the fixture is torn down without a pending deletion.
  doc.Acute->ChangeStates({}, {TGlyphContainerState::gsDeletePending});
}

// Another font names its masters otherwise: a paste finds the master at each
// location by it, as the anchors do, instead of adding a second master there.
TEST(LayerStreams, UniversalLayersTakeTheMasterAtTheirLocationWhateverItsName) {
  TRichGlyph source(false);
  TRichGlyph target(false);
  GiveWeightAxis(source);
  GiveWeightAxis(target);
  // Only the target's masters are renamed, so the names no longer match the source's while the
  // locations 400 and 900 still do.
  target.Master(0)->SetName(QStringLiteral("Light"));
  target.Master(1)->SetName(QStringLiteral("Black"));
  const QByteArray layers = Saved([&](TStream& s) { source.Base->Layers().SaveToUniversalStream(s); });
  // Anchors travel in a stream of their own, so the outline reader and the anchor reader each have
  // to find the right master independently.
  const QByteArray anchors =
      Saved([&](TStream& s) { source.Font.FeatureSet().Anchors().SaveToUniversalStream(s, source.Base); });
  TMemoryStream in = StreamOf(layers);
  target.Acute->Layers().LoadFromUniversalStream(in, false, 1.0, {TGlyphPropertyFlag::gpOutline}, {});
  TMemoryStream anchorsIn = StreamOf(anchors);
  TGlyphAnchors& glyphAnchors = target.Font.FeatureSet().Anchors();
  glyphAnchors.LoadFromUniversalStream(anchorsIn, target.Acute, 1.0);

  // Still two masters: both locations were recognised, and the target keeps its own names for
  // them.
  ASSERT_EQ(target.Font.FontMasters().Count(), 2);
  EXPECT_EQ(target.Master(1)->GetName(), QStringLiteral("Black"));
  ASSERT_EQ(target.Acute->Layers().MasterCount(), 2);
  TGlyphLayerMaster* black = target.Acute->Layers().FindByMaster(target.Master(1));
  ASSERT_NE(black, nullptr);
  // The box is that of the source's second master; the target glyph had 70 x 90 there before the
  // paste.
  EXPECT_TRUE(SameRect(black->Outline().BoundingBox(), TDoubleRect{20, 0, 500, 720}))
      << RectText(black->Outline().BoundingBox());
  // The outline and the anchors of one master land on the same master.
  const TOTGPOSAnchor* top = glyphAnchors.FindAnchor(target.Acute, target.Top, false, 0, target.Master(1));
  // The target had no anchors on this glyph, only on its own base glyph, so one found here was
  // brought by the stream. It is looked up by the target's own class object.
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->XCoord, 260);
  EXPECT_EQ(top->YCoord, 730);
}
