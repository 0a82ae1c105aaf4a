// The feature-file parser through the facade: the message table with exact
// texts and positions, and the behaviours the peer comparison cannot show.
#include <gtest/gtest.h>

#include "feafixture.h"
#include "document/glyphcontainer.h"
#include "foundation/classes.streams.h"
#include "layout/featureset.featureparams.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "layout/otlf.gsub.simplebase.h"
#include "layout/otlf.gsub.single.h"
#include "layout/otlf.lookuptypes.h"

using namespace qm;
using namespace qmtest;

namespace {

// "input -> output" per rule, subtables in order, by glyph names.
std::vector<std::string> Rules(const TAbstractFeatureSetLookup* aLookup) {
  // Subtables of other classes add nothing, so a lookup without simple substitutions gives an
  // empty vector. The text does not tell the kinds apart: "sub c by d e" and "sub c from [d e]"
  // both read "c -> d e".
  std::vector<std::string> rules;
  const auto names = [](const TGlyphClassReferenceList& aList) {
    std::string text;
    for (const TGlyphClass* c : aList) {
      if (!text.empty()) text += " ";
      std::string glyphs;
      for (const TGlyphContainer* g : AsGlyphContainers(c->Glyphs())) {
        if (!glyphs.empty()) glyphs += ' ';
        glyphs += g->Name().toStdString();
      }
      // Brackets mean a class of any size but one. A class written as [e] therefore reads "e", the
      // same as the single glyph.
      if (c->GlyphCount() == 1) {
        text += glyphs;
      } else {
        text += '[';
        text += glyphs;
        text += ']';
      }
    }
    return text;
  };
  for (const TAbstractFeatureSetLookupSub* sub : aLookup->SubTables())
    if (const auto* simple = dynamic_cast<const TAbstractGSUBSimpleLookupSub*>(sub))
      for (const TGSUBSimpleItem* item : simple->Items())
        rules.push_back(names(item->Input()) + " -> " + names(item->Output()));
  return rules;
}

}  // namespace

// Lines and columns count from 1. In the first case the second line starts with four blanks, which
// puts sub at column 5, a at 9, by at 11 and the unknown glyph at 14. An undefined lookup is
// reported at its "lookup" keyword, and a missing semicolon at the token found in its place, here
// the bracket on the next line.
TEST(FeaParser, MessagesCarryTheirTextAndPosition) {
  const struct {
    const char* Name;
    const char* Source;
    // Turns an unknown glyph from an error into a warning. The first two cases share one source,
    // and the message loses its "Syntax error:" part together with the level.
    bool MissingGlyphIsWarning;
    const char* Line;
  } cases[] = {
      {"missing glyph", "feature liga {\n    sub a by nosuchglyph;\n} liga;\n", false,
       "[Error] (2: 14): Syntax error: Glyph \"nosuchglyph\" not found"},
      {"missing glyph as warning", "feature liga {\n    sub a by nosuchglyph;\n} liga;\n", true,
       "[Warning] (2: 14): Glyph \"nosuchglyph\" not found"},
      {"undefined lookup", "feature liga {\n  lookup NOPE;\n} liga;\n", false,
       "[Error] (2: 3): Syntax error: lookup name \"NOPE\" not defined"},
      {"missing semicolon", "feature liga {\n  sub a by b\n} liga;\n", false,
       "[Error] (3: 1): Syntax error: \";\" expected but \"}\" found"},
      {"end of file", "feature liga {\n  sub a by b;\n", false,
       "[Error] (3: 1): Syntax error: Declaration expected but end of file found"},
      {"tag mismatch", "feature liga {\n  sub a by b;\n} ligx;\n", false,
       "[Hint] (3: 3): Feature tag mismatch \"liga\" vs \"ligx\""},
      {"DFLT language", "languagesystem latn DFLT;\n", false,
       "[Error] (1: 21): Syntax error: \"DFLT\" is not a valid language tag; use \"dflt\" instead"},
      {"flag number after flags", "feature liga { lookupflag RightToLeft 3; sub a by b; } liga;", false,
       "[Error] (1: 39): Syntax error: Lookup flag value \"3\" not allowed here"},
      {"label mismatch", "lookup A { sub a by b; } B;", false,
       "[Error] (1: 26): Syntax error: Lookup label mismatch \"A\" \"B\""},
      {"missing include", "include(nothere.fea);", false,
       "[Error] (1: 9): Syntax error: include file not found: nothere.fea"},
      // The face counts two units, as the editor's columns do.
      {"after a non-BMP character", "lookup \xF0\x9F\x98\x80x { sub a by b; } A;", false,
       "[Error] (1: 28): Syntax error: Lookup label mismatch \"\xF0\x9F\x98\x80x\" \"A\""},
      {"undefined lookup in aalt", "feature aalt { lookup NOPE; } aalt;", false,
       "[Error] (1: 16): Syntax error: lookup name \"NOPE\" not defined"},
      {"lookup block in aalt", "feature aalt { lookup X { sub a by b; } X; } aalt;", false,
       "[Error] (1: 16): Syntax error: Lookup blocks cannot be placed inside aalt; define \"X\" outside and refer to "
       "it"},
      {"replacement class of another size", "feature smcp { sub [a b] by [c d e]; } smcp;", false,
       "[Error] (1: 29): Syntax error: Expected a glyph class with 2 elements after \"by\", but found a glyph class "
       "with 3 elements"},
  };
  for (const auto& c : cases) {
    // A new font for each case, so nothing from an earlier compile can reach it.
    TFeaFont f;
    // The source has to be read as UTF-8: the four bytes of the face become one character of two
    // UTF-16 units. They fill columns 8 and 9, which puts the final "A" at column 28 and not at
    // 27.
    const TFeaRun run = CompileFea(f.Font, QString::fromUtf8(c.Source), c.MissingGlyphIsWarning);
    EXPECT_TRUE(run.Has(c.Line)) << c.Name << "\n" << run.All();
  }
}

// Rules that would compile into rules the source does not say stop the
// compile at their place.
TEST(FeaParser, ReplacementsOfTheWrongShapeAreRefused) {
  // The errors are placed at the sub keyword and not at the class that does not fit. The sizes
  // named are one and the size of the input class: [a b] allows 1 or 2, while the single glyph a
  // gives the odd-looking "1 or 1".
  const struct {
    const char* Source;
    const char* Line;
  } cases[] = {
      {"@base = [a b];\n@accents = [acutecomb gravecomb];\nfeature liga {\n        sub @base @accents by @base;\n} liga;",
       "[Error] (4: 9): Syntax error: A ligature substitution must be replaced by one glyph, not by a class"},
      {"feature liga { sub x a' b' by [c d]; } liga;",
       "[Error] (1: 16): Syntax error: A ligature substitution must be replaced by one glyph, not by a class"},
      {"feature ccmp { sub [a b] by [c d] [e f i]; } ccmp;",
       "[Error] (1: 16): Syntax error: Expected glyph classes with 1 or 2 elements after \"by\", but found a glyph "
       "class with 3 elements"},
      {"feature ccmp { sub x [a b]' by c [e f i]; } ccmp;",
       "[Error] (1: 16): Syntax error: Expected glyph classes with 1 or 2 elements after \"by\", but found a glyph "
       "class with 3 elements"},
      {"feature ccmp { sub a by [c d] e; } ccmp;",
       "[Error] (1: 16): Syntax error: Expected glyph classes with 1 or 1 elements after \"by\", but found a glyph "
       "class with 2 elements"},
  };
  for (const auto& c : cases) {
    TFeaFont f;
    const TFeaRun run = CompileFea(f.Font, QString::fromLatin1(c.Source));
    // The status is checked beside the message, because a warning with the right place would still
    // let the wrong rule through.
    EXPECT_EQ(run.Status, TCompileStatus::csFailed) << c.Source << "\n" << run.All();
    EXPECT_TRUE(run.Has(c.Line)) << c.Source << "\n" << run.All();
  }
  // The shapes that stay: a class by a class of its size or by single
  // glyphs, glyph by glyph.
  TFeaFont f;
  // Here a becomes c e and b becomes d e: the class of the same size goes by position and the
  // single glyph is repeated.
  const TFeaRun run = CompileFea(f.Font, QStringLiteral("feature ccmp { sub [a b] by [c d] e; } ccmp;"));
  // Fatal, because a failed compile leaves Set null and the lines below use it.
  ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << run.All();
  ASSERT_EQ(run.Set->Lookups().Count(), 1);
  EXPECT_EQ(Rules(run.Set->Lookups()[0]), (std::vector<std::string>{"[a b] -> [c d] e"}));
}

