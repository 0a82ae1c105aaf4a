/*
 * Measures stem widths in the glyph outlines of font masters and turns them into stem definitions
 * with a width per master. Glyphs are flattened to polygons and sorted into groups by scope; a
 * histogram per axis then yields peaks for the whole font and for each group. Apply reads the
 * first measurement as the reference, which is why MeasureAllMasters puts the default master in
 * front. Definitions come from that reference, and other masters are matched by a stem's width
 * relative to the main stem, since absolute widths change with weight. One TApplyRun carries the
 * state of a whole Apply call.
 */
#include "metrics/stems.detect.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.dependencies.h"
#include "document/glyphcontainer.h"
#include "geometry/geometry.contourlist.h"
#include "geometry/outlinecontours.h"
#include "metrics/alignmentmetrics.font.h"
#include "metrics/metrics.glyphoutline.h"
#include "metrics/stems.font.h"
#include "outline/glyphlayer.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

constexpr std::array<TStemAxis, 2> kAxes{TStemAxis::saVertical, TStemAxis::saHorizontal};

const char* AxisWord(TStemAxis aAxis) { return aAxis == TStemAxis::saVertical ? "vertical" : "horizontal"; }

const char* RoleWord(TStemPeakRole aRole) {
  switch (aRole) {
    case TStemPeakRole::sprStandard: return "standard";
    case TStemPeakRole::sprSecondary: return "secondary";
    case TStemPeakRole::sprHairline: return "hairline";
  }
  return "";
}

TStemRole RoleOfPeak(TStemPeakRole aRole) {
  switch (aRole) {
    case TStemPeakRole::sprStandard: return TStemRole::srStandard;
    case TStemPeakRole::sprSecondary: return TStemRole::srSecondary;
    case TStemPeakRole::sprHairline: return TStemRole::srHairline;
  }
  return TStemRole::srNone;
}

double Distance(const TCoordinatePoint& a, const TCoordinatePoint& b) { return std::hypot(b.X - a.X, b.Y - a.Y); }

// Compares whole glyph names, case included. Glyphs named here go into the histogram with a factor
// of 3 instead of 1.
bool IsReferenceName(const QString& aName) {
  static const QSet<QString> names{QStringLiteral("H"), QStringLiteral("I"), QStringLiteral("L"),
                                   QStringLiteral("T"), QStringLiteral("E"), QStringLiteral("F"),
                                   QStringLiteral("N"), QStringLiteral("l"), QStringLiteral("i"),
                                   QStringLiteral("n"), QStringLiteral("m"), QStringLiteral("h"),
                                   QStringLiteral("u"), QStringLiteral("one")};
  return names.contains(aName);
}

}  // namespace

// ---------------------------------------------------------------------------
// Measurement containers

bool TStemGroupMeasurement::HasEvidence() const {
  // Twenty pairs on one axis are enough for both, so a group that passes may still have no peaks
  // on the other axis; callers must check MainWidth as well.
  return GlyphCount >= 5 && (PairCount[0] >= 20 || PairCount[1] >= 20);
}

// The first peak counts as the main one, so the order in which the histogram returns its peaks
// matters. Without peaks the width is 0 and the answer false.
bool TStemGroupMeasurement::MainWidth(TStemAxis aAxis, double& aWidth) const {
  const TStemPeaks& peaks = Peaks[size_t(aAxis)];
  aWidth = peaks.isEmpty() ? 0 : peaks.first().Width;
  return !peaks.isEmpty();
}

TStemMasterMeasurement::TStemMasterMeasurement(TFontMaster* aMaster)
    : Master(aMaster), fFontWide(std::make_unique<TStemGroupMeasurement>()) {}

TStemGroupMeasurement* TStemMasterMeasurement::FindGroup(const TGlyphScope& aScope) const {
  // An empty scope stands for the whole font, so that lookup always succeeds; other scopes may
  // give null.
  if (aScope.IsEmpty()) return fFontWide.get();
  for (const auto& group : fGroups)
    if (group->Scope.Equals(aScope)) return group.get();
  return nullptr;
}

