/*
 * Keeps the rules of contextual layout subtables, reads and stores them, and applies them to a run
 * of glyphs. A subtable holds a list of rules, and a rule holds three class lists (backtrack,
 * input, lookahead) plus the nested lookups to run on a match. ApplyAt narrows the rules to those
 * that can start with the glyph and stops at the first that applies, which matches either by its
 * own walk or through the shaper's matcher. Nested records are read as lookup indices and must be
 * resolved to lookups before they can run. The first-glyph index and the class definitions are
 * cached under the feature set's edit serial.
 */
#include "layout/otlf.common.basecontext.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <unordered_map>
#include <utility>

#include "fontdata/fontdata.streams.h"
#include "foundation/utils.format.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphmap.h"
#include "layout/featureset.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.selection.h"
#include "layout/otlf.common.classdef.h"
#include "layout/otlf.common.coverage.h"
#include "layout/otlf.exceptions.h"
#include "layout/otlf.explorer.h"
#include "layout/otlf.gsub.readhelpers.h"
#include "layout/otlf.readbudget.h"
#include "outline/fontcore.h"
#include "outline/glyphcore.h"
#include "shaping/shaping.glyphrun.h"
#include "shaping/shaping.inputmatch.h"
#include "shaping/shaping.shaper.h"

namespace qm {

namespace {

// Nested lookups deeper than this stop: a lookup may call itself.
constexpr int32_t kMaxContextDepth = 100;

// Null for a null source as well as for one of another kind, so callers need a single test before
// they copy the context part.
const TAbstractContextBaseLookupSub* ContextSource(const TAbstractFeatureSetObject* aSource) {
  return dynamic_cast<const TAbstractContextBaseLookupSub*>(aSource);
}

// One side of a rule as the shaper's matcher asks it: matcher position p
// stands for sequence position p + offset.
class TContextClassTest : public IShaperMatchTest {
 public:
  // aKeep: whether Matched records the glyphs that matched.
  TContextClassTest(TScriptSegment* aScriptSegment, const TGlyphClassReferenceList& aClasses,
                    const TClassDefGlyphs& aClassDef, int32_t aOffset, bool aKeep = true)
      : fScriptSegment(aScriptSegment), fClasses(aClasses), fClassDef(aClassDef), fOffset(aOffset), fKeep(aKeep) {}
  // Tells whether the glyph at run index aIndex fits matcher position aPosition. The input test is
  // made with offset 1, because its caller has already tested the first input class: matcher
  // position 0 then asks for input class 1. Lookahead and backtrack use offset 0.
  bool Matches(int32_t aIndex, int32_t aPosition) override {
    const int32_t p = aPosition + fOffset;
    if (p < 0 || p >= fClasses.Count() || !fScriptSegment->ValidIndex(aIndex)) return false;
    if (!fClasses.ClassContainsGlyph(p, fClassDef, fScriptSegment->Items(aIndex)->Glyph())) return false;
    if (!fKeep) return true;
    // Grows on demand and fills gaps with -1, so the order in which positions are asked does not
    // matter; a position matched again overwrites its earlier index.
    if (int32_t(Matched.size()) <= aPosition) Matched.resize(size_t(aPosition) + 1, -1);
    Matched[size_t(aPosition)] = aIndex;
    return true;
  }
  // Run index per matcher position, read only for the trace line of a rule that matched.
  std::vector<int32_t> Matched;

 private:
  TScriptSegment* fScriptSegment;
  const TGlyphClassReferenceList& fClasses;
  const TClassDefGlyphs& fClassDef;
  int32_t fOffset;
  bool fKeep;
};

// Lets AdjustMatchPositions call back into a rule's nested lookups. It is given the sequence
// numbers separately and asks for a record by its place in the list, so the list must not change
// while this object is in use.
class TContextNestedLookups : public IShaperNestedLookups {
 public:
  TContextNestedLookups(TScriptSegment* aScriptSegment, const TContextSubstTableList& aRecords, int32_t aAlternateIndex)
      : fScriptSegment(aScriptSegment), fRecords(aRecords), fAlternateIndex(aAlternateIndex) {}
  bool Apply(int32_t aRecord, int32_t aPosition) override {
    if (fScriptSegment->AtBreakPoint() || !fRecords.ValidIndex(aRecord)) return false;
    const TContextSubstTable* record = fRecords.Items(aRecord);
    // An unresolved record has no lookup to run and answers as not applied.
    if (!record->Table) return false;
    if (TOTLFDebugData* data = fScriptSegment->DebugData()) data->StoreLookup(record->Table, record->Sequence);
    return record->Table->ApplyToRun1255(fScriptSegment, aPosition, fAlternateIndex);
  }
  // Read from the segment at each call, since a nested lookup may have inserted or removed glyphs.
  int32_t RunLength() override { return fScriptSegment->Count(); }

 private:
  TScriptSegment* fScriptSegment;
  const TContextSubstTableList& fRecords;
  int32_t fAlternateIndex;
};

// Restores a segment value on every way out.
class TDepthGuard {
 public:
  // The depth is kept in the segment, not in the rule, so it adds up across the different rules
  // and lookups that call each other on the same run.
  explicit TDepthGuard(TScriptSegment* aScriptSegment)
      : fScriptSegment(aScriptSegment), fDepth(aScriptSegment->Depth()) {
    fScriptSegment->SetDepth(fDepth + 1);
  }
  ~TDepthGuard() { fScriptSegment->SetDepth(fDepth); }
  // The guard made at depth 99 is the first to overrun, as 99 + 1 reaches the limit of 100; guards
  // made at depths 0 to 98 let their rule run its nested lookups.
  bool Overrun() const { return fDepth + 1 >= kMaxContextDepth; }

