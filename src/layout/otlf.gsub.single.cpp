/*
 * Reads, writes, applies and regroups single glyph substitutions, where a rule pairs an input
 * class with an output class. SinglePairGlyph holds the pairing of the two classes, and
 * flattening, code point moves, expansion and application go through it, so they agree on the
 * result. Loading turns a subtable into rules; saving first flattens the rules into a sorted list
 * with one entry per input glyph and picks the format from that list. CollapseRun and ExpandRule
 * convert between class rules and glyph rules inside the same item list. Where several rules cover
 * a glyph, the earlier one wins, so rule order carries meaning.
 */
#include "layout/otlf.gsub.single.h"

#include <algorithm>

#include "fontdata/fontdata.streams.h"
#include "layout/featureset.h"
#include "layout/otlf.common.coverage.h"
#include "layout/otlf.exceptions.h"
#include "layout/otlf.gsub.readhelpers.h"
#include "layout/otlf.tableoptimizer.h"
#include "outline/fontcore.h"
#include "outline/glyphcore.h"
#include "shaping/shaping.glyphrun.h"

namespace qm {

namespace {

// A new class of that source holding the glyphs of the ids, registered in the
// set (an equal class already there is taken instead and the new one freed).
TGlyphClass* RegisterClass(TOpenTypeFeatureSet* aSet, TGlyphClassSource aSource, const std::vector<int32_t>& aIds,
                           const QString& aPrefix) {
  auto c = std::make_unique<TGlyphClass>(aSet, aSource);
  for (int32_t id : aIds) c->AddGlyphByID(id);
  TGlyphClass* result = c.release();
  // The call can point result at an equal class already in the set, so c has to give up ownership
  // before it, and only result may be used after it. A name is made only when the call returns
  // true.
  if (aSet->GlyphClasses().ForceByClass(result)) aSet->GlyphClasses().CreateUniqueAutoClassName(result, aPrefix);
  return result;
}

}  // namespace

// The first item for a glyph wins and later ones are dropped. Indexes 0 to 65535 are looked up in
// a bit table, so adding stays cheap on large lists; other indexes fall back to a search through
// the items. Starting empty, index 10 grows the table to 256 entries, and index 256 then grows it
// to 640.
void TFlatItemList::AddUnique(TGlyphCore* aLeft, TGlyphCore* aRight) {
  const int32_t index = aLeft->GlyphIndex();
  if (index >= 0 && index < 65536) {
    // Grown by halves at least: rules mostly come by rising glyph index.
    if (fLefts.size() <= size_t(index))
      fLefts.resize(std::max(size_t(index) + 1, std::min<size_t>(65536, fLefts.size() + fLefts.size() / 2 + 256)),
                    false);
    if (fLefts[size_t(index)]) return;
    fLefts[size_t(index)] = true;
  } else {
    for (const TFlatListItem& item : fItems)
      if (item.Left == aLeft) return;
  }
  fItems.push_back({aLeft, aRight});
}

// Items and bits have to go together: a bit left behind would make AddUnique refuse a glyph that
// no longer has an item.
void TFlatItemList::Clear() {
  fItems.clear();
  fLefts.clear();
}

// Needs an output class with at least one glyph, which the callers here check first. With three
// output glyphs, index 2 gives the third one and index 5 falls back to the first.
TGlyphCore* SinglePairGlyph(const TGlyphClass* aOutput, int32_t aIndex) {
  if (aOutput->GlyphCount() > 1 && aIndex < aOutput->GlyphCount()) return aOutput->Glyph(aIndex);
  return aOutput->Glyph(0);
}

void TGSUBSingleLookupSub::LoadFromFontStream(TStream& aStream) {
  // The coverage offset counts from the start of the subtable, so this position is kept for
  // CoverageAt.
  const int64_t start = aStream.Position();
  const uint16_t format = ReadUInt16BE(aStream);
  if (format != 1 && format != 2)
    throw EOTLFTableReaderException(QStringLiteral("Unknown Single Substitution Table format"), format, start);
  const uint16_t coverageOffset = ReadUInt16BE(aStream);
  TOpenTypeCoverageTable coverage;
  TFontCore* font = fFeatureSet->FontContainer();
  TGlyphClassList& classes = fFeatureSet->GlyphClasses();
  auto addRule = [&](TGlyphClass* aInput, TGlyphClass* aOutput) {
    auto item = std::make_unique<TGSUBSimpleItem>(fFeatureSet);
    item->Input().Add(aInput);
    item->Output().Add(aOutput);
    fItems->Add(item.release());
  };
  if (format == 1) {
    // The delta is signed; the sum is cut to 16 bits below, so glyph 5 with delta -10 becomes
    // 65531.
    const int16_t delta = ReadInt16BE(aStream);
    gsubread::CoverageAt(aStream, start, coverageOffset, coverage);
    // One or two covered glyphs become separate glyph rules, and a pair with an id outside the
    // font is left out. From three glyphs on, the subtable becomes one class rule.
    if (coverage.Count() < 3) {
      for (uint16_t g : coverage.Items()) {
        const int32_t s = (int32_t(g) + delta) & 0xFFFF;
        if (font->ValidGlyphId(g) && font->ValidGlyphId(s)) addRule(classes.ForceByGlyphId(g), classes.ForceByGlyphId(s));
      }
      return;
    }
    // A glyph id outside the font refuses the subtable.
    std::vector<int32_t> input;
    std::vector<int32_t> output;
    // Both lists are filled in coverage order, so the k-th output is the substitute of the k-th
    // input, which is the pairing SinglePairGlyph expects.
    for (uint16_t g : coverage.Items()) {
      input.push_back(g);
      output.push_back((int32_t(g) + delta) & 0xFFFF);
    }
    TGlyphClass* in = RegisterClass(fFeatureSet, TGlyphClassSource::gcsFont, input, QStringLiteral("SubstClass"));
    TGlyphClass* out = RegisterClass(fFeatureSet, TGlyphClassSource::gcsFont, output, QStringLiteral("SubstClass"));
    addRule(in, out);
    return;
  }
  const uint16_t glyphCount = ReadUInt16BE(aStream);
  // The array follows its count directly in the stream, so it is read before the coverage, which
  // has its own offset.
  const std::vector<uint16_t> substitutes = gsubread::Words(aStream, glyphCount, "SingleSubst substitutes");
  gsubread::CoverageAt(aStream, start, coverageOffset, coverage);
  // Coverage glyphs beyond the substitute array have no substitute.
  const int32_t count = std::min<int32_t>(coverage.Count(), glyphCount);
  // The number of rules is charged to the read budget before the first one is created.
  TLayoutReadBudget::ChargeObjects(count, "SingleSubst subtable", start);
  for (int32_t k = 0; k < count; ++k) {
    const uint16_t g = coverage[k];
    if (font->ValidGlyphId(g) && font->ValidGlyphId(substitutes[size_t(k)]))
      addRule(classes.ForceByGlyphId(g), classes.ForceByGlyphId(substitutes[size_t(k)]));
  }
}

// Walks the rules in list order, which is what lets AddUnique keep the earliest one for a glyph.
// Rules without an output glyph add nothing, so a later rule can still supply that glyph.
void TGSUBSingleLookupSub::GetFlatList(TFlatItemList& aList) const {
  for (const TGSUBSimpleItem* item : *fItems) {
    const TGlyphClass* in = item->Input().Items(0);
    const TGlyphClass* out = item->Output().Items(0);
    if (!in || !out || out->GlyphCount() == 0) continue;
    for (int32_t k = 0; k < in->GlyphCount(); ++k) aList.AddUnique(in->Glyph(k), SinglePairGlyph(out, k));
  }
  // Sorting has to wait until here, since rule order decides the duplicates above. The coverage
  // and the format 2 array are both written in this order.
  aList.SortByGlyphId();
}

// Looks at the inputs alone, so it also answers true for a glyph whose rule has an empty output
// and is skipped by GetFlatList.
bool TGSUBSingleLookupSub::IncludesGlyph(const TGlyphCore* aGlyph) const {
  for (const TGSUBSimpleItem* item : *fItems)
    if (item->Input().Count() > 0 && item->Input().Items(0) && item->Input().Items(0)->HoldsGlyph(aGlyph)) return true;
  return false;
}

// Differences are compared modulo 65536, as format 1 applies them: 65530 to 4 and 10 to 20 both
// give 10. A list of no or one pair counts as constant.
bool TGSUBSingleLookupSub::HasConstantDelta(const TFlatItemList& aList) {
  if (aList.Count() < 2) return true;
  auto delta = [](const TFlatListItem& aItem) {
    return uint16_t(aItem.Right->GlyphIndex() - aItem.Left->GlyphIndex());
  };
  const uint16_t first = delta(aList.Item(0));
  for (const TFlatListItem& item : aList.Items())
    if (delta(item) != first) return false;
  return true;
}

void TGSUBSingleLookupSub::BuildCoverage(const TFlatItemList& aList, TOpenTypeCoverageTable& aCoverage) {
  for (const TFlatListItem& item : aList.Items()) aCoverage.Add(uint16_t(item.Left->GlyphIndex()));
}

void TGSUBSingleLookupSub::SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) {
  TAbstractGSUBSimpleLookupSub::SaveToFontStream(aStream);
  TFlatItemList flat;
  GetFlatList(flat);
  TOpenTypeCoverageTable coverage;
  BuildCoverage(flat, coverage);
  const bool constant = HasConstantDelta(flat);
  WriteUInt16BE(aStream, constant ? 1 : 2);
  // The field's own position is passed along with the coverage, and the returned value is what
  // gets written into the field.
  WriteUInt16BE(aStream,
                uint16_t(aOptimizer->OptStoreCoverage(aStream, aStream.Position(), TOffsetFormat::ofuint16, coverage)));
  if (constant) {
    // An empty list writes delta 0. A negative difference is stored modulo 65536: 20 to 15 gives
    // -5, written as 65531, which the loader reads back as -5.
    const int32_t delta = flat.Count() > 0 ? flat.Item(0).Right->GlyphIndex() - flat.Item(0).Left->GlyphIndex() : 0;
    WriteUInt16BE(aStream, uint16_t(delta));
    return;
  }
  WriteUInt16BE(aStream, uint16_t(coverage.Count()));
  for (const TFlatListItem& item : flat.Items()) WriteUInt16BE(aStream, uint16_t(item.Right->GlyphIndex()));
}

