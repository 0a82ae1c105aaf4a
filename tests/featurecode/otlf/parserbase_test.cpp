/*
 * Checks the services of the parser base directly, without running a grammar over the tokens. The
 * fixture tokenizes nine words on nine lines, records the output and makes one dummy parse that
 * hands the parser its feature set; a test then calls a service and compares the return value, the
 * exception and the full list of messages. As token n stands at (n: 1), the position in a message
 * shows which token the service used. Tests that share one fixture between cases clear the
 * messages before each one.
 */
#include <gtest/gtest.h>

#include "layout/otlf.gpos.pair.h"
#include "otlftestgrammar.h"

using namespace qm;
using namespace qm::otlftest;

namespace {

// A parser over tokens "t1" .. "t9", one per line, with a recorded output.
struct TParserFixture : TFontFixture {
  TBaseCompilerOptions BaseOptions{TBaseCompilerOption::bcoOutputHints};
  TCompilerOutput Output{&BaseOptions};
  TFEATokenList Tokens;
  std::unique_ptr<TTestParser> Parser;
  std::vector<TMessage> Messages;
  TParserFixture() {
    TFEATokenizer().Tokenize(QStringLiteral("t1\nt2\nt3\nt4\nt5\nt6\nt7\nt8\nt9"), Tokens);
    Parser = std::make_unique<TTestParser>(&Tokens, &Output);
    Output.SetOnMessage([this](TCompilerMessageLevel l, const QString& m, int32_t line, int32_t col) {
      Messages.push_back({l, m, line, col});
    });
    // Services need the feature set the entry points set.
    Parser->Grammar = [](TTestParser&) { return false; };
    Parser->ParseFeatureSet(&Tokens, &Set);
  }
  TFEAToken* Token(int aLine) { return Tokens.GetItem(aLine - 1); }
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    for (const auto& m : Messages) lines.push_back(m.Line1());
    return lines;
  }
};

}  // namespace

// 65535 is the largest value that fits and 65536 the first that does not; 99999999999 is also
// beyond 32 bits, so a wrapped intermediate result would show. Leading zeros are accepted, while a
// minus sign, trailing letters and empty text are refused. The value is compared just for accepted
// texts, as a refusal promises nothing about it.
TEST(ParserBase, TryStrToWord) {
  const struct {
    const char* Text;
    bool Ok;
    uint16_t Value;
  } cases[] = {{"65535", true, 65535}, {"0", true, 0},    {"007", true, 7}, {"65536", false, 0},
               {"", false, 0},         {"12a", false, 0}, {"-1", false, 0}, {"99999999999", false, 0}};
  for (const auto& c : cases) {
    uint16_t value = 0;
    EXPECT_EQ(TryStrToWord(QString::fromLatin1(c.Text), value), c.Ok) << c.Text;
    if (c.Ok) {
      EXPECT_EQ(value, c.Value) << c.Text;
    }
  }
}

// The token keeps its quotes as part of its value. A lone quote is too short to be a pair, a
// missing closing quote is an unterminated string, and blanks alone give an empty result with a
// warning and no exception. Otherwise the outer blanks go too: the quoted " My é " becomes "My é".
TEST(ParserBase, UnquoteToken) {
  const struct {
    const char16_t* Value;
    const char* Result;  // nullptr: raises
    std::vector<std::string> Messages;
  } cases[] = {
      {u"\"", nullptr, {"[Error] (1: 1): Syntax error: Unexpected \"\"\""}},
      {u"\"open", nullptr, {"[Error] (1: 1): Syntax error: Unterminated string"}},
      {u"\"  \"", "", {"[Warning] (1: 1): Empty string"}},
      {u"\" My \u00e9 \"", "My \u00e9", {}},
  };
  for (const auto& c : cases) {
    TParserFixture f;
    f.Token(1)->SetValue(QString::fromUtf16(c.Value), TFEATokenType::ttQuotedText);
    if (c.Result) {
      EXPECT_EQ(f.Parser->UnquoteToken(f.Token(1)).toStdString(), c.Result);
    } else {
      EXPECT_THROW(f.Parser->UnquoteToken(f.Token(1)), EParserException);
    }
    EXPECT_EQ(f.Lines(), c.Messages);
  }
}

