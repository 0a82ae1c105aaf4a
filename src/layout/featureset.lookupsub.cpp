#include "layout/featureset.lookupsub.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>
#include <utility>

#include "fontdata/fontdata.streams.h"
#include "layout/featureset.editserial.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.glyphmap.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "shaping/shaping.debug.h"
#include "shaping/shaping.glyphrun.h"

namespace qm {

bool TAbstractFeatureSetLookupSub::IsGPOS() const { return fParent && fParent->IsGPOS(); }
bool TAbstractFeatureSetLookupSub::IsGSUB() const { return fParent && fParent->IsGSUB(); }

QString TAbstractFeatureSetLookupSub::GetDisplayName() const {
  const int32_t items = GetItemCount();
  if (items < 0) return fName;
  const int32_t full = GetFullItemCount();
  if (full < 0) return QStringLiteral("%1 (%2)").arg(fName).arg(items);
  return QStringLiteral("%1 (%2/%3)").arg(fName).arg(items).arg(full);
}

void TAbstractFeatureSetLookupSub::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
  TAbstractFeatureSetObject::LoadFromProjectStreamQM13(aStream, aVersion);
  if (aVersion < 10) return;
  fInternalFlags = ReadUInt16(aStream);
  if (fInternalFlags & lookupsubflag::HasExtraData) {
    const int64_t at = aStream.Position();
    const int32_t size = ReadInt32(aStream);
    if (size < 0 || size > aStream.Remaining())
      throw EReadError(QStringLiteral("Subtable extra data of %1 bytes at position %2 does not fit the %3 bytes left")
                           .arg(size)
                           .arg(at)
                           .arg(aStream.Remaining()));
    const int64_t end = aStream.Position() + size;
    LoadInternalData(aStream, size);
    aStream.SetPosition(end);
  }
}

void TAbstractFeatureSetLookupSub::SaveToProjectStreamQM14(TStream& aStream) {
  TAbstractFeatureSetObject::SaveToProjectStreamQM14(aStream);
  TMemoryStream extra;
  SaveInternalData(extra);
  if (extra.Size() > 0) fInternalFlags |= lookupsubflag::HasExtraData;
  WriteUInt16(aStream, fInternalFlags);
  if (extra.Size() > 0) {
    WriteInt32(aStream, int32_t(extra.Size()));
    aStream.WriteBuffer(extra.Bytes().constData(), extra.Size());
  }
}

void TAbstractFeatureSetLookupSub::BreakReferencedClasses() {
  TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  classes.ClearReferences();
  ReferenceClasses(false);
  const int32_t count = classes.Count();
  for (int32_t i = 0; i < count && i < classes.Count(); ++i) {
    TGlyphClass* c = classes.Items(i);
    if (c->RefCount() > 0 && !c->IsSingleClass()) BreakClass(c);
  }
  SortItems();
}

// ---------------------------------------------------------------------------

void TFeatureSetLookupSubList::Assign(const TFeatureSetLookupSubList& aSource) {
  if (&aSource == this) return;
  FreeAll();
  fItems.reserve(aSource.fItems.size());
  for (const TAbstractFeatureSetLookupSub* source : aSource.fItems) {
    TAbstractFeatureSetLookupSub* sub = fParent->CreateSubTable();
    Add(sub);
    sub->AssignQM14(source);
  }
}

void TFeatureSetLookupSubList::LoadFromProjectStream(TStream& aStream, int32_t aVersion) {
  FreeAll();
  // Each subtable takes at least its two texts.
  const int32_t count = ReadCheckedCount(aStream, 8, "subtable");
  for (int32_t i = 0; i < count; ++i) {
    TAbstractFeatureSetLookupSub* sub = fParent->CreateSubTable();
    Add(sub);
    sub->LoadFromProjectStreamQM13(aStream, aVersion);
  }
}

void TFeatureSetLookupSubList::SaveToProjectStream(TStream& aStream) {
  WriteInt32(aStream, Count());
  for (TAbstractFeatureSetLookupSub* sub : fItems) sub->SaveToProjectStreamQM14(aStream);
}

void TFeatureSetLookupSubList::LoadFromUndoStream(TStream& aStream) {
  const int32_t count = ReadInt32(aStream);
  if (count < 0 || count > Count()) RaiseListIndexError(count);
  for (int32_t i = 0; i < count; ++i) fItems[size_t(i)]->LoadFromUndoStream(aStream);
  for (TAbstractFeatureSetLookupSub* sub : fItems) sub->ResolveLookupReferences(nullptr);
}