TStemMasterMeasurement* TStemMasterMeasurements::FindMaster(const TFontMaster* aMaster) const {
  for (const auto& m : *this)
    if (m->Master == aMaster) return m.get();
  return nullptr;
}

// ---------------------------------------------------------------------------
// Flattening

TStemFlattener::TStemFlattener(double aStep) : fStep(std::max(aStep, 1.0)) {}

// Each segment adds its end point but not its start, which is the end of the segment before it in
// a closed contour; adding both would double the corners. The buffer is a member that is cleared
// on each call, and the caller receives a copy.
TStemPolygon TStemFlattener::Flatten(const TContour& aContour) {
  fPolygon.clear();
  if (aContour.Count() == 0) return fPolygon;
  aContour.IterateSegments(
      [this](const TContourSegment& s, void*, bool&) {
        switch (s.SegmentType) {
          case TSegmentType::stLine: fPolygon.push_back({s.fPoint2.X, s.fPoint2.Y}); break;
          case TSegmentType::stQuadratic: {
            const auto &p0 = s.fPoint1, &p1 = s.fPoint2, &p2 = s.fPoint3;
            // The length of the control polygon divided by the step sets the number of pieces:
            // sides of 60 and 55 at step 10 give 115 / 10, rounded up to 12. At least 2 pieces
            // keep a point inside a short curve, and 24 limits the cost of a long one.
            const int n = std::clamp(int(std::ceil((Distance(p0, p1) + Distance(p1, p2)) / fStep)), 2, 24);
            for (int i = 1; i <= n; ++i) {
              const double t = double(i) / n, u = 1 - t;
              fPolygon.push_back({u * u * p0.X + 2 * u * t * p1.X + t * t * p2.X,
                                  u * u * p0.Y + 2 * u * t * p1.Y + t * t * p2.Y});
            }
            break;
          }
          case TSegmentType::stCubic: {
            const auto &p0 = s.fPoint1, &p1 = s.fPoint2, &p2 = s.fPoint3, &p3 = s.fPoint4;
            const double sides = Distance(p0, p1) + Distance(p1, p2) + Distance(p2, p3);
            const int n = std::clamp(int(std::ceil(sides / fStep)), 2, 32);
            // Starts at 1 because the start point is already in the polygon; at i = n the formula
            // gives the end point itself.
            for (int i = 1; i <= n; ++i) {
              const double t = double(i) / n, u = 1 - t;
              const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
              fPolygon.push_back(
                  {a * p0.X + b * p1.X + c * p2.X + d * p3.X, a * p0.Y + b * p1.Y + c * p2.Y + d * p3.Y});
            }
            break;
          }
          default: break;
        }
      },
      nullptr);
  return fPolygon;
}

// ---------------------------------------------------------------------------
// Measuring

TStemDetector::TStemDetector(TFontContainer& aFontContainer, QStringList* aReport)
    : fFontContainer(aFontContainer),
      fReport(aReport),
      fSettings(TStemMeasureSettings::ForUnitsPerEm(aFontContainer.GlobalMetrics().fUnitsPerEm)) {}

void TStemDetector::Log(const QString& aFormat, std::initializer_list<TFormatArg> aArgs) {
  // Without a report nothing is formatted. The invariant settings keep numbers the same whatever
  // the user's locale.
  if (fReport) fReport->append(Format(aFormat, aArgs, InvariantFormatSettings()));
}

// False means the glyph has nothing to measure: its components nest too deep, or no contour leaves
// more than two points.
bool TStemDetector::GlyphPolygons(TGlyphContainer& aGlyph, TFontMaster& aMaster, double aSlantDegrees,
                                  TStemPolygons& aResult) {
  aResult.clear();
  bool tooDeep = false;
  std::unique_ptr<TGlyphLayerTemp> layer = DecomposedLayerAt(aGlyph, aMaster, tooDeep);
  if (!layer) {
    if (tooDeep) Log(QStringLiteral("  %s skipped: its components refer to themselves"), {aGlyph.Name()});
    return false;
  }
  // One hundredth of the em, at least one unit: 10 units in a 1000-unit font.
  TStemFlattener flattener(std::max(1.0, fSettings.UnitsPerEm / 100.0));
  const TOutlineContours& contours = layer->Outline().Elements().GetOutlineContours();
  for (int i = 0; i < contours.Count(); ++i) {
    TStemPolygon polygon = flattener.Flatten(contours.Items(i));
    if (polygon.size() > 2) aResult.push_back(std::move(polygon));
  }
  if (!aResult.empty() && aSlantDegrees != 0) aResult = TStemMeasure::Deslant(aResult, aSlantDegrees);
  return !aResult.empty();
}

