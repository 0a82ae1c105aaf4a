/*
 * Answers questions about OpenType feature and language-system tags from two tables built once, on
 * the first lookup, and never changed afterwards. Lookups scan a table for an exact 32-bit match
 * and fall back to an "Unknown" text or false when the tag is not registered. Text becomes a tag
 * through the script-tag parser, for features and languages alike. The tag list at the end builds
 * on both: its fill routines walk the feature table, and its text form is read back through the
 * same parser.
 */
#include "fontdata/otspec.features.h"

#include <QStringList>

#include <algorithm>
#include <array>

#include "fontdata/fontdata.scripttags.h"
#include "fontdata/otspec.languages.h"
#include "foundation/utils.format.h"

namespace qm {

namespace {

struct TFeatureRow {
  const char* Tag;
  const char* Description;
};

// Registry order; cv01..cv99 and ss01..ss20 are expanded where they stand.
constexpr TFeatureRow kFeaturesBefore[] = {
    {"aalt", "Access All Alternates"}, {"abvf", "Above-base Forms"}, {"abvm", "Above-base Mark Positioning"},
    {"abvs", "Above-base Substitutions"}, {"afrc", "Alternative Fractions"}, {"akhn", "Akhand"},
    {"apkn", "Kerning for Alternate Proportional Widths"}, {"blwf", "Below-base Forms"},
    {"blwm", "Below-base Mark Positioning"}, {"blws", "Below-base Substitutions"}, {"calt", "Contextual Alternates"},
    {"case", "Case-sensitive Forms"}, {"ccmp", "Glyph Composition / Decomposition"},
    {"cfar", "Conjunct Form After Ro"}, {"chws", "Contextual Half-width Spacing"}, {"cjct", "Conjunct Forms"},
    {"clig", "Contextual Ligatures"}, {"cpct", "Centered CJK Punctuation"}, {"cpsp", "Capital Spacing"},
    {"cswh", "Contextual Swash"}, {"curs", "Cursive Positioning"}};
// These rows follow the 21 of kFeaturesBefore and the 99 generated cv tags, so "c2pc" has index
// 120. Moving a row changes the index under which OpenTypeFeature returns it.
constexpr TFeatureRow kFeaturesMiddle[] = {
    {"c2pc", "Petite Capitals From Capitals"}, {"c2sc", "Small Capitals From Capitals"}, {"dist", "Distances"},
    {"dlig", "Discretionary Ligatures"}, {"dnom", "Denominators"}, {"dtls", "Dotless Forms"},
    {"expt", "Expert Forms"}, {"falt", "Final Glyph on Line Alternates"}, {"fin2", "Terminal Forms #2"},
    {"fin3", "Terminal Forms #3"}, {"fina", "Terminal Forms"}, {"flac", "Flattened Accent Forms"},
    {"frac", "Fractions"}, {"fwid", "Full Widths"}, {"half", "Half Forms"}, {"haln", "Halant Forms"},
    {"halt", "Alternate Half Widths"}, {"hist", "Historical Forms"}, {"hkna", "Horizontal Kana Alternates"},
    {"hlig", "Historical Ligatures"}, {"hngl", "Hangul"}, {"hojo", "Hojo Kanji Forms (JIS X 0212-1990 Kanji Forms)"},
    {"hwid", "Half Widths"}, {"init", "Initial Forms"}, {"isol", "Isolated Forms"}, {"ital", "Italics"},
    {"jalt", "Justification Alternates"}, {"jp78", "JIS78 Forms"}, {"jp83", "JIS83 Forms"},
    {"jp90", "JIS90 Forms"}, {"jp04", "JIS2004 Forms"}, {"kern", "Kerning"}, {"lfbd", "Left Bounds"},
    {"liga", "Standard Ligatures"}, {"ljmo", "Leading Jamo Forms"}, {"lnum", "Lining Figures"},
    {"locl", "Localized Forms"}, {"ltra", "Left-to-right Alternates"}, {"ltrm", "Left-to-right Mirrored Forms"},
    {"mark", "Mark Positioning"}, {"med2", "Medial Forms #2"}, {"medi", "Medial Forms"},
    {"mgrk", "Mathematical Greek"}, {"mkmk", "Mark to Mark Positioning"},
    {"mset", "Mark Positioning via Substitution"}, {"nalt", "Alternate Annotation Forms"},
    {"nlck", "NLC Kanji Forms"}, {"nukt", "Nukta Forms"}, {"numr", "Numerators"}, {"onum", "Oldstyle Figures"},
    {"opbd", "Optical Bounds"}, {"ordn", "Ordinals"}, {"ornm", "Ornaments"},
    {"palt", "Proportional Alternate Widths"}, {"pcap", "Petite Capitals"}, {"pkna", "Proportional Kana"},
    {"pnum", "Proportional Figures"}, {"pref", "Pre-base Forms"}, {"pres", "Pre-base Substitutions"},
    {"pstf", "Post-base Forms"}, {"psts", "Post-base Substitutions"}, {"pwid", "Proportional Widths"},
    {"qwid", "Quarter Widths"}, {"rand", "Randomize"}, {"rclt", "Required Contextual Alternates"},
    {"rkrf", "Rakar Forms"}, {"rlig", "Required Ligatures"}, {"rphf", "Reph Forms"}, {"rtbd", "Right Bounds"},
    {"rtla", "Right-to-left Alternates"}, {"rtlm", "Right-to-left Mirrored Forms"},
    {"ruby", "Ruby Notation Forms"}, {"rvrn", "Required Variation Alternates"}, {"salt", "Stylistic Alternates"},
    {"sinf", "Scientific Inferiors"}, {"size", "Optical size"}, {"smcp", "Small Capitals"},
    {"smpl", "Simplified Forms"}};
// Starts at index 218, after the 78 middle rows and the 20 generated ss tags.
constexpr TFeatureRow kFeaturesAfter[] = {
    {"ssty", "Math Script-style Alternates"}, {"stch", "Stretching Glyph Decomposition"}, {"subs", "Subscript"},
    {"sups", "Superscript"}, {"swsh", "Swash"}, {"titl", "Titling"}, {"tjmo", "Trailing Jamo Forms"},
    {"tnam", "Traditional Name Forms"}, {"tnum", "Tabular Figures"}, {"trad", "Traditional Forms"},
    {"twid", "Third Widths"}, {"unic", "Unicase"}, {"valt", "Alternate Vertical Metrics"},
    {"vapk", "Kerning for Alternate Proportional Vertical Metrics"}, {"vatu", "Vattu Variants"},
    {"vchw", "Vertical Contextual Half-width Spacing"}, {"vert", "Vertical Writing"},
    {"vhal", "Alternate Vertical Half Metrics"}, {"vjmo", "Vowel Jamo Forms"}, {"vkna", "Vertical Kana Alternates"},
    {"vkrn", "Vertical Kerning"}, {"vpal", "Proportional Alternate Vertical Metrics"},
    {"vrt2", "Vertical Alternates and Rotation"}, {"vrtr", "Vertical Alternates for Rotation"},
    {"zero", "Slashed Zero"}};
// The deprecated tags close the table.
constexpr TFeatureRow kFeaturesDeprecated[] = {
    {"crcy", "Currency"}, {"dpng", "Diphthongs"}, {"jajp", "Japanese Forms"}, {"kokr", "Korean Forms"},
    {"vivn", "Vietnamese Forms"}, {"zhcn", "Simplified Chinese Forms"}, {"zhtw", "Traditional Chinese Forms"},
    {"trak", "Trak"}, {"vrot", "Vrot"}};

// Only membership counts here: AddDefaultFeatures takes its order from the registry. A tag listed
// here but absent from the registry would pass IsDefaultFeatureTag yet never be added by
// AddDefaultFeatures.
constexpr const char* kDefaultFeatures[] = {"abvf", "abvm", "abvs", "blwm", "blws", "calt", "ccmp", "clig",
                                            "cpsp", "curs", "fin2", "fin3", "fina", "haln", "init", "isol",
                                            "kern", "liga", "ljmo", "locl", "mark", "med2", "medi", "mkmk",
                                            "opbd", "palt", "pres", "psts", "rlig", "size", "tjmo", "vjmo"};

// Registry language names whose identifier keeps words the description drops.
struct TShortNameOverride {
  const char* Tag;
  const char* ShortName;
};
// Tags are compared with the registry row's tag as C strings, so they must be spelled exactly as
// there, with no padding added. An entry that matches no row has no effect.
constexpr TShortNameOverride kLanguageShortNames[] = {
    {"ATS", "GrosVentreAtsina"}, {"BAU", "Baule"}, {"BDC", "EmberaBaudo"}, {"BMB", "BambaraBamanankan"},
    {"BTD", "BatakDairiPakpak"}, {"CHI", "ChichewaChewaNyanja"}, {"CTO", "EmberaCatio"},
    {"DGO", "DogriIndividualLanguage"}, {"DGR", "DogriMacrolanguage"}, {"DIV", "DivehiDhivehiMaldivian"},
    {"FLE", "DutchFlemish"}, {"GIL0", "KiribatiGilbertese"}, {"GKP", "KpelleGuinea"},
    {"HAI", "HaitianHaitianCreole"}, {"HAL", "HalamFalamChin"}, {"KAW", "KawiOldJavanese"}, {"KBC", "Kadiweu"},
    {"KEA", "KabuverdianuCrioulo"}, {"KIK", "KikuyuGikuyu"}, {"KIR", "KirghizKyrgyz"}, {"KMG", "Kate"},
    {"NYN", "NorwegianNynorskNynorskNorwegian"}, {"PRO", "ProvencalOldProvencal"}, {"QUH", "QuechuaBolivia"},
    {"QVI", "QuechuaEcuador"}, {"QWH", "QuechuaPeru"}, {"SNH", "SinhalaSinhalese"},
    {"SYRE", "SyriacEstrangelaScriptVariantEquivalentToISO15924Syre"},
    {"SYRJ", "SyriacWesternScriptVariantEquivalentToISO15924Syrj"},
    {"SYRN", "SyriacEasternScriptVariantEquivalentToISO15924Syrn"}, {"TDC", "EmberaTado"}, {"TYZ", "Tay"},
    {"VOL", "Volapuk"}, {"VRO", "Voro"}, {"XBD", "Lu"}, {"XPE", "KpelleLiberia"}};

// Limited to ASCII on purpose: Qt's own letter test would also accept other alphabets, and those
// must not reach a short name.
bool IsAsciiAlnum(char16_t c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A part in parentheses dropped, accents reduced to their base letters, the
// text split at everything but ASCII letters and digits, each part with a
// capital first letter, joined.
QString ShortNameOf(const QString& aDescription) {
  // Depth counts nested parentheses. A stray closing one cannot push it below zero, while an
  // unclosed opening one drops the rest of the text. "Hojo Kanji Forms (JIS X 0212-1990 Kanji
  // Forms)" leaves "Hojo Kanji Forms ".
  QString text;
  int depth = 0;
  for (QChar c : aDescription) {
    if (c == u'(') ++depth;
    else if (c == u')') depth = std::max(0, depth - 1);
    else if (depth == 0) text += c;
  }
  // Form D splits an accented letter into its base letter and a combining mark, and the mark is
  // then dropped. Were the mark left in, the next loop would take it for a separator and
  // capitalise the letter after it. A letter with no decomposition stays as it is and does act as
  // a separator.
  QString plain;
  for (QChar c : text.normalized(QString::NormalizationForm_D))
    if (c.category() != QChar::Mark_NonSpacing) plain += c;
  // "Case-sensitive Forms" gives "CaseSensitiveForms" and "Terminal Forms #2" gives
  // "TerminalForms2". Only the first character of a part is changed, so capitals further on
  // survive. A digit also ends the start state, so a letter straight after it keeps its case.
  QString result;
  bool start = true;
  for (QChar c : plain) {
    if (!IsAsciiAlnum(c.unicode())) {
      start = true;
      continue;
    }
    result += start ? c.toUpper() : c;
    start = false;
  }
  return result;
}

// Both vectors keep table order, which OpenTypeFeature and OpenTypeLanguage expose by index. The
// feature rows add up to 21 + 99 + 78 + 20 + 25 + 9 = 252, the value of OpenTypeFeatureCount, so
// the constant has to change together with the arrays.
struct TRegistries {
  std::vector<TOpenTypeFeatureDesc> Features;
  std::vector<TOpenTypeLanguageDesc> Languages;

  TRegistries() {
    // The braces fill TOpenTypeFeatureDesc by position and must follow its member order.
    // FeatureTag copies the characters into a number, so aTag need only live for the duration of
    // the call; the temporary byte arrays passed below rely on that.
    auto add = [this](const char* aTag, const QString& aDescription, bool aDeprecated) {
      Features.push_back({aDeprecated, aDescription, ShortNameOf(aDescription), FeatureTag(aTag)});
    };
    for (const TFeatureRow& r : kFeaturesBefore) add(r.Tag, QString::fromLatin1(r.Description), false);
    // The number is padded to two digits in both tag and description: 1 gives "cv01", "Character
    // Variants 01" and the short name "CharacterVariants01".
    for (int i = 1; i <= 99; ++i) {
      const QString number = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
      add(QStringLiteral("cv%1").arg(number).toLatin1().constData(), QStringLiteral("Character Variants ") + number,
          false);
    }
    for (const TFeatureRow& r : kFeaturesMiddle) add(r.Tag, QString::fromLatin1(r.Description), false);
    // Here only the tag is padded: 1 gives "ss01" but "Stylistic Set 1" and "StylisticSet1".
    for (int i = 1; i <= 20; ++i)
      add(QStringLiteral("ss%1").arg(i, 2, 10, QLatin1Char('0')).toLatin1().constData(),
          QStringLiteral("Stylistic Set %1").arg(i), false);
    for (const TFeatureRow& r : kFeaturesAfter) add(r.Tag, QString::fromLatin1(r.Description), false);
    for (const TFeatureRow& r : kFeaturesDeprecated) add(r.Tag, QString::fromLatin1(r.Description), true);

    for (const TLanguageRegistryRow& row : LanguageRegistryRows()) {
      TOpenTypeLanguageDesc desc;
      desc.Description = QString::fromUtf16(row.Name);
      desc.Language = LanguageTag(row.Tag);
      desc.ShortName = ShortNameOf(desc.Description);
      // Runs after ShortNameOf so that a listed name replaces the derived one. The description
      // itself is left alone.
      for (const TShortNameOverride& o : kLanguageShortNames)
        if (qstrcmp(o.Tag, row.Tag) == 0) desc.ShortName = QString::fromLatin1(o.ShortName);
      Languages.push_back(std::move(desc));
    }
  }
};

// A function-local static is built on the first call, and the language guarantees that this
// happens once even with several threads. The constructor must not call anything that comes back
// here, such as FeatureIndex, while it is still running.
const TRegistries& Registries() {
  static const TRegistries registries;
  return registries;
}

// Compares all four bytes, so case and padding matter: "KERN" does not find "kern". Gives the
// first match, or -1.
int FeatureIndex(TOpenTypeFeatureTagRec aTag) {
  const auto& rows = Registries().Features;
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].Feature == aTag) return int(i);
  return -1;
}

// Has no special case for the default tag, whose value is 0; callers that treat it differently
// test IsDefault first.
int LanguageIndex(TOpenTypeLanguageTag aTag) {
  const auto& rows = Registries().Languages;
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].Language == aTag) return int(i);
  return -1;
}

