// The SVG converter: coordinate systems, shapes, groups, `use`, transforms,
// and the path data grammar with its commands and arcs.
#include <gtest/gtest.h>

#include <cmath>

#include "formats/artwork/artworkbytes.h"
#include "formats/artwork/artworktestsupport.h"
#include "formats/artwork/svgconverter.h"
#include "foundation/utils.exceptions.h"

using namespace qm;

namespace {

// Turns SVG text into contours and compares their written form with expected strings. Documents
// reach the converter as UTF-8 bytes, and qmtest::Describe writes the contours in order, parted by
// " | ", with "~" before control points off the curve. The table tests go through this helper,
// which builds a new converter for every call, so no row can affect another. Tests that need exact
// coordinates, or that look at the contours after an error, build their converter themselves.
QString Convert(const QString& aSvg) {
  TSVGArtworkConverter converter;
  converter.LoadFromBytes(aSvg.toUtf8());
  return qmtest::Describe(converter.Contours());
}

// One arg call fills both places in a single pass, so a percent sign in an attribute or body
// cannot be taken for a placeholder. The rows that write xlink:href need the prefix declared here.
QString Svg(const char* aRootAttributes, const char* aBody) {
  return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" %1>%2</svg>")
      .arg(QLatin1String(aRootAttributes), QLatin1String(aBody));
}

// Path data in an svg without a flip.
QString Path(const char* aData) {
  // The data lands inside a double-quoted attribute, so it must hold no quote, ampersand or
  // less-than sign.
  return Convert(QStringLiteral("<svg><path d=\"%1\"/></svg>").arg(QLatin1String(aData)));
}

struct TSvgCase {
  const char* fName;
  const char* fRootAttributes;
  const char* fBody;
  const char* fExpected;
};

