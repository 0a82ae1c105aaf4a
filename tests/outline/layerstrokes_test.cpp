// Stroke expansion across the masters of a glyph keeps the expanded
// outlines compatible.
#include <gtest/gtest.h>

#include <QImage>

#include <atomic>
#include <thread>
#include <vector>

#include "foundation/classes.streams.h"
#include "outline/bitmappool.h"
#include "outline/drawitdirect.h"
#include "outline/glyphlayers.strokes.h"
#include "outline/layertesthelpers.h"
#include "outline/strokeexpand.schedule.h"
#include "outline/strokeattrs.h"

namespace {

using namespace qm;

// The curve is one open S-shaped segment along y = 0. Its two off-curve points sit at +aBend and
// -aBend, so a larger bend gives a stronger curve with the same end points.
void AddStrokedCurve(TGlyphLayerNew& aLayer, double aBend, double aWidth) {
  TOutlinePath* path = qmtest::AddCubic(aLayer.Outline().Elements(),
                                        {{0, 0}, {100, aBend, false}, {300, -aBend, false}, {400, 0}}, false);
  TStrokeAttrs stroke;
  stroke.Width = aWidth;
  path->SetStrokeAttrs(stroke);
}

// Gives one count per element, in list order. Each element has to be a path, because the result of
// AsPath() is used without a check.
std::vector<int> PointCounts(TGlyphLayerNew& aLayer) {
  std::vector<int> counts;
  for (TOutlineElement* e : aLayer.Outline().Elements()) counts.push_back(e->AsPath()->Contour().Count());
  return counts;
}

TEST(LayerStrokes, MastersExpandWithOneSchedule) {
  qmtest::TLayerFont doc(1000, 2);
  TGlyphContainer* glyph = doc.AddGlyph(QStringLiteral("s"));
  TGlyphLayerMaster* light = doc.Layer(glyph, 0);
  TGlyphLayerMaster* bold = doc.Layer(glyph, 1);
  // The masters are far apart, with bends of 40 and 300 and widths of 10 and 120, so equal point
  // counts below do not simply come from equal input.
  AddStrokedCurve(*light, 40, 10);
  AddStrokedCurve(*bold, 300, 120);
  TGlyphLayerList layers;
  layers.push_back(light);
  layers.push_back(bold);
  ExpandStrokesCompatible(&layers, nullptr);
  // Two empty outlines would also have equal counts, so the comparison below means something only
  // once there are elements.
  ASSERT_FALSE(light->Outline().Elements().IsEmpty());
  for (TOutlineElement* e : light->Outline().Elements()) EXPECT_FALSE(e->IsStroked());
  EXPECT_EQ(PointCounts(*light), PointCounts(*bold));
}

TEST(LayerStrokes, OneLayerOrNoneExpandsOnItsOwn) {
  qmtest::TLayerFont doc;
  TGlyphContainer* glyph = doc.AddGlyph(QStringLiteral("s"));
  TGlyphLayerMaster* layer = doc.Layer(glyph);
  AddStrokedCurve(*layer, 40, 10);
  // A null list and an empty one are both accepted. The layer is in neither, so it has to be
  // stroked still after the two calls.
  ExpandStrokesCompatible(nullptr, nullptr);
  TGlyphLayerList none;
  ExpandStrokesCompatible(&none, nullptr);
  EXPECT_TRUE(layer->Outline().Elements().Items(0)->IsStroked());
  TGlyphLayerList one;
  one.push_back(layer);
  ExpandStrokesCompatible(&one, nullptr);
  EXPECT_FALSE(layer->Outline().Elements().Items(0)->IsStroked());
  // The source path is open, but its expansion is an area to fill and so comes back closed.
  EXPECT_TRUE(layer->Outline().Elements().Items(0)->AsPath()->Contour().Closed());
}

}  // namespace

