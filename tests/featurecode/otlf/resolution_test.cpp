/*
 * Tests what the parser base does after the grammar has answered: placeholders become real
 * lookups, the lookup list is ordered and named, and the checks report what is undeclared,
 * unreferenced, identical, empty or unreachable. The fixture methods build the state that a
 * grammar would leave, with tokens attached as compiler data, inside a function that Parse runs as
 * the grammar; the resolution and the checks follow within the same ParseFeatureSet call. Tests
 * look at the feature set and the messages after that, and must fetch lookups from the set again,
 * because a placeholder built in the grammar has been replaced.
 */
#include <gtest/gtest.h>

#include "fontdata/fontdata.scripttags.h"
#include "layout/featureset.scripts.h"
#include "layout/otlf.common.chainedcontext.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.gsub.alternate.h"
#include "layout/otlf.gsub.ligature.h"
#include "layout/otlf.gsub.revchaincontext.h"
#include "layout/otlf.gsub.single.h"
#include "otlftestgrammar.h"
#include "variations/variations.masters.h"

using namespace qm;
using namespace qm::otlftest;

namespace {

template <class L>
L* NewLookup(TOpenTypeFeatureSet& aSet) {
  return static_cast<L*>(aSet.AddLookup([](TOpenTypeFeatureSet* s) -> TAbstractFeatureSetLookup* { return new L(s); }));
}

// A feature-set parse whose grammar is a function of the test; tokens "t1"
// .. "t9" stand one per line, so a message's line names its token.
struct TResolveFixture : TFontFixture {
  TBaseCompilerOptions BaseOptions{TBaseCompilerOption::bcoOutputHints};
  TCompilerOutput Output{&BaseOptions};
  TFEATokenList Tokens;
  TTestParser Parser{&Tokens, &Output};
  std::vector<TMessage> Messages;
  TResolveFixture() {
    TFEATokenizer().Tokenize(QStringLiteral("t1\nt2\nt3\nt4\nt5\nt6\nt7\nt8\nt9"), Tokens);
    Output.SetOnMessage([this](TCompilerMessageLevel l, const QString& m, int32_t line, int32_t col) {
      Messages.push_back({l, m, line, col});
    });
  }
  TFEAToken* Token(int aLine) { return aLine > 0 ? Tokens.GetItem(aLine - 1) : nullptr; }
  // Compiler data declared at one line and referenced at another (0: none).
  template <class O>
  O* Mark(O* aObject, int aDecl, int aRef) {
    // Attached even when both tokens are null, since GetCompilerData raises on an object without
    // data. A second Mark on the same object would raise too, so an object is marked once, and the
    // reference token goes in through the data.
    auto* data = Parser.SetCompilerData(aObject, Token(aDecl));
    data->SetRefToken(Token(aRef));
    return aObject;
  }
  // The defaults of 1 and 1 make an object both declared and referenced, so a test that passes
  // nothing gets no message about that; tests pass 0 for the token whose absence they want
  // reported.
  template <class L>
  L* Lookup(const char* aName, int aDecl = 1, int aRef = 1) {
    L* lookup = NewLookup<L>(Set);
    lookup->SetName(QString::fromLatin1(aName));
    return Mark(lookup, aDecl, aRef);
  }
  TCompilerLookup* Placeholder(const char* aName, TCompilerLookupType aType, int aDecl = 1, int aRef = 1) {
    auto* lookup = Lookup<TCompilerLookup>(aName, aDecl, aRef);
    lookup->SetCompilerLookupType(aType);
    return lookup;
  }
  // Adds to the last subtable, so a test that calls AddSubTable between two entries spreads them
  // over two subtables. The first one is made on demand. aAlternate sets the one thing that tells
  // an alternate a from b c apart from a multiple substitution with the same glyphs.
  TGSUBSimpleItem* Entry(TAbstractFeatureSetLookup* aLookup, std::initializer_list<const char*> aIn,
                         std::initializer_list<const char*> aOut, bool aAlternate = false) {
    if (aLookup->SubTables().Count() == 0) aLookup->AddSubTable();
    auto* item = new TGSUBSimpleItem(&Set);
    for (const char* g : aIn) item->Input().Add(Single(g));
    for (const char* g : aOut) item->Output().Add(Single(g));
    if (aAlternate) {
      auto flags = item->Flags();
      flags.Include(TGSUBSimpleItemFlag::sifMarkedAsAlternate);
      item->SetFlags(flags);
    };
    static_cast<TAbstractGSUBSimpleLookupSub*>(aLookup->SubTables().Items(aLookup->SubTables().Count() - 1))
        ->Items()
        .Add(item);
    return item;
  }
  // A rule built here has the input a and makes its calls in the given order, with 0 passed for
  // each. Rules go into the first subtable, unlike entries, which go into the last.
  TContextRule* Rule(TAbstractContextBaseLookup* aLookup, std::initializer_list<TAbstractFeatureSetLookup*> aCalls,
                     int aRef = 0) {
    if (aLookup->SubTables().Count() == 0) aLookup->AddSubTable();
    auto* rule = new TContextRule(&Set);
    rule->Input().Add(Single("a"));
    for (TAbstractFeatureSetLookup* call : aCalls) rule->SubstTables().Add(call, 0);
    // Without aRef the rule gets no compiler data, so a test that expects an error at the rule has
    // to pass a line.
    if (aRef) Mark(rule, 0, aRef);
    aLookup->Sub(0)->Rules().Add(rule);
    return rule;
  }
  TOpenTypeFeature* Feature(const char* aTag, const char* aName, int aDecl = 1, int aRef = 1) {
    TOpenTypeFeature* feature = Set.AddFeature(FeatureTag(aTag));
    feature->SetName(QString::fromLatin1(aName));
    return Mark(feature, aDecl, aRef);
  }
  // Runs the parse; false when it raised a parser error.
  bool Parse(const std::function<void()>& aGrammar) {
    // The closure holds aGrammar by reference and is good for the call below; a further parse has
    // to set a new one. It always answers true, so a false result comes from the parser and not
    // from the test's function.
    Parser.Grammar = [&](TTestParser&) {
      aGrammar();
      return true;
    };
    try {
      // EInternalParserError is not caught by the handler below and reaches the test, so an
      // internal error never looks like an ordinary parse error.
      return Parser.ParseFeatureSet(&Tokens, &Set);
    } catch (const EParserException&) {
      return false;
    }
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const auto& m : Messages) lines.push_back(m.Line1());
    return lines;
  }
};

}  // namespace

