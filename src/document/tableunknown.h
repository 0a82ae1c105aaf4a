#pragma once
// Tables of tags the program does not model, kept as bytes for the next export.
#include "document/tablestream.h"

namespace qm {

// Whether an sfnt may carry a table of this tag: each of the four
// characters, padded with blanks, from space to tilde (0x20..0x7E).
bool IsValidTableTag(const TTag& aTag);

// Whether a kept table of this tag names glyphs by their index or holds a
// record per glyph: its bytes stand only while the glyph order does.
bool NamesGlyphsByIndex(const TTag& aTag);

class TTableUnknown : public TTableStream {
 public:
  using TTableStream::TTableStream;
};

class TUnknownTables : public TTableStreamList<TTableUnknown> {
 public:
  // The first table with exactly this tag (length included), or nullptr.
  TTableUnknown* TableByTag(const TTag& aTag) const;
  // Removes every table with the tag.
  void RemoveTable(const TTag& aTag);
  // The first table that names glyphs by their index, or nullptr.
  TTableUnknown* FirstNamingGlyphs() const;
};

}  // namespace qm
