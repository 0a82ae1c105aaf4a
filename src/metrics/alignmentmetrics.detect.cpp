/*
 * Finds alignment zones by measuring reference glyphs. TAlignmentZoneSets reads, per script tag,
 * the zones to look for and their code points from a JSON file, which Instance loads on first use.
 * Measure takes the extreme point of the reference glyphs in one master, sorts the glyphs into
 * flat and round, and derives position and overshoot. Apply then writes the valid measurements
 * into the font's definitions and values; it must be given the master that was measured, since it
 * stores them for the master passed in.
 */
#include "metrics/alignmentmetrics.detect.h"


#include <algorithm>
#include <cmath>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "foundation/ravl.system.h"
#include "foundation/utils.json.h"
#include "geometry/geometry.contourlist.h"
#include "geometry/outlinecontours.h"
#include "metrics/alignmentmetrics.font.h"
#include "metrics/metrics.glyphoutline.h"
#include "outline/glyphlayer.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// Owns the shared sets: made by Instance, destroyed by Release, after which references and Find
// results taken from it must no longer be used.
std::unique_ptr<TAlignmentZoneSets> gZoneSets;

// A text that matches none of these, an empty one included, gives amkCustom, and Apply then tells
// such zones apart by name.
TAlignmentMetricKind KindOfText(const QString& aText) {
  static const std::pair<const char*, TAlignmentMetricKind> kinds[] = {
      {"baseline", TAlignmentMetricKind::amkBaseline},   {"xHeight", TAlignmentMetricKind::amkXHeight},
      {"capHeight", TAlignmentMetricKind::amkCapHeight}, {"ascender", TAlignmentMetricKind::amkAscender},
      {"descender", TAlignmentMetricKind::amkDescender}, {"top", TAlignmentMetricKind::amkTop},
      {"bottom", TAlignmentMetricKind::amkBottom}};
  for (const auto& [text, kind] : kinds)
    if (aText == QLatin1String(text)) return kind;
  return TAlignmentMetricKind::amkCustom;
}

// The last member of that name, as a repeated name means in a JSON object;
// null when there is none.
const TJsonValue* Member(const TJsonValue& aObject, const char* aName) {
  const QString name = QString::fromLatin1(aName);
  for (int i = aObject.Count() - 1; i >= 0; --i)
    if (aObject.Name(i) == name) return &aObject.Item(i);
  return nullptr;
}

// A missing or null member, or one of another type, takes the default.
bool BoolMember(const TJsonValue& aObject, const char* aName, bool aDefault) {
  const TJsonValue* value = Member(aObject, aName);
  return value != nullptr && value->IsBool() ? value->Kind() == TJsonKind::jkTrue : aDefault;
}

QString StringMember(const TJsonValue& aObject, const char* aName) {
  const TJsonValue* value = Member(aObject, aName);
  return value != nullptr && value->IsString() ? value->Text() : QString();
}

