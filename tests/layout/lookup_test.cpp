/*
 * Exercises lookups, their subtables, lookup lists and reference lists: saved and undo forms,
 * filter classes and flags, naming, merging, cloning and reference counts. No document is shared
 * between tests; a test fills its own and then compares bytes, names, counts or a journal that the
 * subtables write to. Saved forms refer to classes and lookups by number, so ids are rebuilt
 * before such a form is written, and classes are loaded before the lookups that point to them.
 * Damaged input has to end in an exception of the library or in a list that was read within
 * bounds.
 */
#include <gtest/gtest.h>

#include "layout/featureset.lookuplist.h"
#include "layout/featureset.selection.h"
#include "layout/otlf.exceptions.h"
#include "layout/otlf.lookuptypes.h"
#include "layouttestsupport.h"
#include "outline/otlf.common.anchors.h"

#include <random>
#include <vector>

using namespace qm;
using layouttest::TBareLookup;
using layouttest::TLayoutDocument;
using layouttest::TTestLookup;
using layouttest::TTestSubTable;
using qmtest::Bytes;
using qmtest::Hex;

namespace {

// Ids are renumbered first because filter classes and rules are written as class numbers; stale
// ones would point elsewhere after loading.
QByteArray LookupListBytes(TLayoutDocument& aDoc) {
  aDoc.Set->RebuildIds();
  TMemoryStream stream;
  aDoc.Set->Lookups().SaveToProjectStream(stream);
  return stream.Bytes();
}

QString Message(const std::function<void()>& aCall) {
  try {
    aCall();
  } catch (const Exception& e) {
    return e.Message();
  }
  return QStringLiteral("<none>");
}

}  // namespace

TEST(Lookup, ProjectFormIsByteExact) {
  TLayoutDocument doc;
  TTestLookup* lookup = doc.AddLookup(11, QStringLiteral("L"));
  lookup->SetFlags(0x0008);
  const QByteArray bytes = LookupListBytes(doc);
  // Little-endian fields in order: lookup count 1, type 11, name length 1 with two bytes for the
  // L, comment length 0, flags 0x0008, two filter fields of -1, and subtable count 0.
  EXPECT_EQ(Hex(bytes), Hex(Bytes({0x01, 0, 0, 0, 0x0B, 0, 0, 0, 0x01, 0, 0, 0, 0x4C, 0, 0, 0, 0, 0, 0x08, 0, 0xFF,
                                   0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0})));
  TLayoutDocument copy;
  TMemoryStream stream(bytes);
  copy.Set->Lookups().LoadFromProjectStream(stream, 12);
  ASSERT_EQ(copy.Set->Lookups().Count(), 1);
  TAbstractFeatureSetLookup* loaded = copy.Set->Lookups().Items(0);
  EXPECT_EQ(loaded->GetInternalLookupType(), 11);
  EXPECT_EQ(loaded->Name(), QStringLiteral("L"));
  EXPECT_EQ(loaded->Flags(), 0x0008);
  // Saving the loaded copy again must give the same bytes, which catches a field that is read but
  // not kept.
  EXPECT_EQ(LookupListBytes(copy), bytes);
}

TEST(Lookup, RoundTripWithSubtablesAndFilterClass) {
  TLayoutDocument doc;
  TGlyphClass* marks = doc.AddClass(QStringLiteral("marks"), {5, 6});
  TGlyphClass* rule = doc.AddClass(QStringLiteral("rule"), {1, 2, 3});
  TTestLookup* lookup = doc.AddLookup(2, QStringLiteral("Kern"));
  lookup->SetFilterClass(marks);
  // Setting the class raises the flag bit by itself; the test never sets it.
  EXPECT_EQ(lookup->Flags(), lookupflag::UseMarkFilteringSet);
  lookup->AddSubTable()->SetComment(QStringLiteral("first"));
  lookup->Sub(0)->Rules = {rule, marks};
  lookup->Sub(0)->ExtraData = QByteArray("xyz");
  lookup->AddSubTable();
  lookup->Sub(1)->Rules = {rule};
  doc.AddLookup(14, QStringLiteral("Liga"));
  // The class stream and the rules must agree on the numbering, here marks as 0 and rule as 1, so
  // it is fixed before either is saved.
  doc.Classes().RebuildIds();
  TMemoryStream classes;
  doc.Classes().SaveToProjectStream(classes);
  const QByteArray bytes = LookupListBytes(doc);

  TLayoutDocument copy;
  // Writing left the position at the end. The classes are loaded first because the lookups below
  // resolve their numbers against this list.
  classes.SetPosition(0);
  copy.Classes().LoadFromProjectStream(classes, 12);
  TMemoryStream stream(bytes);
  copy.Set->Lookups().LoadFromProjectStream(stream, 12);
  // Reaching the exact end shows that the extra data, which the test subtable does not read, was
  // stepped over by its size.
  EXPECT_EQ(stream.Position(), stream.Size());
  auto* loaded = static_cast<TTestLookup*>(copy.Set->Lookups().Items(0));
  EXPECT_EQ(loaded->FilterClass(), copy.Classes().Items(0));
  ASSERT_EQ(loaded->SubTables().Count(), 2);
  // The subtable was added without a name and had received this one by the time it was loaded.
  EXPECT_EQ(loaded->Sub(0)->Name(), QStringLiteral("Subtable 1"));
  EXPECT_EQ(loaded->Sub(0)->Comment(), QStringLiteral("first"));
  // The bit comes from saving: it was never set by hand, but ExtraData was not empty.
  EXPECT_EQ(loaded->Sub(0)->InternalFlags() & lookupsubflag::HasExtraData, lookupsubflag::HasExtraData);
  EXPECT_EQ(loaded->Sub(0)->Rules.size(), 2u);
  EXPECT_EQ(loaded->Sub(1)->Rules[0], copy.Classes().Items(1));
  EXPECT_EQ(loaded->Sub(0)->Parent(), loaded);
  EXPECT_EQ(copy.Set->Lookups().Items(1)->GetInternalLookupType(), 14);
}

