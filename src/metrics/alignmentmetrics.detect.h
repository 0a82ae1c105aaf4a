#pragma once
// Alignment zone detection: the reference zones per script read from
// "AlignmentZoneSets.json" (TAlignmentZoneSets), and the detector that
// measures them in a font's reference glyphs (flat extremes give a zone's
// position, round ones its overshoot) and writes them as zone values of a
// master. Main thread only; Apply changes only the alignment metrics object
// it is given, so the caller commits it as one undoable change.
#include <QString>
#include <QStringList>
#include <QVector>

#include <initializer_list>
#include <map>
#include <memory>

#include "foundation/utils.format.h"
#include "metrics/alignmentmetrics.core.h"


namespace qm {

class TAlignmentMetricsFont;
class TContour;
class TFontContainer;
class TFontMaster;
class TGlyphContainer;
class TJsonValue;

struct TAlignmentZoneDefinition {
  QString Name;
  TAlignmentMetricKind Kind = TAlignmentMetricKind::amkCustom;
  TAlignmentMetricRole Role = TAlignmentMetricRole::amrNone;
  bool Top = true;       // the highest point of the reference glyphs is measured
  bool Neutral = false;  // round extremes do not count
  bool Long = false;     // an extreme must be a long horizontal run
  QVector<int32_t> CodePoints;
};

class TAlignmentZoneSet {
 public:
  explicit TAlignmentZoneSet(const QString& aScriptTag) : ScriptTag(aScriptTag) {}
  QString ScriptTag;
  QVector<TAlignmentZoneDefinition> Zones;
};

class TAlignmentZoneSets {
 public:
  static constexpr const char* kFileName = "AlignmentZoneSets.json";

  // The shared instance, loaded on first use; a failed load is not retried.
  static TAlignmentZoneSets& Instance();
  static void Release();

  // Looks the file up in "Anchors" of the per-user settings, then the data.
  void Load();
  // An empty path stands for a file found nowhere.
  void LoadFrom(const QString& aPath);
  // The set of that exact tag, or null.
  const TAlignmentZoneSet* Find(const QString& aScriptTag) const;
  // Ordinal order.
  QStringList ScriptTags() const;
  bool Loaded() const { return fLoaded; }
  const QString& FileName() const { return fFileName; }
  const QString& LastError() const { return fError; }

  // False for a zone without a non-empty name or without code points.
  static bool ParseZoneDefinition(const TJsonValue& aObject, TAlignmentZoneDefinition& aZone);

 private:
  std::map<QString, std::unique_ptr<TAlignmentZoneSet>> fSets;
  bool fLoaded = false;
  QString fFileName;
  QString fError;
};

struct TAlignmentMeasurement {
  TAlignmentZoneDefinition Zone;
  int32_t Position = 0;
  // Signed as a zone value: above a top zone positive, below a bottom one negative.
  int32_t Overshoot = 0;
  int32_t FlatCount = 0;
  int32_t RoundCount = 0;
  int32_t GlyphsFound = 0;
  bool Valid = false;  // at least two counted extremes
  QString Detail;
};
using TAlignmentMeasurements = QVector<TAlignmentMeasurement>;

class TAlignmentDetector {
 public:
  // aReport may be null: nothing is reported then.
  TAlignmentDetector(TFontContainer& aFontContainer, QStringList* aReport);

  // One measurement per zone of the set, valid or not.
  void Measure(const TAlignmentZoneSet& aSet, TFontMaster& aMaster, TAlignmentMeasurements& aResult);
  // The number of values written.
  int Apply(TAlignmentMetricsFont& aMetrics, const QString& aScriptTag, bool aBuiltIns, TFontMaster& aMaster,
            const TAlignmentMeasurements& aMeasurements);

  // The glyph's highest (lowest) point at the master and whether it is round;
  // false when the em is not positive or the glyph has no point there.
  bool MeasureGlyph(TGlyphContainer& aGlyph, TFontMaster& aMaster, bool aTop, bool aLong, int32_t& aPosition,
                    bool& aRound);
  // The horizontal width of the run of points around the point within
  // five units of its height.
  double AnalyseExtreme(const TContour& aContour, int aIndex, bool& aRound) const;
  // The element at Count div 2 after sorting (the upper middle one).
  static int32_t Median(QVector<int32_t>& aValues);
  void Report(const QString& aFormat, std::initializer_list<TFormatArg> aArgs);

 private:
  TFontContainer& fFontContainer;
  QStringList* fReport;
};

}  // namespace qm
