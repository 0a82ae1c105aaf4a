/*
 * Keeps GPOS pair adjustment rules, each a first and a second glyph class with value layers for
 * both sides, and loads, saves, splits and applies them. Loading turns the pair sets of format 1
 * or the class matrix of format 2 into one flat rule list. For a save, the format is decided
 * first, because breaking class rules, measuring, splitting and writing all depend on it. List
 * order carries meaning, since the earliest rule for a pair is the one written and applied.
 * Shaping goes through an index of that list, rebuilt when the layout edit serial or the format
 * flag changes.
 */
#include "layout/otlf.gpos.pair.h"

#include <QHash>
#include <algorithm>
#include <bit>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "fontdata/fontdata.streams.h"
#include "foundation/utils.format.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.glyphmap.h"
#include "layout/featureset.h"
#include "layout/otlf.autosplit.h"
#include "layout/otlf.common.classdef.h"
#include "layout/otlf.common.coverage.h"
#include "layout/otlf.exceptions.h"
#include "layout/otlf.explorer.h"
#include "layout/otlf.gpos.single.h"
#include "layout/otlf.gsub.readhelpers.h"
#include "layout/otlf.kernconverter.h"
#include "layout/otlf.readbudget.h"
#include "layout/otlf.tableoptimizer.h"
#include "outline/fontcore.h"
#include "outline/glyphcore.h"
#include "shaping/shaping.glyphrun.h"
#include "shaping/shaping.shaper.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// The classes a save has seen among a subtable's rules: open addressing
// over a power-of-two table of addresses (null marks a free slot), where a
// node set allocates on each insert and a subtable has thousands of rules.
class TClassSet {
 public:
  // True when the class was not in the set yet; null is never taken.
  bool Insert(const TGlyphClass* aClass) {
    if (!aClass) return false;
    // The table grows once it would be more than half full, so a free slot remains to end the
    // probe loop. With 64 slots the 32nd class still fits, and the 33rd insert doubles the table
    // to 128.
    if ((fCount + 1) * 2 > fSlots.size()) Grow();
    size_t i = Slot(aClass);
    while (fSlots[i]) {
      if (fSlots[i] == aClass) return false;
      // A taken slot sends the search to the next one, wrapping at the end through the mask.
      // Nothing is removed from the set, so a free slot proves that the class is absent.
      i = (i + 1) & fMask;
    }
    fSlots[i] = aClass;
    ++fCount;
    return true;
  }

 private:
  size_t Slot(const TGlyphClass* aClass) const {
    // Fibonacci hashing: objects are aligned, so the low bits say little.
    return size_t((uint64_t(reinterpret_cast<uintptr_t>(aClass)) * 0x9E3779B97F4A7C15ull) >> fShift) & fMask;
  }
  void Grow() {
    // The first growth goes from no slots to 64, later ones double the size. The size must stay a
    // power of two, because the mask and the shift are derived from it.
    std::vector<const TGlyphClass*> old(std::max<size_t>(fSlots.size() * 2, 64), nullptr);
    old.swap(fSlots);
    fMask = fSlots.size() - 1;
    // The shift keeps just as many top bits of the product as the table needs. For 64 slots it is
    // 64 - 6 = 58, which leaves six bits, or slots 0 to 63.
    fShift = 64 - std::countr_zero(fSlots.size());
    // Insert counts each class again while the old slots are moved over. They fill at most a
    // quarter of the new table, so this loop does not start another growth.
    fCount = 0;
    for (const TGlyphClass* c : old)
      if (c) Insert(c);
  }

  std::vector<const TGlyphClass*> fSlots;
  size_t fMask = 0;
  // The starting shift is not used for a lookup, since the first Insert grows the empty table
  // before it asks for a slot.
  int fShift = 63;
  size_t fCount = 0;
};

// "Class based match for first <class> - Index <n> : <glyph>" in the trace.
class TClassMatchLine : public TOTLFDebugInfo {
 public:
  // Stores pointers and builds the text later in MakeInfo, so the class and the glyph must still
  // exist when the trace is read.
  TClassMatchLine(TGlyphRun* aRoot, TOTLFDebugBase* aParent, const TGlyphClass* aClass, int32_t aIndex,
                  const TGlyphCore* aGlyph)
      : TOTLFDebugInfo(aRoot, aParent, TOTLFDebugMessageType::dmtInfo), fClass(aClass), fIndex(aIndex), fGlyph(aGlyph) {}

 protected:
  QString MakeInfo() const override {
    return QStringLiteral("Class based match for first ") + fClass->Name() + QStringLiteral(" - Index ") +
           QString::number(fIndex) + QStringLiteral(" : ") + fGlyph->Name();
  }

 private:
  const TGlyphClass* fClass;
  int32_t fIndex;
  const TGlyphCore* fGlyph;
};

// A missing class gives -1, which sorts such a rule ahead of those that start at a real glyph
// index.
int32_t Primary(const TGlyphClass* aClass) { return aClass ? aClass->PrimaryGlyphIndex() : -1; }

// Throws before anything is written when the value lies outside 0 to 65535, so a count or offset
// is not cut down to its low 16 bits: 65536 would otherwise be stored as 0.
void WriteChecked16(TStream& aStream, int64_t aValue, const char* aWhat) {
  if (aValue < 0 || aValue > 0xFFFF)
    throw EOTLFTableWriterException(
        QStringLiteral("Pair adjustment %1 does not fit 16 bits (%2)").arg(QLatin1String(aWhat)).arg(aValue));
  WriteUInt16BE(aStream, uint16_t(aValue));
}

// First classes by their first glyph, then the class with the most glyphs
// (the earliest of equals) swapped to the front: it becomes class 0.
void SortFirstClasses(std::vector<TGlyphClass*>& aClasses) {
  std::stable_sort(aClasses.begin(), aClasses.end(),
                   [](const TGlyphClass* a, const TGlyphClass* b) { return Primary(a) < Primary(b); });
  if (aClasses.size() < 2) return;
  size_t largest = 0;
  // The strict comparison keeps the earliest of equally large classes. The swap moves two classes
  // only: first glyphs 5, 9, 12 with sizes 2, 1, 7 end up as 12, 9, 5. Class numbers and matrix
  // rows must both be taken from this final order.
  for (size_t i = 1; i < aClasses.size(); ++i)
    if (aClasses[i]->GlyphCount() > aClasses[largest]->GlyphCount()) largest = i;
  std::swap(aClasses[0], aClasses[largest]);
}

// A pair set is shared with an earlier one whose project stream form is the
// same: each rule's second glyph, then both value layers (their count, then
// each layer's master index and four values). The key holds those numbers;
// every field has its own place, so equal keys are equal stream forms.
struct TPairSetKey {
  // Positions rather than pointers, because the key vector may reallocate as further sets are
  // appended.
  size_t Start, Length;  // in the keys of the subtable's sets
  int64_t Offset;        // where the set was written
};

void AppendLayersKey(std::vector<int32_t>& aKeys, const TGPOSValueLayers& aLayers) {
  // The leading count marks where one side's numbers end and the next side's begin. One layer of
  // master 0 with an XAdvance of -50 becomes 1, 0, 0, 0, -50, 0.
  aKeys.push_back(aLayers.Count());
  for (int32_t i = 0; i < aLayers.Count(); ++i) {
    const TGPOSValueLayerMasterPrimary* layer = aLayers.Items(i);
    const TOTGPOSValue& value = std::as_const(*layer).Value();
    aKeys.push_back(layer->Master ? layer->Master->ItemIndex() : -1);
    aKeys.insert(aKeys.end(), {value.XPlacement, value.YPlacement, value.XAdvance, value.YAdvance});
  }
}

uint64_t KeyHash(const std::vector<int32_t>& aKeys, const TPairSetKey& aKey) {
  // The hash only narrows the search to candidates. Two different sets may collide, so SameKey has
  // to compare the numbers before a set is shared.
  uint64_t hash = 0xcbf29ce484222325ull;
  for (size_t i = aKey.Start; i < aKey.Start + aKey.Length; ++i) hash = (hash ^ uint32_t(aKeys[i])) * 0x100000001b3ull;
  return hash;
}

// The value fields of a ValueRecord without device words, the default
// master's value (zeros without one), as WriteValueRecord writes them.
void PutValueFields(uint8_t*& aAt, uint16_t aFormat, const TGPOSValueLayers& aLayers) {
  // Without a default master the fields are still written as zeros, because each record of a
  // subtable must have the length its value format gives.
  const TGPOSValueLayerMasterPrimary* layer = aLayers.DefaultMaster();
  if (!layer) {
    for (int f = 0; f < 4; ++f)
      if (aFormat & (1u << f)) {
        *aAt++ = 0;
        *aAt++ = 0;
      }
    return;
  }
  const TOTGPOSValue& value = layer->Value();
  // The array order matches format bits 0 to 3. Format 0x0005 therefore writes XPlacement and
  // XAdvance, four bytes, high byte first; an XAdvance of -50 goes out as FF CE. The caller's
  // write pointer ends up behind the last byte.
  const int16_t fields[4] = {value.XPlacement, value.YPlacement, value.XAdvance, value.YAdvance};
  for (int f = 0; f < 4; ++f) {
    if ((aFormat & (1u << f)) == 0) continue;
    *aAt++ = uint8_t(uint16_t(fields[f]) >> 8);
    *aAt++ = uint8_t(uint16_t(fields[f]) & 0xFF);
  }
}

bool SameKey(const std::vector<int32_t>& aKeys, const TPairSetKey& aA, const TPairSetKey& aB) {
  // The lengths are compared first, so the element comparison does not run past the end of the
  // shorter key.
  return aA.Length == aB.Length && std::equal(aKeys.begin() + std::ptrdiff_t(aA.Start),
                                              aKeys.begin() + std::ptrdiff_t(aA.Start + aA.Length),
                                              aKeys.begin() + std::ptrdiff_t(aB.Start));
}

}  // namespace

void TGPOSPairLookupSub::AutoClass() {
  BreakReferencedClasses();
  // Renumbering clears the -1 marks of an earlier sort. The next sort sets new marks on later
  // rules with equal keys, and RemoveDuplicates then deletes what is marked, so these three calls
  // depend on their order.
  fItems->RebuildItemIndexes();
  fItems->SortByGlyphIndex();
  fItems->RemoveDuplicates();
  TAdvancedPairToClassKernConverter(FeatureSet()).ConvertPairLookupSub(this);
  // The converter works on the rule list itself, so the list is brought back into glyph order
  // afterwards. This sort may mark duplicates but does not delete them.
  fItems->SortByGlyphIndex();
}

void RegisterGPOSAdjustmentLookups(TOpenTypeFeatureSet& aSet) {
  // The numbers are the GPOS lookup types: 1 is single adjustment and 2 is pair adjustment.
  aSet.RegisterLookupClass(1, [](TOpenTypeFeatureSet* aFs) { return new TGPOSSingleLookup(aFs); });
  aSet.RegisterLookupClass(2, [](TOpenTypeFeatureSet* aFs) { return new TGPOSPairLookup(aFs); });
}

static_assert(sizeof(TGPOSPair) <= 240, "a kerning pair fills one 240-byte slot");

