/*
 * Drives the OpenType layout table reader with GSUB and GPOS tables, some written from a document
 * model, some built byte by byte, and some taken from a generated font. Many tests write a valid
 * table, change single 16-bit words at offsets found by walking the header and lists, then read
 * the result into a fresh document and check the model. Reads add to the set they are given, so
 * two tables read into one document share its lookup, feature and script lists, and the order of
 * the reads decides the numbering. Several tests also write the model back and compare bytes, and
 * a listener held for a scope collects the warnings a read gives.
 */
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "fontdata/unitwarningcollector.h"
#include "layout/featureset.featureparams.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.variations.h"
#include "layout/otlf.common.chainedcontext.h"
#include "layout/otlf.gpos.unknown.h"
#include "layout/otlf.gsub.simplebase.h"
#include "layout/otlf.gsub.single.h"
#include "layout/otlf.lookuptypes.h"
#include "layout/otlf.reader.h"
#include "layout/otlf.writer.lookups.h"
#include "layouttestsupport.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/otlf.common.anchors.h"
#include "support/testsupport.h"
#include "tablerwtestsupport.h"
#include "variations/variations.axes.h"

using namespace qm;
using qmtest::Bytes;
using tablerwtest::DescribeFeatures;
using tablerwtest::DescribeScripts;
using tablerwtest::ReadTable;
using tablerwtest::AddWeightAxis;
using tablerwtest::TTableDocument;

namespace {

// Collects the warning collector's messages while it lives.
class TWarnings {
 public:
  TWarnings() {
    // The lambda holds a pointer to this object, so a copied or moved instance would leave the
    // listener writing to the wrong one. Keep it as a plain local variable.
    fOld = TWarningCollector::SetListener([this](const QString& aMsg) { Messages << aMsg; });
  }
  // Puts back the listener found at construction. Nested collectors therefore have to end in
  // reverse order, as locals do, or a stale listener would be installed again.
  ~TWarnings() { TWarningCollector::SetListener(fOld); }
  QStringList Messages;

 private:
  TWarningCollector::TListener fOld;
};

// Stores the value high byte first, as font tables do: 0x7FFF becomes 7F FF. It overwrites two
// bytes in place, so the table keeps its length and the offsets elsewhere in it still hold.
void SetWord(QByteArray& aBytes, int aAt, uint16_t aValue) {
  aBytes[aAt] = char(aValue >> 8);
  aBytes[aAt + 1] = char(aValue & 0xFF);
}
// Each byte goes through uint8_t because char may be signed: without that, a low byte of 0xFF
// would sign-extend and set the upper bits of the result too.
uint16_t Word(const QByteArray& aBytes, int aAt) {
  return uint16_t((uint8_t(aBytes[aAt]) << 8) | uint8_t(aBytes[aAt + 1]));
}

}  // namespace

TEST(TableReader, IndexTagsOfEmptyTags) {
  // Short numbers are padded on the left with underscores to four characters, and longer ones keep
  // their first four digits. So 1234 and 123456 give the same tag, and a tag made this way is
  // unique only up to 9999.
  const std::vector<std::pair<int, const char*>> cases = {{0, "___0"}, {7, "___7"}, {12, "__12"}, {999, "_999"},
                                                          {1234, "1234"}, {123456, "1234"}};
  for (const auto& [index, tag] : cases)
    EXPECT_EQ(TOpenTypeFeatureSetReader::MakeIndexTag(index), QString::fromLatin1(tag)) << index;
}

TEST(TableReader, HeaderVersionsAndOffsets) {
  TTableDocument source;
  source.AddFeature("latn", "DFLT", "liga", {source.AddSingleSubst({{1, 2}})});
  const QByteArray table = source.Write();

  QByteArray major2 = table;
  // Word 0 is the major version. The read of an unknown major version neither raises nor fills
  // anything; the set stays empty.
  SetWord(major2, 0, 2);
  TTableDocument a;
  ReadTable(a.Set(), major2, false);
  EXPECT_TRUE(a.Set().IsEmpty());

  // Offsets below 10 point into the header: that list is not read.
  QByteArray noScripts = table;
  // Words 4, 6 and 8 of the header hold the offsets of the ScriptList, FeatureList and LookupList.
  // The version 1.0 header is 10 bytes long, so 8 points at the header's own last word.
  SetWord(noScripts, 4, 8);
  TTableDocument b;
  ReadTable(b.Set(), noScripts, false);
  EXPECT_EQ(b.Set().Scripts().Count(), 0);
  // The other two lists do not depend on the missing one: the feature is still read and still
  // finds lookup 0.
  EXPECT_EQ(DescribeFeatures(b.Set()), QStringList({"liga: 0"}));

  // Version 1.0 never reads a FeatureVariations offset, even after the header.
  TTableDocument c;
  ReadTable(c.Set(), table, false);
  EXPECT_EQ(c.Set().Variations().Count(), 0);
  EXPECT_EQ(DescribeScripts(c.Set()), QStringList({"latn/DFLT: liga"}));
}

