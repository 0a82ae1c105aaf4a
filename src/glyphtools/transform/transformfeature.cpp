/*
 * Runs transform steps on the layers of a glyph and holds the captions and XML text helpers such
 * steps share. Both Perform overloads pick master layers and pass them to ApplyToLayer, which sets
 * up glyph, layer and metrics as members for the duration of TransformLayer. For composites, the
 * matrices applied to base glyphs are kept by glyph and master, so a later glyph can look up what
 * happened to its base. Measurements taken when a dependency plan is set let a step refer to a
 * layer's state from before the run. TTransformFeatureAround adds a reference point that is stored
 * as XML and resolved per layer.
 */
#include "glyphtools/transform/transformfeature.h"

#include <QDomNode>
#include <QDomNodeList>
#include <QRegularExpression>

#include <cmath>
#include <mutex>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "foundation/utils.format.h"
#include "foundation/utils.numbers.h"
#include "glyphtools/transform/transformplan.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/glyphlayerselection.h"
#include "outline/outlinebase.h"
#include "outline/outlinemetrics.h"
#include "platform/localization.h"
#include "variations/fontvariationmetrics.h"
#include "variations/variations.accessors.h"
#include "variations/variations.masters.h"

namespace qm {

// ---------------------------------------------------------------------------
// Captions

namespace {

struct TKindText {
  const char* Key;
  const char* Caption;
};

// In the order of TFeature, from fGlyphOverrideRangeByCodepoints.
const TKindText kKindTexts[] = {
    {"Transform.Glyph.OverrideRangeByCodepoints", "Override Range by Codepoints"},
    {"Transform.Glyph.OverrideRangeByGlyphNames", "Override Range by Glyph Names"},
    {"Transform.Glyph.InsertGlyphs", "Insert Glyphs"},
    {"Transform.Glyph.InsertCharacters", "Insert Characters"},
    {"Transform.Glyph.CompleteComposites", "Complete Composites"},
    {"Transform.Glyph.DecomposeComposites", "Decompose Composites"},
    {"Transform.Outlines.Position", "Position"},
    {"Transform.Outlines.Move", "Move"},
    {"Transform.Outlines.Rotate", "Rotate"},
    {"Transform.Outlines.Scale", "Scale"},
    {"Transform.Outlines.Mirror", "Mirror"},
    {"Transform.Outlines.Skew", "Skew"},
    {"Transform.Outlines.OnOffCurve", "On/Off Curve"},
    {"Transform.Outlines.Optimize", "Optimize"},
    {"Transform.Outlines.FixContourDirection", "Fix Contour Direction"},
    {"Transform.Outlines.Round", "Round X/Y Coordinates"},
    {"Transform.Outlines.RoundCorners", "Round Corners"},
    {"Transform.Outlines.JoinContours", "Join Contours"},
    {"Transform.Metrics.LeftSideBearing", "Left Side Bearing"},
    {"Transform.Metrics.Width", "Width"},
    {"Transform.Metrics.Bearings", "Bearings"},
    {"Transform.Metrics.CenterGlyph", "Center Glyph"},
    {"Transform.Effects.Italic", "Italic"},
    {"Transform.Effects.Bold", "Bold"},
    {"Transform.Effects.Thin", "Thin"},
    {"Transform.Effects.Hollow", "Hollow"},
    {"Transform.Effects.Inverse", "Inverse"},
    {"Transform.Effects.RandomPointMovement", "Random Point Movement"},
    {"Transform.Effects.RandomOnOffCurve", "Random On/Off Curve"},
    {"Transform.Other.Comments", "Comments"},
};

// GetCategoryCaption finds its text by position, category 1 being the first entry, so the order
// must not change.
const TKindText kCategoryTexts[] = {
    {"Transform.Glyph", "Characters and Glyphs"},
    {"Transform.Outlines", "Outlines"},
    {"Transform.Metrics", "Metrics"},
    {"Transform.Effects", "Effects"},
    {"Transform.Other", "Other"},
};

// The captions join the localisation service's texts on first use.
void RegisterCaptions() {
  // Concurrent first callers wait until the registration has finished. Should it throw, the flag
  // stays unset and the next call tries again.
  static std::once_flag once;
  std::call_once(once, [] {
    TLocalizationManager& manager = TLocalizationManager::Instance();
    for (const TKindText& text : kKindTexts)
      manager.RegisterSnippet({QString::fromLatin1(text.Key), QString::fromLatin1(text.Caption)});
    for (const TKindText& text : kCategoryTexts)
      manager.RegisterSnippet({QString::fromLatin1(text.Key), QString::fromLatin1(text.Caption)});
  });
}

// Registers first so that the key is known at lookup; the built-in caption goes along as the
// second argument.
QString LocalText(const TKindText& aText) {
  RegisterCaptions();
  return TLocalizationManager::Instance().Text(QLatin1String(aText.Key), QString::fromLatin1(aText.Caption));
}

}  // namespace

// Feature values count from 1, so value 1 reads entry 0. Zero and values past the table give an
// empty string.
QString GetFeatureCaption(TFeature aFeature) {
  const int value = int(aFeature);
  if (value < 1 || value > int(std::size(kKindTexts))) return {};
  return LocalText(kKindTexts[value - 1]);
}

QString GetCategoryCaption(int aCategory) {
  if (aCategory < 1 || aCategory > int(std::size(kCategoryTexts))) return {};
  return LocalText(kCategoryTexts[aCategory - 1]);
}

// ---------------------------------------------------------------------------
// Text of setting elements

QString AddXMLLine(const QString& aText, const QString& aLine) { return aText + aLine + QStringLiteral("\r\n"); }

// Joins the values of the child nodes, turning the five predefined XML entities back into their
// characters; other entity references leave their bare name. An element without children gives an
// empty string.
QString ReadXMLNodeRawText(const QDomElement& aElement) {
  const QDomNodeList children = aElement.childNodes();
  QString text;
  if (children.count() == 1) {
    text = children.item(0).nodeValue();
  } else {
    for (int i = 0; i < children.count(); ++i) {
      const QDomNode node = children.item(i);
      if (node.isEntityReference()) {
        const QString name = node.nodeName();
        if (name == u"lt") text += u'<';
        else if (name == u"gt") text += u'>';
        else if (name == u"amp") text += u'&';
        else if (name == u"apos") text += u'\'';
        else if (name == u"quot") text += u'"';
        else text += name;
      } else {
        text += node.nodeValue();
      }
    }
  }
  return text;
}

QString ReadXMLNodeText(const QDomElement& aElement) {
  // The parser gives line ends as LF; the settings hold CR LF.
  return ReadXMLNodeRawText(aElement).replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
}

QString BoolToXMLText(bool aValue) { return aValue ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); }