bool IsDigitByte(uint8_t c) { return c >= '0' && c <= '9'; }

QString TrimBlanksAndControls(const QString& aText) { return Trim(aText); }

}  // namespace

// Always four bytes, blanks included; trimming is left to FeatureTagToString.
QByteArray TOpenTypeFeatureTagRec::ToAnsiString() const {
  QByteArray bytes(4, ' ');
  for (int i = 0; i < 4; ++i) bytes[i] = char(Char(i));
  return bytes;
}

// Each byte becomes the code unit of the same value, so bytes above 127 read as Latin-1 and a zero
// byte stays in the text as U+0000.
QString TOpenTypeFeatureTagRec::ToWideString() const {
  QString text;
  for (int i = 0; i < 4; ++i) text += QChar(char16_t(Char(i)));
  return text;
}

// Works for any tag, not just the numbered families: "jp78" gives 78, while "fin2" gives -1
// because "n2" is not a decimal number. Use FeatureParamGroup to learn whether a tag belongs to
// the ss or cv family.
int TOpenTypeFeatureTagRec::TagIndex() const {
  const QString digits = ToWideString().mid(2, 2);
  bool ok = false;
  const int value = digits.toInt(&ok);
  return ok ? value : -1;
}

// The default system has the value 0, which would otherwise come out as four zero bytes, so it is
// given a readable name.
QByteArray TOpenTypeLanguageTag::ToAnsiString() const {
  if (IsDefault()) return QByteArrayLiteral("DFLT");
  return TOpenTypeFeatureTagRec{Signature}.ToAnsiString();
}