TEST(TableReader, LookupListPlacesSurviveDamagedAndRepeatedLookups) {
  TTableDocument source;
  TAbstractFeatureSetLookup* a = source.AddSingleSubst({{1, 2}});
  TAbstractFeatureSetLookup* b = source.AddSingleSubst({{3, 4}});
  TAbstractFeatureSetLookup* c = source.AddSingleSubst({{5, 7}});
  source.AddFeature("latn", "DFLT", "liga", {a, b, c});
  QByteArray table = source.Write();
  const int list = Word(table, 8);
  // Lookup 1's subtable gets format 3; lookup 2 names lookup 0's table.
  const int lookup1 = list + Word(table, list + 4);
  // A lookup starts with type, flag and subtable count, so its first subtable offset is at byte 6.
  // The subtable's first word is its format, and single substitution defines formats 1 and 2 only.
  SetWord(table, lookup1 + Word(table, lookup1 + 6), 3);
  QByteArray repeated = table;
  // The LookupList has its count at byte 0 and lookup offsets from byte 2, two bytes each: +2 is
  // lookup 0, +4 is lookup 1 and +6 is lookup 2.
  SetWord(repeated, list + 6, Word(repeated, list + 2));

  TWarnings warnings;
  TTableDocument doc;
  ReadTable(doc.Set(), repeated, false);
  ASSERT_EQ(doc.Set().Lookups().Count(), 3);
  // The damaged lookup stays in the list without subtables. Removing it would move lookup 2 to
  // index 1, and the feature's indexes would then point at the wrong lookups.
  EXPECT_EQ(doc.Set().Lookups().Items(1)->SubTables().Count(), 0);
  // Two list entries with the same offset become two objects, so each index has a lookup of its
  // own.
  EXPECT_NE(doc.Set().Lookups().Items(0), doc.Set().Lookups().Items(2));
  EXPECT_EQ(DescribeFeatures(doc.Set()), QStringList({"liga: 0 1 2"}));
  ASSERT_EQ(warnings.Messages.size(), 1);
  // The message counts lookups from 0, as the table does, but subtables from 1.
  EXPECT_TRUE(warnings.Messages[0].startsWith(QStringLiteral("GSUB lookup 1, subtable 1 of 1 was dropped: ")))
      << warnings.Messages[0].toStdString();
}

// A subtable dropped part way through its read takes the single-glyph
// classes it made with it; the lookups read before keep theirs.
TEST(TableReader, ADroppedSubtableLeavesNoClassBehind) {
  TTableDocument source;
  TAbstractFeatureSetLookup* single = source.AddSingleSubst({{1, 2}});
  TAbstractFeatureSetLookup* ligature = source.AddLookup(lookuptype::Ligature);
  auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(ligature->AddSubTable());
  // Both ligatures start with g3: g3 g4 gives g10 and g3 g5 gives g11. They share one subtable, so
  // damage to the second also costs the first.
  for (const auto& [second, result] : {std::pair{4, 10}, std::pair{5, 11}}) {
    auto* item = new TGSUBSimpleItem(&source.Set());
    item->Input().Add(source.ClassOf({3}));
    item->Input().Add(source.ClassOf({second}));
    item->Output().Add(source.ClassOf({result}));
    sub->Items().Add(item);
  }
  source.AddFeature("latn", "DFLT", "liga", {single, ligature});
  QByteArray table = source.Write();
  // The ligature g3 g5 -> g11: its second component names no glyph.
  const int at = int(table.indexOf(Bytes({0, 11, 0, 2, 0, 5})));
  // indexOf answers -1 when the pattern is absent, and the next write would then land in an
  // unrelated place. Stopping here keeps a changed table layout from looking like a reader error.
  ASSERT_GT(at, 0);
  SetWord(table, at + 4, 0x7FFF);

  TWarnings warnings;
  TTableDocument doc;
  ReadTable(doc.Set(), table, false);
  ASSERT_EQ(doc.Set().Lookups().Count(), 2);
  EXPECT_EQ(doc.Set().Lookups().Items(1)->SubTables().Count(), 0);
  ASSERT_EQ(warnings.Messages.size(), 1);
  EXPECT_TRUE(warnings.Messages[0].startsWith(QStringLiteral("GSUB lookup 1, subtable 1 of 1 was dropped: ")))
      << warnings.Messages[0].toStdString();
  QStringList left;
  for (const TGlyphClass* c : doc.Set().GlyphClasses()) left << c->GetDisplayName();
  left.sort();
  // Just the classes of the single substitution g1 to g2 remain. Those for g3, g4 and g10, which
  // belong to the intact first ligature, must be gone as well. The names are sorted so that the
  // order of the set's classes does not matter.
  EXPECT_EQ(left, (QStringList{QStringLiteral("g1"), QStringLiteral("g2")}));
}

