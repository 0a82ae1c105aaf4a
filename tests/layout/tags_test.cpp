/*
 * Checks the feature and language tag registries, the feature tag list and the conversion of text
 * to four-byte tags. The registry tests look up chosen tags and then walk the whole table, because
 * a repeated tag shows up only when the signatures are gathered in a set. The list test feeds the
 * output of one operation into the next, so the order of its steps matters. Several checks pin
 * down fallbacks: what an unregistered tag is called, and what an output argument holds after a
 * call returns false.
 */
#include <gtest/gtest.h>

#include <set>

#include "fontdata/otspec.features.h"
#include "layout/otspec.tagstrings.h"

using namespace qm;

namespace {

// Packs four bytes with the first in the lowest eight bits, without the text constructor of the
// tag, so a control character can be part of it. The array reference takes exactly four characters
// and the terminator; a literal of another length does not compile. The cast to uint8_t keeps a
// byte above 0x7F from being sign-extended over the others.
TOpenTypeFeatureTagRec Raw(const char (&aBytes)[5]) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(aBytes[i])) << (8 * i);
  return TOpenTypeFeatureTagRec{v};
}

}  // namespace

TEST(FeatureRegistry, DescriptionsAndShortNames) {
  struct Case {
    const char* Tag;
    const char* Description;
    const char* ShortName;
  };
  const Case cases[] = {
      {"ss03", "Stylistic Set 3", "StylisticSet3"},
      {"vrot", "Vrot (Deprecated)", "Vrot_Deprecated"},
      {"zhcn", "Simplified Chinese Forms (Deprecated)", "SimplifiedChineseForms_Deprecated"},
      {"abvf", "Above-base Forms", "AboveBaseForms"},
      {"fin2", "Terminal Forms #2", "TerminalForms2"},
      {"hojo", "Hojo Kanji Forms (JIS X 0212-1990 Kanji Forms)", "HojoKanjiForms"},
      {"size", "Optical size", "OpticalSize"},
      {"cv07", "Character Variants 07", "CharacterVariants07"},
      {"liga", "Standard Ligatures", "StandardLigatures"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Tag);
    EXPECT_EQ(FeatureTagDescription(FeatureTag(c.Tag)), QString::fromLatin1(c.Description));
    EXPECT_EQ(FeatureTagShortName(FeatureTag(c.Tag)), QString::fromLatin1(c.ShortName));
  }
  // An unregistered tag is named after its own text. The description keeps the padding to four
  // characters, the short name drops it.
  EXPECT_EQ(FeatureTagDescription(FeatureTag("ab")), QStringLiteral("Unknown_ab  "));
  // The literal is split because the escape \x07 would otherwise take b and c as further hex
  // digits. The control byte comes out as an underscore.
  EXPECT_EQ(FeatureTagDescription(Raw("a\x07" "bc")), QStringLiteral("Unknown_a_bc"));
  EXPECT_EQ(FeatureTagShortName(FeatureTag("xyz")), QStringLiteral("Unknown_xyz"));
}

TEST(FeatureRegistry, TableShape) {
  std::set<uint32_t> seen;
  int deprecated = 0;
  for (int i = 0; i < OpenTypeFeatureCount; ++i) {
    seen.insert(OpenTypeFeature(i).Feature.Signature);
    deprecated += OpenTypeFeature(i).Deprecated;
  }
  EXPECT_EQ(seen.size(), size_t(OpenTypeFeatureCount));
  EXPECT_EQ(deprecated, 9);
  // These positions are part of what is tested: a row inserted before cv01 shifts index 21.
  EXPECT_EQ(OpenTypeFeature(0).Feature, FeatureTag("aalt"));
  EXPECT_EQ(OpenTypeFeature(21).Feature, FeatureTag("cv01"));
  EXPECT_EQ(OpenTypeFeature(OpenTypeFeatureCount - 1).Feature, FeatureTag("vrot"));
  EXPECT_TRUE(IsDeprecatedFeatureTag(FeatureTag("trak")));
  EXPECT_FALSE(IsDeprecatedFeatureTag(FeatureTag("qqqq")));
  // Being unregistered does not stop ss21 from having a parameter group: FeatureParamGroup goes by
  // the ss prefix and two digits, which is why ssa1 gets none.
  EXPECT_FALSE(IsKnownFeatureTag(FeatureTag("ss21")));
}