// Decides whether a glyph is measured and into which group it falls. Only letters and figures
// without name suffixes pass; letters are grouped by script and case, figures by script alone. On
// false the caller drops the glyph, so the font-wide figures leave it out too.
bool TStemDetector::GlyphScopeOf(TGlyphContainer& aGlyph, TGlyphScope& aScope, bool& aReference) const {
  aScope.Clear();
  aReference = false;
  const QString name = aGlyph.Name();
  if (name.isEmpty()) return false;
  const TOpenTypeScriptTag script = GlyphScript(aGlyph);
  const TGlyphFacts facts = TAlignmentMetricsFont::FactsFor(script, aGlyph.GeneralCategory(), name);
  // Alternates, small caps and other variants stay out.
  if (!facts.Suffixes.isEmpty()) return false;
  if (facts.Category == TGlyphCategoryFilter::gcaLetter) {
    aScope.ScriptTag = facts.ScriptTag;
    aScope.CaseFilter = facts.CaseFilter;
    aScope.Category = TGlyphCategoryFilter::gcaLetter;
  } else if (facts.Category == TGlyphCategoryFilter::gcaFigure) {
    aScope.ScriptTag = facts.ScriptTag;
    aScope.Category = TGlyphCategoryFilter::gcaFigure;
  } else {
    return false;
  }
  // A glyph without a script may be a reference as well, while one of a script other than Latin
  // may not, even if its name is in the list.
  const bool latinOrNone = facts.ScriptTag.isEmpty() ||
                           TAlignmentMetricsFont::ScriptEnumOf(facts.ScriptTag) == ScriptTag("latn");
  aReference = latinOrNone && IsReferenceName(name);
  return true;
}

