#include <gtest/gtest.h>

#include <QStringList>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.tuples.h"
#include "glyphtools/validation/problemreportunit.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/layertesthelpers.h"
#include "outline/outlinebase.h"

using namespace qm;
using namespace qmtest;

namespace {

// The report as the text file shows it: one line per node below the root,
// two blanks per level.
void DumpInto(const TRecurReportList& aNode, int aDepth, QStringList& aLines) {
  for (const auto& child : aNode.TheList) {
    aLines << QString(aDepth * 2, QLatin1Char(' ')) + child->DisplayString();
    DumpInto(*child, aDepth + 1, aLines);
  }
}

QString Dump(const TRecurReportList& aRoot) {
  QStringList lines;
  DumpInto(aRoot, 0, lines);
  return lines.join(QLatin1Char('\n'));
}

// A font whose glyph 12 is "a": masters "Regular" (the default, at 0) and
// "Bold" (at 1) when aMasters is 2.
struct TReportFont : TLayerFont {
  explicit TReportFont(int aMasters) : TLayerFont(1000, aMasters) {
    if (aMasters > 1) Master(1)->SetName(QStringLiteral("Bold"));
    for (int i = 0; i < 12; ++i) AddGlyph(QStringLiteral("g%1").arg(i));
    A = AddGlyph(QStringLiteral("a"));
  }
  TGlyphContainer* A = nullptr;
};

// A contour whose on-curve node 3 lies in line with its handles on both
// masters, horizontally on Regular and vertically, the arm after it three
// times longer, on Bold: halfway between them the node bends by
// atan(3) - 45 = 26.6 degrees. Both run clockwise, and their curves have no
// extremes between their on-curve points.
void AddKinkContour(TOutlineElements& aRegular, TOutlineElements& aBold) {
  AddQuadratic(aRegular, {{0, -500}, {-200, -100}, {-100, 0, false}, {0, 0}, {100, 0, false}, {200, -100}});
  AddQuadratic(aBold, {{400, 100}, {100, -200}, {0, -100, false}, {0, 0}, {0, 300, false}, {100, 400}});
}

// A builder with its options as made, for the document.
struct TBuilder : TProblemReportBuilder {
  explicit TBuilder(TFontContainer& aFont) { FontContainer = &aFont; }
};

}  // namespace

TEST(ProblemReport, TwoMastersReportInterpolationThenEachLayer) {
  TReportFont f(2);
  TUpdate u(f.Font);
  TOutlineElements& regular = f.Layer(f.A, 0)->Outline().Elements();
  TOutlineElements& bold = f.Layer(f.A, 1)->Outline().Elements();
  AddKinkContour(regular, bold);
  for (TOutlineElements* e : {&regular, &bold}) {
    for (int copy = 0; copy < 3; ++copy) AddRect(*e, 400, 400, 500, 500);
  }
  // Counter-clockwise on Regular only.
  AddQuadratic(regular, {{700, 700}, {800, 700}, {800, 800}, {700, 800}});
  AddRect(bold, 700, 700, 800, 800);

  TRecurReportList root;
  TBuilder b(f.Font);
  b.AddGlyphReport(f.A, &root);
  EXPECT_EQ(Dump(root), QStringLiteral("Simple glyph index: 12 - Name: a\n"
                                       "  Interpolation\n"
                                       "    Compatibility issues\n"
                                       "      Bold\n"
                                       "        Different contour direction\n"
                                       "    Kinks (1)\n"
                                       "      Regular <-> Bold (1)\n"
                                       "        Contour index 0; point index 3\n"
                                       "  Regular\n"
                                       "    Contours with incorrect direction (1)\n"
                                       "      Element index 4\n"
                                       "    Duplicate contours (2)\n"
                                       "      Element index 2\n"
                                       "      Element index 3\n"
                                       "  Bold\n"
                                       "    Duplicate contours (2)\n"
                                       "      Element index 2\n"
                                       "      Element index 3"));

  // Lines inherit the layers of their parents: a layer's groups carry its
  // master, the kink lines both masters of the pair.
  const TBaseLayer* regularMaster = f.Master(0);
  const TBaseLayer* boldMaster = f.Master(1);
  const TRecurReportList* kinkLine = root.Get(0)->Get(0)->Get(1)->Get(0)->Get(0);
  EXPECT_EQ(kinkLine->HasValidData, TValidationDetailType::dtPoint);
  EXPECT_EQ(kinkLine->ElementIndex, 0);
  EXPECT_EQ(kinkLine->PointIndex, 3);
  EXPECT_EQ(kinkLine->InterpolationLayer1, regularMaster);
  EXPECT_EQ(kinkLine->InterpolationLayer2, boldMaster);
  const TRecurReportList* boldNode = root.Get(0)->Get(2);
  EXPECT_EQ(boldNode->InterpolationLayer1, boldMaster);
  EXPECT_EQ(boldNode->Get(0)->Get(1)->InterpolationLayer1, boldMaster);
  EXPECT_EQ(boldNode->Get(0)->Get(1)->InterpolationLayer2, nullptr);
  EXPECT_EQ(boldNode->Get(0)->Get(1)->ElementIndex, 3);
  EXPECT_EQ(root.Get(0)->Get(1)->Get(0)->Get(0)->InterpolationLayer1, regularMaster);

  // The compatibility and kink nodes do not depend on the fixing switches.
  TBuilder off(f.Font);
  off.TestIncompatibleLayers = false;
  off.TestInterpolationKinks = false;
  TRecurReportList again;
  off.AddGlyphReport(f.A, &again);
  EXPECT_EQ(Dump(again), Dump(root));

  // Called on its own with a fresh builder, the interpolation report has
  // no glyph header: its nodes stand in the list passed.
  TBuilder alone(f.Font);
  TRecurReportList interpolation;
  alone.AddGlyphInterpolationReport(f.A, &interpolation);
  EXPECT_EQ(Dump(interpolation), QStringLiteral("Compatibility issues\n"
                                                "  Bold\n"
                                                "    Different contour direction\n"
                                                "Kinks (1)\n"
                                                "  Regular <-> Bold (1)\n"
                                                "    Contour index 0; point index 3"));
}

