// Glyph records, their layers, components, anchors and kerning on small
// hand-written documents of both format versions.
#include <gtest/gtest.h>

#include <QFile>

#include <cmath>

#include "document/characterlist.h"
#include "document/colorglyphs.h"
#include "document/glyphcontainer.h"
#include "fontdata/otspec.features.h"
#include "geometry/outlinecontours.direction.h"
#include "geometry/outlinecontours.h"
#include "glyphstestsupport.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "layout/featureset.variations.h"
#include "layout/otlf.gpos.pair.h"
#include "layout/otlf.gsub.simple.h"
#include "layout/otlf.gsub.simplebase.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/otlf.gpos.anchors.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "outline/pathdecorations.h"
#include "support/fontdatasuite.h"
#include "support/testsupport.h"
#include "variations/variations.axes.h"
#include "variations/variations.locations.h"
#include "variations/variations.masters.h"

using namespace qm;
using qmtest::ErrorOf;
using qmtest::TGlyphsRead;

namespace {

// Tests build a document text with Document, parse it into the shared font with Load, and inspect
// the result through Glyph, Layer, Points and CodesOf. Each document has the masters m1 and m2, at
// indices 0 and 1, which layers name by layerId or associatedMasterId.
class GlyphsGlyphs : public qmtest::FontDataSuite {
 protected:
  // A version 2 document is marked by having no .formatVersion entry, so the line is written for
  // other versions only. aGlyphs is the inside of the glyph list; aMore is added at the top level
  // after it, for entries such as kerning or customParameters.
  QString Document(const QString& aGlyphs, int aVersion, const QString& aMore = QString()) {
    QString text = QStringLiteral("{\n");
    if (aVersion != 2) text += QStringLiteral(".formatVersion = %1;\n").arg(aVersion);
    text += QStringLiteral("unitsPerEm = 1000;\nversionMajor = 1;\nversionMinor = 0;\n");
    text += QStringLiteral("fontMaster = ({ id = m1; }, { id = m2; });\n");
    text += QStringLiteral("glyphs = (%1);\n").arg(aGlyphs);
    return text + aMore + QStringLiteral("\n}");
  }
  // Returns the error text, empty on success, and keeps the messages even when parsing fails, as
  // ErrorOf has caught the error by then. The font is not emptied here: a test that loads several
  // documents calls ClearAll before each one.
  QString Load(const QString& aText) {
    TGlyphsRead read(aText);
    const QString error = ErrorOf([&] { read.Parser->ParseFont(font); });
    messages = read.Messages;
    return error;
  }
  // Null for an unknown name, which the tests also use to show that a glyph was not made.
  TGlyphContainer* Glyph(const QString& aName) {
    TGlyphContainer* glyph = nullptr;
    return font.GlyphByName(aName, glyph) ? glyph : nullptr;
  }
  // aMaster is an index into the font's masters: 0 is m1 and 1 is m2. An unknown glyph gives null
  // instead of a crash on its layers.
  TGlyphLayerMaster* Layer(const QString& aName, int aMaster = 0) {
    TGlyphContainer* glyph = Glyph(aName);
    return glyph ? glyph->Layers().FindByMaster(font.FontMasters().Items(aMaster)) : nullptr;
  }
  // "x,y" per point with "*" after on-curve points, contours split by "|".
  QString Points(const TOutlineElements& aElements) {
    QStringList contours;
    for (int i = 0; i < aElements.Count(); ++i) {
      const TOutlinePath* path = aElements.Items(i)->AsPath();
      if (!path) {
        contours << QStringLiteral("component");
        continue;
      }
      QStringList points;
      const TContour& contour = path->Contour();
      for (int p = 0; p < contour.Count(); ++p)
        points << QStringLiteral("%1,%2%3")
                      .arg(contour.Items(p)->Coordinate.X)
                      .arg(contour.Items(p)->Coordinate.Y)
                      .arg(contour.Items(p)->OnCurve ? QStringLiteral("*") : QString());
      contours << points.join(QLatin1Char(' ')) + (contour.Closed() ? QString() : QStringLiteral(" open"));
    }
    return contours.join(QStringLiteral(" | "));
  }
  // Goes through the font's character list and picks the entries that point at the glyph. Sorting
  // makes the result independent of the order in which the characters were added.
  QList<int64_t> CodesOf(const QString& aName) {
    QList<int64_t> codes;
    TGlyphContainer* glyph = Glyph(aName);
    for (int i = 0; i < font.Characters().Count(); ++i)
      if (font.Characters()[i]->Glyph() == glyph) codes << font.Characters()[i]->Codepoint();
    std::sort(codes.begin(), codes.end());
    return codes;
  }

