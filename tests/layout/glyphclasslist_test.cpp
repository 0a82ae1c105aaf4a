/*
 * Exercises TGlyphClassList, which owns the glyph classes of a document, and
 * TGlyphClassReferenceList, which refers to classes without owning them. The list answers searches
 * by name, glyph and content from indexes, so long step tables change the list or its classes in
 * many ways and compare each answer with a plain scan. Other tests cover generated names, cleaning
 * out classes, and the project and undo streams. Ownership runs through all of it: a class handed
 * to the owning list is freed by it, while one extracted or never added belongs to the test.
 * Deletion tests save the undo data first, then remove, and restore classes before the references
 * to them.
 */
#include <gtest/gtest.h>

#include "layout/otlf.exceptions.h"
#include "layouttestsupport.h"
#include "support/documentedit.h"

#include <functional>
#include <memory>
#include <random>
#include <vector>

using namespace qm;
using layouttest::TLayoutDocument;
using layouttest::TTestLookup;
using qmtest::Bytes;
using qmtest::Hex;

namespace {

QStringList Names(const TGlyphClassList& aList) {
  QStringList names;
  for (const TGlyphClass* c : aList) names << c->Name();
  return names;
}

QStringList Names(const TGlyphClassReferenceList& aList) {
  QStringList names;
  for (const TGlyphClass* c : aList) names << c->Name();
  return names;
}

// Name look-ups fold A to Z only.
QString FoldAscii(const QString& aName) {
  QString folded = aName;
  // The loop edits a copy, so the caller's name is unchanged. Adding 32 turns A (65) into a (97);
  // a letter such as Ä keeps its case, so names that differ only there stay different.
  for (QChar& c : folded)
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
  return folded;
}

// What the name look-ups must answer, by scanning: the first listed class
// other than single-glyph classes of the name.
TGlyphClass* FirstNamed(const TGlyphClassList& aList, const QString& aName, bool aFolded) {
  // Walking the list does not yield class 0, so this scan is no yardstick for the name class0,
  // which GetClassByName() answers with the built-in class.
  for (TGlyphClass* c : aList)
    if (!c->IsSingleClass() && (aFolded ? FoldAscii(c->Name()) == FoldAscii(aName) : c->Name() == aName)) return c;
  return nullptr;
}

}  // namespace

TEST(GlyphClassList, Class0AndNameLookups) {
  TLayoutDocument doc;
  TGlyphClassList& classes = doc.Classes();
  TGlyphClass* named0 = doc.AddClass(QStringLiteral("class0"), {1});
  TGlyphClass* caps = doc.AddClass(QStringLiteral("Caps"), {2, 3});
  doc.AddClass(QStringLiteral("sing"), {4}, TGlyphClassSource::gcsSingle);
  // Index -1 is class 0 and the three added classes are 0 to 2, so -2 and 3 are the nearest
  // invalid indexes on either side.
  EXPECT_EQ(classes.GetItem(-1), classes.Class0());
  EXPECT_EQ(classes.Class0()->Id234(), -1);
  EXPECT_EQ(classes.Class0()->Source(), TGlyphClassSource::gcsSystem);
  EXPECT_THROW(classes.GetItem(-2), EListError);
  EXPECT_THROW(classes.GetItem(3), EListError);
  // The exact look-up of class0 gives the built-in class even though a user class has the same
  // name. The look-up that ignores case gives the user class instead.
  EXPECT_EQ(classes.GetClassByName(QStringLiteral("class0")), classes.Class0());
  EXPECT_EQ(classes.GetClassByNameCI(QStringLiteral("CLASS0")), named0);
  EXPECT_EQ(classes.GetClassByFullName(QStringLiteral("@class0")), classes.Class0());
  EXPECT_EQ(classes.GetClassByFullName(QStringLiteral("@Caps")), caps);
  EXPECT_EQ(classes.GetClassByNameCI(QStringLiteral("cAPS")), caps);
  EXPECT_EQ(classes.GetClassByName(QStringLiteral("caps")), nullptr);
  // Name look-ups never give a single-glyph class.
  EXPECT_EQ(classes.GetClassByName(QStringLiteral("sing")), nullptr);
  EXPECT_EQ(classes.GetClassByNameCI(QStringLiteral("sing")), nullptr);
  EXPECT_EQ(classes.NonAutoCount(), 2);
  // GetCount() is 4 here although GetItem(3) throws, so it is not the upper bound for indexes.
  EXPECT_EQ(classes.GetCount(), 4);
}

TEST(GlyphClassList, ForcingSingleGlyphClasses) {
  TLayoutDocument doc(10);
  qmtest::Edit(doc.Font, [&] { doc.Glyph(3)->SetName(QStringLiteral("a.sc")); });
  TGlyphClassList& classes = doc.Classes();
  // The class made for a glyph is named after it with a leading underscore. Asking again, by glyph
  // or by id, has to return the same class and not add a second one.
  TGlyphClass* a = classes.ForceByGlyph(doc.Glyph(3));
  EXPECT_EQ(a->Name(), QStringLiteral("_a.sc"));
  EXPECT_TRUE(a->IsSingleClass());
  EXPECT_EQ(classes.ForceByGlyph(doc.Glyph(3)), a);
  EXPECT_EQ(classes.ForceByGlyphId(3), a);
  // A user class of the same name: the next single class takes a number.
  doc.AddClass(QStringLiteral("_g4"), {5});
  // The name _g4 is taken by a class with another glyph, so the number 1 is put after it, which
  // gives _g41.
  EXPECT_EQ(classes.ForceByGlyphId(4)->Name(), QStringLiteral("_g41"));
  EXPECT_THROW(classes.ForceByGlyphId(10), EInvalidGlyphId);
  EXPECT_THROW(classes.ForceByGlyphId(-1), EInvalidGlyphId);

  const int32_t before = classes.Count();
  // Fast mode is counted, not switched: after two begins the first end leaves it on, and only the
  // second turns it off.
  classes.BeginFastGlyphId();
  classes.BeginFastGlyphId();
  TGlyphClass* g7 = classes.ForceByGlyphId(7);
  EXPECT_EQ(classes.ForceByGlyphId(7), g7);
  EXPECT_EQ(classes.ForceByGlyphId(3), a);  // found through the rebuilt index
  EXPECT_EQ(classes.Count(), before + 1);
  classes.EndFastGlyphId();
  EXPECT_TRUE(classes.IsInFastGlyphId());
  classes.EndFastGlyphId();
  EXPECT_FALSE(classes.IsInFastGlyphId());
  // The class made in fast mode must still be found by the normal search once that mode has ended.
  EXPECT_EQ(classes.ForceByGlyphId(7), g7);

  TGlyphClass* found = nullptr;
  // Unlike ForceByGlyphId(), this names the new class exactly like the glyph, without an
  // underscore. An unknown glyph name is reported by the return value and not by an exception.
  EXPECT_TRUE(classes.ForceByGlyphName(QStringLiteral("g8"), found));
  EXPECT_EQ(found->Name(), QStringLiteral("g8"));
  EXPECT_TRUE(found->IsSingleClass());
  TGlyphClass* again = nullptr;
  EXPECT_TRUE(classes.ForceByGlyphName(QStringLiteral("g8"), again));
  EXPECT_EQ(again, found);
  EXPECT_FALSE(classes.ForceByGlyphName(QStringLiteral("nope"), again));
  // A full name without a leading @ is taken as a glyph name, so g9 yields a class holding glyph
  // 9.
  EXPECT_TRUE(classes.ForceFullByName(QStringLiteral("g9"), again));
  EXPECT_EQ(again->Glyph(0), doc.Glyph(9));
}

