#pragma once
// Gives outline's composite layout the font's kerning between base members
// (outline/glyphlayers.composites.h). The hook passes the document's font and
// shaping takes the font as shaping sees it, so the document, which knows
// both, provides it. InstallFontModel installs it.
namespace qm {

void InstallDocumentMemberKerning();

}  // namespace qm
