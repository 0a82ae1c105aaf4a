/*
 * Loads the first page of a PDF for the outline import. LoadFromBytes looks for the header, runs
 * CheckInflatedSizes and only then calls ReadPdfFirstPage, whose box, contents and Illustrator
 * data it copies into the document's members. The size check uses TInflateChain, which inflates
 * into a small buffer and passes each piece to the next level, so output is counted but not
 * stored.
 */
#include "formats/artwork/pdf/pdfdocument.h"

#include <zlib.h>

#include <memory>
#include <vector>

#include "formats/artwork/artworkbytes.h"
#include "formats/artwork/pdf/pdfpagereader.h"

namespace qm {

namespace {

// Page trees and compression layers deeper than this are refused.
constexpr int kMaxDepth = 32;

// For the bytes 78 9C the low half of the first is 8, the high half 7, and 0x789C is 30876, or 31
// times 996, so they pass.
bool IsZlibHeader(const uint8_t* aData, size_t aSize) {
  return aSize >= 2 && (aData[0] & 0x0F) == 8 && (aData[0] >> 4) <= 7 && ((aData[0] << 8) | aData[1]) % 31 == 0;
}

// A chain of inflaters, each fed the output of the one before: only the
// counts are kept.
class TInflateChain {
 public:
  explicit TInflateChain(int64_t aCap) : fCap(aCap) {}
  // Also runs when Feed throws, so zlib's memory is released on that path too.
  ~TInflateChain() {
    for (auto& level : fLevels) inflateEnd(&level->z);
  }
  // Data that is no zlib stream, or damaged, is passed over: qpdf reports it.
  void Feed(size_t aLevel, const uint8_t* aData, size_t aSize);

 private:
  struct TLevel {
    z_stream z{};
    int64_t produced = 0;
    bool done = false;
    bool failed = false;
  };
  int64_t fCap;
  // Held by pointer because zlib's state refers back to its z_stream; a vector that moved the
  // levels while growing would break them.
  std::vector<std::unique_ptr<TLevel>> fLevels;
};

void TInflateChain::Feed(size_t aLevel, const uint8_t* aData, size_t aSize) {
  if (aLevel >= size_t(kMaxDepth))
    throw EArtworkError(QStringLiteral("The PDF holds data compressed more than %1 times over.").arg(kMaxDepth));
  if (aLevel == fLevels.size()) {
    if (!IsZlibHeader(aData, aSize)) return;
    auto level = std::make_unique<TLevel>();
    if (inflateInit(&level->z) != Z_OK) return;
    fLevels.push_back(std::move(level));
  }
  TLevel& level = *fLevels[aLevel];
  if (level.done || level.failed) return;
  // One buffer per level of recursion: 32 levels of 16 KiB take 512 KiB of stack.
  uint8_t buffer[16384];
  level.z.next_in = const_cast<Bytef*>(aData);
  level.z.avail_in = uInt(aSize);
  // A full output buffer may mean that more output is pending though the input is used up, so the
  // loop goes on.
  while (level.z.avail_in > 0 || level.z.avail_out == 0) {
    level.z.next_out = buffer;
    level.z.avail_out = sizeof buffer;
    const int rc = inflate(&level.z, Z_NO_FLUSH);
    const size_t produced = sizeof buffer - level.z.avail_out;
    level.produced += int64_t(produced);
    // Checked before the piece goes deeper; each level has its own count against the cap.
    if (level.produced > fCap)
      throw EArtworkError(
          QStringLiteral("A compressed stream of the PDF expands beyond %1 MiB.").arg(fCap >> 20));
    if (produced > 0) Feed(aLevel + 1, buffer, produced);
    if (rc == Z_STREAM_END) {
      level.done = true;
      return;
    }
    if (rc != Z_OK) {
      // Z_BUF_ERROR only means no progress was possible, so the level can go on with the next
      // piece.
      level.failed = rc != Z_BUF_ERROR;
      return;
    }
    if (produced == 0 && level.z.avail_in == 0) return;
  }
}

}  // namespace

void CheckInflatedSizes(const QByteArray& aData, int64_t aCap) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(aData.constData());
  qsizetype at = 0;
  while ((at = aData.indexOf("stream", at)) >= 0) {
    qsizetype start = at + 6;
    at = start;
    if (start < aData.size() && aData[start] == '\r') ++start;
    if (start >= aData.size() || aData[start] != '\n') continue;
    ++start;
    qsizetype end = aData.indexOf("endstream", start);
    if (end < 0) end = aData.size();
    TInflateChain chain(aCap);
    chain.Feed(0, bytes + start, size_t(end - start));
    at = end;
  }
}

void TPDFArtworkDocument::Clear() {
  TheBoundingBoxValid = false;
  ContentsStream.Clear();
  IllustratorStream.Clear();
}

void TPDFArtworkDocument::LoadFromFile(const QString& aFileName) { LoadFromBytes(ArtworkFileBytes(aFileName)); }

void TPDFArtworkDocument::LoadFromStream(TStream& aStream) { LoadFromBytes(ArtworkStreamBytes(aStream)); }

void TPDFArtworkDocument::LoadFromBytes(const QByteArray& aData) {
  Clear();
  // The header may stand anywhere in the data, not just at the start.
  const int64_t header = FindInStream(aData, 0, "%PDF", true);
  if (header < 0) return;
  int64_t offset = header;
  ReadPrintable(aData, offset, Header);
  CheckInflatedSizes(aData, kArtworkInflateCap);

  TPdfFirstPage page;
  try {
    page = ReadPdfFirstPage(aData.constData(), size_t(aData.size()), kArtworkInflateCap, kMaxDepth);
  } catch (const EPdfPageReadError& e) {
    // Callers thus meet one error type for artwork.
    throw EArtworkError(QString::fromUtf8(e.what()));
  }
  // Leaves the members as Clear set them, with only Header filled.
  if (page.Encrypted || !page.HasBox) return;
  // The box comes as left, bottom, right, top.
  TheBoundingBoxLeft = page.Box[0];
  TheBoundingBoxBottom = page.Box[1];
  TheBoundingBoxRight = page.Box[2];
  TheBoundingBoxTop = page.Box[3];
  TheBoundingBoxValid = true;
  ContentsStream.SetBytes(QByteArray::fromStdString(page.Contents));
  IllustratorStream.SetBytes(QByteArray::fromStdString(page.Illustrator));
}

}  // namespace qm
