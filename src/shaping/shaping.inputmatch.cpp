#include "shaping/shaping.inputmatch.h"

namespace qm {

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
    const uint8_t ligId = fFirst.State.LigId();
    int32_t j = fContext.Table == TShaperTable::sttGPOS ? 0 : fStart;
    int32_t base = -1;
    TShaperMatchGlyph glyph;
    while (j > 0) {
      fGlyphs.GetGlyph(j - 1, fProps.MarkFilter, glyph);
      if (glyph.State.LigId() != ligId) break;
      if (glyph.State.LigComp() == 0) {
        base = j - 1;
        break;
      }
      --j;
    }
    bool skipped = false;
    if (base >= 0) {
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
  aEnd = fStart;
  aTotalComponents = 0;
  aPositions.clear();
  if (aCount == 1) {
    aPositions.push_back(fStart);
    aEnd = fStart + 1;
    aTotalComponents = fFirst.State.LigNumComps(fFirst.GlyphClass);
    return true;
  }
  if (aCount < 1 || aCount > ShaperMaxContextLength) return false;
  // Most rules tried do not match: the positions go to the caller's list
  // only with a match.
  int32_t positions[ShaperMaxContextLength];
  positions[0] = fStart;
  const uint8_t firstLigId = fFirst.State.LigId();
  const uint8_t firstLigComp = fFirst.State.LigComp();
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
    if (firstLigId && firstLigComp) {
      // The start glyph sits on a component of an earlier ligature: the
      // match may leave it only when the lookup would skip that ligature.
      if ((f->LigId != firstLigId || f->LigComp != firstLigComp) && !LigatureBaseSkipped()) return false;
    } else if (f->LigId && f->LigComp && f->LigId != firstLigId) {
      return false;
    }
    sum += f->Components;
  }
  aPositions.assign(positions, positions + aCount);
  aEnd = positions[aCount - 1] + 1;
  aTotalComponents = sum + fFirst.State.LigNumComps(fFirst.GlyphClass);
  return true;
}

}  // namespace qm