TEST(TableReader, UnknownTypesKeepTheirPlaceAndTheirBytes) {
  TTableDocument source;
  TAbstractFeatureSetLookup* a = source.AddSingleSubst({{1, 2}});
  TAbstractFeatureSetLookup* b = source.AddSingleSubst({{3, 4}});
  TAbstractFeatureSetLookup* c = source.AddSingleSubst({{5, 7}});
  source.AddFeature("latn", "DFLT", "liga", {c});
  source.AddFeature("latn", "DFLT", "salt", {a, b});
  QByteArray table = source.Write();
  const int list = Word(table, 8);
  SetWord(table, list + Word(table, list + 4), 9);  // lookup 1: GSUB type 9

  TTableDocument doc;
  ReadTable(doc.Set(), table, false);
  ASSERT_EQ(doc.Set().Lookups().Count(), 3);
  auto* unknown = dynamic_cast<TGSUBUnknownLookup*>(doc.Set().Lookups().Items(1));
  ASSERT_NE(unknown, nullptr);
  EXPECT_EQ(unknown->LookupType(), 9);
  EXPECT_EQ(DescribeFeatures(doc.Set()), QStringList({"liga: 2", "salt: 0 1"}));
  // Written back as an Extension of type 9 holding the bytes as read.
  const QByteArray written = doc.Write();
  const int writtenList = Word(written, 8);
  const int lookup = writtenList + Word(written, writtenList + 4);
  // GSUB type 7 is the Extension lookup. Its subtable holds a format word and then the real type,
  // which is why the 9 is looked for at byte 2.
  EXPECT_EQ(Word(written, lookup), 7);
  const int extension = lookup + Word(written, lookup + 6);
  EXPECT_EQ(Word(written, extension + 2), 9);
}

namespace {

// A table of the lookups (each its type and one subtable's bytes) with an
// empty ScriptList and FeatureList.
QByteArray LookupTable(const std::vector<std::pair<int, QByteArray>>& aLookups) {
  // Version 1.0, then the three offsets 10, 12 and 14. The two zero words at 10 and 12 are the
  // empty lists' counts, so the LookupList begins at 14, right after these bytes.
  QByteArray t = Bytes({0, 1, 0, 0, 0, 10, 0, 12, 0, 14, 0, 0, 0, 0});
  QByteArray list;
  QByteArray tables;
  const int listHeader = 2 + 2 * int(aLookups.size());
  // The count's high byte is fixed at 0, so this can describe at most 255 lookups.
  list += char(0);
  list += char(aLookups.size());
  for (const auto& [type, sub] : aLookups) {
    // Offsets count from the start of the LookupList. With two lookups the list header takes 6
    // bytes, so the first lookup is at 6; if its subtable has 12 bytes, the second is at 6 + 8 +
    // 12 = 26.
    const int at = listHeader + tables.size();
    list += char(at >> 8);
    list += char(at & 0xFF);
    // The 8-byte lookup header: type, flag 0, one subtable, and its offset 8, directly behind the
    // header.
    tables += Bytes({0, uint8_t(type), 0, 0, 0, 1, 0, 8});
    tables += sub;
  }
  return t + list + tables;
}

// Coverage {1}, one rule 1 2 running lookup 0 at position 0: the same bytes
// for a SubRule and a PosRule.
const QByteArray kContextFormat1 = Bytes({0, 1, 0, 8, 0, 1, 0, 14, 0, 1, 0, 1, 0, 1, 0, 1, 0, 4, 0, 2, 0, 1, 0, 2, 0, 0, 0, 0});

}  // namespace

