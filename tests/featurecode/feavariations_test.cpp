// Condition sets, variation blocks and locations of feature files, and the
// values they place per master: value records, anchors, metrics and carets.
// A location the font has no master at adds one only through the change list.
#include <gtest/gtest.h>

#include <algorithm>

#include "feafixture.h"
#include "featurecode/otlf/otlf.documentchanges.h"
#include "layout/featureset.lists.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "layout/featureset.variations.h"
#include "layout/otlf.gpos.single.h"
#include "layout/otlf.gsub.simplebase.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "variations/variations.axes.h"

using namespace qm;
using namespace qmtest;

namespace {

// A weight axis 400..900 with the default at 400 and a Bold master at 900.
struct TWeightFont : TFeaFont {
  // Points into the font's master list, which owns the master, so it is good only as long as Font
  // is.
  TFontMaster* Bold = nullptr;
  // Builds the axis and both masters inside one update. The default lies at the minimum, so the
  // axis only reaches upward from it: 400 is 0 in normalized units, 650 is 0.5 and 900 is 1.
  TWeightFont() {
    Font.BeginUpdate();
    TVariationAxis* wght = Font.AddVariationAxis(-1, false);
    wght->InitByTag(TTag("wght"));
    // The range is set after InitByTag, so these numbers stand whatever the tag's own setup puts
    // there.
    wght->minValue = 400;
    wght->defaultValue = 400;
    wght->maxValue = 900;
    // The coordinates are copied out, changed at index 0, the weight axis, and set back as a
    // whole.
    TVarCoordinates regular;
    regular.Assign(Default()->Coordinates());
    regular.SetItems(0, 400);
    Default()->SetCoordinates(regular);
    // Added after the default master, so a master that a test adds later is found at index 2.
    Bold = Font.FontMasters().AddMaster();
    TVarCoordinates coordinates;
    coordinates.Assign(Bold->Coordinates());
    coordinates.SetItems(0, 900);
    Bold->SetCoordinates(coordinates);
    Bold->SetName(QStringLiteral("Bold"));
    Font.EndUpdate();
  }
  TFontMaster* Default() { return Font.FontMasters().DefaultMaster(); }
};

// What one compile leaves behind. The document changes are handed over and not applied, so a test
// can look at the font before and after applying them.
struct TChangedRun {
  TCompileStatus Status = TCompileStatus::csInit;
  // Each message ends with a newline, which lets a test look for a message up to its very end.
  std::string Messages;
  // Stays null after a syntax check, which builds no set.
  std::unique_ptr<TOpenTypeFeatureSet> Set;
  TDocumentChangeList Changes;
};

// Compiles against the given font and gathers status, messages, set and changes. The font's
// masters and metrics are left as they are; writing to them is up to the caller, through Changes.
TChangedRun CompileVariations(TFontContainer& aFont, const QString& aSource, bool aSyntaxCheck = false) {
  TChangedRun run;
  TOpenTypeCompiler compiler(&aFont.FeatureSet());
  // With a font attached, the values in table blocks are taken up as changes. The test for ignored
  // table values compiles without this call for that reason.
  compiler.SetFontContainer(&aFont);
  // Set before the compile so that no message is missed. The callback writes into the local run,
  // which is fine because the compiler does not outlive this function.
  compiler.Output().SetOnMessage([&](TCompilerMessageLevel aLevel, const QString& aText, int32_t aLine, int32_t aCol) {
    run.Messages += FormatCompilerMessage(aLevel, aText, aLine, aCol).toStdString() + "\n";
  });
  if (aSyntaxCheck)
    compiler.SyntaxCheckFeatureSet(TOpenTypeCompilerType::dcFEA, aSource);
  else
    compiler.CompileFeatureSet(TOpenTypeCompilerType::dcFEA, aSource, run.Set);
  run.Status = compiler.Status();
  // Taken once the compile is over, when the list is complete.
  run.Changes = compiler.TakeDocumentChanges();
  return run;
}

// Gives the per-master values of the first item in the first subtable of the first single
// positioning lookup, or null when the set has no such lookup. The lookup is expected to have a
// subtable and an item. The result belongs to the set and must not be used after it is gone.
TGPOSValueLayers* FirstSingleLayers(const TOpenTypeFeatureSet& aSet) {
  for (TAbstractFeatureSetLookup* lookup : aSet.Lookups())
    if (auto* single = dynamic_cast<TGPOSSingleLookup*>(lookup)) {
      auto* sub = static_cast<TGPOSSingleLookupSub*>(single->SubTables().Items(0));
      return &sub->Items().Items(0)->Layers();
    }
  return nullptr;
}

// Writes a master's value as x placement, y placement, x advance and y advance, so a kerning value
// of -80 reads "0 0 -80 0". "none" means that the master has no layer of its own, which differs
// from a layer of zeros, "0 0 0 0".
std::string ValueText(const TGPOSValueLayers& aLayers, const TFontMaster* aMaster) {
  const auto* layer = aLayers.FindByLayer(aMaster);
  if (!layer) return "none";
  const TOTGPOSValue& v = layer->Value();
  return std::to_string(v.XPlacement) + " " + std::to_string(v.YPlacement) + " " + std::to_string(v.XAdvance) + " " +
         std::to_string(v.YAdvance);
}

// The single substitutions of a feature's lookups, "a>b c>d".
std::string Substitutions(const TOpenTypeFeature* aFeature) {
  // Goes through the lookups in the order the feature holds them, so the text also shows which
  // lookup comes first. Subtables of other kinds are passed over, and a feature without lookups
  // gives an empty text.
  std::string text;
  for (TAbstractFeatureSetLookup* lookup : aFeature->Lookups().List())
    for (TAbstractFeatureSetLookupSub* sub : lookup->SubTables().List())
      if (auto* simple = dynamic_cast<TAbstractGSUBSimpleLookupSub*>(sub))
        for (int32_t i = 0; i < simple->Items().Count(); ++i) {
          const TGSUBSimpleItem* item = simple->Items().Items(i);
          if (!text.empty()) text += ' ';
          // Only the first glyph of either side is written, which is enough for the one-to-one
          // rules used in these tests.
          text += item->Input().FirstGlyph()->Name().toStdString();
          text += '>';
          text += item->Output().FirstGlyph()->Name().toStdString();
        }
  return text;
}

}  // namespace

