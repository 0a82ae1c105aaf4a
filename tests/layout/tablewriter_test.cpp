/*
 * Checks the bytes the layout table writer produces and that they survive a trip back through the
 * readers. The tests build rules in a TTableDocument, write the set and follow the offsets in the
 * result by hand. Several then read the table into a second document and write again: equal bytes
 * show that nothing was lost and that sharing is repeatable. The cases cover shared subtables,
 * scripts and condition sets, extension lookups, mark filtering sets, feature variations, offset
 * overflow, and copies or project streams of the same model.
 */
#include <gtest/gtest.h>

#include "fontdata/fontdata.streams.h"
#include "foundation/classes.streams.h"
#include "layout/featureset.variations.h"
#include "layout/otlf.gpos.unknown.h"
#include "layout/otlf.gsub.simplebase.h"
#include "layout/otlf.lookuptypes.h"
#include "layout/otlf.writer.h"
#include "layout/otlf.writer.lookups.h"
#include "gsubtestsupport.h"
#include "layouttestsupport.h"
#include "tablerwtestsupport.h"
#include "support/testsupport.h"
#include "variations/variations.axes.h"

using namespace qm;
using qmtest::Bytes;
using qmtest::Hex;
using tablerwtest::AddWeightAxis;
using tablerwtest::TTableDocument;

namespace {

using layouttest::WordAt;
// Joins two big-endian words; the cast before the shift keeps the arithmetic unsigned.
uint32_t U32(const QByteArray& aBytes, int aAt) { return (uint32_t(WordAt(aBytes, aAt)) << 16) | WordAt(aBytes, aAt + 2); }

// The offsets of the LookupList's Lookup tables, from the table start.
std::vector<int> LookupOffsets(const QByteArray& aTable) {
  // The LookupList offset stands at byte 8 in both header versions. Entries count from the list,
  // so the list's own position is added: a list at 44 with entry 4 puts the Lookup table at 48.
  const int list = WordAt(aTable, 8);
  std::vector<int> offsets;
  for (int i = 0; i < WordAt(aTable, list); ++i) offsets.push_back(list + WordAt(aTable, list + 2 + 2 * i));
  return offsets;
}

}  // namespace

TEST(TableWriter, OneSingleSubstitutionInTheDefaultScript) {
  TTableDocument doc;
  TAbstractFeatureSetLookup* lookup = doc.AddSingleSubst({{1, 2}});
  doc.AddFeature("DFLT", "DFLT", "liga", {lookup});
  const QByteArray table = doc.Write();
  // Version 1.0, then the offsets of the three lists: 10, 30 and 44. The checks below cover the
  // ranges between these offsets without a gap.
  EXPECT_EQ(Hex(table.left(10)), Hex(Bytes({0, 1, 0, 0, 0, 0x0A, 0, 0x1E, 0, 0x2C})));
  EXPECT_EQ(Hex(table.mid(10, 20)),
            Hex(Bytes({0, 1, 0x44, 0x46, 0x4C, 0x54, 0, 8, 0, 4, 0, 0, 0, 0, 0xFF, 0xFF, 0, 1, 0, 0})));
  // One record is 2 + 6 = 8 bytes, so the Feature table starts at offset 8. It has no parameters
  // and one lookup, index 0.
  EXPECT_EQ(Hex(table.mid(30, 14)), Hex(Bytes({0, 1, 0x6C, 0x69, 0x67, 0x61, 0, 8, 0, 0, 0, 1, 0, 0})));
  // The Lookup table starts at 44 + 4 = 48 and its subtable offset is 8, which leads to byte 56,
  // where the next check begins.
  EXPECT_EQ(Hex(table.mid(44, 12)), Hex(Bytes({0, 1, 0, 4, 0, 1, 0, 0, 0, 1, 0, 8})));
  // SingleSubst format 1, delta 1, coverage [1].
  EXPECT_EQ(Hex(table.mid(56)), Hex(Bytes({0, 1, 0, 6, 0, 1, 0, 1, 0, 1, 0, 1})));
}

