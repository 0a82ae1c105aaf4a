// VOLT projects compiled through the facade: messages at their places, the
// lookups each body makes, contexts with their "_ref" bodies, sub-lookup
// merging, anchors, and the glyph data that reaches the font only through
// the change list.
#include <gtest/gtest.h>

#include <QStringList>

#include "featurecode/feafixture.h"
#include "document/glyphcontainer.h"
#include "featurecode/otlf/otlf.documentchanges.h"
#include "featurecode/volt/volt.linkerdata.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "layout/otlf.common.basecontext.h"
#include "layout/otlf.gpos.marktobase.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.gpos.single.h"
#include "layout/otlf.gsub.simplebase.h"
#include "layout/otlf.lookuptypes.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"

using namespace qm;
using namespace qmtest;

namespace {

// Compiles short VOLT sources with TOpenTypeCompiler and compares what comes out: status,
// messages, feature set and change list. CompileVolt does one compile and returns these four as a
// TVoltRun; WithFeature and Header build the project text around the bodies under test, and Names
// turns glyph classes into text to compare. The tests assert the status before they look into the
// set, because a failed compile may leave none. The glyphs of the font change only when a test
// applies the change list. The last test needs no compiler and works on TVOLTLinkerData directly.
struct TVoltRun {
  TCompileStatus Status = TCompileStatus::csInit;
  std::string Messages;
  std::unique_ptr<TOpenTypeFeatureSet> Set;
  // The glyph data the project wants written to the font. It stays here, with the glyphs
  // untouched, until a test calls Apply.
  TDocumentChangeList Changes;

  // Null means either that there is no set or that the set has no lookup of this name. A test that
  // expects null therefore has to assert the status first, or a failed compile would satisfy it
  // too. The lookup belongs to Set, so the pointer must not be used after the run is gone.
  TAbstractFeatureSetLookup* Lookup(const char* aName) const {
    return Set ? Set->Lookups().FindByName(QString::fromLatin1(aName)) : nullptr;
  }
};

// One compile from source text to results. Without aCaseSensitive, names that differ only in case
// clash, as the groups G and g do in the message cases.
TVoltRun CompileVolt(TFontContainer& aFont, const QString& aSource, bool aCaseSensitive = false) {
  TVoltRun run;
  TOpenTypeCompiler compiler(&aFont.FeatureSet());
  compiler.SetFontContainer(&aFont);
  compiler.SetCaseSensitive(aCaseSensitive);
  // The callback has to be in place before the compile, or its messages are lost. It holds a
  // reference to run, which is declared before the compiler and so outlives it. Each message gets
  // its own line break, which lets a test search for a line up to its end.
  compiler.Output().SetOnMessage([&](TCompilerMessageLevel aLevel, const QString& aText, int32_t aLine, int32_t aCol) {
    run.Messages += FormatCompilerMessage(aLevel, aText, aLine, aCol).toStdString() + "\n";
  });
  compiler.CompileFeatureSet(TOpenTypeCompilerType::dcVOLT, aSource, run.Set);
  run.Status = compiler.Status();
  // The compiler is local to this function, so its change list has to be taken over before the
  // return.
  run.Changes = compiler.TakeDocumentChanges();
  return run;
}

// A script and language system around one feature naming the lookups.
QString WithFeature(const QString& aTag, const QStringList& aLookups, const QString& aBody) {
  QString lookups;
  // Each name brings its own leading space, so the result fits straight behind the tag: ctx and
  // except give LOOKUP "ctx" LOOKUP "except", and an empty list adds nothing.
  for (const QString& name : aLookups) lookups += QStringLiteral(" LOOKUP \"%1\"").arg(name);
  // The feature stands before the lookups it names, so the tests built on this also depend on
  // references to lookups defined later. The three values go in with one arg call, which does not
  // look for placeholders inside the inserted text; a body with its own %1 must fill it before it
  // comes here. The final END closes the project, so further definitions belong in aBody.
  return QStringLiteral("DEF_SCRIPT NAME \"Latin\" TAG \"latn\"\n"
                        "DEF_LANGSYS NAME \"Default\" TAG \"dflt\"\n"
                        "DEF_FEATURE NAME \"F\" TAG \"%1\"%2 END_FEATURE\n"
                        "END_LANGSYS\nEND_SCRIPT\n%3\nEND")
      .arg(aTag, lookups, aBody);
}

// The plainest header, which sets no lookup flag. It ends with a line break, so a context or a
// body can follow directly. The name goes in as it is, with a backslash or a _PPF1 ending reaching
// the parser unchanged.
QString Header(const char* aName) {
  return QStringLiteral("DEF_LOOKUP \"%1\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR\n").arg(QLatin1String(aName));
}

// Glyph names in list order, with one space between them and no sign of where a class ends. Two
// classes of one glyph and one class of two glyphs both read "b a", so a comparison proves the
// order of the glyphs but not their grouping. An empty list gives an empty string.
std::string Names(const TGlyphClassReferenceList& aList) {
  std::string text;
  for (TGlyphClass* glyphClass : aList)
    for (TGlyphContainer* glyph : AsGlyphContainers(glyphClass->Glyphs())) {
      if (!text.empty()) text += ' ';
      text += glyph->Name().toStdString();
    }
  return text;
}

}  // namespace

