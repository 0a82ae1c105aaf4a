/*
 * Checks the member that places one glyph inside a composite, along with lists of such members,
 * against a small glyph store kept in memory. TStoreGlyph holds one outline per layer and hands
 * out fresh TStoreLayer instances; a member asks its glyph for an instance, has it write
 * transformed contours into an outline and lets the instance go. gLiveLayers counts the instances
 * alive, so tests can see that none is left behind. Other tests cover matrices, placement, the
 * stream forms and the comparison of two component lists, and the last one places a glyph where Y
 * grows downward.
 */
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>

#include "fontdata/fontdata.streams.h"
#include "geometry/geometry.composites.h"
#include "geometry/geometry.contourlist.h"

using namespace qm;

namespace {

// Layers are only keys to the glyph model; these markers stand for two masters.
char gBoldMarker;
char gWideMarker;
const TBaseLayer* const kRegular = nullptr;
// The addresses of two different globals give two distinct keys that are never null. They serve
// for comparison and must not be dereferenced, as no TBaseLayer lives there. Null itself is a
// valid key and stands for the regular master.
const TBaseLayer* const kBold = reinterpret_cast<const TBaseLayer*>(&gBoldMarker);
const TBaseLayer* const kWide = reinterpret_cast<const TBaseLayer*>(&gWideMarker);

int gLiveLayers = 0;

// An outline of a test glyph: contours held as they are, decomposed on request.
class TStoreLayer : public IMemberGlyph::TOutlineLayer {
 public:
  explicit TStoreLayer(const TOutlineContours& aContours, bool aFailOnConvert = false) : fFail(aFailOnConvert) {
    ++gLiveLayers;
    fContours.Assign(aContours);
  }
  ~TStoreLayer() override { --gLiveLayers; }

  void ConvertToSimple(TOutlineContours& aOutlineContours, const TCM& aMatrix, bool aReverse) const override {
    if (fFail) throw std::runtime_error("decomposition failed");
    for (int i = 0; i < fContours.Count(); ++i) {
      // Contours are appended without replacing what the list holds, and the turn and the
      // transform act on the new duplicate. The stored outline stays untouched, which lets one
      // layer be converted repeatedly.
      TContour& c = aOutlineContours.AddDuplicateFrom(fContours[i]);
      if (aReverse) c.ChangeDirection();
      c.TransMatrix(aMatrix);
    }
  }

  TOutlineContours fContours;
  bool fFail;
};

// A glyph of a small store: one outline per master; a smart glyph's instance
// at coordinate w is its outline stretched by w in x.
class TStoreGlyph : public IMemberGlyph {
 public:
  TStoreGlyph(QString aName, int aIndex, bool aSmart = false) : fName(std::move(aName)), fIndex(aIndex), fSmart(aSmart) {}

  QString GlyphName() const override { return fName; }
  int GlyphIndex() const override { return fIndex; }
  bool IsSmartComponent() const override { return fSmart; }
  void InvalidateSmartInterpolator() override { ++fInvalidations; }
  // A layer without an outline is answered with null, which the member has to take as nothing to
  // draw.
  std::unique_ptr<TOutlineLayer> InstanceNeededEx(const TBaseLayer* aBaseLayer) override {
    const auto it = fLayers.find(aBaseLayer);
    if (it == fLayers.end()) return nullptr;
    return std::make_unique<TStoreLayer>(*it->second);
  }
  std::unique_ptr<TOutlineLayer> SmartInstanceFromBase(const TOutlineLayer& aBase,
                                                       const TVarCoordinates& aSmartCoordinates) override {
    // The cast relies on the base coming from InstanceNeededEx, which creates a TStoreLayer. The
    // glyph's fFailSmart is handed to the new instance, so the failure comes during conversion and
    // not here.
    auto result = std::make_unique<TStoreLayer>(static_cast<const TStoreLayer&>(aBase).fContours, fFailSmart);
    // Needs at least one coordinate; the first becomes the X scale, so 3 turns a width of 100 into
    // 300.
    result->fContours.TransMatrix({aSmartCoordinates[0], 0, 0, 0, 1, 0, 0, 0, 1});
    return result;
  }

