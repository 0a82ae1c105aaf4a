// Masters with their coordinates and vertical metrics, the font's alignment
// zones and stems per master, and the default master.
#include <algorithm>
#include <utility>
#include <vector>

#include "document/fontcontainer.h"
#include "formats/glyphs/glyphs.parser.h"
#include "foundation/utils.format.h"
#include "metrics/alignmentmetrics.font.h"
#include "metrics/alignmentmetrics.glyphsfilter.h"
#include "metrics/stems.core.h"
#include "metrics/stems.font.h"
#include "variations/variations.axes.h"
#include "variations/variations.layers.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// The n-th element of a list item, or null.
const TGlyphsItem* Element(const TGlyphsItem* aList, int aIndex) {
  // Null stands for a missing list as well as for an index past its end, so callers pass the
  // result of Find straight in and test only the element.
  return aList && aIndex >= 0 && aIndex < aList->Children().Count() ? aList->Children().Items(aIndex) : nullptr;
}

}  // namespace

// Only a positive value is negated, which cannot overflow: 250 becomes -250, while -250 and 0 pass
// through unchanged.
int32_t BelowBaseline(int32_t aValue) { return aValue > 0 ? -aValue : aValue; }

// Fills the parser's fallback metrics as fractions of the em; ReadMaster copies them into each
// master before that master's own values are read. With 1000 units the cap height is 700, the
// x-height 500, the underline 25 thick at -50. The hhea, typo and win fields are not touched here.
void TGlyphsParser::InitDefaultMetrics(int32_t aUnitsPerEm) {
  const double u = aUnitsPerEm;
  fCapHeight = RoundToInt(0.7 * u);
  fxHeight = RoundToInt(0.5 * u);
  fSubscriptXSize = fSuperscriptXSize = RoundToInt(0.7 * u);
  fSubscriptYSize = fSuperscriptYSize = RoundToInt(0.65 * u);
  fSubscriptYOffset = RoundToInt(0.15 * u);
  fSuperscriptYOffset = RoundToInt(0.45 * u);
  fSubscriptXOffset = fSuperscriptXOffset = 0;
  fStrikeoutSize = RoundToInt(0.05 * u);
  fStrikeoutPosition = RoundToInt(0.25 * u);
  fUnderlineThickness = RoundToInt(0.025 * u);
  fUnderlinePosition = -RoundToInt(0.05 * u);
}

// The order matters: ReadMaster must have stored every master's coordinates, x-height and cap
// height before the three readers below, which pair the entries of aMasters with the font's
// masters by position. The axes must already exist, since each master gets its coordinates from
// them.
void TGlyphsParser::ReadMasters(const TGlyphsItem& aMasters) {
  TFontContainer& font = *fFontContainer;
  TFontMasters& masters = font.FontMasters();
  font.VariationAxes().RebuildIds();
  for (int i = 0; i < aMasters.Children().Count(); ++i) ReadMaster(*aMasters.Children().Items(i));
  // Without this return the fallback to the first master below would index an empty list.
  if (masters.Count() == 0) return;
  if (!fIgnoreAxisLocations) ReadAxisLocations(aMasters);
  ReadAlignmentZones(aMasters);
  ReadStems(aMasters);
  masters.RebuildIds();
  TFontMaster* origin = nullptr;
  // An origin id that matches no master falls back to the first master of the file, so a font with
  // masters gets a default one.
  if (!masters.FindByID(fVariableFontOrigin, origin)) origin = masters.Items(0);
  masters.SetDefaultMaster(origin);
  origin->SetSelected(true);
  origin->SetNote(fNote);
  font.LayerInstance().SetLayer(origin);
  // ReadAxisLocations adds its maps in master order, which need not be ascending, so the maps are
  // put in order once all are in.
  for (int a = 0; a < font.VariationAxes().Count(); ++a) font.VariationAxes().Items(a)->AxisValueMaps.FixOrder();
}

