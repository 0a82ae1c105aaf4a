/*
 * Checks how glyph names are taken apart, changed and put back together. The full parser splits a
 * name into components, script and a list of suffixes, and its operations work on those parts
 * before the name is rebuilt from them. Smaller records cut a name only once or twice and keep the
 * suffix as one string. Operations that need to know which characters a name stands for run in a
 * fixture that has the reference data loaded, while the purely textual ones do without it.
 */
#include <gtest/gtest.h>

#include "document/glyphnameanalysis.h"
#include "documenttest.h"

using namespace qm;

namespace {

// Shows all the parts in one string, as components/script/suffixes with bars inside a group, so
// that ka_ssa-deva.half reads ka|ssa/deva/half. A name that yields no parts gives just the two
// slashes.
QString Parts(const TComplexGlyphName& aName) {
  return aName.Ligatures().join(QLatin1Char('|')) + QLatin1Char('/') + aName.Script() + QLatin1Char('/') +
         aName.SuffixList().join(QLatin1Char('|'));
}

// The code-point operations read the glyph-name lists.
class GlyphNameData : public qmtest::WithReferenceData {};

}  // namespace

TEST(GlyphNameAnalysis, SplittingFollowsTheDelimitedTextRule) {
  // A delimiter always has an item on either side, even an empty one, so a lone _ gives two and a_
  // ends in an empty item. Blanks alone give none, and blanks around a delimiter add none. Quotes
  // keep blanks inside an item, and a doubled quote within them stands for one.
  const struct {
    const char* text;
    char16_t delimiter;
    QStringList items;
  } cases[] = {{"", u'_', {}},
               {"   ", u'_', {}},
               {"a", u'_', {"a"}},
               {"_", u'_', {"", ""}},
               {"__", u'_', {"", "", ""}},
               {"a_b\tc", u'_', {"a", "b", "c"}},  // a blank or control ends an item
               {"a_b", u'_', {"a", "b"}},
               {"a__b", u'_', {"a", "", "b"}},
               {"a_", u'_', {"a", ""}},
               {"_a", u'_', {"", "a"}},
               {" a b ", u'_', {"a", "b"}},
               {" f + i ", u'+', {"f", "i"}},
               {"\"x y\"_z", u'_', {"x y", "z"}},
               {"\"say \"\"hi\"\"\"", u'_', {"say \"hi\""}}};
  for (const auto& c : cases)
    EXPECT_EQ(SplitDelimitedText(QString::fromUtf8(c.text), QChar(c.delimiter)), c.items) << c.text;
}

TEST(GlyphNameAnalysis, NamesSplitIntoPartsScriptAndSuffixes) {
  // The script runs from the first hyphen to the first dot, so a-b-c.d.e has the script b-c. Empty
  // suffixes are kept, which lets a..b and a.b. be rebuilt exactly. A leading underscore means the
  // name is not split at all, and it then rebuilds to nothing.
  const struct {
    const char* name;
    const char* parts;
    const char* rebuilt;
  } cases[] = {{"f_f_i.liga.ss01", "f|f|i//liga|ss01", "f_f_i.liga.ss01"},
               {"ka_ssa-deva.half", "ka|ssa/deva/half", "ka_ssa-deva.half"},
               {"a-b-c.d.e", "a/b-c/d|e", "a-b-c.d.e"},
               {"a..b", "a//|b", "a..b"},
               {"a.b.", "a//b|", "a.b."},
               {"_notdef.x", "//", ""},
               {"_part.top", "//", ""},
               {"", "//", ""},
               {"  A  ", "A//", "A"}};
  for (const auto& c : cases) {
    const TComplexGlyphName name{QLatin1String(c.name)};
    EXPECT_EQ(Parts(name), QLatin1String(c.parts)) << c.name;
    EXPECT_EQ(name.GlyphName(), QLatin1String(c.rebuilt)) << c.name;
  }
  const TComplexGlyphName notdef(QStringLiteral("_notdef.x"));
  // The original text remains available here although no parts were taken from it.
  EXPECT_EQ(notdef.Name(), "_notdef.x");
  EXPECT_TRUE(notdef.GlyphNameWithoutSuffix().isEmpty());

  const TComplexGlyphName deva(QStringLiteral("ka_ssa-deva.half.alt"));
  EXPECT_EQ(deva.GlyphNameWithoutLastSuffix(), "ka_ssa-deva.half");
  EXPECT_EQ(deva.GlyphNameWithoutSuffix(), "ka_ssa-deva");
  // A single component is given back with the script of the whole name, and in the second form
  // with all of its suffixes as well.
  EXPECT_EQ(deva.LigatureWithoutSuffix(1), "ssa-deva");
  EXPECT_EQ(deva.LigatureWithSuffix(0), "ka-deva.half.alt");
  EXPECT_FALSE(deva.GlyphIsBasicScript());
  EXPECT_EQ(TComplexGlyphName::ToGlyphName(QStringLiteral("a"), QString(), QString()), "a");
}

