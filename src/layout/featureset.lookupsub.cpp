#include "layout/featureset.lookupsub.h"

#include <atomic>
#include <utility>

#include "fontdata/fontdata.streams.h"
#include "layout/featureset.editserial.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.glyphmap.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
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
void TFeatureSetLookupSubList::ReferenceAnchors() { QM_EACH_SUB(ReferenceAnchors()); }
void TFeatureSetLookupSubList::ReferenceClasses(bool aIncludeSingle) { QM_EACH_SUB(ReferenceClasses(aIncludeSingle)); }
void TFeatureSetLookupSubList::ReferenceLookups(bool aIncludeRev) { QM_EACH_SUB(ReferenceLookups(aIncludeRev)); }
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
  uint64_t Serial = 0;
  std::vector<uintptr_t> Key;  // each subtable with what its start key adds
  bool All = true;  // some subtable may start anywhere
  TGlyphKeyMap<bool> Glyphs;
};

std::shared_ptr<const TFeatureSetLookupSubList::TStartFilter> TFeatureSetLookupSubList::StartFilter() {
  const uint64_t serial = LayoutEditSerial();
  // Made for every walk of every lookup: the buffer stays.
  thread_local std::vector<uintptr_t> key;
  key.clear();
  for (const TAbstractFeatureSetLookupSub* sub : fItems) {
    key.push_back(reinterpret_cast<uintptr_t>(sub));
    const size_t count = key.size();
    key.push_back(0);
    sub->StartKey(key);
    key[count] = key.size() - count - 1;  // what the subtable added
  }
  if (fStartFilter && fStartFilter->Serial == serial && fStartFilter->Key == key) return fStartFilter;
  auto filter = std::make_shared<TStartFilter>();
  filter->Serial = serial;
  filter->Key = key;
  std::vector<const TGlyphContainer*> glyphs;
  filter->All = false;
  for (TAbstractFeatureSetLookupSub* sub : fItems)
    if (!sub->StartGlyphs(glyphs)) {
      filter->All = true;
      break;
    }
  if (!filter->All)
    for (const TGlyphContainer* glyph : glyphs) filter->Glyphs[glyph] = true;
  fStartFilter = filter;
  return fStartFilter;
}

bool TFeatureSetLookupSubList::TryAt(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aAlternateIndex,
                                     const TStartFilter* aFilter) {
  // Most glyphs start no rule of most lookups. Such a glyph still gets,
  // subtable by subtable, what trying it leaves in the trace: its numbers
  // and break points stay.
  if (!aFilter || aFilter->All || aFilter->Glyphs.Find(aScriptSegment->Items(aIndex)->Glyph()))
    return ApplyAt(aScriptSegment, aIndex, aAlternateIndex);
  TOTLFDebugData* data = aScriptSegment->DebugData();
  for (TAbstractFeatureSetLookupSub* sub : fItems) {
    if (data) data->StoreLookupSub(sub);
    sub->PassOver(aScriptSegment);
  }
  return false;
}

void TFeatureSetLookupSubList::ApplyToRunFull(TScriptSegment* aScriptSegment, int32_t aAlternateIndex) {
  const bool reverse = fParent->RunModeIsReverse(aScriptSegment, aAlternateIndex);
  const uint16_t flags = fParent->Flags();
  const TGlyphClass* filter = fParent->FilterClass();
  // Held for the walk: nothing the walk does changes it.
  const std::shared_ptr<const TStartFilter> starts =
      PassOverUnstartableGlyphs() ? StartFilter() : std::shared_ptr<const TStartFilter>();
  const TStartFilter* start = starts && !starts->All ? starts.get() : nullptr;
  if (aScriptSegment->ShaperLookup().Active) {
    if (reverse) {
      for (int32_t i = aScriptSegment->Count() - 1; i >= 0; --i)
        if (aScriptSegment->ShaperCanStartAt(i, flags, filter)) TryAt(aScriptSegment, i, aAlternateIndex, start);
      return;
    }
    int32_t i = 0;
    while (i < aScriptSegment->Count()) {
      if (aScriptSegment->OutOfTime()) throw EFeatureSetException(QStringLiteral("Shaping engine out of time"));
      aScriptSegment->SetShaperNext(i + 1);
      if (aScriptSegment->ShaperCanStartAt(i, flags, filter) && TryAt(aScriptSegment, i, aAlternateIndex, start))
        i = aScriptSegment->ShaperNext();
      else
        ++i;
    }
    return;
  }
  aScriptSegment->SetRunMode(reverse);
  aScriptSegment->ResetRunIndex();
  TOTLFDebugData* data = aScriptSegment->DebugData();
  try {
    while (aScriptSegment->Running()) {
      const TOpenTypeFeatureTagRec tag = data ? data->GetLastFeatureTag() : TOpenTypeFeatureTagRec{};
      if (aScriptSegment->DoProcess(tag, aScriptSegment->RunIndex()))
        TryAt(aScriptSegment, aScriptSegment->RunIndex(), aAlternateIndex, start);
      aScriptSegment->NextRunIndex();
    }
  } catch (...) {
    aScriptSegment->SetRunMode(false);
    throw;
  }
  aScriptSegment->SetRunMode(false);
}

}  // namespace qm
