#pragma once
// The variation headers of the font-wide metrics: 38 integer deltas in 'MVAR'
// tag order per header, and the four extended metrics (ascender, descender,
// line gap, italic angle) as single-precision deltas. Rebuilding a value sums
// every header's deltas times its scalar at the target's location, and rounds
// once at the end (halves to even); the italic angle is not rounded.
#include <cstdint>

#include "variations/variations.headerlists.h"
#include "variations/variations.layers.h"

namespace qm {

class TFontMetricsHeader : public TVarIntegerHeader {
 public:
  using TVarIntegerHeader::TVarIntegerHeader;
  // The delta of tag index aIndex (TVariationMetrics::TagOf).
  int32_t Delta(int32_t aIndex) const { return fDeltas[aIndex]; }
};

class TFontMetricsExHeader : public TVarSingleHeader {
 public:
  using TVarSingleHeader::TVarSingleHeader;
  // The differences of ascender, descender, line gap and italic angle.
  void BuildDeltas(const TMetricsExtended& aMaster, const TMetricsExtended& aInterpolated);
};

class TFontMetricsHeaders : public TObjectVarIntegerHeaderList<TFontMetricsHeader> {
 public:
  explicit TFontMetricsHeaders(const TVariationMetrics* aDefault) : TObjectVarIntegerHeaderList(aDefault) {}
  const TVariationMetrics* DefaultMetrics() const { return static_cast<const TVariationMetrics*>(fDefault); }
  // The default metrics plus the rounded sums at the target's tuple.
  void InterpolateFromDeltas(TVariationMetrics& aTarget, bool aAllowExtrapolation) const;
};

class TFontMetricsExHeaders : public TObjectVarSingleHeaderList<TFontMetricsExHeader> {
 public:
  explicit TFontMetricsExHeaders(const TMetricsExtended* aDefault) : TObjectVarSingleHeaderList(aDefault) {}
  const TMetricsExtended* DefaultMetrics() const { return static_cast<const TMetricsExtended*>(fDefault); }
  void InterpolateFromDeltas(TMetricsExtended& aTarget, bool aAllowExtrapolation) const;
};

}  // namespace qm
