// One glyph record of a .glyphs file: the glyph's keys, its master, smart and
// helper layers with backgrounds, anchors and hints, and its shapes down to
// the node texts.
#include <algorithm>
#include <cmath>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "fontdata/fontdata.geometry.h"
#include "formats/glyphs/glyphs.writer.h"
#include "formats/ufo/ufodatatypes.h"
#include "foundation/utils.format.h"
#include "geometry/geometry.composites.h"
#include "geometry/outlinecontours.h"
#include "layout/featureset.h"
#include "outline/anchorclasses.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/otlf.gpos.anchors.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "outline/pathdecorations.h"
#include "variations/variations.locations.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// The comparison is absolute, not relative, which suits what it is used on: scales, a skew and
// smart positions between -1 and 1.
constexpr double kTolerance = 1e-7;

bool Near(double a, double b) { return std::fabs(a - b) <= kTolerance; }

// Indexed by the number of the decoration's type, so the order here has to follow that
// enumeration. AddHints checks the range against the literal 4, which has to change together with
// this table.
const char* const kDecorationTypes[] = {"Corner", "Cap", "Segment", "Brush"};

// A point index in the written node order: a closed contour starts with its
// second point.
int32_t NodeIndex(const TContour& aContour, int32_t aPoint) {
  // This undoes the rotation made by TGlyphsStorageNodes::Assign, and the two have to change
  // together. In a closed contour of 4 points, point 1 gives (1 + 3) % 4 = 0 and point 0 gives 3.
  // Adding n before subtracting 1 keeps point 0 from going negative, and the test of n avoids a
  // division by zero. An open contour keeps its own order.
  const int32_t n = aContour.Count();
  return aContour.Closed() && n > 0 ? (aPoint + n - 1) % n : aPoint;
}

// Used for the anchors of backgrounds and smart layers. Master layers build their names in
// AddAnchors instead, where entry, exit and numbered names are told apart. A set without a class
// gives an empty name, or a lone underscore for a mark.
QString AnchorName(const TVarAnchorSet& aSet) {
  const QString name = aSet.AnchorClass ? aSet.AnchorClass->Name() : QString();
  return aSet.Mark ? QLatin1Char('_') + name : name;
}

// The anchors of one anchor layer: {name; pos} for each valid one.
void AddPlainAnchors(TGlyphsStorageList& aList, const TVarAnchorSet& aSet, const TVarAnchorLayerMaster& aLayer) {
  const TOTGPOSAnchorList& anchors = aLayer.Anchors();
  for (int32_t i = 0; i < anchors.Count(); ++i) {
    TOTGPOSAnchor* anchor = nullptr;
    // An invalid slot is skipped without a placeholder, so the written anchors can be fewer than
    // the slots.
    if (!anchors.ValidAnchor(i, anchor)) continue;
    TGlyphsDictionaryBase& dict = aList.AddDict();
    dict.AddPair(QStringLiteral("name"), AnchorName(aSet));
    // An anchor at 0, 0 is written with its name alone.
    if (anchor->XCoord != 0 || anchor->YCoord != 0)
      dict.AddTuple2(QStringLiteral("pos"), int32_t(anchor->XCoord), int32_t(anchor->YCoord));
  }
}

// This table and the next are read with one index, the side number that GlyphsMetricKey takes: 0
// left, 1 right, 2 width, 3 top, 4 bottom, 5 height. An entry moved in one has to move in the
// other, and in the tables inside GlyphsMetricKey.
const TExpressionDestination kSides[] = {TExpressionDestination::edLSB, TExpressionDestination::edRSB,
                                         TExpressionDestination::edAW,  TExpressionDestination::edTSB,
                                         TExpressionDestination::edBSB, TExpressionDestination::edAH};
const char* const kMetricKeys[] = {"metricLeft", "metricRight", "metricWidth",
                                   "metricTop",  "metricBottom", "metricVertWidth"};

}  // namespace

// ---- shared pieces

int32_t TGlyphsWriteContext::MasterIndex(const TFontMaster* aMaster) const {
  // The index is a position in the whole document list, primary or not, and GlyphsMasterId turns
  // it into the id text. Pointers are compared, so a copy of a master is not found.
  const TFontMasters& masters = Font.FontMasters();
  for (int i = 0; i < masters.Count(); ++i)
    if (masters.Items(i) == aMaster) return i;
  // A null or unknown master falls back to the first place, so callers get an index that can be
  // turned into an id but cannot tell this case from a real match.
  return 0;
}