 private:
  TScriptSegment* fScriptSegment;
  int32_t fDepth;
};

// "Match index <index> :[ BackTrack: <names>] Input: <names>[ LookAhead:
// <names>]", the line of a rule that matched. Put together in one string
// with its room made once: a traced pass writes one for every match, and
// each piece appended had grown the text again.
QString MatchInfo(TScriptSegment* aScriptSegment, int32_t aIndex, const std::vector<int32_t>& aBackTrack,
                  const std::vector<int32_t>& aInput, const std::vector<int32_t>& aLookAhead) {
  QString text;
  // An estimate of 40 characters plus 24 for each glyph: three input glyphs alone give 40 + 72 =
  // 112. Longer names still fit, at the price of another allocation.
  text.reserve(qsizetype(40 + 24 * (aBackTrack.size() + aInput.size() + aLookAhead.size())));
  text += QLatin1String("Match index ");
  text += QString::number(aIndex);
  text += QLatin1String(" :");
  auto names = [&](QLatin1String aTitle, const std::vector<int32_t>& aIndexes) {
    text += aTitle;
    // Indexes outside the run are left out of the text instead of being read.
    for (int32_t i : aIndexes)
      if (aScriptSegment->ValidIndex(i)) {
        text += QLatin1Char(' ');
        text += aScriptSegment->Items(i)->GlyphName();
      }
  };
  if (!aBackTrack.empty()) names(QLatin1String(" BackTrack:"), aBackTrack);
  names(QLatin1String(" Input:"), aInput);
  if (!aLookAhead.empty()) names(QLatin1String(" LookAhead:"), aLookAhead);
  return text;
}

// One marked class is enough. A list can hold null entries until RemoveInvalidItems has run, hence
// the null test.
bool HasMarkedClass(const TGlyphClassReferenceList& aList) {
  for (const TGlyphClass* c : aList)
    if (c && c->Flags().Contains(TGlyphClassFlag::kgfMarkedForDeletion)) return true;
  return false;
}

void DeleteMarkedClasses(TGlyphClassReferenceList& aList) {
  // Goes from the back, so a deletion does not shift the entries still to be looked at; the other
  // deleting loops below do the same.
  for (int32_t i = aList.Count() - 1; i >= 0; --i)
    if (aList.Items(i) && aList.Items(i)->Flags().Contains(TGlyphClassFlag::kgfMarkedForDeletion)) aList.Delete(i);
}

void DeleteNilClasses(TGlyphClassReferenceList& aList) {
  for (int32_t i = aList.Count() - 1; i >= 0; --i)
    if (!aList.Items(i)) aList.Delete(i);
}

}  // namespace

// ---- nested lookup records

void TContextSubstTable::AssignContent(const TAbstractFeatureSetObject* aSource) {
  TAbstractFeatureSetObject::AssignContent(aSource);
  if (const auto* source = dynamic_cast<const TContextSubstTable*>(aSource)) {
    // The lookup is copied as a pointer, so the copy calls the same lookup as its source.
    Table = source->Table;
    Index = source->Index;
    Sequence = source->Sequence;
  }
}

// Copies the record by index instead of by pointer. Table stays null and Index becomes the number
// of the source's lookup, or the source's own index if that was unresolved.
// ResolveLookupReferences can then attach the copy to the lookups of the feature set it now
// belongs to; until it does, the record does nothing.
void TContextSubstTable::AssignQM14(const TAbstractFeatureSetObject* aSource) {
  TAbstractFeatureSetObject::AssignQM14(aSource);
  if (const auto* source = dynamic_cast<const TContextSubstTable*>(aSource)) {
    Table = nullptr;
    Index = source->Table ? source->Table->Id234() : source->Index;
    Sequence = source->Sequence;
  }
}

void TContextSubstTable::LoadFromProjectStreamQM13(TStream& aStream, int32_t) {
  Table = nullptr;
  // Two 32-bit values, index first, as SaveToProjectStreamQM14 writes them. Together they are the
  // 8 bytes that the list's count check assumes for a record.
  Index = ReadInt32(aStream);
  Sequence = ReadInt32(aStream);
}

void TContextSubstTable::SaveToProjectStreamQM14(TStream& aStream) {
  // An unresolved record keeps the index it was read with.
  WriteInt32(aStream, Table ? Table->Id234() : Index);
  WriteInt32(aStream, Sequence);
}

void TContextSubstTable::ReferenceLookups(bool aIncludeRev) {
  if (!Table) return;
  Table->Reference();
  // Lookups can call each other in a circle, so the descent goes on only while the lookup's count
  // is below 100. Reference has to come before the test: it is what makes the count grow each time
  // round.
  if (Table->RefCount() < 100) Table->ReferenceLookups(aIncludeRev);
}

// Runs the nested lookup at the place of matched input glyph number Sequence, with the segment's
// operate range cut to the input that remains from there. For an input of 4 glyphs and Sequence 1
// the range is 3, so a nested rule with a longer input is refused.
bool TContextSubstTable::ApplyToRun(TScriptSegment* aScriptSegment, int32_t aOperateRange, int32_t aAlternateIndex) {
  if (aScriptSegment->AtBreakPoint() || !Table) return false;
  const int32_t kept = aScriptSegment->OperateRangeLength();
  // The destructor puts the former range back on the early return and when the nested lookup
  // throws; otherwise the caller's later records would work with the wrong range.
  struct TRestore {
    TScriptSegment* Segment;
    int32_t Value;
    ~TRestore() { Segment->SetOperateRangeLength(Value); }
  } restore{aScriptSegment, kept};
  aScriptSegment->SetOperateRangeLength(aOperateRange - Sequence);
  // The index comes from the sequence that TContextRule::ApplyToRun recorded, not from adding
  // Sequence to the first index, because ignored glyphs may lie between the input glyphs.
  const int32_t index = aScriptSegment->SequenceIndex(Sequence);
  TOTLFDebugData* data = aScriptSegment->DebugData();
  if (index < 0) {
    if (data) {
      data->StoreLookupDone();
      data->StoreError(
          Format(QStringLiteral("%s - Sequence index out of bounds %d"), {Table->DisplayName(), Sequence}));
    }
    return false;
  }
  if (data) data->StoreLookup(Table, Sequence);
  return Table->ApplyToRun1255(aScriptSegment, index, aAlternateIndex);
}

TContextSubstTable* TContextSubstTableList::Add(int32_t aIndex, int32_t aSequence) {
  // Made unresolved: the record has an index but no lookup until ResolveLookupReferences finds
  // one.
  auto* record = new TContextSubstTable(fFeatureSet, nullptr, aIndex, aSequence);
  TFeatureSetObjectList<TContextSubstTable>::Add(record);
  return record;
}

TContextSubstTable* TContextSubstTableList::Add(TAbstractFeatureSetLookup* aTable, int32_t aSequence) {
  // A null lookup gets index -1, which names no lookup, so resolving the list would delete the
  // record.
  auto* record = new TContextSubstTable(fFeatureSet, aTable, aTable ? aTable->Id234() : -1, aSequence);
  TFeatureSetObjectList<TContextSubstTable>::Add(record);
  return record;
}

void TContextSubstTableList::Assign(const TContextSubstTableList& aSource) {
  // Index is set after Add, because Add derives it from the lookup and would turn the index of an
  // unresolved record into -1.
  for (const TContextSubstTable* source : aSource) Add(source->Table, source->Sequence)->Index = source->Index;
}

void TContextSubstTableList::AssignQM14(const TContextSubstTableList& aSource) {
  for (const TContextSubstTable* source : aSource) Add(-1, 0)->AssignQM14(source);
}

void TContextSubstTableList::LoadFromProjectStream(TStream& aStream, int32_t aVersion) {
  Clear();
  // The count is checked against 8 bytes a record before the loop starts to allocate.
  const int32_t count = ReadCheckedCount(aStream, 8, "nested lookup record");
  for (int32_t i = 0; i < count; ++i) Add(-1, 0)->LoadFromProjectStreamQM13(aStream, aVersion);
}

// Compares lookups and sequences in list order. Index is not compared, so the answer means
// something only after both lists have been resolved.
bool TContextSubstTableList::Matches(const TContextSubstTableList& aList) const {
  if (Count() != aList.Count()) return false;
  for (int32_t i = 0; i < Count(); ++i)
    if (fItems[size_t(i)]->Table != aList.fItems[size_t(i)]->Table ||
        fItems[size_t(i)]->Sequence != aList.fItems[size_t(i)]->Sequence)
      return false;
  return true;
}

int32_t TContextSubstTableList::MaxSequence() const {
  // An empty list gives -1, which lies below the smallest sequence a font can state, 0.
  int32_t result = -1;
  for (const TContextSubstTable* record : fItems) result = std::max(result, record->Sequence);
  return result;
}

void TContextSubstTableList::ReferenceLookups(bool aIncludeRev) {
  for (TContextSubstTable* record : fItems) record->ReferenceLookups(aIncludeRev);
}

void TContextSubstTableList::RemoveByTable(const TAbstractFeatureSetLookup* aTable) {
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (fItems[size_t(i)]->Table == aTable) {
      Delete(i);
      return;
    }
}

void TContextSubstTableList::ReplaceLookup(TAbstractFeatureSetLookup* aOld, TAbstractFeatureSetLookup* aNew) {
  for (TContextSubstTable* record : fItems)
    if (record->Table == aOld) record->Table = aNew;
}

// Turns indices into lookups, taken from the given list or, when that is null, from the feature
// set's own. Records that already have a lookup are left alone, so calling it again does no harm.
// A record whose index names no lookup is deleted: in a list of 5 lookups index 4 resolves and
// index 5 does not. Afterwards each record that is left has a lookup.
void TContextSubstTableList::ResolveLookupReferences(TLookupList* aLookupList) {
  for (int32_t i = Count() - 1; i >= 0; --i) {
    TContextSubstTable* record = fItems[size_t(i)];
    if (record->Table) continue;
    TAbstractFeatureSetLookup* lookup = nullptr;
    if (aLookupList) {
      if (record->Index >= 0 && record->Index < aLookupList->Count()) lookup = aLookupList->Items(record->Index);
    } else if (fFeatureSet->Lookups().ValidIndex(record->Index)) {
      lookup = fFeatureSet->Lookups().Items(record->Index);
    }
    if (lookup)
      record->Table = lookup;
    else
      Delete(i);
  }
}

// ---- rules

TContextRule::TContextRule(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractFeatureSetObject(aFeatureSet),
      fBackTrack(std::make_unique<TGlyphClassReferenceList>(aFeatureSet)),
      fInput(std::make_unique<TGlyphClassReferenceList>(aFeatureSet)),
      fLookAhead(std::make_unique<TGlyphClassReferenceList>(aFeatureSet)),
      fSubstTables(std::make_unique<TContextSubstTableList>(aFeatureSet)) {}

TContextRule::~TContextRule() = default;

void TContextRule::AssignContent(const TAbstractFeatureSetObject* aSource) {
  TAbstractFeatureSetObject::AssignContent(aSource);
  const auto* source = dynamic_cast<const TContextRule*>(aSource);
  if (!source) return;
  // The classes are shared by pointer, not cloned, and are added behind what the lists already
  // hold, so the rule must be empty beforehand to come out equal to its source.
  for (TGlyphClass* c : source->BackTrack()) fBackTrack->Add(c);
  for (TGlyphClass* c : source->Input()) fInput->Add(c);
  for (TGlyphClass* c : source->LookAhead()) fLookAhead->Add(c);
  fSubstTables->Assign(source->SubstTables());
}

void TContextRule::AssignQM14(const TAbstractFeatureSetObject* aSource) {
  TAbstractFeatureSetObject::AssignQM14(aSource);
  const auto* source = dynamic_cast<const TContextRule*>(aSource);
  if (!source) return;
  fBackTrack->AssignQM14(source->BackTrack());
  fInput->AssignQM14(source->Input());
  fLookAhead->AssignQM14(source->LookAhead());
  // These records come out unresolved; the copied rule matches its context but changes no glyph
  // until its lookups have been resolved.
  fSubstTables->AssignQM14(source->SubstTables());
}

void TContextRule::Clear() {
  TAbstractFeatureSetObject::Clear();
  fBackTrack->Clear();
  fInput->Clear();
  fLookAhead->Clear();
  fSubstTables->Clear();
}

void TContextRule::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
  TAbstractFeatureSetObject::LoadFromProjectStreamQM13(aStream, aVersion);
  // The order of the four lists is the stream format. SaveToProjectStreamQM14 writes them in the
  // same order after the base object's part, so the two methods have to change together.
  fBackTrack->LoadFromProjectStream(aStream, aVersion);
  fInput->LoadFromProjectStream(aStream, aVersion);
  fLookAhead->LoadFromProjectStream(aStream, aVersion);
  fSubstTables->LoadFromProjectStream(aStream, aVersion);
}

void TContextRule::SaveToProjectStreamQM14(TStream& aStream) {
  TAbstractFeatureSetObject::SaveToProjectStreamQM14(aStream);
  fBackTrack->SaveToProjectStream(aStream);
  fInput->SaveToProjectStream(aStream);
  fLookAhead->SaveToProjectStream(aStream);
  fSubstTables->SaveToProjectStream(aStream);
}

// Adds up the items of the lookups this rule calls. The count ends at the first chained context
// lookup, leaving out that record and those after it: 3 items, then a chained lookup, then 5 items
// give 3. FullItemCount is used when it is above zero, otherwise ItemCount.
int32_t TContextRule::GetItemCount() const {
  int32_t count = 0;
  for (const TContextSubstTable* record : *fSubstTables) {
    if (!record->Table) continue;
    if (record->Table->IsChainedContext()) break;
    const int32_t full = record->Table->FullItemCount();
    count += full > 0 ? full : record->Table->ItemCount();
  }
  return count;
}

// All three sides and the nested records have to agree; the rule's name is not compared. A null
// argument never matches.
bool TContextRule::Matches(const TContextRule* aOther) const {
  return aOther && fBackTrack->Matches(aOther->BackTrack()) && fInput->Matches(aOther->Input()) &&
         fLookAhead->Matches(aOther->LookAhead()) && fSubstTables->Matches(aOther->SubstTables());
}

void TContextRule::ReferenceClasses(bool aIncludeSingle) {
  fBackTrack->ReferenceClasses(aIncludeSingle);
  fInput->ReferenceClasses(aIncludeSingle);
  fLookAhead->ReferenceClasses(aIncludeSingle);
}

void TContextRule::RemoveInvalidItems() {
  DeleteNilClasses(*fBackTrack);
  DeleteNilClasses(*fInput);
  DeleteNilClasses(*fLookAhead);
}

bool TContextRule::UsesClass(const TGlyphClass* aClass) const {
  return fBackTrack->Contains(aClass) || fInput->Contains(aClass) || fLookAhead->Contains(aClass);
}

// Class 0 stands for the glyphs that no other class of the same side holds. A rule that names it
// therefore depends on the subtable's class definitions, which ClassDefs builds only when this
// answers true for some rule.
bool TContextRule::UsesClass0() const { return UsesClass(FeatureSet()->GlyphClasses().Class0()); }

// Marks the rule when one class on any side is marked, since without that class the context would
// no longer be the one described. Nothing is deleted here; the subtable's DeleteMarkedGlyphs acts
// on the flag later. Clearing first keeps a mark from an earlier run from staying.
void TContextRule::CalculateDeletionFlags() {
  fFlags.Clear();
  if (HasMarkedClass(*fBackTrack) || HasMarkedClass(*fInput) || HasMarkedClass(*fLookAhead))
    fFlags.Include(TContextFlag::ccfDelete);
}

bool TContextRule::CallsLookup(const TAbstractFeatureSetLookup* aLookup) const {
  return std::any_of(fSubstTables->begin(), fSubstTables->end(),
                     [aLookup](const TContextSubstTable* r) { return r->Table == aLookup; });
}

// The input match the rules of a subtable tried at one glyph share in a
// staged lookup: made for the first rule that gets to its input. The rules
// share the subtable's lookup properties and the segment's lookup context,
// and a rule that fails changes no glyph.
class TContextInputMatch {
 public:
  // Only the first call uses its arguments, later calls get the same match back. An object must
  // therefore serve one start glyph of one subtable only, as the local one in ApplyAt does.
  TShaperInputMatch& For(IShaperGlyphs& aGlyphs, const TShaperLookupContext& aContext, const TShaperLookupProps& aProps,
                         int32_t aStart) {
    if (!fMatch) fMatch.emplace(aGlyphs, aContext, aProps, aStart);
    return *fMatch;
  }

