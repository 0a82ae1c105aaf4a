/*
 * Carries out the rule-level work shared by the substitution subtables: indexing rules by first
 * glyph, breaking class rules into glyph rules, sorting, splitting and streaming them, and keeping
 * raw bytes for lookup types without a class of their own. Rules live in the owned list, and most
 * operations hand over to it after calling the base class. Breaking is the central path:
 * BreakUsedClasses counts the classes in use, ExpandRulesOf finds the rules naming one, and
 * ExpandRule replaces each such rule by new ones built from single-glyph classes. Auto-classing
 * and font saving both start from that broken, sorted state. Class reference counts and the layout
 * edit serial are state shared with the whole feature set.
 */
#include "layout/otlf.gsub.simplebase.h"

#include <algorithm>
#include <unordered_map>

#include "fontdata/fontdata.streams.h"
#include "foundation/utils.format.h"
#include "layout/featureset.glyphmap.h"
#include "layout/featureset.h"
#include "layout/otlf.exceptions.h"
#include "layout/otlf.explorer.h"
#include "layout/otlf.readbudget.h"

namespace qm {

int32_t GlyphIndexInClass(const TGlyphClass* aClass, const TGlyphCore* aGlyph) {
  return aClass ? aClass->IndexOfGlyph(aGlyph) : -1;
}

TAbstractGSUBSimpleLookupSub::TAbstractGSUBSimpleLookupSub(TOpenTypeFeatureSet* aFeatureSet,
                                                           TAbstractFeatureSetLookup* aParent)
    : TAbstractGSUBLookupSub(aFeatureSet, aParent), fItems(std::make_unique<TGSUBSimpleList>(aFeatureSet, true)) {}

// Serial is the layout edit serial the index was built at. The rule pointers are borrowed from
// fItems, so they hold good only as long as no edit has removed a rule.
struct TAbstractGSUBSimpleLookupSub::TFirstGlyphIndex {
  uint64_t Serial = 0;
  TGlyphKeyMap<std::vector<TGSUBSimpleItem*>> Rules;
};

// Defined here because the header merely declares TFirstGlyphIndex, and destroying the unique_ptr
// needs the complete type.
TAbstractGSUBSimpleLookupSub::~TAbstractGSUBSimpleLookupSub() = default;

// Rebuilds the whole index when the serial has moved on, otherwise answers from the kept one. The
// returned pointer leads into that index, so a later call that rebuilds it leaves the pointer
// dangling.
const std::vector<TGSUBSimpleItem*>* TAbstractGSUBSimpleLookupSub::RulesStartingWith(const TGlyphCore* aGlyph) {
  const uint64_t serial = LayoutEditSerial(FeatureSet());
  if (!fFirstGlyphs || fFirstGlyphs->Serial != serial) {
    auto index = std::make_unique<TFirstGlyphIndex>();
    index->Serial = serial;
    for (TGSUBSimpleItem* item : *fItems) {
      const TGlyphClass* first = item->Input().Count() > 0 ? item->Input().Items(0) : nullptr;
      // A rule with no input, or with an unresolved first class, cannot be found by glyph and
      // stays out of the index.
      if (!first) continue;
      for (const TGlyphCore* g : first->Glyphs()) {
        std::vector<TGSUBSimpleItem*>& rules = index->Rules[g];
        // Rules are visited one after another, so a glyph listed twice in the same class finds
        // this rule at the back and adds no second entry.
        if (rules.empty() || rules.back() != item) rules.push_back(item);
      }
    }
    fFirstGlyphs = std::move(index);
  }
  return fFirstGlyphs->Rules.Find(aGlyph);
}

bool TAbstractGSUBSimpleLookupSub::StartGlyphs(std::vector<const TGlyphCore*>& aGlyphs) {
  // The answer for the null glyph is ignored; the call guarantees that fFirstGlyphs exists and is
  // current before the next line dereferences it.
  RulesStartingWith(nullptr);  // builds the index
  fFirstGlyphs->Rules.ForEach(
      [&](const TGlyphCore* aGlyph, std::vector<TGSUBSimpleItem*>&) { aGlyphs.push_back(aGlyph); });
  return true;
}

// The base part comes first and the rules after it, the same order SaveToProjectStreamQM14 writes;
// the two must change together.
void TAbstractGSUBSimpleLookupSub::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
  TAbstractGSUBLookupSub::LoadFromProjectStreamQM13(aStream, aVersion);
  fItems->LoadFromProjectStream(aStream, aVersion);
}

