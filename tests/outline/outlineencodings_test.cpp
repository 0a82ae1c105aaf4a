/*
 * Checks the byte form of glyph outlines by building small outlines, saving them and comparing the
 * bytes, then loading those or hand-made bytes and comparing elements, instructions, box, warnings
 * and exceptions. Two helpers carry most of the glyph record tests: Record turns a list into bytes
 * and ReadRecord turns bytes into a list, so a round trip is one call of each. The real-font tests
 * reduce a glyph to a canonical text and a short digest, which is held against a fixture file and
 * against fontTools run as a separate process. Those tests skip when a font, python3 or fontTools
 * is absent. The warning listener is shared by the whole process, so a log must live only as long
 * as the read it watches.
 */
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <cmath>

#include "fontdata/fontdata.streams.h"
#include "fontdata/unitwarningcollector.h"
#include "foundation/classes.streams.h"
#include "outline/outlinebase.h"
#include "outline/outlineencodings.h"
#include "outline/outlinetesthelpers.h"
#include "support/testsupport.h"

using namespace qm;
using namespace qm::outlineencoding;
using namespace qmtest;

namespace {

// Collects the warnings raised while it lives.
class EncodingWarningLog {
 public:
  // The listener captures this, so the log has to stay where it was built. SetListener hands back
  // the previous listener, which the destructor puts back; nested logs therefore have to end in
  // reverse order.
  EncodingWarningLog() {
    fOld = TWarningCollector::SetListener([this](const QString& s) { Lines << s; });
  }
  ~EncodingWarningLog() { TWarningCollector::SetListener(fOld); }
  QStringList Lines;

 private:
  TWarningCollector::TListener fOld;
};

// The box in the header is computed from the path points alone, so a list holding only components
// gets a box of zeros. An empty list gives an empty array.
QByteArray Record(TOutlineElements& aList, const QByteArray& aCode = {}, bool aOverlap = false,
                  bool aHinting = true) {
  TMemoryStream code(aCode);
  TMemoryStream out;
  SaveGlyphRecord(aList, code, PointBoxOfPaths(aList), out, aOverlap, aHinting);
  return out.Bytes();
}

// Returns the member inside the list, not a copy, so a test can go on setting scales and flags
// before it saves. The reference is good only while the list holds that component.
TCompositeMember& AddMember(TOutlineElements& aList, uint16_t aIndex, double aX, double aY) {
  TCompositeMember& m = aList.AddComponent()->Component();
  m.GlyphIndexOrg = aIndex;
  m.offsetX = aX;
  m.offsetY = aY;
  return m;
}

struct ReadResult {
  std::unique_ptr<TOutlineElements> List = std::make_unique<TOutlineElements>(nullptr);
  TMemoryStream Code;
  TDoubleRect Box;
};

// A negative aEnd means the record ends with the bytes. A smaller aEnd moves only the declared
// end: the stream still holds all the bytes. The glyph number passed is 7, which is the number the
// expected warnings quote.
ReadResult ReadRecord(const QByteArray& aBytes, int64_t aEnd = -1) {
  ReadResult r;
  TMemoryStream in(aBytes);
  LoadGlyphRecord(*r.List, r.Code, r.Box, in, 7, 0, aEnd < 0 ? aBytes.size() : aEnd);
  return r;
}

// Components are skipped, so an index into the result counts paths and not elements of the list.
std::vector<std::vector<TPt>> PathPoints(const TOutlineElements& aList) {
  std::vector<std::vector<TPt>> result;
  for (const TOutlineElement* e : aList) {
    if (!e->AsPath()) continue;
    std::vector<TPt> pts;
    for (const TTrueTypePoint* p : e->AsPath()->Contour()) pts.push_back({p->Coordinate.X, p->Coordinate.Y, p->OnCurve});
    result.push_back(pts);
  }
  return result;
}

// Coordinates are compared exactly, without a tolerance, because decoded values are whole numbers.
// The size checks come first and keep the inner indexing within both lists.
bool SameEncodedPoints(const std::vector<std::vector<TPt>>& a, const std::vector<std::vector<TPt>>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].size() != b[i].size()) return false;
    for (size_t k = 0; k < a[i].size(); ++k)
      if (a[i][k].X != b[i][k].X || a[i][k].Y != b[i][k].Y || a[i][k].On != b[i][k].On) return false;
  }
  return true;
}

}  // namespace

// ---- TrueType glyph record, writing ----

TEST(GlyphRecordWrite, SquareWritesTheExactSimpleRecordAndReadsBack) {
  TOutlineElements list(nullptr);
  AddQuadratic(list, SquarePoints(0, 0, 100, 100));
  const QByteArray bytes = Record(list);
  // After the ten header bytes come end point 3 and instruction length 0. Flag 0x31 is an on-curve
  // point with no movement and no coordinate bytes, 0x35 a short step up, 0x33 a short step right
  // and 0x15 a short step down. The three 0x64 bytes are one x step and two y steps of 100; the
  // signs live in the flags.
  EXPECT_EQ(Hex(bytes), Hex(Bytes({0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x64, 0x00, 0x64, 0x00, 0x03, 0x00,
                                   0x00, 0x31, 0x35, 0x33, 0x15, 0x64, 0x64, 0x64})));
  ReadResult r = ReadRecord(bytes);
  ASSERT_EQ(r.List->Count(), 1);
  EXPECT_EQ(r.List->Items(0)->AsPath()->Contour().BezierCurve(), TBezierCurve::bcQuadraticTTF);
  EXPECT_TRUE(SameEncodedPoints(PathPoints(*r.List), {SquarePoints(0, 0, 100, 100)}));
  EXPECT_EQ(r.Box, MakeDoubleRect(0, 0, 100, 100));
}