// Adds up input glyphs rule by rule, so a glyph covered by two rules counts twice, unlike in
// GetFlatList.
int32_t TGSUBSingleLookupSub::GetFullItemCount() const {
  int32_t count = 0;
  for (const TGSUBSimpleItem* item : *fItems) {
    if (item->Input().Count() == 0 || !item->Input().Items(0)) {
      LogWarning(QStringLiteral("Single substitution with 0 glyphclasses in input??"));
      continue;
    }
    count += item->Input().Items(0)->GlyphCount();
  }
  return count;
}

int32_t TGSUBSingleLookupSub::MarkGlyphFlags() {
  int32_t result = 0;
  for (const TGSUBSimpleItem* item : *fItems) {
    TGlyphClass* in = item->Input().Items(0);
    TGlyphClass* out = item->Output().Items(0);
    if (!in || !out || in->GlyphCount() == 0) continue;
    TGlyphCore* gI = in->Glyph(0);
    int32_t c = 0;
    // Number of output glyphs to mark: one when either class is single, else the smaller class
    // size, so five inputs and three outputs give three.
    if (out->GlyphCount() > 0) c = in->IsSingleClass() || out->IsSingleClass() ? 1 : std::min(in->GlyphCount(), out->GlyphCount());
    if (gI->IsAccessible()) result += out->MarkGlyphFlags(TGlyphContainerFlag::gfOTLFGSUB, c);
    if (out->GlyphCount() == 0) continue;
    const TGlyphCore* gO = out->Glyph(0);
    // The first glyph of each class decides for the whole rule. A base input makes the outputs
    // base unless the first output is already used as a ligature; a ligature input passes on its
    // component count, and is handled last.
    if (gO->OTTypeUsed() != TGlyphOpenTypeType::gotLigature && gI->OTTypeCalc() == TGlyphOpenTypeType::gotBase)
      out->SetOTTypeCalc(TGlyphOpenTypeType::gotBase, 0);
    if (gI->OTTypeUsed() == TGlyphOpenTypeType::gotLigature)
      out->SetOTTypeCalc(TGlyphOpenTypeType::gotLigature, gI->LigaCompCountUsed());
  }
  return result;
}

