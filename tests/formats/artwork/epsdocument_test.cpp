// The EPS and Illustrator reader and the byte routines it shares with the
// PDF reader: box, drawing stretch, relative curves, compressed data.
#include <gtest/gtest.h>

#include <zlib.h>

#include "deflatetestsupport.h"
#include "formats/artwork/artworkbytes.h"
#include "formats/artwork/epsdocument.h"

using namespace qm;

namespace {

using qmtest::Deflate;

// aMiB mebibytes of zeros, deflated without holding them.
using qmtest::DeflateZeros;

// Loads small hand-written EPS texts and checks the box, the stretch of drawing code and the
// relative-curve flag that the reader finds. Compressed Illustrator data is tested by building it
// with Deflate and appending it to a header, down to nesting and sizes that must end in an
// EArtworkError. The last tests call the number reader, the marker search and the inflater
// directly on byte arrays.
struct TEpsCase {
  const char* fName;
  const char* fData;
  // When false, the four box values are not compared.
  bool fValid;
  double fBox[4];  // left, bottom, right, top
  // Compared byte for byte, including the marker line at which the drawing starts and any line
  // break.
  const char* fContents;
  bool fRelative;
};

// The expected drawing starts at the last of %%EndProlog, %%EndSetup and %%EndPageSetup and
// includes that marker; without them it starts right after the box numbers, hence the leading line
// break. It ends before %%Trailer or %%PageTrailer, or else at the end of the data. A deferred box
// leaves the box invalid but still yields the drawing, while a missing header yields neither.
const TEpsCase kEpsCases[] = {
    {"box and setup markers", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 50\n%%EndSetup\n0 0 m 1 1 l\n%%Trailer\nend\n",
     true, {0, 0, 100, 50}, "%%EndSetup\n0 0 m 1 1 l\n", false},
    {"preview before the header", "\xC5\xD0\xD3\xC6 junk %!PS-Adobe-3.0\n%%BoundingBox: -10.5 2 3 4\ndraw", true,
     {-10.5, 2, 3, 4}, "\ndraw", false},
    {"box deferred to the trailer", "%!PS-Adobe-3.0\n%%BoundingBox: (atend)\n%%EndSetup\nx\n%%Trailer\n", false,
     {0, 0, 0, 0}, "%%EndSetup\nx\n", false},
    {"no header", "%%BoundingBox: 0 0 1 1\n", false, {0, 0, 0, 0}, "", false},
    {"prolog defines relative curves",
     "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 1 1\n%%BeginProlog\n/C/rcurveto load def\n%%EndProlog\nbody", true,
     {0, 0, 1, 1}, "%%EndProlog\nbody", true},
    {"relative curves outside the prolog", "%!PS-Adobe-3.0\n/C/rcurveto\n%%BoundingBox: 0 0 1 1\n%%EndProlog\nbody", true,
     {0, 0, 1, 1}, "%%EndProlog\nbody", false},
    {"page setup moves the start", "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 1 1\n%%EndSetup\na\n%%EndPageSetup\nb\n%%PageTrailer\nc\n%%EOF",
     true, {0, 0, 1, 1}, "%%EndPageSetup\nb\n", false},
    {"drawing to the end of the data", "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 1 1\nall of it", true, {0, 0, 1, 1},
     "\nall of it", false},
};

TEST(EpsDocumentTest, BoxAndDrawing) {
  for (const TEpsCase& c : kEpsCases) {
    TEPSArtworkDocument document;
    document.LoadFromBytes(QByteArray(c.fData));
    EXPECT_EQ(document.TheBoundingBoxValid, c.fValid) << c.fName;
    if (c.fValid) {
      EXPECT_EQ(document.TheBoundingBoxLeft, c.fBox[0]) << c.fName;
      EXPECT_EQ(document.TheBoundingBoxBottom, c.fBox[1]) << c.fName;
      EXPECT_EQ(document.TheBoundingBoxRight, c.fBox[2]) << c.fName;
      EXPECT_EQ(document.TheBoundingBoxTop, c.fBox[3]) << c.fName;
    }
    EXPECT_EQ(document.ContentsStream.Bytes(), QByteArray(c.fContents)) << c.fName;
    EXPECT_EQ(document.ProcessRelativeCurve, c.fRelative) << c.fName;
  }
}

TEST(EpsDocumentTest, CompressedIllustratorDataIsReadAsItsDocument) {
  const QByteArray inner = "%!PS-Adobe-3.0\n%%BoundingBox: 1 2 3 4\n%%EndSetup\n0 0 m\n%%Trailer\n";
  // The outer box differs from the inner one in all four numbers, so the values checked below show
  // which document was read.
  const QByteArray outer = "%!PS-Adobe-3.0\n%%BoundingBox: 9 9 9 9\n%AI12_CompressedData" + Deflate(inner);
  TEPSArtworkDocument document;
  document.LoadFromBytes(outer);
  ASSERT_TRUE(document.TheBoundingBoxValid);
  EXPECT_EQ(document.TheBoundingBoxLeft, 1);
  EXPECT_EQ(document.TheBoundingBoxTop, 4);
  EXPECT_EQ(document.ContentsStream.Bytes(), QByteArray("%%EndSetup\n0 0 m\n"));
}

TEST(EpsDocumentTest, HostileCompressedDataEndsWithAMessage) {
  // Compressed data holding itself compressed again, 40 levels deep.
  QByteArray data = "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 1 1\n";
  // Each round wraps the previous document in a new header and compresses it, so the plain text is
  // reached after 40 inflations, past the limit of 32.
  for (int i = 0; i < 40; ++i) data = "%!PS-Adobe-3.0\n%AI12_CompressedData" + Deflate(data);
  TEPSArtworkDocument nested;
  try {
    nested.LoadFromBytes(data);
    FAIL() << "no error";
  } catch (const EArtworkError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("The Illustrator data is compressed more than 32 levels deep."));
  }

