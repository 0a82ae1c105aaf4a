/*
 * Splits one line of VOLT or feature-file text into tokens and colours a document's blocks with
 * them. Both languages share one scanner, hash and keyword lookup; a TLanguage holds what differs
 * between them. Scan cuts out a word, KeywordKind hashes it into a table of keyword numbers and
 * confirms the candidate by comparing the text. The tables are built on first use and only read
 * afterwards. highlightBlock maps each token's kind to one of seven attributes and sets its
 * format.
 */
#include "designer/syntaxscanners.h"

#include <QStringList>

namespace qm {

namespace {

using K = TtkTokenKind;

// A keyword and the kind its token gets. Text must be plain ASCII, as it is compared one char to
// one code unit, and its case matters to the displayed list, not to matching.
struct TKeyword {
  const char* Text;  // in the case the editor lists it
  TtkTokenKind Kind;
};

// An entry's position is its number in the hash table, stored as int8_t, so a list can hold at
// most 128 entries. The order is also the order of the displayed list. A new keyword needs a hash
// value no other entry has, see BuildTable.
constexpr TKeyword kVOLTKeywords[] = {
    {"ADJUST_BY", K::tkSymbol},
    {"ADJUST_PAIR", K::tkDeclarationKeyword},
    {"ADJUST_SINGLE", K::tkDeclarationKeyword},
    {"ADV", K::tkDeclarationKeyword},
    {"ALL", K::tkLookupFlags},
    {"ANCHOR", K::tkDeclarationKeyword},
    {"AS_POSITION", K::tkDeclarationKeyword},
    {"AS_SUBSTITUTION", K::tkDeclarationKeyword},
    {"AT", K::tkSymbol},
    {"ATTACH", K::tkDeclarationKeyword},
    {"ATTACH_CARET_ON", K::tkDeclarationKeyword},
    {"ATTACH_CURSIVE", K::tkDeclarationKeyword},
    {"BASE", K::tkDeclarationKeyword},
    {"BY", K::tkSymbol},
    {"CMAP_FORMAT", K::tkDeclarationKeyword},
    {"COMMENTS", K::tkDeclarationKeyword},
    {"COMPILER_USEEXTENSIONLOOKUPS", K::tkDeclarationKeyword},
    {"COMPILER_USEPAIRPOSFORMAT2", K::tkDeclarationKeyword},
    {"COMPONENT", K::tkDeclarationKeyword},
    {"COMPONENTS", K::tkDeclarationKeyword},
    {"DEF_ANCHOR", K::tkSection},
    {"DEF_FEATURE", K::tkSection},
    {"DEF_GLYPH", K::tkSection},
    {"DEF_GROUP", K::tkSection},
    {"DEF_LANGSYS", K::tkSection},
    {"DEF_LOOKUP", K::tkSection},
    {"DEF_SCRIPT", K::tkSection},
    {"DIRECTION", K::tkLookupFlags},
    {"DO_NOT_TOUCH_CMAP", K::tkDeclarationKeyword},
    {"DX", K::tkDeclarationKeyword},
    {"DY", K::tkDeclarationKeyword},
    {"EMPTY", K::tkDeclarationKeyword},
    {"END", K::tkDeclarationKeyword},
    {"END_ADJUST", K::tkDeclarationKeyword},
    {"END_ANCHOR", K::tkSection},
    {"END_ATTACH", K::tkDeclarationKeyword},
    {"END_CONTEXT", K::tkDeclarationKeyword},
    {"END_ENUM", K::tkDeclarationKeyword},
    {"END_FEATURE", K::tkSection},
    {"END_GLYPH", K::tkSection},
    {"END_GROUP", K::tkSection},
    {"END_LANGSYS", K::tkSection},
    {"END_POS", K::tkDeclarationKeyword},
    {"END_POSITION", K::tkDeclarationKeyword},
    {"END_SCRIPT", K::tkSection},
    {"END_SUB", K::tkDeclarationKeyword},
    {"END_SUBSTITUTION", K::tkDeclarationKeyword},
    {"ENTER", K::tkDeclarationKeyword},
    {"ENUM", K::tkDeclarationKeyword},
    {"EXCEPT_CONTEXT", K::tkDeclarationKeyword},
    {"EXIT", K::tkDeclarationKeyword},
    {"FIRST", K::tkDeclarationKeyword},
    {"GLYPH", K::tkDeclarationKeyword},
    {"GRID_PPEM", K::tkDeclarationKeyword},
    {"GROUP", K::tkDeclarationKeyword},
    {"ID", K::tkDeclarationKeyword},
    {"IN_CONTEXT", K::tkDeclarationKeyword},
    {"LEFT", K::tkDeclarationKeyword},
    {"LIGATURE", K::tkDeclarationKeyword},
    {"LOCKED", K::tkDeclarationKeyword},
    {"LOOKUP", K::tkDeclarationKeyword},
    {"LTR", K::tkLookupFlags},
    {"MARK", K::tkDeclarationKeyword},
    {"MARK_GLYPH_SET", K::tkLookupFlags},
    {"NAME", K::tkDeclarationKeyword},
    {"NONE", K::tkLookupFlags},
    {"ON", K::tkSymbol},
    {"POS", K::tkDeclarationKeyword},
    {"PPOSITIONING_PPEM", K::tkDeclarationKeyword},
    {"PRESENTATION_PPEM", K::tkDeclarationKeyword},
    {"PROCESS_BASE", K::tkLookupFlags},
    {"PROCESS_MARKS", K::tkLookupFlags},
    {"RANGE", K::tkDeclarationKeyword},
    {"REVERSAL", K::tkDeclarationKeyword},
    {"RIGHT", K::tkDeclarationKeyword},
    {"RTL", K::tkLookupFlags},
    {"SECOND", K::tkDeclarationKeyword},
    {"SKIP_BASE", K::tkLookupFlags},
    {"SKIP_MARKS", K::tkLookupFlags},
    {"SUB", K::tkDeclarationKeyword},
    {"TAG", K::tkDeclarationKeyword},
    {"TO", K::tkSymbol},
    {"TYPE", K::tkDeclarationKeyword},
    {"UNICODE", K::tkDeclarationKeyword},
    {"UNICODEVALUES", K::tkDeclarationKeyword},
    {"WITH", K::tkDeclarationKeyword},
};

// The same rules hold here as for kVOLTKeywords. Mixed-case entries such as IgnoreMarks keep their
// case for display, while a typed "ignoremarks" matches them too.
constexpr TKeyword kFEAKeywords[] = {
    {"anchor", K::tkDeclarationKeyword},
    {"anchorDef", K::tkDeclarationKeyword},
    {"anon", K::tkDeclarationKeyword},
    {"anonymous", K::tkDeclarationKeyword},
    {"base", K::tkDeclarationKeyword},
    {"by", K::tkDeclarationKeyword},
    {"class", K::tkSection},
    {"conditionset", K::tkSection},
    {"contourpoint", K::tkDeclarationKeyword},
    {"cursive", K::tkDeclarationKeyword},
    {"device", K::tkDeclarationKeyword},
    {"enum", K::tkDeclarationKeyword},
    {"enumerate", K::tkDeclarationKeyword},
    {"exclude_dflt", K::tkDeclarationKeyword},
    {"excludeDFLT", K::tkDeclarationKeyword},
    {"feature", K::tkSection},
    {"from", K::tkDeclarationKeyword},
    {"ignore", K::tkDeclarationKeyword},
    {"IgnoreBaseGlyphs", K::tkLookupFlags},
    {"IgnoreLigatures", K::tkLookupFlags},
    {"IgnoreMarks", K::tkLookupFlags},
    {"include", K::tkDeclarationKeyword},
    {"include_dflt", K::tkDeclarationKeyword},
    {"includeDFLT", K::tkDeclarationKeyword},
    {"language", K::tkSection},
    {"languagesystem", K::tkSection},
    {"ligature", K::tkDeclarationKeyword},
    {"lookup", K::tkSection},
    {"lookupflag", K::tkDeclarationKeyword},
    {"mark", K::tkDeclarationKeyword},
    {"MarkAttachmentType", K::tkLookupFlags},
    {"markClass", K::tkDeclarationKeyword},
    {"nameid", K::tkDeclarationKeyword},
    {"NULL", K::tkDeclarationKeyword},
    {"parameters", K::tkDeclarationKeyword},
    {"pos", K::tkDeclarationKeyword},
    {"position", K::tkDeclarationKeyword},
    {"required", K::tkDeclarationKeyword},
    {"reversesub", K::tkDeclarationKeyword},
    {"RightToLeft", K::tkLookupFlags},
    {"rsub", K::tkDeclarationKeyword},
    {"script", K::tkSection},
    {"sub", K::tkDeclarationKeyword},
    {"substitute", K::tkDeclarationKeyword},
    {"subtable", K::tkDeclarationKeyword},
    {"table", K::tkDeclarationKeyword},
    {"useExtension", K::tkDeclarationKeyword},
    {"UseMarkFilteringSet", K::tkLookupFlags},
    {"valueRecordDef", K::tkDeclarationKeyword},
    {"variation", K::tkSection},
};

// The scanners see each line lower-cased, as the highlighters are not
// case-sensitive. Only ASCII letters are lowered: a full lower-casing can
// change a line's length and so every token position after it.
char16_t Lower(char16_t aChar) { return aChar >= u'A' && aChar <= u'Z' ? char16_t(aChar + 32) : aChar; }

// The loop fails when the word is shorter than the keyword or differs; the final test fails when
// it is longer. "SUBS" against "SUB" passes three characters and then returns false, as 3 is not
// 4.
bool SameLower(QStringView aWord, const char* aKeyword) {
  qsizetype i = 0;
  for (; aKeyword[i] != 0; ++i)
    if (i >= aWord.size() || Lower(aWord[i].unicode()) != Lower(char16_t(aKeyword[i]))) return false;
  return i == aWord.size();
}

// Letters outside ASCII do not count: they neither start nor continue a word, and Scan gives each
// of their code units a token of its own.
bool IsAsciiLetter(char16_t aChar) { return (aChar >= u'A' && aChar <= u'Z') || (aChar >= u'a' && aChar <= u'z'); }
bool IsDigit(char16_t aChar) { return aChar >= u'0' && aChar <= u'9'; }

// What one language needs for scanning. Modulus must equal the size of the table used with it,
// since Hash's result indexes that table unchecked. IsIdent must accept ASCII letters and the
// underscore: Scan enters its word branch on them and would loop forever if IsIdent refused the
// first one.
struct TLanguage {
  uint32_t Multiplier;
  uint32_t Addend;
  uint32_t Modulus;
  const TKeyword* Keywords;
  int KeywordCount;
  bool (*IsIdent)(QChar);
  const char16_t* Symbols;
};

// The arithmetic may exceed 32 bits and then wraps, which is well defined for uint32_t; the
// modulus is taken once at the end. For "BY" in VOLT: 98 * 226 = 22148, then 22148 * 764 + 121 *
// 226 = 16948418, and modulo 269 that is 73. An empty word gives 0.
uint32_t Hash(const TLanguage& aLanguage, QStringView aWord) {
  uint32_t hash = 0;
  for (QChar c : aWord) hash = hash * aLanguage.Multiplier + uint32_t(Lower(c.unicode())) * aLanguage.Addend;
  return hash % aLanguage.Modulus;
}

// Hash value to keyword number (-1 for none), built once.
template <size_t N>
std::array<int8_t, N> BuildTable(const TLanguage& aLanguage) {
  // Two keywords with the same hash value would share a slot: the later one overwrites the
  // earlier, which KeywordKind would then report as an identifier. The multiplier, addend and
  // modulus therefore belong to their keyword list and cannot be changed apart from it.
  std::array<int8_t, N> table;
  table.fill(-1);
  for (int i = 0; i < aLanguage.KeywordCount; ++i)
    table[Hash(aLanguage, QString::fromLatin1(aLanguage.Keywords[i].Text))] = int8_t(i);
  return table;
}

constexpr char16_t kVOLTSymbols[] = u"-;>[]";
constexpr char16_t kFEASymbols[] = u"-;>[]{}";

// The third number is the table size repeated in VOLTTable and FEATable; a change here must be
// made there too.
const TLanguage kVOLT{764, 226, 269, kVOLTKeywords, int(std::size(kVOLTKeywords)), VOLTIsIdentChar, kVOLTSymbols};
const TLanguage kFEA{948, 380, 103, kFEAKeywords, int(std::size(kFEAKeywords)), FEAIsIdentChar, kFEASymbols};

// A filled slot proves only that the hash values agree, so the text is compared as well. An empty
// word always ends as tkIdentifier, because no keyword is empty.
TtkTokenKind KeywordKind(const TLanguage& aLanguage, const int8_t* aTable, QStringView aWord) {
  const int number = aTable[Hash(aLanguage, aWord)];
  if (number < 0) return K::tkIdentifier;
  const TKeyword& keyword = aLanguage.Keywords[number];
  return SameLower(aWord, keyword.Text) ? keyword.Kind : K::tkIdentifier;
}

// A function-local static: the first call builds the table, and C++ guarantees that this happens
// once even when threads arrive together.
const std::array<int8_t, 269>& VOLTTable() {
  static const auto table = BuildTable<269>(kVOLT);
  return table;
}

const std::array<int8_t, 103>& FEATable() {
  static const auto table = BuildTable<103>(kFEA);
  return table;
}

bool IsSymbol(const TLanguage& aLanguage, char16_t aChar) {
  for (const char16_t* s = aLanguage.Symbols; *s != 0; ++s)
    if (*s == aChar) return true;
  return false;
}

// Every branch consumes at least one code unit, so the loop ends and the tokens cover the line
// without gaps or overlaps. The order of the tests matters: in a feature file "-" is both a symbol
// and a word character, so it is a symbol at the start of a token and part of the name inside one.
// "a-b" is one identifier there and three tokens in VOLT. "@A;" gives a class reference at 0 of
// length 2, a symbol at 2 and the tkNull token at 3.
std::vector<TSyntaxToken> Scan(const TLanguage& aLanguage, const int8_t* aTable, QStringView aLine) {
  std::vector<TSyntaxToken> tokens;
  const int n = int(aLine.size());
  int pos = 0;
  while (pos < n) {
    const char16_t c = aLine[pos].unicode();
    const int start = pos;
    TtkTokenKind kind = K::tkUnknown;
    // CR LF is one token of length 2; a lone CR or a lone line feed is one of length 1.
    if (c == u'\r') {
      ++pos;
      if (pos < n && aLine[pos] == u'\n') ++pos;
    } else if (c == u'#') {
      kind = K::tkComment;
      while (pos < n && aLine[pos] != u'\r' && aLine[pos] != u'\n') ++pos;
    } else if (IsSymbol(aLanguage, c)) {
      kind = K::tkSymbol;
      ++pos;
    } else if (c == u'@') {
      // A lone "@" is still a class reference, of length 1.
      kind = K::tkClassRef;
      ++pos;
      while (pos < n && aLanguage.IsIdent(aLine[pos])) ++pos;
    } else if (IsAsciiLetter(c) || c == u'_') {
      while (pos < n && aLanguage.IsIdent(aLine[pos])) ++pos;
      kind = KeywordKind(aLanguage, aTable, aLine.mid(start, pos - start));
    } else {
      // Quotes are not paired, so words between them are looked up like others. Digits are taken
      // one by one here, but belong to the word when they follow a letter or underscore: "a12" is
      // one token, "12a" is three.
      ++pos;  // line feed, blank, digit, quote, other punctuation or letter
    }
    tokens.push_back({kind, start, pos - start});
  }
  // The line's terminator.
  tokens.push_back({K::tkNull, n, 1});
  return tokens;
}

// The words come in table order and in their listed case, separated by a comma without a blank.
QString KeyWords(const TLanguage& aLanguage) {
  QStringList words;
  for (int i = 0; i < aLanguage.KeywordCount; ++i) words << QString::fromLatin1(aLanguage.Keywords[i].Text);
  return words.join(u',');
}

}  // namespace

// Says which characters continue a word or a class name. Digits are included although they cannot
// start a word.
bool VOLTIsIdentChar(QChar aChar) {
  const char16_t c = aChar.unicode();
  return IsAsciiLetter(c) || IsDigit(c) || c == u'_';
}

// Adds "-" and "." to the VOLT set, so a glyph name such as "a.alt" stays one token.
bool FEAIsIdentChar(QChar aChar) {
  const char16_t c = aChar.unicode();
  return IsAsciiLetter(c) || IsDigit(c) || c == u'_' || c == u'-' || c == u'.';
}

std::vector<TSyntaxToken> ScanVOLTLine(QStringView aLine) { return Scan(kVOLT, VOLTTable().data(), aLine); }
std::vector<TSyntaxToken> ScanFEALine(QStringView aLine) { return Scan(kFEA, FEATable().data(), aLine); }

TtkTokenKind VOLTKeywordKind(QStringView aWord) { return KeywordKind(kVOLT, VOLTTable().data(), aWord); }
TtkTokenKind FEAKeywordKind(QStringView aWord) { return KeywordKind(kFEA, FEATable().data(), aWord); }

uint32_t VOLTKeywordHash(QStringView aWord) { return Hash(kVOLT, aWord); }
uint32_t FEAKeywordHash(QStringView aWord) { return Hash(kFEA, aWord); }

QString VOLTKeyWords() { return KeyWords(kVOLT); }
QString FEAKeyWords() { return KeyWords(kFEA); }

// Sets just the properties that differ from the default, so an attribute without style or colour
// yields an empty format and the text keeps the editor's look.
QTextCharFormat TSynHighlighterAttributes::Format() const {
  QTextCharFormat format;
  if (Bold) format.setFontWeight(QFont::Bold);
  if (Italic) format.setFontItalic(true);
  if (Foreground.isValid()) format.setForeground(Foreground);
  return format;
}

// SyntaxAttributeIndex and the named accessors of TSynSourceSyn address these entries by position,
// so their order cannot change alone.
std::array<TSynHighlighterAttributes, 7> DefaultSyntaxAttributes() {
  return {{{QStringLiteral("ClassRef"), true, false, QColor(128, 128, 0)},
           {QStringLiteral("Comment"), false, true, QColor(0, 128, 128)},
           {QStringLiteral("DeclarationKeyword"), true, false, QColor(0, 128, 0)},
           {QStringLiteral("Identifier"), false, false, QColor()},
           {QStringLiteral("LookupFlags"), true, false, QColor(128, 0, 128)},
           {QStringLiteral("Section"), true, false, QColor(0, 0, 128)},
           {QStringLiteral("Symbol"), true, false, QColor(128, 128, 128)}}};
}

// Blanks, digits and other tkUnknown text share the Identifier attribute; changing that
// attribute's colour changes theirs.
int SyntaxAttributeIndex(TtkTokenKind aKind) {
  switch (aKind) {
    case K::tkClassRef: return 0;
    case K::tkComment: return 1;
    case K::tkDeclarationKeyword: return 2;
    case K::tkIdentifier:
    case K::tkUnknown: return 3;
    case K::tkLookupFlags: return 4;
    case K::tkSection: return 5;
    case K::tkSymbol: return 6;
    case K::tkNull: return -1;
  }
  return -1;
}

// Scan here is the virtual method of the class, which hides the free function above, so the
// derived highlighter chooses the language.
void TSynSourceSyn::highlightBlock(const QString& aText) {
  for (const TSyntaxToken& token : Scan(aText)) {
    const int index = SyntaxAttributeIndex(token.Kind);
    // The tkNull token lies one past the text and has no attribute; it must not reach setFormat or
    // the attribute array.
    if (index < 0 || token.Start >= aText.size()) continue;
    setFormat(token.Start, token.Length, fAttributes[size_t(index)].Format());
  }
  // Qt goes on to recolour the next block when a block's state changes. With one constant state,
  // editing a block that already has it recolours no other.
  setCurrentBlockState(int(TRangeState::rsUnKnown));
}

}  // namespace qm
