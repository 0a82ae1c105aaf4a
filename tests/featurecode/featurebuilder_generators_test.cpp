// The substitution, positioning and aalt generators on small fonts built
// from glyph names: each case's generated lookups, written as feature-file
// text, with the features and language systems that hold them.
#include <gtest/gtest.h>

#include <functional>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "featurecode/decompiler/decompiler.facade.h"
#include "featurecode/otlf.featurebuilder.h"
#include "fontdata/otspec.features.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "layout/otlf.lookuptypes.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/outlinemetrics.h"
#include "support/fontdatasuite.h"

using namespace qm;

namespace {

// Adds nothing to FontDataSuite; it only gives the cases below a suite name of their own on top of
// that fixture.
class FeatureGenerators : public qmtest::FontDataSuite {};

// "name", "name=hex" (a code point), "name:600" (an advance), "name^" (a mark
// whatever its code point says), combined as "name=hex:600^".
void BuildGlyphs(TFontContainer& aFont, std::initializer_list<const char*> aGlyphs) {
  // The spec is taken apart from its right end: first "^", then ":advance", then "=hex", and what
  // is left is the name. "A=41:700" gives advance 700, then code point 0x41, then the name "A".
  // The order matters, because each number is read up to the end of the text: with "^" still
  // there, toInt() would fail on "600^" and give 0, and with ":700" still there the hex conversion
  // would fail the same way.
  aFont.ForceDefaultInstance();
  // A round em keeps the expected numbers easy to check: the capital spacing case with a share of
  // 0.05 comes to 0.05 * 1000 = 50 units.
  aFont.GlobalMetrics().fUnitsPerEm = 1000;
  // The loop has to run through to EndUpdate() below. A return or a fatal assertion placed inside
  // it would leave the update open.
  aFont.BeginUpdate();
  for (const char* spec : aGlyphs) {
    QString text = QString::fromLatin1(spec);
    const bool mark = text.endsWith(QLatin1Char('^'));
    if (mark) text.chop(1);
    // -1 stands for "no advance given", so that 0 stays usable as a real advance. The cpsp case
    // needs the difference: "B=42:0" gets no spacing record, while "E=45" without an advance does
    // get one.
    int advance = -1;
    // Looking for a position above 0 means a spec needs a name before the separator; a spec that
    // begins with ":" keeps it as part of its name. The same holds for "=" below.
    if (const qsizetype colon = text.indexOf(QLatin1Char(':')); colon > 0) {
      advance = text.mid(colon + 1).toInt();
      text.truncate(colon);
    }
    TGlyphContainer* glyph;
    if (const qsizetype equal = text.indexOf(QLatin1Char('=')); equal > 0) {
      // The code point is read before the text is cut back to the name. A spec without "=" takes
      // the other branch and gets no code point here, so a glyph such as "a.sc" or "f_i" can be
      // recognised only by its name.
      glyph = aFont.AddCharacterEx(text.mid(equal + 1).toLongLong(nullptr, 16));
      text.truncate(equal);
    } else {
      glyph = aFont.AddGlyph();
    }
    // Set on both paths, so that a glyph with a code point also goes by the name in the spec. The
    // expected texts are written in these names, and suffixes such as ".sc" are part of them.
    glyph->SetName(text);
    // Needed for marks such as "acutecomb.case^", which have no code point to show that they are
    // marks.
    if (mark) glyph->SetOTType(TGlyphOpenTypeType::gotMark);
    if (advance >= 0 && glyph->DefaultMetrics()) glyph->DefaultMetrics()->InitAW(advance);
  }
  aFont.EndUpdate();
}

// Per lookup in list order: "# script/language/feature ..." of every
// language system that holds it, then its feature-file text.
QString Dump(TOpenTypeFeatureSet& aSet) {
  // Walks from the lookups to their users, not from the features down. A helper lookup that no
  // feature holds is therefore listed too, with an empty place list, but a feature that holds no
  // lookup, or one that has left the list, does not show. An empty lookup list gives an empty
  // string.
  QStringList out;
  for (TAbstractFeatureSetLookup* lookup : aSet.Lookups().List()) {
    QStringList places;
    // The places follow the script list, then the languages of each script, then the features of
    // each language. A lookup used twice is named twice on one line, as with "latn/DFLT/ss01
    // latn/DFLT/salt".
    for (TOpenTypeFeatureScript* script : aSet.Scripts().List())
      script->ForEachLanguage([&](TOpenTypeFeatureLanguage* aLanguage) {
        for (TOpenTypeFeature* feature : aLanguage->Features())
          if (feature->Lookups().Contains(lookup))
            places << ScriptTagText(script->Tag()) + QLatin1Char('/') + LanguageTagToString(aLanguage->Tag()) +
                          QLatin1Char('/') + FeatureTagToString(feature->Tag());
      });
    // With no places this line is "# " with a blank at its end, and the expected texts carry that
    // blank. An editor that strips trailing blanks would make those cases fail.
    out << QStringLiteral("# ") + places.join(QLatin1Char(' '));
    // The line ends are brought to a plain newline because the raw strings in the cases have no
    // carriage returns, and the whole dump is compared character by character.
    out << TOpenTypeDecompiler::DecompileLookup(TOpenTypeCompilerType::dcFEA, lookup)
               .replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  }
  // The newline stands between entries only, so an expected text must end right after its last
  // semicolon.
  return out.join(QLatin1Char('\n'));
}

using TRun = std::function<void(TOpenTypeFeatureBuilder&)>;

// One row of a table test. Glyphs does not own its strings: an initializer_list is a view of an
// array that here lives until the RunCases call is over, so a TCase must not be stored beyond that
// call.
struct TCase {
  const char* Name;
  std::initializer_list<const char*> Glyphs;
  // The lambdas in the tables take auto&, and storing them as TRun fixes that parameter to
  // TOpenTypeFeatureBuilder. One row may call several generators; their order then shows in the
  // order of the lookups.
  TRun Run;
  // The whole dump, not an extract, so an extra lookup, a changed order or a changed flag fails
  // the case as well. An empty text means that no lookup at all may be made.
  const char* Expected;
};

// Each case gets a font of its own, so no lookup, class or feature can leak from one row into the
// next and rows can be added or moved freely.
void RunCases(std::initializer_list<TCase> aCases) {
  for (const TCase& c : aCases) {
    // Names the row in a failure message; without it, all rows would report the same line.
    SCOPED_TRACE(c.Name);
    TFontContainer font;
    BuildGlyphs(font, c.Glyphs);
    {
      // The inner block ends the builder's life before the dump, so what is compared is the
      // feature set as it stands once the builder has been destroyed.
      TOpenTypeFeatureBuilder builder(&font);
      c.Run(builder);
    }
    const QString dump = Dump(font.FeatureSet());
    // EXPECT rather than ASSERT lets the later rows run after a failure. The dump is streamed as
    // well, so the message shows the actual text with real line breaks, ready to be compared with
    // the raw string.
    EXPECT_EQ(dump, QString::fromUtf8(c.Expected)) << dump.toStdString();
  }
}

TOpenTypeFeatureTagRec Tag(const char* aText) { return FeatureTag(aText); }

}  // namespace