// FindByGlyph, FindByGlyphId and FindByClass answer from the owning list's
// index: every change of the list, of a class's glyphs or source, and of the
// document's glyph order must be seen by the next question, and the first
// class in list order is the one found, as a plain scan finds it.
TEST(GlyphClassList, IndexedSearchesFollowEveryChange) {
  TLayoutDocument doc(14);
  TGlyphClassList& classes = doc.Classes();
  doc.AddClass(QStringLiteral("s1"), {1}, TGlyphClassSource::gcsSingle);
  doc.AddClass(QStringLiteral("s2"), {2}, TGlyphClassSource::gcsSingle);
  // Takes a class extracted from the list later on. Being declared after the document, it is
  // destroyed before it, so the class never outlives its document.
  std::unique_ptr<TGlyphClass> outside;
  std::vector<TGlyphClass*> equals;
  TGlyphClass* user = doc.AddClass(QStringLiteral("u3"), {3});
  // A class with source gcsSingle may hold two glyphs or none. The searches by glyph then go by
  // the first glyph, and the empty class is never found by them.
  TGlyphClass* pair = doc.AddClass(QStringLiteral("p45"), {4, 5}, TGlyphClassSource::gcsSingle);
  TGlyphClass* empty = doc.AddClass(QStringLiteral("e"), {}, TGlyphClassSource::gcsSingle);
  TGlyphClass* font23 = doc.AddClass(QStringLiteral("f23"), {2, 3}, TGlyphClassSource::gcsFont);
  doc.AddClass(QStringLiteral("none"), {});
  // Classes outside the list that FindByClass is asked about, beside every
  // listed class.
  std::vector<std::unique_ptr<TGlyphClass>> probes;
  // Order is part of the content, so 2, 3 and 3, 2 are separate probes. Some probes match a class
  // from the start, others only after a later step, and the empty one matches the class none.
  for (const std::vector<int>& ids :
       std::vector<std::vector<int>>{{}, {1}, {3}, {2, 3}, {3, 2}, {4, 5}, {8, 5}, {2, 3, 12}, {10}}) {
    probes.push_back(std::make_unique<TGlyphClass>(doc.Set.get(), TGlyphClassSource::gcsUser));
    for (int id : ids) probes.back()->AddGlyphByID(id);
  }
  // Every name ever listed, so a name that went is asked about too.
  QStringList names{QString(), QStringLiteral("gone"), QStringLiteral("NONE")};
  auto agrees = [&](const char* aStep) {
    SCOPED_TRACE(aStep);
    // Names pile up over the steps together with their upper-case forms, so a renamed or removed
    // class is also asked for under its old name and must not turn up there.
    for (const TGlyphClass* c : classes)
      if (!names.contains(c->Name())) names << c->Name() << c->Name().toUpper();
    for (const QString& name : names) {
      ASSERT_EQ(classes.GetClassByName(name), FirstNamed(classes, name, false)) << name.toStdString();
      ASSERT_EQ(classes.GetClassByFullName(QLatin1Char('@') + name), FirstNamed(classes, name, false))
          << name.toStdString();
      ASSERT_EQ(classes.GetClassByNameCI(name), FirstNamed(classes, name, true)) << name.toStdString();
    }
    for (int32_t id = 0; id < doc.Font.Count(); ++id) {
      const TGlyphContainer* g = doc.Glyph(id);
      TGlyphClass* byGlyph = nullptr;
      TGlyphClass* byId = nullptr;
      // The two expected classes are worked out separately, one by glyph object and one by stored
      // index. They can differ while a glyph has been moved but the indexes have not been
      // renumbered.
      for (TGlyphClass* c : classes) {
        if (!c->IsSingleClass() || c->GlyphCount() == 0) continue;
        if (!byGlyph && c->Glyph(0) == g) byGlyph = c;
        if (!byId && c->PrimaryGlyphIndex() == id) byId = c;
      }
      TGlyphClass* found = nullptr;
      ASSERT_EQ(classes.FindByGlyph(g, found), byGlyph != nullptr) << "glyph " << id;
      ASSERT_EQ(found, byGlyph) << "glyph " << id;
      // The variable still holds the answer of the search before, so a miss must reset it to null
      // and not just return false.
      ASSERT_EQ(classes.FindByGlyphId(id, found), byId != nullptr) << "id " << id;
      ASSERT_EQ(found, byId) << "id " << id;
    }
    std::vector<const TGlyphClass*> searched(classes.begin(), classes.end());
    for (const auto& probe : probes) searched.push_back(probe.get());
    for (const TGlyphClass* search : searched) {
      TGlyphClass* expected = nullptr;
      // A class is never reported as its own equal, and single-glyph classes are left out. Of
      // several equal ones the first in list order counts.
      for (TGlyphClass* c : classes)
        if (!c->IsSingleClass() && c != search && c->Matches(search)) {
          expected = c;
          break;
        }
      TGlyphClass* found = nullptr;
      ASSERT_EQ(classes.FindByClass(search, found), expected != nullptr) << search->Name().toStdString();
      ASSERT_EQ(found, expected) << search->Name().toStdString();
    }
  };
  agrees("built");
  // Checks twice: here between the move and UpdateIndexes(), when positions and stored indexes
  // disagree, and again after the step when they agree.
  auto moveGlyph = [&](int32_t aFrom, int32_t aTo) {
    doc.Font.BeginUpdate();
    doc.Font.MoveGlyph(aFrom, aTo);
    agrees("moved, the indexes not yet renumbered");
    doc.Font.UpdateIndexes();
    doc.Font.EndUpdate(false);
  };
  // The steps build on one another: later ones use classes, names and positions that earlier ones
  // left, so a step can't be moved or dropped without tracing the ones after it.
  const std::pair<const char*, std::function<void()>> steps[] = {
      {"ForceByGlyph adds a class", [&] { classes.ForceByGlyph(doc.Glyph(6)); }},
      {"ForceByGlyph finds it", [&] { EXPECT_EQ(classes.ForceByGlyph(doc.Glyph(6))->Glyph(0), doc.Glyph(6)); }},
      {"ForceByGlyphId adds a class", [&] { classes.ForceByGlyphId(7); }},
      {"ForceByGlyphId finds it", [&] { EXPECT_EQ(classes.ForceByGlyphId(7)->Glyph(0), doc.Glyph(7)); }},
      {"a later class of the same glyph",
       [&] { doc.AddClass(QStringLiteral("s1b"), {1}, TGlyphClassSource::gcsSingle); }},
      {"an earlier class of the same glyph",
       [&] {
         // The new class goes in front of s2, which holds the same glyph 2. A search must now give
         // the new class although it was added later.
         auto* c = new TGlyphClass(doc.Set.get(), TGlyphClassSource::gcsSingle);
         c->AddGlyph(doc.Glyph(2));
         classes.Insert(0, c);
       }},
      {"ForceByGlyphIds adds a class", [&] {
         TGlyphClass* c = nullptr;
         EXPECT_TRUE(classes.ForceByGlyphIds({8, 5}, c));
       }},
      {"ForceByGlyphIds finds it", [&] {
         TGlyphClass* c = nullptr;
         EXPECT_FALSE(classes.ForceByGlyphIds({8, 5}, c));
       }},
      {"ForceByClass with a listed class",
       [&] {
         // The class is already listed and has no earlier equal, so it is handed back as it is and
         // the count stays the same.
         TGlyphClass* c = font23;
         const int32_t count = classes.Count();
         EXPECT_TRUE(classes.ForceByClass(c));
         EXPECT_EQ(c, font23);
         EXPECT_EQ(classes.Count(), count);
       }},
      {"a later equal class", [&] { doc.AddClass(QStringLiteral("f23b"), {2, 3}); }},
      {"ForceByClass with a listed class equal to an earlier one",
       [&] {
         // The handle is switched to the earlier equal class and the result is false. Since the
         // later class is a member of the list, it must not be freed here, unlike an unlisted one.
         TGlyphClass* later = classes.Last();
         const int32_t count = classes.Count();
         EXPECT_FALSE(classes.ForceByClass(later));  // the later class stays listed and alive
         EXPECT_EQ(later, font23);
         EXPECT_EQ(classes.Count(), count);
       }},
      {"an earlier equal class",
       [&] {
         auto* c = new TGlyphClass(doc.Set.get(), TGlyphClassSource::gcsUser);
         c->AddGlyphByIDs({2, 3});
         classes.Insert(1, c);
       }},
      {"a glyph added makes a class equal to another", [&] { user->InsertGlyph(0, doc.Glyph(2)); }},
      {"the class differs again", [&] { user->DeleteGlyph(0); }},
      {"SetSource to single", [&] { user->SetSource(TGlyphClassSource::gcsSingle); }},
      {"SetSource from single", [&] { pair->SetSource(TGlyphClassSource::gcsUser); }},
      {"SetSource back", [&] { pair->SetSource(TGlyphClassSource::gcsSingle); }},
      {"a renamed class", [&] { font23->SetName(QStringLiteral("renamed")); }},
      {"renamed to a later class's name", [&] { user->SetName(QStringLiteral("none")); }},
      {"renamed to a name that differs in case only", [&] { font23->SetName(QStringLiteral("NONE")); }},
      {"the last class renamed to an earlier one's name", [&] { classes.Last()->SetName(QStringLiteral("u3")); }},
      {"an unnamed class added", [&] { doc.AddClass(QString(), {9}); }},
      {"and named after the first", [&] { classes.Last()->SetName(QStringLiteral("NONE")); }},
      {"a name taken from a single-glyph class",
       [&] {
         // The first class is the single-glyph class inserted earlier. Giving it a name must not
         // make that name findable, while the rename of the user class in the same step must be.
         TGlyphClass* single = classes.Items(0);
         ASSERT_TRUE(single->IsSingleClass());
         single->SetName(QStringLiteral("renamed"));
         user->SetName(QStringLiteral("u3"));
       }},
      {"DeleteGlyph", [&] { pair->DeleteGlyph(0); }},
      {"InsertGlyph", [&] { pair->InsertGlyph(0, doc.Glyph(8)); }},
      {"AddGlyph to an empty class", [&] { empty->AddGlyph(doc.Glyph(9)); }},
      {"ClearGlyphs", [&] { empty->ClearGlyphs(); }},
      {"AddByClass", [&] { font23->AddByClass(probes[7].get()); }},
      {"RemoveDupes", [&] { font23->RemoveDupes(); }},
      {"SortByGlyphId", [&] { font23->SortByGlyphId(); }},
      {"glyphs moved in the document", [&] { moveGlyph(1, 7); }},
      {"and back", [&] { moveGlyph(7, 1); }},
      {"SetItem", [&] {
         // Index 2 holds s1, until now the first single-glyph class of glyph 1. Once it is
         // replaced, the search for glyph 1 has to move on to s1b.
         auto* c = new TGlyphClass(doc.Set.get(), TGlyphClassSource::gcsSingle);
         c->AddGlyph(doc.Glyph(12));
         classes.SetItem(2, c);
       }},
      {"Extract, changed outside, put back",
       [&] {
         // Extract() hands the class over without freeing it. It changes its glyphs and source
         // while it belongs to no list, so it has to be filed afresh when it comes back.
         TGlyphClass* c = classes.Extract(classes.IndexOf(font23));
         c->AddGlyph(doc.Glyph(13));
         c->SetSource(TGlyphClassSource::gcsUser);
         classes.Insert(0, c);
       }},
      {"Extract, kept outside",
       [&] {
         // This is the one class of glyph 6, so after the extraction the search for that glyph
         // must find nothing.
         TGlyphClass* only = nullptr;  // the one class of its glyph
         ASSERT_TRUE(classes.FindByGlyph(doc.Glyph(6), only));
         outside.reset(classes.Extract(classes.IndexOf(only)));
       }},
      {"changed outside", [&] {
         // The source ends as it began, but the class is no longer listed: neither change may
         // bring it back into the index.
         outside->SetSource(TGlyphClassSource::gcsUser);
         outside->SetSource(TGlyphClassSource::gcsSingle);
       }},
      {"Exchange", [&] { classes.Exchange(0, 1); }},
      {"a glyph added after a reorder", [&] { font23->DeleteGlyph(font23->GlyphCount() - 1); }},
      {"Sort", [&] { classes.Sort([](const TGlyphClass* a, const TGlyphClass* b) { return a->Name() > b->Name(); }); }},
      {"Delete", [&] { classes.Delete(classes.Count() - 1); }},  // an unnamed class, sorted last
      {"Remove", [&] { classes.Remove(font23); }},
      {"Move", [&] { classes.Move(classes.Count() - 1, 0); }},
      {"AssignContentByRef",
       [&] {
         // The source class dies at the end of the step, so the target must refer to the
         // document's glyphs and keep no tie to this object.
         TGlyphClass source(doc.Set.get(), TGlyphClassSource::gcsSingle);
         source.AddGlyph(doc.Glyph(10));
         user->AssignContentByRef(&source);
       }},
      // Many classes of one content share one slot of the index and a side list.
      {"twelve equal classes",
       [&] {
         // The classes eq0 to eq11 all hold 11, 12. The next steps change or remove the first, a
         // middle and the last of them, because each sits elsewhere in the shared storage.
         for (int i = 0; i < 12; ++i) equals.push_back(doc.AddClass(QStringLiteral("eq%1").arg(i), {11, 12}));
       }},
      {"an equal class listed before them, filed after them",
       [&] {
         auto* c = new TGlyphClass(doc.Set.get(), TGlyphClassSource::gcsUser);
         c->AddGlyphByIDs({11, 12});
         classes.Insert(0, c);
         // It becomes entry 12 and the last of the vector, although it is listed first. The search
         // must go by list order and not by the order of filing.
         equals.push_back(c);
       }},
      {"the first filed of them changes", [&] { equals[0]->AddGlyph(doc.Glyph(13)); }},
      {"and is equal again", [&] { equals[0]->DeleteGlyph(2); }},
      {"one in the middle goes", [&] { classes.Remove(equals[5]); }},
      {"the one listed first goes", [&] { classes.Remove(equals.back()); }},
      {"the last filed goes", [&] { classes.Remove(equals[11]); }},
      {"CleanClasses", [&] { classes.CleanClasses(TGlyphClassCleanFlags{TGlyphClassCleanFlag::gcfSingleOnly}); }},
      {"Clear", [&] { classes.Clear(); }},
      {"ForceByGlyph after Clear", [&] { classes.ForceByGlyph(doc.Glyph(11)); }},
      {"ForceByGlyphIds after Clear", [&] {
         TGlyphClass* c = nullptr;
         EXPECT_TRUE(classes.ForceByGlyphIds({3, 2}, c));
       }},
  };
  for (const auto& [name, step] : steps) {
    step();
    // An ASSERT inside a step or a check returns only from that lambda. Without these tests the
    // loop would go on from a state that is already wrong.
    if (HasFatalFailure()) return;
    agrees(name);
    if (HasFatalFailure()) return;
  }
}

