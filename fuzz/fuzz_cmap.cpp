// One cmap subtable: read with a glyph count from the input, written in its
// own format and read again; the second reading maps nothing the first did
// not. A character on glyph 0 counts as unmapped: the fixed-size formats
// write every code they do not map as glyph 0, and it reads back that way.
#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <utility>
#include <vector>

#include "foundation/classes.streams.h"
#include "fuzzsupport.h"
#include "tables/cmapencodingsubtable.h"

using namespace qm;

namespace {

// Sorted and unique: a subtable may hold a million mappings, so the check
// stays linear after the sort.
std::vector<std::pair<int32_t, uint16_t>> Mappings(const TCmapEncodingSubTable& aTable) {
  std::vector<std::pair<int32_t, uint16_t>> result;
  result.reserve(size_t(aTable.Count()));
  for (int32_t i = 0; i < aTable.Count(); ++i)
    if (aTable.Get(i).GlyphIndex != 0) result.push_back({aTable.Get(i).Character, aTable.Get(i).GlyphIndex});
  std::sort(result.begin(), result.end());
  result.erase(std::unique(result.begin(), result.end()), result.end());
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
    const auto before = Mappings(first), after = Mappings(second);
    if (!std::includes(before.begin(), before.end(), after.begin(), after.end()))
      qmfuzz::Fail("a saved cmap subtable maps a character the read one did not");
  });
  return 0;
}