  // A box from (0, 0) to (w, h), clockwise.
  void AddBox(const TBaseLayer* aLayer, double w, double h) {
    auto contours = std::make_unique<TOutlineContours>();
    auto c = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
    for (const TCoordinatePoint& p : {TCoordinatePoint{0, 0}, {0, h}, {w, h}, {w, 0}}) c->AddNewCoordinatePoint(p, true);
    contours->Add(std::move(c));
    fLayers[aLayer] = std::move(contours);
  }

  QString fName;
  int fIndex;
  bool fSmart;
  bool fFailSmart = false;
  int fInvalidations = 0;
  std::map<const TBaseLayer*, std::unique_ptr<TOutlineContours>> fLayers;
};

std::vector<TCoordinatePoint> CoordinatesOf(const TContour& c) {
  std::vector<TCoordinatePoint> result;
  for (const TTrueTypePoint* p : c) result.push_back(p->Coordinate);
  return result;
}

}  // namespace

TEST(CompositeMember, DefaultsAndMatrixQueries) {
  TCompositeMember m;
  EXPECT_EQ(m.Glyph(), nullptr);
  EXPECT_TRUE(m.AreXYValues);
  EXPECT_FALSE(m.HasSmartCoordinates());
  EXPECT_EQ(m.Placement(), TMemberPlacement::mpAutomatic);
  EXPECT_TRUE(m.IdentityMatrix());
  EXPECT_FALSE(m.IsScaled());
  EXPECT_FALSE(m.Is2By2());

  struct Case {
    double offsetX, offsetY;
    bool identity;
  };
  // Half a unit still counts as identity, in both directions; 0.6 no longer does. Each offset is
  // measured on its own, as either one alone breaks the identity.
  for (const Case& c : {Case{0.4, -0.4, true}, Case{0.5, -0.5, true}, Case{0.6, 0, false}, Case{0, -0.6, false}}) {
    m.offsetX = c.offsetX;
    m.offsetY = c.offsetY;
    EXPECT_EQ(m.IdentityMatrix(), c.identity) << c.offsetX << " " << c.offsetY;
  }

  m.Reset();
  // The cross terms have a small dead zone: 0.000009 is taken as zero and 0.00002 is not. A
  // changed yScale further down makes the member scaled but not 2 by 2, as that depends on the
  // cross terms.
  m.scale01 = 0.000009;
  EXPECT_FALSE(m.Is2By2());
  m.scale01 = 0.00002;
  EXPECT_TRUE(m.Is2By2());
  EXPECT_TRUE(m.IsScaled());
  m.Reset();
  m.yScale = 1.00002;
  EXPECT_TRUE(m.IsScaled());
  EXPECT_FALSE(m.Is2By2());
}

TEST(CompositeMember, MatrixLayoutIsTheTrueTypeConvention) {
  TCompositeMember m;
  m.xScale = 2;
  m.scale10 = 0.5;  // y to x
  m.scale01 = 0.25;  // x to y
  m.yScale = 3;
  m.offsetX = 10;
  m.offsetY = 20;
  const TCoordinatePoint p = TransformCoordinateAffine(m.Matrix(), {1, 2});
  // With the point (1, 2) this gives X = 2 + 1 + 10 = 13 and Y = 0.25 + 6 + 20 = 26.25. Swapped
  // cross terms would give 12.5 and 26.5, so the test tells the two layouts apart.
  EXPECT_DOUBLE_EQ(p.X, 2 * 1 + 0.5 * 2 + 10);
  EXPECT_DOUBLE_EQ(p.Y, 0.25 * 1 + 3 * 2 + 20);

  TCompositeMember n;
  TCM full = m.Matrix();
  full[6] = 7;  // the last row is not the member's
  n.SetMatrix(full);
  EXPECT_TRUE(MatrixEquals(n.Matrix(), m.Matrix()));
}

TEST(CompositeMember, BoundsOfScalesAndOffsets) {
  struct Case {
    double scale, offset;
    bool scaleOut, out;
  };
  // A TrueType composite stores scales as signed 2.14 numbers, from -2 to 2 - 1/16384, so 2.0 is
  // out while -2.0 fits. Offsets are judged after rounding to a signed 16-bit value: 32767.4
  // becomes 32767 and fits, 32767.6 becomes 32768 and does not. A NaN scale is out of bounds for
  // both checks.
  for (const Case& c : {Case{2.0, 0, true, true}, Case{1.99993896484375, 0, false, false}, Case{-2.0, 0, false, false},
                        Case{1, 32767.4, false, false}, Case{1, 32767.6, false, true}, Case{1, -32768.4, false, false},
                        Case{1, -32768.6, false, true}, Case{std::nan(""), 0, true, true}}) {
    TCompositeMember m;
    m.scale10 = c.scale;
    m.offsetX = c.offset;
    EXPECT_EQ(m.ScaleOutOfBounds(), c.scaleOut) << c.scale << " " << c.offset;
    EXPECT_EQ(m.OutOfBounds(), c.out) << c.scale << " " << c.offset;
  }
}

