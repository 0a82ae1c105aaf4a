/*
 * Checks the rules of simple GSUB subtables from the single rule up to the lookup: their kind,
 * sorting, expansion to glyph level, undo records, project streams and splitting on save. Each
 * test builds a document, adds rules from glyph id positions, runs one operation and compares the
 * rules as text such as "[1 2] -> 11". A position with one id uses that glyph's shared class,
 * while one with several ids gets a new user class on each call. Steps that mark, number or
 * renumber come before the sort, save or deletion that follows them.
 */
#include <gtest/gtest.h>

#include "gsubtestsupport.h"
#include "foundation/lists.integerlist.h"
#include "layout/otlf.exceptions.h"
#include "support/documentedit.h"

using namespace qm;
using namespace gsubtest;

namespace {

using layouttest::L;

}  // namespace

// The kind follows from the number of positions: one to one is single, several to one is ligature,
// one to several is multiple. A list combines the kinds of its rules, so it moves from single to
// ligature with the second rule and turns invalid once an alternate rule joins the ligature.
TEST(GSUBRules, KindOfARuleAndOfAList) {
  TGSUBDocument doc;
  TGSUBSimpleList list(doc.Set.get(), true);
  EXPECT_EQ(list.GetItemType(), TGSUBSimpleItemType::sitInvalid);
  auto add = [&](const std::vector<TPosition>& aIn, const std::vector<TPosition>& aOut) {
    auto* item = new TGSUBSimpleItem(doc.Set.get());
    for (const TPosition& p : aIn) item->Input().Add(doc.ClassOf(p));
    for (const TPosition& p : aOut) item->Output().Add(doc.ClassOf(p));
    list.Add(item);
    return item;
  };
  TGSUBSimpleItem* single = add({{1}}, {{2}});
  EXPECT_EQ(single->GetItemType(), TGSUBSimpleItemType::sitSingle);
  add({{1}, {2}}, {{3}});
  EXPECT_EQ(list.GetItemType(), TGSUBSimpleItemType::sitLigature);
  TGSUBSimpleItem* alternate = add({{4}}, {{5}, {6}});
  EXPECT_EQ(alternate->GetItemType(), TGSUBSimpleItemType::sitMultiple);
  // Nothing in the positions tells an alternate from a multiple rule, since both have one input
  // and several outputs. The flag alone decides.
  alternate->SetFlags(TGSUBSimpleItemFlags{TGSUBSimpleItemFlag::sifMarkedAsAlternate});
  EXPECT_EQ(alternate->GetItemType(), TGSUBSimpleItemType::sitAlternate);
  EXPECT_EQ(list.GetItemType(), TGSUBSimpleItemType::sitInvalid);
  // Once invalid, a list stays invalid.
  add({{7}}, {{8}});
  EXPECT_EQ(list.GetItemType(), TGSUBSimpleItemType::sitInvalid);
  // Empty sides have a kind too. One input without output counts as multiple, no input with one
  // output as ligature, and a rule empty on both sides is invalid.
  EXPECT_EQ(add({{1}}, {})->GetItemType(), TGSUBSimpleItemType::sitMultiple);
  EXPECT_EQ(add({}, {{1}})->GetItemType(), TGSUBSimpleItemType::sitLigature);
  EXPECT_EQ(add({}, {})->GetItemType(), TGSUBSimpleItemType::sitInvalid);

  using T = TGSUBSimpleItemType;
  // A single rule is absorbed by multiple, whichever comes first, but not by alternate. Kinds that
  // differ otherwise, such as multiple and ligature, combine to invalid.
  EXPECT_EQ(CombineGSUBItemTypes(T::sitSingle, T::sitMultiple), T::sitMultiple);
  EXPECT_EQ(CombineGSUBItemTypes(T::sitMultiple, T::sitSingle), T::sitMultiple);
  EXPECT_EQ(CombineGSUBItemTypes(T::sitMultiple, T::sitLigature), T::sitInvalid);
  EXPECT_EQ(CombineGSUBItemTypes(T::sitAlternate, T::sitAlternate), T::sitAlternate);
  EXPECT_EQ(CombineGSUBItemTypes(T::sitAlternate, T::sitSingle), T::sitInvalid);
}

