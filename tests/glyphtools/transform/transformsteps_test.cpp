// The steps on a small document of two masters: the dependency plan, what
// each step does to points and metrics, composites that follow (or keep)
// their bases, the random step's seed, round corners across masters, and the
// program run with its report.
#include <gtest/gtest.h>

#include <array>

#include <QLocale>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "geometry/outlinecontours.h"
#include "glyphtools/transform/transformplan.h"
#include "glyphtools/transform/transformprogram.h"
#include "glyphtools/transform/transformsteps.h"
#include "layout/featureset.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/glyphlayerselection.h"
#include "outline/otlf.gpos.anchors.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "overlap/strokeexpand.types.h"
#include "support/fontdatasuite.h"
#include "support/testsupport.h"
#include "variations/variations.axes.h"
#include "variations/variations.masters.h"

using namespace qm;

namespace {

// Corners in font units with y upwards: (X0, Y0) is the lower left, (X1, Y1) the upper right. A
// box with X1 not above X0 means no contour at all, which is how tests ask for an empty glyph.
struct TBox {
  double X0, Y0, X1, Y1;
};

// Holds one font with a regular master at weight 400 and a bold one at 700, plus helpers to draw
// glyphs, build composites and run one step. Unless a test changes a layer, both masters have the
// same outline, so a difference between them after a step was made by the step.
class TransformSteps : public qmtest::FontDataSuite {
 protected:
  void SetUp() override {
    // Expected summaries are written with a decimal point, so the default locale must not depend
    // on the machine.
    QLocale::setDefault(QLocale::c());
    doc.Init(false, 0);
    doc.BeginUpdate();
    doc.GlobalMetrics().fUnitsPerEm = 1000;
    TVariationAxis* axis = doc.AddVariationAxis(0, false);
    axis->AxisTag = TTag("wght");
    axis->minValue = 400;
    axis->defaultValue = 400;
    axis->maxValue = 700;
    // The font already has a default master after Init. It is reused as the regular one and placed
    // at the axis default, and only the bold master is added.
    regular = doc.FontMasters().DefaultMaster();
    regular->SetCoordinates(TVarCoordinates{400.0f});
    bold = doc.FontMasters().AddMaster();
    bold->SetCoordinates(TVarCoordinates{700.0f});
    for (TFontMaster* m : {regular, bold}) {
      // Several expected numbers come from these three. Italic turns about half the cap height,
      // 350; the inverse block reaches from 800 down to -200; the centre used by rotate lies at
      // (800 - 200) / 2 = 300. The descent is negative here.
      m->Metrics().CapHeight = 700;
      m->Metrics().WinAscent = 800;
      m->Metrics().WinDescent = -200;
      m->SetVisible(true);
    }
    // Called once both masters have their coordinates and metrics, so that what depends on the
    // masters is brought up to date with the final values.
    doc.MastersChanged();
    // Removes the glyphs that Init may have made, so that the first glyph a test draws gets index
    // 0. Tests that compare exact indexes rely on this.
    for (TGlyphContainer* g : doc) g->MarkForDeletion();
    doc.DeleteMarkedGlyphs();
    doc.EndUpdate();
  }

  // A rectangle on both masters, the bold one aBoldShift units wider.
  TGlyphContainer* Draw(const char* aName, TBox aBox, int aAdvance, double aBoldShift = 0,
                        TBezierCurve aCurve = TBezierCurve::bcQuadraticTTF) {
    // New glyphs go to the end, so a glyph's index is the count before the call. Outline, metrics
    // and both masters are filled inside one update.
    doc.BeginUpdate();
    TGlyphContainer* glyph = doc.InsertGlyphEx(doc.Count());
    glyph->SetName(QLatin1String(aName));
    for (TFontMaster* m : {regular, bold}) {
      TGlyphLayerMaster* layer = glyph->Layers().ForceMaster(m, false);
      const double dx = m == bold ? aBoldShift : 0;
      // An empty box still gets its layers and advance, just no path. Tests use this for a blank
      // glyph or one they fill themselves.
      if (aBox.X1 > aBox.X0) {
        auto contour = std::make_unique<TContour>(aCurve);
        // The point order is relied on by nearly all the checks: 0 lower left, 1 upper left, 2
        // upper right, 3 lower right. That runs clockwise, the direction of an outer contour in a
        // quadratic outline, so Area is negative for a fresh rectangle.
        for (auto [x, y] : {std::pair{aBox.X0, aBox.Y0}, {aBox.X0, aBox.Y1}, {aBox.X1 + dx, aBox.Y1},
                            {aBox.X1 + dx, aBox.Y0}})
          contour->AddNewPointDouble(x, y, true);
        layer->Outline().Elements().AddPath(std::move(contour));
      }
      // The advance grows with the shift, which keeps the right bearing the same on both masters.
      layer->Metrics().InitAW(aAdvance + dx);
      layer->Outline().Changed();
    }
    doc.EndUpdate();
    return glyph;
  }
  // One component: the glyph it shows and its offset, used alike on both masters.
  struct TPart {
    TGlyphContainer* Glyph;
    double X, Y;
  };
  TGlyphContainer* Composite(const char* aName, std::initializer_list<TPart> aParts, int aAdvance,
                             TGlyphContainer* aInto = nullptr) {
    doc.BeginUpdate();
    // With aInto an existing glyph becomes the composite. The components are added to what its
    // layers hold already, and its name and advance are overwritten. This is how a test puts a
    // composite before its bases in the font, or closes a circle of references.
    TGlyphContainer* glyph = aInto ? aInto : doc.InsertGlyphEx(doc.Count());
    glyph->SetName(QLatin1String(aName));
    for (TFontMaster* m : {regular, bold}) {
      TGlyphLayerMaster* layer = glyph->Layers().ForceMaster(m, false);
      for (const TPart& part : aParts) {
        TCompositeMember& member = layer->Outline().Elements().AddComponent()->Component();
        member.SetGlyphAndIndex(part.Glyph);
        member.offsetX = part.X;
        member.offsetY = part.Y;
      }
      layer->Metrics().InitAW(aAdvance);
      layer->Outline().Changed();
    }
    doc.EndUpdate();
    return glyph;
  }
  // Glyphs named "_n" up to index aIndex - 1.
  void FillTo(int32_t aIndex) {
    // Does nothing when the font already has that many glyphs, so it can push later glyphs up to a
    // chosen index but never takes one away.
    doc.BeginUpdate();
    while (doc.Count() < aIndex) doc.InsertGlyphEx(doc.Count());
    doc.EndUpdate();
  }

  // Without a master this means the regular one, as in the other helpers, so a check that names no
  // master says nothing about the bold layer.
  TGlyphLayerMaster* Layer(TGlyphContainer* aGlyph, TFontMaster* aMaster = nullptr) {
    return aGlyph->Layers().FindByMaster(aMaster ? aMaster : regular);
  }
  // Adds to aOut and does not clear it. Each element puts in its own contours, a component those
  // of its base at the component's place, so a composite and a drawn glyph can be compared point
  // by point.
  void CopyDecomposed(TGlyphContainer* aGlyph, TFontMaster* aMaster, TOutlineContours& aOut) {
    TOutlineElements& elements = Layer(aGlyph, aMaster)->Outline().Elements();
    for (int i = 0; i < elements.Count(); ++i) elements.Items(i)->CopyDecomposed(aOut);
  }
  // Returns a copy of the coordinate as it is now. After a step it has to be called again.
  TCoordinatePoint Point(TGlyphContainer* aGlyph, int aIndex, TFontMaster* aMaster = nullptr, int aContour = 0) {
    return Layer(aGlyph, aMaster)->Outline().Elements().OutlineContours()[aContour][aIndex]->Coordinate;
  }
  // The layer's decomposed points, rounded to 1/1000 unit.
  std::vector<std::pair<double, double>> Decomposed(TGlyphContainer* aGlyph, TFontMaster* aMaster = nullptr) {
    // Rounding hides the last digits of floating-point arithmetic, so two results reached by
    // different routes can be compared with plain equality.
    TOutlineContours contours;
    CopyDecomposed(aGlyph, aMaster, contours);
    std::vector<std::pair<double, double>> points;
    for (int c = 0; c < contours.Count(); ++c)
      for (int p = 0; p < contours[c].Count(); ++p)
        points.emplace_back(std::round(contours[c][p]->Coordinate.X * 1000) / 1000,
                            std::round(contours[c][p]->Coordinate.Y * 1000) / 1000);
    return points;
  }
  void Run(TBaseTransformFeature& aStep, std::initializer_list<TGlyphContainer*> aGlyphs,
           TSelectionTarget aTarget = TSelectionTarget::stAllLayers) {
    // Runs one step directly, without RunTransformProgram, so there is no report and no hook. The
    // glyphs may be given in any order: the plan sorts them so that a base is transformed before
    // the composites that refer to it.
    std::vector<int32_t> range;
    for (TGlyphContainer* g : aGlyphs) range.push_back(g->GlyphIndex());
    TTransformDependencyPlan plan(doc, range);
    aStep.SetDependencyPlan(&plan);
    // Called before every run, so a step object used twice starts each run afresh.
    // RandomMovementIsSeededPerRun depends on that.
    aStep.ResetRun();
    doc.BeginUpdate();
    for (int32_t index : plan.Order()) aStep.Perform(doc, index, regular, aTarget);
    doc.EndUpdate();
    // The plan lives only in this function and the step lives on, so the pointer has to be taken
    // back before returning.
    aStep.SetDependencyPlan(nullptr);
  }

