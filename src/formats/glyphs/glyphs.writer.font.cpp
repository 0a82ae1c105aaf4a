// The font-wide part of a .glyphs file: custom parameters, axes, metrics,
// stems, properties, masters, instances and the feature code.
#include <QRegularExpression>

#include <cmath>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "featurecode/decompiler/decompiler.fea.h"
#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/fontglobalmetrics.h"
#include "fontdata/namedatatypes.h"
#include "fontdata/otspec.features.h"
#include "formats/glyphs/glyphs.writer.h"
#include "foundation/utils.format.h"
#include "layout/featureset.featureparams.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.scripts.h"
#include "layout/featureset.variations.h"
#include "metrics/alignmentmetrics.font.h"
#include "metrics/alignmentmetrics.glyphsfilter.h"
#include "metrics/stems.font.h"
#include "variations/fontvariationmetrics.h"
#include "variations/variations.axes.h"
#include "variations/variations.instances.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// Types recognised by the name of a definition, for use when its kind yields no type text.
const char* const kMetricTypesByName[] = {"midHeight", "slant height", "bodyHeight", "topHeight"};

// A definition with a scope does not count, since it covers part of the glyphs. AddMetrics and
// AddMetricValues both ask this question, and must get the same answer for their lists to line up.
bool HasUnscopedMetricDef(TAlignmentMetricDefs& aDefs, TAlignmentMetricKind aKind) {
  for (int i = 0; i < aDefs.Count(); ++i)
    if (aDefs.Item(i)->Kind == aKind && aDefs.Item(i)->Scope.IsEmpty()) return true;
  return false;
}

std::vector<float> ValuesOf(const TVarCoordinates& aCoordinates) {
  std::vector<float> values;
  for (int i = 0; i < aCoordinates.Count(); ++i) values.push_back(aCoordinates[i]);
  return values;
}

// The type text of a metric definition, empty when it has none.
QString MetricType(const TAlignmentMetricDef& aDef) {
  // The kind decides first; the name is consulted when the kind has no type text, so a name cannot
  // override a known kind.
  QString type = GlyphsTypeFromKind(aDef.Kind);
  if (type.isEmpty() && !aDef.Name.isEmpty()) type = GlyphsMetricTypeFromName(aDef.Name);
  return type;
}

}  // namespace

// Ignores case but returns the spelling of the table: "bodyheight" gives "bodyHeight". Other
// differences count, so "body height" with a space gives an empty string.
QString GlyphsMetricTypeFromName(const QString& aName) {
  for (const char* type : kMetricTypesByName)
    if (QString::compare(aName, QLatin1String(type), Qt::CaseInsensitive) == 0) return QString::fromLatin1(type);
  return QString();
}

// ---- the top-level keys

void TGlyphsDictionaryRoot::AddFontKeys(TGlyphsWriteContext& aContext) {
  // The lists written here set positions that the masters rely on: the entries of "metrics" and
  // "stems" are matched by index with the "metricValues" and "stemValues" of each master, without
  // a name to join them.
  TFontContainer& font = aContext.Font;
  const TGlobalMetrics& g = font.GlobalMetrics();
  AddPair(QStringLiteral(".formatVersion"), int32_t(3));
  AddPair(QStringLiteral("unitsPerEm"), g.fUnitsPerEm);
  // 1904-01-01 for a date that is not positive or lies past the year 9999.
  constexpr int64_t kLastSecond = 253402300799LL + 2082844800LL;
  AddDateTime(QStringLiteral("date"),
              LongDateTimeToDateTime(g.fCreated > 0 && g.fCreated <= kLastSecond ? g.fCreated : 0));
  AddPair(QStringLiteral("familyName"), g.fFontName.DefaultName());
  AddPair(QStringLiteral("versionMajor"), int32_t(g.fFontRevision.Major));
  AddPair(QStringLiteral("versionMinor"), FixedMinorToDecimal(g.fFontRevision));
  // The note is taken from the default master alone; notes of other masters are not written here.
  if (const TFontMaster* master = font.FontMasters().DefaultMaster())
    AddPairOptional(QStringLiteral("note"), master->Note());
  CustomParameters(aContext);
  AddAxes(aContext);
  AddMetrics(aContext);
  AddStems(aContext);
  AddProperties(aContext);
}

