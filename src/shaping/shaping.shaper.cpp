/*
 * Decides which glyphs of a run a GSUB or GPOS lookup sees, matches or steps over, and keeps the
 * per-glyph state that later lookups depend on. A lookup's context and properties are loaded into
 * a matcher, a skipping iterator walks the run with it in either direction, and the input,
 * backtrack and lookahead matches are built on that walk. Two further steps work on matched
 * positions: one keeps them right while nested lookups change the run's length, the other merges
 * the matched glyphs' state into a ligature. The packed LigProps byte ties these together:
 * substitutions write it, and matching and mark attachment read it.
 */
#include "shaping/shaping.shaper.h"

#include "shaping/shaping.inputmatch.h"

#include <algorithm>

namespace qm {

// ---- Unicode properties

bool IsDefaultIgnorableCodePoint(int32_t aCodePoint) {
  const int32_t c = aCodePoint;
  return c == 0x00AD || c == 0x034F || c == 0x061C || (c >= 0x17B4 && c <= 0x17B5) ||
         (c >= 0x180B && c <= 0x180F) || (c >= 0x200B && c <= 0x200F) || (c >= 0x202A && c <= 0x202E) ||
         (c >= 0x2060 && c <= 0x206F) || (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF ||
         (c >= 0xFFF0 && c <= 0xFFF8) || (c >= 0x1D173 && c <= 0x1D17A) || (c >= 0xE0000 && c <= 0xE0FFF);
}

TShaperUnicodeProps ShaperUnicodeProps(int32_t aCodePoint) {
  using P = TShaperUnicodeProp;
  // The lowest ignorable code point is U+00AD, so the ASCII test is a shortcut that changes no
  // answer. The cases below apply to ignorable code points alone; one added there has to be in the
  // ignorable ranges too.
  if (aCodePoint < 0x80 || !IsDefaultIgnorableCodePoint(aCodePoint)) return {};
  const int32_t c = aCodePoint;
  // Hidden: the combining grapheme joiner, the Mongolian free variation
  // selectors and the tag characters stay out of every GPOS match.
  if (c == 0x034F || (c >= 0x180B && c <= 0x180D) || c == 0x180F || (c >= 0xE0020 && c <= 0xE007F))
    return {P::supIgnorable, P::supHidden};
  if (c == 0x200C) return {P::supIgnorable, P::supZWNJ};
  if (c == 0x200D) return {P::supIgnorable, P::supZWJ};
  return {P::supIgnorable};
}

bool IsVariationSelector(int32_t aCodePoint) {
  return (aCodePoint >= 0xFE00 && aCodePoint <= 0xFE0F) || (aCodePoint >= 0xE0100 && aCodePoint <= 0xE01EF);
}

// ---- state

TShaperGlyphState TShaperGlyphState::ForCodePoint(int32_t aCodePoint) {
  TShaperGlyphState state;
  state.UnicodeProps = ShaperUnicodeProps(aCodePoint);
  return state;
}

bool TShaperGlyphState::IndicIsOneOf(uint32_t aSet) const {
  // Bit n of aSet stands for category n, so a category above 31 has no bit and would make the
  // shift undefined. A ligated glyph belongs to no set, whatever category it still carries.
  if (IsLigated() || IndicCategory > 31) return false;
  return (aSet >> IndicCategory) & 1u;
}

uint8_t TShaperGlyphState::LigNumComps(TShaperGlyphClass aClass) const {
  if (aClass == TShaperGlyphClass::sgcLigature && IsLigatureBase()) return uint8_t(LigProps & 0x0F);
  return 1;
}

// Counts a glyph that was split earlier once: the output with component 0 stands for the whole,
// the others add 0. Three outputs numbered 0, 1, 2 contribute 1 + 0 + 0 when ligated again.
uint8_t TShaperGlyphState::LigNumCompsInLigation(TShaperGlyphClass aClass) const {
  if (IsMultiplied() && LigComp() != 0) return 0;
  return LigNumComps(aClass);
}

// The id sits in bits 5 to 7, the ligature mark in bit 4 and the component count in bits 0 to 3.
// Id 3 with 2 components gives 0x72; the same numbers set for a mark give 0x62, without bit 4.
// Counts keep their low four bits, so 15 is the largest.
void TShaperGlyphState::SetLigPropsForLigature(uint8_t aLigId, uint8_t aNumComps) {
  LigProps = uint8_t((aLigId << 5) | 0x10 | (aNumComps & 0x0F));
}

void TShaperGlyphState::SetLigPropsForMark(uint8_t aLigId, uint8_t aComp) {
  LigProps = uint8_t((aLigId << 5) | (aComp & 0x0F));
}

void TShaperGlyphState::Substitute() {
  GlyphProps.Include(TShaperGlyphProp::sgpSubstituted);
  NoGlyphClass = false;
}

void TShaperGlyphState::Multiply(uint8_t aComp, int32_t aCount) {
  if (aCount <= 1) {
    Substitute();
    return;
  }
  // A glyph already tied to a ligature keeps its id and component, so marks can still find their
  // place on it. Otherwise the output number is stored under id 0, where LigNumCompsInLigation and
  // MarkBaseAccepts read it.
  if (LigId() == 0) SetLigPropsForMark(0, aComp);
  GlyphProps.Include(TShaperGlyphProp::sgpSubstituted);
  GlyphProps.Include(TShaperGlyphProp::sgpMultiplied);
  NoGlyphClass = false;
}

void TShaperGlyphState::ClearLigatedAndMultiplied() {
  GlyphProps.Exclude(TShaperGlyphProp::sgpLigated);
  GlyphProps.Exclude(TShaperGlyphProp::sgpMultiplied);
}

// Gives ids 1 to 7 in turn, since three bits are stored and 0 means no ligature. After serial 7,
// serial 8 is passed over for its zero low bits and 9 gives id 1. Ids therefore repeat after seven
// ligatures, and equal ids are meaningful only between nearby glyphs.
uint8_t TShaperLigIds::Allocate() {
  do {
    Serial = Serial == 255 ? 1 : uint8_t(Serial + 1);
  } while ((Serial & 7) == 0);
  return uint8_t(Serial & 7);
}

// ---- lookup properties

TShaperLookupProps TShaperLookupProps::Make(bool aIgnoreBaseGlyphs, bool aIgnoreLigatures, bool aIgnoreMarks,
                                            const IShaperMarkFilter* aMarkFilter) {
  TShaperLookupProps props;
  props.IgnoreBaseGlyphs = aIgnoreBaseGlyphs;
  props.IgnoreLigatures = aIgnoreLigatures;
  props.IgnoreMarks = aIgnoreMarks;
  props.MarkFilter = aMarkFilter;
  return props;
}

// Drops the three ignore flags but keeps the mark filter.
TShaperLookupProps TShaperLookupProps::WithoutIgnoreFlags() const {
  return Make(false, false, false, MarkFilter);
}

bool LookupMayApplyAt(IShaperGlyphs& aGlyphs, const TShaperLookupContext& aContext,
                      const TShaperLookupProps& aProps, int32_t aIndex) {
  TShaperMatchGlyph glyph;
  aGlyphs.GetGlyph(aIndex, aProps.MarkFilter, glyph);
  return aContext.Mask.Covers(glyph.State.Mask) && MatchesLookupProps(glyph, aProps);
}

// ---- matcher

void TShaperMatcher::Init(const TShaperLookupContext& aContext, const TShaperLookupProps& aProps,
                          bool aContextMatch) {
  const bool gpos = aContext.Table == TShaperTable::sttGPOS;
  Props = aProps;
  // In GSUB a ZWNJ is ignored just in context, and there only with AutoZWNJ, so in the input it
  // can block a match. A ZWJ is ignored in any context, and in the input with AutoZWJ. GPOS
  // ignores ZWNJ and hidden glyphs everywhere.
  IgnoreZWNJ = gpos || (aContextMatch && aContext.AutoZWNJ);
  IgnoreZWJ = aContextMatch || aContext.AutoZWJ;
  IgnoreHidden = gpos;
  // The feature mask is asked of input glyphs; backtrack and lookahead glyphs may lie outside the
  // feature's range.
  MaskAny = aContextMatch;
  Mask = aContext.Mask;
  PerSyllable = !gpos && aContext.PerSyllable;
  Syllable = 0;
}

TShaperMayMatch TShaperMatcher::MayMatch(const TShaperMatchGlyph& aGlyph, TShaperFuncResult aFuncResult) const {
  // The mask and syllable test comes first, so a pattern's yes cannot bring in a glyph outside
  // them.
  if (!MaskAndSyllableMatch(aGlyph)) return TShaperMayMatch::smmNo;
  switch (aFuncResult) {
    case TShaperFuncResult::sfrYes: return TShaperMayMatch::smmYes;
    case TShaperFuncResult::sfrNo: return TShaperMayMatch::smmNo;
    case TShaperFuncResult::sfrNone: break;
  }
  return TShaperMayMatch::smmMaybe;
}

TShaperMatchResult TShaperMatcher::Match(const TShaperMatchGlyph& aGlyph, TShaperFuncResult aFuncResult) const {
  const TShaperMaySkip skip = MaySkip(aGlyph);
  if (skip == TShaperMaySkip::smsYes) return TShaperMatchResult::smrSkip;
  return MatchResultOf(skip, MayMatch(aGlyph, aFuncResult));
}

// ---- skipping iterator

void TShaperSkippingIterator::Init(IShaperGlyphs& aGlyphs, const TShaperLookupContext& aContext,
                                   const TShaperLookupProps& aProps, bool aContextMatch) {
  Glyphs = &aGlyphs;
  Matcher.Init(aContext, aProps, aContextMatch);
  MatchTest = nullptr;
  Idx = 0;
  EndIndex = aGlyphs.GlyphCount();
  Position = 0;
}

void TShaperSkippingIterator::Reset(int32_t aStart, int32_t aCurrent) {
  Idx = aStart;
  EndIndex = Glyphs->GlyphCount();
  // The syllable comes from aCurrent, not from the start: a lookahead starts behind the input but
  // has to stay in the syllable of the glyph the lookup applies to.
  Matcher.Syllable = Glyph(aCurrent).State.Syllable;
}

TShaperMatchGlyph TShaperSkippingIterator::Glyph(int32_t aIndex) const {
  TShaperMatchGlyph glyph;
  Glyphs->GetGlyph(aIndex, Matcher.Props.MarkFilter, glyph);
  return glyph;
}

TShaperMaySkip TShaperSkippingIterator::MaySkip(int32_t aIndex) const { return Matcher.MaySkip(Glyph(aIndex)); }

// Same verdict as the matcher's Match, but the pattern is asked last, and just for glyphs that are
// neither skipped outright nor ruled out by mask or syllable.
TShaperMatchResult TShaperSkippingIterator::MatchAt(int32_t aIndex) const {
  const TShaperMatchGlyph glyph = Glyph(aIndex);
  const TShaperMaySkip skip = Matcher.MaySkip(glyph);
  if (skip == TShaperMaySkip::smsYes) return TShaperMatchResult::smrSkip;
  TShaperMayMatch mayMatch;
  if (!Matcher.MaskAndSyllableMatch(glyph))
    mayMatch = TShaperMayMatch::smmNo;
  else if (!MatchTest)
    mayMatch = TShaperMayMatch::smmMaybe;
  else
    mayMatch = MatchTest->Matches(aIndex, Position) ? TShaperMayMatch::smmYes : TShaperMayMatch::smmNo;
  return MatchResultOf(skip, mayMatch);
}

// Moves before testing, so the glyph at the starting Idx is not itself tested. False means a
// mismatch or the end of the run; Idx then stays on the last glyph examined.
bool TShaperSkippingIterator::Next() {
  while (Idx < EndIndex - 1) {
    ++Idx;
    switch (MatchAt(Idx)) {
      case TShaperMatchResult::smrMatch: ++Position; return true;
      case TShaperMatchResult::smrNotMatch: return false;
      case TShaperMatchResult::smrSkip: break;
    }
  }
  return false;
}

bool TShaperSkippingIterator::Prev() {
  while (Idx > 0) {
    --Idx;
    switch (MatchAt(Idx)) {
      // Position counts up here as well, so a backtrack pattern is asked for its entries nearest
      // glyph first.
      case TShaperMatchResult::smrMatch: ++Position; return true;
      case TShaperMatchResult::smrNotMatch: return false;
      case TShaperMatchResult::smrSkip: break;
    }
  }
  return false;
}

// ---- sequence matching

namespace {

TShaperMatchGlyph GlyphAt(IShaperGlyphs& aGlyphs, int32_t aIndex, const IShaperMarkFilter* aFilter) {
  TShaperMatchGlyph glyph;
  aGlyphs.GetGlyph(aIndex, aFilter, glyph);
  return glyph;
}

enum class TLigBaseState : uint8_t { lbsNotChecked, lbsMaySkip, lbsMayNotSkip };

// The iterator's Next that also answers the glyph it stopped at, so the
// input match reads each glyph once.
bool NextWithGlyph(TShaperSkippingIterator& aIter, TShaperMatchGlyph& aGlyph) {
  // Repeats the tests of MatchAt in the same order; a change to the matching rules has to be made
  // in both.
  while (aIter.Idx < aIter.EndIndex - 1) {
    ++aIter.Idx;
    aIter.Glyphs->GetGlyph(aIter.Idx, aIter.Matcher.Props.MarkFilter, aGlyph);
    const TShaperMaySkip skip = aIter.Matcher.MaySkip(aGlyph);
    if (skip == TShaperMaySkip::smsYes) continue;
    TShaperMayMatch mayMatch;
    if (!aIter.Matcher.MaskAndSyllableMatch(aGlyph))
      mayMatch = TShaperMayMatch::smmNo;
    else if (!aIter.MatchTest)
      mayMatch = TShaperMayMatch::smmMaybe;
    else
      mayMatch = aIter.MatchTest->Matches(aIter.Idx, aIter.Position) ? TShaperMayMatch::smmYes
                                                                      : TShaperMayMatch::smmNo;
    switch (MatchResultOf(skip, mayMatch)) {
      case TShaperMatchResult::smrMatch: ++aIter.Position; return true;
      case TShaperMatchResult::smrNotMatch: return false;
      case TShaperMatchResult::smrSkip: break;
    }
  }
  return false;
}

}  // namespace

bool MatchInput(IShaperGlyphs& aGlyphs, const TShaperLookupContext& aContext, const TShaperLookupProps& aProps,
                int32_t aStart, int32_t aCount, IShaperMatchTest* aTest, std::vector<int32_t>& aPositions,
                int32_t& aEnd, int32_t& aTotalComponents) {
  const TShaperMatchGlyph first = GlyphAt(aGlyphs, aStart, aProps.MarkFilter);
  // A negative answer means the match is still open; 0 and 1 settle it here.
  if (const int answer = shaperinput::Begin(aStart, first, aCount, aPositions, aEnd, aTotalComponents); answer >= 0)
    return answer == 1;

  TShaperSkippingIterator iter;
  iter.Init(aGlyphs, aContext, aProps, false);
  // Reset(aStart, aStart) without reading the start glyph again.
  iter.Idx = aStart;
  iter.Matcher.Syllable = first.State.Syllable;
  iter.SetPattern(aTest);
  // Most rules tried do not match: the positions go to the caller's buffer
  // (which serves every rule it tries) only with a match.
  int32_t positions[ShaperMaxContextLength];
  // The loop below fills aCount entries of this fixed array, so a count above
  // ShaperMaxContextLength must not get this far.
  positions[0] = aStart;
  TLigBaseState ligBase = TLigBaseState::lbsNotChecked;
  // Looks for the ligature's base when MayTake first asks, then remembers the answer for the rest
  // of this match. Without a base the answer is no.
  const auto baseSkipped = [&] {
    if (ligBase == TLigBaseState::lbsNotChecked) {
      const int32_t base = shaperinput::LigatureBase(aGlyphs, aContext, aProps.MarkFilter, aStart, first.State.LigId());
      ligBase = base >= 0 && iter.MaySkip(base) == TShaperMaySkip::smsYes ? TLigBaseState::lbsMaySkip
                                                                           : TLigBaseState::lbsMayNotSkip;
    }
    return ligBase == TLigBaseState::lbsMaySkip;
  };
  int32_t sum = 0;
  TShaperMatchGlyph glyph;
  for (int32_t i = 1; i < aCount; ++i) {
    if (!NextWithGlyph(iter, glyph)) return false;
    positions[i] = iter.Idx;
    if (!shaperinput::MayTake(first, glyph.State.LigId(), glyph.State.LigComp(), baseSkipped)) return false;
    sum += glyph.State.LigNumCompsInLigation(glyph.GlyphClass);
  }
  shaperinput::End(positions, aCount, iter.Idx + 1, sum, first, aPositions, aEnd, aTotalComponents);
  return true;
}

bool MatchBacktrack(IShaperGlyphs& aGlyphs, const TShaperLookupContext& aContext,
                    const TShaperLookupProps& aProps, int32_t aStart, int32_t aCount, IShaperMatchTest* aTest,
                    int32_t& aMatchStart) {
  aMatchStart = aStart;
  if (aCount == 0) return true;
  TShaperSkippingIterator iter;
  iter.Init(aGlyphs, aContext, aProps, true);
  iter.Reset(aStart, aStart);
  iter.SetPattern(aTest);
  for (int32_t i = 0; i < aCount; ++i)
    if (!iter.Prev()) return false;
  // With aStart 5, two glyphs to match and an ignored mark at 3, the walk takes 4 and 2, and the
  // match starts at 2.
  aMatchStart = iter.Idx;
  return true;
}

bool MatchLookahead(IShaperGlyphs& aGlyphs, const TShaperLookupContext& aContext,
                    const TShaperLookupProps& aProps, int32_t aCurrent, int32_t aEnd, int32_t aCount,
                    IShaperMatchTest* aTest, int32_t& aEndIndex) {
  aEndIndex = aEnd;
  if (aCount == 0) return true;
  TShaperSkippingIterator iter;
  iter.Init(aGlyphs, aContext, aProps, true);
  // Next moves before it tests, so starting at aEnd - 1 makes aEnd the first glyph tried.
  iter.Reset(aEnd - 1, aCurrent);
  iter.SetPattern(aTest);
  for (int32_t i = 0; i < aCount; ++i)
    if (!iter.Next()) return false;
  aEndIndex = iter.Idx + 1;
  return true;
}

int32_t SkipNextGlyph(IShaperGlyphs& aGlyphs, const TShaperLookupContext& aContext,
                      const TShaperLookupProps& aProps, int32_t aIndex) {
  TShaperSkippingIterator iter;
  iter.Init(aGlyphs, aContext, aProps, false);
  iter.ResetFast(aIndex);
  // -1 covers both the end of the run and a glyph that stops the walk by not matching.
  return iter.Next() ? iter.Idx : -1;
}

int32_t SkipPrevGlyph(IShaperGlyphs& aGlyphs, const TShaperLookupContext& aContext,
                      const TShaperLookupProps& aProps, int32_t aIndex) {
  TShaperSkippingIterator iter;
  iter.Init(aGlyphs, aContext, aProps, false);
  iter.ResetFast(aIndex);
  return iter.Prev() ? iter.Idx : -1;
}

bool MarkBaseAccepts(IShaperGlyphs& aGlyphs, int32_t aIndex) {
  const TShaperMatchGlyph glyph = GlyphAt(aGlyphs, aIndex, nullptr);
  // A glyph that was not split, the first output of a split and the first glyph of the run accept
  // marks without a look at their neighbour.
  if (!glyph.State.IsMultiplied() || glyph.State.LigComp() == 0 || aIndex == 0) return true;
  const TShaperMatchGlyph prev = GlyphAt(aGlyphs, aIndex - 1, nullptr);
  if (prev.GlyphClass == TShaperGlyphClass::sgcMark || !prev.State.IsMultiplied()) return true;
  // A later glyph of one multiple substitution's output takes no mark.
  return !(glyph.State.LigId() == prev.State.LigId() && glyph.State.LigComp() == prev.State.LigComp() + 1);
}

int32_t FindPrevBaseGlyph(IShaperGlyphs& aGlyphs, const TShaperLookupContext& aContext, int32_t aIndex,
                          IShaperMatchTest* aBaseTest) {
  TShaperSkippingIterator iter;
  iter.Init(aGlyphs, aContext, TShaperLookupProps::Make(false, false, true, nullptr), false);
  // Walks by MatchAt instead of Prev, because a glyph that does not match must not end the search.
  // A later output of a split is passed over in favour of an earlier one, unless aBaseTest accepts
  // it as a base itself.
  for (int32_t j = aIndex - 1; j >= 0; --j) {
    TShaperMatchResult r = iter.MatchAt(j);
    if (r == TShaperMatchResult::smrMatch && !MarkBaseAccepts(aGlyphs, j) &&
        !(aBaseTest && aBaseTest->Matches(j, 0)))
      r = TShaperMatchResult::smrSkip;
    if (r == TShaperMatchResult::smrMatch) return j;
  }
  return -1;
}

// Marks with the same id attach if that id is 0 or they sit on the same component: id 2 component
// 1 and id 2 component 2 do not. With different ids, one of them must have an id with component 0,
// as a mark that is itself a ligature has.
bool MarksAttachable(const TShaperGlyphState& aMark1, const TShaperGlyphState& aMark2) {
  const uint8_t id1 = aMark1.LigId(), id2 = aMark2.LigId();
  const uint8_t c1 = aMark1.LigComp(), c2 = aMark2.LigComp();
  if (id1 == id2) return id1 == 0 || c1 == c2;
  return (id1 > 0 && c1 == 0) || (id2 > 0 && c2 == 0);
}

// Turns the mark's component, counted from 1, into an index from 0. With three components,
// component 2 gives 1 and component 5 is held to 2. A mark that does not belong to this ligature
// goes to the last component.
int32_t LigatureComponentForMark(const TShaperGlyphState& aLigature, const TShaperGlyphState& aMark,
                                 int32_t aComponentCount) {
  const uint8_t ligId = aLigature.LigId();
  const int32_t comp = aMark.LigComp();
  if (ligId != 0 && ligId == aMark.LigId() && comp != 0)
    return comp < aComponentCount ? comp - 1 : aComponentCount - 1;
  return aComponentCount - 1;
}

// Runs the nested lookups and repairs the positions after each change in length. Positions 4, 5, 6
// with end 7 become 4, 5, 6, 7 with end 8 when the lookup at 4 adds a glyph; if it removes one
// instead, they become 4, 5 with end 6. Later sequence indexes refer to the repaired list.
int32_t AdjustMatchPositions(std::vector<int32_t>& aPositions, int32_t aCount, int32_t aEnd,
                             const std::vector<int32_t>& aSequenceIndexes, IShaperNestedLookups& aNested) {
  int32_t count = aCount;
  int32_t end = aEnd;
  if (int32_t(aPositions.size()) < count) aPositions.resize(size_t(count), 0);
  for (size_t r = 0; r < aSequenceIndexes.size(); ++r) {
    const int32_t s = aSequenceIndexes[r];
    if (s < 0 || s >= count) continue;
    const int32_t len = aNested.RunLength();
    if (aPositions[size_t(s)] >= len) continue;
    if (!aNested.Apply(int32_t(r), aPositions[size_t(s)])) continue;
    int32_t delta = aNested.RunLength() - len;
    if (delta == 0) continue;
    end += delta;
    // With position 5, end 7 and three glyphs gone, the end would be 4; it is put back to 5 and
    // delta becomes -2.
    if (end < aPositions[size_t(s)]) {
      // More glyphs went than followed the position: the end stays on it.
      delta += aPositions[size_t(s)] - end;
      end = aPositions[size_t(s)];
    }
    int32_t next = s + 1;
    if (delta > 0) {
      if (count + delta > ShaperMaxContextLength) break;
      if (int32_t(aPositions.size()) < count + delta) aPositions.resize(size_t(count + delta), 0);
    } else {
      // No more entries can be dropped than follow s in the list. Moving next past the dropped
      // ones leaves the tail that survives.
      delta = std::max(delta, next - count);
      next -= delta;
    }
    // The tail is copied out first because source and target overlap when the list grows.
    const std::vector<int32_t> tail(aPositions.begin() + next, aPositions.begin() + count);
    std::copy(tail.begin(), tail.end(), aPositions.begin() + next + delta);
    next += delta;
    count += delta;
    // Entries made for added glyphs count on from s; the moved ones after them shift by delta.
    for (int32_t j = s + 1; j < next; ++j) aPositions[size_t(j)] = aPositions[size_t(j - 1)] + 1;
    for (; next < count; ++next) aPositions[size_t(next)] += delta;
  }
  aPositions.resize(size_t(count));
  return end;
}

void LigateInput(std::vector<TShaperGlyphState*>& aStates, const std::vector<int32_t>& aPositions,
                 const std::vector<TShaperGlyphClass>& aClasses, TShaperLigIds& aLigIds) {
  const size_t n = aPositions.size();
  if (n == 0 || aStates.empty()) return;
  TShaperGlyphState& first = *aStates[size_t(aPositions[0])];
  // A single glyph is a plain substitution: no id is used up and the ligated flag is not set.
  if (n < 2) {
    first.Substitute();
    return;
  }
  auto cls = [&](size_t i) { return i < aClasses.size() ? aClasses[i] : TShaperGlyphClass::sgcUnclassified; };
  int32_t total = first.LigNumComps(cls(0));
  bool allMarks = cls(0) == TShaperGlyphClass::sgcMark;
  bool othersMarks = true;
  for (size_t i = 1; i < n; ++i) {
    const TShaperGlyphState& s = *aStates[size_t(aPositions[i])];
    total += s.LigNumCompsInLigation(cls(i));
    if (cls(i) != TShaperGlyphClass::sgcMark) othersMarks = allMarks = false;
  }
  // A base with nothing but marks stays a base, and marks alone stay a mark. Neither gets a
  // ligature id, so marks attach to the result as to an ordinary glyph.
  const bool baseLigature = cls(0) == TShaperGlyphClass::sgcBase && othersMarks;
  const bool markLigature = allMarks;
  const bool isLigature = !baseLigature && !markLigature;
  const uint8_t ligId = isLigature ? aLigIds.Allocate() : 0;
  // These values must be read before SetLigPropsForLigature overwrites the byte they come from.
  uint8_t lastLigId = first.LigId();
  int32_t lastNum = first.LigNumComps(cls(0));
  int32_t soFar = lastNum;
  if (isLigature) first.SetLigPropsForLigature(ligId, uint8_t(total));
  first.GlyphProps.Include(TShaperGlyphProp::sgpSubstituted);
  first.GlyphProps.Include(TShaperGlyphProp::sgpLigated);
  first.GlyphProps.Exclude(TShaperGlyphProp::sgpMultiplied);
  first.NoGlyphClass = false;

  // Renumbers a mark from its old component to the new ligature's. If a two-component glyph is
  // followed by a single one, a mark on component 1 of the first gets 2 - 2 + 1 = 1, and a mark
  // after the second gets 3 - 1 + 1 = 3. Component 0 counts as the last component.
  auto reattach = [&](TShaperGlyphState& s) {
    int32_t c = s.LigComp();
    if (c == 0) c = lastNum;
    s.SetLigPropsForMark(ligId, uint8_t(soFar - lastNum + std::min(c, lastNum)));
  };
  for (size_t i = 1; i < n; ++i) {
    // Marks skipped between two components belong to the earlier one, so they are moved before
    // lastNum and soFar advance to glyph i.
    if (isLigature)
      for (int32_t k = aPositions[i - 1] + 1; k < aPositions[i]; ++k) reattach(*aStates[size_t(k)]);
    const TShaperGlyphState& s = *aStates[size_t(aPositions[i])];
    lastLigId = s.LigId();
    lastNum = s.LigNumCompsInLigation(cls(i));
    soFar += lastNum;
  }
  if (!markLigature && lastLigId != 0) {
    // Marks after the last component that sat on the same earlier ligature
    // now sit on the new one.
    for (size_t k = size_t(aPositions[n - 1]) + 1; k < aStates.size(); ++k) {
      TShaperGlyphState& s = *aStates[k];
      // Stops at the first glyph that was not a mark of that ligature. For a base with marks ligId
      // is 0, so the marks passed here lose their tie to the old id.
      if (s.LigId() != lastLigId || s.LigComp() == 0) break;
      reattach(s);
    }
  }
}

}  // namespace qm