void TAbstractGSUBSimpleLookupSub::SaveToProjectStreamQM14(TStream& aStream) {
  TAbstractGSUBLookupSub::SaveToProjectStreamQM14(aStream);
  fItems->SaveToProjectStream(aStream);
}

// Records just the rules affected by a pending glyph deletion, so it has to run before
// DeleteMarkedGlyphs replaces them.
void TAbstractGSUBSimpleLookupSub::SaveToUndoStream(TStream& aStream) { fItems->SaveToUndoStreamGlyphsDel(aStream); }

void TAbstractGSUBSimpleLookupSub::Clear() {
  TAbstractGSUBLookupSub::Clear();
  fItems->Clear();
}

void TAbstractGSUBSimpleLookupSub::AssignQM14(const TAbstractFeatureSetObject* aSource) {
  TAbstractGSUBLookupSub::AssignQM14(aSource);
  fItems->Clear();
  const auto* source = dynamic_cast<const TAbstractGSUBSimpleLookupSub*>(aSource);
  if (!source) throw EFeatureSetException(QStringLiteral("Invalid class typecast"));
  fItems->AssignItems(*source->fItems);
}

void TAbstractGSUBSimpleLookupSub::LoadFromUndoStream(TStream& aStream) {
  TAbstractGSUBLookupSub::LoadFromUndoStream(aStream);
  fItems->LoadFromUndoStream(aStream);
}

void TAbstractGSUBSimpleLookupSub::BreakClass(TGlyphClass* aClass) { ExpandRulesOf(aClass, nullptr); }

// Count is read again on each pass because an expansion can lengthen the list. The rules inserted
// at i are followed by further new ones that the loop also visits; built from single-glyph
// classes, they no longer name a broken multi-glyph class.
void TAbstractGSUBSimpleLookupSub::ExpandRulesOf(TGlyphClass* aClass, TBreakSingles* aSingles) {
  for (int32_t i = 0; i < fItems->Count(); ++i) {
    const TGSUBSimpleItem* item = fItems->Items(i);
    if (item->Input().Contains(aClass) || item->Output().Contains(aClass)) ExpandRule(i, aSingles);
  }
}

void TAbstractGSUBSimpleLookupSub::RemoveClass(TGlyphClass* aClass) {
  // Runs backwards so that a deletion does not shift rules still to be visited. A rule goes as a
  // whole, even if the class fills just one of its positions.
  for (int32_t i = fItems->Count() - 1; i >= 0; --i) {
    const TGSUBSimpleItem* item = fItems->Items(i);
    if (item->Input().Contains(aClass) || item->Output().Contains(aClass)) fItems->Delete(i);
  }
}

// The first rule's input length stands for the whole subtable; an empty subtable has no answer and
// raises.
int32_t TAbstractGSUBSimpleLookupSub::GetContextInputCount() const {
  if (fItems->Count() == 0) RaiseError(QStringLiteral("GetContextInputCount: No input items!"));
  return fItems->First()->Input().Count();
}

// Mixes in the content keys of input and output alone; a rule's flags and ItemIndex do not enter
// here.
uint64_t TAbstractGSUBSimpleLookupSub::ContentHash() const {
  return RuleListContentHash(*fItems, [](uint64_t aHash, const TGSUBSimpleItem* aItem) {
    return MixContentHash(MixContentHash(aHash, aItem->Input().ContentKey()), aItem->Output().ContentKey());
  });
}

bool TAbstractGSUBSimpleLookupSub::Matches(const TAbstractFeatureSetLookupSub* aSubTable) const {
  const TAbstractGSUBSimpleLookupSub* other = MatchCandidate(this, aSubTable);
  return other && RuleListsMatch(*fItems, *other->fItems);
}