int32_t TGlyphsWriteContext::DefaultMasterIndex() const { return MasterIndex(Font.FontMasters().DefaultMaster()); }

bool TGlyphsWriteContext::WrittenAsMaster(const TFontMaster* aMaster) const {
  return aMaster && aMaster->IsPrimary();
}

// Turns an expression with a function into the format's key text. For side 0 of glyph A,
// "lsb(H)+10" becomes "=H+10", "rsb(H)" becomes "=|H" and "lsb()+10" becomes "=A+10". Text without
// a parenthesis passes through unchanged, and a function that fits neither the side nor its
// opposite gives an empty string.
QString GlyphsMetricKey(const QString& aExpression, int32_t aSide, const QString& aGlyphName) {
  if (aExpression.isEmpty()) return QString();
  const qsizetype p = aExpression.indexOf(QLatin1Char('('));
  if (p < 0) return aExpression;
  qsizetype q = aExpression.indexOf(QLatin1Char(')'));
  // Without a closing parenthesis, or with one before the opening one, the argument runs to the
  // end of the text: "rsb(n" has the argument "n" and nothing after it.
  if (q < p) q = aExpression.size();
  const QString function = Trim(aExpression.left(p)).toLower();
  const QString argument = Trim(aExpression.mid(p + 1, q - p - 1));
  const QString rest = q < aExpression.size() ? Trim(aExpression.mid(q + 1)) : QString();
  if (function == QLatin1String("base")) return QString();
  static const char* const kSame[] = {"lsb", "rsb", "aw", "tsb", "bsb", "ah"};
  // The two advances have no opposite side. Their null entries are tested before the comparison
  // below, so a null never becomes a string.
  static const char* const kOpposite[] = {"rsb", "lsb", nullptr, "bsb", "tsb", nullptr};
  // The side indexes both tables, so it is checked before either is read.
  if (aSide < 0 || aSide > 5) return QString();
  if (kOpposite[aSide] && function == QLatin1String(kOpposite[aSide]))
    return QStringLiteral("=|") + argument + rest;
  // An empty argument means the glyph itself, so its own name is filled in. The opposite-side form
  // above needs no name and stays "=|".
  if (function == QLatin1String(kSame[aSide]))
    return QLatin1Char('=') + (argument.isEmpty() ? aGlyphName : argument) + rest;
  return QString();
}

// ---- shapes

void TGlyphsDictionaryShape::Decompose(TGlyphsWriteContext&, const TGlyphContainer&,
                                       const TOutlineElement& aElement) {
  const bool stroked = aElement.IsStroked();
  // The dictionary is made only when at least one key will go in, so a plain shape carries no
  // empty attr.
  if (aElement.Mask() || stroked) {
    TGlyphsDictionaryBase& attr = AddPairDict(QStringLiteral("attr"));
    const TStrokeAttrs stroke = aElement.StrokeAttrs();
    if (stroked) {
      if (stroke.Fill) attr.AddPair(QStringLiteral("fill"), int32_t(1));
      attr.AddPairOptional(QStringLiteral("lineCapEnd"), int32_t(stroke.CapEnd), 0);
      attr.AddPairOptional(QStringLiteral("lineCapStart"), int32_t(stroke.CapStart), 0);
    }
    if (aElement.Mask()) attr.AddPair(QStringLiteral("mask"), int32_t(1));
    if (stroked) {
      // The height is written only where it differs from the width, while the width is written for
      // every stroked element.
      if (stroke.Height != stroke.Width) attr.AddPair(QStringLiteral("strokeHeight"), stroke.Height);
      attr.AddPairOptional(QStringLiteral("strokePos"), stroke.Pos, 0);
      attr.AddPair(QStringLiteral("strokeWidth"), stroke.Width);
    }
  }
  // An element that is neither a path nor a component leaves the shape with no more than its attr.
  if (const TOutlinePath* path = aElement.AsPath())
    AddPath(path->Contour());
  else if (const TOutlineComponent* component = aElement.AsComponent())
    AddComponent(component->Component());
}

