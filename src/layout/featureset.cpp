/*
 * Holds the layout tables of a font as editable lists: scripts with their languages name features,
 * features name lookups, and lookups name glyph classes and anchor classes. Because these links
 * are plain pointers, an item is first taken out of whatever names it and then removed from its
 * own list. Usage counts are recomputed from scratch through ReferencesChanged, which waits while
 * an update bracket is open. Ids are renumbered by RebuildIds before content is written or
 * compared. The same content goes out as a project stream, an undo stream or binary font tables,
 * and edit serials let a reader notice that a set has changed.
 */
#include "layout/featureset.h"
#include "layout/featureset.editserial.h"

#include <algorithm>
#include <unordered_map>
#include <utility>
#include <vector>

#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.streams.h"
#include "layout/featureset.apply.h"
#include "layout/featureset.copy.h"
#include "layout/featureset.featureparams.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.optimizer.h"
#include "layout/featureset.scripts.h"
#include "layout/featureset.variations.h"
#include "layout/otlf.writer.gdef.h"
#include "layout/otlf.writer.h"
#include "outline/anchorclasses.h"
#include "outline/fontcore.h"
#include "outline/glyphanchors.h"
#include "variations/variations.axes.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// Number of 32-bit offsets at the head of the project form, so the header takes 8 * 4 = 32 bytes.
// The block indexes in the saver and the switch in the loader rest on it; another value makes
// existing streams unreadable.
constexpr int32_t kHeaderBlocks = 8;

// The callback is copied once on entry and then handed to script after script, so a caller that
// gathers results must capture its container by reference, as EqualContent does.
template <class F>
void EachLanguage(const TOpenTypeFeatureScriptList& aScripts, F aCall) {
  for (TOpenTypeFeatureScript* script : aScripts.List()) script->ForEachLanguage(aCall);
}

// Appends the lookups of X's first substitution's target to Y's.
void AppendLookups(const TOpenTypeFeatureVariation* aFrom, TOpenTypeFeatureVariation* aTo) {
  // A variation without substitutions has no target feature to read from or add to, so the call
  // does nothing.
  if (aFrom->Substitutions().Count() == 0 || aTo->Substitutions().Count() == 0) return;
  TOpenTypeFeature* source = aFrom->Substitutions().Items(0)->FeatureTo;
  TOpenTypeFeature* target = aTo->Substitutions().Items(0)->FeatureTo;
  // The loop walks a copy of the list: both variations may share one target feature, and adding to
  // the list being walked would invalidate the iteration.
  for (TAbstractFeatureSetLookup* lookup : std::vector<TAbstractFeatureSetLookup*>(source->Lookups().List()))
    target->Lookups().Add(lookup);
}

// With aClear the feature ends up holding just aLookup. Calling this again for a feature shared by
// several languages gives the same result, since the list is emptied and refilled with the same
// lookup.
void AddLookupTo(TOpenTypeFeature* aFeature, TAbstractFeatureSetLookup* aLookup, bool aClear) {
  if (aClear) aFeature->Lookups().Clear();
  aFeature->Lookups().AddUnique(aLookup);
}

// Every serial a set takes comes from here, so none is taken twice.
std::atomic<uint64_t> gLayoutSerials{0};
// Moved by the edits of items that do not know their set or are in none:
// every set counts as edited.
std::atomic<uint64_t> gUnknownSetSerial{0};

// Takes a new serial into aSerial; it only grows, even when two threads take
// serials for it at once.
void TakeNewSerial(std::atomic<uint64_t>& aSerial) {
  // Uniqueness needs only the atomic increment, not ordering, hence the relaxed access. The + 1
  // makes the first serial 1, so 0 stays the value of something that has taken none.
  const uint64_t serial = gLayoutSerials.fetch_add(1, std::memory_order_relaxed) + 1;
  uint64_t seen = aSerial.load(std::memory_order_relaxed);
  // A failed exchange loads the present value into seen, and the loop ends once that is not older.
  // If one thread stores 7 while another still holds 5, the second sees 7, leaves, and 7 stays.
  while (seen < serial && !aSerial.compare_exchange_weak(seen, serial, std::memory_order_acq_rel)) {
  }
}

}  // namespace

// A set's serial is the newer of its own and the one of edits that name no
// set: both come from one counter, so either moving gives a value never seen.
uint64_t LayoutEditSerial(const TOpenTypeFeatureSet* aSet) {
  // With a set at serial 4 and an unattributed edit at 6, the answer is 6. When the set itself is
  // edited next it takes 7 or more, so the answer moves again.
  const uint64_t unknown = gUnknownSetSerial.load(std::memory_order_acquire);
  return aSet ? std::max(aSet->fEditSerial.load(std::memory_order_acquire), unknown) : unknown;
}

// A null set moves the shared serial, which raises the result of LayoutEditSerial for every set
// whose own serial is older.
void LayoutEdited(const TOpenTypeFeatureSet* aSet) { TakeNewSerial(aSet ? aSet->fEditSerial : gUnknownSetSerial); }

// The lists keep a pointer back to this set, so the set must stay at its address. fAnchors is
// built from the raw pointer of fAnchorClasses and needs it made earlier; members are initialised
// in the order the class declares them, not in the order written here.
TOpenTypeFeatureSet::TOpenTypeFeatureSet(TFontCore* aFontContainer)
    : TAnchorsOwner(aFontContainer),
      fEditSerial(0),
      fScripts(std::make_unique<TOpenTypeFeatureScriptList>(this)),
      fFeatures(std::make_unique<TOpenTypeFeatureList>(this)),
      fLookups(std::make_unique<TFeatureSetLookupList>(this)),
      fVarFeatures(std::make_unique<TOpenTypeFeatureList>(this)),
      fVariations(std::make_unique<TOpenTypeFeatureVariationList>(this)),
      fTempRevLookups(std::make_unique<TFeatureSetLookupList>(this)),
      fAnchorClasses(std::make_unique<TAnchorClassList>()),
      fAnchors(std::make_unique<TGlyphAnchors>(this, fAnchorClasses.get())),
      fGlyphClasses(std::make_unique<TGlyphClassList>(this, true)),
      fAttachClasses(std::make_unique<TGlyphClassReferenceList>(this)),
      fFilterClasses(std::make_unique<TGlyphClassReferenceList>(this)),
      fFeatureParams(std::make_unique<TFeatureParams>()) {
  LayoutEdited(this);  // a serial of its own, never that of a set freed before
}

// Both list objects are replaced, which destroys the former ones, so pointers taken to the lists
// or to items they owned are dead afterwards. Call it before the set is filled.
void TOpenTypeFeatureSet::BorrowLookupsAndClasses() {
  fLookups = std::make_unique<TFeatureSetLookupList>(this, false);
  fGlyphClasses = std::make_unique<TGlyphClassList>(this, false);
}

TOpenTypeFeatureSet::~TOpenTypeFeatureSet() {
  // References go before the items they name.
  fFeatureParams.reset();
  // Variations and scripts name features, and features name lookups, so destruction runs from the
  // naming side to the named side. The resets are spelled out because the implicit order would
  // follow the member declarations instead.
  fVariations.reset();
  fScripts.reset();
  fFeatures.reset();
  fVarFeatures.reset();
  fLookups.reset();
  fTempRevLookups.reset();
  // The anchors were given the address of the anchor class list at construction, so they go before
  // it.
  fAnchors.reset();
  fAnchorClasses.reset();
  fAttachClasses.reset();
  fFilterClasses.reset();
  // Last, because lookups and the attachment and filter lists name glyph classes.
  fGlyphClasses.reset();
}

// Null when no masters are set; callers test for this, as RebuildIds and
// SplitOverlappingVariations do.
TVariationAxes* TOpenTypeFeatureSet::VariationAxes() const {
  return fFontMasters ? &fFontMasters->VariationAxes() : nullptr;
}

// Stores plain pointers that the destructor does not free, so the caller keeps both objects alive
// while the set uses them. A null aFontMasters makes the set non-variable.
void TOpenTypeFeatureSet::SetVariationModel(TFontMasters* aFontMasters, TItemVariationStore* aItemVariationStore) {
  fFontMasters = aFontMasters;
  fItemVariationStore = aItemVariationStore;
}

bool TOpenTypeFeatureSet::IsVariable() const { return fFontMasters && fFontMasters->VariationAxes().Used() > 0; }