// Appends one master and fills it in layers, each overwriting the one before: the font-wide
// values, then "metricValues", then the master's direct keys, then its custom parameters. Moving a
// step changes which source wins.
void TGlyphsParser::ReadMaster(const TGlyphsItem& aMaster) {
  TFontContainer& font = *fFontContainer;
  const TGlyphsItems& keys = aMaster.Children();
  TVarTuple tuple;
  // The default tuple only serves to create the master; SetCoordinates below replaces it with the
  // place read from the file.
  font.VariationAxes().DefaultTuple(tuple);
  TFontMaster* master = font.FontMasters().AppendNewMaster(tuple, false);
  TVariationMetrics& m = master->Metrics();
  TMetricsExtended& ex = master->MetricsEx();
  // Font-wide values come first, so a metric the master does not mention keeps the font's value.
  ex.Ascender = fHheaAscender;
  ex.Descender = fHheaDescender;
  ex.LineGap = fHheaLineGap;
  m.TypoAscender = fTypoAscender;
  m.TypoDescender = fTypoDescender;
  m.TypoLineGap = fTypoLineGap;
  m.WinAscent = fWinAscent;
  m.WinDescent = fWinDescent;
  m.CapHeight = fCapHeight;
  m.xHeight = fxHeight;
  m.SubscriptXSize = fSubscriptXSize;
  m.SubscriptYSize = fSubscriptYSize;
  m.SubscriptXOffset = fSubscriptXOffset;
  m.SubscriptYOffset = fSubscriptYOffset;
  m.SuperscriptXSize = fSuperscriptXSize;
  m.SuperscriptYSize = fSuperscriptYSize;
  m.SuperscriptXOffset = fSuperscriptXOffset;
  m.SuperscriptYOffset = fSuperscriptYOffset;
  m.StrikeoutSize = fStrikeoutSize;
  m.StrikeoutPosition = fStrikeoutPosition;
  m.UnderlineThickness = fUnderlineThickness;
  m.UnderlinePosition = fUnderlinePosition;

  const TVariationAxes& axes = font.VariationAxes();
  TVarCoordinates coordinates;
  if (IsVersion2()) {
    TGlyphsItem* item = nullptr;
    // One value is added per axis even when its key is absent, which keeps the coordinates in step
    // with the axis list.
    for (int a = 0; a < axes.Count(); ++a) {
      const TVariationAxis* axis = axes.Items(a);
      const int location = axis->LocationIndex();
      float value = 0;
      // A missing weight or width counts as 100, whereas the other axes start from 0.
      if (location == 0) value = keys.Find(QStringLiteral("weightValue"), item) ? float(item->ValueAsFloat()) : 100;
      if (location == 1) value = keys.Find(QStringLiteral("widthValue"), item) ? float(item->ValueAsFloat()) : 100;
      // An italic axis is recognised by its tag, wherever it stands, and this replaces a weight or
      // width value chosen above. A custom key present for its location still overrides the angle.
      if (axis->AxisTag == TTag("ital"))
        value = keys.Find(QStringLiteral("italicAngle"), item) ? float(item->ValueAsFloat()) : 0;
      static const char* const customKeys[] = {"customValue", "customValue1", "customValue2", "customValue3"};
      // Location 2 reads "customValue", location 3 "customValue1", up to location 5 with
      // "customValue3"; the range test also keeps the array index within 0 to 3.
      if (location >= 2 && location <= 5 && keys.Find(QString::fromLatin1(customKeys[location - 2]), item))
        value = float(item->ValueAsFloat());
      coordinates.Add(value);
    }
  } else {
    keys.ValueAsCoordinates(QStringLiteral("axesValues"), axes, coordinates);
  }
  master->SetCoordinates(coordinates);

  TGlyphsItem* item = nullptr;
  // Read ahead of the direct keys, so an "ascender" or "xHeight" written on the master itself wins
  // over the indexed list.
  if (keys.Find(QStringLiteral("metricValues"), item)) ReadMasterMetricValues(*item, *master);
  // Kerning dictionaries are keyed by this id: ParseKerning finds the master through it and skips
  // entries whose id is unknown.
  master->SetID(keys.ValueAsText(QStringLiteral("id")));
  QString name;
  if (keys.Find(QStringLiteral("name"), item)) {
    name = item->Value();
  } else {
    // Without a "name" the parts that exist are joined, each with a leading space that Trim then
    // removes: weight "Bold" and width "Condensed" give "Bold Condensed".
    for (const char* key : {"weight", "width", "custom"})
      if (keys.Find(QString::fromLatin1(key), item)) name += QLatin1Char(' ') + item->Value();
    name = Trim(name);
  }
  // With neither a name nor any part, the master keeps whatever name it was created with.
  if (!name.isEmpty()) master->SetName(name);
  if (keys.Find(QStringLiteral("ascender"), item)) {
    // One ascender feeds the typo, win and hhea values alike; the custom parameters can separate
    // them afterwards.
    m.TypoAscender = m.WinAscent = ex.Ascender = item->ValueAsInteger();
  }
  if (keys.Find(QStringLiteral("descender"), item)) {
    m.TypoDescender = m.WinDescent = ex.Descender = item->ValueAsInteger();
  }
  if (keys.Find(QStringLiteral("capHeight"), item)) m.CapHeight = item->ValueAsInteger();
  if (keys.Find(QStringLiteral("xHeight"), item)) m.xHeight = item->ValueAsInteger();
  // A version-2 master's angle is also its italic angle, as the format's
  // builds take it (a slant to the right, negative in the font).
  if (IsVersion2() && keys.Find(QStringLiteral("italicAngle"), item)) ex.ItalicAngle = -item->ValueAsFloat();
  // Must stay last: an "ascender" of 800 sets all three ascenders, and a "typoAscender" of 750
  // then changes only the typo one.
  if (keys.Find(QStringLiteral("customParameters"), item)) ReadMasterCustomParameters(*item, *master);
}