void TGlyphsDictionaryShape::AddPath(const TContour& aContour) {
  // Closed is the default and stays out, so only an open contour carries the key, as 0.
  AddPairOptional(QStringLiteral("closed"), aContour.Closed(), true);
  // The dictionary owns the node entry from here on; the pointer that Add returns is used just to
  // fill it in place.
  Add(std::make_unique<TGlyphsStorageNodes>(QStringLiteral("nodes")))->Assign(aContour);
}

void TGlyphsDictionaryShape::AddComponent(const TCompositeMember& aMember) {
  double tx = 0, ty = 0, sx = 1, sy = 1, rotation = 0, skew = 0;
  // The locals start as the identity, and the parts found here decide which of the two forms below
  // is written: angle, pos and scale, or one whole transform.
  DecomposeMatrix(aMember.Matrix(), tx, ty, sx, sy, rotation, skew);
  // The cast gives null for a component without a glyph or with one of another class. The shape is
  // still written then, with an empty ref and without a piece.
  const auto* base = dynamic_cast<const TGlyphContainer*>(aMember.Glyph());
  const QString baseName = base ? base->Name() : QString();
  // Angle and scale cannot say a skew: a skewed component is written as its
  // whole matrix, which glyphsLib and the reader take over the other keys.
  const bool skewed = !Near(skew, 0);
  if (aMember.Placement() != TMemberPlacement::mpAutomatic) AddPair(QStringLiteral("alignment"), int32_t(-1));
  if (!skewed) {
    // Radians become degrees, so 0.5236 is written as 30.
    AddPairOptional(QStringLiteral("angle"), rotation * 57.29577951308232, 0.0);
    // Rounding comes before the test for zero, so an offset of 0.3, -0.2 counts as none and writes
    // no pos.
    const int32_t x = RoundToInt(tx), y = RoundToInt(ty);
    if (x != 0 || y != 0) AddTuple2(QStringLiteral("pos"), x, y);
    if (!Near(sx, 1) || !Near(sy, 1)) AddTuple2(QStringLiteral("scale"), sx, sy);
  }
  if (aMember.HasSmartCoordinates() && base && base->IsSmartComponent()) {
    TGlyphsDictionaryBase& piece = AddPairDict(QStringLiteral("piece"));
    const TSmartAxes& axes = base->SmartAxes();
    const TVarCoordinates& coordinates = aMember.SmartCoordinates();
    // Axes and coordinates are paired by index, and the loop ends with the shorter list, so an
    // axis without a coordinate gets no entry.
    for (int i = 0; i < axes.Count() && i < coordinates.Count(); ++i)
      piece.AddPair(axes.Items(i)->Name, double(coordinates[i]));
  }
  AddPair(QStringLiteral("ref"), baseName);
  if (skewed) {
    // The matrix is written column by column: items 0 and 3, then 1 and 4, then the offsets 2 and
    // 5, which are rounded to whole units just as pos is.
    const TCM& m = aMember.Matrix();
    QStringList numbers;
    // Five decimals, as glyphsLib writes a matrix: a TrueType component's
    // 2.14 numbers come back to the same value.
    for (const double value : {m[0], m[3], m[1], m[4], double(RoundToInt(m[2])), double(RoundToInt(m[5]))}) {
      // The text has five decimals and so always a point, which stops the loop from eating the
      // zeros of a whole number: "100.00000" becomes "100." and then "100", and "0.50000" becomes
      // "0.5". A tiny negative such as -0.000001 ends as "-0", which the last step turns into "0".
      QString number = QString::number(value, 'f', 5);
      while (number.endsWith(QLatin1Char('0'))) number.chop(1);
      if (number.endsWith(QLatin1Char('.'))) number.chop(1);
      numbers << (number == QLatin1String("-0") ? QStringLiteral("0") : number);
    }
    // This is one string and not a tuple. Its braces, commas and spaces make QuoteGlyphsString put
    // it in quotes.
    AddPair(QStringLiteral("transform"), QLatin1Char('{') + numbers.join(QStringLiteral(", ")) + QLatin1Char('}'));
  }
}

// ---- layers

void TGlyphsDictionaryLayer::AddShapes(TGlyphsWriteContext& aContext, const TGlyphContainer& aGlyph,
                                       TGlyphsDictionaryBase& aTarget, const TGlyphLayerNew& aLayer) {
  // The target is either the layer itself or the background dictionary inside it, which lets both
  // share this code. An outline without elements leaves the shapes key out.
  const TOutlineElements& elements = aLayer.Outline().ElementsToRead();
  if (elements.Count() == 0) return;
  TGlyphsStorageList& shapes = aTarget.AddList(QStringLiteral("shapes"));
  for (int i = 0; i < elements.Count(); ++i)
    shapes.AddDict<TGlyphsDictionaryShape>().Decompose(aContext, aGlyph, *elements.Items(i));
}

