// Real files against a raster of the same file drawn by another program:
// QtSvg for SVG, poppler's pdftoppm for PDF and ghostscript for EPS. The
// contours filled at the same scale must cover the same pixels.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QSvgRenderer>

#include "formats/artwork/artworktestsupport.h"
#include "formats/artwork/contentstack.h"
#include "formats/artwork/epsdocument.h"
#include "formats/artwork/pdf/pdfdocument.h"
#include "formats/artwork/svgconverter.h"
#include "support/testsupport.h"

using namespace qm;

namespace {

// Converts artwork files to contours, paints them with Fill and compares the result with an image
// of the same file from another renderer. The two images must agree in scale, size and origin, so
// kScale sets the QtSvg image size, the resolution given to the peer programs and the mapping in
// Fill. For PDF and EPS the size comes from the peer's image and the origin from the document's
// bounding box. InkIoU then gives the share of dark pixels the two have in common, and 0.98 is the
// lowest share accepted.
constexpr double kScale = 4;  // pixels per unit

QString Fixture(const char* aName) { return qmtest::FixturePath(QStringLiteral("artwork/") + QLatin1String(aName)); }

// The contours filled black on white; (aLeft, aTop) lands on the image's
// top-left corner and y points up.
QImage Fill(const TOutlineContours& aContours, QSize aSize, double aLeft, double aTop) {
  QImage image(aSize, QImage::Format_Grayscale8);
  image.fill(255);
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  // With aLeft 0 and aTop 50, the point (10, 40) lands on pixel (40, 40): (10 - 0) * 4 across and
  // (50 - 40) * 4 down.
  auto at = [&](const TCoordinatePoint& p) { return QPointF((p.X - aLeft) * kScale, (aTop - p.Y) * kScale); };
  for (int i = 0; i < aContours.Count(); ++i) {
    const TContour& contour = aContours[i];
    const int n = contour.Count();
    if (n == 0) continue;
    path.moveTo(at(contour[0]->Coordinate));
    // Starts after the first point and runs up to n, so that k % n comes back to point 0 and draws
    // the closing segment. The first point must be on the curve, and off-curve points must come in
    // pairs followed by an on-curve point.
    for (int k = 1; k <= n;) {
      const TTrueTypePoint* p = contour[k % n];
      if (p->OnCurve) {
        path.lineTo(at(p->Coordinate));
        ++k;
      } else {
        // The wrap matters when the last segment is a curve: with on, off, off (n = 3), k = 1 uses
        // points 1, 2 and 0, and k = 4 ends the loop.
        path.cubicTo(at(p->Coordinate), at(contour[(k + 1) % n]->Coordinate), at(contour[(k + 2) % n]->Coordinate));
        k += 3;
      }
    }
    path.closeSubpath();
  }
  QPainter painter(&image);
  // Edge pixels turn grey; InkIoU counts values below 128 as ink, so a pixel about half covered
  // decides either way.
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(path, Qt::black);
  return image;
}

// Runs a peer program; the test fails loudly when it is missing.
QImage RunPeer(const QString& aProgram, const QStringList& aArguments, const QString& aOutput) {
  // An image left by an earlier run would otherwise be compared if the program failed to write a
  // new one.
  QFile::remove(aOutput);
  QProcess process;
  process.start(aProgram, aArguments);
  // False both when the program cannot be started and when 60 seconds pass. The checks here are
  // EXPECT because ASSERT cannot be used in a function that returns a value.
  EXPECT_TRUE(process.waitForFinished(60000)) << aProgram.toStdString() << " did not finish";
  EXPECT_EQ(process.exitCode(), 0) << aProgram.toStdString() << ": " << process.readAllStandardError().toStdString();
  QImage image(aOutput);
  // A null image has size 0 by 0, for which InkIoU returns 0, so the caller's comparison fails as
  // well.
  EXPECT_FALSE(image.isNull()) << aProgram.toStdString() << " wrote no image (scripts/setup.sh installs it)";
  return image;
}

TEST(ArtworkRasterTest, SvgFilesMatchQtSvg) {
  for (const char* name : {"arcs.svg", "transforms.svg", "use.svg", "viewbox.svg"}) {
    TSVGArtworkConverter converter;
    converter.LoadFromFile(Fixture(name));
    ASSERT_FALSE(converter.Contours().IsEmpty()) << name;
    QSvgRenderer renderer(Fixture(name));
    ASSERT_TRUE(renderer.isValid()) << name;
    const QRectF box = renderer.viewBoxF();
    // QSize holds integers, so fractions are cut off: a viewBox 10.3 units wide gives 41 pixels,
    // not 41.2.
    const QSize size((box.width() * kScale), (box.height() * kScale));
    QImage peer(size, QImage::Format_Grayscale8);
    peer.fill(255);
    {
      // The inner block ends this painter before the image is read for the comparison.
      QPainter painter(&peer);
      painter.setRenderHint(QPainter::Antialiasing);
      renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    // The converter puts the viewBox origin at (0, 0) and flips about its height.
    const QImage ours = Fill(converter.Contours(), size, 0, box.height());
    // Images of different size score -1 and two blank ones score 0, so neither can pass as a
    // match.
    EXPECT_GE(qmtest::InkIoU(ours, peer), 0.98) << name;
  }
}

TEST(ArtworkRasterTest, PdfFilesMatchPoppler) {
  for (const char* name : {"base.pdf", "objectstreams.pdf", "qdf.pdf", "ghostscript.pdf", "incremental.pdf",
                           "inherited-mediabox.pdf"}) {
    TPDFArtworkDocument document;
    document.LoadFromFile(Fixture(name));
    // The box is needed below to place the contours on the peer's page image.
    ASSERT_TRUE(document.TheBoundingBoxValid) << name;
    TOutlineContours contours(true);
    ContentStreamToContours(document.ContentsStream, contours, {}, false);
    ASSERT_FALSE(contours.IsEmpty()) << name;
    const QString stem = qmtest::TestOutputPath(QStringLiteral("poppler-") + QLatin1String(name));
    // A PDF unit is 1/72 inch, so 72 * 4 = 288 dpi gives four pixels per unit. pdftoppm is given
    // the stem and adds .png itself, which is why the output path differs from the argument.
    const QImage peer = RunPeer(QStringLiteral("/usr/bin/pdftoppm"),
                                {QStringLiteral("-r"), QString::number(72 * kScale), QStringLiteral("-gray"),
                                 QStringLiteral("-singlefile"), QStringLiteral("-png"), Fixture(name), stem},
                                stem + QStringLiteral(".png"));
    const QImage ours = Fill(contours, peer.size(), document.TheBoundingBoxLeft, document.TheBoundingBoxTop);
    EXPECT_GE(qmtest::InkIoU(ours, peer), 0.98) << name;
  }
}

TEST(ArtworkRasterTest, EpsFileMatchesGhostscript) {
  TEPSArtworkDocument document;
  document.LoadFromFile(Fixture("ghostscript.eps"));
  ASSERT_TRUE(document.TheBoundingBoxValid);
  TOutlineContours contours(true);
  // Unlike the PDF test, which passes false, this hands on what the EPS reader found out about the
  // meaning of C.
  ContentStreamToContours(document.ContentsStream, contours, {}, document.ProcessRelativeCurve);
  ASSERT_FALSE(contours.IsEmpty());
  const QString output = qmtest::TestOutputPath(QStringLiteral("ghostscript-eps.png"));
  // EPSCrop makes the page the size of the bounding box, so the image's top-left corner is the
  // box's left and top, as Fill expects.
  const QImage peer = RunPeer(QStringLiteral("/usr/bin/gs"),
                              {QStringLiteral("-q"), QStringLiteral("-dSAFER"), QStringLiteral("-dNOPAUSE"),
                               QStringLiteral("-dBATCH"), QStringLiteral("-sDEVICE=pnggray"), QStringLiteral("-dEPSCrop"),
                               QStringLiteral("-dGraphicsAlphaBits=4"), QStringLiteral("-r%1").arg(72 * kScale),
                               QStringLiteral("-sOutputFile=") + output, Fixture("ghostscript.eps")},
                              output);
  const QImage ours = Fill(contours, peer.size(), document.TheBoundingBoxLeft, document.TheBoundingBoxTop);
  EXPECT_GE(qmtest::InkIoU(ours, peer), 0.98);
}

}  // namespace
