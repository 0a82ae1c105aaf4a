/*
 * Keeps an owning list of size limits with rasterising flags, builds a default set for a weight
 * class, and reads and writes the list as a stream. Assign, Generate and LoadFromStream all clear
 * the list and refill it through AddGaspRange. The first ten limits also pass to and from a
 * master's metrics by position, so sorting or deleting entries changes which metrics value belongs
 * to which entry.
 */
#include "document/gaspranges.h"

#include <algorithm>

#include "fontdata/fontdata.streams.h"
#include "variations/variations.layers.h"

namespace qm {

TGaspRange* TGaspRanges::Get(int32_t aIndex) const {
  CheckListIndex(aIndex, Count());
  return fItems[size_t(aIndex)].get();
}

void TGaspRanges::Delete(int32_t aIndex) {
  CheckListIndex(aIndex, Count());
  fItems.erase(fItems.begin() + aIndex);
}

TGaspRange* TGaspRanges::AddGaspRange(int32_t aRangeMaxPPEM, int32_t aBehavior) {
  auto range = std::make_unique<TGaspRange>();
  range->RangeMaxPPEM = aRangeMaxPPEM;
  range->RangeGaspBehavior = aBehavior;
  fItems.push_back(std::move(range));
  return fItems.back().get();
}

void TGaspRanges::Assign(const TGaspRanges& aSource) {
  // Without this test, Clear would empty the source before it is copied.
  if (&aSource == this) return;
  Clear();
  for (const auto& range : aSource.fItems) AddGaspRange(range->RangeMaxPPEM, range->RangeGaspBehavior);
}

void TGaspRanges::ClearSelection() {
  for (auto& range : fItems) range->Selected = false;
}

void TGaspRanges::Generate(int32_t aWeightClass) {
  Clear();
  const int32_t first = aWeightClass < 400 ? 9 : aWeightClass < 700 ? 8 : 7;
  AddGaspRange(first, cGrayscale | cSymmetricSmoothing);
  AddGaspRange(17, cGridFit | cSymmetricGridFit);
  AddGaspRange(65535, cGridFit | cGrayscale | cSymmetricGridFit | cSymmetricSmoothing);
}

void TGaspRanges::ProcessMetrics(const TVariationMetrics& aMetrics) {
  // Only limits are taken over; flags stay, as do ranges past the tenth.
  for (int32_t i = 0; i < std::min(Count(), cMasterLimits); ++i) fItems[size_t(i)]->RangeMaxPPEM = aMetrics.GetGasp(i);
}

void TGaspRanges::UpdateMetrics(TVariationMetrics& aMetrics) const {
  for (int32_t i = 0; i < std::min(Count(), cMasterLimits); ++i) aMetrics.SetGasp(i, fItems[size_t(i)]->RangeMaxPPEM);
}

void TGaspRanges::RebuildIds() {
  for (size_t i = 0; i < fItems.size(); ++i) fItems[i]->Index = int32_t(i);
}

void TGaspRanges::SortRangesByLimit() {
  // std::sort does not keep equal elements in order, so the fresh positions break ties. Afterwards
  // each Index still holds the position before sorting.
  RebuildIds();
  std::sort(fItems.begin(), fItems.end(), [](const auto& a, const auto& b) {
    return a->RangeMaxPPEM != b->RangeMaxPPEM ? a->RangeMaxPPEM < b->RangeMaxPPEM : a->Index < b->Index;
  });
}

void TGaspRanges::LoadFromStream(TStream& aStream) {
  Clear();
  ReadUInt32(aStream);  // the version says nothing the reader needs
  const uint32_t count = ReadUInt32(aStream);
  // Checked before reserve, so a damaged count cannot demand a huge allocation. The 64-bit product
  // cannot overflow.
  aStream.RequireRemaining(int64_t(count) * 4, "gasp ranges");
  fItems.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint16_t limit = ReadUInt16BE(aStream);
    const uint16_t behavior = ReadUInt16BE(aStream);
    AddGaspRange(limit, behavior);
  }
}

void TGaspRanges::SaveToStream(TStream& aStream) const {
  // All ranges are checked before the first byte is written, so a refusal leaves the stream
  // untouched.
  for (const auto& range : fItems)
    if (range->RangeMaxPPEM < 0 || range->RangeMaxPPEM > 0xFFFF || range->RangeGaspBehavior < 0 ||
        range->RangeGaspBehavior > 0xFFFF)
      throw EWriteError(QStringLiteral("Gasp range (%1, %2) does not fit its 16-bit fields")
                            .arg(range->RangeMaxPPEM)
                            .arg(range->RangeGaspBehavior));
  WriteUInt32(aStream, 1);
  WriteUInt32(aStream, uint32_t(fItems.size()));
  for (const auto& range : fItems) {
    WriteUInt16BE(aStream, uint16_t(range->RangeMaxPPEM));
    WriteUInt16BE(aStream, uint16_t(range->RangeGaspBehavior));
  }
}

}  // namespace qm