TEST(GlyphRecordWrite, EmptyWritesNothingAndHybridIsRefused) {
  TOutlineElements list(nullptr);
  EXPECT_TRUE(Record(list).isEmpty());
  AddQuadratic(list, SquarePoints(0, 0, 10, 10));
  AddMember(list, 3, 0, 0);
  TMemoryStream code, out;
  try {
    // Called directly and not through Record, because the test needs the output stream after the
    // exception: the refusal has to come before the first byte is written.
    SaveGlyphRecord(list, code, PointBoxOfPaths(list), out, false, true);
    FAIL() << "hybrid written";
  } catch (const FontException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Glyph with both contours and composite glyph members not supported"));
  }
  EXPECT_EQ(out.Size(), 0);
}

TEST(GlyphRecordWrite, LongRunsOfEqualFlagsAreCutIntoGroupsOf256) {
  TOutlineElements list(nullptr);
  std::vector<TPt> pts;
  for (int i = 0; i < 300; ++i) pts.push_back({double(i + 1), 0, true});  // dx = 1, dy = 0: one flag
  AddQuadratic(list, pts);
  const QByteArray bytes = Record(list);
  // header 10, endPts 2, instructionLength 2, then the flags.
  const uint8_t flag = 0x01 | 0x02 | 0x10 | 0x20;
  // The repeat count is one byte and counts the points after the first. The flag 0x33 becomes 0x3B
  // with the repeat bit, 0xFF covers 1 + 255 = 256 points, and 0x2B covers the other 1 + 43 = 44.
  EXPECT_EQ(Hex(bytes.mid(14, 4)), Hex(Bytes({flag | 0x08, 0xFF, flag | 0x08, 0x2B})));
  // Each point costs one byte for its x step and none for y, whose step of 0 is told by the flag.
  EXPECT_EQ(bytes.size(), 14 + 4 + 300);
  EXPECT_TRUE(SameEncodedPoints(PathPoints(*ReadRecord(bytes).List), {pts}));
}

TEST(GlyphRecordWrite, CoordinatesRoundHalfToEvenClampAndUseWordsForLargeSteps) {
  TOutlineElements list(nullptr);
  // 0.5 goes to 0 and 1.5 to 2, both to the even neighbour. The clamp applies to the coordinates
  // before the steps are formed: the last x step is 32767 - 300 = 32467 and fits a word, whereas
  // clamping the raw step of 39700 would have landed on another point.
  AddQuadratic(list, {{0.5, 1.5, true}, {300, -300, false}, {40000, -40000, true}});
  ReadResult r = ReadRecord(Record(list));
  EXPECT_TRUE(SameEncodedPoints(PathPoints(*r.List), {{{0, 2, true}, {300, -300, false}, {32767, -32768, true}}}));
}

TEST(GlyphRecordWrite, OverlapMarksOnlyTheFirstPointOrComponent) {
  TOutlineElements simple(nullptr);
  AddQuadratic(simple, SquarePoints(0, 0, 100, 100));
  AddQuadratic(simple, SquarePoints(10, 10, 20, 20));
  // The overlap bit 0x40 belongs on the first flag of the glyph, not on the first flag of each
  // contour, so the flags of the second square must not carry it.
  const QByteArray bytes = Record(simple, {}, true);
  // 2 contours: flags start at 10 + 4 + 2.
  EXPECT_EQ(uint8_t(bytes[16]) & 0x40, 0x40);
  for (int i = 17; i < 16 + 7; ++i) EXPECT_EQ(uint8_t(bytes[i]) & 0x40, 0) << i;

  TOutlineElements composite(nullptr);
  AddMember(composite, 1, 0, 0);
  AddMember(composite, 2, 0, 0);
  const QByteArray c = Record(composite, {}, true);
  EXPECT_EQ(Hex(c.mid(10, 2)), Hex(Bytes({0x04, 0x22})));  // overlap, more components, xy values
  // The first component takes six bytes, two each for flags, index and offsets, which puts the
  // second one at 10 + 6 = 16. It has neither the overlap bit nor the bit announcing a further
  // component.
  EXPECT_EQ(Hex(c.mid(16, 2)), Hex(Bytes({0x00, 0x02})));
}

TEST(GlyphRecordWrite, ComponentArgumentsAndScales) {
  struct Case {
    double X, Y, XScale, YScale, S01, S10;
    std::vector<int> Expected;  // flags, index and what follows
  };
  // One offset outside a signed byte makes both words: with 200, the -10 is written as FF F6 and
  // bit 0x0001 is set. Scales are 2.14 fixed point, so 0.5 is 8192 or 0x2000. Equal scales are
  // stored once (0x0008), different ones twice (0x0040), and an off-diagonal entry needs all four
  // (0x0080), in the order xScale, scale01, scale10, yScale. A scale that differs from 1 by only
  // 0.00000001 is not written at all.
  const std::vector<Case> cases = {
      {100, -10, 1, 1, 0, 0, {0x00, 0x02, 0x00, 0x05, 0x64, 0xF6}},
      {200, -10, 1, 1, 0, 0, {0x00, 0x03, 0x00, 0x05, 0x00, 0xC8, 0xFF, 0xF6}},
      {0, 0, 0.5, 0.5, 0, 0, {0x00, 0x0A, 0x00, 0x05, 0x00, 0x00, 0x20, 0x00}},
      {0, 0, 0.5, 0.75, 0, 0, {0x00, 0x42, 0x00, 0x05, 0x00, 0x00, 0x20, 0x00, 0x30, 0x00}},
      {0, 0, 1, 1, 0.1, 0,
       {0x00, 0x82, 0x00, 0x05, 0x00, 0x00, 0x40, 0x00, 0x06, 0x66, 0x00, 0x00, 0x40, 0x00}},
      {0, 0, 1.00000001, 1, 0, 0, {0x00, 0x02, 0x00, 0x05, 0x00, 0x00}},
  };
  for (const Case& c : cases) {
    TOutlineElements list(nullptr);
    TCompositeMember& m = AddMember(list, 5, c.X, c.Y);
    m.xScale = c.XScale;
    m.yScale = c.YScale;
    m.scale01 = c.S01;
    m.scale10 = c.S10;
    const QByteArray bytes = Record(list);
    // A contour count of -1 marks a composite. The box stays zero because there are no path points
    // to measure.
    EXPECT_EQ(Hex(bytes.left(10)), Hex(Bytes({0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0})));
    QByteArray expected;
    for (int b : c.Expected) expected.append(char(b));
    EXPECT_EQ(Hex(bytes.mid(10)), Hex(expected)) << c.X << " " << c.XScale << " " << c.S01;
    ReadResult r = ReadRecord(bytes);
    ASSERT_EQ(r.List->Count(), 1);
    const TCompositeMember& back = r.List->Items(0)->AsComponent()->Component();
    EXPECT_EQ(back.GlyphIndexOrg, 5);
    EXPECT_EQ(back.offsetX, c.X);
    EXPECT_EQ(back.offsetY, c.Y);
    // The step of 2.14 fixed point is 1/16384, about 0.00006, so a scale need not come back
    // exactly: 0.1 is stored as 1638 and reads as roughly 0.09998.
    EXPECT_NEAR(back.xScale, c.XScale, 1e-4);
    EXPECT_NEAR(back.yScale, c.YScale, 1e-4);
    EXPECT_NEAR(back.scale01, c.S01, 1e-4);
  }
}