TEST(FeatureTags, NumbersAndParamGroups) {
  EXPECT_EQ(FeatureTag("liga").TagIndex(), -1);
  int n = 0;
  // The number is parsed from the last two characters, so cv42 gives 42; a tag without a number
  // has TagIndex -1.
  EXPECT_TRUE(TryGetFeatureTagNumber(FeatureTag("cv42"), n));
  EXPECT_EQ(n, 42);
  EXPECT_EQ(FeatureParamGroup(FeatureTag("ss21")), TFeatureParamGroup::fpgStylisticSet);
  EXPECT_EQ(FeatureParamGroup(FeatureTag("size")), TFeatureParamGroup::fpgOpticalSize);
  EXPECT_EQ(FeatureParamGroup(FeatureTag("cv00")), TFeatureParamGroup::fpgCharacterVariants);
  EXPECT_EQ(FeatureParamGroup(FeatureTag("ssa1")), TFeatureParamGroup::fpgUndefined);
}

TEST(LanguageRegistry, DescriptionsAndShortNames) {
  EXPECT_EQ(LanguageTagDescription(DefaultLanguageTag), QStringLiteral("Default"));
  EXPECT_EQ(LanguageTagToString(DefaultLanguageTag), QStringLiteral("DFLT"));
  // Unlike an unknown feature, an unknown language is described without its tag.
  EXPECT_EQ(LanguageTagDescription(LanguageTag("XYZ")), QStringLiteral("Unknown"));
  // The default language has a description but no short name of its own, so it takes the fallback
  // of prefix and tag text.
  EXPECT_EQ(LanguageTagShortName(DefaultLanguageTag), QStringLiteral("Unknown_DFLT"));
  EXPECT_EQ(LanguageTagDescription(LanguageTag("AAQ")), QStringLiteral("Eastern Abenaki"));
  EXPECT_EQ(LanguageTagDescription(LanguageTag("BAU")), QString::fromUtf8("Baulé"));
  // Short names are plain ASCII: the accented letter is reduced to its base letter, not dropped.
  EXPECT_EQ(LanguageTagShortName(LanguageTag("BAU")), QStringLiteral("Baule"));
  EXPECT_EQ(LanguageTagShortName(LanguageTag("SYRE")),
            QStringLiteral("SyriacEstrangelaScriptVariantEquivalentToISO15924Syre"));
  EXPECT_EQ(LanguageTagShortName(LanguageTag("ANG")), QStringLiteral("AngloSaxon"));
  EXPECT_EQ(LanguageTagToString(LanguageTag("ENG")), QStringLiteral("ENG"));
  EXPECT_EQ(LanguageTagToString(LanguageTag("HO")), QStringLiteral("HO"));
  EXPECT_TRUE(IsKnownLanguageTag(LanguageTag("HO")));

  std::set<uint32_t> seen;
  for (int i = 0; i < OpenTypeLanguageCount; ++i) {
    seen.insert(OpenTypeLanguage(i).Language.Signature);
    EXPECT_FALSE(OpenTypeLanguage(i).Description.isEmpty());
    EXPECT_FALSE(OpenTypeLanguage(i).ShortName.isEmpty());
  }
  EXPECT_EQ(seen.size(), size_t(OpenTypeLanguageCount));
}

TEST(LanguageTags, UpperCaseRepair) {
  TOpenTypeLanguageTag out;
  EXPECT_TRUE(TryUpperCaseLanguageTag(LanguageTag("eng"), out));
  EXPECT_EQ(out, LanguageTag("ENG"));
  EXPECT_FALSE(TryUpperCaseLanguageTag(LanguageTag("ENG"), out));
  // The result alone tells success. It is false for ENG, which is upper case already, and for qqq,
  // although out still receives QQQ.
  EXPECT_FALSE(TryUpperCaseLanguageTag(LanguageTag("qqq"), out));
  EXPECT_EQ(out, LanguageTag("QQQ"));
  TOpenTypeLanguageTag dflt;
  EXPECT_TRUE(TryStrToLanguageTag(QStringLiteral("DFLT"), dflt));
  // The text form does not round-trip: DefaultLanguageTag prints as DFLT, but reading DFLT gives
  // an ordinary tag.
  EXPECT_FALSE(dflt.IsDefault());
}

