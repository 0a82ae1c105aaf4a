#pragma once
// What assistive tools read of the glyph grid: one list item per cell whose
// text is the glyph's name and code points.
namespace qm {

// Installs the grid's accessible interfaces once for the process.
void InstallGlyphListViewAccessibility();

}  // namespace qm
