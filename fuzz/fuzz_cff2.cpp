// The CFF2 table read into a document with glyphs: a few glyphs cut from the
// input (fuzzsupport's MakeGlyphs), an fvar block with a two-byte length, then
// the CFF2 table, whose charstrings become the glyphs' master layers within
// the import's charstring budget.
#include <cstddef>
#include <cstdint>

#include "document/fontcontainer.h"
#include "foundation/classes.streams.h"
#include "fuzzsupport.h"
#include "tables/cff2importer.h"
#include "tables/varimporter.h"

using namespace qm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
  qmfuzz::Begin();
  qmfuzz::Input input(aData, aSize);
  TFontContainer font;
  qmfuzz::MakeGlyphs(font, input);
  const QByteArray fvar = input.Block();
  const QByteArray cff2 = input.Rest();
  TVarImporter variations(font);
  if (!qmfuzz::Guarded([&] {
        TMemoryStream stream(fvar);
        variations.LoadFromStreamFvar(stream);
      }))
    return 0;
  TCFF2Importer importer(font);
  qmfuzz::Guarded([&] {
    TMemoryStream stream(cff2);
    importer.LoadFromCFF2Table(stream);
  });
  return 0;
}
