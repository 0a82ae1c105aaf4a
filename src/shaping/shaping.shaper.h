#pragma once
// The shaping state every glyph of a segment carries, and the matcher the
// lookups use to decide which glyphs they skip and whether an input,
// backtrack or lookahead sequence matches. The glyphs are seen through
// IShaperGlyphs, so the matcher works on any glyph array.
#include <cstdint>
#include <memory>
#include <vector>

namespace qm {

class TGlyphCore;

// A lookup's mark filtering set, asked of each mark the matcher passes (and
// only when the lookup has one); the layout model's lookups implement it
// over their filter class.
class IShaperMarkFilter {
 public:
  virtual bool HoldsGlyph(const TGlyphCore* aGlyph) const = 0;

 protected:
  ~IShaperMarkFilter() = default;
};

// ---- enumerations and bit sets of the state

enum class TShaperUnicodeProp : uint8_t {
  supIgnorable, supHidden, supZWJ, supZWNJ, supVariationSelector
};
enum class TShaperGlyphProp : uint8_t { sgpSubstituted, sgpLigated, sgpMultiplied };
enum class TShaperMaskFeature : uint8_t { smfRphf, smfPref, smfBlwf, smfAbvf, smfHalf, smfPstf, smfInit };

// A one-byte set over a small enumeration, bit n for value n.
template <class E>
struct TShaperByteSet {
  uint8_t Bits = 0;
  constexpr TShaperByteSet() = default;
  constexpr explicit TShaperByteSet(uint8_t aBits) : Bits(aBits) {}
  constexpr TShaperByteSet(std::initializer_list<E> aValues) {
    for (E v : aValues) Bits |= Bit(v);
  }
  static constexpr uint8_t Bit(E aValue) { return uint8_t(1u << unsigned(aValue)); }
  constexpr bool Contains(E aValue) const { return (Bits & Bit(aValue)) != 0; }
  constexpr void Include(E aValue) { Bits |= Bit(aValue); }
  constexpr void Exclude(E aValue) { Bits &= uint8_t(~Bit(aValue)); }
  constexpr bool Empty() const { return Bits == 0; }
  constexpr bool Shares(TShaperByteSet aOther) const { return (Bits & aOther.Bits) != 0; }
  constexpr bool operator==(const TShaperByteSet&) const = default;
};

using TShaperUnicodeProps = TShaperByteSet<TShaperUnicodeProp>;
using TShaperGlyphProps = TShaperByteSet<TShaperGlyphProp>;
using TShaperMask = TShaperByteSet<TShaperMaskFeature>;
// Every one of the seven mask features.
inline constexpr uint8_t ShaperMaskAll = 127;

enum class TShaperGlyphClass : uint8_t { sgcUnclassified, sgcBase, sgcLigature, sgcMark };

enum class TShaperSpaceType : uint8_t {
  sstNotSpace, sstEm, sstEm2, sstEm3, sstEm4, sstEm5, sstEm6, sstEm16, sst4Em18, sstSpace, sstFigure,
  sstPunctuation, sstNarrow
};

enum class TShaperTable : uint8_t { sttGSUB, sttGPOS };

// ---- Unicode properties of the state

bool IsDefaultIgnorableCodePoint(int32_t aCodePoint);
TShaperUnicodeProps ShaperUnicodeProps(int32_t aCodePoint);
bool IsVariationSelector(int32_t aCodePoint);

// ---- the state of one glyph: nine bytes

#pragma pack(push, 1)
struct TShaperGlyphState {
  TShaperUnicodeProps UnicodeProps;
  TShaperSpaceType SpaceFallback = TShaperSpaceType::sstNotSpace;
  TShaperGlyphProps GlyphProps;
  bool NoGlyphClass = false;
  // Bits 7-5 ligature id, bit 4 ligature base, bits 3-0 component count of
  // a base, else the component index (0: not attached).
  uint8_t LigProps = 0;
  uint8_t IndicCategory = 0;
  uint8_t IndicPosition = 0;
  // Syllable serial in the high nibble, syllable type in the low one.
  uint8_t Syllable = 0;
  TShaperMask Mask;

