#pragma once
// The deformation engine's own light copy of an outline: double-precision
// nodes, segments that name their control points by node so they stay valid
// while nodes move, contours and the glyph, with their evaluation and the
// checks that compare a deformed glyph with the glyph it came from. The
// engine measures and solves on this copy and writes positions back at the
// end (deformoutline.h). Nothing here is shared between threads.
#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace qm::deform {

struct TDPoint {
  double X = 0;
  double Y = 0;

  static TDPoint Make(double aX, double aY) { return {aX, aY}; }
  TDPoint operator+(const TDPoint& b) const { return {X + b.X, Y + b.Y}; }
  TDPoint operator-(const TDPoint& b) const { return {X - b.X, Y - b.Y}; }
  TDPoint operator*(double s) const { return {X * s, Y * s}; }
  double Dot(const TDPoint& b) const { return X * b.X + Y * b.Y; }
  double Cross(const TDPoint& b) const { return X * b.Y - Y * b.X; }
  double Length() const;
  TDPoint Normalized() const;
  // A quarter turn counter-clockwise.
  TDPoint Perp() const { return {-Y, X}; }
};

// x' = A·x + B·y + E, y' = C·x + D·y + F.
struct TDMatrix {
  double A = 1, B = 0, C = 0, D = 1, E = 0, F = 0;

  static TDMatrix Identity() { return {}; }
  static TDMatrix Scale(double aSX, double aSY, const TDPoint& aCenter);
  TDPoint Apply(const TDPoint& p) const { return {A * p.X + B * p.Y + E, C * p.X + D * p.Y + F}; }
  TDPoint ApplyVector(const TDPoint& v) const { return {A * v.X + B * v.Y, C * v.X + D * v.Y}; }
  // The factor by which the map changes a distance measured along the unit
  // normal aN; 1 for a singular map.
  double ThicknessScale(const TDPoint& aN) const;
  // aN carried by the inverse transpose and normalised; unchanged for a
  // singular map.
  TDPoint ApplyNormal(const TDPoint& aN) const;
};

struct TDeformNode {
  TDPoint P;
  bool OnCurve = true;
  // The index of the source point in its document contour.
  int Id = 0;
};

enum class TDeformSegmentKind { dskLine, dskQuadratic, dskCubic };

// WeightA·P[NodeA] + WeightB·P[NodeB]; the second term only when NodeB ≥ 0.
struct TDeformCtrlRef {
  int NodeA = 0;
  int NodeB = -1;
  double WeightA = 1.0;
  double WeightB = 0.0;
};

struct TDeformSegment {
  TDeformSegmentKind Kind = TDeformSegmentKind::dskLine;
  int Count = 2;
  TDeformCtrlRef Ctrl[4];
};

// Node index to the weight of its position in a curve point.
using TNodeWeights = std::map<int, double>;

// Always closed.
class TDeformContour {
 public:
  TDeformContour(std::vector<TDeformNode> aNodes, bool aCubic);

  std::unique_ptr<TDeformContour> Clone() const;

  const std::vector<TDeformNode>& Nodes() const { return fNodes; }
  // Positions may change freely; segments refer to nodes by index.
  std::vector<TDeformNode>& Nodes() { return fNodes; }
  bool Cubic() const { return fCubic; }
  const std::vector<TDeformSegment>& Segments() const { return fSegments; }
  int SegmentCount() const { return int(fSegments.size()); }

  TDPoint ControlPoint(int aSegment, int aIndex) const;
  // The Bernstein weights of the segment's degree at T; returns their count.
  int Basis(int aSegment, double T, double aWeights[4]) const;
  TDPoint PointAt(int aSegment, double T) const;
  // Falls back to the chord where the derivative is shorter than 1e-9.
  TDPoint DerivativeAt(int aSegment, double T) const;
  // PointAt(aSegment, T) as a linear combination of node positions.
  void NodeWeights(int aSegment, double T, TNodeWeights& aWeights) const;
  // The length of the control polygon.
  double SegmentLength(int aSegment) const;
  bool IsSmooth(int aNode) const;
  void Transform(const TDMatrix& M);

  std::vector<int> FlattenSteps(double aStep) const;
  // A closed polygon without its first point repeated.
  std::vector<TDPoint> FlattenWith(const std::vector<int>& aSteps) const;
  std::vector<TDPoint> Flatten(double aStep) const { return FlattenWith(FlattenSteps(aStep)); }
  // Positive for counter-clockwise contours, y up.
  double SignedArea(double aStep) const;

 private:
  void BuildSegments();
  void Emit(const TDeformCtrlRef& aStart, const TDeformCtrlRef& aEnd, const std::vector<int>& aPending);

  std::vector<TDeformNode> fNodes;
  bool fCubic;
  std::vector<TDeformSegment> fSegments;
  std::vector<bool> fSmoothNode;
};

// Contours are paired by index, nodes by index, when two glyphs are compared.
class TDeformGlyph {
 public:
  TDeformGlyph() = default;
  TDeformGlyph(const TDeformGlyph&) = delete;
  TDeformGlyph& operator=(const TDeformGlyph&) = delete;
  TDeformGlyph(TDeformGlyph&&) = default;
  TDeformGlyph& operator=(TDeformGlyph&&) = default;

  std::unique_ptr<TDeformGlyph> Clone() const;
  void Add(std::unique_ptr<TDeformContour> aContour) { fContours.push_back(std::move(aContour)); }
  int Count() const { return int(fContours.size()); }
  TDeformContour& Contour(int i) { return *fContours.at(size_t(i)); }
  const TDeformContour& Contour(int i) const { return *fContours.at(size_t(i)); }

  void Transform(const TDMatrix& M);
  // Equal for two glyphs exactly when contours, curve kinds, node ids and
  // on-curve patterns agree.
  QString TopologyHash() const;
  int OrientationFlips(const TDeformGlyph& aOther, double aStep) const;
  // Off-curve handles that point the opposite way in aOther; the contours
  // compared must have the same node counts.
  int HandleInversions(const TDeformGlyph& aOther) const;
  int SelfIntersections(double aStep) const;
  std::vector<TDPoint> SelfIntersectionPoints(double aStep, int aMax) const;
  // Crossings that aReference (the same contours) has nowhere near; their
  // points are appended to aPoints when given.
  int NewSelfIntersections(const TDeformGlyph& aReference, double aStep, double aTolerance,
                           std::vector<TDPoint>* aPoints) const;
  QString ToSvgPath() const;

 private:
  std::vector<std::unique_ptr<TDeformContour>> fContours;
};

// Strictly crossing edges; touching and collinear edges do not cross.
bool EdgesCross(const TDPoint& P0, const TDPoint& P1, const TDPoint& Q0, const TDPoint& Q1);

}  // namespace qm::deform
