/*
 * Takes glyph variation data through TTupleVariationHeaders in both directions: reading, inferring
 * untouched points, merging masters and writing. A text fixture, parsed once, supplies outlines,
 * raw bytes and the regions and deltas fontTools decodes from them; stored phantom points are
 * converted to the model's form before the comparison. Synthetic headers are built on small
 * outlines and written together with a shared tuple list, which has to be handed to the read that
 * follows. The last part has its own decoder and an exhaustive search, against which the writer's
 * choice of points is measured.
 */
#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <cmath>
#include <random>
#include <tuple>

#include "fontdata/fontdata.streams.h"
#include "variations/variations.tuplevariations.h"
#include "varoracle.h"

using namespace qm;

namespace {

// One header as the text file lists it. The tuples have one coordinate per axis, and the last four
// deltas belong to the phantom points, so ModelDeltas has to run before a comparison with a
// TDeltaList.
struct FixtureHeader {
  TVarTuple start, peak, end;
  std::vector<TCoordinatePoint> deltas;  // as fontTools decodes them, phantom points as stored
};

// The outline is held by shared pointer because the header lists read from this glyph use it too;
// a copy of this struct still refers to the same outline.
struct FixtureGlyph {
  QString name;
  std::shared_ptr<TTupleReferenceOutline> reference;
  QByteArray data;
  std::vector<FixtureHeader> headers;
};

struct Fixture {
  int32_t axes = 0;
  TVarTuples shared;
  QByteArray sharedBytes;
  std::vector<FixtureGlyph> glyphs;
};

// The result lives in a function static. If the file cannot be opened the fixture comes back
// empty, which is why callers assert that there are glyphs. Emptiness is also the test for a
// parsed fixture, so a failed load is tried again at the next call.
const Fixture& LoadFixture() {
  static Fixture fixture;
  if (!fixture.glyphs.empty()) return fixture;
  QFile file(qmtest::FixturePath(QStringLiteral("variable_glyphs.txt")));
  if (!file.open(QIODevice::ReadOnly)) return fixture;
  int32_t index = 0;
  int sharedCount = 0;
  while (!file.atEnd()) {
    const QString line = QString::fromLatin1(file.readLine()).trimmed();
    const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.isEmpty() || parts[0] == QLatin1String("#")) continue;
    // The order of lines matters: S and H use the axis count from A, and C, V and H add to the
    // glyph that the last G line opened.
    const QString& kind = parts[0];
    if (kind == QLatin1String("A")) {
      fixture.axes = parts[1].toInt();
    } else if (kind == QLatin1String("S")) {
      sharedCount = parts[1].toInt();
      fixture.sharedBytes = QByteArray::fromHex(parts[2].toLatin1());
      TMemoryStream stream(fixture.sharedBytes);
      fixture.shared.LoadFromStream(stream, sharedCount, fixture.axes);
    } else if (kind == QLatin1String("G")) {
      FixtureGlyph g;
      g.name = parts[1];
      g.reference = std::make_shared<TTupleReferenceOutline>();
      g.reference->ComponentCount = parts[3].toInt();
      // Glyphs are numbered from 0 in file order; the index is not read from the line.
      g.reference->GlyphIndex = index++;
      fixture.glyphs.push_back(g);
    } else if (kind == QLatin1String("C")) {
      std::vector<TCoordinatePoint> contour;
      // Coordinates start at the third token and come in X Y pairs. The i + 1 bound drops an
      // unpaired number at the end.
      for (int i = 2; i + 1 < parts.size(); i += 2) contour.push_back({parts[i].toDouble(), parts[i + 1].toDouble()});
      fixture.glyphs.back().reference->Contours.push_back(contour);
    } else if (kind == QLatin1String("V")) {
      fixture.glyphs.back().data = QByteArray::fromHex(parts[1].toLatin1());
    } else if (kind == QLatin1String("H")) {
      FixtureHeader h;
      // The tokens after H are n starts, n peaks and n ends, then X Y pairs. With two axes the
      // starts are tokens 1 and 2, the peaks 3 and 4, the ends 5 and 6, and the deltas begin at 7.
      const int n = fixture.axes;
      for (int i = 0; i < n; ++i) {
        h.start.Add(parts[1 + i].toDouble());
        h.peak.Add(parts[1 + n + i].toDouble());
        h.end.Add(parts[1 + 2 * n + i].toDouble());
      }
      for (int i = 1 + 3 * n; i + 1 < parts.size(); i += 2) h.deltas.push_back({parts[i].toDouble(), parts[i + 1].toDouble()});
      fixture.glyphs.back().headers.push_back(h);
    }
  }
  return fixture;
}

// The model's deltas from the stored ones: advances instead of pp2 and pp4,
// the outline's shift (the opposite of pp1's move) instead of pp1.
std::vector<TCoordinatePoint> ModelDeltas(const std::vector<TCoordinatePoint>& aStored) {
  std::vector<TCoordinatePoint> model = aStored;
  // Index of the first phantom point. The list must hold at least these four, otherwise the
  // unsigned subtraction wraps.
  const size_t m = model.size() - 4;
  model[m].X = -aStored[m].X;
  // Reads aStored because model[m].X is negated by now. With pp1 at 4 and pp2 at 24 the advance
  // delta is 24 - 4 = 20, whereas the changed value would give 28.
  model[m + 1].X = aStored[m + 1].X - aStored[m].X;
  model[m + 3].Y = aStored[m + 2].Y - aStored[m + 3].Y;
  return model;
}

std::unique_ptr<TTupleVariationHeaders> Read(const FixtureGlyph& aGlyph, const TVarTuples& aShared, int32_t aAxes,
                                             const QByteArray& aData) {
  // The bytes are passed apart from the glyph so that damaged or rewritten data can be read
  // against the same outline. aShared must be the list those bytes were written with, as headers
  // may name their peak by index only.
  auto headers = std::make_unique<TTupleVariationHeaders>(aGlyph.reference);
  TMemoryStream stream(aData);
  headers->LoadFromStream(stream, aAxes, aShared);
  return headers;
}

