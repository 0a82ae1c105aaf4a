#pragma once
// The alignment zones of one font: one definition list, one stored value set
// per master (made on first use), the built-in baseline, x-height and
// cap-height zones whose positions live in the masters' font metrics, the
// PostScript BlueFuzz, BlueShift and BlueScale, complete value sets for any
// layer (interpolated away from the primary masters), the glyph facts that
// pick a glyph's zones, and the project and undo streams.
#include <QHash>
#include <QMap>
#include <QString>
#include <QVector>

#include <map>
#include <memory>
#include <vector>

#include "fontdata/combinedproperties.h"
#include "fontdata/fontdata.scripttags.h"
#include "fontdata/fontdata.tuples.h"
#include "fontdata/types.mapping.h"
#include "metrics/alignmentmetrics.core.h"

namespace qm {

class TBaseLayer;
class TFontMaster;
class TFontMasters;
class TVariationMetrics;

// What several masters say of one zone: one value, the same, or different.
struct TAlignmentCombinedValue {
  TCombinedInteger Position;
  TCombinedInteger Overshoot;
  int32_t Count = 0;
  void Init() { *this = TAlignmentCombinedValue(); }
};
using TAlignmentCombinedValues = QMap<QString, TAlignmentCombinedValue>;

class TAlignmentMetricsFont {
 public:
  static constexpr int32_t kDefaultBlueFuzz = 1;
  static constexpr int32_t kDefaultBlueShift = 7;
  static constexpr double kDefaultBlueScale = 0.039625;

  explicit TAlignmentMetricsFont(TFontMasters* aFontMasters);
  ~TAlignmentMetricsFont();
  TAlignmentMetricsFont(const TAlignmentMetricsFont&) = delete;
  TAlignmentMetricsFont& operator=(const TAlignmentMetricsFont&) = delete;

  TFontMasters* FontMasters() const { return fFontMasters; }
  // Makes the built-ins first when there is no baseline built-in.
  TAlignmentMetricDefs& Defs();
  bool Detached() const { return fDetached; }
  void SetDetached(bool aValue) { fDetached = aValue; }
  int32_t BlueFuzz = kDefaultBlueFuzz;
  int32_t BlueShift = kDefaultBlueShift;
  double BlueScale = kDefaultBlueScale;

  // Empties everything and resets the blue parameters; Detached stays.
  void Clear();
  // Value sets travel by master index; detached positions of the source go
  // into this object's masters (or its own detached table).
  void Assign(const TAlignmentMetricsFont* aSource);
  void PruneOrphans();
  bool HasStoredValues() const { return !fValues.empty(); }
  // Made when missing: interpolated at the master when other sets exist.
  TAlignmentMetricValues& StoredValuesOf(const TFontMaster* aMaster);
  int32_t ProxyPosition(TAlignmentProxy aProxy, const TFontMaster* aMaster) const;
  void WriteProxyPosition(TAlignmentProxy aProxy, TFontMaster* aMaster, int32_t aPosition);
  TAlignmentMetricValue GetValue(const TAlignmentMetricDef* aDef, const TFontMaster* aMaster);
  void SetValue(const TAlignmentMetricDef* aDef, TFontMaster* aMaster, const TAlignmentMetricValue& aValue);
  void SetOvershoot(const TAlignmentMetricDef* aDef, const TFontMaster* aMaster, int32_t aOvershoot);
  void ApplyProxyPositions(const TVariationMetrics& aMetrics, TAlignmentMetricValues& aValues);
  void InterpolateValuesAt(const TVarTuple& aTuple, const TFontMaster* aLeaveOut, TAlignmentMetricValues& aResult);
  void MaterializeMaster(const TFontMaster* aMaster, TAlignmentMetricValues& aResult);
  void Materialize(const TBaseLayer* aLayer, TAlignmentMetricValues& aResult);
  void MaterializeCombined(const std::vector<const TFontMaster*>& aMasters, TAlignmentCombinedValues& aResult);
  void Resolve(const TGlyphFacts& aFacts, const TBaseLayer* aLayer, bool aShowAll, TResolvedMetrics& aResult);
  void MergeMasterFrom(TAlignmentMetricsFont* aSource, const TFontMaster* aSourceMaster, TFontMaster* aTargetMaster);

  static TGlyphFacts FactsFor(TOpenTypeScriptTag aScript, TGeneralCategory aCategory, const QString& aGlyphName);
  static QString ScriptTagOf(TOpenTypeScriptTag aScript);
  static TOpenTypeScriptTag UpgradedScript(TOpenTypeScriptTag aScript);
  static TOpenTypeScriptTag ScriptEnumOf(const QString& aTagText);

  // PostScript hinting values.
  TAlignmentBlueResult ExportBlueValues(const TBaseLayer* aLayer, TAlignmentBlueWarnings* aWarnings = nullptr);
  void BlueValuesAt(const TBaseLayer* aLayer, const QStringList& aBlueIDs, const QStringList& aOtherIDs,
                    const TAlignmentBlueResult& aFallback, QVector<int32_t>& aBlueValues,
                    QVector<int32_t>& aOtherBlues);
  void ImportBlueValues(TFontMaster* aMaster, const QVector<int32_t>& aBlueValues,
                        const QVector<int32_t>& aOtherBlues);
  // Index-aligned: one entry per master.
  void ImportBlueValuesSet(const std::vector<TFontMaster*>& aMasters, const QVector<QVector<int32_t>>& aBlueValues,
                           const QVector<QVector<int32_t>>& aOtherBlues);

  void SaveToProjectStream(TStream& aStream);
  // The masters must be loaded first.
  void LoadFromProjectStream(TStream& aStream);
  void SaveToUndoStream(TStream& aStream);
  void LoadFromUndoStream(TStream& aStream);

 private:
  const TAlignmentMetricValues* FindStored(const TFontMaster* aMaster) const;
  double MasterScalarAt(const TFontMaster* aMaster, const TVarTuple& aTuple);

  TFontMasters* fFontMasters;  // not owned
  TAlignmentMetricDefs fDefs;
  std::map<const TFontMaster*, std::unique_ptr<TAlignmentMetricValues>> fValues;
  bool fDetached = false;
  std::map<std::pair<const TFontMaster*, TAlignmentProxy>, int32_t> fDetachedPositions;
};

}  // namespace qm
