// The VOLT writer's text, exactly, on sets compiled from feature files.
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "document/fontcontainer.h"
#include "featurecode/decompiler/decompiler.facade.h"
#include "featurecode/feafixture.h"
#include "featurecode/otlf.compiler.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/otlf.common.basecontext.h"
#include "layout/otlf.gsub.revchaincontext.h"
#include "layout/otlf.lookupclasses.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/otlf.gpos.anchors.h"
#include "tables/opentypeimporter.h"

using namespace qm;
using qmtest::TFeaFont;

namespace {

// Compiles short feature sources into a fixture font's own set, has that set written as a VOLT
// project and compares exact pieces of the text, with its CR LF line ends, and of the warnings.
// Compiled and Volt are the two steps the tests chain: the set returned by the first belongs to
// the font, so the font has to outlive it. Many projects then go to VoltCheck, where an outside
// parser judges the whole text rather than a fragment. Two tests go further and compile the text
// back or compare it with that of a copied set.
TOpenTypeFeatureSet& Compiled(TFeaFont& aFont, const QString& aSource) {
  qmtest::TFeaRun run = qmtest::CompileFea(aFont.Font, aSource);
  // A failed compile is recorded but does not stop the helper: EXPECT lets it go on and return the
  // font's set, so one broken source can bring further failures in the calling test.
  EXPECT_EQ(run.Status, TCompileStatus::csSucceeded) << run.All();
  aFont.Font.BeginUpdate();
  // The compiled set belongs to the run, which ends with this function, so its content is assigned
  // to the font's set, which the returned reference can outlast the call with. Without a result
  // the font's set is left as it was.
  if (run.Set) aFont.Font.FeatureSet().AssignQM14(*run.Set);
  aFont.Font.EndUpdate();
  return aFont.Font.FeatureSet();
}

// aWarnings may stay null for a test that looks at the text alone; a test that expects something
// to be dropped or renamed passes a string.
QString Volt(TOpenTypeFeatureSet& aSet, QString* aWarnings = nullptr) {
  return TOpenTypeDecompiler::DecompileFeatureSet(TOpenTypeCompilerType::dcVOLT, &aSet, QString(), QString(), nullptr,
                                                  aWarnings);
}

}  // namespace

// The two subtable statements split the kern pairs into three subtables, and VOLT gets each as a
// lookup of its own: one compiled lookup comes out under three names, ending in \1_PPF2, \2_PPF2
// and \3_PPF2, which the feature lists in that order.
TEST(VoltWriter, ProjectText) {
  TFeaFont f;
  f.Font.BeginUpdate();
  // Two characters on glyph a and one on b bring out both spellings: 65 and 97 become the
  // hexadecimal list U+0041,U+0061, while the single 66 is written in decimal.
  f.Font.AddCharacter(65, f.G("a")->GlyphIndex());
  f.Font.AddCharacter(97, f.G("a")->GlyphIndex());
  f.Font.AddCharacter(66, f.G("b")->GlyphIndex());
  f.Font.EndUpdate();
  TOpenTypeFeatureSet& set = Compiled(
      f, QStringLiteral("@L = [a b]; @R = [c d];\n"
                        "feature kern { pos @L @R 10; subtable; pos @L [x y] 20; subtable; pos [x y] @R <5 0 0 0>; "
                        "pos [z] @R <0 0 0 0>; } kern;"));
  const QString text = Volt(set);
  // The source gives the lookup no name, so the expected text is built from the name the compile
  // chose.
  const QString name = set.Lookups().Items(0)->Name();
  // The pieces are searched one by one, so their order in the project is not checked. The value
  // piece belongs to the third subtable: <5 0 0 0> moves the first glyph by 5 in x and leaves the
  // second alone, hence DX 5 in the first POS and nothing in the second.
  for (const QString& part : {
           QStringLiteral("DEF_GLYPH \"a\" ID 0 UNICODEVALUES \"U+0041,U+0061\""),
           QStringLiteral("DEF_GLYPH \"b\" ID 1 UNICODE 66"),
           QStringLiteral("DEF_LOOKUP \"") + name + QStringLiteral("\\3_PPF2\" PROCESS_BASE PROCESS_MARKS ALL DIRECTION LTR\r\n"
                                                                    "AS_POSITION\r\nADJUST_PAIR\r\n"),
           QStringLiteral(" LOOKUP \"") + name + QStringLiteral("\\1_PPF2\" LOOKUP \"") + name +
               QStringLiteral("\\2_PPF2\" LOOKUP \"") + name + QStringLiteral("\\3_PPF2\"\r\nEND_FEATURE"),
           QStringLiteral(" 1 1 BY POS DX 5 END_POS POS END_POS\r\n"),
           QStringLiteral("COMPILER_USEEXTENSIONLOOKUPS\r\nEND"),
       })
    EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
  // Pins the very end of the project: END is the last line and no line break follows it.
  EXPECT_TRUE(text.endsWith(QStringLiteral("\r\nEND")));
}