void ExpectHeadersMatch(const TTupleVariationHeaders& aHeaders, const std::vector<FixtureHeader>& aExpected,
                        const QString& aGlyph, double aTolerance = 1e-6) {
  // A failed ASSERT leaves only this helper; the calling test carries on. Both counts are asserted
  // because the loops index the expected lists by the position in the header list.
  ASSERT_EQ(aHeaders.Count(), int32_t(aExpected.size())) << aGlyph.toStdString();
  for (int32_t h = 0; h < aHeaders.Count(); ++h) {
    const TTupleVariationHeader& header = aHeaders[h];
    const FixtureHeader& expected = aExpected[size_t(h)];
    EXPECT_TRUE(header.StartTuple().Equals(expected.start)) << aGlyph.toStdString() << " header " << h;
    EXPECT_TRUE(header.PeakTuple().Equals(expected.peak)) << aGlyph.toStdString() << " header " << h;
    EXPECT_TRUE(header.EndTuple().Equals(expected.end)) << aGlyph.toStdString() << " header " << h;
    const std::vector<TCoordinatePoint> model = ModelDeltas(expected.deltas);
    ASSERT_EQ(header.Deltas().Count(), int32_t(model.size())) << aGlyph.toStdString();
    // fontTools' inferred deltas, unrounded, as renderers infer them.
    for (int32_t i = 0; i < header.Deltas().Count(); ++i) {
      EXPECT_NEAR(header.Deltas()[i].delta.X, model[size_t(i)].X, aTolerance)
          << aGlyph.toStdString() << " header " << h << " point " << i;
      EXPECT_NEAR(header.Deltas()[i].delta.Y, model[size_t(i)].Y, aTolerance)
          << aGlyph.toStdString() << " header " << h << " point " << i;
    }
  }
}

// Four outline points and four phantom points: a complete delta list for this glyph has eight
// entries. The glyph index matters only where an error message names it.
std::shared_ptr<TTupleReferenceOutline> Square(int32_t aGlyphIndex = 0) {
  auto reference = std::make_shared<TTupleReferenceOutline>();
  reference->Contours.push_back({{0, 0}, {0, 100}, {100, 100}, {100, 0}});
  reference->GlyphIndex = aGlyphIndex;
  return reference;
}

// The deltas are given in the model's form, with the outline shift and the advances in the phantom
// places. The header uses the outline of the list it joins, and the returned reference is to the
// header the list now owns.
TTupleVariationHeader& AddHeader(TTupleVariationHeaders& aHeaders, const TVarTuple& aStart, const TVarTuple& aPeak,
                                 const TVarTuple& aEnd, const std::vector<TCoordinatePoint>& aDeltas) {
  auto header = std::make_unique<TTupleVariationHeader>(aHeaders.Reference(), aStart, aPeak, aEnd);
  for (const TCoordinatePoint& d : aDeltas) header->Deltas().AddDelta(d.X, d.Y);
  return aHeaders.Add(std::move(header));
}

// Saving changes both arguments: headers without effect are removed and the others get their point
// numbers, while aShared gains the peaks that it lacks.
QByteArray WrittenHeaders(TTupleVariationHeaders& aHeaders, TVarTuples& aShared) {
  TMemoryStream stream;
  aHeaders.SaveToStream(stream, aShared);
  return stream.Bytes();
}

}  // namespace

// ---------------------------------------------------------------------------
// Reading

TEST(TupleVariations, FixtureReadsToTheRegionsAndInferredDeltasOfFontTools) {
  const Fixture& fixture = LoadFixture();
  ASSERT_FALSE(fixture.glyphs.empty());
  for (const FixtureGlyph& glyph : fixture.glyphs) {
    const auto headers = Read(glyph, fixture.shared, fixture.axes, glyph.data);
    ExpectHeadersMatch(*headers, glyph.headers, glyph.name);
  }
}

TEST(TupleVariations, AdvanceDeltasAreTheDifferencesOfThePhantomPoints) {
  // pp1 moves by 4 (the origin moves right, so the outline shifts left by
  // 4), pp2 by 24: the advance grows by 20.
  auto reference = std::make_shared<TTupleReferenceOutline>();
  // The header's flag word 0x2000 means private point numbers and shared tuple 0, so this list has
  // to supply the peak.
  TVarTuples shared;
  shared.Add({1});
  // One header, all points (empty glyph: only the phantoms), deltas
  // X 4 24 0 0, Y 0 0 7 2.
  const QByteArray data = qmtest::Bytes({0x00, 0x01, 0x00, 0x08, 0x00, 0x09, 0x20, 0x00, 0x00, 0x01, 0x04, 0x18,
                                         0x81, 0x81, 0x01, 0x07, 0x02});
  auto headers = std::make_unique<TTupleVariationHeaders>(reference);
  TMemoryStream stream(data);
  headers->LoadFromStream(stream, 1, shared);
  ASSERT_EQ(headers->Count(), 1);
  // The nine data bytes are 00 for all points, a byte run 4 24, a run of two zeros for the rest of
  // X, then two zeros and the run 7 2 for Y.
  const TDeltaList& d = (*headers)[0].Deltas();
  ASSERT_EQ(d.Count(), 4);
  EXPECT_EQ(d[0].delta.X, -4);  // the outline's shift
  EXPECT_EQ(d[1].delta.X, 20);  // advance width
  EXPECT_EQ(d[2].delta.Y, 7);   // vertical offset
  EXPECT_EQ(d[3].delta.Y, 5);   // advance height: pp3 - pp4
  // WrittenHeaders back, the phantom points are where they were.
  TVarTuples written;
  TMemoryStream out;
  headers->SaveToStream(out, written);
  auto again = std::make_unique<TTupleVariationHeaders>(reference);
  // Saving leaves the position at the end, so the stream must be rewound. The second read takes
  // its peak from the list filled by the save.
  out.SetPosition(0);
  again->LoadFromStream(out, 1, written);
  EXPECT_EQ((*again)[0].Deltas()[0].delta.X, -4);
  EXPECT_EQ((*again)[0].Deltas()[1].delta.X, 20);
  EXPECT_EQ((*again)[0].Deltas()[3].delta.Y, 5);
  // Saving has to undo the conversion: shift -4 becomes pp1 at 4, and advance 20 becomes pp2 at 4
  // + 20 = 24 (0x18).
  EXPECT_TRUE(out.Bytes().contains(QByteArray("\x04\x18", 2))) << "pp1 and pp2 as read";
}