// Either class may be null here. The loading and copying code creates a rule with two null classes
// and fills it from its source afterwards.
TGPOSPair::TGPOSPair(TOpenTypeFeatureSet* aFeatureSet, TGlyphClass* aFirst, TGlyphClass* aSecond)
    : TAbstractFeatureSetObject(aFeatureSet),
      fClassFirst(aFirst),
      fClassSecond(aSecond),
      fLayersFirst(aFeatureSet),
      fLayersSecond(aFeatureSet) {}

bool TGPOSPair::Matches(const TGPOSPair* aPair) const {
  // A rule that lacks a class matches nothing, not even itself.
  if (!aPair || !fClassFirst || !fClassSecond) return false;
  return fClassFirst->Matches(aPair->fClassFirst) && fClassSecond->Matches(aPair->fClassSecond) &&
         fLayersFirst.Matches(aPair->fLayersFirst) && fLayersSecond.Matches(aPair->fLayersSecond);
}

bool TGPOSPair::IsBasic(bool aRTL) const {
  // A basic rule moves only the advance of the first glyph, in every master layer. From left to
  // right that means XPlacement 0 with any XAdvance. From right to left both must be equal, so -30
  // and -30 is basic while 0 and -30 is not.
  if (GetValueFormatsSecond() != 0) return false;
  for (int32_t i = 0; i < fLayersFirst.Count(); ++i) {
    const TOTGPOSValue& v = std::as_const(*fLayersFirst.Items(i)).Value();
    if (aRTL ? v.XAdvance != v.XPlacement : v.XPlacement != 0) return false;
    if (v.YPlacement != 0 || v.YAdvance != 0) return false;
  }
  return true;
}

TDeleteRange TGPOSPair::ContainsMasterMarkedForDeletion() const {
  // Takes the larger enumerator of the two sides, so the order in which TDeleteRange declares its
  // values matters here.
  return std::max(fLayersFirst.ContainsMasterMarkedForDeletion(), fLayersSecond.ContainsMasterMarkedForDeletion());
}

void TGPOSPair::AssignQM14(const TAbstractFeatureSetObject* aSource) {
  TAbstractFeatureSetObject::AssignQM14(aSource);
  const auto* source = dynamic_cast<const TGPOSPair*>(aSource);
  if (!source) throw EFeatureSetException(QStringLiteral("Invalid class typecast"));
  TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  // The classes are looked up through this set's own class list instead of copying the source's
  // pointers, so the rule refers to classes as its own feature set knows them.
  fClassFirst = source->fClassFirst ? classes.GetClass(source->fClassFirst) : nullptr;
  fClassSecond = source->fClassSecond ? classes.GetClass(source->fClassSecond) : nullptr;
  LayoutEdited(FeatureSet());
  fLayersFirst.Assign(source->fLayersFirst);
  fLayersSecond.Assign(source->fLayersSecond);
}

void TGPOSPair::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
  LayoutEdited(FeatureSet());  // the undo streams of masters load into rules in place
  TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  fClassFirst = classes.GetItem(ReadInt32(aStream));
  fClassSecond = classes.GetItem(ReadInt32(aStream));
  // Streams up to version 10 hold the layers in the older form. The undo code passes 12, which
  // selects the form that SaveToProjectStreamQM14 writes.
  if (aVersion <= 10) {
    fLayersFirst.LoadFromStreamQM13(aStream);
    fLayersSecond.LoadFromStreamQM13(aStream);
  } else {
    fLayersFirst.LoadFromStreamQM14(aStream);
    fLayersSecond.LoadFromStreamQM14(aStream);
  }
}

void TGPOSPair::SaveToProjectStreamQM14(TStream& aStream) {
  // A missing class is stored as -1. The order of first class, second class, first layers and
  // second layers has to stay the same as in LoadFromProjectStreamQM13.
  WriteInt32(aStream, fClassFirst ? fClassFirst->Id234() : -1);
  WriteInt32(aStream, fClassSecond ? fClassSecond->Id234() : -1);
  fLayersFirst.SaveToStreamQM14(aStream);
  fLayersSecond.SaveToStreamQM14(aStream);
}

bool TGPOSPairList::FindPair(const TGlyphClass* aFirst, const TGlyphClass* aSecond, TGPOSPair*& aPair) const {
  // Classes are compared with Matches, not by address, and the first fitting rule in list order is
  // returned. On failure aPair is set to null, so the caller does not see a stale pointer.
  for (TGPOSPair* pair : *this)
    if (pair->ClassFirst() && pair->ClassSecond() && pair->ClassFirst()->Matches(aFirst) &&
        pair->ClassSecond()->Matches(aSecond)) {
      aPair = pair;
      return true;
    }
  aPair = nullptr;
  return false;
}

uint16_t TGPOSPairList::GetValueFormatsLeft() const {
  // A subtable has one value format per side, so the formats of its rules are merged. A rule using
  // 0x0004 and another using 0x0001 give 0x0005, and each record then carries both fields.
  uint16_t f = 0;
  for (const TGPOSPair* pair : *this) f |= pair->GetValueFormatsFirst();
  return f;
}

uint16_t TGPOSPairList::GetValueFormatsRight() const {
  uint16_t f = 0;
  for (const TGPOSPair* pair : *this) f |= pair->GetValueFormatsSecond();
  return f;
}

void TGPOSPairList::AssignQM14(const TGPOSPairList& aSource) {
  Clear();
  fItems.reserve(aSource.fItems.size());
  for (const TGPOSPair* source : aSource) {
    // The unique_ptr frees a half-copied rule when AssignQM14 throws; ownership passes on only
    // with Add.
    auto pair = std::make_unique<TGPOSPair>(FeatureSet(), nullptr, nullptr);
    pair->AssignQM14(source);
    Add(pair.release());
  }
}

void TGPOSPairList::CollectClasses(TGlyphClassReferenceList& aFirst, TGlyphClassReferenceList& aSecond) const {
  // Class0 goes first into both lists, whether or not a rule uses it. SaveFormat2 builds on that:
  // it skips entry 0 of the first classes and makes entry 0 of the second classes column 0.
  TGlyphClass* class0 = FeatureSet()->GlyphClasses().Class0();
  aFirst.Add(class0);
  aSecond.Add(class0);
  TClassSet first, second;
  first.Insert(class0);
  second.Insert(class0);
  for (const TGPOSPair* pair : *this) {
    if (!pair->ClassFirst() || !pair->ClassSecond()) continue;
    if (first.Insert(pair->ClassFirst())) aFirst.Add(pair->ClassFirst());
    if (second.Insert(pair->ClassSecond())) aSecond.Add(pair->ClassSecond());
  }
}

void TGPOSPairList::BuildCoverageTable(TOpenTypeCoverageTable& aCoverage) const {
  aCoverage.Clear();
  // Only a repeat of the glyph just added is skipped, so the rules must already be sorted by first
  // glyph. First glyphs 5, 5, 8 give 5, 8, while 5, 8, 5 would give three entries.
  int32_t last = -1;
  for (const TGPOSPair* pair : *this) {
    if (!pair->ClassFirst()) continue;
    for (const TGlyphCore* glyph : pair->ClassFirst()->Glyphs())
      if (glyph->GlyphIndex() != last) {
        last = glyph->GlyphIndex();
        aCoverage.Add(uint16_t(last));
      }
  }
}

void TGPOSPairList::DeleteMarkedGlyphs() {
  auto marked = [](const TGlyphClass* c) { return c && c->Flags().Contains(TGlyphClassFlag::kgfMarkedForDeletion); };
  // Runs from the end, so a deletion does not shift the rules that are still to be checked.
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (marked(Items(i)->ClassFirst()) || marked(Items(i)->ClassSecond())) Delete(i);
}

void TGPOSPairList::RebuildItemIndexes() {
  // Besides numbering the rules this removes the -1 that SortByGlyphIndex leaves on duplicates.
  // Sorting without this step would keep marks from an earlier sort.
  for (int32_t i = 0; i < Count(); ++i) Items(i)->SetItemIndex(i);
}

void TGPOSPairList::ReferenceClasses(bool aIncludeSingle) {
  for (TGPOSPair* pair : *this)
    for (TGlyphClass* c : {pair->ClassFirst(), pair->ClassSecond()})
      if (c && (aIncludeSingle || !c->IsSingleClass())) c->Reference();
}

void TGPOSPairList::RemoveDuplicates() {
  std::vector<TGPOSPair*> kept;
  kept.reserve(fItems.size());
  std::vector<TGPOSPair*> gone;
  // Item index -1 is the mark set by SortByGlyphIndex, so this does nothing useful unless a sort
  // came before it. The surviving rules keep their order.
  for (TGPOSPair* pair : fItems) (pair->ItemIndex() == -1 ? gone : kept).push_back(pair);
  if (gone.empty()) return;
  // The shortened list is in place and its change reported before the marked rules are deleted, so
  // the list does not hold a deleted rule at any point. A list that does not own its rules leaves
  // them alive.
  fItems = std::move(kept);
  ItemsChanged(nullptr);
  if (fOwnsObjects)
    for (TGPOSPair* pair : gone) delete pair;
}

void TGPOSPairList::RemoveInvalidItems() {
  for (int32_t i = Count() - 1; i >= 0; --i) {
    const TGPOSPair* pair = Items(i);
    // A rule with a missing or empty class on either side can match no glyph pair.
    if (!pair->ClassFirst() || !pair->ClassSecond() || pair->ClassFirst()->GlyphCount() == 0 ||
        pair->ClassSecond()->GlyphCount() == 0)
      Delete(i);
  }
}

void TGPOSPairList::SortByGlyphIndex() {
  struct TKeyed {
    int32_t First, Second;
    TGPOSPair* Pair;
  };
  // The keys are worked out once per rule, so the comparisons need not ask the classes again.
  // Rules (5,9), (5,9), (3,1) end as (3,1), (5,9), (5,9), with the last one marked by item index
  // -1.
  std::vector<TKeyed> rules;
  rules.reserve(fItems.size());
  for (TGPOSPair* pair : fItems) rules.push_back({Primary(pair->ClassFirst()), Primary(pair->ClassSecond()), pair});
  const auto before = [](const TKeyed& a, const TKeyed& b) {
    return a.First != b.First ? a.First < b.First : a.Second < b.Second;
  };
  // A save sorts each subtable up to three times: rules in order stay.
  if (!std::is_sorted(rules.begin(), rules.end(), before)) std::stable_sort(rules.begin(), rules.end(), before);
  // Stable: the earliest rule of equal keys comes first and is kept; the
  // others keep their order behind it, so sorting again keeps the same rule.
  for (size_t i = 1; i < rules.size(); ++i)
    if (rules[i].First == rules[i - 1].First && rules[i].Second == rules[i - 1].Second) rules[i].Pair->SetItemIndex(-1);
  // The sorted pointers are written back into the same vector. Its size does not change, because
  // duplicates are only marked here.
  for (size_t i = 0; i < rules.size(); ++i) fItems[i] = rules[i].Pair;
  ItemsChanged(nullptr);
}

