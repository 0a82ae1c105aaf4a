// The table set of one prepared output: the export steps, each running the
// builders of its table rows (tables/tableexport) in the rows' order; the
// glyph pass whose records, side bearings and facts the glyph data's tables
// and the header tables' properties take; the layout's split with its
// feature-parameter names; the kept hinting tables and the tables the
// document kept as bytes.
#include <QHash>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/fontcontainer.h"
#include "document/fontcontainer.parallelcopy.h"
#include "document/glyphcontainer.h"
#include "document/glyphcontainer.dependencies.h"
#include "document/sourcefontfacts.h"
#include "document/tablehinting.h"
#include "document/tableunknown.h"
#include "export/opentypeexporter.h"
#include "export/otlf.split.h"
#include "export/truetypetocff.h"
#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontglobalmetrics.h"
#include "foundation/applicationsettings.h"
#include "foundation/threading.alongside.h"
#include "foundation/threading.parallel.h"
#include "layout/featureset.h"
#include "layout/featureset.featureparams.h"
#include "layout/featureset.scripts.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.memberboxes.h"
#include "outline/outlinemetrics.h"
#include "platform/folders.h"
#include "platform/memory.h"
#include "tables/cff.charstrings.h"
#include "tables/cff.fontset.h"
#include "tables/colortables.h"
#include "tables/tablecff.h"
#include "tables/tableexport.h"
#include "tables/tablelist.h"
#include "tables/tablename.h"
#include "tables/tableos_2.h"
#include "variations/variations.axes.h"
#include "variations/variations.instances.h"
#include "variations/variations.itemstore.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// Reads of a written glyph record; past its end they answer 0.
struct TRecordView {
  const uint8_t* Data = nullptr;
  int64_t Size = 0;
  int32_t I16(int64_t aAt) const { return aAt + 2 > Size ? 0 : int16_t((Data[aAt] << 8) | Data[aAt + 1]); }
  int32_t U16(int64_t aAt) const { return I16(aAt) & 0xFFFF; }
};

// Calls aMember(glyph index) for each component of a composite record and
// answers the length of its instructions.
template <class TMember>
int32_t WalkComponents(const TRecordView& aRecord, TMember&& aMember) {
  int64_t at = 10;
  for (;;) {
    if (at + 4 > aRecord.Size) return 0;
    const int32_t flags = aRecord.U16(at);
    aMember(aRecord.U16(at + 2));
    at += 4 + ((flags & 0x1) ? 4 : 2);
    if (flags & 0x8)
      at += 2;
    else if (flags & 0x40)
      at += 4;
    else if (flags & 0x80)
      at += 8;
    if (!(flags & 0x20)) return (flags & 0x100) && at + 2 <= aRecord.Size ? aRecord.U16(at) : 0;
  }
}

TExportGlyphFacts ReadGlyphFacts(const TRecordView& aRecord) {
  TExportGlyphFacts facts;
  if (aRecord.Size < 10) return facts;
  facts.Contours = aRecord.I16(0);
  facts.xMin = aRecord.I16(2);
  facts.yMin = aRecord.I16(4);
  facts.xMax = aRecord.I16(6);
  facts.yMax = aRecord.I16(8);
  if (facts.Contours >= 0) {
    const int64_t end = 10 + 2 * int64_t(facts.Contours);
    facts.Points = facts.Contours > 0 ? aRecord.U16(end - 2) + 1 : 0;
    facts.Instructions = aRecord.U16(end);
    return facts;
  }
  facts.Instructions = WalkComponents(aRecord, [&](int32_t) { ++facts.ComponentCount; });
  return facts;
}

// Where the glyph pass wrote a glyph's record: for one written ahead of the
// loop that collects the tables, what it says is in the glyph's facts. The
// loop fills the same for the glyphs it writes itself.
struct TRecordPlace {
  bool Written = false;
  int32_t Chunk = 0;  // -1: the loop's own buffer
  int64_t Start = 0;
  std::exception_ptr Error;
};

struct TRecordsAhead {
  std::vector<TExportGlyph> Glyphs;
  std::vector<TRecordPlace> Places;
  std::vector<std::unique_ptr<TMemoryStream>> Chunks;
  TMemoryStream Own;
  TRecordView Record(size_t aGlyph) const {
    const TRecordPlace& place = Places[aGlyph];
    const TMemoryStream& in = place.Chunk < 0 ? Own : *Chunks[size_t(place.Chunk)];
    return {in.Memory() + place.Start, Glyphs[aGlyph].Size};
  }
  // Once every record is written: each glyph's record where it lies.
  void PlaceRecords() {
    for (size_t g = 0; g < Glyphs.size(); ++g)
      if (Glyphs[g].Size > 0) Glyphs[g].Record = Record(g).Data;
  }
};

