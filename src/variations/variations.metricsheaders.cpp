/*
 * Rebuilds font-wide metrics at a target's tuple from per-header deltas. Both list types use one
 * summing template, then assign the default metrics and add the rounded sums; the italic angle
 * takes its sum unrounded. BuildDeltas writes the four extended deltas in the order in which the
 * extended rebuild reads its sums, so the two must change together.
 */
#include "variations/variations.metricsheaders.h"

#include <array>

namespace qm {

namespace {

// Sums every header's deltas times its scalar at aTuple; a header whose
// scalar is 0 (within 1e-4) adds nothing. Entries are single-precision,
// each step computed in double precision.
template <size_t N, class List>
std::array<float, N> Accumulate(const List& aHeaders, const TVarTuple& aTuple, bool aAllowExtrapolation) {
  std::array<float, N> sums{};
  for (const auto& header : aHeaders) {
    const double s = header->CalcAxisScalar(aTuple, aAllowExtrapolation);
    if (SameValueLoose(s, 0)) continue;
    // A header with fewer than N deltas counts as zero for the missing ones.
    for (size_t i = 0; i < N && int32_t(i) < header->fDeltas.Count(); ++i)
      sums[i] = float(double(sums[i]) + s * double(header->fDeltas[int32_t(i)]));
  }
  return sums;
}

}  // namespace

void TFontMetricsExHeader::BuildDeltas(const TMetricsExtended& aMaster, const TMetricsExtended& aInterpolated) {
  fDeltas.Clear();
  fDeltas.Add(float(aMaster.Ascender - aInterpolated.Ascender));
  fDeltas.Add(float(aMaster.Descender - aInterpolated.Descender));
  fDeltas.Add(float(aMaster.LineGap - aInterpolated.LineGap));
  fDeltas.Add(float(aMaster.ItalicAngle - aInterpolated.ItalicAngle));
}

void TFontMetricsHeaders::InterpolateFromDeltas(TVariationMetrics& aTarget, bool aAllowExtrapolation) const {
  const std::array<float, TVariationMetrics::kFieldCount> sums =
      Accumulate<TVariationMetrics::kFieldCount>(*this, aTarget.GetTuple(), aAllowExtrapolation);
  // The sums are taken first, at the tuple the target came with, so this assignment cannot affect
  // them. Without default metrics the deltas are added to what the target already holds.
  if (const TVariationMetrics* source = DefaultMetrics()) aTarget.Assign(*source);
  for (int i = 0; i < TVariationMetrics::kFieldCount; ++i)
    aTarget.ProcessDelta(TVariationMetrics::TagOf(i), RoundToInt(sums[size_t(i)]));
}

void TFontMetricsExHeaders::InterpolateFromDeltas(TMetricsExtended& aTarget, bool aAllowExtrapolation) const {
  const std::array<float, 4> sums = Accumulate<4>(*this, aTarget.GetTuple(), aAllowExtrapolation);
  if (const TMetricsExtended* source = DefaultMetrics()) aTarget.Assign(*source);
  // Rounding only the total matters: two deltas of 1 at scalar 0.5 give 1, whereas rounding each
  // half to even would give 0.
  aTarget.Ascender += RoundToInt(sums[0]);
  aTarget.Descender += RoundToInt(sums[1]);
  aTarget.LineGap += RoundToInt(sums[2]);
  aTarget.ItalicAngle += sums[3];
}

}  // namespace qm
