// What the feature-file writer keeps that a literal reading would lose:
// the default lookups of an exclude_dflt language, the set's lookup order,
// legal and unique names, calls outside a rule's input, carets; and the
// facade's warnings, shown on the main thread only.
#include <gtest/gtest.h>

#include <QThread>

#include "featurecode/decompiler/decompiler.facade.h"
#include "featurecode/decompiler/decompiler.fea.h"
#include "featurecode/feafixture.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "layout/otlf.common.basecontext.h"
#include "layout/otlf.gdef.caretlist.h"
#include "layout/otlf.gsub.simple.h"
#include "layout/otlf.gsub.simplebase.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/otlf.gpos.anchors.h"
#include "support/recordingui.h"

using namespace qm;
using qmtest::TFeaFont;

namespace {

// Compiles aSource against aFont and assigns the result to the font's own feature set. The tests
// use it for their source and again for the written text, where a compile error means that the
// writer produced illegal code. A failed assertion returns before the assignment, and the calling
// test runs on.
void Load(TFeaFont& aFont, const QString& aSource) {
  qmtest::TFeaRun run = qmtest::CompileFea(aFont.Font, aSource);
  ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << run.All();
  aFont.Font.BeginUpdate();
  aFont.Font.FeatureSet().AssignQM14(*run.Set);
  aFont.Font.EndUpdate();
}

// No UI service is passed, so a test sees the warnings through aWarnings.
QString Written(TFeaFont& aFont, QString* aWarnings = nullptr) {
  return TOpenTypeDecompiler::DecompileFeatureSet(TOpenTypeCompilerType::dcFEA, &aFont.Font.FeatureSet(),
                                                  QString(), QString(), nullptr, aWarnings);
}

// The lookups a language system runs for a feature, each by its first rule.
QStringList RulesOf(TOpenTypeFeatureSet& aSet, const char* aScript, const char* aLanguage, const char* aFeature) {
  QStringList rules;
  TOpenTypeFeatureScript* script = aSet.Scripts().FindByTag(ScriptTag(aScript));
  // A missing script or language yields a telltale text, so the comparison fails with a readable
  // reason and no null pointer is followed.
  if (!script) return {QStringLiteral("no script")};
  TOpenTypeFeatureLanguage* language = QLatin1String(aLanguage) == QLatin1String("dflt")
                                           ? script->DefaultLanguage()
                                           : script->Languages().FindByTag(TOpenTypeLanguageTag::FromText(aLanguage));
  if (!language) return {QStringLiteral("no language")};
  std::vector<TAbstractFeatureSetLookup*> lookups;
  for (TOpenTypeFeature* feature : language->Features())
    if (feature->Tag() == FeatureTag(aFeature))
      for (TAbstractFeatureSetLookup* lookup : feature->Lookups()) lookups.push_back(lookup);
  // Lookups run in the order of the set's list, not in the order in which a feature names them, so
  // they are sorted by their index there.
  std::sort(lookups.begin(), lookups.end(), [&](auto* a, auto* b) {
    return aSet.Lookups().IndexOf(a) < aSet.Lookups().IndexOf(b);
  });
  for (TAbstractFeatureSetLookup* lookup : lookups) {
    // The cast is unchecked: the first subtable must be a simple GSUB one with at least one rule
    // and one input glyph, as in the "sub a by b" lookups used here.
    auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->SubTables().Items(0));
    rules << sub->Items().Items(0)->Input().Items(0)->DisplayName();
  }
  return rules;
}

}  // namespace

TEST(FeaFaults, ExcludingLanguageKeepsTheBlocksLookups) {
  TFeaFont f;
  // exclude_dflt cuts TRK off from the default lookups, yet its block names L1 again. TRK
  // therefore runs L1 and L3, whose rules start with a and e, and not L2 with c.
  Load(f, QStringLiteral("languagesystem latn dflt; languagesystem latn TRK;\n"
                         "lookup L1 { sub a by b; } L1; lookup L2 { sub c by d; } L2; lookup L3 { sub e by f; } L3;\n"
                         "feature liga { lookup L1; script latn; lookup L2; language TRK exclude_dflt; lookup L1; "
                         "lookup L3; } liga;"));
  ASSERT_EQ(RulesOf(f.Font.FeatureSet(), "latn", "TRK", "liga"), QStringList({"a", "e"}));
  const QString text = Written(f);
  // If the writer took L1 for an inherited default and dropped it below exclude_dflt, reading the
  // text back would lose it.
  EXPECT_TRUE(text.contains(QStringLiteral("        language TRK exclude_dflt; # Turkish\r\n"
                                           "            lookup L1;\r\n")))
      << text.toStdString();
  TFeaFont g;
  Load(g, text);
  EXPECT_EQ(RulesOf(g.Font.FeatureSet(), "latn", "TRK", "liga"), QStringList({"a", "e"}));
  // The default language keeps L1 and L2, so the block for TRK has not leaked into it.
  EXPECT_EQ(RulesOf(g.Font.FeatureSet(), "latn", "dflt", "liga"), QStringList({"a", "c"}));
}

