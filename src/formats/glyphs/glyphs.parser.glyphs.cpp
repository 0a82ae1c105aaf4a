// The glyph records, their layers and a package's glyph files. Glyphs are
// made in one pass before the layers are read, so components, classes and
// kerning may name any glyph of the document.
#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.text.h"
#include "fontdata/otspec.features.h"
#include "fontdata/tagsettings.h"
#include "formats/glyphs/glyphs.parser.h"
#include "geometry/geometry.composites.h"
#include "geometry/geometry.curves.h"
#include "geometry/outlinecontours.h"
#include "layout/featureset.h"
#include "layout/featureset.glyphclasslist.h"
#include "layout/featureset.lookup.h"
#include "layout/featureset.lookuplist.h"
#include "layout/featureset.scripts.h"
#include "layout/featureset.variations.h"
#include "layout/otlf.gsub.simple.h"
#include "layout/otlf.gsub.simplebase.h"
#include "layout/otlf.lookuptypes.h"
#include "variations/variations.axes.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlineelements.h"
#include "outline/otlf.common.anchors.h"
#include "outline/otlf.gpos.anchors.h"
#include "outline/outlinemetrics.h"
#include "outline/pathdecorations.h"
#include "document/colorglyphs.h"
#include "variations/variations.locations.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// Raised when one path holds both kinds of curve node. The limit is per path: PathCurveKind
// settles a kind for each node list on its own, so a cubic path and a quadratic path may stand in
// the same layer.
const QString kMixedCurves = QStringLiteral("Can not mix cubic with quadratic bezier curves");

// Ties go to the even number in the default rounding mode, so 10.5 gives 10 and 11.5 gives 12. The
// clamp has to come before the cast, because converting a double outside the int16_t range is
// undefined; 40000 is stored as 32767.
int16_t RoundCoordinate(double aValue) {
  const double r = std::nearbyint(aValue);
  return int16_t(std::clamp(r, -32768.0, 32767.0));
}

// A number written with a point as decimal separator; raises on anything else.
double NumberOf(const QString& aText, const TGlyphsItem& aPlace) {
  bool ok = false;
  const double value = aText.trimmed().toDouble(&ok);
  if (!ok || !std::isfinite(value))
    throw EConvertError(QStringLiteral("\"%1\" is not a valid floating point value (%2)").arg(aText, aPlace.KeyPath()));
  return value;
}

}  // namespace

// ---- the glyph list of a package

void TGlyphsParser::ReadPackageGlyphs(TGlyphsItem& aGlyphs) {
  // Reads the package's order list and then parses one glyph file for each name in it, in that
  // order. Each file becomes a child of aGlyphs, which gives ReadGlyphList and ReadGlyphLayers the
  // same list of entries a single-file document has.
  const QString folder = Path;
  const QString orderFile = QDir(folder).filePath(QStringLiteral("order.plist"));
  if (!QFileInfo::exists(orderFile))
    throw EParserException(QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(orderFile));
  const QString text = ReadGlyphsTextFile(orderFile).trimmed();
  QStringList names;
  // The list is read as text in parentheses with commas between the names, such as (A, "a.alt",
  // B), which gives A, a.alt and B. Text without both parentheses gives no names: no glyph is read
  // then, and every glyph file found ends in the warning loop below.
  if (text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')'))) {
    const QString inner = text.mid(1, text.size() - 2);
    for (QString part : inner.split(QLatin1Char(','))) {
      part = part.trimmed();
      if (part.size() >= 2 && part.startsWith(QLatin1Char('"')) && part.endsWith(QLatin1Char('"')))
        part = part.mid(1, part.size() - 2);
      if (!part.isEmpty()) names << part;
    }
  }
  const QDir glyphFolder(QDir(folder).filePath(QStringLiteral("glyphs")));
  std::set<QString> named;
  const int first = 20, last = 35;
  for (int i = 0; i < names.size(); ++i) {
    CheckAbort();
    // Progress runs from 20 to 35 over the names. With four names the first gives 20 + 15 * 1 / 4
    // = 23.75, shown as 24, and the last gives 35. An empty list never reaches the division.
    UpdateProgress(int32_t(std::nearbyint(first + double(last - first) * (i + 1) / names.size())));
    // The set keeps the file name made from the glyph name, not the glyph name itself, because the
    // folder listing below is compared by file name.
    const QString fileName = MakeSafeFileName(names[i]) + QStringLiteral(".glyph");
    named.insert(fileName);
    const QString path = glyphFolder.filePath(fileName);
    if (!QFileInfo::exists(path))
      throw EParserException(QStringLiteral("Cannot open file \"%1\". No such file or directory").arg(path));
    ParseFile(*aGlyphs.AddChild(QString(), nullptr), path);
  }
  // Files the order does not name stay unread; the user should know they are there.
  const QStringList files = glyphFolder.entryList({QStringLiteral("*.glyph")}, QDir::Files, QDir::Name);
  for (const QString& file : files)
    if (!named.count(file))
      Warn(nullptr, QStringLiteral("The glyph file \"%1\" is not listed in order.plist and was not read.").arg(file));
}

// ---- pass 1: the glyph records

void TGlyphsParser::ReadGlyphList(const TGlyphsItem& aGlyphs) {
  TFontContainer& font = *fFontContainer;
  const TGlyphsItems& entries = aGlyphs.Children();
  // Entry i of the document is glyph fGlyphBase + i of the font, in this pass and again in
  // ReadGlyphLayers. With two glyphs already in the font, entry 0 is glyph 2. Colour and bracket
  // glyphs are made during the layer pass, so they must go behind these glyphs and nothing may be
  // inserted or removed before them until that pass ends.
  fGlyphBase = font.Count();
  for (int i = 0; i < entries.Count(); ++i) {
    TGlyphContainer* glyph = font.AddGlyph();
    // Every glyph gets its name before any record is read, so the name table below is complete
    // when the layer pass looks up components and decoration glyphs that stand later in the
    // document.
    glyph->SetName(entries[i]->Children().Needed(QStringLiteral("glyphname"))->Value());
  }
  fGlyphsByName.clear();
  fGlyphsByName.reserve(font.Count());
  // The table covers the whole font, including glyphs that were there before. The first glyph of a
  // name wins; the test is needed because QHash's insert would replace the earlier glyph with the
  // later one.
  for (TGlyphContainer* glyph : font)
    if (!fGlyphsByName.contains(glyph->Name())) fGlyphsByName.insert(glyph->Name(), glyph);
  for (int i = 0; i < entries.Count(); ++i) {
    CheckAbort();
    ReadGlyph(*entries[i], font.Items(fGlyphBase + i));
  }
}

// Looks in the table made by ReadGlyphList first and compares the name again, since a glyph may
// have been renamed since then. Colour and bracket glyphs made during the layer pass are not in
// the table and come from the slower search in the font. Returns null when neither knows the name.
TGlyphContainer* TGlyphsParser::GlyphNamed(const QString& aName) {
  // A glyph renamed or added since is found by the document.
  if (TGlyphContainer* glyph = fGlyphsByName.value(aName); glyph && glyph->Name() == aName) return glyph;
  TGlyphContainer* glyph = nullptr;
  return fFontContainer->GlyphByName(aName, glyph) ? glyph : nullptr;
}

// Adds a glyph to the kerning group named by prefix and group, so MMK_L and A give MMK_L_A. Groups
// stay in the order they were first met, and a glyph that is already a member is not entered
// twice.
void TGlyphsParser::AddKerningGroup(const QString& aPrefix, const QString& aGroup, TGlyphContainer* aGlyph) {
  const QString name = aPrefix + QLatin1Char('_') + aGroup;
  for (auto& group : fKernGroups)
    if (group.first == name) {
      if (std::find(group.second.begin(), group.second.end(), aGlyph) == group.second.end())
        group.second.push_back(aGlyph);
      return;
    }
  fKernGroups.push_back({name, {aGlyph}});
}

// A value with children is a colour written out by its parts and is looked up or added among the
// font's tag colours. A plain number is a tag index: 0 to 11 is taken as it is, a negative one
// becomes -1, and 12 or more leaves the tag as it was.
void TGlyphsParser::ReadColorTag(const TGlyphsItem& aItem, TTagObject& aTag) {
  if (aItem.Children().Count() > 0) {
    aTag.SetTagIndex(fFontContainer->Tags().ForceColor(aItem.ValueAsColor()));
    return;
  }
  const int32_t value = aItem.ValueAsInteger();
  if (value < 12) aTag.SetTagIndex(value < 0 ? -1 : value);
}