// Whether working out the point box of a composite's elements (the record's
// header box) reads nothing but its members' own master layers: every member
// glyph has a layer of its own at the elements' master, so none is made by
// interpolation, and every member is placed without rotation, skew or smart
// coordinates on a layer without decorations whose paths are plain, down to
// the members' members. Anything else may make or decompose instances of
// other glyphs and is left to the loop that writes one glyph after another.
// A list found to read only member layers at some depth does so at any
// depth above it too: aFine keeps the deepest, so shared members are not
// walked again on every road down to them.
bool BoxReadsOnlyMemberLayers(const TOutlineElements& aElements, int aDepth,
                              std::unordered_map<const TOutlineElements*, int>& aFine) {
  if (aDepth > 16) return false;
  if (const auto it = aFine.find(&aElements); it != aFine.end() && it->second >= aDepth) return true;
  for (const TOutlineElement* e : aElements) {
    if (const TOutlinePath* path = e->AsPath()) {
      if (path->IsStroked() || path->Contour().IsEmpty()) return false;
      continue;
    }
    const TOutlineComponent* component = e->AsComponent();
    if (!component) return false;
    const TCompositeMember& member = component->Component();
    IMemberGlyph* glyph = member.Glyph();
    if (!glyph) continue;
    const TCM m = member.Matrix();
    if (m[1] != 0 || m[3] != 0 || member.HasSmartCoordinates()) return false;
    const TBaseLayer* layer = aElements.GetBaseLayer();
    auto* container = dynamic_cast<TGlyphContainer*>(glyph);
    if (!layer || !layer->Enabled() || !container) return false;
    const TGlyphLayerMaster* own = container->Layers().FindByLayer(layer);
    if (!own || !own->PathDecorations().IsEmpty()) return false;
    if (!BoxReadsOnlyMemberLayers(own->Outline().ElementsToRead(), aDepth + 1, aFine)) return false;
  }
  int& deepest = aFine.try_emplace(&aElements, aDepth).first->second;
  deepest = std::max(deepest, aDepth);
  return true;
}

bool BoxReadsOnlyMemberLayers(const TOutlineElements& aElements) {
  std::unordered_map<const TOutlineElements*, int> fine;
  return BoxReadsOnlyMemberLayers(aElements, 0, fine);
}

// Finds every glyph's layer at aMaster and its advance, marks, when
// aMarkMetrics, the member that gives a composite its metrics and, when
// aWrite, writes records ahead on several threads, each chunk of glyphs into
// a buffer of its own, and reads back what the tables need of them. A simple
// record reads only its own glyph's outline, and what it fills on the way
// (the outline's element lists) is its own glyph's too. A composite's record
// reads its own members and their glyphs' indexes; its box reads the member
// glyphs' outlines, which nothing writes while the records are written, and
// is kept in the thread's own member boxes: it is written ahead when that is
// all it reads (BoxReadsOnlyMemberLayers). The rest is left to the caller, as
// are empty and mixed outlines, whose side bearing or error comes from the
// glyph's own calls. A record's error is kept for the caller to raise at that
// glyph's turn, so the first glyph that fails names the error, as when every
// record is written in order.
void WriteRecordsAhead(TFontContainer& aCopy, const TFontMaster* aMaster, bool aMarkMetrics, bool aWrite,
                       bool aInstructions, TRecordsAhead& aAhead) {
  constexpr int64_t kGrain = kGlyphPassGrain;
  constexpr int64_t kChunkRoom = kGrain * 160;
  const int64_t count = aCopy.Count();
  aAhead.Glyphs.resize(size_t(count));
  aAhead.Places.resize(size_t(count));
  aAhead.Chunks.resize(size_t((count + kGrain - 1) / kGrain));
  for (auto& chunk : aAhead.Chunks) chunk = std::make_unique<TMemoryStream>();
  ParallelForPinned(count, kGrain, [&](int64_t aBegin, int64_t aEnd) {
    const int32_t chunkIndex = int32_t(aBegin / kGrain);
    TMemoryStream& chunk = *aAhead.Chunks[size_t(chunkIndex)];
    // Room for a chunk of plain records at once, where the buffer grew and
    // moved record by record; none where nothing is written ahead (a
    // PostScript font's 65,535 glyphs would hold 10 MB of it unused).
    if (aWrite) chunk.MutableBytes().reserve(qsizetype(kChunkRoom));
    const TMemberBoxScope memberBoxes;
    for (int64_t g = aBegin; g < aEnd; ++g) {
      TExportGlyph& glyph = aAhead.Glyphs[size_t(g)];
      TRecordPlace& place = aAhead.Places[size_t(g)];
      TGlyphContainer& container = *aCopy.Items(int32_t(g));
      if (aMarkMetrics) {
        // The member that gives a composite its metrics, before any record
        // is written: the marking writes the glyph's own members' flags,
        // which only its own record reads, and reads its members' main
        // layers and advance widths, which nothing in the pass writes.
        const TGlyphLayerMaster* main = container.Layers().DefaultMaster();
        if (main && main->Outline().ElementsToRead().HasComponents()) UpdateUseMyMetrics(container);
      }
      TGlyphLayerMaster* layer = container.Layers().FindByMaster(aMaster);
      glyph.Layer = layer;
      if (!layer) continue;
      glyph.Advance = layer->Metrics().IntValueAW();
      if (!aWrite) continue;
      // The kind from the list's own count of its components.
      const TOutlineElements& elements = layer->Outline().ElementsToRead();
      const bool members = elements.HasComponents();
      const bool paths = elements.Count() > elements.ComponentCount();
      if (paths == members || (members && !BoxReadsOnlyMemberLayers(elements))) continue;
      const int64_t start = chunk.Size();
      try {
        chunk.SetPosition(start);
        layer->SaveToStreamTTF(chunk, aInstructions);
      } catch (...) {
        place.Error = std::current_exception();
        chunk.SetSize(start);
        continue;
      }
      // A record without its header (no points) is left to the caller, which
      // measures the side bearing on the outline.
      const TRecordView record{chunk.Memory() + start, chunk.Size() - start};
      if (record.Size < 10) {
        chunk.SetSize(start);
        continue;
      }
      place.Chunk = chunkIndex;
      place.Start = start;
      place.Written = true;
      glyph.Size = record.Size;
      glyph.Facts = ReadGlyphFacts(record);
      glyph.LSB = glyph.Facts.xMin;
      glyph.Inked = true;
    }
  });
}