// Empties the lists in an order that drops the naming items before the named ones. Without aFull
// the anchors and their classes survive, so a caller can rebuild the layout rules and keep the
// anchor positions.
void TOpenTypeFeatureSet::Clear(bool aFull) {
  // Language systems and variations refer to features, features to lookups.
  fVariations->Clear();
  fScripts->Clear();
  fFeatures->Clear();
  fLookups->Clear();
  // A reader that failed leaves the reverse chaining substitutions it made
  // here; they name classes cleared below.
  fTempRevLookups->Clear();
  fFeatureParams->Clear();
  fAttachClasses->Clear();
  fFilterClasses->Clear();
  fGlyphClasses->Clear();
  if (aFull) {
    fAnchors->Clear();
    fAnchorClasses->Clear();
  }
}

// Anchors, feature parameters, variations and the parked reverse lookups are not looked at: a set
// that holds only those still reports empty.
bool TOpenTypeFeatureSet::IsEmpty() const {
  return fScripts->Count() == 0 && fFeatures->Count() == 0 && fLookups->Count() == 0 && fGlyphClasses->Count() == 0 &&
         fAttachClasses->Count() == 0 && fFilterClasses->Count() == 0 && fAnchorClasses->Count() == 0;
}

// ---------------------------------------------------------------------------
// Lookup classes

void TOpenTypeFeatureSet::RegisterLookupClass(int32_t aType, TLookupFactory aFactory) {
  // Registering a type a second time replaces its former factory.
  fLookupClasses[aType] = std::move(aFactory);
}

// An entry whose factory is empty counts as not creatable, the same test CreateLookup makes before
// calling it.
bool TOpenTypeFeatureSet::CanCreateLookup(int32_t aType) const {
  auto it = fLookupClasses.find(aType);
  return it != fLookupClasses.end() && it->second;
}

// The new lookup is in no list yet; the caller has to add it or free it. An unregistered type, an
// empty factory and a factory that returns null all end in the same error.
TAbstractFeatureSetLookup* TOpenTypeFeatureSet::CreateLookup(int32_t aType) {
  auto it = fLookupClasses.find(aType);
  TAbstractFeatureSetLookup* lookup = it == fLookupClasses.end() || !it->second ? nullptr : it->second(this);
  if (!lookup) RaiseError(QStringLiteral("Unsupported Lookup type \"%d\""), {aType});
  return lookup;
}

// A lookup of unknown kind is recreated through the entry for font lookup type 0 of its own table,
// GPOS or GSUB. Without such an entry, or for a known kind, the internal type decides, and that
// path raises an error if the type is not registered.
TAbstractFeatureSetLookup* TOpenTypeFeatureSet::CreateLookupLike(const TAbstractFeatureSetLookup* aSource) {
  if (aSource->IsUnknown()) {
    const TLookupFactory factory = aSource->IsGPOS() ? GetGPOSLookupType(0) : GetGSUBLookupType(0);
    if (factory) return factory(this);
  }
  return CreateLookup(aSource->GetInternalLookupType());
}

// GSUB and GPOS number their lookup types independently, so type 1 means something different in
// each and the factories live in two maps. An entry under 0 serves as the fallback for types that
// have none.
void TOpenTypeFeatureSet::RegisterFontLookupClass(bool aGPOS, uint16_t aLookupType, TLookupFactory aFactory) {
  (aGPOS ? fGPOSClasses : fGSUBClasses)[aLookupType] = std::move(aFactory);
}

namespace {
// Tries the exact type, then type 0, then gives an empty factory. With entries for 0 and 4, type 4
// gets its own and type 9 gets that of 0; with no entry for 0, type 9 yields an empty factory that
// the caller must test.
TOpenTypeFeatureSet::TLookupFactory FactoryOf(const std::map<uint16_t, TOpenTypeFeatureSet::TLookupFactory>& aClasses,
                                              uint16_t aType) {
  auto it = aClasses.find(aType);
  if (it == aClasses.end()) it = aClasses.find(0);
  return it == aClasses.end() ? TOpenTypeFeatureSet::TLookupFactory() : it->second;
}
}  // namespace

TOpenTypeFeatureSet::TLookupFactory TOpenTypeFeatureSet::GetGSUBLookupType(uint16_t aLookupType) const {
  return FactoryOf(fGSUBClasses, aLookupType);
}

TOpenTypeFeatureSet::TLookupFactory TOpenTypeFeatureSet::GetGPOSLookupType(uint16_t aLookupType) const {
  return FactoryOf(fGPOSClasses, aLookupType);
}

// ---------------------------------------------------------------------------
// Lookups

TAbstractFeatureSetLookup* TOpenTypeFeatureSet::AddLookup(int32_t aType) {
  TAbstractFeatureSetLookup* lookup = CreateLookup(aType);
  fLookups->Add(lookup);
  return lookup;
}

// The factory is called without a test, so a result of GetGSUBLookupType or GetGPOSLookupType has
// to be checked for being empty before it is passed in.
TAbstractFeatureSetLookup* TOpenTypeFeatureSet::AddLookup(const TLookupFactory& aFactory) {
  TAbstractFeatureSetLookup* lookup = aFactory(this);
  fLookups->Add(lookup);
  return lookup;
}

// Parks the lookup outside the real list, where features and the lookup order do not see it until
// MoveRevToActualLookups runs.
TAbstractFeatureSetLookup* TOpenTypeFeatureSet::AddTempRevLookup(const TLookupFactory& aFactory) {
  TAbstractFeatureSetLookup* lookup = aFactory(this);
  fTempRevLookups->Add(lookup);
  return lookup;
}

// Takes from the front each time, so the parked lookups keep their order: parked A, B behind
// existing X gives X, A, B.
void TOpenTypeFeatureSet::MoveRevToActualLookups() {
  while (fTempRevLookups->Count() > 0) fLookups->Add(fTempRevLookups->Extract(0));
}

// Deletes from the end until aCount are left, so a count noted before a read restores that state.
// With 5 parked and aCount 3, the places 4 and 3 go. A negative count is taken as 0.
void TOpenTypeFeatureSet::DropTempRevLookupsFrom(int32_t aCount) {
  while (fTempRevLookups->Count() > std::max(aCount, 0)) fTempRevLookups->Delete(fTempRevLookups->Count() - 1);
}

// The copy is placed directly behind its source, so a source at place 3 gives a clone at 4 and
// later lookups move up by one. It is not added to any feature.
TAbstractFeatureSetLookup* TOpenTypeFeatureSet::CloneLookup(TAbstractFeatureSetLookup* aLookup) {
  TAbstractFeatureSetLookup* clone = CreateLookupLike(aLookup);
  fLookups->Insert(fLookups->IndexOf(aLookup) + 1, clone);
  clone->Clone(aLookup);
  // Comes after Clone, so that uniqueness is judged on the name the clone ends up with.
  fLookups->ForceUniqueName(clone, false);
  return clone;
}

// The bracket holds back the recount that RemoveLookup would trigger, so counters are computed
// once, after the lookup has left the list. References are dropped first, since they would
// otherwise point to a removed lookup.
void TOpenTypeFeatureSet::DeleteLookup(TAbstractFeatureSetLookup* aLookup) {
  BeginUpdate();
  RemoveLookup(aLookup);
  fLookups->Remove(aLookup);
  EndUpdate();
}

void TOpenTypeFeatureSet::DeleteLookup(const QString& aName) {
  if (TAbstractFeatureSetLookup* lookup = fLookups->FindByName(aName)) DeleteLookup(lookup);
}

// Takes out references only, from features, variation features and other lookups. The lookup keeps
// its place in the list; DeleteLookup removes it from there as a separate step.
void TOpenTypeFeatureSet::RemoveLookup(TAbstractFeatureSetLookup* aLookup) {
  fFeatures->RemoveLookup(aLookup);
  fVarFeatures->RemoveLookup(aLookup);
  fLookups->RemoveLookup(aLookup);
  ReferencesChanged();
}

