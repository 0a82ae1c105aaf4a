#pragma once
// Opening an sfnt font (TrueType or OpenType, static or variable) into the
// document: the table directory becomes table objects, the required tables
// are checked, and the import steps fill the glyphs, characters, metrics,
// names and kept tables in a fixed order inside one update bracket. Each
// step takes the tables whose rows name it (tables/tablelist).
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "document/sourcefontfacts.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/threading.progressthread.h"
#include "foundation/utils.exceptions.h"
#include "tables/cff.charstrings.h"
#include "tables/fonttables.h"
#include "tables/tablelist.h"

namespace qm {

class TFontContainer;
class TVarInstance;
class TVariationMetrics;
class TTableCmap;
class TCFFFontEntry;
class TTableCFF;
class TTableCFF2;
enum class TStemOrientation : uint8_t;
class TTableGasp;
class TTableGlyf;
class TTableHead;
class TTableHhea;
class TTableHmtx;
class TTableLoca;
class TTableMaxp;
class TTableMeta;
class TTableName;
class TTableOS_2;
class TTablePost;
class TTableVhea;
class TTableVmtx;
class TTableGDEF;
class TTableGPOS;
class TTableGSUB;
class TTableAvar;
class TTableFvar;
class TTableGvar;
class TTableHVAR;
class TTableMVAR;
class TTableSTAT;
class TTableVVAR;
class TTableCOLR;
class TTableCPAL;
class TTableSVG;
class TVarImporter;

enum class TImportContext : uint8_t { Normal, FromProject, ForWoffExport };
enum class TFixGlyphNames : uint8_t { fgnNever, fgnAlways, fgnAuto };

using TOnImportProgress = std::function<void(void* aSender, const QString& aActivity, int32_t aPercentage, bool aForce)>;
using TOnImportCheckAbort = std::function<void(void* aSender, bool& aAbort)>;

// A table an import step took into the document, and that step.
struct TTakenTable {
  TImportStep Step;
  const TTableRow* Row;
};

// The tables of one import step: those whose rows name the step. The step
// takes each by its tag, and no table of another step's row; each table
// taken is recorded once, in the order taken. Other tables a step only
// consults (maxp's glyph count, post's names) it reads through the
// importer's accessors.
class TImportStepTables {
 public:
  TImportStepTables(TImportStep aStep, const TFontTables& aTables, std::vector<TTakenTable>& aTaken);
  // Every row naming the step, in the rows' order.
  const std::vector<const TTableRow*>& Rows() const { return fRows; }
  // The table of aTag when a row of the step names it and the font has it,
  // else null.
  TFontTable* TakeTable(const TTag& aTag) const;
  template <class T>
  T* Take(const TTag& aTag) const {
    return dynamic_cast<T*>(TakeTable(aTag));
  }

 private:
  TImportStep fStep;
  const TFontTables& fTables;
  std::vector<TTakenTable>& fTaken;
  std::vector<const TTableRow*> fRows;
};

class TOpenTypeImporter : public TObjectEx {
  QM_OBJECTEX(TOpenTypeImporter, FontException)

 public:
  explicit TOpenTypeImporter(TFontContainer& aFontContainer);
  ~TOpenTypeImporter() override;

  // Reads the font from the stream's position; table offsets count from the
  // stream's start. A WOFF or WOFF2 stream is rebuilt as a plain sfnt first
  // (its errors raise FontException with their text). A stream at its end
  // raises FontException "Stream is empty!". An abort requested through OnCheckAbortEx ends the import
  // without an exception, keeping the steps done.
  void ImportFromStream(TStream& aStream, TImportContext aContext = TImportContext::Normal);
  void ImportFromFile(const QString& aFileName);
  // A quick check of a file's table records and head magic number; never raises.
  static bool IsValidTrueType(const QString& aFileName);

  const TFixedRec& Version() const { return fVersion; }
  bool FontWasCFF() const { return fFontWasCFF; }
  bool LegacyKern() const { return fLegacyKern; }
  bool HasPostscriptNames() const;
  // What the import changed that the user is told of after the load (the
  // components cut at the nesting bound).
  const QStringList& Messages() const { return fMessages; }
  TFontTables& FontTables() { return fFontTables; }
  // The tables the last import's steps took, each with its step, in the
  // order taken.
  const std::vector<TTakenTable>& TakenTables() const { return fTaken; }