void TGlyphsDictionaryLayer::AddHints(TGlyphsDictionaryBase& aTarget, const TGlyphLayerNew& aLayer) {
  const TPathDecorations& decorations = aLayer.PathDecorations();
  if (decorations.IsEmpty()) return;
  TGlyphsStorageList& hints = aTarget.AddList(QStringLiteral("hints"));
  const TOutlineElements* elements = &aLayer.Outline().Elements();
  for (int32_t d = 0; d < decorations.Count(); ++d) {
    const TPathDecoration* decoration = decorations.Items(d);
    TContour* contour = nullptr;
    int32_t element = -1, point = -1;
    // A decoration that cannot be tied to a contour and point has no origin to write, so it is
    // dropped. The contour is used below only after this call succeeded.
    if (!TPathDecorations::Resolve(decoration, elements, contour, element, point)) continue;
    // The name of the linked glyph wins over the stored one, which serves only when there is no
    // link.
    const QString name = decoration->Glyph ? decoration->Glyph->Name() : decoration->GlyphName();
    if (name.isEmpty()) continue;
    TGlyphsDictionaryBase& hint = hints.AddDict();
    hint.AddPair(QStringLiteral("name"), name);
    hint.AddPairOptional(QStringLiteral("options"), decoration->Options, 0);
    // The origin names the shape by its element index and the node by its place in the written
    // order, hence NodeIndex and not the raw point index.
    hint.AddTuple2(QStringLiteral("origin"), element, NodeIndex(*contour, point));
    if (!Near(decoration->ScaleX, 1) || !Near(decoration->ScaleY, 1))
      hint.AddTuple2(QStringLiteral("scale"), decoration->ScaleX, decoration->ScaleY);
    hint.AddPairOptional(QStringLiteral("stem"), decoration->Stem, 0);
    // An id of 0 means no target. Only the contour of the origin is searched, so the element index
    // is the same for both ends, and an id that is not found there writes no key.
    if (decoration->TargetNodeId != 0)
      for (int32_t p = 0; p < contour->Count(); ++p)
        if (contour->Items(p)->GetNodeId() == decoration->TargetNodeId) {
          hint.AddTuple2(QStringLiteral("target"), element, NodeIndex(*contour, p));
          break;
        }
    const int type = int(decoration->DecorationType);
    // A type outside the table leaves the hint without a type key and keeps the index within
    // bounds.
    if (type >= 0 && type < 4) hint.AddPair(QStringLiteral("type"), QString::fromLatin1(kDecorationTypes[type]));
  }
}

// Always written: readers of the format take a missing width for 600, which
// would widen every mark and zero-width glyph.
void TGlyphsDictionaryLayer::AddWidth(const TGlyphLayerNew& aLayer) {
  AddPair(QStringLiteral("width"), double(aLayer.Metrics().IntValueAW()));
}

void TGlyphsDictionaryLayer::AddLayerId(TGlyphsWriteContext& aContext, const QString& aName,
                                        const TFontMaster* aMaster) {
  // A layer without a master is tied to the default one, so the key is always present.
  AddMasterID(QStringLiteral("associatedMasterId"),
              aMaster ? aContext.MasterIndex(aMaster) : aContext.DefaultMasterIndex());
  // The counter lives in the context and grows with every call, so ids stay apart across glyphs as
  // well: two layers named "Alt" can become "Alt-1" and "Alt-2".
  AddPair(QStringLiteral("layerId"), aName + QLatin1Char('-') + QString::number(aContext.NextLayerNumber++));
}