  static TShaperGlyphState ForCodePoint(int32_t aCodePoint);

  bool IsDefaultIgnorable() const {
    return UnicodeProps.Contains(TShaperUnicodeProp::supIgnorable) &&
           !GlyphProps.Contains(TShaperGlyphProp::sgpSubstituted);
  }
  bool IsHidden() const { return UnicodeProps.Contains(TShaperUnicodeProp::supHidden); }
  bool IsZWJ() const { return UnicodeProps.Contains(TShaperUnicodeProp::supZWJ); }
  bool IsZWNJ() const { return UnicodeProps.Contains(TShaperUnicodeProp::supZWNJ); }
  bool IsSubstituted() const { return GlyphProps.Contains(TShaperGlyphProp::sgpSubstituted); }
  bool IsLigated() const { return GlyphProps.Contains(TShaperGlyphProp::sgpLigated); }
  bool IsMultiplied() const { return GlyphProps.Contains(TShaperGlyphProp::sgpMultiplied); }
  bool LigatedAndDidntMultiply() const { return IsLigated() && !IsMultiplied(); }
  // False for a ligated glyph or a category above 31.
  bool IndicIsOneOf(uint32_t aSet) const;
  uint8_t LigId() const { return uint8_t(LigProps >> 5); }
  bool IsLigatureBase() const { return (LigProps & 0x10) != 0; }
  uint8_t LigComp() const { return IsLigatureBase() ? 0 : uint8_t(LigProps & 0x0F); }
  uint8_t LigNumComps(TShaperGlyphClass aClass) const;
  uint8_t LigNumCompsInLigation(TShaperGlyphClass aClass) const;
  void SetLigPropsForLigature(uint8_t aLigId, uint8_t aNumComps);
  void SetLigPropsForMark(uint8_t aLigId, uint8_t aComp);
  void Substitute();
  void Multiply(uint8_t aComp, int32_t aCount);
  void ClearLigatedAndMultiplied();
  void Unhide() { UnicodeProps.Exclude(TShaperUnicodeProp::supHidden); }
};
#pragma pack(pop)
static_assert(sizeof(TShaperGlyphState) == 9, "the shaper state is nine bytes");

// The per-segment ligature-id counter: ids run 1..7, then 1 again, never 0.
struct TShaperLigIds {
  uint8_t Serial = 0;
  uint8_t Allocate();
};

struct TShaperLookupMask {
  bool Global = false;
  TShaperMask Features;
  bool Covers(TShaperMask aMask) const { return Global || Features.Shares(aMask); }
};

// The lookup the staged pass is applying; all zero outside it.
struct TShaperLookupContext {
  bool Active = false;
  TShaperTable Table = TShaperTable::sttGSUB;
  TShaperLookupMask Mask;
  bool AutoZWNJ = false;
  bool AutoZWJ = false;
  bool PerSyllable = false;
  bool Random = false;
};

struct TShaperLookupProps {
  bool IgnoreBaseGlyphs = false;
  bool IgnoreLigatures = false;
  bool IgnoreMarks = false;
  const IShaperMarkFilter* MarkFilter = nullptr;  // not owned