  TFontContainer font;
  QStringList messages;
};

// Version 2 reads the digits as hexadecimal and version 3 as decimal: 0041 is 0x41, while 65 is
// 65, the same letter. A list may be a quoted, comma-separated text or a parenthesised one. The
// unreadable "zz" is dropped without failing the load, and its valid neighbour stays.
TEST_F(GlyphsGlyphs, CodePointsOfBothVersions) {
  const struct {
    int Version;
    const char* Unicode;
    QList<int64_t> Codes;
  } cases[] = {
      {2, "unicode = 0041;", {0x41}},
      {2, "unicode = \"0041,00C0\";", {0x41, 0xC0}},
      {2, "unicode = (0041, 00C0);", {0x41, 0xC0}},
      {2, "unicode = \"0041, zz\";", {0x41}},
      {3, "unicode = 65;", {65}},
      {3, "unicode = (65, 192);", {65, 192}},
  };
  for (const auto& c : cases) {
    // Every case loads a glyph named A into the same font, so the one from the case before has to
    // go.
    font.ClearAll();
    SCOPED_TRACE(c.Unicode);
    ASSERT_EQ(Load(Document(QStringLiteral("{ glyphname = A; %1 layers = (); }").arg(QString::fromLatin1(c.Unicode)),
                            c.Version)),
              QString());
    EXPECT_EQ(CodesOf(QStringLiteral("A")), c.Codes);
  }
}

// The names are listed as b, then a, so an import that sorted them would be noticed. An export
// value of 0 turns into the eoNone option, and the color number becomes the tag index unchanged.
TEST_F(GlyphsGlyphs, GlyphRecordsKeepTheirOrderAndSettings) {
  ASSERT_EQ(Load(Document(QStringLiteral("{ glyphname = b; export = 0; color = 11; layers = (); },"
                                         "{ glyphname = a; export = 1; color = 12; note = \"N\"; layers = (); }"),
                          3)),
            QString());
  ASSERT_EQ(font.Count(), 2);
  EXPECT_EQ(font.Items(0)->Name(), QStringLiteral("b"));
  EXPECT_EQ(font.Items(1)->Name(), QStringLiteral("a"));
  EXPECT_TRUE(font.Items(0)->ExportOptions().Contains(TGlyphExportOption::eoNone));
  EXPECT_FALSE(font.Items(1)->ExportOptions().Contains(TGlyphExportOption::eoNone));
  EXPECT_EQ(font.Items(0)->TagObject().TagIndex(), 11);
  EXPECT_EQ(font.Items(1)->GlyphNote(), QStringLiteral("N"));
}

TEST_F(GlyphsGlyphs, VersionThreePathsFromTheStartNode) {
  // The start node is listed last; an open path keeps its order.
  ASSERT_EQ(Load(Document(QStringLiteral("{ glyphname = o; layers = ({ layerId = m1; width = 500; shapes = ("
                                         "{ closed = 1; nodes = ((10,0,o),(20,0,o),(30,0,l),(40,10,l),(50,50,c)); },"
                                         "{ closed = 0; nodes = ((0,0,l),(5,5,l)); },"
                                         "{ nodes = (); }); }); }"),
                          3)),
            QString());
  TGlyphLayerMaster* layer = Layer(QStringLiteral("o"));
  ASSERT_NE(layer, nullptr);
  // The closed path is rotated by one: its last listed node, 50,50, moves to the front and the
  // others keep their order. The open path stays as listed, and the third shape, which has no
  // nodes, leaves no contour in version 3.
  EXPECT_EQ(Points(layer->Outline().Elements()), QStringLiteral("50,50* 10,0 20,0 30,0* 40,10* | 0,0* 5,5* open"));
  EXPECT_EQ(layer->Outline().Elements().Items(0)->AsPath()->Contour().BezierCurve(), TBezierCurve::bcCubicCFF);
  EXPECT_DOUBLE_EQ(layer->Metrics().ValueAW(), 500);
}

// glyphsLib reads a closed path from its last node whatever its kind; a
// TrueType contour that starts off the curve is written so.
TEST_F(GlyphsGlyphs, FixStartPointTakesTheLastNode) {
  // Point i is placed at x = i, so the x of the first point after the call tells which listed
  // point was moved there. In "oonnn" that is 4. In "nnoo" it is 3, an off-curve point, although
  // on-curve ones exist. An open contour keeps point 0.
  const struct {
    const char* Flags;  // per point: o off-curve, n on-curve
    bool Closed;
    int First;  // index of the point that ends first
  } cases[] = {{"oonnn", true, 4}, {"nnoo", true, 3}, {"noo", true, 2}, {"oooo", true, 3},
               {"n", true, 0},     {"oonnn", false, 0}};
  for (const auto& c : cases) {
    TContour contour(TBezierCurve::bcCubicCFF);
    contour.SetClosed(c.Closed);
    const QString flags = QString::fromLatin1(c.Flags);
    for (int i = 0; i < flags.size(); ++i) contour.AddNewPointDouble(i, 0, flags[i] == QLatin1Char('n'));
    // Called directly on a contour, without a document, so that flag patterns can be tried that
    // need not form valid node lists.
    TGlyphsParser::FixStartPoint(contour);
    EXPECT_EQ(contour.Items(0)->Coordinate.X, c.First) << c.Flags << c.Closed;
  }
}

// Glyph b lists its path first and its components after it, yet the component has to come out as
// element 0. The component that names an unknown glyph is left out with a message, so b ends with
// two elements, one component and one path.
TEST_F(GlyphsGlyphs, VersionTwoComponentsBeforePaths) {
  ASSERT_EQ(Load(Document(QStringLiteral("{ glyphname = a; layers = ({ layerId = m1; width = 400; paths = ("
                                         "{ closed = 1; nodes = (\"0 0 LINE\", \"10 0 OFFCURVE\", \"20 5 OFFCURVE\","
                                         " \"30 10 CURVE SMOOTH\"); }, { nodes = (); }); }); },"
                                         "{ glyphname = b; layers = ({ layerId = m1; paths = ("
                                         "{ nodes = (\"0 0 LINE\", \"10 10 LINE\"); });"
                                         " components = ({ name = a; transform = \"{1, 0, 0, -1, 10, 20}\"; },"
                                         " { name = missing; }); }); }"),
                          2)),
            QString());
  // An empty version-2 path stays.
  EXPECT_EQ(Points(Layer(QStringLiteral("a"))->Outline().Elements()),
            QStringLiteral("30,10* 0,0* 10,0 20,5 | "));
  // The matrix text gives xScale, two skew terms, yScale and the offset. With 1 and -1 on the
  // diagonal the determinant is -1, a mirror image, which is what sets OppositeDirection.
  const TOutlineElements& b = Layer(QStringLiteral("b"))->Outline().Elements();
  ASSERT_EQ(b.Count(), 2);
  const TOutlineComponent* component = b.Items(0)->AsComponent();
  ASSERT_NE(component, nullptr);
  const TCompositeMember& member = component->Component();
  EXPECT_EQ(member.Glyph(), Glyph(QStringLiteral("a")));
  EXPECT_DOUBLE_EQ(member.yScale, -1);
  EXPECT_DOUBLE_EQ(member.offsetX, 10);
  EXPECT_DOUBLE_EQ(member.offsetY, 20);
  EXPECT_TRUE(member.OppositeDirection);
  EXPECT_TRUE(messages.join(QLatin1Char('\n')).contains(QStringLiteral("\"missing\" of glyph \"b\"")))
      << messages.join(QLatin1Char('\n')).toStdString();
}

// The order shows in the second case: (10, 0) scaled by (2, 1) is (20, 0), turned by 90 degrees it
// is (0, 20), and moved it is (100, 20). Rotating before scaling would give (100, 10), since the
// doubled x would then be 0.
TEST_F(GlyphsGlyphs, ComponentMatrixScalesThenRotatesThenMoves) {
  const struct {
    const char* Shape;
    double X, Y;  // where (10, 0) lands
    bool Mirrored;
  } cases[] = {
      {"angle = 90; pos = (100, 0);", 100, 10, false},
      {"angle = 90; pos = (100, 0); scale = (2, 1);", 100, 20, false},
      {"scale = (-1, 1);", -10, 0, true},
      {"angle = 30; scale = (2, 1);", 20 * std::cos(M_PI / 6), 20 * std::sin(M_PI / 6), false},
  };
  for (const auto& c : cases) {
    font.ClearAll();
    SCOPED_TRACE(c.Shape);
    ASSERT_EQ(Load(Document(QStringLiteral("{ glyphname = a; layers = (); },"
                                           "{ glyphname = b; layers = ({ layerId = m1; shapes = ({ ref = a; %1 }); }); }")
                                .arg(QString::fromLatin1(c.Shape)),
                            3)),
              QString());
    const TOutlineElements& elements = Layer(QStringLiteral("b"))->Outline().Elements();
    ASSERT_EQ(elements.Count(), 1);
    const TCompositeMember& member = elements.Items(0)->AsComponent()->Component();
    // The probe point has y = 0, so the terms that multiply y drop out: xScale alone gives its x
    // and scale01 alone its y, before the offset. The tolerance absorbs rounding in the sine and
    // cosine.
    EXPECT_NEAR(member.xScale * 10 + member.offsetX, c.X, 1e-9);
    EXPECT_NEAR(member.scale01 * 10 + member.offsetY, c.Y, 1e-9);
    EXPECT_EQ(member.OppositeDirection, c.Mirrored);
  }
}

// Both components map x to 100 - x: (0,0) goes to (100,0), (100,0) to (0,0), and (50,80) stays.
// Taken in the listed order, the mirrored points run clockwise, so Decompose has to reverse them
// for b to turn the same way as a. Otherwise a filled shape could act as a hole.
TEST_F(GlyphsGlyphs, AMirroredComponentDecomposesAlikeInBothVersions) {
  // A counter-clockwise triangle, and b as its mirror image.
  const struct {
    int Version;
    const char* Base;
    const char* Component;
  } cases[] = {
      {2, "paths = ({ closed = 1; nodes = (\"0 0 LINE\", \"100 0 LINE\", \"50 80 LINE\"); });",
       "components = ({ name = a; transform = \"{-1, 0, 0, 1, 100, 0}\"; });"},
      {3, "shapes = ({ closed = 1; nodes = ((0,0,l),(100,0,l),(50,80,l)); });",
       "shapes = ({ ref = a; scale = (-1, 1); pos = (100, 0); });"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Version);
    font.ClearAll();
    ASSERT_EQ(Load(Document(QStringLiteral("{ glyphname = a; layers = ({ layerId = m1; %1 }); },"
                                           "{ glyphname = b; layers = ({ layerId = m1; %2 }); }")
                                .arg(QString::fromLatin1(c.Base), QString::fromLatin1(c.Component)),
                            c.Version)),
              QString());
    // Decompose replaces the component with a path of its own, which makes the direction of its
    // contour measurable.
    TOutlineElements pieces(nullptr);
    Layer(QStringLiteral("b"))->Outline().Elements().Decompose(pieces);
    ASSERT_EQ(pieces.Count(), 1);
    ASSERT_NE(pieces.Items(0)->AsPath(), nullptr);
    EXPECT_EQ(ContourDirection(pieces.Items(0)->AsPath()->Contour()),
              ContourDirection(Layer(QStringLiteral("a"))->Outline().Elements().Items(0)->AsPath()->Contour()));
  }
}

// The number at the end of a name counts from 1 and the component index from 0, so top_2 becomes
// class top, component 1. A leading underscore marks a mark anchor: _bottom_3 is class bottom,
// component 2. The ending in top_x is no number, so the whole name is the class. The x of 300.5 is
// stored as 300.
TEST_F(GlyphsGlyphs, AnchorNamesGiveClassMarkAndComponent) {
  ASSERT_EQ(Load(Document(QStringLiteral("{ glyphname = f_i; layers = ({ layerId = m1; anchors = ("
                                         "{ name = top_1; pos = (100, 700); }, { name = top_2; pos = (300.5, 710); },"
                                         "{ name = _bottom_3; pos = (1, 2); }, { name = top_x; pos = (5, 6); },"
                                         "{ name = \"#entry\"; pos = (7, 8); }); }); }"),
                          3)),
            QString());
  TOpenTypeFeatureSet& set = font.FeatureSet();
  TGlyphContainer* glyph = Glyph(QStringLiteral("f_i"));
  TFontMaster* master = font.FontMasters().Items(0);
  const struct {
    const char* Class;
    bool Mark;
    int Component;
    int X, Y;
  } cases[] = {{"top", false, 0, 100, 700}, {"top", false, 1, 300, 710}, {"bottom", true, 2, 1, 2},
               {"top_x", false, 0, 5, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Class);
    TAnchorClass* anchorClass = set.AnchorClasses().ForceClass(QString::fromLatin1(c.Class));
    TOTGPOSAnchor* anchor = set.Anchors().ForceAnchor(glyph, anchorClass, c.Mark, c.Component, master);
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->XCoord, c.X);
    EXPECT_EQ(anchor->YCoord, c.Y);
  }
  // In version 3 the name "#entry" leads to the built-in entry and exit class, with the entry side
  // asked for as the mark.
  TOTGPOSAnchor* entry = set.Anchors().ForceAnchor(glyph, &set.AnchorClasses().EntryExitClass(), true, 0, master);
  EXPECT_EQ(entry->XCoord, 7);
}

