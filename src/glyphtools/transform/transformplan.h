#pragma once
// The order in which a step visits a range of glyphs: every base glyph in
// the range before the composites that use it, directly or through other
// composites, so that the composites can follow their transformed bases.
// Also which range glyphs use bases outside the range. Built once for one
// run; it does not follow later changes of the document.
#include <QString>

#include <cstdint>
#include <vector>

namespace qm {

class TCompositeMember;
class TFontContainer;
class TSelectedGlyphList;

class TTransformDependencyPlan {
 public:
  // aRange in selection order; entries outside the glyph list are ignored.
  TTransformDependencyPlan(TFontContainer& aFont, const std::vector<int32_t>& aRange);
  TTransformDependencyPlan(TFontContainer& aFont, const TSelectedGlyphList& aRange);

  TFontContainer& Font() const { return fFont; }
  // By depth, then by glyph index.
  const std::vector<int32_t>& Order() const { return fOrder; }
  // Ascending, without repeats.
  const std::vector<int32_t>& OutsideBases() const { return fOutsideBases; }
  int32_t CompositesWithOutsideBase() const { return fCompositesWithOutsideBase; }
  bool InRange(int32_t aGlyphIndex) const;
  bool BaseInRange(const TCompositeMember& aMember) const;
  // 0 without bases in the range, else one more than the deepest such base;
  // -1 for a glyph outside the range.
  int32_t DepthOf(int32_t aGlyphIndex) const;
  // One line on the outside bases; empty when there are none.
  QString Summary() const;

 private:
  void Build(const std::vector<int32_t>& aRange);
  std::vector<int32_t> DirectBases(int32_t aGlyphIndex) const;
  int32_t Depth(int32_t aGlyphIndex);

  TFontContainer& fFont;
  std::vector<bool> fInRange;
  std::vector<int32_t> fDepth;
  std::vector<int32_t> fOrder;
  std::vector<int32_t> fOutsideBases;
  int32_t fCompositesWithOutsideBase = 0;
};

}  // namespace qm
