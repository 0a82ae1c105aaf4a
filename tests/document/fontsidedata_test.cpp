// The project's side block keeps what the document holds beyond the FONT
// block's records, across a save and a reopen through the project; damaged,
// unknown or unfitting sub-records are stepped over with a warning.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <optional>

#include "document/fontcontainer.h"
#include "document/fontcontainer.sidedata.h"
#include "document/glyphcontainer.h"
#include "document/quillmarkproject.h"
#include "document/quillmarkprojectfile.h"
#include "document/sourcefontfacts.h"
#include "documenttest.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/classes.streams.h"
#include "layout/featureset.h"
#include "layout/featureset.scripts.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlineelements.h"
#include "support/fontfiles.h"
#include "variations/variations.instances.h"

using namespace qm;

namespace {

// The corners run (aX, 0), (aX, aSize), (aX + aSize, aSize), (aX + aSize, 0), so the point indices
// are 0 to 3 in that order. The contour moves into aElements, which owns it from then on; the
// returned pointer only lets a caller set a stroke on the new path.
TOutlinePath* AddSquareOfSize(TOutlineElements& aElements, double aX, double aSize) {
  auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
  for (auto [x, y] : {std::pair{aX, 0.0}, {aX, aSize}, {aX + aSize, aSize}, {aX + aSize, 0.0}})
    contour->AddNewPoint(x, y, true);
  return aElements.AddPath(std::move(contour));
}

// Only the miter limit varies between the pens, so a limit read back tells which stroke it came
// from: 7.5 for the master layer's square, 2.25 for the background's.
TStrokeAttrs Pen(double aMiterLimit) {
  TStrokeAttrs pen;
  pen.Width = 24;
  pen.MiterLimit = aMiterLimit;
  return pen;
}

// Shared by the code that adds the script and the test that looks it up again, so the two cannot
// drift apart.
constexpr TOpenTypeScriptTag kLatn = TOpenTypeScriptTag::FromText("latn");

// After the new font's own glyphs: a base glyph with an anchor at a contour point and a stroked square (on
// its master layer and on its background), a composite with the TrueType
// flags a font stated, a language system with a required feature, a script
// listed by GPOS with its default language system, a named instance with
// the style flags a font stated.
void MakeDocument(TFontContainer& aDoc) {
  // Init runs first because it brings the new font's own glyphs and its default instance. What is
  // added below therefore lands behind them, which is why the tests look glyphs up by name and the
  // instance by index 1.
  aDoc.Init(false, 0);
  // Paired with EndUpdate at the end of the function. An early return between the two would leave
  // the document inside its update.
  aDoc.BeginUpdate();
  TGlyphContainer* base = aDoc.AddGlyph();
  base->SetName(QStringLiteral("a"));
  TGlyphLayerMaster* layer = base->Layers().DefaultMaster();
  AddSquareOfSize(layer->Outline().Elements(), 0, 400);
  // The plain square is element 0 and the stroked one element 1. The tests and the hand-made miter
  // records address the stroke by that index and by the element count of 2, so another path added
  // here changes both.
  AddSquareOfSize(layer->Outline().Elements(), 500, 100)->SetStrokeAttrs(Pen(7.5));
  AddSquareOfSize(layer->Background()->Outline().Elements(), 0, 50)->SetStrokeAttrs(Pen(2.25));
  TOpenTypeFeatureSet& set = aDoc.FeatureSet();
  TAnchorClass* top = set.AnchorClasses().ForceClass(QStringLiteral("top"));
  // The three last arguments belong to the anchor's lookup: the test finds the anchor again by
  // passing the same false, 0 and nullptr to FindAnchor.
  TOTGPOSAnchor* anchor = set.Anchors().ForceAnchor(base, top, false, 0, nullptr);
  anchor->XCoord = 200;
  anchor->YCoord = 400;
  // An index into the first square's points, kept beside the coordinates. The test reads back this
  // index, not the position.
  anchor->AnchorPoint = 2;

  TGlyphContainer* composite = aDoc.AddGlyph();
  composite->SetName(QStringLiteral("b"));
  TCompositeMember& member = composite->Layers().DefaultMaster()->Outline().Elements().AddComponent()->Component();
  // The composite refers to the base glyph, so the base has to be in the document and named before
  // this point.
  member.SetGlyphAndIndex(base);
  // With this flag false the two match values are point numbers to align, not an x and y offset.
  // They are given different values, 3 and 1, so that a swap on the way through the file would
  // show.
  member.AreXYValues = false;
  member.Match1 = 3;
  member.Match2 = 1;
  member.UseMetrics = true;
  member.OverlapCompound = true;
  // UnscaledComponentOffset and UseRound are deliberately left alone here: the test expects them
  // false after the reopen, which shows that the flags come back one by one and not as a group.
  member.ScaledComponentOffset = true;
  member.FlagsStated = true;

  TOpenTypeFeatureScript* script = set.AddScript(kLatn);
  TOpenTypeFeatureLanguage* language = set.AddLanguage(script, TOpenTypeLanguageTag::FromText("TRK "));
  TOpenTypeFeature* kern = set.AddFeature(TOpenTypeFeatureTagRec::FromText("kern"));
  TOpenTypeFeature* locl = set.AddFeature(TOpenTypeFeatureTagRec::FromText("locl"));
  language->Features().Add(kern);
  language->Features().Add(locl);
  // The required feature is the second of the two added, so a reader that simply took the
  // language's first feature would give "kern" and fail.
  language->SetRequiredFeature(locl);
  // The first argument chooses the table: true is GPOS, as ListedIn(true) and ListedIn(false) in
  // the test show. The second says that the script is listed there with its default language
  // system.
  script->SetListedIn(true, true);

  TVarInstance* instance = aDoc.VarInstances().AddInstance();
  // Marks the two values below as said by a font. They differ from each other, so the test notices
  // if one is stored in the other's place.
  instance->StyleFlagsStated = true;
  instance->Selection = 0x21;
  instance->MacStyle = 0x40;
  aDoc.EndUpdate();
}

// Returns null for a name the document lacks. The project test asserts on both results before
// using them; the table test below dereferences at once, which holds because MakeDocument always
// adds "a".
TGlyphContainer* Glyph(TFontContainer& aDoc, const char* aName) {
  const int32_t index = aDoc.GlyphIndexByName(QString::fromLatin1(aName));
  return index >= 0 ? aDoc.Items(index) : nullptr;
}

// GoogleTest builds a new fixture object for each test, so each gets its own empty folder, deleted
// with the fixture. Two tests can use the same file name without meeting.
class SideData : public qmtest::WithReferenceData {
 protected:
  QTemporaryDir dir;
};

}  // namespace

