#pragma once
// Normalizes a segment's characters against the font before the lookups:
// characters the font lacks are split into their canonical parts, marks are
// put into canonical order and joined again where the font has the
// composite; missing spaces fall back to the space glyph, a missing
// non-breaking hyphen to the hyphen. Works on code points through a small
// font adapter and maps every input character to the one it became.
#include <cstdint>
#include <vector>

#include "shaping/shaping.shaper.h"

namespace qm {

enum class TShaperNormalization : uint8_t { snDefault, snIndic };

// The feature-list entry of a text's "normalize" setting: the plain path
// then normalizes its segments too.
inline constexpr uint32_t NormalizeFeatureMarker = 0x01010101;

// Glyph numbers are the adapter's: 1 and up, 0 for none.
class IShaperNormalizeFont {
 public:
  virtual ~IShaperNormalizeFont() = default;
  virtual bool NominalGlyph(int32_t aCodePoint, int32_t& aGlyph) = 0;
  virtual bool VariationGlyph(int32_t aCodePoint, int32_t aSelector, int32_t& aGlyph) = 0;
};

struct TShaperNormalizedChar {
  int32_t CodePoint = 0;
  int32_t Glyph = 0;
  int32_t Source = 0;  // index of the input character it derives from
  bool Hidden = false;
  bool VariationSelector = false;
  TShaperSpaceType SpaceFallback = TShaperSpaceType::sstNotSpace;
};

struct TShaperNormalizeResult {
  std::vector<TShaperNormalizedChar> Chars;
  // Per input character the index in Chars it became, -1 for none.
  std::vector<int32_t> Destinations;
};

TShaperNormalizeResult NormalizeCodePoints(TShaperNormalization aNormalization,
                                           const std::vector<int32_t>& aCodePoints, IShaperNormalizeFont& aFont);
// The same into aResult, whose lists keep their room: a caller that
// normalizes run after run allocates nothing for the answers.
void NormalizeCodePoints(TShaperNormalization aNormalization, const std::vector<int32_t>& aCodePoints,
                         IShaperNormalizeFont& aFont, TShaperNormalizeResult& aResult);

struct TNormalizerInfo {
  int32_t CodePoint = 0;
  int32_t Glyph = 0;
  int32_t Source = 0;
  int32_t Id = 0;
  bool IsMark = false;
  bool IsSpace = false;
  int32_t CombiningClass = 0;
  bool Hidden = false;
  bool VariationSelector = false;
  TShaperSpaceType SpaceFallback = TShaperSpaceType::sstNotSpace;
};

class TNormalizer {
 public:
  TNormalizer(TShaperNormalization aNormalization, IShaperNormalizeFont& aFont)
      : fNormalization(aNormalization), fFont(aFont) {}
  TShaperNormalizeResult Run(const std::vector<int32_t>& aCodePoints);
  // Empties aResult and fills it.
  void Run(const std::vector<int32_t>& aCodePoints, TShaperNormalizeResult& aResult);

 private:
  static void InitCharProps(TNormalizerInfo& aInfo);
  static int32_t ClassOf(const TNormalizerInfo& aInfo) { return aInfo.IsMark ? aInfo.CombiningClass : 0; }
  bool Nominal(int32_t aCodePoint, int32_t& aGlyph) { return fFont.NominalGlyph(aCodePoint, aGlyph); }
  bool SplitChar(int32_t aAB, int32_t& aA, int32_t& aB) const;
  bool JoinChars(int32_t aA, int32_t aB, int32_t& aAB) const;
  void CopyCurrent(int32_t aGlyph);
  void CopyCurrent() { CopyCurrent(fInfo[size_t(fIdx)].Glyph); }
  void Skip() { ++fIdx; }
  void EmitDerived(int32_t aCodePoint, int32_t aGlyph);
  int32_t AllocateId();
  void Redirect(int32_t aId, int32_t aTarget) { fBecame[size_t(aId)] = aTarget; }
  int32_t ResolveId(int32_t aId) const;
  void ProcessCharacter(bool aShortest);
  int32_t DecomposeInto(bool aShortest, int32_t aAB);
  void ProcessCluster(int32_t aEnd);

  TShaperNormalization fNormalization;
  IShaperNormalizeFont& fFont;
  std::vector<TNormalizerInfo> fInfo;
  int32_t fIdx = 0;
  std::vector<TNormalizerInfo> fOut;
  std::vector<int32_t> fBecame;
};

}  // namespace qm
