#include "tables/tablecff2.h"

#include "export/cff2exporter.h"
#include "fontdata/fontdata.streams.h"

namespace qm {

TTableCFF2::TTableCFF2(const TTag& aTableTag) : TTableOTBase(aTableTag) {
  CheckTableTag("TTableCFF2", aTableTag, "CFF2");
}

void TTableCFF2::SaveToStream(TStream& aStream) const {
  if (!fFontContainer && !fDefaultMaster) {
    TTableOTBase::SaveToStream(aStream);
    return;
  }
  if (!fFontContainer || !fDefaultMaster)
    throw FontException(QStringLiteral("The CFF2 table needs both a font and its default master to be written."));
  TCFF2Exporter writer(*fFontContainer, *fDefaultMaster);
  writer.SaveToStream(aStream);
}

void TTableCFF2::Build() {
  if (!fFontContainer || !fDefaultMaster)
    throw FontException(QStringLiteral("The CFF2 table needs both a font and its default master to be written."));
  TMemoryStream written;
  SaveToStream(written);
  LoadFromStream(written);
  fFontContainer = nullptr;
  fDefaultMaster = nullptr;
}

}  // namespace qm
