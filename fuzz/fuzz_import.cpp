// The whole import of a font file from its bytes, as a font opens.
#include <cstddef>
#include <cstdint>

#include "document/fontcontainer.h"
#include "foundation/classes.streams.h"
#include "fuzzsupport.h"
#include "tables/opentypeimporter.h"

using namespace qm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
  qmfuzz::Begin();
  const QByteArray bytes = qmfuzz::Bytes(aData, aSize);
  qmfuzz::Guarded([&] {
    TFontContainer font;
    TOpenTypeImporter importer(font);
    importer.FixGlyphNames = TFixGlyphNames::fgnNever;
    TMemoryStream stream(bytes);
    importer.ImportFromStream(stream);
  });
  return 0;
}
