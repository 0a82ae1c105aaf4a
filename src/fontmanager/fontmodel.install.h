#pragma once
// The font model's process-wide hooks, installed in one call: where a lower
// folder declares a service a higher one provides (contour operations, glyph
// naming, zones and stems, the CFF2 writer, the shaping plans, ...), this
// points it at the provider. A program, test, benchmark or fuzz target that
// uses the model calls it once at start, before it opens a font; nothing is
// installed by linking alone. Calling it again changes nothing.
// ARCHITECTURE.md lists what it installs.
namespace qm {

void InstallFontModel();

}  // namespace qm
