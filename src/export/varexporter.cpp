/*
 * Writes a font's variation data as the OpenType tables STAT, avar, fvar, gvar, HVAR and MVAR, one
 * method a table, all in big-endian order. The methods do not call one another and share only the
 * font container. Streams are filled front to back, so counts, sizes and offsets are worked out
 * before the header that states them. STAT lists every axis of the document, whereas the other
 * tables count or write only the used ones. STAT and fvar rebuild the axes' ids before they read
 * them.
 */
#include "export/varexporter.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <vector>

#include "document/fontcontainer.h"
#include "document/fontcontainer.parallelcopy.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/fontdata.tuples.h"
#include "foundation/threading.parallel.h"
#include "outline/glyphlayers.h"
#include "variations/variations.axes.h"
#include "variations/variations.instances.h"
#include "variations/variations.interpolators.h"
#include "variations/variations.itemstore.h"
#include "variations/variations.layerinterpolators.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"
#include "variations/variations.metricsheaders.h"
#include "variations/variations.stat.h"

namespace qm {

namespace {

// The document's order is kept, and both avar and fvar write their axes in it, because a reader
// matches the two tables by position alone. The pointers remain the property of aAxes.
std::vector<TVariationAxis*> UsedAxes(TVariationAxes& aAxes) {
  std::vector<TVariationAxis*> result;
  for (int i = 0; i < aAxes.Count(); ++i)
    if (aAxes[i]->axisUsed) result.push_back(aAxes[i]);
  return result;
}

// Converts to 16.16 fixed point: 1.5 is written as 98304. The value has to lie from -32768 to just
// under 32768 to fit the 32 bits.
void WriteFixed(TStream& aStream, double aValue) { WriteInt32BE(aStream, int32_t(std::nearbyint(aValue * 65536.0))); }

}  // namespace

void TVarExporter::SaveToStreamSTAT(TStream& aStream) {
  TVariationAxes& axes = fFontContainer.VariationAxes();
  axes.RebuildIds();
  const TStatAxisValues& values = fFontContainer.StyleAttributes().StatAxisValues;
  const int axisCount = axes.Count();
  const int valueCount = values.Count();
  // Version 1.2 is the one that allows axis values of format 4, which combine several axes.
  WriteUInt16BE(aStream, 1);
  WriteUInt16BE(aStream, 2);
  WriteUInt16BE(aStream, 8);
  WriteUInt16BE(aStream, uint16_t(axisCount));
  WriteUInt32BE(aStream, axisCount > 0 ? 20 : 0);
  WriteUInt16BE(aStream, uint16_t(valueCount));
  // The header takes 20 bytes and each axis record 8, so with three axes the offset array starts
  // at 20 + 24 = 44. An empty list gets offset 0.
  WriteUInt32BE(aStream, valueCount > 0 ? uint32_t(20 + 8 * axisCount) : 0);
  WriteUInt16BE(aStream, uint16_t(fFontContainer.StyleAttributes().ElidedFallbackNameID));
  for (int i = 0; i < axisCount; ++i) {
    WriteTag(aStream, axes[i]->AxisTag);
    WriteUInt16BE(aStream, axes[i]->StatNameID());
    WriteUInt16BE(aStream, axes[i]->axisOrdering);
  }
  // The axis values are written to a buffer first, because the array of their offsets precedes
  // them in the table.
  TMemoryStream data;
  std::vector<uint32_t> offsets;
  for (int v = 0; v < valueCount; ++v) {
    const TStatAxisValue& value = *values[v];
    // Offsets count from the start of the offset array, so they include its own two bytes per
    // value. With three values the first starts at 6, and if that is a 12-byte format 1 record the
    // second starts at 18. Each start must fit 16 bits, which the next line checks before the cast
    // further down.
    offsets.push_back(uint32_t(2 * valueCount + data.Size()));
    if (offsets.back() > 0xFFFF) RaiseError(QStringLiteral("STAT: the axis values pass 64 KB at value %1").arg(v));
    // Bit 0 marks an older sibling font and bit 1 an elidable name, so a value with both has flags
    // 3.
    const uint16_t flags = uint16_t((value.OlderSiblingFont() ? 1 : 0) | (value.Elidable() ? 2 : 0));
    const TAxisItem* first = value.axisCombinations.Count() > 0 ? value.axisCombinations[0] : nullptr;
    // Formats 1 to 3 describe one axis, taken from the first combination; without one, axis 0 and
    // value 0 are written. The index counts all axes, matching the full list of axis records
    // above.
    const uint16_t firstAxis = first && first->axis ? uint16_t(first->axis->ItemIndex()) : 0;
    const double firstValue = first ? first->value : 0;
    WriteUInt16BE(data, value.format);
    switch (value.format) {
      case 1:
      case 2:
      case 3:
        WriteUInt16BE(data, firstAxis);
        WriteUInt16BE(data, flags);
        WriteUInt16BE(data, value.valueNameID);
        WriteFixed(data, firstValue);
        // The three formats share the fields up to the value. Format 2 adds a range and format 3
        // the linked value, while format 1 ends here.
        if (value.format == 2) {
          WriteFixedRecBE(data, value.rangeMinValue);
          WriteFixedRecBE(data, value.rangeMaxValue);
        } else if (value.format == 3) {
          WriteFixed(data, value.linkedValue);
        }
        break;
      // Here the axis count takes the place of the axis index, and each axis adds 6 bytes: a
      // combination of two takes 8 + 12 = 20.
      case 4:
        WriteUInt16BE(data, uint16_t(value.axisCombinations.Count()));
        WriteUInt16BE(data, flags);
        WriteUInt16BE(data, value.valueNameID);
        for (int c = 0; c < value.axisCombinations.Count(); ++c) {
          const TAxisItem* item = value.axisCombinations[c];
          WriteUInt16BE(data, item->axis ? uint16_t(item->axis->ItemIndex()) : 0);
          WriteFixed(data, item->value);
        }
        break;
      default:
        break;
    }
  }
  for (uint32_t offset : offsets) WriteUInt16BE(aStream, uint16_t(offset));
  aStream.WriteBuffer(data.Bytes().constData(), data.Size());
}

// The table has no offsets, so nothing is buffered: the segment maps simply follow each other, and
// an axis is known only by its place. Leaving out an axis here but not in fvar would give later
// axes the wrong map.
void TVarExporter::SaveToStreamAvar(TStream& aStream) {
  const std::vector<TVariationAxis*> used = UsedAxes(fFontContainer.VariationAxes());
  WriteUInt16BE(aStream, 1);
  WriteUInt16BE(aStream, 0);
  WriteUInt16BE(aStream, 0);
  WriteUInt16BE(aStream, uint16_t(used.size()));
  for (const TVariationAxis* axis : used) axis->SaveValueMapsToStream(aStream);
}

void TVarExporter::SaveToStreamFvar(TStream& aStream) {
  TVariationAxes& axes = fFontContainer.VariationAxes();
  axes.RebuildIds();
  const std::vector<TVariationAxis*> used = UsedAxes(axes);
  TVarInstances& instances = fFontContainer.VarInstances();
  std::vector<TVarInstance*> included;
  bool postScriptNames = false;
  for (int i = 0; i < instances.Count(); ++i) {
    TVarInstance* instance = instances[i];
    if (!instance->Include()) continue;
    included.push_back(instance);
    // Name ID 6 is the font's own PostScript name, so it gives an instance no name of its own. The
    // field is all or nothing in the table: one instance with a separate name adds it to every
    // record.
    if (instance->PostScriptNameID != 6 && instance->PostScriptNameID != TVarInstance::NoPostScriptNameID &&
        instance->PostScriptNameID >= 0)
      postScriptNames = true;
  }
  const uint16_t axisCount = uint16_t(used.size());
  WriteUInt16BE(aStream, 1);
  WriteUInt16BE(aStream, 0);
  WriteUInt16BE(aStream, 16);
  WriteUInt16BE(aStream, 2);
  WriteUInt16BE(aStream, axisCount);
  // An axis record has 20 bytes: the tag, three 16.16 values, the flags and the name ID.
  WriteUInt16BE(aStream, 20);
  WriteUInt16BE(aStream, uint16_t(included.size()));
  // The size covers two 16-bit fields, four bytes an axis and the optional name ID: with two axes
  // it is 12 bytes, or 14 with the name.
  WriteUInt16BE(aStream, uint16_t(4 * axisCount + (postScriptNames ? 6 : 4)));
  for (const TVariationAxis* axis : used) {
    WriteTag(aStream, axis->AxisTag);
    WriteFixed(aStream, axis->minValue);
    WriteFixed(aStream, axis->defaultValue);
    WriteFixed(aStream, axis->maxValue);
    WriteUInt16BE(aStream, axis->axisHidden ? 1 : 0);
    WriteUInt16BE(aStream, axis->axisNameID);
  }
  for (const TVarInstance* instance : included) {
    WriteUInt16BE(aStream, uint16_t(instance->SubfamilyNameID));
    WriteUInt16BE(aStream, 0);
    for (const TVariationAxis* axis : used) {
      const int index = axis->LocationIndex();
      // An instance without a coordinate for this axis stands at the axis default. Both are design
      // space values, and fvar wants the user scale, hence the conversion below.
      const double design = index >= 0 && index < instance->Coordinates.Count() ? instance->Coordinates[index]
                                                                                 : axis->DesignSpaceDef();
      WriteFixed(aStream, axis->DesignSpaceToUser(design));
    }
    if (postScriptNames) WriteUInt16BE(aStream, uint16_t(instance->PostScriptNameID));
  }
}

// Works in three passes: glyphs are prepared in parallel, then numbered and measured in order,
// then written. Only the first pass can run on several threads, since shared tuple numbers and
// offsets depend on the glyphs before.
void TVarExporter::SaveToStreamGvar(TStream& aStream) {
  const uint16_t axisCount = uint16_t(UsedAxes(fFontContainer.VariationAxes()).size());
  TVarTuples shared;
  TOffsets offsets;
  offsets.Add(0);
  const int32_t glyphs = fFontContainer.Count();
  // Each glyph's deltas and point numbers are worked out on the worker
  // threads: the interpolator reads the glyph's own layers and writes only
  // its own headers, while no glyph changes. What the glyph writes is kept
  // as its bytes, and its interpolator, whose headers hold dozens of bytes
  // a point, is let go at once: held for every glyph until the last is
  // written, they were most of the export's memory.
  std::vector<TPreparedGlyphVariations> prepared(static_cast<size_t>(glyphs));
  // An exception must not leave a worker thread, so it is stored under its glyph's index. Separate
  // slots need no lock, and the lowest failing glyph is the one reported, whichever thread failed
  // first.
  std::vector<std::exception_ptr> failures(static_cast<size_t>(glyphs));
  ParallelForPinned(glyphs, kGlyphPassGrain, [&](int64_t aBegin, int64_t aEnd) {
    for (int64_t g = aBegin; g < aEnd; ++g) {
      try {
        TGlyphLayers& layers = fFontContainer.Items(int32_t(g))->Layers();
        if (TGlyphLayerInterpolator* interpolator = LayerInterpolatorOf(layers))
          prepared[size_t(g)] = interpolator->Headers().PrepareVariations();
        // This runs after the preparation, whose result is already held in its slot, and also for
        // a glyph without an interpolator.
        layers.InvalidateInstance();
      } catch (...) {
        failures[size_t(g)] = std::current_exception();
      }
    }
  });
  // The shared tuples take their numbers in glyph order, and the table
  // holds them before the glyphs' data; a glyph that failed raises at its
  // turn, as when every glyph is done in order. The data goes straight into
  // the table after, each glyph's bytes let go once written.
  int64_t end = 0;
  for (int32_t g = 0; g < glyphs; ++g) {
    if (failures[size_t(g)]) std::rethrow_exception(failures[size_t(g)]);
    prepared[size_t(g)].TakeSharedTuples(shared);
    // The running total is 64-bit, so it can pass the limit and be caught before it is narrowed
    // for the offset list.
    end += prepared[size_t(g)].Size();
    if (end > std::numeric_limits<int32_t>::max())
      RaiseError(QStringLiteral("The glyph variations pass the offsets 'gvar' can hold at glyph %1").arg(g));
    // There is one offset more than there are glyphs, and a glyph's length is the difference of
    // two neighbours. Sizes 10, 0 and 7 give 0, 10, 10, 17; the equal pair tells a reader that the
    // glyph does not vary.
    offsets.Add(int32_t(end));
  }
  offsets.Finalize();
  const bool longOffsets = offsets.OffsetFormat() == TOffsetFormat::ofuint32;
  const uint32_t offsetsSize = uint32_t(offsets.GetSize());
  // The table's size is known now: its buffer is made once, not doubled.
  if (auto* memory = dynamic_cast<TMemoryStream*>(&aStream))
    memory->MutableBytes().reserve(qsizetype(memory->Size() + 20 + offsetsSize + 2 * axisCount * shared.Count() +
                                             (longOffsets ? offsets.Last() : offsets.Offsets16().Last())));
  WriteUInt16BE(aStream, 1);
  WriteUInt16BE(aStream, 0);
  WriteUInt16BE(aStream, axisCount);
  WriteUInt16BE(aStream, uint16_t(shared.Count()));
  WriteUInt32BE(aStream, 20 + offsetsSize);
  WriteUInt16BE(aStream, uint16_t(glyphs));
  WriteUInt16BE(aStream, longOffsets ? 1 : 0);
  // The glyph data follows the shared tuples, which take two bytes per axis and tuple. With 202
  // bytes of offsets, two axes and three tuples, the tuples start at 222 and the data at 234.
  WriteUInt32BE(aStream, 20 + offsetsSize + 2u * axisCount * uint32_t(shared.Count()));
  offsets.SaveToFontStream(aStream);
  shared.SaveToStream(aStream);
  for (int32_t g = 0; g < glyphs; ++g) {
    TPreparedGlyphVariations& glyph = prepared[size_t(g)];
    glyph.SaveTakenToStream(aStream);
    // Short offsets are stored halved, so each glyph has to start on an even byte: 7 bytes of data
    // get one zero after them. Long offsets need no padding.
    if (!longOffsets && glyph.Size() % 2 != 0) WriteUInt8(aStream, 0);
    glyph = TPreparedGlyphVariations();
  }
}

// Gathers the advance width deltas of each glyph into one variation store and maps each glyph
// index to its row there. The map can only be filled once the store has processed all collected
// entries.
void TVarExporter::SaveToStreamHVAR(TStream& aStream) {
  TVariationAxes& axes = fFontContainer.VariationAxes();
  const int32_t axisCount = int32_t(UsedAxes(axes).size());
  TItemVariationStore store;
  TDeltaSetIndexMap map;
  std::vector<TItemVariationOptimizeEntry*> entries;
  const int32_t glyphs = fFontContainer.Count();
  for (int32_t g = 0; g < glyphs; ++g) {
    TGlyphLayerInterpolatorAdvanceWidth interpolator(&axes, &fFontContainer.Items(g)->Layers());
    interpolator.Prepare();
    auto entry = std::make_unique<TItemVariationOptimizeEntry>();
    const TTupleVariationHeadersAdvanceWidth& headers = interpolator.Headers();
    for (int32_t h = 0; h < headers.Count(); ++h) {
      const TTupleVariationHeaderAdvanceWidth& header = headers[h];
      // Regions and deltas are added in pairs so that both lists stay the same length. A glyph
      // whose width never changes still gets an entry, with empty lists, to keep the map in step
      // with the glyph order.
      if (header.fDeltaAdvanceWidth == 0) continue;
      entry->RegionIndexes.Add(store.ForceRegion(header));
      entry->DeltaSet.Add(header.fDeltaAdvanceWidth);
    }
    // The store takes ownership of the entry, and the pointer kept here is only for reading its
    // final position after processing.
    entries.push_back(&store.CollectVariation(std::move(entry)));
  }
  store.ProcessCollectedEntries();
  for (const TItemVariationOptimizeEntry* entry : entries) map.Add(entry->ValueRecord);
  TMemoryStream storeData, mapData;
  store.SaveToStream(storeData, axisCount);
  map.SaveToStream(mapData);
  WriteUInt16BE(aStream, 1);
  WriteUInt16BE(aStream, 0);
  WriteUInt32BE(aStream, 20);
  // The map lies right behind the store: a store of 300 bytes puts it at 320. The two zeros that
  // follow say that there are no maps for the left and right side bearings.
  WriteUInt32BE(aStream, uint32_t(20 + storeData.Size()));
  WriteUInt32BE(aStream, 0);
  WriteUInt32BE(aStream, 0);
  aStream.WriteBuffer(storeData.Bytes().constData(), storeData.Size());
  aStream.WriteBuffer(mapData.Bytes().constData(), mapData.Size());
}

// One nonzero delta is enough, which is the same condition under which SaveToStreamMVAR writes a
// record. Without an interpolator the metrics do not vary.
bool TVarExporter::HasVariableMetrics() {
  TFontMetricsInterpolator* interpolator = MetricsInterpolatorOf(fFontContainer.FontMasters());
  if (!interpolator) return false;
  const TFontMetricsHeaders& headers = interpolator->Headers();
  for (int32_t h = 0; h < headers.Count(); ++h)
    for (int i = 0; i < TVariationMetrics::kFieldCount; ++i)
      if (headers[h].Delta(i) != 0) return true;
  return false;
}

void TVarExporter::SaveToStreamMVAR(TStream& aStream) {
  const int32_t axisCount = int32_t(UsedAxes(fFontContainer.VariationAxes()).size());
  TItemVariationStore store;
  TMVValueRecords records;
  if (TFontMetricsInterpolator* interpolator = MetricsInterpolatorOf(fFontContainer.FontMasters())) {
    const TFontMetricsHeaders& headers = interpolator->Headers();
    for (int i = 0; i < TVariationMetrics::kFieldCount; ++i) {
      // Each metric gets a row of its own, holding only the regions where it changes.
      TItemVariationDataSubtable row;
      TDeltaSet& deltas = row.AddDeltaSet();
      for (int32_t h = 0; h < headers.Count(); ++h) {
        const int32_t delta = headers[h].Delta(i);
        if (delta == 0) continue;
        row.RegionIndexes.Add(store.ForceRegion(headers[h]));
        deltas.Add(delta);
      }
      // A metric that stays constant gets no record, and readers then use its default value.
      if (row.RegionIndexes.Count() == 0) continue;
      TMVValueRecord& record = records.Add();
      record.valueTag = TVariationMetrics::TagOf(i);
      store.MergeVariation(row, record);
    }
  }
  // Readers may search the records by tag, so they must be in tag order, which need not be the
  // order of the fields.
  records.SortByTag();
  WriteUInt16BE(aStream, 1);
  WriteUInt16BE(aStream, 0);
  WriteUInt16BE(aStream, 0);
  WriteUInt16BE(aStream, 8);
  WriteUInt16BE(aStream, uint16_t(records.Count()));
  // The store follows the 12-byte header and the 8-byte records: with three records it starts at
  // 36.
  WriteUInt16BE(aStream, uint16_t(12 + 8 * records.Count()));
  for (int32_t r = 0; r < records.Count(); ++r) {
    WriteTag(aStream, records[r].valueTag);
    WriteUInt16BE(aStream, records[r].deltaSetOuterIndex);
    WriteUInt16BE(aStream, records[r].deltaSetInnerIndex);
  }
  store.SaveToStream(aStream, axisCount);
}

}  // namespace qm
