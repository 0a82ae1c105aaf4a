#include "layout/otlf.gsub.ligature.h"

#include <algorithm>

#include "layout/featureset.editserial.h"
#include "layout/featureset.h"
#include "layout/otlf.exceptions.h"
#include "layout/otlf.gsub.alternate.h"
#include "layout/otlf.gsub.multiple.h"
#include "layout/otlf.gsub.readhelpers.h"
#include "layout/otlf.gsub.single.h"
#include "layout/otlf.tableoptimizer.h"
#include "outline/glyphcore.h"
#include "shaping/shaping.glyphrun.h"
#include "shaping/shaping.inputmatch.h"

namespace qm {

namespace {

// Calls aVisit(glyphs, m) for every combination of one glyph per input
// position, position 0 varying slowest, m counted from 0.
template <class F>
void ForEachCombination(const TGSUBSimpleItem& aItem, F aVisit) {
  const TGlyphClassReferenceList& input = aItem.Input();
  const int64_t combinations = aItem.InputCombinations();
  if (combinations > kMaxGlyphCombinations)
    throw EFeatureSetException(QStringLiteral("The ligature \"%1\" stands for more than %2 glyph combinations")
                                   .arg(input.Description())
                                   .arg(kMaxGlyphCombinations));
  if (input.Count() == 0 || combinations == 0) return;
  std::vector<int32_t> digits(size_t(input.Count()), 0);
  std::vector<TGlyphCore*> glyphs(size_t(input.Count()));
  for (int64_t m = 0; m < combinations; ++m) {
    for (int32_t p = 0; p < input.Count(); ++p) glyphs[size_t(p)] = input.Items(p)->Glyph(digits[size_t(p)]);
    aVisit(glyphs, m);
    for (int32_t p = input.Count() - 1; p >= 0; --p) {
      if (++digits[size_t(p)] < input.Items(p)->GlyphCount()) break;
      digits[size_t(p)] = 0;
    }
  }
}

// A glyph's id as a single-glyph class of it gives it to the table.
uint16_t WrittenGlyphId(const TGlyphCore* aGlyph) {
  const int32_t index = aGlyph->GlyphIndex();
  return index < 0 ? 0 : uint16_t(index);
}

}  // namespace

TGlyphCore* LigatureGlyphOf(const TGlyphClass* aLigature, int64_t aCombinations, int64_t aCombination) {
  if (aLigature->GlyphCount() == aCombinations) return aLigature->Glyph(int32_t(aCombination));
  return aLigature->Glyph(0);
}

void TGSUBLigatureLookupSub::LoadFromFontStream(TStream& aStream) {
  gsubread::ReadCoveredSets(aStream, QStringLiteral("ReadSubTableLigature"), "LigatureSubst set offsets",
                            QStringLiteral("Ligature Sets"), [&](uint16_t aGlyph) {
                              // A component outside the font refuses the subtable.
                              ReadLigatureSets(aStream, fFeatureSet->GlyphClasses().ForceByGlyphId(aGlyph));
                            });
}

void TGSUBLigatureLookupSub::ReadLigatureSets(TStream& aStream, TGlyphClass* aFirstClass) {
  const int64_t setStart = aStream.Position();
  OTLFDebugLogFmt(QStringLiteral("TGSUBLigatureLookupSub.ReadLigatureSets Position: %d"), {qlonglong(setStart)});
  const uint16_t count = ReadUInt16BE(aStream);
  const std::vector<uint16_t> offsets = gsubread::Words(aStream, count, "LigatureSet offsets");
  TLayoutReadBudget::ChargeObjects(count, "LigatureSet", setStart);
  for (uint16_t offset : offsets) {
    aStream.SetPosition(setStart + offset);
    ReadLigature(aStream, aFirstClass);
  }
}

void TGSUBLigatureLookupSub::ReadLigature(TStream& aStream, TGlyphClass* aFirstClass) {
  OTLFDebugLogFmt(QStringLiteral("TGSUBLigatureLookupSub.ReadLigature Position: %d"), {qlonglong(aStream.Position())});
  const uint16_t ligature = ReadUInt16BE(aStream);
  const uint16_t componentCount = ReadUInt16BE(aStream);
  const std::vector<uint16_t> components =
      gsubread::Words(aStream, componentCount > 0 ? uint16_t(componentCount - 1) : 0, "Ligature components");
  TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  auto item = std::make_unique<TGSUBSimpleItem>(fFeatureSet);
  item->Output().Add(classes.ForceByGlyphId(ligature));
  if (componentCount > 0) {
    item->Input().Add(aFirstClass);
    for (uint16_t g : components) item->Input().Add(classes.ForceByGlyphId(g));
  }
  fItems->Add(item.release());
}

void TGSUBLigatureLookupSub::SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) {
  WriteUInt16BE(aStream, 1);
  // Every combination of every rule as the glyph ids written for it, by
  // first component with the rules' order kept; no rule or single-glyph
  // class is made per combination.
  struct TFlatLigature {
    int32_t Left = 0;
    TLigatureGlyphs Glyphs;
  };
  std::vector<TFlatLigature> flat;
  for (const TGSUBSimpleItem* item : *fItems) {
    const TGlyphClass* ligature = item->Output().Items(0);
    if (!ligature || ligature->GlyphCount() == 0) continue;
    const int64_t combinations = item->InputCombinations();
    ForEachCombination(*item, [&](const std::vector<TGlyphCore*>& aGlyphs, int64_t aCombination) {
      TFlatLigature entry;
      entry.Left = aGlyphs.front()->GlyphIndex();
      entry.Glyphs.LigatureGlyph = WrittenGlyphId(LigatureGlyphOf(ligature, combinations, aCombination));
      entry.Glyphs.Components.reserve(aGlyphs.size());
      for (const TGlyphCore* glyph : aGlyphs) entry.Glyphs.Components.push_back(WrittenGlyphId(glyph));
      flat.push_back(std::move(entry));
    });
  }
  std::stable_sort(flat.begin(), flat.end(),
                   [](const TFlatLigature& a, const TFlatLigature& b) { return a.Left < b.Left; });
  TOpenTypeCoverageTable coverage;
  for (const TFlatLigature& entry : flat) {
    const uint16_t glyph = uint16_t(entry.Left);
    if (coverage.Count() == 0 || coverage[coverage.Count() - 1] != glyph) coverage.Add(glyph);
  }
  WriteUInt16BE(aStream,
                uint16_t(aOptimizer->OptStoreCoverage(aStream, aStream.Position(), TOffsetFormat::ofuint16, coverage)));
  WriteUInt16BE(aStream, uint16_t(coverage.Count()));
  size_t next = 0;
  std::vector<TLigatureGlyphs> set;
  for (int32_t k = 0; k < coverage.Count(); ++k) {
    set.clear();
    while (next < flat.size() && flat[next].Left == coverage[k]) set.push_back(std::move(flat[next++].Glyphs));
    WriteUInt16BE(aStream, uint16_t(aOptimizer->OptStoreLigatureSetGlyphs(aStream, aStream.Position(),
                                                                          TOffsetFormat::ofuint16, set)));
  }
}

