#pragma once
// Font-level edits of the glyph list itself.
//
// Delete record: four Int32 offsets from the record's first byte, to the
// glyph selection, the deleted glyphs (per glyph in selection order its
// glyph record, helper layers and background anchors), the dependants
// (Int32 k, then per glyph Int32 index, Int32 byte length and its layers as
// they were before its references to deleted glyphs became outlines) and
// the characters, layout data and variation sequences the deletion removed,
// followed by the font's anchor list as it was (its order included).
// The redo record is the glyph selection alone.
#include "actions/fontactions.h"

namespace qm {

class TActionFontDeleteGlyphs : public TActionBase {
  QM_OBJECTEX(TActionFontDeleteGlyphs, Exception)

 public:
  using TActionBase::TActionBase;

  bool Perform() override;
  void PerformFont(TStream& aStream) override;
  void UndoFont(TStream& aStreamIn, TStream& aStreamOut) override;
  void RedoFont(TStream& aStreamIn, TStream& aStreamOut) override;
};

}  // namespace qm
