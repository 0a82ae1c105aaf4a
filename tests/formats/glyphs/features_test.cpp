// Glyph filter predicates, the $-token expansion of feature code, and the
// collected and compiled classes, prefixes and features.
#include <gtest/gtest.h>

#include "formats/glyphs/glyphs.predicates.h"
#include "glyphstestsupport.h"
#include "layout/featureset.h"
#include "layout/featureset.scripts.h"
#include "support/fontdatasuite.h"

using namespace qm;
using qmtest::ErrorOf;
using qmtest::TGlyphsRead;

namespace {

// Each predicate runs over the whole glyph table, and the names it accepts are joined with spaces
// in table order. The expected text must therefore list names in that order, not in the order the
// predicate mentions them.
TEST(GlyphsPredicate, ComparisonsOnTheGlyphFacts) {
  struct TGlyph {
    const char* Name;
    const char* Category;
    const char* SubCategory;
  };
  // The rows differ where the operators do: a and A only in case, a.sc and ab in whether a dot
  // follows the a. The letter ab has an empty subcategory, and it's carries the quote that a
  // predicate must escape.
  const TGlyph glyphs[] = {{"a", "Letter", "Lowercase"}, {"A", "Letter", "Uppercase"}, {"a.sc", "Letter", "Smallcaps"},
                           {"a.alt", "Letter", "Lowercase"}, {"b.sc", "Letter", "Smallcaps"},
                           {"ab", "Letter", ""},           {"one", "Number", ""}, {"it's", "Mark", ""}};
  // Backslashes are unescaped twice, by C++ and then by the predicate's own string. Four in the
  // source leave the regex a\..*, whose dot is literal, so ab fails; two leave a..*, where any
  // second character will do, so ab passes. A regex or wildcard must cover the whole value: a?
  // accepts ab but not a.sc. An empty subcategory fails even '*' and '.*', yet passes the negated
  // Uppercase test, so ab is in that list. With the parentheses, one is rejected because its
  // category is Number.
  const struct {
    const char* Predicate;
    const char* Matching;
  } cases[] = {
      {"name == 'a'", "a"},
      {"NAME == \"a\"", "a"},
      {"name = 'a'", "a"},
      {"name != 'a' and category == 'Letter'", "A a.sc a.alt b.sc ab"},
      {"name <> 'a' and category == 'Letter'", "A a.sc a.alt b.sc ab"},
      {"name like 'a.*'", "a.sc a.alt"},
      {"name like[c] 'A*'", "a A a.sc a.alt ab"},
      {"name like 'a?'", "ab"},
      {"name matches 'a\\\\..*'", "a.sc a.alt"},
      {"name matches 'a\\..*'", "a.sc a.alt ab"},
      {"subCategory like '*'", "a A a.sc a.alt b.sc"},
      {"subCategory matches '.*'", "a A a.sc a.alt b.sc"},
      {"name contains 'sc'", "a.sc b.sc"},
      {"name BeginsWith 'a.'", "a.sc a.alt"},
      {"name endswith 'sc'", "a.sc b.sc"},
      {"category == 'Letter' and not subCategory == 'Uppercase'", "a a.sc a.alt b.sc ab"},
      {"name == 'one' or name == 'a' and category == 'Number'", "one"},
      {"(name == 'one' or name == 'a') and category == 'Letter'", "a"},
      {"name == 'it\\'s'", "it's"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Predicate);
    TGlyphsPredicate predicate(QString::fromLatin1(c.Predicate));
    QStringList matching;
    for (const TGlyph& g : glyphs)
      if (predicate.Matches(QString::fromLatin1(g.Name), QString(), QString::fromLatin1(g.Category),
                            QString::fromLatin1(g.SubCategory)))
        matching << QString::fromLatin1(g.Name);
    EXPECT_EQ(matching.join(QLatin1Char(' ')), QString::fromLatin1(c.Matching));
  }
}

// The expected text is only the start of the message, so the parser may append detail without
// breaking a case. A bare digit fails as a character, while a bare word such as a is read but
// refused where a quoted value belongs.
TEST(GlyphsPredicate, ErrorsSayWhatIsWrong) {
  const struct {
    const char* Predicate;
    const char* Message;
  } cases[] = {
      {"", "empty predicate"},
      {"  ", "empty predicate"},
      {"name == 1", "unexpected character \"1\""},
      {"name == 'a", "unterminated string"},
      {"name == 'a\\", "unterminated string"},
      {"name like[c 'a'", "unterminated modifier"},
      {"name == 'a' )", "unexpected \")\" after the predicate"},
      {"name ==", "unexpected end of predicate"},
      {"name EQ 'a'", "unsupported operator \"EQ\""},
      {"name > 'a'", "unsupported operator \">\""},
      {"name == a", "expected a quoted value but found \"a\""},
      {"'a' == 'a'", "a predicate must start with a property name"},
      {"width == '1'", "unsupported property \"width\""},
      {"(name == 'a'", "unexpected end of predicate"},
      {"(name == 'a' name", "\")\" expected"},
      {"name matches '('", "invalid regular expression"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Predicate);
    // Construction and matching both run inside the lambda, so a case passes whichever of the two
    // reports the error. A predicate that raises none gives an empty string, which fails the
    // prefix check.
    const QString error = ErrorOf([&] {
      TGlyphsPredicate predicate(QString::fromLatin1(c.Predicate));
      predicate.Matches(QStringLiteral("a"), QString(), QString(), QString());
    });
    EXPECT_TRUE(error.startsWith(QString::fromLatin1(c.Message))) << error.toStdString();
  }
}

class GlyphsFeatureCode : public qmtest::FontDataSuite {
 protected:
  // Builds a small font source and puts aMore before the closing brace, so a test adds only the
  // sections it needs. The numberValues follow the order of numbers: gap is 80, 120, 80 over the
  // three masters, same is 5 in each, and lost is 1, 1, 2. Master m3 has no axesValues, and lost
  // differs only there. Glyph a.sc has export = 0. Changing any of these alters the expansions
  // expected below.
  static QString Document(const QString& aMore) {
    return QStringLiteral(
               "{\n.formatVersion = 3;\nunitsPerEm = 1000;\nversionMajor = 1;\nversionMinor = 0;\n"
               "axes = ({ name = Weight; tag = wght; });\n"
               "numbers = ({ name = gap; }, { name = same; }, { name = lost; });\n"
               "fontMaster = ({ id = m1; axesValues = (400); numberValues = (80, 5, 1); },"
               " { id = m2; axesValues = (700); numberValues = (120, 5, 1); }, { id = m3; numberValues = (80, 5, 2); });\n"
               "glyphs = ({ glyphname = a; category = Letter; layers = (); },"
               " { glyphname = b; category = Letter; layers = (); },"
               " { glyphname = a.sc; export = 0; category = Letter; layers = (); },"
               " { glyphname = one; category = Number; layers = (); });\n") +
           aMore + QStringLiteral("\n}");
  }
};

// Only the tree is parsed here, since expansion needs the glyphs and numbers but no filled font
// container.
TEST_F(GlyphsFeatureCode, TokensExpandOrSayWhy) {
  TGlyphsRead read(Document(QString()));
  read.Parser->ParseTree();
  // A number equal in all masters becomes a plain value, so $same gives 5; $gap gives 80 plus 120
  // at wght=700. The Letter filter yields a and b but not the unexported a.sc. A lone $ or $1 is
  // no token and stays as text, which still counts as success. In $[name == ']'] the quoted
  // bracket does not close the token, as the full token in the issue shows.
  const struct {
    const char* Code;
    bool Expanded;
    const char* Result;  // the code, or the issue
  } cases[] = {
      {"sub a by b;", true, "sub a by b;"},
      {"pos a $same;", true, "pos a 5;"},
      {"pos a ${ same };", true, "pos a 5;"},
      {"pos a $gap;", true, "pos a (80 wght=700d:120);"},
      {"end $", true, "end $"},
      {"$1 $ x", true, "$1 $ x"},
      {"[$[category == 'Letter']]", true, "[a b]"},
      {"[$[name == ']']]", false, "L: $[name == ']'] matches no glyphs"},
      {"pos a ${gap + 1};", false, "L: ${gap + 1} was not expanded, calculations are not supported"},
      {"pos a ${gap", false, "L: a ${ token is not closed"},
      {"pos a $none;", false, "L: $none was not expanded, no such number value"},
      {"pos a ${none};", false, "L: ${none} was not expanded, no such number value"},
      {"pos a $lost;", false, "L: $lost was not expanded, no such number value"},
      {"[$[name == 'a'", false, "L: a $[ token is not closed"},
      {"[$[name == 1]]", false, "L: $[name == 1] was not expanded, unexpected character \"1\""},
      {"[$[name == 'zz']]", false, "L: $[name == 'zz'] matches no glyphs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Code);
    QString code = QString::fromLatin1(c.Code);
    // The parser is shared by all cases and its issues pile up, so the count is taken before each
    // call and one more is expected after a failure.
    const int issues = int(read.Parser->TokenIssues().size());
    EXPECT_EQ(read.Parser->ExpandTokens(QStringLiteral("L"), code), c.Expanded);
    if (c.Expanded) {
      EXPECT_EQ(code, QString::fromLatin1(c.Result));
    } else {
      // A failed expansion leaves the caller's text exactly as it was, with no partly replaced
      // tokens.
      EXPECT_EQ(code, QString::fromLatin1(c.Code));
      // This has to be an assertion that stops the test, because last() below needs a non-empty
      // list.
      ASSERT_EQ(read.Parser->TokenIssues().size(), issues + 1);
      EXPECT_EQ(read.Parser->TokenIssues().last(), QString::fromUtf8(c.Result));
    }
  }
}

TEST_F(GlyphsFeatureCode, ADeepPredicateIsRefusedAndTheFileStillReads) {
  // Nesting without end in a file's predicate is refused before it runs the
  // stack out; the read goes on without the class.
  for (const char* unit : {"not ", "("}) {
    SCOPED_TRACE(unit);
    QString predicate;
    for (int i = 0; i < 200000; ++i) predicate += QString::fromLatin1(unit);
    predicate += QStringLiteral("name == 'a'");
    TFontContainer font;
    TGlyphsRead read(Document(QStringLiteral("classes = ({ name = deep; code = \"$[%1]\"; }, "
                                             "{ name = kept; code = \"$[name == 'a']\"; });")
                                  .arg(predicate)));
    ASSERT_EQ(ErrorOf([&] { read.Parser->ParseFont(font); }), QString());
    // Exactly one issue means that deep was refused and that kept, read after it, expanded
    // normally.
    ASSERT_EQ(read.Parser->TokenIssues().size(), 1);
    EXPECT_TRUE(read.Parser->TokenIssues().first().endsWith(QStringLiteral(
        "was not expanded, the predicate nests deeper than 256 levels")));
    EXPECT_EQ(read.Parser->FeatureScript(), QStringLiteral("@kept = [a];\r\n\r\n"));
  }
}

// The number gap has a value in the only master, so the refusal comes from the missing glyphs
// alone, and the issue names no token.
TEST_F(GlyphsFeatureCode, WithoutGlyphsNothingExpands) {
  TGlyphsRead read(QStringLiteral("{ numbers = ({ name = gap; }); fontMaster = ({ numberValues = (1); }); }"));
  read.Parser->ParseTree();
  QString code = QStringLiteral("pos a $gap;");
  EXPECT_FALSE(read.Parser->ExpandTokens(QStringLiteral("L"), code));
  EXPECT_EQ(read.Parser->TokenIssues().last(), QStringLiteral("L: cannot expand tokens, the font has no glyphs"));
}

// Follows one source through both results, the collected script text and the compiled feature set.
// Disabled entries, the empty prefix and the class whose token fails leave nothing in the script,
// and the rest still compiles.
TEST_F(GlyphsFeatureCode, CollectedTextAndCompiledFeatures) {
  TFontContainer font;
  TGlyphsRead read(Document(QStringLiteral(
      "classes = ({ name = Letters; code = \"a b\"; }, { name = \"@off\"; disabled = 1; code = x; },"
      " { name = \"@bad\"; code = \"$[name == 1]\"; });\n"
      "featurePrefixes = ({ name = P; code = \"lookup L1 { sub a by b; } L1;\"; }, { name = empty; });\n"
      "features = ({ tag = liga; code = \"sub a b by one;\"; },"
      " { tag = ss01; labels = ({ language = dflt; value = Alt; }, { language = DEU; value = Alternativ; },"
      " { language = IWR; value = \"Alt \\\"b\\\" \\\\ c\"; }, { language = xyz; value = No; });"
      " code = \"sub a by b;\"; },"
      " { tag = calt; disabled = 1; code = \"sub b by a;\"; });")));
  ASSERT_EQ(ErrorOf([&] { read.Parser->ParseFont(font); }), QString());
  // Letters gains its @ here. The dflt label is written without platform numbers, DEU and IWR
  // become Windows language ids 0x0407 and 0x040d, and the unknown xyz is dropped. Quotes and
  // backslashes inside a label turn into \0022 and \005c, as they would otherwise end or escape
  // the string. Lines end in CR LF, so the comparison is exact to the byte.
  EXPECT_EQ(read.Parser->FeatureScript(),
            QStringLiteral("@Letters = [a b];\r\n\r\n"
                           "lookup L1 { sub a by b; } L1;\r\n\r\n"
                           "feature liga {\r\nsub a b by one;\r\n} liga;\r\n\r\n"
                           "feature ss01 {\r\n  featureNames {\r\nname \"Alt\";\r\nname 3 1 0x0407 \"Alternativ\";\r\n"
                           "name 3 1 0x040d \"Alt \\0022b\\0022 \\005c c\";\r\n\r\n  };\r\n\r\nsub a by b;\r\n} ss01;\r\n\r\n"));
  const QString messages = read.Messages.join(QLatin1Char('\n'));
  // The label before the colon is the kind and name of the entry, which lets a reader find the
  // class that was left out.
  EXPECT_TRUE(messages.contains(QStringLiteral("class @bad: $[name == 1] was not expanded, unexpected character \"1\"")))
      << messages.toStdString();
  TOpenTypeFeatureSet& set = font.FeatureSet();
  EXPECT_NE(set.Features().FindByTag(FeatureTag("liga")), nullptr);
  EXPECT_NE(set.Features().FindByTag(FeatureTag("ss01")), nullptr);
  EXPECT_EQ(set.Features().FindByTag(FeatureTag("calt")), nullptr);
}

TEST_F(GlyphsFeatureCode, CompileErrorsAreWarningsOfTheirFeature) {
  TFontContainer font;
  TGlyphsRead read(Document(QStringLiteral(
      "features = ({ tag = liga; code = \"sub a by b;\"; }, { tag = kern; code = \"\\npos a b 10;\\nnonsense here;\"; });")));
  ASSERT_EQ(ErrorOf([&] { read.Parser->ParseFont(font); }), QString());
  const QString messages = read.Messages.join(QLatin1Char('\n'));
  EXPECT_TRUE(messages.contains(QStringLiteral("feature kern (line 4,"))) << messages.toStdString();
  EXPECT_TRUE(messages.contains(QStringLiteral("The feature code was not compiled"))) << messages.toStdString();
  // A compile error costs the features but not the font: all four glyphs of the document are
  // present, a.sc among them.
  EXPECT_EQ(font.Count(), 4);
}

}  // namespace