void TFeatureSetLookupSubList::SaveToUndoStream(TStream& aStream) {
  WriteInt32(aStream, Count());
  for (TAbstractFeatureSetLookupSub* sub : fItems) sub->SaveToUndoStream(aStream);
}

void TFeatureSetLookupSubList::LoadFromUndoStreamMasters(TStream& aStream) {
  for (TAbstractFeatureSetLookupSub* sub : fItems) sub->LoadFromUndoStreamMasters(aStream);
}

void TFeatureSetLookupSubList::SaveToUndoStreamMasters(TStream& aStream) {
  for (TAbstractFeatureSetLookupSub* sub : fItems) sub->SaveToUndoStreamMasters(aStream);
}

TAbstractFeatureSetLookupSub* TFeatureSetLookupSubList::FindByName(const QString& aName) const {
  for (TAbstractFeatureSetLookupSub* sub : fItems)
    if (sub->Name() == aName) return sub;
  return nullptr;
}

int32_t TFeatureSetLookupSubList::GetItemCount() const {
  int32_t total = 0;
  for (const TAbstractFeatureSetLookupSub* sub : fItems) total += sub->GetItemCount();
  return total;
}

int32_t TFeatureSetLookupSubList::GetFullItemCount() const {
  if (fItems.empty()) return -1;
  int32_t total = 0;
  for (size_t i = 0; i < fItems.size(); ++i) {
    const int32_t full = fItems[i]->GetFullItemCount();
    if (full == -1) return i == 0 ? -1 : total;
    total += full;
  }
  return total;
}

int32_t TFeatureSetLookupSubList::GetMaxContext() const {
  int32_t result = 0;
  for (const TAbstractFeatureSetLookupSub* sub : fItems) result = std::max(result, sub->GetMaxContext());
  return result;
}

int32_t TFeatureSetLookupSubList::MarkGlyphFlags() {
  int32_t total = 0;
  for (TAbstractFeatureSetLookupSub* sub : fItems) total += sub->MarkGlyphFlags();
  return total;
}

bool TFeatureSetLookupSubList::Matches(const TFeatureSetLookupSubList& aOther) const {
  if (Count() != aOther.Count()) return false;
  for (size_t i = 0; i < fItems.size(); ++i)
    if (!fItems[i]->Matches(aOther.fItems[i])) return false;
  return true;
}

bool TFeatureSetLookupSubList::GetInputClass(int32_t aIndex, TGlyphClass* aClass) {
  for (TAbstractFeatureSetLookupSub* sub : fItems)
    if (!sub->GetInputClass(aIndex, aClass)) return false;
  return true;
}

void TFeatureSetLookupSubList::RemoveEmptySubTables() {
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (fItems[size_t(i)]->GetEmpty()) Delete(i);
}

void TFeatureSetLookupSubList::PrepareForSave() {
  for (int32_t i = 0; i < Count(); ++i) fItems[size_t(i)]->PrepareForSave();
}

void TFeatureSetLookupSubList::PrepareForFontSave() {
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (i < Count()) fItems[size_t(i)]->PrepareForFontSave();
}

// Each pass runs over the entries as they stood when it began, so a subtable
// that splits itself does not disturb the walk.
#define QM_EACH_SUB(Call)                                       \
  const std::vector<TAbstractFeatureSetLookupSub*> subs = fItems; \
  for (TAbstractFeatureSetLookupSub* sub : subs) sub->Call