namespace {

// voltLib's verdict on the project: "OK" when it parses and every lookup a
// feature names is defined.
std::string VoltCheck(const QString& aProject) {
  // The directory is removed with this object, so it has to live until the Python process has read
  // the project.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("project.vtp"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return "<not written>";
  file.write(aProject.toUtf8());
  // Closing flushes what QFile still buffers; the other process could otherwise read a shortened
  // project.
  file.close();
  QProcess process;
  process.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(QM_TEST_FIXTURES_DIR "/fea/volt_check.py"), path});
  // Trouble with the check itself is returned as a text other than "OK", so the caller's
  // comparison fails and shows the reason.
  if (!process.waitForStarted(30000)) return "<python did not start>";
  process.waitForFinished(120000);
  // The first line decides, with standard output ahead of standard error: an "OK" is not spoilt by
  // later noise, while a script that dies without output yields the first line of its error text.
  return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())
      .split(QLatin1Char('\n'))
      .first()
      .toStdString();
}

}  // namespace

// A VOLT lookup VOLT cannot hold is left out with its references, and the
// warnings say which and why; the rest of the project stays and a VOLT
// reader parses it.
TEST(VoltWriter, WhatVoltCannotHoldIsLeftOutWithAWarning) {
  // In all rows but the last a whole lookup goes. In the last the lookup stays and loses one
  // value: in <0 0 0 50> the 50 is the y advance and the rest is zero, so the position written for
  // a is empty.
  const struct {
    const char* Source;
    const char* Warning;  // after "The lookup \"NAME\" "
    const char* Kept;     // a line of the project that stays
  } cases[] = {
      {"feature liga { sub a by NULL; } liga; feature smcp { sub a by a.sc; } smcp;",
       "is left out: it holds no substitution with glyphs on both sides", "SUB GLYPH \"a\"\r\nWITH GLYPH \"a.sc\""},
      {"feature calt { ignore sub x a'; } calt; feature smcp { sub a by a.sc; } smcp;",
       "is left out: it holds only exception contexts, which VOLT cannot hold without a substitution or positioning",
       "WITH GLYPH \"a.sc\""},
      {"lookup S { sub b by c; } S; feature calt { ignore sub x a'; sub y b' lookup S; } calt;",
       "is left out: Bummer; VOLT does not support non-matching exceptions within a contextual lookup",
       "IN_CONTEXT\r\nLEFT GLYPH \"y\"\r\nEND_CONTEXT\r\nAS_SUBSTITUTION\r\nSUB GLYPH \"b\"\r\nWITH GLYPH \"c\""},
      {"lookup S { sub a by b; } S; lookup T { sub b by c; } T; feature calt { sub a' lookup S b' lookup T; } calt;",
       "is left out: Bummer; VOLT does not support multiple substitution lookups within a contextual lookup",
       "DEF_LOOKUP \"S\""},
      {"lookup S { sub a by b; } S; feature calt { sub x a' b' lookup S; } calt; feature smcp { sub a by a.sc; } smcp;",
       "is left out: Bummer; VOLT does not support sequence > 0 within a contextual lookup", "WITH GLYPH \"a.sc\""},
      {"feature curs { pos cursive a <anchor NULL> <anchor 1 2>; } curs; feature kern { pos a b 10; } kern;",
       "is left out: it has no entry anchor, so it attaches nothing", "ADJUST_PAIR"},
      {"feature vkrn { pos a <0 0 0 50>; } vkrn;", "loses its y advances: Bummer; no support for YAdvance",
       "GLYPH \"a\" BY POS END_POS"},
  };
  // Each source gets a font of its own, so no lookup or class of an earlier row can supply the
  // text that is searched for.
  for (const auto& c : cases) {
    TFeaFont f;
    TOpenTypeFeatureSet& set = Compiled(f, QString::fromLatin1(c.Source));
    QString warnings;
    const QString text = Volt(set, &warnings);
    EXPECT_TRUE(text.contains(QString::fromLatin1(c.Kept))) << c.Source << "\n" << text.toStdString();
    // The word occurs in several of the expected warnings; it must reach the user through them and
    // not end up inside the project.
    EXPECT_FALSE(text.contains(QStringLiteral("Bummer"))) << c.Source;
    // The search leaves out the lookup's name, because a rule written directly in a feature block
    // gets a name the source does not state.
    EXPECT_TRUE(warnings.contains(QString::fromLatin1(c.Warning))) << c.Source << "\n" << warnings.toStdString();
    // This also covers the references: a feature that still named the lookup left out would not
    // get an "OK".
    EXPECT_EQ(VoltCheck(text), "OK") << c.Source << "\n" << text.toStdString();
  }
  // An exception and the rule of the same input it guards are one VOLT lookup.
  TFeaFont f;
  // Both statements have the input a, so x can stand as the exception and y as the context of one
  // lookup. In the table above, the ignored input a and the substituted b differ, and there the
  // exception is dropped.
  TOpenTypeFeatureSet& set =
      Compiled(f, QStringLiteral("lookup S { sub a by b; } S; feature calt { ignore sub x a'; sub y a' lookup S; } calt;"));
  QString warnings;
  const QString text = Volt(set, &warnings);
  EXPECT_TRUE(text.contains(QStringLiteral("EXCEPT_CONTEXT\r\nLEFT GLYPH \"x\"\r\nEND_CONTEXT\r\nIN_CONTEXT\r\nLEFT "
                                           "GLYPH \"y\"\r\nEND_CONTEXT\r\nAS_SUBSTITUTION\r\n")))
      << text.toStdString();
  // Nothing was given up in joining the two, so there is nothing to report.
  EXPECT_TRUE(warnings.isEmpty()) << warnings.toStdString();
  EXPECT_EQ(VoltCheck(text), "OK") << text.toStdString();
}