// Works in separate passes because the slant must be known before any stem is measured, and
// estimating it takes the polygons of the whole font. So polygons are collected first, then the
// slant is settled and removed, and only then are the histograms filled.
std::unique_ptr<TStemMasterMeasurement> TStemDetector::MeasureMaster(TFontMaster& aMaster) {
  auto result = std::make_unique<TStemMasterMeasurement>(&aMaster);
  struct TMeasured {
    TStemPolygons Polygons;
    // Stays valid while groups are added, because the vector holds unique_ptrs and its growth
    // moves those, not the groups.
    TStemGroupMeasurement* Group;
    bool Reference;
  };
  std::vector<TMeasured> glyphs;
  for (int32_t i = 0; i < fFontContainer.Count(); ++i) {
    TGlyphContainer& glyph = *fFontContainer.Items(i);
    TGlyphScope scope;
    bool reference = false;
    if (!GlyphScopeOf(glyph, scope, reference)) continue;
    TStemPolygons polygons;
    // A slant of 0 leaves the polygons as drawn; they are straightened further down, once the
    // angle is known.
    if (!GlyphPolygons(glyph, aMaster, 0, polygons)) continue;
    TStemGroupMeasurement* group = result->FindGroup(scope);
    if (!group) {
      result->Groups().push_back(std::make_unique<TStemGroupMeasurement>());
      group = result->Groups().back().get();
      group->Scope = scope;
    }
    // Counts glyphs that gave polygons, whether or not any stem pair is found in them. Each one
    // counts for its group and for the whole font.
    ++group->GlyphCount;
    ++result->FontWide().GlyphCount;
    glyphs.push_back({std::move(polygons), group, reference});
  }

  // The italic angle is negative for a lean to the right, so an angle of -12 becomes a slant of 12
  // degrees.
  result->SlantDegrees = -aMaster.MetricsEx().ItalicAngle;
  result->SlantEstimated = false;
  // A declared angle wins; the outlines are consulted only when it is 0. The polygons are copied
  // for this, as the originals are still to be measured.
  if (result->SlantDegrees == 0 && !glyphs.empty()) {
    TStemPolygons all;
    for (const TMeasured& m : glyphs) all.insert(all.end(), m.Polygons.begin(), m.Polygons.end());
    result->SlantDegrees = TStemMeasure::EstimateSlantDegrees(all, fSettings);
    result->SlantEstimated = result->SlantDegrees != 0;
  }
  const QString masterName = aMaster.Name();
  if (result->SlantEstimated)
    Log(QStringLiteral("master %s: no italic angle declared, stems lean %.1f degrees - measured in that frame"),
        {masterName, result->SlantDegrees});
  else if (result->SlantDegrees != 0)
    Log(QStringLiteral("master %s: measured in the frame of the italic angle (%.1f degrees)"),
        {masterName, result->SlantDegrees});
  else
    Log(QStringLiteral("master %s: upright"), {masterName});

  if (result->SlantDegrees != 0)
    for (TMeasured& m : glyphs) m.Polygons = TStemMeasure::Deslant(m.Polygons, result->SlantDegrees);

  // Fills one histogram from the glyphs of one group, or from all glyphs for the font-wide entry.
  // The group pointer is compared by identity, so it must be the object stored in TMeasured.
  auto measureGroup = [&](TStemGroupMeasurement& aGroup, TStemAxis aAxis, bool aAll) {
    TStemHistogram histogram(fSettings, aAxis);
    int32_t pairs = 0;
    for (const TMeasured& m : glyphs)
      if (aAll || m.Group == &aGroup) pairs += histogram.AddPolygons(m.Polygons, m.Reference ? 3 : 1);
    aGroup.PairCount[size_t(aAxis)] += pairs;
    aGroup.Peaks[size_t(aAxis)] = histogram.Peaks();
  };
  for (TStemAxis axis : kAxes) {
    measureGroup(result->FontWide(), axis, true);
    for (const auto& group : result->Groups()) measureGroup(*group, axis, false);
  }

  auto logPeaks = [this](const TStemPeaks& aPeaks) {
    for (const TStemPeak& peak : aPeaks)
      Log(QStringLiteral("    %8.2f  weight %8.1f  %s"), {peak.Width, peak.Weight, RoleWord(peak.Role)});
  };
  for (TStemAxis axis : kAxes) {
    const TStemGroupMeasurement& all = result->FontWide();
    Log(QStringLiteral("  %s stems, whole font: %d glyphs, %d pairs"),
        {AxisWord(axis), all.GlyphCount, all.PairCount[size_t(axis)]});
    logPeaks(all.Peaks[size_t(axis)]);
    for (const auto& group : result->Groups()) {
      if (group->Peaks[size_t(axis)].isEmpty()) continue;
      Log(QStringLiteral("  %s stems, %s: %d glyphs, %d pairs"),
          {AxisWord(axis), group->Scope.Summary(), group->GlyphCount, group->PairCount[size_t(axis)]});
      logPeaks(group->Peaks[size_t(axis)]);
    }
  }
  return result;
}

// The default master is measured even when the caller did not ask for it, and is then marked
// ReferenceOnly so that Apply keeps the widths it already has. Null entries are skipped and the
// default is not measured twice. Without a default master, the first usable master in the list
// takes the front place.
void TStemDetector::MeasureAllMasters(const std::vector<TFontMaster*>& aMasters, TStemMasterMeasurements& aResult) {
  aResult.clear();
  TFontMaster* defaultMaster = fFontContainer.FontMasters().DefaultMaster();
  if (defaultMaster) {
    auto measurement = MeasureMaster(*defaultMaster);
    measurement->ReferenceOnly = std::find(aMasters.begin(), aMasters.end(), defaultMaster) == aMasters.end();
    aResult.push_back(std::move(measurement));
  }
  for (TFontMaster* master : aMasters)
    if (master && master != defaultMaster) aResult.push_back(MeasureMaster(*master));
}