void TFeatureSetLookupSubList::BreakReferencedClasses() { QM_EACH_SUB(BreakReferencedClasses()); }
void TFeatureSetLookupSubList::MoveCodepoints() { QM_EACH_SUB(MoveCodepoints()); }
void TFeatureSetLookupSubList::AutoClass() { QM_EACH_SUB(AutoClass()); }
void TFeatureSetLookupSubList::CalculateDeletionFlags() { QM_EACH_SUB(CalculateDeletionFlags()); }
void TFeatureSetLookupSubList::CheckRanges() { QM_EACH_SUB(CheckRanges()); }
void TFeatureSetLookupSubList::ClearValues() { QM_EACH_SUB(ClearValues()); }
void TFeatureSetLookupSubList::DeleteMarkedGlyphs() { QM_EACH_SUB(DeleteMarkedGlyphs()); }
void TFeatureSetLookupSubList::DeleteMaster(TFontMaster* aMaster) { QM_EACH_SUB(DeleteMaster(aMaster)); }
void TFeatureSetLookupSubList::DeleteVarLayers() { QM_EACH_SUB(DeleteVarLayers()); }
void TFeatureSetLookupSubList::ForceDefault(TFontMaster* aMaster) { QM_EACH_SUB(ForceDefault(aMaster)); }
void TFeatureSetLookupSubList::ForceIntersections() { QM_EACH_SUB(ForceIntersections()); }
void TFeatureSetLookupSubList::RemoveInvalidItems() { QM_EACH_SUB(RemoveInvalidItems()); }
void TFeatureSetLookupSubList::ReplaceAnchorClass(TAnchorClass* aOld, TAnchorClass* aNew) {
  QM_EACH_SUB(ReplaceAnchorClass(aOld, aNew));
}
void TFeatureSetLookupSubList::ReplaceLookup(TAbstractFeatureSetLookup* aOld, TAbstractFeatureSetLookup* aNew) {
  QM_EACH_SUB(ReplaceLookup(aOld, aNew));
}
void TFeatureSetLookupSubList::RemoveClass(TGlyphClass* aClass) { QM_EACH_SUB(RemoveClass(aClass)); }
void TFeatureSetLookupSubList::BreakClass(TGlyphClass* aClass) { QM_EACH_SUB(BreakClass(aClass)); }
// Counting references changes no list: no copy to walk, where a save
// counts them several times over every subtable.
void TFeatureSetLookupSubList::ReferenceAnchors() {
  for (TAbstractFeatureSetLookupSub* sub : fItems) sub->ReferenceAnchors();
}
void TFeatureSetLookupSubList::ReferenceClasses(bool aIncludeSingle) { QM_EACH_SUB(ReferenceClasses(aIncludeSingle)); }
void TFeatureSetLookupSubList::ReferenceLookups(bool aIncludeRev) {
  for (TAbstractFeatureSetLookupSub* sub : fItems) sub->ReferenceLookups(aIncludeRev);
}
void TFeatureSetLookupSubList::ResolveLookupReferences(TLookupList* aLookupList) {
  QM_EACH_SUB(ResolveLookupReferences(aLookupList));
}
void TFeatureSetLookupSubList::SortItems() { QM_EACH_SUB(SortItems()); }

#undef QM_EACH_SUB

bool TFeatureSetLookupSubList::ApplyAt(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aAlternateIndex) {
  TOTLFDebugData* data = aScriptSegment->DebugData();
  if (data && data->GetLastFeatureTag() == FeatureTag("rand")) aAlternateIndex = -1;
  for (TAbstractFeatureSetLookupSub* sub : *this) {
    if (data) data->StoreLookupSub(sub);
    if (sub->ApplyAt(aScriptSegment, aIndex, aAlternateIndex)) return true;
  }
  return false;
}

namespace {
std::atomic<bool> gPassOverUnstartable{true};
}  // namespace

void SetPassOverUnstartableGlyphs(bool aValue) { gPassOverUnstartable.store(aValue, std::memory_order_relaxed); }
bool PassOverUnstartableGlyphs() { return gPassOverUnstartable.load(std::memory_order_relaxed); }

struct TFeatureSetLookupSubList::TStartFilter {
  // The start glyphs by number (TScriptSegment::GlyphNumber): a walk asks
  // at every glyph, and one load answers exactly.
  uint64_t Serial = 0;
  // The subtables it was made for.
  std::vector<const TAbstractFeatureSetLookupSub*> Subs;
  // Of the subtables whose start key adds words, the place of each in Subs,
  // the count of the words and those; the others' start glyphs follow the
  // serial alone.
  std::vector<uintptr_t> Key;
  // Whether the filter holds for the subtables at the serial. Asked for
  // every walk of every lookup: most keys are empty, and the serial and the
  // subtables' addresses answer without touching a subtable.
  bool Stands(const std::vector<TAbstractFeatureSetLookupSub*>& aSubs, uint64_t aSerial) const;
  bool All = true;  // some subtable may start anywhere
  TGlyphNumberSet Glyphs;
  // What the subtables' PassOver takes of the trace's numbers, and the last
  // one's: their rule counts, which move the serial.
  int32_t Rules = 0;
  int32_t LastRules = 0;
};