// VOLT's substitution block holds the first input position only: the positions after it stay conditions of the
// rule as right context, ahead of the look-ahead, with or without other context.
TEST(VoltWriter, InputPositionsAfterTheFirstBecomeRightContext) {
  // Order carries the meaning here. In the second row the text to match is x a b y: b is the rest
  // of the input and must come before the look-ahead y, or the rule would ask for a y b. In the
  // third row the exception and the rule each get their own b.
  const struct {
    const char* Source;
    const char* Context;
  } cases[] = {
      {"lookup S { sub a by c; } S; feature calt { sub a' lookup S b'; } calt;",
       "IN_CONTEXT\r\nRIGHT GLYPH \"b\"\r\nEND_CONTEXT\r\nAS_SUBSTITUTION\r\nSUB GLYPH \"a\"\r\n"},
      {"lookup S { sub a by c; } S; feature calt { sub x a' lookup S b' y; } calt;",
       "IN_CONTEXT\r\nLEFT GLYPH \"x\"\r\nRIGHT GLYPH \"b\"\r\nRIGHT GLYPH \"y\"\r\nEND_CONTEXT\r\n"},
      {"lookup S { sub a by c; } S; feature calt { ignore sub x a' b'; sub a' lookup S b' y; } calt;",
       "EXCEPT_CONTEXT\r\nLEFT GLYPH \"x\"\r\nRIGHT GLYPH \"b\"\r\nEND_CONTEXT\r\nIN_CONTEXT\r\n"
       "RIGHT GLYPH \"b\"\r\nRIGHT GLYPH \"y\"\r\nEND_CONTEXT\r\n"},
  };
  for (const auto& c : cases) {
    TFeaFont f;
    TOpenTypeFeatureSet& set = Compiled(f, QString::fromLatin1(c.Source));
    QString warnings;
    const QString text = Volt(set, &warnings);
    EXPECT_TRUE(text.contains(QString::fromLatin1(c.Context))) << c.Source << "\n" << text.toStdString();
    // Moving an input position into the context keeps the rule's conditions, so it must not be
    // announced as a loss.
    EXPECT_TRUE(warnings.isEmpty()) << c.Source << "\n" << warnings.toStdString();
    EXPECT_EQ(VoltCheck(text), "OK") << c.Source << "\n" << text.toStdString();
  }
}