  TFontContainer doc;
  TFontMaster* regular = nullptr;
  TFontMaster* bold = nullptr;
};


// Positive counter-clockwise.
double Area(const TContour& aContour) {
  // The sum of cross products over the edges, with the last point joined to the first. A clockwise
  // 100 by 100 rectangle from Draw gives -10000. Off-curve points count as if they were corners,
  // which is enough to tell the direction of simple shapes.
  double area = 0;
  for (int i = 0; i < aContour.Count(); ++i) {
    const TCoordinatePoint& a = aContour[i]->Coordinate;
    const TCoordinatePoint& b = aContour[(i + 1) % aContour.Count()]->Coordinate;
    area += a.X * b.Y - b.X * a.Y;
  }
  return area / 2;
}

// Allows for the rounding of sines and tangents but is far below one unit, so a result rounded to
// the wrong integer still fails.
void ExpectPoint(const TCoordinatePoint& aPoint, double aX, double aY) {
  EXPECT_NEAR(aPoint.X, aX, 1e-6);
  EXPECT_NEAR(aPoint.Y, aY, 1e-6);
}

}  // namespace

TEST_F(TransformSteps, PlanOrdersBasesBeforeComposites) {
  // The composite gets index 10 and its bases 30 and 40. An order taken from the indexes alone
  // would put the composite first, so only real sorting by dependency passes.
  FillTo(10);
  doc.BeginUpdate();
  TGlyphContainer* holder = doc.InsertGlyphEx(10);
  doc.EndUpdate();
  FillTo(30);
  TGlyphContainer* letter = Draw("a", {0, 0, 400, 500}, 500);
  FillTo(40);
  TGlyphContainer* accent = Draw("acutecomb", {100, 600, 200, 700}, 0);
  Composite("aacute", {{letter, 0, 0}, {accent, 100, 0}}, 500, holder);
  ASSERT_EQ(letter->GlyphIndex(), 30);
  ASSERT_EQ(accent->GlyphIndex(), 40);

  // The bases have depth 0 and come first, the composite has depth 1 and comes last.
  TTransformDependencyPlan all(doc, {30, 40, 10});
  EXPECT_EQ(all.Order(), (std::vector<int32_t>{30, 40, 10}));
  EXPECT_EQ(all.Summary(), QString());
  // 1000 and -1 are not glyphs of this font of 41 and are dropped without an error. The letter is
  // in the range, so the composite has depth 1; the accent is not, so it is listed as an outside
  // base.
  TTransformDependencyPlan withoutAccent(doc, {10, 30, 1000, -1});
  EXPECT_EQ(withoutAccent.Order(), (std::vector<int32_t>{30, 10}));
  EXPECT_EQ(withoutAccent.DepthOf(10), 1);
  EXPECT_EQ(withoutAccent.OutsideBases(), (std::vector<int32_t>{40}));
  EXPECT_EQ(withoutAccent.Summary(),
            QStringLiteral("1 selected composite(s) reference 1 glyph(s) outside the range: acutecomb"));
  EXPECT_FALSE(withoutAccent.InRange(-1));
  EXPECT_FALSE(withoutAccent.InRange(doc.Count()));
  // Depth counts only bases inside the range, so a composite on its own is at 0. It is counted
  // once as a composite with an outside base, although two of its bases are missing.
  TTransformDependencyPlan alone(doc, {10});
  EXPECT_EQ(alone.DepthOf(10), 0);
  EXPECT_EQ(alone.CompositesWithOutsideBase(), 1);
  EXPECT_EQ(alone.OutsideBases(), (std::vector<int32_t>{30, 40}));

  // A composite of a composite, and two glyphs using each other.
  TGlyphContainer* outer = Composite("aacute.alt", {{holder, 0, 0}}, 500);
  // Depth follows the longest chain: letter 0, aacute 1, aacute.alt 2.
  TTransformDependencyPlan deep(doc, {outer->GlyphIndex(), 10, 30, 40});
  EXPECT_EQ(deep.DepthOf(outer->GlyphIndex()), 2);
  TGlyphContainer* p = Draw("p", {0, 0, 0, 0}, 100);
  TGlyphContainer* q = Composite("q", {{p, 0, 0}}, 100);
  // First p is drawn empty and q refers to it, then p itself is made to refer to q. Both glyphs
  // must exist before the circle can be closed.
  Composite("p", {{q, 0, 0}}, 100, p);
  // A circle must not keep the plan from finishing. Coming from p through q back to p gives q
  // depth 1 and p depth 2, and the order follows those depths.
  TTransformDependencyPlan cycle(doc, {p->GlyphIndex(), q->GlyphIndex()});
  EXPECT_EQ(cycle.DepthOf(p->GlyphIndex()), 2);
  EXPECT_EQ(cycle.DepthOf(q->GlyphIndex()), 1);
  EXPECT_EQ(cycle.Order(), (std::vector<int32_t>{q->GlyphIndex(), p->GlyphIndex()}));
}

TEST_F(TransformSteps, PlanOfPlainGlyphsAndOfABaseUsedTwice) {
  TGlyphContainer* x = Draw("x", {0, 0, 100, 100}, 200);
  TGlyphContainer* y = Draw("y", {0, 0, 100, 100}, 200);
  TGlyphContainer* z = Draw("z", {0, 0, 100, 100}, 200);
  // Given as z, x, y but returned as 0, 1, 2: glyphs of equal depth are ordered by index.
  TTransformDependencyPlan plain(doc, {z->GlyphIndex(), x->GlyphIndex(), y->GlyphIndex()});
  EXPECT_EQ(plain.Order(), (std::vector<int32_t>{0, 1, 2}));
  for (TGlyphContainer* g : {x, y, z}) EXPECT_EQ(plain.DepthOf(g->GlyphIndex()), 0);
  EXPECT_TRUE(plain.OutsideBases().empty());
  EXPECT_EQ(plain.CompositesWithOutsideBase(), 0);

  // x twice in each of both masters' layers: one base.
  TGlyphContainer* twice = Composite("x_x", {{x, 0, 0}, {x, 200, 0}}, 400);
  // Four references, two on each master, are still one base and one composite in the lists and in
  // the summary.
  TTransformDependencyPlan outside(doc, {twice->GlyphIndex()});
  EXPECT_EQ(outside.OutsideBases(), (std::vector<int32_t>{x->GlyphIndex()}));
  EXPECT_EQ(outside.CompositesWithOutsideBase(), 1);
  EXPECT_EQ(outside.DepthOf(twice->GlyphIndex()), 0);
  EXPECT_EQ(outside.Summary(), QStringLiteral("1 selected composite(s) reference 1 glyph(s) outside the range: x"));
  // With its base in the range the composite moves up to depth 1, and the outside list is empty
  // even though the composite was given first.
  TTransformDependencyPlan inside(doc, {twice->GlyphIndex(), x->GlyphIndex()});
  EXPECT_EQ(inside.Order(), (std::vector<int32_t>{x->GlyphIndex(), twice->GlyphIndex()}));
  EXPECT_EQ(inside.DepthOf(twice->GlyphIndex()), 1);
  EXPECT_TRUE(inside.OutsideBases().empty());
}