// The first two rows show how script decides the naming. If only a figure has a variant, which
// belongs to no one script, a single common_onum is shared by both scripts that a and alpha bring
// into the font. As soon as a letter has a variant too, each script gets its own lookup, and the
// figure's rule is repeated in both: "sub one by onesuperior" stands in grek_sups and in
// latn_sups. That row also shows a form found by the name onesuperior, without a ".sups" suffix.
TEST_F(FeatureGenerators, GenericSuffixSubstitutions) {
  // In the case row B has both B.case and B.cap and takes B.case, A falls back to A.cap, and a.lf
  // is passed over because a is no figure. In the nalt row B has no circled form and gets no rule.
  // In the character variant row a.cv01.alt is listed before a.cv01 but comes out after it, and b
  // keeps the Alternate type with just one choice. The base of a.ss01.cv02 is a.ss01, not a: only
  // the last suffix is taken off.
  RunCases({
      {"a neutral figure gives common_onum in every script",
       {"one=31", "one.onum", "a=61", "alpha=3b1"},
       [](auto& b) { b.AddGenericSubst(Tag("onum")); },
       R"(# grek/DFLT/onum latn/DFLT/onum
lookup common_onum { # GSUB lookup type SingleSubstitution
    sub one by one.onum;
} common_onum;)"},
      {"a Latin base names the lookup after its script",
       {"a=61", "a.sups", "one=31", "onesuperior", "alpha=3b1", "alpha.sups"},
       [](auto& b) { b.AddGenericSubst(Tag("sups")); },
       R"(# grek/DFLT/sups
lookup grek_sups { # GSUB lookup type SingleSubstitution
    sub one by onesuperior;
    sub alpha by alpha.sups;
} grek_sups;
# latn/DFLT/sups
lookup latn_sups { # GSUB lookup type SingleSubstitution
    sub a by a.sups;
    sub one by onesuperior;
} latn_sups;)"},
      {"case: .case first, then .cap, then .lf for figures only",
       {"A=41", "A.cap", "B=42", "B.case", "B.cap", "one=31", "one.lf", "a=61", "a.lf"},
       [](auto& b) { b.AddGenericSubst(Tag("case")); },
       R"(# latn/DFLT/case
lookup latn_case { # GSUB lookup type SingleSubstitution
    sub A by A.cap;
    sub B by B.case;
    sub one by one.lf;
} latn_case;)"},
      {"nalt falls back to the circled forms",
       {"A=41", "B=42", "circleA=24b6", "one=31", "circleone=2460"},
       [](auto& b) { b.AddGenericSubst(Tag("nalt")); },
       R"(# latn/DFLT/nalt
lookup latn_nalt { # GSUB lookup type SingleSubstitution
    sub A by circleA;
    sub one by circleone;
} latn_nalt;)"},
      {"stylistic sets, then salt reusing latn_ss01",
       {"a=61", "a.ss01", "g=67", "g.ss02", "g.salt"},
       [](auto& b) {
         // Has to run before AddSalt(), which can only reuse latn_ss01 if that lookup is already
         // there.
         b.AddStylisticSets();
         // a has no a.salt, so salt takes over the existing latn_ss01 and makes no copy of its
         // rule. g does have g.salt, so it gets a rule in a new latn_salt, and its g.ss02 stays
         // out of salt.
         b.AddSalt();
       },
       R"(# latn/DFLT/ss01 latn/DFLT/salt
lookup latn_ss01 { # GSUB lookup type SingleSubstitution
    sub a by a.ss01;
} latn_ss01;
# latn/DFLT/ss02
lookup latn_ss02 { # GSUB lookup type SingleSubstitution
    sub g by g.ss02;
} latn_ss02;
# latn/DFLT/salt
lookup latn_salt { # GSUB lookup type SingleSubstitution
    sub g by g.salt;
} latn_salt;)"},
      {"character variants: alternates sorted by name, nested suffixes",
       {"a=61", "a.cv01.alt", "a.cv01", "a.ss01", "a.ss01.cv02", "b=62", "b.cv01"},
       [](auto& b) { b.AddCharacterVariants(); },
       R"(# latn/DFLT/cv01
lookup latn_cv01 { # GSUB lookup type Alternate
    sub a from [a.cv01 a.cv01.alt];
    sub b from [b.cv01];
} latn_cv01;
# latn/DFLT/cv02
lookup latn_cv02 { # GSUB lookup type Alternate
    sub a.ss01 from [a.ss01.cv02];
} latn_cv02;)"},
  });
}

// In the first row f_i and uniFB01 could both serve "f i"; the one with the ligature's code point
// wins. T_h counts without a suffix, f_j through its ".liga". The rule with three components comes
// first although f_f_i.liga is the last glyph in the list. In the Arabic row the lone Latin a has
// no ligature, so no latn lookup appears, and arab_liga carries RightToLeft beside IgnoreMarks.
TEST_F(FeatureGenerators, Ligatures) {
  // For dlig, the suffix that is left after ".dlig" is taken off belongs to every component:
  // f_i.sc.dlig is built from f.sc and i.sc, not from f and i. In t_acutecomb.dlig the mark is a
  // component under its plain name. acutecomb_x.dlig, which begins with a mark, gives no rule.
  RunCases({
      {"fixed ligatures by code point, else by name; suffixed names",
       {"f=66", "i=69", "l=6c", "T=54", "h=68", "j=6a", "uniFB01=fb01", "f_i", "f_l", "T_h", "f_j.liga", "f_f_i.liga"},
       [](auto& b) { b.AddLigaturesLiga(true); },
       R"(# latn/DFLT/liga
lookup latn_liga { # GSUB lookup type Ligature
    lookupflag IgnoreMarks;
    sub f f i by f_f_i.liga;
    sub f i by uniFB01;
    sub f l by f_l;
    sub f j by f_j.liga;
    sub T h by T_h;
} latn_liga;)"},
      {"right-to-left scripts flag their ligatures",
       {"lam-ar=644", "alef-ar=627", "lam_alef-ar.liga", "a=61"},
       [](auto& b) { b.AddLigaturesLiga(true); },
       R"(# arab/DFLT/liga
lookup arab_liga { # GSUB lookup type Ligature
    lookupflag RightToLeft IgnoreMarks;
    sub lam-ar alef-ar by lam_alef-ar.liga;
} arab_liga;)"},
      {"a suffixed component needs its own suffixed glyph; a mark serves unsuffixed",
       {"f=66", "i=69", "f.sc", "i.sc", "f_i.sc.dlig", "t=74", "acutecomb=301", "t_acutecomb.dlig", "x=78",
        "acutecomb_x.dlig", "f_f_i.dlig"},
       [](auto& b) { b.AddLigaturesDlig(); },
       R"(# latn/DFLT/dlig
lookup latn_dlig { # GSUB lookup type Ligature
    lookupflag IgnoreMarks;
    sub f f i by f_f_i.dlig;
    sub f.sc i.sc by f_i.sc.dlig;
    sub t acutecomb by t_acutecomb.dlig;
} latn_dlig;)"},
      {"hlig from long s and names; hist keeps every item of s",
       {"s=73", "t=74", "longs=17f", "longs_t", "c=63", "c_t.hlig", "s.hist", "T=54", "T.hist"},
       [](auto& b) {
         // s has two candidates here, the long s and s.hist, and the expected rule shows longs. T
         // has only its suffixed form and takes that.
         b.AddHist(true);
         // longs_t is accepted without a suffix because it begins with the long s, while c_t is
         // found through its ".hlig".
         b.AddLigaturesHlig(true);
       },
       R"(# latn/DFLT/hist
lookup latn_hist { # GSUB lookup type SingleSubstitution
    sub s by longs;
    sub T by T.hist;
} latn_hist;
# latn/DFLT/hlig
lookup latn_hlig { # GSUB lookup type Ligature
    sub longs t by longs_t;
    sub c t by c_t.hlig;
} latn_hlig;)"},
  });
}

