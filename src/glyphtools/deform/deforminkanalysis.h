#pragma once
// The ink of a deform glyph: is a point inside (non-zero winding over all
// contours together), and where does a ray first change from ink to paper
// or back. The glyph is flattened once; a uniform grid over the edges lets a
// ray visit only the edges near it. Read-only after construction.
#include <vector>

#include "glyphtools/deform/deformgeometry.h"

namespace qm::deform {

struct TInkHit {
  // Along the ray, in multiples of the direction's length.
  double Distance = 0;
  TDPoint Point;
  // The edge direction, unit length.
  TDPoint Tangent;
  // The change of the winding number as the ray passes the edge.
  int Winding = 0;
};

class TInkAnalysis {
 public:
  struct TEdge {
    TDPoint A, B;
    int Contour = 0;
  };

  // The glyph is only read.
  TInkAnalysis(const TDeformGlyph& aGlyph, double aStep);

  int Winding(const TDPoint& P) const;
  bool Inside(const TDPoint& P) const { return Winding(P) != 0; }
  // The first change of the inside state along aOrigin + s·aDir,
  // 0 < s ≤ aMaxDistance.
  bool Raycast(const TDPoint& aOrigin, const TDPoint& aDir, double aMaxDistance, TInkHit& aHit) const;
  int EdgeCount() const { return int(fEdges.size()); }

  int Cols() const { return fCols; }
  int Rows() const { return fRows; }

 private:
  void BuildGrid();

  std::vector<TEdge> fEdges;
  double fMinX = 0, fMinY = 0;
  double fCell = 1;
  int fCols = 1, fRows = 1;
  // The edges of cell c are fCellEdges[fCellStart[c] … fCellStart[c + 1]).
  std::vector<int> fCellStart;
  std::vector<int> fCellEdges;
  // Per grid row, the edges whose y range meets it, each once: only they
  // can cross a horizontal line in that row.
  std::vector<std::vector<int>> fRowEdges;
};

}  // namespace qm::deform
