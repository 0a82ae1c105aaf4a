/*
 * Drives the parser and compiler base classes with a tiny grammar, so that tests need no real
 * feature-file syntax. The compiler makes a tokenizer and a parser over its own token list and
 * output; the parser then runs a function set by the test, or else walks the statements and puts
 * placeholder lookups into the feature set, which the base class resolves once the grammar has
 * answered. Placeholders are found again by name, and their compiler data holds the declaring and
 * the referring token that later messages point at. The font struct supplies the glyphs and keeps
 * a document update open for its whole life.
 */
#pragma once
// A small grammar over feature-file tokens, for the parser and compiler
// bases: statements end with ";".
//   lookup NAME ;            an empty placeholder
//   sub NAME in... by out... ;  an entry of a simple GSUB placeholder
//   ref NAME ;               a reference (a placeholder when undeclared)
//   error ;                  a syntax error here
//   abort ;                  the abort query
//   fail ;                   the grammar answers false without a message
//   eof                      reads past the end of data
// A test can replace the whole grammar with a function.
#include <functional>
#include <memory>

#include "document/fontcontainer.h"
#include "featurecode/fea/fea.tokenizer.h"
#include "featurecode/fea/fea.tokenwalker.h"
#include "featurecode/otlf/otlf.compiler.base.h"
#include "featurecode/otlf/otlf.parser.base.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookuplist.h"

namespace qm::otlftest {

// Keeps the parts of a message separate, so a test can compare the text alone or, through Line1,
// the whole line, for example "[Hint] (2: 1): Unreferenced lookup "x"".
struct TMessage {
  TCompilerMessageLevel Level;
  QString Text;
  int32_t Line, Col;
  std::string Line1() const { return FormatCompilerMessage(Level, Text, Line, Col).toStdString(); }
};

class TTestParser : public TAbstractOTLFParser<TFEAToken> {
 public:
  TTestParser(TFEATokenList* aTokens, TCompilerOutput* aOutput)
      : TAbstractOTLFParser<TFEAToken>(aTokens, aOutput), fWalker(aTokens, &Errors()) {}

  std::function<bool(TTestParser&)> Grammar;
  std::function<bool(TTestParser&, TAbstractFeatureSetLookup*&)> LookupGrammar;
  TFEAToken* Current = nullptr;  // what GetCurrentToken answers when set
  using TAbstractOTLFParserBase::ResolveUnknownGSUBLookup;

 protected:
  TFEAToken* GetCurrentToken() const override { return Current ? Current : fWalker.Pivot(); }

  // The list passed in is ignored, because fWalker is already bound to the constructor's list;
  // callers must hand over the same list in both places.
  bool DoParseFeatureSet(TFEATokenList&, TOpenTypeFeatureSet*) override {
    if (Grammar) return Grammar(*this);
    return Statements(nullptr);
  }
  bool DoParseLookup(TFEATokenList&, TAbstractFeatureSetLookup*& aLookup) override {
    if (LookupGrammar) return LookupGrammar(*this, aLookup);
    return Statements(&aLookup);
  }

 private:
  // One name maps to one lookup whatever the order of statements. For "ref x ; sub x a by b ;" the
  // reference makes a cltReference placeholder with just a reference token; the sub then finds it,
  // adds the declaring token and turns its type into cltSimpleGSUB.
  TCompilerLookup* Placeholder(TFEAToken* aName, TCompilerLookupType aType, bool aDeclare) {
    // Only placeholders of this parse: a lookup compile may reuse a name.
    TCompilerLookup* found = nullptr;
    for (TAbstractFeatureSetLookup* lookup : FeatureSet()->Lookups())
      if (auto* placeholder = dynamic_cast<TCompilerLookup*>(lookup); placeholder && lookup->Name() == aName->Value())
        found = placeholder;
    if (found) {
      auto* data = GetCompilerData(found);
      if (aDeclare && !data->DeclToken()) data->SetDeclToken(aName);
      if (!aDeclare && !data->RefToken()) data->SetRefToken(aName);
      if (aDeclare) found->SetCompilerLookupType(aType);
      return found;
    }
    auto* lookup = static_cast<TCompilerLookup*>(FeatureSet()->AddLookup(
        [](TOpenTypeFeatureSet* aSet) -> TAbstractFeatureSetLookup* { return new TCompilerLookup(aSet); }));
    lookup->SetName(aName->Value());
    lookup->SetCompilerLookupType(aType);
    // GetCompilerData raises for an object without data, so a new lookup gets its data here, with
    // one of the two tokens set and the other null.
    if (aDeclare)
      SetCompilerData(lookup, aName);
    else
      SetCompilerDataRef(lookup, aName);
    return lookup;
  }

  // GlyphByName answers null when a missing glyph is just a warning; the callers then leave that
  // name out of the entry.
  TGlyphClass* Glyph(TFEAToken* aToken) {
    TGlyphContainer* glyph = GlyphByName(aToken->Value());
    return glyph ? FeatureSet()->GlyphClasses().ForceByGlyph(glyph) : nullptr;
  }

