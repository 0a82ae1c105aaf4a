#pragma once
// The one list of the sfnt tables the program knows, a row per tag: the
// class the import makes for it, whether a font must have it, when the
// directory reads it, the import step that takes it into the document, the
// export step that writes it and its place in a written font's data. The
// importer's table factory, its checks and the writers' table order come
// from here; adding a table is its unit and one row in tablelist.cpp.
#include <QStringList>

#include <cstdint>
#include <memory>
#include <span>

#include "fontdata/tablebase.h"

namespace qm {

class TFontContainer;

// When the table directory reads a table.
enum class TTableRead : uint8_t {
  Header,    // in the first pass: the others' set-up reads it
  Table,     // in the second pass
  Outlines,  // in the second pass, only when the outlines are imported
  Dropped,   // never: neither modelled nor kept
};

// The import step that takes a table into the document.
enum class TImportStep : uint8_t {
  None,
  GlobalMetrics,  // ImportGlobalMetrics and the instance and master metrics after it
  CharacterMap,   // ImportCharacterMap
  GaspRanges,     // ImportGaspRanges
  Outlines,       // ImportOutlines
  GlyphMetrics,   // ImportGlyphMetrics
  Hinting,        // kept as bytes in the document's hinting tables
  Variations,     // TVarImporter, beside the outlines
  Colour,         // ImportColor
  Layout,         // ImportOpenTypeFeatures
  Names,          // ImportNames
  Volt,           // ImportTSIV
  Kerning,        // ImportKernTable
};

// The export step that writes a table (export/opentypeexporter.tables).
enum class TExportStep : uint8_t {
  None,        // not written: dropped, or stood in for by another table
  Prepared,    // made in PrepareForSave, filled by the outline and metrics builders
  Outlines,    // BuildGlyphData
  Metrics,     // BuildMetricsTables
  Hinting,     // AddHintingTables
  Names,       // MakeNameTable
  Layout,      // WriteLayoutTables, FinishLayoutTables
  Variations,  // BuildVariationTables, through the row's Write
  Colour,      // the colour tables' builders
};

struct TTableRow {
  const char* Tag;
  // The object the import reads the table into; null for a dropped table.
  std::unique_ptr<TFontTable> (*Make)(const TTag& aTag);
  bool Required;  // the import raises without it
  TTableRead Read;
  TImportStep Import;
  TExportStep Export;
  // Writes the table whole from the export copy, for the steps that ask the
  // row (Variations); null elsewhere.
  void (*Write)(TFontContainer& aCopy, TStream& aStream);
  // Its data's place in a TrueType and in a CFF-flavoured font, -1 for
  // none: the tables without one follow in tag order.
  int8_t TrueTypeOrder;
  int8_t CFFOrder;
};

// Every row, in the order the import checks the required tables.
std::span<const TTableRow> TableRows();
// The row of the tag (blank-padded), or null for a table the program does
// not know.
const TTableRow* FindTableRow(const TTag& aTag);
// The tags with a place in a written font's data, in that order.
QStringList TableWriteOrder(bool aCFF);

}  // namespace qm