// Copies the master's unfiltered metrics into its own fields. The definitions, with type and
// filter, stand at the font's root, while the master holds only the positions.
void TGlyphsParser::ReadMasterMetricValues(const TGlyphsItem& aValues, TFontMaster& aMaster) {
  const TGlyphsItem* metrics = fRoot->Children().Find(QStringLiteral("metrics"));
  if (!metrics) return;
  TVariationMetrics& m = aMaster.Metrics();
  TMetricsExtended& ex = aMaster.MetricsEx();
  // The values pair with the metrics by index; writers leave out trailing
  // empty values, so a shorter list still holds the leading metrics.
  const int count = std::min(metrics->Children().Count(), aValues.Children().Count());
  for (int i = 0; i < count; ++i) {
    const TGlyphsItems& metric = metrics->Children().Items(i)->Children();
    const TGlyphsItems& value = aValues.Children().Items(i)->Children();
    TGlyphsItem* pos = nullptr;
    TGlyphsItem* type = nullptr;
    // A filtered metric is not the master's general value, so it is left to ReadMetrics, which
    // makes a scoped zone of it. An entry without "pos" leaves the value the master already has.
    if (metric.Find(QStringLiteral("filter")) || !value.Find(QStringLiteral("pos"), pos) ||
        !metric.Find(QStringLiteral("type"), type))
      continue;
    const QString kind = type->Value();
    if (kind == QLatin1String("ascender")) {
      m.TypoAscender = m.WinAscent = ex.Ascender = pos->ValueAsInteger();
    } else if (kind == QLatin1String("cap height")) {
      m.CapHeight = pos->ValueAsInteger();
    } else if (kind == QLatin1String("x-height")) {
      m.xHeight = pos->ValueAsInteger();
    } else if (kind == QLatin1String("descender")) {
      m.TypoDescender = m.WinDescent = ex.Descender = pos->ValueAsInteger();
    } else if (kind == QLatin1String("italic angle")) {
      // The sign flips as for a version-2 angle: 9.5 in the file is stored as -9.5.
      ex.ItalicAngle = -pos->ValueAsFloat();
    }
  }
}