QString TOpenTypeLanguageTag::ToWideString() const { return QString::fromLatin1(ToAnsiString()); }

// Decides by the pattern of the tag, not by the registry: "ss45" counts as a stylistic set
// although the table stops at "ss20". Both last characters must be digits, so "cv1 " is
// fpgUndefined.
TFeatureParamGroup FeatureParamGroup(TOpenTypeFeatureTagRec aTag) {
  if (aTag == FeatureTag("size")) return TFeatureParamGroup::fpgOpticalSize;
  const bool digits = IsDigitByte(aTag.Char(2)) && IsDigitByte(aTag.Char(3));
  if (aTag.Char(0) == 's' && aTag.Char(1) == 's' && digits) return TFeatureParamGroup::fpgStylisticSet;
  if (aTag.Char(0) == 'c' && aTag.Char(1) == 'v' && digits) return TFeatureParamGroup::fpgCharacterVariants;
  return TFeatureParamGroup::fpgUndefined;
}

// An index out of range raises std::out_of_range; a negative one becomes a huge size_t and is
// caught by the same check. The reference stays valid because the tables do not change once built.
const TOpenTypeFeatureDesc& OpenTypeFeature(int aIndex) { return Registries().Features.at(size_t(aIndex)); }
const TOpenTypeLanguageDesc& OpenTypeLanguage(int aIndex) { return Registries().Languages.at(size_t(aIndex)); }

