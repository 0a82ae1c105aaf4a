#include "document/bvcresourcegroupinline.h"

#include <zlib.h>

#include <limits>

#include "foundation/classes.streams.h"

namespace qm {

TbvcResourceGroupInline* CodePageResources = nullptr;

namespace {

// A 4-byte little-endian uncompressed size, then the zlib stream.
QByteArray Deflate(const QByteArray& aData) {
  uLongf bound = compressBound(static_cast<uLong>(aData.size()));
  QByteArray out(4 + static_cast<qsizetype>(bound), '\0');
  const uint32_t size = static_cast<uint32_t>(aData.size());
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  if (compress2(reinterpret_cast<Bytef*>(out.data() + 4), &bound, reinterpret_cast<const Bytef*>(aData.constData()),
                static_cast<uLong>(aData.size()), Z_BEST_COMPRESSION) != Z_OK)
    throw EResourceGroupError(QStringLiteral("Resource could not be compressed."));
  out.resize(4 + static_cast<qsizetype>(bound));
  return out;
}

bool Inflate(const QByteArray& aBlob, QByteArray& aData) {
  if (aBlob.size() < 4) return false;
  uint32_t size = 0;
  for (int i = 0; i < 4; ++i) size |= uint32_t(uint8_t(aBlob[i])) << (8 * i);
  // A blob never inflates beyond what zlib can reach from its length.
  if (size > static_cast<uint64_t>(aBlob.size()) * 1032u + 64u) return false;
  aData.resize(static_cast<qsizetype>(size));
  uLongf length = size;
  if (uncompress(reinterpret_cast<Bytef*>(aData.data()), &length,
                 reinterpret_cast<const Bytef*>(aBlob.constData() + 4), static_cast<uLong>(aBlob.size() - 4)) != Z_OK ||
      length != size)
    return false;
  return true;
}

}  // namespace

void TbvcResourceGroupInline::AddResource(const QString& aResourceName, const QByteArray& aData) {
  fBlobs.insert(aResourceName, Deflate(aData));
}

void TbvcResourceGroupInline::GetResource(const QString& aResourceName, TStream& aStream) const {
  const auto it = fBlobs.constFind(aResourceName);
  if (it == fBlobs.constEnd()) RaiseError(QStringLiteral("Resource ") + aResourceName + QStringLiteral(" not found."));
  QByteArray data;
  if (!Inflate(it.value(), data)) RaiseError(QStringLiteral("Resource ") + aResourceName + QStringLiteral(" is corrupt."));
  aStream.WriteBuffer(data.constData(), data.size());
}

}  // namespace qm