// Saves a filled document through one project, reopens the file through another into a bare
// document and compares part by part. The second document never passes through MakeDocument, so
// whatever is found in it came out of the file.
TEST_F(SideData, AProjectKeepsWhatTheFontBlockLacks) {
  const QString file = dir.filePath(QStringLiteral("side.qmp"));
  {
    // The document is declared before the project, so it is destroyed after it and the project
    // never holds a pointer to a dead document. The scope also ends both before the file is opened
    // again.
    TFontContainer doc;
    MakeDocument(doc);
    TQuillmarkProject project;
    project.SetFontContainer(&doc);
    project.SetFileName(file);
    ASSERT_TRUE(project.SaveToFile());
  }
  TFontContainer doc;
  TQuillmarkProject project;
  project.SetFontContainer(&doc);
  project.SetFileName(file);
  project.LoadFromFile();
  // An entry that fits no part of the document is reported as a warning. An empty list thus shows
  // that the side records were written for the same glyph, layer and element positions the FONT
  // block restores.
  EXPECT_EQ(project.Warnings(), QStringList());
  TGlyphContainer* a = Glyph(doc, "a");
  TGlyphContainer* b = Glyph(doc, "b");
  ASSERT_TRUE(a && b);

  TGlyphLayerMaster* layer = a->Layers().DefaultMaster();
  EXPECT_EQ(layer->Outline().Elements().Items(1)->StrokeAttrs().MiterLimit, 7.5);
  // The unstroked neighbour must still compare equal to a default pen: a limit applied one element
  // too early would show here.
  EXPECT_EQ(layer->Outline().Elements().Items(0)->StrokeAttrs(), TStrokeAttrs());
  ASSERT_NE(layer->BackgroundIfExists(), nullptr);
  EXPECT_EQ(layer->BackgroundIfExists()->Outline().Elements().Items(0)->StrokeAttrs().MiterLimit, 2.25);

  TOpenTypeFeatureSet& set = doc.FeatureSet();
  const TOTGPOSAnchor* anchor =
      set.Anchors().FindAnchor(a, set.AnchorClasses().FindClass(QStringLiteral("top")), false, 0, nullptr);
  ASSERT_NE(anchor, nullptr);
  EXPECT_EQ(anchor->AnchorPoint, 2);

  const TOutlineComponent* component =
      b->Layers().DefaultMaster()->Outline().Elements().Items(0)->AsComponent();
  ASSERT_NE(component, nullptr);
  const TCompositeMember& member = component->Component();
  EXPECT_FALSE(member.AreXYValues);
  EXPECT_EQ(member.Match1, 3);
  EXPECT_EQ(member.Match2, 1);
  EXPECT_TRUE(member.UseMetrics);
  EXPECT_TRUE(member.OverlapCompound);
  EXPECT_TRUE(member.ScaledComponentOffset);
  EXPECT_FALSE(member.UnscaledComponentOffset);
  EXPECT_FALSE(member.UseRound);
  EXPECT_TRUE(member.FlagsStated);

  TOpenTypeFeatureScript* script = set.Scripts().FindByTag(kLatn);
  ASSERT_NE(script, nullptr);
  TOpenTypeFeatureLanguage* language = script->Languages().FindByTag(TOpenTypeLanguageTag::FromText("TRK "));
  ASSERT_NE(language, nullptr);
  ASSERT_NE(language->RequiredFeature(), nullptr);
  // Compared by tag and not by pointer, because the reopened document has feature objects of its
  // own.
  EXPECT_EQ(language->RequiredFeature()->Tag(), TOpenTypeFeatureTagRec::FromText("locl"));
  EXPECT_TRUE(script->ListedIn(true));
  EXPECT_TRUE(script->ListedWithDefault(true));
  // The script was listed for one table only, so the other one has to stay unset.
  EXPECT_FALSE(script->ListedIn(false));

  // Added after the new font's default instance.
  ASSERT_EQ(doc.VarInstances().Count(), 2);
  const TVarInstance& instance = *doc.VarInstances().Items(1);
  EXPECT_TRUE(instance.StyleFlagsStated);
  EXPECT_EQ(instance.Selection, 0x21);
  EXPECT_EQ(instance.MacStyle, 0x40);
}

