#pragma once
// The glyph editor's windows as the font window opens them: installs the
// factory that makes a glyph dock panel for a font window and wires its
// frame to the font window.
namespace qm {

void InstallGlyphEditWindows();

}  // namespace qm
