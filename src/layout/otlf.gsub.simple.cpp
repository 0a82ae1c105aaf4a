/*
 * Keeps lists of substitution rules, each pairing input glyph classes with output glyph classes,
 * and works out their kind, order and expansion into rules of single glyphs. For a font save,
 * rules are sorted and duplicates dropped, with an item index of -1 as the mark that sorting sets
 * and deletion reads. When glyphs leave, a rule is flattened, its glyph-level rules that lose a
 * glyph go, and the rest take its place. The undo record has to be written before that
 * replacement, since it stores the old rules and how many survivors stand in for each. Saving and
 * deleting share one test, so both touch the same rules.
 */
#include "layout/otlf.gsub.simple.h"

#include <algorithm>

#include "fontdata/fontdata.streams.h"
#include "layout/featureset.h"
#include "layout/otlf.exceptions.h"
#include "outline/glyphcore.h"

namespace qm {

namespace {

using T = TGSUBSimpleItemType;

// The number of glyph sequences a class list stands for: classes of 2 and 3 glyphs give 6. An
// empty list gives 1, the empty product, so callers check for missing classes themselves.
int64_t Combinations(const TGlyphClassReferenceList& aList) {
  int64_t product = 1;
  for (const TGlyphClass* c : aList) {
    product *= c ? c->GlyphCount() : 0;
    // Stopping here keeps the product from overflowing on long lists. The answer is then just one
    // above the limit, not the true number, so it serves only to tell that the limit was passed.
    if (product > kMaxGlyphCombinations) return kMaxGlyphCombinations + 1;
  }
  return product;
}

int32_t PrimaryAt(const TGSUBSimpleItem* aItem, int32_t aPosition) {
  const TGlyphClass* c = aItem->Input().Items(aPosition);
  return c ? c->PrimaryGlyphIndex() : -1;
}

// The ordering of rules: first input glyph, longer inputs first, then the
// following input glyphs (-1 for an empty or missing class). Answers <0, 0, >0.
int CompareInputs(const TGSUBSimpleItem* a, int32_t aFirst, const TGSUBSimpleItem* b, int32_t bFirst) {
  // The first glyphs come in as arguments because the sort looks them up once per rule, not at
  // each comparison.
  if (aFirst != bFirst) return aFirst < bFirst ? -1 : 1;
  const int32_t na = a->Input().Count();
  const int32_t nb = b->Input().Count();
  // Longer inputs go first because a ligature set is tried in its stored order: f f i has to come
  // before f f, or the shorter one would always win.
  if (na != nb) return na > nb ? -1 : 1;
  for (int32_t p = 1; p < na; ++p) {
    const int32_t ga = PrimaryAt(a, p);
    const int32_t gb = PrimaryAt(b, p);
    if (ga != gb) return ga < gb ? -1 : 1;
  }
  return 0;
}

}  // namespace

TGSUBSimpleItemType CombineGSUBItemTypes(TGSUBSimpleItemType aCombined, TGSUBSimpleItemType aNext) {
  // Invalid is final: once two rules clash, no later rule can make the list valid again.
  if (aCombined == T::sitInvalid || aNext == T::sitInvalid) return T::sitInvalid;
  if (aCombined == aNext) return aCombined;
  // A single substitution is also a multiple or ligature one of length one, so it yields to
  // either. Single then Multiple gives Multiple; a Ligature after that gives Invalid. Alternate
  // combines only with Alternate.
  if (aCombined == T::sitSingle && (aNext == T::sitMultiple || aNext == T::sitLigature)) return aNext;
  if (aNext == T::sitSingle && (aCombined == T::sitMultiple || aCombined == T::sitLigature)) return aCombined;
  return T::sitInvalid;
}

// A CJK font's vertical and width forms are tens of thousands of rules, twice while it is exported.
static_assert(sizeof(TGSUBSimpleItem) <= 160, "a substitution rule takes one 160-byte slot");

TGSUBSimpleItem::TGSUBSimpleItem(TOpenTypeFeatureSet* aFeatureSet)
    : TAbstractFeatureSetObject(aFeatureSet),
      fInput(aFeatureSet),
      fOutput(aFeatureSet) {}

TGSUBSimpleItem::~TGSUBSimpleItem() = default;

// The kind follows from the two counts: f i to one glyph is a ligature, one glyph to two is
// multiple, and two to two is invalid. One glyph to one or many becomes alternate only through the
// flag, as counts alone can't tell it from single or multiple.
TGSUBSimpleItemType TGSUBSimpleItem::GetItemType() const {
  if (fInput.Count() == 1) {
    if (fFlags.Contains(TGSUBSimpleItemFlag::sifMarkedAsAlternate)) return T::sitAlternate;
    return fOutput.Count() == 1 ? T::sitSingle : T::sitMultiple;
  }
  return fOutput.Count() == 1 ? T::sitLigature : T::sitInvalid;
}

bool TGSUBSimpleItem::Matches(const TGSUBSimpleItem* aItem) const {
  return aItem && fInput.Matches(aItem->fInput) && fOutput.Matches(aItem->fOutput);
}

bool TGSUBSimpleItem::MatchesInput(const TGSUBSimpleItem* aItem) const {
  return aItem && fInput.Matches(aItem->fInput);
}

bool TGSUBSimpleItem::IsDeleting() const {
  // A rule with a missing class does not count as deleting; RemoveInvalidItems is what takes such
  // rules out.
  if (HasInvalidClass()) return false;
  return fInput.Deleting() || fOutput.Deleting();
}

bool TGSUBSimpleItem::HasInvalidClass() const {
  for (const TGlyphClass* c : fInput)
    if (!c) return true;
  for (const TGlyphClass* c : fOutput)
    if (!c) return true;
  return false;
}

void TGSUBSimpleItem::ReferenceClasses(bool aIncludeSingle) {
  fInput.ReferenceClasses(aIncludeSingle);
  fOutput.ReferenceClasses(aIncludeSingle);
}

int64_t TGSUBSimpleItem::InputCombinations() const { return Combinations(fInput); }

int64_t TGSUBSimpleItem::OutputCombinations() const { return Combinations(fOutput); }

void TGSUBSimpleItem::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
  TAbstractFeatureSetObject::LoadFromProjectStreamQM13(aStream, aVersion);
  fInput.LoadFromProjectStream(aStream, aVersion);
  fOutput.LoadFromProjectStream(aStream, aVersion);
}