TEST(GlyphRecordWrite, ComponentOptionsAndInstructionsFollowTheLastMember) {
  TOutlineElements list(nullptr);
  TCompositeMember& a = AddMember(list, 1, 0, 0);
  a.UseRound = true;
  a.UseMetrics = true;
  TCompositeMember& b = AddMember(list, 2, 0, 0);
  b.ScaledComponentOffset = true;
  b.UnscaledComponentOffset = true;
  const QByteArray bytes = Record(list, QByteArray("\xB0\x01", 2));
  // 0x0226 combines metrics 0x0200, more components 0x0020, rounding 0x0004 and xy values 0x0002.
  // 0x1902 combines unscaled offset 0x1000, scaled offset 0x0800, instructions 0x0100 and xy
  // values. Only the last member carries the instruction bit, and the length word and the code
  // follow its offsets.
  EXPECT_EQ(Hex(bytes.mid(10)), Hex(Bytes({0x02, 0x26, 0x00, 0x01, 0, 0, 0x19, 0x02, 0x00, 0x02, 0, 0, 0x00, 0x02,
                                           0xB0, 0x01})));
  ReadResult r = ReadRecord(bytes);
  EXPECT_EQ(Hex(r.Code.Bytes()), QStringLiteral("B0 01"));
  const TCompositeMember& ra = r.List->Items(0)->AsComponent()->Component();
  const TCompositeMember& rb = r.List->Items(1)->AsComponent()->Component();
  EXPECT_TRUE(ra.UseRound && ra.UseMetrics && !ra.ScaledComponentOffset);
  EXPECT_TRUE(rb.ScaledComponentOffset && rb.UnscaledComponentOffset && !rb.UseRound);
  // Without hinting neither the bit nor the bytes.
  const QByteArray plain = Record(list, QByteArray("\xB0\x01", 2), false, false);
  // The four bytes saved are the length word and the two instruction bytes. Byte 16 is the high
  // byte of the second member's flags, where 0x01 stands for the instruction bit 0x0100.
  EXPECT_EQ(plain.size(), bytes.size() - 4);
  EXPECT_EQ(uint8_t(plain[16]) & 0x01, 0);
}

// The outline belongs to a glyph of a test font here, unlike the bare lists elsewhere, so that the
// message has a glyph name to give.
TEST(GlyphRecordWrite, ComponentOffsetBeyond16BitsIsRefusedNamingTheGlyph) {
  TTestFont font({{"acute", -1}, {"aacute", -1}});
  TTestOutline outline(font.Glyph("aacute"));
  TCompositeMember& m = AddMember(outline.Elements, 0, 40000, 0);
  TMemoryStream code, out;
  try {
    SaveGlyphRecord(outline.Elements, code, TDoubleRect(), out, false, true);
    FAIL() << "offset written as its low 16 bits";
  } catch (const FontException& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("aacute"))) << e.Message().toStdString();
  }
  EXPECT_EQ(out.Size(), 0);
  // -32768 is the lowest value a signed word holds and must still be accepted. The reference from
  // AddMember still points at the member in the list, so this changes what the next save writes.
  m.offsetX = -32768;
  EXPECT_NO_THROW(SaveGlyphRecord(outline.Elements, code, TDoubleRect(), out, false, true));
}

TEST(GlyphRecordWrite, WoffCompositeFormHasNeitherHeaderNorInstructions) {
  TOutlineElements list(nullptr);
  AddMember(list, 1, 100, -10);
  AddMember(list, 2, 0, 0);
  TMemoryStream code(QByteArray("\x01\x02\x03", 3)), out;
  SaveWoffCompositeRecords(list, code, out);
  // The last member's flags, 0x0102, still announce instructions although neither their length nor
  // their bytes are in this stream.
  EXPECT_EQ(Hex(out.Bytes()),
            Hex(Bytes({0x00, 0x22, 0x00, 0x01, 0x64, 0xF6, 0x01, 0x02, 0x00, 0x02, 0x00, 0x00})));
}

// ---- TrueType glyph record, reading ----