TEST(GlyphNameAnalysis, SuffixOperations) {
  // Both names end in sc, but the first also has it earlier and is refused: the answer is true
  // only if the first occurrence is also the last suffix.
  EXPECT_FALSE(TComplexGlyphName(QStringLiteral("a.sc.alt.sc")).LastSuffixEquals(QStringLiteral("sc")));
  EXPECT_TRUE(TComplexGlyphName(QStringLiteral("a.alt.sc")).LastSuffixEquals(QStringLiteral("sc")));
  EXPECT_FALSE(TComplexGlyphName(QStringLiteral("a")).LastSuffixEquals(QString()));

  TComplexGlyphName trimmed(QStringLiteral("a.sc.alt.ss01"));
  // Cuts from the named suffix to the end, so .ss01 goes along with .alt while .sc before it
  // stays. The second call finds nothing to cut and returns false.
  EXPECT_TRUE(trimmed.TrimSuffixes(QStringLiteral("alt")));
  EXPECT_EQ(trimmed.GlyphName(), "a.sc");
  EXPECT_FALSE(trimmed.TrimSuffixes(QStringLiteral("alt")));
  EXPECT_TRUE(trimmed.HasCapSuffix());
  EXPECT_TRUE(trimmed.RemoveSuffix(QStringLiteral("sc")));
  EXPECT_FALSE(trimmed.HasCapSuffix());
  trimmed.RemoveLastSuffix();  // nothing left to remove
  EXPECT_EQ(trimmed.GlyphName(), "a");

  TComplexGlyphName comb(QStringLiteral("acutecomb"));
  EXPECT_TRUE(comb.BaseRemoveTail(QStringLiteral("comb")));
  EXPECT_EQ(comb.GetBase(), "acute");
  EXPECT_FALSE(comb.BaseRemoveTail(QStringLiteral("acute")));  // not shorter than the part
  TComplexGlyphName two(QStringLiteral("a_comb"));
  // Refused because the name has two components, although the last one is exactly the tail asked
  // for.
  EXPECT_FALSE(two.BaseRemoveTail(QStringLiteral("comb")));
  two.ReverseLigatures();
  EXPECT_EQ(two.GlyphName(), "comb_a");
}

TEST(GlyphNameAnalysis, AddGlyphRefusesTwoScripts) {
  TComplexGlyphName latin(QStringLiteral("a-latn"));
  // latn and cyrl conflict, so the call returns false and must leave the name as it was, without
  // even the new suffix.
  EXPECT_FALSE(latin.AddGlyph(QStringLiteral("b-cyrl.sc")));
  EXPECT_EQ(latin.GlyphName(), "a-latn");
  TComplexGlyphName sc(QStringLiteral("a.sc"));
  // A name without a script takes over that of the added glyph. The suffix sc is already present
  // and is not repeated.
  EXPECT_TRUE(sc.AddGlyph(QStringLiteral("b-cyrl.sc")));
  EXPECT_EQ(sc.GlyphName(), "a_b-cyrl.sc");
  EXPECT_TRUE(sc.AddGlyph(QStringLiteral("a.alt")));  // repeats allowed, new suffix appended
  EXPECT_EQ(sc.GlyphName(), "a_b_a-cyrl.sc.alt");
}