TEST(CompositeMember, AssignCopiesPlacementButNotFlagsOrGlyph) {
  TStoreGlyph glyph(QStringLiteral("a"), 5);
  TCompositeMember source;
  source.SetGlyphAndIndex(&glyph);
  EXPECT_EQ(source.GlyphIndexOrg, 5);
  source.offsetX = 30;
  source.xScale = 0.5;
  source.OppositeDirection = true;
  source.UseMetrics = true;
  source.UseRound = true;
  source.Match1 = 3;
  source.SetPlacement(TMemberPlacement::mpManual);
  source.SetSmartCoordinates(TVarCoordinates{1.5f, 2.5f});

  TCompositeMember copy;
  copy.Assign(source);
  EXPECT_EQ(copy.Glyph(), nullptr);
  EXPECT_EQ(copy.GlyphIndexOrg, 5);
  EXPECT_TRUE(MatrixEquals(copy.Matrix(), source.Matrix()));
  EXPECT_TRUE(copy.OppositeDirection);
  EXPECT_FALSE(copy.UseMetrics);
  EXPECT_FALSE(copy.UseRound);
  EXPECT_EQ(copy.Match1, 0);
  EXPECT_EQ(copy.Placement(), TMemberPlacement::mpManual);
  EXPECT_TRUE(copy.SmartCoordinates().Equals(source.SmartCoordinates()));

  copy.AssignEx(source);
  EXPECT_EQ(copy.Glyph(), &glyph);
  EXPECT_TRUE(copy.Equals(source));
  copy.offsetY = 1e-6;
  EXPECT_FALSE(copy.Equals(source));
}

TEST(CompositeMember, SmartCoordinatesInvalidateOnlyASmartGlyph) {
  TStoreGlyph plain(QStringLiteral("a"), 1);
  TStoreGlyph smart(QStringLiteral("s"), 2, true);
  TCompositeMember m;
  m.SetSmartCoordinates(TVarCoordinates{1});  // no glyph: nothing to tell
  m.SetGlyph(&plain);
  m.SetSmartCoordinates(TVarCoordinates{2});
  EXPECT_EQ(plain.fInvalidations, 0);
  m.SetGlyph(&smart);
  m.SetSmartCoordinates(TVarCoordinates{3});
  EXPECT_EQ(smart.fInvalidations, 1);
  EXPECT_EQ(m.SmartCoordinates()[0], 3.0f);
}

TEST(CompositeMember, PlacementOwnership) {
  struct Case {
    TMemberPlacement placement;
    bool ownsX, ownsY;
    double afterX, afterY;
    bool metricsAfter;
  };
  // ResetPlacement zeroes the offsets of the axes the engine owns and keeps the rest: with
  // horizontal placement (5, 7) becomes (0, 7). UseMetrics is cleared in both automatic modes and
  // survives under manual placement.
  for (const Case& c : {Case{TMemberPlacement::mpAutomatic, true, true, 0, 0, false},
                        Case{TMemberPlacement::mpAutomaticHorizontal, true, false, 0, 7, false},
                        Case{TMemberPlacement::mpManual, false, false, 5, 7, true}}) {
    TCompositeMember m;
    m.SetPlacement(c.placement);
    m.offsetX = 5;
    m.offsetY = 7;
    m.UseMetrics = true;
    m.xScale = 2;
    EXPECT_EQ(m.EngineOwnsX(), c.ownsX);
    EXPECT_EQ(m.EngineOwnsY(), c.ownsY);
    m.ResetPlacement();
    EXPECT_EQ(m.offsetX, c.afterX);
    EXPECT_EQ(m.offsetY, c.afterY);
    EXPECT_EQ(m.UseMetrics, c.metricsAfter);
    EXPECT_EQ(m.xScale, 2);  // the scale is never the engine's
  }
}

