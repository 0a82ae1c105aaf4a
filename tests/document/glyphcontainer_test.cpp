/*
 * Checks what one glyph in a font document reports about itself and which states its edits leave
 * behind. Most tests hold an update open on a fresh document, add glyphs through it, change them
 * and read the answers back from the glyph or from the document. Character mappings are added on
 * the document by glyph index, so a glyph must be in the document before it can be mapped. State
 * flags pile up until they are reset, so tests of a single mark clear the states just before the
 * edit they watch. The later tests cover data that is made only when first needed, and how it
 * passes through copies and saved records.
 */
#include <gtest/gtest.h>

#include <memory>
#include <utility>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/referenceartwork.h"
#include "fontdata/tagsettings.h"
#include "foundation/classes.streams.h"
#include "documenttest.h"
#include "layout/featureset.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayers.h"
#include "support/documentedit.h"
#include "support/testsupport.h"
#include "variations/variations.locations.h"

using namespace qm;

namespace {

// A document whose glyph 0 has the given code points (added in that order).
class OneGlyph : public ::testing::Test {
 protected:
  // The update opened here stays open for the whole test and is closed in TearDown; a test that
  // needs a closed update must end this one and open another, to keep the pair balanced. The
  // document keeps the glyph, and the pointer is only borrowed.
  void SetUp() override {
    doc.BeginUpdate();
    glyph = doc.AddGlyph();
  }
  void TearDown() override { doc.EndUpdate(false); }
  // Replaces the mappings instead of adding to them: what the previous case mapped to the glyph is
  // deleted first, so an empty list leaves it without code points. The 0 passed below is the glyph
  // index, which fits because the fixture's glyph is the first one added.
  void Map(std::initializer_list<int32_t> aCodepoints) {
    doc.DeleteByGlyph(glyph);
    for (int32_t cp : aCodepoints) doc.AddCharacter(cp, 0);
  }
  TFontContainer doc;
  TGlyphContainer* glyph = nullptr;
};

}  // namespace

TEST_F(OneGlyph, PreferredCodePoint) {
  // An ordinary code point wins wherever it was added: 0x41 beats 0xE000, and 0xF900 beats 0xF8FF.
  // Of two ordinary ones the lower is taken, but with private use values alone the higher is, so
  // 0xE001 beats 0xE000. Among control codes 0 wins over 5, and 9 wins over 1, 5, 13 and 20, while
  // 1 and 2 give 2. A private use value still beats the control code 13. No mapping at all gives
  // -1.
  const struct {
    std::initializer_list<int32_t> codepoints;
    int32_t preferred;
  } cases[] = {{{}, -1},
               {{0x42, 0x41}, 0x41},
               {{0xE000, 0x41}, 0x41},
               {{0xE001, 0xE000}, 0xE001},
               {{5, 0}, 0},
               {{9, 13}, 9},
               {{1, 9, 20}, 9},
               {{1, 2}, 2},
               {{13, 0xE000}, 0xE000},
               {{0xE001, 0x41}, 0x41},
               {{5, 9}, 9},
               {{31, 0xF8FF, 0xF900}, 0xF900}};
  for (const auto& c : cases) {
    Map(c.codepoints);
    EXPECT_EQ(glyph->PreferredCodePoint(), c.preferred);
    // Whatever order the code points were added in, the glyph must hold them ascending. Starting
    // at 1 compares neighbours, so a glyph with no or one mapping has nothing to compare.
    for (int i = 1; i < glyph->MapCount(); ++i) EXPECT_LE(glyph->CodePoints()[i - 1], glyph->CodePoints()[i]);
  }
  // Both orders of adding must give the same first code point, since first means the lowest held
  // and not the earliest added.
  Map({0x300, 0x41});
  EXPECT_EQ(glyph->FirstCodePoint(), 0x41);
  Map({0x41, 0x300});
  EXPECT_EQ(glyph->FirstCodePoint(), 0x41);
}

