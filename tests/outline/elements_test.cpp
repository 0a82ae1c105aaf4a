/*
 * Checks single outline elements: how mask and stroke attributes are stored, how a path is written
 * to project, universal and UFO forms, how it is drawn into painter paths, and how its stroke
 * expansion is cached. Stroke attributes tie these together, as they are saved in the common
 * fields, decide whether a path has an expansion, and drop that expansion when set. Many tests are
 * tables of cases, each run on a new list so that no cache or attribute carries over. The stream
 * cases check the read position as well as the values.
 */
#include <gtest/gtest.h>

#include <QPainterPath>

#include "fontdata/fontdata.streams.h"
#include "foundation/classes.streams.h"
#include "outline/outlinetesthelpers.h"
#include "support/testsupport.h"

using namespace qm;
using namespace qmtest;

namespace {

TStrokeAttrs Stroke(double aWidth, double aHeight, int aPos, TCapKind aStart, TCapKind aEnd, bool aFill,
                    double aMiter = 4.0) {
  TStrokeAttrs a;
  a.Width = aWidth;
  a.Height = aHeight;
  a.Pos = aPos;
  a.CapStart = aStart;
  a.CapEnd = aEnd;
  a.Fill = aFill;
  a.MiterLimit = aMiter;
  return a;
}

}  // namespace

TEST(OutlineElementCommonFields, WrittenInFullWithoutMiterLimit) {
  TOutlineElements list(nullptr);
  TOutlinePath* path = list.AddPath(TBezierCurve::bcQuadraticTTF);
  path->SetStrokeAttrs(Stroke(10, 10, 0, TCapKind::ckRound, TCapKind::ckButt, false, 9));
  TMemoryStream s;
  path->SaveCommonToStream(s);
  // The layout is mask, stroked flag, width and height as 8-byte doubles, position in 4 bytes,
  // start cap, end cap and fill: 25 bytes. The ending 0x24, 0x40 is the double 10 with its low
  // byte first. The miter limit of 9 appears nowhere.
  EXPECT_EQ(Hex(s.Bytes()), Hex(Bytes({0x00, 0x01, 0, 0,    0,    0, 0, 0, 0x24, 0x40, 0,    0,   0,
                                       0,    0,    0, 0x24, 0x40, 0, 0, 0, 0,    0x01, 0x00, 0x00})));
  path->SetStrokeAttrs(TStrokeAttrs::Default());
  path->SetMask(true);
  TMemoryStream plain;
  path->SaveCommonToStream(plain);
  EXPECT_EQ(Hex(plain.Bytes()), Hex(Bytes({0x01, 0x00})));
}