char16_t SanitizeTagChar(uint8_t aChar) {
  return (aChar >= 32 && aChar <= 126) || aChar >= 161 ? char16_t(aChar) : u'_';
}

QString FeatureTagDescription(TOpenTypeFeatureTagRec aTag) {
  const int i = FeatureIndex(aTag);
  if (i >= 0) {
    const TOpenTypeFeatureDesc& row = Registries().Features[size_t(i)];
    return row.Deprecated ? row.Description + QStringLiteral(" (Deprecated)") : row.Description;
  }
  // The text is not trimmed, so an unregistered "abc " gives "Unknown_abc " with its blank.
  QString text = QStringLiteral("Unknown_");
  for (int c = 0; c < 4; ++c) text += QChar(SanitizeTagChar(aTag.Char(c)));
  return text;
}

// The fallback uses the trimmed, unsanitized text, unlike FeatureTagDescription: "abc " gives
// "Unknown_abc". For the deprecated "crcy" the result is "Currency_Deprecated", where the
// description reads "Currency (Deprecated)".
QString FeatureTagShortName(TOpenTypeFeatureTagRec aTag) {
  const int i = FeatureIndex(aTag);
  if (i < 0) return QStringLiteral("Unknown_") + FeatureTagToString(aTag);
  const TOpenTypeFeatureDesc& row = Registries().Features[size_t(i)];
  return row.Deprecated ? row.ShortName + QStringLiteral("_Deprecated") : row.ShortName;
}

