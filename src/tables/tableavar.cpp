/*
 * Value maps are stored one after another with no axis tags, so position alone ties a map to its
 * axis. Read fills the axes the container already holds, in their order, and Write emits the maps
 * of the used axes in list order.
 */
#include "tables/tableavar.h"

#include <vector>

#include "document/fontcontainer.h"
#include "fontdata/fontdata.streams.h"
#include "tables/variationtables.h"
#include "variations/variations.axes.h"

namespace qm {

using vartables::UsedAxes;

TTableAvar::TTableAvar(const TTag& aTableTag) : TStreamTable(aTableTag) { CheckTableTag("TTableAvar", aTableTag, "avar"); }

void TTableAvar::Read(TStream& aStream, TFontContainer& aFont) {
  const uint16_t major = ReadUInt16BE(aStream);
  ReadUInt16BE(aStream);
  if (major != 1) return;
  ReadUInt16BE(aStream);  // reserved
  const uint16_t axisCount = ReadUInt16BE(aStream);
  TVariationAxes& axes = aFont.VariationAxes();
  for (int32_t i = 0; i < axisCount; ++i) axes.Items(i)->LoadValueMapsFromStream(aStream);
}

void TTableAvar::Write(TFontContainer& aFont, TStream& aStream) {
  // The count and the maps come from this one list, so they agree.
  const std::vector<TVariationAxis*> used = UsedAxes(aFont.VariationAxes());
  WriteUInt16BE(aStream, 1);
  WriteUInt16BE(aStream, 0);
  WriteUInt16BE(aStream, 0);
  WriteUInt16BE(aStream, uint16_t(used.size()));
  for (const TVariationAxis* axis : used) axis->SaveValueMapsToStream(aStream);
}

}  // namespace qm