// Anything but TRUE in any letter case reads as false, including "1" and an empty text.
bool XMLTextToBool(const QString& aText) { return aText.compare(u"TRUE", Qt::CaseInsensitive) == 0; }

// Works character by character, so the ampersands it writes are not escaped again: a<b becomes
// a&lt;b.
QString EscapeXMLText(const QString& aText) {
  QString out;
  out.reserve(aText.size());
  for (QChar c : aText) {
    switch (c.unicode()) {
      case u'"': out += QStringLiteral("&quot;"); break;
      case u'&': out += QStringLiteral("&amp;"); break;
      case u'\'': out += QStringLiteral("&apos;"); break;
      case u'<': out += QStringLiteral("&lt;"); break;
      case u'>': out += QStringLiteral("&gt;"); break;
      default: out += c;
    }
  }
  return out;
}

// The percent sign is escaped as well, which keeps literal text from being read as an escape
// later. "5%" followed by a carriage return becomes "5%pc;%#xD;". Line feeds and quotes pass
// through.
QString EscapePercentText(const QString& aText) {
  QString out;
  out.reserve(aText.size());
  for (QChar c : aText) {
    switch (c.unicode()) {
      case 13: out += QStringLiteral("%#xD;"); break;
      case u'%': out += QStringLiteral("%pc;"); break;
      case u'&': out += QStringLiteral("%amp;"); break;
      case u'<': out += QStringLiteral("%lt;"); break;
      case u'>': out += QStringLiteral("%gt;"); break;
      default: out += c;
    }
  }
  return out;
}

