/*
 * Checks the summaries that show one property of many selected items at once. Each item's value
 * goes in through Add, and the state moves from none to single, to same while all agree, and to
 * multiple at the first difference, from which only Init leads back. Equals and IgnoreUpdate then
 * tell whether an edited field really changes anything. Tags, glyph classes, pairs and PANOSE
 * records depart from this common rule in small ways, which have tests of their own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "fontdata/combinedproperties.h"
#include "fontdata/namedatatypes.h"
#include "fontdata/tagsettings.h"

using namespace qm;
using CP = TCombinedProperty;

// On the first difference the stored value falls back to 0, so the state has to be looked at
// before the value. Adding 5, 6, 5 ends as multiple with 0, the same number that 0, 0 gives as a
// real shared value.
TEST(CombinedValues, CommonRuleOnIntegers) {
  struct Case {
    std::vector<int> added;
    CP state;
    int value;
  } cases[] = {
      {{}, CP::cpNone, 0},
      {{5}, CP::cpSingle, 5},
      {{5, 5, 5}, CP::cpSame, 5},
      {{5, 6, 5}, CP::cpMultiple, 0},  // once mixed, always mixed
      {{0, 0}, CP::cpSame, 0},
  };
  for (const Case& c : cases) {
    TCombinedInteger v;
    v.Init();
    for (int x : c.added) v.Add(x);
    EXPECT_EQ(v.fCombined, c.state) << c.added.size();
    EXPECT_EQ(v.fValue, c.value);
    // Only a single or shared value equals anything; a mixed 0 does not equal 0.
    const bool hasValue = c.state == CP::cpSingle || c.state == CP::cpSame;
    EXPECT_EQ(v.Equals(c.value), hasValue);
  }
  // No Init is needed here: a freshly declared summary already starts with nothing added.
  TCombinedInteger a, b;
  a.Add(5);
  b.Add(5);
  EXPECT_TRUE(a.Equals(b));
  b.Add(5);
  EXPECT_FALSE(a.Equals(b));  // single and same differ as records
}

TEST(CombinedValues, StringsAndIgnoreUpdate) {
  TCombinedString mixed, emptySingle, single, same;
  mixed.Add("a");
  mixed.Add("b");
  emptySingle.Add("");
  single.Add("abc");
  same.Add("abc");
  same.Add("ABC");  // case matters
  EXPECT_EQ(same.fCombined, CP::cpMultiple);
  EXPECT_TRUE(mixed.fValue.isEmpty());

  EXPECT_TRUE(mixed.IgnoreUpdate(""));        // a mixed field left blank
  EXPECT_FALSE(mixed.IgnoreUpdate("a"));
  EXPECT_TRUE(emptySingle.IgnoreUpdate(""));
  EXPECT_FALSE(single.IgnoreUpdate(""));      // clearing a real value is an edit
  EXPECT_TRUE(single.IgnoreUpdate("abc"));
  // With nothing added there is no mixed or blank value to leave alone, so even an empty text
  // counts as an update.
  EXPECT_FALSE(TCombinedString{}.IgnoreUpdate(""));
}

TEST(CombinedValues, DoublesAddExactlyButCompareWithTolerance) {
  TCombinedDouble sum;
  // This sum is slightly above 0.3 in binary. Equals accepts the difference, but Add compares
  // exactly, so adding 0.3 next makes the value mixed.
  sum.Add(0.1 + 0.2);
  EXPECT_TRUE(sum.Equals(0.3));
  sum.Add(0.3);
  EXPECT_EQ(sum.fCombined, CP::cpMultiple);
  EXPECT_FALSE(sum.Equals(0.3));

  TCombinedDouble nan;
  // NaN is not equal even to itself, so two of them can never reach the shared state.
  nan.Add(std::numeric_limits<double>::quiet_NaN());
  nan.Add(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(nan.fCombined, CP::cpMultiple);

  TCombinedBoolean flag;
  flag.Add(true);
  flag.Add(true);
  EXPECT_TRUE(flag.Equals(true));
  flag.Add(false);
  // The mixed state resets the value to false, and still Equals(false) fails, since a mixed flag
  // equals neither value.
  EXPECT_FALSE(flag.fValue);
  EXPECT_FALSE(flag.Equals(false));

  TCombinedFixed fixed;
  fixed.Add(TFixedRec::FromValue(0x00018000));
  EXPECT_TRUE(fixed.Equals(TFixedRec::FromValue(0x00018000)));
  // One unit of the 16.16 number is enough to differ: 0x00018000 is 1.5 and the next value is
  // 1/65536 more.
  fixed.Add(TFixedRec::FromValue(0x00018001));
  EXPECT_EQ(fixed.fCombined, CP::cpMultiple);
  EXPECT_EQ(fixed.fValue.Value(), 0);
}

namespace {
// Builds a name with the default language 1033 and, on request, a German translation under 1031.
TSingleNameList Name(const QString& aDefault, bool aGerman = false) {
  TSingleNameList n;
  n.ForceName(1033, aDefault);
  if (aGerman) n.ForceName(1031, aDefault + " (de)");
  return n;
}
}  // namespace

TEST(CombinedValues, NamesWithTranslationsNeverCombine) {
  TCombinedName plain;
  plain.Add(Name("Bold"));
  plain.Add(Name("Bold"));
  EXPECT_EQ(plain.fCombined, CP::cpSame);
  EXPECT_TRUE(plain.Equals("Bold"));
  EXPECT_TRUE(plain.IgnoreUpdate("Bold"));

  // Whichever of the two carries the translation, and in whichever order.
  for (bool translatedFirst : {true, false}) {
    // Both names read "Bold" in the default language. They still become multiple, because one
    // shared text would hide that one item has a translation. The count of 1 records the one that
    // has it.
    TCombinedName n;
    n.Add(Name("Bold", translatedFirst));
    n.Add(Name("Bold", !translatedFirst));
    EXPECT_EQ(n.fCombined, CP::cpMultiple) << translatedFirst;
    EXPECT_TRUE(n.fValue.isEmpty());
    EXPECT_EQ(n.fNonDefaultCount, 1);
    EXPECT_TRUE(n.IgnoreUpdate(""));
  }

  TCombinedName single;
  single.Add(Name("Bold", true));
  // A translation does not disturb the single state; it matters only once a second name is added.
  EXPECT_EQ(single.fCombined, CP::cpSingle);
  EXPECT_TRUE(single.fHasDefault);
  EXPECT_EQ(single.fNonDefaultCount, 1);

  TCombinedName missingDefault;
  TSingleNameList german;
  // Both texts are empty, so the only difference left is whether a default-language name is
  // present.
  german.ForceName(1031, "");
  missingDefault.Add(Name(""));
  missingDefault.Add(german);
  EXPECT_EQ(missingDefault.fCombined, CP::cpMultiple);  // default present in one only
}

TEST(CombinedValues, TagsCompareTypeColourAndIndex) {
  TTagSettings settings;
  TTagObject red(&settings), red2(&settings), blue(&settings), custom(&settings);
  red.SetTagIndex(0);
  red2.SetTagIndex(0);
  blue.SetTagIndex(1);
  // The colour equals that of index 0, but the tag type differs, which is enough to make the
  // summary mixed.
  custom.SetTagColor(settings.TagColor(0));  // same colour, but a colour of its own

  TCombinedTag t;
  t.Init();
  // Init sets opaque black and index -1, the values to expect while no tag has been added.
  EXPECT_EQ(t.fTagColor, 0xFF000000u);
  EXPECT_EQ(t.fTagIndex, -1);
  t.Add(red);
  t.Add(red2);
  EXPECT_EQ(t.fTag, CP::cpSame);
  EXPECT_EQ(t.fTagType, TTagType::ttIndex);
  EXPECT_EQ(t.fTagIndex, 0);
  t.Add(custom);
  EXPECT_EQ(t.fTag, CP::cpMultiple);
  // Only the type is reset on a mix. The index still shows 0 from the earlier tags, so it must not
  // be used without checking fTag first.
  EXPECT_EQ(t.fTagType, TTagType::ttNone);
  EXPECT_EQ(t.fTagIndex, 0);  // colour and index stay as they were
  t.Add(red);
  EXPECT_EQ(t.fTag, CP::cpMultiple);

  TCombinedGlyphProperties glyphs;
  glyphs.Init();
  glyphs.AddTagGlyph(red);
  glyphs.AddTagGlyph(blue);
  EXPECT_EQ(glyphs.fTagGlyph.fTag, CP::cpMultiple);
  // Glyph and layer tags are summarised separately; adding glyph tags leaves the layer summary
  // untouched.
  EXPECT_EQ(glyphs.fTagLayer.fTag, CP::cpNone);
}

TEST(CombinedValues, OpenTypeClassSkipsSingle) {
  TCombinedGlyphProperties g;
  g.Init();
  g.AddOTType(TGlyphOpenTypeType::gotMark);
  // The very first class already counts as same, so code waiting for a single state here would
  // miss it.
  EXPECT_EQ(g.fCombinedOTType, CP::cpSame);
  EXPECT_EQ(g.fOTType, TGlyphOpenTypeType::gotMark);
  g.AddOTType(TGlyphOpenTypeType::gotMark);
  EXPECT_EQ(g.fCombinedOTType, CP::cpSame);
  g.AddOTType(TGlyphOpenTypeType::gotBase);
  EXPECT_EQ(g.fCombinedOTType, CP::cpMultiple);
  EXPECT_EQ(g.fOTType, TGlyphOpenTypeType::gotUnassigned);
  // Repeating the last class must not bring the shared state back after a mix.
  g.AddOTType(TGlyphOpenTypeType::gotBase);
  EXPECT_EQ(g.fCombinedOTType, CP::cpMultiple);
}

TEST(CombinedValues, PairsKeepMemberStates) {
  TCombinedPair family;
  family.Add(8, 1);
  EXPECT_TRUE(family.Equals(8, 1));
  // The pair as a whole is mixed as soon as one member differs, but each member keeps its own
  // state, so the common main value 8 can still be shown.
  family.Add(8, 2);
  EXPECT_EQ(family.fCombined, CP::cpMultiple);
  EXPECT_EQ(family.fMain.fCombined, CP::cpSame);  // the class still agrees
  EXPECT_TRUE(family.fMain.Equals(8));
  EXPECT_EQ(family.fSub.fCombined, CP::cpMultiple);
  EXPECT_FALSE(family.Equals(8, 0));

  TCombinedPair a, b;
  a.Add(3, 4);
  b.Add(3, 4);
  // Unlike two single integers, two single pairs with equal members do not match; they do once
  // both have been added twice.
  EXPECT_FALSE(a.Equals(b));  // the record comparison needs a shared state
  a.Add(3, 4);
  b.Add(3, 4);
  EXPECT_TRUE(a.Equals(b));

  TCombinedPairStringInteger lsb;
  lsb.Add("=a", 20);
  lsb.Add("=a", 30);  // the same expression giving another value in another glyph
  EXPECT_EQ(lsb.fCombined, CP::cpMultiple);
  // The text alone compares equal because both glyphs share the expression. The comparison with a
  // number fails, as 20 and 30 left the integer mixed.
  EXPECT_TRUE(lsb.Equals(QString("=a")));
  EXPECT_FALSE(lsb.Equals("=a", 20));
  EXPECT_EQ(lsb.fValInt.fCombined, CP::cpMultiple);
  TCombinedPairStringInteger other = lsb;
  EXPECT_TRUE(lsb.Equals(other));
  // Comparing whole records also looks at the stored integer, even though its mixed state gives
  // that number no meaning.
  other.fValInt.fValue = 1;
  EXPECT_FALSE(lsb.Equals(other));
}

TEST(CombinedValues, PanoseDigits) {
  TPanose p;
  p.FamilyType = 2;
  p.Weight = 6;
  TPanose q = p;
  q.Weight = 8;

  TCombinedPanose c;
  c.Init();
  c.Add(p);
  EXPECT_EQ(c.fCombined, CP::cpSame);  // one PANOSE is already "same"
  EXPECT_TRUE(c.Equals(p));
  c.Add(q);
  EXPECT_EQ(c.fCombined, CP::cpMultiple);
  EXPECT_FALSE(c.Equals(p));
  // The digits are tracked one by one: after weights 6 and 8 only the weight is mixed, while the
  // family type 2 still counts as shared.
  EXPECT_TRUE(c.fFamilyType.Equals(2));
  EXPECT_EQ(c.fWeight.fCombined, CP::cpMultiple);

  TCombinedPanose d = c;
  EXPECT_TRUE(c.Equals(d));
  // Both copies are already mixed as a whole, so the extra digit shows that the comparison goes
  // down to the individual digits.
  d.fXHeight.Add(3);
  EXPECT_FALSE(c.Equals(d));
}

TEST(CombinedValues, AxesLocationsGrowOnDemand) {
  TCombinedInstanceProperties inst;
  inst.Init(0);
  // Axis 3 makes the list grow to four entries, and the three skipped ones stay in the state of
  // nothing added.
  inst.AddAxisValue(3, 400);
  ASSERT_EQ(inst.fAxesLocation.size(), 4u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(inst.fAxesLocation[i].fCombined, CP::cpNone);
  EXPECT_EQ(inst.fAxesLocation[3].fCombined, CP::cpSingle);
  inst.AddAxisValue(-1, 5);  // ignored, not a crash
  EXPECT_EQ(inst.fAxesLocation.size(), 4u);

  TCombinedMasterProperties master;
  master.Init(2);
  ASSERT_EQ(master.fAxesLocation.size(), 2u);
  master.AddAxisValue(0, 100);
  master.AddAxisValue(0, 100);
  master.AddAxisValue(1, 100);
  master.AddAxisValue(1, 900);
  // Each axis is summarised on its own, so the agreeing first axis keeps its 100 while 100 and 900
  // make the second one mixed.
  EXPECT_TRUE(master.fAxesLocation[0].Equals(100));
  EXPECT_EQ(master.fAxesLocation[1].fCombined, CP::cpMultiple);
  master.fTypoAscender.Add(800);
  // The same object can be reused for another selection: Init clears earlier values and fits the
  // list to the new axis count, here from two down to one.
  master.Init(1);  // everything back to nothing, location resized
  EXPECT_EQ(master.fTypoAscender.fCombined, CP::cpNone);
  ASSERT_EQ(master.fAxesLocation.size(), 1u);
  EXPECT_EQ(master.fAxesLocation[0].fCombined, CP::cpNone);

  TCombinedAxisValueProperties value;
  value.fValueMin.Add(TFixedRec::FromValue(65536));
  value.fName.Add(Name("Regular"));
  value.Init();
  EXPECT_EQ(value.fValueMin.fCombined, CP::cpNone);
  EXPECT_EQ(value.fName.fCombined, CP::cpNone);
}