bool SameIgnoringAsciiCase(const QString& a, const QString& b) {
  if (a.size() != b.size()) return false;
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
  for (qsizetype i = 0; i < a.size(); ++i)
    if (lower(a[i].unicode()) != lower(b[i].unicode())) return false;
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Zone sets

TAlignmentZoneSets& TAlignmentZoneSets::Instance() {
  if (!gZoneSets) {
    gZoneSets = std::make_unique<TAlignmentZoneSets>();
    gZoneSets->Load();
  }
  return *gZoneSets;
}

void TAlignmentZoneSets::Release() { gZoneSets.reset(); }

void TAlignmentZoneSets::Load() {
  QString path;
  if (!TSystemUtils::GetBestDataPath(QStringLiteral("Anchors"), QString::fromLatin1(kFileName), path)) path.clear();
  LoadFrom(path);
}

bool TAlignmentZoneSets::ParseZoneDefinition(const TJsonValue& aObject, TAlignmentZoneDefinition& aZone) {
  aZone = TAlignmentZoneDefinition();
  aZone.Name = StringMember(aObject, "name");
  aZone.Kind = KindOfText(StringMember(aObject, "kind"));
  const QString role = StringMember(aObject, "role");
  aZone.Role = role == QLatin1String("anchorTop")      ? TAlignmentMetricRole::amrAnchorTop
               : role == QLatin1String("anchorBottom") ? TAlignmentMetricRole::amrAnchorBottom
                                                       : TAlignmentMetricRole::amrNone;
  aZone.Top = BoolMember(aObject, "top", true);
  aZone.Neutral = BoolMember(aObject, "neutral", false);
  aZone.Long = BoolMember(aObject, "long", false);
  // A number that is not a whole 32-bit value counts as 0.
  if (const TJsonValue* codes = Member(aObject, "codepoints"); codes != nullptr && codes->IsArray())
    for (int i = 0; i < codes->Count(); ++i) {
      int32_t code = 0;
      if (!codes->Item(i).IsNumber() || !codes->Item(i).TryInt32(code)) code = 0;
      aZone.CodePoints.append(code);
    }
  return !aZone.Name.isEmpty() && !aZone.CodePoints.isEmpty();
}

void TAlignmentZoneSets::LoadFrom(const QString& aPath) {
  // State is reset first, so a failed load leaves no sets of an earlier file behind; pointers from
  // Find end here too.
  fLoaded = false;
  fError.clear();
  fSets.clear();
  fFileName.clear();
  const QString file = QString::fromLatin1(kFileName);
  if (aPath.isEmpty()) {
    fError = file + QStringLiteral(" not found");
    return;
  }
  fFileName = aPath;
  TJsonValue document;
  try {
    document = LoadJsonFile(aPath);
  } catch (const EJsonFileError& e) {
    fError = file + QStringLiteral(": ") + e.Detail();
    return;
  }
  const TJsonValue* scripts = document.IsObject() ? Member(document, "scripts") : nullptr;
  if (scripts == nullptr || !scripts->IsObject()) {
    fError = file + QStringLiteral(": no \"scripts\" object");
    return;
  }
  // A later set of a repeated tag replaces the earlier one, as a repeated
  // name means in a JSON object.
  for (int s = 0; s < scripts->Count(); ++s) {
    const QString& tag = scripts->Name(s);
    // Erased before the checks on the new value, so that a repeated tag whose last value is no
    // array, or has no usable zone, ends up without a set.
    fSets.erase(tag);
    const TJsonValue& zones = scripts->Item(s);
    if (!zones.IsArray()) continue;
    auto set = std::make_unique<TAlignmentZoneSet>(tag);
    for (int z = 0; z < zones.Count(); ++z) {
      if (!zones.Item(z).IsObject()) continue;
      TAlignmentZoneDefinition zone;
      if (ParseZoneDefinition(zones.Item(z), zone)) set->Zones.append(zone);
    }
    if (!set->Zones.isEmpty()) fSets[tag] = std::move(set);
  }
  fLoaded = !fSets.empty();
  if (!fLoaded) fError = file + QStringLiteral(": no zone sets");
}

const TAlignmentZoneSet* TAlignmentZoneSets::Find(const QString& aScriptTag) const {
  const auto it = fSets.find(aScriptTag);
  return it == fSets.end() ? nullptr : it->second.get();
}

QStringList TAlignmentZoneSets::ScriptTags() const {
  QStringList result;
  for (const auto& entry : fSets) result << entry.first;
  // QString's operator< compares UTF-16 code units: the ordinal order.
  std::sort(result.begin(), result.end());
  return result;
}

// ---------------------------------------------------------------------------
// Detection

TAlignmentDetector::TAlignmentDetector(TFontContainer& aFontContainer, QStringList* aReport)
    : fFontContainer(aFontContainer), fReport(aReport) {}

void TAlignmentDetector::Report(const QString& aFormat, std::initializer_list<TFormatArg> aArgs) {
  if (fReport) fReport->append(Format(aFormat, aArgs, InvariantFormatSettings()));
}

// Sorts the caller's list in place. With an even count it takes the upper middle value, not the
// mean: [500, 510] gives index 1, so 510, and the result is a height that was really measured.
int32_t TAlignmentDetector::Median(QVector<int32_t>& aValues) {
  if (aValues.isEmpty()) return 0;
  std::sort(aValues.begin(), aValues.end());
  return aValues[aValues.size() / 2];
}

// Widens the point at aIndex to the run of neighbours at about its height, and returns the run's
// horizontal extent. p and q become the nearest points outside the run, before and after it;
// roundness is judged from the points between them.
double TAlignmentDetector::AnalyseExtreme(const TContour& aContour, int aIndex, bool& aRound) const {
  const int n = aContour.Count();
  const double u = fFontContainer.GlobalMetrics().fUnitsPerEm;
  const TCoordinatePoint origin = aContour.Items(aIndex)->Coordinate;
  auto leftBand = [&](int aPoint) {
    const TCoordinatePoint& c = aContour.Items(aPoint)->Coordinate;
    const double dy = std::abs(c.Y - origin.Y);
    // A point leaves the run when it is more than 5 units away vertically and the slope from the
    // start is at least 1 in 20. 8 units off at a distance of 200 stays in (160 < 200); at a
    // distance of 100 it is out (160 >= 100).
    return dy > 5 && dy * 20 >= std::abs(c.X - origin.X);
  };
  int p = aIndex;
  for (int steps = 0; steps < n;) {
    p = aContour.PreviousIndex(p);
    ++steps;
    if (leftBand(p) || p == aIndex) break;
  }
  int q = aIndex;
  for (int steps = 0; steps < n;) {
    q = aContour.NextIndex(q);
    ++steps;
    if (leftBand(q) || q == aIndex) break;
  }
  // Seeded with the start point because the loop below does not reach it when p and q are both
  // aIndex, as on a contour that stays in the band all the way round.
  double minX = origin.X, maxX = origin.X;
  int firstOn = -1, lastOn = -1;
  const int runStart = aContour.NextIndex(p);
  int i = runStart;
  for (int count = 0; count < n && i != q; ++count, i = aContour.NextIndex(i)) {
    const TTrueTypePoint* point = aContour.Items(i);
    minX = std::min(minX, point->Coordinate.X);
    maxX = std::max(maxX, point->Coordinate.X);
    if (point->OnCurve) {
      if (firstOn < 0) firstOn = i;
      lastOn = i;
    }
  }
  // A flat edge shows as first and last on-curve points far apart; with 1000 units per em the
  // limit is about 71 units. Below it, an off-curve point at either end of the run means a curve,
  // while a pointed apex, a single on-curve point, counts as flat.
  if (firstOn >= 0 &&
      std::abs(aContour.Items(lastOn)->Coordinate.X - aContour.Items(firstOn)->Coordinate.X) > u / 14) {
    aRound = false;
  } else {
    aRound = !aContour.Items(runStart)->OnCurve || !aContour.Items(aContour.PreviousIndex(q))->OnCurve;
  }
  return maxX - minX;
}

bool TAlignmentDetector::MeasureGlyph(TGlyphContainer& aGlyph, TFontMaster& aMaster, bool aTop, bool aLong,
                                      int32_t& aPosition, bool& aRound) {
  aPosition = 0;
  aRound = false;
  const int32_t u = fFontContainer.GlobalMetrics().fUnitsPerEm;
  if (u <= 0) return false;
  bool tooDeep = false;
  std::unique_ptr<TGlyphLayerTemp> layer = DecomposedLayerAt(aGlyph, aMaster, tooDeep);
  if (!layer) {
    if (tooDeep) Report(QStringLiteral("  %s skipped: its components refer to themselves"), {aGlyph.Name()});
    return false;
  }
  const TOutlineContours& contours = layer->Outline().Elements().GetOutlineContours();
  const TContour* contour = nullptr;
  int index = -1;
  double y = 0;
  for (int c = 0; c < contours.Count(); ++c) {
    const TContour& candidate = contours.Items(c);
    for (int i = 0; i < candidate.Count(); ++i) {
      const double py = candidate.Items(i)->Coordinate.Y;
      // Off-curve points count as well, and the strict comparison keeps the first of several
      // points at the same height.
      if (!contour || (aTop ? py > y : py < y)) contour = &candidate, index = i, y = py;
    }
  }
  if (!contour) return false;
  bool round = false;
  const double width = AnalyseExtreme(*contour, index, round);
  // For a long zone a narrow extreme, under 40 units at 1000 per em, gives way to the first point
  // of the contour within 5 units of its height whose run is wide enough. If there is none, the
  // extreme stands.
  if (aLong && width < u / 25.0) {
    for (int i = 0; i < contour->Count(); ++i) {
      if (i == index) continue;
      const double py = contour->Items(i)->Coordinate.Y;
      if (std::abs(py - y) > 5) continue;
      bool otherRound = false;
      if (AnalyseExtreme(*contour, i, otherRound) >= u / 25.0) {
        y = py;
        round = otherRound;
        break;
      }
    }
  }
  aPosition = int32_t(std::nearbyint(y));
  aRound = round;
  return true;
}

void TAlignmentDetector::Measure(const TAlignmentZoneSet& aSet, TFontMaster& aMaster,
                                 TAlignmentMeasurements& aResult) {
  aResult.clear();
  const QString masterName = aMaster.Name();
  for (const TAlignmentZoneDefinition& zone : aSet.Zones) {
    TAlignmentMeasurement m;
    m.Zone = zone;
    QVector<int32_t> flat, round;
    for (int32_t code : zone.CodePoints) {
      TGlyphContainer* glyph = nullptr;
      if (!fFontContainer.GlyphByCodepoint(code, glyph) || !glyph) continue;
      int32_t position = 0;
      bool isRound = false;
      if (!MeasureGlyph(*glyph, aMaster, zone.Top, zone.Long, position, isRound)) continue;
      ++m.GlyphsFound;
      // A round glyph in a neutral zone joins neither list: it shows in GlyphsFound and Detail but
      // counts neither for the position nor towards the two glyphs needed.
      if (!isRound)
        flat.append(position);
      else if (!zone.Neutral)
        round.append(position);
      if (!m.Detail.isEmpty()) m.Detail += QStringLiteral(", ");
      m.Detail += Format(isRound ? QStringLiteral("%s %d (round)") : QStringLiteral("%s %d"),
                         {glyph->Name(), position}, InvariantFormatSettings());
    }
    m.FlatCount = int32_t(flat.size());
    m.RoundCount = int32_t(round.size());
    m.Valid = m.FlatCount + m.RoundCount >= 2;
    if (!m.Valid) {
      Report(QStringLiteral("  %-20s %s  skipped: %d reference glyph(s) present, need 2  [%s]"),
             {zone.Name, masterName, m.GlyphsFound, m.Detail});
    } else {
      // Flat glyphs set the position and round ones the overshoot: flat 700, 700 and round 710,
      // 712 give 700 and 12. At a bottom edge, flat 0 and round -12 give 0 and -12, so the sign
      // shows the direction.
      if (!flat.isEmpty()) {
        m.Position = Median(flat);
        m.Overshoot = round.isEmpty() ? 0 : Median(round) - m.Position;
      } else {
        // With round glyphs alone there is no flat edge to measure the overshoot from, so the zone
        // becomes a line, which ToBlueValues leaves out.
        m.Position = Median(round);
        m.Overshoot = 0;
      }
      Report(QStringLiteral("  %-20s %s  position %d  overshoot %d  (%d flat, %d round)  [%s]"),
             {zone.Name, masterName, m.Position, m.Overshoot, m.FlatCount, m.RoundCount, m.Detail});
    }
    aResult.append(m);
  }
}

int TAlignmentDetector::Apply(TAlignmentMetricsFont& aMetrics, const QString& aScriptTag, bool aBuiltIns,
                              TFontMaster& aMaster, const TAlignmentMeasurements& aMeasurements) {
  int written = 0;
  TAlignmentMetricDefs& defs = aMetrics.Defs();
  for (const TAlignmentMeasurement& m : aMeasurements) {
    if (!m.Valid) continue;
    const TAlignmentMetricKind kind = m.Zone.Kind;
    TAlignmentMetricDef* def = nullptr;
    const TAlignmentProxy proxy = TAlignmentMetricsCore::ProxyOfKind(kind);
    // aBuiltIns sends baseline, x-height and cap height to the font's built-in definitions. A
    // missing one is not created here: def stays null and the measurement is dropped below.
    if (aBuiltIns && proxy != TAlignmentProxy::apNone) {
      def = defs.FindProxy(proxy);
    } else {
      TGlyphScope scope;
      // An empty scope stands for the whole font; otherwise the definition is tied to aScriptTag.
      // The search and the new definition use the same scope, so a second run finds what the first
      // made.
      if (!aBuiltIns) scope.ScriptTag = aScriptTag;
      // Zones of these kinds can occur several times in one scope, so the name is needed to tell
      // them apart.
      const bool byName = kind == TAlignmentMetricKind::amkNone || kind == TAlignmentMetricKind::amkCustom;
      for (int i = 0; i < defs.Count() && !def; ++i) {
        TAlignmentMetricDef* candidate = defs.Item(i);
        if (candidate->IsBuiltIn() || candidate->Kind != kind || !candidate->Scope.Equals(scope)) continue;
        if (byName && !SameIgnoringAsciiCase(candidate->Name, m.Zone.Name)) continue;
        def = candidate;
      }
      if (!def) {
        const bool plain = aBuiltIns &&
                           (kind == TAlignmentMetricKind::amkAscender || kind == TAlignmentMetricKind::amkDescender);
        def = defs.AddNew(kind, plain ? QString() : m.Zone.Name);
        def->Scope = scope;
        def->Role = m.Zone.Role;
      }
    }
    if (!def) continue;
    if (def->UserEdited) {
      Report(QStringLiteral("  %-20s %s  kept: edited by the user"), {def->DisplayName(), aMaster.Name()});
      continue;
    }
    // The built-in baseline stays at 0 whatever was measured, and takes just the overshoot: a
    // position of 1 with -12 is stored as (0, -12). A script's own baseline keeps its measured
    // position.
    const int32_t position = def->Proxy == TAlignmentProxy::apBaseline ? 0 : m.Position;
    aMetrics.SetValue(def, &aMaster, TAlignmentMetricValue::Make(position, m.Overshoot));
    ++written;
  }
  return written;
}

}  // namespace qm