TEST(FeaVariations, MessagesAtTheirPlaces) {
  using S = TCompileStatus;
  const struct {
    const char* Source;
    S Status;
    // The expected message without its newline. A compile may report other messages beside it.
    const char* Line;
  } cases[] = {
      {"conditionset heavy { wght 600 1000; } heavy;", S::csSucceeded,
       "[Warning] (1: 31): Value (1000.00) out of bounds (400.00..900.00)"},
      {"conditionset heavy { wdth 60 100; } heavy;", S::csSucceeded, "[Warning] (1: 22): Axis wdth not found"},
      {"conditionset A { } A;", S::csSucceeded, "[Warning] (1: 1): Condition set \"A\" is empty"},
      {"conditionset 1x { wght 400 500; } 1x;", S::csSucceeded, "[Warning] (1: 14): \"1x\" is not a valid label"},
      {"conditionset A { wght 400 500; } A;\nconditionset A { wght 400 500; } A;", S::csFailed,
       "[Error] (2: 14): Syntax error: Duplicate declaration of condition set \"A\""},
      {"conditionset A { wght 400 500; } B;", S::csFailed, "[Error] (1: 34): Syntax error: label mismatch \"A\" \"B\""},
      {"conditionset A { wght 400 500 } A;", S::csFailed, "[Error] (1: 31): Syntax error: \";\" expected but \"}\" found"},
      {"variation rvrn NOPE { sub a by b; } rvrn;", S::csFailed,
       "[Error] (1: 16): Syntax error: Condition set \"NOPE\" not defined"},
      {"conditionset A { wght 400 500; } A;\nvariation rvrn A { sub a by b; } rvrm;", S::csSucceeded,
       "[Hint] (2: 34): Feature tag mismatch \"rvrn\" vs \"rvrm\""},
      {"conditionset A { wght 400 500; } A;\nvariation zzzz A { sub a by b; } zzzz;", S::csSucceeded,
       "[Warning] (2: 11): \"zzzz\" is not a known feature tag"},
      {"conditionset A { wght 400 500; } A;\nvariation abcdef A { sub a by b; } abcdef;", S::csFailed,
       "[Error] (2: 11): Syntax error: \"abcdef\" is not a valid <feature tag> identifier"},
      {"locationDef wght=400x @reg;", S::csFailed, "[Error] (1: 18): Syntax error: \"unit suffix\" expected"},
      {"locationDef wght=400u+- @reg;", S::csFailed, "[Error] (1: 23): Syntax error: Unexpected \"-\""},
      {"locationDef wdth=100 @reg;", S::csSucceeded, "[Warning] (1: 13): Axis wdth not found"},
      {"feature kern { pos a (10 @bold:20); } kern;", S::csFailed,
       "[Error] (1: 27): Syntax error: Location \"bold\" not found"},
      {"feature kern { pos a (10 20); } kern;", S::csFailed,
       "[Error] (1: 26): Syntax error: \"Can not set value for default instance twice\" expected but \"20\" found"},
      {"table OS/2 { TypoAscender (700 750); } OS/2;", S::csFailed,
       "[Error] (1: 14): Syntax error: \"Can not set value for default instance twice\" expected but \"TypoAscender\" "
       "found"},
      {"table OS/2 { TypoAscender (700 wght=900u:$x); } OS/2;", S::csSucceeded,
       "[Warning] (1: 42): Ignore unoffical fea code \"$x\""},
      {"table OS/2 { TypoAscender (700 wght=900:70000); } OS/2;", S::csFailed,
       "[Error] (1: 41): Syntax error: Value out of bounds (-32768..65535)"},
      {"feature kern { pos a (wght=900 10); } kern;", S::csFailed, "[Error] (1: 32): Syntax error: \":\" expected but \"10\" found"},
      // A master off the axis would be clamped to another location.
      {"feature kern { pos a (wght=400:10 wght=2000:20); } kern;", S::csFailed,
       "[Error] (1: 35): Syntax error: Axis wght value (2000.00) out of bounds (400.00..900.00)"},
      {"feature kern { pos a <0 0 (0 wght=300:5) 0>; } kern;", S::csFailed,
       "[Error] (1: 30): Syntax error: Axis wght value (300.00) out of bounds (400.00..900.00)"},
      {"locationDef wght=950 @heavy;\nfeature mark { pos base a <anchor 10 (@heavy:20 30)> mark @M; } mark;",
       S::csFailed, "[Error] (2: 39): Syntax error: Axis wght value (950.00) out of bounds (400.00..900.00)"},
  };
  for (const auto& c : cases) {
    // Each source gets a font of its own, so no case sees what another one left.
    TWeightFont f;
    const TChangedRun run = CompileVariations(f.Font, QString::fromLatin1(c.Source));
    EXPECT_EQ(run.Status, c.Status) << c.Source << "\n" << run.Messages;
    // The newline is added so that the message has to end where the expected text does; a longer
    // message that merely begins the same way does not match.
    EXPECT_NE(run.Messages.find(std::string(c.Line) + "\n"), std::string::npos) << c.Source << "\n" << run.Messages;
  }
}