TEST(GSUBRules, SortingKeepsTheFirstOfEqualRules) {
  TGSUBDocument doc;
  auto* sub = doc.AddSub<TGSUBSingleLookupSub>(11);
  doc.AddRule(sub, {{9}}, {{3}});
  doc.AddRule(sub, {{5}}, {{1}});
  doc.AddRule(sub, {{5}}, {{2}});
  doc.AddRule(sub, {{9}}, {{4}});
  // A class starting with glyph 5 is a duplicate of the rules on 5.
  doc.AddRule(sub, {{5, 7}}, {{6, 8}});
  TGSUBSimpleList& items = sub->Items();
  // The indexes must be set before the sort, because they record the original order. The first
  // rule on 9 gets 0 and the first on 5 gets 1. The sort leaves these numbers on the survivors and
  // puts -1 on the later rules of each group, which is the mark DeleteMarkedItems removes by.
  items.RebuildItemIndexes();
  items.SortByGlyphIndex();
  EXPECT_EQ(Describe(items), L({"5 -> 1", "5 -> 2", "[5 7] -> [6 8]", "9 -> 3", "9 -> 4"}));
  EXPECT_EQ(items[0]->ItemIndex(), 1);
  EXPECT_EQ(items[1]->ItemIndex(), -1);
  EXPECT_EQ(items[2]->ItemIndex(), -1);
  EXPECT_EQ(items[3]->ItemIndex(), 0);
  EXPECT_EQ(items[4]->ItemIndex(), -1);
  items.DeleteMarkedItems();
  EXPECT_EQ(Describe(items), L({"5 -> 1", "9 -> 3"}));

  // A rule already marked does not take its group's survivor with it.
  items[1]->SetItemIndex(-1);
  // In the group of glyph 9 the rule marked -1 now meets one with index 5. The unmarked rule
  // survives although its number is the higher one, so -1 does not count as the earliest index.
  doc.AddRule(sub, {{9}}, {{7}})->SetItemIndex(5);
  items.SortByGlyphIndex();
  items.DeleteMarkedItems();
  EXPECT_EQ(Describe(items), L({"5 -> 1", "9 -> 7"}));
}

// A shaper takes the first ligature that matches. If "4 4 -> 14" stood before "4 4 5 -> 7", the
// longer one would not be reached. Rules are therefore grouped by first glyph, then ordered by
// falling length, then by the remaining glyphs, which puts "4 4" before "4 5".
TEST(GSUBRules, LongerLigaturesSortFirstThenByTheFollowingGlyphs) {
  // f = 4, i = 5.
  TGSUBDocument doc;
  auto* sub = doc.AddSub<TGSUBLigatureLookupSub>(14);
  doc.AddRule(sub, {{4}, {5}}, {{6}});
  doc.AddRule(sub, {{4}, {4}}, {{14}});
  doc.AddRule(sub, {{4}, {4}, {5}}, {{7}});
  doc.AddRule(sub, {{3}, {4}}, {{15}});
  sub->Items().PrepareForFontSave();
  EXPECT_EQ(Describe(sub->Items()), L({"3 4 -> 15", "4 4 5 -> 7", "4 4 -> 14", "4 5 -> 6"}));
}

TEST(GSUBRules, GlyphLevelExpansion) {
  struct Case {
    std::vector<TPosition> in;
    std::vector<TPosition> out;
    QStringList flat;
  };
  // Inputs are combined with the last position changing fastest, so [1 2] [3 4] gives 1 3, 1 4, 2
  // 3, 2 4. Four output glyphs pair with these in turn, which gives 2 3 the third one, 13. A lone
  // output glyph is repeated for each combination. The list stays empty for a rule that is already
  // one glyph to one, for a class without output, and for two output classes as large as the input
  // class.
  const Case cases[] = {
      {{{1, 2, 3}}, {{11, 12, 13}}, L({"1 -> 11", "2 -> 12", "3 -> 13"})},
      {{{1, 2}}, {{11}}, L({"1 -> 11", "2 -> 11"})},
      {{{1}}, {{11, 12}}, L({"1 -> 11"})},
      {{{1}}, {{11}}, {}},
      {{{1, 2}}, {{11, 12}, {13, 14}}, {}},
      {{{1, 2}}, {}, {}},
      {{{1, 2}, {3, 4}}, {{11}}, L({"1 3 -> 11", "1 4 -> 11", "2 3 -> 11", "2 4 -> 11"})},
      {{{1, 2}, {3, 4}}, {{11, 12, 13, 14}}, L({"1 3 -> 11", "1 4 -> 12", "2 3 -> 13", "2 4 -> 14"})},
      // Classes that do not pair up take the first output glyphs.
      {{{1, 2, 3}}, {{11, 12}, {20}}, L({"1 -> 11 20", "2 -> 11 20", "3 -> 11 20"})},
  };
  for (const Case& c : cases) {
    TGSUBDocument doc;
    auto* sub = doc.AddUnknownSub();
    TGSUBSimpleItem* rule = doc.AddRule(sub, c.in, c.out);
    TGSUBSimpleList flat(doc.Set.get(), true);
    flat.BuildFlattened(rule);
    EXPECT_EQ(Describe(flat), c.flat) << Describe(rule).toStdString();
    // Every glyph-level rule uses single-glyph classes.
    for (const TGSUBSimpleItem* item : flat)
      for (const TGlyphClass* k : item->Input()) EXPECT_TRUE(k->IsSingleClass());
  }
}