void TGSUBSimpleItem::SaveToProjectStreamQM14(TStream& aStream) {
  TAbstractFeatureSetObject::SaveToProjectStreamQM14(aStream);
  fInput.SaveToProjectStream(aStream);
  fOutput.SaveToProjectStream(aStream);
}

TGSUBSimpleItemType TGSUBSimpleList::GetItemType() const {
  if (fItems.empty()) return T::sitInvalid;
  TGSUBSimpleItemType type = fItems.front()->GetItemType();
  for (size_t i = 1; i < fItems.size(); ++i) type = CombineGSUBItemTypes(type, fItems[i]->GetItemType());
  return type;
}

bool TGSUBSimpleList::InputExists(const TGSUBSimpleItem* aItem) const {
  for (const TGSUBSimpleItem* item : fItems)
    if (item->MatchesInput(aItem)) return true;
  return false;
}

// Replaces the rules with copies. Only the input and output lists are copied; flags and item index
// are not carried over here.
void TGSUBSimpleList::AssignItems(const TGSUBSimpleList& aSource) {
  Clear();
  fItems.reserve(aSource.fItems.size());
  for (const TGSUBSimpleItem* source : aSource) {
    auto item = std::make_unique<TGSUBSimpleItem>(fFeatureSet);
    item->Input().AssignQM14(source->Input());
    item->Output().AssignQM14(source->Output());
    Add(item.release());
  }
}

// Takes the rules out of the other list and appends them in their old order. Rules already here
// stay, as nothing is cleared.
void TGSUBSimpleList::AssignMove(TGSUBSimpleList& aItems) {
  if (&aItems == this) return;
  // Taken from the back, so thousands of rules are not shifted at every step.
  std::vector<TGSUBSimpleItem*> items;
  items.reserve(size_t(aItems.Count()));
  while (aItems.Count() > 0) items.push_back(aItems.Extract(aItems.Count() - 1));
  // The rules were collected last to first, so walking backwards restores their order.
  for (auto it = items.rbegin(); it != items.rend(); ++it) Add(*it);
}

namespace {

// Scripts with their counts in order of first appearance.
class TScriptCountList {
 public:
  void AddScript(TOpenTypeScriptTag aScript) {
    for (TScriptCount& entry : fItems)
      if (entry.Script == aScript) {
        ++entry.Count;
        return;
      }
    fItems.push_back({aScript, 1});
  }
  TOpenTypeScriptTag MostPopularScript() const {
    const TScriptCount* best = nullptr;
    // The strict comparison leaves a tie with the script that appeared first.
    for (const TScriptCount& entry : fItems)
      if (!best || entry.Count > best->Count) best = &entry;
    return best ? best->Script : ScriptUnknown;
  }