// A number past the last component an anchor may name makes no component
// (one per number below it were made): the anchor keeps its whole name,
// with a warning at its place; a sound one beside it is read as before.
TEST_F(GlyphsGlyphs, AnAnchorNumberPastTheLastComponentKeepsItsWholeName) {
  // The document comes from a fixture file, not from the Document helper.
  QFile file(qmtest::FixturePath(QStringLiteral("anchorbound/bound3.glyphs")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  ASSERT_EQ(Load(QString::fromUtf8(file.readAll())), QString());
  TOpenTypeFeatureSet& set = font.FeatureSet();
  TGlyphContainer* glyph = Glyph(QStringLiteral("f_i"));
  ASSERT_NE(glyph, nullptr);
  // The outsized number stays part of the class name, and that class has a single component with x
  // = 100. Class top has two components and x = 400 at index 1, as the number 2 would give.
  const struct {
    const char* Class;
    int32_t Components;
    int32_t Component, X;
  } cases[] = {{"top_400000000", 1, 0, 100}, {"top", 2, 1, 400}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Class);
    // Looked up with the Find calls, so the class and the anchor set must be there from the load.
    const TAnchorClass* anchorClass = set.AnchorClasses().FindClass(QString::fromLatin1(c.Class));
    ASSERT_NE(anchorClass, nullptr);
    const TVarAnchorSet* anchors = set.Anchors().FindAnchorSet(glyph, anchorClass, false);
    ASSERT_NE(anchors, nullptr);
    // The size of the list is the point here: a component per number below 400000000 would fill
    // memory for one anchor.
    EXPECT_EQ(anchors->AnchorsLayers().DefaultMaster()->Anchors().Count(), c.Components);
    const TOTGPOSAnchor* anchor = set.Anchors().FindAnchor(glyph, anchorClass, false, c.Component, nullptr);
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->XCoord, c.X);
  }
  const QString text = messages.join(QLatin1Char('\n'));
  EXPECT_TRUE(text.contains(AnchorComponentPastLast(QStringLiteral("top_400000000"), 400000000))) << text.toStdString();
  // Exactly one warning, so the anchor with a valid number did not cause one too.
  EXPECT_EQ(messages.filter(QStringLiteral("past the last one")).size(), 1) << text.toStdString();
}

// Version 2 writes a position as the text "{x, y}". The layer belongs to m2, so the anchor is
// looked up for master index 1; 10.5 is stored as 10.
TEST_F(GlyphsGlyphs, VersionTwoAnchorPositions) {
  ASSERT_EQ(Load(Document(QStringLiteral("{ glyphname = a; layers = ({ layerId = m2; anchors = ("
                                         "{ name = top; position = \"{10.5, 20}\"; }, { name = \"#entry\"; position = \"{1, 1}\"; }); }); }"),
                          2)),
            QString());
  TOpenTypeFeatureSet& set = font.FeatureSet();
  TAnchorClass* top = set.AnchorClasses().ForceClass(QStringLiteral("top"));
  TOTGPOSAnchor* anchor =
      set.Anchors().ForceAnchor(Glyph(QStringLiteral("a")), top, false, 0, font.FontMasters().Items(1));
  EXPECT_EQ(anchor->XCoord, 10);
  EXPECT_EQ(anchor->YCoord, 20);
  // In version 2 "#entry" is an ordinary class.
  EXPECT_NE(set.AnchorClasses().FindClass(QStringLiteral("#entry")), nullptr);
}