TEST(TableWriter, EqualLookupsShareOneLookupTable) {
  TTableDocument doc;
  TAbstractFeatureSetLookup* a = doc.AddSingleSubst({{1, 2}, {3, 4}});
  TAbstractFeatureSetLookup* b = doc.AddSingleSubst({{1, 2}, {3, 4}});
  TAbstractFeatureSetLookup* c = doc.AddSingleSubst({{1, 2}, {3, 5}});
  doc.AddFeature("latn", "DFLT", "liga", {a, b, c});
  const QByteArray table = doc.Write();
  const std::vector<int> offsets = LookupOffsets(table);
  // The list keeps one entry for each lookup even when tables are shared, so the lookup indexes in
  // features stay valid.
  ASSERT_EQ(offsets.size(), 3u);
  EXPECT_EQ(offsets[0], offsets[1]);
  EXPECT_NE(offsets[0], offsets[2]);
  // The subtables of the shared table are written once: two subtables follow
  // the two Lookup tables.
  const int list = WordAt(table, 8);
  // A Lookup table with one subtable and no filtering set is 6 + 2 = 8 bytes, so nothing stands
  // between the shared table and the other one.
  EXPECT_EQ(offsets[2] - offsets[0], 8);
  // The first subtable follows the count (2), three list entries (6) and two 8-byte Lookup tables
  // (16), which is 24 bytes into the list.
  EXPECT_EQ(WordAt(table, offsets[0] + 6) + offsets[0], list + 2 + 6 + 16);
}

TEST(TableWriter, LigatureSetsAreSharedAcrossLookupsAsTheirStoreCallsWouldShareThem) {
  // The g3 set of lookup 0 comes again in both subtables of lookup 1 (the
  // second shares it there with the first) and in lookup 2's subtable
  // behind a set of its own: each is written once, where lookup 0 has it.
  TTableDocument doc;
  // The last number of a rule is the ligature and those before it the components: {3, 4, 20} turns
  // g3 g4 into g20. A rule must hold at least the ligature.
  auto ligatures = [&](std::vector<std::vector<int>> aRules) {
    TAbstractFeatureSetLookup* lookup = doc.AddLookup(lookuptype::Ligature);
    auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
    for (const std::vector<int>& rule : aRules) {
      auto* item = new TGSUBSimpleItem(&doc.Set());
      for (size_t k = 0; k + 1 < rule.size(); ++k) item->Input().Add(doc.ClassOf({rule[k]}));
      item->Output().Add(doc.ClassOf({rule.back()}));
      sub->Items().Add(item);
    }
    return lookup;
  };
  TAbstractFeatureSetLookup* first = ligatures({{3, 4, 20}, {5, 6, 21}});
  TAbstractFeatureSetLookup* second = ligatures({{3, 4, 20}, {7, 8, 22}});
  // The helper above starts a new lookup on each call, so the second subtable of this lookup is
  // built by hand.
  static_cast<TAbstractGSUBSimpleLookupSub*>(second->AddSubTable())->Items().Add([&] {
    auto* item = new TGSUBSimpleItem(&doc.Set());
    item->Input().Add(doc.ClassOf({3}));
    item->Input().Add(doc.ClassOf({4}));
    item->Output().Add(doc.ClassOf({20}));
    return item;
  }());
  TAbstractFeatureSetLookup* third = ligatures({{2, 9, 23}, {3, 4, 20}});
  TAbstractFeatureSetLookup* fourth = ligatures({{10, 11, 24}});
  doc.AddFeature("latn", "DFLT", "liga", {first, second, third, fourth});
  const QByteArray table = doc.Write();
  // Where the LigatureSet of each subtable's glyph g stands in the table.
  auto setOf = [&](int aLookup, int aSub, int aGlyph) {
    const int lookup = LookupOffsets(table)[size_t(aLookup)];
    const int sub = lookup + WordAt(table, lookup + 6 + 2 * aSub);
    // The coverage offset is the second word of the subtable and counts from the subtable's start.
    const int coverage = sub + WordAt(table, sub + 2);
    EXPECT_EQ(WordAt(table, coverage), 1);
    // Coverage format 1 lists glyph ids from byte 4, and the position k found there also picks the
    // set offset from byte 6 of the subtable. The result counts from the table start, so sets
    // reached through different subtables can be compared directly.
    for (int k = 0; k < WordAt(table, coverage + 2); ++k)
      if (WordAt(table, coverage + 4 + 2 * k) == aGlyph) return sub + WordAt(table, sub + 6 + 2 * k);
    ADD_FAILURE() << "no set of g" << aGlyph;
    return -1;
  };
  const int shared = setOf(0, 0, 3);
  ASSERT_GT(shared, 0);
  ASSERT_EQ(WordAt(table, shared), 1);
  // A ligature record holds the ligature glyph 20, the component count 2 and then only the second
  // component, 4. The first component, g3, is given by the coverage.
  EXPECT_EQ(Hex(table.mid(shared + WordAt(table, shared + 2), 6)), Hex(Bytes({0, 20, 0, 2, 0, 4})));
  EXPECT_EQ(setOf(1, 0, 3), shared);
  EXPECT_EQ(setOf(1, 1, 3), shared);
  EXPECT_EQ(setOf(2, 0, 3), shared);
  // g2 and g10 have rules of their own. These two checks make sure that distinct sets are not
  // merged.
  EXPECT_NE(setOf(2, 0, 2), shared);
  EXPECT_NE(setOf(3, 0, 10), shared);

  TTableDocument back;
  tablerwtest::ReadTable(back.Set(), table, false);
  // Sharing sets inside the subtables does not merge the lookups themselves: all four come back.
  ASSERT_EQ(back.Set().Lookups().Count(), 4);
  EXPECT_EQ(back.Write(), table);
}