// Writes the layer of a master. A primary master needs just its id; one at another location is
// also tied to the default master and carries its name and coordinates, which makes it an
// intermediate layer.
void TGlyphsDictionaryLayer::Decompose(TGlyphsWriteContext& aContext, TGlyphContainer& aGlyph,
                                       TGlyphLayerMaster& aLayer) {
  TFontMaster* master = aLayer.Master();
  AddMasterID(QStringLiteral("layerId"), aContext.MasterIndex(master));
  AddWidth(aLayer);
  if (master && !aContext.WrittenAsMaster(master)) {
    AddMasterID(QStringLiteral("associatedMasterId"), aContext.DefaultMasterIndex());
    AddPairOptional(QStringLiteral("name"), master->GetName());
    TGlyphsDictionaryBase& attr = AddPairDict(QStringLiteral("attr"));
    const TVarCoordinates& coordinates = master->Coordinates();
    std::vector<float> values;
    for (int i = 0; i < coordinates.Count(); ++i) values.push_back(coordinates[i]);
    attr.AddPairOptional(QStringLiteral("coordinates"), values);
  }
  // On a smart glyph a master layer stands at the default of each axis. The entry says which end
  // that is: on an axis from 0 to 100, a default of 0 gives 1 and a default of 100 gives 2. A
  // default between the ends gets no entry.
  const TSmartAxes& axes = aGlyph.SmartAxes();
  if (axes.Count() > 0) {
    TGlyphsDictionaryBase& selection = AddPairDict(QStringLiteral("partSelection"));
    for (int i = 0; i < axes.Count(); ++i) {
      const TSmartAxis& axis = *axes.Items(i);
      if (axis.DefaultValue == axis.MinValue)
        selection.AddPair(axis.Name, int32_t(1));
      else if (axis.DefaultValue == axis.MaxValue)
        selection.AddPair(axis.Name, int32_t(2));
    }
  }
  const TOutlineMetrics& metrics = aLayer.Metrics();
  // Export sorts the entries by key, so neither this order nor that of the calls below reaches the
  // file.
  const int order[] = {0, 1, 2, 4, 3, 5};
  for (int side : order)
    if (metrics.Target(kSides[side]) == TExpressionTarget::etLayer)
      AddPairOptional(QString::fromLatin1(kMetricKeys[side]),
                      GlyphsMetricKey(metrics.Expression(kSides[side]), side, aGlyph.Name()));
  if (TBackgroundLayer* background = aLayer.BackgroundIfExists()) {
    const TVarAnchorSetList* anchors = background->GetAnchors();
    const bool hasAnchors = anchors && !anchors->IsEmpty();
    // An outline or anchors make a background worth writing; hints alone do not.
    if (!background->Outline().IsEmpty() || hasAnchors) {
      TGlyphsDictionaryBase& dict = AddPairDict(QStringLiteral("background"));
      if (hasAnchors) {
        TGlyphsStorageList& list = dict.AddList(QStringLiteral("anchors"));
        for (const auto& set : *anchors)
          if (const TVarAnchorLayerPrimary* layer = set->AnchorsLayers().FindByLayer(background->MasterRef()))
            AddPlainAnchors(list, *set, *layer);
      }
      AddShapes(aContext, aGlyph, dict, *background);
      AddHints(dict, *background);
    }
  }
  AddAnchors(aContext, aGlyph, aLayer);
  AddHints(*this, aLayer);
  AddShapes(aContext, aGlyph, *this, aLayer);
}

