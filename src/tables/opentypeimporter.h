#pragma once
// Opening an sfnt font (TrueType or OpenType, static or variable) into the
// document: the table directory becomes table objects, the required tables
// are checked, and the import steps fill the glyphs, characters, metrics,
// names and kept tables in a fixed order inside one update bracket.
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
enum class TImportStep : uint8_t;

enum class TImportContext : uint8_t { Normal, FromProject, ForWoffExport };
enum class TFixGlyphNames : uint8_t { fgnNever, fgnAlways, fgnAuto };

using TOnImportProgress = std::function<void(void* aSender, const QString& aActivity, int32_t aPercentage, bool aForce)>;
using TOnImportCheckAbort = std::function<void(void* aSender, bool& aAbort)>;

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
  void MoveKeptTables();

  // The import steps.
  void ImportCharacterMap();
  void AddMapping(int64_t aCodepoint, int32_t aGlyphIndex, bool aSkipGlyph0);
  void ImportGlobalMetrics();
  void ImportInstanceProperties();
  void ImportDefaultMasterMetrics();
  void ImportItalicAngles();
  void ImportNames();
  void ImportGaspRanges();
  // Palettes (CPAL, else one default palette), colour layers (COLR) and
  // SVG glyph documents; invalid glyph, layer and palette ids are skipped.
  void ImportColor();
  void ImportPalettes();
  void ImportColorLayers();
  // Each glyph of a document's range gets its own document; abort is polled per glyph.
  void ImportSVGDocuments();
  // GDEF, GSUB and GPOS into the feature set; a table that cannot be read is
  // left out with a warning naming it, the others are still read.
  void ImportOpenTypeFeatures();
  // The read set made ready for editing: the load optimizer, anchor class
  // ids, pretty names and glyph flags (with the calculated component counts).
  void PrepareFeatureSetAfterLoad();
  // Every glyph's ligature component count to none before the layout is
  // read, and after it what the font gives (ligatures) or the new glyph's.
  void ClearLigatureComponentCounts();
  void SettleLigatureComponentCounts();
  // A legacy 'kern' table as a GPOS pair lookup, kept under latn/default
  // 'kern' only when the font's GPOS has no pair kerning of its own.
  void ImportKernTable();
  // The VOLT source of a 'TSIV' table, when a compiler is installed and
  // compiles it, replaces the layout read from GSUB and GPOS.
  void ImportTSIV();
  void ResolveKernTableLookup();
  void ImportOutlines();
  void ImportWithoutOutlines();
  void RetrieveOutlinesFromGlyfTable();
  // PostScript outlines, names and the Private DICT's hinting values.
  void RetrieveOutlinesFromCFFTable();
  void ImportStemSnap(TStemOrientation aOrientation, double aStandardWidth, const QVector<double>& aStemSnap);
  void ImportGlyphMetrics(bool aLate);
  // The variation tables of the step's rows, each through its row's reader.
  void ReadVariations(TImportStep aStep, TVarImporter& aVariations);
  // The default master at the default location of the axes read.
  void SetDefaultMasterTuple();
  void AutoNameGlyphs();
  // The steps' parts that read 'cmap', 'OS/2', 'gasp' and 'meta'.
  void ImportGlobalMetricsOfTables();
  void ImportGlobalMetaOfTables();
  void ImportInstanceOfTables(TVarInstance& aInstance);
  // False without an 'OS/2' table.
  bool ImportLineMetricsOfTables(TVariationMetrics& aMetrics);
  void ImportGaspMetricsOfTables(TVariationMetrics& aMetrics);
  int32_t PostNumberOfEntries() const;
  // Glyph 0's name as the font gives it ('post'; for CFF the charset), read before the outlines.
  QString GlyphName0() const;

  TFontContainer& fFontContainer;
  TFontTables fFontTables;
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