TEST_F(TransformSteps, RotateAndSkewTurnContoursAboutTheirPoint) {
  TGlyphContainer* g = Draw("g", {100, 0, 200, 100}, 300);
  TTransformFeatureOutlineRotate rotate;
  // Type 2 turns about the point in AroundXPos and AroundYPos, which is (0, 0) by default. A
  // positive angle turns clockwise: at 90 degrees (x, y) goes to (y, -x). The summary shows the
  // opposite sign, hence -90.00.
  rotate.AroundType = 2;
  rotate.Angle = 90;
  Run(rotate, {g});
  ExpectPoint(Point(g, 0), 0, -100);  // (100, 0)
  ExpectPoint(Point(g, 2), 100, -200);  // (200, 100)
  EXPECT_EQ(rotate.ToFullString(), QStringLiteral("Rotate -90.00 deg. (0, 0)"));

  // Around the centre of the bearings: (40 + 60) / 2 and (800 - 200) / 2.
  TGlyphContainer* c = Draw("c", {40, 0, 140, 100}, 200);
  TTransformFeatureOutlineRotate half;
  // The default reference is the centre, here (50, 300). A half turn sends (40, 0) to (2 * 50 -
  // 40, 2 * 300 - 0) = (60, 600).
  half.Angle = 180;
  Run(half, {c});
  ExpectPoint(Point(c, 0), 60, 600);

  TGlyphContainer* s = Draw("s", {0, 0, 100, 100}, 100);
  TTransformFeatureOutlineSkew skew;
  skew.AroundType = 2;
  // Points move right by their height times the tangent: at 45 degrees (0, 100) moves by 100,
  // while points on the baseline stay.
  skew.SetHorizontal(45);
  Run(skew, {s});
  ExpectPoint(Point(s, 1), 100, 100);  // (0, 100)
  TGlyphContainer* v = Draw("v", {0, 0, 100, 100}, 100);
  TTransformFeatureOutlineSkew vertical;
  vertical.AroundType = 2;
  // A new skew step already has 20 degrees of horizontal slant, so that has to be cleared to see
  // the vertical part alone. Vertical slant lowers points to the right of the reference: (100, 0)
  // goes down by 100.
  vertical.SetHorizontal(0);
  vertical.SetVertical(45);
  Run(vertical, {v});
  ExpectPoint(Point(v, 3), 100, -100);  // (100, 0)
  // Neither step touches the metrics.
  EXPECT_EQ(Layer(v)->Metrics().IntValueAW(), 100);

  TTransformFeatureOutlineSkew limits;
  // The setter takes the angle round the circle before it limits it to 75 either way. 200 counts
  // as -160 and 190 as -170, so both end at -75 and not at +75.
  for (auto [set, kept] : {std::pair{200.0, -75.0}, {190.0, -75.0}, {30.0, 30.0}, {-80.0, -75.0}}) {
    limits.SetHorizontal(set);
    EXPECT_DOUBLE_EQ(limits.Horizontal(), kept) << set;
  }
}

TEST_F(TransformSteps, NumbersOfTheMetricAndScaleSteps) {
  // Make builds the step when its row is run, so the table can be const and every row gets a fresh
  // step.
  struct TCase {
    const char* Name;
    std::function<std::unique_ptr<TBaseTransformFeature>()> Make;
    TBox Box;
    int Advance;
    int Left, Right, Width;  // expected
  };
  // Scales horizontally about (0, 0) by a percentage and leaves the vertical at its default of
  // 100.
  const auto scale = [](double aPercent, bool aKeep) {
    return [=] {
      auto s = std::make_unique<TTransformFeatureOutlineScale>();
      s->AroundType = 2;
      s->Horizontal = aPercent;
      s->PreserveBearings = aKeep;
      return std::unique_ptr<TBaseTransformFeature>(std::move(s));
    };
  };
  // Wraps a function that returns a step of its own class, so that the table can hold all of them
  // under the base class pointer.
  const auto make = [](auto aSetup) {
    return [=] {
      auto step = aSetup();
      return std::unique_ptr<TBaseTransformFeature>(std::move(step));
    };
  };
  // Rounding goes to the even neighbour. At 50 % a left bearing of 25 becomes 12.5 and then 12, a
  // right one of 35 becomes 17.5 and then 18. Bearings and ink are added up afterwards, so the
  // width is 12 + 50 + 18 = 80. Keeping the bearings scales only the ink between them. Centring 10
  // and 21 shares 31 as 15 and 16, and -31 as -15 and -16, with the width unchanged.
  const TCase cases[] = {
      {"scale 50% 25/35", scale(50, false), {25, 0, 125, 100}, 160, 12, 18, 12 + 50 + 18},
      {"scale 200% 40/60", scale(200, false), {40, 0, 140, 100}, 200, 80, 120, 80 + 200 + 120},
      {"scale 200% kept", scale(200, true), {40, 0, 140, 100}, 200, 40, 60, 40 + 200 + 60},
      {"scale vertical", make([] {
         // Only the height changes, so both bearings and the advance must stay exactly as they
         // were.
         auto s = std::make_unique<TTransformFeatureOutlineScale>();
         s->Vertical = 300;
         return s;
       }),
       {40, 0, 140, 100}, 200, 40, 60, 200},
      {"mirror", make([] { return std::make_unique<TTransformFeatureOutlineMirror>(); }), {40, 0, 140, 100}, 200, 60,
       40, 200},
      {"mirror kept", make([] {
         // Plain mirroring swaps the bearings 40 and 60; keeping them moves the mirrored ink back,
         // so the left side is 40 again.
         auto m = std::make_unique<TTransformFeatureOutlineMirror>();
         m->PreserveBearings = true;
         return m;
       }),
       {40, 0, 140, 100}, 200, 40, 60, 200},
      {"centre 10/21", make([] { return std::make_unique<TTransformFeatureMetricsCenterGlyph>(); }), {10, 0, 110, 50},
       131, 15, 16, 131},
      {"centre -10/-21", make([] { return std::make_unique<TTransformFeatureMetricsCenterGlyph>(); }),
       {-10, 0, 110, 50}, 89, -15, -16, 89},
      {"width fixed", make([] {
         // The defaults set the width to 1500 and adjust both sides. The ink is 800 wide, and the
         // 700 left over is split into 350 and 350.
         auto w = std::make_unique<TTransformFeatureMetricsWidth>();
         return w;
       }),
       {100, 0, 900, 50}, 1000, 350, 350, 1500},
      {"width +5", make([] {
         // Type 1 adds to the width. 1005 minus 800 of ink leaves 205, an odd number, and the
         // extra unit goes to the right: 102 and 103.
         auto w = std::make_unique<TTransformFeatureMetricsWidth>();
         w->WidthType = 1;
         w->Width = 5;
         return w;
       }),
       {100, 0, 900, 50}, 1000, 102, 103, 1005},
      {"width 50% of 1001", make([] {
         // Type 3 is a percentage. Half of 1001 is 500.5, rounded to the even 500. Adjust 2 keeps
         // the left side, so the right bearing takes the whole change: 500 - 100 - 800 = -400.
         auto w = std::make_unique<TTransformFeatureMetricsWidth>();
         w->WidthType = 3;
         w->Width = 50;
         w->Adjust = 2;
         return w;
       }),
       {100, 0, 900, 50}, 1001, 100, -400, 500},
      {"bearings 50% of 33", make([] {
         // The left bearing is taken at 50 %: 16.5 becomes the even 16. On the right, type 1 adds
         // 7 to the 17 that is there. The width follows from the parts: 16 + 100 + 24 = 140.
         auto b = std::make_unique<TTransformFeatureMetricsBearings>();
         b->LeftSideType = 4;
         b->LeftSideValue = 50;
         b->RightSideType = 1;
         b->RightSideValue = 7;
         return b;
       }),
       {33, 0, 133, 50}, 150, 16, 24, 140},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TGlyphContainer* g = Draw(c.Name, c.Box, c.Advance);
    auto step = c.Make();
    Run(*step, {g});
    // Read after the run from the regular layer. The bearings come from the ink and the advance
    // together, so a step that moved the points but forgot the advance fails here.
    const TOutlineMetrics& metrics = Layer(g)->Metrics();
    EXPECT_EQ(metrics.IntValueLSB(), c.Left);
    EXPECT_EQ(metrics.IntValueRSB(), c.Right);
    EXPECT_EQ(metrics.IntValueAW(), c.Width);
  }
}

