#pragma once
// Small helpers of the outline tests: element lists built from point lists,
// and drawing commands read back from a painter path.
#include <QPainterPath>
#include <QString>
#include <QStringList>

#include <cmath>
#include <memory>
#include <vector>

#include "geometry/contourbuilder.h"
#include "outline/outlineelements.h"

namespace qmtest {

inline qm::TOutlinePath* AddQuadratic(qm::TOutlineElements& aList, const std::vector<TPt>& aPoints,
                                      bool aClosed = true) {
  return aList.AddPath(Quadratic(aPoints, aClosed));
}

inline qm::TOutlinePath* AddCubic(qm::TOutlineElements& aList, const std::vector<TPt>& aPoints, bool aClosed = true) {
  return aList.AddPath(Cubic(aPoints, aClosed));
}

inline qm::TCM Identity() {
  qm::TCM m;
  qm::MatrixIdentity(m);
  return m;
}

// The path's commands as text: "M x y", "L x y", "Q cx cy x y" for a cubic
// that is an elevated quadratic, "C ..." otherwise. Coordinates rounded to
// 1/1000.
inline QStringList PathCommands(const QPainterPath& aPath) {
  QStringList result;
  auto n = [](double v) { return QString::number(std::round(v * 1000) / 1000); };
  QPointF current;
  for (int i = 0; i < aPath.elementCount(); ++i) {
    const QPainterPath::Element e = aPath.elementAt(i);
    if (e.type == QPainterPath::MoveToElement) {
      result << QStringLiteral("M %1 %2").arg(n(e.x), n(e.y));
      current = QPointF(e.x, e.y);
    } else if (e.type == QPainterPath::LineToElement) {
      result << QStringLiteral("L %1 %2").arg(n(e.x), n(e.y));
      current = QPointF(e.x, e.y);
    } else if (e.type == QPainterPath::CurveToElement) {
      const QPointF c1(e.x, e.y);
      const QPointF c2(aPath.elementAt(i + 1).x, aPath.elementAt(i + 1).y);
      const QPointF end(aPath.elementAt(i + 2).x, aPath.elementAt(i + 2).y);
      const QPointF q1 = current + (c1 - current) * 1.5;
      const QPointF q2 = end + (c2 - end) * 1.5;
      if (std::abs(q1.x() - q2.x()) < 1e-3 && std::abs(q1.y() - q2.y()) < 1e-3)
        result << QStringLiteral("Q %1 %2 %3 %4").arg(n(q1.x()), n(q1.y()), n(end.x()), n(end.y()));
      else
        result << QStringLiteral("C %1 %2 %3 %4 %5 %6")
                      .arg(n(c1.x()), n(c1.y()), n(c2.x()), n(c2.y()), n(end.x()), n(end.y()));
      current = end;
      i += 2;
    }
  }
  return result;
}

}  // namespace qmtest
