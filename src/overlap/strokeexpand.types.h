#pragma once
// How a path element is stroked, and the small routines that stroke
// expansion shares: cap kinds, line intersection and the curve kind of a
// merge contour.
#include <cmath>
#include <cstdint>

#include "fontdata/fontdata.enumset.h"
#include "overlap/merge.model.h"

namespace qm {

// The shape of an end of an open stroked path. Stored as one byte.
enum class TCapKind : uint8_t { ckButt, ckRound, ckInsetRound, ckSquare, ckCalligraphic };
QM_ENUM_LAST(TCapKind, ckCalligraphic)

struct TStrokeAttrs {
  // Pen thickness across a vertical path (scales the normal's x component).
  double Width = 0.0;
  // Pen thickness across a horizontal path; 0 or less means Width.
  double Height = 0.0;
  // 0: centred on the path; 1: all on the left of its direction; -1: all on
  // the right.
  int32_t Pos = 0;
  TCapKind CapStart = TCapKind::ckButt;
  TCapKind CapEnd = TCapKind::ckButt;
  // Closed paths only: keep the outer boundary alone instead of a ring.
  bool Fill = false;
  // Miter tips farther than this times the side's offset become bevels;
  // 0 or less means 4.
  double MiterLimit = 4.0;

  static TStrokeAttrs Default() { return TStrokeAttrs{}; }
  bool IsStroked() const { return Width > 0.0; }

  friend bool operator==(const TStrokeAttrs&, const TStrokeAttrs&) = default;
};

// Numeric cap codes of foreign sources; anything unknown is a butt cap.
TCapKind CapKindFromInt(int Value);

// Where the line through A along DirA meets the line through B along DirB
// (directions of any length); false for parallel or coincident lines.
bool IntersectLines(const merge::TMergePoint& A, const merge::TMergePoint& DirA, const merge::TMergePoint& B,
                    const merge::TMergePoint& DirB, merge::TMergePoint& X);

// A point taken as a vector: its length, the dot product, and the unit vector
// along it ((0, 0) for one shorter than 1e-12).
inline double VectorLength(const merge::TMergePoint& V) { return std::hypot(V.X, V.Y); }
inline double VectorDot(const merge::TMergePoint& A, const merge::TMergePoint& B) { return A.X * B.X + A.Y * B.Y; }
inline merge::TMergePoint UnitVector(const merge::TMergePoint& V) {
  const double l = VectorLength(V);
  return l > 1e-12 ? V * (1.0 / l) : merge::TMergePoint{0, 0};
}

// 2 when any segment is cubic, else 1 when any is quadratic, else 0 (also
// for a null contour).
int ContourCurveKind(const merge::TContour* Contour);

}  // namespace qm
