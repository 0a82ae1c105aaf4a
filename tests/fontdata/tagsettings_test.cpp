/*
 * Covers the list of colour tags, the object that refers to one of its entries or carries a custom
 * colour, and the colour arithmetic. Tag objects resolve an index through the settings they were
 * built with, so the list has to outlive them. Change callbacks are counted to fix when a
 * notification is due, and saved forms are compared byte by byte.
 */
#include <gtest/gtest.h>

#include "fontdata/tagsettings.h"
#include "fontdata/utils.colors.h"
#include "foundation/classes.streams.h"

using namespace qm;
using qmtest::Bytes;

TEST(TagSettings, DefaultsAndForceColor) {
  TTagSettings tags;
  ASSERT_EQ(tags.Count(), 5);
  EXPECT_EQ(tags.Items(3)->TagDescription(), "Review");
  EXPECT_EQ(tags.Items(3)->DefaultIndex(), 3);
  // An existing colour returns its index and leaves the count at 5. A new one is appended, and
  // without a matching colour name it is called after its index, here "Tag 5".
  EXPECT_EQ(tags.ForceColor(0xFFCD99FFu), 3);
  EXPECT_EQ(tags.Count(), 5);

  EXPECT_EQ(tags.ForceColor(0xFF102030u), 5);  // near no named colour
  EXPECT_EQ(tags.Items(5)->TagDescription(), "Tag 5");
  EXPECT_EQ(tags.ForceColor(MakeAlphaColor(255, 153, 153, 255)), 6);
  EXPECT_EQ(tags.Items(6)->TagDescription(), "Red");
  // An appended entry has no item index until RebuildIds assigns them.
  EXPECT_EQ(tags.Items(6)->ItemIndex(), -1);
  tags.RebuildIds();
  EXPECT_EQ(tags.Items(6)->ItemIndex(), 6);
  // With seven entries, index 7 is one past the end and yields colour 0 instead of an exception.
  EXPECT_EQ(tags.TagColor(7), 0u);

  tags.InitGlyphs();
  ASSERT_EQ(tags.Count(), 12);
  EXPECT_EQ(tags.Items(11)->TagDescription(), "Dark Gray");
  int index = 0;
  EXPECT_TRUE(TTagSettings::FindTagColorIndex(0xFF335CE6u, index));
  EXPECT_EQ(index, 7);
  // The match is exact: one step in the lowest channel misses, and the output then becomes -1
  // rather than keeping 7.
  EXPECT_FALSE(TTagSettings::FindTagColorIndex(0xFF335CE7u, index));
  EXPECT_EQ(index, -1);
}

TEST(TagSettings, StreamFormByteExactAndVersionCheck) {
  TTagSettings tags;
  // A new list already holds the five defaults, which would otherwise be written too.
  tags.Clear();
  TTagEntry* e = tags.AddTag();
  e->SetTagColor(0xFF112233u);
  e->SetTagDescription("Ab");
  TMemoryStream stream;
  tags.SaveToStream(stream);
  // Version 1, count 1, the colour with its lowest byte first, the length in characters, then
  // UTF-16 text.
  EXPECT_EQ(stream.Bytes(), Bytes({1, 0, 0, 0, 1, 0, 0, 0, 0x33, 0x22, 0x11, 0xFF, 2, 0, 0, 0, 'A', 0, 'b', 0}));

  TTagSettings loaded;
  int changes = 0;
  loaded.OnChange = [&](TTagSettings*) { ++changes; };
  stream.SetPosition(0);
  loaded.LoadFromStream(stream);
  ASSERT_EQ(loaded.Count(), 1);
  EXPECT_EQ(loaded.Items(0)->TagColor(), 0xFF112233u);
  EXPECT_EQ(loaded.Items(0)->TagDescription(), "Ab");
  EXPECT_EQ(changes, 0);  // loading does not notify, Assign does
  TTagSettings copy;
  copy.OnChange = [&](TTagSettings*) { ++changes; };
  copy.Assign(loaded);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(copy.Count(), 1);

  // Another version number empties the list without raising, although the stream announces one
  // entry.
  TMemoryStream v2(Bytes({2, 0, 0, 0, 1, 0, 0, 0}));
  loaded.LoadFromStream(v2);
  EXPECT_EQ(loaded.Count(), 0);

  // A count that the stream cannot hold is refused before anything is allocated.
  TMemoryStream huge(Bytes({1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0x7F}));
  EXPECT_THROW(loaded.LoadFromStream(huge), EReadError);
}