TEST(FeaFaults, LookupOrderSurvives) {
  TFeaFont f;
  // ss01 names X and Z, ss02 names Y, so text written feature by feature could end up as X, Z, Y.
  // With both features on, X, Y, Z turn a into b, c and then d; with Z before Y the result would
  // stop at c.
  Load(f, QStringLiteral("lookup X { sub a by b; } X; lookup Y { sub b by c; } Y; lookup Z { sub c by d; } Z;\n"
                         "feature ss01 { lookup X; lookup Z; } ss01; feature ss02 { lookup Y; } ss02;"));
  const QString text = Written(f);
  TFeaFont g;
  Load(g, text);
  QStringList order;
  // A lookup is recognised by its first input glyph, which does not depend on the name it was
  // written under.
  for (TAbstractFeatureSetLookup* lookup : g.Font.FeatureSet().Lookups())
    order << static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->SubTables().Items(0))
                 ->Items()
                 .Items(0)
                 ->Input()
                 .Items(0)
                 ->DisplayName();
  EXPECT_EQ(order, QStringList({"a", "b", "c"})) << text.toStdString();
}

TEST(FeaFaults, NamesBecomeLegalAndUnique) {
  TFeaFont f;
  Load(f, QStringLiteral("@A = [a]; @B = [b c]; @C = [d e]; @D = [x y]; @E = [one two]; @F = [A B];\n"
                         "lookup L { sub @A by z; sub @B by z; sub @C by z; sub @D by z; sub @E by z; sub @F by z; } L;\n"
                         "feature liga { lookup L; } liga; feature dlig { lookup L; } dlig;"));
  TGlyphClassList& classes = f.Font.FeatureSet().GlyphClasses();
  // Illegal characters turn into underscores: "(2)" becomes _2_, and the real "_2_" after it then
  // needs a suffix, _2__2. The backslash becomes _, the accented name _t_, and 2x gets an
  // underscore in front because a name may not begin with a digit. The last name has 70 characters
  // and must be shortened.
  const char* names[] = {"(2)", "_2_", "\\", "\xC3\xA9t\xC3\xA9", "2x",
                         "a123456789b123456789c123456789d123456789e123456789f123456789g123456789"};
  int32_t k = 0;
  // Classes for which IsSingleClass is true keep their names, and k ends the loop once the six
  // names are used.
  for (int32_t i = 0; i < classes.Count() && k < 6; ++i)
    if (!classes.Items(i)->IsSingleClass()) classes.Items(i)->SetName(QString::fromUtf8(names[k++]));
  // A keyword of the feature-file language, so as a lookup name it has to change, here to lookup_.
  f.Font.FeatureSet().Lookups().Items(0)->SetName(QStringLiteral("lookup"));
  QString warnings;
  const QString text = Written(f, &warnings);
  for (const char* name : {"@_2_ = [", "@_2__2 = [", "@_ = [", "@_t_ = [", "@_2x = [", "lookup lookup_ {"})
    EXPECT_TRUE(text.contains(QLatin1String(name))) << name << "\n" << text.toStdString();
  EXPECT_TRUE(warnings.contains(QStringLiteral("Glyph class \"(2)\" is written as @_2_"))) << warnings.toStdString();
  for (const QString& line : text.split(QStringLiteral("\r\n")))
    if (line.startsWith(QLatin1Char('@'))) {
      // The index counts the leading @, so 64 leaves 63 characters for the name.
      EXPECT_LE(line.indexOf(QLatin1Char(' ')), 64) << line.toStdString();
    }
  // Compiling the text is the check itself, as Load asserts success.
  TFeaFont g;
  Load(g, text);
}

TEST(FeaFaults, CallsOutsideTheInputAreLeftOut) {
  TFeaFont f;
  Load(f, QStringLiteral("lookup S { sub b by c; } S; feature calt { sub a' lookup S b; } calt;"));
  // The rule has one input glyph, a, with b as lookahead, so 0 is the one sequence index inside
  // the input. The index counts from zero: 2 is the third place, hence "position 3" in the
  // warning.
  for (TAbstractFeatureSetLookup* lookup : f.Font.FeatureSet().Lookups())
    if (auto* context = dynamic_cast<TAbstractContextBaseLookup*>(lookup))
      context->Sub(0)->Rules().Items(0)->SubstTables().Items(0)->Sequence = 2;
  QString warnings;
  const QString text = Written(f, &warnings);
  EXPECT_FALSE(text.contains(QStringLiteral("NULL'")));
  // Without its call the rule still matches but substitutes nothing, so either spelling is
  // accepted.
  EXPECT_TRUE(text.contains(QStringLiteral("ignore sub a' b;")) || text.contains(QStringLiteral("sub a' b;")))
      << text.toStdString();
  EXPECT_TRUE(warnings.contains(QStringLiteral("call of \"S\" at position 3 lies outside its input")))
      << warnings.toStdString();
}