// Glyph 2 stands in three of the five rules: inside the input class of rule 1, as the whole input
// of rule 2 and in the output class of rule 4. Deletion breaks the classes up and drops the
// affected pairs, so rule 1 leaves "1 -> 11" and "3 -> 13", rule 2 leaves nothing and rule 4
// leaves "37 -> 38".
TEST(GSUBRules, DeletingAGlyphAndUndoingIt) {
  TGSUBDocument doc;
  auto* sub = doc.AddSub<TGSUBSingleLookupSub>(11);
  doc.AddRule(sub, {{30}}, {{31}});
  doc.AddRule(sub, {{1, 2, 3}}, {{11, 12, 13}});
  doc.AddRule(sub, {{2}}, {{33}});
  doc.AddRule(sub, {{34}}, {{35}});
  doc.AddRule(sub, {{36, 37}}, {{2, 38}});  // the deleted glyph as an output
  const QStringList before = Describe(sub->Items());
  TMemoryStream undo;
  {
    doc.Set->RebuildIds();
    // The pending deletion lasts until the end of this block, so it is over when the undo stream
    // is read back.
    layouttest::TLayoutDocument::TPendingDeletion deletion(doc, {2});
    doc.Classes().CalculateClassDeletionFlags();
    // The records have to be written while the original rules are still whole, that is, before
    // DeleteMarkedGlyphs replaces them.
    sub->SaveToUndoStream(undo);
    EXPECT_TRUE(sub->Items()[1]->Flags().Contains(TGSUBSimpleItemFlag::sifMarkedForDeletion));
    sub->DeleteMarkedGlyphs();
  }
  EXPECT_EQ(Describe(sub->Items()), L({"30 -> 31", "1 -> 11", "3 -> 13", "34 -> 35", "37 -> 38"}));
  // Three records: rule 1 with two survivors, rule 2 with none, rule 4
  // with one; the rules without the glyph have none.
  undo.SetPosition(0);
  EXPECT_EQ(ReadInt32(undo), 3);
  EXPECT_EQ(ReadInt32(undo), 1);
  EXPECT_EQ(ReadInt32(undo), 2);
  undo.SetPosition(0);
  // Each record puts its rule back at its index in place of the survivors. Rule 1 replaces the two
  // rules at index 1, rule 2 is inserted at 2 with nothing to replace, and rule 4 replaces the one
  // at 4. This works because the records run in ascending order, so earlier positions are already
  // restored.
  sub->LoadFromUndoStream(undo);
  EXPECT_EQ(Describe(sub->Items()), before);
  EXPECT_EQ(undo.Position(), undo.Size());
}

TEST(GSUBRules, AnUndoRecordBeyondTheListRaises) {
  TGSUBDocument doc;
  auto* sub = doc.AddSub<TGSUBSingleLookupSub>(11);
  doc.AddRule(sub, {{1}}, {{2}});
  TMemoryStream record;
  // The record is built by hand: the number of records, then for each one the rule's index, the
  // number of survivors to replace, and the rule itself. Index 2 lies beyond a list of one rule,
  // so loading raises and leaves the list as it was.
  WriteInt32(record, 1);
  WriteInt32(record, 2);
  WriteInt32(record, 0);
  doc.Set->RebuildIds();
  sub->Items()[0]->SaveToProjectStreamQM14(record);
  record.SetPosition(0);
  EXPECT_THROW(sub->LoadFromUndoStream(record), EFeatureSetException);
  EXPECT_EQ(sub->Items().Count(), 1);
  // An index equal to the count inserts at the end.
  record.SetPosition(4);
  // The index is the second 32-bit value, at byte 4 behind the record count. Only it is
  // overwritten, and the rest of the record is used again.
  WriteInt32(record, 1);
  record.SetPosition(0);
  sub->LoadFromUndoStream(record);
  EXPECT_EQ(Describe(sub->Items()), L({"1 -> 2", "1 -> 2"}));
}

