#pragma once
// Small outlines for the deformation tests.
#include <memory>
#include <utility>
#include <vector>

#include "glyphtools/deform/deformgeometry.h"

namespace qm::deform::test {

inline std::unique_ptr<TDeformContour> Polygon(std::initializer_list<std::pair<double, double>> aPoints) {
  std::vector<TDeformNode> nodes;
  for (const auto& [x, y] : aPoints) nodes.push_back({{x, y}, true, int(nodes.size())});
  return std::make_unique<TDeformContour>(nodes, false);
}

// Counter-clockwise (y up) unless aClockwise.
inline std::unique_ptr<TDeformContour> Rect(double x0, double y0, double x1, double y1, bool aClockwise = false) {
  if (aClockwise) return Polygon({{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}});
  return Polygon({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}});
}

// A circle of four cubic arcs, counter-clockwise unless aClockwise.
inline std::unique_ptr<TDeformContour> Circle(double cx, double cy, double r, bool aClockwise = false) {
  const double k = 0.5523 * r;
  std::vector<TDeformNode> n = {
      {{cx + r, cy}, true, 0},      {{cx + r, cy + k}, false, 1}, {{cx + k, cy + r}, false, 2},
      {{cx, cy + r}, true, 3},      {{cx - k, cy + r}, false, 4}, {{cx - r, cy + k}, false, 5},
      {{cx - r, cy}, true, 6},      {{cx - r, cy - k}, false, 7}, {{cx - k, cy - r}, false, 8},
      {{cx, cy - r}, true, 9},      {{cx + k, cy - r}, false, 10}, {{cx + r, cy - k}, false, 11}};
  if (aClockwise) {
    std::vector<TDeformNode> rev(n.rbegin(), n.rend());
    for (size_t i = 0; i < rev.size(); ++i) rev[i].Id = int(i);
    // Start on a node again.
    std::rotate(rev.begin(), rev.end() - 1, rev.end());
    n = rev;
  }
  return std::make_unique<TDeformContour>(n, true);
}

// An "H" drawn as one contour, stems aStem wide and 700 tall, bar aBar tall
// centred at 350, 400 wide, counter-clockwise.
inline std::unique_ptr<TDeformGlyph> LetterH(double aStem = 80, double aBar = 60) {
  const double w = 400, h = 700, b0 = 350 - aBar / 2, b1 = 350 + aBar / 2;
  auto g = std::make_unique<TDeformGlyph>();
  g->Add(Polygon({{0, 0}, {aStem, 0}, {aStem, b0}, {w - aStem, b0}, {w - aStem, 0}, {w, 0}, {w, h}, {w - aStem, h},
                  {w - aStem, b1}, {aStem, b1}, {aStem, h}, {0, h}}));
  return g;
}

}  // namespace qm::deform::test
