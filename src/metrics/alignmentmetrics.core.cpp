/*
 * Turns zone definitions and their values into the zones that apply to a glyph, interpolated
 * values, and PostScript blue arrays, which can also be read back. Definitions and values are
 * joined by the definition's id, so a definition without a value in the set is left out of Resolve
 * and ToBlueValues. The sign of an overshoot carries the direction of a zone: positive goes up
 * into BlueValues, negative goes down into OtherBlues, and the baseline zone goes to BlueValues in
 * either case.
 */
#include "metrics/alignmentmetrics.core.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "fontdata/fontdata.geometry.h"
#include "foundation/classes.streams.h"
#include "foundation/utils.format.h"
#include "metrics/metriclists.h"

namespace qm {

namespace {

// The caller owns the result. The table is indexed by the ordinal of aProxy, so its order must
// follow TAlignmentProxy. The name stays empty, which makes DisplayName fall back on the default
// name of the kind.
TAlignmentMetricDef* MakeBuiltIn(TAlignmentProxy aProxy) {
  static const TAlignmentMetricKind kinds[] = {TAlignmentMetricKind::amkNone, TAlignmentMetricKind::amkBaseline,
                                               TAlignmentMetricKind::amkXHeight,
                                               TAlignmentMetricKind::amkCapHeight};
  auto* def = new TAlignmentMetricDef(kinds[Ord(aProxy)], QString());
  def->Proxy = aProxy;
  def->Usage = TAlignmentMetricUsage::amuBlueZone;
  return def;
}

}  // namespace

// ---------------------------------------------------------------------------

TAlignmentMetricDef::TAlignmentMetricDef() : fID(TAlignmentMetricsCore::NewID()) {}

TAlignmentMetricDef::TAlignmentMetricDef(TAlignmentMetricKind aKind, const QString& aName) : TAlignmentMetricDef() {
  Kind = aKind;
  Name = aName;
}

QString TAlignmentMetricDef::DisplayName() const {
  return Name.isEmpty() ? TAlignmentMetricsCore::KindDefaultName(Kind) : Name;
}

// ---------------------------------------------------------------------------

void TZoneKind::PutFields(TStream& aStream, const Def& aDef) {
  using namespace metricsstream;
  // GetFields reads these six in the same order, after the id. Changing the order on one side
  // alone would make the reader take one field for another.
  PutEnum(aStream, aDef.Kind);
  PutString(aStream, aDef.Name);
  PutEnum(aStream, aDef.Usage);
  PutEnum(aStream, aDef.Origin);
  PutEnum(aStream, aDef.Role);
  PutEnum(aStream, aDef.Proxy);
}

void TZoneKind::GetFields(TStream& aStream, Def& aDef) {
  using namespace metricsstream;
  aDef.fID = GetString(aStream, kBadLength);
  aDef.Kind = GetEnum<TAlignmentMetricKind>(aStream);
  aDef.Name = GetString(aStream, kBadLength);
  aDef.Usage = GetEnum<TAlignmentMetricUsage>(aStream);
  aDef.Origin = GetEnum<TAlignmentMetricOrigin>(aStream);
  aDef.Role = GetEnum<TAlignmentMetricRole>(aStream);
  aDef.Proxy = GetEnum<TAlignmentProxy>(aStream);
}

void TZoneKind::PutValue(TStream& aStream, const Value& aValue) {
  metricsstream::PutInt32(aStream, aValue.Position);
  metricsstream::PutInt32(aStream, aValue.Overshoot);
}

TAlignmentMetricValue TZoneKind::GetValue(TStream& aStream) {
  TAlignmentMetricValue value;
  value.Position = metricsstream::GetInt32(aStream);
  value.Overshoot = metricsstream::GetInt32(aStream);
  return value;
}

// Rounding waits until the scaled deltas are in the sum: deltas of 0.4 and 0.4 on a base of 500
// give 501, where rounding after each step would stay at 500.
TAlignmentMetricValue TZoneKind::Finish(const Sum& aSum) {
  return {RoundToInt(aSum.Position), RoundToInt(aSum.Overshoot)};
}

// ---------------------------------------------------------------------------

TAlignmentMetricDef* TAlignmentMetricDefs::FindProxy(TAlignmentProxy aProxy) const {
  // Ordinary definitions carry apNone, so a search for it would return the first of them as if it
  // were a built-in.
  if (aProxy == TAlignmentProxy::apNone) return nullptr;
  for (const auto& def : fItems)
    if (def->Proxy == aProxy) return def.get();
  return nullptr;
}

TAlignmentMetricDef* TAlignmentMetricDefs::FindUnscoped(TAlignmentMetricKind aKind) const {
  for (const auto& def : fItems)
    if (def->Kind == aKind && def->Scope.IsEmpty()) return def.get();
  return nullptr;
}

TAlignmentMetricDef* TAlignmentMetricDefs::AddNew(TAlignmentMetricKind aKind, const QString& aName) {
  return Add(std::make_unique<TAlignmentMetricDef>(aKind, aName));
}

void TAlignmentMetricDefs::EnsureBuiltIns() {
  // insertAt is the place just behind the last built-in handled. For a list of one free zone and
  // the cap height, the baseline goes to 0 and the x-height to 1, and the cap height is found at 3
  // and left there, behind the free zone.
  int insertAt = 0;
  for (TAlignmentProxy proxy : {TAlignmentProxy::apBaseline, TAlignmentProxy::apXHeight,
                                TAlignmentProxy::apCapHeight}) {
    TAlignmentMetricDef* def = FindProxy(proxy);
    if (!def) {
      Insert(insertAt, std::unique_ptr<TAlignmentMetricDef>(MakeBuiltIn(proxy)));
      insertAt += 1;
    } else {
      insertAt = IndexOf(def) + 1;
    }
  }
}

// ---------------------------------------------------------------------------

bool TResolvedMetric::InZone(double aCoordinate) const {
  const TAlignmentMetricValue value{Position, Overshoot};
  return aCoordinate >= value.ZoneLow() && aCoordinate <= value.ZoneHigh();
}

bool TResolvedMetrics::ByKind(TAlignmentMetricKind aKind, TResolvedMetric& aMetric) const {
  for (const TResolvedMetric& m : *this)
    if (m.Def && m.Def->Kind == aKind) {
      aMetric = m;
      return true;
    }
  return false;
}

bool TResolvedMetrics::ByRole(TAlignmentMetricRole aRole, TResolvedMetric& aMetric) const {
  if (aRole == TAlignmentMetricRole::amrNone) return false;
  for (const TResolvedMetric& m : *this)
    if (m.Def && m.Def->Role == aRole) {
      aMetric = m;
      return true;
    }
  return false;
}

bool TResolvedMetrics::ByID(const QString& aID, TResolvedMetric& aMetric) const {
  for (const TResolvedMetric& m : *this)
    if (m.Def && m.Def->ID() == aID) {
      aMetric = m;
      return true;
    }
  return false;
}

// ---------------------------------------------------------------------------

QString TAlignmentMetricsCore::NewID() { return NewMetricDefID(); }

QString TAlignmentMetricsCore::KindName(TAlignmentMetricKind aKind) {
  static const char* const names[] = {"none", "baseline", "xHeight", "capHeight", "ascender",
                                      "descender", "top", "bottom", "custom"};
  return QString::fromLatin1(names[Ord(aKind)]);
}

QString TAlignmentMetricsCore::KindDefaultName(TAlignmentMetricKind aKind) {
  static const char* const names[] = {"Zone", "Baseline", "x-Height", "Cap Height", "Ascender",
                                      "Descender", "Top", "Bottom", "Custom"};
  return QString::fromLatin1(names[Ord(aKind)]);
}

TAlignmentProxy TAlignmentMetricsCore::ProxyOfKind(TAlignmentMetricKind aKind) {
  switch (aKind) {
    case TAlignmentMetricKind::amkBaseline: return TAlignmentProxy::apBaseline;
    case TAlignmentMetricKind::amkXHeight: return TAlignmentProxy::apXHeight;
    case TAlignmentMetricKind::amkCapHeight: return TAlignmentProxy::apCapHeight;
    default: return TAlignmentProxy::apNone;
  }
}

void TAlignmentMetricsCore::Resolve(const TAlignmentMetricDefs* aDefs, const TGlyphFacts& aFacts,
                                    const TAlignmentMetricValues* aValues, bool aShowAll,
                                    TResolvedMetrics& aResult) {
  aResult.clear();
  if (!aDefs || !aValues) return;
  auto append = [&](const TAlignmentMetricDef* aDef) {
    TAlignmentMetricValue value;
    if (aValues->TryGetValue(aDef->ID(), value)) aResult.append({aDef, value.Position, value.Overshoot});
  };
  if (aShowAll) {
    for (int i = 0; i < aDefs->Count(); ++i) append(aDefs->Item(i));
    return;
  }
  for (int kind = Ord(TAlignmentMetricKind::amkBaseline); kind <= Ord(TAlignmentMetricKind::amkBottom); ++kind) {
    const TAlignmentMetricDef* chosen = nullptr;
    // An unscoped definition counts as 0 and is taken only while nothing is chosen. A scoped one
    // must beat best strictly, so of two matches with specificity 2 the earlier in the list stays,
    // and an unscoped one after them changes nothing.
    int best = -1;
    for (int i = 0; i < aDefs->Count(); ++i) {
      const TAlignmentMetricDef* def = aDefs->Item(i);
      if (Ord(def->Kind) != kind || def->Scope.IsExternal) continue;
      if (def->Scope.IsEmpty()) {
        if (!chosen) {
          chosen = def;
          best = 0;
        }
      } else if (def->Scope.Matches(aFacts) && def->Scope.Specificity() > best) {
        chosen = def;
        best = def->Scope.Specificity();
      }
    }
    // The choice is made before the value is looked up: when the most specific definition has no
    // value in the set, the kind is missing from the result and no broader definition steps in.
    if (chosen) append(chosen);
  }
  for (int i = 0; i < aDefs->Count(); ++i) {
    const TAlignmentMetricDef* def = aDefs->Item(i);
    if (def->Kind != TAlignmentMetricKind::amkNone && def->Kind != TAlignmentMetricKind::amkCustom) continue;
    if (def->Scope.IsExternal) continue;
    if (def->Scope.IsEmpty() || def->Scope.Matches(aFacts)) append(def);
  }
}

void TAlignmentMetricsCore::Interpolate(const TAlignmentMetricValues* aDefault,
                                        const std::vector<const TAlignmentMetricValues*>& aMasters,
                                        const std::vector<double>& aScalars, TAlignmentMetricValues& aResult) {
  InterpolateValueSets<TZoneKind>(aDefault, aMasters, aScalars, aResult);
}

namespace {

struct TBluePair {
  QString DefID;
  int32_t Low = 0;
  int32_t High = 0;
  bool IsBaseline = false;
};

void Warn(TAlignmentBlueWarnings* aWarnings, const QString& aDefID, const QString& aText) {
  if (aWarnings) aWarnings->append({aDefID, aText});
}

}  // namespace

TAlignmentBlueResult TAlignmentMetricsCore::ToBlueValues(const TAlignmentMetricDefs* aDefs,
                                                         const TAlignmentMetricValues* aValues, int32_t aBlueFuzz,
                                                         double aBlueScale, TAlignmentBlueWarnings* aWarnings) {
  TAlignmentBlueResult result;
  if (!aDefs || !aValues) return result;
  QVector<TBluePair> top, bottom;
  TBluePair baseline;
  bool haveBaseline = false;
  int32_t largest = 0;
  for (int i = 0; i < aDefs->Count(); ++i) {
    const TAlignmentMetricDef* def = aDefs->Item(i);
    // The blue arrays have no way to name glyphs, so scoped zones are left out.
    if (def->Usage != TAlignmentMetricUsage::amuBlueZone || !def->Scope.IsEmpty()) continue;
    TAlignmentMetricValue value;
    if (!aValues->TryGetValue(def->ID(), value) || value.Overshoot == 0) continue;
    TBluePair pair{def->ID(), value.ZoneLow(), value.ZoneHigh(), false};
    // Taken over zones that may still be dropped below, so the BlueScale check covers them too.
    largest = std::max(largest, std::abs(value.Overshoot));
    // The built-in counts as the baseline at whatever position it has. Another definition needs
    // the baseline kind and position 0, so one at -20 is sorted in as an ordinary zone.
    pair.IsBaseline = def->Proxy == TAlignmentProxy::apBaseline ||
                      (def->Kind == TAlignmentMetricKind::amkBaseline && value.Position == 0);
    if (pair.IsBaseline) {
      if (value.Overshoot > 0)
        Warn(aWarnings, pair.DefID, QStringLiteral("baseline zone must extend below the baseline (negative overshoot)"));
      if (!haveBaseline) {
        baseline = pair;
        haveBaseline = true;
      } else {
        Warn(aWarnings, pair.DefID, QStringLiteral("more than one baseline zone; only the first is exported"));
      }
    } else if (value.Overshoot > 0) {
      top.append(pair);
    } else {
      bottom.append(pair);
    }
  }
  // Without a baseline zone the zones still go out as they are: BlueValues
  // a source gave without one (a UFO's [500, 510]) are kept, not dropped.
  if (!haveBaseline && (!top.isEmpty() || !bottom.isEmpty()))
    Warn(aWarnings, QString(), QStringLiteral("no baseline zone: BlueValues start with the lowest zone"));
  const QString tooMany = QStringLiteral("%s: more than %d zones; dropped from export");
  // One place is kept for the baseline even when there is none, so at most six other zones go out.
  // This runs before the sort, so the zones last in definition order are dropped, not the highest
  // ones.
  while (top.size() > kMaxBluePairs - 1) {
    Warn(aWarnings, top.last().DefID, Format(tooMany, {"BlueValues", kMaxBluePairs - 1}));
    top.removeLast();
  }
  while (bottom.size() > kMaxOtherPairs) {
    Warn(aWarnings, bottom.last().DefID, Format(tooMany, {"OtherBlues", kMaxOtherPairs}));
    bottom.removeLast();
  }
  auto byEdges = [](const TBluePair& a, const TBluePair& b) {
    return a.Low != b.Low ? a.Low < b.Low : a.High < b.High;
  };
  std::stable_sort(top.begin(), top.end(), byEdges);
  std::stable_sort(bottom.begin(), bottom.end(), byEdges);
  // Added after the sort so that it is the first pair, even if another zone in the list has a
  // lower bottom edge.
  if (haveBaseline) top.prepend(baseline);
  // With a BlueFuzz of 1 the distance is 3: after a zone that ends at 500, one starting at 502
  // draws a warning and one starting at 503 does not. Overlapping zones give a negative distance
  // and are warned of as well.
  const int32_t minDistance = 2 * aBlueFuzz + 1;
  for (auto [list, name] : {std::pair{&top, "BlueValues"}, std::pair{&bottom, "OtherBlues"}})
    for (int i = 1; i < list->size(); ++i)
      if ((*list)[i].Low - (*list)[i - 1].High < minDistance)
        Warn(aWarnings, (*list)[i].DefID,
             Format(QStringLiteral("%s: zones closer than %d units (2 x BlueFuzz + 1)"), {name, minDistance}));
  // Either zone may be the lower one, so both gaps are tested; both are small only when the zones
  // overlap or lie close. For -220 to -200 and -12 to 0 the second gap is 188, so with a BlueFuzz
  // of 1 nothing is reported.
  for (const TBluePair& b : bottom)
    for (const TBluePair& t : top)
      if (b.Low - t.High < minDistance && t.Low - b.High < minDistance)
        Warn(aWarnings, b.DefID,
             Format(QStringLiteral("OtherBlues zone within %d units of a BlueValues zone"), {minDistance}));
  if (aBlueScale > 0 && largest > 0 && aBlueScale * largest >= 1)
    Warn(aWarnings, QString(),
         Format(QStringLiteral("BlueScale %.6f x largest zone %d >= 1: overshoot suppression would not turn off in time"),
                {aBlueScale, largest}, InvariantFormatSettings()));
  for (const TBluePair& p : top) {
    // Two numbers but one id go out per zone, so id i belongs to the values at 2i and 2i + 1.
    result.BlueValues << p.Low << p.High;
    result.BlueDefIDs << p.DefID;
  }
  for (const TBluePair& p : bottom) {
    result.OtherBlues << p.Low << p.High;
    result.OtherDefIDs << p.DefID;
  }
  return result;
}

int TAlignmentMetricsCore::FromBlueValues(const QVector<int32_t>& aBlueValues, const QVector<int32_t>& aOtherBlues,
                                          TAlignmentMetricDefs* aDefs, TAlignmentMetricValues* aValues) {
  if (!aDefs || !aValues) return 0;
  // Must come before the lookup, which would otherwise find no baseline in an empty list and turn
  // the first pair into an ordinary zone.
  aDefs->EnsureBuiltIns();
  const TAlignmentMetricDef* baseline = aDefs->FindProxy(TAlignmentProxy::apBaseline);
  int made = 0;
  auto addZone = [&](const QString& aName, int32_t aPosition, int32_t aOvershoot) {
    TAlignmentMetricDef* def = aDefs->AddNew(TAlignmentMetricKind::amkNone, aName);
    def->Usage = TAlignmentMetricUsage::amuBlueZone;
    def->Origin = TAlignmentMetricOrigin::amoImported;
    aValues->SetValue(def->ID(), {aPosition, aOvershoot});
    ++made;
  };
  int zoneNumber = 0;
  for (int k = 0; k + 1 < aBlueValues.size(); k += 2) {
    const int32_t a = aBlueValues[k];
    const int32_t b = aBlueValues[k + 1];
    // A first pair that ends at 0 is the baseline zone: [-12, 0] becomes position 0 and overshoot
    // -12 on the built-in. It overwrites the value there and is not counted in the result.
    if (k == 0 && b == 0 && a <= 0 && baseline) {
      aValues->SetValue(baseline->ID(), {0, a});
      continue;
    }
    // Every other pair, the first too, is a zone above its bottom edge, so
    // that it goes out in BlueValues again as it came.
    ++zoneNumber;
    addZone(Format(QStringLiteral("Zone %d"), {zoneNumber}), a, b - a);
  }
  int bottomNumber = 0;
  for (int k = 0; k + 1 < aOtherBlues.size(); k += 2) {
    ++bottomNumber;
    // The top edge is the position and the overshoot points down: [-220, -200] becomes -200 with
    // -20, which ToBlueValues sorts into OtherBlues again.
    addZone(Format(QStringLiteral("Bottom zone %d"), {bottomNumber}), aOtherBlues[k + 1],
            aOtherBlues[k] - aOtherBlues[k + 1]);
  }
  return made;
}

}  // namespace qm