TEST(GSUBRules, ProjectStreamsKeepRulesAndSubtables) {
  TGSUBDocument doc;
  auto* sub = doc.AddSub<TGSUBLigatureLookupSub>(14);
  sub->SetName(QStringLiteral("Subtable 1"));
  doc.AddRule(sub, {{4}, {4, 5}}, {{7, 8}})->SetName(QStringLiteral("Rule 1"));
  // A rule without input has to survive the round trip too, with its empty side kept.
  doc.AddRule(sub, {}, {{9}});
  doc.Set->RebuildIds();
  TMemoryStream stream;
  sub->SaveToProjectStreamQM14(stream);
  stream.SetPosition(0);
  // The copy is made in the same lookup and feature set, so it reads its classes against the set
  // that wrote them.
  auto* copy = static_cast<TGSUBLigatureLookupSub*>(sub->Parent()->AddSubTable());
  copy->LoadFromProjectStreamQM13(stream, 12);
  EXPECT_EQ(stream.Position(), stream.Size());
  EXPECT_EQ(copy->Name(), QStringLiteral("Subtable 1"));
  EXPECT_EQ(Describe(copy->Items()), Describe(sub->Items()));
  EXPECT_EQ(copy->Items()[0]->Name(), QStringLiteral("Rule 1"));
  EXPECT_TRUE(copy->Matches(sub));

  // A damaged count raises instead of allocating.
  TMemoryStream damaged;
  // The stream holds nothing but the count, so reading has to fail on the missing data before
  // space for 2^30 rules is taken.
  WriteInt32(damaged, 1 << 30);
  damaged.SetPosition(0);
  EXPECT_THROW(copy->Items().LoadFromProjectStream(damaged, 12), EReadError);
}

TEST(GSUBSubtableBase, MatchingAndCopying) {
  TGSUBDocument doc;
  auto* a = doc.AddSub<TGSUBSingleLookupSub>(11);
  auto* b = doc.AddSub<TGSUBSingleLookupSub>(11);
  auto* other = doc.AddSub<TGSUBAlternateLookupSub>(13);
  for (TAbstractGSUBSimpleLookupSub* sub : {static_cast<TAbstractGSUBSimpleLookupSub*>(a),
                                            static_cast<TAbstractGSUBSimpleLookupSub*>(b),
                                            static_cast<TAbstractGSUBSimpleLookupSub*>(other)})
    doc.AddRule(sub, {{1, 2}}, {{3, 4}});
  // A subtable does not match itself, even though its rules are equal. Matching asks for another
  // subtable of the same kind with the same rules: b matches until it gets one rule more, and the
  // alternate subtable does not match despite its equal rule.
  EXPECT_FALSE(a->Matches(a));
  EXPECT_TRUE(a->Matches(b));
  EXPECT_FALSE(a->Matches(other));
  doc.AddRule(b, {{5}}, {{6}});
  EXPECT_FALSE(a->Matches(b));

  auto* copy = doc.AddSub<TGSUBSingleLookupSub>(11);
  doc.Set->RebuildIds();
  copy->AssignQM14(b);
  EXPECT_EQ(Describe(copy->Items()), Describe(b->Items()));
  layouttest::TTestSubTable foreign(doc.Set.get(), nullptr);
  // The target is emptied before the source's type is refused, so after the exception the two
  // rules copied from b are gone as well.
  EXPECT_ANY_THROW(copy->AssignQM14(&foreign));
  EXPECT_EQ(copy->Items().Count(), 0);

  EXPECT_THROW(copy->GetContextInputCount(), Exception);
  try {
    copy->GetContextInputCount();
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("GetContextInputCount: No input items!"));
  }
  EXPECT_EQ(b->GetContextInputCount(), 1);
}