TEST(Lookup, OlderVersionsCarryLessAndFilterFormsResolve) {
  TLayoutDocument doc;
  for (int i = 0; i < 3; ++i) doc.AddClass(QStringLiteral("c%1").arg(i), {i + 1});
  struct Case {
    int version;
    QByteArray body;  // after the name-and-comment block
    uint16_t flags;
    int filter;       // class index, -1 for none
  };
  // Version 2 goes straight to the subtable count, versions 3 and 6 put a flags word before it,
  // and version 7 adds two class numbers in between. The second number wins unless it is -1, so 2
  // followed by 1 gives class 1, and 2 followed by -1 gives class 2. Number 9 lies beyond the
  // three classes and resolves to none, while the flag bit 0x10 stays.
  const Case cases[] = {
      {2, Bytes({0, 0, 0, 0}), 0, -1},
      {3, Bytes({0x02, 0, 0, 0, 0, 0}), 2, -1},
      {6, Bytes({0x10, 0, 0, 0, 0, 0}), 0x10, -1},
      {7, Bytes({0x10, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}), 0x10, -1},
      {7, Bytes({0x10, 0, 2, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}), 0x10, 2},
      {7, Bytes({0x10, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0}), 0x10, 1},
      {7, Bytes({0x10, 0, 9, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}), 0x10, -1},
      // IGNORE_MARKS drops the filter class but keeps the bit.
      {7, Bytes({0x18, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0}), 0x18, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    // The eight zero bytes are an empty name and an empty comment, four bytes of length for each.
    TMemoryStream stream(Bytes({0, 0, 0, 0, 0, 0, 0, 0}) + c.body);
    TTestLookup lookup(doc.Set.get(), 11);
    lookup.LoadFromProjectStreamQM13(stream, c.version);
    EXPECT_EQ(stream.Position(), stream.Size());
    EXPECT_EQ(lookup.Flags(), c.flags);
    EXPECT_EQ(lookup.FilterClass(), c.filter < 0 ? nullptr : doc.Classes().Items(c.filter));
  }
}

TEST(Lookup, FilterClassAndFlagBit) {
  TLayoutDocument doc;
  TGlyphClass* marks = doc.AddClass(QStringLiteral("m"), {1});
  TTestLookup* lookup = doc.AddLookup(4);
  lookup->SetFlags(lookupflag::IgnoreMarks);
  lookup->SetFilterClass(marks);
  // IgnoreMarks is 0x0008 and the filter class adds 0x0010.
  EXPECT_EQ(lookup->Flags(), 0x0018);
  // Normalizing drops the class but leaves its bit. The bit goes when UpdateFlags brings the flags
  // in line with the missing class, from 0x0018 to 0x0008.
  lookup->NormalizeMarks();
  EXPECT_EQ(lookup->FilterClass(), nullptr);
  EXPECT_EQ(lookup->Flags(), 0x0018);
  lookup->UpdateFlags();
  EXPECT_EQ(lookup->Flags(), 0x0008);
  lookup->SetFilterClass(marks);
  // Removing the class from the document takes class and bit away in one step, without a call to
  // UpdateFlags.
  lookup->RemoveClass(marks);
  EXPECT_EQ(lookup->Flags(), 0x0008);
}

TEST(Lookup, DisplayNames) {
  TLayoutDocument doc;
  TGlyphClass* three = doc.AddClass(QStringLiteral("x"), {1, 2, 3});
  TTestLookup* liga = doc.AddLookup(14, QStringLiteral("Liga"));
  TTestSubTable* sub = static_cast<TTestSubTable*>(liga->AddSubTable());
  sub->Rules = {three, three, three};
  // A full count of -1 means there is none to show, so the name carries the rule count alone.
  sub->FixedFullItemCount = -1;
  EXPECT_EQ(liga->GetDisplayNameEx(), QStringLiteral("Liga (3) <- not used!"));
  // One reference is enough to lose the "not used!" suffix.
  liga->Reference();
  EXPECT_EQ(liga->GetDisplayNameEx(), QStringLiteral("Liga (3)"));
  // Back to the computed count: three rules of three glyphs make the 9 in (3/9).
  sub->FixedFullItemCount = -2;
  EXPECT_EQ(liga->GetDisplayNameEx(), QStringLiteral("Liga (3/9)"));
  // Without a rule count the whole bracket disappears, even though a full count of 9 is available.
  sub->FixedItemCount = -1;
  EXPECT_EQ(liga->GetDisplayNameEx(), QStringLiteral("Liga"));

  sub->SetName(QStringLiteral("Kern"));
  sub->FixedItemCount = 3;
  sub->FixedFullItemCount = 12;
  EXPECT_EQ(sub->GetDisplayName(), QStringLiteral("Kern (3/12)"));
  sub->FixedFullItemCount = -1;
  EXPECT_EQ(sub->GetDisplayName(), QStringLiteral("Kern (3)"));
  // Negative counts other than -1 hide the bracket as well.
  sub->FixedItemCount = -5;
  EXPECT_EQ(sub->GetDisplayName(), QStringLiteral("Kern"));
}

TEST(Lookup, SubTableFrameOfVersions9And10) {
  TLayoutDocument doc;
  TTestLookup* lookup = doc.AddLookup(11);
  TTestSubTable* plain = static_cast<TTestSubTable*>(lookup->AddSubTable(QStringLiteral("A")));
  TMemoryStream without;
  plain->SaveToProjectStreamQM14(without);
  // Name, comment, flags without bit 0 and no size, then the rules.
  EXPECT_EQ(Hex(without.Bytes()), Hex(Bytes({1, 0, 0, 0, 'A', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})));
  // Extra data sets bit 0 of the flags word and puts its size, here 2, and its bytes between the
  // flags and the rule count.
  plain->ExtraData = Bytes({0xAA, 0xBB});
  TMemoryStream with;
  plain->SaveToProjectStreamQM14(with);
  EXPECT_EQ(Hex(with.Bytes()),
            Hex(Bytes({1, 0, 0, 0, 'A', 0, 0, 0, 0, 0, 1, 0, 2, 0, 0, 0, 0xAA, 0xBB, 0, 0, 0, 0})));
  TTestSubTable back(doc.Set.get(), lookup);
  with.SetPosition(0);
  back.LoadFromProjectStreamQM13(with, 10);
  EXPECT_EQ(with.Position(), with.Size());  // the extra data is skipped whole

  // Version 9 has no flags word.
  TMemoryStream v9(Bytes({1, 0, 0, 0, 'B', 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  // The value is set beforehand to show that a load without a flags word leaves the present flags
  // alone instead of clearing them.
  back.SetInternalFlags(lookupsubflag::PairKeepFormat1);
  back.LoadFromProjectStreamQM13(v9, 9);
  EXPECT_EQ(v9.Position(), v9.Size());
  EXPECT_EQ(back.InternalFlags(), lookupsubflag::PairKeepFormat1);

  // Three bytes follow the size, which claims -1, 9 or 2147483647. A size that is negative or
  // exceeds what is left must be refused before it is used to move the position.
  for (const QByteArray& size : {Bytes({0xFF, 0xFF, 0xFF, 0xFF}), Bytes({9, 0, 0, 0}), Bytes({0xFF, 0xFF, 0xFF, 0x7F})}) {
    TMemoryStream damaged(Bytes({0, 0, 0, 0, 0, 0, 0, 0, 1, 0}) + size + Bytes({1, 2, 3}));
    EXPECT_THROW(back.LoadFromProjectStreamQM13(damaged, 10), EReadError);
  }
}

TEST(Lookup, EmptySubTableList) {
  TLayoutDocument doc;
  TTestLookup* a = doc.AddLookup(11);
  TTestLookup* b = doc.AddLookup(11);
  TGlyphClass scratch(doc.Set.get(), TGlyphClassSource::gcsAuto);
  EXPECT_EQ(a->SubTables().GetItemCount(), 0);
  // An empty list has 0 rules but a full count of -1, not 0, so callers cannot treat the two
  // counts alike.
  EXPECT_EQ(a->SubTables().GetFullItemCount(), -1);
  EXPECT_EQ(a->GetMaxContext(), 0);
  // Asking for the input class succeeds even with no subtable to contribute glyphs.
  EXPECT_TRUE(a->GetInputClass(0, &scratch));
  EXPECT_TRUE(a->SubTables().Matches(b->SubTables()));
  EXPECT_EQ(a->ContextInputCount(), 1);
  EXPECT_TRUE(a->GetEmpty());
}

TEST(Lookup, FullItemCountStopsAtTheFirstSubtableWithoutOne) {
  TLayoutDocument doc;
  TTestLookup* lookup = doc.AddLookup(2);
  // The sum runs 4 + 5 and ends at the -1, so the 7 behind it is never added.
  for (int full : {4, 5, -1, 7}) static_cast<TTestSubTable*>(lookup->AddSubTable())->FixedFullItemCount = full;
  EXPECT_EQ(lookup->FullItemCount(), 9);
  // With the -1 in front nothing has been summed yet, and the answer is -1 rather than 0.
  lookup->Sub(0)->FixedFullItemCount = -1;
  EXPECT_EQ(lookup->FullItemCount(), -1);
}

TEST(Lookup, PreparingReachesSubtablesInsertedBySplits) {
  TLayoutDocument doc;
  std::vector<QString> journal;
  TGlyphClass* c = doc.AddClass(QStringLiteral("c"), {1});
  TTestLookup* lookup = doc.AddLookup(11);
  for (const char* name : {"A", "B"}) {
    auto* sub = static_cast<TTestSubTable*>(lookup->AddSubTable(QString::fromLatin1(name)));
    sub->Journal = &journal;
    sub->Rules = {c, c, c};
  }
  // A keeps one of its three rules and hands two to A+, inserted behind it. A loop with the
  // subtable count fixed at the start would miss B, which moves from index 1 to 2.
  lookup->Sub(0)->SplitAt = 1;
  lookup->PrepareForSave();
  EXPECT_EQ(journal, (std::vector<QString>{QStringLiteral("A prepare"), QStringLiteral("A+ prepare"),
                                           QStringLiteral("B prepare")}));
  journal.clear();
  lookup->PrepareForFontSave();
  // Preparing for the font runs from the last subtable to the first, the opposite of the pass
  // above.
  EXPECT_EQ(journal, (std::vector<QString>{QStringLiteral("B font save"), QStringLiteral("A+ font save"),
                                           QStringLiteral("A font save")}));
}

TEST(Lookup, RemoveEmptySubTablesKeepsTheFullOne) {
  TLayoutDocument doc;
  TGlyphClass* c = doc.AddClass(QStringLiteral("c"), {1});
  TTestLookup* lookup = doc.AddLookup(11);
  lookup->AddSubTable(QStringLiteral("e1"));
  // A subtable is empty when it has no rules, so this one has to survive between two that go.
  static_cast<TTestSubTable*>(lookup->AddSubTable(QStringLiteral("full")))->Rules = {c};
  lookup->AddSubTable(QStringLiteral("e2"));
  lookup->RemoveEmptySubTables();
  ASSERT_EQ(lookup->SubTables().Count(), 1);
  EXPECT_EQ(lookup->Sub(0)->Name(), QStringLiteral("full"));
  EXPECT_EQ(lookup->SubTables().FindByName(QStringLiteral("full")), lookup->Sub(0));
  // Finding by name respects case.
  EXPECT_EQ(lookup->SubTables().FindByName(QStringLiteral("FULL")), nullptr);
}

TEST(Lookup, MergeWithMovesSubtablesToTheirNewParent) {
  TLayoutDocument doc;
  TTestLookup* target = doc.AddLookup(2, QStringLiteral("Target"));
  TTestLookup* kern = doc.AddLookup(2, QStringLiteral("Kern"));
  kern->AddSubTable();
  kern->AddSubTable();
  // The moved subtables are renamed after the lookup they come from, and numbered because there
  // are two of them.
  target->MergeWith(kern);
  ASSERT_EQ(target->SubTables().Count(), 2);
  EXPECT_EQ(target->Sub(0)->Name(), QStringLiteral("Kern_1"));
  EXPECT_EQ(target->Sub(1)->Name(), QStringLiteral("Kern_2"));
  EXPECT_TRUE(kern->GetEmpty());
  doc.Set->DeleteLookup(kern);  // the moved subtables do not name it
  // Parent and type are asked after the source is gone: a subtable still pointing to its old
  // lookup would read freed memory here.
  EXPECT_EQ(target->Sub(0)->Parent(), target);
  EXPECT_TRUE(target->Sub(1)->IsGPOS());

  TTestLookup* single = doc.AddLookup(2, QStringLiteral("One"));
  single->AddSubTable();
  target->MergeWith(single);
  // A lookup with a single subtable passes on its name without a number.
  EXPECT_EQ(target->Sub(2)->Name(), QStringLiteral("One"));
  // Merging a lookup with itself must neither duplicate nor lose subtables; the three become
  // Target_1 to Target_3.
  target->MergeWith(target);  // only the names change
  EXPECT_EQ(target->SubTables().Count(), 3);
  EXPECT_EQ(target->Sub(2)->Name(), QStringLiteral("Target_3"));
}

TEST(Lookup, MatchesNeedsTheSameFilterObject) {
  TLayoutDocument doc;
  TGlyphClass* m1 = doc.AddClass(QStringLiteral("m1"), {1});
  TGlyphClass* m2 = doc.AddClass(QStringLiteral("m2"), {1});
  TTestLookup* a = doc.AddLookup(2);
  TTestLookup* b = doc.AddLookup(2);
  TTestLookup* c = doc.AddLookup(1);
  a->SetFilterClass(m1);
  b->SetFilterClass(m2);
  // Both classes hold glyph 1 alone, yet the lookups differ: filters are compared as objects, not
  // by content.
  EXPECT_FALSE(a->Matches(b));
  b->SetFilterClass(m1);
  EXPECT_TRUE(a->Matches(b));
  // Now the filter is the same object, so the difference comes from the type, 1 against 2.
  c->SetFilterClass(m1);
  EXPECT_FALSE(a->Matches(c));
  a->AddSubTable();
  EXPECT_FALSE(a->Matches(b));
  b->AddSubTable();
  EXPECT_TRUE(a->Matches(b));
  // The subtable counts are equal again, so it takes the rules themselves to tell the lookups
  // apart.
  static_cast<TTestSubTable*>(b->Sub(0))->Rules = {m2};
  EXPECT_FALSE(a->Matches(b));
}

TEST(Lookup, CloneCopiesRulesOrRaisesOnAnotherType) {
  TLayoutDocument doc;
  TGlyphClass* rule = doc.AddClass(QStringLiteral("r"), {4});
  TTestLookup* source = doc.AddLookup(15, QStringLiteral("Chain"));
  source->SetFlags(lookupflag::IgnoreLigatures);
  source->AddSubTable(QStringLiteral("S"));
  source->Sub(0)->Rules = {rule};
  // CreateLookup does not put the lookup into the set's list, so the test owns it and has to
  // delete it.
  auto* clone = static_cast<TTestLookup*>(doc.Set->CreateLookup(15));
  clone->Clone(source);
  EXPECT_EQ(clone->Name(), QStringLiteral("Chain"));
  EXPECT_EQ(clone->Flags(), lookupflag::IgnoreLigatures);
  ASSERT_EQ(clone->SubTables().Count(), 1);
  // Within one set the copy refers to the same class object, while the subtable itself is a new
  // one.
  EXPECT_EQ(clone->Sub(0)->Rules, std::vector<TGlyphClass*>{rule});
  EXPECT_NE(clone->Sub(0), source->Sub(0));
  delete clone;
  auto* other = static_cast<TTestLookup*>(doc.Set->CreateLookup(11));
  other->SetName(QStringLiteral("kept"));
  try {
    other->Clone(source);
    ADD_FAILURE();
  } catch (const EFeatureSetException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Lookup type mismatch"));
  }
  // The type is compared before anything is copied, so a refused clone leaves the target's name
  // untouched.
  EXPECT_EQ(other->Name(), QStringLiteral("kept"));
  delete other;
}

TEST(Lookup, AssignCopiesIntoAnotherSet) {
  TLayoutDocument doc, other;
  TGlyphClass* marks = doc.AddClass(QStringLiteral("m"), {2});
  TTestLookup* lookup = doc.AddLookup(3, QStringLiteral("Mark"));
  lookup->SetFilterClass(marks);
  lookup->AddSubTable()->SetName(QStringLiteral("S"));
  lookup->Sub(0)->Rules = {marks};
  doc.Set->RebuildIds();
  // Classes go first: copied lookups look up their filter and rules among the classes of the
  // receiving set.
  other.Classes().Assign(doc.Classes());
  other.Set->Lookups().Assign(doc.Set->Lookups());
  auto* copy = static_cast<TTestLookup*>(other.Set->Lookups().Items(0));
  EXPECT_EQ(copy->FilterClass(), other.Classes().Items(0));
  EXPECT_EQ(copy->Sub(0)->Rules[0], other.Classes().Items(0));
  EXPECT_EQ(copy->Sub(0)->Parent(), copy);
  EXPECT_EQ(copy->Flags(), lookup->Flags());
  // A lookup of a type the set cannot create makes the copy fail.
  TLayoutDocument third;
  third.AddLookup(11);
  third.Set->Lookups().Add(new TBareLookup(third.Set.get()));
  // This set knows type 11 alone, while the source list holds an 11 followed by a 14.
  TOpenTypeFeatureSet bare(&third.Font);
  bare.RegisterLookupClass(11, [](TOpenTypeFeatureSet* s) { return new TTestLookup(s, 11); });
  EXPECT_EQ(Message([&] { bare.Lookups().Assign(third.Set->Lookups()); }),
            QStringLiteral("Unsupported Lookup type \"14\""));
  // The copy is not rolled back: the first lookup stays in the list after the second one has
  // failed.
  EXPECT_EQ(bare.Lookups().Count(), 1);
}

TEST(Lookup, NoSubtableClassIsAnError) {
  TLayoutDocument doc;
  // The type has no subtable factory of its own, so adding one must raise an exception and leave
  // the lookup empty.
  TBareLookup bare(doc.Set.get());
  EXPECT_THROW(bare.AddSubTable(), Exception);
  EXPECT_TRUE(bare.GetEmpty());
}

TEST(Lookup, TypeAnswers) {
  TLayoutDocument doc;
  struct Case {
    uint8_t type;
    bool gpos, gsub, chained;
    const char* description;
  };
  // The cases pin the numbering: 2 and 5 belong to positioning, 15 and 17 to substitution, and the
  // reverse chaining type counts as chained too.
  const Case cases[] = {
      {5, true, false, true, "ChainedContextPositioning"},
      {15, false, true, true, "ChainingContext"},
      {2, true, false, false, "PairAdjustment"},
      {17, false, true, true, "ReverseChainingContext"},
  };
  for (const Case& c : cases) {
    TTestLookup lookup(doc.Set.get(), c.type);
    EXPECT_EQ(lookup.IsGPOS(), c.gpos);
    EXPECT_EQ(lookup.IsGSUB(), c.gsub);
    EXPECT_EQ(lookup.IsChainedContext(), c.chained);
    EXPECT_EQ(lookup.LookupTypeDescription(), QString::fromLatin1(c.description));
  }
  // Type 255 belongs to neither table and yet is not unknown. It is constructed directly because
  // the set refuses to create it.
  TTestLookup extension(doc.Set.get(), 255);
  EXPECT_FALSE(extension.IsGPOS());
  EXPECT_FALSE(extension.IsGSUB());
  EXPECT_FALSE(extension.IsUnknown());
}

TEST(Lookup, UndoFormsRestoreFilterAndSubtables) {
  TLayoutDocument doc;
  std::vector<QString> journal;
  TGlyphClass* marks = doc.AddClass(QStringLiteral("m"), {2});
  TTestLookup* lookup = doc.AddLookup(4);
  lookup->SetFilterClass(marks);
  for (const char* name : {"A", "B"}) {
    auto* sub = static_cast<TTestSubTable*>(lookup->AddSubTable(QString::fromLatin1(name)));
    sub->Journal = &journal;
  }
  lookup->Sub(1)->Rules = {marks};
  doc.Set->RebuildIds();
  TMemoryStream undo;
  lookup->SaveToUndoStream(undo);
  // The first filter field stays -1 and the second holds class number 0. Then come the subtable
  // count 2 and what the subtables write themselves, their rule counts 0 and 1.
  EXPECT_EQ(Hex(undo.Bytes()), Hex(Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0})));
  lookup->SetFilterClass(nullptr);
  undo.SetPosition(0);
  lookup->LoadFromUndoStream(undo);
  EXPECT_EQ(lookup->FilterClass(), marks);
  // Loading makes two passes: both subtables are restored before the first one resolves its lookup
  // references.
  EXPECT_EQ(journal, (std::vector<QString>{QStringLiteral("A undo 0"), QStringLiteral("B undo 1"),
                                           QStringLiteral("A resolve"), QStringLiteral("B resolve")}));
  // Undo data fills the subtables that exist and creates none, so a count of 3 against two
  // subtables is an error.
  TMemoryStream tooMany(Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 3, 0, 0, 0}));
  EXPECT_THROW(lookup->LoadFromUndoStream(tooMany), EListError);
}

