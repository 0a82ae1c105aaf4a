#include "overlap/decorationfont.h"

namespace qm {

namespace {

// Set before main by the document's registration and only read afterwards.
constinit IDecorationFont* gDecorationFont = nullptr;

}  // namespace

void InstallDecorationFont(IDecorationFont* aFont) { gDecorationFont = aFont; }

IDecorationFont* DecorationFont() { return gDecorationFont; }

}  // namespace qm