TEST(CompositeMember, MovesRoundsAndTransforms) {
  TCompositeMember m;
  m.Move(2.5, 3.5);
  m.RoundOffsetEx(3);
  EXPECT_EQ(m.offsetX, 2);  // halves to even, decimals ignored
  EXPECT_EQ(m.offsetY, 4);

  // The glyph space is transformed after the member's own placement.
  m.Reset();
  m.offsetX = 10;
  TCM scale = MatrixIdentity();
  MatrixScale(scale, 2, 2);
  m.TransMatrix(scale);
  EXPECT_EQ(m.xScale, 2);
  EXPECT_EQ(m.offsetX, 20);

  // TransMatrixEx: offsets follow, the member keeps its size.
  TCompositeMember k;
  k.xScale = 0.7;
  k.yScale = 0.3;
  k.offsetX = 100;
  k.offsetY = -50;
  k.TransMatrixEx(scale);
  EXPECT_EQ(k.xScale, 0.7);
  EXPECT_EQ(k.yScale, 0.3);
  EXPECT_EQ(k.offsetX, 200);
  EXPECT_EQ(k.offsetY, -100);

  // Following a base: undo the base, then apply the new transform.
  TCompositeMember f;
  f.offsetX = 30;
  TCM base = MatrixIdentity();
  MatrixTranslate(base, 10, 0);
  TCM shift = MatrixIdentity();
  MatrixTranslate(shift, 0, 5);
  // Undoing the base takes 10 off the offset, 30 to 20, and the new shift then adds 5 in Y. This
  // needs the inverse of the base, so a zero matrix makes the call act like plain TransMatrix and
  // 30 stays.
  f.TransMatrixFollowingBase(shift, base);
  EXPECT_DOUBLE_EQ(f.offsetX, 20);
  EXPECT_DOUBLE_EQ(f.offsetY, 5);
  TCompositeMember g;
  g.offsetX = 30;
  g.TransMatrixFollowingBase(shift, TCM{});  // singular base: plain TransMatrix
  EXPECT_DOUBLE_EQ(g.offsetX, 30);
  EXPECT_DOUBLE_EQ(g.offsetY, 5);
}

TEST(CompositeMember, Info) {
  TStoreGlyph glyph(QStringLiteral("acute"), 3);
  TCompositeMember m;
  m.SetGlyph(&glyph);
  m.offsetX = 10.4;
  m.offsetY = -20.6;
  EXPECT_EQ(m.Info(), QStringLiteral("glyph acute, position: (10, -21)"));
  m.xScale = 0.5;
  m.yScale = 0.5;
  EXPECT_EQ(m.Info(), QStringLiteral("glyph acute, position: (10, -21) scale: (50.0000%, 50.0000%)"));
  TCompositeMember r;
  r.SetGlyph(&glyph);
  r.xScale = 0;
  r.yScale = 0;
  // The unit X vector maps to (0, 1) and the unit Y vector to (-1, 0): a pure turn, reported as an
  // angle in place of the zero scales.
  r.scale01 = 1;
  r.scale10 = -1;  // a quarter turn
  EXPECT_EQ(r.Info(), QStringLiteral("glyph acute, position: (0, 0) rotate: (90.0000 degrees)"));
}

TEST(CompositeMember, DecomposesThroughTheGlyphModel) {
  TStoreGlyph glyph(QStringLiteral("o"), 4);
  glyph.AddBox(kRegular, 100, 200);
  glyph.AddBox(kBold, 150, 200);
  TCompositeMember m;
  m.SetGlyph(&glyph);
  m.offsetX = 10;
  m.OppositeDirection = true;

  TOutlineContours out;
  // The box of 150 by 200 is stored as (0, 0), (0, 200), (150, 200), (150, 0); reversing swaps the
  // second and fourth points, and the offset adds 10 to each X.
  m.ConvertCompositeIndexToSimpleEx(out, kBold);
  ASSERT_EQ(out.Count(), 1);
  // Reversed (the start point stays first), then moved.
  EXPECT_EQ(CoordinatesOf(out[0]), (std::vector<TCoordinatePoint>{{10, 0}, {160, 0}, {160, 200}, {10, 200}}));

  // A layer the glyph lacks and a member without a glyph both add nothing and raise nothing, so
  // the count stays 1.
  m.ConvertCompositeIndexToSimpleEx(out, kWide);  // no layer there
  EXPECT_EQ(out.Count(), 1);
  TCompositeMember unresolved;
  unresolved.ConvertCompositeIndexToSimpleEx(out, kRegular);
  EXPECT_EQ(out.Count(), 1);
  EXPECT_EQ(gLiveLayers, 0);
}