TEST(TableReader, ContextLookupsAreReadIntoTheirClassesWithTheTablesNumbering) {
  // Format 1 with coverage at 6 and a glyph delta of 1: g1 becomes g2.
  const QByteArray singleSubst = Bytes({0, 1, 0, 6, 0, 1, 0, 1, 0, 1, 0, 1});
  // Format 1 with coverage at 8 and value format 4, a horizontal advance: g1 is advanced by 10
  // more units.
  const QByteArray singlePos = Bytes({0, 1, 0, 8, 0, 4, 0, 10, 0, 1, 0, 1, 0, 1});
  TTableDocument doc;
  ReadTable(doc.Set(), LookupTable({{1, singleSubst}, {5, kContextFormat1}}), false);
  // This read appends to the same set, so the GPOS table's lookups 0 and 1 become the set's 2 and
  // 3. The indexes inside its context rule have to be shifted by the same 2.
  ReadTable(doc.Set(), LookupTable({{1, singlePos}, {7, kContextFormat1}}), true);
  TFeatureSetLookupList& lookups = doc.Set().Lookups();
  ASSERT_EQ(lookups.Count(), 4);
  auto* gsub = dynamic_cast<TGSUBContextLookup*>(lookups.Items(1));
  auto* gpos = dynamic_cast<TGPOSContextLookup*>(lookups.Items(3));
  ASSERT_NE(gsub, nullptr);
  ASSERT_NE(gpos, nullptr);
  // Lookup 0 of the GPOS table is the set's third lookup.
  for (auto [lookup, called] : {std::pair{gsub->Sub(0), lookups.Items(0)}, std::pair{gpos->Sub(0), lookups.Items(2)}}) {
    ASSERT_EQ(lookup->Rules().Count(), 1);
    const TContextRule* rule = lookup->Rules().Items(0);
    // The covered first glyph counts as input too, although the rule's bytes store only the
    // second.
    EXPECT_EQ(rule->Input().Count(), 2);
    ASSERT_EQ(rule->SubstTables().Count(), 1);
    EXPECT_EQ(rule->SubstTables().Items(0)->Table, called);
  }

  // Written, the plain context lookup is a chained one with the same rule,
  // read back into the chained class.
  TTableDocument alone;
  ReadTable(alone.Set(), LookupTable({{1, singleSubst}, {5, kContextFormat1}}), false);
  const QByteArray written = alone.Write();
  const int list = Word(written, 8);
  EXPECT_EQ(Word(written, list + Word(written, list + 4)), 6);
  TTableDocument again;
  ReadTable(again.Set(), written, false);
  ASSERT_EQ(again.Set().Lookups().Count(), 2);
  auto* chained = dynamic_cast<TGSUBChainedContextLookup*>(again.Set().Lookups().Items(1));
  ASSERT_NE(chained, nullptr);
  ASSERT_EQ(chained->Sub(0)->Rules().Count(), 1);
  EXPECT_EQ(chained->Sub(0)->Rules().Items(0)->SubstTables().Items(0)->Table, again.Set().Lookups().Items(0));
  EXPECT_EQ(again.Write(), written);
  // GPOS 8 is the chained class of its table.
  TTableDocument positions;
  const int lookup1 = list + Word(written, list + 4);
  // Chained context subtables have the same layout in GSUB type 6 and GPOS type 8, so the written
  // bytes can serve for both. Offsets inside a subtable count from its own start, which lets it be
  // cut out and moved.
  ReadTable(positions.Set(), LookupTable({{8, written.mid(lookup1 + Word(written, lookup1 + 6))}}), true);
  ASSERT_EQ(positions.Set().Lookups().Count(), 1);
  EXPECT_NE(dynamic_cast<TGPOSChainedContextLookup*>(positions.Set().Lookups().Items(0)), nullptr);
}

TEST(TableReader, OutOfRangeIndexesAreSkipped) {
  TTableDocument source;
  TAbstractFeatureSetLookup* a = source.AddSingleSubst({{1, 2}});
  source.AddFeature("latn", "DFLT", "liga", {a});
  QByteArray table = source.Write();
  const int features = Word(table, 6);
  // The first feature record has its tag at byte 2 and its offset at byte 6. In the feature table
  // the parameters' offset and the lookup count come first, so the first lookup index is at byte
  // 4.
  SetWord(table, features + Word(table, features + 6) + 4, 5);  // lookup index 5 of 1
  const int scripts = Word(table, 4);
  // With one script, the Script table follows the 8-byte ScriptList header and record directly.
  // Its first word is the offset of the default language system, where the required feature index
  // is the second word.
  const int langSys = scripts + 8 + Word(table, scripts + 8);
  SetWord(table, langSys + 2, 3);  // required feature 3 of 1

  TWarnings warnings;
  TTableDocument doc;
  ReadTable(doc.Set(), table, false);
  // The bad index is left out, and the feature stays in the list and in its script without a
  // lookup.
  EXPECT_EQ(DescribeFeatures(doc.Set()), QStringList({"liga: "}));
  EXPECT_EQ(DescribeScripts(doc.Set()), QStringList({"latn/DFLT: liga"}));
  // Exactly one message is expected: the bad lookup index is reported, while the required feature
  // index that is out of range is passed over silently.
  EXPECT_EQ(warnings.Messages, QStringList({"Feature is referencing a lookuptable that is out of bounds"}));

  // A handler that refuses to go on ends the read with the message.
  TTableDocument strict;
  TMemoryStream stream(table);
  TGSUBOpenTypeFeatureSetReader reader(&strict.Set());
  // The handler's second argument decides whether reading goes on. Setting it to false turns the
  // same warning, which was harmless above, into an exception.
  reader.SetOnWarning([](const QString&, bool& aContinue) { aContinue = false; });
  EXPECT_THROW(reader.LoadFromStream(stream), Exception);
}