TEST(TupleVariations, TupleIndexFlagsAndImpliedRegions) {
  TVarTuples shared;
  shared.Add({0.5, 0});
  shared.Add({0, 1});
  shared.Add({1, 1});
  shared.Add({-0.5, 0});
  auto reference = std::make_shared<TTupleReferenceOutline>();
  // After two size bytes comes a flag word: 0x8000 says the peak follows, 0x4000 that start and
  // end follow, 0x2000 that the point numbers are private, and the low 12 bits index the shared
  // tuples. Without 0x4000 each axis runs between 0 and the peak: in the second case the peak {1,
  // -0.5} gives start {0, -0.5} and end {1, 0}.
  struct Case {
    std::vector<int> header;
    TVarTuple start, peak, end;
    bool privatePoints;
  } cases[] = {
      {{0, 1, 0x20, 0x03}, {-0.5, 0}, {-0.5, 0}, {0, 0}, true},
      {{0, 1, 0xA0, 0x00, 0x40, 0x00, 0xE0, 0x00}, {0, -0.5}, {1, -0.5}, {1, 0}, true},
      {{0, 1, 0x40, 0x03, 0x00, 0x00, 0x00, 0x00, 0x20, 0x00, 0x40, 0x00}, {0, 0}, {-0.5, 0}, {0.5, 1}, false},
      {{0, 1, 0x00, 0x01}, {0, 0}, {0, 1}, {0, 1}, false},
  };
  for (const Case& c : cases) {
    QByteArray bytes;
    for (int b : c.header) bytes.append(char(b));
    TMemoryStream stream(bytes);
    TTupleVariationHeader header(reference);
    header.LoadFromStream(stream, 2, shared);
    EXPECT_TRUE(header.StartTuple().Equals(c.start)) << header.StartTuple().ToLogString().toStdString();
    EXPECT_TRUE(header.PeakTuple().Equals(c.peak)) << header.PeakTuple().ToLogString().toStdString();
    EXPECT_TRUE(header.EndTuple().Equals(c.end)) << header.EndTuple().ToLogString().toStdString();
    EXPECT_EQ(header.HasPrivatePointNumbers(), c.privatePoints);
    // The reader must take in the embedded tuples and go no further, since the next header starts
    // right there.
    EXPECT_EQ(stream.Position(), stream.Size());
  }
  // Index 9 with only four shared tuples has to end in an exception and not in a read past the
  // list.
  TMemoryStream bad(qmtest::Bytes({0, 1, 0x00, 0x09}));
  TTupleVariationHeader header(reference);
  EXPECT_THROW(header.LoadFromStream(bad, 2, shared), FontException);
}

TEST(TupleVariations, CountBitsTwelveToFourteenAreIgnored) {
  auto reference = std::make_shared<TTupleReferenceOutline>();
  TVarTuples shared;
  shared.Add({1});
  // 0x7001: one header; bits 12-14 set. All points, four zero phantom deltas.
  TMemoryStream stream(qmtest::Bytes({0x70, 0x01, 0x00, 0x08, 0x00, 0x03, 0x20, 0x00, 0x00, 0x83, 0x83}));
  TTupleVariationHeaders headers(reference);
  headers.LoadFromStream(stream, 1, shared);
  ASSERT_EQ(headers.Count(), 1);
  // The top bit of the count word is clear, so no shared list is read. The 0 that selects all
  // points belongs to the header's private numbers.
  EXPECT_EQ(headers.SharedPointNumbers().Count(), 0);
  EXPECT_FALSE(headers.SharedPointNumbers().UseAll());
}

TEST(TupleVariations, NoPointNumbersIsAnError) {
  auto reference = std::make_shared<TTupleReferenceOutline>();
  TVarTuples shared;
  shared.Add({1});
  // Neither the count word announces shared numbers nor the flags 0x0000 private ones, so nothing
  // says which points the deltas are for.
  TMemoryStream stream(qmtest::Bytes({0x00, 0x01, 0x00, 0x08, 0x00, 0x02, 0x00, 0x00, 0x83, 0x83}));
  TTupleVariationHeaders headers(reference);
  try {
    headers.LoadFromStream(stream, 1, shared);
    FAIL() << "no error";
  } catch (const EVariationDataError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("No Point Numbers"));
  }
}

TEST(TupleVariations, ASizeMismatchGoesOnAtTheDeclaredEnd) {
  auto reference = std::make_shared<TTupleReferenceOutline>();
  TVarTuples shared;
  shared.Add({1});
  shared.Add({-1});
  // Two headers; the first declares 5 bytes but its data takes 3 (two
  // padding bytes follow), the second's data comes after the padding.
  TMemoryStream stream(qmtest::Bytes({0x00, 0x02, 0x00, 0x0C,  // count, data offset
                                      0x00, 0x05, 0x20, 0x00,  // header 1: 5 bytes
                                      0x00, 0x05, 0x20, 0x01,  // header 2: 5 bytes
                                      0x00, 0x83, 0x83, 0xEE, 0xEE,
                                      0x00, 0x00, 0x01, 0x82, 0x83}));
  TTupleVariationHeaders headers(reference);
  headers.LoadFromStream(stream, 1, shared);
  // The second block is 00 for all points, the X deltas 1, 0, 0, 0 and four zeros for Y. Reading
  // on directly after the first header's three bytes would have started at 0xEE.
  ASSERT_EQ(headers.Count(), 2);
  // pp1 moved right by 1: the outline shifts left by 1, the width shrinks by 1.
  EXPECT_EQ(headers[1].Deltas()[0].delta.X, -1);
  EXPECT_EQ(headers[1].Deltas()[1].delta.X, -1);
  EXPECT_EQ(headers[1].Deltas()[3].delta.X, 0);
  EXPECT_EQ(stream.Position(), stream.Size());
}

TEST(TupleVariations, DamagedDataNeverCrashes) {
  const Fixture& fixture = LoadFixture();
  ASSERT_FALSE(fixture.glyphs.empty());
  // A fixed seed makes a failing round repeatable.
  std::mt19937 random(5);
  for (int round = 0; round < 4000; ++round) {
    const FixtureGlyph& glyph = fixture.glyphs[random() % fixture.glyphs.size()];
    QByteArray bytes = glyph.data;
    // Every third round also cuts the data, to any length from nothing to the whole.
    if (round % 3 == 0) bytes.truncate(int(random() % (bytes.size() + 1)));
    // Counting down to 0 inclusive overwrites one to four bytes. A chosen byte may happen to get
    // its old value, so some rounds can read undamaged data.
    for (int flips = int(random() % 4); flips >= 0; --flips)
      if (!bytes.isEmpty()) bytes[int(random() % bytes.size())] = char(random());
    // A read may succeed or raise one of these three errors. Another exception type would leave
    // the test body and fail it.
    try {
      Read(glyph, fixture.shared, fixture.axes, bytes);
    } catch (const EReadError&) {
    } catch (const FontException&) {
    } catch (const EVariationDataError&) {
    }
  }
}

