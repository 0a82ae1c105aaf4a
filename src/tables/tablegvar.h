#pragma once
// The 'gvar' table: the glyph variation data, read into each glyph's tuple
// variation headers (which the variation import turns into masters and
// layers) and written from the export copy's glyph layer interpolators.
#include <QStringList>

#include <cstdint>

#include "fontdata/tablebase.h"
#include "foundation/classes.streams.h"

namespace qm {

class TFontContainer;
class TGlyphVariations;

class TTableGvar : public TStreamTable {
 public:
  explicit TTableGvar(const TTag& aTableTag = "gvar");

  // Needs the axes of 'fvar' and the document's glyphs; a glyph's data must
  // stay inside its own range, else its variations are left out with a
  // warning.
  static void Read(TStream& aStream, TFontContainer& aFont, TGlyphVariations& aInto);
  // The glyphs' deltas worked out on the worker threads, the shared tuples
  // numbered in glyph order. A glyph whose masters the deltas cannot join is
  // written without variations, and aWarnings, when given, names it with the
  // masters that differ and how.
  static void Write(TFontContainer& aFont, TStream& aStream) { Write(aFont, aStream, nullptr); }
  static void Write(TFontContainer& aFont, TStream& aStream, QStringList* aWarnings);
};

}  // namespace qm