TEST(GlyphClassList, ForceByClassHandsBackAnEqualClass) {
  TLayoutDocument doc;
  TGlyphClass* user = doc.AddClass(QStringLiteral("u"), {1, 2});
  auto* same = new TGlyphClass(doc.Set.get(), TGlyphClassSource::gcsFont);
  same->AddGlyphByIDs({1, 2});
  TGlyphClass* handle = same;
  // The class passed in is not listed and equals a listed one, so the list frees it, points the
  // handle at the listed class and returns false. After the call the old pointer must not be used.
  EXPECT_FALSE(doc.Classes().ForceByClass(handle));  // `same` is freed (the sanitizer checks)
  EXPECT_EQ(handle, user);
  TGlyphClass* fresh = nullptr;
  // The same glyphs in another order make a different class, so 2, 1 is added beside 1, 2.
  EXPECT_TRUE(doc.Classes().ForceByGlyphIds({2, 1}, fresh));
  EXPECT_EQ(doc.Classes().Count(), 2);
  EXPECT_EQ(fresh->Source(), TGlyphClassSource::gcsFont);
  TGlyphClass* ignored = nullptr;
  // The bad id must be noticed before a class is added, so the count stays at 2.
  EXPECT_THROW(doc.Classes().ForceByGlyphIds({1, 99}, ignored), EInvalidGlyphId);
  EXPECT_EQ(doc.Classes().Count(), 2);
  EXPECT_EQ(doc.Classes().ForceByName(QStringLiteral("u")), user);
  // An unknown name creates an empty class with source gcsFont, where a known name just returns
  // the class that has it.
  TGlyphClass* made = doc.Classes().ForceByName(QStringLiteral("new"));
  EXPECT_TRUE(made->GetEmpty());
  EXPECT_EQ(made->Source(), TGlyphClassSource::gcsFont);
}