// One feature variation with the set's conditions in user coordinates; every
// rvrn feature of the language systems is replaced by one new feature that
// holds their lookups and the block's lookups made before any script
// statement.
TEST(FeaVariations, VariationReplacesEveryFeatureOfItsTag) {
  // Three language systems, one plain rvrn feature and one variation block with a rule before and
  // a rule after its script statement.
  TWeightFont f;
  const TChangedRun run = CompileVariations(f.Font, QStringLiteral("languagesystem DFLT dflt;\nlanguagesystem latn dflt;\n"
                                                         "languagesystem latn TRK;\n"
                                                         "feature rvrn { sub a by b; } rvrn;\n"
                                                         "conditionset heavy { wght 600 900; } heavy;\n"
                                                         "variation rvrn heavy { sub c by d; script latn; "
                                                         "sub e by f; } rvrn;\n"));
  ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << run.Messages;
  TOpenTypeFeatureVariationList& variations = run.Set->Variations();
  ASSERT_EQ(variations.Count(), 1);
  const TOpenTypeFeatureVariation* variation = variations.Items(0);
  ASSERT_EQ(variation->Conditions().Count(), 1);
  const TVarCondition* condition = variation->Conditions().Items(0);
  EXPECT_EQ(condition->Axis->AxisTag, TTag("wght"));
  // The limits are kept as written in the source. In normalized units they would read 0.4 and 1.
  EXPECT_DOUBLE_EQ(condition->MinValue, 600);
  EXPECT_DOUBLE_EQ(condition->MaxValue, 900);

  // The distinct rvrn features in the order the language systems are walked. Language systems may
  // share a feature, so each is noted once; the order counts, because the substitutions are
  // compared by index.
  std::vector<TOpenTypeFeature*> rvrn;
  for (TOpenTypeFeatureScript* script : run.Set->Scripts().List())
    script->ForEachLanguage([&](TOpenTypeFeatureLanguage* aLanguage) {
      for (TOpenTypeFeature* feature : aLanguage->Features().List())
        if (feature->Tag() == FeatureTag("rvrn") && std::find(rvrn.begin(), rvrn.end(), feature) == rvrn.end())
          rvrn.push_back(feature);
    });
  // Without any feature found, the loop below would check nothing and there would be no first
  // substitution to read.
  ASSERT_FALSE(rvrn.empty());
  const TVarFeatureSubstitutions& substitutions = variation->Substitutions();
  ASSERT_EQ(substitutions.Count(), int32_t(rvrn.size()));
  // The first substitution exists, as the count equals that of a list just shown not to be empty.
  const TOpenTypeFeature* replacing = substitutions.Items(0)->FeatureTo;
  for (int32_t i = 0; i < substitutions.Count(); ++i) {
    // One substitution for each distinct feature, all leading to the same replacing feature. The
    // replaced features keep their own lookup, so outside 600 to 900 the text still gets a>b
    // alone.
    EXPECT_EQ(substitutions.Items(i)->FeatureFrom, rvrn[size_t(i)]);
    EXPECT_EQ(substitutions.Items(i)->FeatureTo, replacing);
    EXPECT_EQ(Substitutions(rvrn[size_t(i)]), "a>b");
  }
  EXPECT_EQ(replacing->Tag(), FeatureTag("rvrn"));
  // The replacing feature is reached through the variation only; listed under a language system,
  // it would apply at every weight.
  EXPECT_EQ(std::find(rvrn.begin(), rvrn.end(), replacing), rvrn.end()) << "no language system lists it";
  // Its own lookups first, as feaLib builds it; the lookup under the script
  // statement is not attached.
  EXPECT_EQ(Substitutions(replacing), "a>b c>d");
}

