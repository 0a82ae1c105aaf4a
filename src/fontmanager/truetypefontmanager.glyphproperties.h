#pragma once
// "Export Glyph Properties": the options dialog (a request of the UI
// service), then the table of the glyphs in the chosen scope, in glyph
// order, with the Unicode block and script of each code point, to the
// clipboard or a file.
#include <QString>

namespace qm {

class TTrueTypeFontManager;
struct TExportOptions;

class TGlyphPropertiesCommands {
 public:
  explicit TGlyphPropertiesCommands(TTrueTypeFontManager& aManager) : fManager(aManager) {}

  // False when the dialog was cancelled or there is none.
  bool ExportGlyphProperties();
  // The export with these options; the text it delivered.
  QString ExportGlyphProperties(const TExportOptions& aOptions);

 private:
  TTrueTypeFontManager& fManager;
};

}  // namespace qm