// inner calls nothing and outer calls just inner, so neither shows which table it belongs to. The
// forced pass settles both as GSUB chained contexts, and it must also redirect the call between
// them.
TEST(LookupResolution, ForcedPassMakesUndecidedContextsGSUB) {
  TResolveFixture f;
  ASSERT_TRUE(f.Parse([&] {
    auto* outer = f.Lookup<TCompilerLookupContext>("outer");
    auto* inner = f.Lookup<TCompilerLookupContext>("inner");
    f.Rule(outer, {inner});
    f.Rule(inner, {});
    f.Placeholder("empty", TCompilerLookupType::cltEmpty, 1, 0);
  }));
  ASSERT_EQ(f.Set.Lookups().Count(), 2);
  for (TAbstractFeatureSetLookup* lookup : f.Set.Lookups()) {
    EXPECT_NE(dynamic_cast<TGSUBChainedContextLookup*>(lookup), nullptr) << lookup->Name().toStdString();
    EXPECT_EQ(lookup->GetInternalLookupType(), 15);
  }
  EXPECT_EQ(f.Set.Lookups()[0]->Name(), QStringLiteral("outer"));
  // The outer rule now calls the resolved inner lookup.
  auto* outer = static_cast<TAbstractContextBaseLookup*>(f.Set.Lookups()[0]);
  EXPECT_EQ(outer->Sub(0)->Rules()[0]->SubstTables()[0]->Table, f.Set.Lookups()[1]);
  // The empty placeholder went before the checks: no "Unreferenced lookup".
  EXPECT_EQ(f.Lines(), std::vector<std::string>{});
}

// A context lookup has no table of its own until its calls are known: a pair lookup makes it GPOS,
// a single substitution makes it GSUB, and the reverse flag picks type 17 in place of 15 for the
// same GSUB call.
TEST(LookupResolution, ContextTableFollowsItsCalls) {
  const struct {
    const char* Name;
    bool Gpos, Gsub, Reverse;
    int Type;
  } cases[] = {
      {"calls GPOS", true, false, false, 5},
      {"calls GSUB", false, true, false, 15},
      {"reverse", false, true, true, 17},
  };
  for (const auto& c : cases) {
    TResolveFixture f;
    ASSERT_TRUE(f.Parse([&] {
      auto* context = f.Lookup<TCompilerLookupContext>("ctx");
      context->SetParserIsReverse(c.Reverse);
      std::vector<TAbstractFeatureSetLookup*> calls;
      if (c.Gpos) calls.push_back(f.Lookup<TGPOSPairLookup>("pair"));
      if (c.Gsub) {
        auto* single = f.Lookup<TGSUBSingleLookup>("single");
        f.Entry(single, {"a"}, {"b"});
        calls.push_back(single);
      }
      context->AddSubTable();
      auto* rule = new TContextRule(&f.Set);
      rule->Input().Add(f.Single("a"));
      for (auto* call : calls) rule->SubstTables().Add(call, 0);
      context->Sub(0)->Rules().Add(rule);
    })) << c.Name;
    TAbstractFeatureSetLookup* ctx = f.Set.Lookups().FindByName(QStringLiteral("ctx"));
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->GetInternalLookupType(), c.Type) << c.Name;
    EXPECT_EQ(f.Set.Lookups().IndexOf(ctx), 0) << c.Name;
  }
  TResolveFixture f;
  EXPECT_FALSE(f.Parse([&] {
    auto* context = f.Lookup<TCompilerLookupContext>("mix");
    f.Rule(context, {f.Lookup<TGPOSPairLookup>("pair"), f.Lookup<TGSUBSingleLookup>("single")}, 6);
  }));
  EXPECT_EQ(f.Lines(),
            std::vector<std::string>{"[Error] (6: 1): Syntax error: Cannot mix GPOS and GSUB lookup table references"});
}