TEST(FeaFaults, CaretsThatExistInOrder) {
  TFeaFont f;
  TOpenTypeFeatureSet& set = f.Font.FeatureSet();
  // The caret positions are kept as anchors of the ligature glyph under a reserved anchor class.
  TAnchorClass* caret = set.AnchorClasses().ForceClass(kCaretAnchorClassName);
  TOTGPOSAnchorList& anchors =
      set.Anchors().ForceAnchors(f.G("fi"), caret, false, f.Font.FontMasters().DefaultMaster());
  // The positions go in unsorted, and the one at 0 is then marked null. The text has to leave that
  // one out and list the others in rising order, 100 300.
  for (int16_t x : {300, 0, 100}) anchors.Add()->XCoord = x;
  anchors.Item(1)->IsNULL = true;
  const QString text = Written(f);
  EXPECT_TRUE(text.contains(QStringLiteral("    LigatureCaretByPos fi 100 300;\r\n"))) << text.toStdString();
}

TEST(FeaFaults, WarningsShownOnTheMainThreadOnly) {
  TFeaFont f;
  Load(f, QStringLiteral("@A = [a b]; feature liga { sub @A by c; } liga;"));
  // A space is not allowed in a class name, so writing the set must rename the class and cause
  // exactly one warning.
  f.Font.FeatureSet().GlyphClasses().GetClassByName(QStringLiteral("A"))->SetName(QStringLiteral("A B"));
  qmtest::TRecordingUIService ui;
  TOpenTypeDecompiler::DecompileFeatureSet(TOpenTypeCompilerType::dcFEA, &f.Font.FeatureSet(), QString(), QString(),
                                           &ui);
  ASSERT_EQ(ui.Log.size(), 1);
  EXPECT_EQ(ui.Log.first(), QStringLiteral("message: Glyph class \"A B\" is written as @A_B"));
  QString warnings;
  // The worker gets the same UI service plus a string for the warnings. The message has to arrive
  // in the string while the log stays at one entry.
  std::unique_ptr<QThread> worker(QThread::create([&] {
    TOpenTypeDecompiler::DecompileFeatureSet(TOpenTypeCompilerType::dcFEA, &f.Font.FeatureSet(), QString(), QString(),
                                             &ui, &warnings);
  }));
  worker->start();
  // wait() returns once the worker has ended, so the log and the string are read with no other
  // thread writing to them.
  worker->wait();
  EXPECT_EQ(ui.Log.size(), 1);
  EXPECT_EQ(warnings, QStringLiteral("Glyph class \"A B\" is written as @A_B"));
}

TEST(FeaFaults, MarksOfTwoClassesInOneLookup) {
  TFeaFont f;
  // gravecomb is in both mark classes, with a different anchor in each. A mark has one class
  // within a MarkToBase subtable, so the subtable statement keeps @top and @hook apart inside a
  // single lookup.
  Load(f, QStringLiteral("markClass [acutecomb gravecomb] <anchor 0 500> @top;\n"
                         "markClass [gravecomb] <anchor 10 -30> @hook;\n"
                         "feature mark { lookup M { pos base [a b] <anchor 250 450> mark @top; subtable;\n"
                         "pos base [b c] <anchor 260 -10> mark @hook; } M; } mark;"));
  ASSERT_EQ(f.Font.FeatureSet().Lookups().Count(), 1);
  ASSERT_EQ(f.Font.FeatureSet().Lookups().Items(0)->SubTables().Count(), 2);
  // On b the first subtable already places both marks, and a lookup stops at the first subtable
  // that applies. The hook anchor of b would never be used, so M_2 lists c alone.
  const QString text = Written(f);
  // gravecomb keeps @top in M; on c, which the first subtable leaves to it,
  // it takes the hook anchor in a lookup right after. The mark classes keep
  // the source's names.
  EXPECT_TRUE(text.contains(QStringLiteral("    pos base a <anchor 250 450> mark @top;\r\n"
                                           "    pos base b <anchor 250 450> mark @top;\r\n\r\n"
                                           "    lookup M_2 { # GPOS lookup type MarkToBase\r\n"
                                           "        pos base c <anchor 260 -10> mark @hook;\r\n    } M_2;")))
      << text.toStdString();
  TFeaFont g;
  Load(g, text);
  // The one lookup with two subtables comes back as two lookups, M and M_2.
  EXPECT_EQ(g.Font.FeatureSet().Lookups().Count(), 2);
}
