/*
 * Round trips, a hand-written byte image and cut streams hold TGlobalMetrics to its stored form.
 * SaveToStream writes one layout, which begins with its own number. LoadFromStream also takes a
 * version from the caller: 0, 15 and 40 lead it to that layout, 10 to an older one without the
 * number. Fill supplies the values shared by the round-trip, copy and truncation tests. A stream
 * just written must be rewound before it is loaded.
 */
#include <gtest/gtest.h>

#include "fontdata/fontglobalmetrics.h"
#include "foundation/classes.streams.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

void Fill(TGlobalMetrics& m) {
  m.fFontRevision = TFixedRec::FromValue(0x00020106);
  m.fUnitsPerEm = 2048;
  m.fCreated = 3600000000LL;
  m.fModified = 3700000000LL;
  m.fFlags = 0x0B;
  m.fDataDlng = QStringLiteral("Latn");
  m.fDataSlng = QStringLiteral("Latn, Cyrl");
  m.fMaxZones = 2;
  m.fMaxStackElements = 512;
  m.fCodePageRange1 = 0x80000001u;
  m.fUnicodeRange4 = 0xFFFFFFFFu;
  m.fVendID = TTag("BV");
  // The default is true, so a fresh copy can only show false if the value was really stored and
  // read back.
  m.fUseTypoMetrics = false;
  m.fUpperOpticalPointSize = 72;
  m.fNameCopyright.ForceName(1033, QStringLiteral("Copyright"));
  m.fNameVarPostScriptPrefix.ForceName(1031, QStringLiteral("Präfix"));
}

}  // namespace

TEST(GlobalMetrics, Defaults) {
  TGlobalMetrics m;
  EXPECT_EQ(m.fLowestRecPPEM, 7);
  EXPECT_EQ(m.fFontEmbedding, 8);
  EXPECT_TRUE(m.fUseTypoMetrics);
  EXPECT_EQ(m.fUnitsPerEm, 0);
}

TEST(GlobalMetrics, StreamRoundTripForEveryCurrentVersion) {
  for (int32_t version : {0, 15, 40}) {
    TGlobalMetrics source;
    Fill(source);
    TMemoryStream stream;
    source.SaveToStream(stream);
    stream.SetPosition(0);
    TGlobalMetrics copy;
    copy.LoadFromStream(stream, version);
    EXPECT_EQ(stream.Remaining(), 0);
    EXPECT_TRUE(copy.Equals(source)) << version;
    // Checked apart from Equals, so that a field missing from both the stream and Equals still
    // shows.
    EXPECT_EQ(copy.fNameVarPostScriptPrefix.NameByLanguage(1031), QStringLiteral("Präfix"));
    EXPECT_FALSE(copy.fUseTypoMetrics);
  }
  TGlobalMetrics fresh, other;
  TMemoryStream stream;
  fresh.SaveToStream(stream);
  stream.SetPosition(0);
  // Loading must replace what the target held: fresh stores 0 units per em, and the 1000 has to
  // give way to it.
  other.fUnitsPerEm = 1000;
  other.LoadFromStream(stream, 0);
  EXPECT_TRUE(other.Equals(fresh));
}

TEST(GlobalMetrics, WrittenLayoutIsByteExact) {
  // Round trips cannot see a field written in the wrong place or byte order:
  // the stored form of project files and undo steps, field by field.
  TGlobalMetrics m;
  m.fFontRevision = TFixedRec::FromValue(0x00020106);
  m.fUnitsPerEm = 2048;
  m.fCreated = 0x0102030405060708LL;
  m.fModified = 0x1112131415161718LL;
  m.fLowestRecPPEM = 9;
  m.fFlags = 0x4003;
  m.fDataDlng = QStringLiteral("L");
  int32_t* limits[] = {&m.fMaxZones,           &m.fMaxTwilightPoints, &m.fMaxStorage,
                       &m.fMaxFunctionDefs,    &m.fMaxInstructionDefs, &m.fMaxStackElements,
                       &m.fMaxSizeOfInstructions};
  // Numbers the limits 1 to 7 in stored order, so two swapped fields change the bytes.
  for (int i = 0; i < 7; ++i) *limits[i] = i + 1;
  m.fFontEmbedding = 10;
  m.fCodePageRange1 = 0x80000001u;
  m.fCodePageRange2 = 2;
  m.fUnicodeRange1 = 3;
  m.fUnicodeRange2 = 4;
  m.fUnicodeRange3 = 5;
  m.fUnicodeRange4 = 6;
  m.fVendID = TTag("BV");
  m.fUseTypoMetrics = false;
  m.fLowerOpticalPointSize = 6;
  m.fUpperOpticalPointSize = 72;
  m.fNameCopyright.ForceName(1033, QStringLiteral("C"));
  // Byte order is mixed: revision, dates and the dlng text are big-endian, plain integers and
  // names little-endian, so flags 0x4003 become 3, 0x40, 0, 0. Lengths differ too: dlng counts
  // bytes (2 for one letter), a name counts UTF-16 units (1 for 'C').
  QByteArray expected = qmtest::Bytes({
      5, 0, 0, 0,                    // layout version
      0, 2, 1, 6,                    // revision, 16.16 big-endian
      0, 8, 0, 0,                    // units per em
      1, 2, 3, 4, 5, 6, 7, 8,        // created, big-endian
      0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18,
      9, 0, 0, 0,                    // lowest PPEM
      3, 0x40, 0, 0,                 // flags
      0, 2, 0, 'L',                  // dlng: byte length, UTF-16BE
      0, 0,                          // slng
      1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 7, 0, 0, 0,  // 'maxp'
      10, 0, 0, 0,                   // embedding
      1, 0, 0, 0x80, 2, 0, 0, 0,     // code-page ranges
      3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0,  // Unicode ranges
      'B', 'V', ' ', ' ',            // vendor
      0,                             // use typo metrics
      6, 0, 0, 0, 72, 0, 0, 0,       // optical sizes
      0, 0, 0, 0,                    // font name
      1, 0, 0, 0, 0x09, 0x04, 0, 0, 1, 0, 0, 0, 'C', 0});  // copyright
  for (int i = 2; i < 14; ++i) expected += QByteArray(4, '\0');
  TMemoryStream stream;
  m.SaveToStream(stream);
  EXPECT_EQ(qmtest::Hex(stream.Bytes()), qmtest::Hex(expected));
}