// Reads what belongs to the glyph as a whole: export flag, note, colour tag, code points, kerning
// groups, metric expressions and smart axes. Layers wait for the second pass, which needs the
// smart axes of every glyph to be known by then.
void TGlyphsParser::ReadGlyph(const TGlyphsItem& aItem, TGlyphContainer* aGlyph) {
  const TGlyphsItems& keys = aItem.Children();
  TFontContainer& font = *fFontContainer;
  TGlyphsItem* item = nullptr;
  const QString name = keys.Needed(QStringLiteral("glyphname"))->Value();
  aGlyph->SetName(name);
  // A record without the key changes nothing; the export options are touched just when the key is
  // there and false.
  if (keys.Find(QStringLiteral("export"), item) && !item->ValueAsBoolean())
    aGlyph->SetExportOptions(TGlyphExportOptions{TGlyphExportOption::eoNone});
  if (fFormatVersion >= 3 && keys.Find(QStringLiteral("note"), item)) aGlyph->SetGlyphNote(item->Value());
  if (keys.Find(QStringLiteral("color"), item)) ReadColorTag(*item, aGlyph->TagObject());
  if (keys.Find(QStringLiteral("unicode"), item)) {
    const int32_t index = aGlyph->GlyphIndex();
    // Takes 64 bits so that a number too large for a code point arrives here unchanged and is
    // reported with its real value, instead of being cut down to one that looks valid.
    const auto add = [&](int64_t aCodepoint) {
      if (aCodepoint < 0 || aCodepoint > 0x10FFFF) {
        Warn(item, QStringLiteral("The code point %1 of glyph \"%2\" lies outside the Unicode range and was left out.")
                       .arg(aCodepoint)
                       .arg(name));
        return;
      }
      font.AddCharacter(aCodepoint, index);
    };
    const TGlyphsItems& list = item->Children();
    if (list.Count() > 0) {
      // Before version 3 code points are hexadecimal, from version 3 on they are decimal: the
      // letter A is 0041 in the one and 65 in the other.
      for (int i = 0; i < list.Count(); ++i) add(fFormatVersion < 3 ? list[i]->ValueAsHex() : list[i]->ValueAsInteger());
    } else if (fFormatVersion >= 3) {
      add(item->ValueAsInteger());
    } else {
      // An older file may write several code points in one text, such as "0041,0391", which adds
      // 65 and 913. A part that is no hexadecimal number is passed over without a message.
      for (const QString& part : item->Value().split(QLatin1Char(','))) {
        bool ok = false;
        const int64_t code = part.trimmed().toLongLong(&ok, 16);
        if (ok) add(code);
      }
    }
  }
  const bool v2 = IsVersion2();
  // A glyph's left side takes part in a kerning pair when the glyph stands on the right of it, so
  // the left group goes under the prefix ending in R and the right group under the one ending in
  // L.
  if (keys.Find(v2 ? QStringLiteral("leftKerningGroup") : QStringLiteral("kernLeft"), item))
    AddKerningGroup(QStringLiteral("MMK_R"), item->Value(), aGlyph);
  if (keys.Find(v2 ? QStringLiteral("rightKerningGroup") : QStringLiteral("kernRight"), item))
    AddKerningGroup(QStringLiteral("MMK_L"), item->Value(), aGlyph);
  // One row per metric, with its key in version 2 and in the later format. A null key means
  // version 2 has no such entry on the glyph, and the loop below passes over it. ParseMasterLayer
  // has a table of its own for the layer, where version 2 does know a width key.
  const struct {
    const char* V2;
    const char* V3;
    TMetricsPropertyFlag Flag;
    TExpressionDestination Target;
  } metricKeys[] = {
      {"leftMetricsKey", "metricLeft", TMetricsPropertyFlag::mpLSB, TExpressionDestination::edLSB},
      {"rightMetricsKey", "metricRight", TMetricsPropertyFlag::mpRSB, TExpressionDestination::edRSB},
      {nullptr, "metricWidth", TMetricsPropertyFlag::mpAW, TExpressionDestination::edAW},
      {nullptr, "metricBottom", TMetricsPropertyFlag::mpBSB, TExpressionDestination::edBSB},
      {nullptr, "metricTop", TMetricsPropertyFlag::mpTSB, TExpressionDestination::edTSB},
      {nullptr, "metricVertWidth", TMetricsPropertyFlag::mpAH, TExpressionDestination::edAH},
  };
  for (const auto& key : metricKeys) {
    const char* text = v2 ? key.V2 : key.V3;
    if (text && keys.Find(QString::fromLatin1(text), item))
      aGlyph->SetExpression(key.Target, item->ValueAsMetric(name, key.Flag));
  }
  // Filling the smart axes is what the later pass relies on to treat this glyph as a smart
  // component. Missing limits become 0 and 100, and a missing default becomes the lower limit;
  // ReadPartSelectionDefaults may still change the default when the primary master's layer is
  // read.
  if (keys.Find(QStringLiteral("partsSettings"), item)) {
    const TGlyphsItems& axes = item->Children();
    for (int i = 0; i < axes.Count(); ++i) {
      const TGlyphsItems& axis = axes[i]->Children();
      auto smart = std::make_unique<TSmartAxis>();
      smart->Name = axis.Needed(QStringLiteral("name"))->Value();
      smart->MinValue = axis.ValueAsIntegerDef(QStringLiteral("bottomValue"), 0);
      smart->MaxValue = axis.ValueAsIntegerDef(QStringLiteral("topValue"), 100);
      smart->DefaultValue = axis.ValueAsIntegerDef(QStringLiteral("defaultValue"), int32_t(smart->MinValue));
      smart->BottomName = axis.ValueAsTextDef(QStringLiteral("bottomName"), QString());
      smart->TopName = axis.ValueAsTextDef(QStringLiteral("topName"), QString());
      aGlyph->EditSmartAxes().Add(std::move(smart));
    }
  }
  if (keys.Find(QStringLiteral("lastChange"), item)) aGlyph->SetLastChange(LongDateTimeToDateTime(item->ValueAsDate()));
}

// ---- the layer pass

TBezierCurve TGlyphsParser::PathCurveKind(const TGlyphsItem& aNodes) {
  bool cubic = false, quadratic = false;
  ScanCurveKinds(aNodes, cubic, quadratic);
  if (cubic && quadratic) Fail(&aNodes, kMixedCurves);
  if (cubic) return TBezierCurve::bcCubicCFF;
  if (quadratic) return TBezierCurve::bcQuadraticTTF;
  return fFallbackCurve;
}

// Sets a flag for each kind of curve node found and never clears one, so the caller starts both at
// false. It accepts both forms of a node, which lets the same scan serve all versions.
void TGlyphsParser::ScanCurveKinds(const TGlyphsItem& aNodes, bool& aCubic, bool& aQuadratic) const {
  const TGlyphsItems& nodes = aNodes.Children();
  for (int i = 0; i < nodes.Count(); ++i) {
    const TGlyphsItem& node = *nodes[i];
    // A node with three or more children is a list of x, y and type, where a type such as "cs"
    // counts by its first letter. Otherwise the node is one text such as "10 20 CURVE SMOOTH",
    // whose third word is compared whole, so that QCURVE is not taken for CURVE.
    if (node.Children().Count() >= 3) {
      const QString type = node.Children()[2]->RawValue();
      if (type.startsWith(QLatin1Char('c'))) aCubic = true;
      if (type.startsWith(QLatin1Char('q'))) aQuadratic = true;
    } else {
      const QStringList parts = node.RawValue().split(QLatin1Char(' '), Qt::SkipEmptyParts);
      if (parts.size() >= 3) {
        if (parts[2] == QLatin1String("CURVE")) aCubic = true;
        if (parts[2] == QLatin1String("QCURVE")) aQuadratic = true;
      }
    }
  }
}

// Finds the kind for paths that do not show one themselves: that of the first path, in document
// order, with a curve node. A document without curves counts as cubic. For example, a glyph of
// straight lines before a quadratic O is read as quadratic too.
void TGlyphsParser::DetectFallbackCurveKind(const TGlyphsItem& aGlyphs) {
  fFallbackCurve = TBezierCurve::bcCubicCFF;
  const TGlyphsItems& glyphs = aGlyphs.Children();
  for (int g = 0; g < glyphs.Count(); ++g) {
    const TGlyphsItems& layers = glyphs[g]->Children().Needed(QStringLiteral("layers"))->Children();
    for (int l = 0; l < layers.Count(); ++l) {
      TGlyphsItem* shapes = layers[l]->Children().Find(QStringLiteral("shapes"));
      if (!shapes) shapes = layers[l]->Children().Find(QStringLiteral("paths"));
      if (!shapes) continue;
      for (int s = 0; s < shapes->Children().Count(); ++s) {
        const TGlyphsItem* nodes = shapes->Children()[s]->Children().Find(QStringLiteral("nodes"));
        if (!nodes) continue;
        bool cubic = false, quadratic = false;
        ScanCurveKinds(*nodes, cubic, quadratic);
        if (cubic && quadratic) Fail(nodes, kMixedCurves);
        if (cubic || quadratic) {
          fFallbackCurve = cubic ? TBezierCurve::bcCubicCFF : TBezierCurve::bcQuadraticTTF;
          // The search ends at the first answer, so paths further on are not checked for mixed
          // curves here; PathCurveKind does that when each is read.
          return;
        }
      }
    }
  }
}

// The second pass: reads the layers of every entry and then runs four steps over the result. Their
// order matters. Smart settings are resolved while all component elements still exist, cycles are
// broken next, and anchors are inherited last, through a component graph that has no cycles left.
void TGlyphsParser::ReadGlyphLayers(const TGlyphsItem& aGlyphs) {
  fBracketNumbers.clear();
  DetectFallbackCurveKind(aGlyphs);
  const TGlyphsItems& entries = aGlyphs.Children();
  TFontContainer& font = *fFontContainer;
  {
    TFeatureSetLookupList::TNamer lookupNames(font.FeatureSet().Lookups());
    TOpenTypeFeatureList::TNamer featureNames(font.FeatureSet().Features());
    fLookupNamer = &lookupNames;
    fFeatureNamer = &featureNames;
    // The parser's two namer pointers refer to locals of this block. This object is declared after
    // the namers and so destroyed before them, which clears the pointers before they could dangle,
    // also when CheckAbort or a parse error leaves the block by an exception.
    struct TLetGo {
      TGlyphsParser* Parser;
      ~TLetGo() {
        Parser->fLookupNamer = nullptr;
        Parser->fFeatureNamer = nullptr;
      }
    } letGo{this};
    for (int i = 0; i < entries.Count(); ++i) {
      CheckAbort();
      ParseLayers(*entries[i]->Children().Needed(QStringLiteral("layers")), font.Items(fGlyphBase + i));
    }
  }
  // This has to come before DropUnsoundComponents: the deferred entries hold addresses of
  // component members, and deleting an element would leave its entry pointing at nothing.
  ResolveDeferredPieces();
  fFontContainer->FeatureSet().SplitOverlappingVariations();
  DropUnsoundComponents();
  InheritComponentAnchors();
}

// Reads all layers of one glyph, then does what needs them complete: moving start points and
// normalizing smart coordinates. The colour index restarts for each glyph, so suffixes begin again
// at .clr0.
void TGlyphsParser::ParseLayers(const TGlyphsItem& aLayers, TGlyphContainer* aGlyph) {
  fColorIndex = 0;
  const TGlyphsItems& layers = aLayers.Children();
  for (int i = 0; i < layers.Count(); ++i) ReadLayer(*layers[i], aGlyph);
  // The colour glyphs read here start their paths like their base glyph.
  std::vector<TGlyphContainer*> glyphs{aGlyph};
  for (const TColorGlyph& colour : aGlyph->ColorGlyphs()) glyphs.push_back(colour.fGlyph);
  // Several layers, say one for each master, can add the same bracket glyph to the list. It must
  // be handled once: each call of FixStartPoint turns the contour further, so points 0 1 2 3
  // become 3 0 1 2 the first time and 2 3 0 1 the second.
  for (TGlyphContainer* bracket : fBracketGlyphs)
    if (std::find(glyphs.begin(), glyphs.end(), bracket) == glyphs.end()) glyphs.push_back(bracket);
  fBracketGlyphs.clear();
  for (TGlyphContainer* glyph : glyphs)
    for (const auto& layer : glyph->Layers()) {
      FixStartPoints(layer->Outline().Elements());
      if (TBaseGlyphLayer* background = layer->BackgroundIfExists())
        FixStartPoints(background->Outline().Elements());
    }
  // Normalizing waits until all layers are read because the primary master's layer can move an
  // axis default through ReadPartSelectionDefaults, and the tuple depends on the axes as they
  // stand at the end.
  if (aGlyph->IsSmartComponent())
    for (const auto& layer : aGlyph->Layers())
      if (auto* smart = dynamic_cast<TGlyphLayerSmart*>(layer.get()))
        if (smart->SmartCoordinates().Count() > 0)
          smart->SmartTuple() = aGlyph->SmartAxes().NormalizeTuple(smart->SmartCoordinates());
}

