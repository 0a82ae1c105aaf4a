#include "tables/varimporter.h"

#include <algorithm>
#include <map>
#include <vector>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/fontdata.tuples.h"
#include "fontdata/unitwarningcollector.h"
#include "foundation/utils.format.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinemetrics.h"
#include "variations/variations.axes.h"
#include "variations/variations.instances.h"
#include "variations/variations.interpolators.h"
#include "variations/variations.itemstore.h"
#include "variations/variations.masters.h"
#include "variations/variations.stat.h"
#include "variations/variations.tuples.h"
#include "variations/variations.tuplevariations.h"

namespace qm {

namespace {

double ReadFixed(TStream& aStream) { return FixedToDouble(ReadFixedRecBE(aStream).Value()); }

[[noreturn]] void RaiseVersion(const char* aTable, uint16_t aMajor, uint16_t aMinor) {
  RaiseFontException(Format(QStringLiteral("Unknown %s table version (%d.%d)"),
                            {QString::fromLatin1(aTable), int32_t(aMajor), int32_t(aMinor)}));
}

}  // namespace

TVarImporter::TVarImporter(TFontContainer& aFontContainer)
    : fFontContainer(aFontContainer),
      fGlyphVariations(std::make_unique<TGlyphVariations>()),
      fValueRecords(std::make_unique<TMVValueRecords>()),
      fItemVariationStore(std::make_unique<TItemVariationStore>()) {}

TVarImporter::~TVarImporter() = default;

void TVarImporter::LoadFromStreamFvar(TStream& aStream) {
  const int64_t start = aStream.Position();
  const int64_t size = aStream.Size() - start;
  const uint16_t major = ReadUInt16BE(aStream);
  const uint16_t minor = ReadUInt16BE(aStream);
  if (major != 1) RaiseVersion("fvar", major, minor);
  const uint16_t axesArrayOffset = ReadUInt16BE(aStream);
  ReadUInt16BE(aStream);  // reserved
  const uint16_t axisCount = ReadUInt16BE(aStream);
  const uint16_t axisSize = ReadUInt16BE(aStream);
  const uint16_t instanceCount = ReadUInt16BE(aStream);
  const uint16_t instanceSize = ReadUInt16BE(aStream);
  // Records too small for their fields would be read into their neighbours,
  // and the counts of a damaged header must not run past the table.
  const int64_t axesEnd = int64_t(axesArrayOffset) + int64_t(axisCount) * axisSize;
  if (axesEnd + int64_t(instanceCount) * instanceSize > size)
    RaiseError(QStringLiteral("The fvar axis and instance records run past the table (%d bytes)"), {size});
  if (axisCount > 0 && axisSize < 20) RaiseError(QStringLiteral("Invalid fvar axis record size (%d)"), {int32_t(axisSize)});
  if (instanceCount > 0 && instanceSize < 4 + 4 * int32_t(axisCount))
    RaiseError(QStringLiteral("Invalid fvar instance record size (%d)"), {int32_t(instanceSize)});

  TVariationAxes& axes = fFontContainer.VariationAxes();
  for (int32_t i = 0; i < axisCount; ++i) {
    aStream.SetPosition(start + axesArrayOffset + int64_t(i) * axisSize);
    TVariationAxis* axis = axes.AddVariationAxis(-1);
    axis->axisUsed = true;
    axis->InitByTag(ReadTag(aStream));
    axis->minValue = ReadFixed(aStream);
    axis->defaultValue = ReadFixed(aStream);
    axis->maxValue = ReadFixed(aStream);
    axis->axisHidden = (ReadUInt16BE(aStream) & 1) != 0;
    axis->axisNameID = ReadUInt16BE(aStream);
    axis->SetSelected(i == 0);
  }
  axes.RebuildIds();

  TVarInstances& instances = fFontContainer.VarInstances();
  for (int32_t i = 0; i < instanceCount; ++i) {
    aStream.SetPosition(start + axesEnd + int64_t(i) * instanceSize);
    TVarInstance* instance = instances.AddInstance();
    instance->SetInclude(true);
    instance->SubfamilyNameID = ReadUInt16BE(aStream);
    instance->flags = ReadUInt16BE(aStream);
    for (int32_t k = 0; k < axisCount; ++k) instance->Coordinates.Add(float(ReadFixed(aStream)));
    if (instanceSize == 4 * int32_t(axisCount) + 6) instance->PostScriptNameID = ReadUInt16BE(aStream);
  }
}

void TVarImporter::LoadFromStreamAvar(TStream& aStream) {
  const uint16_t major = ReadUInt16BE(aStream);
  ReadUInt16BE(aStream);
  if (major != 1) return;
  ReadUInt16BE(aStream);  // reserved
  const uint16_t axisCount = ReadUInt16BE(aStream);
  TVariationAxes& axes = fFontContainer.VariationAxes();
  for (int32_t i = 0; i < axisCount; ++i) axes.Items(i)->LoadValueMapsFromStream(aStream);
}

void TVarImporter::LoadFromStreamGvar(TStream& aStream) {
  const int64_t start = aStream.Position();
  const uint16_t major = ReadUInt16BE(aStream);
  const uint16_t minor = ReadUInt16BE(aStream);
  if (major != 1) RaiseVersion("gvar", major, minor);
  const uint16_t axisCount = ReadUInt16BE(aStream);
  if (axisCount != fFontContainer.VariationAxes().Used())
    RaiseError(QStringLiteral("Unexpected value for AxisCount in gvar"));
  const uint16_t sharedTupleCount = ReadUInt16BE(aStream);
  const uint32_t sharedTuplesOffset = ReadUInt32BE(aStream);
  const uint16_t glyphCount = ReadUInt16BE(aStream);
  if (glyphCount != fFontContainer.Count()) RaiseError(QStringLiteral("Unexpected value for GlyphCount in gvar"));
  const uint16_t flags = ReadUInt16BE(aStream);
  const uint32_t dataArrayOffset = ReadUInt32BE(aStream);
  const int64_t offsets = aStream.Position();
  TVarTuples shared;
  aStream.SetPosition(start + sharedTuplesOffset);
  shared.LoadFromStream(aStream, sharedTupleCount, axisCount);
  aStream.SetPosition(offsets);
  LoadGlyphVariations(aStream, aStream.Size(), start + dataArrayOffset, (flags & 1) != 0, shared);
}

void TVarImporter::LoadGlyphVariations(TStream& aStream, int64_t aTableEnd, int64_t aDataStart, bool aLongOffsets,
                                       const TVarTuples& aSharedTuples) {
  const int32_t count = fFontContainer.Count();
  TOffsets offsets;
  offsets.LoadFromFontStream(aStream, count, aLongOffsets ? TOffsetFormat::ofuint32 : TOffsetFormat::ofuint16);
  const int32_t axisCount = fFontContainer.VariationAxes().Used();
  for (int32_t i = 0; i < count; ++i) {
    TGlyphContainer* glyph = fFontContainer.Items(i);
    auto headers = std::make_unique<TTupleVariationHeaders>(&glyph->Layers());
    const int64_t from = aDataStart + offsets[i];
    const int64_t to = aDataStart + offsets[i + 1];
    if (to != from) {
      // The glyph's data is read from its own range alone: what runs past it
      // is an error of that glyph, whose variations are then left out.
      try {
        if (to < from || to > aTableEnd)
          RaiseError(QStringLiteral("The variation data of glyph %d lies outside the gvar table"), {i});
        aStream.SetPosition(from);
        QByteArray bytes(qsizetype(to - from), Qt::Uninitialized);
        aStream.ReadBuffer(bytes.data(), bytes.size());
        TMemoryStream data(bytes);
        headers->LoadFromStream(data, axisCount, aSharedTuples);
      } catch (const Exception& e) {
        TWarningCollector::AddFmt(QStringLiteral("Glyph variation data out of bounds for glyph %d (%s): %s"),
                                  {i, glyph->Name(), e.Message()});
        headers = std::make_unique<TTupleVariationHeaders>(&glyph->Layers());
      }
    }
    fGlyphVariations->Add(std::move(headers));
  }
}

void TVarImporter::LoadFromStreamSTAT(TStream& aStream) {
  const int64_t start = aStream.Position();
  const int64_t end = aStream.Size();
  const uint16_t major = ReadUInt16BE(aStream);
  const uint16_t minor = ReadUInt16BE(aStream);
  if (major != 1) return;
  const uint16_t designAxisSize = ReadUInt16BE(aStream);
  const uint16_t designAxisCount = ReadUInt16BE(aStream);
  const uint32_t designAxesOffset = ReadUInt32BE(aStream);
  const uint16_t axisValueCount = ReadUInt16BE(aStream);
  const uint32_t axisValueOffsets = ReadUInt32BE(aStream);
  TStyleAttributes& style = fFontContainer.StyleAttributes();
  if (minor != 0) style.ElidedFallbackNameID = ReadUInt16BE(aStream);

  TVariationAxes& axes = fFontContainer.VariationAxes();
  std::vector<TTag> tags;
  if (designAxisCount > 0 && designAxesOffset > 0 && designAxisSize > 7) {
    if (start + int64_t(designAxesOffset) + int64_t(designAxisCount) * designAxisSize > end)
      RaiseError(QStringLiteral("The STAT design axis records run past the table"));
    for (int32_t i = 0; i < designAxisCount; ++i) {
      aStream.SetPosition(start + designAxesOffset + int64_t(i) * designAxisSize);
      const TTag tag = ReadTag(aStream);
      tags.push_back(tag);
      const uint16_t nameID = ReadUInt16BE(aStream);
      const uint16_t ordering = ReadUInt16BE(aStream);
      TVariationAxis* axis = axes.FindByTag(tag);
      if (!axis) {
        axis = axes.AddVariationAxis(-1);
        axis->axisUsed = false;
        axis->InitByTag(tag);
        axis->axisNameID = nameID;
      } else if (nameID != axis->axisNameID) {
        // fvar and STAT may name the axis apart; the names read later keep both.
        axis->statAxisNameID = nameID;
      }
      axis->axisOrdering = ordering;
    }
    axes.RebuildIds();
  }

  const auto axisOf = [&](uint16_t aIndex) {
    CheckListIndex(aIndex, int64_t(tags.size()));
    TVariationAxis* axis = axes.FindByTag(tags[aIndex]);
    if (!axis) RaiseError(QStringLiteral("Axis not found in VariationAxes"));
    return axis;
  };
  for (int32_t i = 0; i < axisValueCount; ++i) {
    aStream.SetPosition(start + axisValueOffsets + 2 * int64_t(i));
    const uint16_t offset = ReadUInt16BE(aStream);
    aStream.SetPosition(start + axisValueOffsets + offset);
    const uint16_t format = ReadUInt16BE(aStream);
    if (format < 1 || format > 4) continue;
    TStatAxisValue* value = style.StatAxisValues.AddStatAxisValue();
    value->format = format;
    value->SetSelected(i == 0);
    if (format == 4) {
      const uint16_t count = ReadUInt16BE(aStream);
      value->SetFlags(ReadUInt16BE(aStream));
      value->valueNameID = ReadUInt16BE(aStream);
      for (int32_t k = 0; k < count; ++k) {
        TVariationAxis* axis = axisOf(ReadUInt16BE(aStream));
        value->AddAxisValue(axis, ReadFixed(aStream));
      }
      continue;
    }
    TVariationAxis* axis = axisOf(ReadUInt16BE(aStream));
    value->SetFlags(ReadUInt16BE(aStream));
    value->valueNameID = ReadUInt16BE(aStream);
    value->AddAxisValue(axis, ReadFixed(aStream));
    if (format == 2) {
      value->rangeMinValue = ReadFixedRecBE(aStream);
      value->rangeMaxValue = ReadFixedRecBE(aStream);
    } else if (format == 3) {
      value->linkedValue = ReadFixed(aStream);
    }
  }
}

void TVarImporter::LoadFromStreamMVAR(TStream& aStream) {
  const int64_t start = aStream.Position();
  const uint16_t major = ReadUInt16BE(aStream);
  const uint16_t minor = ReadUInt16BE(aStream);
  if (major != 1) RaiseVersion("MVAR", major, minor);
  ReadUInt16BE(aStream);  // reserved
  const uint16_t recordSize = ReadUInt16BE(aStream);
  const uint16_t recordCount = ReadUInt16BE(aStream);
  const uint16_t storeOffset = ReadUInt16BE(aStream);
  if (recordCount > 0 && recordSize < 8) RaiseError(QStringLiteral("Invalid MVAR value record size (%d)"), {int32_t(recordSize)});
  if (start + 12 + int64_t(recordCount) * recordSize > aStream.Size())
    RaiseError(QStringLiteral("The MVAR value records run past the table"));
  for (int32_t i = 0; i < recordCount; ++i) {
    aStream.SetPosition(start + 12 + int64_t(i) * recordSize);
    TMVValueRecord& record = fValueRecords->Add();
    record.valueTag = ReadTag(aStream);
    record.deltaSetOuterIndex = ReadUInt16BE(aStream);
    record.deltaSetInnerIndex = ReadUInt16BE(aStream);
  }
  // Without records the store is never used, and its offset may be 0.
  if (recordCount == 0 || storeOffset == 0) return;
  aStream.SetPosition(start + storeOffset);
  fItemVariationStore->LoadFromStream(aStream, fFontContainer.VariationAxes().Used());
}

void TVarImporter::InstantiateMasters() {
  TVariationAxes& axes = fFontContainer.VariationAxes();
  TFontMasters& masters = fFontContainer.FontMasters();
  TVarInstances& instances = fFontContainer.VarInstances();
  for (int32_t i = 0; i < instances.Count(); ++i) {
    TVarInstance* instance = instances.Items(i);
    for (int32_t k = 0; k < instance->Coordinates.Count() && k < axes.Count(); ++k)
      instance->Coordinates.SetItems(k, float(axes.Items(k)->UserToDesignSpace(instance->Coordinates[k])));
  }
  // The glyphs share few tuples, read as exact 2.14 values: each is looked
  // up among the masters once. Masters are only added here, so a tuple keeps
  // the master it found first.
  std::map<std::vector<double>, TFontMaster*> forced;
  const auto force = [&](const TVarTuple& aTuple) {
    auto [at, added] = forced.try_emplace(aTuple.Values(), nullptr);
    if (added) {
      TVarTuple copy = aTuple;
      at->second = masters.ForceMaster(copy, true);
    }
    return at->second;
  };
  const auto eachTuple = [&](auto aCall) {
    for (int32_t g = 0; g < fGlyphVariations->Count(); ++g) {
      TTupleVariationHeaders& headers = fGlyphVariations->Items(g);
      for (int32_t h = 0; h < headers.Count(); ++h) {
        const TTupleVariationHeader& header = headers.Items(h);
        for (const TVarTuple* tuple : {&header.PeakTuple(), &header.StartTuple(), &header.EndTuple()})
          aCall(headers, force(*tuple));
      }
      if (headers.Count() > 0) headers.TestInterpolator(&axes);
    }
  };
  eachTuple([](TTupleVariationHeaders&, TFontMaster*) {});
  ApplyMetricsVariations();
  // A glyph's headers are let go once its layers are made from them: held
  // for every glyph until the last one's layers are made, they were more
  // than the layers themselves.
  for (int32_t g = 0; g < fGlyphVariations->Count(); ++g) {
    TTupleVariationHeaders& headers = fGlyphVariations->Items(g);
    for (int32_t h = 0; h < headers.Count(); ++h) {
      const TTupleVariationHeader& header = headers.Items(h);
      for (const TVarTuple* tuple : {&header.PeakTuple(), &header.StartTuple(), &header.EndTuple()})
        if (TFontMaster* master = force(*tuple)) headers.GenerateLayer(master);
    }
    headers.Clear();
  }
}

void TVarImporter::ApplyMetricsVariations() {
  TFontMasters& masters = fFontContainer.FontMasters();
  // Every region of the store is a master whose metrics carry its deltas: a
  // region where axes combine holds deltas of its own, which an intermediate
  // master, interpolated from the masters on the axes, would lose. The
  // masters are made primary before any takes its deltas, so each starts
  // from the default metrics.
  if (fValueRecords->Count() > 0) {
    const TVariationRegionList& regions = fItemVariationStore->VariationRegionList();
    for (int32_t r = 0; r < regions.Count(); ++r) {
      TVarTuple peak = regions[r].PeakTuple();
      if (TFontMaster* master = masters.ForceMaster(peak, true); master && master != masters.DefaultMaster())
        masters.ForcePrimary(master);
    }
  }
  for (int32_t m = 0; m < masters.Count(); ++m) {
    TFontMaster* master = masters.Items(m);
    if (!master->IsPrimary()) continue;
    for (int32_t r = 0; r < fValueRecords->Count(); ++r) fItemVariationStore->Apply(*master, fValueRecords->Items(r));
  }
  {
    TFontMetricsInterpolator interpolator(&fFontContainer.VariationAxes(), masters);
    interpolator.Prepare();
    const TFontMetricsHeaders& headers = interpolator.Headers();
    for (int32_t i = 0; i < headers.Count(); ++i) {
      TFontMaster* found = nullptr;
      if (masters.FindByTuple(headers.Items(i).PeakTuple(), found) && found) masters.ForcePrimary(found);
    }
  }
  masters.InvalidateInstance();
}


void TVarImporter::LoadFromStreamHVAR(TStream& aStream) { LoadGlyphMetricsVariations(aStream, false); }

void TVarImporter::LoadFromStreamVVAR(TStream& aStream) { LoadGlyphMetricsVariations(aStream, true); }

void TVarImporter::LoadGlyphMetricsVariations(TStream& aStream, bool aVertical) {
  const int64_t start = aStream.Position();
  const uint16_t major = ReadUInt16BE(aStream);
  ReadUInt16BE(aStream);
  if (major != 1) return;
  const uint32_t storeOffset = ReadUInt32BE(aStream);
  const uint32_t advanceOffset = ReadUInt32BE(aStream);
  ReadUInt32BE(aStream);  // the side-bearing maps are not read
  ReadUInt32BE(aStream);
  const uint32_t originOffset = aVertical ? ReadUInt32BE(aStream) : 0;
  LogMessageFormat(aVertical ? QStringLiteral("    <----- VVAR -----> TABLE SIZE: %d")
                             : QStringLiteral("    <----- HVAR -----> TABLE SIZE: %d"),
                   {aStream.Size() - start});
  TItemVariationStore store;
  if (storeOffset != 0) {
    if (start + int64_t(storeOffset) >= aStream.Size())
      RaiseError(QStringLiteral("The %s item variation store lies outside the table"),
                 {aVertical ? QStringLiteral("VVAR") : QStringLiteral("HVAR")});
    aStream.SetPosition(start + storeOffset);
    store.LoadFromStream(aStream, fFontContainer.VariationAxes().Used());
  }
  const TGlyphMetric advance = aVertical ? TGlyphMetric::mpAH : TGlyphMetric::mpAW;
  if (advanceOffset != 0) {
    aStream.SetPosition(start + advanceOffset);
    LoadDeltaSetIndexMap(store, aStream, advance);
  } else {
    LogMessage(aVertical ? QStringLiteral("Advance height -> mapping table is not provided!")
                         : QStringLiteral("Advance width -> mapping table is not provided!"));
    ApplyIdentityDeltaSetIndexes(store, advance);
  }
  if (originOffset != 0) {
    aStream.SetPosition(start + originOffset);
    LoadDeltaSetIndexMap(store, aStream, TGlyphMetric::mpORG);
  }
}

void TVarImporter::LoadDeltaSetIndexMap(const TItemVariationStore& aStore, TStream& aStream, TGlyphMetric aKind) {
  // Format 0 counts its entries in 16 bits, format 1 in 32.
  const uint8_t format = ReadUInt8(aStream);
  const uint8_t entryFormat = ReadUInt8(aStream);
  if (format > 1) RaiseError(QStringLiteral("Unknown delta-set index map format (%d)"), {int32_t(format)});
  const uint32_t mapCount = format == 0 ? ReadUInt16BE(aStream) : ReadUInt32BE(aStream);
  const int entrySize = ((entryFormat & 0x30) >> 4) + 1;
  const int innerBits = (entryFormat & 0x0F) + 1;
  const int32_t glyphs = fFontContainer.Count();
  const int64_t read = std::min<int64_t>(mapCount, glyphs);
  LogMessageFormat(QStringLiteral("MapCount: %d Bytes: %d"), {int64_t(mapCount), int64_t(entrySize)});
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
    ApplyGlyphMetricDelta(aStore, g, outer, inner, aKind);
  }
}

