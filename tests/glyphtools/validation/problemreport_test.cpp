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
}
