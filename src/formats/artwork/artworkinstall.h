#pragma once
// Puts the SVG and EPS readers and the content interpreter into the readers'
// registry; the program does it once at start-up. The PDF reader is the
// user interface's to install (formats/artwork/pdf/pdfinstall.h): only a
// program that reads PDF artwork links qpdf.

namespace qm {

void InstallArtworkReaders();

}  // namespace qm
