#pragma once
// The glyph order as one undo step "Sort Glyphs": by a sort kind, or by an
// order file (lines of glyph names, or a UFO lib.plist). The item holds, in
// the order after the change, each glyph's index before it (Int32 each,
// little-endian); replaying it puts every glyph back and writes the inverse.
// A sort whose file cannot be read records no step.
#include <QString>

#include "fontdata/fontdata.types.h"

namespace qm {

class TMemoryStream;
class TTrueTypeFontManager;

class TGlyphSortCommands {
 public:
  explicit TGlyphSortCommands(TTrueTypeFontManager& aManager) : fManager(aManager) {}

  // False when the glyphs were in that order already: no step is taken.
  bool SortGlyphs(TGlyphSortBy aSorting);
  // Inside a group the caller opened.
  void SortGlyphsStep(TGlyphSortBy aSortBy);
  void SortGlyphsFromFile();
  // Names on lines (trimmed; the last line of a name wins) lead in file
  // order, the other glyphs follow in their order; ".plist" (exactly) reads
  // a UFO glyph order. A file that cannot be read raises, recording nothing.
  void PerformSortGlyphsFromFile(const QString& aFilename);
  static void RestoreGlyphOrder(TTrueTypeFontManager& aManager, TMemoryStream& aStream);

 private:
  TTrueTypeFontManager& fManager;
};

}  // namespace qm