  TFixGlyphNames FixGlyphNames = TFixGlyphNames::fgnAlways;
  bool OptionAllowUnknownTables = true;
  bool AllowNonZeroOffset = false;
  // When off, 'glyf' and 'loca' are not even created and the glyphs stay empty.
  bool OutlinesNeeded = true;
  // The limits of a CFF or CFF2 font's charstrings, spent over the whole
  // font; past them the import stops with ECFFFontBudgetSpent. Each outline
  // step starts from nothing spent.
  TCFFFontBudget CharStringBudget;
  TOnImportProgress OnProgress;
  TOnImportCheckAbort OnCheckAbortEx;

  TFontTable* GetFontTable(const TTag& aTag) const { return fFontTables.TableByName(aTag); }
  TTableCmap* GetFontTableCmap() const;
  TTableCFF* GetFontTableCFF() const;
  TTableCFF2* GetFontTableCFF2() const;
  TTableGasp* GetFontTableGasp() const;
  TTableGlyf* GetFontTableGlyf() const;
  TTableHead* FontTableHead() const;
  TTableHhea* GetFontTableHhea() const;
  TTableHmtx* GetFontTableHmtx() const;
  TTableLoca* FontTableLoca() const;
  TTableMaxp* GetFontTableMaxp() const;
  TTableMeta* GetFontTableMeta() const;
  TTableName* GetFontTableName() const;
  TTableOS_2* GetFontTableOS2() const;
  TTablePost* GetFontTablePost() const;
  TTableVhea* GetFontTableVhea() const;
  TTableVmtx* GetFontTableVmtx() const;
  TTableGDEF* GetFontTableGDEF() const;
  TTableGPOS* GetFontTableGPOS() const;
  TTableGSUB* GetFontTableGSUB() const;
  TTableAvar* GetFontTableAvar() const;
  TTableFvar* GetFontTableFvar() const;
  TTableGvar* GetFontTableGvar() const;
  TTableHVAR* GetFontTableHVAR() const;
  TTableMVAR* GetFontTableMVAR() const;
  TTableSTAT* GetFontTableSTAT() const;
  TTableVVAR* GetFontTableVVAR() const;
  TTableCOLR* FontTableCOLR() const;
  TTableCPAL* FontTableCPAL() const;
  TTableSVG* FontTableSVG() const;

  // The table object the factory makes for a tag, or nullptr for a tag that
  // is dropped on import. aAllowUnknown keeps other tags as raw tables.
  static std::unique_ptr<TFontTable> CreateTableObject(const TTag& aTag, bool aOutlinesNeeded, bool aAllowUnknown);

 private:
  void ImportFont(TStream& aStream, TImportContext aContext);
  bool CheckAbort();
  void Progress(int32_t aPercentage);

  // The directory and the factory.
  void ReadTableDirectory(TStream& aStream, int64_t aBaseOffset);
  bool LoadFontTable(bool aSecondPass, TStream& aStream, const TTag& aTag, int64_t aOffset, int64_t aLength);
  void CreateFontTable(TStream& aStream, const TTag& aTag, int64_t aOffset, int64_t aLength);
  void SetUpTable(TFontTable& aTable, int64_t aLength);
  // Unknown tables and, of the step's rows, the hinting tables into the document.
  void MoveKeptTables(const TImportStepTables& aHinting);