// The points, contours and depth of each glyph over its whole tree of
// components (a simple or empty glyph: its own, depth 0). Each glyph is
// summed once, from its members' sums, on a stack of its own: a chain of
// components as long as a font holds costs its length, and a member met
// again while its own sums are open (a ring) adds nothing.
struct TCompositeTotals {
  int64_t Points = 0, Contours = 0;
  int32_t Depth = 0;
};

std::vector<TCompositeTotals> CompositeTotals(const TRecordsAhead& aGlyphs) {
  const size_t count = aGlyphs.Glyphs.size();
  enum : uint8_t { kNew, kOpen, kDone };
  std::vector<TCompositeTotals> totals(count);
  std::vector<uint8_t> state(count, kNew);
  constexpr int64_t kMost = std::numeric_limits<int32_t>::max();
  std::vector<int32_t> stack;
  for (size_t root = 0; root < count; ++root) {
    if (state[root] != kNew) continue;
    stack.push_back(int32_t(root));
    while (!stack.empty()) {
      const int32_t g = stack.back();
      const TExportGlyphFacts& facts = aGlyphs.Glyphs[size_t(g)].Facts;
      if (state[size_t(g)] == kDone) {
        stack.pop_back();
        continue;
      }
      if (facts.Contours >= 0) {
        totals[size_t(g)] = {facts.Points, facts.Contours, 0};
        state[size_t(g)] = kDone;
        stack.pop_back();
        continue;
      }
      if (state[size_t(g)] == kNew) {
        // Its members first, above it on the stack.
        state[size_t(g)] = kOpen;
        WalkComponents(aGlyphs.Record(size_t(g)), [&](int32_t aMember) {
          if (size_t(aMember) < count && state[size_t(aMember)] == kNew) stack.push_back(aMember);
        });
        continue;
      }
      TCompositeTotals sum;
      WalkComponents(aGlyphs.Record(size_t(g)), [&](int32_t aMember) {
        if (size_t(aMember) >= count || state[size_t(aMember)] != kDone) return;
        const TCompositeTotals& member = totals[size_t(aMember)];
        sum.Points = std::min(sum.Points + member.Points, kMost);
        sum.Contours = std::min(sum.Contours + member.Contours, kMost);
        sum.Depth = std::max(sum.Depth, member.Depth + 1);
      });
      totals[size_t(g)] = sum;
      state[size_t(g)] = kDone;
      stack.pop_back();
    }
  }
  return totals;
}

// The records the glyph pass left to the loop, in glyph order into the
// pass's own buffer, and every glyph's side bearing: a TrueType record's
// xMin, a PostScript outline's extremes, else the metrics' own. A record's
// error written ahead is raised at its glyph's turn.
void WriteRemainingRecords(TFontContainer& aCopy, bool aTrueType, bool aInstructions, TRecordsAhead& aAhead) {
  TMemoryStream& own = aAhead.Own;
  const QHash<QString, TKeptSideBearing>& keptSideBearings = aCopy.SourceFacts().SideBearings;
  for (int32_t g = 0; g < aCopy.Count(); ++g) {
    TExportGlyph& glyph = aAhead.Glyphs[size_t(g)];
    TRecordPlace& place = aAhead.Places[size_t(g)];
    TGlyphLayerMaster* layer = glyph.Layer;
    if (layer && !place.Written) {
      if (aTrueType) {
        if (place.Error) std::rethrow_exception(place.Error);
        const int64_t start = own.Size();
        own.SetPosition(start);
        layer->SaveToStreamTTF(own, aInstructions);
        place.Chunk = -1;
        place.Start = start;
        glyph.Size = own.Size() - start;
        // A written record holds its own xMin; the metrics measure the
        // outline only for a glyph without one.
        const TRecordView record = aAhead.Record(size_t(g));
        if (record.Size >= 10) {
          glyph.Facts = ReadGlyphFacts(record);
          glyph.LSB = glyph.Facts.xMin;
          glyph.Inked = true;
        } else {
          glyph.LSB = layer->Metrics().IntValueHmxtLSB();
        }
      } else if (layer->Outline().HasOutlines()) {
        // PostScript outlines: the extremes of the curves themselves, from
        // the glyph's origin.
        const TDoubleRect ink = layer->Outline().BoundingBoxInk();
        const int32_t origin = layer->Metrics().PosLSB();
        TExportGlyphFacts& facts = glyph.Facts;
        facts.xMin = PostScriptLeast(ink.Left) - origin;
        facts.xMax = PostScriptGreatest(ink.Right) - origin;
        facts.yMin = PostScriptLeast(ink.Top);
        facts.yMax = PostScriptGreatest(ink.Bottom);
        facts.Contours = layer->Outline().NumberOfContours();
        facts.Points = layer->Outline().NumberOfPoints();
        glyph.LSB = facts.xMin;
        glyph.Inked = true;
      } else {
        glyph.LSB = layer->Metrics().IntValueHmxtLSB();
      }
    }
    // The opened font's own side bearing, while the record keeps the xMin it
    // stood beside.
    if (aTrueType && glyph.Inked && !keptSideBearings.isEmpty()) {
      const auto kept = keptSideBearings.constFind(aCopy.Items(g)->Name());
      if (kept != keptSideBearings.constEnd() && kept->XMin == glyph.Facts.xMin) glyph.LSB = kept->LSB;
    }
  }
  aAhead.PlaceRecords();
}

