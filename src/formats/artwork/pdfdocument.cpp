/*
 * Loads a PDF into a bounding box, a header text and two byte streams, the page contents and
 * Illustrator's private data. LoadFromFile and LoadFromStream reduce their source to bytes for
 * LoadFromBytes, which clears the old result, finds the header, runs the inflate size check on the
 * raw bytes and then has qpdf parse them. From there it goes down the page tree along the first
 * kids and stores the box before it decodes the page's streams. Data without a header, encrypted
 * documents and trees without a usable page or box end quietly with TheBoundingBoxValid false;
 * exceeded limits and structures qpdf rejects throw EArtworkError.
 */
#include "formats/artwork/pdfdocument.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <zlib.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <set>
#include <vector>

#include "formats/artwork/artworkbytes.h"

namespace qm {

namespace {

// Page trees and compression layers deeper than this are refused.
constexpr int kMaxDepth = 32;

// The low nibble 8 means deflate, the high nibble gives the window size up to 32 KiB, and the two
// bytes read as one number must divide by 31. 0x78 0x9C passes: 30876 is 996 times 31.
bool IsZlibHeader(const uint8_t* aData, size_t aSize) {
  return aSize >= 2 && (aData[0] & 0x0F) == 8 && (aData[0] >> 4) <= 7 && ((aData[0] << 8) | aData[1]) % 31 == 0;
}

// A chain of inflaters, each fed the output of the one before: only the
// counts are kept.
class TInflateChain {
 public:
  explicit TInflateChain(int64_t aCap) : fCap(aCap) {}
  ~TInflateChain() {
    // A level enters fLevels only after inflateInit succeeded, so each one here has zlib state to
    // free.
    for (auto& level : fLevels) inflateEnd(&level->z);
  }
  // False when the first level is no zlib data or its data is damaged.
  void Feed(size_t aLevel, const uint8_t* aData, size_t aSize);

 private:
  struct TLevel {
    z_stream z{};
    int64_t produced = 0;
    bool done = false;
    bool failed = false;
  };
  int64_t fCap;
  // Held by pointer because zlib's state points back at its z_stream, and because Feed keeps a
  // reference to a level while deeper calls grow the vector.
  std::vector<std::unique_ptr<TLevel>> fLevels;
};

void TInflateChain::Feed(size_t aLevel, const uint8_t* aData, size_t aSize) {
  if (aLevel >= size_t(kMaxDepth))
    throw EArtworkError(QStringLiteral("The PDF holds data compressed more than %1 times over.").arg(kMaxDepth));
  // A missing level opens on the first piece with a zlib header; until one comes, pieces that
  // reach this depth are dropped. The feeding level exists already, so aLevel never exceeds the
  // size.
  if (aLevel == fLevels.size()) {
    if (!IsZlibHeader(aData, aSize)) return;
    auto level = std::make_unique<TLevel>();
    if (inflateInit(&level->z) != Z_OK) return;
    fLevels.push_back(std::move(level));
  }
  TLevel& level = *fLevels[aLevel];
  // Bytes after the end of the zlib data, or after damage, are ignored.
  if (level.done || level.failed) return;
  uint8_t buffer[16384];
  level.z.next_in = const_cast<Bytef*>(aData);
  level.z.avail_in = uInt(aSize);
  // A full output buffer can mean that zlib holds back more, so the loop goes on even without
  // input left.
  while (level.z.avail_in > 0 || level.z.avail_out == 0) {
    level.z.next_out = buffer;
    level.z.avail_out = sizeof buffer;
    const int rc = inflate(&level.z, Z_NO_FLUSH);
    const size_t produced = sizeof buffer - level.z.avail_out;
    level.produced += int64_t(produced);
    if (level.produced > fCap)
      throw EArtworkError(
          QStringLiteral("A compressed stream of the PDF expands beyond %1 MiB.").arg(fCap >> 20));
    // Passed on before rc is looked at, so the last piece of a stream reaches the next level too.
    if (produced > 0) Feed(aLevel + 1, buffer, produced);
    if (rc == Z_STREAM_END) {
      level.done = true;
      return;
    }
    if (rc != Z_OK) {
      // Z_BUF_ERROR means only that no progress was possible; the level stays open for the next
      // piece, while another error code shuts it.
      level.failed = rc != Z_BUF_ERROR;
      return;
    }
    if (produced == 0 && level.z.avail_in == 0) return;
  }
}

// Counts what passes and stops past the cap.
class TCappedPipeline : public Pipeline {
 public:
  TCappedPipeline(int64_t aCap) : Pipeline("artwork", nullptr), fCap(aCap) {}
  void write(unsigned char const* aData, size_t aSize) override {
    // A write that just reaches the cap passes; one byte more and it is refused before any of it
    // is kept.
    if (int64_t(fData.size()) + int64_t(aSize) > fCap) {
      fCapExceeded = true;
      throw std::runtime_error("inflate cap");
    }
    // Grown by hand so the buffer itself never passes the cap.
    const int64_t needed = int64_t(fData.size()) + int64_t(aSize);
    // Capacity 1000, needed 1200 and a cap of 1500 reserve 1500, not 2000.
    if (needed > fData.capacity())
      fData.reserve(qsizetype(std::min<int64_t>(std::max<int64_t>(2 * fData.capacity(), needed), fCap)));
    fData.append(reinterpret_cast<const char*>(aData), qsizetype(aSize));
  }
  void finish() override {}
  QByteArray fData;
  bool fCapExceeded = false;

