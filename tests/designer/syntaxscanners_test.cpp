// The code editor's line scanners for VOLT and feature-file text: token
// kinds, positions and lengths of each line's edge cases, the keyword
// tables against their hash functions and the VOLT compiler's words, and
// the highlighter's formats on a document.
#include <gtest/gtest.h>

#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "designer/syntaxscanners.h"
#include "featurecode/volt/volt.tokens.h"

using namespace qm;

namespace {

// "Kind@start+length" for each token, joined by blanks.
QString RenderSyntaxTokens(const std::vector<TSyntaxToken>& aTokens) {
  // Indexed by the numeric value of Kind, so the names must stand in the order of the TtkTokenKind
  // enumerators. A kind added or moved there needs the same change here, or the expected strings
  // name the wrong kinds.
  static const char* kNames[] = {"ClassRef", "Comment", "Decl",    "Ident",  "Flags",
                                 "Null",     "Section", "Symbol", "Unknown"};
  QStringList parts;
  // Start and Length are printed as the scanner gives them, so a gap or overlap between tokens
  // shows up in the string: "@caps" becomes "ClassRef@0+5 Null@5+1".
  for (const TSyntaxToken& t : aTokens)
    parts << QStringLiteral("%1@%2+%3").arg(QLatin1String(kNames[int(t.Kind)])).arg(t.Start).arg(t.Length);
  return parts.join(u' ');
}

// Line holds UTF-8 bytes, but the positions in Tokens count QString characters after decoding, so
// a two-byte letter such as "\xc3\xa9" takes up one position.
struct TSyntaxScanCase {
  const char* Line;
  const char* Tokens;
};

}  // namespace

// The expected tokens cover the line without gaps and end with a Null of length 1 placed at the
// text's length. Words are matched whole: "DEF_GLYPH" is a section, while one more letter makes
// "DEF_GLYPHS" an identifier. Line breaks inside the text do not stop the scan, and "\r\n" counts
// as one token of length 2.
TEST(SyntaxScanners, VOLTLines) {
  const TSyntaxScanCase cases[] = {
      {"", "Null@0+1"},
      {"DEF_GLYPH", "Section@0+9 Null@9+1"},
      {"DEF_GLYPHS", "Ident@0+10 Null@10+1"},
      {"def_glyph Def_Glyph", "Section@0+9 Unknown@9+1 Section@10+9 Null@19+1"},
      {"POSITIONING_PPEM", "Ident@0+16 Null@16+1"},
      {"PPOSITIONING_PPEM", "Decl@0+17 Null@17+1"},
      {"at AT By on To ADJUST_BY adjust_by",
       "Symbol@0+2 Unknown@2+1 Symbol@3+2 Unknown@5+1 Symbol@6+2 Unknown@8+1 Symbol@9+2 Unknown@11+1 Symbol@12+2 "
       "Unknown@14+1 Symbol@15+9 Unknown@24+1 Symbol@25+9 Null@34+1"},
      {"@caps", "ClassRef@0+5 Null@5+1"},
      {"@caps.sc", "ClassRef@0+5 Unknown@5+1 Ident@6+2 Null@8+1"},
      {"-120", "Symbol@0+1 Unknown@1+1 Unknown@2+1 Unknown@3+1 Null@4+1"},
      // A "#" inside a quoted name starts the comment; the closing quote is in it.
      {"GLYPH \"#x\" ID", "Decl@0+5 Unknown@5+1 Unknown@6+1 Comment@7+6 Null@13+1"},
      {"SKIP_MARKS; [a]>", "Flags@0+10 Symbol@10+1 Unknown@11+1 Symbol@12+1 Ident@13+1 Symbol@14+1 Symbol@15+1 "
                           "Null@16+1"},
      // Hyphens and full stops do not belong to VOLT words; digits do.
      {"a-b x2.y", "Ident@0+1 Symbol@1+1 Ident@2+1 Unknown@3+1 Ident@4+2 Unknown@6+1 Ident@7+1 Null@8+1"},
      {"{=}", "Unknown@0+1 Unknown@1+1 Unknown@2+1 Null@3+1"},
      {"a\r\nb\nc\r", "Ident@0+1 Unknown@1+2 Ident@3+1 Unknown@4+1 Ident@5+1 Unknown@6+1 Null@7+1"},
      {"END # x\r\nEND", "Decl@0+3 Unknown@3+1 Comment@4+3 Unknown@7+2 Decl@9+3 Null@12+1"},
      // Letters outside ASCII are single unknown characters and keep positions.
      {"\xc3\xa9LEFT \xc4\xb0", "Unknown@0+1 Decl@1+4 Unknown@5+1 Unknown@6+1 Null@7+1"},
  };
  // Decoding comes first because the highlighter's ranges also count QString characters. The last
  // case guards this: U+0130 can grow to two characters when lower-cased, so positions taken from
  // a lower-cased copy of the line could put the final Null at 8 instead of 7.
  for (const TSyntaxScanCase& c : cases)
    EXPECT_EQ(RenderSyntaxTokens(ScanVOLTLine(QString::fromUtf8(c.Line))), QLatin1String(c.Tokens)) << c.Line;
}