TEST(TupleVariations, InterpolateDeltaCases) {
  // The arguments are two reference coordinates, the point's coordinate and the two reference
  // deltas. Halfway between 0 and 100 the result is 10 + 0.5 * (20 - 10) = 15. Beyond a reference
  // that reference's delta is taken over, not extrapolated.
  EXPECT_EQ(InterpolateDelta(0, 100, 50, 10, 20), 15);
  EXPECT_EQ(InterpolateDelta(0, 100, -10, 10, 20), 10);
  EXPECT_EQ(InterpolateDelta(0, 100, 110, 10, 20), 20);
  // The references may come in falling order: 110 lies beyond 100, whose delta is 10.
  EXPECT_EQ(InterpolateDelta(100, 0, 110, 10, 20), 10);
  // With both references at one coordinate no proportion exists: differing deltas give 0, equal
  // ones are passed on.
  EXPECT_EQ(InterpolateDelta(50, 50, 10, 10, 20), 0);
  EXPECT_EQ(InterpolateDelta(50, 50, 10, 7, 7), 7);
  // Not rounded: a renderer infers 2.5, and so must the model.
  EXPECT_DOUBLE_EQ(InterpolateDelta(0, 4, 1, 0, 10), 2.5);
  EXPECT_DOUBLE_EQ(InterpolateDelta(0, 100, 45, 0, 1), 0.45);
}

TEST(TupleVariations, UntouchedPointsTakeTheirNeighboursDeltas) {
  auto reference = std::make_shared<TTupleReferenceOutline>();
  reference->Contours.push_back({{0, 0}, {50, 0}, {100, 0}, {100, 100}, {50, 100}, {0, 100}});
  TTupleVariationHeader header(reference);
  // Six outline points and four phantom points. Init leaves all of them untouched, and
  // ProcessDelta marks the ones that inference starts from.
  header.Deltas().Init(10);
  header.Deltas()[0].ProcessDelta(10, 0);
  header.Deltas()[2].ProcessDelta(30, 6);
  header.InferDeltas();
  // X is halfway between the references, 10 + 0.5 * (30 - 10) = 20. X and Y are inferred
  // separately, so Y can come out as 0 at the same point.
  EXPECT_EQ(header.Deltas()[1].delta.X, 20);
  EXPECT_EQ(header.Deltas()[1].delta.Y, 0);  // both references at y 0 with other deltas
  // 3..5 lie between point 2 and point 0 going round: x 100, 50, 0.
  EXPECT_EQ(header.Deltas()[3].delta.X, 30);
  EXPECT_EQ(header.Deltas()[4].delta.X, 20);
  EXPECT_EQ(header.Deltas()[5].delta.X, 10);
  EXPECT_TRUE(header.Deltas()[5].available);
  EXPECT_FALSE(header.Deltas()[6].available);  // phantoms are never inferred
  // One touched point moves the whole contour.
  TTupleVariationHeader single(reference);
  single.Deltas().Init(10);
  // Point 4 serves as both references here, so the other five take over its delta in X and Y.
  single.Deltas()[4].ProcessDelta(-3, 8);
  single.InferDeltas();
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(single.Deltas()[i].delta.X, -3);
    EXPECT_EQ(single.Deltas()[i].delta.Y, 8);
  }
}

// ---------------------------------------------------------------------------
// Writing

TEST(TupleVariations, ContoursThatMoveAsAWholeOrStayWriteOneOrNoPoint) {
  auto reference = std::make_shared<TTupleReferenceOutline>();
  reference->Contours.push_back({{0, 0}, {0, 100}, {100, 100}, {100, 0}});
  reference->Contours.push_back({{200, 0}, {200, 100}, {300, 100}});
  TTupleVariationHeaders headers(reference);
  // Eleven deltas: the first four points all move by 5, 5, and the three points of the second
  // contour and the phantom points stay.
  AddHeader(headers, {0}, {1}, {1}, {{5, 5}, {5, 5}, {5, 5}, {5, 5}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}});
  TVarTuples shared;
  const QByteArray bytes = WrittenHeaders(headers, shared);
  // count 1, data offset 8, header (size, private | shared 0), points "01 00 00".
  EXPECT_EQ(qmtest::Hex(bytes), QStringLiteral("00 01 00 08 00 07 20 00 01 00 00 00 05 00 05"));
  // Point 0 alone is written, because a contour with one touched point follows it as a whole. The
  // second contour needs no point, since without one it stays.
  ASSERT_EQ(headers[0].PrivatePointNumbers().Values(), (std::vector<int32_t>{0}));
  auto read = std::make_unique<TTupleVariationHeaders>(reference);
  TMemoryStream stream(bytes);
  read->LoadFromStream(stream, 1, shared);
  for (int i = 0; i < 4; ++i) EXPECT_EQ((*read)[0].Deltas()[i].delta.X, 5);
  // Nothing was written for these points, so there is nothing to infer from and they are left
  // inactive, unlike the points of the first contour.
  for (int i = 4; i < 7; ++i) EXPECT_FALSE((*read)[0].Deltas()[i].Active());
}

TEST(TupleVariations, UselessHeadersAreDroppedAndAnEmptyGlyphWritesNothing) {
  TTupleVariationHeaders headers(Square());
  // Eight zero deltas, so the header changes nothing in either region.
  AddHeader(headers, {0}, {1}, {1}, std::vector<TCoordinatePoint>(8));
  AddHeader(headers, {-1}, {-1}, {0}, std::vector<TCoordinatePoint>(8));
  EXPECT_TRUE(headers.Useless());
  TVarTuples shared;
  EXPECT_TRUE(WrittenHeaders(headers, shared).isEmpty());
  // Saving removes the useless headers from the list itself, and it does so before their peaks get
  // into the shared tuples.
  EXPECT_EQ(headers.Count(), 0);
  EXPECT_EQ(shared.Count(), 0);
  TTupleVariationHeaders incompatible(Square());
  // The deltas of 3 are not zero here; the incompatible mark alone keeps the header from being
  // written.
  AddHeader(incompatible, {0}, {1}, {1}, std::vector<TCoordinatePoint>(8, {3, 3})).SetIncompatible(true);
  EXPECT_TRUE(WrittenHeaders(incompatible, shared).isEmpty());
}

TEST(TupleVariations, ADeltaListShorterThanTheOutlineIsRefused) {
  TTupleVariationHeaders headers(Square(3));
  // The square needs 4 + 4 = 8 deltas, so with six the phantom points would not be where the
  // writer looks for them.
  AddHeader(headers, {0}, {1}, {1}, std::vector<TCoordinatePoint>(6, {1, 1}));
  TVarTuples shared;
  TMemoryStream stream;
  EXPECT_THROW(headers.SaveToStream(stream, shared), FontException);
  EXPECT_EQ(stream.Size(), 0);
}