int32_t TGSUBLigatureLookupSub::GetFullItemCount() const {
  int64_t count = 0;
  for (const TGSUBSimpleItem* item : *fItems) {
    if (item->Input().Count() == 0) {
      LogWarning(QStringLiteral("Ligature substitution with 0 glyphclasses in input??"));
      continue;
    }
    count += item->InputCombinations();
  }
  return int32_t(std::min<int64_t>(count, INT32_MAX));
}

int32_t TGSUBLigatureLookupSub::GetMaxContext() const {
  int32_t result = 0;
  for (const TGSUBSimpleItem* item : *fItems) result = std::max(result, item->Input().Count());
  return result;
}

int32_t TGSUBLigatureLookupSub::MarkGlyphFlags() {
  int32_t result = 0;
  for (const TGSUBSimpleItem* item : *fItems) {
    if (item->Input().Count() == 0) continue;
    bool used = true;
    int32_t k = 0;
    for (const TGlyphClass* c : item->Input()) {
      if (!c || c->GlyphCount() == 0) continue;
      const TGlyphCore* first = c->Glyph(0);
      used = used && first->IsUsed();
      const TGlyphOpenTypeType type = first->OTTypeUsed();
      if (type == TGlyphOpenTypeType::gotBase || type == TGlyphOpenTypeType::gotLigature) ++k;
    }
    TGlyphClass* ligature = item->Output().Count() > 0 ? item->Output().Items(0) : nullptr;
    if (used && ligature && ligature->GlyphCount() > 0)
      result += ligature->MarkGlyphFlags(TGlyphContainerFlag::gfOTLFGSUB, 1);
    const TGlyphClass* c0 = item->Input().Items(0);
    if (!c0 || c0->GlyphCount() == 0 || !ligature) continue;
    switch (c0->Glyph(0)->OTTypeUsed()) {
      case TGlyphOpenTypeType::gotBase:
        if (k < 2)
          ligature->SetOTTypeCalc(TGlyphOpenTypeType::gotBase, 0);
        else
          ligature->SetOTTypeCalc(TGlyphOpenTypeType::gotLigature, k);
        break;
      case TGlyphOpenTypeType::gotLigature:
        ligature->SetOTTypeCalc(TGlyphOpenTypeType::gotLigature, k);
        break;
      case TGlyphOpenTypeType::gotMark:
        ligature->SetOTTypeCalc(TGlyphOpenTypeType::gotMark, 0);
        break;
      default:
        break;
    }
  }
  return result;
}