TEST(CompositeMember, DecomposesSmartComponentsAtTheirCoordinates) {
  TStoreGlyph smart(QStringLiteral("bar"), 6, true);
  smart.AddBox(kRegular, 100, 10);
  TStoreGlyph plain(QStringLiteral("box"), 7, false);
  plain.AddBox(kRegular, 100, 10);

  TCompositeMember m;
  m.SetGlyph(&smart);
  m.SetSmartCoordinates(TVarCoordinates{3});
  TOutlineContours out;
  m.ConvertCompositeIndexToSimpleEx(out, kRegular);
  ASSERT_EQ(out.Count(), 1);
  EXPECT_EQ(out[0].CalculateFullBoundingBox(), MakeDoubleRect(0, 0, 300, 10));

  // Coordinates on a glyph without smart axes are not used.
  m.SetGlyph(&plain);
  m.ConvertCompositeIndexToSimpleEx(out, kRegular);
  EXPECT_EQ(out[1].CalculateFullBoundingBox(), MakeDoubleRect(0, 0, 100, 10));

  // Both instances are freed when a step fails.
  smart.fFailSmart = true;
  m.SetGlyph(&smart);
  EXPECT_THROW(m.ConvertCompositeIndexToSimpleEx(out, kRegular), std::runtime_error);
  EXPECT_EQ(gLiveLayers, 0);
}

TEST(CompositeMember, ProjectStreamVersions) {
  TStoreGlyph glyph(QStringLiteral("a"), 0x12345);  // past 16 bits: a source holds more glyphs than a font
  TCompositeMember m;
  m.SetGlyph(&glyph);
  m.xScale = 0.5;
  m.offsetY = -12.25;
  m.OppositeDirection = true;
  m.SetSmartCoordinates(TVarCoordinates{0.25f, 4});
  m.SetPlacement(TMemberPlacement::mpAutomaticHorizontal);
  TMemoryStream stream;
  m.SaveToStreamEx(stream);
  ASSERT_EQ(stream.Size(), 4 + 72 + 1 + 4 + 8 + 1);

  struct Case {
    uint32_t version;
    int64_t consumed;
    bool smart;
    TMemberPlacement placement;
  };
  // Each version stops at a different place in the same data: 10 after the direction flag at 4 +
  // 72 + 1 = 77, 23 after the coordinates at 77 + 4 + 8 = 89, and 24 after the placement at 90.
  for (const Case& c : {Case{10, 77, false, TMemberPlacement::mpAutomatic},
                        Case{23, 89, true, TMemberPlacement::mpAutomatic},
                        Case{24, 90, true, TMemberPlacement::mpAutomaticHorizontal}}) {
    TCompositeMember r;
    // Set beforehand to prove that loading an older version, which does not hold these fields,
    // resets them and does not leave earlier values standing.
    r.SetSmartCoordinates(TVarCoordinates{9});
    r.SetPlacement(TMemberPlacement::mpManual);
    stream.SetPosition(0);
    r.LoadFromStreamEx(stream, c.version);
    EXPECT_EQ(stream.Position(), c.consumed) << c.version;
    EXPECT_EQ(r.GlyphIndexOrg, 0x12345u);
    EXPECT_TRUE(MatrixEquals(r.Matrix(), m.Matrix()));
    EXPECT_TRUE(r.OppositeDirection);
    EXPECT_EQ(r.HasSmartCoordinates(), c.smart) << c.version;
    if (c.smart) {
      EXPECT_TRUE(r.SmartCoordinates().Equals(m.SmartCoordinates()));
    }
    EXPECT_EQ(r.Placement(), c.placement) << c.version;
  }

  // An unresolved member keeps the index it was read with.
  TCompositeMember unresolved;
  unresolved.GlyphIndexOrg = 77;
  TMemoryStream s2;
  unresolved.SaveToStreamEx(s2);
  s2.SetPosition(0);
  EXPECT_EQ(ReadUInt32(s2), 77u);
}