TEST(GlyphNameAnalysis, SmallRecordsAndDefinitions) {
  // Unlike the full parser, this record keeps a leading underscore and does not split the base at
  // the others. The suffixes stay together as one string and are compared without regard to case.
  const TGlyphNameBaseSuffix bs = TGlyphNameBaseSuffix::FromGlyphName(QStringLiteral("_f_i-arab.init.SC"));
  EXPECT_EQ(bs.Base, "_f_i");
  EXPECT_EQ(bs.Script, "arab");
  EXPECT_EQ(bs.SuffixHa, "init.SC");
  EXPECT_TRUE(bs.HasSuffix(QStringLiteral("INIT")));
  EXPECT_TRUE(bs.HasCapSuffix());
  // The text is added to the base, in front of the script and suffixes.
  EXPECT_EQ(bs.ExtendBase(QStringLiteral("x")), "_f_ix-arab.init.SC");
  EXPECT_EQ(bs.GlyphNameWithoutSuffix(), "_f_i-arab");
  // The script is cut at the first hyphen before the first dot only.
  struct TCase {
    const char* Name;
    const char* Base;
    const char* Script;
    const char* Suffix;
  };
  for (const TCase& c : {TCase{"a.sc-x", "a", "", "sc-x"}, TCase{"a-b-c.d.e", "a", "b-c", "d.e"},
                         TCase{"-x", "", "x", ""}, TCase{"a-", "a", "", ""}, TCase{".", "", "", ""},
                         TCase{"", "", "", ""}}) {
    const TGlyphNameBaseSuffix parts = TGlyphNameBaseSuffix::FromGlyphName(QString::fromLatin1(c.Name));
    EXPECT_EQ(parts.Base, QString::fromLatin1(c.Base)) << c.Name;
    EXPECT_EQ(parts.Script, QString::fromLatin1(c.Script)) << c.Name;
    EXPECT_EQ(parts.SuffixHa, QString::fromLatin1(c.Suffix)) << c.Name;
  }
  EXPECT_EQ(TGlyphNameBaseSuffix::FromGlyphName(QStringLiteral("a")).GlyphNameWithAdditionalSuffix("sc"), "a.sc");
  EXPECT_EQ(TGlyphNameBaseSuffix::FromGlyphName(QStringLiteral("a.b")).GlyphNameWithAdditionalSuffix("sc"),
            "a.b.sc");
  EXPECT_TRUE(TGlyphNameBaseSuffix::FromGlyphName(QStringLiteral("gravecomb")).BaseEndsWithComb());
  // Something must stand before the ending, so comb alone does not count.
  EXPECT_FALSE(TGlyphNameBaseSuffix::FromGlyphName(QStringLiteral("comb")).BaseEndsWithComb());

  const TGlyphNameAndSuffix ns = TGlyphNameAndSuffix::FromGlyphName(QStringLiteral("a.sc.alt"));
  EXPECT_EQ(ns.Name, "a");
  // This record keeps the leading dot in its suffix, so name and suffix can simply be joined
  // again.
  EXPECT_EQ(ns.Suffix, ".sc.alt");
  EXPECT_TRUE(TGlyphNameAndSuffix::FromGlyphName(QStringLiteral("a")).Suffix.isEmpty());

  // Components may be separated by a plus sign or by blanks. Without an equals sign the whole text
  // is the glyph name and there are no components; with nothing before the sign the name is empty
  // but the components are still read.
  const struct {
    const char* definition;
    const char* glyph;
    QStringList components;
  } definitions[] = {{"f_i = f + i", "f_i", {"f", "i"}},
                     {"Aacute=A acutecomb", "Aacute", {"A", "acutecomb"}},
                     {" space ", "space", {}},
                     {"=a+b", "", {"a", "b"}}};
  for (const auto& d : definitions) {
    const TLigatureDefinition def{QLatin1String(d.definition)};
    EXPECT_EQ(def.GlyphName(), QLatin1String(d.glyph)) << d.definition;
    EXPECT_EQ(def.Components(), d.components) << d.definition;
  }

  // The languages follow the prefix and are separated by underscores. The prefix must be in lower
  // case, or none are found.
  EXPECT_EQ(TLoclSuffix(QStringLiteral("loclTRK")).Languages(), QStringList{"TRK"});
  EXPECT_EQ(TLoclSuffix(QStringLiteral("loclSRB_MKD")).Languages(), (QStringList{"SRB", "MKD"}));
  EXPECT_TRUE(TLoclSuffix(QStringLiteral("LOCLTRK")).Languages().isEmpty());
}