QString FeatureTagToString(TOpenTypeFeatureTagRec aTag) { return TrimBlanksAndControls(aTag.ToWideString()); }

bool IsDeprecatedFeatureTag(TOpenTypeFeatureTagRec aTag) {
  const int i = FeatureIndex(aTag);
  return i >= 0 && Registries().Features[size_t(i)].Deprecated;
}

bool IsKnownFeatureTag(TOpenTypeFeatureTagRec aTag) { return FeatureIndex(aTag) >= 0; }

bool IsDefaultFeatureTag(TOpenTypeFeatureTagRec aTag) {
  for (const char* tag : kDefaultFeatures)
    if (FeatureTag(tag) == aTag) return true;
  return false;
}

// Uses the script-tag parser, since both kinds of tag share the four-byte layout. On failure aTag
// keeps its old value.
bool TryStrToFeatureTag(const QString& aText, TOpenTypeFeatureTagRec& aTag) {
  TOpenTypeScriptTag tag;
  if (!TryMakeScriptTag(aText, tag)) return false;
  aTag.Signature = tag.Signature;
  return true;
}

// aNumber is written even when the result is false: "kern" leaves -1 in it.
bool TryGetFeatureTagNumber(TOpenTypeFeatureTagRec aTag, int& aNumber) {
  aNumber = aTag.TagIndex();
  return aNumber >= 0;
}

