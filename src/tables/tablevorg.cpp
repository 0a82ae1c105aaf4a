/*
 * Keeps the vertical origin of glyphs that differ from a common default. Loading sorts the records
 * by glyph so that OriginOf can search them by halves, and saving writes them in the order they
 * stand.
 */
#include "tables/tablevorg.h"

#include <algorithm>

#include "fontdata/fontdata.streams.h"

namespace qm {

TTableVORG::TTableVORG(const TTag& aTableTag) : TFontTable(aTableTag) { CheckTableTag("TTableVORG", aTableTag, "VORG"); }

void TTableVORG::LoadFromStream(TStream& aStream) {
  Origins.clear();
  const uint16_t major = ReadUInt16BE(aStream);
  ReadUInt16BE(aStream);  // minor
  // With another major version the records stay empty and DefaultVertOriginY keeps its earlier
  // value.
  fRead = major == 1;
  if (!fRead) return;
  DefaultVertOriginY = int16_t(ReadUInt16BE(aStream));
  const uint16_t count = ReadUInt16BE(aStream);
  aStream.RequireRemaining(4 * int64_t(count), "VORG vertical origin records");
  Origins.reserve(count);
  for (int i = 0; i < count; ++i) {
    const uint16_t glyph = ReadUInt16BE(aStream);
    const int16_t origin = int16_t(ReadUInt16BE(aStream));
    Origins.emplace_back(glyph, origin);
  }
  // The stable sort keeps file order among equal glyphs, so the first record wins: (5,100),
  // (3,80), (5,120) becomes (3,80), (5,100).
  std::stable_sort(Origins.begin(), Origins.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  Origins.erase(std::unique(Origins.begin(), Origins.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
                Origins.end());
}

void TTableVORG::SaveToStream(TStream& aStream) const {
  WriteUInt16BE(aStream, 1);
  WriteUInt16BE(aStream, 0);
  WriteUInt16BE(aStream, uint16_t(DefaultVertOriginY));
  WriteUInt16BE(aStream, uint16_t(Origins.size()));
  for (const auto& [glyph, origin] : Origins) {
    WriteUInt16BE(aStream, glyph);
    WriteUInt16BE(aStream, uint16_t(origin));
  }
}

int16_t TTableVORG::OriginOf(uint16_t aGlyph) const {
  const auto it = std::lower_bound(Origins.begin(), Origins.end(), aGlyph,
                                   [](const auto& aRecord, uint16_t aValue) { return aRecord.first < aValue; });
  return it != Origins.end() && it->first == aGlyph ? it->second : DefaultVertOriginY;
}

void TTableVORG::AddOrigin(uint16_t aGlyph, int16_t aOrigin) {
  // The default must be set before origins are added. Glyphs must come in ascending order, since
  // nothing is sorted here and OriginOf relies on it.
  if (aOrigin != DefaultVertOriginY) Origins.emplace_back(aGlyph, aOrigin);
}

}  // namespace qm
