#pragma once
// Stem detection: the stroke widths of the letters and figures of each
// chosen master, measured per glyph scope (MeasureAllMasters), then matched
// to the font's stem definitions and stored as widths (Apply). Both steps
// write plain-text lines into the caller's report. Runs on the main thread;
// Apply changes only the stem set it is given, so the caller commits it as
// one undoable change.
#include <QString>
#include <QStringList>

#include <array>
#include <initializer_list>
#include <memory>
#include <vector>

#include "foundation/utils.format.h"
#include "metrics/glyphscope.core.h"
#include "metrics/stems.measure.h"

namespace qm {

class TContour;
class TFontContainer;
class TFontMaster;
class TGlyphContainer;
class TStemsFont;

// The measurements of one glyph scope in one master.
class TStemGroupMeasurement {
 public:
  TGlyphScope Scope;  // empty for the font-wide group
  int32_t GlyphCount = 0;
  std::array<int32_t, 2> PairCount{0, 0};  // by TStemAxis
  std::array<TStemPeaks, 2> Peaks;         // strongest first

  // At least five glyphs and twenty pairs on one axis.
  bool HasEvidence() const;
  // The strongest peak's width; false and 0 without one.
  bool MainWidth(TStemAxis aAxis, double& aWidth) const;
};

class TStemMasterMeasurement {
 public:
  explicit TStemMasterMeasurement(TFontMaster* aMaster);

  // One per distinct scope, in the order first met; the font-wide group is apart.
  std::vector<std::unique_ptr<TStemGroupMeasurement>>& Groups() { return fGroups; }
  const std::vector<std::unique_ptr<TStemGroupMeasurement>>& Groups() const { return fGroups; }
  TStemGroupMeasurement& FontWide() const { return *fFontWide; }
  // The font-wide group for an empty scope; null when none matches.
  TStemGroupMeasurement* FindGroup(const TGlyphScope& aScope) const;

  TFontMaster* Master = nullptr;  // not owned
  // The default master, measured only as the reference for the others.
  bool ReferenceOnly = false;
  double SlantDegrees = 0;  // positive: the top leans right
  bool SlantEstimated = false;

 private:
  std::vector<std::unique_ptr<TStemGroupMeasurement>> fGroups;
  std::unique_ptr<TStemGroupMeasurement> fFontWide;
};

class TStemMasterMeasurements : public std::vector<std::unique_ptr<TStemMasterMeasurement>> {
 public:
  TStemMasterMeasurement* FindMaster(const TFontMaster* aMaster) const;
};

// Contours into polygons: each segment appends its end point, curves a few
// points along them at about the step's chord length.
class TStemFlattener {
 public:
  explicit TStemFlattener(double aStep);
  TStemPolygon Flatten(const TContour& aContour);

 private:
  TStemPolygon fPolygon;
  double fStep;
};

class TStemDetector {
 public:
  // aReport may be null: nothing is reported then.
  TStemDetector(TFontContainer& aFontContainer, QStringList* aReport);

  TStemMeasureSettings& Settings() { return fSettings; }
  void SetSettings(const TStemMeasureSettings& aSettings) { fSettings = aSettings; }

  std::unique_ptr<TStemMasterMeasurement> MeasureMaster(TFontMaster& aMaster);
  // The default master first (ReferenceOnly when not chosen), then the chosen
  // others in list order.
  void MeasureAllMasters(const std::vector<TFontMaster*>& aMasters, TStemMasterMeasurements& aResult);
  // The number of widths stored. aMeasurements as MeasureAllMasters filled it.
  int Apply(TStemsFont& aStems, const TStemMasterMeasurements& aMeasurements, bool aOnlyMissing);

  // The glyph's decomposed polygons at the master, sheared upright by
  // aSlantDegrees; false when there are none.
  bool GlyphPolygons(TGlyphContainer& aGlyph, TFontMaster& aMaster, double aSlantDegrees, TStemPolygons& aResult);
  // The group of a measured glyph and whether it is a reference glyph.
  bool GlyphScopeOf(TGlyphContainer& aGlyph, TGlyphScope& aScope, bool& aReference) const;
  // With the decimal separator a full stop.
  void Log(const QString& aFormat, std::initializer_list<TFormatArg> aArgs);

 private:
  struct TApplyRun;

  TFontContainer& fFontContainer;
  QStringList* fReport;
  TStemMeasureSettings fSettings;
};

}  // namespace qm
