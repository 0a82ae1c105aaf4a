#pragma once
// The byte forms of a glyph outline: the TrueType glyph record and the WOFF2
// composite stream, the universal record (clipboard, undo), the precise
// record of project files with its older versions, the version-13 project
// record and the instruction block kept apart from the outline.
//
// The routines work on what an outline holds: its element list and its
// instruction bytes. The outline object calls them; the boxes a record
// carries are handed back for it to store.
#include <QString>

#include <cstdint>

#include "fontdata/fontdata.geometry.h"
#include "foundation/classes.streams.h"

namespace qm {

class TOutlineBase;
class TOutlineElements;
class TCompositeMember;

namespace outlineencoding {

enum class TGlyphRecordKind : uint8_t { gtEmpty, gtSimple, gtComposite, gtHybrid };

// Empty without elements, hybrid with both paths and components; from the
// list's views, which the writing reads anyway.
TGlyphRecordKind GlyphRecordKind(const TOutlineElements& aElements);

// The box of every point of the list's paths (off-curve points included);
// an empty rectangle without points.
TDoubleRect PointBoxOfPaths(const TOutlineElements& aElements);

// Appends the glyph record at the stream position: nothing for an empty
// outline, FontException for one with both paths and components, and for a
// component whose offset a 16-bit argument cannot hold. aPointBox gives the
// header's box (floored and ceiled, clamped to 16 bits).
void SaveGlyphRecord(const TOutlineElements& aElements, const TMemoryStream& aInstructions, const TDoubleRect& aPointBox,
                     TStream& aStream, bool aHasOverlap, bool aIncludeHinting);
// As above; without aPointBox the header's box is the one
// TOutlineElements::CalcPointBounding gives, which for a simple record is
// taken from its points while they are written.
void SaveGlyphRecord(const TOutlineElements& aElements, const TMemoryStream& aInstructions, const TDoubleRect* aPointBox,
                     TStream& aStream, bool aHasOverlap, bool aIncludeHinting);

// The component records of a composite outline as the WOFF2 composite
// stream keeps them: no header, no instructions; the last record says
// whether the outline has instructions.
void SaveWoffCompositeRecords(const TOutlineElements& aElements, const TMemoryStream& aInstructions, TStream& aStream);

// Replaces elements and instructions by the glyph record at StartPos, which
// must end at or before EndPos (a record running past it leaves neither
// elements nor instructions, with a warning). aPointBox receives the record's
// box. Components keep their glyph index in GlyphIndexOrg; the caller
// connects them. A record shorter than its counts raises EReadError.
void LoadGlyphRecord(TOutlineElements& aElements, TMemoryStream& aInstructions, TDoubleRect& aPointBox,
                     TStream& aStream, int aGlyphId, int64_t StartPos, int64_t EndPos);

// Where a component record's fields come from: the glyph record's stream or
// the composite stream of a transformed 'glyf' table.
class IComponentFieldReader {
 public:
  virtual ~IComponentFieldReader() = default;
  virtual uint8_t U8() = 0;
  virtual uint16_t U16() = 0;
};

// The rest of one component record after its flags and glyph index (kept in
// GlyphIndexOrg): the arguments, the scale, and what the flags say of
// rounding, metrics, overlap and offsets. With aWarnings, point-matching
// arguments and a rare two-by-two scale are reported as warnings.
void ReadComponentRecord(IComponentFieldReader& aReader, uint16_t aFlags, uint16_t aGlyphIndex,
                         TCompositeMember& aMember, bool aWarnings);

// The element list's universal form, then the instructions as a sized block.
void SaveUniversalRecord(const TOutlineElements& aElements, const TMemoryStream& aInstructions, TStream& aStream);
// Scales the elements about the origin unless aScale is 1 within 1e-4.
void LoadUniversalRecord(TOutlineElements& aElements, TMemoryStream& aInstructions, TStream& aStream, double aScale);

// What the older precise records store besides the elements.
struct TRecordBoxes {
  bool HasBoxes = false;  // the record carried the four boxes
  bool HasPointBox = false;
  TDoubleRect PointBox;
  TDoubleRect InkBox;
  TDoubleRect OnCurveBox;
  TDoubleRect SlantedBox;
  uint8_t HasOverlap = 0;  // ordinal of the outline's overlap state
  bool BoxesOutdated = true;
};

// The element list's project form, then the instructions as a sized block.
void SavePreciseRecord(const TOutlineElements& aElements, const TMemoryStream& aInstructions, TStream& aStream);
// aVersion is the enclosing layer record's version. Old composite records
// leave their components unconnected (GlyphIndexOrg); the caller connects them.
void LoadPreciseRecord(TOutlineElements& aElements, TMemoryStream& aInstructions, TStream& aStream,
                       uint32_t aVersion, TRecordBoxes& aBoxes);

// The outline of version-13 project data.
void LoadProjectRecord(TOutlineElements& aElements, TMemoryStream& aInstructions, TStream& aStream,
                       uint32_t aVersion, TRecordBoxes& aBoxes);

// The instruction bytes as a sized block.
void SaveHintingRecord(const TMemoryStream& aInstructions, TStream& aStream);
void LoadHintingRecord(TMemoryStream& aInstructions, TStream& aStream);

// The outline as one SVG path element: simple contours as cubic curves
// (tolerance 1).
QString ToSvgPath(TOutlineBase& aOutline, bool aSingleLine, const QString& aFill);

}  // namespace outlineencoding
}  // namespace qm
