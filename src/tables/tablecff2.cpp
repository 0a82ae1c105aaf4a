#include "tables/tablecff2.h"

#include <atomic>

#include "fontdata/fontdata.streams.h"

namespace qm {

namespace {
// Set at start-up and read by export threads.
std::atomic<TCFF2TableWriter> gCFF2TableWriter{nullptr};
}  // namespace

void SetCFF2TableWriter(TCFF2TableWriter aWriter) { gCFF2TableWriter.store(aWriter); }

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
  const TCFF2TableWriter writer = gCFF2TableWriter.load();
  if (!writer) throw FontException(QStringLiteral("No CFF2 table writer is installed."));
  writer(*fFontContainer, *fDefaultMaster, aStream, aWarnings);
}

void TTableCFF2::Build(QStringList* aWarnings) {
  TMemoryStream written;
  Write(written, aWarnings);
  LoadFromStream(written);
  fFontContainer = nullptr;
  fDefaultMaster = nullptr;
}

}  // namespace qm
