#pragma once
// The document's reading of glyph names (ligature parts, suffixes, bases) as
// the layers and anchors ask for it through outline's IGlyphNaming.
// InstallFontModel installs it.
namespace qm {

void InstallDocumentGlyphNaming();

}  // namespace qm