// Collects characters in pending until a semicolon shows whether they form a known escape. Unknown
// sequences and an escape without its semicolon come out unchanged.
QString UnescapePercentText(const QString& aText) {
  QString out;
  QString pending;
  for (QChar c : aText) {
    if (c == u'%') {
      // A new percent sign ends the previous candidate, which can no longer become an escape.
      out += pending;
      pending = QStringLiteral("%");
    } else if (c == u';') {
      pending += u';';
      if (pending == u"%pc;") pending = QStringLiteral("%");
      else if (pending == u"%amp;") pending = QStringLiteral("&");
      else if (pending == u"%lt;") pending = QStringLiteral("<");
      else if (pending == u"%gt;") pending = QStringLiteral(">");
      else if (pending == u"%#xD;") pending = QString(QChar(13));
      // Decoded text leaves pending at once, so it cannot take part in another escape: "%pc;lt;"
      // gives "%lt;" and not "<".
      out += pending;
      pending.clear();
    } else {
      pending += c;
    }
  }
  return out + pending;
}

// The pattern admits only an optional sign and digits, so empty text and "12a" are refused.
// Numbers beyond 32 bits, such as 3000000000, pass the pattern but fail in toInt and raise the
// same error.
int32_t ReadXMLInteger(const QDomElement& aElement) {
  static const QRegularExpression kInteger(QStringLiteral("^[+-]?[0-9]+$"));
  const QString text = ReadXMLNodeText(aElement);
  bool ok = kInteger.match(text).hasMatch();
  const int32_t value = ok ? text.toInt(&ok) : 0;
  if (!ok) throw EConvertError(Format(QStringLiteral("'%s' is not a valid integer value"), {text}));
  return value;
}

double ReadXMLDouble(const QDomElement& aElement) {
  const QString text = ReadXMLNodeText(aElement);
  double value = 0;
  // Infinities and NaN would reach the coordinates: they are refused.
  if (!TryStrToFloatInvariant(text, value) || !std::isfinite(value))
    throw EConvertError(Format(QStringLiteral("'%s' is not a valid floating point value"), {text}));
  return value;
}

QString FormatInvariant(const QString& aFormat, double aValue) {
  return Format(aFormat, {aValue}, InvariantFormatSettings());
}

bool SameXMLName(const QString& aName, const char* aExpected) {
  return aName.compare(QLatin1String(aExpected), Qt::CaseInsensitive) == 0;
}

// ---------------------------------------------------------------------------
// TBaseTransformFeature

TBaseTransformFeature::TBaseTransformFeature(TFeature aFeature) : fFeature(aFeature) {}

TBaseTransformFeature::~TBaseTransformFeature() = default;

// Passes on child elements in document order and skips comments and stray text between them.
void TBaseTransformFeature::ReadXMLProperties(const QDomElement& aElement) {
  for (QDomNode node = aElement.firstChild(); !node.isNull(); node = node.nextSibling())
    if (node.isElement()) ReadXMLProperty(node.toElement());
}

QString TBaseTransformFeature::ToShortString() const { return ToFullString().left(200); }

// Does not return; the message names both the child's tag and the step's own name.
void TBaseTransformFeature::RaiseUnknownAttribute(const QDomElement& aChild) const {
  throw ETransformFeature(Format(QStringLiteral("Unknown attribute <%s> at <%s>"), {aChild.tagName(), GetName()}));
}