// ---------------------------------------------------------------------------
// Matching and storing

struct TStemDetector::TApplyRun {
  // SourceScope names the group whose peaks the width is compared with, which can differ from the
  // definition's own scope. Relative is the width divided by the main width of that group, so 1
  // means the main stem itself.
  struct TDetected {
    TStemDef* Def;
    TGlyphScope SourceScope;
    double Relative;
  };

  TStemDetector& Detector;
  TStemsFont& Stems;
  const TStemMasterMeasurement& M0;
  bool OnlyMissing;
  // Read from the font before anything is stored, so ratios taken from it describe the state
  // before this run.
  TStemValues DefaultWidths;
  std::vector<TDetected> Detected;
  // Width of the font's current standard stem at the default master. It stays 0 when there is
  // none, and ReferenceOf then derives no ratio from DefaultWidths.
  double StandardBase = 0;
  // Keys of the form "scope summary#peak index", so that two definitions do not take the same peak
  // of one group in one master.
  QSet<QString> UsedKeys;
  int Stored = 0;

  void Log(const QString& aFormat, std::initializer_list<TFormatArg> aArgs) { Detector.Log(aFormat, aArgs); }

  bool IsDetected(const TStemDef* aDef) const {
    return std::any_of(Detected.begin(), Detected.end(), [aDef](const TDetected& d) { return d.Def == aDef; });
  }

  // True only when the default master was measured as a mere reference and the definition already
  // has a width there; a missing width may still be filled in.
  bool KeepReference(const TStemDef* aDef, const TFontMaster* aMaster) const {
    double v = 0;
    return M0.ReferenceOnly && aMaster == M0.Master && Stems.TryGetValue(aDef, aMaster, v);
  }

  // The checks run in a fixed order: user edits win, then existing widths in a run that fills gaps
  // only, then the unselected default master. Stored grows only when a width is written.
  void StoreWidth(TStemDef* aDef, const TFontMaster* aMaster, double aWidth) {
    const QString name = aDef->DisplayName();
    const QString masterName = aMaster->Name();
    if (aDef->UserEdited) {
      Log(QStringLiteral("  %-24s %s  kept: edited by the user"), {name, masterName});
      return;
    }
    double v = 0;
    if (OnlyMissing && Stems.TryGetValue(aDef, aMaster, v)) return;
    if (KeepReference(aDef, aMaster)) {
      Log(QStringLiteral("  %-24s %s  kept: the default master was not selected"), {name, masterName});
      return;
    }
    // In the default rounding mode halves go to the even number, so 72.5 becomes 72 and 73.5
    // becomes 74. The measured value survives only in the report.
    const int stored = int(std::nearbyint(aWidth));
    Stems.SetValue(aDef, aMaster, stored);
    Log(QStringLiteral("  %-24s %s  width %d (measured %.2f)"), {name, masterName, stored, aWidth});
    ++Stored;
  }

  // Finds an existing definition to update, so that repeated detection does not pile up new ones.
  // A matching role wins at once, even over a closer width seen earlier. Otherwise the closest
  // width within 25 percent is taken: for a stored 80, a measured 92 is off by 0.15 and matches,
  // while 100 is off by exactly 0.25 and does not.
  TStemDef* MatchDef(TStemOrientation aOrientation, const TGlyphScope& aScope, TStemRole aRole, double aWidth) {
    TStemDef* best = nullptr;
    double bestDiff = 0.25;
    for (TStemDef* def : Stems.Defs().ByOrientation(aOrientation)) {
      // Definitions already claimed in this run are out, or two peaks could end up in one
      // definition.
      if (!def->Scope.Equals(aScope) || IsDetected(def)) continue;
      if (aRole != TStemRole::srNone && def->Role == aRole) return def;
      double v = 0;
      if (!Stems.TryGetValue(def, M0.Master, v) || v <= 0) continue;
      const double diff = std::abs(v - aWidth) / v;
      if (diff < bestDiff) bestDiff = diff, best = def;
    }
    return best;
  }