// The placeholder is a separate object from the lookup that replaces it, so whatever others know
// about it must move across: name, flags, filter class, subtable names and entries, the compiler
// data, and the pointers held by a feature and a context rule.
TEST(LookupResolution, ReplacementKeepsWhatThePlaceholderHad) {
  TResolveFixture f;
  TGlyphClass* marks = nullptr;
  TOpenTypeFeature* feature = nullptr;
  TContextRule* rule = nullptr;
  TFEAToken* declared = f.Token(4);
  ASSERT_TRUE(f.Parse([&] {
    f.Lookup<TGSUBLigatureLookup>("before");
    auto* placeholder = f.Placeholder("sub1", TCompilerLookupType::cltSimpleGSUB, 4, 5);
    // The subtable exists before the first entry, so both entries land in it and its name can be
    // followed to the new lookup.
    placeholder->AddSubTable(QStringLiteral("first part"));
    f.Entry(placeholder, {"a"}, {"b"});
    f.Entry(placeholder, {"c"}, {"d"});
    marks = new TGlyphClass(&f.Set, TGlyphClassSource::gcsUser);
    marks->SetName(QStringLiteral("marks"));
    marks->AddGlyph(f.G("h"));
    f.Set.GlyphClasses().Add(marks);
    f.Mark(marks, 1, 1);
    placeholder->SetFlags(0x0008);
    placeholder->SetFilterClass(marks);
    feature = f.Feature("liga", "ligaF");
    feature->Lookups().Add(placeholder);
    auto* chain = f.Lookup<TGSUBChainedContextLookup>("chain");
    rule = f.Rule(chain, {placeholder});
  }));
  auto& lookups = f.Set.Lookups();
  ASSERT_EQ(lookups.Count(), 3);
  auto* single = dynamic_cast<TGSUBSingleLookup*>(lookups[1]);
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->Name(), QStringLiteral("sub1"));
  // The 0x0008 set on the placeholder is kept, and 0x0010 has been added to it; the lookup has a
  // filter class, and 0x0010 is the OpenType flag for a mark filtering set.
  EXPECT_EQ(single->Flags(), 0x0018);
  EXPECT_EQ(single->FilterClass(), marks);
  ASSERT_EQ(single->SubTables().Count(), 1);
  EXPECT_EQ(single->SubTables()[0]->Name(), QStringLiteral("first part"));
  EXPECT_EQ(single->ItemCount(), 2);
  ASSERT_EQ(feature->Lookups().Count(), 1);
  EXPECT_EQ(feature->Lookups()[0], single);
  EXPECT_EQ(rule->SubstTables()[0]->Table, single);
  auto* data = f.Parser.GetCompilerData(single);
  EXPECT_EQ(data->DeclToken(), declared);
  EXPECT_EQ(data->RefToken(), f.Token(5));
  // The data now points back at the new lookup; a stale pointer here would lead to the removed
  // placeholder.
  EXPECT_EQ(data->SetObject(), single);
}