// While a subtable breaks its classes, the single-glyph class of each glyph
// its rules name, found in one pass over the class list: the class
// ForceByGlyph answers (the first listed), without the list's index, whose
// first build (every class filed by content and name) costs a save more
// than the whole break.
class TBreakSingles {
 public:
  TBreakSingles(TGlyphClassList& aClasses, const TGSUBSimpleList& aRules) : fClasses(aClasses) {
    // Enters every glyph the rules name with a null class, so the pass over the class list below
    // can tell wanted glyphs from the rest.
    for (const TGSUBSimpleItem* item : aRules)
      for (const TGlyphClassReferenceList* list : {&item->Input(), &item->Output()})
        for (const TGlyphClass* c : *list)
          if (c)
            for (const TGlyphCore* glyph : c->Glyphs()) fSingles[glyph];
    for (int32_t i = 0; i < aClasses.Count(); ++i) {
      TGlyphClass* c = aClasses.Items(i);
      // An empty class has no glyph 0 to look up.
      if (!c->IsSingleClass() || c->GlyphCount() == 0) continue;
      TGlyphClass** found = fSingles.Find(c->Glyph(0));
      // Filling just a null entry lets the first listed class win when several hold the same
      // single glyph.
      if (found && !*found) *found = c;
    }
  }

  // Falls back to the class list for a glyph without a single class so far and remembers the
  // answer, so each glyph costs at most one such call. The map holds bare class pointers, which is
  // why the object should not outlive one break.
  TGlyphClass* ForceByGlyph(TGlyphCore* aGlyph) {
    TGlyphClass*& found = fSingles[aGlyph];
    if (!found) found = fClasses.ForceByGlyph(aGlyph);
    return found;
  }

 private:
  TGlyphClassList& fClasses;
  TGlyphKeyMap<TGlyphClass*> fSingles;
};

void TAbstractGSUBSimpleLookupSub::BreakUsedClasses() {
  const auto hasClass = [this] {
    for (const TGSUBSimpleItem* item : *fItems)
      for (const TGlyphClassReferenceList* list : {&item->Input(), &item->Output()})
        for (const TGlyphClass* c : *list)
          if (c && !c->IsSingleClass()) return true;
    return false;
  };
  // Spares the pass over the feature set's class list when every rule is at glyph level already.
  if (!hasClass()) {
    SortItems();
    return;
  }
  // BreakReferencedClasses, with the single classes found once for all the
  // classes broken.
  TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  TBreakSingles singles(classes, *fItems);
  // Resets the counts of the whole feature set and then counts this subtable's classes alone, so
  // RefCount above 0 below means used here. Counts a caller gathered earlier are lost.
  classes.ClearReferences();
  ReferenceClasses(false);
  // Taken before the loop so that classes appended during the break are not visited; the second
  // bound guards against a list that has become shorter.
  const int32_t count = classes.Count();
  for (int32_t i = 0; i < count && i < classes.Count(); ++i) {
    TGlyphClass* c = classes.Items(i);
    if (c->RefCount() > 0 && !c->IsSingleClass()) ExpandRulesOf(c, &singles);
  }
  SortItems();
}

void TAbstractGSUBSimpleLookupSub::AutoClass() {
  BreakUsedClasses();
  // The sort ending BreakUsedClasses may have set duplicates to -1. Renumbering gives every rule
  // its position back, so the next sort breaks ties and marks duplicates from fresh numbers.
  fItems->RebuildItemIndexes();
  fItems->SortByGlyphIndex();
  fItems->DeleteMarkedItems();
  // Regrouping starts from sorted glyph rules without duplicates; it can change the list, hence
  // the final SortItems.
  AutoClassItems();
  SortItems();
}

void TAbstractGSUBSimpleLookupSub::DeleteMarkedGlyphs() {
  TAbstractGSUBLookupSub::DeleteMarkedGlyphs();
  fItems->DeleteMarkedGlyphs();
}

// Adds to aClass the union of the glyphs at position aIndex. Shorter rules and unresolved classes
// contribute nothing, and aClass keeps what it already held.
bool TAbstractGSUBSimpleLookupSub::GetInputClass(int32_t aIndex, TGlyphClass* aClass) {
  for (const TGSUBSimpleItem* item : *fItems) {
    if (item->Input().Count() <= aIndex) continue;
    const TGlyphClass* c = item->Input().Items(aIndex);
    if (!c) continue;
    for (TGlyphCore* glyph : c->Glyphs()) aClass->AddUniqueByGlyph(glyph);
  }
  return true;
}