TEST(ProblemReport, FixKinksMovesTheNodeOfTheMasterAwayFromTheDefault) {
  TReportFont f(2);
  TUpdate u(f.Font);
  TBuilder b(f.Font);
  EXPECT_FALSE(b.FixKinks(nullptr));
  TGlyphContainer* single = f.AddGlyph(QStringLiteral("single"));
  AddRect(f.Layer(single, 0)->Outline().Elements(), 0, 0, 100, 100);
  EXPECT_FALSE(b.FixKinks(single));

  TOutlineElements& regularElements = f.Layer(f.A, 0)->Outline().Elements();
  TOutlineElements& boldElements = f.Layer(f.A, 1)->Outline().Elements();
  AddKinkContour(regularElements, boldElements);
  ASSERT_TRUE(b.FixKinks(f.A));
  // Regular's arms are equal (ratio 1): Bold's node goes 0.7 of the way to
  // the middle (0, 100) of its handles (0, -100) and (0, 300).
  const TContour& regular = f.Layer(f.A, 0)->Outline().Elements().OutlineContours().Items(0);
  const TContour& bold = f.Layer(f.A, 1)->Outline().Elements().OutlineContours().Items(0);
  EXPECT_DOUBLE_EQ(regular.Items(3)->Coordinate.Y, 0);
  EXPECT_NEAR(bold.Items(3)->Coordinate.X, 0, 1e-9);
  EXPECT_NEAR(bold.Items(3)->Coordinate.Y, 70, 1e-9);
  EXPECT_TRUE(bold.Items(3)->Flags.Contains(TTrueTypePointFlag::ttpIsSmooth));
  // The largest bend between the masters fell from 26.6 degrees (at 0.25
  // and 0.5) to 8.0 (at 0.25: arms at 29.5 and 37.5 degrees): less, but
  // still a kink.
  TRecurReportList root;
  b.AddGlyphReport(f.A, &root);
  EXPECT_EQ(Dump(root), QStringLiteral("Simple glyph index: 12 - Name: a\n"
                                       "  Interpolation\n"
                                       "    Kinks (1)\n"
                                       "      Regular <-> Bold (1)\n"
                                       "        Contour index 0; point index 3"));
}