  static TShaperLookupProps Make(bool aIgnoreBaseGlyphs, bool aIgnoreLigatures, bool aIgnoreMarks,
                                 const IShaperMarkFilter* aMarkFilter);
  TShaperLookupProps WithoutIgnoreFlags() const;
};

// The matcher's view of one glyph.
struct TShaperMatchGlyph {
  TShaperGlyphState State;
  TShaperGlyphClass GlyphClass = TShaperGlyphClass::sgcUnclassified;
  bool InMarkFilter = false;
};

enum class TShaperFuncResult : uint8_t { sfrNone, sfrYes, sfrNo };
enum class TShaperMaySkip : uint8_t { smsNo, smsYes, smsMaybe };
enum class TShaperMayMatch : uint8_t { smmNo, smmYes, smmMaybe };
enum class TShaperMatchResult : uint8_t { smrMatch, smrNotMatch, smrSkip };

// ---- the contract between the matcher, the segment and the lookups

class IShaperGlyphs {
 public:
  virtual ~IShaperGlyphs() = default;
  virtual int32_t GlyphCount() = 0;
  // InMarkFilter only for a mark in aMarkFilter (false without a filter).
  virtual void GetGlyph(int32_t aIndex, const IShaperMarkFilter* aMarkFilter, TShaperMatchGlyph& aGlyph) = 0;
};

class IShaperMatchTest {
 public:
  virtual ~IShaperMatchTest() = default;
  // Whether glyph aIndex matches pattern item aPosition (0: the first item
  // after the start glyph).
  virtual bool Matches(int32_t aIndex, int32_t aPosition) = 0;
};

class IShaperNestedLookups {
 public:
  virtual ~IShaperNestedLookups() = default;
  // Applies the nested lookup of record aRecord at glyph aPosition.
  virtual bool Apply(int32_t aRecord, int32_t aPosition) = 0;
  virtual int32_t RunLength() = 0;
};

using IShaperGlyphsPtr = std::shared_ptr<IShaperGlyphs>;

// Inline, with the matcher's skip and match tests below: the walk and the
// matcher ask them for every glyph they pass.
inline bool MatchesLookupProps(const TShaperMatchGlyph& aGlyph, const TShaperLookupProps& aProps) {
  switch (aGlyph.GlyphClass) {
    case TShaperGlyphClass::sgcBase: return !aProps.IgnoreBaseGlyphs;
    case TShaperGlyphClass::sgcLigature: return !aProps.IgnoreLigatures;
    case TShaperGlyphClass::sgcMark:
      if (aProps.IgnoreMarks) return false;
      return !aProps.MarkFilter || aGlyph.InMarkFilter;
    case TShaperGlyphClass::sgcUnclassified: break;
  }
  return true;
}
bool LookupMayApplyAt(IShaperGlyphs& aGlyphs, const TShaperLookupContext& aContext,
                      const TShaperLookupProps& aProps, int32_t aIndex);

struct TShaperMatcher {
  TShaperLookupProps Props;
  bool IgnoreZWNJ = false;
  bool IgnoreZWJ = false;
  bool IgnoreHidden = false;
  bool MaskAny = false;
  TShaperLookupMask Mask;
  bool PerSyllable = false;
  uint8_t Syllable = 0;

  void Init(const TShaperLookupContext& aContext, const TShaperLookupProps& aProps, bool aContextMatch);
  TShaperMaySkip MaySkip(const TShaperMatchGlyph& aGlyph) const;
  bool MaskAndSyllableMatch(const TShaperMatchGlyph& aGlyph) const;
  TShaperMayMatch MayMatch(const TShaperMatchGlyph& aGlyph, TShaperFuncResult aFuncResult) const;
  TShaperMatchResult Match(const TShaperMatchGlyph& aGlyph, TShaperFuncResult aFuncResult) const;
};

inline TShaperMaySkip TShaperMatcher::MaySkip(const TShaperMatchGlyph& aGlyph) const {
  if (!MatchesLookupProps(aGlyph, Props)) return TShaperMaySkip::smsYes;
  const TShaperGlyphState& s = aGlyph.State;
  if (!s.IsDefaultIgnorable()) return TShaperMaySkip::smsNo;
  if ((s.IsZWNJ() && !IgnoreZWNJ) || (s.IsZWJ() && !IgnoreZWJ) || (s.IsHidden() && !IgnoreHidden))
    return TShaperMaySkip::smsNo;
  return TShaperMaySkip::smsMaybe;
}

inline bool TShaperMatcher::MaskAndSyllableMatch(const TShaperMatchGlyph& aGlyph) const {
  if (!MaskAny && !Mask.Covers(aGlyph.State.Mask)) return false;
  if (PerSyllable && Syllable != 0 && Syllable != aGlyph.State.Syllable) return false;
  return true;
}

inline TShaperMatchResult MatchResultOf(TShaperMaySkip aMaySkip, TShaperMayMatch aMayMatch) {
  if (aMayMatch == TShaperMayMatch::smmYes ||
      (aMayMatch == TShaperMayMatch::smmMaybe && aMaySkip == TShaperMaySkip::smsNo))
    return TShaperMatchResult::smrMatch;
  if (aMaySkip != TShaperMaySkip::smsNo) return TShaperMatchResult::smrSkip;
  return TShaperMatchResult::smrNotMatch;
}

struct TShaperSkippingIterator {
  IShaperGlyphs* Glyphs = nullptr;  // not owned
  TShaperMatcher Matcher;
  IShaperMatchTest* MatchTest = nullptr;  // may be nil, not owned
  int32_t Idx = 0;
  int32_t EndIndex = 0;
  int32_t Position = 0;

