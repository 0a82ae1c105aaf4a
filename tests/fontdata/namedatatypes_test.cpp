/*
 * Covers the two lists of localized names, the font info list and the warning collector. The name
 * lists differ in their key: TSingleNameList goes by language alone and tolerates duplicates,
 * while TNameInfoList goes by language and name id together. Stream tests fix the exact bytes, so
 * a change in layout shows up as a failure here and not as unreadable saved data.
 */
#include <gtest/gtest.h>

#include "fontdata/fontdata.streams.h"
#include "fontdata/generalfontinfo.h"
#include "fontdata/namedatatypes.h"
#include "fontdata/unitwarningcollector.h"
#include "foundation/lists.integerlist.h"
#include "support/testsupport.h"

using namespace qm;
using qmtest::Bytes;
using qmtest::Hex;

TEST(SingleNameList, DefaultNameAndDuplicates) {
  TSingleNameList list;
  EXPECT_EQ(list.DefaultName(), "");
  EXPECT_FALSE(list.ContainsDefault());
  // Language 1033 is the default. Setting its name twice overwrites the entry, so the count stays
  // at one.
  list.SetDefaultName("One");
  list.SetDefaultName("Two");
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.DefaultName(), "Two");

  // AddName appends even when the language is already there, while ForceName rewrites the first
  // match and leaves later ones alone. DeleteName removes every match, taking the count from 3 to
  // 1.
  list.AddName(1031, "a");
  list.AddName(1031, "b");
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list.NonDefaultCount(), 2);
  list.ForceName(1031, "c");
  EXPECT_EQ(list.Get(1)->Value, "c");
  EXPECT_EQ(list.Get(2)->Value, "b");
  TIntegerList languages;
  list.CollectLanguages(languages);
  // Each language is listed once, in order of first appearance, although 1031 has two entries.
  EXPECT_EQ(languages.ToCommaSeparated(), "1033,1031");
  list.DeleteName(1031);
  EXPECT_EQ(list.Count(), 1);

  list.AddName(1036, "");
  list.ClearEmpty();
  EXPECT_EQ(list.Count(), 1);
  list.AddName(1036, "fr");
  list.ClearNonDefault();
  EXPECT_EQ(list.Count(), 1);
  EXPECT_TRUE(list.Get(0)->IsDefault());
  EXPECT_THROW(list.Get(5), EListError);
}

TEST(SingleNameList, SameSortsBothAndIsCaseSensitive) {
  TSingleNameList a;
  a.AddName(1031, "Fett");
  a.AddName(1033, "Bold");
  TSingleNameList b;
  b.AddName(1033, "Bold");
  b.AddName(1031, "Fett");
  // Comparing has a side effect: both lists end up sorted by language. Code holding an index into
  // either list must not rely on it after this call.
  EXPECT_TRUE(a.Same(b));
  EXPECT_EQ(a.Get(0)->Language, 1031);
  EXPECT_EQ(b.Get(0)->Language, 1031);
  b.ForceName(1031, "fett");
  EXPECT_FALSE(a.Same(b));
}

TEST(SingleNameList, StreamForms) {
  TSingleNameList empty;
  TMemoryStream s;
  empty.SaveToStream(s);
  EXPECT_EQ(s.Bytes(), Bytes({0, 0, 0, 0}));
  s.SetPosition(0);
  TSingleNameList loaded;
  // Gives the target an entry beforehand, so the empty stream must replace the content rather than
  // add to it.
  loaded.AddName(1, "x");
  loaded.LoadFromStream(s);
  EXPECT_EQ(loaded.Count(), 0);

  TSingleNameList names;
  names.AddName(1033, "Ab");
  names.AddName(1031, "");
  TMemoryStream t;
  names.SaveToStream(t);
  // Little-endian throughout: a 32-bit count, then for each entry the language (09 04 is 1033),
  // the text length in characters and the UTF-16 text. The empty name is still written, with
  // length 0.
  EXPECT_EQ(Hex(t.Bytes()), "02 00 00 00 09 04 00 00 02 00 00 00 41 00 62 00 07 04 00 00 00 00 00 00");
  t.SetPosition(0);
  TSingleNameList back;
  back.LoadFromStream(t);
  EXPECT_TRUE(back.Same(names));

  // The pre-release form carries a 32-bit value per entry that is skipped.
  const QByteArray older = Bytes({1, 0, 0, 0, 0x07, 0x04, 0, 0, 0xDE, 0xAD, 0xBE, 0xEF, 2, 0, 0, 0, 'H', 0, 'i', 0});
  TMemoryStream o(older);
  TSingleNameList fromOlder;
  // The flag selects the older layout. Without it, the four extra bytes would be taken as the text
  // length.
  fromOlder.LoadFromStream(o, true);
  ASSERT_EQ(fromOlder.Count(), 1);
  EXPECT_EQ(fromOlder.Get(0)->Language, 1031);
  EXPECT_EQ(fromOlder.Get(0)->Value, "Hi");

  // A count the stream cannot hold fails before anything is allocated.
  TMemoryStream bad(Bytes({0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3}));
  EXPECT_THROW(back.LoadFromStream(bad), EReadError);
}