  bool Statements(TAbstractFeatureSetLookup** aLookup) {
    while (fWalker.Next()) {
      // The query runs before each statement, so the word abort needs no branch of its own and
      // just goes on to its semicolon.
      CheckAbort();
      TFEAToken* t = fWalker.Pivot();
      const QString word = t->Value();
      if (t->TokenType() == TFEATokenType::ttKeyword && t->Keyword() == TFEAKeyword::kwlookup) {
        fWalker.NextExpectType(TFEATokenType::ttIdentifier);
        TCompilerLookup* lookup = Placeholder(fWalker.Pivot(), TCompilerLookupType::cltEmpty, true);
        if (aLookup) *aLookup = lookup;
      } else if (t->TokenType() == TFEATokenType::ttKeyword && t->Keyword() == TFEAKeyword::kwsub) {
        fWalker.NextExpectType(TFEATokenType::ttIdentifier);
        TCompilerLookup* lookup = Placeholder(fWalker.Pivot(), TCompilerLookupType::cltSimpleGSUB, true);
        if (aLookup) *aLookup = lookup;
        if (lookup->SubTables().Count() == 0) lookup->AddSubTable();
        // Held by the unique_ptr while the walker can still raise at the end of data, and released
        // when the subtable takes it.
        auto item = std::make_unique<TGSUBSimpleItem>(FeatureSet());
        fWalker.NextCheckEOF();
        while (!(fWalker.Pivot()->TokenType() == TFEATokenType::ttKeyword &&
                 fWalker.Pivot()->Keyword() == TFEAKeyword::kwby)) {
          if (TGlyphClass* c = Glyph(fWalker.Pivot())) item->Input().Add(c);
          fWalker.NextCheckEOF();
        }
        fWalker.NextCheckEOF();
        while (fWalker.Pivot()->TokenType() != TFEATokenType::ttSemicolon) {
          if (TGlyphClass* c = Glyph(fWalker.Pivot())) item->Output().Add(c);
          fWalker.NextCheckEOF();
        }
        lookup->Sub(0)->Items().Add(item.release());
        // The output loop has stopped on the semicolon, so the shared check below would ask for a
        // second one.
        continue;
      } else if (word == QLatin1String("ref")) {
        fWalker.NextExpectType(TFEATokenType::ttIdentifier);
        Placeholder(fWalker.Pivot(), TCompilerLookupType::cltReference, false);
      } else if (word == QLatin1String("error")) {
        Errors().RaiseSyntaxError(t, QStringLiteral("boom"));
      } else if (word == QLatin1String("fail")) {
        return false;
      } else if (word == QLatin1String("eof")) {
        for (;;) fWalker.NextCheckEOF();
      } else if (word != QLatin1String("abort")) {
        Errors().RaiseUnExpectError(t);
      }
      fWalker.NextExpectType(TFEATokenType::ttSemicolon);
    }
    return true;
  }

  TFEATokenWalker fWalker;
};

// A tokenizer that fails on the word "boom".
class TFailingTokenizer : public TFEATokenizer {
 protected:
  void HandleWord(const QString& aWord, TAbstractToken* aToken) override {
    if (aWord == QLatin1String("boom")) RaiseError(QStringLiteral("Tokenizer out of data"));
    TFEATokenizer::HandleWord(aWord, aToken);
  }
};

class TTestCompiler : public TOTLFCompiler<TFEAToken> {
 public:
  using TOTLFCompiler<TFEAToken>::TOTLFCompiler;
  std::vector<TMessage> Messages;
  // Without this call Messages stays empty. The handler captures this, so the compiler must stay
  // at its address while it can still report.
  void Record() {
    Output().SetOnMessage([this](TCompilerMessageLevel l, const QString& m, int32_t line, int32_t col) {
      Messages.push_back({l, m, line, col});
    });
  }

 protected:
  std::unique_ptr<TAbstractTokenizer> CreateTokenizer() override { return std::make_unique<TFailingTokenizer>(); }
  std::unique_ptr<TAbstractOTLFParserBase> CreateParser() override {
    return std::make_unique<TTestParser>(&Tokens(), &Output());
  }
};

// A font with glyphs a .. h and its own feature set.
struct TFontFixture {
  TFontContainer Font;
  TOpenTypeFeatureSet& Set;
  // Feature-set edits belong in a document update, as a compile's caller holds one.
  TFontFixture() : Set(Font.FeatureSet()) {
    Font.BeginUpdate();
    for (const char* name : {"a", "b", "c", "d", "e", "f", "g", "h"})
      Font.AddGlyph()->SetName(QString::fromLatin1(name));
  }
  ~TFontFixture() { Font.EndUpdate(); }
  TGlyphContainer* G(const char* aName) {
    TGlyphContainer* glyph = nullptr;
    Font.GlyphByName(QString::fromLatin1(aName), glyph);
    return glyph;
  }
  TGlyphClass* Single(const char* aName) { return Set.GlyphClasses().ForceByGlyph(G(aName)); }
};

}  // namespace qm::otlftest