QString LanguageTagDescription(TOpenTypeLanguageTag aTag) {
  if (aTag.IsDefault()) return QStringLiteral("Default");
  const int i = LanguageIndex(aTag);
  return i >= 0 ? Registries().Languages[size_t(i)].Description : QStringLiteral("Unknown");
}

// The default tag skips the lookup and gives "Unknown_DFLT", whereas LanguageTagDescription calls
// it "Default".
QString LanguageTagShortName(TOpenTypeLanguageTag aTag) {
  const int i = aTag.IsDefault() ? -1 : LanguageIndex(aTag);
  return i >= 0 ? Registries().Languages[size_t(i)].ShortName : QStringLiteral("Unknown_") + LanguageTagToString(aTag);
}

QString LanguageTagToString(TOpenTypeLanguageTag aTag) { return TrimBlanksAndControls(aTag.ToWideString()); }

bool IsKnownLanguageTag(TOpenTypeLanguageTag aTag) { return !aTag.IsDefault() && LanguageIndex(aTag) >= 0; }

// As with TryStrToFeatureTag, aTag is untouched when the text is refused.
bool TryStrToLanguageTag(const QString& aText, TOpenTypeLanguageTag& aTag) {
  TOpenTypeScriptTag tag;
  if (!TryMakeScriptTag(aText, tag)) return false;
  aTag.Signature = tag.Signature;
  return true;
}

// Bytes are put back at the shifts they were read from, so the new value can be compared directly
// with the old: "abc " becomes "ABC ". aResult is set in every case. A tag with no small letters
// returns false even if it is registered, since there was nothing to change.
bool TryUpperCaseLanguageTag(TOpenTypeLanguageTag aTag, TOpenTypeLanguageTag& aResult) {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) {
    uint8_t c = aTag.Char(i);
    if (c >= 'a' && c <= 'z') c = uint8_t(c - 'a' + 'A');
    value |= uint32_t(c) << (8 * i);
  }
  aResult.Signature = value;
  if (value == aTag.Signature) return false;
  // Compares trimmed texts rather than signatures, so blanks at either end do not affect the
  // match.
  const QString text = Trim(TOpenTypeFeatureTagRec{value}.ToWideString());
  for (const TOpenTypeLanguageDesc& row : Registries().Languages)
    if (Trim(TOpenTypeFeatureTagRec{row.Language.Signature}.ToWideString()) == text) return true;
  return false;
}

// ---------------------------------------------------------------------------

int32_t TOpenTypeFeatureTagRecList::IndexOf(TOpenTypeFeatureTagRec aTag) const {
  auto it = std::find(fItems.begin(), fItems.end(), aTag);
  return it == fItems.end() ? -1 : int32_t(it - fItems.begin());
}

// Goes through text and back so that a raw number with unusable characters is refused. False
// therefore means either an invalid tag or one already in the list. The overload taking a tag
// record skips this check.
bool TOpenTypeFeatureTagRecList::AddFeature(uint32_t aTag) {
  TOpenTypeFeatureTagRec tag;
  if (!TryStrToFeatureTag(TOpenTypeFeatureTagRec{aTag}.ToWideString(), tag)) return false;
  return AddUniqueTag(tag);
}

bool TOpenTypeFeatureTagRecList::AddUniqueTag(TOpenTypeFeatureTagRec aTag) {
  if (IndexOf(aTag) >= 0) return false;
  fItems.push_back(aTag);
  return true;
}

// Appends in registry order, deprecated tags included. Tags already in the list keep their place.
void TOpenTypeFeatureTagRecList::AddAllKnownFeatures() {
  for (const TOpenTypeFeatureDesc& row : Registries().Features) AddFeature(row.Feature.Signature);
}

