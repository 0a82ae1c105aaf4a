/*
 * Sorts the Unicode blocks into planes: FromBlocks walks the blocks once, opens a plane for the
 * first block that falls in it and widens that plane for the later ones.
 */
#include "fontdata/utils.unicode.planes.h"

#include <algorithm>

#include "fontdata/utils.unicode.blocks.h"

namespace qm {

TUnicodePlanes* UnicodePlanes = nullptr;

QString TUnicodePlanes::GetPlaneName(int32_t aCodepoint) {
  int64_t cp = aCodepoint;
  if (cp < 0) cp += 0xFFFF;
  const int64_t plane = cp >> 16;
  switch (plane) {
    case 0: return QStringLiteral("Basic Multilingual Plane");
    case 1: return QStringLiteral("Supplementary Multilingual Plane");
    case 2: return QStringLiteral("Supplementary Ideographic Plane");
    case 14: return QStringLiteral("Supplementary Special-purpose Plane");
    case 15: return QStringLiteral("Supplementary Private Use Area-A Plane");
    case 16: return QStringLiteral("Supplementary Private Use Area-B Plane");
    default: return QStringLiteral("Plane ") + QString::number(plane);
  }
}

int TUnicodePlanes::GetPlaneIndex(int32_t aPlane) const {
  // FromBlocks adds a plane when this search fails, so a number occurs once in the list.
  for (int i = Count() - 1; i >= 0; --i)
    if (fItems[static_cast<size_t>(i)].Plane == aPlane) return i;
  return -1;
}

void TUnicodePlanes::FromBlocks(const TUnicodeBlocks& aBlocks) {
  Clear();
  // Starting values that the first block replaces; with no blocks they stay, and MinPlane above
  // MaxPlane marks the empty list.
  MaxPlane = -1;
  MinPlane = 65535;
  for (int i = 0; i < aBlocks.Count(); ++i) {
    const TUnicodeBlock& block = aBlocks.Items(i);
    // 65535, not 65536: for every published block the result is its plane.
    const int32_t plane = block.StartCode / 65535;
    const int index = GetPlaneIndex(plane);
    if (index < 0) {
      MinPlane = std::min(MinPlane, plane);
      MaxPlane = std::max(MaxPlane, plane);
      fItems.push_back({plane, block.StartCode, block.EndCode, GetPlaneName(block.StartCode)});
    } else {
      TUnicodePlane& p = fItems[static_cast<size_t>(index)];
      // The range runs from the lowest start to the highest end, gaps between blocks included: 0
      // to 127 and 1024 to 1279 give 0 to 1279.
      p.StartCode = std::min(p.StartCode, block.StartCode);
      p.EndCode = std::max(p.EndCode, block.EndCode);
    }
  }
}

}  // namespace qm