 private:
  std::optional<TShaperInputMatch> fMatch;
};

// Tries the rule with glyph aIndex as its first input glyph. True means the context matched, even
// when no nested lookup changed a glyph, and keeps the subtable's later rules from being tried.
// While a staged shaper lookup is active, ApplyToRunShaper does the work instead.
bool TContextRule::ApplyToRun(TAbstractContextBaseLookupSub* aSubTable, TScriptSegment* aScriptSegment, int32_t aIndex,
                              int32_t aAlternateIndex, TContextInputMatch* aInput) {
  if (aScriptSegment->AtBreakPoint()) return false;
  if (aScriptSegment->ShaperLookup().Active)
    return ApplyToRunShaper(aSubTable, aScriptSegment, aIndex, aAlternateIndex, aInput);
  const uint16_t flags = aSubTable->Parent()->Flags();
  const IShaperMarkFilter* filter = aSubTable->Parent()->MarkFilter();
  if (!aScriptSegment->ValidIndex(aIndex) || aScriptSegment->IgnoreGlyph(aIndex, flags, filter)) return false;
  // A cheap bound before the walks. With 1 backtrack, 2 input and 1 lookahead class, index 0 fails
  // for want of a glyph before it, and index 1 needs a run of at least 1 + 2 + 1 = 4 glyphs.
  // Ignored glyphs only push the needed ones further away, so no possible match is lost.
  if (aIndex < fBackTrack->Count() || fInput->Count() == 0 ||
      aIndex + fInput->Count() + fLookAhead->Count() > aScriptSegment->Count())
    return false;
  // Inside a nested lookup the input must fit into what the calling rule has left of its own
  // input.
  if (aScriptSegment->OperateRangeActive() && aScriptSegment->OperateRangeLength() < fInput->Count()) return false;
  auto glyphAt = [aScriptSegment](int32_t i) { return aScriptSegment->Items(i)->Glyph(); };
  const TAbstractContextBaseLookupSub::TClassDefs& classDefs = aSubTable->ClassDefs();
  if (!fInput->ClassContainsGlyph(0, classDefs.Input, glyphAt(aIndex))) return false;
  // Kept from try to try: most tries fail on the way, and the matched
  // positions are read only for the trace, before any nested lookup runs.
  thread_local std::vector<int32_t> backTrack, input, lookAhead;
  backTrack.clear();
  input.assign(1, aIndex);
  lookAhead.clear();
  int32_t at = aIndex;
  // Backtrack is stored outward from the input, nearest glyph first: for a run A B X with X at
  // aIndex, class 0 of the list has to hold B and class 1 has to hold A.
  for (int32_t k = 0; k < fBackTrack->Count(); ++k) {
    at = aScriptSegment->GetPrevCompGlyph(at, flags, filter);
    if (at < 0 || !fBackTrack->ClassContainsGlyph(k, classDefs.BackTrack, glyphAt(at))) return false;
    backTrack.push_back(at);
  }
  // Started over only after the backtrack has matched. The sequence maps input numbers to run
  // indices with ignored glyphs left out: input glyphs at 4 and 6 make sequence number 1 mean
  // index 6. The nested records read it through SequenceIndex.
  aScriptSegment->ResetSequence();
  aScriptSegment->InSequence(aIndex);
  at = aIndex;
  for (int32_t k = 1; k < fInput->Count(); ++k) {
    at = aScriptSegment->GetNextCompGlyph(at, flags, filter);
    if (at < 0 || !fInput->ClassContainsGlyph(k, classDefs.Input, glyphAt(at))) return false;
    aScriptSegment->InSequence(at);
    input.push_back(at);
  }
  // Goes on from the last input glyph, which at still holds. Lookahead glyphs are not put into the
  // sequence, so a nested record cannot be aimed at one of them.
  for (int32_t k = 0; k < fLookAhead->Count(); ++k) {
    at = aScriptSegment->GetNextCompGlyph(at, flags, filter);
    if (at < 0 || !fLookAhead->ClassContainsGlyph(k, classDefs.LookAhead, glyphAt(at))) return false;
    lookAhead.push_back(at);
  }
  // Has to live until the records have run, so that a lookup which calls itself meets a greater
  // depth each time.
  TDepthGuard depth(aScriptSegment);
  TOTLFDebugData* data = aScriptSegment->DebugData();
  if (depth.Overrun()) {
    if (data) data->StoreWarning(QStringLiteral("Context depth overrun. Be aware of infinite recursion."));
    // Counts as applied, so ApplyAt ends here instead of trying the remaining rules at the depth
    // limit.
    return true;
  }
  if (data) data->StoreRuleMatch(MatchInfo(aScriptSegment, aIndex, backTrack, input, lookAhead));
  // The records run in list order, each on the run as the one before left it. Their answers are
  // not used, because a matched context counts as applied in any case.
  for (TContextSubstTable* record : *fSubstTables) record->ApplyToRun(aScriptSegment, fInput->Count(), aAlternateIndex);
  return true;
}

// Asks the same question as ApplyToRun through the shaper's matchers, which do the skipping of
// glyphs themselves. The input is matched first because the lookahead starts from the end it
// finds. A match also sets the segment's next position.
bool TContextRule::ApplyToRunShaper(TAbstractContextBaseLookupSub* aSubTable, TScriptSegment* aScriptSegment,
                                    int32_t aIndex, int32_t aAlternateIndex, TContextInputMatch* aInput) {
  if (fInput->Count() == 0 || !aScriptSegment->ValidIndex(aIndex)) return false;
  const TAbstractContextBaseLookupSub::TClassDefs& classDefs = aSubTable->ClassDefs();
  // Tested here because the matcher is given only the input after the first glyph; inputTest
  // answers for input class 1 and up.
  if (!fInput->ClassContainsGlyph(0, classDefs.Input, aScriptSegment->Items(aIndex)->Glyph())) return false;
  const TShaperLookupProps props =
      TScriptSegment::ShaperProps(aSubTable->Parent()->Flags(), aSubTable->Parent()->MarkFilter());
  IShaperGlyphs& glyphs = aScriptSegment->ShaperGlyphs();
  const TShaperLookupContext& context = aScriptSegment->ShaperLookup();
  // The input positions come back in MatchInput's buffer, so the test need
  // not keep them.
  TContextClassTest inputTest(aScriptSegment, *fInput, classDefs.Input, 1, false);
  // Matched into a buffer kept from try to try (most tries fail); a match
  // takes its own copy, since the nested lookups below match again.
  thread_local std::vector<int32_t> matched;
  int32_t end = 0, components = 0;
  // With a shared match from ApplyAt the rules tried at this glyph use one matcher object; without
  // it the input is matched afresh. Both ways fill the same results.
  if (aInput ? !aInput->For(glyphs, context, props, aIndex).Match(fInput->Count(), &inputTest, matched, end, components)
             : !MatchInput(glyphs, context, props, aIndex, fInput->Count(), &inputTest, matched, end, components))
    return false;
  TContextClassTest lookAheadTest(aScriptSegment, *fLookAhead, classDefs.LookAhead, 0);
  int32_t lookAheadEnd = 0;
  if (!MatchLookahead(glyphs, context, props, aIndex, end, fLookAhead->Count(), &lookAheadTest, lookAheadEnd))
    return false;
  TContextClassTest backTrackTest(aScriptSegment, *fBackTrack, classDefs.BackTrack, 0);
  int32_t start = 0;
  if (!MatchBacktrack(glyphs, context, props, aIndex, fBackTrack->Count(), &backTrackTest, start)) return false;
  std::vector<int32_t> positions = matched;
  // Set before the depth check, so the return on overrun also leaves a next position, namely the
  // end of the matched input.
  aScriptSegment->SetShaperNext(end);
  TDepthGuard depth(aScriptSegment);
  TOTLFDebugData* data = aScriptSegment->DebugData();
  if (depth.Overrun()) {
    if (data) data->StoreWarning(QStringLiteral("Context depth overrun. Be aware of infinite recursion."));
    return true;
  }
  if (data)
    data->StoreRuleMatch(MatchInfo(aScriptSegment, aIndex, backTrackTest.Matched, positions, lookAheadTest.Matched));
  // Entry i belongs to record i. The order must stay that of fSubstTables, since
  // TContextNestedLookups finds the record by the same number.
  std::vector<int32_t> sequences;
  for (const TContextSubstTable* record : *fSubstTables) sequences.push_back(record->Sequence);
  TContextNestedLookups nested(aScriptSegment, *fSubstTables, aAlternateIndex);
  // Runs the nested lookups through nested and returns the end of the match in the changed run. It
  // replaces the end set above, which may be out of date once glyphs have been inserted or
  // removed.
  aScriptSegment->SetShaperNext(AdjustMatchPositions(positions, int32_t(positions.size()), end, sequences, nested));
  return true;
}

// ---- rule lists

void TContextRuleList::AssignQM14(const TContextRuleList& aSource) {
  fItems.reserve(fItems.size() + aSource.fItems.size());
  for (const TContextRule* source : aSource) {
    auto* rule = new TContextRule(fFeatureSet);
    rule->AssignQM14(source);
    Add(rule);
  }
}

TContextRule* TContextRuleList::FindByName(const QString& aName) const {
  for (TContextRule* rule : fItems)
    if (rule->Name() == aName) return rule;
  return nullptr;
}

bool TContextRuleList::UsesClass0() const {
  return std::any_of(fItems.begin(), fItems.end(), [](const TContextRule* r) { return r->UsesClass0(); });
}

bool TContextRuleList::Matches(const TContextRuleList& aOther) const {
  // A list does not match itself: the question is whether another list duplicates it. The order
  // counts too, because the first rule that applies wins, and the same rules in another order can
  // give another result.
  if (&aOther == this || Count() != aOther.Count()) return false;
  for (int32_t i = 0; i < Count(); ++i)
    if (!fItems[size_t(i)]->Matches(aOther.fItems[size_t(i)])) return false;
  return true;
}

int32_t TContextRuleList::GetItemCount() const {
  int32_t count = 0;
  for (const TContextRule* rule : fItems) count += rule->GetItemCount();
  return count;
}

int32_t TContextRuleList::GetMaxContext() const {
  int32_t result = 0;
  for (const TContextRule* rule : fItems) result = std::max(result, rule->GetContextLength());
  return result;
}

// Also true for a list without rules.
bool TContextRuleList::GetEmpty() const {
  return std::all_of(fItems.begin(), fItems.end(), [](const TContextRule* r) { return r->IsEmpty(); });
}

// Unresolved records count as well, so the answer does not depend on whether the lookups have been
// resolved.
bool TContextRuleList::HasNestedLookups() const {
  return std::any_of(fItems.begin(), fItems.end(), [](const TContextRule* r) { return r->SubstTables().Count() > 0; });
}

void TContextRuleList::LoadFromProjectStream(TStream& aStream, int32_t aVersion) {
  const int32_t count = ReadCheckedCount(aStream, 24, "context rule");
  for (int32_t i = 0; i < count; ++i) {
    // Held by the unique_ptr until it is read to the end, so a read error frees the half-read rule
    // and the list never sees it.
    auto rule = std::make_unique<TContextRule>(fFeatureSet);
    rule->LoadFromProjectStreamQM13(aStream, aVersion);
    Add(rule.release());
  }
}

void TContextRuleList::CalculateDeletionFlags() {
  for (TContextRule* rule : fItems) rule->CalculateDeletionFlags();
}

void TContextRuleList::ReferenceClasses(bool aIncludeSingle) {
  for (TContextRule* rule : fItems) rule->ReferenceClasses(aIncludeSingle);
}

void TContextRuleList::ReferenceLookups(bool aIncludeRev) {
  for (TContextRule* rule : fItems) rule->ReferenceLookups(aIncludeRev);
}

void TContextRuleList::RemoveInvalidItems() {
  for (TContextRule* rule : fItems) rule->RemoveInvalidItems();
}

void TContextRuleList::ReplaceLookup(TAbstractFeatureSetLookup* aOld, TAbstractFeatureSetLookup* aNew) {
  for (TContextRule* rule : fItems) rule->ReplaceLookup(aOld, aNew);
}

void TContextRuleList::ResolveLookupReferences(TLookupList* aLookupList) {
  for (TContextRule* rule : fItems) rule->ResolveLookupReferences(aLookupList);
}

void TContextRuleList::RemoveRulesCallingLookup(const TAbstractFeatureSetLookup* aLookup) {
  // The whole rule goes, along with its other nested lookups, not just the record that makes the
  // call.
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (fItems[size_t(i)]->CallsLookup(aLookup)) Delete(i);
}

void TContextRuleList::DropEmptySoleLookups() {
  for (TContextRule* rule : fItems) {
    TContextSubstTableList& records = rule->SubstTables();
    // Only the record goes, and only when it is the rule's sole one. The rule itself has to stay:
    // even without a nested lookup its match ends the search at a glyph, and so keeps the rules
    // after it from applying there.
    if (records.Count() == 1 && records.Items(0)->Table && records.Items(0)->Table->Empty()) records.Delete(0);
  }
}

void TContextRuleList::MoveRulesFrom(TContextRuleList& aSource) {
  // Taken from the back, so a list of thousands of rules is not shifted at
  // every step; added in their order.
  std::vector<TContextRule*> rules;
  rules.reserve(size_t(aSource.Count()));
  while (aSource.Count() > 0) rules.push_back(aSource.Extract(aSource.Count() - 1));
  // Rules A B C were taken out as C B A, so walking backwards adds them as A B C. The source list
  // ends up empty and this list holds the rules instead.
  for (auto it = rules.rbegin(); it != rules.rend(); ++it) Add(*it);
}

// Sorts rules without input to the front, then those starting with class 0, then the rest by first
// class. NumberRules has to run first: the number is the last key and keeps rules that are
// otherwise equal in their present order, which decides which of them is tried first.
void TContextRuleList::SortByClass() {
  NumberRules();
  const TGlyphClass* class0 = fFeatureSet->GlyphClasses().Class0();
  Sort([class0](const TContextRule* a, const TContextRule* b) {
    if (a == b) return false;
    const bool aEmpty = a->Input().Count() == 0, bEmpty = b->Input().Count() == 0;
    if (aEmpty != bEmpty) return aEmpty;
    if (aEmpty) return a->Id234() < b->Id234();
    const TGlyphClass* ca = a->Input().Items(0);
    const TGlyphClass* cb = b->Input().Items(0);
    const bool a0 = ca == class0, b0 = cb == class0;
    if (a0 != b0) return a0;
    if (!a0 && ca && cb) {
      const int32_t ka = ca->GlyphCount() > 0 && cb->GlyphCount() > 0 ? ca->PrimaryGlyphIndex() : ca->Id234();
      const int32_t kb = ca->GlyphCount() > 0 && cb->GlyphCount() > 0 ? cb->PrimaryGlyphIndex() : cb->Id234();
      if (ka != kb) return ka < kb;
    }
    return a->Id234() < b->Id234();
  });
}

// Brings rules with the same or an equal first class together without ordering the classes by
// glyph. Rules starting with A, B, A, C come out as A, A, B, C, with the two A rules in their
// former order.
void TContextRuleList::GroupByFirstClass() {
  // The numbers serve twice: as index into groups, whose entries do not move while the rules are
  // sorted, and as the tie break within a group.
  NumberRules();
  const TGlyphClass* class0 = fFeatureSet->GlyphClasses().Class0();
  // Per rule its group: 0 without input, 1 for class 0, then one for each
  // first class in the order the classes first come.
  std::vector<const TGlyphClass*> firsts;
  std::unordered_map<const TGlyphClass*, int32_t> known;
  std::vector<int32_t> groups(fItems.size());
  for (size_t i = 0; i < fItems.size(); ++i) {
    const TContextRule* rule = fItems[i];
    if (rule->Input().Count() == 0) continue;
    const TGlyphClass* first = rule->Input().Items(0);
    if (first == class0) {
      groups[i] = 1;
      continue;
    }
    // The map answers by pointer, so the comparison of glyphs below is needed only when a class
    // object is met for the first time.
    auto found = known.find(first);
    if (found == known.end()) {
      int32_t group = -1;
      // Different class objects with equal glyphs share a group. A null first class equals nothing
      // here, but later rules with a null class still find its group through the map.
      for (size_t g = 0; g < firsts.size() && group < 0; ++g)
        if (firsts[g] && first && firsts[g]->Matches(first)) group = int32_t(g);
      if (group < 0) {
        group = int32_t(firsts.size());
        firsts.push_back(first);
      }
      // Shifted by 2 because groups 0 and 1 are taken: the first class met gets group 2, the next
      // different one 3.
      found = known.emplace(first, group + 2).first;
    }
    groups[i] = found->second;
  }
  Sort([&groups](const TContextRule* a, const TContextRule* b) {
    const int32_t ga = groups[size_t(a->Id234())], gb = groups[size_t(b->Id234())];
    return ga != gb ? ga < gb : a->Id234() < b->Id234();
  });
}

// Joins neighbouring rules only, so the list should have been sorted or grouped by first class
// before. If the first and third rule match in their first class and the second does not, three
// items result instead of two. Rules without input are left out, and a null first class starts a
// new item each time.
void GetClassTree(const TContextRuleList& aRules, TClassTree& aTree) {
  aTree.clear();
  for (TContextRule* rule : aRules) {
    if (rule->Input().Count() == 0) continue;
    TGlyphClass* first = rule->Input().Items(0);
    if (!aTree.empty() && aTree.back().GlyphClass && first && aTree.back().GlyphClass->Matches(first)) {
      aTree.back().Rules.push_back(rule);
      continue;
    }
    aTree.push_back(TClassTreeItem{first, {rule}});
  }
}

// ---- the subtable base

TAbstractContextBaseLookupSub::TAbstractContextBaseLookupSub(TOpenTypeFeatureSet* aFeatureSet,
                                                             TAbstractFeatureSetLookup* aParent)
    : TAbstractFeatureSetLookupSub(aFeatureSet, aParent),
      fBackTrackExcl(std::make_unique<TGlyphClassReferenceList>(aFeatureSet)),
      fInputExcl(std::make_unique<TGlyphClassReferenceList>(aFeatureSet)),
      fLookAheadExcl(std::make_unique<TGlyphClassReferenceList>(aFeatureSet)),
      fRules(std::make_unique<TContextRuleList>(aFeatureSet)) {}

TAbstractContextBaseLookupSub::~TAbstractContextBaseLookupSub() = default;

void TAbstractContextBaseLookupSub::AssignContent(const TAbstractFeatureSetObject* aSource) {
  TAbstractFeatureSetLookupSub::AssignContent(aSource);
  const auto* source = ContextSource(aSource);
  // A subtable assigned to itself has to stop here, as the loops below would add to the lists they
  // are walking through.
  if (!source || source == this) return;
  // The rules are moved, not copied, so the source subtable is left without any. The exclusion
  // classes are shared by pointer and stay in both.
  fRules->MoveRulesFrom(*source->fRules);
  for (TGlyphClass* c : source->BackTrackExcl()) fBackTrackExcl->Add(c);
  for (TGlyphClass* c : source->InputExcl()) fInputExcl->Add(c);
  for (TGlyphClass* c : source->LookAheadExcl()) fLookAheadExcl->Add(c);
}

void TAbstractContextBaseLookupSub::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
  TAbstractFeatureSetLookupSub::LoadFromProjectStreamQM13(aStream, aVersion);
  // From version 8 on the stream holds a list of rules and three exclusion lists. Older data has
  // the four lists of a single rule and no exclusions; it becomes one rule with the name
  // CreatePrettyRuleNames would give the first.
  if (aVersion >= 8) {
    fRules->LoadFromProjectStream(aStream, aVersion);
    fBackTrackExcl->LoadFromProjectStream(aStream, aVersion);
    fInputExcl->LoadFromProjectStream(aStream, aVersion);
    fLookAheadExcl->LoadFromProjectStream(aStream, aVersion);
    return;
  }
  auto rule = std::make_unique<TContextRule>(FeatureSet());
  rule->SetName(QStringLiteral("Rule 1"));
  rule->BackTrack().LoadFromProjectStream(aStream, aVersion);
  rule->Input().LoadFromProjectStream(aStream, aVersion);
  rule->LookAhead().LoadFromProjectStream(aStream, aVersion);
  rule->SubstTables().LoadFromProjectStream(aStream, aVersion);
  fRules->Add(rule.release());
}