// The boolean of these generators works both ways: true builds the lookup, false takes away the
// one an earlier run left. Two builders in turn on one font stand for two separate runs.
TEST_F(FeatureGenerators, IncludeFalseRemovesAnEarlierLookupEverywhere) {
  TFontContainer font;
  BuildGlyphs(font, {"f=66", "i=69", "f_i", "s=73", "longs=17f", "t=74", "longs_t"});
  {
    TOpenTypeFeatureBuilder builder(&font);
    builder.AddLigaturesLiga(true);
    builder.AddHist(true);
    builder.AddLigaturesHlig(true);
  }
  // Makes sure that liga, hist and hlig were really built. Otherwise the removals below would have
  // nothing to remove and the test would prove nothing. It is fatal because the rest depends on
  // it.
  ASSERT_EQ(font.FeatureSet().Lookups().Count(), 3);
  {
    // AddLigaturesHlig() is not called this time, so latn_hlig has to survive: a run touches only
    // the features it is asked for.
    TOpenTypeFeatureBuilder builder(&font);
    builder.AddLigaturesLiga(false);
    builder.AddHist(false);
  }
  EXPECT_EQ(Dump(font.FeatureSet()), QStringLiteral("# latn/DFLT/hlig\n"
                                                    "lookup latn_hlig { # GSUB lookup type Ligature\n"
                                                    "    sub longs t by longs_t;\n"
                                                    "} latn_hlig;"));
  // Dump() starts from the lookup list and cannot show a feature that still points to a removed
  // lookup, so the features are checked on their own. A feature may stay in the list, but apart
  // from hlig it must be empty.
  for (TOpenTypeFeature* feature : font.FeatureSet().Features().List())
    if (FeatureTagToString(feature->Tag()) != QLatin1String("hlig")) {
      EXPECT_EQ(feature->Lookups().Count(), 0);
    }
}

// In the smcp row two letters can share one small capital: idotless borrows i.sc, and
// finalsigma-grek borrows sigma-grek.sc. A.smcp.alt gives no rule. In the c2sc row the target
// comes from the matching lowercase letter, so A goes to a.sc; B has B.c2sc of its own, but the
// expected rule uses b.sc.
TEST_F(FeatureGenerators, Capitals) {
  // The two cpsp rows differ in what the share is taken of. Kind 1 uses the em: 0.05 * 1000 = 50
  // more advance, with half of it, 25, as a shift to the right so that the space falls evenly on
  // both sides. Kind 0 uses each glyph's advance: 700 * 0.1 = 70 and 35 for A, while 4 * 0.1 = 0.4
  // for B comes to 0 whole units and the record is dropped. A_E and b.case count as capitals;
  // A_E.smcp and plain b do not.
  RunCases({
      {"smcp with dotless i and final sigma",
       {"a=61", "i=69", "idotless=131", "sigma-grek=3c3", "finalsigma-grek=3c2", "a.sc", "i.sc", "sigma-grek.sc", "A=41",
        "A.smcp.alt"},
       [](auto& b) { b.AddCapitals(Tag("smcp")); },
       R"(# latn/DFLT/smcp
lookup latn_smcp { # GSUB lookup type SingleSubstitution
    sub a by a.sc;
    sub i by i.sc;
    sub idotless by i.sc;
    sub sigma-grek by sigma-grek.sc;
    sub finalsigma-grek by sigma-grek.sc;
} latn_smcp;)"},
      {"c2sc from lowercase-named small capitals, the upper-case pass first",
       {"a=61", "A=41", "a.sc", "B=42", "B.c2sc", "b=62", "b.sc"},
       [](auto& b) { b.AddCapitals(Tag("c2sc")); },
       R"(# latn/DFLT/c2sc
lookup latn_c2sc { # GSUB lookup type SingleSubstitution
    sub A by a.sc;
    sub B by b.sc;
} latn_c2sc;)"},
      {"pcap and c2pc",
       {"a=61", "A=41", "a.pc"},
       [](auto& b) {
         // c2pc runs first here, so its lookup stands first in the list. It reaches a.pc from A by
         // way of the lowercase letter.
         b.AddCapitals(Tag("c2pc"));
         // The same a.pc serves again, this time directly from a, so both features lead to one set
         // of petite capitals.
         b.AddCapitals(Tag("pcap"));
       },
       R"(# latn/DFLT/c2pc
lookup latn_c2pc { # GSUB lookup type SingleSubstitution
    sub A by a.pc;
} latn_c2pc;
# latn/DFLT/pcap
lookup latn_pcap { # GSUB lookup type SingleSubstitution
    sub a by a.pc;
} latn_pcap;)"},
      {"cpsp kind 1: a share of the em",
       {"A=41:700", "B=42:0", "a=61:500", "E=45", "A_E:900", "A_E.smcp:900", "b=62", "b.case:500"},
       [](auto& b) { b.AddCapitalSpacing(1, 0.05); },
       R"(# latn/DFLT/cpsp
lookup latn_cpsp { # GPOS lookup type SingleAdjustment
    pos A <25 0 50 0>;
    pos E <25 0 50 0>;
    pos A_E <25 0 50 0>;
    pos b.case <25 0 50 0>;
} latn_cpsp;)"},
      {"cpsp kind 0: a share of the advance, nothing for an amount of 0",
       {"A=41:700", "B=42:4"},
       [](auto& b) { b.AddCapitalSpacing(0, 0.1); },
       R"(# latn/DFLT/cpsp
lookup latn_cpsp { # GPOS lookup type SingleAdjustment
    pos A <35 0 70 0>;
} latn_cpsp;)"},
  });
}