// The rows cover both outcomes: an error fails the compile, while a warning leaves it succeeded
// and is still reported at its place.
TEST(VOLTParser, MessagesAtTheirPlaces) {
  using S = TCompileStatus;
  const struct {
    const char* Source;
    S Status;
    // A complete message with line and column counted from 1: in DEF_GROUP "G" the quote is the
    // 11th character, hence (1: 11). The IDs in the bounds messages are counted from 0 instead, so
    // with two FIRST glyphs the pair 3 1 is reported as column 2, and the pair 1 0 as row -1.
    const char* Line;
    // Rows that leave this out compile without regard to case; the class0 row is the one that
    // turns it on.
    bool CaseSensitive = false;
  } cases[] = {
      {"", S::csFailed, "[Error] (1: 1): Syntax error: Declaration expected but end of file found"},
      {"DEF_GROUP \"G\" END_GROUP END", S::csSucceeded, "[Warning] (1: 11): Empty group declaration"},
      {"DEF_GROUP \"class0\" ENUM GLYPH \"a\" END_ENUM END_GROUP END", S::csFailed,
       "[Error] (1: 11): Syntax error: Class0 reference not allowed here", true},
      {"DEF_GROUP \"G\" ENUM GLYPH \"a\" END_ENUM END_GROUP\nDEF_GROUP \"g\" ENUM GLYPH \"b\" END_ENUM END_GROUP END",
       S::csFailed, "[Error] (2: 11): Syntax error: Group \"g\" already declared."},
      {"DEF_GROUP \"G\" END_GROUP\nDEF_LOOKUP \"L\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR\n"
       "AS_SUBSTITUTION SUB GROUP \"G\" WITH GLYPH \"b\" END_SUB END_SUBSTITUTION END",
       S::csFailed, "[Error] (3: 27): Syntax error: Undeclared class \"G\""},
      {"DEF_GLYPH \"a\" ID 1 END_GLYPH\nDEF_GLYPH \"b\" ID 2 END_GLYPH\n"
       "DEF_GROUP \"R\" ENUM RANGE \"b\" TO \"a\" END_ENUM END_GROUP END",
       S::csFailed, "[Error] (3: 26): Syntax error: Range is invalid"},
      {"DEF_GLYPH \"nosuch\" ID 1 END_GLYPH END", S::csSucceeded, "[Warning] (1: 23): Glyph \"nosuch\" not found"},
      {"DEF_GLYPH \"a\" ID 1 TYPE BASE COMPONENTS 2 END_GLYPH END", S::csSucceeded,
       "[Warning] (1: 30): Declared glyph is not of type 'LIGATURE', ignoring components"},
      {"DEF_GLYPH \"a\" ID x END_GLYPH END", S::csFailed,
       "[Error] (1: 18): Syntax error: \"Glyph ID\" expected but \"x\" found"},
      {"DEF_LOOKUP \"L\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR\nAS_POSITION ADJUST_PAIR\n"
       "FIRST GLYPH \"a\" FIRST GLYPH \"b\" SECOND GLYPH \"c\"\n3 1 BY POS ADV 10 END_POS POS END_POS\n"
       "END_ADJUST END_POSITION END",
       S::csFailed, "[Error] (4: 1): Syntax error: Column ID is out of bounds (2)"},
      {"DEF_LOOKUP \"L\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR\nAS_POSITION ADJUST_PAIR\n"
       "FIRST GLYPH \"a\" SECOND GLYPH \"c\"\n1 0 BY POS ADV 10 END_POS POS END_POS\nEND_ADJUST END_POSITION END",
       S::csFailed, "[Error] (4: 3): Syntax error: Row ID is out of bounds (-1)"},
      {"DEF_LOOKUP \"L\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR\nAS_POSITION ADJUST_SINGLE\n"
       "GLYPH \"a\" BY POS ADV 40000 END_POS END_ADJUST END_POSITION END",
       S::csFailed, "[Error] (3: 22): Syntax error: Value out of bounds (-32768..32767)"},
      {"DEF_LOOKUP \"L\" SKIP_MARKS PROCESS_MARKS ALL DIRECTION LTR", S::csFailed,
       "[Error] (1: 16): Syntax error: \"PROCESS_BASE or SKIP_BASE\" expected but keyword \"SKIP_MARKS\" found"},
      {"DEF_LOOKUP \"L\" SKIP PROCESS_MARKS ALL DIRECTION LTR", S::csFailed,
       "[Error] (1: 16): Syntax error: \"<keyword>\" expected but \"SKIP\" found"},
      {"DEF_LOOKUP \"L\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR\nIN_CONTEXT END_CONTEXT\n"
       "IN_CONTEXT LEFT GLYPH \"a\" END_CONTEXT EXCEPT_CONTEXT END_CONTEXT\nAS_SUBSTITUTION",
       S::csFailed,
       "[Error] (3: 39): Syntax error: \"AS_SUBSTITUTION or AS_POSITION\" expected but keyword \"EXCEPT_CONTEXT\" found"},
      {"DEF_SCRIPT NAME \"Latin\" TAG \"latn\" DEF_LANGSYS NAME \"D\" TAG \"dflt\"\n"
       "DEF_FEATURE NAME \"K\" TAG \"kern\" LOOKUP \"L\" LOOKUP \"L\" END_FEATURE END_LANGSYS END_SCRIPT END",
       S::csFailed, "[Error] (2: 51): Syntax error: Duplicate reference to lookup \"L\""},
      {"DEF_ANCHOR \"MARK_top\" ON 1 GLYPH acutecomb COMPONENT 2 AT POS DX 1 DY 2 END_POS END_ANCHOR END",
       S::csSucceeded, "[Warning] (1: 73): Mark glyphs cannot have multiple components - Ignored"},
  };
  for (const auto& c : cases) {
    // A new font for each row, so that nothing a compile leaves behind can reach the next one.
    TFeaFont f;
    const TVoltRun run = CompileVolt(f.Font, QString::fromLatin1(c.Source), c.CaseSensitive);
    EXPECT_EQ(run.Status, c.Status) << c.Source << "\n" << run.Messages;
    // The added line break makes the match run to the end of the message, so a longer message that
    // merely begins with the expected text does not pass. Other messages may stand before or after
    // it.
    EXPECT_NE(run.Messages.find(std::string(c.Line) + "\n"), std::string::npos) << c.Source << "\n" << run.Messages;
  }
}