TEST(CompositeMember, DamagedStreamsRaise) {
  TCompositeMember m;
  TMemoryStream full;
  m.SaveToStreamEx(full);
  // A default member takes 82 bytes, so the cuts run from 0 to 77 and each one ends too early for
  // version 24. The cut at 77 falls exactly between the direction flag and the coordinate count.
  for (int64_t size = 0; size < full.Size(); size += 7) {
    TMemoryStream cut(full.Bytes().left(size));
    TCompositeMember r;
    EXPECT_THROW(r.LoadFromStreamEx(cut, 24), EReadError) << size;
  }
  // A placement ordinal the program does not know.
  QByteArray bytes = full.Bytes();
  bytes[bytes.size() - 1] = 3;
  TMemoryStream bad(bytes);
  try {
    m.LoadFromStreamEx(bad, 24);
    FAIL();
  } catch (const EReadError& e) {
    EXPECT_TRUE(e.Message().contains(QStringLiteral("placement 3"))) << e.what();
  }
  // A smart-coordinate count beyond the stream.
  TMemoryStream huge;
  WriteUInt32(huge, 1);
  WriteMatrix(huge, MatrixIdentity());
  WriteBoolean(huge, false);
  // At four bytes each, this count asks for 2^32 bytes, which wraps to 0 in 32-bit arithmetic. The
  // load has to raise all the same, as the stream ends right after the count.
  WriteUInt32(huge, 0x40000000);
  huge.SetPosition(0);
  EXPECT_THROW(m.LoadFromStreamEx(huge, 24), EReadError);
}

TEST(CompositeMember, UniversalStreamNamesTheGlyph) {
  TStoreGlyph glyph(QStringLiteral("aacute"), 9);
  TCompositeMember m;
  m.SetGlyph(&glyph);
  m.offsetX = 40;
  TMemoryStream stream;
  m.SaveToStreamUniversal(stream);
  // The glyph is named by a length of 4 bytes and six UTF-16 units; the matrix, flag, coordinate
  // count and placement follow. The loader hands the name back to the caller.
  EXPECT_EQ(stream.Size(), 4 + 2 * 6 + 72 + 1 + 4 + 1);
  stream.SetPosition(0);
  TCompositeMember r;
  EXPECT_EQ(r.LoadFromStreamUniversal(stream, 24), QStringLiteral("aacute"));
  EXPECT_EQ(r.offsetX, 40);
  EXPECT_EQ(stream.Remaining(), 0);
}

TEST(CompositeMember, LegacyStream) {
  TMemoryStream s;
  // The 16-bit integers are big-endian in this form, and the order of the writes is the format:
  // nothing in the stream names a field, so one write out of place shifts what follows.
  WriteUInt16BE(s, 300);
  WriteBoolean(s, false);  // point matching
  WriteUInt8(s, 0xAA);
  WriteUInt8(s, 0xBB);
  WriteBoolean(s, true);
  WriteBoolean(s, true);
  for (double v : {1.5, 0.5, 0.25, -0.25, 12.0, -8.0}) WriteDouble(s, v);
  WriteInt16BE(s, 0x0105);  // only the low byte is kept
  WriteInt16BE(s, -2);
  WriteBoolean(s, true);
  WriteBoolean(s, false);
  WriteBoolean(s, true);
  s.SetPosition(0);
  TCompositeMember m;
  // Loading resets the placement, so a value other than automatic is needed here to show it.
  // OppositeDirection is set for the opposite reason: the load has to leave it alone.
  m.SetPlacement(TMemberPlacement::mpManual);
  m.OppositeDirection = true;
  m.LoadFromStream(s);
  EXPECT_EQ(s.Remaining(), 0);
  EXPECT_EQ(m.GlyphIndexOrg, 300);
  EXPECT_FALSE(m.AreXYValues);
  EXPECT_TRUE(m.UseRound);
  EXPECT_TRUE(m.UseMetrics);
  EXPECT_EQ(m.xScale, 1.5);
  EXPECT_EQ(m.scale10, -0.25);
  EXPECT_EQ(m.offsetY, -8.0);
  // 0x0105 keeps its low byte, 5; the low byte of -2 is 0xFE, read as signed and so still -2.
  EXPECT_EQ(m.Match1, 5);
  EXPECT_EQ(m.Match2, -2);
  EXPECT_TRUE(m.OverlapCompound);
  EXPECT_FALSE(m.ScaledComponentOffset);
  EXPECT_TRUE(m.UnscaledComponentOffset);
  EXPECT_EQ(m.Placement(), TMemberPlacement::mpAutomatic);
  EXPECT_TRUE(m.OppositeDirection);  // not part of this form
}