TEST(GlyphRecordRead, UnexpectedContourCountsWarnAndLeaveTheOutlineEmpty) {
  for (int n : {0, -2}) {
    EncodingWarningLog log;
    // The count is a signed big-endian word, so -2 is FF FE. Positive counts are contours and -1
    // is a composite; 0 and -2 are neither.
    QByteArray bytes = Bytes({(n >> 8) & 0xFF, n & 0xFF, 0, 0, 0, 0, 0, 0, 0, 0});
    ReadResult r = ReadRecord(bytes);
    EXPECT_TRUE(r.List->IsEmpty());
    EXPECT_EQ(log.Lines, QStringList{QStringLiteral("Unexpected number of contours %1 in glyph 7").arg(n)});
  }
}

TEST(GlyphRecordRead, RecordPastItsEndDropsElementsAndInstructions) {
  TOutlineElements list(nullptr);
  AddQuadratic(list, SquarePoints(0, 0, 100, 100));
  const QByteArray bytes = Record(list, QByteArray("\xB0\x00", 2));
  EncodingWarningLog log;
  // The stream holds the whole record, so no read fails; the reader finds afterwards that it went
  // one byte beyond the declared end. It then warns and gives up what it had read, instructions
  // included. A stream that is really short throws instead, as the truncation test shows.
  ReadResult r = ReadRecord(bytes, bytes.size() - 1);
  EXPECT_TRUE(r.List->IsEmpty());
  EXPECT_TRUE(r.Code.Bytes().isEmpty());
  EXPECT_EQ(log.Lines, QStringList{QStringLiteral("Invalid outline data, as it exceeds boundary %1, %2")
                                       .arg(bytes.size())
                                       .arg(bytes.size() - 1)});
}

TEST(GlyphRecordRead, ZeroPointContoursDoNotShiftTheOthers) {
  // end points 3, 3, 5: the second contour is empty, the third holds points 4 and 5.
  QByteArray bytes = Bytes({0x00, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x03, 0x00, 0x03, 0x00, 0x05, 0x00, 0x00,
                            0x01 | 0x08 | 0x10 | 0x20, 0x05});
  // The single flag with repeat count 5 serves six points. It says "same x, same y", so no
  // coordinate bytes follow. An empty contour makes no path, and points 4 and 5 must still go to
  // the third contour.
  ReadResult r = ReadRecord(bytes);
  const auto paths = PathPoints(*r.List);
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths[0].size(), 4u);
  EXPECT_EQ(paths[1].size(), 2u);
}

TEST(GlyphRecordRead, LastEndPoint65535IsRefused) {
  // A last end point of 65535 would mean 65536 points, one more than a 16-bit count can hold.
  QByteArray bytes = Bytes({0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0x00, 0x00});
  EXPECT_THROW(ReadRecord(bytes), FontException);
}

TEST(GlyphRecordRead, InstructionLengthBeyondTheStreamKeepsNoInstructions) {
  // One point, instructionLength 0x7FFF: nothing is copied, the flags then lie
  // beyond the stream and the read fails with its position.
  QByteArray bytes = Bytes({0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x7F, 0xFF, 0x31});
  TOutlineElements list(nullptr);
  TMemoryStream code, in(bytes);
  TDoubleRect box;
  // The flags are looked for at 14 + 32767 = 32781 in a stream of 15 bytes.
  EXPECT_THROW(LoadGlyphRecord(list, code, box, in, 1, 0, bytes.size()), EReadError);
  EXPECT_TRUE(code.Bytes().isEmpty());
}

// A memory stream is read in place, any other stream through a copy: both
// must agree on every record, on where a record ends and on how it fails.
std::unique_ptr<TStream> EncodingStream(const QByteArray& aBytes, bool aInMemory) {
  if (aInMemory) return std::make_unique<TMemoryStream>(aBytes);
  // This stream gets a bare pointer and a length, so the byte array passed in has to outlive it.
  // Callers keep the array in a named variable for that reason.
  return std::make_unique<TBytesViewStream>(aBytes.constData(), aBytes.size());
}

TEST(GlyphRecordRead, TruncatedRecordsFailAtTheFieldThatRunsShortAndMakeNoPath) {
  TOutlineElements simple(nullptr);
  AddQuadratic(simple, {{0, 0, true}, {500, 0, false}, {500, 700, true}, {-300, 1000, false}});
  TOutlineElements composite(nullptr);
  AddMember(composite, 1, 300, 5).xScale = 0.5;
  AddMember(composite, 2, 0, 0);
  const QRegularExpression field(QStringLiteral("needs (\\d+) bytes at position (\\d+)"));
  for (bool inMemory : {true, false})
    for (TOutlineElements* list : {&simple, &composite}) {
      const QByteArray full = Record(*list, QByteArray("\x01\x02", 2));
      // Starts at two bytes so that the contour count is whole and the reader knows which kind of
      // record it has. The declared end moves with the cut, so each length has to fail by running
      // out of bytes.
      for (int n = 2; n < full.size(); ++n) {
        SCOPED_TRACE(testing::Message() << "memory " << inMemory << ", " << n << " of " << full.size() << " bytes");
        const QByteArray cut = full.left(n);
        const std::unique_ptr<TStream> in = EncodingStream(cut, inMemory);
        TOutlineElements out(nullptr);
        TMemoryStream code;
        TDoubleRect box;
        try {
          LoadGlyphRecord(out, code, box, *in, 1, 0, n);
          ADD_FAILURE() << "read past the end";
        } catch (const EReadError& e) {
          // The field named is one of the whole record's and ends past the
          // bytes there are (instructions cut short are skipped, so the
          // flags after them may start past the end).
          const QRegularExpressionMatch m = field.match(e.Message());
          ASSERT_TRUE(m.hasMatch()) << e.Message().toStdString();
          // In the simple record the instructions lie at 14 and 15 and the flags start at 16. Cut
          // to 15 bytes, the field that fails may thus begin past the cut, so its start is held
          // only against the full record and its end against the cut.
          const int needs = m.captured(1).toInt(), at = m.captured(2).toInt();
          EXPECT_LT(at, full.size());
          EXPECT_GT(at + needs, n);
        }
        // Only the contour record has to leave the list empty. For a composite nothing is asked
        // about members read before the short field.
        if (list == &simple) {
          EXPECT_TRUE(out.IsEmpty());
        }
      }
    }
}