TEST(TupleVariations, TooManyHeadersFailBeforeAnythingIsPrepared) {
  TTupleVariationHeaders headers(Square(17));
  // The count shares its 16-bit word with flags and has 12 bits, so 4095 is the largest count and
  // 4096 the first that fails.
  for (int i = 0; i < 4096; ++i) AddHeader(headers, {0}, {1}, {1}, std::vector<TCoordinatePoint>(8, {1, 0}));
  TVarTuples shared;
  TMemoryStream stream;
  try {
    headers.SaveToStream(stream, shared);
    FAIL() << "no error";
  } catch (const FontException& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Too many tuple variation headers (4096) for glyph 17"));
  }
  EXPECT_EQ(stream.Size(), 0);
  EXPECT_FALSE(headers[0].HasPrivatePointNumbers());  // nothing was prepared
}

TEST(TupleVariations, TooManySharedTuplesFailBeforeTheGlyphIsWritten) {
  TVarTuples shared;
  // The tuples are one full step of 1/16384 apart, so none counts as equal to another. The
  // header's peak of -1 is not among them, and saving would need a 4096th.
  for (int i = 0; i < 4095; ++i) shared.Add({double(i + 1) / 16384.0});
  TTupleVariationHeaders headers(Square());
  AddHeader(headers, {0}, {-1}, {0}, std::vector<TCoordinatePoint>(8, {1, 0}));
  TMemoryStream stream;
  try {
    headers.SaveToStream(stream, shared);
    FAIL() << "no error";
  } catch (const EVariationDataError& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Too many shared tuples."));
  }
  EXPECT_EQ(stream.Size(), 0);
}

TEST(TupleVariations, IntermediateRegionsAreWrittenOnlyWhenNeeded) {
  TTupleVariationHeaders headers(Square());
  // A reader derives 0 to 0.5 from the peak 0.5, so the end at 1 has to be stored. The other two
  // regions are just what their peaks imply.
  AddHeader(headers, {0}, {0.5}, {1}, std::vector<TCoordinatePoint>(8, {2, 0}));
  AddHeader(headers, {0}, {1}, {1}, std::vector<TCoordinatePoint>(8, {4, 0}));
  AddHeader(headers, {-0.5}, {-0.5}, {0}, std::vector<TCoordinatePoint>(8, {6, 0}));
  EXPECT_TRUE(headers[0].NeedsIntermediateRegion());
  EXPECT_FALSE(headers[1].NeedsIntermediateRegion());
  EXPECT_FALSE(headers[2].NeedsIntermediateRegion());
  TVarTuples shared;
  const QByteArray bytes = WrittenHeaders(headers, shared);
  // One entry for each peak: 0.5, 1 and -0.5. Start and end of the first header are stored with
  // that header and add none.
  ASSERT_EQ(shared.Count(), 3);
  TMemoryStream stream(bytes);
  auto read = std::make_unique<TTupleVariationHeaders>(headers.Reference());
  read->LoadFromStream(stream, 1, shared);
  ASSERT_EQ(read->Count(), 3);
  EXPECT_TRUE((*read)[0].EndTuple().Equals({1}));
  EXPECT_TRUE((*read)[2].StartTuple().Equals({-0.5}));
  EXPECT_EQ((*read)[2].Deltas()[3].delta.X, 6);
}

// An inner master whose deltas the outer one reproduces to within a quarter
// unit per scalar is merged into it: drawn points may move that little, a
// component's placement may not, so a composite's inner master stays unless
// the outer deltas give its offset and smart coordinates exactly.
TEST(TupleVariations, InnerMastersMergeOnlyWhereComponentsStayPut) {
  auto composite = std::make_shared<TTupleReferenceOutline>();
  composite->ComponentCount = 1;
  // The inner peak is at 0.6, where the outer deltas alone would give 0.6 * outer. For -23.5 that
  // is -14.1, which is 0.1 off -14: enough for the square to merge but not for the component. For
  // -23 it is -13.8, and 0.2 off is too much for the square as well. For -20 it is exactly -12, so
  // there the smart coordinates decide: 0.6 * 10 = 6 merges, 5 does not.
  struct Case {
    std::shared_ptr<TTupleReferenceOutline> reference;
    double inner, outer;  // the x delta of every point or of the component
    int32_t headersLeft;
    float innerSmart = 0, outerSmart = 0;  // the component's first smart-coordinate delta
  };
  for (const Case& c : {Case{Square(), -14, -23.5, 1}, Case{composite, -14, -23.5, 2}, Case{composite, -12, -20, 1},
                        Case{Square(), -14, -23, 2}, Case{composite, -12, -20, 2, 5, 10},
                        Case{composite, -12, -20, 1, 6, 10}}) {
    SCOPED_TRACE(testing::Message() << c.reference->ComponentCount << " " << c.inner << " " << c.outer);
    TTupleVariationHeaders headers(c.reference);
    const int32_t stored = c.reference->StoredPointCount();
    // The two regions form a chain: the inner one peaks at 0.6, where the outer one starts.
    for (const auto& [start, peak, end, x, smart] :
         {std::tuple{0.0, 0.6, 1.0, c.inner, c.innerSmart}, std::tuple{0.6, 1.0, 1.0, c.outer, c.outerSmart}}) {
      std::vector<TCoordinatePoint> deltas(size_t(stored), {x, 0});
      // Adds four zero phantom deltas, so that only the drawn points or the component can speak
      // against merging.
      deltas.resize(size_t(stored + 4));
      TTupleVariationHeader& header = AddHeader(headers, {start}, {peak}, {end}, deltas);
      // Transforms and smart deltas have one entry per component; for the square both stay empty.
      header.fTransform.resize(size_t(c.reference->ComponentCount));
      header.fSmartDeltas.resize(size_t(c.reference->ComponentCount));
      for (TVarCoordinates& coordinates : header.fSmartDeltas) coordinates.Add(smart);
    }
    headers.DoCombineEx();
    ASSERT_EQ(headers.Count(), c.headersLeft);
    if (c.headersLeft == 1) {
      // The header that remains is the outer one, with its region stretched down to 0 and its own
      // deltas unchanged.
      EXPECT_TRUE(headers[0].StartTuple().Equals({0}));
      EXPECT_EQ(headers[0].Deltas()[0].delta.X, c.outer);
    }
  }
}

