// The table set of one prepared output: outlines, metrics (vertical ones
// too), character map with its variation sequences, names, colour, meta,
// gasp, kept hinting tables, layout with its feature-parameter names and the
// tables the document kept as bytes.
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "document/characterlist.h"
#include "document/fontcontainer.h"
#include "document/fontcontainer.parallelcopy.h"
#include "document/glyphcontainer.h"
#include "document/glyphcontainer.dependencies.h"
#include "document/sourcefontfacts.h"
#include "document/tablehinting.h"
#include "document/tableunknown.h"
#include "document/univarsequences.h"
#include "export/opentypeexporter.colortables.h"
#include "export/opentypeexporter.h"
#include "export/otlf.split.h"
#include "export/truetypetocff.h"
#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontglobalmetrics.h"
#include "tables/tablename.h"
#include "foundation/applicationsettings.h"
#include "foundation/threading.alongside.h"
#include "foundation/threading.parallel.h"
#include "layout/featureset.h"
#include "layout/featureset.featureparams.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.helpers.h"
#include "layout/featureset.scripts.h"
#include "layout/otlf.gdef.caretlist.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "outline/outlineencodings.h"
#include "outline/outlineelements.memberboxes.h"
#include "outline/outlinemetrics.h"
#include "platform/memory.h"
#include "tables/tablecff.h"
#include "tables/tablecff2.h"
#include "tables/tablecmap.h"
#include "tables/tablegasp.h"
#include "tables/tablegvar.h"
#include "tables/tablehead.h"
#include "tables/tablehhea.h"
#include "tables/tablehmtx.h"
#include "tables/tableloca.h"
#include "tables/tablemaxp.h"
#include "tables/tablemeta.h"
#include "tables/tableos_2.h"
#include "tables/tablelist.h"
#include "tables/tablemvar.h"
#include "tables/tableotbase.h"
#include "tables/tablepost.h"
#include "tables/tablevhea.h"
#include "tables/tablevmtx.h"
#include "tables/tablevorg.h"
#include "variations/variations.instances.h"
#include "variations/variations.itemstore.h"
#include "platform/folders.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// A variation table written from the export copy by its row's writer.
void AddVariationTable(TFontTables& aTables, TFontContainer& aCopy, const char* aTag) {
  const TTableRow* row = FindTableRow(TTag(aTag));
  auto table = std::make_unique<TStreamTable>(TTag(aTag));
  row->Write(aCopy, table->Stream());
  aTables.Add(std::move(table));
}

