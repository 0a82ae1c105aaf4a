// Tags, glyph types, glyph properties and code points of glyphs and layers
// on the DejaVu Sans document, run through the font manager and replayed
// both ways.
#include <gtest/gtest.h>

#include "actions/fontactions.attributes.h"
#include "actiontestlayers.h"
#include "document/fontcontainer.h"

using namespace qm;
using namespace qmtest;

namespace {

// Applies tag, type, property and code point actions to named glyphs and reads back both the
// glyphs and the bytes of the undo step. A test selects its glyphs and, in most cases, limits the
// comparison to them with SnapshotGlyphs before the action runs. Run makes the round trip and then
// redoes a recorded step, so the checks that follow see the edited state, while GlyphRecord shows
// the values from before the edit. Tests that need the undone state first call the harness's
// RoundTrip themselves.
class AttributeActions : public ::testing::Test {
 protected:
  void SetUp() override {
    QString skip;
    // A skip raised in SetUp also keeps the test body from running, so no test works on a harness
    // without a document.
    if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  }
  TGlyphContainer* Named(const char* aName) {
    TGlyphContainer* glyph = h.Glyph(QString::fromLatin1(aName));
    EXPECT_NE(glyph, nullptr) << aName;
    return glyph;
  }
  // Looks the layer up on each call, so no reference to a layer is kept across a replay.
  static TTagObject& LayerTag(TGlyphContainer* aGlyph) { return aGlyph->Layers().DefaultMaster()->TagObject(); }
  // Index tags (-1: none) on the glyph and its master layer, in a bracket.
  void Tag(TGlyphContainer* aGlyph, int aGlyphTag, int aLayerTag) {
    h.Doc().BeginUpdate();
    aGlyph->TagObject().SetTagIndex(aGlyphTag);
    LayerTag(aGlyph).SetTagIndex(aLayerTag);
    h.Doc().EndUpdate();
  }
  TActionHarness::TRoundTrip Run(TActionBase& aAction) {
    const auto trip = h.RoundTrip(aAction);
    // The round trip ends with the edit undone. The redo puts it back for the caller's checks;
    // without a recorded step there is nothing to redo.
    if (trip.Recorded) h.Manager.PerformRedo();
    return trip;
  }
  // The record of the first glyph of a glyph-target step: after the header,
  // the three offsets, the selection and the include flag.
  QByteArray GlyphRecord() {
    const QByteArray step = h.LastUndoItem();
    // The Int32 at byte 14 of the step is the offset of the first glyph's part. That part opens
    // with the one-byte include flag, which the + 1 steps over.
    return step.mid(Int32At(step, 14) + 1);
  }
  TActionHarness h;
};

}  // namespace

TEST_F(AttributeActions, AnIndexTagTogglesOffOnlyWhenEveryGlyphHasIt) {
  struct Case {
    const char* Name;
    int SecondTag;
    int Expected;  // both glyphs' tag after the edit (-1: none)
  };
  // Glyph a holds tag 2 in both cases. With b at 2 as well the edit clears both to -1; with b at 1
  // it gives both tag 2 instead.
  for (const Case& c : {Case{"all have it", 2, -1}, Case{"one differs", 1, 2}}) {
    SCOPED_TRACE(c.Name);
    TGlyphContainer* a = Named("a");
    TGlyphContainer* b = Named("b");
    // Each case leaves its edit done, so the start values are set afresh. Both master layers get
    // tag 2, which lets the last check tell a cleared layer from one left as it was.
    Tag(a, 2, 2);
    Tag(b, c.SecondTag, 2);
    h.Select({a->GlyphIndex(), b->GlyphIndex()});
    h.SnapshotGlyphs({a->GlyphIndex(), b->GlyphIndex()});
    TActionTagChange action(&h.Doc(), TActionType::atTagChange, TSelectionTarget::stGlyphs);
    action.TagObject().SetTagIndex(2);
    action.Toggle = true;
    EXPECT_EQ(action.Name(), QStringLiteral("Set Glyph Tag Color"));
    EXPECT_TRUE(Run(action).Changed());
    for (TGlyphContainer* glyph : {a, b}) {
      EXPECT_EQ(glyph->TagObject().TagIndex(), c.Expected);
      // Clearing clears the master layers too; giving a tag leaves them.
      EXPECT_EQ(LayerTag(glyph).TagIndex(), c.Expected < 0 ? -1 : 2);
    }
  }
}