void TGlyphsDictionaryRoot::CustomParameters(TGlyphsWriteContext& aContext) {
  TFontContainer& font = aContext.Font;
  const TGlobalMetrics& g = font.GlobalMetrics();
  TAlignmentMetricsFont& zones = font.AlignmentMetrics();
  TGlyphsStorageList& list = AddList(QStringLiteral("customParameters"));
  // Written whatever its value, unlike the parameters below that are left out when they equal
  // their default.
  list.AddDict().AddNameValueBits(QStringLiteral("fsType"), uint32_t(g.fFontEmbedding));
  if (g.fUseTypoMetrics) list.AddDict().AddNameValue(QStringLiteral("Use Typo Metrics"), int32_t(1));
  if (zones.BlueFuzz != 1) list.AddDict().AddNameValue(QStringLiteral("blueFuzz"), zones.BlueFuzz);
  if (zones.BlueShift != 7) list.AddDict().AddNameValue(QStringLiteral("blueShift"), zones.BlueShift);
  const double a = zones.BlueScale, b = TAlignmentMetricsFont::kDefaultBlueScale;
  // A relative comparison with a floor: when the smaller magnitude is below 1, the fixed 1e-12 is
  // the larger limit and applies, so values near zero do not demand an exact match.
  if (std::fabs(a - b) > std::max(std::min(std::fabs(a), std::fabs(b)) * 1e-12, 1e-12)) {
    QString text = FormatFixed(a, 6, false, InvariantFormatSettings());
    // Trims the fraction only: "0.050000" becomes "0.05" and "1.000000" becomes "1". The test for
    // a point protects the zeros of a whole number such as "100", and it relies on the invariant
    // format, as a decimal comma would not be found.
    if (text.contains(QLatin1Char('.'))) {
      while (text.endsWith(QLatin1Char('0'))) text.chop(1);
      if (text.endsWith(QLatin1Char('.'))) text.chop(1);
    }
    list.AddDict().AddNameValue(QStringLiteral("blueScale"), text);
  }
  if (font.VariationAxes().HasAxisValueMaps()) list.AddDict().AddNameValueAxisMappings(font.VariationAxes());
  // The origin is given as a master id, not a name, so it has to agree with the "id" entry the
  // master's own dictionary carries.
  list.AddDict().AddNameValue(QStringLiteral("Variable Font Origin"), GlyphsMasterId(aContext.DefaultMasterIndex()));
  if (font.Count() > 0) {
    QStringList names;
    // Lists the whole container in its order, including glyphs that AddGlyphs leaves out because
    // the reader makes them again.
    for (int32_t i = 0; i < font.Count(); ++i) names << font.Items(i)->Name();
    list.AddDict().AddNameValueStrings(QStringLiteral("glyphOrder"), names);
  }
}

void TGlyphsDictionaryRoot::AddAxes(TGlyphsWriteContext& aContext) {
  const TVariationAxes& axes = aContext.Font.VariationAxes();
  // A font without axes gets no "axes" key at all, rather than an empty list.
  if (axes.Count() == 0) return;
  TGlyphsStorageList& list = AddList(QStringLiteral("axes"));
  for (int i = 0; i < axes.Count(); ++i) {
    const TVariationAxis* axis = axes.Items(i);
    TGlyphsDictionaryBase& dict = list.AddDict();
    dict.AddPair(QStringLiteral("name"), axis->Names.DefaultName());
    dict.AddPair(QStringLiteral("tag"), axis->AxisTag);
    dict.AddPairOptional(QStringLiteral("hidden"), axis->axisHidden, false);
  }
}

