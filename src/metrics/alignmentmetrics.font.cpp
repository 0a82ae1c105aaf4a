/*
 * Keeps a font's alignment zones as one shared list of definitions plus a set of values per
 * master, found by master pointer. The x-height and cap height positions are not kept in those
 * sets: they live in the master's metrics, or in a side map while the object is detached, so reads
 * and writes of built-in zones are routed there. Materialize joins both sources into a complete
 * set for a layer, interpolating where the layer is not a primary master, and glyph resolving and
 * blue value export work from that result. Blue import, merging and the streams run the other way
 * and fill the definitions and sets.
 */
#include "metrics/alignmentmetrics.font.h"

#include <algorithm>

#include "foundation/classes.streams.h"
#include "foundation/utils.format.h"
#include "metrics/metriclists.h"
#include "variations/fontvariationmetrics.h"
#include "variations/variations.interpolators.h"
#include "variations/variations.masters.h"

namespace qm {

TAlignmentMetricsFont::TAlignmentMetricsFont(TFontMasters* aFontMasters) : fFontMasters(aFontMasters) {}

TAlignmentMetricsFont::~TAlignmentMetricsFont() = default;

// Creates the built-in zones on first use, taking the baseline zone as the sign that they exist.
// Clear empties the list, so code that reaches fDefs directly may find no built-ins until this has
// run.
TAlignmentMetricDefs& TAlignmentMetricsFont::Defs() {
  if (!fDefs.FindProxy(TAlignmentProxy::apBaseline)) fDefs.EnsureBuiltIns();
  return fDefs;
}

// Resets values, definitions and blue settings. Whether the object is detached stays as it was,
// and the masters' own metrics are not touched.
void TAlignmentMetricsFont::Clear() {
  fDetachedPositions.clear();
  fValues.clear();
  fDefs.Clear();
  BlueFuzz = kDefaultBlueFuzz;
  BlueShift = kDefaultBlueShift;
  BlueScale = kDefaultBlueScale;
}

void TAlignmentMetricsFont::Assign(const TAlignmentMetricsFont* aSource) {
  // Assigning to itself must stop here, because the Clear below would wipe the source. A null
  // source, by contrast, leaves the object cleared.
  if (aSource == this) return;
  Clear();
  if (!aSource) return;
  fDefs.Assign(aSource->fDefs);
  BlueFuzz = aSource->BlueFuzz;
  BlueShift = aSource->BlueShift;
  BlueScale = aSource->BlueScale;
  if (!fFontMasters || !aSource->fFontMasters) return;
  // Masters are paired by index, not by identity. With three masters in the source and two here,
  // the third one's values are not copied.
  const int count = std::min(fFontMasters->Count(), aSource->fFontMasters->Count());
  for (int i = 0; i < count; ++i) {
    const TFontMaster* sourceMaster = aSource->fFontMasters->Items(i);
    TFontMaster* master = fFontMasters->Items(i);
    if (const TAlignmentMetricValues* stored = aSource->FindStored(sourceMaster)) {
      auto copy = std::make_unique<TAlignmentMetricValues>();
      copy->Assign(stored);
      fValues[master] = std::move(copy);
    }
    // Only positions held apart by a detached source are carried over; those of an attached source
    // stay in its masters' metrics. WriteProxyPosition decides where they land: in this object's
    // side map if it is detached too, otherwise in the live metrics of its masters.
    if (aSource->fDetached)
      for (TAlignmentProxy proxy : {TAlignmentProxy::apXHeight, TAlignmentProxy::apCapHeight}) {
        const auto it = aSource->fDetachedPositions.find({sourceMaster, proxy});
        if (it != aSource->fDetachedPositions.end()) WriteProxyPosition(proxy, master, it->second);
      }
  }
}

// Drops the sets of masters that are no longer in the font's list. Without a master list every set
// goes.
void TAlignmentMetricsFont::PruneOrphans() {
  for (auto it = fValues.begin(); it != fValues.end();) {
    if (!fFontMasters || fFontMasters->IndexOf(it->first) < 0)
      it = fValues.erase(it);
    else
      ++it;
  }
}

// Looks up without creating, so null tells that a master has no set yet. Interpolation relies on
// this to skip such masters.
const TAlignmentMetricValues* TAlignmentMetricsFont::FindStored(const TFontMaster* aMaster) const {
  const auto it = fValues.find(aMaster);
  return it == fValues.end() ? nullptr : it->second.get();
}

// Creates the set on first access, so even readers such as GetValue can add an entry. The
// reference stays good while other masters are added, since the map owns each set through a
// pointer, but not past Clear or PruneOrphans.
TAlignmentMetricValues& TAlignmentMetricsFont::StoredValuesOf(const TFontMaster* aMaster) {
  const auto it = fValues.find(aMaster);
  if (it != fValues.end()) return *it->second;
  auto values = std::make_unique<TAlignmentMetricValues>();
  // A master that is new to a font with values starts from what the others give at its location.
  // The very first set starts empty, as there is nothing to interpolate from.
  if (!fValues.empty() && aMaster) InterpolateValuesAt(aMaster->GetTuple(), aMaster, *values);
  auto& result = *values;
  fValues[aMaster] = std::move(values);
  return result;
}

// Detached positions win; one that is missing there falls back to the master's metrics. The
// baseline has no metric behind it and is 0 unless the side map holds an entry.
int32_t TAlignmentMetricsFont::ProxyPosition(TAlignmentProxy aProxy, const TFontMaster* aMaster) const {
  if (!aMaster) return 0;
  if (fDetached) {
    const auto it = fDetachedPositions.find({aMaster, aProxy});
    if (it != fDetachedPositions.end()) return it->second;
  }
  switch (aProxy) {
    case TAlignmentProxy::apXHeight: return aMaster->Metrics().xHeight;
    case TAlignmentProxy::apCapHeight: return aMaster->Metrics().CapHeight;
    default: return 0;
  }
}

void TAlignmentMetricsFont::WriteProxyPosition(TAlignmentProxy aProxy, TFontMaster* aMaster, int32_t aPosition) {
  if (!aMaster) return;
  // Other proxies, the baseline among them, are ignored silently, so callers may pass the proxy of
  // whatever built-in zone they hold.
  if (aProxy != TAlignmentProxy::apXHeight && aProxy != TAlignmentProxy::apCapHeight) return;
  if (fDetached) {
    fDetachedPositions[{aMaster, aProxy}] = aPosition;
  } else if (aProxy == TAlignmentProxy::apXHeight) {
    aMaster->Metrics().xHeight = aPosition;
  } else {
    aMaster->Metrics().CapHeight = aPosition;
  }
}

TAlignmentMetricValue TAlignmentMetricsFont::GetValue(const TAlignmentMetricDef* aDef, const TFontMaster* aMaster) {
  if (!aDef) return {};
  TAlignmentMetricValue value = StoredValuesOf(aMaster).GetValue(aDef->ID());
  // The stored position of a built-in zone is a mere 0, see SetValue, so the real one is put in
  // here.
  if (aDef->IsBuiltIn()) value.Position = ProxyPosition(aDef->Proxy, aMaster);
  return value;
}

// Splits the value of a built-in zone: the position goes to the metrics or the side map, the rest
// to the stored set. Setting the x-height zone to position 500 and overshoot 12 makes the metric
// 500 and stores 0 and 12.
void TAlignmentMetricsFont::SetValue(const TAlignmentMetricDef* aDef, TFontMaster* aMaster,
                                     const TAlignmentMetricValue& aValue) {
  if (!aDef) return;
  TAlignmentMetricValue stored = aValue;
  if (aDef->IsBuiltIn()) {
    WriteProxyPosition(aDef->Proxy, aMaster, aValue.Position);
    // Keeping the position in one place only means that a later edit of the master's metrics
    // cannot leave a stale copy here.
    stored.Position = 0;
  }
  StoredValuesOf(aMaster).SetValue(aDef->ID(), stored);
}

// Changes the overshoot and leaves the position alone, in the set as well as in the master's
// metrics. Merging and blue import use it for proxy zones so that they do not move the x-height or
// cap height.
void TAlignmentMetricsFont::SetOvershoot(const TAlignmentMetricDef* aDef, const TFontMaster* aMaster,
                                         int32_t aOvershoot) {
  if (!aDef) return;
  TAlignmentMetricValues& values = StoredValuesOf(aMaster);
  TAlignmentMetricValue value = values.GetValue(aDef->ID());
  value.Overshoot = aOvershoot;
  values.SetValue(aDef->ID(), value);
}

// Fills in the positions that stored sets hold as 0 for built-in zones, keeping their overshoots.
// It works on the caller's set, so the result must be a copy and not a stored set.
void TAlignmentMetricsFont::ApplyProxyPositions(const TVariationMetrics& aMetrics, TAlignmentMetricValues& aValues) {
  const TAlignmentMetricDefs& defs = Defs();
  for (int i = 0; i < defs.Count(); ++i) {
    const TAlignmentMetricDef* def = defs.Item(i);
    if (!def->IsBuiltIn()) continue;
    TAlignmentMetricValue value = aValues.GetValue(def->ID());
    value.Position = def->Proxy == TAlignmentProxy::apXHeight    ? aMetrics.xHeight
                     : def->Proxy == TAlignmentProxy::apCapHeight ? aMetrics.CapHeight
                                                                  : 0;
    aValues.SetValue(def->ID(), value);
  }
}

// The master's weight at the given location, or 0 if the font's interpolator is of another kind.
// fFontMasters must not be null; InterpolateValuesAt checks that before calling.
double TAlignmentMetricsFont::MasterScalarAt(const TFontMaster* aMaster, const TVarTuple& aTuple) {
  fFontMasters->EnsureInterpolators();
  const auto* interpolator = dynamic_cast<const TGlyphLayerInterpolatorBase*>(fFontMasters->Interpolator());
  return interpolator ? interpolator->MasterRegionScalar(aMaster, &aTuple) : 0.0;
}

// Computes a set for a location from the stored sets alone, so positions of built-in zones are not
// usable until ApplyProxyPositions has run. aLeaveOut is the master being seeded and may be null.
// The result is empty when there is no default master.
void TAlignmentMetricsFont::InterpolateValuesAt(const TVarTuple& aTuple, const TFontMaster* aLeaveOut,
                                                TAlignmentMetricValues& aResult) {
  aResult.Clear();
  if (!fFontMasters || !fFontMasters->DefaultMaster()) return;
  const TFontMaster* defaultMaster = fFontMasters->DefaultMaster();
  TAlignmentMetricValues base;
  const TAlignmentMetricValues* defaultSet = defaultMaster == aLeaveOut ? nullptr : FindStored(defaultMaster);
  // The default master's set is the base. If it has none or is left out, the first master in list
  // order with a set stands in, whether or not it is primary or enabled.
  if (defaultSet) {
    base.Assign(defaultSet);
  } else {
    for (int i = 0; i < fFontMasters->Count(); ++i) {
      const TFontMaster* master = fFontMasters->Items(i);
      if (master == aLeaveOut) continue;
      if (const TAlignmentMetricValues* stored = FindStored(master)) {
        base.Assign(stored);
        break;
      }
    }
  }
  std::vector<const TAlignmentMetricValues*> sets;
  std::vector<double> scalars;
  for (int i = 0; i < fFontMasters->Count(); ++i) {
    const TFontMaster* master = fFontMasters->Items(i);
    // The default master is already accounted for by the base. Masters that are not primary or are
    // disabled have no part in the variation.
    if (master == defaultMaster || master == aLeaveOut || !master->IsPrimary() || !master->Enabled()) continue;
    const TAlignmentMetricValues* stored = FindStored(master);
    if (!stored) continue;
    // Both lists must grow together: the scalar at an index belongs to the set at the same index.
    sets.push_back(stored);
    scalars.push_back(MasterScalarAt(master, aTuple));
  }
  TAlignmentMetricsCore::Interpolate(&base, sets, scalars, aResult);
}

// A full copy of the master's set with the heights from its metrics. It may create the stored set
// on the way, but changes to the result do not reach it.
void TAlignmentMetricsFont::MaterializeMaster(const TFontMaster* aMaster, TAlignmentMetricValues& aResult) {
  aResult.Assign(&StoredValuesOf(aMaster));
  if (aMaster) ApplyProxyPositions(aMaster->Metrics(), aResult);
}

void TAlignmentMetricsFont::Materialize(const TBaseLayer* aLayer, TAlignmentMetricValues& aResult) {
  aResult.Clear();
  if (!aLayer || !fFontMasters) return;
  TFontMaster* master = nullptr;
  // A primary master answers with its own values, so its zones are exact and not subject to
  // interpolation. All other layers take the interpolated path below.
  if (fFontMasters->FindByLayer(aLayer, master) && master->IsPrimary()) {
    MaterializeMaster(master, aResult);
    return;
  }
  InterpolateValuesAt(aLayer->GetTuple(), nullptr, aResult);
  // The heights come from the metrics computed for the layer, because the interpolated sets carry
  // only zeros for them. The pointer owns those metrics and must outlive the call below.
  const std::unique_ptr<TMetricsInstance> metrics = fFontMasters->MetricsNeeded(*aLayer);
  ApplyProxyPositions(metrics->Metrics(), aResult);
}

// Gathers the values of several masters per zone ID, so that a caller can tell equal values from
// mixed ones. Null masters are skipped.
void TAlignmentMetricsFont::MaterializeCombined(const std::vector<const TFontMaster*>& aMasters,
                                                TAlignmentCombinedValues& aResult) {
  aResult.clear();
  for (const TFontMaster* master : aMasters) {
    if (!master) continue;
    TAlignmentMetricValues values;
    if (master->IsPrimary())
      MaterializeMaster(master, values);
    else
      Materialize(master, values);
    for (const QString& id : values.IDs()) {
      TAlignmentCombinedValue& combined = aResult[id];
      const TAlignmentMetricValue value = values.GetValue(id);
      combined.Position.Add(value.Position);
      combined.Overshoot.Add(value.Overshoot);
      // Counts the masters that have this zone, which can be fewer than were passed: a zone
      // present in one of two masters ends with 1.
      ++combined.Count;
    }
  }
}

void TAlignmentMetricsFont::Resolve(const TGlyphFacts& aFacts, const TBaseLayer* aLayer, bool aShowAll,
                                    TResolvedMetrics& aResult) {
  TAlignmentMetricValues values;
  Materialize(aLayer, values);
  TAlignmentMetricsCore::Resolve(&Defs(), aFacts, &values, aShowAll, aResult);
}

// Copies one master's zones from another font onto a master of this one, adding the definitions
// that are lacking here. It can also add a set to the source, since reading its values goes
// through GetValue.
void TAlignmentMetricsFont::MergeMasterFrom(TAlignmentMetricsFont* aSource, const TFontMaster* aSourceMaster,
                                            TFontMaster* aTargetMaster) {
  if (!aSource || aSource == this) return;
  // Must be read before the loop, which itself stores values and would make the later test true
  // for an empty font as well.
  const bool hadValues = !fValues.empty();
  TAlignmentMetricDefs& own = Defs();
  TAlignmentMetricDefs& sourceDefs = aSource->Defs();
  for (int i = 0; i < sourceDefs.Count(); ++i) {
    const TAlignmentMetricDef* source = sourceDefs.Item(i);
    TAlignmentMetricDef* target = nullptr;
    if (source->IsBuiltIn()) {
      // The baseline built-in too: matching it among the free definitions
      // would add a second baseline zone to the font.
      target = own.FindProxy(source->Proxy);
    } else {
      // Kind, name and scope decide a match, and the first one wins. Usage, origin and role are
      // not compared, so an existing zone keeps its own.
      for (int j = 0; j < own.Count() && !target; ++j) {
        TAlignmentMetricDef* def = own.Item(j);
        if (!def->IsBuiltIn() && def->Kind == source->Kind && def->Name == source->Name &&
            def->Scope.Equals(source->Scope))
          target = def;
      }
    }
    if (!target) {
      target = own.AddNew(source->Kind, source->Name);
      target->Scope = source->Scope;
      target->Usage = source->Usage;
      target->Origin = source->Origin;
      target->Role = source->Role;
    }
    const TAlignmentMetricValue value = aSource->GetValue(source, aSourceMaster);
    // A proxy zone takes over just the overshoot: the target master's own height stays, even if
    // the source's differs.
    if (target->IsProxy())
      SetOvershoot(target, aTargetMaster, value.Overshoot);
    else
      SetValue(target, aTargetMaster, value);
  }
  // The blue settings belong to the whole font, so they are taken over only if it had no values
  // before this merge.
  if (!hadValues) {
    BlueFuzz = aSource->BlueFuzz;
    BlueShift = aSource->BlueShift;
    BlueScale = aSource->BlueScale;
  }
}

TGlyphFacts TAlignmentMetricsFont::FactsFor(TOpenTypeScriptTag aScript, TGeneralCategory aCategory,
                                            const QString& aGlyphName) {
  TGlyphFacts facts;
  facts.Name = aGlyphName;
  facts.ScriptTag = ScriptTagOf(aScript);
  const int dot = aGlyphName.indexOf(QLatin1Char('.'));
  // Everything after the first dot counts: "a.sc.alt" gives "sc.alt". A name that ends in its only
  // dot has no suffix.
  if (dot >= 0 && dot < aGlyphName.size() - 1) facts.Suffixes = aGlyphName.mid(dot + 1);
  if (aCategory == TGeneralCategory::gcUppercaseLetter)
    facts.CaseFilter = TGlyphCaseFilter::gcfUpper;
  else if (aCategory == TGeneralCategory::gcLowercaseLetter)
    facts.CaseFilter = TGlyphCaseFilter::gcfLower;
  // The added dots make the search match whole suffix parts: "sc.alt" becomes ".sc.alt." and
  // contains ".sc.", while ".scx." does not. A hit replaces the upper or lower case found from the
  // category.
  const QString dotted = QLatin1Char('.') + facts.Suffixes + QLatin1Char('.');
  for (const char* smallCaps : {".sc.", ".c2sc.", ".smcp.", ".pcap."})
    if (dotted.contains(QLatin1String(smallCaps))) facts.CaseFilter = TGlyphCaseFilter::gcfSmallCaps;
  switch (aCategory) {
    case TGeneralCategory::gcUppercaseLetter:
    case TGeneralCategory::gcLowercaseLetter:
    case TGeneralCategory::gcTitlecaseLetter:
    case TGeneralCategory::gcModifierLetter:
    case TGeneralCategory::gcOtherLetter: facts.Category = TGlyphCategoryFilter::gcaLetter; break;
    case TGeneralCategory::gcNonspacingMark:
    case TGeneralCategory::gcSpacingMark:
    case TGeneralCategory::gcEnclosingMark: facts.Category = TGlyphCategoryFilter::gcaMark; break;
    case TGeneralCategory::gcDecimalNumber:
    case TGeneralCategory::gcLetterNumber:
    case TGeneralCategory::gcOtherNumber: facts.Category = TGlyphCategoryFilter::gcaFigure; break;
    case TGeneralCategory::gcConnectorPunctuation:
    case TGeneralCategory::gcDashPunctuation:
    case TGeneralCategory::gcOpenPunctuation:
    case TGeneralCategory::gcClosePunctuation:
    case TGeneralCategory::gcInitialPunctuation:
    case TGeneralCategory::gcFinalPunctuation:
    case TGeneralCategory::gcOtherPunctuation: facts.Category = TGlyphCategoryFilter::gcaPunctuation; break;
    case TGeneralCategory::gcUnassigned: facts.Category = TGlyphCategoryFilter::gcaAny; break;
    default: facts.Category = TGlyphCategoryFilter::gcaOther; break;
  }
  return facts;
}

// Neutral and unknown scripts give an empty tag; others are normalized first, so the text can be
// compared with that of other normalized tags.
QString TAlignmentMetricsFont::ScriptTagOf(TOpenTypeScriptTag aScript) {
  if (IsNeutralScript(aScript) || aScript == ScriptUnknown) return QString();
  return ScriptTagText(UpgradedScript(aScript));
}

// Goes from tag to script name and back, so tags that share a name end up as one. A tag whose name
// leads nowhere is returned unchanged.
TOpenTypeScriptTag TAlignmentMetricsFont::UpgradedScript(TOpenTypeScriptTag aScript) {
  const TOpenTypeScriptTag upgraded = ScriptTagFromUnicodeScriptName(ScriptNameOfTagEx(aScript));
  return upgraded == ScriptNone ? aScript : upgraded;
}

TOpenTypeScriptTag TAlignmentMetricsFont::ScriptEnumOf(const QString& aTagText) {
  if (aTagText.isEmpty()) return ScriptNone;
  // OpenType tags are four bytes, padded with spaces. Longer text is cut and shorter text is
  // filled up by the next line.
  QByteArray text = aTagText.left(4).toLatin1();
  while (text.size() < 4) text.append(' ');
  return UpgradedScript(ScriptTag(text.constData()));
}

// ---------------------------------------------------------------------------

TAlignmentBlueResult TAlignmentMetricsFont::ExportBlueValues(const TBaseLayer* aLayer,
                                                             TAlignmentBlueWarnings* aWarnings) {
  TAlignmentMetricValues values;
  Materialize(aLayer, values);
  return TAlignmentMetricsCore::ToBlueValues(&Defs(), &values, BlueFuzz, BlueScale, aWarnings);
}

// Writes one low and high pair per ID, in the order of the IDs and not sorted. The array lengths
// thus depend only on the ID lists and stay the same from layer to layer.
void TAlignmentMetricsFont::BlueValuesAt(const TBaseLayer* aLayer, const QStringList& aBlueIDs,
                                         const QStringList& aOtherIDs, const TAlignmentBlueResult& aFallback,
                                         QVector<int32_t>& aBlueValues, QVector<int32_t>& aOtherBlues) {
  TAlignmentMetricValues values;
  Materialize(aLayer, values);
  auto fill = [&](const QStringList& aIDs, const QVector<int32_t>& aFallbackValues, QVector<int32_t>& aOut) {
    aOut.clear();
    for (int i = 0; i < aIDs.size(); ++i) {
      TAlignmentMetricValue value;
      if (values.TryGetValue(aIDs[i], value)) {
        // The fallback is used by position in the list: the ID at index 1 takes elements 2 and 3,
        // which needs at least four values. Beyond that a zero pair keeps the places of the
        // following zones.
        aOut << value.ZoneLow() << value.ZoneHigh();
      } else if (2 * i + 1 < aFallbackValues.size()) {
        aOut << aFallbackValues[2 * i] << aFallbackValues[2 * i + 1];
      } else {
        aOut << 0 << 0;
      }
    }
  };
  fill(aBlueIDs, aFallback.BlueValues, aBlueValues);
  fill(aOtherIDs, aFallback.OtherBlues, aOtherBlues);
}

void TAlignmentMetricsFont::ImportBlueValues(TFontMaster* aMaster, const QVector<int32_t>& aBlueValues,
                                             const QVector<int32_t>& aOtherBlues) {
  ImportBlueValuesSet({aMaster}, {aBlueValues}, {aOtherBlues});
}

// The first master decides which zones exist and which definitions they map to; the others only
// supply values for them by index. If the first one is null or has no blue values, nothing is
// imported for any master.
void TAlignmentMetricsFont::ImportBlueValuesSet(const std::vector<TFontMaster*>& aMasters,
                                                const QVector<QVector<int32_t>>& aBlueValues,
                                                const QVector<QVector<int32_t>>& aOtherBlues) {
  if (aMasters.empty() || aBlueValues.isEmpty() || aOtherBlues.isEmpty() || !aMasters[0]) return;
  if (aBlueValues[0].isEmpty() && aOtherBlues[0].isEmpty()) return;
  TAlignmentMetricDefs& own = Defs();
  TFontMaster* first = aMasters[0];
  TAlignmentMetricDefs tempDefs;
  TAlignmentMetricValues tempValues;
  // The temporary definitions serve only to split the arrays into zones. Their IDs are valid only
  // together with the temporary values.
  TAlignmentMetricsCore::FromBlueValues(aBlueValues[0], aOtherBlues[0], &tempDefs, &tempValues);

  // Proxy zones get the overshoot alone, so an import never moves a master's x-height or cap
  // height.
  auto store = [&](TAlignmentMetricDef* aTarget, TFontMaster* aMaster, const TAlignmentMetricValue& aValue) {
    if (aTarget->IsProxy())
      SetOvershoot(aTarget, aMaster, aValue.Overshoot);
    else
      SetValue(aTarget, aMaster, aValue);
  };
  std::vector<TAlignmentMetricDef*> targets;
  int topCount = 0, bottomCount = 0;
  for (int i = 0; i < tempDefs.Count(); ++i) {
    const TAlignmentMetricDef* temp = tempDefs.Item(i);
    TAlignmentMetricValue value;
    if (!tempValues.TryGetValue(temp->ID(), value)) {
      // An empty place keeps targets in step with the temporary definitions, which the loop over
      // the other masters depends on.
      targets.push_back(nullptr);
      continue;
    }
    TAlignmentMetricDef* target = nullptr;
    if (temp->Proxy == TAlignmentProxy::apBaseline) {
      // Matching needs the exact position in the first master. The x-height is tested before the
      // cap height, so where both are equal the zone goes to the x-height.
      target = own.FindProxy(TAlignmentProxy::apBaseline);
    } else if (value.Position == first->Metrics().xHeight) {
      target = own.FindProxy(TAlignmentProxy::apXHeight);
    } else if (value.Position == first->Metrics().CapHeight) {
      target = own.FindProxy(TAlignmentProxy::apCapHeight);
    } else {
      // Top and bottom zones are numbered apart, and only those that matched no built-in zone
      // count.
      const QString name = value.Overshoot < 0 ? Format(QStringLiteral("Bottom zone %d"), {++bottomCount})
                                               : Format(QStringLiteral("Zone %d"), {++topCount});
      // A repeated import finds the zones of the earlier one by these names and updates them
      // instead of adding more. A zone of the same name with another origin is not reused.
      for (int j = 0; j < own.Count() && !target; ++j) {
        TAlignmentMetricDef* def = own.Item(j);
        if (def->Kind == TAlignmentMetricKind::amkNone && def->Usage == TAlignmentMetricUsage::amuBlueZone &&
            def->Origin == TAlignmentMetricOrigin::amoImported && def->Scope.IsEmpty() && def->Name == name)
          target = def;
      }
      if (!target) {
        target = own.AddNew(TAlignmentMetricKind::amkNone, name);
        target->Usage = TAlignmentMetricUsage::amuBlueZone;
        target->Origin = TAlignmentMetricOrigin::amoImported;
      }
    }
    targets.push_back(target);
    if (target) store(target, first, value);
  }
  for (size_t m = 1; m < aMasters.size(); ++m) {
    if (int(m) >= aBlueValues.size() || int(m) >= aOtherBlues.size()) break;
    if (!aMasters[m]) continue;
    TAlignmentMetricDefs masterDefs;
    TAlignmentMetricValues masterValues;
    TAlignmentMetricsCore::FromBlueValues(aBlueValues[int(m)], aOtherBlues[int(m)], &masterDefs, &masterValues);
    // Zones pair up by index, so all masters must list them in the same order. With four zones in
    // the first master and five in this one, the fifth is dropped.
    const int count = std::min(masterDefs.Count(), int(targets.size()));
    for (int i = 0; i < count; ++i) {
      TAlignmentMetricValue value;
      if (targets[size_t(i)] && masterValues.TryGetValue(masterDefs.Item(i)->ID(), value))
        store(targets[size_t(i)], aMasters[m], value);
    }
  }
}

// ---------------------------------------------------------------------------

void TAlignmentMetricsFont::SaveToProjectStream(TStream& aStream) {
  using namespace metricsstream;
  // Sets of removed masters have to go first, so that only masters still in the list are written.
  PruneOrphans();
  // The stream version, followed by the blue settings, the definitions and the master values.
  // LoadFromProjectStream must read them in this same order.
  PutInt32(aStream, 1);
  PutInt32(aStream, BlueFuzz);
  PutInt32(aStream, BlueShift);
  PutDouble(aStream, BlueScale);
  const TAlignmentMetricDefs& defs = Defs();
  defs.SaveToStream(aStream);
  SaveMasterValues(aStream, fFontMasters, fValues, defs);
}

void TAlignmentMetricsFont::LoadFromProjectStream(TStream& aStream) {
  using namespace metricsstream;
  // The clear comes before the version check, so a stream that is rejected leaves the object empty
  // with default settings.
  Clear();
  const int32_t version = GetInt32(aStream);
  if (version > 1)
    throw EStreamFormatError(
        Format(QStringLiteral("AlignmentMetrics: unsupported font stream version %d"), {version}));
  BlueFuzz = GetInt32(aStream);
  BlueShift = GetInt32(aStream);
  BlueScale = GetDouble(aStream);
  fDefs.LoadFromStream(aStream);
  // The built-ins must be there before the values are read against the definitions, and the loop
  // below uses fDefs directly.
  fDefs.EnsureBuiltIns();
  LoadMasterValues(aStream, fFontMasters, fValues, fDefs);
  const int masters = fFontMasters ? fFontMasters->Count() : 0;
  // An unscoped ascender or descender zone at 0 takes the master's own metric.
  for (int d = 0; d < fDefs.Count(); ++d) {
    const TAlignmentMetricDef* def = fDefs.Item(d);
    if (def->IsBuiltIn() || !def->Scope.IsEmpty()) continue;
    if (def->Kind != TAlignmentMetricKind::amkAscender && def->Kind != TAlignmentMetricKind::amkDescender) continue;
    for (int i = 0; i < masters; ++i) {
      TFontMaster* master = fFontMasters->Items(i);
      if (!master->IsPrimary()) continue;
      // May create a set for a master the stream had no values for, seeded from the other masters.
      TAlignmentMetricValues& stored = StoredValuesOf(master);
      TAlignmentMetricValue value = stored.GetValue(def->ID());
      if (value.Position != 0) continue;
      // Only the position is replaced: a zone at 0 in a master with ascender 800 moves to 800 and
      // keeps its overshoot.
      value.Position = def->Kind == TAlignmentMetricKind::amkAscender ? master->MetricsEx().Ascender
                                                                       : master->MetricsEx().Descender;
      stored.SetValue(def->ID(), value);
    }
  }
}

// Adds each master's x-height and cap height to the project data, which holds only zeros for them.
// Without these an undo would restore overshoots but not the heights.
void TAlignmentMetricsFont::SaveToUndoStream(TStream& aStream) {
  using namespace metricsstream;
  SaveToProjectStream(aStream);
  const int count = fFontMasters ? fFontMasters->Count() : 0;
  PutInt32(aStream, count);
  for (int i = 0; i < count; ++i) {
    const TFontMaster* master = fFontMasters->Items(i);
    // Masters that are not primary still write a pair of zeros, so that the pair at an index
    // belongs to the master at that index.
    PutInt32(aStream, master->IsPrimary() ? master->Metrics().xHeight : 0);
    PutInt32(aStream, master->IsPrimary() ? master->Metrics().CapHeight : 0);
  }
}

void TAlignmentMetricsFont::LoadFromUndoStream(TStream& aStream) {
  using namespace metricsstream;
  LoadFromProjectStream(aStream);
  const int32_t count = GetInt32(aStream);
  const int masters = fFontMasters ? fFontMasters->Count() : 0;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t xHeight = GetInt32(aStream);
    const int32_t capHeight = GetInt32(aStream);
    // Skipped only after both numbers are read, which keeps the stream in step even if there are
    // now fewer masters than when it was saved.
    if (i >= masters) continue;
    TFontMaster* master = fFontMasters->Items(i);
    if (!master->IsPrimary()) continue;
    master->Metrics().xHeight = xHeight;
    master->Metrics().CapHeight = capHeight;
  }
}

}  // namespace qm