// The flips can be checked on the rectangle with y 20 and height 40. A viewBox of height 100 gives
// 100 - 20 = 80 and 100 - 60 = 40; height="100" alone gives 50 - 20 = 30 and 50 - 60 = -10; a
// viewBox origin of 10 is taken off first, so y is 100 - (20 - 10) = 90. In a transform list the
// last entry applies first: translate(10 0) scale(2) takes x = 1 to 2 and then to 12.
const TSvgCase kDocuments[] = {
    {"viewBox flips", "viewBox=\"0 0 100 100\"", "<rect x=\"10\" y=\"20\" width=\"30\" height=\"40\"/>",
     "(10,80) (40,80) (40,40) (10,40)"},
    {"height flips about its half", "height=\"100\"", "<rect x=\"10\" y=\"20\" width=\"30\" height=\"40\"/>",
     "(10,30) (40,30) (40,-10) (10,-10)"},
    {"no flip without either", "", "<rect x=\"10\" y=\"20\" width=\"30\" height=\"40\"/>",
     "(10,20) (40,20) (40,60) (10,60)"},
    {"viewBox wins over height", "height=\"500\" viewBox=\"0 0 100 100\"", "<rect x=\"10\" y=\"20\" width=\"30\" height=\"40\"/>",
     "(10,80) (40,80) (40,40) (10,40)"},
    {"viewBox origin applied", "viewBox=\"10 10 100 100\"", "<rect x=\"10\" y=\"20\" width=\"30\" height=\"40\"/>",
     "(0,90) (30,90) (30,50) (0,50)"},
    {"viewBox with commas", "viewBox=\"0,0,100,100\"", "<rect x=\"10\" y=\"20\" width=\"30\" height=\"40\"/>",
     "(10,80) (40,80) (40,40) (10,40)"},
    {"group transform", "", "<g transform=\"translate(5, 5)\"><rect x=\"0\" y=\"0\" width=\"1\" height=\"1\"/></g>"
     "<rect x=\"0\" y=\"0\" width=\"1\" height=\"1\"/>", "(5,5) (6,5) (6,6) (5,6) | (0,0) (1,0) (1,1) (0,1)"},
    {"units dropped", "", "<rect width=\"10px\" height=\"2mm\"/>", "(0,0) (10,0) (10,2) (0,2)"},
    {"zero width skipped", "", "<rect width=\"0\" height=\"2\"/><rect width=\"3\"/>", ""},
    {"circle", "", "<circle r=\"10\"/>",
     "(0,-10) ~(-5.5228,-10) ~(-10,-5.5228) (-10,0) ~(-10,5.5228) ~(-5.5228,10) (0,10) ~(5.5228,10) "
     "~(10,5.5228) (10,0) ~(10,-5.5228) ~(5.5228,-10)"},
    {"ellipse needs both radii", "", "<ellipse rx=\"3\"/>", ""},
    {"polygon", "", "<polygon points=\"0,0 10,0 10,10 0,0\"/>", "(0,0) (10,0) (10,10)"},
    {"use of a definition", "", "<defs><rect id=\"r\" width=\"1\" height=\"1\"/></defs><use xlink:href=\"#r\" x=\"5\" y=\"7\"/>",
     "(5,7) (6,7) (6,8) (5,8)"},
    {"href without prefix", "", "<defs><rect id=\"r\" width=\"1\" height=\"1\"/></defs><use href=\"#r\" x=\"2\"/>",
     "(2,0) (3,0) (3,1) (2,1)"},
    {"use outside defs draws nothing", "", "<rect id=\"r\" width=\"1\" height=\"1\"/><use xlink:href=\"#r\" x=\"5\"/>",
     "(0,0) (1,0) (1,1) (0,1)"},
    {"defs itself draws nothing", "", "<defs><rect width=\"1\" height=\"1\"/></defs>", ""},
    {"lines, text and images ignored", "", "<line x1=\"0\" y1=\"0\" x2=\"5\" y2=\"5\"/><text>a</text>", ""},
    {"rotate", "", "<path d=\"M 1 0 L 2 0 L 2 1\" transform=\"rotate(90)\"/>", "(0,1) (0,2) (-1,2)"},
    {"rotate about a centre", "", "<path d=\"M 10 0 L 20 10 L 10 20\" transform=\"rotate(90 10 10)\"/>",
     "(20,10) (10,20) (0,10)"},
    {"matrix", "", "<path d=\"M 1 1 L 2 1 L 2 2\" transform=\"matrix(2 0 0 3 10 20)\"/>", "(12,23) (14,23) (14,26)"},
    {"scale with one value", "", "<path d=\"M 1 1 L 2 1 L 2 2\" transform=\"scale(2)\"/>", "(2,2) (4,2) (4,4)"},
    {"transforms compose in order", "", "<path d=\"M 1 0 L 2 0 L 2 1\" transform=\"translate(10 0) scale(2)\"/>",
     "(12,0) (14,0) (14,2)"},
    {"skewX", "", "<path d=\"M 0 0 L 1 0 L 0 1\" transform=\"skewX(45)\"/>", "(0,0) (1,0) (1,1)"},
    {"skewX near 90 ignored", "", "<path d=\"M 0 0 L 1 0 L 0 1\" transform=\"skewX(89.95)\"/>", "(0,0) (1,0) (0,1)"},
    {"Inkscape clipboard box", "viewBox=\"0 0 100 100\"",
     "<inkscape:clipboard min=\"5,6\" max=\"50,60\"/><path d=\"M 0 0 L 1 0 L 1 1\"/>", "(5,60) (6,60) (6,59)"},
};

TEST(SvgConverterTest, DocumentsConvert) {
  for (const TSvgCase& c : kDocuments)
    EXPECT_EQ(Convert(Svg(c.fRootAttributes, c.fBody)), QString::fromLatin1(c.fExpected)) << c.fName;
}

TEST(SvgConverterTest, NestingBeyondSixteenLevelsIsNotConverted) {
  // The rectangle counts as a level, so the loop starts at 1 and adds aLevels - 1 groups: 17
  // levels are 16 groups around one rectangle.
  auto nested = [](int aLevels) {
    QString body = QStringLiteral("<rect width=\"1\" height=\"1\"/>");
    for (int i = 1; i < aLevels; ++i) body = QStringLiteral("<g>") + body + QStringLiteral("</g>");
    return QStringLiteral("<svg>") + body + QStringLiteral("</svg>");
  };
  EXPECT_EQ(Convert(nested(17)), QStringLiteral("(0,0) (1,0) (1,1) (0,1)"));
  EXPECT_EQ(Convert(nested(18)), QString());
}