// Writes the metric definitions in the order of Defs, then up to three entries the document does
// not define itself. AddMetricValues repeats exactly this sequence for each master, so an entry
// added, dropped or moved here needs the same change there. With an x-height and an unscoped
// ascender defined, the list is x-height, ascender, descender, italic angle, and each master
// writes four values.
void TGlyphsDictionaryRoot::AddMetrics(TGlyphsWriteContext& aContext) {
  TAlignmentMetricDefs& defs = aContext.Font.AlignmentMetrics().Defs();
  TGlyphsStorageList& list = AddList(QStringLiteral("metrics"));
  for (int i = 0; i < defs.Count(); ++i) {
    const TAlignmentMetricDef& def = *defs.Item(i);
    TGlyphsDictionaryBase& dict = list.AddDict();
    const QString filter = GlyphsFilterFromScope(def.Scope);
    if (!filter.isEmpty()) dict.AddPairBackslash(QStringLiteral("filter"), filter);
    const QString type = MetricType(def);
    // A name that merely repeats the type is left out: "Ascender" with the type "ascender" writes
    // the type alone. With no type text, a non-empty name differs from it and is written, so the
    // entry can still be told apart.
    if (!def.Name.isEmpty() && QString::compare(def.Name, type, Qt::CaseInsensitive) != 0)
      dict.AddPair(QStringLiteral("name"), def.Name);
    dict.AddPairOptional(QStringLiteral("type"), type);
  }
  // An ascender definition limited by a scope does not stop this entry, as the glyphs outside the
  // scope still need one.
  if (!HasUnscopedMetricDef(defs, TAlignmentMetricKind::amkAscender))
    list.AddDict().AddPair(QStringLiteral("type"), QStringLiteral("ascender"));
  if (!HasUnscopedMetricDef(defs, TAlignmentMetricKind::amkDescender))
    list.AddDict().AddPair(QStringLiteral("type"), QStringLiteral("descender"));
  list.AddDict().AddPair(QStringLiteral("type"), QStringLiteral("italic angle"));
}

// The position of a stem in this list is its link to "stemValues", so both walk Defs from first to
// last without skipping.
void TGlyphsDictionaryRoot::AddStems(TGlyphsWriteContext& aContext) {
  const TStemDefs& defs = aContext.Font.Stems().Defs();
  if (defs.Count() == 0) return;
  TGlyphsStorageList& list = AddList(QStringLiteral("stems"));
  for (int i = 0; i < defs.Count(); ++i) {
    const TStemDef& def = *defs.Item(i);
    TGlyphsDictionaryBase& dict = list.AddDict();
    const QString filter = GlyphsFilterFromScope(def.Scope);
    if (!filter.isEmpty()) dict.AddPairBackslash(QStringLiteral("filter"), filter);
    // Written for horizontal stems only; another orientation shows by the absence of the key.
    if (def.Orientation == TStemOrientation::soHorizontal) dict.AddPair(QStringLiteral("horizontal"), true);
    dict.AddPairOptional(QStringLiteral("name"), def.Name);
  }
}

void TGlyphsDictionaryRoot::AddProperties(TGlyphsWriteContext& aContext) {
  const TGlobalMetrics& g = aContext.Font.GlobalMetrics();
  // Built apart from the dictionary and handed over at the end, so that a list that stays empty
  // leaves no "properties" key behind.
  auto list = std::make_unique<TGlyphsStorageList>(QStringLiteral("properties"));
  // AddDictValues is given the whole name record, AddDictValue a single text, which is why URLs
  // and the vendor tag go through the latter.
  list->AddDictValues(QStringLiteral("familyNames"), g.fFontName);
  list->AddDictValues(QStringLiteral("copyrights"), g.fNameCopyright);
  list->AddDictValues(QStringLiteral("designers"), g.fNameDesigner);
  list->AddDictValue(QStringLiteral("designerURL"), g.fNameDesignerURL.DefaultName());
  list->AddDictValues(QStringLiteral("manufacturers"), g.fNameVendor);
  list->AddDictValue(QStringLiteral("manufacturerURL"), g.fNameVendorURL.DefaultName());
  list->AddDictValues(QStringLiteral("licenses"), g.fNameLicense);
  list->AddDictValue(QStringLiteral("licenseURL"), g.fNameLicenseURL.DefaultName());
  list->AddDictValues(QStringLiteral("trademarks"), g.fNameTrademark);
  list->AddDictValues(QStringLiteral("descriptions"), g.fNameDescription);
  list->AddDictValues(QStringLiteral("sampleTexts"), g.fNameSample);
  list->AddDictValue(QStringLiteral("vendorID"), TagToString(g.fVendID));
  if (list->Count() > 0) Add(std::move(list));
}

