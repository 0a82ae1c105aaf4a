// Stroke expansion across the masters of a glyph keeps the expanded
// outlines compatible.
#include <gtest/gtest.h>

#include "outline/glyphlayers.strokes.h"
#include "outline/layertesthelpers.h"
#include "overlap/strokeexpand.types.h"

namespace {

using namespace qm;

void AddStrokedCurve(TGlyphLayerNew& aLayer, double aBend, double aWidth) {
  TOutlinePath* path = qmtest::AddCubic(aLayer.Outline().Elements(),
                                        {{0, 0}, {100, aBend, false}, {300, -aBend, false}, {400, 0}}, false);
  TStrokeAttrs stroke;
  stroke.Width = aWidth;
  path->SetStrokeAttrs(stroke);
}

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
  AddStrokedCurve(*light, 40, 10);
  AddStrokedCurve(*bold, 300, 120);
  TGlyphLayerList layers;
  layers.push_back(light);
  layers.push_back(bold);
  ExpandStrokesCompatible(&layers, nullptr);
  ASSERT_FALSE(light->Outline().Elements().IsEmpty());
  for (TOutlineElement* e : light->Outline().Elements()) EXPECT_FALSE(e->IsStroked());
  EXPECT_EQ(PointCounts(*light), PointCounts(*bold));
}

TEST(LayerStrokes, OneLayerOrNoneExpandsOnItsOwn) {
  qmtest::TLayerFont doc;
  TGlyphContainer* glyph = doc.AddGlyph(QStringLiteral("s"));
  TGlyphLayerMaster* layer = doc.Layer(glyph);
  AddStrokedCurve(*layer, 40, 10);
  ExpandStrokesCompatible(nullptr, nullptr);
  TGlyphLayerList none;
  ExpandStrokesCompatible(&none, nullptr);
  EXPECT_TRUE(layer->Outline().Elements().Items(0)->IsStroked());
  TGlyphLayerList one;
  one.push_back(layer);
  ExpandStrokesCompatible(&one, nullptr);
  EXPECT_FALSE(layer->Outline().Elements().Items(0)->IsStroked());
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
  ASSERT_NE(path->GetExpandedContours(), nullptr);
  EXPECT_EQ(path->GetExpandedContours()->Count(), 1);  // an open stroke: one outline with caps
  path->ToggleOpenContour();
  EXPECT_FALSE(path->HasCachedExpansion());
  EXPECT_EQ(path->GetExpandedContours()->Count(), 2);  // a closed ring: outside and inside
  path->RoundCoordinatesEx(0);
  EXPECT_FALSE(path->HasCachedExpansion());
  path->GetExpandedContours();
  layer->Outline().Elements().ForceFirstOnCurve();
  EXPECT_FALSE(path->HasCachedExpansion());
}

}  // namespace
