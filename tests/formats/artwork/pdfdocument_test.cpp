// The PDF reader: the first page's box with inheritance, its contents, the
// Illustrator private data, encrypted documents, and hostile structure.
#include <gtest/gtest.h>

#include <zlib.h>

#include "deflatetestsupport.h"
#include "formats/artwork/artworkbytes.h"
#include "formats/artwork/pdf/pdfdocument.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

// A PDF of the given objects (object 1 first) with a classic table.
QByteArray BuildPdf(const QList<QByteArray>& aObjects) {
  QByteArray out = "%PDF-1.5\n";
  QList<qsizetype> offsets;
  for (int i = 0; i < aObjects.size(); ++i) {
    // Recorded before the object is appended, so the offset points at its "N 0 obj" line. The
    // first is 9, the length of the header line.
    offsets << out.size();
    // Numbers follow the position in the list, so references such as 4 0 R in the cases depend on
    // the order of their objects. Inserting one shifts those after it.
    out += QByteArray::number(i + 1) + " 0 obj\n" + aObjects[i] + "\nendobj\n";
  }
  const qsizetype xref = out.size();
  // Entry 0 is the head of the free list required in a classic table, so four objects make a table
  // of five entries.
  out += "xref\n0 " + QByteArray::number(aObjects.size() + 1) + "\n0000000000 65535 f \n";
  // An entry must be exactly 20 bytes, because readers find entry n by multiplication. Offset 9
  // becomes 0000000009 00000 n, followed by a space and a line break.
  for (qsizetype offset : offsets) out += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
  // The root is fixed to object 1, so the catalog has to come first in the list.
  out += "trailer\n<< /Size " + QByteArray::number(aObjects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         QByteArray::number(xref) + "\n%%EOF\n";
  return out;
}

// The length covers aData alone, without the line break before endstream. Data must be passed
// already encoded; aDictionary merely adds entries such as /Filter, it does not compress anything.
QByteArray Stream(const QByteArray& aData, const QByteArray& aDictionary = QByteArray()) {
  return "<< /Length " + QByteArray::number(aData.size()) + " " + aDictionary + " >>\nstream\n" + aData +
         "\nendstream";
}

using qmtest::Deflate;

using qmtest::DeflateZeros;

// Points at object 2, so the root of the page tree has to be second in lists that begin with this
// catalog.
const QByteArray kCatalog = "<< /Type /Catalog /Pages 2 0 R >>";

struct TPdfCase {
  const char* fName;
  QList<QByteArray> fObjects;
  bool fValid;
  // Left, bottom, right, top; not compared when fValid is false.
  double fBox[4];
  // The bytes after the filters are undone. They can be empty even though the box is valid.
  QByteArray fContents;
};

TEST(PdfDocumentTest, FirstPage) {
  // Rules the cases fix: a crop box wins over the media box, and a page without a box takes its
  // parent's. With no box at all the contents stay empty too, although object 4 holds x. Parts of
  // a contents array are decoded separately and joined by one line break. A single element that is
  // not a stream empties the whole result, so the a before the 42 is lost as well. In the
  // two-level tree the descent goes 2, 3, 4 and does not reach page 6.
  const TPdfCase cases[] = {
      {"media box",
       {kCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /Contents 4 0 R >>", Stream("0 0 m")},
       true, {0, 0, 200, 100}, "0 0 m"},
      {"crop box first",
       {kCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 100] /CropBox [10 20 30 40] /Contents 4 0 R >>",
        Stream("x")},
       true, {10, 20, 30, 40}, "x"},
      {"box inherited from the root",
       {kCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 /MediaBox [0 0 50 60] >>",
        "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>", Stream("x")},
       true, {0, 0, 50, 60}, "x"},
      {"box given by reference",
       {kCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox 5 0 R /Contents 4 0 R >>", Stream("x"), "[1 2 3 4]"},
       true, {1, 2, 3, 4}, "x"},
      {"no box",
       {kCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>", "<< /Type /Page /Parent 2 0 R /Contents 4 0 R >>",
        Stream("x")},
       false, {0, 0, 0, 0}, ""},
      {"two-level tree takes the first leaf",
       {kCatalog, "<< /Type /Pages /Kids [3 0 R 6 0 R] /Count 2 >>",
        "<< /Type /Pages /Parent 2 0 R /Kids [4 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 3 0 R /MediaBox [0 0 1 1] /Contents 5 0 R >>", Stream("first"),
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 2 2] /Contents 7 0 R >>", Stream("second")},
       true, {0, 0, 1, 1}, "first"},
      {"contents array joined",
       {kCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1 1] /Contents [4 0 R 5 0 R 6 0 R] >>", Stream("a"),
        Stream(Deflate("b"), "/Filter /FlateDecode"), Stream("c")},
       true, {0, 0, 1, 1}, "a\nb\nc"},
      {"contents array with a non-stream",
       {kCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1 1] /Contents [4 0 R 5 0 R] >>", Stream("a"), "42"},
       true, {0, 0, 1, 1}, ""},
      {"reference with two spaces",
       {kCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1 1] /Contents 4  0 R >>", Stream("x")},
       true, {0, 0, 1, 1}, "x"},
      {"null is a value",
       {kCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /Annots null /MediaBox [0 0 1 1] /Contents 4 0 R >>", Stream("x")},
       true, {0, 0, 1, 1}, "x"},
      {"image filter gives no data",
       {kCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1 1] /Contents 4 0 R >>",
        Stream("raw", "/Filter /CCITTFaxDecode")},
       true, {0, 0, 1, 1}, ""},
  };
  for (const TPdfCase& c : cases) {
    TPDFArtworkDocument document;
    document.LoadFromBytes(BuildPdf(c.fObjects));
    EXPECT_EQ(document.TheBoundingBoxValid, c.fValid) << c.fName;
    if (c.fValid) {
      EXPECT_EQ(document.TheBoundingBoxLeft, c.fBox[0]) << c.fName;
      EXPECT_EQ(document.TheBoundingBoxBottom, c.fBox[1]) << c.fName;
      EXPECT_EQ(document.TheBoundingBoxRight, c.fBox[2]) << c.fName;
      EXPECT_EQ(document.TheBoundingBoxTop, c.fBox[3]) << c.fName;
    }
    EXPECT_EQ(document.ContentsStream.Bytes(), c.fContents) << c.fName;
  }
}

TEST(PdfDocumentTest, IllustratorPrivateData) {
  // Builds nine objects: 5 leads to the private dictionary 6, which is the argument, and 7, 8 and
  // 9 hold the metadata and two data blocks. The second block is compressed to show that blocks
  // are decoded before they are joined.
  auto pdf = [](const QByteArray& aPrivate) {
    return BuildPdf({kCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                     "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1 1] /Contents 4 0 R "
                     "/PieceInfo << /Illustrator 5 0 R >> >>",
                     Stream("c"), "<< /Private 6 0 R >>", aPrivate, Stream("meta;"), Stream("one;"),
                     Stream(Deflate("two;"), "/Filter /FlateDecode")});
  };
  TPDFArtworkDocument complete;
  complete.LoadFromBytes(pdf("<< /NumBlock 2 /AIMetaData 7 0 R /AIPrivateData1 8 0 R /AIPrivateData2 9 0 R >>"));
  // Metadata comes first, then the blocks in the order of their numbers, with nothing between
  // them.
  EXPECT_EQ(complete.IllustratorStream.Bytes(), QByteArray("meta;one;two;"));
  TPDFArtworkDocument missing;
  // Three blocks are announced but AIPrivateData3 is absent. The private data is then dropped as a
  // whole, not cut to the two blocks found, while the page contents are still read.
  missing.LoadFromBytes(pdf("<< /NumBlock 3 /AIMetaData 7 0 R /AIPrivateData1 8 0 R /AIPrivateData2 9 0 R >>"));
  EXPECT_EQ(missing.IllustratorStream.Bytes(), QByteArray());
  EXPECT_EQ(missing.ContentsStream.Bytes(), QByteArray("c"));
}

TEST(PdfDocumentTest, NotAPdfOrEncryptedIsQuiet) {
  TPDFArtworkDocument text;
  // Loading data of another format must return normally. The PostScript box in it must not be
  // taken for a page box.
  text.LoadFromBytes("%!PS-Adobe-3.0\n%%BoundingBox: 0 0 1 1\n");
  EXPECT_FALSE(text.TheBoundingBoxValid);

  TPDFArtworkDocument encrypted;
  encrypted.LoadFromFile(qmtest::FixturePath(QStringLiteral("artwork/encrypted.pdf")));
  EXPECT_FALSE(encrypted.TheBoundingBoxValid);
  EXPECT_EQ(encrypted.ContentsStream.Size(), 0);

  // Bytes before the header are passed over.
  TPDFArtworkDocument prefixed;
  // The prefix is added after the table is built, so the stored offsets are five bytes lower than
  // the real positions, and the page must be found all the same.
  prefixed.LoadFromBytes("junk\n" + BuildPdf({kCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                               "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1 1] /Contents 4 0 R >>",
                                               Stream("c")}));
  EXPECT_TRUE(prefixed.TheBoundingBoxValid);
  EXPECT_EQ(prefixed.ContentsStream.Bytes(), QByteArray("c"));
}

// Turns the outcome of a load into text that can be compared. Exceptions of other types are not
// caught and fail the calling test.
QString LoadError(const QByteArray& aData) {
  TPDFArtworkDocument document;
  try {
    document.LoadFromBytes(aData);
  } catch (const EArtworkError& e) {
    return e.Message();
  }
  return QStringLiteral("no error");
}

// An object stream that holds itself, and whose length is an object inside it.
QByteArray SelfContainedObjectStream() {
  QByteArray out = "%PDF-1.5\n";
  // The first 14 bytes are pairs of object number and offset for objects 1, 5 and 6, matching /N 3
  // and /First 14 below.
  const QByteArray inside = "1 0 5 36 6 40 << /Type /Catalog /Pages 2 0 R >> 99 << >>";
  const qsizetype stream = out.size();
  // The length is object 5, which the table places inside this very stream: reading the stream
  // needs the length, and reading the length needs the stream.
  out += "6 0 obj\n<< /Type /ObjStm /N 3 /First 14 /Length 5 0 R >>\nstream\n" + inside + "\nendstream\nendobj\n";
  const qsizetype xref = out.size();
  QByteArray entries;
  // Writes one table row in the widths of /W [1 2 1], with the middle field high byte first: 300
  // becomes the bytes 1 and 44.
  auto entry = [&entries](int aType, int aField2, int aField3) {
    entries += char(aType);
    entries += char((aField2 >> 8) & 0xFF);
    entries += char(aField2 & 0xFF);
    entries += char(aField3);
  };
  // Rows follow the object numbers 0 to 7, so their order matters. Type 0 is a free entry, type 1
  // gives a byte offset, and type 2 names an object stream and an index in it. Objects 1, 5 and 6
  // are placed in stream 6 at indexes 0, 1 and 2, which puts stream 6 inside itself.
  entry(0, 0, 0);
  entry(2, 6, 0);
  entry(0, 0, 0);
  entry(0, 0, 0);
  entry(0, 0, 0);
  entry(2, 6, 1);
  entry(2, 6, 2);
  // Object 7 is the table itself, and the one object found by its offset, so the reader can get
  // this far before it meets the cycle.
  entry(1, int(xref), 0);
  out += "7 0 obj\n<< /Type /XRef /Size 8 /W [1 2 1] /Root 1 0 R /Length " + QByteArray::number(entries.size()) +
         " >>\nstream\n" + entries + "\nendstream\nendobj\n";
  out += "startxref\n" + QByteArray::number(xref) + "\n%%EOF\n";
  Q_UNUSED(stream);
  return out;
}

TEST(PdfDocumentTest, HostileDocumentsEndWithAMessage) {
  // Objects 2 and 3 are both tree nodes and name each other as kids, so following the first kid
  // goes 2, 3, 2 and reaches no page.
  const QByteArray cycle = BuildPdf({kCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                     "<< /Type /Pages /Kids [2 0 R] /Count 1 /MediaBox [0 0 1 1] >>"});
  EXPECT_TRUE(LoadError(cycle).startsWith(QStringLiteral("The page tree of the PDF refers to itself at object")))
      << LoadError(cycle).toStdString();

  const QString objectStream = LoadError(SelfContainedObjectStream());
  // Checks just the beginning, which leaves the detail after it free to change.
  EXPECT_TRUE(objectStream.startsWith(QStringLiteral("The PDF cannot be read"))) << objectStream.toStdString();

  // Two rounds of compression, matched by the two filters in the stream's dictionary. The first
  // inflation gives about 300 KiB and stays within the cap; the second would give 300 MiB and
  // exceeds 256.
  const QByteArray bombData = Deflate(DeflateZeros(300));
  EXPECT_LT(bombData.size(), 1100);
  const QByteArray bomb =
      BuildPdf({kCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1 1] /Contents 4 0 R >>",
                Stream(bombData, "/Filter [/FlateDecode /FlateDecode]")});
  EXPECT_EQ(LoadError(bomb), QStringLiteral("A compressed stream of the PDF expands beyond 256 MiB."));

  // Compression nested past the depth limit.
  QByteArray deep = "x";
  // Repeated compression of one byte adds a little each round, so the data stays tiny and the size
  // cap cannot be what stops the reading.
  for (int i = 0; i < 40; ++i) deep = Deflate(deep);
  const QByteArray nested = BuildPdf({kCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1 1] /Contents 4 0 R >>",
                                      Stream(deep, "/Filter /FlateDecode")});
  // The dictionary names a single filter, so this message shows that the reader goes on inflating
  // output that is itself compressed, and counts those rounds against the limit of 32.
  EXPECT_EQ(LoadError(nested), QStringLiteral("The PDF holds data compressed more than 32 times over."));

  // A table whose previous section is itself: the reading ends.
  QByteArray loop = BuildPdf({kCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                              "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1 1] /Contents 4 0 R >>", Stream("c")});
  const qsizetype xref = loop.lastIndexOf("xref\n");
  loop.replace("/Root 1 0 R >>", "/Root 1 0 R /Prev " + QByteArray::number(xref) + " >>");
  TPDFArtworkDocument looped;
  looped.LoadFromBytes(loop);
  EXPECT_TRUE(looped.TheBoundingBoxValid);
  EXPECT_EQ(looped.ContentsStream.Bytes(), QByteArray("c"));

  // The header bytes \x78\x9c are valid for zlib, so the inflater accepts the start and fails in
  // the data that follows.
  const QByteArray damaged = BuildPdf({kCatalog, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                                       "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 1 1] /Contents 4 0 R >>",
                                       Stream("\x78\x9c garbage", "/Filter /FlateDecode")});
  // The message names object 4 because the contents stream is fourth in the list, which lets a
  // user find the damaged part.
  EXPECT_TRUE(LoadError(damaged).startsWith(QStringLiteral("The stream data of object 4 0 is damaged")))
      << LoadError(damaged).toStdString();
}

}  // namespace