void TVarImporter::ApplyIdentityDeltaSetIndexes(const TItemVariationStore& aStore, TGlyphMetric aKind) {
  for (int32_t g = 0; g < fFontContainer.Count(); ++g) ApplyGlyphMetricDelta(aStore, g, 0, uint32_t(g), aKind);
}

void TVarImporter::ApplyGlyphMetricDelta(const TItemVariationStore& aStore, int32_t aGlyphIndex, uint32_t aOuter,
                                         uint32_t aInner, TGlyphMetric aKind) {
  TGlyphLayers& layers = fFontContainer.Items(aGlyphIndex)->Layers();
  const TGlyphLayerMaster* base = layers.DefaultMaster();
  if (!base) return;
  int32_t value = 0;
  switch (aKind) {
    case TGlyphMetric::mpAW: value = base->Metrics().IntValueAW(); break;
    case TGlyphMetric::mpAH: value = base->Metrics().IntValueAH(); break;
    case TGlyphMetric::mpORG: value = RoundToInt(base->Metrics().VerticalOffset()); break;
  }
  const TFontMaster* defaultMaster = fFontContainer.FontMasters().DefaultMaster();
  // Indexes beyond 16 bits name nothing in a store.
  const int32_t outer = aOuter > 0xFFFF ? -1 : int32_t(aOuter);
  const int32_t inner = aInner > 0xFFFF ? -1 : int32_t(aInner);
  for (int i = 0; i < layers.Count(); ++i) {
    auto* layer = dynamic_cast<TGlyphLayerMaster*>(layers.Items(i));
    if (!layer || !layer->Master() || layer->Master() == defaultMaster) continue;
    const int32_t varied = value + (outer < 0 || inner < 0 ? 0 : aStore.GetDelta(layer->Master()->GetTuple(), outer, inner));
    switch (aKind) {
      case TGlyphMetric::mpAW: layer->Metrics().InitAW(varied); break;
      case TGlyphMetric::mpAH: layer->Metrics().InitAH(varied); break;
      case TGlyphMetric::mpORG: layer->Metrics().SetVerticalOffset(varied); break;
    }
  }
}

}  // namespace qm