TEST(GlyphRecordRead, ARecordInsideAnyStreamReadsTheSameAndEndsWhereItEnds) {
  TOutlineElements simple(nullptr);
  AddQuadratic(simple, {{0, 0, true}, {500, 0, false}, {500, 700, true}, {-300, 1000, false}});
  AddQuadratic(simple, SquarePoints(10, -20, 300, 40));
  TOutlineElements composite(nullptr);
  AddMember(composite, 1, 300, 5).xScale = 0.5;
  AddMember(composite, 2, -1000, 0);
  for (TOutlineElements* list : {&simple, &composite}) {
    const QByteArray record = Record(*list, QByteArray("\x01\x02\x03", 3));
    // The filler on both sides is not zero, so a reader that started at 0 instead of 5 or ran into
    // the bytes behind would get different values.
    const QByteArray bytes = QByteArray(5, '\x7F') + record + QByteArray(3, '\xFF');
    const ReadResult alone = ReadRecord(record);
    for (bool inMemory : {true, false}) {
      const std::unique_ptr<TStream> in = EncodingStream(bytes, inMemory);
      TOutlineElements out(nullptr);
      TMemoryStream code;
      TDoubleRect box;
      LoadGlyphRecord(out, code, box, *in, 1, 5, 5 + record.size());
      // The stream has to be left exactly at the end of the record, whether it was read in place
      // or through a copy.
      EXPECT_EQ(in->Position(), 5 + record.size()) << inMemory;
      EXPECT_TRUE(SameEncodedPoints(PathPoints(out), PathPoints(*alone.List))) << inMemory;
      EXPECT_EQ(out.Count(), alone.List->Count()) << inMemory;
      EXPECT_EQ(code.Bytes(), QByteArray("\x01\x02\x03", 3)) << inMemory;
      EXPECT_EQ(box, alone.Box) << inMemory;
      TMemoryStream again;
      // Saves with the box that was read, not one computed anew, since the header repeats what it
      // is given. Equal bytes show that flags, offsets, scale and instructions all survived.
      SaveGlyphRecord(out, code, box, again, false, true);
      EXPECT_EQ(Hex(again.Bytes()), Hex(record)) << inMemory;
    }
  }
}

TEST(GlyphRecordRead, ExcessRepeatCountWarnsAndStopsAtThePointCount) {
  // Two points, one flag repeated 4 times.
  QByteArray bytes = Bytes({0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x01, 0x00, 0x00, 0x01 | 0x08 | 0x10 | 0x20,
                            0x04});
  EncodingWarningLog log;
  // A flag repeated 4 times stands for five points where the glyph has two. The surplus is dropped
  // with a warning, and the read goes on instead of throwing.
  ReadResult r = ReadRecord(bytes);
  ASSERT_EQ(PathPoints(*r.List).size(), 1u);
  EXPECT_EQ(PathPoints(*r.List)[0].size(), 2u);
  ASSERT_EQ(log.Lines.size(), 1);
  EXPECT_TRUE(log.Lines[0].startsWith(QStringLiteral("Invalid repeat count in glyf data! Pos ")));
}

TEST(GlyphRecordRead, PointMatchingMembersWarnAndKeepTheirNumbers) {
  struct Case {
    std::vector<int> Bytes;
    int Match1, Match2;
  };
  const std::vector<Case> cases = {
      {{0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x00, 0x04, 0x03, 0x07}, 3, 7},
      {{0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x01, 0x00, 0x04, 0x01, 0x05, 0x00, 0x09}, 5, 9},
  };
  for (const Case& c : cases) {
    QByteArray bytes;
    for (int b : c.Bytes) bytes.append(char(b));
    EncodingWarningLog log;
    ReadResult r = ReadRecord(bytes);
    ASSERT_EQ(r.List->Count(), 1);
    const TCompositeMember& m = r.List->Items(0)->AsComponent()->Component();
    // With bit 0x0002 clear the two arguments are point numbers to be matched, not distances: 03
    // 07 gives Match1 3 and Match2 7. The offsets have to stay 0, or the member would be moved by
    // its point numbers.
    EXPECT_FALSE(m.AreXYValues);
    EXPECT_EQ(m.Match1, c.Match1);
    EXPECT_EQ(m.Match2, c.Match2);
    EXPECT_EQ(m.offsetX, 0);
    EXPECT_EQ(log.Lines, QStringList{QStringLiteral("no flagXYValues")});
  }
}

TEST(GlyphRecordRead, RareTwoByTwoScaleWarnsUnlessBothEntriesAreOne) {
  EncodingWarningLog log;
  // scale01 0.5, scale10 0.25.
  ReadRecord(Bytes({0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x82, 0x00, 0x01, 0, 0, 0x40, 0, 0x20, 0, 0x10, 0,
                    0x40, 0}));
  EXPECT_EQ(log.Lines, QStringList{QStringLiteral("Composite glyph member with rare scale (0.50, 0.25)")});
  log.Lines.clear();
  // 0x4000 is 1 and 0xC000 is -1 in 2.14 fixed point, so this is a quarter turn. The size of the
  // entries counts and not their sign, hence no warning.
  ReadRecord(Bytes({0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x82, 0x00, 0x01, 0, 0, 0, 0, 0x40, 0, 0xC0, 0, 0,
                    0}));
  EXPECT_TRUE(log.Lines.isEmpty());
}

// ---- The program's own records ----