TEST(GlyphClassList, GeneratedNames) {
  TLayoutDocument doc(30);
  TGlyphClassList& classes = doc.Classes();
  // The class belongs to the test until it is added to the list. Classes that are only named and
  // not added are deleted by hand below.
  auto make = [&](std::initializer_list<int> ids) {
    auto* c = new TGlyphClass(doc.Set.get(), TGlyphClassSource::gcsAuto);
    for (int id : ids) c->AddGlyphByID(id);
    return c;
  };
  // Mark-attachment counters: M2B_B_1, then M2B_B_2.
  for (const char* expected : {"M2B_B_1", "M2B_B_2"}) {
    TGlyphClass* c = make({});
    // The two flags choose the prefix: both true gives M2B_B_, both false gives M2M_M_. The number
    // moves on to 2 because the first class was added to the list before the second one was named.
    classes.CreateUniqueM2XClassName(c, true, true);
    EXPECT_EQ(c->Name(), QString::fromLatin1(expected));
    classes.Add(c);
  }
  TGlyphClass* m2m = make({});
  classes.CreateUniqueM2XClassName(m2m, false, false);
  EXPECT_EQ(m2m->Name(), QStringLiteral("M2M_M_1"));
  delete m2m;

  // Context classes: a letter suffix from the first glyph's first code point.
  qmtest::Edit(doc.Font, [&] { doc.Font.AddCharacter('b', 2); });
  // The first name goes without a number, and the number starts at 1 when that name is taken:
  // CG__b, then CG__b1.
  for (const char* expected : {"CG__b", "CG__b1"}) {
    TGlyphClass* c = make({2, 3});
    classes.CreateUniqueContextClassName(c);
    EXPECT_EQ(c->Name(), QString::fromLatin1(expected));
    classes.Add(c);
  }
  // Now glyph 3 comes first, which has no code point, so there is no letter suffix and the number
  // is there from the start.
  for (const char* expected : {"CG_1", "CG_2"}) {
    TGlyphClass* c = make({3, 2});
    classes.CreateUniqueContextClassName(c);
    EXPECT_EQ(c->Name(), QString::fromLatin1(expected));
    classes.Add(c);
  }

  // Ten glyphs carrying the digits in order take the prefix FIGS.
  qmtest::Edit(doc.Font, [&] {
    for (int i = 0; i < 10; ++i) doc.Font.AddCharacter(0x30 + i, 10 + i);
  });
  TGlyphClass* figures = make({10, 11, 12, 13, 14, 15, 16, 17, 18, 19});
  classes.CreateUniqueAutoClassName(figures, QStringLiteral("KernClass"));
  EXPECT_EQ(figures->Name(), QStringLiteral("FIGS1"));
  classes.Add(figures);
  // Swapping the first two digits is enough to lose the FIGS prefix; the name then comes from the
  // base passed in.
  TGlyphClass* shuffled = make({11, 10, 12, 13, 14, 15, 16, 17, 18, 19});
  classes.CreateUniqueAutoClassName(shuffled, QStringLiteral("KernClass"));
  EXPECT_EQ(shuffled->Name(), QStringLiteral("KernClass1"));
  delete shuffled;

  // With a read-only font the name is RO, whatever base is given.
  doc.Font.SetIsReadOnly(true);
  TGlyphClass* ro = make({1});
  classes.CreateUniqueClassName(ro, QStringLiteral("X"));
  EXPECT_EQ(ro->Name(), QStringLiteral("RO"));
  delete ro;
}

// The generated number is the first free one, whatever freed or took names
// since the last one was made.
TEST(GlyphClassList, GeneratedNumbersTakeTheFirstFreeName) {
  TLayoutDocument doc(10);
  TGlyphClassList& classes = doc.Classes();
  int32_t counter = 0;
  // Counts up from the given number until no class other than a single-glyph one has the name.
  // This is the slow but plain answer the generated name is compared with.
  auto firstFree = [&](const QString& aBase, int32_t aFrom) {
    int32_t number = aFrom;
    while (FirstNamed(classes, aBase + QString::number(number), false)) ++number;
    return aBase + QString::number(number);
  };
  // Names a class either as a member of the list or before it is added, as the list can learn of
  // the new name in two ways. The expected name is worked out first, while the new class still has
  // none.
  auto kern = [&](bool aListedFirst) {
    auto* c = new TGlyphClass(doc.Set.get(), TGlyphClassSource::gcsFont);
    c->AddGlyphByID(1);
    c->AddGlyphByID(2);
    const QString expected = firstFree(QStringLiteral("KernClass"), 1);
    if (aListedFirst) classes.Add(c);
    classes.CreateUniqueAutoClassName(c, QStringLiteral("KernClass"));
    if (!aListedFirst) classes.Add(c);
    EXPECT_EQ(c->Name(), expected);
    return c;
  };
  // Unlike FirstNamed(), this also finds single-glyph classes, which a step needs after one has
  // changed its source.
  auto named = [&](const QString& aName) -> TGlyphClass* {
    for (TGlyphClass* c : classes)
      if (c->Name() == aName) return c;
    ADD_FAILURE() << "no class " << aName.toStdString();
    return nullptr;
  };
  // Leaves KernClass1 to KernClass4 in the list, half of them named before being added and half
  // after.
  for (int i = 0; i < 4; ++i) kern(i % 2 == 0);
  // Gaps are filled first. After the first round the names run to KernClass6; removing KernClass2
  // makes the next two KernClass2 and KernClass7. Turning KernClass1 into a single-glyph class
  // frees its name as well, so another class takes it. The step that turns it back therefore goes
  // by position, since two classes then share that name.
  const std::pair<const char*, std::function<void()>> steps[] = {
      {"nothing changed", [] {}},
      {"a class removed", [&] { classes.Remove(named(QStringLiteral("KernClass2"))); }},
      {"a class renamed away", [&] { named(QStringLiteral("KernClass3"))->SetName(QStringLiteral("other")); }},
      {"a later number taken by hand", [&] { doc.AddClass(QStringLiteral("KernClass6"), {3}); }},
      {"an earlier class renamed onto the next number",
       [&] { named(QStringLiteral("other"))->SetName(QStringLiteral("KernClass5")); }},
      {"a class turned single-glyph", [&] { named(QStringLiteral("KernClass1"))->SetSource(TGlyphClassSource::gcsSingle); }},
      {"and back", [&] { classes.First()->SetSource(TGlyphClassSource::gcsFont); }},
      {"classes freed from an index", [&] { classes.FreeClassesFrom(classes.Count() - 2); }},
      {"the list sorted", [&] {
         classes.Sort([](const TGlyphClass* a, const TGlyphClass* b) { return a->Name() > b->Name(); });
       }},
      {"a class named outside the list", [&] {
         auto* c = new TGlyphClass(doc.Set.get(), TGlyphClassSource::gcsUser);
         // The generated name is given to a class that is never listed and then deleted, so it
         // must not count as taken in the checks that follow.
         classes.CreateUniqueClassName(c, QStringLiteral("KernClass"));
         delete c;
       }},
      {"the list cleared", [&] { classes.Clear(); }},
  };
  for (const auto& [name, step] : steps) {
    SCOPED_TRACE(name);
    step();
    kern(true);
    kern(false);
    // A counter starts where it stopped, and passes over names taken since.
    auto* c = new TGlyphClass(doc.Set.get(), TGlyphClassSource::gcsAuto);
    // Unlike the KernClass numbers, this counter does not go back to fill gaps. After the list is
    // cleared, KernClass starts at 1 again, while M2B_B_ goes on with 9, where it stopped.
    const QString expected = firstFree(QStringLiteral("M2B_B_"), counter == 0 ? 1 : counter);
    classes.CreateUniqueM2XClassName(c, true, true);
    EXPECT_EQ(c->Name(), expected);
    // The prefix M2B_B_ is six characters long, so the number starts at position 6.
    counter = c->Name().mid(6).toInt();
    classes.Add(c);
  }
}