TEST(GlyphNameAnalysis, LanguageTagsGiveTheirScript) {
  // Language tags are four characters long and the fourth one counts, so the trailing blanks are
  // part of the value being looked up.
  const struct {
    const char* language;
    const char* script;
  } cases[] = {{"TRK ", "latn"}, {"SRB ", "cyrl"}, {"BGR ", "cyrl"}, {"ELL ", "grek"}, {"ARA ", "arab"},
               {"IWR ", "hebr"}, {"KON0", "latn"}, {"SNA0", "latn"}, {"ZUL ", "latn"}, {"AFR ", "latn"}};
  for (const auto& c : cases)
    EXPECT_EQ(LanguageTagToScriptTag(ScriptTag(c.language).Signature), ScriptTag(c.script)) << c.language;
  EXPECT_EQ(LanguageTagToScriptTag(ScriptTag("JAN ").Signature), ScriptUnknown);
  EXPECT_EQ(LanguageTagToScriptTag(ScriptTag("KON ").Signature), ScriptUnknown);  // only KON0 is listed
}

TEST_F(GlyphNameData, CanonicalKeysAgreeAcrossSpellings) {
  // The key lists the code points in hexadecimal with at least four digits, followed by the suffix
  // unchanged, so f_i.sc and uni00660069.sc agree. One component that cannot be resolved empties
  // the whole key, not just its own part.
  const struct {
    const char* name;
    const char* key;
  } cases[] = {{"A", "0041"},          {"uni0041", "0041"},         {"u1F600", "1F600"},
               {"f_i.sc", "0066 0069.sc"}, {"uni00660069.sc", "0066 0069.sc"}, {"f_myglyph", ""},
               {"_part", ""},          {"", ""}};
  for (const auto& c : cases)
    EXPECT_EQ(TComplexGlyphName::CanonicalKey(QLatin1String(c.name)), QLatin1String(c.key)) << c.name;
}

TEST_F(GlyphNameData, ExpandingUpperCasingAndFriendlySpelling) {
  TComplexGlyphName fi(QStringLiteral("uni00660069.alt"));
  EXPECT_TRUE(fi.ExpandLigatures());
  EXPECT_EQ(fi.GlyphName(), "f_i.alt");
  TComplexGlyphName mine(QStringLiteral("f_myglyph"));
  // One unknown component makes the expansion fail, and the name then stays as it was.
  EXPECT_FALSE(mine.ExpandLigatures());
  EXPECT_EQ(mine.GlyphName(), "f_myglyph");

  // The result tells whether the name changed: A is already upper case, and kgreenlandic is left
  // alone. For i.dotaccent the suffix is absorbed into the name of the capital, while .sc is
  // carried over.
  const struct {
    const char* name;
    bool changed;
    const char* result;
  } upper[] = {{"a.sc", true, "A.sc"}, {"A", false, "A"}, {"i.dotaccent", true, "Idotaccent"},
               {"kgreenlandic", false, "kgreenlandic"}, {"", false, ""}};
  for (const auto& u : upper) {
    TComplexGlyphName name{QLatin1String(u.name)};
    EXPECT_EQ(name.ToUpperCase(), u.changed) << u.name;
    EXPECT_EQ(name.GlyphName(), QLatin1String(u.result)) << u.name;
  }

  EXPECT_EQ(TComplexGlyphName::FriendlySpelling(QStringLiteral("uni0041")), "A");
  // Digits after uni are read in groups of four, 0066 and 0069, which gives two components.
  EXPECT_EQ(TComplexGlyphName::FriendlySpelling(QStringLiteral("uni00660069")), "f_i");
  EXPECT_EQ(TComplexGlyphName::FriendlySpelling(QStringLiteral("uni0041.alt")), "A.alt");
  EXPECT_EQ(TComplexGlyphName::FriendlySpelling(QStringLiteral("A")), "A");
  EXPECT_EQ(TComplexGlyphName::FriendlySpelling(QStringLiteral("uniE000")), "");  // no production name
}