// Raises on a bad index instead of returning null, so an index outside the font stops the step
// before any layer is touched.
TGlyphContainer* TBaseTransformFeature::GlyphAt(TFontContainer& aFont, int32_t aGlyphIndex) {
  if (aGlyphIndex < 0 || aGlyphIndex >= aFont.Count())
    throw EArgumentException(
        Format(QStringLiteral("Glyph index %d is outside the font's %d glyphs"), {aGlyphIndex, aFont.Count()}));
  return aFont.Items(aGlyphIndex);
}

void TBaseTransformFeature::Perform(TFontContainer& aFont, int32_t aGlyphIndex) {
  // Set before the layers are processed, so that TransformLayer can tell a run over several layers
  // from one on the active layer alone.
  fAcrossLayers = true;
  TGlyphContainer* glyph = GlyphAt(aFont, aGlyphIndex);
  for (const auto& layer : glyph->Layers())
    if (auto* master = dynamic_cast<TGlyphLayerMaster*>(layer.get())) ApplyToLayer(aFont, *glyph, *master);
}

void TBaseTransformFeature::Perform(TFontContainer& aFont, int32_t aGlyphIndex, const TBaseLayer* aLayer,
                                    TSelectionTarget aTarget) {
  switch (aTarget) {
    case TSelectionTarget::stActiveLayer: {
      fAcrossLayers = false;
      TGlyphContainer* glyph = GlyphAt(aFont, aGlyphIndex);
      // A layer the glyph does not have is passed over without an error.
      if (TGlyphLayerMaster* layer = glyph->Layers().FindByLayer(aLayer)) ApplyToLayer(aFont, *glyph, *layer);
      break;
    }
    case TSelectionTarget::stAllLayers: Perform(aFont, aGlyphIndex); break;
    case TSelectionTarget::stVisibleLayers: {
      fAcrossLayers = true;
      TGlyphContainer* glyph = GlyphAt(aFont, aGlyphIndex);
      for (const auto& layer : glyph->Layers()) {
        auto* master = dynamic_cast<TGlyphLayerMaster*>(layer.get());
        // A layer without a master has no visibility to ask for and is skipped here, although a
        // run over all layers includes it.
        if (master && master->Master() && master->Master()->Visible()) ApplyToLayer(aFont, *glyph, *master);
      }
      break;
    }
    default: break;
  }
}

// Points the members at the current layer, drops its hinting data and runs TransformLayer between
// fetching and releasing the metrics. The font, glyph and layer pointers stay set afterwards, so
// they are meaningful only while those objects live.
void TBaseTransformFeature::ApplyToLayer(TFontContainer& aFont, TGlyphContainer& aGlyph, TGlyphLayerMaster& aLayer) {
  fFontContainer = &aFont;
  fGlyph = &aGlyph;
  fGlyphLayer = &aLayer;
  aLayer.Outline().RemoveHintingData();
  const TBaseLayer* base = aLayer.BaseLayer();
  fMetricsInstance = base ? aFont.FontMasters().MetricsNeeded(*base) : nullptr;
  try {
    TransformLayer();
  } catch (...) {
    // The metrics are released on failure too, so the next layer cannot see those of this one. The
    // selection is cleared only after success.
    fMetricsInstance.reset();
    throw;
  }
  fMetricsInstance.reset();
  aLayer.Selection().Clear();
}

// Without a base layer there are no metrics, and both clipping heights are 0.
int32_t TBaseTransformFeature::ClippingAscender() const {
  return fMetricsInstance ? fMetricsInstance->Metrics().WinAscent : 0;
}

int32_t TBaseTransformFeature::ClippingDescender() const {
  return fMetricsInstance ? fMetricsInstance->Metrics().WinDescent : 0;
}

// Forgets the results of the previous run but keeps the measurements in fStarts, which belong to
// the dependency plan.
void TBaseTransformFeature::ResetRun() {
  fSkipped.clear();
  fBaseMaps.clear();
}

void TBaseTransformFeature::AddSkipped(int32_t aGlyphIndex, TTransformSkipReason aReason) {
  fSkipped.push_back({aGlyphIndex, aReason});
}