// Groups may name groups declared later, so a damaged project can make a
// group contain itself or nest without end: each is an error at its place,
// never a run off the stack.
TEST(VOLTParser, GroupCyclesAndDeepNestingAreErrors) {
  // Appended to the group declarations, this substitutes group G and closes the project. The three
  // sources that use it differ only in how G is declared.
  const QString lookup = QStringLiteral(
      "DEF_LOOKUP \"L\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR\n"
      "AS_SUBSTITUTION SUB GROUP \"G\" WITH GLYPH \"b\" END_SUB END_SUBSTITUTION END");
  QString chain;
  // G names group 1, group 1 names group 2, and so on until group 69 names group 70, which holds a
  // glyph. These 70 steps pass the limit of 64 without a cycle, so only the depth check can refuse
  // them.
  for (int i = 0; i < 70; ++i)
    chain += QStringLiteral("DEF_GROUP \"%1\" ENUM GROUP \"%2\" END_ENUM END_GROUP\n")
                 .arg(i == 0 ? QStringLiteral("G") : QString::number(i), QString::number(i + 1));
  chain += QStringLiteral("DEF_GROUP \"70\" ENUM GLYPH \"a\" END_ENUM END_GROUP\n");
  // 200 blocks, well over the limit of 64, opened and closed in equal number so that depth is the
  // only thing wrong. The text is used inside a group and inside a context, since both places
  // accept ENUM.
  const QString deep = QStringLiteral("ENUM ").repeated(200) + QStringLiteral("GLYPH \"a\" ") +
                       QStringLiteral("END_ENUM ").repeated(200);
  const struct {
    QString Source;
    const char* Line;
  } cases[] = {
      {QStringLiteral("DEF_GROUP \"G\" ENUM GROUP \"G\" GLYPH \"a\" END_ENUM END_GROUP\n") + lookup,
       "[Error] (1: 11): Syntax error: Group \"G\" contains itself"},
      {QStringLiteral("DEF_GROUP \"G\" ENUM GROUP \"H\" END_ENUM END_GROUP\n"
                      "DEF_GROUP \"H\" ENUM GLYPH \"a\" GROUP \"G\" END_ENUM END_GROUP\n") +
           lookup,
       "[Error] (1: 11): Syntax error: Group \"G\" contains itself"},
      {chain + lookup, "Syntax error: Groups nest deeper than 64 levels"},
      {QStringLiteral("DEF_GROUP \"G\" ENUM ") + deep + QStringLiteral("END_ENUM END_GROUP END"),
       "Syntax error: ENUM blocks nest deeper than 64 levels"},
      {QStringLiteral("DEF_LOOKUP \"L\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR IN_CONTEXT LEFT ") + deep +
           QStringLiteral("END_CONTEXT AS_SUBSTITUTION SUB GLYPH \"a\" WITH GLYPH \"b\" END_SUB END_SUBSTITUTION END"),
       "Syntax error: ENUM blocks nest deeper than 64 levels"},
  };
  for (const auto& c : cases) {
    TFeaFont f;
    const TVoltRun run = CompileVolt(f.Font, c.Source);
    EXPECT_EQ(run.Status, TCompileStatus::csFailed) << c.Line << "\n" << run.Messages;
    EXPECT_NE(run.Messages.find(c.Line), std::string::npos) << c.Line << "\n" << run.Messages;
  }
}