// A contextual rule's inline substitution joins the inline lookup before it
// unless that lookup has a rule for a glyph of its input already: the same
// rule (taking in all of the input, with its output) is taken as it is,
// anything else starts a new lookup, also a rule that gives the same output
// for only some of the glyphs. The rules per inline lookup, in order.
TEST(FeaParser, InlineSubstitutionsShareALookupUntilTheyConflict) {
  using TLookups = std::vector<std::vector<std::string>>;
  // Two of the cases traced: after a -> b and c -> d, the second c' by d finds its rule and adds
  // nothing, but a' by e meets a -> b and opens a lookup. With [a b] -> c in place, a' by c is
  // contained in it and reuses it; in the other order [a b]' by c is wider than a -> c, so it
  // needs a lookup of its own.
  const struct {
    const char* Rules;
    TLookups Lookups;
  } cases[] = {
      {"sub x a' by b; sub x c' by d;", {{"a -> b", "c -> d"}}},
      {"sub x a' by b; sub y a' by b;", {{"a -> b"}}},
      {"sub x a' by b; sub y a' by c;", {{"a -> b"}, {"a -> c"}}},
      {"sub x a' by b; sub x c' by d; sub y c' by d; sub z a' by e;", {{"a -> b", "c -> d"}, {"a -> e"}}},
      {"sub x [a b]' by c; sub y a' by c;", {{"[a b] -> c"}}},
      {"sub x a' by c; sub y [a b]' by c;", {{"a -> c"}, {"[a b] -> c"}}},
      {"sub x a' by b; sub y [a c]' by d;", {{"a -> b"}, {"[a c] -> d"}}},
      {"sub x [a b]' by c; sub y [b d]' by c; sub z d' by c; sub z b' by e;",
       {{"[a b] -> c"}, {"[b d] -> c"}, {"b -> e"}}},
      {"sub x a' by b; sub y a' c' by b;", {{"a -> b"}, {"a c -> b"}}},
      {"sub x a' b' by c; sub y a' [b d]' by c;", {{"a b -> c"}, {"a [b d] -> c"}}},
      {"sub x a' [b d]' by c; sub y a' b' by c;", {{"a [b d] -> c"}}},
      {"sub x a' by b c; sub y a' by b;", {{"a -> b c"}, {"a -> b"}}},
      {"sub x a' b' by c; sub y a' b' by c; sub z a' b' by d;", {{"a b -> c"}, {"a b -> d"}}},
      {"sub x a' by c; sub y a' b' by d;", {{"a -> c"}, {"a b -> d"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Rules);
    TFeaFont f;
    const TFeaRun run = CompileFea(
        f.Font, QStringLiteral("feature calt { ") + QString::fromLatin1(c.Rules) + QStringLiteral(" } calt;"));
    ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << run.All();
    TLookups lookups;
    // The contextual lookup has no simple rules and Rules returns nothing for it. Leaving out the
    // empty results keeps just the inline lookups, in their order in the set.
    for (const TAbstractFeatureSetLookup* lookup : run.Set->Lookups())
      if (std::vector<std::string> rules = Rules(lookup); !rules.empty()) lookups.push_back(rules);
    EXPECT_EQ(lookups, c.Lookups);
  }
}

// Forms other compilers of the syntax accept, as they read them: empty
// statements, useExtension on aalt, empty classes, named or inline, in
// definitions, lookup flags and GlyphClassDef.
TEST(FeaParser, FormsPeersAcceptHaveNoEffect) {
  const struct {
    const char* Source;
    // Compiled separately and used as the expected result, so no case has to spell out its
    // lookups.
    const char* Plain;  // the same without the form
    const char* Line;   // a message the form gives, or none
  } cases[] = {
      {"; feature liga { ; sub f i by fi; ; } liga; ;", "feature liga { sub f i by fi; } liga;", nullptr},
      {"feature aalt useExtension { feature salt; } aalt;\nfeature salt { sub a by b; } salt;",
       "feature aalt { feature salt; } aalt;\nfeature salt { sub a by b; } salt;",
       "[Warning] (1: 14): useExtension is silently ignored \"aalt\""},
      {"feature aalt { ; feature salt; ; } aalt;\nfeature salt { sub a by b; } salt;",
       "feature aalt { feature salt; } aalt;\nfeature salt { sub a by b; } salt;", nullptr},
      {"feature mark { lookupflag IgnoreMarks UseMarkFilteringSet []; sub a by b; } mark;",
       "feature mark { lookupflag IgnoreMarks; sub a by b; } mark;",
       "[Warning] (1: 39): Empty mark filtering set ignored"},
      {"@empty = [];\nfeature mark { lookupflag UseMarkFilteringSet @empty; sub a by b; } mark;",
       "feature mark { sub a by b; } mark;", "[Warning] (2: 27): Empty mark filtering set ignored"},
      {"@empty = []; @none = @empty; @some = [a @none];\nfeature mark { lookupflag UseMarkFilteringSet [@none]; "
       "sub @some by b; } mark;",
       "feature mark { sub a by b; } mark;", "[Warning] (2: 27): Empty mark filtering set ignored"},
      {"feature mark { lookupflag MarkAttachmentType []; sub a by b; } mark;", "feature mark { sub a by b; } mark;",
       nullptr},
      {"@empty = [];\nfeature mark { lookupflag IgnoreLigatures MarkAttachmentType @empty; sub a by b; } mark;",
       "feature mark { lookupflag IgnoreLigatures; sub a by b; } mark;", nullptr},
      {"table GDEF { GlyphClassDef [a b], [f_f], [acutecomb], []; } GDEF;",
       "table GDEF { GlyphClassDef [a b], [f_f], [acutecomb], ; } GDEF;", nullptr},
  };
  for (const auto& c : cases) {
    // Two fonts, so that neither compile can influence the other.
    TFeaFont f, g;
    const TFeaRun run = CompileFea(f.Font, QString::fromLatin1(c.Source));
    const TFeaRun plain = CompileFea(g.Font, QString::fromLatin1(c.Plain));
    ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << c.Source << "\n" << run.All();
    ASSERT_EQ(plain.Status, TCompileStatus::csSucceeded) << c.Plain << "\n" << plain.All();
    if (c.Line) {
      EXPECT_TRUE(run.Has(c.Line)) << c.Source << "\n" << run.All();
    }
    // Fatal, because the loop uses one index for both sets.
    ASSERT_EQ(run.Set->Lookups().Count(), plain.Set->Lookups().Count()) << c.Source;
    for (int32_t i = 0; i < run.Set->Lookups().Count(); ++i) {
      const TAbstractFeatureSetLookup* ours = run.Set->Lookups()[i];
      const TAbstractFeatureSetLookup* theirs = plain.Set->Lookups()[i];
      EXPECT_EQ(Rules(ours), Rules(theirs)) << c.Source;
      // Equal flags show that an empty filter set leaves no trace: "IgnoreMarks
      // UseMarkFilteringSet []" must end with the flags of IgnoreMarks alone.
      EXPECT_EQ(ours->Flags(), theirs->Flags()) << c.Source;
      // A filter class left behind by an empty set would go unnoticed in the flags, so it is
      // looked for by itself.
      EXPECT_EQ(ours->FilterClass(), nullptr) << c.Source;
    }
    EXPECT_EQ(run.Set->Features().Count(), plain.Set->Features().Count()) << c.Source;
    // For the GlyphClassDef case there are no rules to compare, and the document changes are what
    // can show a difference.
    EXPECT_EQ(run.Changes, plain.Changes) << c.Source;
  }
}

// Empty statements in table blocks and in the blocks of feature and name
// parameters, which other compilers of the syntax accept too: the same
// feature set and the same document changes as without them.
TEST(FeaParser, EmptyStatementsInTableAndParameterBlocks) {
  // The cases put the extra semicolons at the start of a block, at its end or at both, and in
  // nested blocks such as the name blocks of a design axis.
  const struct {
    const char* Source;
    const char* Plain;
  } cases[] = {
      {"table GDEF { ; GlyphClassDef [a],,,; ; } GDEF;", "table GDEF { GlyphClassDef [a],,,; } GDEF;"},
      {"table OS/2 { ; FSType 0; ; } OS/2;", "table OS/2 { FSType 0; } OS/2;"},
      {"table hhea { ; Ascender 800; } hhea;", "table hhea { Ascender 800; } hhea;"},
      {"table head { ; FontRevision 1.1; } head;", "table head { FontRevision 1.1; } head;"},
      {"table name { ; nameid 9 \"x\"; } name;", "table name { nameid 9 \"x\"; } name;"},
      {"table STAT { ; DesignAxis wght 0 { ; name \"W\"; }; ElidedFallbackName { name \"R\"; ; }; } STAT;",
       "table STAT { DesignAxis wght 0 { name \"W\"; }; ElidedFallbackName { name \"R\"; }; } STAT;"},
      {"feature size { parameters 10.0 0; ; } size;", "feature size { parameters 10.0 0; } size;"},
      {"feature ss01 { featureNames { ; name \"x\"; }; sub a by b; } ss01;",
       "feature ss01 { featureNames { name \"x\"; }; sub a by b; } ss01;"},
      {"feature cv01 { cvParameters { FeatUILabelNameID { ; name \"x\"; }; }; sub a by b; } cv01;",
       "feature cv01 { cvParameters { FeatUILabelNameID { name \"x\"; }; }; sub a by b; } cv01;"},
  };
  // Writes a set to bytes, so that two sets can be compared in full, with feature parameters and
  // other data that Rules does not show. It relies on equal sets being written the same way.
  const auto stream = [](TOpenTypeFeatureSet& aSet) {
    TMemoryStream out;
    aSet.SaveToProjectStreamEx(out);
    return out.Bytes();
  };
  for (const auto& c : cases) {
    TFeaFont f, g;
    const TFeaRun run = CompileFea(f.Font, QString::fromLatin1(c.Source));
    const TFeaRun plain = CompileFea(g.Font, QString::fromLatin1(c.Plain));
    ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << c.Source << "\n" << run.All();
    ASSERT_EQ(plain.Status, TCompileStatus::csSucceeded) << c.Plain << "\n" << plain.All();
    // Table values such as Ascender may reach the document as changes instead of the feature set,
    // so both are compared.
    EXPECT_EQ(run.Changes, plain.Changes) << c.Source;
    EXPECT_EQ(stream(*run.Set), stream(*plain.Set)) << c.Source;
  }
}

// A lookup aalt names is its own where the file defines it, after other
// lookups; its own rules still go into the lookups built ahead of all.
TEST(FeaParser, AaltNamesLookupsWhereTheFileDefinesThem) {
  TFeaFont f;
  // ALT is defined after FIRST but used by the earlier of the two features, so a lookup moved to
  // the place of its first use would change the order checked below.
  const TFeaRun run = CompileFea(f.Font, QStringLiteral("languagesystem DFLT dflt;\n"
                                                        "lookup FIRST { sub a by b; } FIRST;\n"
                                                        "lookup ALT { sub c from [d e]; } ALT;\n"
                                                        "feature aalt { lookup ALT; sub x by y; } aalt;\n"
                                                        "feature liga { lookup FIRST; } liga;\n"));
  ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << run.All();
  std::vector<std::vector<std::string>> lookups;
  for (const TAbstractFeatureSetLookup* lookup : run.Set->Lookups()) lookups.push_back(Rules(lookup));
  // The order in the set: aalt's own rule first, although it is written last of the three, then
  // FIRST and ALT as defined.
  EXPECT_EQ(lookups, (std::vector<std::vector<std::string>>{{"x -> y"}, {"a -> b"}, {"c -> d e"}}));
  const TOpenTypeFeatureLanguage* dflt = run.Set->Scripts().FindByTag(ScriptTag("DFLT"))->DefaultLanguage();
  const TOpenTypeFeature* aalt = dflt->Features().FindByTag(FeatureTag("aalt"));
  ASSERT_NE(aalt, nullptr);
  std::vector<std::vector<std::string>> own;
  for (const TAbstractFeatureSetLookup* lookup : aalt->Lookups()) own.push_back(Rules(lookup));
  // The feature's own list has another order than the set: ALT, which the block names first, then
  // the lookup for x by y.
  EXPECT_EQ(own, (std::vector<std::vector<std::string>>{{"c -> d e"}, {"x -> y"}}));
}

// With the option on, a rule with an unknown glyph disappears and the compile still succeeds. The
// other rule of the feature must survive, in a lookup that holds nothing else.
TEST(FeaParser, MissingGlyphUnderTheOptionDropsOnlyItsRule) {
  TFeaFont f;
  const TFeaRun run =
      CompileFea(f.Font, QStringLiteral("feature liga {\n sub a by nosuchglyph;\n sub c by d;\n} liga;"), true);
  ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << run.All();
  ASSERT_EQ(run.Set->Lookups().Count(), 1);
  EXPECT_EQ(Rules(run.Set->Lookups()[0]), (std::vector<std::string>{"c -> d"}));
}

TEST(FeaParser, SourceWithoutStatementsIsAnEmptyFeatureSet) {
  // No text at all, blanks alone and comments alone take the same way through the parser: success
  // with a set that exists but is empty.
  for (const char* source : {"", "  \n\t\n", "# nothing but a comment\n# and another\n"}) {
    TFeaFont f;
    const TFeaRun run = CompileFea(f.Font, QString::fromLatin1(source));
    EXPECT_EQ(run.Status, TCompileStatus::csSucceeded) << source << run.All();
    ASSERT_TRUE(run.Set) << source;
    EXPECT_EQ(run.Set->Lookups().Count(), 0);
    EXPECT_EQ(run.Set->Features().Count(), 0);
    // The general message for a failure without a reason must not appear either. It has no
    // position, hence the colon straight after the level.
    EXPECT_FALSE(run.Has("[Error] : Parser failed, but without an error message"));
  }
}

// Classes of equal size are paired by position, so a becomes a.sc and b becomes b.sc. A
// replacement class with one glyph serves the whole input: c and d both become e.
TEST(FeaParser, ClassReplacementsMapByPositionOrToOneGlyph) {
  TFeaFont f;
  const TFeaRun run =
      CompileFea(f.Font, QStringLiteral("feature smcp { sub [a b] by [a.sc b.sc]; sub [c d] by [e]; } smcp;"));
  ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << run.All();
  ASSERT_EQ(run.Set->Lookups().Count(), 1);
  // The type is checked separately, because Rules would print the same text for another kind of
  // simple substitution.
  EXPECT_TRUE(dynamic_cast<TGSUBSingleLookup*>(run.Set->Lookups()[0]));
  EXPECT_EQ(Rules(run.Set->Lookups()[0]), (std::vector<std::string>{"[a b] -> [a.sc b.sc]", "[c d] -> e"}));
}

// The range [a-d] is written without blanks and [one - three] with them; the tokenizer gives the
// two dashes different kinds and both must work as a range. The second one goes by the value of
// the digit words, not by their letters: one, two, three.
TEST(FeaParser, RangesExpandByCharacterAndDigitWord) {
  TFeaFont f;
  const TFeaRun run = CompileFea(
      f.Font, QStringLiteral("@L = [a-d];\n@N = [one - three];\nfeature smcp { sub @L by a.sc; sub @N by e; } smcp;"));
  ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << run.All();
  EXPECT_EQ(Rules(run.Set->Lookups()[0]), (std::vector<std::string>{"[a b c d] -> a.sc", "[one two three] -> e"}));
}

// The features refer to B before A, but the set keeps A, B as the file defines them. The ligature
// rule written directly in a feature gets a lookup with a generated name, placed at its own point
// in the file.
TEST(FeaParser, LookupsKeepTheOrderOfTheirDefinition) {
  TFeaFont f;
  const TFeaRun run =
      CompileFea(f.Font, QStringLiteral("lookup A {sub a by b;} A;\nlookup B {sub b by c;} B;\n"
                                        "feature ss02 {lookup B;} ss02;\nfeature ss01 {lookup A;} ss01;\n"
                                        "feature liga {sub f i by fi;} liga;"));
  ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << run.All();
  QStringList names;
  for (const TAbstractFeatureSetLookup* lookup : run.Set->Lookups()) names << lookup->Name();
  EXPECT_EQ(names, (QStringList{"A", "B", "Ligature1"}));
}

// The flags add up: RightToLeft is 1, IgnoreLigatures 4, IgnoreMarks 8 and a mark filtering set
// 16, so "IgnoreMarks RightToLeft" gives 9 and "IgnoreLigatures UseMarkFilteringSet" gives 20. An
// unsupported number is reported and leaves the flags at 0, but does not stop the compile.
TEST(FeaParser, LookupFlagStatements) {
  const struct {
    const char* Flags;
    uint16_t Expected;
    const char* Message;
  } cases[] = {
      {"IgnoreMarks RightToLeft", 9, nullptr},
      {"3", 3, nullptr},
      {"99", 0, "[Warning] (2: 27): lookup flag value \"99\" is not supported"},
      {"UseMarkFilteringSet @TOP", 16, nullptr},
      {"IgnoreLigatures UseMarkFilteringSet [acutecomb]", 20, nullptr},
      // An attachment type skips the same marks as a filter set of them.
      {"MarkAttachmentType @TOP", 16, nullptr},
      {"IgnoreLigatures MarkAttachmentType [acutecomb]", 20, nullptr},
  };
  for (const auto& c : cases) {
    TFeaFont f;
    const QString source =
        QStringLiteral("@TOP = [acutecomb gravecomb];\nfeature liga { lookupflag %1; sub a by b; } liga;")
            .arg(QLatin1String(c.Flags));
    const TFeaRun run = CompileFea(f.Font, source);
    ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << c.Flags << run.All();
    ASSERT_EQ(run.Set->Lookups().Count(), 1) << c.Flags;
    const TAbstractFeatureSetLookup* lookup = run.Set->Lookups()[0];
    EXPECT_EQ(lookup->Flags(), c.Expected) << c.Flags;
    // Bit 16 and the filter class belong together: a lookup must have both or neither.
    EXPECT_EQ(lookup->FilterClass() != nullptr, (c.Expected & 16) != 0) << c.Flags;
    if (c.Message) {
      EXPECT_TRUE(run.Has(c.Message)) << run.All();
    }
  }
  TFeaFont f;
  // The option for missing glyphs is on here and does not extend to a missing class. Without the
  // class the lookup would act on marks it was told to skip.
  const TFeaRun undefined = CompileFea(
      f.Font, QStringLiteral("feature liga { lookupflag UseMarkFilteringSet @NONE; sub a by b; } liga;"), true);
  EXPECT_EQ(undefined.Status, TCompileStatus::csFailed) << "a filter class must exist, whatever the option";
}

// One-to-one and one-to-many rules share a lookup, so the first two rules stay together. The
// ligature opens the second lookup, and the changed flags open the third, which has 8 for
// IgnoreMarks.
TEST(FeaParser, RulesInAFeatureSplitIntoLookupsByKindAndFlags) {
  TFeaFont f;
  const TFeaRun run = CompileFea(
      f.Font, QStringLiteral("feature liga { sub a by b; sub c by d e; sub f i by fi; lookupflag IgnoreMarks; "
                             "sub x by y; } liga;"));
  ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << run.All();
  ASSERT_EQ(run.Set->Lookups().Count(), 3);
  EXPECT_EQ(Rules(run.Set->Lookups()[0]), (std::vector<std::string>{"a -> b", "c -> d e"}));
  EXPECT_EQ(Rules(run.Set->Lookups()[1]), (std::vector<std::string>{"f i -> fi"}));
  EXPECT_EQ(run.Set->Lookups()[2]->Flags(), 8);
  TFeaFont g;
  // Inside a named block a new lookup is not an option, so the alternate rule after a single one
  // is an error at its own sub, column 24.
  const TFeaRun mixed = CompileFea(g.Font, QStringLiteral("lookup L { sub a by b; sub c from [d e]; } L;"));
  EXPECT_TRUE(
      mixed.Has("[Error] (1: 24): Syntax error: Lookup type different from previous rules in this lookup block"))
      << mixed.All();
}

// The empty block leaves no lookup in the set, and a later reference to it is passed over instead
// of failing as an unknown name. The one lookup that remains comes from the rule in the feature.
TEST(FeaParser, EmptyLookupWarnsAndItsReferenceIsIgnored) {
  TFeaFont f;
  const TFeaRun run =
      CompileFea(f.Font, QStringLiteral("lookup A { } A;\nfeature liga { lookup A; sub a by b; } liga;"));
  ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << run.All();
  EXPECT_TRUE(run.Has("[Warning] (1: 1): Lookup \"A\" is empty")) << run.All();
  ASSERT_EQ(run.Set->Lookups().Count(), 1);
  EXPECT_NE(run.Set->Lookups()[0]->Name(), QStringLiteral("A"));
}

// A subtable left empty is reported at the statement that opened it,
// whichever way the lookup leaves it: the block's end, a rule that needs
// another lookup, another subtable statement, or a statement that starts
// new lookups. A subtable a rule fills is not reported.
TEST(FeaParser, UselessSubtableStatement) {
  const struct {
    const char* Source;
    // The complete list of these warnings in order, so an empty list means that none may be given.
    // With two subtable statements in a row and a rule after them, the first alone is listed,
    // because the rule fills the second.
    std::vector<std::string> Lines;
  } cases[] = {
      {"lookup A { sub a by b; subtable; } A;", {"[Warning] (1: 24): Useless subtable statement"}},
      {"feature liga { sub a by b; subtable; } liga;", {"[Warning] (1: 28): Useless subtable statement"}},
      {"feature kern { pos a b 10; subtable; pos a 10; } kern;", {"[Warning] (1: 28): Useless subtable statement"}},
      {"feature liga { sub a by b; subtable; sub f i by fi; } liga;",
       {"[Warning] (1: 28): Useless subtable statement"}},
      {"feature liga { sub a by b; subtable; subtable; sub c by d; } liga;",
       {"[Warning] (1: 28): Useless subtable statement"}},
      {"languagesystem latn dflt;\nfeature liga { sub a by b; subtable; script latn; sub c by d; } liga;",
       {"[Warning] (2: 28): Useless subtable statement"}},
      {"feature liga { sub a by b; subtable; lookupflag IgnoreMarks; sub c by d; } liga;",
       {"[Warning] (1: 28): Useless subtable statement"}},
      {"feature liga { sub a by b; subtable; lookup B { sub c by d; } B; } liga;",
       {"[Warning] (1: 28): Useless subtable statement"}},
      {"feature calt { sub a' b by c; subtable; pos c' d 10; } calt;",
       {"[Warning] (1: 31): Useless subtable statement"}},
      // Pairs of single glyphs all go to the lookup's first subtable, so
      // both breaks stay empty.
      {"lookup A { pos a b 10; subtable; pos c d 20; subtable; } A;",
       {"[Warning] (1: 24): Useless subtable statement", "[Warning] (1: 46): Useless subtable statement"}},
      {"feature liga { sub a by b; subtable; sub c by d; } liga;", {}},
      {"lookup A { sub a by b; subtable; sub f i by fi; } A;", {}},
      {"feature calt { sub a' b by c; subtable; sub c' d by e; } calt;", {}},
  };
  for (const auto& c : cases) {
    TFeaFont f;
    const TFeaRun run = CompileFea(f.Font, QString::fromLatin1(c.Source));
    EXPECT_EQ(run.Status, TCompileStatus::csSucceeded) << c.Source << "\n" << run.All();
    // Other messages, such as those about unused lookups, are left out, so that the comparison
    // covers just the subtable warnings.
    std::vector<std::string> useless;
    for (const std::string& line : run.Lines)
      if (line.find("Useless subtable") != std::string::npos) useless.push_back(line);
    EXPECT_EQ(useless, c.Lines) << c.Source << "\n" << run.All();
  }
}

// The second definition takes the name V and the first goes on as V_1, which rules can still use.
// Both replacements are checked, so a mix-up of the two classes would show. The warning is placed
// at the name after the "@" of the second definition.
TEST(FeaParser, RedefinedClassKeepsTheOlderUnderANewName) {
  TFeaFont f;
  const TFeaRun run = CompileFea(
      f.Font, QStringLiteral("@V = [a e];\n@V = [b c];\nfeature smcp { sub @V_1 by a.sc; sub @V by b.sc; } smcp;"));
  ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << run.All();
  EXPECT_TRUE(run.Has("[Warning] (2: 2): Glyph class V redefined")) << run.All();
  EXPECT_EQ(Rules(run.Set->Lookups()[0]), (std::vector<std::string>{"[a e] -> a.sc", "[b c] -> b.sc"}));
}

TEST(FeaParser, IncludesResolveAgainstTheMainFileAndStopAtCyclesAndDepth) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // The path given to the compiler fixes where include paths start; the text itself is passed as a
  // string.
  const QString main = dir.filePath(QStringLiteral("main.fea"));
  WriteTextFile(main, "feature smcp { include(sub/one.fea); } smcp;\n");
  // The path inside sub/one.fea is relative to main.fea, not to sub/.
  WriteTextFile(dir.filePath(QStringLiteral("sub/one.fea")), "sub a by a.sc;\ninclude(sub/two.fea)\n");
  WriteTextFile(dir.filePath(QStringLiteral("sub/two.fea")), "sub b by b.sc;\n");
  {
    TFeaFont f;
    // Reaches sub/two.fea through sub/one.fea. If the inner path were taken from the folder of
    // sub/one.fea, it would point to sub/sub/two.fea, which does not exist.
    const TFeaRun run = CompileFea(f.Font, QStringLiteral("feature smcp { include(sub/one.fea); } smcp;"), false, main);
    ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << run.All();
    EXPECT_EQ(Rules(run.Set->Lookups()[0]), (std::vector<std::string>{"a -> a.sc", "b -> b.sc"}));
    // The missing semicolon is reported at the closing parenthesis, the 20th character of the
    // include statement, and the file is read all the same.
    EXPECT_TRUE(
        run.Has("[Warning] (2: 20): An include file reference must end with \";\". Some programs may not "
                "accept this syntax. (in sub/one.fea)"))
        << run.All();
  }
  WriteTextFile(dir.filePath(QStringLiteral("self.fea")), "sub c by c.sc;\ninclude(loop.fea);\n");
  WriteTextFile(dir.filePath(QStringLiteral("loop.fea")), "include(self.fea);\n");
  {
    TFeaFont f;
    // The chain is self.fea, loop.fea, self.fea. The cycle is noticed at the statement in loop.fea
    // that would open self.fea a second time, so the message names loop.fea as its place.
    const TFeaRun run = CompileFea(f.Font, QStringLiteral("feature smcp {\ninclude(self.fea);\n} smcp;"), false, main);
    EXPECT_EQ(run.Status, TCompileStatus::csFailed);
    EXPECT_TRUE(run.Has("[Error] (1: 1): Syntax error: Include file includes itself: self.fea (in loop.fea)")) << run.All();
  }
  // Each file includes the next one, and the rule is put in deep51.fea, one level too far.
  for (int i = 0; i <= 50; ++i)
    WriteTextFile(dir.filePath(QStringLiteral("deep%1.fea").arg(i)),
                  QStringLiteral("include(deep%1.fea);\n").arg(i + 1).toUtf8());
  WriteTextFile(dir.filePath(QStringLiteral("deep51.fea")), "sub d by d.sc;\n");
  {
    TFeaFont f;
    const TFeaRun run = CompileFea(f.Font, QStringLiteral("feature smcp { include(deep1.fea); } smcp;"), false, main);
    EXPECT_EQ(run.Status, TCompileStatus::csFailed);
    EXPECT_TRUE(run.Has("[Error] (1: 1): Syntax error: Include files nested deeper than 50 (in deep50.fea)")) << run.All();
  }
}

// A message at a statement of an included file names that file, whose line
// and column it gives; the main file's messages stay as they are.
TEST(FeaParser, MessagesInAnIncludedFileNameIt) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString main = dir.filePath(QStringLiteral("main.fea"));
  // The main file can be empty: the sources below are passed as strings, and its path serves to
  // find the includes.
  WriteTextFile(main, "");
  WriteTextFile(dir.filePath(QStringLiteral("sub/kern.fea")), "feature kern {\n  pos a b nosuch;\n} kern;\n");
  WriteTextFile(dir.filePath(QStringLiteral("sub/liga.fea")), "lookup UNUSED { sub a by b; } UNUSED;\n");
  const struct {
    const char* Source;
    const char* Line;
  } cases[] = {
      {"include(sub/kern.fea);", "[Error] (2: 11): Syntax error: Glyph \"nosuch\" not found (in sub/kern.fea)"},
      {"include(sub/liga.fea);", "[Warning] (1: 1): Unreferenced lookup \"UNUSED\" (in sub/liga.fea)"},
      {"include(sub/liga.fea);\nfeature liga { sub a by nosuch; } liga;",
       "[Error] (2: 25): Syntax error: Glyph \"nosuch\" not found"},
  };
  for (const auto& c : cases) {
    TFeaFont f;
    const TFeaRun run = CompileFea(f.Font, QString::fromLatin1(c.Source), false, main);
    EXPECT_TRUE(run.Has(c.Line)) << c.Source << "\n" << run.All();
  }
}