void TGlyphsParser::ReadMasterCustomParameters(const TGlyphsItem& aParameters, TFontMaster& aMaster) {
  TVariationMetrics& m = aMaster.Metrics();
  TMetricsExtended& ex = aMaster.MetricsEx();
  // The table pairs parameter names with pointers into this master's metrics, so a plain integer
  // parameter needs only a new row. A parameter that is absent or disabled leaves its target as
  // the earlier steps set it.
  const struct {
    const char* Name;
    int32_t* Target;
  } fields[] = {{"underlineThickness", &m.UnderlineThickness},
                {"underlinePosition", &m.UnderlinePosition},
                {"openTypeOS2StrikeoutPosition", &m.StrikeoutPosition},
                {"openTypeOS2StrikeoutSize", &m.StrikeoutSize},
                {"typoAscender", &m.TypoAscender},
                {"typoDescender", &m.TypoDescender},
                {"typoLineGap", &m.TypoLineGap},
                {"winAscent", &m.WinAscent},
                {"hheaAscender", &ex.Ascender},
                {"hheaDescender", &ex.Descender},
                {"hheaLineGap", &ex.LineGap}};
  TGlyphsItem* value = nullptr;
  for (const auto& field : fields)
    if (FindCustomParameter(&aParameters, QString::fromLatin1(field.Name), value))
      *field.Target = value->ValueAsInteger();
  // Below the baseline whichever sign the file gives.
  if (FindCustomParameter(&aParameters, QStringLiteral("winDescent"), value))
    m.WinDescent = BelowBaseline(value->ValueAsInteger());
  FindCustomParameter(&aParameters, QStringLiteral("Axis Location"), value);  // read with all masters
}

void TGlyphsParser::ReadAxisLocations(const TGlyphsItem& aMasters) {
  // Each master's "Axis Location" gives its place on the user scale; when
  // every master has one, the places map the user scale to the design
  // coordinates, as the format's builds read them. An axis all of whose
  // places equal their coordinates maps nothing.
  TFontContainer& font = *fFontContainer;
  TFontMasters& masters = font.FontMasters();
  const TGlyphsItems& entries = aMasters.Children();
  // Entry i is taken to be master i, so with unequal counts no axis is mapped at all.
  if (entries.Count() != masters.Count()) return;
  std::vector<const TGlyphsItem*> locations;
  for (int i = 0; i < entries.Count(); ++i) {
    TGlyphsItem* parameters = entries.Items(i)->Children().Find(QStringLiteral("customParameters"));
    TGlyphsItem* value = nullptr;
    // All or nothing: a single master whose location is missing, disabled or empty ends the method
    // before any axis has been changed.
    if (!FindCustomParameter(parameters, QStringLiteral("Axis Location"), value) || value->Children().Count() == 0)
      return;
    locations.push_back(value);
  }
  TVariationAxes& axes = font.VariationAxes();
  for (int a = 0; a < axes.Count(); ++a) {
    TVariationAxis* axis = axes.Items(a);
    if (!axis->axisUsed) continue;
    std::vector<std::pair<double, double>> maps;  // user, design
    bool identity = true;
    for (int m = 0; m < masters.Count(); ++m) {
      const TVarCoordinates& coordinates = masters.Items(m)->Coordinates();
      const int index = axis->LocationIndex();
      if (index < 0 || index >= coordinates.Count()) continue;
      const TGlyphsItems& list = locations[size_t(m)]->Children();
      for (int k = 0; k < list.Count(); ++k) {
        const TGlyphsItems& location = list.Items(k)->Children();
        const TGlyphsItem* name = location.Find(QStringLiteral("Axis"));
        const TGlyphsItem* place = location.Find(QStringLiteral("Location"));
        // Places are matched to the axis by its default name, not its tag, and the comparison is
        // exact, including case.
        if (!name || !place || name->Value() != axis->Names.DefaultName()) continue;
        const double user = place->ValueAsFloat();
        const double design = coordinates[index];
        // Masters that differ only on another axis repeat the same place, so a user value is taken
        // once and the first master to give it decides. A later master with that user value
        // affects neither the map nor the identity test.
        if (std::none_of(maps.begin(), maps.end(), [&](const auto& aMap) { return aMap.first == user; })) {
          maps.emplace_back(user, design);
          identity = identity && user == design;
        }
        break;
      }
    }
    // The flag also stays true when no place named this axis, so such an axis is skipped too.
    // Pairs (400, 400) and (700, 700) add nothing; (400, 80) and (700, 150) add both maps. One
    // differing pair is enough for all pairs to be added.
    if (identity) continue;
    for (const auto& [user, design] : maps) axis->AddMap(user, design);
  }
}

