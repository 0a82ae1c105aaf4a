/*
 * Checks four-character OpenType script tags: how they are stored and parsed, how Unicode script
 * names map to them, and how scripts combine and match. Special values such as ScriptCommon,
 * ScriptInherited, ScriptUnknown, ScriptMixed and ScriptNone behave differently from one another,
 * and much of the checking concerns those differences.
 */
#include <gtest/gtest.h>

#include "fontdata/fontdata.scripttags.h"
#include "support/testsupport.h"

using namespace qm;

TEST(ScriptTags, TagRecordReadsAsLittleEndianNumberAndPaddedText) {
  // The first letter occupies the lowest byte: 'l' 6C, 'a' 61, 't' 74, 'n' 6E give 0x6E74616C.
  // Shorter tags are filled with blanks to four characters, which ScriptTagText removes again.
  EXPECT_EQ(ScriptTag("latn").Signature, 0x6E74616Cu);
  EXPECT_TRUE(ScriptTag("latn").IsSame(0x6E74616Cu));
  EXPECT_EQ(ScriptTag("lao").ToString(), QStringLiteral("lao "));
  EXPECT_EQ(ScriptTag("yi").ToAnsiString2(), QByteArray("yi  "));
  EXPECT_EQ(ScriptTagText(ScriptTag("lao")), QStringLiteral("lao"));
}

TEST(ScriptTags, TableHasTheRegistryWithShortNames) {
  EXPECT_EQ(OpenTypeScript(0).Script, ScriptTag("adlm"));
  EXPECT_EQ(OpenTypeScript(OpenTypeScriptCount - 1).Script, ScriptTag("zanb"));
  // Searches by tag, so the checks do not depend on row positions. An absent tag returns empty
  // text and fails the comparison.
  auto shortNameOf = [](const char* tag) {
    for (int i = 0; i < OpenTypeScriptCount; ++i)
      if (OpenTypeScript(i).Script == ScriptTag(tag)) return OpenTypeScript(i).ShortName;
    return QString();
  };
  EXPECT_EQ(shortNameOf("bng2"), QStringLiteral("BanglaV2"));
  EXPECT_EQ(shortNameOf("nko"), QStringLiteral("NKo"));
  EXPECT_EQ(shortNameOf("nshu"), QStringLiteral("Nushu"));
  EXPECT_EQ(shortNameOf("mand"), QStringLiteral("MandaicMandaean"));
}

TEST(ScriptTags, UnicodeScriptNamesMapToTags) {
  // Indic scripts and Myanmar map to their newer tags, for example Devanagari to "dev2" and not
  // "deva". Two kinds of failure are kept apart: "Canadian_Aboriginal" gives ScriptUnknown,
  // whereas "Unknown" and the wrongly cased "common" give ScriptNone.
  const struct {
    const char* name;
    TOpenTypeScriptTag tag;
  } cases[] = {{"Latin", ScriptTag("latn")},       {"Greek", ScriptTag("grek")},
               {"Hiragana", ScriptTag("kana")},    {"Katakana", ScriptTag("kana")},
               {"Nko", ScriptTag("nko")},          {"Phags_Pa", ScriptTag("phag")},
               {"Devanagari", ScriptTag("dev2")},  {"Tamil", ScriptTag("tml2")},
               {"Myanmar", ScriptTag("mym2")},     {"Bengali", ScriptTag("bng2")},
               {"Oriya", ScriptTag("ory2")},       {"Han", ScriptTag("hani")},
               {"Old_Italic", ScriptTag("ital")},  {"Old_Turkic", ScriptTag("orkh")},
               {"Mandaic", ScriptTag("mand")},     {"Meetei_Mayek", ScriptTag("mtei")},
               {"Common", ScriptCommon},           {"Inherited", ScriptInherited},
               {"Canadian_Aboriginal", ScriptUnknown}, {"Cuneiform", ScriptUnknown},
               {"Unknown", ScriptNone},            {"common", ScriptNone}};
  for (const auto& c : cases)
    EXPECT_EQ(ScriptTagFromUnicodeScriptName(QString::fromLatin1(c.name)), c.tag) << c.name;
}