// Words here may contain hyphens, full stops and digits but not start with them: "uni0041.sc" is
// one identifier of 10 characters, whereas ".sc" gives an unknown character and then the
// identifier at 1. In "-200" the digits therefore stay three separate unknown characters.
TEST(SyntaxScanners, FEALines) {
  const TSyntaxScanCase cases[] = {
      {"", "Null@0+1"},
      {"lookupflag", "Decl@0+10 Null@10+1"},
      {"lookupflags", "Ident@0+11 Null@11+1"},
      {"uni0041.sc", "Ident@0+10 Null@10+1"},
      {"@Uppercase.sc-1", "ClassRef@0+15 Null@15+1"},
      {"a-b", "Ident@0+3 Null@3+1"},
      {"-200", "Symbol@0+1 Unknown@1+1 Unknown@2+1 Unknown@3+1 Null@4+1"},
      {".sc", "Unknown@0+1 Ident@1+2 Null@3+1"},
      {"pos POS", "Decl@0+3 Unknown@3+1 Decl@4+3 Null@7+1"},
      {"IgnoreMarks ignoremarks", "Flags@0+11 Unknown@11+1 Flags@12+11 Null@23+1"},
      {"{}[];>=,", "Symbol@0+1 Symbol@1+1 Symbol@2+1 Symbol@3+1 Symbol@4+1 Symbol@5+1 Unknown@6+1 Unknown@7+1 "
                   "Null@8+1"},
      {"name \"a#b\";", "Ident@0+4 Unknown@4+1 Unknown@5+1 Ident@6+1 Comment@7+4 Null@11+1"},
      {"feature liga { # on", "Section@0+7 Unknown@7+1 Ident@8+4 Unknown@12+1 Symbol@13+1 Unknown@14+1 Comment@15+4 "
                              "Null@19+1"},
      {"sub f' by f_f;", "Decl@0+3 Unknown@3+1 Ident@4+1 Unknown@5+1 Unknown@6+1 Decl@7+2 Unknown@9+1 Ident@10+3 "
                         "Symbol@13+1 Null@14+1"},
      // "by" is a declaration keyword here, not a symbol as in VOLT.
      {"BY at", "Decl@0+2 Unknown@2+1 Ident@3+2 Null@5+1"},
  };
  for (const TSyntaxScanCase& c : cases)
    EXPECT_EQ(RenderSyntaxTokens(ScanFEALine(QString::fromUtf8(c.Line))), QLatin1String(c.Tokens)) << c.Line;
}