TEST(OutlineElementCommonFields, ReadByStreamVersion) {
  // A stroked record with the mask set, then a sentinel byte.
  TOutlineElements source(nullptr);
  TOutlinePath* stroked = source.AddPath(TBezierCurve::bcQuadraticTTF);
  stroked->SetMask(true);
  stroked->SetStrokeAttrs(Stroke(12, 7, -1, TCapKind::ckSquare, TCapKind::ckCalligraphic, true));
  TMemoryStream strokedBytes;
  stroked->SaveCommonToStream(strokedBytes);
  ASSERT_EQ(strokedBytes.Size(), 25);
  const QByteArray unstrokedBytes = Bytes({0x01, 0x00});

  struct Case {
    const char* Name;
    uint32_t Version;
    QByteArray Data;
    int64_t Read;
    bool Mask;
    TStrokeAttrs Attrs;
  };
  // Set on the path before each load. Its values differ from the default and from the stored
  // record, so it shows whether the load kept, reset or replaced them.
  const TStrokeAttrs before = Stroke(3, 4, 1, TCapKind::ckRound, TCapKind::ckRound, false, 9);
  // The version decides how far the load reads: nothing at 17, the mask byte at 18, and from 19
  // the stroked flag with its fields when set. That gives 0, 1, 2 or 25 bytes. Attributes a
  // version does not store keep the element's own values.
  const std::vector<Case> cases = {
      {"v17 reads nothing", 17, strokedBytes.Bytes(), 0, false, before},
      {"v18 reads the mask", 18, strokedBytes.Bytes(), 1, true, before},
      {"v19 unstroked resets to default", 19, unstrokedBytes, 2, true, TStrokeAttrs::Default()},
      {"v19 stroked keeps the miter limit", 19, strokedBytes.Bytes(), 25, true,
       Stroke(12, 7, -1, TCapKind::ckSquare, TCapKind::ckCalligraphic, true, 9)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TOutlineElements list(nullptr);
    TOutlinePath* path = list.AddPath(TBezierCurve::bcQuadraticTTF);
    path->SetStrokeAttrs(before);
    TMemoryStream in(c.Data + Bytes({0xEE}));
    path->LoadCommonFromStream(in, c.Version);
    EXPECT_EQ(in.Position(), c.Read);
    EXPECT_EQ(path->Mask(), c.Mask);
    EXPECT_EQ(path->StrokeAttrs(), c.Attrs);
    // Skipping reads exactly the same bytes.
    in.SetPosition(0);
    TOutlineElement::SkipCommonInStream(in, c.Version);
    EXPECT_EQ(in.Position(), c.Read);
  }
}

TEST(OutlineElementCommonFields, DamagedRecordsRaiseAndChangeNothing) {
  const TStrokeAttrs before = Stroke(3, 4, 1, TCapKind::ckRound, TCapKind::ckRound, false, 9);
  struct Case {
    const char* Name;
    QByteArray Data;
  };
  // Each record fails at a different place: the first ends two bytes into the height, the second
  // has its full 25 bytes but a start cap of 7, and the third stops after the mask.
  const std::vector<Case> cases = {
      {"stroke fields cut", Bytes({0x01, 0x01, 0, 0, 0, 0, 0, 0, 0x24, 0x40, 0, 0})},
      {"unknown cap kind",
       Bytes({0x01, 0x01, 0, 0, 0, 0, 0, 0, 0x24, 0x40, 0, 0, 0, 0, 0, 0, 0x24, 0x40, 0, 0, 0, 0, 0x07, 0x00, 0x00})},
      {"no stroked flag", Bytes({0x01})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TOutlineElements list(nullptr);
    TOutlinePath* path = list.AddPath(TBezierCurve::bcQuadraticTTF);
    path->SetStrokeAttrs(before);
    TMemoryStream in(c.Data);
    EXPECT_ANY_THROW(path->LoadCommonFromStream(in, 19));
    // The mask byte is 1 in every record, yet the mask stays false. The load must read and check
    // all fields before it sets the first one.
    EXPECT_FALSE(path->Mask());
    EXPECT_EQ(path->StrokeAttrs(), before);
  }
}

TEST(OutlineElement, MaskSignalsOnlyARealChangeStrokeAlways) {
  TOutlineElements list(nullptr);
  TOutlinePath* path = list.AddPath(TBezierCurve::bcQuadraticTTF);
  int changes = 0;
  list.SetOnChange([&](TOutlineElements*) { ++changes; });
  path->SetMask(false);
  EXPECT_EQ(changes, 0);
  path->SetMask(true);
  EXPECT_EQ(changes, 1);
  path->SetStrokeAttrs(path->StrokeAttrs());
  EXPECT_EQ(changes, 2);
  // Flag edits and the edits that leave signalling to their caller are quiet.
  path->MarkSelected();
  path->ToggleOpenContour();
  path->RoundCoordinatesEx(2);
  EXPECT_EQ(changes, 2);
  // Unlike RoundCoordinatesEx above, this one signals by itself, so a caller that uses it should
  // not signal again for the same edit.
  path->RoundCoordinates();
  EXPECT_EQ(changes, 3);
}

// Elements keep no room for default stroke attributes; what is set, stroked
// or not, reads back whole, through copies and loads, and back to default.
TEST(OutlineElement, StrokeAttrsReadBackWholeWhetherDefaultOrNot) {
  TOutlineElements list(nullptr);
  TOutlinePath* path = list.AddPath(TBezierCurve::bcQuadraticTTF);
  TOutlineComponent* component = list.AddComponent();
  EXPECT_EQ(path->StrokeAttrs(), TStrokeAttrs::Default());
  EXPECT_FALSE(path->IsStroked());

  // A width of 0 makes this unstroked, but its other fields are not the default. They must read
  // back as set, so an element may not treat unstroked as the same thing as default.
  const TStrokeAttrs unstroked = Stroke(0, 3, 1, TCapKind::ckButt, TCapKind::ckRound, true, 7);
  const TStrokeAttrs stroked = Stroke(12, 0, -1, TCapKind::ckRound, TCapKind::ckButt, false, 2);
  for (const TStrokeAttrs& value : {unstroked, stroked}) {
    path->SetStrokeAttrs(value);
    component->SetStrokeAttrs(value);
    EXPECT_EQ(path->StrokeAttrs(), value);
    EXPECT_EQ(component->StrokeAttrs(), value);
    EXPECT_EQ(path->IsStroked(), value.IsStroked());
    TOutlineElements copy(nullptr);
    copy.Assign(list);
    ASSERT_EQ(copy.Count(), 2);
    EXPECT_EQ(copy[0]->StrokeAttrs(), value);
    EXPECT_EQ(copy[1]->StrokeAttrs(), value);
  }
  // The reference is taken before the reset and read after it. What StrokeAttrs returns must stay
  // readable when the attributes go back to default, and must show the new value.
  const TStrokeAttrs& held = path->StrokeAttrs();
  path->SetStrokeAttrs(TStrokeAttrs::Default());
  EXPECT_EQ(held, TStrokeAttrs::Default());
  EXPECT_FALSE(path->IsStroked());

  // A stroked record read in, then an unstroked one giving the default.
  TMemoryStream s;
  component->SaveCommonToStream(s);
  path->SetStrokeAttrs(unstroked);
  TMemoryStream plain;
  // The path is unstroked here, so only the mask and a zero flag are written. Its height, caps and
  // miter limit are lost, which is why loading this record gives the plain default.
  path->SaveCommonToStream(plain);
  TOutlinePath* loaded = list.AddPath(TBezierCurve::bcQuadraticTTF);
  s.SetPosition(0);
  loaded->LoadCommonFromStream(s, TOutlineElement::kStrokeVersion);
  EXPECT_TRUE(loaded->IsStroked());
  EXPECT_EQ(loaded->StrokeAttrs().Width, 12);
  EXPECT_EQ(loaded->StrokeAttrs().Pos, -1);
  plain.SetPosition(0);
  loaded->LoadCommonFromStream(plain, TOutlineElement::kStrokeVersion);
  EXPECT_EQ(loaded->StrokeAttrs(), TStrokeAttrs::Default());
}

TEST(OutlinePath, ProjectAndUniversalForms) {
  TOutlineElements list(nullptr);
  TOutlinePath* path = AddCubic(list, {{0, 0}, {10, 20, false}, {30, 20, false}, {40, 0}}, false);
  path->SetMask(true);
  // The miter limit is left at 4, the default, because the project form does not store it. With
  // another value the comparison of attributes at the end would fail.
  path->SetStrokeAttrs(Stroke(5, 0, 1, TCapKind::ckButt, TCapKind::ckRound, false));
  TMemoryStream project;
  path->SaveToStream(project);
  TMemoryStream universal;
  path->SaveToStreamUniversal(universal);
  // The universal form is the type byte and the project form.
  EXPECT_EQ(Hex(universal.Bytes()), Hex(Bytes({0}) + project.Bytes()));

  TOutlineElements back(nullptr);
  // Made as a quadratic path on purpose: the load must replace the curve kind with the stored
  // cubic one.
  TOutlinePath* copy = back.AddPath(TBezierCurve::bcQuadraticTTF);
  project.SetPosition(0);
  copy->LoadFromStream(project, 31);
  EXPECT_EQ(project.Position(), project.Size());
  EXPECT_EQ(copy->Contour().BezierCurve(), TBezierCurve::bcCubicCFF);
  EXPECT_FALSE(copy->Contour().Closed());
  ExpectSamePoints(PointsOf(copy->Contour()), PointsOf(path->Contour()));
  EXPECT_TRUE(copy->Mask());
  EXPECT_EQ(copy->StrokeAttrs(), path->StrokeAttrs());
}

TEST(OutlinePathUfo, PointTypesAndRounding) {
  struct Case {
    const char* Name;
    std::unique_ptr<TContour> Contour;
    QStringList Lines;
  };
  // Filled with push_back because a case owns its contour through a unique_ptr and can only be
  // moved, while an initializer list would have to copy it.
  std::vector<Case> cases;
  // A point's type names the segment that arrives at it. (100,100) comes after an off-curve point
  // and is a qcurve; the first point is reached by the closing line from (100,100) and is a line.
  // Off-curve points get no type.
  cases.push_back({"closed quadratic",
                   Quadratic({{0, 0}, {0, 100}, {50, 150, false}, {100, 100}}),
                   {"    <contour>", "      <point x=\"0\" y=\"0\" type=\"line\"/>",
                    "      <point x=\"0\" y=\"100\" type=\"line\"/>", "      <point x=\"50\" y=\"150\"/>",
                    "      <point x=\"100\" y=\"100\" type=\"qcurve\"/>", "    </contour>"}});
  cases.push_back(
      {"closed quadratic ending off-curve: the first point is the curve's end",
       Quadratic({{0, 0}, {0, 100}, {100, 100, false}}),
       {"    <contour>", "      <point x=\"0\" y=\"0\" type=\"qcurve\"/>",
        "      <point x=\"0\" y=\"100\" type=\"line\"/>", "      <point x=\"100\" y=\"100\"/>", "    </contour>"}});
  // Halves go to the even neighbour: 2.5 becomes 2, 3.5 becomes 4 and 40.5 becomes 40. The -0.5
  // must come out as 0, without a minus sign.
  cases.push_back(
      {"open cubic, halves to even",
       Cubic({{2.5, 3.5}, {10, 20, false}, {30, 20, false}, {40.5, -0.5}}, false),
       {"    <contour>", "      <point x=\"2\" y=\"4\" type=\"move\"/>", "      <point x=\"10\" y=\"20\"/>",
        "      <point x=\"30\" y=\"20\"/>", "      <point x=\"40\" y=\"0\" type=\"curve\"/>", "    </contour>"}});
  cases.push_back(
      {"open contour starting off-curve has no move",
       Quadratic({{0, 0, false}, {10, 10}, {20, 0}}, false),
       {"    <contour>", "      <point x=\"0\" y=\"0\"/>", "      <point x=\"10\" y=\"10\" type=\"qcurve\"/>",
        "      <point x=\"20\" y=\"0\" type=\"line\"/>", "    </contour>"}});
  cases.push_back({"empty path", Quadratic({}), {"    <contour>", "    </contour>"}});
  for (Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TOutlineElements list(nullptr);
    list.AddPath(std::move(c.Contour));
    QStringList lines;
    list.ExportToUFO(lines);
    EXPECT_EQ(lines, c.Lines);
  }
}

TEST(OutlinePathDrawing, CommandsByCurveKindAndStart) {
  struct Case {
    const char* Name;
    std::unique_ptr<TContour> Contour;
    QStringList Closed;
    QStringList Open;
  };
  std::vector<Case> cases;
  // A closed quadratic ending on-curve starts at its last point and runs back to the first. Here
  // that is (100,0), then the curve through (50,100) to (0,0), then a line back to the start.
  cases.push_back({"quadratic on, off, on: walked backwards from the last point",
                   Quadratic({{0, 0}, {50, 100, false}, {100, 0}}),
                   {"M 100 0", "Q 50 100 0 0", "L 100 0"},
                   {}});
  // With no on-curve point to start from, the midpoint of (100,0) and (0,0) is used, which is
  // (50,0). Each curve likewise ends halfway between two neighbours, first at (100,50).
  cases.push_back({"quadratic all off-curve: starts between the last and the first",
                   Quadratic({{0, 0, false}, {0, 100, false}, {100, 100, false}, {100, 0, false}}),
                   {"M 50 0", "Q 100 0 100 50", "Q 100 100 50 100", "Q 0 100 0 50", "Q 0 0 50 0"},
                   {}});
  cases.push_back({"quadratic first on, last off",
                   Quadratic({{0, 0}, {0, 100}, {100, 100, false}}),
                   {"M 0 0", "Q 100 100 0 100", "L 0 0"},
                   {}});
  // A zero-length line: the painter path keeps it as its start point.
  cases.push_back({"one point", Quadratic({{7, 8}}), {"M 7 8"}, {}});
  cases.push_back({"one cubic point", Cubic({{7, 8}}), {"M 7 8"}, {}});
  cases.push_back({"one open point", Quadratic({{7, 8}}, false), {}, {"M 7 8"}});
  cases.push_back({"cubic starting with two off-curve points starts at the last point",
                   Cubic({{0, 100, false}, {100, 100, false}, {100, 0}, {0, 0}}),
                   {"M 0 0", "C 0 100 100 100 100 0", "L 0 0"},
                   {}});
  // Cubics run forwards, unlike quadratics. Starting at (100,0) keeps the pair of control points
  // together: the last curve takes (0,100) from the end of the list and (100,100) from its
  // beginning.
  cases.push_back({"cubic starting with one off-curve point starts at the second",
                   Cubic({{100, 100, false}, {100, 0}, {0, 0}, {0, 100, false}}),
                   {"M 100 0", "L 0 0", "C 0 100 100 100 100 0"},
                   {}});
  cases.push_back({"open quadratic goes to the open path, not closed",
                   Quadratic({{0, 0}, {50, 100, false}, {100, 0}}, false),
                   {},
                   {"M 100 0", "Q 50 100 0 0"}});
  cases.push_back({"empty draws nothing", Quadratic({}), {}, {}});
  for (Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TOutlineElements list(nullptr);
    list.AddPath(std::move(c.Contour));
    QPainterPath closed, open;
    list.AddToPath(closed, open, TOutlineDrawOptions{}, Identity());
    EXPECT_EQ(PathCommands(closed), c.Closed);
    EXPECT_EQ(PathCommands(open), c.Open);
  }
}

TEST(OutlinePathDrawing, PointsGoThroughTheMatrixAsSingles) {
  TOutlineElements list(nullptr);
  AddQuadratic(list, {{0.1, 0}, {100, 0}});
  TCM m = MakeMatrix(5, -3, 2, 2, 0, 0);
  QPainterPath closed, open;
  list.AddToPath(closed, open, TOutlineDrawOptions{}, m);
  ASSERT_EQ(closed.elementCount(), 3);
  EXPECT_EQ(closed.elementAt(0).x, static_cast<double>(static_cast<float>(2 * 100.0 + 5)));
  // This is the check that tells singles from doubles: 5.2 has no exact form, so the two differ,
  // while the 205 of the line before is exact in both. The matrix scales by 2 and then shifts by
  // 5.
  EXPECT_EQ(closed.elementAt(1).x, static_cast<double>(static_cast<float>(2 * 0.1 + 5)));
  EXPECT_EQ(closed.elementAt(1).y, -3.0);
}

TEST(OutlinePath, CopyDecomposedKeepsMaskAndStroke) {
  TOutlineElements list(nullptr);
  TOutlinePath* path = AddQuadratic(list, SquarePoints(0, 0, 10, 10));
  path->SetMask(true);
  TOutlineContours contours;
  path->CopyDecomposed(contours);
  ASSERT_EQ(contours.Count(), 1);
  ExpectSamePoints(PointsOf(contours[0]), PointsOf(path->Contour()));
  TOutlineElements dest(nullptr);
  path->CopyDecomposed(dest);
  ASSERT_EQ(dest.Count(), 1);
  EXPECT_TRUE(dest[0]->Mask());
  ExpectSamePoints(PointsOf(dest[0]->AsPath()->Contour()), PointsOf(path->Contour()));
}

TEST(OutlinePathStroke, ExpansionIsCachedPerKeepOverlapsMode) {
  TOutlineElements list(nullptr);
  TOutlinePath* path = AddQuadratic(list, {{0, 0}, {0, 100}, {100, 100}}, false);
  EXPECT_EQ(path->GetExpandedContours(), nullptr);  // not stroked
  path->SetStrokeAttrs(Stroke(20, 20, 0, TCapKind::ckButt, TCapKind::ckButt, false));
  // The path owns the expansion and hands out a pointer into its cache. The pointer holds only
  // until the cache is rebuilt or dropped, so it is not used after CopyDecomposed below.
  const TOutlineContours* first = path->GetExpandedContours();
  ASSERT_NE(first, nullptr);
  EXPECT_FALSE(first->IsEmpty());
  EXPECT_EQ(path->GetExpandedContours(), first);  // reused in the same mode
  EXPECT_FALSE(path->CachedExpansionKeepOverlaps());

  // Decomposing expands with overlaps kept: the cache is rebuilt in that mode.
  TOutlineElements dest(nullptr);
  path->SetMask(true);
  path->CopyDecomposed(dest);
  EXPECT_TRUE(path->HasCachedExpansion());
  EXPECT_TRUE(path->CachedExpansionKeepOverlaps());
  ASSERT_GE(dest.Count(), 1);
  for (const TOutlineElement* e : dest) {
    EXPECT_FALSE(e->IsStroked());
    EXPECT_TRUE(e->Mask());
    EXPECT_FALSE(e->AsPath()->Contour().IsEmpty());
  }
  // The cache holds one expansion at a time. It was last built with overlaps kept, so this call,
  // which wants them removed, has to build it anew.
  path->GetExpandedContours();
  EXPECT_FALSE(path->CachedExpansionKeepOverlaps());

  // A change drops the cache, rounding included.
  path->RoundCoordinatesEx(1);
  EXPECT_FALSE(path->HasCachedExpansion());
  // The cache is filled again before each check; otherwise the next one would pass on an already
  // empty cache. Even an identity matrix counts as a change and drops it.
  path->GetExpandedContours();
  path->TransMatrix(Identity());
  EXPECT_FALSE(path->HasCachedExpansion());
  path->GetExpandedContours();
  path->SetStrokeAttrs(TStrokeAttrs::Default());
  EXPECT_FALSE(path->HasCachedExpansion());
  EXPECT_EQ(path->GetExpandedContours(), nullptr);
}

// A path keeps its expansion beside its stroke attributes: a copy of the path
// or of its attributes takes the attributes alone, and each path's cache is
// its own to drop.
TEST(OutlinePathStroke, ACopyTakesTheStrokeButNotTheCachedExpansion) {
  TOutlineElements list(nullptr);
  TOutlinePath* path = AddQuadratic(list, {{0, 0}, {0, 100}, {100, 100}}, false);
  path->SetStrokeAttrs(Stroke(20, 20, 0, TCapKind::ckButt, TCapKind::ckButt, false));
  ASSERT_NE(path->GetExpandedContours(), nullptr);
  TOutlineElement* copied = list.AddElement(*path);
  ASSERT_NE(copied, nullptr);
  TOutlinePath* copy = copied->AsPath();
  TOutlinePath* other = AddQuadratic(list, {{0, 0}, {50, 50}}, false);
  other->SetStrokeAttrs(path->StrokeAttrs());
  // Covers both ways to take over a stroke: copying the whole element and setting its attributes
  // on another path. Neither may bring the expansion along, as it belongs to one path's points.
  for (const TOutlinePath* taker : {copy, other}) {
    EXPECT_TRUE(taker->IsStroked());
    EXPECT_TRUE(taker->StrokeAttrs() == path->StrokeAttrs());
    EXPECT_FALSE(taker->HasCachedExpansion());
  }
  EXPECT_TRUE(path->HasCachedExpansion());
  ASSERT_NE(copy->GetExpandedContours(), nullptr);
  ASSERT_NE(other->GetExpandedContours(), nullptr);
  // All three caches are filled at this point, so the checks can tell dropping one path's
  // expansion from dropping them all.
  path->Changed();
  EXPECT_FALSE(path->HasCachedExpansion());
  EXPECT_TRUE(copy->HasCachedExpansion());
  EXPECT_TRUE(other->HasCachedExpansion());
  EXPECT_FALSE(copy->GetExpandedContours()->IsEmpty());
  // Unstroked, the path drops its expansion and answers none; the others keep theirs.
  path->GetExpandedContours();
  path->SetStrokeAttrs(TStrokeAttrs::Default());
  EXPECT_EQ(path->GetExpandedContours(), nullptr);
  EXPECT_FALSE(path->HasCachedExpansion());
  EXPECT_TRUE(other->HasCachedExpansion());
}

TEST(OutlinePathStroke, AnEmptyExpansionDecomposesIntoTheStrokedPathItself) {
  TOutlineElements list(nullptr);
  TOutlinePath* dot = AddQuadratic(list, {{5, 5}}, false);  // one point: nothing to stroke
  const TStrokeAttrs stroke = Stroke(20, 0, 0, TCapKind::ckRound, TCapKind::ckRound, false);
  dot->SetStrokeAttrs(stroke);
  TOutlineElements dest(nullptr);
  dot->CopyDecomposed(dest);
  ASSERT_EQ(dest.Count(), 1);
  // Pieces of a real expansion come out unstroked, but here the path is copied with its stroke.
  // Without this fallback a single dot would vanish when decomposed.
  EXPECT_EQ(dest[0]->StrokeAttrs(), stroke);
  ExpectSamePoints(PointsOf(dest[0]->AsPath()->Contour()), {{5, 5}});
}
