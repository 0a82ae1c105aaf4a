// The variation tables read into an empty document: fvar, avar, STAT, MVAR
// and gvar blocks, each with a two-byte length, then the masters made from
// what was read.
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
  const QByteArray fvar = input.Block(), avar = input.Block(), stat = input.Block(), mvar = input.Block();
  const QByteArray gvar = input.Rest();
  TFontContainer font;
  TVarImporter importer(font);
  if (!qmfuzz::Guarded([&] {
        TMemoryStream stream(fvar);
        importer.LoadFromStreamFvar(stream);
      }))
    return 0;
  qmfuzz::Guarded([&] {
    TMemoryStream stream(avar);
    importer.LoadFromStreamAvar(stream);
  });
  qmfuzz::Guarded([&] {
    TMemoryStream stream(stat);
    importer.LoadFromStreamSTAT(stream);
  });
  qmfuzz::Guarded([&] {
    TMemoryStream stream(mvar);
    importer.LoadFromStreamMVAR(stream);
  });
  qmfuzz::Guarded([&] {
    TMemoryStream stream(gvar);
    importer.LoadFromStreamGvar(stream);
  });
  qmfuzz::Guarded([&] { importer.InstantiateMasters(); });
  return 0;
}
