// Collections and the light readers: the light font info, the collection's
// member list, the light sfnt reader and writer, and every member read and
// written as a font of its own, whose bytes must sum to 0xB1B0AFBA.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fontdata/fontdata.streams.h"
#include "foundation/classes.streams.h"
#include "fuzzsupport.h"
#include "tables/opentypelight.h"
#include "tables/truetypecollection.h"
#include "tables/truetypecollectionfont.h"
#include "tables/truetypefontlight.h"

using namespace qm;

namespace {

// The member offsets of a collection, or the one font of a plain sfnt.
std::vector<uint32_t> Members(const QByteArray& aBytes) {
  if (aBytes.size() < 12) return {};
  TMemoryStream stream(aBytes);
  if (ReadUInt32BE(stream) != 0x74746366) return {0};
  ReadUInt32BE(stream);
  const uint32_t count = ReadUInt32BE(stream);
  std::vector<uint32_t> offsets;
  for (uint32_t i = 0; i < count && i < 8 && stream.Remaining() >= 4; ++i) offsets.push_back(ReadUInt32BE(stream));
  return offsets;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
  qmfuzz::Begin();
  const QByteArray bytes = qmfuzz::Bytes(aData, aSize);
  qmfuzz::Guarded([&] {
    TOpenTypeLight light;
    TMemoryStream stream(bytes);
    light.ExtractFontInfoFromStream(stream);
  });
  qmfuzz::Guarded([&] {
    TTrueTypeCollection collection;
    TMemoryStream stream(bytes);
    collection.ExtractFontInfoFromStream(stream);
  });
  qmfuzz::Guarded([&] {
    TSimpleTrueTypeFont font;
    TMemoryStream stream(bytes);
    font.LoadFromStream(stream);
    font.SetHeaderFields(font.Header.SFNTVersion, uint16_t(font.Tables().Count()));
    const QByteArray saved = font.SaveToBytes();
    TSimpleTrueTypeFont again;
    TMemoryStream reread(saved);
    again.LoadFromStream(reread);
    if (again.Tables().Count() != font.Tables().Count()) qmfuzz::Fail("the light writer lost tables");
    for (int32_t i = 0; i < font.Tables().Count(); ++i)
      if (again.Tables().Items(i).Bytes() != font.Tables().Items(i).Bytes())
        qmfuzz::Fail("the light writer changed a table");
  });
  for (const uint32_t offset : Members(bytes)) {
    qmfuzz::Guarded([&] {
      TMemoryStream stream(bytes);
      if (int64_t(offset) > stream.Size()) return;
      stream.SetPosition(offset);
      TTrueTypeCollectionFont member;
      member.LoadFromStream(stream);
      TMemoryStream out;
      member.SaveToStream(out);
      if (member.FontTableHead() && CalcTableChecksum(out, 0, out.Size()) != 0xB1B0AFBA)
        qmfuzz::Fail("a split member does not sum to 0xB1B0AFBA");
    });
  }
  return 0;
}