// Puts aNew wherever features name aOld and, with aRecursive, lets each lookup change its own
// calls as well. aOld stays in the lookup list.
void TOpenTypeFeatureSet::ReplaceLookup(TAbstractFeatureSetLookup* aOld, TAbstractFeatureSetLookup* aNew,
                                        bool aRecursive, bool aSwap) {
  // OpenType applies lookups in list order, so the replacement may need the old one's place. With
  // A, B, C and A replaced by C, the list becomes C, B, A. If either lookup is not in the list,
  // nothing moves.
  if (aSwap) {
    const int32_t a = fLookups->IndexOf(aOld), b = fLookups->IndexOf(aNew);
    if (a >= 0 && b >= 0) fLookups->Exchange(a, b);
  }
  for (TOpenTypeFeature* feature : fFeatures->List()) {
    TFeatureSetLookupReferenceList& lookups = feature->Lookups();
    const int32_t index = lookups.IndexOf(aOld);
    if (index < 0) continue;
    // The index is taken before the extraction, so aNew lands exactly where aOld stood.
    lookups.Extract(index);
    // A feature that already names aNew keeps that entry and simply loses aOld: A, B, C with A
    // replaced by C becomes B, C.
    if (!lookups.Contains(aNew)) lookups.Insert(index, aNew);
  }
  if (aRecursive)
    for (TAbstractFeatureSetLookup* lookup : fLookups->List()) lookup->ReplaceLookup(aOld, aNew);
}

// Batch form for many pairs of old and new lookup: maps replace the repeated searches, features
// are visited once, and counters are recomputed once at the end. Unlike ReplaceLookup it also
// removes the old lookups.
void TOpenTypeFeatureSet::ReplaceAndDeleteLookups(
    const std::vector<std::pair<TAbstractFeatureSetLookup*, TAbstractFeatureSetLookup*>>& aPairs) {
  if (aPairs.empty()) return;
  BeginUpdate();
  // Places in the list, kept up to date through the exchanges.
  std::unordered_map<const TAbstractFeatureSetLookup*, int32_t> at;
  for (int32_t i = 0; i < fLookups->Count(); ++i) at.emplace(fLookups->Items(i), i);
  // Leads from an old lookup to its pair number. If an old lookup occurs in two pairs, emplace
  // keeps the first.
  std::unordered_map<const TAbstractFeatureSetLookup*, size_t> pairOf;
  for (size_t p = 0; p < aPairs.size(); ++p) {
    pairOf.emplace(aPairs[p].first, p);
    const auto a = at.find(aPairs[p].first), b = at.find(aPairs[p].second);
    // A pair with a lookup outside the list is not exchanged, yet references to its old lookup are
    // still replaced further down.
    if (a == at.end() || b == at.end()) continue;
    fLookups->Exchange(a->second, b->second);
    // The map must follow each exchange, or a later pair would use stale places. For A, B, C, D
    // with pairs A-C and B-D, the list becomes C, B, A, D and then C, D, A, B, and A is now
    // recorded at 2.
    std::swap(a->second, b->second);
  }
  // Each feature takes its own old lookups' places in pair order.
  for (TOpenTypeFeature* feature : fFeatures->List()) {
    TFeatureSetLookupReferenceList& lookups = feature->Lookups();
    // Pair numbers of the old lookups this feature names. Features that name none are left after a
    // single pass over their entries.
    std::vector<size_t> own;
    for (const TAbstractFeatureSetLookup* lookup : lookups)
      if (const auto p = pairOf.find(lookup); p != pairOf.end()) own.push_back(p->second);
    if (own.empty()) continue;
    std::sort(own.begin(), own.end());
    // A feature can name an old lookup more than once; after sorting, equal pair numbers stand
    // side by side and are reduced to one.
    own.erase(std::unique(own.begin(), own.end()), own.end());
    for (size_t p : own) {
      const int32_t index = lookups.IndexOf(aPairs[p].first);
      if (index < 0) continue;
      lookups.Extract(index);
      // As in ReplaceLookup, the new lookup takes the old one's place unless the feature already
      // names it.
      if (!lookups.Contains(aPairs[p].second)) lookups.Insert(index, aPairs[p].second);
    }
    // Further entries of an old lookup go with it.
    for (size_t p : own) lookups.RemoveAll(aPairs[p].first);
  }
  // Only lookups that call others hold references to them.
  std::vector<TAbstractFeatureSetLookup*> callers;
  // The old lookups themselves are left out, because they are deleted below and their calls no
  // longer matter. Lookups with internal type 0 are asked as well as the chained context ones.
  for (TAbstractFeatureSetLookup* lookup : fLookups->List())
    if (!pairOf.count(lookup) && (lookup->IsChainedContext() || lookup->GetInternalLookupType() == 0))
      callers.push_back(lookup);
  for (TAbstractFeatureSetLookup* caller : callers)
    for (const auto& [old, replacement] : aPairs) caller->ReplaceLookup(old, replacement);
  // What DeleteLookup does beyond that: the feature variations' references
  // go, and the old lookups leave the list (they stand at its end now).
  for (const auto& pair : aPairs) fVarFeatures->RemoveLookup(pair.first);
  // Runs backwards so that a deletion does not shift places still to be visited. Erasing from
  // pairOf both tells whether the lookup is an old one and lets the loop stop as soon as the last
  // has been found.
  for (int32_t i = fLookups->Count() - 1; i >= 0 && !pairOf.empty(); --i)
    if (pairOf.erase(fLookups->Items(i))) fLookups->Delete(i);
  ReferencesChanged();
  // Within the bracket the call above has no effect; the recount happens here, once the outermost
  // bracket closes.
  EndUpdate();
}

void TOpenTypeFeatureSet::ResolveReferences(TLookupList* aLookupList) { fLookups->ResolveLookupReferences(aLookupList); }
void TOpenTypeFeatureSet::SortLookupItems() { fLookups->SortItems(); }
void TOpenTypeFeatureSet::AutoClass() { fLookups->AutoClass(); }

void TOpenTypeFeatureSet::Optimize() {
  fLookups->Optimize();
  ReferencesChanged();
}

int32_t TOpenTypeFeatureSet::GetMaxContext() const { return fLookups->GetMaxContext(); }
void TOpenTypeFeatureSet::CheckRanges() { fLookups->CheckRanges(); }

void TOpenTypeFeatureSet::RemoveEmptyLookups() {
  // Subtables go first, because a lookup may become empty only by losing its last one.
  fLookups->DeleteEmptySubTables();
  fLookups->DeleteEmptyLookups();
}

void TOpenTypeFeatureSet::ForceFeatureLookupOrder() {
  for (TOpenTypeFeature* feature : fFeatures->List()) feature->Lookups().ForceFeatureLookupOrder(*fLookups);
}

// ---------------------------------------------------------------------------
// Features, scripts, language systems, variations

void TOpenTypeFeatureSet::DeleteFeature(TOpenTypeFeature* aFeature) {
  // Scripts and variations let go of the feature before it is removed, as they would otherwise
  // keep a pointer to it.
  for (TOpenTypeFeatureScript* script : fScripts->List()) script->DeleteFeature(aFeature);
  fVariations->DeleteFeature(aFeature);
  // A negative result means the feature was not in the main list, so the list of variation
  // features is tried.
  if (fFeatures->Remove(aFeature) < 0) fVarFeatures->Remove(aFeature);
  ReferencesChanged();
}

// Only unlinks the feature from the scripts; the feature and any variations that name it remain.
void TOpenTypeFeatureSet::RemoveFeature(TOpenTypeFeature* aFeature) {
  fScripts->RemoveFeature(aFeature);
  ReferencesChanged();
}

void TOpenTypeFeatureSet::ReplaceFeature(TOpenTypeFeature* aOld, TOpenTypeFeature* aNew) {
  EachLanguage(*fScripts, [&](TOpenTypeFeatureLanguage* language) {
    TOpenTypeFeatureReferenceList& features = language->Features();
    const int32_t index = features.IndexOf(aOld);
    if (index < 0) return;
    features.Extract(index);
    // If the language already has aNew, that entry stays where it is and no second one is added.
    if (!features.Contains(aNew)) features.Insert(index, aNew);
    if (language->RequiredFeature() == aOld) language->SetRequiredFeature(aNew);
  });
  fVariations->ReplaceFeature(aOld, aNew);
}

void TOpenTypeFeatureSet::DeleteScript(TOpenTypeFeatureScript* aScript) {
  if (fScripts->Remove(aScript) >= 0) ReferencesChanged();
}