TEST(OutlineRecords, UniversalRecordScalesOnlyBeyondTheTolerance) {
  TOutlineElements list(nullptr);
  AddQuadratic(list, SquarePoints(0, 0, 100, 50));
  TMemoryStream code(QByteArray("\x05", 1)), out;
  SaveUniversalRecord(list, code, out);
  // A scale of 1.00005 must leave the side at exactly 100, not 100.005, while 2 doubles it. The
  // comparison is exact, so scaling by the tiny factor would fail the test.
  for (auto [scale, side] : std::vector<std::pair<double, double>>{{1.00005, 100}, {2, 200}}) {
    TOutlineElements back(nullptr);
    // The target starts with other content to show that loading replaces the instructions and does
    // not append to them.
    TMemoryStream backCode(QByteArray("old")), in(out.Bytes());
    LoadUniversalRecord(back, backCode, in, scale);
    EXPECT_EQ(in.Position(), in.Size());
    EXPECT_TRUE(SameEncodedPoints(PathPoints(back), {SquarePoints(0, 0, side, side / 2)})) << scale;
    EXPECT_EQ(Hex(backCode.Bytes()), QStringLiteral("05"));
  }
}

TEST(OutlineRecords, PreciseRecordRoundTripsElementsAndInstructions) {
  TOutlineElements list(nullptr);
  AddCubic(list, {{0, 0, true}, {10, 20, false}, {30, 20, false}, {40, 0, true}});
  // A contour and a component together are accepted in this record, while SaveGlyphRecord refuses
  // the mix.
  AddMember(list, 3, 7, 8);
  TMemoryStream code(QByteArray("\xAA\xBB", 2)), out;
  SavePreciseRecord(list, code, out);
  TOutlineElements back(nullptr);
  TMemoryStream backCode, in(out.Bytes());
  TRecordBoxes boxes;
  // The number before the boxes is the record version. It is passed in by the caller, so it has to
  // match the layout of the stream.
  LoadPreciseRecord(back, backCode, in, 24, boxes);
  EXPECT_EQ(in.Position(), in.Size());
  ASSERT_EQ(back.Count(), 2);
  EXPECT_TRUE(back.Items(0)->IsEqual(*list.Items(0)));
  EXPECT_EQ(back.Items(1)->AsComponent()->Component().offsetX, 7);
  EXPECT_EQ(Hex(backCode.Bytes()), QStringLiteral("AA BB"));
  EXPECT_FALSE(boxes.HasPointBox);
}

TEST(OutlineRecords, OldPreciseRecords) {
  // Version 8, kind 3: empty, nothing more read.
  {
    TOutlineElements back(nullptr);
    // The two bytes after the kind are there to be left alone: the position has to stop at 1.
    TMemoryStream code, in(Bytes({3, 0xEE, 0xEE}));
    TRecordBoxes boxes;
    LoadPreciseRecord(back, code, in, 8, boxes);
    EXPECT_TRUE(back.IsEmpty());
    EXPECT_EQ(in.Position(), 1);
  }
  // Version 8, simple, no contour: refused.
  {
    TMemoryStream in;
    WriteUInt8(in, 1);
    // Four boxes, a byte and a boolean precede the contour count in this version, so they must be
    // written in this order for the reader to arrive at the 0.
    for (int i = 0; i < 4; ++i) WriteDoubleRect(in, MakeDoubleRect(1, 2, 3, 4));
    WriteUInt8(in, 0);
    WriteBoolean(in, false);
    WriteInt16BE(in, 0);
    // The same stream is written and then read, so it has to be rewound first.
    in.SetPosition(0);
    TOutlineElements back(nullptr);
    TMemoryStream code;
    TRecordBoxes boxes;
    try {
      LoadPreciseRecord(back, code, in, 8, boxes);
      FAIL();
    } catch (const FontException& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Simple Glyph with 0 number of contours"));
    }
  }
  // Composite with a marker other than -1.
  {
    TMemoryStream in(Bytes({2, 0x00, 0x01}));
    TOutlineElements back(nullptr);
    TMemoryStream code;
    TRecordBoxes boxes;
    try {
      LoadPreciseRecord(back, code, in, 6, boxes);
      FAIL();
    } catch (const FontException& e) {
      EXPECT_EQ(e.Message(), QStringLiteral("Composite Glyph with 1 number of contours"));
    }
  }
  // A member count beyond the bytes left fails before anything is made.
  {
    TMemoryStream in;
    WriteUInt8(in, 2);
    WriteInt16BE(in, -1);
    WriteDoubleRect(in, MakeDoubleRect(1, 2, 3, 4));
    // The stream ends right after this count. The reader has to notice that 60000 members cannot
    // follow before it adds the first one.
    WriteUInt16BE(in, 60000);
    in.SetPosition(0);
    TOutlineElements back(nullptr);
    TMemoryStream code;
    TRecordBoxes boxes;
    EXPECT_THROW(LoadPreciseRecord(back, code, in, 6, boxes), EReadError);
    EXPECT_TRUE(back.IsEmpty());
  }
}

TEST(OutlineRecords, HintingRecordIsASizedBlockWithABigEndianLength) {
  TMemoryStream code(QByteArray("\x01\x02\x03", 3)), out;
  SaveHintingRecord(code, out);
  EXPECT_EQ(Hex(out.Bytes()), QStringLiteral("00 00 00 03 01 02 03"));
  // The old content is four bytes and the new one three, so a load that only overwrote would leave
  // one z at the end.
  TMemoryStream back(QByteArray("zzzz")), in(out.Bytes());
  LoadHintingRecord(back, in);
  EXPECT_EQ(back.Bytes(), code.Bytes());
  // The length says 9 but one byte follows. The failed load must leave the target as the previous
  // one filled it.
  TMemoryStream shortIn(Bytes({0, 0, 0, 9, 1}));
  EXPECT_THROW(LoadHintingRecord(back, shortIn), EReadError);
  EXPECT_EQ(back.Bytes(), code.Bytes());
}

