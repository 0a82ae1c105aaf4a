/*
 * Works out an anchor position by one of two paths. PlaceByRule checks the rule's strategies, then
 * lets a TRuleRun compute y first and x second, because several x strategies scan or slant
 * relative to the finished y. A rule that is null, unsupported or without its needed probe goes to
 * Place, which picks ink-box or advance positions by anchor name. PlaceStackByRule starts from the
 * PlaceByRule result and moves it along the slant to a height set from the ink's top or bottom
 * edge. A position counts only where Placed is set, and Method records the path taken.
 */
#include "glyphtools/anchors/anchorplacer.h"

#include <QStringList>

#include <cstdlib>

#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.scripttags.h"
#include "foundation/utils.format.h"
#include "glyphtools/anchors/anchordata.h"
#include "glyphtools/anchors/placementrules.h"

namespace qm {

namespace {

// These names must match the branches of ComputeX. A name listed here without a branch would pass
// UnsupportedStrategy and silently end at the ink centre.
const char* const XStrategies[] = {"centerX",     "inkEdge",      "fracWidth",   "advanceCenter", "advanceEdge",
                                   "scanlineMid", "scanlineEdge", "bowlEdgeMid", "topWidestMid",  "thinStemX"};
// The same holds for ComputeY, where a listed name without a branch would leave Y at 0 and YText
// empty.
const char* const YStrategies[] = {"const",        "metric",  "metricByCase", "metricBlend", "capOrXHeight",
                                   "centerY",      "inkEdge", "metricChain",  "hornMarkY"};
// The x and y strategies that read the outline through aInput.Probe. One list serves both axes, as
// NeedsProbe tests each axis against it.
const char* const ProbeStrategies[] = {"scanlineMid", "scanlineEdge", "bowlEdgeMid", "topWidestMid", "hornMarkY"};

template <size_t N>
bool InList(const char* const (&aList)[N], const QString& aName) {
  for (const char* name : aList)
    if (SameTextAscii(QLatin1String(name), aName)) return true;
  return false;
}

bool Is(const QString& aValue, const char* aWord) { return SameTextAscii(aValue, QLatin1String(aWord)); }

// A size written for a 2048-unit em, in the font's units.
int32_t Scaled2048(int32_t aUnitsPerEm, int aSize) { return RoundToInt(double(aUnitsPerEm) * aSize / 2048.0); }

// An unknown name gives 0, the same value as a line that is not set; ResolveMetricChain relies on
// this to skip both.
int32_t MetricValue(const TSAPlaceMetrics& aMetrics, const QString& aName) {
  if (Is(aName, "capHeight")) return aMetrics.CapHeight;
  if (Is(aName, "xHeight")) return aMetrics.XHeight;
  if (Is(aName, "ascender")) return aMetrics.Ascender;
  if (Is(aName, "descender")) return aMetrics.Descender;
  if (Is(aName, "baseline")) return aMetrics.Baseline;
  if (Is(aName, "hebrewTop") || Is(aName, "scriptTop")) return aMetrics.ScriptTop;
  if (Is(aName, "hebrewBottom") || Is(aName, "scriptBottom")) return aMetrics.ScriptBottom;
  return 0;
}

// The first name of a comma-separated chain whose line is defined; a single
// name stands even when its line is 0.
int32_t ResolveMetricChain(const TSAPlaceMetrics& aMetrics, const QString& aText, QString& aName) {
  QStringList names;
  for (const QString& part : aText.split(QLatin1Char(','))) {
    const QString name = Trim(part);
    if (!name.isEmpty()) names.append(name);
  }
  aName.clear();
  if (names.isEmpty()) return 0;
  // A lone name skips the zero test, so "baseline" resolves to 0 and keeps its name. In
  // "baseline,xHeight" a baseline of 0 is passed over and xHeight is used if it is not 0.
  if (names.size() == 1) {
    aName = names.first();
    return MetricValue(aMetrics, aName);
  }
  for (const QString& name : names) {
    const int32_t value = MetricValue(aMetrics, name);
    if (value != 0) {
      aName = name;
      return value;
    }
  }
  // aName is still empty here, which tells the caller that no line in the chain was defined.
  return 0;
}

// One PlaceByRule call: the rule's parameters against one input.
class TRuleRun {
 public:
  // The rule's X and Y are dereferenced without a test, so UnsupportedStrategy must have accepted
  // the rule first. Input and parameters are held by reference and must outlive the run. For a
  // 1000-unit em fD16 is 8 (7.8 rounded) and fD100 is 49 (48.8 rounded).
  TRuleRun(const TSAPlaceInput& aInput, const TSARule& aRule)
      : fIn(aInput),
        fX(*aRule.X),
        fY(*aRule.Y),
        fU(aInput.Metrics.UnitsPerEm),
        fD16(Scaled2048(fU, 16)),
        fD100(Scaled2048(fU, 100)) {}