TEST_F(OneGlyph, InUseAndAccessible) {
  using GF = TGlyphContainerFlag;
  // This glyph gets index 1, which is what lets the test tell a rule about the name .notdef from a
  // rule about index 0.
  TGlyphContainer* second = doc.AddGlyph();
  EXPECT_TRUE(glyph->IsUsed());  // unnamed at index 0
  glyph->SetName(QStringLiteral(".notdef"));
  EXPECT_TRUE(glyph->IsUsed());
  glyph->SetName(QStringLiteral("other"));
  EXPECT_FALSE(glyph->IsUsed());
  EXPECT_FALSE(second->IsUsed());
  second->SetName(QStringLiteral(".notdef"));
  EXPECT_FALSE(second->IsUsed());  // only at index 0

  Map({0});
  EXPECT_FALSE(glyph->IsUsed());  // code point 0 alone does not count
  EXPECT_TRUE(glyph->IsAccessible());
  Map({});

  // These three flags do not make a glyph used, even set together; the substitution flag added
  // after them does.
  second->DoFlagChange({GF::gfOTLFGPOS, GF::gfUsedBy, GF::gfMatch}, {});
  EXPECT_FALSE(second->IsUsed());
  EXPECT_FALSE(second->IsAccessible());
  second->DoFlagChange({GF::gfOTLFGSUB}, {});
  EXPECT_TRUE(second->IsUsed());
  EXPECT_TRUE(second->IsAccessible());
  for (GF flag : {GF::gfIsCompositeGlyphMember, GF::gfIsColorGlyphMember, GF::gfUVS}) {
    // The flags are cleared on every pass, since one left from the pass before would answer for
    // the flag under test. Being a member of a composite or color glyph makes a glyph used but not
    // accessible; only gfUVS gives both.
    second->ClearFlags();
    second->DoFlagChange({flag}, {});
    EXPECT_TRUE(second->IsUsed());
    EXPECT_EQ(second->IsAccessible(), flag == GF::gfUVS);
  }
}

TEST_F(OneGlyph, NamesAndDisplayNames) {
  // The update opened by SetUp is ended and a new one begun, so the checks below start from a
  // fresh update and not from the one in which the glyph was added.
  doc.EndUpdate(false);
  doc.BeginUpdate();
  glyph->SetName(QStringLiteral("first\nsecond"));
  EXPECT_EQ(glyph->Name(), "first");
  EXPECT_TRUE(glyph->HasState(TGlyphContainerState::gsPropertyChanged));
  // The explicit length of 3 is needed to get the null character into the string; measured as a
  // terminated string, the text would stop after the a and the cut would not be tested.
  glyph->SetName(QString::fromUtf16(u"a\0b", 3));
  EXPECT_EQ(glyph->Name(), "a");
  glyph->SetName(QStringLiteral("cr\rlf"));
  EXPECT_EQ(glyph->Name(), "cr");
  doc.EndUpdate(false);

  doc.BeginUpdate();
  // Clears the note left by the earlier renames, so that the one seen below can only come from
  // setting the equal name.
  glyph->ResetNameChanged();
  glyph->SetName(QStringLiteral("cr"));  // the same: no state, but noted
  EXPECT_FALSE(glyph->HasState(TGlyphContainerState::gsPropertyChanged));
  EXPECT_TRUE(glyph->NameChanged());

  // With glyph 0 already there, seven more give indices 1 to 7, so the last one shows as #7. Glyph
  // 6 was never named and shows its number alone, without a trailing blank.
  for (int i = 0; i < 7; ++i) doc.AddGlyph();
  doc.Last()->SetName(QStringLiteral("seven"));
  EXPECT_EQ(doc.Last()->DisplayName(), "#7 seven");
  EXPECT_EQ(doc[6]->DisplayName(), "#6");
}

