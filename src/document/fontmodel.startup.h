#pragma once
// The services the font model installs once at start-up: the shaping plans
// the layout driver asks its factory for, the feature set the kerning of
// composite members applies, and the smart-component interpolators the glyph layer lists ask theirs for. The reference data
// module's InitFontData calls it, and so may any program or test that
// shapes or lays out composites without that module. Calling it again
// changes nothing.
namespace qm {

void InstallFontModelServices();

}  // namespace qm