// A tag no language system lists gets an empty feature under every language
// system, which the variation then replaces.
TEST(FeaVariations, VariationOfAnUnlistedTagMakesTheFeature) {
  // No feature block for rlig exists, so there is nothing to replace until the compile makes a
  // feature for it.
  TWeightFont f;
  const TChangedRun run = CompileVariations(f.Font, QStringLiteral("languagesystem DFLT dflt;\nlanguagesystem latn dflt;\n"
                                                         "conditionset heavy { wght 600 900; } heavy;\n"
                                                         "variation rlig heavy { sub a by b; } rlig;\n"));
  ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << run.Messages;
  ASSERT_EQ(run.Set->Variations().Count(), 1);
  const TVarFeatureSubstitutions& substitutions = run.Set->Variations().Items(0)->Substitutions();
  ASSERT_EQ(substitutions.Count(), 1);
  const TOpenTypeFeature* made = substitutions.Items(0)->FeatureFrom;
  // Empty, so rlig does nothing outside the condition's range; the rule is in the replacing
  // feature alone.
  EXPECT_EQ(made->Lookups().Count(), 0);
  // Counts the language systems visited, so that the check inside the walk cannot pass by never
  // running: DFLT and latn, with dflt each, make 2.
  int32_t languages = 0;
  for (TOpenTypeFeatureScript* script : run.Set->Scripts().List())
    script->ForEachLanguage([&](TOpenTypeFeatureLanguage* aLanguage) {
      ++languages;
      // The same feature object is expected under both, which fits the single substitution above.
      // The cast is only for the parameter type of Contains; nothing is changed.
      EXPECT_TRUE(aLanguage->Features().Contains(const_cast<TOpenTypeFeature*>(made)));
    });
  EXPECT_EQ(languages, 2);
  EXPECT_EQ(Substitutions(substitutions.Items(0)->FeatureTo), "a>b");
}