void TOpenTypeFeatureTagRecList::AddDefaultFeatures() {
  for (const TOpenTypeFeatureDesc& row : Registries().Features)
    if (IsDefaultFeatureTag(row.Feature)) AddFeature(row.Feature.Signature);
}

// Adds "palt" along with "kern"; each is skipped if already there.
void TOpenTypeFeatureTagRecList::AddKernFeature() {
  AddFeature(FeatureTag("kern").Signature);
  AddFeature(FeatureTag("palt").Signature);
}

// Tags new to this list go to its end in the source's order.
void TOpenTypeFeatureTagRecList::DoInclude(const TOpenTypeFeatureTagRecList& aSource) {
  for (TOpenTypeFeatureTagRec tag : aSource.fItems) AddUniqueTag(tag);
}

void TOpenTypeFeatureTagRecList::DoExclude(const TOpenTypeFeatureTagRecList& aSource) {
  for (TOpenTypeFeatureTagRec tag : aSource.fItems) RemoveFeature(tag);
}

// Erases the first occurrence only. A tag that Add or LoadFromString stored twice keeps its second
// entry, and one pass of DoExclude over a source naming it once does the same.
bool TOpenTypeFeatureTagRecList::RemoveFeature(TOpenTypeFeatureTagRec aTag) {
  const int32_t index = IndexOf(aTag);
  if (index < 0) return false;
  fItems.erase(fItems.begin() + index);
  return true;
}

QString TOpenTypeFeatureTagRecList::SaveToString() const {
  QStringList items;
  for (TOpenTypeFeatureTagRec tag : fItems) {
    QString text = tag.ToWideString();
    bool quote = false;
    // LoadFromString splits at commas and at anything up to the blank, so an item holding one of
    // these must be quoted, padding included. The tags "kern" and "abc " are saved as kern,"abc ".
    // A quote inside an item is doubled.
    for (QChar c : text)
      if (c.unicode() <= 0x20 || c == u',' || c == u'"') quote = true;
    if (quote) text = u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
    items << text;
  }
  return items.join(u',');
}

// Replaces the whole list, even when the text is empty or nothing in it is valid. Commas, blanks
// and control characters all separate items outside quotes, and runs of them produce no empty
// items.
void TOpenTypeFeatureTagRecList::LoadFromString(const QString& aText) {
  fItems.clear();
  QStringList items;
  QString current;
  bool inQuotes = false;
  // Records that the item had quotes, so that "" still counts as an item although current is
  // empty.
  bool haveItem = false;
  for (int i = 0; i < aText.size(); ++i) {
    const QChar c = aText[i];
    if (inQuotes) {
      if (c == u'"') {
        // A doubled quote stands for one quote character, and the extra step skips its twin. For
        // "a""b" the item is a"b; the last quote has no twin and ends the quoted part.
        if (i + 1 < aText.size() && aText[i + 1] == u'"') {
          current += c;
          ++i;
        } else {
          inQuotes = false;
        }
      } else {
        current += c;
      }
      continue;
    }
    if (c == u'"') {
      inQuotes = true;
      haveItem = true;
    } else if (c == u',' || c.unicode() <= 0x20) {
      if (haveItem || !current.isEmpty()) items << current;
      current.clear();
      haveItem = false;
    } else {
      current += c;
    }
  }
  // The last item has no separator after it and is stored here. With an unclosed quote, everything
  // up to the end of the text belongs to that item.
  if (haveItem || !current.isEmpty()) items << current;
  // Items that are not valid tags are skipped without notice. Tags are appended without a
  // duplicate test, so a tag written twice is stored twice.
  for (const QString& item : items) {
    TOpenTypeFeatureTagRec tag;
    if (TryStrToFeatureTag(item, tag)) fItems.push_back(tag);
  }
}

// Stable, so tags that differ only in case, such as "KERN" and "kern", keep their relative order.
// Digits sort before letters, which puts "c2pc" ahead of "calt", unlike the registry order.
// SortKey would give a different order because it does distinguish case.
void TOpenTypeFeatureTagRecList::SortByTag() {
  std::stable_sort(fItems.begin(), fItems.end(), [](TOpenTypeFeatureTagRec a, TOpenTypeFeatureTagRec b) {
    return a.ToWideString().compare(b.ToWideString(), Qt::CaseInsensitive) < 0;
  });
}

}  // namespace qm
