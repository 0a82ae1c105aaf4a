/*
 * Answers questions about OpenType scripts: which name belongs to a tag, which tag belongs to a
 * Unicode script name, and how a script behaves in shaping. A constant list of tags and
 * descriptions is turned once, on first use, into a table with derived short names, and the
 * lookups scan that table from the top. Because the first match wins, the order of the rows
 * matters wherever a tag occurs twice. The class tests at the end do not use the table; they
 * compare against short fixed lists and the special script values. Nothing here changes after the
 * table is built.
 */
#include "fontdata/fontdata.scripttags.h"

#include <QStringList>

#include <array>

#include "foundation/utils.ansi.h"
#include "foundation/utils.format.h"

namespace qm {

namespace {

// Raw row from which TScriptTable builds its entries. The list must fill all OpenTypeScriptCount
// places: a missing row would leave null pointers that the table constructor then reads. Tags
// shorter than four characters, such as "yi", are padded with blanks by ScriptTag.
struct TScriptRow {
  const char* Tag;
  const char16_t* Description;
};

// The OpenType script-tag registry, in the order the program lists it.
constexpr TScriptRow cScriptRows[OpenTypeScriptCount] = {
    {"adlm", u"Adlam"},
    {"ahom", u"Ahom"},
    {"hluw", u"Anatolian Hieroglyphs"},
    {"arab", u"Arabic"},
    {"armn", u"Armenian"},
    {"avst", u"Avestan"},
    {"bali", u"Balinese"},
    {"bamu", u"Bamum"},
    {"bass", u"Bassa Vah"},
    {"batk", u"Batak"},
    {"beng", u"Bangla"},
    {"bng2", u"Bangla v.2"},
    {"berf", u"Beria Erfe"},
    {"bhks", u"Bhaiksuki"},
    {"bopo", u"Bopomofo"},
    {"brah", u"Brahmi"},
    {"brai", u"Braille"},
    {"bugi", u"Buginese"},
    {"buhd", u"Buhid"},
    {"byzm", u"Byzantine Music"},
    {"cans", u"Canadian Syllabics"},
    {"cari", u"Carian"},
    {"aghb", u"Caucasian Albanian"},
    {"cakm", u"Chakma"},
    {"cham", u"Cham"},
    {"cher", u"Cherokee"},
    {"chrs", u"Chorasmian"},
    {"hani", u"CJK Ideographic"},
    {"copt", u"Coptic"},
    {"cprt", u"Cypriot Syllabary"},
    {"cpmn", u"Cypro-Minoan"},
    {"cyrl", u"Cyrillic"},
    {"DFLT", u"Default"},
    {"dsrt", u"Deseret"},
    {"deva", u"Devanagari"},
    {"dev2", u"Devanagari v.2"},
    {"diak", u"Dives Akuru"},
    {"dogr", u"Dogra"},
    {"dupl", u"Duployan"},
    {"egyp", u"Egyptian Hieroglyphs"},
    {"elba", u"Elbasan"},
    {"elym", u"Elymaic"},
    {"ethi", u"Ethiopic"},
    {"gara", u"Garay"},
    {"geor", u"Georgian"},
    {"glag", u"Glagolitic"},
    {"goth", u"Gothic"},
    {"gran", u"Grantha"},
    {"grek", u"Greek"},
    {"gujr", u"Gujarati"},
    {"gjr2", u"Gujarati v.2"},
    {"gong", u"Gunjala Gondi"},
    {"guru", u"Gurmukhi"},
    {"gur2", u"Gurmukhi v.2"},
    {"gukh", u"Gurung Khema"},
    {"hang", u"Hangul"},
    {"jamo", u"Hangul Jamo"},
    {"rohg", u"Hanifi Rohingya"},
    {"hano", u"Hanunoo"},
    {"hatr", u"Hatran"},
    {"hebr", u"Hebrew"},
    {"kana", u"Hiragana"},
    {"armi", u"Imperial Aramaic"},
    {"phli", u"Inscriptional Pahlavi"},
    {"prti", u"Inscriptional Parthian"},
    {"java", u"Javanese"},
    {"kthi", u"Kaithi"},
    {"knda", u"Kannada"},
    {"knd2", u"Kannada v.2"},
    {"kana", u"Katakana"},
    {"kawi", u"Kawi"},
    {"kali", u"Kayah Li"},
    {"khar", u"Kharosthi"},
    {"kits", u"Khitan Small Script"},
    {"khmr", u"Khmer"},
    {"khoj", u"Khojki"},
    {"sind", u"Khudawadi"},
    {"krai", u"Kirat Rai"},
    {"lao", u"Lao"},
    {"latn", u"Latin"},
    {"lepc", u"Lepcha"},
    {"limb", u"Limbu"},
    {"lina", u"Linear A"},
    {"linb", u"Linear B"},
    {"lisu", u"Lisu"},
    {"lyci", u"Lycian"},
    {"lydi", u"Lydian"},
    {"mahj", u"Mahajani"},
    {"maka", u"Makasar"},
    {"mlym", u"Malayalam"},
    {"mlm2", u"Malayalam v.2"},
    {"mand", u"Mandaic, Mandaean"},
    {"mani", u"Manichaean"},
    {"marc", u"Marchen"},
    {"gonm", u"Masaram Gondi"},
    {"math", u"Mathematical text layout"},
    {"medf", u"Medefaidrin"},
    {"mtei", u"Meitei Mayek"},
    {"mend", u"Mende Kikakui"},
    {"merc", u"Meroitic Cursive"},
    {"mero", u"Meroitic Hieroglyphs"},
    {"plrd", u"Miao"},
    {"modi", u"Modi"},
    {"mong", u"Mongolian"},
    {"mroo", u"Mro"},
    {"mult", u"Multani"},
    {"musc", u"Musical Symbols"},
    {"mymr", u"Myanmar"},
    {"mym2", u"Myanmar v.2"},
    {"nbat", u"Nabataean"},
    {"nagm", u"Nag Mundari"},
    {"nand", u"Nandinagari"},
    {"newa", u"Newa"},
    {"talu", u"New Tai Lue"},
    {"nko", u"N'Ko"},
    {"nshu", u"Nüshu"},
    {"hmnp", u"Nyiakeng Puachue Hmong"},
    {"orya", u"Odia"},
    {"ory2", u"Odia v.2"},
    {"ogam", u"Ogham"},
    {"olck", u"Ol Chiki"},
    {"onao", u"Ol Onal"},
    {"ital", u"Old Italic"},
    {"hung", u"Old Hungarian"},
    {"narb", u"Old North Arabian"},
    {"perm", u"Old Permic"},
    {"xpeo", u"Old Persian Cuneiform"},
    {"sogo", u"Old Sogdian"},
    {"sarb", u"Old South Arabian"},
    {"orkh", u"Old Turkic, Orkhon Runic"},
    {"ougr", u"Old Uyghur"},
    {"osge", u"Osage"},
    {"osma", u"Osmanya"},
    {"hmng", u"Pahawh Hmong"},
    {"palm", u"Palmyrene"},
    {"pauc", u"Pau Cin Hau"},
    {"phag", u"Phags-pa"},
    {"phnx", u"Phoenician"},
    {"phlp", u"Psalter Pahlavi"},
    {"rjng", u"Rejang"},
    {"runr", u"Runic"},
    {"samr", u"Samaritan"},
    {"saur", u"Saurashtra"},
    {"shrd", u"Sharada"},
    {"shaw", u"Shavian"},
    {"sidd", u"Siddham"},
    {"sidt", u"Sidetic"},
    {"sgnw", u"Sign Writing"},
    {"sinh", u"Sinhala"},
    {"sogd", u"Sogdian"},
    {"sora", u"Sora Sompeng"},
    {"soyo", u"Soyombo"},
    {"xsux", u"Sumero-Akkadian Cuneiform"},
    {"sund", u"Sundanese"},
    {"sunu", u"Sunuwar"},
    {"sylo", u"Syloti Nagri"},
    {"syrc", u"Syriac"},
    {"tglg", u"Tagalog"},
    {"tagb", u"Tagbanwa"},
    {"tale", u"Tai Le"},
    {"lana", u"Tai Tham"},
    {"tavt", u"Tai Viet"},
    {"tayo", u"Tai Yo"},
    {"takr", u"Takri"},
    {"taml", u"Tamil"},
    {"tml2", u"Tamil v.2"},
    {"tnsa", u"Tangsa"},
    {"tang", u"Tangut"},
    {"telu", u"Telugu"},
    {"tel2", u"Telugu v.2"},
    {"thaa", u"Thaana"},
    {"thai", u"Thai"},
    {"tibt", u"Tibetan"},
    {"tfng", u"Tifinagh"},
    {"tirh", u"Tirhuta"},
    {"todr", u"Todhri"},
    {"tols", u"Tolong Siki"},
    {"toto", u"Toto"},
    {"tutg", u"Tulu-Tigalari"},
    {"ugar", u"Ugaritic Cuneiform"},
    {"vai", u"Vai"},
    {"vith", u"Vithkuqi"},
    {"wcho", u"Wancho"},
    {"wara", u"Warang Citi"},
    {"yezi", u"Yezidi"},
    {"yi", u"Yi"},
    {"zanb", u"Zanabazar Square"},
};

// "Bangla v.2" gives "BanglaV2", "N'Ko" "NKo", "Nüshu" "Nushu".
QString MakeShortName(const QString& aDescription) {
  QString plain;
  // Decomposition splits a letter such as "ü" into "u" and a combining mark, and dropping the
  // non-spacing marks leaves the bare letter.
  for (QChar c : aDescription.normalized(QString::NormalizationForm_D))
    if (c.category() != QChar::Mark_NonSpacing) plain.append(c);
  QString result;
  QString part;
  // Ends the current word: its first character is raised, the rest keeps its case. An empty word
  // is ignored, so the comma and blank in "Mandaic, Mandaean" act as a single break and give
  // "MandaicMandaean".
  auto flush = [&] {
    if (!part.isEmpty()) {
      part[0] = part[0].toUpper();
      result += part;
      part.clear();
    }
  };
  for (QChar c : plain) {
    if (c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char(',') || c == QLatin1Char('\'') ||
        c == QLatin1Char('.'))
      flush();
    else
      part.append(c);
  }
  // The last word has no separator behind it and would be lost without this call.
  flush();
  return result;
}

// Rows and UpperShortNames run in parallel: the same index means the same script in both. The
// constructor fills them in the order of cScriptRows, which is the order that index-based callers
// see.
struct TScriptTable {
  std::array<TOpenTypeScriptDesc, OpenTypeScriptCount> Rows;
  std::array<QString, OpenTypeScriptCount> UpperShortNames;
  TScriptTable() {
    for (int i = 0; i < OpenTypeScriptCount; ++i) {
      TOpenTypeScriptDesc& row = Rows[i];
      row.Description = QString::fromUtf16(cScriptRows[i].Description);
      row.ShortName = MakeShortName(row.Description);
      row.Script = ScriptTag(cScriptRows[i].Tag);
      // Stored in upper case so that a name lookup converts its key once and then just compares.
      UpperShortNames[i] = row.ShortName.toUpper();
    }
  }
};

// Built at the first call, so code that runs during static initialisation can use it too, whatever
// the order of the source files. The returned reference stays valid until the program ends.
const TScriptTable& Table() {
  static const TScriptTable table;  // thread-safe initialisation
  return table;
}

// Gives the row index, or -1 when the tag is not listed. For "kana" it gives the Hiragana row,
// which stands before Katakana. The special values, such as ScriptMixed, equal no packed tag and
// therefore give -1.
int IndexOfTag(TOpenTypeScriptTag aScript) {
  const TScriptTable& t = Table();
  for (int i = 0; i < OpenTypeScriptCount; ++i)
    if (t.Rows[i].Script == aScript) return i;
  return -1;
}

constexpr TOpenTypeScriptTag T(const char* aText) { return ScriptTag(aText); }

// The array is taken by reference so that its length N is deduced, which lets a list grow without
// a separate count.
template <size_t N>
bool OneOf(TOpenTypeScriptTag aScript, const TOpenTypeScriptTag (&aList)[N]) {
  for (const TOpenTypeScriptTag& s : aList)
    if (s == aScript) return true;
  return false;
}

}  // namespace

// Returns four bytes for every value, in reading order and with the padding blanks kept: "lao "
// stays four long. A special value comes out as control bytes, ScriptNone as four zero bytes.
QByteArray TOpenTypeScriptTag::ToAnsiString2() const {
  QByteArray bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[i] = Char(i);
  return bytes;
}

QString TOpenTypeScriptTag::ToString() const { return AnsiToString(ToAnsiString2()); }

// at() throws std::out_of_range for a bad index. A negative index becomes a huge number in the
// cast and is caught the same way.
const TOpenTypeScriptDesc& OpenTypeScript(int aIndex) { return Table().Rows.at(static_cast<size_t>(aIndex)); }

QString ScriptTagText(TOpenTypeScriptTag aScript) { return Trim(aScript.ToString()); }

// Blanks count as allowed characters and just a wholly blank text is refused, so "yi  " passes.
// Case is not checked, which lets "DFLT" through as well as "latn".
bool IsValidScriptTagText(const QString& aText) {
  if (aText.isEmpty() || aText.size() > 4 || Trim(aText).isEmpty()) return false;
  for (QChar c : aText)
    if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
  return true;
}

// Checking first guarantees one to four plain ASCII characters, so the copy below cannot lose part
// of the text. The buffer starts as blanks, which do the padding: "yi" becomes 'y', 'i', ' ', ' '
// and the number 0x20206979, the same as ScriptTag("yi").
bool TryMakeScriptTag(const QString& aText, TOpenTypeScriptTag& aTag) {
  if (!IsValidScriptTagText(aText)) return false;
  const QByteArray bytes = StringToAnsi(aText);
  char chars[5] = {' ', ' ', ' ', ' ', 0};
  for (int i = 0; i < 4 && i < bytes.size(); ++i) chars[i] = bytes[i];
  aTag = ScriptTag(chars);
  return true;
}

QString ScriptNameOfTag(TOpenTypeScriptTag aScript) {
  const int i = IndexOfTag(aScript);
  return i >= 0 ? Table().Rows[i].Description : QStringLiteral("Unknown");
}

// An unlisted tag "abcd" gives "Unknown_abcd", which keeps different unlisted tags apart where
// ScriptNameOfTag gives them one common name.
QString ScriptNameOfTagEx(TOpenTypeScriptTag aScript) {
  const int i = IndexOfTag(aScript);
  return i >= 0 ? Table().Rows[i].Description : QStringLiteral("Unknown_") + ScriptTagText(aScript);
}

// The special script values count as not known, since they have no row in the table.
bool IsKnownScriptTag(TOpenTypeScriptTag aScript) { return IndexOfTag(aScript) >= 0; }
bool IsKnownScriptTagEx(TOpenTypeScriptTag aScript) { return IsKnownScriptTag(aScript); }

// Version-2 tags do not occur in the first column, so applying this twice gives the same result as
// applying it once.
TOpenTypeScriptTag ToIndicV2Tag(TOpenTypeScriptTag aScript) {
  static constexpr TOpenTypeScriptTag cPairs[][2] = {
      {T("beng"), T("bng2")}, {T("deva"), T("dev2")}, {T("gujr"), T("gjr2")}, {T("guru"), T("gur2")},
      {T("knda"), T("knd2")}, {T("mlym"), T("mlm2")}, {T("mymr"), T("mym2")}, {T("orya"), T("ory2")},
      {T("taml"), T("tml2")}, {T("telu"), T("tel2")}};
  for (const auto& pair : cPairs)
    if (pair[0] == aScript) return pair[1];
  return aScript;
}

// Tries the table first, then the names whose spelling differs from it, and ends with ScriptNone
// for anything else. A caller can therefore tell an unrecognised name (ScriptNone) from a
// recognised one that is given no tag (ScriptUnknown).
TOpenTypeScriptTag ScriptTagFromUnicodeScriptName(const QString& aName) {
  // Brings the name into the form of UpperShortNames: "Old_Italic" becomes "OLDITALIC", which
  // equals the upper-cased "OldItalic" of the table.
  const QString key = QString(aName).remove(QLatin1Char('_')).toUpper();
  const TScriptTable& t = Table();
  // A hit on an Indic script is moved to its version-2 tag: "Devanagari" finds the row deva and
  // returns dev2.
  for (int i = 0; i < OpenTypeScriptCount; ++i)
    if (t.UpperShortNames[i] == key) return ToIndicV2Tag(t.Rows[i].Script);
  if (aName == QLatin1String("Common")) return ScriptCommon;
  // The table calls these two scripts Odia and Bangla, so the names Oriya and Bengali cannot match
  // there. The version-2 tags are given directly to agree with what a table hit returns.
  if (aName.compare(QLatin1String("Oriya"), Qt::CaseInsensitive) == 0) return T("ory2");
  if (aName.compare(QLatin1String("Bengali"), Qt::CaseInsensitive) == 0) return T("bng2");
  struct TNamed {
    const char* Name;
    TOpenTypeScriptTag Script;
  };
  // These names find no row because the table's description is worded differently: "Han" stands
  // there as "CJK Ideographic", "Cypriot" as "Cypriot Syllabary". They are compared with case and
  // underscores as written, unlike the table lookup.
  static constexpr TNamed cNamed[] = {
      {"Canadian_Aboriginal", ScriptUnknown}, {"Han", T("hani")},         {"Inherited", ScriptInherited},
      {"Ugaritic", T("ugar")},                {"Cypriot", T("cprt")},     {"Old_Persian", T("xpeo")},
      {"Kharoshthi", T("khar")},              {"Cuneiform", ScriptUnknown}, {"Meetei_Mayek", T("mtei")},
      {"Old_Turkic", T("orkh")},              {"Mandaic", T("mand")}};
  for (const TNamed& n : cNamed)
    if (aName == QLatin1String(n.Name)) return n.Script;
  return ScriptNone;
}

// ScriptUnknown and ScriptMixed are not neutral: they stand for real scripts, even though no
// single tag describes them.
bool IsNeutralScript(TOpenTypeScriptTag aScript) {
  return aScript == ScriptNone || aScript == ScriptCommon || aScript == ScriptInherited;
}

// Merges the scripts of two pieces of text; the weaker value gives way to the stronger, in the
// order none, inherited, common, real script. Common with latn gives latn, and latn with grek
// gives ScriptMixed. Once mixed, a result stays mixed, so the scripts of a longer text can be
// merged one after the other in any order with the same outcome.
TOpenTypeScriptTag CombineScripts(TOpenTypeScriptTag a, TOpenTypeScriptTag b) {
  if (a == ScriptNone) return b;
  if (b == ScriptNone) return a;
  // Inherited must be tested before common, so that the pair of the two gives common whichever
  // side each stands on.
  if (a == ScriptInherited) return b;
  if (b == ScriptInherited) return a;
  if (a == ScriptCommon) return b;
  if (b == ScriptCommon) return a;
  if (a != b) return ScriptMixed;
  return a;
}

// Not the opposite of IsComplexScript: a script such as hani is in neither list, so a false result
// here does not mean complex.
bool IsSimpleScript(TOpenTypeScriptTag aScript) {
  static constexpr TOpenTypeScriptTag cList[] = {ScriptCommon, ScriptInherited, T("latn"), T("grek"), T("cyrl"),
                                                 T("armn"),    T("geor"),       T("runr"), T("ogam")};
  return OneOf(aScript, cList);
}

bool IsComplexScript(TOpenTypeScriptTag aScript) {
  static constexpr TOpenTypeScriptTag cList[] = {T("arab"), T("syrc"), T("hebr"), T("thaa"), T("thai"), T("deva"),
                                                 T("dev2"), T("beng"), T("bng2"), T("telu"), T("tel2")};
  return OneOf(aScript, cList);
}

bool IsRightToLeftScript(TOpenTypeScriptTag aScript) {
  static constexpr TOpenTypeScriptTag cList[] = {T("arab"), T("hebr"), T("syrc"), T("thaa"),
                                                 T("nko"),  T("mand"), T("adlm"), T("samr")};
  return OneOf(aScript, cList);
}

// Each script listed here is also in the complex list, but not the reverse: thaa and thai are
// complex without being cursive here.
bool IsCursiveScript(TOpenTypeScriptTag aScript) {
  static constexpr TOpenTypeScriptTag cList[] = {T("arab"), T("syrc"), T("hebr"), T("deva"),
                                                 T("dev2"), T("beng"), T("bng2")};
  return OneOf(aScript, cList);
}

// Whatever is not listed as right to left counts as left to right, including the neutral values.
// ScriptCommon thus matches direction 0 and fails direction 1.
bool MatchesScriptDirection(TOpenTypeScriptTag aScript, uint8_t aDirection) {
  if (aDirection == 0) return !IsRightToLeftScript(aScript);
  if (aDirection == 1) return IsRightToLeftScript(aScript);
  return true;
}

// A common or inherited glyph has no script of its own, so the text's script decides: with arab it
// matches, with latn it does not. A glyph with a script of its own has to match exactly, whether
// or not that script is complex.
bool ScriptMatchesComplex(TOpenTypeScriptTag aScript, TOpenTypeScriptTag aGlyphScript) {
  if (aGlyphScript == ScriptCommon || aGlyphScript == ScriptInherited) return IsComplexScript(aScript);
  return aScript == aGlyphScript;
}

// Same rule as ScriptMatchesComplex with the narrower cursive list: a common glyph in thaa text
// matches there but not here.
bool ScriptMatchesCursive(TOpenTypeScriptTag aScript, TOpenTypeScriptTag aGlyphScript) {
  if (aGlyphScript == ScriptCommon || aGlyphScript == ScriptInherited) return IsCursiveScript(aScript);
  return aScript == aGlyphScript;
}

// Unlike the complex and cursive tests, a common or inherited glyph matches every script.
bool ScriptMatchesCase(TOpenTypeScriptTag aScript, TOpenTypeScriptTag aGlyphScript, bool aGreekCyrillicAsLatin) {
  if (aGlyphScript == ScriptCommon || aGlyphScript == ScriptInherited) return true;
  // Just the glyph side is mapped. With the option on, a cyrl glyph matches latn and no longer
  // matches cyrl, so the caller passes latn for all three.
  if (aGreekCyrillicAsLatin && (aGlyphScript == T("grek") || aGlyphScript == T("cyrl"))) aGlyphScript = T("latn");
  return aScript == aGlyphScript;
}

}  // namespace qm