TEST(GSUBSubtableBase, BreakingClassesKeepsWhatIsWrittenAndApplied) {
  TGSUBDocument doc;
  auto* single = doc.AddSub<TGSUBSingleLookupSub>(11);
  TGSUBSimpleItem* rule = doc.AddRule(single, {{1, 2, 3}}, {{11, 12, 13}});
  // AddRule makes a new class for each list of several ids, so the class of the first rule is put
  // in here. BreakClass goes by the class object, and the three rules are broken together only
  // because they share it.
  doc.AddRule(single, {{1, 2, 3}}, {{20}})->Input().SetItem(0, rule->Input()[0]);
  doc.AddRule(single, {{1, 2, 3}}, {{11, 12}})->Input().SetItem(0, rule->Input()[0]);
  // Each rule pairs its glyphs in its own way: three outputs go one to one, a single output is
  // repeated, and with two outputs for three inputs the third glyph falls back to the first
  // output, "3 -> 11".
  single->BreakClass(rule->Input()[0]);
  EXPECT_EQ(Describe(single->Items()), L({"1 -> 11", "2 -> 12", "3 -> 13", "1 -> 20", "2 -> 20", "3 -> 20", "1 -> 11",
                                          "2 -> 12", "3 -> 11"}));

  // An alternate rule keeps every alternate.
  auto* alternate = doc.AddSub<TGSUBAlternateLookupSub>(13);
  TGSUBSimpleItem* alt = doc.AddRule(alternate, {{1}}, {{21, 22}, {23, 24}});
  alternate->BreakClass(alt->Output()[0]);
  EXPECT_EQ(Describe(alternate->Items()), L({"1 -> 21 22 23 24"}));

  // The base expansion pairs one varying position per side.
  auto* unknown = doc.AddUnknownSub();
  doc.AddRule(unknown, {{1, 2}}, {{21, 22}, {23, 24}});
  unknown->ExpandItem(0);
  EXPECT_EQ(Describe(unknown->Items()), L({"1 -> 21 23"}));
  doc.AddRule(unknown, {{5, 6, 7}, {8}}, {{9}});
  // The first expansion left one rule, so the new one has index 1. Its varying input expands from
  // the last glyph to the first: 7, 6, 5.
  unknown->ExpandItem(1);
  EXPECT_EQ(Describe(unknown->Items()), L({"1 -> 21 23", "7 8 -> 9", "6 8 -> 9", "5 8 -> 9"}));
}

TEST(GSUBSubtableBase, RangeChecksAtTheSixteenBitLimit) {
  for (int rules : {65535, 65536}) {
    // Four glyphs are enough, since the same rule is added again and again and CheckRanges counts
    // repeats without removing them. 65535 is the largest count a 16-bit field holds.
    TGSUBDocument doc(4);
    auto* sub = doc.AddSub<TGSUBSingleLookupSub>(11);
    sub->SetName(QStringLiteral("S"));
    sub->Parent()->SetName(QStringLiteral("L"));
    for (int i = 0; i < rules; ++i) doc.AddRule(sub, {{1}}, {{2}});
    if (rules == 65535) {
      EXPECT_NO_THROW(sub->CheckRanges());
      continue;
    }
    try {
      sub->CheckRanges();
      FAIL() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Lookup L subtable S (65536/65536) has too many input items (65536)"));
    }
  }
}

TEST(GSUBSubtableBase, OversizedSubtablesSplitBehindThemselves) {
  TGSUBDocument doc(4);
  auto* sub = doc.AddSub<TGSUBSingleLookupSub>(11);
  // The inputs alternate between glyphs 1 and 2, and the names carry the original position. After
  // the split, the names show which rules went where, and the rules that moved shrink to two once
  // duplicates are removed.
  for (int i = 0; i < 20000; ++i) doc.AddRule(sub, {{1 + i % 2}}, {{3}})->SetName(QString::number(i));
  EXPECT_EQ(sub->GetSplitIndex(), 8125);
  TAbstractFeatureSetLookup* lookup = sub->Parent();
  lookup->PrepareForSave();
  ASSERT_EQ(lookup->SubTables().Count(), 2);
  auto rules = [&](int aSub) { return static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->SubTables()[aSub]); };
  EXPECT_EQ(rules(0)->Items().Count(), 8125);
  EXPECT_EQ(rules(0)->Items().Last()->Name(), QStringLiteral("8124"));
  // The new subtables prepare themselves for the font: duplicates go.
  EXPECT_EQ(rules(1)->Items().Count(), 2);
  EXPECT_EQ(rules(1)->Parent(), lookup);

  // Without the font preparation the second subtable splits at its own rule 8125.
  TGSUBDocument again(4);
  auto* big = again.AddSub<TGSUBMultipleLookupSub>(12);
  for (int i = 0; i < 20000; ++i) again.AddRule(big, {{1}}, {{2}})->SetName(QString::number(i));
  TGSUBSimpleList& items = big->Items();
  auto* second = static_cast<TAbstractGSUBSimpleLookupSub*>(big->Parent()->CreateSubTable());
  // Rules from the given index on move to the other subtable in order: 20000 - 8125 = 11875. These
  // are still too many for one subtable, so the second has a split index of its own.
  big->MoveItemsTo(second, 8125);
  EXPECT_EQ(items.Count(), 8125);
  EXPECT_EQ(second->Items().Count(), 11875);
  EXPECT_EQ(second->Items().First()->Name(), QStringLiteral("8125"));
  EXPECT_EQ(second->GetSplitIndex(), 8125);
  // CreateSubTable, unlike AddSubTable, does not put the subtable into the lookup, so the test has
  // to delete it.
  delete second;
}