// An anchor definition names its glyph unquoted: a glyph name that cannot
// stand so is written in plain characters, unlike every glyph name of the
// font, and read back by the glyph id beside it.
TEST(VoltWriter, AnchorGlyphNamesAVoltReaderTakesUnquoted) {
  TFeaFont f;
  TOpenTypeFeatureSet& set = Compiled(f, QStringLiteral("markClass acutecomb <anchor 100 200> @TOP;\n"
                                                        "feature mark { pos base [a b] <anchor 300 400> mark @TOP; "
                                                        "} mark;"));
  // The renaming comes after the compile, because the source addresses the glyphs by their old
  // names. The compiled anchors follow the glyphs, and the writer has to use the names they bear
  // now.
  f.Font.BeginUpdate();
  f.G("a")->SetName(QStringLiteral("a-b"));  // glyph 0
  f.G("b")->SetName(QStringLiteral("2b"));   // glyph 1
  f.G("x")->SetName(QStringLiteral("a_b"));  // the plain form of "a-b" is taken
  f.Font.EndUpdate();
  QString warnings;
  const QString text = Volt(set, &warnings);
  // A quoted glyph definition keeps the real name; the unquoted anchor line does not. The hyphen
  // in "a-b" turns into an underscore, and as a_b is the name of another glyph, _2 is appended.
  // "2b" starts with a digit and gets an underscore in front, while acutecomb can stand as it is.
  for (const QString& line : {
           QStringLiteral("DEF_GLYPH \"a-b\" ID 0"),
           QStringLiteral("DEF_ANCHOR \"TOP\" ON 0 GLYPH a_b_2 COMPONENT 1 AT POS DX 300 DY 400 END_POS END_ANCHOR"),
           QStringLiteral("DEF_ANCHOR \"TOP\" ON 1 GLYPH _2b COMPONENT 1 AT POS DX 300 DY 400 END_POS END_ANCHOR"),
           QStringLiteral("DEF_ANCHOR \"MARK_TOP\" ON 23 GLYPH acutecomb COMPONENT 1 AT POS DX 100 DY 200 END_POS "
                          "END_ANCHOR"),
       })
    EXPECT_TRUE(text.contains(line)) << line.toStdString() << "\n" << text.toStdString();
  EXPECT_TRUE(warnings.contains(QStringLiteral("The glyph name \"a-b\" is written as \"a_b_2\" in its anchor definitions")))
      << warnings.toStdString();
  EXPECT_TRUE(warnings.contains(QStringLiteral("The glyph name \"2b\" is written as \"_2b\" in its anchor definitions")))
      << warnings.toStdString();
  EXPECT_EQ(VoltCheck(text), "OK") << text.toStdString();

  // Compiled back, each anchor is on its glyph again.
  TOpenTypeCompiler compiler(&f.Font.FeatureSet());
  compiler.SetFontContainer(&f.Font);
  std::string messages;
  // The messages are gathered to be shown when a later check fails; none of them is compared.
  compiler.Output().SetOnMessage([&](TCompilerMessageLevel aLevel, const QString& aText, int32_t aLine, int32_t aCol) {
    messages += FormatCompilerMessage(aLevel, aText, aLine, aCol).toStdString() + "\n";
  });
  std::unique_ptr<TOpenTypeFeatureSet> back;
  compiler.CompileFeatureSet(TOpenTypeCompilerType::dcVOLT, text, back);
  // The checks below dereference the new set, so a failed compile has to end the test here.
  ASSERT_EQ(compiler.Status(), TCompileStatus::csSucceeded) << messages;
  // The class is taken from the set read back, since an anchor class of the font's set is another
  // object and would find nothing in these anchors.
  const TAnchorClass* top = back->AnchorClasses().FindClass(QStringLiteral("TOP"));
  ASSERT_TRUE(top);
  // The lookup goes by the font's glyph objects under their real names, so success means the
  // reader got from a_b_2 and _2b back to glyphs 0 and 1.
  for (const char* glyph : {"a-b", "2b"}) {
    const TVarAnchorSet* anchors = back->Anchors().FindAnchorSet(f.G(glyph), top, false);
    ASSERT_TRUE(anchors) << glyph << "\n" << messages;
    const TOTGPOSAnchorList& list = anchors->AnchorsLayers().Items(0)->Anchors();
    ASSERT_EQ(list.Count(), 1) << glyph;
    EXPECT_EQ(list.Item(0)->XCoord, 300) << glyph;
    EXPECT_EQ(list.Item(0)->YCoord, 400) << glyph;
  }
  // The glyph really called a_b must have received nothing from the definitions written under the
  // similar name.
  EXPECT_EQ(back->Anchors().FindAnchorSet(f.G("a_b"), top, false), nullptr);
}