void TAbstractContextBaseLookupSub::SaveToProjectStreamQM14(TStream& aStream) {
  TAbstractFeatureSetLookupSub::SaveToProjectStreamQM14(aStream);
  // Rules first, then the three exclusion lists, as the loader's branch for version 8 and later
  // expects them.
  fRules->SaveToProjectStream(aStream);
  fBackTrackExcl->SaveToProjectStream(aStream);
  fInputExcl->SaveToProjectStream(aStream);
  fLookAheadExcl->SaveToProjectStream(aStream);
}

void TAbstractContextBaseLookupSub::Clear() {
  TAbstractFeatureSetLookupSub::Clear();
  fBackTrackExcl->Clear();
  fInputExcl->Clear();
  fLookAheadExcl->Clear();
  fRules->Clear();
}

// Copies the rules, unlike AssignContent, so the source keeps its own. The copies need their
// lookups resolved before they have an effect.
void TAbstractContextBaseLookupSub::AssignQM14(const TAbstractFeatureSetObject* aSource) {
  TAbstractFeatureSetLookupSub::AssignQM14(aSource);
  const auto* source = ContextSource(aSource);
  if (!source) return;
  fBackTrackExcl->AssignQM14(source->BackTrackExcl());
  fInputExcl->AssignQM14(source->InputExcl());
  fLookAheadExcl->AssignQM14(source->LookAheadExcl());
  fRules->AssignQM14(source->Rules());
}