TEST(NameInfoList, PairsAndAssign) {
  TNameInfoList list;
  // Adding an existing pair replaces its text here, unlike TSingleNameList, where a second entry
  // appears.
  list.AddName(1033, 1, "first");
  list.AddName(1033, 1, "second");
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.DefaultName(1), "second");
  list.ForceName(1031, 1, "de");
  list.SetDefaultName(2, "two");
  EXPECT_TRUE(list.Exists(1031, 1));
  EXPECT_EQ(list.DefaultName(3), "");

  // A stream may hold duplicate pairs; Assign collapses them, the last text winning.
  TNameInfoList dup;
  TMemoryStream s(Bytes({2, 0, 0, 0, 0x09, 0x04, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 'A', 0, 0x09, 0x04, 0, 0, 1, 0, 0, 0,
                         1, 0, 0, 0, 'B', 0}));
  // Loading keeps the records as stored, so both copies of the pair (1033, 1) survive until Assign
  // adds them one by one.
  dup.LoadFromStream(s);
  EXPECT_EQ(dup.Count(), 2);
  TNameInfoList assigned;
  assigned.Assign(dup);
  ASSERT_EQ(assigned.Count(), 1);
  EXPECT_EQ(assigned.DefaultName(1), "B");

  TSingleNameList single;
  single.AddName(1033, "default");
  single.AddName(1036, "fr");
  // Copies the names under name id 9 but leaves out the 1033 entry.
  list.AddNonDefault(single, 9);
  EXPECT_TRUE(list.Exists(1036, 9));
  EXPECT_FALSE(list.Exists(1033, 9));

  list.AddName(1036, 9, "again");
  list.DeleteByLanguageName(1036, 9);
  EXPECT_FALSE(list.Exists(1036, 9));

  // Sorts by name id, then by language. The three remaining pairs become (1031, 1), (1033, 1),
  // (1033, 2).
  list.SortByNameId();
  EXPECT_EQ(list.Get(0)->NameID, 1);
  EXPECT_EQ(list.Get(0)->LanguageID, 1031);
  EXPECT_EQ(list.Get(2)->NameID, 2);

  TMemoryStream out;
  list.SaveToStream(out);
  out.SetPosition(0);
  TNameInfoList back;
  back.LoadFromStream(out);
  ASSERT_EQ(back.Count(), list.Count());
  for (int i = 0; i < back.Count(); ++i) EXPECT_EQ(back.Get(i)->NameString, list.Get(i)->NameString);
}

// The unmarked tag changes its meaning: it gains "Localized", while "Not Localized" loses its
// suffix. A freshly produced "<Font Family>" must therefore not be converted a second time to
// "<Font Family Localized>". Matching ignores case, and other text is left alone.
TEST(NameInfoList, UpdateTagsToV5) {
  struct Case {
    const char* before;
    const char* after;
  };
  const Case cases[] = {
      {"<font family> <Font Subfamily Not Localized>", "<Font Family Localized> <Font Subfamily>"},
      {"<Font Family Not Localized>", "<Font Family>"},
      {"<Font Subfamily>", "<Font Subfamily Localized>"},
      {"<FONT SUBFAMILY> and <Font Family>", "<Font Subfamily Localized> and <Font Family Localized>"},
      {"plain", "plain"},
  };
  for (const Case& c : cases) {
    TNameInfoList list;
    list.AddName(1033, 256, c.before);
    list.UpdateTagsToV5();
    EXPECT_EQ(list.DefaultName(256), c.after) << c.before;
  }
}

TEST(GeneralFontInfo, TrimmingSettersAndDuplicates) {
  TGeneralFontInfoItem item;
  item.SetFullFontName("  Full \t");
  item.SetFontFamilyName("  Family ");
  EXPECT_EQ(item.FullFontName(), "Full");
  // The family setter keeps surrounding blanks; the full name setter strips them, tabs included.
  EXPECT_EQ(item.FontFamilyName(), "  Family ");

  TGeneralFontInfoList list;
  const struct {
    const char* family;
    uint16_t weight;
    uint8_t italic;
  } items[] = {{"Family A", 400, 0}, {"Family A", 700, 0}, {"Family A", 400, 0}, {"Family A", 400, 1}};
  for (const auto& i : items) {
    TGeneralFontInfoItem* added = list.Add();
    added->SetFontFamilyName(i.family);
    added->Weight = i.weight;
    added->Italic = i.italic;
  }
  // The third item repeats the first in family, weight and italic. The earlier one stays and the
  // order holds, so weight 700 remains at index 1 and the italic moves up to 2.
  list.RemoveFNTDuplicates();
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.GetGeneralFontInfo(1)->Weight, 700);
  EXPECT_EQ(list.GetGeneralFontInfo(2)->Italic, 1);
}

TEST(WarningCollector, KeepsNothingButTellsItsListener) {
  QStringList heard;
  auto previous = TWarningCollector::SetListener([&](const QString& m) { heard.append(m); });
  TWarningCollector::AddFmt("%s at %d", {"bad", 12});
  TWarningCollector::Add("plain");
  TWarningCollector::AddFmt("%d", {"not a number"});  // never raises
  // The lambda refers to a local list, so the previous listener has to be put back before the test
  // ends. The mismatched format above still reached the listener, which makes three messages.
  TWarningCollector::SetListener(previous);
  EXPECT_TRUE(TWarningCollector::Warnings().isEmpty());
  ASSERT_EQ(heard.size(), 3);
  EXPECT_EQ(heard[0], "bad at 12");
  TWarningCollector::Add("unheard");
  EXPECT_EQ(heard.size(), 3);
}
