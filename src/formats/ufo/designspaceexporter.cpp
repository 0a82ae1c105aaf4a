/*
 * Writes a designspace 5.0 XML document for a variable font and then one UFO folder per master
 * beside it. ExportToFile drives the run: it saves the glyph names, lets PrepareUFOGlyphNames work
 * on the document, builds the XML section by section in fBuilder, puts the names back and last
 * exports the masters. The sections share fDocument, fBuilder and fWarnings. Two results pass
 * between steps, so their order matters: fMasterFiles is filled before the sources are written and
 * is used again for the folders, and ExportRules sets fRulesFeature, which ExportLib reads.
 */
#include "formats/ufo/designspaceexporter.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/fontglobalmetrics.h"
#include "formats/ufo/plistwriter.h"
#include "formats/ufo/ufodatatypes.h"
#include "formats/ufo/ufoexporter.h"
#include "foundation/classes.streams.h"
#include "foundation/debug.logging.h"
#include "foundation/utils.numbers.h"
#include "layout/featureset.glyphclass.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookupsub.h"
#include "layout/featureset.scripts.h"
#include "layout/featureset.variations.h"
#include "layout/otlf.gsub.simple.h"
#include "layout/otlf.gsub.simplebase.h"
#include "layout/otlf.gsub.single.h"
#include "variations/variations.axes.h"
#include "variations/variations.instances.h"
#include "variations/variations.masters.h"
#include "variations/variations.stat.h"
#include "variations/variations.vfdefinitions.h"