void TAbstractContextBaseLookupSub::LoadFromFontStream(TStream& aStream) {
  const int64_t start = aStream.Position();
  const uint16_t format = ReadUInt16BE(aStream);
  // The format is only peeked at. Offsets inside the table count from its start, so the reader
  // chosen has to begin there; ReadContextFormat1 takes its start position and then reads the
  // format once more.
  aStream.SetPosition(start);
  switch (format) {
    case 1:
      ReadContextFormat1(aStream);
      break;
    case 2:
      ReadContextFormat2(aStream);
      break;
    case 3:
      ReadContextFormat3(aStream);
      break;
    default:
      throw EOTLFTableReaderException(
          Format(QStringLiteral("Unknown (chaining) context format (%d): not supported"), {int32_t(format)}), format,
          start);
  }
}

void TAbstractContextBaseLookupSub::RemoveClass(TGlyphClass* aClass) {
  fBackTrackExcl->RemoveAll(aClass);
  fInputExcl->RemoveAll(aClass);
  fLookAheadExcl->RemoveAll(aClass);
  // A rule that named the class is deleted: kept, it would match a shorter
  // context than it was written for.
  for (int32_t i = fRules->Count() - 1; i >= 0; --i)
    if (fRules->Items(i)->UsesClass(aClass)) fRules->Delete(i);
}

