/*
 * Keeps the lookups of a feature set: names them, copies them, runs whole-list passes over them,
 * and reads and writes them. The owning list frees its lookups, while the reference list further
 * down only points at lookups owned elsewhere and stores them as indices. Ids are positions in the
 * owning list, so code that turns ids into lookups relies on RebuildIds having run after the last
 * change of order. Loading and copying both work in two phases: first all lookups are created and
 * filled, then their references to one another are resolved.
 */
#include "layout/featureset.lookuplist.h"

#include <QHashFunctions>

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_set>

#include "fontdata/fontdata.streams.h"
#include "layout/featureset.h"
#include "layout/featureset.helpers.h"
#include "layout/featureset.uniquenames.h"
#include "layout/featureset.selection.h"
#include "layout/otlf.common.basecontext.h"
#include "layout/otlf.gpos.unknown.h"
#include "layout/otlf.gsub.simplebase.h"
#include "layout/otlf.lookuptypes.h"

namespace qm {

namespace {

// Runs over the lookups as they stood when the pass began.
template <class F>
void EachLookup(const std::vector<TAbstractFeatureSetLookup*>& aItems, F aCall) {
  // The copy protects the loop from entries being added or removed by a call, but not the lookups
  // themselves: a call must not free a lookup that is still to be visited.
  const std::vector<TAbstractFeatureSetLookup*> lookups = aItems;
  for (TAbstractFeatureSetLookup* lookup : lookups) aCall(lookup);
}

}  // namespace

TAbstractFeatureSetLookup* TFeatureSetLookupList::FindByName(const QString& aName) const {
  // An exact comparison, case and spaces included, unlike HasUniqueName; of several equal names
  // the first in the list wins.
  for (TAbstractFeatureSetLookup* lookup : fItems)
    if (lookup->Name() == aName) return lookup;
  return nullptr;
}

bool TFeatureSetLookupList::HasUniqueName(const TAbstractFeatureSetLookup* aLookup) const {
  // "Kern " and "kern" count as the same name, since the comparison trims and lowers A to Z. A
  // blank name is never unique, even when no other lookup has one.
  const QString name = LowerAscii(aLookup->Name().trimmed());
  if (name.isEmpty()) return false;
  for (const TAbstractFeatureSetLookup* other : fItems)
    if (other != aLookup && LowerAscii(other->Name().trimmed()) == name) return false;
  return true;
}

namespace {

// A lookup's name as HasUniqueName compares it.
QString LookupNameKey(QStringView aName) { return LowerAscii(aName.trimmed().toString()); }

// The names ForceUniqueName tries for a lookup, in turn from 1 on.
class TLookupCandidates {
 public:
  // Only the first place is filled here, so the form keeps one for the number: a lookup named
  // "kern" gives "kern_%2", and Name(2) then gives "kern_2".
  TLookupCandidates(const TAbstractFeatureSetLookup* aLookup, bool aUseTypeDesc)
      : fForm(aUseTypeDesc ? QStringLiteral("%1%2").arg(LookupTypeName(aLookup->GetInternalLookupType()))
                           : QStringLiteral("%1_%2").arg(aLookup->Name())) {
    // The number fills the form's last place unless the name holds a place
    // of its own ("%1"), which the number would fill instead.
    const QString marked = fForm.arg(QChar(1));
    // A control character stands in for the number to show where it lands. "kern_%2" puts it last.
    // A lookup named "a%1" gives the form "a%1_%2", where the number goes into the name instead:
    // "a1_%2", "a2_%2" and so on.
    fNumberLast = marked.indexOf(QChar(1)) == marked.size() - 1;
    if (fNumberLast) {
      // The candidate's key: its prefix's, trimmed at the front only.
      QStringView prefix = QStringView(marked).chopped(1);
      while (!prefix.isEmpty() && prefix.front().isSpace()) prefix = prefix.mid(1);
      // Candidate keys are trimmed as a whole. Leading spaces of the prefix vanish in that, but
      // its trailing spaces stand before the number and survive, so they have to stay in the
      // prefix key: "  Kern " becomes "kern ".
      fPrefixKey = LowerAscii(prefix.toString());
    }
  }
  QString Name(int32_t aNumber) const { return fForm.arg(aNumber); }
  // Whether a candidate's key is the prefix's followed by the number.
  bool NumberLast() const { return fNumberLast; }
  const QString& PrefixKey() const { return fPrefixKey; }