// Two substitutions of one input become one alternate rule; a single
// substitution otherwise stays single.
TEST(VOLTParser, RepeatedInputsBecomeAlternates) {
  // The first lookup gives the input a twice and x once, the second gives a once more. That shows
  // that inputs are gathered within one lookup and not across the project.
  TFeaFont f;
  const TVoltRun run = CompileVolt(
      f.Font, WithFeature(QStringLiteral("aalt"), {QStringLiteral("alts"), QStringLiteral("one")},
                          Header("alts") +
                              QStringLiteral("AS_SUBSTITUTION SUB GLYPH \"a\" WITH GLYPH \"b\" END_SUB\n"
                                             "SUB GLYPH \"a\" WITH GLYPH \"c\" END_SUB\n"
                                             "SUB GLYPH \"x\" WITH GLYPH \"y\" END_SUB END_SUBSTITUTION\n") +
                              Header("one") +
                              QStringLiteral("AS_SUBSTITUTION SUB GLYPH \"a\" WITH GLYPH \"d\" END_SUB "
                                             "END_SUBSTITUTION")));
  ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << run.Messages;
  TAbstractFeatureSetLookup* alts = run.Lookup("alts");
  ASSERT_NE(alts, nullptr);
  // One repeated input is enough to make the whole lookup alternate, so x, with its single output,
  // becomes an alternate rule too.
  EXPECT_EQ(alts->GetInternalLookupType(), lookuptype::Alternate);
  auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(alts->SubTables().Items(0));
  // Three SUB entries leave two rules: a with both outputs in source order, then x with y.
  ASSERT_EQ(sub->Items().Count(), 2);
  EXPECT_EQ(Names(sub->Items().Items(0)->Input()), "a");
  EXPECT_EQ(Names(sub->Items().Items(0)->Output()), "b c");
  EXPECT_EQ(Names(sub->Items().Items(1)->Output()), "y");
  ASSERT_NE(run.Lookup("one"), nullptr);
  EXPECT_EQ(run.Lookup("one")->GetInternalLookupType(), lookuptype::SingleSubstitution);
}

// Pair lists numbered from 1, a "_PPF1" name asking for glyph pairs, and the
// parts of a value record with its device entries dropped.
TEST(VOLTParser, PairAndSingleAdjustments) {
  TFeaFont f;
  const TVoltRun run = CompileVolt(
      f.Font, WithFeature(QStringLiteral("kern"), {QStringLiteral("kern_PPF1"), QStringLiteral("single")},
                          Header("kern_PPF1") +
                              QStringLiteral("AS_POSITION ADJUST_PAIR FIRST GLYPH \"A\" FIRST GLYPH \"B\"\n"
                                             "SECOND GLYPH \"a\" SECOND GLYPH \"b\"\n"
                                             "1 2 BY POS ADV -30 END_POS POS END_POS\n"
                                             "2 1 BY POS END_POS POS DX 5 END_POS\n"
                                             "END_ADJUST END_POSITION\n") +
                              Header("single") +
                              QStringLiteral("AS_POSITION ADJUST_SINGLE GLYPH \"a\" BY POS DX 10 ADJUST_BY 1 AT 12 "
                                             "DY -5 END_POS END_ADJUST END_POSITION")));
  ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << run.Messages;
  // The ending only asks for a format and is taken off the name, so the lookup is found as kern,
  // although the feature refers to it as kern_PPF1.
  EXPECT_EQ(run.Lookup("kern_PPF1"), nullptr);
  TAbstractFeatureSetLookup* kern = run.Lookup("kern");
  ASSERT_NE(kern, nullptr);
  auto* pairs = dynamic_cast<TGPOSPairLookupSub*>(kern->SubTables().Items(0));
  ASSERT_NE(pairs, nullptr);
  // This is the effect of the _PPF1 ending: the subtable is marked for single glyph pairs.
  EXPECT_TRUE(pairs->PairPosFormat1());
  ASSERT_EQ(pairs->Items().Count(), 2);
  // Each pair becomes a line with its glyphs, the advance of the first and the x placement of the
  // second. The entry 1 2 means first glyph 1 and second glyph 2, so A and b with ADV -30 read "Ab
  // -30 0"; the entry 2 1 moves only its second glyph and reads "Ba 0 5". An empty POS counts as
  // zero.
  std::vector<std::string> seen;
  for (const TGPOSPair* pair : pairs->Items())
    seen.push_back(pair->ClassFirst()->Glyph(0)->Name().toStdString() + pair->ClassSecond()->Glyph(0)->Name().toStdString() +
                   " " + std::to_string(pair->LayersFirst().Items(0)->Value().XAdvance) + " " +
                   std::to_string(pair->LayersSecond().Items(0)->Value().XPlacement));
  // Sorting keeps the check free of the order in which the subtable stores its pairs.
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"Ab -30 0", "Ba 0 5"}));

  TAbstractFeatureSetLookup* single = run.Lookup("single");
  ASSERT_NE(single, nullptr);
  auto* singles = static_cast<TGPOSSingleLookupSub*>(single->SubTables().Items(0));
  // The source says DX 10 ADJUST_BY 1 AT 12 DY -5. The placement must stay 10, so the device entry
  // is not added to it, and DY must still be read after the entry is skipped. ADV is not given and
  // stays 0.
  const TOTGPOSValue& value = singles->Items().Items(0)->Layers().Items(0)->Value();
  EXPECT_EQ(value.XPlacement, 10);
  EXPECT_EQ(value.YPlacement, -5);
  EXPECT_EQ(value.XAdvance, 0);
}