 private:
  struct TScriptCount {
    TOpenTypeScriptTag Script;
    int32_t Count = 0;
  };
  std::vector<TScriptCount> fItems;
};

}  // namespace

TOpenTypeScriptTag TGSUBSimpleList::GetBestInputScript() const {
  TScriptCountList counts;
  for (const TGSUBSimpleItem* item : fItems)
    for (const TGlyphClass* c : item->Input())
      if (c)
        for (TGlyphCore* glyph : c->Glyphs()) counts.AddScript(glyph->ScriptOfGlyph());
  return counts.MostPopularScript();
}

// Sets each index to the rule's position, which also wipes any -1 deletion marks, so it must not
// run between marking and DeleteMarkedItems.
void TGSUBSimpleList::RebuildItemIndexes() {
  for (size_t i = 0; i < fItems.size(); ++i) fItems[i]->SetItemIndex(int32_t(i));
}

// Sorts the rules and marks duplicates without deleting them. With f i at 0, f f i at 1 and
// another f i at 2, the order becomes f f i, f i, f i, and the last gets -1.
void TGSUBSimpleList::SortByGlyphIndex() {
  struct TKeyed {
    TGSUBSimpleItem* Item;
    int32_t First;
  };
  std::vector<TKeyed> keyed;
  keyed.reserve(fItems.size());
  for (TGSUBSimpleItem* item : fItems) keyed.push_back({item, item->Input().Count() > 0 ? PrimaryAt(item, 0) : -1});
  const auto before = [](const TKeyed& a, const TKeyed& b) {
    const int c = CompareInputs(a.Item, a.First, b.Item, b.First);
    if (c != 0) return c < 0;
    // Among equal inputs the lower index goes first, so the earlier rule wins. Marked rules, at
    // -1, gather at the front of their group, where the survivor search steps over them.
    return a.Item->ItemIndex() < b.Item->ItemIndex();
  };
  // A save sorts each subtable more than once: rules in order stay.
  if (!std::is_sorted(keyed.begin(), keyed.end(), before)) std::stable_sort(keyed.begin(), keyed.end(), before);
  // Of each group of equal rules the first not already marked survives.
  for (size_t start = 0; start < keyed.size();) {
    size_t end = start + 1;
    while (end < keyed.size() &&
           CompareInputs(keyed[end].Item, keyed[end].First, keyed[start].Item, keyed[start].First) == 0)
      ++end;
    size_t survivor = start;
    while (survivor < end && keyed[survivor].Item->ItemIndex() == -1) ++survivor;
    // With every rule of the group already marked, none is revived: the one picked here keeps its
    // -1 and is deleted with the others.
    if (survivor == end) survivor = start;
    for (size_t i = start; i < end; ++i)
      if (i != survivor) keyed[i].Item->SetItemIndex(-1);
    start = end;
  }
  for (size_t i = 0; i < keyed.size(); ++i) fItems[i] = keyed[i].Item;
  ItemsChanged(nullptr);
}

void TGSUBSimpleList::DeleteMarkedItems() {
  // Going from the back keeps the positions still to be visited unchanged by a deletion.
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (fItems[size_t(i)]->ItemIndex() == -1) Delete(i);
}

void TGSUBSimpleList::PrepareForFontSave() {
  SortByGlyphIndex();
  DeleteMarkedItems();
}

