#pragma once
// The selected glyphs' editable properties combined into one record (a
// common value or "mixed" each), and "Export Glyph Properties": the options
// dialog (a request of the UI service), then the table of the glyphs in the
// chosen scope, in glyph order, with the Unicode block and script of each
// code point, to the clipboard or a file.
#include <QString>

#include "fontdata/combinedproperties.h"

namespace qm {

class TTrueTypeFontManager;
struct TExportOptions;

class TGlyphPropertiesCommands {
 public:
  explicit TGlyphPropertiesCommands(TTrueTypeFontManager& aManager) : fManager(aManager) {}

  // Over the selection in its order: each glyph's class, component count,
  // tag and note, and the metrics of its layer at the selected layer
  // instance (the auxiliary layer for its glyph; an interpolated one between
  // masters; every master layer when edits go across layers).
  TCombinedGlyphProperties CalcCombinedGlyphProperties() const;

  // False when the dialog was cancelled or there is none.
  bool ExportGlyphProperties();
  // The export with these options; the text it delivered.
  QString ExportGlyphProperties(const TExportOptions& aOptions);

 private:
  TTrueTypeFontManager& fManager;
};

}  // namespace qm