 private:
  int64_t fCap;
};

QString ObjectName(QPDFObjectHandle& aObject) {
  return aObject.isIndirect() ? QStringLiteral("object %1 %2").arg(aObject.getObjectID()).arg(aObject.getGeneration())
                              : QStringLiteral("a direct object");
}

// The decoded data of a stream; empty when its filters are not supported.
QByteArray StreamData(QPDFObjectHandle aStream) {
  TCappedPipeline pipeline(kArtworkInflateCap);
  bool filtered = false;
  const bool ok = aStream.pipeStreamData(&pipeline, &filtered, 0, qpdf_dl_specialized, true, false);
  if (pipeline.fCapExceeded)
    throw EArtworkError(QStringLiteral("The stream data of %1 expands beyond %2 MiB.")
                            .arg(ObjectName(aStream))
                            .arg(kArtworkInflateCap >> 20));
  if (!ok) throw EArtworkError(QStringLiteral("The stream data of %1 is damaged.").arg(ObjectName(aStream)));
  // Bytes that are still encoded would be taken for page operators; without a /Filter the data is
  // plain and passes.
  if (!filtered && aStream.getDict().hasKey("/Filter")) return QByteArray();
  return pipeline.fData;
}

bool ReadBox(QPDFObjectHandle aBox, double aValues[4]) {
  if (!aBox.isArray() || aBox.getArrayNItems() != 4) return false;
  for (int i = 0; i < 4; ++i) {
    QPDFObjectHandle item = aBox.getArrayItem(i);
    if (!item.isNumber()) return false;
    aValues[i] = item.getNumericValue();
  }
  return true;
}

bool IsName(QPDFObjectHandle aObject, const char* aName) { return aObject.isName() && aObject.getName() == aName; }

}  // namespace

// Needs no parsed PDF: the bytes after a stream keyword and its line end go to a new chain, so
// aCap applies to one body and one level at a time, not to their sum.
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
    // A body without an endstream runs to the end of the data.
    if (end < 0) end = aData.size();
    TInflateChain chain(aCap);
    chain.Feed(0, bytes + start, size_t(end - start));
    at = end;
  }
}

void TPDFArtworkDocument::Clear() {
  // The four box numbers keep their old values, so they mean something only while this flag is
  // set.
  TheBoundingBoxValid = false;
  ContentsStream.Clear();
  IllustratorStream.Clear();
}

void TPDFArtworkDocument::LoadFromFile(const QString& aFileName) {
  TMemoryStream stream;
  stream.LoadFromFile(aFileName);
  LoadFromBytes(stream.Bytes());
}

void TPDFArtworkDocument::LoadFromStream(TStream& aStream) {
  // A memory stream is asked for its bytes directly, without a change to its position; another
  // stream is rewound first so that ReadAll starts at the beginning.
  if (auto* memory = dynamic_cast<TMemoryStream*>(&aStream)) {
    LoadFromBytes(memory->Bytes());
    return;
  }
  aStream.SetPosition(0);
  LoadFromBytes(aStream.ReadAll());
}