TEST_F(AttributeActions, ACustomColourTagIsGivenAndUndone) {
  TGlyphContainer* a = Named("a");
  h.Select({a->GlyphIndex()});
  h.SnapshotGlyphs({a->GlyphIndex()});
  TActionTagChange action(&h.Doc(), TActionType::atTagChange, TSelectionTarget::stGlyphs);
  // A colour in place of an index turns the tag into a custom one whose data is the colour value
  // itself.
  action.TagObject().SetTagColor(0xFF123456u);
  EXPECT_TRUE(Run(action).Changed());
  EXPECT_EQ(a->TagObject().TagType(), TTagType::ttCustom);
  EXPECT_EQ(a->TagObject().TagData(), 0xFF123456u);
  // UInt16 kind, 32-bit data: the glyph's, then its one master layer's.
  const QByteArray record = GlyphRecord();
  // Two tags of 2 + 4 bytes make the 12 bytes compared. They are all zero because neither the
  // glyph nor its layer had a tag before the edit.
  EXPECT_EQ(record.left(12).toHex(), QByteArray("000000000000000000000000"));
}

TEST_F(AttributeActions, ALayerNeverRepeatsItsGlyphsTag) {
  struct Case {
    int Tag, LayerAfter;
  };
  // The glyph has tag 3. Giving the layer 3 as well would repeat it, so the layer ends with none
  // (-1); 4 differs and is stored.
  for (const Case& c : {Case{3, -1}, Case{4, 4}}) {
    SCOPED_TRACE(c.Tag);
    TGlyphContainer* a = Named("a");
    // The layer starts at 1, so it changes in both cases: to -1 in the first and to 4 in the
    // second.
    Tag(a, 3, 1);
    h.Select({a->GlyphIndex()});
    h.SnapshotGlyphs({a->GlyphIndex()});
    TActionTagChange action(&h.Doc(), TActionType::atTagChange, TSelectionTarget::stActiveLayer);
    action.TagObject().SetTagIndex(c.Tag);
    EXPECT_EQ(action.Name(), QStringLiteral("Set Layer Tag Color"));
    EXPECT_TRUE(Run(action).Changed());
    EXPECT_EQ(LayerTag(a).TagIndex(), c.LayerAfter);
    EXPECT_EQ(a->TagObject().TagIndex(), 3);
  }
}

TEST_F(AttributeActions, GlyphTypeIsSetAndUndone) {
  TGlyphContainer* a = Named("a");
  h.Select({a->GlyphIndex()});
  h.SnapshotGlyphs({a->GlyphIndex()});
  const TGlyphOpenTypeType before = a->OTType();
  TActionGlyphTypeChange action(&h.Doc(), TActionType::atGlyphTypeChange, TSelectionTarget::stGlyphs);
  action.OpenTypeType = TGlyphOpenTypeType::gotMark;
  EXPECT_TRUE(Run(action).Changed());
  EXPECT_EQ(a->OTType(), TGlyphOpenTypeType::gotMark);
  // The record's first byte is the type from before the edit, the value the undo has to put back.
  EXPECT_EQ(uint8_t(GlyphRecord()[0]), uint8_t(before));
}

TEST_F(AttributeActions, GlyphPropertiesKeepTheirOldValueInTheRecord) {
  TGlyphContainer* a = Named("a");
  h.Select({a->GlyphIndex()});
  h.SnapshotGlyphs({a->GlyphIndex()});
  // The note and the name take their new value from the text, the component count takes it from
  // the number; the other field stays empty or 0.
  struct Case {
    TGlyphProperty Property;
    const char* Text;
    int Number;
    const char* Caption;
  };
  const Case cases[] = {
      {TGlyphProperty::gpNote, "round", 0, "Set Glyph Note"},
      {TGlyphProperty::gpName, "b", 0, "Set Glyph Name"},  // taken: made unique
      {TGlyphProperty::gpLigaCount, "", 3, "Set Glyph Property"},
  };
  // The cases share one glyph and each Run leaves its edit done, so the edits add up. The checks
  // after the loop see all three together.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Caption);
    TActionGlyphPropertyChange action(&h.Doc(), TActionType::atGlyphPropertyChange, TSelectionTarget::stGlyphs);
    action.GlyphProperty = c.Property;
    action.ValueStr = QString::fromLatin1(c.Text);
    action.ValueInt = c.Number;
    EXPECT_EQ(action.Name(), QString::fromLatin1(c.Caption));
    EXPECT_TRUE(Run(action).Changed());
    // The record starts with the number of the property as an Int32, which tells the three kinds
    // of step apart.
    EXPECT_EQ(Int32At(GlyphRecord(), 0), int32_t(c.Property));
  }
  EXPECT_EQ(a->GlyphNote(), QStringLiteral("round"));
  // Another glyph already holds "b", so the name given only begins with it.
  EXPECT_NE(a->Name(), QStringLiteral("b"));
  EXPECT_TRUE(a->Name().startsWith(QLatin1Char('b')));
  EXPECT_EQ(a->LigaCompCount(), 3);
  // One call takes back the three steps of the loop, which must bring back both the old name and
  // the empty note.
  h.Manager.PerformUndo(3);
  EXPECT_EQ(a->Name(), QStringLiteral("a"));
  EXPECT_TRUE(a->GlyphNote().isEmpty());
}

