// Lookup blocks and references, lookup flags, subtables, and the
// substitution rules with their lookups.
#include "featurecode/fea/fea.parser.h"
#include "document/glyphcontainer.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.lookuplist.h"
#include "layout/otlf.gpos.cursive.h"
#include "layout/otlf.gpos.marktobase.h"
#include "layout/otlf.gsub.revchaincontext.h"
#include "layout/otlf.lookuptypes.h"

namespace qm {

namespace {

// The lambda captures nothing, so the factory can outlive the call that made it. The class given
// as L decides which of the casts and accessors used below will recognise the lookup later.
template <class L>
TOpenTypeFeatureSet::TLookupFactory FactoryOf() {
  return [](TOpenTypeFeatureSet* aSet) -> TAbstractFeatureSetLookup* { return new L(aSet); };
}

}  // namespace

// Makes a lookup with its first subtable and puts it in aData in place of the one there. Rules
// reach it through the Ensure methods, so a lookup comes into being with its first rule, not when
// its block or feature opens.
void TFEAParser::StartLookup(TActiveLookupData& aData, const TOpenTypeFeatureSet::TLookupFactory& aFactory,
                             TFEAToken* aRuleToken) {
  // A named block is one lookup: a rule of another kind would make a second
  // lookup of the same name, which a reference to the name never reaches
  // (and which a single lookup's compile would leave beside its result).
  if (aData.LookupToken && aData.Lookup)
    Errors().RaiseSyntaxError(aRuleToken,
                              QStringLiteral("Lookup type different from previous rules in this lookup block"));
  // Must come before aData.Lookup is replaced: the check for an empty subtable needs the old
  // lookup and its old subtable together.
  CloseSubtable(aData);
  TAbstractFeatureSetLookup* lookup = fFeatureSet->AddLookup(aFactory);
  aData.Lookup = lookup;
  // The flags are copied here, so a lookupflag statement read later leaves this lookup as it is.
  lookup->SetFlags(fActiveFlags);
  // The model keeps a mark attachment type as the filter set of the same
  // marks (as a font's lookups are read): both skip every other mark.
  lookup->SetFilterClass(fActiveFilterClass ? fActiveFilterClass : fActiveAttachClass);
  if (aData.LookupToken) {
    lookup->SetName(aData.LookupLabel);
    // Before the index is made there is nothing to update, since its first use gathers the set's
    // lookups. Afterwards an earlier lookup of the same name keeps its place, so the answer stays
    // the first of the name.
    if (fLookupsByNameMade && !fLookupsByName.contains(aData.LookupLabel))
      fLookupsByName.insert(aData.LookupLabel, lookup);
    // A named lookup is declared at its block's first token and referred to from the current
    // feature; an inline one is declared at its rule and referred to at the pivot.
    SetCompilerData(lookup, aData.LookupToken)->SetRefToken(fProvider.FeatureToken());
  } else {
    // The number is the count of all lookups in the set at this point, named ones included, so
    // inline lookups need not be numbered consecutively.
    lookup->SetName(
        QStringLiteral("%1InlineLookup%2").arg(QLatin1String(kTempLookupPrefix)).arg(fFeatureSet->Lookups().Count()));
    SetCompilerData(lookup, aRuleToken)->SetRefToken(Pivot());
  }
  // Needs aData.Lookup to be the new lookup already, as the subtable is added to that.
  StartSubtable(aData, nullptr);
  CollectAaltLookup(lookup);
  // A lookup made for use in context is called by the context rule that needs it. Handing it to
  // the provider as well would offer it to the feature as a lookup in its own right.
  if (!aData.InContext()) fProvider.AddLookup(lookup);
  // The order list holds names, so the name must have been set by now.
  AddToLookupOrder(lookup);
}

// aData.Lookup must not be null. The subtable before it, if any, is closed first, which is where
// an empty one gets its warning.
void TFEAParser::StartSubtable(TActiveLookupData& aData, TFEAToken* aHintToken) {
  CloseSubtable(aData);
  TAbstractFeatureSetLookupSub* sub = aData.Lookup->AddSubTable();
  aData.LookupSub = sub;
  // Kept for the warning in CloseSubtable. With "subtable; subtable;" after a rule, the second
  // statement finds the first one's subtable empty and the warning points at the first.
  aData.LastSubtableToken = Pivot();
  EnsureData(sub, Pivot());
  // Belongs to one subtable, so what an earlier subtable settled must not carry over.
  aData.LookupPairSource = TGlyphClassSource::gcsUndefined;
  if (aHintToken) Errors().RaiseHint(aHintToken, QStringLiteral("A new subtable has been started"));
}

// Every way the active data leave a subtable passes here, so an empty one
// is always reported. An attachment subtable's mark classes take the order
// a writer of the set names them in (bases in glyph order), not that of
// the rules here: a font written from it and read back gives the same
// classes in the same order, whatever order its source file had.
void TFEAParser::CloseSubtable(TActiveLookupData& aData) {
  // Closing twice is harmless: LookupSub is null the second time, so neither the warning nor the
  // cast below does anything. The lookup itself stays active and can take another subtable.
  if (aData.Lookup && aData.LookupSub && aData.LookupSub->GetEmpty())
    Errors().RaiseWarning(aData.LastSubtableToken, QStringLiteral("Useless subtable statement"));
  if (auto* attachment = dynamic_cast<TGPOSMarkToXXXLookupSub*>(aData.LookupSub)) attachment->OrderPairsByBases();
  aData.LookupSub = nullptr;
}

// Lookups keep the order in which the source defines them: named lookups
// where they are written, inline lookups where their feature makes them.
void TFEAParser::AddToLookupOrder(TAbstractFeatureSetLookup* aLookup) {
  // The set mirrors the names in the list to spare a search of the list. A name already there
  // keeps its first position.
  if (!fLookupOrderNames.contains(aLookup->Name())) {
    fLookupOrderNames.insert(aLookup->Name());
    fLookupOrderList << aLookup->Name();
  }
}

// Gives null for an unknown name, which the callers turn into an error or, for a new block, take
// as leave to define it.
TAbstractFeatureSetLookup* TFEAParser::LookupByName(const QString& aName) {
  if (!fLookupsByNameMade) {
    fLookupsByNameMade = true;
    // Walks the set in order and keeps the first lookup of each name. This runs once; from then on
    // StartLookup adds the labelled lookups.
    for (TAbstractFeatureSetLookup* lookup : fFeatureSet->Lookups())
      if (!fLookupsByName.contains(lookup->Name())) fLookupsByName.insert(lookup->Name(), lookup);
  }
  return fLookupsByName.value(aName, nullptr);
}

// Affects only lookups still to be made. A lookupflag statement and a lookup statement both begin
// here, so flags never add up across statements.
void TFEAParser::ResetLookupFlags() {
  fActiveFlags = 0;
  fActiveAttachClass = nullptr;
  fActiveFilterClass = nullptr;
}

void TFEAParser::ClearActiveLookups() {
  // Both are closed before either is cleared, because CloseSubtable needs the lookup, its subtable
  // and the token to report an empty one.
  CloseSubtable(fActiveLookup);
  CloseSubtable(fHelperLookup);
  fActiveLookup.Clear();
  fHelperLookup.Clear();
}

// Leaves aData with a simple substitution subtable that can take aItem. A kind that does not fit
// is an error in a named block, but starts another lookup among inline rules. So "sub a by b; sub
// f i by f_i;" is one lookup inside a named block and two outside it.
void TFEAParser::EnsureSimpleLookup(TActiveLookupData& aData, TGSUBSimpleItem* aItem, TFEAToken* aToken) {
  using S = TGSUBSimpleItemType;
  const S kind = aItem->GetItemType();
  // Tested before anything changes, so an invalid item never causes a lookup to be made.
  if (kind == S::sitInvalid) Errors().RaiseSyntaxError(aToken, QStringLiteral("Invalid ligature rule replacement"));
  if (aData.LookupSimple()) {
    if (aData.LookupToken) {
      // The kind of all the rules so far: single, multiple and ligature
      // rules each fit a single one, but not each other.
      const S combined = CombineGSUBItemTypes(aData.LookupItemType, kind);
      if (combined == S::sitInvalid)
        Errors().RaiseSyntaxError(aToken,
                                  QStringLiteral("Lookup type different from previous rules in this lookup block"));
      // Remembers the narrowed kind: once a ligature rule has followed single ones, a multiple
      // rule is refused although the block began with single rules.
      aData.LookupItemType = combined;
    } else {
      const S current = aData.LookupItemType;
      // Inline rules are grouped more strictly than those of a named block: single and multiple
      // rules may share a lookup, while any other kind shares only with its own.
      const bool fits = current == kind || (current == S::sitSingle && kind == S::sitMultiple) ||
                        (current == S::sitMultiple && kind == S::sitSingle);
      if (!fits) {
        CloseSubtable(aData);
        // With no lookup left, the test below opens a new one. StartLookup does not object, as
        // there is no LookupToken here.
        aData.Lookup = nullptr;
      }
    }
  }
  // Also reached when the active lookup is of another sort, such as a context lookup. In a named
  // block StartLookup then raises the error.
  if (!aData.LookupSimple()) {
    StartLookup(aData, FactoryOf<TCompilerLookup>(), aToken);
    static_cast<TCompilerLookup*>(aData.Lookup)->SetCompilerLookupType(TCompilerLookupType::cltSimpleGSUB);
    // The first rule sets the kind that later rules are measured against.
    aData.LookupItemType = kind;
  }
}

// Leaves aData with a context lookup that can take a rule of aKind. It may be called twice for one
// rule: the second call finds the lookup of the first and returns early.
void TFEAParser::EnsureContextLookup(TActiveLookupData& aData, TLookupContextType aKind, TFEAToken* aToken) {
  if ((aKind == TLookupContextType::ctGSUB && aData.IsLookupContextGPOS()) ||
      (aKind == TLookupContextType::ctGPOS && aData.IsLookupContextGSUB())) {
    // Past this line the lookup is an inline one, so clearing the data loses no block label.
    if (aData.LookupToken) Errors().RaiseSyntaxError(aToken, QStringLiteral("Lookup can not mix GSUB and GPOS"));
    CloseSubtable(aData);
    aData.Clear();
  }
  auto* context = dynamic_cast<TCompilerLookupContext*>(aData.Lookup);
  if (aData.LookupContext() && context) {
    // An unknown kind never overwrites a known one, whereas a lookup still of unknown kind takes
    // the kind of the next rule that has one.
    if (aKind != TLookupContextType::ctUnknown) context->SetLookupContextType(aKind);
    return;
  }
  StartLookup(aData, FactoryOf<TCompilerLookupContext>(), aToken);
  static_cast<TCompilerLookupContext*>(aData.Lookup)->SetLookupContextType(aKind);
}

// A reverse chaining subtable holds a single rule, so each rule gets a subtable of its own. For a
// new lookup, StartLookup has opened the first one already.
void TFEAParser::EnsureReverseLookup(TFEAToken* aToken) {
  if (fActiveLookup.LookupReverseContext()) {
    StartSubtable(fActiveLookup, nullptr);
    return;
  }
  StartLookup(fActiveLookup, FactoryOf<TGSUBRevChainingContextLookup>(), aToken);
  // The in-line lookup filled so far served other rules; those of the new reverse lookup start
  // their own.
  fHelperLookup.Clear();
}

// Callers release the rule into this method. Rules are added in source order, which matters
// because in OpenType the first matching rule wins: an ignore rule blocks only what comes after
// it.
void TFEAParser::AddContextRule(TContextRule* aRule, TLookupContextType aKind, TFEAToken* aToken) {
  EnsureContextLookup(fActiveLookup, aKind, aToken);
  fActiveLookup.LookupContext()->Rules().Add(aRule);
}

// Reads both "lookup NAME;" and "lookup NAME { ... } NAME;". Pivot is on the first token of the
// statement at the start and on the closing ";" at the end. Active lookups and flags are reset for
// both forms, so inline rules after a mere reference begin a new lookup with no flags.
void TFEAParser::ParseLookupBlock() {
  TFEAToken* statement = Pivot();
  ClearActiveLookups();
  ResetLookupFlags();
  Step();
  const QString label = ReadName();
  // Looked up before the body is read, so that a lookup the block makes itself cannot pass for a
  // duplicate.
  TAbstractFeatureSetLookup* existing = LookupByName(label);
  const bool extension = fWalker.NextIfKeyword(K::kwuseExtension);
  if (fWalker.NextIfType(T::ttSemicolon)) {
    if (fParseMode == TParseMode::pmLookup)
      Errors().RaiseSyntaxError(statement,
                                QStringLiteral("lookup reference statement not allowed while editing a single lookup"));
    if (extension)
      Errors().RaiseSyntaxError(statement, QStringLiteral("useExtension not allowed in lookup reference \"%s\""),
                                {label});
    // The lines below use existing without a test, so they rely on this error ending the
    // statement.
    if (!existing) Errors().RaiseSyntaxError(statement, QStringLiteral("lookup name \"%s\" not defined"), {label});
    const auto* placeholder = dynamic_cast<const TCompilerLookup*>(existing);
    const auto* context = dynamic_cast<const TCompilerLookupContext*>(existing);
    if (existing->GetInternalLookupType() == 0 &&
        ((placeholder && placeholder->CompilerLookupType() == TCompilerLookupType::cltEmpty) ||
         (context && context->LookupContextType() == TLookupContextType::ctUnknown)))
      return;  // an empty block's placeholder
    // A reference makes no lookup: the one defined earlier is handed to the provider, and the
    // flags active here do not touch it.
    fProvider.AddLookup(existing);
    return;
  }
  Expect(T::ttCurlyBracketOpen);
  if (extension) Errors().RaiseWarning(statement, QStringLiteral("useExtension is silently ignored \"%s\""), {label});
  // While a single lookup is edited, the set may already hold one of this name, so only a whole
  // feature set refuses it.
  if (fParseMode == TParseMode::pmFeatureSet && existing)
    Errors().RaiseSyntaxError(statement, QStringLiteral("Duplicate declaration of lookup \"%s\""), {label});
  if (!IsValidFEAName(label)) Errors().RaiseWarning(statement, QStringLiteral("\"%s\" is not a valid label"), {label});
  // A set LookupToken is what marks the active lookup as named. StartLookup, EnsureSimpleLookup,
  // EnsureContextLookup and ParseLookupFlag all branch on it, so it must be set before the first
  // statement of the body and after the clearing above.
  fActiveLookup.LookupToken = statement;
  fActiveLookup.LookupLabel = label;
  for (;;) {
    // Each statement leaves the pivot on its last token, so one step leads to the next statement
    // or to the closing bracket.
    Step();
    if (IsType(Pivot(), T::ttCurlyBracketClose)) break;
    ParseBlockStatement(nullptr);
  }
  Step();
  const QString closing = ReadName();
  if (closing != label)
    Errors().RaiseSyntaxError(Pivot(), QStringLiteral("Lookup label mismatch \"%s\" \"%s\""), {label, closing});
  Expect(T::ttSemicolon);
  // No rule made a lookup. One is made all the same, so that later references find the name; its
  // type cltEmpty tells the reference branch above to pass over it.
  if (!fActiveLookup.Lookup) {
    Errors().RaiseWarning(statement, QStringLiteral("Lookup \"%s\" is empty"), {label});
    StartLookup(fActiveLookup, FactoryOf<TCompilerLookup>(), statement);
    // The subtable pointer is dropped after this so that ClearActiveLookups does not add a warning
    // about a useless subtable to the one about the empty lookup.
    static_cast<TCompilerLookup*>(fActiveLookup.Lookup)->SetCompilerLookupType(TCompilerLookupType::cltEmpty);
    // Its subtable is no statement of the source.
    fActiveLookup.LookupSub = nullptr;
  }
  // Has to be taken before the active data are cleared in the next line.
  if (fParseMode == TParseMode::pmLookup) fLookup = fActiveLookup.Lookup;
  ClearActiveLookups();
}

// Reads the class after a flag's name, as a literal or as "@name", with the pivot still on the
// flag. Null means there is no class to apply, and the caller decides what that does to the flag.
TGlyphClass* TFEAParser::ReadLookupFlagClass(bool aEmptyAllowed) {
  TGlyphClass* glyphClass = nullptr;
  if (IsType(PeekNext(), T::ttBracketOpen)) {
    Step();
    glyphClass = ReadClassLiteral(false, true, aEmptyAllowed);
    if (!glyphClass) return nullptr;
  } else {
    Expect(T::ttAt);
    UnquoteClassName();
    glyphClass = ReadClassReference(true);
  }
  if (fParseMode != TParseMode::pmLookup && glyphClass != fFeatureSet->GlyphClasses().Class0()) {
    TCompilerData<TFEAToken>* data = EnsureData(glyphClass, Pivot());
    // Only the first reference is recorded; later uses of the same class leave it alone.
    if (!data->RefToken()) data->SetRefToken(Pivot());
  }
  // A named class without glyphs is treated like the literal "[]", so both spellings give the same
  // lookup.
  return aEmptyAllowed && glyphClass->GlyphCount() == 0 ? nullptr : glyphClass;
}

void TFEAParser::ParseLookupFlag() {
  // Outside a named block the next rule must open a new lookup, since the current one was made
  // with the old flags. A named block keeps its lookup, as it may have only one.
  if (!fActiveLookup.LookupToken) {
    CloseSubtable(fActiveLookup);
    fActiveLookup.Clear();
  }
  ResetLookupFlags();
  // The OpenType lookup flag bits. "RightToLeft IgnoreMarks" gives 1 | 8 = 9, the same as writing
  // the number 9.
  const struct {
    const char* Name;
    uint16_t Bit;
  } named[] = {{"RightToLeft", 1}, {"IgnoreBaseGlyphs", 2}, {"IgnoreLigatures", 4}, {"IgnoreMarks", 8}};
  while (fWalker.NextIfType(T::ttIdentifier)) {
    const QString value = Pivot()->Value();
    bool done = false;
    for (const auto& flag : named) {
      if (value != QLatin1String(flag.Name)) continue;
      if (fActiveFlags & flag.Bit)
        Errors().RaiseSyntaxError(Pivot(), QStringLiteral("Lookup flag \"%s\" already used"), {value});
      fActiveFlags |= flag.Bit;
      done = true;
    }
    if (done) continue;
    if (value == QLatin1String("UseMarkFilteringSet")) {
      // During the loop the bit serves only to show that a filtering set was given, which catches
      // a second one and a number after it. It is taken out again below.
      if (fActiveFlags & lookupflag::UseMarkFilteringSet)
        Errors().RaiseSyntaxError(Pivot(), QStringLiteral("Lookup flag \"MarkFilteringSet\" already used"));
      TFEAToken* flagToken = Pivot();
      // An empty set would skip every mark: peers read it as no set at all.
      fActiveFilterClass = ReadLookupFlagClass(true);
      if (fActiveFilterClass)
        fActiveFlags |= lookupflag::UseMarkFilteringSet;
      else
        Errors().RaiseWarning(flagToken, QStringLiteral("Empty mark filtering set ignored"));
      continue;
    }
    if (value == QLatin1String("MarkAttachmentType")) {
      // The class pointer itself shows that the flag was used, so an attachment type whose class
      // was empty does not count as used.
      if (fActiveAttachClass)
        Errors().RaiseSyntaxError(Pivot(), QStringLiteral("Lookup flag \"MarkAttachmentType\" already used"));
      // Kept as the lookup's filter class when it has none; an empty one means nothing.
      fActiveAttachClass = ReadLookupFlagClass(true);
      continue;
    }
    bool ok = false;
    int32_t number = value.toInt(&ok);
    // A word that is no number becomes -1 and so gets the same warning as a number out of range.
    if (!ok) number = -1;
    // 15 is 1 + 2 + 4 + 8, all four named bits together; 16 and above are passed over with a
    // warning and the loop goes on.
    if (number < 0 || number > 15) {
      Errors().RaiseWarning(Pivot(), QStringLiteral("lookup flag value \"%s\" is not supported"), {value});
      continue;
    }
    // A number states the whole set of flags and so stands alone. "IgnoreMarks 1" is an error
    // here, and after the break below "1 IgnoreMarks" fails at the expected semicolon.
    if (fActiveFlags != 0 || fActiveAttachClass)
      Errors().RaiseSyntaxError(Pivot(), QStringLiteral("Lookup flag value \"%s\" not allowed here"), {value});
    fActiveFlags |= uint16_t(number & 15);
    break;
  }
  // The filter class carries bit 16 on its own.
  fActiveFlags &= uint16_t(~lookupflag::UseMarkFilteringSet);
  Expect(T::ttSemicolon);
}

// Needs a lookup that already exists. Directly after a lookupflag statement in a feature body
// there is none, so a break there only gives a warning.
void TFEAParser::ParseSubtable() {
  if (dynamic_cast<TGPOSCursiveLookup*>(fActiveLookup.Lookup))
    // Glyphs attach only within one subtable, and each glyph has one entry
    // and one exit anchor whatever subtable names it: a break would only
    // cut attachments (other compilers of the syntax ignore it too).
    Errors().RaiseWarning(Pivot(), QStringLiteral("Subtable break ignored in a cursive attachment lookup"));
  else if (fActiveLookup.Lookup)
    StartSubtable(fActiveLookup, nullptr);
  else
    Errors().RaiseWarning(Pivot(), QStringLiteral("Subtable break not allowed here"));
  Expect(T::ttSemicolon);
}

// ---- substitutions

void TFEAParser::ParseSubstitution() {
  // Kept for messages and compiler data, since the pivot moves on while the rule is read.
  TFEAToken* statement = Pivot();
  Step();
  TClasses input;
  // Stops on the first token that is not part of the sequence. False means a glyph or class was
  // missing and has been reported; reading goes on to the end of the statement, but no rule is
  // made.
  const bool inputFound = ReadGlyphSequence(input, true);
  // A mark makes the rule contextual. The list then holds the glyphs before the marked one, with
  // the marked one last.
  if (IsType(Pivot(), T::ttContextual)) {
    ParseContextSubstitution(statement, input, inputFound);
    return;
  }
  TFEAToken* t = Pivot();
  if (!IsType(t, T::ttKeyword)) Errors().RaiseUnExpectError(t);
  if (t->Keyword() == K::kwfrom) {
    if (input.size() != 1) Errors().RaiseSyntaxError(t, QStringLiteral("A single glyph class expected"));
    Step();
    auto item = std::make_unique<TGSUBSimpleItem>(fFeatureSet);
    item->SetFlags(TGSUBSimpleItemFlags{TGSUBSimpleItemFlag::sifMarkedAsAlternate});
    item->Input().Add(input.front());
    const auto [found, alternates] = ReadGlyphOrClass(true, true, false, true);
    // The class was read as a private copy, so it is freed here. Only its glyphs are used, each as
    // an output class of its own: "from [a.alt1 a.alt2]" gives two outputs, not one class of two.
    std::unique_ptr<TGlyphClass> owned(alternates);
    if (alternates)
      for (TGlyphContainer* glyph : AsGlyphContainers(alternates->Glyphs()))
        item->Output().Add(fFeatureSet->GlyphClasses().ForceByGlyph(glyph));
    // ReadGlyphOrClass ends on its last token, unlike ReadGlyphSequence, which ends on the one
    // after.
    Step();
    CheckPivot(T::ttSemicolon);
    if (inputFound && found) AddSimpleItem(statement, std::move(item));
    return;
  }
  if (t->Keyword() != K::kwby) Errors().RaiseUnExpectError(t);
  Step();
  TFEAToken* replacementToken = Pivot();
  TClasses output;
  const bool outputFound = ReadGlyphSequence(output, true);
  CheckPivot(T::ttSemicolon);
  if (!inputFound || !outputFound) return;  // the missing glyphs were reported
  CheckReplacement(statement, replacementToken, input, output);
  auto item = std::make_unique<TGSUBSimpleItem>(fFeatureSet);
  for (TGlyphClass* c : input) item->Input().Add(c);
  for (TGlyphClass* c : output) item->Output().Add(c);
  AddSimpleItem(statement, std::move(item));
}

// A class replaces a class glyph by glyph and one glyph replaces them all;
// anything else would be compiled into rules the source does not say.
void TFEAParser::CheckReplacement(TFEAToken* aStatement, TFEAToken* aReplacement, const TClasses& aInput,
                                  const TClasses& aOutput) {
  // One class for one: the output has either a single glyph or as many as the input. "sub [a b c]
  // by x" passes, "sub [a b c] by [x y]" fails with 3 against 2.
  if (aInput.size() == 1 && aOutput.size() == 1 && aOutput.front()->GlyphCount() > 1 &&
      aOutput.front()->GlyphCount() != aInput.front()->GlyphCount())
    Errors().RaiseSyntaxError(aReplacement,
                              QStringLiteral("Expected a glyph class with %d elements after \"by\", but found a "
                                             "glyph class with %d elements"),
                              {aInput.front()->GlyphCount(), aOutput.front()->GlyphCount()});
  if (aInput.size() > 1 && aOutput.size() == 1 && aOutput.front()->GlyphCount() > 1)
    Errors().RaiseSyntaxError(aStatement,
                              QStringLiteral("A ligature substitution must be replaced by one glyph, not by a class"));
  // One class for several: each output class is checked by itself. For "sub [f_i f_l] by f [i l]"
  // the input has 2 glyphs and the outputs 1 and 2, so it passes.
  if (aInput.size() == 1 && aOutput.size() > 1)
    for (const TGlyphClass* c : aOutput)
      if (c->GlyphCount() > 1 && c->GlyphCount() != aInput.front()->GlyphCount())
        Errors().RaiseSyntaxError(aStatement,
                                  QStringLiteral("Expected glyph classes with 1 or %d elements after \"by\", but "
                                                 "found a glyph class with %d elements"),
                                  {aInput.front()->GlyphCount(), c->GlyphCount()});
}

// The lookup is settled first because duplicates are judged within the subtable the item would
// join. A rejected item is freed with its unique_ptr; only an accepted one is released to the
// subtable.
void TFEAParser::AddSimpleItem(TFEAToken* aToken, std::unique_ptr<TGSUBSimpleItem> aItem) {
  EnsureSimpleLookup(fActiveLookup, aItem.get(), aToken);
  TAbstractGSUBSimpleLookupSub* sub = fActiveLookup.LookupSimple();
  if (RejectSimpleEntry(aToken, sub, aItem.get())) return;
  sub->Items().Add(aItem.release());
}

bool TFEAParser::RejectSimpleEntry(TFEAToken* aToken, TAbstractGSUBSimpleLookupSub* aSub, TGSUBSimpleItem* aItem) {
  // These checks come before the index is touched, so an entry they refuse does not make a later
  // one look like a duplicate.
  if (CheckEmptyEntry(aToken, aItem) || CheckUselessEntry(aToken, aItem)) return true;
  // The nulls keep class borders apart: "[a b] c" gives a, b, null, c, null and "a [b c]" gives a,
  // null, b, c, null. Without them both would be a, b, c.
  TInputKey key;
  for (const TGlyphClass* c : aItem->Input()) {
    for (const TGlyphContainer* glyph : AsGlyphContainers(c->Glyphs())) key.push_back(glyph);
    key.push_back(nullptr);
  }
  // The test also records the input, so it must run once per entry. The index is kept per
  // subtable: the same input after a subtable break is not reported.
  if (fInputIndex[aSub].insert(std::move(key)).second) return false;
  Errors().RaiseWarning(aToken,
                        QStringLiteral("Unreachable entry due to duplicate input: ") + aItem->Input().Description());
  return true;
}

// Adds a replacement written inside a context rule to the helper lookup, which several rules may
// share. The caller then refers to fHelperLookup.Lookup, which may be a new lookup or the one used
// by the previous rule.
void TFEAParser::AddInlineSimpleItem(TFEAToken* aToken, std::unique_ptr<TGSUBSimpleItem> aItem) {
  switch (fHelperLookup.HasSimpleInputConflict(aItem.get())) {
    case 1:
      // Starting afresh leaves the earlier helper lookup as it was for the context rules that
      // already call it.
      fHelperLookup.Clear();
      break;
    case 2:
      return;  // the in-line lookup has this rule already
    default:
      break;
  }
  EnsureSimpleLookup(fHelperLookup, aItem.get(), aToken);
  TAbstractGSUBSimpleLookupSub* sub = fHelperLookup.LookupSimple();
  if (RejectSimpleEntry(aToken, sub, aItem.get())) return;
  sub->Items().Add(aItem.release());
}

// Takes the glyphs read up to the first mark: the last one is the first input glyph, the rest are
// backtrack. Pivot must be on a token worth reporting, as it becomes the rule's position.
std::unique_ptr<TContextRule> TFEAParser::NewContextRule(TClasses& aMarkedSequence) {
  auto rule = std::make_unique<TContextRule>(fFeatureSet);
  SetCompilerData(rule.get(), Pivot())->SetRefToken(Pivot());
  if (!aMarkedSequence.empty()) {
    rule->Input().Add(aMarkedSequence.back());
    // Backtrack is stored nearest glyph first, as OpenType wants it: "a b c'" gives input c and
    // backtrack b, a. The signed index makes a list of one glyph start at -1 and skip the loop.
    for (int32_t i = int32_t(aMarkedSequence.size()) - 2; i >= 0; --i)
      rule->BackTrack().Add(aMarkedSequence[size_t(i)]);
  }
  return rule;
}

// Reads on from the first mark to the ";". Marked glyphs join the input, unmarked ones the
// lookahead, and the action is either named lookups or one in-line replacement after "by".
void TFEAParser::ParseContextSubstitution(TFEAToken* aStatement, TClasses& aList, bool aAllFound) {
  Step();
  std::unique_ptr<TContextRule> rule = NewContextRule(aList);
  bool allFound = aAllFound;
  int32_t nullCount = 0;
  bool namedLookup = false;
  TClasses sequence;
  while (!IsType(Pivot(), T::ttSemicolon)) {
    TFEAToken* t = Pivot();
    if (IsKeyword(t, K::kwlookup)) {
      Step();
      const QString name = ReadName();
      TAbstractFeatureSetLookup* lookup = LookupByName(name);
      if (!lookup) Errors().RaiseSyntaxError(Pivot(), QStringLiteral("lookup \"%s\" is not declared"), {name});
      if (!lookup->IsGSUB())
        Errors().RaiseSyntaxError(Pivot(), QStringLiteral("lookup \"%s\" is not GSUB based"), {lookup->Name()});
      // A lookup applies at the marked glyph just before it. In "a' lookup L1 b' c' lookup L2" the
      // input counts are 1 and 3, so the indexes are 0 and 2. A NULL' adds no input glyph but
      // moves the index of later lookups up by one.
      rule->SubstTables().Add(lookup, nullCount + rule->Input().Count() - 1);
      if (fParseMode != TParseMode::pmLookup) {
        TCompilerData<TFEAToken>* data = EnsureData(lookup, Pivot());
        if (!data->RefToken()) data->SetRefToken(Pivot());
      }
      namedLookup = true;
      Step();
    } else if (IsKeyword(t, K::kwNULL)) {
      Step();
      CheckPivot(T::ttContextual);
      Step();
      ++nullCount;
    } else if (IsKeyword(t, K::kwby)) {
      if (namedLookup)
        Errors().RaiseSyntaxError(t, QStringLiteral("Mixing reference named lookups with in-line is not allowed"));
      Step();
      TFEAToken* replacementToken = Pivot();
      TClasses replacement;
      allFound = ReadGlyphSequence(replacement, true) && allFound;
      CheckPivot(T::ttSemicolon);
      // Returns before any lookup is made, so a dropped rule leaves no empty context or in-line
      // lookup behind.
      if (!allFound) return;  // the missing glyphs were reported; the rule is dropped
      TClasses input;
      for (TGlyphClass* c : rule->Input()) input.push_back(c);
      CheckReplacement(aStatement, replacementToken, input, replacement);
      // The context lookup first, then its in-line lookup, as the source reads.
      EnsureContextLookup(fActiveLookup, TLookupContextType::ctGSUB, aStatement);
      auto item = std::make_unique<TGSUBSimpleItem>(fFeatureSet);
      for (TGlyphClass* c : rule->Input()) item->Input().Add(c);
      for (TGlyphClass* c : replacement) item->Output().Add(c);
      AddInlineSimpleItem(aStatement, std::move(item));
      // The in-line lookup holds the marked glyphs as its whole input, so it is applied at index
      // 0, where they begin.
      if (fHelperLookup.Lookup) rule->SubstTables().Add(fHelperLookup.Lookup, 0);
      break;
    } else if (IsType(t, T::ttKeyword)) {
      Errors().RaiseUnExpectError(t);
    } else {
      // The list is passed again without being cleared, so this relies on ReadGlyphSequence
      // starting it anew. In "a' b' c;" the run b stops at a mark and becomes input, while c stops
      // at the semicolon and becomes lookahead.
      allFound = ReadGlyphSequence(sequence, true) && allFound;
      const bool marked = IsType(Pivot(), T::ttContextual);
      for (TGlyphClass* c : sequence) (marked ? rule->Input() : rule->LookAhead()).Add(c);
      if (marked) Step();
    }
  }
  if (!allFound) return;
  // Keeps access to the rule after the unique_ptr has given it up.
  TContextRule* added = rule.get();
  AddContextRule(rule.release(), TLookupContextType::ctGSUB, aStatement);
  // A substitution with neither a lookup nor a "by" is refused here. Rules that are meant to do
  // nothing come through ParseIgnoreRules, which has no such test.
  if (added->SubstTables().Count() == 0)
    Errors().RaiseSyntaxError(aStatement, QStringLiteral("Missing contextual statements"));
}

void TFEAParser::ParseIgnore() {
  Step();
  fWalker.CheckPivotKeyword();
  // The keyword after "ignore" settles whether the rules go to a GSUB or a GPOS context lookup.
  switch (Pivot()->Keyword()) {
    case K::kwpos:
    case K::kwposition:
      ParseIgnoreRules(TLookupContextType::ctGPOS);
      break;
    case K::kwsub:
    case K::kwsubstitute:
      ParseIgnoreRules(TLookupContextType::ctGSUB);
      break;
    default:
      Errors().RaiseUnExpectError(Pivot());
  }
}

// Makes one context rule without lookups for each comma-separated part: such a rule matches and
// changes nothing, which keeps later rules of the lookup from applying there. "ignore sub a b',
// c';" gives two rules.
void TFEAParser::ParseIgnoreRules(TLookupContextType aKind) {
  TFEAToken* statement = Pivot();
  while (!IsType(Pivot(), T::ttSemicolon)) {
    // Steps over the keyword the first time and over the comma after that.
    Step();
    TClasses sequence;
    bool allFound = ReadGlyphSequence(sequence, false);
    CheckPivot(T::ttContextual);
    Step();
    std::unique_ptr<TContextRule> rule = NewContextRule(sequence);
    while (!IsType(Pivot(), T::ttComma) && !IsType(Pivot(), T::ttSemicolon)) {
      allFound = ReadGlyphSequence(sequence, true) && allFound;
      const bool marked = IsType(Pivot(), T::ttContextual);
      for (TGlyphClass* c : sequence) (marked ? rule->Input() : rule->LookAhead()).Add(c);
      if (marked) Step();
    }
    // A missing glyph drops only its own part; the other parts of the statement are still added.
    if (allFound) AddContextRule(rule.release(), aKind, statement);
  }
}

void TFEAParser::ParseReverseSubstitution() {
  TFEAToken* statement = Pivot();
  if (fParseMode == TParseMode::pmLookup)
    Errors().RaiseSyntaxError(
        statement,
        QStringLiteral("Can not compile reverse chaining single substitution while editing a single lookup"));
  Step();
  TClasses sequence;
  bool allFound = ReadGlyphSequence(sequence, false);
  CheckPivot(T::ttContextual);
  Step();
  // Must be read before EnsureReverseLookup, which makes a new subtable the current one. It stays
  // null for the first rule of a lookup.
  TGSUBRevChainingContextLookupSub* previousSub = fActiveLookup.LookupReverseContext();
  TContextRule* previous = previousSub ? &previousSub->Rule() : nullptr;
  EnsureReverseLookup(statement);
  // The rule lives in the subtable and is filled in place, unlike the context rules above, which
  // are built apart and then added. A rule that fails must therefore take its subtable with it.
  TContextRule& rule = fActiveLookup.LookupReverseContext()->Rule();
  TGlyphClass* marked = sequence.empty() ? nullptr : sequence.back();
  if (marked) rule.Input().Add(marked);
  // Nearest glyph first, as in NewContextRule.
  for (int32_t i = int32_t(sequence.size()) - 2; i >= 0; --i) rule.BackTrack().Add(sequence[size_t(i)]);
  for (;;) {
    TFEAToken* t = Pivot();
    if (IsType(t, T::ttSemicolon)) break;
    if (IsKeyword(t, K::kwlookup))
      Errors().RaiseSyntaxError(
          t, QStringLiteral("Reverse chaining single substitution does not support reference to a named lookup"));
    if (IsKeyword(t, K::kwby)) {
      Step();
      TClasses replacement;
      allFound = ReadGlyphSequence(replacement, true) && allFound;
      // Asked only when all glyphs were found, since a missing one shortens the list and has been
      // reported already.
      if (replacement.size() != 1 && allFound)
        Errors().RaiseSyntaxError(
            t, QStringLiteral("Reverse chaining single substitution can specify only single substitutions"));
      CheckPivot(T::ttSemicolon);
      if (allFound && marked) {
        // The export takes a subtable's coverage from the whole in-line
        // lookup it calls: a rule of another context gets one of its own.
        const bool sameContext = previous && previous->BackTrack().Matches(rule.BackTrack()) &&
                                 previous->Input().Matches(rule.Input()) &&
                                 previous->LookAhead().Matches(rule.LookAhead());
        // Rules in the same context go on sharing the in-line lookup; the first rule of a lookup
        // has no previous one and so always starts with a fresh one. The comparison is complete at
        // this point because "by" ends the context.
        if (!sameContext) fHelperLookup.Clear();
        auto item = std::make_unique<TGSUBSimpleItem>(fFeatureSet);
        item->Input().Add(marked);
        item->Output().Add(replacement.front());
        AddInlineSimpleItem(statement, std::move(item));
        if (fHelperLookup.Lookup) rule.SubstTables().Add(fHelperLookup.Lookup, 0);
      }
      break;
    }
    if (IsType(t, T::ttKeyword)) Errors().RaiseUnExpectError(t);
    allFound = ReadGlyphSequence(sequence, false) && allFound;
    // Only one glyph may be marked, and it was read before the loop, so a second mark is an error.
    if (IsType(Pivot(), T::ttContextual))
      Errors().RaiseSyntaxError(
          Pivot(), QStringLiteral("Reverse chaining single substitution can specify only single substitutions"));
    for (TGlyphClass* c : sequence) rule.LookAhead().Add(c);
  }
  if (!allFound) {
    fActiveLookup.DeleteLastSub();  // a rule with missing glyphs is dropped
    return;
  }
  if (rule.SubstTables().Count() == 0)
    Errors().RaiseSyntaxError(statement, QStringLiteral("Missing contextual statement"));
  // Comes last because the rule needs its lookup reference before it can be compared. A rule equal
  // to the one before it would only repeat that subtable, and the last subtable is the one opened
  // for it.
  if (previous && rule.Matches(previous)) fActiveLookup.DeleteLastSub();
}

}  // namespace qm
