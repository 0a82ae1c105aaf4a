#pragma once
// The user interface's process-wide hooks, with the font model's first
// (InstallFontModel): the glyph windows the font window opens through the
// panels' factory. The program, and every test or benchmark of the user
// interface, calls it once at start, before a window opens; calling it again
// changes nothing. ARCHITECTURE.md lists what it installs.
namespace qm {

void InstallUserInterface();

}  // namespace qm