TEST(TupleVariations, PointNumbersAreSharedWhenThatSavesBytes) {
  // Two headers that both change only point 1 write all points best; they
  // share that choice.
  TTupleVariationHeaders two(Square());
  // Only point 1 moves, but writing it alone would drag the whole contour along. Its neighbours
  // would have to be written with zero deltas as well, which is why naming all points is cheaper.
  std::vector<TCoordinatePoint> a(8), b(8);
  a[1] = {3, 0};
  b[1] = {0, -9};
  AddHeader(two, {0}, {1}, {1}, a);
  AddHeader(two, {-1}, {-1}, {0}, b);
  TVarTuples shared;
  const QByteArray bytes = WrittenHeaders(two, shared);
  // The top bit of the count word says that a shared point number list comes before the headers'
  // own data.
  EXPECT_EQ(uint8_t(bytes[0]), 0x80);
  EXPECT_FALSE(two[0].HasPrivatePointNumbers());
  EXPECT_FALSE(two[1].HasPrivatePointNumbers());
  EXPECT_TRUE(two.SharedPointNumbers().UseAll());  // all points: the cheapest for both
  TMemoryStream stream(bytes);
  TTupleVariationHeaders read(Square());
  read.LoadFromStream(stream, 1, shared);
  // The second header has no numbers of its own, so this delta lands on point 1 only if the shared
  // list was applied to it.
  EXPECT_EQ(read[1].Deltas()[1].delta.Y, -9);
  // One header alone keeps its own numbers.
  TTupleVariationHeaders one(Square());
  AddHeader(one, {0}, {1}, {1}, a);
  TVarTuples shared1;
  const QByteArray single = WrittenHeaders(one, shared1);
  // With a single header there is nobody to share with, so the bit is clear and the list is stored
  // as private.
  EXPECT_EQ(uint8_t(single[0]), 0x00);
  EXPECT_TRUE(one[0].HasPrivatePointNumbers());
}

TEST(TupleVariations, FixtureWrittenBackReadsToTheSameDeltasByteStable) {
  const Fixture& fixture = LoadFixture();
  ASSERT_FALSE(fixture.glyphs.empty());
  // One list grows over all glyphs, as in a font. An index written for an early glyph stays valid
  // because later glyphs only append, so the reads below can use the finished list.
  TVarTuples shared;
  std::vector<QByteArray> written;
  for (const FixtureGlyph& glyph : fixture.glyphs) {
    auto headers = Read(glyph, fixture.shared, fixture.axes, glyph.data);
    TMemoryStream stream;
    headers->SaveToStream(stream, shared);
    written.push_back(stream.Bytes());
  }
  for (size_t g = 0; g < fixture.glyphs.size(); ++g) {
    const FixtureGlyph& glyph = fixture.glyphs[g];
    auto again = Read(glyph, shared, fixture.axes, written[g]);
    // Every point fontTools inferred at a fraction is left to inference
    // again, where it gets the same delta: rounded, it would move.
    ExpectHeadersMatch(*again, glyph.headers, glyph.name);
    // What the writer wrote, read and written again, comes out byte for
    // byte (the second writing is compared with the third).
    TVarTuples sharedAgain = shared;
    // Saving needs a list it may extend. That the copy does not grow shows that each peak was
    // found again among the tuples already written.
    TMemoryStream second;
    again->SaveToStream(second, sharedAgain);
    auto third = Read(glyph, sharedAgain, fixture.axes, second.Bytes());
    TMemoryStream stream;
    third->SaveToStream(stream, sharedAgain);
    EXPECT_EQ(stream.Bytes(), second.Bytes()) << glyph.name.toStdString();
    EXPECT_EQ(sharedAgain.Count(), shared.Count());
  }
}

TEST(TupleVariations, FontToolsDecodesWrittenGlyphsToTheSameDeltas) {
  VAR_REQUIRE_ORACLE();
  const Fixture& fixture = LoadFixture();
  ASSERT_FALSE(fixture.glyphs.empty());
  TVarTuples shared;
  std::vector<QByteArray> written;
  for (const FixtureGlyph& glyph : fixture.glyphs) {
    auto headers = Read(glyph, fixture.shared, fixture.axes, glyph.data);
    TMemoryStream stream;
    headers->SaveToStream(stream, shared);
    written.push_back(stream.Bytes());
  }
  // The shared tuples are written after the loop, when all glyphs have added theirs; each glyph is
  // then handed over with the complete list.
  TMemoryStream sharedStream;
  shared.SaveToStream(sharedStream);
  QStringList arguments;
  for (size_t g = 0; g < fixture.glyphs.size(); ++g)
    arguments << QStringLiteral("glyph") << fixture.glyphs[g].name << vartest::Hex(sharedStream.Bytes())
              << vartest::Hex(written[g]);
  const QStringList lines = vartest::RunOracle(arguments);
  ASSERT_FALSE(lines.isEmpty());
  // The oracle's lines have the fixture's H form: compare them with the fixture.
  size_t g = 0;
  // A line that begins with "glyph " opens a new group and the others join the last one, so the
  // answer has to start with such a line.
  std::vector<QStringList> perGlyph;
  for (const QString& line : lines) {
    if (line.startsWith(QLatin1String("glyph "))) perGlyph.emplace_back();
    else perGlyph.back() << line;
  }
  ASSERT_EQ(perGlyph.size(), fixture.glyphs.size());
  for (g = 0; g < fixture.glyphs.size(); ++g) {
    const FixtureGlyph& glyph = fixture.glyphs[g];
    ASSERT_EQ(perGlyph[g].size(), int(glyph.headers.size())) << glyph.name.toStdString();
    for (int h = 0; h < perGlyph[g].size(); ++h) {
      const QStringList parts = perGlyph[g][h].split(QLatin1Char(' '));
      const FixtureHeader& expected = glyph.headers[size_t(h)];
      const int n = fixture.axes;
      for (int i = 0; i < n; ++i) {
        // The tolerance is a little more than one step of 1/16384, about 0.00006, so rounding in
        // the stored tuples and in the printed text does not matter.
        EXPECT_NEAR(parts[1 + i].toDouble(), expected.start[i], 1e-4);
        EXPECT_NEAR(parts[1 + n + i].toDouble(), expected.peak[i], 1e-4);
        EXPECT_NEAR(parts[1 + 2 * n + i].toDouble(), expected.end[i], 1e-4);
      }
      // One leading token, three tuples and an X Y pair per point. The phantom points are compared
      // as stored, so ModelDeltas is not applied here.
      ASSERT_EQ(parts.size(), 1 + 3 * n + 2 * int(expected.deltas.size())) << glyph.name.toStdString();
      for (size_t i = 0; i < expected.deltas.size(); ++i) {
        // Deltas are compared in whole units, while inferred ones may be printed as fractions.
        EXPECT_EQ(RoundToInt(parts[1 + 3 * n + 2 * int(i)].toDouble()), RoundToInt(expected.deltas[i].X))
            << glyph.name.toStdString() << " header " << h << " point " << i;
        EXPECT_EQ(RoundToInt(parts[2 + 3 * n + 2 * int(i)].toDouble()), RoundToInt(expected.deltas[i].Y))
            << glyph.name.toStdString() << " header " << h << " point " << i;
      }
    }
  }
}

