#pragma once
// Stroke thickness sampled along every segment of a deform glyph: a ray from
// just inside the outline across the ink to the opposite side. The stroke
// profile rates each measurement: how squarely the far side faces it, how
// well it agrees with its segment, whether its stroke is long against its
// width and whether it fits the layer's stem widths.
#include <memory>
#include <vector>

#include "glyphtools/deform/deformgeometry.h"
#include "glyphtools/deform/deforminkanalysis.h"

namespace qm::deform {

struct TDeformSettings {
  int UnitsPerEm = 1000;
  double FlattenStep = 2;
  int MinCurveSamples = 4;
  int MaxCurveSamples = 16;
  double SampleSpacing = 25;
  double ProbeDistance = 0.5;
  double RayOffset = 1;
  double MaxThickness = 500;
  double OpposingDegrees = 20;
  double ConsistencyTolerance = 0.2;
  double StemBandLow = 0.25;
  double StemBandHigh = 2.5;
  double AspectLow = 1.0;
  double AspectHigh = 2.0;
  double RunDegrees = 15;

  static TDeformSettings ForUnitsPerEm(int aUnitsPerEm);
};

struct TDeformSample {
  int Contour = 0;
  int Segment = 0;
  double T = 0;
  TDPoint P;
  TDPoint Tangent;
  // Into the ink once the sample has ink.
  TDPoint Normal;
  bool HasInk = false;
  bool HasPartner = false;
  double Thickness = 0;
  double OpposingWeight = 0;
  double RunLength = 0;
  int Run = 0;
  double Confidence = 0;
};

struct TStemPriors {
  std::vector<double> Vertical;
  std::vector<double> Horizontal;
  bool IsEmpty() const { return Vertical.empty() && Horizontal.empty(); }
};

double Median(std::vector<double> aValues);

class TThicknessField {
 public:
  explicit TThicknessField(const TDeformSettings& aSettings) : fSettings(aSettings) {}

  const TDeformSettings& Settings() const { return fSettings; }
  const std::vector<TDeformSample>& Samples() const { return fSamples; }
  std::vector<TDeformSample>& Samples() { return fSamples; }
  const TInkAnalysis* Ink() const { return fInk.get(); }

  void Build(const TDeformGlyph& aGlyph);
  // Measures aGlyph at the places of aIdentities, in their order; places the
  // glyph lacks stay unmeasured but keep their slot.
  void BuildAt(const TDeformGlyph& aGlyph, const std::vector<TDeformSample>& aIdentities);

 private:
  void Measure(const TDeformContour& aContour, TDeformSample& aSample) const;
  void AssignRuns(const TDeformGlyph& aGlyph);

  TDeformSettings fSettings;
  std::vector<TDeformSample> fSamples;
  std::unique_ptr<TInkAnalysis> fInk;
};

class TStrokeProfile {
 public:
  TStrokeProfile(const TDeformSettings& aSettings, const TStemPriors& aPriors)
      : fSettings(aSettings), fPriors(aPriors) {}

  void Classify(std::vector<TDeformSample>& aSamples) const;
  double StemWeight(const TDeformSample& aSample) const;

 private:
  TDeformSettings fSettings;
  TStemPriors fPriors;
};

}  // namespace qm::deform