  // Must be set before ComputeY, which chooses between capital and lowercase metrics by it.
  bool Upper = false;
  // Filled by ComputeY and read by ComputeX for scan heights and the slant, so the two must run in
  // that order.
  int32_t Y = 0;
  QString XText;
  QString YText;

  void ComputeY() {
    const QString s = fY.Strategy();
    if (Is(s, "const")) {
      // YText is set before SwitchTo runs here and in the next two branches, because SwitchTo
      // appends the edge it moved to.
      YText = QStringLiteral("const");
      // The value is rounded as it stands, while the offset is read through Size with the font's
      // em.
      Y = SwitchTo(RoundToInt(fY.AsNumber(QStringLiteral("value"), 0)) + Size(fY, "offset", 0));
    } else if (Is(s, "metric")) {
      const QString name = fY.AsString(QStringLiteral("name"), QString());
      YText = name;
      Y = SwitchTo(MetricValue(fIn.Metrics, name) + Size(fY, "offset", 0));
    } else if (Is(s, "metricByCase")) {
      const QString name = Upper ? fY.AsString(QStringLiteral("uc"), QStringLiteral("capHeight"))
                                 : fY.AsString(QStringLiteral("lc"), QStringLiteral("xHeight"));
      YText = name;
      Y = SwitchTo(MetricValue(fIn.Metrics, name));
    } else if (Is(s, "metricBlend")) {
      QString loName;
      QString hiName;
      const int32_t lo = ResolveMetricChain(fIn.Metrics, fY.AsString(QStringLiteral("lo"), QStringLiteral("xHeight")), loName);
      const int32_t hi =
          ResolveMetricChain(fIn.Metrics, fY.AsString(QStringLiteral("hi"), QStringLiteral("capHeight")), hiName);
      const double frac = fY.AsNumber(QStringLiteral("frac"), 0.5);
      if (loName.isEmpty()) loName = QStringLiteral("unresolved");
      if (hiName.isEmpty()) hiName = QStringLiteral("unresolved");
      // With lo 500, hi 700 and frac 0.5 this gives 500 + 100 = 600. An end that did not resolve
      // counts as 0 and is shown as "unresolved" in the text.
      Y = lo + RoundToInt(frac * double(hi - lo));
      YText = FormatInvariantText("%s+%.2f*(%s-%s)", {loName, frac, hiName, loName});
    } else if (Is(s, "capOrXHeight")) {
      Y = Upper ? fIn.Metrics.CapHeight : fIn.Metrics.XHeight;
      YText = Upper ? QStringLiteral("capHeight") : QStringLiteral("xHeight");
    } else if (Is(s, "centerY")) {
      Y = fIn.Ink.MiddleY();
      YText = QStringLiteral("inkMiddle");
    } else if (Is(s, "inkEdge")) {
      const bool bottom = Is(fY.AsString(QStringLiteral("edge"), QStringLiteral("top")), "bottom");
      Y = (bottom ? fIn.Ink.Bottom : fIn.Ink.Top) + Size(fY, "offset", 0);
      YText = bottom ? QStringLiteral("inkBottom") : QStringLiteral("inkTop");
    } else if (Is(s, "metricChain")) {
      QString name;
      Y = ResolveMetricChain(fIn.Metrics, fY.AsString(QStringLiteral("names"), QString()), name);
      YText = name.isEmpty() ? QStringLiteral("chain unresolved") : name;
    } else if (Is(s, "hornMarkY")) {
      double top = 0;
      // Looks for the outline's top on a vertical line a small step (8 units at 1000 per em) right
      // of the ink's left edge. A miss uses the x-height and says so in YText.
      if (fIn.Probe && fIn.Probe->VertTopY(double(fIn.Ink.Left + fD16), top)) {
        Y = RoundToInt(top);
        YText = QStringLiteral("hornMarkY");
      } else {
        Y = fIn.Metrics.XHeight;
        YText = QStringLiteral("hornMarkY missed -> xHeight");
      }
    }
  }

