#include "export/exportoptions.h"

#include "document/utils.meminifileex.h"
#include "foundation/applicationsettings.h"

namespace qm {

TAbstractTTFExportOptions::TAbstractTTFExportOptions() {
  ExcludeLegacyFontData = AppSettings().FontExportExcludeLegacy;
  ExcludeMacMappings = ExcludeLegacyFontData;
}

TAbstractTTFExportOptions::~TAbstractTTFExportOptions() = default;

QString TAbstractTTFExportOptions::FileExtension() const {
  return ExportAsCFF ? QStringLiteral(".otf") : QStringLiteral(".ttf");
}

TExportVar TAbstractTTFExportOptions::IniValueToExportVar(int32_t aValue) {
  switch (aValue) {
    case 1: return TExportVar::evAllMasters;
    case 2: return TExportVar::evAllInstances;
    case 3: return TExportVar::evSingleInstance;
    case 4: return TExportVar::evFromAxisValues;
    default: return TExportVar::evVariable;
  }
}

bool TAbstractTTFExportOptions::GlyphFlagsExported(uint16_t aFlags) { return (aFlags & 0x5) != 0; }

namespace {

// A stored ordinal outside the enumeration keeps the default: the value is
// cast into a byte-sized enum only when it names one of its members.
template <class E>
E OrdinalOr(int32_t aValue, E aLast, E aDefault) {
  if (aValue < 0 || aValue > int32_t(aLast)) return aDefault;
  return E(aValue);
}

}  // namespace

TIniFileTTFExportOptions::TIniFileTTFExportOptions(const TMemIniFile& aSettings, const QString& aSection) {
  const QString& s = aSection;
  ExportVar = IniValueToExportVar(aSettings.ReadInteger(s, QStringLiteral("instances"), 0));
  ExportAsCFF = aSettings.ReadInteger(s, QStringLiteral("outlinefmt"), 0) == 1;
  ComponentAction = OrdinalOr(aSettings.ReadInteger(s, QStringLiteral("components"), 2),
                              TComponentAction::comDecomposeAll, TComponentAction::comDecomposeScaled);
  ContourAction = OrdinalOr(aSettings.ReadInteger(s, QStringLiteral("contours"), 0), TContourAction::conRemoveOverlap,
                            TContourAction::conNoChange);
  switch (aSettings.ReadInteger(s, QStringLiteral("color"), 0)) {
    case 1: ColorFormat = TColorFormat::cfCOLR; break;
    case 2: ColorFormat = TColorFormat::cfSVG; break;
    case 3: ColorFormat = TColorFormat::cfSVGCPAL; break;
    case 4: ColorFormat = TColorFormat::cfBoth; break;
    default: ColorFormat = TColorFormat::cfNone; break;
  }
  IncludeGlyphNames = OrdinalOr(aSettings.ReadInteger(s, QStringLiteral("psnames"), 0), TGlyphNameStyle::gnsProduction,
                                TGlyphNameStyle::gnsNone);
  switch (aSettings.ReadInteger(s, QStringLiteral("hinting"), 0)) {
    case 0: IncludeHinting = TTTFETriStateValue::tsvNever; break;
    case 1: IncludeHinting = TTTFETriStateValue::tsvAlways; break;
    case 3: IncludeHinting = TTTFETriStateValue::tsvHVF; break;
    default: IncludeHinting = TTTFETriStateValue::tsvDefault; break;
  }
  OpenContours = OrdinalOr(aSettings.ReadInteger(s, QStringLiteral("opencontours"), 1), TOpenContours::ocDoubleStroke,
                           TOpenContours::ocExclude);
  Folder = aSettings.ReadString(s, QStringLiteral("path"), QString());
  FileName = aSettings.ReadString(s, QStringLiteral("filename"), QString());
  ExistingFiles = OrdinalOr(aSettings.ReadInteger(s, QStringLiteral("files"), 0), TExistingFileAction::efaForceUnique,
                            TExistingFileAction::efaRenameExisting);
  WOFFVersions = aSettings.ReadInteger(s, QStringLiteral("versions"), 0);

  const QString shared = QStringLiteral("options");
  if (aSettings.ReadBool(shared, QStringLiteral("automodified"), true)) AutoCalcs.Include(TExportAutoCalc::eacModified);
  if (aSettings.ReadBool(shared, QStringLiteral("autocharranges"), true))
    AutoCalcs.Include(TExportAutoCalc::eacCharRanges);
  if (aSettings.ReadBool(shared, QStringLiteral("autocalcnaming"), true))
    AutoCalcs.Include(TExportAutoCalc::eacExtendedNames);
  if (aSettings.ReadBool(shared, QStringLiteral("autocalcnaming2"), true))
    AutoCalcs.Include(TExportAutoCalc::eacFamilyNames);
  if (aSettings.ReadBool(shared, QStringLiteral("autometrics"), false)) AutoCalcs.Include(TExportAutoCalc::eacMetrics);
}

}  // namespace qm