void TOpenTypeFeatureSet::DeleteLanguage(TOpenTypeFeatureLanguage* aLanguage) {
  // Read before the removal, since aLanguage may no longer exist afterwards.
  TOpenTypeFeatureLanguageList* parent = aLanguage->Parent();
  // A language missing from the list may be the script's default one, which is held separately; it
  // is removed by clearing that slot.
  if (parent->Remove(aLanguage) < 0) {
    TOpenTypeFeatureScript* script = parent->Parent();
    if (script && script->DefaultLanguage() == aLanguage) script->SetDefaultLanguage(nullptr);
  }
  ReferencesChanged();
}

void TOpenTypeFeatureSet::DeleteVariation(TOpenTypeFeatureVariation* aVariation) {
  if (fVariations->Remove(aVariation) >= 0) ReferencesChanged();
}

void TOpenTypeFeatureSet::ForceValidNames() {
  fFeatures->ForceValidNames();
  fLookups->ForceValidNames();
  fAnchorClasses->ForceValidNames();
  fGlyphClasses->ForceValidNames();
}

// Sorting covers scripts, their languages and features. Lookups are never sorted here, because
// their order decides the order in which they are applied.
void TOpenTypeFeatureSet::CreatePrettyNamesEx(bool aForce, bool aSort) {
  if (aSort) {
    fScripts->SortByName();
    fScripts->SortScriptLanguagesByName();
    fFeatures->SortByNaturalName();
  }
  fFeatures->CreatePrettyNames(aForce);
  fLookups->CreatePrettyNames(aForce);
}

// ---------------------------------------------------------------------------
// Glyph classes and glyph deletion

namespace {

// The mark attachment classes and mark glyph sets name classes of the list:
// a class freed leaves them too, or a copy of the set reads freed memory. The
// empty class 0 takes its place, so the classes after it keep their numbers.
void ForgetClass(TOpenTypeFeatureSet& aSet, const TGlyphClass* aClass) {
  // Entries are overwritten rather than removed: X, A, Y without A becomes X, class 0, Y, and Y is
  // still found at place 2.
  for (TGlyphClassReferenceList* list : {&aSet.AttachClasses(), &aSet.FilterClasses()})
    for (int32_t i = list->Count() - 1; i >= 0; --i)
      if (list->Items(i) == aClass) list->SetItem(i, aSet.GlyphClasses().Class0());
  // A class that names it as a sub-class would write a freed class's id.
  // Single-glyph classes (most of a large font's) have none: they are passed
  // over without taking their guard.
  for (TGlyphClass* c : aSet.GlyphClasses())
    if (c != aClass && !c->IsSingleClass() && c->HasSubClasses()) c->SubClasses().RemoveAll(aClass);
}

}  // namespace

// Single-glyph classes are left alone. For others, the lookups let go first, then the class lists
// and sub-class lists, and only then is the class removed from its own list.
void TOpenTypeFeatureSet::RemoveClass(TGlyphClass* aClass) {
  if (aClass->IsSingleClass()) return;
  fLookups->RemoveClass(aClass);
  ForgetClass(*this, aClass);
  fGlyphClasses->Remove(aClass);
}

void TOpenTypeFeatureSet::DeleteEmptyGlyphClasses() {
  // Backwards, because each removal shortens the list and moves the entries behind it.
  for (int32_t i = fGlyphClasses->Count() - 1; i >= 0; --i) {
    TGlyphClass* c = fGlyphClasses->Items(i);
    if (c->GlyphCount() != 0) continue;
    fLookups->RemoveClass(c);
    ForgetClass(*this, c);
    fGlyphClasses->Remove(c);
  }
}

void TOpenTypeFeatureSet::BreakClass(TGlyphClass* aClass) {
  if (!aClass->IsSingleClass()) fLookups->BreakClass(aClass);
}

void TOpenTypeFeatureSet::BreakReferencedClasses() {
  // Breaking a class can change the list by more than the one entry, so the index is checked
  // against the present count before each access.
  for (int32_t i = fGlyphClasses->Count() - 1; i >= 0; --i)
    if (i < fGlyphClasses->Count()) BreakClass(fGlyphClasses->Items(i));
}

void TOpenTypeFeatureSet::RemoveAnchorClass(TAnchorClass* aAnchorClass) { fLookups->RemoveAnchorClass(aAnchorClass); }

void TOpenTypeFeatureSet::ReplaceAnchorClass(TAnchorClass* aOld, TAnchorClass* aNew) {
  fLookups->ReplaceAnchorClass(aOld, aNew);
}

// Lookups and anchors both name anchor classes, so both drop this one before it leaves the list.
void TOpenTypeFeatureSet::DeleteAnchorClass(TAnchorClass* aAnchorClass) {
  RemoveAnchorClass(aAnchorClass);
  fAnchors->DeleteClassReferences(aAnchorClass);
  fAnchorClasses->Remove(aAnchorClass);
}

// Ids come first, then the flags of classes, then those of lookups, which name classes.
// SaveToUndoStream depends on this having run.
void TOpenTypeFeatureSet::PrepareForGlyphDeletion() {
  RebuildIds();
  fGlyphClasses->CalculateClassDeletionFlags();
  fLookups->CalculateDeletionFlags();
}

void TOpenTypeFeatureSet::DeleteMarkedGlyphs() {
  // Walks a copy of the list, so a lookup that leaves it while deleting does not upset the loop.
  for (TAbstractFeatureSetLookup* lookup : std::vector<TAbstractFeatureSetLookup*>(fLookups->List()))
    lookup->DeleteMarkedGlyphs();
  fGlyphClasses->CleanClasses({TGlyphClassCleanFlag::gcfDeleteMarked});
  fAnchors->DeleteMarkedGlyphs();
}

// Recounts lookup references from scripts and variations, then repeats marking until a pass
// changes nothing. Several passes are needed because the glyph one lookup produces can be the
// input of another.
void TOpenTypeFeatureSet::MarkGlyphFlags(bool aRecalculateGlyphTypes) {
  if (fFontContainer) {
    fFontContainer->ClearFlags({TGlyphContainerFlag::gfOTLFGPOS, TGlyphContainerFlag::gfOTLFGSUB});
    fFontContainer->InitOTTypeCalc(aRecalculateGlyphTypes);
  }
  fLookups->ClearReferences();
  fScripts->ReferenceLookups();
  fVariations->ReferenceLookups();
  // A change flags a glyph once per table, so the passes come to rest.
  const int32_t bound = 2 * (fFontContainer ? fFontContainer->Count() : 0) + 2;
  // Stops at the first pass that reports no change. For 500 glyphs the bound is 2 * 500 + 2 = 1002
  // passes; without a font it is 2, so the loop ends in any case.
  for (int32_t pass = 0; pass < bound && fLookups->MarkGlyphFlags() > 0; ++pass) {
  }
}

// ---------------------------------------------------------------------------
// Masters

void TOpenTypeFeatureSet::ForceDefault(TFontMaster* aMaster) {
  fLookups->ForceDefault(aMaster);
  fAnchors->ForceDefault(aMaster);
}

void TOpenTypeFeatureSet::ForceIntersections() {
  fLookups->ForceIntersections();
  fAnchors->ForceIntersections();
}

void TOpenTypeFeatureSet::DeleteMaster(TFontMaster* aMaster) {
  fAnchors->DeleteMaster(aMaster);
  fLookups->DeleteMaster(aMaster);
}

// Also empties the feature variations, so the set no longer switches features along an axis.
void TOpenTypeFeatureSet::DeleteVarLayers() {
  fAnchors->DeleteVarLayers();
  fLookups->DeleteVarLayers();
  fVariations->Clear();
}

void TOpenTypeFeatureSet::Reinterpolate(TFontMaster* aMaster) {
  fAnchors->Reinterpolate(aMaster);
  for (TAbstractFeatureSetLookup* lookup : fLookups->List()) lookup->Reinterpolate(aMaster);
}

// Lookups are matched by name and must have the same internal type. A source lookup without such a
// partner is passed over, and none is created.
void TOpenTypeFeatureSet::ImportMaster(TFontMaster* aDestination, TOpenTypeFeatureSet& aSource,
                                       TFontMaster* aSourceMaster) {
  fAnchors->ImportMaster(aDestination, *aSource.fAnchors, aSourceMaster);
  for (TAbstractFeatureSetLookup* source : aSource.fLookups->List()) {
    TAbstractFeatureSetLookup* lookup = fLookups->FindByName(source->Name());
    if (lookup && lookup->GetInternalLookupType() == source->GetInternalLookupType())
      lookup->ImportMaster(aDestination, source, aSourceMaster);
  }
}

