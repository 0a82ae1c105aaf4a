// One cmap subtable: read with a glyph count from the input, written in its
// own format and read again; the second reading maps nothing the first did
// not. A character on glyph 0 counts as unmapped: the fixed-size formats
// write every code they do not map as glyph 0, and it reads back that way.
#include <cstddef>
#include <cstdint>
#include <set>
#include <utility>

#include "foundation/classes.streams.h"
#include "fuzzsupport.h"
#include "tables/cmapencodingsubtable.h"

using namespace qm;

namespace {

std::set<std::pair<int32_t, uint16_t>> Mappings(const TCmapEncodingSubTable& aTable) {
  std::set<std::pair<int32_t, uint16_t>> result;
  for (int32_t i = 0; i < aTable.Count(); ++i)
    if (aTable.Get(i).GlyphIndex != 0) result.insert({aTable.Get(i).Character, aTable.Get(i).GlyphIndex});
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
  qmfuzz::Begin();
  qmfuzz::Input input(aData, aSize);
  const int32_t numGlyphs = input.Word();
  const QByteArray bytes = input.Rest();
  TCmapEncodingSubTable first;
  if (!qmfuzz::Guarded([&] {
        TMemoryStream stream(bytes);
        first.LoadFromStream(stream, numGlyphs);
      }))
    return 0;
  QByteArray saved;
  if (!qmfuzz::Guarded([&] {
        TMemoryStream out;
        first.SaveToStream(out);
        saved = out.Bytes();
      }))
    return 0;
  TCmapEncodingSubTable second;
  qmfuzz::Guarded([&] {
    TMemoryStream stream(saved);
    second.LoadFromStream(stream, numGlyphs);
    const auto before = Mappings(first);
    for (const auto& mapping : Mappings(second))
      if (!before.count(mapping)) qmfuzz::Fail("a saved cmap subtable maps a character the read one did not");
  });
  return 0;
}
