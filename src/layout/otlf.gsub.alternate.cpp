/*
 * Alternate substitution from reading to shaping. Loading makes one rule per covered glyph, with
 * each alternate as an output position of its own. Saving flattens the rules to one entry per
 * input glyph, sorted by glyph id, and writes the coverage and the alternate sets from that one
 * list. Expansion and shaping instead work on the rules directly, both joining the glyphs of the
 * output classes into one run of alternates.
 */
#include "layout/otlf.gsub.alternate.h"

#include <algorithm>
#include <unordered_set>

#include "layout/featureset.h"
#include "layout/otlf.exceptions.h"
#include "layout/otlf.gsub.readhelpers.h"
#include "layout/otlf.tableoptimizer.h"
#include "outline/glyphcore.h"
#include "shaping/shaping.glyphrun.h"

namespace qm {

void TGSUBAlternateLookupSub::LoadFromFontStream(TStream& aStream) {
  gsubread::ReadCoveredSets(
      aStream, QStringLiteral("ReadSubTableAlternate"), "AlternateSubst set offsets", QStringLiteral("Alternate Sets"),
      [&](uint16_t aGlyph) { ReadAlternateSet(aStream, fFeatureSet->GlyphClasses().ForceByGlyphId(aGlyph)); });
}

// The glyph ids are read before the count is tested, but an empty set adds no rule, so its covered
// glyph gets no entry on saving.
void TGSUBAlternateLookupSub::ReadAlternateSet(TStream& aStream, TGlyphClass* aClass) {
  const uint16_t count = ReadUInt16BE(aStream);
  const std::vector<uint16_t> glyphs = gsubread::Words(aStream, count, "AlternateSet");
  if (count == 0) return;
  auto item = std::make_unique<TGSUBSimpleItem>(fFeatureSet);
  item->Input().Add(aClass);
  for (uint16_t g : glyphs) item->Output().Add(fFeatureSet->GlyphClasses().ForceByGlyphId(g));
  fItems->Add(item.release());
}

// Rule order decides ownership of a glyph, so the set of seen glyphs is filled before sorting.
// With rules {a, b} then {b, c}, b stays with the first rule and the list holds a, b and c.
void TGSUBAlternateLookupSub::GetFlatList(TFlatItemListAlternate& aList) const {
  std::unordered_set<const TGlyphCore*> seen;
  for (TGSUBSimpleItem* item : *fItems) {
    const TGlyphClass* in = item->Input().Items(0);
    if (!in) continue;
    for (TGlyphCore* glyph : in->Glyphs())
      if (seen.insert(glyph).second) aList.Add({glyph, item});
  }
  aList.SortByGlyphId();
}

// Takes the list as GetFlatList leaves it: coverage order must be the order in which the set
// offsets are written.
void TGSUBAlternateLookupSub::BuildCoverage(const TFlatItemListAlternate& aList, TOpenTypeCoverageTable& aCoverage) {
  for (const TFlatListItemAlternate& item : aList.Items()) aCoverage.Add(uint16_t(item.Left->GlyphIndex()));
}

void TGSUBAlternateLookupSub::SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) {
  WriteUInt16BE(aStream, 1);
  TFlatItemListAlternate flat;
  GetFlatList(flat);
  TOpenTypeCoverageTable coverage;
  BuildCoverage(flat, coverage);
  WriteUInt16BE(aStream,
                uint16_t(aOptimizer->OptStoreCoverage(aStream, aStream.Position(), TOffsetFormat::ofuint16, coverage)));
  WriteUInt16BE(aStream, uint16_t(coverage.Count()));
  // One offset per flat entry, in coverage order, since a reader pairs the n-th covered glyph with
  // the n-th set. Glyphs from the same rule pass the same item.
  for (const TFlatListItemAlternate& item : flat.Items())
    WriteUInt16BE(aStream, uint16_t(aOptimizer->OptStoreAlternateSet(aStream, aStream.Position(),
                                                                     TOffsetFormat::ofuint16, *item.Item)));
}