// Decides what a layer is and hands it to the matching reader. A layer whose id is a master's is
// that master's drawing. Any other needs an associated master, and is then tried as colour,
// bracket, coordinate and smart layer in that order; what remains is kept as a helper layer.
// Layers with no id or no known master are passed over.
void TGlyphsParser::ReadLayer(const TGlyphsItem& aLayer, TGlyphContainer* aGlyph) {
  const TGlyphsItems& keys = aLayer.Children();
  TGlyphsItem* item = nullptr;
  if (!keys.Find(QStringLiteral("layerId"), item)) return;
  TFontMasters& masters = fFontContainer->FontMasters();
  TFontMaster* master = nullptr;
  if (masters.FindByID(item->Value(), master)) {
    ParseMasterLayer(aLayer, aGlyph, master);
    return;
  }
  if (!keys.Find(QStringLiteral("associatedMasterId"), item) || !masters.FindByID(item->Value(), master)) return;
  if (keys.Find(QStringLiteral("attr"), item)) {
    const TGlyphsItems& attr = item->Children();
    TGlyphsItem* value = nullptr;
    if (attr.Find(QStringLiteral("colorPalette"), value)) {
      int32_t entry = 0;
      // A colour layer whose entry is no whole number or is not in the palettes is left out
      // altogether; it does not fall through to become a helper layer.
      if (!value->TryValueAsInteger(entry) || !fFontContainer->Palettes().ValidEntryIndex(entry)) return;
      ReadColorLayer(aLayer, aGlyph, master, entry);
      return;
    }
    if (attr.Find(QStringLiteral("axisRules"), value)) {
      ReadBracketLayer(aLayer, *value, aGlyph, master);
      return;
    }
    // The same key has two meanings. On a smart component the numbers are positions on the glyph's
    // own axes; on any other glyph they are a place in the font's design space.
    if (attr.Find(QStringLiteral("coordinates"), value)) {
      if (aGlyph->IsSmartComponent()) {
        ReadSmartLayer(aLayer, aGlyph, master, value, nullptr);
        return;
      }
      ReadIntermediateLayer(aLayer, *value, aGlyph);
      return;
    }
  }
  TGlyphsItem* selection = PartSelectionOf(aLayer);
  if (selection) {
    ReadSmartLayer(aLayer, aGlyph, master, nullptr, selection);
    return;
  }
  ReadHelperLayer(aLayer, aGlyph, master);
}

// Finds the part selection directly on the layer or, failing that, inside its user data under a
// capitalized key. Returns null when there is neither, which ReadLayer takes as a sign that the
// layer is no smart layer.
TGlyphsItem* TGlyphsParser::PartSelectionOf(const TGlyphsItem& aLayer) const {
  const TGlyphsItems& keys = aLayer.Children();
  TGlyphsItem* item = nullptr;
  if (keys.Find(QStringLiteral("partSelection"), item)) return item;
  if (keys.Find(QStringLiteral("userData"), item) && item->Children().Find(QStringLiteral("PartSelection"), item))
    return item;
  return nullptr;
}

// Adds a layer at one position of the glyph's smart axes. The position comes from aSelection when
// that is given and otherwise from aCoordinates, so one of the two must not be null. A glyph
// without smart axes gets no layer.
void TGlyphsParser::ReadSmartLayer(const TGlyphsItem& aLayer, TGlyphContainer* aGlyph, TFontMaster* aMaster,
                                   const TGlyphsItem* aCoordinates, const TGlyphsItem* aSelection) {
  const TSmartAxes& axes = aGlyph->SmartAxes();
  if (axes.Count() == 0) return;
  auto* layer = static_cast<TGlyphLayerSmart*>(
      aGlyph->Layers().Add(std::make_unique<TGlyphLayerSmart>(&aGlyph->Layers())));
  layer->SetMaster(aMaster);
  TVarCoordinates& coordinates = layer->SmartCoordinates();
  coordinates.Clear();
  for (int i = 0; i < axes.Count(); ++i) {
    const TSmartAxis& axis = *axes.Items(i);
    double value = axis.MinValue;
    if (aSelection) {
      int32_t pole = 0;
      TGlyphsItem* item = nullptr;
      // Pole 2 stands for the upper end of the axis; a missing entry or any other value leaves the
      // lower end. On an axis from 0 to 100, 2 gives 100 and 1 gives 0.
      if (aSelection->Children().Find(axis.Name, item) && item->TryValueAsInteger(pole) && pole == 2)
        value = axis.MaxValue;
    } else if (i < aCoordinates->Children().Count()) {
      // Coordinates are matched to the axes by position, not by name. When the list is shorter
      // than the axes, the remaining ones take their default.
      value = aCoordinates->Children()[i]->ValueAsFloat();
    } else {
      value = axis.DefaultValue;
    }
    coordinates.Add(float(value));
  }
  const TGlyphsItems& keys = aLayer.Children();
  TGlyphsItem* item = nullptr;
  layer->SetName(keys.ValueAsTextDef(QStringLiteral("name"), QString()));
  if (keys.Find(QStringLiteral("width"), item)) layer->Metrics().InitAW(item->ValueAsFloat());
  ReadShapesOf(aLayer, aGlyph, layer->Outline().Elements());
  if (keys.Find(QStringLiteral("anchors"), item)) ReadLayerAnchors(*item, layer->GetAnchors(), aMaster);
  // Hints come after the shapes because they refer to nodes by element and node number, and
  // NodeIdAt looks these up in the outline just read.
  if (keys.Find(QStringLiteral("hints"), item)) ReadHints(*item, *layer);
  layer->Outline().Changed();
}

// Takes the axis defaults from the end of each axis the primary master is drawn at: pole 2 makes
// the maximum the default, pole 1 or a missing entry the minimum. An entry that is no whole
// number, or names another pole, leaves the default as ReadGlyph set it.
void TGlyphsParser::ReadPartSelectionDefaults(const TGlyphsItem& aSelection, TGlyphContainer* aGlyph) {
  if (aGlyph->SmartAxes().Count() == 0) return;
  TSmartAxes& axes = aGlyph->EditSmartAxes();
  for (int i = 0; i < axes.Count(); ++i) {
    TSmartAxis& axis = *axes.Items(i);
    TGlyphsItem* item = nullptr;
    int32_t pole = 1;
    if (aSelection.Children().Find(axis.Name, item) && !item->TryValueAsInteger(pole)) continue;
    if (pole == 2)
      axis.DefaultValue = axis.MaxValue;
    else if (pole == 1)
      axis.DefaultValue = axis.MinValue;
  }
}

// Puts anchors into a layer's own list, as smart, helper and background layers need; those of a
// master layer go to the font's store through ReadMasterAnchors. A null list is accepted and
// nothing is read.
void TGlyphsParser::ReadLayerAnchors(const TGlyphsItem& aAnchors, TVarAnchorSetList* aList, TFontMaster* aMaster) {
  if (!aList) return;
  const TGlyphsItems& anchors = aAnchors.Children();
  for (int i = 0; i < anchors.Count(); ++i) {
    const TGlyphsItems& keys = anchors[i]->Children();
    TAnchorClass* anchorClass = nullptr;
    bool mark = false;
    int32_t component = 0;
    const TGlyphsItem* name = keys.Needed(QStringLiteral("name"));
    ParseAnchorName(name->Value(), name, anchorClass, mark, component);
    TVarAnchorSet* set = aList->ForceAnchorSet(anchorClass, mark);
    TOTGPOSAnchor* anchor = set->AnchorsLayers().ForceMaster(aMaster)->Anchors().ForceAnchor(component);
    if (!anchor) continue;
    TGlyphsItem* item = nullptr;
    if (keys.Find(QStringLiteral("pos"), item)) {
      if (item->Children().Count() < 2) Fail(item, QStringLiteral("A pair of numbers is expected."));
      anchor->XCoord = RoundCoordinate(item->Children()[0]->ValueAsFloat());
      anchor->YCoord = RoundCoordinate(item->Children()[1]->ValueAsFloat());
    } else if (keys.Find(QStringLiteral("position"), item)) {
      const QStringList parts = item->ValueUncurled().split(QLatin1Char(','));
      // An incomplete position text does not end the import here, unlike in ReadMasterAnchors. The
      // anchor was already made by then and keeps the coordinates it had.
      if (parts.size() < 2) continue;
      anchor->XCoord = RoundCoordinate(NumberOf(parts[0], *item));
      anchor->YCoord = RoundCoordinate(NumberOf(parts[1], *item));
    }
  }
}

// Gives each noted component its position on the smart axes of its base. An axis named in the
// piece takes that value and the others take the axis default. With axes Width and Height and a
// piece naming Height 30, the component gets Width's default and 30.
void TGlyphsParser::ResolveDeferredPieces() {
  for (const TDeferredPiece& piece : fDeferredPieces) {
    if (!piece.Glyph || !piece.Glyph->IsSmartComponent()) continue;
    const TSmartAxes& axes = piece.Glyph->SmartAxes();
    TVarCoordinates coordinates;
    for (int i = 0; i < axes.Count(); ++i) {
      const TSmartAxis& axis = *axes.Items(i);
      TGlyphsItem* item = nullptr;
      coordinates.Add(float(piece.Piece && piece.Piece->Children().Find(axis.Name, item) ? item->ValueAsFloat()
                                                                                         : axis.DefaultValue));
    }
    piece.Member->SetSmartCoordinates(coordinates);
  }
  fDeferredPieces.clear();
}

// The settings cannot be worked out on the spot: the base may come later in the document, and
// reading its layers can still change its axis defaults. The list keeps plain addresses, so
// neither the component nor the parsed item may go away before ResolveDeferredPieces has run.
void TGlyphsParser::DeferComponentPiece(TCompositeMember& aMember, TGlyphContainer* aBase, const TGlyphsItem* aPiece) {
  if (aBase->IsSmartComponent() || aPiece) fDeferredPieces.push_back({&aMember, aBase, aPiece});
}

// Reads a layer that replaces the glyph within a range of the axes. The drawing goes to a separate
// glyph, and a single substitution from aGlyph to it is added to the rules of that range. Layers
// of other masters with the same range find that rule and draw into the same glyph.
void TGlyphsParser::ReadBracketLayer(const TGlyphsItem& aLayer, const TGlyphsItem& aRules, TGlyphContainer* aGlyph,
                                     TFontMaster* aMaster) {
  TFontContainer& font = *fFontContainer;
  TOpenTypeFeatureSet& set = font.FeatureSet();
  TGSUBSimpleList& rules = ReadAxisRules(aRules);
  // The other masters' layers of this range went to one glyph already; each
  // range has a glyph of its own, and a glyph of the file keeps its name.
  TGlyphContainer* bracket = nullptr;
  // A rule counts as this glyph's when it has one input and one output, the input class holds the
  // glyph and the output class is exactly one glyph.
  for (int32_t i = 0; i < rules.Count() && !bracket; ++i) {
    const TGSUBSimpleItem* item = rules.Items(i);
    if (item->Input().Count() == 1 && item->Output().Count() == 1 && item->Input().First()->HoldsGlyph(aGlyph) &&
        item->Output().First()->GlyphCount() == 1)
      bracket = AsGlyphContainer(item->Output().First()->Glyph(0));
  }
  if (!bracket) {
    const QString base = aGlyph->Name() + QStringLiteral(".BRACKET");
    // fBracketNumbers remembers the next number to try for each base name, so a glyph with many
    // ranges does not test the used names again. For a glyph named a, the first range gives
    // a.BRACKET and stores 2, the second gives a.BRACKET.2 and stores 3. If the file already has
    // a.BRACKET, the loop moves the first range to a.BRACKET.2 and stores 3.
    const auto tried = fBracketNumbers.constFind(base);
    QString name = tried == fBracketNumbers.cend() ? base : base + QLatin1Char('.') + QString::number(*tried);
    int32_t n = tried == fBracketNumbers.cend() ? 2 : *tried + 1;
    TGlyphContainer* taken = nullptr;
    for (; font.GlyphByName(name, taken); ++n) name = base + QLatin1Char('.') + QString::number(n);
    fBracketNumbers.insert(base, n);
    bracket = font.AddGlyph();
    bracket->SetName(name);
    auto rule = std::make_unique<TGSUBSimpleItem>(&set);
    rule->Input().Add(set.GlyphClasses().ForceByGlyph(aGlyph));
    rule->Output().Add(set.GlyphClasses().ForceByGlyph(bracket));
    rules.Add(rule.release());
  }
  // Noted for ParseLayers, which moves the start points of the glyphs drawn into while aGlyph was
  // read. It is noted for a reused glyph too, and ParseLayers removes the repeats.
  fBracketGlyphs.push_back(bracket);
  ParseMasterLayer(aLayer, bracket, aMaster);
}