// ---- masters

void TGlyphsDictionaryRoot::AddMasters(TGlyphsWriteContext& aContext) {
  // Masters that WrittenAsMaster refuses are skipped, so a position in this list can differ from
  // the index in FontMasters. AddFeatureData builds its own list with the same test and order, and
  // AddNumberValues pairs the two by position.
  TFontMasters& masters = aContext.Font.FontMasters();
  if (masters.Count() == 0) return;
  TGlyphsStorageList& list = AddList(QStringLiteral("fontMaster"));
  for (int i = 0; i < masters.Count(); ++i)
    if (aContext.WrittenAsMaster(masters.Items(i)))
      list.AddDict<TGlyphsDictionaryMaster>().Decompose(aContext, *masters.Items(i));
}

// Fills one entry of "fontMaster". The coordinates in "axesValues" are written as the master holds
// them, in design units, while the "Axis Location" parameter gives the same place in user units.
void TGlyphsDictionaryMaster::Decompose(TGlyphsWriteContext& aContext, TFontMaster& aMaster) {
  AddMasterID(QStringLiteral("id"), aContext.MasterIndex(&aMaster));
  AddPair(QStringLiteral("name"), aMaster.GetName());
  AddPairOptional(QStringLiteral("axesValues"), ValuesOf(aMaster.Coordinates()));
  AddCustomParameters(aContext, aMaster);
  AddMetricValues(aContext, aMaster);
  AddStemValues(aContext, aMaster);
}

void TGlyphsDictionaryMaster::AddCustomParameters(TGlyphsWriteContext& aContext, TFontMaster& aMaster) {
  TGlyphsStorageList& list = AddList(QStringLiteral("customParameters"));
  {
    // MetricsNeeded hands over an object that this block owns, and m and ex refer into it. The
    // numbers are copied into the table, so nothing points to the object when the block ends.
    const std::unique_ptr<TMetricsInstance> metrics = aContext.Font.FontMasters().MetricsNeeded(aMaster);
    const TVariationMetrics& m = metrics->Metrics();
    const TMetricsExtended& ex = metrics->MetricsEx();
    // The sign of winDescent is turned on the way out: a WinDescent held as -250 is written as
    // 250. The other values go out as they are held.
    const std::pair<const char*, int32_t> values[] = {
        {"typoAscender", m.TypoAscender},
        {"typoDescender", m.TypoDescender},
        {"typoLineGap", m.TypoLineGap},
        {"hheaAscender", ex.Ascender},
        {"hheaDescender", ex.Descender},
        {"hheaLineGap", ex.LineGap},
        {"winAscent", m.WinAscent},
        {"winDescent", -m.WinDescent},
        {"underlineThickness", m.UnderlineThickness},
        {"underlinePosition", m.UnderlinePosition},
        {"openTypeOS2StrikeoutPosition", m.StrikeoutPosition},
        {"openTypeOS2StrikeoutSize", m.StrikeoutSize},
    };
    for (const auto& value : values) list.AddDict().AddNameValue(QString::fromLatin1(value.first), value.second);
  }
  const TVarCoordinates& coordinates = aMaster.Coordinates();
  // A master without coordinates has no place to tell, so the parameter is left out instead of
  // being written with an empty list.
  if (coordinates.Count() == 0) return;
  TGlyphsDictionaryBase& entry = list.AddDict();
  entry.AddPair(QStringLiteral("name"), QStringLiteral("Axis Location"));
  TGlyphsStorageList& locations = entry.AddList(QStringLiteral("value"));
  const TVariationAxes& axes = aContext.Font.VariationAxes();
  for (int a = 0; a < axes.Count(); ++a) {
    const TVariationAxis* axis = axes.Items(a);
    // Coordinates are looked up by LocationIndex() and not by the loop counter, because axes that
    // are not in use are passed over here and the two numbers need not agree.
    if (!axis->axisUsed) continue;
    TGlyphsDictionaryBase& location = locations.AddDict();
    location.AddPair(QStringLiteral("Axis"), axis->Names.DefaultName());
    location.AddPair(QStringLiteral("Location"), axis->DesignSpaceToUser(coordinates[axis->LocationIndex()]));
  }
}

