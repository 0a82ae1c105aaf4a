#pragma once
// The undo step of a glyph transformer run. The worker records the state
// before each change while it runs (TTransformUndoRecorder); a run that
// succeeds becomes one step "Glyph Transformer", one that fails or is
// cancelled is played back once at once, leaving no step.
//
// The step (little-endian, offsets from its first byte): Boolean undo
// direction (true: replaying undoes the run), Int32 offsets of the masters
// block and the touched-glyph list, Int32 count of glyphs the run appended,
// Int32 offsets of the glyph layers block, the appended glyphs (0: none
// stored), the character map (0: unchanged), the selection a replay applies
// and the other selection; then
//   masters block: the master indexes (Int32 count, Int32 each), their undo
//     data, then every instance's style names;
//   touched glyphs: Int32 count, Int32 glyph indexes in first-touch order;
//   glyph layers: per touched glyph Int32 index, Boolean automatic
//     attachment, each master layer of a listed master in layer order in its
//     project form with its side-data tail (components' TrueType flags; no
//     bytes for a layer without such values), then the glyph's anchors in
//     their universal form;
//   appended glyphs: each in its project form, then its anchors in their
//     universal form (only a replay writes this block);
//   character map: its stream form; selections: glyph lists.
// A replay applies the stored state and writes the state it replaces as the
// inverse step; undo marks the appended glyphs deleted, redo appends them.
#include <cstdint>
#include <vector>

#include "foundation/classes.streams.h"
#include "foundation/lists.integerlist.h"

namespace qm {

class TFontContainer;
class TGlyphContainer;
class TSelectedGlyphList;
class TTrueTypeFontManager;

// The worker's side: what a run changes, saved before it changes.
class TTransformUndoRecorder {
 public:
  // The masters the run changes (indexes) and the selection it starts from;
  // the character map is kept as it is now, and stored in the step only
  // when it differs at the end.
  TTransformUndoRecorder(TFontContainer& aFont, const std::vector<int32_t>& aMasters,
                         const TSelectedGlyphList& aSelection);
  // Before the first change of a glyph; later calls for it do nothing.
  void TouchGlyph(TGlyphContainer* aGlyph);
  // The glyphs the run appended at the end of the font.
  void SetAddedGlyphCount(int32_t aCount) { fAddedCount = aCount; }
  // The whole step, with the selection the run ends with.
  void Finish(TMemoryStream& aStep, const TSelectedGlyphList& aSelectionAfter);

 private:
  TFontContainer& fFont;
  TIntegerList fMasters;
  TMemoryStream fMasterState;
  TIntegerList fTouched;
  TMemoryStream fLayerState;
  TMemoryStream fCharacters;
  TMemoryStream fSelectionBefore;
  int32_t fAddedCount = 0;
};

class TTransformCommands {
 public:
  explicit TTransformCommands(TTrueTypeFontManager& aManager) : fManager(aManager) {}

  // A successful run: the step "Glyph Transformer" holding the worker's
  // stream, with aSelection (the run's) as the manager's selection.
  void RecordTransform(TMemoryStream& aWorkerStream, const TSelectedGlyphList& aSelection);
  // A failed or cancelled run: its changes taken back, no step recorded.
  void RevertTransform(TMemoryStream& aWorkerStream);

  static void RestoreTransform(TTrueTypeFontManager& aManager, TMemoryStream& aStream);
  static void ReplayTransform(TTrueTypeFontManager& aManager, TStream& aStored, TStream& aInverse);

 private:
  TTrueTypeFontManager& fManager;
};

}  // namespace qm