TEST(OutlineComponents, Compatibility) {
  TStoreGlyph a(QStringLiteral("a"), 1), b(QStringLiteral("b"), 2);
  TCompositeMember m1[2], m2[2];
  m1[0].SetGlyph(&a);
  m1[1].SetGlyph(&b);
  m2[0].SetGlyph(&b);
  m2[1].SetGlyph(&a);
  TOutlineComponents l1, l2;
  l1.Add(&m1[0]);
  l1.Add(&m1[1]);
  l2.Add(&m2[0]);
  using I = TLayerCompatibilityIssue;
  EXPECT_EQ(l1.Compatible(l2), (TInterpolationIssues{I::lciOutlines}));
  l2.Add(&m2[1]);
  EXPECT_EQ(l1.Compatible(l2), (TInterpolationIssues{I::lciOutlines, I::lciOutlineGlyphMismatch}));
  m2[0].SetGlyph(&a);
  m2[1].SetGlyph(&b);
  EXPECT_TRUE(l1.Compatible(l2).IsEmpty());
  // A scale difference of 0.0002 is reported, one of 0.00005 is not.
  m2[1].yScale = 1.0002;
  EXPECT_EQ(l1.Compatible(l2), (TInterpolationIssues{I::lciOutlineGlyphMatrix}));
  m2[1].yScale = 1.00005;
  EXPECT_TRUE(l1.Compatible(l2).IsEmpty());

  l1.ResetUseMyMetrics();
  m1[0].UseMetrics = true;
  l1.ResetUseMyMetrics();
  EXPECT_FALSE(m1[0].UseMetrics);
}

TEST(OutlineComponents, SwappedMembersOfOneGlyph) {
  TStoreGlyph dot(QStringLiteral("dot"), 1);
  TCompositeMember m1[2], m2[2];
  for (TCompositeMember* m : {&m1[0], &m1[1], &m2[0], &m2[1]}) m->SetGlyph(&dot);
  m1[1].offsetX = 500;
  m2[0].offsetX = 500;
  TOutlineComponents l1, l2;
  l1.Add(&m1[0]);
  l1.Add(&m1[1]);
  l2.Add(&m2[0]);
  l2.Add(&m2[1]);
  // The offsets 0 and 500 face 500 and 0: each member fits the other's partner better than its
  // own, at no distance at all.
  EXPECT_EQ(l1.CompatibleExtended(l2),
            (TInterpolationIssuesExtended{TLayerCompatibilityIssueExtended::lciOutlineGlyphSwapped}));
  // Moved, not swapped: the bold master spreads the dots apart.
  m2[0].offsetX = -40;
  m2[1].offsetX = 540;
  // Each dot is still nearest to its own partner: 0 to -40 and 500 to 540.
  EXPECT_TRUE(l1.CompatibleExtended(l2).IsEmpty());
  // Different glyphs are never swapped.
  TStoreGlyph other(QStringLiteral("ring"), 2);
  m1[1].SetGlyph(&other);
  m2[0].offsetX = 500;
  m2[1].offsetX = 0;
  EXPECT_TRUE(l1.CompatibleExtended(l2).IsEmpty());

  TOutlineComponents shorter;
  shorter.Add(&m2[0]);
  m1[1].SetGlyph(&dot);
  // This comparison raises on unequal counts, where Compatible returns an issue.
  EXPECT_THROW(l1.CompatibleExtended(shorter), EListError);
}

TEST(OutlinePositionScaleTransform, PlacesGlyphWithYDown) {
  TOutlinePositionScaleTransformData data;
  data.Origin = {100, 400};
  data.Scale = 0.5;
  // X = 100 + 200 * 0.5 = 200 and Y = 400 - 300 * 0.5 = 250: the point is scaled, Y is flipped,
  // and the origin is added last.
  const TPointF p = MatrixTransformPointF({200, 300}, data.Matrix());
  EXPECT_EQ(p.X, 200.0f);
  EXPECT_EQ(p.Y, 250.0f);
  EXPECT_EQ(MatrixTransformPointF({0.1, 0}, MatrixIdentity()).X, 0.1f);
}