namespace qm {

namespace {

// Axis values and coordinates all get their text here. ExportAxes relies on this when it compares
// map inputs as text.
QString Num(double aValue) { return FloatToStrInvariant(aValue); }

// Characters a file name on the common file systems cannot hold.
QString SafeFilePart(const QString& aName) {
  // Each bad character is replaced by one underscore, so the length stays the same and an empty
  // name stays empty. Different names can become equal: "A/B" and "A:B" both give "A_B". A caller
  // that needs distinct files has to sort that out itself, as MasterFileNames does.
  QString result = aName;
  for (QChar& c : result) {
    const char16_t u = c.unicode();
    if (u < 0x20 || u == '"' || u == '*' || u == '/' || u == ':' || u == '<' || u == '>' || u == '?' || u == '\\' ||
        u == '|')
      c = QLatin1Char('_');
  }
  return result;
}

// One rule: a substitution list and every condition set that selects it.
struct TVariationGroup {
  // Both members point into the document's variation list and own nothing, so a group must not
  // outlive that list or a change to it.
  const TVarFeatureSubstitutions* Substitutions;
  std::vector<const TVarConditions*> Conditions;
};

// A variation of the kind the import adds where rules meet: its lookups are
// those of two or more of the others, one after another, and its region is
// where theirs overlap. As rules, those others apply there already.
bool MadeWhereRulesMeet(const TOpenTypeFeatureVariation* aVariation, const TOpenTypeFeatureVariationList& aVariations) {
  // Gives the alternate feature only when the variation replaces exactly one feature. With none or
  // several the result is null, and such a variation is neither taken for a combined one nor used
  // as a part of one.
  const auto alternate = [](const TOpenTypeFeatureVariation* aOf) -> const TOpenTypeFeature* {
    return aOf->Substitutions().Count() == 1 ? aOf->Substitutions().Items(0)->FeatureTo : nullptr;
  };
  const TOpenTypeFeature* to = alternate(aVariation);
  if (!to || to->Lookups().Count() < 2) return false;
  const int32_t count = to->Lookups().Count();
  // Candidate parts hold at least one lookup, so every step of the walk below moves forward and
  // the recursion ends. They hold fewer than the whole, so no single part can cover it alone.
  std::vector<const TOpenTypeFeatureVariation*> parts;
  for (const TOpenTypeFeatureVariation* other : aVariations.List())
    if (other != aVariation && alternate(other) && alternate(other)->Lookups().Count() > 0 &&
        alternate(other)->Lookups().Count() < count)
      parts.push_back(other);
  const TRuleRegion target = RuleRegionOf(aVariation->Conditions());
  // Backtracking search that tries to cut the lookup list into runs, each run being the full list
  // of one part, while narrowing the region to the overlap of the parts used so far. Example: with
  // A = [L1], B = [L2] and the tested variation = [L1, L2], A matches at 0, B at 1, and at 2 the
  // list is used up. The answer is then yes if the overlap of A and B equals the tested region.
  const std::function<bool(int32_t, const TRuleRegion*, int)> walk = [&](int32_t aAt, const TRuleRegion* aRegion,
                                                                          int aUsed) {
    // Matching lookups are not enough. A variation with the same lookups but a region of its own
    // is a real rule and has to be kept.
    if (aAt == count) return aUsed >= 2 && aRegion && SameRuleRegion(*aRegion, target);
    for (const TOpenTypeFeatureVariation* part : parts) {
      const auto& lookups = alternate(part)->Lookups();
      if (aAt + lookups.Count() > count) continue;
      bool same = true;
      // Lookups are compared by identity, not by content: the combined variation must refer to the
      // very same lookup objects, in the same order.
      for (int32_t i = 0; i < lookups.Count() && same; ++i) same = lookups.Items(i) == to->Lookups().Items(aAt + i);
      if (!same) continue;
      TRuleRegion region = RuleRegionOf(part->Conditions());
      // The region is null only on the first step, where there is nothing to intersect yet.
      if (aRegion) {
        TRuleRegion both;
        // Parts that do not overlap cannot make a combined region, so this branch is dropped and
        // the next part is tried.
        if (!IntersectRuleRegions(*aRegion, region, both)) continue;
        region = std::move(both);
      }
      if (walk(aAt + lookups.Count(), &region, aUsed + 1)) return true;
    }
    return false;
  };
  return walk(0, nullptr, 0);
}

// Merges variations with matching substitutions into one group that collects their condition sets,
// so the substitutions are written once per rule. Groups keep the order in which their
// substitutions first appear. Example: variations 1 and 3 with the same substitutions and
// variation 2 with others give two groups, the first with two condition sets.
std::vector<TVariationGroup> BuildGroups(const TOpenTypeFeatureVariationList& aVariations) {
  std::vector<TVariationGroup> groups;
  for (const TOpenTypeFeatureVariation* variation : aVariations.List()) {
    // Leaving these out loses nothing: the rules they were combined from are written on their own,
    // and all of them apply where their regions overlap.
    if (MadeWhereRulesMeet(variation, aVariations)) continue;
    auto found = std::find_if(groups.begin(), groups.end(), [&](const TVariationGroup& g) {
      return g.Substitutions->Matches(variation->Substitutions());
    });
    if (found == groups.end()) {
      groups.push_back({&variation->Substitutions(), {}});
      // The iterator is taken anew because push_back may have moved the vector's storage.
      found = groups.end() - 1;
    }
    found->Conditions.push_back(&variation->Conditions());
  }
  return groups;
}

}  // namespace

TDesignSpaceExporter::TDesignSpaceExporter() = default;

TDesignSpaceExporter::~TDesignSpaceExporter() = default;

// Text from the document goes through here before it enters an attribute or element. It is given
// the shared warning list, so the list must be cleared before the first call and not after.
QString TDesignSpaceExporter::Esc(const QString& aText) { return XmlText(aText, &fWarnings); }

// Takes the default name, else the internal name, else the tag without its padding. A name of
// blanks counts as missing. Locations, conditions and location labels refer to an axis by this
// name, so they must all get it from here; a name built in another way would no longer match the
// axis element.
QString TDesignSpaceExporter::AxisName(const TVariationAxis& aAxis) {
  QString name = aAxis.Names.DefaultName();
  if (Trim(name).isEmpty()) name = aAxis.InternalName();
  if (Trim(name).isEmpty()) name = Trim(TagToString(aAxis.AxisTag));
  return name;
}

// Returns one relative path per master, in master order, so that an index into the result is also
// a master index. ExportSources and ExportMasters both rely on that.
QStringList TDesignSpaceExporter::MasterFileNames(const TFontContainer& aDocument) {
  QStringList result;
  QSet<QString> taken;
  // The cast is needed only to reach FontMasters() from a const document; the masters are just
  // read here.
  TFontMasters& masters = const_cast<TFontContainer&>(aDocument).FontMasters();
  for (int i = 0; i < masters.Count(); ++i) {
    QString base = SafeFilePart(Trim(masters.Items(i)->Name()));
    if (base.isEmpty()) base = QStringLiteral("master");
    QString name = base;
    // Names are compared in lower case because some file systems do not tell "Bold" from "bold".
    // Masters called Bold, bold and BOLD become masters/Bold.ufo, masters/bold_2.ufo and
    // masters/BOLD_3.ufo: the number rises until the name is free.
    for (int n = 2; taken.contains(name.toLower()); ++n) name = base + QStringLiteral("_%1").arg(n);
    taken.insert(name.toLower());
    result << QStringLiteral("masters/") + name + QStringLiteral(".ufo");
  }
  return result;
}

// The glyph names are changed only while the XML is built, and they are restored on success and on
// an exception alike. Every path after BeginUpdate must reach exactly one EndUpdate.
void TDesignSpaceExporter::ExportToFile(TFontContainer& aDocument, const QString& aFileName) {
  fDocument = &aDocument;
  fWarnings.clear();
  fBuilder = std::make_unique<ufo::TStringBuilderEx>(&fWarnings);
  // The names have to be saved before PrepareUFOGlyphNames runs, as this stream is what the
  // restore reads.
  TMemoryStream names;
  aDocument.SaveGlyphNamesToStream(names);
  aDocument.BeginUpdate();
  try {
    PrepareUFOGlyphNames(aDocument, fWarnings);
    // Has to come before ExportDocument, whose sources section looks up the file names.
    fMasterFiles = MasterFileNames(aDocument);
    ExportDocument();
    // A cancelled run leaves the XML incomplete, with open elements, so it is not written to disk.
    if (!Aborting()) fBuilder->SaveToFile(aFileName);
  } catch (...) {
    // Saving left the stream at its end, so it is rewound before the names are read back.
    names.SetPosition(0);
    aDocument.LoadGlyphNamesFromStream(names);
    aDocument.EndUpdate(false);
    throw;
  }
  names.SetPosition(0);
  aDocument.LoadGlyphNamesFromStream(names);
  aDocument.EndUpdate(false);
  ExportMasters(QFileInfo(aFileName).absolutePath());
}

// Runs the sections in the order of the table. ExportRules must stay ahead of ExportLib, which
// needs the feature tag found there. A cancel is noticed between sections; the closing tag is then
// missing, which does no harm because ExportToFile does not save a cancelled document.
void TDesignSpaceExporter::ExportDocument() {
  fBuilder->Append(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
  fBuilder->BeginIndent(QStringLiteral("<designspace format=\"5.0\">"));
  for (void (TDesignSpaceExporter::*section)() :
       {&TDesignSpaceExporter::ExportAxes, &TDesignSpaceExporter::ExportLocationLabels,
        &TDesignSpaceExporter::ExportSources, &TDesignSpaceExporter::ExportInstances,
        &TDesignSpaceExporter::ExportRules, &TDesignSpaceExporter::ExportVariableFonts}) {
    (this->*section)();
    if (Aborting()) return;
  }
  ExportLib();
  fBuilder->EndIndent(QStringLiteral("</designspace>"));
}

// A discrete axis has no range of its own to write, so its values are gathered from the masters:
// design coordinates turned into user values, without repeats, ascending, with spaces between.
// Masters at user values 1, 0 and 1 give "0 1".
QString TDesignSpaceExporter::DiscreteAxisValues(const TVariationAxis& aAxis) const {
  QVector<float> values;
  TFontMasters& masters = fDocument->FontMasters();
  for (int i = 0; i < masters.Count(); ++i) {
    const TVarCoordinates& coordinates = masters.Items(i)->Coordinates();
    // A master without a coordinate for this axis adds no value.
    if (aAxis.LocationIndex() < 0 || aAxis.LocationIndex() >= coordinates.Count()) continue;
    // Narrowing to float lets values that differ only by rounding in double precision count as one
    // in the exact comparison that follows.
    const float value = float(aAxis.DesignSpaceToUser(coordinates[aAxis.LocationIndex()]));
    if (!values.contains(value)) values << value;
  }
  std::sort(values.begin(), values.end());
  QStringList texts;
  for (float v : values) texts << Num(v);
  return texts.join(QLatin1Char(' '));
}

// Writes the axes in use. A discrete axis gets a list of values, any other axis a minimum and
// maximum. These are user values; the maps give the design value for each input.
void TDesignSpaceExporter::ExportAxes() {
  const QString elided = fDocument->StyleAttributes().ElidedFallbackNames.DefaultName();
  fBuilder->BeginIndent(elided.isEmpty() ? QStringLiteral("<axes>")
                                         : QStringLiteral("<axes elidedfallbackname=\"%1\">").arg(Esc(elided)));
  TVariationAxes& axes = fDocument->VariationAxes();
  for (int i = 0; i < axes.Count(); ++i) {
    TVariationAxis& axis = *axes.Items(i);
    // Skipped axes still count in i, so the position handed to ExportAxisLabels is the one in the
    // document's full axis list.
    if (!axis.axisUsed) continue;
    const QString tag = Esc(TagToString(axis.AxisTag));
    // The import reads a hidden axis back from this attribute.
    const QString hidden = axis.axisHidden ? QStringLiteral(" hidden=\"1\"") : QString();
    if (axis.axisDiscrete)
      fBuilder->BeginIndent(QStringLiteral("<axis tag=\"%1\" default=\"%2\" values=\"%3\" name=\"%4\"%5>")
                                .arg(tag, Num(axis.defaultValue), DiscreteAxisValues(axis), Esc(AxisName(axis)), hidden));
    else
      fBuilder->BeginIndent(QStringLiteral("<axis tag=\"%1\" minimum=\"%2\" default=\"%3\" maximum=\"%4\" name=\"%5\"%6>")
                                .arg(tag, Num(axis.minValue), Num(axis.defaultValue), Num(axis.maxValue),
                                     Esc(AxisName(axis)), hidden));
    fBuilder->ExportLabelnames(axis.Names);
    ExportAxisLabels(axis, i);
    if (axis.AxisValueMaps.NonLinear()) {
      // The value list may hold an end twice when the default sits on it;
      // readers refuse a map whose inputs repeat.
      QStringList written;
      for (const TAxisValueMap& map : axis.AxisValueMaps.Values()) {
        // Inputs are compared as written text, so two numbers that print alike also count as a
        // repeat. The first one is kept.
        const QString input = Num(map.fromCoordinate);
        if (written.contains(input)) continue;
        written << input;
        fBuilder->Append(QStringLiteral("<map input=\"%1\" output=\"%2\"/>").arg(input, Num(map.toCoordinate)));
      }
    }
    fBuilder->EndIndent(QStringLiteral("</axis>"));
  }
  fBuilder->EndIndent(QStringLiteral("</axes>"));
}

// Writes the STAT values that name a place on this one axis, formats 1 to 3. Format 4 values
// combine axes and go to ExportLocationLabels.
void TDesignSpaceExporter::ExportAxisLabels(TVariationAxis& aAxis, int aPosition) {
  const TStatAxisValues& values = fDocument->StyleAttributes().StatAxisValues;
  std::vector<std::pair<const TStatAxisValue*, double>> labels;
  for (int i = 0; i < values.Count(); ++i) {
    const TStatAxisValue* value = values.Items(i);
    if (value->format < 1 || value->format > 3 || value->axisCombinations.Count() != 1) continue;
    const TAxisItem* item = value->axisCombinations.Items(0);
    if (item->axis == &aAxis) labels.emplace_back(value, item->value);
  }
  // The element also carries the axis ordering, so it can be left out only when there are no
  // labels and the ordering equals the position. An axis at position 0 with ordering 1 and no
  // labels still gets an empty labels element with ordering="1".
  if (labels.empty() && aPosition == aAxis.axisOrdering) return;
  fBuilder->BeginIndent(aPosition == aAxis.axisOrdering ? QStringLiteral("<labels>")
                                                        : QStringLiteral("<labels ordering=\"%1\">").arg(aAxis.axisOrdering));
  for (const auto& [value, user] : labels) ExportLabel(*value, user);
  fBuilder->EndIndent(QStringLiteral("</labels>"));
}

// Builds the element name and its attributes as one string, which then serves for the opening tag
// or the empty element. A format 2 value of 400 with the range 350 to 450 gives userminimum="350"
// uservalue="400" usermaximum="450"; format 3 adds the linked value instead of a range.
void TDesignSpaceExporter::ExportLabel(const TStatAxisValue& aValue, double aUserValue) {
  QString text = QStringLiteral("label");
  // Adds the text as it is, so a caller has to escape names first.
  const auto attribute = [&](const char* aName, const QString& aText) {
    text += QStringLiteral(" %1=\"%2\"").arg(QLatin1String(aName), aText);
  };
  if (aValue.format == 2) attribute("userminimum", Num(FixedRecToDouble(aValue.rangeMinValue)));
  attribute("uservalue", Num(aUserValue));
  if (aValue.format == 2) attribute("usermaximum", Num(FixedRecToDouble(aValue.rangeMaxValue)));
  if (aValue.format == 3) attribute("linkeduservalue", Num(aValue.linkedValue));
  attribute("name", Esc(aValue.ValueNames.DefaultName()));
  if (aValue.Elidable()) attribute("elidable", QStringLiteral("true"));
  if (aValue.OlderSiblingFont()) attribute("oldersibling", QStringLiteral("true"));
  // Only translated names need child elements, since the default name is already an attribute.
  if (aValue.ValueNames.NonDefaultCount() > 0) {
    fBuilder->BeginIndent(QStringLiteral("<%1>").arg(text));
    fBuilder->ExportLabelnames(aValue.ValueNames);
    fBuilder->EndIndent(QStringLiteral("</label>"));
  } else {
    fBuilder->Append(QStringLiteral("<%1/>").arg(text));
  }
}

// Writes the format 4 STAT values, which name a point on several axes at once. They form a labels
// element of their own at document level, separate from the ones inside each axis.
void TDesignSpaceExporter::ExportLocationLabels() {
  const TStatAxisValues& values = fDocument->StyleAttributes().StatAxisValues;
  std::vector<const TStatAxisValue*> labels;
  for (int i = 0; i < values.Count(); ++i)
    if (values.Items(i)->format == 4) labels.push_back(values.Items(i));
  if (labels.empty()) return;
  fBuilder->BeginIndent(QStringLiteral("<labels>"));
  for (const TStatAxisValue* value : labels) {
    QString text = QStringLiteral("label name=\"%1\"").arg(Esc(value->ValueNames.DefaultName()));
    if (value->Elidable()) text += QStringLiteral(" elidable=\"true\"");
    if (value->OlderSiblingFont()) text += QStringLiteral(" oldersibling=\"true\"");
    fBuilder->BeginIndent(QStringLiteral("<%1>").arg(text));
    fBuilder->BeginIndent(QStringLiteral("<location>"));
    for (int i = 0; i < value->axisCombinations.Count(); ++i) {
      const TAxisItem* item = value->axisCombinations.Items(i);
      if (!item->axis || !item->axis->axisUsed) continue;
      // STAT values are user values, the only ones readers take here.
      fBuilder->Append(QStringLiteral("<dimension name=\"%1\" uservalue=\"%2\"/>")
                           .arg(Esc(AxisName(*item->axis)), Num(item->value)));
    }
    fBuilder->EndIndent(QStringLiteral("</location>"));
    fBuilder->ExportLabelnames(value->ValueNames);
    fBuilder->EndIndent(QStringLiteral("</label>"));
  }
  fBuilder->EndIndent(QStringLiteral("</labels>"));
}

// Writes a point in design coordinates, as xvalue, for a source or an instance. With no axis in
// use there is no location element at all.
void TDesignSpaceExporter::ExportLocation(const TVarCoordinates& aCoordinates) {
  TVariationAxes& axes = fDocument->VariationAxes();
  if (axes.Used() == 0) return;
  fBuilder->BeginIndent(QStringLiteral("<location>"));
  for (int i = 0; i < axes.Count(); ++i) {
    const TVariationAxis& axis = *axes.Items(i);
    if (!axis.axisUsed) continue;
    const int at = axis.LocationIndex();
    // LocationIndex, not the position in the axis list, selects the coordinate. If the coordinates
    // are too short for the axis, its design default is written, so each axis in use has a
    // dimension.
    const double value = at >= 0 && at < aCoordinates.Count() ? aCoordinates[at] : axis.DesignSpaceDef();
    fBuilder->Append(QStringLiteral("<dimension name=\"%1\" xvalue=\"%2\"/>").arg(Esc(AxisName(axis)), Num(value)));
  }
  fBuilder->EndIndent(QStringLiteral("</location>"));
}

void TDesignSpaceExporter::ExportSources() {
  fBuilder->BeginIndent(QStringLiteral("<sources>"));
  const QString family = Esc(fDocument->GlobalMetrics().fFontName.DefaultName());
  TFontMasters& masters = fDocument->FontMasters();
  for (int i = 0; i < masters.Count(); ++i) {
    // The master's name serves as both source name and style name, while the file name comes from
    // the list made earlier, where it may have been altered or numbered.
    const TFontMaster* master = masters.Items(i);
    const QString name = Esc(master->Name());
    fBuilder->BeginIndent(QStringLiteral("<source familyname=\"%1\" filename=\"%2\" name=\"%3\" stylename=\"%3\">")
                              .arg(family, Esc(fMasterFiles.value(i)), name));
    ExportLocation(master->Coordinates());
    fBuilder->EndIndent(QStringLiteral("</source>"));
  }
  fBuilder->EndIndent(QStringLiteral("</sources>"));
}

// Describes the instances marked for inclusion. The file name is only an attribute here: this
// class writes UFO folders for masters, not for instances.
void TDesignSpaceExporter::ExportInstances() {
  fBuilder->BeginIndent(QStringLiteral("<instances>"));
  const TSingleNameList& familyNames = fDocument->GlobalMetrics().fFontName;
  const QString family = Esc(familyNames.DefaultName());
  TVarInstances& instances = fDocument->VarInstances();
  for (int i = 0; i < instances.Count(); ++i) {
    const TVarInstance* instance = instances.Items(i);
    if (!instance->Include()) continue;
    const QString style = instance->StyleName.DefaultName();
    fBuilder->BeginIndent(QStringLiteral("<instance familyname=\"%1\" filename=\"%2\" name=\"%3\" stylename=\"%3\">")
                              .arg(family, Esc(QStringLiteral("instances/") + SafeFilePart(style) + QStringLiteral(".ufo")),
                                   Esc(style)));
    ExportLocation(instance->Coordinates);
    fBuilder->ExportLocalisedNames(QStringLiteral("stylename"), instance->StyleName);
    // The translated family names are those of the whole font and are the same for each instance;
    // the style and style map names belong to the instance.
    fBuilder->ExportLocalisedNames(QStringLiteral("familyname"), familyNames);
    fBuilder->ExportLocalisedNames(QStringLiteral("stylemapstylename"), instance->NameFontSubfamily);
    fBuilder->ExportLocalisedNames(QStringLiteral("stylemapfamilyname"), instance->NameFontFamily);
    fBuilder->EndIndent(QStringLiteral("</instance>"));
  }
  fBuilder->EndIndent(QStringLiteral("</instances>"));
}

void TDesignSpaceExporter::ExportRules() {
  // Set before the early return, because ExportLib reads it even when the font has no variations,
  // and a tag left from an earlier run would give a wrong lib entry.
  fRulesFeature = FeatureTag("rvrn");
  const TOpenTypeFeatureVariationList& variations = fDocument->FeatureSet().Variations();
  if (variations.Count() == 0) return;
  const TVarFeatureSubstitutions& first = variations.Items(0)->Substitutions();
  if (first.Count() > 0 && first.Items(0)->FeatureFrom) fRulesFeature = first.Items(0)->FeatureFrom->Tag();
  // Designspace rules express two features by themselves: rclt through processing="last" and rvrn
  // through the default. For other tags ExportLib adds a key.
  fBuilder->BeginIndent(fRulesFeature == FeatureTag("rclt") ? QStringLiteral("<rules processing=\"last\">")
                                                           : QStringLiteral("<rules>"));
  for (const TVariationGroup& group : BuildGroups(variations)) {
    fBuilder->BeginIndent(QStringLiteral("<rule>"));
    // Conditions inside one set must all hold, while any one of the sets is enough to select the
    // rule. That is why merged variations keep separate sets.
    for (const TVarConditions* conditions : group.Conditions) {
      fBuilder->BeginIndent(QStringLiteral("<conditionset>"));
      for (const TVarCondition* condition : conditions->List()) {
        const TVariationAxis* axis = condition->Axis;
        if (!axis) continue;
        // Conditions are kept in user values and written in design space,
        // where the import reads them.
        const double minimum = axis->UserToDesignSpace(condition->MinValue);
        const double maximum = axis->UserToDesignSpace(condition->MaxValue);
        // A bound that sits on the end of the axis limits nothing and is left out. On an axis from
        // 0 to 1000 in design space, 600 to 1000 writes only minimum="600", 0 to 400 only
        // maximum="400", and the full range still writes minimum="0".
        const bool writeMin = !SameValueLoose(minimum, axis->DesignSpaceMin());
        const bool writeMax = !SameValueLoose(maximum, axis->DesignSpaceMax());
        QString text = QStringLiteral("condition name=\"%1\"").arg(Esc(AxisName(*axis)));
        // A condition names at least one bound.
        if (writeMin || !writeMax) text += QStringLiteral(" minimum=\"%1\"").arg(Num(minimum));
        if (writeMax) text += QStringLiteral(" maximum=\"%1\"").arg(Num(maximum));
        fBuilder->Append(QStringLiteral("<%1/>").arg(text));
      }
      fBuilder->EndIndent(QStringLiteral("</conditionset>"));
    }
    for (const TVarFeatureSubstitution* substitution : group.Substitutions->List())
      if (substitution->FeatureTo)
        for (TAbstractFeatureSetLookup* lookup : substitution->FeatureTo->Lookups().List())
          ExportRuleSubstitutions(lookup);
    fBuilder->EndIndent(QStringLiteral("</rule>"));
  }
  fBuilder->EndIndent(QStringLiteral("</rules>"));
}

// Rules can only swap one glyph for one other, so lookups of other kinds, and items with more than
// one input or output class, are passed over.
void TDesignSpaceExporter::ExportRuleSubstitutions(TAbstractFeatureSetLookup* aLookup) {
  if (!dynamic_cast<TGSUBSingleLookup*>(aLookup)) return;
  for (int32_t s = 0; s < aLookup->SubTables().Count(); ++s) {
    auto* sub = dynamic_cast<TGSUBSingleLookupSub*>(aLookup->SubTables().Items(s));
    if (!sub) continue;
    for (const TGSUBSimpleItem* item : sub->Items().List()) {
      if (item->Input().Count() != 1 || item->Output().Count() != 1) continue;
      const TGlyphClass* input = item->Input().Items(0);
      const TGlyphClass* output = item->Output().Items(0);
      if (!input || !output || output->GlyphCount() == 0) continue;
      for (int32_t i = 0; i < input->GlyphCount(); ++i) {
        // Glyphs are paired by position, and an input beyond the end of the output class takes its
        // first glyph. Input [a, b] with output [x] gives a to x and b to x. The check for an
        // empty output class above makes index 0 valid.
        const TGlyphContainer* to = AsGlyphContainer(output->Glyph(i < output->GlyphCount() ? i : 0));
        fBuilder->Append(QStringLiteral("<sub name=\"%1\" with=\"%2\"/>").arg(Esc(input->Glyph(i)->Name()), Esc(to->Name())));
      }
    }
  }
}

// Writes each variable font with its axis subsets. The file name and the subset list are left out
// when empty.
void TDesignSpaceExporter::ExportVariableFonts() {
  TVFVariableFonts& fonts = fDocument->VariableFonts();
  if (fonts.Count() == 0) return;
  fBuilder->BeginIndent(QStringLiteral("<variable-fonts>"));
  for (int i = 0; i < fonts.Count(); ++i) {
    const TVFVariableFont* font = fonts.Items(i);
    QString text = QStringLiteral("name=\"%1\"").arg(Esc(font->Name()));
    if (!font->FileName().isEmpty()) text += QStringLiteral(" filename=\"%1\"").arg(Esc(font->FileName()));
    fBuilder->BeginIndent(QStringLiteral("<variable-font %1>").arg(text));
    if (font->Count() > 0) {
      fBuilder->BeginIndent(QStringLiteral("<axis-subsets>"));
      for (int k = 0; k < font->Count(); ++k) {
        const TVFSubset* subset = font->Items(k);
        QString line = QStringLiteral("name=\"%1\"").arg(Esc(subset->Name()));
        const TVFSubsetIncludes includes = subset->Includes();
        // A fixed user value pins the axis, so the range attributes are not written beside it. The
        // flags decide what is written, not the numbers, so a value of 0 that is set still
        // appears.
        if (includes.Contains(TVFSubsetInclude::siUserValue)) {
          line += QStringLiteral(" uservalue=\"%1\"").arg(Num(subset->UserValue()));
        } else {
          if (includes.Contains(TVFSubsetInclude::siUserMinimum))
            line += QStringLiteral(" userminimum=\"%1\"").arg(Num(subset->UserMinimum()));
          if (includes.Contains(TVFSubsetInclude::siUserMaximum))
            line += QStringLiteral(" usermaximum=\"%1\"").arg(Num(subset->UserMaximum()));
          if (includes.Contains(TVFSubsetInclude::siUserDefault))
            line += QStringLiteral(" userdefault=\"%1\"").arg(Num(subset->UserDefault()));
        }
        fBuilder->Append(QStringLiteral("<axis-subset %1/>").arg(line));
      }
      fBuilder->EndIndent(QStringLiteral("</axis-subsets>"));
    }
    fBuilder->EndIndent(QStringLiteral("</variable-font>"));
  }
  fBuilder->EndIndent(QStringLiteral("</variable-fonts>"));
}

void TDesignSpaceExporter::ExportLib() {
  // The lines are collected first so that no empty lib element is written when there is nothing to
  // store.
  QStringList entries;
  if (fRulesFeature != FeatureTag("rvrn") && fRulesFeature != FeatureTag("rclt"))
    entries << QStringLiteral("<key>com.github.fonttools.varLib.featureVarsFeatureTag</key>")
            << QStringLiteral("<string>%1</string>").arg(Esc(Trim(FeatureTagToString(fRulesFeature))));
  // An italic axis that is not in use is missing from the axes section, so its position is kept in
  // this key for statmake. The value is reduced to 0 or 1: anything further than 1e-7 from zero
  // counts as italic.
  if (TVariationAxis* italic = fDocument->VariationAxes().FindByTag(TTag("ital")); italic && !italic->axisUsed) {
    const TStatAxisValue* value = fDocument->StyleAttributes().StatAxisValues.GetBestValue(italic, 0);
    if (value && value->axisCombinations.Count() == 1) {
      const bool isItalic = std::fabs(value->axisCombinations.Items(0)->value) > 1e-7;
      entries << QStringLiteral("<key>org.statmake.additionalLocations</key>") << QStringLiteral("<dict>")
              << QStringLiteral("  <key>Italic</key>") << QStringLiteral("  %1").arg(PlistInteger(isItalic ? 1 : 0))
              << QStringLiteral("</dict>");
    }
  }
  QStringList skipped;
  for (TGlyphContainer* glyph : *fDocument) {
    const TGlyphExportOptions options = glyph->ExportOptions();
    // A glyph is listed only if it has neither the general nor the desktop export option; either
    // one keeps it in the export.
    if (!options.Contains(TGlyphExportOption::eoAll) && !options.Contains(TGlyphExportOption::eoDesktop))
      skipped << glyph->Name();
  }
  if (!skipped.isEmpty()) {
    entries << QStringLiteral("<key>public.skipExportGlyphs</key>") << QStringLiteral("<array>");
    for (const QString& name : skipped) entries << QStringLiteral("  <string>%1</string>").arg(Esc(name));
    entries << QStringLiteral("</array>");
  }
  if (entries.isEmpty()) return;
  fBuilder->BeginIndent(QStringLiteral("<lib>"));
  fBuilder->BeginIndent(QStringLiteral("<dict>"));
  for (const QString& line : entries) fBuilder->Append(line);
  fBuilder->EndIndent(QStringLiteral("</dict>"));
  fBuilder->EndIndent(QStringLiteral("</lib>"));
}

// Turns the progress of one master into progress of the whole run. With 4 masters, 50 percent of
// the second (index 1) gives (100 + 50) / 4 = 37. While no master is under way, text and
// percentage pass through unchanged.
void TDesignSpaceExporter::MasterProgress(const QString& aText, int32_t aPercent) {
  QString text = aText;
  int32_t percent = aPercent;
  if (fMasterCount > 0 && fMasterIndex >= 0) {
    text = QStringLiteral("Master: %1 -> %2").arg(fDocument->FontMasters().Items(fMasterIndex)->Name(), aText);
    percent = (100 * fMasterIndex + aPercent) / fMasterCount;
  }
  if (OnProgress) OnProgress(text, percent);
}

// Exports each master with a fresh exporter into the folder its source element names, resolved
// against the folder of the designspace file.
void TDesignSpaceExporter::ExportMasters(const QString& aFolder) {
  TFontMasters& masters = fDocument->FontMasters();
  fMasterCount = masters.Count();
  for (int i = 0; i < fMasterCount; ++i) {
    // Has to be set before the export starts, because MasterProgress uses it to find the master's
    // name and share.
    fMasterIndex = i;
    TUFOExporter exporter;
    exporter.IncludeAll = false;
    exporter.OnProgress = [this](const QString& aText, int32_t aPercent) { MasterProgress(aText, aPercent); };
    exporter.ExportToFolder(*fDocument, masters.Items(i), QDir(aFolder).filePath(fMasterFiles.value(i)));
    // The file name in front tells which master a warning came from. The lines are copied before
    // the cancel check, so an interrupted master still reports its warnings.
    for (const QString& line : exporter.Warnings()) fWarnings << fMasterFiles.value(i) + QStringLiteral(": ") + line;
    if (Aborting()) break;
  }
}

}  // namespace qm