// ---- alignment zones

void TGlyphsParser::ReadAlignmentZones(const TGlyphsItem& aMasters) {
  // A "metrics" list at the root decides, whatever the version. The per-master zone strings are
  // read only for version 2 without that list, and a later version without it gets no imported
  // zones.
  if (const TGlyphsItem* metrics = fRoot->Children().Find(QStringLiteral("metrics")))
    ReadMetrics(*metrics, aMasters);
  else if (IsVersion2())
    ReadLegacyAlignmentZones(aMasters);
}

// Splits the metrics in two. The first unfiltered baseline, x-height and cap height supply only an
// overshoot to the definitions the font already has, since the position belongs to the master's
// own metrics. Everything else of a known type becomes a new definition with position and
// overshoot per master.
void TGlyphsParser::ReadMetrics(const TGlyphsItem& aMetrics, const TGlyphsItem& aMasters) {
  TFontContainer& font = *fFontContainer;
  TAlignmentMetricsFont& zones = font.AlignmentMetrics();
  TFontMasters& masters = font.FontMasters();
  const int masterCount = std::min(masters.Count(), aMasters.Children().Count());
  bool usedProxies[EnumCount<TAlignmentProxy>] = {};
  for (int i = 0; i < aMetrics.Children().Count(); ++i) {
    const TGlyphsItems& metric = aMetrics.Children().Items(i)->Children();
    const QString type = metric.ValueAsTextDef(QStringLiteral("type"), QString());
    const QString filter = metric.ValueAsTextDef(QStringLiteral("filter"), QString());
    const QString name = metric.ValueAsTextDef(QStringLiteral("name"), QString());
    TAlignmentMetricKind kind = TAlignmentMetricKind::amkNone;
    // Skipping an unknown type does not disturb the pairing, because the values are looked up by
    // the metric's place in the full list.
    if (!KindFromGlyphsType(type, kind)) continue;
    TAlignmentProxy proxy = TAlignmentProxy::apNone;
    if (kind == TAlignmentMetricKind::amkBaseline) proxy = TAlignmentProxy::apBaseline;
    if (kind == TAlignmentMetricKind::amkXHeight) proxy = TAlignmentProxy::apXHeight;
    if (kind == TAlignmentMetricKind::amkCapHeight) proxy = TAlignmentProxy::apCapHeight;
    // Gives the master's value for metric i, or null when its list is missing or shorter. The
    // master index itself is not checked, so callers stay below masterCount.
    const auto valueOf = [&](int aMaster) -> const TGlyphsItem* {
      return Element(aMasters.Children().Items(aMaster)->Children().Find(QStringLiteral("metricValues")), i);
    };
    // A filtered x-height, or a second unfiltered one, fails this test and goes on to become a
    // definition of its own.
    if (filter.isEmpty() && proxy != TAlignmentProxy::apNone && !usedProxies[size_t(proxy)]) {
      usedProxies[size_t(proxy)] = true;
      const TAlignmentMetricDef* def = zones.Defs().FindProxy(proxy);
      for (int j = 0; j < masterCount; ++j)
        if (const TGlyphsItem* value = valueOf(j))
          zones.SetOvershoot(def, masters.Items(j), value->Children().ValueAsIntegerDef(QStringLiteral("over"), 0));
      continue;
    }
    // A custom metric without a name is labelled with its type; other kinds pass their name on
    // even when it is empty.
    TAlignmentMetricDef* def =
        zones.Defs().AddNew(kind, kind == TAlignmentMetricKind::amkCustom && name.isEmpty() ? type : name);
    def->Origin = TAlignmentMetricOrigin::amoImported;
    def->Scope = ScopeFromGlyphsFilter(filter);
    // A master with no entry gets no value, while an entry lacking "pos" or "over" counts that
    // number as 0.
    for (int j = 0; j < masterCount; ++j)
      if (const TGlyphsItem* value = valueOf(j))
        zones.SetValue(def, masters.Items(j),
                       TAlignmentMetricValue::Make(value->Children().ValueAsIntegerDef(QStringLiteral("pos"), 0),
                                                   value->Children().ValueAsIntegerDef(QStringLiteral("over"), 0)));
  }
}