TEST_F(TransformSteps, EffectsAndPositionPoints) {
  // Inverse: a block 2 units beyond the advance over the clipping height.
  TGlyphContainer* empty = Draw("space", {0, 0, 0, 0}, 600);
  TTransformFeatureEffectsInverse inverse;
  Run(inverse, {empty});
  ASSERT_EQ(Layer(empty)->Outline().Elements().Count(), 1);
  ExpectPoint(Point(empty, 0), -2, 800);
  ExpectPoint(Point(empty, 1), 602, 800);
  ExpectPoint(Point(empty, 2), 602, -200);
  ExpectPoint(Point(empty, 3), -2, -200);
  // A cubic layer gets a cubic block, counter-clockwise, around its reversed ink.
  TGlyphContainer* cubic = Draw("o", {100, 0, 200, 100}, 300, 0, TBezierCurve::bcCubicCFF);
  Run(inverse, {cubic});
  // The block is added after the glyph's own contours, so index 0 is the old ink and index 1 the
  // block. The block's second point lies at the lower left, so it runs the other way round than
  // the quadratic block above.
  const TOutlineContours& contours = Layer(cubic)->Outline().Elements().OutlineContours();
  ASSERT_EQ(contours.Count(), 2);
  EXPECT_EQ(contours[1].BezierCurve(), TBezierCurve::bcCubicCFF);
  ExpectPoint(Point(cubic, 1, nullptr, 1), -2, -200);
  EXPECT_GT(Area(contours[1]), 0);
  EXPECT_GT(Area(contours[0]), 0);  // the glyph's own contour, reversed

  // Italic 12: half the cap height stays, the cap height moves right.
  TGlyphContainer* tall = Draw("l", {100, 0, 200, 700}, 300);
  TTransformFeatureEffectsItalic italic;
  Run(italic, {tall});
  // With the default 12 degrees the shift at 350 units above or below the pivot is about 74.4. The
  // bottom goes left and the top right by the same amount.
  const double shift = std::tan(12 * std::numbers::pi / 180) * 350;
  ExpectPoint(Point(tall, 0), 100 - shift, 0);
  ExpectPoint(Point(tall, 1), 100 + shift, 700);
  // An angle of 90 from a file slants as 80 does, and stays in the coordinates.
  TGlyphContainer* steep = Draw("steep", {100, 0, 200, 700}, 300);
  TTransformFeatureEffectsItalic ninety;
  // Set directly in the field, as loading would do. The tangent of 90 degrees has no usable value;
  // taken at 80 degrees the top moves by about 1985 units.
  ninety.Angle = 90;
  Run(ninety, {steep});
  ExpectPoint(Point(steep, 1), 100 + std::tan(80 * std::numbers::pi / 180) * 350, 700);

  // Position: the top-left of the ink to (0, 0), then the bottom to -10 alone.
  TGlyphContainer* box = Draw("box", {110, 20, 210, 120}, 300);
  TTransformFeatureOutlinePosition position;
  // The default corner is the top left of the ink, here (110, 120). Bringing it to (0, 0) puts the
  // lower left point at (0, -100).
  Run(position, {box});
  ExpectPoint(Point(box, 0), 0, -100);
  // Coverage 2 moves only vertically. The horizontal setting is ignored and x stays at 0, while
  // the bottom goes from -100 to -10.
  position.Coverage = 2;
  position.AroundCorner = int32_t(TCornerKind::ckBottom);
  position.Vertical = -10;
  Run(position, {box});
  ExpectPoint(Point(box, 0), 0, -10);
  // A reference x of 10.5 is taken as 10 (halves to even).
  TGlyphContainer* odd = Draw("odd", {10, 0, 11, 5}, 30);
  TTransformFeatureOutlinePosition middle;
  // Coverage 1 moves only horizontally. The middle of 10 and 11 is taken as 10, so the move is 50
  // - 10 = 40 and the left edge lands on exactly 50, not on 49.5.
  middle.Coverage = 1;
  middle.AroundCorner = int32_t(TCornerKind::ckMiddle);
  middle.Horizontal = 50;
  Run(middle, {odd});
  ExpectPoint(Point(odd, 0), 50, 0);

  // Hollow doubles the paths; on/off curve sets every point of a quadratic contour.
  TGlyphContainer* h = Draw("h", {0, 0, 300, 300}, 400);
  TTransformFeatureEffectsHollow hollow;
  // The original contour stays and a second, inner one joins it, so the single path becomes two.
  Run(hollow, {h});
  EXPECT_EQ(Layer(h)->Outline().Elements().Count(), 2);
  TTransformFeatureOutlineOnOffCurve off;
  Run(off, {h});
  for (int p = 0; p < 4; ++p) EXPECT_FALSE(Layer(h)->Outline().Elements().OutlineContours()[0][p]->OnCurve);
  // The same step leaves a cubic outline alone: the first point of its block is still on the
  // curve.
  Run(off, {cubic});
  EXPECT_TRUE(Layer(cubic)->Outline().Elements().OutlineContours()[1][0]->OnCurve);
}