// The type is the narrowest GSUB lookup that can hold the entries of all subtables, judged by
// glyph counts. One glyph by one is single; a one by two raises it to multiple and a two by one to
// ligature, and both still take one by one entries. Alternates do not mix with the other kinds
// tried here, and a placeholder without a subtable gets no type at all.
TEST(LookupResolution, PlaceholderKindsByTheirEntries) {
  const struct {
    const char* Name;
    std::function<void(TResolveFixture&, TCompilerLookup*)> Fill;
    int Type;  // 0: "Unknown GSUB lookuptype"
  } cases[] = {
      {"no subtable", [](TResolveFixture&, TCompilerLookup*) {}, 0},
      {"empty subtable", [](auto&, TCompilerLookup* l) { l->AddSubTable(); }, 11},
      {"single", [](TResolveFixture& f, TCompilerLookup* l) { f.Entry(l, {"a"}, {"b"}); }, 11},
      {"single and multiple",
       [](TResolveFixture& f, TCompilerLookup* l) {
         f.Entry(l, {"a"}, {"b"});
         f.Entry(l, {"c"}, {"d", "e"});
       },
       12},
      {"single and ligature",
       [](TResolveFixture& f, TCompilerLookup* l) {
         f.Entry(l, {"c", "d"}, {"e"});
         f.Entry(l, {"a"}, {"b"});
       },
       14},
      {"alternate",
       [](TResolveFixture& f, TCompilerLookup* l) {
         f.Entry(l, {"a"}, {"b", "c"}, true);
       },
       13},
      {"alternate and ligature",
       [](TResolveFixture& f, TCompilerLookup* l) {
         f.Entry(l, {"a"}, {"b", "c"}, true);
         f.Entry(l, {"c", "d"}, {"e"});
       },
       0},
      {"multiple and alternate",
       [](TResolveFixture& f, TCompilerLookup* l) {
         // Both entries replace one glyph by two; the alternate flag alone makes them
         // incompatible.
         f.Entry(l, {"a"}, {"b", "c"});
         f.Entry(l, {"d"}, {"b", "c"}, true);
       },
       0},
      {"across subtables",
       [](TResolveFixture& f, TCompilerLookup* l) {
         // The two subtables alone would suggest different types, 11 and 12, but a lookup has one
         // type for all its subtables.
         f.Entry(l, {"a"}, {"b"});
         l->AddSubTable();
         f.Entry(l, {"c"}, {"d", "e"});
       },
       12},
  };
  for (const auto& c : cases) {
    TResolveFixture f;
    const bool ok = f.Parse([&] { c.Fill(f, f.Placeholder("p", TCompilerLookupType::cltSimpleGSUB, 3, 3)); });
    if (c.Type == 0) {
      EXPECT_FALSE(ok) << c.Name;
      EXPECT_EQ(f.Lines(), std::vector<std::string>{"[Error] (3: 1): Syntax error: Unknown GSUB lookuptype"}) << c.Name;
      continue;
    }
    ASSERT_TRUE(ok) << c.Name;
    EXPECT_EQ(f.Set.Lookups()[0]->GetInternalLookupType(), c.Type) << c.Name;
  }
}

// Names in the order list come first, in that order; nope matches no lookup and is passed over,
// and C and the rest follow in their old order. The three ___TMP_PRSR_ names are replaced by
// generated ones: 1 is free, 2 is taken by singleSubstitution2 apart from its case, so the next
// are 3 and 4.
TEST(LookupResolution, LookupOrderAndGeneratedNames) {
  TResolveFixture f;
  ASSERT_TRUE(f.Parse([&] {
    f.Entry(f.Lookup<TGSUBLigatureLookup>("A"), {"a", "b"}, {"c"});
    f.Entry(f.Lookup<TGSUBLigatureLookup>("B"), {"a", "c"}, {"d"});
    f.Entry(f.Lookup<TGSUBLigatureLookup>("C"), {"a", "d"}, {"e"});
    auto* temp = f.Placeholder("___TMP_PRSR_7", TCompilerLookupType::cltSimpleGSUB, 2, 0);
    f.Entry(temp, {"a"}, {"b"});
    // A generated name skips one taken in any case; the next goes on after it.
    f.Entry(f.Lookup<TGSUBSingleLookup>("singleSubstitution2"), {"a"}, {"c"});
    f.Entry(f.Placeholder("___TMP_PRSR_8", TCompilerLookupType::cltSimpleGSUB), {"a"}, {"d"});
    f.Entry(f.Placeholder("___TMP_PRSR_9", TCompilerLookupType::cltSimpleGSUB), {"a"}, {"e"});
    f.Parser.LookupOrderList() << QStringLiteral("B") << QStringLiteral("nope") << QStringLiteral("A");
  }));
  QStringList names;
  for (auto* lookup : f.Set.Lookups()) names << lookup->Name();
  EXPECT_EQ(names.join(u','), QStringLiteral("B,A,C,SingleSubstitution1,singleSubstitution2,SingleSubstitution3,"
                                             "SingleSubstitution4"));
  // The hint shows the part of the temporary name after its prefix, not the name generated for the
  // lookup.
  EXPECT_EQ(f.Lines(), std::vector<std::string>{"[Hint] (2: 1): Unreferenced lookup \"7\""});
}