TEST_F(OneGlyph, ClassInUseAndLigatureComponents) {
  using OT = TGlyphOpenTypeType;
  EXPECT_EQ(glyph->OTType(), OT::gotAuto);
  EXPECT_EQ(glyph->LigaCompCount(), 2);
  // While the set type is still gotAuto, the calculated type is the one used. The explicit type
  // set afterwards takes over, although the calculated one stays in place.
  glyph->SetOTTypeCalc(OT::gotMark);
  EXPECT_EQ(glyph->OTTypeUsed(), OT::gotMark);
  EXPECT_TRUE(glyph->IsMarkEx());
  glyph->SetOTType(OT::gotBase);
  EXPECT_EQ(glyph->OTTypeUsed(), OT::gotBase);

  // The type in use is settled first and then selects the count: a set type goes with the set
  // count, gotAuto with the calculated one. A ligature with a count of 0 still gives 1, and so
  // does any type other than ligature: a set gotBase ignores both 3 and 4.
  const struct {
    OT type, calc;
    int32_t count, countCalc, used;
  } cases[] = {{OT::gotLigature, OT::gotBase, 3, 0, 3},     {OT::gotLigature, OT::gotBase, 0, 5, 1},
               {OT::gotAuto, OT::gotLigature, 2, 4, 4},     {OT::gotAuto, OT::gotLigature, 2, 0, 1},
               {OT::gotAuto, OT::gotBase, 2, 4, 1},         {OT::gotBase, OT::gotLigature, 3, 4, 1}};
  for (const auto& c : cases) {
    glyph->SetOTType(c.type);
    glyph->SetOTTypeCalc(c.calc);
    glyph->SetLigaCompCount(c.count);
    glyph->SetLigaCompCountCalc(c.countCalc);
    EXPECT_EQ(glyph->LigaCompCountUsed(), c.used);
  }
}

namespace {

class MarkGlyphs : public qmtest::WithReferenceData {
 protected:
  // A negative code point leaves the glyph unmapped, so that its anchors or its class alone can
  // decide the answer.
  TGlyphContainer* Add(const char* aName, int32_t aCodepoint) {
    TGlyphContainer* g = doc.AddGlyph();
    g->SetName(QString::fromLatin1(aName));
    if (aCodepoint >= 0) doc.AddCharacter(aCodepoint, g->GlyphIndex());
    return g;
  }
  TFontContainer doc;
};

}  // namespace