TEST(ProblemReport, AKinkTheFixBarelyLowersKeepsItsCoordinates) {
  // Node 3 runs right on Regular (arms 20 and 360) and turns back, nearly
  // straight, on Bold (arms 200 and 40): between the masters it folds by
  // 179.70 degrees. Moving Bold's node to Regular's ratio folds it by 179.40,
  // 0.3 degrees less, too little to keep the move.
  TReportFont f(2);
  TUpdate u(f.Font);
  TOutlineElements& regularElements = f.Layer(f.A, 0)->Outline().Elements();
  TOutlineElements& boldElements = f.Layer(f.A, 1)->Outline().Elements();
  AddQuadratic(regularElements, {{-200, -300}, {-200, -100}, {-20, 0, false}, {0, 0}, {360, 0, false}, {400, -300}});
  AddQuadratic(boldElements, {{300, -300}, {300, -100}, {200, 1, false}, {0, 0}, {-40, 0, false}, {-100, -300}});
  const TContour& bold = boldElements.OutlineContours().Items(0);
  ASSERT_TRUE(DetectInterpolationKink(regularElements.OutlineContours().Items(0), bold, 3));
  TBuilder b(f.Font);
  EXPECT_FALSE(b.FixKinks(f.A));
  EXPECT_DOUBLE_EQ(bold.Items(3)->Coordinate.X, 0);
  EXPECT_DOUBLE_EQ(bold.Items(3)->Coordinate.Y, 0);
  EXPECT_TRUE(bold.Items(3)->Flags.Contains(TTrueTypePointFlag::ttpIsSmooth)) << "the smooth flag stays";
}

TEST(ProblemReport, GlyphsWithoutProblemsLeaveNoTrace) {
  for (int masters : {1, 2}) {
    TReportFont f(masters);
    TUpdate u(f.Font);
    for (int m = 0; m < masters; ++m) AddRect(f.Layer(f.A, m)->Outline().Elements(), 0, 0, 100, 100);
    TRecurReportList root;
    TBuilder b(f.Font);
    b.AddGlyphReport(f.A, &root);
    EXPECT_EQ(root.Count(), 0) << masters << " masters:\n" << Dump(root).toStdString();
  }
}

TEST(ProblemReport, OneMasterPutsHelperGroupsUnderTheGlyphHeader) {
  TReportFont f(1);
  TUpdate u(f.Font);
  TOutlineElements& main = f.Layer(f.A)->Outline().Elements();
  AddRect(main, 0, 0, 100, 100);
  AddRect(main, 0, 0, 100, 100);
  TGlyphLayerDesignHelper* helper = f.A->Layers().AddHelper(f.Master(0), QStringLiteral("Sketch"));
  AddQuadratic(helper->Outline().Elements(), {{0, 0}, {100, 0}, {100, 100}, {0, 100}});
  TRecurReportList root;
  TBuilder b(f.Font);
  b.AddGlyphReport(f.A, &root);
  EXPECT_EQ(Dump(root), QStringLiteral("Simple glyph index: 12 - Name: a\n"
                                       "  Duplicate contours (1)\n"
                                       "    Element index 1\n"
                                       "  Contours with incorrect direction (1)\n"
                                       "    Element index 0"));
  // The lines name their element; without layer nodes they carry no layer.
  const TRecurReportList* line = root.Get(0)->Get(1)->Get(0);
  EXPECT_EQ(line->HasValidData, TValidationDetailType::dtElement);
  EXPECT_EQ(line->ElementIndex, 0);
  EXPECT_EQ(line->GlyphIndex, -1);
  EXPECT_EQ(line->InterpolationLayer1, nullptr);
  EXPECT_EQ(root.Get(0)->GlyphIndex, 12);
  EXPECT_EQ(root.Get(0)->Get(1)->GlyphIndex, 12);

  // A layer's own report, from a fresh builder, stands under a header too.
  TRecurReportList own;
  TBuilder fresh(f.Font);
  fresh.AddLayerReport(helper, &own);
  EXPECT_EQ(Dump(own), QStringLiteral("Simple glyph index: 12 - Name: a\n"
                                      "  Contours with incorrect direction (1)\n"
                                      "    Element index 0"));
}