void TGSUBSingleLookupSub::MoveCodepoints() {
  TFontCore* font = fFeatureSet->FontContainer();
  for (const TGSUBSimpleItem* item : *fItems) {
    const TGlyphClass* in = item->Input().Count() > 0 ? item->Input().Items(0) : nullptr;
    const TGlyphClass* out = item->Output().Count() > 0 ? item->Output().Items(0) : nullptr;
    if (!in || !out || out->GlyphCount() == 0) continue;
    for (int32_t k = 0; k < in->GlyphCount(); ++k) {
      TGlyphCore* glyph = in->Glyph(k);
      // Held in a local list because the glyph's own list is cleared next. Clearing comes before
      // adding so that a glyph mapped to itself gets its code points back.
      const TIntegerList codepoints = glyph->CodePoints();
      if (codepoints.Count() == 0) continue;
      glyph->ClearCodePoints();
      font->AddCharacters(codepoints, SinglePairGlyph(out, k)->GlyphIndex());
    }
  }
}

void TGSUBSingleLookupSub::ExpandRule(int32_t aIndex, TBreakSingles* aSingles) {
  // The rule leaves the list but lives until the end of the method, as its classes and flags are
  // still read while the new rules go in.
  std::unique_ptr<TGSUBSimpleItem> rule = TakeItem(aIndex);
  TGlyphClass* in = rule->Input().Items(0);
  TGlyphClass* out = rule->Output().Items(0);
  if (!in || !out || in->GlyphCount() == 0 || out->GlyphCount() == 0)
    throw EFeatureSetException(QStringLiteral("A single substitution rule without glyphs cannot be expanded"));
  // One rule per input glyph with the glyph writing and applying pair with
  // it; an input of one glyph keeps every output glyph as a rule of its own,
  // the first one in front, which is the one sorting keeps.
  std::vector<std::pair<TGlyphCore*, TGlyphCore*>> pairs;
  if (in->GlyphCount() == 1)
    for (int32_t k = 0; k < out->GlyphCount(); ++k) pairs.emplace_back(in->Glyph(0), out->Glyph(k));
  else
    for (int32_t k = 0; k < in->GlyphCount(); ++k) pairs.emplace_back(in->Glyph(k), SinglePairGlyph(out, k));
  // Inserting backwards at one fixed index leaves the pairs in forward order: the last goes in
  // first and is pushed down by those before it.
  for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) {
    auto item = std::make_unique<TGSUBSimpleItem>(fFeatureSet);
    item->SetFlags(rule->Flags());
    item->Input().Add(SingleClass(it->first, aSingles));
    item->Output().Add(SingleClass(it->second, aSingles));
    fItems->Insert(aIndex, item.release());
  }
}

