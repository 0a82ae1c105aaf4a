#pragma once
// What a font export writes: outline format, variable or static outputs,
// glyph names, hinting, components, overlaps, open contours, colour tables,
// automatic values, the target and what to do with existing files. The plain
// options carry defaults only; the ini options read a project's export
// settings, one section per destination plus the shared "options" section.
#include <QString>

#include <cstdint>

#include "document/additionalmetrics.h"
#include "fontdata/fontdata.enumset.h"
#include "foundation/fontoptions.h"

namespace qm {

class TMemIniFile;

enum class TGlyphNameStyle : uint8_t { gnsNone, gnsRelease, gnsProduction };
QM_ENUM_LAST(TGlyphNameStyle, gnsProduction)
// tsvDefault keeps the font's own instructions, tsvAlways autohints after
// writing, tsvNever writes no hinting, tsvHVF keeps no instructions and does
// not autohint.
enum class TTTFETriStateValue : uint8_t { tsvDefault, tsvAlways, tsvNever, tsvHVF };
QM_ENUM_LAST(TTTFETriStateValue, tsvHVF)
using TTTFEIncludeHinting = TTTFETriStateValue;
QM_ENUM_LAST(TExportAutoCalc, eacMetrics)
using TExportAutoCalcs = TEnumSet<TExportAutoCalc>;

class TAbstractTTFExportOptions {
 public:
  TAbstractTTFExportOptions();
  virtual ~TAbstractTTFExportOptions();

  TGlyphNameStyle IncludeGlyphNames = TGlyphNameStyle::gnsNone;
  bool ExportAsCFF = false;
  TComponentAction ComponentAction = TComponentAction::comNoChange;
  TContourAction ContourAction = TContourAction::conNoChange;
  TTTFEIncludeHinting IncludeHinting = TTTFETriStateValue::tsvDefault;
  TColorFormat ColorFormat = TColorFormat::cfNone;
  QString Folder;
  QString FileName;
  QString FontFamily;
  TExportAutoCalcs AutoCalcs;
  // The additional metrics eacMetrics leaves as they are.
  TAdditionalMetrics KeptAdditionalMetrics;
  TGlyphExportOption ExportOption = TGlyphExportOption::eoAll;
  TOpenContours OpenContours = TOpenContours::ocExclude;
  bool ExcludeLegacyFontData = false;
  bool ExcludeMacMappings = false;
  bool ExcludeDSIG = false;
  TFontDestination FontDestination = TFontDestination::fdDesktop;
  TExportVar ExportVar = TExportVar::evVariable;
  TExistingFileAction ExistingFiles = TExistingFileAction::efaRenameExisting;
  int32_t WOFFVersions = 0;  // 0 both, 1 WOFF only, 2 WOFF2 only

  // ".otf" for PostScript outlines (CFF and CFF2 alike), else ".ttf".
  QString FileExtension() const;
  QString GetFileExtension() const { return FileExtension(); }

  // The stored "instances" value: 3 and 4 are swapped against the ordinals.
  static TExportVar IniValueToExportVar(int32_t aValue);
  // Bit 0 (all) or bit 2 (desktop) of a glyph's 16-bit export flags.
  static bool GlyphFlagsExported(uint16_t aFlags);
};

class TCustomTTFExportOptions : public TAbstractTTFExportOptions {};

class TIniFileTTFExportOptions : public TAbstractTTFExportOptions {
 public:
  // aSection: "options.ttf" (desktop) or "options.woff" (web).
  TIniFileTTFExportOptions(const TMemIniFile& aSettings, const QString& aSection);
};

// Ticks or clears "Update additional metrics on export" in a project's export
// settings. aKeep: the values the update leaves as they are, which an import
// gives for those its source stated; a user's tick or untick gives none.
void WriteAutoMetricsOption(TMemIniFile& aSettings, bool aUpdate, TAdditionalMetrics aKeep = {});

}  // namespace qm