// Offers the rules that name the glyph or the class on one of their three sides. A null glyph or
// class leaves that test out, and a group of another kind is not touched.
void TAbstractContextBaseLookupSub::BuildExplorer(TObjectEx* aGroup, TGlyphCore* aGlyph,
                                                  TGlyphClass* aGlyphClass) {
  auto* group = dynamic_cast<TOTLFExplorerGroup*>(aGroup);
  if (!group) return;
  const auto add = [&](TContextRule* aRule) {
    group->Items().Add(std::make_unique<TOTLFExplorerContextRule>(group, aRule, &aRule->BackTrack(), &aRule->Input(),
                                                                  &aRule->LookAhead()));
  };
  for (TContextRule* rule : *fRules) {
    if (aGlyph && (rule->BackTrack().ContainsGlyph(aGlyph) || rule->Input().ContainsGlyph(aGlyph) ||
                   rule->LookAhead().ContainsGlyph(aGlyph)))
      add(rule);
    if (aGlyphClass && (rule->BackTrack().Contains(aGlyphClass) || rule->Input().Contains(aGlyphClass) ||
                        rule->LookAhead().Contains(aGlyphClass)))
      add(rule);
  }
}

// Maps a glyph to the rules worth trying when the input starts with it. The lists hold positions
// in fRules in rising order, because the order of the rules is their priority.
struct TAbstractContextBaseLookupSub::TFirstGlyphIndex {
  uint64_t Serial = 0;
  // Per glyph of a first input class: the rules starting with a class that
  // holds it, merged with Always.
  TGlyphKeyMap<std::vector<int32_t>> Rules;
  // Rules starting with class 0 (it holds what the input ClassDef leaves
  // out, so they decide themselves) or with no class.
  std::vector<int32_t> Always;
};

// Returns the positions of the rules that could start with the glyph, after rebuilding the index
// if the layout has been edited since it was made. A glyph in none of the first classes gets the
// Always list. The reference points into the index and is valid only until the next rebuild.
const std::vector<int32_t>& TAbstractContextBaseLookupSub::RulesStartingWith(const TGlyphCore* aGlyph) {
  const uint64_t serial = LayoutEditSerial(FeatureSet());
  if (!fFirstGlyphs || fFirstGlyphs->Serial != serial) {
    auto index = std::make_unique<TFirstGlyphIndex>();
    index->Serial = serial;
    const std::vector<TContextRule*>& rules = fRules->List();
    std::vector<std::pair<const TGlyphClass*, int32_t>> byClass;
    for (int32_t i = 0; i < int32_t(rules.size()); ++i) {
      const TGlyphClassReferenceList& input = rules[size_t(i)]->Input();
      if (input.Count() == 0) continue;  // such a rule never applies
      const TGlyphClass* first = input.Items(0);
      const TOpenTypeFeatureSet* set = input.FeatureSet();
      if (!first || (set && first == set->GlyphClasses().Class0()))
        index->Always.push_back(i);
      else
        byClass.emplace_back(first, i);
    }
    for (const auto& [first, i] : byClass)
      for (const TGlyphCore* g : first->Glyphs()) {
        std::vector<int32_t>& list = index->Rules[g];
        // Guards against a class that lists a glyph twice. Rules are taken in rising order, so a
        // look at the last entry is enough.
        if (list.empty() || list.back() != i) list.push_back(i);
      }
    // Both lists are in rising order and a merge keeps them so: 0, 3 for a glyph and 1, 4 for
    // Always give 0, 1, 3, 4. Simply appended, rule 1 would be tried after rule 3 and could lose
    // to it.
    if (!index->Always.empty())
      index->Rules.ForEach([&](const TGlyphCore*, std::vector<int32_t>& aList) {
        std::vector<int32_t> merged;
        merged.reserve(aList.size() + index->Always.size());
        std::merge(aList.begin(), aList.end(), index->Always.begin(), index->Always.end(), std::back_inserter(merged));
        aList = std::move(merged);
      });
    fFirstGlyphs = std::move(index);
  }
  const std::vector<int32_t>* rules = fFirstGlyphs->Rules.Find(aGlyph);
  return rules ? *rules : fFirstGlyphs->Always;
}

// Collects for each side the glyphs of the classes used there, leaving out class 0 itself; what a
// side has not collected is class 0 on that side. The exclusion lists must be added too: their
// glyphs have a class of their own although no rule need name it, and would otherwise pass for
// class 0.
TAbstractContextBaseLookupSub::TClassDefs TAbstractContextBaseLookupSub::MakeClassDefs() const {
  TClassDefs defs;
  const TGlyphClass* class0 = FeatureSet() ? FeatureSet()->GlyphClasses().Class0() : nullptr;
  const auto add = [class0](TClassDefGlyphs& aSide, const TGlyphClassReferenceList& aClasses) {
    for (const TGlyphClass* c : aClasses)
      if (c && c != class0) aSide.Add(c);
  };
  for (const TContextRule* rule : *fRules) {
    add(defs.BackTrack, rule->BackTrack());
    add(defs.Input, rule->Input());
    add(defs.LookAhead, rule->LookAhead());
  }
  add(defs.BackTrack, *fBackTrackExcl);
  add(defs.Input, *fInputExcl);
  add(defs.LookAhead, *fLookAheadExcl);
  return defs;
}

// Cached by edit serial like the first-glyph index, so a change to rules or classes that does not
// raise the serial would leave old definitions in use.
const TAbstractContextBaseLookupSub::TClassDefs& TAbstractContextBaseLookupSub::ClassDefs() {
  const uint64_t serial = LayoutEditSerial(FeatureSet());
  if (!fClassDefs || fClassDefs->Serial != serial) {
    // Read only at a rule's class 0: without one they stay empty.
    auto defs = std::make_unique<TClassDefs>(fRules->UsesClass0() ? MakeClassDefs() : TClassDefs{});
    defs->Serial = serial;
    fClassDefs = std::move(defs);
  }
  return *fClassDefs;
}

// Appends the glyphs at which a rule can start. False means there is no such limited set, because
// a rule in Always has to be tried at any glyph; aGlyphs is then left as it was.
bool TAbstractContextBaseLookupSub::StartGlyphs(std::vector<const TGlyphCore*>& aGlyphs) {
  RulesStartingWith(nullptr);  // builds the index
  if (!fFirstGlyphs->Always.empty()) return false;
  fFirstGlyphs->Rules.ForEach([&](const TGlyphCore* aGlyph, std::vector<int32_t>&) { aGlyphs.push_back(aGlyph); });
  return true;
}

// Counts the rules as skipped without trying them, so the trace numbers come out as if ApplyAt had
// run at a glyph that none of the rules can start with.
void TAbstractContextBaseLookupSub::PassOver(TScriptSegment* aScriptSegment) {
  if (aScriptSegment->AtBreakPoint()) return;
  if (TOTLFDebugData* data = aScriptSegment->DebugData())
    data->StoreSkippedContextRules(int32_t(fRules->List().size()));
}

