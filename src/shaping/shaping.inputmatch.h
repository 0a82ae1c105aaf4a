#pragma once
// The input match of the rules a lookup tries at one start glyph. Those
// rules share what MatchInput reads first: the start glyph and the glyphs
// after it that the lookup skips or not. Here they are read once, as far as
// the longest rule tried needs, and each rule's answer is MatchInput's for
// that rule alone. The glyphs may not change while the rules are tried.
#include <cstdint>
#include <vector>

#include "shaping/shaping.shaper.h"

namespace qm {

// What MatchInput and TShaperInputMatch::Match share: how a match begins
// and ends, and which glyphs after the start it may take as components.
namespace shaperinput {

// The outputs as for no match, then the answer where the glyphs after the
// start do not decide: 1 for a rule of one glyph (its positions and
// components set), 0 for a count no rule has; -1 where they decide.
inline int Begin(int32_t aStart, const TShaperMatchGlyph& aFirst, int32_t aCount, std::vector<int32_t>& aPositions,
                 int32_t& aEnd, int32_t& aTotalComponents) {
  aEnd = aStart;
  aTotalComponents = 0;
  aPositions.clear();
  if (aCount == 1) {
    aPositions.push_back(aStart);
    aEnd = aStart + 1;
    aTotalComponents = aFirst.State.LigNumComps(aFirst.GlyphClass);
    return 1;
  }
  return aCount < 1 || aCount > ShaperMaxContextLength ? 0 : -1;
}
// The base of the ligature whose component the start glyph sits on: the
// nearest glyph before it of the ligature id with component 0 (none in
// GPOS); -1 without one.
int32_t LigatureBase(IShaperGlyphs& aGlyphs, const TShaperLookupContext& aContext, const IShaperMarkFilter* aMarkFilter,
                     int32_t aStart, uint8_t aLigId);
// Whether the match may take a glyph of ligature id aLigId and component
// aLigComp after aFirst. A start glyph on a component of an earlier
// ligature is left only when the lookup skips that ligature's base
// (aBaseSkipped, asked only where it decides); else a glyph on another
// ligature's component is not taken.
template <class F>
bool MayTake(const TShaperMatchGlyph& aFirst, uint8_t aLigId, uint8_t aLigComp, F&& aBaseSkipped) {
  const uint8_t firstLigId = aFirst.State.LigId();
  const uint8_t firstLigComp = aFirst.State.LigComp();
  if (firstLigId && firstLigComp) return (aLigId == firstLigId && aLigComp == firstLigComp) || aBaseSkipped();
  return !(aLigId && aLigComp && aLigId != firstLigId);
}
// The outputs of a match of aCount glyphs at aPositions, ending before
// aEnd, whose glyphs after the start have aComponents components.
inline void End(const int32_t* aMatched, int32_t aCount, int32_t aMatchEnd, int32_t aComponents,
                const TShaperMatchGlyph& aFirst, std::vector<int32_t>& aPositions, int32_t& aEnd,
                int32_t& aTotalComponents) {
  aPositions.assign(aMatched, aMatched + aCount);
  aEnd = aMatchEnd;
  aTotalComponents = aComponents + aFirst.State.LigNumComps(aFirst.GlyphClass);
}

}  // namespace shaperinput

class TShaperInputMatch {
 public:
  // aContext and aGlyphs outlive the match.
  TShaperInputMatch(IShaperGlyphs& aGlyphs, const TShaperLookupContext& aContext, const TShaperLookupProps& aProps,
                    int32_t aStart);

  // What MatchInput(aGlyphs, aContext, aProps, aStart, aCount, aTest, ...)
  // gives; aTest is asked what MatchInput would ask it (a rule that needs
  // more room than kept is asked again from its start).
  bool Match(int32_t aCount, IShaperMatchTest* aTest, std::vector<int32_t>& aPositions, int32_t& aEnd,
             int32_t& aTotalComponents);

  // Where every rule of two or more glyphs takes its second glyph, asked
  // before the rules with a pattern: the index of the first glyph after the
  // start when the lookup may not skip it (the rule's pattern must take it),
  // kNoSecond when no such rule can match (no glyph follows, or that glyph's
  // mask or syllable does not match), kSecondOpen when the glyph is an
  // ignorable the pattern may take or pass.
  static constexpr int32_t kNoSecond = -1;
  static constexpr int32_t kSecondOpen = -2;
  int32_t SecondGlyph();

 private:
  // A glyph after the start that the lookup does not skip outright.
  // Plain data without initial values, so the room costs nothing to make.
  struct TFollower {
    int32_t Index;
    uint8_t LigId;
    uint8_t LigComp;
    uint8_t Components;  // its components in a ligation
    bool MaybeSkipped;   // a default ignorable: skipped unless the pattern takes it
    bool MaskMatches;
  };
  // Room for the longest rule's glyphs and a few ignorables between them;
  // a rule that needs more is matched by MatchInput itself.
  static constexpr int32_t kRoom = ShaperMaxContextLength + 16;

  // Whether follower aIndex is read (false at the end of the glyphs or of
  // the room).
  bool Reach(int32_t aIndex);
  // Whether the start glyph's ligature, when the match leaves its
  // component, is one the lookup skips: asked once.
  bool LigatureBaseSkipped();

  IShaperGlyphs& fGlyphs;
  const TShaperLookupContext& fContext;
  TShaperLookupProps fProps;
  TShaperMatcher fMatcher;
  TShaperMatchGlyph fFirst;
  int32_t fStart;
  int32_t fGlyphCount;
  int32_t fNext;  // the last glyph read
  int32_t fCount = 0;  // followers read
  bool fEnded = false;  // no glyph left to read
  int8_t fLigatureBase = -1;  // -1 not asked, else LigatureBaseSkipped's answer
  TFollower fFollowers[kRoom];
};

}  // namespace qm