TEST_F(TransformSteps, CompositesFollowScaledAndMirroredBases) {
  TGlyphContainer* base = Draw("a", {40, 0, 240, 500}, 300);
  TGlyphContainer* accent = Draw("acutecomb", {50, 600, 150, 700}, 200);
  // The accent sits 60 units to the right. Scaling the bases without also adjusting that offset
  // would put it in the wrong place, so the offset has to be transformed as well.
  TGlyphContainer* composite = Composite("aacute", {{base, 0, 0}, {accent, 60, 0}}, 300);
  struct TCase {
    const char* Name;
    std::function<std::unique_ptr<TBaseTransformFeature>()> Make;
  };
  // The three steps are applied one after another to the same bases, and each starts from what the
  // one before left. The expected glyph is therefore built anew from the composite inside the
  // loop.
  const TCase cases[] = {
      {"scale", [] {
         auto s = std::make_unique<TTransformFeatureOutlineScale>();
         s->Horizontal = 150;
         s->Vertical = 80;
         return std::unique_ptr<TBaseTransformFeature>(std::move(s));
       }},
      {"mirror", [] {
         auto m = std::make_unique<TTransformFeatureOutlineMirror>();
         m->Vertical = true;
         return std::unique_ptr<TBaseTransformFeature>(std::move(m));
       }},
      {"italic", [] {
         auto i = std::make_unique<TTransformFeatureEffectsItalic>();
         i->PreserveBearings = true;
         return std::unique_ptr<TBaseTransformFeature>(std::move(i));
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The composite decomposed and transformed alone is what it must look
    // like once it follows its transformed bases.
    TGlyphContainer* expected = Draw((QByteArray(c.Name) + ".expected").constData(), {0, 0, 0, 0}, 300);
    for (TFontMaster* m : {regular, bold}) {
      // The points are copied before either run. The advance is copied too, because the centre
      // these steps turn about depends on the bearings, and a different advance would move it.
      TOutlineContours copy;
      CopyDecomposed(composite, m, copy);
      Layer(expected, m)->Outline().Elements().AddContours(copy);
      Layer(expected, m)->Metrics().InitAW(Layer(composite, m)->Metrics().ValueAW());
      Layer(expected, m)->Outline().Changed();
    }
    auto alone = c.Make();
    Run(*alone, {expected});
    auto step = c.Make();
    // The composite is given first on purpose; the plan still has to transform the bases before
    // it. All three are in the range, so the composite must follow its bases and not be
    // transformed a second time.
    Run(*step, {composite, base, accent});
    for (TFontMaster* m : {regular, bold}) EXPECT_EQ(Decomposed(composite, m), Decomposed(expected, m));
  }
}

TEST_F(TransformSteps, RotatedOrSkewedCompositesKeepTheirComponents) {
  TGlyphContainer* base = Draw("a", {40, 0, 240, 500}, 300);
  TGlyphContainer* composite = Composite("a.comp", {{base, 30, 10}}, 300);
  const auto before = Decomposed(composite);
  TTransformFeatureOutlineRotate rotate;
  // The base is outside the range and stays as it is. The composite has no contour of its own, and
  // rotate and skew leave its component alone, so its picture and the offset (30, 10) do not
  // change.
  Run(rotate, {composite});
  TTransformFeatureOutlineSkew skew;
  Run(skew, {composite});
  EXPECT_EQ(Decomposed(composite), before);
  // The decomposed points alone could hide two changes that cancel out, so the stored offset is
  // checked as well.
  const TCompositeMember& member = *Layer(composite)->Outline().Elements().OutlineComponents()[0];
  EXPECT_EQ(member.offsetX, 30);
  EXPECT_EQ(member.offsetY, 10);
}

TEST_F(TransformSteps, RandomMovementIsSeededPerRun) {
  TGlyphContainer* one = Draw("one", {0, 0, 500, 500}, 600);
  TGlyphContainer* two = Draw("two", {0, 0, 500, 500}, 600);
  const auto before = Decomposed(one);
  TTransformFeatureEffectsRandomMovePoints random;
  // A fixed seed makes the run repeatable. Both glyphs have the same points, so two runs with the
  // same step object must move them by the same offsets.
  random.Seed = 1234;
  Run(random, {one});
  Run(random, {two});
  EXPECT_EQ(Decomposed(one), Decomposed(two));
  EXPECT_NE(Decomposed(one), before);
  // The masters of a glyph get their own offsets.
  EXPECT_NE(Decomposed(one, regular), Decomposed(one, bold));

  TGlyphContainer* many = Draw("many", {0, 0, 0, 0}, 600);
  for (TFontMaster* m : {regular, bold}) {
    auto contour = std::make_unique<TContour>(TBezierCurve::bcQuadraticTTF);
    // All 400 points start at one place, so the spread of the results is the spread of the
    // offsets. On-curve and off-curve points alternate, as the default type moves both.
    for (int i = 0; i < 400; ++i) contour->AddNewPointDouble(1000, 1000, i % 2 == 0);
    Layer(many, m)->Outline().Elements().AddPath(std::move(contour));
  }
  TTransformFeatureEffectsRandomMovePoints spread;
  spread.Seed = 99;
  // A limit of 0 must keep y exactly where it was.
  spread.MaxVertical = 0;
  Run(spread, {many});
  double low = 1e9, high = -1e9;
  for (auto [x, y] : Decomposed(many)) {
    low = std::min(low, x - 1000);
    high = std::max(high, x - 1000);
    EXPECT_EQ(y, 1000);
  }
  // A limit of 100 means a range of 100 values from -50 to 49, not 100 to either side. Whether 400
  // draws reach both ends depends on the seed 99, so changing the generator or the order of the
  // draws can break this check without any range being wrong.
  EXPECT_EQ(low, -50);
  EXPECT_EQ(high, 49);
  TTransformFeatureEffectsRandomMovePoints offCurve;
  // Type 2 moves only off-curve points. The square has none, so nothing may change whatever the
  // seed.
  offCurve.MoveType = 2;
  TGlyphContainer* square = Draw("square", {0, 0, 500, 500}, 600);
  const auto squareBefore = Decomposed(square);
  Run(offCurve, {square});
  EXPECT_EQ(Decomposed(square), squareBefore);
}

TEST_F(TransformSteps, RoundCornersKeepMastersCompatible) {
  // The default master's square has four corners; the bold master's first
  // corner is no corner (a point on a straight edge).
  TGlyphContainer* g = Draw("g", {0, 0, 400, 400}, 500);
  TContour& other = Layer(g, bold)->Outline().Elements().Items(0)->AsPath()->Contour();
  // Both outlines still have four points but no longer the same shape. If each master were rounded
  // by its own geometry, the two could end with different point counts and no longer match for
  // interpolation.
  other[0]->Coordinate = {0, 200};
  Layer(g, bold)->Outline().Changed();
  TTransformFeatureOutlineRoundCorners corners;
  Run(corners, {g});
  // The number itself depends on how a corner is rounded, so it is taken from the result. What
  // matters is that it grew and that the bold master has the same one.
  const int regularCount = Layer(g)->Outline().Elements().OutlineContours()[0].Count();
  EXPECT_GT(regularCount, 4);
  EXPECT_EQ(Layer(g, bold)->Outline().Elements().OutlineContours()[0].Count(), regularCount);
  // The active layer alone is rounded on its own geometry.
  TGlyphContainer* h = Draw("h", {0, 0, 400, 400}, 500);
  TContour& otherH = Layer(h, bold)->Outline().Elements().Items(0)->AsPath()->Contour();
  otherH[0]->Coordinate = {0, 200};
  // The active layer is the regular one, as Run passes that master. The bold layer keeps its four
  // points, so after this target the masters no longer match.
  Run(corners, {h}, TSelectionTarget::stActiveLayer);
  EXPECT_EQ(Layer(h)->Outline().Elements().OutlineContours()[0].Count(), regularCount);
  EXPECT_EQ(Layer(h, bold)->Outline().Elements().OutlineContours()[0].Count(), 4);
}

TEST_F(TransformSteps, ThicknessKeepingScaleSkipsWhatItCannotScale) {
  TGlyphContainer* stroked = Draw("stroked", {0, 0, 100, 500}, 200);
  TStrokeAttrs stroke;
  stroke.Width = 20;
  // A stroked path has its own line width, which this scale cannot keep correct, so the glyph has
  // to be skipped on both masters.
  for (TFontMaster* m : {regular, bold}) Layer(stroked, m)->Outline().Elements().Items(0)->SetStrokeAttrs(stroke);
  TGlyphContainer* base = Draw("base", {0, 0, 100, 500}, 200);
  TGlyphContainer* composite = Composite("composite", {{base, 0, 0}}, 200);
  // Gives the layer some hinting data. Changing a layer removes it, so finding it after the run
  // proves that the skipped layer was not touched.
  Layer(stroked)->Outline().InstructionStream().WriteBuffer("\xB0\x01", 2);
  TTransformFeatureOutlineScale scale;
  scale.PreserveThickness = true;
  scale.Horizontal = 50;
  // The base is left out of the range. The composite cannot follow a base that is not scaled, and
  // is skipped for another reason than the stroked glyph.
  Run(scale, {stroked, composite});
  // One entry per glyph, although each has two masters. The order is that of the run, by index, as
  // neither has a base in the range.
  ASSERT_EQ(scale.Skipped().size(), size_t(2));
  EXPECT_EQ(scale.Skipped()[0].GlyphIndex, stroked->GlyphIndex());
  EXPECT_EQ(scale.Skipped()[0].Reason, TTransformSkipReason::tsrStrokedPath);
  EXPECT_EQ(scale.Skipped()[1].GlyphIndex, composite->GlyphIndex());
  EXPECT_EQ(scale.Skipped()[1].Reason, TTransformSkipReason::tsrBaseOutsideRange);
  // Left entirely alone, hinting included.
  EXPECT_TRUE(Layer(stroked)->Outline().HasHintingData());
  ExpectPoint(Point(stroked, 2), 100, 500);
  // With its base in the range the composite follows the scaled base.
  TTransformFeatureOutlineScale again;
  again.PreserveThickness = true;
  again.Horizontal = 50;
  again.PreserveBearings = true;
  Layer(base)->Outline().InstructionStream().WriteBuffer("\xB0\x01", 2);
  const auto composed = Decomposed(composite);
  // The stroked glyph is not in this range, and the composite now has its base beside it, so
  // nothing is left to skip.
  Run(again, {composite, base});
  EXPECT_TRUE(again.Skipped().empty());
  EXPECT_FALSE(Layer(base)->Outline().HasHintingData());
  for (TFontMaster* m : {regular, bold}) {
    SCOPED_TRACE(m == bold ? "bold" : "regular");
    const TDoubleRect ink = Layer(base, m)->Outline().BoundingBoxInk();
    // In this rectangle Top is the smaller y and Bottom the larger one, so the untouched height
    // reads as 0 and 500. One unit is allowed for the outline being rebuilt.
    EXPECT_NEAR(ink.Top, 0, 1);
    EXPECT_NEAR(ink.Bottom, 500, 1);
    // The stem keeps its width where a plain scale would halve it.
    EXPECT_GT(ink.Right - ink.Left, 95);
    // The base had bearings 0 and 100. They are kept although the ink between them was rebuilt.
    EXPECT_EQ(Layer(base, m)->Metrics().IntValueLSB(), 0);
    EXPECT_EQ(Layer(base, m)->Metrics().IntValueRSB(), 100);
    // The component has no offset, so the composite must look exactly like its base on both
    // masters.
    EXPECT_EQ(Decomposed(composite, m), Decomposed(base, m));
  }
  EXPECT_NE(Decomposed(composite), composed);
}

TEST_F(TransformSteps, ALayerApplicationDropsHintingAndSelection) {
  TGlyphContainer* g = Draw("g", {0, 0, 100, 100}, 200);
  for (TFontMaster* m : {regular, bold}) {
    Layer(g, m)->Outline().InstructionStream().WriteBuffer("\xB0\x01", 2);
    // The selection refers to elements by index. A step may change the elements, so an old
    // selection must not outlive it.
    Layer(g, m)->Selection().AddElementSelection(0);
  }
  TTransformFeatureMetricsLeftSideBearing nothing;
  // With stGlyphs no layer is worked on, so the hinting stays even though the step ran on the
  // glyph.
  Run(nothing, {g}, TSelectionTarget::stGlyphs);
  EXPECT_TRUE(Layer(g)->Outline().HasHintingData());
  // Only visible layers are worked on by the next run. The regular layer loses its hinting and its
  // selection, the hidden bold one keeps its hinting. This happens although the step is one
  // without settings, so the clearing is not tied to a setting.
  bold->SetVisible(false);
  Run(nothing, {g}, TSelectionTarget::stVisibleLayers);
  EXPECT_FALSE(Layer(g)->Outline().HasHintingData());
  EXPECT_TRUE(Layer(g, bold)->Outline().HasHintingData());
  EXPECT_FALSE(Layer(g)->Selection().ElementSelectionExists(0));
  // Count is the first index past the end. Perform refuses it with an exception and does not skip
  // it as the plan does.
  EXPECT_THROW(nothing.Perform(doc, doc.Count()), EArgumentException);
  // Without a plan no component finds a base map.
  TTransformFeatureOutlineMove move;
  TCM matrix = MatrixIdentity();
  // A component can follow its base only through the plan, which knows the bases transformed in
  // this run. This step never had one, so the answer is false and the caller has to do without a
  // map.
  EXPECT_FALSE(
      move.TryGetBaseMap(*Composite("c", {{g, 0, 0}}, 10)->MainOutline()->Elements().OutlineComponents()[0], matrix));
}

TEST_F(TransformSteps, ProgramRunReplacesRangesAndReportsWhatItCouldNotDo) {
  TGlyphContainer* a = Draw("a", {0, 0, 100, 100}, 200);
  TGlyphContainer* b = Draw("b", {0, 0, 100, 100}, 200);
  // 1000 units wide, so a move by 32000 would put its right edge at 33000, beyond 32767. The other
  // two reach only 32100 and fit.
  TGlyphContainer* far = Draw("far", {0, 0, 1000, 100}, 1100);
  doc.BeginUpdate();
  // Gives b a character code, so that the later step can find it by $62. No glyph has $63.
  doc.AddCharacter(0x62, b->GlyphIndex());
  TAnchorClass* top = doc.FeatureSet().AnchorClasses().ForceClass(QStringLiteral("top"));
  // Anchors belong to the font and not to the outline, so they have to be moved, and put back,
  // along with the glyph.
  for (TGlyphContainer* glyph : {a, far}) {
    TOTGPOSAnchor* anchor = doc.FeatureSet().Anchors().ForceAnchor(glyph, top, false, 0, regular);
    anchor->IsNULL = false;
    anchor->XCoord = 50;
    anchor->YCoord = 700;
  }
  doc.EndUpdate();
  const auto anchorX = [&](TGlyphContainer* aGlyph) {
    return doc.FeatureSet().Anchors().FindAnchor(aGlyph, top, false, 0, regular)->XCoord;
  };
  TTransformProgram program;
  auto byName = std::make_unique<TTransformFeatureGlyphOverrideRangeByGlyphNames>();
  // A name the font does not have is passed over: it adds nothing to the range and no line to the
  // report.
  byName->GlyphNames = QStringLiteral("a\r\nfar\r\nnothere");
  program.Add(std::move(byName));
  auto move = std::make_unique<TTransformFeatureOutlineMove>();
  move->Horizontal = 32000;
  program.Add(std::move(move));
  program.Add(std::make_unique<TTransformFeatureOtherComments>());
  // This step cannot run here at all. It is named in the report and the run goes on with the next
  // step.
  program.Add(std::make_unique<TTransformFeatureGlyphCompleteComposites>());
  auto byCode = std::make_unique<TTransformFeatureGlyphOverrideRangeByCodepoints>();
  byCode->Characters = QStringLiteral("$62, $63");
  program.Add(std::move(byCode));
  auto italic = std::make_unique<TTransformFeatureEffectsItalic>();
  // The angle is handed back in the result only because UpdateMetrics is on; the run of inserts
  // further down changes no angle and returns none.
  italic->UpdateMetrics = true;
  italic->Angle = 9;
  program.Add(std::move(italic));

  std::vector<QString> saved;
  TTransformRunOptions options;
  // The first step replaces this range before anything is changed, so b is touched only once the
  // second range step has brought it back.
  options.Range = {b->GlyphIndex()};
  // Called before a glyph is changed for the first time, so the caller can keep its old state.
  // "far" is recorded too, although it ends up unchanged, as the run learns that only after
  // trying.
  options.BeforeGlyphChange = [&](TGlyphContainer& aGlyph) { saved.push_back(aGlyph.Name()); };
  const TTransformRunResult result = RunTransformProgram(doc, program, options);
  // "far" would have left the coordinates: put back and reported.
  ExpectPoint(Point(a, 0), 32000, 0);
  ExpectPoint(Point(far, 0), 0, 0);
  EXPECT_EQ(anchorX(a), 32050);
  EXPECT_EQ(anchorX(far), 50);
  // Saved once each, in the order first changed.
  EXPECT_EQ(saved, (std::vector<QString>{QStringLiteral("a"), QStringLiteral("far"), QStringLiteral("b")}));
  // Lines come in the order of the steps: the move first, then the step that could not run.
  ASSERT_EQ(result.Lines.size(), 2);
  EXPECT_TRUE(result.Lines[0].endsWith(QStringLiteral(": far"))) << result.Lines[0].toStdString();
  EXPECT_EQ(result.Lines[1], QStringLiteral("Complete Composites - Composite Data: not run, this step needs the font manager"));
  EXPECT_EQ(result.SkippedGlyphs, (std::vector<int32_t>{far->GlyphIndex()}));
  // The range at the end is the one set by the last range step, not the one passed in.
  EXPECT_EQ(result.Range, (std::vector<int32_t>{b->GlyphIndex()}));
  ASSERT_TRUE(result.ItalicAngle.has_value());
  EXPECT_EQ(*result.ItalicAngle, 9);
  EXPECT_FALSE(result.Stopped);

  // A base put back is no base to follow: its composite, scaled like any
  // glyph, would leave the coordinates as well and is put back too.
  TGlyphContainer* user = Composite("far.comp", {{far, 0, 0}}, 1100);
  TTransformProgram huge;
  auto scale = std::make_unique<TTransformFeatureOutlineScale>();
  scale->AroundType = 2;
  // At 4000 % the 1000 units of "far" would become 40000.
  scale->Horizontal = 4000;
  huge.Add(std::move(scale));
  TTransformRunOptions both;
  both.Range = {user->GlyphIndex(), far->GlyphIndex()};
  const auto userBefore = Decomposed(user);
  const TTransformRunResult outOfRange = RunTransformProgram(doc, huge, both);
  // The base comes first because it was tried first, although the range names the composite first.
  // Both glyphs are reported by name of their own failure, not one for the other.
  EXPECT_EQ(outOfRange.SkippedGlyphs, (std::vector<int32_t>{far->GlyphIndex(), user->GlyphIndex()}));
  EXPECT_EQ(Decomposed(user), userBefore);

  // The worker's hook runs the steps it owns; a cancelled run stops.
  TTransformProgram inserts;
  inserts.Add(std::make_unique<TTransformFeatureGlyphInsertGlyphs>());
  inserts.Add(std::make_unique<TTransformFeatureOutlineRound>());
  // A stop is seen before each step: set during the first, the second
  // never starts; set before the run, nothing runs.
  std::atomic<bool> cancel{false};
  TTransformRunOptions hooked;
  hooked.Range = {a->GlyphIndex()};
  hooked.Cancel = &cancel;
  int calls = 0;
  int glyphs = 0;
  hooked.BeforeGlyphChange = [&](TGlyphContainer&) { ++glyphs; };
  // Takes the place of a step the run itself cannot do and may replace the range, here with b.
  // Setting cancel inside it shows where the flag is looked at next.
  hooked.WorkerStep = [&](const TBaseTransformFeature& aStep, std::vector<int32_t>& aRange) {
    EXPECT_EQ(aStep.Feature(), TFeature::fGlyphInsertGlyphs);
    ++calls;
    aRange = {b->GlyphIndex()};
    cancel = true;
  };
  const TTransformRunResult stopped = RunTransformProgram(doc, inserts, hooked);
  EXPECT_EQ(calls, 1);
  // No glyph was changed, so the round step did not start. The range in the result is still the
  // one the hook set, as that step had been completed.
  EXPECT_EQ(glyphs, 0);
  EXPECT_TRUE(stopped.Stopped);
  // The flag is still set from the run before, so this run stops ahead of its first step and the
  // hook is not called again.
  EXPECT_TRUE(RunTransformProgram(doc, inserts, hooked).Stopped);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(stopped.Range, (std::vector<int32_t>{b->GlyphIndex()}));
  EXPECT_FALSE(stopped.ItalicAngle.has_value());
  // Without the hook an insert that makes the new glyphs the range leaves none.
  TTransformRunOptions plain;
  // This run has no cancel flag, so the value left in it does not matter. Without the hook nothing
  // is inserted, and the range of new glyphs that replaces the old one is empty.
  plain.Range = {a->GlyphIndex()};
  EXPECT_TRUE(RunTransformProgram(doc, inserts, plain).Range.empty());
}

// A script's settings may be as large as an integer can be: the sums the
// metric and thickness steps make stay defined (they overflowed), and the
// glyph ends storable, changed or put back.
TEST_F(TransformSteps, ExtremeSettingsLeaveAStorableGlyph) {
  TGlyphContainer* glyph = Draw("g", {100, 0, 300, 500}, 400);
  // These small factories take only the settings the cases vary and leave the others at their
  // defaults.
  const auto bearings = [](int32_t aType, int32_t aValue) {
    auto step = std::make_unique<TTransformFeatureMetricsBearings>();
    step->LeftSideType = aType;
    step->LeftSideValue = aValue;
    return std::unique_ptr<TBaseTransformFeature>(std::move(step));
  };
  const auto width = [](int32_t aType, double aWidth, int32_t aAdjust) {
    auto step = std::make_unique<TTransformFeatureMetricsWidth>();
    step->WidthType = aType;
    step->Width = aWidth;
    step->Adjust = aAdjust;
    return std::unique_ptr<TBaseTransformFeature>(std::move(step));
  };
  const auto thin = [](int32_t aHorizontal) {
    auto step = std::make_unique<TTransformFeatureEffectsThin>();
    step->Horizontal = aHorizontal;
    step->Vertical = 0;
    return std::unique_ptr<TBaseTransformFeature>(std::move(step));
  };
  const auto position = [](int32_t aHorizontal, int32_t aVertical) {
    auto step = std::make_unique<TTransformFeatureOutlinePosition>();
    step->Coverage = 0;
    step->Horizontal = aHorizontal;
    step->Vertical = aVertical;
    step->AroundCorner = int32_t(TCornerKind::ckRightTop);
    return std::unique_ptr<TBaseTransformFeature>(std::move(step));
  };
  // The cases own their steps and each step is moved into its program, so the array cannot be
  // const and a case can be run only once.
  struct {
    const char* What;
    std::unique_ptr<TBaseTransformFeature> Step;
  } cases[] = {
      {"left bearing increased by the smallest integer", bearings(1, INT32_MIN)},
      {"left bearing decreased by the smallest integer", bearings(2, INT32_MIN)},
      {"left bearing increased by the largest integer", bearings(1, INT32_MAX)},
      {"width increased by 1e300, the right side moving", width(1, 1e300, 1)},
      {"width decreased by 1e300, both sides moving", width(2, 1e300, 0)},
      {"thinned by the smallest integer", thin(INT32_MIN)},
      // The distance from the corner to the setting was an int and wrapped.
      {"positioned at the smallest integers", position(INT32_MIN, INT32_MIN)},
      {"positioned at the largest integers", position(INT32_MAX, INT32_MAX)},
  };
  // All cases work on the same glyph, so a case starts from whatever the last one left. That is
  // enough here, as the test asks only whether the coordinates can be stored, not for exact
  // values.
  for (auto& c : cases) {
    SCOPED_TRACE(c.What);
    TTransformProgram program;
    program.Add(std::move(c.Step));
    TTransformRunOptions options;
    options.Range = {glyph->GlyphIndex()};
    // Goes through the program and not through Run, because putting a glyph back when it leaves
    // the range is done there.
    RunTransformProgram(doc, program, options);
    for (TFontMaster* master : {regular, bold})
      for (const auto& [x, y] : Decomposed(glyph, master)) {
        EXPECT_TRUE(x >= -32768 && x <= 32767) << x;
        EXPECT_TRUE(y >= -32768 && y <= 32767) << y;
      }
  }

  // Inverted, a glyph whose stored advance is as large as an integer can be
  // would frame itself past it: put back.
  TGlyphContainer* wide = Draw("wide", {100, 0, 300, 500}, 400);
  // The block would reach 2 units beyond this advance, a sum that no longer fits a 32-bit integer.
  // It has to be seen as out of range and not wrap round to a small number.
  for (TFontMaster* master : {regular, bold}) Layer(wide, master)->Metrics().InitAW(INT32_MAX);
  const auto before = Decomposed(wide);
  TTransformProgram inverse;
  inverse.Add(std::make_unique<TTransformFeatureEffectsInverse>());
  TTransformRunOptions options;
  options.Range = {wide->GlyphIndex()};
  EXPECT_EQ(RunTransformProgram(doc, inverse, options).SkippedGlyphs, (std::vector<int32_t>{wide->GlyphIndex()}));
  EXPECT_EQ(Decomposed(wide), before);
}

// Moved by its right top corner, the box 100..300 x 0..500 ends 200 by 500
// below that corner: at (32767, 32767) it just fits, one unit further left or
// at the smallest integers (whose distance from the corner wrapped as an
// int) it would leave -32768..32767, so it is put back and named.
TEST_F(TransformSteps, APositionBeyondTheCoordinateRangeIsRefused) {
  // Coverage 0 uses both values, and the reference is the upper right corner, (300, 500) in the
  // box used below.
  const auto position = [](int32_t aHorizontal, int32_t aVertical) {
    auto step = std::make_unique<TTransformFeatureOutlinePosition>();
    step->Coverage = 0;
    step->Horizontal = aHorizontal;
    step->Vertical = aVertical;
    step->AroundCorner = int32_t(TCornerKind::ckRightTop);
    return std::unique_ptr<TBaseTransformFeature>(std::move(step));
  };
  using TPoints = std::vector<std::pair<double, double>>;
  const TPoints start = {{100, 0}, {100, 500}, {300, 500}, {300, 0}};
  struct {
    int32_t X, Y;
    TPoints Expected;  // start when put back
  } cases[] = {
      {32767, 32767, {{32567, 32267}, {32567, 32767}, {32767, 32767}, {32767, 32267}}},
      {-32568, -32268, {{-32768, -32768}, {-32768, -32268}, {-32568, -32268}, {-32568, -32768}}},
      {-32569, 500, start},
      {32768, 500, start},
      {INT32_MIN, INT32_MIN, start},
      {INT32_MAX, 0, start},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.X) + ", " + std::to_string(c.Y));
    // Every case draws a new glyph, so all of them start from the same box. The earlier ones stay
    // in the font under the same name.
    TGlyphContainer* glyph = Draw("g", {100, 0, 300, 500}, 400);
    TTransformProgram program;
    program.Add(position(c.X, c.Y));
    TTransformRunOptions options;
    options.Range = {glyph->GlyphIndex()};
    const TTransformRunResult result = RunTransformProgram(doc, program, options);
    // Both masters must be moved or both put back, or the glyph would be left with masters that no
    // longer match.
    for (TFontMaster* master : {regular, bold}) EXPECT_EQ(Decomposed(glyph, master), c.Expected);
    // An expected result equal to the start marks a refused case, so the table needs no flag of
    // its own.
    if (c.Expected == start) {
      EXPECT_EQ(result.SkippedGlyphs, (std::vector<int32_t>{glyph->GlyphIndex()}));
      EXPECT_EQ(result.Lines, QStringList{QStringLiteral("1 glyph(s) were left unchanged because the step would have "
                                                         "moved their points beyond -32768..32767: g")});
    } else {
      EXPECT_TRUE(result.SkippedGlyphs.empty());
      EXPECT_TRUE(result.Lines.isEmpty());
    }
  }
}