// Without a fraction glyph the .numr and .dnom figures are of no use, so frac falls back to
// ready-made fractions such as onehalf, or makes nothing. The plain form turns every slash and
// figure unconditionally and then repairs what follows the bar. For 1/2: slash becomes fraction,
// the figures become one.numr and two.numr, and two.numr after fraction becomes twoinferior. One
// lone one.dnom does not displace the complete set of inferior figures, and hyphen shares
// minus.numr with minus.
TEST_F(FeatureGenerators, Fractions) {
  // In the guarded form the three simple lookups belong to no feature and act only where a context
  // calls them. The first matching rule wins, so the ignore rules must stay ahead of the
  // substitutions: in 1/2/3 the first figure meets "figure slash figure slash" and stays, and the
  // others stay because they follow a slash. In 1/2 the slash has become fraction before the 2 is
  // reached, which frees it to become two.dnom. latn_frac_dnomparen must come after
  // latn_frac_basic, because in 1/(23) it looks for the fraction glyph that basic puts in.
  RunCases({
      {"no fraction slash: the precomposed fallback",
       {"one=31", "two=32", "slash=2f", "onehalf=bd", "one.numr", "one.dnom", "two.numr", "two.dnom"},
       [](auto& b) { b.AddFractions(false); },
       R"(# latn/DFLT/frac
lookup latn_frac { # GSUB lookup type Ligature
    sub one slash two by onehalf;
} latn_frac;)"},
      {"no precomposed fraction either: nothing for frac",
       {"one=31", "slash=2f", "one.numr", "one.dnom"},
       [](auto& b) { b.AddFractions(false); },
       ""},
      {"the plain form with a thin space",
       {"zero=30", "one=31", "two=32", "three=33", "four=34", "five=35", "six=36", "seven=37", "eight=38", "nine=39",
        "slash=2f", "fraction=2044", "space=20", "thinspace=2009", "zero.numr", "one.numr", "two.numr",
        "three.numr", "four.numr", "five.numr", "six.numr", "seven.numr", "eight.numr", "nine.numr",
        "zeroinferior", "oneinferior", "twoinferior", "threeinferior", "fourinferior", "fiveinferior",
        "sixinferior", "seveninferior", "eightinferior", "nineinferior", "one.dnom", "minus=2212", "minus.numr",
        "minus.dnom", "hyphen=2d"},
       [](auto& b) { b.AddFractions(false); },
       R"(# latn/DFLT/frac
lookup latn_frac_fraction { # GSUB lookup type SingleSubstitution
    sub slash by fraction;
} latn_frac_fraction;
# latn/DFLT/frac
lookup latn_frac_figurestonumr { # GSUB lookup type SingleSubstitution
    sub zero by zero.numr;
    sub one by one.numr;
    sub two by two.numr;
    sub three by three.numr;
    sub four by four.numr;
    sub five by five.numr;
    sub six by six.numr;
    sub seven by seven.numr;
    sub eight by eight.numr;
    sub nine by nine.numr;
    sub minus by minus.numr;
    sub hyphen by minus.numr;
} latn_frac_figurestonumr;
# 
lookup latn_frac_numrtodnom_ref { # GSUB lookup type SingleSubstitution
    sub zero.numr by zeroinferior;
    sub one.numr by oneinferior;
    sub two.numr by twoinferior;
    sub three.numr by threeinferior;
    sub four.numr by fourinferior;
    sub five.numr by fiveinferior;
    sub six.numr by sixinferior;
    sub seven.numr by seveninferior;
    sub eight.numr by eightinferior;
    sub nine.numr by nineinferior;
    sub minus.numr by minus.dnom;
} latn_frac_numrtodnom_ref;
# latn/DFLT/frac
lookup latn_frac_numrtodnom { # GSUB lookup type ChainingContext
    sub fraction @latn_numerators' lookup latn_frac_numrtodnom_ref;
    sub @latn_denominators @latn_numerators' lookup latn_frac_numrtodnom_ref;
} latn_frac_numrtodnom;
# 
lookup latn_frac_spacetothin_ref { # GSUB lookup type SingleSubstitution
    sub space by thinspace;
} latn_frac_spacetothin_ref;
# latn/DFLT/frac
lookup latn_frac_spacetothin { # GSUB lookup type ChainingContext
    sub @latn_figures space' lookup latn_frac_spacetothin_ref;
} latn_frac_spacetothin;)"},
      {"the guarded form with parentheses",
       {"zero=30", "one=31", "two=32", "three=33", "four=34", "five=35", "six=36", "seven=37", "eight=38", "nine=39",
        "slash=2f", "fraction=2044", "parenleft=28", "parenright=29", "zero.numr", "one.numr", "two.numr",
        "three.numr", "four.numr", "five.numr", "six.numr", "seven.numr", "eight.numr", "nine.numr",
        "parenleft.numr", "parenright.numr", "zero.dnom", "one.dnom", "two.dnom", "three.dnom", "four.dnom",
        "five.dnom", "six.dnom", "seven.dnom", "eight.dnom", "nine.dnom", "parenleft.dnom", "parenright.dnom"},
       [](auto& b) { b.AddFractions(true); },
       R"(# 
lookup latn_frac_fraction { # GSUB lookup type SingleSubstitution
    sub slash by fraction;
} latn_frac_fraction;
# 
lookup latn_frac_figurestonumr { # GSUB lookup type SingleSubstitution
    sub zero by zero.numr;
    sub one by one.numr;
    sub two by two.numr;
    sub three by three.numr;
    sub four by four.numr;
    sub five by five.numr;
    sub six by six.numr;
    sub seven by seven.numr;
    sub eight by eight.numr;
    sub nine by nine.numr;
    sub parenleft by parenleft.numr;
    sub parenright by parenright.numr;
} latn_frac_figurestonumr;
# 
lookup latn_frac_figurestodnom { # GSUB lookup type SingleSubstitution
    sub zero by zero.dnom;
    sub one by one.dnom;
    sub two by two.dnom;
    sub three by three.dnom;
    sub four by four.dnom;
    sub five by five.dnom;
    sub six by six.dnom;
    sub seven by seven.dnom;
    sub eight by eight.dnom;
    sub nine by nine.dnom;
    sub parenleft by parenleft.dnom;
    sub parenright by parenright.dnom;
} latn_frac_figurestodnom;
# latn/DFLT/frac
lookup latn_frac_numrparen { # GSUB lookup type ChainingContext
    sub parenleft' lookup latn_frac_figurestonumr @latn_figures parenright slash;
    sub parenleft' lookup latn_frac_figurestonumr @latn_figures @latn_figures parenright slash;
    sub parenleft' lookup latn_frac_figurestonumr @latn_figures @latn_figures @latn_figures parenright slash;
    sub parenleft' lookup latn_frac_figurestonumr @latn_figures @latn_figures @latn_figures @latn_figures parenright slash;
    sub parenleft' lookup latn_frac_figurestonumr @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures parenright slash;
    sub parenleft' lookup latn_frac_figurestonumr @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures parenright slash;
    sub parenleft' lookup latn_frac_figurestonumr @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures parenright slash;
    sub parenleft' lookup latn_frac_figurestonumr @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures parenright slash;
    sub parenleft' lookup latn_frac_figurestonumr @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures parenright slash;
    sub parenleft' lookup latn_frac_figurestonumr @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures parenright slash;
    sub parenleft' lookup latn_frac_figurestonumr @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures parenright slash;
    sub @latn_numerators @latn_figures' lookup latn_frac_figurestonumr;
    sub @latn_numerators parenright' lookup latn_frac_figurestonumr;
    ignore sub fraction @latn_denominators parenright';
    sub @latn_numerators slash' lookup latn_frac_fraction;
} latn_frac_numrparen;
# latn/DFLT/frac
lookup latn_frac_basic { # GSUB lookup type ChainingContext
    ignore sub @latn_figures' slash @latn_figures slash;
    ignore sub @latn_figures' slash @latn_figures @latn_figures slash;
    ignore sub @latn_figures' slash @latn_figures @latn_figures @latn_figures slash;
    ignore sub @latn_figures' slash @latn_figures @latn_figures @latn_figures @latn_figures slash;
    ignore sub @latn_figures' slash @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures slash;
    ignore sub @latn_figures' @latn_figures slash @latn_figures slash;
    ignore sub @latn_figures' @latn_figures slash @latn_figures @latn_figures slash;
    ignore sub @latn_figures' @latn_figures slash @latn_figures @latn_figures @latn_figures slash;
    ignore sub @latn_figures' @latn_figures slash @latn_figures @latn_figures @latn_figures @latn_figures slash;
    ignore sub @latn_figures' @latn_figures slash @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures slash;
    ignore sub @latn_figures' @latn_figures @latn_figures slash @latn_figures slash;
    ignore sub @latn_figures' @latn_figures @latn_figures slash @latn_figures @latn_figures slash;
    ignore sub @latn_figures' @latn_figures @latn_figures slash @latn_figures @latn_figures @latn_figures slash;
    ignore sub @latn_figures' @latn_figures @latn_figures slash @latn_figures @latn_figures @latn_figures @latn_figures slash;
    ignore sub @latn_figures' @latn_figures @latn_figures slash @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures slash;
    ignore sub @latn_figures' @latn_figures @latn_figures @latn_figures slash @latn_figures slash;
    ignore sub @latn_figures' @latn_figures @latn_figures @latn_figures slash @latn_figures @latn_figures slash;
    ignore sub @latn_figures' @latn_figures @latn_figures @latn_figures slash @latn_figures @latn_figures @latn_figures slash;
    ignore sub @latn_figures' @latn_figures @latn_figures @latn_figures slash @latn_figures @latn_figures @latn_figures @latn_figures slash;
    ignore sub @latn_figures' @latn_figures @latn_figures @latn_figures slash @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures slash;
    ignore sub @latn_figures' @latn_figures @latn_figures @latn_figures @latn_figures slash @latn_figures slash;
    ignore sub @latn_figures' @latn_figures @latn_figures @latn_figures @latn_figures slash @latn_figures @latn_figures slash;
    ignore sub @latn_figures' @latn_figures @latn_figures @latn_figures @latn_figures slash @latn_figures @latn_figures @latn_figures slash;
    ignore sub @latn_figures' @latn_figures @latn_figures @latn_figures @latn_figures slash @latn_figures @latn_figures @latn_figures @latn_figures slash;
    ignore sub @latn_figures' @latn_figures @latn_figures @latn_figures @latn_figures slash @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures slash;
    ignore sub slash @latn_figures';
    ignore sub @latn_figures @latn_figures';
    sub @latn_figures' lookup latn_frac_figurestonumr slash;
    sub @latn_figures' lookup latn_frac_figurestonumr @latn_figures slash;
    sub @latn_figures' lookup latn_frac_figurestonumr @latn_figures @latn_figures slash;
    sub @latn_figures' lookup latn_frac_figurestonumr @latn_figures @latn_figures @latn_figures slash;
    sub @latn_figures' lookup latn_frac_figurestonumr @latn_figures @latn_figures @latn_figures @latn_figures slash;
    sub @latn_figures' lookup latn_frac_figurestonumr @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures slash;
    sub @latn_figures' lookup latn_frac_figurestonumr @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures slash;
    sub @latn_figures' lookup latn_frac_figurestonumr @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures slash;
    sub @latn_figures' lookup latn_frac_figurestonumr @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures slash;
    sub @latn_figures' lookup latn_frac_figurestonumr @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures slash;
    sub @latn_figures' lookup latn_frac_figurestonumr @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures slash;
    sub @latn_figures' lookup latn_frac_figurestonumr @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures @latn_figures slash;
    sub @latn_numerators slash' lookup latn_frac_fraction;
    sub fraction @latn_figures' lookup latn_frac_figurestodnom;
    sub @latn_denominators @latn_figures' lookup latn_frac_figurestodnom;
} latn_frac_basic;
# latn/DFLT/frac
lookup latn_frac_dnomparen { # GSUB lookup type ChainingContext
    ignore sub parenright.dnom parenright';
    sub fraction parenleft' lookup latn_frac_figurestodnom;
    sub parenleft.dnom @latn_figures' lookup latn_frac_figurestodnom;
    sub parenleft.dnom @latn_denominators @latn_figures' lookup latn_frac_figurestodnom;
    sub parenleft.dnom @latn_denominators @latn_denominators @latn_figures' lookup latn_frac_figurestodnom;
    sub parenleft.dnom @latn_denominators @latn_denominators @latn_denominators @latn_figures' lookup latn_frac_figurestodnom;
    sub parenleft.dnom @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_figures' lookup latn_frac_figurestodnom;
    sub parenleft.dnom @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_figures' lookup latn_frac_figurestodnom;
    sub parenleft.dnom @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_figures' lookup latn_frac_figurestodnom;
    sub parenleft.dnom @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_figures' lookup latn_frac_figurestodnom;
    sub parenleft.dnom @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_figures' lookup latn_frac_figurestodnom;
    sub parenleft.dnom @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_figures' lookup latn_frac_figurestodnom;
    sub parenleft.dnom @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_figures' lookup latn_frac_figurestodnom;
    sub parenleft.dnom @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_figures' lookup latn_frac_figurestodnom;
    sub parenleft.dnom parenright' lookup latn_frac_figurestodnom;
    sub parenleft.dnom @latn_denominators parenright' lookup latn_frac_figurestodnom;
    sub parenleft.dnom @latn_denominators @latn_denominators parenright' lookup latn_frac_figurestodnom;
    sub parenleft.dnom @latn_denominators @latn_denominators @latn_denominators parenright' lookup latn_frac_figurestodnom;
    sub parenleft.dnom @latn_denominators @latn_denominators @latn_denominators @latn_denominators parenright' lookup latn_frac_figurestodnom;
    sub parenleft.dnom @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators parenright' lookup latn_frac_figurestodnom;
    sub parenleft.dnom @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators parenright' lookup latn_frac_figurestodnom;
    sub parenleft.dnom @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators parenright' lookup latn_frac_figurestodnom;
    sub parenleft.dnom @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators parenright' lookup latn_frac_figurestodnom;
    sub parenleft.dnom @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators parenright' lookup latn_frac_figurestodnom;
    sub parenleft.dnom @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators parenright' lookup latn_frac_figurestodnom;
    sub parenleft.dnom @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators @latn_denominators parenright' lookup latn_frac_figurestodnom;
} latn_frac_dnomparen;)"},
      {"alternative fractions by name",
       {"one=31", "two=32", "three=33", "four=34", "slash=2f", "onehalf.afrc", "threequarters.afrc",
        "onethird.afrc"},
       [](auto& b) { b.AddAltFractions(); },
       R"(# latn/DFLT/afrc
lookup latn_afrc { # GSUB lookup type Ligature
    sub one slash two by onehalf.afrc;
    sub one slash three by onethird.afrc;
    sub three slash four by threequarters.afrc;
} latn_afrc;)"},
  });
}

