#pragma once
// Transforms all masters of one glyph by an affine map and then corrects the
// outlines so that strokes keep a chosen share of the thickness they had:
// every stroke is measured before the map, given a target thickness, and
// the transformed outline is moved in a few passes of measuring and solving.
// All masters are measured at master 0's sample places, so compatible
// masters stay compatible. Nodes that rest on another part of the outline
// (junctions) stay on it. Every decision goes to the log.
#include <QStringList>

#include <memory>
#include <vector>

#include "glyphtools/deform/contourdeformer.h"
#include "glyphtools/deform/deformgeometry.h"
#include "glyphtools/deform/thicknessfield.h"

namespace qm::deform {

struct TDeformSessionSettings {
  TDeformSettings Field;
  TSolverSettings Solver;
  double ParticipationThreshold = 0.2;
  double MinParticipatingWeight = 0.1;
  double ResidualConfidence = 0.5;
  double ResidualTolerance = 0.25;
  int MaxPasses = 4;
  double MeasureTolerance = 0.3;
  double MaxDeltaFraction = 0.35;
  double JunctionTolerance = 1;
  double JunctionWeight = 4.0;
  int MinRunSamples = 2;
  double StuckFraction = 0.7;

  static TDeformSessionSettings ForUnitsPerEm(int aUnitsPerEm);
};

struct TDeformMasterInput {
  // Owned by the caller; only read.
  const TDeformGlyph* Glyph = nullptr;
  TStemPriors Priors;
};

struct TDeformMasterResult {
  std::unique_ptr<TDeformGlyph> Glyph;
  int Samples = 0;
  int Participating = 0;
  int Passes = 0;
  // Largest and mean of the per-run median residuals.
  double MaxResidual = 0;
  double MeanResidual = 0;
  double MaxSampleResidual = 0;
  double MaxNodeMove = 0;
  // Contour solves that failed and left their contour as it was.
  int FailedSolves = 0;
};

using TDeformMasterResults = std::vector<std::unique_ptr<TDeformMasterResult>>;

class TGlyphDeformSession {
 public:
  explicit TGlyphDeformSession(const TDeformSessionSettings& aSettings) : fSettings(aSettings) {}

  const QStringList& Log() const { return fLog; }
  // The masters must be point-compatible; master 0 first. aAmount: the share
  // of the untransformed thickness to keep (0: what the plain map gives).
  // aResults is cleared, then gets one result per master in order.
  void Run(const std::vector<TDeformMasterInput>& aMasters, const TDMatrix& M, double aAmount,
           TDeformMasterResults& aResults);

  struct TNearest {
    double Distance = 0;
    int Contour = -1;
    int Segment = -1;
    double T = 0;
  };
  // The point of the outline nearest node aNode of contour aContour, leaving
  // out the segments that refer to the node; segments farther than aWithin
  // are not looked at (Contour −1 when none is near).
  static TNearest NearestOutlinePoint(const TDeformGlyph& aGlyph, int aContour, int aNode, double aWithin);

 private:
  TDeformSessionSettings fSettings;
  QStringList fLog;
};

}  // namespace qm::deform
