#pragma once
// The desktop font writer: turns the document into TrueType or PostScript
// sfnt files, as one variable font, one font per master or named instance,
// or one static instance, written to a file, a folder of files named after
// the font, or a caller's stream. Every output is prepared on a private copy
// of the document (the source is only read), its tables are built from that
// copy and the sfnt is assembled straight into a temporary file beside the
// target (in memory for a stream, the hinter or the web forms), which
// replaces the target only when complete.
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "export/exportoptions.h"
#include "fontdata/fontdata.records.h"
#include "fontdata/fontdata.tuples.h"
#include "foundation/utils.exceptions.h"
#include "tables/fonttables.h"
#include "variations/variations.vfdefinitions.h"

namespace qm {

class TExportGlyphTraits;
class TFontContainer;
class TFontMaster;
class TGlyphContainer;
class TStream;
struct TTableExport;
class TVarInstance;
class TVarInstances;

// aSender, aActivity, aPercentage, aForced (as the document declares it).
using TOnExtendedProgress = std::function<void(void*, const QString&, int32_t, bool)>;

// Raised at the exporter's abort checks once Abort was called.
QM_DECLARE_EXCEPTION(ETTFExportAborted, Exception)

// The external autohinter. Hint reads aInput and writes aOutput; it reports
// its progress (0..100) and polls aAborted; the answer is the hinter's exit
// code (0 = success) with its message in aMessage.
class IFontHinter {
 public:
  virtual ~IFontHinter() = default;
  virtual uint32_t Hint(const QString& aInput, const QString& aOutput, const QStringList& aParameters,
                        const std::function<void(int32_t)>& aProgress, const std::function<bool()>& aAborted,
                        QString& aMessage) = 0;
};

class TOpenTypeExporter : public TObjectEx {
  QM_OBJECTEX(TOpenTypeExporter, FontException)

 public:
  // The built-in physical order of the table data.
  static const QStringList& DefaultTableOrderTrueType();
  static const QStringList& DefaultTableOrderCFF();
  // The order file's lines: ";" lines dropped, the rest padded with blanks
  // and cut to four characters; a missing or unreadable file gives aFallback
  // (a file that breaks off gives what was read).
  static QStringList ReadTableOrderFile(const QString& aFileName, const QStringList& aFallback);

  // aOptions stays owned by the caller; the exporter normalises its ExportVar.
  // The exporter reads aFontContainer on the thread it runs on (which must
  // not change it meanwhile), and its copy shares the master outlines
  // neither has changed with aFontContainer.
  TOpenTypeExporter(TFontContainer& aFontContainer, TAbstractTTFExportOptions& aOptions);
  // The exporter owns its source, a Snapshot: an exporter that runs on
  // another thread reads the document only through the master outlines the
  // snapshot shares with it, which the document's thread copies before it
  // edits one; it may repaint (filling caches) and close the document
  // meanwhile. Each output's copy shares those outlines too.
  TOpenTypeExporter(std::unique_ptr<TFontContainer> aSource, TAbstractTTFExportOptions& aOptions);
  ~TOpenTypeExporter() override;

  // A private copy of aDocument to export from, made on the document's
  // thread, sharing its master outlines (TCloneOutlines::coShare).
  static std::unique_ptr<TFontContainer> Snapshot(TFontContainer& aDocument);

  void ExportToFile(const QString& aFileName);
  void ExportToFolder(const QString& aFolder);
  // One font at the stream's position; no hinting, no web forms.
  void ExportToStream(TStream& aStream);

  // Any thread; the export stops at its next check.
  void Abort() { fAborted.store(true); }
  bool Aborted() const { return fAborted.load(); }

  bool DidHintingFail() const;
  uint32_t HintExitCode() const { return fHintExitCode; }
  const QString& HintErrorMsg() const { return fHintMessage; }
  void SetHinter(IFontHinter* aHinter) { fHinter = aHinter; }

  TOnExtendedProgress OnProgress;
  const QString& LastActivity() const { return fLastActivity; }
  // Outputs skipped, tables dropped and the like, in the order they happened.
  const QStringList& Warnings() const { return fWarnings; }
  // The files this run wrote, also when it ended early.
  const QStringList& WrittenFiles() const { return fWrittenFiles; }
  const QStringList& FeatureTags() const { return fFeatureTags; }

  // The prepared copy of the last output (for inspection after a stream
  // export), which shares the outlines it kept with the exporter's source.
  TFontContainer& FontCopy() { return *fFontContainer; }

  // The assembly of a table set into aStream at its position: offset table,
  // tag-sorted directory, data in aOrder, checksums and the head adjustment.
  // Returns the font's length.
  static int64_t WriteSfnt(TFontTables& aTables, const QStringList& aOrder, uint32_t aVersion, TStream& aStream,
                           const std::function<void()>& aCheckAbort = {},
                           const std::function<void(int32_t)>& aTableProgress = {});

 private:
  using TProgressFn = std::function<void(const QString&, int32_t, bool)>;

  // ---- entry steps
  // The source's definitions, or, when it has none and a used axis is
  // discrete, one that pins the discrete axes at their defaults.
  void BuildDefaultVariableFonts();
  void NormalizeExportVar();
  QString ExportFileName(const QString& aFolder);
  void ExportFontFile(const QString& aPath);
  // The finished sfnt of the prepared copy, hinted when asked.
  QByteArray BuildFontFile();
  void WriteFileSafely(const QString& aPath, const QByteArray& aData);
  bool AddHinting(const QString& aInput, const QString& aOutput);
  // False when the output is to be skipped; may change aPath.
  bool CheckExistingFile(QString& aPath);
  void SaveFontToStream(TStream& aStream);