// A reverse chaining rule replaces one glyph by one, so a rule that calls a one-to-many lookup has
// no VOLT form and must go, together with its mention in the feature.
TEST(VoltWriter, ReverseChainingCallingAMultipleSubstitution) {
  TFeaFont f;
  // The source compiles as a valid rule with a single substitution; the unsuitable target is put
  // in afterwards, directly in the compiled records.
  TOpenTypeFeatureSet& set = Compiled(
      f, QStringLiteral("lookup M { sub a by b c; } M; feature rclt { rsub x a' y by b; } rclt;"));
  // Point the reverse chaining rule at the multiple substitution.
  TAbstractFeatureSetLookup* multiple = set.Lookups().FindByName(QStringLiteral("M"));
  ASSERT_TRUE(multiple);
  QString reverse;
  // The static_cast checks nothing at run time, so the test of the lookup's kind has to come
  // before it. Redirecting the record changes just the pointer; the rule's context stays.
  for (TAbstractFeatureSetLookup* lookup : set.Lookups())
    if (lookup->GetInternalLookupType() == 17) {
      reverse = lookup->Name();
      for (TContextSubstTable* record :
           static_cast<TGSUBRevChainingContextLookupSub*>(lookup->SubTables().Items(0))->Rule().SubstTables())
        record->Table = multiple;
    }
  QString warnings;
  const QString text = Volt(set, &warnings);
  EXPECT_FALSE(text.contains(QStringLiteral(" REVERSAL"))) << text.toStdString();
  // Searching for the name in quotes covers the definition and any reference at once.
  EXPECT_FALSE(text.contains(QStringLiteral("\"") + reverse + QStringLiteral("\""))) << text.toStdString();
  EXPECT_TRUE(warnings.contains(QStringLiteral("The lookup \"") + reverse +
                                QStringLiteral("\" is left out: Reverse chaining context substitution requires a "
                                               "single substitution lookup")))
      << warnings.toStdString();
  EXPECT_EQ(VoltCheck(text), "OK") << text.toStdString();
}

