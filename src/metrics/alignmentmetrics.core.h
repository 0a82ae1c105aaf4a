#pragma once
// The font-independent model of alignment zones: definitions (what a zone is,
// what it is for, which glyphs it applies to), value sets (position and
// overshoot per definition id; the font keeps one per master), the
// resolution of the zones that apply to one glyph, interpolation of value
// sets, and the conversion to and from PostScript BlueValues and OtherBlues.
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVector>

#include <cstdint>
#include <memory>
#include <vector>

#include "metrics/glyphscope.core.h"
#include "metrics/metricdefs.core.h"

namespace qm {

class TStream;

enum class TAlignmentMetricKind : uint8_t {
  amkNone, amkBaseline, amkXHeight, amkCapHeight, amkAscender, amkDescender, amkTop, amkBottom, amkCustom
};
QM_ENUM_LAST(TAlignmentMetricKind, amkCustom)
enum class TAlignmentMetricUsage : uint8_t { amuDesignLine, amuBlueZone };
QM_ENUM_LAST(TAlignmentMetricUsage, amuBlueZone)
enum class TAlignmentMetricOrigin : uint8_t { amoNative, amoImported };
QM_ENUM_LAST(TAlignmentMetricOrigin, amoImported)
enum class TAlignmentMetricRole : uint8_t { amrNone, amrAnchorTop, amrAnchorBottom };
QM_ENUM_LAST(TAlignmentMetricRole, amrAnchorBottom)
enum class TAlignmentProxy : uint8_t { apNone, apBaseline, apXHeight, apCapHeight };
QM_ENUM_LAST(TAlignmentProxy, apCapHeight)

// A position and the signed height of its zone (0: a line without a zone).
struct TAlignmentMetricValue {
  int32_t Position = 0;
  int32_t Overshoot = 0;

  static TAlignmentMetricValue Make(int32_t aPosition, int32_t aOvershoot) { return {aPosition, aOvershoot}; }
  int32_t ZoneLow() const { return Overshoot < 0 ? Position + Overshoot : Position; }
  int32_t ZoneHigh() const { return Overshoot > 0 ? Position + Overshoot : Position; }
  bool HasZone() const { return Overshoot != 0; }
  bool IsZero() const { return Position == 0 && Overshoot == 0; }
  bool operator==(const TAlignmentMetricValue&) const = default;
};

class TAlignmentMetricDef {
 public:
  TAlignmentMetricDef();
  TAlignmentMetricDef(TAlignmentMetricKind aKind, const QString& aName);

  const QString& ID() const { return fID; }
  TAlignmentMetricKind Kind = TAlignmentMetricKind::amkCustom;
  QString Name;
  TGlyphScope Scope;
  TAlignmentMetricUsage Usage = TAlignmentMetricUsage::amuDesignLine;
  TAlignmentMetricOrigin Origin = TAlignmentMetricOrigin::amoNative;
  TAlignmentMetricRole Role = TAlignmentMetricRole::amrNone;
  TAlignmentProxy Proxy = TAlignmentProxy::apNone;
  bool UserEdited = false;

  // Every field, the id included.
  void Assign(const TAlignmentMetricDef& aSource) { *this = aSource; }
  QString DisplayName() const;
  bool IsBuiltIn() const { return Proxy != TAlignmentProxy::apNone; }
  // x-height and cap height: their position lives in the master's metrics.
  bool IsProxy() const { return Proxy == TAlignmentProxy::apXHeight || Proxy == TAlignmentProxy::apCapHeight; }