// The properties the header tables take from the glyphs as they are
// written (aVertical: with vmtx); answers the glyphs whose metrics pass
// what the metrics tables hold.
QStringList CalculateProperties(TFontContainer& aCopy, const TRecordsAhead& aAhead, bool aVertical,
                                TCalculatedProperties& aProperties) {
  TCalculatedProperties& p = aProperties;
  TBoundingBoxInfo& box = p.BoundingBoxInfo;
  bool anyBox = false;
  bool firstVertical = true;
  bool firstSideBearing = true;
  int64_t widths = 0;
  int32_t widthCount = 0;
  QStringList outOfRange;
  const std::vector<TCompositeTotals> composite = CompositeTotals(aAhead);
  for (size_t g = 0; g < aAhead.Glyphs.size(); ++g) {
    const TExportGlyph& glyph = aAhead.Glyphs[g];
    const TExportGlyphFacts& f = glyph.Facts;
    const int32_t advance = glyph.Advance;
    bool cut = glyph.LSB != std::clamp(glyph.LSB, -32768, 32767) || advance != std::clamp(advance, 0, 65535);
    if (aVertical) {
      // Every glyph counts in the vertical extremes, with or without outlines.
      // The side bearings are measured from the vertical origin to the box
      // the glyph is written with, as a reader measures them.
      const int32_t height = glyph.Layer ? glyph.Layer->Metrics().IntValueAH() : 0;
      const int32_t vertOrigin = glyph.Layer ? glyph.Layer->Metrics().PosTSB() : 0;
      const int32_t tsb = TopSideBearing(glyph);
      const int32_t bsb = glyph.Inked ? height - vertOrigin + f.yMin : height - vertOrigin;
      const int32_t extent = glyph.Inked ? tsb + f.yMax - f.yMin : tsb;
      cut = cut || tsb != std::clamp(tsb, -32768, 32767) || height != std::clamp(height, 0, 65535);
      if (firstVertical || height > p.AdvanceHeightMax) p.AdvanceHeightMax = height;
      if (firstVertical || tsb < p.MinTopSideBearing) p.MinTopSideBearing = tsb;
      if (firstVertical || bsb < p.MinBottomSideBearing) p.MinBottomSideBearing = bsb;
      if (firstVertical || extent > p.MaxYExtent) p.MaxYExtent = extent;
      firstVertical = false;
    }
    if (cut) outOfRange << aCopy.Items(int32_t(g))->Name();
    if (advance > 0) {
      widths += advance;
      ++widthCount;
    }
    if (advance > p.AdvanceWidthMax) {
      p.AdvanceWidthMax = advance;
      p.AdvanceWidthMaxIndex = int32_t(g);
    }
    if (!glyph.Inked) continue;
    const int32_t lsb = glyph.LSB;
    const int32_t rsb = std::clamp(advance, 0, 65535) - f.xMax;
    const int32_t extent = f.xMax;
    if (firstSideBearing || lsb < p.MinLeftSideBearing) p.MinLeftSideBearing = lsb;
    if (firstSideBearing || rsb < p.MinRightSideBearing) p.MinRightSideBearing = rsb;
    if (firstSideBearing || extent > p.MaxXExtent) p.MaxXExtent = extent;
    firstSideBearing = false;
    if (!anyBox) {
      box.BoundingBox = TDoubleRect{double(f.xMin), double(f.yMin), double(f.xMax), double(f.yMax)};
      anyBox = true;
    } else {
      box.BoundingBox.Left = std::min(box.BoundingBox.Left, double(f.xMin));
      box.BoundingBox.Top = std::min(box.BoundingBox.Top, double(f.yMin));
      box.BoundingBox.Right = std::max(box.BoundingBox.Right, double(f.xMax));
      box.BoundingBox.Bottom = std::max(box.BoundingBox.Bottom, double(f.yMax));
    }
    p.MaxSizeOfInstructions = std::max(p.MaxSizeOfInstructions, f.Instructions);
    if (f.Contours >= 0) {
      p.MaxPoints = std::max(p.MaxPoints, f.Points);
      p.MaxContours = std::max(p.MaxContours, f.Contours);
      continue;
    }
    // Composites: points, contours and depth over the whole tree, as far as
    // the maximum profile's fields reach.
    const TCompositeTotals& totals = composite[g];
    constexpr int64_t kField = 0xFFFF;
    p.MaxCompositePoints = std::max(p.MaxCompositePoints, int32_t(std::min(totals.Points, kField)));
    p.MaxCompositeContours = std::max(p.MaxCompositeContours, int32_t(std::min(totals.Contours, kField)));
    p.MaxComponentDepth = std::max(p.MaxComponentDepth, int32_t(std::min<int64_t>(totals.Depth, kField)));
    p.MaxComponentElements = std::max(p.MaxComponentElements, f.ComponentCount);
  }
  p.AvgCharWidth = widthCount > 0 ? int32_t(std::nearbyint(double(widths) / widthCount)) : 0;
  return outOfRange;
}

// The progress after each row of the layout and variation steps.
constexpr int32_t kLayoutProgress[] = {25, 35, 45};
constexpr int32_t kVariationProgress[] = {54, 58, 62, 63, 63};

template <size_t N>
int32_t ProgressAt(const int32_t (&aSteps)[N], size_t aRow) {
  return aSteps[std::min(aRow, N - 1)];
}

}  // namespace

TTableExport TOpenTypeExporter::TableExport() { return TableExport(fFontTables, fWarnings); }

