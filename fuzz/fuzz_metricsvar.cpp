// The glyph metric variations (HVAR, then VVAR) read into a document with
// glyphs and masters: a few glyphs cut from the input (fuzzsupport's
// MakeGlyphs), then fvar, gvar and HVAR blocks with two-byte lengths, and
// the VVAR table. The gvar block makes the masters whose layers the metric
// variations move.
#include <cstddef>
#include <cstdint>

#include "document/fontcontainer.h"
#include "foundation/classes.streams.h"
#include "fuzzsupport.h"
#include "tables/varimporter.h"

using namespace qm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
  qmfuzz::Begin();
  qmfuzz::Input input(aData, aSize);
  TFontContainer font;
  qmfuzz::MakeGlyphs(font, input);
  const QByteArray fvar = input.Block(), gvar = input.Block(), hvar = input.Block();
  const QByteArray vvar = input.Rest();
  TVarImporter importer(font);
  if (!qmfuzz::Guarded([&] {
        TMemoryStream stream(fvar);
        importer.LoadFromStreamFvar(stream);
      }))
    return 0;
  qmfuzz::Guarded([&] {
    TMemoryStream stream(gvar);
    importer.LoadFromStreamGvar(stream);
  });
  if (!qmfuzz::Guarded([&] { importer.InstantiateMasters(); })) return 0;
  qmfuzz::Guarded([&] {
    TMemoryStream stream(hvar);
    importer.LoadFromStreamHVAR(stream);
  });
  qmfuzz::Guarded([&] {
    TMemoryStream stream(vvar);
    importer.LoadFromStreamVVAR(stream);
  });
  return 0;
}