// A missing name raises unless loMissingGlyphIsWarning is set. Two things turn that warning back
// into an error: bcoWarningIsError in the base options and, for a class, the Force argument. The
// table has a row for each of these.
TEST(ParserBase, NamesNotFoundByOption) {
  const struct {
    bool Warning, Refused, Class, Force;
    const char* Message;
    bool Raises;
  } cases[] = {
      {false, false, false, false, "[Error] (3: 1): Syntax error: Glyph \"zz\" not found", true},
      {true, false, false, false, "[Warning] (3: 1): Glyph \"zz\" not found", false},
      {true, true, false, false, "[Error] (3: 1): Syntax error: Glyph \"zz\" not found", true},
      {true, false, true, false, "[Warning] (3: 1): Class \"zz\" not found", false},
      {true, false, true, true, "[Error] (3: 1): Syntax error: Class \"zz\" not found", true},
      {false, false, true, false, "[Error] (3: 1): Syntax error: Class \"zz\" not found", true},
  };
  for (const auto& c : cases) {
    TParserFixture f;
    if (c.Warning) f.Parser->SetOptions({TOTLFCompilerOption::loMissingGlyphIsWarning});
    if (c.Refused) f.BaseOptions.Include(TBaseCompilerOption::bcoWarningIsError);
    // The walker has never moved, so the token for the message's position is given by hand.
    f.Parser->Current = f.Token(3);
    bool raised = false;
    try {
      if (c.Class)
        EXPECT_EQ(f.Parser->ClassByName(QStringLiteral("zz"), c.Force), nullptr);
      else
        EXPECT_EQ(f.Parser->GlyphByName(QStringLiteral("zz")), nullptr);
    } catch (const EParserException&) {
      raised = true;
    }
    EXPECT_EQ(raised, c.Raises) << c.Message;
    EXPECT_EQ(f.Lines(), std::vector<std::string>{c.Message});
  }
  TParserFixture f;
  EXPECT_EQ(f.Parser->GlyphByName(QStringLiteral("c")), f.G("c"));
  EXPECT_TRUE(f.Messages.empty());
}

// Data can be attached once per object, by either of the two setters; the setters differ in which
// token they fill, and the other one stays null.
TEST(ParserBase, CompilerDataIsAttachedOnce) {
  TParserFixture f;
  TGlyphClass* c = f.Single("a");
  auto* data = f.Parser->SetCompilerDataRef(c, f.Token(2));
  EXPECT_EQ(data->RefToken(), f.Token(2));
  EXPECT_EQ(data->DeclToken(), nullptr);
  EXPECT_EQ(data->SetObject(), c);
  EXPECT_EQ(f.Parser->GetCompilerData(c), data);
  EXPECT_THROW(f.Parser->SetCompilerData(c, f.Token(1)), Exception);
  TGlyphClass* other = f.Single("b");
  EXPECT_EQ(f.Parser->SetCompilerData(other, f.Token(1))->RefToken(), nullptr);
  TGlyphClass* bare = f.Single("c");
  EXPECT_THROW(f.Parser->GetCompilerData(bare), EInternalParserError);
  // The count shows that the refused second attachment above raised without a message, while
  // reading missing data both raises and reports.
  ASSERT_EQ(f.Messages.size(), 1u);
  EXPECT_TRUE(
      f.Messages[0].Text.startsWith(QStringLiteral("Internal error: GetCompilerData: Data not assigned to object \"")))
      << f.Messages[0].Text.toStdString();
  EXPECT_THROW(f.Parser->GetCompilerData(nullptr), EInternalParserError);
  EXPECT_EQ(f.Messages[1].Text, QStringLiteral("Internal error: GetCompilerData: Object not assigned!"));
}

TEST(ParserBase, EntryChecks) {
  TParserFixture f;
  f.BaseOptions.Include(TBaseCompilerOption::bcoOutputHints);
  auto* lookup =
      f.Set.AddLookup([](TOpenTypeFeatureSet* s) -> TAbstractFeatureSetLookup* { return new TCompilerLookup(s); });
  auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
  const auto item = [&](std::initializer_list<const char*> aIn, std::initializer_list<const char*> aOut) {
    auto* entry = new TGSUBSimpleItem(&f.Set);
    for (const char* g : aIn) entry->Input().Add(f.Single(g));
    for (const char* g : aOut) entry->Output().Add(f.Single(g));
    return std::unique_ptr<TGSUBSimpleItem>(entry);
  };
  // The entry a by b is the one that the cases are checked against; their own entries never join
  // the subtable, so the order of the cases does not matter.
  sub->Items().Add(item({"a"}, {"b"}).release());
  const struct {
    const char* Name;
    std::unique_ptr<TGSUBSimpleItem> Entry;
    bool AllowSingleDuplicate;
    // What CheckSimpleEntry returns: true for an entry that is turned down. A message and a
    // refusal are separate matters, as a deletion gets a hint and is still accepted.
    bool Refused;
    const char* Message;  // nullptr: none
  } cases[] = {
      {"empty", item({}, {}), false, true, "[Hint] (4: 1): Empty substitution declaration"},
      {"incomplete", item({}, {"b"}), false, true, "[Warning] (4: 1): Incomplete substitution declaration"},
      {"deletion", item({"c"}, {}), false, false, "[Hint] (4: 1): Glyph deletion is not recommended"},
      {"useless", item({"c"}, {"c"}), false, true,
       "[Warning] (4: 1): Possible useless entry as input and output are the same: c"},
      {"duplicate", item({"a"}, {"c"}), false, true, "[Warning] (4: 1): Unreachable entry due to duplicate input: a"},
      {"duplicate allowed", item({"a"}, {"c"}), true, false, nullptr},
      {"fresh", item({"d"}, {"e"}), false, false, nullptr},
  };
  for (const auto& c : cases) {
    f.Messages.clear();
    EXPECT_EQ(f.Parser->CheckSimpleEntry(f.Token(4), sub, c.Entry.get(), c.AllowSingleDuplicate), c.Refused) << c.Name;
    EXPECT_EQ(f.Lines(), c.Message ? std::vector<std::string>{c.Message} : std::vector<std::string>{}) << c.Name;
  }
}