TTableExport TOpenTypeExporter::TableExport(TFontTables& aTables, QStringList& aWarnings) {
  TTableExport tables(*fFontContainer, *fMasterDst, aTables, fCalculatedProperties, aWarnings);
  tables.TrueType = IsTrueType();
  tables.Variable = fOptions.ExportVar == TExportVar::evVariable;
  tables.Instructions = IncludesInstructions();
  // A static PostScript font names its glyphs in its charset alone.
  tables.GlyphNames = (fOptions.IncludeGlyphNames == TGlyphNameStyle::gnsRelease ||
                       fOptions.IncludeGlyphNames == TGlyphNameStyle::gnsProduction) &&
                      (tables.TrueType || tables.Variable);
  tables.Legacy = !fOptions.ExcludeLegacyFontData;
  tables.Signature = !fOptions.ExcludeDSIG;
  tables.ColorFormat = fOptions.ColorFormat;
  return tables;
}

void TOpenTypeExporter::PrepareForSave() {
  CheckAbort();
  DoProgress(QStringLiteral("Prepare for save"), 10);
  TFontContainer& copy = *fFontContainer;
  TTableExport tables = TableExport();
  CreateExportTables(tables);

  PrepareOutlines();

  // Style flags of the default instance, from its style name unless the
  // font it came from stated them, and the head flags.
  TVarInstance& instance = copy.GetDefaultVarInstance();
  instance.Selection = instance.ExportedSelection(copy.IsSymbol(), copy.IsVariable());
  // Integer scaling (bit 3) goes with instructions, and stays where the
  // font states it (a UFO's openTypeHeadFlags say so without instructions).
  int32_t flags = copy.GlobalMetrics().fFlags | 0x3;
  if (IncludesInstructions() && !copy.HintingTables().IsEmpty()) flags |= 1 << 3;
  copy.GlobalMetrics().fFlags = flags;
}

void TOpenTypeExporter::BuildOutlineTables() {
  TFontContainer& copy = *fFontContainer;
  TTableExport tables = TableExport();
  BuildExportStep(TExportStep::Palettes, tables);
  // The character map reads the characters, their glyphs' indexes and code
  // points and the variation sequences, which the colour and the glyph data
  // leave as they are, and writes its own table alone: it is built beside
  // them. Its bytes are written there too, where the file's assembly read
  // the map's entries in the other core's cache; a table that fails to
  // write is left to fail in the assembly, in turn.
  QStringList sideWarnings;
  TTableExport side = TableExport(fFontTables, sideWarnings);
  std::vector<std::pair<const TTableRow*, QByteArray>> written;
  TAlongside characterMap([&] {
    BuildExportStep(TExportStep::CharacterMap, side, [&](const TTableRow& aRow) {
      try {
        TMemoryStream bytes;
        side.Tables.TableByName(TTag(aRow.Tag))->SaveToStream(bytes);
        written.emplace_back(&aRow, bytes.Bytes());
      } catch (...) {
        // The assembly writes the table again and raises its error then.
      }
    });
  });
  BuildGlyphData();
  CheckAbort();
  characterMap.Wait();
  fWarnings << sideWarnings;
  for (const auto& [row, bytes] : written) {
    auto table = std::make_unique<TStreamTable>(TTag(row->Tag));
    table->Stream().SetBytes(bytes);
    fFontTables.DeleteTableByName(TTag(row->Tag));
    fFontTables.Add(std::move(table));
  }
  if (const TCodePointRange& range = side.Characters; range.Any) {
    fCalculatedProperties.FirstCharacter = int32_t(range.Lowest);
    fCalculatedProperties.LastCharacter = int32_t(range.Highest);
    TGlyphContainer* space = nullptr;
    fCalculatedProperties.BreakChar = copy.GlyphByCodepoint(0x20, space) ? 0x20 : int32_t(range.Lowest);
  }
  BuildExportStep(TExportStep::GaspRanges, tables);
  BuildMetricsTables();
  DoProgressStep(20);
}

void TOpenTypeExporter::BuildGlyphData() {
  TFontContainer& copy = *fFontContainer;
  TTableExport tables = TableExport();
  BuildExportStep(TExportStep::Colour, tables);
  fCalculatedProperties.Init();
  // The outlines stay as they are while the records are written, so a
  // member's box is worked out once for all the composites that place it.
  const TMemberBoxScope memberBoxes;
  // Most records are written ahead on several threads, with their advance,
  // side bearing and facts; a loop writes the rest, in glyph order, into a
  // buffer of its own. With overlap flags asked for, a record asks its
  // layer's issues, which the loop works out one glyph after another.
  TRecordsAhead ahead;
  WriteRecordsAhead(copy, fMasterDst, IsTrueType(), IsTrueType() && !AppSettings().FontExportCalcOverlap,
                    tables.Instructions, ahead);
  WriteRemainingRecords(copy, IsTrueType(), tables.Instructions, ahead);
  const QStringList outOfRange =
      CalculateProperties(copy, ahead, fFontTables.TableByName(TTag("vmtx")) != nullptr, fCalculatedProperties);
  if (!outOfRange.isEmpty()) {
    constexpr qsizetype kNamed = 20;
    QString list = outOfRange.mid(0, kNamed).join(QStringLiteral(", "));
    if (outOfRange.size() > kNamed) list += QStringLiteral(" and %1 more").arg(outOfRange.size() - kNamed);
    fWarnings << QStringLiteral("The metrics of these glyphs pass what the metrics tables hold and are cut to fit: "
                                "%1.")
                     .arg(list);
  }
  tables.Glyphs = &ahead.Glyphs;
  BuildExportStep(TExportStep::GlyphData, tables);
  // Every record lies in glyf now, and the records' facts are all read:
  // the buffers they were written in would only double them, and the
  // charstrings below need none of them.
  tables.Glyphs = nullptr;
  ahead = TRecordsAhead();
  tables.ConvertToCFF = [this, &copy](TTableCFF& aCFF) {
    TTrueTypeToCFFConverter converter(copy, *fMasterDst, fCalculatedProperties, aCFF);
    converter.Convert();
    fWarnings << converter.Warnings();
  };
  BuildExportStep(TExportStep::Outlines, tables);
}