// The bracket layers' feature is read before the kerning and the automatic
// features make the language systems: it joins every one of them then, and
// the default one where the font has none, as the format's builds do.
void TGlyphsParser::RegisterBracketFeatures() {
  TOpenTypeFeatureSet& set = fFontContainer->FeatureSet();
  // Collects the features that variations replace, each once and in the order met, leaving out any
  // that are no longer in the feature list.
  std::vector<TOpenTypeFeature*> bases;
  for (int32_t v = 0; v < set.Variations().Count(); ++v)
    for (const auto& substitution : set.Variations().Items(v)->Substitutions())
      if (substitution->FeatureFrom && set.Features().IndexOf(substitution->FeatureFrom) >= 0 &&
          std::find(bases.begin(), bases.end(), substitution->FeatureFrom) == bases.end())
        bases.push_back(substitution->FeatureFrom);
  // Without such a feature the method must leave before the next line, or a font without bracket
  // layers would get a default script it never asked for.
  if (bases.empty()) return;
  if (set.Scripts().Count() == 0) set.Scripts().ForceByEnum(ScriptTag("DFLT"))->ForceLanguage(TOpenTypeLanguageTag{});
  for (TOpenTypeFeature* base : bases) set.AddFeatureToAll(base);
}

// Returns the substitution rules that apply in the given axis ranges, making them if needed. A new
// range gets a variation which swaps a base feature for an alternate one, and the alternate holds
// one lookup with one subtable. The caller adds its rules to the list returned, which belongs to
// that subtable.
TGSUBSimpleList& TGlyphsParser::ReadAxisRules(const TGlyphsItem& aRules) {
  TFontContainer& font = *fFontContainer;
  TOpenTypeFeatureSet& set = font.FeatureSet();
  TVariationAxes& axes = font.VariationAxes();
  TVarConditions conditions(&set);
  const TGlyphsItems& list = aRules.Children();
  // Rules are matched to axes by position, so there may be fewer than the font has axes but not
  // more; a longer list would reach past the last axis.
  if (list.Count() > axes.Count())
    Fail(&aRules, QStringLiteral("The axis rules name %1 axes; the font has %2.").arg(list.Count()).arg(axes.Count()));
  for (int i = 0; i < list.Count(); ++i) {
    TVariationAxis* axis = axes.Items(i);
    const TGlyphsItems& rule = list[i]->Children();
    // A missing limit is filled with the end of the axis. On an axis from 100 to 900, a rule with
    // just a minimum that maps to 600 covers 600 to 900. File values are design coordinates and
    // are converted, as the conditions are kept in user coordinates. An axis with neither limit
    // adds no condition.
    double minimum = axis->minValue, maximum = axis->maxValue;
    TGlyphsItem* item = nullptr;
    bool bounded = false;
    if (rule.Find(QStringLiteral("min"), item)) {
      minimum = axis->DesignSpaceToUser(item->ValueAsFloat());
      bounded = true;
    }
    if (rule.Find(QStringLiteral("max"), item)) {
      maximum = axis->DesignSpaceToUser(item->ValueAsFloat());
      bounded = true;
    }
    if (bounded) conditions.AddConditionUser(axis, minimum, maximum);
  }
  if (TOpenTypeFeatureVariation* variation = set.Variations().FindByConditions(conditions)) {
    // Relies on the shape built further down: the first substitution's alternate feature has a
    // first lookup with a first subtable. A subtable of another kind ends the import, since the
    // rules could not be added to it.
    TOpenTypeFeature* alternate = variation->Substitutions().First()->FeatureTo;
    auto* sub = dynamic_cast<TAbstractGSUBSimpleLookupSub*>(alternate->Lookups().First()->SubTables().First());
    if (!sub) Fail(&aRules, QStringLiteral("The feature variation of these axis rules holds no single substitution."));
    return sub->Items();
  }
  TOpenTypeFeatureVariation* variation = set.Variations().AddVariation();
  variation->Conditions().Assign(conditions);
  const TOpenTypeFeatureTagRec tag = TOpenTypeFeatureTagRec::FromText(TagToString(fFeatureEnum).toLatin1().constData());
  const QString baseName = FeatureTagShortName(tag) + QLatin1Char('1');
  // The base feature is shared by all ranges and found again by its name, the short tag name
  // followed by 1. It is made and entered in the language systems just the first time; each range
  // after that adds an alternate of its own.
  TOpenTypeFeature* base = set.Features().FindByName(baseName);
  if (!base) {
    base = set.AddFeature(tag);
    base->SetName(baseName);
    set.AddFeatureToAll(base);
  }
  TOpenTypeFeature* alternate = set.AddFeature(tag);
  // ReadGlyphLayers provides the namers for the length of its loop. Outside it the pointers are
  // null and the lists find the unique name themselves.
  if (fFeatureNamer)
    fFeatureNamer->ForceUniqueName(alternate);
  else
    set.Features().ForceUniqueName(alternate);
  TAbstractFeatureSetLookup* lookup = set.AddLookup(lookuptype::SingleSubstitution);
  if (fLookupNamer)
    fLookupNamer->ForceUniqueName(lookup, true);
  else
    set.Lookups().ForceUniqueName(lookup, true);
  alternate->Lookups().Add(lookup);
  auto* sub = static_cast<TAbstractGSUBSimpleLookupSub*>(lookup->AddSubTable());
  variation->Substitutions().AddSubstitution(base, alternate);
  return sub->Items();
}

// Each colour layer becomes a glyph of its own, tied to its base glyph with the palette entry. The
// counter is raised for each one, so the first two of a glyph named a are a.clr0 and a.clr1.
void TGlyphsParser::ReadColorLayer(const TGlyphsItem& aLayer, TGlyphContainer* aGlyph, TFontMaster* aMaster,
                                   int32_t aEntry) {
  const QString suffix = QStringLiteral(".clr%1").arg(fColorIndex++);
  TGlyphContainer* colour = fFontContainer->AddGlyph();
  colour->SetName(aGlyph->Name() + suffix);
  aGlyph->EditColorGlyphs().Add(colour, aEntry);
  ParseMasterLayer(aLayer, colour, aMaster);
}

// Places a drawing at any point of the design space by treating that point as a master.
// Coordinates that cannot be read drop the layer.
void TGlyphsParser::ReadIntermediateLayer(const TGlyphsItem& aLayer, const TGlyphsItem& aCoordinates,
                                          TGlyphContainer* aGlyph) {
  TVarCoordinates coordinates;
  if (!aCoordinates.TryValueAsCoordinates(fFontContainer->VariationAxes(), coordinates)) return;
  TFontMasters& masters = fFontContainer->FontMasters();
  TFontMaster* master = nullptr;
  // Looking first lets all glyphs drawn at the same point share one master. A new one starts from
  // the default master's values, where there is one, and is then moved to the coordinates and
  // marked as intermediate.
  if (!masters.FindByCoordinates(coordinates, master)) {
    TFontMaster* origin = masters.DefaultMaster();
    master = origin ? masters.AddMaster(origin->GetTuple()) : masters.AddMaster();
    master->SetCoordinates(coordinates);
    master->SetLayerType(TLayerType::ltIntermediateMaster);
  }
  ParseMasterLayer(aLayer, aGlyph, master);
}

// Keeps a layer that is none of the other kinds, such as a backup, as a hidden helper under its
// master. An empty name becomes "Layer". The outline is read before the hints, for both the layer
// and its background, because the hints refer to its nodes.
void TGlyphsParser::ReadHelperLayer(const TGlyphsItem& aLayer, TGlyphContainer* aGlyph, TFontMaster* aMaster) {
  const TGlyphsItems& keys = aLayer.Children();
  TGlyphsItem* item = nullptr;
  QString name = keys.ValueAsTextDef(QStringLiteral("name"), QString());
  if (name.isEmpty()) name = QStringLiteral("Layer");
  TGlyphLayerDesignHelper* layer = aGlyph->Layers().AddHelper(aMaster, name);
  layer->SetLayerVisible(false);
  if (keys.Find(QStringLiteral("width"), item)) layer->Metrics().InitAW(item->ValueAsFloat());
  ReadShapesOf(aLayer, aGlyph, layer->Outline().Elements());
  if (keys.Find(QStringLiteral("anchors"), item)) ReadLayerAnchors(*item, layer->GetAnchors(), aMaster);
  if (keys.Find(QStringLiteral("hints"), item)) ReadHints(*item, *layer);
  if (keys.Find(QStringLiteral("background"), item)) {
    const TGlyphsItems& background = item->Children();
    TGlyphsItem* part = nullptr;
    // Components of a version-2 helper background are not read.
    if (background.Find(QStringLiteral("shapes"), part))
      ParseShapes(*part, aGlyph, layer->Background()->Outline().Elements());
    else if (background.Find(QStringLiteral("paths"), part))
      ParsePathsV2(*part, layer->Background()->Outline().Elements());
    // Asking for the background through BackgroundIfExists avoids making an empty one for a layer
    // whose file entry held no shapes.
    if (layer->BackgroundIfExists()) layer->Background()->Outline().Changed();
    ReadBackgroundMarks(background, *layer, aMaster);
  }
  layer->Outline().Changed();
}

// Must be called after the background's shapes are read, since its hints name nodes of that
// outline. The background is asked for just when there is something to put in it.
void TGlyphsParser::ReadBackgroundMarks(const TGlyphsItems& aBackground, TGlyphLayerNew& aLayer, TFontMaster* aMaster) {
  TGlyphsItem* part = nullptr;
  if (aBackground.Find(QStringLiteral("anchors"), part))
    ReadLayerAnchors(*part, aLayer.Background()->GetAnchors(), aMaster);
  if (aBackground.Find(QStringLiteral("hints"), part)) ReadHints(*part, *aLayer.Background());
}

// Picks the form the layer's drawing is written in. A layer that is not version 2 but has no
// shapes list still gets its paths and components lists read, if it has them.
void TGlyphsParser::ReadShapesOf(const TGlyphsItem& aLayer, TGlyphContainer* aGlyph, TOutlineElements& aElements) {
  const TGlyphsItems& keys = aLayer.Children();
  TGlyphsItem* item = nullptr;
  if (!IsVersion2() && keys.Find(QStringLiteral("shapes"), item)) {
    ParseShapes(*item, aGlyph, aElements);
    return;
  }
  if (keys.Find(QStringLiteral("paths"), item)) ParsePathsV2(*item, aElements);
  if (keys.Find(QStringLiteral("components"), item)) ParseComponentsV2(*item, aGlyph, aElements);
}

