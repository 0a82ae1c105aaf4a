/*
 * Checks single anchors, lists of them and anchor classes in memory, without a font. An anchor
 * carries a NULL state beside its coordinates, and its flags decide whether moves and
 * transformations reach it. In a list the index identifies an anchor, so gaps are filled with NULL
 * slots and inherited entries are blanked, not taken out. The stream tests check how many bytes a
 * form takes as well as the values read.
 */
#include <gtest/gtest.h>

#include "fontdata/fontdata.streams.h"
#include "outline/otlf.common.anchors.h"

using namespace qm;
using qmtest::Bytes;
using qmtest::Hex;

namespace {

TOTGPOSAnchor Anchor(int x, int y, bool isNull = false) {
  TOTGPOSAnchor a;
  a.XCoord = int16_t(x);
  a.YCoord = int16_t(y);
  a.IsNULL = isNull;
  return a;
}

}  // namespace

// The NULL state decides first: two NULL anchors match whatever coordinates they still hold.
TEST(Anchor, MatchesComparesNullStateThenCoordinates) {
  EXPECT_TRUE(Anchor(1, 2, true).Matches(Anchor(7, 8, true)));
  EXPECT_FALSE(Anchor(1, 2, true).Matches(Anchor(1, 2)));
  EXPECT_FALSE(Anchor(1, 2).Matches(Anchor(1, 2, true)));
  EXPECT_TRUE(Anchor(1, 2).Matches(Anchor(1, 2)));
  EXPECT_FALSE(Anchor(1, 2).Matches(Anchor(1, 3)));
  EXPECT_FALSE(TOTGPOSAnchor::IsValid(nullptr));
  TOTGPOSAnchor copy;
  copy.Lock(true);
  copy.Assign(Anchor(5, 6, true));
  EXPECT_TRUE(copy.IsNULL);
  EXPECT_TRUE(copy.Locked());  // flags are not copied
}

TEST(Anchor, BinaryTableForms) {
  struct Case {
    QByteArray bytes;
    int consumed;
  };
  // Format, X and Y are big-endian 16-bit words, so 0xFF, 0xFE is -2. Format 2 adds a point index,
  // hence 8 bytes. The bytes beyond the consumed count show that the reader stops there.
  const Case cases[] = {
      {Bytes({0, 1, 0, 10, 0xFF, 0xFE, 0xAA, 0xBB}), 6},
      {Bytes({0, 2, 0, 10, 0xFF, 0xFE, 0, 3, 0xAA}), 8},
      // The device offsets of format 3 are left for the caller.
      {Bytes({0, 3, 0, 10, 0xFF, 0xFE, 0, 8, 0, 0}), 6},
  };
  for (const Case& c : cases) {
    TMemoryStream stream(c.bytes);
    TOTGPOSAnchor anchor;
    anchor.LoadFromStreamInternal(stream);
    EXPECT_EQ(stream.Position(), c.consumed);
    EXPECT_EQ(anchor.XCoord, 10);
    EXPECT_EQ(anchor.YCoord, -2);
  }
  TMemoryStream out;
  Anchor(10, -2).SaveToStream(out);
  EXPECT_EQ(Hex(out.Bytes()), Hex(Bytes({0, 1, 0, 10, 0xFF, 0xFE})));
  // Holds the format and half of X, so the read has to throw.
  TMemoryStream truncated(Bytes({0, 1, 0}));
  TOTGPOSAnchor anchor;
  EXPECT_THROW(anchor.LoadFromStreamInternal(truncated), EReadError);
}

TEST(Anchor, ProjectFormsRoundHalvesToEven) {
  TMemoryStream stream;
  WriteBoolean(stream, false);
  WriteSingle(stream, 12.5f);
  WriteSingle(stream, 13.5f);
  WriteBoolean(stream, true);
  WriteSingle(stream, -0.5f);
  WriteSingle(stream, 1e9f);
  stream.SetPosition(0);
  TOTGPOSAnchor a, b;
  a.LoadFromStreamQM14(stream);
  b.LoadFromStreamQM14(stream);
  // 12.5 goes to 12 and 13.5 to 14, the even neighbours; rounding halves up would give 13 and 14.
  EXPECT_EQ(a.XCoord, 12);
  EXPECT_EQ(a.YCoord, 14);
  EXPECT_FALSE(a.IsNULL);
  EXPECT_TRUE(b.IsNULL);
  EXPECT_EQ(b.XCoord, 0);
  EXPECT_EQ(b.YCoord, 32767);  // out of range saturates instead of wrapping

  TMemoryStream out;
  Anchor(-3, 7).SaveToStreamQM14(out);
  // One byte for the NULL state and four for each of the two singles.
  EXPECT_EQ(out.Size(), 9);
  out.SetPosition(0);
  TOTGPOSAnchor back;
  back.LoadFromStreamQM14(out);
  EXPECT_TRUE(back.Matches(Anchor(-3, 7)));

  // One byte for the NULL state, then a format 1 table with 4 and 5. The coordinates are read even
  // though the anchor is NULL.
  TMemoryStream older(Bytes({1, 0, 1, 0, 4, 0, 5}));
  TOTGPOSAnchor old;
  old.LoadFromStreamProject(older);
  EXPECT_TRUE(old.IsNULL);
  EXPECT_EQ(old.XCoord, 4);
}