TEST(TableWriter, ScriptAndLanguageSystemTablesAreShared) {
  TTableDocument doc;
  TAbstractFeatureSetLookup* lookup = doc.AddSingleSubst({{1, 2}});
  TAbstractFeatureSetLookup* other = doc.AddSingleSubst({{3, 4}});
  TOpenTypeFeature* liga = doc.AddFeature("cyrl", "DFLT", "liga", {lookup});
  TOpenTypeFeature* locl = doc.AddFeature("latn", "DFLT", "locl", {other});
  // latn: TRK equals the default and goes; grek has the same default as cyrl.
  doc.Set().Scripts().FindByEnum(ScriptTag("latn"))->ForceLanguage(LanguageTag("TRK "))->Features().Add(locl);
  // The same liga object is listed here as under cyrl, so both default languages lead to the same
  // feature index and can share a table.
  doc.Set().Scripts().ForceByEnum(ScriptTag("grek"))->ForceLanguage(DefaultLanguageTag)->Features().Add(liga);
  // arab has no default and keeps its record.
  doc.Set().Scripts().ForceByEnum(ScriptTag("arab"))->ForceLanguage(LanguageTag("URD "))->Features().Add(liga);
  const QByteArray table = doc.Write();
  const int scripts = WordAt(table, 4);
  ASSERT_EQ(WordAt(table, scripts), 4);
  QStringList tags;
  std::vector<int> scriptTables;
  for (int i = 0; i < 4; ++i) {
    // Script records are 6 bytes, a tag and an offset, and start behind the 2-byte count. Record 1
    // has its tag at byte 8 and its offset at byte 12.
    tags << QString::fromLatin1(table.mid(scripts + 2 + 6 * i, 4));
    scriptTables.push_back(scripts + WordAt(table, scripts + 6 + 6 * i));
  }
  // The scripts were added as cyrl, latn, grek, arab; the written list is sorted by tag.
  EXPECT_EQ(tags, QStringList({"arab", "cyrl", "grek", "latn"}));
  EXPECT_EQ(scriptTables[1], scriptTables[2]);
  EXPECT_EQ(WordAt(table, scriptTables[0]), 0);  // no default
  // The URD record begins at byte 4 of the Script table with its tag, so the offset compared at
  // the end is read from byte 8.
  EXPECT_EQ(WordAt(table, scriptTables[0] + 2), 1);
  EXPECT_EQ(WordAt(table, scriptTables[3] + 2), 0);  // TRK dropped
  // arab's URD and cyrl's default are one LangSys table.
  EXPECT_EQ(scriptTables[0] + WordAt(table, scriptTables[0] + 8), scriptTables[1] + WordAt(table, scriptTables[1]));
}

TEST(TableWriter, TheRequiredFeatureIsWrittenAndReadBack) {
  TTableDocument doc;
  TAbstractFeatureSetLookup* lookup = doc.AddSingleSubst({{1, 2}});
  TOpenTypeFeature* ccmp = doc.AddFeature("latn", "DFLT", "ccmp", {lookup});
  TOpenTypeFeature* liga = doc.AddFeature("latn", "DFLT", "liga", {lookup});
  TOpenTypeFeatureLanguage* language = doc.Set().Scripts().Items(0)->DefaultLanguage();
  // liga also stays in the language's ordinary feature list, so the writer has to leave it out
  // there.
  language->SetRequiredFeature(liga);
  (void)ccmp;
  const QByteArray table = doc.Write();
  const int scripts = WordAt(table, 4);
  // With a single script the count and record take 8 bytes, so the Script table starts at scripts
  // + 8. Its first word is the offset of the default language, whose fields are a zero, the
  // required feature index, the count and the remaining indexes.
  const int langSys = scripts + 8 + WordAt(table, scripts + 8);
  // liga is feature 1 after sorting; it is not listed again.
  EXPECT_EQ(Hex(table.mid(langSys, 8)), Hex(Bytes({0, 0, 0, 1, 0, 1, 0, 0})));

  TTableDocument back;
  tablerwtest::ReadTable(back.Set(), table, false);
  // ccmp was added first, but the reader puts the required feature at the front.
  EXPECT_EQ(tablerwtest::DescribeScripts(back.Set()), QStringList({"latn/DFLT: liga! ccmp"}));
  EXPECT_EQ(back.Write(), table);
}