// An advance width is stored in 16 unsigned bits: a step that would leave a
// master's advance beyond 65535 puts the glyph back and says so; one that
// reaches 65535 exactly is kept.
TEST_F(TransformSteps, AdvanceWidthsBeyondWhatAFontStoresAreRefused) {
  // Type 0 sets the width, 1 adds to it, 3 takes a percentage of it.
  const auto width = [](int32_t aType, double aWidth) {
    auto step = std::make_unique<TTransformFeatureMetricsWidth>();
    step->WidthType = aType;
    step->Width = aWidth;
    step->Adjust = 2;  // the left side stays
    return std::unique_ptr<TBaseTransformFeature>(std::move(step));
  };
  const auto right = [](int32_t aType, int32_t aValue) {
    auto step = std::make_unique<TTransformFeatureMetricsBearings>();
    // Leaves the left side alone, so that only the right bearing can push the advance over the
    // limit.
    step->LeftSideType = 3;  // unchanged
    step->RightSideType = aType;
    step->RightSideValue = aValue;
    return std::unique_ptr<TBaseTransformFeature>(std::move(step));
  };
  // With an old advance of 400, 20000 % gives 80000. A right bearing of 70000 gives 300 + 70000 =
  // 70300. Both are beyond 65535, and so are the sums with 1e300 and with the largest integer.
  struct {
    const char* What;
    std::unique_ptr<TBaseTransformFeature> Step;
    int32_t Advance;  // after the run; 400 when put back
  } cases[] = {
      {"width set to 65535", width(0, 65535), 65535},
      {"width set to 65536", width(0, 65536), 400},
      {"width increased by 1e300", width(1, 1e300), 400},
      {"width at 20000 %", width(3, 20000), 400},
      {"right bearing set to 70000", right(0, 70000), 400},
      {"right bearing increased by the largest integer", right(1, INT32_MAX), 400},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.What);
    TGlyphContainer* glyph = Draw("g", {100, 0, 300, 500}, 400);
    const auto before = Decomposed(glyph);
    TTransformProgram program;
    program.Add(std::move(c.Step));
    TTransformRunOptions options;
    options.Range = {glyph->GlyphIndex()};
    const TTransformRunResult result = RunTransformProgram(doc, program, options);
    for (TFontMaster* master : {regular, bold}) EXPECT_EQ(Layer(glyph, master)->Metrics().IntValueAW(), c.Advance);
    // The points are the same in both outcomes: a refused glyph was put back, and an accepted one
    // keeps its left side, so only the advance changes.
    EXPECT_EQ(Decomposed(glyph), before);
    if (c.Advance == 400) {
      EXPECT_EQ(result.SkippedGlyphs, (std::vector<int32_t>{glyph->GlyphIndex()}));
      ASSERT_EQ(result.Lines.size(), 1);
      EXPECT_TRUE(result.Lines[0].contains(QStringLiteral("advance width beyond 0..65535: g")))
          << result.Lines[0].toStdString();
    } else {
      EXPECT_TRUE(result.SkippedGlyphs.empty());
    }
  }
}

