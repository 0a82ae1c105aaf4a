// A 'CFF ' table: the font set read, then every glyph's charstring
// interpreted into contours (each glyph on its own, as the import does,
// and within the font's budget).
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "foundation/classes.streams.h"
#include "fuzzsupport.h"
#include "tables/tablecff.h"

using namespace qm;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* aData, size_t aSize) {
  qmfuzz::Begin();
  const QByteArray bytes = qmfuzz::Bytes(aData, aSize);
  TTableCFF table("CFF ");
  if (!qmfuzz::Guarded([&] {
        TMemoryStream stream(bytes);
        table.LoadFromStream(stream);
      }))
    return 0;
  TCFFFontEntry* font = table.FirstFont();
  if (!font) return 0;
  TCFFFontBudget budget;
  for (int glyph = 0; glyph < font->GetGlyphCount() && !budget.Spent(); ++glyph) {
    qmfuzz::Guarded([&] { font->GetGlyphOutline(glyph, &budget); });
    table.GetGlyphName(glyph);
  }
  return 0;
}