// Names that differ in case alone clash in the project: Caps keeps its name and caps becomes
// caps_1, both in its definition and where the substitution uses it.
TEST(VoltWriter, NamesVoltCannotHold) {
  TFeaFont f;
  TOpenTypeFeatureSet& set = Compiled(f, QStringLiteral("@Caps = [A B]; @caps = [a b]; feature liga { sub @Caps by C; "
                                                        "sub @caps by c; } liga;"));
  TGlyphClass* quoted = set.GlyphClasses().GetClassByName(QStringLiteral("Caps"));
  ASSERT_TRUE(quoted);
  // The set is serialized before the first writing, so the later comparison can tell whether the
  // replacement names stayed in the text or leaked into the classes.
  const QByteArray before = [&] {
    TMemoryStream stream;
    set.SaveToProjectStreamEx(stream);
    return stream.Bytes();
  }();
  QString warnings;
  const QString text = Volt(set, &warnings);
  EXPECT_TRUE(text.contains(QStringLiteral("DEF_GROUP \"Caps\"")));
  EXPECT_TRUE(text.contains(QStringLiteral("DEF_GROUP \"caps_1\"")));
  EXPECT_TRUE(text.contains(QStringLiteral("SUB GROUP \"caps_1\"")));
  TMemoryStream after;
  set.SaveToProjectStreamEx(after);
  EXPECT_EQ(after.Bytes(), before);
  // A quotation mark would end the quoted name early. The class is renamed after the byte
  // comparison, because this change to the set is intended and would make it fail.
  quoted->SetName(QStringLiteral("Ca\"ps"));
  const QString renamed = Volt(set, &warnings);
  EXPECT_TRUE(renamed.contains(QStringLiteral("DEF_GROUP \"Ca_ps\""))) << renamed.toStdString();
  EXPECT_TRUE(warnings.contains(QStringLiteral("\"Ca\"ps\" is written as \"Ca_ps\""))) << warnings.toStdString();
}

// A lookup can be written without a project around it. The whole text is compared: the ignored
// marks show as SKIP_MARKS, and there is neither a feature nor a closing END.
TEST(VoltWriter, SingleLookup) {
  TFeaFont f;
  TOpenTypeFeatureSet& set = Compiled(f, QStringLiteral("lookup L { lookupflag IgnoreMarks; sub a by b; } L; "
                                                        "feature liga { lookup L; } liga;"));
  EXPECT_EQ(TOpenTypeDecompiler::DecompileLookup(TOpenTypeCompilerType::dcVOLT, set.Lookups().Items(0)),
            QStringLiteral("DEF_LOOKUP \"L\" PROCESS_BASE SKIP_MARKS DIRECTION LTR\r\nAS_SUBSTITUTION\r\n"
                           "SUB GLYPH \"a\"\r\nWITH GLYPH \"b\"\r\nEND_SUB\r\nEND_SUBSTITUTION"));
}