void TGPOSPairList::LoadFromProjectStream(TStream& aStream, int32_t aVersion) {
  Clear();
  const int32_t count = ReadCheckedCount(aStream, 16, "pair adjustment");
  for (int32_t i = 0; i < count; ++i) {
    auto pair = std::make_unique<TGPOSPair>(FeatureSet(), nullptr, nullptr);
    // If the stream ends or is damaged in the middle of a rule, the exception frees that rule; the
    // ones added before it stay in the list.
    pair->LoadFromProjectStreamQM13(aStream, aVersion);
    Add(pair.release());
  }
}

void TGPOSPairList::SaveToProjectStream(TStream& aStream) {
  WriteInt32(aStream, Count());
  for (TGPOSPair* pair : *this) pair->SaveToProjectStreamQM14(aStream);
}

void TGPOSPairList::SaveToUndoStream(TStream& aStream) {
  auto marked = [](const TGlyphClass* c) { return c && c->Flags().Contains(TGlyphClassFlag::kgfMarkedForDeletion); };
  // The number of marked rules is not known yet, so a zero holds its place and is overwritten once
  // the records are out. The stream is then moved back to the end for whatever is written next.
  const int64_t countAt = aStream.Position();
  WriteInt32(aStream, 0);
  int32_t records = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    TGPOSPair* pair = Items(i);
    if (!marked(pair->ClassFirst()) && !marked(pair->ClassSecond())) continue;
    // The index is the rule's place in the full list, and records come in rising order.
    // LoadFromUndoStream needs that order to put each rule back where it was.
    WriteInt32(aStream, i);
    pair->SaveToProjectStreamQM14(aStream);
    ++records;
  }
  const int64_t end = aStream.Position();
  aStream.SetPosition(countAt);
  WriteInt32(aStream, records);
  aStream.SetPosition(end);
}

void TGPOSPairList::LoadFromUndoStream(TStream& aStream) {
  const int32_t records = ReadCheckedCount(aStream, 20, "pair adjustment undo record");
  for (int32_t r = 0; r < records; ++r) {
    const int32_t index = ReadInt32(aStream);
    // An index equal to the count is allowed and appends. With rules 1 and 3 of five deleted,
    // three remain; inserting at 1 and then at 3 restores all five places.
    if (index < 0 || index > Count())
      throw Exception(QStringLiteral("Undo/Redo stream error: Pair index out of bounds (%1)").arg(index));
    auto pair = std::make_unique<TGPOSPair>(FeatureSet(), nullptr, nullptr);
    pair->LoadFromProjectStreamQM13(aStream, 12);
    Insert(index, pair.release());
  }
}

void TGPOSPairList::TakeOver(std::vector<TGPOSPair*>& aItems) {
  // The rules held before are forgotten, not deleted. The caller has to have moved them into the
  // new list or another one, or delete them itself, as BreakAllItems and AutoSplit do.
  fItems.swap(aItems);
  aItems.clear();
  ItemsChanged(nullptr);
}

TGPOSPairLookupSub::TGPOSPairLookupSub(TOpenTypeFeatureSet* aFeatureSet, TAbstractFeatureSetLookup* aParent)
    : TAbstractGPOSLookupSub(aFeatureSet, aParent), fItems(std::make_unique<TGPOSPairList>(aFeatureSet, true)) {}

TGPOSPairLookupSub::~TGPOSPairLookupSub() = default;

void TGPOSPairLookupSub::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
  TAbstractGPOSLookupSub::LoadFromProjectStreamQM13(aStream, aVersion);
  // The format flag is taken from the internal flags after the inherited load has run, and before
  // the rules are read.
  SetPairPosFormat1((InternalFlags() & lookupsubflag::PairKeepFormat1) != 0);
  fItems->LoadFromProjectStream(aStream, aVersion);
}

void TGPOSPairLookupSub::SaveToProjectStreamQM14(TStream& aStream) {
  TAbstractGPOSLookupSub::SaveToProjectStreamQM14(aStream);
  fItems->SaveToProjectStream(aStream);
}

void TGPOSPairLookupSub::SaveInternalData(TStream& aStream) {
  TAbstractGPOSLookupSub::SaveInternalData(aStream);
  if (fPairPosFormat1) SetInternalFlags(InternalFlags() | lookupsubflag::PairKeepFormat1);
}

void TGPOSPairLookupSub::Clear() {
  TAbstractGPOSLookupSub::Clear();
  fItems->Clear();
}

void TGPOSPairLookupSub::AssignQM14(const TAbstractFeatureSetObject* aSource) {
  TAbstractGPOSLookupSub::AssignQM14(aSource);
  const auto* source = dynamic_cast<const TGPOSPairLookupSub*>(aSource);
  if (!source) throw EFeatureSetException(QStringLiteral("Invalid class typecast"));
  SetPairPosFormat1(source->fPairPosFormat1);
  fItems->AssignQM14(*source->fItems);
}

void TGPOSPairLookupSub::SaveToUndoStreamMasters(TStream& aStream) {
  SaveMasterDeletionUndo(aStream, *fItems, [](TGPOSPair& aPair) { return aPair.ContainsMasterMarkedForDeletion(); });
}

void TGPOSPairLookupSub::LoadFromUndoStreamMasters(TStream& aStream) {
  const int32_t records = ReadCheckedCount(aStream, 21, "pair adjustment master undo record");
  for (int32_t r = 0; r < records; ++r) {
    // The first byte tells whether the rule has to be created again at its index or is still in
    // the list and only takes back its stored contents.
    const bool recreate = ReadUInt8(aStream) != 0;
    const int32_t index = ReadInt32(aStream);
    TGPOSPair* pair;
    if (recreate) {
      if (index < 0 || index > fItems->Count())
        throw Exception(QStringLiteral("Undo/Redo stream error: Pair index out of bounds (%1)").arg(index));
      pair = new TGPOSPair(fFeatureSet, nullptr, nullptr);
      // The rule joins the list before it is read, so the list already owns it should the load
      // throw.
      fItems->Insert(index, pair);
    } else {
      pair = fItems->Items(index);
    }
    pair->LoadFromProjectStreamQM13(aStream, 12);
  }
}

void TGPOSPairLookupSub::LoadFromFontStream(TStream& aStream) {
  const int64_t start = aStream.Position();
  const uint16_t format = ReadUInt16BE(aStream);
  // Any format other than 1 and 2 leaves the rule list as it was, without an error.
  if (format == 1)
    LoadFormat1(aStream, start);
  else if (format == 2)
    LoadFormat2(aStream, start);
}

void TGPOSPairLookupSub::LoadFormat1(TStream& aStream, int64_t aStart) {
  const uint16_t coverageOffset = ReadUInt16BE(aStream);
  const uint16_t vf1 = ReadUInt16BE(aStream);
  const uint16_t vf2 = ReadUInt16BE(aStream);
  const uint16_t pairSetCount = ReadUInt16BE(aStream);
  // The offset array is read before the coverage, because it directly follows the header fields
  // while loading the coverage moves the stream elsewhere.
  const std::vector<uint16_t> offsets = gsubread::Words(aStream, pairSetCount, "PairPos PairSet offsets");
  TOpenTypeCoverageTable coverage;
  gsubread::CoverageAt(aStream, aStart, coverageOffset, coverage);
  // The i-th covered glyph owns the i-th pair set, so the two counts have to agree before they are
  // used as parallel arrays.
  if (coverage.Count() != pairSetCount)
    RaiseError(QStringLiteral("Expecting coverage table to be the same size as number of kerning pairs"));
  TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  const TValueFormats f1 = WordToValueFormats(vf1), f2 = WordToValueFormats(vf2);
  // A record is the two-byte id of the second glyph followed by both value records. The size lets
  // the budget check refuse a count that the stream cannot hold before any rule is created.
  const int64_t recordSize = 2 + ValueRecordSize(vf1) + ValueRecordSize(vf2);
  for (int32_t i = 0; i < pairSetCount; ++i) {
    TGlyphClass* first = classes.ForceByGlyphId(coverage[i]);
    const int64_t pairSet = aStart + offsets[size_t(i)];
    aStream.SetPosition(pairSet);
    const uint16_t count = ReadUInt16BE(aStream);
    TLayoutReadBudget::RequireRecords(aStream, count, recordSize, "PairPos PairValueRecords");
    TLayoutReadBudget::ChargeObjects(count, "PairPos PairSet", pairSet);
    for (uint16_t k = 0; k < count; ++k) {
      TGlyphClass* second = classes.ForceByGlyphId(ReadUInt16BE(aStream));
      auto pair = std::make_unique<TGPOSPair>(fFeatureSet, first, second);
      // Device offsets in a format 1 record count from the start of its pair set, so that position
      // is passed here. Format 2 passes the start of the subtable instead.
      pair->LayersFirst().ReadValueRecord(aStream, pairSet, f1);
      pair->LayersSecond().ReadValueRecord(aStream, pairSet, f2);
      fItems->Add(pair.release());
    }
  }
}