TEST(GlyphClassList, ForceUniqueCIIgnoresCaseWhenCounting) {
  TLayoutDocument doc;
  doc.AddClass(QStringLiteral("Caps"), {1});
  doc.AddClass(QStringLiteral("caps"), {2});
  doc.AddClass(QStringLiteral("CAPS"), {3});
  doc.AddClass(QStringLiteral("caps"), {4}, TGlyphClassSource::gcsSingle);
  // The first class keeps its name and the later ones get _1 and _2 added to their own spelling.
  // The single-glyph class is left as it is, although its name equals another one's.
  doc.Classes().ForceUniqueCI();
  EXPECT_EQ(Names(doc.Classes()),
            (QStringList{QStringLiteral("Caps"), QStringLiteral("caps_1"), QStringLiteral("CAPS_2"),
                         QStringLiteral("caps")}));
}

TEST(GlyphClassList, CleanClassesKeepsEverythingInUse) {
  TLayoutDocument doc;
  TGlyphClassList& classes = doc.Classes();
  TGlyphClass* used = doc.AddClass(QStringLiteral("used"), {1, 2});
  TGlyphClass* filter = doc.AddClass(QStringLiteral("filter"), {3});
  TGlyphClass* user = doc.AddClass(QStringLiteral("user"), {4, 5});
  TGlyphClass* parent = doc.AddClass(QStringLiteral("parent"), {6});
  TGlyphClass* sub = doc.AddClass(QStringLiteral("sub"), {7});
  TGlyphClass* gdef = doc.AddClass(QStringLiteral("gdef"), {8});
  TGlyphClass* lone = doc.AddClass(QStringLiteral("lone"), {9}, TGlyphClassSource::gcsSingle);
  // The classes are held in different ways: used and parent by a rule, filter by the lookup, sub
  // through its parent, and gdef by the filter classes of the set. Nothing refers to user or lone.
  parent->SubClasses().Add(sub);
  doc.Set->FilterClasses().Add(gdef);
  TTestLookup* lookup = doc.AddLookup(11, QStringLiteral("L"));
  lookup->AddSubTable();
  lookup->Sub(0)->Rules = {used, parent};
  lookup->SetFilterClass(filter);

  // With gcfSingleOnly the unused user class has to stay; just the unused single-glyph class goes.
  classes.CleanClasses({TGlyphClassCleanFlag::gcfSingleOnly, TGlyphClassCleanFlag::gcfEmpty});
  EXPECT_FALSE(classes.Contains(lone));
  EXPECT_TRUE(classes.Contains(user));

  // Without flags unused classes of other sources go too. The class sub survives only because
  // parent, which is in use, names it.
  classes.CleanClasses({});
  EXPECT_EQ(Names(classes), (QStringList{QStringLiteral("used"), QStringLiteral("filter"), QStringLiteral("parent"),
                                         QStringLiteral("sub"), QStringLiteral("gdef")}));
  // Once nothing uses them, the sub-class and the GDEF class go too, and no
  // list keeps them.
  parent->SubClasses().Clear();
  lookup->Sub(0)->Rules = {used};
  classes.CleanClasses({});
  EXPECT_EQ(Names(classes), (QStringList{QStringLiteral("used"), QStringLiteral("filter"), QStringLiteral("gdef")}));
  doc.Set->FilterClasses().Clear();
  // The clean-up above has freed this class, so the pointer is cleared to keep it from being used
  // again.
  parent = nullptr;
  classes.CleanClasses({});
  EXPECT_EQ(Names(classes), (QStringList{QStringLiteral("used"), QStringLiteral("filter")}));
  EXPECT_EQ(doc.Set->FilterClasses().Count(), 0);
}

TEST(GlyphClassList, DeletingMarkedClassesLeavesNoReferenceBehind) {
  TLayoutDocument doc;
  TGlyphClassList& classes = doc.Classes();
  // Both glyphs of this class are about to be deleted, so the class goes as a whole. The next one
  // loses glyph 1 and lives on with glyph 3.
  TGlyphClass* doomed = doc.AddClass(QStringLiteral("doomed"), {1, 2});
  TGlyphClass* shrinking = doc.AddClass(QStringLiteral("shrinking"), {1, 3});
  TGlyphClass* holder = doc.AddClass(QStringLiteral("holder"), {4});
  holder->SubClasses().Add(doomed);
  doc.Set->AttachClasses().Add(doomed);
  TTestLookup* lookup = doc.AddLookup(2, QStringLiteral("K"));
  lookup->SetFilterClass(doomed);
  {
    TLayoutDocument::TPendingDeletion pending(doc, {1, 2});
    // The flags have to be worked out while the glyphs are still pending, since the clean-up goes
    // by these marks.
    classes.CalculateClassDeletionFlags();
    classes.CleanClasses({TGlyphClassCleanFlag::gcfDeleteMarked});
  }
  EXPECT_EQ(Names(classes), (QStringList{QStringLiteral("shrinking"), QStringLiteral("holder")}));
  EXPECT_EQ(shrinking->GlyphCount(), 1);
  EXPECT_EQ(holder->SubClasses().Count(), 0);
  EXPECT_EQ(doc.Set->AttachClasses().Count(), 0);
  // The lookup must lose the pointer and the flag bit together: a set bit without a class would
  // announce a filter that isn't there.
  EXPECT_EQ(lookup->FilterClass(), nullptr);
  EXPECT_EQ(lookup->Flags() & lookupflag::UseMarkFilteringSet, 0);
}

TEST(GlyphClassList, UndoRestoresClassesOrderAndGlyphs) {
  TLayoutDocument doc;
  TGlyphClassList& classes = doc.Classes();
  // Deleting glyph 3 meets four situations: A is not touched, B loses its one glyph and goes, C
  // loses a middle glyph and D its first.
  doc.AddClass(QStringLiteral("A"), {1, 2});
  doc.AddClass(QStringLiteral("B"), {3});
  doc.AddClass(QStringLiteral("C"), {4, 3, 5});
  doc.AddClass(QStringLiteral("D"), {3, 6});
  TGlyphClassReferenceList refs(doc.Set.get());
  for (int i = 0; i < 4; ++i) refs.Add(classes.Items(i));
  TMemoryStream before;
  // Ids are renumbered by list order before each of the two saves, so that the byte comparison at
  // the end compares like with like.
  classes.RebuildIds();
  classes.SaveToProjectStream(before);

  TMemoryStream classUndo, refUndo;
  {
    TLayoutDocument::TPendingDeletion pending(doc, {3});
    classes.CalculateClassDeletionFlags();
    // Both undo streams are written before anything is removed, as they record positions in the
    // full lists. The references then drop the marked class first, while it still exists.
    classes.SaveToUndoStream(classUndo);
    refs.SaveToUndoStream(refUndo);
    refs.DeleteMarkedGlyphs();
    classes.CleanClasses({TGlyphClassCleanFlag::gcfDeleteMarked});
  }
  EXPECT_EQ(Names(classes), (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("D")}));
  EXPECT_EQ(Names(refs), (QStringList{QStringLiteral("A"), QStringLiteral("C"), QStringLiteral("D")}));
  EXPECT_EQ(classUndo.Position(), classUndo.Size());

  classUndo.SetPosition(0);
  // The classes come back before the references, because a reference is stored by class id and
  // needs the class in the list to point to.
  classes.LoadFromUndoStream(classUndo);
  for (TGlyphClass* c : classes) c->ClearFlags();
  refUndo.SetPosition(0);
  refs.LoadFromUndoStream(refUndo);
  TMemoryStream after;
  classes.RebuildIds();
  classes.SaveToProjectStream(after);
  EXPECT_EQ(Hex(after.Bytes()), Hex(before.Bytes()));
  EXPECT_EQ(Names(refs), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                      QStringLiteral("D")}));
  // B was freed and made anew, so the restored reference has to point to the new object and not
  // the old address.
  EXPECT_EQ(refs.Items(1), classes.Items(1));
}