TEST(FeatureTagList, FillIncludeExcludeAndText) {
  TOpenTypeFeatureTagRecList list;
  list.AddDefaultFeatures();
  ASSERT_EQ(list.Count(), 32);
  EXPECT_EQ(list.Items(0), FeatureTag("abvf"));
  EXPECT_EQ(list.Items(31), FeatureTag("vjmo"));
  // Filling again skips the tags already there, so the count stays at 32.
  list.AddDefaultFeatures();
  EXPECT_EQ(list.Count(), 32);
  EXPECT_FALSE(list.AddFeature(0x00000000u));  // four zero bytes are no valid tag text

  TOpenTypeFeatureTagRecList text;
  // Blanks around the comma are ignored and an entry longer than four characters is dropped
  // without failing the rest.
  text.LoadFromString(QStringLiteral("kern, liga,xx12345"));
  ASSERT_EQ(text.Count(), 2);
  EXPECT_EQ(text.SaveToString(), QStringLiteral("kern,liga"));
  text.Add(FeatureTag("ab"));
  // A padded tag is quoted so that its trailing spaces survive the reload below.
  EXPECT_EQ(text.SaveToString(), QStringLiteral("kern,liga,\"ab  \""));
  TOpenTypeFeatureTagRecList back;
  back.LoadFromString(text.SaveToString());
  EXPECT_EQ(back.List(), text.List());

  TOpenTypeFeatureTagRecList dupes;
  // Add and Assign keep duplicates, whereas DoInclude merges them into one. DoExclude takes out
  // one occurrence per excluded tag, so two kern less one leaves one.
  dupes.Add(FeatureTag("kern"));
  dupes.Add(FeatureTag("kern"));
  TOpenTypeFeatureTagRecList copy;
  copy.Assign(dupes);
  EXPECT_EQ(copy.Count(), 2);
  TOpenTypeFeatureTagRecList included;
  included.DoInclude(dupes);
  EXPECT_EQ(included.Count(), 1);
  copy.DoExclude(included);
  EXPECT_EQ(copy.Count(), 1);
  EXPECT_FALSE(included.RemoveFeature(FeatureTag("liga")));

  TOpenTypeFeatureTagRecList sorted;
  for (const char* t : {"liga", "KERN", "calt"}) sorted.Add(FeatureTag(t));
  // The sort ignores case; in byte order K (0x4B) would come before c (0x63).
  sorted.SortByTag();
  EXPECT_EQ(sorted.Items(0), FeatureTag("calt"));
  EXPECT_EQ(sorted.Items(1), FeatureTag("KERN"));
}

TEST(TagStrings, ZDigitsAndConversion) {
  // Accepted are z with three digits and zz with two; a letter or a blank among the digits fails.
  for (const char* t : {"z999", "zz01", "z000"}) EXPECT_TRUE(IsZDigitsTag(FeatureTag(t).Signature)) << t;
  for (const char* t : {"z9a9", "y000", "z 01"}) EXPECT_FALSE(IsZDigitsTag(FeatureTag(t).Signature)) << t;

  struct Case {
    QString Text;
    bool Ok;
    const char* Tag;
  };
  const Case cases[] = {
      {QStringLiteral("liga"), true, "liga"},   {QStringLiteral("ab"), true, "ab  "},
      {QStringLiteral("abc"), true, "abc "},    {QStringLiteral("abc "), true, "abc "},
      {QStringLiteral(" ab"), true, " ab "},    {QStringLiteral("abcde"), false, nullptr},
      {QString(), false, nullptr},              {QStringLiteral("    "), false, nullptr},
      {QStringLiteral("a\tb"), false, nullptr}, {QString::fromUtf8("é"), false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Text.toStdString());
    // The preset value shows that a failed conversion leaves the output argument untouched.
    TTag tag("keep");
    EXPECT_EQ(TryStringToTag(c.Text, tag), c.Ok);
    EXPECT_EQ(tag, TTag(c.Ok ? c.Tag : "keep"));
  }
}