TEST(SyntaxScanners, KeywordHashes) {
  // Worked by hand: "at" = (97*226)*764 + 116*226 = 16774624, mod 269 = 53;
  // "by" = (98*380)*948 + 121*380 = 35349500, mod 103 = 3; case is ignored.
  EXPECT_EQ(VOLTKeywordHash(u"at"), 53u);
  // Letters have to be folded to lower case before the arithmetic. With the raw codes 65 and 84
  // the same formula gives 11242144, which is 96 modulo 269 and not 53.
  EXPECT_EQ(VOLTKeywordHash(u"AT"), 53u);
  EXPECT_EQ(FEAKeywordHash(u"by"), 3u);
  EXPECT_EQ(FEAKeywordHash(u"bY"), 3u);

  // Every keyword owns its own hash value, so each one is found.
  for (const QString& keywords : {VOLTKeyWords(), FEAKeyWords()}) {
    // The list's own text tells which table is under test, so the order of the two lists in the
    // loop does not matter.
    const bool volt = keywords == VOLTKeyWords();
    // A set drops repeated values, so two words sharing a hash, or one word listed twice, leave it
    // smaller than the word count compared after the loop.
    QSet<uint32_t> hashes;
    for (const QString& word : keywords.split(u',')) {
      hashes.insert(volt ? VOLTKeywordHash(word) : FEAKeywordHash(word));
      // tkIdentifier is the answer for a word outside the table, so getting it for a listed
      // keyword means that the lookup missed the word.
      EXPECT_NE(volt ? VOLTKeywordKind(word) : FEAKeywordKind(word), TtkTokenKind::tkIdentifier) << word.toStdString();
    }
    EXPECT_EQ(hashes.size(), keywords.split(u',').size());
  }
  // The lists are split at bare commas, so a blank after a comma would become part of the next
  // word. These checks pin the separator, spelling and order at both ends.
  EXPECT_TRUE(VOLTKeyWords().startsWith(u"ADJUST_BY,ADJUST_PAIR,ADJUST_SINGLE,ADV,ALL,"));
  EXPECT_TRUE(VOLTKeyWords().endsWith(u",TYPE,UNICODE,UNICODEVALUES,WITH"));
  EXPECT_TRUE(FEAKeyWords().startsWith(u"anchor,anchorDef,anon,anonymous,base,by,class,"));
  EXPECT_TRUE(FEAKeyWords().endsWith(u",UseMarkFilteringSet,valueRecordDef,variation"));
}

// A keyword added to TVOLTKeyword must also enter the scanner's list, and there it needs a hash
// value no other word has.
TEST(SyntaxScanners, VOLTWordsAreTheCompilersWords) {
  QStringList compiler;
  for (size_t i = 0; i < EnumCount<TVOLTKeyword>; ++i) compiler << VOLTKeywordText(TVOLTKeyword(i));
  // Both lists are sorted because the enumeration may follow another order than the scanner's
  // list. The comparison still fails on a missing, extra or repeated word.
  compiler.sort();
  QStringList highlighted = VOLTKeyWords().split(u',');
  highlighted.sort();
  EXPECT_EQ(highlighted, compiler);
}

TEST(SyntaxScanners, KindsPerTable) {
  EXPECT_EQ(VOLTKeywordKind(u"MARK_GLYPH_SET"), TtkTokenKind::tkLookupFlags);
  EXPECT_EQ(VOLTKeywordKind(u"end_langsys"), TtkTokenKind::tkSection);
  // One letter short of UNICODEVALUES and one longer than UNICODE: neither a prefix nor an
  // extension of a keyword may pass as the keyword.
  EXPECT_EQ(VOLTKeywordKind(u"unicodevalue"), TtkTokenKind::tkIdentifier);
  EXPECT_EQ(FEAKeywordKind(u"languagesystem"), TtkTokenKind::tkSection);
  EXPECT_EQ(FEAKeywordKind(u"usemarkfilteringset"), TtkTokenKind::tkLookupFlags);
  // The word NULL in feature text is an ordinary keyword, unrelated to the Null token that closes
  // a scanned line.
  EXPECT_EQ(FEAKeywordKind(u"NULL"), TtkTokenKind::tkDeclarationKeyword);
  EXPECT_EQ(FEAKeywordKind(u"lookupflagx"), TtkTokenKind::tkIdentifier);
}