namespace {

// What a reader gets from the written header, as fontTools decodes it:
// the deltas written at the point numbers, the rest inferred from them
// over the rounded outline.
std::vector<TCoordinatePoint> Decoded(const TTupleReferenceOutline& aReference, const TDeltaList& aDeltas,
                                      const std::vector<int32_t>& aNumbers) {
  // The contours are flattened into one list, because point numbers run on from one contour to the
  // next.
  std::vector<TCoordinatePoint> points;
  for (const auto& contour : aReference.Contours)
    for (const TCoordinatePoint& p : contour) points.push_back(p.Round());
  std::vector<bool> given(points.size());
  std::vector<TCoordinatePoint> decoded(points.size());
  // Numbers past the outline belong to phantom points and are skipped: these take no part in
  // inference.
  for (int32_t p : aNumbers)
    if (size_t(p) < points.size()) {
      given[size_t(p)] = true;
      decoded[size_t(p)] = aDeltas[p].delta.Round();
    }
  int32_t first = 0;
  for (const auto& contour : aReference.Contours) {
    const int32_t c = int32_t(contour.size()), p0 = first;
    first += c;
    // Wraps an index around the contour, for indexes past its end as well as negative ones, and
    // makes it absolute.
    auto at = [&](int32_t i) { return size_t(p0 + ((i % c) + c) % c); };
    std::vector<int32_t> refs;
    for (int32_t i = 0; i < c; ++i)
      if (given[at(i)]) refs.push_back(i);
    // Without a written point the contour stays at zero; with all of them written there is nothing
    // to infer.
    if (refs.empty() || int32_t(refs.size()) == c) continue;
    for (size_t k = 0; k < refs.size(); ++k) {
      // The last written point is paired with the first one a turn later. With six points and 0
      // and 2 written the pairs are 0 to 2 and 2 to 6, and the second covers points 3, 4 and 5. A
      // single written point is paired with itself and hands its delta to all others.
      const int32_t a = refs[k], b = refs[(k + 1) % refs.size()] + (k + 1 == refs.size() ? c : 0);
      for (int32_t i = a + 1; i < b; ++i) {
        const TCoordinatePoint &pa = points[at(a)], &pb = points[at(b)], &p = points[at(i)];
        decoded[at(i)] = {InterpolateDelta(pa.X, pb.X, p.X, decoded[at(a)].X, decoded[at(b)].X),
                          InterpolateDelta(pa.Y, pb.Y, p.Y, decoded[at(a)].Y, decoded[at(b)].Y)};
      }
    }
  }
  return decoded;
}

double DecodedError(const TTupleReferenceOutline& aReference, const TDeltaList& aDeltas,
                    const std::vector<int32_t>& aNumbers) {
  // The result is the largest deviation in X or Y from the unrounded deltas, not a sum. Written
  // points count with their own rounding: 2.3 written as 2 gives 0.3.
  const std::vector<TCoordinatePoint> decoded = Decoded(aReference, aDeltas, aNumbers);
  double error = 0;
  for (size_t i = 0; i < decoded.size(); ++i)
    error = std::max({error, std::abs(decoded[i].X - aDeltas[int32_t(i)].delta.X),
                      std::abs(decoded[i].Y - aDeltas[int32_t(i)].delta.Y)});
  return error;
}

// The small tolerance lets a value that is whole apart from floating-point noise pass as whole.
bool Whole(const TCoordinatePoint& aDelta) {
  return std::abs(aDelta.X - std::nearbyint(aDelta.X)) <= 1e-7 && std::abs(aDelta.Y - std::nearbyint(aDelta.Y)) <= 1e-7;
}

// Of point sets whose every point left out gets its own delta: the fewest
// deltas that are not whole written (rounded), then the fewest points.
std::pair<int, int> WrittenCost(const TDeltaList& aDeltas, const std::vector<int32_t>& aNumbers) {
  // Pairs compare by their first member, then by the second, so nine whole points {0, 9} beat two
  // points of which one is rounded {1, 2}.
  int rounded = 0;
  for (int32_t p : aNumbers)
    if (!Whole(aDeltas[p].delta)) ++rounded;
  return {rounded, int(aNumbers.size())};
}

// That cost of the best set, found by trying every set of a one-contour
// outline of a few points.
std::pair<int, int> BestCostByTrial(const TTupleReferenceOutline& aReference, const TDeltaList& aDeltas) {
  // One bit per point makes 2^c - 1 sets, 1023 for ten points, and each is decoded in full. This
  // is usable for short contours only.
  const int32_t c = aReference.PointCount();
  // Worse than any real cost, and sure to be replaced, because the set of all points leaves
  // nothing to infer.
  std::pair<int, int> best{c + 1, c + 1};
  for (uint32_t mask = 1; mask < (1u << c); ++mask) {
    std::vector<int32_t> numbers;
    for (int32_t i = 0; i < c; ++i)
      if (mask & (1u << i)) numbers.push_back(i);
    const std::vector<TCoordinatePoint> decoded = Decoded(aReference, aDeltas, numbers);
    bool exact = true;
    // A written point is accepted even if rounding moves it; that is counted in the cost. A point
    // left out must get its unrounded delta back.
    for (int32_t i = 0; i < c && exact; ++i)
      exact = (mask & (1u << i)) || (std::abs(decoded[size_t(i)].X - aDeltas[i].delta.X) <= 1e-7 &&
                                     std::abs(decoded[size_t(i)].Y - aDeltas[i].delta.Y) <= 1e-7);
    if (exact) best = std::min(best, WrittenCost(aDeltas, numbers));
  }
  return best;
}

// Random contours whose deltas follow their points in stretches: linear in
// the coordinates (at fractions), constant, or noise.
std::unique_ptr<TTupleVariationHeaders> RandomHeader(std::mt19937& aRandom, int aContours, int aMaxPoints) {
  auto reference = std::make_shared<TTupleReferenceOutline>();
  for (int k = 0; k < aContours; ++k) {
    // Gives 3 to aMaxPoints points, so aMaxPoints must be at least 3.
    const int count = 3 + int(aRandom() % uint32_t(aMaxPoints - 2));
    std::vector<TCoordinatePoint>& contour = reference->Contours.emplace_back();
    for (int i = 0; i < count; ++i) {
      // X runs through one wave and Y through two around the contour, so neighbours have rising,
      // falling and nearly equal coordinates. All coordinates are whole, which makes the rounding
      // of the outline in Decoded harmless.
      const double a = 6.283185307179586 * i / count;
      contour.push_back({std::round(500 + 400 * std::cos(a)) + double(aRandom() % 3),
                         std::round(500 + 300 * std::sin(2 * a)) + double(aRandom() % 3)});
    }
  }
  auto headers = std::make_unique<TTupleVariationHeaders>(reference);
  auto header = std::make_unique<TTupleVariationHeader>(reference, TVarTuple{0}, TVarTuple{1}, TVarTuple{1});
  // These values last from point to point and across contours until a new stretch begins. Up to
  // the first one they give zero deltas.
  double ax = 0, ay = 0, bx = 0, by = 0;
  int kind = 0;
  for (const auto& contour : reference->Contours)
    for (const TCoordinatePoint& p : contour) {
      // About one point in nine starts a new stretch. Slopes are multiples of 1/40 up to 0.25,
      // which yields fractional deltas; offsets are whole numbers from -20 to 20.
      if (aRandom() % 9 == 0) {
        kind = int(aRandom() % 3);
        ax = (int(aRandom() % 21) - 10) / 40.0;
        ay = (int(aRandom() % 21) - 10) / 40.0;
        bx = int(aRandom() % 41) - 20;
        by = int(aRandom() % 41) - 20;
      }
      if (kind == 0)
        header->Deltas().AddDelta(ax * p.X + bx, ay * p.Y + by);
      else if (kind == 1)
        header->Deltas().AddDelta(bx, by);
      else
        header->Deltas().AddDelta(int(aRandom() % 7) - 3, int(aRandom() % 7) - 3);
    }
  // The advance delta of 12 gives the header something to write even if all outline deltas come
  // out as zero.
  for (int i = 0; i < 4; ++i) header->Deltas().AddDelta(i == 1 ? 12 : 0, 0);
  headers->Add(std::move(header));
  return headers;
}

}  // namespace