QString TAbstractGSUBSimpleLookupSub::LookupDisplayName() const {
  return Parent() ? Parent()->GetDisplayName() : QString();
}

void TAbstractGSUBSimpleLookupSub::CheckRanges() {
  int64_t in = 0;
  int64_t out = 0;
  for (const TGSUBSimpleItem* item : *fItems) {
    // Combinations are summed, not positions: an input of [a b c] followed by [x y] counts 6. Each
    // product is capped, so the 64-bit sum has ample room.
    if (item->Input().Count() > 0) in += item->InputCombinations();
    if (item->Output().Count() > 0) out += item->OutputCombinations();
  }
  if (in > 65535)
    RaiseError(QStringLiteral("Lookup %s subtable %s has too many input items (%d)"),
               {LookupDisplayName(), GetDisplayName(), qlonglong(in)});
  if (out > 65535)
    RaiseError(QStringLiteral("Lookup %s subtable %s has too many output items (%d)"),
               {LookupDisplayName(), GetDisplayName(), qlonglong(out)});
}

void TAbstractGSUBSimpleLookupSub::RemoveInvalidItems() { fItems->RemoveInvalidItems(); }

void TAbstractGSUBSimpleLookupSub::ReferenceClasses(bool aIncludeSingle) {
  TAbstractGSUBLookupSub::ReferenceClasses(aIncludeSingle);
  fItems->ReferenceClasses(aIncludeSingle);
}

int32_t TAbstractGSUBSimpleLookupSub::GetSplitIndex() const {
  int64_t estimate = 0;
  for (int32_t i = 0; i < fItems->Count(); ++i) {
    const TGSUBSimpleItem* item = fItems->Items(i);
    // Estimates two bytes per position plus four per rule, counting positions and not the glyphs
    // in them. A one-to-one rule takes (1 + 1 + 2) * 2 = 8, so 8125 of them reach exactly 65000
    // and still fit; the next one gives split index 8125.
    estimate += (int64_t(item->Input().Count()) + item->Output().Count() + 2) * 2;
    if (estimate > kSubTableSplitEstimate) return i;
  }
  return fItems->Count();
}

void TAbstractGSUBSimpleLookupSub::MoveItemsTo(TAbstractGSUBSimpleLookupSub* aSubTable, int32_t aIndex) {
  // Taken out one by one from the end, so a failure leaves every rule owned
  // by exactly one list.
  std::vector<std::unique_ptr<TGSUBSimpleItem>> moved;
  for (int32_t i = fItems->Count() - 1; i >= aIndex; --i) moved.emplace_back(fItems->Extract(i));
  // The rules were collected last to first, so the reverse walk restores their order: from index 3
  // of five rules, 4 and 3 are taken out, then 3 and 4 appended.
  for (auto it = moved.rbegin(); it != moved.rend(); ++it) aSubTable->fItems->Add(it->release());
}

void TAbstractGSUBSimpleLookupSub::PrepareForSave() {
  if (fItems->Count() == 0) return;
  const int32_t split = GetSplitIndex();
  if (split >= fItems->Count()) return;
  if (split == 0)
    RaiseError(QStringLiteral("Lookup %s subtable %s: its first rule alone is too large for a subtable"),
               {LookupDisplayName(), GetDisplayName()});
  TAbstractFeatureSetLookup* lookup = Parent();
  if (!lookup) RaiseError(QStringLiteral("Subtable %s has no lookup to split into"), {GetDisplayName()});
  auto* sub = dynamic_cast<TAbstractGSUBSimpleLookupSub*>(lookup->CreateSubTable());
  if (!sub) RaiseError(QStringLiteral("Invalid class typecast"));
  // Holds the new subtable until the lookup's list takes it over, so an exception while moving
  // rules frees it.
  std::unique_ptr<TAbstractGSUBSimpleLookupSub> owned(sub);
  MoveItemsTo(sub, split);
  TFeatureSetLookupSubList& list = lookup->SubTables();
  list.Insert(list.IndexOf(this) + 1, owned.release());
  sub->PrepareForFontSave();
}