namespace {

TEST(LayerStrokes, EditsOfAPathDropItsCachedExpansion) {
  qmtest::TLayerFont doc;
  TGlyphContainer* glyph = doc.AddGlyph(QStringLiteral("o"));
  TGlyphLayerMaster* layer = doc.Layer(glyph);
  TOutlinePath* path =
      qmtest::AddQuadratic(layer->Outline().Elements(), {{0, 0}, {0, 100}, {100, 100}, {100, 0}}, false);
  TStrokeAttrs stroke;
  stroke.Width = 10;
  path->SetStrokeAttrs(stroke);
  // This call fills the cache. Without it the first check for a dropped expansion would pass with
  // nothing to drop.
  ASSERT_NE(path->GetExpandedContours(), nullptr);
  EXPECT_EQ(path->GetExpandedContours()->Count(), 1);  // an open stroke: one outline with caps
  path->ToggleOpenContour();
  EXPECT_FALSE(path->HasCachedExpansion());
  EXPECT_EQ(path->GetExpandedContours()->Count(), 2);  // a closed ring: outside and inside
  // The coordinates are whole numbers already, yet the cached expansion has to go all the same.
  // The count just above filled the cache again.
  path->RoundCoordinatesEx(0);
  EXPECT_FALSE(path->HasCachedExpansion());
  // Called only to refill the cache, so that the last check shows the effect of
  // ForceFirstOnCurve() and not of the rounding before it.
  path->GetExpandedContours();
  layer->Outline().Elements().ForceFirstOnCurve();
  EXPECT_FALSE(path->HasCachedExpansion());
}

}  // namespace

namespace {

// EXPECT_NE records a failure but carries on, and gtest's fatal ASSERT forms cannot be used in a
// function that returns a value. Hence the separate early return, which gives a zero box for a
// null or empty expansion.
TDoubleRect ExpansionBox(const TOutlinePath& aPath) {
  const TOutlineContours* expanded = aPath.GetExpandedContours();
  EXPECT_NE(expanded, nullptr);
  if (!expanded || expanded->IsEmpty()) return TDoubleRect{};
  // The union starts from the first contour's box, since starting from a zero box would always
  // pull the origin in.
  TDoubleRect box = (*expanded)[0].CalculateVisualBoundingBox();
  for (int i = 1; i < expanded->Count(); ++i) {
    const TDoubleRect b = (*expanded)[i].CalculateVisualBoundingBox();
    box = TDoubleRect{std::min(box.Left, b.Left), std::min(box.Top, b.Top), std::max(box.Right, b.Right),
                      std::max(box.Bottom, b.Bottom)};
  }
  return box;
}

// The expansion follows what the path is, whoever changed it and however:
// an edit that tells nobody, and the undo that brings the old path back as
// new objects.
TEST(LayerStrokes, TheExpansionFollowsAnEditAndItsUndo) {
  qmtest::TLayerFont doc;
  TGlyphLayerMaster* layer = doc.Layer(doc.AddGlyph(QStringLiteral("l")));
  TOutlinePath* path = qmtest::AddQuadratic(layer->Outline().Elements(), {{0, 0}, {0, 100}, {100, 100}}, false);
  TStrokeAttrs stroke;
  stroke.Width = 20;
  path->SetStrokeAttrs(stroke);
  // Kept to compare addresses later: the same pointer shows that an expansion was found again,
  // where equal boxes would only show an equal shape.
  const TOutlineContours* before = path->GetExpandedContours();
  const TDoubleRect box = ExpansionBox(*path);
  // Half the width of 20 lies on each side of the line: x = 0 reaches -10 and y = 100 reaches 110.
  // The ends at y = 0 and x = 100 add nothing beyond themselves.
  EXPECT_TRUE(qmtest::SameRect(box, TDoubleRect{-10, 0, 100, 110}, 1e-3)) << qmtest::RectText(box);

  TMemoryStream undo;
  layer->SaveOutlineToStream(undo);
  path->Contour()[2]->Coordinate.X = 300;
  EXPECT_TRUE(qmtest::SameRect(ExpansionBox(*path), TDoubleRect{-10, 0, 300, 110}, 1e-3))
      << qmtest::RectText(ExpansionBox(*path));
  path->Contour().SetClosed(true);
  EXPECT_EQ(path->GetExpandedContours()->Count(), 2);  // a ring: outside and inside
  path->Contour().SetClosed(false);
  EXPECT_EQ(path->GetExpandedContours()->Count(), 1);

  // Saving left the stream at its end, so it is rewound before loading. From here on the path is
  // taken from the list again and the old pointer is no longer used.
  undo.SetPosition(0);
  layer->LoadOutlineFromStream(undo, 24);
  TOutlinePath* restored = layer->Outline().Elements().Items(0)->AsPath();
  ASSERT_NE(restored, nullptr);
  EXPECT_TRUE(qmtest::SameRect(ExpansionBox(*restored), box, 1e-9)) << qmtest::RectText(ExpansionBox(*restored));
  // The same shape finds the expansion already made for it.
  EXPECT_EQ(restored->GetExpandedContours(), before);

  // Other stroke attributes, another expansion; the old ones again, the old one.
  TStrokeAttrs wide = stroke;
  wide.Width = 40;
  restored->SetStrokeAttrs(wide);
  EXPECT_TRUE(qmtest::SameRect(ExpansionBox(*restored), TDoubleRect{-20, 0, 100, 120}, 1e-3))
      << qmtest::RectText(ExpansionBox(*restored));
  restored->SetStrokeAttrs(stroke);
  EXPECT_EQ(restored->GetExpandedContours(), before);
}

// A copy made for drawing expands nothing again, and an expansion made
// under a stroke schedule stays the path's own.
TEST(LayerStrokes, CopiesShareTheExpansionButScheduledOnesStayApart) {
  qmtest::TLayerFont doc;
  TGlyphLayerMaster* layer = doc.Layer(doc.AddGlyph(QStringLiteral("s")));
  AddStrokedCurve(*layer, 40, 10);
  TOutlinePath* path = layer->Outline().Elements().Items(0)->AsPath();
  const TOutlineContours* plain = path->GetExpandedContours();
  TOutlineElements copy(nullptr);
  copy.Assign(layer->Outline().Elements());
  EXPECT_EQ(copy.Items(0)->AsPath()->GetExpandedContours(), plain);

  // Declared outside the block so that it outlives the scope that was given its address.
  TStrokeScheduleContext context;
  {
    TStrokeScheduleScope scope(&context);
    context.Mode = TStrokeScheduleMode::smForced;
    const TOutlineContours* scheduled = copy.Items(0)->AsPath()->GetExpandedContours();
    EXPECT_NE(scheduled, plain);
    // Asking twice under the same schedule gives the same expansion, and once the scope has ended
    // the plain one is found again.
    EXPECT_EQ(copy.Items(0)->AsPath()->GetExpandedContours(), scheduled);
  }
  EXPECT_EQ(copy.Items(0)->AsPath()->GetExpandedContours(), plain);
}

}  // namespace

