#pragma once
// What the table rows' makers and builders work from when a font is
// exported (the exporter, export/opentypeexporter, fills it): the prepared
// copy of one output, the master it is written at, what the output is, its
// table set, the properties worked out from its glyphs, the glyph pass's
// records and the warnings. The makers and builders each row names, and
// the walks that run an export step over the rows.
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "foundation/fontoptions.h"
#include "tables/tablelist.h"

namespace qm {

class TFontContainer;
class TFontMaster;
class TFontTables;
class TGlyphLayerMaster;
class TOpenTypeFeatureSet;
class TTableCFF;
struct TCalculatedProperties;

// What the maximum profile and the font box need of one glyph as written.
struct TExportGlyphFacts {
  int32_t Contours = 0;  // < 0: composite
  int32_t Points = 0;
  int32_t Instructions = 0;
  int32_t ComponentCount = 0;
  int32_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
};

// One glyph of the copy as the glyph data's tables take it, from the
// export's glyph pass.
struct TExportGlyph {
  TGlyphLayerMaster* Layer = nullptr;  // at the output's master; null: none
  bool Inked = false;                  // written with a box: Facts holds it
  int32_t Advance = 0;
  int32_t LSB = 0;
  TExportGlyphFacts Facts;
  // A TrueType glyph's record, where the pass wrote it.
  const uint8_t* Record = nullptr;
  int64_t Size = 0;
};

// The top side bearing vmtx writes for a glyph: from its vertical origin
// to the box it is written with, as a reader measures it.
int32_t TopSideBearing(const TExportGlyph& aGlyph);

// The code points a character map maps; none for a font without characters.
struct TCodePointRange {
  bool Any = false;
  int64_t Lowest = 0, Highest = 0;
};

struct TTableExport {
  TTableExport(TFontContainer& aCopy, TFontMaster& aMaster, TFontTables& aTables,
               TCalculatedProperties& aProperties, QStringList& aWarnings)
      : Copy(aCopy), Master(aMaster), Tables(aTables), Properties(aProperties), Warnings(aWarnings) {}