// Appends one rule of single-glyph classes for each input combination. Inputs [a b] [c d] give a
// c, a d, b c, b d in that order.
void TGSUBSimpleList::AddExpanded(const TGSUBSimpleItem* aItem, bool aFirstOutputOnly) {
  const TGlyphClassReferenceList& input = aItem->Input();
  const TGlyphClassReferenceList& output = aItem->Output();
  const int64_t combinations = aItem->InputCombinations();
  if (combinations > kMaxGlyphCombinations)
    throw EFeatureSetException(QStringLiteral("The rule \"%1\" stands for more than %2 glyph combinations")
                                   .arg(input.Description())
                                   .arg(kMaxGlyphCombinations));
  // Zero means a missing or empty input class, so returning here keeps the loop below from asking
  // such a class for a glyph.
  if (combinations == 0) return;
  TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  auto single = [&](TGlyphCore* aGlyph) {
    TGlyphClass* c = classes.ForceByGlyph(aGlyph);
    // The flags must be up to date for the new rule, since DeleteItemsWithDeletingGlyphs decides
    // by them.
    c->CalculateClassDeletionFlags();
    return c;
  };
  std::vector<int32_t> digits(size_t(input.Count()), 0);
  int32_t k = 0;
  for (int64_t n = 0; n < combinations; ++n) {
    auto item = std::make_unique<TGSUBSimpleItem>(fFeatureSet);
    for (int32_t p = 0; p < input.Count(); ++p) item->Input().Add(single(input.Items(p)->Glyph(digits[size_t(p)])));
    for (const TGlyphClass* c : output) {
      if (!c) continue;
      const int32_t index = aFirstOutputOnly || c->GlyphCount() == 0 ? 0 : k;
      if (index < c->GlyphCount()) item->Output().Add(single(c->Glyph(index)));
    }
    if (!aFirstOutputOnly) ++k;
    Add(item.release());
    // The last position varies fastest.
    for (int32_t p = input.Count() - 1; p >= 0; --p) {
      // The digits count like an odometer: a position that reaches its class size goes back to 0
      // and carries to the one before it.
      if (++digits[size_t(p)] < input.Items(p)->GlyphCount()) break;
      digits[size_t(p)] = 0;
    }
  }
}

// Leaves the list empty when there is nothing to split: the rule is already at glyph level, lacks
// an input or output, or has a missing class. It also stays empty when more than one output class
// varies, as the pairing would be unclear.
void TGSUBSimpleList::BuildFlattened(const TGSUBSimpleItem* aItem) {
  Clear();
  if (aItem->Input().Count() == 0 || aItem->Output().Count() == 0 || aItem->HasInvalidClass()) return;
  const int64_t a = aItem->InputCombinations();
  const int64_t b = aItem->OutputCombinations();
  int32_t varying = 0;
  for (const TGlyphClass* c : aItem->Output())
    if (c->GlyphCount() > 1) ++varying;
  // Equal counts pair up, so [a b] to [x y] gives a to x and b to y. Otherwise the first output
  // glyph serves every input: [a b c] to x gives three rules ending in x.
  if (varying <= 1 && (a > 1 || b > 1)) AddExpanded(aItem, a != b);
}

int32_t TGSUBSimpleList::Deleting() const {
  int32_t count = 0;
  for (const TGSUBSimpleItem* item : fItems)
    if (item->IsDeleting()) ++count;
  return count;
}

void TGSUBSimpleList::DeleteItemsWithDeletingGlyphs() {
  for (int32_t i = Count() - 1; i >= 0; --i) {
    const TGSUBSimpleItem* item = fItems[size_t(i)];
    if (item->Input().Flags().Contains(TGlyphClassFlag::kgfHasGlyphsDeleting) ||
        item->Output().Flags().Contains(TGlyphClassFlag::kgfHasGlyphsDeleting))
      Delete(i);
  }
}

// Tells whether leaving glyphs affect a rule and, if so, leaves in aFlat the glyph-level rules
// that outlive them. When false comes back, aFlat and aSurvivors are not to be used.
bool TGSUBSimpleList::TouchedByDeletion(const TGSUBSimpleItem* aItem, TGSUBSimpleList& aFlat,
                                        int32_t& aSurvivors) const {
  if (aItem->HasInvalidClass()) return false;
  const bool hasDeleting = aItem->Input().Flags().Contains(TGlyphClassFlag::kgfHasGlyphsDeleting) ||
                           aItem->Output().Flags().Contains(TGlyphClassFlag::kgfHasGlyphsDeleting);
  // The glyph-level rules are made of the rule's own glyphs: without one
  // that leaves, none of them would, and they are not made.
  if (!hasDeleting && !aItem->IsDeleting()) return false;
  aFlat.BuildFlattened(aItem);
  const int32_t deleting = aFlat.Deleting();
  if (deleting == 0 && !hasDeleting) return false;
  aFlat.DeleteItemsWithDeletingGlyphs();
  // Zero survivors is a normal result: a to b with b leaving flattens to nothing, so the rule
  // simply goes.
  aSurvivors = aFlat.Count();
  return true;
}