  // Never empty, so AddNew does not make up its own name; the scope is added to tell scoped stems
  // apart.
  QString NewName(TStemOrientation aOrientation, const TGlyphScope& aScope) const {
    QString result = aOrientation == TStemOrientation::soVertical ? QStringLiteral("vStem") : QStringLiteral("hStem");
    result += QString::number(Stems.Defs().ByOrientation(aOrientation).size());
    if (!aScope.IsEmpty()) result += QStringLiteral(" (") + aScope.Summary() + QLatin1Char(')');
    return result;
  }

  TStemDef* AddDetected(TStemOrientation aOrientation, const TGlyphScope& aScope, TStemRole aRole) {
    TStemDef* def = Stems.Defs().AddNew(aOrientation, NewName(aOrientation, aScope));
    def->Scope = aScope;
    def->Role = aRole;
    def->Origin = TStemOrigin::stoDetected;
    return def;
  }

  // Vertical stems look to lowercase letters first, horizontal ones to capitals, and the other
  // case is tried only if no group of the first has enough evidence. The group with the most
  // glyphs wins, and on a tie the earlier one.
  const TStemGroupMeasurement* DominantGroup(TStemOrientation aOrientation) const {
    const TGlyphCaseFilter order[2] = {
        aOrientation == TStemOrientation::soVertical ? TGlyphCaseFilter::gcfLower : TGlyphCaseFilter::gcfUpper,
        aOrientation == TStemOrientation::soVertical ? TGlyphCaseFilter::gcfUpper : TGlyphCaseFilter::gcfLower};
    for (TGlyphCaseFilter filter : order) {
      const TStemGroupMeasurement* best = nullptr;
      for (const auto& group : M0.Groups()) {
        if (!group->HasEvidence() || group->Scope.CaseFilter != filter ||
            group->Scope.Category != TGlyphCategoryFilter::gcaLetter)
          continue;
        if (!best || group->GlyphCount > best->GlyphCount) best = group.get();
      }
      if (best) return best;
    }
    return nullptr;
  }

  // Says which group to look in and what ratio to look for. Stems detected in this run take
  // precedence over stored widths; otherwise a stored 40 beside a standard of 80 gives 0.5 in the
  // definition's own scope.
  bool ReferenceOf(const TStemDef* aDef, TGlyphScope& aScope, double& aRatio) const {
    for (const TDetected& d : Detected)
      if (d.Def == aDef) {
        aScope = d.SourceScope;
        aRatio = d.Relative;
        return true;
      }
    double w = 0;
    if (StandardBase > 0 && DefaultWidths.TryGetValue(aDef->ID(), w)) {
      aScope = aDef->Scope;
      aRatio = w / StandardBase;
      return true;
    }
    return false;
  }

  // Looks in another master for the peak with the same proportion to the main stem. With a ratio
  // of 0.5 and peaks at 90 and 46, the second fits, since 46 / 90 is about 0.51. A difference of
  // 0.25 or more is no match, and a peak is marked as used only when it is chosen.
  bool PickPeak(const TStemMasterMeasurement& aMeasurement, const TGlyphScope& aScope, TStemAxis aAxis,
                double aRatio, double& aWidth) {
    const TStemGroupMeasurement* group = aMeasurement.FindGroup(aScope);
    double main = 0;
    if (!group || !group->MainWidth(aAxis, main) || main <= 0) return false;
    const TStemPeaks& peaks = group->Peaks[size_t(aAxis)];
    const QString summary = aScope.Summary();
    int chosen = -1;
    double bestDiff = 0.25;
    for (int i = 0; i < peaks.size(); ++i) {
      if (UsedKeys.contains(summary + QLatin1Char('#') + QString::number(i))) continue;
      const double diff = std::abs(peaks[i].Width / main - aRatio);
      if (diff < bestDiff) bestDiff = diff, chosen = i;
    }
    if (chosen < 0) return false;
    UsedKeys.insert(summary + QLatin1Char('#') + QString::number(chosen));
    aWidth = peaks[chosen].Width;
    return true;
  }