// "N o period" must stand before "N o", or the shorter rule would match first and leave the period
// behind. The basic form changes only a letter right after a figure. The extended form adds a rule
// for a letter after one already changed, so in "2nd" the n follows the figure and becomes n.sups,
// and then d follows n.sups and becomes d.sups.
TEST_F(FeatureGenerators, OrdinalsAndOrnaments) {
  // In the ornament rows the bullet offers all ornaments as alternates, while only letters also
  // get a direct rule. heart is no letter, so heart.ornm is reached through the bullet alone and
  // drops out altogether in the font without a bullet.
  RunCases({
      {"basic ordinals and the numero sign",
       {"zero=30", "one=31", "period=2e", "A=41", "a=61", "o=6f", "ordfeminine=aa", "N=4e", "numero=2116"},
       [](auto& b) { b.AddOrdinals(false); },
       R"(# latn/DFLT/ordn
lookup latn_ordn_numero { # GSUB lookup type Ligature
    sub N o period by numero;
    sub N o by numero;
} latn_ordn_numero;
# 
lookup latn_ordn_toordn_ref { # GSUB lookup type SingleSubstitution
    sub A by ordfeminine;
    sub a by ordfeminine;
} latn_ordn_toordn_ref;
# latn/DFLT/ordn
lookup latn_ordn_toordn { # GSUB lookup type ChainingContext
    sub @latn_ordn_figures @latn_ordn_alpha' lookup latn_ordn_toordn_ref;
} latn_ordn_toordn;)"},
      {"extended ordinals fall back to sups forms",
       {"two=32", "n=6e", "d=64", "n.sups", "d.sups", "one.sups"},
       [](auto& b) { b.AddOrdinals(true); },
       R"(# 
lookup latn_ordn_toordn_ref { # GSUB lookup type SingleSubstitution
    sub n by n.sups;
    sub d by d.sups;
} latn_ordn_toordn_ref;
# latn/DFLT/ordn
lookup latn_ordn_toordn { # GSUB lookup type ChainingContext
    sub @latn_ordn_figures @latn_ordn_alpha' lookup latn_ordn_toordn_ref;
    sub @latn_ordn @latn_ordn_alpha' lookup latn_ordn_toordn_ref;
} latn_ordn_toordn;)"},
      {"ornaments: the bullet takes every ornament, letters their own",
       {"bullet=2022", "heart=2665", "heart.ornm", "A=41", "A.ornm"},
       [](auto& b) { b.AddOrnaments(); },
       R"(# latn/DFLT/ornm
lookup latn_ornm_bullet { # GSUB lookup type Alternate
    sub bullet from [heart.ornm A.ornm];
} latn_ornm_bullet;
# latn/DFLT/ornm
lookup latn_ornm_letters { # GSUB lookup type SingleSubstitution
    sub A by A.ornm;
} latn_ornm_letters;)"},
      {"no bullet: letters only",
       {"heart=2665", "heart.ornm", "A=41", "A.ornm"},
       [](auto& b) { b.AddOrnaments(); },
       R"(# latn/DFLT/ornm
lookup latn_ornm_letters { # GSUB lookup type SingleSubstitution
    sub A by A.ornm;
} latn_ornm_letters;)"},
  });
}

