#pragma once
// What the artwork tests share: contours written as text, and the overlap of
// two rasters.
#include <QImage>
#include <QString>
#include <QStringList>

#include <cmath>

#include "foundation/utils.numbers.h"
#include "geometry/geometry.contourlist.h"

namespace qmtest {

// "(x,y)" per on-curve point, "~(x,y)" per off-curve one, numbers to four
// decimals; contours joined by " | ".
inline QString Describe(const qm::TOutlineContours& aContours) {
  QStringList contours;
  auto number = [](double v) {
    const double rounded = std::round(v * 10000) / 10000;
    return qm::FloatToStrInvariant(rounded == 0 ? 0.0 : rounded);
  };
  for (int i = 0; i < aContours.Count(); ++i) {
    QStringList points;
    for (const qm::TTrueTypePoint* p : aContours[i])
      points << (p->OnCurve ? QString() : QStringLiteral("~")) + QLatin1Char('(') + number(p->Coordinate.X) +
                    QLatin1Char(',') + number(p->Coordinate.Y) + QLatin1Char(')');
    contours << points.join(QLatin1Char(' '));
  }
  return contours.join(QStringLiteral(" | "));
}

// Intersection over union of the dark pixels of two images of one size.
inline double InkIoU(const QImage& aA, const QImage& aB) {
  const QImage a = aA.convertToFormat(QImage::Format_Grayscale8);
  const QImage b = aB.convertToFormat(QImage::Format_Grayscale8);
  if (a.size() != b.size()) return -1;
  int64_t both = 0, either = 0;
  for (int y = 0; y < a.height(); ++y) {
    const uchar* ra = a.constScanLine(y);
    const uchar* rb = b.constScanLine(y);
    for (int x = 0; x < a.width(); ++x) {
      const bool ia = ra[x] < 128, ib = rb[x] < 128;
      both += ia && ib;
      either += ia || ib;
    }
  }
  return either == 0 ? 0 : double(both) / double(either);
}

}  // namespace qmtest