// ---------------------------------------------------------------------------
// Copying and comparing

void TOpenTypeFeatureSet::CopyFrom(TOpenTypeFeatureSet& aSource, bool aMerge) {
  BeginUpdate();
  // The source's ids are renumbered before the copy starts, which is why the source is not const.
  aSource.RebuildIds();
  CopyFeatureSetContent(*this, aSource, aMerge);
  EndUpdate();
}

void TOpenTypeFeatureSet::AssignQM14(TOpenTypeFeatureSet& aSource) { CopyFrom(aSource, false); }

void TOpenTypeFeatureSet::Merge(TOpenTypeFeatureSet& aSource) { CopyFrom(aSource, true); }

// Compares by writing each part of both sets into memory streams and stopping at the first
// difference. Ids are renumbered on both sides first, since equal content with different old ids
// would otherwise count as unequal; both sets are therefore changed in that respect.
bool TOpenTypeFeatureSet::EqualContent(TOpenTypeFeatureSet& aSource) {
  RebuildIds();
  aSource.RebuildIds();
  // Calls the writer twice: true stands for the source, false for this set.
  auto same = [](auto aWrite) {
    TMemoryStream a, b;
    aWrite(a, true);
    aWrite(b, false);
    return SameStreamContent(a, b);
  };
  TOpenTypeFeatureSet& self = *this;
  if (!same([&](TStream& s, bool src) { (src ? aSource : self).fAnchorClasses->SaveToStreamQM14(s); })) return false;
  if (!same([&](TStream& s, bool src) { (src ? aSource : self).fAnchors->SaveToProjectStream(s); })) return false;
  if (!same([&](TStream& s, bool src) { (src ? aSource : self).fGlyphClasses->SaveToProjectStream(s); })) return false;
  if (!same([&](TStream& s, bool src) { (src ? aSource : self).fFeatures->SaveToProjectStream(s); })) return false;
  if (!same([&](TStream& s, bool src) { (src ? aSource : self).fScripts->SaveToProjectStream(s); })) return false;
  if (!same([&](TStream& s, bool src) { (src ? aSource : self).fFeatureParams->SaveToProjectStream(s); }))
    return false;
  if (!same([&](TStream& s, bool src) { (src ? aSource : self).fVariations->SaveToProjectStream(s); })) return false;
  if (!same([&](TStream& s, bool src) { (src ? aSource : self).fLookups->SaveToProjectStream(s); })) return false;
  // The required features are kept outside the project form.
  std::vector<int32_t> mine, theirs;
  // Lists the required feature's id per language, with -1 for none. Languages are visited in list
  // order, which the script comparison above has already found equal, so position i means the same
  // language in both vectors.
  auto collect = [](const TOpenTypeFeatureSet& aSet, std::vector<int32_t>& aIds) {
    EachLanguage(*aSet.fScripts, [&](TOpenTypeFeatureLanguage* l) {
      aIds.push_back(l->RequiredFeature() ? l->RequiredFeature()->Id234() : -1);
    });
  };
  collect(*this, mine);
  collect(aSource, theirs);
  return mine == theirs;
}

// ---------------------------------------------------------------------------
// Update brackets and references

void TOpenTypeFeatureSet::EndUpdate() {
  // The count never drops below zero, so a surplus call is harmless to later brackets. In nested
  // brackets the inner call leaves the count at 1 and the recount waits for the outer one.
  if (fUpdateCount > 0) --fUpdateCount;
  ReferencesChanged();
}

// Each edit that changes who names whom calls this. While a bracket is open it does nothing, and
// EndUpdate catches up.
void TOpenTypeFeatureSet::ReferencesChanged() {
  if (fUpdateCount == 0) UpdateReferenceCounters();
}

// Clears every counter before counting any, because the Reference calls add to what is there;
// counting on top of old values would let unused items look used.
void TOpenTypeFeatureSet::UpdateReferenceCounters() {
  fFeatures->ClearReferences();
  fLookups->ClearReferences();
  fGlyphClasses->ClearReferences();
  fAnchors->ClearReferences();
  fScripts->ReferenceFeatures();
  fScripts->ReferenceLookups();
  fVariations->ReferenceFeatures();
  fVariations->ReferenceLookups();
  fLookups->ReferenceAnchors();
}

// The anchor part of UpdateReferenceCounters alone. It runs at once, even inside an update
// bracket.
void TOpenTypeFeatureSet::UpdateReferenceAnchorCounters() {
  fAnchors->ClearReferences();
  fLookups->ReferenceAnchors();
}

// Leaves the counters at zero without recounting. They are meaningless until the next
// UpdateReferenceCounters, and anchor counters are not touched.
void TOpenTypeFeatureSet::ClearReferences() {
  fLookups->ClearReferences();
  fFeatures->ClearReferences();
  fGlyphClasses->ClearReferences();
}

// Renumbers the items so that ids can stand for pointers in streams. Any insertion, removal or
// sort makes the ids stale, so the writers call this first. The axes belong to the masters and are
// included only if those are set.
void TOpenTypeFeatureSet::RebuildIds() {
  fScripts->RebuildIds();
  fFeatures->RebuildIds();
  fLookups->RebuildIds();
  fGlyphClasses->RebuildIds();
  fAnchorClasses->RebuildIds();
  fVariations->RebuildIds();
  if (TVariationAxes* axes = VariationAxes()) axes->RebuildIds();
}

// ---------------------------------------------------------------------------
// Project and undo streams

void TOpenTypeFeatureSet::SaveToProjectStreamEx(TStream& aStream) {
  // The version goes ahead of the content, and LoadFromProjectStreamEx picks its reader by it.
  WriteInt32(aStream, ProjectStreamVersion);
  SaveToProjectStreamRecent(aStream);
}

void TOpenTypeFeatureSet::LoadFromProjectStreamEx(TStream& aStream) {
  const int32_t version = ReadInt32(aStream);
  // Three layouts are told apart: 2 to 10, 11, and 12. Any other number is refused and shown in
  // hexadecimal, so 13 appears as 0000000d.
  if (version >= 2 && version <= 10)
    LoadFromProjectStreamQM13(aStream, version);
  else if (version == 11)
    LoadFromProjectStreamQM14(aStream, version);
  else if (version == 12)
    LoadFromProjectStreamRecent(aStream, version);
  else
    RaiseError(QStringLiteral("Unsupported OpenType feature format %.8x"), {version});
}

// Writes a table of eight offsets followed by the blocks of the parts that have content. The
// offsets are known only after the blocks are written, so zeros hold their place and are
// overwritten at the end.
void TOpenTypeFeatureSet::SaveToProjectStreamRecent(TStream& aStream) {
  RebuildIds();
  // Offsets count from here, not from the start of the stream, so the set can be embedded behind
  // other data.
  const int64_t start = aStream.Position();
  int32_t offsets[kHeaderBlocks] = {};
  for (int32_t i = 0; i < kHeaderBlocks; ++i) WriteInt32(aStream, 0);
  auto block = [&](int32_t aIndex, bool aWritten, auto aWrite) {
    // A skipped block keeps offset 0, which the loader reads as absent. If 40 bytes of anchor
    // classes are followed by no anchors and then glyph classes, the table begins 32, 0, 72.
    if (!aWritten) return;
    offsets[aIndex] = int32_t(aStream.Position() - start);
    aWrite();
  };
  block(0, fAnchorClasses->Count() > 0, [&] { fAnchorClasses->SaveToStreamQM14(aStream); });
  block(1, fAnchors->Count() > 0, [&] { fAnchors->SaveToProjectStream(aStream); });
  block(2, fGlyphClasses->Count() > 0, [&] { fGlyphClasses->SaveToProjectStream(aStream); });
  block(3, fLookups->Count() > 0, [&] { fLookups->SaveToProjectStream(aStream); });
  block(4, fFeatures->Count() > 0, [&] { fFeatures->SaveToProjectStream(aStream); });
  block(5, fScripts->Count() > 0, [&] { fScripts->SaveToProjectStream(aStream); });
  // Written unconditionally, so the table always has at least this one entry.
  block(6, true, [&] { fFeatureParams->SaveToProjectStream(aStream); });
  block(7, fVariations->Count() > 0, [&] { fVariations->SaveToProjectStream(aStream); });
  const int64_t end = aStream.Position();
  // Goes back over the placeholders; afterwards the position is set behind the written blocks, so
  // that whatever is saved next does not overwrite them.
  aStream.SetPosition(start);
  for (int32_t offset : offsets) WriteInt32(aStream, offset);
  aStream.SetPosition(std::max(end, aStream.Size()));
}

