// A transformation program file run over a few glyphs: the glyphs are cut
// from the input's head (MakeGlyphs), the rest is the program's XML as the
// glyph transformer loads it; every step that loads runs over every glyph.
#include <cstddef>
#include <cstdint>
#include <numeric>

#include "document/fontcontainer.h"
#include "fuzzsupport.h"
#include "glyphtools/transform/transformprogram.h"

using namespace qm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
  qmfuzz::Begin();
  qmfuzz::Input input(aData, aSize);
  TFontContainer font;
  qmfuzz::MakeGlyphs(font, input);
  const QByteArray xml = input.Rest();
  TTransformProgram program;
  // A load that fails keeps the steps read before the damage; they still run.
  qmfuzz::Guarded([&] { program.LoadFromBytes(xml); });
  qmfuzz::Guarded([&] {
    TTransformRunOptions options;
    options.Range.resize(size_t(font.Count()));
    std::iota(options.Range.begin(), options.Range.end(), 0);
    RunTransformProgram(font, program, options);
    if (font.UpdateCount() != 0) qmfuzz::Fail("a run left the document's update bracket open");
  });
  return 0;
}