void TGlyphsDictionaryLayer::AddAnchors(TGlyphsWriteContext& aContext, TGlyphContainer& aGlyph,
                                        TGlyphLayerMaster& aLayer) {
  TOpenTypeFeatureSet& features = aContext.Font.FeatureSet();
  TVarAnchorSetList* sets = nullptr;
  // A glyph without anchor sets gets no anchors key at all.
  if (!features.Anchors().FindByGlyph(&aGlyph, sets) || !sets) return;
  TGlyphsStorageList& list = AddList(QStringLiteral("anchors"));
  // The class for entry and exit is recognized by its address below, not by its name.
  const TAnchorClass* entryExit = &features.AnchorClasses().EntryExitClass();
  const bool ligature = aGlyph.OTTypeUsed() == TGlyphOpenTypeType::gotLigature;
  for (const auto& set : *sets) {
    // The anchors are worked out for this layer's place and owned by the loop pass. A set that
    // yields none is skipped.
    std::unique_ptr<TVarAnchorLayerInstance> instance = set->AnchorsLayers().InstanceNeededEx(aLayer.GetBaseLayer());
    if (!instance) continue;
    // The larger count wins, so the index can run past the instance's own anchors; ValidAnchor
    // then has to answer null, and that slot is skipped.
    const int32_t count = std::max(instance->Anchors().Count(), set->UsedAnchorCount());
    // Numbers follow the slot and not the written anchors: with slot 2 of 3 missing, a class "top"
    // gives "top_1" and "top_3", so each anchor keeps its ligature component.
    const bool numbered = ligature || instance->Anchors().Count() > 1;
    // Builds from the file go through the UFO: a class ending in "_<digits>"
    // would read there as a ligature component.
    const QString className = set->AnchorClass ? PortableAnchorClassName(set->AnchorClass->Name()) : QString();
    for (int32_t i = 0; i < count; ++i) {
      const TOTGPOSAnchor* anchor = instance->ValidAnchor(i);
      if (!anchor) continue;
      QString name;
      // Entry and exit are tested first, so they never get an underscore or a number. Marks come
      // next and are not numbered either.
      if (set->AnchorClass == entryExit)
        name = set->Mark ? QStringLiteral("entry") : QStringLiteral("exit");
      else if (set->Mark)
        name = QLatin1Char('_') + className;
      else if (numbered)
        name = className + QLatin1Char('_') + QString::number(i + 1);
      else
        name = className;
      TGlyphsDictionaryBase& dict = list.AddDict();
      dict.AddPair(QStringLiteral("name"), name);
      if (anchor->XCoord != 0 || anchor->YCoord != 0)
        dict.AddTuple2(QStringLiteral("pos"), int32_t(anchor->XCoord), int32_t(anchor->YCoord));
    }
  }
}

void TGlyphsDictionaryLayer::AddSmartAnchors(TGlyphLayerSmart& aLayer) {
  const TVarAnchorSetList* anchors = aLayer.GetAnchors();
  if (!anchors || anchors->IsEmpty()) return;
  TGlyphsStorageList& list = AddList(QStringLiteral("anchors"));
  // Each set gives the anchors of its default master, and a set without one adds nothing.
  for (const auto& set : *anchors)
    if (const TVarAnchorLayerPrimary* layer = set->AnchorsLayers().DefaultMaster())
      AddPlainAnchors(list, *set, *layer);
}

void TGlyphsDictionaryLayer::DecomposeSmartLayer(TGlyphsWriteContext& aContext, TGlyphContainer& aGlyph,
                                                 TGlyphLayerSmart& aLayer) {
  AddLayerId(aContext, aLayer.Name(), aLayer.Master());
  AddPairOptional(QStringLiteral("name"), aLayer.Name());
  const TSmartAxes& axes = aGlyph.SmartAxes();
  const TVarTuple& tuple = aLayer.SmartTuple();
  // A tuple shorter than the axis list counts as 0 for the rest, which is the axis default.
  const auto valueAt = [&](int i) { return i < tuple.Count() ? tuple[i] : 0.0; };
  // Pole selections can say only minimum, default or maximum. One axis elsewhere, such as at 0.4,
  // sends the whole layer to the coordinates form, for a layer is written in one form or the
  // other.
  bool poles = true;
  for (int i = 0; i < axes.Count(); ++i) {
    const double v = valueAt(i);
    poles = poles && (Near(v, -1) || Near(v, 0) || Near(v, 1));
  }
  if (poles) {
    TGlyphsDictionaryBase& selection = AddPairDict(QStringLiteral("partSelection"));
    for (int i = 0; i < axes.Count(); ++i) {
      const double v = valueAt(i);
      // The values are known to be near -1, 0 or 1 here, so half-way limits tell them apart
      // despite rounding noise. An axis at its default gets no entry.
      if (v < -0.5)
        selection.AddPair(axes.Items(i)->Name, int32_t(1));
      else if (v > 0.5)
        selection.AddPair(axes.Items(i)->Name, int32_t(2));
    }
  } else {
    std::vector<float> coordinates;
    for (int i = 0; i < axes.Count(); ++i) {
      const TSmartAxis& axis = *axes.Items(i);
      const double v = valueAt(i);
      // The normalized value is scaled by the distance on its own side of the default. On an axis
      // from 0 to 100 with default 20, -0.5 gives 20 - 0.5 * 20 = 10 and 0.5 gives 20 + 0.5 * 80 =
      // 60.
      coordinates.push_back(float(v < 0 ? axis.DefaultValue + v * (axis.DefaultValue - axis.MinValue)
                                        : axis.DefaultValue + v * (axis.MaxValue - axis.DefaultValue)));
    }
    // Each axis has a value here, the default ones too, since the list has no names and is read by
    // position.
    AddPairDict(QStringLiteral("attr")).AddPairOptional(QStringLiteral("coordinates"), coordinates);
  }
  AddSmartAnchors(aLayer);
  AddHints(*this, aLayer);
  AddShapes(aContext, aGlyph, *this, aLayer);
  AddWidth(aLayer);
}