// Empties the whole set, then reads the blocks through the offset table and recounts references
// once everything is linked.
void TOpenTypeFeatureSet::LoadFromProjectStreamRecent(TStream& aStream, int32_t aVersion) {
  Clear(true);
  const int64_t start = aStream.Position();
  // Checked before the reads so that a cut-off stream fails with a message that names the header.
  aStream.RequireRemaining(4 * kHeaderBlocks, "feature set header");
  int32_t offsets[kHeaderBlocks];
  for (int32_t& offset : offsets) offset = ReadInt32(aStream);
  int64_t end = aStream.Position();
  const int64_t size = aStream.Size();
  for (int32_t i = 0; i < kHeaderBlocks; ++i) {
    // Zero marks a part that was empty when saved; it stays empty after Clear. For the rest, with
    // start 4 and size 100, offset 95 is the last one accepted, and anything below 32 would point
    // into the table itself.
    if (offsets[i] <= 0) continue;
    // A block must begin behind the header and inside the stream.
    if (offsets[i] < 4 * kHeaderBlocks || start + offsets[i] >= size)
      RaiseError(QStringLiteral("Feature set block %d at offset %d lies outside the stream"), {i + 1, offsets[i]});
    aStream.SetPosition(start + offsets[i]);
    // Blocks load by index, wherever they lie in the stream. The order matters: lookups need the
    // glyph and anchor classes, features need lookups, scripts need features.
    switch (i) {
      case 0: fAnchorClasses->LoadFromStreamQM14(aStream); break;
      case 1: fAnchors->LoadFromStreamQM14(aStream); break;
      case 2: fGlyphClasses->LoadFromProjectStream(aStream, aVersion); break;
      case 3: fLookups->LoadFromProjectStream(aStream, aVersion); break;
      case 4: fFeatures->LoadFromProjectStream(aStream, aVersion); break;
      case 5: fScripts->LoadFromProjectStream(aStream, aVersion); break;
      case 6: fFeatureParams->LoadFromProjectStream(aStream); break;
      case 7: fVariations->LoadFromProjectStream(aStream, aVersion); break;
    }
    // Tracks the furthest point reached, so the stream continues behind the last block even if the
    // blocks are not stored in index order.
    end = std::max(end, aStream.Position());
  }
  aStream.SetPosition(end);
  ReferencesChanged();
}

// The form without an offset table: each part is written in turn, empty or not.
// LoadFromProjectStreamQM14 finds the parts only by reading them in the same sequence, so the two
// methods must change together.
void TOpenTypeFeatureSet::SaveToProjectStream(TStream& aStream) {
  RebuildIds();
  fAnchorClasses->SaveToStreamQM14(aStream);
  fAnchors->SaveToProjectStream(aStream);
  fGlyphClasses->SaveToProjectStream(aStream);
  fLookups->SaveToProjectStream(aStream);
  fFeatures->SaveToProjectStream(aStream);
  fScripts->SaveToProjectStream(aStream);
  fFeatureParams->SaveToProjectStream(aStream);
  fVariations->SaveToProjectStream(aStream);
}

void TOpenTypeFeatureSet::LoadFromProjectStreamQM14(TStream& aStream, int32_t aVersion) {
  Clear(true);
  fAnchorClasses->LoadFromStreamQM14(aStream);
  fAnchors->LoadFromStreamQM14(aStream);
  fGlyphClasses->LoadFromProjectStream(aStream, aVersion);
  fLookups->LoadFromProjectStream(aStream, aVersion);
  fFeatures->LoadFromProjectStream(aStream, aVersion);
  fScripts->LoadFromProjectStream(aStream, aVersion);
  fFeatureParams->LoadFromProjectStream(aStream);
  fVariations->LoadFromProjectStream(aStream, aVersion);
  ReferencesChanged();
}

// This older layout has no anchors, anchor classes or variations among its parts.
void TOpenTypeFeatureSet::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
  fGlyphClasses->LoadFromProjectStream(aStream, aVersion);
  fLookups->LoadFromProjectStream(aStream, aVersion);
  fFeatures->LoadFromProjectStream(aStream, aVersion);
  fScripts->LoadFromProjectStream(aStream, aVersion);
  // Versions 2 to 8 carry no feature parameters; reading them there would consume bytes that
  // belong to whatever follows.
  if (aVersion > 8) fFeatureParams->LoadFromProjectStreamQM13(aStream, aVersion);
  ReferencesChanged();
}

// Refreshes ids and deletion flags first, then writes classes, lookups and anchors. No lookup
// count or name is written here, so the data fits only a set with the same lookups in the same
// order.
void TOpenTypeFeatureSet::SaveToUndoStream(TStream& aStream) {
  PrepareForGlyphDeletion();
  fGlyphClasses->SaveToUndoStream(aStream);
  for (TAbstractFeatureSetLookup* lookup : fLookups->List()) lookup->SaveToUndoStream(aStream);
  fAnchors->SaveToUndoStream(aStream);
}

// Reads in the order of SaveToUndoStream, pairing lookups purely by position. The lookup list must
// be back in its saved shape before this runs.
void TOpenTypeFeatureSet::LoadFromUndoStream(TStream& aStream) {
  fGlyphClasses->LoadFromUndoStream(aStream);
  for (TAbstractFeatureSetLookup* lookup : fLookups->List()) lookup->LoadFromUndoStream(aStream);
  fAnchors->LoadFromUndoStream(aStream);
}

// Covers lookups and anchors only. Ids are rebuilt here and again on loading, so that both sides
// number the items alike.
void TOpenTypeFeatureSet::SaveToUndoStreamMasters(TStream& aStream) {
  RebuildIds();
  for (TAbstractFeatureSetLookup* lookup : fLookups->List()) lookup->SaveToUndoStreamMasters(aStream);
  fAnchors->SaveToUndoStreamMasters(aStream);
}

void TOpenTypeFeatureSet::LoadFromUndoStreamMasters(TStream& aStream) {
  RebuildIds();
  for (TAbstractFeatureSetLookup* lookup : fLookups->List()) lookup->LoadFromUndoStreamMasters(aStream);
  fAnchors->LoadFromUndoStreamMasters(aStream);
}

// ---------------------------------------------------------------------------
// Building

TOpenTypeFeature* TOpenTypeFeatureSet::AddFeature(TOpenTypeFeatureTagRec aTag, bool aFirst) {
  // The list takes over the new feature. Its name is not made unique here; callers that need that
  // call ForceUniqueName next.
  auto* feature = new TOpenTypeFeature(this, aTag);
  if (aFirst)
    fFeatures->Insert(0, feature);
  else
    fFeatures->Add(feature);
  return feature;
}

// Goes into the separate list of variation features, which FindFeature and the scripts' feature
// handling do not search.
TOpenTypeFeature* TOpenTypeFeatureSet::AddVarFeature(TOpenTypeFeatureTagRec aTag) {
  auto* feature = new TOpenTypeFeature(this, aTag);
  fVarFeatures->Add(feature);
  return feature;
}

TOpenTypeFeatureScript* TOpenTypeFeatureSet::AddScript(TOpenTypeScriptTag aTag) {
  auto* script = new TOpenTypeFeatureScript(this, aTag);
  fScripts->Add(script);
  // Sorting moves places, so an index into the script list taken earlier may now lead to another
  // script; the returned pointer is unaffected.
  fScripts->SortByName();
  return script;
}

TOpenTypeFeatureLanguage* TOpenTypeFeatureSet::AddLanguage(TOpenTypeFeatureScript* aScript,
                                                           TOpenTypeLanguageTag aTag) {
  return aScript->AddLanguage(aTag);
}

void TOpenTypeFeatureSet::AddFeatureToAll(TOpenTypeFeature* aFeature) {
  EachLanguage(*fScripts, [aFeature](TOpenTypeFeatureLanguage* language) {
    // Tested by tag, not by pointer: a language that already has some feature with this tag keeps
    // its own and does not get a second.
    if (!language->ContainsFeature(aFeature->Tag())) language->Features().Add(aFeature);
  });
}