// Each table row is a node list that has to stop the whole load with an error containing the given
// text. Covered are cubic mixed with quadratic nodes, a node without a type, an unknown type,
// three off-curve nodes ahead of a cubic node, which takes two at most, and a coordinate that is
// no number.
TEST_F(GlyphsGlyphs, BadNodesEndTheLoadAtTheirLine) {
  const struct {
    int Version;
    const char* Nodes;
    const char* Message;
  } cases[] = {
      {3, "((0,0,l),(10,10,c),(20,20,q))", "Can not mix cubic with quadratic bezier curves"},
      {3, "((0,0,l),(10,10))", "A node needs x, y and a type"},
      {3, "((0,0,l),(10,10,z))", "Unknown node type \"z\""},
      {3, "((0,0,o),(1,1,o),(2,2,o),(3,3,c))", "more than two off-curve nodes"},
      {2, "(\"0 0 LINE\", \"1 1\")", "A node needs x, y and a type"},
      {2, "(\"0 0 LINE\", \"1 1 BEND\")", "Unknown node type \"BEND\""},
      {2, "(\"0 0 CURVE\", \"1 1 QCURVE\")", "Can not mix cubic with quadratic bezier curves"},
      {2, "(\"a 0 LINE\")", "is not a valid floating point value"},
  };
  for (const auto& c : cases) {
    font.ClearAll();
    SCOPED_TRACE(c.Nodes);
    // The same kind of node list sits under "paths" in version 2 and under "shapes" in version 3.
    const QString shapes = c.Version == 2 ? QStringLiteral("paths") : QStringLiteral("shapes");
    const QString error =
        Load(Document(QStringLiteral("{ glyphname = a; layers = ({ layerId = m1; %1 = ({ nodes = %2; }); }); }")
                          .arg(shapes, QString::fromLatin1(c.Nodes)),
                      c.Version));
    EXPECT_TRUE(error.contains(QString::fromLatin1(c.Message))) << error.toStdString();
    // The failed load leaves no half-read glyph a behind in the font.
    EXPECT_EQ(font.Count(), 0);
  }
}

// A closed path of off-curve nodes only is a quadratic spline with its points
// on the curve halfway between nodes; it starts, as glyphsLib draws it,
// between the last two nodes (the last node opens a closed path).
TEST_F(GlyphsGlyphs, AClosedPathOfOffCurveNodesIsASpline) {
  // The start is the middle of (600,600) and (0,600), which is (300,600). The next quadratic piece
  // has control (0,600) and ends at (0,300). As a cubic, each control lies two thirds of the way
  // from an end to that point: 300 - 200 gives (100,600), and 300 + 200 gives (0,500). The other
  // three pieces follow in the same way.
  const char* const expected = "300,600* 100,600 0,500 0,300* 0,100 100,0 300,0* 500,0 600,100 600,300* 600,500 500,600";
  const struct {
    int Version;
    const char* Shapes;
  } cases[] = {
      {3, "shapes = ({ closed = 1; nodes = ((0,0,o),(600,0,o),(600,600,o),(0,600,o)); })"},
      {2, "paths = ({ closed = 1; nodes = (\"0 0 OFFCURVE\", \"600 0 OFFCURVE\", \"600 600 OFFCURVE\","
          " \"0 600 OFFCURVE\"); })"},
  };
  for (const auto& c : cases) {
    font.ClearAll();
    SCOPED_TRACE(c.Version);
    ASSERT_EQ(Load(Document(QStringLiteral("{ glyphname = o; layers = ({ layerId = m1; width = 600; %1; }); }")
                                .arg(QLatin1String(c.Shapes)),
                            c.Version)),
              QString());
    const TOutlineElements& elements = Layer(QStringLiteral("o"))->Outline().Elements();
    EXPECT_EQ(Points(elements), QLatin1String(expected));
    ASSERT_EQ(elements.Count(), 1);
    // The points are stored as cubics, although the spline they come from is quadratic.
    EXPECT_EQ(elements.Items(0)->AsPath()->Contour().BezierCurve(), TBezierCurve::bcCubicCFF);
  }
}

TEST_F(GlyphsGlyphs, CyclicComponentsAreDropped) {
  ASSERT_EQ(Load(Document(QStringLiteral("{ glyphname = a; layers = ({ layerId = m1; shapes = ({ ref = b; }); }); },"
                                         "{ glyphname = b; layers = ({ layerId = m1; shapes = ({ ref = a; },"
                                         " { nodes = ((0,0,l),(1,1,l)); }); }); },"
                                         "{ glyphname = c; layers = ({ layerId = m1; shapes = ({ ref = c; }); }); },"
                                         "{ glyphname = d; layers = ({ layerId = m1; shapes = ({ ref = b; }); }); }"),
                          3)),
            QString());
  // Counts the components of a glyph's m1 layer and skips its paths; b has a path beside its link.
  const auto components = [&](const char* aName) {
    const TOutlineElements& elements = Layer(QString::fromLatin1(aName))->Outline().Elements();
    int count = 0;
    for (int i = 0; i < elements.Count(); ++i) count += elements.Items(i)->AsComponent() ? 1 : 0;
    return count;
  };
  // a → b → a: both links lead back; c names itself; d is sound once the cycle is cut.
  EXPECT_EQ(components("a") + components("b"), 1);
  // A glyph that refers to itself is a cycle of length one, and the message below names it as both
  // the component and the glyph.
  EXPECT_EQ(components("c"), 0);
  EXPECT_EQ(components("d"), 1);
  const QString text = messages.join(QLatin1Char('\n'));
  EXPECT_TRUE(text.contains(QStringLiteral("\"c\" of glyph \"c\""))) << text.toStdString();
}

// Each glyph a component of the next, 100,000 links: every link is kept;
// closed into a ring, the one link of the first glyph goes.
TEST_F(GlyphsGlyphs, AHundredThousandLinkChainReads) {
  // This is the number of glyphs. In the chain g0 holds a path, and in the ring its link to g99999
  // is removed, so both rounds end with kLinks - 1 = 99999 links. A search for cycles that
  // recursed once per link would need a stack of that depth.
  constexpr int kLinks = 100000;
  for (const bool ring : {false, true}) {
    SCOPED_TRACE(ring ? "ring" : "chain");
    QString glyphs;
    glyphs.reserve(kLinks * 64);
    glyphs += ring ? QStringLiteral("{ glyphname = g0; layers = ({ layerId = m1; shapes = ({ ref = g%1; }); }); }")
                         .arg(kLinks - 1)
                   : QStringLiteral("{ glyphname = g0; layers = ({ layerId = m1; shapes = ({ nodes = "
                                    "((0,0,l),(10,0,l),(10,10,l)); }); }); }");
    for (int i = 1; i < kLinks; ++i)
      glyphs += QStringLiteral(",{ glyphname = g%1; layers = ({ layerId = m1; shapes = ({ ref = g%2; }); }); }")
                    .arg(i)
                    .arg(i - 1);
    // Each round has a container of its own, so the ring does not meet the glyphs of the chain.
    TFontContainer chain;
    TGlyphsRead read(Document(glyphs, 3));
    ASSERT_EQ(ErrorOf([&] { read.Parser->ParseFont(chain); }), QString());
    ASSERT_EQ(chain.Count(), kLinks);
    int links = 0;
    for (int i = 0; i < kLinks; ++i) {
      const TOutlineElements& elements =
          chain.Items(i)->Layers().FindByMaster(chain.FontMasters().Items(0))->Outline().Elements();
      for (int e = 0; e < elements.Count(); ++e)
        if (const TOutlineComponent* component = elements.Items(e)->AsComponent()) {
          ++links;
          // Glyph i was written with a reference to glyph i - 1, so checking the target shows that
          // the links were kept and also that they still point at the right glyph.
          EXPECT_EQ(component->Component().Glyph(), chain.Items(i - 1)) << i;
        }
    }
    EXPECT_EQ(links, kLinks - 1);
    const QString text = read.Messages.join(QLatin1Char('\n'));
    // One message for the ring and none for the chain. The failure output is cut to 2000
    // characters because there could be a message for each of the many glyphs.
    EXPECT_EQ(read.Messages.filter(QStringLiteral("leads back")).size(), ring ? 1 : 0) << text.left(2000).toStdString();
    if (ring) {
      EXPECT_TRUE(text.contains(QStringLiteral("\"g99999\" of glyph \"g0\""))) << text.left(2000).toStdString();
    }
  }
}

