/*
 * Reads and writes the two language lists of the 'meta' table and passes them to and from the
 * global metrics. A load keeps the texts as decoded strings, and a save encodes them again as
 * UTF-8 and works out fresh offsets. Map offsets count from the start of the table.
 */
#include "tables/tablemeta.h"

#include "fontdata/fontdata.streams.h"
#include "fontdata/fontglobalmetrics.h"
#include "fontdata/unitwarningcollector.h"

namespace qm {

TTableMeta::TTableMeta(const TTag& aTableTag) : TFontTable(aTableTag) { CheckTableTag("TTableMeta", aTableTag, "meta"); }

void TTableMeta::LoadFromStream(TStream& aStream) {
  const int64_t start = aStream.Position();
  fDataDlng.clear();
  fDataSlng.clear();
  fVersion = ReadUInt32BE(aStream);
  fFlags = ReadUInt32BE(aStream);
  ReadUInt32BE(aStream);
  const uint32_t count = ReadUInt32BE(aStream);
  if (fVersion == 1) {
    // The count comes from the file; in 64 bits 12 * count cannot overflow.
    aStream.RequireRemaining(12 * int64_t(count), "meta data maps");
    for (uint32_t i = 0; i < count; ++i) {
      // Reading a text moves the stream, so each record is sought afresh: record 1 is at start +
      // 28.
      aStream.SetPosition(start + 16 + 12 * int64_t(i));
      const TTag tag = ReadTag(aStream);
      const uint32_t offset = ReadUInt32BE(aStream);
      const uint32_t length = ReadUInt32BE(aStream);
      // Skipped without a warning; this also bounds the buffer allocated below.
      if (length > kMaxMapLength) continue;
      if (start + int64_t(offset) + length > aStream.Size()) {
        TWarningCollector::AddFmt(QStringLiteral("meta data map %s lies beyond the table"), {TagToString(tag)});
        continue;
      }
      aStream.SetPosition(start + offset);
      QByteArray bytes(int(length), Qt::Uninitialized);
      aStream.ReadBuffer(bytes.data(), length);
      if (SameTag(tag, "dlng"))
        fDataDlng = QString::fromUtf8(bytes);
      else if (SameTag(tag, "slng"))
        fDataSlng = QString::fromUtf8(bytes);
    }
  } else {
    IgnoreLogMessage(QStringLiteral("Unknown meta table version (%d)"), fVersion);
  }
  // Must follow the branch above, whose message reports the version as read.
  fVersion = 1;
  fFlags = 0;
}

void TTableMeta::SaveToStream(TStream& aStream) const {
  const uint32_t n = NumDataMaps();
  const QByteArray dlng = fDataDlng.toUtf8();
  const QByteArray slng = fDataSlng.toUtf8();
  // With both maps the texts start at 16 + 24 = 40; a 5-byte dlng text puts slng at 45. Lengths
  // count UTF-8 bytes, not characters.
  const uint32_t dataStart = 16 + 12 * n;
  WriteUInt32BE(aStream, 1);
  WriteUInt32BE(aStream, 0);
  WriteUInt32BE(aStream, dataStart);
  WriteUInt32BE(aStream, n);
  uint32_t offset = dataStart;
  if (!dlng.isEmpty()) {
    WriteTag(aStream, "dlng");
    WriteUInt32BE(aStream, offset);
    WriteUInt32BE(aStream, uint32_t(dlng.size()));
    offset += uint32_t(dlng.size());
  }
  if (!slng.isEmpty()) {
    WriteTag(aStream, "slng");
    WriteUInt32BE(aStream, offset);
    WriteUInt32BE(aStream, uint32_t(slng.size()));
  }
  aStream.WriteBuffer(dlng.constData(), dlng.size());
  aStream.WriteBuffer(slng.constData(), slng.size());
}

void TTableMeta::GlobalMetricsImport(TGlobalMetrics& aGlobalMetrics) const {
  aGlobalMetrics.fDataDlng = fDataDlng;
  aGlobalMetrics.fDataSlng = fDataSlng;
}

void TTableMeta::GlobalMetricsExport(const TGlobalMetrics& aGlobalMetrics) {
  fDataDlng = aGlobalMetrics.fDataDlng;
  fDataSlng = aGlobalMetrics.fDataSlng;
}

}  // namespace qm