TEST(Anchor, MovingAndTransformingRespectLocks) {
  TOTGPOSAnchor a = Anchor(10, 10);
  // Halves end on the even side here too: 10 + 0.5 gives 10, 10 + 1.5 gives 12.
  a.Move(0.5, 1.5);
  EXPECT_EQ(a.XCoord, 10);
  EXPECT_EQ(a.YCoord, 12);
  a.Lock(true);
  a.Move(100, 100);
  EXPECT_EQ(a.XCoord, 10);
  a.Lock(false);
  TCM shift = MatrixIdentity();
  shift[2] = 5;   // m13
  shift[5] = -5;  // m23
  a.TransMatrix(shift, true);  // not attached automatically: unchanged
  EXPECT_EQ(a.XCoord, 10);
  a.AutoAttached();
  // With true as its second argument the call moves the anchor only now that AutoAttached has
  // marked it: X by 5, Y by -5.
  a.TransMatrix(shift, true);
  EXPECT_EQ(a.XCoord, 15);
  EXPECT_EQ(a.YCoord, 7);
  // Diff is this anchor minus the other: 15 - 20 and 7 - 20.
  EXPECT_EQ(a.Diff(Anchor(20, 20)), (TPoint{-5, -13}));
  EXPECT_TRUE(a.SameCoord(15, 7));
}

TEST(Anchor, ClearInternalFlagsKeepsOnlyTheInheritance) {
  TOTGPOSAnchor a;
  a.Lock(true);
  a.AutoAttached();
  a.UsedByOther();
  // The first call keeps the automatic attachment as afWasInherited and drops the lock and the use
  // mark; the second clears what is left.
  a.ClearInternalFlags();
  EXPECT_EQ(a.Flags(), TAnchorFlags{TAnchorFlag::afWasInherited});
  a.ClearInternalFlags();
  EXPECT_EQ(a.Flags(), TAnchorFlags{});
}

TEST(AnchorList, ForceCompactAndValidity) {
  TOTGPOSAnchorList list;
  // Slots 0 to 2 are created as NULL so that the new anchor really has index 3.
  TOTGPOSAnchor* forced = list.ForceAnchor(3);
  ASSERT_EQ(list.Count(), 4);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(list.Item(i)->IsNULL);
  EXPECT_FALSE(forced->IsNULL);
  EXPECT_TRUE(forced->SameCoord(0, 0));
  TOTGPOSAnchor* entry = nullptr;
  EXPECT_FALSE(list.ValidAnchor(1, entry));
  EXPECT_EQ(entry, list.Item(1));  // handed out though NULL
  EXPECT_FALSE(list.ValidAnchor(9, entry));
  EXPECT_EQ(entry, nullptr);
  EXPECT_EQ(list.FindAnchor(4), nullptr);
  list.DeleteAnchor(3);
  list.DeleteAnchor(17);
  // Compact cuts NULL slots off the end only. One in front of a valid anchor stays, since removing
  // it would renumber that anchor.
  list.Compact();
  EXPECT_EQ(list.Count(), 0);

  TOTGPOSAnchorList kept;
  kept.ForceAnchor(1);
  kept.Compact();  // [NULL, valid] stays
  EXPECT_EQ(kept.Count(), 2);
  EXPECT_TRUE(kept.ContainsExistingAnchors());
  TOTGPOSAnchorList front;
  front.ForceAnchor(0);
  front.Add()->IsNULL = true;
  front.Add()->IsNULL = true;
  front.Compact();
  EXPECT_EQ(front.Count(), 1);
}