void TOpenTypeExporter::BuildMetricsTables() {
  fVersion = IsTrueType() ? 0x00010000u : 0x4F54544Fu;
  TTableExport tables = TableExport();
  BuildExportStep(TExportStep::Metrics, tables);
}

// The layout tables as written on the side thread, added to the font's tables
// on the main thread once it is joined.
struct TOpenTypeExporter::TLayoutTables {
  std::unique_ptr<TOpenTypeFeatureSplitter> Splitter;
  TFontTables Tables;
  QStringList Warnings;
};

void TOpenTypeExporter::AddHintingTables() {
  if (!IncludesInstructions()) return;
  THintingTables& hinting = fFontContainer->HintingTables();
  for (int32_t i = 0; i < hinting.Count(); ++i) {
    if (!CheckKeptTag(hinting.Get(i)->TableTag())) continue;
    auto table = std::make_unique<TStreamTable>(hinting.Get(i)->TableTag());
    table->Assign(*hinting.Get(i));
    fFontTables.Add(std::move(table));
  }
}

void TOpenTypeExporter::WriteLayoutTables(TLayoutTables& aLayout) {
  TOpenTypeFeatureSet& features = fFontContainer->FeatureSet();
  aLayout.Splitter = std::make_unique<TOpenTypeFeatureSplitter>(&features);
  TOpenTypeFeatureSplitter& splitter = *aLayout.Splitter;
  // The set is split as it stands, not cleaned up first: the clean-up drops
  // the glyph classes no lookup names, a font's mark attachment classes
  // among them, and the scripts a font lists without features.
  splitter.Split();
  // Older Windows shapers apply a TrueType font's Latin positioning only
  // when GSUB lists Latin too. Not where GSUB has a default script: Latin
  // text takes its features there, and an empty Latin script would hide them.
  TOpenTypeFeatureSet& gsub = *splitter.GSUBSet();
  if (IsTrueType() && splitter.GPOSSet()->Scripts().FindByTag(ScriptTag("latn")) &&
      !gsub.Scripts().FindByTag(ScriptTag("latn")) && !gsub.Scripts().FindByTag(ScriptTag("DFLT")) &&
      !gsub.Scripts().FindByTag(ScriptTag("dflt")))
    gsub.AddScript(ScriptTag("latn"))->ForceLanguage(DefaultLanguageTag);
  CheckAbort();
  TTableExport layout = TableExport(aLayout.Tables, aLayout.Warnings);
  layout.GSUBPart = splitter.GSUBSet();
  layout.GPOSPart = splitter.GPOSSet();
  BuildExportStep(TExportStep::Layout, layout, [this](const TTableRow&) { CheckAbort(); });
}

void TOpenTypeExporter::BuildTables() {
  TFontContainer& copy = *fFontContainer;
  // The layout tables read the feature set, the glyphs' ids, names and
  // classes and the masters, and write only the feature set, their own parts
  // and the font's item variation store: nothing the outline tables read or
  // write. They are written on a side thread, started as soon as their
  // inputs are final (the feature parameters take their name ids from the
  // name table first), while the main thread builds the outline tables.
  // The errors come as they did one after another: the outline tables',
  // then the name table's, then the layout tables'.
  TFontTables named;
  std::exception_ptr nameError;
  try {
    TTableExport names = TableExport(named, fWarnings);
    BuildExportStep(TExportStep::Names, names);
    CheckAbort();
    TOpenTypeFeatureSet& features = copy.FeatureSet();
    features.FeatureParams().AddToName(named.TableAs<TTableName>("name")->NameList, features.Features());
  } catch (...) {
    nameError = std::current_exception();
  }
  TLayoutTables layout;
  std::optional<TAlongside> side;
  if (!nameError) {
    // GSUB and GPOS put their variable values, anchors and carets into the
    // font's item variation store, which GDEF, written after them, carries
    // whole: it holds only what this export's tables refer to.
    copy.ItemVariationStore().Clear();
    // A look-up on the main thread renumbers the glyphs when their ids are
    // stale, and the side thread reads the ids: renumbered here, first.
    copy.UpdateIndexes();
    // The lookups' encoding takes the workers when it finds them free: the
    // glyph records' pass, which starts sooner, mostly has them by then.
    side.emplace([this, &layout] { WriteLayoutTables(layout); });
  }
  BuildOutlineTables();  // an error here waits for the side thread and drops its error
  CheckAbort();
  DoProgressStep(21);
  AddHintingTables();
  if (nameError) std::rethrow_exception(nameError);
  while (named.Count() > 0) fFontTables.Add(named.Extract(0));
  DoProgress(QStringLiteral("Collecting OpenType layout features"), 22);
  side->Wait();
  DoProgressStep(23);
  fWarnings << layout.Warnings;
  size_t written = 0;
  for (const TTableRow& row : TableRows()) {
    if (row.Export != TExportStep::Layout) continue;
    if (std::unique_ptr<TFontTable> table = layout.Tables.ExtractTableByName(TTag(row.Tag)))
      fFontTables.Add(std::move(table));
    DoProgressStep(ProgressAt(kLayoutProgress, written++));
  }
  TOpenTypeFeatureSplitter& splitter = *layout.Splitter;
  const bool gsubScripts = splitter.GSUBSet()->Scripts().Count() > 0;
  const bool gposScripts = splitter.GPOSSet()->Scripts().Count() > 0;
  fFeatureTags.clear();
  for (TOpenTypeFeatureSet* part : {static_cast<TOpenTypeFeatureSet*>(splitter.GSUBSet()),
                                    static_cast<TOpenTypeFeatureSet*>(splitter.GPOSSet())})
    for (int32_t i = 0; i < part->Features().Count(); ++i) {
      const QString tag = part->Features().Items(i)->Tag().ToWideString();
      if (!fFeatureTags.contains(tag)) fFeatureTags << tag;
    }
  fFeatureTags.sort();
  // The GSUB and GPOS contexts for OS/2 come from the parts as written.
  int32_t maxContext = 0;
  if (gsubScripts) maxContext = std::max(maxContext, splitter.GSUBSet()->GetMaxContext());
  if (gposScripts) maxContext = std::max(maxContext, splitter.GPOSSet()->GetMaxContext());
  // The layout tables hold their bytes: the copy's layout, which a variable
  // font's kerning makes as large as several masters' outlines, and the
  // values its store collected are let go, with their pages, before the
  // variation tables are built; nothing after reads them.
  layout.Splitter.reset();
  copy.FeatureSet().Clear(false);
  copy.ItemVariationStore().Clear();
  platform::ReturnFreeHeapPages();
  DoProgressStep(46);
  BuildVariationTables();
  FinishLayoutTables();
  fFontTables.TableAs<TTableOS_2>("OS/2")->usMaxContext = uint16_t(std::clamp(maxContext, 0, 0xFFFF));
  DoProgressStep(66);
}

