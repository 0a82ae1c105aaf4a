/*
 * Builds a font document out of a designspace: the XML is parsed once, then its sections are read
 * in a fixed order into the TFontContainer. Axes come first because locations, conditions and
 * subsets find their axis by name, and location labels come before the instances that may refer to
 * them. A source is a UFO folder, imported into a temporary container and then merged as a master.
 * The lib can set the feature tag under which the rules are built, so it is read before them.
 * Rules become feature variations, with further ones placed in front where rules overlap. The
 * thread class at the end runs the import in the background and passes on progress, aborting and
 * warnings.
 */
#include "formats/ufo/designspaceimporter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <vector>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "document/sourcefontfacts.h"
#include "fontdata/fontdata.conversions.h"
#include "fontdata/fontdata.languages.h"
#include "fontdata/fontdata.streams.h"
#include "fontdata/tagsettings.h"
#include "formats/ufo/ufodatatypes.h"
#include "formats/ufo/ufoimporter.h"
#include "foundation/utils.numbers.h"
#include "foundation/utils.xml.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "layout/featureset.variations.h"
#include "layout/otlf.gsub.simple.h"
#include "layout/otlf.gsub.single.h"
#include "layout/otlf.lookuptypes.h"
#include "outline/componentdepth.h"
#include "outline/glyphlayers.h"
#include "variations/variations.axes.h"
#include "variations/variations.instances.h"
#include "variations/variations.masters.h"
#include "variations/variations.stat.h"
#include "variations/variations.vfdefinitions.h"

namespace qm {

namespace {

double Number(const QString& aText) { return StrToFloatInvariant(Trim(aText)); }

// Takes direct children only, in document order. A null element gives an empty list, so callers
// may pass on an optional element they did not find.
QList<QDomElement> Children(const QDomElement& aNode, const char* aName) {
  QList<QDomElement> result;
  for (QDomElement child = aNode.firstChildElement(QLatin1String(aName)); !child.isNull();
       child = child.nextSiblingElement(QLatin1String(aName)))
    result << child;
  return result;
}

// Base of the plist dictionary readers for the lib. The importer is borrowed, and the subclasses
// write what they read straight into it or into its container.
class TBaseDictDS : public TBaseDict {
 public:
  explicit TBaseDictDS(TDesignSpaceImporter* aImporter) : fDesignSpaceImporter(aImporter) {}

 protected:
  // Empty because the readers below act on a pair as soon as it is read and have nothing left to
  // finish.
  void EndDict() override {}
  TDesignSpaceImporter* fDesignSpaceImporter;
};

class TDictDSFeatureWriters : public TBaseDictDS {
 public:
  using TBaseDictDS::TBaseDictDS;

 protected:
  // The entries are walked and dropped: nothing in them is carried into the document.
  void ReadPair(const QDomElement&, const QDomElement&) override {}
};

// Turns an additional "Italic" location into an "ital" axis and a STAT value for it. A value of 0
// gives an elidable "Roman" in format 3 linked to 1, a value of 1 gives "Italic" in format 1;
// other keys are passed over.
class TDictDSAdditionalLocations : public TBaseDictDS {
 public:
  using TBaseDictDS::TBaseDictDS;

 protected:
  void ReadPair(const QDomElement& aKey, const QDomElement& aValue) override {
    if (aKey.text() != QLatin1String("Italic")) return;
    const double value = ReadNumber(aValue);
    // Compared with a tolerance because the number may be written as a real: 0.99995 still counts
    // as italic, 0.5 as neither.
    const bool roman = std::abs(value) < 1e-4, italic = std::abs(value - 1) < 1e-4;
    // Leaves before the axis is added, so a value that is neither does not leave an axis without a
    // label behind.
    if (!roman && !italic) return;
    TFontContainer* font = fDesignSpaceImporter->FontContainer();
    TVariationAxis* axis = font->VariationAxes().AddVariationAxis(-1);
    axis->AxisTag = TTag("ital");
    // The axis is there for the style attributes and not for interpolation, so it is marked as not
    // used.
    axis->axisUsed = false;
    axis->maxValue = 1;
    axis->Names.SetDefaultName(aKey.text());
    font->VariationAxes().RebuildIds();
    TStatAxisValue* stat = font->StyleAttributes().StatAxisValues.AddStatAxisValue();
    if (roman) {
      stat->format = 3;
      stat->ValueNames.SetDefaultName(QStringLiteral("Roman"));
      stat->SetElidable(true);
      // Format 3 ties a value to its style-linked partner: Roman at 0 points to the italic at 1.
      stat->linkedValue = 1;
    } else {
      stat->format = 1;
      stat->ValueNames.SetDefaultName(QStringLiteral("Italic"));
    }
    stat->AddAxisValue(axis, roman ? 0 : 1);
  }
};

// Dispatches the lib by key. Keys not named here are ignored, which lets a designspace carry the
// data of other tools.
class TDictDSLib : public TBaseDictDS {
 public:
  using TBaseDictDS::TBaseDictDS;

