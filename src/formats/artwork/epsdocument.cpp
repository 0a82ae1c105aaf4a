/*
 * Cuts the drawing out of an EPS or Illustrator file by searching for its structuring comments.
 * Both loaders end in Load, which unpacks compressed data and calls itself on the result, or else
 * reads the bounding box and copies the part between setup and trailer to ContentsStream. Data
 * without the header leaves the box invalid and the contents empty.
 */
#include "formats/artwork/epsdocument.h"

#include "formats/artwork/artworkbytes.h"

namespace qm {

// The four box numbers keep their old values, so TheBoundingBoxValid has to be tested before they
// are used.
void TEPSArtworkDocument::Clear() {
  TheBoundingBoxValid = false;
  ContentsStream.Clear();
}

void TEPSArtworkDocument::LoadFromFile(const QString& aFileName) { LoadFromBytes(ArtworkFileBytes(aFileName)); }

void TEPSArtworkDocument::LoadFromStream(TStream& aStream) { LoadFromBytes(ArtworkStreamBytes(aStream)); }

void TEPSArtworkDocument::LoadFromBytes(const QByteArray& aData) { Load(aData, 0); }

void TEPSArtworkDocument::Load(const QByteArray& aData, int aDepth) {
  Clear();
  const int64_t header = FindInStream(aData, 0, "%!PS-Adobe-", true);
  if (header < 0) return;
  static const QByteArray kCompressed = "%AI12_CompressedData";
  const int64_t compressed = FindInStream(aData, 0, kCompressed, true);
  if (compressed >= 1) {
    if (aDepth >= kMaxNesting)
      throw EArtworkError(
          QStringLiteral("The Illustrator data is compressed more than %1 levels deep.").arg(kMaxNesting));
    const QByteArray inflated = InflateRange(aData, compressed + kCompressed.size(), -1);
    Load(inflated, aDepth + 1);
    return;
  }
  int64_t offset = header;
  ReadPrintable(aData, offset, Header);

  int64_t start = 0;
  const int64_t box = FindInStream(aData, offset, "%%BoundingBox:", true);
  if (box >= 0) {
    // 14 is the length of "%%BoundingBox:".
    int64_t at = box + 14;
    double values[4] = {0, 0, 0, 0};
    int read = 0;
    for (; read < 4; ++read) {
      SkipWhiteSpace(aData, at);
      // A box given as "(atend)" stops at the first value and stays invalid.
      if (!ReadNumber(aData, at, values[read])) break;
    }
    if (read == 4) {
      TheBoundingBoxLeft = values[0];
      TheBoundingBoxBottom = values[1];
      TheBoundingBoxRight = values[2];
      TheBoundingBoxTop = values[3];
      TheBoundingBoxValid = true;
    }
    start = at;
  }

  const int64_t beginProlog = FindInStream(aData, start, "%%BeginProlog", true);
  const int64_t endProlog = FindInStream(aData, start, "%%EndProlog", true);
  if (endProlog > start) {
    start = endProlog;
    // Such a prolog defines "C" as a relative curve; the flag carries that to the content scanner.
    if (beginProlog > 0 && FindInStream(aData, beginProlog, "/C/rcurveto", true) >= 0) ProcessRelativeCurve = true;
  }
  const int64_t endSetup = FindInStream(aData, endProlog >= 0 ? endProlog : 0, "%%EndSetup", true);
  if (endSetup > start) start = endSetup;
  const int64_t endPageSetup = FindInStream(aData, endSetup >= 0 ? endSetup : 0, "%%EndPageSetup", true);
  if (endPageSetup > start) start = endPageSetup;

  // Searching backward picks the last marker, past those of earlier pages or embedded files.
  int64_t end = FindInStream(aData, aData.size() - 1, "%%PageTrailer", false);
  if (end < 0) end = FindInStream(aData, aData.size() - 1, "%%Trailer", false);
  if (end < 0) end = FindInStream(aData, aData.size() - 1, "%%EOF", false);
  if (end < 0) end = aData.size();
  // The slice starts with the marker found last, which the scanner skips as a comment.
  if (end > start) ContentsStream.SetBytes(aData.mid(start, end - start));
}

}  // namespace qm