TEST(SvgConverterTest, SelfReferencesAndFanOutEnd) {
  // A definition that uses itself stops at the depth limit.
  const QString loop = Svg("", "<defs><g id=\"a\"><rect width=\"1\" height=\"1\"/><use xlink:href=\"#a\" x=\"1\"/></g></defs>"
                               "<use xlink:href=\"#a\"/>");
  TSVGArtworkConverter converter;
  converter.LoadFromBytes(loop.toUtf8());
  // The count fits the limit of 17 levels from the nesting test: the outer use is level 1, the
  // group it draws level 2, and its rectangle level 3. Every further round adds a use and a group,
  // so rectangles fall on levels 3, 5, up to 17, which makes 8.
  EXPECT_EQ(converter.Contours().Count(), 8);

  // Ten uses of ten uses of ... would convert 10^16 rectangles.
  QString defs = QStringLiteral("<g id=\"d0\"><rect width=\"1\" height=\"1\"/></g>");
  for (int level = 1; level <= 16; ++level) {
    defs += QStringLiteral("<g id=\"d%1\">").arg(level);
    // The document stays small while the work grows tenfold per level. The depth limit is no help
    // on its own, as eight rounds of ten uses already make 10^8 visits.
    for (int i = 0; i < 10; ++i) defs += QStringLiteral("<use xlink:href=\"#d%1\"/>").arg(level - 1);
    defs += QStringLiteral("</g>");
  }
  const QString bomb = QStringLiteral("<svg xmlns:xlink=\"http://www.w3.org/1999/xlink\"><defs>") + defs +
                       QStringLiteral("</defs><use xlink:href=\"#d16\"/></svg>");
  TSVGArtworkConverter fanOut;
  try {
    fanOut.LoadFromBytes(bomb.toUtf8());
    FAIL() << "no error";
  } catch (const EArtworkError& e) {
    // Malformed XML raises the same exception type, so the message is what shows that the fan-out
    // bound stopped the load.
    EXPECT_TRUE(e.Message().contains(QStringLiteral("fan out"))) << e.Message().toStdString();
  }
}

TEST(SvgConverterTest, EntityExpansionIsBounded) {
  // Ten entities of ten times the one before: a billion copies if expanded.
  QString doctype = QStringLiteral("<!DOCTYPE svg [<!ENTITY e0 \"M 0 0 L 1 0 L 1 1 Z \">");
  // Entity e1 is ten copies of e0, e2 ten of e1, up to e9 with 10^9 copies. One copy is one closed
  // triangle, so the number of contours shows how far the expansion went.
  for (int i = 1; i <= 9; ++i) {
    doctype += QStringLiteral("<!ENTITY e%1 \"").arg(i);
    for (int k = 0; k < 10; ++k) doctype += QStringLiteral("&e%1;").arg(i - 1);
    doctype += QStringLiteral("\">");
  }
  doctype += QStringLiteral("]>");
  // Declared outside the try block so that its contours can be counted after a refusal too.
  // Raising EArtworkError and ending with few contours are both accepted.
  TSVGArtworkConverter converter;
  try {
    converter.LoadFromBytes((doctype + QStringLiteral("<svg><path d=\"&e9;\"/></svg>")).toUtf8());
  } catch (const EArtworkError&) {
  }
  EXPECT_LT(converter.Contours().Count(), 100000);
}

TEST(SvgConverterTest, BadDocumentsRaiseOrGiveNothing) {
  EXPECT_THROW(Convert(QStringLiteral("<svg><path d=\"M 0 0\"></svg>")), EArtworkError);
  EXPECT_EQ(Convert(QStringLiteral("<html><rect width=\"1\" height=\"1\"/></html>")), QString());
  EXPECT_THROW(Convert(Svg("", "<path d=\"M 0 0 L 1 1\" transform=\"rotate(4x5)\"/>")), Exception);
  // Either factor fits a double, but their product of 1e600 passes the largest value of about
  // 1.8e308 and becomes infinite, which must raise instead of reaching the contours.
  EXPECT_THROW(Convert(Svg("", "<path d=\"M 1 0 L 1 1 L 0 1\" transform=\"scale(1e300) scale(1e300)\"/>")),
               EArtworkError);
}

struct TPathCase {
  const char* fData;
  const char* fExpected;
};