TEST(AnchorList, ReferencesInheritanceAndCopies) {
  TOTGPOSAnchorList list;
  list.ForceAnchor(1)->AutoAttached();
  list.ReferenceAnchor(1);
  list.ReferenceAnchor(1);
  list.ReferenceAnchor(0);  // NULL: not counted
  list.ReferenceAnchor(7);
  EXPECT_EQ(list.Item(1)->RefCount(), 2);
  EXPECT_EQ(list.Item(0)->RefCount(), 0);
  // Has to come before RemoveInheritedAnchors, which goes by the inheritance this call leaves
  // behind. The slot then turns NULL but stays, so the count is still 2.
  list.ClearInternalFlags();
  list.RemoveInheritedAnchors();
  EXPECT_EQ(list.Count(), 2);
  EXPECT_TRUE(list.Item(1)->IsNULL);

  TOTGPOSAnchorList source;
  *source.ForceAnchor(0) = Anchor(3, 4);
  source.Item(0)->Lock(true);
  TOTGPOSAnchorList copy;
  copy.Assign(source);
  EXPECT_TRUE(copy.Matches(source));
  EXPECT_FALSE(copy.Item(0)->Locked());
  copy.ForceAnchor(1);
  EXPECT_FALSE(copy.Matches(source));
}

TEST(AnchorList, StreamForms) {
  TOTGPOSAnchorList list;
  list.ForceAnchor(1)->XCoord = 5;
  TMemoryStream stream;
  list.SaveToStreamQM14(stream);
  // A 4-byte count, then 9 bytes per anchor, the NULL slot included.
  EXPECT_EQ(stream.Size(), 4 + 2 * 9);
  stream.SetPosition(0);
  TOTGPOSAnchorList back;
  back.ForceAnchor(0);
  back.LoadFromStreamQM14(stream);  // appends
  ASSERT_EQ(back.Count(), 3);
  EXPECT_TRUE(back.Item(1)->IsNULL);
  EXPECT_EQ(back.Item(2)->XCoord, 5);

  // A little-endian count of 2, then big-endian tables: format 1 with 1, 2 and format 2 with 3, 4
  // and point index 9. Unlike the form above, this one replaces the list.
  TMemoryStream v2(Bytes({2, 0, 0, 0, 0, 1, 0, 1, 0, 2, 0, 2, 0, 3, 0, 4, 0, 9}));
  back.LoadFromStreamLegacyV2(v2);
  ASSERT_EQ(back.Count(), 2);
  EXPECT_TRUE(back.Item(1)->SameCoord(3, 4));
  EXPECT_EQ(v2.Position(), v2.Size());
  // No count in this form: a single table, appended to the two anchors there.
  TMemoryStream v1(Bytes({0, 1, 0, 6, 0, 7}));
  back.LoadFromStreamLegacyV1(v1);
  EXPECT_EQ(back.Count(), 3);

  // Counts are checked against the bytes left before anything is created.
  TMemoryStream huge(Bytes({0xFF, 0xFF, 0xFF, 0x7F, 0}));
  // The count claims 2147483647 anchors with one byte left.
  EXPECT_THROW(back.LoadFromStreamQM14(huge), EReadError);
  TMemoryStream negative(Bytes({0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_THROW(back.LoadFromStream(negative), EReadError);
}

TEST(AnchorClass, NamesAndTypes) {
  TAnchorClass a(0x1F);
  EXPECT_EQ(a.Name(), QStringLiteral("Anchor_0000001F"));
  // The id is written as eight upper-case hex digits and taken as unsigned, so a set top bit gives
  // no minus sign.
  EXPECT_EQ(TAnchorClass(0xABCDEF12u).Name(), QStringLiteral("Anchor_ABCDEF12"));
  EXPECT_FALSE(a.IsCursive());
  EXPECT_EQ(a.TypeName(true), QStringLiteral("Mark"));
  EXPECT_EQ(a.TypeName(false), QStringLiteral("Base"));
  a.SetName(QStringLiteral("top (x)/<1>"));
  EXPECT_EQ(a.Name(), QStringLiteral("top (x)/<1>"));
  // SetName keeps the text as given; ForceValidName drops the blank, the brackets and the slash.
  a.ForceValidName();
  EXPECT_EQ(a.Name(), QStringLiteral("topx1"));
  a.Reference();
  a.Reference();
  EXPECT_EQ(a.RefCount(), 2);
  a.ClearReferences();
  EXPECT_EQ(a.RefCount(), 0);

  // The flag that elsewhere tells mark from base tells entry from exit here.
  TAnchorClassCursive cursive;
  EXPECT_TRUE(cursive.IsCursive());
  EXPECT_EQ(cursive.Id, -1);
  EXPECT_EQ(cursive.Name(), QStringLiteral("Cursive"));
  EXPECT_EQ(cursive.TypeName(true), QStringLiteral("Entry"));
  EXPECT_EQ(cursive.TypeName(false), QStringLiteral("Exit"));
}
