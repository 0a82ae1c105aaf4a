#include <gtest/gtest.h>

#include <QByteArray>

#include "foundation/classes.streams.h"
#include "support/testsupport.h"

using namespace qm;
using qmtest::Hex;

// A write after a seek past the end fills the gap with zeros, as SetSize
// does: the bytes in between go into files and must not be whatever the
// buffer held before.
TEST(MemoryStream, AWritePastTheEndZeroesTheGap) {
  const struct {
    const char* Name;
    int64_t Shrink;  // size the stream is cut to first, keeping its buffer; -1: fresh stream
    int64_t Seek;
  } cases[] = {
      {"fresh stream", -1, 5},
      {"buffer reused after a cut", 0, 40},
      {"cut part way", 10, 50},
      {"gap of one byte", 3, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TMemoryStream stream;
    int64_t kept = 0;
    if (c.Shrink >= 0) {
      const QByteArray filler(64, char(0xA5));
      stream.WriteBuffer(filler.constData(), filler.size());
      stream.SetSize(c.Shrink);
      kept = c.Shrink;
    }
    stream.SetPosition(c.Seek);
    stream.WriteBuffer("xy", 2);
    ASSERT_EQ(stream.Size(), c.Seek + 2);
    QByteArray expected(qsizetype(c.Seek + 2), '\0');
    for (int64_t i = 0; i < kept; ++i) expected[qsizetype(i)] = char(0xA5);
    expected[qsizetype(c.Seek)] = 'x';
    expected[qsizetype(c.Seek + 1)] = 'y';
    EXPECT_EQ(Hex(stream.Bytes()), Hex(expected));
  }
}

// Writes inside the content and at its end leave the bytes after them alone.
TEST(MemoryStream, WritesInsideOrAtTheEndKeepTheRest) {
  TMemoryStream stream;
  stream.WriteBuffer("abcdef", 6);
  stream.SetPosition(2);
  stream.WriteBuffer("XY", 2);
  EXPECT_EQ(stream.Bytes(), QByteArray("abXYef"));
  stream.Seek(0, TSeekOrigin::soEnd);
  stream.WriteBuffer("g", 1);
  EXPECT_EQ(stream.Bytes(), QByteArray("abXYefg"));
  EXPECT_EQ(stream.Position(), 7);
}