// A row builds one situation, and Expected is the complete message list, so an extra message fails
// the row as well. An undeclared object is reported at its reference token and ends the parse with
// an error; an unreferenced one is reported at its declaring token and lets the parse succeed.
TEST(ChecksAfterParsing, EveryCheckAtItsLevelAndToken) {
  const struct {
    const char* Name;
    bool Warning;  // loUnreferencedItemIsWarning
    std::function<void(TResolveFixture&)> Build;
    bool Ok;
    std::vector<std::string> Expected;
  } cases[] = {
      {"undeclared feature",
       false,
       [](TResolveFixture& f) { f.Feature("liga", "ligaF", 0, 2); },
       false,
       {"[Error] (2: 1): Syntax error: Undeclared feature \"ligaF\""}},
      {"unreferenced feature",
       false,
       [](TResolveFixture& f) { f.Feature("liga", "ligaF", 3, 0); },
       true,
       {"[Hint] (3: 1): Unreferenced feature \"ligaF\""}},
      {"unreferenced feature as warning",
       true,
       [](TResolveFixture& f) { f.Feature("liga", "ligaF", 3, 0); },
       true,
       {"[Warning] (3: 1): Unreferenced feature \"ligaF\""}},
      {"undeclared FeatureParam",
       false,
       [](TResolveFixture& f) {
         f.Mark(f.Parser.FeatureParamList().AddFeatureParam(&f.Set, QStringLiteral("P")), 0, 4);
       },
       false,
       {"[Error] (4: 1): Syntax error: Undeclared FeatureParam \"P\""}},
      {"unreferenced FeatureParam",
       false,
       [](TResolveFixture& f) {
         f.Mark(f.Parser.FeatureParamList().AddFeatureParam(&f.Set, QStringLiteral("P")), 4, 0);
       },
       true,
       {"[Hint] (4: 1): Unreferenced FeatureParam \"P\""}},
      {"FeatureParam mismatch",
       false,
       [](TResolveFixture& f) {
         auto* param = f.Mark(f.Parser.FeatureParamList().AddFeatureParam(&f.Set, QStringLiteral("P")), 4, 5);
         param->SetFeatureParamType(TFeatureParamType::fptcvar);
         f.Parser.FeatureFeatureParamDictionary()[f.Feature("ss01", "ss01F")] = param;
       },
       false,
       {"[Error] (5: 1): Syntax error: FeatureParam mismatch \"P\" for feature \"ss01F\""}},
      {"stylistic set on ss21 and liga",
       false,
       [](TResolveFixture& f) {
         auto* param = f.Mark(f.Parser.FeatureParamList().AddFeatureParam(&f.Set, QStringLiteral("P")), 4, 5);
         param->SetFeatureParamType(TFeatureParamType::fptsset);
         // Neither tag lies in the ss01 to ss20 range of stylistic sets, yet both pass without a
         // message.
         f.Parser.FeatureFeatureParamDictionary()[f.Feature("ss21", "ss21F")] = param;
         f.Parser.FeatureFeatureParamDictionary()[f.Feature("liga", "ligaF")] = param;
       },
       true,
       {}},
      {"undeclared lookup",
       false,
       [](TResolveFixture& f) { f.Placeholder("x", TCompilerLookupType::cltReference, 0, 5); },
       false,
       {"[Error] (5: 1): Syntax error: Undeclared lookup \"x\""}},
      {"unreferenced lookup",
       false,
       [](TResolveFixture& f) { f.Entry(f.Lookup<TGSUBSingleLookup>("x", 2, 0), {"a"}, {"b"}); },
       true,
       {"[Hint] (2: 1): Unreferenced lookup \"x\""}},
      {"identical lookups, one hint per group at its second lookup",
       false,
       [](TResolveFixture& f) {
         // A, C and E equal; B and F equal; D like B but for its flags.
         const char* outputs[] = {"b", "c", "b", "c", "b", "c"};
         // Line i declares lookup i, so the line in a hint identifies the lookup: (3: 1) is C, the
         // second of its group. The temporary QByteArray lives to the end of the full expression,
         // long enough for Lookup to turn its text into a QString.
         for (int i = 1; i <= 6; ++i) {
           auto* lookup = f.Lookup<TGSUBSingleLookup>(QByteArray(1, char('A' + i - 1)).constData(), i, 9);
           f.Entry(lookup, {"a"}, {outputs[i - 1]});
           // D has the output of B and F, and the differing flags alone keep it out of their
           // group.
           if (i == 4) lookup->SetFlags(8);
         }
       },
       true,
       {"[Hint] (3: 1): Identical lookups found \"A\", \"C\" and \"E\"",
        "[Hint] (6: 1): Identical lookups found \"B\" and \"F\""}},
      {"a large group of identical lookups names its first four",
       false,
       [](TResolveFixture& f) {
         for (int i = 1; i <= 7; ++i)
           f.Entry(f.Lookup<TGSUBSingleLookup>(QByteArray(1, char('A' + i - 1)).constData(), i, 9), {"a"}, {"b"});
       },
       true,
       {"[Hint] (2: 1): Identical lookups found \"A\", \"B\", \"C\", \"D\" and 3 others"}},
      {"reverse chaining calls a ligature",
       false,
       [](TResolveFixture& f) {
         auto* lig = f.Lookup<TGSUBLigatureLookup>("lig");
         f.Entry(lig, {"a", "b"}, {"c"});
         auto* rev = f.Lookup<TGSUBRevChainingContextLookup>("rev", 3, 3);
         auto* sub = static_cast<TGSUBRevChainingContextLookupSub*>(rev->AddSubTable());
         sub->Rule().Input().Add(f.Single("a"));
         sub->Rule().SubstTables().Add(lig, 0);
       },
       false,
       {"[Error] (3: 1): Syntax error: Reverse Chaining Context may only reference GSUB Single Substitution tables, "
        "but also refs lig"}},
      {"unreferenced class",
       false,
       [](TResolveFixture& f) {
         auto* caps = new TGlyphClass(&f.Set, TGlyphClassSource::gcsUser);
         caps->SetName(QStringLiteral("Caps"));
         caps->AddGlyph(f.G("a"));
         f.Set.GlyphClasses().Add(caps);
         f.Mark(caps, 6, 0);
       },
       true,
       {"[Hint] (6: 1): Unreferenced class \"Caps\""}},
      {"same feature tag in a language system",
       false,
       [](TResolveFixture& f) {
         auto* script = f.Set.AddScript(ScriptTag("latn"));
         auto* language = f.Mark(f.Set.AddLanguage(script, TOpenTypeLanguageTag::FromText("DEU")), 7, 7);
         // The three liga features share a tag and give one warning that lists their names in
         // order; kern is alone with its tag and is not mentioned.
         for (const char* name : {"liga1", "liga2", "liga3"}) language->Features().Add(f.Feature("liga", name));
         language->Features().Add(f.Feature("kern", "kern1"));
         f.Mark(f.Set.AddLanguage(script, DefaultLanguageTag), 0, 8);  // not declared: not checked
       },
       true,
       {"[Warning] (7: 1): Feature with same feature tag \"liga\" found (liga1, liga2, liga3)"}},
  };
  for (const auto& c : cases) {
    TResolveFixture f;
    if (c.Warning) f.Parser.SetOptions({TOTLFCompilerOption::loUnreferencedItemIsWarning});
    EXPECT_EQ(f.Parse([&] { c.Build(f); }), c.Ok) << c.Name;
    EXPECT_EQ(f.Lines(), c.Expected) << c.Name;
  }
}

