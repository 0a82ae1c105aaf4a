/*
 * Replaces one glyph by a sequence of glyphs, and carries such rules between the font table, the
 * rule list and a text segment. Reading turns every covered glyph into a rule with a one-glyph
 * input class. Writing goes the other way: ExpandAll splits class rules, GetFlatList reduces them
 * to one entry per input glyph, and that sorted list yields both the coverage table and the
 * sequences, so the two stay in step. Applying works on the rules directly and takes the first one
 * whose input class holds the glyph, the same choice GetFlatList makes.
 */
#include "layout/otlf.gsub.multiple.h"

#include <algorithm>
#include <unordered_set>

#include "layout/featureset.h"
#include "layout/otlf.exceptions.h"
#include "layout/otlf.gsub.readhelpers.h"
#include "layout/otlf.tableoptimizer.h"
#include "outline/glyphcore.h"
#include "shaping/shaping.glyphrun.h"

namespace qm {

std::vector<uint16_t> MultipleSequence(const TGSUBSimpleItem& aItem, int32_t aIndex) {
  std::vector<uint16_t> glyphs;
  for (const TGlyphClass* c : aItem.Output()) {
    if (!c || c->GlyphCount() == 0) {
      // A 0 is written instead of skipping the position, so the sequence keeps as many glyphs as
      // the rule has output positions.
      glyphs.push_back(0);
      continue;
    }
    // With outputs [x y] and [z], index 1 gives y and z: the second class has no glyph 1 and falls
    // back to its first.
    glyphs.push_back(uint16_t(c->Glyph(aIndex < c->GlyphCount() ? aIndex : 0)->GlyphIndex()));
  }
  return glyphs;
}

void TGSUBMultipleLookupSub::LoadFromFontStream(TStream& aStream) {
  gsubread::ReadCoveredSets(
      aStream, QStringLiteral("ReadSubTableMultiple"), "MultipleSubst sequence offsets", QStringLiteral("Sequences"),
      [&](uint16_t aGlyph) { ReadSequence(aStream, fFeatureSet->GlyphClasses().ForceByGlyphId(aGlyph)); });
}

void TGSUBMultipleLookupSub::ReadSequence(TStream& aStream, TGlyphClass* aClass) {
  const uint16_t count = ReadUInt16BE(aStream);
  const std::vector<uint16_t> glyphs = gsubread::Words(aStream, count, "MultipleSubst sequence");
  auto item = std::make_unique<TGSUBSimpleItem>(fFeatureSet);
  item->Input().Add(aClass);
  // An empty sequence is only reported. The rule is still added, without outputs, so applying it
  // stores an empty list of glyphs.
  if (count == 0) LogWarning(QStringLiteral("Invalid multiple substitution sequence found! GlyphCount = 0!"));
  for (uint16_t g : glyphs) item->Output().Add(fFeatureSet->GlyphClasses().ForceByGlyphId(g));
  // The list owns the rule from here on.
  fItems->Add(item.release());
}

void TGSUBMultipleLookupSub::GetFlatList(TFlatItemListMultiple& aList) const {
  // Every input glyph is written, so the font substitutes what the rules
  // substitute when they are applied.
  std::unordered_set<const TGlyphCore*> seen;
  for (TGSUBSimpleItem* item : *fItems) {
    const TGlyphClass* in = item->Input().Items(0);
    if (!in) continue;
    for (int32_t k = 0; k < in->GlyphCount(); ++k)
      if (seen.insert(in->Glyph(k)).second) aList.Add({in->Glyph(k), item, k});
  }
  // Coverage and sequence offsets are both written in this order, so entry n of one belongs to
  // entry n of the other.
  aList.SortByGlyphId();
}

void TGSUBMultipleLookupSub::BuildCoverage(const TFlatItemListMultiple& aList, TOpenTypeCoverageTable& aCoverage) {
  for (const TFlatListItemMultiple& item : aList.Items()) aCoverage.Add(uint16_t(item.Left->GlyphIndex()));
}

void TGSUBMultipleLookupSub::SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) {
  ExpandAll();
  WriteUInt16BE(aStream, 1);
  TFlatItemListMultiple flat;
  GetFlatList(flat);
  TOpenTypeCoverageTable coverage;
  BuildCoverage(flat, coverage);
  // The position passed is that of the offset field itself, because the arguments are evaluated
  // before the field is written. Nothing may be written between the two.
  WriteUInt16BE(aStream,
                uint16_t(aOptimizer->OptStoreCoverage(aStream, aStream.Position(), TOffsetFormat::ofuint16, coverage)));
  // The count comes from the coverage but the offsets below come from flat; they agree because
  // flat holds each glyph once.
  WriteUInt16BE(aStream, uint16_t(coverage.Count()));
  for (const TFlatListItemMultiple& item : flat.Items())
    WriteUInt16BE(aStream, uint16_t(aOptimizer->OptStoreGlyphArray(aStream, aStream.Position(), TOffsetFormat::ofuint16,
                                                                   MultipleSequence(*item.Item, item.Index))));
}