TEST(TableWriter, FilterClassesBecomeMarkFilteringSetsNumberedAcrossTables) {
  TTableDocument doc;
  TAbstractFeatureSetLookup* a = doc.AddSingleSubst({{1, 2}});
  TAbstractFeatureSetLookup* b = doc.AddSingleSubst({{3, 4}});
  a->SetFilterClass(doc.ClassOf({12, 13}));
  b->SetFilterClass(doc.ClassOf({20, 21}));
  b->SetFlags(uint16_t(b->Flags() | 0x0300));  // a mark attachment type is never written
  doc.AddFeature("latn", "DFLT", "liga", {a, b});
  // This is a separate class object with the same glyphs as b's filter class, so a match has to
  // come from the contents. Being listed before the write, it takes index 0.
  doc.Set().FilterClasses().Add(doc.ClassOf({20, 21}));  // already listed from the other table
  const QByteArray table = doc.Write();
  const std::vector<int> offsets = LookupOffsets(table);
  // Type 1, flag 0x10 only, one subtable, then the mark filtering set: a's
  // class is appended, b's equals the one listed first.
  EXPECT_EQ(Hex(table.mid(offsets[0], 6)), Hex(Bytes({0, 1, 0, 0x10, 0, 1})));
  // The set index follows the subtable offsets, so with one subtable it stands at 6 + 2 = 8.
  EXPECT_EQ(WordAt(table, offsets[0] + 8), 1);
  EXPECT_EQ(Hex(table.mid(offsets[1], 6)), Hex(Bytes({0, 1, 0, 0x10, 0, 1})));
  EXPECT_EQ(WordAt(table, offsets[1] + 8), 0);
  // One class was listed beforehand and one was appended for a; b added none.
  EXPECT_EQ(doc.Set().FilterClasses().Count(), 2);
  // The GDEF of the same export lists both sets in that order.
  const QByteArray gdef = doc.WriteGDEF();
  EXPECT_EQ(WordAt(gdef, 2), 2);
  // In version 1.2 the offset of the mark glyph sets is at byte 12. That table holds a format, a
  // count and 32-bit offsets from its own start.
  const int sets = WordAt(gdef, 12);
  EXPECT_EQ(WordAt(gdef, sets + 2), 2);
  // Coverage format 1, two glyphs, 20 and 21. Index 0 here matches the index written for b.
  EXPECT_EQ(Hex(gdef.mid(sets + int(U32(gdef, sets + 4)), 8)), Hex(Bytes({0, 1, 0, 2, 0, 20, 0, 21})));
  EXPECT_EQ(Hex(gdef.mid(sets + int(U32(gdef, sets + 8)), 8)), Hex(Bytes({0, 1, 0, 2, 0, 12, 0, 13})));
}

TEST(TableWriter, FeatureParametersFollowTheLookupIndexes) {
  TTableDocument doc;
  TAbstractFeatureSetLookup* lookup = doc.AddSingleSubst({{1, 2}});
  // The same lookup is passed three times and its index is written three times, which gives the
  // index list a length worth checking.
  TOpenTypeFeature* feature = doc.AddFeature("latn", "DFLT", "ss01", {lookup, lookup, lookup});
  const QByteArray params = Bytes({0, 0, 1, 0x2C});
  feature->FeatureParams().WriteBuffer(params.constData(), params.size());
  const QByteArray table = doc.Write();
  const int features = WordAt(table, 6);
  const int at = features + WordAt(table, features + 6);
  // The parameter offset counts from the Feature table: 4 bytes of header plus three 2-byte
  // indexes make 10. The four raw bytes follow there unchanged.
  EXPECT_EQ(Hex(table.mid(at, 14)), Hex(Bytes({0, 10, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0x2C})));
}