// Gives one entry for each entry of AddMetrics, in the same order and under the same conditions,
// since the file joins them by position.
void TGlyphsDictionaryMaster::AddMetricValues(TGlyphsWriteContext& aContext, TFontMaster& aMaster) {
  TAlignmentMetricsFont& zones = aContext.Font.AlignmentMetrics();
  TAlignmentMetricDefs& defs = zones.Defs();
  TGlyphsStorageList& list = AddList(QStringLiteral("metricValues"));
  for (int i = 0; i < defs.Count(); ++i) {
    const TAlignmentMetricValue value = zones.GetValue(defs.Item(i), &aMaster);
    // The dictionary is added before its values are looked at. A metric whose position and
    // overshoot are both 0 thus still holds its place, and the entries after it do not slide to
    // the wrong metric.
    TGlyphsDictionaryBase& dict = list.AddDict();
    dict.AddPairOptional(QStringLiteral("over"), value.Overshoot, 0);
    dict.AddPairOptional(QStringLiteral("pos"), value.Position, 0);
  }
  // Stands in for the entry AddMetrics adds under the same test, with the typographic ascender of
  // this master as its position; the descender below works alike.
  if (!HasUnscopedMetricDef(defs, TAlignmentMetricKind::amkAscender))
    list.AddDict().AddPairOptional(QStringLiteral("pos"), aMaster.Metrics().TypoAscender, 0);
  if (!HasUnscopedMetricDef(defs, TAlignmentMetricKind::amkDescender))
    list.AddDict().AddPairOptional(QStringLiteral("pos"), aMaster.Metrics().TypoDescender, 0);
  // The angle changes sign: an ItalicAngle of -12 is written as 12. It comes last because
  // AddMetrics puts the italic angle last.
  list.AddDict().AddPairOptional(QStringLiteral("pos"), -aMaster.MetricsEx().ItalicAngle, 0.0);
}

void TGlyphsDictionaryMaster::AddStemValues(TGlyphsWriteContext& aContext, TFontMaster& aMaster) {
  const TStemsFont& stems = aContext.Font.Stems();
  if (stems.Defs().Count() == 0) return;
  auto entry = std::make_unique<TGlyphsStorageDoubles>(QStringLiteral("stemValues"));
  for (int i = 0; i < stems.Defs().Count(); ++i) {
    double value = 0;
    // A stem without a value in this master is written as 0 instead of being skipped, which keeps
    // the later values in place: 80, none and 60 become 80, 0, 60. The reset also discards
    // whatever a failed call may have left in value.
    if (!stems.TryGetValue(stems.Defs().Item(i), &aMaster, value)) value = 0;
    entry->Values.push_back(float(value));
  }
  Add(std::move(entry));
}

// ---- instances

void TGlyphsDictionaryRoot::AddInstances(TGlyphsWriteContext& aContext) {
  TVarInstances& instances = aContext.Font.VarInstances();
  if (instances.Count() == 0) return;
  TGlyphsStorageList& list = AddList(QStringLiteral("instances"));
  for (int i = 0; i < instances.Count(); ++i)
    list.AddDict<TGlyphsDictionaryInstance>().Decompose(aContext, *instances.Items(i));
}

void TGlyphsDictionaryInstance::Decompose(TGlyphsWriteContext&, const TVarInstance& aInstance) {
  // The last argument is the default of each key: true for the export flag, 400 for the weight
  // class and 5 for the width class. The style name below is written without such a condition.
  AddPairOptional(QStringLiteral("exports"), aInstance.Include(), true);
  AddPairOptional(QStringLiteral("axesValues"), ValuesOf(aInstance.Coordinates));
  AddPairOptional(QStringLiteral("weightClass"), aInstance.WeightClass, 400);
  AddPairOptional(QStringLiteral("widthClass"), aInstance.WidthClass, 5);
  AddPair(QStringLiteral("name"), aInstance.StyleName.DefaultName());
  TGlyphsStorageList& properties = AddList(QStringLiteral("properties"));
  properties.AddDictValue(QStringLiteral("postscriptFullName"), aInstance.NamePostScript.DefaultName());
  properties.AddDictValue(QStringLiteral("postscriptFontName"), aInstance.NamePostScriptCIDFindfontName.DefaultName());
  properties.AddDictValue(QStringLiteral("WWSFamilyName"), aInstance.NameWWSFamily.DefaultName());
  properties.AddDictValue(QStringLiteral("WWSSubfamilyName"), aInstance.NameWWSSubfamily.DefaultName());
  properties.AddDictValue(QStringLiteral("versionString"), aInstance.NameVersion.DefaultName());
}

