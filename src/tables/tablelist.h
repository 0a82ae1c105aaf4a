#pragma once
// The one list of the sfnt tables the program knows, a row per tag: the
// class the import makes for it, whether a font must have it, when the
// directory reads it, the import step that takes it into the document, the
// export step that writes it with the object the export makes and the
// builders that fill it (tables/tableexport), and its place in a written
// font's data. The importer's table factory, its checks and its variation
// readers, the exporter's table set and steps and the writers' table order
// come from here; adding a table is its unit and one row in tablelist.cpp.
#include <QStringList>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "fontdata/tablebase.h"

namespace qm {

struct TTableExport;
class TVarImporter;

// When the table directory reads a table.
enum class TTableRead : uint8_t {
  Header,    // in the first pass: the others' set-up reads it
  Table,     // in the second pass
  Outlines,  // in the second pass, only when the outlines are imported
  Dropped,   // never: neither modelled nor kept
};

// The import step that takes a table into the document, in the import's
// order (TOpenTypeImporter::ImportFont runs them; each takes the tables of
// its rows, and only those).
enum class TImportStep : uint8_t {
  None,
  CharacterMap,       // ImportCharacterMap
  GlobalMetrics,      // ImportGlobalMetrics, and the instance, master metrics and italic angles after it
  Hinting,            // MoveKeptTables: kept as bytes in the document's hinting tables
  GaspRanges,         // ImportGaspRanges
  Axes,               // the row's reader, before the default instance is made
  Outlines,           // ImportOutlines
  GlyphMetrics,       // ImportGlyphMetrics (after the names instead, for an older project's font)
  GlyphVariations,    // the row's reader, once the glyph metrics are in
  AxisMaps,           // the row's reader; the default master follows the maps
  StyleAttributes,    // the row's reader
  MetricsVariations,  // the row's reader, before the masters are made
  MasterMetrics,      // the rows' readers, once the masters are made, for CFF2 outlines only
  Colour,             // ImportColor
  Layout,             // ImportOpenTypeFeatures
  Names,              // ImportNames
  Volt,               // ImportTSIV
  Kerning,            // ImportKernTable
};

// The export step that writes a table, in the export's order
// (export/opentypeexporter.tables runs them; each walks its rows in the
// list's order and calls their Build).
enum class TExportStep : uint8_t {
  None,          // not written: dropped, or stood in for by another table
  Palettes,      // the copy's palettes
  CharacterMap,  // on a side thread, beside the colour and the glyph data
  Colour,        // the glyphs' colour layers and documents
  GlyphData,     // from the glyph pass: the records, metrics and names of every glyph
  Outlines,      // from the copy's outlines as they stand after the glyph pass
  GaspRanges,    // the copy's gasp ranges
  Metrics,       // filled by the metrics step alone
  Hinting,       // the copy's kept instruction tables, copied as they are
  Names,         // the name table, made by its builder
  Layout,        // on a side thread, from the layout's GSUB and GPOS parts
  Style,         // made by its builder from the export copy
  Variations,    // the same, for a variable output of a variable copy
  Signature,     // made by its builder once the layout tables are final
};

// What the export makes for a row when it starts: the table object an
// output gets, or null where this output has none.
using TTableMaker = std::unique_ptr<TFontTable> (*)(TTableExport& aExport);
// Fills a row's table: aTable is the row's table in the output's set, null
// for a row without a maker, whose builder adds the table it makes.
using TTableBuilder = void (*)(TTableExport& aExport, TFontTable* aTable);

struct TTableRow {
  const char* Tag;
  // The object the import reads the table into; null for a dropped table.
  std::unique_ptr<TFontTable> (*Make)(const TTag& aTag);
  // Its place among the tables a font must have, in the order the import
  // checks them; 0 for an optional table.
  int8_t Required;
  TTableRead Read;
  TImportStep Import;
  // Reads the table's bytes into the variation data at its import step
  // (the variation tables); null elsewhere.
  void (TVarImporter::*Load)(TStream& aStream);
  TExportStep Export;
  // The base tables the export makes before its steps; null for the rows
  // whose builder makes their table.
  TTableMaker Create;
  // Fills the table at the row's export step; null where that step copies
  // tables the document kept.
  TTableBuilder Build;
  // Fills the table in the metrics step, after the glyph data and the gasp
  // ranges; null for none.
  TTableBuilder Metrics;
  // Its data's place in a TrueType and in a CFF-flavoured font, -1 for
  // none: the tables without one follow in tag order.
  int8_t TrueTypeOrder;
  int8_t CFFOrder;
};

// Every row: the export's order, which its steps walk.
std::span<const TTableRow> TableRows();
// The rows a font must have, in the order the import checks them.
std::vector<const TTableRow*> RequiredTableRows();
// The row of the tag (blank-padded), or null for a table the program does
// not know.
const TTableRow* FindTableRow(const TTag& aTag);
// The tags with a place in a written font's data, in that order.
QStringList TableWriteOrder(bool aCFF);

}  // namespace qm