// Files that each include the next twice stay within the depth and never
// cycle, yet multiply: 8,191 inclusions here. The compile stops at the
// budget's end, naming the statement's file and place.
TEST(FeaParser, InclusionsHaveABudget) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString main = dir.filePath(QStringLiteral("main.fea"));
  WriteTextFile(main, "feature smcp { include(f1.fea); } smcp;\n");
  // f1 to f12 include their successor twice and f13 holds the rule. The number doubles at each
  // level, 1, 2, 4 and so on up to 4,096 for f13, while the depth is just 13.
  for (int i = 1; i < 13; ++i)
    WriteTextFile(dir.filePath(QStringLiteral("f%1.fea").arg(i)),
                  QStringLiteral("include(f%1.fea);\ninclude(f%1.fea);\n").arg(i + 1).toUtf8());
  WriteTextFile(dir.filePath(QStringLiteral("f13.fea")), "sub a by a.sc;\n");
  TFeaFont f;
  const TFeaRun run = CompileFea(f.Font, QStringLiteral("feature smcp { include(f1.fea); } smcp;"), false, main);
  EXPECT_EQ(run.Status, TCompileStatus::csFailed);
  // The first include of f2 brings 4,095 inclusions with it; the second is one too many.
  EXPECT_TRUE(run.Has("[Error] (2: 1): Syntax error: Too many inclusions (more than 4096 in all): include(f2.fea) "
                      "(in f1.fea)"))
      << run.All().substr(run.All().size() > 2000 ? run.All().size() - 2000 : 0);
}