int32_t TGSUBAlternateLookupSub::GetFullItemCount() const {
  int32_t count = 0;
  for (const TGSUBSimpleItem* item : *fItems) {
    if (item->Input().Count() == 0 || !item->Input().Items(0)) {
      LogWarning(QStringLiteral("Alternate substitution with 0 glyphclasses in input??"));
      continue;
    }
    // Counts glyphs per rule without removing repeats: rules {a, b} and {b} give 3, while the flat
    // list has 2 entries.
    count += item->Input().Items(0)->GlyphCount();
  }
  return count;
}

int32_t TGSUBAlternateLookupSub::MarkGlyphFlags() {
  int32_t result = 0;
  for (const TGSUBSimpleItem* item : *fItems) {
    if (item->Input().Count() == 0 || !item->Input().Items(0)) continue;
    const TGlyphClass* in = item->Input().Items(0);
    // The first input glyph decides for the whole rule; when it is in use, the glyphs of every
    // output class are flagged.
    if (in->GlyphCount() == 0 || !in->Glyph(0)->IsUsed()) continue;
    for (TGlyphClass* c : item->Output())
      if (c) result += c->MarkGlyphFlagsAll(TGlyphContainerFlag::gfOTLFGSUB);
  }
  return result;
}

void TGSUBAlternateLookupSub::ExpandRule(int32_t aIndex, TBreakSingles* aSingles) {
  std::unique_ptr<TGSUBSimpleItem> rule = TakeItem(aIndex);
  std::vector<TGlyphCore*> alternates;
  for (const TGlyphClass* c : rule->Output()) {
    if (!c) throw EFeatureSetException(QStringLiteral("A substitution rule refers to a missing class"));
    alternates.insert(alternates.end(), c->Glyphs().begin(), c->Glyphs().end());
  }
  const TGlyphClass* in = rule->Input().Items(0);
  if (!in) throw EFeatureSetException(QStringLiteral("A substitution rule refers to a missing class"));
  // Walks backwards because each insertion at aIndex pushes the earlier ones down: c, b, a go in
  // and the rules end up as a, b, c, in the place of the rule taken out.
  for (int32_t k = in->GlyphCount() - 1; k >= 0; --k) {
    auto item = std::make_unique<TGSUBSimpleItem>(fFeatureSet);
    item->SetFlags(rule->Flags());
    item->Input().Add(SingleClass(in->Glyph(k), aSingles));
    for (TGlyphCore* glyph : alternates) item->Output().Add(SingleClass(glyph, aSingles));
    fItems->Insert(aIndex, item.release());
  }
}

bool TGSUBAlternateLookupSub::ApplyAt(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t aAlternateIndex) {
  if (aScriptSegment->AtBreakPoint() || !aScriptSegment->ValidIndex(aIndex)) return false;
  TGlyphPositioning* positioning = aScriptSegment->Items(aIndex);
  if (!positioning->IncludeGSUB) return false;
  TGlyphCore* glyph = positioning->Glyph();
  int32_t alternate = aAlternateIndex;
  const std::vector<TGSUBSimpleItem*>* rules = RulesStartingWith(glyph);
  if (!rules) return false;
  for (TGSUBSimpleItem* item : *rules) {
    if (item->Input().Count() == 0 || !aScriptSegment->ValidInputCountExact(item->Input().Count())) continue;
    if (GlyphIndexInClass(item->Input().Items(0), glyph) < 0) continue;
    // The alternates as the writer lists them: every glyph of every output
    // class, position by position.
    std::vector<TGlyphCore*> alternates;
    // Missing classes are skipped here, whereas ExpandRule raises an exception for them.
    for (const TGlyphClass* c : item->Output())
      if (c) alternates.insert(alternates.end(), c->Glyphs().begin(), c->Glyphs().end());
    // A random choice is drawn once and stays for the rules after it.
    if (alternate == -1) alternate = aScriptSegment->RandomBelow(int32_t(alternates.size()));
    // Output classes {x, y} and {z} give indexes 0 to 2, so 2 picks z. An index outside the range
    // moves on to the next rule instead of ending the search.
    if (alternate < 0 || alternate >= int32_t(alternates.size())) continue;
    aScriptSegment->StoreSubstitutionSingle(aIndex, item, glyph, alternates[size_t(alternate)]);
    return true;
  }
  return false;
}

}  // namespace qm
