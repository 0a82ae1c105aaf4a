#include "shaping/shaping.inputmatch.h"

namespace qm {

namespace shaperinput {

int32_t LigatureBase(IShaperGlyphs& aGlyphs, const TShaperLookupContext& aContext, const IShaperMarkFilter* aMarkFilter,
                     int32_t aStart, uint8_t aLigId) {
  TShaperMatchGlyph glyph;
  for (int32_t j = aContext.Table == TShaperTable::sttGPOS ? 0 : aStart; j > 0; --j) {
    aGlyphs.GetGlyph(j - 1, aMarkFilter, glyph);
    if (glyph.State.LigId() != aLigId) break;
    if (glyph.State.LigComp() == 0) return j - 1;
  }
  return -1;
}

}  // namespace shaperinput

TShaperInputMatch::TShaperInputMatch(IShaperGlyphs& aGlyphs, const TShaperLookupContext& aContext,
                                     const TShaperLookupProps& aProps, int32_t aStart)
    : fGlyphs(aGlyphs), fContext(aContext), fProps(aProps), fStart(aStart), fNext(aStart) {
  aGlyphs.GetGlyph(aStart, aProps.MarkFilter, fFirst);
  fMatcher.Init(aContext, aProps, false);
  fMatcher.Syllable = fFirst.State.Syllable;
  fGlyphCount = aGlyphs.GlyphCount();
}

bool TShaperInputMatch::Reach(int32_t aIndex) {
  while (fCount <= aIndex) {
    if (fEnded || fCount == kRoom) return false;
    if (fNext >= fGlyphCount - 1) {
      fEnded = true;
      return false;
    }
    ++fNext;
    TShaperMatchGlyph glyph;
    fGlyphs.GetGlyph(fNext, fProps.MarkFilter, glyph);
    const TShaperMaySkip skip = fMatcher.MaySkip(glyph);
    if (skip == TShaperMaySkip::smsYes) continue;
    TFollower& f = fFollowers[fCount++];
    f.Index = fNext;
    f.LigId = glyph.State.LigId();
    f.LigComp = glyph.State.LigComp();
    f.Components = glyph.State.LigNumCompsInLigation(glyph.GlyphClass);
    f.MaybeSkipped = skip == TShaperMaySkip::smsMaybe;
    f.MaskMatches = fMatcher.MaskAndSyllableMatch(glyph);
  }
  return true;
}

bool TShaperInputMatch::LigatureBaseSkipped() {
  if (fLigatureBase < 0) {
    const int32_t base = shaperinput::LigatureBase(fGlyphs, fContext, fProps.MarkFilter, fStart, fFirst.State.LigId());
    bool skipped = false;
    if (base >= 0) {
      TShaperMatchGlyph glyph;
      fGlyphs.GetGlyph(base, fProps.MarkFilter, glyph);
      skipped = fMatcher.MaySkip(glyph) == TShaperMaySkip::smsYes;
    }
    fLigatureBase = skipped ? 1 : 0;
  }
  return fLigatureBase == 1;
}

int32_t TShaperInputMatch::SecondGlyph() {
  // Match's first step of its second glyph, with a pattern: the room holds
  // at least one follower, so Reach fails only at the end of the glyphs.
  if (fCount == 0 && !Reach(0)) return kNoSecond;
  const TFollower& next = fFollowers[0];
  if (next.MaybeSkipped) return kSecondOpen;
  return next.MaskMatches ? next.Index : kNoSecond;
}

bool TShaperInputMatch::Match(int32_t aCount, IShaperMatchTest* aTest, std::vector<int32_t>& aPositions,
                              int32_t& aEnd, int32_t& aTotalComponents) {
  if (const int answer = shaperinput::Begin(fStart, fFirst, aCount, aPositions, aEnd, aTotalComponents); answer >= 0)
    return answer == 1;
  // Most rules tried do not match: the positions go to the caller's list
  // only with a match.
  int32_t positions[ShaperMaxContextLength];
  positions[0] = fStart;
  int32_t sum = 0;
  int32_t k = 0;  // the next follower
  for (int32_t i = 1; i < aCount; ++i) {
    // The iterator's step to the next glyph the rule takes: a glyph it may
    // not skip matches or ends the match, an ignorable matches only when
    // the pattern takes it.
    const TFollower* f = nullptr;
    while (!f) {
      if (k >= fCount && !Reach(k)) {
        if (!fEnded) {
          // Out of room: the rule is matched alone.
          return MatchInput(fGlyphs, fContext, fProps, fStart, aCount, aTest, aPositions, aEnd,
                            aTotalComponents);
        }
        return false;
      }
      const TFollower& next = fFollowers[k++];
      const bool taken = next.MaskMatches && (!aTest || aTest->Matches(next.Index, i - 1));
      if (next.MaybeSkipped) {
        // Without a pattern an ignorable is only skipped (a maybe does not match).
        if (taken && aTest) f = &next;
        continue;
      }
      if (!taken) return false;
      f = &next;
    }
    positions[i] = f->Index;
    if (!shaperinput::MayTake(fFirst, f->LigId, f->LigComp, [this] { return LigatureBaseSkipped(); })) return false;
    sum += f->Components;
  }
  shaperinput::End(positions, aCount, positions[aCount - 1] + 1, sum, fFirst, aPositions, aEnd, aTotalComponents);
  return true;
}

}  // namespace qm