TEST(FeaParser, LanguageSystemAfterAFeatureAndDuplicates) {
  TFeaFont f;
  // A language system declared twice is a warning, placed at the second statement.
  const TFeaRun duplicate =
      CompileFea(f.Font, QStringLiteral("languagesystem DFLT dflt;\nlanguagesystem DFLT dflt;\n"));
  EXPECT_TRUE(duplicate.Has("[Warning] (2: 1): Duplicate declaration of language system \"DFLT dflt\""))
      << duplicate.All();
  // A language system has to be known before the first feature block, so the late statement is an
  // error. The font is used for several compiles here; each one fills the set of its own run.
  const TFeaRun late =
      CompileFea(f.Font, QStringLiteral("feature liga { sub a by b; } liga;\nlanguagesystem latn dflt;\n"));
  EXPECT_TRUE(late.Has("[Error] (2: 1): Syntax error: \"languagesystem\" must be defined before feature blocks"))
      << late.All();
  // The error is placed at the tag dflt in column 38, not at the exclude word after it.
  const TFeaRun exclude = CompileFea(
      f.Font,
      QStringLiteral("languagesystem latn dflt;\nfeature liga { script latn; language dflt exclude_dflt; } liga;"));
  EXPECT_TRUE(exclude.Has("[Error] (2: 38): Syntax error: exclude not allowed on default language system"))
      << exclude.All();
}

