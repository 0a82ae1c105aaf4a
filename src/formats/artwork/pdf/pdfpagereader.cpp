/*
 * Opens a PDF in memory with qpdf, goes down the page tree along the first kids to a page and
 * gathers its box, contents and Illustrator data in one struct. ReadPdfFirstPage handles opening,
 * encryption and the translation of exceptions into EPdfPageReadError; ReadPage fills the struct
 * step by step, and StreamData runs stream data through a capped pipeline. A missing page or box
 * ends the reading without an error, so a caller has to look at HasBox and Encrypted.
 */
#include "formats/artwork/pdf/pdfpagereader.h"

#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>

#include <algorithm>
#include <set>
#include <string_view>

namespace qm {

namespace {

// Keeps what passes and stops past the cap.
class TCappedPipeline : public Pipeline {
 public:
  explicit TCappedPipeline(int64_t aCap) : Pipeline("artwork", nullptr), fCap(aCap) {}
  void write(unsigned char const* aData, size_t aSize) override {
    // Counted in signed 64 bits before anything is appended: with a cap of 100 and 90 bytes held,
    // a write of 20 needs 110 and is refused whole, while a write of 10 still fits.
    const int64_t needed = int64_t(fData.size()) + int64_t(aSize);
    if (needed > fCap) {
      // Set before the throw, so StreamData can tell a cap overrun from damaged data.
      fCapExceeded = true;
      throw std::runtime_error("inflate cap");
    }
    // Grown by hand so the buffer itself never passes the cap.
    if (size_t(needed) > fData.capacity()) {
      // Doubling keeps repeated small writes cheap. Capacity 400, needed 500 and cap 700 give 800,
      // which the next line cuts to 700.
      int64_t grown = std::max<int64_t>(int64_t(2 * fData.capacity()), needed);
      fData.reserve(size_t(std::min<int64_t>(grown, fCap)));
    }
    fData.append(reinterpret_cast<const char*>(aData), aSize);
  }
  void finish() override {}
  std::string fData;
  bool fCapExceeded = false;