// Fills the layer aGlyph has for aMaster. ReadLayer calls it for ordinary master layers; the
// bracket, colour and intermediate readers pass it a glyph or master they made or found, so aGlyph
// need not be the glyph the layer stands under in the file.
void TGlyphsParser::ParseMasterLayer(const TGlyphsItem& aLayer, TGlyphContainer* aGlyph, TFontMaster* aMaster) {
  const TGlyphsItems& keys = aLayer.Children();
  TGlyphsItem* item = nullptr;
  TGlyphLayerMaster* layer = aGlyph->Layers().ForceMaster(aMaster, false);
  TOutlineElements& elements = layer->Outline().Elements();
  // Just the primary master decides the smart axis defaults. Part selections on the other masters'
  // layers do not touch them.
  if (aGlyph->IsSmartComponent() && aMaster->IsPrimary())
    if (const TGlyphsItem* selection = PartSelectionOf(aLayer)) ReadPartSelectionDefaults(*selection, aGlyph);

  if (keys.Find(QStringLiteral("background"), item)) {
    const TGlyphsItems& background = item->Children();
    TGlyphsItem* part = nullptr;
    if (background.Find(QStringLiteral("shapes"), part)) {
      TBaseGlyphLayer* target = layer->Background();
      ParseShapes(*part, aGlyph, target->Outline().Elements());
      target->Outline().Changed();
    } else if (background.Find(QStringLiteral("paths")) || background.Find(QStringLiteral("components"))) {
      TBaseGlyphLayer* target = layer->Background();
      if (background.Find(QStringLiteral("paths"), part)) ParsePathsV2(*part, target->Outline().Elements());
      if (background.Find(QStringLiteral("components"), part))
        ParseComponentsV2(*part, aGlyph, target->Outline().Elements());
      target->Outline().Changed();
    }
    ReadBackgroundMarks(background, *layer, aMaster);
  }
  if (keys.Find(QStringLiteral("width"), item)) layer->Metrics().InitAW(item->ValueAsFloat());
  TGlyphsItem* vertWidth = nullptr;
  // Vertical metrics need both the origin and the height; one alone is ignored. A single layer
  // that has both marks the whole font as vertical.
  if (keys.Find(QStringLiteral("vertOrigin"), item) && keys.Find(QStringLiteral("vertWidth"), vertWidth)) {
    fFontContainer->SetIncludesVertical(true);
    layer->Metrics().InitVerticalMetricsOrigin(item->ValueAsFloat(), vertWidth->ValueAsFloat());
  }
  if (keys.Find(QStringLiteral("color"), item)) ReadColorTag(*item, layer->TagObject());
  const TExpressionDestination order[] = {TExpressionDestination::edLSB, TExpressionDestination::edRSB,
                                          TExpressionDestination::edTSB, TExpressionDestination::edBSB,
                                          TExpressionDestination::edAW,  TExpressionDestination::edAH};
  // Each metric the glyph has an expression for is first pointed at that expression. A key on the
  // layer itself comes later, in the loop at the end, and points the metric at the layer's own, so
  // it wins over the glyph's. Swapping the two steps would lose the layer's expressions.
  for (TExpressionDestination metric : order)
    if (!aGlyph->Expression(metric).isEmpty()) layer->Metrics().SetTarget(metric, TExpressionTarget::etGlyph);

  if (IsVersion2()) {
    if (keys.Find(QStringLiteral("anchors"), item)) ReadMasterAnchors(*item, aGlyph, aMaster);
    if (keys.Find(QStringLiteral("components"), item)) ParseComponentsV2(*item, aGlyph, elements);
    if (keys.Find(QStringLiteral("paths"), item)) ParsePathsV2(*item, elements);
  } else {
    if (keys.Find(QStringLiteral("anchors"), item)) ReadMasterAnchors(*item, aGlyph, aMaster);
    if (keys.Find(QStringLiteral("shapes"), item)) ParseShapes(*item, aGlyph, elements);
  }
  // Stands after the outline because NodeIdAt needs the nodes in place, and well before
  // ParseLayers moves the start points, while node numbers still count as in the file.
  if (keys.Find(QStringLiteral("hints"), item)) ReadHints(*item, *layer);
  const struct {
    const char* V2;
    const char* V3;
    TMetricsPropertyFlag Flag;
    TExpressionDestination Target;
  } metricKeys[] = {
      {"leftMetricsKey", "metricLeft", TMetricsPropertyFlag::mpLSB, TExpressionDestination::edLSB},
      {"rightMetricsKey", "metricRight", TMetricsPropertyFlag::mpRSB, TExpressionDestination::edRSB},
      {"widthMetricsKey", "metricWidth", TMetricsPropertyFlag::mpAW, TExpressionDestination::edAW},
      {nullptr, "metricBottom", TMetricsPropertyFlag::mpBSB, TExpressionDestination::edBSB},
      {nullptr, "metricTop", TMetricsPropertyFlag::mpTSB, TExpressionDestination::edTSB},
      {nullptr, "metricVertWidth", TMetricsPropertyFlag::mpAH, TExpressionDestination::edAH},
  };
  for (const auto& key : metricKeys) {
    const char* text = IsVersion2() ? key.V2 : key.V3;
    if (text && keys.Find(QString::fromLatin1(text), item)) {
      layer->Metrics().SetExpression(key.Target, item->ValueAsMetric(aGlyph->Name(), key.Flag));
      layer->Metrics().SetTarget(key.Target, TExpressionTarget::etLayer);
    }
  }
  layer->Outline().Changed();
}

// ---- shapes

void TGlyphsParser::ParseShapes(const TGlyphsItem& aShapes, TGlyphContainer* aGlyph, TOutlineElements& aElements) {
  const TGlyphsItems& shapes = aShapes.Children();
  for (int i = 0; i < shapes.Count(); ++i) {
    const TGlyphsItems& keys = shapes[i]->Children();
    if (keys.Find(QStringLiteral("nodes"))) ParsePath(*shapes[i], aElements);
    if (keys.Find(QStringLiteral("ref"))) ParseComponent(*shapes[i], aGlyph, aElements);
  }
}

// Reads a path whose nodes are lists of x, y and type, along with its stroke. An empty node list
// adds nothing to the layer.
void TGlyphsParser::ParsePath(const TGlyphsItem& aShape, TOutlineElements& aElements) {
  const TGlyphsItems& keys = aShape.Children();
  const TGlyphsItem& nodes = *keys.Needed(QStringLiteral("nodes"));
  const TBezierCurve kind = PathCurveKind(nodes);
  TGlyphsItem* item = nullptr;
  TStrokeAttrs stroke = TStrokeAttrs::Default();
  bool mask = false;
  if (keys.Find(QStringLiteral("attr"), item)) {
    const TGlyphsItems& attr = item->Children();
    TGlyphsItem* value = nullptr;
    if (attr.Find(QStringLiteral("strokeWidth"), value)) {
      stroke.Width = value->ValueAsFloat();
      // The width serves for both directions unless a height is given, so strokeHeight has to be
      // read after strokeWidth; the other way round the width would overwrite it.
      stroke.Height = stroke.Width;
    }
    if (attr.Find(QStringLiteral("strokeHeight"), value)) stroke.Height = value->ValueAsFloat();
    double pos = 0;
    if (attr.Find(QStringLiteral("strokePos"), value) && value->TryValueAsFloat(pos))
      stroke.Pos = pos > 0.5 ? 1 : pos < -0.5 ? -1 : 0;
    if (attr.Find(QStringLiteral("lineCapStart"), value)) stroke.CapStart = CapKindFromInt(value->ValueAsInteger());
    if (attr.Find(QStringLiteral("lineCapEnd"), value)) stroke.CapEnd = CapKindFromInt(value->ValueAsInteger());
    if (attr.Find(QStringLiteral("fill"), value)) stroke.Fill = value->ValueAsBoolean();
    if (attr.Find(QStringLiteral("mask"), value)) mask = value->ValueAsBoolean();
  }
  const TGlyphsItems& list = nodes.Children();
  if (list.Count() == 0) return;
  TOutlinePath* path = aElements.AddPath(kind);
  TContour& contour = path->Contour();
  // A path without the key is closed. This must be set before AddNodes, which treats closed and
  // open contours differently.
  contour.SetClosed(!keys.Find(QStringLiteral("closed"), item) || item->ValueAsBoolean());
  std::vector<TNodePoint> points;
  for (int i = 0; i < list.Count(); ++i) {
    const TGlyphsItems& node = list[i]->Children();
    if (node.Count() < 3)
      Fail(list[i], QStringLiteral("A node needs x, y and a type; %1 value(s) found.").arg(node.Count()));
    const QString type = node[2]->Value();
    if (type.isEmpty() || !QStringLiteral("olcqLCQ").contains(type.at(0)))
      Fail(node[2], QStringLiteral("Unknown node type \"%1\".").arg(type));
    // Exactly "o" is an off-curve node; every other accepted type lies on the curve, with or
    // without further letters behind the first.
    points.push_back({node[0]->ValueAsFloat(), node[1]->ValueAsFloat(), type != QLatin1String("o")});
  }
  AddNodes(contour, points, nodes);
  path->SetMask(mask);
  if (stroke.IsStroked()) path->SetStrokeAttrs(stroke);
  path->Changed();
}

// Puts the nodes into the contour. They go in unchanged and are then checked, except for a closed
// cubic contour of at least two nodes with none on the curve: that is a quadratic spline and is
// turned into cubic segments.
void TGlyphsParser::AddNodes(TContour& aContour, const std::vector<TNodePoint>& aNodes, const TGlyphsItem& aItem) {
  const size_t n = aNodes.size();
  const bool spline = n >= 2 && aContour.Closed() && aContour.BezierCurve() == TBezierCurve::bcCubicCFF &&
                      std::none_of(aNodes.begin(), aNodes.end(), [](const TNodePoint& p) { return p.OnCurve; });
  if (!spline) {
    for (const TNodePoint& p : aNodes) aContour.AddNewPointDouble(p.X, p.Y, p.OnCurve);
    CheckNodeRuns(aContour, aItem);
    return;
  }
  // The last node starts a closed path, so the spline runs from it through
  // the others; the points on the curve are the midpoints between nodes, the
  // first between the last two nodes. That point is appended last, as the
  // file's start, which the layer pass moves to the front.
  std::vector<TCoordinatePoint> q(n);
  // Turns the list by one so that q[0] is the file's last node. For the square (0,0), (100,0),
  // (100,100), (0,100), q begins with (0,100) and then (0,0).
  for (size_t i = 0; i < n; ++i) q[i] = TCoordinatePoint{aNodes[(i + n - 1) % n].X, aNodes[(i + n - 1) % n].Y};
  const auto mid = [](const TCoordinatePoint& a, const TCoordinatePoint& b) {
    return TCoordinatePoint{(a.X + b.X) / 2, (a.Y + b.Y) / 2};
  };
  // In the same square this is the midpoint of (100,100) and (0,100), which is (50,100). The first
  // segment bends around (0,100) and ends at (0,50), so its handles lie two thirds of the way to
  // that node, at about (16.7,100) and (0,83.3). The loop ends at (50,100) again, which closes the
  // contour with twelve points from four nodes.
  TCoordinatePoint start = mid(q[n - 1], q[0]);
  for (size_t i = 0; i < n; ++i) {
    const TCoordinatePoint end = mid(q[i], q[(i + 1) % n]);
    const TBezierCubic cubic = QuadraticToCubic(start, q[i], end);
    aContour.AddNewPointDouble(cubic.PointB.X, cubic.PointB.Y, false);
    aContour.AddNewPointDouble(cubic.PointC.X, cubic.PointC.Y, false);
    aContour.AddNewPointDouble(end.X, end.Y, true);
    start = end;
  }
}