void TAbstractGSUBSimpleLookupSub::PrepareForFontSave() {
  TAbstractGSUBLookupSub::PrepareForFontSave();
  BreakUsedClasses();
  fItems->SortByGlyphIndex();
  fItems->DeleteMarkedItems();
}

// The group entries refer to the rule itself. A rule holding the glyph in both input and output is
// listed once for that glyph. A group of another type is ignored.
void TAbstractGSUBSimpleLookupSub::BuildExplorer(TObjectEx* aGroup, TGlyphCore* aGlyph,
                                                 TGlyphClass* aGlyphClass) {
  auto* group = dynamic_cast<TOTLFExplorerGroup*>(aGroup);
  if (!group) return;
  for (TGSUBSimpleItem* item : *fItems) {
    if (aGlyph && (item->Input().ContainsGlyph(aGlyph) || item->Output().ContainsGlyph(aGlyph)))
      group->Items().Add(std::make_unique<TOTLFExplorerGSUBSimple>(group, item));
    if (aGlyphClass && (item->Input().Contains(aGlyphClass) || item->Output().Contains(aGlyphClass)))
      group->Items().Add(std::make_unique<TOTLFExplorerGSUBSimple>(group, item));
  }
}

void TAbstractGSUBSimpleLookupSub::SortItems() {
  // Numbering first makes the present order the last tie-break of the sort.
  fItems->RebuildItemIndexes();
  fItems->SortByGlyphIndex();
}

std::unique_ptr<TGSUBSimpleItem> TAbstractGSUBSimpleLookupSub::TakeItem(int32_t aIndex) {
  return std::unique_ptr<TGSUBSimpleItem>(fItems->Extract(aIndex));
}

TGlyphClass* TAbstractGSUBSimpleLookupSub::SingleClass(TGlyphCore* aGlyph, TBreakSingles* aSingles) const {
  return aSingles ? aSingles->ForceByGlyph(aGlyph) : fFeatureSet->GlyphClasses().ForceByGlyph(aGlyph);
}

// Pairs the one multi-glyph position of the input with that of the output, glyph by glyph. [a b]
// to [x y] gives a to x and b to y; [a b] to x gives a to x and b to x; a to [x y] gives a to x
// and a to y. Both sides varying yields as many rules as the smaller class has glyphs.
void TAbstractGSUBSimpleLookupSub::ExpandRule(int32_t aIndex, TBreakSingles* aSingles) {
  std::unique_ptr<TGSUBSimpleItem> rule = TakeItem(aIndex);
  // Counts the positions holding more than one glyph and reports the last of them, or -1 when
  // there is none.
  auto varying = [](const TGlyphClassReferenceList& aList, int32_t& aLast) {
    int32_t count = 0;
    aLast = -1;
    for (int32_t p = 0; p < aList.Count(); ++p) {
      const TGlyphClass* c = aList.Items(p);
      if (!c) throw EFeatureSetException(QStringLiteral("A substitution rule refers to a missing class"));
      if (c->GlyphCount() > 1) {
        ++count;
        aLast = p;
      }
    }
    return count;
  };
  int32_t pIn = -1;
  int32_t pOut = -1;
  const int32_t i = varying(rule->Input(), pIn);
  const int32_t o = varying(rule->Output(), pOut);
  int32_t n = 1;
  if (i <= 1 && o <= 1) {
    if (pIn >= 0 && pOut >= 0)
      n = std::min(rule->Input().Items(pIn)->GlyphCount(), rule->Output().Items(pOut)->GlyphCount());
    else if (pOut >= 0)
      n = rule->Output().Items(pOut)->GlyphCount();
    else if (pIn >= 0)
      n = rule->Input().Items(pIn)->GlyphCount();
  }
  auto fill = [&](const TGlyphClassReferenceList& aFrom, int32_t aVarying, int32_t aGlyph,
                  TGlyphClassReferenceList& aTo) {
    for (int32_t p = 0; p < aFrom.Count(); ++p)
      aTo.Add(SingleClass(aFrom.Items(p)->Glyph(p == aVarying ? aGlyph : 0), aSingles));
  };
  for (int32_t l = 0; l < n; ++l) {
    auto item = std::make_unique<TGSUBSimpleItem>(fFeatureSet);
    // The flags belong to the rule as a whole, so each glyph rule inherits them.
    item->SetFlags(rule->Flags());
    fill(rule->Input(), pIn, l, item->Input());
    fill(rule->Output(), pOut, l, item->Output());
    // Each insertion at the same index pushes the earlier ones down, so the rule of glyph 0 ends
    // up last until the list is sorted.
    fItems->Insert(aIndex, item.release());
  }
}