TEST(GlyphClassList, ReferenceUndoPutsReferencesBack) {
  TLayoutDocument doc;
  TGlyphClass* a = doc.AddClass(QStringLiteral("A"), {1});
  TGlyphClass* b = doc.AddClass(QStringLiteral("B"), {2});
  TGlyphClass* c = doc.AddClass(QStringLiteral("C"), {3});
  TGlyphClass* d = doc.AddClass(QStringLiteral("D"), {4});
  // Gives A to D the ids 0 to 3, which the stream below uses to name them.
  doc.Classes().RebuildIds();
  TGlyphClassReferenceList refs(doc.Set.get());
  refs.Add(a);
  refs.Add(c);
  // The bytes are a count of 2 and two pairs of list position and class id. Putting B at 1 turns
  // A, C into A, B, C, and then D goes to position 3, which by now is the end of the list.
  TMemoryStream undo(Bytes({2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 0}));
  refs.LoadFromUndoStream(undo);
  EXPECT_EQ(refs.List(), (std::vector<TGlyphClass*>{a, b, c, d}));
}

TEST(GlyphClassList, DamagedUndoStreamsRaise) {
  TLayoutDocument doc;
  doc.AddClass(QStringLiteral("A"), {1});
  struct Case {
    QByteArray bytes;
    bool classList;
    const char* message;
  };
  // For the class list the bytes are a count, one action byte and an index; for references they
  // are a count, a position and a class id. The last case uses -2 and not -1, because -1 is the id
  // of class 0.
  const Case cases[] = {
      {Bytes({1, 0, 0, 0, 2, 5, 0, 0, 0}), true, "Undo/Redo data corrupted: Invalid class index 5"},
      {Bytes({1, 0, 0, 0, 2, 0xFF, 0xFF, 0xFF, 0xFF}), true, "Undo/Redo data corrupted: Invalid class index -1"},
      {Bytes({1, 0, 0, 0, 7, 0, 0, 0, 0}), true, "Undo/Redo data corrupted: Invalid class action 7"},
      {Bytes({1, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0}), false, "Undo/Redo stream error: Group index out of bounds (3)"},
      {Bytes({1, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0}), false, "Undo/Redo stream error: GroupId out of bounds (4)"},
      {Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}), false,
       "Undo/Redo stream error: GroupId out of bounds (-2)"},
  };
  for (const Case& c : cases) {
    TMemoryStream stream(c.bytes);
    // This list is new and empty for each case, so position 3 is out of bounds, and with one class
    // in the document so is id 4.
    TGlyphClassReferenceList refs(doc.Set.get());
    try {
      if (c.classList)
        doc.Classes().LoadFromUndoStream(stream);
      else
        refs.LoadFromUndoStream(stream);
      ADD_FAILURE() << c.message;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message(), QString::fromLatin1(c.message));
    }
  }
  // A count of 0x7FFFFFFF with no data behind it must end in a read error and leave the list as it
  // was.
  TMemoryStream huge(Bytes({0xFF, 0xFF, 0xFF, 0x7F}));
  EXPECT_THROW(doc.Classes().LoadFromUndoStream(huge), EReadError);
  EXPECT_EQ(doc.Classes().Count(), 1);
}

TEST(GlyphClassList, ProjectStreamWithForwardSubClassReferences) {
  TLayoutDocument doc;
  TGlyphClass* first = doc.AddClass(QStringLiteral("first"), {1});
  TGlyphClass* second = doc.AddClass(QStringLiteral("second"), {2, 3});
  // The first class names the second, which comes later in the stream, so the reader can only
  // resolve it once both exist. Class 0 is not stored as a list member and has to come back as the
  // target's own class 0.
  first->SubClasses().Add(second);
  first->SubClasses().Add(doc.Classes().Class0());
  doc.Classes().RebuildIds();
  TMemoryStream stream;
  doc.Classes().SaveToProjectStream(stream);

  TLayoutDocument copy;
  stream.SetPosition(0);
  copy.Classes().LoadFromProjectStream(stream, 12);
  EXPECT_EQ(stream.Position(), stream.Size());
  ASSERT_EQ(copy.Classes().Count(), 2);
  TGlyphClass* loaded = copy.Classes().Items(0);
  ASSERT_EQ(loaded->SubClasses().Count(), 2);
  EXPECT_EQ(loaded->SubClasses().Items(0), copy.Classes().Items(1));
  EXPECT_EQ(loaded->SubClasses().Items(1), copy.Classes().Class0());
  EXPECT_EQ(copy.Classes().Items(1)->Glyph(1), copy.Glyph(3));

  // Older streams: one-glyph classes of other sources become single classes.
  TLayoutDocument old;
  // Three classes for the older rule: one glyph with source gcsAuto, one glyph with source
  // gcsUser, and two glyphs with gcsAuto. Just the first is to change when it is read.
  TGlyphClass* auto1 = old.AddClass(QStringLiteral("a"), {1}, TGlyphClassSource::gcsAuto);
  old.AddClass(QStringLiteral("u"), {1}, TGlyphClassSource::gcsUser);
  old.AddClass(QStringLiteral("two"), {1, 2}, TGlyphClassSource::gcsAuto);
  (void)auto1;
  TMemoryStream oldStream;
  old.Classes().SaveToProjectStream(oldStream);
  oldStream.SetPosition(0);
  TLayoutDocument read;
  // The stream is read as version 4, while the reads above use 12; this number is what switches
  // the conversion on.
  read.Classes().LoadFromProjectStream(oldStream, 4);
  EXPECT_EQ(read.Classes().Items(0)->Source(), TGlyphClassSource::gcsSingle);
  EXPECT_EQ(read.Classes().Items(1)->Source(), TGlyphClassSource::gcsUser);
  EXPECT_EQ(read.Classes().Items(2)->Source(), TGlyphClassSource::gcsAuto);

  // A sub-class index outside the list is an error.
  TMemoryStream bad(Bytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0, 0, 0, 5, 0, 0, 0}));
  // The stream holds one unnamed class of source 3 without glyphs and with one sub-class, whose
  // index is 5. Index 0 is the highest there is.
  TLayoutDocument target;
  EXPECT_THROW(target.Classes().LoadFromProjectStream(bad, 12), EListError);
}