bool TAbstractContextBaseLookupSub::ApplyAt(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aAlternateIndex) {
  if (aScriptSegment->AtBreakPoint()) return false;
  TOTLFDebugData* data = aScriptSegment->DebugData();
  // Only the rules that can start with the glyph are tried: any other
  // answers false before it looks at the run. The trace still counts each
  // rule in order, so its numbers and break points stay where they were.
  // Nested lookups run only when a rule applies, and then the loop ends, so
  // a rebuild of the index under them leaves nothing of it in use.
  static const std::vector<int32_t> kNone;
  const std::vector<int32_t>& candidates =
      aScriptSegment->ValidIndex(aIndex) ? RulesStartingWith(aScriptSegment->Items(aIndex)->Glyph()) : kNone;
  const std::vector<TContextRule*>& rules = fRules->List();
  int32_t counted = 0;  // rules the trace has seen
  // Bound to aIndex and to the run as it is now. It may be shared between the tries because the
  // loop ends with the first rule that applies, and only such a rule can change the run.
  TContextInputMatch input;
  for (const int32_t position : candidates) {
    TContextRule* rule = rules[size_t(position)];
    if (data) {
      // Reports the rules between two candidates. With candidates 2 and 5 among 8 rules, 2 are
      // skipped before each of them and 2 after the loop, which with the two tried makes 8.
      data->StoreSkippedContextRules(position - counted);
      data->StoreBeginContextRule(rule);
    }
    counted = position + 1;
    bool applied = false;
    try {
      applied = rule->ApplyToRun(this, aScriptSegment, aIndex, aAlternateIndex, &input);
    } catch (...) {
      // The trace needs an end for each begin, also when a nested lookup throws; the exception
      // itself goes on to the caller.
      if (data) data->StoreEndContextRule();
      throw;
    }
    if (data) data->StoreEndContextRule();
    if (applied) return true;
  }
  if (data) data->StoreSkippedContextRules(int32_t(rules.size()) - counted);
  return false;
}

bool TAbstractContextBaseLookupSub::Matches(const TAbstractFeatureSetLookupSub* aSubTable) const {
  const auto* other = dynamic_cast<const TAbstractContextBaseLookupSub*>(aSubTable);
  if (!other || other == this) return false;
  // The parents' type and flags count as well: the same rules under different ignore flags can
  // match different glyphs.
  return Parent()->GetInternalLookupType() == other->Parent()->GetInternalLookupType() &&
         Parent()->Flags() == other->Parent()->Flags() && fBackTrackExcl->Matches(other->BackTrackExcl()) &&
         fInputExcl->Matches(other->InputExcl()) && fLookAheadExcl->Matches(other->LookAheadExcl()) &&
         fRules->Matches(other->Rules());
}

// Marks the rules first, since the subtable's own flags are read off theirs. One marked rule of
// three gives ccfChanged only; three of three give ccfDelete as well. A subtable without rules is
// also marked for deletion, because nothing in the loop says otherwise.
void TAbstractContextBaseLookupSub::CalculateDeletionFlags() {
  fRules->CalculateDeletionFlags();
  fFlags.Clear();
  bool all = true;
  for (const TContextRule* rule : *fRules) {
    if (rule->Flags().Contains(TContextFlag::ccfDelete))
      fFlags.Include(TContextFlag::ccfChanged);
    else
      all = false;
  }
  if (all) fFlags.Include(TContextFlag::ccfDelete);
  if (HasMarkedClass(*fBackTrackExcl) || HasMarkedClass(*fInputExcl) || HasMarkedClass(*fLookAheadExcl))
    fFlags.Include(TContextFlag::ccfExclusionChanged);
}

void TAbstractContextBaseLookupSub::DeleteMarkedGlyphs() {
  TAbstractFeatureSetLookupSub::DeleteMarkedGlyphs();
  // Relies on the flags CalculateDeletionFlags has set, so that has to run before; rules without a
  // mark are kept whole.
  for (int32_t i = fRules->Count() - 1; i >= 0; --i)
    if (fRules->Items(i)->Flags().Contains(TContextFlag::ccfDelete)) fRules->Delete(i);
  DeleteMarkedClasses(*fBackTrackExcl);
  DeleteMarkedClasses(*fInputExcl);
  DeleteMarkedClasses(*fLookAheadExcl);
}

void TAbstractContextBaseLookupSub::RemoveInvalidItems() {
  fRules->RemoveInvalidItems();
  DeleteNilClasses(*fBackTrackExcl);
  DeleteNilClasses(*fInputExcl);
  DeleteNilClasses(*fLookAheadExcl);
}

void TAbstractContextBaseLookupSub::ReferenceClasses(bool aIncludeSingle) {
  fRules->ReferenceClasses(aIncludeSingle);
  // Exclusion classes are referenced whatever aIncludeSingle says. The entries must not be null
  // here, so RemoveInvalidItems belongs before this call.
  for (TGlyphClassReferenceList* list : {fBackTrackExcl.get(), fInputExcl.get(), fLookAheadExcl.get()})
    for (TGlyphClass* c : *list) c->Reference();
}

void TAbstractContextBaseLookupSub::CreatePrettyRuleNames(bool aForce) {
  for (int32_t i = 0; i < fRules->Count(); ++i) {
    TContextRule* rule = fRules->Items(i);
    // Names count from 1, so the rule at index 2 becomes "Rule 3". Without aForce only blank names
    // are replaced.
    if (aForce || Trim(rule->Name()).isEmpty()) rule->SetName(Format(QStringLiteral("Rule %d"), {i + 1}));
  }
}

// A null or empty class answers false, a subtable without rules true. The exclusion lists are not
// looked at.
bool TAbstractContextBaseLookupSub::AllClassesSingle() const {
  for (const TContextRule* rule : *fRules)
    for (const TGlyphClassReferenceList* list : {&rule->BackTrack(), &rule->Input(), &rule->LookAhead()})
      for (const TGlyphClass* c : *list)
        if (!c || c->GlyphCount() != 1) return false;
  return true;
}

// Without a font no glyph id is valid, so ReadClassDefinition would then produce classes without
// glyphs.
bool TAbstractContextBaseLookupSub::ValidGlyphId(int32_t aGlyphId) const {
  const TFontCore* font = FeatureSet()->FontContainer();
  return font && font->ValidGlyphId(aGlyphId);
}

void TAbstractContextBaseLookupSub::ReadContextFormat1(TStream& aStream) {
  const int64_t start = aStream.Position();
  ReadUInt16BE(aStream);  // the format
  const uint16_t coverageOffset = ReadUInt16BE(aStream);
  const uint16_t setCount = ReadUInt16BE(aStream);
  const std::vector<uint16_t> offsets = gsubread::Words(aStream, setCount, "context rule set offsets");
  TOpenTypeCoverageTable coverage;
  // The coverage offset counts from the start of the subtable, as do the rule set offsets below.
  gsubread::CoverageAt(aStream, start, coverageOffset, coverage);
  if (coverage.Count() != setCount)
    LogWarning(Format(QStringLiteral("Coverage table count (%d) does not match ChainSubRulSetCount (%d)"),
                      {coverage.Count(), int32_t(setCount)}));
  // When the counts differ, only the pairs that have both a glyph and an offset are read: 5
  // covered glyphs with 3 offsets give 3 rule sets.
  const int32_t count = std::min<int32_t>(coverage.Count(), setCount);
  for (int32_t k = 0; k < count; ++k) {
    // An offset of 0 means that no rule set exists for this glyph.
    if (offsets[size_t(k)] == 0) continue;
    aStream.SetPosition(start + offsets[size_t(k)]);
    // Coverage entry k is the first input glyph of rule set k. The rules in the set do not repeat
    // it, so it is handed down to them.
    ReadRuleSet(aStream, coverage[k]);
  }
}

void TAbstractContextBaseLookupSub::ReadRuleSet(TStream& aStream, uint16_t aFirstGlyph) {
  const int64_t start = aStream.Position();
  const uint16_t count = ReadUInt16BE(aStream);
  const std::vector<uint16_t> offsets = gsubread::Words(aStream, count, "context rule offsets");
  // Charged before a rule is made. Several offsets may point to the same data, so the size of the
  // file alone does not limit how many rules it yields.
  TLayoutReadBudget::ChargeObjects(count, "context rule set", start);
  for (uint16_t offset : offsets) {
    auto rule = std::make_unique<TContextRule>(FeatureSet());
    aStream.SetPosition(start + offset);
    // ReadRule tells whether the rule is to be kept; a refused one is freed with the unique_ptr.
    if (ReadRule(aStream, rule.get(), aFirstGlyph)) fRules->Add(rule.release());
  }
}