// A context makes the lookup of the name, its body is named "_ref"; LEFT
// lists the nearest glyph first; exceptions alone end with a rule that
// applies everywhere else.
TEST(VOLTParser, ContextsAndTheirBodies) {
  TFeaFont f;
  const TVoltRun run = CompileVolt(
      f.Font,
      WithFeature(QStringLiteral("calt"), {QStringLiteral("ctx"), QStringLiteral("except")},
                  Header("ctx") +
                      QStringLiteral("IN_CONTEXT LEFT GLYPH \"a\" GLYPH \"b\" RIGHT GLYPH \"c\" END_CONTEXT\n"
                                     "AS_SUBSTITUTION SUB GLYPH \"x\" WITH GLYPH \"y\" END_SUB END_SUBSTITUTION\n") +
                      Header("except") +
                      QStringLiteral("EXCEPT_CONTEXT RIGHT GLYPH \"z\" END_CONTEXT\n"
                                     "AS_SUBSTITUTION SUB GLYPH \"x\" WITH GLYPH \"z\" END_SUB END_SUBSTITUTION")));
  ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << run.Messages;
  TAbstractFeatureSetLookup* context = run.Lookup("ctx");
  TAbstractFeatureSetLookup* body = run.Lookup("ctx_ref");
  ASSERT_TRUE(context && body);
  EXPECT_EQ(context->GetInternalLookupType(), lookuptype::ChainingContext);
  EXPECT_EQ(body->GetInternalLookupType(), lookuptype::SingleSubstitution);
  auto* contextSub = dynamic_cast<TAbstractContextBaseLookupSub*>(context->SubTables().Items(0));
  ASSERT_NE(contextSub, nullptr);
  const TContextRule* rule = contextSub->Rules().Items(0);
  // The source lists a and then b on the left, so b stands next to the input. Backtrack is matched
  // outwards from the input, which is why the expected order is reversed.
  EXPECT_EQ(Names(rule->BackTrack()), "b a");
  EXPECT_EQ(Names(rule->Input()), "x");
  EXPECT_EQ(Names(rule->LookAhead()), "c");
  ASSERT_EQ(rule->SubstTables().Count(), 1);
  // The rule must point to the very lookup found as ctx_ref, not to a copy, because it is through
  // this record that the body gets applied.
  EXPECT_EQ(rule->SubstTables().Items(0)->Table, body);

  TAbstractFeatureSetLookup* except = run.Lookup("except");
  ASSERT_NE(except, nullptr);
  // The exception has to be the first subtable. Once a subtable matches at a glyph, the later ones
  // are not tried there: x before z meets a rule without any lookup and stays as it is, while any
  // other x falls through to the second subtable and is substituted.
  ASSERT_EQ(except->SubTables().Count(), 2);
  const TContextRule* exception = dynamic_cast<TAbstractContextBaseLookupSub*>(except->SubTables().Items(0))->Rules().Items(0);
  const TContextRule* elsewhere = dynamic_cast<TAbstractContextBaseLookupSub*>(except->SubTables().Items(1))->Rules().Items(0);
  EXPECT_EQ(exception->SubstTables().Count(), 0);
  EXPECT_EQ(Names(exception->LookAhead()), "z");
  EXPECT_EQ(elsewhere->SubstTables().Count(), 1);
  // With no lookahead the second rule matches x wherever it stands; what limits it is only the
  // exception before it.
  EXPECT_EQ(elsewhere->LookAhead().Count(), 0);

  // The feature lists the contextual lookups, not their bodies.
  const TOpenTypeFeature* feature = run.Set->Features().Items(0);
  // A body listed in the feature would run by itself on every x, whatever its neighbours, and the
  // context would lose its meaning.
  EXPECT_TRUE(feature->Lookups().Contains(context));
  EXPECT_FALSE(feature->Lookups().Contains(body));
}

// kern\1 and kern\2 become one lookup kern with both subtables; the body of
// a context among them stays.
TEST(VOLTParser, BackslashSubLookupsMerge) {
  TFeaFont f;
  const TVoltRun run = CompileVolt(
      f.Font, WithFeature(QStringLiteral("kern"), {QStringLiteral("kern\\1"), QStringLiteral("kern\\2")},
                          Header("kern\\1") +
                              QStringLiteral("AS_POSITION ADJUST_SINGLE GLYPH \"a\" BY POS ADV 1 END_POS END_ADJUST "
                                             "END_POSITION\n") +
                              Header("kern\\2") +
                              QStringLiteral("IN_CONTEXT LEFT GLYPH \"z\" END_CONTEXT\n"
                                             "AS_POSITION ADJUST_SINGLE GLYPH \"b\" BY POS ADV 2 END_POS END_ADJUST "
                                             "END_POSITION")));
  ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << run.Messages;
  TAbstractFeatureSetLookup* kern = run.Lookup("kern");
  ASSERT_NE(kern, nullptr) << run.Messages;
  EXPECT_EQ(run.Lookup("kern\\1"), nullptr);
  EXPECT_EQ(run.Lookup("kern\\2"), nullptr);
  // The body keeps the full sub-lookup name. The merged context still refers to it, so it must
  // neither vanish nor become a subtable of kern.
  EXPECT_NE(run.Lookup("kern\\2_ref"), nullptr);
  // One subtable comes from the plain adjustment of kern\1, the other is the context of kern\2.
  EXPECT_EQ(kern->SubTables().Count(), 2);
}

