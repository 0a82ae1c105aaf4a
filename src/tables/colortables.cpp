/*
 * Moves a font's colour glyph data between the glyph containers and the tables of the font file.
 * The SVG table expands its ranges into one document per glyph on loading and shares equal
 * documents again on saving. The building functions fill CPAL from the palettes, and COLR and SVG
 * from the glyphs' layers and documents. The clean-up function looks at whether COLR and SVG are
 * empty, so it gives a meaningful result only once both have been filled.
 */
#include "tables/colortables.h"

#include <QHash>

#include <algorithm>
#include <utility>

#include "document/colorglyphs.h"
#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/utils.format.h"
#include "tables/fonttables.h"

namespace qm {

// ---- SVG

TSVGDocumentsTable::TSVGDocumentsTable(const TTag& aTableTag) : TFontTable(aTableTag) {
  // A table tag has four characters, so the trailing space is part of it.
  CheckTableTag("TSVGDocumentsTable", aTableTag, TTag("SVG "));
}

// Document offsets count from the start of the document list, not of the table. A record for
// glyphs 5 to 7 becomes three documents with the same bytes.
void TSVGDocumentsTable::LoadFromStream(TStream& aStream) {
  Documents.clear();
  const int64_t start = aStream.Position();
  aStream.RequireRemaining(10, "SVG header");
  ReadUInt16BE(aStream);  // version
  const uint32_t listOffset = ReadUInt32BE(aStream);
  const int64_t list = start + listOffset;
  aStream.SetPosition(list);
  aStream.RequireRemaining(2, "SVG document list");
  const uint16_t count = ReadUInt16BE(aStream);
  aStream.RequireRemaining(int64_t(count) * 12, "SVG document records");
  struct TRecord {
    uint16_t First, Last;
    uint32_t Offset, Length;
  };
  // The records are read in full first, because fetching a document moves the stream position away
  // from the list.
  std::vector<TRecord> records;
  for (uint16_t i = 0; i < count; ++i) {
    TRecord r;
    r.First = ReadUInt16BE(aStream);
    r.Last = ReadUInt16BE(aStream);
    r.Offset = ReadUInt32BE(aStream);
    r.Length = ReadUInt32BE(aStream);
    records.push_back(r);
  }
  for (const TRecord& r : records) {
    aStream.SetPosition(list + r.Offset);
    aStream.RequireRemaining(r.Length, "SVG document");
    QByteArray data(int(r.Length), Qt::Uninitialized);
    aStream.ReadBuffer(data.data(), r.Length);
    // The counter is wider than the 16-bit glyph range: with Last at 0xFFFF a uint16_t would wrap
    // to 0 and the loop would not end. A record whose First is above its Last adds nothing.
    for (uint32_t g = r.First; g <= r.Last; ++g) AddDocument(uint16_t(g), data);
  }
}

// Writes one record per document, with its glyph as both first and last. The list offset of 10 is
// the size of the header: 2 bytes of version, 4 of offset and 4 reserved.
void TSVGDocumentsTable::SaveToStream(TStream& aStream) const {
  WriteUInt16BE(aStream, 0);
  WriteUInt32BE(aStream, 10);
  WriteUInt32BE(aStream, 0);
  std::vector<TDocument> sorted = Documents;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const TDocument& a, const TDocument& b) { return a.Glyph < b.Glyph; });
  // The documents follow the record list; equal ones are written once.
  QHash<QByteArray, uint32_t> offsets;
  // These point into the sorted copy, which must not change until the documents are written. Their
  // order is the one in which the offsets were given out.
  std::vector<const QByteArray*> unique;
  // With three records the first document starts at 2 + 36 = 38. If glyphs 3 and 4 share 100 bytes
  // and glyph 5 has its own, the offsets are 38, 38 and 138.
  uint32_t next = uint32_t(2 + 12 * sorted.size());
  WriteUInt16BE(aStream, uint16_t(sorted.size()));
  for (const TDocument& d : sorted) {
    auto found = offsets.constFind(d.Data);
    uint32_t offset;
    if (found != offsets.constEnd()) {
      offset = found.value();
    } else {
      offset = next;
      offsets.insert(d.Data, offset);
      unique.push_back(&d.Data);
      next += uint32_t(d.Data.size());
    }
    WriteUInt16BE(aStream, d.Glyph);
    WriteUInt16BE(aStream, d.Glyph);
    WriteUInt32BE(aStream, offset);
    WriteUInt32BE(aStream, uint32_t(d.Data.size()));
  }
  for (const QByteArray* data : unique) aStream.WriteBuffer(data->constData(), data->size());
}

// ---- building

void BuildColorPalettes(TFontContainer& aFont, TTableCPAL& aTable) {
  aTable.Clear();
  aTable.NumPaletteEntries = 0;
  TPalettesList& palettes = aFont.Palettes();
  if (palettes.IsEmpty()) return;
  const int entries = palettes.Items(0)->Count();
  aTable.NumPaletteEntries = uint16_t(std::min(entries, 0xFFFF));
  for (int p = 0; p < palettes.Count(); ++p) {
    const TFontPalette& palette = *palettes.Items(p);
    // The index of the palette's first colour, taken before its colours are appended: with 3
    // entries per palette these are 0, 3 and 6.
    aTable.Palettes.push_back({int32_t(std::min<size_t>(aTable.Colors.size(), 0xFFFF))});
    // Every palette has the first one's size, or its records would run into
    // the next palette's: a shorter one is filled with opaque black.
    for (int e = 0; e < entries; ++e)
      aTable.Colors.push_back(e < palette.Count() ? palette.Items(e) : MakeAlphaColor(0, 0, 0, 255));
  }
}

