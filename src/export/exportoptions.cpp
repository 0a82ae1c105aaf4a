/*
 * Turns stored export settings into the option fields an exporter works from. The base constructor
 * takes the legacy exclusions from the application settings; the ini constructor then fills most
 * other fields from the destination's section and the automatic calculations from the shared one.
 * Missing keys and unknown numbers fall back to defaults, so an incomplete project still yields
 * usable options. WriteAutoMetricsOption writes the two shared keys that the ini constructor reads
 * last.
 */
#include "export/exportoptions.h"

#include "document/utils.meminifileex.h"
#include "foundation/applicationsettings.h"

namespace qm {

TAbstractTTFExportOptions::TAbstractTTFExportOptions() {
  ExcludeLegacyFontData = AppSettings().FontExportExcludeLegacy;
  // Copied once at construction; changing ExcludeLegacyFontData later does not carry over to this
  // field.
  ExcludeMacMappings = ExcludeLegacyFontData;
}

TAbstractTTFExportOptions::~TAbstractTTFExportOptions() = default;

QString TAbstractTTFExportOptions::FileExtension() const {
  return ExportAsCFF ? QStringLiteral(".otf") : QStringLiteral(".ttf");
}

// Stored numbers must go through this mapping and not a cast, as they differ from the ordinals. 0,
// negative numbers and anything above 4 give evVariable.
TExportVar TAbstractTTFExportOptions::IniValueToExportVar(int32_t aValue) {
  switch (aValue) {
    case 1: return TExportVar::evAllMasters;
    case 2: return TExportVar::evAllInstances;
    case 3: return TExportVar::evSingleInstance;
    case 4: return TExportVar::evFromAxisValues;
    default: return TExportVar::evVariable;
  }
}

// The mask 0x5 is bits 0 and 2: flags 0x4 count as exported, flags 0x2 do not.
bool TAbstractTTFExportOptions::GlyphFlagsExported(uint16_t aFlags) { return (aFlags & 0x5) != 0; }

namespace {

// A stored ordinal outside the enumeration keeps the default: the value is
// cast into a byte-sized enum only when it names one of its members.
template <class E>
E OrdinalOr(int32_t aValue, E aLast, E aDefault) {
  // With aLast at ordinal 2, a stored 2 is accepted while 3 and -1 give aDefault. This holds only
  // for enumerations that start at 0 without gaps, with aLast as the highest member.
  if (aValue < 0 || aValue > int32_t(aLast)) return aDefault;
  return E(aValue);
}

}  // namespace

TIniFileTTFExportOptions::TIniFileTTFExportOptions(const TMemIniFile& aSettings, const QString& aSection) {
  const QString& s = aSection;
  ExportVar =
      IniValueToExportVar(aSettings.ReadInteger(s, exportsettings::Instances(), exportsettings::kInstancesVariable));
  ExportAsCFF = aSettings.ReadInteger(s, exportsettings::OutlineFormat(), exportsettings::kOutlineTrueType) ==
                exportsettings::kOutlineCFF;
  // Two fallbacks are at work here: kComponentsDefault stands in for a missing or unreadable key,
  // comDecomposeScaled for a number outside the enumeration.
  ComponentAction =
      OrdinalOr(aSettings.ReadInteger(s, exportsettings::Components(), exportsettings::kComponentsDefault),
                TComponentAction::comDecomposeAll, TComponentAction::comDecomposeScaled);
  ContourAction = OrdinalOr(aSettings.ReadInteger(s, exportsettings::Contours(), int32_t(TContourAction::conNoChange)),
                            TContourAction::conRemoveOverlap, TContourAction::conNoChange);
  // Mapped constant by constant, so the stored numbers need not match the ordinals of
  // TColorFormat. An unknown number means no colour tables.
  switch (aSettings.ReadInteger(s, exportsettings::Color(), exportsettings::kColorNone)) {
    case exportsettings::kColorCOLR:
      ColorFormat = TColorFormat::cfCOLR;
      break;
    case exportsettings::kColorSVG:
      ColorFormat = TColorFormat::cfSVG;
      break;
    case exportsettings::kColorSVGCPAL:
      ColorFormat = TColorFormat::cfSVGCPAL;
      break;
    case exportsettings::kColorBoth:
      ColorFormat = TColorFormat::cfBoth;
      break;
    default: ColorFormat = TColorFormat::cfNone; break;
  }
  IncludeGlyphNames = OrdinalOr(aSettings.ReadInteger(s, exportsettings::GlyphNames(), exportsettings::kGlyphNamesNone),
                                TGlyphNameStyle::gnsProduction, TGlyphNameStyle::gnsNone);
  // A missing key reads as kHintingNone and so writes no hinting, but a number none of the cases
  // knows ends in tsvDefault, which keeps the font's own instructions.
  switch (aSettings.ReadInteger(s, exportsettings::Hinting(), exportsettings::kHintingNone)) {
    case exportsettings::kHintingNone:
      IncludeHinting = TTTFETriStateValue::tsvNever;
      break;
    case exportsettings::kHintingAutohint:
      IncludeHinting = TTTFETriStateValue::tsvAlways;
      break;
    case exportsettings::kHintingHVF:
      IncludeHinting = TTTFETriStateValue::tsvHVF;
      break;
    default: IncludeHinting = TTTFETriStateValue::tsvDefault; break;
  }
  OpenContours =
      OrdinalOr(aSettings.ReadInteger(s, exportsettings::OpenContours(), exportsettings::kOpenContoursDefault),
                TOpenContours::ocDoubleStroke, TOpenContours::ocExclude);
  Folder = aSettings.ReadString(s, exportsettings::Folder(), QString());
  // When this stays empty, the export thread writes to Folder instead.
  FileName = aSettings.ReadString(s, exportsettings::FileName(), QString());
  ExistingFiles = OrdinalOr(
      aSettings.ReadInteger(s, exportsettings::ExistingFiles(), int32_t(TExistingFileAction::efaRenameExisting)),
      TExistingFileAction::efaForceUnique, TExistingFileAction::efaRenameExisting);
  WOFFVersions = aSettings.ReadInteger(s, exportsettings::WOFFVersions(), exportsettings::kWOFFBoth);

  // These keys are shared by desktop and web exports, so aSection plays no part. Without them the
  // first four calculations are on, while metrics are off and have to be asked for.
  const QString shared = exportsettings::SharedSection();
  if (aSettings.ReadBool(shared, exportsettings::AutoModified(), true)) AutoCalcs.Include(TExportAutoCalc::eacModified);
  if (aSettings.ReadBool(shared, exportsettings::AutoCharRanges(), true))
    AutoCalcs.Include(TExportAutoCalc::eacCharRanges);
  if (aSettings.ReadBool(shared, exportsettings::AutoExtendedNames(), true))
    AutoCalcs.Include(TExportAutoCalc::eacExtendedNames);
  if (aSettings.ReadBool(shared, exportsettings::AutoFamilyNames(), true))
    AutoCalcs.Include(TExportAutoCalc::eacFamilyNames);
  if (aSettings.ReadBool(shared, exportsettings::AutoMetrics(), false)) AutoCalcs.Include(TExportAutoCalc::eacMetrics);
  // Read even when eacMetrics is off; the set matters only together with that calculation.
  KeptAdditionalMetrics =
      AdditionalMetricsFromText(aSettings.ReadString(shared, exportsettings::AutoMetricsKept(), QString()));
}

void WriteAutoMetricsOption(TMemIniFile& aSettings, bool aUpdate, TAdditionalMetrics aKeep) {
  const QString shared = exportsettings::SharedSection();
  // Deleted first, so a list from an earlier call cannot outlive it: a call with a kept set
  // followed by one without leaves no list behind, and the constructor then reads an empty text.
  aSettings.DeleteKey(shared, exportsettings::AutoMetricsKept());
  if (aUpdate && !aKeep.IsEmpty())
    aSettings.WriteString(shared, exportsettings::AutoMetricsKept(), AdditionalMetricsText(aKeep));
  // Written last, when the kept list already matches the new flag.
  aSettings.WriteBool(shared, exportsettings::AutoMetrics(), aUpdate);
}

}  // namespace qm