void TOpenTypeFeatureSet::PropagateDefaultScriptFeatures() {
  TOpenTypeFeatureScript* dflt = fScripts->FindByEnum(ScriptTag("DFLT"));
  // Without a DFLT script there is nothing to spread, and with no other script there is nowhere to
  // spread it.
  if (!dflt || fScripts->Count() == 1) return;
  // Collected before anything is added, because AddFeatureToAll also changes the lists of DFLT
  // that are being read. If two collected features share a tag, a language lacking it receives the
  // first; the second then finds the tag taken.
  std::vector<TOpenTypeFeature*> features;
  dflt->ForEachLanguage([&](TOpenTypeFeatureLanguage* language) {
    for (TOpenTypeFeature* f : language->Features().List())
      if (std::find(features.begin(), features.end(), f) == features.end()) features.push_back(f);
  });
  BeginUpdate();
  for (TOpenTypeFeature* f : features) AddFeatureToAll(f);
  EndUpdate();
}

// Adds the lookup under one script and tag, creating script, default language and feature where
// missing. How other languages are served depends on whether the default language already had the
// feature. For latn the same is done for an existing DFLT script.
void TOpenTypeFeatureSet::AddLookupToFeature(TOpenTypeScriptTag aScriptTag, TOpenTypeFeatureTagRec aFeatureTag,
                                             TAbstractFeatureSetLookup* aLookup, bool aClear) {
  // The name is made unique at once, as several features with the same tag may be created in one
  // call.
  auto newFeature = [&] {
    TOpenTypeFeature* feature = AddFeature(aFeatureTag);
    fFeatures->ForceUniqueName(feature);
    return feature;
  };
  // Each language system without the feature gets one of its own.
  auto ownFeatures = [&](TOpenTypeFeatureScript* aScript) {
    for (TOpenTypeFeatureLanguage* language : aScript->Languages().List()) {
      TOpenTypeFeature* feature = language->Features().FindByTag(aFeatureTag);
      if (!feature) {
        feature = newFeature();
        language->Features().Add(feature);
      }
      AddLookupTo(feature, aLookup, aClear);
    }
  };
  // Language systems without the feature share aShared.
  auto sharedFeature = [&](TOpenTypeFeatureScript* aScript, TOpenTypeFeature* aShared) {
    for (TOpenTypeFeatureLanguage* language : aScript->Languages().List()) {
      if (TOpenTypeFeature* feature = language->Features().FindByTag(aFeatureTag))
        AddLookupTo(feature, aLookup, aClear);
      else
        language->Features().Add(aShared);
    }
  };

  TOpenTypeFeatureScript* script = fScripts->ForceByEnum(aScriptTag);
  TOpenTypeFeatureLanguage* dfltLanguage = script->ForceLanguage(DefaultLanguageTag);
  TOpenTypeFeature* feature = dfltLanguage->Features().FindByTag(aFeatureTag);
  // Here the other languages get separate new features, because sharing this one would also switch
  // on the lookups it already holds.
  if (feature) {
    AddLookupTo(feature, aLookup, aClear);
    ownFeatures(script);
  } else {
    feature = newFeature();
    // Filled before it is handed out, since sharedFeature does not add the lookup to aShared.
    AddLookupTo(feature, aLookup, aClear);
    dfltLanguage->Features().Add(feature);
    sharedFeature(script, feature);
  }
  if (aScriptTag == ScriptTag("latn")) {
    if (TOpenTypeFeatureScript* dflt = fScripts->FindByEnum(ScriptTag("DFLT"))) {
      TOpenTypeFeatureLanguage* language = dflt->ForceLanguage(DefaultLanguageTag);
      if (TOpenTypeFeature* existing = language->Features().FindByTag(aFeatureTag)) {
        AddLookupTo(existing, aLookup, aClear);
        ownFeatures(dflt);
      } else {
        // DFLT takes the very feature used for latn, so a later change to its lookups affects both
        // scripts.
        language->Features().Add(feature);
        sharedFeature(dflt, feature);
      }
    }
  }
  ReferencesChanged();
}

// Adds the lookup in every script of the given direction. Languages that have the feature keep it
// and gain the lookup; the rest share one new feature, which is created only when the first of
// them is met.
void TOpenTypeFeatureSet::AddLookupToFeature(TOpenTypeFeatureTagRec aFeatureTag, TAbstractFeatureSetLookup* aLookup,
                                             uint8_t aDirection) {
  TOpenTypeFeature* created = nullptr;
  for (TOpenTypeFeatureScript* script : std::vector<TOpenTypeFeatureScript*>(fScripts->List())) {
    if (!MatchesScriptDirection(script->Tag(), aDirection)) continue;
    // Makes sure a script without languages still has one, or the loop below would have nothing to
    // visit.
    script->ForceLanguage(DefaultLanguageTag);
    script->ForEachLanguage([&](TOpenTypeFeatureLanguage* language) {
      TOpenTypeFeature* feature = language->Features().FindByTag(aFeatureTag);
      if (!feature) {
        if (!created) {
          created = AddFeature(aFeatureTag);
          fFeatures->ForceUniqueName(created);
        }
        feature = created;
        language->Features().Add(feature);
      }
      feature->Lookups().AddUnique(aLookup);
    });
  }
  ReferencesChanged();
}

// Gives null when the script is missing or the language has no feature with that tag.
TOpenTypeFeature* TOpenTypeFeatureSet::FindFeature(TOpenTypeScriptTag aScriptTag, TOpenTypeLanguageTag aLanguageTag,
                                                   TOpenTypeFeatureTagRec aFeatureTag) {
  TOpenTypeFeatureScript* script = fScripts->FindByTag(aScriptTag);
  if (!script) return nullptr;
  return script->ForceLanguage(aLanguageTag)->Features().FindByTag(aFeatureTag);
}

bool TOpenTypeFeatureSet::FeatureInRTL(const TOpenTypeFeature* aFeature) const {
  for (const TOpenTypeFeatureScript* script : fScripts->List())
    if (IsRightToLeftScript(script->Tag()) && script->ContainsFeature(aFeature)) return true;
  return false;
}

// Returns whichever suffix stands earlier in a fixed ranking: smcp and liga give liga, ss10 and
// ss02 give ss02. If neither is ranked, the first argument wins.
QString TOpenTypeFeatureSet::PreferredFeatureSuffix(const QString& aFirst, const QString& aSecond) {
  static const QStringList order = [] {
    QStringList list;
    for (const char* tag : {"liga", "dlig", "hlig", "rlig", "smcp", "pcap", "c2sc", "c2pc", "sups", "subs", "tnum",
                            "onum", "numr", "case", "lnum", "pnum", "dnom", "frac", "salt", "init", "fina", "medi",
                            "isol", "locl"})
      list << QString::fromLatin1(tag);
    // The number is padded to two digits, so 5 becomes ss05 to match the real tags. The ss range
    // starts at 0, the cv range at 1.
    for (int i = 0; i <= 99; ++i) list << QStringLiteral("ss%1").arg(i, 2, 10, QLatin1Char('0'));
    for (int i = 1; i <= 99; ++i) list << QStringLiteral("cv%1").arg(i, 2, 10, QLatin1Char('0'));
    return list;
  }();
  for (const QString& entry : order)
    if (entry == aFirst || entry == aSecond) return entry;
  return aFirst;
}

// Gives the range aLo to aHi on one axis its own variation, with the other conditions and the
// lookups of aVariation. aVariation itself is not narrowed; the caller does that.
void TOpenTypeFeatureSet::SplitRegion(TOpenTypeFeatureVariation* aVariation, const TVariationAxis* aAxis, double aLo,
                                      double aHi) {
  if (aVariation->Substitutions().Count() == 0) return;
  const TVarFeatureSubstitution* s = aVariation->Substitutions().Items(0);
  TVarConditions conditions(this);
  conditions.Assign(aVariation->Conditions());
  if (TVarCondition* c = conditions.FindByAxis(aAxis)) {
    c->MinValue = aLo;
    c->MaxValue = aHi;
  }
  // An existing variation with exactly these conditions is reused, and the lookups are added to
  // its first target feature. Otherwise a variation with a new target feature is made.
  TOpenTypeFeatureVariation* target = fVariations->FindByConditions(conditions);
  if (!target) {
    target = fVariations->AddVariation();
    target->Conditions().Assign(conditions);
    TOpenTypeFeature* feature = AddFeature(s->FeatureTo->Tag());
    fFeatures->ForceUniqueName(feature);
    target->Substitutions().AddSubstitution(s->FeatureFrom, feature);
  }
  TOpenTypeFeature* destination = target->Substitutions().Items(0)->FeatureTo;
  // Copied first, as the destination may be the same feature as the source.
  for (TAbstractFeatureSetLookup* lookup : std::vector<TAbstractFeatureSetLookup*>(s->FeatureTo->Lookups().List()))
    destination->Lookups().Add(lookup);
}