TEST(GSUBSubtableBase, ARuleTooLargeForAnySubtableStops) {
  TGSUBDocument doc(4);
  auto* sub = doc.AddSub<TGSUBLigatureLookupSub>(14);
  sub->SetName(QStringLiteral("S"));
  sub->Parent()->SetName(QStringLiteral("L"));
  // A ligature record stores two bytes for each component after the first and four more, so this
  // rule alone takes 2 * 32498 + 4 = 65000 bytes, close to the reach of a 16-bit offset.
  doc.AddRule(sub, std::vector<TPosition>(32499, TPosition{1}), {{2}});
  doc.AddRule(sub, {{1}}, {{2}});
  // Index 0 means that not even the first rule fits. Splitting there would move the whole list and
  // gain nothing, so saving raises instead and leaves both rules in the one subtable.
  EXPECT_EQ(sub->GetSplitIndex(), 0);
  try {
    sub->PrepareForSave();
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Lookup L subtable S"))) << e.Message().toStdString();
  }
  EXPECT_EQ(sub->Parent()->SubTables().Count(), 1);
  EXPECT_EQ(sub->Items().Count(), 2);
}

TEST(GSUBSubtableBase, UnknownLookupsKeepTheirTypeAndBytes) {
  TGSUBDocument doc;
  auto* lookup = new TGSUBUnknownLookup(doc.Set.get());
  doc.Set->Lookups().Add(lookup);
  lookup->SetLookupType(9);
  auto* sub = static_cast<TGSUBUnknownLookupSub*>(lookup->AddSubTable());
  doc.AddRule(sub, {{1}}, {{2}, {3}});
  EXPECT_TRUE(lookup->IsGSUB());
  EXPECT_TRUE(lookup->IsUnknown());
  // Read: everything from the subtable's start to the end of the table.
  TMemoryStream font(qmtest::Bytes({0xEE, 0, 1, 0, 2, 0, 3}));
  // The subtable starts at the stream's current position, so the byte 0xEE before it must not show
  // up in the raw data.
  font.SetPosition(1);
  sub->LoadFromFontStream(font);
  EXPECT_EQ(qmtest::Hex(sub->RawData()), qmtest::Hex(qmtest::Bytes({0, 1, 0, 2, 0, 3})));
  // The raw bytes are written back unchanged. The rule "1 -> 2 3" has no part in them and travels
  // only in the project stream.
  EXPECT_EQ(qmtest::Hex(Written(sub)), qmtest::Hex(sub->RawData()));

  doc.Set->RebuildIds();
  TMemoryStream stream;
  lookup->SaveToProjectStreamQM14(stream);
  stream.SetPosition(0);
  auto* back = new TGSUBUnknownLookup(doc.Set.get());
  doc.Set->Lookups().Add(back);
  back->LoadFromProjectStreamQM13(stream, 12);
  EXPECT_EQ(stream.Position(), stream.Size());
  EXPECT_EQ(back->LookupType(), 9);
  ASSERT_EQ(back->SubTables().Count(), 1);
  auto* backSub = static_cast<TGSUBUnknownLookupSub*>(back->SubTables()[0]);
  EXPECT_EQ(backSub->RawData(), sub->RawData());
  EXPECT_EQ(Describe(backSub->Items()), L({"1 -> 2 3"}));

  // The export copy keeps them too.
  auto* copy = new TGSUBUnknownLookup(doc.Set.get());
  doc.Set->Lookups().Add(copy);
  copy->Assign(back);
  EXPECT_EQ(copy->LookupType(), 9);
  EXPECT_EQ(static_cast<TGSUBUnknownLookupSub*>(copy->SubTables()[0])->RawData(), sub->RawData());

  // Without bytes nothing is written.
  TGSUBUnknownLookupSub empty(doc.Set.get(), lookup);
  EXPECT_EQ(Written(&empty).size(), 0);
}

