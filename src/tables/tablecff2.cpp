/*
 * Saves either the bytes the table holds or a table newly written from the document and its
 * default master. Build turns the second case into the first.
 */
#include "tables/tablecff2.h"

#include "fontdata/fontdata.streams.h"
#include "tables/cff2exporter.h"

namespace qm {

TTableCFF2::TTableCFF2(const TTag& aTableTag) : TTableOTBase(aTableTag) {
  CheckTableTag("TTableCFF2", aTableTag, "CFF2");
}

void TTableCFF2::SaveToStream(TStream& aStream) const {
  if (!fFontContainer && !fDefaultMaster) {
    TTableOTBase::SaveToStream(aStream);
    return;
  }
  Write(aStream, nullptr);
}

void TTableCFF2::Write(TStream& aStream, QStringList* aWarnings) const {
  if (!fFontContainer || !fDefaultMaster)
    throw FontException(QStringLiteral("The CFF2 table needs both a font and its default master to be written."));
  TCFF2Exporter writer(*fFontContainer, *fDefaultMaster);
  writer.SaveToStream(aStream);
  if (aWarnings) *aWarnings << writer.Warnings();
}

// The pointers are dropped last: a writer that raises leaves them set, and afterwards SaveToStream
// takes the branch for held bytes.
void TTableCFF2::Build(QStringList* aWarnings) {
  TMemoryStream written;
  Write(written, aWarnings);
  LoadFromStream(written);
  fFontContainer = nullptr;
  fDefaultMaster = nullptr;
}

}  // namespace qm