void TGlyphsDictionaryLayer::DecomposeHelperLayer(TGlyphsWriteContext& aContext, TGlyphContainer& aGlyph,
                                                  TGlyphLayerDesignHelper& aLayer) {
  AddLayerId(aContext, aLayer.Name(), aLayer.MasterRef());
  AddPairOptional(QStringLiteral("name"), aLayer.Name());
  // A layer that is itself a background gets no background of its own. For the others the outline
  // alone decides, and anchors are not written.
  if (!dynamic_cast<TBackgroundLayer*>(&aLayer))
    if (TBackgroundLayer* background = aLayer.BackgroundIfExists(); background && !background->Outline().IsEmpty()) {
      TGlyphsDictionaryBase& dict = AddPairDict(QStringLiteral("background"));
      AddShapes(aContext, aGlyph, dict, *background);
      AddHints(dict, *background);
    }
  AddHints(*this, aLayer);
  AddShapes(aContext, aGlyph, *this, aLayer);
  AddWidth(aLayer);
}

void TGlyphsDictionaryLayer::DecomposeBracketLayer(TGlyphsWriteContext& aContext, const TGlyphsBracket& aBracket,
                                                   TGlyphLayerMaster& aLayer) {
  // The layer belongs to the alternate, so anchors and shapes are looked up with that glyph, while
  // the record being filled is that of the glyph it replaces.
  TGlyphContainer& alternate = *aBracket.Alternate;
  AddLayerId(aContext, QStringLiteral("bracket"), aLayer.Master());
  const QString bound = QString::number(aBracket.Bound, 'g', 10);
  // The name repeats the rule below: a lower bound of 600 reads "[600]" and an upper one "]600]".
  AddPair(QStringLiteral("name"), aBracket.HasMin ? QLatin1Char('[') + bound + QLatin1Char(']')
                                                  : QLatin1Char(']') + bound + QLatin1Char(']'));
  TGlyphsDictionaryBase& attr = AddPairDict(QStringLiteral("attr"));
  TGlyphsDictionaryBase& rule = attr.AddList(QStringLiteral("axisRules")).AddDict();
  rule.AddPair(aBracket.HasMin ? QStringLiteral("min") : QStringLiteral("max"), aBracket.Bound);
  AddAnchors(aContext, alternate, aLayer);
  AddHints(*this, aLayer);
  AddShapes(aContext, alternate, *this, aLayer);
  AddWidth(aLayer);
}

// ---- glyphs

void TGlyphsDictionaryGlyph::AddLayers(TGlyphsWriteContext& aContext, TGlyphContainer& aGlyph) {
  TGlyphLayers& layers = aGlyph.Layers();
  if (layers.IsEmpty()) return;
  TGlyphsStorageList& list = AddList(QStringLiteral("layers"));
  for (const auto& layer : layers) {
    // The first type that fits takes the layer. A layer of no listed type is left out, and so is a
    // helper named "Background", since backgrounds are written inside the layer they belong to.
    if (auto* master = dynamic_cast<TGlyphLayerMaster*>(layer.get()))
      list.AddDict<TGlyphsDictionaryLayer>().Decompose(aContext, aGlyph, *master);
    else if (auto* smart = dynamic_cast<TGlyphLayerSmart*>(layer.get()))
      list.AddDict<TGlyphsDictionaryLayer>().DecomposeSmartLayer(aContext, aGlyph, *smart);
    else if (auto* helper = dynamic_cast<TGlyphLayerDesignHelper*>(layer.get());
             helper && helper->Name() != QLatin1String("Background"))
      list.AddDict<TGlyphsDictionaryLayer>().DecomposeHelperLayer(aContext, aGlyph, *helper);
  }
  // Bracket layers follow the glyph's own. Each bracket adds one layer for every primary master
  // its alternate has, so 2 brackets over 3 masters give up to 6; intermediate layers of the
  // alternate are not carried over.
  if (auto brackets = aContext.Brackets.ByGlyph.find(&aGlyph); brackets != aContext.Brackets.ByGlyph.end())
    for (const TGlyphsBracket& bracket : brackets->second)
      for (const auto& layer : bracket.Alternate->Layers())
        if (auto* master = dynamic_cast<TGlyphLayerMaster*>(layer.get());
            master && master->Master() && aContext.WrittenAsMaster(master->Master()))
          list.AddDict<TGlyphsDictionaryLayer>().DecomposeBracketLayer(aContext, bracket, *master);
}

