#pragma once
// The font's zones and stems as the document owns them: the alignment zones
// and stems of this folder behind the document's IZonesAndStems.
// InstallFontModel installs their factory.
namespace qm {

void InstallFontZonesAndStems();

}  // namespace qm