TEST(FeaParser, StatementEdgeCases) {
  using S = TCompileStatus;
  // One line is checked per case, so a source that gives two messages is listed twice, as with the
  // name that has an incomplete escape: first the warning, then the error that stops the compile
  // at the same place. The line "Succeeded" has neither level nor position. The highest value for
  // a character is 1114111, which is 0x10FFFF, so 0x110000 is one too many.
  const struct {
    const char* Source;
    bool MissingGlyphIsWarning;
    S Status;
    const char* Line;
  } cases[] = {
      {"feature liga { sub a by NULL; } liga;", false, S::csSucceeded,
       "[Hint] (1: 16): Glyph deletion is not recommended"},
      {"feature liga { sub a by a; } liga;", false, S::csSucceeded,
       "[Warning] (1: 16): Possible useless entry as input and output are the same: a"},
      {"feature liga { sub a b by c d; } liga;", false, S::csFailed,
       "[Error] (1: 16): Syntax error: Invalid ligature rule replacement"},
      {"@class0 = [a];", false, S::csFailed,
       "[Error] (1: 2): Syntax error: Class 0 is a system class and cannot be user-defined"},
      {"@CLASS0 = [a];", false, S::csFailed,
       "[Error] (1: 2): Syntax error: Class 0 is a system class and cannot be user-defined"},
      {"@Dup = [a b a];", false, S::csSucceeded, "[Warning] (1: 2): Class does not contain unique glyphs: a"},
      {"feature liga { sub [] by a; } liga;", false, S::csFailed, "[Error] (1: 20): Syntax error: Class cannot be empty"},
      {"@Empty = [nosuch];", false, S::csFailed, "[Error] (1: 11): Syntax error: Glyph \"nosuch\" not found"},
      {"@Empty = [nosuch];", true, S::csSucceeded,
       "[Warning] (1: 2): Class is empty as it does not contain known glyphs"},
      {"feature liga { sub @NONE by a; } liga;", false, S::csFailed,
       "[Error] (1: 21): Syntax error: Class \"NONE\" not found"},
      {"anon TEST {\n  anything ; goes } here\n} TEST;\nfeature liga { sub a by b; } liga;", false, S::csSucceeded,
       "[Warning] (1: 6): Anonymous tagged blocks not supported; ignoring \"TEST\""},
      {"languagesystem latn dflt;\nfeature liga { script latn; sub a by b; script latn; sub c by d; } liga;", false,
       S::csSucceeded, "[Warning] (2: 48): script \"latn\" behavior already specified"},
      {"languagesystem latn dflt;\nfeature liga { language DEU; sub a by b; } liga;", false, S::csSucceeded,
       "[Warning] (2: 16): No script statement found, so use first script from defined language systems \"latn\""},
      {"languagesystem dflt dflt;", false, S::csFailed,
       "[Error] (1: 16): Syntax error: \"dflt\" is not a valid script tag; use \"DFLT\" instead"},
      {"feature liga { sub a by b; } liga;\nfeature liga { sub c by d; } liga;", false, S::csSucceeded,
       "[Warning] (2: 9): Feature with same feature tag \"liga\" found"},
      {"lookup A { sub a by b; } A;\nfeature liga { lookup A; lookup A; } liga;", false, S::csSucceeded,
       "[Warning] (1: 1): Lookup \"A\" already used in feature \"liga\"."},
      {"feature kern useExtension { sub a by b; } kern;", false, S::csFailed,
       "[Error] (1: 14): Syntax error: useExtension not allowed in feature declaration \"kern\""},
      {"feature liga { } liga;", false, S::csSucceeded, "[Warning] (1: 9): Empty feature declared"},
      // Words passed over, then a ";": no statement, an empty one least.
      {"feature kern { pos a b 10; nonsense here; } kern;", false, S::csFailed,
       "[Error] (1: 41): Syntax error: Unexpected \";\""},
      {"lookup A { script latn; } A;", false, S::csFailed,
       "[Error] (1: 12): Syntax error: Script statements are not allowed within standalone lookup blocks"},
      // What only a feature block or only a lookup block takes.
      {"lookup L { language DEU; sub c by d; } L;", false, S::csFailed,
       "[Error] (1: 12): Syntax error: Language statements are not allowed within standalone lookup blocks"},
      {"languagesystem latn dflt;\nfeature liga { lookup L { language DEU; sub c by d; } L; } liga;", false,
       S::csSucceeded, "[Warning] (2: 27): We recommend to avoid using language statements within lookup blocks"},
      {"languagesystem latn dflt;\nfeature liga { lookup L { sub a by b; script latn; sub c by d; } L; } liga;",
       false, S::csSucceeded,
       "[Warning] (2: 39): We recommend to avoid using script statements within lookup blocks"},
      {"lookup L { lookup M { sub a by b; } M; } L;", false, S::csFailed,
       "[Error] (1: 12): Syntax error: Unexpected keyword \"lookup\""},
      {"lookup L { parameters 1 2; } L;", false, S::csFailed,
       "[Error] (1: 12): Syntax error: Unexpected keyword \"parameters\""},
      {"feature liga { parameters 1 2; } liga;", false, S::csFailed,
       "[Error] (1: 16): Syntax error: The parameters statement is only supported in the optical size feature "
       "(size)"},
      {"feature ss01 { lookup L { featureNames { name \"x\"; }; } L; } ss01;", false, S::csFailed,
       "[Error] (1: 27): Syntax error: Unexpected \"featureNames\""},
      {"feature ss01 { featureNames { name \"x\\0E\"; }; sub a by b; } ss01;", false, S::csFailed,
       "[Warning] (1: 36): Expecting four hexadecimal numbers"},
      {"feature ss01 { featureNames { name \"x\\0E\"; }; sub a by b; } ss01;", false, S::csFailed,
       "[Error] (1: 36): Syntax error: Invalid special character sequence"},
      {"feature cv01 { cvParameters { Character 0x110000; }; sub a by b; } cv01;", false, S::csFailed,
       "[Error] (1: 41): Syntax error: Value out of bounds (0..1114111)"},
      {"feature cv01 { cvParameters { Character 0x10FFFF 65; }; sub a by b; } cv01;", false, S::csSucceeded,
       "Succeeded"},
      // A Macintosh string escapes in two digits; it is dropped, not refused.
      {"feature ss01 { featureNames { name \"Alt\"; name 1 \"Caf\\8e\"; }; sub a by b; } ss01;", false,
       S::csSucceeded, "[Warning] (1: 43): Ignoring obsolete name platform; only Windows platform (3) is used"},
      {"table name { nameid 9 1 \"Caf\\8e\"; } name;", false, S::csSucceeded,
       "[Warning] (1: 14): Ignoring obsolete name platform; only Windows platform (3) is used"},
      {"feature size { parameters 10.0 0; sizemenuname 1 \"Caf\\8e\"; } size;", false, S::csSucceeded,
       "[Warning] (1: 35): Ignoring obsolete name platform; only Windows platform (3) is used"},
      {"conditionset C { wght 400 700; } C;", false, S::csSucceeded, "[Warning] (1: 18): Axis wght not found"},
      {"feature liga { sub a' lookup NOPE; } liga;", false, S::csFailed,
       "[Error] (1: 30): Syntax error: lookup \"NOPE\" is not declared"},
      {"feature rlig { rsub a' lookup X; } rlig;", false, S::csFailed,
       "[Error] (1: 24): Syntax error: Reverse chaining single substitution does not support reference to a named "
       "lookup"},
  };
  for (const auto& c : cases) {
    TFeaFont f;
    const TFeaRun run = CompileFea(f.Font, QString::fromLatin1(c.Source), c.MissingGlyphIsWarning);
    // Checked beside the line, because many of the sources give a warning or hint and must still
    // compile.
    EXPECT_EQ(run.Status, c.Status) << c.Source << "\n" << run.All();
    EXPECT_TRUE(run.Has(c.Line)) << c.Source << "\n" << run.All();
  }
}