bool TFeatureSetLookupSubList::TStartFilter::Stands(const std::vector<TAbstractFeatureSetLookupSub*>& aSubs,
                                                   uint64_t aSerial) const {
  if (Serial != aSerial || Subs.size() != aSubs.size() ||
      !std::equal(Subs.begin(), Subs.end(), aSubs.begin()))
    return false;
  if (Key.empty()) return true;
  thread_local std::vector<uintptr_t> added;
  for (size_t at = 0; at < Key.size();) {
    added.clear();
    Subs[Key[at]]->StartKey(added);
    const uintptr_t count = Key[at + 1];
    if (count != added.size() || !std::equal(added.begin(), added.end(), Key.begin() + ptrdiff_t(at + 2)))
      return false;
    at += 2 + count;
  }
  return true;
}

std::shared_ptr<const TFeatureSetLookupSubList::TStartFilter> TFeatureSetLookupSubList::StartFilter() {
  const uint64_t serial = LayoutEditSerial(FeatureSet());
  if (fStartFilter && fStartFilter->Stands(fItems, serial)) return fStartFilter;
  auto filter = std::make_shared<TStartFilter>();
  filter->Serial = serial;
  filter->Subs.assign(fItems.begin(), fItems.end());
  for (size_t i = 0; i < fItems.size(); ++i) {
    const size_t at = filter->Key.size();
    filter->Key.push_back(i);
    filter->Key.push_back(0);
    fItems[i]->StartKey(filter->Key);
    const size_t added = filter->Key.size() - at - 2;
    if (added == 0)
      filter->Key.resize(at);
    else
      filter->Key[at + 1] = added;
  }
  for (const TAbstractFeatureSetLookupSub* sub : fItems) filter->Rules += sub->PassOverNumbers();
  if (!fItems.empty()) filter->LastRules = fItems.back()->PassOverNumbers();
  std::vector<const TGlyphCore*> glyphs;
  filter->All = false;
  for (TAbstractFeatureSetLookupSub* sub : fItems)
    if (!sub->StartGlyphs(glyphs)) {
      filter->All = true;
      break;
    }
  if (!filter->All)
    for (const TGlyphCore* glyph : glyphs) filter->Glyphs.Add(TScriptSegment::GlyphNumber(glyph));
  fStartFilter = filter;
  return fStartFilter;
}

namespace {

// What trying each subtable of a lookup leaves in the trace at glyphs none
// of them may start: at each, StoreLookupSub and PassOver of every subtable
// in turn. Where the trace has reached the closed form of such a glyph (the
// last subtable current), the glyphs left go at once. What it asks of the
// lookup and the run is taken once for a walk: nothing a walk does changes
// the subtables, their rules or the break point.
class TPassOver {
 public:
  // aRules: what the subtables' PassOver takes of the numbers; aLastRules:
  // what the last one's takes (-1: asked here).
  TPassOver(const std::vector<TAbstractFeatureSetLookupSub*>& aSubs, int32_t aRules, int32_t aLastRules,
            TScriptSegment* aScriptSegment)
      : fSubs(aSubs), fRules(aRules), fData(aScriptSegment->DebugData()) {
    if (!fData || fSubs.empty()) return;
    fLast = TOTLFDebugRef{fSubs.back(), 0};
    fLastRules = aLastRules >= 0 ? aLastRules : fSubs.back()->PassOverNumbers();
    // What PassOver takes is known short of a break point: with one set,
    // only subtables that take nothing go at once.
    const TGlyphRun* run = aScriptSegment->Root();
    fRounds = aRules == 0 || !run || !run->EnableBreakPoint() || run->BreakPointIndex() < 0;
  }

  void Glyphs(TScriptSegment* aScriptSegment, int32_t aGlyphs) const {
    if (aGlyphs <= 0 || !fData || fSubs.empty()) return;
    for (int32_t tries = 0; aGlyphs > 0; --aGlyphs) {
      if (tries < 2 && fRounds) {
        if (fData->StoreLookupSubRounds(fLast, int32_t(fSubs.size()), fRules, fLastRules, aGlyphs)) return;
        ++tries;
      }
      for (TAbstractFeatureSetLookupSub* sub : fSubs) {
        fData->StoreLookupSub(sub);
        sub->PassOver(aScriptSegment);
      }
    }
  }