// A form can come from a suffix or from an Arabic presentation form with a code point of its own.
// Each script has its own lookup, and only those of the right-to-left scripts carry the
// RightToLeft flag: arab_init has it, latn_init does not.
TEST_F(FeatureGenerators, PositionalForms) {
  RunCases({
      {"from suffixes and presentation forms",
       {"beh-ar=628", "beh-ar.init", "teh-ar=62a", "uniFE97=fe97", "fathatan-ar=64b", "uniFE70=fe70", "a=61",
        "a.init"},
       [](auto& b) {
         // beh-ar finds beh-ar.init by name. teh-ar has no suffixed glyph and takes uniFE97, which
         // is found by its code point, the initial form of that letter in Unicode.
         b.AddIMF(Tag("init"));
         // U+FE70 is the isolated form of the vowel sign fathatan, so a sign and not only a letter
         // can be the source.
         b.AddIMF(Tag("isol"));
       },
       R"(# arab/DFLT/init
lookup arab_init { # GSUB lookup type SingleSubstitution
    lookupflag RightToLeft;
    sub beh-ar by beh-ar.init;
    sub teh-ar by uniFE97;
} arab_init;
# latn/DFLT/init
lookup latn_init { # GSUB lookup type SingleSubstitution
    sub a by a.init;
} latn_init;
# arab/DFLT/isol
lookup arab_isol { # GSUB lookup type SingleSubstitution
    lookupflag RightToLeft;
    sub fathatan-ar by uniFE70;
} arab_isol;)"},
      {"fin2 for Syriac only",
       {"alaph-syriac=710", "alaph-syriac.fin2", "beh-ar=628", "beh-ar.fin2"},
       [](auto& b) {
         // beh-ar.fin2 has the right suffix, but its script is Arabic, so just the Syriac rule is
         // made.
         b.AddIMF(Tag("fin2"));
         // No glyph here has a med2 form, so this call must add nothing; an empty lookup would
         // show in the dump.
         b.AddIMF(Tag("med2"));
       },
       R"(# syrc/DFLT/fin2
lookup syrc_fin2 { # GSUB lookup type SingleSubstitution
    lookupflag RightToLeft;
    sub alaph-syriac by alaph-syriac.fin2;
} syrc_fin2;)"},
  });
}