void TGSUBLigatureLookupSub::PrepareForFontSave() {
  ExpandAll();
  fItems->PrepareForFontSave();
}

void TGSUBLigatureLookupSub::ExpandRule(int32_t aIndex, TBreakSingles* aSingles) {
  const TGSUBSimpleItem* rule = fItems->Items(aIndex);
  const int64_t combinations = rule->InputCombinations();
  if (combinations < 2) return;
  const TGlyphClass* ligature = rule->Output().Items(0);
  if (!ligature || ligature->GlyphCount() == 0)
    throw EFeatureSetException(QStringLiteral("A ligature rule without a ligature glyph cannot be expanded"));
  std::unique_ptr<TGSUBSimpleItem> taken = TakeItem(aIndex);
  ForEachCombination(*taken, [&](const std::vector<TGlyphCore*>& aGlyphs, int64_t aCombination) {
    auto item = std::make_unique<TGSUBSimpleItem>(fFeatureSet);
    item->SetFlags(taken->Flags());
    for (TGlyphCore* glyph : aGlyphs) item->Input().Add(SingleClass(glyph, aSingles));
    item->Output().Add(SingleClass(LigatureGlyphOf(ligature, combinations, aCombination), aSingles));
    fItems->Insert(aIndex, item.release());
  });
}

void TGSUBLigatureLookupSub::ExpandAll() {
  for (int32_t i = fItems->Count() - 1; i >= 0; --i) ExpandItem(i);
}

void RegisterGSUBSimpleLookups(TOpenTypeFeatureSet& aSet) {
  aSet.RegisterLookupClass(11, [](TOpenTypeFeatureSet* aFs) { return new TGSUBSingleLookup(aFs); });
  aSet.RegisterLookupClass(12, [](TOpenTypeFeatureSet* aFs) { return new TGSUBMultipleLookup(aFs); });
  aSet.RegisterLookupClass(13, [](TOpenTypeFeatureSet* aFs) { return new TGSUBAlternateLookup(aFs); });
  aSet.RegisterLookupClass(14, [](TOpenTypeFeatureSet* aFs) { return new TGSUBLigatureLookup(aFs); });
}

namespace {

// The component test the shaper's input matcher asks: position p (0 for the
// second component) matches a glyph that takes part in GSUB and stands in
// the rule's class of component p + 1.
class TLigatureComponentTest : public IShaperMatchTest {
 public:
  TLigatureComponentTest(TScriptSegment* aScriptSegment, const TGSUBSimpleItem* aItem)
      : fScriptSegment(aScriptSegment), fItem(aItem) {}
  bool Matches(int32_t aIndex, int32_t aPosition) override {
    if (aPosition + 1 >= fItem->Input().Count() || !fScriptSegment->ValidIndex(aIndex)) return false;
    const TGlyphPositioning* positioning = fScriptSegment->Items(aIndex);
    return positioning->IncludeGSUB &&
           GlyphIndexInClass(fItem->Input().Items(aPosition + 1), positioning->Glyph()) >= 0;
  }

