/*
 * Tests variation tuples, user-space coordinates, glyph offsets and validation details.
 * Comparisons of tuples and coordinates use a small tolerance, because values lose precision in
 * the fixed-point formats of font streams. Several stream forms exist side by side, and each has
 * to be read by its matching method. Index errors raise EListError and short streams EReadError.
 */
#include <gtest/gtest.h>

#include "fontdata/fontdata.streams.h"
#include "fontdata/fontdata.tuples.h"
#include "support/testsupport.h"

using namespace qm;
using qmtest::Bytes;
using qmtest::Hex;

TEST(VarTuples, EqualityAndOrder) {
  // A difference of 0.00006 is still equal and 0.00007 is not. The number of axes has to agree
  // too, even if the additional value is 0.
  EXPECT_TRUE(TVarTuple({0.5}).Equals(TVarTuple({0.5 + 0.00006})));
  EXPECT_FALSE(TVarTuple({0.5}).Equals(TVarTuple({0.50007})));
  EXPECT_FALSE(TVarTuple({0.5}).Equals(TVarTuple({0.5, 0})));
  // The result is the difference scaled by 100000, so -0.1 gives -10000 and 0.0000001 rounds to 0.
  // If the shared values are equal, the shorter tuple comes first.
  EXPECT_EQ(CompareVarTuples({0.1, 0.2}, {0.1, 0.3}), -10000);
  EXPECT_EQ(CompareVarTuples({0.1}, {0.1, 0.2}), -1);
  EXPECT_EQ(CompareVarTuples({0.1}, {0.1000001}), 0);

  EXPECT_TRUE(TVarTuple().IsDefault());
  EXPECT_TRUE(TVarTuple({0, 0.00005}).IsDefault());
  EXPECT_TRUE(TVarTuple({0, 1}).OnAxis());
  EXPECT_FALSE(TVarTuple({1, 1}).OnAxis());
  EXPECT_DOUBLE_EQ(TVarTuple({3, 4}).DistanceToDefault(), 5);
  // Distance runs over the axes of the left tuple. The extra 9 on the right is ignored, but a
  // right side with too few axes raises.
  EXPECT_DOUBLE_EQ(TVarTuple({1, 1}).Distance(TVarTuple({1, 0, 9})), 1);
  EXPECT_THROW(TVarTuple({1, 1}).Distance(TVarTuple({1})), EListError);
  EXPECT_EQ(TVarTuple({0.5, -1}).ToLogString(), "0.5 | -1 | ");
}

TEST(VarTuples, StreamForms) {
  TVarTuple t{-1.0, 0.5};
  TMemoryStream font;
  t.SaveToStream(font);
  // Big-endian 2.14 fixed point: -1.0 is -16384 or C0 00, and 0.5 is 8192 or 20 00. No count is
  // stored, so the loader must be told to read 2 values.
  EXPECT_EQ(Hex(font.Bytes()), "C0 00 20 00");
  font.SetPosition(0);
  TVarTuple back;
  back.LoadFromStream(font, 2);
  EXPECT_TRUE(back.Equals(t));

  TMemoryStream own;
  t.SaveToStreamEx2(own);
  own.SetPosition(0);
  TVarTuple ex2;
  ex2.LoadFromStreamEx2(own);
  // Compares the raw values without tolerance, since this form has to return them exactly.
  EXPECT_EQ(ex2.Values(), t.Values());

  // The older form mixes byte orders: a little-endian count followed by big-endian 2.14 values.
  TMemoryStream old(Bytes({2, 0, 0, 0, 0x40, 0, 0xE0, 0}));
  TVarTuple fromOld;
  fromOld.LoadFromStreamExOld(old);
  EXPECT_EQ(fromOld.Values(), (std::vector<double>{1.0, -0.5}));

  TMemoryStream bad(Bytes({0xFF, 0xFF, 0xFF, 0x0F, 0}));
  EXPECT_THROW(fromOld.LoadFromStreamEx2(bad), EReadError);
}

TEST(VarCoordinates, CompareAndStreams) {
  const TVarCoordinates a{1, 5};
  const TVarCoordinates b{2, 4};
  // Less and More are not opposites. One axis is enough for either: 1 < 2 makes it less, and 5 > 4
  // makes it more. For a single ordering, CompareVarCoordinates is used.
  EXPECT_TRUE(a.Less(b));
  EXPECT_TRUE(a.More(b));
  EXPECT_FALSE(a.Less(a));
  EXPECT_TRUE(a.Less(TVarCoordinates{1}));
  EXPECT_TRUE(a.Equals(TVarCoordinates{1.00005f, 5}));
  EXPECT_LT(CompareVarCoordinates(a, b), 0);

  TSingleList list{1.5f, 2.5f};
  // Returns the index of the existing value instead of adding it again; a new value returns its
  // own new index.
  EXPECT_EQ(list.AddUnique(2.5f), 1);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_EQ(list.AddUnique(-0.0f), 2);  // bits, not value: 0 and -0 differ
  EXPECT_EQ(list.Pop(), -0.0f);
  EXPECT_FALSE(list.ValidIndex(2));
  TSingleList empty;
  EXPECT_THROW(empty.Pop(), EListError);

  TMemoryStream s;
  a.SaveToStreamQM14(s);
  s.SetPosition(0);
  TVarCoordinates back;
  back.LoadFromStreamQM14(s);
  EXPECT_TRUE(back.Equals(a));
  TMemoryStream font;
  TVarCoordinates{1.5f}.SaveToFontStream(font);
  // 16.16 fixed point: 1.5 is 0x00018000.
  EXPECT_EQ(Hex(font.Bytes()), "00 01 80 00");
}