// ---- glyphs and features

void TGlyphsDictionaryRoot::AddGlyphs(TGlyphsWriteContext& aContext) {
  TFontContainer& font = aContext.Font;
  if (font.Count() == 0) return;
  TGlyphsStorageList& list = AddList(QStringLiteral("glyphs"));
  // Needs aContext.Brackets to be filled beforehand. A glyph in Unwritten comes back from the
  // bracket layers of its base glyph, so its own record would give the reader the same glyph
  // twice.
  for (int32_t i = 0; i < font.Count(); ++i)
    if (!aContext.Brackets.Unwritten.count(font.Items(i)))
      list.AddDict<TGlyphsDictionaryGlyph>().Decompose(aContext, *font.Items(i));
}

// Tells whether a feature's code consists of nothing but empty lookup blocks. It goes line by line
// and so relies on each rule standing on a line of its own. The lines "lookup mark1 {",
// "lookupflag 0;" and "} mark1;" pass and collect the name mark1, while a rule between them ends
// the test with false. A feature with empty code passes as well.
bool TGlyphsDictionaryRoot::MadeFromAnchors(const std::vector<QString>& aCodes, size_t aIndex, const QString& aGlobal) {
  static const QRegularExpression kLookupStart(QStringLiteral("^lookup\\s+(\\S+)\\s*\\{"));
  static const QRegularExpression kLookupEnd(QStringLiteral("^\\}\\s*\\S+\\s*;$"));
  QStringList lookups;
  for (const QString& raw : aCodes[aIndex].split(QLatin1Char('\n'))) {
    const QString line = raw.trimmed();
    if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || line.startsWith(QLatin1String("lookupflag ")) ||
        kLookupEnd.match(line).hasMatch())
      continue;
    const QRegularExpressionMatch start = kLookupStart.match(line);
    // A call such as "lookup kern1;" has no brace and does not match, so a feature that calls a
    // lookup kept elsewhere counts as having content.
    if (!start.hasMatch()) return false;
    lookups << start.captured(1);
  }
  // An empty lookup that other code calls stays where it is.
  for (const QString& name : lookups) {
    // Matches the name as a whole word, so mark1 is not found inside mark10; the escape keeps a
    // dot in a name from matching any character.
    const QRegularExpression call(QStringLiteral("\\b") + QRegularExpression::escape(name) + QStringLiteral("\\b"));
    if (aGlobal.contains(call)) return false;
    for (size_t i = 0; i < aCodes.size(); ++i)
      if (i != aIndex && aCodes[i].contains(call)) return false;
  }
  return true;
}

// Writes the names once for the font and the values once per master, both in the order of
// NumberValues(). With two numbers holding 10, 20 and 5, 7 for two masters, the first master gets
// 10, 5 and the second 20, 7.
void TGlyphsDictionaryRoot::AddNumberValues(const TFEADecompiler& aWriter,
                                            const std::vector<const TFontMaster*>& aMasters) {
  const std::vector<TFEADecompiler::TNumberValue>& numbers = aWriter.NumberValues();
  if (numbers.empty()) return;
  TGlyphsStorageList& names = AddList(QStringLiteral("numbers"));
  for (const auto& number : numbers) names.AddDict().AddPair(QStringLiteral("name"), number.Name);
  // The masters' list has to be in the dictionary already, so AddMasters must run before
  // AddFeatureData; without it the names stand alone and no values are written.
  auto* list = dynamic_cast<TGlyphsStorageList*>(Find(QStringLiteral("fontMaster")));
  if (!list) return;
  // The masters' dictionaries stand in the order of aMasters.
  for (int m = 0; m < list->Count() && size_t(m) < aMasters.size(); ++m) {
    std::vector<int32_t> values;
    // Values is indexed by the position in aMasters, so that must be the same list UseNumberValues
    // was given.
    for (const auto& number : numbers) values.push_back(number.Values[size_t(m)]);
    list->Items(m).AddPair(QStringLiteral("numberValues"), values, false);
  }
}