TEST(ParserBase, PairOverlapWarnsButKeepsThePair) {
  TParserFixture f;
  auto* lookup = static_cast<TGPOSPairLookup*>(
      f.Set.AddLookup([](TOpenTypeFeatureSet* s) -> TAbstractFeatureSetLookup* { return new TGPOSPairLookup(s); }));
  auto* sub = static_cast<TGPOSPairLookupSub*>(lookup->AddSubTable());
  const auto glyphClass = [&](const char* aName, std::initializer_list<const char*> aGlyphs) {
    auto* c = new TGlyphClass(&f.Set, TGlyphClassSource::gcsUser);
    c->SetName(QString::fromLatin1(aName));
    for (const char* g : aGlyphs) c->AddGlyph(f.G(g));
    f.Set.GlyphClasses().Add(c);
    return c;
  };
  TGlyphClass* ab = glyphClass("AB", {"a", "b"});
  TGlyphClass* bc = glyphClass("BC", {"b", "c"});
  TGlyphClass* de = glyphClass("DE", {"d", "e"});
  TGlyphClass* ef = glyphClass("EF", {"e", "f"});
  TGlyphClass* ab2 = glyphClass("AB2", {"a", "b"});
  sub->Items().Add(new TGPOSPair(&f.Set, ab, de));
  // The subtable holds the pair AB, DE. BC shares b but not a with AB, a partial overlap in the
  // first class. AB2 has just the glyphs of AB, so there the second class decides: EF shares e
  // with DE but not d.
  const struct {
    TGlyphClass *First, *Second;
    bool Format1;
    const char* Message;
  } cases[] = {
      {bc, de, false, "[Warning] (5: 1): Class overlap detected in first of pair \"@BC\", \"@AB\""},
      {ab2, ef, false, "[Warning] (5: 1): Class overlap detected in second of pair \"@EF\", \"@DE\""},
      {ab2, de, false, nullptr},  // the same glyphs are no partial overlap
      {bc, de, true, nullptr},    // glyph pairs are not tested
  };
  for (const auto& c : cases) {
    f.Messages.clear();
    sub->SetPairPosFormat1(c.Format1);
    TGPOSPair pair(&f.Set, c.First, c.Second);
    // The answer is false in each case, so an overlap is reported but never costs the pair.
    EXPECT_FALSE(f.Parser->CheckPairOverlap(f.Token(5), sub, &pair));
    EXPECT_EQ(f.Lines(), c.Message ? std::vector<std::string>{c.Message} : std::vector<std::string>{});
  }
}

TEST(ParserBase, ProgressAndAbort) {
  TParserFixture f;
  std::vector<int32_t> reported;
  f.Parser->SetOnUpdateProgress([&](TObjectEx* aSender, const QString& aTitle, int32_t aPercent) {
    EXPECT_EQ(aSender, f.Parser.get());
    EXPECT_EQ(aTitle, QStringLiteral("Parsing"));
    reported.push_back(aPercent);
  });
  // A value equal to the last one is not passed on, and neither is the leading 0, so the handler
  // sees 10, 50 and 100.
  for (int p : {0, 10, 10, 50, 50, 100}) f.Parser->UpdateProgress(p);
  EXPECT_EQ(reported, (std::vector<int32_t>{10, 50, 100}));
  f.Parser->CheckAbort();  // no handler: goes on
  f.Parser->SetOnCheckAbort([] { throw ECompilerAborted(QStringLiteral("stop")); });
  EXPECT_THROW(f.Parser->CheckAbort(), ECompilerAborted);
}