  void NoteShownLocation();

  // ---- the copy
  // The only output of a run takes an owned snapshot as its copy.
  void PrepareFontCopy(bool aSoleOutput = false);
  // Hand the copy and an owned source to the deferred-freeing thread.
  void ReleaseFontCopy() noexcept;
  void ReleaseSource() noexcept;
  void ForceNotdef();
  // aIndex: the definition to subset by, -1 for the whole font.
  void PrepareVariableFont(int32_t aIndex, bool aSoleOutput);
  void PrepareStaticSingle();
  void PrepareMaster(TFontMaster& aMaster);
  void PrepareInstance(TVarInstance& aInstance);
  TFontMaster* MasterAt(const QList<double>& aCoordinates);
  void PrepareFont();
  // One round of removing the glyphs this export leaves out; answers whether
  // the glyphs' member flags are still right for the next round. aUnusedKept
  // counts the unused glyphs that stay for a kept table naming glyph ids.
  bool RemoveExcludedGlyphs(bool aMemberFlagsKnown, TExportGlyphTraits& aTraits, int32_t& aUnusedKept);
  void LeaveWithTheUnused(std::vector<TGlyphContainer*> aLeaving, const TExportGlyphTraits& aTraits,
                          const std::function<void(TGlyphContainer&)>& aLeave);
  // Whether the copy's glyphs stand as they were copied, so that the glyph
  // ids of its kept tables still mean the same glyphs.
  bool KeepsGlyphOrder() const;
  void RemoveOverlaps();
  // The outlines as the table builders take them: valid names, no hybrids,
  // one curve kind, no smart components.
  void PrepareOutlines();
  // The steps of PrepareOutlines with anything to do on the glyph, learnt
  // from its own layers alone (the element views of its master layers are
  // made on the way, and its interpolations dropped when no step will).
  enum TOutlineStep : uint8_t {
    osHybrids = 1 << 0,
    osCurves = 1 << 1,
    osOutOfBounds = 1 << 2,
    osSmart = 1 << 3,
    osAll = 0xFF,
  };
  static uint8_t OutlineStepsOf(TGlyphContainer& aGlyph);
  bool IsGlyphExported(const TGlyphContainer& aGlyph) const;

  // ---- the tables
  // What the rows' makers and builders work from (tables/tableexport), over
  // the output's tables and warnings or a side thread's own.
  TTableExport TableExport();
  TTableExport TableExport(TFontTables& aTables, QStringList& aWarnings);
  // The base tables, the outlines and the style flags.
  void PrepareForSave();
  // The tables of the outlines, the metrics and the character map.
  void BuildOutlineTables();
  void BuildGlyphData();
  void BuildMetricsTables();
  // Every table from the prepared copy: the layout tables on a side thread
  // while the outline tables are built.
  void BuildTables();
  struct TLayoutTables;
  void WriteLayoutTables(TLayoutTables& aLayout);
  void AddHintingTables();
  void BuildVariationTables();
  void FinishLayoutTables();
  void AddUnknownTables();
  // A warning for each table of the source that the import did not keep.
  void NameDroppedTables();
  // The glyphs a kept COLR gives colour to, as a sentence for its warning.
  QString ColourLostBy(const QByteArray& aColr) const;
  // False, with a warning, for a kept table whose tag no sfnt may carry.
  bool CheckKeptTag(const TTag& aTag);
  bool IsTrueType() const { return !fOptions.ExportAsCFF; }
  bool IncludesInstructions() const;

  void CheckAbort() const;
  void DoProgress(const QString& aActivity, int32_t aPercent, bool aForced = true);
  void DoProgressStep(int32_t aPercent) { DoProgress(fLastActivity, aPercent, true); }
  void DoProgressRange(int32_t aFrom, int32_t aTo, double aPercent);

  std::unique_ptr<TFontContainer> fOwnedSource;  // a snapshot, or null
  // The snapshot became the copy: a second run has no source.
  bool fSourceTaken = false;
  TFontContainer& fFontContainerOrg;               // *fOwnedSource or the caller's
  std::unique_ptr<TFontContainer> fFontContainer;
  // The copy's glyphs as it was made (stable ids), the order the kept
  // tables' glyph ids were written for.
  std::vector<int64_t> fKeptGlyphOrder;
  std::vector<QString> fKeptColourGlyphNames;  // by the same ids, while the copy keeps a COLR
  TAbstractTTFExportOptions& fOptions;
  std::vector<TVarInstance*> fVarInstances;  // of the source, or of fGeneratedInstances
  // The instances the source's axis values make, for an export of those.
  std::unique_ptr<TVarInstances> fGeneratedInstances;
  TVFVariableFonts fVariableFonts;
  TFontMaster* fMasterDst = nullptr;
  // The location of the layer the font window showed when the exporter was made.
  TVarTuple fSingleTuple;
  bool fSingleTupleKnown = false;
  std::atomic<bool> fAborted{false};
  uint32_t fHintExitCode = 0;
  QString fHintMessage;
  uint32_t fVersion = 0x00010000;
  TFontTables fFontTables;
  TCalculatedProperties fCalculatedProperties;
  QStringList fFeatureTags;
  QString fLastActivity;
  int32_t fNumberOfExports = 1;
  int32_t fCurrentExport = 0;
  QStringList fWarnings;
  QStringList fWrittenFiles;
  IFontHinter* fHinter = nullptr;
};

}  // namespace qm