TEST(SyntaxHighlighters, FormatsOfADocument) {
  QTextDocument document(QStringLiteral("DEF_GLYPH @caps # note\n-12"));
  TSynVoltSyn highlighter(&document);
  // Formats the blocks at once. The test runs no event loop, so it cannot wait for a pass that is
  // merely scheduled.
  highlighter.rehighlight();
  const QList<QTextLayout::FormatRange> first = document.firstBlock().layout()->formats();
  // Section 0+9, class ref 10+5, comment 16+6; blanks carry the editor's
  // default, which leaves no range of their own.
  ASSERT_EQ(first.size(), 3);
  EXPECT_EQ(first[0].start, 0);
  EXPECT_EQ(first[0].length, 9);
  EXPECT_EQ(first[0].format.fontWeight(), QFont::Bold);
  EXPECT_EQ(first[0].format.foreground().color(), QColor(0, 0, 128));
  EXPECT_EQ(first[1].start, 10);
  EXPECT_EQ(first[1].length, 5);
  EXPECT_EQ(first[1].format.foreground().color(), QColor(128, 128, 0));
  EXPECT_EQ(first[2].start, 16);
  EXPECT_EQ(first[2].length, 6);
  EXPECT_TRUE(first[2].format.fontItalic());
  EXPECT_EQ(first[2].format.foreground().color(), QColor(0, 128, 128));
  // The comment ends with its line: the next line starts with a symbol.
  const QList<QTextLayout::FormatRange> second = document.firstBlock().next().layout()->formats();
  // Only the hyphen of "-12" gets a range; the digits are unknown characters and, like blanks,
  // keep the default format.
  ASSERT_EQ(second.size(), 1);
  EXPECT_EQ(second[0].start, 0);
  EXPECT_EQ(second[0].length, 1);
  EXPECT_EQ(second[0].format.foreground().color(), QColor(128, 128, 128));
  // The block ends inside a comment, yet its stored state is the neutral one, so nothing carries
  // over into the next block.
  EXPECT_EQ(document.firstBlock().userState(), int(TRangeState::rsUnKnown));

  // An edited attribute is drawn from the next highlighting on.
  highlighter.CommentAttri().Foreground = QColor(200, 10, 20);
  highlighter.CommentAttri().Italic = false;
  highlighter.rehighlight();
  // Read afresh from the layout, since the list taken earlier is a separate copy. Index 2 is still
  // the comment because only its looks changed, not the tokens.
  const QTextCharFormat comment = document.firstBlock().layout()->formats()[2].format;
  EXPECT_EQ(comment.foreground().color(), QColor(200, 10, 20));
  EXPECT_FALSE(comment.fontItalic());
}

TEST(SyntaxHighlighters, FEABracesAndAttributeNames) {
  QTextDocument document(QStringLiteral("feature kern {"));
  TSynFEASyn highlighter(&document);
  highlighter.rehighlight();
  const QList<QTextLayout::FormatRange> formats = document.firstBlock().layout()->formats();
  // back() needs a non-empty list. The brace is looked up from the end, so the test does not
  // depend on how many ranges the words before it produce.
  ASSERT_FALSE(formats.isEmpty());
  EXPECT_EQ(formats.back().start, 13);
  EXPECT_EQ(formats.back().length, 1);
  EXPECT_EQ(formats.back().format.foreground().color(), QColor(128, 128, 128));
  QStringList names;
  for (const TSynHighlighterAttributes& a : highlighter.Attributes()) names << a.Name;
  // Seven attributes serve nine token kinds: Null and Unknown have none. The order of the names is
  // checked as well.
  EXPECT_EQ(names.join(u','),
            QLatin1String("ClassRef,Comment,DeclarationKeyword,Identifier,LookupFlags,Section,Symbol"));
}