TEST(LookupList, PrettyAndUniqueNames) {
  TLayoutDocument doc;
  TFeatureSetLookupList& lookups = doc.Set->Lookups();
  TTestLookup* a = doc.AddLookup(11);
  TTestLookup* b = doc.AddLookup(14);
  TTestLookup* c = doc.AddLookup(11);
  a->AddSubTable(QStringLiteral(" "));
  // With true, names are given afresh and numbered per type: the two lookups of type 11 get 1 and
  // 2, the one of type 14 starts at 1. The subtable named with a single blank counts as unnamed.
  lookups.CreatePrettyNames(true);
  EXPECT_EQ(a->Name(), QStringLiteral("SingleSubstitution1"));
  EXPECT_EQ(b->Name(), QStringLiteral("Ligature1"));
  EXPECT_EQ(c->Name(), QStringLiteral("SingleSubstitution2"));
  EXPECT_EQ(a->Sub(0)->Name(), QStringLiteral("Subtable 1"));
  a->SetName(QStringLiteral("Mine"));
  c->SetName(QString());
  // With false, names already given stay. The number follows the position among lookups of the
  // type, so c becomes 2 again although 1 is free by now.
  lookups.CreatePrettyNames(false);
  EXPECT_EQ(a->Name(), QStringLiteral("Mine"));
  EXPECT_EQ(c->Name(), QStringLiteral("SingleSubstitution2"));

  // Uniqueness ignores case and outer blanks, so this name clashes with "Mine". The suffix is
  // still appended to the name as written, blank included.
  b->SetName(QStringLiteral("mine "));
  EXPECT_FALSE(lookups.HasUniqueName(a));
  lookups.ForceUniqueName(b, false);
  EXPECT_EQ(b->Name(), QStringLiteral("mine _1"));
  TTestLookup* d = doc.AddLookup(11, QStringLiteral("Mine"));
  TTestLookup* e = doc.AddLookup(11, QStringLiteral("Mine_1"));
  (void)e;
  lookups.ForceUniqueName(d, false);
  // The candidate Mine_1 is held by the lookup added last, so the search moves on to 2.
  EXPECT_EQ(d->Name(), QStringLiteral("Mine_2"));
  TTestLookup* blank = doc.AddLookup(11);
  // A blank name never counts as unique, even when no other lookup is blank.
  lookups.ForceUniqueName(blank, false);
  EXPECT_EQ(blank->Name(), QStringLiteral("_1"));
  TTestLookup* fresh = doc.AddLookup(14);
  // First use names the lookup and also gives it a subtable. Ligature1 is free again because b has
  // been renamed.
  lookups.InitForFirstUse(fresh);
  EXPECT_EQ(fresh->Name(), QStringLiteral("Ligature1"));
  EXPECT_EQ(fresh->Sub(0)->Name(), QStringLiteral("Subtable 1"));
  EXPECT_EQ(lookups.FindByName(QStringLiteral("Mine_2")), d);
  EXPECT_EQ(lookups.FindByName(QStringLiteral("mine_2")), nullptr);
}

