// The glyph variations read into a document with glyphs: a few glyphs cut
// from the input (fuzzsupport's MakeGlyphs), an fvar block with a two-byte
// length, then the gvar table; the masters and master layers made from what
// was read.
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
  const QByteArray fvar = input.Block();
  const QByteArray gvar = input.Rest();
  TVarImporter importer(font);
  if (!qmfuzz::Guarded([&] {
        TMemoryStream stream(fvar);
        importer.LoadFromStreamFvar(stream);
      }))
    return 0;
  if (!qmfuzz::Guarded([&] {
        TMemoryStream stream(gvar);
        importer.LoadFromStreamGvar(stream);
      }))
    return 0;
  qmfuzz::Guarded([&] { importer.InstantiateMasters(); });
  return 0;
}
