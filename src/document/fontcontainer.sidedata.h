#pragma once
// What the document holds and the export writes beyond the records of the
// FONT block, kept in a block of its own ("FEXT") so that every reader of
// the FONT block's format still opens the file and finds it unchanged:
// anchors at contour points, required features, the tables that listed a
// script, the mark attachment classes and mark glyph sets, the glyphs'
// attachment points, components'
// TrueType flags, strokes' miter limits, the style flags a font stated and
// the instance list's placeholder, which names a font whose default
// location has no named instance, the names STAT gives axes apart from
// fvar, what the opened font said that an export would otherwise derive
// (its fixed-pitch flag, CFF Top DICT names and CID keying), and the tags of
// the source's tables the import did not keep.
//
// The block is a version and a run of sub-records, each a four-character
// tag and its byte length, so a reader steps over what it does not know.
// The sub-records name their objects by their places in the document the
// FONT block of the same save restores (glyph order, layer order, list
// order); a place that no longer fits is left as the FONT block gave it.
#include <QString>
#include <QStringList>

#include <cstdint>

#include "foundation/classes.streams.h"

namespace qm {

class TFontContainer;
class TGlyphContainer;

namespace fontsidedata {

constexpr uint32_t cVersion = 1;

// The whole block; writes only the sub-records the document needs.
void SaveToStream(TFontContainer& aFont, TStream& aStream);
// Applies the block to a document its FONT block was just read into. A
// damaged or unfitting sub-record is left out with a line in aWarnings
// naming it and its position; the others still apply.
void LoadFromStream(TFontContainer& aFont, TStream& aStream, QStringList& aWarnings);

// Only the sub-records of the layout (anchors at contour points, required
// features, the tables that listed a script, the mark attachment classes and
// mark glyph sets, GDEF's attachment points), for a feature set kept apart from its font; read back
// by LoadFromStream once that set is in place.
void SaveLayoutToStream(TFontContainer& aFont, TStream& aStream);

// The same data of one glyph (components' flags, miter limits, the contour
// points of its layers' own anchors, its attachment points) closes its glyph record in undo steps
// and copies, where no font block follows: a tag and a byte length after the
// fields the record always had, so every reader of the record steps over it.
// Written only where the glyph needs it.
void SaveGlyphRecord(const TGlyphContainer& aGlyph, TStream& aStream);
// Reads the record at the stream's position if one is there before aEnd.
void LoadGlyphRecord(TGlyphContainer& aGlyph, TStream& aStream, int64_t aEnd);

// While one lives, glyph records on this thread are written without it: the
// project's FONT block keeps its bytes and the font block holds the data.
class TBareGlyphRecords {
 public:
  TBareGlyphRecords();
  ~TBareGlyphRecords();
  TBareGlyphRecords(const TBareGlyphRecords&) = delete;
  TBareGlyphRecords& operator=(const TBareGlyphRecords&) = delete;
};

}  // namespace fontsidedata
}  // namespace qm