void TGlyphsDictionaryGlyph::Decompose(TGlyphsWriteContext& aContext, TGlyphContainer& aGlyph) {
  // A mark or ligature says so, for glyphsLib builds the glyph classes from
  // the category alone and guesses it from the name where the file is silent:
  // a mark named as a ligature of marks ("fathacomb_shaddacomb") would be no
  // mark, and a lookup that skips marks would stop at it.
  const TGlyphOpenTypeType type = aGlyph.OTTypeUsed();
  if (type == TGlyphOpenTypeType::gotMark) AddPair(QStringLiteral("category"), QStringLiteral("Mark"));
  // This overload takes the tag object and writes nothing when the glyph has no tag.
  AddPair(QStringLiteral("color"), aGlyph.TagObject());
  const TGlyphExportOptions options = aGlyph.ExportOptions();
  // Either option is enough to count as exported, and the key appears, as 0, only when both are
  // missing.
  const bool exported =
      options.Contains(TGlyphExportOption::eoAll) || options.Contains(TGlyphExportOption::eoDesktop);
  AddPairOptional(QStringLiteral("export"), exported, true);
  AddPair(QStringLiteral("glyphname"), aGlyph.Name());
  // A date of 0 or less counts as not set.
  if (aGlyph.LastChange() > 0) AddDateTime(QStringLiteral("lastChange"), aGlyph.LastChange());
  AddPairOptional(QStringLiteral("note"), aGlyph.GlyphNote());
  AddLayers(aContext, aGlyph);
  const TCharacterSelection& codes = aGlyph.CodePoints();
  // One code is a plain number and several are a tuple, as 65 against (65,913). A glyph without
  // codes has no key.
  if (codes.Count() == 1) {
    AddPair(QStringLiteral("unicode"), int32_t(codes.Items(0)));
  } else if (codes.Count() > 1) {
    std::vector<int32_t> values;
    for (int i = 0; i < codes.Count(); ++i) values.push_back(codes.Items(i));
    AddPair(QStringLiteral("unicode"), values, true);
  }
  const int order[] = {0, 1, 2, 4, 3, 5};
  for (int side : order)
    AddPairOptional(QString::fromLatin1(kMetricKeys[side]),
                    GlyphsMetricKey(aGlyph.Expression(kSides[side]), side, aGlyph.Name()));
  if (aGlyph.IsSmartComponent()) {
    TGlyphsStorageList& list = AddList(QStringLiteral("partsSettings"));
    const TSmartAxes& axes = aGlyph.SmartAxes();
    for (int i = 0; i < axes.Count(); ++i) {
      const TSmartAxis& axis = *axes.Items(i);
      TGlyphsDictionaryBase& dict = list.AddDict();
      dict.AddPairOptional(QStringLiteral("bottomName"), axis.BottomName);
      dict.AddPair(QStringLiteral("bottomValue"), double(RoundToInt(axis.MinValue)));
      // Compared after rounding, as the values are written: a minimum of 0 and a default of 0.3
      // both read 0, so the default stays out.
      if (RoundToInt(axis.DefaultValue) != RoundToInt(axis.MinValue))
        dict.AddPair(QStringLiteral("defaultValue"), double(RoundToInt(axis.DefaultValue)));
      dict.AddPair(QStringLiteral("name"), axis.Name);
      dict.AddPairOptional(QStringLiteral("topName"), axis.TopName);
      dict.AddPair(QStringLiteral("topValue"), double(RoundToInt(axis.MaxValue)));
    }
  }
  // A ligature gets this key without a category, while a mark has both.
  if (type == TGlyphOpenTypeType::gotMark)
    AddPair(QStringLiteral("subCategory"), QStringLiteral("Nonspacing"));
  else if (type == TGlyphOpenTypeType::gotLigature)
    AddPair(QStringLiteral("subCategory"), QStringLiteral("Ligature"));
}

}  // namespace qm