// Packs the glyph index into the upper and the master index into the lower 32 bits: glyph 5 with
// master 2 gives 5 * 2^32 + 2. Going through uint32_t stops a negative master index from spreading
// into the glyph's half. A layer without a master shares the key of master index 0.
uint64_t TBaseTransformFeature::BaseMapKey(int32_t aGlyphIndex, const TGlyphLayerMaster& aLayer) {
  const int32_t master = aLayer.Master() ? aLayer.Master()->ItemIndex() : 0;
  return (uint64_t(uint32_t(aGlyphIndex)) << 32) | uint32_t(master);
}

// Stores the step's matrix together with the sideways shift that followed it. aInkLeft is the
// ink's left edge before that shift: if it was 40 and is now 55, a translation by 15 is combined
// with aMatrix. Call it after the bearings have been set, or the shift is missing.
void TBaseTransformFeature::RecordBaseMap(int32_t aGlyphIndex, TGlyphLayerMaster& aLayer, const TCM& aMatrix,
                                          double aInkLeft) {
  TCM shift = MatrixIdentity();
  MatrixTranslate(shift, aLayer.Outline().BoundingBoxInk().Left - aInkLeft, 0);
  // The shift the bearings made comes after the step's own matrix.
  fBaseMaps[BaseMapKey(aGlyphIndex, aLayer)] = MatrixMultiply(shift, aMatrix);
}

// Looks for the base glyph's layer that matches the current one. It needs a dependency plan and a
// current layer, and leaves aLayer null whenever it returns false.
bool TBaseTransformFeature::FindBaseLayer(const TCompositeMember& aMember, TGlyphLayerMaster*& aLayer) const {
  aLayer = nullptr;
  if (!fDependencyPlan || !fGlyphLayer || !fDependencyPlan->BaseInRange(aMember)) return false;
  TGlyphContainer* base = AsGlyphContainer(GlyphOfMember(aMember));
  if (!base) return false;
  aLayer = base->Layers().FindByLayer(fGlyphLayer->BaseLayer());
  return aLayer != nullptr;
}

// Drops the glyph's entries for all masters by comparing the upper half of the key. The loop
// continues from the iterator erase returns, since the erased one is no longer valid.
void TBaseTransformFeature::ForgetBaseMaps(int32_t aGlyphIndex) {
  for (auto it = fBaseMaps.begin(); it != fBaseMaps.end();)
    it = int32_t(it->first >> 32) == aGlyphIndex ? fBaseMaps.erase(it) : std::next(it);
}

// aMatrix is written only on success, so a caller's default survives when the base has no recorded
// map.
bool TBaseTransformFeature::TryGetBaseMap(const TCompositeMember& aMember, TCM& aMatrix) const {
  TGlyphLayerMaster* layer = nullptr;
  if (!FindBaseLayer(aMember, layer)) return false;
  const auto found = fBaseMaps.find(BaseMapKey(GlyphOfMember(aMember)->GlyphIndex(), *layer));
  if (found == fBaseMaps.end()) return false;
  aMatrix = found->second;
  return true;
}

// Old measurements go even when the plan is null. For a step that asks for it, the bearings and
// ink box of the master layers in the plan's order are taken here, so this must run before any of
// these glyphs is changed.
void TBaseTransformFeature::SetDependencyPlan(TTransformDependencyPlan* aPlan) {
  fDependencyPlan = aPlan;
  fStarts.clear();
  if (!aPlan || !MeasuresBeforeRun()) return;
  TFontContainer& font = aPlan->Font();
  for (int32_t index : aPlan->Order())
    for (const auto& layer : font.Items(index)->Layers())
      if (auto* master = dynamic_cast<TGlyphLayerMaster*>(layer.get()))
        fStarts[BaseMapKey(index, *master)] = {master->Metrics().IntValueLSB(), master->Metrics().IntValueRSB(),
                                              master->Outline().BoundingBoxInk()};
}