TEST(TableReader, CountsBeyondTheTableRaiseWithThePlace) {
  TTableDocument source;
  source.AddFeature("latn", "DFLT", "liga", {source.AddSingleSubst({{1, 2}})});
  QByteArray table = source.Write();
  // The LookupList's first word is its count. 65535 lookups would need 131070 bytes of offsets
  // alone, far more than this small table holds.
  SetWord(table, Word(table, 8), 0xFFFF);
  TTableDocument doc;
  try {
    ReadTable(doc.Set(), table, false);
    FAIL() << "no error";
  } catch (const EReadError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("LookupList"))) << e.Message().toStdString();
  }
}

TEST(TableReader, ASecondTableAppendsItsFeaturesAndMergesScripts) {
  TTableDocument gsub;
  gsub.AddFeature("latn", "DFLT", "liga", {gsub.AddSingleSubst({{1, 2}})});
  TTableDocument gpos;
  // Each feature with a lookup: empty features are not written.
  gpos.AddFeature("latn", "TRK ", "kern", {gpos.AddLookup(1)});
  gpos.AddFeature("cyrl", "DFLT", "mark", {gpos.AddLookup(1)});
  QByteArray second = gpos.Write();
  // The language system's tag written in lower case.
  const int scripts = Word(second, 4);
  // The script records are in tag order, so cyrl comes first and latn second although latn was
  // added first. Records take 6 bytes after the count, which puts latn's offset at 2 + 6 + 4 = 12.
  const int latn = scripts + Word(second, scripts + 12);
  // The language system's record starts at byte 4 of the Script table, behind the default offset
  // and the count. The tag's fourth byte, a space, is left alone.
  second[latn + 4] = 't';
  second[latn + 5] = 'r';
  second[latn + 6] = 'k';

  TTableDocument doc;
  ReadTable(doc.Set(), gsub.Write(), false);
  ReadTable(doc.Set(), second, true);
  // The features' lookups continue the set's numbering: kern's lookup has index 0 in its own table
  // and 1 here.
  EXPECT_EQ(DescribeFeatures(doc.Set()), QStringList({"liga: 0", "kern: 1", "mark: 2"}));
  // The lower case tag is read as TRK. That language system is new with the second table, and it
  // also takes over liga from latn's default; the default itself does not gain kern.
  EXPECT_EQ(DescribeScripts(doc.Set()),
            QStringList({"cyrl/DFLT: mark", "latn/DFLT: liga", "latn/TRK: kern liga"}));
}

TEST(TableReader, FeatureVariationsWithTheirConditionsAndSubstitutions) {
  TTableDocument source;
  AddWeightAxis(source);
  TAbstractFeatureSetLookup* plain = source.AddSingleSubst({{1, 2}});
  TAbstractFeatureSetLookup* heavy = source.AddSingleSubst({{1, 3}});
  TOpenTypeFeature* rvrn = source.AddFeature("latn", "DFLT", "rvrn", {plain});
  // The alternate goes into the feature list without a script or language system, so text reaches
  // it through the variation's substitution alone.
  TOpenTypeFeature* alternate = source.Set().AddFeature(FeatureTag("rvrn"));
  alternate->Lookups().Add(heavy);
  TOpenTypeFeatureVariation* variation = source.Set().Variations().AddVariation();
  variation->AddCondition(source.Font.VariationAxes().Items(0), 0.6, 1.0);
  variation->Substitutions().AddSubstitution(rvrn, alternate);
  source.Set().Variations().AddVariation();  // no condition, no substitution
  QByteArray table = source.Write();

  TTableDocument doc;
  // The axis has to be in the font before the read, because conditions are matched to the font's
  // axes while the table is read.
  AddWeightAxis(doc);
  ReadTable(doc.Set(), table, false);
  ASSERT_EQ(doc.Set().Variations().Count(), 2);
  const TOpenTypeFeatureVariation* read = doc.Set().Variations().Items(0);
  ASSERT_EQ(read->Conditions().Count(), 1);
  // The normalized range 0.6 to 1.0 comes back in axis units, as on a scale where 0 is 400 and 1
  // is 900: 400 + 0.6 * 500 = 700.
  EXPECT_NEAR(read->Conditions().Items(0)->MinValue, 700, 1e-6);
  EXPECT_NEAR(read->Conditions().Items(0)->MaxValue, 900, 1e-6);
  ASSERT_EQ(read->Substitutions().Count(), 1);
  EXPECT_EQ(read->Substitutions().Items(0)->FeatureFrom, doc.Set().Features().Items(0));
  EXPECT_EQ(DescribeFeatures(doc.Set()), QStringList({"rvrn: 0", "rvrn: 1"}));
  // A variation without conditions or substitutions is kept as well, so the records keep their
  // places.
  EXPECT_EQ(doc.Set().Variations().Items(1)->Conditions().Count(), 0);

  // A condition on an axis the font lacks is skipped.
  TTableDocument flat;
  ReadTable(flat.Set(), table, false);
  EXPECT_EQ(flat.Set().Variations().Items(0)->Conditions().Count(), 0);

  // A substitution of a feature the FeatureList lacks refuses the table.
  const int variations = int((uint32_t(Word(table, 10)) << 16) | Word(table, 12));
  const int substitution = variations + int((uint32_t(Word(table, variations + 12)) << 16) | Word(table, variations + 14));
  // Behind the substitution table's version and count, byte 6 is the first record's feature index.
  // 40 is past the end of the FeatureList.
  SetWord(table, substitution + 6, 40);
  TTableDocument bad;
  AddWeightAxis(bad);
  EXPECT_THROW(ReadTable(bad.Set(), table, false), EOTLFTableReaderException);
}