 protected:
  void ReadPair(const QDomElement& aKey, const QDomElement& aValue) override {
    const QString key = aKey.text();
    if (key == QLatin1String("com.github.googlei18n.ufo2ft.featureWriters")) {
      if (aValue.tagName() != QLatin1String("array"))
        RaiseError(QStringLiteral("Expecting an array: %1").arg(aValue.tagName()));
      for (const QDomElement& child : ChildElements(aValue)) TDictDSFeatureWriters(fDesignSpaceImporter).Process(child);
    } else if (key == QLatin1String("org.statmake.additionalLocations")) {
      TDictDSAdditionalLocations(fDesignSpaceImporter).Process(aValue);
    } else if (key == QLatin1String("public.skipExportGlyphs")) {
      TSkipExportGlyphs(fDesignSpaceImporter->FontContainer()).Process(aValue);
    } else if (key == QLatin1String("com.github.fonttools.varLib.featureVarsFeatureTag")) {
      TOpenTypeFeatureTagRec tag;
      // Text that is no feature tag leaves the present tag in place. The tag has to be known
      // before ReadRule runs, because the features are created under it.
      if (TryStrToFeatureTag(ReadString(aValue), tag)) fDesignSpaceImporter->SetRulesFeature(tag);
    }
  }
};

}  // namespace

// The container is borrowed and fGlobalMetrics points into it, so it has to outlive the importer.
TDesignSpaceImporter::TDesignSpaceImporter(TFontContainer* aFontContainer, const QString& aResource)
    : fFontContainer(aFontContainer), fGlobalMetrics(&aFontContainer->GlobalMetrics()), fResource(aResource) {}

// Asks the handler anew at each call; with no handler set the import runs to its end.
bool TDesignSpaceImporter::CheckAbort() {
  bool abort = false;
  if (OnCheckAbortEx) OnCheckAbortEx(this, abort);
  return abort;
}

// Backslashes are turned into slashes so that paths written on Windows resolve elsewhere too. A
// relative name counts from the designspace's own folder: for /work/Demo.designspace,
// "masters\Bold.ufo" becomes /work/masters/Bold.ufo.
QString TDesignSpaceImporter::SourcePath(const QString& aFileName) const {
  QString name = aFileName;
  name.replace(QLatin1Char('\\'), QLatin1Char('/'));
  const QString folder = QFileInfo(fResource).absolutePath();
  return QDir::cleanPath(QDir::isAbsolutePath(name) ? name : folder + QLatin1Char('/') + name);
}

QString TDesignSpaceImporter::SourceIdentity(const QDomElement& aSource) {
  // A layer of a UFO is a source of its own: named by its file alone, it
  // would pass for the UFO's default layer and be left out.
  const QString layer = aSource.hasAttribute(QStringLiteral("layer"))
                            ? QLatin1Char('\n') + aSource.attribute(QStringLiteral("layer"))
                            : QString();
  // The first attribute present decides, even if its value is empty. A source named "Light" with
  // the layer "Wide" gives "Light", a line feed and "Wide", which differs from plain "Light".
  for (const char* name : {"name", "stylename", "filename"})
    if (aSource.hasAttribute(QLatin1String(name))) return aSource.attribute(QLatin1String(name)) + layer;
  return layer;
}

// Raises when the file cannot be read or parsed. When aborted it returns without an exception and
// leaves the container as far as it was filled, so the caller has to check for the abort itself.
void TDesignSpaceImporter::Import() {
  QDomDocument document = NewXMLDocument();
  {
    // The inner scope closes the file before the elements are read.
    QFile file(fResource);
    if (!file.open(QIODevice::ReadOnly))
      RaiseError(QStringLiteral("Failed to import designspace ") + QFileInfo(fResource).fileName());
    QString message;
    int line = 0, column = 0;
    if (!SetXMLContent(document, file.readAll(), &message, &line, &column))
      RaiseError(QStringLiteral("Failed to import designspace %1: line %2, column %3: %4")
                     .arg(QFileInfo(fResource).fileName())
                     .arg(line)
                     .arg(column)
                     .arg(message));
  }
  const QDomElement root = document.documentElement();
  CheckNode(root, QStringLiteral("designspace"));
  fFontContainer->SourceFacts().FromSource = true;
  // Reads one top-level section. A section that is missing counts as done; false means aborted and
  // nothing else, so the callers below simply return on it.
  const auto step = [&](const char* aName, const std::function<void(const QDomElement&)>& aRead) {
    const QDomElement child = root.firstChildElement(QLatin1String(aName));
    if (child.isNull()) return true;
    if (CheckAbort()) return false;
    aRead(child);
    return true;
  };
  if (!step("axes", [this](const QDomElement& e) { ReadAxes(e); })) return;
  // Fills fLocationLabels, which ReadInstance consults, so it has to stay ahead of the instances.
  if (!step("labels", [this](const QDomElement& e) { ReadLocationLabels(e); })) return;
  // The instances are read here and again after the sources, so whatever ReadInstance does must
  // bear being done twice.
  if (!step("instances", [this](const QDomElement& e) { ReadInstances(e); })) return;
  if (!step("sources", [this](const QDomElement& e) { ReadSources(e); })) return;
  if (CheckAbort()) return;
  // A merged source gives the instance at its location the names and classes
  // of its own font info; the document's instances keep their own.
  if (!step("instances", [this](const QDomElement& e) { ReadInstances(e); })) return;
  // Stays ahead of the rules, whose features take the tag the lib may name.
  if (!step("lib", [this](const QDomElement& e) { ReadLib(RequireChild(e, QStringLiteral("dict"))); })) return;
  if (!step("rules", [this](const QDomElement& e) { ReadRules(e); })) return;
  if (!step("variable-fonts", [this](const QDomElement& e) { ReadVariableFonts(e); })) return;
  if (CheckAbort()) return;

  fFontContainer->InitPalette();
  fFontContainer->ProcessFontMasters();
  TVarInstances& instances = fFontContainer->VarInstances();
  // Runs downwards because deleting an instance shifts those behind it. Instances without a style
  // name go, including one the designspace gave an empty stylename.
  for (int i = instances.Count() - 1; i >= 0; --i)
    if (instances.Items(i)->StyleName.DefaultName().isEmpty()) fFontContainer->DeleteInstance(i);
  fFontContainer->CalcCaretOffsets();
  for (TGlyphContainer* glyph : *fFontContainer) glyph->Layers().CalcCombinedStates();
  fFontContainer->UpdateUsageFlags(false);
}

// ---- axes and locations

void TDesignSpaceImporter::ReadAxes(const QDomElement& aAxes) {
  if (aAxes.hasAttribute(QStringLiteral("elidedfallbackname")))
    fFontContainer->StyleAttributes().ElidedFallbackNames.SetDefaultName(aAxes.attribute(QStringLiteral("elidedfallbackname")));
  for (const QDomElement& axis : Children(aAxes, "axis")) ReadAxis(axis);
}

// Bounds and default are user values. The axis is complete, maps included, before its labels are
// read and before a location is converted with it.
void TDesignSpaceImporter::ReadAxis(const QDomElement& aElement) {
  const QString name = RequireAttribute(aElement, QStringLiteral("name"));
  // Locations name their axes: a second axis of one name would leave every
  // dimension naming it on the first, and its masters on one another.
  if (fFontContainer->VariationAxes().IndexByInternalName(name) >= 0)
    RaiseError(QStringLiteral("Axis \"%1\" is defined twice").arg(name));
  TVariationAxis* axis = fFontContainer->AddVariationAxis(-1, false);
  axis->axisUsed = true;
  // The internal name is the key that dimensions, conditions and axis subsets are looked up by. It
  // is kept apart from the display names, which a labelname may change.
  axis->SetInternalName(name);
  {
    const QString tag = RequireAttribute(aElement, QStringLiteral("tag")).left(4);
    TTag value;
    // A tag holds single-byte characters, so those outside ASCII become "?", and the text is cut
    // to four before that: "wéght" ends as "w?gh".
    for (const QChar c : tag) value.Append(c.unicode() < 0x80 ? char(c.unicode()) : '?');
    axis->AxisTag = value;
  }
  // A discrete axis lists its values in place of bounds. They may come in a free order, so they
  // are sorted and the ends taken: "1 0" gives minimum 0 and maximum 1. An empty list leaves the
  // bounds of the new axis untouched.
  if (aElement.hasAttribute(QStringLiteral("values"))) {
    axis->axisDiscrete = true;
    QVector<double> values;
    ReadNumberList(aElement.attribute(QStringLiteral("values")), values);
    std::sort(values.begin(), values.end());
    if (!values.isEmpty()) {
      axis->minValue = values.first();
      axis->maxValue = values.last();
    }
  } else {
    axis->minValue = Number(RequireAttribute(aElement, QStringLiteral("minimum")));
    axis->maxValue = Number(RequireAttribute(aElement, QStringLiteral("maximum")));
  }
  axis->defaultValue = Number(RequireAttribute(aElement, QStringLiteral("default")));
  // The model normalises from the default to either end: one outside them
  // turns every master and instance about.
  if (!(axis->minValue <= axis->defaultValue && axis->defaultValue <= axis->maxValue))
    RaiseError(QStringLiteral("Axis \"%1\": the default %2 lies outside the minimum %3 and the maximum %4")
                   .arg(name)
                   .arg(axis->defaultValue)
                   .arg(axis->minValue)
                   .arg(axis->maxValue));
  axis->axisHidden = aElement.attribute(QStringLiteral("hidden")) == QLatin1String("1");
  // The axis name serves as the display name until a labelname gives a better one; the internal
  // name stays as it was, so locations still find the axis.
  axis->Names.SetDefaultName(axis->InternalName());
  ReadLabelNames(aElement, axis->Names);
  // A map leads from user space (input) to design space (output). With input 400 and output 80, a
  // user value of 400 stands at 80 in the locations.
  for (const QDomElement& map : Children(aElement, "map"))
    axis->AddMap(Number(RequireAttribute(map, QStringLiteral("input"))),
                 Number(RequireAttribute(map, QStringLiteral("output"))));
  fFontContainer->VariationAxes().RebuildIds();
  for (const QDomElement& labels : Children(aElement, "labels")) ReadAxisLabels(labels, axis);
}

// Adds the translated names to those already in the list. A language tag that yields no positive
// language id is skipped, while a missing xml:lang raises.
void TDesignSpaceImporter::ReadLabelNames(const QDomElement& aElement, TSingleNameList& aNames) {
  for (const QDomElement& label : Children(aElement, "labelname")) {
    const int32_t language = LcidFromLanguageTag(RequireAttribute(label, QStringLiteral("xml:lang")));
    if (language > 0) aNames.ForceName(language, label.text());
  }
}

// Returns a design-space value whichever way the dimension is written. With a map from 400 to 80,
// uservalue="400" and xvalue="80" both give 80. If both attributes are present the user value
// wins; if neither is, this raises.
double TDesignSpaceImporter::DimensionValue(const QDomElement& aDimension, const TVariationAxis* aAxis) const {
  if (aDimension.hasAttribute(QStringLiteral("uservalue")))
    return aAxis->UserToDesignSpace(Number(aDimension.attribute(QStringLiteral("uservalue"))));
  return Number(RequireAttribute(aDimension, QStringLiteral("xvalue")));
}

// Starts from the default of each axis and overwrites the dimensions given. With defaults 400 and
// 100 and a single dimension of 700 for the first axis, the result is 700, 100.
void TDesignSpaceImporter::ReadLocation(const QDomElement& aLocation, TVarCoordinates& aCoordinates) {
  TVariationAxes& axes = fFontContainer->VariationAxes();
  axes.DefaultCoordinates(aCoordinates);
  if (aLocation.isNull()) return;
  for (const QDomElement& dimension : Children(aLocation, "dimension")) {
    const int index = axes.IndexByInternalName(RequireAttribute(dimension, QStringLiteral("name")));
    // A dimension for an axis the designspace does not define is ignored.
    if (index < 0) continue;
    const TVariationAxis* axis = axes.Items(index);
    const double value = DimensionValue(dimension, axis);
    // Coordinates are addressed by the axis's location index, which need not be its place in the
    // list, hence the separate validity check.
    if (aCoordinates.ValidIndex(axis->LocationIndex())) aCoordinates.SetItems(axis->LocationIndex(), float(value));
  }
}

// ---- instances

void TDesignSpaceImporter::ReadInstances(const QDomElement& aInstances) {
  for (const QDomElement& instance : Children(aInstances, "instance")) ReadInstance(instance);
}

void TDesignSpaceImporter::ReadInstance(const QDomElement& aElement) {
  // The location is the nested one, or a location label's; axes left out,
  // or a missing location, stand at their defaults.
  QDomElement location = aElement.firstChildElement(QStringLiteral("location"));
  // A nested location element takes precedence; the attribute of the same name, which refers to a
  // label, counts only without one.
  if (location.isNull() && aElement.hasAttribute(QStringLiteral("location"))) {
    const QString label = aElement.attribute(QStringLiteral("location"));
    const auto found = fLocationLabels.constFind(label);
    if (found == fLocationLabels.constEnd())
      RaiseError(QStringLiteral("Instance \"%1\" names the location label \"%2\", which does not exist")
                     .arg(aElement.attribute(QStringLiteral("stylename")), label));
    location = found->firstChildElement(QStringLiteral("location"));
  }
  // An instance without a stylename is left out. The label was looked up before this, so a
  // reference to an unknown label raises here as well.
  if (!aElement.hasAttribute(QStringLiteral("stylename"))) return;
  TVarCoordinates coordinates;
  ReadLocation(location, coordinates);
  // Instances are found by their coordinates. The name and the classes are set again on each call,
  // which is what lets the second pass put back what a merged source has changed.
  TVarInstance* instance = fFontContainer->VarInstances().ForceInstance(coordinates);
  instance->StyleName.SetDefaultName(aElement.attribute(QStringLiteral("stylename")));
  instance->SetInclude(true);
  TVariationAxes& axes = fFontContainer->VariationAxes();
  TVariationAxis* axis = nullptr;
  // Coordinates are design values but a weight class is on the user scale, so the value goes back
  // through the map: 80 becomes 400 where 400 maps to 80. It is rounded because interpolation
  // between map points may give 699.9999, which a bare cast would turn into 699.
  if (axes.FindUsedByTag(TTag("wght"), axis) && coordinates.ValidIndex(axis->LocationIndex()))
    instance->WeightClass = int32_t(std::nearbyint(axis->DesignSpaceToUser(coordinates[axis->LocationIndex()])));
  // The "wdth" axis counts in percent of the normal width, while a width class is a step from 1 to
  // 9, so the value needs a conversion and not just rounding.
  if (axes.FindUsedByTag(TTag("wdth"), axis) && coordinates.ValidIndex(axis->LocationIndex()))
    instance->WidthClass =
        WidthPercentToWidthClass(float(axis->DesignSpaceToUser(coordinates[axis->LocationIndex()])));
}

// ---- sources

void TDesignSpaceImporter::ReadSources(const QDomElement& aSources) {
  // Both counters feed the progress shown by ImportSource, and fSourcesProcessed being 0 also
  // tells it that the first source is at hand.
  fSourceCount = int(Children(aSources, "source").size());
  fSourcesProcessed = 0;
  QString defaultIdentity;
  bool defaultImported = false;
  const QList<QDomElement> sources = Children(aSources, "source");
  // In a container still without masters the source at the default location goes first, wherever
  // it is listed, because the first source settles the kind of curve the later ones are asked to
  // use. If none stands at the default, the list order holds.
  if (fFontContainer->FontMasters().Count() == 0)
    for (const QDomElement& source : sources) {
      TVarCoordinates coordinates;
      ReadLocation(source.firstChildElement(QStringLiteral("location")), coordinates);
      if (!fFontContainer->VariationAxes().IsDefault(coordinates)) continue;
      ImportSource(source, coordinates);
      if (CheckAbort()) return;
      defaultIdentity = SourceIdentity(source);
      defaultImported = true;
      break;
    }
  for (const QDomElement& source : sources) {
    // Leaves out the source imported ahead of the others, recognised by its identity; the rest
    // follow in document order.
    if (defaultImported && SourceIdentity(source) == defaultIdentity) continue;
    TVarCoordinates coordinates;
    ReadLocation(source.firstChildElement(QStringLiteral("location")), coordinates);
    ImportSource(source, coordinates);
    if (CheckAbort()) return;
  }
  // Has to wait until the masters are merged, as it compares the tags of a glyph's layers with one
  // another.
  UnifyLayerTags();
  // Each source kept the nesting bound; their masters together nest anew.
  fFontContainer->BeginUpdate();
  // EndUpdate is called on both ways out, so that a failure does not leave the container in its
  // updating state.
  try {
    if (const QString bound = BoundComponentDepth(*fFontContainer).Message(); !bound.isEmpty()) fWarnings << bound;
  } catch (...) {
    fFontContainer->EndUpdate(false);
    throw;
  }
  fFontContainer->EndUpdate(false);
}

// Imports one UFO into a container of its own and merges that into the document. The document gets
// nothing of the source's glyphs until the whole UFO has been read, so a source that fails or is
// aborted is not merged in part.
void TDesignSpaceImporter::ImportSource(const QDomElement& aSource, const TVarCoordinates& aCoordinates) {
  const QString fileName = RequireAttribute(aSource, QStringLiteral("filename"));
  const QString path = SourcePath(fileName);
  // Every failure of a source names it: a designspace lists many.
  QString identity = aSource.attribute(QStringLiteral("name"));
  // Gives, for example, "Bold (masters/Bold.ufo)", or the file name alone if the source has no
  // name.
  identity = identity.isEmpty() ? fileName : QStringLiteral("%1 (%2)").arg(identity, fileName);
  if (!QFileInfo(path).isDir())
    RaiseError(QStringLiteral("Source %1: %2 is not a UFO folder").arg(identity, path));
  TFontContainer source;
  // The temporary container gets the document's axes before the import, so that source and
  // document agree on the design space when they are merged.
  source.VariationAxes().Assign(fFontContainer->VariationAxes());
  source.SetOnProgress([this](void*, const QString& aText, int32_t aPercentage, bool aForce) {
    if (!fFontContainer->OnProgress()) return;
    // Spreads the progress of one source over the whole list: with one of four sources done and
    // the second at 50 percent, (100 + 50) / 4 gives 37.
    const int32_t total =
        fSourceCount > 0 ? (fSourcesProcessed * 100 + aPercentage) / fSourceCount : aPercentage;
    fFontContainer->OnProgress()(this, aText, total, aForce);
  });
  {
    TUFOImporter importer(&source, path);
    importer.OnCheckAbortEx = [this](TObjectEx*, bool& aAbort) { aAbort = CheckAbort(); };
    // Once the document has a master, later sources are asked for the curve kind of those before
    // them, so that the masters do not end up with differing outlines.
    if (fFontContainer->FontMasters().Count() > 0) importer.SetPreferredBezierCurve(fPreferredBezierCurve);
    if (aSource.hasAttribute(QStringLiteral("layer"))) importer.SetSourceLayer(aSource.attribute(QStringLiteral("layer")));
    try {
      importer.Import(false, true);
    } catch (...) {
      // The importer is local to this block, so its warnings have to be collected before the
      // exception leaves it.
      for (const QString& warning : importer.Warnings()) fWarnings << QFileInfo(path).fileName() + QStringLiteral(": ") + warning;
      const TExceptionText info = DescribeException(std::current_exception());
      // The new exception carries the source's identity in front of the original message.
      RaiseError(QStringLiteral("Source %1: %2").arg(identity, info.Message));
    }
    for (const QString& warning : importer.Warnings()) fWarnings << QFileInfo(path).fileName() + QStringLiteral(": ") + warning;
    // An aborted source is not merged: it may lack glyphs the others have.
    if (CheckAbort()) return;
    fPreferredBezierCurve = importer.PreferredBezierCurve();
    const TAdditionalMetrics stated = importer.StatedAdditionalMetrics();
    // The first source is assigned, since there is nothing yet to combine it with; later ones are
    // combined with what the earlier sources stated.
    fStatedAdditionalMetrics = fSourcesProcessed == 0 ? stated : fStatedAdditionalMetrics * stated;
  }
  // The master is named after the stylename, else after the source's name. This happens in the
  // temporary container, before the merge.
  if (TFontMaster* master = source.FontMasters().DefaultMaster()) {
    QString name = aSource.attribute(QStringLiteral("stylename"));
    if (name.isEmpty()) name = aSource.attribute(QStringLiteral("name"));
    master->SetName(name);
  }
  fFontContainer->ImportMaster(source, aCoordinates);
  // Counted after the merge, so an aborted source does not count as processed.
  ++fSourcesProcessed;
}

// Where the layers of a glyph all carry one tag colour, the colour moves to the glyph: an "A"
// marked red in three masters becomes one red glyph and not three red layers. Glyphs whose layers
// differ keep their layer tags.
void TDesignSpaceImporter::UnifyLayerTags() {
  fFontContainer->BeginUpdate();
  try {
    for (TGlyphContainer* glyph : *fFontContainer) {
      TAlphaColor color = 0;
      if (!glyph->Layers().SameTagColor(color)) continue;
      glyph->Layers().ClearTags();
      glyph->TagObject().SetTagIndex(fFontContainer->Tags().ForceColor(color));
    }
  } catch (...) {
    fFontContainer->EndUpdate(false);
    throw;
  }
  fFontContainer->EndUpdate(false);
}

// ---- rules

void TDesignSpaceImporter::ReadRules(const QDomElement& aRules) {
  // Settled before the first rule is read, because ReadRule and OverlayRules both create their
  // features under this tag.
  if (aRules.attribute(QStringLiteral("processing")) == QLatin1String("last")) fRulesFeature = FeatureTag("rclt");
  TOpenTypeFeatureSet& set = fFontContainer->FeatureSet();
  // The two namers are shared by all the rules, so that names stay unique across them and not just
  // within one rule.
  TFeatureSetLookupList::TNamer lookupNames(set.Lookups());
  TOpenTypeFeatureList::TNamer featureNames(set.Features());
  // Variations already in the set lie below this index. OverlayRules starts from it and so works
  // on the rules read here and leaves the older ones in place.
  const int32_t first = set.Variations().Count();
  for (const QDomElement& rule : Children(aRules, "rule")) ReadRule(rule, lookupNames, featureNames);
  OverlayRules(first, featureNames);
}

// Every rule whose region holds a location applies there; a font applies
// only the first feature variation that matches. Where the regions of rules
// meet, a variation with all their lookups, in rule order, goes before the
// rules' own, those of more rules first, as varLib builds the font.
void TDesignSpaceImporter::OverlayRules(int32_t aFirst, TOpenTypeFeatureList::TNamer& aFeatureNames) {
  TOpenTypeFeatureSet& set = fFontContainer->FeatureSet();
  TOpenTypeFeatureVariationList& variations = set.Variations();
  // The rules in order, each its features and the regions of its condition sets.
  struct TRule {
    // Default is the feature the languages refer to, Alternate the one holding the rule's lookup.
    // Both belong to the feature set and are only pointed to here.
    TOpenTypeFeature *Default, *Alternate;
    std::vector<TRuleRegion> Regions;
  };
  std::vector<TRule> rules;
  // Recovers the rules from the variations ReadRule made. It makes one per condition set, one
  // after another and with the same alternate feature, so a change of FeatureTo marks the next
  // rule.
  for (int32_t i = aFirst; i < variations.Count(); ++i) {
    const TOpenTypeFeatureVariation* variation = variations.Items(i);
    if (variation->Substitutions().Count() != 1) continue;
    const TVarFeatureSubstitution* substitution = variation->Substitutions().Items(0);
    if (rules.empty() || rules.back().Alternate != substitution->FeatureTo)
      rules.push_back({substitution->FeatureFrom, substitution->FeatureTo, {}});
    rules.back().Regions.push_back(RuleRegionOf(variation->Conditions()));
  }
  // Each region where rules meet once, with every rule that holds it: rules
  // of one condition set each, as a designspace gives one rule per glyph,
  // meet in one region and not in one per subset of them.
  struct TOverlap {
    TRuleRegion Region;
    std::vector<size_t> Rules;  // increasing
  };
  // Text that is equal for equal regions. Seventeen significant digits tell two different doubles
  // apart; axis 0 from 600 to 900 gives "0:600:900;".
  const auto key = [](const TRuleRegion& aRegion) {
    QString result;
    for (const auto& [axis, range] : aRegion)
      result += QStringLiteral("%1:%2:%3;").arg(axis->ItemIndex()).arg(range.first, 0, 'g', 17).arg(range.second, 0, 'g', 17);
    return result;
  };
  // Overlaps can double with each rule: if all the regions cross one another differently, 12 rules
  // make 4095 regions and 13 make 8191. The bound keeps time and memory in hand.
  constexpr size_t kMostRegions = 4096;
  std::vector<TOverlap> regions;
  QHash<QString, size_t> byKey;
  // Enters a region, or adds the rules to it if it is already known. The union needs both lists
  // sorted, and it keeps the result sorted and free of duplicates.
  const auto add = [&](TRuleRegion aRegion, const std::vector<size_t>& aRules) {
    const QString k = key(aRegion);
    if (const auto found = byKey.constFind(k); found != byKey.constEnd()) {
      std::vector<size_t>& rulesThere = regions[*found].Rules;
      std::vector<size_t> both;
      std::set_union(rulesThere.begin(), rulesThere.end(), aRules.begin(), aRules.end(), std::back_inserter(both));
      rulesThere = std::move(both);
      return;
    }
    // The index is taken before the push, when the present size is the place the region is about
    // to get.
    byKey.insert(k, regions.size());
    regions.push_back({std::move(aRegion), aRules});
  };
  bool bounded = false;
  for (size_t r = 0; r < rules.size() && !bounded; ++r)
    for (const TRuleRegion& region : rules[r].Regions) {
      // The count is fixed up front because add() appends to the list being walked; the regions
      // found in this pass must not be crossed with the same region again.
      const size_t known = regions.size();
      for (size_t i = 0; i < known; ++i) {
        // Rule r may already be in through another of its condition sets. Rules are taken in
        // increasing order, so looking at the last entry is enough.
        if (regions[i].Rules.back() == r) continue;
        TRuleRegion both;
        if (!IntersectRuleRegions(regions[i].Region, region, both)) continue;
        // Copied, not referenced: add() may grow the vector and move its elements. Appending r
        // keeps the list sorted, as the rules in it so far come before r.
        std::vector<size_t> with = regions[i].Rules;
        with.push_back(r);
        add(std::move(both), with);
      }
      // Entered after the crossings. For two rules that both cover 600 to 900, the crossing has
      // already turned the known region into {0, 1}, and this adds nothing new; the two meet in
      // one region.
      add(region, {r});
      if (regions.size() > kMostRegions) {
        fWarnings << QStringLiteral("The rules overlap in more than %1 regions; where more of them meet, only the first applies")
                         .arg(kMostRegions);
        // Ends both loops. The overlaps found so far are still written below.
        bounded = true;
        break;
      }
    }
  std::vector<TOverlap> overlaps;
  // Regions with a single rule are dropped, since the variations from ReadRule already cover them.
  for (TOverlap& region : regions)
    if (region.Rules.size() >= 2) overlaps.push_back(std::move(region));
  // The first match wins, so the region with more rules must come first. With rules from 600, 700
  // and 800 up to 900, the region from 800 holds three and the one from 700 two. At 850 all three
  // apply, at 750 the first two, and at 650 the first rule's own variation.
  std::stable_sort(overlaps.begin(), overlaps.end(),
                   [](const TOverlap& a, const TOverlap& b) { return a.Rules.size() > b.Rules.size(); });
  int32_t at = aFirst;
  for (const TOverlap& overlap : overlaps) {
    TOpenTypeFeature* alternate = set.AddFeature(fRulesFeature);
    aFeatureNames.ForceUniqueName(alternate);
    // The lookups are shared with the rules' own features, not copied. They are added in rule
    // order because the rule lists are increasing.
    for (const size_t r : overlap.Rules)
      for (TAbstractFeatureSetLookup* lookup : rules[r].Alternate->Lookups().List()) alternate->Lookups().Add(lookup);
    TOpenTypeFeatureVariation* variation = variations.AddVariation();
    // A new variation is appended at the end, so it is taken out and put in front of the rules'
    // own. Starting from 2, three overlaps land on 2, 3 and 4, and the rules' own begin at 5.
    variations.Extract(variations.Count() - 1);
    variations.Insert(at++, variation);
    // The first rule's default feature is replaced: the others' hold no lookup.
    variation->Substitutions().AddSubstitution(rules[overlap.Rules.front()].Default, alternate);
    for (const auto& [axis, range] : overlap.Region)
      variation->Conditions().AddConditionUser(axis, range.first, range.second);
  }
  if (!overlaps.empty()) variations.RebuildIds();
}

// Builds one rule as a single-substitution lookup and two features: an empty one that the
// languages refer to, and an alternate that holds the lookup and that no language refers to. Each
// condition set becomes a variation that swaps the first for the second, so the lookup acts only
// where one of the sets matches.
void TDesignSpaceImporter::ReadRule(const QDomElement& aRule, TFeatureSetLookupList::TNamer& aLookupNames,
                                    TOpenTypeFeatureList::TNamer& aFeatureNames) {
  TOpenTypeFeatureSet& set = fFontContainer->FeatureSet();
  TAbstractFeatureSetLookup* lookup = set.AddLookup(lookuptype::SingleSubstitution);
  aLookupNames.ForceUniqueName(lookup, true);
  // The cast relies on the lookup having been created as a single substitution just above.
  auto* sub = static_cast<TGSUBSingleLookupSub*>(lookup->AddSubTable());
  TOpenTypeFeature* defaultFeature = set.AddFeature(fRulesFeature);
  aFeatureNames.ForceUniqueName(defaultFeature);
  TOpenTypeFeature* alternate = set.AddFeature(fRulesFeature);
  aFeatureNames.ForceUniqueName(alternate);
  alternate->Lookups().Add(lookup);
  // A feature variation replaces a feature a language refers to, so the empty feature has to be
  // listed in the default language and the others of each script. Otherwise the swap would have no
  // effect there.
  if (set.Scripts().Count() > 0) {
    for (TOpenTypeFeatureScript* script : set.Scripts().List()) {
      if (TOpenTypeFeatureLanguage* language = script->DefaultLanguage()) language->Features().Add(defaultFeature);
      for (TOpenTypeFeatureLanguage* language : script->Languages().List()) language->Features().Add(defaultFeature);
    }
  } else {
    // With no script to attach to, a "DFLT" script with its default language is made to carry the
    // feature.
    TOpenTypeFeatureScript* script = set.AddScript(ScriptTag("DFLT"));
    script->ForceLanguage(DefaultLanguageTag)->Features().Add(defaultFeature);
  }
  TGlyphClassList& classes = set.GlyphClasses();
  for (const QDomElement& substitution : Children(aRule, "sub")) {
    TGlyphContainer* from = nullptr;
    TGlyphContainer* to = nullptr;
    // A pair that lacks a name or mentions a glyph the document does not have is skipped, and the
    // other pairs of the rule still count.
    if (!substitution.hasAttribute(QStringLiteral("name")) || !substitution.hasAttribute(QStringLiteral("with")) ||
        !fFontContainer->GlyphByName(substitution.attribute(QStringLiteral("name")), from) ||
        !fFontContainer->GlyphByName(substitution.attribute(QStringLiteral("with")), to))
      continue;
    // Held by a unique_ptr until the item is complete, then handed over to the subtable's list.
    auto item = std::make_unique<TGSUBSimpleItem>(&set);
    item->Input().Add(classes.ForceByGlyph(from));
    item->Output().Add(classes.ForceByGlyph(to));
    sub->Items().Add(item.release());
  }
  // Without a usable pair no variation is made, so OverlayRules does not see the rule.
  if (sub->Items().Count() == 0) return;
  TVariationAxes& axes = fFontContainer->VariationAxes();
  for (const QDomElement& conditionSet : Children(aRule, "conditionset")) {
    TOpenTypeFeatureVariation* variation = set.Variations().AddVariation();
    // Exactly one substitution per variation: OverlayRules passes over variations with another
    // number.
    variation->Substitutions().AddSubstitution(defaultFeature, alternate);
    for (const QDomElement& condition : Children(conditionSet, "condition")) {
      // The axis by its name; the range in design space, as the format stores it.
      const int index = axes.IndexByInternalName(condition.attribute(QStringLiteral("name")));
      if (!condition.hasAttribute(QStringLiteral("name")) || index < 0) continue;
      TVariationAxis* axis = axes.Items(index);
      // Conditions are stored in user values, so a given bound goes back through the map, while a
      // missing one becomes the end of the axis, which is a user value already. Where 700 maps to
      // 140, a minimum of 140 becomes 700; without a maximum, an axis ending at 900 gives 900.
      const double minimum = condition.hasAttribute(QStringLiteral("minimum"))
                                 ? axis->DesignSpaceToUser(Number(condition.attribute(QStringLiteral("minimum"))))
                                 : axis->minValue;
      const double maximum = condition.hasAttribute(QStringLiteral("maximum"))
                                 ? axis->DesignSpaceToUser(Number(condition.attribute(QStringLiteral("maximum"))))
                                 : axis->maxValue;
      variation->Conditions().AddConditionUser(axis, minimum, maximum);
    }
  }
}

// ---- STAT labels

void TDesignSpaceImporter::ReadAxisLabels(const QDomElement& aLabels, TVariationAxis* aAxis) {
  bool ok = false;
  const int ordering = aLabels.attribute(QStringLiteral("ordering")).toInt(&ok);
  // A missing or unreadable ordering leaves the axis's own value in place.
  if (ok) aAxis->axisOrdering = uint16_t(ordering);
  for (const QDomElement& label : Children(aLabels, "label")) {
    TStatAxisValue* value = fFontContainer->StyleAttributes().StatAxisValues.AddStatAxisValue();
    // The format follows from the attributes: 1 for a plain value, 2 once a range end is given, 3
    // with a linked value. The linked value is checked last, so it decides when both are present.
    value->format = 1;
    value->ValueNames.SetDefaultName(RequireAttribute(label, QStringLiteral("name")));
    value->SetElidable(IsTrueText(label.attribute(QStringLiteral("elidable"))));
    value->SetOlderSiblingFont(IsTrueText(label.attribute(QStringLiteral("oldersibling"))));
    value->AddAxisValue(aAxis, Number(RequireAttribute(label, QStringLiteral("uservalue"))));
    // Either end of a range may be left open: it then reaches as far as a
    // STAT value can.
    const bool hasMinimum = label.hasAttribute(QStringLiteral("userminimum"));
    const bool hasMaximum = label.hasAttribute(QStringLiteral("usermaximum"));
    if (hasMinimum || hasMaximum) {
      value->format = 2;
      // Both ends are opened first and then narrowed by what is given. The extremes of a 16.16
      // number are -32768 and just under 32768, so a label with only userminimum="350" reaches
      // from 350 to the upper one.
      value->rangeMinValue = TFixedRec::FromValue(std::numeric_limits<int32_t>::min());
      value->rangeMaxValue = TFixedRec::FromValue(std::numeric_limits<int32_t>::max());
      if (hasMinimum) DoubleToFixedRec(value->rangeMinValue, Number(label.attribute(QStringLiteral("userminimum"))));
      if (hasMaximum) DoubleToFixedRec(value->rangeMaxValue, Number(label.attribute(QStringLiteral("usermaximum"))));
    }
    if (label.hasAttribute(QStringLiteral("linkeduservalue"))) {
      value->format = 3;
      value->linkedValue = Number(label.attribute(QStringLiteral("linkeduservalue")));
    }
    ReadLabelNames(label, value->ValueNames);
  }
}

void TDesignSpaceImporter::ReadLocationLabels(const QDomElement& aLabels) {
  TVariationAxes& axes = fFontContainer->VariationAxes();
  for (const QDomElement& label : Children(aLabels, "label")) {
    TStatAxisValue* value = fFontContainer->StyleAttributes().StatAxisValues.AddStatAxisValue();
    // Format 4 names a combination of values on several axes, where the axis labels above describe
    // one axis.
    value->format = 4;
    value->ValueNames.SetDefaultName(RequireAttribute(label, QStringLiteral("name")));
    value->SetElidable(IsTrueText(label.attribute(QStringLiteral("elidable"))));
    value->SetOlderSiblingFont(IsTrueText(label.attribute(QStringLiteral("oldersibling"))));
    // A label without a location, or one that leaves axes out, stands at
    // those axes' defaults. The values are user values, as every STAT value
    // of the document is (the STAT table's reader and writer take them so).
    const QDomElement location = label.firstChildElement(QStringLiteral("location"));
    // Indexed by the axis's place in the list, unlike the coordinates in ReadLocation, which go by
    // location index.
    std::vector<double> values(size_t(axes.Count()));
    for (int i = 0; i < axes.Count(); ++i) values[size_t(i)] = axes.Items(i)->DesignSpaceToUser(axes.Items(i)->DesignSpaceDef());
    for (const QDomElement& dimension : Children(location, "dimension")) {
      const int index = axes.IndexByInternalName(RequireAttribute(dimension, QStringLiteral("name")));
      // DimensionValue answers in design space, so the value is turned back into a user value:
      // with 400 mapped to 80, xvalue="80" and uservalue="400" both end as 400.
      if (index >= 0) values[size_t(index)] = axes.Items(index)->DesignSpaceToUser(DimensionValue(dimension, axes.Items(index)));
    }
    for (int i = 0; i < axes.Count(); ++i)
      if (axes.Items(i)->axisUsed) value->axisCombinations.ForceAxisValue(axes.Items(i), values[size_t(i)]);
    // Stored before the label names are read. An English labelname replaces the default name, but
    // instances refer to the label by its name attribute.
    fLocationLabels.insert(value->ValueNames.DefaultName(), label);
    ReadLabelNames(label, value->ValueNames);
  }
}

// ---- variable fonts and lib

void TDesignSpaceImporter::ReadVariableFonts(const QDomElement& aFonts) {
  for (const QDomElement& element : Children(aFonts, "variable-font")) {
    // The container owns the definition; the pointer is used here only to fill it in.
    TVFVariableFont* font = fFontContainer->VariableFonts().Add(std::make_unique<TVFVariableFont>());
    font->SetName(RequireAttribute(element, QStringLiteral("name")));
    font->SetFileName(element.attribute(QStringLiteral("filename")));
    const QDomElement subsets = element.firstChildElement(QStringLiteral("axis-subsets"));
    for (const QDomElement& s : Children(subsets, "axis-subset")) {
      TVFSubset* subset = font->AddSubset();
      // The subset names its axis by the axis's name; the document knows the
      // axis by its label (an English <labelname> replaces the name), and so
      // do its copies, its project and the subsets panel.
      const QString name = RequireAttribute(s, QStringLiteral("name"));
      const int axis = fFontContainer->VariationAxes().IndexByInternalName(name);
      const QString label = axis >= 0 ? fFontContainer->VariationAxes().Items(axis)->Names.DefaultName() : QString();
      // A subset whose axis is unknown, or whose axis has a blank label, keeps the name written in
      // the designspace.
      subset->SetName(Trim(label).isEmpty() ? name : label);
      // A user value pins the axis to one position, so range attributes on the same subset are not
      // read.
      if (s.hasAttribute(QStringLiteral("uservalue"))) {
        subset->SetUserValue(Number(s.attribute(QStringLiteral("uservalue"))));
        continue;
      }
      // The bounds and the default are set only if given, so that a missing attribute remains
      // distinct from a stated number.
      if (s.hasAttribute(QStringLiteral("userminimum")))
        subset->SetUserMinimum(Number(s.attribute(QStringLiteral("userminimum"))));
      if (s.hasAttribute(QStringLiteral("usermaximum")))
        subset->SetUserMaximum(Number(s.attribute(QStringLiteral("usermaximum"))));
      if (s.hasAttribute(QStringLiteral("userdefault")))
        subset->SetUserDefault(Number(s.attribute(QStringLiteral("userdefault"))));
    }
  }
}

void TDesignSpaceImporter::ReadLib(const QDomElement& aDict) { TDictDSLib(this).Process(aDict); }

// ---- the thread

TDesignSpaceImporterThread::TDesignSpaceImporterThread(TFontContainer* aFontContainer, const QString& aFileName)
    : TProgressThreadEx(QString::fromLatin1(ClassName())), fFontContainer(aFontContainer) {
  // The callback holds this thread object, and the container keeps it beyond the import; the
  // destructor takes it back.
  fFontContainer->SetOnProgress([this](void*, const QString& aText, int32_t aPercentage, bool aForce) {
    UpdateProgress(aText, aPercentage, aForce);
  });
  fImporter = std::make_unique<TDesignSpaceImporter>(fFontContainer, aFileName);
  fImporter->OnCheckAbortEx = [this](TObjectEx* aSender, bool& aAbort) { DoCheckAbort(aSender, aAbort); };
}

// The order matters: the worker uses the importer and the container, so it has to end before
// either is touched. The container is used last, so it must outlive this object.
TDesignSpaceImporterThread::~TDesignSpaceImporterThread() {
  TerminateAndWait();
  fImporter.reset();
  fFontContainer->SetOnProgress(nullptr);
}

void TDesignSpaceImporterThread::ExecuteWork() {
  try {
    fImporter->Import();
  } catch (...) {
    // Kept on failure too, because the warnings may tell what led up to the error.
    fWarnings = fImporter->Warnings();
    throw;
  }
  fWarnings = fImporter->Warnings();
  // Read after the import, when the importer holds the curve kind of the last source it read.
  fFontWasCFF = fImporter->PreferredBezierCurve() == TBezierCurve::bcCubicCFF;
  fStatedAdditionalMetrics = fImporter->StatedAdditionalMetrics();
}

}  // namespace qm