void TAbstractContextBaseLookupSub::ReadClassRuleSet(TStream& aStream, const TChainedContextFormat2Helper& aHelper,
                                                     int32_t aClassIndex) {
  const int64_t start = aStream.Position();
  const uint16_t count = ReadUInt16BE(aStream);
  const std::vector<uint16_t> offsets = gsubread::Words(aStream, count, "class rule offsets");
  TLayoutReadBudget::ChargeObjects(count, "class rule set", start);
  for (uint16_t offset : offsets) {
    auto* rule = new TContextRule(FeatureSet());
    // Added before it is read, unlike in ReadRuleSet. ReadClassRule gives no verdict that could
    // drop the rule, and the list already holds it if the read throws.
    fRules->Add(rule);
    aStream.SetPosition(start + offset);
    ReadClassRule(aStream, aHelper, aClassIndex, rule);
  }
}

void TAbstractContextBaseLookupSub::ReadLookupRecords(TStream& aStream, TContextRule* aRule, uint16_t aCount) {
  TLayoutReadBudget::RequireRecords(aStream, aCount, 4, "sequence lookup records");
  for (uint16_t i = 0; i < aCount; ++i) {
    const uint16_t sequence = ReadUInt16BE(aStream);
    const uint16_t lookup = ReadUInt16BE(aStream);
    // The font gives the sequence first and the lookup second, Add takes them the other way round.
    // Both arguments are int32_t, so a mix-up would still compile.
    aRule->SubstTables().Add(int32_t(lookup), int32_t(sequence));
  }
}

void TAbstractContextBaseLookupSub::ReadLookupRecordList(TStream& aStream, TContextRule* aRule) {
  ReadLookupRecords(aStream, aRule, ReadUInt16BE(aStream));
}

void TAbstractContextBaseLookupSub::ReadClassDefinition(const TOTClassDef& aClassDef,
                                                        std::vector<TGlyphClass*>& aList) {
  TGlyphClassList& classes = FeatureSet()->GlyphClasses();
  // The position in aList has to equal the class value, so class 0 comes first and aList must
  // arrive empty. An empty class still takes its place; without it the later values would name the
  // wrong classes.
  aList.push_back(classes.Class0());
  for (int32_t value = 1; value < aClassDef.ClassCount(); ++value) {
    auto* c = new TGlyphClass(FeatureSet(), TGlyphClassSource::gcsFont);
    for (uint16_t id : aClassDef.GetClass(value).Items())
      if (ValidGlyphId(id)) c->AddGlyphByID(id);
    TGlyphClass* shared = c;
    // shared may come back as an equal class the set already lists, which keeps its name; a class
    // that is new gets one here.
    if (classes.ForceByClass(shared)) classes.CreateUniqueContextClassName(shared);
    aList.push_back(shared);
  }
}

// Takes only the first input class of each rule, since a rule is looked up by the glyph it starts
// with. First classes may overlap, hence AddUnique.
void TAbstractContextBaseLookupSub::BuildInputCoverage(TOpenTypeCoverageTable& aCoverage) const {
  auto add = [&aCoverage](const TGlyphClass* aClass) {
    if (!aClass) return;
    for (const TGlyphCore* g : aClass->Glyphs()) aCoverage.AddUnique(uint16_t(g->GlyphIndex()));
  };
  for (const TContextRule* rule : *fRules)
    if (rule->Input().Count() > 0) add(rule->Input().Items(0));
  if (fInputExcl->Count() > 0) add(fInputExcl->Items(0));
  // A coverage table has to be in glyph order, while the classes deliver their glyphs rule by
  // rule.
  aCoverage.SortByGlyphIndex();
}

// ---- the lookup base

void TAbstractContextBaseLookup::SaveToUndoStream(TStream& aStream) {
  SaveFilterClass(aStream);
  // The number of records is known only after the loop, so a 0 keeps its place and is overwritten
  // at the end. The stream then has to return to its end, or what is written next would land on
  // the records.
  const int64_t countAt = aStream.Position();
  WriteInt32(aStream, 0);
  int32_t records = 0;
  for (int32_t i = 0; i < SubTables().Count(); ++i) {
    TAbstractContextBaseLookupSub* sub = Sub(i);
    // Without flags a subtable is not touched by the coming deletion and needs no record.
    // CalculateDeletionFlags must therefore have run before.
    if (sub->Flags().IsEmpty()) continue;
    WriteInt32(aStream, i);
    // True says that the subtable will be gone and has to be created again on undo, false that it
    // still exists and is read into.
    WriteBoolean(aStream, sub->Flags().Contains(TContextFlag::ccfDelete));
    sub->SaveToUndoStream(aStream);
    ++records;
  }
  const int64_t end = aStream.Position();
  aStream.SetPosition(countAt);
  WriteInt32(aStream, records);
  aStream.SetPosition(end);
}

// Reads the records SaveToUndoStream wrote and returns whether there were any. The indices are
// those from before the deletion and rise from record to record, so inserting in stream order
// restores the places: with 1 and 3 of four subtables gone, 0 and 2 remain; inserting at 1 and
// then at 3 gives 0, 1, 2, 3.
bool LoadContextSubTablesFromUndoStream(TAbstractFeatureSetLookup& aLookup, TStream& aStream, const char* aWhat) {
  const int32_t count = ReadCheckedCount(aStream, 5, aWhat);
  TFeatureSetLookupSubList& subs = aLookup.SubTables();
  for (int32_t r = 0; r < count; ++r) {
    const int32_t index = ReadInt32(aStream);
    const bool whole = ReadBoolean(aStream);
    // An index at the end of the list names no subtable to read into.
    if (index < 0 || index > subs.Count() || (!whole && index == subs.Count()))
      throw EFeatureSetException(
          Format(QStringLiteral("Undo/Redo stream error: Chain index out of bounds (%d)"), {index}));
    TAbstractFeatureSetLookupSub* sub = nullptr;
    if (whole) {
      sub = aLookup.CreateSubTable();
      subs.Insert(index, sub);
    } else {
      sub = subs.Items(index);
    }
    sub->LoadFromUndoStream(aStream);
  }
  return count > 0;
}

void TAbstractContextBaseLookup::LoadFromUndoStream(TStream& aStream) {
  LoadFilterClass(aStream);
  // Rules read back know their lookups by index only; null resolves them against the feature set's
  // own lookups. Nothing needs resolving when no record was read.
  if (LoadContextSubTablesFromUndoStream(*this, aStream, "context undo record")) ResolveLookupReferences(nullptr);
}

void TAbstractContextBaseLookup::DeleteMarkedGlyphs() {
  TAbstractFeatureSetLookup::DeleteMarkedGlyphs();
  for (int32_t i = SubTables().Count() - 1; i >= 0; --i)
    if (Sub(i)->Flags().Contains(TContextFlag::ccfDelete)) SubTables().Delete(i);
}

void TAbstractContextBaseLookup::RemoveLookup(TAbstractFeatureSetLookup* aLookup) {
  for (int32_t i = SubTables().Count() - 1; i >= 0; --i) {
    Sub(i)->Rules().RemoveRulesCallingLookup(aLookup);
    // Any subtable without rules after this is deleted, even if it had none before the call.
    if (Sub(i)->Rules().Count() == 0) SubTables().Delete(i);
  }
}

void TAbstractContextBaseLookup::Optimize() {
  for (int32_t i = 0; i < SubTables().Count(); ++i) Sub(i)->Rules().DropEmptySoleLookups();
}

void TAbstractContextBaseLookup::CreatePrettySubTableNames(bool aForce) {
  TAbstractFeatureSetLookup::CreatePrettySubTableNames(aForce);
  for (int32_t i = 0; i < SubTables().Count(); ++i) Sub(i)->CreatePrettyRuleNames(aForce);
}

// Collects the lookups this one calls, directly and through others. aDepth limits the descent and
// so ends circles: with 3 the lookups called here and those they call are found, with 1 nothing is
// added.
void TAbstractContextBaseLookup::GetUsedLookups(TLookupList* aLookups, int32_t aDepth) {
  --aDepth;
  if (aDepth <= 0 || !aLookups) return;
  for (int32_t i = 0; i < SubTables().Count(); ++i)
    for (const TContextRule* rule : Sub(i)->Rules())
      for (const TContextSubstTable* record : rule->SubstTables()) {
        if (!record->Table) continue;
        // A lookup already listed is moved to the front instead of being added twice: B, C becomes
        // C, B when C is found again. The list is emptied and refilled from the copy, so it must
        // not own its lookups.
        std::vector<TAbstractFeatureSetLookup*> items = aLookups->List();
        std::erase(items, record->Table);
        items.insert(items.begin(), record->Table);
        aLookups->Clear();
        for (TAbstractFeatureSetLookup* l : items) aLookups->Add(l);
        record->Table->GetUsedLookups(aLookups, aDepth);
      }
}

bool TAbstractContextBaseLookup::IsReferencingTables() const {
  for (int32_t i = 0; i < SubTables().Count(); ++i)
    if (Sub(i)->Rules().HasNestedLookups()) return true;
  return false;
}

}  // namespace qm
