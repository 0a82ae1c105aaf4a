#pragma once
// Options of the font export, and the project's export settings as they are
// stored.
#include <QString>
#include <cstdint>

namespace qm {

enum class TOpenContours : uint8_t { ocClose, ocExclude, ocSingleStroke, ocDoubleStroke };
enum class TColorFormat : uint8_t { cfNone, cfBoth, cfCOLR, cfSVGCPAL, cfSVG };
enum class TGlyphExportOption : uint8_t {
  eoAll, eoNone, eoDesktop, eoWeb, eoReserved4, eoReserved5, eoReserved6, eoReserved7, eoReserved8
};
enum class TExportAutoCalc : uint8_t { eacModified, eacCharRanges, eacFamilyNames, eacExtendedNames, eacMetrics };
enum class TFontDestination : uint8_t { fdDesktop, fdWeb };
enum class TExportVar : uint8_t { evVariable, evAllMasters, evAllInstances, evFromAxisValues, evSingleInstance };
enum class TExistingFileAction : uint8_t { efaRenameExisting, efaOverwrite, efaSkip, efaForceUnique };
enum class TComponentAction : uint8_t {
  comNoChange, comDecomposeOverlapping, comDecomposeScaled, comDecomposeOverScal, comDecomposeAll
};
enum class TContourAction : uint8_t { conNoChange, conRemoveOverlap };

// Between the item index of the export dialog's instance list and TExportVar
// (the list shows the last two in the other order): 1 and 2 stay, 3 and 4
// swap, anything else is 0. Its own inverse.
constexpr int FontOptionToIndex(int aValue) {
  switch (aValue) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 4;
    case 4: return 3;
    default: return 0;
  }
}

// The project's export settings as stored (an ini text in the project file):
// one section per destination and one shared by both, their keys, and the
// integers they hold. Saved projects depend on every spelling and value, so
// every reader and writer uses these names.
namespace exportsettings {

inline QString DesktopSection() { return QStringLiteral("options.ttf"); }
inline QString WebSection() { return QStringLiteral("options.woff"); }
inline QString SharedSection() { return QStringLiteral("options"); }

// A destination's keys.
inline QString Instances() { return QStringLiteral("instances"); }  // FontOptionToIndex of the list
inline QString OutlineFormat() { return QStringLiteral("outlinefmt"); }
inline QString Components() { return QStringLiteral("components"); }  // a TComponentAction
inline QString Contours() { return QStringLiteral("contours"); }      // a TContourAction
inline QString Color() { return QStringLiteral("color"); }
inline QString GlyphNames() { return QStringLiteral("psnames"); }  // a TGlyphNameStyle
inline QString Hinting() { return QStringLiteral("hinting"); }
inline QString OpenContours() { return QStringLiteral("opencontours"); }  // a TOpenContours
inline QString Folder() { return QStringLiteral("path"); }
inline QString FileName() { return QStringLiteral("filename"); }
inline QString ExistingFiles() { return QStringLiteral("files"); }  // a TExistingFileAction
inline QString WOFFVersions() { return QStringLiteral("versions"); }
inline QString Kerning() { return QStringLiteral("kerning"); }

// The shared section's keys, each a bool.
inline QString AutoModified() { return QStringLiteral("automodified"); }
inline QString AutoCharRanges() { return QStringLiteral("autocharranges"); }
inline QString AutoExtendedNames() { return QStringLiteral("autocalcnaming"); }
inline QString AutoFamilyNames() { return QStringLiteral("autocalcnaming2"); }
inline QString AutoMetrics() { return QStringLiteral("autometrics"); }
// Beside "autometrics" when an import ticked it: the MVAR tags of the values
// its source stated, which that update leaves as they are. A tick of the
// user's drops it, so the update works out every value again.
inline QString AutoMetricsKept() { return QStringLiteral("autometricskept"); }

// "outlinefmt"
constexpr int32_t kOutlineTrueType = 0;
constexpr int32_t kOutlineCFF = 1;
// "color"
constexpr int32_t kColorNone = 0;
constexpr int32_t kColorCOLR = 1;
constexpr int32_t kColorSVG = 2;
constexpr int32_t kColorSVGCPAL = 3;
constexpr int32_t kColorBoth = 4;
// "hinting": none, autohinted, the font's own kept, none and no autohinting
constexpr int32_t kHintingNone = 0;
constexpr int32_t kHintingAutohint = 1;
constexpr int32_t kHintingKeep = 2;
constexpr int32_t kHintingHVF = 3;
// "psnames": no names, release names, production names
constexpr int32_t kGlyphNamesNone = 0;
constexpr int32_t kGlyphNamesRelease = 1;
// "instances": the variable font (the other values: FontOptionToIndex)
constexpr int32_t kInstancesVariable = 0;
// "kerning": the font had a legacy kern table
constexpr int32_t kKerningLegacy = 1;
// "versions": both, WOFF only, WOFF2 only
constexpr int32_t kWOFFBoth = 0;
// What a key without a stored value reads as.
constexpr int32_t kComponentsDefault = int32_t(TComponentAction::comDecomposeScaled);
constexpr int32_t kOpenContoursDefault = int32_t(TOpenContours::ocExclude);

}  // namespace exportsettings

}  // namespace qm
