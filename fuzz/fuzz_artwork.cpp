// Artwork data, from files or the clipboard: the first byte picks the reader
// (0 SVG, 1 EPS or Illustrator, 2 PDF, 3 a bare content stream), the rest is
// the data. The document readers hand their drawing to the content
// interpreter as the import does.
#include <cstddef>
#include <cstdint>

#include "formats/artwork/contentstack.h"
#include "formats/artwork/epsdocument.h"
#include "formats/artwork/pdf/pdfdocument.h"
#include "formats/artwork/svgconverter.h"
#include "fuzzsupport.h"

using namespace qm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
  qmfuzz::Begin();
  qmfuzz::Input input(aData, aSize);
  const uint8_t kind = input.Byte() % 4;
  const QByteArray bytes = input.Rest();
  qmfuzz::Guarded([&] {
    TOutlineContours contours(true);
    switch (kind) {
      case 0: {
        TSVGArtworkConverter converter;
        converter.LoadFromBytes(bytes);
        break;
      }
      case 1: {
        TEPSArtworkDocument document;
        document.LoadFromBytes(bytes);
        ContentBytesToContours(document.ContentsStream.Bytes(), contours, document.ProcessRelativeCurve);
        break;
      }
      case 2: {
        TPDFArtworkDocument document;
        document.LoadFromBytes(bytes);
        ContentBytesToContours(document.ContentsStream.Bytes(), contours, false);
        TEPSArtworkDocument inner;
        inner.LoadFromBytes(document.IllustratorStream.Bytes());
        break;
      }
      default:
        ContentBytesToContours(bytes, contours, (aSize & 1) != 0);
        break;
    }
  });
  return 0;
}
