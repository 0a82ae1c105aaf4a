/*
 * Keeps the single tracing registry, created empty on the first call.
 */
#include "glyphtools/tracing/bitmaptracing.h"

namespace qm {

TBitmapTracing& BitmapTracing() {
  static TBitmapTracing tracing;
  return tracing;
}

}  // namespace qm