 private:
  friend struct TZoneKind;
  QString fID;
};

// What zones add to the shared definition list and value sets.
struct TZoneKind {
  using Def = TAlignmentMetricDef;
  using Value = TAlignmentMetricValue;
  static constexpr const char* kStreamName = "AlignmentMetrics";
  static constexpr const char* kBadLength = "AlignmentMetrics: invalid string length";
  static constexpr const char* kValuesName = "zone values";
  static void PutFields(TStream& aStream, const Def& aDef);
  static void GetFields(TStream& aStream, Def& aDef);
  static void PutValue(TStream& aStream, const Value& aValue);
  static Value GetValue(TStream& aStream);
  struct Sum {
    double Position = 0;
    double Overshoot = 0;
  };
  static Sum Start(const Value& aBase) { return {double(aBase.Position), double(aBase.Overshoot)}; }
  static void AddDelta(Sum& aSum, double aScalar, const Value& aValue, const Value& aBase) {
    aSum.Position += aScalar * (aValue.Position - aBase.Position);
    aSum.Overshoot += aScalar * (aValue.Overshoot - aBase.Overshoot);
  }
  static Value Finish(const Sum& aSum);
};

// The definitions in display order, which also decides ties in resolution.
class TAlignmentMetricDefs : public TMetricDefList<TZoneKind> {
 public:
  TAlignmentMetricDef* FindProxy(TAlignmentProxy aProxy) const;
  TAlignmentMetricDef* FindUnscoped(TAlignmentMetricKind aKind) const;
  TAlignmentMetricDef* AddNew(TAlignmentMetricKind aKind, const QString& aName);
  // The baseline, x-height and cap-height built-ins: missing ones are made
  // and placed right after the previous built-in, or at the front.
  void EnsureBuiltIns();
};

class TAlignmentMetricValues : public TMetricValueSet<TZoneKind> {
 public:
  // (0, 0) when the id has none.
  TAlignmentMetricValue GetValue(const QString& aID) const { return fValues.value(aID); }
};

struct TResolvedMetric {
  const TAlignmentMetricDef* Def = nullptr;  // not owned
  int32_t Position = 0;
  int32_t Overshoot = 0;

  // Between the zone's edges, both included.
  bool InZone(double aCoordinate) const;
};

class TResolvedMetrics : public QVector<TResolvedMetric> {
 public:
  bool ByKind(TAlignmentMetricKind aKind, TResolvedMetric& aMetric) const;
  bool ByRole(TAlignmentMetricRole aRole, TResolvedMetric& aMetric) const;
  bool ByID(const QString& aID, TResolvedMetric& aMetric) const;
};

struct TAlignmentBlueResult {
  QVector<int32_t> BlueValues;  // bottom, top, bottom, top ...
  QVector<int32_t> OtherBlues;
  QStringList BlueDefIDs;  // the definition of each pair
  QStringList OtherDefIDs;
};

struct TAlignmentBlueWarning {
  QString DefID;  // empty for a font-wide warning
  QString Text;
};
using TAlignmentBlueWarnings = QVector<TAlignmentBlueWarning>;

class TAlignmentMetricsCore {
 public:
  static constexpr int kMaxBluePairs = 7;   // the baseline and up to six more
  static constexpr int kMaxOtherPairs = 5;

  // A new GUID as braced upper-case text.
  static QString NewID();
  static QString KindName(TAlignmentMetricKind aKind);
  static QString KindDefaultName(TAlignmentMetricKind aKind);
  static TAlignmentProxy ProxyOfKind(TAlignmentMetricKind aKind);
  // The zones that apply to a glyph: the standard kinds first, in kind
  // order, the most specific matching definition of each; then the free
  // zones in list order.
  static void Resolve(const TAlignmentMetricDefs* aDefs, const TGlyphFacts& aFacts,
                      const TAlignmentMetricValues* aValues, bool aShowAll, TResolvedMetrics& aResult);
  // aMasters and aScalars are index-aligned; entries of aMasters may be null.
  static void Interpolate(const TAlignmentMetricValues* aDefault,
                          const std::vector<const TAlignmentMetricValues*>& aMasters,
                          const std::vector<double>& aScalars, TAlignmentMetricValues& aResult);
  // Warnings are appended only when aWarnings is given.
  static TAlignmentBlueResult ToBlueValues(const TAlignmentMetricDefs* aDefs, const TAlignmentMetricValues* aValues,
                                           int32_t aBlueFuzz, double aBlueScale,
                                           TAlignmentBlueWarnings* aWarnings = nullptr);
  // Adds definitions and values for the pairs; answers how many zones were made.
  static int FromBlueValues(const QVector<int32_t>& aBlueValues, const QVector<int32_t>& aOtherBlues,
                            TAlignmentMetricDefs* aDefs, TAlignmentMetricValues* aValues);
};

}  // namespace qm
