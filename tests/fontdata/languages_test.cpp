#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "fontdata/fontdata.languages.h"
#include "support/testsupport.h"

using namespace qm;

TEST(Languages, TableRowsAreUniqueByLcid) {
  std::set<int32_t> seen;
  // insert().second is false for a repeated id, so a duplicate row is reported with its number.
  // The set size then ties LocaleLanguageCount to the real row count.
  for (const TLocaleLanguageRecord& r : LocaleLanguageTable) EXPECT_TRUE(seen.insert(r.LCID).second) << r.LCID;
  EXPECT_EQ(static_cast<int>(seen.size()), LocaleLanguageCount);
}

TEST(Languages, TagsFromLcids) {
  EXPECT_EQ(LanguageTagFromLcid(0x0409), QStringLiteral("en"));
  EXPECT_EQ(LanguageTagFromLcid(0x0809), QStringLiteral("en-GB"));
  // The mapping is not reversible: 0x2409 gives "en", and "en" leads back to 0x0409.
  EXPECT_EQ(LanguageTagFromLcid(0x2409), QStringLiteral("en"));
  EXPECT_EQ(LanguageTagFromLcid(0x0432), QStringLiteral("??"));
  EXPECT_EQ(LanguageTagFromLcid(0x7FFF), QStringLiteral("??"));
}

TEST(Languages, LcidsFromTags) {
  EXPECT_EQ(LcidFromLanguageTag(QStringLiteral("en")), 0x0409);
  EXPECT_EQ(LcidFromLanguageTag(QStringLiteral("en-GB")), 0x0809);
  EXPECT_EQ(LcidFromLanguageTag(QStringLiteral("sr-RS")), 0x081A);  // the later of the two Serbian rows
  // Tag lookup is case-sensitive and needs the language part, whereas the three-letter lookup
  // below accepts "NLD".
  EXPECT_EQ(LcidFromLanguageTag(QStringLiteral("EN")), -1);
  EXPECT_EQ(LcidFromLanguageTag(QStringLiteral("-GB")), -1);
  EXPECT_EQ(LcidFromLanguageTag(QString()), -1);
  EXPECT_EQ(LcidFromLanguageTag(QStringLiteral("af")), 0x0436);  // only the large table knows it
}

TEST(Languages, ShortTablesAndNames) {
  EXPECT_EQ(LcidFromIso639_3(QStringLiteral("NLD")), 0x0413);
  EXPECT_EQ(LcidFromIso639_3(QStringLiteral("xyz")), -1);
  EXPECT_EQ(Iso639_3FromLcid(0x0C01), QStringLiteral("ara"));
  EXPECT_EQ(LcidFromIso639_1(QString()), -1);
  EXPECT_EQ(LcidFromIso639_1(QStringLiteral("el")), 0x0408);
  // This id has a three-letter code but no two-letter one, which reads as empty text. Empty text
  // in turn finds no id.
  EXPECT_EQ(Iso639_1FromLcid(0x0C01), QString());
  EXPECT_EQ(LanguageNameFromLcid(0x0436), QStringLiteral("Afrikaans - South Africa"));
  EXPECT_EQ(LanguageNameFromLcid(12345), QStringLiteral("Unknown [12345]"));
}

// .glyphs files name languages by OpenType tag, each tag for one id; the
// program's older files wrote three-letter codes, which still read.
TEST(Languages, GlyphsLanguageTags) {
  std::set<int32_t> seen;
  for (const TGlyphsLanguageTagRecord& r : GlyphsLanguageTagTable) EXPECT_TRUE(seen.insert(r.LCID).second) << r.Tag;
  // "heb" reads as an older three-letter code, but lower-case "iwr" is neither such a code nor a
  // tag in its exact case.
  const std::pair<const char*, int32_t> reads[] = {{"DEU", 0x0407}, {"deu", 0x0407}, {"IWR", 0x040D}, {"heb", 0x040D},
                                                   {"ESP", 0x0C0A}, {"PTG-BR", 0x0416}, {"iwr", -1}, {"dflt", -1}};
  for (const auto& [code, lcid] : reads) EXPECT_EQ(LcidFromGlyphsLanguage(QLatin1String(code)), lcid) << code;
  EXPECT_EQ(GlyphsLanguageFromLcid(0x040D), QStringLiteral("IWR"));
  EXPECT_EQ(GlyphsLanguageFromLcid(0x0C01), QStringLiteral("ARA"));
  // An id without a tag of its own yields empty text, not the tag of a related language.
  EXPECT_EQ(GlyphsLanguageFromLcid(0x0809), QString());
}
