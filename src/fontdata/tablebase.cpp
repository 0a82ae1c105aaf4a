/*
 * Implements copying and comparing of font tables through their written bytes, and a table that
 * keeps its bytes uninterpreted. Assign and Equals rely on the virtual SaveToStream and
 * LoadFromStream, so descendants need no code of their own for either.
 */
#include "fontdata/tablebase.h"

#include "fontdata/fontdata.streams.h"
#include "foundation/utils.format.h"

namespace qm {

TFontTable::TFontTable(const TTag& aTableTag) : fTableTag(aTableTag) {}

TFontTable::~TFontTable() = default;

void TFontTable::Assign(const TFontTable& aSource) {
  TMemoryStream stream;
  aSource.SaveToStream(stream);
  // Saving leaves the position after the last byte, and loading starts at the current position, so
  // without this step the copy would find no data.
  stream.SetPosition(0);
  LoadFromStream(stream);
}

bool TFontTable::Equals(const TFontTable& aOther) const {
  if (&aOther == this) return true;
  TMemoryStream mine;
  TMemoryStream theirs;
  SaveToStream(mine);
  aOther.SaveToStream(theirs);
  return SameStreamContent(mine, theirs);
}

void TFontTable::CheckTableTag(const char* aClassName, const TTag& aGiven, const TTag& aOwn) {
  if (aGiven == aOwn) return;
  const QString given = QString::fromLatin1(aGiven.Data(), aGiven.Length());
  RaiseFontExceptionFmt(QStringLiteral("Creating Fonttable %s with tag %s"), {aClassName, given});
}

TStreamTable::TStreamTable(const TTag& aTableTag) : TFontTable(aTableTag) {}

TStreamTable::~TStreamTable() = default;

void TStreamTable::LoadFromStream(TStream& aStream) {
  fStream.Clear();
  aStream.SetPosition(0);
  fStream.CopyFrom(aStream, aStream.Size());
  fStream.SetPosition(0);
}

void TStreamTable::SaveToStream(TStream& aStream) const {
  const QByteArray& bytes = fStream.Bytes();
  if (!bytes.isEmpty()) aStream.WriteBuffer(bytes.constData(), bytes.size());
}

// The old content is cleared first, so aStream must not be this table's own Stream().
void TStreamTable::CopyFrom(TStream& aStream, int64_t aCount) {
  Clear();
  fStream.CopyFrom(aStream, aCount);
  fStream.SetPosition(0);
}

}  // namespace qm