TEST_F(TransformSteps, PointContourAndGlyphSteps) {
  // A composite alone in the range scales like its own contours.
  TGlyphContainer* base = Draw("base", {40, 0, 240, 500}, 300);
  TGlyphContainer* lone = Composite("lone", {{base, 10, 0}}, 300);
  TGlyphContainer* drawn = Draw("drawn", {50, 0, 250, 500}, 300);
  // The component's offset of 10 moves the base's 40..240 to 50..250, the same box and advance as
  // the drawn glyph. Each is scaled in a run of its own, so the composite has no base to follow.
  for (auto* g : {lone, drawn}) {
    TTransformFeatureOutlineScale scale;
    scale.Horizontal = 50;
    scale.Vertical = 200;
    Run(scale, {g});
  }
  EXPECT_EQ(Decomposed(lone), Decomposed(drawn));
  // Scaling the composite alone must not reach through to the shared base, which other glyphs may
  // use.
  ExpectPoint(Point(base, 2), 240, 500);

  // Per contour at 100 %: nothing moves.
  TGlyphContainer* still = Draw("still", {40, 0, 240, 500}, 300);
  const auto stillBefore = Decomposed(still);
  TTransformFeatureOutlineScale perContour;
  // Type 3 takes a reference point for each contour. At the default 100 % the way there and back
  // has to cancel out exactly, also while the bearings are kept.
  perContour.AroundType = 3;
  perContour.AroundCorner = int32_t(TCornerKind::ckMiddle);
  perContour.PreserveBearings = true;
  Run(perContour, {still});
  EXPECT_EQ(Decomposed(still), stillBefore);

  // Decompose: the component's outline in place of the component.
  const auto composed = Decomposed(lone);
  TTransformFeatureGlyphDecomposeComposites decompose;
  Run(decompose, {lone});
  // The picture stays the same while the component count drops to 0, so the contours now belong to
  // the glyph itself.
  EXPECT_EQ(Layer(lone)->Outline().Elements().ComponentCount(), 0);
  EXPECT_EQ(Decomposed(lone), composed);

  // Thin by 10 is bold by -10; bold keeps the bearings when asked.
  TGlyphContainer* thin = Draw("thin", {50, 0, 250, 500}, 360);
  TGlyphContainer* negative = Draw("negative", {50, 0, 250, 500}, 360);
  TTransformFeatureEffectsThin thinStep;
  Run(thinStep, {thin});
  TTransformFeatureEffectsBold boldStep;
  // Bold starts with 25 and 20, so both values are set to match the 10 and 10 thin starts with,
  // with the sign turned.
  boldStep.Horizontal = -10;
  boldStep.Vertical = -10;
  Run(boldStep, {negative});
  EXPECT_EQ(Decomposed(thin), Decomposed(negative));
  EXPECT_NE(Decomposed(thin), Decomposed(drawn));
  TGlyphContainer* kept = Draw("kept", {50, 0, 250, 500}, 310);
  TTransformFeatureEffectsBold keeping;
  // The bearings before are 50 and 310 - 250 = 60. The ink gets wider between them, so the advance
  // has to grow.
  keeping.PreserveBearings = true;
  Run(keeping, {kept});
  EXPECT_EQ(Layer(kept)->Metrics().IntValueLSB(), 50);
  EXPECT_EQ(Layer(kept)->Metrics().IntValueRSB(), 60);
  EXPECT_GT(Layer(kept)->Metrics().IntValueAW(), 310);

  // Decreasing by more than the width: width 0, the outline half the old width to the left.
  TGlyphContainer* narrow = Draw("narrow", {100, 0, 300, 50}, 400);
  TTransformFeatureMetricsWidth decrease;
  decrease.WidthType = 2;
  // 400 - 900 would be negative, so the width stops at 0. The 400 units really taken away are
  // shared by both sides, which moves the ink left by 200, from 100 to -100.
  decrease.Width = 900;
  Run(decrease, {narrow});
  EXPECT_EQ(Layer(narrow)->Metrics().IntValueAW(), 0);
  ExpectPoint(Point(narrow, 0), -100, 0);

  // Round, optimise and correct directions.
  TGlyphContainer* rough = Draw("rough", {10.4, 0.6, 99.5, 100.5}, 200);
  TTransformFeatureOutlineRound round;
  Run(round, {rough});
  ExpectPoint(Point(rough, 0), 10, 1);
  // 99.5 and 100.5 both become 100. Rounding halves up would give 100 and 101.
  ExpectPoint(Point(rough, 2), 100, 100);  // halves to even
  TGlyphContainer* extra = Draw("extra", {0, 0, 100, 100}, 200);
  // A point half way up the straight left edge adds nothing to the shape, so optimising has to
  // remove it and leave the four corners.
  Layer(extra)->Outline().Elements().Items(0)->AsPath()->Contour().InsertNewPointDouble(1, 0, 50, true);
  Layer(extra)->Outline().Changed();
  TTransformFeatureOutlineOptimize optimize;
  Run(optimize, {extra});
  EXPECT_EQ(Layer(extra)->Outline().Elements().OutlineContours()[0].Count(), 4);
  TGlyphContainer* backwards = Draw("backwards", {0, 0, 100, 100}, 200);
  TTransformFeatureOutlineFixContourDirection fix;
  doc.BeginUpdate();
  Layer(backwards)->Outline().Elements().ChangeContourDirections();
  doc.EndUpdate();
  // Makes sure that the contour really was turned round; otherwise the check after the step would
  // pass without the step doing anything.
  ASSERT_GT(Area(Layer(backwards)->Outline().Elements().OutlineContours()[0]), 0);
  Run(fix, {backwards});
  // A lone outer contour runs clockwise in a quadratic outline.
  EXPECT_LT(Area(Layer(backwards)->Outline().Elements().OutlineContours()[0]), 0);
}