// Ends the import for a cubic contour that cannot be split into segments. Quadratic contours pass,
// because any number of their off-curve points may follow one another.
void TGlyphsParser::CheckNodeRuns(const TContour& aContour, const TGlyphsItem& aNodes) {
  // A cubic segment has at most two off-curve points in a row; a contour with
  // none on the curve has no start.
  const int count = aContour.Count();
  int onCurve = 0;
  for (int i = 0; i < count; ++i)
    if (aContour.Items(i)->OnCurve) ++onCurve;
  if (onCurve == 0 && aContour.BezierCurve() == TBezierCurve::bcCubicCFF)
    Fail(&aNodes, QStringLiteral("A cubic path needs at least one node on the curve."));
  if (aContour.BezierCurve() != TBezierCurve::bcCubicCFF || onCurve == 0) return;
  int run = 0, longest = 0;
  // Two rounds are needed for a closed contour, as a run may cross its end. With on, off and off
  // at the end and another off at the start, the second round counts all three and the check
  // fails. An open contour stops after one round, since its ends do not meet.
  for (int i = 0; i < 2 * count; ++i) {
    run = aContour.Items(i % count)->OnCurve ? 0 : run + 1;
    if (i >= count && !aContour.Closed()) break;
    longest = std::max(longest, run);
  }
  if (longest > 2) Fail(&aNodes, QStringLiteral("A cubic segment has more than two off-curve nodes in a row."));
}

// Adds a component placed by position, angle and scale. A base glyph that does not exist costs a
// warning and this one component; the rest of the glyph is read as usual.
void TGlyphsParser::ParseComponent(const TGlyphsItem& aShape, TGlyphContainer* aGlyph, TOutlineElements& aElements) {
  const TGlyphsItems& keys = aShape.Children();
  const QString baseName = keys.Needed(QStringLiteral("ref"))->Value();
  TGlyphContainer* base = GlyphNamed(baseName);
  if (!base) {
    Warn(&aShape, QStringLiteral("The component \"%1\" of glyph \"%2\" names no glyph and was left out.")
                      .arg(baseName, aGlyph->Name()));
    return;
  }
  TOutlineComponent* component = aElements.AddComponent();
  TCompositeMember& member = component->Component();
  member.SetGlyphAndIndex(base);
  TGlyphsItem* item = nullptr;
  TGlyphsItem* value = nullptr;
  if (keys.Find(QStringLiteral("attr"), item) && item->Children().Find(QStringLiteral("mask"), value))
    component->SetMask(value->ValueAsBoolean());
  // Scaled first, then rotated, then moved.
  TCM matrix = MatrixIdentity();
  const auto pair = [&](const TGlyphsItem& aPair, double& aX, double& aY) {
    if (aPair.Children().Count() < 2) Fail(&aPair, QStringLiteral("A pair of numbers is expected."));
    aX = aPair.Children()[0]->ValueAsFloat();
    aY = aPair.Children()[1]->ValueAsFloat();
  };
  double x = 0, y = 0;
  if (keys.Find(QStringLiteral("pos"), item)) {
    pair(*item, x, y);
    MatrixTranslate(matrix, x, y);
  }
  if (keys.Find(QStringLiteral("angle"), item)) MatrixRotate(matrix, item->ValueAsFloat() * M_PI / 180.0);
  if (keys.Find(QStringLiteral("scale"), item)) {
    pair(*item, x, y);
    MatrixScale(matrix, x, y);
  }
  // A skewed component, which angle and scale cannot say, is written whole,
  // as glyphsLib reads it.
  if (keys.Find(QStringLiteral("transform"), item)) matrix = ParseTransform(*item);
  member.SetMatrix(matrix);
  // A negative determinant means the component is mirrored, which reverses the direction of its
  // contours; a scale of -1 by 1 has the determinant -1.
  member.OppositeDirection = MatrixDeterminant(matrix) < 0;
  int32_t alignment = 0;
  // Alignment -1 marks a component placed by hand. Any other value, or none, leaves the placement
  // as it was.
  if (keys.Find(QStringLiteral("alignment"), item) && item->TryValueAsInteger(alignment) && alignment == -1)
    member.SetPlacement(TMemberPlacement::mpManual);
  DeferComponentPiece(member, base, keys.Find(QStringLiteral("piece")));
  component->Changed();
}

// Reads six numbers in the file's order, column by column, into a matrix that keeps the factors
// for x in 0 to 2 and those for y in 3 to 5. The text {1, 0, 0.5, 1, 20, 0} gives x + 0.5 * y + 20
// and y, so the point (0,100) goes to (70,100).
TCM TGlyphsParser::ParseTransform(const TGlyphsItem& aItem) {
  const QStringList parts = aItem.ValueUncurled().split(QLatin1Char(','));
  if (parts.size() < 6) Fail(&aItem, QStringLiteral("A transform needs six numbers: \"%1\".").arg(aItem.RawValue()));
  double m[6];
  for (int k = 0; k < 6; ++k) m[k] = NumberOf(parts[k], aItem);
  TCM matrix = MatrixIdentity();
  matrix[0] = m[0];
  matrix[1] = m[2];
  matrix[2] = m[4];
  matrix[3] = m[1];
  matrix[4] = m[3];
  matrix[5] = m[5];
  return matrix;
}

// Reads version-2 paths, whose nodes are texts such as "10 20 CURVE SMOOTH". Words after the third
// are ignored. Unlike ParsePath, it adds a path even when there are no nodes.
void TGlyphsParser::ParsePathsV2(const TGlyphsItem& aPaths, TOutlineElements& aElements) {
  const TGlyphsItems& paths = aPaths.Children();
  for (int i = 0; i < paths.Count(); ++i) {
    const TGlyphsItems& keys = paths[i]->Children();
    TGlyphsItem* nodes = keys.Find(QStringLiteral("nodes"));
    TOutlinePath* path = aElements.AddPath(nodes ? PathCurveKind(*nodes) : fFallbackCurve);
    TContour& contour = path->Contour();
    TGlyphsItem* item = nullptr;
    contour.SetClosed(!keys.Find(QStringLiteral("closed"), item) || item->ValueAsBoolean());
    if (nodes) {
      const TGlyphsItems& list = nodes->Children();
      std::vector<TNodePoint> points;
      for (int n = 0; n < list.Count(); ++n) {
        const QStringList words = list[n]->Value().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.size() < 3)
          Fail(list[n], QStringLiteral("A node needs x, y and a type: \"%1\".").arg(list[n]->RawValue()));
        static const QStringList kTypes = {QStringLiteral("LINE"), QStringLiteral("CURVE"), QStringLiteral("QCURVE"),
                                           QStringLiteral("OFFCURVE")};
        if (!kTypes.contains(words[2])) Fail(list[n], QStringLiteral("Unknown node type \"%1\".").arg(words[2]));
        points.push_back({NumberOf(words[0], *list[n]), NumberOf(words[1], *list[n]),
                          words[2] != QLatin1String("OFFCURVE")});
      }
      // An empty list must not reach AddNodes: its check would end the import, because a cubic
      // contour without points has no node on the curve either.
      if (!points.empty()) AddNodes(contour, points, *nodes);
    }
    path->Changed();
  }
}

// The version-2 counterpart of ParseComponent: the base stands under another key and the placement
// is one transform. A component without a transform keeps the matrix it was made with.
void TGlyphsParser::ParseComponentsV2(const TGlyphsItem& aComponents, TGlyphContainer* aGlyph,
                                      TOutlineElements& aElements) {
  const TGlyphsItems& components = aComponents.Children();
  for (int i = 0; i < components.Count(); ++i) {
    const TGlyphsItems& keys = components[i]->Children();
    const QString baseName = keys.Needed(QStringLiteral("name"))->Value();
    TGlyphContainer* base = GlyphNamed(baseName);
    if (!base) {
      Warn(components[i], QStringLiteral("The component \"%1\" of glyph \"%2\" names no glyph and was left out.")
                              .arg(baseName, aGlyph->Name()));
      continue;
    }
    TOutlineComponent* component = aElements.AddComponent();
    TCompositeMember& member = component->Component();
    member.SetGlyphAndIndex(base);
    TGlyphsItem* item = nullptr;
    if (keys.Find(QStringLiteral("transform"), item)) {
      // A mirrored component decomposes with its contours turned back, as
      // the same component of a version-3 file does.
      const TCM matrix = ParseTransform(*item);
      member.SetMatrix(matrix);
      member.OppositeDirection = MatrixDeterminant(matrix) < 0;
    }
    int32_t alignment = 0;
    if (keys.Find(QStringLiteral("alignment"), item) && item->TryValueAsInteger(alignment) && alignment == -1)
      member.SetPlacement(TMemberPlacement::mpManual);
    DeferComponentPiece(member, base, keys.Find(QStringLiteral("piece")));
    component->Changed();
  }
}

// ---- anchors

void TGlyphsParser::ParseAnchorName(const QString& aName, const TGlyphsItem* aPlace, TAnchorClass*& aClass,
                                    bool& aMark, int32_t& aComponent) {
  TAnchorClassList& classes = fFontContainer->FeatureSet().AnchorClasses();
  aComponent = 0;
  const bool v2 = IsVersion2();
  if (aName == QLatin1String("entry") || aName == QLatin1String("exit") ||
      (!v2 && (aName == QLatin1String("#entry") || aName == QLatin1String("#exit")))) {
    aClass = &classes.EntryExitClass();
    // The entry and exit anchors share one class, and the mark flag tells them apart: entry counts
    // as the mark.
    aMark = aName.endsWith(QLatin1String("entry"));
    return;
  }
  QString name = aName;
  aMark = name.startsWith(QLatin1Char('_'));
  if (aMark) name.remove(0, 1);
  const qsizetype last = name.lastIndexOf(QLatin1Char('_'));
  // The underscore must have something before it, or no class name would be left. A number of 1 or
  // more is cut off; "top_0" and "top_alt" stay whole and become classes of those names. A number
  // above the limit brings a warning, and the whole name is kept as a class with component 0.
  if (last > 0) {
    bool ok = false;
    const qint64 number = name.mid(last + 1).toLongLong(&ok);
    if (ok && number > kLastAnchorComponent) {
      Warn(aPlace, AnchorComponentPastLast(aName, number));
    } else if (ok && number >= 1) {
      aComponent = int32_t(number - 1);
      name.truncate(last);
    }
  }
  aClass = classes.ForceClass(name);
}