void TGPOSPairLookupSub::LoadFormat2(TStream& aStream, int64_t aStart) {
  const uint16_t coverageOffset = ReadUInt16BE(aStream);
  const uint16_t vf1 = ReadUInt16BE(aStream);
  const uint16_t vf2 = ReadUInt16BE(aStream);
  const uint16_t classDef1Offset = ReadUInt16BE(aStream);
  const uint16_t classDef2Offset = ReadUInt16BE(aStream);
  const uint16_t class1Count = ReadUInt16BE(aStream);
  const uint16_t class2Count = ReadUInt16BE(aStream);
  // The format 2 header is eight 16-bit words, so the class records begin 16 bytes after the start
  // of the subtable.
  const int64_t records = aStart + 16;
  TOpenTypeCoverageTable coverage;
  gsubread::CoverageAt(aStream, aStart, coverageOffset, coverage);
  TOTClassDef classDef1, classDef2;
  if (classDef1Offset != 0) {
    aStream.SetPosition(aStart + classDef1Offset);
    classDef1.LoadFromStream(aStream);
    // Trailing classes without glyphs do not appear in the ClassDef. Asking for the last class
    // number makes the later count comparison fit: with class1Count 5 and glyphs only up to class
    // 3, class 4 is still created.
    if (class1Count > 0) classDef1.ForceClass(class1Count - 1);
    // Class 0 is every covered glyph in no other class.
    std::unordered_set<uint16_t> classed;
    for (int32_t c = 1; c < classDef1.ClassCount(); ++c)
      for (uint16_t g : classDef1.GetClass(c).Items()) classed.insert(g);
    TGlyphIdList& zero = classDef1.GetClass(0);
    zero.Clear();
    for (uint16_t g : coverage.Items())
      if (!classed.count(g)) zero.Add(g);
  }
  // A ClassDef whose class count disagrees with the header ends the load without rules, because
  // rows could no longer be matched with classes.
  if (classDef1.ClassCount() != class1Count) return;
  if (classDef2Offset != 0) {
    aStream.SetPosition(aStart + classDef2Offset);
    classDef2.LoadFromStream(aStream);
    if (class2Count > 0) classDef2.ForceClass(class2Count - 1);
  }
  if (classDef2.ClassCount() != class2Count) return;
  const int64_t recordSize = ValueRecordSize(vf1) + ValueRecordSize(vf2);
  // Loading the coverage and the ClassDefs moved the stream, so it returns to the class records
  // before they are measured and read.
  aStream.SetPosition(records);
  TLayoutReadBudget::RequireRecords(aStream, int64_t(class1Count) * class2Count, recordSize, "PairPos Class1Records");
  // A record may make a rule; records without values are walked all the same.
  TLayoutReadBudget::ChargeObjects(int64_t(class1Count) * class2Count, "PairPos Class1Records", records);
  TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  auto classOf = [&](const TGlyphIdList& aIds) {
    TGlyphClass* c = nullptr;
    if (classes.ForceByGlyphIds(aIds.Items(), c)) classes.CreateUniqueAutoClassName(c, QStringLiteral("KernClass"));
    return c;
  };
  const TValueFormats f1 = WordToValueFormats(vf1), f2 = WordToValueFormats(vf2);
  TGPOSValueLayers l1(fFeatureSet), l2(fFeatureSet);
  // The class for a column is looked up only when the first cell with values needs it, and is then
  // reused for the rows below. Columns without values create no class.
  std::vector<TGlyphClass*> seconds(class2Count, nullptr);
  // Without device offsets, reading a record changes nothing but the two
  // value layers, and one of zeros reads as empty: such a cell (most of a
  // class matrix) is passed over unread.
  const bool plain = ((vf1 | vf2) & 0x00F0) == 0;
  // Room for two value records of eight 16-bit fields each, 32 bytes in all.
  char cell[32];
  for (int32_t i = 0; i < class1Count; ++i) {
    const TGlyphIdList& g1 = classDef1.GetClass(i);
    TGlyphClass* first = g1.Count() > 0 ? classOf(g1) : nullptr;
    for (int32_t j = 0; j < class2Count; ++j) {
      if (plain) {
        const int64_t at = aStream.Position();
        aStream.ReadBuffer(cell, recordSize);
        // The cell has been consumed at this point, so skipping it leaves the stream at the next
        // one. A cell with content is read a second time from its start by the layer code.
        if (!first || std::all_of(cell, cell + recordSize, [](char aByte) { return aByte == 0; })) continue;
        aStream.SetPosition(at);
      }
      // With device offsets each record is read even when the row has no first class, which keeps
      // the stream in step with the matrix.
      l1.ReadValueRecord(aStream, aStart, f1);
      l2.ReadValueRecord(aStream, aStart, f2);
      if (!first || (l1.AllEmpty() && l2.AllEmpty())) continue;
      // Second class 0 stands for every glyph in no other second class.
      TGlyphClass*& second = seconds[size_t(j)];
      if (!second) {
        if (j == 0)
          second = classes.Class0();
        else if (classDef2.GetClass(j).Count() > 0)
          second = classOf(classDef2.GetClass(j));
      }
      // A second class without glyphs gives no rule. The test is repeated for each cell of that
      // column, since the cached pointer stays null.
      if (!second) continue;
      auto pair = std::make_unique<TGPOSPair>(fFeatureSet, first, second);
      // l1 and l2 are reused for the next cell, so the rule takes its own copy of the values.
      pair->LayersFirst().Assign(l1);
      pair->LayersSecond().Assign(l2);
      fItems->Add(pair.release());
    }
  }
}

namespace {

// GetValueFormatsLeft and GetValueFormatsRight in one walk over the rules.
std::pair<uint16_t, uint16_t> ValueFormatsOf(const TGPOSPairLookupSub& aSub) {
  // Both writers and WrittenSizeBound take their formats from here, so the estimated record size
  // follows the same rule as the written one.
  uint16_t left = 0, right = 0;
  for (const TGPOSPair* pair : aSub.Items()) {
    left |= pair->GetValueFormatsFirst();
    right |= pair->GetValueFormatsSecond();
  }
  // Neither side has a value: the subtable's own rule for the left format.
  if (left == 0 && right == 0) left = aSub.GetValueFormatsLeft();
  return {left, right};
}

}  // namespace

void TGPOSPairLookupSub::SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) {
  TAbstractGPOSLookupSub::SaveToFontStream(aStream);
  // The choice is read from fSaveFormat, which must have been set by DetermineSaveFormat or
  // DetermineFormat before the write.
  if (fSaveFormat == TPairLookupSaveFormat::plsfClasses)
    SaveFormat2(aStream, aOptimizer);
  else
    SaveFormat1(aStream, aOptimizer);
}

void TGPOSPairLookupSub::SaveFormat1(TStream& aStream, TTableOptimizer* aOptimizer) {
  // Class rules are first broken into glyph pairs and then sorted. The coverage and the grouping
  // into pair sets below both expect rules with equal first glyphs to be neighbours.
  BreakAllItems();
  RemoveDuplicatePairs();
  const int64_t start = aStream.Position();
  const auto [vf1, vf2] = ValueFormatsOf(*this);
  TOpenTypeCoverageTable coverage;
  fItems->BuildCoverageTable(coverage);
  WriteUInt16BE(aStream, 1);
  // The coverage is stored before its offset is written, so the position passed on is that of the
  // offset word itself.
  WriteUInt16BE(aStream,
                uint16_t(aOptimizer->OptStoreCoverage(aStream, aStream.Position(), TOffsetFormat::ofuint16, coverage)));
  WriteUInt16BE(aStream, vf1);
  WriteUInt16BE(aStream, vf2);
  WriteChecked16(aStream, coverage.Count(), "PairSet count");
  // PairSets: one per first glyph, equal ones (all masters compared) shared.
  std::vector<std::pair<int32_t, int32_t>> sets;  // rule ranges
  // Each entry is a half-open range of rules with one first glyph: first glyphs 5, 5, 8 give the
  // ranges 0 to 2 and 2 to 3. The ranges follow the order of the coverage, as the format requires.
  for (int32_t i = 0; i < fItems->Count(); ++i) {
    if (sets.empty() ||
        Primary(fItems->Items(i)->ClassFirst()) != Primary(fItems->Items(sets.back().first)->ClassFirst()))
      sets.emplace_back(i, i);
    sets.back().second = i + 1;
  }
  const int64_t offsetsAt = aStream.Position();
  // Zeros hold the place of the offsets until the position of each pair set is known.
  for (size_t k = 0; k < sets.size(); ++k) WriteUInt16BE(aStream, 0);
  const int64_t savedSubOffset = aOptimizer->SubOffset();
  const bool devices = ((vf1 | vf2) & 0x00F0) != 0;
  // Bytes per record when there are no device words: two for the second glyph and two per value
  // field. XAdvance on the first side alone makes 2 + 2 * 1 = 4.
  const int64_t record =
      2 + 2 * int64_t(std::popcount(unsigned(vf1 & 0x000F)) + std::popcount(unsigned(vf2 & 0x000F)));
  // The sets' keys one after another; a set written before, by its key's
  // hash.
  std::vector<int32_t> keys;
  std::unordered_multimap<uint64_t, TPairSetKey> written;
  std::vector<int64_t> offsets;
  offsets.reserve(sets.size());
  for (auto [from, to] : sets) {
    const size_t keyStart = keys.size();
    for (int32_t i = from; i < to; ++i) {
      const TGPOSPair* pair = fItems->Items(i);
      keys.push_back(Primary(pair->ClassSecond()));
      AppendLayersKey(keys, pair->LayersFirst());
      AppendLayersKey(keys, pair->LayersSecond());
    }
    const TPairSetKey key{keyStart, keys.size() - keyStart, 0};
    const uint64_t hash = KeyHash(keys, key);
    const TPairSetKey* earlier = nullptr;
    for (auto [it, end] = written.equal_range(hash); it != end && !earlier; ++it)
      if (SameKey(keys, it->second, key)) earlier = &it->second;
    // An equal set is not written again; its offset is listed a second time. The key just appended
    // is cut off again, since the earlier one stays in the vector for later comparisons.
    if (earlier) {
      offsets.push_back(earlier->Offset);
      keys.resize(keyStart);
      continue;
    }
    const int64_t at = aStream.Position();
    offsets.push_back(at - start);
    written.emplace(hash, TPairSetKey{key.Start, key.Length, at - start});
    // Device offsets inside a pair set count from the start of that set, so the optimizer's sub
    // offset follows each set and is restored after the last one.
    aOptimizer->SetSubOffset(at);
    WriteChecked16(aStream, to - from, "PairValueRecord count");
    if (!devices) {
      // No device words: the set's records in one buffer.
      QByteArray records(qsizetype(int64_t(to - from) * record), Qt::Uninitialized);
      auto* out = reinterpret_cast<uint8_t*>(records.data());
      for (int32_t i = from; i < to; ++i) {
        const TGPOSPair* pair = fItems->Items(i);
        const uint16_t second = uint16_t(Primary(pair->ClassSecond()));
        *out++ = uint8_t(second >> 8);
        *out++ = uint8_t(second & 0xFF);
        PutValueFields(out, vf1, pair->LayersFirst());
        PutValueFields(out, vf2, pair->LayersSecond());
      }
      aStream.WriteBuffer(records.constData(), records.size());
      continue;
    }
    for (int32_t i = from; i < to; ++i) {
      const TGPOSPair* pair = fItems->Items(i);
      WriteUInt16BE(aStream, uint16_t(Primary(pair->ClassSecond())));
      WriteValueRecord(aStream, vf1, pair->LayersFirst(), aOptimizer);
      WriteValueRecord(aStream, vf2, pair->LayersSecond(), aOptimizer);
    }
  }
  aOptimizer->SetSubOffset(savedSubOffset);
  const int64_t end = aStream.Position();
  aStream.SetPosition(offsetsAt);
  // The offsets are filled in after all sets are written. One beyond 65535 throws here, so an
  // oversized subtable is not stored with wrapped offsets.
  for (int64_t offset : offsets) WriteChecked16(aStream, offset, "PairSet offset");
  aStream.SetPosition(end);
}

