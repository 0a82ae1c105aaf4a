#pragma once
// Windows language identifiers (LCIDs) with their ISO language and region
// codes, the two short tables of the languages whose codes the program
// writes in its own short forms, and the OpenType language tags by which
// .glyphs files name the languages of names and labels. Lookups run over the
// whole table, so when several rows match, the last one decides.
#include <QString>

#include <cstdint>

namespace qm {

struct TLocaleLanguageRecord {
  int32_t LCID;
  const char* ISO639_1or2;  // empty when the row has no code
  const char* ISO3166;
  const char* LCStr;
};

struct TGlyphsLangRecord {
  int32_t LCID;
  const char* ISO639_3;
};

struct TDefaultLangRecord {
  int32_t LCID;
  const char* ISO639_1or2;
};

struct TGlyphsLanguageTagRecord {
  int32_t LCID;
  const char* Tag;
};

inline constexpr int LocaleLanguageCount = 205;
inline constexpr int GlyphsLanguageCount = 8;
inline constexpr int DefaultLanguageCount = 8;
inline constexpr int GlyphsLanguageTagCount = 83;
extern const TLocaleLanguageRecord LocaleLanguageTable[LocaleLanguageCount];
extern const TGlyphsLangRecord GlyphsLanguageTable[GlyphsLanguageCount];
extern const TDefaultLangRecord DefaultLanguageTable[DefaultLanguageCount];
extern const TGlyphsLanguageTagRecord GlyphsLanguageTagTable[GlyphsLanguageTagCount];

// Three-letter codes, compared upper-cased; -1 / empty when none.
int32_t LcidFromIso639_3(const QString& aCode);
QString Iso639_3FromLcid(int32_t aLcid);
// The language of a name or label in a .glyphs file: its OpenType language
// tag ("DEU", "IWR"; the ids glyphsLib gives them), or the three-letter
// code older files of the program wrote ("deu", "heb"); -1 when none.
int32_t LcidFromGlyphsLanguage(const QString& aCode);
// The tag a .glyphs file names the language by; empty when it has none.
QString GlyphsLanguageFromLcid(int32_t aLcid);
// Short codes, compared exactly; -1 for an empty code or when none.
int32_t LcidFromIso639_1(const QString& aCode);
QString Iso639_1FromLcid(int32_t aLcid);
// "en", "en-GB"; "??" when no code results.
QString LanguageTagFromLcid(int32_t aLcid);
int32_t LcidFromLanguageTag(const QString& aTag);
// The row's text, else "Unknown [<decimal>]".
QString LanguageNameFromLcid(int32_t aLcid);

}  // namespace qm