// A pair lookup stops at the first subtable that handles the pair, and that is what both checks
// are about. An empty pair is reported unless it hides a later pair, as e f in the first subtable
// hides the -10 in the third. A pair is unreachable when an earlier class subtable covers its
// first glyph, whatever its second glyph.
TEST(ChecksAfterParsing, EmptyAndUnreachablePairs) {
  TResolveFixture f;
  TFontMaster* master = f.Font.FontMasters().AddDefault();
  const auto pair = [&](TGPOSPairLookupSub* aSub, TGlyphClass* aFirst, TGlyphClass* aSecond, int aValue, int aDecl) {
    auto* p = new TGPOSPair(&f.Set, aFirst, aSecond);
    // A zero value leaves the layers untouched, which is what makes the pair empty.
    if (aValue) p->LayersFirst().ForceMaster(master)->Value().XAdvance = int16_t(aValue);
    aSub->Items().Add(p);
    f.Mark(p, aDecl, 0);
  };
  ASSERT_TRUE(f.Parse([&] {
    auto* lookup = f.Lookup<TGPOSPairLookup>("kern");
    auto* classes = new TGlyphClass(&f.Set, TGlyphClassSource::gcsUser);
    classes->SetName(QStringLiteral("AB"));
    classes->AddGlyph(f.G("a"));
    classes->AddGlyph(f.G("b"));
    f.Set.GlyphClasses().Add(classes);
    f.Mark(classes, 1, 1);
    auto* glyphs = static_cast<TGPOSPairLookupSub*>(lookup->AddSubTable());
    pair(glyphs, f.Single("c"), f.Single("d"), 0, 2);  // empty, nothing later: reported
    pair(glyphs, f.Single("e"), f.Single("f"), 0, 3);  // empty, masks a later pair: kept quiet
    auto* byClass = static_cast<TGPOSPairLookupSub*>(lookup->AddSubTable());
    pair(byClass, classes, f.Single("g"), -20, 4);
    auto* later = static_cast<TGPOSPairLookupSub*>(lookup->AddSubTable());
    pair(later, f.Single("e"), f.Single("f"), -10, 5);
    pair(later, f.Single("b"), f.Single("h"), -30, 6);  // b is covered by the class subtable
    // c is a first glyph in the first subtable as well, but that one holds single glyph pairs and
    // has no c h, so this pair is still reached.
    pair(later, f.Single("c"), f.Single("h"), -30, 7);
  }));
  EXPECT_EQ(f.Lines(),
            (std::vector<std::string>{"[Warning] (2: 1): Empty pair \"c\", \"d\"",
                                      "[Warning] (6: 1): One or more glyphs unreachable in pair \"b\", \"h\""}));
}