// The first base decides the attachment kind by its TYPE; anchors read DX
// and DY, the caret anchor ADV; a base anchor on component 3 is index 2.
TEST(VOLTParser, AttachmentsAndAnchors) {
  TFeaFont f;
  const TVoltRun run = CompileVolt(
      f.Font, QStringLiteral("DEF_GLYPH \"acutecomb\" ID 23 TYPE MARK END_GLYPH\n"
                             "DEF_GLYPH \"gravecomb\" ID 24 TYPE MARK END_GLYPH\n"
                             "DEF_GLYPH \"f_f\" ID 11 TYPE LIGATURE COMPONENTS 2 END_GLYPH\n") +
                  WithFeature(QStringLiteral("mkmk"), {QStringLiteral("mkmk")},
                              Header("mkmk") +
                                  QStringLiteral("AS_POSITION ATTACH GLYPH \"acutecomb\" TO GLYPH \"gravecomb\" AT "
                                                 "ANCHOR \"top\" END_ATTACH END_POSITION\n"
                                                 "DEF_ANCHOR \"top\" ON 23 GLYPH acutecomb COMPONENT 1 AT POS DX 10 "
                                                 "DY 600 END_POS END_ANCHOR\n"
                                                 "DEF_ANCHOR \"MARK_top\" ON 24 GLYPH gravecomb COMPONENT 1 AT POS DX "
                                                 "20 DY 500 END_POS END_ANCHOR\n"
                                                 "DEF_ANCHOR \"top\" ON 11 GLYPH f_f COMPONENT 3 AT POS DX 30 DY 700 "
                                                 "END_POS END_ANCHOR\n"
                                                 "DEF_ANCHOR \"caret\" ON 11 GLYPH f_f COMPONENT 1 AT POS ADV 250 "
                                                 "DX 9 END_POS END_ANCHOR"))
                      .replace(QStringLiteral("\nEND\nDEF_ANCHOR"), QStringLiteral("\nDEF_ANCHOR")));
  ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << run.Messages;
  TAbstractFeatureSetLookup* mkmk = run.Lookup("mkmk");
  ASSERT_NE(mkmk, nullptr);
  // The base acutecomb is declared TYPE MARK in the project, and that makes this mark-to-mark. The
  // type has to come from the declaration, since the compile does not write it to the glyph.
  EXPECT_EQ(mkmk->GetInternalLookupType(), lookuptype::MarkToMark);
  // MARK_top and top share this one class. The prefix is not part of the class name; it only tells
  // the mark's anchor from the base's.
  TAnchorClass* top = run.Set->AnchorClasses().FindClass(QStringLiteral("top"));
  TAnchorClass* caret = run.Set->AnchorClasses().FindClass(QStringLiteral("caret"));
  ASSERT_TRUE(top && caret);
  const TOTGPOSAnchorList& base = run.Set->Anchors().FindAnchorSet(f.G("acutecomb"), top, false)->AnchorsLayers().Items(0)->Anchors();
  EXPECT_EQ(base.Item(0)->XCoord, 10);
  EXPECT_EQ(base.Item(0)->YCoord, 600);
  // The last argument picks the side: true finds the anchor declared as MARK_top, false, as used
  // for acutecomb, the one declared as top.
  const TOTGPOSAnchorList& mark = run.Set->Anchors().FindAnchorSet(f.G("gravecomb"), top, true)->AnchorsLayers().Items(0)->Anchors();
  EXPECT_EQ(mark.Item(0)->XCoord, 20);
  const TOTGPOSAnchorList& ligature = run.Set->Anchors().FindAnchorSet(f.G("f_f"), top, false)->AnchorsLayers().Items(0)->Anchors();
  // The project gives only component 3 an anchor, so the list needs places for components 1 and 2
  // before it; otherwise the anchor would slide down to index 0 and belong to the wrong component.
  ASSERT_GE(ligature.Count(), 3);
  EXPECT_EQ(ligature.Item(2)->XCoord, 30);
  const TOTGPOSAnchorList& carets = run.Set->Anchors().FindAnchorSet(f.G("f_f"), caret, false)->AnchorsLayers().Items(0)->Anchors();
  // For the caret the position is taken from ADV, 250, and the DX 9 beside it must not win.
  EXPECT_EQ(carets.Item(0)->XCoord, 250);
}