// Reads each master's zones from strings such as "{500, 12}", position then size. It compares
// positions with the master's x-height and cap height, so those must be final by now.
void TGlyphsParser::ReadLegacyAlignmentZones(const TGlyphsItem& aMasters) {
  TFontContainer& font = *fFontContainer;
  TAlignmentMetricsFont& zones = font.AlignmentMetrics();
  TFontMasters& masters = font.FontMasters();
  std::vector<TAlignmentMetricDef*> custom;  // shared by list position across masters
  const int masterCount = std::min(masters.Count(), aMasters.Children().Count());
  for (int n = 0; n < masterCount; ++n) {
    TFontMaster* master = masters.Items(n);
    const TGlyphsItem* list = aMasters.Children().Items(n)->Children().Find(QStringLiteral("alignmentZones"));
    if (!list) continue;
    for (int k = 0; k < list->Children().Count(); ++k) {
      QString text = Trim(list->Children().Items(k)->Value());
      // The braces are optional: "{500, 12}" and "500, 12" both split into 500 and 12.
      if (text.startsWith(QLatin1Char('{')) && text.endsWith(QLatin1Char('}'))) text = text.mid(1, text.size() - 2);
      const QStringList parts = text.split(QLatin1Char(','));
      bool positionOk = false, sizeOk = false;
      // Both flags stay false unless there are exactly two parts, so a malformed zone or a
      // fractional number such as "12.5" is skipped rather than read as 0.
      const int32_t position = parts.size() == 2 ? Trim(parts[0]).toInt(&positionOk) : 0;
      const int32_t size = parts.size() == 2 ? Trim(parts[1]).toInt(&sizeOk) : 0;
      if (!positionOk || !sizeOk) continue;
      TAlignmentProxy proxy = TAlignmentProxy::apNone;
      // The order settles ties: 0 is the baseline even if another height is 0, and a position
      // equal to both heights counts as the x-height.
      if (position == 0)
        proxy = TAlignmentProxy::apBaseline;
      else if (position == master->Metrics().xHeight)
        proxy = TAlignmentProxy::apXHeight;
      else if (position == master->Metrics().CapHeight)
        proxy = TAlignmentProxy::apCapHeight;
      if (proxy != TAlignmentProxy::apNone) {
        // Only the size is kept, sign included: with an x-height of 500, "{500, 12}" sets an
        // overshoot of 12, and "{0, -15}" sets -15 on the baseline.
        zones.SetOvershoot(zones.Defs().FindProxy(proxy), master, size);
        continue;
      }
      // Definitions are created up to position k, so the same place in every master's list shares
      // one. If the first custom zone stands third, "Zone 1" to "Zone 3" are made and only "Zone
      // 3" gets a value from it.
      while (int(custom.size()) < k + 1) {
        TAlignmentMetricDef* def =
            zones.Defs().AddNew(TAlignmentMetricKind::amkCustom, QStringLiteral("Zone %1").arg(custom.size() + 1));
        def->Origin = TAlignmentMetricOrigin::amoImported;
        custom.push_back(def);
      }
      zones.SetValue(custom[size_t(k)], master, TAlignmentMetricValue::Make(position, size));
    }
  }
}