void TPDFArtworkDocument::LoadFromBytes(const QByteArray& aData) {
  Clear();
  const int64_t header = FindInStream(aData, 0, "%PDF", true);
  if (header < 0) return;
  int64_t offset = header;
  ReadPrintable(aData, offset, Header);
  // Has to come before processMemoryFile: qpdf inflates object and cross-reference streams itself
  // while it parses, outside TCappedPipeline.
  CheckInflatedSizes(aData, kArtworkInflateCap);

  QPDF pdf;
  pdf.setSuppressWarnings(true);
  try {
    pdf.processMemoryFile("artwork", aData.constData(), size_t(aData.size()));
  } catch (const std::exception& e) {
    // qpdf refuses an encrypted document it cannot open: such documents are
    // not read, which is no error.
    if (aData.contains("/Encrypt")) return;
    throw EArtworkError(QStringLiteral("The PDF cannot be read: %1").arg(QString::fromUtf8(e.what())));
  }
  if (pdf.isEncrypted()) return;

  try {
    QPDFObjectHandle node = pdf.getRoot();
    if (!node.isDictionary() || !IsName(node.getKey("/Type"), "/Catalog")) return;
    node = node.getKey("/Pages");
    std::set<QPDFObjGen> visited;
    double media[4], crop[4];
    bool hasMedia = false, hasCrop = false;
    for (int depth = 0;; ++depth) {
      if (!node.isDictionary()) return;
      if (node.isIndirect() && !visited.insert(node.getObjGen()).second)
        throw EArtworkError(QStringLiteral("The page tree of the PDF refers to itself at %1.").arg(ObjectName(node)));
      if (depth > kMaxDepth)
        throw EArtworkError(QStringLiteral("The page tree of the PDF is more than %1 levels deep.").arg(kMaxDepth));
      // The nearest node's box counts, the page's own first.
      if (ReadBox(node.getKey("/MediaBox"), media)) hasMedia = true;
      if (ReadBox(node.getKey("/CropBox"), crop)) hasCrop = true;
      if (IsName(node.getKey("/Type"), "/Page")) break;
      QPDFObjectHandle kids = node.getKey("/Kids");
      if (!kids.isArray() || kids.getArrayNItems() == 0) return;
      node = kids.getArrayItem(0);
    }
    if (!hasMedia && !hasCrop) return;
    const double* box = hasCrop ? crop : media;
    TheBoundingBoxLeft = box[0];
    TheBoundingBoxBottom = box[1];
    TheBoundingBoxRight = box[2];
    TheBoundingBoxTop = box[3];
    TheBoundingBoxValid = true;

    QPDFObjectHandle contents = node.getKey("/Contents");
    QByteArray data;
    if (contents.isStream()) {
      data = StreamData(contents);
    } else if (contents.isArray()) {
      const int count = contents.getArrayNItems();
      for (int i = 0; i < count; ++i) {
        QPDFObjectHandle part = contents.getArrayItem(i);
        if (!part.isStream()) {
          data.clear();
          break;
        }
        const QByteArray piece = StreamData(part);
        if (piece.isEmpty()) continue;
        // Parts break only between tokens, yet need not end in white space.
        if (!data.isEmpty()) data.append('\n');
        data.append(piece);
      }
    }
    ContentsStream.SetBytes(data);

    QPDFObjectHandle piece = node.getKey("/PieceInfo");
    if (piece.isDictionary()) {
      QPDFObjectHandle illustrator = piece.getKey("/Illustrator");
      // The default handle stands for no dictionary; isInitialized is tested first, so getKey is
      // never called on it.
      QPDFObjectHandle priv = illustrator.isDictionary() ? illustrator.getKey("/Private") : QPDFObjectHandle();
      if (priv.isInitialized() && priv.isDictionary() && priv.getKey("/NumBlock").isInteger()) {
        const long long blocks = priv.getKey("/NumBlock").getIntValue();
        QByteArray privateData;
        bool complete = blocks >= 0;
        // With /NumBlock 1 this reads /AIMetaData and /AIPrivateData1; a negative count reads
        // nothing.
        for (long long i = 0; complete && i <= blocks; ++i) {
          const std::string key = i == 0 ? std::string("/AIMetaData") : "/AIPrivateData" + std::to_string(i);
          QPDFObjectHandle block = priv.getKey(key);
          if (!block.isStream()) {
            complete = false;
            break;
          }
          privateData.append(StreamData(block));
        }
        // All blocks or none: a gap in the sequence leaves the stream empty.
        IllustratorStream.SetBytes(complete ? privateData : QByteArray());
      }
    }
  } catch (const EArtworkError&) {
    // Keeps the text of errors raised above, without the prefix the handler below adds.
    throw;
  } catch (const std::exception& e) {
    // The box and contents may be set by now.
    Clear();
    throw EArtworkError(QStringLiteral("The PDF cannot be read: %1").arg(QString::fromUtf8(e.what())));
  }
}

}  // namespace qm