// The points a header leaves to inference are those fontTools' iup
// optimiser would leave out, without a tolerance: every point left out gets
// its own delta from the written ones, so only the points written are
// rounded. Of such sets the search keeps one that rounds the fewest deltas
// that are not whole, then the smallest: on small random contours, what
// trying every set finds; on the fixture and on larger contours, a set that
// reads back to the header's deltas as closely as rounding allows.
TEST(TupleVariations, PointsLeftToInferenceGetTheirOwnDeltas) {
  std::mt19937 random(20261227);
  for (int round = 0; round < 300; ++round) {
    const auto headers = RandomHeader(random, 1, 10);
    const auto& reference = headers->Reference();
    TTupleVariationHeader& header = (*headers)[0];
    // A contour whose rounded deltas are all equal, or all 0, is written
    // with its first point or none.
    bool flat = true;
    for (int32_t i = 1; i < reference->PointCount(); ++i)
      flat = flat && header.Deltas()[i].delta.Round().IsEqual(header.Deltas()[0].delta.Round());
    // Such contours follow the rule for whole moves and not the search, so the cost comparison
    // would not apply to them.
    if (flat) continue;
    // Chooses the point numbers without writing anything; the choice is then found in fPPN2.
    header.PrepareForSave();
    std::vector<int32_t> kept;
    // Phantom point numbers are taken out, as the exhaustive search looks at outline points only.
    for (int32_t p : header.fPPN2.Values())
      if (p < reference->PointCount()) kept.push_back(p);
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(WrittenCost(header.Deltas(), kept), BestCostByTrial(*reference, header.Deltas())) << "round " << round;
    // Points left out add no error of their own, so the worst rounding among the written ones
    // limits the error of the whole outline.
    double roundingOfWritten = 0;
    for (int32_t p : kept) {
      const TCoordinatePoint& d = header.Deltas()[p].delta;
      roundingOfWritten =
          std::max({roundingOfWritten, std::abs(d.X - std::nearbyint(d.X)), std::abs(d.Y - std::nearbyint(d.Y))});
    }
    EXPECT_LE(DecodedError(*reference, header.Deltas(), kept), roundingOfWritten + 1e-7) << "round " << round;
  }
  for (int round = 0; round < 200; ++round) {
    // Up to three contours, with up to 150 points in every fourth round. Trying every set is out
    // of the question here, so the error after decoding is checked instead.
    const auto headers = RandomHeader(random, 1 + int(random() % 3), round % 4 == 0 ? 150 : 40);
    const auto reference = headers->Reference();
    std::vector<TCoordinatePoint> deltas;
    // Copied before saving, so that the final comparison uses the deltas as they were built.
    for (int32_t i = 0; i < reference->PointCount(); ++i) deltas.push_back((*headers)[0].Deltas()[i].delta);
    // Written and read back, every point is as close to its delta as the
    // candidates allow, and no closer than the spans.
    TVarTuples shared;
    const QByteArray bytes = WrittenHeaders(*headers, shared);
    const TTupleVariationHeader& header = (*headers)[0];
    EXPECT_LE(header.fError2, header.fError0 + 1e-9) << "round " << round;
    // fError2 is the writer's own figure for the set in fPPN2. Here it is recomputed by the test's
    // decoder, and below it is measured once more on the bytes actually read back.
    EXPECT_NEAR(DecodedError(*reference, header.Deltas(), header.fPPN2.Values()), header.fError2, 1e-9);
    TTupleVariationHeaders read(reference);
    TMemoryStream stream(bytes);
    read.LoadFromStream(stream, 1, shared);
    double error = 0;
    for (size_t i = 0; i < deltas.size(); ++i)
      error = std::max({error, std::abs(read[0].Deltas()[int32_t(i)].delta.X - deltas[i].X),
                        std::abs(read[0].Deltas()[int32_t(i)].delta.Y - deltas[i].Y)});
    EXPECT_NEAR(error, header.fError2, 1e-6) << "round " << round;
  }
  const Fixture& fixture = LoadFixture();
  ASSERT_FALSE(fixture.glyphs.empty());
  for (const FixtureGlyph& glyph : fixture.glyphs) {
    // Only simple glyphs have contours on which points can be left to inference.
    if (glyph.reference->GlyphType() != TGlyphType::gtSimple) continue;
    auto headers = Read(glyph, fixture.shared, fixture.axes, glyph.data);
    for (int32_t h = 0; h < headers->Count(); ++h) {
      TTupleVariationHeader& header = (*headers)[h];
      header.PrepareForSave();
      // fontTools left out what its inference gives within half a unit;
      // what it gave is now the delta, which inference gives again.
      EXPECT_LE(header.fError2, 1e-6) << glyph.name.toStdString() << " header " << h;
    }
  }
}