// ---- the feaLib fixture

namespace {

// An anchor of a CursivePos subtable: format 1, or format 2 with its point.
struct TCursiveAnchor {
  // A Point of -1 means no contour point and selects format 1. Aggregates such as {10, 20} leave
  // it at that default.
  int X, Y, Point = -1;
};
struct TCursiveRecord {
  int Glyph;
  // A side without an anchor is written as offset 0.
  std::optional<TCursiveAnchor> Entry, Exit;
};

using layouttest::Words;

// CursivePosFormat1: Coverage and anchors behind the records.
QByteArray CursiveSubtable(const std::vector<TCursiveRecord>& aRecords) {
  // The fixed fields take 6 bytes and each record two offsets, so the coverage starts at head. For
  // one glyph with two format 1 anchors: coverage at 10, entry at 16, exit at 22. The records must
  // come in rising glyph order, since the coverage lists them as given.
  const int head = 6 + 4 * int(aRecords.size());
  QByteArray tail = Words({1, int(aRecords.size())});
  for (const TCursiveRecord& r : aRecords) tail += Words({r.Glyph});
  QByteArray records;
  auto anchor = [&](const std::optional<TCursiveAnchor>& aAnchor) {
    if (!aAnchor) return 0;
    // The offset is taken before the anchor is appended, and tail already holds the coverage, so
    // it counts from the start of the subtable.
    const int at = head + tail.size();
    tail += aAnchor->Point < 0 ? Words({1, aAnchor->X, aAnchor->Y}) : Words({2, aAnchor->X, aAnchor->Y, aAnchor->Point});
    return at;
  };
  for (const TCursiveRecord& r : aRecords) {
    const int entry = anchor(r.Entry);
    records += Words({entry, anchor(r.Exit)});
  }
  return Words({1, head, int(aRecords.size())}) + records + tail;
}

// A GPOS of cursive lookups, each of its subtables, with empty script and
// feature lists.
QByteArray CursiveTable(const std::vector<std::vector<QByteArray>>& aLookups) {
  QByteArray list = Words({int(aLookups.size())});
  QByteArray tables;
  const int listHeader = 2 + 2 * int(aLookups.size());
  for (const std::vector<QByteArray>& subs : aLookups) {
    list += Words({listHeader + int(tables.size())});
    QByteArray lookup = Words({3, 0, int(subs.size())});
    // The first subtable lies behind the 6-byte header and all subtable offsets. That is why the
    // offsets are written in one pass and the bytes in a second: with two subtables the first is
    // at 10.
    int at = 6 + 2 * int(subs.size());
    for (const QByteArray& sub : subs) {
      lookup += Words({at});
      at += int(sub.size());
    }
    for (const QByteArray& sub : subs) lookup += sub;
    tables += lookup;
  }
  return Words({1, 0, 10, 12, 14, 0, 0}) + list + tables;
}

}  // namespace