// ---- Real fonts, against fontTools ----

namespace {

struct FontGlyphs {
  QByteArray Data;
  std::vector<std::pair<uint32_t, uint32_t>> Records;  // absolute start and end per glyph
};

// Bytes go through uint8_t because char may be signed and a value from 0x80 up would otherwise
// spread its sign over the higher bits. p + 3 has to lie inside the data.
uint32_t BE32(const QByteArray& d, qsizetype p) {
  return (uint32_t(uint8_t(d[p])) << 24) | (uint32_t(uint8_t(d[p + 1])) << 16) | (uint32_t(uint8_t(d[p + 2])) << 8) |
         uint8_t(d[p + 3]);
}
uint16_t BE16(const QByteArray& d, qsizetype p) { return uint16_t((uint8_t(d[p]) << 8) | uint8_t(d[p + 1])); }

// Reads just enough of the font to locate its glyph records, independently of the program's own
// font reader. The directory starts at byte 12 with 16 bytes per table: the tag first, the offset
// at 8. Returns false only when the file cannot be opened.
bool LoadFont(const QString& aPath, FontGlyphs& aFont) {
  QFile f(aPath);
  if (!f.open(QIODevice::ReadOnly)) return false;
  aFont.Data = f.readAll();
  const QByteArray& d = aFont.Data;
  QHash<QByteArray, uint32_t> offsets;
  for (int i = 0; i < BE16(d, 4); ++i) offsets[d.mid(12 + 16 * i, 4)] = BE32(d, 12 + 16 * i + 8);
  const uint32_t head = offsets.value("head"), maxp = offsets.value("maxp"), loca = offsets.value("loca"),
                 glyf = offsets.value("glyf");
  const bool longLoca = BE16(d, head + 50) != 0;
  const int count = BE16(d, maxp + 4);
  // The short form of loca stores half the offset, hence the factor 2. The table has one entry
  // more than there are glyphs, so i + 1 is valid for the last glyph too; equal neighbours mean a
  // glyph without a record.
  auto at = [&](int i) { return longLoca ? BE32(d, loca + 4 * i) : uint32_t(BE16(d, loca + 2 * i)) * 2; };
  for (int i = 0; i < count; ++i) aFont.Records.push_back({glyf + at(i), glyf + at(i + 1)});
  return true;
}

// Writes a glyph as text that depends on its content and not on how it was packed. The first
// element decides the kind, so the list must not mix paths and components. A square of 100 without
// instructions gives "S;3;0,0,1 0,100,1 100,100,1 100,0,1;". An empty list is "E", whatever the
// code stream holds.
QString Canonical(const TOutlineElements& aList, const TMemoryStream& aCode) {
  if (aList.IsEmpty()) return QStringLiteral("E");
  QStringList parts;
  const QString code = QString::fromLatin1(aCode.Bytes().toHex().toUpper());
  if (aList.Items(0)->AsComponent()) {
    for (const TOutlineElement* e : aList) {
      const TCompositeMember& m = e->AsComponent()->Component();
      // Only the bits that say something about the member are kept, at their places in the glyph
      // record. Those for word arguments, further components, scale form and instructions follow
      // from the encoding and are left out.
      int flags = (m.UseRound ? 0x4 : 0) | (m.UseMetrics ? 0x200 : 0) |
                  (m.OverlapCompound ? 0x400 : 0) | (m.ScaledComponentOffset ? 0x800 : 0) |
                  (m.UnscaledComponentOffset ? 0x1000 : 0);
      QStringList f{QString::number(m.GlyphIndexOrg), QString::number(flags)};
      if (m.AreXYValues)
        f << QString::number(m.offsetX) << QString::number(m.offsetY);
      else
        f << QString::number(m.Match1) << QString::number(m.Match2);
      // Goes back to the 2.14 integer, so 0.5 becomes 8192 and no decimal rounding enters the
      // text.
      auto v = [](double x) { return QString::number(std::lround(x * 16384)); };
      if (m.scale01 != 0 || m.scale10 != 0)
        f << v(m.xScale) << v(m.scale01) << v(m.scale10) << v(m.yScale);
      else if (m.xScale != m.yScale)
        f << v(m.xScale) << v(m.yScale);
      else if (m.xScale != 1)
        f << v(m.xScale);
      parts << f.join(QLatin1Char(','));
    }
    return QStringLiteral("C;") + parts.join(QLatin1Char(' ')) + QLatin1Char(';') + code;
  }
  QStringList ends, points;
  int total = 0;
  for (const TOutlineElement* e : aList) {
    for (const TTrueTypePoint* p : e->AsPath()->Contour())
      points << QStringLiteral("%1,%2,%3").arg(p->Coordinate.X).arg(p->Coordinate.Y).arg(p->OnCurve ? 1 : 0);
    // End points number the points through the whole glyph, so the total runs on: contours of 4
    // and 2 points give 3 and 5.
    total += e->AsPath()->Contour().Count();
    ends << QString::number(total - 1);
  }
  return QStringLiteral("S;") + ends.join(QLatin1Char(' ')) + QLatin1Char(';') + points.join(QLatin1Char(' ')) +
         QLatin1Char(';') + code;
}

// Keeps 16 hex digits, the first 64 bits of the hash, which is the length the fixture has to use
// as well.
QString Digest(const QString& aText) {
  return QString::fromLatin1(QCryptographicHash::hash(aText.toLatin1(), QCryptographicHash::Sha1).toHex().left(16));
}

// A line counts only with exactly three fields, which also drops the empty piece after the last
// line break. The middle field is ignored: digests are appended in file order and later looked up
// by glyph number, so the file must list the glyphs of a font in ascending order without gaps.
QHash<QString, QStringList> FixtureDigests() {
  QHash<QString, QStringList> result;
  QFile f(FixturePath(QStringLiteral("glyf_digests.txt")));
  if (!f.open(QIODevice::ReadOnly)) return result;
  for (const QByteArray& line : f.readAll().split('\n')) {
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() == 3) result[QString::fromLatin1(fields[0])] << QString::fromLatin1(fields[2]);
  }
  return result;
}

