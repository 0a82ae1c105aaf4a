/*
 * Replaces a glyph by one other glyph when the glyphs before and after it fit a context, and
 * reads, edits, writes and restores such rules. Each subtable has one rule: its backtrack and
 * lookahead classes give the context, while the glyph pairs come from the single lookups the rule
 * calls. Reading a font builds such a single lookup; PrepareForExport flattens the called lookups
 * into fList and drops the calls, and SaveToFontStream writes the pairs. Applying uses the
 * shaper's matcher when a shaper lookup is active, else ApplyAt's own walk, and both end in
 * ApplyRecords.
 */
#include "layout/otlf.gsub.revchaincontext.h"

#include "fontdata/fontdata.streams.h"
#include "foundation/utils.format.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "layout/otlf.common.coverage.h"
#include "layout/otlf.exceptions.h"
#include "layout/otlf.explorer.h"
#include "layout/otlf.gsub.readhelpers.h"
#include "layout/otlf.tableoptimizer.h"
#include "outline/fontcore.h"
#include "outline/glyphcore.h"
#include "shaping/shaping.glyphrun.h"
#include "shaping/shaping.shaper.h"

namespace qm {

namespace {

// Nested substitutions deeper than this stop, as in the context lookups.
constexpr int32_t kMaxRevDepth = 100;

// Takes a 64-bit count so that the test comes before the narrowing: 65535 passes, while 65536
// throws instead of being written as 0.
uint16_t CheckedReverseChainCount(int64_t aCount) {
  if (aCount > 0xFFFF)
    throw EOTLFTableWriterException(Format(
        QStringLiteral("A reverse chaining subtable holds %d entries, more than a 16-bit count can hold"), {aCount}));
  return uint16_t(aCount);
}

// One side of the rule as the shaper's matcher asks it.
class TRevChainCoverageTest : public IShaperMatchTest {
 public:
  TRevChainCoverageTest(TScriptSegment* aScriptSegment, const TGlyphClassReferenceList& aClasses)
      : fScriptSegment(aScriptSegment), fClasses(aClasses) {}
  // Answers whether the glyph at aIndex belongs to the class at aPosition and, if so, notes the
  // index for the trace text. A null class matches nothing.
  bool Matches(int32_t aIndex, int32_t aPosition) override {
    if (aPosition < 0 || aPosition >= fClasses.Count() || !fScriptSegment->ValidIndex(aIndex)) return false;
    const TGlyphClass* c = fClasses.Items(aPosition);
    if (!c || !c->HoldsGlyph(fScriptSegment->Items(aIndex)->Glyph())) return false;
    // Positions not yet matched hold -1, so the order of the questions does not matter: if
    // position 2 is accepted first, Matched becomes -1, -1, aIndex. Names later skips the -1
    // entries as invalid indexes.
    if (int32_t(Matched.size()) <= aPosition) Matched.resize(size_t(aPosition) + 1, -1);
    Matched[size_t(aPosition)] = aIndex;
    return true;
  }
  std::vector<int32_t> Matched;

 private:
  TScriptSegment* fScriptSegment;
  // A reference to the rule's own list, so the test must not outlive the rule or run across an
  // edit of that list.
  const TGlyphClassReferenceList& fClasses;
};

// Closes the trace's reverse rule on every way out.
class TRevRuleTrace {
 public:
  explicit TRevRuleTrace(TOTLFDebugData* aData) : fData(aData) {
    if (fData) fData->StoreBeginContextRuleRev();
  }
  ~TRevRuleTrace() {
    if (fData) fData->StoreEndContextRule();
  }

 private:
  TOTLFDebugData* fData;
};

// Raises the segment's nesting depth for the length of a scope and puts the old value back on
// every way out, including an exception from a nested substitution.
class TRevDepth {
 public:
  explicit TRevDepth(TScriptSegment* aScriptSegment) : fScriptSegment(aScriptSegment), fDepth(aScriptSegment->Depth()) {
    fScriptSegment->SetDepth(fDepth + 1);
  }
  ~TRevDepth() { fScriptSegment->SetDepth(fDepth); }
  // The depth inside the scope, one more than at its start: a guard made at depth 0 reports 1.
  int32_t Depth() const { return fDepth + 1; }

