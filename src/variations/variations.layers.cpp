/*
 * Implements the behaviour shared by layers at a location in the design space, a holder for a
 * chosen layer, and the metric values kept with masters. The holder either points to a layer that
 * lives elsewhere or owns a private interpolated layer, and it counts its updates. The metrics are
 * driven by one table of tags and member pointers, which clearing, copying, lookup and streaming
 * all go through.
 */
#include "variations/variations.layers.h"

#include <array>

#include "fontdata/fontdata.streams.h"
#include "variations/variations.edits.h"
#include "variations/variations.masters.h"

namespace qm {

// ---------------------------------------------------------------------------
// TBaseLayer

void TBaseLayer::SetEnabled(bool aValue) {
  // The edit is noted before the field changes, and EnabledChanged runs after it, so an override
  // already sees the new state. Setting the same value again still does both.
  NoteVariationEdit();
  fEnabled = aValue;
  EnabledChanged(aValue);
}

bool TBaseLayer::IsMaster() const {
  const TLayerType type = GetLayerType();
  return type == TLayerType::ltPrimaryMaster || type == TLayerType::ltIntermediateMaster;
}

// Throws instead of returning null, so callers test IsMaster first, as IsDefault and IsVisible do
// through the short-circuit of &&.
TFontMaster* TBaseLayer::AsMaster() {
  if (auto* master = dynamic_cast<TFontMaster*>(this)) return master;
  throw Exception(QStringLiteral("Error TBaseLayer.GetAsMaster but no master!"));
}

const TFontMaster* TBaseLayer::AsMaster() const { return const_cast<TBaseLayer*>(this)->AsMaster(); }

bool TBaseLayer::IsDefault() const { return IsMaster() && AsMaster()->IsDefault(); }

bool TBaseLayer::IsVisible() const { return IsMaster() && AsMaster()->Visible(); }

// Orders by location and uses the name only to break ties. Names differing just in case count as
// different; 0 means equal location and equal name.
int TBaseLayer::Compare(const TBaseLayer& aBaseLayer) const {
  const int c = CompareVarTuples(GetTuple(), aBaseLayer.GetTuple());
  if (c != 0) return c;
  return GetName().compare(aBaseLayer.GetName(), Qt::CaseSensitive);
}

// Gives the layer a 0 for the new axis; a negative index appends. A tuple (0.5, 1) becomes (0.5,
// 0, 1) for index 1 and (0.5, 1, 0) for index -1. Masters, and layers whose OwnTuple is null, are
// left unchanged.
void TBaseLayer::AddVariationAxis(int aIndex) {
  if (IsMaster()) return;
  if (TVarTuple* tuple = OwnTuple()) {
    if (aIndex < 0)
      tuple->Add(0);
    else
      tuple->Insert(aIndex, 0);
  }
}

void TBaseLayer::DeleteVariationAxis(int aIndex) {
  if (IsMaster()) return;
  if (TVarTuple* tuple = OwnTuple()) tuple->Delete(aIndex);
}

void TBaseLayer::MoveVariationAxis(int aIndexFrom, int aIndexTo) {
  if (IsMaster()) return;
  if (TVarTuple* tuple = OwnTuple()) tuple->Move(aIndexFrom, aIndexTo);
}

// ---------------------------------------------------------------------------
// TBaseLayerInstance

void TBaseLayerInstance::SetLayer(TBaseLayer* aLayer) {
  // An interpolated layer is taken over by its location only, so the holder does not depend on the
  // passed object's lifetime. SetInstance does the counting on this path. Other layers are held by
  // plain pointer and must outlive their use here.
  if (aLayer && aLayer->GetLayerType() == TLayerType::ltInterpolated) {
    SetInstance(aLayer->GetTuple());
    return;
  }
  ++fUpdateCounter;
  fLayer = aLayer;
  fOwned.reset();
}

void TBaseLayerInstance::SetInstance(const TVarTuple& aTuple) {
  ++fUpdateCounter;
  // The copy comes first: aTuple may be the owned layer's own tuple.
  auto layer = std::make_unique<TLayerInterpolated>(aTuple);
  fLayer = layer.get();
  // The move frees the previously owned layer, after which aTuple may dangle. fLayer stays valid,
  // since moving the unique_ptr does not move the object.
  fOwned = std::move(layer);
}

void TBaseLayerInstance::Assign(const TBaseLayerInstance& aSource) {
  // Without this test a self-assignment would raise the update counter although nothing changed.
  if (&aSource == this) return;
  if (aSource.OwnsLayer())
    SetInstance(aSource.fLayer->GetTuple());
  else
    SetLayer(aSource.fLayer);
}

// Interpolated layers match by location, others by identity: two separate interpolated layers at
// (0.5) match, two different masters at (0.5) do not. Null matches only null.
bool TBaseLayerInstance::Matches(const TBaseLayer* aLayer) const {
  if (!fLayer || !aLayer) return fLayer == aLayer;
  if (fLayer->GetLayerType() != aLayer->GetLayerType()) return false;
  if (fLayer->GetLayerType() == TLayerType::ltInterpolated) return fLayer->GetTuple().Equals(aLayer->GetTuple());
  return fLayer == aLayer;
}

// The counter rises even when the layer is not owned; such a layer is not changed from here. The
// delete and move variants follow the same rule.
void TBaseLayerInstance::AddVariationAxis(int aIndex) {
  ++fUpdateCounter;
  if (fOwned) fOwned->AddVariationAxis(aIndex);
}

void TBaseLayerInstance::DeleteVariationAxis(int aIndex) {
  ++fUpdateCounter;
  if (fOwned) fOwned->DeleteVariationAxis(aIndex);
}

void TBaseLayerInstance::MoveVariationAxis(int aIndexFrom, int aIndexTo) {
  ++fUpdateCounter;
  if (fOwned) fOwned->MoveVariationAxis(aIndexFrom, aIndexTo);
}

// ---------------------------------------------------------------------------
// TVariationMetrics

namespace {

using TMetricField = int32_t TVariationMetrics::*;

struct TMetricEntry {
  TTag Tag;
  TMetricField Field;
};

using M = TVariationMetrics;
// The position in this table is the field index used by TagOf and Field, and gsp0 to gsp9 must
// stay together from index 28 for the gasp accessors. A field without an entry would be missed by
// Clear, Assign and both stream methods.
constexpr std::array<TMetricEntry, TVariationMetrics::kFieldCount> kMetricFields = {{
    {"hasc", &M::TypoAscender},       {"hdsc", &M::TypoDescender},      {"hlgp", &M::TypoLineGap},
    {"hcla", &M::WinAscent},          {"hcld", &M::WinDescent},         {"vasc", &M::VertTypoAscender},
    {"vdsc", &M::VertTypoDescender},  {"vlgp", &M::VertTypoLineGap},    {"hcrs", &M::CaretSlopeRise},
    {"hcrn", &M::CaretSlopeRun},      {"hcof", &M::CaretOffset},        {"vcrs", &M::VertCaretSlopeRise},
    {"vcrn", &M::VertCaretSlopeRun},  {"vcof", &M::VertCaretOffset},    {"xhgt", &M::xHeight},
    {"cpht", &M::CapHeight},          {"sbxs", &M::SubscriptXSize},     {"sbys", &M::SubscriptYSize},
    {"sbxo", &M::SubscriptXOffset},   {"sbyo", &M::SubscriptYOffset},   {"spxs", &M::SuperscriptXSize},
    {"spys", &M::SuperscriptYSize},   {"spxo", &M::SuperscriptXOffset}, {"spyo", &M::SuperscriptYOffset},
    {"strs", &M::StrikeoutSize},      {"stro", &M::StrikeoutPosition},  {"unds", &M::UnderlineThickness},
    {"undo", &M::UnderlinePosition},  {"gsp0", &M::gsp0},               {"gsp1", &M::gsp1},
    {"gsp2", &M::gsp2},               {"gsp3", &M::gsp3},               {"gsp4", &M::gsp4},
    {"gsp5", &M::gsp5},               {"gsp6", &M::gsp6},               {"gsp7", &M::gsp7},
    {"gsp8", &M::gsp8},               {"gsp9", &M::gsp9},
}};

}  // namespace

TTag TVariationMetrics::TagOf(int aField) {
  CheckListIndex(aField, kFieldCount);
  return kMetricFields[static_cast<size_t>(aField)].Tag;
}

int32_t TVariationMetrics::Field(int aField) const {
  // The check must precede the cast, since -1 would become a huge index as size_t.
  CheckListIndex(aField, kFieldCount);
  return this->*kMetricFields[static_cast<size_t>(aField)].Field;
}

void TVariationMetrics::Clear() {
  for (const TMetricEntry& entry : kMetricFields) this->*entry.Field = 0;
}

void TVariationMetrics::Assign(const TVariationMetrics& aSource) {
  for (const TMetricEntry& entry : kMetricFields) this->*entry.Field = aSource.*entry.Field;
}

int32_t* TVariationMetrics::FieldByTag(const TTag& aTag) {
  for (const TMetricEntry& entry : kMetricFields)
    if (entry.Tag == aTag) return &(this->*entry.Field);
  return nullptr;
}

// An unknown tag reads as 0 and cannot be told from a stored 0. The const_cast only reuses the
// lookup; nothing is written.
int32_t TVariationMetrics::Value(const TTag& aTag) const {
  const int32_t* field = const_cast<TVariationMetrics*>(this)->FieldByTag(aTag);
  return field ? *field : 0;
}

void TVariationMetrics::ProcessDelta(const TTag& aTag, int32_t aDelta) {
  // Adding as unsigned makes an overflow wrap, where signed addition would be undefined:
  // 2147483647 plus 1 becomes -2147483648. Unknown tags are ignored.
  if (int32_t* field = FieldByTag(aTag)) *field = int32_t(uint32_t(*field) + uint32_t(aDelta));
}

int32_t TVariationMetrics::GetGasp(int aIndex) const {
  if (aIndex < 0 || aIndex > 9) return 0;
  // 28 is the table index of gsp0, so aIndex 3 reads entry 31, gsp3.
  return this->*kMetricFields[static_cast<size_t>(28 + aIndex)].Field;
}

void TVariationMetrics::SetGasp(int aIndex, int32_t aValue) {
  if (aIndex < 0 || aIndex > 9) return;
  this->*kMetricFields[static_cast<size_t>(28 + aIndex)].Field = aValue;
}

// Each value is stored with its tag, so loading does not depend on the table's order.
void TVariationMetrics::SaveToProjectStream(TStream& aStream) const {
  WriteUInt32(aStream, kFieldCount);
  for (const TMetricEntry& entry : kMetricFields) {
    WriteTag(aStream, entry.Tag);
    WriteUInt32(aStream, static_cast<uint32_t>(this->*entry.Field));
  }
}

void TVariationMetrics::LoadFromProjectStream(TStream& aStream) {
  const uint32_t count = ReadUInt32(aStream);
  // The product is formed in 64 bits so that a large count cannot overflow it. This comes before
  // Clear, so the old values are still there if the check throws.
  aStream.RequireRemaining(kEntryBytes * static_cast<int64_t>(count), "master metrics");
  Clear();
  for (uint32_t i = 0; i < count; ++i) {
    const TTag tag = ReadTag(aStream);
    // ProcessDelta adds, which is why Clear must run first; a tag that occurs twice is summed, 10
    // and 5 giving 15. The value of an unknown tag is still read, which keeps the stream in step.
    ProcessDelta(tag, static_cast<int32_t>(ReadUInt32(aStream)));
  }
}

// ---------------------------------------------------------------------------
// TMetricsExtended

void TMetricsExtended::Assign(const TMetricsExtended& aSource) {
  Ascender = aSource.Ascender;
  Descender = aSource.Descender;
  LineGap = aSource.LineGap;
  ItalicAngle = aSource.ItalicAngle;
}

// No tags or count are written, so the order and widths here must match LoadFromProjectStream
// exactly. Negative values survive the unsigned cast: -200 is written as 4294967096 and cast back
// to -200 on loading.
void TMetricsExtended::SaveToProjectStream(TStream& aStream) const {
  WriteUInt32(aStream, static_cast<uint32_t>(Ascender));
  WriteUInt32(aStream, static_cast<uint32_t>(Descender));
  WriteUInt32(aStream, static_cast<uint32_t>(LineGap));
  WriteDouble(aStream, ItalicAngle);
}

void TMetricsExtended::LoadFromProjectStream(TStream& aStream) {
  Ascender = static_cast<int32_t>(ReadUInt32(aStream));
  Descender = static_cast<int32_t>(ReadUInt32(aStream));
  LineGap = static_cast<int32_t>(ReadUInt32(aStream));
  ItalicAngle = ReadDouble(aStream);
}

}  // namespace qm