TEST_F(TransformSteps, RoundCornersAbsorbsTheDefaultMastersPoints) {
  // A short, nearly straight segment beside a corner on both masters.
  TGlyphContainer* g = Draw("g", {0, 0, 400, 400}, 500);
  for (TFontMaster* m : {regular, bold}) {
    TContour& contour = Layer(g, m)->Outline().Elements().Items(0)->AsPath()->Contour();
    // The new point lies 10 units from the corner at (0, 400) and half a unit above the edge. With
    // a radius of 40 the edge beside that corner is too short to round unless the point is taken
    // away.
    contour.InsertNewPointDouble(2, 10, 400.5, true);
    Layer(g, m)->Outline().Changed();
  }
  TTransformFeatureOutlineRoundCorners corners;
  corners.Absorb = true;
  corners.Radius = 40;
  Run(corners, {g});
  const int count = Layer(g)->Outline().Elements().OutlineContours()[0].Count();
  // The points to absorb must be the same ones on both masters, or the counts would differ.
  EXPECT_EQ(Layer(g, bold)->Outline().Elements().OutlineContours()[0].Count(), count);
  // Looks for the exact place of the inserted point on both masters. It must be gone and not
  // merely have been joined by new points.
  for (TFontMaster* m : {regular, bold})
    for (auto [x, y] : Decomposed(g, m)) EXPECT_FALSE(x == 10 && y == 400.5);
}

// The progress hook names the step, the glyph's place in the step's order
// and the range's size, once per glyph of the steps run glyph by glyph.
TEST_F(TransformSteps, ProgressNamesTheStepAndTheGlyph) {
  TGlyphContainer* a = Draw("a", {0, 0, 100, 100}, 200);
  TGlyphContainer* b = Draw("b", {0, 0, 100, 100}, 200);
  TTransformProgram program;
  // The comment step works on no glyph, so it makes no call, but it still takes up step number 0.
  // The next two steps are therefore reported as 1 and 2.
  program.Add(std::make_unique<TTransformFeatureOtherComments>());
  program.Add(std::make_unique<TTransformFeatureOutlineMove>());
  program.Add(std::make_unique<TTransformFeatureOutlineRound>());
  TTransformRunOptions options;
  options.Range = {a->GlyphIndex(), b->GlyphIndex()};
  std::vector<std::array<int, 3>> calls;
  // Records the arguments in the order they arrive. Positions count from 0, so with two glyphs a
  // caller sees 0 and 1 beside a count of 2 and has to add one to show a running number.
  options.Progress = [&](int aStep, int aPosition, int aCount) { calls.push_back({aStep, aPosition, aCount}); };
  RunTransformProgram(doc, program, options);
  EXPECT_EQ(calls, (std::vector<std::array<int, 3>>{{1, 0, 2}, {1, 1, 2}, {2, 0, 2}, {2, 1, 2}}));
}