// Prefers the measurements taken with the plan, since the layer may have changed since then, and
// otherwise measures the layer as it is now. The lookup needs fGlyph to be the glyph that owns
// aLayer.
TBaseTransformFeature::TLayerStart TBaseTransformFeature::LayerStart(TGlyphLayerMaster& aLayer) const {
  if (fGlyph) {
    const auto found = fStarts.find(BaseMapKey(fGlyph->GlyphIndex(), aLayer));
    if (found != fStarts.end()) return found->second;
  }
  return {aLayer.Metrics().IntValueLSB(), aLayer.Metrics().IntValueRSB(), aLayer.Outline().BoundingBoxInk()};
}

// ---------------------------------------------------------------------------
// TTransformFeatureAround

QString TTransformFeatureAround::AroundString() const {
  // Listed row by row from the top left, so corner 4 is the middle. The position must agree with
  // TCornerKind, to which GetAroundPoint casts the same number.
  static const char* const kCorners[] = {"LT", "T", "RT", "L", "M", "R", "LB", "B", "RB"};
  switch (AroundType) {
    case 0: return QStringLiteral("Center");
    case 1:
      return AroundCorner >= 0 && AroundCorner < 9 ? QString::fromLatin1(kCorners[AroundCorner]) : QString();
    case 2: return Format(QStringLiteral("(%d, %d)"), {AroundXPos, AroundYPos});
    default: return {};
  }
}

// Writes all four values whatever the type, so settings of the types not in use survive saving and
// loading.
QString TTransformFeatureAround::AddAroundToXMLString(const QString& aXML) const {
  QString xml = AddXMLLine(aXML, Format(QStringLiteral("      <AroundType>%d</AroundType>"), {AroundType}));
  xml = AddXMLLine(xml, Format(QStringLiteral("      <AroundCorner>%d</AroundCorner>"), {AroundCorner}));
  xml = AddXMLLine(xml, Format(QStringLiteral("      <AroundXPos>%d</AroundXPos>"), {AroundXPos}));
  return AddXMLLine(xml, Format(QStringLiteral("      <AroundYPos>%d</AroundYPos>"), {AroundYPos}));
}

// Returns false for a tag it does not know, which leaves the caller free to try its own properties
// or raise an error.
bool TTransformFeatureAround::ReadAroundProperty(const QDomElement& aChild) {
  const QString name = aChild.tagName();
  if (SameXMLName(name, "AroundType")) AroundType = ReadXMLInteger(aChild);
  else if (SameXMLName(name, "AroundCorner")) AroundCorner = ReadXMLInteger(aChild);
  else if (SameXMLName(name, "AroundXPos")) AroundXPos = ReadXMLInteger(aChild);
  else if (SameXMLName(name, "AroundYPos")) AroundYPos = ReadXMLInteger(aChild);
  else return false;
  return true;
}

// Resolves the reference point for one layer. For an unknown type it returns false and leaves
// aPoint as it was.
bool TTransformFeatureAround::GetAroundPoint(TGlyphLayerMaster& aLayer, TCoordinatePoint& aPoint) const {
  switch (AroundType) {
    case 0: {
      // LayerStart is used instead of the live bearings so that changes made earlier in the run do
      // not move the centre.
      const TLayerStart start = LayerStart(aLayer);
      aPoint = {(start.Left + start.Right) / 2.0, (ClippingAscender() + ClippingDescender()) / 2.0};
      return true;
    }
    case 1:
      // A corner number outside 0 to 8 gives the origin and still counts as success.
      aPoint = AroundCorner >= 0 && AroundCorner < 9
                   ? DoubleRectCornerKindPoint(LayerStart(aLayer).Ink, TCornerKind(AroundCorner))
                   : TCoordinatePoint{};
      return true;
    case 2: aPoint = {double(AroundXPos), double(AroundYPos)}; return true;
    default: return false;
  }
}

}  // namespace qm