  // Returns x and sets XText to the measurement used or to the fallback taken. The box and advance
  // strategies are worked out here and apply no slant; the scanning ones have methods of their
  // own.
  int32_t ComputeX() {
    const QString s = fX.Strategy();
    const TSAInkBox& ink = fIn.Ink;
    const int32_t width = ink.Width();
    const int32_t centre = ink.CentreX();
    if (Is(s, "centerX")) {
      XText = QStringLiteral("inkCentre");
      return centre;
    }
    if (Is(s, "inkEdge")) {
      const bool right = Is(fX.AsString(QStringLiteral("edge"), QStringLiteral("left")), "right");
      XText = right ? QStringLiteral("inkRight") : QStringLiteral("inkLeft");
      return (right ? ink.Right : ink.Left) + Size(fX, "offset", 0);
    }
    if (Is(s, "fracWidth")) {
      const double frac = fX.AsNumber(QStringLiteral("frac"), 0.5);
      XText = FormatInvariantText("inkLeft+%.3f*width", {frac});
      // With ink from 50 to 450 and frac 0.25 this gives 50 + 100 = 150.
      return ink.Left + RoundToInt(frac * width);
    }
    if (Is(s, "advanceCenter")) {
      XText = QStringLiteral("advanceCentre");
      // Integer division: an advance of 501 gives 250.
      return fIn.Metrics.AdvanceWidth / 2;
    }
    if (Is(s, "advanceEdge")) {
      const bool right = Is(fX.AsString(QStringLiteral("edge"), QStringLiteral("left")), "right");
      XText = right ? QStringLiteral("advanceRight") : QStringLiteral("advanceLeft");
      return right ? fIn.Metrics.AdvanceWidth : 0;
    }
    if (Is(s, "thinStemX")) {
      // At 1000 units per em the default limit is 110 and the default offset is -73, so a stem
      // with its left edge at 80 and a width of 90 puts the anchor at 7. Wider ink takes
      // fallbackFrac of its width instead.
      const int32_t maxWidth = Size(fX, "maxWidth", Scaled2048(fU, 225));
      if (width > 0 && width <= maxWidth) {
        XText = QStringLiteral("thinStem");
        return ink.Left + Size(fX, "offset", -Scaled2048(fU, 150));
      }
      XText = QStringLiteral("thinStem fallbackFrac");
      return ink.Left + RoundToInt(fX.AsNumber(QStringLiteral("fallbackFrac"), 0.5) * width);
    }
    if (Is(s, "bowlEdgeMid")) return BowlEdgeMid();
    if (Is(s, "topWidestMid")) return TopWidestMid();
    if (Is(s, "scanlineEdge")) return ScanlineEdge();
    if (Is(s, "scanlineMid")) return ScanlineMid();
    return centre;  // not reached: UnsupportedStrategy refuses other names
  }

 private:
  const TSAPlaceInput& fIn;
  const TSAParams& fX;
  const TSAParams& fY;
  int32_t fU;
  int32_t fD16;
  int32_t fD100;

  int32_t Size(const TSAParams& aParams, const char* aKey, int32_t aDefault) const {
    return aParams.AsScaled(QLatin1String(aKey), fU, aDefault);
  }

  // Replaces a computed height by an ink edge when the two lie too far apart. With a value of 700
  // and a threshold of 50, an edge at 760 is taken and one at 740 is not. A missing key, a
  // threshold of 0 or less, or an unknown target leaves the value unchanged.
  int32_t SwitchTo(int32_t aValue) {
    const QString target = fY.AsString(QStringLiteral("switchTo"), QString());
    if (target.isEmpty() || !fY.Has(QStringLiteral("whenAbsDiffGt"))) return aValue;
    const int32_t threshold = Size(fY, "whenAbsDiffGt", 0);
    if (threshold <= 0) return aValue;
    int32_t edge;
    if (Is(target, "inkEdge.top"))
      edge = fIn.Ink.Top;
    else if (Is(target, "inkEdge.bottom"))
      edge = fIn.Ink.Bottom;
    else
      return aValue;
    // The difference is taken in 64 bits, so that two far-apart 32-bit values cannot overflow.
    if (std::abs(int64_t(edge) - aValue) <= threshold) return aValue;
    YText += QStringLiteral(" -> ") + target;
    return edge;
  }