 private:
  int64_t fCap;
};

std::string ObjectName(QPDFObjectHandle& aObject) {
  return aObject.isIndirect()
             ? "object " + std::to_string(aObject.getObjectID()) + " " + std::to_string(aObject.getGeneration())
             : std::string("a direct object");
}

// The decoded data of a stream; empty when its filters are not supported.
std::string StreamData(QPDFObjectHandle aStream, int64_t aCap) {
  TCappedPipeline pipeline(aCap);
  bool filtered = false;
  // This decode level undoes lossless filters but leaves lossy image ones such as DCTDecode alone;
  // filtered then stays false.
  const bool ok = aStream.pipeStreamData(&pipeline, &filtered, 0, qpdf_dl_specialized, true, false);
  if (pipeline.fCapExceeded)
    throw EPdfPageReadError("The stream data of " + ObjectName(aStream) + " expands beyond " +
                            std::to_string(aCap >> 20) + " MiB.");
  if (!ok) throw EPdfPageReadError("The stream data of " + ObjectName(aStream) + " is damaged.");
  if (!filtered && aStream.getDict().hasKey("/Filter")) return std::string();
  return std::move(pipeline.fData);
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

void ReadPage(QPDF& aPdf, TPdfFirstPage& aPage, int64_t aCap, int aMaxDepth) {
  QPDFObjectHandle node = aPdf.getRoot();
  if (!node.isDictionary() || !IsName(node.getKey("/Type"), "/Catalog")) return;
  node = node.getKey("/Pages");
  std::set<QPDFObjGen> visited;
  double media[4], crop[4];
  bool hasMedia = false, hasCrop = false;
  for (int depth = 0;; ++depth) {
    if (!node.isDictionary()) return;
    // Direct objects have no number of their own to remember, so the depth check alone bounds
    // them.
    if (node.isIndirect() && !visited.insert(node.getObjGen()).second)
      throw EPdfPageReadError("The page tree of the PDF refers to itself at " + ObjectName(node) + ".");
    if (depth > aMaxDepth)
      throw EPdfPageReadError("The page tree of the PDF is more than " + std::to_string(aMaxDepth) + " levels deep.");
    // The nearest node's box counts, the page's own first.
    if (ReadBox(node.getKey("/MediaBox"), media)) hasMedia = true;
    if (ReadBox(node.getKey("/CropBox"), crop)) hasCrop = true;
    if (IsName(node.getKey("/Type"), "/Page")) break;
    QPDFObjectHandle kids = node.getKey("/Kids");
    if (!kids.isArray() || kids.getArrayNItems() == 0) return;
    // The first kid alone is followed: if it leads to no page, its siblings are not tried.
    node = kids.getArrayItem(0);
  }
  if (!hasMedia && !hasCrop) return;
  // A crop box wins even when it is inherited and the media box is the page's own.
  const double* box = hasCrop ? crop : media;
  for (int i = 0; i < 4; ++i) aPage.Box[i] = box[i];
  aPage.HasBox = true;

  QPDFObjectHandle contents = node.getKey("/Contents");
  if (contents.isStream()) {
    aPage.Contents = StreamData(contents, aCap);
  } else if (contents.isArray()) {
    const int count = contents.getArrayNItems();
    for (int i = 0; i < count; ++i) {
      QPDFObjectHandle part = contents.getArrayItem(i);
      if (!part.isStream()) {
        // One part that is no stream voids the contents gathered so far, but the box stands and
        // the private data is still read.
        aPage.Contents.clear();
        break;
      }
      const std::string piece = StreamData(part, aCap);
      if (piece.empty()) continue;
      // Parts break only between tokens, yet need not end in white space.
      if (!aPage.Contents.empty()) aPage.Contents += '\n';
      aPage.Contents += piece;
    }
  }

  QPDFObjectHandle pieceInfo = node.getKey("/PieceInfo");
  if (!pieceInfo.isDictionary()) return;
  QPDFObjectHandle illustrator = pieceInfo.getKey("/Illustrator");
  if (!illustrator.isDictionary()) return;
  QPDFObjectHandle data = illustrator.getKey("/Private");
  if (!data.isDictionary() || !data.getKey("/NumBlock").isInteger()) return;
  const long long blocks = data.getKey("/NumBlock").getIntValue();
  if (blocks < 0) return;
  // Kept apart from aPage until complete, as the loop can return midway.
  std::string joined;
  // The bound is inclusive because block 0 is the metadata: a /NumBlock of 2 reads /AIMetaData,
  // /AIPrivateData1 and /AIPrivateData2.
  for (long long i = 0; i <= blocks; ++i) {
    const std::string key = i == 0 ? std::string("/AIMetaData") : "/AIPrivateData" + std::to_string(i);
    QPDFObjectHandle block = data.getKey(key);
    // A missing block leaves no private data at all.
    if (!block.isStream()) return;
    joined += StreamData(block, aCap);
  }
  aPage.Illustrator = std::move(joined);
}

}  // namespace

TPdfFirstPage ReadPdfFirstPage(const char* aData, size_t aSize, int64_t aCap, int aMaxDepth) {
  TPdfFirstPage page;
  // qpdf reads from aData in place, so the buffer has to outlive this object; the page holds its
  // own strings.
  QPDF pdf;
  pdf.setSuppressWarnings(true);
  try {
    pdf.processMemoryFile("artwork", aData, aSize);
  } catch (const std::exception& e) {
    // qpdf refuses an encrypted document it cannot open: such documents are
    // not read, which is no error.
    if (std::string_view(aData, aSize).find("/Encrypt") != std::string_view::npos) {
      page.Encrypted = true;
      return page;
    }
    throw EPdfPageReadError(std::string("The PDF cannot be read: ") + e.what());
  }
  if (pdf.isEncrypted()) {
    page.Encrypted = true;
    return page;
  }
  try {
    ReadPage(pdf, page, aCap, aMaxDepth);
  } catch (const EPdfPageReadError&) {
    // Caught ahead of std::exception, its base, whose handler would put a second prefix on the
    // message.
    throw;
  } catch (const std::exception& e) {
    throw EPdfPageReadError(std::string("The PDF cannot be read: ") + e.what());
  }
  return page;
}

}  // namespace qm