// A script statement inside a lookup block starts a new lookup, which
// still carries the block's label.
TEST(FeaParser, LookupBlockKeepsItsLabelAcrossAScriptStatement) {
  TFeaFont f;
  const TFeaRun run = CompileFea(
      f.Font, QStringLiteral("languagesystem latn dflt;\nfeature liga { lookup L { sub a by b; script latn; sub c by "
                             "d; } L; } liga;"));
  ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << run.All();
  // Two lookups although the source has one block: the rules before and after the script statement
  // cannot share one.
  ASSERT_EQ(run.Set->Lookups().Count(), 2);
  EXPECT_EQ(run.Set->Lookups()[0]->Name(), QStringLiteral("L"));
  // A generated name here would cut the second half off from the label the source gives it.
  EXPECT_EQ(run.Set->Lookups()[1]->Name(), QStringLiteral("L"));
  EXPECT_EQ(Rules(run.Set->Lookups()[0]), (std::vector<std::string>{"a -> b"}));
  EXPECT_EQ(Rules(run.Set->Lookups()[1]), (std::vector<std::string>{"c -> d"}));
}

// Alternates are an ordered list that a user picks from by position, so the repeated b must stay:
// dropping it would move or remove choices. The escape \00E9 in the name stands for one character,
// given by four hexadecimal digits.
TEST(FeaParser, AlternatesKeepDuplicatesAndNameEscapesDecode) {
  TFeaFont f;
  const TFeaRun run =
      CompileFea(f.Font, QStringLiteral("feature salt { sub a from [b c b]; } salt;\n"
                                        "feature ss01 { featureNames { name \"caf\\00E9\"; }; sub a by a.sc; } ss01;"));
  ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << run.All();
  EXPECT_EQ(Rules(run.Set->Lookups()[0]), (std::vector<std::string>{"a -> b c b"}));
  TNameInfoList names;
  // The 1 is the number of the stylistic set, as in ss01.
  run.Set->FeatureParams().OTLFFeatureParamStylisticSets().GetNamesByStylisticSet(1, names);
  ASSERT_EQ(names.Count(), 1);
  EXPECT_EQ(names.Get(0)->NameString, QStringLiteral("caf\u00E9"));
}