// Rewrites the variations so that overlapping ranges become separate regions, each with the
// lookups of all that covered it. This matters because OpenType uses only the first variation
// whose conditions match. Variations left with equal conditions are merged at the end.
void TOpenTypeFeatureSet::SplitOverlappingVariations() {
  TVariationAxes* axes = VariationAxes();
  if (!axes) return;
  auto same = [](double a, double b) { return SameValueStrict(a, b); };
  // The counts are read anew on each round, since SplitRegion can add variations while the loops
  // run.
  for (int32_t p = 0; p < fVariations->Count(); ++p) {
    for (int32_t q = p + 1; q < fVariations->Count(); ++q) {
      TOpenTypeFeatureVariation* P = fVariations->Items(p);
      TOpenTypeFeatureVariation* Q = fVariations->Items(q);
      // Two condition sets overlap only where they meet on every axis both test.
      bool meet = true;
      for (int32_t a = 0; a < axes->Count() && meet; ++a) {
        const TVarCondition* C = P->Conditions().FindByAxis(axes->Items(a));
        const TVarCondition* D = Q->Conditions().FindByAxis(axes->Items(a));
        // An axis tested by only one of the two cannot keep them apart, so only axes with both
        // conditions are compared.
        if (C && D && !C->Overlaps(D)) meet = false;
      }
      if (!meet) continue;
      for (int32_t a = 0; a < axes->Count(); ++a) {
        TVariationAxis* axis = axes->Items(a);
        TVarCondition* C = P->Conditions().FindByAxis(axis);
        TVarCondition* D = Q->Conditions().FindByAxis(axis);
        if (!C || !D || !C->Overlaps(D)) continue;
        const bool sameMin = same(C->MinValue, D->MinValue), sameMax = same(C->MaxValue, D->MaxValue);
        // Same lower end: the longer range gives up the shared part and its lookups are added to
        // the shorter one. C 0 to 0.5 and D 0 to 1 become P on 0 to 0.5 with both sets of lookups
        // and Q on 0.5 to 1.
        if (sameMin) {
          if (sameMax) continue;
          if (D->MaxValue > C->MaxValue) {
            D->MinValue = C->MaxValue;
            AppendLookups(Q, P);
          } else {
            C->MinValue = D->MaxValue;
            AppendLookups(P, Q);
          }
        } else if (C->MinValue < D->MinValue) {
          if (sameMax) {
            C->MaxValue = D->MinValue;
          } else if (D->MaxValue > C->MaxValue) {
            // C 0 to 0.6 and D 0.4 to 1 become 0 to 0.4, 0.4 to 0.6 and 0.6 to 1. The split comes
            // before AppendLookups, or the outer region would also receive the lookups of P. D
            // takes the old maximum of C before C is shortened.
            SplitRegion(Q, axis, C->MaxValue, D->MaxValue);
            D->MaxValue = C->MaxValue;
            C->MaxValue = D->MinValue;
          } else {
            // D lies inside C: with C 0 to 1 and D 0.4 to 0.6, the upper rest 0.6 to 1 is split
            // off from P, C keeps 0 to 0.4, and Q becomes the shared middle.
            SplitRegion(P, axis, D->MaxValue, C->MaxValue);
            C->MaxValue = D->MinValue;
          }
          AppendLookups(P, Q);
        } else {
          if (sameMax) {
            D->MaxValue = C->MinValue;
          } else if (D->MaxValue > C->MaxValue) {
            // C lies inside D: with C 0.4 to 0.6 and D 0 to 1, the part 0.6 to 1 is split off from
            // Q, D keeps 0 to 0.4, and P becomes the shared middle.
            SplitRegion(Q, axis, C->MaxValue, D->MaxValue);
            D->MaxValue = C->MinValue;
          } else {
            // With C 0.4 to 1 and D 0 to 0.6, the part 0.6 to 1 is split off from P, C becomes 0.4
            // to 0.6 and D 0 to 0.4. C must read the maximum of D before D is cut back.
            SplitRegion(P, axis, D->MaxValue, C->MaxValue);
            C->MaxValue = D->MaxValue;
            D->MaxValue = C->MinValue;
          }
          AppendLookups(Q, P);
        }
      }
    }
  }
  for (int32_t p = 0; p < fVariations->Count(); ++p)
    for (int32_t q = fVariations->Count() - 1; q > p; --q) {
      TOpenTypeFeatureVariation* P = fVariations->Items(p);
      TOpenTypeFeatureVariation* Q = fVariations->Items(q);
      if (!P->Conditions().Matches(Q->Conditions())) continue;
      // The earlier variation survives and takes the lookups before the later one is deleted. q
      // runs downwards, so the deletion does not skip an entry.
      AppendLookups(Q, P);
      fVariations->Delete(q);
    }
  ReferencesChanged();
}

// ---------------------------------------------------------------------------
// Binary tables

void TOpenTypeFeatureSet::ApplyToRun(TScriptSegment* aScriptSegment, TOpenTypeFeatureTagRecList& aFeatureTags,
                                     int32_t aAlternateIndex, bool aLayoutMode) {
  ApplyFeatureSetToRun(*this, aScriptSegment, aFeatureTags, aAlternateIndex, aLayoutMode);
}

void TOpenTypeFeatureSet::ApplyToRunSL(TOpenTypeFeatureScript* aFeatureScript, TOpenTypeFeatureLanguage* aLanguage,
                                       TScriptSegment* aScriptSegment, TOpenTypeFeatureTagRecList& aFeatureTags,
                                       int32_t aAlternateIndex, bool aLayoutMode) {
  ApplyFeatureSetToRunSL(*this, aFeatureScript, aLanguage, aScriptSegment, aFeatureTags, aAlternateIndex,
                         aLayoutMode);
}

void TOpenTypeFeatureSet::ApplyToRunDefaultShaper(TScriptSegment* aScriptSegment,
                                                  TOpenTypeFeatureTagRecList& aFeatureTags, int32_t aAlternateIndex) {
  ApplyFeatureSetToRunDefaultShaper(*this, aScriptSegment, aFeatureTags, aAlternateIndex);
}

void TOpenTypeFeatureSet::CleanUp() {
  TOpenTypeFeatureSetOptimizer optimizer(this);
  optimizer.OptimizeGeneric();
}

// Sorts, optimises and renumbers the set for the font writers. It changes the set itself, not a
// copy.
void TOpenTypeFeatureSet::PrepareForSave() {
  BeginUpdate();
  try {
    // OpenType expects feature records in alphabetical order of their tags.
    fFeatures->SortByTag();
    fScripts->SortByName();
    TOpenTypeFeatureSetOptimizer optimizer(this);
    optimizer.OptimizeForSave();
  } catch (...) {
    // Without this a throwing optimiser would leave the bracket open, and ReferencesChanged would
    // stay without effect from then on.
    EndUpdate();
    throw;
  }
  EndUpdate();
  fVariations->PrepareForFontSave();
  // Class ids are renewed before the lookups are prepared, because optimising may have changed the
  // class list. The full RebuildIds at the end covers what the preparation steps change.
  fGlyphClasses->RebuildIds();
  fLookups->PrepareForFontSave();
  fLookups->PrepareForSave();
  RebuildIds();
}

// Does not call PrepareForSave itself; sorting and optimising are a separate step for the caller
// to run beforehand.
void TOpenTypeFeatureSet::SaveToFontStream(TStream& aStream) {
  TOpenTypeFeatureSetWriter writer(this);
  writer.SaveToStream(aStream);
}

void TOpenTypeFeatureSet::SaveToFontGDEFStream(TStream& aStream) {
  TGDEFOpenTypeFeatureSetWriter writer(this);
  writer.SaveToStream(aStream);
}

}  // namespace qm