TEST(TableWriter, LargeLookupsBecomeExtensionsBehindAllOthers) {
  TTableDocument doc(6000);
  std::vector<TAbstractFeatureSetLookup*> lookups;
  for (int k = 0; k < 10; ++k) {
    std::vector<std::pair<int, int>> pairs;
    // The distance from input to output differs from pair to pair, so a single delta cannot
    // express the rules and each subtable must list its 3000 outputs, 6000 bytes. The term with k
    // makes the ten lookups differ, so none can be shared away.
    for (int g = 0; g < 6000; g += 2) pairs.push_back({g, (g * 7 + k * 13 + 1) % 6000});
    lookups.push_back(doc.AddSingleSubst(pairs));
  }
  lookups.push_back(doc.AddSingleSubst({{1, 2}}));
  doc.AddFeature("latn", "DFLT", "salt", lookups);
  const QByteArray table = doc.Write();
  const std::vector<int> offsets = LookupOffsets(table);
  int extended = 0;
  int lastOrdinary = 0;
  // Starts at the end of the table, so that the first extended subtable found lowers it.
  int firstReal = table.size();
  for (int offset : offsets) {
    const uint16_t type = WordAt(table, offset);
    // In GSUB, type 7 is the extension type that wraps another lookup type.
    ASSERT_TRUE(type == 1 || type == 7);
    const int sub = offset + WordAt(table, offset + 6);
    if (type == 1) {
      lastOrdinary = std::max(lastOrdinary, sub);
      continue;
    }
    ++extended;
    EXPECT_EQ(WordAt(table, sub), 1);
    EXPECT_EQ(WordAt(table, sub + 2), 1);  // the real type
    // An extension subtable holds its format, the real type and a 32-bit offset from its own
    // start, which is how it reaches data beyond 64 KB.
    firstReal = std::min<int>(firstReal, sub + int(U32(table, sub + 4)));
  }
  EXPECT_GT(extended, 0);
  // Extending all ten large lookups would also fit, but the writer is expected to extend only as
  // many as it needs.
  EXPECT_LT(extended, 10);
  // Real subtables behind extensions come after the ordinary ones, so they do not use up the reach
  // of 16-bit offsets.
  EXPECT_GT(firstReal, lastOrdinary);

  // The second document needs the same glyph count, so that ids up to 5999 name existing glyphs.
  TTableDocument back(6000);
  tablerwtest::ReadTable(back.Set(), table, false);
  ASSERT_EQ(back.Set().Lookups().Count(), 11);
  for (int i = 0; i < 11; ++i) {
    auto rules = [](TAbstractFeatureSetLookup* aLookup) {
      QStringList all;
      // Rules are gathered across all subtables, so the comparison does not depend on how the
      // pairs are divided among them.
      for (TAbstractFeatureSetLookupSub* sub : aLookup->SubTables().List())
        all += gsubtest::Describe(static_cast<TAbstractGSUBSimpleLookupSub*>(sub)->Items());
      return all;
    };
    EXPECT_EQ(rules(back.Set().Lookups().Items(i)), rules(doc.Set().Lookups().Items(i))) << i;
  }
  EXPECT_EQ(back.Write(), table);
}

TEST(TableWriter, UnknownLookupsAreWrittenAsExtensionsOfTheirType) {
  TTableDocument doc;
  auto* unknown = new TGPOSUnknownLookup(&doc.Set());
  unknown->SetLookupType(10);
  doc.Set().Lookups().Add(unknown);
  auto* sub = static_cast<TGPOSUnknownLookupSub*>(unknown->AddSubTable());
  // The data is opaque to the writer and has to come out byte for byte.
  sub->SetRawData(Bytes({0, 1, 2, 3, 4, 5}));
  doc.AddFeature("latn", "DFLT", "mark", {unknown});
  const QByteArray table = doc.Write();
  const int lookup = LookupOffsets(table)[0];
  // 9 is the extension type of GPOS; the lookup's own type, 10, moves into the extension subtable.
  EXPECT_EQ(WordAt(table, lookup), 9);
  const int ext = lookup + WordAt(table, lookup + 6);
  EXPECT_EQ(WordAt(table, ext + 2), 10);
  // mid() without a length runs to the end of the table, so this also shows that no padding
  // follows the raw data.
  EXPECT_EQ(Hex(table.mid(ext + int(U32(table, ext + 4)))), Hex(Bytes({0, 1, 2, 3, 4, 5})));

  // A GPOS unknown lookup is read back by the GPOS reader as one.
  TTableDocument back;
  tablerwtest::ReadTable(back.Set(), table, true);
  ASSERT_EQ(back.Set().Lookups().Count(), 1);
  auto* read = dynamic_cast<TGPOSUnknownLookup*>(back.Set().Lookups().Items(0));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->LookupType(), 10);

  // Without a type it is refused, never written as type 0.
  unknown->SetLookupType(0);
  EXPECT_THROW(doc.Write(), Exception);
}