// The context type set during the parse decides the table answers, while the internal type remains
// 0 until the lookup is replaced.
TEST(CompilerLookups, ContextTableAndFeatureKeys) {
  TFontFixture f;
  const struct {
    TLookupContextType Type;
    bool Gpos, Gsub;
  } cases[] = {{TLookupContextType::ctUnknown, false, false},
               {TLookupContextType::ctGPOS, true, false},
               {TLookupContextType::ctGSUB, false, true}};
  for (const auto& c : cases) {
    TCompilerLookupContext context(&f.Set);
    context.SetLookupContextType(c.Type);
    EXPECT_EQ(context.IsGPOS(), c.Gpos);
    EXPECT_EQ(context.IsGSUB(), c.Gsub);
    EXPECT_EQ(context.GetInternalLookupType(), 0);
  }
  // A placeholder counts as GSUB for the context lookups that call it.
  TCompilerLookup placeholder(&f.Set);
  EXPECT_TRUE(placeholder.IsGSUB());
  EXPECT_FALSE(placeholder.IsGPOS());
  // Two features of one tag are two keys.
  TBaseCompilerOptions options;
  TCompilerOutput output(&options);
  TFEATokenList tokens;
  TTestParser parser(&tokens, &output);
  TOpenTypeFeature* first = f.Set.AddFeature(FeatureTag("ss01"));
  TOpenTypeFeature* second = f.Set.AddFeature(FeatureTag("ss01"));
  TFeatureParam* p1 = parser.FeatureParamList().AddFeatureParam(&f.Set, QStringLiteral("P1"));
  TFeatureParam* p2 = parser.FeatureParamList().AddFeatureParam(&f.Set, QStringLiteral("P2"));
  parser.FeatureFeatureParamDictionary()[first] = p1;
  parser.FeatureFeatureParamDictionary()[second] = p2;
  EXPECT_EQ(parser.FeatureFeatureParamDictionary().size(), 2u);
  EXPECT_EQ(parser.FeatureFeatureParamDictionary()[first], p1);
}

// ParseLookup hands one lookup back to its caller, so there is no later pass to wait for: the
// undecided context is forced to GSUB straight away, and aLookup must be changed from the
// placeholder to the lookup that replaced it.
TEST(LookupResolution, LookupModeResolvesAtOnceAndChecksPairs) {
  TResolveFixture f;
  f.Parser.LookupGrammar = [&](TTestParser&, TAbstractFeatureSetLookup*& aLookup) {
    auto* context = f.Lookup<TCompilerLookupContext>("ctx");
    auto* inner = f.Lookup<TCompilerLookupContext>("inner");
    f.Rule(context, {inner});
    aLookup = context;
    return true;
  };
  f.Lookup<TCompilerLookupContext>("older");  // in the set before the parse
  TAbstractFeatureSetLookup* lookup = nullptr;
  EXPECT_TRUE(f.Parser.ParseLookup(&f.Tokens, &f.Set, lookup));
  // Undecided: forced to GSUB at once, with the lookups the parse made for
  // it (it calls them); the rest of the set is left alone.
  ASSERT_NE(lookup, nullptr);
  EXPECT_EQ(lookup->GetInternalLookupType(), 15);
  EXPECT_EQ(lookup->Name(), QStringLiteral("ctx"));
  EXPECT_EQ(f.Set.Lookups().FindByName(QStringLiteral("inner"))->GetInternalLookupType(), 15);
  EXPECT_EQ(f.Set.Lookups().FindByName(QStringLiteral("older"))->GetInternalLookupType(), 0);
  EXPECT_TRUE(f.Messages.empty());

  TResolveFixture g;
  g.Parser.LookupGrammar = [&](TTestParser&, TAbstractFeatureSetLookup*& aLookup) {
    auto* pairs = g.Lookup<TGPOSPairLookup>("kern");
    auto* sub = static_cast<TGPOSPairLookupSub*>(pairs->AddSubTable());
    auto* pair = new TGPOSPair(&g.Set, g.Single("a"), g.Single("b"));
    sub->Items().Add(pair);
    g.Mark(pair, 4, 0);
    aLookup = pairs;
    return true;
  };
  lookup = nullptr;
  EXPECT_TRUE(g.Parser.ParseLookup(&g.Tokens, &g.Set, lookup));
  EXPECT_EQ(g.Lines(), std::vector<std::string>{"[Warning] (4: 1): Empty pair \"a\", \"b\""});
}