// Every value record form: the value per master, each location form finding
// the Bold master; a component given per master leaves that master's other
// components at the default's values.
TEST(FeaVariations, ValueRecordsPerMaster) {
  // A number alone is an advance, so -80 reads "0 0 -80 0". The locations wght=900, 900u, 900d, 1n
  // and @heavy all lead to the Bold master, and the order of located and plain numbers is free. In
  // the row with -20 and -30 the later plain number stands for the default. Where only the y
  // placement is located, as with wght=900:-5, Bold takes the remaining -10 and -80 from the
  // default.
  const struct {
    const char* Source;
    const char* Default;
    const char* Bold;
  } cases[] = {
      {"pos a (-80 wght=900:-120);", "0 0 -80 0", "0 0 -120 0"},
      {"pos a (-80 wght=900u:-120);", "0 0 -80 0", "0 0 -120 0"},
      {"pos a (-80 wght=900d:-120);", "0 0 -80 0", "0 0 -120 0"},
      {"pos a (-80 wght=1n:-120);", "0 0 -80 0", "0 0 -120 0"},
      {"pos a (wght=900:-120 -80);", "0 0 -80 0", "0 0 -120 0"},
      {"pos a (<1 2 3 4> wght=900:<5 6 7 8>);", "1 2 3 4", "5 6 7 8"},
      {"pos a <-10 (wght=400:-20 wght=900:-5) -80 0>;", "-10 -20 -80 0", "-10 -5 -80 0"},
      {"pos a <-10 (-20 wght=900:-5 -30) -80 0>;", "-10 -30 -80 0", "-10 -5 -80 0"},
      {"pos a (-80 @heavy:-120);", "0 0 -80 0", "0 0 -120 0"},
      {"valueRecordDef (-80 @heavy:-120) K;\npos a <K>;", "0 0 -80 0", "0 0 -120 0"},
  };
  for (const auto& c : cases) {
    TWeightFont f;
    // Every source defines @heavy, whether its row uses it or not. The row itself goes inside the
    // kern block, so the valueRecordDef row also defines its record there.
    const QString source = QStringLiteral("locationDef wght=900u @heavy;\nfeature kern {\n") +
                           QString::fromLatin1(c.Source) + QStringLiteral("\n} kern;");
    const TChangedRun run = CompileVariations(f.Font, source);
    ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << c.Source << "\n" << run.Messages;
    // The locations are at 400 or 900, where masters already stand, so there is nothing to add.
    EXPECT_TRUE(run.Changes.IsEmpty()) << c.Source << ": no new master";
    // Points into run.Set, which lives until the end of this pass of the loop.
    TGPOSValueLayers* layers = FirstSingleLayers(*run.Set);
    ASSERT_NE(layers, nullptr) << c.Source;
    EXPECT_EQ(ValueText(*layers, f.Default()), c.Default) << c.Source;
    EXPECT_EQ(ValueText(*layers, f.Bold), c.Bold) << c.Source;
  }
}