TEST(TableWriter, SixteenBitOffsetsThatOverflowRaise) {
  TTableDocument doc;
  TAbstractFeatureSetLookup* lookup = doc.AddSingleSubst({{1, 2}});
  TOpenTypeFeature* feature = doc.AddFeature("latn", "DFLT", "liga", {lookup});
  TOpenTypeFeatureLanguage* language = doc.Set().Scripts().Items(0)->DefaultLanguage();
  // The language now lists one feature 33001 times. At two bytes an index that is 66002 bytes,
  // more than the 65535 a 16-bit offset can span.
  for (int i = 0; i < 33000; ++i) language->Features().Add(feature);
  try {
    doc.Write();
    FAIL() << "no error";
  } catch (const Exception& e) {
    // Only the start of the message is compared; text after it may vary.
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("The font contains too many OpenType features."))) << e.Message().toStdString();
  }
}

TEST(TableWriter, ThePlanCountsHeadersAndPercentages) {
  TTableDocument doc;
  TAbstractFeatureSetLookup* a = doc.AddSingleSubst({{1, 2}});
  TAbstractFeatureSetLookup* b = doc.AddSingleSubst({{1, 2}});
  doc.AddSingleSubst({{1, 3}})->SetFilterClass(doc.ClassOf({5, 6}));
  TLookupObjectList plan;
  plan.Build(doc.Set());
  // The later of two equal lookups points to the earlier one, which stays the one to be written.
  EXPECT_EQ(plan.Items(1).Dupe(), &plan.Items(0));
  (void)a;
  (void)b;
  // a and b share one 8-byte Lookup table. The third lookup has a filter class, whose set index
  // adds two bytes: 6 + 2 + 2 = 10.
  EXPECT_EQ(plan.LookupHeaderSize(), 8 + 10);
  EXPECT_EQ(plan.OptimizerOffset(), 2 * 6);
  // Zero or less means no overrun, so no lookup has to become an extension.
  EXPECT_LE(plan.OverrunPercentage(), 0);
  EXPECT_FALSE(plan.Items(0).Extended);
}

