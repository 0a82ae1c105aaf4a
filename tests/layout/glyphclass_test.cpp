/*
 * Exercises TGlyphClass, an ordered glyph list with a name and a source in which a glyph may
 * repeat, against small documents built in memory. Expected contents are written as glyph ids and
 * compared in order, so a wrong order or a lost repeat fails as well. The project and undo forms
 * are compared byte by byte and read back, and damaged input has to end in an exception. One test
 * near the end changes a class step by step and compares its cached answers with a plain scan,
 * because a stale cache gives wrong answers without raising anything.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "layout/otlf.common.coverage.h"
#include "layout/otlf.exceptions.h"
#include "layouttestsupport.h"
#include "support/documentedit.h"

using namespace qm;
using layouttest::TLayoutDocument;
using qmtest::Bytes;
using qmtest::Hex;

namespace {

std::vector<int> ClassIds(const TGlyphClass* aClass) {
  std::vector<int> ids;
  for (const TGlyphCore* g : aClass->Glyphs()) ids.push_back(g->GlyphIndex());
  return ids;
}

}  // namespace

TEST(GlyphClass, ProjectFormIsByteExact) {
  TLayoutDocument doc;
  TGlyphClass* c = doc.AddClass(QStringLiteral("ab"), {4, 7});
  TMemoryStream stream;
  // Integers take four bytes, lowest first. The expected bytes are name length 2, the UTF-16 units
  // 0x61 and 0x62, four zero bytes, one source byte (3 for gcsUser), glyph count 2 and then the
  // ids 4 and 7.
  c->SaveToProjectStreamQM14(stream);
  EXPECT_EQ(Hex(stream.Bytes()), Hex(Bytes({0x02, 0, 0, 0, 0x61, 0, 0x62, 0, 0, 0, 0, 0, 0x03, 0x02, 0, 0, 0, 0x04,
                                            0, 0, 0, 0x07, 0, 0, 0})));
  stream.SetPosition(0);
  // Starting from gcsUndefined means the gcsUser expected below has to come from the stream.
  TGlyphClass back(doc.Set.get(), TGlyphClassSource::gcsUndefined);
  back.LoadFromProjectStreamQM13(stream, 12);
  EXPECT_EQ(back.Name(), QStringLiteral("ab"));
  EXPECT_EQ(back.Source(), TGlyphClassSource::gcsUser);
  EXPECT_TRUE(back.Matches(c));
}

TEST(GlyphClass, DamagedProjectFormsRaise) {
  TLayoutDocument doc(5);
  // Each case holds an empty name, four zero bytes, the source, the glyph count and then the ids.
  // With five glyphs the valid ids are 0 to 4. The count 0x7FFFFFFF promises far more ids than
  // follow, and 0xFFFFFFFE is -2 when read as a signed number.
  const QByteArray cases[] = {
      Bytes({0, 0, 0, 0, 0, 0, 0, 0, 3, 1, 0, 0, 0, 9, 0, 0, 0}),           // glyph 9 of 5
      Bytes({0, 0, 0, 0, 0, 0, 0, 0, 3, 0xFF, 0xFF, 0xFF, 0x7F}),            // count past the end
      Bytes({0, 0, 0, 0, 0, 0, 0, 0, 3, 0xFE, 0xFF, 0xFF, 0xFF}),            // negative count
      Bytes({0, 0, 0, 0, 0, 0, 0, 0, 99, 0, 0, 0, 0}),                       // no such source
  };
  for (const QByteArray& bytes : cases) {
    TMemoryStream stream(bytes);
    TGlyphClass c(doc.Set.get(), TGlyphClassSource::gcsUndefined);
    EXPECT_THROW(c.LoadFromProjectStreamQM13(stream, 12), Exception) << Hex(bytes).toStdString();
  }
}

TEST(GlyphClass, DisplayNames) {
  TLayoutDocument doc;
  qmtest::Edit(doc.Font, [&] { doc.Glyph(1)->SetName(QStringLiteral("a")); });
  TGlyphClass* single = doc.AddClass(QStringLiteral("_a"), {1}, TGlyphClassSource::gcsSingle);
  TGlyphClass* caps = doc.AddClass(QStringLiteral("caps"), {2, 3});
  TGlyphClass* emptySingle = doc.AddClass(QStringLiteral("lonely"), {}, TGlyphClassSource::gcsSingle);
  // A single-glyph class is shown by its glyph's name, so _a gives a. Other classes show their own
  // name after an @, and a single-glyph class without glyphs falls back to that form too.
  EXPECT_EQ(single->GetDisplayName(), QStringLiteral("a"));
  EXPECT_EQ(caps->GetDisplayName(), QStringLiteral("@caps"));
  EXPECT_EQ(emptySingle->GetDisplayName(), QStringLiteral("@lonely"));
  EXPECT_TRUE(emptySingle->GetEmpty());
  EXPECT_EQ(emptySingle->PrimaryGlyphIndex(), -1);
  EXPECT_TRUE(single->Matches(doc.Glyph(1)));
  EXPECT_FALSE(caps->Matches(doc.Glyph(2)));  // only single-glyph classes match a glyph
  // Matches() is overloaded for classes and glyphs, so a bare nullptr would be ambiguous; the cast
  // picks the glyph version.
  EXPECT_FALSE(single->Matches(static_cast<const TGlyphContainer*>(nullptr)));
}

TEST(GlyphClass, GlyphIdsOutsideTheFontAreErrors) {
  TLayoutDocument doc(5);
  TGlyphClass c(doc.Set.get(), TGlyphClassSource::gcsUser);
  EXPECT_THROW(c.AddGlyphByID(5), EInvalidGlyphId);
  EXPECT_THROW(c.AddGlyphByID(-1), EInvalidGlyphId);
  // Ids 1 and 2 exist but 77 does not, and the call has to refuse the whole list: the class is
  // still empty afterwards.
  EXPECT_THROW(c.AddGlyphByIDs({1, 2, 77}), EInvalidGlyphId);
  EXPECT_TRUE(c.GetEmpty());  // nothing half added
  TOpenTypeCoverageTable coverage;
  coverage.Add(3);
  // Glyph 3 exists and 300 does not. The exact list checked at the end shows that the failed build
  // left glyph 3 out as well.
  coverage.Add(300);
  EXPECT_THROW(c.BuildFromCoverageTable(coverage), EInvalidGlyphId);
  // Id 0 is an ordinary glyph, and ids are stored in the order given, not sorted.
  c.AddGlyphByIDs({4, 0});
  EXPECT_EQ(ClassIds(&c), (std::vector<int>{4, 0}));
}

TEST(GlyphClass, DuplicatesAndUniqueness) {
  TLayoutDocument doc;
  // a, b, a, c, b
  TGlyphClass* c = doc.AddClass(QStringLiteral("x"), {1, 2, 1, 3, 2});
  QString text = QStringLiteral("untouched");
  // The first question does the scan and writes the name of the first glyph found twice: glyph 1
  // repeats at position 2, before glyph 2 repeats at position 4. The second question returns the
  // stored answer and leaves the text alone, so a caller who needs the name can't rely on a later
  // call.
  EXPECT_FALSE(c->GetIsUnique(text));
  EXPECT_EQ(text, QStringLiteral("g1"));
  text = QStringLiteral("untouched");
  EXPECT_FALSE(c->GetIsUnique(text));
  EXPECT_EQ(text, QStringLiteral("untouched"));  // a cached answer
  // The first occurrence of a glyph stays and later ones go: 1, 2, 1, 3, 2 becomes 1, 2, 3.
  c->RemoveDupes();
  EXPECT_EQ(ClassIds(c), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(c->GetIsUnique(text));
  // The cached answer follows every change that can break it.
  c->AddGlyphByID(1);
  EXPECT_FALSE(c->GetIsUnique(text));
  // DeleteGlyph() takes a position, not a glyph id: position 3 is the second glyph 1 that was just
  // appended.
  c->DeleteGlyph(3);
  EXPECT_TRUE(c->GetIsUnique(text));
  c->AddUniqueGlyphByID(1);
  c->AddUniqueGlyphByID(4);
  EXPECT_EQ(ClassIds(c), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_TRUE(c->GetIsUnique(text));
  // Adding a class to itself has to append just the four glyphs it held at the start, not follow
  // its own growing list; 4 + 4 gives 8.
  c->AddByClass(c);
  EXPECT_FALSE(c->GetIsUnique(text));
  EXPECT_EQ(c->GlyphCount(), 8);
}

TEST(GlyphClass, OverlapAndContainment) {
  TLayoutDocument doc;
  TGlyphClass* abc = doc.AddClass(QStringLiteral("abc"), {1, 2, 3});
  TGlyphClass* cd = doc.AddClass(QStringLiteral("cd"), {3, 4});
  TGlyphClass* bb = doc.AddClass(QStringLiteral("bb"), {2, 2});
  TGlyphClass* dd = doc.AddClass(QStringLiteral("dd"), {4, 4});
  TGlyphClass* none = doc.AddClass(QStringLiteral("none"), {});
  EXPECT_TRUE(abc->OverlapsWith(cd));
  EXPECT_FALSE(abc->OverlapsWith(dd));
  // Repeats don't count against containment: 2, 2 is held because glyph 2 is.
  EXPECT_TRUE(abc->Contains(bb));
  EXPECT_FALSE(abc->Contains(cd));
  // A glyph listed twice in the other class is not thereby held here.
  EXPECT_FALSE(abc->Contains(dd));
  // An empty class is contained in another one, since it has no glyph that could be missing, yet
  // it overlaps with none.
  EXPECT_TRUE(abc->Contains(none));
  EXPECT_FALSE(none->OverlapsWith(abc));
  // The glyphs' own counters are left alone.
  doc.Glyph(2)->Reference();
  // The count set on glyph 2 must still be 1 after both calls, so neither may use the reference
  // counters as scratch space for marking glyphs.
  abc->Contains(bb);
  abc->OverlapsWith(cd);
  EXPECT_EQ(doc.Glyph(2)->ReferenceCount(), 1);
}

TEST(GlyphClass, CoverageAndIdLists) {
  TLayoutDocument doc;
  TGlyphClass* c = doc.AddClass(QStringLiteral("x"), {9, 3, 9, 5});
  TOpenTypeCoverageTable coverage;
  coverage.Add(1);
  // The table is replaced, not extended, so the 1 added above is gone. The repeated 9 is written
  // once.
  c->BuildCoverageTable(coverage);
  EXPECT_EQ(coverage.Items(), (std::vector<uint16_t>{3, 5, 9}));
  TMemoryStream stream;
  coverage.SaveToStream(stream);  // sorted and unique: always writable
  // GetGlyphIdList() appends instead: the 7 stays in front, and the order and repeats of the class
  // are kept.
  std::vector<uint16_t> ids{7};
  c->GetGlyphIdList(ids);
  EXPECT_EQ(ids, (std::vector<uint16_t>{7, 9, 3, 9, 5}));
  TGlyphClass built(doc.Set.get(), TGlyphClassSource::gcsFont);
  // Glyph 1 is there to show that building from a coverage table drops the earlier contents.
  built.AddGlyphByID(1);
  built.BuildFromCoverageTable(coverage);
  EXPECT_EQ(ClassIds(&built), (std::vector<int>{3, 5, 9}));
}

TEST(GlyphClass, SortsAreStable) {
  TLayoutDocument doc;
  // Glyph 1 gets code point 98 and glyph 2 gets 97, so sorting by code point has to put them the
  // other way round than sorting by id does.
  qmtest::Edit(doc.Font, [&] {
    doc.Font.AddCharacter('b', 1);
    doc.Font.AddCharacter('a', 2);
  });
  TGlyphClass* c = doc.AddClass(QStringLiteral("x"), {1, 5, 2, 4, 2});
  c->SortByGlyphId();
  EXPECT_EQ(ClassIds(c), (std::vector<int>{1, 2, 2, 4, 5}));
  c->SortByCodePoint();  // unmapped glyphs (-1) first, by index
  EXPECT_EQ(ClassIds(c), (std::vector<int>{4, 5, 2, 2, 1}));
}

TEST(GlyphClass, FlagsAndCalculatedTypes) {
  TLayoutDocument doc;
  TGlyphClass* c = doc.AddClass(QStringLiteral("x"), {1, 2, 3});
  doc.Glyph(2)->DoFlagChange({TGlyphContainerFlag::gfOTLFGSUB}, {});
  // The second argument limits the work to the first two glyphs, and the result counts glyphs
  // newly marked. Glyph 2 already has the flag, so just glyph 1 counts and glyph 3 stays unmarked.
  EXPECT_EQ(c->MarkGlyphFlags(TGlyphContainerFlag::gfOTLFGSUB, 2), 1);
  EXPECT_FALSE(doc.Glyph(3)->HasFlag(TGlyphContainerFlag::gfOTLFGSUB));
  EXPECT_EQ(c->MarkGlyphFlagsAll(TGlyphContainerFlag::gfOTLFGSUB), 1);
  EXPECT_EQ(c->MarkGlyphFlagsAll(TGlyphContainerFlag::gfOTLFGSUB), 0);
  // A component count already set on a glyph survives: glyph 1 keeps 5, while glyph 2, which had
  // none, takes the 3 passed in.
  doc.Glyph(1)->SetLigaCompCountCalc(5);
  c->SetOTTypeCalc(TGlyphOpenTypeType::gotLigature, 3);
  EXPECT_EQ(doc.Glyph(1)->LigaCompCountCalc(), 5);
  EXPECT_EQ(doc.Glyph(2)->LigaCompCountCalc(), 3);
  EXPECT_EQ(doc.Glyph(3)->OTTypeCalc(), TGlyphOpenTypeType::gotLigature);
}

TEST(GlyphClass, DeletionFlagsAndUndo) {
  TLayoutDocument doc;
  TGlyphClass* three = doc.AddClass(QStringLiteral("three"), {1, 2, 3});
  TGlyphClass* five = doc.AddClass(QStringLiteral("five"), {5, 6, 7, 8, 9});
  {
    TLayoutDocument::TPendingDeletion pending(doc, {1, 2, 6, 8});
    EXPECT_TRUE(three->Deleting());
    three->CalculateClassDeletionFlags();
    // Glyph 3 is not being deleted, so the class only shrinks and must not be marked for deletion
    // itself.
    EXPECT_EQ(three->Flags(), TGlyphClassFlags{TGlyphClassFlag::kgfHasGlyphsDeleting});
    TMemoryStream undo;
    // The undo data has to be written before the glyphs are removed. It holds a count and then
    // pairs of position and glyph id: glyph 6 at position 1 and glyph 8 at position 3.
    five->SaveToUndoStream(undo);
    EXPECT_EQ(Hex(undo.Bytes()), Hex(Bytes({2, 0, 0, 0, 1, 0, 0, 0, 6, 0, 0, 0, 3, 0, 0, 0, 8, 0, 0, 0})));
    EXPECT_EQ(undo.Position(), undo.Size());
    five->RemoveDeletingGlyphs();
    EXPECT_EQ(ClassIds(five), (std::vector<int>{5, 7, 9}));
    undo.SetPosition(0);
    // The positions are those before the removal, so restoring in ascending order works: 5, 7, 9
    // becomes 5, 6, 7, 9 and then 5, 6, 7, 8, 9.
    five->LoadFromUndoStream(undo);
    EXPECT_EQ(ClassIds(five), (std::vector<int>{5, 6, 7, 8, 9}));
  }
  {
    TLayoutDocument::TPendingDeletion pending(doc, {1, 2, 3});
    three->CalculateClassDeletionFlags();
    EXPECT_EQ(three->Flags(), (TGlyphClassFlags{TGlyphClassFlag::kgfHasGlyphsDeleting,
                                                TGlyphClassFlag::kgfMarkedForDeletion}));
  }
  struct Case {
    QByteArray bytes;
    const char* message;
  };
  // The first case names position 9 in a class of three glyphs. The other two use a valid position
  // with glyph ids the document does not have, 20 and -1.
  const Case cases[] = {
      {Bytes({1, 0, 0, 0, 9, 0, 0, 0, 1, 0, 0, 0}), "Undo/Redo data corrupted: Invalid glyphlist index"},
      {Bytes({1, 0, 0, 0, 0, 0, 0, 0, 20, 0, 0, 0}), "Undo/Redo data corrupted: Invalid glyph index"},
      {Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}), "Undo/Redo data corrupted: Invalid glyph index"},
  };
  for (const Case& c : cases) {
    TMemoryStream stream(c.bytes);
    try {
      three->LoadFromUndoStream(stream);
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), QString::fromLatin1(c.message));
    }
  }
}

TEST(GlyphClass, CopiesShareOrMapGlyphs) {
  TLayoutDocument doc, other;
  TGlyphClass* source = doc.AddClass(QStringLiteral("src"), {3, 4});
  source->SetComment(QStringLiteral("note"));
  TGlyphClass byRef(doc.Set.get(), TGlyphClassSource::gcsUndefined);
  // Copying by reference shares the glyph objects and also takes over the source.
  byRef.AssignByRef(source);
  EXPECT_EQ(byRef.Glyph(0), doc.Glyph(3));
  EXPECT_EQ(byRef.Source(), TGlyphClassSource::gcsUser);
  TGlyphClass byValue(other.Set.get(), TGlyphClassSource::gcsAuto);
  // Copying by value looks the glyphs up by index in the target's own document. The name comes
  // along, but the comment and the source do not.
  byValue.AssignByValue(source);
  EXPECT_EQ(byValue.Name(), QStringLiteral("src"));
  EXPECT_EQ(byValue.Glyph(1), other.Glyph(4));
  EXPECT_TRUE(byValue.Comment().isEmpty());
  EXPECT_EQ(byValue.Source(), TGlyphClassSource::gcsAuto);
  // This document has glyphs 0 to 2, so glyphs 3 and 4 have no counterpart.
  TLayoutDocument small(3);
  TGlyphClass tooFew(small.Set.get(), TGlyphClassSource::gcsAuto);
  EXPECT_THROW(tooFew.AssignByValue(source), EInvalidGlyphId);
}

// Larger classes answer HoldsGlyph and IndexOfGlyph from a cache of their
// glyphs' first positions: every way of changing the glyphs must be seen by the
// next question.
TEST(GlyphClass, MembershipOfLargeClassesFollowsEveryChange) {
  TLayoutDocument doc(60);
  TGlyphClass* c = doc.AddClass(QStringLiteral("big"), {});
  for (int id = 1; id <= 30; ++id) c->AddGlyphByID(id);
  TGlyphClass* other = doc.AddClass(QStringLiteral("other"), {40, 41, 42});
  // Asks about each glyph of the font, held or not, and expects the position a linear search
  // finds, or -1. A failed ASSERT leaves just this lambda, so the remaining steps still run.
  auto agrees = [&](const char* aStep) {
    SCOPED_TRACE(aStep);
    for (int32_t id = 0; id < doc.Font.Count(); ++id) {
      const TGlyphContainer* g = doc.Glyph(id);
      const auto at = std::find(c->Glyphs().begin(), c->Glyphs().end(), g);
      const int32_t position = at == c->Glyphs().end() ? -1 : int32_t(at - c->Glyphs().begin());
      ASSERT_EQ(c->HoldsGlyph(g), position >= 0) << "glyph " << id;
      ASSERT_EQ(c->IndexOfGlyph(g), position) << "glyph " << id;
    }
  };
  agrees("built");
  // Each step works on what the one before left behind, so their order matters.
  const std::pair<const char*, std::function<void()>> steps[] = {
      {"DeleteGlyph", [&] { c->DeleteGlyph(0); }},
      {"AddGlyph", [&] { c->AddGlyph(doc.Glyph(50)); }},
      {"AddUniqueGlyphByID", [&] { c->AddUniqueGlyphByID(51); }},
      {"InsertGlyph", [&] { c->InsertGlyph(3, doc.Glyph(52)); }},
      {"AddByClass", [&] { c->AddByClass(other); }},
      {"AddByClass again", [&] { c->AddByClass(other); }},  // repeats: the first position counts
      {"SortByGlyphId", [&] { c->SortByGlyphId(); }},
      {"RemoveDupes", [&] { c->RemoveDupes(); }},
      {"SortByCodePoint",
       [&] {
         doc.Font.BeginUpdate();
         doc.Font.AddCharacter(0x41, 52);  // to the front
         doc.Font.EndUpdate(false);
         c->SortByCodePoint();
       }},
      {"AddGlyphByIDs", [&] { c->AddGlyphByIDs({53, 54}); }},
      {"BuildFromCoverageTable",
       [&] {
         TOpenTypeCoverageTable coverage;
         for (uint16_t id = 10; id < 40; ++id) coverage.Add(id);
         c->BuildFromCoverageTable(coverage);
       }},
      {"project stream",
       [&] {
         TGlyphClass source(doc.Set.get(), TGlyphClassSource::gcsUser);
         for (int id = 20; id < 45; ++id) source.AddGlyphByID(id);
         TMemoryStream stream;
         source.SaveToProjectStreamQM14(stream);
         stream.SetPosition(0);
         c->LoadFromProjectStreamQM13(stream, 12);
       }},
      {"AssignContentByRef",
       [&] {
         TGlyphClass source(doc.Set.get(), TGlyphClassSource::gcsUser);
         for (int id = 5; id < 25; ++id) source.AddGlyphByID(id);
         c->AssignContentByRef(&source);
       }},
      {"AssignByValue",
       [&] {
         TGlyphClass source(doc.Set.get(), TGlyphClassSource::gcsUser);
         for (int id = 30; id < 50; ++id) source.AddGlyphByID(id);
         c->AssignByValue(&source);
       }},
      {"RemoveDeletingGlyphs and undo",
       [&] {
         TMemoryStream undo;
         {
           TLayoutDocument::TPendingDeletion pending(doc, {31, 35, 47});
           c->SaveToUndoStream(undo);
           c->RemoveDeletingGlyphs();
         }
         // This question also builds a cache of the shortened class, which the undo below must
         // then discard.
         ASSERT_FALSE(c->HoldsGlyph(doc.Glyph(35)));
         undo.SetPosition(0);
         c->LoadFromUndoStream(undo);
       }},
      {"ClearGlyphs", [&] { c->ClearGlyphs(); }},
  };
  for (const auto& [name, step] : steps) {
    // Ask first, so each change meets a cache built before it.
    c->HoldsGlyph(doc.Glyph(0));
    step();
    agrees(name);
  }
}

// The sub-class list and the membership cache of a larger class live in one
// block made on first use: dropping the cache at a change of the glyphs keeps
// the sub-classes, and either may come first.
TEST(GlyphClass, SubClassesOutliveTheMembershipCache) {
  // Both orders of first use are tried, as either one may have to create the shared block.
  for (const bool cacheFirst : {true, false}) {
    SCOPED_TRACE(cacheFirst ? "cache first" : "sub-classes first");
    TLayoutDocument doc(30);
    TGlyphClass* c = doc.AddClass(QStringLiteral("big"), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    TGlyphClass* sub = doc.AddClass(QStringLiteral("sub"), {20, 21});
    EXPECT_FALSE(c->HasSubClasses());
    if (cacheFirst) {
      EXPECT_EQ(c->IndexOfGlyph(doc.Glyph(9)), 8);
    }
    c->SubClasses().Add(sub);
    EXPECT_EQ(c->IndexOfGlyph(doc.Glyph(10)), 9);
    // The glyphs go from 1..10 to 2..10 and 25, which moves glyph 10 from position 9 to 8 and puts
    // glyph 25 at position 9.
    c->DeleteGlyph(0);
    c->AddGlyph(doc.Glyph(25));
    ASSERT_TRUE(c->HasSubClasses());
    EXPECT_EQ(c->SubClasses().Items(0), sub);
    EXPECT_EQ(c->IndexOfGlyph(doc.Glyph(1)), -1);
    EXPECT_EQ(c->IndexOfGlyph(doc.Glyph(10)), 8);
    EXPECT_EQ(c->IndexOfGlyph(doc.Glyph(25)), 9);
    c->ClearGlyphs();
    EXPECT_FALSE(c->HoldsGlyph(doc.Glyph(25)));
    EXPECT_EQ(c->SubClasses().Count(), 1);
  }
}

// A removed class leaves the classes that named it as a sub-class, as it
// leaves the mark filtering sets: their project form names sub-classes by id.
TEST(GlyphClass, ARemovedClassLeavesTheSubClassListsThatNamedIt) {
  TLayoutDocument doc(30);
  TGlyphClass* outer = doc.AddClass(QStringLiteral("outer"), {1, 2});
  TGlyphClass* sub = doc.AddClass(QStringLiteral("sub"), {20, 21});
  TGlyphClass* kept = doc.AddClass(QStringLiteral("kept"), {22});
  // The removed class is listed twice, so both entries have to go and not just the first.
  for (TGlyphClass* c : {sub, kept, sub}) outer->SubClasses().Add(c);
  doc.Set->FilterClasses().Add(sub);
  doc.Set->RemoveClass(sub);
  ASSERT_EQ(outer->SubClasses().Count(), 1);
  EXPECT_EQ(outer->SubClasses().Items(0), kept);
  // The filter list gives class 0 where the removed class stood, whereas the sub-class list closes
  // up.
  EXPECT_EQ(doc.Set->FilterClasses().Items(0), doc.Classes().Class0());
  // Both read the sub-classes: a freed one would be read here.
  doc.Classes().CountReferences();
  EXPECT_EQ(kept->RefCount(), 1);
  TMemoryStream stream;
  // There is nothing to compare here: the save has to finish without touching the freed class.
  doc.Set->SaveToProjectStream(stream);
}