// A location between the masters: the compile leaves the masters alone and
// records the new master; applying the changes adds it, and the compiled set
// copied into the document keeps the value there.
TEST(FeaVariations, NewMasterOnlyThroughTheChangeList) {
  // Both rules name 650, where no master stands, and the second also gives a value at 900, where
  // Bold does.
  const QString source =
      QStringLiteral("feature kern { pos a (-80 wght=650:-100); pos b (-10 wght=650:-20 wght=900:-30); } kern;");
  {
    TWeightFont f;
    // A syntax check of the same source succeeds without recording a master, even though the
    // location is new. It has its own font, so the real compile below starts from two masters
    // again.
    const TChangedRun check = CompileVariations(f.Font, source, true);
    EXPECT_EQ(check.Status, TCompileStatus::csSucceeded) << check.Messages;
    EXPECT_TRUE(check.Changes.IsEmpty());
    EXPECT_EQ(f.Font.FontMasters().Count(), 2);
  }
  TWeightFont f;
  TChangedRun run = CompileVariations(f.Font, source);
  ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << run.Messages;
  EXPECT_EQ(f.Font.FontMasters().Count(), 2) << "no master is made while parsing";
  ASSERT_EQ(run.Changes.Count(), 1) << "one master for both values at 650";
  // The first 11 characters are the fixed part, including the space at the end; what follows is
  // left unchecked.
  EXPECT_EQ(run.Changes.Items(0).Description().left(11), QStringLiteral("New master "));
  run.Changes.Apply(f.Font);
  TFontMasters& masters = f.Font.FontMasters();
  ASSERT_EQ(masters.Count(), 3);
  // New masters go to the end of the list, after the default and Bold.
  TFontMaster* middle = masters.Items(2);
  EXPECT_FLOAT_EQ(middle->Coordinates().Items(0), 650);
  // The new master has to get a name that differs from those of the two masters it lies between.
  EXPECT_NE(middle->Name(), f.Default()->Name());
  EXPECT_NE(middle->Name(), f.Bold->Name());
  run.Changes.Apply(f.Font);
  EXPECT_EQ(masters.Count(), 3) << "a change list applied twice adds the master once";

  // Comes after the changes are applied: the set holds values for the master at 650, and that
  // master has to exist in the document when the set is copied in.
  f.Font.BeginUpdate();
  f.Font.FeatureSet().AssignQM14(*run.Set);
  f.Font.EndUpdate();
  // Read from the document's own set this time, so the values checked have gone through the copy.
  // The first item is the rule for a, with -80 at the default and -100 at 650.
  TGPOSValueLayers* layers = FirstSingleLayers(f.Font.FeatureSet());
  ASSERT_NE(layers, nullptr);
  EXPECT_EQ(ValueText(*layers, f.Default()), "0 0 -80 0");
  EXPECT_EQ(ValueText(*layers, middle), "0 0 -100 0");
}