TEST(TableWriter, FeatureVariationsOfAVariableFont) {
  TTableDocument doc;
  TVariationAxis* axis = AddWeightAxis(doc);
  TAbstractFeatureSetLookup* plain = doc.AddSingleSubst({{1, 2}});
  TAbstractFeatureSetLookup* heavy = doc.AddSingleSubst({{1, 3}});
  TOpenTypeFeature* rvrn = doc.AddFeature("latn", "DFLT", "rvrn", {plain});
  // A second feature with the same tag that no language lists; it is reached only as the
  // replacement in a variation.
  TOpenTypeFeature* alternate = doc.Set().AddFeature(FeatureTag("rvrn"));
  alternate->Lookups().Add(heavy);
  // Two identical variations are added on purpose, to see their parts shared.
  for (int i = 0; i < 2; ++i) {
    TOpenTypeFeatureVariation* variation = doc.Set().Variations().AddVariation();
    variation->AddCondition(axis, 0.5, 1.0);
    variation->Substitutions().AddSubstitution(rvrn, alternate);
  }
  const QByteArray table = doc.Write();
  // Minor version 1 adds a 32-bit FeatureVariations offset at byte 10, so the header grows from 10
  // to 14 bytes and the ScriptList starts at 14.
  EXPECT_EQ(WordAt(table, 2), 1);
  EXPECT_EQ(WordAt(table, 4), 14);
  const int variations = int(U32(table, 10));
  EXPECT_EQ(U32(table, variations), 0x00010000u);
  EXPECT_EQ(U32(table, variations + 4), 2u);
  // Equal condition sets and substitutions are stored once.
  EXPECT_EQ(U32(table, variations + 8), U32(table, variations + 16));
  // Each variation record is 8 bytes, a condition set offset and a substitution offset. The
  // records start at bytes 8 and 16, so the substitution offsets stand at 12 and 20.
  EXPECT_EQ(U32(table, variations + 12), U32(table, variations + 20));
  const int conditions = variations + int(U32(table, variations + 8));
  // A condition set is a 2-byte count and then 32-bit offsets from the start of the set.
  const int condition = conditions + int(U32(table, conditions + 2));
  // Format 1, axis 0, then the limits as 2.14 fixed point: 0x2000 / 16384 = 0.5 and 0x4000 / 16384
  // = 1.0.
  EXPECT_EQ(Hex(table.mid(condition, 8)), Hex(Bytes({0, 1, 0, 0, 0x20, 0, 0x40, 0})));
  const int substitution = variations + int(U32(table, variations + 12));
  EXPECT_EQ(Hex(table.mid(substitution, 6)), Hex(Bytes({0, 1, 0, 0, 0, 1})));
  // The substitution record starts at byte 6 with a 2-byte feature index, so the offset of the
  // alternate feature is at byte 8.
  const int alternateTable = substitution + int(U32(table, substitution + 8));
  // No parameters and one lookup, index 1, which is heavy.
  EXPECT_EQ(Hex(table.mid(alternateTable, 6)), Hex(Bytes({0, 0, 0, 1, 0, 1})));

  TTableDocument back;
  // The axis must exist before the table is read, because a condition in the table names its axis
  // only by index.
  TVariationAxis* backAxis = back.Font.VariationAxes().AddVariationAxis();
  backAxis->AxisTag = TTag("wght");
  backAxis->minValue = 100;
  backAxis->defaultValue = 400;
  backAxis->maxValue = 900;
  back.Font.VariationAxes().RebuildIds();
  tablerwtest::ReadTable(back.Set(), table, false);
  ASSERT_EQ(back.Set().Variations().Count(), 2);
  const TOpenTypeFeatureVariation* read = back.Set().Variations().Items(0);
  ASSERT_EQ(read->Conditions().Count(), 1);
  EXPECT_NEAR(read->Conditions().Items(0)->NormalizedMinValue(), 0.5, 1e-4);
  ASSERT_EQ(read->Substitutions().Count(), 1);
  EXPECT_EQ(back.Write(), table);

  // Not variable: no FeatureVariations, a 10-byte header.
  TTableDocument flat;
  // This document has no axes, yet the table it reads contains variations. Writing it again must
  // leave them out.
  tablerwtest::ReadTable(flat.Set(), table, false);
  const QByteArray written = flat.Write();
  EXPECT_EQ(WordAt(written, 2), 0);
  EXPECT_EQ(WordAt(written, 4), 10);
}

TEST(TableWriter, AVariationWithoutConditionsBehindTwoEqualOnesKeepsAnEmptyConditionSet) {
  // The second condition set is shared with the first; the third, with no
  // condition (it applies everywhere), must not take their condition.
  TTableDocument doc;
  TVariationAxis* axis = AddWeightAxis(doc);
  TOpenTypeFeature* rvrn = doc.AddFeature("latn", "DFLT", "rvrn", {doc.AddSingleSubst({{1, 2}})});
  TOpenTypeFeature* alternate = doc.Set().AddFeature(FeatureTag("rvrn"));
  alternate->Lookups().Add(doc.AddSingleSubst({{1, 3}}));
  // Two variations with the same condition, then one with none.
  for (int conditions : {1, 1, 0}) {
    TOpenTypeFeatureVariation* variation = doc.Set().Variations().AddVariation();
    if (conditions) variation->AddCondition(axis, 0.5, 1.0);
    variation->Substitutions().AddSubstitution(rvrn, alternate);
  }
  const QByteArray table = doc.Write();
  const int variations = int(U32(table, 10));
  ASSERT_EQ(U32(table, variations + 4), 3u);
  EXPECT_EQ(U32(table, variations + 8), U32(table, variations + 16));
  // The third record starts at 8 + 2 * 8 = 24.
  const int empty = variations + int(U32(table, variations + 24));
  EXPECT_NE(U32(table, variations + 24), U32(table, variations + 8));
  // A zero offset would fail here: it would lead to the FeatureVariations header, whose first word
  // is 1, not a count of 0.
  EXPECT_EQ(WordAt(table, empty), 0) << "the third condition set's count";

  TTableDocument back;
  AddWeightAxis(back);
  tablerwtest::ReadTable(back.Set(), table, false);
  ASSERT_EQ(back.Set().Variations().Count(), 3);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(back.Set().Variations().Items(i)->Conditions().Count(), i < 2 ? 1 : 0) << "variation " << i;
}

