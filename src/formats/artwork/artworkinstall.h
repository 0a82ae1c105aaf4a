#pragma once
// Puts the SVG, PDF and EPS readers and the content interpreter into the
// readers' registry; the program does it once at start-up.

namespace qm {

void InstallArtworkReaders();

}  // namespace qm