namespace {

// The name ForceUniqueName gave before it kept a table of the names: each
// candidate in turn until HasUniqueName held.
QString NameByTryingEach(TFeatureSetLookupList& aList, TAbstractFeatureSetLookup* aLookup, bool aUseTypeDesc) {
  // The base is kept aside because every attempt overwrites the name it came from.
  const QString base = aLookup->Name();
  const QString typeName = LookupTypeName(aLookup->GetInternalLookupType());
  // The number fills the lowest place marker left, which may lie in the base: "x%1" becomes
  // "x%1_%2" in the first step and "x1_%2" in the second.
  for (int32_t n = 1; !aList.HasUniqueName(aLookup); ++n)
    aLookup->SetName(aUseTypeDesc ? QStringLiteral("%1%2").arg(typeName).arg(n)
                                  : QStringLiteral("%1_%2").arg(base).arg(n));
  return aLookup->Name();
}

}  // namespace

TEST(LookupList, UniqueNamesAreTheFirstFreeCandidateByEitherRoad) {
  // The list's pass and the namer of appended lookups give the name trying
  // each candidate gave: names compared trimmed (Unicode blanks too) and
  // without regard to A to Z, numbers written without leading zeros, and a
  // name holding a place of its own ("%1"), which the number fills.
  struct Case {
    std::vector<QString> Taken;
    QString Name;
    bool UseTypeDesc;
    QString Expected;
  };
  const QString nbsp = QString(QChar(0x00A0));
  // In the first case 1 and 2 are taken despite case and a trailing blank, but
  // "SingleSubstitution03" does not hold the candidate ending in 3. In the case of "x%1" the first
  // candidate "x1_%2" is taken, which leaves "x2_%2".
  const Case cases[] = {
      {{"SingleSubstitution1", "singlesubstitution2 ", "SingleSubstitution03", "SingleSubstitution4"}, "", true,
       "SingleSubstitution3"},
      {{"Mine", "Mine_1"}, "Mine", false, "Mine_2"},
      {{"mine", "Mine_01"}, "Mine", false, "Mine_1"},
      {{"fresh"}, "Fresh", false, "Fresh_1"},
      {{"Other"}, "Fresh", false, "Fresh"},
      {{"mine", " mine _1"}, " mine ", false, " mine _2"},
      {{"A", "a_1"}, nbsp + "a", false, nbsp + "a_2"},
      {{}, "", false, "_1"},
      {{"_1", "_2"}, "  ", false, "  _3"},
      {{"X%1", "x1_%2"}, "x%1", false, "x2_%2"},
      {{"y%1"}, "y%1", false, "y1_%2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name.toStdString());
    TLayoutDocument doc;
    TFeatureSetLookupList& lookups = doc.Set->Lookups();
    for (const QString& name : c.Taken) doc.AddLookup(11, name);
    // The namer reads the names present now. It has to be built before the lookup is added, or it
    // would meet that lookup's own name as a taken one.
    TFeatureSetLookupList::TNamer namer(lookups);
    TTestLookup* lookup = doc.AddLookup(11, c.Name);
    EXPECT_EQ(NameByTryingEach(lookups, lookup, c.UseTypeDesc), c.Expected);
    // Each road starts from the original name, since the one before has left its result there.
    lookup->SetName(c.Name);
    lookups.ForceUniqueName(lookup, c.UseTypeDesc);
    EXPECT_EQ(lookup->Name(), c.Expected);
    lookup->SetName(c.Name);
    namer.ForceUniqueName(lookup, c.UseTypeDesc);
    EXPECT_EQ(lookup->Name(), c.Expected);
  }

  // A run of appended lookups, some named already, gets the same names from
  // the namer as from the list, each as it comes; a lookup the namer has
  // read before is named by the list's pass.
  const std::vector<QString> names = {"", "", "SingleSubstitution5", "", "Mine", "mine", "", "Mine", "", ""};
  std::vector<QString> byList, byNamer;
  for (std::vector<QString>* result : {&byList, &byNamer}) {
    TLayoutDocument doc;
    TFeatureSetLookupList& lookups = doc.Set->Lookups();
    doc.AddLookup(11, QStringLiteral("SingleSubstitution2"));
    TFeatureSetLookupList::TNamer namer(lookups);
    for (const QString& name : names) {
      TTestLookup* lookup = doc.AddLookup(11, name);
      // Blank names are numbered after the type, given ones after themselves.
      if (result == &byList)
        lookups.ForceUniqueName(lookup, name.isEmpty());
      else
        namer.ForceUniqueName(lookup, name.isEmpty());
      result->push_back(lookup->Name());
    }
    // Item 0 is the lookup added before the namer, so item 1 is the first one the loop named.
    TTestLookup* first = static_cast<TTestLookup*>(lookups.Items(1));
    first->SetName(QStringLiteral("mine"));
    if (result == &byNamer)
      namer.ForceUniqueName(first, false);
    else
      lookups.ForceUniqueName(first, false);
    result->push_back(first->Name());
  }
  EXPECT_EQ(byNamer, byList);
  // SingleSubstitution2 exists from the start, so the first two blanks become 1 and 3. The next
  // blank takes 4 and the one after it 6, because 5 was given by name. The second "Mine" skips 1,
  // which "mine_1" holds, and the lookup renamed last ends at 3 because 1 and 2 are gone.
  EXPECT_EQ(byList, (std::vector<QString>{"SingleSubstitution1", "SingleSubstitution3", "SingleSubstitution5",
                                           "SingleSubstitution4", "Mine", "mine_1", "SingleSubstitution6", "Mine_2",
                                           "SingleSubstitution7", "SingleSubstitution8", "mine_3"}));
}

TEST(LookupList, PassesFlagsAndDeletion) {
  TLayoutDocument doc;
  TFeatureSetLookupList& lookups = doc.Set->Lookups();
  TTestLookup* a = doc.AddLookup(11, QStringLiteral("a"));
  TTestLookup* empty = doc.AddLookup(2, QStringLiteral("empty"));
  TTestLookup* c = doc.AddLookup(2, QStringLiteral("c"));
  a->SetFlags(0x0008);
  c->SetFlags(0x0011);
  // The used flags are the union over the list: 0x0008 and 0x0011 give 0x0019.
  EXPECT_EQ(lookups.UsedLookupFlags(), 0x0019);
  a->AddSubTable();
  c->AddSubTable();
  a->CalledLookups = {empty, c};
  TFeatureSetLookupReferenceList feature(doc.Set.get());
  feature.Add(empty);
  // Having a subtable is what keeps a and c, even though those subtables have no rules. The
  // deleted lookup must also vanish from the calls recorded in a.
  lookups.DeleteEmptyLookups();
  feature.RemoveAll(empty);  // features are the set's to clean once they exist
  EXPECT_EQ(lookups.Count(), 2);
  EXPECT_EQ(a->CalledLookups, std::vector<TAbstractFeatureSetLookup*>{c});
  EXPECT_EQ(lookups.GetMaxContext(), 0);
}

TEST(LookupList, DamagedListStreams) {
  TLayoutDocument doc;
  EXPECT_EQ(Message([&] {
              // One lookup of type 200, which has no registered class; the message has to name the
              // number.
              TMemoryStream stream(Bytes({1, 0, 0, 0, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
              doc.Set->Lookups().LoadFromProjectStream(stream, 12);
            }),
            QStringLiteral("Unsupported Lookup type \"200\""));
  doc.AddLookup(11);
  doc.AddLookup(11);
  TFeatureSetLookupReferenceList refs(doc.Set.get());
  EXPECT_EQ(Message([&] {
              // Two references, to lookups 1 and 2, where the list ends at index 1. The first is
              // valid, so the error comes in mid-list.
              TMemoryStream stream(Bytes({2, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0}));
              refs.LoadFromProjectStream(stream, 12);
            }),
            QStringLiteral("Lookup index out of bounds (2)"));
  TMemoryStream good(Bytes({2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
  refs.LoadFromProjectStream(good, 12);
  // Exactly two entries show that nothing from the failed load is left in the list.
  EXPECT_EQ(refs.Count(), 2);
  EXPECT_EQ(refs.Items(0), doc.Set->Lookups().Items(1));
  // The stream ends right after a count of 2147483647, which has to be refused as unreadable.
  TMemoryStream huge(Bytes({0xFF, 0xFF, 0xFF, 0x7F}));
  EXPECT_THROW(refs.LoadFromProjectStream(huge, 12), EReadError);
}

TEST(LookupList, DamagedStreamsEndInAnErrorOrAList) {
  TLayoutDocument doc;
  TGlyphClass* c = doc.AddClass(QStringLiteral("c"), {1, 2});
  TTestLookup* lookup = doc.AddLookup(2, QStringLiteral("Kern"));
  lookup->SetFilterClass(c);
  lookup->AddSubTable()->SetComment(QStringLiteral("x"));
  lookup->Sub(0)->Rules = {c, c};
  lookup->Sub(0)->ExtraData = QByteArray("extra");
  doc.AddLookup(14, QStringLiteral("Liga"))->AddSubTable();
  const QByteArray good = LookupListBytes(doc);
  // The fixed seed makes the damage the same in each run, so a failing round can be repeated.
  std::mt19937 random(214);
  for (int round = 0; round < 3000; ++round) {
    QByteArray bytes = good;
    // Every fourth round cuts the stream to a random length, from nothing up to all of it.
    if (round % 4 == 0) bytes.truncate(int(random() % (bytes.size() + 1)));
    // The loop includes zero, so one to three bytes are overwritten, possibly the same one twice.
    for (int flips = int(random() % 3); flips >= 0; --flips)
      if (!bytes.isEmpty()) bytes[int(random() % bytes.size())] = char(random());
    TLayoutDocument target;
    // The target has the class that the undamaged stream refers to, so class numbers can still
    // resolve.
    target.AddClass(QStringLiteral("c"), {1, 2});
    TMemoryStream stream(bytes);
    try {
      target.Set->Lookups().LoadFromProjectStream(stream, 12);
      // A load that gets through may have read wrong values, but it must not have run past the
      // end.
      EXPECT_LE(stream.Position(), bytes.size());
    } catch (const Exception&) {
    }
  }
}

TEST(LookupReferences, OrderAndTypes) {
  TLayoutDocument doc;
  std::vector<TTestLookup*> lookups;
  for (int i = 0; i < 10; ++i) lookups.push_back(doc.AddLookup(i % 2 ? 11 : 2));
  doc.Set->RebuildIds();
  TFeatureSetLookupReferenceList refs(doc.Set.get());
  for (int i : {5, 2, 9}) refs.Add(lookups[size_t(i)]);
  // This lookup never joins the set's list, so it has no place in the order; the sort puts it in
  // front of those that have one.
  TTestLookup outsider(doc.Set.get(), 1);
  refs.Add(&outsider);
  refs.ForceFeatureLookupOrder(doc.Set->Lookups());
  EXPECT_EQ(refs.List(), (std::vector<TAbstractFeatureSetLookup*>{&outsider, lookups[2], lookups[5], lookups[9]}));
  refs.RemoveAll(&outsider);
  EXPECT_TRUE(refs.ContainsLookupType(TLookupType::ltGPOS));
  EXPECT_TRUE(refs.ContainsLookupType(TLookupType::ltGSUB));
  refs.Clear();
  // Index 7 has type 11, indexes 4 and 0 have type 2. Sorting by type puts type 2 first and gives
  // 0, 4, 7.
  for (int i : {7, 4, 0}) refs.Add(lookups[size_t(i)]);
  refs.SortByType();
  EXPECT_EQ(refs.List(), (std::vector<TAbstractFeatureSetLookup*>{lookups[0], lookups[4], lookups[7]}));
  EXPECT_FALSE(refs.ContainsLookupType(TLookupType::ltGSUB) && !lookups[7]->IsGSUB());

  TLayoutDocument copy;
  for (int i = 0; i < 10; ++i) copy.AddLookup(i % 2 ? 11 : 2);
  TFeatureSetLookupReferenceList mapped(copy.Set.get());
  // References are carried over by position: lookup 7 of one document becomes lookup 7 of the
  // other, so both need the same list of lookups.
  mapped.Assign(refs);
  EXPECT_EQ(mapped.Items(2), copy.Set->Lookups().Items(7));
}

TEST(LookupSelection, LookupListsAndLanguageOrder) {
  TLayoutDocument doc;
  TTestLookup* a = doc.AddLookup(11);
  TTestLookup* b = doc.AddLookup(11);
  TLookupList range;
  range.Add(a);
  range.Add(a);
  range.Add(b);
  TLookupList list;
  // The duplicate within the added range is dropped too, not just entries the list already held.
  list.AddUniqueRange(range);
  EXPECT_EQ(list.Count(), 2);
  TLookupList twice;
  twice.Add(a);
  twice.Add(b);
  twice.Add(a);
  TLookupList one;
  one.Add(a);
  // One entry in the range removes one occurrence, the first: {b, a} remains of {a, b, a}.
  twice.RemoveRange(one);
  EXPECT_EQ(twice.List(), (std::vector<TAbstractFeatureSetLookup*>{b, a}));

  // A null language leaves four zero bytes, which stand for the script's default language.
  auto tags = [](const char* script, const char* language) {
    TLanguageSystemTags t;
    for (int i = 0; i < 4; ++i) {
      t.Script[size_t(i)] = uint8_t(script[i]);
      t.Language[size_t(i)] = language ? uint8_t(language[i]) : 0;
    }
    return t;
  };
  std::vector<TLanguageSystemTags> systems{tags("arab", nullptr), tags("DFLT", nullptr), tags("latn", "TRK "),
                                           tags("cyrl", nullptr), tags("latn", "DEU "), tags("latn", nullptr)};
  std::sort(systems.begin(), systems.end(),
            [](const auto& x, const auto& y) { return CompareFeaLanguageSystems(x, y) < 0; });
  QStringList order;
  for (const auto& s : systems)
    order << QString::fromLatin1(reinterpret_cast<const char*>(s.Script.data()), 4) + QLatin1Char('/') +
                 (s.Language[0] ? QString::fromLatin1(reinterpret_cast<const char*>(s.Language.data()), 4)
                                : QStringLiteral("dflt"));
  // DFLT leads, latn follows, and the other scripts come alphabetically. Within latn the default
  // language precedes the named ones, which are in alphabetical order.
  EXPECT_EQ(order, (QStringList{QStringLiteral("DFLT/dflt"), QStringLiteral("latn/dflt"), QStringLiteral("latn/DEU "),
                                QStringLiteral("latn/TRK "), QStringLiteral("arab/dflt"),
                                QStringLiteral("cyrl/dflt")}));
  TScriptLanguageInfo info;
  EXPECT_FALSE(info.IsValid());
}

TEST(Lookup, FreedLookupFreesItsSubtablesAtOnce) {
  TLayoutDocument doc;
  // A local class cannot use the automatic variables of the function around it, hence the static;
  // it is set to zero below so that a repeated run counts afresh.
  static int freed = 0;
  struct TCountedSub : TTestSubTable {
    using TTestSubTable::TTestSubTable;
    ~TCountedSub() override { ++freed; }
  };
  struct TCountedLookup : TTestLookup {
    using TTestLookup::TTestLookup;
    TAbstractFeatureSetLookupSub* NewSubTable() override { return new TCountedSub(FeatureSet(), this); }
  };
  freed = 0;
  // Built directly, because the set's factory for type 11 would make a plain TTestLookup and
  // nothing would be counted.
  auto* lookup = new TCountedLookup(doc.Set.get(), 11);
  doc.Set->Lookups().Add(lookup);
  lookup->AddSubTable();
  lookup->AddSubTable();
  doc.Set->DeleteLookup(lookup);
  // Both destructors must have run by the time the delete call returns, with the document still
  // alive.
  EXPECT_EQ(freed, 2);
  EXPECT_EQ(doc.Set->Lookups().Count(), 0);
}

TEST(FeatureSet, AnchorClassNamesRepeatFromRunToRun) {
  TLayoutDocument first, second;
  const TAnchorClass a(first.Set->NextAnchorClassSerial());
  const TAnchorClass b(first.Set->NextAnchorClassSerial());
  // The serial belongs to the feature set, not to the process, so a second document starts at 1
  // again and gets the same first name.
  const TAnchorClass c(second.Set->NextAnchorClassSerial());
  EXPECT_EQ(a.Name(), QStringLiteral("Anchor_00000001"));
  EXPECT_EQ(b.Name(), QStringLiteral("Anchor_00000002"));
  EXPECT_EQ(c.Name(), a.Name());
}

TEST(FeatureSet, UpdateBracketsRecountOnceAtTheEnd) {
  TLayoutDocument doc;
  TTestLookup* called = doc.AddLookup(11, QStringLiteral("called"));
  struct TCallingSub : TTestSubTable {
    using TTestSubTable::TTestSubTable;
    TAbstractFeatureSetLookup* Callee = nullptr;
    void ReferenceLookups(bool) override {
      if (Callee) Callee->Reference();
    }
  };
  TTestLookup* caller = doc.AddLookup(15, QStringLiteral("caller"));
  // The lookup's own factory makes TTestSubTable, so the calling subtable is created by hand and
  // added to the list.
  auto* sub = new TCallingSub(doc.Set.get(), caller);
  sub->Callee = called;
  caller->SubTables().Add(sub);
  doc.Set->BeginUpdate();
  // The brackets nest. Closing the inner one must not recount, which is why the called lookup
  // still has 0 references after the first EndUpdate.
  doc.Set->BeginUpdate();
  doc.Set->AddLookupToFeature(ScriptTag("latn"), FeatureTag("calt"), caller, false);
  doc.Set->EndUpdate();
  EXPECT_EQ(called->RefCount(), 0);
  doc.Set->EndUpdate();
  // The feature reaches the caller, the caller's rule the called lookup.
  EXPECT_EQ(called->RefCount(), 1);
  EXPECT_EQ(caller->RefCount(), 1);
  EXPECT_FALSE(doc.Set->Updating());
  EXPECT_FALSE(doc.Set->CanCreateLookup(255));
  EXPECT_THROW(doc.Set->AddLookup(255), EFeatureSetException);
}
