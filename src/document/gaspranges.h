#pragma once
// The font's gasp ranges: per range of rendering sizes, how the font is to be
// rasterised. An owning list in table order (ascending upper limits in a
// well-formed font; not enforced).
#include <cstdint>
#include <memory>
#include <vector>

#include "fontdata/fontdata.records.h"
#include "foundation/classes.streams.h"

namespace qm {

class TVariationMetrics;

class TGaspRanges {
 public:
  // The gasp table's behaviour flags.
  static constexpr int32_t cGridFit = 1;
  static constexpr int32_t cGrayscale = 2;
  static constexpr int32_t cSymmetricGridFit = 4;
  static constexpr int32_t cSymmetricSmoothing = 8;
  // The limits of the first ten ranges are also kept per master.
  static constexpr int32_t cMasterLimits = 10;

  TGaspRanges() = default;
  TGaspRanges(const TGaspRanges&) = delete;
  TGaspRanges& operator=(const TGaspRanges&) = delete;

  int32_t Count() const { return static_cast<int32_t>(fItems.size()); }
  bool IsEmpty() const { return fItems.empty(); }
  // Raises EListError outside the list.
  TGaspRange* Get(int32_t aIndex) const;
  void Delete(int32_t aIndex);
  void Clear() { fItems.clear(); }

  // Appends a range (identifier 0, not selected).
  TGaspRange* AddGaspRange(int32_t aRangeMaxPPEM, int32_t aBehavior);
  void Assign(const TGaspRanges& aSource);
  void ClearSelection();
  // The default set for the weight class: 9, 8 or 7 ppem (below 400, to 699,
  // from 700) grey-scale; to 17 grid-fitted; above, everything.
  void Generate(int32_t aWeightClass);
  // The upper limits of the first ten ranges from a master's metrics.
  void ProcessMetrics(const TVariationMetrics& aMetrics);
  // The upper limits of the first ten ranges into a master's metrics.
  void UpdateMetrics(TVariationMetrics& aMetrics) const;
  // Each range's identifier becomes its position.
  void RebuildIds();
  // By upper limit; equal limits keep their order.
  void SortRangesByLimit();

  // Version 1 and the count (uint32 little-endian), then each range's limit
  // and behaviour (uint16 big-endian). Reading ignores the version and checks
  // the count against the bytes left. Writing refuses values that do not fit
  // 16 bits.
  void LoadFromStream(TStream& aStream);
  void SaveToStream(TStream& aStream) const;

 private:
  std::vector<std::unique_ptr<TGaspRange>> fItems;
};

}  // namespace qm