// The font's one cursive class holds one entry and one exit anchor per
// glyph: a cursive lookup that would give a glyph another one than an
// earlier lookup (or another of its own subtables) keeps its bytes, so no
// anchor of the font changes; the same anchors, or the other side, read
// into the model.
TEST(TableReader, CursiveLookupsThatWouldChangeAnAnchorKeepTheirBytes) {
  const TCursiveAnchor a{10, 20}, b{30, 40}, aPoint{10, 20, 3};
  const QByteArray first = CursiveSubtable({{3, a, b}, {4, a, std::nullopt}});
  struct TCase {
    const char* Name;
    std::vector<QByteArray> Second;
    bool KeptAsBytes;
  } cases[] = {
      {"the same anchors", {CursiveSubtable({{3, a, b}, {5, b, a}})}, false},
      {"a side the glyph lacked", {CursiveSubtable({{4, std::nullopt, b}})}, false},
      {"another entry", {CursiveSubtable({{3, b, b}})}, true},
      {"another exit", {CursiveSubtable({{3, a, a}, {5, a, a}})}, true},
      {"the same place on a contour point", {CursiveSubtable({{3, aPoint, b}})}, true},
      {"two subtables that differ", {CursiveSubtable({{6, a, a}}), CursiveSubtable({{6, b, a}})}, true},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TWarnings warnings;
    TTableDocument doc;
    ReadTable(doc.Set(), CursiveTable({{first}, c.Second}), true);
    // Falling back to bytes loses nothing, so it gives no warning.
    EXPECT_TRUE(warnings.Messages.isEmpty()) << warnings.Messages.join('\n').toStdString();
    ASSERT_EQ(doc.Set().Lookups().Count(), 2);
    EXPECT_EQ(OpenTypeLookupTypeOf(doc.Set().Lookups().Items(0)), 3);
    EXPECT_EQ(doc.Set().Lookups().Items(0)->GetInternalLookupType(), lookuptype::CursiveAttachment);
    // The first lookup's anchors stand as they were read.
    TGlyphAnchors& anchors = doc.Set().Anchors();
    TAnchorClass* cursive = &doc.Set().AnchorClasses().EntryExitClass();
    const TOTGPOSAnchor* entry = anchors.FindAnchor(doc.Font.Items(3), cursive, true, 0, nullptr);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(std::pair(int(entry->XCoord), int(entry->YCoord)), std::pair(10, 20));
    EXPECT_EQ(entry->AnchorPoint, -1);
    const TOTGPOSAnchor* exit = anchors.FindAnchor(doc.Font.Items(3), cursive, false, 0, nullptr);
    ASSERT_NE(exit, nullptr);
    EXPECT_EQ(std::pair(int(exit->XCoord), int(exit->YCoord)), std::pair(30, 40));

    TAbstractFeatureSetLookup* second = doc.Set().Lookups().Items(1);
    auto* kept = dynamic_cast<TGPOSUnknownLookup*>(second);
    EXPECT_EQ(kept != nullptr, c.KeptAsBytes);
    EXPECT_EQ(OpenTypeLookupTypeOf(second), 3);
    if (kept) {
      // There is one raw entry for each subtable, and each ends where its own subtable ends,
      // without bytes of the next.
      ASSERT_EQ(kept->SubTables().Count(), int32_t(c.Second.size()));
      for (int32_t i = 0; i < kept->SubTables().Count(); ++i)
        EXPECT_EQ(static_cast<TGPOSUnknownLookupSub*>(kept->SubTables().Items(i))->RawData(), c.Second[size_t(i)]);
    }

    // Written and read again, the table reads the same way and writes the
    // same bytes.
    doc.AddFeature("latn", "DFLT", "curs", {doc.Set().Lookups().Items(0), second});
    const QByteArray written = doc.Write();
    TTableDocument again;
    ReadTable(again.Set(), written, true);
    ASSERT_EQ(again.Set().Lookups().Count(), 2);
    EXPECT_EQ(dynamic_cast<TGPOSUnknownLookup*>(again.Set().Lookups().Items(1)) != nullptr, c.KeptAsBytes);
    EXPECT_EQ(again.Write(), written);
  }
}

namespace {

// An empty path stands for every way this can fail: no interpreter or script, a start that fails,
// more than two minutes of running, or an exit code other than 0. The font lies in aDir and is
// deleted with it, so the caller must keep the directory while it uses the path.
QString BuildFixture(const QTemporaryDir& aDir) {
  const QString python = QStringLiteral("/usr/bin/python3");
  const QString script = qmtest::FixturePath(QStringLiteral("make_otl_fixture.py"));
  if (!QFileInfo::exists(python) || !QFileInfo::exists(script)) return QString();
  const QString path = aDir.filePath(QStringLiteral("layout.ttf"));
  QProcess process;
  process.start(python, {script, path});
  if (!process.waitForFinished(120000) || process.exitCode() != 0) return QString();
  return path;
}

}  // namespace