TEST(GSUBSubtableBase, AutoClassRegroupsRunsOfSingleRules) {
  // The rules use glyph ids up to 41, which the default of 40 glyphs does not cover.
  TGSUBDocument doc(50);
  auto* sub = doc.AddSub<TGSUBSingleLookupSub>(11);
  doc.AddRule(sub, {{40}}, {{41}});
  doc.AddRule(sub, {{12}}, {{22}});
  // This rule already has classes, yet it joins the single rule on 12. The result is ordered by
  // input glyph, with each output kept beside its input, while 40 is not adjacent and stays alone.
  doc.AddRule(sub, {{10, 11}}, {{20, 21}});
  sub->AutoClass();
  EXPECT_EQ(Describe(sub->Items()), L({"[10 11 12] -> [20 21 22]", "40 -> 41"}));
  EXPECT_TRUE(sub->Items()[0]->Input()[0]->Name().startsWith(QStringLiteral("SingleClass")));
  EXPECT_EQ(sub->Items()[0]->Input()[0]->Source(), TGlyphClassSource::gcsAuto);

  auto* two = doc.AddSub<TGSUBSingleLookupSub>(11);
  // Two neighbouring rules are too short a run and stay as they are, while the three glyphs above
  // were enough.
  doc.AddRule(two, {{10}}, {{20}});
  doc.AddRule(two, {{11}}, {{21}});
  two->AutoClass();
  EXPECT_EQ(Describe(two->Items()), L({"10 -> 20", "11 -> 21"}));
}

// The input glyphs' scripts decide, each glyph counted every time it stands
// at an input position; the first script seen wins a tie.
class GSUBRulesScript : public layouttest::TFontDataSuite {};

TEST_F(GSUBRulesScript, TheBestInputScriptIsTheMostFrequent) {
  TGSUBDocument doc;
  qmtest::Edit(doc.Font, [&] {
    doc.Font.AddCharacters(TIntegerList{0x61}, 1);   // latn
    doc.Font.AddCharacters(TIntegerList{0x3B1}, 2);  // grek
    doc.Font.AddCharacters(TIntegerList{0x3B2}, 3);  // grek
  });
  struct Case {
    const char* Name;
    std::vector<std::pair<std::vector<TPosition>, std::vector<TPosition>>> Rules;
    TOpenTypeScriptTag Script;
  };
  // In the position case glyph 1 counts twice, which ties with the two Greek glyphs and wins as
  // the first seen; counted once it would lose 1 to 2. In the output case two Greek outputs would
  // outvote the Latin input if they counted. Two unmapped glyphs outvote one Latin glyph, so the
  // unknown script can win as well.
  const std::vector<Case> cases = {
      {"no rules", {}, ScriptUnknown},
      {"one class of two greek glyphs", {{{{1}}, {{9}}}, {{{2, 3}}, {{9}}}}, ScriptTag("grek")},
      {"a tie goes to the first seen", {{{{1}}, {{9}}}, {{{2}}, {{9}}}}, ScriptTag("latn")},
      {"a glyph counts at each position", {{{{1}, {1}}, {{9}}}, {{{2, 3}}, {{9}}}}, ScriptTag("latn")},
      {"outputs do not count", {{{{1}}, {{2}, {3}}}}, ScriptTag("latn")},
      {"unmapped glyphs count as unknown", {{{{1}}, {{9}}}, {{{5, 6}}, {{9}}}}, ScriptUnknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TGSUBSimpleList list(doc.Set.get(), true);
    for (const auto& [input, output] : c.Rules) {
      auto* item = new TGSUBSimpleItem(doc.Set.get());
      for (const TPosition& p : input) item->Input().Add(doc.ClassOf(p));
      for (const TPosition& p : output) item->Output().Add(doc.ClassOf(p));
      list.Add(item);
    }
    EXPECT_EQ(list.GetBestInputScript().ToString(), c.Script.ToString());
  }
}