// A pair's left group is named @MMK_L_ and its right group @MMK_R_. V joins the right group
// through its kernLeft value, because its left side is what meets the glyph before it. The "@" is
// not part of the resulting class names. Kerning under "unknown", which is no master id, is passed
// over.
TEST_F(GlyphsGlyphs, KerningPerMasterRoundedToEven) {
  const QString glyphs = QStringLiteral(
      "{ glyphname = A; kernLeft = A; kernRight = A; layers = (); },"
      "{ glyphname = V; kernLeft = V; layers = (); },"
      "{ glyphname = alef; layers = (); }");
  const QString kerning = QStringLiteral(
      "kerningLTR = { m1 = { \"@MMK_L_A\" = { \"@MMK_R_V\" = 12.5; V = 13.5; }; };"
      " m2 = { \"@MMK_L_A\" = { \"@MMK_R_V\" = -20; }; }; unknown = { A = { V = 5; }; }; };\n"
      "kerningRTL = { m1 = { alef = { alef = -40; }; }; };");
  ASSERT_EQ(Load(Document(glyphs, 3, kerning)), QString());
  TOpenTypeFeatureSet& set = font.FeatureSet();
  TGPOSPairLookup* ltr = nullptr;
  TGPOSPairLookup* rtl = nullptr;
  // The left-to-right table becomes the lookup Kerning1 and the right-to-left one Kerning2. The
  // font may have other lookups, so they are found by type and name, not by index.
  for (int i = 0; i < set.Lookups().Count(); ++i) {
    auto* lookup = dynamic_cast<TGPOSPairLookup*>(set.Lookups().Items(i));
    if (lookup && lookup->Name() == QLatin1String("Kerning1")) ltr = lookup;
    if (lookup && lookup->Name() == QLatin1String("Kerning2")) rtl = lookup;
  }
  ASSERT_NE(ltr, nullptr);
  ASSERT_NE(rtl, nullptr);
  TFontMaster* m1 = font.FontMasters().Items(0);
  TFontMaster* m2 = font.FontMasters().Items(1);
  // (x advance, x placement) of the first value for a master.
  const auto Value = [&](TGPOSPair* aPair, TFontMaster* aMaster) -> std::pair<int, int> {
    // A pair holds one value per master, so the layers are searched for the wanted one.
    for (int i = 0; i < aPair->LayersFirst().Count(); ++i)
      if (aPair->LayersFirst().Items(i)->Master == aMaster) {
        const auto& value = aPair->LayersFirst().Items(i)->Value();
        return {value.XAdvance, value.XPlacement};
      }
    // Records the failure and goes on. The ASSERT macros return without a value and so cannot be
    // used in a lambda that returns a pair.
    ADD_FAILURE() << "no value for the master";
    return {0, 0};
  };
  TGPOSPair* groups = ltr->FindPairByNames(QStringLiteral("MMK_L_A"), QStringLiteral("MMK_R_V"));
  ASSERT_NE(groups, nullptr);
  // Halves go to the even neighbour: 12.5 becomes 12 here, and 13.5 becomes 14 for the pair of the
  // group with the single glyph V below. Plain rounding up would give 13 and 14.
  EXPECT_EQ(Value(groups, m1).first, 12);
  EXPECT_EQ(Value(groups, m2).first, -20);
  TGPOSPair* mixed = ltr->FindPairByNames(QStringLiteral("MMK_L_A"), QStringLiteral("V"));
  ASSERT_NE(mixed, nullptr);
  EXPECT_EQ(Value(mixed, m1).first, 14);
  // Left-to-right kerning changes the advance and leaves the placement at 0.
  EXPECT_EQ(Value(mixed, m1).second, 0);
  TGPOSPair* alef = rtl->FindPairByNames(QStringLiteral("alef"), QStringLiteral("alef"));
  ASSERT_NE(alef, nullptr);
  EXPECT_EQ(Value(alef, m1).first, -40);
  // In right-to-left kerning the placement takes the same value as the advance, so the glyph
  // itself shifts along with the width that is taken away.
  EXPECT_EQ(Value(alef, m1).second, -40);
  EXPECT_EQ(rtl->Flags() & lookupflag::RightToLeft, lookupflag::RightToLeft);
  // The group classes hold their glyphs.
  TGlyphClass* groupV = set.GlyphClasses().GetClassByName(QStringLiteral("MMK_R_V"));
  ASSERT_NE(groupV, nullptr);
  EXPECT_GE(groupV->IndexOfGlyph(Glyph(QStringLiteral("V"))), 0);
}

// No master has the id "nobody", so none of the kerning is usable. The load still succeeds and
// must not leave an empty pair lookup.
TEST_F(GlyphsGlyphs, KerningOfUnknownMastersMakesNoLookup) {
  ASSERT_EQ(Load(Document(QStringLiteral("{ glyphname = A; layers = (); }"), 2,
                          QStringLiteral("kerning = { nobody = { A = { A = 5; }; }; };"))),
            QString());
  for (int i = 0; i < font.FeatureSet().Lookups().Count(); ++i)
    EXPECT_EQ(dynamic_cast<TGPOSPairLookup*>(font.FeatureSet().Lookups().Items(i)), nullptr);
}

// Layer x1 has an id that is no master's but is associated with m1, so it becomes a design helper.
// Having no name it is called "Layer", and it starts out hidden. Layer x2 is associated with an
// unknown master and is dropped, which leaves one helper.
TEST_F(GlyphsGlyphs, HelperLayersAreHiddenAndNamed) {
  ASSERT_EQ(Load(Document(QStringLiteral("{ glyphname = a; layers = ({ layerId = m1; },"
                                         "{ layerId = x1; associatedMasterId = m1; width = 300; shapes = ("
                                         " { nodes = ((0,0,l),(1,1,l)); }); },"
                                         "{ layerId = x2; associatedMasterId = nobody; }); }"),
                          3)),
            QString());
  TGlyphContainer* glyph = Glyph(QStringLiteral("a"));
  int helpers = 0;
  for (const auto& layer : glyph->Layers())
    if (auto* helper = dynamic_cast<TGlyphLayerDesignHelper*>(layer.get())) {
      ++helpers;
      EXPECT_EQ(helper->Name(), QStringLiteral("Layer"));
      EXPECT_FALSE(helper->LayerVisible());
      EXPECT_EQ(helper->Outline().Elements().Count(), 1);
    }
  EXPECT_EQ(helpers, 1);
}