// Glyph names, types and component counts wait in the change list; a
// project without a script records none.
TEST(VOLTParser, GlyphDataOnlyThroughTheChangeList) {
  const QString glyphs = QStringLiteral("DEF_GLYPH \"acute\" ID 23 UNICODE 769 TYPE MARK END_GLYPH\n"
                                        "DEF_GLYPH \"f_f\" ID 11 TYPE LIGATURE COMPONENTS 2 END_GLYPH\n");
  {
    // Without a script the glyph definitions are still parsed and the compile succeeds, but there
    // must be nothing to apply.
    TFeaFont f;
    const TVoltRun run = CompileVolt(f.Font, glyphs + QStringLiteral("END"));
    ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << run.Messages;
    EXPECT_TRUE(run.Changes.IsEmpty());
  }
  TFeaFont f;
  f.Font.BeginUpdate();
  // The project calls the glyph acute and the font calls it acutecomb. Mapping code point 769 to
  // it gives the compiler the link between the two.
  f.Font.AddCharacter(769, f.G("acutecomb")->GlyphIndex());
  f.Font.EndUpdate();
  TVoltRun run = CompileVolt(
      f.Font, glyphs + WithFeature(QStringLiteral("mark"), {QStringLiteral("m")},
                                   Header("m") + QStringLiteral("AS_POSITION ATTACH GLYPH \"f_f\" TO GLYPH \"acute\" "
                                                                "AT ANCHOR \"top\" END_ATTACH END_POSITION")));
  ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << run.Messages;
  // The VOLT name found its glyph by code point.
  EXPECT_EQ(run.Lookup("m")->GetInternalLookupType(), lookuptype::MarkToLigature);
  EXPECT_EQ(f.G("acutecomb")->OTType(), TGlyphOpenTypeType::gotAuto) << "nothing written during the compile";
  // One entry in the list carries the data of both glyphs.
  ASSERT_EQ(run.Changes.Count(), 1);
  // The pointer is taken before Apply, because afterwards the glyph is named acute and can no
  // longer be looked up as acutecomb.
  TGlyphContainer* acute = f.G("acutecomb");
  run.Changes.Apply(f.Font);
  EXPECT_EQ(acute->Name(), QStringLiteral("acute"));
  EXPECT_EQ(acute->OTType(), TGlyphOpenTypeType::gotMark);
  EXPECT_EQ(f.G("f_f")->OTType(), TGlyphOpenTypeType::gotLigature);
  EXPECT_EQ(f.G("f_f")->LigaCompCount(), 2);
}

// Copied names stay unique and non-empty: a name given twice, or one a
// glyph outside the project keeps, gets a numbered ending, an empty one the
// glyph's default name; each is reported at its definition. Two glyphs that
// swap names keep the project's names.
TEST(VOLTParser, CopiedGlyphNamesAreUniqueAndNotEmpty) {
  TFeaFont f;
  TOpenTypeCompiler compiler(&f.Font.FeatureSet());
  compiler.SetFontContainer(&f.Font);
  // Glyphs are now picked by the ID in the project, so two definitions named x can reach two
  // different glyphs. CompileVolt has no parameter for this, so the compiler is set up here by
  // hand.
  compiler.SetUseGlyphIds(true);
  std::string messages;
  compiler.Output().SetOnMessage([&](TCompilerMessageLevel aLevel, const QString& aText, int32_t aLine, int32_t aCol) {
    messages += FormatCompilerMessage(aLevel, aText, aLine, aCol).toStdString() + "\n";
  });
  std::unique_ptr<TOpenTypeFeatureSet> set;
  compiler.CompileFeatureSet(
      TOpenTypeCompilerType::dcVOLT,
      QStringLiteral("DEF_GLYPH \"x\" ID 0 END_GLYPH\n"
                     "DEF_GLYPH \"x\" ID 1 END_GLYPH\n"
                     "DEF_GLYPH \"\" ID 2 END_GLYPH\n"
                     "DEF_GLYPH \"e\" ID 3 END_GLYPH\n"
                     "DEF_GLYPH \"d\" ID 4 END_GLYPH\n") +
          WithFeature(QStringLiteral("salt"), {QStringLiteral("s")},
                      Header("s") + QStringLiteral("AS_SUBSTITUTION SUB GLYPH \"x\" WITH GLYPH \"e\" END_SUB "
                                                   "END_SUBSTITUTION")),
      set);
  ASSERT_EQ(compiler.Status(), TCompileStatus::csSucceeded) << messages;
  // Glyph 7, outside the project, keeps the name x. Neither of the two definitions may therefore
  // have it plain, and the first already becomes x.001.
  EXPECT_NE(messages.find("[Warning] (1: 11): Glyph name \"x\" is taken; glyph ID 0 is named \"x.001\""),
            std::string::npos)
      << messages;
  EXPECT_NE(messages.find("[Warning] (2: 11): Glyph name \"x\" is taken; glyph ID 1 is named \"x.002\""),
            std::string::npos)
      << messages;
  EXPECT_NE(messages.find("[Warning] (3: 11): Glyph ID 2 has an empty name; it is named \"Glyph.002\""),
            std::string::npos)
      << messages;
  // Glyph 3 becomes e and glyph 4 becomes d. A name held by a glyph that is itself renamed counts
  // as free, so the swap must bring no warning.
  EXPECT_EQ(messages.find("glyph ID 3"), std::string::npos) << messages;
  TDocumentChangeList changes = compiler.TakeDocumentChanges();
  changes.Apply(f.Font);
  QStringList names;
  // Glyphs 0 to 4 carry the project's names after Apply; 5 to 7 are not in the project and must
  // come through unchanged.
  for (int32_t i = 0; i < 8; ++i) names << f.Font.Items(i)->Name();
  EXPECT_EQ(names, (QStringList{"x.001", "x.002", "Glyph.002", "e", "d", "f", "i", "x"}));
}

