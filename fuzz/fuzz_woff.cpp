// WOFF and WOFF2 files: rebuilt into a plain sfnt, which the light reader
// then reads back table by table.
#include <cstddef>
#include <cstdint>

#include "foundation/classes.streams.h"
#include "fuzzsupport.h"
#include "tables/truetypefontlight.h"
#include "tables/woffimporter.h"

using namespace qm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
  qmfuzz::Begin();
  const QByteArray bytes = qmfuzz::Bytes(aData, aSize);
  QByteArray sfnt;
  if (!qmfuzz::Guarded([&] {
        TWOFFImporter importer;
        TMemoryStream stream(bytes);
        importer.LoadWOFFFromStream(stream);
        if (importer.DecompressedBytes() > TWOFFImporter::kMaxSfntSize)
          qmfuzz::Fail("a web font decompressed past the cap");
        TMemoryStream out;
        importer.SaveTTFToStream(out);
        sfnt = out.Bytes();
      }))
    return 0;
  qmfuzz::Guarded([&] {
    TSimpleTrueTypeFont font;
    TMemoryStream stream(sfnt);
    font.LoadFromStream(stream);
  });
  return 0;
}