int32_t TGSUBMultipleLookupSub::GetFullItemCount() const {
  int32_t count = 0;
  for (const TGSUBSimpleItem* item : *fItems) {
    if (item->Input().Count() == 0) {
      LogWarning(QStringLiteral("Multiple substitution with 0 glyphclasses in input??"));
      continue;
    }
    // Counts before duplicates are dropped: a glyph in two rules counts twice here but appears
    // once in GetFlatList.
    for (const TGlyphClass* c : item->Input())
      if (c) count += c->GlyphCount();
  }
  return count;
}

int32_t TGSUBMultipleLookupSub::MarkGlyphFlags() {
  int32_t result = 0;
  for (const TGSUBSimpleItem* item : *fItems) {
    if (item->Input().Count() == 0 || !item->Input().Items(0)) continue;
    const TGlyphClass* in = item->Input().Items(0);
    if (in->GlyphCount() == 0 || !in->Glyph(0)->IsUsed()) continue;
    for (TGlyphClass* c : item->Output())
      if (c && c->GlyphCount() > 0) result += c->MarkGlyphFlags(TGlyphContainerFlag::gfOTLFGSUB, 1);
  }
  return result;
}

void TGSUBMultipleLookupSub::ExpandRule(int32_t aIndex, TBreakSingles* aSingles) {
  const TGSUBSimpleItem* rule = fItems->Items(aIndex);
  if (rule->Input().Count() != 1 || !rule->Input().Items(0) || rule->Input().Items(0)->GlyphCount() < 2) return;
  const TGlyphClass* in = rule->Input().Items(0);
  // Finds the single output position that has more than one glyph. A second such position ends the
  // method with the rule untouched.
  int32_t varying = -1;
  for (int32_t p = 0; p < rule->Output().Count(); ++p) {
    const TGlyphClass* c = rule->Output().Items(p);
    if (!c || c->GlyphCount() <= 1) continue;
    if (varying >= 0) return;
    varying = p;
  }
  if (varying < 0 || rule->Output().Items(varying)->GlyphCount() != in->GlyphCount()) return;
  std::unique_ptr<TGSUBSimpleItem> taken = TakeItem(aIndex);
  // Each new rule goes in at aIndex and pushes the earlier ones back, so counting down leaves them
  // in input order: for [a b c], c is inserted first and a ends up in front.
  for (int32_t k = in->GlyphCount() - 1; k >= 0; --k) {
    auto item = std::make_unique<TGSUBSimpleItem>(fFeatureSet);
    item->SetFlags(taken->Flags());
    item->Input().Add(SingleClass(in->Glyph(k), aSingles));
    for (int32_t p = 0; p < taken->Output().Count(); ++p)
      item->Output().Add(SingleClass(taken->Output().Items(p)->Glyph(p == varying ? k : 0), aSingles));
    fItems->Insert(aIndex, item.release());
  }
}

void TGSUBMultipleLookupSub::ExpandAll() {
  // Runs from the end because a split adds rules at i and after it, which leaves the indexes still
  // to visit unchanged.
  for (int32_t i = fItems->Count() - 1; i >= 0; --i) ExpandItem(i);
}

namespace {

// The rule's input glyph at aIndexInput and its output glyphs there (a
// one-glyph position gives its glyph); a position without glyphs adds none.
void StoreMultiple(TScriptSegment* aScriptSegment, int32_t aIndex, const TGSUBSimpleItem* aItem,
                   int32_t aIndexInput) {
  std::vector<TGlyphCore*> outputs;
  TGlyphCore* input = nullptr;
  const TGlyphClassReferenceList& in = aItem->Input();
  if (in.Count() > 0 && in.Items(0) && aIndexInput >= 0 && aIndexInput < in.Items(0)->GlyphCount())
    input = in.Items(0)->Glyph(aIndexInput);
  const TGlyphClassReferenceList& out = aItem->Output();
  for (int32_t k = 0; k < out.Count(); ++k) {
    const TGlyphClass* cls = out.Items(k);
    if (!cls || cls->GlyphCount() == 0) continue;
    outputs.push_back(cls->Glyph(aIndexInput >= 0 && aIndexInput < cls->GlyphCount() ? aIndexInput : 0));
  }
  aScriptSegment->StoreSubstitutionMultiple(aIndex, aItem, outputs, input);
}

}  // namespace

bool TGSUBMultipleLookupSub::ApplyAt(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t) {
  if (aScriptSegment->AtBreakPoint() || !aScriptSegment->ValidIndex(aIndex)) return false;
  TGlyphPositioning* positioning = aScriptSegment->Items(aIndex);
  if (!positioning->IncludeGSUB) return false;
  const std::vector<TGSUBSimpleItem*>* rules = RulesStartingWith(positioning->Glyph());
  if (!rules) return false;
  for (TGSUBSimpleItem* item : *rules) {
    if (item->Input().Count() == 0) continue;
    // The glyph's place in the input class also selects the outputs: in a rule from [a b] to [A B]
    // [x], glyph b has k = 1 and becomes B x.
    const int32_t k = GlyphIndexInClass(item->Input().Items(0), positioning->Glyph());
    if (k < 0) continue;
    StoreMultiple(aScriptSegment, aIndex, item, k);
    return true;
  }
  return false;
}

}  // namespace qm
