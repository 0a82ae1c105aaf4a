#include "tables/tablegvar.h"

#include <exception>
#include <limits>
#include <memory>
#include <vector>

#include "document/fontcontainer.h"
#include "document/fontcontainer.parallelcopy.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/fontdata.tuples.h"
#include "fontdata/unitwarningcollector.h"
#include "foundation/threading.parallel.h"
#include "geometry/geometry.contourlist.h"
#include "geometry/outlinecontours.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "tables/variationtables.h"
#include "variations/variations.axes.h"
#include "variations/variations.layerinterpolators.h"
#include "variations/variations.tuples.h"
#include "variations/variations.tuplevariations.h"

namespace qm {

using vartables::RaiseError;
using vartables::RaiseVersion;
using vartables::UsedAxes;

namespace {

// Each glyph's tuple variation headers, from the glyph variation data offsets at
// the stream's position.
void LoadGlyphVariations(TStream& aStream, TFontContainer& aFont, TGlyphVariations& aInto, int64_t aTableEnd,
                         int64_t aDataStart, bool aLongOffsets, const TVarTuples& aSharedTuples) {
  const int32_t count = aFont.Count();
  TOffsets offsets;
  offsets.LoadFromFontStream(aStream, count, aLongOffsets ? TOffsetFormat::ofuint32 : TOffsetFormat::ofuint16);
  const int32_t axisCount = aFont.VariationAxes().Used();
  for (int32_t i = 0; i < count; ++i) {
    TGlyphContainer* glyph = aFont.Items(i);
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
    aInto.Add(std::move(headers));
  }
}

// How a master layer's outline differs from the default master's: the
// contours or their points counted, else what the compatibility check says.
QString HowOutlinesDiffer(TGlyphLayerNew& aLayer, TGlyphLayerNew& aDefault) {
  const TOutlineContours& ours = aLayer.Outline().ElementsToRead().OutlineContours();
  const TOutlineContours& theirs = aDefault.Outline().ElementsToRead().OutlineContours();
  if (ours.Count() != theirs.Count())
    return QStringLiteral("%1 contours, the default master %2").arg(ours.Count()).arg(theirs.Count());
  for (int i = 0; i < ours.Count(); ++i)
    if (ours[i].Count() != theirs[i].Count())
      return QStringLiteral("contour %1 of %2 points, the default master's of %3")
          .arg(i + 1)
          .arg(ours[i].Count())
          .arg(theirs[i].Count());
  QStringList how;
  for (const TLayerCompatibilityIssue issue : aLayer.CompatibilityIssues())
    if (issue != TLayerCompatibilityIssue::lciOutlines) how << CompatibilityIssueText(issue).toLower();
  if (how.isEmpty()) how << CompatibilityIssueText(TLayerCompatibilityIssue::lciOutlines).toLower();
  return how.join(QStringLiteral(", "));
}

// Why glyph aGlyph's masters cannot be joined: each master layer whose
// outline differs from the default one, with how it differs.
QString UnjoinedMasters(TFontContainer& aFont, TGlyphContainer& aGlyph) {
  QStringList masters;
  TGlyphLayerMaster* main = aGlyph.Layers().DefaultMaster();
  for (const auto& layer : aGlyph.Layers()) {
    if (!main || layer->LayerKind() != TGlyphLayerKind::glkMaster ||
        !layer->CompatibilityIssues().Contains(TLayerCompatibilityIssue::lciOutlines))
      continue;
    masters << QStringLiteral("%1: %2").arg(aFont.GetLayerName(layer->BaseLayer()), HowOutlinesDiffer(*layer, *main));
  }
  // Compatible layers whose deltas still do not rebuild the master.
  if (masters.isEmpty()) masters << QStringLiteral("the deltas do not rebuild every master");
  return masters.join(QStringLiteral("; "));
}

}  // namespace

TTableGvar::TTableGvar(const TTag& aTableTag) : TStreamTable(aTableTag) { CheckTableTag("TTableGvar", aTableTag, "gvar"); }

void TTableGvar::Read(TStream& aStream, TFontContainer& aFont, TGlyphVariations& aInto) {
  const int64_t start = aStream.Position();
  const uint16_t major = ReadUInt16BE(aStream);
  const uint16_t minor = ReadUInt16BE(aStream);
  if (major != 1) RaiseVersion("gvar", major, minor);
  const uint16_t axisCount = ReadUInt16BE(aStream);
  if (axisCount != aFont.VariationAxes().Used())
    RaiseError(QStringLiteral("Unexpected value for AxisCount in gvar"));
  const uint16_t sharedTupleCount = ReadUInt16BE(aStream);
  const uint32_t sharedTuplesOffset = ReadUInt32BE(aStream);
  const uint16_t glyphCount = ReadUInt16BE(aStream);
  if (glyphCount != aFont.Count()) RaiseError(QStringLiteral("Unexpected value for GlyphCount in gvar"));
  const uint16_t flags = ReadUInt16BE(aStream);
  const uint32_t dataArrayOffset = ReadUInt32BE(aStream);
  const int64_t offsets = aStream.Position();
  TVarTuples shared;
  aStream.SetPosition(start + sharedTuplesOffset);
  shared.LoadFromStream(aStream, sharedTupleCount, axisCount);
  aStream.SetPosition(offsets);
  LoadGlyphVariations(aStream, aFont, aInto, aStream.Size(), start + dataArrayOffset, (flags & 1) != 0, shared);
}

void TTableGvar::Write(TFontContainer& aFont, TStream& aStream, QStringList* aWarnings) {
  const uint16_t axisCount = uint16_t(UsedAxes(aFont.VariationAxes()).size());
  TVarTuples shared;
  TOffsets offsets;
  offsets.Add(0);
  const int32_t glyphs = aFont.Count();
  // Each glyph's deltas and point numbers are worked out on the worker
  // threads: the interpolator reads the glyph's own layers and writes only
  // its own headers, while no glyph changes. What the glyph writes is kept
  // as its bytes, and its interpolator, whose headers hold dozens of bytes
  // a point, is let go at once: held for every glyph until the last is
  // written, they were most of the export's memory.
  std::vector<TPreparedGlyphVariations> prepared(static_cast<size_t>(glyphs));
  std::vector<std::exception_ptr> failures(static_cast<size_t>(glyphs));
  std::vector<char> unjoined(static_cast<size_t>(glyphs), 0);
  ParallelForPinned(glyphs, kGlyphPassGrain, [&](int64_t aBegin, int64_t aEnd) {
    for (int64_t g = aBegin; g < aEnd; ++g) {
      try {
        TGlyphLayers& layers = aFont.Items(int32_t(g))->Layers();
        if (TGlyphLayerInterpolator* interpolator = LayerInterpolatorOf(layers)) {
          unjoined[size_t(g)] = !interpolator->Headers().FullyCompatible();
          prepared[size_t(g)] = interpolator->Headers().PrepareVariations();
        }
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
    if (unjoined[size_t(g)] && aWarnings) {
      TGlyphContainer& glyph = *aFont.Items(g);
      *aWarnings << QStringLiteral("The masters of glyph \"%1\" are not compatible (%2); it is written without "
                                   "variations.")
                        .arg(glyph.Name(), UnjoinedMasters(aFont, glyph));
    }
    prepared[size_t(g)].TakeSharedTuples(shared);
    end += prepared[size_t(g)].Size();
    if (end > std::numeric_limits<int32_t>::max())
      RaiseError(QStringLiteral("The glyph variations pass the offsets 'gvar' can hold at glyph %1").arg(g));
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
  WriteUInt32BE(aStream, 20 + offsetsSize + 2u * axisCount * uint32_t(shared.Count()));
  offsets.SaveToFontStream(aStream);
  shared.SaveToStream(aStream);
  for (int32_t g = 0; g < glyphs; ++g) {
    TPreparedGlyphVariations& glyph = prepared[size_t(g)];
    glyph.SaveTakenToStream(aStream);
    if (!longOffsets && glyph.Size() % 2 != 0) WriteUInt8(aStream, 0);
    glyph = TPreparedGlyphVariations();
  }
}

}  // namespace qm