void TGPOSPairLookupSub::SaveFormat2(TStream& aStream, TTableOptimizer* aOptimizer) {
  TGlyphClassReferenceList l1(fFeatureSet), l2(fFeatureSet);
  fItems->CollectClasses(l1, l2);
  // Class0 is left out of the first classes, since the coverage names the first glyphs outright.
  // It stays in the second classes as column 0, standing for glyphs of no other second class.
  std::vector<TGlyphClass*> firsts(l1.List().begin() + 1, l1.List().end());
  SortFirstClasses(firsts);
  const std::vector<TGlyphClass*>& seconds = l2.List();
  TOTClassDef classDef1, classDef2;
  classDef1.ClearFull();
  // Class numbers come from the order of adding. The largest first class is added first and
  // becomes class 0, while the second classes start at entry 1 because column 0 belongs to class0.
  for (const TGlyphClass* c : firsts) classDef1.AddFromGlyphClass(c);
  for (size_t j = 1; j < seconds.size(); ++j) classDef2.AddFromGlyphClass(seconds[j]);
  TOpenTypeCoverageTable coverage;
  {
    std::vector<uint16_t> glyphs;
    for (const TGlyphClass* c : firsts)
      for (const TGlyphCore* g : c->Glyphs()) glyphs.push_back(uint16_t(g->GlyphIndex()));
    // A coverage table has to list its glyphs in rising order without repeats, and the classes are
    // neither sorted among each other nor certain to differ in glyphs.
    std::sort(glyphs.begin(), glyphs.end());
    glyphs.erase(std::unique(glyphs.begin(), glyphs.end()), glyphs.end());
    for (uint16_t g : glyphs) coverage.Add(g);
  }
  const auto [vf1, vf2] = ValueFormatsOf(*this);
  const int64_t start = aStream.Position();
  WriteUInt16BE(aStream, 2);
  // The offset words of the coverage and the two ClassDefs stand at bytes 2, 8 and 10 of the
  // subtable, and these places are passed along with the tables. Adding or moving a header field
  // would mean changing them too.
  WriteUInt16BE(aStream, uint16_t(aOptimizer->OptStoreCoverage(aStream, start + 2, TOffsetFormat::ofuint16, coverage)));
  WriteUInt16BE(aStream, vf1);
  WriteUInt16BE(aStream, vf2);
  WriteUInt16BE(aStream,
                uint16_t(aOptimizer->OptStoreClassDefinition(aStream, start + 8, TOffsetFormat::ofuint16, classDef1)));
  WriteUInt16BE(aStream,
                uint16_t(aOptimizer->OptStoreClassDefinition(aStream, start + 10, TOffsetFormat::ofuint16, classDef2)));
  WriteChecked16(aStream, int64_t(firsts.size()), "class1Count");
  WriteChecked16(aStream, int64_t(seconds.size()), "class2Count");
  // The first rule of each class pair writes it.
  std::unordered_map<const TGlyphClass*, size_t> secondIndex;
  for (size_t j = 0; j < seconds.size(); ++j) secondIndex.emplace(seconds[j], j);
  // Each first class gets a full row, with null for pairs that have no rule. The rows skip the
  // same incomplete rules as CollectClasses, so looking up a row or a column index below finds an
  // entry.
  std::unordered_map<const TGlyphClass*, std::vector<const TGPOSPair*>> rows;
  for (const TGPOSPair* pair : *fItems) {
    if (!pair->ClassFirst() || !pair->ClassSecond()) continue;
    std::vector<const TGPOSPair*>& row = rows[pair->ClassFirst()];
    if (row.empty()) row.assign(seconds.size(), nullptr);
    const TGPOSPair*& cell = row[secondIndex.at(pair->ClassSecond())];
    if (!cell) cell = pair;
  }
  if (((vf1 | vf2) & 0x00F0) == 0) {
    // No device words: the whole matrix in one buffer, empty cells zero.
    const int64_t words1 = std::popcount(unsigned(vf1 & 0x000F));
    const int64_t cell = 2 * (words1 + std::popcount(unsigned(vf2 & 0x000F)));
    // One cell of fixed width for each pair of classes: 3 first and 4 second classes with XAdvance
    // only take 3 * 4 * 2 = 24 bytes. Cells without a rule are stepped over and keep their zeros.
    QByteArray matrix(qsizetype(int64_t(firsts.size()) * int64_t(seconds.size()) * cell), '\0');
    auto* out = reinterpret_cast<uint8_t*>(matrix.data());
    for (const TGlyphClass* first : firsts)
      for (const TGPOSPair* pair : rows.at(first)) {
        if (!pair) {
          out += cell;
          continue;
        }
        PutValueFields(out, vf1, pair->LayersFirst());
        PutValueFields(out, vf2, pair->LayersSecond());
      }
    aStream.WriteBuffer(matrix.constData(), matrix.size());
    return;
  }
  for (const TGlyphClass* first : firsts) {
    const std::vector<const TGPOSPair*>& row = rows.at(first);
    for (const TGPOSPair* pair : row) {
      if (pair) {
        WriteValueRecord(aStream, vf1, pair->LayersFirst(), aOptimizer);
        WriteValueRecord(aStream, vf2, pair->LayersSecond(), aOptimizer);
      } else {
        // A missing pair still takes the full width of both records, because a reader finds a cell
        // by multiplying its row and column.
        WriteEmptyValueRecord(aStream, vf1);
        WriteEmptyValueRecord(aStream, vf2);
      }
    }
  }
}

void TGPOSPairLookupSub::DeleteVarLayers() {
  for (TGPOSPair* pair : *fItems) {
    pair->LayersFirst().DeleteVarLayers();
    pair->LayersSecond().DeleteVarLayers();
  }
}

void TGPOSPairLookupSub::ForceDefault(TFontMaster* aMaster) {
  for (TGPOSPair* pair : *fItems) {
    pair->LayersFirst().ForceDefault(aMaster);
    pair->LayersSecond().ForceDefault(aMaster);
  }
}

void TGPOSPairLookupSub::ForceIntersections() {
  for (TGPOSPair* pair : *fItems) {
    pair->LayersFirst().ForceIntersections();
    pair->LayersSecond().ForceIntersections();
  }
}

void TGPOSPairLookupSub::Reinterpolate(TFontMaster* aMaster) {
  for (TGPOSPair* pair : *fItems) {
    pair->LayersFirst().Reinterpolate(aMaster);
    pair->LayersSecond().Reinterpolate(aMaster);
  }
}

void TGPOSPairLookupSub::DeleteMaster(TFontMaster* aMaster) {
  // Runs from the end, as rules may be deleted on the way.
  for (int32_t i = fItems->Count() - 1; i >= 0; --i) {
    TGPOSPair* pair = fItems->Items(i);
    pair->LayersFirst().DeleteMaster(aMaster);
    pair->LayersSecond().DeleteMaster(aMaster);
    if (pair->LayersFirst().Count() == 0 || pair->LayersSecond().Count() == 0) fItems->Delete(i);
  }
}

void TGPOSPairLookupSub::ClearValues() {
  for (TGPOSPair* pair : *fItems) {
    pair->LayersFirst().ClearValues();
    pair->LayersSecond().ClearValues();
  }
}

void TGPOSPairLookupSub::BreakClass(TGlyphClass* aClass) {
  TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  // The replacing rules are appended behind the current list, and the loop moves towards the
  // front, so it does not visit them.
  for (int32_t i = fItems->Count() - 1; i >= 0; --i) {
    TGPOSPair* rule = fItems->Items(i);
    if (rule->ClassFirst() != aClass && rule->ClassSecond() != aClass) continue;
    // Extract takes the rule out of the list without deleting it. Its classes and values are read
    // until the last glyph pair has been built, then it is freed.
    std::unique_ptr<TGPOSPair> old(fItems->Extract(i));
    const TGlyphClass* first = old->ClassFirst();
    const TGlyphClass* second = old->ClassSecond();
    // A class of 2 glyphs against one of 3 becomes 6 rules, each with its own copy of both value
    // layers.
    for (int32_t a = first->GlyphCount() - 1; a >= 0; --a)
      for (int32_t b = second->GlyphCount() - 1; b >= 0; --b) {
        auto pair = std::make_unique<TGPOSPair>(fFeatureSet, classes.ForceByGlyph(first->Glyph(a)),
                                                classes.ForceByGlyph(second->Glyph(b)));
        pair->LayersFirst().Assign(old->LayersFirst());
        pair->LayersSecond().Assign(old->LayersSecond());
        fItems->Add(pair.release());
      }
  }
}

void TGPOSPairLookupSub::BreakAllItems() {
  TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  bool any = false;
  // When each rule already pairs two single classes the list is left alone, which makes repeated
  // calls on the way to a save cheap.
  for (const TGPOSPair* rule : *fItems)
    if (!rule->ClassFirst() || !rule->ClassSecond() || !rule->ClassFirst()->IsSingleClass() ||
        !rule->ClassSecond()->IsSingleClass()) {
      any = true;
      break;
    }
  if (!any) return;
  // The new list is filled in the order of the old one, so the glyph pairs of an earlier rule
  // stand before those of a later rule and win when duplicates are marked. Single rules move over
  // as the same objects.
  std::vector<TGPOSPair*> broken;
  broken.reserve(size_t(fItems->Count()));
  std::vector<TGPOSPair*> freed;
  for (TGPOSPair* rule : *fItems) {
    const TGlyphClass* first = rule->ClassFirst();
    const TGlyphClass* second = rule->ClassSecond();
    if (first && second && first->IsSingleClass() && second->IsSingleClass()) {
      broken.push_back(rule);
      continue;
    }
    freed.push_back(rule);
    // A rule that lacks a class has no glyph pairs to leave behind and drops out of the list.
    if (!first || !second) continue;
    for (const TGlyphCore* g1 : first->Glyphs())
      for (const TGlyphCore* g2 : second->Glyphs()) {
        auto pair = std::make_unique<TGPOSPair>(fFeatureSet, classes.ForceByGlyph(const_cast<TGlyphCore*>(g1)),
                                                classes.ForceByGlyph(const_cast<TGlyphCore*>(g2)));
        pair->LayersFirst().Assign(rule->LayersFirst());
        pair->LayersSecond().Assign(rule->LayersSecond());
        broken.push_back(pair.release());
      }
  }
  // The list switches to the new rules before the replaced ones are deleted. TakeOver itself
  // deletes nothing, so this loop is where the old class rules are released.
  fItems->TakeOver(broken);
  for (TGPOSPair* rule : freed) delete rule;
}

int32_t TGPOSPairLookupSub::GetFullItemCount() const {
  // Counts the glyph pairs that the rules stand for: a rule of 10 by 20 glyphs counts 200. The sum
  // is kept in 64 bits and capped at INT32_MAX, so large classes do not overflow the result.
  int64_t count = 0;
  for (const TGPOSPair* pair : *fItems)
    if (pair->ClassFirst() && pair->ClassSecond())
      count += int64_t(pair->ClassFirst()->GlyphCount()) * pair->ClassSecond()->GlyphCount();
  return int32_t(std::min<int64_t>(count, INT32_MAX));
}

uint64_t TGPOSPairLookupSub::ContentHash() const {
  // The classes only: values are left to Matches.
  return RuleListContentHash(*fItems, [](uint64_t aHash, const TGPOSPair* aPair) {
    // A missing class is mixed in as 0, so it still takes its place in the sequence of first and
    // second classes.
    for (const TGlyphClass* c : {aPair->ClassFirst(), aPair->ClassSecond()})
      aHash = MixContentHash(aHash, c ? GlyphListContentKey(c->Glyphs()) : 0);
    return aHash;
  });
}

bool TGPOSPairLookupSub::Matches(const TAbstractFeatureSetLookupSub* aSubTable) const {
  const TGPOSPairLookupSub* other = MatchCandidate(this, aSubTable);
  return other && RuleListsMatch(*fItems, *other->fItems);
}

bool TGPOSPairLookupSub::GetInputClass(int32_t aIndex, TGlyphClass* aClass) {
  // Index -1 asks for the glyphs of the first classes and 0 for those of the second. Any other
  // position does not exist in a pair rule and returns false.
  if (aIndex != -1 && aIndex != 0) return false;
  for (const TGPOSPair* pair : *fItems)
    if (const TGlyphClass* c = aIndex == -1 ? pair->ClassFirst() : pair->ClassSecond())
      for (TGlyphCore* g : c->Glyphs()) aClass->AddUniqueByGlyph(g);
  return true;
}