TEST(FeaParser, LookupSourceHoldsExactlyOneLookup) {
  TFeaFont f;
  // The lookup is compiled straight into the font's own set, so the work is enclosed in an update.
  // EndUpdate comes before the fatal check below, which would otherwise leave the update open on
  // failure.
  f.Font.BeginUpdate();
  TOpenTypeCompiler compiler(&f.Font.FeatureSet());
  std::vector<std::string> lines;
  compiler.Output().SetOnMessage([&](TCompilerMessageLevel aLevel, const QString& aText, int32_t aLine, int32_t aCol) {
    lines.push_back(FormatCompilerMessage(aLevel, aText, aLine, aCol).toStdString());
  });
  // The null pointer says that no lookup is being replaced. The second block is the one refused,
  // at 2:1, and the result is null although the first block was fine.
  EXPECT_FALSE(compiler.CompileLookup(TOpenTypeCompilerType::dcFEA, nullptr,
                                      QStringLiteral("lookup A { sub a by b; } A;\nlookup B { sub c by d; } B;")));
  EXPECT_NE(std::find(lines.begin(), lines.end(), "[Error] (2: 1): Syntax error: Only 1 lookup may be defined"),
            lines.end());
  TAbstractFeatureSetLookup* lookup =
      compiler.CompileLookup(TOpenTypeCompilerType::dcFEA, nullptr, QStringLiteral("lookup A { sub a by b; } A;"));
  f.Font.EndUpdate();
  ASSERT_TRUE(lookup);
  EXPECT_EQ(lookup->Name(), QStringLiteral("A"));
  // The count of 1 also shows that the failed call before left nothing behind in the set.
  EXPECT_EQ(f.Font.FeatureSet().Lookups().Count(), 1);
}

TEST(FeaParser, EveryCutOfASourceEndsWithAStatusNeverACrash) {
  // The statements of this issue in one source, cut after every character.
  const QString source = QStringLiteral(
      "languagesystem DFLT dflt;\nlanguagesystem latn DEU;\n@C = [a-d one - three];\n"
      "lookup L { lookupflag UseMarkFilteringSet [acutecomb]; sub a by a.sc; } L;\n"
      "feature smcp { script latn; language DEU exclude_dflt; sub @C by e; sub f i by fi; sub x from [y z]; } smcp;\n"
      "feature calt { ignore sub x a' b; sub a' lookup L b' c; sub [c d]' e by [c.sc d.sc]; rsub a b' c by b.sc; } "
      "calt;\n"
      "feature ss01 { featureNames { name 3 1 1031 \"Satz\"; }; sub e by e.sc; } ss01;\n"
      "feature cv01 { cvParameters { FeatUILabelNameID { name \"x\"; }; Character 0x61; }; sub b by b.sc; } cv01;\n"
      "feature size { parameters 10.5 3 8 12; sizemenuname \"Text\"; } size;\n"
      "anon X { y } X;\n");
  int succeeded = 0;
  // Runs from the empty text to the whole source, both included.
  for (int cut = 0; cut <= source.size(); ++cut) {
    TFeaFont f;
    TFeaRun run;
    // The run is declared outside, because the macro puts its statement in a block of its own and
    // the checks below need the result.
    ASSERT_NO_THROW(run = CompileFea(f.Font, source.left(cut))) << cut;
    ASSERT_TRUE(run.Status == TCompileStatus::csSucceeded || run.Status == TCompileStatus::csFailed) << cut;
    // Success and a set go together in both directions: a failed compile must not hand out a
    // half-built set.
    EXPECT_EQ(run.Set != nullptr, run.Status == TCompileStatus::csSucceeded) << cut;
    if (run.Status == TCompileStatus::csSucceeded) ++succeeded;
  }
  // Guards against a loop that passes because every cut fails. Cuts between complete statements
  // have to succeed.
  EXPECT_GT(succeeded, 10);
  TFeaFont f;
  // The second compile in the message runs only when the check fails, since gtest evaluates the
  // streamed part on failure alone.
  EXPECT_EQ(CompileFea(f.Font, source).Status, TCompileStatus::csSucceeded) << CompileFea(f.Font, source).All();
}

