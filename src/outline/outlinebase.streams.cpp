// The outline's byte forms: thin members over the encoding routines, which
// add what the outline keeps beside its elements (boxes, change signal).
#include "outline/outlinebase.h"
#include "outline/outlineencodings.h"

namespace qm {

// Reads and writes an outline as a TrueType glyph record, WOFF composite, universal, precise,
// project and hinting records, and as an SVG path. The record savers pass on ReadList() and
// Instructions(), so a shared list stays shared and no instruction stream is made. Loaders of
// whole outlines run Clear() first, fill Elements() and InstructionStream(), and then let the
// stream go if it stayed empty. They differ in how the boxes settle: the universal loader calls
// Changed(), the precise and project loaders store the record's boxes here, and the glyph record
// loader takes just the point box.
void TOutlineBase::StoreRecordBoxes(const outlineencoding::TRecordBoxes& aBoxes) {
  KeepFlattened();
  if (aBoxes.HasPointBox) fBoundingBoxPoint = aBoxes.PointBox;
  if (aBoxes.HasBoxes) {
    fBoundingBoxInk = aBoxes.InkBox;
    fBoundingBoxOn = aBoxes.OnCurveBox;
    fBoundingBoxRevSlanted = aBoxes.SlantedBox;
    // The byte comes from the record, so a value above hoNo is read as unknown and not cast to the
    // enumeration.
    fHasOverlap2 = aBoxes.HasOverlap <= static_cast<uint8_t>(THasOverlap::hoNo) ? static_cast<THasOverlap>(aBoxes.HasOverlap)
                                                                                 : THasOverlap::hoUnknown;
    fBoundingBoxesOutdated = aBoxes.BoxesOutdated;
    // The record's boxes are the plain ones, so the flattened flavour has to be computed again.
    fBoundingBoxesFlattenedOutdated = true;
  }
}

void TOutlineBase::SaveToStreamTTF(TStream& aStream, bool aHasOverlap, bool aIncludeHinting, bool /*aInternal*/) {
  // A free outline never recomputes its boxes: its header box comes from
  // the points themselves. An outline that would compute PointBoundingBox's
  // value leaves it to the record, which takes it from the points it writes.
  if (!fParent && fBoundingBoxesOutdated) {
    const TDoubleRect box = outlineencoding::PointBoxOfPaths(ReadList());
    outlineencoding::SaveGlyphRecord(ReadList(), Instructions(), box, aStream, aHasOverlap, aIncludeHinting);
  } else if (!fBoundingBoxesOutdated || !MayUpdateBoxes()) {
    // The stored box is used when it is current, or when this outline may not recompute it now.
    outlineencoding::SaveGlyphRecord(ReadList(), Instructions(), fBoundingBoxPoint, aStream, aHasOverlap,
                                     aIncludeHinting);
  } else {
    outlineencoding::SaveGlyphRecord(ReadList(), Instructions(), nullptr, aStream, aHasOverlap, aIncludeHinting);
  }
}

void TOutlineBase::SaveToStreamWoffComposite(TStream& aStream) {
  outlineencoding::SaveWoffCompositeRecords(ReadList(), Instructions(), aStream);
}

void TOutlineBase::LoadFromGlyfStream(TStream& aStream, int aGlyphId, int64_t StartPos, int64_t EndPos) {
  Clear();
  TDoubleRect box{};
  outlineencoding::LoadGlyphRecord(Elements(), InstructionStream(), box, aStream, aGlyphId, StartPos, EndPos);
  DropEmptyInstructions();
  // Must come before the point box is overwritten, because flattened boxes that still count as
  // current may be standing on the plain ones.
  KeepFlattened();
  fBoundingBoxPoint = box;
}

void TOutlineBase::SaveToUniversalStream(TStream& aStream) const {
  outlineencoding::SaveUniversalRecord(ReadList(), Instructions(), aStream);
}

void TOutlineBase::LoadFromUniversalStream(TStream& aStream, double aScale) {
  Clear();
  outlineencoding::LoadUniversalRecord(Elements(), InstructionStream(), aStream, aScale);
  DropEmptyInstructions();
  // No boxes were read here, so both flavours are left to be recomputed.
  Changed();
}

void TOutlineBase::PreciseSaveToStreamEx(TStream& aStream) const {
  outlineencoding::SavePreciseRecord(ReadList(), Instructions(), aStream);
}

void TOutlineBase::PreciseLoadFromStreamEx(TStream& aStream, int aVersion) {
  Clear();
  outlineencoding::TRecordBoxes boxes;
  outlineencoding::LoadPreciseRecord(Elements(), InstructionStream(), aStream, static_cast<uint32_t>(aVersion), boxes);
  DropEmptyInstructions();
  StoreRecordBoxes(boxes);
  // Old composite records name their glyphs by index only.
  if (aVersion <= 8 && Elements().OutlineComponents().Count() > 0) Elements().InitCompositeConnections();
}

void TOutlineBase::LoadFromProjectStream(TStream& aStream, uint32_t aVersion) {
  Clear();
  outlineencoding::TRecordBoxes boxes;
  outlineencoding::LoadProjectRecord(Elements(), InstructionStream(), aStream, aVersion, boxes);
  DropEmptyInstructions();
  StoreRecordBoxes(boxes);
}

void TOutlineBase::SaveHintingDataToStream(TStream& aStream) const {
  outlineencoding::SaveHintingRecord(Instructions(), aStream);
}

void TOutlineBase::LoadHintingDataFromStream(TStream& aStream) {
  outlineencoding::LoadHintingRecord(InstructionStream(), aStream);
  DropEmptyInstructions();
  Changed();
}

QString TOutlineBase::ToPath(bool aSingleLine, const QString& aFill) {
  return outlineencoding::ToSvgPath(*this, aSingleLine, aFill);
}

}  // namespace qm
