// The layout readers: GDEF, GSUB and GPOS blocks (two-byte lengths, the last
// one the rest) read into the feature set of a document with a glyph count
// from the input, GDEF first as the import does.
#include <cstddef>
#include <cstdint>

#include "document/fontcontainer.h"
#include "foundation/classes.streams.h"
#include "fuzzsupport.h"
#include "layout/featureset.h"
#include "layout/otlf.reader.gdef.h"
#include "layout/otlf.reader.h"

using namespace qm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
  qmfuzz::Begin();
  qmfuzz::Input input(aData, aSize);
  const int32_t glyphs = input.Word() % 2048;
  const QByteArray gdef = input.Block(), gsub = input.Block(), gpos = input.Rest();
  TFontContainer font;
  font.BeginUpdate();
  font.SetGlyphCount(glyphs);
  TOpenTypeFeatureSet& set = font.FeatureSet();
  qmfuzz::Guarded([&] {
    TMemoryStream stream(gdef);
    TGDEFOpenTypeFeatureSetReader(&set).LoadFromStream(stream);
  });
  qmfuzz::Guarded([&] {
    TMemoryStream stream(gsub);
    TGSUBOpenTypeFeatureSetReader(&set).LoadFromStream(stream);
  });
  qmfuzz::Guarded([&] {
    TMemoryStream stream(gpos);
    TGPOSOpenTypeFeatureSetReader(&set).LoadFromStream(stream);
  });
  font.EndUpdate(true);
  return 0;
}