// The flag header: base and mark processing, direction, and the three ways
// of naming a mark filtering class.
TEST(VOLTParser, LookupFlagsAndFilteringClasses) {
  const struct {
    const char* Header;
    // Bits of the OpenType lookup flag: 0x0001 right to left, 0x0002 ignore base glyphs, 0x0008
    // ignore marks, 0x0010 use a mark filtering set. SKIP_BASE together with RTL gives 0x0003, and
    // the group "NONE" means the same as SKIP_MARKS.
    uint16_t Flags;
    bool Filtered;
  } cases[] = {
      {"PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR", 0x0000, false},
      {"SKIP_BASE PROCESS_MARKS ALL DIRECTION RTL", 0x0003, false},
      {"PROCESS_BASE SKIP_MARKS DIRECTION LTR", 0x0008, false},
      {"PROCESS_BASE PROCESS_MARKS \"NONE\" DIRECTION LTR", 0x0008, false},
      {"PROCESS_BASE PROCESS_MARKS \"*M\" DIRECTION LTR", 0x0010, true},
      {"PROCESS_BASE PROCESS_MARKS MARK_GLYPH_SET \"M\" DIRECTION LTR", 0x0010, true},
      {"PROCESS_BASE PROCESS_MARKS \"M\" DIRECTION LTR", 0x0010, true},
  };
  for (const auto& c : cases) {
    TFeaFont f;
    const TVoltRun run = CompileVolt(
        f.Font, WithFeature(QStringLiteral("ccmp"), {QStringLiteral("L")},
                            QStringLiteral("DEF_GROUP \"M\" ENUM GLYPH \"acutecomb\" END_ENUM END_GROUP\n"
                                           "DEF_LOOKUP \"L\" %1\nAS_SUBSTITUTION SUB GLYPH \"a\" WITH GLYPH \"b\" "
                                           "END_SUB END_SUBSTITUTION")
                                .arg(QLatin1String(c.Header))));
    ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << c.Header << "\n" << run.Messages;
    TAbstractFeatureSetLookup* lookup = run.Lookup("L");
    ASSERT_NE(lookup, nullptr);
    EXPECT_EQ(lookup->Flags(), c.Flags) << c.Header;
    EXPECT_EQ(lookup->FilterClass() != nullptr, c.Filtered) << c.Header;
    if (c.Filtered) {
      // All three spellings lead to group M; the asterisk in "*M" is not part of the name.
      EXPECT_EQ(lookup->FilterClass()->Name(), QStringLiteral("M"));
    }
    // The class the header names is in use.
    if (c.Filtered) {
      // Nothing but the header refers to M in this project, so the warning would appear if the
      // header did not count as a use.
      EXPECT_EQ(run.Messages.find("Unreferenced class"), std::string::npos) << c.Header << run.Messages;
    }
  }
}

// Ranges in VOLT glyph-id order; names match with case, the first of a name
// wins.
TEST(VOLTLinkerData, RangesAndNames) {
  TVOLTLinkerData data;
  // The entries go in out of order and with a twice. In ID order they read a 1, b 2, c 3, a 9.
  for (const auto& [name, id] : std::vector<std::pair<const char*, int32_t>>{{"c", 3}, {"a", 1}, {"b", 2}, {"a", 9}}) {
    auto entry = std::make_unique<TVOLTLinkerEntry>(nullptr);
    entry->VoltName = QString::fromLatin1(name);
    entry->VoltGlyphId = id;
    data.Add(std::move(entry));
  }
  const struct {
    const char* First;
    const char* Last;
    bool Found;
    const char* Names;
  } cases[] = {
      {"a", "c", true, "a b c"}, {"b", "b", true, "b"},  {"c", "a", false, ""},
      {"a", "x", false, ""},     {"x", "a", false, ""},  {"A", "c", false, ""},
  };
  // From c to a fails although the second a, ID 9, lies behind c: a name stands for its first
  // entry, ID 1. An unknown name at either end fails as well, as does A for a, and in these cases
  // the list stays empty.
  for (const auto& c : cases) {
    QStringList names;
    EXPECT_EQ(data.GetRange(QString::fromLatin1(c.First), QString::fromLatin1(c.Last), names), c.Found) << c.First;
    EXPECT_EQ(names.join(QLatin1Char(' ')).toStdString(), c.Names) << c.First << " " << c.Last;
  }
  TVOLTLinkerEntry* entry = nullptr;
  ASSERT_TRUE(data.FindByVoltName(QStringLiteral("a"), entry));
  EXPECT_EQ(entry->VoltGlyphId, 1) << "after sorting, the lower id comes first";
  // A null glyph is accepted and simply is no mark.
  EXPECT_FALSE(data.IsGlyphMarkGlyph(nullptr));
}