TEST_F(AttributeActions, CodePointsThroughThePropertyActionRecordOnlyTheNumber) {
  TGlyphContainer* a = Named("a");
  h.Select({a->GlyphIndex()});
  h.SnapshotGlyphs({a->GlyphIndex()});
  TActionGlyphPropertyChange action(&h.Doc(), TActionType::atGlyphPropertyChange, TSelectionTarget::stGlyphs);
  action.GlyphProperty = TGlyphProperty::gpCodePoints;
  action.ValueStr = QStringLiteral("U+0062");
  EXPECT_FALSE(Run(action).Changed());
  // GlyphRecord runs to the end of the step, so comparing it whole also shows that nothing follows
  // the four bytes of the property number.
  EXPECT_EQ(GlyphRecord(), Int32Bytes(int32_t(TGlyphProperty::gpCodePoints)));
  EXPECT_EQ(h.Doc().GlyphIndexByCodepoint('a'), a->GlyphIndex());
}

TEST_F(AttributeActions, ACodePointTakenFromAnotherGlyphGoesBackOnUndo) {
  TGlyphContainer* a = Named("A");
  TGlyphContainer* b = Named("B");
  TCharacterSelection add;
  // A has this code point already and must not get it twice: with U+0042 and U+E000 it ends with
  // three.
  add.Add('A');
  add.Add('B');
  add.Add(0xE000);
  TCharacterSelection taken;
  taken.Add('B');
  h.Select({a->GlyphIndex()});
  TActionGlyphCodePointsChange action(&h.Doc(), TActionType::atGlyphCodePointsChange, TSelectionTarget::stGlyphs);
  // The action is given the addresses of the two sets, which are declared before it and so outlive
  // it.
  action.CodePointsAdd = &add;
  action.CodePointsDelete = &taken;
  EXPECT_EQ(action.Name(), QStringLiteral("Change Code-point(s)"));
  EXPECT_TRUE(h.RoundTrip(action).Changed());
  // After the round trip the font is as before: B has its code point.
  EXPECT_EQ(h.Doc().GlyphIndexByCodepoint('B'), b->GlyphIndex());
  EXPECT_EQ(b->CodePoints().Count(), 1);
  h.Manager.PerformRedo();
  EXPECT_EQ(h.Doc().GlyphIndexByCodepoint('B'), a->GlyphIndex());
  EXPECT_EQ(h.Doc().GlyphIndexByCodepoint(0xE000), a->GlyphIndex());
  EXPECT_EQ(b->CodePoints().Count(), 0);
  EXPECT_EQ(a->CodePoints().Count(), 3);
  // Offsets 8 and 16, A's old list {U+0041}, one pair (U+0042, B).
  const QByteArray record = GlyphRecord();
  // The two Int32 offsets fill 8 bytes, so the old list starts at 8. Its count and single code
  // point fill 8 more, so the list of pairs starts at 16, again with its count first.
  EXPECT_EQ(Int32At(record, 0), 8);
  EXPECT_EQ(Int32At(record, 4), 16);
  EXPECT_EQ(Int32At(record, 8), 1);
  EXPECT_EQ(Int32At(record, 12), 'A');
  EXPECT_EQ(Int32At(record, 16), 1);
  EXPECT_EQ(Int32At(record, 20), 'B');
  EXPECT_EQ(Int32At(record, 24), b->GlyphIndex());
}

TEST_F(AttributeActions, AGlyphTypeAlreadyHeldTakesNoStep) {
  TGlyphContainer* a = Named("a");
  TGlyphContainer* b = Named("b");
  h.Doc().BeginUpdate();
  // Only a holds the type the actions below will set, so a selection of both still has something
  // to change.
  a->SetOTType(TGlyphOpenTypeType::gotMark);
  b->SetOTType(TGlyphOpenTypeType::gotBase);
  h.Doc().EndUpdate();
  h.Select({a->GlyphIndex(), b->GlyphIndex()});
  h.SnapshotGlyphs({a->GlyphIndex(), b->GlyphIndex()});
  {
    // The overview's menu sets the type without asking first.
    TActionGlyphTypeChange action(&h.Doc(), TActionType::atGlyphTypeChange, TSelectionTarget::stGlyphs);
    action.OpenTypeType = TGlyphOpenTypeType::gotMark;
    // RoundTrip leaves this edit undone. Glyph a was a mark before it too, so the second half
    // still finds the type already held.
    const auto trip = h.RoundTrip(action);
    EXPECT_TRUE(trip.Recorded);
    EXPECT_TRUE(trip.Changed());
  }
  h.Select({a->GlyphIndex()});
  TActionGlyphTypeChange same(&h.Doc(), TActionType::atGlyphTypeChange, TSelectionTarget::stGlyphs);
  same.OpenTypeType = TGlyphOpenTypeType::gotMark;
  const auto trip = h.RoundTrip(same);
  EXPECT_FALSE(trip.Changed());
  // With a alone selected nothing would differ, and no step lands on the undo list.
  EXPECT_FALSE(trip.Recorded);
}