void TGlyphsDictionaryRoot::AddFeatureData(TGlyphsWriteContext& aContext) {
  TOpenTypeFeatureSet& features = aContext.Font.FeatureSet();
  TFEADecompiler writer(&features, QStringLiteral("Dummy"), QStringLiteral("Dummy"));
  writer.GlyphsPrepare();
  // Values that differ by master are number tokens, each master of the file
  // holding its own value of each: the format's builds expand the code per
  // master, where named locations (locationDef) would stop them.
  std::vector<const TFontMaster*> fileMasters;
  TFontMasters& masters = aContext.Font.FontMasters();
  for (int i = 0; i < masters.Count(); ++i)
    if (aContext.WrittenAsMaster(masters.Items(i))) fileMasters.push_back(masters.Items(i));
  if (aContext.Font.IsVariable()) writer.UseNumberValues(fileMasters);
  // Created by the first prefix that is added, so a font without any gets no empty
  // "featurePrefixes" list.
  TGlyphsStorageList* prefixes = nullptr;
  // No "automatic" flag anywhere: a reader that rebuilds automatic code from
  // the file's kerning data, which the file does not hold, would drop the
  // kerning this code carries.
  const auto addPrefix = [&](const QString& aName, const QString& aCode) {
    if (!prefixes) prefixes = &AddList(QStringLiteral("featurePrefixes"));
    TGlyphsDictionaryBase& dict = prefixes->AddDict();
    dict.AddPair(QStringLiteral("name"), aName);
    dict.AddPair(QStringLiteral("code"), aCode);
  };
  // The mark classes before the lookups: a lookup names only the mark
  // classes written before it, and its rules would be lost.
  QString marks;
  writer.GlyphsDecompileGlobalMarks(marks);
  // Runs parallel to FeaturesAll(): a text is pushed for each feature even when it is empty,
  // because the loop at the end reads both by the same index.
  std::vector<QString> featureCodes;
  for (const auto& usage : writer.FeaturesAll()) {
    QString text;
    writer.GlyphsDecompileFeature(*usage, text);
    featureCodes.push_back(text);
  }
  QString globalLookups;
  if (!writer.GlobalLookups().empty()) writer.GlyphsDecompileGlobalLookups(globalLookups);
  // Placed after the marks, the features and the global lookups, since the code of any of them can
  // bring in number tokens.
  AddNumberValues(writer, fileMasters);
  if (writer.NumberValuesDropLocations())
    aContext.Warnings << QStringLiteral(
        "The feature code holds values at locations that are no masters of the file; they were left out.");
  // What bracket layers cannot hold (its builds read one condition, on the
  // first axis, from one of its ends) is said rather than left for the
  // designer to find in a build.
  if (const int32_t count = features.Variations().Count(); count > 0) {
    QStringList tags;
    for (int32_t v = 0; v < count; ++v)
      for (const auto& substitution : features.Variations().Items(v)->Substitutions())
        if (substitution->FeatureFrom) {
          const QString tag = substitution->FeatureFrom->Tag().ToWideString();
          if (!tags.contains(tag)) tags << tag;
        }
    aContext.Warnings << QStringLiteral("Feature variations left out (%1, feature \"%2\"): the file holds "
                                        "alternate glyphs by location only as bracket layers on the first axis.")
                             .arg(count)
                             .arg(tags.join(QStringLiteral("\", \"")));
  }
  QString code;
  writer.GlyphsDecompileLanguagesystems(code);
  if (!code.isEmpty()) addPrefix(QStringLiteral("Languagesystems"), code);
  const bool anyMarks = !marks.trimmed().isEmpty();
  // Lookups that stand outside the features need their classes defined ahead of them, so classes,
  // marks and lookups become three prefixes in that order. Without such lookups, the named classes
  // are written as separate entries of "classes" instead.
  if (!writer.GlobalLookups().empty()) {
    writer.GlyphsDecompileGlobalClasses(code);
    addPrefix(QStringLiteral("Classes"), code);
    addPrefix(QStringLiteral("Marks"), marks);
    addPrefix(QStringLiteral("Lookups"), globalLookups);
  } else {
    TGlyphsStorageList* classes = nullptr;
    for (int32_t i = 0; i < features.GlyphClasses().Count(); ++i) {
      const TGlyphClass* glyphClass = features.GlyphClasses().Items(i);
      if (glyphClass->Source() == TGlyphClassSource::gcsSingle) continue;
      QString name;
      // A class the writer cannot put into code is skipped, and the list is created by the first
      // one that succeeds.
      if (!writer.GlyphsDecompileClass(glyphClass, name, code)) continue;
      if (!classes) classes = &AddList(QStringLiteral("classes"));
      TGlyphsDictionaryBase& dict = classes->AddDict();
      dict.AddPair(QStringLiteral("name"), name);
      dict.AddPair(QStringLiteral("code"), code);
    }
    if (anyMarks) addPrefix(QStringLiteral("Marks"), marks);
  }
  // A glyph name the feature code cannot spell as the document has it is the
  // export's warning too (a renamed class or lookup is the file's own affair).
  for (const QString& line : writer.Warnings().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
    if ((line.startsWith(QLatin1String("Glyph \"")) || line.startsWith(QLatin1String("More glyphs "))) &&
        !aContext.Warnings.contains(line))
      aContext.Warnings << line;
  // Stands after the classes, prefixes and warnings, so a font without features still gets those,
  // but no empty "features" list.
  if (writer.FeaturesAll().empty()) return;
  TGlyphsStorageList& list = AddList(QStringLiteral("features"));
  TFeatureParamStylisticSets& sets = features.FeatureParams().OTLFFeatureParamStylisticSets();
  for (size_t u = 0; u < writer.FeaturesAll().size(); ++u) {
    const auto& usage = writer.FeaturesAll()[u];
    TGlyphsDictionaryBase& dict = list.AddDict();
    dict.AddPair(QStringLiteral("tag"), usage->Feature.ToWideString());
    // All features' texts and the global lookups are passed along, because an empty lookup that is
    // called from elsewhere has to keep its code.
    if (MadeFromAnchors(featureCodes, u, globalLookups)) {
      // A feature whose lookups hold no rules is made from the glyphs'
      // anchors: automatic, with the marker where a build puts the code it
      // makes (a build would otherwise take the empty lookups as the feature).
      dict.AddPair(QStringLiteral("automatic"), true);
      dict.AddPairBackslash(QStringLiteral("code"), QStringLiteral("# Automatic Code"));
    } else {
      dict.AddPairBackslash(QStringLiteral("code"), featureCodes[u]);
    }
    int number = 0;
    // The order of the tests matters: TryGetFeatureTagNumber fills number, for example 3 for ss03,
    // before IncludesStylisticSet reads it.
    if (FeatureParamGroup(usage->Feature) == TFeatureParamGroup::fpgStylisticSet &&
        TryGetFeatureTagNumber(usage->Feature, number) && sets.IncludesStylisticSet(number)) {
      TGlyphsStorageList& labels = dict.AddList(QStringLiteral("labels"));
      TNameInfoList names;
      sets.GetNamesByStylisticSet(number, names);
      for (int n = 0; n < names.Count(); ++n) {
        const QString language = GlyphsLanguageCode(names.Get(n)->LanguageID);
        // A name whose language has no code in the format is dropped, as its label could not say
        // which language it belongs to.
        if (language.isEmpty()) continue;
        TGlyphsDictionaryBase& label = labels.AddDict();
        label.AddPair(QStringLiteral("language"), language);
        label.AddPair(QStringLiteral("value"), names.Get(n)->NameString);
      }
    }
  }
}

}  // namespace qm
