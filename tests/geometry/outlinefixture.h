#pragma once
// Reader of tests/fixtures/dejavu_outlines.txt (written by
// make_dejavu_outlines.py): real TrueType outlines with reference boxes and
// crossings computed by fontTools. Header-only so that benchmarks and the
// tests of later geometry folders can read it too.
#include <QFile>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <memory>
#include <stdexcept>
#include <vector>

#include "geometry/outlinecontours.h"

namespace qmtest {

struct TFixturePoint {
  double X = 0;
  double Y = 0;
  bool OnCurve = false;
};

struct TFixtureProbe {
  qm::TLineDouble Line{};
  std::vector<qm::TCoordinatePoint> Hits;  // sorted by X, then Y
};

struct TFixtureGlyph {
  QString Name;
  std::vector<std::vector<TFixturePoint>> Contours;
  qm::TDoubleRect ControlBox;  // every point
  qm::TDoubleRect TightBox;    // the drawn curves
  std::vector<TFixtureProbe> Probes;
  bool HasShiftedHits = false;
  qm::TCoordinatePoint Shift;
  std::vector<qm::TCoordinatePoint> ShiftedHits;  // crossings with the glyph moved by Shift
};

inline std::vector<qm::TCoordinatePoint> ReadFixturePoints(const QStringList& aFields, int aFrom, int aCount) {
  std::vector<qm::TCoordinatePoint> points;
  for (int i = 0; i < aCount; ++i)
    points.push_back({aFields[aFrom + 2 * i].toDouble(), aFields[aFrom + 2 * i + 1].toDouble()});
  return points;
}

inline std::vector<TFixtureGlyph> LoadOutlineFixture(const QString& aFileName) {
  QFile file(aFileName);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
    throw std::runtime_error("cannot open " + aFileName.toStdString());
  std::vector<TFixtureGlyph> glyphs;
  QTextStream in(&file);
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    const QStringList f = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString kind = f[0];
    auto box = [&](int i) { return qm::TDoubleRect{f[i].toDouble(), f[i + 1].toDouble(), f[i + 2].toDouble(), f[i + 3].toDouble()}; };
    if (kind == QLatin1String("G")) {
      TFixtureGlyph g;
      g.Name = f[1];
      g.ControlBox = box(3);
      g.TightBox = box(7);
      glyphs.push_back(g);
    } else if (kind == QLatin1String("C")) {
      std::vector<TFixturePoint> contour;
      const int n = f[1].toInt();
      for (int i = 0; i < n; ++i)
        contour.push_back({f[2 + 3 * i].toDouble(), f[3 + 3 * i].toDouble(), f[4 + 3 * i] == QLatin1String("1")});
      glyphs.back().Contours.push_back(contour);
    } else if (kind == QLatin1String("L")) {
      TFixtureProbe probe;
      probe.Line = {qm::TCoordinatePoint{f[1].toDouble(), f[2].toDouble()},
                    qm::TCoordinatePoint{f[3].toDouble(), f[4].toDouble()}};
      probe.Hits = ReadFixturePoints(f, 6, f[5].toInt());
      glyphs.back().Probes.push_back(probe);
    } else if (kind == QLatin1String("X")) {
      TFixtureGlyph& g = glyphs.back();
      g.HasShiftedHits = true;
      g.Shift = {f[1].toDouble(), f[2].toDouble()};
      g.ShiftedHits = ReadFixturePoints(f, 4, f[3].toInt());
    }
  }
  return glyphs;
}

// The contour as stored in the font (quadratic, closed), moved by (dx, dy).
inline std::unique_ptr<qm::TContour> MakeFixtureContour(const std::vector<TFixturePoint>& aPoints, double dx = 0,
                                                        double dy = 0) {
  auto contour = std::make_unique<qm::TContour>(qm::TBezierCurve::bcQuadraticTTF);
  for (const TFixturePoint& p : aPoints) contour->AddNewPointDouble(p.X + dx, p.Y + dy, p.OnCurve);
  return contour;
}

// The same outline as exact cubics: implied points made explicit, every
// quadratic raised to the cubic of the same shape.
inline std::unique_ptr<qm::TContour> MakeFixtureCubicContour(const std::vector<TFixturePoint>& aPoints) {
  auto contour = std::make_unique<qm::TContour>(qm::TBezierCurve::bcCubicCFF);
  const size_t n = aPoints.size();
  if (n == 0) return contour;
  std::vector<TFixturePoint> pts;  // on-curve points between every two off-curve points
  for (size_t i = 0; i < n; ++i) {
    const TFixturePoint& a = aPoints[i];
    const TFixturePoint& b = aPoints[(i + 1) % n];
    pts.push_back(a);
    if (!a.OnCurve && !b.OnCurve) pts.push_back({(a.X + b.X) / 2, (a.Y + b.Y) / 2, true});
  }
  size_t first = 0;
  while (first < pts.size() && !pts[first].OnCurve) ++first;
  if (first == pts.size()) return contour;
  const size_t m = pts.size();
  for (size_t k = 0; k < m; ++k) {
    const TFixturePoint& p = pts[(first + k) % m];
    if (p.OnCurve) {
      contour->AddNewPointDouble(p.X, p.Y, true);
      continue;
    }
    const TFixturePoint& a = pts[(first + k + m - 1) % m];
    const TFixturePoint& c = pts[(first + k + 1) % m];
    contour->AddNewPointDouble(a.X + 2.0 / 3 * (p.X - a.X), a.Y + 2.0 / 3 * (p.Y - a.Y), false);
    contour->AddNewPointDouble(c.X + 2.0 / 3 * (p.X - c.X), c.Y + 2.0 / 3 * (p.Y - c.Y), false);
  }
  return contour;
}

}  // namespace qmtest