void TGSUBSimpleList::DeleteMarkedGlyphs() {
  TGSUBSimpleList flat(fFeatureSet, true);
  for (int32_t i = Count() - 1; i >= 0; --i) {
    int32_t survivors = 0;
    if (!TouchedByDeletion(fItems[size_t(i)], flat, survivors)) continue;
    // The rule can be deleted before its replacements go in because flat holds rules of its own.
    // Working from the back keeps the lower indexes valid as the list grows or shrinks.
    Delete(i);
    // The glyph-level rules take the rule's place, so the undo record finds
    // them at its index.
    for (int32_t s = flat.Count() - 1; s >= 0; --s) Insert(i, flat.Extract(s));
  }
}

void TGSUBSimpleList::ReferenceClasses(bool aIncludeSingle) {
  for (TGSUBSimpleItem* item : fItems) item->ReferenceClasses(aIncludeSingle);
}

void TGSUBSimpleList::RemoveInvalidItems() {
  for (int32_t i = Count() - 1; i >= 0; --i)
    if (fItems[size_t(i)]->HasInvalidClass()) Delete(i);
}

void TGSUBSimpleList::LoadFromProjectStream(TStream& aStream, int32_t aVersion) {
  Clear();
  const int32_t count = ReadCheckedCount(aStream, 16, "substitution rule");
  fItems.reserve(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    auto item = std::make_unique<TGSUBSimpleItem>(fFeatureSet);
    item->LoadFromProjectStreamQM13(aStream, aVersion);
    Add(item.release());
  }
}

void TGSUBSimpleList::SaveToProjectStream(TStream& aStream) {
  WriteInt32(aStream, Count());
  for (TGSUBSimpleItem* item : fItems) item->SaveToProjectStreamQM14(aStream);
}

// Must run before DeleteMarkedGlyphs, while the indexes still count the untouched list. Each
// record holds the index, the number of survivors and the whole rule.
void TGSUBSimpleList::SaveToUndoStreamGlyphsDel(TStream& aStream) {
  const int64_t countAt = aStream.Position();
  // A placeholder, as the number of records is known only after the loop; it is overwritten at the
  // end and the position put back behind the last record.
  WriteInt32(aStream, 0);
  int32_t records = 0;
  TGSUBSimpleList flat(fFeatureSet, true);
  for (int32_t i = 0; i < Count(); ++i) {
    TGSUBSimpleItem* item = fItems[size_t(i)];
    int32_t survivors = 0;
    if (!TouchedByDeletion(item, flat, survivors)) continue;
    TGSUBSimpleItemFlags flags = item->Flags();
    flags.Include(TGSUBSimpleItemFlag::sifMarkedForDeletion);
    // The flag is set on the live rule, not on a copy, so it stays there after the save.
    item->SetFlags(flags);
    WriteInt32(aStream, i);
    WriteInt32(aStream, survivors);
    item->SaveToProjectStreamQM14(aStream);
    ++records;
  }
  const int64_t end = aStream.Position();
  aStream.SetPosition(countAt);
  WriteInt32(aStream, records);
  aStream.SetPosition(end);
}

// Expects the list as DeleteMarkedGlyphs left it. Records run in rising index order, so every rule
// before the current index is already restored and the saved index fits again.
void TGSUBSimpleList::LoadFromUndoStream(TStream& aStream) {
  const int32_t records = ReadCheckedCount(aStream, 24, "substitution undo record");
  for (int32_t r = 0; r < records; ++r) {
    const int32_t index = ReadInt32(aStream);
    const int32_t survivors = ReadInt32(aStream);
    // An index equal to the count is valid, since a last rule without survivors is put back at the
    // end. Comparing survivors with the rules left avoids adding two numbers read from the stream,
    // which could overflow.
    if (index < 0 || index > Count() || survivors < 0 || survivors > Count() - index)
      throw EFeatureSetException(QStringLiteral("Substitution undo record %1 names rule %2 (%3 rules replaced) of %4")
                                     .arg(r)
                                     .arg(index)
                                     .arg(survivors)
                                     .arg(Count()));
    auto item = std::make_unique<TGSUBSimpleItem>(fFeatureSet);
    item->LoadFromProjectStreamQM13(aStream, 12);
    // Each deletion moves the next survivor to the same index. For index 0 with 2 survivors, both
    // go from position 0 and the old rule takes their place.
    for (int32_t s = 0; s < survivors; ++s) Delete(index);
    Insert(index, item.release());
  }
}

}  // namespace qm
