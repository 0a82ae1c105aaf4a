// The font-wide keys: axes, the font's custom parameters, named instances,
// font properties and the localized values they share.
#include "document/colorglyphs.h"
#include "document/fontcontainer.h"
#include "fontdata/fontdata.conversions.h"
#include "fontdata/fontdata.languages.h"
#include "fontdata/fontglobalmetrics.h"
#include "fontdata/ranges.codepages.h"
#include "formats/glyphs/glyphs.parser.h"
#include "foundation/utils.format.h"
#include "metrics/alignmentmetrics.font.h"
#include "variations/variations.axes.h"
#include "variations/variations.instances.h"

namespace qm {

namespace {

// A feature tag of one to four printable characters, padded with blanks.
bool FeatureTagFromText(const QString& aText, TTag& aTag) {
  // The length test also makes sure that the first character exists when it is read below. On each
  // refusal aTag keeps its former value.
  if (aText.isEmpty() || aText.size() > 4) return false;
  for (QChar c : aText)
    if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
  if (aText.at(0) == QLatin1Char(' ')) return false;
  aTag = TTag();
  // "ss1" becomes "ss1" plus one blank. The cut to char loses nothing, since the loop above let
  // only 0x20 to 0x7E through.
  for (int i = 0; i < 4; ++i) aTag.Append(i < aText.size() ? char(aText.at(i).unicode()) : ' ');
  return true;
}

}  // namespace

// Returns the "value" item of the entry called aName; a null list counts as having no parameters.
// The item still belongs to the list. Use aValue only after a true result.
bool TGlyphsParser::FindCustomParameter(const TGlyphsItem* aParameters, const QString& aName, TGlyphsItem*& aValue) {
  aValue = nullptr;
  if (!aParameters) return false;
  const TGlyphsItems& list = aParameters->Children();
  for (int i = 0; i < list.Count(); ++i) {
    const TGlyphsItems& entry = list.Items(i)->Children();
    const TGlyphsItem* name = entry.Find(QStringLiteral("name"));
    if (!name || name->Value() != aName) continue;
    if (const TGlyphsItem* disabled = entry.Find(QStringLiteral("disabled")); disabled && disabled->ValueAsBoolean())
      return false;
    if (entry.Find(QStringLiteral("value"), aValue)) return true;
  }
  return false;
}

// Reads an integer and forces it into the range with a warning, so a bad number never stops the
// read: 1200 for a range of 1 to 1000 gives 1000. aMin must not exceed aMax, as std::clamp
// requires.
int32_t TGlyphsParser::FieldInteger(const TGlyphsItem& aValue, const QString& aName, int32_t aMin, int32_t aMax) {
  const int32_t value = aValue.ValueAsInteger();
  if (value >= aMin && value <= aMax) return value;
  const int32_t clamped = std::clamp(value, aMin, aMax);
  Warn(&aValue, QStringLiteral("%1 %2 lies outside %3 to %4; %5 is used.")
                    .arg(aName)
                    .arg(value)
                    .arg(aMin)
                    .arg(aMax)
                    .arg(clamped));
  return clamped;
}

// ---- axes

void TGlyphsParser::ReadAxes(const TGlyphsItem& aAxes) {
  // Axes are added in the order of the file. That order matters: the values in a master's
  // "axesValues" are matched to axes by position when number tokens are expanded.
  TVariationAxes& axes = fFontContainer->VariationAxes();
  for (int i = 0; i < aAxes.Children().Count(); ++i) {
    const TGlyphsItems& entry = aAxes.Children().Items(i)->Children();
    TVariationAxis* axis = axes.AddVariationAxis(-1);
    // Compared as text, so just "1" hides an axis; a missing key reads as "0".
    axis->axisHidden = entry.ValueAsTextDef(QStringLiteral("hidden"), QStringLiteral("0")) == QLatin1String("1");
    axis->Names.SetDefaultName(entry.ValueAsText(QStringLiteral("name")));
    axis->AxisTag = entry.ValueAsTag(QStringLiteral("tag"));
  }
}

// The custom-parameter form of the axes, with capitalized keys and no hidden flag. It adds to the
// axes the font already has and does not replace them.
void TGlyphsParser::ReadAxesParameter(const TGlyphsItem& aValue) {
  TVariationAxes& axes = fFontContainer->VariationAxes();
  for (int i = 0; i < aValue.Children().Count(); ++i) {
    const TGlyphsItems& entry = aValue.Children().Items(i)->Children();
    TVariationAxis* axis = axes.AddVariationAxis(-1);
    axis->Names.SetDefaultName(entry.ValueAsText(QStringLiteral("Name")));
    axis->AxisTag = entry.ValueAsTag(QStringLiteral("Tag"));
  }
}

void TGlyphsParser::AddDefaultAxes(const TGlyphsItem& aMasters) {
  // A version-2 file names its axes only when it has other ones than these
  // three: its masters stand on weight, width and a custom axis by their
  // keys. The axes the masters' places differ on are made, with those before
  // them, so that each axis reads its own key.
  static const struct {
    const char* Name;
    const char* Tag;
    const char* Key;
    // Stands in for a missing key in the comparison, so a master with weightValue 100 and one
    // without the key do not differ.
    double Default;
  } defaults[] = {{"Weight", "wght", "weightValue", 100}, {"Width", "wdth", "widthValue", 100},
                  {"Custom", "XXXX", "customValue", 0}};
  const TGlyphsItems& masters = aMasters.Children();
  int count = 0;
  for (int a = 0; a < int(std::size(defaults)); ++a) {
    bool differ = false;
    double first = 0;
    for (int m = 0; m < masters.Count(); ++m) {
      const TGlyphsItem* item = masters.Items(m)->Children().Find(QString::fromLatin1(defaults[a].Key));
      const double value = item ? item->ValueAsFloat() : defaults[a].Default;
      // The first master is the reference for the others. With one master or none nothing can
      // differ, and no axis is made.
      if (m == 0) first = value;
      differ = differ || value != first;
    }
    // Keeps the last axis that differs, not the number of them: masters that differ on width alone
    // give 2, so Weight and Width are both made.
    if (differ) count = a + 1;
  }
  TVariationAxes& axes = fFontContainer->VariationAxes();
  for (int a = 0; a < count; ++a) {
    TVariationAxis* axis = axes.AddVariationAxis(-1);
    axis->Names.SetDefaultName(QString::fromLatin1(defaults[a].Name));
    axis->AxisTag = TTag(defaults[a].Tag);
  }
}

void TGlyphsParser::ReadAxisMappings(const TGlyphsItem& aValue) {
  // Set before a mapping is looked at, so the parameter's mere presence is enough, even when it is
  // empty or holds only identities.
  fIgnoreAxisLocations = true;
  const TVariationAxes& axes = fFontContainer->VariationAxes();
  for (int i = 0; i < aValue.Children().Count(); ++i) {
    const TGlyphsItem* mapping = aValue.Children().Items(i);
    TVariationAxis* axis = nullptr;
    // The axes must exist by now, which is why ReadCustomParameters reads "Axes" first. A mapping
    // for a tag that no axis has is passed over.
    if (!axes.FindUsedByTag(mapping->KeyAsTag(), axis)) continue;
    // An identity names the axis only (the format's builds leave out an
    // axis the parameter does not name); it maps nothing.
    bool identity = true;
    // A mapping without pairs also stays an identity and is skipped. One pair that differs is
    // enough to keep them all: with 400 to 400 and 700 to 650 both are added, as the equal pair
    // still fixes a point of the curve.
    for (int k = 0; k < mapping->Children().Count(); ++k)
      identity = identity && mapping->Children().Items(k)->KeyAsFloat() == mapping->Children().Items(k)->ValueAsFloat();
    if (identity) continue;
    for (int k = 0; k < mapping->Children().Count(); ++k) {
      const TGlyphsItem* pair = mapping->Children().Items(k);
      axis->AddMap(pair->KeyAsFloat(), pair->ValueAsFloat());
    }
  }
}

// ---- the font's custom parameters

void TGlyphsParser::ReadUnicodeRanges(const TGlyphsItem& aValue) {
  // The four words are built here and then replace the font's, so bits set earlier do not survive
  // and an empty list clears them all.
  uint32_t ranges[4] = {0, 0, 0, 0};
  for (int i = 0; i < aValue.Children().Count(); ++i) {
    const TGlyphsItem* element = aValue.Children().Items(i);
    const int32_t bit = element->ValueAsInteger();
    if (bit < 0 || bit > 127) {
      Warn(element, QStringLiteral("Unicode range bit %1 lies outside 0 to 127 and is left out.").arg(bit));
      continue;
    }
    // Bit 33 lands in the second word as its bit 1. The one is unsigned because bit 31 would reach
    // the sign of a plain int.
    ranges[bit / 32] |= uint32_t(1) << (bit % 32);
  }
  TGlobalMetrics& metrics = fFontContainer->GlobalMetrics();
  metrics.fUnicodeRange1 = ranges[0];
  metrics.fUnicodeRange2 = ranges[1];
  metrics.fUnicodeRange3 = ranges[2];
  metrics.fUnicodeRange4 = ranges[3];
}

void TGlyphsParser::ReadCodePageRanges(const TGlyphsItem& aValue) {
  uint32_t ranges[2] = {0, 0};
  for (int i = 0; i < aValue.Children().Count(); ++i) {
    const TGlyphsItem* element = aValue.Children().Items(i);
    const QString text = element->Value();
    int32_t bit = -1;
    // An element is either "bit" with a bit number or a code page that has to be looked up. "bit
    // 29" is cut to "29" and put into a temporary item, so it is read by the same integer rules as
    // other values.
    if (text.startsWith(QLatin1String("bit "))) {
      TGlyphsItem number(nullptr);
      number.SetValue(text.mid(4));
      bit = number.ValueAsInteger();
    } else {
      const int32_t codePage = element->ValueAsInteger();
      bit = CodePageToRangeBit(codePage);
      if (bit < 0) {
        Warn(element, QStringLiteral("Code page %1 has no code-page range bit and is left out.").arg(codePage));
        continue;
      }
    }
    // The only range test for a bit given directly, and it must come before the shift, since the
    // bit also picks the word: 40 is bit 8 of the second one.
    if (bit < 0 || bit > 63) {
      Warn(element, QStringLiteral("Code-page range bit %1 lies outside 0 to 63 and is left out.").arg(bit));
      continue;
    }
    ranges[bit / 32] |= uint32_t(1) << (bit % 32);
  }
  fFontContainer->GlobalMetrics().fCodePageRange1 = ranges[0];
  fFontContainer->GlobalMetrics().fCodePageRange2 = ranges[1];
}

void TGlyphsParser::ReadColorPalettes(const TGlyphsItem& aValue) {
  TPalettesList& palettes = fFontContainer->Palettes();
  // The parameter replaces the palettes the font had. An entry without colors still makes a
  // palette, so the later ones keep their index.
  palettes.Clear();
  for (int i = 0; i < aValue.Children().Count(); ++i) {
    const TGlyphsItem* colors = aValue.Children().Items(i);
    TFontPalette* palette = palettes.Add();
    for (int k = 0; k < colors->Children().Count(); ++k) palette->Add(colors->Children().Items(k)->ValueAsColor());
  }
}

// The order of the tests is part of the result. Where two names fill one field, the later test
// wins: "fsType" over "openTypeOS2Type", "vendorID" over "openTypeOS2VendorID". A parameter that
// is not found leaves its field as it was.
void TGlyphsParser::ReadCustomParameters(const TGlyphsItem& aParameters) {
  TFontContainer& font = *fFontContainer;
  TGlobalMetrics& metrics = font.GlobalMetrics();
  TAlignmentMetricsFont& zones = font.AlignmentMetrics();
  TGlyphsItem* value = nullptr;
  // Each call overwrites the shared value, so it may be used only right after its own test has
  // returned true.
  const auto has = [&](const char* aName) {
    return FindCustomParameter(&aParameters, QString::fromLatin1(aName), value);
  };
  // Works on whatever the last has() found, so it may be called only after a successful one. Bits
  // out of range are collected and told in one warning, and the others are still set.
  const auto embedding = [&] {
    QStringList skipped;
    metrics.fFontEmbedding = int32_t(value->ValueAsBits(&skipped));
    if (!skipped.isEmpty())
      Warn(value, QStringLiteral("Embedding bits %1 lie outside 0 to 31 and are left out.").arg(skipped.join(", ")));
  };

  if (has("Axes")) ReadAxesParameter(*value);
  if (has("Axis Mappings")) ReadAxisMappings(*value);
  if (has("GASP Table")) ReadGaspTable(*value);
  if (has("Use Typo Metrics")) metrics.fUseTypoMetrics = value->ValueAsBoolean();
  if (has("Feature for Feature Variations")) {
    TTag tag;
    // A text that is no valid tag is passed over, and fFeatureEnum keeps what it had.
    if (FeatureTagFromText(value->Value(), tag)) fFeatureEnum = tag;
  }
  if (has("Variable Font Origin")) fVariableFontOrigin = value->Value();
  if (has("openTypeOS2Type")) embedding();
  if (has("fsType")) embedding();
  // Kept in the parser because ParseInstance gives it to each instance as the starting value; the
  // parameters therefore have to be read before the instances.
  if (has("panose")) fPanose = value->AsPanose();
  if (has("unicodeRanges")) ReadUnicodeRanges(*value);
  if (has("codePageRanges")) ReadCodePageRanges(*value);
  if (has("openTypeOS2CodePageRanges")) ReadCodePageRanges(*value);
  if (has("Color Palettes")) ReadColorPalettes(*value);
  if (has("blueFuzz")) zones.BlueFuzz = value->ValueAsInteger();
  if (has("blueShift")) zones.BlueShift = value->ValueAsInteger();
  if (has("blueScale")) zones.BlueScale = value->ValueAsFloat();
  // Not static, since the targets are addresses within this font's metrics. The order counts:
  // "license" stands after "openTypeNameLicense" and so wins when both are given, and the same
  // holds for the two license URLs.
  const struct {
    const char* Name;
    TSingleNameList* Target;
  } names[] = {{"openTypeNameLicense", &metrics.fNameLicense},
               {"license", &metrics.fNameLicense},
               {"openTypeNameLicenseURL", &metrics.fNameLicenseURL},
               {"licenseURL", &metrics.fNameLicenseURL},
               {"trademark", &metrics.fNameTrademark},
               {"description", &metrics.fNameDescription},
               {"sampleText", &metrics.fNameSample}};
  for (const auto& name : names)
    if (has(name.Name)) name.Target->SetDefaultName(value->Value());
  if (has("openTypeOS2VendorID")) metrics.fVendID = value->ValueAsTag();
  if (has("vendorID")) metrics.fVendID = value->ValueAsTag();
  if (has("note")) fNote = value->Value();
  // These numbers go into the parser's own members, not straight into the font's metrics.
  const struct {
    const char* Name;
    int32_t* Target;
  } fields[] = {{"underlinePosition", &fUnderlinePosition},
                {"underlineThickness", &fUnderlineThickness},
                {"openTypeOS2StrikeoutPosition", &fStrikeoutPosition},
                {"openTypeOS2StrikeoutSize", &fStrikeoutSize},
                {"typoAscender", &fTypoAscender},
                {"typoDescender", &fTypoDescender},
                {"typoLineGap", &fTypoLineGap},
                {"winAscent", &fWinAscent},
                {"winDescent", &fWinDescent},
                {"hheaAscender", &fHheaAscender},
                {"hheaDescender", &fHheaDescender},
                {"hheaLineGap", &fHheaLineGap}};
  for (const auto& field : fields)
    if (has(field.Name)) *field.Target = value->ValueAsInteger();
  // Runs on each call, whether or not a "winDescent" was found.
  fWinDescent = BelowBaseline(fWinDescent);
}

// ---- instances

void TGlyphsParser::ParseInstances(const TGlyphsItem& aInstances) {
  for (int i = 0; i < aInstances.Children().Count(); ++i) ParseInstance(*aInstances.Children().Items(i));
}

// Takes a number, forced into 1 to 1000 with a warning, or else a weight name to look up. The
// numeric test comes first, so text of digits is never treated as a name.
int32_t TGlyphsParser::WeightClassOf(const TGlyphsItem& aValue) {
  int32_t number = 0;
  if (aValue.TryValueAsInteger(number)) return FieldInteger(aValue, QStringLiteral("weightClass"), 1, 1000);
  return WeightClassFromName(aValue.Value());
}

int32_t TGlyphsParser::WidthClassOf(const TGlyphsItem& aValue) {
  int32_t number = 0;
  if (aValue.TryValueAsInteger(number)) return FieldInteger(aValue, QStringLiteral("widthClass"), 1, 9);
  // A width name gets to its class in two steps, first to a percentage and from that to the class.
  return WidthPercentToWidthClass(float(WidthPercentFromName(aValue.Value())));
}

// Later steps override earlier ones: custom parameters first, then properties, then the instance's
// own weightClass and widthClass keys. The style name has to be set before the properties, because
// a family name there may put words in front of it.
void TGlyphsParser::ParseInstance(const TGlyphsItem& aInstance) {
  TFontContainer& font = *fFontContainer;
  const TGlyphsItems& keys = aInstance.Children();
  TGlyphsItem* item = nullptr;
  // Leaves before AddInstance, so an entry for a variable font puts no empty instance into the
  // list.
  if (keys.Find(QStringLiteral("type"), item) && item->Value() == QLatin1String("variable")) return;
  TVarInstance* instance = font.VarInstances().AddInstance();
  instance->Panose = fPanose;
  // An instance without the "exports" key is included.
  instance->SetInclude(keys.Find(QStringLiteral("exports"), item) ? item->ValueAsBoolean() : true);
  const TVariationAxes& axes = font.VariationAxes();
  if (IsVersion2()) {
    static const struct {
      const char* Key;
      float Default;
    } locations[] = {{"interpolationWeight", 100}, {"interpolationWidth", 100}, {"interpolationCustom", 0},
                     {"interpolationCustom1", 0},  {"interpolationCustom2", 0}, {"interpolationCustom3", 0}};
    // After the loop the list holds exactly one coordinate for each axis, in the order of the
    // axes, whatever it held before.
    instance->Coordinates.Clear();
    for (int a = 0; a < axes.Count(); ++a) {
      // The key comes from the axis's location index, not from its place in the list. An axis with
      // index 1 reads "interpolationWidth" and gets 100 when the key is missing; an index outside
      // 0 to 5 gives 0.
      const int location = axes.Items(a)->LocationIndex();
      float value = 0;
      if (location >= 0 && location < int(std::size(locations)))
        value = keys.Find(QString::fromLatin1(locations[location].Key), item) ? float(item->ValueAsFloat())
                                                                              : locations[location].Default;
      instance->Coordinates.Add(value);
    }
  } else {
    keys.ValueAsCoordinates(QStringLiteral("axesValues"), axes, instance->Coordinates);
  }
  instance->StyleName.SetDefaultName(keys.ValueAsText(QStringLiteral("name")));
  if (keys.Find(QStringLiteral("customParameters"), item)) ParseInstanceCustomParameters(*item, *instance);
  if (keys.Find(QStringLiteral("properties"), item)) ParseInstanceProperties(*item, *instance);
  if (keys.Find(QStringLiteral("weightClass"), item)) instance->WeightClass = WeightClassOf(*item);
  if (keys.Find(QStringLiteral("widthClass"), item)) instance->WidthClass = WidthClassOf(*item);
}

void TGlyphsParser::ParseInstanceCustomParameters(const TGlyphsItem& aParameters, TVarInstance& aInstance) {
  TGlyphsItem* value = nullptr;
  int32_t number = 0;
  // Only a number is taken here, and a weight name is passed over, unlike in WeightClassOf. The
  // parsed number serves just as the test; FieldInteger reads the item again to apply the range.
  if (FindCustomParameter(&aParameters, QStringLiteral("weightClass"), value) && value->TryValueAsInteger(number))
    aInstance.WeightClass = FieldInteger(*value, QStringLiteral("weightClass"), 1, 1000);
  if (FindCustomParameter(&aParameters, QStringLiteral("panose"), value)) aInstance.Panose = value->AsPanose();
  // A "familyNames" property replaces this name, since ParseInstance reads the properties
  // afterwards.
  if (FindCustomParameter(&aParameters, QStringLiteral("familyName"), value))
    aInstance.NameTypographicFamily.SetDefaultName(value->Value());
}

void TGlyphsParser::ParseInstanceProperties(const TGlyphsItem& aProperties, TVarInstance& aInstance) {
  for (int i = 0; i < aProperties.Children().Count(); ++i)
    ParseInstanceProperty(*aProperties.Children().Items(i), aInstance);
}

void TGlyphsParser::ParseInstanceProperty(const TGlyphsItem& aProperty, TVarInstance& aInstance) {
  const QString key = aProperty.Children().ValueAsText(QStringLiteral("key"));
  if (key == QLatin1String("familyNames")) {
    TSingleNameList& family = aInstance.NameTypographicFamily;
    ReadPropertyValues(aProperty, family);
    // An instance family that only extends the font's family moves the rest
    // into the style name.
    const QString fontFamily = fFontContainer->GlobalMetrics().fFontName.DefaultName();
    if (family.Count() == 1 && family.ContainsDefault() && !fontFamily.isEmpty() &&
        family.DefaultName().startsWith(fontFamily)) {
      // With the font family "Demo", an instance family "Demo Text" and the style "Bold", the rest
      // is "Text", the style becomes "Text Bold" and the instance's own family is cleared. This
      // needs the font's family to be read before the instances; with an empty one nothing is
      // moved. A family with localized names is kept whole.
      const QString rest = Trim(family.DefaultName().mid(fontFamily.size()));
      // Empty when the instance family equals the font's; both names then stay as they are.
      if (!rest.isEmpty()) {
        aInstance.StyleName.SetDefaultName(rest + QLatin1Char(' ') + aInstance.StyleName.DefaultName());
        family.Clear();
      }
    }
  } else if (key == QLatin1String("postscriptFullName")) {
    ReadPropertyValue(aProperty, aInstance.NamePostScript);
  } else if (key == QLatin1String("postscriptFontName")) {
    ReadPropertyValue(aProperty, aInstance.NamePostScriptCIDFindfontName);
  } else if (key == QLatin1String("WWSFamilyName")) {
    ReadPropertyValue(aProperty, aInstance.NameWWSFamily);
  } else if (key == QLatin1String("WWSSubfamilyName")) {
    ReadPropertyValue(aProperty, aInstance.NameWWSSubfamily);
  } else if (key == QLatin1String("versionString")) {
    ReadPropertyValue(aProperty, aInstance.NameVersion);
  }
}

// ---- font properties

void TGlyphsParser::ParseProperties(const TGlyphsItem& aProperties) {
  for (int i = 0; i < aProperties.Children().Count(); ++i) ParseProperty(*aProperties.Children().Items(i));
}

void TGlyphsParser::ParseProperty(const TGlyphsItem& aProperty) {
  TGlobalMetrics& metrics = fFontContainer->GlobalMetrics();
  const TGlyphsItems& entry = aProperty.Children();
  const QString key = entry.ValueAsText(QStringLiteral("key"));
  // The vendor ID is a tag and not a list of names, so it cannot go through the table below.
  if (key == QLatin1String("vendorID")) {
    metrics.fVendID = entry.ValueAsTag(QStringLiteral("value"));
    return;
  }
  const struct {
    const char* Key;
    TSingleNameList* Target;
    // True for keys whose entry may hold a "values" list by language, false for those with a
    // single "value".
    bool Localized;
  } targets[] = {{"familyNames", &metrics.fFontName, true},     {"copyrights", &metrics.fNameCopyright, true},
                 {"designers", &metrics.fNameDesigner, true},   {"designerURL", &metrics.fNameDesignerURL, false},
                 {"manufacturers", &metrics.fNameVendor, true}, {"manufacturerURL", &metrics.fNameVendorURL, false},
                 {"licenses", &metrics.fNameLicense, true},     {"licenseURL", &metrics.fNameLicenseURL, false},
                 {"trademarks", &metrics.fNameTrademark, true}, {"descriptions", &metrics.fNameDescription, true},
                 {"sampleTexts", &metrics.fNameSample, true}};
  // At most one row matches, and a key that is in none is ignored without a warning. Several
  // targets are also filled by ReadCustomParameters, and the reader functions clear the list
  // first, so of the two the one read last stands.
  for (const auto& target : targets) {
    if (key != QLatin1String(target.Key)) continue;
    if (target.Localized)
      ReadPropertyValues(aProperty, *target.Target);
    else
      ReadPropertyValue(aProperty, *target.Target);
    return;
  }
}

void TGlyphsParser::ReadPropertyValue(const TGlyphsItem& aProperty, TSingleNameList& aTarget) {
  const TGlyphsItem* value = aProperty.Children().Find(QStringLiteral("value"));
  // Leaves before the clearing, so a property without a value does not wipe a name set earlier.
  if (!value) return;
  aTarget.Clear();
  aTarget.SetDefaultName(value->Value());
}

void TGlyphsParser::ReadPropertyValues(const TGlyphsItem& aProperty, TSingleNameList& aTarget) {
  const TGlyphsItem* values = aProperty.Children().Find(QStringLiteral("values"));
  if (!values) {
    // A localized property may also come with one plain "value", which then becomes the default
    // name.
    ReadPropertyValue(aProperty, aTarget);
    return;
  }
  // The old names go as a whole, so languages of an earlier source do not mix with the new ones.
  aTarget.Clear();
  for (int i = 0; i < values->Children().Count(); ++i) {
    const TGlyphsItems& element = values->Children().Items(i)->Children();
    const QString language = element.ValueAsText(QStringLiteral("language"));
    const QString text = element.ValueAsText(QStringLiteral("value"));
    // "dflt" is the default name and has no language id. For the rest, a language that gives no id
    // above zero is dropped without a warning, as in FeatureNamesBlock.
    if (language == QLatin1String("dflt")) {
      aTarget.SetDefaultName(text);
    } else if (const int32_t lcid = LcidFromGlyphsLanguage(language); lcid > 0) {
      aTarget.AddName(lcid, text);
    }
  }
}

}  // namespace qm