// Quadratic curves come out as cubic ones whose control points lie two thirds of the way to the
// quadratic one: Q 30 30 60 0 from the origin gives (20,20) and (40,20). T mirrors the last
// control point to (90,-30), which gives (80,-20) and (100,-20). Arc radii too short for the chord
// grow until they fit, and a zero radius makes a line. Arc flags are single digits, so 0120 reads
// as 0, 1 and 20. An unknown character ends the data but keeps the points before it.
const TPathCase kPaths[] = {
    {"M 0 0 L 10 0 L 10 10 Z", "(0,0) (10,0) (10,10)"},
    {"M 0 0 L 10 0 L 10 10 L 0 0", "(0,0) (10,0) (10,10)"},
    {"M 0 0 L 10 0 10 10 0 10 z", "(0,0) (10,0) (10,10) (0,10)"},
    {"M 10 10 h 5 v 5 h -5 z", "(10,10) (15,10) (15,15) (10,15)"},
    {"M 0 0 Q 30 30 60 0", "(0,0) ~(20,20) ~(40,20) (60,0)"},
    {"M 0 0 Q 30 30 60 0 T 120 0", "(0,0) ~(20,20) ~(40,20) (60,0) ~(80,-20) ~(100,-20) (120,0)"},
    {"M 0 0 C 0 10 10 10 10 0 S 20 -10 20 0", "(0,0) ~(0,10) ~(10,10) (10,0) ~(10,-10) ~(20,-10) (20,0)"},
    {"M 0 0 c 0 10 10 10 10 0 s 10 -10 10 0", "(0,0) ~(0,10) ~(10,10) (10,0) ~(10,-10) ~(20,-10) (20,0)"},
    {"M 0 0 S 5 5 10 0", "(0,0) ~(0,0) ~(5,5) (10,0)"},
    {"M 0 0 C 0 10 10 10 10 0 20 -10 30 -10 40 0", "(0,0) ~(0,10) ~(10,10) (10,0) ~(20,-10) ~(30,-10) (40,0)"},
    {"M 0 0 q 30 30 60 0 t 60 0", "(0,0) ~(20,20) ~(40,20) (60,0) ~(80,-20) ~(100,-20) (120,0)"},
    {"m 5 5 l 10 0 0 10", "(5,5) (15,5) (15,15)"},
    {"M 0 0 L 10 0 L 10 10 M 20 20 L 30 20 L 30 30", "(0,0) (10,0) (10,10) | (20,20) (30,20) (30,30)"},
    {"M 0 0 L 10 0 L 10 10 L 0 0 M 20 20 L 30 20 L 30 30", "(0,0) (10,0) (10,10) | (20,20) (30,20) (30,30)"},
    {"M 0 0 L 10 0 L 10 10 Z L 0 10 L 5 20 Z", "(0,0) (10,0) (10,10) | (0,0) (0,10) (5,20)"},
    {"M 0 0 L 10 0 L 10 10 Z m 20 0 l 10 0 l 0 10 z", "(0,0) (10,0) (10,10) | (20,0) (30,0) (30,10)"},
    {"M 5 5", ""},
    {"M 0 0 L 10 0 L 10 10 z m 0 0", "(0,0) (10,0) (10,10)"},
    {"M1E-3,+5L10-5.5.5 7", "(0.001,5) (10,-5.5) (0.5,7)"},
    {"M 0,0 L 1e1,0 L 10,1e+1", "(0,0) (10,0) (10,10)"},
    {"M 0 0 H 10,20 V 5", "(0,0) (10,0) (20,0) (20,5)"},
    {"M 0 0 L 10 0 # L 20 20", "(0,0) (10,0)"},
    {"M 0 0\tL 10 0\nL 10 10\r", "(0,0) (10,0) (10,10)"},
    {"M 0 0 A 10 10 0 0 1 20 0",
     "(0,0) ~(0,-5.5228) ~(4.4772,-10) (10,-10) ~(15.5228,-10) ~(20,-5.5228) (20,0)"},
    {"M 0 0 A 10 10 0 0 0 20 0",
     "(0,0) ~(0,5.5228) ~(4.4772,10) (10,10) ~(15.5228,10) ~(20,5.5228) (20,0)"},
    {"M 0 0 A 1 1 0 0 1 20 0",
     "(0,0) ~(0,-5.5228) ~(4.4772,-10) (10,-10) ~(15.5228,-10) ~(20,-5.5228) (20,0)"},
    {"M 0 0 A -10 10 0 0 1 20 0",
     "(0,0) ~(0,-5.5228) ~(4.4772,-10) (10,-10) ~(15.5228,-10) ~(20,-5.5228) (20,0)"},
    {"M 0 0 A10 10 0 0120 0",
     "(0,0) ~(0,-5.5228) ~(4.4772,-10) (10,-10) ~(15.5228,-10) ~(20,-5.5228) (20,0)"},
    {"M 0 0 A 0 10 0 0 1 20 0", "(0,0) (20,0)"},
    {"M 0 0 A 10 10 0 0 1 0 0 L 5 5", "(0,0) (5,5)"},
    {"M 0 0 a 10 10 0 0 1 20 0",
     "(0,0) ~(0,-5.5228) ~(4.4772,-10) (10,-10) ~(15.5228,-10) ~(20,-5.5228) (20,0)"},
};