// Plain, per-master and per-master pair anchors; inline and named locations.
TEST(FeaVariations, AnchorsPerMaster) {
  // X and Y belong to the default master, BoldX and BoldY to Bold. A coordinate written without
  // locations counts for both: 150 with 500 at 400 and 540 at 900 gives 150, 500 and 150, 540. In
  // the pair form a location sets both coordinates together, so <30 40> at @heavy gives Bold 30,
  // 40.
  const struct {
    const char* Anchor;
    int16_t X, Y, BoldX, BoldY;
  } cases[] = {
      {"<anchor 150 (wght=400:500 wght=900:540)>", 150, 500, 150, 540},
      {"<anchor (@heavy:170 wght=400:150) 500>", 150, 500, 170, 500},
      {"<anchor (<10 20> @heavy:<30 40>)>", 10, 20, 30, 40},
      {"<anchor (wght=400:12 @heavy:14) (wght=400:22 @heavy:24)>", 12, 22, 14, 24},
      // The default master's number without location, as the writer puts it.
      {"<anchor 150 (500 @heavy:540)>", 150, 500, 150, 540},
      {"<anchor (150 @heavy:170) (-500 @heavy:-540)>", 150, -500, 170, -540},
      {"<anchor (@heavy:170 150) 500>", 150, 500, 170, 500},
  };
  for (const auto& c : cases) {
    TWeightFont f;
    // The anchor under test is the mark's own, placed in the markClass statement; the base anchor
    // stays at 0 0 and is not checked.
    const QString source = QStringLiteral("locationDef wght=900u @heavy;\nmarkClass acutecomb %1 @TOP;\n"
                                          "feature mark { pos base a <anchor 0 0> mark @TOP; } mark;")
                               .arg(QString::fromLatin1(c.Anchor));
    const TChangedRun run = CompileVariations(f.Font, source);
    ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << c.Anchor << "\n" << run.Messages;
    // Anchor classes are found by their name without the @ sign.
    TAnchorClass* top = run.Set->AnchorClasses().FindClass(QStringLiteral("TOP"));
    ASSERT_NE(top, nullptr);
    // The last argument is true for the anchor a mark carries itself; the caret lookup in the
    // metrics test passes false.
    TVarAnchorSet* set = run.Set->Anchors().FindAnchorSet(f.G("acutecomb"), top, true);
    ASSERT_NE(set, nullptr) << c.Anchor;
    const auto* regular = set->AnchorsLayers().FindByLayer(f.Default());
    const auto* bold = set->AnchorsLayers().FindByLayer(f.Bold);
    // A master without anchors of its own has no layer, so both are checked before they are read.
    ASSERT_TRUE(regular && bold) << c.Anchor;
    EXPECT_EQ(regular->Anchors().Item(0)->XCoord, c.X) << c.Anchor;
    EXPECT_EQ(regular->Anchors().Item(0)->YCoord, c.Y) << c.Anchor;
    EXPECT_EQ(bold->Anchors().Item(0)->XCoord, c.BoldX) << c.Anchor;
    EXPECT_EQ(bold->Anchors().Item(0)->YCoord, c.BoldY) << c.Anchor;
  }
}

// Located metric values reach their masters when the changes are applied,
// including a master the compile adds; carets vary per master.
TEST(FeaVariations, LocatedMetricsAndCarets) {
  // Combines a location at an existing master, one at 650 that needs a new master, and a value
  // without location, so that all three go through one change list.
  TWeightFont f;
  TChangedRun run = CompileVariations(f.Font, QStringLiteral("locationDef wght=900u @heavy;\n"
                                                   "table OS/2 { TypoAscender (700 @heavy:800); "
                                                   "winDescent (200 wght=650:220); XHeight 500; } OS/2;\n"
                                                   "table GDEF { LigatureCaretByPos fi (250 wght=900:300) 400; } GDEF;"));
  ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << run.Messages;
  // The metric still has its starting value although 700 was compiled: table values wait in the
  // change list, like new masters.
  EXPECT_EQ(f.Default()->Metrics().TypoAscender, 0) << "nothing written during the compile";
  run.Changes.Apply(f.Font);
  TFontMasters& masters = f.Font.FontMasters();
  ASSERT_EQ(masters.Count(), 3);
  // Applying the changes has added the master for 650, and its metric value has found it.
  TFontMaster* middle = masters.Items(2);
  EXPECT_EQ(f.Default()->Metrics().TypoAscender, 700);
  EXPECT_EQ(f.Bold->Metrics().TypoAscender, 800);
  // The file gives the descent as a positive number and the font keeps it negative, so 200 becomes
  // -200 and, at 650, 220 becomes -220.
  EXPECT_EQ(f.Default()->Metrics().WinDescent, -200);
  EXPECT_EQ(middle->Metrics().WinDescent, -220);
  // A value without any location goes to all the masters, the newly added one included.
  for (TFontMaster* master : {f.Default(), f.Bold, middle}) EXPECT_EQ(master->Metrics().xHeight, 500);

  // Ligature carets are kept as anchors of a class named "caret", with the position in the x
  // coordinate.
  TAnchorClass* caret = run.Set->AnchorClasses().FindClass(QStringLiteral("caret"));
  ASSERT_NE(caret, nullptr);
  TVarAnchorSet* set = run.Set->Anchors().FindAnchorSet(f.G("fi"), caret, false);
  ASSERT_NE(set, nullptr);
  const auto* regular = set->AnchorsLayers().FindByLayer(f.Default());
  const auto* bold = set->AnchorsLayers().FindByLayer(f.Bold);
  ASSERT_TRUE(regular && bold);
  // The anchors follow the order of the statement: item 0 is the caret at 250, which moves to 300
  // in Bold, and item 1 is the one at 400.
  EXPECT_EQ(regular->Anchors().Item(0)->XCoord, 250);
  EXPECT_EQ(bold->Anchors().Item(0)->XCoord, 300);
  EXPECT_EQ(regular->Anchors().Item(1)->XCoord, 400);
}

