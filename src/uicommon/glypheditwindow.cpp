/*
 * Keeps one shared factory, empty until installed, in a function-local static, so it exists
 * whenever first asked for.
 */
#include "uicommon/glypheditwindow.h"

namespace qm {

namespace {
TGlyphEditWindowFactory& Factory() {
  static TGlyphEditWindowFactory factory;
  return factory;
}
}  // namespace

void SetGlyphEditWindowFactory(TGlyphEditWindowFactory aFactory) { Factory() = std::move(aFactory); }

const TGlyphEditWindowFactory& GlyphEditWindowFactory() { return Factory(); }

}  // namespace qm