 private:
  TScriptSegment* fScriptSegment;
  int32_t fDepth;
};

// Builds trace text only: the title followed by the names of the glyphs at the given indexes,
// leaving out indexes the segment does not have.
QString Names(TScriptSegment* aScriptSegment, const char* aTitle, const std::vector<int32_t>& aIndexes) {
  QString text = QString::fromLatin1(aTitle);
  for (int32_t i : aIndexes)
    if (aScriptSegment->ValidIndex(i)) text += QLatin1Char(' ') + aScriptSegment->Items(i)->GlyphName();
  return text;
}

}  // namespace

// ---- the subtable

TGSUBRevChainingContextLookupSub::TGSUBRevChainingContextLookupSub(TOpenTypeFeatureSet* aFeatureSet,
                                                                   TAbstractFeatureSetLookup* aParent)
    : TAbstractFeatureSetLookupSub(aFeatureSet, aParent), fRule(std::make_unique<TContextRule>(aFeatureSet)) {}

TGSUBRevChainingContextLookupSub::~TGSUBRevChainingContextLookupSub() = default;

bool TGSUBRevChainingContextLookupSub::GetEmpty() const {
  // A prepared subtable with pairs but no context still substitutes.
  if (fPreparedForExport) return fList.Count() == 0;
  // A rule that calls no lookup has nothing to substitute, so it counts as empty even when it has
  // context classes.
  return fRule->SubstTables().Count() == 0;
}

void TGSUBRevChainingContextLookupSub::LoadFromProjectStreamQM13(TStream& aStream, int32_t aVersion) {
  TAbstractFeatureSetLookupSub::LoadFromProjectStreamQM13(aStream, aVersion);
  // The number in front of the rule tells whether one follows; with a value other than 1 the rule
  // stays as it is. SaveToProjectStreamQM14 writes 1 every time, since a subtable always has its
  // rule.
  if (ReadInt32(aStream) == 1) fRule->LoadFromProjectStreamQM13(aStream, aVersion);
}

void TGSUBRevChainingContextLookupSub::SaveToProjectStreamQM14(TStream& aStream) {
  TAbstractFeatureSetLookupSub::SaveToProjectStreamQM14(aStream);
  WriteInt32(aStream, 1);
  fRule->SaveToProjectStreamQM14(aStream);
}

void TGSUBRevChainingContextLookupSub::Clear() {
  TAbstractFeatureSetLookupSub::Clear();
  fRule->Clear();
}

void TGSUBRevChainingContextLookupSub::AssignContent(const TAbstractFeatureSetObject* aSource) {
  TAbstractFeatureSetLookupSub::AssignContent(aSource);
  const auto* source = dynamic_cast<const TGSUBRevChainingContextLookupSub*>(aSource);
  // The self test matters because the rule is cleared before it is copied, which would empty the
  // source as well. A source of another type leaves the rule unchanged, where AssignQM14 throws.
  if (!source || source == this) return;
  fRule->Clear();
  fRule->AssignContent(source->fRule.get());
}

void TGSUBRevChainingContextLookupSub::AssignQM14(const TAbstractFeatureSetObject* aSource) {
  TAbstractFeatureSetLookupSub::AssignQM14(aSource);
  const auto* source = dynamic_cast<const TGSUBRevChainingContextLookupSub*>(aSource);
  if (!source) throw EFeatureSetException(QStringLiteral("Source is not a TGSUBRevChainingContextLookupSub"));
  fRule->AssignQM14(source->fRule.get());
}

// ---- reading

void TGSUBRevChainingContextLookupSub::LoadFromFontStream(TStream& aStream) {
  // Coverage offsets count from the start of the subtable, so this position is kept for the two
  // class lists as well.
  const int64_t start = aStream.Position();
  const uint16_t format = ReadUInt16BE(aStream);
  if (format != 1)
    throw EOTLFTableReaderException(QStringLiteral("Unsupported ReverseChainSingleSubstFormat"), format, start);
  const uint16_t coverageOffset = ReadUInt16BE(aStream);
  TOpenTypeCoverageTable coverage;
  // CoverageAt puts the stream back after the jump, so the class lists and the substitutes can be
  // read one after the other from the subtable's head.
  gsubread::CoverageAt(aStream, start, coverageOffset, coverage);
  ReadClassList(aStream, start, fRule->BackTrack());
  ReadClassList(aStream, start, fRule->LookAhead());
  const uint16_t glyphCount = ReadUInt16BE(aStream);
  const std::vector<uint16_t> substitutes = gsubread::Words(aStream, glyphCount, "reverse chaining substitutes");
  BuildSubstitutions(coverage, substitutes);
}

// Reads one side of the context: a count, then that many coverage offsets, each becoming one class
// in aList. The order of the offsets is kept, because the place in the list is the distance from
// the substituted glyph.
void TGSUBRevChainingContextLookupSub::ReadClassList(TStream& aStream, int64_t aStart, TGlyphClassReferenceList& aList) {
  const uint16_t count = ReadUInt16BE(aStream);
  const std::vector<uint16_t> offsets = gsubread::Words(aStream, count, "reverse chaining coverage offsets");
  const TFontCore* font = FeatureSet()->FontContainer();
  TGlyphClassList& classes = FeatureSet()->GlyphClasses();
  for (uint16_t offset : offsets) {
    TOpenTypeCoverageTable coverage;
    gsubread::CoverageAt(aStream, aStart, offset, coverage);
    // A context glyph the font lacks would match glyph 0.
    for (uint16_t id : coverage.Items())
      if (!font || !font->ValidGlyphId(id))
        throw EOTLFTableReaderException(
            Format(QStringLiteral("Reverse chaining context glyph %d is outside the font"), {int32_t(id)}), 1,
            aStart + offset);
    // A coverage of one glyph uses that glyph's own class, so no context class has to be made and
    // named for it.
    if (coverage.Count() == 1) {
      aList.Add(classes.ForceByGlyphId(coverage[0]));
      continue;
    }
    auto* c = new TGlyphClass(FeatureSet(), TGlyphClassSource::gcsFont);
    c->BuildFromCoverageTable(coverage);
    TGlyphClass* shared = c;
    // Only a class for which ForceByClass returns true gets a new context name. After this call go
    // on with shared, not with c.
    if (classes.ForceByClass(shared)) classes.CreateUniqueContextClassName(shared);
    aList.Add(shared);
  }
}

// Turns the parallel lists of covered glyphs and substitutes into a temporary single lookup that
// the rule calls, one rule per pair. Coverage 5, 9 with substitutes 20, 31 gives the rules 5 to 20
// and 9 to 31.
void TGSUBRevChainingContextLookupSub::BuildSubstitutions(const TOpenTypeCoverageTable& aCoverage,
                                                          const std::vector<uint16_t>& aSubstitutes) {
  if (aCoverage.Count() != int32_t(aSubstitutes.size()))
    throw EOTLFTableReaderException(
        Format(QStringLiteral("ReverseChainingContext: Coverage(%d) and substition(%d) counts do not match!"),
               {aCoverage.Count(), int32_t(aSubstitutes.size())}),
        1);
  const TFontCore* font = FeatureSet()->FontContainer();
  auto check = [font](uint16_t aId) {
    if (!font || !font->ValidGlyphId(aId))
      throw EOTLFTableReaderException(
          Format(QStringLiteral("Reverse chaining substitution glyph %d is outside the font"), {int32_t(aId)}), 1);
  };
  // All glyph ids are checked before the lookup is created, so a bad id throws without leaving a
  // partly filled lookup in the feature set.
  for (uint16_t id : aCoverage.Items()) check(id);
  for (uint16_t id : aSubstitutes) check(id);
  TAbstractFeatureSetLookup* single =
      FeatureSet()->AddTempRevLookup([](TOpenTypeFeatureSet* aSet) { return new TGSUBSingleLookup(aSet); });
  // The cast holds because the factory above makes a TGSUBSingleLookup; changing the class there
  // means changing it here.
  auto* sub = static_cast<TGSUBSingleLookupSub*>(single->AddSubTable(QStringLiteral("Subtable 1")));
  fRule->SubstTables().Add(single, -1);
  TGlyphClassList& classes = FeatureSet()->GlyphClasses();
  for (int32_t i = 0; i < aCoverage.Count(); ++i) {
    auto* item = new TGSUBSimpleItem(FeatureSet());
    item->Input().Add(classes.ForceByGlyphId(aCoverage[i]));
    item->Output().Add(classes.ForceByGlyphId(aSubstitutes[size_t(i)]));
    sub->Items().Add(item);
  }
}

// ---- export

void TGSUBRevChainingContextLookupSub::BuildFlatList(TFlatItemList& aList) const {
  // Starts from an empty list, so a repeated call does not gather the pairs twice. Records that
  // call something other than a single lookup add no pairs.
  aList.Clear();
  for (const TContextSubstTable* record : fRule->SubstTables()) {
    const auto* single = dynamic_cast<const TGSUBSingleLookup*>(record->Table);
    if (!Check(single != nullptr, QStringLiteral("Substitution table is not TGSUBSingleLookup!"))) continue;
    for (const TAbstractFeatureSetLookupSub* sub : single->SubTables())
      if (const auto* s = dynamic_cast<const TGSUBSingleLookupSub*>(sub)) s->GetFlatList(aList);
  }
  // The pairs of several lookups are merged into one glyph order, since the substitutes are
  // written without their input glyphs and are found by coverage position alone.
  aList.SortByGlyphId();
}

// The list has to be built before the records are cleared, as the pairs are reached through them.
// Call this once: a second call would find no records and leave fList empty. Afterwards the rule
// can be written but no longer applied.
void TGSUBRevChainingContextLookupSub::PrepareForExport() {
  fPreparedForExport = true;
  BuildFlatList(fList);
  fRule->SubstTables().Clear();
}

void TGSUBRevChainingContextLookupSub::WriteClassCoverages(TStream& aStream, TTableOptimizer& aOptimizer,
                                                           const TGlyphClassReferenceList& aList) {
  WriteUInt16BE(aStream, CheckedReverseChainCount(aList.Count()));
  for (const TGlyphClass* c : aList) {
    TOpenTypeCoverageTable coverage;
    // A null class still writes a coverage table, an empty one, so the number of offsets stays
    // equal to the count written above.
    if (c) c->BuildCoverageTable(coverage);
    // The optimizer is given the position of the offset field that this same statement then
    // writes, so no other write may come in between.
    WriteUInt16BE(aStream, uint16_t(aOptimizer.OptStoreCoverage(aStream, aStream.Position(), TOffsetFormat::ofuint16,
                                                                 coverage)));
  }
}

void TGSUBRevChainingContextLookupSub::SaveToFontStream(TStream& aStream, TTableOptimizer* aOptimizer) {
  // Written without the export step, the pairs are taken from the called
  // lookups as they stand, so no substitution is lost and the model keeps
  // its records.
  TFlatItemList unprepared;
  if (!fPreparedForExport) BuildFlatList(unprepared);
  const TFlatItemList& pairs = fPreparedForExport ? fList : unprepared;
  WriteUInt16BE(aStream, 1);
  TOpenTypeCoverageTable coverage;
  // Coverage and substitutes are both taken from pairs in the same order; sorting or filtering
  // only one of them would give glyphs the wrong substitutes.
  for (const TFlatListItem& item : pairs.Items()) coverage.Add(uint16_t(item.Left->GlyphIndex()));
  WriteUInt16BE(aStream, uint16_t(aOptimizer->OptStoreCoverage(aStream, aStream.Position(), TOffsetFormat::ofuint16,
                                                                coverage)));
  WriteClassCoverages(aStream, *aOptimizer, fRule->BackTrack());
  WriteClassCoverages(aStream, *aOptimizer, fRule->LookAhead());
  WriteUInt16BE(aStream, CheckedReverseChainCount(pairs.Count()));
  for (const TFlatListItem& item : pairs.Items()) WriteUInt16BE(aStream, uint16_t(item.Right->GlyphIndex()));
}

// ---- editing

void TGSUBRevChainingContextLookupSub::RemoveClass(TGlyphClass* aClass) {
  // The whole rule goes, not just the one position: with a context class taken out, the rest would
  // match text the rule was not meant for. Input classes are not looked at, since they belong to
  // the called lookups.
  if (fRule->BackTrack().Contains(aClass) || fRule->LookAhead().Contains(aClass)) fRule->Clear();
}

void TGSUBRevChainingContextLookupSub::CalculateDeletionFlags() {
  fRule->CalculateDeletionFlags();
  // Copies the rule's delete mark to the subtable, where the lookup looks for it when it saves
  // undo records and deletes subtables. Clearing first removes a mark left from an earlier
  // calculation.
  fFlags.Clear();
  if (fRule->Flags().Contains(TContextFlag::ccfDelete)) fFlags.Include(TContextFlag::ccfDelete);
}

void TGSUBRevChainingContextLookupSub::DeleteMarkedGlyphs() {
  TAbstractFeatureSetLookupSub::DeleteMarkedGlyphs();
  // Relies on CalculateDeletionFlags having run for the current glyph marks.
  if (fRule->Flags().Contains(TContextFlag::ccfDelete)) fRule->Clear();
}

void TGSUBRevChainingContextLookupSub::ReferenceLookups(bool aIncludeRev) {
  // With false, the lookups this rule calls get no reference from it;
  // LookupsOnlyReverseChainingCalls depends on that to tell them from lookups used elsewhere.
  if (aIncludeRev) fRule->ReferenceLookups(true);
}

void TGSUBRevChainingContextLookupSub::BuildExplorer(TObjectEx* aGroup, TGlyphCore* aGlyph,
                                                     TGlyphClass* aGlyphClass) {
  auto* group = dynamic_cast<TOTLFExplorerGroup*>(aGroup);
  if (!group) return;
  bool involved = false;
  if (aGlyph)
    involved = fRule->BackTrack().ContainsGlyph(aGlyph) || fRule->LookAhead().ContainsGlyph(aGlyph) ||
               IncludesGlyph(aGlyph, nullptr);
  // When both a glyph and a class are given, the class alone decides, as this replaces the result
  // of the glyph test.
  if (aGlyphClass) involved = fRule->BackTrack().Contains(aGlyphClass) || fRule->LookAhead().Contains(aGlyphClass);
  if (involved)
    group->Items().Add(std::make_unique<TOTLFExplorerContextRule>(group, fRule.get(), &fRule->BackTrack(),
                                                                  &fRule->Input(), &fRule->LookAhead()));
}

// ---- applying

bool TGSUBRevChainingContextLookupSub::IncludesGlyph(const TGlyphCore* aGlyph, TOTLFDebugData* aDebugData) const {
  for (const TContextSubstTable* record : fRule->SubstTables()) {
    const auto* single = dynamic_cast<const TGSUBSingleLookup*>(record->Table);
    if (!single) {
      if (aDebugData && record->Table)
        aDebugData->StoreError(
            Format(QStringLiteral("Invalid substitution table %s as only single substitution tables are supported here"),
                   {record->Table->Name()}));
      continue;
    }
    for (const TAbstractFeatureSetLookupSub* sub : single->SubTables())
      if (const auto* s = dynamic_cast<const TGSUBSingleLookupSub*>(sub); s && s->IncludesGlyph(aGlyph)) return true;
  }
  return false;
}

// Collects the glyphs the rule can start at, with repeats when several rules share a glyph. A
// record calling a lookup of another type ends the search with false, and aGlyphs then keeps what
// was gathered so far.
bool TGSUBRevChainingContextLookupSub::StartGlyphs(std::vector<const TGlyphCore*>& aGlyphs) {
  for (const TContextSubstTable* record : fRule->SubstTables()) {
    if (!record->Table) continue;
    const auto* single = dynamic_cast<const TGSUBSingleLookup*>(record->Table);
    if (!single) return false;
    for (const TAbstractFeatureSetLookupSub* sub : single->SubTables())
      if (const auto* s = dynamic_cast<const TGSUBSingleLookupSub*>(sub))
        for (const TGSUBSimpleItem* item : s->Items())
          if (item->Input().Count() > 0 && item->Input().Items(0)) {
            const auto& glyphs = item->Input().Items(0)->Glyphs();
            aGlyphs.insert(aGlyphs.end(), glyphs.begin(), glyphs.end());
          }
  }
  return true;
}

void TGSUBRevChainingContextLookupSub::StartKey(std::vector<uintptr_t>& aKey) const {
  // Never empty: the walk asks again only the subtables whose key holds words.
  aKey.push_back(uintptr_t(fRule->SubstTables().Count()));
  for (const TContextSubstTable* record : fRule->SubstTables()) {
    aKey.push_back(reinterpret_cast<uintptr_t>(record->Table));
    const auto* single = dynamic_cast<const TGSUBSingleLookup*>(record->Table);
    if (!single) continue;
    for (const TAbstractFeatureSetLookupSub* sub : single->SubTables()) {
      aKey.push_back(reinterpret_cast<uintptr_t>(sub));
      if (const auto* s = dynamic_cast<const TGSUBSingleLookupSub*>(sub))
        for (const TGSUBSimpleItem* item : s->Items())
          aKey.push_back(item->Input().Count() > 0 ? reinterpret_cast<uintptr_t>(item->Input().Items(0)) : 0);
    }
  }
}

void TGSUBRevChainingContextLookupSub::PassOver(TScriptSegment* aScriptSegment) {
  // Opens and closes the rule in the trace with nothing in between, the same trace ApplyAt leaves
  // when it returns before a match.
  TRevRuleTrace trace(aScriptSegment->DebugData());
}

void TGSUBRevChainingContextLookupSub::ApplyRecords(TScriptSegment* aScriptSegment, int32_t aAlternateIndex) {
  for (TContextSubstTable* record : fRule->SubstTables()) {
    // The rule has a single input glyph, so every record must act on position 0 of a run of length
    // 1.
    record->Sequence = 0;
    // Only the first record that substitutes takes effect; a later one would otherwise work on the
    // glyph already replaced.
    if (record->ApplyToRun(aScriptSegment, 1, aAlternateIndex)) break;
  }
}

bool TGSUBRevChainingContextLookupSub::ApplyAt(TScriptSegment* aScriptSegment, int32_t aIndex,
                                               int32_t aAlternateIndex) {
  TOTLFDebugData* data = aScriptSegment->DebugData();
  // Stands before the first return, so that each attempt appears in the trace, matched or not.
  TRevRuleTrace trace(data);
  if (aScriptSegment->AtBreakPoint()) return false;
  if (aScriptSegment->ShaperLookup().Active) return ApplyAtShaper(aScriptSegment, aIndex, aAlternateIndex);
  const uint16_t flags = Parent()->Flags();
  const IShaperMarkFilter* filter = Parent()->MarkFilter();
  const TGlyphClassReferenceList& backTrack = fRule->BackTrack();
  const TGlyphClassReferenceList& lookAhead = fRule->LookAhead();
  if (!aScriptSegment->ValidIndex(aIndex) || aScriptSegment->IgnoreGlyph(aIndex, flags, filter)) return false;
  // Cheap test before the walks: with two backtrack classes, index 1 cannot match, and with one
  // lookahead class neither can the last glyph. Ignored glyphs can only make the need larger, so
  // the walks still check for the ends.
  if (aIndex < backTrack.Count() || aIndex + 1 + lookAhead.Count() > aScriptSegment->Count()) return false;
  if (aScriptSegment->OperateRangeActive() && aScriptSegment->OperateRangeLength() < 1) return false;
  if (fRule->SubstTables().Count() == 0) return false;
  if (!IncludesGlyph(aScriptSegment->Items(aIndex)->Glyph(), data)) return false;
  bool matched = true;
  std::vector<int32_t> backIndexes, aheadIndexes;
  // Backtrack class 0 is the nearest glyph before aIndex, and each further class lies one step
  // farther back. Glyphs ignored under the lookup's flags or mark filter are stepped over and use
  // up no class.
  int32_t at = aIndex;
  for (int32_t k = 0; k < backTrack.Count(); ++k) {
    at = aScriptSegment->GetPrevCompGlyph(at, flags, filter);
    if (at < 0) return false;
    backIndexes.push_back(at);
    const TGlyphClass* c = backTrack.Items(k);
    if (!c || !c->HoldsGlyph(aScriptSegment->Items(at)->Glyph())) matched = false;
  }
  // The lookahead walk starts again from the input glyph and runs forward in the same way.
  at = aIndex;
  for (int32_t k = 0; k < lookAhead.Count(); ++k) {
    at = aScriptSegment->GetNextCompGlyph(at, flags, filter);
    if (at < 0) return false;
    aheadIndexes.push_back(at);
    const TGlyphClass* c = lookAhead.Items(k);
    if (!c || !c->HoldsGlyph(aScriptSegment->Items(at)->Glyph())) matched = false;
  }
  if (!matched) return false;
  // The matched sequence is the input glyph alone; context glyphs are tested but never become part
  // of it.
  aScriptSegment->ResetSequence();
  aScriptSegment->InSequence(aIndex);
  TRevDepth depth(aScriptSegment);
  // At the limit the records are left out but the match still counts: entered at depth 98 the
  // guard gives 99 and they run, entered at 99 it gives 100 and they do not.
  if (depth.Depth() < kMaxRevDepth) {
    if (data) {
      QString text;
      if (!backIndexes.empty()) text += Names(aScriptSegment, " BackTrack:", backIndexes);
      text += Names(aScriptSegment, " Input:", {aIndex});
      if (!aheadIndexes.empty()) text += Names(aScriptSegment, " LookAhead:", aheadIndexes);
      data->StoreRuleMatch(Format(QStringLiteral("Match index %d :%s"), {aIndex, text}));
    }
    ApplyRecords(aScriptSegment, aAlternateIndex);
  }
  // True reports that the rule matched, even if no record changed the glyph.
  return true;
}

bool TGSUBRevChainingContextLookupSub::ApplyAtShaper(TScriptSegment* aScriptSegment, int32_t aIndex,
                                                     int32_t aAlternateIndex) {
  // Reverse chaining runs only as a lookup of its own, never nested.
  if (aScriptSegment->Depth() > 0 || fRule->SubstTables().Count() == 0 || !aScriptSegment->ValidIndex(aIndex))
    return false;
  TOTLFDebugData* data = aScriptSegment->DebugData();
  // Asked before the context, since a glyph no called lookup covers makes both matcher runs
  // needless.
  if (!IncludesGlyph(aScriptSegment->Items(aIndex)->Glyph(), data)) return false;
  const TShaperLookupProps props = TScriptSegment::ShaperProps(Parent()->Flags(), Parent()->MarkFilter());
  IShaperGlyphs& glyphs = aScriptSegment->ShaperGlyphs();
  const TShaperLookupContext& context = aScriptSegment->ShaperLookup();
  TRevChainCoverageTest backTrackTest(aScriptSegment, fRule->BackTrack());
  int32_t start = 0;
  if (!MatchBacktrack(glyphs, context, props, aIndex, fRule->BackTrack().Count(), &backTrackTest, start)) return false;
  TRevChainCoverageTest lookAheadTest(aScriptSegment, fRule->LookAhead());
  int32_t end = 0;
  // The lookahead begins at aIndex + 1, directly after the one input glyph.
  if (!MatchLookahead(glyphs, context, props, aIndex, aIndex + 1, fRule->LookAhead().Count(), &lookAheadTest, end))
    return false;
  if (data) {
    QString text;
    if (fRule->BackTrack().Count() > 0) text += Names(aScriptSegment, " BackTrack:", backTrackTest.Matched);
    text += QStringLiteral(" Input: ") + aScriptSegment->Items(aIndex)->GlyphName();
    if (fRule->LookAhead().Count() > 0) text += Names(aScriptSegment, " LookAhead:", lookAheadTest.Matched);
    data->StoreRuleMatch(Format(QStringLiteral("Match index %d :%s"), {aIndex, text}));
  }
  aScriptSegment->ResetSequence();
  aScriptSegment->InSequence(aIndex);
  // No limit is tested here because the depth was 0 on entry. Raising it to 1 makes a reverse
  // chaining rule reached from the records return at the first test above.
  TRevDepth depth(aScriptSegment);
  ApplyRecords(aScriptSegment, aAlternateIndex);
  return true;
}

// ---- the lookup

void TGSUBRevChainingContextLookup::SaveToUndoStream(TStream& aStream) {
  SaveFilterClass(aStream);
  // The number of records is known only after the loop, so a 0 holds its place and is overwritten
  // at the end. The stream must therefore allow seeking back.
  const int64_t countAt = aStream.Position();
  WriteInt32(aStream, 0);
  int32_t records = 0;
  for (int32_t i = 0; i < SubTables().Count(); ++i) {
    TGSUBRevChainingContextLookupSub* sub = Sub(i);
    // Only subtables about to be deleted are saved, each with its index so that it can be matched
    // to its place again. CalculateDeletionFlags has to run first, or no record is written.
    if (!sub->Flags().Contains(TContextFlag::ccfDelete)) continue;
    WriteInt32(aStream, i);
    WriteBoolean(aStream, true);
    sub->SaveToUndoStream(aStream);
    ++records;
  }
  const int64_t end = aStream.Position();
  aStream.SetPosition(countAt);
  WriteInt32(aStream, records);
  // Back to the end, so that whatever the caller writes next does not overwrite the first record.
  aStream.SetPosition(end);
}

void TGSUBRevChainingContextLookup::LoadFromUndoStream(TStream& aStream) {
  // The filter class comes first, in the order SaveToUndoStream wrote it. References to lookups
  // are resolved only after the subtables have been read.
  LoadFilterClass(aStream);
  if (LoadContextSubTablesFromUndoStream(*this, aStream, "reverse chaining undo record"))
    ResolveLookupReferences(nullptr);
}

void TGSUBRevChainingContextLookup::DeleteMarkedGlyphs() {
  TAbstractFeatureSetLookup::DeleteMarkedGlyphs();
  // Counts down so that a deletion does not move the subtables still to be looked at.
  for (int32_t i = SubTables().Count() - 1; i >= 0; --i)
    if (Sub(i)->Flags().Contains(TContextFlag::ccfDelete)) SubTables().Delete(i);
}

void TGSUBRevChainingContextLookup::RemoveLookup(TAbstractFeatureSetLookup* aLookup) {
  // Removes the whole subtable, as it has just the one rule and that rule calls the lookup.
  for (int32_t i = SubTables().Count() - 1; i >= 0; --i)
    if (Sub(i)->UsesLookup(aLookup)) SubTables().Delete(i);
}

void TGSUBRevChainingContextLookup::SaveToInternalStream() {
  // Empties the rules' records, so anything that needs to know which lookups are called, such as
  // LookupsOnlyReverseChainingCalls, must run before this.
  for (int32_t i = 0; i < SubTables().Count(); ++i) Sub(i)->PrepareForExport();
}

// Finds the lookups that are called by reverse chaining rules and by nothing else. It collects all
// those called, recounts the references without the reverse rules and drops each lookup that still
// has one. A lookup called by a reverse rule and also listed in a feature has a count above 0 and
// is left out.
std::unordered_set<const TAbstractFeatureSetLookup*> LookupsOnlyReverseChainingCalls(TOpenTypeFeatureSet& aSet) {
  std::unordered_set<const TAbstractFeatureSetLookup*> called;
  for (const TAbstractFeatureSetLookup* lookup : aSet.Lookups())
    if (const auto* reverse = dynamic_cast<const TGSUBRevChainingContextLookup*>(lookup))
      for (int32_t i = 0; i < reverse->SubTables().Count(); ++i)
        for (const TContextSubstTable* record : reverse->Sub(i)->Rule().SubstTables())
          if (record->Table) called.insert(record->Table);
  // With nothing called, the reference counts stay untouched; past this point they are cleared and
  // rebuilt, and are left without the calls of reverse chaining rules.
  if (called.empty()) return called;
  // Every other reference: the features' lookups and the calls of every
  // lookup but those of reverse chaining rules.
  TFeatureSetLookupList& lookups = aSet.Lookups();
  lookups.ClearReferences();
  for (const TOpenTypeFeatureList* features : {&aSet.Features(), &aSet.VarFeatures()})
    for (const TOpenTypeFeature* feature : features->List())
      for (TAbstractFeatureSetLookup* lookup : feature->Lookups().List()) lookup->Reference();
  lookups.ReferenceLookups(false);
  std::erase_if(called, [](const TAbstractFeatureSetLookup* aLookup) { return aLookup->RefCount() > 0; });
  return called;
}

void RegisterReverseChainingLookups(TOpenTypeFeatureSet& aSet) {
  aSet.RegisterLookupClass(17, [](TOpenTypeFeatureSet* aFs) { return new TGSUBRevChainingContextLookup(aFs); });
  // 8 is the lookup type number OpenType gives reverse chaining in the GSUB table.
  aSet.RegisterFontLookupClass(false, 8,
                               [](TOpenTypeFeatureSet* aFs) { return new TGSUBRevChainingContextLookup(aFs); });
}

}  // namespace qm