  // A kilobyte that inflates to a gigabyte stops at the cap.
  const QByteArray bomb =
      "%!PS-Adobe-3.0\n%AI12_CompressedData" + Deflate("%!PS-Adobe-3.0\n%AI12_CompressedData" + DeflateZeros(300));
  // The zeros come to 300 MiB, above the 256 MiB cap. Deflate shrinks them roughly a thousandfold,
  // which alone would leave about 300 KiB; the second round brings the data under 4 KiB.
  EXPECT_LT(bomb.size(), 4096);
  TEPSArtworkDocument flate;
  try {
    flate.LoadFromBytes(bomb);
    FAIL() << "no error";
  } catch (const EArtworkError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("expands beyond 256 MiB"))) << e.Message().toStdString();
  }

  TEPSArtworkDocument damaged;
  // The x and \x9c make a valid zlib header, so the error has to come from the data behind it. The
  // space then announces a stored block, whose two length fields do not match.
  EXPECT_THROW(damaged.LoadFromBytes("%!PS-Adobe-3.0\n%AI12_CompressedDatax\x9c garbage"), EArtworkError);
}

TEST(ArtworkBytesTest, Scanners) {
  struct TNumber {
    const char* fText;
    bool fOk;
    double fValue;
    // Index just past the number: for "-.5x" it is 3, the position of the x.
    int fEnd;
  };
  // A bare leading or trailing point is accepted; a plus sign, a second point and a lone minus are
  // not.
  const TNumber numbers[] = {{"-1.5 ", true, -1.5, 4}, {".5", true, 0.5, 2}, {"5.", true, 5, 2}, {"-.5x", true, -0.5, 3},
                             {"+5", false, 0, 0},      {"1.2.3", false, 0, 0}, {"-", false, 0, 0}, {"12", true, 12, 2}};
  for (const TNumber& n : numbers) {
    int64_t offset = 0;
    double value = 0;
    EXPECT_EQ(ReadNumber(QByteArray(n.fText), offset, value), n.fOk) << n.fText;
    // After a refusal neither the value nor the offset is checked, so callers cannot count on
    // them.
    if (n.fOk) {
      EXPECT_EQ(value, n.fValue) << n.fText;
      EXPECT_EQ(offset, n.fEnd) << n.fText;
    }
  }
  // The markers start at 2 and 11. Searching backward from the last index, 15, finds 11, and from
  // 10 it finds 2. A negative start searches forward from 0, and -1 means not found.
  const QByteArray text = "ab%%EOF cd %%EOF";
  EXPECT_EQ(FindInStream(text, 0, "%%EOF", true), 2);
  EXPECT_EQ(FindInStream(text, text.size() - 1, "%%EOF", false), 11);
  EXPECT_EQ(FindInStream(text, 10, "%%EOF", false), 2);
  EXPECT_EQ(FindInStream(text, -5, "ab", true), 0);
  EXPECT_EQ(FindInStream(text, 0, "zz", true), -1);
}


TEST(ArtworkBytesTest, InflateRange) {
  const QByteArray data = QByteArray("head") + Deflate("payload") + QByteArray("tail");
  // Subtracting 8 takes off the four bytes of head and the four of tail, leaving the length of the
  // zlib stream itself.
  EXPECT_EQ(InflateRange(data, 4, data.size() - 8), QByteArray("payload"));
  EXPECT_THROW(InflateRange(data, 4, 5), EArtworkError);       // cut short
  EXPECT_THROW(InflateRange(data, 0, -1), EArtworkError);      // no zlib header
  EXPECT_THROW(InflateRange(data, data.size(), -1), EArtworkError);  // empty
  // The last argument is the cap on the inflated size: 5000 bytes do not fit in 4096, though the
  // compressed data is far smaller.
  EXPECT_THROW(InflateRange(Deflate(QByteArray(5000, 'a')), 0, -1, 4096), EArtworkError);  // past the cap
}

}  // namespace
