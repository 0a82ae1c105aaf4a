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
