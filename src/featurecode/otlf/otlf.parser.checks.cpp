// The steps after the grammar: placeholder and context lookups of undecided
// table replaced by lookups of the right class, the declaration order of the
// lookups, feature parameters copied into the feature set, and the checks.
#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "document/fontcontainer.h"
#include "featurecode/otlf/otlf.parser.base.h"
#include "fontdata/otspec.features.h"
#include "foundation/utils.format.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.helpers.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "layout/otlf.common.chainedcontext.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.gsub.alternate.h"
#include "layout/otlf.gsub.ligature.h"
#include "layout/otlf.gsub.multiple.h"
#include "layout/otlf.gsub.revchaincontext.h"
#include "layout/otlf.gsub.single.h"
#include "layout/otlf.lookuptypes.h"

namespace qm {

namespace {

// The class is fixed at compile time through L and the lambda captures nothing, so one factory can
// serve whichever feature set is passed in when it runs.
template <class L>
TOpenTypeFeatureSet::TLookupFactory FactoryOf() {
  return [](TOpenTypeFeatureSet* aSet) -> TAbstractFeatureSetLookup* { return new L(aSet); };
}

}  // namespace

// Works in passes until no lookup of internal type 0 is left pending. Several passes can be needed
// because a context lookup takes its table from the lookups it calls, and those may themselves be
// undecided when it is visited.
void TAbstractOTLFParserBase::ProcessUnknownLookups() {
  fReplaceLater.clear();
  fResolvedLater.clear();
  TFeatureSetLookupList& lookups = fFeatureSet->Lookups();
  // Empty placeholders must go before the passes start: ResolveUnknownLookup answers false for
  // them even when forced, so one left in the list would stay pending and the loop below would not
  // end. The walk runs backwards so that a deletion does not shift the indexes still to be
  // visited.
  for (int32_t i = lookups.Count() - 1; i >= 0; --i) {
    auto* placeholder = dynamic_cast<TCompilerLookup*>(lookups[i]);
    if (placeholder && placeholder->GetInternalLookupType() == 0 &&
        placeholder->CompilerLookupType() == TCompilerLookupType::cltEmpty)
      fFeatureSet->DeleteLookup(placeholder);
  }
  bool force = false;
  // Resets the flag on every way out, an exception from a raised error included. A flag left true
  // would make a later ResolveUnknownGSUBLookup queue its replacement with no pass end to carry it
  // out.
  struct TPassEnds {
    bool& Flag;
    ~TPassEnds() { Flag = false; }
  } passEnds{fReplaceAtPassEnd};
  fReplaceAtPassEnd = true;
  for (;;) {
    int32_t pending = 0, resolved = 0;
    for (int32_t i = lookups.Count() - 1; i >= 0; --i) {
      TAbstractFeatureSetLookup* lookup = lookups[i];
      // A placeholder already resolved in this pass still sits in the list with type 0 until the
      // pass ends; without the second test it could be resolved twice, the second time after its
      // rules have moved away.
      if (lookup->GetInternalLookupType() != 0 || fResolvedLater.count(lookup)) continue;
      if (ResolveUnknownLookup(lookup, force))
        ++resolved;
      else
        ++pending;
    }
    // The placeholders resolved in this pass give their places to their
    // lookups at once. A context lookup that calls one meanwhile sees a GSUB
    // lookup either way.
    fFeatureSet->ReplaceAndDeleteLookups(fReplaceLater);
    // The queued pairs are used up. An old address left in fResolvedLater could match a lookup
    // allocated later, which the next pass would then skip.
    fReplaceLater.clear();
    fResolvedLater.clear();
    // Two undecided context lookups that call only each other show why force exists: the first
    // pass ends with pending 2 and resolved 0, force becomes true, and the second pass settles
    // both as GSUB.
    if (pending == 0) break;
    // A pass that resolved nothing forces the next one, so the passes end.
    force = resolved == 0;
  }
}

// Returns true once a replacement exists, with aLookup then pointing to it, and false when the
// lookup has to wait for another pass. Only context lookups take notice of aForce.
bool TAbstractOTLFParserBase::ResolveUnknownLookup(TAbstractFeatureSetLookup*& aLookup, bool aForce) {
  if (auto* placeholder = dynamic_cast<TCompilerLookup*>(aLookup)) {
    switch (placeholder->CompilerLookupType()) {
      // A placeholder of these kinds stands for a name that was used but not declared, so the
      // error is placed at the token of the reference; there is no declaration to point to.
      case TCompilerLookupType::cltReference:
      case TCompilerLookupType::cltContextRef:
        fErrors->RaiseSyntaxError(GetCompilerDataBase(placeholder)->RefTokenBase(),
                                  QStringLiteral("Undeclared lookup \"%s\""), {StripTempName(placeholder->Name())});
      case TCompilerLookupType::cltSimpleGSUB:
        ResolveUnknownGSUBLookup(aLookup);
        return true;
      case TCompilerLookupType::cltEmpty:
        return false;
    }
    return false;
  }
  // Tested after the placeholders, as a context lookup already holds its rules in a class of its
  // own and lacks only the choice between GSUB and GPOS.
  if (dynamic_cast<TAbstractContextBaseLookup*>(aLookup)) return ResolveContextLookup(aLookup, aForce);
  fErrors->RaiseInternalError(QStringLiteral("Unknown lookup type cannot be resolved \"%s\" (%s)"),
                              {aLookup->Name(), QString::fromLatin1(aLookup->GetClassName())});
}

// Puts aNew in the place of aLookup and carries over name, filter class, flags and compiler data.
// With aLater the exchange is only queued and the old lookup stays in the set until the pass ends;
// otherwise the old one is deleted here.
void TAbstractOTLFParserBase::ReplaceResolved(TAbstractFeatureSetLookup*& aLookup, TAbstractFeatureSetLookup* aNew,
                                              bool aLater) {
  TAbstractFeatureSetLookup* old = aLookup;
  aNew->SetName(old->Name());
  aNew->SetFilterClass(old->FilterClass());
  aNew->SetFlags(old->Flags());
  // The compiler data goes with the lookup: a copy for the new one, the old
  // one's slot cleared.
  if (auto* data = dynamic_cast<TCompilerDataBase*>(old->UserData())) {
    // Both tokens are carried over because CheckLookups reads them later: a missing declaration
    // token counts as undeclared, a missing reference token as unreferenced.
    TCompilerDataBase* moved = NewCompilerData(data->DeclTokenBase(), TCompilerDataState::udsDeclared, aNew);
    moved->SetRefTokenBase(data->RefTokenBase());
    aNew->SetUserData(std::unique_ptr<TObjectEx>(moved));
    old->SetUserData(nullptr);
  }
  // The pair tells the pass end what to exchange, and the set tells the running pass to leave the
  // old lookup alone.
  if (aLater) {
    fReplaceLater.emplace_back(old, aNew);
    fResolvedLater.insert(old);
  } else {
    // A lookup resolved this pass and replaced again at once (a VOLT single
    // substitution that turns out to be alternates): its placeholder's
    // place goes to the newest lookup at the pass end.
    for (auto& pending : fReplaceLater)
      if (pending.second == old) pending.second = aNew;
    // References and place move to the new lookup before the old one is deleted. The loop above
    // has already turned a queued pair (P, S) into (P, A) when S is replaced by A, so the queue
    // holds no pointer to the deleted S.
    fFeatureSet->ReplaceLookup(old, aNew, true, true);
    fFeatureSet->DeleteLookup(old);
  }
  // The caller's pointer must follow, since the old lookup may be gone by now.
  aLookup = aNew;
}

// Turns a placeholder filled with simple substitution rules into a lookup of the class its rules
// call for, judged by DetermineItemType over the whole placeholder, so all its subtables end up in
// one lookup class.
void TAbstractOTLFParserBase::ResolveUnknownGSUBLookup(TAbstractFeatureSetLookup*& aLookup) {
  auto* placeholder = dynamic_cast<TCompilerLookup*>(aLookup);
  if (!placeholder || placeholder->CompilerLookupType() != TCompilerLookupType::cltSimpleGSUB)
    fErrors->RaiseInternalError(QStringLiteral("Unable to resolve unknown lookup (invalid compiler type)"));
  TOpenTypeFeatureSet::TLookupFactory factory;
  switch (placeholder->DetermineItemType()) {
    case TGSUBSimpleItemType::sitSingle:
      factory = FactoryOf<TGSUBSingleLookup>();
      break;
    case TGSUBSimpleItemType::sitMultiple:
      factory = FactoryOf<TGSUBMultipleLookup>();
      break;
    case TGSUBSimpleItemType::sitAlternate:
      factory = FactoryOf<TGSUBAlternateLookup>();
      break;
    case TGSUBSimpleItemType::sitLigature:
      factory = FactoryOf<TGSUBLigatureLookup>();
      break;
    default:
      fErrors->RaiseSyntaxError(GetCompilerDataBase(placeholder)->DeclTokenBase(),
                                QStringLiteral("Unknown GSUB lookuptype"));
  }
  TAbstractFeatureSetLookup* replacement = fFeatureSet->AddLookup(factory);
  // The rules move over, subtable by subtable.
  for (int32_t i = 0; i < placeholder->SubTables().Count(); ++i) {
    TCompilerLookupSub* source = placeholder->Sub(i);
    // The cast relies on the factory having made one of the four classes chosen above, whose
    // subtables share this base and its item list.
    auto* target = static_cast<TAbstractGSUBSimpleLookupSub*>(replacement->AddSubTable(source->Name()));
    // This is a move, not a copy: the placeholder's rules must not be read after it, even though
    // the placeholder itself can stay in the set until the pass ends.
    target->Items().AssignMove(source->Items());
  }
  // During ProcessUnknownLookups the flag is true and the exchange waits for the pass end; in a
  // call from elsewhere the flag is false and it happens at once.
  ReplaceResolved(aLookup, replacement, fReplaceAtPassEnd);
}

// Decides the table from the lookups that the rules call, then from the table the context lookup
// itself reports, and last by force. Returns false, with nothing changed, if none of these gives
// an answer yet.
bool TAbstractOTLFParserBase::ResolveContextLookup(TAbstractFeatureSetLookup*& aLookup, bool aForce) {
  auto* context = static_cast<TAbstractContextBaseLookup*>(aLookup);
  enum class TTable { Undecided, GSUB, GPOS };
  const bool reverse = context->ParserIsReverse();
  TTable table = TTable::Undecided;
  // A reverse context needs no decision, as its replacement is a GSUB class whatever its rules
  // refer to. Mixed references are therefore not looked for here in that case.
  if (!reverse) {
    for (int32_t s = 0; s < context->SubTables().Count(); ++s) {
      for (TContextRule* rule : context->Sub(s)->Rules()) {
        for (const TContextSubstTable* reference : rule->SubstTables()) {
          const TAbstractFeatureSetLookup* target = reference->Table;
          // A reference without a lookup has no say in the choice, nor has a target that is itself
          // undecided, which is passed over a few lines below.
          if (!target) continue;
          TTable wanted = TTable::Undecided;
          if (target->IsGPOS())
            wanted = TTable::GPOS;
          else if (target->IsGSUB())
            wanted = TTable::GSUB;
          if (wanted == TTable::Undecided) continue;
          if (table != TTable::Undecided && table != wanted)
            fErrors->RaiseSyntaxError(GetCompilerDataBase(rule)->RefTokenBase(),
                                      QStringLiteral("Cannot mix GPOS and GSUB lookup table references"));
          // The scan goes on after the first answer so that a later reference to the other table
          // is still found and reported.
          table = wanted;
        }
      }
    }
    // Rules that apply no lookup (ignore rules alone) keep the table their
    // statement named.
    if (table == TTable::Undecided && context->IsGPOS()) table = TTable::GPOS;
    if (table == TTable::Undecided && context->IsGSUB()) table = TTable::GSUB;
    if (table == TTable::Undecided) {
      // Waiting is worthwhile because a called lookup may get its table later in this pass.
      // Guessing GSUB too early could give the wrong class to a context whose target turns out to
      // be GPOS.
      if (!aForce) return false;
      table = TTable::GSUB;
    }
  }
  TAbstractFeatureSetLookup* replacement;
  if (reverse) {
    replacement = fFeatureSet->AddLookup(FactoryOf<TGSUBRevChainingContextLookup>());
    for (int32_t s = 0; s < context->SubTables().Count(); ++s)
      for (TContextRule* rule : context->Sub(s)->Rules()) {
        // The reverse subtable holds a single rule, so each rule gets a subtable of its own: a
        // context with two subtables of three rules and one rule becomes four subtables, in the
        // same order.
        auto* target = static_cast<TGSUBRevChainingContextLookupSub*>(replacement->AddSubTable());
        target->Rule().Assign(rule);
      }
  } else {
    replacement = fFeatureSet->AddLookup(table == TTable::GPOS ? FactoryOf<TGPOSChainedContextLookup>()
                                                               : FactoryOf<TGSUBChainedContextLookup>());
    // Here the subtables are kept one for one, with their names and their order.
    for (int32_t s = 0; s < context->SubTables().Count(); ++s) {
      TAbstractFeatureSetLookupSub* source = context->SubTables().Items(s);
      replacement->AddSubTable(source->Name())->Assign(source);
    }
  }
  ReplaceResolved(aLookup, replacement);
  return true;
}

// Brings the named lookups to the front in the listed order by swapping, not by inserting. With
// lookups A, B, C and the list C, A, the first swap gives C, B, A and the second C, A, B. Lookups
// that are not listed can thus change their order among themselves.
void TAbstractOTLFParserBase::ApplyLookupOrder() {
  TFeatureSetLookupList& lookups = fFeatureSet->Lookups();
  // Each name's lookups and every lookup's place, kept through the
  // exchanges: a name finds the first of its lookups in the current order,
  // as FindByName does, without a scan per name.
  QHash<QString, std::vector<TAbstractFeatureSetLookup*>> byName;
  std::unordered_map<const TAbstractFeatureSetLookup*, int32_t> at;
  for (int32_t i = 0; i < lookups.Count(); ++i) {
    byName[lookups[i]->Name()].push_back(lookups[i]);
    at.emplace(lookups[i], i);
  }
  int32_t position = 0;
  for (const QString& name : fLookupOrderList) {
    const auto named = byName.constFind(name);
    // A name without a lookup is passed over and uses up no position. The second test keeps the
    // index in range when the list has more matching entries than there are lookups.
    if (named == byName.constEnd() || position >= lookups.Count()) continue;
    TAbstractFeatureSetLookup* lookup = nullptr;
    for (TAbstractFeatureSetLookup* candidate : *named)
      if (!lookup || at[candidate] < at[lookup]) lookup = candidate;
    const int32_t from = at[lookup];
    // Has to be read before the exchange, which puts another lookup at this position.
    TAbstractFeatureSetLookup* other = lookups[position];
    lookups.Exchange(from, position);
    // The map must mirror the list after every swap, or the next name would be searched at an old
    // place. If the lookup is already in position, other is that same lookup and from equals
    // position, so both writes agree.
    at[other] = from;
    at[lookup] = position;
    ++position;
  }
}

void TAbstractOTLFParserBase::CheckScripts() {
  // The default language is checked on its own, and may be null, whereas the others come from the
  // script's language list.
  for (TOpenTypeFeatureScript* script : fFeatureSet->Scripts()) {
    if (script->DefaultLanguage()) CheckLanguage(script->DefaultLanguage());
    for (TOpenTypeFeatureLanguage* language : script->Languages()) CheckLanguage(language);
  }
}

// Warns once per tag when a language holds several features with that tag. For liga, kern, liga
// the tag list is liga, kern, and the single warning names both liga features.
void TAbstractOTLFParserBase::CheckLanguage(TOpenTypeFeatureLanguage* aLanguage) {
  TAbstractToken* declared = GetCompilerDataBase(aLanguage)->DeclTokenBase();
  // Without a declaration token there is no place in the source to attach a warning to, so the
  // language is skipped.
  if (!declared) return;
  std::vector<TOpenTypeFeatureTagRec> tags;
  // A vector rather than a set keeps the tags in the order of their first feature, and so the
  // warnings too.
  for (const TOpenTypeFeature* feature : aLanguage->Features())
    if (std::find(tags.begin(), tags.end(), feature->Tag()) == tags.end()) tags.push_back(feature->Tag());
  for (const TOpenTypeFeatureTagRec& tag : tags) {
    QStringList names;
    for (const TOpenTypeFeature* feature : aLanguage->Features())
      if (feature->Tag() == tag) names << feature->Name();
    if (names.size() >= 2)
      fErrors->RaiseWarning(declared, QStringLiteral("Feature with same feature tag \"%s\" found (%s)"),
                            {tag.ToWideString(), names.join(QStringLiteral(", "))});
  }
}

// The two tokens in the compiler data tell the cases apart: no declaration token means that the
// feature was only referred to, no reference token that it was only declared.
void TAbstractOTLFParserBase::CheckFeatures() {
  for (TOpenTypeFeature* feature : fFeatureSet->Features()) {
    TCompilerDataBase* data = GetCompilerDataBase(feature);
    if (!data->DeclTokenBase())
      fErrors->RaiseSyntaxError(data->RefTokenBase(), QStringLiteral("Undeclared feature \"%s\""), {feature->Name()});
    if (!data->RefTokenBase())
      ReportUnreferenced(data->DeclTokenBase(), QStringLiteral("Unreferenced feature \"%1\"").arg(feature->Name()));
  }
}

// Checks that the parameters are declared and referenced, then copies each one attached to a
// feature into the slot of the feature set that the feature's tag selects.
void TAbstractOTLFParserBase::CheckFeatureParams() {
  for (int32_t i = 0; i < fFeatureParamList.Count(); ++i) {
    TFeatureParam* param = fFeatureParamList.Items(i);
    TCompilerDataBase* data = GetCompilerDataBase(param);
    if (!data->DeclTokenBase())
      fErrors->RaiseSyntaxError(data->RefTokenBase(), QStringLiteral("Undeclared FeatureParam \"%s\""),
                                {param->Name()});
    if (!data->RefTokenBase())
      ReportUnreferenced(data->DeclTokenBase(), QStringLiteral("Unreferenced FeatureParam \"%1\"").arg(param->Name()));
  }
  TFeatureParams& target = fFeatureSet->FeatureParams();
  for (TOpenTypeFeature* feature : fFeatureSet->Features()) {
    const auto found = fFeatureFeatureParamDictionary.find(feature);
    // Most of the work below is for features with a parameter; one with no entry, or with a null
    // entry, is left as it is.
    if (found == fFeatureFeatureParamDictionary.end() || !found->second) continue;
    TFeatureParam* param = found->second;
    const QString tag = feature->Tag().ToWideString();
    int number = 0;
    const bool numbered = TryGetFeatureTagNumber(feature->Tag(), number);
    // The number decides as well as the letters: ss20 is accepted and ss21 is not, while cv runs
    // from 1 to 99. The tag size carries no number.
    TFeatureParamType wanted;
    if (numbered && tag.startsWith(QLatin1String("ss")) && number >= 1 && number <= 20)
      wanted = TFeatureParamType::fptsset;
    else if (numbered && tag.startsWith(QLatin1String("cv")) && number >= 1 && number <= 99)
      wanted = TFeatureParamType::fptcvar;
    else if (tag == QLatin1String("size"))
      wanted = TFeatureParamType::fptsize;
    else
      continue;  // other tags (ss21 to ss99 too) take nothing
    // Must come before the copying, which picks the member to read by the wanted type and not by
    // the parameter's own.
    if (param->FeatureParamType() != wanted)
      fErrors->RaiseSyntaxError(GetCompilerDataBase(param)->RefTokenBase(),
                                QStringLiteral("FeatureParam mismatch \"%s\" for feature \"%s\""),
                                {param->Name(), feature->Name()});
    switch (wanted) {
      case TFeatureParamType::fptsset:
        // The set is added under its number as it stands, unlike the character variants below,
        // which are indexed from zero: cv05 goes to item 4, and the lower bound of 1 keeps that
        // index from going negative.
        if (param->StylisticSet()) target.OTLFFeatureParamStylisticSets().AddSet(number, *param->StylisticSet());
        break;
      case TFeatureParamType::fptcvar:
        if (param->CharacterVariant())
          target.OTLFFeatureParamCharacterVariants().Items(number - 1).Assign(*param->CharacterVariant());
        break;
      default:
        // Only the size type can arrive here, because wanted has one of three values and the other
        // two have their own cases.
        if (param->OpticalSize()) target.OTLFFeatureParamOpticalSize().Assign(*param->OpticalSize());
        break;
    }
  }
}

// Runs the checks that need lookups of their final classes, so it relies on ProcessUnknownLookups
// having replaced the undecided ones: the pair check goes by class and the reverse context check
// by internal type.
void TAbstractOTLFParserBase::CheckLookups() {
  TFeatureSetLookupList& lookups = fFeatureSet->Lookups();
  for (int32_t i = 0; i < lookups.Count(); ++i)
    if (auto* pair = dynamic_cast<TGPOSPairLookup*>(lookups[i])) CheckPairLookup(pair);
  for (int32_t i = 0; i < lookups.Count(); ++i) {
    TAbstractFeatureSetLookup* lookup = lookups[i];
    TCompilerDataBase* data = GetCompilerDataBase(lookup);
    if (lookup->GetInternalLookupType() != 17) continue;
    for (int32_t s = 0; s < lookup->SubTables().Count(); ++s) {
      auto* sub = dynamic_cast<TGSUBRevChainingContextLookupSub*>(lookup->SubTables().Items(s));
      if (!sub) continue;
      // References that name no lookup are allowed; just the lookups actually called have their
      // type compared.
      for (const TContextSubstTable* reference : sub->Rule().SubstTables())
        if (reference->Table && reference->Table->GetInternalLookupType() != 11)
          fErrors->RaiseSyntaxError(
              data->DeclTokenBase(),
              QStringLiteral("Reverse Chaining Context may only reference GSUB Single Substitution tables, but also "
                             "refs %s"),
              {StripTempName(reference->Table->Name())});
    }
  }
  CheckAbort();
  for (int32_t i = 0; i < lookups.Count(); ++i) {
    TAbstractFeatureSetLookup* lookup = lookups[i];
    TCompilerDataBase* data = GetCompilerDataBase(lookup);
    const QString name = StripTempName(lookup->Name());
    if (!data->DeclTokenBase())
      fErrors->RaiseSyntaxError(data->RefTokenBase(), QStringLiteral("Undeclared lookup \"%s\""), {name});
    if (!data->RefTokenBase())
      ReportUnreferenced(data->DeclTokenBase(), QStringLiteral("Unreferenced lookup \"%1\"").arg(name));
  }
  ReportIdenticalLookups();
  CheckAbort();
  // Comes last because the messages above print names with the temporary prefix stripped, and this
  // call replaces those names with generated ones that do not occur in the source.
  NameTemporaryLookups();
}

void TAbstractOTLFParserBase::NameTemporaryLookups() {
  TFeatureSetLookupList& lookups = fFeatureSet->Lookups();
  const QLatin1String prefix(kTempLookupPrefix);
  // A whole file names every lookup it left unnamed; a single lookup's
  // compile names only its own, not the unnamed lookups of the document.
  std::unordered_set<const TAbstractFeatureSetLookup*> unnamed;
  for (TAbstractFeatureSetLookup* lookup : lookups)
    if (lookup->Name().startsWith(prefix, Qt::CaseSensitive)) {
      // The temporary name is cleared before the taken names are gathered below, so that it cannot
      // block a number.
      lookup->SetName(QString());
      unnamed.insert(lookup);
    } else if (fParseMode == TParseMode::pmFeatureSet && lookup->Name().isEmpty()) {
      unnamed.insert(lookup);
    }
  // An unnamed lookup takes its type's name and the first number after the
  // last one that type took whose name no lookup has (names compared as
  // HasUniqueName compares them).
  QSet<QString> taken;
  for (const TAbstractFeatureSetLookup* lookup : lookups)
    if (!lookup->Name().trimmed().isEmpty()) taken.insert(LowerAscii(lookup->Name().trimmed()));
  QHash<QString, int32_t> lastNumber;
  for (TAbstractFeatureSetLookup* lookup : lookups) {
    if (!unnamed.count(lookup)) continue;
    const QString typeName = LookupTypeName(lookup->GetInternalLookupType());
    // A new entry starts at 0, so numbering begins at 1 for each type name. If a type is called T
    // and a lookup is already named T1, two unnamed lookups of that type become T2 and T3.
    int32_t& n = lastNumber[typeName];
    QString name;
    do name = typeName + QString::number(++n);
    while (taken.contains(LowerAscii(name.trimmed())));
    taken.insert(LowerAscii(name.trimmed()));
    lookup->SetName(name);
  }
}

void TAbstractOTLFParserBase::ReportIdenticalLookups() {
  // Equal lookups share a content hash: each is compared only with the
  // first lookup of each group its hash holds, and each group of two or more
  // is reported once, at the second lookup's declaration.
  const TFeatureSetLookupList& lookups = fFeatureSet->Lookups();
  std::vector<std::vector<TAbstractFeatureSetLookup*>> groups;
  // Holds indexes into groups, not pointers, because adding a group can move the ones already
  // stored.
  std::unordered_map<uint64_t, std::vector<size_t>> groupsOfHash;
  for (int32_t i = 0; i < lookups.Count(); ++i) {
    TAbstractFeatureSetLookup* lookup = lookups[i];
    std::vector<size_t>& candidates = groupsOfHash[lookup->ContentHash()];
    bool filed = false;
    // An equal hash is only a hint that two lookups may be the same; Matches decides. Different
    // lookups that share a hash therefore end up in separate groups under the same key.
    for (size_t g : candidates)
      if (groups[g].front()->Matches(lookup)) {
        groups[g].push_back(lookup);
        filed = true;
        break;
      }
    if (filed) continue;
    candidates.push_back(groups.size());
    groups.push_back({lookup});
  }
  // With six equal lookups the text names four and ends in "and 2 others"; with three it reads
  // "A", "B" and "C".
  constexpr size_t kNamed = 4;  // names a hint lists before it counts the rest
  for (const std::vector<TAbstractFeatureSetLookup*>& group : groups) {
    if (group.size() < 2) continue;
    QStringList names;
    for (size_t i = 0; i < group.size() && i < kNamed; ++i)
      names << QLatin1Char('"') + StripTempName(group[i]->Name()) + QLatin1Char('"');
    QString text;
    if (group.size() > kNamed)
      text = names.join(QStringLiteral(", ")) + Format(QStringLiteral(" and %d others"), {int64_t(group.size() - kNamed)});
    else
      text = names.mid(0, names.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + names.back();
    // Groups are filled in list order, so the second member is the first repetition, and the size
    // test above guarantees that it exists.
    fErrors->RaiseHint(GetCompilerDataBase(group[1])->DeclTokenBase(), QStringLiteral("Identical lookups found ") + text);
  }
}

// Makes two searches: for empty pairs that have no effect, and for pairs that an earlier class
// subtable keeps from being reached.
void TAbstractOTLFParserBase::CheckPairLookup(TGPOSPairLookup* aLookup) {
  CheckAbort();
  const int32_t subCount = aLookup->SubTables().Count();
  const auto sub = [&](int32_t i) { return static_cast<TGPOSPairLookupSub*>(aLookup->SubTables().Items(i)); };
  // Has to run over all subtables first, since both searches below choose their subtables by the
  // save format.
  for (int32_t i = 0; i < subCount; ++i) sub(i)->DetermineFormat();
  const auto firstGlyph = [](const TGlyphClass* aClass) -> const TGlyphContainer* {
    return AsGlyphContainer(aClass && aClass->GlyphCount() > 0 ? aClass->Glyph(0) : nullptr);
  };
  for (int32_t i = 0; i < subCount; ++i) {
    if (sub(i)->SaveFormat() != TPairLookupSaveFormat::plsfSingle) continue;
    const TGPOSPairList& pairs = sub(i)->Items();
    for (int32_t j = 0; j < pairs.Count(); ++j) {
      TGPOSPair* pair = pairs[j];
      // An empty pair can have a purpose: if A, V is empty and a later pair of classes containing
      // A and V has a kerning value, the empty pair is found first and makes an exception. The
      // warning is given only when no such later pair exists.
      if (!pair->AllEmpty()) continue;
      const TGlyphContainer* g1 = firstGlyph(pair->ClassFirst());
      const TGlyphContainer* g2 = firstGlyph(pair->ClassSecond());
      // A pair with no glyph on a side masks nothing.
      if (g1 && g2 && FindLaterPair(aLookup, i, j, g1, g2)) continue;
      fErrors->RaiseWarning(GetCompilerDataBase(pair)->DeclTokenBase(), QStringLiteral("Empty pair \"%s\", \"%s\""),
                            {pair->ClassFirst()->DisplayName(), pair->ClassSecond()->DisplayName()});
    }
  }
  // The vector keeps the order in which the pairs were found for the warnings, while the set makes
  // sure that a pair hidden by several subtables is listed once.
  std::vector<TGPOSPair*> unreachable;
  std::unordered_set<const TGPOSPair*> collected;
  for (int32_t i = 0; i < subCount; ++i) {
    if (sub(i)->SaveFormat() != TPairLookupSaveFormat::plsfClasses) continue;
    // In a class-based pair subtable a covered first glyph ends the search through the lookup,
    // whatever the second glyph is. Gathering the first glyphs of all its pairs is therefore
    // enough to tell what later subtables can no longer receive.
    std::unordered_set<const TGlyphCore*> covered;
    for (const TGPOSPair* pair : sub(i)->Items())
      for (const TGlyphCore* glyph : pair->ClassFirst()->Glyphs()) covered.insert(glyph);
    for (int32_t k = i + 1; k < subCount; ++k)
      for (TGPOSPair* pair : sub(k)->Items()) {
        if (collected.count(pair)) continue;
        // One shared first glyph is enough to list the pair, even if its other glyphs can still be
        // reached, hence the wording of the warning.
        for (const TGlyphCore* glyph : pair->ClassFirst()->Glyphs())
          if (covered.count(glyph)) {
            collected.insert(pair);
            unreachable.push_back(pair);
            break;
          }
      }
  }
  for (TGPOSPair* pair : unreachable) {
    CheckAbort();
    fErrors->RaiseWarning(GetCompilerDataBase(pair)->DeclTokenBase(),
                          QStringLiteral("One or more glyphs unreachable in pair \"%s\", \"%s\""),
                          {pair->ClassFirst()->DisplayName(), pair->ClassSecond()->DisplayName()});
  }
}

// Searches in the order in which pairs are tried, beginning just after the given one: from
// subtable 1, item 3 it goes on with item 4 of subtable 1, then item 0 of subtable 2. Returns null
// when nothing follows that holds both glyphs.
TGPOSPair* TAbstractOTLFParserBase::FindLaterPair(TGPOSPairLookup* aLookup, int32_t aSubIndex, int32_t aItemIndex,
                                                  const TGlyphContainer* aGlyph1, const TGlyphContainer* aGlyph2) {
  const auto contains = [](const TGlyphClass* aClass, const TGlyphContainer* aGlyph) {
    if (!aClass) return false;
    const TGlyphList& glyphs = aClass->Glyphs();
    // Glyphs are compared by address, so both sides must come from the same glyph objects; equal
    // names would not do.
    return std::find(glyphs.begin(), glyphs.end(), aGlyph) != glyphs.end();
  };
  for (int32_t s = aSubIndex; s < aLookup->SubTables().Count(); ++s) {
    const TGPOSPairList& pairs = static_cast<TGPOSPairLookupSub*>(aLookup->SubTables().Items(s))->Items();
    for (int32_t j = s == aSubIndex ? aItemIndex + 1 : 0; j < pairs.Count(); ++j)
      if (contains(pairs[j]->ClassFirst(), aGlyph1) && contains(pairs[j]->ClassSecond(), aGlyph2)) return pairs[j];
  }
  return nullptr;
}

void TAbstractOTLFParserBase::CheckClasses() {
  // The counts are built anew from the lookups, as RefCount is read below and would otherwise
  // include references counted earlier.
  fFeatureSet->ClearReferences();
  fFeatureSet->Lookups().ReferenceClasses(true);
  for (TGlyphClass* glyphClass : fFeatureSet->GlyphClasses()) {
    if (glyphClass->Source() == TGlyphClassSource::gcsSingle || glyphClass->RefCount() >= 1) continue;
    TCompilerDataBase* data = GetCompilerDataBase(glyphClass);
    // A class that the source refers to is not reported even if no lookup ended up using it.
    if (data->RefTokenBase()) continue;
    ReportUnreferenced(data->DeclTokenBase(), QStringLiteral("Unreferenced class \"%1\"").arg(glyphClass->Name()));
  }
}

}  // namespace qm