// For Catalan the ligature sits in a helper lookup, because the raised dot may only join the L
// before it if another L follows: in "L periodcentered L" the first two become Ldot and the last
// is merely looked at. A language gets rules only for glyphs the font has, so there is I J by IJ
// but nothing for i j. Romanian and Moldavian share one lookup, as do Turkish and its four
// companions.
TEST_F(FeatureGenerators, LocalizedForms) {
  // In the custom row one suffix may name several languages: be-cy.loclBGR_SRB gives the same rule
  // in two lookups, one per language. A tag is taken as it stands, so even XYZ gets its language
  // system, while a bare ".locl" names no language and is passed over. The script comes from the
  // base glyph, the lookup type from whether the name has components, and the lookups follow the
  // order of the language tags.
  RunCases({
      {"the common forms",
       {"L=4c", "l=6c", "periodcentered=b7", "Ldot=13f", "ldot=140", "I=49", "J=4a", "i=69", "j=6a", "IJ=132",
        "Scedilla=15e", "Scommaaccent=218", "i.dotaccent", "a=61"},
       [](auto& b) { b.AddLoclCommon(); },
       R"(# 
lookup latn_locl_CAT_cmn_ref { # GSUB lookup type Ligature
    sub L periodcentered by Ldot;
    sub l periodcentered by ldot;
} latn_locl_CAT_cmn_ref;
# latn/CAT/locl
lookup latn_locl_CAT_cmn { # GSUB lookup type ChainingContext
    sub L' lookup latn_locl_CAT_cmn_ref periodcentered' L;
    sub l' lookup latn_locl_CAT_cmn_ref periodcentered' l;
} latn_locl_CAT_cmn;
# latn/NLD/locl
lookup latn_locl_NLD_cmn { # GSUB lookup type Ligature
    sub I J by IJ;
} latn_locl_NLD_cmn;
# latn/ROM/locl latn/MOL/locl
lookup latn_locl_ROM_cmn { # GSUB lookup type SingleSubstitution
    sub Scedilla by Scommaaccent;
} latn_locl_ROM_cmn;
# latn/TRK/locl latn/AZE/locl latn/CRT/locl latn/KAZ/locl latn/TAT/locl
lookup latn_locl_TRK_cmn { # GSUB lookup type SingleSubstitution
    sub i by i.dotaccent;
} latn_locl_TRK_cmn;)"},
      {"custom forms from suffixes; TRK's languages get their own feature",
       {"i=69", "i.loclTRK", "s=73", "t=74", "s_t.loclDEU", "be-cy=431", "be-cy.loclBGR_SRB", "a=61", "a.locl",
        "de-cy=434", "de-cy.loclXYZ"},
       [](auto& b) { b.AddLoclCustom(); },
       R"(# cyrl/BGR/locl
lookup cyrl_locl_BGR { # GSUB lookup type SingleSubstitution
    sub be-cy by be-cy.loclBGR_SRB;
} cyrl_locl_BGR;
# latn/DEU/locl
lookup latn_locl_DEU { # GSUB lookup type Ligature
    sub s t by s_t.loclDEU;
} latn_locl_DEU;
# cyrl/SRB/locl
lookup cyrl_locl_SRB { # GSUB lookup type SingleSubstitution
    sub be-cy by be-cy.loclBGR_SRB;
} cyrl_locl_SRB;
# latn/TRK/locl latn/AZE/locl latn/CRT/locl latn/KAZ/locl latn/TAT/locl
lookup latn_locl_TRK { # GSUB lookup type SingleSubstitution
    sub i by i.loclTRK;
} latn_locl_TRK;
# cyrl/XYZ/locl
lookup cyrl_locl_XYZ { # GSUB lookup type SingleSubstitution
    sub de-cy by de-cy.loclXYZ;
} cyrl_locl_XYZ;)"},
  });
}

// Dump() prints the same text whether the five languages share one feature or hold five equal
// copies. This test compares the pointers to tell the two apart.
TEST_F(FeatureGenerators, TurkishCommonFormSharesOneFeature) {
  TFontContainer font;
  BuildGlyphs(font, {"i=69", "i.dotaccent", "a=61"});
  TOpenTypeFeatureBuilder builder(&font);
  builder.AddLoclCommon();
  // Fatal, since the next lines go through this pointer.
  TOpenTypeFeatureScript* latn = font.FeatureSet().Scripts().FindByTag(ScriptTag("latn"));
  ASSERT_TRUE(latn);
  TOpenTypeFeature* trk = latn->Languages().FindByTag(LanguageTag("TRK "))->Features().FindByTag(Tag("locl"));
  // Language tags are four characters long, so three-letter ones are padded with a blank. Each of
  // these languages must return the very object that TRK holds, which means that a change to the
  // feature reaches all five.
  for (const char* language : {"AZE ", "CRT ", "KAZ ", "TAT "})
    EXPECT_EQ(latn->Languages().FindByTag(LanguageTag(language))->Features().FindByTag(Tag("locl")), trk) << language;
}

// The mark filtering set makes the shaper skip marks that are not in it, so the context can still
// find the base letter when another mark stands in between. Each context has its own set, which is
// why the .case and .cap forms come in two separate pairs of lookups.
TEST_F(FeatureGenerators, Compositions) {
  // i and dotlessi are in the font, but no glyph has an anchor here, and no latn_ccmp_todotless is
  // expected. The test with the "top" anchors further down is the one that looks that lookup up.
  // The stacked mark acutecomb_gravecomb is a plain ligature of the two marks and needs no
  // context.
  RunCases({
      {"dotless, case, cap and stacked marks",
       {"i=69", "dotlessi=131", "j=6a", "A=41", "a=61", "a.sc", "acutecomb=301", "acutecomb.case^", "acutecomb.cap^",
        "gravecomb=300", "acutecomb_gravecomb"},
       [](auto& b) { b.AddAnchorBased(); },
       R"(# 
lookup latn_ccmp_tocase_ref { # GSUB lookup type SingleSubstitution
    sub acutecomb by acutecomb.case;
} latn_ccmp_tocase_ref;
# latn/DFLT/ccmp
lookup latn_ccmp_tocase { # GSUB lookup type ChainingContext
    lookupflag UseMarkFilteringSet @latn_mark_tocase;
    sub @latn_base_case @latn_mark_tocase' lookup latn_ccmp_tocase_ref;
} latn_ccmp_tocase;
# 
lookup latn_ccmp_tocap_ref { # GSUB lookup type SingleSubstitution
    sub acutecomb by acutecomb.cap;
} latn_ccmp_tocap_ref;
# latn/DFLT/ccmp
lookup latn_ccmp_tocap { # GSUB lookup type ChainingContext
    lookupflag UseMarkFilteringSet @latn_mark_tocap;
    sub @latn_base_cap @latn_mark_tocap' lookup latn_ccmp_tocap_ref;
} latn_ccmp_tocap;
# latn/DFLT/ccmp
lookup latn_ccmp_mark_stacked { # GSUB lookup type Ligature
    sub acutecomb gravecomb by acutecomb_gravecomb;
} latn_ccmp_mark_stacked;)"},
  });
}