// Both ends are inclusive. The glyph indexes are gathered before the rules are deleted, in rule
// order, so that inputs and outputs still pair up by position.
void TGSUBSingleLookupSub::CollapseRun(int32_t aFirst, int32_t aLast) {
  std::vector<int32_t> input;
  std::vector<int32_t> output;
  for (int32_t i = aFirst; i <= aLast; ++i) {
    input.push_back(fItems->Items(i)->Input().FirstGlyphIndex());
    output.push_back(fItems->Items(i)->Output().FirstGlyphIndex());
  }
  TGlyphClass* in = RegisterClass(fFeatureSet, TGlyphClassSource::gcsAuto, input, QStringLiteral("SingleClass"));
  TGlyphClass* out = RegisterClass(fFeatureSet, TGlyphClassSource::gcsAuto, output, QStringLiteral("SingleClass"));
  // Deleting from the end keeps the lower indexes valid, and aFirst is then the place for the
  // class rule.
  for (int32_t i = aLast; i >= aFirst; --i) fItems->Delete(i);
  auto item = std::make_unique<TGSUBSimpleItem>(fFeatureSet);
  item->Input().Add(in);
  item->Output().Add(out);
  fItems->Insert(aFirst, item.release());
}

// Collapses runs of at least three neighbouring rules whose input and output both rise by one.
// With 10 to 50, 11 to 51, 12 to 52 and 20 to 60, the first three become one rule and the last
// stays. Scanning from the end means a collapse does not shift the rules still to be visited.
void TGSUBSingleLookupSub::AutoClassItems() {
  if (fItems->Count() < 3) return;
  auto firstIn = [&](int32_t i) { return fItems->Items(i)->Input().FirstGlyphIndex(); };
  auto firstOut = [&](int32_t i) { return fItems->Items(i)->Output().FirstGlyphIndex(); };
  int32_t last = fItems->Count() - 1;
  while (last >= 0) {
    int32_t first = last;
    // Negative indexes are refused explicitly, because -1 followed by 0 would otherwise pass as
    // consecutive.
    while (first > 0 && firstIn(first - 1) >= 0 && firstOut(first - 1) >= 0 &&
           firstIn(first) == firstIn(first - 1) + 1 && firstOut(first) == firstOut(first - 1) + 1)
      --first;
    if (last - first + 1 >= 3) CollapseRun(first, last);
    last = first - 1;
  }
}

bool TGSUBSingleLookupSub::ApplyAt(TScriptSegment* aScriptSegment, int32_t aIndex, int32_t) {
  if (aScriptSegment->AtBreakPoint() || !aScriptSegment->ValidIndex(aIndex)) return false;
  TGlyphPositioning* positioning = aScriptSegment->Items(aIndex);
  if (!positioning->IncludeGSUB) return false;
  TGlyphCore* glyph = positioning->Glyph();
  const std::vector<TGSUBSimpleItem*>* rules = RulesStartingWith(glyph);
  if (!rules) return false;
  // Rules without a usable output are passed over and the next one is tried, matching what
  // GetFlatList writes.
  for (TGSUBSimpleItem* item : *rules) {
    if (item->Input().Count() == 0 || item->Output().Count() == 0) continue;
    const TGlyphClass* output = item->Output().Items(0);
    if (!output || output->GlyphCount() == 0) continue;
    const int32_t k = GlyphIndexInClass(item->Input().Items(0), glyph);
    if (k < 0) continue;
    aScriptSegment->StoreSubstitutionSingle(aIndex, item, glyph, SinglePairGlyph(output, k));
    return true;
  }
  return false;
}

}  // namespace qm
