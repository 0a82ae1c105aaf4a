#include "fontdata/fontdata.languages.h"

#include <QStringList>

#include "foundation/utils.format.h"

namespace qm {

// Row order matters, because LcidFromLanguageTag keeps the last match. "es-ES" stands in two rows,
// 0x0C0A and then 0x040A, and resolves to 0x040A; "sr-RS" resolves to 0x081A, the Latin row,
// because it follows the Cyrillic one. Sorting the rows by id would change such results. Rows and
// LocaleLanguageCount must change together: too many rows do not compile, and too few leave
// zero-filled rows with null text pointers at the end.
const TLocaleLanguageRecord LocaleLanguageTable[LocaleLanguageCount] = {
    {0x0436, "af", "ZA", "Afrikaans - South Africa"},
    {0x041C, "sq", "AL", "Albanian - Albania"},
    {0x0484, "gsw", "FR", "Alsatian - France"},
    {0x045E, "am", "ET", "Amharic - Ethiopia"},
    {0x1401, "ar", "DZ", "Arabic - Algeria"},
    {0x3C01, "ar", "BH", "Arabic - Bahrain"},
    {0x0C01, "ar", "EG", "Arabic - Egypt"},
    {0x0801, "ar", "IQ", "Arabic - Iraq"},
    {0x2C01, "ar", "JO", "Arabic - Jordan"},
    {0x3401, "ar", "KW", "Arabic - Kuwait"},
    {0x3001, "ar", "LB", "Arabic - Lebanon"},
    {0x1001, "ar", "LY", "Arabic - Libya"},
    {0x1801, "ar", "MA", "Arabic - Morocco"},
    {0x2001, "ar", "OM", "Arabic - Oman"},
    {0x4001, "ar", "QA", "Arabic - Qatar"},
    {0x0401, "ar", "SA", "Arabic - Saudi Arabia"},
    {0x2801, "ar", "SY", "Arabic - Syria"},
    {0x1C01, "ar", "TN", "Arabic - Tunisia"},
    {0x3801, "ar", "AE", "Arabic - U.A.E."},
    {0x2401, "ar", "YE", "Arabic - Yemen"},
    {0x042B, "hy", "AM", "Armenian - Armenia"},
    {0x044D, "as", "IN", "Assamese - India"},
    {0x082C, "az", "AZ", "Azeri (Cyrillic) - Azerbaijan"},
    {0x042C, "az", "AZ", "Azeri (Latin) - Azerbaijan"},
    {0x046D, "ba", "RU", "Bashkir - Russia"},
    {0x042D, "eu", "ES", "Basque - Basque"},
    {0x0423, "be", "BY", "Belarusian - Belarus"},
    {0x0845, "bn", "BD", "Bengali - Bangladesh"},
    {0x0445, "bn", "IN", "Bengali - India"},
    {0x201A, "bs", "BA", "Bosnian (Cyrillic) - Bosnia and Herzegovina"},
    {0x141A, "bs", "BA", "Bosnian (Latin) - Bosnia and Herzegovina"},
    {0x047E, "br", "FR", "Breton - France"},
    {0x0402, "bg", "BG", "Bulgarian - Bulgaria"},
    {0x0403, "ca", "ES", "Catalan - Catalan"},
    {0x0C04, "zh", "HK", "Chinese - Hong Kong S.A.R."},
    {0x1404, "zh", "MO", "Chinese - Macao S.A.R."},
    {0x0804, "zh", "CN", "Chinese - People's Republic of China"},
    {0x1004, "zh", "SG", "Chinese - Singapore"},
    {0x0404, "zh", "TW", "Chinese - Taiwan"},
    {0x0483, "co", "FR", "Corsican - France"},
    {0x041A, "hr", "HR", "Croatian - Croatia"},
    {0x101A, "hr", "BA", "Croatian (Latin) - Bosnia and Herzegovina"},
    {0x0405, "cs", "CZ", "Czech - Czech Republic"},
    {0x0406, "da", "DK", "Danish - Denmark"},
    {0x048C, "prs", "AF", "Dari - Afghanistan"},
    {0x0465, "dv", "MV", "Divehi - Maldives"},
    {0x0813, "nl", "BE", "Dutch - Belgium"},
    {0x0413, "nl", "NL", "Dutch - Netherlands"},
    {0x0C09, "en", "AU", "English - Australia"},
    {0x2809, "en", "BZ", "English - Belize"},
    {0x1009, "en", "CA", "English - Canada"},
    {0x2409, "en", "", "English - Caribbean"},
    {0x4009, "en", "IN", "English - India"},
    {0x1809, "en", "IE", "English - Ireland"},
    {0x2009, "en", "JM", "English - Jamaica"},
    {0x4409, "en", "MY", "English - Malaysia"},
    {0x1409, "en", "NZ", "English - New Zealand"},
    {0x3409, "en", "PH", "English - Republic of the Philippines"},
    {0x4809, "en", "SG", "English - Singapore"},
    {0x1C09, "en", "ZA", "English - South Africa"},
    {0x2C09, "en", "TT", "English - Trinidad and Tobago"},
    {0x0809, "en", "GB", "English - United Kingdom"},
    {0x0409, "en", "US", "English - United States"},
    {0x3009, "en", "ZW", "English - Zimbabwe"},
    {0x0425, "et", "EE", "Estonian - Estonia"},
    {0x0438, "fo", "FO", "Faroese - Faroe Islands"},
    {0x0464, "fil", "PH", "Filipino - Philippines"},
    {0x040B, "fi", "FI", "Finnish - Finland"},
    {0x080C, "fr", "BE", "French - Belgium"},
    {0x0C0C, "fr", "CA", "French - Canada"},
    {0x040C, "fr", "FR", "French - France"},
    {0x140C, "fr", "LU", "French - Luxembourg"},
    {0x180C, "fr", "MC", "French - Principality of Monaco"},
    {0x100C, "fr", "CH", "French - Switzerland"},
    {0x0462, "fy", "NL", "Frisian - Netherlands"},
    {0x0456, "gl", "ES", "Galician - Galician"},
    {0x0437, "ka", "GE", "Georgian - Georgia"},
    {0x0C07, "de", "AT", "German - Austria"},
    {0x0407, "de", "DE", "German - Germany"},
    {0x1407, "de", "LI", "German - Liechtenstein"},
    {0x1007, "de", "LU", "German - Luxembourg"},
    {0x0807, "de", "CH", "German - Switzerland"},
    {0x0408, "el", "GR", "Greek - Greece"},
    {0x046F, "kl", "GL", "Greenlandic - Greenland"},
    {0x0447, "gu", "IN", "Gujarati - India"},
    {0x0468, "ha", "NG", "Hausa (Latin) - Nigeria"},
    {0x040D, "he", "IL", "Hebrew - Israel"},
    {0x0439, "hi", "IN", "Hindi - India"},
    {0x040E, "hu", "HU", "Hungarian - Hungary"},
    {0x040F, "is", "IS", "Icelandic - Iceland"},
    {0x0470, "ig", "NG", "Igbo - Nigeria"},
    {0x0421, "id", "ID", "Indonesian - Indonesia"},
    {0x045D, "iu", "CA", "Inuktitut - Canada"},
    {0x085D, "iu", "CA", "Inuktitut (Latin) - Canada"},
    {0x083C, "ga", "IE", "Irish - Ireland"},
    {0x0434, "xh", "ZA", "isiXhosa - South Africa"},
    {0x0435, "zu", "ZA", "isiZulu - South Africa"},
    {0x0410, "it", "IT", "Italian - Italy"},
    {0x0810, "it", "CH", "Italian - Switzerland"},
    {0x0411, "ja", "JP", "Japanese - Japan"},
    {0x044B, "kn", "IN", "Kannada - India"},
    {0x043F, "kk", "KZ", "Kazakh - Kazakhstan"},
    {0x0453, "km", "KH", "Khmer - Cambodia"},
    {0x0486, "", "", "K'iche - Guatemala"},
    {0x0487, "rw", "RW", "Kinyarwanda - Rwanda"},
    {0x0441, "sw", "KE", "Kiswahili - Kenya"},
    {0x0457, "kok", "IN", "Konkani - India"},
    {0x0412, "ko", "KR", "Korean - Korea"},
    {0x0440, "ky", "KG", "Kyrgyz - Kyrgyzstan"},
    {0x0454, "lo", "LA", "Lao - Lao P.D.R."},
    {0x0426, "lv", "LV", "Latvian - Latvia"},
    {0x0427, "lt", "LT", "Lithuanian - Lithuania"},
    {0x082E, "dsb", "DE", "Lower Sorbian - Germany"},
    {0x046E, "lb", "LU", "Luxembourgish - Luxembourg"},
    {0x042F, "mk", "MK", "Macedonian (FYROM) - Former Yugoslav Republic of Macedonia"},
    {0x083E, "ms", "BN", "Malay - Brunei Darussalam"},
    {0x043E, "ms", "MY", "Malay - Malaysia"},
    {0x044C, "ml", "IN", "Malayalam - India"},
    {0x043A, "mt", "MT", "Maltese - Malta"},
    {0x0481, "mi", "NZ", "Maori - New Zealand"},
    {0x047A, "arn", "CL", "Mapudungun - Chile"},
    {0x044E, "mr", "IN", "Marathi - India"},
    {0x047C, "moh", "CA", "Mohawk - Mohawk"},
    {0x0450, "mn", "MN", "Mongolian (Cyrillic) - Mongolia"},
    {0x0850, "mn", "CN", "Mongolian (Traditional) - People's Republic of China"},
    {0x0461, "ne", "NP", "Nepali - Nepal"},
    {0x0414, "nb", "NO", "Norwegian (Bokmal) - Norway"},
    {0x0814, "nn", "NO", "Norwegian (Nynorsk) - Norway"},
    {0x0482, "oc", "FR", "Occitan - France"},
    {0x0448, "or", "IN", "Odia (formerly Oriya) - India"},
    {0x0463, "ps", "AF", "Pashto - Afghanistan"},
    {0x0415, "pl", "PL", "Polish - Poland"},
    {0x0416, "pt", "BR", "Portuguese - Brazil"},
    {0x0816, "pt", "PT", "Portuguese - Portugal"},
    {0x0446, "pa", "IN", "Punjabi - India"},
    {0x046B, "qu", "BO", "Quechua - Bolivia"},
    {0x086B, "qu", "EC", "Quechua - Ecuador"},
    {0x0C6B, "qu", "PE", "Quechua - Peru"},
    {0x0418, "ro", "RO", "Romanian - Romania"},
    {0x0417, "rm", "CH", "Romansh - Switzerland"},
    {0x0419, "ru", "RU", "Russian - Russia"},
    {0x243B, "smn", "FI", "Sami (Inari) - Finland"},
    {0x103B, "smj", "NO", "Sami (Lule) - Norway"},
    {0x143B, "smj", "", "Sami (Lule) - Sweden"},
    {0x0C3B, "sma", "FI", "Sami (Northern) - Finland"},
    {0x043B, "sma", "NO", "Sami (Northern) - Norway"},
    {0x083B, "sma", "SE", "Sami (Northern) - Sweden"},
    {0x203B, "sms", "FI", "Sami (Skolt) - Finland"},
    {0x183B, "sma", "NO", "Sami (Southern) - Norway"},
    {0x1C3B, "sma", "SE", "Sami (Southern) - Sweden"},
    {0x044F, "sa", "IN", "Sanskrit - India"},
    {0x1C1A, "sr", "BA", "Serbian (Cyrillic) - Bosnia and Herzegovina"},
    {0x0C1A, "sr", "RS", "Serbian (Cyrillic) - Serbia"},
    {0x181A, "sr", "BA", "Serbian (Latin) - Bosnia and Herzegovina"},
    {0x081A, "sr", "RS", "Serbian (Latin) - Serbia"},
    {0x046C, "", "", "Sesotho sa Leboa - South Africa"},
    {0x0432, "", "", "Setswana - South Africa"},
    {0x045B, "si", "LK", "Sinhala - Sri Lanka"},
    {0x041B, "sk", "SK", "Slovak - Slovakia"},
    {0x0424, "sl", "SI", "Slovenian - Slovenia"},
    {0x2C0A, "es", "AR", "Spanish - Argentina"},
    {0x400A, "es", "BO", "Spanish - Bolivia"},
    {0x340A, "es", "CL", "Spanish - Chile"},
    {0x240A, "es", "CO", "Spanish - Colombia"},
    {0x140A, "es", "CR", "Spanish - Costa Rica"},
    {0x1C0A, "es", "DO", "Spanish - Dominican Republic"},
    {0x300A, "es", "EC", "Spanish - Ecuador"},
    {0x440A, "es", "SV", "Spanish - El Salvador"},
    {0x100A, "es", "GT", "Spanish - Guatemala"},
    {0x480A, "es", "HN", "Spanish - Honduras"},
    {0x080A, "es", "MX", "Spanish - Mexico"},
    {0x4C0A, "es", "NI", "Spanish - Nicaragua"},
    {0x180A, "es", "PA", "Spanish - Panama"},
    {0x3C0A, "es", "PY", "Spanish - Paraguay"},
    {0x280A, "es", "PE", "Spanish - Peru"},
    {0x500A, "es", "PR", "Spanish - Puerto Rico"},
    {0x0C0A, "es", "ES", "Spanish (Modern Sort) - Spain"},
    {0x040A, "es", "ES", "Spanish (Traditional Sort) - Spain"},
    {0x540A, "es", "US", "Spanish - United States"},
    {0x380A, "es", "UY", "Spanish - Uruguay"},
    {0x200A, "es", "VE", "Spanish - Venezuela"},
    {0x081D, "sv", "FI", "Swedish - Finland"},
    {0x041D, "sv", "SE", "Swedish - Sweden"},
    {0x045A, "syr", "SY", "Syriac - Syria"},
    {0x0428, "tg", "TJ", "Tajik (Cyrillic) - Tajikistan"},
    {0x085F, "zgh", "DZ", "Tamazight (Latin) - Algeria"},
    {0x0449, "ta", "IN", "Tamil - India"},
    {0x0444, "tt", "RU", "Tatar - Russia"},
    {0x044A, "te", "IN", "Telugu - India"},
    {0x041E, "th", "TH", "Thai - Thailand"},
    {0x0451, "bo", "CN", "Tibetan - PRC"},
    {0x041F, "tr", "TR", "Turkish - Turkey"},
    {0x0442, "tk", "TM", "Turkmen - Turkmenistan"},
    {0x0480, "ug", "CN", "Uighur - PRC"},
    {0x0422, "uk", "UA", "Ukrainian - Ukraine"},
    {0x042E, "hsb", "DE", "Upper Sorbian - Germany"},
    {0x0420, "ur", "PK", "Urdu - Islamic Republic of Pakistan"},
    {0x0843, "uz", "UZ", "Uzbek (Cyrillic) - Uzbekistan"},
    {0x0443, "uz", "UZ", "Uzbek (Latin) - Uzbekistan"},
    {0x042A, "vi", "VN", "Vietnamese - Vietnam"},
    {0x0452, "cy", "GB", "Welsh - United Kingdom"},
    {0x0488, "wo", "SN", "Wolof - Senegal"},
    {0x0485, "sah", "RU", "Yakut - Russia"},
    {0x0478, "ii", "CN", "Yi - PRC"},
    {0x046A, "yo", "NG", "Yoruba - Nigeria"},
};

// Each code stands for one id only: "ara" is 0x0C01, so the other Arabic ids have no three-letter
// code here. The languages are not quite those of DefaultLanguageTable, which has Greek where this
// one has Arabic.
const TGlyphsLangRecord GlyphsLanguageTable[GlyphsLanguageCount] = {
    {0x0413, "nld"}, {0x0409, "eng"}, {0x040B, "fin"}, {0x040C, "fra"},
    {0x0407, "deu"}, {0x040D, "heb"}, {0x040E, "hun"}, {0x0C01, "ara"}};

// A row here makes its id the plain form of the language: 0x0413 is written "nl" without a region,
// while 0x0813 has no row and becomes "nl-BE" from the large table. It also decides which id a
// bare code means, so adding a row changes both the tags written and the ids read.
const TDefaultLangRecord DefaultLanguageTable[DefaultLanguageCount] = {
    {0x0413, "nl"}, {0x0409, "en"}, {0x040B, "fi"}, {0x040C, "fr"},
    {0x0407, "de"}, {0x0408, "el"}, {0x040D, "he"}, {0x040E, "hu"}};

// The tags glyphsLib reads in names and labels (its build refuses any other
// in a label), with the ids it gives them; "MNG" is its own, as it reads it.
const TGlyphsLanguageTagRecord GlyphsLanguageTagTable[GlyphsLanguageTagCount] = {
    {0x0436, "AFK"}, {0x0C01, "ARA"}, {0x044D, "ASM"}, {0x042C, "AZE"}, {0x0423, "BEL"}, {0x0845, "BEN"},
    {0x0402, "BGR"}, {0x047E, "BRE"}, {0x0403, "CAT"}, {0x0405, "CSY"}, {0x0406, "DAN"}, {0x0407, "DEU"},
    {0x0408, "ELL"}, {0x0409, "ENG"}, {0x0C0A, "ESP"}, {0x0425, "ETI"}, {0x042D, "EUQ"}, {0x040B, "FIN"},
    {0x0813, "FLE"}, {0x0438, "FOS"}, {0x040C, "FRA"}, {0x0462, "FRI"}, {0x046F, "GRN"}, {0x0447, "GUJ"},
    {0x0468, "HAU"}, {0x0439, "HIN"}, {0x041A, "HRV"}, {0x040E, "HUN"}, {0x042B, "HVE"}, {0x083C, "IRI"},
    {0x040F, "ISL"}, {0x0410, "ITA"}, {0x040D, "IWR"}, {0x0411, "JPN"}, {0x044B, "KAN"}, {0x0437, "KAT"},
    {0x043F, "KAZ"}, {0x0453, "KHM"}, {0x0457, "KOK"}, {0x0454, "LAO"}, {0x082E, "LSB"}, {0x0427, "LTH"},
    {0x0426, "LVI"}, {0x044E, "MAR"}, {0x042F, "MKD"}, {0x044C, "MLR"}, {0x043E, "MLY"}, {0x0352, "MNG"},
    {0x043A, "MTS"}, {0x0461, "NEP"}, {0x0413, "NLD"}, {0x0414, "NOB"}, {0x0448, "ORI"}, {0x0446, "PAN"},
    {0x0463, "PAS"}, {0x0415, "PLK"}, {0x0816, "PTG"}, {0x0416, "PTG-BR"}, {0x0417, "RMS"}, {0x0418, "ROM"},
    {0x0419, "RUS"}, {0x044F, "SAN"}, {0x041B, "SKY"}, {0x0424, "SLV"}, {0x041C, "SQI"}, {0x081A, "SRB"},
    {0x041D, "SVE"}, {0x0449, "TAM"}, {0x0444, "TAT"}, {0x044A, "TEL"}, {0x041E, "THA"}, {0x0451, "TIB"},
    {0x041F, "TRK"}, {0x0422, "UKR"}, {0x0420, "URD"}, {0x042E, "USB"}, {0x0480, "UYG"}, {0x0443, "UZB"},
    {0x042A, "VIT"}, {0x0452, "WEL"}, {0x0C04, "ZHH"}, {0x0804, "ZHS"}, {0x0404, "ZHT"},
};

namespace {

// Makes a QString of a table's code or tag so that it can be compared with a caller's string or
// returned. Display names do not pass through here; LanguageNameFromLcid reads them as UTF-8.
QString Latin(const char* aText) { return QString::fromLatin1(aText); }

}  // namespace

// Both sides are upper-cased, so "deu", "Deu" and "DEU" all give 0x0407. An empty code equals no
// row and gives -1.
int32_t LcidFromIso639_3(const QString& aCode) {
  const QString code = aCode.toUpper();
  int32_t result = -1;
  for (const TGlyphsLangRecord& r : GlyphsLanguageTable)
    if (Latin(r.ISO639_3).toUpper() == code) result = r.LCID;
  return result;
}

// Needs the exact id, not just the language: 0x0C01 gives "ara", but 0x0401, also Arabic, gives an
// empty string.
QString Iso639_3FromLcid(int32_t aLcid) {
  QString result;
  for (const TGlyphsLangRecord& r : GlyphsLanguageTable)
    if (r.LCID == aLcid) result = Latin(r.ISO639_3);
  return result;
}

// The tag comparison is case-sensitive and comes first. "IWR" is found there as 0x040D; "heb" is
// not a tag, so it falls through to the three-letter table and gives the same id. Because that
// table ignores case, "HEB" is accepted as well.
int32_t LcidFromGlyphsLanguage(const QString& aCode) {
  for (const TGlyphsLanguageTagRecord& r : GlyphsLanguageTagTable)
    if (aCode == QLatin1String(r.Tag)) return r.LCID;
  return LcidFromIso639_3(aCode);
}

// Returns at the first match; no id occurs twice in the tag table, so its order has no effect on
// the result. There is no fallback to the three-letter codes or to a related region: 0x0407 gives
// "DEU", but 0x0807, German in Switzerland, gives an empty string.
QString GlyphsLanguageFromLcid(int32_t aLcid) {
  for (const TGlyphsLanguageTagRecord& r : GlyphsLanguageTagTable)
    if (r.LCID == aLcid) return Latin(r.Tag);
  return QString();
}

// Searches only the short table and respects case, so "de" gives 0x0407 while "DE" and "sv" give
// -1. LcidFromLanguageTag relies on that -1 to know that it must search the large table.
int32_t LcidFromIso639_1(const QString& aCode) {
  if (aCode.isEmpty()) return -1;
  int32_t result = -1;
  for (const TDefaultLangRecord& r : DefaultLanguageTable)
    if (Latin(r.ISO639_1or2) == aCode) result = r.LCID;
  return result;
}

// An empty result means that the id has no short form, which is what sends LanguageTagFromLcid on
// to the large table.
QString Iso639_1FromLcid(int32_t aLcid) {
  QString result;
  for (const TDefaultLangRecord& r : DefaultLanguageTable)
    if (r.LCID == aLcid) result = Latin(r.ISO639_1or2);
  return result;
}

QString LanguageTagFromLcid(int32_t aLcid) {
  QString result = Iso639_1FromLcid(aLcid);
  // The short form wins over the large table, which also lists these ids with a region: 0x0409
  // ends here as "en", not "en-US".
  if (!result.isEmpty()) return result;
  for (const TLocaleLanguageRecord& r : LocaleLanguageTable) {
    if (r.LCID != aLcid) continue;
    // Assigning rather than appending starts the tag afresh, so nothing of an earlier match would
    // remain if an id stood in two rows.
    result = Latin(r.ISO639_1or2);
    if (!result.isEmpty() && r.ISO3166[0] != 0) result += QLatin1Char('-') + Latin(r.ISO3166);
  }
  return result.isEmpty() ? QStringLiteral("??") : result;
}

// Not a strict inverse of LanguageTagFromLcid, since several ids can share one tag: 0x0C0A is
// written as "es-ES", which reads back as 0x040A. Parts after the second are ignored.
int32_t LcidFromLanguageTag(const QString& aTag) {
  const QStringList parts = aTag.split(QLatin1Char('-'));
  // Splitting an empty text still yields one empty part, so the second test is the one that
  // catches it. It also stops a tag such as "-GB", and keeps an empty code from matching the rows
  // of the large table that have none.
  if (parts.isEmpty() || parts[0].isEmpty()) return -1;
  const QString first = parts[0];
  // This first answer is the plain language, and it remains the result unless a later search
  // replaces it.
  int32_t result = LcidFromIso639_1(Trim(first));
  if (parts.size() == 1) {
    // A bare code searches the large table only when the short one lacks it. Without this test
    // "de" would end at the last German row, 0x0807 for Switzerland, instead of 0x0407. For "sv"
    // the short table gives -1, and the last of the two Swedish rows gives 0x041D.
    if (result < 0)
      for (const TLocaleLanguageRecord& r : LocaleLanguageTable)
        if (Latin(r.ISO639_1or2) == first) result = r.LCID;
  } else if (!Trim(parts[1]).isEmpty()) {
    // Language and region must both match exactly, including case. For "en-GB" the result starts
    // as 0x0409 and becomes 0x0809 here. For "en-XX" no row matches, so 0x0409 stays: an unknown
    // region falls back to the plain language if the short table has it, and otherwise gives -1.
    for (const TLocaleLanguageRecord& r : LocaleLanguageTable)
      if (Latin(r.ISO639_1or2) == first && Latin(r.ISO3166) == parts[1]) result = r.LCID;
  }
  return result;
}

// Returns at the first matching row. An id known to another table can still be missing here:
// 0x0352, which the tag table lists as "MNG", gives "Unknown [850]", the id in decimal. The -1 of
// a failed code lookup gives "Unknown [-1]".
QString LanguageNameFromLcid(int32_t aLcid) {
  for (const TLocaleLanguageRecord& r : LocaleLanguageTable)
    if (r.LCID == aLcid) return QString::fromUtf8(r.LCStr);
  return QStringLiteral("Unknown [") + QString::number(aLcid) + QLatin1Char(']');
}

}  // namespace qm