  void Init(IShaperGlyphs& aGlyphs, const TShaperLookupContext& aContext, const TShaperLookupProps& aProps,
            bool aContextMatch);
  void Reset(int32_t aStart, int32_t aCurrent);
  void ResetFast(int32_t aIndex) { Idx = aIndex; }
  void SetPattern(IShaperMatchTest* aTest) {
    MatchTest = aTest;
    Position = 0;
  }
  TShaperMatchGlyph Glyph(int32_t aIndex) const;
  TShaperMaySkip MaySkip(int32_t aIndex) const;
  TShaperMatchResult MatchAt(int32_t aIndex) const;
  bool Next();
  bool Prev();
};

// ---- sequence matching

// The longest input a rule may match, and the most positions a nested
// lookup may grow a match to.
inline constexpr int32_t ShaperMaxContextLength = 64;

bool MatchInput(IShaperGlyphs& aGlyphs, const TShaperLookupContext& aContext, const TShaperLookupProps& aProps,
                int32_t aStart, int32_t aCount, IShaperMatchTest* aTest, std::vector<int32_t>& aPositions,
                int32_t& aEnd, int32_t& aTotalComponents);
bool MatchBacktrack(IShaperGlyphs& aGlyphs, const TShaperLookupContext& aContext,
                    const TShaperLookupProps& aProps, int32_t aStart, int32_t aCount, IShaperMatchTest* aTest,
                    int32_t& aMatchStart);
bool MatchLookahead(IShaperGlyphs& aGlyphs, const TShaperLookupContext& aContext,
                    const TShaperLookupProps& aProps, int32_t aCurrent, int32_t aEnd, int32_t aCount,
                    IShaperMatchTest* aTest, int32_t& aEndIndex);
int32_t SkipNextGlyph(IShaperGlyphs& aGlyphs, const TShaperLookupContext& aContext,
                      const TShaperLookupProps& aProps, int32_t aIndex);
int32_t SkipPrevGlyph(IShaperGlyphs& aGlyphs, const TShaperLookupContext& aContext,
                      const TShaperLookupProps& aProps, int32_t aIndex);
int32_t FindPrevBaseGlyph(IShaperGlyphs& aGlyphs, const TShaperLookupContext& aContext, int32_t aIndex,
                          IShaperMatchTest* aBaseTest);
bool MarkBaseAccepts(IShaperGlyphs& aGlyphs, int32_t aIndex);
bool MarksAttachable(const TShaperGlyphState& aMark1, const TShaperGlyphState& aMark2);
int32_t LigatureComponentForMark(const TShaperGlyphState& aLigature, const TShaperGlyphState& aMark,
                                 int32_t aComponentCount);
// aPositions holds aCount entries on entry and the adjusted ones on return.
int32_t AdjustMatchPositions(std::vector<int32_t>& aPositions, int32_t aCount, int32_t aEnd,
                             const std::vector<int32_t>& aSequenceIndexes, IShaperNestedLookups& aNested);
// aStates: the states from the first matched glyph to the end of the
// segment; aPositions: the matched glyphs relative to the first (0 first).
void LigateInput(std::vector<TShaperGlyphState*>& aStates, const std::vector<int32_t>& aPositions,
                 const std::vector<TShaperGlyphClass>& aClasses, TShaperLigIds& aLigIds);

}  // namespace qm