namespace {

// The common frame of a sub-record: four tag bytes, a 32-bit length, then the payload. The length
// counts the payload alone, so "ZZZZ" with "abc" takes 4 + 4 + 3 = 11 bytes, and a reader that
// does not know the tag can still find the next one.
QByteArray SubRecord(const char* aTag, const QByteArray& aPayload) {
  TMemoryStream s;
  s.WriteBuffer(aTag, 4);
  WriteUInt32(s, uint32_t(aPayload.size()));
  s.WriteBuffer(aPayload.constData(), aPayload.size());
  return s.Bytes();
}

// One entry behind its count of 1. The payload is 4 + 4 * 4 + 8 = 28 bytes, and 36 with the header
// of SubRecord; the offsets in the expected warnings are built on that size. The glyph, layer and
// element count say where the entry belongs, so the loader can tell when the document no longer
// matches.
QByteArray MiterRecord(uint32_t aGlyph, uint32_t aLayer, uint32_t aCount, uint32_t aElement, double aLimit) {
  TMemoryStream s;
  WriteUInt32(s, 1);
  for (uint32_t value : {aGlyph, aLayer, aCount, aElement}) WriteUInt32(s, value);
  WriteDouble(s, aLimit);
  return s.Bytes();
}

}  // namespace

// Each case: the sub-records after the version, the miter limit the stroke
// of glyph "a" ends with and the warnings.
TEST_F(SideData, DamagedUnknownAndUnfittingSubRecordsAreSteppedOver) {
  // The index depends on how many glyphs Init creates, so it is asked from a throwaway document.
  // It holds for the documents in the loop too, since MakeDocument builds them the same way.
  uint32_t a = 0;
  {
    TFontContainer probe;
    MakeDocument(probe);
    a = uint32_t(probe.GlyphIndexByName(QStringLiteral("a")));
  }
  // The limit 11 differs from the 7.5 MakeDocument sets, so reading 11 afterwards proves that this
  // record was applied and that loading went on past the bad one before it.
  const QByteArray valid = SubRecord("MITR", MiterRecord(a, 0, 2, 1, 11));
  struct TCase {
    const char* Name;
    QByteArray Records;
    double Limit;
    QStringList Warnings;
  };
  // Offsets count from the block's start, version included: the first sub-record is at 4, the next
  // ones at 40, 76 and 112. Where the frame itself is broken the valid record stands first,
  // because nothing behind such a break can be found. The "CFLG" literal is given its length of 8
  // since it contains zero bytes, at which the plain constructor would stop.
  const TCase cases[] = {
      {"an unknown sub-record before a known one", SubRecord("ZZZZ", "abc") + valid, 11, {}},
      {"a record shorter than its entries",
       SubRecord("APNT", QByteArray::fromHex("05000000")) + valid,
       11,
       {QStringLiteral("Font side data: sub-record \"APNT\" at offset 4 is damaged: ")}},
      {"a place the document lacks: another glyph, layer or element count, an element without a stroke",
       SubRecord("MITR", MiterRecord(999, 0, 2, 1, 3)) + SubRecord("MITR", MiterRecord(a, 5, 2, 1, 3)) +
           SubRecord("MITR", MiterRecord(a, 0, 3, 1, 3)) + SubRecord("MITR", MiterRecord(a, 0, 2, 0, 3)) + valid,
       11,
       {QStringLiteral("Font side data: 1 entries of sub-record \"MITR\" at offset 4 fit no part of the document"),
        QStringLiteral("Font side data: 1 entries of sub-record \"MITR\" at offset 40 fit no part of the document"),
        QStringLiteral("Font side data: 1 entries of sub-record \"MITR\" at offset 76 fit no part of the document"),
        QStringLiteral("Font side data: 1 entries of sub-record \"MITR\" at offset 112 fit no part of the document")}},
      {"a length past the block's end", valid + QByteArray("CFLG\xff\0\0\0", 8), 11,
       {QStringLiteral("Font side data: sub-record \"CFLG\" at offset 40 runs past the block's end")}},
      {"a header cut short", valid + QByteArray("CF", 2), 11,
       {QStringLiteral("Font side data: a sub-record header is cut short at offset 40")}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A fresh document for each case, so a limit set by one case cannot satisfy the next.
    TFontContainer doc;
    MakeDocument(doc);
    TMemoryStream block;
    WriteUInt32(block, fontsidedata::cVersion);
    block.WriteBuffer(c.Records.constData(), c.Records.size());
    // Writing leaves the position at the end; without the rewind the loader would find nothing to
    // read.
    block.SetPosition(0);
    QStringList warnings;
    fontsidedata::LoadFromStream(doc, block, warnings);
    const TOutlineElements& elements = Glyph(doc, "a")->Layers().DefaultMaster()->Outline().Elements();
    EXPECT_EQ(elements.Items(1)->StrokeAttrs().MiterLimit, c.Limit);
    EXPECT_EQ(elements.Items(0)->StrokeAttrs(), TStrokeAttrs());
    EXPECT_EQ(warnings.size(), c.Warnings.size()) << warnings.join(QLatin1Char('\n')).toStdString();
    // The loop below indexes both lists by the same i, so it may run only when their sizes agree.
    // The other cases are still tried.
    if (warnings.size() != c.Warnings.size()) continue;
    // Only the beginning is compared: the text for a damaged record goes on after the colon with
    // details this test does not fix.
    for (qsizetype i = 0; i < warnings.size(); ++i)
      EXPECT_TRUE(warnings[i].startsWith(c.Warnings[i])) << warnings[i].toStdString();
  }
}

// The side block is a block of its own: the FONT block is what the format
// without it holds, so a reader of that format opens the file unchanged.
TEST_F(SideData, TheFontBlockStaysAsItWas) {
  const QString file = dir.filePath(QStringLiteral("side.qmp"));
  TFontContainer doc;
  MakeDocument(doc);
  TQuillmarkProject project;
  project.SetFontContainer(&doc);
  project.SetFileName(file);
  ASSERT_TRUE(project.SaveToFile());
  // Opens the saved file block by block, without building a document, so the bytes of a single
  // block can be looked at.
  TQuillmarkProjectFile container;
  ASSERT_TRUE(container.LoadFromFile(file));
  TStream* font = container.GetStream(TBlockTagRec("FONT"));
  ASSERT_NE(font, nullptr);
  // Compared inside EXPECT_TRUE so that a failure does not print two whole font blocks. The bytes
  // must equal those written for the document alone, with no trace of the side data.
  EXPECT_TRUE(font->ReadAll() == qmtest::FontBlockBytes(doc));
  EXPECT_TRUE(container.FileExists(TBlockTagRec("FEXT")));
  container.Close();
}

// What an opened font said (its fixed-pitch flag, CFF names, CID keying, a
// Private DICT with a stated standard stem of 0 and family zones, left side
// bearings apart from their glyphs' xMin) comes back from the side block whole, in bytes that do not depend on the
// order the CIDs were gathered in; a count past the record's bytes leaves
// the facts as they were, with a warning.
TEST_F(SideData, TheSourceFactsComeBack) {
  TFontContainer doc;
  MakeDocument(doc);
  TSourceFontFacts& facts = doc.SourceFacts();
  // The fact is optional, and a stated false is not the same as nothing stated. That is why the
  // reread value is first tested for being there and then for being false.
  facts.IsFixedPitch = false;
  facts.HasCFFNames = true;
  facts.CFFFullName = QStringLiteral("C059 Bold Italic");
  facts.CFFWeight = QStringLiteral("Bold");
  facts.FullNameRead = QStringLiteral("C059-BdIta");
  facts.CIDKeyed = true;
  facts.Registry = QStringLiteral("Adobe");
  facts.Ordering = QStringLiteral("Identity");
  TCIDFontDict dict;
  dict.FontName = QStringLiteral("Font-Ideographs");
  dict.BlueValues = {-250, -250, 1100, 1100};
  dict.StemSnapV = {60, 72.5};
  dict.LanguageGroup = 1;
  // Another stated zero: it must come back as 0, while StdVW, not set here, must come back empty.
  dict.StdHW = 0;
  dict.FamilyBlues = {-20, 0};
  // An untouched dictionary stands first, so the test also sees that values of the second do not
  // leak into it and that the order is kept.
  facts.FontDicts = {TCIDFontDict(), dict};
  TCFFPrivateValues own;
  // These pairs are not in ascending order, and the derived values below hold the same numbers
  // sorted. The two must come back separately, each in its own order.
  own.BlueValues = {-23, 0, 524, 539, 729, 741, 709, 724};
  own.StdVW = 93;
  own.ForceBold = true;
  TCFFPrivateValues derived;
  derived.BlueValues = {-23, 0, 524, 539, 709, 724, 729, 741};
  derived.StdVW = 93;
  facts.CFFPrivate = own;
  facts.CFFPrivateDerived = derived;
  facts.SideBearings.insert(QStringLiteral("uni030D"), {-555, -556});
  facts.SideBearings.insert(QStringLiteral("Lslash"), {-4, -5});
  // Gives 39 names from "cid7" to "cid273". For i = 3 the entry is "cid21" with CID 21 and
  // dictionary 3 % 2 = 1, the one looked up after the reread.
  for (int i = 1; i < 40; ++i) facts.CIDs.insert(QStringLiteral("cid%1").arg(i * 7), {i * 7, i % 2});

  TMemoryStream block;
  fontsidedata::SaveToStream(doc, block);
  TFontContainer reread;
  MakeDocument(reread);
  block.SetPosition(0);
  QStringList warnings;
  fontsidedata::LoadFromStream(reread, block, warnings);
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
  const TSourceFontFacts& back = reread.SourceFacts();
  ASSERT_TRUE(back.IsFixedPitch.has_value());
  EXPECT_FALSE(*back.IsFixedPitch);
  EXPECT_EQ(back.CFFFullName, facts.CFFFullName);
  EXPECT_EQ(back.CFFWeight, facts.CFFWeight);
  EXPECT_EQ(back.FullNameRead, facts.FullNameRead);
  EXPECT_TRUE(back.CIDKeyed);
  EXPECT_EQ(back.Ordering, facts.Ordering);
  ASSERT_EQ(back.FontDicts.size(), size_t(2));
  EXPECT_EQ(back.FontDicts[1].FontName, dict.FontName);
  EXPECT_EQ(back.FontDicts[1].BlueValues, dict.BlueValues);
  EXPECT_EQ(back.FontDicts[1].StemSnapV, dict.StemSnapV);
  EXPECT_EQ(back.FontDicts[1].LanguageGroup, 1);
  EXPECT_EQ(back.FontDicts[1].StdHW, std::optional<double>(0));
  EXPECT_EQ(back.FontDicts[1].StdVW, std::nullopt);
  EXPECT_EQ(back.FontDicts[1].FamilyBlues, dict.FamilyBlues);
  EXPECT_EQ(back.FontDicts[0].StdHW, std::nullopt);
  ASSERT_TRUE(back.CFFPrivate.has_value());
  EXPECT_TRUE(*back.CFFPrivate == own);
  // Comparing an optional with a plain value is false when the optional is empty, so no separate
  // check is needed here. The line above dereferences and therefore has one.
  EXPECT_TRUE(back.CFFPrivateDerived == derived);
  ASSERT_EQ(back.SideBearings.size(), 2);
  EXPECT_EQ(back.SideBearings.value(QStringLiteral("uni030D")).LSB, -555);
  EXPECT_EQ(back.SideBearings.value(QStringLiteral("uni030D")).XMin, -556);
  EXPECT_EQ(back.CIDs.size(), facts.CIDs.size());
  EXPECT_EQ(back.CIDs.value(QStringLiteral("cid21")).CID, 21);
  EXPECT_EQ(back.CIDs.value(QStringLiteral("cid21")).FontDict, 1);
  TMemoryStream again;
  fontsidedata::SaveToStream(reread, again);
  // The second document filled its CIDs in the order of the record, not in that of the loop above,
  // so equal bytes show that saving puts them in an order of its own.
  EXPECT_EQ(again.Bytes(), block.Bytes());

  // The record cut short: its length runs past the block's end.
  const QByteArray damaged = block.Bytes();
  TFontContainer third;
  MakeDocument(third);
  TMemoryStream cut;
  cut.WriteBuffer(damaged.constData(), damaged.size() - 20);
  cut.SetPosition(0);
  // The list is reused, and the loader's warnings are judged by whether it is empty, so it starts
  // clean.
  warnings.clear();
  fontsidedata::LoadFromStream(third, cut, warnings);
  EXPECT_FALSE(warnings.isEmpty());
  // MakeDocument never sets this fact, so false means that nothing of the cut record reached the
  // document.
  EXPECT_FALSE(third.SourceFacts().CIDKeyed);
}

// A document read from a source format stays one through the project, with
// other facts or none; a font's document never becomes one.
TEST_F(SideData, ADocumentReadFromASourceStaysOne) {
  // Tries the four combinations, because the two facts must travel independently: a source
  // document without other facts still has to be recorded, and a font's document with other facts
  // must not come back marked as a source.
  for (const bool fromSource : {false, true})
    for (const bool otherFacts : {false, true}) {
      SCOPED_TRACE(QStringLiteral("from a source %1, other facts %2").arg(fromSource).arg(otherFacts).toStdString());
      TFontContainer doc;
      MakeDocument(doc);
      doc.SourceFacts().FromSource = fromSource;
      if (otherFacts) doc.SourceFacts().IsFixedPitch = true;
      TMemoryStream block;
      fontsidedata::SaveToStream(doc, block);
      TFontContainer reread;
      MakeDocument(reread);
      block.SetPosition(0);
      QStringList warnings;
      fontsidedata::LoadFromStream(reread, block, warnings);
      EXPECT_TRUE(warnings.isEmpty()) << warnings.join('\n').toStdString();
      EXPECT_EQ(reread.SourceFacts().FromSource, fromSource);
      EXPECT_EQ(reread.SourceFacts().IsFixedPitch.has_value(), otherFacts);
    }
}