// The first part is the key into the digest file and must match the name used there.
const std::vector<std::pair<QString, QString>> kFonts = {
    {QStringLiteral("DejaVuSans"), QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")},
    {QStringLiteral("NotoSans"), QStringLiteral("/usr/share/fonts/truetype/noto/NotoSans-Regular.ttf")},
};

}  // namespace

TEST(GlyphRecordRealFonts, EveryGlyphReadsAsFontToolsDecodesIt) {
  const QHash<QString, QStringList> expected = FixtureDigests();
  ASSERT_FALSE(expected.isEmpty());
  for (const auto& [name, path] : kFonts) {
    FontGlyphs font;
    // A skip leaves the whole test, so fonts later in the list are not compared either.
    if (!LoadFont(path, font)) GTEST_SKIP() << "font missing: " << path.toStdString();
    const QStringList& digests = expected[name];
    // Must hold before the loop, which uses the glyph number as an index into the digests.
    ASSERT_EQ(digests.size(), int(font.Records.size())) << name.toStdString();
    TMemoryStream stream(font.Data);
    int mismatches = 0;
    for (size_t g = 0; g < font.Records.size(); ++g) {
      TOutlineElements list(nullptr);
      TMemoryStream code;
      TDoubleRect box;
      const auto [start, end] = font.Records[g];
      // An empty glyph has no bytes of its own; a read at its offset would take the next glyph's
      // record for it. The list stays empty and its text is "E".
      if (end > start) LoadGlyphRecord(list, code, box, stream, int(g), start, end);
      // The counter goes up only after a digest differs, so it holds all mismatches while just the
      // first five are printed.
      if (Digest(Canonical(list, code)) != digests[int(g)] && ++mismatches <= 5)
        ADD_FAILURE() << name.toStdString() << " glyph " << g << ": " << Canonical(list, code).left(300).toStdString();
    }
    EXPECT_EQ(mismatches, 0) << name.toStdString();
  }
}

TEST(GlyphRecordRealFonts, WrittenRecordsDecodeInFontToolsToTheSameGlyphs) {
  const QString python = QStringLiteral("/usr/bin/python3");
  const QString script = FixturePath(QStringLiteral("glyf_oracle.py"));
  if (!QFileInfo::exists(python)) GTEST_SKIP() << "no python3";
  const QHash<QString, QStringList> expected = FixtureDigests();
  for (const auto& [name, path] : kFonts) {
    FontGlyphs font;
    if (!LoadFont(path, font)) GTEST_SKIP() << "font missing: " << path.toStdString();
    TMemoryStream stream(font.Data), written;
    for (size_t g = 0; g < font.Records.size(); ++g) {
      TOutlineElements list(nullptr);
      TMemoryStream code, record;
      TDoubleRect box;
      const auto [start, end] = font.Records[g];
      if (end > start) LoadGlyphRecord(list, code, box, stream, int(g), start, end);
      SaveGlyphRecord(list, code, box, record, false, true);
      // Each record is preceded by its length as a big-endian 32-bit number, which lets the script
      // split the file. An empty glyph is stored as length 0 and keeps the numbering intact.
      WriteUInt32BE(written, uint32_t(record.Size()));
      written.WriteBuffer(record.Bytes().constData(), record.Size());
    }
    const QString file = OutputPath(name + QStringLiteral(".records"));
    written.SaveToFile(file);
    QProcess process;
    process.start(python, {script, QStringLiteral("--records"), path, file});
    ASSERT_TRUE(process.waitForFinished(120000));
    // Only a missing Python module counts as a reason to skip. Another failure of the script goes
    // on to the assertion on the exit code.
    if (process.exitCode() != 0 && process.readAllStandardError().contains("No module named"))
      GTEST_SKIP() << "fontTools is not installed";
    ASSERT_EQ(process.exitCode(), 0);
    const QStringList lines = QString::fromLatin1(process.readAllStandardOutput()).trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), int(font.Records.size()));
    int mismatches = 0;
    // The script prints one line per glyph, number and digest. The digests are those of the
    // original fonts, so a match means that loading and saving changed nothing the canonical text
    // covers.
    for (int g = 0; g < lines.size(); ++g)
      if (lines[g] != QStringLiteral("%1 %2").arg(g).arg(expected[name][g]) && ++mismatches <= 5)
        ADD_FAILURE() << name.toStdString() << " glyph " << g;
    EXPECT_EQ(mismatches, 0) << name.toStdString();
  }
}

TEST(OutlineSvgPath, QuadraticOutlineBecomesOneCubicPathElement) {
  TOutlineBase outline(nullptr);
  AddQuadratic(outline.Elements(), {{0, 0, true}, {50, 100, false}, {100, 0, true}});
  // The control point (50, 100) becomes (33.3, 66.7) and (66.7, 66.7).
  EXPECT_EQ(ToSvgPath(outline, true, QStringLiteral("fill=\"red\"")),
            QStringLiteral("<path d=\"M0 0l100 0c-33 67-67 67-100 0 z\" fill=\"red\"/>"));
  TOutlineBase empty(nullptr);
  // An outline without elements still gives a complete tag, and the space before the attributes
  // stays even when there are none.
  EXPECT_EQ(ToSvgPath(empty, true, QString()), QStringLiteral("<path d=\"\" />"));
}