void TGSUBUnknownLookupSub::LoadFromFontStream(TStream& aStream) {
  // Its extent is unknown: the subtable keeps the rest of the table.
  const int64_t size = aStream.Remaining();
  // Charged before the buffer is allocated, so the budget is consulted ahead of the memory being
  // taken.
  TLayoutReadBudget::Charge(size, "subtable of an unknown lookup type", aStream.Position());
  fRawData = QByteArray(int(size), Qt::Uninitialized);
  if (size > 0) aStream.ReadBuffer(fRawData.data(), size);
}

void TGSUBUnknownLookupSub::SaveToFontStream(TStream& aStream, TTableOptimizer*) {
  if (!fRawData.isEmpty()) aStream.WriteBuffer(fRawData.constData(), fRawData.size());
}

void TGSUBUnknownLookupSub::AssignQM14(const TAbstractFeatureSetObject* aSource) {
  TAbstractGSUBSimpleLookupSub::AssignQM14(aSource);
  // A source of another rule kind has its rules copied by the base call, while the bytes here stay
  // as they were.
  if (const auto* source = dynamic_cast<const TGSUBUnknownLookupSub*>(aSource)) fRawData = source->fRawData;
}

void TGSUBUnknownLookupSub::Clear() {
  TAbstractGSUBSimpleLookupSub::Clear();
  fRawData.clear();
}

bool TGSUBUnknownLookupSub::Matches(const TAbstractFeatureSetLookupSub* aSubTable) const {
  const auto* other = dynamic_cast<const TGSUBUnknownLookupSub*>(aSubTable);
  return other && other->fRawData == fRawData && TAbstractGSUBSimpleLookupSub::Matches(aSubTable);
}

void TGSUBUnknownLookupSub::SaveInternalData(TStream& aStream) {
  TAbstractGSUBSimpleLookupSub::SaveInternalData(aStream);
  // Without bytes nothing is added, not even the lookup type.
  if (fRawData.isEmpty()) return;
  const auto* lookup = dynamic_cast<const TGSUBUnknownLookup*>(Parent());
  WriteUInt16(aStream, lookup ? lookup->LookupType() : 0);
  aStream.WriteBuffer(fRawData.constData(), fRawData.size());
}

// aSize covers the two bytes of the lookup type as well: a block of 10 holds the type and 8 raw
// bytes. A block too short for a type is skipped, which leaves the stream at its end.
void TGSUBUnknownLookupSub::LoadInternalData(TStream& aStream, int32_t aSize) {
  fRawData.clear();
  if (aSize < 2) {
    aStream.Seek(aSize, TSeekOrigin::soCurrent);
    return;
  }
  const uint16_t type = ReadUInt16(aStream);
  // The type is stored with the subtable but belongs to the lookup, so loading sets it on the
  // parent.
  if (auto* lookup = dynamic_cast<TGSUBUnknownLookup*>(Parent())) lookup->SetLookupType(type);
  fRawData = QByteArray(aSize - 2, Qt::Uninitialized);
  if (aSize > 2) aStream.ReadBuffer(fRawData.data(), aSize - 2);
}

void TGSUBUnknownLookup::AssignContent(const TAbstractFeatureSetObject* aSource) {
  TAbstractGSUBSimpleLookup::AssignContent(aSource);
  // A source of another lookup class leaves the type unchanged.
  if (const auto* source = dynamic_cast<const TGSUBUnknownLookup*>(aSource)) fLookupType = source->fLookupType;
}

}  // namespace qm