// What the maximum profile and the font box need of one written glyph record.
struct TExportGlyphFacts {
  int32_t Contours = 0;  // < 0: composite
  int32_t Points = 0;
  int32_t Instructions = 0;
  int32_t ComponentCount = 0;
  int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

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

// One glyph as the tables see it: its master layer, its metrics and, for a
// record written ahead of the loop that collects the tables, where the
// record lies and what it says. The loop fills the same for the glyphs it
// writes itself.
struct TRecordAhead {
  TGlyphLayerMaster* Layer = nullptr;
  bool Written = false;
  bool Inked = false;
  int32_t Chunk = 0;  // -1: the loop's own buffer
  int64_t Start = 0;
  int64_t Size = 0;
  int32_t Advance = 0;
  int32_t LSB = 0;
  TExportGlyphFacts Facts;
  std::exception_ptr Error;
};

struct TRecordsAhead {
  std::vector<TRecordAhead> Glyphs;
  std::vector<std::unique_ptr<TMemoryStream>> Chunks;
  TMemoryStream Own;
  // Once the table is put together: each record's place in it.
  const uint8_t* Table = nullptr;
  std::vector<uint32_t> Offsets;
  TRecordView Record(const TRecordAhead& aGlyph) const {
    const TMemoryStream& in = aGlyph.Chunk < 0 ? Own : *Chunks[size_t(aGlyph.Chunk)];
    return {in.Memory() + aGlyph.Start, aGlyph.Size};
  }
  TRecordView Placed(int32_t aGlyph) const { return {Table + Offsets[size_t(aGlyph)], Glyphs[size_t(aGlyph)].Size}; }
};

// Whether working out the point box of a composite's elements (the record's
// header box) reads nothing but its members' own master layers: every member
// glyph has a layer of its own at the elements' master, so none is made by
// interpolation, and every member is placed without rotation, skew or smart
// coordinates on a layer without decorations whose paths are plain, down to
// the members' members. Anything else may make or decompose instances of
// other glyphs and is left to the loop that writes one glyph after another.
bool BoxReadsOnlyMemberLayers(const TOutlineElements& aElements, int aDepth) {
  if (aDepth > 16) return false;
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
    if (!BoxReadsOnlyMemberLayers(own->Outline().Elements(), aDepth + 1)) return false;
  }
  return true;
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
      TRecordAhead& glyph = aAhead.Glyphs[size_t(g)];
      TGlyphContainer& container = *aCopy.Items(int32_t(g));
      if (aMarkMetrics) {
        // The member that gives a composite its metrics, before any record
        // is written: the marking writes the glyph's own members' flags,
        // which only its own record reads, and reads its members' main
        // layers and advance widths, which nothing in the pass writes.
        const TGlyphLayerMaster* main = container.Layers().DefaultMaster();
        if (main && main->Outline().Elements().HasComponents()) UpdateUseMyMetrics(container);
      }
      TGlyphLayerMaster* layer = container.Layers().FindByMaster(aMaster);
      glyph.Layer = layer;
      if (!layer) continue;
      glyph.Advance = layer->Metrics().IntValueAW();
      if (!aWrite) continue;
      // The kind from the list's own count of its components.
      TOutlineElements& elements = layer->Outline().Elements();
      const bool members = elements.HasComponents();
      const bool paths = elements.Count() > elements.ComponentCount();
      if (paths == members || (members && !BoxReadsOnlyMemberLayers(elements, 0))) continue;
      const int64_t start = chunk.Size();
      try {
        chunk.SetPosition(start);
        layer->SaveToStreamTTF(chunk, aInstructions);
      } catch (...) {
        glyph.Error = std::current_exception();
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
      glyph.Chunk = chunkIndex;
      glyph.Start = start;
      glyph.Size = record.Size;
      glyph.Facts = ReadGlyphFacts(record);
      glyph.LSB = glyph.Facts.xMin;
      glyph.Inked = true;
      glyph.Written = true;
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
        WalkComponents(aGlyphs.Placed(g), [&](int32_t aMember) {
          if (size_t(aMember) < count && state[size_t(aMember)] == kNew) stack.push_back(aMember);
        });
        continue;
      }
      TCompositeTotals sum;
      WalkComponents(aGlyphs.Placed(g), [&](int32_t aMember) {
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

// How the character map is laid out.
struct TCmapLayout {
  bool Symbol = false;
  bool LastResort = false;
  bool Legacy = false;
};

// The lowest and highest code points of the map; none for a font without
// characters.
struct TCodePointRange {
  bool Any = false;
  int64_t Lowest = 0, Highest = 0;
};

// Fills aCmap from the characters and the variation sequences, reading them
// and their glyphs' indexes and code points alone.
TCodePointRange BuildCharacterMap(const TCharacterList& aCharacters, const TUniVarSequences& aSequences,
                                  int32_t aGlyphCount, const TCmapLayout& aLayout, TTableCmap& aCmap) {
  aCmap.Clear();
  TCodePointRange range;
  if (aCharacters.Count() == 0) {
    // A map without subtables is no valid map: one that maps nothing.
    aCmap.AddNewPlatform(3, aLayout.Symbol ? 0 : 1);
    return range;
  }
  int64_t highest = 0, lowest = std::numeric_limits<int64_t>::max();
  for (const auto& c : aCharacters) {
    highest = std::max(highest, c->Codepoint());
    lowest = std::min(lowest, c->Codepoint());
  }
  if (aLayout.Symbol) {
    if (aLayout.Legacy) aCmap.AddNewPlatform(1, 0);
    aCmap.AddNewPlatform(3, 0);
  } else if (aLayout.LastResort) {
    aCmap.AddForLastResort();
  } else {
    if (aLayout.Legacy) aCmap.AddNewPlatform(1, 0);
    aCmap.AddNewPlatform(3, 1);
    aCmap.AddNewPlatform(0, 3);
    if (highest > 0xFFFF) {
      aCmap.AddNewPlatform(3, 10);
      aCmap.AddNewPlatform(0, 4);
    }
  }
  for (const auto& c : aCharacters)
    aCmap.AddCharacterEx(uint16_t(c->Glyph()->GlyphIndex()), int32_t(c->Codepoint()), !aLayout.Symbol);
  if (aSequences.Count() > 0)
    if (TCmapEncodingSubTable* uvs = aCmap.AddNewPlatform(0, 5)) {
      for (int32_t i = 0; i < aSequences.Count(); ++i) {
        const TUniVarSequence& s = *aSequences.Get(i);
        if (!s.Glyph || s.Glyph->GlyphIndex() < 0 || s.Glyph->GlyphIndex() >= aGlyphCount) continue;
        // The base's own glyph makes a default sequence.
        if (s.Glyph->CodePoints().Contains(s.Base))
          uvs->UnicodeVariationSequences().AddSequence(s.Base, s.Selector, -s.Base);
        else
          uvs->UnicodeVariationSequences().AddSequence(s.Base, s.Selector, s.Glyph->GlyphIndex());
      }
    }
  range.Any = true;
  range.Lowest = lowest;
  range.Highest = highest;
  return range;
}

}  // namespace

void TOpenTypeExporter::PrepareForSave() {
  CheckAbort();
  DoProgress(QStringLiteral("Prepare for save"), 10);
  TFontContainer& copy = *fFontContainer;
  const bool isStatic = fOptions.ExportVar != TExportVar::evVariable;
  if (IsTrueType()) {
    auto glyf = std::make_unique<TStreamTable>(TTag("glyf"));
    fFontTables.Add(std::move(glyf));
    auto loca = std::make_unique<TTableLoca>();
    loca->NumGlyphs = uint16_t(copy.Count());
    fFontTables.Add(std::move(loca));
  } else if (isStatic) {
    fFontTables.Add(std::make_unique<TTableCFF>(TTag("CFF ")));
  } else {
    // Written from the copy once its outlines are final (BuildGlyphData).
    auto cff2 = std::make_unique<TTableCFF2>();
    cff2->SetFontContainer(&copy);
    cff2->SetDefaultMaster(fMasterDst);
    fFontTables.Add(std::move(cff2));
  }
  fFontTables.Add(std::make_unique<TTableCmap>());
  fFontTables.Add(std::make_unique<TTableCOLR>());
  fFontTables.Add(std::make_unique<TTableCPAL>());
  fFontTables.Add(std::make_unique<TSVGDocumentsTable>());
  fFontTables.Add(std::make_unique<TTableHead>());
  fFontTables.Add(std::make_unique<TTableHhea>());
  fFontTables.Add(std::make_unique<TTableHmtx>());
  fFontTables.Add(std::make_unique<TTableMaxp>());
  fFontTables.Add(std::make_unique<TTableOS_2>());
  fFontTables.Add(std::make_unique<TTablePost>());
  if (copy.IncludesVertical()) {
    fFontTables.Add(std::make_unique<TTableVhea>());
    fFontTables.Add(std::make_unique<TTableVmtx>());
    // A PostScript font keeps its vertical origins in VORG as it read them;
    // a TrueType font's vmtx carries them.
    if (!IsTrueType() && copy.SourceFacts().VertOriginDefault) {
      auto vorg = std::make_unique<TTableVORG>();
      vorg->DefaultVertOriginY = *copy.SourceFacts().VertOriginDefault;
      fFontTables.Add(std::move(vorg));
    }
  }
  if (!copy.GlobalMetrics().fDataDlng.isEmpty() || !copy.GlobalMetrics().fDataSlng.isEmpty())
    fFontTables.Add(std::make_unique<TTableMeta>());
  if (IsTrueType() && !copy.GaspRanges().IsEmpty())
    fFontTables.Add(std::make_unique<TTableGasp>());
  else if (!copy.GaspRanges().IsEmpty())
    fWarnings << QStringLiteral("The gasp ranges were left out: a font of PostScript outlines is written without a "
                                "\"gasp\" table.");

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
  BuildColorPalettes(copy, *fFontTables.TableAs<TTableCPAL>("CPAL"));
  // The character map reads the characters, their glyphs' indexes and code
  // points and the variation sequences, which the glyph data leave as they
  // are, and writes its own table alone: it is built beside them.
  TTableCmap& cmap = *fFontTables.TableAs<TTableCmap>("cmap");
  const TCmapLayout layout{copy.IsSymbol(), copy.GlobalMetrics().LastResort(), !fOptions.ExcludeLegacyFontData};
  const TCharacterList& characters = copy.Characters();
  const TUniVarSequences& sequences = copy.UniVarSequences();
  const int32_t glyphCount = copy.Count();
  TCodePointRange range;
  // Its bytes are written there too, where the file's assembly read the
  // map's entries in the other core's cache; a map that fails to write is
  // left to fail in the assembly, in turn.
  TMemoryStream cmapBytes;
  bool cmapWritten = false;
  TAlongside characterMap([&] {
    range = BuildCharacterMap(characters, sequences, glyphCount, layout, cmap);
    try {
      cmap.SaveToStream(cmapBytes);
      cmapWritten = true;
    } catch (...) {
      // The assembly writes the map again and raises its error then.
    }
  });
  BuildGlyphData();
  CheckAbort();
  characterMap.Wait();
  if (cmapWritten) {
    auto written = std::make_unique<TStreamTable>(TTag("cmap"));
    written->Stream().SetBytes(cmapBytes.Bytes());
    fFontTables.DeleteTableByName(TTag("cmap"));
    fFontTables.Add(std::move(written));
  }
  if (range.Any) {
    fCalculatedProperties.FirstCharacter = int32_t(range.Lowest);
    fCalculatedProperties.LastCharacter = int32_t(range.Highest);
    TGlyphContainer* space = nullptr;
    fCalculatedProperties.BreakChar = copy.GlyphByCodepoint(0x20, space) ? 0x20 : int32_t(range.Lowest);
  }
  if (TTableGasp* gasp = fFontTables.TableAs<TTableGasp>("gasp"))
    for (int32_t i = 0; i < copy.GaspRanges().Count(); ++i)
      gasp->AddRange(copy.GaspRanges().Get(i)->RangeMaxPPEM & 0xFFFF,
                     copy.GaspRanges().Get(i)->RangeGaspBehavior & 0xFFFF);
  BuildMetricsTables();
  DoProgressStep(20);
}

void TOpenTypeExporter::BuildGlyphData() {
  TFontContainer& copy = *fFontContainer;
  TTableHmtx& hmtx = *fFontTables.TableAs<TTableHmtx>("hmtx");
  TTablePost& post = *fFontTables.TableAs<TTablePost>("post");
  // A static PostScript font names its glyphs in its charset alone.
  const bool names = (fOptions.IncludeGlyphNames == TGlyphNameStyle::gnsRelease ||
                      fOptions.IncludeGlyphNames == TGlyphNameStyle::gnsProduction) &&
                     (IsTrueType() || fOptions.ExportVar == TExportVar::evVariable);
  const bool instructions = IncludesInstructions();
  if (const QString warning = BuildColorGlyphs(copy, fOptions.ColorFormat, fFontTables.TableAs<TTableCOLR>("COLR"),
                                               fFontTables.TableAs<TSVGDocumentsTable>("SVG "));
      !warning.isEmpty())
    fWarnings << warning;
  TTableVmtx* vmtx = fFontTables.TableAs<TTableVmtx>("vmtx");
  TTableVORG* vorg = fFontTables.TableAs<TTableVORG>("VORG");
  bool firstVertical = true;
  fCalculatedProperties.Init();
  TBoundingBoxInfo& box = fCalculatedProperties.BoundingBoxInfo;
  bool anyBox = false;
  int64_t widths = 0;
  int32_t widthCount = 0;
  // The outlines stay as they are while the records are written, so a
  // member's box is worked out once for all the composites that place it.
  const TMemberBoxScope memberBoxes;
  // Most records are written ahead on several threads, with their advance,
  // side bearing and facts; this loop writes the rest, in glyph order, into
  // a buffer of its own. With overlap flags asked for, a record asks its
  // layer's issues, which this loop works out one glyph after another.
  TRecordsAhead ahead;
  WriteRecordsAhead(copy, fMasterDst, IsTrueType(), IsTrueType() && !AppSettings().FontExportCalcOverlap, instructions,
                    ahead);
  TMemoryStream& own = ahead.Own;
  const QHash<QString, TKeptSideBearing>& keptSideBearings = copy.SourceFacts().SideBearings;
  QStringList outOfRange;
  for (int32_t g = 0; g < copy.Count(); ++g) {
    TRecordAhead& glyph = ahead.Glyphs[size_t(g)];
    TGlyphLayerMaster* layer = glyph.Layer;
    if (layer && !glyph.Written) {
      if (IsTrueType()) {
        if (glyph.Error) std::rethrow_exception(glyph.Error);
        const int64_t start = own.Size();
        own.SetPosition(start);
        layer->SaveToStreamTTF(own, instructions);
        glyph.Chunk = -1;
        glyph.Start = start;
        glyph.Size = own.Size() - start;
        // A written record holds its own xMin; the metrics measure the
        // outline only for a glyph without one.
        const TRecordView record = ahead.Record(glyph);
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
    if (IsTrueType() && glyph.Inked && !keptSideBearings.isEmpty()) {
      const auto kept = keptSideBearings.constFind(copy.Items(g)->Name());
      if (kept != keptSideBearings.constEnd() && kept->XMin == glyph.Facts.xMin) glyph.LSB = kept->LSB;
    }
    const int32_t advance = glyph.Advance;
    if (glyph.LSB != std::clamp(glyph.LSB, -32768, 32767) || advance != std::clamp(advance, 0, 65535))
      outOfRange << copy.Items(g)->Name();
    hmtx.AddHorizontalMetrics(int16_t(std::clamp(glyph.LSB, -32768, 32767)), uint16_t(std::clamp(advance, 0, 65535)));
    if (vmtx) {
      // Every glyph counts in the vertical extremes, with or without outlines.
      // The side bearings are measured from the vertical origin to the box
      // the glyph is written with, as a reader measures them.
      const int32_t height = layer ? layer->Metrics().IntValueAH() : 0;
      const int32_t vertOrigin = layer ? layer->Metrics().PosTSB() : 0;
      const bool boxed = glyph.Inked;
      const int32_t tsb = boxed ? vertOrigin - glyph.Facts.yMax : vertOrigin;
      const int32_t bsb = boxed ? height - vertOrigin + glyph.Facts.yMin : height - vertOrigin;
      const int32_t extent = boxed ? tsb + glyph.Facts.yMax - glyph.Facts.yMin : tsb;
      if (vorg) vorg->AddOrigin(uint16_t(g), int16_t(std::clamp(layer ? vertOrigin : int32_t(vorg->DefaultVertOriginY), -32768, 32767)));
      if ((tsb != std::clamp(tsb, -32768, 32767) || height != std::clamp(height, 0, 65535)) &&
          (outOfRange.isEmpty() || outOfRange.last() != copy.Items(g)->Name()))
        outOfRange << copy.Items(g)->Name();
      vmtx->AddVerticalMetrics(int16_t(std::clamp(tsb, -32768, 32767)), uint16_t(std::clamp(height, 0, 65535)));
      TCalculatedProperties& p = fCalculatedProperties;
      if (firstVertical || height > p.AdvanceHeightMax) p.AdvanceHeightMax = height;
      if (firstVertical || tsb < p.MinTopSideBearing) p.MinTopSideBearing = tsb;
      if (firstVertical || bsb < p.MinBottomSideBearing) p.MinBottomSideBearing = bsb;
      if (firstVertical || extent > p.MaxYExtent) p.MaxYExtent = extent;
      firstVertical = false;
    }
    if (advance > 0) {
      widths += advance;
      ++widthCount;
    }
    if (advance > fCalculatedProperties.AdvanceWidthMax) {
      fCalculatedProperties.AdvanceWidthMax = advance;
      fCalculatedProperties.AdvanceWidthMaxIndex = g;
    }
    if (names) post.AddPostScriptName(copy.Items(g)->Name());
  }
  fCalculatedProperties.AvgCharWidth = widthCount > 0 ? int32_t(std::nearbyint(double(widths) / widthCount)) : 0;
  if (!outOfRange.isEmpty()) {
    constexpr qsizetype kNamed = 20;
    QString list = outOfRange.mid(0, kNamed).join(QStringLiteral(", "));
    if (outOfRange.size() > kNamed) list += QStringLiteral(" and %1 more").arg(outOfRange.size() - kNamed);
    fWarnings << QStringLiteral("The metrics of these glyphs pass what the metrics tables hold and are cut to fit: "
                                "%1.")
                     .arg(list);
  }

  // The records one after another where they belong, in one buffer of the
  // table's final size: short offsets need even lengths, so each odd record
  // gets a zero byte while the table stays within their range; past it
  // nothing is padded.
  if (IsTrueType()) {
    int64_t padded = 0;
    for (const TRecordAhead& glyph : ahead.Glyphs) padded += glyph.Size + (glyph.Size & 1);
    const bool pad = padded < 0x20000;
    TStreamTable& glyf = *fFontTables.TableAs<TStreamTable>("glyf");
    TTableLoca& loca = *fFontTables.TableAs<TTableLoca>("loca");
    TMemoryStream& out = glyf.Stream();
    const int64_t base = out.Size();
    int64_t total = 0;
    for (const TRecordAhead& glyph : ahead.Glyphs) total += glyph.Size + (pad ? (glyph.Size & 1) : 0);
    QByteArray& bytes = out.MutableBytes();
    bytes.resize(qsizetype(base + total));
    uint8_t* const to = reinterpret_cast<uint8_t*>(bytes.data());
    // Neighbouring records of one chunk lie side by side in both places: one
    // copy for each run of them.
    const uint8_t* runFrom = nullptr;
    int64_t runTo = base, runSize = 0;
    int64_t at = base;
    ahead.Offsets.reserve(ahead.Glyphs.size() + 1);
    for (const TRecordAhead& glyph : ahead.Glyphs) {
      ahead.Offsets.push_back(uint32_t(at));
      loca.AddOffset(uint32_t(at));
      if (glyph.Size > 0) {
        const uint8_t* from = ahead.Record(glyph).Data;
        if (runFrom && from == runFrom + runSize && at == runTo + runSize) {
          runSize += glyph.Size;
        } else {
          if (runSize > 0) std::memcpy(to + runTo, runFrom, size_t(runSize));
          runFrom = from;
          runTo = at;
          runSize = glyph.Size;
        }
        at += glyph.Size;
      }
      if (pad && (glyph.Size & 1)) to[at++] = 0;
    }
    if (runSize > 0) std::memcpy(to + runTo, runFrom, size_t(runSize));
    loca.AddOffset(uint32_t(at));
    // Every record now lies in the table; the buffers they were written in
    // would only double them from here on.
    ahead.Chunks.clear();
    ahead.Own.Clear();
    out.SetPosition(out.Size());
    static const char zero = 0;
    if (out.Size() == 0) out.WriteBuffer(&zero, 1);
    ahead.Table = out.Memory();
  }

  const std::vector<TCompositeTotals> composite = CompositeTotals(ahead);
  bool firstSideBearing = true;
  for (size_t g = 0; g < ahead.Glyphs.size(); ++g) {
    const TRecordAhead& glyph = ahead.Glyphs[g];
    if (!glyph.Inked) continue;
    const TExportGlyphFacts& f = glyph.Facts;
    const int32_t advance = std::clamp(glyph.Advance, 0, 65535);
    const int32_t lsb = glyph.LSB;
    const int32_t rsb = advance - f.xMax;
    const int32_t extent = f.xMax;
    if (firstSideBearing || lsb < fCalculatedProperties.MinLeftSideBearing)
      fCalculatedProperties.MinLeftSideBearing = lsb;
    if (firstSideBearing || rsb < fCalculatedProperties.MinRightSideBearing)
      fCalculatedProperties.MinRightSideBearing = rsb;
    if (firstSideBearing || extent > fCalculatedProperties.MaxXExtent) fCalculatedProperties.MaxXExtent = extent;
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
    fCalculatedProperties.MaxSizeOfInstructions = std::max(fCalculatedProperties.MaxSizeOfInstructions, f.Instructions);
    if (f.Contours >= 0) {
      fCalculatedProperties.MaxPoints = std::max(fCalculatedProperties.MaxPoints, f.Points);
      fCalculatedProperties.MaxContours = std::max(fCalculatedProperties.MaxContours, f.Contours);
      continue;
    }
    // Composites: points, contours and depth over the whole tree, as far as
    // the maximum profile's fields reach.
    const TCompositeTotals& totals = composite[g];
    constexpr int64_t kField = 0xFFFF;
    fCalculatedProperties.MaxCompositePoints =
        std::max(fCalculatedProperties.MaxCompositePoints, int32_t(std::min(totals.Points, kField)));
    fCalculatedProperties.MaxCompositeContours =
        std::max(fCalculatedProperties.MaxCompositeContours, int32_t(std::min(totals.Contours, kField)));
    fCalculatedProperties.MaxComponentDepth =
        std::max(fCalculatedProperties.MaxComponentDepth, int32_t(std::min<int64_t>(totals.Depth, kField)));
    fCalculatedProperties.MaxComponentElements = std::max(fCalculatedProperties.MaxComponentElements, f.ComponentCount);
  }
  // The records' facts are all read: the charstrings below need none of them.
  ahead = TRecordsAhead();
  if (TTableCFF2* cff2 = fFontTables.TableAs<TTableCFF2>("CFF2")) {
    // Written now: the sfnt is put together while the copy's bracket closes.
    cff2->Build(&fWarnings);
    return;
  }
  if (!IsTrueType()) {
    // PostScript outlines: the extremes from the master's outlines.
    TTableCFF& cff = *fFontTables.TableAs<TTableCFF>("CFF ");
    cff.SetUnitsPerEm(copy.GlobalMetrics().fUnitsPerEm);
    TTrueTypeToCFFConverter converter(copy, *fMasterDst, fCalculatedProperties, cff);
    converter.Convert();
    fWarnings << converter.Warnings();
    return;
  }
}

void TOpenTypeExporter::BuildMetricsTables() {
  TFontContainer& copy = *fFontContainer;
  TGlobalMetrics& global = copy.GlobalMetrics();
  TVarInstance& instance = copy.GetDefaultVarInstance();
  TVariationMetrics& metrics = fMasterDst->Metrics();
  TMetricsExtended& extended = fMasterDst->MetricsEx();
  fVersion = IsTrueType() ? 0x00010000u : 0x4F54544Fu;
  TTableHead& head = *fFontTables.TableAs<TTableHead>("head");
  head.MetricsExport(global, instance, fCalculatedProperties);
  if (IsTrueType()) {
    TTableLoca& loca = *fFontTables.TableAs<TTableLoca>("loca");
    loca.UpdateIndexToLocFormat();
    head.IndexToLocFormat = loca.indexToLocFormat;
  }
  TTableHmtx& hmtx = *fFontTables.TableAs<TTableHmtx>("hmtx");
  hmtx.InitializeNumGlyphs(uint16_t(copy.Count()));
  hmtx.UpdateNumberOfHMetrics();
  fFontTables.TableAs<TTableHhea>("hhea")->MetricsExport(metrics, extended, fCalculatedProperties,
                                                           hmtx.numberOfHMetrics());
  fFontTables.TableAs<TTableMaxp>("maxp")->ExportData(global, fCalculatedProperties, copy.Count(), !IsTrueType(),
                                                        IncludesInstructions());
  fFontTables.TableAs<TTableOS_2>("OS/2")->ExportData(global, metrics, instance, fCalculatedProperties,
                                                        copy.IsSymbol());
  fFontTables.TableAs<TTablePost>("post")->ExportData(metrics, extended, instance,
                                                      FixedPitchOf(copy.SourceFacts(), instance.Panose));
  if (TTableGasp* gasp = fFontTables.TableAs<TTableGasp>("gasp")) gasp->MetricsExport(metrics);
  if (TTableVmtx* vmtx = fFontTables.TableAs<TTableVmtx>("vmtx")) {
    vmtx->InitializeNumGlyphs(uint16_t(copy.Count()));
    vmtx->UpdateNumberOfVMetrics();
    TTableVhea& vhea = *fFontTables.TableAs<TTableVhea>("vhea");
    vhea.MetricsExport(metrics, fCalculatedProperties);
    vhea.NumOfLongVerMetrics = vmtx->NumOfLongVerMetrics();
  }
  if (TTableMeta* meta = fFontTables.TableAs<TTableMeta>("meta")) meta->GlobalMetricsExport(global);
}

namespace {

// What a GDEF says of a font beyond its lookups: glyph classes the font or
// the user chose (automatic classes do not count), attachment points,
// ligature carets, mark attachment classes or mark glyph sets. Shapers read the classes and
// editors the carets even when the font has no GSUB or GPOS.
bool StatesGDEFData(TFontContainer& aFont) {
  TOpenTypeFeatureSet& features = aFont.FeatureSet();
  if (features.AttachClasses().Count() > 0 || features.FilterClasses().Count() > 0) return true;
  for (TGlyphContainer* glyph : aFont)
    if (glyph->OTType() != TGlyphOpenTypeType::gotAuto || !glyph->AttachPoints().empty()) return true;
  return !SaveLigCaretList(features).isEmpty();
}

// A GDEF header with at least one subtable offset that is not 0.
bool PointsAtSomething(TMemoryStream& aGDEF) {
  const QByteArray bytes = aGDEF.Bytes();
  if (bytes.size() < 12) return false;
  const int minor = (uint8_t(bytes[2]) << 8) | uint8_t(bytes[3]);
  const int header = minor >= 3 ? 18 : minor == 2 ? 14 : 12;
  for (int i = 4; i < header && i < bytes.size(); ++i)
    if (bytes[i] != 0) return true;
  return false;
}

}  // namespace

// The layout tables as written on the side thread, added to the font's tables
// on the main thread once it is joined.
struct TOpenTypeExporter::TLayoutTables {
  std::unique_ptr<TOpenTypeFeatureSplitter> Splitter;
  std::unique_ptr<TTableOTBase> GSUB, GPOS, GDEF;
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
  splitter.Split();
  CheckAbort();
  const bool gsubScripts = splitter.GSUBSet()->Scripts().Count() > 0;
  const bool gposScripts = splitter.GPOSSet()->Scripts().Count() > 0;
  if (gsubScripts) {
    aLayout.GSUB = std::make_unique<TTableGSUB>(TTag("GSUB"));
    splitter.GSUBSet()->SaveToFontStream(aLayout.GSUB->Data());
  }
  CheckAbort();
  if (gposScripts) {
    aLayout.GPOS = std::make_unique<TTableGPOS>(TTag("GPOS"));
    splitter.GPOSSet()->SaveToFontStream(aLayout.GPOS->Data());
  }
  CheckAbort();
  if (gsubScripts || gposScripts || StatesGDEFData(*fFontContainer)) {
    aLayout.GDEF = std::make_unique<TTableGDEF>(TTag("GDEF"));
    features.SaveToFontGDEFStream(aLayout.GDEF->Data());
    // Without layout tables, a GDEF that points at nothing is not written.
    if (!gsubScripts && !gposScripts && !PointsAtSomething(aLayout.GDEF->Data())) aLayout.GDEF.reset();
  }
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
  std::unique_ptr<TTableName> name;
  std::exception_ptr nameError;
  try {
    name = MakeNameTable();
    CheckAbort();
    TOpenTypeFeatureSet& features = copy.FeatureSet();
    features.FeatureParams().AddToName(name->NameList, features.Features());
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
  fFontTables.Add(std::move(name));
  DoProgress(QStringLiteral("Collecting OpenType layout features"), 22);
  side->Wait();
  DoProgressStep(23);
  TOpenTypeFeatureSplitter& splitter = *layout.Splitter;
  const bool gsubScripts = layout.GSUB != nullptr;
  const bool gposScripts = layout.GPOS != nullptr;
  if (gsubScripts) fFontTables.Add(std::move(layout.GSUB));
  DoProgressStep(25);
  if (gposScripts) fFontTables.Add(std::move(layout.GPOS));
  DoProgressStep(35);
  if (layout.GDEF) fFontTables.Add(std::move(layout.GDEF));
  DoProgressStep(45);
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
  TNameList& names = fFontTables.TableAs<TTableName>("name")->NameList;
  if (copy.VariationAxes().Count() > 0) {
    copy.VariationAxes().AddToName(names);
    copy.StyleAttributes().AddToName(names);
    AddVariationTable(fFontTables, copy, "STAT");
  }
  if (!isStatic && copy.IsVariable()) {
    copy.VarInstances().AddToName(names);
    copy.VariationAxes().Optimize();
    DoProgress(activity + QStringLiteral("."), 50);
    if (copy.VariationAxes().HasAxisValueMaps()) AddVariationTable(fFontTables, copy, "avar");
    DoProgress(activity + QStringLiteral(".."), 54);
    AddVariationTable(fFontTables, copy, "fvar");
    DoProgress(activity + QStringLiteral("..."), 58);
    if (IsTrueType()) {
      // Written here, not by its row: it names the glyphs left without variations.
      auto gvar = std::make_unique<TStreamTable>(TTag("gvar"));
      TTableGvar::Write(copy, gvar->Stream(), &fWarnings);
      fFontTables.Add(std::move(gvar));
    }
    DoProgress(activity + QStringLiteral("...."), 62);
    // TrueType fonts too: shapers take advances from HVAR where it exists,
    // and the source's may differ from its phantom points.
    AddVariationTable(fFontTables, copy, "HVAR");
    copy.FontMasters().NormalizeCaret();
    DoProgress(activity + QStringLiteral("....."), 63);
    if (TTableMVAR::HasVariableMetrics(copy)) AddVariationTable(fFontTables, copy, "MVAR");
    DoProgress(activity + QStringLiteral("......"), 63);
  }
  DoProgressStep(65);
}

void TOpenTypeExporter::FinishLayoutTables() {
  bool layout = false;
  for (const char* tag : {"GPOS", "GSUB"}) {
    TFontTable* table = fFontTables.TableByName(tag);
    if (!table) continue;
    if (table->IsEmpty())
      fFontTables.DeleteTableByName(tag);
    else
      layout = true;
  }
  if (!fOptions.ExcludeLegacyFontData && !fOptions.ExcludeDSIG && layout) {
    // An empty signature block: version 1, no signatures, no flags.
    auto dsig = std::make_unique<TStreamTable>(TTag("DSIG"));
    const char bytes[8] = {0, 0, 0, 1, 0, 0, 0, 0};
    dsig->Stream().WriteBuffer(bytes, 8);
    fFontTables.Add(std::move(dsig));
  }
}

std::unique_ptr<TTableName> TOpenTypeExporter::MakeNameTable() const {
  TFontContainer& copy = *fFontContainer;
  auto name = std::make_unique<TTableName>();
  TGlobalMetrics& global = copy.GlobalMetrics();
  TVarInstance& instance = copy.GetDefaultVarInstance();
  const bool mac = !fOptions.ExcludeLegacyFontData;
  const uint16_t windowsEncoding = copy.IsSymbol() ? 0 : 1;
  if (mac) name->AddPlatform(1, 0);
  name->AddPlatform(3, windowsEncoding);
  auto add = [&](uint16_t aNameID, TSingleNameList aList) {
    aList.ClearEmpty();
    for (int i = 0; i < aList.Count(); ++i) {
      const TSingleName* n = aList.Get(i);
      name->SetNameString(3, windowsEncoding, uint16_t(n->Language), aNameID, n->Value);
      // The Macintosh records carry English only.
      if (mac && n->Language == DefaultNameLanguage) name->SetNameString(1, 0, 0, aNameID, n->Value);
    }
  };
  TSingleNameList family = instance.NameFontFamily;
  family.ClearEmpty();
  add(0, global.fNameCopyright);
  add(1, family.Count() > 0 ? instance.NameFontFamily : instance.NameTypographicFamily);
  if (!instance.NameFontFamily.DefaultName().isEmpty() &&
      instance.NameFontFamily.DefaultName() != instance.NameTypographicFamily.DefaultName())
    add(16, instance.NameTypographicFamily);
  TSingleNameList subfamily = instance.NameFontSubfamily;
  subfamily.ClearEmpty();
  if (subfamily.Count() > 0) {
    add(2, instance.NameFontSubfamily);
  } else {
    TSingleNameList typographic = instance.NameTypographicSubfamily;
    typographic.ClearEmpty();
    if (typographic.Count() == 0) typographic.SetDefaultName(QStringLiteral("Regular"));
    add(2, typographic);
  }
  if (!instance.NameFontSubfamily.DefaultName().isEmpty() &&
      instance.NameFontSubfamily.DefaultName() != instance.NameTypographicSubfamily.DefaultName())
    add(17, instance.NameTypographicSubfamily);
  add(3, instance.NameUniqueFontID);
  add(4, instance.NameFullFontName);
  add(5, instance.NameVersion);
  add(6, instance.NamePostScript);
  add(7, global.fNameTrademark);
  add(8, global.fNameVendor);
  add(9, global.fNameDesigner);
  add(10, global.fNameDescription);
  add(11, global.fNameVendorURL);
  add(12, global.fNameDesignerURL);
  add(13, global.fNameLicense);
  add(14, global.fNameLicenseURL);
  add(18, instance.NameCompatibleFull);
  add(19, global.fNameSample);
  add(20, instance.NamePostScriptCIDFindfontName);
  add(21, instance.NameWWSFamily);
  add(22, instance.NameWWSSubfamily);
  add(23, global.fNamePaletteBackgroundLight);
  add(24, global.fNamePaletteBackgroundDark);
  if (copy.IsVariable()) add(25, global.fNameVarPostScriptPrefix);
  return name;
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
  DoProgressStep(90);
}

}  // namespace qm