  // The import steps, each over the tables of its rows.
  TImportStepTables Step(TImportStep aStep) { return TImportStepTables(aStep, fFontTables, fTaken); }
  void ImportCharacterMap(const TImportStepTables& aStep);
  void AddMapping(int64_t aCodepoint, int32_t aGlyphIndex, bool aSkipGlyph0);
  // The global metrics step in its parts: the font-wide values, then, once
  // the axes are read, the instance properties and the default master's
  // metrics, and once the masters are made their italic angles.
  void ImportGlobalMetrics(const TImportStepTables& aStep);
  void ImportInstanceProperties(const TImportStepTables& aStep);
  void ImportDefaultMasterMetrics(const TImportStepTables& aStep);
  void ImportItalicAngles(const TImportStepTables& aStep);
  void ImportNames(const TImportStepTables& aStep);
  void ImportGaspRanges(const TImportStepTables& aStep);
  // Palettes (CPAL, else one default palette), colour layers (COLR) and
  // SVG glyph documents; invalid glyph, layer and palette ids are skipped.
  void ImportColor(const TImportStepTables& aStep);
  void ImportPalettes(const TImportStepTables& aStep);
  void ImportColorLayers(const TImportStepTables& aStep);
  // Each glyph of a document's range gets its own document; abort is polled per glyph.
  void ImportSVGDocuments(const TImportStepTables& aStep);
  // GDEF, GSUB and GPOS into the feature set; a table that cannot be read is
  // left out with a warning naming it, the others are still read.
  void ImportOpenTypeFeatures(const TImportStepTables& aStep);
  // The read set made ready for editing: the load optimizer, anchor class
  // ids, pretty names and glyph flags (with the calculated component counts).
  void PrepareFeatureSetAfterLoad();
  // Every glyph's ligature component count to none before the layout is
  // read, and after it what the font gives (ligatures) or the new glyph's.
  void ClearLigatureComponentCounts();
  void SettleLigatureComponentCounts();
  // A legacy 'kern' table as a GPOS pair lookup, kept under latn/default
  // 'kern' only when the font's GPOS has no pair kerning of its own.
  void ImportKernTable(const TImportStepTables& aStep);
  // The VOLT source of a 'TSIV' table, when a compiler is installed and
  // compiles it, replaces the layout read from GSUB and GPOS.
  void ImportTSIV(const TImportStepTables& aStep);
  void ResolveKernTableLookup();
  void ImportOutlines(const TImportStepTables& aStep);
  void ImportWithoutOutlines();
  void RetrieveOutlinesFromGlyfTable(TTableLoca& aLoca, TTableGlyf& aGlyf);
  // PostScript outlines, names and the Private DICT's hinting values.
  void RetrieveOutlinesFromCFFTable(const TImportStepTables& aStep);
  void ImportStemSnap(TStemOrientation aOrientation, double aStandardWidth, const QVector<double>& aStemSnap);
  void ImportGlyphMetrics(const TImportStepTables& aStep, bool aLate);
  // The variation tables of the step's rows, each through its row's reader.
  void ReadVariations(const TImportStepTables& aStep, TVarImporter& aVariations);
  // The default master at the default location of the axes read.
  void SetDefaultMasterTuple();
  void AutoNameGlyphs();
  // The global metrics step's parts that read 'OS/2' and 'meta'.
  void ImportGlobalMetricsOfTables(const TImportStepTables& aStep);
  void ImportGlobalMetaOfTables(const TImportStepTables& aStep);
  void ImportInstanceOfTables(const TImportStepTables& aStep, TVarInstance& aInstance);
  // False without an 'OS/2' table.
  bool ImportLineMetricsOfTables(const TImportStepTables& aStep, TVariationMetrics& aMetrics);
  // gasp's metrics for the default master (the gasp ranges' step takes the table).
  void ImportGaspMetricsOfTables(TVariationMetrics& aMetrics);
  int32_t PostNumberOfEntries() const;
  // Glyph 0's name as the font gives it ('post'; for CFF the charset), read before the outlines.
  QString GlyphName0() const;

  TFontContainer& fFontContainer;
  TFontTables fFontTables;
  std::vector<TTakenTable> fTaken;
  TFixedRec fVersion;
  QString fProgressActivity;
  bool fFontWasCFF = false;
  bool fLegacyKern = false;
  // A CID-keyed CFF font's CID and font DICT per glyph index, until the
  // glyphs have their final names.
  std::vector<TCIDOfGlyph> fCIDs;
  // Each glyph record's xMin (none for a glyph without one), and the
  // glyphs whose left side bearing is another, until the glyphs have their
  // final names.
  std::vector<std::optional<int32_t>> fRecordXMin;
  std::vector<std::pair<int32_t, TKeptSideBearing>> fSideBearings;
  // What the opened font said that an export would otherwise derive, once
  // the names are read.
  void KeepSourceFacts(bool aRenamed);
  void KeepCIDKeying(const TCFFFontEntry& aFont, int32_t aGlyphs);
  QStringList fMessages;
  bool fLastResort = false;
  bool fAborted = false;
  int64_t fKeptRawBytes = 0;
};

// Runs an import on a worker thread behind the progress dialog.
class TFontLoadThread : public TProgressThreadEx {
 public:
  // The stream stays the caller's.
  TFontLoadThread(TStream& aStream, TFontContainer& aFontContainer, TFixGlyphNames aFixGlyphNames);
  ~TFontLoadThread() override;
  TOpenTypeImporter& OpenTypeImporter() { return *fOpenTypeImporter; }

 protected:
  void ExecuteWork() override;

 private:
  TStream& fStream;
  std::unique_ptr<TOpenTypeImporter> fOpenTypeImporter;
};

// Lets the project read the binary font an older project keeps in its FONT
// block through this import (InstallFontModel calls it).
void InstallOlderProjectFontReader();

}  // namespace qm