  TFontContainer& Copy;
  TFontMaster& Master;
  TFontTables& Tables;
  TCalculatedProperties& Properties;
  QStringList& Warnings;
  bool TrueType = true;       // glyf outlines; else CFF, or CFF2 for a variable output
  bool Variable = false;      // a variable output
  bool Instructions = false;  // the copy's instructions go into the glyph records
  bool GlyphNames = false;    // post names the glyphs
  bool Legacy = true;         // the legacy data: Macintosh names and character map, DSIG
  bool Signature = true;      // with the legacy data, an empty DSIG beside the layout tables
  TColorFormat ColorFormat = TColorFormat::cfNone;
  // The glyph data step's glyphs, in glyph order.
  const std::vector<TExportGlyph>* Glyphs = nullptr;
  // The character map step's range of code points.
  TCodePointRange Characters;
  // The layout step's parts of the feature set: what GSUB and GPOS write.
  TOpenTypeFeatureSet* GSUBPart = nullptr;
  TOpenTypeFeatureSet* GPOSPart = nullptr;
  // The copy's outlines into the CFF table's font (export/truetypetocff,
  // which this folder does not reach).
  std::function<void(TTableCFF&)> ConvertToCFF;
};

// Makes the base tables of the output in the rows' order.
void CreateExportTables(TTableExport& aExport);
// Runs the builders of aStep's rows in the rows' order, the metrics step's
// with TExportStep::Metrics; a row whose base table this output does without
// is passed over. aAfter, when given, is called after each row's builder.
void BuildExportStep(TExportStep aStep, TTableExport& aExport,
                     const std::function<void(const TTableRow&)>& aAfter = {});

// The places of the glyph records in glyf, one per glyph and one for its
// end, as loca holds them: short offsets need even lengths, so each odd
// record gets a zero byte while the table stays within their range; past
// it nothing is padded.
std::vector<int64_t> GlyfRecordOffsets(const std::vector<TExportGlyph>& aGlyphs);

// The makers and builders the rows name.
namespace tablebuild {

std::unique_ptr<TFontTable> CreateGlyf(TTableExport& aExport);
std::unique_ptr<TFontTable> CreateLoca(TTableExport& aExport);
std::unique_ptr<TFontTable> CreateCFF(TTableExport& aExport);
std::unique_ptr<TFontTable> CreateCFF2(TTableExport& aExport);
std::unique_ptr<TFontTable> CreateCmap(TTableExport& aExport);
std::unique_ptr<TFontTable> CreateCOLR(TTableExport& aExport);
std::unique_ptr<TFontTable> CreateCPAL(TTableExport& aExport);
std::unique_ptr<TFontTable> CreateSVG(TTableExport& aExport);
std::unique_ptr<TFontTable> CreateHead(TTableExport& aExport);
std::unique_ptr<TFontTable> CreateHhea(TTableExport& aExport);
std::unique_ptr<TFontTable> CreateHmtx(TTableExport& aExport);
std::unique_ptr<TFontTable> CreateMaxp(TTableExport& aExport);
std::unique_ptr<TFontTable> CreateOS2(TTableExport& aExport);
std::unique_ptr<TFontTable> CreatePost(TTableExport& aExport);
std::unique_ptr<TFontTable> CreateGasp(TTableExport& aExport);
std::unique_ptr<TFontTable> CreateVhea(TTableExport& aExport);
std::unique_ptr<TFontTable> CreateVmtx(TTableExport& aExport);
std::unique_ptr<TFontTable> CreateVORG(TTableExport& aExport);
std::unique_ptr<TFontTable> CreateMeta(TTableExport& aExport);

// The glyph data.
void BuildGlyf(TTableExport& aExport, TFontTable* aTable);
void BuildLoca(TTableExport& aExport, TFontTable* aTable);
void BuildHmtx(TTableExport& aExport, TFontTable* aTable);
void BuildPostNames(TTableExport& aExport, TFontTable* aTable);
void BuildVmtx(TTableExport& aExport, TFontTable* aTable);
void BuildVORG(TTableExport& aExport, TFontTable* aTable);
// The outlines, the character map, colour and gasp.
void BuildCFF(TTableExport& aExport, TFontTable* aTable);
void BuildCFF2(TTableExport& aExport, TFontTable* aTable);
void BuildCmap(TTableExport& aExport, TFontTable* aTable);
void BuildCOLR(TTableExport& aExport, TFontTable* aTable);
void BuildCPAL(TTableExport& aExport, TFontTable* aTable);
void BuildSVG(TTableExport& aExport, TFontTable* aTable);
void BuildGaspRanges(TTableExport& aExport, TFontTable* aTable);
// The metrics step.
void HeadMetrics(TTableExport& aExport, TFontTable* aTable);
void HheaMetrics(TTableExport& aExport, TFontTable* aTable);
void MaxpMetrics(TTableExport& aExport, TFontTable* aTable);
void OS2Metrics(TTableExport& aExport, TFontTable* aTable);
void PostMetrics(TTableExport& aExport, TFontTable* aTable);
void GaspMetrics(TTableExport& aExport, TFontTable* aTable);
void VheaMetrics(TTableExport& aExport, TFontTable* aTable);
void MetaMetrics(TTableExport& aExport, TFontTable* aTable);
// The tables made by their builders.
void BuildName(TTableExport& aExport, TFontTable* aTable);
void BuildGSUB(TTableExport& aExport, TFontTable* aTable);
void BuildGPOS(TTableExport& aExport, TFontTable* aTable);
void BuildGDEF(TTableExport& aExport, TFontTable* aTable);
// The axes' and style attributes' names go into the name table first.
void BuildSTAT(TTableExport& aExport, TFontTable* aTable);
void BuildAvar(TTableExport& aExport, TFontTable* aTable);
void BuildFvar(TTableExport& aExport, TFontTable* aTable);
// Names the glyphs left without variations in the warnings.
void BuildGvar(TTableExport& aExport, TFontTable* aTable);
void BuildHVAR(TTableExport& aExport, TFontTable* aTable);
// The masters' caret offsets are normalised first.
void BuildMVAR(TTableExport& aExport, TFontTable* aTable);
void BuildDSIG(TTableExport& aExport, TFontTable* aTable);

}  // namespace tablebuild

}  // namespace qm