  // Runs on the reference master in three stages whose order matters: font-wide peaks first, then
  // the standard from the dominant letter group, then scoped stems for groups that differ. The
  // later stages look at what the first one put into Detected. The main width must be above 0, as
  // it is a divisor.
  void DetectDefinitions(TStemOrientation aOrientation, TStemAxis aAxis, double aMainWidth) {
    const TGlyphScope none;
    // Unscoped definitions from the font-wide peaks.
    for (const TStemPeak& peak : M0.FontWide().Peaks[size_t(aAxis)]) {
      const TStemRole role = RoleOfPeak(peak.Role);
      TStemDef* def = MatchDef(aOrientation, none, role, peak.Width);
      if (!def) def = AddDetected(aOrientation, none, role);
      // Recorded before the next peak is matched, because MatchDef relies on this list to skip
      // claimed definitions.
      Detected.push_back({def, none, peak.Width / aMainWidth});
      StoreWidth(def, M0.Master, peak.Width);
      // A standard already chosen in the font is left alone here; only the dominant group below
      // may replace it.
      if (role == TStemRole::srStandard && Stems.GetStandardID(aOrientation).isEmpty()) Stems.SetStandard(def);
    }

    // The standard from the dominant letter group.
    const TStemGroupMeasurement* dominant = DominantGroup(aOrientation);
    double gW = 0;
    if (dominant && dominant->MainWidth(aAxis, gW) && gW > 0) {
      // Puts the group's main width on the font-wide scale: 84 against a font-wide 80 gives 1.05,
      // which lies 0.05 from the main stem's ratio of 1.
      const double target = gW / aMainWidth;
      int best = -1;
      double bestDiff = 0.25;
      for (size_t i = 0; i < Detected.size(); ++i) {
        const TDetected& d = Detected[i];
        if (!d.Def->Scope.IsEmpty() || d.Def->UserEdited) continue;
        const double diff = std::abs(d.Relative - target);
        if (diff < bestDiff) bestDiff = diff, best = int(i);
      }
      const TStemMeasureSettings& settings = Detector.fSettings;
      // Turns the difference back into units, 0.05 * 80 = 4 in that example, and demands that it
      // stay below the separation between peaks. Beyond it the group's stem is a different one and
      // gets its own definition.
      if (best >= 0 && !(bestDiff * aMainWidth < std::max(settings.PeakSeparation,
                                                          settings.PeakSeparationFraction * gW)))
        best = -1;
      TStemDef* standard = nullptr;
      if (best >= 0) {
        standard = Detected[size_t(best)].Def;
        // Replaces the font-wide width stored a moment ago with the group's. It goes past
        // StoreWidth, so the width is not counted twice.
        if (!standard->UserEdited && !KeepReference(standard, M0.Master))
          Stems.SetValue(standard, M0.Master, std::nearbyint(gW));
        // From here on the standard is looked up in the dominant group, where it is the main stem;
        // the old ratio belonged to the font-wide peaks.
        for (TDetected& d : Detected)
          if (d.Def == standard) d.SourceScope = dominant->Scope, d.Relative = 1;
      } else {
        standard = AddDetected(aOrientation, none, TStemRole::srNone);
        Detected.push_back({standard, dominant->Scope, 1});
        StoreWidth(standard, M0.Master, gW);
      }
      // Leaves a single unscoped standard per orientation; scoped definitions keep their role.
      for (TStemDef* def : Stems.Defs().UnscopedByOrientation(aOrientation))
        if (def != standard && def->Role == TStemRole::srStandard) def->Role = TStemRole::srSecondary;
      standard->Role = TStemRole::srStandard;
      Stems.SetStandard(standard);
      Log(QStringLiteral("  %-24s %s  standard from [%s]: %.2f"),
          {standard->DisplayName(), M0.Master->Name(), dominant->Scope.Summary(), gW});
    } else {
      // No standard came from this group on this axis, so the loop below must not skip any group
      // as already handled.
      dominant = nullptr;
    }

    // Scoped definitions from the other groups.
    for (const auto& group : M0.Groups()) {
      if (group.get() == dominant || !group->HasEvidence()) continue;
      double width = 0;
      if (!group->MainWidth(aAxis, width)) continue;
      const TStemPeaks& fontWide = M0.FontWide().Peaks[size_t(aAxis)];
      // A group whose main stem lies close to a font-wide peak needs no definition of its own, as
      // the unscoped one already describes it.
      const bool covered = std::any_of(fontWide.begin(), fontWide.end(), [&](const TStemPeak& p) {
        return std::abs(p.Width - width) < Detector.fSettings.PeakSeparation;
      });
      if (covered) continue;
      TStemDef* def = MatchDef(aOrientation, group->Scope, TStemRole::srStandard, width);
      if (!def) def = AddDetected(aOrientation, group->Scope, TStemRole::srStandard);
      Detected.push_back({def, group->Scope, 1});
      StoreWidth(def, M0.Master, width);
    }
  }