// Each answer comes from the glyph asked about: its class, its anchors, its
// code point's category.
TEST_F(MarkGlyphs, GlyphIsMarkAsksTheGlyphItIsGiven) {
  using OT = TGlyphOpenTypeType;
  doc.BeginUpdate();
  doc.ForceDefaultInstance();  // anchors sit on a master
  TGlyphContainer* letter = Add("A", 0x41);
  TGlyphContainer* acute = Add("acutecomb", 0x301);   // Mn
  TGlyphContainer* breve = Add("breve", 0x2D8);       // Sk
  TGlyphContainer* caron = Add("caron.mod", 0x2C7);   // Lm: not a mark
  TGlyphContainer* anchored = Add("dot.alt", -1);     // a mark anchor only
  TGlyphContainer* based = Add("A.alt", -1);          // a base anchor only
  TGlyphContainer* classed = Add("ring.alt", -1);     // the class only
  TAnchorClass* top = doc.FeatureSet().AnchorClasses().CreateClass(QStringLiteral("top"));
  // The bool selects the kind of anchor: true attaches the glyph as a mark, false as a base. Both
  // kinds use the same class, so an answer that looked only at the class would wrongly count the
  // base glyphs as marks.
  doc.FeatureSet().Anchors().ForceAnchor(anchored, top, true, 0, nullptr);
  doc.FeatureSet().Anchors().ForceAnchor(based, top, false, 0, nullptr);
  doc.FeatureSet().Anchors().ForceAnchor(letter, top, false, 0, nullptr);
  classed->SetOTType(OT::gotMark);
  doc.EndUpdate(false);

  // One row for each source of an answer. The glyph with only a mark anchor is where the two
  // functions asked below disagree.
  const struct {
    TGlyphContainer* glyph;
    bool mark;
  } cases[] = {{letter, false}, {acute, true},  {breve, true},  {caron, false},
               {anchored, true}, {based, false}, {classed, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(TGlyphContainer::GlyphIsMark(c.glyph), c.mark) << c.glyph->Name().toStdString();
    // IsMarkOrModifer looks at no anchors.
    EXPECT_EQ(c.glyph->IsMarkOrModifer(), c.glyph == acute || c.glyph == breve || c.glyph == classed);
  }
  EXPECT_FALSE(TGlyphContainer::GlyphIsMark(nullptr));
  // The letter still has its base anchor and its letter code point, so a true answer now shows
  // that the explicit class outranks both.
  qmtest::Edit(doc, [&] { letter->SetOTType(OT::gotMark); });
  EXPECT_TRUE(TGlyphContainer::GlyphIsMark(letter));
}

TEST_F(OneGlyph, StateOperations) {
  using GS = TGlyphContainerState;
  glyph->ResetStates();
  // Only gsChanged may be left, so finishing a change must also take back whatever state starting
  // it had set.
  glyph->MarkChanging();
  glyph->MarkChanged();
  EXPECT_EQ(glyph->States(), (TGlyphContainerStates{GS::gsChanged}));
  // Consuming answers whether the glyph was pending and clears that state in the same step, so a
  // second call without a new mark would answer false.
  EXPECT_FALSE(glyph->ConsumePending());
  glyph->MarkPending();
  EXPECT_TRUE(glyph->ConsumePending());
  EXPECT_FALSE(glyph->HasState(GS::gdPending));
  glyph->MarkForDeletion();
  EXPECT_TRUE(glyph->HasState(GS::gsDeletePending) && glyph->HasState(GS::gsStoreDataForUndo));
  // The first set is added and the second removed. gsLoading is in both and ends up absent, so
  // removal wins; gsDeletePending goes too, while gsStoreDataForUndo, set along with it by
  // MarkForDeletion, stays.
  glyph->ChangeStates({GS::gsGeneric, GS::gsLoading}, {GS::gsLoading, GS::gsDeletePending});
  EXPECT_EQ(glyph->States(), (TGlyphContainerStates{GS::gsChanged, GS::gsStoreDataForUndo, GS::gsGeneric}));

  glyph->Reference();
  glyph->Reference();
  glyph->Dereference();
  EXPECT_EQ(glyph->ReferenceCount(), 1);
  // Drops the whole count at once, whereas Dereference takes off one: two references less one had
  // left 1.
  glyph->ClearReferences();
  EXPECT_EQ(glyph->ReferenceCount(), 0);
  // Needed because a leftover property state would hide whether SetAutoAttach sets it by itself.
  glyph->ResetStates();
  glyph->SetAutoAttach(true);
  EXPECT_TRUE(glyph->HasState(GS::gsPropertyChanged));
}

// Note, sort name, fallback sample, expressions and the SVG document are held
// apart from the glyph until set: reading them (the SVG document through the
// const form) makes nothing, and both copies carry what is set, emptying
// what the source lacks.
TEST(GlyphRareMembers, ReadEmptyUntilSetAndCopyWithTheGlyph) {
  using D = TExpressionDestination;
  TFontContainer doc;
  doc.BeginUpdate();
  TGlyphContainer* plain = doc.AddGlyph();
  TGlyphContainer* rich = doc.AddGlyph();
  EXPECT_TRUE(plain->GlyphNote().isEmpty() && plain->SortName().isEmpty() && plain->FallbackSampleText().isEmpty());
  EXPECT_TRUE(plain->ExpressionAW().isEmpty());
  // The pointer is not const, so without as_const the call would pick the editable overload, the
  // one used further down to set the bytes.
  EXPECT_TRUE(std::as_const(*plain).ColorSVGDocument().Bytes().isEmpty());
  EXPECT_FALSE(plain->HasColorSVG());
  EXPECT_FALSE(plain->HasColor());

  rich->SetGlyphNote(QStringLiteral("note"));
  rich->SetSortName(QStringLiteral("key"));
  rich->SetFallback(0x41, QStringLiteral("A"));
  // Blanks around an expression are trimmed on setting, so this is read back as a bare n.
  rich->SetExpression(D::edRSB, QStringLiteral("  n  "));
  rich->ColorSVGDocument().SetBytes(QByteArrayLiteral("<svg/>"));
  EXPECT_EQ(rich->GlyphNote(), QStringLiteral("note"));
  EXPECT_EQ(rich->SortName(), QStringLiteral("key"));
  EXPECT_EQ(rich->FallbackCodePoint(), 0x41);
  EXPECT_EQ(rich->FallbackSampleText(), QStringLiteral("A"));
  EXPECT_EQ(rich->ExpressionRSB(), QStringLiteral("n"));
  EXPECT_TRUE(rich->HasColorSVG() && rich->HasColor());
  // The mode that asks for color if available resolves to the SVG mode here, because the glyph now
  // holds an SVG document.
  EXPECT_EQ(rich->ModeNormalized(TGlyphDrawMode::gdmColorIfAvailable), TGlyphDrawMode::gdmColorSVG);
  // A code point of -1 with an empty text clears the fallback again. The note must survive this,
  // so emptying one rare member may not drop the others.
  rich->SetFallback(-1, QString());
  EXPECT_TRUE(rich->FallbackSampleText().isEmpty());
  EXPECT_EQ(rich->GlyphNote(), QStringLiteral("note"));

  // Runs the same checks over both ways of copying, each into a new document, so that nothing from
  // the first pass can help the second.
  for (const bool direct : {false, true}) {
    SCOPED_TRACE(direct ? "CloneFrom" : "AssignQM14");
    TFontContainer copy;
    copy.BeginUpdate();
    TGlyphContainer* intoRich = copy.AddGlyph();
    TGlyphContainer* intoPlain = copy.AddGlyph();
    // What the target held before must not outlive a copy of a glyph without it.
    intoRich->SetGlyphNote(QStringLiteral("old"));
    intoRich->SetExpression(D::edLSB, QStringLiteral("old"));
    intoRich->ColorSVGDocument().SetBytes(QByteArrayLiteral("<svg>old</svg>"));
    for (TGlyphContainer* g : {intoRich, intoPlain}) {
      // The sources are crossed on purpose: the filled target receives the plain glyph and must
      // end up empty, while the empty target receives the rich one and must gain its data.
      TGlyphContainer* from = g == intoRich ? plain : rich;
      if (direct)
        g->CloneFrom(*from, true);
      else
        g->AssignQM14(*from, true);
    }
    EXPECT_TRUE(intoRich->GlyphNote().isEmpty());
    EXPECT_TRUE(intoRich->ExpressionLSB().isEmpty());
    EXPECT_FALSE(intoRich->HasColorSVG());
    EXPECT_EQ(intoPlain->GlyphNote(), QStringLiteral("note"));
    EXPECT_EQ(intoPlain->ExpressionRSB(), QStringLiteral("n"));
    EXPECT_EQ(std::as_const(*intoPlain).ColorSVGDocument().Bytes(), QByteArrayLiteral("<svg/>"));
    copy.EndUpdate(false);
  }
  doc.EndUpdate(false);
}

// The glyph's anchor selection is made on first use; a change to it still
// marks the glyph, and a glyph freed with it unhooks cleanly.
TEST(GlyphRareMembers, TheAnchorSelectionMadeOnFirstUseMarksItsGlyph) {
  TFontContainer doc;
  doc.BeginUpdate();
  TGlyphContainer* glyph = doc.AddGlyph();
  glyph->ResetStates();
  EXPECT_EQ(glyph->Layers().AnchorSelectionIfExists(), nullptr);
  // Clearing the whole document while no selection exists must neither make one nor mark the
  // glyph, which the next two checks confirm.
  doc.ClearAnchorSelections();
  EXPECT_EQ(glyph->Layers().AnchorSelectionIfExists(), nullptr);
  EXPECT_FALSE(glyph->HasState(TGlyphContainerState::gsAnchorSelectionChanged));
  glyph->Layers().AnchorSelection().AddItem(TAnchorSelectionItem{});
  EXPECT_TRUE(glyph->HasState(TGlyphContainerState::gsAnchorSelectionChanged));
  // Resets the mark left by adding the item, so the one seen below comes from the clearing.
  glyph->ResetStates();
  doc.ClearAnchorSelections();
  EXPECT_TRUE(glyph->Layers().AnchorSelection().IsEmpty());
  EXPECT_TRUE(glyph->HasState(TGlyphContainerState::gsAnchorSelectionChanged));
  doc.EndUpdate(false);
}

// Smart axes and reference artwork are made by the first edit: glyphs
// without them share one empty list that no reader, record or copy makes
// their own; a list made and emptied again writes the bytes of an absent
// one; what a glyph holds comes back through its record and its copy.
TEST(GlyphRareMembers, SmartAxesAndArtworkAreMadeByTheFirstEditAndKeptByTheRecord) {
  TFontContainer doc;
  doc.BeginUpdate();
  TGlyphContainer* plain = doc.AddGlyph();
  TGlyphContainer* rich = doc.AddGlyph();
  TGlyphContainer* target = doc.AddGlyph();
  // Returns the glyph's saved bytes, so that two glyphs can be compared by what they would write
  // to a file.
  const auto record = [](TGlyphContainer& aGlyph) {
    TMemoryStream stream;
    aGlyph.SaveGlyphToStreamQM14(stream);
    return stream.Bytes();
  };
  const auto load = [](TGlyphContainer& aGlyph, const QByteArray& aRecord) {
    TMemoryStream stream(aRecord);
    aGlyph.LoadGlyphFromStreamQM14(stream, int(TFontContainer::kGlyphOutlinesVersion));
  };
  // Compares addresses and not contents: two separate empty lists would look equal, but only the
  // shared one has the same address for both glyphs.
  EXPECT_EQ(&plain->SmartAxes(), &rich->SmartAxes());
  EXPECT_EQ(&plain->ReferenceArtwork(), &rich->ReferenceArtwork());
  EXPECT_FALSE(plain->IsSmartComponent());

  const QByteArray plainRecord = record(*plain);
  // Loads a record without axes or artwork and then copies the plain glyph over the result; after
  // both steps the target must still point at the shared lists.
  load(*target, plainRecord);
  target->AssignQM14(*plain, true);
  EXPECT_EQ(&target->SmartAxes(), &plain->SmartAxes());
  EXPECT_EQ(&target->ReferenceArtwork(), &plain->ReferenceArtwork());
  // Asking for the editable form is enough to give the glyph a list of its own, even when nothing
  // is added to it. Its record must not change by a byte all the same.
  plain->EditSmartAxes();
  plain->EditReferenceArtwork();
  EXPECT_NE(&plain->SmartAxes(), &rich->SmartAxes());
  EXPECT_EQ(record(*plain), plainRecord);

  auto axis = std::make_unique<TSmartAxis>();
  axis->Name = QStringLiteral("Width");
  // The list takes ownership of the axis here, and the artwork list does the same below, so
  // neither local pointer may be used after its move.
  rich->EditSmartAxes().Add(std::move(axis));
  auto artwork = std::make_unique<TReferenceArtworkItem>();
  artwork->SetName(QStringLiteral("sketch"));
  rich->EditReferenceArtwork().Add(std::move(artwork));
  EXPECT_TRUE(rich->IsSmartComponent());
  load(*target, record(*rich));
  // Stops the test when the count is wrong, because the next line reads item 0.
  ASSERT_EQ(target->SmartAxes().Count(), 1);
  EXPECT_EQ(target->SmartAxes().Items(0)->Name, QStringLiteral("Width"));
  ASSERT_EQ(target->ReferenceArtwork().Count(), 1);
  EXPECT_EQ(target->ReferenceArtwork().Items(0)->Name(), QStringLiteral("sketch"));

  // A glyph without axes copied over one with them empties its list.
  target->AssignQM14(*rich, true);
  EXPECT_EQ(target->SmartAxes().Count(), 1);
  target->AssignQM14(*doc.AddGlyph(), true);
  EXPECT_EQ(target->SmartAxes().Count(), 0);
  EXPECT_FALSE(target->IsSmartComponent());
  doc.EndUpdate(false);
}

// The glyph's tag and each layer's tag tell the glyph of their change.
TEST(GlyphRareMembers, GlyphAndLayerTagsMarkTheirGlyph) {
  TFontContainer doc;
  // The layer case reaches its tag through the default master's layer, so the document is given a
  // master before the glyph is added.
  doc.FontMasters().AddDefault();
  doc.BeginUpdate();
  TGlyphContainer* glyph = doc.AddGlyph();
  for (const bool onLayer : {false, true}) {
    SCOPED_TRACE(onLayer ? "layer tag" : "glyph tag");
    // Without this reset the mark from the glyph's own tag would still be set when the layer's tag
    // is tried.
    glyph->ResetStates();
    // Must be bound as a reference: the tag that belongs to the glyph or layer has to be changed
    // in place for the glyph to hear of it.
    TTagObject& tag = onLayer ? glyph->Layers().DefaultMaster()->TagObject() : glyph->TagObject();
    tag.SetTagColor(0xFF112233u);
    EXPECT_TRUE(glyph->HasState(TGlyphContainerState::gsTagChanged));
  }
  doc.EndUpdate(false);
}