void TOpenTypeExporter::BuildVariationTables() {
  CheckAbort();
  const QString activity = QStringLiteral("Collecting variable font data");
  DoProgress(activity, 47);
  TFontContainer& copy = *fFontContainer;
  const bool isStatic = fOptions.ExportVar != TExportVar::evVariable;
  if (isStatic) copy.RemoveVar();
  TTableExport tables = TableExport();
  BuildExportStep(TExportStep::Style, tables);
  if (!isStatic && copy.IsVariable()) {
    copy.VarInstances().AddToName(fFontTables.TableAs<TTableName>("name")->NameList);
    copy.VariationAxes().Optimize();
    DoProgress(activity + QStringLiteral("."), 50);
    size_t written = 0;
    BuildExportStep(TExportStep::Variations, tables, [&](const TTableRow&) {
      DoProgress(activity + QString(int(written) + 2, QLatin1Char('.')), ProgressAt(kVariationProgress, written));
      ++written;
    });
  }
  DoProgressStep(65);
}

void TOpenTypeExporter::FinishLayoutTables() {
  for (const TTableRow& row : TableRows())
    if (row.Export == TExportStep::Layout)
      if (const TFontTable* table = fFontTables.TableByName(TTag(row.Tag)); table && table->IsEmpty())
        fFontTables.DeleteTableByName(TTag(row.Tag));
  TTableExport tables = TableExport();
  BuildExportStep(TExportStep::Signature, tables);
}

bool TOpenTypeExporter::CheckKeptTag(const TTag& aTag) {
  if (IsValidTableTag(aTag)) return true;
  fWarnings << QStringLiteral("The kept table with the tag 0x%1 was left out: a table tag is four characters from "
                              "space to tilde.")
                   .arg(TagToUInt32(aTag), 8, 16, QLatin1Char('0'));
  return false;
}

void TOpenTypeExporter::AddUnknownTables() {
  const bool sameOrder = KeepsGlyphOrder();
  TUnknownTables& unknown = fFontContainer->UnknownTables();
  for (int32_t i = 0; i < unknown.Count(); ++i) {
    TTableUnknown& kept = *unknown.Get(i);
    if (!CheckKeptTag(kept.TableTag())) continue;
    const QString tag = QString::fromLatin1(kept.TableTag().Data(), kept.TableTag().Length());
    if (fFontTables.TableByName(kept.TableTag())) {
      // A table this export builds wins over a stale copy of it.
      fWarnings << QStringLiteral("The kept table \"%1\" was replaced by the one this export builds.").arg(tag);
      continue;
    }
    if (SameTag(kept.TableTag(), TTag("COLR")) && fOptions.ColorFormat != TColorFormat::cfBoth &&
        fOptions.ColorFormat != TColorFormat::cfCOLR) {
      fWarnings << QStringLiteral("The kept table \"COLR\" was left out: this export writes no COLR colour.");
      continue;
    }
    if (SameTag(kept.TableTag(), TTag("COLR")) && !fFontTables.TableByName(TTag("CPAL"))) {
      fWarnings << QStringLiteral("The kept table \"COLR\" was left out: the font has no palette for it.");
      continue;
    }
    if (!sameOrder && NamesGlyphsByIndex(kept.TableTag())) {
      QString warning = QStringLiteral("The kept table \"%1\" was left out: it names glyphs by their index, and "
                                       "this export removed or moved glyphs.")
                            .arg(tag);
      if (SameTag(kept.TableTag(), TTag("COLR"))) warning += ColourLostBy(kept.Stream().Bytes());
      fWarnings << warning;
      continue;
    }
    auto table = std::make_unique<TStreamTable>(kept.TableTag());
    table->Assign(kept);
    fFontTables.Add(std::move(table));
  }
}