TEST(ScriptTags, NamesOfTags) {
  // Hiragana and Katakana share the tag "kana", so the way back can return just one of them.
  EXPECT_EQ(ScriptNameOfTag(ScriptTag("kana")), QStringLiteral("Hiragana"));
  EXPECT_EQ(ScriptNameOfTag(ScriptNone), QStringLiteral("Unknown"));
  // The Ex variant appends the tag itself, which keeps unrecognized scripts distinguishable.
  EXPECT_EQ(ScriptNameOfTagEx(ScriptTag("abcd")), QStringLiteral("Unknown_abcd"));
  EXPECT_TRUE(IsKnownScriptTag(ScriptTag("DFLT")));
  EXPECT_FALSE(IsKnownScriptTagEx(ScriptTag("abcd")));
}

TEST(ScriptTags, MakingTagsFromText) {
  TOpenTypeScriptTag tag = ScriptTag("keep");
  EXPECT_TRUE(TryMakeScriptTag(QStringLiteral("ab"), tag));
  EXPECT_EQ(tag.ToString(), QStringLiteral("ab  "));
  // Reset because the successful call overwrote it. The refused inputs (five characters, blanks,
  // empty, a control character) must leave the caller's value as it was.
  tag = ScriptTag("keep");
  EXPECT_FALSE(TryMakeScriptTag(QStringLiteral("latin"), tag));
  EXPECT_FALSE(TryMakeScriptTag(QStringLiteral("  "), tag));
  EXPECT_FALSE(TryMakeScriptTag(QString(), tag));
  EXPECT_FALSE(TryMakeScriptTag(QStringLiteral("a\x01"), tag));
  EXPECT_EQ(tag, ScriptTag("keep"));
}

TEST(ScriptTags, CombiningAndClasses) {
  // Neutral scripts give way to a real one, Common wins over Inherited, and anything wins over
  // ScriptNone. Two different real scripts become ScriptMixed.
  EXPECT_EQ(CombineScripts(ScriptCommon, ScriptTag("latn")), ScriptTag("latn"));
  EXPECT_EQ(CombineScripts(ScriptTag("latn"), ScriptTag("grek")), ScriptMixed);
  EXPECT_EQ(CombineScripts(ScriptInherited, ScriptCommon), ScriptCommon);
  EXPECT_EQ(CombineScripts(ScriptNone, ScriptInherited), ScriptInherited);
  // Direction 0 accepts Latin but refuses Arabic, 1 does the reverse, and 2 accepts Latin as well.
  EXPECT_FALSE(MatchesScriptDirection(ScriptTag("arab"), 0));
  EXPECT_TRUE(MatchesScriptDirection(ScriptTag("latn"), 0));
  EXPECT_TRUE(MatchesScriptDirection(ScriptTag("arab"), 1));
  EXPECT_FALSE(MatchesScriptDirection(ScriptTag("latn"), 1));
  EXPECT_TRUE(MatchesScriptDirection(ScriptTag("latn"), 2));
  EXPECT_TRUE(IsNeutralScript(ScriptInherited));
  EXPECT_FALSE(IsNeutralScript(ScriptUnknown));
  EXPECT_TRUE(IsSimpleScript(ScriptTag("ogam")));
  EXPECT_TRUE(IsComplexScript(ScriptTag("tel2")));
  EXPECT_TRUE(IsCursiveScript(ScriptTag("bng2")));
  EXPECT_FALSE(IsCursiveScript(ScriptTag("thaa")));
  // A neutral second script does not decide the match; the first one's class does, so Arabic
  // passes and Latin fails.
  EXPECT_TRUE(ScriptMatchesComplex(ScriptTag("arab"), ScriptCommon));
  EXPECT_FALSE(ScriptMatchesComplex(ScriptTag("latn"), ScriptInherited));
  EXPECT_TRUE(ScriptMatchesCursive(ScriptTag("syrc"), ScriptTag("syrc")));
  // The last argument lets two different cased scripts match. Against a neutral script it is not
  // needed.
  EXPECT_TRUE(ScriptMatchesCase(ScriptTag("latn"), ScriptTag("cyrl"), true));
  EXPECT_FALSE(ScriptMatchesCase(ScriptTag("latn"), ScriptTag("cyrl"), false));
  EXPECT_TRUE(ScriptMatchesCase(ScriptTag("arab"), ScriptCommon, false));
  // Tags without a newer Indic form come back unchanged, so callers can pass any of the tags shown
  // here without testing first.
  EXPECT_EQ(ToIndicV2Tag(ScriptTag("knda")), ScriptTag("knd2"));
  EXPECT_EQ(ToIndicV2Tag(ScriptTag("latn")), ScriptTag("latn"));
}