void TGPOSPairLookupSub::RemoveClass(TGlyphClass* aClass) {
  for (int32_t i = fItems->Count() - 1; i >= 0; --i)
    if (fItems->Items(i)->ClassFirst() == aClass || fItems->Items(i)->ClassSecond() == aClass) fItems->Delete(i);
}

void TGPOSPairLookupSub::DetermineFormat() {
  // Looks only at whether a rule uses a class. Unlike DetermineSaveFormat it does not test for
  // overlapping classes and does not break any.
  fSaveFormat = TPairLookupSaveFormat::plsfSingle;
  if (fPairPosFormat1) return;
  for (const TGPOSPair* pair : *fItems)
    if ((pair->ClassFirst() && !pair->ClassFirst()->IsSingleClass()) ||
        (pair->ClassSecond() && !pair->ClassSecond()->IsSingleClass())) {
      fSaveFormat = TPairLookupSaveFormat::plsfClasses;
      return;
    }
}

namespace {

// Distinct classes in rule order, without class0.
void DistinctClasses(const TGPOSPairList& aItems, std::vector<TGlyphClass*>& aFirst, std::vector<TGlyphClass*>& aSecond,
                     bool& aAllSingle) {
  const TGlyphClass* class0 = aItems.FeatureSet()->GlyphClasses().Class0();
  TClassSet first, second;
  aAllSingle = true;
  // Rules mostly come by their first class: a class just seen is not looked up.
  const TGlyphClass* lastFirst = nullptr;
  const TGlyphClass* lastSecond = nullptr;
  // Both lists keep the order in which the classes first appear, and FindOverlap relies on their
  // positions to choose which pair to report.
  for (const TGPOSPair* pair : aItems) {
    for (TGlyphClass* c : {pair->ClassFirst(), pair->ClassSecond()})
      if (c && c->GlyphCount() > 1) aAllSingle = false;
    if (pair->ClassFirst() != lastFirst && pair->ClassFirst() && pair->ClassFirst() != class0 &&
        first.Insert(pair->ClassFirst()))
      aFirst.push_back(pair->ClassFirst());
    if (pair->ClassSecond() != lastSecond && pair->ClassSecond() && pair->ClassSecond() != class0 &&
        second.Insert(pair->ClassSecond()))
      aSecond.push_back(pair->ClassSecond());
    lastFirst = pair->ClassFirst();
    lastSecond = pair->ClassSecond();
  }
}

// The first two classes that share a glyph; false when none do.
bool FindOverlap(const std::vector<TGlyphClass*>& aClasses, TGlyphClass*& aA, TGlyphClass*& aB) {
  // The first class of each glyph, kept by the glyph's index; a glyph whose
  // index another glyph took already is kept in a map.
  struct TOwner {
    const TGlyphCore* Glyph = nullptr;
    size_t Class = 0;
  };
  std::vector<TOwner> byIndex;
  std::unordered_map<const TGlyphCore*, size_t> others;
  // The pair (i, j) with the smallest i, then j, is the one asked for.
  size_t bestI = SIZE_MAX, bestJ = SIZE_MAX;
  // Each glyph remembers the first class that holds it, so one pass finds the overlaps. For
  // classes {1,2}, {3}, {2,3} glyph 2 gives the pair (0,2) and glyph 3 gives (1,2); the first is
  // kept for its smaller i.
  for (size_t j = 0; j < aClasses.size(); ++j)
    for (const TGlyphCore* g : aClasses[j]->Glyphs()) {
      const size_t* owner = nullptr;
      const int32_t at = g->GlyphIndex();
      if (at >= 0 && at <= 0xFFFF) {
        // The vector grows only as far as the highest glyph index met, which the range test above
        // limits to 65535.
        if (size_t(at) >= byIndex.size()) byIndex.resize(size_t(at) + 1);
        TOwner& slot = byIndex[size_t(at)];
        if (!slot.Glyph) {
          slot = {g, j};
          continue;
        }
        if (slot.Glyph == g) owner = &slot.Class;
      }
      // Reached by a glyph whose index is out of range or whose slot belongs to a different glyph.
      // Such glyphs are told apart by address.
      if (!owner) {
        const auto [it, fresh] = others.emplace(g, j);
        if (fresh) continue;
        owner = &it->second;
      }
      const size_t i = *owner;
      // The same glyph listed twice within one class is not an overlap between classes.
      if (i == j) continue;
      if (i < bestI || (i == bestI && j < bestJ)) {
        bestI = i;
        bestJ = j;
      }
    }
  if (bestI == SIZE_MAX) return false;
  aA = aClasses[bestI];
  aB = aClasses[bestJ];
  return true;
}

}  // namespace

void TGPOSPairLookupSub::DetermineSaveFormat() {
  if (fPairPosFormat1) {
    fSaveFormat = TPairLookupSaveFormat::plsfSingle;
    return;
  }
  fSaveFormat = TPairLookupSaveFormat::plsfClasses;
  // The class format is only kept if at least one rule has a class of several glyphs and no two
  // classes of a side share a glyph.
  std::vector<TGlyphClass*> firsts, seconds;
  bool allSingle = true;
  DistinctClasses(*fItems, firsts, seconds, allSingle);
  if (allSingle) {
    fSaveFormat = TPairLookupSaveFormat::plsfSingle;
    return;
  }
  TGlyphClass* a = nullptr;
  TGlyphClass* b = nullptr;
  // A ClassDef gives a glyph exactly one class. If glyph A stands in two first classes, one matrix
  // cannot hold both memberships, so the rules are written as glyph pairs instead.
  if (FindOverlap(firsts, a, b) || FindOverlap(seconds, a, b)) {
    BreakReferencedClasses();
    fSaveFormat = TPairLookupSaveFormat::plsfSingle;
  }
}

TOverlappingClasses TGPOSPairLookupSub::OverlappingClasses() const {
  TOverlappingClasses result;
  std::vector<TGlyphClass*> firsts, seconds;
  bool allSingle = true;
  DistinctClasses(*fItems, firsts, seconds, allSingle);
  TGlyphClass* a = nullptr;
  TGlyphClass* b = nullptr;
  // Reports one overlap at most, and the first classes are examined before the second ones. The
  // pointers a and b are set only when FindOverlap returns true.
  if (FindOverlap(firsts, a, b)) {
    result.IsOverlapping = true;
    result.Info = QStringLiteral("First Classes %1 and %2 overlap").arg(a->GetDisplayName(), b->GetDisplayName());
  } else if (FindOverlap(seconds, a, b)) {
    result.IsOverlapping = true;
    result.Info = QStringLiteral("Second Classes %1 and %2 overlap").arg(a->GetDisplayName(), b->GetDisplayName());
  }
  return result;
}

uint16_t TGPOSPairLookupSub::GetValueFormatsLeft() const {
  const uint16_t f = fItems->GetValueFormatsLeft();
  // With no values on either side the format would be 0. A subtable that is not the last of
  // several then reports 0x0004, the XAdvance bit, so its records hold a zero advance; a lone or
  // last subtable keeps 0.
  if (f == 0 && fItems->GetValueFormatsRight() == 0 && Parent()) {
    const TFeatureSetLookupSubList& subs = Parent()->SubTables();
    if (subs.Count() > 1 && subs.IndexOf(this) != subs.Count() - 1) return 0x0004;
  }
  return f;
}

bool TGPOSPairLookupSub::PairExists(const TGlyphClass* aFirst, const TGlyphClass* aSecond) const {
  TGPOSPair* pair;
  return fItems->FindPair(aFirst, aSecond, pair);
}

TGPOSPair* TGPOSPairLookupSub::FindPairByNames(const QString& aFirst, const QString& aSecond) const {
  for (TGPOSPair* pair : *fItems)
    if (pair->ClassFirst() && pair->ClassSecond() && pair->ClassFirst()->Name() == aFirst &&
        pair->ClassSecond()->Name() == aSecond)
      return pair;
  return nullptr;
}

void TGPOSPairLookupSub::BuildExplorer(TObjectEx* aGroup, TGlyphCore* aGlyph, TGlyphClass* aGlyphClass) {
  auto* group = dynamic_cast<TOTLFExplorerGroup*>(aGroup);
  if (!group) return;
  auto holds = [aGlyph](const TGlyphClass* aClass) { return aClass && aClass->HoldsGlyph(aGlyph); };
  for (TGPOSPair* rule : *fItems) {
    if (aGlyph && (holds(rule->ClassFirst()) || holds(rule->ClassSecond())))
      group->Items().Add(std::make_unique<TOTLFExplorerGPOSPair>(group, rule));
    if (aGlyphClass && (rule->ClassFirst() == aGlyphClass || rule->ClassSecond() == aGlyphClass))
      group->Items().Add(std::make_unique<TOTLFExplorerGPOSPair>(group, rule));
  }
}

void TGPOSPairLookupSub::SortPairs() {
  // The renumbering has to come before the sort, so that the only -1 marks left afterwards are
  // those for duplicates found by this sort.
  fItems->RebuildItemIndexes();
  fItems->SortByGlyphIndex();
}

void TGPOSPairLookupSub::RemoveDuplicatePairs() {
  SortPairs();
  DeleteMarkedItems();
}

void TGPOSPairLookupSub::PrepareForFontSave() {
  // A glyph subtable's class pairs stand for their glyph pairs, the first
  // rule of a pair winning: sorted whole, by their classes' first glyphs,
  // a later rule would move ahead of an earlier one, and two pairs that
  // share those glyphs would pass for one.
  if (fPairPosFormat1) BreakAllItems();
  RemoveDuplicatePairs();
}

int64_t TGPOSPairLookupSub::WrittenSize() { return WrittenSubTableSize(*this); }

void TGPOSPairLookupSub::PrepareForSave() {
  // Glyph pairs are broken out and cleaned up first, since the size depends on the final rules.
  // The loop then halves the class lists until this subtable fits. Parts split off become
  // subtables of their own, and AutoSplit throws when a split would not reduce the rules, which
  // keeps the loop finite.
  if (fSaveFormat != TPairLookupSaveFormat::plsfClasses) {
    BreakAllItems();
    RemoveDuplicatePairs();
  }
  // The bound spares the full write of every subtable well within the limit.
  while (fItems->Count() > 0 && WrittenSizeBound() > kMaxSubTableSize && WrittenSize() > kMaxSubTableSize)
    AutoSplit();
}

namespace {

// Counts the low eight format bits, four values and four device offsets, each one word in the
// record. Format 0x0044 gives 2.
int ValueRecordWords(uint16_t aValueFormat) { return std::popcount(unsigned(aValueFormat & 0x00FF)); }

// The glyph span a ClassDef of these classes takes in its list format: the
// most it is written in; 4 (no ranges) without glyphs, -1 when the list
// format cannot hold them.
int64_t ClassDefSizeBound(const std::vector<const TGlyphClass*>& aClasses) {
  int32_t first = 65536, last = -1;
  for (const TGlyphClass* c : aClasses)
    for (const TGlyphCore* glyph : c->Glyphs()) {
      const int32_t id = glyph->GlyphIndex();
      if (id < 0 || id > 0xFFFF) return -1;
      first = std::min(first, id);
      last = std::max(last, id);
    }
  if (last < 0) return 4;
  // The list format holds one class word for each glyph id from first to last, used or not, behind
  // a six-byte header. Glyphs 10 to 14 span 5 ids and take 6 + 2 * 5 = 16 bytes.
  const int64_t span = int64_t(last) - first + 1;
  return span > 0xFFFF || aClasses.size() > 0xFFFF ? -1 : 6 + 2 * span;
}

}  // namespace