// Two ways to fail in the resolution: a lookup with internal type 0 that is none of the compiler's
// own placeholder classes, and a lookup that was added without compiler data.
TEST(LookupResolution, LookupsThatCannotBeResolvedAreInternalErrors) {
  const struct {
    const char* Name;
    std::function<void(TResolveFixture&)> Build;
    const char* Message;
  } cases[] = {
      {"a type-0 lookup of another class", [](TResolveFixture& f) { f.Lookup<TGSUBUnknownLookup>("raw"); },
       "[Error] : Internal error: Unknown lookup type cannot be resolved \"raw\" (TGSUBUnknownLookup)"},
      {"no compiler data",
       [](TResolveFixture& f) {
         // NewLookup instead of the fixture's Lookup leaves out Mark, and with it the compiler
         // data.
         auto* single = NewLookup<TGSUBSingleLookup>(f.Set);
         single->SetName(QStringLiteral("bare"));
       },
       nullptr},
  };
  for (const auto& c : cases) {
    TResolveFixture f;
    EXPECT_THROW(f.Parse([&] { c.Build(f); }), EInternalParserError) << c.Name;
    ASSERT_EQ(f.Messages.size(), 1u) << c.Name;
    if (c.Message) {
      EXPECT_EQ(f.Messages[0].Line1(), c.Message);
    } else {
      // The object's address follows in the text, so just the part before it can be compared.
      EXPECT_TRUE(f.Messages[0].Text.startsWith(QStringLiteral(
          "Internal error: GetCompilerData: Data not assigned to object \"bare(TGSUBSingleLookup)\" at \"0x")));
    }
  }
  // A placeholder of the wrong kind cannot go through the GSUB resolution.
  TResolveFixture f;
  // The empty parse gives the parser its feature set; the placeholder is added afterwards, so no
  // pass has handled it before the direct call.
  f.Parse([&] {});
  TAbstractFeatureSetLookup* lookup = f.Placeholder("p", TCompilerLookupType::cltReference);
  EXPECT_THROW(f.Parser.ResolveUnknownGSUBLookup(lookup), EInternalParserError);
  EXPECT_EQ(f.Messages.back().Text,
            QStringLiteral("Internal error: Unable to resolve unknown lookup (invalid compiler type)"));
}

// The placeholders of one pass take their lookups' places together: the list
// keeps its order, a feature keeps the order of its lookups and loses a
// placeholder's second entry, and a context rule calls the new lookups.
TEST(LookupResolution, APassReplacesItsPlaceholdersTogether) {
  TResolveFixture f;
  TOpenTypeFeature* feature = nullptr;
  TAbstractFeatureSetLookup* plain = nullptr;
  TContextRule* rule = nullptr;
  ASSERT_TRUE(f.Parse([&] {
    auto* one = f.Placeholder("one", TCompilerLookupType::cltSimpleGSUB);
    f.Entry(one, {"a"}, {"b"});
    auto* two = f.Placeholder("two", TCompilerLookupType::cltSimpleGSUB);
    f.Entry(two, {"a"}, {"b", "c"});
    plain = f.Lookup<TGSUBLigatureLookup>("plain");
    f.Entry(plain, {"a", "b"}, {"c"});
    feature = f.Feature("liga", "ligaF");
    // The list type is spelled out because the elements mix TCompilerLookup pointers with base
    // pointers. After the replacement the feature has two, plain, one: the second two is dropped
    // and the first keeps its place.
    for (TAbstractFeatureSetLookup* lookup : std::initializer_list<TAbstractFeatureSetLookup*>{two, plain, one, two})
      feature->Lookups().Add(lookup);
    rule = f.Rule(f.Lookup<TGSUBChainedContextLookup>("chain"), {one, two});
  }));
  auto& lookups = f.Set.Lookups();
  QStringList names;
  for (auto* lookup : lookups)
    names << QStringLiteral("%1:%2").arg(lookup->Name()).arg(lookup->GetInternalLookupType());
  // A single, a multiple substitution where the placeholders stood.
  EXPECT_EQ(names, (QStringList{"one:11", "two:12", "plain:14", "chain:15"}));
  ASSERT_EQ(lookups.Count(), 4);
  ASSERT_EQ(feature->Lookups().Count(), 3);
  EXPECT_EQ(feature->Lookups()[0], lookups[1]);
  EXPECT_EQ(feature->Lookups()[1], plain);
  EXPECT_EQ(feature->Lookups()[2], lookups[0]);
  ASSERT_EQ(rule->SubstTables().Count(), 2);
  EXPECT_EQ(rule->SubstTables()[0]->Table, lookups[0]);
  EXPECT_EQ(rule->SubstTables()[1]->Table, lookups[1]);
}