TEST(SvgPathDataTest, CommandsMakePoints) {
  for (const TPathCase& c : kPaths) EXPECT_EQ(Path(c.fData), QString::fromLatin1(c.fExpected)) << c.fData;
}

TEST(SvgPathDataTest, LargeArcsFollowTheirCircle) {
  // Three quarters of a circle about (10, 10), its axes turned: three
  // segments whose on-curve points lie on the circle, the last exactly on
  // the end point, and whose midpoints lie on it too.
  TSVGArtworkConverter converter;
  // Radius 10 through (10,0) and (0,10) allows the centres (0,0) and (10,10); the large-arc and
  // sweep flags pick the second. Turning a circle by 45 degrees must not change it.
  converter.LoadFromBytes("<svg><path d=\"M 10 0 A 10 10 45 1 1 0 10\"/></svg>");
  const TContour& contour = converter.Contours()[0];
  // One starting point and three points for each of three cubic segments make 10. The indexing
  // below relies on this, hence ASSERT.
  ASSERT_EQ(contour.Count(), 10);
  for (int i = 0; i + 3 < contour.Count(); i += 3) {
    const TCoordinatePoint p0 = contour[i]->Coordinate, p1 = contour[i + 1]->Coordinate,
                           p2 = contour[i + 2]->Coordinate, p3 = contour[i + 3]->Coordinate;
    EXPECT_NEAR(std::hypot(p3.X - 10, p3.Y - 10), 10, 1e-9) << i;
    // This is the cubic at t = 1/2. It tests the control points, which the end points alone would
    // not.
    const double mx = (p0.X + 3 * p1.X + 3 * p2.X + p3.X) / 8, my = (p0.Y + 3 * p1.Y + 3 * p2.Y + p3.Y) / 8;
    EXPECT_NEAR(std::hypot(mx - 10, my - 10), 10, 0.01) << i;
  }
  // Compared exactly: an end point worked out from the centre and an angle would usually be off by
  // a rounding error.
  EXPECT_EQ(contour.Last()->Coordinate.X, 0);
  EXPECT_EQ(contour.Last()->Coordinate.Y, 10);
}

TEST(SvgPathDataTest, MissingNumbersRaise) {
  // A missing number raises, unlike the unknown character in the table above, which ends the data
  // quietly.
  EXPECT_THROW(Path("M 10"), Exception);
  EXPECT_THROW(Path("M 0 0 L 5"), Exception);
}

TEST(SvgPathDataTest, NumberTokens) {
  struct TTokens {
    const char* fText;
    const char* fTokens;
  };
  // A sign opens a new number except right after the exponent letter, and a second decimal point
  // opens one too: 2.5e+2-1 splits into 2.5e+2 and -1, and .5.5 into .5 and .5.
  const TTokens cases[] = {
      {"10-5", "10|-5"}, {".5.5", ".5|.5"}, {"1e-3", "1e-3"}, {"1E-3", "1E-3"}, {"+5", "+5"},
      {"2.5e+2-1", "2.5e+2|-1"}, {"  7  8", "7|8"},
  };
  for (const TTokens& c : cases) {
    const QString text = QString::fromLatin1(c.fText);
    int position = 0;
    QStringList tokens;
    for (QString token = ReadNumberToken(text, position, true); !token.isEmpty();
         token = ReadNumberToken(text, position, true))
      tokens << token;
    EXPECT_EQ(tokens.join(QLatin1Char('|')), QString::fromLatin1(c.fTokens)) << c.fText;
  }
}

}  // namespace
