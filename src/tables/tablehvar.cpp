/*
 * Applies 'HVAR' and 'VVAR' deltas to the glyph layers of the font's masters, and builds 'HVAR'
 * from those layers. Reading loads the item variation store first, then finds each glyph's delta
 * set through an index map or, for advances without a map, by glyph index. Each master layer gets
 * the default master's value plus the delta at that master's tuple. Writing collects one delta set
 * per glyph, processes the store, and only then builds the map from the resulting records. The
 * glyphs and axes must therefore be in place before either direction runs.
 */
#include "tables/tablehvar.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/fontdata.tuples.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinemetrics.h"
#include "tables/variationtables.h"
#include "variations/variations.axes.h"
#include "variations/variations.itemstore.h"
#include "variations/variations.layerinterpolators.h"
#include "variations/variations.masters.h"

namespace qm {

using vartables::RaiseError;
using vartables::UsedAxes;

namespace {

// The glyph metrics the glyph metric variations move.
enum class TGlyphMetric : uint8_t { mpAW, mpAH, mpORG };

// Sets one metric of one glyph in its master layers. Each value is worked out from the default
// master's, not from what the layer held, so applying the same delta twice gives the same result.
// A glyph without a default master is left alone.
void ApplyGlyphMetricDelta(TFontContainer& aFont, const TItemVariationStore& aStore, int32_t aGlyphIndex,
                           uint32_t aOuter, uint32_t aInner, TGlyphMetric aKind) {
  TGlyphLayers& layers = aFont.Items(aGlyphIndex)->Layers();
  const TGlyphLayerMaster* base = layers.DefaultMaster();
  if (!base) return;
  int32_t value = 0;
  switch (aKind) {
    case TGlyphMetric::mpAW: value = base->Metrics().IntValueAW(); break;
    case TGlyphMetric::mpAH: value = base->Metrics().IntValueAH(); break;
    case TGlyphMetric::mpORG: value = RoundToInt(base->Metrics().VerticalOffset()); break;
  }
  const TFontMaster* defaultMaster = aFont.FontMasters().DefaultMaster();
  // Indexes beyond 16 bits name nothing in a store.
  const int32_t outer = aOuter > 0xFFFF ? -1 : int32_t(aOuter);
  // An index of -1 means no delta, and the layer then gets the default master's value unchanged.
  const int32_t inner = aInner > 0xFFFF ? -1 : int32_t(aInner);
  for (int i = 0; i < layers.Count(); ++i) {
    auto* layer = dynamic_cast<TGlyphLayerMaster*>(layers.Items(i));
    // Skips layers that are not masters or have no font master, and the default master, whose
    // value is the base for the others.
    if (!layer || !layer->Master() || layer->Master() == defaultMaster) continue;
    const int32_t varied = value + (outer < 0 || inner < 0 ? 0 : aStore.GetDelta(layer->Master()->GetTuple(), outer, inner));
    switch (aKind) {
      case TGlyphMetric::mpAW: layer->Metrics().InitAW(varied); break;
      case TGlyphMetric::mpAH: layer->Metrics().InitAH(varied); break;
      case TGlyphMetric::mpORG: layer->Metrics().SetVerticalOffset(varied); break;
    }
  }
}

// Without a map, the glyph index itself is the inner index into the store's first data block,
// outer index 0.
void ApplyIdentityDeltaSetIndexes(TFontContainer& aFont, const TItemVariationStore& aStore, TGlyphMetric aKind) {
  for (int32_t g = 0; g < aFont.Count(); ++g) ApplyGlyphMetricDelta(aFont, aStore, g, 0, uint32_t(g), aKind);
}

// Reads the map from the current position and applies each entry at once. A map with no entries
// gives every glyph the indexes 0 and 0.
void LoadDeltaSetIndexMap(TFontContainer& aFont, const TItemVariationStore& aStore, TStream& aStream,
                          TGlyphMetric aKind) {
  // Format 0 counts its entries in 16 bits, format 1 in 32.
  const uint8_t format = ReadUInt8(aStream);
  const uint8_t entryFormat = ReadUInt8(aStream);
  if (format > 1) RaiseError(QStringLiteral("Unknown delta-set index map format (%d)"), {int32_t(format)});
  const uint32_t mapCount = format == 0 ? ReadUInt16BE(aStream) : ReadUInt32BE(aStream);
  // The entry format packs two sizes, each stored less one: bits 4-5 the bytes per entry, the low
  // four bits the width of the inner index. Format 0x17 means 2-byte entries with 8 inner bits, so
  // the entry 0x0305 splits into outer 3 and inner 5.
  const int entrySize = ((entryFormat & 0x30) >> 4) + 1;
  const int innerBits = (entryFormat & 0x0F) + 1;
  const int32_t glyphs = aFont.Count();
  // Entries beyond the glyph count are never read, so the length check below covers just those
  // that will be.
  const int64_t read = std::min<int64_t>(mapCount, glyphs);
  if (read * entrySize > aStream.Size() - aStream.Position())
    RaiseError(QStringLiteral("The delta-set index map of %d entries runs past the table"), {int64_t(mapCount)});
  uint32_t outer = 0, inner = 0;
  for (int32_t g = 0; g < glyphs; ++g) {
    // Glyphs past the map's end keep the last entry.
    if (g < read) {
      const uint32_t entry = ReadUIntNBE(aStream, entrySize);
      inner = entry & ((uint32_t(1) << innerBits) - 1);
      outer = entry >> innerBits;
    }
    ApplyGlyphMetricDelta(aFont, aStore, g, outer, inner, aKind);
  }
}

// Offsets in the header count from the table's start, not the stream's, so start is added to each.
// A major version other than 1 ends the read with the font unchanged.
void LoadGlyphMetricsVariations(TStream& aStream, TFontContainer& aFont, bool aVertical) {
  const int64_t start = aStream.Position();
  const uint16_t major = ReadUInt16BE(aStream);
  ReadUInt16BE(aStream);
  if (major != 1) return;
  const uint32_t storeOffset = ReadUInt32BE(aStream);
  const uint32_t advanceOffset = ReadUInt32BE(aStream);
  ReadUInt32BE(aStream);  // the side-bearing maps are not read
  ReadUInt32BE(aStream);
  // Only 'VVAR' has this fifth offset; reading it for 'HVAR' would take in bytes of whatever
  // follows the header.
  const uint32_t originOffset = aVertical ? ReadUInt32BE(aStream) : 0;
  TItemVariationStore store;
  if (storeOffset != 0) {
    if (start + int64_t(storeOffset) >= aStream.Size())
      RaiseError(QStringLiteral("The %s item variation store lies outside the table"),
                 {aVertical ? QStringLiteral("VVAR") : QStringLiteral("HVAR")});
    aStream.SetPosition(start + storeOffset);
    store.LoadFromStream(aStream, aFont.VariationAxes().Used());
  }
  const TGlyphMetric advance = aVertical ? TGlyphMetric::mpAH : TGlyphMetric::mpAW;
  if (advanceOffset != 0) {
    aStream.SetPosition(start + advanceOffset);
    LoadDeltaSetIndexMap(aFont, store, aStream, advance);
  } else {
    ApplyIdentityDeltaSetIndexes(aFont, store, advance);
  }
  // Origins change only through a map: unlike advances, they have no fallback to the glyph index.
  if (originOffset != 0) {
    aStream.SetPosition(start + originOffset);
    LoadDeltaSetIndexMap(aFont, store, aStream, TGlyphMetric::mpORG);
  }
}

}  // namespace

TTableHVAR::TTableHVAR(const TTag& aTableTag) : TStreamTable(aTableTag) { CheckTableTag("TTableHVAR", aTableTag, "HVAR"); }

TTableVVAR::TTableVVAR(const TTag& aTableTag) : TStreamTable(aTableTag) { CheckTableTag("TTableVVAR", aTableTag, "VVAR"); }

void TTableHVAR::Read(TStream& aStream, TFontContainer& aFont) { LoadGlyphMetricsVariations(aStream, aFont, false); }

void TTableVVAR::Read(TStream& aStream, TFontContainer& aFont) { LoadGlyphMetricsVariations(aStream, aFont, true); }

void TTableHVAR::Write(TFontContainer& aFont, TStream& aStream) {
  TVariationAxes& axes = aFont.VariationAxes();
  const int32_t axisCount = int32_t(UsedAxes(axes).size());
  TItemVariationStore store;
  TDeltaSetIndexMap map;
  std::vector<TItemVariationOptimizeEntry*> entries;
  const int32_t glyphs = aFont.Count();
  for (int32_t g = 0; g < glyphs; ++g) {
    TGlyphLayerInterpolatorAdvanceWidth interpolator(&axes, &aFont.Items(g)->Layers());
    interpolator.Prepare();
    auto entry = std::make_unique<TItemVariationOptimizeEntry>();
    const TTupleVariationHeadersAdvanceWidth& headers = interpolator.Headers();
    for (int32_t h = 0; h < headers.Count(); ++h) {
      const TTupleVariationHeaderAdvanceWidth& header = headers[h];
      // A zero delta adds nothing, so its region is left out. A glyph with no deltas still gets an
      // entry, which keeps the map at one entry per glyph, in glyph order.
      if (header.fDeltaAdvanceWidth == 0) continue;
      // Region and delta are added in pairs: position n in one list belongs to position n in the
      // other.
      entry->RegionIndexes.Add(store.ForceRegion(header));
      entry->DeltaSet.Add(header.fDeltaAdvanceWidth);
    }
    // Ownership moves to the store, and the vector keeps bare pointers, valid only while the store
    // holds the entries.
    entries.push_back(&store.CollectVariation(std::move(entry)));
  }
  // Has to come before the map is filled, which takes each entry's final ValueRecord.
  store.ProcessCollectedEntries();
  for (const TItemVariationOptimizeEntry* entry : entries) map.Add(entry->ValueRecord);
  // Both parts are saved to memory first, because the map's offset in the header depends on the
  // store's size.
  TMemoryStream storeData, mapData;
  store.SaveToStream(storeData, axisCount);
  map.SaveToStream(mapData);
  WriteUInt16BE(aStream, 1);
  WriteUInt16BE(aStream, 0);
  // The header takes 2 + 2 + 4 * 4 = 20 bytes and the store follows directly; a store of 100 bytes
  // puts the map at 120.
  WriteUInt32BE(aStream, 20);
  WriteUInt32BE(aStream, uint32_t(20 + storeData.Size()));
  // Zero offsets state that there are no maps for the left and right side bearings.
  WriteUInt32BE(aStream, 0);
  WriteUInt32BE(aStream, 0);
  aStream.WriteBuffer(storeData.Bytes().constData(), storeData.Size());
  aStream.WriteBuffer(mapData.Bytes().constData(), mapData.Size());
}

}  // namespace qm