TEST(TableReader, TheFeaLibFixture) {
  QTemporaryDir dir;
  const QString path = BuildFixture(dir);
  if (path.isEmpty()) GTEST_SKIP() << "fontTools is not available";
  const QMap<QByteArray, QByteArray> tables = tablerwtest::ReadFontTables(path);
  TTableDocument doc(tablerwtest::GlyphCountOf(tables));
  AddWeightAxis(doc);
  // GDEF comes before the other two tables because their lookups refer to its mark classes and
  // filtering sets. GSUB comes before GPOS, which gives the GSUB lookups the indexes 0 to 7 and
  // the GPOS ones those from 8.
  tablerwtest::ImportGDEF(doc, tables.value("GDEF"));
  ReadTable(doc.Set(), tables.value("GSUB"), false);
  ReadTable(doc.Set(), tables.value("GPOS"), true);
  TOpenTypeFeatureSet& set = doc.Set();

  // The second rvrn is the variation's alternate. It follows the GSUB features and precedes those
  // of GPOS, so it has index 6, and kern starts at 7.
  EXPECT_EQ(DescribeFeatures(set), QStringList({"ccmp: 3", "cv01: 5", "locl: 1 2", "rvrn: 7", "salt: 0", "ss01: 4",
                                                "rvrn: 7 6", "kern: 8 9", "mark: 10", "size: "}));
  EXPECT_EQ(DescribeScripts(set),
            QStringList({"DFLT/DFLT: cv01 rvrn salt ss01 kern mark size",
                         "latn/DFLT: cv01 rvrn salt ss01 kern mark size", "latn/MOL: cv01 rvrn salt ss01",
                         "latn/TRK: ccmp! cv01 locl rvrn salt ss01 kern mark size kern mark size"}));

  // useExtension: the real lookup with the wrapper's flags.
  EXPECT_NE(dynamic_cast<TGSUBSingleLookup*>(set.Lookups().Items(0)), nullptr);
  // MarkAttachmentType travels as the filter class, flag 0x10 set.
  TAbstractFeatureSetLookup* attached = set.Lookups().Items(1);
  ASSERT_NE(attached->FilterClass(), nullptr);
  EXPECT_EQ(attached->FilterClass(), set.AttachClasses().Items(1));
  EXPECT_TRUE(attached->Flags() & lookupflag::UseMarkFilteringSet);
  // A mark filtering set beyond the GDEF's: no class, the flag cleared.
  TAbstractFeatureSetLookup* filtered = set.Lookups().Items(2);
  EXPECT_EQ(filtered->FilterClass(), nullptr);
  EXPECT_FALSE(filtered->Flags() & lookupflag::UseMarkFilteringSet);
  // Mark-to-base keeps its type, with a class of its own or as bytes.
  EXPECT_EQ(OpenTypeLookupTypeOf(set.Lookups().Items(10)), 4);
  EXPECT_TRUE(set.Lookups().Items(10)->IsGPOS());

  TFeatureParams& params = set.FeatureParams();
  const TFeatureParamOpticalSize& size = params.OTLFFeatureParamOpticalSize();
  // The size feature counts in tenths of a point: a design size of 10 points, for a range from 8
  // to 13.9.
  EXPECT_EQ(size.DesignSize, 100);
  EXPECT_EQ(size.SubfamilyValue, 3);
  EXPECT_EQ(size.RangeStartAfter, 80);
  EXPECT_EQ(size.RangeEndAt, 139);
  // Name IDs from 256 up are the ones a font may define for itself, so the test asks for that
  // range and not for a fixed number.
  EXPECT_GE(size.UISubfamilyNameID, 256);
  EXPECT_GE(params.OTLFFeatureParamStylisticSets().Ids.Items(0), 256);
  // -1 marks a stylistic set without a name; the list has a place for it even though the font has
  // ss01 alone.
  EXPECT_EQ(params.OTLFFeatureParamStylisticSets().Ids.Items(1), -1);
  const TCharacterVariant& cv01 = params.OTLFFeatureParamCharacterVariants().Items(0);
  EXPECT_TRUE(cv01.IsAvailable);
  EXPECT_GE(cv01.FeatUiLabelNameId, 256);
  EXPECT_EQ(cv01.Characters.Count(), 1);

  ASSERT_EQ(set.Variations().Count(), 1);
  const TOpenTypeFeatureVariation* variation = set.Variations().Items(0);
  ASSERT_EQ(variation->Conditions().Count(), 1);
  EXPECT_NEAR(variation->Conditions().Items(0)->MinValue, 700, 1e-6);
  ASSERT_EQ(variation->Substitutions().Count(), 1);
  EXPECT_EQ(variation->Substitutions().Items(0)->FeatureFrom, set.Features().Items(3));
  EXPECT_EQ(variation->Substitutions().Items(0)->FeatureTo, set.Features().Items(6));
}