// Puts a master's anchors into the font's store, where the glyph, class, mark flag, component and
// master together name one anchor. The name is the last to write: a second entry with the same
// name and master sets the same anchor again.
void TGlyphsParser::ReadMasterAnchors(const TGlyphsItem& aAnchors, TGlyphContainer* aGlyph, TFontMaster* aMaster) {
  const TGlyphsItems& anchors = aAnchors.Children();
  TGlyphAnchors& store = fFontContainer->FeatureSet().Anchors();
  for (int i = 0; i < anchors.Count(); ++i) {
    const TGlyphsItems& keys = anchors[i]->Children();
    TAnchorClass* anchorClass = nullptr;
    bool mark = false;
    int32_t component = 0;
    const TGlyphsItem* name = keys.Needed(QStringLiteral("name"));
    ParseAnchorName(name->Value(), name, anchorClass, mark, component);
    TOTGPOSAnchor* anchor = store.ForceAnchor(aGlyph, anchorClass, mark, component, aMaster);
    if (!anchor) continue;
    TGlyphsItem* item = nullptr;
    if (keys.Find(QStringLiteral("pos"), item)) {
      if (item->Children().Count() < 2) Fail(item, QStringLiteral("A pair of numbers is expected."));
      anchor->XCoord = RoundCoordinate(item->Children()[0]->ValueAsFloat());
      anchor->YCoord = RoundCoordinate(item->Children()[1]->ValueAsFloat());
    } else if (IsVersion2()) {
      const TGlyphsItem* position = keys.Needed(QStringLiteral("position"));
      const QStringList parts = position->ValueUncurled().split(QLatin1Char(','));
      if (parts.size() < 2) Fail(position, QStringLiteral("A position needs x and y: \"%1\".").arg(position->RawValue()));
      anchor->XCoord = RoundCoordinate(NumberOf(parts[0], *position));
      anchor->YCoord = RoundCoordinate(NumberOf(parts[1], *position));
    }
  }
}

// ---- hints as path decorations

int64_t TGlyphsParser::NodeIdAt(const TGlyphLayerNew& aLayer, int32_t aElement, int32_t aNode) {
  const TOutlineElements& elements = aLayer.Outline().Elements();
  if (aElement < 0 || aElement >= elements.Count()) return 0;
  const TOutlinePath* path = elements.Items(aElement)->AsPath();
  if (!path || aNode < 0 || aNode >= path->Contour().Count()) return 0;
  return path->Contour().Items(aNode)->GetNodeId();
}

// Reads corner, cap, segment and brush entries as path decorations. Nodes are stored by id and not
// by number, because FixStartPoint changes the numbering of closed contours after this.
void TGlyphsParser::ReadHints(const TGlyphsItem& aHints, TGlyphLayerNew& aLayer) {
  // A pair as a list of numbers, or as the text {a, b}; aDefault when the
  // text has fewer than two parts.
  const auto pair = [](const TGlyphsItem& aItem, double aDefault, double& aA, double& aB) {
    const TGlyphsItems& list = aItem.Children();
    if (list.Count() >= 2) {
      aA = list[0]->ValueAsFloat();
      aB = list[1]->ValueAsFloat();
      return;
    }
    QString text = aItem.Value();
    while (!text.isEmpty() && (text.front() == '{' || text.front() == '}' || text.front() == ' ')) text.remove(0, 1);
    while (!text.isEmpty() && (text.back() == '{' || text.back() == '}' || text.back() == ' ')) text.chop(1);
    const QStringList parts = text.split(QLatin1Char(','));
    // Both values start at the default, so a part that is no number keeps it while the other is
    // still used: "{2, x}" with default 1 gives 2 and 1.
    aA = aB = aDefault;
    if (parts.size() < 2) return;
    bool ok = false;
    const double a = parts[0].trimmed().toDouble(&ok);
    if (ok) aA = a;
    const double b = parts[1].trimmed().toDouble(&ok);
    if (ok) aB = b;
  };
  // An element or node number; one no list holds (-1) for a number past int.
  const auto index = [](double aValue) { return aValue >= 0 && aValue < 2147483647.0 ? int32_t(aValue) : -1; };
  const TGlyphsItems& hints = aHints.Children();
  for (int i = 0; i < hints.Count(); ++i) {
    const TGlyphsItems& keys = hints[i]->Children();
    TGlyphsItem* item = nullptr;
    if (!keys.Find(QStringLiteral("type"), item)) continue;
    const QString type = item->Value();
    TPathDecorationType kind;
    if (type == QLatin1String("Corner"))
      kind = TPathDecorationType::pdCorner;
    else if (type == QLatin1String("Cap"))
      kind = TPathDecorationType::pdCap;
    else if (type == QLatin1String("Segment"))
      kind = TPathDecorationType::pdSegment;
    else if (type == QLatin1String("Brush"))
      kind = TPathDecorationType::pdBrush;
    else
      continue;
    if (!keys.Find(QStringLiteral("name"), item)) continue;
    TPathDecoration* decoration = aLayer.PathDecorations().Add();
    decoration->DecorationType = kind;
    // The name is stored even if no glyph has it, so the reference is not lost; the glyph pointer
    // is set just when one is found.
    decoration->SetGlyphName(item->Value());
    if (TGlyphContainer* glyph = GlyphNamed(item->Value())) decoration->Glyph = glyph;
    double a = 0, b = 0;
    if (keys.Find(QStringLiteral("origin"), item)) {
      pair(*item, 0, a, b);
      decoration->NodeId = NodeIdAt(aLayer, index(a), index(b));
    }
    if (keys.Find(QStringLiteral("scale"), item)) {
      pair(*item, 1, a, b);
      decoration->ScaleX = a;
      decoration->ScaleY = b;
    }
    if (keys.Find(QStringLiteral("options"), item)) decoration->Options = item->ValueAsInteger();
    if (keys.Find(QStringLiteral("target"), item)) {
      pair(*item, 0, a, b);
      decoration->TargetNodeId = NodeIdAt(aLayer, index(a), index(b));
    }
    if (keys.Find(QStringLiteral("stem"), item)) decoration->Stem = item->ValueAsInteger();
  }
}

// ---- after the layers

void TGlyphsParser::FixStartPoints(TOutlineElements& aElements) {
  for (int i = 0; i < aElements.Count(); ++i)
    if (TOutlinePath* path = aElements.Items(i)->AsPath()) {
      FixStartPoint(path->Contour());
      path->Changed();
    }
}

// A closed path starts at its last node, whatever its kind, as the format's
// builds read it: a TrueType contour that starts off the curve keeps its
// point numbers.
void TGlyphsParser::FixStartPoint(TContour& aContour) {
  // Points 0 1 2 3 become 3 0 1 2. For a contour made from a spline by AddNodes, this brings the
  // closing midpoint, which was added last, to the front. Open contours keep their start, since it
  // is one of their ends.
  if (aContour.Closed() && aContour.Count() > 1) aContour.SetFirstPoint(aContour.Count() - 1);
}

namespace {

// The glyph a component element stands for, or null.
const TGlyphContainer* ComponentBase(const TOutlineElement* aElement) {
  const TOutlineComponent* component = aElement->AsComponent();
  return component ? dynamic_cast<const TGlyphContainer*>(component->Component().Glyph()) : nullptr;
}

// The font's glyphs by index, and the glyphs each one's components stand
// for, read afresh at each call: the walks below drop components as they go.
class TComponentGraph {
 public:
  // The numbering is taken once, here. No glyph may be added, removed or moved while the graph is
  // in use, though components may come and go.
  explicit TComponentGraph(TFontContainer& aFont) : fFont(aFont) {
    fIndexOf.reserve(size_t(aFont.Count()));
    for (int32_t g = 0; g < aFont.Count(); ++g) fIndexOf.emplace(aFont.Items(g), g);
  }
  int32_t IndexOf(const TGlyphContainer* aGlyph) const { return fIndexOf.at(aGlyph); }
  // Collects the bases from the foreground outlines of all the glyph's layers, so one that is used
  // in three layers appears three times; the walks can cope with that. Backgrounds do not count,
  // and a base outside the font is left out.
  std::vector<int32_t> Bases(int32_t aGlyph) const {
    std::vector<int32_t> bases;
    for (const auto& layer : fFont.Items(aGlyph)->Layers()) {
      const TOutlineElements& elements = layer->Outline().Elements();
      for (int e = 0; e < elements.Count(); ++e)
        if (const TGlyphContainer* base = ComponentBase(elements.Items(e)))
          if (auto it = fIndexOf.find(base); it != fIndexOf.end()) bases.push_back(it->second);
    }
    return bases;
  }

 private:
  TFontContainer& fFont;
  std::unordered_map<const TGlyphContainer*, int32_t> fIndexOf;
};

}  // namespace

