// The generation run: which generators it calls, in which order and with
// which values, for the choices of the generation dialog; and the run of the
// real builder on a working copy of a fixture font's set.
#include <gtest/gtest.h>

#include <QStringList>

#include <vector>

#include "document/fontcontainer.h"
#include "featurecode/otlf.featurebuilder.run.h"
#include "fontdata/otspec.features.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/otlf.lookupclasses.h"
#include "support/fontdatasuite.h"
#include "tables/opentypeimporter.h"

using namespace qm;

namespace {

// Writes down every generator call with its values.
struct TRecordingBuilder {
  // One entry per call, in call order: the method name, with the values in parentheses when it
  // takes some. Whole runs can then be compared as plain string lists, which checks order and
  // values at once.
  QStringList Calls;
  void Note(const char* aName) { Calls << QString::fromLatin1(aName); }
  void Note(const char* aName, bool aValue) {
    Calls << QStringLiteral("%1(%2)").arg(QLatin1String(aName),
                                          aValue ? QStringLiteral("true") : QStringLiteral("false"));
  }
  // The tag is written as its four letters, so AddCapitals with the tag smcp is noted as
  // "AddCapitals(smcp)".
  void Note(const char* aName, TOpenTypeFeatureTagRec aTag) {
    Calls << QStringLiteral("%1(%2)").arg(QLatin1String(aName), FeatureTagToString(aTag));
  }
  void AddLoclCustom() { Note("AddLoclCustom"); }
  void AddLoclCommon() { Note("AddLoclCommon"); }
  void AddLigaturesLiga(bool aInclude) { Note("AddLigaturesLiga", aInclude); }
  void AddHist(bool aInclude) { Note("AddHist", aInclude); }
  void AddLigaturesHlig(bool aInclude) { Note("AddLigaturesHlig", aInclude); }
  void AddLigaturesDlig() { Note("AddLigaturesDlig"); }
  void AddAnchorBased() { Note("AddAnchorBased"); }
  void AddFractions(bool aMathProof) { Note("AddFractions", aMathProof); }
  void AddAltFractions() { Note("AddAltFractions"); }
  void AddOrnaments() { Note("AddOrnaments"); }
  // The factor is noted as it reaches the generator, already a fraction and not the percentage of
  // the options: 5 percent shows as 0.05.
  void AddCapitalSpacing(int32_t aKind, double aFactor) {
    Calls << QStringLiteral("AddCapitalSpacing(%1, %2)").arg(aKind).arg(aFactor);
  }
  void AddCapitals(TOpenTypeFeatureTagRec aFeature) { Note("AddCapitals", aFeature); }
  void AddStylisticSets() { Note("AddStylisticSets"); }
  void AddSalt() { Note("AddSalt"); }
  void AddCharacterVariants() { Note("AddCharacterVariants"); }
  void AddOrdinals(bool aExt) { Note("AddOrdinals", aExt); }
  void AddSwash() { Note("AddSwash"); }
  void AddGenericSubst(TOpenTypeFeatureTagRec aFeature) { Note("AddGenericSubst", aFeature); }
  void AddCursivePositioning() { Note("AddCursivePositioning"); }
  void AddIMF(TOpenTypeFeatureTagRec aFeature) { Note("AddIMF", aFeature); }
  void AddAalt() { Note("AddAalt"); }
};

// The recorder has no base class and takes the builder's place just by having the methods that
// RunFeatureGenerators calls. A generator added to that run needs a method of the same name here,
// or this call does not compile. No font is involved, so these runs check the table alone.
QStringList CallsFor(const TFeatureGenerationOptions& aOptions) {
  TRecordingBuilder builder;
  RunFeatureGenerators(builder, aOptions);
  return builder.Calls;
}

// The whole table with the options of a first run.
const QStringList kEveryCall = {
    "AddLoclCustom", "AddLoclCommon", "AddLigaturesLiga(true)", "AddHist(true)", "AddLigaturesHlig(true)",
    "AddLigaturesDlig", "AddAnchorBased", "AddFractions(false)", "AddAltFractions", "AddOrnaments",
    "AddCapitalSpacing(0, 0.05)", "AddCapitals(c2sc)", "AddCapitals(smcp)", "AddCapitals(c2pc)",
    "AddCapitals(pcap)", "AddStylisticSets", "AddSalt", "AddCharacterVariants", "AddOrdinals(true)", "AddSwash",
    "AddGenericSubst(sinf)", "AddGenericSubst(zero)", "AddGenericSubst(nalt)", "AddGenericSubst(case)",
    "AddGenericSubst(subs)", "AddGenericSubst(sups)", "AddGenericSubst(titl)", "AddGenericSubst(lnum)",
    "AddGenericSubst(onum)", "AddGenericSubst(pnum)", "AddGenericSubst(tnum)", "AddCursivePositioning",
    "AddIMF(init)", "AddIMF(medi)", "AddIMF(med2)", "AddIMF(fina)", "AddIMF(fin2)", "AddIMF(fin3)",
    "AddIMF(isol)", "AddAalt"};

using TOption = bool TFeatureGenerationOptions::*;

// A default TFeatureGenerationOptions is the first run. The expected list fixes its defaults too:
// fractions without the advanced form, ordinals with the extended one, and capital spacing of kind
// 0 at 5 percent.
TEST(FeatureGenerationRun, EveryOptionOfAFirstRunCallsTheWholeTableInOrder) {
  EXPECT_EQ(CallsFor(TFeatureGenerationOptions()), kEveryCall);
}

// Starts from the full list of 40 calls and unticks one option per case. FractionsAdv and
// OrdinalsExt have no row, because they change a value passed to a generator and not which
// generators run; the sub-option test below covers them.
TEST(FeatureGenerationRun, EachOptionUntickedTakesAwayItsOwnCallsOnly) {
  const struct {
    TOption Option;
    // Calls are found by their text, so an entry has to be spelled as in kEveryCall, values
    // included.
    QStringList Gone;
    // Either empty or exactly as long as Gone, since both lists are walked with the same index:
    // for Hlig, "AddHist(true)" becomes "AddHist(false)" and "AddLigaturesHlig(true)" becomes
    // "AddLigaturesHlig(false)".
    QStringList Instead;  // in place of the gone calls, when they still run
  } cases[] = {
      {&TFeatureGenerationOptions::LoclCustom, {"AddLoclCustom"}, {}},
      {&TFeatureGenerationOptions::LoclCommon, {"AddLoclCommon"}, {}},
      {&TFeatureGenerationOptions::Liga, {"AddLigaturesLiga(true)"}, {"AddLigaturesLiga(false)"}},
      {&TFeatureGenerationOptions::Hlig, {"AddHist(true)", "AddLigaturesHlig(true)"},
       {"AddHist(false)", "AddLigaturesHlig(false)"}},
      {&TFeatureGenerationOptions::Dlig, {"AddLigaturesDlig"}, {}},
      {&TFeatureGenerationOptions::AnchorBased, {"AddAnchorBased"}, {}},
      {&TFeatureGenerationOptions::Fractions, {"AddFractions(false)"}, {}},
      {&TFeatureGenerationOptions::AltFractions, {"AddAltFractions"}, {}},
      {&TFeatureGenerationOptions::Ornaments, {"AddOrnaments"}, {}},
      {&TFeatureGenerationOptions::CapitalSpacing, {"AddCapitalSpacing(0, 0.05)"}, {}},
      {&TFeatureGenerationOptions::SmallCapitals, {"AddCapitals(c2sc)", "AddCapitals(smcp)"}, {}},
      {&TFeatureGenerationOptions::PetiteCapitals, {"AddCapitals(c2pc)", "AddCapitals(pcap)"}, {}},
      {&TFeatureGenerationOptions::StylisticSets, {"AddStylisticSets"}, {}},
      {&TFeatureGenerationOptions::Salt, {"AddSalt"}, {}},
      {&TFeatureGenerationOptions::CharacterVariants, {"AddCharacterVariants"}, {}},
      {&TFeatureGenerationOptions::Ordinals, {"AddOrdinals(true)"}, {}},
      {&TFeatureGenerationOptions::Swsh, {"AddSwash"}, {}},
      {&TFeatureGenerationOptions::Sinf, {"AddGenericSubst(sinf)"}, {}},
      {&TFeatureGenerationOptions::Zero, {"AddGenericSubst(zero)"}, {}},
      {&TFeatureGenerationOptions::Nalt, {"AddGenericSubst(nalt)"}, {}},
      {&TFeatureGenerationOptions::Case, {"AddGenericSubst(case)"}, {}},
      {&TFeatureGenerationOptions::Subs, {"AddGenericSubst(subs)"}, {}},
      {&TFeatureGenerationOptions::Sups, {"AddGenericSubst(sups)"}, {}},
      {&TFeatureGenerationOptions::Titl, {"AddGenericSubst(titl)"}, {}},
      {&TFeatureGenerationOptions::Lnum, {"AddGenericSubst(lnum)"}, {}},
      {&TFeatureGenerationOptions::Onum, {"AddGenericSubst(onum)"}, {}},
      {&TFeatureGenerationOptions::Pnum, {"AddGenericSubst(pnum)"}, {}},
      {&TFeatureGenerationOptions::Tnum, {"AddGenericSubst(tnum)"}, {}},
      {&TFeatureGenerationOptions::Cursive, {"AddCursivePositioning"}, {}},
      {&TFeatureGenerationOptions::Init, {"AddIMF(init)"}, {}},
      {&TFeatureGenerationOptions::Medi, {"AddIMF(medi)", "AddIMF(med2)"}, {}},
      {&TFeatureGenerationOptions::Fina, {"AddIMF(fina)", "AddIMF(fin2)", "AddIMF(fin3)"}, {}},
      {&TFeatureGenerationOptions::Isol, {"AddIMF(isol)"}, {}},
      {&TFeatureGenerationOptions::Aalt, {"AddAalt"}, {}},
  };
  for (const auto& c : cases) {
    // New options for each case, so one case's unticked option does not carry over to the next.
    TFeatureGenerationOptions options;
    options.*c.Option = false;
    QStringList expected = kEveryCall;
    for (qsizetype i = 0; i < c.Gone.size(); ++i) {
      // Searched again for each entry, because a removal moves the later calls forward. For Fina,
      // three entries go one after the other and 37 calls remain.
      const qsizetype at = expected.indexOf(c.Gone[i]);
      // Stops the test on an entry that kEveryCall does not have; the index would be -1 and the
      // removal or replacement below would be out of range.
      ASSERT_GE(at, 0) << c.Gone[i].toStdString();
      // A replaced call keeps its place, so the order stays checked: without Liga the third call
      // reads "AddLigaturesLiga(false)" and the list still has 40 entries.
      if (c.Instead.isEmpty())
        expected.removeAt(at);
      else
        expected[at] = c.Instead[i];
    }
    EXPECT_EQ(CallsFor(options), expected) << "unticked: " << c.Gone.join(' ').toStdString();
  }
}

// Three calls remain from two options, since Hlig governs both AddHist and AddLigaturesHlig. They
// have to run even when unticked, because the false is what takes away lookups left by an earlier
// run, as the last test here shows on a real set.
TEST(FeatureGenerationRun, NothingTickedStillRunsTheLigatureGeneratorsWithFalse) {
  TFeatureGenerationOptions options;
  // Options are cleared one by one through member pointers. An option that starts ticked and is
  // not listed here would leave its calls in the result and fail the comparison.
  for (TOption option :
       {&TFeatureGenerationOptions::LoclCustom, &TFeatureGenerationOptions::LoclCommon,
        &TFeatureGenerationOptions::Liga, &TFeatureGenerationOptions::Hlig, &TFeatureGenerationOptions::Dlig,
        &TFeatureGenerationOptions::AnchorBased, &TFeatureGenerationOptions::Fractions,
        &TFeatureGenerationOptions::FractionsAdv, &TFeatureGenerationOptions::AltFractions,
        &TFeatureGenerationOptions::Ornaments, &TFeatureGenerationOptions::CapitalSpacing,
        &TFeatureGenerationOptions::SmallCapitals, &TFeatureGenerationOptions::PetiteCapitals,
        &TFeatureGenerationOptions::StylisticSets, &TFeatureGenerationOptions::Salt,
        &TFeatureGenerationOptions::CharacterVariants, &TFeatureGenerationOptions::Ordinals,
        &TFeatureGenerationOptions::OrdinalsExt, &TFeatureGenerationOptions::Swsh, &TFeatureGenerationOptions::Sinf,
        &TFeatureGenerationOptions::Zero, &TFeatureGenerationOptions::Nalt, &TFeatureGenerationOptions::Case,
        &TFeatureGenerationOptions::Subs, &TFeatureGenerationOptions::Sups, &TFeatureGenerationOptions::Titl,
        &TFeatureGenerationOptions::Lnum, &TFeatureGenerationOptions::Onum, &TFeatureGenerationOptions::Pnum,
        &TFeatureGenerationOptions::Tnum, &TFeatureGenerationOptions::Cursive, &TFeatureGenerationOptions::Init,
        &TFeatureGenerationOptions::Medi, &TFeatureGenerationOptions::Fina, &TFeatureGenerationOptions::Isol,
        &TFeatureGenerationOptions::Aalt})
    options.*option = false;
  EXPECT_EQ(CallsFor(options),
            QStringList({"AddLigaturesLiga(false)", "AddHist(false)", "AddLigaturesHlig(false)"}));
}

// A sub-option is only a value handed to its generator. In the last case all the sub-options are
// set but their main options are off, so none of the three generators runs.
TEST(FeatureGenerationRun, SubOptionsReachTheirGeneratorsOnlyWithTheirOption) {
  const struct {
    bool Main;
    bool FractionsAdv;
    bool OrdinalsExt;
    int32_t Kind;
    // A percentage, divided by 100 on its way to the generator: 12.5 arrives as 0.125, and -3 as
    // -0.03, so negative spacing passes through with its sign.
    double Perc;
    QStringList Calls;  // the fractions, capital spacing and ordinals calls
  } cases[] = {
      {true, true, false, 1, 12.5, {"AddFractions(true)", "AddCapitalSpacing(1, 0.125)", "AddOrdinals(false)"}},
      {true, false, true, 0, -3, {"AddFractions(false)", "AddCapitalSpacing(0, -0.03)", "AddOrdinals(true)"}},
      {false, true, true, 1, 12.5, {}},
  };
  for (const auto& c : cases) {
    TFeatureGenerationOptions options;
    // One flag switches all three main options together; the other options keep their defaults,
    // and their calls are filtered out below.
    options.Fractions = options.CapitalSpacing = options.Ordinals = c.Main;
    options.FractionsAdv = c.FractionsAdv;
    options.OrdinalsExt = c.OrdinalsExt;
    options.CPSPKind = c.Kind;
    options.CPSPPerc = c.Perc;
    // Keeps the calls in run order: fractions, capital spacing, ordinals. "AddAltFractions" does
    // not begin with "AddFractions", so the alternative fractions are not picked up by the prefix.
    QStringList picked;
    for (const QString& call : CallsFor(options))
      if (call.startsWith(QLatin1String("AddFractions")) || call.startsWith(QLatin1String("AddCapitalSpacing")) ||
          call.startsWith(QLatin1String("AddOrdinals")))
        picked << call;
    EXPECT_EQ(picked, c.Calls) << c.Calls.join(' ').toStdString();
  }
}

// The real builder on the Latin fixture of the builder's peer test.
class FeatureGeneration : public qmtest::FontDataSuite {
 protected:
  // The base class is set up first, then the fixture font is read into Font with glyph name fixing
  // turned off. Each test gets its own fixture object, and with it a freshly imported document.
  void SetUp() override {
    qmtest::FontDataSuite::SetUp();
    TOpenTypeImporter importer(Font);
    importer.FixGlyphNames = TFixGlyphNames::fgnNever;
    importer.ImportFromFile(QStringLiteral(QM_TEST_FIXTURES_DIR "/featurebuilder/latin.ttf"));
  }
  // The names come in list order, which the check for the last lookup relies on.
  static QStringList Names(TOpenTypeFeatureSet& aSet) {
    QStringList names;
    for (TAbstractFeatureSetLookup* lookup : aSet.Lookups().List()) names << lookup->Name();
    return names;
  }
  // The document the working copies are made for; as a member it outlives the sets that a test
  // creates on its stack.
  TFontContainer Font;
};

// Two runs on the same copy: the first fills it, the second shows what happens to lookups that are
// already there.
TEST_F(FeatureGeneration, TheRunFillsTheWorkingCopyAndUntickedLigaturesTakeTheirLookupAway) {
  // Has to hold before the run, otherwise the same check afterwards would say nothing about
  // whether the run wrote to the font's set.
  ASSERT_TRUE(Font.FeatureSet().IsEmpty());
  TOpenTypeFeatureSet copy(&Font);
  RegisterDefaultLookupClasses(copy);
  // The font is what the generators read and the copy is what they fill.
  GenerateFeatures(&Font, &copy, TFeatureGenerationOptions());
  EXPECT_TRUE(Font.FeatureSet().IsEmpty()) << "the font's own set is left alone";
  const QStringList first = Names(copy);
  for (const char* name : {"latn_liga", "latn_smcp", "latn_c2sc", "aalt_alternates"})
    EXPECT_TRUE(first.contains(QLatin1String(name))) << name << ": " << first.join(' ').toStdString();
  // aalt collects the alternates that other features offer, so its generator has to come after
  // theirs; it is also the last entry of kEveryCall.
  EXPECT_EQ(first.last(), QStringLiteral("aalt_alternates")) << "aalt is made last";

  TFeatureGenerationOptions noLiga;
  noLiga.Liga = false;
  // Runs over the copy that still holds the first run's lookups. The liga lookup goes only because
  // its generator is called with false. The other generators run again and must replace their
  // lookups and not add second ones, since a doubled name would make the lists differ.
  GenerateFeatures(&Font, &copy, noLiga);
  // The frac lookups are rebuilt at the end of the list, so the names are compared sorted.
  QStringList expected = first;
  // The one difference expected between the runs; every other name has to be there as often as
  // before.
  expected.removeAll(QStringLiteral("latn_liga"));
  expected.sort();
  QStringList second = Names(copy);
  second.sort();
  EXPECT_EQ(second, expected);
}

}  // namespace