int64_t TGPOSPairLookupSub::WrittenSizeBound() const {
  // INT64_MAX means that no bound can be given. PrepareForSave then falls back to measuring a full
  // write, so returning it costs time but does not change the result.
  const auto [vf1, vf2] = ValueFormatsOf(*this);
  // Device words of a variable font store VariationIndex tables.
  if (((vf1 | vf2) & 0x00F0) != 0)
    for (const TGPOSPair* pair : *fItems)
      for (const TGPOSValueLayers* layers : {&pair->LayersFirst(), &pair->LayersSecond()}) {
        const TOpenTypeFeatureSet* set = layers->FeatureSet();
        if (set && set->IsVariable() && set->ItemVariationStore()) return INT64_MAX;
      }
  const int64_t record = 2 * int64_t(ValueRecordWords(vf1) + ValueRecordWords(vf2));
  if (fSaveFormat != TPairLookupSaveFormat::plsfClasses) {
    // Glyph pairs: a pair set per first glyph, none shared, every rule a
    // record (duplicates too); the coverage lists each first glyph.
    std::vector<int32_t> firsts;
    firsts.reserve(size_t(fItems->Count()));
    for (const TGPOSPair* pair : *fItems) {
      const TGlyphClass* first = pair->ClassFirst();
      const TGlyphClass* second = pair->ClassSecond();
      // The write would break class rules into glyph rules first.
      if (!first || !second || !first->IsSingleClass() || !second->IsSingleClass() || first->GlyphCount() != 1 ||
          second->GlyphCount() != 1)
        return INT64_MAX;
      firsts.push_back(first->PrimaryGlyphIndex());
    }
    std::sort(firsts.begin(), firsts.end());
    const int64_t sets = std::unique(firsts.begin(), firsts.end()) - firsts.begin();
    // A count that does not fit 16 bits could not be written, so no bound is given for it.
    if (sets > 0xFFFF || fItems->Count() > 0xFFFF) return INT64_MAX;
    // The terms are header, coverage, an offset and a count per pair set, and the records. For 2
    // first glyphs, 5 rules and XAdvance only, this is 10 + 8 + 8 + 5 * 4 = 46 bytes.
    return 10 + (4 + 2 * sets) + 4 * sets + int64_t(fItems->Count()) * (2 + record);
  }
  // Class pairs: every cell of the class matrix, the coverage of every
  // first glyph, each ClassDef in its list format (the first one holding
  // the class that becomes class 0 too).
  std::vector<const TGlyphClass*> firsts, seconds;
  TClassSet firstSeen, secondSeen;
  const TGlyphClass* class0 = fFeatureSet->GlyphClasses().Class0();
  int64_t firstGlyphs = 0;
  for (const TGPOSPair* pair : *fItems) {
    if (!pair->ClassFirst() || !pair->ClassSecond()) continue;
    if (pair->ClassFirst() != class0 && firstSeen.Insert(pair->ClassFirst())) {
      firsts.push_back(pair->ClassFirst());
      firstGlyphs += pair->ClassFirst()->GlyphCount();
    }
    if (pair->ClassSecond() != class0 && secondSeen.Insert(pair->ClassSecond())) seconds.push_back(pair->ClassSecond());
  }
  const int64_t class1Count = int64_t(firsts.size());
  // Column 0 for class0 is always part of the matrix, hence the extra one; first classes have no
  // such extra row.
  const int64_t class2Count = int64_t(seconds.size()) + 1;
  if (class1Count > 0xFFFF || class2Count > 0xFFFF) return INT64_MAX;
  const int64_t classDef1 = ClassDefSizeBound(firsts);
  const int64_t classDef2 = ClassDefSizeBound(seconds);
  if (classDef1 < 0 || classDef2 < 0) return INT64_MAX;
  // The terms are the 16-byte header, the matrix, the coverage and both ClassDefs. A glyph found
  // in two first classes is counted twice for the coverage, which can only make the bound larger.
  return 16 + class1Count * class2Count * record + (4 + 2 * firstGlyphs) + classDef1 + classDef2;
}

void TGPOSPairLookupSub::AutoSplit() {
  TFeatureSetLookupSubList& subs = Parent()->SubTables();
  const int32_t k = subs.IndexOf(this);
  TGlyphClassReferenceList l1(fFeatureSet), l2(fFeatureSet);
  fItems->CollectClasses(l1, l2);
  // Both class lists are cut at half their length. Of 5 first classes, entries 0 and 1 are low and
  // 2 to 4 are high.
  const int32_t h1 = l1.Count() / 2, h2 = l2.Count() / 2;
  std::unordered_map<const TGlyphClass*, int32_t> i1, i2;
  for (int32_t i = 0; i < l1.Count(); ++i) i1.emplace(l1[i], i);
  for (int32_t i = 0; i < l2.Count(); ++i) i2.emplace(l2[i], i);
  // Quadrants: this keeps (low, low); A (high, low), B (high, high), C (low, high).
  std::vector<TGPOSPair*> parts[4];
  for (TGPOSPair* pair : *fItems) {
    // A rule without a class stays (it writes nothing).
    const auto f = i1.find(pair->ClassFirst());
    const auto g = i2.find(pair->ClassSecond());
    const bool highFirst = f != i1.end() && f->second >= h1;
    const bool highSecond = g != i2.end() && g->second >= h2;
    parts[highFirst ? (highSecond ? 2 : 1) : (highSecond ? 3 : 0)].push_back(pair);
  }
  // If no rule is low on both sides, the rules with a high first and a low second class stay in
  // this subtable instead.
  if (parts[0].empty()) std::swap(parts[0], parts[1]);
  // A part as large as the whole list means the split achieved nothing, and trying again would
  // give the same result.
  for (const auto& part : parts)
    if (part.size() == size_t(fItems->Count()))
      throw EOTLFTableWriterException(
          QStringLiteral("Lookup %1: a pair adjustment subtable is too large and cannot be split further")
              .arg(Parent()->GetDisplayName()));
  // From here the parts own the rules. TakeOver drops the old list without deleting, and each rule
  // was put in exactly one part.
  fItems->TakeOver(parts[0]);
  int32_t at = k + 1;
  for (int part : {1, 2, 3}) {
    if (parts[part].empty()) continue;
    auto sub = std::make_unique<TGPOSPairLookupSub>(fFeatureSet, Parent());
    sub->SetName(NextAutoSplitName());
    // The save format was decided for the undivided subtable and is handed on, so the new
    // subtables are written the same way.
    sub->fSaveFormat = fSaveFormat;
    sub->SetPairPosFormat1(fPairPosFormat1);
    sub->fItems->TakeOver(parts[part]);
    // The new subtables go directly behind this one in the order of the parts. Ownership is
    // released only after the insert has succeeded.
    subs.Insert(at++, sub.get());
    sub.release();
  }
}

void TGPOSPairLookup::PrepareForFontSave() {
  // The formats must be known before the inherited preparation runs, because the later steps of
  // the save branch on them.
  DetermineSaveFormats();
  TAbstractGPOSLookup::PrepareForFontSave();
}

void TGPOSPairLookup::Optimize() {
  // The cast is unchecked, so each subtable of this lookup has to be a TGPOSPairLookupSub.
  for (TAbstractFeatureSetLookupSub* sub : SubTables())
    static_cast<TGPOSPairLookupSub*>(sub)->Items().RemoveInvalidItems();
}

void TGPOSPairLookup::DetermineSaveFormats() {
  for (TAbstractFeatureSetLookupSub* sub : SubTables()) static_cast<TGPOSPairLookupSub*>(sub)->DetermineSaveFormat();
}

namespace {

// This font's class for a side of another font's rule: a lone glyph by its
// name, a class by its name, made of the glyphs of the same names when the
// set lacks it. nullptr when a glyph is missing (a class made so far stays).
TGlyphClass* ImportedClass(TOpenTypeFeatureSet* aSet, const TGlyphClass* aSource) {
  TGlyphClassList& classes = aSet->GlyphClasses();
  if (aSource->IsSingleClass()) {
    TGlyphCore* glyph = nullptr;
    TGlyphClass* own = nullptr;
    if (!aSource->TryGetPrimaryGlyph(glyph) || !classes.ForceByGlyphName(glyph->Name(), own) || !own ||
        own->GlyphCount() == 0)
      return nullptr;
    return own;
  }
  // A class that already carries the name is used as it stands; its glyphs are not compared with
  // those of the source class.
  if (TGlyphClass* own = classes.GetClassByName(aSource->Name())) return own;
  TGlyphClass* own = classes.ForceByName(aSource->Name());
  TFontCore* font = aSet->FontContainer();
  bool complete = true;
  for (const TGlyphCore* g : aSource->Glyphs()) {
    TGlyphCore* glyph = nullptr;
    if (font && font->GlyphByName(g->Name(), glyph) && glyph)
      own->AddUniqueByGlyph(glyph);
    else
      complete = false;
  }
  return complete ? own : nullptr;
}

// The source master's own value, or one interpolated where the side holds
// none for it.
void ImportValue(TGPOSValueLayers& aInto, TFontMaster* aDstMaster, const TGPOSValueLayers& aFrom,
                 TFontMaster* aSrcMaster) {
  // A side without any layers adds none, so an empty side of the rule stays empty for this master.
  if (aFrom.Count() > 0)
    aInto.ForceMaster(aDstMaster)->Value().Assign(TAbstractGPOSLookupSub::ValueAtLayer(aFrom, aSrcMaster));
}

}  // namespace

void TGPOSPairLookup::ImportMaster(TFontMaster* aDstMaster, TAbstractFeatureSetLookup* aSrcLookup,
                                   TFontMaster* aSrcMaster) {
  if (SubTables().Count() == 0 || !aDstMaster || !aSrcLookup) return;
  TGPOSPairLookupSub* target = nullptr;
  for (int32_t s = 0; s < aSrcLookup->SubTables().Count(); ++s) {
    // A source subtable goes to the own one at the same position. When the source has more, the
    // last own subtable takes the rest: with 2 own and 4 source subtables, positions 2 and 3 both
    // go to own subtable 1.
    if (s < SubTables().Count()) target = static_cast<TGPOSPairLookupSub*>(SubTables().Items(s));
    const auto* source = dynamic_cast<const TGPOSPairLookupSub*>(aSrcLookup->SubTables().Items(s));
    if (!source) continue;
    for (const TGPOSPair* rule : source->Items()) {
      const TGlyphClass* sourceFirst = rule->ClassFirst();
      const TGlyphClass* sourceSecond = rule->ClassSecond();
      if (!sourceFirst || !sourceSecond) continue;
      // The search covers all subtables of this lookup, so a rule that exists elsewhere is updated
      // there and no second one is added to the target.
      TGPOSPair* found = FindPairByNames(sourceFirst->Name(), sourceSecond->Name());
      if (!found) {
        TGlyphClass* first = ImportedClass(FeatureSet(), sourceFirst);
        TGlyphClass* second = ImportedClass(FeatureSet(), sourceSecond);
        if (!first || !second) continue;
        first->SetName(sourceFirst->Name());
        second->SetName(sourceSecond->Name());
        found = new TGPOSPair(FeatureSet(), first, second);
        target->Items().Add(found);
        // A new rule gets a layer for each master of the font on both sides. Only the destination
        // master then receives the imported value.
        if (TFontMasters* masters = FeatureSet()->FontMasters())
          for (int32_t m = 0; m < masters->Count(); ++m) {
            found->LayersFirst().ForceMaster(masters->Items(m));
            found->LayersSecond().ForceMaster(masters->Items(m));
          }
      }
      ImportValue(found->LayersFirst(), aDstMaster, rule->LayersFirst(), aSrcMaster);
      ImportValue(found->LayersSecond(), aDstMaster, rule->LayersSecond(), aSrcMaster);
    }
  }
}

