#pragma once
// The deformation corpus report: the thickness-keeping deformation run over
// a list of fonts with four fixed scalings, per glyph and master: residual
// thickness errors, node movement, new self-intersections, topology changes,
// inversions and flips, stroke thickness before and after, and whether the
// deformed masters still interpolate to the deformed intermediate. The worst
// cases are drawn as SVG pictures.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

#include "glyphtools/deform/deformgeometry.h"
#include "glyphtools/deform/deformsession.h"

namespace qm::devtools {

struct TDeformCorpusTallies {
  int Glyphs = 0, Runs = 0, Topology = 0, NewCrossings = 0, Inversions = 0, Flips = 0, OverTolerance = 0;
  double LargestResidual = 0, ResidualMeanSum = 0;
  int ResidualMeanCount = 0;
  double LargestMove = 0, LargestCrossMaster = 0, Milliseconds = 0;
};

// Writes "deform-corpus-report-<time>.txt" beside the list file and answers
// its path. aNow names the report (and heads it).
QString DeformCorpusReport(const QString& aListFile, const QDateTime& aNow = QDateTime::currentDateTime());

void RunDeformCorpusFont(const QString& aFontPath, const QString& aDebugFolder, QStringList& aLines,
                         TDeformCorpusTallies& aTallies);

struct TStrokeThickness {
  double Before = 0, After = 0;
  int Samples = 0;
};
TStrokeThickness MeasureStrokeThickness(const deform::TDeformGlyph& aUndeformed, const deform::TDeformGlyph& aDeformed,
                                        const deform::TDeformSessionSettings& aSettings,
                                        const deform::TStemPriors& aPriors, bool aHorizontal);
// A copy of aA with every node halfway to aB's node at the same place.
std::unique_ptr<deform::TDeformGlyph> MidpointGlyph(const deform::TDeformGlyph& aA, const deform::TDeformGlyph& aB);
// The largest distance between aA's on-curve nodes and aB's nodes at the
// same places; 0 with contour and node -1 when there is none.
double MaxOnCurveNodeDistance(const deform::TDeformGlyph& aA, const deform::TDeformGlyph& aB, int& aContour,
                              int& aNode);
deform::TStemPriors AverageStemPriors(const deform::TStemPriors& aP, const deform::TStemPriors& aQ);
// The picture's one line; aUnitsPerEm sizes the view box.
QString DeformSvg(int aUnitsPerEm, const QStringList& aPaths, const std::vector<deform::TDPoint>& aMarks);

}  // namespace qm::devtools