namespace {

// Stroked paths drawn as their expansion from several threads at once: the
// shared expansions, the image pool and the renderer give every thread the
// pixels one thread gets.
TEST(LayerStrokes, ThreadsDrawingStrokesGetThePixelsOfOne) {
  // Everything but the image is built inside the call, so threads running it share only what the
  // library itself shares.
  auto draw = [](double aBend, QImage& aImage) {
    TOutlineElements source(nullptr);
    TOutlinePath* path = qmtest::AddCubic(source, {{10, 10}, {40, aBend, false}, {70, -aBend, false}, {100, 10}}, false);
    TStrokeAttrs stroke;
    stroke.Width = 12;
    stroke.CapStart = TCapKind::ckRound;
    path->SetStrokeAttrs(stroke);
    TOutlineElements flat(nullptr);
    source.Decompose(flat);
    TOutlineDrawOptions o;
    o.GlyphOutlineMode = TGlyphOutlineMode::gomWinding;
    o.FillOutline = true;
    o.FillColor = 0xFF000000u;
    // A new QImage has uninitialised pixels and a pooled one may hold an earlier drawing, so the
    // whole background is painted before images are compared.
    o.FillBackground = true;
    o.BackgroundColor = 0xFFFFFFFFu;
    TOutlinePositionScaleTransformData d;
    d.Origin = TPointF{5, 90};
    d.Scale = 1;
    TDrawCanvas canvas(aImage);
    DrawElementsOnCanvas(canvas, flat, o, d);
  };
  const double bends[] = {30, 60};
  std::vector<QImage> expected;
  for (double bend : bends) {
    QImage image(120, 120, kDrawImageFormat);
    draw(bend, image);
    expected.push_back(image);
  }
  std::atomic<int> differences{0};
  std::vector<std::thread> threads;
  // t is captured by value because the loop goes on changing it. The rest is captured by
  // reference, which holds because the threads are joined before those locals end.
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i) {
        // Thread 0 draws shapes 0, 1, 0 and so on while thread 1 draws 1, 0, 1, so equal and
        // different expansions are both asked for at the same time.
        const size_t which = size_t((t + i) % 2);
        TPooledBitmap bitmap(120, 120);
        draw(bends[which], *bitmap);
        if (*bitmap != expected[which]) ++differences;
      }
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(differences.load(), 0);
}

}  // namespace