TEST(TableWriter, TheSameModelWritesTheSameBytesAfterAProjectRoundTripAndACopy) {
  TTableDocument doc;
  TAbstractFeatureSetLookup* a = doc.AddSingleSubst({{1, 2}, {5, 9}});
  a->SetFilterClass(doc.ClassOf({12, 13}));
  TAbstractFeatureSetLookup* b = doc.AddSingleSubst({{3, 4}});
  doc.AddFeature("latn", "DFLT", "liga", {a, b});
  doc.AddFeature("latn", "TRK ", "locl", {b});
  const QByteArray table = doc.Write();
  // The first write may have appended a's filter class to the set; a second write must find it
  // listed and give the same bytes.
  EXPECT_EQ(doc.Write(), table);

  TMemoryStream project;
  doc.Set().SaveToProjectStreamEx(project);
  TTableDocument loaded;
  // Saving leaves the stream at its end, so it is rewound before loading.
  project.SetPosition(0);
  loaded.Set().LoadFromProjectStreamEx(project);
  EXPECT_EQ(Hex(loaded.Write()), Hex(table));

  TTableDocument copy;
  // Copies the set directly, without a stream in between.
  copy.Set().AssignQM14(doc.Set());
  EXPECT_EQ(Hex(copy.Write()), Hex(table));
}

// One set holds a GPOS and a GSUB lookup side by side, so this test copies and stores the model
// but does not write it as a table.
TEST(TableWriter, UnknownLookupsOfBothTablesSurviveTheExportCopyAndAProjectRoundTrip) {
  TTableDocument doc;
  auto* gpos = new TGPOSUnknownLookup(&doc.Set());
  gpos->SetLookupType(4);
  gpos->SetName(QStringLiteral("marks"));
  doc.Set().Lookups().Add(gpos);
  static_cast<TGPOSUnknownLookupSub*>(gpos->AddSubTable())->SetRawData(Bytes({0, 1, 2, 3}));
  auto* gsub = new TGSUBUnknownLookup(&doc.Set());
  gsub->SetLookupType(5);
  doc.Set().Lookups().Add(gsub);
  static_cast<TGSUBUnknownLookupSub*>(gsub->AddSubTable())->SetRawData(Bytes({9, 8, 7}));

  auto check = [](TOpenTypeFeatureSet& aSet) {
    ASSERT_EQ(aSet.Lookups().Count(), 2);
    // The type number alone does not tell the two tables apart, so the check is on the class that
    // was created.
    auto* a = dynamic_cast<TGPOSUnknownLookup*>(aSet.Lookups().Items(0));
    auto* b = dynamic_cast<TGSUBUnknownLookup*>(aSet.Lookups().Items(1));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(a->LookupType(), 4);
    EXPECT_EQ(a->Name(), QStringLiteral("marks"));
    EXPECT_EQ(static_cast<TGPOSUnknownLookupSub*>(a->SubTables().Items(0))->RawData(), Bytes({0, 1, 2, 3}));
    EXPECT_EQ(b->LookupType(), 5);
    EXPECT_EQ(static_cast<TGSUBUnknownLookupSub*>(b->SubTables().Items(0))->RawData(), Bytes({9, 8, 7}));
  };
  TTableDocument copy;
  copy.Set().AssignQM14(doc.Set());
  check(copy.Set());
  // A project stream names each unknown lookup's table ahead of its
  // subtables, whose forms differ between the tables.
  TMemoryStream project;
  doc.Set().SaveToProjectStreamEx(project);
  TTableDocument loaded;
  project.SetPosition(0);
  loaded.Set().LoadFromProjectStreamEx(project);
  check(loaded.Set());
  // Loading must use up the stream exactly; a raw data length misread by a byte would show here.
  EXPECT_EQ(project.Position(), project.Size());
  // A damaged marker is refused with a message, never guessed.
  QByteArray bytes = project.Bytes();
  const QByteArray marker = Bytes({0, 0, 0, 0, 2, 4, 0});
  const int at = int(bytes.indexOf(marker));
  // Without a match the index would be -1 and the change below would hit the wrong byte, so the
  // test stops here.
  ASSERT_GE(at, 0);
  // Changes the marker's byte from 2 to 7 in a separate copy; the rest of the stream stays as
  // saved.
  bytes[at + 4] = char(7);
  TMemoryStream damaged(bytes);
  TTableDocument refused;
  EXPECT_THROW(refused.Set().LoadFromProjectStreamEx(damaged), Exception);
}