TEST(GlobalMetrics, AssignCopiesEverything) {
  TGlobalMetrics source, copy;
  Fill(source);
  EXPECT_FALSE(copy.Equals(source));
  copy.Assign(source);
  EXPECT_TRUE(copy.Equals(source));
}

TEST(GlobalMetrics, OldestLayoutGetsFixedMaxpLimitsAndKeepsNames) {
  TMemoryStream stream;
  // This layout starts straight with the revision, as a double: 1.5 * 65536 = 98304, the
  // 0x00018000 expected below.
  WriteDouble(stream, 1.5);  // revision
  WriteUInt32(stream, 1000);  // units per em
  WriteInt64BE(stream, 1);
  WriteInt64BE(stream, 2);
  WriteUInt32(stream, 9);  // lowest PPEM
  WriteUInt32(stream, 3);  // flags
  stream.WriteBuffer(QByteArray(12, '\0').constData(), 12);
  WriteUTF16BEString(stream, QString());
  WriteUTF16BEString(stream, QString());
  stream.WriteBuffer(QByteArray(4 + 18, '\0').constData(), 22);
  WriteUInt32(stream, 4);  // embedding
  stream.WriteBuffer(QByteArray(4, '\0').constData(), 4);
  for (int i = 0; i < 6; ++i) WriteInt32(stream, i);
  stream.WriteBuffer("ABCD", 4);
  WriteUInt32(stream, 6);
  WriteUInt32(stream, 12);
  stream.SetPosition(0);

  TGlobalMetrics m;
  // The stream ends after the optical sizes and carries no names, so a name set before the load
  // must survive it.
  m.fNameSample.ForceName(1033, QStringLiteral("kept"));
  m.LoadFromStream(stream, 10);
  EXPECT_EQ(stream.Remaining(), 0);
  EXPECT_EQ(m.fFontRevision.Value(), 0x00018000);
  EXPECT_EQ(m.fUnitsPerEm, 1000);
  // These seven limits are constants that the loader supplies for this layout, not values read
  // from the stream.
  EXPECT_EQ(m.fMaxZones, 2);
  EXPECT_EQ(m.fMaxTwilightPoints, 500);
  EXPECT_EQ(m.fMaxStorage, 1000);
  EXPECT_EQ(m.fMaxFunctionDefs, 300);
  EXPECT_EQ(m.fMaxInstructionDefs, 0);
  EXPECT_EQ(m.fMaxStackElements, 10000);
  EXPECT_EQ(m.fMaxSizeOfInstructions, 30000);
  EXPECT_EQ(m.fFontEmbedding, 4);
  EXPECT_EQ(m.fUnicodeRange4, 5u);
  EXPECT_TRUE(m.fUseTypoMetrics);  // not stored: the current value stays
  EXPECT_EQ(m.fUpperOpticalPointSize, 12);
  EXPECT_EQ(m.fNameSample.NameByLanguage(1033), QStringLiteral("kept"));
}

TEST(GlobalMetrics, TruncatedStreamRaises) {
  TGlobalMetrics source;
  Fill(source);
  TMemoryStream stream;
  source.SaveToStream(stream);
  const QByteArray bytes = stream.Bytes();
  // Cuts to nothing, inside the four-byte layout number, two bytes into the lowest PPEM (bytes 28
  // to 31), and one byte before the end.
  for (qsizetype cut : {qsizetype(0), qsizetype(3), qsizetype(30), bytes.size() - 1}) {
    TMemoryStream shortStream(bytes.left(cut));
    TGlobalMetrics target;
    EXPECT_ANY_THROW(target.LoadFromStream(shortStream, 0)) << cut;
  }
}

TEST(GlobalMetrics, LastResortIsBit14) {
  TGlobalMetrics m;
  m.SetLastResort(true);
  EXPECT_EQ(m.fFlags, 16384);
  EXPECT_TRUE(m.LastResort());
  m.SetLastResort(false);
  EXPECT_EQ(m.fFlags, 0);
  // The setter may touch bit 14 alone: clearing 0x4000 in 0x4003 leaves 3.
  m.fFlags = 0x4003;
  m.SetLastResort(false);
  EXPECT_EQ(m.fFlags, 3);
}

TEST(GlobalMetrics, ATextTooLongToStoreLeavesTheStreamUntouched) {
  TGlobalMetrics metrics;
  // As a character count 40000 would fit 16 bits; it is the byte count, 80000 in UTF-16, that
  // exceeds 65535.
  metrics.fDataSlng = QString(40000, QLatin1Char('x'));  // over the 16-bit length of the text form
  TMemoryStream stream;
  // The revision and other fields precede this text in the layout, so the length must be rejected
  // before any of them reaches the stream. The three bytes already there must stay as they are.
  stream.WriteBuffer("abc", 3);
  EXPECT_THROW(metrics.SaveToStream(stream), FontException);
  EXPECT_EQ(stream.Bytes(), QByteArray("abc"));
}
