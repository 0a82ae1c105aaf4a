/*
 * Byte-level helpers for reading artwork: they load a whole file or stream into memory, step
 * through it by offset, search it and inflate compressed ranges. The scanning functions take the
 * offset by reference and move it only on success, so a caller can try one kind of token after
 * another from the same place. Damaged compressed data raises EArtworkError, while a failed scan
 * just returns false or -1.
 */
#include "formats/artwork/artworkbytes.h"

#include <zlib.h>

#include <algorithm>

namespace qm {

namespace {

bool IsWhite(uint8_t c) { return c == 0 || c == 9 || c == 10 || c == 13 || c == 32; }

}  // namespace

QByteArray ArtworkFileBytes(const QString& aFileName) {
  TMemoryStream stream;
  stream.LoadFromFile(aFileName);
  return stream.Bytes();
}

// Returns the whole content whatever the current position is. A memory stream hands over its bytes
// directly; any other stream is rewound and read to its end.
QByteArray ArtworkStreamBytes(TStream& aStream) {
  if (auto* memory = dynamic_cast<TMemoryStream*>(&aStream)) return memory->Bytes();
  aStream.SetPosition(0);
  return aStream.ReadAll();
}

bool SkipWhiteSpace(const QByteArray& aData, int64_t& aOffset) {
  const int64_t start = aOffset;
  while (aOffset >= 0 && aOffset < aData.size() && IsWhite(uint8_t(aData.at(qsizetype(aOffset))))) ++aOffset;
  // True only when at least one byte was skipped. An offset below 0 or past the end stays as it is
  // and gives false.
  return aOffset > start;
}

// Accepts an optional minus, digits and at most one point, with no plus sign or exponent. From
// "12.5 m" it reads 12.5 and moves the offset by 4; "-.5" is valid, and "1.2.3" is refused as a
// whole. On false both the offset and the value are unchanged.
bool ReadNumber(const QByteArray& aData, int64_t& aOffset, double& aValue) {
  int64_t i = aOffset;
  if (i < 0) return false;
  const int64_t start = i;
  if (i < aData.size() && aData.at(qsizetype(i)) == '-') ++i;
  int points = 0;
  int digits = 0;
  while (i < aData.size()) {
    const char c = aData.at(qsizetype(i));
    if (c == '.') {
      ++points;
    } else if (c >= '0' && c <= '9') {
      ++digits;
    } else {
      break;
    }
    ++i;
  }
  if (digits == 0 || points > 1) return false;
  const QByteArray run = aData.mid(start, i - start);
  bool ok = false;
  const double value = run.toDouble(&ok);
  if (!ok) return false;
  aValue = value;
  aOffset = i;
  return true;
}

// Reads up to the first blank, control or non-ASCII byte. A negative limit means no limit, and a
// limit of 0 always gives false. The text is cleared even when nothing is read.
bool ReadPrintable(const QByteArray& aData, int64_t& aOffset, QByteArray& aText, int aMaxCount) {
  aText.clear();
  int64_t i = aOffset;
  while (i >= 0 && i < aData.size() && (aMaxCount < 0 || aText.size() < aMaxCount)) {
    const uint8_t c = uint8_t(aData.at(qsizetype(i)));
    if (c < 33 || c > 126) break;
    aText.append(char(c));
    ++i;
  }
  if (aText.isEmpty()) return false;
  aOffset = i;
  return true;
}

int64_t FindInStream(const QByteArray& aData, int64_t aStart, const QByteArray& aText, bool aForward) {
  if (aText.isEmpty() || aText.size() > aData.size()) return -1;
  if (aForward) return aData.indexOf(aText, std::max<int64_t>(aStart, 0));
  // The last place where the text still fits: in 10 bytes a text of 3 can start at 7 at most.
  // Negative starts are caught here and above because Qt would count them from the end.
  const int64_t from = std::min<int64_t>(aStart, aData.size() - aText.size());
  if (from < 0) return -1;
  return aData.lastIndexOf(aText, from);
}

QByteArray InflateRange(const QByteArray& aData, int64_t aStart, int64_t aCount, int64_t aCap) {
  // A start outside the data is moved to the nearest end, and a negative count means everything
  // from the start on.
  const int64_t start = std::clamp<int64_t>(aStart < 0 ? 0 : aStart, 0, aData.size());
  const int64_t count = aCount < 0 ? aData.size() - start : std::min<int64_t>(aCount, aData.size() - start);
  if (count <= 0) throw EArtworkError(QStringLiteral("The compressed data at byte %1 is empty.").arg(start));
  z_stream z{};
  if (inflateInit(&z) != Z_OK) throw EArtworkError(QStringLiteral("The compressed data cannot be inflated."));
  QByteArray out;
  const auto* in = reinterpret_cast<const Bytef*>(aData.constData() + start);
  int64_t left = count;
  char buffer[65536];
  int rc = Z_OK;
  z.next_in = const_cast<Bytef*>(in);
  while (rc != Z_STREAM_END) {
    if (z.avail_in == 0 && left > 0) {
      // The input counter of zlib is narrower than 64 bits, so large data is fed in pieces of at
      // most 1 GiB. zlib advances next_in itself.
      const uInt chunk = uInt(std::min<int64_t>(left, 1 << 30));
      z.avail_in = chunk;
      left -= chunk;
    }
    z.next_out = reinterpret_cast<Bytef*>(buffer);
    z.avail_out = sizeof buffer;
    rc = inflate(&z, Z_NO_FLUSH);
    const int64_t produced = int64_t(sizeof buffer) - z.avail_out;
    if (rc != Z_OK && rc != Z_STREAM_END && !(rc == Z_BUF_ERROR && produced > 0)) {
      inflateEnd(&z);
      throw EArtworkError(QStringLiteral("The compressed data at byte %1 is damaged or cut short.").arg(start));
    }
    // Tested before the append, so a small input that expands enormously is stopped at the cap.
    // The message gives the cap in MiB: 67108864 shifted by 20 is 64.
    if (int64_t(out.size()) + produced > aCap) {
      inflateEnd(&z);
      throw EArtworkError(QStringLiteral("The compressed data at byte %1 expands beyond %2 MiB.")
                              .arg(start)
                              .arg(aCap >> 20));
    }
    // Grown by hand so the buffer itself never passes the cap.
    if (out.size() + produced > out.capacity())
      out.reserve(qsizetype(std::min<int64_t>(std::max<int64_t>(2 * out.capacity(), out.size() + produced), aCap)));
    out.append(buffer, qsizetype(produced));
    // No output, no input left and no end mark means the data was cut short. Without this test the
    // loop could go on forever.
    if (rc != Z_STREAM_END && produced == 0 && z.avail_in == 0 && left == 0) {
      inflateEnd(&z);
      throw EArtworkError(QStringLiteral("The compressed data at byte %1 is damaged or cut short.").arg(start));
    }
  }
  // Frees what inflateInit allocated; the throws inside the loop do the same first. Bytes after
  // the end mark are ignored.
  inflateEnd(&z);
  return out;
}

}  // namespace qm