// Without a font attached, table values are ignored: a location in them
// makes no master either.
TEST(FeaVariations, IgnoredTableValuesMakeNoMaster) {
  TWeightFont f;
  // Set up by hand because CompileVariations attaches the font, and here the compiler has to run
  // without one.
  TOpenTypeCompiler compiler(&f.Font.FeatureSet());
  std::unique_ptr<TOpenTypeFeatureSet> result;
  compiler.CompileFeatureSet(TOpenTypeCompilerType::dcFEA,
                             QStringLiteral("table OS/2 { TypoAscender (700 wght=650:720); } OS/2;\n"
                                            "feature kern { pos a (10 wght=650:20); } kern;"),
                             result);
  ASSERT_EQ(compiler.Status(), TCompileStatus::csSucceeded);
  const TDocumentChangeList changes = compiler.TakeDocumentChanges();
  // The table's 700 and 720 leave no change of their own; the single entry is the master at 650
  // that the kerning value asks for.
  ASSERT_EQ(changes.Count(), 1) << "only the kerning value's master";
  EXPECT_EQ(changes.Items(0).Description().left(11), QStringLiteral("New master "));
}

// A variation block may stand before the feature block of its tag: the
// replacing feature still keeps that feature's lookups.
TEST(FeaVariations, VariationBeforeItsFeature) {
  // When the variation block is read, the rule a>b has not been seen yet, so the replacing feature
  // cannot be complete before the rvrn block further down has been read as well.
  TWeightFont f;
  const TChangedRun run = CompileVariations(f.Font, QStringLiteral("languagesystem latn dflt;\n"
                                                         "conditionset heavy { wght 600 900; } heavy;\n"
                                                         "variation rvrn heavy { sub c by d; } rvrn;\n"
                                                         "feature rvrn { sub a by b; } rvrn;\n"));
  ASSERT_EQ(run.Status, TCompileStatus::csSucceeded) << run.Messages;
  // The variation block and the feature block share the tag rvrn, and that must not be reported as
  // a repeated feature.
  EXPECT_EQ(run.Messages.find("same feature tag"), std::string::npos) << run.Messages;
  ASSERT_EQ(run.Set->Variations().Count(), 1);
  const TVarFeatureSubstitutions& substitutions = run.Set->Variations().Items(0)->Substitutions();
  // Only one language system is declared, so there is one rvrn feature to replace.
  ASSERT_EQ(substitutions.Count(), 1);
  EXPECT_EQ(Substitutions(substitutions.Items(0)->FeatureFrom), "a>b");
  // The feature's own lookup comes first here as well, although the variation's rule stands
  // earlier in the source: the position of the blocks does not change the result.
  EXPECT_EQ(Substitutions(substitutions.Items(0)->FeatureTo), "a>b c>d");
}