 private:
  TScriptSegment* fScriptSegment;
  const TGSUBSimpleItem* fItem;
};

bool RuleCanApply(const TGSUBSimpleItem* aItem) {
  if (aItem->Input().Count() == 0 || aItem->Output().Count() == 0) return false;
  const TGlyphClass* ligature = aItem->Output().Items(0);
  return ligature && ligature->GlyphCount() > 0;
}

// Each of the first aCount components' place in its class, or false when
// one is not there or takes no part in GSUB. The first component comes last:
// the rules tried are those that start with it, so a rule that fails, fails
// on another.
bool ComponentClassIndexes(const TGSUBSimpleItem* aItem, const std::vector<TGlyphPositioning*>& aComponents,
                           size_t aCount, std::vector<int32_t>& aIndexes) {
  aIndexes.resize(aCount);
  for (size_t k = 1; k <= aCount; ++k) {
    const size_t j = k % aCount;
    const TGlyphPositioning* component = aComponents[j];
    if (!component->IncludeGSUB) return false;
    const int32_t c = GlyphIndexInClass(aItem->Input().Items(int32_t(j)), component->Glyph());
    if (c < 0) return false;
    aIndexes[j] = c;
  }
  return true;
}

bool ComponentClassIndexes(const TGSUBSimpleItem* aItem, const std::vector<TGlyphPositioning*>& aComponents,
                           std::vector<int32_t>& aIndexes) {
  return ComponentClassIndexes(aItem, aComponents, aComponents.size(), aIndexes);
}

TGlyphPositioningList ComponentList(const std::vector<TGlyphPositioning*>& aComponents, size_t aCount) {
  TGlyphPositioningList list;
  for (size_t j = 0; j < aCount; ++j) list.Add(aComponents[j]);
  return list;
}

TGlyphPositioningList ComponentList(const std::vector<TGlyphPositioning*>& aComponents) {
  TGlyphPositioningList list;
  for (TGlyphPositioning* component : aComponents) list.Add(component);
  return list;
}

}  // namespace

void TGSUBLigatureLookupSub::StoreLigature(TScriptSegment* aScriptSegment, int32_t aIndex,
                                           const TGSUBSimpleItem* aItem, const TGlyphPositioningList& aComponents,
                                           const std::vector<int32_t>& aClassIndexes) {
  const TGlyphClassReferenceList& input = aItem->Input();
  int64_t combinations = 1, combination = 0;
  for (int32_t j = 0; j < input.Count(); ++j) {
    combinations *= input.Items(j)->GlyphCount();
    combination = combination * input.Items(j)->GlyphCount() + aClassIndexes[size_t(j)];
  }
  bool allMarks = true;
  for (int32_t j = 0; j < aComponents.Count(); ++j) allMarks = allMarks && aComponents.Items(j)->ActsAsMark();
  const TGlyphClass* ligature = aItem->Output().Items(0);
  int64_t output = 0;
  if (ligature->GlyphCount() != 1) {
    if (combinations != ligature->GlyphCount()) {
      if (TOTLFDebugData* data = aScriptSegment->DebugData())
        data->StoreWarning(QStringLiteral("Ligature number of input and output items mismatch; using first output glyph"));
    } else {
      output = combination;
    }
  }
  aScriptSegment->StoreSubstitutionLigature(aIndex, aItem, aComponents, allMarks, ligature->Glyph(int32_t(output)));
}

struct TGSUBLigatureLookupSub::TSecondGlyphs {
  uint64_t Serial = 0;
  bool AnyOne = false;  // a rule of one component
  TGlyphNumberSet Glyphs;
};

const TGSUBLigatureLookupSub::TSecondGlyphs& TGSUBLigatureLookupSub::SecondGlyphs() {
  const uint64_t serial = LayoutEditSerial(FeatureSet());
  if (!fSecondGlyphs || fSecondGlyphs->Serial != serial) {
    auto seconds = std::make_shared<TSecondGlyphs>();
    seconds->Serial = serial;
    for (const TGSUBSimpleItem* item : *fItems) {
      const TGlyphClassReferenceList& input = item->Input();
      if (input.Count() == 1) seconds->AnyOne = true;
      if (input.Count() < 2 || !input.Items(1)) continue;
      for (const TGlyphCore* glyph : input.Items(1)->Glyphs())
        seconds->Glyphs.Add(TScriptSegment::GlyphNumber(glyph));
    }
    fSecondGlyphs = std::move(seconds);
  }
  return *fSecondGlyphs;
}

