// The free-draw strokes traced into contours when the tool is left.
#include "document/fontcontainer.h"
#include "glyphedit/controller.glyph.h"
#include "glyphedit/glyphselectionhelperbase.h"

namespace qm {

void TControllerGlyph::ConvertFreeDraw() {
  if (!fAvailable || fFreeDrawLayer.IsEmpty() || !ValidLayer()) return;
  const TFreeDrawFrame frame = FreeDrawFrame(UnitsPerEm(), fFreeDrawLayer.InkBounds());
  // Only erasing strokes leave nothing to trace.
  if (fFreeDrawLayer.InkBounds().Left > fFreeDrawLayer.InkBounds().Right) return;
  const QImage bitmap = RenderFreeDraw(fFreeDrawLayer, frame);
  fSelection.ImportFromFreeDraw(bitmap, frame.Multiplier, frame.Position);
}

}  // namespace qm