// VOLT has no class 0: a context side's class 0 is the ENUM of the glyphs
// that side's ClassDef leaves out. classzero.ttf's chained rule has class 0
// behind (whose ClassDef lists c) and ahead (whose ClassDef lists b).
TEST(VoltWriter, AContextSidesClass0IsTheGlyphsItsClassDefLeavesOut) {
  TFontContainer doc;
  TOpenTypeImporter importer(doc);
  // The expected text spells the glyph names as the font file has them, so the importer must leave
  // them alone.
  importer.FixGlyphNames = TFixGlyphNames::fgnNever;
  importer.ImportFromFile(QStringLiteral(QM_TEST_FIXTURES_DIR "/shaping/classzero.ttf"));
  const QString text = Volt(doc.FeatureSet());
  // The two lists share all glyphs but one: the left has b and lacks c, the right has c and lacks
  // b. Swapping the sides' ClassDefs would therefore be noticed.
  EXPECT_TRUE(text.contains(QStringLiteral(
      "IN_CONTEXT\r\n"
      "LEFT ENUM GLYPH \".notdef\" GLYPH \"a\" GLYPH \"b\" GLYPH \"d\" GLYPH \"y\" GLYPH \"z\" END_ENUM\r\n"
      "RIGHT ENUM GLYPH \".notdef\" GLYPH \"a\" GLYPH \"c\" GLYPH \"d\" GLYPH \"y\" GLYPH \"z\" END_ENUM\r\n"
      "END_CONTEXT\r\n")))
      << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("\"class0\""))) << text.toStdString();
  EXPECT_EQ(VoltCheck(text), "OK") << text.toStdString();
}

// A class that names other classes (a project's group of groups) keeps them
// through a copy of the whole set, as the copy's own classes: the designer
// edits a copy and hands it back, and the source may go first.
TEST(VoltWriter, ACopiedSetKeepsSubClassesAsItsOwnClasses) {
  // The run is kept here instead of using Compiled, because the test has to destroy the source set
  // itself.
  TFeaFont f;
  qmtest::TFeaRun run =
      qmtest::CompileFea(f.Font, QStringLiteral("@ab = [a b]; @all = [@ab c]; feature liga { sub @all by x; } liga;"));
  ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << run.All();
  TGlyphClassList& classes = run.Set->GlyphClasses();
  TGlyphClass* all = classes.GetClassByName(QStringLiteral("all"));
  ASSERT_NE(all, nullptr);
  // Three kinds of member are added: a named class, the class of a single glyph and class 0. A
  // copy has to find its own counterpart for each. The list compared at the end has just these
  // three, so the compile itself put in none.
  all->SubClasses().Add(classes.GetClassByName(QStringLiteral("ab")));
  all->SubClasses().Add(classes.ForceByGlyph(f.G("c")));
  all->SubClasses().Add(classes.Class0());
  const QString written = Volt(*run.Set);
  ASSERT_TRUE(written.contains(QStringLiteral("DEF_GROUP \"all\"\r\n  ENUM GLYPH \"a\" GLYPH \"b\" GLYPH \"c\" END_ENUM")))
      << written.toStdString();

  auto copy = std::make_unique<TOpenTypeFeatureSet>(&f.Font);
  RegisterDefaultLookupClasses(*copy);
  copy->AssignQM14(*run.Set);
  // From here a pointer still leading into the source would dangle, so all classes below are
  // fetched from the copy.
  run.Set.reset();
  TGlyphClassList& copied = copy->GlyphClasses();
  const TGlyphClass* copiedAll = copied.GetClassByName(QStringLiteral("all"));
  ASSERT_NE(copiedAll, nullptr);
  TGlyphClass* single = nullptr;
  ASSERT_TRUE(copied.FindByGlyph(f.G("c"), single));
  const std::vector<TGlyphClass*> expected{copied.GetClassByName(QStringLiteral("ab")), single, copied.Class0()};
  // A missing class would put null in the expected list, and a copy with a null member could then
  // pass.
  ASSERT_NE(expected[0], nullptr);
  // Pointers are compared, so the members must be the copy's own objects in the same order; equal
  // names would not do.
  EXPECT_EQ(copiedAll->SubClasses().List(), expected);
  EXPECT_EQ(Volt(*copy), written);
}
