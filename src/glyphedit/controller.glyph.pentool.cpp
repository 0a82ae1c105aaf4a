// The pen tool: a contour built click by click, applied as one undo step.
#include "glyphedit/controller.glyph.h"

namespace qm {

void TControllerGlyph::ApplyNewUserDefinedContour() {}
void TControllerGlyph::ApplyBackNewUserDefinedContour() {}
void TControllerGlyph::CancelNewUserDefinedContour() { ResetTool(); }

}  // namespace qm
