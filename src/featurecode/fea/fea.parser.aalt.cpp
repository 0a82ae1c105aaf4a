// The access-all-alternates feature: its own substitutions and the single
// and alternate substitutions of the features it names, gathered per input
// glyph and built into one single and one alternate lookup at the end.
#include <vector>

#include "document/glyphcontainer.h"
#include "featurecode/fea/fea.parser.h"
#include "featurecode/otlf/otlf.compiler.utils.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "layout/otlf.gsub.alternate.h"
#include "layout/otlf.gsub.simplebase.h"
#include "layout/otlf.gsub.single.h"

namespace qm {

namespace {

// Bounds the recursion in ProcessLookup. The directly collected lookup has depth 0 and depth 10 is
// still processed, so at most eleven levels are followed.
constexpr int32_t kMaxAaltDepth = 10;

}  // namespace

// Returns null for a glyph that has no group yet. The index stores positions in fGroups, and the
// vector itself keeps the groups in the order their glyphs were first met.
TAaltGroup* TAaltGroups::FindGroup(const TGlyphContainer* aGlyph) const {
  auto it = fIndex.find(aGlyph);
  return it == fIndex.end() ? nullptr : fGroups[it->second].get();
}

// Splits one substitution into per-glyph groups, pairing by position. "sub [a b] by [x y]" gives a
// the alternate x and b the alternate y, while "sub [a b] by x" gives both of them x, since
// position 1 falls back to 0. Only glyph pointers are kept, so the item may be destroyed after the
// call.
void TAaltGroups::ProcessEntry(const TGSUBSimpleItem* aItem) {
  if (aItem->Input().Count() == 0) return;
  const TGlyphClass* input = aItem->Input().Items(0);
  for (int32_t i = 0; i < input->GlyphCount(); ++i) {
    TGlyphContainer* glyph = AsGlyphContainer(input->Glyphs().Items(i));
    TAaltGroup* group = FindGroup(glyph);
    if (!group) {
      // The index is taken before the push, so it is exactly the position the new group will get.
      fIndex[glyph] = fGroups.size();
      fGroups.push_back(std::make_unique<TAaltGroup>());
      group = fGroups.back().get();
      group->Input = glyph;
    }
    // The glyph at the input's position, or the first once a class is shorter.
    int32_t position = i;
    // A reset position stays at 0 for the output classes that follow. With outputs [x y], [z], [v
    // w], the input glyph at position 1 collects y, then z, then v.
    for (const TGlyphClass* output : aItem->Output()) {
      if (position >= output->GlyphCount()) position = 0;
      if (output->GlyphCount() == 0) continue;
      TGlyphContainer* alternate = AsGlyphContainer(output->Glyphs().Items(position));
      // Seen drops repeats while Output keeps the order of first arrival, which becomes the order
      // of the alternates offered to the user.
      if (group->Seen.insert(alternate).second) group->Output.push_back(alternate);
    }
  }
}

// Gathers single and alternate items of a lookup, and follows contextual rules into the lookups
// they call, since the visible substitutions are made there. Items of other kinds are passed over.
void TAaltGroups::ProcessLookup(const TAbstractFeatureSetLookup* aLookup, int32_t aDepth) {
  // Contextual lookups may call each other or themselves. Without this limit such a cycle would
  // recurse until the stack is exhausted.
  if (aDepth > kMaxAaltDepth) return;
  for (TAbstractFeatureSetLookupSub* sub : aLookup->SubTables()) {
    if (auto* simple = dynamic_cast<TAbstractGSUBSimpleLookupSub*>(sub)) {
      for (const TGSUBSimpleItem* item : simple->Items()) {
        const TGSUBSimpleItemType kind = item->GetItemType();
        if (kind == TGSUBSimpleItemType::sitSingle || kind == TGSUBSimpleItemType::sitAlternate) ProcessEntry(item);
      }
    } else if (auto* context = dynamic_cast<TAbstractContextBaseLookupSub*>(sub)) {
      for (const TContextRule* rule : context->Rules())
        for (const TContextSubstTable* call : rule->SubstTables())
          if (call->Table) ProcessLookup(call->Table, aDepth + 1);
    }
  }
}

// Adds a lookup once, however many features refer to it, and keeps the order of first addition.
// The contents are not read here, because the lookup may still be receiving rules.
void TAaltGroups::AddLookup(TAbstractFeatureSetLookup* aLookup) {
  if (std::find(fLookups.begin(), fLookups.end(), aLookup) == fLookups.end()) fLookups.push_back(aLookup);
}

void TAaltGroups::ProcessLookups() {
  for (const TAbstractFeatureSetLookup* lookup : fLookups) ProcessLookup(lookup, 0);
}

// Notes a lookup for the end of the parse if the current feature is one the aalt block named.
// Outside a feature, or before an aalt block has set fAaltFeature, it does nothing.
void TFEAParser::CollectAaltLookup(TAbstractFeatureSetLookup* aLookup) {
  if (!fAaltFeature || !fProvider.FeatureToken()) return;
  const TOpenTypeFeatureTagRec tag = fProvider.FeatureTag();
  for (const TOpenTypeFeatureTagRec& named : fAaltFeatures)
    if (named == tag) {
      fAaltGroups.AddLookup(aLookup);
      return;
    }
}

// Entered with the pivot before the opening brace and left with it on the closing one. A second
// aalt block reuses the feature and the two lookups made by the first, so the statements of all
// blocks end up in the same groups.
void TFEAParser::ParseAaltFeature(TFEAToken* aTagToken) {
  if (!fAaltFeature) {
    fAaltFeature = fFeatureSet->AddFeature(FeatureTag("aalt"));
    EnsureData(fAaltFeature, aTagToken)->SetRefToken(aTagToken);
    // Runs only with the first aalt block, so the feature goes to the language systems registered
    // by then.
    for (TOpenTypeFeatureLanguage* language : fLanguageSystems) language->Features().Add(fAaltFeature);
    auto make = [&](const TOpenTypeFeatureSet::TLookupFactory& aFactory) {
      TAbstractFeatureSetLookup* lookup = fFeatureSet->AddLookup(aFactory);
      lookup->SetName(
          QStringLiteral("%1InlineLookup%2").arg(QLatin1String(kTempLookupPrefix)).arg(fFeatureSet->Lookups().Count()));
      // FinishAalt reads subtable 0 of both lookups without checking for it, so it has to exist
      // from the start.
      lookup->AddSubTable();
      SetCompilerData(lookup, aTagToken)->SetRefToken(aTagToken);
      return lookup;
    };
    fAaltSingle =
        make([](TOpenTypeFeatureSet* aSet) -> TAbstractFeatureSetLookup* { return new TGSUBSingleLookup(aSet); });
    fAaltAlternate =
        make([](TOpenTypeFeatureSet* aSet) -> TAbstractFeatureSetLookup* { return new TGSUBAlternateLookup(aSet); });
  }
  Expect(T::ttCurlyBracketOpen);
  // The tag of the latest "feature" statement. A names block carries no tag of its own, so this is
  // what ties it to its feature.
  TOpenTypeFeatureTagRec lastTag;
  for (;;) {
    Step();
    TFEAToken* t = Pivot();
    if (IsType(t, T::ttCurlyBracketClose)) return;
    if (IsType(t, T::ttSemicolon)) continue;  // an empty statement
    if (IsType(t, T::ttAt)) {
      ParseGlyphClassDefinition();
      continue;
    }
    // After "feature ss03;" the identifier has to be featureNames, and after "feature cv05;" it
    // has to be cvParameters. After other tags the identifier is passed over.
    if (IsType(t, T::ttIdentifier)) {
      const QString tag = lastTag.ToWideString();
      int number = 0;
      const bool numbered = TryGetFeatureTagNumber(lastTag, number);
      if (numbered && tag.startsWith(QLatin1String("ss")) && number >= 1 && number <= 20) {
        if (t->Value() != QLatin1String("featureNames")) Errors().RaiseUnExpectError(t);
        ParseFeatureNames(lastTag);
      } else if (numbered && tag.startsWith(QLatin1String("cv")) && number >= 1 && number <= 99) {
        if (t->Value() != QLatin1String("cvParameters")) Errors().RaiseUnExpectError(t);
        ParseCvParameters(lastTag);
      }
      continue;
    }
    if (!IsType(t, T::ttKeyword)) Errors().RaiseUnExpectError(t);
    switch (t->Keyword()) {
      case K::kwanchorDef:
        Errors().RaiseWarning(t, QStringLiteral("Suspicious place to define a named anchor"));
        ParseAnchorDef();
        break;
      case K::kwfeature: {
        lastTag = ReadFeatureTag();
        if (lastTag == FeatureTag("aalt"))
          Errors().RaiseSyntaxError(Pivot(), QStringLiteral("Can not include aalt feature to itself; all single and "
                                                            "alternate substitutions will be added"));
        // A tag named twice is stored twice, which has no effect, because CollectAaltLookup stops
        // at the first match.
        fAaltFeatures.push_back(lastTag);
        Expect(T::ttSemicolon);
        break;
      }
      case K::kwinclude:
        ParseInclude();
        break;
      case K::kwlookup:
        ParseAaltLookupReference();
        break;
      case K::kwmarkClass:
        ParseMarkClass();
        break;
      case K::kwsub:
      case K::kwsubstitute:
        ParseAaltSubstitution();
        break;
      case K::kwvalueRecordDef:
        ParseValueRecordDef();
        break;
      default:
        Errors().RaiseUnExpectError(t);
    }
  }
}

// A lookup the block names is the feature's own, where the file defines
// it: a writer keeps the lookup order of a font whose alternates come after
// other substitutions.
void TFEAParser::ParseAaltLookupReference() {
  TFEAToken* statement = Pivot();
  Step();
  const QString label = ReadName();
  // A name followed by anything but a semicolon is taken for the start of a lookup block, which
  // aalt does not accept.
  if (!fWalker.NextIfType(T::ttSemicolon))
    Errors().RaiseSyntaxError(statement, QStringLiteral("Lookup blocks cannot be placed inside aalt; define \"%s\" "
                                                        "outside and refer to it"),
                              {label});
  TAbstractFeatureSetLookup* lookup = LookupByName(label);
  if (!lookup) Errors().RaiseSyntaxError(statement, QStringLiteral("lookup name \"%s\" not defined"), {label});
  const auto* placeholder = dynamic_cast<const TCompilerLookup*>(lookup);
  // A lookup that was defined but came out empty is represented by a placeholder. The reference is
  // valid, but there is nothing to attach to the feature.
  if (placeholder && placeholder->CompilerLookupType() == TCompilerLookupType::cltEmpty) return;
  EnsureData(lookup, statement)->SetRefToken(statement);
  // The lookup is attached whole and does not pass through the glyph groups, so its substitutions
  // are not merged with the gathered ones.
  if (!fAaltFeature->Lookups().Contains(lookup)) fAaltFeature->Lookups().Add(lookup);
}

// Reads "sub a by b;" or "sub a from [b c];" into a temporary item and hands it to the groups. No
// lookup is written here, since whether a glyph needs a single or an alternate substitution is
// known only when everything has been gathered.
void TFEAParser::ParseAaltSubstitution() {
  TFEAToken* statement = Pivot();
  Step();
  TClasses input;
  const bool inputFound = ReadGlyphSequence(input, true);
  if (IsType(Pivot(), T::ttContextual))
    Errors().RaiseSyntaxError(Pivot(), QStringLiteral("Contextual substitution not allowed in aalt"));
  if (input.size() > 1)
    Errors().RaiseSyntaxError(statement, QStringLiteral("Ligature substitution not allowed in aalt"));
  TGSUBSimpleItem item(fFeatureSet);
  TFEAToken* t = Pivot();
  bool outputFound = true;
  if (IsKeyword(t, K::kwby)) {
    Step();
    TClasses output;
    outputFound = ReadGlyphSequence(output, true);
    if (output.size() > 1)
      Errors().RaiseSyntaxError(statement, QStringLiteral("Multiple substitution not allowed in aalt"));
    if (!input.empty()) item.Input().Add(input.front());
    for (TGlyphClass* c : output) item.Output().Add(c);
  } else if (IsKeyword(t, K::kwfrom)) {
    Step();
    item.SetFlags(TGSUBSimpleItemFlags{TGSUBSimpleItemFlag::sifMarkedAsAlternate});
    if (!input.empty()) item.Input().Add(input.front());
    const auto [found, alternates] = ReadGlyphOrClass(true, true, false, true);
    // The class read here is freed at the end of this branch, so the item must not refer to it.
    std::unique_ptr<TGlyphClass> owned(alternates);
    outputFound = found;
    // Each alternate becomes an output class of one glyph. With "sub a from [x y]" the outputs are
    // x and y, and a collects both. Passed as one class, only x at position 0 would be collected.
    if (alternates)
      for (TGlyphContainer* glyph : AsGlyphContainers(alternates->Glyphs()))
        item.Output().Add(fFeatureSet->GlyphClasses().ForceByGlyph(glyph));
    Step();
  } else {
    Errors().RaiseUnExpectError(t);
  }
  // The syntax is checked before the early returns below, so a statement that is dropped for
  // missing glyphs still has to be well formed and leaves the pivot on its semicolon.
  CheckPivot(T::ttSemicolon);
  if (!inputFound || !outputFound || input.empty()) return;
  if (CheckUselessEntry(statement, &item)) return;
  fAaltGroups.ProcessEntry(&item);
}

// Has to run once, after the last statement, because the named features may come after the aalt
// block. It turns each group into one item and then removes whichever of the two lookups stayed
// empty.
void TFEAParser::FinishAalt() {
  if (!fAaltFeature) return;
  // The substitutions written in the aalt block are already in the groups, so they come first. If
  // aalt has "sub a by x;" and a named feature has "sub a by y;", the alternates of a are x, then
  // y.
  fAaltGroups.ProcessLookups();
  auto* single = static_cast<TAbstractGSUBSimpleLookupSub*>(fAaltSingle->SubTables().Items(0));
  auto* alternate = static_cast<TAbstractGSUBSimpleLookupSub*>(fAaltAlternate->SubTables().Items(0));
  TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  for (const auto& group : fAaltGroups.Groups()) {
    auto* item = new TGSUBSimpleItem(fFeatureSet);
    item->Input().Add(classes.ForceByGlyph(group->Input));
    // One alternate makes a plain single substitution. With x and y gathered, the item goes to the
    // alternate lookup, where the user picks one of them.
    if (group->Output.size() == 1) {
      item->Output().Add(classes.ForceByGlyph(group->Output.front()));
      single->Items().Add(item);
    } else {
      item->SetFlags(TGSUBSimpleItemFlags{TGSUBSimpleItemFlag::sifMarkedAsAlternate});
      for (TGlyphContainer* glyph : group->Output) item->Output().Add(classes.ForceByGlyph(glyph));
      alternate->Items().Add(item);
    }
  }
  single->SortItems();
  alternate->SortItems();
  // The single lookup, then the alternate lookup, ahead of every other, and
  // the feature lists them in that order, as feaLib builds it.
  std::vector<TAbstractFeatureSetLookup*> kept;
  for (TAbstractFeatureSetLookup* lookup : {fAaltSingle, fAaltAlternate}) {
    // A deleted lookup is not added to kept, so the loops below never touch its pointer.
    if (lookup->SubTables().Items(0)->GetEmpty())
      fFeatureSet->DeleteLookup(lookup);
    else
      kept.push_back(lookup);
  }
  // Prepending reverses the order, so the list is walked backwards: the alternate lookup goes to
  // the front first, then the single lookup ahead of it.
  for (auto it = kept.rbegin(); it != kept.rend(); ++it) {
    fLookupOrderList.prepend((*it)->Name());
    fLookupOrderNames.insert((*it)->Name());
  }
  for (TAbstractFeatureSetLookup* lookup : kept) fAaltFeature->Lookups().Add(lookup);
}

}  // namespace qm