  // The scan height: from the ink top, the ink bottom or, without a known scanAt, the anchor's own
  // Y. "baseline" is fixed at 0 and ignores the offset.
  double ScanLineY(int32_t aDefaultOffset) const {
    const QString at = fX.AsString(QStringLiteral("scanAt"), QString());
    if (Is(at, "inkTop")) return double(fIn.Ink.Top + Size(fX, "offset", aDefaultOffset));
    if (Is(at, "inkBottom")) return double(fIn.Ink.Bottom + Size(fX, "offset", aDefaultOffset));
    if (Is(at, "baseline")) return 0;
    return double(Y + Size(fX, "offset", aDefaultOffset));
  }

  // From the ink top the default step goes down, otherwise up. Starting from either ink edge, the
  // line thus runs inside the ink box and does not just touch its rim.
  double DefaultScanLineY() const {
    const bool top = Is(fX.AsString(QStringLiteral("scanAt"), QString()), "inkTop");
    return ScanLineY(top ? -fD16 : fD16);
  }

  // A measurement carried along the slant from its scan height to the anchor.
  int32_t ItalicShiftX(double aX, double aYScan) const {
    // Compensation is on unless the rule says "false"; an upright master with a tangent of 0 skips
    // it.
    const bool compensate = fIn.Metrics.ItalicTan != 0 &&
                            !Is(fX.AsString(QStringLiteral("italicComp"), QStringLiteral("true")), "false");
    // With a tangent of -0.2, x 300 measured at height 500 and an anchor at 700, the result is 300
    // + 0.2 * 200 = 340.
    if (compensate) return RoundToInt(aX - fIn.Metrics.ItalicTan * (double(Y) - aYScan));
    return RoundToInt(aX);
  }

  // Without a probe these two report a miss, so the callers take their normal fallback.
  bool MostLeft(double aY, double& aX) const { return fIn.Probe && fIn.Probe->MostLeftX(aY, aX); }
  bool MostRight(double aY, double& aX) const { return fIn.Probe && fIn.Probe->MostRightX(aY, aX); }

  // Averages the outline's edge with the ink box's edge on the same side. With an x-height of 500
  // and a cap height of 700 the scan runs at 600; an outline edge at 420 and an ink right of 480
  // then give 450 before the slant. A miss returns the ink centre without slant compensation.
  int32_t BowlEdgeMid() {
    const double yScan = Is(fX.AsString(QStringLiteral("scanAt"), QString()), "baseline")
                             ? 0.0
                             : double(fIn.Metrics.XHeight + fIn.Metrics.CapHeight) / 2.0;
    double measured = 0;
    if (Is(fX.AsString(QStringLiteral("side"), QStringLiteral("right")), "left")) {
      if (MostLeft(yScan, measured)) {
        XText = QStringLiteral("bowlEdgeMid left");
        return ItalicShiftX((measured + fIn.Ink.Left) / 2.0, yScan);
      }
    } else if (MostRight(yScan, measured)) {
      XText = QStringLiteral("bowlEdgeMid right");
      return ItalicShiftX((measured + fIn.Ink.Right) / 2.0, yScan);
    }
    XText = QStringLiteral("bowlEdgeMid missed -> inkCentre");
    return fIn.Ink.CentreX();
  }