// An empty lookup block says nothing of its kind: compiled in place of a
// lookup, it empties that lookup, whose kind, name and flags stay, with one
// subtable and no rule. Compiled in a whole set it is still only a warning.
TEST(FeaParser, AnEmptyLookupBlockEmptiesTheLookupItReplaces) {
  // A substitution kind and a positioning kind, because the empty block gives no hint of either
  // and the kind has to come from the old lookup.
  for (const int kind : {lookuptype::Ligature, lookuptype::PairAdjustment}) {
    SCOPED_TRACE(kind);
    TFeaFont f;
    f.Font.BeginUpdate();
    TOpenTypeFeatureSet& set = f.Font.FeatureSet();
    // The lookup to be replaced is made directly in the set, with a kind, a name and one subtable
    // but no rule.
    TAbstractFeatureSetLookup* old = set.AddLookup(kind);
    old->SetName(QStringLiteral("L"));
    old->AddSubTable();
    TOpenTypeCompiler compiler(&set);
    std::vector<std::string> lines;
    compiler.Output().SetOnMessage(
        [&](TCompilerMessageLevel aLevel, const QString& aText, int32_t aLine, int32_t aCol) {
          lines.push_back(FormatCompilerMessage(aLevel, aText, aLine, aCol).toStdString());
        });
    // Passing the old lookup is what supplies the missing kind. The block itself has a name and a
    // flag statement and nothing else.
    TAbstractFeatureSetLookup* lookup = compiler.CompileLookup(
        TOpenTypeCompilerType::dcFEA, old, QStringLiteral("lookup L {\n  lookupflag RightToLeft;\n} L;"));
    f.Font.EndUpdate();
    ASSERT_TRUE(lookup) << testing::PrintToString(lines);
    // The result is a new object; the old one is not changed in place.
    EXPECT_NE(lookup, old);
    EXPECT_EQ(lookup->GetInternalLookupType(), kind);
    EXPECT_EQ(lookup->Name(), QStringLiteral("L"));
    // The value 1 is RightToLeft from the block, as nothing was set on the old lookup.
    EXPECT_EQ(lookup->Flags(), 1);
    EXPECT_EQ(lookup->SubTables().Count(), 1);
    EXPECT_EQ(lookup->ItemCount(), 0);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "[Warning] (1: 1): Lookup \"L\" is empty"), lines.end())
        << testing::PrintToString(lines);
    // Old and new are both in the set afterwards: the compile does not remove the lookup it was
    // given, so that is left to the caller.
    EXPECT_EQ(set.Lookups().Count(), 2);
  }
  TFeaFont f;
  // Without an old lookup there is no kind to take over, and the block is passed over with the
  // same warning.
  const TFeaRun run = CompileFea(f.Font, QStringLiteral("lookup L { } L;"));
  EXPECT_EQ(run.Status, TCompileStatus::csSucceeded) << run.All();
  EXPECT_TRUE(run.Has("[Warning] (1: 1): Lookup \"L\" is empty")) << run.All();
}

// A named block is one lookup. A rule of another kind in it is refused, in a
// whole file and in a single lookup's compile alike: two lookups of one name
// would leave a reference to the name reaching only the first, and the
// editor's compile keeping the other beside its result.
TEST(FeaParser, ANamedBlockRefusesARuleOfAnotherKind) {
  const struct {
    const char* Block;
    const char* Line;
  } cases[] = {
      {"lookup L { sub a by b; pos a 10; } L;",
       "[Error] (1: 24): Syntax error: Lookup type different from previous rules in this lookup block"},
      {"lookup L { sub a by b; sub a' c by d; } L;",
       "[Error] (1: 24): Syntax error: Lookup type different from previous rules in this lookup block"},
      {"lookup L { pos a 10; pos a b 20; } L;",
       "[Error] (1: 22): Syntax error: Lookup type different from previous rules in this lookup block"},
      {"lookup L { pos cursive a <anchor 0 0> <anchor NULL>; rsub a b' c by d; } L;",
       "[Error] (1: 54): Syntax error: Lookup type different from previous rules in this lookup block"},
      // Each fits a single rule, not each other.
      {"lookup L { sub a by b; sub c by d e; sub f i by fi; } L;",
       "[Error] (1: 38): Syntax error: Lookup type different from previous rules in this lookup block"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Block);
    TFeaFont whole;
    // The added feature refers to the lookup by name, which is the use that two lookups of one
    // name would spoil.
    const TFeaRun run =
        CompileFea(whole.Font, QString::fromLatin1(c.Block) + QStringLiteral("\nfeature liga { lookup L; } liga;"));
    EXPECT_EQ(run.Status, TCompileStatus::csFailed);
    EXPECT_TRUE(run.Has(c.Line)) << run.All();

    if (std::string(c.Block).find("rsub") != std::string::npos) continue;  // refused alone in this mode
    TFeaFont f;
    f.Font.BeginUpdate();
    TOpenTypeFeatureSet& set = f.Font.FeatureSet();
    TOpenTypeCompiler compiler(&set);
    compiler.SetFontContainer(&f.Font);
    std::vector<std::string> lines;
    compiler.Output().SetOnMessage(
        [&](TCompilerMessageLevel aLevel, const QString& aText, int32_t aLine, int32_t aCol) {
          lines.push_back(FormatCompilerMessage(aLevel, aText, aLine, aCol).toStdString());
        });
    // Not a fatal check, so EndUpdate on the next line is reached on failure as well.
    EXPECT_EQ(compiler.CompileLookup(TOpenTypeCompilerType::dcFEA, nullptr, QString::fromLatin1(c.Block)), nullptr);
    f.Font.EndUpdate();
    EXPECT_EQ(compiler.Status(), TCompileStatus::csFailed);
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.Line), lines.end()) << testing::PrintToString(lines);
    // The rules before the refused one were already read, yet no part of the block may stay in the
    // font's set.
    EXPECT_EQ(set.Lookups().Count(), 0);
  }
  // Kinds that share a lookup still do.
  TFeaFont f;
  // Three allowed mixtures: one-to-one with one-to-many in L, one-to-one with a ligature in M, and
  // glyph pairs with class pairs in P. A single rule goes with either of the other two kinds,
  // which do not go with each other.
  const TFeaRun run = CompileFea(
      f.Font, QStringLiteral("lookup L { sub a by b; sub c by d e; } L;\nlookup M { sub a by b; sub f i by fi; } M;\n"
                             "lookup P { pos a b 10; pos [a b] [c d] 20; } P;\n"
                             "feature liga { lookup L; lookup M; } liga;\nfeature kern { lookup P; } kern;"));
  ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << run.All();
  // One lookup for each block; a block that was split would raise the count.
  ASSERT_EQ(run.Set->Lookups().Count(), 3);
  EXPECT_EQ(Rules(run.Set->Lookups()[0]), (std::vector<std::string>{"a -> b", "c -> d e"}));
  EXPECT_EQ(Rules(run.Set->Lookups()[1]), (std::vector<std::string>{"a -> b", "f i -> fi"}));
}