 private:
  QString fForm;
  bool fNumberLast = false;
  QString fPrefixKey;
};

}  // namespace

void TFeatureSetLookupList::ForceUniqueName(TAbstractFeatureSetLookup* aLookup, bool aUseTypeDesc) {
  // The lookup keeps a name no other one holds, as HasUniqueName compares
  // them; else it takes the first numbered candidate that is free. One pass
  // over the other names finds both.
  const TLookupCandidates candidates(aLookup, aUseTypeDesc);
  const QString own = LookupNameKey(aLookup->Name());
  TFreeNumber numbers(candidates.PrefixKey());
  std::unordered_set<QString> taken;
  // A blank name is never kept, so such a lookup always gets a numbered one.
  bool ownFree = !own.isEmpty();
  for (const TAbstractFeatureSetLookup* other : fItems) {
    // The lookup may already be in the list; without this test it would clash with its own name.
    if (other == aLookup) continue;
    const QStringView name = QStringView(other->Name()).trimmed();
    if (ownFree && EqualsLowerAscii(name, own)) ownFree = false;
    // With the number last, only names made of the prefix and a number can clash, so the names go
    // to the number finder. Otherwise all keys are kept, to test whole candidates against.
    if (candidates.NumberLast())
      numbers.Add(name);
    else
      taken.insert(LowerAscii(name.toString()));
  }
  // The name stays exactly as it was, outer spaces and case included.
  if (ownFree) return;
  if (candidates.NumberLast()) {
    // For example, a second "Kern" in a list that also holds "kern_1" becomes "Kern_2": the
    // comparison ignores case, while the new name keeps the lookup's own spelling.
    aLookup->SetName(candidates.Name(numbers.First()));
    return;
  }
  // Ends because the number changes the candidate at each step and the set of taken names is
  // finite.
  int32_t n = 1;
  while (taken.count(LookupNameKey(candidates.Name(n))) != 0) ++n;
  aLookup->SetName(candidates.Name(n));
}

TFeatureSetLookupList::TNamer::TNamer(TFeatureSetLookupList& aList) : fList(aList) {}

void TFeatureSetLookupList::TNamer::ForceUniqueName(TAbstractFeatureSetLookup* aLookup, bool aUseTypeDesc) {
  // A lookup the table knows already is named by the list's own pass.
  if (!ReadAppendedNames(fList, fRead, aLookup, fNames, [](const QString& aName) { return LookupNameKey(aName); }))
    return fList.ForceUniqueName(aLookup, aUseTypeDesc);
  // From here on the rule is that of the list's ForceUniqueName, but asked of the key table kept
  // between calls, which spares a pass over all names for each lookup of a batch.
  const QString own = LookupNameKey(aLookup->Name());
  if (own.isEmpty() || fNames.Taken(own)) {
    const TLookupCandidates candidates(aLookup, aUseTypeDesc);
    int32_t n = 1;
    if (candidates.NumberLast())
      n = fNames.FirstFree(candidates.PrefixKey());
    else
      while (fNames.Taken(LookupNameKey(candidates.Name(n)))) ++n;
    aLookup->SetName(candidates.Name(n));
  }
  // The final name is entered at once, kept or new, so that the next lookup named through this
  // object cannot receive it again.
  fNames.Add(LookupNameKey(aLookup->Name()));
}

void TFeatureSetLookupList::CreatePrettyNames(bool aForce) {
  TLookupNamingCounter counters;
  for (TAbstractFeatureSetLookup* lookup : fItems) {
    const uint8_t type = lookup->GetInternalLookupType();
    // Counted even when the name is kept, so the number is the lookup's rank within its type: if
    // only the second of three lookups of a type is unnamed, it gets number 2.
    const int32_t count = counters.IncGetCount(lookup);
    if (aForce || lookup->Name().trimmed().isEmpty())
      lookup->SetName(QStringLiteral("%1%2").arg(LookupTypeName(type)).arg(count));
    // Runs for named lookups too, since their subtables may still be unnamed.
    lookup->CreatePrettySubTableNames(aForce);
  }
}

void TFeatureSetLookupList::ForceValidNames() {
  for (TAbstractFeatureSetLookup* lookup : fItems) lookup->ForceValidName();
  // Comes second, so that names left blank after the validation are filled in; the others are
  // kept.
  CreatePrettyNames(false);
}

void TFeatureSetLookupList::InitForFirstUse(TAbstractFeatureSetLookup* aLookup) {
  // With true, a clashing or blank name is replaced by the type's name and a number; a name that
  // is already free stays.
  ForceUniqueName(aLookup, true);
  TAbstractFeatureSetLookupSub* sub = aLookup->AddSubTable();
  // A context subtable starts with one empty rule for the editor to fill.
  if (auto* context = dynamic_cast<TAbstractContextBaseLookupSub*>(sub)) {
    // The pointer holds the rule until Add has returned, so an exception there does not leak it.
    // After that the list has it and the pointer must let go, or the rule would be freed twice.
    auto rule = std::make_unique<TContextRule>(FeatureSet());
    context->Rules().Add(rule.get());
    rule.release();
    context->CreatePrettyRuleNames(false);
  }
}

void TFeatureSetLookupList::Assign(const TFeatureSetLookupList& aSource) {
  // Without this test, assigning a list to itself would free the very lookups it is about to copy.
  if (&aSource == this) return;
  FreeAll();
  fItems.reserve(aSource.fItems.size());
  for (const TAbstractFeatureSetLookup* source : aSource.fItems) {
    TAbstractFeatureSetLookup* lookup = fFeatureSet->CreateLookupLike(source);
    // Added before it is filled, so the list already owns the lookup should Assign raise.
    Add(lookup);
    lookup->Assign(source);
  }
  // Ids must match the new positions before references are resolved. Resolving waits for the end
  // because a lookup may refer to one further down the list, which does not exist while the loop
  // runs.
  RebuildIds();
  EachLookup(fItems, [](TAbstractFeatureSetLookup* l) { l->ResolveLookupReferences(nullptr); });
}

int32_t TFeatureSetLookupList::GetMaxContext() const {
  int32_t result = 0;
  for (const TAbstractFeatureSetLookup* lookup : fItems) result = std::max(result, lookup->GetMaxContext());
  return result;
}

int32_t TFeatureSetLookupList::MarkGlyphFlags() {
  int32_t changed = 0;
  // Two passes put all substitution lookups ahead of the positioning ones, whatever their order in
  // the list. Lookups with a reference count of 0 are skipped, so the counts have to be up to date
  // before this call.
  for (TAbstractFeatureSetLookup* lookup : fItems)
    if (lookup->RefCount() > 0 && lookup->IsGSUB()) changed += lookup->MarkGlyphFlags();
  for (TAbstractFeatureSetLookup* lookup : fItems)
    if (lookup->RefCount() > 0 && lookup->IsGPOS()) changed += lookup->MarkGlyphFlags();
  return changed;
}

uint16_t TFeatureSetLookupList::UsedLookupFlags() const {
  uint16_t flags = 0;
  // A union over all lookups, unreferenced ones included: flags 0x0008 and 0x0010 together give
  // 0x0018.
  for (const TAbstractFeatureSetLookup* lookup : fItems) flags |= lookup->Flags();
  return flags;
}

// Counting references changes no list, so the lists are walked as they
// stand: a save counts them several times.
void TFeatureSetLookupList::ReferenceAnchors() {
  for (TAbstractFeatureSetLookup* lookup : fItems) lookup->ReferenceAnchors();
}
void TFeatureSetLookupList::AutoClass() { EachLookup(fItems, [](auto* l) { l->AutoClass(); }); }
void TFeatureSetLookupList::CalculateDeletionFlags() {
  EachLookup(fItems, [](auto* l) { l->CalculateDeletionFlags(); });
}
void TFeatureSetLookupList::RemoveInvalidItems() { EachLookup(fItems, [](auto* l) { l->RemoveInvalidItems(); }); }
void TFeatureSetLookupList::Optimize() { EachLookup(fItems, [](auto* l) { l->Optimize(); }); }
void TFeatureSetLookupList::SortItems() { EachLookup(fItems, [](auto* l) { l->SortItems(); }); }
void TFeatureSetLookupList::ReferenceClasses(bool aIncludeSingle) {
  EachLookup(fItems, [=](auto* l) { l->ReferenceClasses(aIncludeSingle); });
}
void TFeatureSetLookupList::ReferenceLookups(bool aIncludeRev) {
  for (TAbstractFeatureSetLookup* lookup : fItems) lookup->ReferenceLookups(aIncludeRev);
}
void TFeatureSetLookupList::BreakClass(TGlyphClass* aClass) {
  EachLookup(fItems, [=](auto* l) { l->BreakClass(aClass); });
}
void TFeatureSetLookupList::RemoveClass(TGlyphClass* aClass) {
  EachLookup(fItems, [=](auto* l) { l->RemoveClass(aClass); });
}
void TFeatureSetLookupList::RemoveLookup(TAbstractFeatureSetLookup* aLookup) {
  // Asks the lookups to drop their references to the given one; its own entry in this list stays.
  EachLookup(fItems, [=](auto* l) { l->RemoveLookup(aLookup); });
}
void TFeatureSetLookupList::RemoveAnchorClass(TAnchorClass* aAnchorClass) {
  EachLookup(fItems, [=](auto* l) { l->RemoveAnchorClass(aAnchorClass); });
}
void TFeatureSetLookupList::ReplaceAnchorClass(TAnchorClass* aOld, TAnchorClass* aNew) {
  EachLookup(fItems, [=](auto* l) { l->ReplaceAnchorClass(aOld, aNew); });
}
void TFeatureSetLookupList::ResolveLookupReferences(TLookupList* aLookupList) {
  EachLookup(fItems, [=](auto* l) { l->ResolveLookupReferences(aLookupList); });
}
void TFeatureSetLookupList::CheckRanges() { EachLookup(fItems, [](auto* l) { l->SubTables().CheckRanges(); }); }
void TFeatureSetLookupList::ForceDefault(TFontMaster* aMaster) {
  EachLookup(fItems, [=](auto* l) { l->SubTables().ForceDefault(aMaster); });
}
void TFeatureSetLookupList::ForceIntersections() {
  EachLookup(fItems, [](auto* l) { l->SubTables().ForceIntersections(); });
}
void TFeatureSetLookupList::DeleteMaster(TFontMaster* aMaster) {
  EachLookup(fItems, [=](auto* l) { l->SubTables().DeleteMaster(aMaster); });
}
void TFeatureSetLookupList::DeleteVarLayers() {
  EachLookup(fItems, [](auto* l) { l->SubTables().DeleteVarLayers(); });
}
void TFeatureSetLookupList::DeleteEmptySubTables() {
  EachLookup(fItems, [](auto* l) { l->RemoveEmptySubTables(); });
}

void TFeatureSetLookupList::DeleteEmptyLookups() {
  // Runs backwards because deleting shifts the entries behind the deleted one. The test against
  // Count() covers a DeleteLookup that takes out more than one entry. Empty means without
  // subtables, so running DeleteEmptySubTables first lets more lookups qualify.
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (i < Count() && fItems[size_t(i)]->GetEmpty()) fFeatureSet->DeleteLookup(fItems[size_t(i)]);
}

void TFeatureSetLookupList::PrepareForFontSave() {
  EachLookup(fItems, [](auto* l) { l->PrepareForFontSave(); });
}
void TFeatureSetLookupList::PrepareForSave() { EachLookup(fItems, [](auto* l) { l->PrepareForSave(); }); }

void TFeatureSetLookupList::LoadFromProjectStream(TStream& aStream, int32_t aVersion) {
  // The old lookups are gone before the count is read, so a load that raises does not bring them
  // back.
  FreeAll();
  // Each lookup takes at least its type, its two texts and its subtable count.
  const int32_t count = ReadCheckedCount(aStream, 16, "lookup");
  for (int32_t i = 0; i < count; ++i) {
    const int32_t type = ReadInt32(aStream);
    TAbstractFeatureSetLookup* lookup = nullptr;
    // Only streams from this version on carry the marker behind an unknown type; reading it from
    // an older one would shift all that follows.
    if (type == lookuptype::Unknown && aVersion >= TOpenTypeFeatureSet::ProjectStreamVersion)
      lookup = CreateUnknownLookup(aStream);
    else
      lookup = fFeatureSet->CreateLookup(type);
    // Added before its content is read: if the stream turns out damaged, the list frees the
    // half-read lookup.
    Add(lookup);
    lookup->LoadFromProjectStreamQM13(aStream, aVersion);
  }
  // Resolved only after the last lookup is read, since a reference may point to a later entry.
  EachLookup(fItems, [](TAbstractFeatureSetLookup* l) { l->ResolveLookupReferences(nullptr); });
}

void TFeatureSetLookupList::SaveToProjectStream(TStream& aStream) {
  WriteInt32(aStream, Count());
  for (TAbstractFeatureSetLookup* lookup : fItems) {
    // The type goes ahead of the lookup's own data because the loader needs it to create the right
    // class before that class can read anything.
    WriteInt32(aStream, lookup->GetInternalLookupType());
    if (lookup->IsUnknown()) SaveUnknownMarker(aStream, lookup);
    lookup->SaveToProjectStreamQM14(aStream);
  }
}

// GSUB and GPOS share the unknown type number, so an unknown lookup's record
// names its table and the lookup type it was read with ahead of the rest.
void TFeatureSetLookupList::SaveUnknownMarker(TStream& aStream, const TAbstractFeatureSetLookup* aLookup) {
  WriteUInt8(aStream, aLookup->IsGPOS() ? kUnknownGPOS : kUnknownGSUB);
  // Stays 0 when the lookup is of neither unknown class, so the marker has the same three bytes in
  // all cases.
  uint16_t type = 0;
  if (const auto* unknown = dynamic_cast<const TGSUBUnknownLookup*>(aLookup)) type = unknown->LookupType();
  if (const auto* unknown = dynamic_cast<const TGPOSUnknownLookup*>(aLookup)) type = unknown->LookupType();
  WriteUInt16(aStream, type);
}

TAbstractFeatureSetLookup* TFeatureSetLookupList::CreateUnknownLookup(TStream& aStream) {
  const uint8_t table = ReadUInt8(aStream);
  const uint16_t type = ReadUInt16(aStream);
  if (table != kUnknownGSUB && table != kUnknownGPOS)
    TOpenTypeFeatureSet::RaiseError(QStringLiteral("Unknown lookup of table %d"), {int32_t(table)});
  // Both tables are asked for type 0, the number of unknown lookups; the type read from the stream
  // is set on the new object afterwards.
  const TOpenTypeFeatureSet::TLookupFactory factory =
      table == kUnknownGPOS ? fFeatureSet->GetGPOSLookupType(0) : fFeatureSet->GetGSUBLookupType(0);
  TAbstractFeatureSetLookup* lookup = factory ? factory(fFeatureSet) : nullptr;
  if (!lookup) TOpenTypeFeatureSet::RaiseError(QStringLiteral("Unsupported Lookup type \"%d\""), {0});
  // At most one of the two casts succeeds, depending on the table the factory came from.
  if (auto* unknown = dynamic_cast<TGSUBUnknownLookup*>(lookup)) unknown->SetLookupType(type);
  if (auto* unknown = dynamic_cast<TGPOSUnknownLookup*>(lookup)) unknown->SetLookupType(type);
  return lookup;
}

// ---------------------------------------------------------------------------

void TFeatureSetLookupReferenceList::Assign(const TFeatureSetLookupReferenceList& aSource) {
  std::vector<TAbstractFeatureSetLookup*> lookups;
  lookups.reserve(aSource.List().size());
  const TFeatureSetLookupList& own = fFeatureSet->Lookups();
  // Translates by position: source ids 4 and 1 become this set's lookups 4 and 1, in that order.
  // This needs current ids in the source and the same lookup order in both sets.
  for (const TAbstractFeatureSetLookup* source : aSource.List()) lookups.push_back(own.Items(source->Id234()));
  // The new list is built aside and moved in at the end, so an index error on the way leaves the
  // old entries in place.
  fItems = std::move(lookups);
}

bool TFeatureSetLookupReferenceList::ContainsLookupType(TLookupType aLookupType) const {
  for (const TAbstractFeatureSetLookup* lookup : fItems)
    if (aLookupType == TLookupType::ltGSUB ? lookup->IsGSUB() : lookup->IsGPOS()) return true;
  return false;
}

TAbstractFeatureSetLookup* TFeatureSetLookupReferenceList::FindByName(const QString& aName) const {
  for (TAbstractFeatureSetLookup* lookup : fItems)
    if (lookup->Name() == aName) return lookup;
  return nullptr;
}

void TFeatureSetLookupReferenceList::ForceFeatureLookupOrder(const TFeatureSetLookupList& aLookups) {
  // A map of positions saves a search through the list at each comparison, and the result does not
  // depend on the ids being current.
  std::map<const TAbstractFeatureSetLookup*, int32_t> positions;
  for (int32_t i = 0; i < aLookups.Count(); ++i) positions.emplace(aLookups.Items(i), i);
  auto position = [&positions](const TAbstractFeatureSetLookup* l) {
    auto it = positions.find(l);
    // Lookups that are not in the given list sort to the front and keep their order among
    // themselves: with A, B, C in the list, the references C, X, A become X, A, C.
    return it == positions.end() ? -1 : it->second;
  };
  Sort([&](const TAbstractFeatureSetLookup* a, const TAbstractFeatureSetLookup* b) {
    return position(a) < position(b);
  });
}

void TFeatureSetLookupReferenceList::SortByType() {
  Sort([](const TAbstractFeatureSetLookup* a, const TAbstractFeatureSetLookup* b) {
    if (a->GetInternalLookupType() != b->GetInternalLookupType())
      return a->GetInternalLookupType() < b->GetInternalLookupType();
    // Within a type the order is that of the owning list, as long as the ids are current.
    return a->Id234() < b->Id234();
  });
}

void TFeatureSetLookupReferenceList::ReferenceLookups(bool aIncludeRev) {
  // Counts what the listed lookups refer to, not the listed lookups themselves.
  for (TAbstractFeatureSetLookup* lookup : fItems) lookup->ReferenceLookups(aIncludeRev);
}

void TFeatureSetLookupReferenceList::LoadFromProjectStream(TStream& aStream, int32_t) {
  fItems.clear();
  const int32_t count = ReadCheckedCount(aStream, 4, "lookup reference");
  // Entries are stored as indices into the set's own lookups, so those have to be loaded before
  // this list.
  const TFeatureSetLookupList& lookups = fFeatureSet->Lookups();
  for (int32_t i = 0; i < count; ++i) {
    const int32_t index = ReadInt32(aStream);
    // A bad index raises instead of being skipped: with three lookups only 0 to 2 pass, and -1 is
    // refused as well. Entries read before it remain in the list.
    if (!lookups.ValidIndex(index))
      TOpenTypeFeatureSet::RaiseError(QStringLiteral("Lookup index out of bounds (%d)"), {index});
    fItems.push_back(lookups.Items(index));
  }
}

}  // namespace qm
