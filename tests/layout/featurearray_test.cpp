// The flattened view of a feature set: entries in script, language system
// (default first), feature and lookup order, and the narrowing operations,
// which keep the order of what stays and never touch the set.
#include <gtest/gtest.h>

#include "layout/otlf.featurearray.h"
#include "layout/otlf.lookuptypes.h"
#include "tablerwtestsupport.h"

using namespace qm;
using tablerwtest::TTableDocument;

namespace {

// The fixture gives each test a new set that flattens to seven entries: liga brings one lookup
// under one language system, and kern brings two lookups under three, so 1 + 2 * 3 = 7.
class FeatureArray : public ::testing::Test {
 protected:
  void SetUp() override {
    single = doc.AddSingleSubst({{1, 2}}, QStringLiteral("single"));
    pair = doc.AddLookup(lookuptype::PairAdjustment, QStringLiteral("pair"));
    mark = doc.AddLookup(lookuptype::MarkToBase, QStringLiteral("mark"));
    liga = doc.AddFeature("latn", "DFLT", "liga", {single});
    kern = doc.AddFeature("latn", "TRK ", "kern", {pair, mark});
    // The same feature under a second language system of another script.
    doc.Set().Scripts().ForceByEnum(ScriptTag("grek"))->ForceLanguage(DefaultLanguageTag)->Features().Add(kern);
    // A default language system added after another one still comes first.
    doc.Set().Scripts().ForceByEnum(ScriptTag("latn"))->DefaultLanguage()->Features().Add(kern);
  }

  // "script/language/feature/lookup" per entry.
  static std::vector<std::string> Lines(const TOpenTypeFeatureArray& aArray) {
    std::vector<std::string> lines;
    for (const TOpenTypeFeatureArrayEntry& e : aArray.Entries()) {
      // The default language system is written in lower case as "dflt". Trimming takes the padding
      // off a tag such as "TRK ", so the expected lines carry no blanks.
      const QString language = e.Language->IsDefault() ? QStringLiteral("dflt") : e.Language->Tag().ToWideString();
      lines.push_back((e.Script->Tag().ToString() + QLatin1Char('/') + language.trimmed() + QLatin1Char('/') +
                       e.Feature->Tag().ToWideString() + QLatin1Char('/') + e.Lookup->Name())
                          .toStdString());
    }
    return lines;
  }

  TTableDocument doc;
  TAbstractFeatureSetLookup* single = nullptr;
  TAbstractFeatureSetLookup* pair = nullptr;
  TAbstractFeatureSetLookup* mark = nullptr;
  TOpenTypeFeature* liga = nullptr;
  TOpenTypeFeature* kern = nullptr;
};

// A lookup reached along several paths gets one entry per path. That is why pair and mark stand
// three times each, once for each language system that refers to kern.
TEST_F(FeatureArray, OneEntryPerReferenceInSetOrder) {
  TOpenTypeFeatureArray array(&doc.Set());
  EXPECT_EQ(Lines(array), (std::vector<std::string>{"latn/dflt/liga/single", "latn/dflt/kern/pair",
                                                    "latn/dflt/kern/mark", "latn/TRK/kern/pair", "latn/TRK/kern/mark",
                                                    "grek/dflt/kern/pair", "grek/dflt/kern/mark"}));
  EXPECT_TRUE(array.LookupExists(mark));
  EXPECT_FALSE(array.LookupExists(nullptr));
}

TEST_F(FeatureArray, NarrowingKeepsTheOrderAndLeavesTheSetAlone) {
  struct Case {
    const char* what;
    std::function<void(TOpenTypeFeatureArray&)> narrow;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"duplicates", [](TOpenTypeFeatureArray& a) { a.RemoveDuplicateLookups(); },
       {"latn/dflt/liga/single", "latn/dflt/kern/pair", "latn/dflt/kern/mark"}},
      {"only kern", [](TOpenTypeFeatureArray& a) { a.RemoveAllFeaturesExcept(FeatureTag("kern")); },
       {"latn/dflt/kern/pair", "latn/dflt/kern/mark", "latn/TRK/kern/pair", "latn/TRK/kern/mark",
        "grek/dflt/kern/pair", "grek/dflt/kern/mark"}},
      {"GPOS pair only: GSUB stays",
       [](TOpenTypeFeatureArray& a) {
         // Filtering GPOS by type leaves the GSUB entry and three entries for pair. Removing
         // duplicates then keeps the first of the three, the one under latn/dflt.
         a.RemoveAllGPOSLookupsExcept(lookuptype::PairAdjustment);
         a.RemoveDuplicateLookups();
       },
       {"latn/dflt/liga/single", "latn/dflt/kern/pair"}},
      {"no GSUB, pairs only",
       [](TOpenTypeFeatureArray& a) {
         // With GSUB removed as a whole, the liga entry goes too, which separates this case from
         // the one above.
         a.RemoveGSUB();
         a.RemoveAllGPOSLookupsExcept(lookuptype::PairAdjustment);
         a.RemoveDuplicateLookups();
       },
       {"latn/dflt/kern/pair"}},
      {"no GPOS", [](TOpenTypeFeatureArray& a) { a.RemoveGPOS(); }, {"latn/dflt/liga/single"}},
      {"a GPOS type out",
       [](TOpenTypeFeatureArray& a) {
         // Taking out mark leaves four entries, single and three times pair. The GSUB call below
         // names a type that here belongs to a GPOS lookup, so pair must survive it.
         a.RemoveGPOSLookupType(lookuptype::MarkToBase);
         a.RemoveGSUBLookupType(lookuptype::PairAdjustment);  // no GSUB lookup has it
         a.RemoveDuplicateLookups();
       },
       {"latn/dflt/liga/single", "latn/dflt/kern/pair"}},
      {"a GSUB type out: GPOS stays",
       [](TOpenTypeFeatureArray& a) {
         // The one GSUB lookup is a single substitution and not a ligature, so it goes. The six
         // GPOS entries stay and shrink to two without their duplicates.
         a.RemoveAllGSUBLookupsExcept(lookuptype::Ligature);
         a.RemoveDuplicateLookups();
       },
       {"latn/dflt/kern/pair", "latn/dflt/kern/mark"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts from a new array over the same set, so a case that changed the set would
    // show in the cases after it.
    TOpenTypeFeatureArray array(&doc.Set());
    c.narrow(array);
    EXPECT_EQ(Lines(array), c.expected);
    // Update reads the unchanged set again.
    array.Update();
    // Update drops the narrowing and builds all seven entries again, whichever case ran before.
    EXPECT_EQ(array.Count(), 7);
  }
  // The set's own lists are counted after all cases: kern still refers to two lookups and the set
  // still holds three.
  EXPECT_EQ(kern->Lookups().Count(), 2);
  EXPECT_EQ(doc.Set().Lookups().Count(), 3);
}

}  // namespace