  // Scans three heights below the ink top, at 8, 49 and 147 units for a 1000-unit em, and keeps
  // the midpoint that lies farthest right. A height where either side misses is skipped. If none
  // hits, the ink centre is used and still goes through the slant step.
  int32_t TopWidestMid() {
    double bestX = fIn.Ink.CentreX();
    double bestY = fIn.Ink.Top - fD16;
    bool found = false;
    for (const int32_t drop : {fD16, fD100, 3 * fD100}) {
      const double y = fIn.Ink.Top - drop;
      double xl = 0;
      double xr = 0;
      if (!MostLeft(y, xl) || !MostRight(y, xr)) continue;
      const double mid = (xl + xr) / 2.0;
      // The first hit is taken whatever its value, since bestX then holds only the fallback
      // centre. On equal midpoints the higher scan stays.
      if (!found || mid > bestX) {
        bestX = mid;
        // The height is kept with its midpoint, because the slant is measured from where the
        // midpoint was found.
        bestY = y;
        found = true;
      }
    }
    XText = found ? QStringLiteral("topWidestMid") : QStringLiteral("topWidestMid missed -> inkCentre");
    return ItalicShiftX(bestX, bestY);
  }

  int32_t ScanlineEdge() {
    const double yScan = DefaultScanLineY();
    const QString edge = fX.AsString(QStringLiteral("edge"), QStringLiteral("right"));
    // An edge value other than "left" is measured on the right.
    const bool left = Is(edge, "left");
    double x = 0;
    if (left ? MostLeft(yScan, x) : MostRight(yScan, x)) {
      XText = QStringLiteral("scanlineEdge ") + edge;
    } else if (fX.Has(QStringLiteral("fallbackFrac"))) {
      XText = QStringLiteral("scanlineEdge missed -> fallbackFrac");
      x = fIn.Ink.Left + fX.AsNumber(QStringLiteral("fallbackFrac"), 0.2) * fIn.Ink.Width();
    } else {
      XText = QStringLiteral("scanlineEdge missed -> inkEdge");
      x = (left ? fIn.Ink.Left : fIn.Ink.Right) + Size(fX, "fallbackOffset", -fD16);
    }
    // The push applies to measured and fallback positions alike, before the slant is compensated.
    x += Size(fX, "push", 0);
    return ItalicShiftX(x, yScan);
  }