TGPOSPair* TGPOSPairLookup::FindPairByNames(const QString& aFirst, const QString& aSecond) const {
  for (TAbstractFeatureSetLookupSub* sub : SubTables())
    if (TGPOSPair* pair = static_cast<TGPOSPairLookupSub*>(sub)->FindPairByNames(aFirst, aSecond)) return pair;
  return nullptr;
}

struct TGPOSPairLookupSub::TApplyIndex {
  // The rules whose first class holds a glyph, in list order; glyphs with
  // the same rules share a row.
  struct TRow {
    // Null classes do not occur among these rules, because ApplyIndex skips incomplete ones; Find
    // relies on that.
    std::vector<TGPOSPair*> Rules;
    // Made on the row's first use: the first rule of the row per second
    // glyph, and the first rule whose second class is class0.
    bool Mapped = false;
    TGlyphKeyMap<TGPOSPair*> BySecond;
    TGPOSPair* Rest = nullptr;
  };

  // The layout edit serial at the time of building, which ApplyIndex compares to decide whether
  // the index still holds.
  uint64_t Serial = 0;
  bool Format1 = false;
  bool ClassMode = false;     // a rule pairs classes and the subtable may be written so
  bool SecondValues = false;  // GetValueFormatsRight() != 0
  // Maps a first glyph to its place in Rows. A glyph without an entry starts no pair in this
  // subtable.
  TGlyphKeyMap<int32_t> RowOf;
  std::vector<TRow> Rows;
  // The glyphs of every second class but class0: those class0 does not pair.
  TGlyphKeyMap<bool> Seconds;
  const TGlyphClass* Class0 = nullptr;

  TGPOSPair* Find(TRow& aRow, const TGlyphCore* aSecond) {
    // The map by second glyph is built when the row is first asked for, so rows whose glyphs do
    // not occur in the text cost nothing beyond their rule list.
    if (!aRow.Mapped) {
      for (TGPOSPair* rule : aRow.Rules) {
        if (rule->ClassSecond() == Class0) {
          if (!aRow.Rest) aRow.Rest = rule;
          continue;
        }
        for (const TGlyphCore* g : rule->ClassSecond()->Glyphs()) {
          // A glyph new to the map starts with a null rule, and only the first rule to reach it is
          // stored. An earlier rule therefore wins over a later one for the same pair.
          TGPOSPair*& first = aRow.BySecond[g];
          if (!first) first = rule;
        }
      }
      aRow.Mapped = true;
    }
    if (TGPOSPair* const* rule = aRow.BySecond.Find(aSecond)) return *rule;
    // A glyph in a second class pairs only through that class, whatever
    // the order of the rules.
    if (aRow.Rest && !Seconds.Find(aSecond)) return aRow.Rest;
    return nullptr;
  }
};

namespace {

struct TRuleListHash {
  // Hashes the rule addresses in order. Only equal lists in equal order may share a row, because
  // the order decides which rule wins.
  size_t operator()(const std::vector<TGPOSPair*>& aRules) const {
    size_t h = aRules.size();
    for (const TGPOSPair* rule : aRules) h = h * 1000003u ^ std::hash<const TGPOSPair*>()(rule);
    return h;
  }
};

}  // namespace

TGPOSPairLookupSub::TApplyIndex& TGPOSPairLookupSub::ApplyIndex() {
  const uint64_t serial = LayoutEditSerial(FeatureSet());
  // The index is reused as long as both the edit serial and the format flag are unchanged. It
  // holds plain pointers to rules, so an edit of the rule list that did not advance the serial
  // would leave it out of date.
  if (fApplyIndex && fApplyIndex->Serial == serial && fApplyIndex->Format1 == fPairPosFormat1) return *fApplyIndex;
  auto index = std::make_unique<TApplyIndex>();
  index->Serial = serial;
  index->Format1 = fPairPosFormat1;
  // Without class writing, class0 stands for no glyph.
  index->Class0 = fPairPosFormat1 || !fFeatureSet ? nullptr : fFeatureSet->GlyphClasses().Class0();
  std::unordered_map<const TGlyphCore*, std::vector<TGPOSPair*>> byFirst;
  std::vector<const TGlyphCore*> order;  // first glyphs as met, so rows come in rule order
  for (TGPOSPair* rule : *fItems) {
    if (rule->GetValueFormatsSecond() != 0) index->SecondValues = true;
    const TGlyphClass* first = rule->ClassFirst();
    const TGlyphClass* second = rule->ClassSecond();
    if (!first || !second) continue;
    // ClassMode records that a rule pairs real classes, in which case ApplyPair treats a covered
    // first glyph as settled even without a matching rule.
    if (!fPairPosFormat1 && (!first->IsSingleClass() || !second->IsSingleClass())) index->ClassMode = true;
    for (const TGlyphCore* g : first->Glyphs()) {
      auto [it, fresh] = byFirst.try_emplace(g);
      if (fresh) order.push_back(g);
      // A class may list a glyph twice; comparing with the last entry keeps the rule from being
      // added to the glyph's list again.
      if (it->second.empty() || it->second.back() != rule) it->second.push_back(rule);
    }
    if (second != index->Class0)
      for (const TGlyphCore* g : second->Glyphs()) index->Seconds[g] = true;
  }
  std::unordered_map<std::vector<TGPOSPair*>, int32_t, TRuleListHash> rowOfRules;
  for (const TGlyphCore* g : order) {
    std::vector<TGPOSPair*>& rules = byFirst[g];
    // Glyphs with the same rules share one row: two glyphs that both occur in rules 1, 4 and 7 get
    // the same number. The map keeps its own copy of the list as key, so the original can be moved
    // into the row.
    auto [it, fresh] = rowOfRules.try_emplace(rules, int32_t(index->Rows.size()));
    if (fresh) index->Rows.emplace_back().Rules = std::move(rules);
    index->RowOf[g] = it->second;
  }
  fApplyIndex = std::move(index);
  return *fApplyIndex;
}

bool TGPOSPairLookupSub::ApplyPair(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aNext, bool& aApplied) {
  // The return value says whether the pair is settled, aApplied whether a rule was found for it.
  // True with aApplied false means that this class subtable covers the first glyph but has nothing
  // to move.
  aApplied = false;
  TGlyphCore* first = aScriptSegment->Items(aIndex)->Glyph();
  TGlyphCore* second = aScriptSegment->Items(aNext)->Glyph();
  TApplyIndex& index = ApplyIndex();
  const int32_t* row = index.RowOf.Find(first);
  if (!row) return false;
  TApplyIndex::TRow& rules = index.Rows[size_t(*row)];
  if (TGPOSPair* rule = index.Find(rules, second)) {
    aScriptSegment->StorePair(aIndex, aNext, rule, first, second, ValueAtSegment(rule->LayersFirst(), aScriptSegment),
                              ValueAtSegment(rule->LayersSecond(), aScriptSegment), index.SecondValues);
    aApplied = true;
    return true;
  }
  // A subtable of glyph pairs settles only the pairs it lists, so false leaves this one open.
  if (!index.ClassMode) return false;
  // A class subtable covers the first glyph for every second glyph: the
  // pair is settled here, with nothing to move.
  // Deferred: this line is written for most pairs of a text.
  if (TOTLFDebugData* data = aScriptSegment->DebugData())
    data->StoreDeferredInfo<TClassMatchLine>(rules.Rules.back()->ClassFirst(), aIndex, first);
  return true;
}

bool TGPOSPairLookupSub::StartGlyphs(std::vector<const TGlyphCore*>& aGlyphs) {
  // Only glyphs with a row can start a pair, and these are the glyphs reported.
  ApplyIndex().RowOf.ForEach([&](const TGlyphCore* aGlyph, int32_t&) { aGlyphs.push_back(aGlyph); });
  return true;
}

bool TGPOSPairLookupSub::ApplyAt(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t) {
  if (aScriptSegment->AtBreakPoint()) return false;
  const uint16_t flags = Parent()->Flags();
  const IShaperMarkFilter* filter = Parent()->MarkFilter();
  bool applied = false;
  if (aScriptSegment->ShaperLookup().Active) {
    const TApplyIndex& index = ApplyIndex();
    // Checking the first glyph before searching for its partner saves the walk over skipped glyphs
    // for text this subtable does not touch.
    if (!index.RowOf.Find(aScriptSegment->Items(aIndex)->Glyph())) return false;
    const bool secondValues = index.SecondValues;
    const int32_t next = SkipNextGlyph(aScriptSegment->ShaperGlyphs(), aScriptSegment->ShaperLookup(),
                                       TScriptSegment::ShaperProps(flags, filter), aIndex);
    if (next < 0) return false;
    const bool answer = ApplyPair(aScriptSegment, aIndex, next, applied);
    // For a settled pair without a rule the next position is set here. With index 4 and partner 6,
    // shaping goes on at 7 when any rule has second values, as the partner is then used up, and at
    // 6 otherwise, so the partner can start its own pair.
    if (answer && !applied) aScriptSegment->SetShaperNext(secondValues ? next + 1 : next);
    return answer;
  }
  if (!aScriptSegment->ValidIndex(aIndex) || aScriptSegment->IgnoreGlyph(aIndex, flags, filter)) return false;
  // The last glyph has no partner, and an operating range shorter than two glyphs cannot hold a
  // pair.
  if (aIndex >= aScriptSegment->Count() - 1) return false;
  if (aScriptSegment->OperateRangeActive() && aScriptSegment->OperateRangeLength() < 2) return false;
  // A first glyph without rules needs no walk to its partner.
  if (!ApplyIndex().RowOf.Find(aScriptSegment->Items(aIndex)->Glyph())) return false;
  // The partner is the next glyph that the lookup flags and the mark filter do not skip, so it
  // need not stand at aIndex + 1. A negative result means there is none.
  const int32_t next = aScriptSegment->GetNextCompGlyph(aIndex, flags, filter);
  if (next < 0) return false;
  return ApplyPair(aScriptSegment, aIndex, next, applied);
}

}  // namespace qm
