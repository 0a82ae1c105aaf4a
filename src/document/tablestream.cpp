/*
 * Reads and writes kept tables as sized byte blocks, singly or as a versioned list whose tables
 * the caller's aAdd creates.
 */
#include "document/tablestream.h"

#include "fontdata/fontdata.streams.h"

namespace qm {

void TTableStream::LoadFromStreamEx(TStream& aStream) {
  Clear();
  const uint32_t count = ReadUInt32(aStream);
  aStream.RequireRemaining(count, "kept table");
  if (count > 0) Stream().CopyFrom(aStream, count);
  // Rewound so that the next reader starts at the first byte.
  Stream().SetPosition(0);
}

void TTableStream::SaveToStreamEx(TStream& aStream) const {
  const QByteArray& bytes = Stream().Bytes();
  WriteUInt32(aStream, static_cast<uint32_t>(bytes.size()));
  if (!bytes.isEmpty()) aStream.WriteBuffer(bytes.constData(), bytes.size());
}

void LoadTableStreamList(TStream& aStream, const std::function<TTableStream*(const TTag&)>& aAdd) {
  const uint32_t version = ReadUInt32(aStream);
  // Returns before a count is read, so the version is all that is consumed.
  if (version == 1) return;
  const uint32_t count = ReadUInt32(aStream);
  // Every table takes at least its tag and its byte count.
  aStream.RequireRemaining(int64_t(count) * 8, "kept table list");
  for (uint32_t i = 0; i < count; ++i) {
    const TTag tag = ReadTag(aStream);
    // The table joins the list before its bytes are read, so it stays there if the read raises.
    aAdd(tag)->LoadFromStreamEx(aStream);
  }
}

void SaveTableStreamList(TStream& aStream, const std::vector<const TTableStream*>& aTables) {
  WriteUInt32(aStream, 2);
  WriteUInt32(aStream, static_cast<uint32_t>(aTables.size()));
  for (const TTableStream* table : aTables) {
    WriteTag(aStream, table->TableTag());
    table->SaveToStreamEx(aStream);
  }
}

}  // namespace qm
