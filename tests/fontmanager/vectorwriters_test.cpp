// The EPS and SVG texts of glyph layers: numbers, path commands, fills and
// the bytes written; the SVG of real glyphs against the off-screen renderer.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <algorithm>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontmanager/truetypefontmanager.vectorwriters.h"
#include "foundation/classes.streams.h"
#include "geometry/geometry.contourlist.h"
#include "outline/drawitdirect.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "fontdata/fontdata.records.h"
#include "outline/bitmappool.h"
#include "outline/outlineelements.h"
#include "support/actionharness.h"

namespace {

using namespace qm;
using qmtest::TActionHarness;

using qmtest::kNotoSans;

// A contour written as plain data, so that test tables can hold it: each tuple is x, y and whether
// the point lies on the curve. Unless told otherwise the contour is closed and quadratic.
struct TPoints {
  std::vector<std::tuple<double, double, bool>> Points;
  bool Closed = true;
  TBezierCurve Curve = TBezierCurve::bcQuadraticTTF;
};

std::unique_ptr<TContour> MakeContour(const TPoints& aPoints) {
  auto contour = std::make_unique<TContour>(aPoints.Curve);
  // The points are added as doubles because the tables contain fractions; 2.006 could not become
  // 2.01 if it were cut to a whole number first.
  for (const auto& [x, y, on] : aPoints.Points) contour->AddNewPointDouble(x, y, on);
  contour->SetClosed(aPoints.Closed);
  return contour;
}

// A layer of the given contours, in a font of aUnitsPerEm.
TGlyphLayerNew* LayerOf(TActionHarness& aHarness, int32_t aUnitsPerEm, const std::vector<TPoints>& aContours) {
  // The font's units per em sets the scale of the writers: at 1000 units and a size of 100, one
  // unit becomes 0.1.
  aHarness.Doc().GlobalMetrics().fUnitsPerEm = aUnitsPerEm;
  TGlyphLayerNew* layer = aHarness.Glyph(QStringLiteral("o"))->Layers().DefaultMaster();
  TOutlineElements& elements = layer->Outline().Elements();
  // Each call reuses the default master of "o", so a layer returned by an earlier call on the same
  // harness is the same object and now shows the new contours.
  elements.Clear();
  for (const TPoints& points : aContours) elements.AddPath(MakeContour(points));
  return layer;
}

// Latin-1 turns each byte into one character, so comparisons of the text are comparisons of the
// bytes written.
QString Text(const TMemoryStream& aStream) { return QString::fromLatin1(aStream.Bytes()); }

TEST(VectorNumbers, HundredthsAndShortestForms) {
  struct TCase {
    double Value;
    const char* Svg;
  };
  // The last three values lie exactly halfway between two hundredths, and binary holds them
  // exactly. They go to the even neighbour: 12.5 hundredths become 12, 37.5 become 38 and 62.5
  // become 62. A tiny negative value must give "0" without a minus sign, and trailing zeros are
  // dropped.
  for (const TCase& c : {TCase{12.5, "12.5"}, TCase{100, "100"}, TCase{-3.25, "-3.25"}, TCase{33.3, "33.3"},
                         TCase{-0.001, "0"}, TCase{0.125, "0.12"}, TCase{0.375, "0.38"}, TCase{0.625, "0.62"}}) {
    SCOPED_TRACE(c.Value);
    EXPECT_EQ(FormatSVGNumber(ToHundredths(c.Value)), QString::fromLatin1(c.Svg));
  }
}

// Covers where a path starts and how it ends. With no point on the curve, the ring starts midway
// between its last and first points, (0,100) and (0,0), so at 0,50. A contour that begins off the
// curve starts at its first on-curve point and uses the skipped point as the control of its
// closing curve.
TEST(VectorPathData, CommandsPerContourKind) {
  struct TCase {
    const char* Name;
    TPoints Points;
    const char* Expected;
  };
  // In the open contour the last off-curve point, (120,30), has no end point to curve to and is
  // left out, and no Z is written. An empty contour still gives the attribute, with nothing in it.
  const TCase cases[] = {
      {"quadratic ring of off-curve points",
       {{{0, 0, false}, {100, 0, false}, {100, 100, false}, {0, 100, false}}},
       "d=\"M 0,50 Q 0,0 50,0 Q 100,0 100,50 Q 100,100 50,100 Q 0,100 0,50 Z\""},
      {"quadratic starting off the curve",
       {{{50, 100, false}, {0, 0, true}, {100, 0, true}}},
       "d=\"M 0,0 L 100,0 Q 50,100 0,0 Z\""},
      {"open quadratic",
       {{{0, 0, true}, {50, 50, false}, {100, 0, true}, {120, 30, false}}, false},
       "d=\"M 0,0 Q 50,50 100,0\""},
      {"cubic",
       {{{0, 0, true}, {0, 50, false}, {50, 100, false}, {100, 100, true}}, true, TBezierCurve::bcCubicCFF},
       "d=\"M 0,0 C 0,50 50,100 100,100 Z\""},
      {"hundredths", {{{1.004, 2.006, true}, {3.3333, 4, true}}}, "d=\"M 1,2.01 L 3.33,4 Z\""},
      {"empty", {{}}, "d=\"\""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // With 1 as the second argument the coordinates come out as given, with y not turned over; the
    // flip appears only in the complete SVG documents tested below.
    EXPECT_EQ(SVGPathData(*MakeContour(c.Points), 1), QString::fromLatin1(c.Expected));
  }
}

TEST(VectorWriters, EPSCoordinatesAndBytes) {
  TActionHarness h;
  QString skip;
  if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  // At a factor of 0.1 the point (500,700) becomes 50.00 70.00 and 333 becomes 33.30: the EPS
  // keeps two decimals where the SVG numbers drop zeros.
  TGlyphLayerNew* layer = LayerOf(h, 1000, {{{{500, 700, true}, {333, 0, true}, {0, 0, true}}}});
  TOutlineWriters writers(h.Manager, {100, 0, 0, TPreferredBezierCurve::pbcAsIsQuadratic});
  // A fixed date makes the header line predictable.
  writers.CreationDate = QStringLiteral("1/2/2026 3:04 PM");
  TMemoryStream stream;
  writers.SaveLayerAsEPS(stream, layer, true);
  const QString text = Text(stream);
  EXPECT_TRUE(text.startsWith(QStringLiteral("%!PS-Adobe-3.0\r\n%%Creator: Quillmark\r\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("\r\n%%CreationDate: 1/2/2026 3:04 PM\r\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("\r\n0 J 0 j 1 w 10 M []0 d\r\n50.00 70.00 m\r\n")));
  EXPECT_TRUE(text.contains(QStringLiteral("\r\n33.30 0.00 l\r\n")));
  // The closed contour returns to its first point with an explicit line before it is finished.
  EXPECT_TRUE(text.contains(QStringLiteral("\r\n50.00 70.00 l\r\ns\r\nU\r\n")));
  EXPECT_TRUE(text.endsWith(QStringLiteral("%%Trailer\r\n%%EOF\r\n")));
  // Equal counts mean that no line feed stands without its carriage return.
  EXPECT_EQ(text.count(QStringLiteral("\r\n")), text.count(QLatin1Char('\n')));
  // The cast matters where char is signed: a byte of 0x80 or more would be negative there.
  for (char byte : stream.Bytes()) EXPECT_GT(static_cast<unsigned char>(byte), 0) << "not ASCII";
  for (char byte : stream.Bytes()) EXPECT_LT(static_cast<unsigned char>(byte), 0x80) << "not ASCII";

  // No contour, no EPS at all; the SVG is the empty document.
  TGlyphLayerNew* empty = LayerOf(h, 1000, {});
  TMemoryStream none;
  writers.SaveLayerAsEPS(none, empty, true);
  // The stream must stay at size 0, with not even a header, which also lets the SVG below start in
  // a clean stream.
  EXPECT_EQ(none.Size(), 0);
  writers.SaveLayerAsSVG(none, empty, true);
  EXPECT_TRUE(Text(none).endsWith(
      QStringLiteral("<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" width=\"0\" height=\"0\">\r\n</svg>\r\n")));
}

TEST(VectorWriters, SVGFillsByDirectionAndPlacement) {
  TActionHarness h;
  QString skip;
  if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  // An outer contour clockwise in font units, and a counter inside it.
  TGlyphLayerNew* layer = LayerOf(h, 1000,
                                  {{{{0, 0, true}, {0, 500, true}, {400, 500, true}, {400, 0, true}}},
                                   {{{100, 100, true}, {300, 100, true}, {300, 400, true}, {100, 400, true}}}});
  // Besides the size of 100, a position of 7 and 9 is passed. It shows up in the clipboard line,
  // while the path coordinates start at 0.
  TOutlineWriters writers(h.Manager, {100, 7, 9, TPreferredBezierCurve::pbcAsIsQuadratic});
  TMemoryStream stream;
  writers.SaveLayerAsSVG(stream, layer, true);
  const QStringList lines = Text(stream).split(QStringLiteral("\r\n"));
  // The lines are read by index up to 6, so a shorter text has to end the test here.
  ASSERT_GE(lines.size(), 7);
  EXPECT_EQ(lines[2],
            QStringLiteral("<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" "
                           "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" width=\"40\" height=\"50\">"));
  // The outline is 400 by 500 units, at 0.1 that is 40 by 50: x runs from 7 to 47 and y from 459
  // to 509.
  EXPECT_EQ(lines[3], QStringLiteral("<inkscape:clipboard min=\"7.00,459.00\" max=\"47.00,509.00\" />"));
  // SVG counts y downwards, so y becomes 50 - 0.1 * y: the font's (0,0) is written as 0,50 and
  // (0,500) as 0,0.
  EXPECT_EQ(lines[4], QStringLiteral("<path id=\"path0\" fill=\"#000000\" fill-rule=\"evenodd\" stroke=\"none\" "
                                     "d=\"M 0,50 L 0,0 L 40,0 L 40,50 Z\" />"));
  // This contour runs the opposite way to the outer one and is therefore filled grey. Its corner
  // (100,100) becomes 10,40.
  EXPECT_EQ(lines[5], QStringLiteral("<path id=\"path1\" fill=\"#cccccc\" fill-rule=\"evenodd\" stroke=\"none\" "
                                     "d=\"M 10,40 L 30,40 L 30,10 L 10,10 Z\" />"));
  EXPECT_EQ(lines[6], QStringLiteral("</svg>"));
}

// Ink is black and counters grey for both curve kinds, however the writer
// is asked to convert them: a cubic outline runs the other way round.
TEST(VectorWriters, SVGFillsInkAndCountersOfEitherCurveKind) {
  TActionHarness h;
  QString skip;
  if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  // Builds the outer square or the inner one. The two lists run in opposite directions, and a
  // cubic ring reverses whichever it gets, so the pair stays opposed for both curve kinds.
  const auto ring = [](TBezierCurve aCurve, bool aOuter) {
    std::vector<std::tuple<double, double, bool>> points =
        aOuter ? std::vector<std::tuple<double, double, bool>>{{0, 0, true}, {0, 500, true}, {400, 500, true}, {400, 0, true}}
               : std::vector<std::tuple<double, double, bool>>{{100, 100, true}, {300, 100, true}, {300, 400, true}, {100, 400, true}};
    // Quadratic ink runs clockwise, cubic ink counter-clockwise.
    if (aCurve == TBezierCurve::bcCubicCFF) std::reverse(points.begin(), points.end());
    return TPoints{points, true, aCurve};
  };
  for (const TBezierCurve curve : {TBezierCurve::bcQuadraticTTF, TBezierCurve::bcCubicCFF})
    for (const TPreferredBezierCurve format :
         {TPreferredBezierCurve::pbcAsIsQuadratic, TPreferredBezierCurve::pbcQuadraticTTF, TPreferredBezierCurve::pbcCubicCFF}) {
      // Six combinations share the checks below, so a failure has to name its curve kind and
      // output format.
      SCOPED_TRACE(testing::Message() << (curve == TBezierCurve::bcCubicCFF ? "cubic" : "quadratic") << ", written as "
                                      << int(format));
      TGlyphLayerNew* layer = LayerOf(h, 1000, {ring(curve, true), ring(curve, false)});
      TOutlineWriters writers(h.Manager, {100, 0, 0, format});
      TMemoryStream stream;
      writers.SaveLayerAsSVG(stream, layer, true);
      const QStringList lines = Text(stream).split(QStringLiteral("\r\n"));
      ASSERT_GE(lines.size(), 6);
      // Only the start of the line is compared, because the path data may differ with the curve
      // format asked for.
      EXPECT_TRUE(lines[4].startsWith(QStringLiteral("<path id=\"path0\" fill=\"#000000\""))) << lines[4].toStdString();
      EXPECT_TRUE(lines[5].startsWith(QStringLiteral("<path id=\"path1\" fill=\"#cccccc\""))) << lines[5].toStdString();
    }
}

TEST(VectorWriters, SaveAsSVGWritesOneFilePerGlyph) {
  TActionHarness h;
  QString skip;
  if (!h.OpenDejaVuSans(skip)) GTEST_SKIP() << skip.toStdString();
  const QString folder = qmtest::TestOutputPath(QStringLiteral("svgs"));
  // Files left by an earlier run would break the exact comparison of the folder's content below.
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  h.Select({h.Glyph(QStringLiteral("a"))->GlyphIndex(), h.Glyph(QStringLiteral("b"))->GlyphIndex(),
            h.Glyph(QStringLiteral("c"))->GlyphIndex()});
  // With several glyphs selected, the service is asked for a folder and the file names come from
  // the glyph names.
  h.UI.Choices = {folder};
  TOutlineWriters(h.Manager).SaveSVG();
  // One request for three glyphs: the folder is asked for once, not for each file.
  EXPECT_EQ(h.UI.Requests(QStringLiteral("folder")), QStringList{QStringLiteral("folder: Select folder for SVG files")});
  EXPECT_EQ(QDir(folder).entryList(QDir::Files), (QStringList{QStringLiteral("a.svg"), QStringLiteral("b.svg"),
                                                              QStringLiteral("c.svg")}));
  QFile a(folder + QStringLiteral("/a.svg"));
  ASSERT_TRUE(a.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QSvgRenderer(a.readAll()).isValid());
  // One glyph: the file chosen.
  h.Select({h.Glyph(QStringLiteral("o"))->GlyphIndex()});
  // With a single glyph the answer is the full file name, so the glyph's name plays no part in it.
  h.UI.Choices = {folder + QStringLiteral("/single.svg")};
  TOutlineWriters(h.Manager).SaveSVG();
  EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/single.svg")));
}

// Draws each glyph twice at the same size, once from the written SVG through Qt and once with the
// program's own renderer, and counts the pixels that differ. Both images need the same scale and
// the same left and top edge, or the count would measure the shift and not the shapes.
TEST(VectorWriters, SVGOfRealGlyphsMatchesTheRenderer) {
  TActionHarness h;
  QString skip;
  if (!h.OpenFont(QString::fromLatin1(kNotoSans), skip)) GTEST_SKIP() << skip.toStdString();
  const double ppem = 300;
  TOutlineWriters writers(h.Manager, {ppem, 0, 0, TPreferredBezierCurve::pbcAsIsQuadratic});
  for (const QString& name : {QStringLiteral("a"), QStringLiteral("g")}) {
    SCOPED_TRACE(name.toStdString());
    TGlyphLayerNew* layer = h.Glyph(name)->Layers().DefaultMaster();
    TMemoryStream stream;
    writers.SaveLayerAsSVG(stream, layer, true);
    QSvgRenderer svg(stream.Bytes());
    ASSERT_TRUE(svg.isValid());
    const QSize size = svg.defaultSize();
    // A document with a tiny or missing size would leave hardly any pixels to compare.
    ASSERT_GT(size.width(), 50);
    QImage fromSvg(size, QImage::Format_ARGB32_Premultiplied);
    // The SVG paints only its paths, so the ground has to be white beforehand.
    fromSvg.fill(Qt::white);
    {
      // The inner scope ends the painter before the image's pixels are read.
      QPainter painter(&fromSvg);
      svg.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    // The same scale the writer uses: with 1000 units per em it is 0.3.
    const double s = ppem / h.Doc().GlobalMetrics().fUnitsPerEm;
    TOutlineContours contours;
    // Decomposing brings the contours of components along, so the box covers the whole glyph even
    // when it is a composite.
    for (int i = 0; i < layer->Outline().Elements().Count(); ++i)
      layer->Outline().Elements()[i]->CopyDecomposed(contours);
    const TDoubleRect box = contours.CalculateContourVisualBoundings();
    QImage fromRenderer(size, kDrawImageFormat);
    fromRenderer.fill(Qt::white);
    TOutlineDrawOptions options;
    options.GlyphDrawMode = TGlyphDrawMode::gdmMonochrome;
    options.GlyphOutlineMode = TGlyphOutlineMode::gomWinding;
    options.FillOutline = true;
    options.FillColor = 0xFF000000u;
    options.LineColor = 0xFF000000u;
    options.FillBackground = true;
    options.BackgroundColor = 0xFFFFFFFFu;
    TOutlinePositionScaleTransformData data;
    data.Layer = layer->BaseLayer();
    // Moves the outline's box to the image's corner, where the SVG has it. A Left of 50 at a scale
    // of 0.3 gives an origin x of -15, which puts the left edge on column 0.
    data.Origin = TPointF{float(-box.Left * s), float(box.Bottom * s)};
    data.Scale = s;
    DrawLayerOnBitmap(fromRenderer, *layer, options, data);
    // Ink: darker than mid grey, so the light counters of the SVG count as
    // holes, as the renderer leaves them.
    int ink = 0, differ = 0;
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x) {
        // The counter grey #cccccc has a grey value of 204, well above the limit of 128.
        const bool a = qGray(fromSvg.pixel(x, y)) < 128;
        const bool b = qGray(fromRenderer.pixel(x, y)) < 128;
        ink += b;
        differ += a != b;
      }
    // Two blank images would agree perfectly, so a fair amount of ink is required first.
    ASSERT_GT(ink, 1000);
    // Fewer than one differing pixel for every 25 of ink is allowed, since the two renderers may
    // treat edge pixels differently: with 5000 ink pixels the count must stay below 200.
    EXPECT_LT(differ, ink / 25) << differ << " of " << ink;
  }
}

}  // namespace