 private:
  const std::vector<TAbstractFeatureSetLookupSub*>& fSubs;
  int32_t fRules;
  TOTLFDebugData* fData;
  TOTLFDebugRef fLast{};
  int32_t fLastRules = 0;
  bool fRounds = false;
};

}  // namespace

bool TFeatureSetLookupSubList::TryAt(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aAlternateIndex,
                                     const TStartFilter* aFilter) {
  // Most glyphs start no rule of most lookups. Such a glyph still gets,
  // subtable by subtable, what trying it leaves in the trace: its numbers
  // and break points stay.
  if (!aFilter || aFilter->All || aFilter->Glyphs.Contains(aScriptSegment->GlyphNumbers()[aIndex]))
    return ApplyAt(aScriptSegment, aIndex, aAlternateIndex);
  TPassOver(fItems, aFilter->Rules, aFilter->LastRules, aScriptSegment).Glyphs(aScriptSegment, 1);
  return false;
}

void TFeatureSetLookupSubList::ApplyToRunFull(TScriptSegment* aScriptSegment, int32_t aAlternateIndex) {
  const bool reverse = fParent->RunModeIsReverse(aScriptSegment, aAlternateIndex);
  const uint16_t flags = fParent->Flags();
  const IShaperMarkFilter* filter = fParent->MarkFilter();
  // Held for the walk: nothing the walk does changes it.
  const std::shared_ptr<const TStartFilter> starts =
      PassOverUnstartableGlyphs() ? StartFilter() : std::shared_ptr<const TStartFilter>();
  const TStartFilter* start = starts && !starts->All ? starts.get() : nullptr;
  TOTLFDebugData* data = aScriptSegment->DebugData();
  const int32_t rules = start ? start->Rules : 0;
  const TPassOver passOver(fItems, rules, start ? start->LastRules : -1, aScriptSegment);
  // The walk passes over a stretch of glyphs no subtable may start at in
  // one go. Of its glyphs the trace sees those that the walk would have
  // tried (aTried), or none where the calls would change nothing: one
  // subtable, current in the trace, whose PassOver leaves nothing. After
  // the first glyph tried, one subtable without rules changes nothing more.
  const TGlyphNumberSet::TProbe probe = start ? start->Glyphs.Probe() : TGlyphNumberSet::TProbe{};
  // The records' glyph numbers by index, asked again after each lookup
  // applied; where none of the segment's glyphs may start the lookup, every
  // glyph passes without a probe.
  const uint32_t* glyphs = start ? aScriptSegment->GlyphNumbers() : nullptr;
  const bool nowhere = start && !start->Glyphs.Meets(aScriptSegment->GlyphNumbersHeld());
  const auto passable = [&](int32_t aIndex) { return nowhere || !probe.Contains(glyphs[aIndex]); };
  const auto wanted = [&]() -> int32_t {
    if (!data || fItems.empty()) return 0;
    if (fItems.size() == 1 && rules == 0) return data->StoresNothingForLookupSub(fItems[0]) ? 0 : 1;
    return std::numeric_limits<int32_t>::max();
  };
  if (aScriptSegment->ShaperLookup().Active) {
    const auto tried = [&](int32_t aIndex) { return aScriptSegment->ShaperCanStartAt(aIndex, flags, filter); };
    // Reverse chaining subtables do not tell their start glyphs: glyph by
    // glyph.
    if (reverse) {
      for (int32_t i = aScriptSegment->Count() - 1; i >= 0; --i)
        if (tried(i)) TryAt(aScriptSegment, i, aAlternateIndex, start);
      return;
    }
    // ShaperCanStartAt over a stretch, where no lookup runs: the lookup's
    // mask and properties stay, so they are taken once.
    const bool anyProps = (flags & 0x000E) != 0 || filter;
    const TShaperLookupProps props = anyProps ? TScriptSegment::ShaperProps(flags, filter) : TShaperLookupProps{};
    const auto triedInStretch = [&](const TShaperLookupMask& aMask, const TGlyphPositioning* aRecord) {
      if (!aMask.Covers(aRecord->ShaperMask())) return false;
      if (!anyProps) return true;
      TShaperMatchGlyph glyph;
      glyph.GlyphClass = aRecord->ShaperGlyphClass();
      glyph.InMarkFilter = props.MarkFilter && glyph.GlyphClass == TShaperGlyphClass::sgcMark &&
                           props.MarkFilter->HoldsGlyph(aRecord->Glyph());
      return MatchesLookupProps(glyph, props);
    };
    int32_t i = 0;
    while (i < aScriptSegment->Count()) {
      if (aScriptSegment->OutOfTime()) throw EFeatureSetException(QStringLiteral("Shaping engine out of time"));
      if (start && passable(i)) {
        const int32_t want = wanted();
        const int32_t count = aScriptSegment->Count();
        int32_t tries = 0;
        if (want == 0) {
          if (nowhere)
            i = count;
          else
            for (++i; i < count && passable(i); ++i) {
            }
        } else {
          const TShaperLookupMask mask = aScriptSegment->ShaperLookup().Mask;
          if (mask.Global && !anyProps) {
            // Every glyph passed over counts as tried.
            const int32_t from = i;
            if (nowhere)
              i = count;
            else
              for (++i; i < count && passable(i); ++i) {
              }
            tries = std::min(want, i - from);
          } else {
            for (; i < count; ++i) {
              if (!passable(i)) break;
              if (tries < want && triedInStretch(mask, aScriptSegment->Items(i))) ++tries;
            }
          }
        }
        aScriptSegment->SetShaperNext(i);  // as the last glyph passed over left it
        passOver.Glyphs(aScriptSegment, tries);
        continue;
      }
      aScriptSegment->SetShaperNext(i + 1);
      if (!tried(i)) {
        ++i;
        continue;
      }
      i = ApplyAt(aScriptSegment, i, aAlternateIndex) ? aScriptSegment->ShaperNext() : i + 1;
      if (start) glyphs = aScriptSegment->GlyphNumbers();
    }
    return;
  }
  aScriptSegment->SetRunMode(reverse);
  aScriptSegment->ResetRunIndex();
  try {
    while (aScriptSegment->Running()) {
      const TOpenTypeFeatureTagRec tag = data ? data->GetLastFeatureTag() : TOpenTypeFeatureTagRec{};
      if (start && passable(aScriptSegment->RunIndex())) {
        const int32_t want = wanted();
        // The stretch by a local index; the run index moves over it after.
        // DoProcess asks the glyph only for the joining forms: for any
        // other feature every glyph of the stretch counts.
        const bool everyGlyph = !(tag == FeatureTag("isol") || tag == FeatureTag("init") ||
                                  tag == FeatureTag("medi") || tag == FeatureTag("fina"));
        const int32_t step = reverse ? -1 : 1;
        const uint32_t count = uint32_t(aScriptSegment->Count());
        const int32_t from = aScriptSegment->RunIndex();
        int32_t at = from;
        int32_t tries = 0;
        if (everyGlyph || want == 0) {
          if (nowhere)
            at = reverse ? -1 : int32_t(count);
          else
            do at += step;
            while (uint32_t(at) < count && passable(at));
          tries = std::min(want, reverse ? from - at : at - from);
        } else {
          do {
            if (tries < want && aScriptSegment->DoProcess(tag, at)) ++tries;
            at += step;
          } while (uint32_t(at) < count && passable(at));
        }
        for (int32_t moves = reverse ? from - at : at - from; moves > 0; --moves) aScriptSegment->NextRunIndex();
        passOver.Glyphs(aScriptSegment, tries);
        continue;
      }
      if (aScriptSegment->DoProcess(tag, aScriptSegment->RunIndex())) {
        ApplyAt(aScriptSegment, aScriptSegment->RunIndex(), aAlternateIndex);
        if (start) glyphs = aScriptSegment->GlyphNumbers();
      }
      aScriptSegment->NextRunIndex();
    }
  } catch (...) {
    aScriptSegment->SetRunMode(false);
    throw;
  }
  aScriptSegment->SetRunMode(false);
}

bool UnderLookupsOfOneType(const TAbstractFeatureSetLookupSub* aA, const TAbstractFeatureSetLookupSub* aB) {
  return aA != aB && aA->Parent() && aB->Parent() &&
         aA->Parent()->GetInternalLookupType() == aB->Parent()->GetInternalLookupType();
}

}  // namespace qm