// Appends to the tables it is given without clearing them; a null table switches its half off.
// Returns a message about the glyphs left out of COLR, or an empty string if there are none.
QString BuildColorGlyphs(TFontContainer& aFont, TColorFormat aFormat, TTableCOLR* aLayers,
                         TSVGDocumentsTable* aDocuments) {
  const bool layers = aLayers && (aFormat == TColorFormat::cfBoth || aFormat == TColorFormat::cfCOLR);
  const bool documents = aDocuments && (aFormat == TColorFormat::cfBoth || aFormat == TColorFormat::cfSVGCPAL ||
                                        aFormat == TColorFormat::cfSVG);
  if (!layers && !documents) return {};
  // Plain SVG carries its colours in the documents.
  QVector<TAlphaColor> svgColors;
  const bool resolve = aFormat == TColorFormat::cfSVG;
  if (resolve && aFont.Palettes().ValidIndex(aFont.ColorPaletteIndex())) {
    const TFontPalette& palette = *aFont.Palettes().Items(aFont.ColorPaletteIndex());
    for (int e = 0; e < palette.Count(); ++e) svgColors.push_back(palette.Items(e));
  }
  // Version 0 counts and indexes its layer records in 16 bits: a glyph whose
  // layers would reach past them stays out of the table.
  int32_t leftOut = 0;
  int64_t leftOutLayers = 0;
  QString firstLeftOut;
  for (int32_t g = 0; g < aFont.Count() && g <= 0xFFFF; ++g) {
    TGlyphContainer& glyph = *aFont.Items(g);
    if (layers && !glyph.ColorGlyphs().IsEmpty()) {
      // Remembered so that the glyph's layers can be taken back as a whole if they pass the limit.
      const size_t first = aLayers->GlyphLayers.size();
      for (const TColorGlyph& layer : glyph.ColorGlyphs()) {
        if (!layer.fGlyph) continue;
        const int32_t index = layer.fGlyph->GlyphIndex();
        if (index < 0 || index >= aFont.Count()) continue;
        // Only the low 16 bits are kept, so -1 becomes 0xFFFF, which COLR defines as the text
        // foreground colour.
        aLayers->GlyphLayers.push_back({index, int32_t(layer.fPaletteEntryIndex & 0xFFFF)});
      }
      const size_t count = aLayers->GlyphLayers.size() - first;
      if (first + count > kCOLRMaxLayers) {
        // Taking the layers back frees their room, so a later glyph with fewer layers may still
        // fit.
        aLayers->GlyphLayers.resize(first);
        if (leftOut++ == 0) firstLeftOut = glyph.Name();
        leftOutLayers += int64_t(count);
      } else if (count > 0) {
        // A glyph whose layers were all skipped above gets no base record.
        aLayers->BaseGlyphs.push_back({g, int32_t(first), int32_t(count)});
      }
    }
    const QByteArray& svg = std::as_const(glyph).ColorSVGDocument().Bytes();
    if (documents && !svg.isEmpty()) {
      // A compressed document is not text and goes in as it is.
      const bool compressed = svg.startsWith("\x1F\x8B");
      if (resolve && !compressed) {
        const QString text = SVGStreamToText(svg);
        const QString resolved = ResolveCssVariables(text, svgColors);
        // Text without changes goes in as its original bytes rather than being encoded again.
        aDocuments->AddDocument(uint16_t(g), resolved != text ? resolved.toUtf8() : svg);
      } else {
        aDocuments->AddDocument(uint16_t(g), svg);
      }
    }
  }
  if (leftOut == 0) return {};
  return Format(QStringLiteral("The COLR table holds at most %.0n layers: %d colour glyph(s) with %.0n layers, "
                               "from \"%s\" on, are left out of it."),
                {double(kCOLRMaxLayers), leftOut, double(leftOutLayers), firstLeftOut});
}

// Drops the colour tables that the format does not use, or all three when no colour glyphs remain.
// aKeptColr counts only for formats that include COLR.
void RemoveColorTables(TFontTables& aTables, TColorFormat aFormat, bool aKeptColr) {
  auto empty = [&](const char* aTag) {
    // A missing table counts as empty, so the checks below also hold after a removal.
    TFontTable* table = aTables.TableByName(TTag(aTag));
    return !table || table->IsEmpty();
  };
  auto remove = [&](const char* aTag) {
    if (aTables.TableByName(TTag(aTag))) aTables.DeleteTableByName(TTag(aTag));
  };
  const bool keptColr = aKeptColr && (aFormat == TColorFormat::cfBoth || aFormat == TColorFormat::cfCOLR);
  // The kept table takes the place of an empty one built here.
  if (keptColr && empty("COLR")) remove("COLR");
  // COLR may just have been removed in favour of the kept one and then looks empty here; without
  // the keptColr test CPAL would be deleted although the kept table needs its colours.
  if (empty("COLR") && empty("SVG ") && !keptColr) aFormat = TColorFormat::cfNone;
  switch (aFormat) {
    case TColorFormat::cfNone:
      remove("COLR");
      remove("CPAL");
      remove("SVG ");
      break;
    case TColorFormat::cfBoth: break;
    case TColorFormat::cfCOLR: remove("SVG "); break;
    // CPAL stays, since in this format the documents go in with their palette variables
    // unresolved.
    case TColorFormat::cfSVGCPAL: remove("COLR"); break;
    case TColorFormat::cfSVG:
      remove("COLR");
      remove("CPAL");
      break;
  }
}

}  // namespace qm