void TGlyphsParser::DropUnsoundComponents() {
  // A component that reaches its own glyph would never end decomposing. A
  // glyph's component leads back to it exactly when the two lie in one
  // strongly connected part of the component graph, so the parts answer
  // every question: one iterative walk (Tarjan's) makes them, and a part
  // that loses a component is taken apart again before the next question.
  // Components are dropped in glyph order, each only while it still leads
  // back: the fewest that break every cycle. A long chain costs its length
  // and no stack.
  TFontContainer& font = *fFontContainer;
  const int32_t count = font.Count();
  const TComponentGraph graph(font);
  // For each glyph: part is the number of its strongly connected part, order the turn in which the
  // walk reached it, with -1 for not yet, and low the earliest turn known to be reachable from it.
  // The stack holds glyphs reached but not yet assigned to a part.
  std::vector<int32_t> part(size_t(count), 0), order(size_t(count), -1), low(size_t(count), 0), stack;
  // inPart limits a walk to the part being taken apart, and dirty marks parts that lost a
  // component since they were made. At the start all glyphs form part 0, which is dirty.
  std::vector<char> onStack(size_t(count), 0), inPart(size_t(count), 0), dirty{1};
  std::vector<std::vector<int32_t>> members(1);
  for (int32_t g = 0; g < count; ++g) members[0].push_back(g);
  // One glyph on the walk, with its bases and the next of them to follow. Keeping these in a
  // vector replaces recursion.
  struct TFrame {
    int32_t Glyph;
    std::vector<int32_t> Bases;
    size_t Next = 0;
  };
  std::vector<TFrame> walk;
  const auto takeApart = [&](int32_t aPart) {
    // The list is moved out first, because adding new parts below can reallocate members, and a
    // reference into it would not survive that. The old number stays behind with an empty list.
    const std::vector<int32_t> vertices = std::move(members[size_t(aPart)]);
    members[size_t(aPart)].clear();
    dirty[size_t(aPart)] = 0;
    for (int32_t v : vertices) {
      order[size_t(v)] = -1;
      inPart[size_t(v)] = 1;
    }
    int32_t counter = 0;
    const auto enter = [&](int32_t v) {
      order[size_t(v)] = low[size_t(v)] = counter++;
      stack.push_back(v);
      onStack[size_t(v)] = 1;
      walk.push_back({v, graph.Bases(v)});
    };
    for (int32_t root : vertices) {
      if (order[size_t(root)] >= 0) continue;
      enter(root);
      while (!walk.empty()) {
        TFrame& frame = walk.back();
        const int32_t v = frame.Glyph;
        if (frame.Next < frame.Bases.size()) {
          const int32_t w = frame.Bases[frame.Next++];
          // A component that leaves the part can be ignored: a cycle lies wholly inside one part,
          // and removing components can split parts but never join them.
          if (!inPart[size_t(w)]) continue;
          // Entering a glyph may reallocate the walk and invalidate frame, so nothing may use
          // frame after it; the loop starts over at once.
          if (order[size_t(w)] < 0)
            enter(w);
          else if (onStack[size_t(w)])
            low[size_t(v)] = std::min(low[size_t(v)], order[size_t(w)]);
          continue;
        }
        walk.pop_back();
        // When nothing earlier can be reached from v, everything above it on the stack forms one
        // part together with it. The loop takes these off down to v itself and gives them a new
        // number.
        if (low[size_t(v)] == order[size_t(v)]) {
          const auto id = int32_t(members.size());
          members.emplace_back();
          dirty.push_back(0);
          for (int32_t w = -1; w != v;) {
            w = stack.back();
            stack.pop_back();
            onStack[size_t(w)] = 0;
            part[size_t(w)] = id;
            members.back().push_back(w);
          }
        }
        if (!walk.empty()) {
          const int32_t u = walk.back().Glyph;
          // Hands the result up to the glyph that led here, which a recursive version would do on
          // its return.
          low[size_t(u)] = std::min(low[size_t(u)], low[size_t(v)]);
        }
      }
    }
    for (int32_t v : vertices) inPart[size_t(v)] = 0;
  };
  takeApart(0);
  for (int32_t g = 0; g < count; ++g) {
    TGlyphContainer* glyph = font.Items(g);
    for (const auto& layer : glyph->Layers()) {
      TOutlineElements& elements = layer->Outline().Elements();
      // Runs backwards because deleting an element moves up the ones behind it.
      for (int e = elements.Count() - 1; e >= 0; --e) {
        const TGlyphContainer* base = ComponentBase(elements.Items(e));
        if (!base) continue;
        // A part is taken apart again just when a question about it comes up. Parts that lost
        // nothing keep their answer, which spares a walk for every component.
        if (dirty[size_t(part[size_t(g)])]) takeApart(part[size_t(g)]);
        const int32_t b = graph.IndexOf(base);
        // In a different part the base has no way back, and the component stays. Take A built from
        // B and B from A: for A the two share a part, so B is dropped from A. When B's turn comes
        // the part is split anew, A stands alone, and B keeps its component.
        if (b != g && part[size_t(b)] != part[size_t(g)]) continue;
        Warn(nullptr, QStringLiteral("The component \"%1\" of glyph \"%2\" leads back to \"%2\" and was left out.")
                          .arg(base->Name(), glyph->Name()));
        elements.Delete(e);
        dirty[size_t(part[size_t(g)])] = 1;
      }
      layer->Outline().Changed();
    }
  }
}

namespace {

struct TNamedAnchor {
  QString Name;
  double X = 0, Y = 0;
};

// A glyph's anchors on a master by their names in the file: "_" before a
// mark's, "_<n>" after each of several components', entry and exit.
std::vector<TNamedAnchor> NamedAnchors(const TGlyphAnchors& aStore, const TGlyphCore* aGlyph,
                                       const TFontMaster* aMaster) {
  std::vector<TNamedAnchor> result;
  TVarAnchorSetList* sets = nullptr;
  if (!aStore.FindByGlyph(aGlyph, sets) || !sets) return result;
  const TAnchorClass* entryExit = &aStore.Classes().EntryExitClass();
  for (const auto& set : *sets) {
    if (!set->AnchorClass) continue;
    const TVarAnchorLayerPrimary* layer = set->AnchorsLayers().FindByLayer(aMaster);
    if (!layer) continue;
    const TOTGPOSAnchorList& list = layer->Anchors();
    QString name = set->AnchorClass == entryExit ? (set->Mark ? QStringLiteral("entry") : QStringLiteral("exit"))
                                                 : (set->Mark ? QStringLiteral("_") : QString()) + set->AnchorClass->Name();
    for (int32_t i = 0; i < list.Count(); ++i) {
      TOTGPOSAnchor* anchor = nullptr;
      if (!list.ValidAnchor(i, anchor)) continue;
      // The number follows the place in the list, not the count of valid anchors. If the first of
      // two is not valid, the result is a single "top_2", which still reads back as component 1.
      result.push_back({list.Count() > 1 ? name + QLatin1Char('_') + QString::number(i + 1) : name,
                        double(anchor->XCoord), double(anchor->YCoord)});
    }
  }
  return result;
}

// Moves an anchor as the component's outline is moved and keeps its name. The matrix has the
// layout that ParseTransform fills.
TNamedAnchor Transformed(const TNamedAnchor& aAnchor, const TCM& aMatrix) {
  return {aAnchor.Name, aMatrix[0] * aAnchor.X + aMatrix[1] * aAnchor.Y + aMatrix[2],
          aMatrix[3] * aAnchor.X + aMatrix[4] * aAnchor.Y + aMatrix[5]};
}

}  // namespace

void TGlyphsParser::InheritComponentAnchors() {
  // A composite takes the anchors it lacks from its components, moved with
  // them, as the format's builds do: a base component's anchors (of several
  // bases, each one numbered as a ligature's), then a mark component's own
  // anchor where it sits on the anchor it attaches to. Components first, in
  // an iterative walk: chains of any length.
  TFontContainer& font = *fFontContainer;
  const int32_t count = font.Count();
  const TComponentGraph graph(font);
  // A glyph is marked when it goes on the walk, so one that is shared by many composites is worked
  // on once, and the walk would end even if a cycle were left.
  std::vector<char> state(size_t(count), 0);  // 1 on the walk, 2 done
  std::vector<std::pair<int32_t, std::vector<int32_t>>> walk;
  for (int32_t root = 0; root < count; ++root) {
    if (state[size_t(root)]) continue;
    state[size_t(root)] = 1;
    walk.emplace_back(root, graph.Bases(root));
    while (!walk.empty()) {
      // While bases remain, the walk goes down to them, and the glyph's own turn comes when its
      // list is empty. So a composite built from another composite finds the anchors that one has
      // just inherited.
      if (!walk.back().second.empty()) {
        const int32_t next = walk.back().second.back();
        walk.back().second.pop_back();
        if (state[size_t(next)]) continue;
        state[size_t(next)] = 1;
        walk.emplace_back(next, graph.Bases(next));
        continue;
      }
      const int32_t glyph = walk.back().first;
      walk.pop_back();
      state[size_t(glyph)] = 2;
      CheckAbort();
      InheritComponentAnchors(font.Items(glyph));
    }
  }
}

// Works out the missing anchors for each master layer of one composite. Its components must have
// been handled before, since their anchors are read from the store as they stand now.
void TGlyphsParser::InheritComponentAnchors(TGlyphContainer* aGlyph) {
  TGlyphAnchors& store = fFontContainer->FeatureSet().Anchors();
  for (const auto& layer : aGlyph->Layers()) {
    const auto* masterLayer = dynamic_cast<const TGlyphLayerMaster*>(layer.get());
    TFontMaster* master = masterLayer ? masterLayer->Master() : nullptr;
    // Anchors in the store belong to a master, so layers that are no master layer or have no
    // master set are passed over.
    if (!master) continue;
    struct TPart {
      std::vector<TNamedAnchor> Anchors;
      TCM Matrix;
    };
    std::vector<TPart> bases, marks;
    const TOutlineElements& elements = layer->Outline().Elements();
    for (int e = 0; e < elements.Count(); ++e) {
      const TOutlineComponent* component = elements.Items(e)->AsComponent();
      const TGlyphContainer* base = ComponentBase(elements.Items(e));
      if (!component || !base) continue;
      TPart part{NamedAnchors(store, base, master), component->Component().Matrix()};
      // One anchor whose name begins with an underscore is enough to make the component a mark. A
      // mark brings in no new names; it can just move an anchor that a base supplied.
      const bool mark = std::any_of(part.Anchors.begin(), part.Anchors.end(),
                                    [](const TNamedAnchor& a) { return a.Name.startsWith(QLatin1Char('_')); });
      (mark ? marks : bases).push_back(std::move(part));
    }
    // A layer without components has nothing to inherit from, and its own anchors stay as they
    // are.
    if (bases.empty() && marks.empty()) continue;
    const std::vector<TNamedAnchor> own = NamedAnchors(store, aGlyph, master);
    std::vector<QString> names;
    for (const TPart& part : bases)
      for (const TNamedAnchor& anchor : part.Anchors)
        if (std::find(names.begin(), names.end(), anchor.Name) == names.end()) names.push_back(anchor.Name);
    std::map<QString, TNamedAnchor> added;
    for (const QString& name : names) {
      // Its own anchor of the name, or of one of its components, stays.
      if (std::any_of(own.begin(), own.end(), [&](const TNamedAnchor& a) { return a.Name.startsWith(name); }))
        continue;
      // Takes at most one anchor of the name from each base, in the order of the components,
      // already moved to its place in the composite.
      std::vector<TNamedAnchor> found;
      for (const TPart& part : bases)
        for (const TNamedAnchor& anchor : part.Anchors)
          if (anchor.Name == name) {
            found.push_back(Transformed(anchor, part.Matrix));
            break;
          }
      if (found.size() == 1) added[name] = found[0];
      // With one base the name stays plain. With two that both have "top", the first gives "top_1"
      // and the second "top_2", which ParseAnchorName below turns into components 0 and 1 of one
      // class.
      for (size_t i = 0; found.size() > 1 && i < found.size(); ++i) {
        const QString numbered = name + QLatin1Char('_') + QString::number(i + 1);
        added[numbered] = found[i];
        added[numbered].Name = numbered;
      }
    }
    for (const TPart& part : marks)
      for (const TNamedAnchor& anchor : part.Anchors) {
        auto it = added.find(anchor.Name);
        if (it == added.end()) continue;
        // A mark that attaches by "_top" and has a "top" of its own moves the composite's anchor.
        // If the base gives top at (300,500) and the mark, shifted by (200,0), has top at
        // (100,700), the composite gets (300,700), so the next mark stacks above. With several
        // marks in a row, the last one decides.
        const QString attaching = QLatin1Char('_') + anchor.Name;
        if (std::any_of(part.Anchors.begin(), part.Anchors.end(),
                        [&](const TNamedAnchor& a) { return a.Name == attaching; }))
          it->second = Transformed(anchor, part.Matrix);
      }
    for (const auto& [name, anchor] : added) {
      TAnchorClass* anchorClass = nullptr;
      bool mark = false;
      int32_t component = 0;
      // Going back through the name gives inherited anchors the same class, flag and component as
      // ones written in the file. Coordinates were kept as doubles until here, so each is rounded
      // once for this glyph.
      ParseAnchorName(name, nullptr, anchorClass, mark, component);
      if (TOTGPOSAnchor* target = store.ForceAnchor(aGlyph, anchorClass, mark, component, master)) {
        target->XCoord = RoundCoordinate(anchor.X);
        target->YCoord = RoundCoordinate(anchor.Y);
      }
    }
  }
}

}  // namespace qm