TEST_F(GlyphsGlyphs, ColourLayersBecomeGlyphsOfTheirOwn) {
  const QString palettes = QStringLiteral(
      "customParameters = ({ name = \"Color Palettes\"; value = (((255, 0, 0, 255), (0, 255))); });\n");
  // The first arg call fills both places of %1, the layer id and the x of the second node, so an
  // outline can be traced back to its layer. The second call fills the palette entry.
  const QString colour = QStringLiteral(
      "{ layerId = c%1; associatedMasterId = m1; attr = { colorPalette = %2; }; shapes = ("
      " { nodes = ((0,0,l),(%1,0,l)); }); }");
  // The palette has two entries, 0 and 1. A gets layers for the entries 1, 0 and 7, and B gets one
  // whose entry is the text x.
  ASSERT_EQ(Load(Document(QStringLiteral("{ glyphname = A; layers = ({ layerId = m1; }, %1, %2, %3); },"
                                         "{ glyphname = B; layers = (%4); }")
                              .arg(colour.arg(1).arg(1), colour.arg(2).arg(0), colour.arg(3).arg(7),
                                   colour.arg(4).arg(QStringLiteral("x"))),
                          3, palettes)),
            QString());
  TGlyphContainer* a = Glyph(QStringLiteral("A"));
  ASSERT_EQ(a->ColorGlyphs().Count(), 2);  // entry 7 is no entry of the palette
  // The number in the name counts the colour layers that were kept and is not the palette entry:
  // A.clr0 uses entry 1 and A.clr1 uses entry 0.
  EXPECT_EQ(a->ColorGlyphs().Items(0).fGlyph->Name(), QStringLiteral("A.clr0"));
  EXPECT_EQ(a->ColorGlyphs().Items(0).fPaletteEntryIndex, 1);
  EXPECT_EQ(a->ColorGlyphs().Items(1).fGlyph->Name(), QStringLiteral("A.clr1"));
  // The x of 2 shows that this is the outline of layer c2. A path without a "closed" value is
  // treated as closed, so its last node comes first.
  EXPECT_EQ(Points(Layer(QStringLiteral("A.clr1"))->Outline().Elements()), QStringLiteral("2,0* 0,0*"));
  // A palette entry that is no number makes no colour glyph.
  EXPECT_EQ(Glyph(QStringLiteral("B.clr0")), nullptr);
}

TEST_F(GlyphsGlyphs, IntermediateLayersShareOneMaster) {
  const QString axes = QStringLiteral("axes = ({ name = Weight; tag = wght; });\n");
  // A layer with coordinates inside the design space; %1 goes into both the id and the outline, so
  // the layers can be told apart by x.
  const QString brace = QStringLiteral(
      "{ layerId = i%1; associatedMasterId = m1; attr = { coordinates = (%2); }; shapes = ("
      " { nodes = ((0,0,l),(%1,0,l)); }); }");
  QString text = Document(QStringLiteral("{ glyphname = a; layers = ({ layerId = m1; }, %1, %2); },"
                                         "{ glyphname = b; layers = (%3); }")
                              .arg(brace.arg(1).arg(500), brace.arg(2).arg(QStringLiteral("1, 2")), brace.arg(3).arg(500)),
                          3);
  // Swaps the master line for one with an axis and positions on it. The searched text must match
  // what Document writes to the letter; after a change there, replace would find nothing and the
  // font would have no axis.
  text.replace(QStringLiteral("fontMaster = ({ id = m1; }, { id = m2; });"),
               axes + QStringLiteral("fontMaster = ({ id = m1; axesValues = (400); }, { id = m2; axesValues = (700); });"));
  ASSERT_EQ(Load(text), QString());
  // Two listed masters and one new one. Both glyphs have a layer at 500, and these share that
  // master; the layer with two coordinates does not fit the single axis and adds none.
  ASSERT_EQ(font.FontMasters().Count(), 3);
  TFontMaster* intermediate = font.FontMasters().Items(2);
  EXPECT_EQ(intermediate->GetLayerType(), TLayerType::ltIntermediateMaster);
  EXPECT_EQ(Points(Glyph(QStringLiteral("a"))->Layers().FindByMaster(intermediate)->Outline().Elements()),
            QStringLiteral("1,0* 0,0*"));
  EXPECT_EQ(Points(Glyph(QStringLiteral("b"))->Layers().FindByMaster(intermediate)->Outline().Elements()),
            QStringLiteral("3,0* 0,0*"));
}

// An origin is a pair of shape index and node index, counted as the file lists them. Corner and
// Cap hints become decorations, while TTStem and Segment hints are passed over, so two of the four
// remain.
TEST_F(GlyphsGlyphs, HintsBecomePathDecorations) {
  ASSERT_EQ(Load(Document(QStringLiteral("{ glyphname = corner; layers = (); },"
                                         "{ glyphname = a; layers = ({ layerId = m1; shapes = ({ ref = corner; },"
                                         " { nodes = ((0,0,l),(10,0,l),(10,10,l)); });"
                                         " hints = ({ type = Corner; name = corner; origin = (1, 2); scale = (1.2, 0.8); },"
                                         " { type = Cap; name = cap; origin = (0, 0); options = 3; stem = 2; target = (1, 9); },"
                                         " { type = TTStem; name = x; }, { type = Segment; }); }); }"),
                          3)),
            QString());
  TGlyphLayerMaster* layer = Layer(QStringLiteral("a"));
  const TPathDecorations& decorations = layer->PathDecorations();
  ASSERT_EQ(decorations.Count(), 2);
  const TPathDecoration* corner = decorations.Items(0);
  EXPECT_EQ(corner->DecorationType, TPathDecorationType::pdCorner);
  EXPECT_EQ(corner->Glyph, Glyph(QStringLiteral("corner")));
  // Element 1 is the path; its node 2 is the one listed last, the path's first point now.
  const TContour& contour = layer->Outline().Elements().Items(1)->AsPath()->Contour();
  // Decorations refer to nodes by id. The reference has to follow the node when the start point
  // moves, or the corner would end up on another point.
  EXPECT_EQ(corner->NodeId, contour.Items(0)->GetNodeId());
  EXPECT_DOUBLE_EQ(corner->ScaleX, 1.2);
  EXPECT_DOUBLE_EQ(corner->ScaleY, 0.8);
  const TPathDecoration* cap = decorations.Items(1);
  EXPECT_EQ(cap->DecorationType, TPathDecorationType::pdCap);
  // No glyph is named cap, so the pointer is null, but the name is kept.
  EXPECT_EQ(cap->Glyph, nullptr);
  EXPECT_EQ(cap->GlyphName(), QStringLiteral("cap"));
  EXPECT_EQ(cap->NodeId, 0);  // element 0 is a component
  // The target (1, 9) names the path, but the path has three nodes. An id of 0 means that there is
  // no node.
  EXPECT_EQ(cap->TargetNodeId, 0);
  EXPECT_EQ(cap->Options, 3);
  EXPECT_EQ(cap->Stem, 2);
}