TEST(TagObject, TypesIndexesAndNotifications) {
  TTagSettings tags;
  TTagObject tag(&tags);
  int changes = 0;
  tag.OnChange = [&](TTagObject*) { ++changes; };
  EXPECT_FALSE(tag.Available());
  tag.SetTagIndex(2);
  EXPECT_EQ(tag.TagColor(), 0xFF99FF9Au);
  EXPECT_TRUE(tag.Available());
  tag.SetTagIndex(2);
  EXPECT_EQ(changes, 2);  // type and data once each; the repeat changes nothing
  // Index -1 switches the type to none and makes TagIndex read -1, but the stored 2 remains and
  // reappears once the type is ttIndex again.
  tag.SetTagIndex(-1);
  EXPECT_EQ(tag.TagType(), TTagType::ttNone);
  EXPECT_EQ(tag.TagIndex(), -1);
  tag.SetTagType(TTagType::ttIndex);
  EXPECT_EQ(tag.TagIndex(), 2);  // the old index was kept

  // An index beyond the list is accepted. It resolves to colour 0 and counts as unavailable.
  tag.SetTagIndex(40);
  EXPECT_EQ(tag.TagColor(), 0u);
  EXPECT_FALSE(tag.Available());

  tag.SetTagColor(0x80ABCDEFu);
  EXPECT_EQ(tag.TagType(), TTagType::ttCustom);
  EXPECT_EQ(tag.TagIndex(), -1);
  TTagObject copy(&tags);
  copy.Assign(tag);
  EXPECT_TRUE(copy.EqualsEx(tag));  // a custom tag equals its own copy
  copy.SetTagColor(0x80ABCDEEu);
  EXPECT_FALSE(copy.EqualsEx(tag));

  TMemoryStream stream;
  tag.SaveToStream(stream);
  // The type comes first and the colour last, lowest byte first. A type value of 7 is refused with
  // an exception.
  EXPECT_EQ(stream.Bytes(), Bytes({1, 0, 0xEF, 0xCD, 0xAB, 0x80}));
  TTagObject loaded(&tags);
  stream.SetPosition(0);
  loaded.LoadFromStream(stream);
  EXPECT_TRUE(loaded.EqualsEx(tag));
  TMemoryStream bad(Bytes({7, 0, 0, 0, 0, 0}));
  EXPECT_THROW(loaded.LoadFromStream(bad), ETagSettingsException);
}

TEST(Colors, Routines) {
  // TColor keeps red in the lowest byte, while alpha colours keep blue there. That is why 0x030201
  // turns into 0xFF010203 further down.
  EXPECT_EQ(MakeRGB(1, 2, 3), 0x030201);
  EXPECT_EQ(MakeRGBClamped(-5, 300, 7), 0x07FF00);
  EXPECT_EQ(GetAlphaByte(SetAlphaByte(0x11223344u, 300)), 255);
  EXPECT_EQ(SetAlphaByte(0x11223344u, -1), 0x00223344u);
  // Swapping also drops the alpha byte.
  EXPECT_EQ(SwapRedBlue(0xFF112233u), 0x00332211u);
  EXPECT_EQ(ColorToOpaqueAlphaColor(0x030201), 0xFF010203u);
  EXPECT_EQ(ColorToRGBValue(static_cast<TColor>(0x80000005)), 0xFFFFFF);  // window colour
  // Channels saturate rather than wrap: FA + 10 would be 260 and stops at FF, while 05 becomes 0F
  // and 10 becomes 1A. Alpha is untouched.
  EXPECT_EQ(AdjustColorChannels(0x80FA0510u, 10), 0x80FF0F1Au);
  EXPECT_EQ(ContrastTextColor(0x000000), clWhite);
  EXPECT_EQ(ContrastTextColor(0xFFFFFF), clBlack);
  EXPECT_EQ(ShiftColorForContrast(0x101010, -16), 0x202020);
  EXPECT_EQ(ShiftColorForContrast(0xF0F0F0, 16), 0xE0E0E0);
  EXPECT_EQ(BlackOrWhiteByLuminance(0xFFFFFFFFu), claWhite);
  EXPECT_EQ(BlackOrWhiteByLuminance(0x00000000u), claWhite);  // transparent over white
  EXPECT_EQ(BlackOrWhiteByLuminance(0xFF000000u), claBlack);
  // 25 % of a colour over opaque white: alpha stays, channels mixed half up.
  EXPECT_EQ(BlendColors(0xFF000000u | 0x00FF0000u, claWhite, 25), 0xFFFFBFBFu);
  EXPECT_EQ(BlendColors(0xFF0A0A0Au, 0xFF000000u, 25), 0xFF030303u);  // 2.5 rounds up
  // Euclidean distance over the channels: the square root of 3² + 4² is 5.
  EXPECT_DOUBLE_EQ(ColorDistance(0x000000, 0x030400), 5.0);
  EXPECT_EQ(ColorNameOf(0xFF404040u), "Dark Gray");
  EXPECT_EQ(ColorNameOf(0xFF102030u), "");
}