QString TOpenTypeExporter::ColourLostBy(const QByteArray& aColr) const {
  // The base glyphs of version 0's records and of version 1's list, by the
  // ids of the glyph order the table was kept for.
  const auto* bytes = reinterpret_cast<const uint8_t*>(aColr.constData());
  const auto u16 = [&aColr, bytes](int64_t aAt) {
    return aAt >= 0 && aAt + 2 <= aColr.size() ? int32_t((bytes[aAt] << 8) | bytes[aAt + 1]) : -1;
  };
  const auto u32 = [&](int64_t aAt) {
    const int32_t high = u16(aAt), low = u16(aAt + 2);
    return high < 0 || low < 0 ? int64_t(-1) : (int64_t(high) << 16) | low;
  };
  std::vector<int32_t> ids;
  const int32_t records = u16(2);
  const int64_t recordsAt = u32(4);
  for (int32_t i = 0; i < records && recordsAt > 0; ++i)
    if (const int32_t id = u16(recordsAt + 6 * int64_t(i)); id >= 0) ids.push_back(id);
  if (u16(0) >= 1)
    if (const int64_t listAt = u32(14); listAt > 0) {
      const int64_t count = std::min<int64_t>(u32(listAt), aColr.size() / 6);
      for (int64_t i = 0; i < count; ++i)
        if (const int32_t id = u16(listAt + 4 + 6 * i); id >= 0) ids.push_back(id);
    }
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  QStringList names;
  for (const int32_t id : ids) {
    if (size_t(id) < fKeptColourGlyphNames.size()) names << fKeptColourGlyphNames[size_t(id)];
  }
  if (names.isEmpty()) return {};
  constexpr qsizetype kNamed = 20;
  QString list = names.mid(0, kNamed).join(QStringLiteral(", "));
  if (names.size() > kNamed) list += QStringLiteral(" and %1 more").arg(names.size() - kNamed);
  return QStringLiteral(" These glyphs are written without their colour: %1.").arg(list);
}

void TOpenTypeExporter::NameDroppedTables() {
  // CPAL is written at version 0.
  if (fFontContainer->SourceFacts().CPALTypesOrLabels)
    fWarnings << QStringLiteral("The palette types and labels of CPAL version 1 are not written.");
  for (const QString& tag : fFontContainer->DroppedTables()) {
    // A table this export makes itself (an empty signature, say) is no loss.
    if (fFontTables.TableByName(TTag(tag.toLatin1().constData()))) continue;
    if (tag == QLatin1String("kern"))
      fWarnings << QStringLiteral("The table \"kern\" of the source font was left out: the font's GPOS kerning "
                                  "stands in its place.");
    else
      fWarnings << QStringLiteral("The table \"%1\" of the source font was left out: the program does not keep "
                                  "it.")
                       .arg(tag);
  }
}

void TOpenTypeExporter::SaveFontToStream(TStream& aStream) {
  fFontTables.Clear();
  TFontContainer& copy = *fFontContainer;
  // The table builders touch glyph states; the copy has no listeners.
  copy.BeginUpdate();
  try {
    PrepareForSave();
    BuildTables();
    RemoveColorTables(fFontTables, fOptions.ColorFormat, 
                      fFontContainer->UnknownTables().TableByTag(TTag("COLR")) != nullptr);
    AddUnknownTables();
    NameDroppedTables();
  } catch (...) {
    copy.EndUpdate(false);
    throw;
  }
  // The tables hold their bytes: what built them (the layout tables' side
  // thread, the per-glyph records, the workers' passes) is freed, but the
  // heap keeps its pages, the side threads' and workers' heaps among them,
  // which the writing on this thread never uses again. Given back, they are
  // not held beside the document, the copy and the tables while the file is
  // written, the export's peak.
  platform::ReturnFreeHeapPages();
  // The copy's bracket closes on a side thread while the file is put
  // together, unless a table still reads the copy as it is written: the CFF
  // table encodes its charstrings from the glyphs' names, outlines and
  // advance widths then, so with it the bracket closes here first, and
  // nothing the close does can reach those bytes. The other tables hold
  // their bytes already. The close's error comes first either way.
  std::optional<TAlongside> closing;
  if (fFontTables.TableByName(TTag("CFF ")))
    copy.EndUpdate(false);
  else
    closing.emplace([&copy] { copy.EndUpdate(false); });
  std::exception_ptr error;
  try {
    CheckAbort();
    DoProgressStep(67);
    const QString orderFile = platform::ReferenceDataFolder() + QLatin1Char('/') +
                              (fOptions.ExportAsCFF ? QStringLiteral("TableOffsetOrderCFF.txt")
                                                    : QStringLiteral("TableOffsetOrder.txt"));
    const QStringList order = ReadTableOrderFile(
        orderFile, fOptions.ExportAsCFF ? DefaultTableOrderCFF() : DefaultTableOrderTrueType());
    DoProgress(QStringLiteral("Export font data"), 71);
    WriteSfnt(fFontTables, order, fVersion, aStream, [this] { CheckAbort(); },
              [this](int32_t aPercent) { DoProgressRange(71, 80, aPercent); });
  } catch (...) {
    error = std::current_exception();
  }
  if (closing) closing->Wait();
  if (error) std::rethrow_exception(error);
  if (const auto* cff = dynamic_cast<const TTableCFF*>(fFontTables.TableByName(TTag("CFF ")));
      cff && cff->CFFFont().Count() > 0)
    if (const QStringList emptied = cff->CFFFont().GetItem(0)->TooLongCharStrings; !emptied.isEmpty()) {
      constexpr qsizetype kNamed = 20;
      QString list = emptied.mid(0, kNamed).join(QStringLiteral(", "));
      if (emptied.size() > kNamed) list += QStringLiteral(" and %1 more").arg(emptied.size() - kNamed);
      fWarnings << QStringLiteral("The outlines of these glyphs need more than the %1 bytes a CFF charstring holds "
                                  "and are written empty: %2.")
                       .arg(kMaxCFFCharStringBytes)
                       .arg(list);
    }
  DoProgressStep(90);
}

}  // namespace qm