  int32_t ScanlineMid() {
    double yScan = DefaultScanLineY();
    // This variant asks the probe for a single x and never looks at frac or widen; a miss goes
    // straight to the ink centre.
    if (Is(fX.AsString(QStringLiteral("stem"), QString()), "centerLeft")) {
      double x = 0;
      if (fIn.Probe && fIn.Probe->CenterLeftX(yScan, x)) {
        XText = QStringLiteral("stem centreLeft");
        return ItalicShiftX(x, yScan);
      }
      XText = QStringLiteral("stem centreLeft missed -> inkCentre");
      return fIn.Ink.CentreX();
    }
    const double frac = fX.AsNumber(QStringLiteral("frac"), 0.5);
    double xl = 0;
    double xr = 0;
    const bool both = MostLeft(yScan, xl) && MostRight(yScan, xr);
    // A second scan at the widen distance from the ink top or from Y replaces the first only if
    // its span is wider. A first span of 200 to 300 gives way to 150 to 350, but not to 220 to
    // 310.
    if (both && fX.Has(QStringLiteral("widen"))) {
      const bool top = Is(fX.AsString(QStringLiteral("scanAt"), QString()), "inkTop");
      const double y2 = double((top ? fIn.Ink.Top : Y) + Size(fX, "widen", 0));
      double l2 = 0;
      double r2 = 0;
      if (MostLeft(y2, l2) && MostRight(y2, r2) && r2 - l2 > xr - xl) {
        xl = l2;
        xr = r2;
        // The scan height moves along with the span, or ItalicShiftX would correct from the wrong
        // height.
        yScan = y2;
      }
    }
    if (both) {
      XText = QStringLiteral("scanlineMid");
      // For a span of 200 to 300 and frac 0.25 this is 225 before the slant.
      return ItalicShiftX(xl + frac * (xr - xl), yScan);
    }
    XText = QStringLiteral("scanlineMid missed -> inkCentre");
    return fIn.Ink.CentreX();
  }
};

// A glyph counts as upper case by its category or by a whole dotted part of its name: "acute.case"
// does, "acute.casealt" does not.
bool IsUpperCase(const TSAPlaceInput& aInput) {
  if (Is(aInput.Category, "Lu")) return true;
  for (const QString& part : aInput.GlyphName.split(QLatin1Char('.')))
    if (Is(part, "case") || Is(part, "cap")) return true;
  return false;
}

// Covers both the flag and an empty box; the placing methods must stop here, since their positions
// come from the box.
bool NoInk(const TSAPlaceInput& aInput) { return !aInput.HasInk || aInput.Ink.IsEmpty(); }

}  // namespace

QString TSAAnchorPlacer::UnsupportedStrategy(const TSARule* aRule) {
  if (aRule == nullptr) return QString();
  // This test is what lets TRuleRun and the code after it dereference X and Y.
  if (aRule->X == nullptr || aRule->Y == nullptr) return QStringLiteral("the rule names no x or y strategy");
  if (!InList(XStrategies, aRule->X->Strategy()))
    return QStringLiteral("x strategy \"") + aRule->X->Strategy() + QStringLiteral("\" needs the outline probe layer");
  if (!InList(YStrategies, aRule->Y->Strategy()))
    return QStringLiteral("y strategy \"") + aRule->Y->Strategy() + QStringLiteral("\" is not implemented");
  return QString();
}

// A null rule has an empty reason in UnsupportedStrategy, so it needs its own test to count as not
// executable.
bool TSAAnchorPlacer::CanExecute(const TSARule* aRule) {
  return aRule != nullptr && UnsupportedStrategy(aRule).isEmpty();
}

bool TSAAnchorPlacer::NeedsProbe(const TSARule* aRule) {
  if (aRule == nullptr) return false;
  return (aRule->X != nullptr && InList(ProbeStrategies, aRule->X->Strategy())) ||
         (aRule->Y != nullptr && InList(ProbeStrategies, aRule->Y->Strategy()));
}

TSAPlacement TSAAnchorPlacer::PlaceByRule(const TSAPlaceInput& aInput, const QString& aAnchorClass,
                                          const TSARule* aRule) {
  if (aRule == nullptr) return Place(aInput, aAnchorClass);
  TSAPlacement result;
  result.RuleId = aRule->Id;
  if (NoInk(aInput)) {
    result.Method = QStringLiteral("no ink");
    return result;
  }
  QString reason = UnsupportedStrategy(aRule);
  // An unsupported strategy is reported ahead of a missing probe.
  if (reason.isEmpty() && NeedsProbe(aRule) && !aInput.Probe)
    reason = QStringLiteral("the rule probes the outline and no probe was supplied");
  if (!reason.isEmpty()) {
    // Place returns a fresh result, so the rule's id has to be set again. Placed may still be
    // false if the anchor name has no default.
    result = Place(aInput, aAnchorClass);
    result.RuleId = aRule->Id;
    result.UsedFallback = true;
    result.FallbackReason = reason;
    result.Method += QStringLiteral(" [fallback: ") + reason + QLatin1Char(']');
    return result;
  }
  // Upper feeds ComputeY, and the Y found there feeds ComputeX; changing this order would make x
  // use a height of 0.
  TRuleRun run(aInput, *aRule);
  run.Upper = IsUpperCase(aInput);
  run.ComputeY();
  const int32_t x = run.ComputeX();
  result.X = x;
  result.Y = run.Y;
  result.Placed = true;
  result.Method = run.XText + QStringLiteral(" / ") + run.YText;
  // Box and advance strategies do not correct for the slant. If the rule asks for it on a slanted
  // master, the computed position is kept and the result is marked, so the caller can tell.
  if (aRule->X->AsBool(QStringLiteral("italicComp"), false) && aInput.Metrics.ItalicTan != 0 &&
      !InList(ProbeStrategies, aRule->X->Strategy())) {
    result.UsedFallback = true;
    result.FallbackReason = QStringLiteral("italicComp on a box-only strategy is not implemented");
    result.Method += QStringLiteral(" [no italic compensation]");
  }
  return result;
}

TSAPlacement TSAAnchorPlacer::PlaceStackByRule(const TSAPlaceInput& aInput, const QString& aAnchorClass,
                                               const TSARule* aRule) {
  TSAPlacement result;
  // Only "inkEdge" stacking is carried out; otherwise the result stays unplaced.
  if (aRule == nullptr || aRule->Stack == nullptr || !Is(aRule->Stack->Strategy(), "inkEdge")) return result;
  const TSAPlacement base = PlaceByRule(aInput, aAnchorClass, aRule);
  if (!base.Placed) return result;
  // An em size of 0 or less is replaced by 1000 for scaling the offset.
  const int32_t u = aInput.Metrics.UnitsPerEm > 0 ? aInput.Metrics.UnitsPerEm : 1000;
  const int32_t offset = aRule->Stack->AsScaled(QStringLiteral("offset"), u, 0);
  if (Is(aRule->Stack->AsString(QStringLiteral("edge"), QStringLiteral("top")), "bottom")) {
    result.Y = aInput.Ink.Bottom + offset;
    result.Method = QStringLiteral("stack inkBottom");
  } else {
    result.Y = aInput.Ink.Top + offset;
    result.Method = QStringLiteral("stack inkTop");
  }
  // Keeps the stacked anchor on the slanted line through the base anchor. With a tangent of -0.25,
  // a base at x 200 and a stack anchor 100 units higher, x becomes 225.
  result.X = RoundToInt(base.X - aInput.Metrics.ItalicTan * double(result.Y - base.Y));
  result.Placed = true;
  result.RuleId = aRule->Id;
  return result;
}

// A leading "_" selects the mark's own attachment point, other names the point on the base. An
// unknown name, a lone "_" or a glyph without ink returns an unplaced result.
TSAPlacement TSAAnchorPlacer::Place(const TSAPlaceInput& aInput, const QString& aAnchorClass) {
  TSAPlacement result;
  QString name = aAnchorClass;
  const bool markSide = name.startsWith(QLatin1Char('_'));
  if (markSide) name.remove(0, 1);
  if (name.isEmpty() || NoInk(aInput)) return result;
  const TSAInkBox& ink = aInput.Ink;
  // Placed becomes true only through this helper, so a branch that skips it leaves the result
  // unplaced.
  auto set = [&result](int32_t aX, int32_t aY, const QString& aMethod) {
    result.X = aX;
    result.Y = aY;
    result.Method = aMethod;
    result.Placed = true;
  };

  if (markSide) {
    // The mark attaches with the edge that faces its base.
    if (name == QLatin1String("top") || name == QLatin1String("topleft") || name == QLatin1String("topright"))
      set(ink.CentreX(), ink.Bottom, QStringLiteral("inkCentre / inkBottom"));
    else if (name == QLatin1String("bottom") || name == QLatin1String("bottomleft") ||
             name == QLatin1String("bottomright"))
      set(ink.CentreX(), ink.Top, QStringLiteral("inkCentre / inkTop"));
    else if (name == QLatin1String("center"))
      set(ink.CentreX(), ink.MiddleY(), QStringLiteral("inkCentre / inkMiddle"));
    else if (name == QLatin1String("ogonek"))
      set(ink.Left, ink.Top, QStringLiteral("inkLeft / inkTop"));
    return result;
  }

  const bool topName = name == QLatin1String("top") || name == QLatin1String("topleft") ||
                       name == QLatin1String("topright");
  const bool bottomName = name == QLatin1String("bottom") || name == QLatin1String("bottomleft") ||
                          name == QLatin1String("bottomright");
  const bool leftName = name.endsWith(QLatin1String("left"));
  const bool rightName = name.endsWith(QLatin1String("right"));

  // Top and bottom names in Hebrew use the advance width and a script line and are not snapped.
  // "center" and "ogonek" go on to the general code below.
  if (aInput.Script == TSAPlaceScript::psHebrew && (topName || bottomName)) {
    const int32_t advance = aInput.Metrics.AdvanceWidth;
    int32_t x;
    QString xText;
    // Without an advance the left, centre and right positions would all fall on 0, so the ink box
    // is used instead.
    if (advance <= 0) {
      x = leftName ? ink.Left : rightName ? ink.Right : ink.CentreX();
      xText = leftName    ? QStringLiteral("inkLeft (no advance)")
              : rightName ? QStringLiteral("inkRight (no advance)")
                          : QStringLiteral("inkCentre (no advance)");
    } else {
      // An advance of 600 gives 0, 600 or 300 for left, right or centre.
      x = leftName ? 0 : rightName ? advance : advance / 2;
      xText = leftName    ? QStringLiteral("advanceLeft")
              : rightName ? QStringLiteral("advanceRight")
                          : QStringLiteral("advanceCentre");
    }
    QString yText = QStringLiteral("baseline");
    const int32_t y = topName ? HebrewTop(aInput.Metrics, yText) : aInput.Metrics.Baseline;
    set(x, y, xText + QStringLiteral(" / ") + yText);
    return result;
  }

  int32_t x;
  QString xText;
  int32_t edge;
  QString yText;
  bool snap = true;
  if (topName || bottomName) {
    x = leftName ? ink.Left : rightName ? ink.Right : ink.CentreX();
    xText = leftName ? QStringLiteral("inkLeft") : rightName ? QStringLiteral("inkRight") : QStringLiteral("inkCentre");
    edge = topName ? ink.Top : ink.Bottom;
    yText = topName ? QStringLiteral("inkTop") : QStringLiteral("inkBottom");
  } else if (name == QLatin1String("center")) {
    x = ink.CentreX();
    xText = QStringLiteral("inkCentre");
    edge = ink.MiddleY();
    yText = QStringLiteral("inkMiddle");
    // The vertical middle is no edge that belongs on a metric line, so it stays where it is.
    snap = false;
  } else if (name == QLatin1String("ogonek")) {
    x = ink.Right;
    xText = QStringLiteral("inkRight");
    edge = ink.Bottom;
    yText = QStringLiteral("inkBottom");
  } else {
    return result;
  }
  int32_t y = edge;
  QString method = xText + QStringLiteral(" / ") + yText;
  if (snap) {
    QString line;
    // Only the top names search the upper lines; the bottom names and "ogonek" search the lower
    // ones.
    y = SnapY(edge, aInput.Metrics, topName, line);
    if (!line.isEmpty()) method += QStringLiteral(" snapped ") + line;
  }
  set(x, y, method);
  return result;
}

int32_t TSAAnchorPlacer::SnapY(int32_t aEdge, const TSAPlaceMetrics& aMetrics, bool aUpper, QString& aName) {
  aName.clear();
  if (aMetrics.UnitsPerEm <= 0) return aEdge;
  // The limit is 20 units at 1000 per em and 40 at 2048 (40.96 cut down). The product is formed in
  // 64 bits.
  const int64_t distance = int64_t(aMetrics.UnitsPerEm) * 20 / 1000;
  struct TLine {
    int32_t Value;
    const char* Name;
    bool Always;
  };
  // The order matters: on equal distance the earlier line wins.
  const TLine upper[] = {{aMetrics.ScriptTop, "scriptTop", false},
                         {aMetrics.XHeight, "xHeight", false},
                         {aMetrics.CapHeight, "capHeight", false},
                         {aMetrics.Ascender, "ascender", false}};
  const TLine lower[] = {{aMetrics.ScriptBottom, "scriptBottom", false},
                         {aMetrics.Baseline, "baseline", true},
                         {aMetrics.Descender, "descender", false}};
  int32_t result = aEdge;
  int64_t best = -1;
  const TLine* lines = aUpper ? upper : lower;
  // These counts must follow the lengths of the two arrays above.
  const int count = aUpper ? 4 : 3;
  for (int i = 0; i < count; ++i) {
    const TLine& line = lines[i];
    if (!line.Always && line.Value == 0) continue;
    const int64_t d = std::abs(int64_t(aEdge) - line.Value);
    if (d > distance) continue;
    // An edge at 712 with a cap height of 700 and an ascender of 720 is 12 and 8 units away, so it
    // moves to 720.
    if (best >= 0 && d >= best) continue;
    best = d;
    result = line.Value;
    aName = QLatin1String(line.Name);
  }
  return result;
}

// A script top of 0 or less counts as not known and gives way to the x-height; aName tells which
// of the two was used.
int32_t TSAAnchorPlacer::HebrewTop(const TSAPlaceMetrics& aMetrics, QString& aName) {
  if (aMetrics.ScriptTop > 0) {
    aName = QStringLiteral("hebrewTop");
    return aMetrics.ScriptTop;
  }
  aName = QStringLiteral("xHeight");
  return aMetrics.XHeight;
}

// Only the Hebrew tag selects special treatment; every other script takes the default path.
TSAPlaceScript TSAAnchorPlacer::ScriptOf(uint32_t aScript) {
  return aScript == ScriptTag("hebr").Signature ? TSAPlaceScript::psHebrew : TSAPlaceScript::psDefault;
}

}  // namespace qm