bool TGSUBLigatureLookupSub::ApplyAt(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t) {
  if (aScriptSegment->AtBreakPoint() || !aScriptSegment->ValidIndex(aIndex)) return false;
  if (aScriptSegment->ShaperLookup().Active) return ApplyWithMatcher(aScriptSegment, aIndex);
  const uint16_t flags = Parent()->Flags();
  const IShaperMarkFilter* filter = Parent()->MarkFilter();
  TGlyphPositioning* first = aScriptSegment->Items(aIndex);
  // Only rules that start with the glyph can match.
  const std::vector<TGSUBSimpleItem*>* rules = RulesStartingWith(first->Glyph());
  if (!rules) return false;
  // Kept from call to call: storing a ligature applies no lookup, so no
  // call runs inside another, and most rules tried do not match.
  thread_local std::vector<TGlyphPositioning*> components;
  thread_local std::vector<int32_t> classIndexes;
  // The glyphs a rule takes are the first and the glyphs the flags leave
  // after it, the same for every rule: gathered once, as far as the longest
  // rule tried needs, and no further than the first that may not join (a
  // glyph of another ligature's components never joins this one).
  components.clear();
  components.push_back(first);
  const bool firstIsComponent = first->fLigatureIndex >= 1 && first->fComponentIndex >= 1;
  bool ended = false;  // no glyph left to take, or the last one taken may not join
  size_t joining = 1;  // the components that may join
  int32_t next = aIndex;
  const auto take = [&](size_t aCount) {
    while (!ended && components.size() < aCount) {
      next = aScriptSegment->GetNextCompGlyph(next, flags, filter);
      if (next < 0) {
        ended = true;
        break;
      }
      TGlyphPositioning* glyph = aScriptSegment->Items(next);
      components.push_back(glyph);
      const bool mismatch =
          !firstIsComponent ? glyph->fLigatureIndex > 0 && glyph->fComponentIndex > 0 &&
                                  glyph->fLigatureIndex != first->fLigatureIndex
                            : glyph->fLigatureIndex != first->fLigatureIndex ||
                                  glyph->fComponentIndex != first->fComponentIndex;
      if (mismatch)
        ended = true;
      else
        joining = components.size();
    }
  };
  // Every rule needs a second component that may join, in its second
  // class: without one no rule matches (taking it early changes nothing).
  if (const TSecondGlyphs& seconds = SecondGlyphs(); !seconds.AnyOne) {
    take(2);
    if (joining < 2) return false;
    const TGlyphPositioning* second = components[1];
    if (!second->IncludeGSUB || !seconds.Glyphs.Contains(TScriptSegment::GlyphNumber(second->Glyph()))) return false;
  }
  for (TGSUBSimpleItem* item : *rules) {
    const int32_t n = item->Input().Count();
    if (!RuleCanApply(item) || !aScriptSegment->ValidInputCount(n) || aScriptSegment->Count() - aIndex < n) continue;
    take(size_t(n));
    if (joining < size_t(n)) continue;
    if (!ComponentClassIndexes(item, components, size_t(n), classIndexes)) continue;
    StoreLigature(aScriptSegment, aIndex, item, ComponentList(components, size_t(n)), classIndexes);
    return true;
  }
  return false;
}

bool TGSUBLigatureLookupSub::ApplyWithMatcher(TScriptSegment* aScriptSegment, int32_t aIndex) {
  TGlyphPositioning* first = aScriptSegment->Items(aIndex);
  if (!first->IncludeGSUB) return false;
  const std::vector<TGSUBSimpleItem*>* rules = RulesStartingWith(first->Glyph());
  if (!rules) return false;
  const TShaperLookupProps props = TScriptSegment::ShaperProps(Parent()->Flags(), Parent()->MarkFilter());
  // Kept from call to call: storing a ligature applies no lookup, so no
  // call runs inside another.
  thread_local std::vector<int32_t> positions, classIndexes;
  thread_local std::vector<TGlyphPositioning*> components;
  // The rules share the glyphs their matches read; no rule changes the
  // segment before one is stored.
  TShaperInputMatch input(aScriptSegment->ShaperGlyphs(), aScriptSegment->ShaperLookup(), props, aIndex);
  // Every rule's second component must be the glyph the match takes next,
  // where the lookup may not skip it: outside every rule's second class,
  // no rule matches (what each would answer, and the trace is untouched).
  if (const TSecondGlyphs& seconds = SecondGlyphs(); !seconds.AnyOne) {
    const int32_t second = input.SecondGlyph();
    if (second == TShaperInputMatch::kNoSecond) return false;
    if (second >= 0) {
      const TGlyphPositioning* glyph = aScriptSegment->Items(second);
      if (!glyph->IncludeGSUB || !seconds.Glyphs.Contains(TScriptSegment::GlyphNumber(glyph->Glyph()))) return false;
    }
  }
  for (TGSUBSimpleItem* item : *rules) {
    if (!RuleCanApply(item)) continue;
    TLigatureComponentTest test(aScriptSegment, item);
    int32_t end = 0, totalComponents = 0;
    if (!input.Match(item->Input().Count(), &test, positions, end, totalComponents)) continue;
    components.clear();
    for (int32_t p : positions) components.push_back(aScriptSegment->Items(p));
    if (!ComponentClassIndexes(item, components, classIndexes)) continue;
    StoreLigature(aScriptSegment, aIndex, item, ComponentList(components), classIndexes);
    return true;
  }
  return false;
}

}  // namespace qm