TEST(ProblemReport, OverlappingComponentsListWhereTheyCross) {
  TReportFont f(1);
  TUpdate u(f.Font);
  TGlyphContainer* left = f.AddGlyph(QStringLiteral("left"));
  AddRect(f.Layer(left)->Outline().Elements(), -100, 0, 5, 600);
  TGlyphContainer* bar = f.AddGlyph(QStringLiteral("bar"));
  AddRect(f.Layer(bar)->Outline().Elements(), 0, 300, 100, 400);
  TOutlineElements& a = f.Layer(f.A)->Outline().Elements();
  AddComponent(a, left);
  AddComponent(a, bar);
  TRecurReportList root;
  TBuilder b(f.Font);
  b.AddGlyphReport(f.A, &root);
  // The right side of "left" (x 5) crosses the bottom and top of "bar".
  EXPECT_EQ(Dump(root), QStringLiteral("Composite glyph index: 12 - Name: a\n"
                                       "  Overlapping components (2)\n"
                                       "    ( 5.0, 300.0)\n"
                                       "    ( 5.0, 400.0)"));
  const TRecurReportList* line = root.Get(0)->Get(0)->Get(0);
  EXPECT_EQ(line->HasValidData, TValidationDetailType::dtCoordinate);
  EXPECT_DOUBLE_EQ(line->Coordinate.X, 5);
  EXPECT_DOUBLE_EQ(line->Coordinate.Y, 300);
  EXPECT_EQ(line->ImageIndex(), 50);
  EXPECT_EQ(root.Get(0)->Get(0)->ImageIndex(), 118);

  TBuilder quiet(f.Font);
  quiet.TestIntersectingComponents = false;
  TRecurReportList none;
  quiet.AddGlyphReport(f.A, &none);
  EXPECT_EQ(none.Count(), 0);
}

TEST(ProblemReport, ComponentTransformationsCountOnlyWhenAsked) {
  TReportFont f(2);
  TUpdate u(f.Font);
  TGlyphContainer* base = f.AddGlyph(QStringLiteral("base"));
  for (int m : {0, 1}) AddRect(f.Layer(base, m)->Outline().Elements(), 0, 0, 100, 100);
  AddComponent(f.Layer(f.A, 0)->Outline().Elements(), base);
  AddComponent(f.Layer(f.A, 1)->Outline().Elements(), base)->Component().xScale = 0.5;
  TGlyphLayerMaster* bold = f.Layer(f.A, 1);
  for (bool unbalanced : {false, true}) {
    TBuilder b(f.Font);
    b.FixValidations = true;
    b.TestScaledComponents = false;  // the scaled member would be a group of its own
    b.TestUnbalancedComponents = unbalanced;
    TRecurReportList root;
    b.AddGlyphReport(f.A, &root);
    EXPECT_EQ(Dump(root), unbalanced ? QStringLiteral("Composite glyph index: 12 - Name: a\n"
                                                      "  Interpolation\n"
                                                      "    Compatibility issues\n"
                                                      "      Bold\n"
                                                      "        Different component transformations")
                                     : QString());
    EXPECT_EQ(b.HasFixableIssuesOnLayer(bold), unbalanced);
    // Making the layer compatible counts as a change.
    EXPECT_EQ(b.FixLayer(bold), unbalanced);
  }
}

namespace {

TGlyphLayerSmart* AddSmartLayer(TGlyphContainer* aGlyph, TFontMaster* aMaster, const QString& aName) {
  auto smart = std::make_unique<TGlyphLayerSmart>(&aGlyph->Layers());
  smart->SetMaster(aMaster);
  smart->SetName(aName);
  return static_cast<TGlyphLayerSmart*>(aGlyph->Layers().Add(std::move(smart)));
}

void AddBoxShapes(TOutlineElements& aElements, bool aFourPointTriangle) {
  AddRect(aElements, 0, 0, 100, 100);
  if (aFourPointTriangle)
    AddQuadratic(aElements, {{200, 0}, {250, 100}, {300, 0}, {250, -50}});
  else
    AddQuadratic(aElements, {{200, 0}, {250, 100}, {300, 0}});
}

TVarCoordinates SmartCoordinates(int aCount) {
  TVarCoordinates c;
  for (int i = 0; i < aCount; ++i) c.Add(0.5f);
  return c;
}

}  // namespace