TEST(GlyphClassList, CopyMergeAndReferenced) {
  TLayoutDocument doc, other;
  doc.AddClass(QStringLiteral("A"), {1, 2});
  doc.AddClass(QStringLiteral("B"), {3});
  other.AddClass(QStringLiteral("B"), {5, 6}, TGlyphClassSource::gcsFont);
  other.AddClass(QStringLiteral("Z"), {7});
  // Merging goes by name: B takes over the glyphs and source of the incoming class and keeps its
  // place, Z stays, and A is added at the end with id 2. The glyphs are the target document's own.
  other.Classes().Merge(doc.Classes());
  EXPECT_EQ(Names(other.Classes()), (QStringList{QStringLiteral("B"), QStringLiteral("Z"), QStringLiteral("A")}));
  EXPECT_EQ(other.Classes().Items(0)->Glyph(0), other.Glyph(3));
  EXPECT_EQ(other.Classes().Items(0)->Source(), TGlyphClassSource::gcsUser);
  EXPECT_EQ(other.Classes().Items(2)->Id234(), 2);

  TLayoutDocument copy;
  copy.Classes().Assign(doc.Classes());
  EXPECT_EQ(Names(copy.Classes()), (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
  EXPECT_EQ(copy.Classes().Items(0)->Glyph(1), copy.Glyph(2));

  // The second argument makes a list that does not own its classes. It may therefore share those
  // of another list, whereas the owning list below must refuse AssignByRef(), or two lists would
  // free the same classes.
  TGlyphClassList view(doc.Set.get(), false);
  // The counters are reset first, so that just B, referenced on the next line, is taken over.
  doc.Classes().ClearReferences();
  doc.Classes().Items(1)->Reference();
  view.AssignReferenced(doc.Classes());
  EXPECT_EQ(Names(view), (QStringList{QStringLiteral("B")}));
  view.AssignByRef(doc.Classes());
  // Still two and not three: the B from the call before has been replaced.
  EXPECT_EQ(view.Count(), 2);
  EXPECT_THROW(copy.Classes().AssignByRef(doc.Classes()), Exception);
}

TEST(ClassReferences, QueriesOverTheSequence) {
  TLayoutDocument doc;
  TGlyphClass* ab = doc.AddClass(QStringLiteral("ab"), {1, 2});
  TGlyphClass* c = doc.AddClass(QStringLiteral("c"), {3});
  TGlyphClass* abAgain = doc.AddClass(QStringLiteral("ab2"), {1, 2});
  TGlyphClass* empty = doc.AddClass(QStringLiteral("e"), {});
  TGlyphClass* class0 = doc.Classes().Class0();
  TGlyphClassReferenceList rule(doc.Set.get());
  // The result is the position in the sequence. The class ab2 has the same glyphs as ab, so it is
  // taken as already present and position 0 comes back.
  EXPECT_EQ(rule.AddUnique(ab), 0);
  EXPECT_EQ(rule.AddUnique(c), 1);
  EXPECT_EQ(rule.AddUnique(abAgain), 0);
  rule.Add(class0);
  // The side's ClassDef: @ab and a class x no position of this rule names.
  TClassDefGlyphs classDef;
  classDef.Add(ab);
  classDef.Add(doc.AddClass(QStringLiteral("x"), {7}));

  EXPECT_TRUE(rule.ContainsGlyph(doc.Glyph(3)));
  EXPECT_FALSE(rule.ContainsGlyph(doc.Glyph(9)));
  // class0 holds every glyph the ClassDef lists in no class, whatever the
  // rule's other positions name: glyph 3 of @c is class 0 of this ClassDef.
  EXPECT_FALSE(rule.ClassContainsGlyph(2, classDef, doc.Glyph(1)));
  EXPECT_FALSE(rule.ClassContainsGlyph(2, classDef, doc.Glyph(7)));
  EXPECT_TRUE(rule.ClassContainsGlyph(2, classDef, doc.Glyph(9)));
  EXPECT_TRUE(rule.ClassContainsGlyph(2, classDef, doc.Glyph(3)));
  EXPECT_TRUE(rule.ClassContainsGlyph(0, classDef, doc.Glyph(2)));
  EXPECT_FALSE(rule.ClassContainsGlyph(1, classDef, doc.Glyph(7)));
  EXPECT_EQ(rule.FindClassByGlyph(doc.Glyph(3)), c);
  EXPECT_EQ(rule.FirstGlyphIndex(), 1);
  // The classes hold two and one glyphs, and class 0 adds nothing to the sum.
  EXPECT_EQ(rule.GetTotalGlyphCount(), 3);
  EXPECT_EQ(rule.Description(), QStringLiteral("@ab @c @class0"));
  EXPECT_EQ(rule.DescriptionRev(), QStringLiteral("@class0 @c @ab"));
  TGlyphClass flat(doc.Set.get(), TGlyphClassSource::gcsAuto);
  flat.AddGlyphByID(3);
  // The target already has glyph 3, which class c holds too; with three glyphs at the end, it is
  // not listed twice.
  rule.GetFlatClass(&flat, true);
  EXPECT_EQ(flat.GlyphCount(), 3);

  TGlyphClassReferenceList other(doc.Set.get());
  other.Add(abAgain);
  other.Add(c);
  other.Add(class0);
  // Sequences are compared by content, position by position, so ab2 stands in for ab. One more
  // class makes them differ even though it is empty.
  EXPECT_TRUE(rule.Matches(other));
  other.Add(empty);
  EXPECT_FALSE(rule.Matches(other));

  TGlyphClassReferenceList none(doc.Set.get());
  EXPECT_THROW(none.FirstGlyph(), EListError);
  TGlyphClassReferenceList withEmpty(doc.Set.get());
  withEmpty.Add(c);
  withEmpty.Add(empty);
  // The sort goes by the name of the first glyph, which an empty class can't supply, so it raises
  // an error.
  EXPECT_THROW(withEmpty.SortByGlyphName(), EListError);
}

TEST(ClassReferences, SortsAreStableAndTotal) {
  TLayoutDocument doc;
  TGlyphClass* two = doc.AddClass(QStringLiteral("two"), {1, 2});
  TGlyphClass* fiveA = doc.AddClass(QStringLiteral("fiveA"), {3, 4, 5, 6, 7});
  TGlyphClass* fiveB = doc.AddClass(QStringLiteral("fiveB"), {8, 9, 10, 11, 12});
  TGlyphClassReferenceList refs(doc.Set.get());
  refs.Add(fiveB);
  refs.Add(two);
  refs.Add(fiveA);
  refs.Sort4PairAdjustmentFormat2();
  // Neither size nor first glyph alone explains this order: fiveA, starting at glyph 3, comes
  // before two, starting at glyph 1, yet two comes before fiveB, which is as large as fiveA.
  EXPECT_EQ(refs.List(), (std::vector<TGlyphClass*>{fiveA, two, fiveB}));

  TGlyphClass* e1 = doc.AddClass(QStringLiteral("e1"), {});
  TGlyphClass* e2 = doc.AddClass(QStringLiteral("e2"), {});
  TGlyphClassReferenceList mixed(doc.Set.get());
  for (TGlyphClass* c : {fiveB, e1, two, e2, fiveA}) mixed.Add(c);
  mixed.Sort4PairAdjustmentFormat2();
  // Empty classes are accepted by this sort, and e1 and e2 stay in the order they were added.
  EXPECT_EQ(mixed.List(), (std::vector<TGlyphClass*>{fiveA, e1, e2, two, fiveB}));

  qmtest::Edit(doc.Font, [&] {
    doc.Glyph(8)->SetName(QStringLiteral("a"));
    doc.Glyph(1)->SetName(QStringLiteral("a"));
    doc.Glyph(3)->SetName(QStringLiteral("B"));
  });
  TGlyphClassReferenceList byName(doc.Set.get());
  for (TGlyphClass* c : {fiveB, two, fiveA}) byName.Add(c);
  byName.SortByGlyphName();
  // Names compare by character code, so B (66) comes before a (97). The tie on a is not left in
  // the order of adding: two, whose first glyph is 1, comes before fiveB, whose first glyph is 8.
  EXPECT_EQ(byName.List(), (std::vector<TGlyphClass*>{fiveA, two, fiveB}));
}

TEST(GlyphClassList, IndexesFollowEveryChange) {
  TLayoutDocument doc(10);
  TGlyphClassList& classes = doc.Classes();
  TGlyphClass* a = doc.AddClass(QStringLiteral("A"), {1});
  EXPECT_EQ(classes.GetClassByName(QStringLiteral("A")), a);
  // A look-up has just filed the class under A, so the rename must both drop the old name and
  // enter the new one.
  a->SetName(QStringLiteral("B"));
  EXPECT_EQ(classes.GetClassByName(QStringLiteral("A")), nullptr);
  EXPECT_EQ(classes.GetClassByNameCI(QStringLiteral("b")), a);
  a->SetSource(TGlyphClassSource::gcsSingle);
  // With the source gcsSingle the class drops out of name look-ups, although its name has not
  // changed.
  EXPECT_EQ(classes.GetClassByName(QStringLiteral("B")), nullptr);
  a->SetSource(TGlyphClassSource::gcsUser);
  classes.Remove(a);
  EXPECT_EQ(classes.GetClassByName(QStringLiteral("B")), nullptr);

  // The fast glyph-id index never hands out a class that left the list, and
  // finds single classes added from outside.
  classes.BeginFastGlyphId();
  TGlyphClass* g3 = classes.ForceByGlyphId(3);
  classes.Remove(g3);
  TGlyphClass* again = classes.ForceByGlyphId(3);
  // Asks whether the class is in the list instead of comparing it with the removed one, as a new
  // object may get the same address.
  EXPECT_TRUE(classes.Contains(again));
  auto* outside = new TGlyphClass(doc.Set.get(), TGlyphClassSource::gcsSingle);
  outside->AddGlyphByID(5);
  classes.Add(outside);
  EXPECT_EQ(classes.ForceByGlyphId(5), outside);
  classes.Clear();
  // The clearing freed the class added from outside, so fast mode has to make a new one, the only
  // class in the list.
  EXPECT_EQ(classes.ForceByGlyphId(5)->Glyph(0), doc.Glyph(5));
  EXPECT_EQ(classes.Count(), 1);
  classes.EndFastGlyphId();
}

TEST(GlyphClassList, DamagedProjectStreamsEndInAnErrorOrAList) {
  TLayoutDocument doc(12);
  TGlyphClass* a = doc.AddClass(QStringLiteral("alpha"), {1, 2, 3});
  doc.AddClass(QStringLiteral("b"), {4}, TGlyphClassSource::gcsSingle);
  TGlyphClass* c = doc.AddClass(QStringLiteral("gamma"), {5, 11});
  // A link to another class and one to class 0 give the damaged bytes some sub-class ids to hit.
  a->SubClasses().Add(c);
  c->SubClasses().Add(doc.Classes().Class0());
  doc.Classes().RebuildIds();
  TMemoryStream source;
  doc.Classes().SaveToProjectStream(source);
  const QByteArray good = source.Bytes();
  // The seed is fixed, so each run damages the same bytes and a failure can be repeated.
  std::mt19937 random(211);
  for (int round = 0; round < 3000; ++round) {
    QByteArray bytes = good;
    // Each fourth round cuts the stream to a random length from nothing to full size. After that
    // one to three bytes are overwritten, unless nothing is left, when the remainder below would
    // divide by zero.
    if (round % 4 == 0) bytes.truncate(int(random() % (bytes.size() + 1)));
    for (int flips = int(random() % 3); flips >= 0; --flips)
      if (!bytes.isEmpty()) bytes[int(random() % bytes.size())] = char(random());
    TLayoutDocument target(12);
    TMemoryStream stream(bytes);
    try {
      target.Classes().LoadFromProjectStream(stream, 12);
      // A damaged stream may still be readable. What is loaded must then hold only glyphs of the
      // target font, each found at its own index; otherwise an Exception is the accepted outcome.
      for (const TGlyphClass* loaded : target.Classes())
        for (const TGlyphCore* g : loaded->Glyphs()) EXPECT_EQ(target.Font.Items(g->GlyphIndex()), g);
    } catch (const Exception&) {
    }
  }
}

// The index keeps how it filed each class in the class, and the classes
// changed since in a list of its own: a class changed, then freed or taken
// out in any way, must leave that list, or the next look-up reads a freed
// class (AddressSanitizer) or files a class that is gone.
TEST(GlyphClassList, ClassesChangedThenFreedLeaveTheIndex) {
  // Each entry makes the class leave the list and be freed. After Extract() the caller owns the
  // class, so that entry deletes it itself; the other ways leave the freeing to the list.
  const std::pair<const char*, std::function<void(TGlyphClassList&, TGlyphClass*)>> ways[] = {
      {"Remove", [](TGlyphClassList& aList, TGlyphClass* aClass) { aList.Remove(aClass); }},
      {"Extract, then freed", [](TGlyphClassList& aList, TGlyphClass* aClass) {
         delete aList.Extract(aList.IndexOf(aClass));
       }},
      {"SetItem", [](TGlyphClassList& aList, TGlyphClass* aClass) {
         auto* other = new TGlyphClass(aList.FeatureSet(), TGlyphClassSource::gcsUser);
         other->SetName(QStringLiteral("other"));
         aList.SetItem(aList.IndexOf(aClass), other);
       }},
      {"FreeClassesFrom", [](TGlyphClassList& aList, TGlyphClass* aClass) {
         aList.FreeClassesFrom(aList.IndexOf(aClass));
       }},
      {"RemoveUnreferenced", [](TGlyphClassList& aList, TGlyphClass* aClass) {
         // With the counters reset the class counts as unreferenced, which is what lets the next
         // call remove it.
         aList.ClearReferences();
         aList.RemoveUnreferenced(aClass);
       }},
      {"Clear", [](TGlyphClassList& aList, TGlyphClass*) { aList.Clear(); }},
  };
  for (const auto& [name, free] : ways) {
    SCOPED_TRACE(name);
    TLayoutDocument doc(12);
    TGlyphClassList& classes = doc.Classes();
    TGlyphClass* kept = doc.AddClass(QStringLiteral("kept"), {1, 2});
    TGlyphClass* single = classes.ForceByGlyphId(5);
    TGlyphClass* doomed = doc.AddClass(QStringLiteral("doomed"), {3, 4});  // last, for FreeClassesFrom
    TGlyphClass* found = nullptr;
    // This look-up is needed to build the index: without it the changes below would not touch
    // anything already filed.
    ASSERT_EQ(classes.GetClassByName(QStringLiteral("doomed")), doomed);  // filed
    // Changed after they were filed: their entries wait for the next look-up.
    doomed->AddGlyphByID(6);
    doomed->SetName(QStringLiteral("renamed"));
    kept->SetName(QStringLiteral("kept2"));
    // Moves the single-glyph class from glyph 5 to glyph 7, by way of having no glyph at all.
    single->ClearGlyphs();
    single->AddGlyphByID(7);
    free(classes, doomed);
    // Only the entry that clears the list empties it. The other classes are then freed too, so the
    // pointers to them may no longer be followed.
    const bool cleared = classes.Count() == 0;
    EXPECT_EQ(classes.GetClassByName(QStringLiteral("renamed")), nullptr);
    EXPECT_EQ(classes.GetClassByName(QStringLiteral("doomed")), nullptr);
    EXPECT_EQ(classes.GetClassByName(QStringLiteral("kept2")), cleared ? nullptr : kept);
    EXPECT_EQ(classes.GetClassByName(QStringLiteral("kept")), nullptr);
    EXPECT_EQ(classes.FindByGlyph(doc.Glyph(7), found), !cleared);
    EXPECT_FALSE(classes.FindByGlyph(doc.Glyph(5), found));
    TGlyphClass probe(doc.Set.get(), TGlyphClassSource::gcsUser);
    // Glyphs 3, 4 and 6 are what the removed class held last, and no other class here has that
    // content, so a hit could only come from a leftover entry.
    for (int id : {3, 4, 6}) probe.AddGlyphByID(id);
    EXPECT_FALSE(classes.FindByClass(&probe, found));
  }
}