  // Gives the definitions of one orientation their widths in one master. They choose in list
  // order, so an earlier definition takes a peak before a later one can. Used peaks are forgotten
  // at the start, since the indices refer to this master and axis only.
  void FillMaster(const TStemMasterMeasurement& aMeasurement, TStemOrientation aOrientation, TStemAxis aAxis) {
    UsedKeys.clear();
    const QString masterName = aMeasurement.Master->Name();
    for (TStemDef* def : Stems.Defs().ByOrientation(aOrientation)) {
      TGlyphScope scope;
      double ratio = 1;
      if (!ReferenceOf(def, scope, ratio)) {
        // A standard stem needs no known ratio, being by definition the main stem of its scope;
        // for other roles there is nothing to compare with.
        if (def->Role != TStemRole::srStandard) {
          Log(QStringLiteral("  %-24s %s  no default value to match against"), {def->DisplayName(), masterName});
          continue;
        }
        scope = def->Scope;
        ratio = 1;
      }
      double width = 0;
      // The source group may be absent in this master or have no fitting peak, so the definition's
      // own scope is tried next; for an unscoped standard that means the font-wide peaks.
      if (PickPeak(aMeasurement, scope, aAxis, ratio, width) ||
          (!scope.Equals(def->Scope) && PickPeak(aMeasurement, def->Scope, aAxis, ratio, width)))
        StoreWidth(def, aMeasurement.Master, width);
      else
        Log(QStringLiteral("  %-24s %s  no matching stem found"), {def->DisplayName(), masterName});
    }
  }
};

int TStemDetector::Apply(TStemsFont& aStems, const TStemMasterMeasurements& aMeasurements, bool aOnlyMissing) {
  if (aMeasurements.empty()) return 0;
  // The braces fill the fields in the order they are declared, so a field added or moved in
  // TApplyRun must be matched here.
  TApplyRun run{*this, aStems, *aMeasurements.front(), aOnlyMissing, {}, {}, 0, {}, 0};
  if (TFontMaster* defaultMaster = fFontContainer.FontMasters().DefaultMaster())
    aStems.Materialize(defaultMaster, run.DefaultWidths);
  for (TStemAxis axis : kAxes) {
    // The cast requires both enums to number vertical and horizontal alike.
    const auto orientation = TStemOrientation(axis);
    // Ratios and claims hold for one axis only and would lead to wrong matches on the next.
    run.Detected.clear();
    run.StandardBase = 0;
    if (TStemDef* standard = aStems.StandardDef(orientation)) {
      double w = 0;
      if (run.DefaultWidths.TryGetValue(standard->ID(), w)) run.StandardBase = w;
    }
    double mainWidth = 0;
    // A run that fills gaps neither creates definitions nor changes the standard; it works with
    // the stored widths alone.
    if (!aOnlyMissing && run.M0.FontWide().MainWidth(axis, mainWidth) && mainWidth > 0)
      run.DetectDefinitions(orientation, axis, mainWidth);
    for (size_t i = 0; i < aMeasurements.size(); ++i) {
      // In a full run the widths of the first master come from DetectDefinitions, so matching
      // starts with the second. When only gaps are filled, the first master is matched like the
      // rest.
      if (i == 0 && !aOnlyMissing) continue;
      run.FillMaster(*aMeasurements[i], orientation, axis);
    }
  }
  return run.Stored;
}

}  // namespace qm