TEST(ProblemReport, SmartLayersReportTheirFirstDifference) {
  TReportFont f(1);
  TUpdate u(f.Font);
  TGlyphContainer* box = f.A;
  box->SetName(QStringLiteral("box"));
  box->EditSmartAxes().Add(std::make_unique<TSmartAxis>())->Name = QStringLiteral("width");
  AddBoxShapes(f.Layer(box)->Outline().Elements(), false);
  // One contour fewer: only the contour count is told, not the points.
  AddRect(AddSmartLayer(box, f.Master(0), QStringLiteral("Wide"))->Outline().Elements(), 0, 0, 300, 100);
  AddBoxShapes(AddSmartLayer(box, f.Master(0), QStringLiteral("Tall"))->Outline().Elements(), true);
  AddBoxShapes(AddSmartLayer(box, f.Master(0), QStringLiteral("Same"))->Outline().Elements(), false);
  TRecurReportList root;
  TBuilder b(f.Font);
  b.AddGlyphReport(box, &root);
  EXPECT_EQ(Dump(root), QStringLiteral("Smart component issues\n"
                                       "  Wide: Contour count mismatch: default has 2, smart layer has 1\n"
                                       "  Tall: Point count mismatch in contour 2: default has 3, smart layer has 4"));
  EXPECT_EQ(root.Get(0)->GlyphIndex, 12);

  TGlyphContainer* bare = f.AddGlyph(QStringLiteral("bare"));
  bare->EditSmartAxes().Add(std::make_unique<TSmartAxis>());
  bare->EditSmartAxes().Add(std::make_unique<TSmartAxis>());
  AddRect(f.Layer(bare)->Outline().Elements(), 0, 0, 100, 100);
  TRecurReportList bareRoot;
  b.AddGlyphReport(bare, &bareRoot);
  EXPECT_EQ(Dump(bareRoot), QStringLiteral("Smart component issues\n"
                                           "  Has 2 smart axes but no smart layers"));

  // Members with smart coordinates: of a glyph that is no smart component,
  // and more coordinates than the smart component has axes.
  TGlyphContainer* plain = f.AddGlyph(QStringLiteral("plain"));
  AddRect(f.Layer(plain)->Outline().Elements(), 0, 0, 100, 100);
  TGlyphContainer* user = f.AddGlyph(QStringLiteral("user"));
  TOutlineElements& members = f.Layer(user)->Outline().Elements();
  AddComponent(members, plain, 2000, 0)->Component().SetSmartCoordinates(SmartCoordinates(1));
  AddComponent(members, box, 4000, 0)->Component().SetSmartCoordinates(SmartCoordinates(2));
  AddComponent(members, box, 6000, 0)->Component().SetSmartCoordinates(SmartCoordinates(1));
  TRecurReportList userRoot;
  b.AddGlyphReport(user, &userRoot);
  EXPECT_EQ(Dump(userRoot),
            QStringLiteral("Component \"plain\" has smart coordinates but referenced glyph is not a smart component\n"
                           "Component \"box\" has 2 smart coordinates but referenced glyph has 1 smart axes"));
}

TEST(ProblemReport, FixLayerRunsOnlyWhenFixingIsOn) {
  TReportFont f(1);
  TUpdate u(f.Font);
  TGlyphLayerMaster* layer = f.Layer(f.A);
  TOutlineElements& e = layer->Outline().Elements();
  AddRect(e, 0, 0, 100, 100);
  AddRect(e, 0, 0, 100, 100);
  AddQuadratic(e, {{200, 0}, {300, 0}, {300, 100}, {200, 100}});
  TBuilder b(f.Font);
  ASSERT_TRUE(b.HasFixableIssuesOnLayer(layer));
  EXPECT_FALSE(b.FixLayer(layer));
  EXPECT_EQ(e.Count(), 3);

  b.FixValidations = true;
  EXPECT_TRUE(b.FixLayer(layer));
  // The copy is gone and the square at x 200 turned clockwise.
  ASSERT_EQ(e.Count(), 2);
  EXPECT_FALSE(b.HasFixableIssuesOnLayer(layer));
  TRecurReportList root;
  b.AddGlyphReport(f.A, &root);
  EXPECT_EQ(root.Count(), 0) << Dump(root).toStdString();
  // Nothing left to do: no fix changes the layer.
  EXPECT_FALSE(b.FixLayer(layer));
  // Scaled components are reported but never make a layer fixable.
  TGlyphContainer* base = f.AddGlyph(QStringLiteral("base"));
  AddRect(f.Layer(base)->Outline().Elements(), 0, 0, 100, 100);
  TGlyphContainer* scaled = f.AddGlyph(QStringLiteral("scaled"));
  AddComponent(f.Layer(scaled)->Outline().Elements(), base)->Component().xScale = 2;
  EXPECT_FALSE(b.HasFixableIssuesOnLayer(f.Layer(scaled)));
  TRecurReportList scaledRoot;
  b.AddGlyphReport(scaled, &scaledRoot);
  EXPECT_EQ(Dump(scaledRoot), QStringLiteral("Composite glyph index: 14 - Name: scaled\n"
                                             "  Scaled components (1)\n"
                                             "    Component index 0"));
  EXPECT_FALSE(b.FixLayer(nullptr));
  EXPECT_FALSE(b.HasFixableIssuesOnLayer(nullptr));
}
