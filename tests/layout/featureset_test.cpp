/*
 * Checks a feature set from its byte form to its editing: project and undo streams, merging,
 * building features, variations, feature parameters, unique names, glyph deletion and edit
 * serials. The tests build a small set in a document, change it, and compare its structure or its
 * exact bytes. Where axes matter they use TVariableDocument, and FillSample supplies a set with a
 * bit of everything. Round trips save, load into a second document and save again, so a field lost
 * on either side shows as a difference. Streams written by hand are rewound before they are
 * loaded, because writing and reading share one position.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "fontdata/fontdata.streams.h"
#include "fontdata/namelist.h"
#include "layout/featureset.editserial.h"
#include "layout/featureset.featureparams.h"
#include "layout/featureset.scripts.h"
#include "layout/featureset.selection.h"
#include "layout/featureset.variations.h"
#include "layout/otlf.gpos.values.h"
#include "layouttestsupport.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "support/documentedit.h"
#include "variations/variations.axes.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

using namespace qm;
using namespace layouttest;

namespace {

// A document with a weight and a width axis under the feature set.
struct TVariableDocument {
  // Axes is declared before Masters, so it exists when Masters is built from it. Both axes and the
  // default master are in place before the set is given the model.
  TVariableDocument() : Masters(Axes) {
    Wght = AddAxis("wght", 100, 400, 900);
    Wdth = AddAxis("wdth", 50, 100, 200);
    Masters.AddDefault()->SetName(QStringLiteral("Regular"));
    Doc.Set->SetVariationModel(&Masters, nullptr);
  }
  // The values are in user units, in the order minimum, default, maximum. The constructor adds
  // weight first and width second, and coordinates given per axis, as in the SubSet test, follow
  // that order.
  TVariationAxis* AddAxis(const char* aTag, double aMin, double aDef, double aMax) {
    TVariationAxis* axis = Axes.AddVariationAxis();
    axis->InitByTag(aTag);
    axis->minValue = aMin;
    axis->defaultValue = aDef;
    axis->maxValue = aMax;
    Axes.RebuildIds();
    return axis;
  }
  TOpenTypeFeatureSet& Set() { return *Doc.Set; }

  TVariationAxes Axes;
  TFontMasters Masters;
  TLayoutDocument Doc;  // last, so the set goes first
  TVariationAxis* Wght;
  TVariationAxis* Wdth;
};

// The bytes begin with the four-byte version, so a position in the header that follows is found at
// 4 plus its offset.
QByteArray SaveEx(TOpenTypeFeatureSet& aSet) {
  TMemoryStream stream;
  aSet.SaveToProjectStreamEx(stream);
  return stream.Bytes();
}

// The load is given its own stream over the bytes, so a test can load the same bytes several
// times.
void LoadEx(TOpenTypeFeatureSet& aSet, const QByteArray& aBytes) {
  TMemoryStream stream(aBytes);
  aSet.LoadFromProjectStreamEx(stream);
}

// Adds a variation with one condition and one substitution. The target is a new feature with the
// tag of aFrom, appended to the set, so each call raises the feature count by one. Without a
// lookup the target stays empty.
TOpenTypeFeatureVariation* AddVariation(TOpenTypeFeatureSet& aSet, TVariationAxis* aAxis, double aMin, double aMax,
                                        TOpenTypeFeature* aFrom, TAbstractFeatureSetLookup* aLookup) {
  TOpenTypeFeatureVariation* v = aSet.Variations().AddVariation();
  v->Conditions().AddConditionUser(aAxis, aMin, aMax);
  TOpenTypeFeature* to = aSet.AddFeature(aFrom->Tag());
  if (aLookup) to->Lookups().Add(aLookup);
  v->Substitutions().AddSubstitution(aFrom, to);
  return v;
}

// The names come in the feature's own lookup order, so comparing them also checks the order.
std::vector<QString> LookupNames(const TOpenTypeFeature* aFeature) {
  std::vector<QString> names;
  for (const TAbstractFeatureSetLookup* l : aFeature->Lookups().List()) names.push_back(l->Name());
  return names;
}

// The set of the round-trip checks: latn with its default and TRK language
// systems, liga and kern, two lookups, a class, ss01 names and a variation.
void FillSample(TVariableDocument& aDoc) {
  TOpenTypeFeatureSet& set = aDoc.Set();
  aDoc.Doc.AddClass(QStringLiteral("@caps"), {1, 2, 3});
  TTestLookup* liga = aDoc.Doc.AddLookup(14, QStringLiteral("Liga"));
  TTestLookup* kern = aDoc.Doc.AddLookup(2, QStringLiteral("Kern"));
  liga->AddSubTable();
  TOpenTypeFeatureScript* latn = set.AddScript(ScriptTag("latn"));
  // TRK has to exist before the lookups are placed: AddLookupToFeature puts the new feature into
  // the language systems the script has at that moment, here the default one and TRK.
  latn->AddLanguage(LanguageTag("TRK"));
  set.AddLookupToFeature(ScriptTag("latn"), FeatureTag("liga"), liga, false);
  set.AddLookupToFeature(ScriptTag("latn"), FeatureTag("kern"), kern, false);
  TOpenTypeFeature* ligaFeature = set.Features().FindByTag(FeatureTag("liga"));
  ligaFeature->SetComment(QStringLiteral("ligatures"));
  set.FeatureParams().OTLFFeatureParamStylisticSets().AddNaming(0x409, 1, QStringLiteral("Alternate a"));
  set.FeatureParams().OTLFFeatureParamStylisticSets().AddNaming(0x407, 1, QStringLiteral("Anderes a"));
  // The variation brings a third feature beside liga and kern, its target with the tag liga. It
  // holds the Kern lookup, so that lookup is reached from a variation as well.
  AddVariation(set, aDoc.Wght, 600, 900, ligaFeature, kern);
  // Bytes without any structure: the stream has to carry a feature's parameters as they are,
  // whatever the feature's tag.
  const char raw[] = {1, 2, 3};
  set.Features().FindByTag(FeatureTag("kern"))->FeatureParams().WriteBuffer(raw, 3);
}

}  // namespace

// ---------------------------------------------------------------------------
// Project streams

TEST(FeatureSetStream, EmptySetForm) {
  TLayoutDocument doc;
  const QByteArray bytes = SaveEx(*doc.Set);
  // 844 is 4 bytes of version, 32 bytes of header and 808 bytes of document-wide feature
  // parameters, which are written even when nothing is set.
  ASSERT_EQ(bytes.size(), 844);
  // The version is 12, written with its low byte first, as are the header values behind it.
  EXPECT_EQ(bytes.left(4), QByteArray::fromHex("0c000000"));
  // The header is eight 32-bit values, and here only the seventh is not zero. Its 0x20 is 32,
  // counted from behind the version: 4 + 32 = 36, where the parameter bytes begin.
  EXPECT_EQ(bytes.mid(4, 32), QByteArray::fromHex("000000000000000000000000000000000000000000000000"
                                                  "2000000000000000"));
  EXPECT_EQ(bytes.mid(36), QByteArray(808, '\0'));
  TLayoutDocument fresh;
  LoadEx(*fresh.Set, bytes);
  EXPECT_TRUE(fresh.Set->IsEmpty());
  EXPECT_EQ(SaveEx(*fresh.Set), bytes);
}

TEST(FeatureSetStream, VersionsOutsideTheRangeAreRefused) {
  struct Case {
    int32_t Version;
    const char* Hex;
  };
  // The refused versions lie on both sides of what the other tests load, 2 to 12. The message
  // shows the number as eight hexadecimal digits in capitals: 13 becomes 0000000D and 16 becomes
  // 00000010.
  for (const Case& c : {Case{0, "00000000"}, Case{1, "00000001"}, Case{13, "0000000D"}, Case{16, "00000010"}}) {
    TLayoutDocument doc;
    TMemoryStream stream;
    WriteInt32(stream, c.Version);
    stream.SetPosition(0);
    try {
      doc.Set->LoadFromProjectStreamEx(stream);
      // Reached only when the load did not throw, so a version accepted by mistake is reported
      // with its number.
      ADD_FAILURE() << c.Version;
    } catch (const EFeatureSetException& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Unsupported OpenType feature format ") + QString::fromLatin1(c.Hex));
    }
  }
}

TEST(FeatureSetStream, SampleRoundTripsByteForByte) {
  TVariableDocument source;
  FillSample(source);
  const QByteArray bytes = SaveEx(source.Set());

  TVariableDocument loaded;
  LoadEx(loaded.Set(), bytes);
  EXPECT_TRUE(loaded.Set().EqualContent(source.Set()));
  // Equal content could hide a field that the comparison leaves out. Saving the loaded set again
  // and comparing bytes also covers what is written but not compared.
  EXPECT_EQ(SaveEx(loaded.Set()), bytes);
  ASSERT_EQ(loaded.Set().Scripts().Count(), 1);
  const TOpenTypeFeatureScript* latn = loaded.Set().Scripts().Items(0);
  ASSERT_NE(latn->DefaultLanguage(), nullptr);
  // The default language system is held apart from the list, so Languages counts TRK alone.
  EXPECT_EQ(latn->Languages().Count(), 1);
  // liga, kern and the variation's target. The order is kept too, so liga with its comment is the
  // first.
  EXPECT_EQ(loaded.Set().Features().Count(), 3);
  EXPECT_EQ(loaded.Set().Features().Items(0)->Comment(), QStringLiteral("ligatures"));
  ASSERT_EQ(loaded.Set().Variations().Count(), 1);
  // The condition must point to the axis of the loading document. A pointer to the source's axis
  // would dangle once the source is gone.
  EXPECT_EQ(loaded.Set().Variations().Items(0)->Conditions().Items(0)->Axis, loaded.Wght);

}

TEST(FeatureSetStream, RequiredFeaturesTravelWithCopies) {
  TVariableDocument source;
  FillSample(source);
  TOpenTypeFeatureLanguage* trk = source.Set().Scripts().Items(0)->Languages().Items(0);
  // The required feature is a link of its own beside the language system's feature list, so
  // copying the list alone would lose it.
  trk->SetRequiredFeature(trk->Features().FindByTag(FeatureTag("liga")));
  TVariableDocument copy;
  copy.Set().AssignQM14(source.Set());
  EXPECT_TRUE(copy.Set().EqualContent(source.Set()));
  // The copy's link leads to the feature in the copy's own list, not to the one in the source set.
  EXPECT_EQ(copy.Set().Scripts().Items(0)->Languages().Items(0)->RequiredFeature(),
            copy.Set().Features().FindByTag(FeatureTag("liga")));
  TVariableDocument merged;
  merged.Set().Merge(source.Set());
  EXPECT_NE(merged.Set().Scripts().Items(0)->Languages().Items(0)->RequiredFeature(), nullptr);
  // The project form has no place for it: a loaded copy differs.
  TVariableDocument loaded;
  LoadEx(loaded.Set(), SaveEx(source.Set()));
  EXPECT_FALSE(loaded.Set().EqualContent(source.Set()));
}

TEST(FeatureSetStream, AnchorsTravelInTheirBlocks) {
  TVariableDocument source;
  FillSample(source);
  TOpenTypeFeatureSet& set = source.Set();
  TAnchorClass* top = set.AnchorClasses().CreateClass(QStringLiteral("top"));
  // The anchor is keyed by glyph and class among other things. The same arguments find it again
  // after loading, with the glyph and the class of the loaded document.
  TOTGPOSAnchor* anchor = set.Anchors().ForceAnchor(source.Doc.Glyph(2), top, false, 0, nullptr);
  anchor->XCoord = 120;
  anchor->YCoord = 700;
  const QByteArray bytes = SaveEx(set);
  EXPECT_EQ(bytes.mid(4, 4), QByteArray::fromHex("20000000"));  // anchor classes right behind the header
  // The second header value belongs to the anchors. It was zero for the empty set and has to be
  // set once an anchor exists.
  EXPECT_NE(bytes.mid(8, 4), QByteArray(4, '\0'));

  TVariableDocument loaded;
  LoadEx(loaded.Set(), bytes);
  EXPECT_TRUE(loaded.Set().EqualContent(set));
  EXPECT_EQ(SaveEx(loaded.Set()), bytes);
  ASSERT_EQ(loaded.Set().AnchorClasses().Count(), 1);
  const TOTGPOSAnchor* back =
      loaded.Set().Anchors().FindAnchor(loaded.Doc.Glyph(2), loaded.Set().AnchorClasses().Items(0), false, 0, nullptr);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->YCoord, 700);

  // Copies carry them; a merge keeps this set's own classes.
  TVariableDocument merged;
  merged.Set().AnchorClasses().CreateClass(QStringLiteral("bottom"));
  merged.Set().Merge(set);
  // The target keeps "bottom" and gains "top", so there are two classes. Lookups, features and
  // scripts behave differently in a merge: there the source's lists replace the old ones.
  EXPECT_EQ(merged.Set().AnchorClasses().Count(), 2);
  EXPECT_NE(merged.Set().AnchorClasses().FindClass(QStringLiteral("bottom")), nullptr);
  TVariableDocument copy;
  copy.Set().AssignQM14(set);
  EXPECT_TRUE(copy.Set().EqualContent(set));

  // Clearing without full keeps anchors and classes.
  set.Clear(false);
  EXPECT_EQ(set.AnchorClasses().Count(), 1);
  EXPECT_EQ(set.Anchors().Count(), 1);
  // Anchors of a named class count as content, so the set is not empty although its features and
  // scripts are gone. Clear(true) removes the anchors as well.
  EXPECT_FALSE(set.IsEmpty());
  set.Clear(true);
  EXPECT_EQ(set.Anchors().Count(), 0);
  EXPECT_TRUE(set.IsEmpty());

  // Only cursive anchors, whose class is kept apart: still an empty set.
  set.Anchors().ForceEntry(source.Doc.Glyph(1), nullptr)->XCoord = 5;
  EXPECT_TRUE(set.IsEmpty());
}

TEST(FeatureSetStream, FeatureParameterSizeIsBigEndian) {
  TLayoutDocument doc;
  TOpenTypeFeature* feature = doc.Set->AddFeature(FeatureTag("kern"));
  const char raw[] = {7, 8, 9};
  feature->FeatureParams().WriteBuffer(raw, 3);
  TMemoryStream stream;
  feature->SaveToProjectStreamQM14(stream);
  // name, comment, tag, lookup count, then the size and the bytes
  EXPECT_EQ(stream.Bytes().mid(16), QByteArray::fromHex("00000003070809"));
  stream.SetPosition(0);
  // The feature starts with tag 0 and no parameters, so what it holds afterwards was read from the
  // stream.
  TOpenTypeFeature back(doc.Set.get(), TOpenTypeFeatureTagRec{0});
  back.LoadFromProjectStreamQM13(stream, 12);
  EXPECT_EQ(back.FeatureParams().Bytes(), QByteArray::fromHex("070809"));
  // Before version 9 no size follows the lookups.
  TMemoryStream old;
  feature->SaveToProjectStreamQM14(old);
  // Sixteen bytes are the four fields before the size, with name and comment empty. Version 8 must
  // stop right there: looking for a size would run past the end.
  old.SetSize(16);
  old.SetPosition(0);
  TOpenTypeFeature early(doc.Set.get(), TOpenTypeFeatureTagRec{0});
  early.LoadFromProjectStreamQM13(old, 8);
  EXPECT_EQ(old.Position(), 16);
  EXPECT_EQ(early.FeatureParams().Size(), 0);
}

TEST(FeatureSetStream, AbsentBlocksAndBlocksOutsideTheStream) {
  TVariableDocument source;
  FillSample(source);
  QByteArray bytes = SaveEx(source.Set());
  // Scripts offset 0: the script data that follows is not read.
  QByteArray noScripts = bytes;
  // Scripts are the sixth header value, at 4 + 5 * 4 = 24. Zero marks the block as absent, and the
  // features before it still load.
  noScripts.replace(4 + 5 * 4, 4, QByteArray(4, '\0'));
  TVariableDocument a;
  LoadEx(a.Set(), noScripts);
  EXPECT_EQ(a.Set().Scripts().Count(), 0);
  EXPECT_EQ(a.Set().Features().Count(), 3);

  // A block that would start past the end raises, naming the block.
  QByteArray outside = bytes;
  // The seventh header value, at 4 + 6 * 4 = 28, becomes 0x00ffffff, about 16.7 million bytes into
  // a stream that is far shorter.
  outside.replace(4 + 6 * 4, 4, QByteArray::fromHex("ffffff00"));
  TVariableDocument b;
  EXPECT_THROW(LoadEx(b.Set(), outside), EFeatureSetException);

  // What follows the body is read from where the body ends.
  QByteArray followed = bytes + QByteArray::fromHex("abcdef01");
  TVariableDocument c;
  TMemoryStream stream(followed);
  c.Set().LoadFromProjectStreamEx(stream);
  // The blocks are found through offsets, yet the stream must end up behind the last of them,
  // because a caller may have more to read. The four bytes ab cd ef 01, low byte first, give
  // 0x01efcdab.
  EXPECT_EQ(ReadUInt32(stream), 0x01efcdabu);
}

TEST(FeatureSetStream, OlderBodiesLoad) {
  // Version 8: one class, no lookups, one feature, one script; no parameters.
  TLayoutDocument doc;
  TMemoryStream s;
  // The body is written field by field, because the set itself saves in newer forms. These old
  // forms have no header: each list begins with its count.
  WriteInt32(s, 8);
  WriteInt32(s, 0);  // glyph classes
  WriteInt32(s, 0);  // lookups
  WriteInt32(s, 1);  // features
  // The feature follows as empty name, empty comment, tag and number of lookups, the same order as
  // in the newer form.
  WriteInt32(s, 0);
  WriteInt32(s, 0);
  WriteUInt32(s, FeatureTag("liga").Signature);
  WriteInt32(s, 0);
  WriteInt32(s, 1);  // scripts
  WriteUInt32(s, ScriptTag("latn").Signature);
  WriteInt32(s, 1);  // a default language system
  WriteInt32(s, 0);
  WriteInt32(s, 0);
  WriteUInt32(s, 0);
  // One feature, given by its index in the feature list above: 0 is liga.
  WriteInt32(s, 1);
  WriteInt32(s, 0);
  WriteInt32(s, 0);  // no other language systems
  const int64_t end = s.Position();
  s.SetPosition(0);
  doc.Set->LoadFromProjectStreamEx(s);
  // Ending exactly here shows that version 8 looks for nothing behind the scripts, neither
  // variations nor parameters.
  EXPECT_EQ(s.Position(), end);
  ASSERT_EQ(doc.Set->Scripts().Count(), 1);
  EXPECT_EQ(doc.Set->Scripts().Items(0)->DefaultLanguage()->Features().Items(0), doc.Set->Features().Items(0));

  // Version 10 with parameters in their old form; the marker is not 1244,
  // so the character variants stay as they were.
  TLayoutDocument doc10;
  // A character set beforehand tells "left alone" from "read as empty": an empty list afterwards
  // would mean that the block had been taken as present.
  doc10.Set->FeatureParams().OTLFFeatureParamCharacterVariants().Items(4).Characters.Add(0x61);
  TMemoryStream t;
  WriteInt32(t, 10);
  for (int i = 0; i < 4; ++i) WriteInt32(t, 0);
  WriteUInt8(t, 0);
  // The first of these words is the design size, with its high byte first like the other 16-bit
  // words in the parameters.
  for (uint16_t v : {120, 0, 0, 0}) WriteUInt16BE(t, v);
  WriteInt32(t, 0);
  WriteUInt8(t, 0);
  WriteInt32(t, 0);
  WriteUInt8(t, 0);
  WriteUInt16BE(t, 1243);
  t.SetPosition(0);
  doc10.Set->LoadFromProjectStreamEx(t);
  EXPECT_EQ(doc10.Set->FeatureParams().OTLFFeatureParamOpticalSize().DesignSize, 120);
  EXPECT_EQ(doc10.Set->FeatureParams().OTLFFeatureParamCharacterVariants().Items(4).Characters.Count(), 1);

  // Version 11: the blocks one after the other without a header.
  TVariableDocument source;
  FillSample(source);
  TMemoryStream v11;
  WriteInt32(v11, 11);
  // SaveToProjectStream writes neither version nor header, so the version goes in by hand before
  // it.
  source.Set().SaveToProjectStream(v11);
  TVariableDocument loaded;
  LoadEx(loaded.Set(), v11.Bytes());
  TMemoryStream again;
  loaded.Set().SaveToProjectStream(again);
  // The first four bytes are the version written above, which the second save does not write, so
  // they are left out of the comparison.
  EXPECT_EQ(again.Bytes(), v11.Bytes().mid(4));
  EXPECT_EQ(loaded.Set().Features().Count(), 3);
  EXPECT_EQ(loaded.Set().Variations().Count(), 1);
}

TEST(FeatureSetStream, BadReferencesEndTheLoad) {
  TLayoutDocument doc;
  TMemoryStream s;
  WriteInt32(s, 2);
  WriteInt32(s, 0);
  WriteInt32(s, 0);
  WriteInt32(s, 0);  // no features
  WriteInt32(s, 1);
  WriteUInt32(s, ScriptTag("latn").Signature);
  WriteInt32(s, 1);
  WriteInt32(s, 0);
  WriteInt32(s, 0);
  WriteUInt32(s, 0);
  WriteInt32(s, 1);
  // Any index is out of range when the list is empty, so the bounds check has to come before the
  // feature is looked up.
  WriteInt32(s, 0);  // feature index 0 of an empty list
  s.SetPosition(0);
  try {
    doc.Set->LoadFromProjectStreamEx(s);
    ADD_FAILURE();
  } catch (const EFeatureSetException& e) {
    // The message gives the offending index, 0, in brackets.
    EXPECT_EQ(e.Message(), QStringLiteral("Kerning feature index out of bounds (0)"));
  }
  // Twenty bytes are the version and half of the 32-byte header, so the load runs out of data
  // before it reaches any block.
  TMemoryStream truncated(SaveEx(*doc.Set).left(20));
  TLayoutDocument other;
  EXPECT_THROW(other.Set->LoadFromProjectStreamEx(truncated), Exception);
}

TEST(FeatureSetStream, UndoStreamsReachEveryLookup) {
  TLayoutDocument doc;
  std::vector<QString> journal;
  TTestLookup* a = doc.AddLookup(11, QStringLiteral("A"));
  TTestLookup* b = doc.AddLookup(2, QStringLiteral("B"));
  for (TTestLookup* l : {a, b}) {
    auto* sub = static_cast<TTestSubTable*>(l->AddSubTable());
    // Both subtables write to one journal, so it shows in what order and how often the calls came
    // through.
    sub->Journal = &journal;
    sub->Rules.push_back(doc.AddClass(QStringLiteral("@c") + l->Name(), {1}));
  }
  TMemoryStream undo;
  {
    // Glyph 1 is pending deletion only inside this block. The undo data is saved while the mark is
    // set and read back after it has been lifted.
    TLayoutDocument::TPendingDeletion pending(doc, {1});
    doc.Set->SaveToUndoStream(undo);
  }
  undo.SetPosition(0);
  doc.Set->LoadFromUndoStream(undo);
  // Each reader has to take as much as its writer left. A byte too many or too few would shift
  // everything saved behind it.
  EXPECT_EQ(undo.Position(), undo.Size());
  // The journal holds other calls as well. Only the undo entries matter here, and there must be
  // one for each of the two lookups.
  std::erase_if(journal, [](const QString& e) { return !e.contains(QStringLiteral("undo")); });
  EXPECT_EQ(journal, (std::vector<QString>{QStringLiteral("Subtable 1 undo 1"), QStringLiteral("Subtable 1 undo 1")}));

  TMemoryStream masters;
  doc.Set->SaveToUndoStreamMasters(masters);
  masters.SetPosition(0);
  doc.Set->LoadFromUndoStreamMasters(masters);
  EXPECT_EQ(masters.Position(), masters.Size());
}

// ---------------------------------------------------------------------------
// Editing

TEST(FeatureSetEditing, DeleteFeatureReachesLanguagesAndVariations) {
  TVariableDocument doc;
  TOpenTypeFeatureSet& set = doc.Set();
  TTestLookup* l = doc.Doc.AddLookup(14, QStringLiteral("L"));
  set.AddScript(ScriptTag("latn"))->AddLanguage(LanguageTag("TRK"));
  set.AddScript(ScriptTag("cyrl"));
  set.AddLookupToFeature(ScriptTag("latn"), FeatureTag("liga"), l, false);
  // Without a DFLT script to share from, cyrl gets a second liga feature of its own. Items(1)
  // below is that one, and it must outlast the deletion of the first.
  set.AddLookupToFeature(ScriptTag("cyrl"), FeatureTag("liga"), l, false);
  TOpenTypeFeature* liga = set.Features().Items(0);
  // The deleted feature is in the language system's list and is also its required feature. Both
  // links must go, or the second would point to a deleted object.
  set.Scripts().FindByTag(ScriptTag("latn"))->DefaultLanguage()->SetRequiredFeature(liga);
  TOpenTypeFeature* other = set.Features().Items(1);
  AddVariation(set, doc.Wght, 500, 900, liga, l);
  TOpenTypeFeatureVariation* keep = AddVariation(set, doc.Wght, 100, 200, other, l);
  set.DeleteFeature(liga);
  for (TOpenTypeFeatureScript* script : set.Scripts().List())
    script->ForEachLanguage([&](TOpenTypeFeatureLanguage* lang) {
      EXPECT_FALSE(lang->Features().Contains(liga));
      EXPECT_EQ(lang->RequiredFeature(), nullptr);
    });
  // The variation itself stays in the list with its condition. It merely loses the substitution
  // that began at the deleted feature.
  EXPECT_EQ(set.Variations().Items(0)->Substitutions().Count(), 0);
  EXPECT_EQ(keep->Substitutions().Count(), 1);
  EXPECT_EQ(set.Features().IndexOf(liga), -1);
}

TEST(FeatureSetEditing, CloneReplaceAndDeleteLookups) {
  TLayoutDocument doc;
  TOpenTypeFeatureSet& set = *doc.Set;
  TTestLookup* kern = doc.AddLookup(2, QStringLiteral("Kern"));
  TTestLookup* last = doc.AddLookup(11, QStringLiteral("Last"));
  kern->AddSubTable();
  TAbstractFeatureSetLookup* clone = set.CloneLookup(kern);
  EXPECT_EQ(clone->Name(), QStringLiteral("Kern_1"));
  // The clone goes in right behind its source and moves Last to index 2. Lookup order matters in a
  // font, since lookups are applied in list order.
  EXPECT_EQ(set.Lookups().IndexOf(clone), 1);
  EXPECT_EQ(clone->SubTables().Count(), 1);
  // A lookup of a type that CloneLookup has no case for. It must raise instead of handing back
  // null or a half-made copy.
  struct TExtension : TTestLookup {
    using TTestLookup::TTestLookup;
  };
  auto* extension = new TExtension(&set, 255);
  set.Lookups().Add(extension);
  try {
    set.CloneLookup(extension);
    ADD_FAILURE();
  } catch (const EFeatureSetException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Unsupported Lookup type \"255\""));
  }

  set.AddLookupToFeature(ScriptTag("latn"), FeatureTag("kern"), kern, false);
  TOpenTypeFeature* feature = set.Features().Items(0);
  feature->Lookups().Add(last);
  // Before the call the list is Kern, Kern_1, Last, extension. Afterwards Last is at 0 and Kern at
  // 2, so the two have changed places and Kern is still in the set.
  set.ReplaceLookup(kern, last, false, true);
  EXPECT_EQ(set.Lookups().IndexOf(last), 0);
  EXPECT_EQ(set.Lookups().IndexOf(kern), 2);
  // The feature held both: the old one goes, the new one is not doubled.
  EXPECT_EQ(LookupNames(feature), std::vector<QString>{QStringLiteral("Last")});

  // Deleting by name also takes the lookup out of the features that refer to it, so no feature is
  // left with a pointer to a deleted lookup.
  set.DeleteLookup(QStringLiteral("Last"));
  EXPECT_EQ(feature->Lookups().Count(), 0);
  EXPECT_EQ(set.Lookups().FindByName(QStringLiteral("Last")), nullptr);
}

TEST(FeatureSetEditing, MergeReplacesListsAndDeleteLanguageOfTheDefault) {
  TVariableDocument source;
  FillSample(source);
  TVariableDocument target;
  target.Doc.AddLookup(11, QStringLiteral("Old"));
  target.Set().AddScript(ScriptTag("grek"));
  target.Set().Merge(source.Set());
  // The target had a lookup "Old" and a script grek. Equal content means that both are gone, not
  // that the source was added to them.
  EXPECT_TRUE(target.Set().EqualContent(source.Set()));
  EXPECT_EQ(target.Set().Lookups().FindByName(QStringLiteral("Old")), nullptr);

  TOpenTypeFeatureScript* latn = target.Set().Scripts().Items(0);
  TOpenTypeFeatureLanguage* dflt = latn->DefaultLanguage();
  // The default language system has its own slot outside the list. Deleting it clears the slot and
  // leaves TRK where it is.
  target.Set().DeleteLanguage(dflt);
  EXPECT_EQ(latn->DefaultLanguage(), nullptr);
  EXPECT_EQ(latn->Languages().Count(), 1);
  target.Set().DeleteLanguage(latn->Languages().Items(0));
  // A script is empty once it has neither a default language system nor an entry in its list.
  EXPECT_TRUE(latn->Empty());
}

TEST(FeatureSetEditing, ReferenceCountsAndClearing) {
  TVariableDocument doc;
  FillSample(doc);
  TOpenTypeFeatureSet& set = doc.Set();
  // The counts are not kept up to date by edits. They are worked out here in one go, so they have
  // to be asked for again after a change, as is done below for salt.
  set.UpdateReferenceCounters();
  TOpenTypeFeature* liga = set.Features().FindByTag(FeatureTag("liga"));
  // The default and the TRK language systems share the new feature.
  EXPECT_EQ(liga->RefCount(), 2);
  EXPECT_EQ(set.Lookups().FindByName(QStringLiteral("Kern"))->RefCount(), 3);  // two systems and the variation
  // The variation's own target feature counts once, the unused one not at all.
  TOpenTypeFeature* unused = set.AddFeature(FeatureTag("salt"));
  set.UpdateReferenceCounters();
  // A feature that no language system and no variation uses has a count of 0, and its display name
  // says so.
  EXPECT_TRUE(unused->GetDisplayNameEx().endsWith(QStringLiteral(" <- not used!")));
  EXPECT_EQ(set.Variations().Items(0)->Substitutions().Items(0)->FeatureTo->RefCount(), 1);
  EXPECT_FALSE(set.IsEmpty());
  set.Clear(false);
  // Nothing in the sample is kept by a partial clear, as it has no anchors or anchor classes, so
  // the set counts as empty.
  EXPECT_TRUE(set.IsEmpty());
  EXPECT_EQ(set.Variations().Count(), 0);
}

// ---------------------------------------------------------------------------
// Building

TEST(FeatureSetBuilding, LookupsUnderFeatureTags) {
  TLayoutDocument doc;
  TOpenTypeFeatureSet& set = *doc.Set;
  TTestLookup* l = doc.AddLookup(14, QStringLiteral("L"));
  // One call builds the whole path: script latn, its default language system, the feature liga and
  // the lookup in it. No DFLT script appears on its own.
  set.AddLookupToFeature(ScriptTag("latn"), FeatureTag("liga"), l, false);
  ASSERT_EQ(set.Scripts().Count(), 1);
  EXPECT_EQ(set.Scripts().FindByTag(ScriptTag("DFLT")), nullptr);
  TOpenTypeFeature* liga = set.Scripts().Items(0)->DefaultLanguage()->Features().Items(0);
  EXPECT_EQ(liga->Tag(), FeatureTag("liga"));
  EXPECT_EQ(LookupNames(liga), std::vector<QString>{QStringLiteral("L")});
  // A new feature takes the short name of its tag with the first free number.
  EXPECT_EQ(liga->Name(), QStringLiteral("StandardLigatures1"));

  // With a DFLT script that lacks liga, its default system takes latn's feature.
  TLayoutDocument doc2;
  TOpenTypeFeatureSet& set2 = *doc2.Set;
  TTestLookup* l2 = doc2.AddLookup(14, QStringLiteral("L"));
  // The default language system must exist beforehand, because it is what receives the feature.
  set2.AddScript(ScriptTag("DFLT"))->ForceLanguage(DefaultLanguageTag);
  set2.AddLookupToFeature(ScriptTag("latn"), FeatureTag("liga"), l2, false);
  TOpenTypeFeature* latnLiga = set2.Scripts().FindByTag(ScriptTag("latn"))->DefaultLanguage()->Features().Items(0);
  // The same feature object is shared, not copied, so the set still has one feature and a later
  // change reaches both scripts.
  EXPECT_EQ(set2.Scripts().FindByTag(ScriptTag("DFLT"))->DefaultLanguage()->Features().Items(0), latnLiga);
  EXPECT_EQ(set2.Features().Count(), 1);

  // An existing feature in the default system: a language system without one gets its own.
  TTestLookup* m = doc2.AddLookup(14, QStringLiteral("M"));
  set2.Scripts().FindByTag(ScriptTag("latn"))->AddLanguage(LanguageTag("NLD"));
  set2.AddLookupToFeature(ScriptTag("latn"), FeatureTag("liga"), m, true);
  // With true as the last argument the lookups already there give way to the new one: the feature
  // held L and now holds M alone.
  EXPECT_EQ(LookupNames(latnLiga), std::vector<QString>{QStringLiteral("M")});
  TOpenTypeFeature* nld = set2.Scripts().FindByTag(ScriptTag("latn"))->Languages().Items(0)->Features().Items(0);
  // NLD was added after the feature and did not have it. It gets a new one, whose name takes the
  // next free number, 2, because StandardLigatures1 is taken.
  EXPECT_NE(nld, latnLiga);
  EXPECT_EQ(nld->Name(), QStringLiteral("StandardLigatures2"));
}

TEST(FeatureSetBuilding, DirectionsScriptOrderAndSuffixes) {
  // Direction 0 means left-to-right scripts, 1 right-to-left scripts and 2 both.
  for (uint8_t direction : {0, 1, 2}) {
    TLayoutDocument doc;
    TOpenTypeFeatureSet& set = *doc.Set;
    for (const char* s : {"latn", "arab", "hebr", "cyrl"}) set.AddScript(ScriptTag(s));
    TTestLookup* l = doc.AddLookup(2, QStringLiteral("K"));
    set.AddLookupToFeature(FeatureTag("kern"), l, direction);
    for (TOpenTypeFeatureScript* script : set.Scripts().List()) {
      const bool rtl = IsRightToLeftScript(script->Tag());
      // For direction 0 and latn this compares false with false, so latn is expected; for arab it
      // compares false with true. With direction 1 the two answers change places.
      const bool expected = direction == 2 || (direction == 1) == rtl;
      // The scripts were added without language systems, so a default language system appears just
      // where the lookup was placed.
      EXPECT_EQ(script->DefaultLanguage() != nullptr, expected) << int(direction);
    }
    EXPECT_EQ(set.Features().Count(), 1);  // one new feature shared by all
  }
  TLayoutDocument doc;
  doc.Set->AddScript(ScriptTag("latn"));
  doc.Set->AddScript(ScriptTag("arab"));
  // latn was added first, yet arab comes first in the list: AddScript puts a script at its sorted
  // place and not at the end.
  EXPECT_EQ(doc.Set->Scripts().Items(0)->Tag(), ScriptTag("arab"));

  // The more telling tag wins: a stylistic set gives way to small capitals, and a character
  // variant to a stylistic set. When neither is preferred, the first stays.
  EXPECT_EQ(TOpenTypeFeatureSet::PreferredFeatureSuffix(QStringLiteral("ss03"), QStringLiteral("smcp")),
            QStringLiteral("smcp"));
  EXPECT_EQ(TOpenTypeFeatureSet::PreferredFeatureSuffix(QStringLiteral("cv05"), QStringLiteral("ss20")),
            QStringLiteral("ss20"));
  EXPECT_EQ(TOpenTypeFeatureSet::PreferredFeatureSuffix(QStringLiteral("abcd"), QStringLiteral("efgh")),
            QStringLiteral("abcd"));
}

TEST(FeatureSetBuilding, PropagateFindAndRightToLeft) {
  TLayoutDocument doc;
  TOpenTypeFeatureSet& set = *doc.Set;
  TTestLookup* l = doc.AddLookup(14, QStringLiteral("L"));
  set.AddLookupToFeature(ScriptTag("DFLT"), FeatureTag("ccmp"), l, false);
  // arab has URD but no default language system, which shows whether propagation would create one.
  set.AddScript(ScriptTag("arab"))->AddLanguage(LanguageTag("URD"));
  set.PropagateDefaultScriptFeatures();
  TOpenTypeFeatureScript* arab = set.Scripts().FindByTag(ScriptTag("arab"));
  EXPECT_EQ(arab->DefaultLanguage(), nullptr);  // only existing systems take it
  EXPECT_TRUE(arab->Languages().Items(0)->ContainsFeature(FeatureTag("ccmp")));
  TOpenTypeFeature* ccmp = set.Features().Items(0);
  // The feature counts as right-to-left because it is now reached through arab as well. It came
  // from DFLT, which alone would not tell its direction.
  EXPECT_TRUE(set.FeatureInRTL(ccmp));
  EXPECT_EQ(set.FindFeature(ScriptTag("arab"), LanguageTag("URD"), FeatureTag("ccmp")), ccmp);
  // The search does not fall back to the DFLT script, although ccmp is there: with no grek script
  // the answer is null.
  EXPECT_EQ(set.FindFeature(ScriptTag("grek"), DefaultLanguageTag, FeatureTag("ccmp")), nullptr);
}

// ---------------------------------------------------------------------------
// Variations

TEST(FeatureVariations, MatchingOnTheGrid) {
  TVariableDocument doc;
  TOpenTypeFeatureSet& set = doc.Set();
  TTestLookup* l = doc.Doc.AddLookup(11, QStringLiteral("L"));
  TOpenTypeFeature* from = set.AddFeature(FeatureTag("rvrn"));
  // Normalised 0.5 to 1 on the weight axis (default 400, max 900).
  TOpenTypeFeatureVariation* v = AddVariation(set, doc.Wght, 650, 900, from, l);
  // The first point is 0.00001 below the bound, less than one step of 1/16384 in the 2.14 numbers
  // OpenType uses for normalised coordinates, and still matches. The second is 0.01 below and does
  // not.
  TLayerInterpolated near(TVarTuple{0.49999, 0.0}), below(TVarTuple{0.49, 0.0});
  EXPECT_TRUE(v->Matches(&near, TLookupType::ltGSUB));
  EXPECT_FALSE(v->Matches(&below, TLookupType::ltGSUB));
  EXPECT_FALSE(v->Matches(&near, TLookupType::ltGPOS));  // no GPOS lookup involved
  EXPECT_EQ(set.Variations().FindReplacement(&near, TLookupType::ltGSUB), v);
  // No conditions: everywhere.
  TOpenTypeFeatureVariation* all = set.Variations().AddVariation();
  all->Substitutions().AddSubstitution(from, set.AddFeature(FeatureTag("rvrn")));
  all->Substitutions().Items(0)->FeatureTo->Lookups().Add(l);
  // The weight variation comes first but does not fit at 0.49, so the search goes on to the one
  // without conditions.
  EXPECT_EQ(set.Variations().FindReplacement(&below, TLookupType::ltGSUB), all);

  TVarCondition a(&set, doc.Wght, 400, 700), b(&set, doc.Wght, 700, 900);
  // The ranges share just the value 700. Touching ends do not count as an overlap, otherwise
  // pieces that were split at a common bound would overlap again.
  EXPECT_FALSE(a.Overlaps(&b));
  // The display name uses user units, not the normalised 0.5 to 1.
  EXPECT_EQ(v->GetDisplayNameEx(), QStringLiteral("Variation (wght: 650 to 900)"));
}

TEST(FeatureVariations, SplitOverlaps) {
  TVariableDocument doc;
  TOpenTypeFeatureSet& set = doc.Set();
  TTestLookup* p = doc.Doc.AddLookup(11, QStringLiteral("P"));
  TTestLookup* q = doc.Doc.AddLookup(11, QStringLiteral("Q"));
  TOpenTypeFeature* from = set.AddFeature(FeatureTag("rvrn"));
  // The two ranges, 0 to 0.6 and 0.4 to 1, have their bounds at 0, 0.4, 0.6 and 1. Cutting at
  // these gives three pieces that touch but do not overlap.
  AddVariation(set, doc.Wght, 0, 0.6, from, p);
  AddVariation(set, doc.Wght, 0.4, 1, from, q);
  set.SplitOverlappingVariations();
  ASSERT_EQ(set.Variations().Count(), 3);
  struct Expect {
    double Min, Max;
    std::vector<QString> Lookups;
  };
  // Where both ranges applied, the piece gets the lookups of both, here Q before P. Where just one
  // applied, the piece keeps its single lookup.
  const Expect expect[] = {{0, 0.4, {QStringLiteral("P")}},
                           {0.4, 0.6, {QStringLiteral("Q"), QStringLiteral("P")}},
                           {0.6, 1, {QStringLiteral("Q")}}};
  for (int i = 0; i < 3; ++i) {
    const TOpenTypeFeatureVariation* v = set.Variations().Items(i);
    EXPECT_DOUBLE_EQ(v->Conditions().Items(0)->MinValue, expect[i].Min) << i;
    EXPECT_DOUBLE_EQ(v->Conditions().Items(0)->MaxValue, expect[i].Max) << i;
    EXPECT_EQ(LookupNames(v->Substitutions().Items(0)->FeatureTo), expect[i].Lookups) << i;
  }

  // Equal condition sets become one.
  TVariableDocument twin;
  TTestLookup* a = twin.Doc.AddLookup(11, QStringLiteral("A"));
  TTestLookup* b = twin.Doc.AddLookup(11, QStringLiteral("B"));
  TOpenTypeFeature* f = twin.Set().AddFeature(FeatureTag("rvrn"));
  AddVariation(twin.Set(), twin.Wght, 500, 900, f, a);
  AddVariation(twin.Set(), twin.Wght, 500, 900, f, b);
  // With equal ranges there is nothing to cut. One variation remains, and its target feature holds
  // the lookups of both, A before B.
  twin.Set().SplitOverlappingVariations();
  ASSERT_EQ(twin.Set().Variations().Count(), 1);
  EXPECT_EQ(LookupNames(twin.Set().Variations().Items(0)->Substitutions().Items(0)->FeatureTo),
            (std::vector<QString>{QStringLiteral("A"), QStringLiteral("B")}));

  // Overlapping on the weight but apart on the width: no overlap at all.
  TVariableDocument apart;
  TTestLookup* x = apart.Doc.AddLookup(11, QStringLiteral("X"));
  TOpenTypeFeature* g = apart.Set().AddFeature(FeatureTag("rvrn"));
  // The weights overlap from 400 to 600, but the widths 50 to 80 and 120 to 200 have no value in
  // common. Conditions must all hold together, so no instance can meet both variations.
  TOpenTypeFeatureVariation* v1 = AddVariation(apart.Set(), apart.Wght, 100, 600, g, x);
  v1->Conditions().AddConditionUser(apart.Wdth, 50, 80);
  TOpenTypeFeatureVariation* v2 = AddVariation(apart.Set(), apart.Wght, 400, 900, g, x);
  v2->Conditions().AddConditionUser(apart.Wdth, 120, 200);
  apart.Set().SplitOverlappingVariations();
  ASSERT_EQ(apart.Set().Variations().Count(), 2);
  // The original bounds are still there: neither variation was cut at 400 or 600.
  EXPECT_DOUBLE_EQ(v1->Conditions().Items(0)->MaxValue, 600);
  EXPECT_DOUBLE_EQ(v2->Conditions().Items(0)->MinValue, 400);
  EXPECT_EQ(v2->Substitutions().Items(0)->FeatureTo->Lookups().Count(), 1);
}

TEST(FeatureVariations, SubSetCleanUpAndDupes) {
  TVariableDocument doc;
  TOpenTypeFeatureSet& set = doc.Set();
  TTestLookup* l = doc.Doc.AddLookup(11, QStringLiteral("L"));
  TOpenTypeFeature* from = set.AddFeature(FeatureTag("rvrn"));
  TOpenTypeFeatureVariation* keep = AddVariation(set, doc.Wght, 600, 900, from, l);
  AddVariation(set, doc.Wght, 800, 900, from, l);
  // One value per axis in axis order, so weight runs from 300 to 700 and width is fixed at 100.
  TVarCoordinates lo, hi;
  lo.Add(300);
  lo.Add(100);
  hi.Add(700);
  hi.Add(100);
  // The range 600 to 900 is cut to 600 to 700. The second one, 800 to 900, lies wholly outside and
  // its variation is removed.
  set.Variations().SubSet(lo, hi);
  ASSERT_EQ(set.Variations().Count(), 1);
  EXPECT_EQ(set.Variations().Items(0), keep);
  EXPECT_DOUBLE_EQ(keep->Conditions().Items(0)->MinValue, 600);
  EXPECT_DOUBLE_EQ(keep->Conditions().Items(0)->MaxValue, 700);

  // Two substitutions from one feature: the first stays, sorted by feature order.
  TOpenTypeFeature* early = set.AddFeature(FeatureTag("calt"), true);
  TOpenTypeFeature* second = set.AddFeature(FeatureTag("rvrn"));
  // A second substitution from the same feature with another target. One source can have just one
  // replacement when the font is saved.
  keep->Substitutions().AddSubstitution(from, second);
  keep->Substitutions().AddSubstitution(early, second);
  set.Variations().PrepareForFontSave();
  ASSERT_EQ(keep->Substitutions().Count(), 2);
  EXPECT_EQ(keep->Substitutions().Items(0)->FeatureFrom, early);
  // The target is still the one AddVariation made, so it was the later substitution that was
  // dropped.
  EXPECT_NE(keep->Substitutions().Items(1)->FeatureTo, second);

  // Condition sets with the same conditions in another order do not match.
  TVarConditions ab(&set), ba(&set);
  ab.AddConditionUser(doc.Wght, 400, 500);
  ab.AddConditionUser(doc.Wdth, 60, 70);
  ba.AddConditionUser(doc.Wdth, 60, 70);
  ba.AddConditionUser(doc.Wght, 400, 500);
  EXPECT_FALSE(ab.Matches(ba));
  EXPECT_EQ(ab.GetDisplayName(), QStringLiteral("(wght: 400 to 500) (wdth: 60 to 70)"));
}

TEST(FeatureVariations, AxisDeletionUndo) {
  TVariableDocument doc;
  TOpenTypeFeatureSet& set = doc.Set();
  TTestLookup* l = doc.Doc.AddLookup(11, QStringLiteral("L"));
  TOpenTypeFeature* from = set.AddFeature(FeatureTag("rvrn"));
  TOpenTypeFeatureVariation* v = AddVariation(set, doc.Wdth, 60, 80, from, l);
  // The width condition stands first and the weight condition second, so the undo has to bring the
  // lost one back in front, not at the end.
  v->Conditions().AddConditionUser(doc.Wght, 500, 900);
  TMemoryStream before;
  set.Variations().SaveToProjectStream(before);
  // The undo data must be saved after the axis is marked and before its conditions are deleted:
  // afterwards the range 60 to 80 would be nowhere to read from.
  doc.Wdth->MarkForDeletion();
  TMemoryStream undo;
  set.Variations().SaveToUndoStreamAxis(undo);
  // This removes the conditions on the axis and leaves Axes alone, so the axis is still there for
  // the restored condition to refer to.
  set.Variations().DeleteVariationAxis(doc.Wdth->ItemIndex());
  EXPECT_EQ(v->Conditions().Count(), 1);
  undo.SetPosition(0);
  set.Variations().LoadFromUndoStreamAxis(undo);
  TMemoryStream after;
  set.Variations().SaveToProjectStream(after);
  // Equal bytes cover the range, the axis and the position of the condition at once.
  EXPECT_EQ(after.Bytes(), before.Bytes());
}

// ---------------------------------------------------------------------------
// Feature parameters

namespace {

// Takes the first feature with the tag, which must exist, as the result of the search is used
// unchecked.
QByteArray ParamsOf(TOpenTypeFeatureSet& aSet, const char* aTag) {
  return aSet.Features().FindByTag(FeatureTag(aTag))->FeatureParams().Bytes();
}

// Looks among the records of platform 3, encoding 1, Windows with Unicode. Without such a list the
// result is an empty string, so a missing name fails the comparison and does not crash.
QString NameAt(const TNameList& aNames, uint16_t aLanguage, uint16_t aId) {
  const TNamePlatformList* windows = aNames.GetNamePlatformList(3, 1);
  QString text;
  if (windows) windows->GetNameStringEx(aLanguage, aId, text);
  return text;
}

}  // namespace

TEST(FeatureParameters, OpticalSizeAndStylisticSets) {
  TLayoutDocument doc;
  TOpenTypeFeatureSet& set = *doc.Set;
  set.AddFeature(FeatureTag("size"));
  set.AddFeature(FeatureTag("ss01"));
  TFeatureParams& params = set.FeatureParams();
  params.OTLFFeatureParamOpticalSize().DesignSize = 100;
  params.OTLFFeatureParamOpticalSize().RangeEndAt = 140;
  params.OTLFFeatureParamStylisticSets().AddNaming(0x409, 1, QStringLiteral("Round"));
  params.OTLFFeatureParamStylisticSets().AddNaming(0x407, 1, QStringLiteral("Rund"));
  // Set 2 has a name but the document has no ss02 feature. It must use up no name id, which the
  // count of 257 below confirms.
  params.OTLFFeatureParamStylisticSets().AddNaming(0x409, 2, QStringLiteral("No feature"));
  TNameList names;
  params.AddToName(names, set.Features());
  // Five 16-bit words with the high byte first. The design size 100 is 0x0064. The range end of
  // 140 is left out, since no subfamily was set for it to belong to.
  EXPECT_EQ(ParamsOf(set, "size"), QByteArray::fromHex("00640000000000000000"));
  // A version word of 0 and then the name id 0x0100, which is 256. The English and the German name
  // share that id and differ by language.
  EXPECT_EQ(ParamsOf(set, "ss01"), QByteArray::fromHex("00000100"));
  EXPECT_EQ(NameAt(names, 0x409, 256), QStringLiteral("Round"));
  EXPECT_EQ(NameAt(names, 0x407, 256), QStringLiteral("Rund"));
  EXPECT_EQ(names.GetNextAvailableFontSpecificNameId(), 257);  // ss02 has no feature

  // Import: the records come back as names.
  TLayoutDocument imported;
  TFeatureParams& back = imported.Set->FeatureParams();
  // Item 0 belongs to ss01: the ids are counted from 0 and the stylistic sets from 1.
  back.OTLFFeatureParamStylisticSets().Ids.SetItems(0, 256);
  back.OTLFFeatureParamOpticalSize().SubfamilyValue = 1;
  back.OTLFFeatureParamOpticalSize().UISubfamilyNameID = 300;
  EXPECT_TRUE(back.ProcessNaming(0x409, 256, QStringLiteral("Round")));
  EXPECT_TRUE(back.ProcessNaming(0x409, 300, QStringLiteral("Caption")));
  // A name id is taken once per language. The second record for 0x409 and 300 is refused, so
  // "Caption" stays as the only name.
  EXPECT_FALSE(back.ProcessNaming(0x409, 300, QStringLiteral("Caption again")));
  EXPECT_FALSE(back.ProcessNaming(0x409, 0, QStringLiteral("never")));
  EXPECT_TRUE(back.OTLFFeatureParamStylisticSets().IncludesStylisticSet(1));
  EXPECT_EQ(back.OTLFFeatureParamOpticalSize().Names.Count(), 1);
}

TEST(FeatureParameters, CharacterVariantIdsAvoidTakenRecords) {
  for (bool taken : {false, true}) {
    SCOPED_TRACE(taken);
    TLayoutDocument doc;
    TOpenTypeFeatureSet& set = *doc.Set;
    set.AddFeature(FeatureTag("cv01"));
    TCharacterVariant& cv = set.FeatureParams().OTLFFeatureParamCharacterVariants().Items(0);
    // The names are added out of order on purpose. Id 1 is the label, and 100 and up are the named
    // parameters, which have to come out as 100, 101 whatever the order of adding.
    cv.Names.AddName(0x409, 101, QStringLiteral("second"));
    cv.Names.AddName(0x409, 1, QStringLiteral("label"));
    cv.Names.AddName(0x409, 100, QStringLiteral("first"));
    cv.Characters.Add(0x61);
    TNameList names;
    // The record stands on another platform, Macintosh, but the id is shared by all platforms, so
    // 258 counts as taken.
    if (taken) names.SetNameString(1, 0, 0, 258, QStringLiteral("kept"));
    set.FeatureParams().AddToName(names, set.Features());
    if (!taken) {
      // Format 0, label 0x0100, no tooltip and no sample text, 2 parameters from 0x0101, then one
      // character, 0x61, in three bytes.
      EXPECT_EQ(ParamsOf(set, "cv01"), QByteArray::fromHex("0000010000000000000201010001000061"));
      EXPECT_EQ(NameAt(names, 0x409, 257), QStringLiteral("first"));
      EXPECT_EQ(NameAt(names, 0x409, 258), QStringLiteral("second"));
    } else {
      EXPECT_EQ(cv.FeatUiLabelNameId, 256);
      // The table stores just the first parameter id and their number, so the ids must be
      // consecutive. 257 is free but 258 is not, so the pair moves on to 259 and 260.
      EXPECT_EQ(cv.FirstParamUiLabelNamedId, 259);
      EXPECT_EQ(NameAt(names, 0x409, 259), QStringLiteral("first"));
      EXPECT_EQ(NameAt(names, 0x409, 260), QStringLiteral("second"));
      const TNamePlatformList* mac = names.GetNamePlatformList(1, 0);
      ASSERT_NE(mac, nullptr);
      QString kept;
      EXPECT_TRUE(mac->GetNameStringEx(0, 258, kept));
      // The record that was there first keeps its id and its text.
      EXPECT_EQ(kept, QStringLiteral("kept"));
    }
    EXPECT_EQ(cv.NumberOfNamedParameters, 2);
    EXPECT_EQ(NameAt(names, 0x409, 256), QStringLiteral("label"));
  }
}

TEST(FeatureParameters, CharacterVariantReadBackAndLimits) {
  TLayoutDocument doc;
  TFeatureParamCharacterVariants& cvs = doc.Set->FeatureParams().OTLFFeatureParamCharacterVariants();
  // Label 0x100, tooltip 0x101, sample text 0x102, two parameters from 0x103, and two characters
  // of three bytes each.
  TMemoryStream table(QByteArray::fromHex("00000100010101020002010300020000610000e9"));
  // Index 4 stands for cv05, as the items are counted from 0.
  cvs.LoadFeatureParamsFromStream(4, table);
  TCharacterVariant& cv = cvs.Items(4);
  EXPECT_TRUE(cv.IsAvailable);
  EXPECT_EQ(cv.FirstParamUiLabelNamedId, 0x103);
  EXPECT_EQ(cv.Characters.Values(), (std::vector<int32_t>{0x61, 0xe9}));
  EXPECT_TRUE(cvs.ProcessNaming(0x409, 0x104, QStringLiteral("p1")));
  // 0x104 is the second parameter: 0x104 - 0x103 = 1, and the names of parameters start at 100, so
  // it is stored under 101.
  EXPECT_EQ(cv.Names.FindByLangName(0x409, 101)->NameString, QStringLiteral("p1"));
  // There are 99 character variants, with indexes 0 to 98. The query has to answer false on either
  // side of the range, not read beyond it.
  EXPECT_FALSE(cvs.IncludesCharacterVariant(99));
  EXPECT_FALSE(cvs.IncludesCharacterVariant(-1));
  // The count announces five characters, but the bytes of just one follow.
  TMemoryStream cut(QByteArray::fromHex("0000010001010102000201030005000061"));
  EXPECT_THROW(cvs.LoadFeatureParamsFromStream(5, cut), Exception);

  // More characters than the 16-bit count holds: refused, not cut short.
  TOpenTypeFeatureSet& set = *doc.Set;
  set.AddFeature(FeatureTag("cv02"));
  TCharacterVariant& big = cvs.Items(1);
  big.Names.AddName(0x409, 1, QStringLiteral("big"));
  // 65536 characters are one more than the largest 16-bit number, 65535. Written as they are, the
  // count would wrap to 0.
  for (int32_t c = 0; c < 65536; ++c) big.Characters.Add(c);
  TNameList names;
  EXPECT_THROW(set.FeatureParams().AddToName(names, set.Features()), EFeatureSetException);
}

TEST(FeatureParameters, ProjectFormAndList) {
  TLayoutDocument doc;
  TFeatureParams& params = doc.Set->FeatureParams();
  params.OTLFFeatureParamOpticalSize().DesignSize = 0x0102;
  // The last variant, cv99. A loop that ends one too early would lose it.
  params.OTLFFeatureParamCharacterVariants().Items(98).Characters.Add(0x263a);
  TMemoryStream stream;
  params.SaveToProjectStream(stream);
  EXPECT_EQ(stream.Bytes().left(8), QByteArray::fromHex("0102000000000000"));
  // The empty form takes 808 bytes, and the one character adds four.
  EXPECT_EQ(stream.Size(), 808 + 4);
  TFeatureParams back;
  stream.SetPosition(0);
  back.LoadFromProjectStream(stream);
  TMemoryStream again;
  back.SaveToProjectStream(again);
  EXPECT_EQ(again.Bytes(), stream.Bytes());

  TFeatureParamList list;
  list.AddFeatureParam(doc.Set.get(), QStringLiteral("p"));
  TFeatureParam* later = list.AddFeatureParam(doc.Set.get(), QStringLiteral("p"));
  // Names in this list need not be unique. With two entries called "p" the search gives the one
  // added last.
  EXPECT_EQ(list.FindByName(QStringLiteral("p")), later);
  // The type decides which part is present: after choosing the character variant its accessor
  // gives an object, and the one for the optical size gives null.
  later->SetFeatureParamType(TFeatureParamType::fptcvar);
  EXPECT_NE(later->CharacterVariant(), nullptr);
  EXPECT_EQ(later->OpticalSize(), nullptr);
}

// ---------------------------------------------------------------------------
// Scripts, language systems, features and their lists

TEST(FeatureLists, UniqueNamesAreTheFirstFreeCandidateByEitherRoad) {
  // The list's pass and the namer of appended features give the name
  // MakeUniqueName gives over the other features' names: compared without
  // regard to A to Z and untrimmed, numbers written without leading zeros,
  // "_" before the number after a short name ending in a digit.
  struct Case {
    std::vector<QString> Taken;
    const char* Tag;
    QString Name;
    QString Expected;
  };
  // In the first case Kerning1 and kerning2 are taken, but Kerning03 does not block Kerning3. In
  // the third the trailing blank makes the taken name a different one. In the fourth the short
  // name ends in a digit, so the number follows "_". In the last the name is taken apart from
  // case, and counting starts at 1 from the short name.
  const Case cases[] = {
      {{"Kerning1", "kerning2", "Kerning03", "Kerning4"}, "kern", "", "Kerning3"},
      {{"kerning"}, "kern", "Kerning", "Kerning1"},
      {{"Kerning "}, "kern", "Kerning", "Kerning"},
      {{"Unknown_zz01_1"}, "zz01", "", "Unknown_zz01_2"},
      {{"Kerning1"}, "kern", "kerning1", "Kerning2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Tag);
    TLayoutDocument doc;
    TOpenTypeFeatureSet& set = *doc.Set;
    QStringList others;
    for (const QString& name : c.Taken) {
      set.AddFeature(FeatureTag(c.Tag))->SetName(name);
      others << name;
    }
    // The namer reads the names when it is made. It is built before the new feature is added, so
    // it knows the other names and not the feature's own.
    TOpenTypeFeatureList::TNamer namer(set.Features());
    TOpenTypeFeature* feature = set.AddFeature(FeatureTag(c.Tag));
    EXPECT_EQ(TOpenTypeFeatureList::MakeUniqueName(others, c.Name, FeatureTagShortName(feature->Tag()), 1, false),
              c.Expected);
    feature->SetName(c.Name);
    set.Features().ForceUniqueName(feature);
    EXPECT_EQ(feature->Name(), c.Expected);
    // The list's pass has already changed the name, so it is set back before the namer gets the
    // same task.
    feature->SetName(c.Name);
    namer.ForceUniqueName(feature);
    EXPECT_EQ(feature->Name(), c.Expected);
  }

  // Appended one after another, named or not, they get the same names by
  // either road; a feature the namer read before goes to the list's pass.
  const std::vector<QString> names = {"", "Kerning3", "", "", "kerning", "Kerning", ""};
  std::vector<QString> byList, byNamer;
  // The same steps run twice in separate sets, once with each way of naming, and the two lists of
  // names are compared at the end.
  for (std::vector<QString>* result : {&byList, &byNamer}) {
    TLayoutDocument doc;
    TOpenTypeFeatureSet& set = *doc.Set;
    set.AddFeature(FeatureTag("kern"))->SetName(QStringLiteral("Kerning2"));
    TOpenTypeFeatureList::TNamer namer(set.Features());
    for (const QString& name : names) {
      TOpenTypeFeature* feature = set.AddFeature(FeatureTag("kern"));
      feature->SetName(name);
      if (result == &byList)
        set.Features().ForceUniqueName(feature);
      else
        namer.ForceUniqueName(feature);
      result->push_back(feature->Name());
    }
    // Index 0 is the feature made before the namer, so index 1 is the first one appended. Its new
    // name clashes with "kerning", and its own old name Kerning1 is free again, so it gets that
    // back.
    TOpenTypeFeature* first = set.Features().Items(1);
    first->SetName(QStringLiteral("KERNING"));
    if (result == &byNamer)
      namer.ForceUniqueName(first);
    else
      set.Features().ForceUniqueName(first);
    result->push_back(first->Name());
  }
  EXPECT_EQ(byNamer, byList);
  EXPECT_EQ(byList, (std::vector<QString>{"Kerning1", "Kerning3", "Kerning4", "Kerning5", "kerning", "Kerning6",
                                           "Kerning7", "Kerning1"}));
}

TEST(FeatureLists, NamesAndOrder) {
  // The numbered candidate is built from the short name, "kern", not from the name that was taken,
  // "Kerning".
  EXPECT_EQ(TOpenTypeFeatureList::MakeUniqueName({QStringLiteral("kerning")}, QStringLiteral("Kerning"),
                                                 QStringLiteral("kern"), 1, false),
            QStringLiteral("kern1"));
  EXPECT_EQ(TOpenTypeFeatureList::MakeUniqueName({QStringLiteral("kerning")}, QStringLiteral("Kerning"),
                                                 QStringLiteral("ss01"), 1, false),
            QStringLiteral("ss01_1"));
  TLayoutDocument doc;
  TOpenTypeFeatureSet& set = *doc.Set;
  TOpenTypeFeature* blank = set.AddFeature(FeatureTag("liga"));
  blank->SetName(QStringLiteral("  "));
  // A name of blanks does not count as unique, even though no other feature has it.
  EXPECT_FALSE(set.Features().HasUniqueName(blank));
  TOpenTypeFeature* a = set.AddFeature(FeatureTag("kern"));
  TOpenTypeFeature* b = set.AddFeature(FeatureTag("kern"));
  a->SetName(QStringLiteral("Liga"));
  b->SetName(QStringLiteral("liga"));
  EXPECT_FALSE(set.Features().HasUniqueName(a));
  // With false, names that will do are kept. The blank one is filled in, "Liga" stays with the
  // first to have it, and the later "liga" is replaced by a name made from its tag.
  set.Features().CreatePrettyNames(false);
  EXPECT_EQ(blank->Name(), QStringLiteral("StandardLigatures"));
  EXPECT_EQ(a->Name(), QStringLiteral("Liga"));
  EXPECT_EQ(b->Name(), QStringLiteral("Kerning1"));
  // With true every feature is renamed from its tag, so "Liga" on a kern feature goes as well.
  set.Features().CreatePrettyNames(true);
  EXPECT_EQ(a->Name(), QStringLiteral("Kerning1"));
  EXPECT_EQ(b->Name(), QStringLiteral("Kerning2"));

  TOpenTypeFeature* calt = set.AddFeature(FeatureTag("calt"));
  TOpenTypeFeature* c2sc = set.AddFeature(FeatureTag("c2sc"));
  set.Features().SortByTag();
  // Tags are compared character by character, and the digit 2 comes before the letter a.
  EXPECT_EQ(set.Features().Items(0), c2sc);
  EXPECT_EQ(set.Features().Items(1), calt);
  EXPECT_EQ(set.Features().Items(2), a);  // kern before liga, equal tags keep their order
  EXPECT_EQ(set.Features().Items(3), b);
  EXPECT_EQ(blank->GetDisplayName(), QStringLiteral("StandardLigatures (liga)"));
  blank->SetName(QString());
  // Without a name the display falls back to the readable name of the tag, written with a blank.
  EXPECT_EQ(blank->GetDisplayName(), QStringLiteral("Standard Ligatures (liga)"));
}

TEST(FeatureLists, ReferencesAndMatching) {
  TLayoutDocument doc;
  TOpenTypeFeatureSet& set = *doc.Set;
  TTestLookup* x = doc.AddLookup(11, QStringLiteral("X"));
  TTestLookup* y = doc.AddLookup(11, QStringLiteral("Y"));
  TOpenTypeFeature* f = set.AddFeature(FeatureTag("salt"));
  TOpenTypeFeature* g = set.AddFeature(FeatureTag("salt"));
  f->Lookups().Add(x);
  f->Lookups().Add(y);
  g->Lookups().Add(y);
  g->Lookups().Add(x);
  // The two features hold the same lookups in opposite order, and they still match.
  EXPECT_TRUE(f->Matches(g));
  TOpenTypeFeature* twice = set.AddFeature(FeatureTag("salt"));
  twice->Lookups().Add(x);
  twice->Lookups().Add(x);
  EXPECT_FALSE(twice->Matches(f));  // [X, X] is not [X, Y]
  // RemoveLookup takes out each occurrence of the lookup, so the doubled X leaves the list empty.
  twice->RemoveLookup(x);
  EXPECT_EQ(twice->Lookups().Count(), 0);

  TOpenTypeFeatureScript* latn = set.AddScript(ScriptTag("latn"));
  TOpenTypeFeatureLanguage* dflt = latn->ForceLanguage(DefaultLanguageTag);
  EXPECT_EQ(latn->ForceLanguage(DefaultLanguageTag), dflt);
  dflt->Features().Add(f);
  dflt->Features().Add(f);
  // RemoveFeature takes out one occurrence at a time: the feature was added twice and one remains.
  dflt->RemoveFeature(f);
  EXPECT_EQ(dflt->Features().Count(), 1);
  EXPECT_FALSE(latn->Empty());
  TMemoryStream stream;
  latn->SaveToProjectStreamQM14(stream);
  // Behind the four bytes of the tag a 1 says that a default language system follows. The zero at
  // the very end is the number of other language systems.
  EXPECT_EQ(stream.Bytes().mid(4, 4), QByteArray::fromHex("01000000"));
  EXPECT_EQ(stream.Bytes().right(4), QByteArray::fromHex("00000000"));

  // Adding straight to the list skips the sorted insertion of AddScript, so the list is latn,
  // DFLT, arab and gives the sort something to do.
  for (const char* s : {"DFLT", "arab"}) set.Scripts().Add(new TOpenTypeFeatureScript(&set, ScriptTag(s)));
  set.Scripts().SortByName();
  EXPECT_EQ(set.Scripts().Items(0)->Tag(), ScriptTag("DFLT"));
  EXPECT_EQ(set.Scripts().Items(1)->Tag(), ScriptTag("arab"));
  EXPECT_EQ(set.Scripts().Items(2)->Tag(), ScriptTag("latn"));
  EXPECT_EQ(latn->GetDisplayName(), QStringLiteral("Latin (latn)"));
  EXPECT_EQ(latn->AddLanguage(LanguageTag("DEU"))->GetDisplayName(), QStringLiteral("German (DEU)"));
  EXPECT_EQ(dflt->GetDisplayName(), QStringLiteral("Default"));
}

TEST(FeatureLists, FeatureFileOrderOfLanguageSystems) {
  TLayoutDocument doc;
  TOpenTypeFeatureSet& set = *doc.Set;
  TLanguageSystems systems;
  for (const char* s : {"arab", "DFLT", "latn", "cyrl"}) {
    TOpenTypeFeatureScript* script = set.AddScript(ScriptTag(s));
    if (std::string(s) == "latn") {
      // The language systems are collected out of order, TRK before DEU and both before the
      // default one, so the sort has to put all of them right.
      systems.push_back(script->AddLanguage(LanguageTag("TRK")));
      systems.push_back(script->AddLanguage(LanguageTag("DEU")));
    }
    systems.push_back(script->ForceLanguage(DefaultLanguageTag));
  }
  systems.SortByFea();
  std::vector<QString> order;
  for (const TOpenTypeFeatureLanguage* l : systems)
    order.push_back(ScriptTagText(l->Parent()->Parent()->Tag()) + u'/' + LanguageTagToString(l->Tag()));
  // DFLT comes first and latn second, then the other scripts by tag. Within a script the default
  // language system comes first. Feature files require the DFLT statements ahead of the others.
  EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("DFLT/DFLT"), QStringLiteral("latn/DFLT"),
                                         QStringLiteral("latn/DEU"), QStringLiteral("latn/TRK"),
                                         QStringLiteral("arab/DFLT"), QStringLiteral("cyrl/DFLT")}));
}

// ---------------------------------------------------------------------------
// The document's own set

TEST(DocumentFeatureSet, OwnedClearedAndToldOfDeletedGlyphs) {
  TFontContainer font;
  qmtest::Edit(font, [&] {
    for (int i = 0; i < 4; ++i) font.AddGlyph()->SetName(QStringLiteral("g%1").arg(i));
  });
  TOpenTypeFeatureSet& set = font.FeatureSet();
  EXPECT_EQ(set.FontContainer(), &font);
  EXPECT_EQ(set.FontMasters(), &font.FontMasters());
  EXPECT_TRUE(set.CanCreateLookup(11));
  auto* pair = new TGlyphClass(&set, TGlyphClassSource::gcsUser);
  // "@pair" loses one of two glyphs and "@lone" its only one, which shows the two outcomes: a
  // smaller class and a removed one.
  pair->SetName(QStringLiteral("@pair"));
  pair->AddGlyphByID(1);
  pair->AddGlyphByID(2);
  set.GlyphClasses().Add(pair);
  auto* lone = new TGlyphClass(&set, TGlyphClassSource::gcsUser);
  lone->SetName(QStringLiteral("@lone"));
  lone->AddGlyphByID(1);
  set.GlyphClasses().Add(lone);

  font.BeginUpdate();
  font.Items(1)->MarkForDeletion();
  // This must run between marking and deleting: the classes have to drop the marked glyph while it
  // still exists, or they would keep pointers to a deleted one.
  font.PrepareForGlyphDeletion();
  font.DeleteMarkedGlyphs();
  font.EndUpdate();
  ASSERT_EQ(font.Count(), 3);
  ASSERT_EQ(set.GlyphClasses().GetClassByName(QStringLiteral("@pair")), pair);
  ASSERT_EQ(pair->GlyphCount(), 1);
  EXPECT_EQ(pair->Glyphs()[0]->Name(), QStringLiteral("g2"));
  // A class left without glyphs is removed from the set. The pointer lone is not used again after
  // this.
  EXPECT_EQ(set.GlyphClasses().GetClassByName(QStringLiteral("@lone")), nullptr);

  set.AddScript(ScriptTag("latn"));
  font.ClearAll();
  // The reference taken at the start is still used here: clearing the font empties its set but
  // does not replace it.
  EXPECT_TRUE(set.IsEmpty());
}

// ---------------------------------------------------------------------------
// Edit serials

// The lookups' caches and the drivers' plans are kept by their set's edit
// serial: every edit they read moves it for that set alone, so editing one
// font leaves another's caches standing. A set made after another was freed
// never takes a serial that one had (caches are kept by set and serial, and
// the new set may stand at the old one's address).
TEST(FeatureSetEditSerial, AnEditMovesItsOwnSetsSerialOnly) {
  TLayoutDocument edited, other;
  TGlyphClass* caps = edited.AddClass(QStringLiteral("@caps"), {1, 2});
  TTestLookup* liga = edited.AddLookup(14, QStringLiteral("Liga"));
  TOpenTypeFeatureSet& set = *edited.Set;
  TOpenTypeFeatureScript* latn = set.AddScript(ScriptTag("latn"));
  set.AddLookupToFeature(ScriptTag("latn"), FeatureTag("liga"), liga, false);
  TOpenTypeFeature* ligaFeature = set.Features().FindByTag(FeatureTag("liga"));
  ASSERT_NE(ligaFeature, nullptr);
  // Value layers reach their set through the layer list that made them.
  TGPOSValueLayers values(&set);
  TGPOSValueLayerMasterPrimary* value = values.AddMaster(nullptr);  // the set has no masters
  // The instance owns its layer, so this layer is not in the list the values came from. An edit to
  // it still has to move the serial of the set.
  const std::unique_ptr<TGPOSLayerInstance> interpolated = values.InstanceNeededEx(nullptr);
  ASSERT_TRUE(interpolated->OwnsLayer());
  // The edits run in this order on one set and build on each other: the lookup added to the
  // feature is the one made just before, and the value that is cleared was set to 40 two steps
  // earlier.
  const struct {
    const char* What;
    std::function<void()> Edit;
  } edits[] = {
      {"a glyph into a class", [&] { caps->AddGlyphByID(3); }},
      {"a glyph out of a class", [&] { caps->DeleteGlyph(0); }},
      {"a new class", [&] { edited.AddClass(QStringLiteral("@low"), {4}); }},
      {"a new lookup", [&] { edited.AddLookup(1, QStringLiteral("Single")); }},
      {"a lookup into a feature", [&] { ligaFeature->Lookups().Add(set.Lookups().List().back()); }},
      {"a feature's tag", [&] { ligaFeature->SetTag(FeatureTag("dlig")); }},
      {"a language system", [&] { latn->AddLanguage(LanguageTag("TRK")); }},
      {"a script's tag", [&] { latn->SetTag(ScriptTag("cyrl")); }},
      {"a master's value", [&] { value->Value().XAdvance = 40; }},
      {"a master's value cleared", [&] { value->Clear(); }},
      {"an interpolated value", [&] { interpolated->Layer()->Value().XPlacement = -5; }},
  };
  for (const auto& e : edits) {
    SCOPED_TRACE(e.What);
    // Both serials are read anew before each edit, so a step that moves nothing cannot hide behind
    // the change of an earlier one.
    const uint64_t before = LayoutEditSerial(&set), otherBefore = LayoutEditSerial(other.Set.get());
    e.Edit();
    EXPECT_NE(LayoutEditSerial(&set), before);
    EXPECT_EQ(LayoutEditSerial(other.Set.get()), otherBefore);
  }

  std::vector<uint64_t> seen;
  for (int i = 0; i < 8; ++i) {
    // The set is freed at the end of each round, so the next one may get the same address. That is
    // the situation in which a repeated serial would bring back stale caches.
    auto made = std::make_unique<TOpenTypeFeatureSet>(&other.Font);
    const uint64_t first = LayoutEditSerial(made.get());
    made->AddScript(ScriptTag("latn"));
    for (const uint64_t serial : {first, LayoutEditSerial(made.get())}) {
      // Each serial is looked up before it is added, so the check covers earlier sets and also the
      // step from before to after AddScript. Eight rounds give 16 different values.
      EXPECT_EQ(std::count(seen.begin(), seen.end(), serial), 0) << "set " << i;
      seen.push_back(serial);
    }
  }
}
