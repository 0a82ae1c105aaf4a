#pragma once
// Options of the font export.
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

}  // namespace qm
