/*
 * Loads vendor lists from in-memory text or direct additions and looks entries up by their
 * four-character ids. Text goes through a stream into the list, where entries that are already
 * built in keep their own names. The tests then read back names, positions and the count.
 */
#include <gtest/gtest.h>

#include "fontdata/fontvendors.h"
#include "foundation/classes.streams.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

TFontVendors LoadVendors(const QByteArray& aText) {
  TFontVendors list;
  TMemoryStream stream(aText);
  list.LoadFromStream(stream);
  return list;
}

}  // namespace

TEST(FontVendors, LinesGiveIdsAndNames) {
  const TFontVendors list = LoadVendors(
      "\xEF\xBB\xBF; comment\n"
      "QQQQ Type &amp; Form\n"
      "ADBE Adobe\n"
      "(K)  KOMETA\n"
      "TAB\tWith tab\n"
      "XYZW\n"
      "PFED Not the built-in name\n");
  EXPECT_EQ(list.GetVendor(QStringLiteral("ADBE")), QStringLiteral("Adobe"));
  EXPECT_EQ(list.GetVendor(QStringLiteral("(K) ")), QStringLiteral("KOMETA"));
  EXPECT_EQ(list.GetVendor(QStringLiteral("QQQQ")), QStringLiteral("Type & Form"));
  EXPECT_EQ(list.GetVendor(QStringLiteral("TAB ")), QStringLiteral("With tab"));
  EXPECT_EQ(list.IndexOf(QStringLiteral("XYZW")), -1);
  EXPECT_EQ(list.IndexOf(QStringLiteral("; co")), -1);
  // PFED occurs in the text as well, but the built-in name is kept.
  EXPECT_EQ(list.GetVendor(QStringLiteral("PFED")), QStringLiteral("FontForge / Made with  FontForge"));
  // Lookup is case-sensitive: ADBE is present, yet adbe gives an empty string.
  EXPECT_EQ(list.GetVendor(QStringLiteral("adbe")), QString());
  EXPECT_EQ(list.GetVendor(QStringLiteral("BV  ")), QStringLiteral("Brightvale / Made with Quillmark"));
  // QQQQ, ADBE, (K) and TAB add four entries. XYZW has no name and is dropped, and PFED already
  // belongs to the other eight.
  EXPECT_EQ(list.Count(), 4 + 8);
}

TEST(FontVendors, ListIsSortedByIdAndNamesAreCut) {
  const TFontVendors list = LoadVendors("ZZZZ Last\naaaa First\nMMMM " + QByteArray(300, 'n') + "\n");
  for (int i = 1; i < list.Count(); ++i)
    EXPECT_LT(list.Get(i - 1).Id.compare(list.Get(i).Id, Qt::CaseInsensitive), 0);
  EXPECT_EQ(list.GetVendor(QStringLiteral("MMMM")).size(), 255);
  for (int i = 0; i < list.Count(); ++i) EXPECT_EQ(list.Get(i).Id.size(), 4);
  EXPECT_THROW(list.Get(list.Count()), EListError);
}

TEST(FontVendors, AddVendorPadsAndReplaces) {
  TFontVendors list;
  list.AddVendor(QStringLiteral("  "), QStringLiteral("blank"));
  EXPECT_EQ(list.Count(), 0);
  list.AddVendor(QStringLiteral("AB"), QStringLiteral("one"));
  list.AddVendor(QStringLiteral("AB  "), QStringLiteral("two"));
  // Ids are cut to four characters, so this is stored as ABCD. With both forms of AB sharing one
  // entry, two remain.
  list.AddVendor(QStringLiteral("ABCDEF"), QStringLiteral("cut"));
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetVendor(QStringLiteral("AB  ")), QStringLiteral("two"));
  EXPECT_EQ(list.GetVendor(QStringLiteral("ABCD")), QStringLiteral("cut"));
}

TEST(FontVendors, MissingFileRaises) {
  TFontVendors list;
  EXPECT_ANY_THROW(list.LoadFromFile(QStringLiteral("/nonexistent/vendor.dat")));
}