// One path with the nodes 0 to 2, so (0, 1) is the one valid origin. The others name a missing
// shape, the node just past the end, a negative shape, a node number too large for a signed 32-bit
// integer, and values beyond 64 bits. Each hint still makes a decoration, with node id 0.
TEST_F(GlyphsGlyphs, HintsPastTheOutlinePointAtNoNode) {
  ASSERT_EQ(Load(Document(QStringLiteral("{ glyphname = a; layers = ({ layerId = m1;"
                                         " shapes = ({ nodes = ((0,0,l),(10,0,l),(10,10,l)); });"
                                         " hints = ({ type = Corner; name = c; origin = (0, 1); },"
                                         " { type = Corner; name = c; origin = (1, 0); },"
                                         " { type = Corner; name = c; origin = (0, 3); },"
                                         " { type = Corner; name = c; origin = (-1, 0); },"
                                         " { type = Corner; name = c; origin = (0, 3000000000); },"
                                         " { type = Corner; name = c; origin = (1e20, 1e20); target = (-1e20, 0); }); }); }"),
                          3)),
            QString());
  const TPathDecorations& decorations = Layer(QStringLiteral("a"))->PathDecorations();
  ASSERT_EQ(decorations.Count(), 6);
  EXPECT_NE(decorations.Items(0)->NodeId, 0);
  for (int i = 1; i < decorations.Count(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(decorations.Items(i)->NodeId, 0);
    EXPECT_EQ(decorations.Items(i)->TargetNodeId, 0);
  }
}

// Version 2 writes origins and scales as texts in braces. A scale needs two numbers; "{2}" has
// one, so the second cap keeps the scale 1 in both directions.
TEST_F(GlyphsGlyphs, VersionTwoHintTexts) {
  ASSERT_EQ(Load(Document(QStringLiteral("{ glyphname = a; layers = ({ layerId = m1; paths = ("
                                         " { nodes = (\"0 0 LINE\", \"10 0 LINE\"); });"
                                         " hints = ({ type = Cap; name = c; origin = \"{0, 1}\"; scale = \"{1.2, 0.8}\"; },"
                                         " { type = Cap; name = d; scale = \"{2}\"; }); }); }"),
                          2)),
            QString());
  TGlyphLayerMaster* layer = Layer(QStringLiteral("a"));
  ASSERT_EQ(layer->PathDecorations().Count(), 2);
  const TContour& contour = layer->Outline().Elements().Items(0)->AsPath()->Contour();
  // Node 1 as listed, which starts the path once read.
  EXPECT_EQ(layer->PathDecorations().Items(0)->NodeId, contour.Items(0)->GetNodeId());
  EXPECT_DOUBLE_EQ(layer->PathDecorations().Items(0)->ScaleX, 1.2);
  EXPECT_DOUBLE_EQ(layer->PathDecorations().Items(1)->ScaleX, 1);
  EXPECT_DOUBLE_EQ(layer->PathDecorations().Items(1)->ScaleY, 1);
}

// Height runs from 10 to 90 and Width from 0 to 50. In partSelection 2 picks the top value and 1
// the bottom value. The defaults come from the selection of the m1 layer: 90 for Height, and for
// Width, which it does not name, the bottom value 0 and not the listed defaultValue of 20.
TEST_F(GlyphsGlyphs, SmartLayersAndComponentPieces) {
  // The component of "user" comes before its smart base glyph in the list.
  ASSERT_EQ(Load(Document(QStringLiteral(
                     "{ glyphname = user; layers = ({ layerId = m1; shapes = ("
                     " { ref = bar; piece = { Height = 40; }; }, { ref = bar; }); }); },"
                     "{ glyphname = bar; partsSettings = ({ name = Height; bottomValue = 10; topValue = 90; },"
                     " { name = Width; bottomValue = 0; topValue = 50; defaultValue = 20; });"
                     " layers = ({ layerId = m1; partSelection = { Height = 2; }; },"
                     " { layerId = s1; associatedMasterId = m1; name = Tall; width = 321;"
                     "   partSelection = { Height = 2; Width = 1; };"
                     "   shapes = ({ nodes = ((0,0,l),(1,1,l)); }); anchors = ({ name = top; pos = (5, 6); }); },"
                     " { layerId = s2; associatedMasterId = m1; attr = { coordinates = (30); }; }); }"),
                          3)),
            QString());
  TGlyphContainer* bar = Glyph(QStringLiteral("bar"));
  ASSERT_TRUE(bar->IsSmartComponent());
  // The primary master's selection says 2: the axis default is its maximum.
  EXPECT_DOUBLE_EQ(bar->SmartAxes().Items(0)->DefaultValue, 90);
  EXPECT_DOUBLE_EQ(bar->SmartAxes().Items(1)->DefaultValue, 0);
  // The master layer is of another type, so the cast leaves the two extra layers in the order of
  // the file.
  std::vector<TGlyphLayerSmart*> smart;
  for (const auto& layer : bar->Layers())
    if (auto* s = dynamic_cast<TGlyphLayerSmart*>(layer.get())) smart.push_back(s);
  ASSERT_EQ(smart.size(), 2u);
  EXPECT_EQ(smart[0]->Name(), QStringLiteral("Tall"));
  // Tall selects the top of Height and the bottom of Width, giving 90 and 0, one value per axis in
  // axis order.
  EXPECT_EQ(smart[0]->SmartCoordinates().Values(), (std::vector<float>{90, 0}));
  EXPECT_DOUBLE_EQ(smart[0]->Metrics().ValueAW(), 321);
  EXPECT_EQ(smart[0]->Outline().Elements().Count(), 1);
  // A short coordinates list takes the defaults for the rest.
  EXPECT_EQ(smart[1]->SmartCoordinates().Values(), (std::vector<float>{30, 0}));
  EXPECT_EQ(smart[0]->SmartTuple().Count(), 2);
  const TOutlineElements& user = Layer(QStringLiteral("user"))->Outline().Elements();
  ASSERT_EQ(user.Count(), 2);
  // The piece sets Height to 40 and leaves Width at its default 0. The second component has no
  // piece and takes both defaults, 90 and 0.
  EXPECT_EQ(user.Items(0)->AsComponent()->Component().SmartCoordinates().Values(), (std::vector<float>{40, 0}));
  EXPECT_EQ(user.Items(1)->AsComponent()->Component().SmartCoordinates().Values(), (std::vector<float>{90, 0}));
}

TEST_F(GlyphsGlyphs, BracketLayersShareTheirGlyphAndVariation) {
  // The rule gives a minimum and no maximum. The x of the second node repeats the layer number and
  // so identifies the outline.
  const QString bracket = QStringLiteral(
      "{ layerId = b%1; associatedMasterId = %2; attr = { axisRules = ({ min = 600; }); }; shapes = ("
      " { nodes = ((0,0,l),(%1,0,l)); }); }");
  QString text = Document(QStringLiteral("{ glyphname = a; layers = ({ layerId = m1; }, { layerId = m2; }, %1, %2); },"
                                         "{ glyphname = b; layers = ({ layerId = m1; }, %3); }")
                              .arg(bracket.arg(1).arg(QStringLiteral("m1")), bracket.arg(2).arg(QStringLiteral("m2")),
                                   bracket.arg(3).arg(QStringLiteral("m1"))),
                          3);
  // Gives the font one axis with masters at 400 and 700; the upper end supplies the maximum that
  // the rules leave open.
  text.replace(QStringLiteral("fontMaster = ({ id = m1; }, { id = m2; });"),
               QStringLiteral("axes = ({ name = Weight; tag = wght; });\n"
                              "fontMaster = ({ id = m1; axesValues = (400); }, { id = m2; axesValues = (700); });"));
  ASSERT_EQ(Load(text), QString());
  // The alternate outlines of a go into a new glyph with the suffix .BRACKET. The layers of m1 and
  // m2 have the same rule, so they become two master layers of that one glyph, with x = 1 and x =
  // 2.
  TGlyphContainer* a = Glyph(QStringLiteral("a.BRACKET"));
  ASSERT_NE(a, nullptr);
  EXPECT_GE(a->GlyphIndex(), 2);  // after the listed glyphs
  EXPECT_EQ(Points(Layer(QStringLiteral("a.BRACKET"), 0)->Outline().Elements()), QStringLiteral("1,0* 0,0*"));
  EXPECT_EQ(Points(Layer(QStringLiteral("a.BRACKET"), 1)->Outline().Elements()), QStringLiteral("2,0* 0,0*"));
  ASSERT_NE(Glyph(QStringLiteral("b.BRACKET")), nullptr);
  TOpenTypeFeatureSet& set = font.FeatureSet();
  // Three bracket layers in two glyphs have the same range, so they share one variation with one
  // condition, 600 to 700.
  ASSERT_EQ(set.Variations().Count(), 1);
  TOpenTypeFeatureVariation* variation = set.Variations().Items(0);
  ASSERT_EQ(variation->Conditions().Count(), 1);
  EXPECT_DOUBLE_EQ(variation->Conditions().Items(0)->MinValue, 600);
  EXPECT_DOUBLE_EQ(variation->Conditions().Items(0)->MaxValue, 700);
  // The variation replaces FeatureFrom with FeatureTo inside the range. Both have the tag rvrn but
  // must be separate objects: the first is what the script lists, and the second holds the lookup
  // with the alternates.
  TOpenTypeFeature* alternate = variation->Substitutions().First()->FeatureTo;
  TOpenTypeFeature* base = variation->Substitutions().First()->FeatureFrom;
  EXPECT_TRUE(base->Tag() == FeatureTag("rvrn"));
  EXPECT_TRUE(alternate->Tag() == FeatureTag("rvrn"));
  EXPECT_NE(base, alternate);
  // A font without language systems gets the default one for it.
  TOpenTypeFeatureScript* dflt = set.Scripts().FindByEnum(ScriptTag("DFLT"));
  ASSERT_NE(dflt, nullptr);
  EXPECT_TRUE(dflt->ContainsFeature(base));
  // Both glyphs share one subtable, with an entry from a to a.BRACKET followed by one for b.
  auto* sub = dynamic_cast<TAbstractGSUBSimpleLookupSub*>(alternate->Lookups().First()->SubTables().First());
  ASSERT_NE(sub, nullptr);
  ASSERT_EQ(sub->Items().Count(), 2);
  EXPECT_EQ(sub->Items().Items(0)->Input().First()->Glyphs().Items(0), Glyph(QStringLiteral("a")));
  EXPECT_EQ(sub->Items().Items(0)->Output().First()->Glyphs().Items(0), a);
  EXPECT_EQ(sub->Items().Items(1)->Input().First()->Glyphs().Items(0), Glyph(QStringLiteral("b")));
}

// Two ranges of one glyph are two alternates: their outlines stay apart, and a
// glyph of the file named like the first keeps its own.
TEST_F(GlyphsGlyphs, EachBracketRangeHasAGlyphOfItsOwn) {
  // Here the rule text is a parameter: on an axis from 400 to 700 the ranges used are 600 and up,
  // and 500 and below, which do not overlap.
  const QString bracket = QStringLiteral(
      "{ layerId = b%1; associatedMasterId = m1; attr = { axisRules = ({ %2; }); }; shapes = ("
      " { nodes = ((0,0,l),(%1,0,l)); }); }");
  QString text = Document(QStringLiteral("{ glyphname = a; layers = ({ layerId = m1; }, { layerId = m2; }, %1, %2); },"
                                         "{ glyphname = a.BRACKET; layers = ({ layerId = m1; shapes = ("
                                         " { nodes = ((0,0,l),(9,0,l)); }); }); }")
                              .arg(bracket.arg(1).arg(QStringLiteral("min = 600")),
                                   bracket.arg(2).arg(QStringLiteral("max = 500"))),
                          3);
  text.replace(QStringLiteral("fontMaster = ({ id = m1; }, { id = m2; });"),
               QStringLiteral("axes = ({ name = Weight; tag = wght; });\n"
                              "fontMaster = ({ id = m1; axesValues = (400); }, { id = m2; axesValues = (700); });"));
  ASSERT_EQ(Load(text), QString());
  // The x values tell the outlines apart: 9 belongs to the file's own a.BRACKET, 1 to the first
  // range and 2 to the second. As the plain name is taken, the alternates are numbered from 2.
  EXPECT_EQ(Points(Layer(QStringLiteral("a.BRACKET"), 0)->Outline().Elements()), QStringLiteral("9,0* 0,0*"));
  EXPECT_EQ(Points(Layer(QStringLiteral("a.BRACKET.2"), 0)->Outline().Elements()), QStringLiteral("1,0* 0,0*"));
  EXPECT_EQ(Points(Layer(QStringLiteral("a.BRACKET.3"), 0)->Outline().Elements()), QStringLiteral("2,0* 0,0*"));
  // Unlike ranges cannot share a condition, so each has a variation of its own.
  EXPECT_EQ(font.FeatureSet().Variations().Count(), 2);
}

// A background is read like a layer, with shapes, anchors and hints of its own. Its path also
// starts at the last listed node, and the hint at (0, 1) names that node, so its id has to be that
// of the first point.
TEST_F(GlyphsGlyphs, BackgroundsWithTheirAnchorsAndHints) {
  ASSERT_EQ(Load(Document(QStringLiteral(
                     "{ glyphname = a; layers = ({ layerId = m1; background = { shapes = ({ nodes = ((0,0,l),(5,5,l)); });"
                     " anchors = ({ name = top; pos = (10.5, 20); }); hints = ({ type = Cap; name = a; origin = (0, 1); }); }; },"
                     " { layerId = h; associatedMasterId = m1; name = Sketch; background = { shapes = ("
                     " { nodes = ((1,1,l),(2,2,l)); }); }; }); }"),
                          3)),
            QString());
  TGlyphLayerMaster* layer = Layer(QStringLiteral("a"));
  TBackgroundLayer* background = layer->BackgroundIfExists();
  ASSERT_NE(background, nullptr);
  EXPECT_EQ(Points(background->Outline().Elements()), QStringLiteral("5,5* 0,0*"));
  ASSERT_EQ(background->PathDecorations().Count(), 1);
  EXPECT_EQ(background->PathDecorations().Items(0)->NodeId,
            background->Outline().Elements().Items(0)->AsPath()->Contour().Items(0)->GetNodeId());
  // The background has its own list of anchor sets, separate from the one in the feature set, but
  // the class top is found in the font's shared class list.
  TVarAnchorSetList* anchors = background->GetAnchors();
  ASSERT_NE(anchors, nullptr);
  TVarAnchorSet* set = anchors->ForceAnchorSet(font.FeatureSet().AnchorClasses().FindClass(QStringLiteral("top")), false);
  TOTGPOSAnchor* anchor = set->AnchorsLayers().ForceMaster(font.FontMasters().Items(0))->Anchors().ForceAnchor(0);
  EXPECT_EQ(anchor->XCoord, 10);
  EXPECT_EQ(anchor->YCoord, 20);
  // Nothing of the background reaches the master layer.
  EXPECT_EQ(layer->Outline().Elements().Count(), 0);
  // A helper layer can have a background as well. It belongs to no master of its own, so it is
  // found by its type and name.
  for (const auto& l : Glyph(QStringLiteral("a"))->Layers())
    if (auto* helper = dynamic_cast<TGlyphLayerDesignHelper*>(l.get()); helper && helper->Name() == QLatin1String("Sketch")) {
      ASSERT_NE(helper->BackgroundIfExists(), nullptr);
      EXPECT_EQ(Points(helper->BackgroundIfExists()->Outline().Elements()), QStringLiteral("2,2* 1,1*"));
    }
}

}  // namespace