TEST(Offsets, ShortAndLongForms) {
  TOffsets offsets{0, 3, 6, 10};
  offsets.Finalize();
  EXPECT_EQ(offsets.OffsetFormat(), TOffsetFormat::ofuint16);
  // Each glyph's length is rounded up to even, because the short form stores halved offsets. The
  // lengths 3, 3, 4 become 4, 4, 4, and the stream then holds 0, 2, 4, 6.
  EXPECT_EQ(offsets.Offsets16().ToCommaSeparated(), "0,4,8,12");
  EXPECT_EQ(offsets.GetSize(), 8);
  TMemoryStream s;
  offsets.SaveToFontStream(s);
  EXPECT_EQ(Hex(s.Bytes()), "00 00 00 02 00 04 00 06");

  // Half of 131072 is 65536, one more than 16 bits can hold, so the long form is chosen.
  TOffsets big{0, 131072};
  big.Finalize();
  EXPECT_EQ(big.OffsetFormat(), TOffsetFormat::ofuint32);
  EXPECT_EQ(big.GetSize(), 8);
  // Padding pushes the last offset over the short form's reach.
  TOffsets pushed{0, 1, 3, 5, 131071};
  pushed.Finalize();
  EXPECT_EQ(pushed.OffsetFormat(), TOffsetFormat::ofuint32);
  EXPECT_EQ(pushed.Offsets16().Count(), 0);

  TMemoryStream in(Bytes({0, 0, 0, 2, 0, 5}));
  TOffsets loaded{99};
  loaded.LoadFromFontStream(in, 2, TOffsetFormat::ofuint16);
  // Count 2 reads three offsets, one more than the count, and doubles them from the short form.
  // They are appended, so the 99 stays in front.
  EXPECT_EQ(loaded.ToCommaSeparated(), "99,0,4,10");
  TMemoryStream shortStream(Bytes({0, 0}));
  EXPECT_THROW(loaded.LoadFromFontStream(shortStream, 5, TOffsetFormat::ofuint32), EReadError);
}

TEST(ValidationDetails, Kinds) {
  TValidationDetails details;
  TValidationDetail* c = details.AddComponent(3);
  EXPECT_EQ(c->TheCaption, "Component index 3");
  EXPECT_TRUE(c->fDetailTypes.Contains(TValidationDetailType::dtElement));
  TValidationDetail* p = details.AddPoint2(1, 2, {5, 6});
  // The point is identified by its indexes, so the detail does not count as a coordinate even
  // though a position was passed. StoreContour then turns it from a point into an element.
  EXPECT_EQ(p->TheCaption, "Contour index 1; point index 2");
  EXPECT_TRUE(p->fDetailTypes.Contains(TValidationDetailType::dtPoint));
  EXPECT_FALSE(p->fDetailTypes.Contains(TValidationDetailType::dtCoordinate));
  p->StoreContour(4);
  EXPECT_FALSE(p->fDetailTypes.Contains(TValidationDetailType::dtPoint));
  EXPECT_TRUE(p->fDetailTypes.Contains(TValidationDetailType::dtElement));
  TValidationDetail* pt = details.AddPoint({1.25, -3});
  EXPECT_TRUE(pt->fDetailTypes.Contains(TValidationDetailType::dtCoordinate));
  EXPECT_EQ(pt->fCoordinatePoint.X, 1.25);
  EXPECT_EQ(details.Count(), 3);
  EXPECT_THROW(details.Get(3), EListError);
  details.Clear();
  EXPECT_EQ(details.Count(), 0);
}

TEST(VarTuples, AxisInsertDeleteAndMoveFollowListRules) {
  TVarTuple t{0.5, 0.25};
  t.Insert(1, 0);
  t.Insert(3, -1);  // at Count appends
  EXPECT_EQ(t.Values(), (std::vector<double>{0.5, 0, 0.25, -1}));
  // The target index refers to the list after removal: taking 0.5 out leaves three values, and
  // position 3 places it last.
  t.Move(0, 3);
  EXPECT_EQ(t.Values(), (std::vector<double>{0, 0.25, -1, 0.5}));
  t.Delete(1);
  EXPECT_EQ(t.Values(), (std::vector<double>{0, -1, 0.5}));
  // Insert accepts an index equal to the count, whereas Delete and Move stop one below it.
  EXPECT_THROW(t.Insert(4, 0), EListError);
  EXPECT_THROW(t.Delete(3), EListError);
  EXPECT_THROW(t.Move(0, 3), EListError);

  TVarCoordinates c{400, 100};
  c.Insert(0, 0);
  c.SetItems(0, 12.5f);
  // The list is 12.5, 400, 100 at this point, so moving index 2 to the front brings 100 first.
  c.Move(2, 0);
  EXPECT_EQ(c.Values(), (std::vector<float>{100, 12.5f, 400}));
  c.Delete(0);
  EXPECT_EQ(c.Values(), (std::vector<float>{12.5f, 400}));
  // Assigning at the count raises; unlike Insert, it does not append.
  EXPECT_THROW(c.SetItems(2, 1), EListError);
}