// Checks two things: which rules aalt collects from the other features, and that a second run over
// the same font changes nothing.
TEST_F(FeatureGenerators, AaltGathersSubstitutionsAndRerunsInPlace) {
  TFontContainer font;
  // a.sc has no code point, so its own variant stays out of aalt.
  BuildGlyphs(font, {"a=61", "a.sc", "a.ss01", "b=62", "b.ss01", "a.sc.cv01"});
  // AddAalt() comes last because it gathers what the calls before it have built. Each call of run
  // makes a new builder, so the second pass knows of the first only through what is stored in the
  // font.
  const auto run = [&] {
    TOpenTypeFeatureBuilder builder(&font);
    builder.AddCapitals(Tag("smcp"));
    builder.AddStylisticSets();
    builder.AddCharacterVariants();
    builder.AddAalt();
  };
  run();
  const QString first = Dump(font.FeatureSet());
  // The number of choices decides where a glyph goes. b has just b.ss01 and becomes a single
  // substitution; a has a.sc from smcp and a.ss01 from ss01 and becomes an alternate, with its
  // choices in the order of the lookups they came from.
  EXPECT_EQ(first, QStringLiteral(R"(# latn/DFLT/smcp
lookup latn_smcp { # GSUB lookup type SingleSubstitution
    sub a by a.sc;
} latn_smcp;
# latn/DFLT/ss01
lookup latn_ss01 { # GSUB lookup type SingleSubstitution
    sub a by a.ss01;
    sub b by b.ss01;
} latn_ss01;
# latn/DFLT/cv01
lookup latn_cv01 { # GSUB lookup type Alternate
    sub a.sc from [a.sc.cv01];
} latn_cv01;
# latn/DFLT/aalt
lookup aalt_substitutes { # GSUB lookup type SingleSubstitution
    sub b by b.ss01;
} aalt_substitutes;
# latn/DFLT/aalt
lookup aalt_alternates { # GSUB lookup type Alternate
    sub a from [a.sc a.ss01];
} aalt_alternates;)"));
  // All names exist already, so each lookup has to be replaced where it stands. Comparing the full
  // dump catches duplicates and changes of order, and also aalt choices that grow because aalt
  // picked up its own earlier lookups.
  run();
  EXPECT_EQ(Dump(font.FeatureSet()), first);
}

// A user's own lookup may point to a glyph class that the generator made. When the class is
// generated again, that pointer must still lead to a living, filled class.
TEST_F(FeatureGenerators, ARegeneratedClassKeepsEveryReferenceToIt) {
  TFontContainer font;
  BuildGlyphs(font, {"i=69", "dotlessi=131", "acutecomb=301"});
  TOpenTypeFeatureSet& set = font.FeatureSet();
  TAnchorClass* top = set.AnchorClasses().ForceClass(QStringLiteral("top"));
  TGlyphContainer* i = nullptr;
  TGlyphContainer* acute = nullptr;
  ASSERT_TRUE(font.GlyphByName(QStringLiteral("i"), i) && font.GlyphByName(QStringLiteral("acutecomb"), acute));
  // i and acutecomb meet in the class "top", with the flag false for the letter and true for the
  // accent. These anchors are what gives the first run something to build latn_mark_top from.
  set.Anchors().ForceAnchor(i, top, false, 0, nullptr);
  set.Anchors().ForceAnchor(acute, top, true, 0, nullptr);
  {
    TOpenTypeFeatureBuilder builder(&font);
    builder.AddAnchorBased();
  }
  TGlyphClass* marks = set.GlyphClasses().GetClassByName(QStringLiteral("latn_mark_top"));
  ASSERT_TRUE(marks);
  // Plays the part of a lookup made by hand: its name is not one the generator uses, so a new run
  // has no reason to replace it, yet it refers to a generated class.
  TAbstractFeatureSetLookup* mine = set.AddLookup(lookuptype::SingleSubstitution);
  mine->SetName(QStringLiteral("Mine"));
  mine->SetFilterClass(marks);
  {
    // The second run makes latn_mark_top again while "Mine" still refers to it.
    TOpenTypeFeatureBuilder builder(&font);
    builder.AddAnchorBased();
  }
  // From here on the class is reached through the lookup and not through marks, which was fetched
  // before the second run. The checks therefore hold both for a class refilled in place and for a
  // new one with the references moved over.
  ASSERT_TRUE(mine->FilterClass());
  EXPECT_EQ(mine->FilterClass()->Name(), QStringLiteral("latn_mark_top"));
  // Exactly one glyph: 0 would mean a class that was emptied and not refilled, 2 one that was
  // filled twice.
  EXPECT_EQ(mine->FilterClass()->GlyphCount(), 1);
  // The test never sets this flag itself. It has to be on, and stay on, for the filter class to
  // have any effect in shaping.
  EXPECT_TRUE(mine->Flags() & lookupflag::UseMarkFilteringSet);
  // Compares pointers, so the generated lookup and the hand-made one must share one class object,
  // not two with equal contents.
  EXPECT_EQ(set.Lookups().FindByName(QStringLiteral("latn_ccmp_todotless"))->FilterClass(), mine->FilterClass());
}

// Tells what happens to a lookup left from before when a generator runs: replaced, removed or
// kept. What counts is the lookup's exact name, including upper and lower case.
TEST_F(FeatureGenerators, RegenerationByExactName) {
  struct TRegen {
    const char* Name;
    // Unlike the rows for RunCases, these stand in a local array, and the name lists live as long
    // as that array does, so the loop below can use them.
    std::initializer_list<const char*> Glyphs;
    const char* Earlier;  // a lookup made before, in latn/liga
    TRun Run;
    // Compared in order, so a replacement that moved to the end of a longer list would be noticed
    // as well. An empty list means that no lookup may be left.
    QStringList Lookups;  // names in list order afterwards
  };
  // The generators differ when the font has no source glyphs any more. Positional forms and
  // character variants clear away the earlier lookup; suffix features and stylistic sets leave it
  // alone. In the last row all glyphs are figures, so the font offers no script to build a lookup
  // for, and the ligature is not used.
  const TRegen cases[] = {
      {"another case is another lookup", {"f=66", "i=69", "f_i"}, "Latn_liga",
       [](auto& b) { b.AddLigaturesLiga(true); }, {"Latn_liga", "latn_liga"}},
      {"the same name is replaced in place", {"f=66", "i=69", "f_i"}, "latn_liga",
       [](auto& b) { b.AddLigaturesLiga(true); }, {"latn_liga"}},
      {"a positional form without sources goes", {"a=61"}, "latn_init",
       [](auto& b) { b.AddIMF(Tag("init")); }, {}},
      {"a suffix feature without sources keeps the earlier lookup", {"a=61"}, "latn_onum",
       [](auto& b) { b.AddGenericSubst(Tag("onum")); }, {"latn_onum"}},
      {"a character variant no glyph carries any more goes", {"a=61", "a.cv01"}, "latn_cv05",
       [](auto& b) { b.AddCharacterVariants(); }, {"latn_cv01"}},
      {"a stylistic set no glyph carries any more stays", {"a=61"}, "latn_ss05",
       [](auto& b) { b.AddStylisticSets(); }, {"latn_ss05"}},
      {"neutral glyphs only get no per-script lookup", {"one=31", "two=32", "one_two.liga"}, "",
       [](auto& b) { b.AddLigaturesLiga(true); }, {}},
  };
  for (const TRegen& c : cases) {
    SCOPED_TRACE(c.Name);
    TFontContainer font;
    BuildGlyphs(font, c.Glyphs);
    TOpenTypeFeatureSet& set = font.FeatureSet();
    // An empty name stands for a row that starts with no earlier lookup.
    if (*c.Earlier) {
      // The type is the same in all rows, even where a ligature lookup of that name is about to
      // replace it, so a differing type does not get in the way of the match.
      TAbstractFeatureSetLookup* earlier = set.AddLookup(lookuptype::SingleSubstitution);
      earlier->SetName(QString::fromLatin1(c.Earlier));
      earlier->AddSubTable(QStringLiteral("Subtable 1"));
      // The lookup is put under liga whatever its name says. latn_init is nevertheless found and
      // removed by the init run, which shows that the search goes by the lookup's name and not by
      // the feature that holds it.
      set.AddLookupToFeature(ScriptTag("latn"), Tag("liga"), earlier, false);
    }
    {
      TOpenTypeFeatureBuilder builder(&font);
      c.Run(builder);
    }
    QStringList names;
    // Names are enough here, because the rules inside the lookups are covered by the table tests
    // above.
    for (TAbstractFeatureSetLookup* lookup : set.Lookups().List()) names << lookup->Name();
    EXPECT_EQ(names, c.Lookups);
    // Whatever went is gone from every feature too.
    for (TOpenTypeFeature* feature : set.Features().List())
      for (TAbstractFeatureSetLookup* lookup : feature->Lookups().List()) EXPECT_TRUE(set.Lookups().Contains(lookup));
  }
}