// ---- stems

void TGlyphsParser::ReadStems(const TGlyphsItem& aMasters) {
  // Chosen as for the zones: a root "stems" list wins, and the per-master lists are read only for
  // version 2 without one.
  if (const TGlyphsItem* stems = fRoot->Children().Find(QStringLiteral("stems")))
    ReadStemDefinitions(*stems, aMasters);
  else if (IsVersion2())
    ReadLegacyStems(aMasters);
}

// Makes one definition per root entry, in file order, and takes each master's width from the same
// position in its "stemValues".
void TGlyphsParser::ReadStemDefinitions(const TGlyphsItem& aStems, const TGlyphsItem& aMasters) {
  TFontContainer& font = *fFontContainer;
  TStemsFont& stems = font.Stems();
  TFontMasters& masters = font.FontMasters();
  const int masterCount = std::min(masters.Count(), aMasters.Children().Count());
  for (int s = 0; s < aStems.Children().Count(); ++s) {
    const TGlyphsItems& stem = aStems.Children().Items(s)->Children();
    const bool horizontal = stem.ValueAsIntegerDef(QStringLiteral("horizontal"), 0) != 0;
    TStemDef* def = stems.Defs().AddNew(horizontal ? TStemOrientation::soHorizontal : TStemOrientation::soVertical,
                                        stem.ValueAsTextDef(QStringLiteral("name"), QString()));
    def->Origin = TStemOrigin::stoImported;
    def->Scope = ScopeFromGlyphsFilter(stem.ValueAsTextDef(QStringLiteral("filter"), QString()));
    for (int j = 0; j < masterCount; ++j) {
      const TGlyphsItem* value =
          Element(aMasters.Children().Items(j)->Children().Find(QStringLiteral("stemValues")), s);
      double width = 0;
      // A width that is missing, not a number, zero or negative is not stored, so that master
      // simply has no value for the stem.
      if (value && value->TryValueAsFloat(width) && width > 0) stems.SetValue(def, masters.Items(j), width);
    }
  }
}

// Here the file has no shared definitions, only bare widths per master. FromStemSnap therefore
// receives the font's definitions together with this master's stored values, one orientation at a
// time.
void TGlyphsParser::ReadLegacyStems(const TGlyphsItem& aMasters) {
  TFontContainer& font = *fFontContainer;
  TStemsFont& stems = font.Stems();
  TFontMasters& masters = font.FontMasters();
  const int masterCount = std::min(masters.Count(), aMasters.Children().Count());
  for (int n = 0; n < masterCount; ++n) {
    const TGlyphsItems& entry = aMasters.Children().Items(n)->Children();
    const struct {
      const char* Key;
      TStemOrientation Orientation;
    } lists[] = {{"verticalStems", TStemOrientation::soVertical}, {"horizontalStems", TStemOrientation::soHorizontal}};
    for (const auto& list : lists) {
      const TGlyphsItem* item = entry.Find(QString::fromLatin1(list.Key));
      if (!item) continue;
      QVector<double> snap;
      for (int k = 0; k < item->Children().Count(); ++k) {
        double width = 0;
        // An unreadable width is dropped and the later ones move up, so a place in snap may differ
        // from the place in the file.
        if (item->Children().Items(k)->TryValueAsFloat(width)) snap << width;
      }
      // A list that is empty or wholly unreadable is treated like a missing one.
      if (!snap.isEmpty())
        TStemsCore::FromStemSnap(stems.Defs(), stems.StoredValuesOf(masters.Items(n)), list.Orientation, snap);
    }
  }
}

}  // namespace qm
