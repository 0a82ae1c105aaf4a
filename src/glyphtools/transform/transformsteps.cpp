// The outline steps: position, move, rotate, scale, mirror, skew, the point
// and contour steps and round corners.
#include "glyphtools/transform/transformsteps.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "document/fontcontainer.h"
#include "document/glyphcontainer.h"
#include "foundation/utils.format.h"
#include "geometry/geometry.contourlist.h"
#include "geometry/outlinecontours.h"
#include "glyphtools/deform/keepthicknessscale.h"
#include "glyphtools/transform/transformstepsupport.h"
#include "layout/featureset.h"
#include "outline/glyphanchors.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/glyphlayerselection.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "variations/fontvariationmetrics.h"
#include "variations/variations.masters.h"

namespace qm {

// ---------------------------------------------------------------------------
// Helpers shared by the step units

TOutlineContours PathContours(TOutlineElements& aElements) {
  // Gathers references to the contours of the paths, so a change made through the list is a change
  // of the paths themselves. Components are left out: a step that works through this list alone
  // does not move them. The list must not outlive the elements, and PathsChanged has to follow an
  // edit.
  TOutlineContours view(false);
  for (int i = 0; i < aElements.Count(); ++i)
    if (TOutlinePath* path = aElements.Items(i)->AsPath()) view.AddReference(path->Contour());
  return view;
}

// Edits through PathContours bypass the elements, so each path is told of the change afterwards,
// and then the outline as a whole.
void PathsChanged(TOutlineBase& aOutline) {
  TOutlineElements& elements = aOutline.Elements();
  for (int i = 0; i < elements.Count(); ++i)
    if (TOutlinePath* path = elements.Items(i)->AsPath()) path->Changed();
  aOutline.Changed();
}

// Saturates: a script's setting may lie far beyond what a font holds, and the
// run puts back a glyph whose result does not fit.
int32_t RoundHalfEven(double aValue) { return RoundToInt(aValue); }

// Brings a 64-bit value to the nearest 32-bit one instead of wrapping: 3000000000 becomes
// 2147483647.
int32_t Saturated(int64_t aValue) { return int32_t(std::clamp<int64_t>(aValue, INT32_MIN, INT32_MAX)); }

// The corner comes from a script as a plain number and is checked before the cast. A number
// outside the enumeration gives a default point instead of a corner of the ink box.
TCoordinatePoint InkCornerPoint(TOutlineBase& aOutline, int32_t aCorner) {
  if (aCorner < 0 || aCorner > int32_t(TCornerKind::ckRightBottom)) return {};
  return DoubleRectCornerKindPoint(aOutline.BoundingBoxInk(), TCornerKind(aCorner));
}

// The names run row by row from the top left, so 0 gives "LT", 4 gives "M" and 8 gives "RB". Other
// numbers give an empty text.
QString CornerAbbreviation(int32_t aCorner) {
  static const char* const kCorners[] = {"LT", "T", "RT", "L", "M", "R", "LB", "B", "RB"};
  return aCorner >= 0 && aCorner < 9 ? QString::fromLatin1(kCorners[aCorner]) : QString();
}

namespace {

// The six spaces put the line one level below the step's own element, which
// TTransformProgram::ToXMLString writes with four.
QString IntLine(const char* aName, int32_t aValue) {
  return Format(QStringLiteral("      <%s>%d</%s>"), {QString::fromLatin1(aName), aValue, QString::fromLatin1(aName)});
}

QString TextLine(const char* aName, const QString& aValue) {
  return Format(QStringLiteral("      <%s>%s</%s>"), {QString::fromLatin1(aName), aValue, QString::fromLatin1(aName)});
}

// Formats without regard to the user's locale, so the decimal separator is the same on every
// machine. Four decimals are kept: 12.34567 is stored as 12.3457.
QString DoubleLine(const char* aName, double aValue) {
  return TextLine(aName, FormatInvariant(QStringLiteral("%.4f"), aValue));
}

// Multiplies degrees into radians: 180 gives pi.
constexpr double kDegree = std::numbers::pi / 180;

}  // namespace

// The functions above are local to this unit; these three give the other step units lines of the
// same layout.
QString StepIntLine(const char* aName, int32_t aValue) { return IntLine(aName, aValue); }
QString StepTextLine(const char* aName, const QString& aValue) { return TextLine(aName, aValue); }
QString StepBoolLine(const char* aName, bool aValue) { return TextLine(aName, BoolToXMLText(aValue)); }

// ---------------------------------------------------------------------------
// Position

QString TTransformFeatureOutlinePosition::AroundString() const { return CornerAbbreviation(AroundCorner); }

// Called with one child element of the step at a time. Settings that a script leaves out keep
// their defaults, and numbers are stored unchecked, so the methods below have to cope with any
// Coverage and AroundCorner.
void TTransformFeatureOutlinePosition::ReadXMLProperty(const QDomElement& aChild) {
  const QString name = aChild.tagName();
  if (SameXMLName(name, "Coverage")) Coverage = ReadXMLInteger(aChild);
  else if (SameXMLName(name, "Horizontal")) Horizontal = ReadXMLInteger(aChild);
  else if (SameXMLName(name, "Vertical")) Vertical = ReadXMLInteger(aChild);
  else if (SameXMLName(name, "AroundCorner")) AroundCorner = ReadXMLInteger(aChild);
  else RaiseUnknownAttribute(aChild);
}

QString TTransformFeatureOutlinePosition::AddToXMLString(const QString& aXML) const {
  QString xml = AddXMLLine(aXML, IntLine("Coverage", Coverage));
  xml = AddXMLLine(xml, IntLine("Horizontal", Horizontal));
  xml = AddXMLLine(xml, IntLine("Vertical", Vertical));
  return AddXMLLine(xml, IntLine("AroundCorner", AroundCorner));
}

// The dash stands for the direction that the step leaves alone. A Coverage other than 0, 1 or 2
// gives an empty text.
QString TTransformFeatureOutlinePosition::ToFullString() const {
  switch (Coverage) {
    case 0: return Format(QStringLiteral("%s (%d, %d) %s"), {Caption(), Horizontal, Vertical, AroundString()});
    case 1: return Format(QStringLiteral("%s (%d, -) %s"), {Caption(), Horizontal, AroundString()});
    case 2: return Format(QStringLiteral("%s (-, %d) %s"), {Caption(), Vertical, AroundString()});
    default: return {};
  }
}

// Moves the layer so that the chosen corner of its ink box lands on the given position. Coverage 0
// acts in both directions, 1 horizontally and 2 vertically; with another value both distances are
// zero.
void TTransformFeatureOutlinePosition::TransformLayer() {
  TOutlineBase& outline = fGlyphLayer->Outline();
  const TCoordinatePoint point = InkCornerPoint(outline, AroundCorner);
  const bool horizontal = Coverage == 0 || Coverage == 1;
  const bool vertical = Coverage == 0 || Coverage == 2;
  // Taken apart as doubles: a setting near the integer limits would wrap.
  const double dx = horizontal ? double(Horizontal) - RoundHalfEven(point.X) : 0;
  const double dy = vertical ? double(Vertical) - RoundHalfEven(point.Y) : 0;
  outline.MoveOutline(dx, dy);
}

// ---------------------------------------------------------------------------
// Move

void TTransformFeatureOutlineMove::ReadXMLProperty(const QDomElement& aChild) {
  const QString name = aChild.tagName();
  if (SameXMLName(name, "Horizontal")) Horizontal = ReadXMLInteger(aChild);
  else if (SameXMLName(name, "Vertical")) Vertical = ReadXMLInteger(aChild);
  else RaiseUnknownAttribute(aChild);
}

QString TTransformFeatureOutlineMove::AddToXMLString(const QString& aXML) const {
  return AddXMLLine(AddXMLLine(aXML, IntLine("Horizontal", Horizontal)), IntLine("Vertical", Vertical));
}

QString TTransformFeatureOutlineMove::ToFullString() const {
  return Format(QStringLiteral("%s (%d, %d)"), {Caption(), Horizontal, Vertical});
}

void TTransformFeatureOutlineMove::TransformLayer() { fGlyphLayer->Outline().MoveOutline(Horizontal, Vertical); }

// ---------------------------------------------------------------------------
// Rotate

void TTransformFeatureOutlineRotate::ReadXMLProperty(const QDomElement& aChild) {
  if (ReadAroundProperty(aChild)) return;
  const QString name = aChild.tagName();
  // Angle2 holds degrees. An old Angle of 4500 becomes 45 degrees here, and saving writes Angle2
  // only, so a script is brought to the newer form when it is saved.
  if (SameXMLName(name, "Angle2")) Angle = ReadXMLDouble(aChild);
  // Older scripts: hundredths of a degree.
  else if (SameXMLName(name, "Angle")) Angle = ReadXMLInteger(aChild) / 100.0;
  else RaiseUnknownAttribute(aChild);
}

QString TTransformFeatureOutlineRotate::AddToXMLString(const QString& aXML) const {
  return AddXMLLine(AddAroundToXMLString(aXML), DoubleLine("Angle2", Angle));
}

QString TTransformFeatureOutlineRotate::ToFullString() const {
  // Shows the angle with its sign reversed, the same direction that TransformLayer passes to the
  // rotation.
  return Format(QStringLiteral("%s %.2f deg. "), {Caption(), -Angle}, InvariantFormatSettings()) + AroundString();
}

void TTransformFeatureOutlineRotate::TransformLayer() {
  TCoordinatePoint point;
  // A script may hold a reference type the dialog never offers: the origin.
  if (!GetAroundPoint(*fGlyphLayer, point)) point = {};
  TRotateRecord rotate;
  rotate.PerformPoint = point;
  // The sign is turned and degrees become radians: 90 gives -pi/2.
  rotate.TheAngle = -Angle * kDegree;
  TOutlineBase& outline = fGlyphLayer->Outline();
  TOutlineContours contours = PathContours(outline.Elements());
  // One matrix for all contours of the layer, so they turn together about the same point. Just the
  // paths are turned; neither components nor bearings are set here.
  contours.TransMatrix(rotate.Matrix());
  PathsChanged(outline);
}

// ---------------------------------------------------------------------------
// Scale

void TTransformFeatureOutlineScale::Perform(TFontContainer& aFont, int32_t aGlyphIndex, const TBaseLayer* aLayer,
                                            TSelectionTarget aTarget) {
  if (PreserveThickness) PerformPreservingThickness(aFont, aGlyphIndex, aLayer, aTarget);
  else TBaseTransformFeature::Perform(aFont, aGlyphIndex, aLayer, aTarget);
}

void TTransformFeatureOutlineScale::ReadXMLProperty(const QDomElement& aChild) {
  // The element may belong to the reference point; what is left are the step's own settings.
  // Horizontal and Vertical are percentages, and the compensation is held to 0..100, so 150 is
  // read as 100.
  if (ReadAroundProperty(aChild)) return;
  const QString name = aChild.tagName();
  if (SameXMLName(name, "Horizontal")) Horizontal = ReadXMLDouble(aChild);
  else if (SameXMLName(name, "Vertical")) Vertical = ReadXMLDouble(aChild);
  else if (SameXMLName(name, "PreserveBearings")) PreserveBearings = XMLTextToBool(ReadXMLNodeText(aChild));
  else if (SameXMLName(name, "PreserveThickness")) PreserveThickness = XMLTextToBool(ReadXMLNodeText(aChild));
  else if (SameXMLName(name, "ThicknessCompensation"))
    ThicknessCompensation = std::clamp(ReadXMLDouble(aChild), 0.0, 100.0);
  else RaiseUnknownAttribute(aChild);
}

QString TTransformFeatureOutlineScale::AddToXMLString(const QString& aXML) const {
  QString xml = AddAroundToXMLString(aXML);
  xml = AddXMLLine(xml, DoubleLine("Horizontal", Horizontal));
  xml = AddXMLLine(xml, DoubleLine("Vertical", Vertical));
  xml = AddXMLLine(xml, StepBoolLine("PreserveBearings", PreserveBearings));
  // The two thickness settings are written only when in use. A ThicknessCompensation set while
  // PreserveThickness is off is thus not saved, and a loaded step has its default.
  if (PreserveThickness) {
    xml = AddXMLLine(xml, StepBoolLine("PreserveThickness", PreserveThickness));
    xml = AddXMLLine(xml, DoubleLine("ThicknessCompensation", ThicknessCompensation));
  }
  return xml;
}

QString TTransformFeatureOutlineScale::ToFullString() const {
  QString text = Format(QStringLiteral("%s (%.2f, %.2f) "), {Caption(), Horizontal, Vertical},
                        InvariantFormatSettings()) +
                 AroundString();
  if (PreserveBearings) text += QStringLiteral(" preserve bearings");
  if (PreserveThickness)
    text += Format(QStringLiteral(" preserve thickness %.0f%%"), {ThicknessCompensation}, InvariantFormatSettings());
  return text;
}

// Scales one layer, either about a single point or each contour about its own corner. Bearings and
// reference point are measured first, because the scaling changes the outline they are taken from.
void TTransformFeatureOutlineScale::TransformLayer() {
  // Percentages become factors: 150 gives 1.5, and -100 mirrors.
  const double sx = Horizontal / 100, sy = Vertical / 100;
  TOutlineBase& outline = fGlyphLayer->Outline();
  TOutlineMetrics& metrics = fGlyphLayer->Metrics();
  const TLayerStart start = LayerStart(*fGlyphLayer);
  const int32_t left = start.Left, right = start.Right;
  TCoordinatePoint point;
  const bool aroundPoint = GetAroundPoint(*fGlyphLayer, point);
  TCM matrix = MatrixIdentity();
  if (aroundPoint) {
    outline.DoTransformScale(sx, sy, point, BaseLookup());
    // The same scaling again as a matrix, to be recorded for the composites that use this glyph as
    // a base.
    TResizeRecord resize;
    resize.ScaleX = sx;
    resize.ScaleY = sy;
    resize.V2PointOrgFrom = point;
    matrix = resize.Matrix();
  } else {
    // A corner number from a script that names none of the nine corners falls back to 0.
    const int32_t corner = AroundCorner >= 0 && AroundCorner < 9 ? AroundCorner : 0;
    outline.DoTransformScalePerContour(sx, sy, TCornerKind(corner));
  }
  // Read after the scaling but before the bearings are set, so the recorded map gets the ink edge
  // that the matrix itself produced.
  const double inkLeft = outline.BoundingBoxInk().Left;
  // Without PreserveBearings the bearings grow with the horizontal factor: 50 and 30 at 150
  // percent become 75 and 45. The vertical factor has no part in it.
  if (PreserveBearings) metrics.InitSB(left, right);
  else metrics.InitSB(RoundHalfEven(left * sx), RoundHalfEven(right * sx));
  // Scaling per contour moves each contour differently, so no single matrix describes it and no
  // map is recorded.
  if (aroundPoint) RecordBaseMap(fGlyph->GlyphIndex(), *fGlyphLayer, matrix, inkLeft);
}

// Scales the chosen master layers of a glyph in one call, so that the thickness solver sees them
// together. It works in four stages: choose the layers, refuse glyphs that cannot be handled,
// measure every layer, then scale and finish each one. Refusals come before the first change, so
// such a glyph stays as it was.
void TTransformFeatureOutlineScale::PerformPreservingThickness(TFontContainer& aFont, int32_t aGlyphIndex,
                                                               const TBaseLayer* aLayer, TSelectionTarget aTarget) {
  TGlyphContainer* glyph = GlyphAt(aFont, aGlyphIndex);
  std::vector<TGlyphLayerMaster*> layers;
  for (const auto& layer : glyph->Layers()) {
    auto* master = dynamic_cast<TGlyphLayerMaster*>(layer.get());
    // Only master layers take part; a layer of another kind is passed over whatever the target is.
    if (!master) continue;
    const bool take = aTarget == TSelectionTarget::stAllLayers ||
                      (aTarget == TSelectionTarget::stVisibleLayers && master->Master() && master->Master()->Visible());
    if (take) layers.push_back(master);
  }
  // If the active layer is not found in this glyph, the list stays empty and the glyph is left
  // alone without being reported as skipped.
  if (aTarget == TSelectionTarget::stActiveLayer)
    if (TGlyphLayerMaster* layer = glyph->Layers().FindByLayer(aLayer)) layers.push_back(layer);
  if (layers.empty()) return;
  fAcrossLayers = layers.size() > 1;
  // Components must follow bases scaled in this run, or they would be
  // distorted twice; stroked paths have no outline to keep thick.
  fFontContainer = &aFont;
  // This path does not go through the base class's Perform, so it sets the current font, glyph and
  // layer itself. TryGetBaseMap below is given neither font nor layer as an argument.
  fGlyph = glyph;
  fGlyphLayer = layers.front();
  // The elements of the first layer decide for the whole glyph. One component without a recorded
  // base map, or one stroked path, is enough to skip it in all layers.
  TOutlineElements& elements = layers.front()->Outline().Elements();
  for (int i = 0; i < elements.Count(); ++i) {
    TOutlineElement* element = elements.Items(i);
    TCM base;
    if (const TOutlineComponent* component = element->AsComponent()) {
      if (!TryGetBaseMap(component->Component(), base)) {
        AddSkipped(aGlyphIndex, TTransformSkipReason::tsrBaseOutsideRange);
        return;
      }
    } else if (element->IsStroked()) {
      AddSkipped(aGlyphIndex, TTransformSkipReason::tsrStrokedPath);
      return;
    }
  }
  const double sx = Horizontal / 100, sy = Vertical / 100;
  // Releases the metrics instance on every way out of the method, also when a call raises. It
  // holds a reference to the member, so it acts on whichever instance is current then.
  struct TFree {
    std::unique_ptr<TMetricsInstance>& Instance;
    ~TFree() { Instance.reset(); }
  } freeOnExit{fMetricsInstance};
  struct TStart {
    int32_t Left = 0, Right = 0;
    TCoordinatePoint Reference;
  };
  // starts and work are filled in the order of layers, so one index addresses the same layer in
  // all three, and the report's Unsolved list is read with it too. A layer left out of one of them
  // would shift the rest.
  std::vector<TStart> starts;
  std::vector<deform::TKeepThicknessLayer> work;
  for (TGlyphLayerMaster* layer : layers) {
    fGlyphLayer = layer;
    // Each layer is measured with the metrics of its own master. The instance is released again
    // before the next layer, and a layer without a base layer is measured without one.
    fMetricsInstance = layer->BaseLayer() ? aFont.FontMasters().MetricsNeeded(*layer->BaseLayer()) : nullptr;
    const TLayerStart measured = LayerStart(*layer);
    TStart start;
    start.Left = measured.Left;
    start.Right = measured.Right;
    // There is no per-contour point on this path: such layers scale about the origin.
    if (!GetAroundPoint(*layer, start.Reference)) start.Reference = {};
    fMetricsInstance.reset();
    starts.push_back(start);
    layer->Outline().RemoveHintingData();
    work.push_back({&layer->Outline(), layer->BaseLayer(), start.Reference});
  }
  deform::TKeepThicknessReport report;
  // Takes the percentages as they are, not the factors sx and sy. The contours are done after this
  // call; components, anchors and bearings are still to follow in the loop below.
  deform::ScaleKeepingThickness(aFont, work, Horizontal, Vertical, ThicknessCompensation, &report);
  for (size_t i = 0; i < layers.size(); ++i) {
    TGlyphLayerMaster* layer = layers[i];
    // Unsolved holds positions in work. Only the layer named there is left out; the other layers
    // of the glyph are still finished.
    if (std::find(report.Unsolved.begin(), report.Unsolved.end(), int(i)) != report.Unsolved.end()) {
      // Its contours stayed; so do its components, anchors and bearings.
      AddSkipped(aGlyphIndex, TTransformSkipReason::tsrCoordinatesOutOfRange);
      continue;
    }
    fGlyphLayer = layer;
    fMetricsInstance = layer->BaseLayer() ? aFont.FontMasters().MetricsNeeded(*layer->BaseLayer()) : nullptr;
    TResizeRecord resize;
    resize.ScaleX = sx;
    resize.ScaleY = sy;
    resize.V2PointOrgFrom = starts[i].Reference;
    // Built from the reference point measured before the scaling. Measuring it again now would
    // give a point of the changed outline.
    const TCM matrix = resize.Matrix();
    TOutlineBase& outline = layer->Outline();
    TOutlineElements& layerElements = outline.Elements();
    for (int e = 0; e < layerElements.Count(); ++e)
      if (TOutlineComponent* component = layerElements.Items(e)->AsComponent()) {
        // BaseLookup lets the component take into account how its base was scaled earlier in the
        // run, which the check at the top has made sure of for the first layer.
        component->TransMatrixFollowing(matrix, BaseLookup());
        component->Changed();
      }
    aFont.FeatureSet().Anchors().TransMatrix(glyph, layer->BaseLayer(), matrix);
    // The outline is told of the change before its ink box is read, since the components have just
    // moved.
    outline.Changed();
    const double inkLeft = outline.BoundingBoxInk().Left;
    // The same bearing rule as in TransformLayer, applied to the values measured before the call:
    // a left bearing of 40 at 50 percent becomes 20.
    if (PreserveBearings) layer->Metrics().InitSB(starts[i].Left, starts[i].Right);
    else layer->Metrics().InitSB(RoundHalfEven(starts[i].Left * sx), RoundHalfEven(starts[i].Right * sx));
    RecordBaseMap(aGlyphIndex, *layer, matrix, inkLeft);
    fMetricsInstance.reset();
    // The selection is cleared for each finished layer; an unsolved layer keeps its own.
    layer->Selection().Clear();
  }
}

// ---------------------------------------------------------------------------
// Mirror

void TTransformFeatureOutlineMirror::ReadXMLProperty(const QDomElement& aChild) {
  const QString name = aChild.tagName();
  if (SameXMLName(name, "Horizontal")) Horizontal = XMLTextToBool(ReadXMLNodeText(aChild));
  else if (SameXMLName(name, "Vertical")) Vertical = XMLTextToBool(ReadXMLNodeText(aChild));
  else if (SameXMLName(name, "PreserveBearings")) PreserveBearings = XMLTextToBool(ReadXMLNodeText(aChild));
  else RaiseUnknownAttribute(aChild);
}

QString TTransformFeatureOutlineMirror::AddToXMLString(const QString& aXML) const {
  QString xml = AddXMLLine(aXML, StepBoolLine("Horizontal", Horizontal));
  xml = AddXMLLine(xml, StepBoolLine("Vertical", Vertical));
  return AddXMLLine(xml, StepBoolLine("PreserveBearings", PreserveBearings));
}

QString TTransformFeatureOutlineMirror::ToFullString() const {
  QString text = Caption();
  if (Horizontal) text += QStringLiteral(" Horizontal");
  if (Vertical) text += QStringLiteral(" Vertical");
  if (PreserveBearings) text += QStringLiteral(" preserve bearings");
  return text;
}

// Mirrors about the centre of the ink as it was before the step. With ink from 100 to 300 the
// centre is 200, and a point at 120 goes to 280, so the ink box keeps its place until the bearings
// are set.
void TTransformFeatureOutlineMirror::TransformLayer() {
  TOutlineBase& outline = fGlyphLayer->Outline();
  TOutlineMetrics& metrics = fGlyphLayer->Metrics();
  const TLayerStart start = LayerStart(*fGlyphLayer);
  const int32_t left = start.Left, right = start.Right;
  const TCoordinatePoint centre = DoubleRectCenter(start.Ink);
  const double sx = Horizontal ? -1 : 1, sy = Vertical ? -1 : 1;
  if (Horizontal || Vertical) outline.DoTransformScale(sx, sy, centre, BaseLookup());
  const double inkLeft = outline.BoundingBoxInk().Left;
  // Mirroring horizontally exchanges the sides, so bearings of 30 and 50 become 50 and 30. With
  // PreserveBearings they are set back to 30 and 50, and a purely vertical mirror without it
  // leaves them alone.
  if (PreserveBearings) metrics.InitSB(left, right);
  else if (Horizontal) metrics.InitSB(right, left);
  TResizeRecord resize;
  resize.ScaleX = sx;
  resize.ScaleY = sy;
  resize.V2PointOrgFrom = centre;
  // Recorded even if neither direction is set; the factors are then 1 and 1, and the map changes
  // nothing.
  RecordBaseMap(fGlyph->GlyphIndex(), *fGlyphLayer, resize.Matrix(), inkLeft);
}

// ---------------------------------------------------------------------------
// Skew

double TTransformFeatureOutlineSkew::LimitAngle(double aValue) {
  if (aValue > 180) aValue -= 360;
  return std::clamp(aValue, -75.0, 75.0);
}

// The inverse of the tangent, in degrees: a tangent of 1 gives 45.
double TTransformFeatureOutlineSkew::TangentToDegrees(double aValue) { return std::atan(aValue) * 180 / std::numbers::pi; }

void TTransformFeatureOutlineSkew::ReadXMLProperty(const QDomElement& aChild) {
  if (ReadAroundProperty(aChild)) return;
  // Three generations of the angles: degrees, tangents, hundredths of tangents.
  const QString name = aChild.tagName();
  // The number at the end of the name tells the unit. Horizontal with 100 is a tangent of 1.0 and
  // is kept as 45 degrees, the same as Horizontal2 with 1 or Horizontal3 with 45.
  if (SameXMLName(name, "Horizontal3")) fHorizontal = ReadXMLDouble(aChild);
  else if (SameXMLName(name, "Vertical3")) fVertical = ReadXMLDouble(aChild);
  else if (SameXMLName(name, "Horizontal2")) fHorizontal = TangentToDegrees(ReadXMLDouble(aChild));
  else if (SameXMLName(name, "Vertical2")) fVertical = TangentToDegrees(ReadXMLDouble(aChild));
  else if (SameXMLName(name, "Horizontal")) fHorizontal = TangentToDegrees(ReadXMLInteger(aChild) / 100.0);
  else if (SameXMLName(name, "Vertical")) fVertical = TangentToDegrees(ReadXMLInteger(aChild) / 100.0);
  else RaiseUnknownAttribute(aChild);
}

QString TTransformFeatureOutlineSkew::AddToXMLString(const QString& aXML) const {
  QString xml = AddAroundToXMLString(aXML);
  // Written in the newest form only, whichever of the three forms the setting was read from.
  xml = AddXMLLine(xml, DoubleLine("Horizontal3", fHorizontal));
  return AddXMLLine(xml, DoubleLine("Vertical3", fVertical));
}

QString TTransformFeatureOutlineSkew::ToFullString() const {
  return Format(QStringLiteral("%s (%.2f, %.2f) "), {Caption(), fHorizontal, fVertical}, InvariantFormatSettings()) +
         AroundString();
}

void TTransformFeatureOutlineSkew::TransformLayer() {
  // Applied to the stored angles, which a script can set to any value. The limit here is 80
  // degrees, wider than the 75 of LimitAngle; towards 90 degrees a skew grows without bound.
  const auto limit = [](double aValue) {
    if (aValue > 180) aValue -= 360;
    return std::clamp(aValue, -80.0, 80.0);
  };
  TCoordinatePoint point;
  if (!GetAroundPoint(*fGlyphLayer, point)) point = {};
  TSkewRecord skew;
  skew.PerformPoint = point;
  skew.AngleX = limit(fHorizontal) * kDegree;
  // The vertical angle is turned round and the horizontal one is not; a change of sign has to be
  // made for each on its own.
  skew.AngleY = -limit(fVertical) * kDegree;
  TOutlineBase& outline = fGlyphLayer->Outline();
  TOutlineContours contours = PathContours(outline.Elements());
  contours.TransMatrix(skew.Matrix());
  PathsChanged(outline);
}

// ---------------------------------------------------------------------------
// Points and contours

void TTransformFeatureOutlineOnOffCurve::ReadXMLProperty(const QDomElement& aChild) {
  if (SameXMLName(aChild.tagName(), "OnCurve")) OnCurve = XMLTextToBool(ReadXMLNodeText(aChild));
  else RaiseUnknownAttribute(aChild);
}

QString TTransformFeatureOutlineOnOffCurve::AddToXMLString(const QString& aXML) const {
  return AddXMLLine(aXML, StepBoolLine("OnCurve", OnCurve));
}

QString TTransformFeatureOutlineOnOffCurve::ToFullString() const {
  return Caption() + (OnCurve ? QStringLiteral(" (On)") : QStringLiteral(" (Off)"));
}

// Sets all points of a contour to the same kind. The test is made per contour, so in a layer with
// both curve kinds the quadratic contours change to off-curve while the cubic ones stay.
void TTransformFeatureOutlineOnOffCurve::TransformLayer() {
  TOutlineBase& outline = fGlyphLayer->Outline();
  TOutlineContours contours = PathContours(outline.Elements());
  for (int c = 0; c < contours.Count(); ++c) {
    TContour& contour = contours[c];
    // A cubic contour of off-curve points only would be no curve at all.
    if (contour.BezierCurve() == TBezierCurve::bcCubicCFF && !OnCurve) continue;
    for (int p = 0; p < contour.Count(); ++p) contour[p]->OnCurve = OnCurve;
  }
  PathsChanged(outline);
}

void TTransformFeatureOutlineOptimize::TransformLayer() { fGlyphLayer->Outline().OptimizeContours(1.0); }

// Works on the element list itself and not through PathContours, so telling the outline is enough
// here. Rounding below does the same.
void TTransformFeatureOutlineFixContourDirection::TransformLayer() {
  fGlyphLayer->Outline().Elements().CorrectContourDirections(0);
  fGlyphLayer->Outline().Changed();
}

void TTransformFeatureOutlineRound::TransformLayer() {
  fGlyphLayer->Outline().Elements().RoundCoordinates();
  fGlyphLayer->Outline().Changed();
}

void TTransformFeatureOutlineJoinContours::TransformLayer() {
  // A join that fails leaves the layer as far as it got; the run goes on.
  try {
    // RunTransformProgram passes on what a step raises and thereby ends the whole program, so the
    // exception has to be stopped here.
    fGlyphLayer->JoinContours();
  } catch (...) {
  }
}

// ---------------------------------------------------------------------------
// Round corners

void TTransformFeatureOutlineRoundCorners::ReadXMLProperty(const QDomElement& aChild) {
  const QString name = aChild.tagName();
  if (SameXMLName(name, "Radius")) Radius = ReadXMLInteger(aChild);
  else if (SameXMLName(name, "Scope")) {
    // Any other value counts as both, as the summary shows it.
    const int32_t scope = ReadXMLInteger(aChild);
    // AddToXMLString writes the enumerator's own value, so rcsOuter has to stay 0 and rcsInner 1
    // for a saved script to be read back with the same scope.
    Scope = scope == 0 ? TRoundCornerScope::rcsOuter
            : scope == 1 ? TRoundCornerScope::rcsInner
                         : TRoundCornerScope::rcsBoth;
  } else if (SameXMLName(name, "MaxAngle")) MaxAngle = ReadXMLInteger(aChild);
  else if (SameXMLName(name, "Absorb")) Absorb = ReadXMLInteger(aChild) != 0;
  else RaiseUnknownAttribute(aChild);
}

QString TTransformFeatureOutlineRoundCorners::AddToXMLString(const QString& aXML) const {
  QString xml = AddXMLLine(aXML, IntLine("Radius", Radius));
  xml = AddXMLLine(xml, IntLine("Scope", int32_t(Scope)));
  xml = AddXMLLine(xml, IntLine("MaxAngle", MaxAngle));
  return AddXMLLine(xml, IntLine("Absorb", Absorb ? 1 : 0));
}

QString TTransformFeatureOutlineRoundCorners::ToFullString() const {
  const QString scope = Scope == TRoundCornerScope::rcsOuter   ? QStringLiteral("outer")
                        : Scope == TRoundCornerScope::rcsInner ? QStringLiteral("inner")
                                                               : QStringLiteral("all");
  QString text = Format(QStringLiteral("%s r=%d %s"), {Caption(), Radius, scope});
  if (Absorb) text += QStringLiteral(" absorb");
  return text;
}

// Rounds the corners of one layer. On its own, a layer is analysed and rounded by itself. When
// several layers are worked on, each one is rounded by a plan shared by the glyph, because finding
// corners separately could pick different ones and give the masters different points.
void TTransformFeatureOutlineRoundCorners::TransformLayer() {
  TRoundCornerOptions options = InitRoundCornerOptions(Radius);
  options.Scope = Scope;
  options.MaxAngle = MaxAngle;
  options.Absorb = Absorb;
  TOutlineBase& outline = fGlyphLayer->Outline();
  TOutlineContours contours = PathContours(outline.Elements());
  if (!fAcrossLayers) {
    // Absorbed points are removed before the corners are rounded, so that the rounding works on
    // the contours without them.
    if (Absorb) RemoveOutlineAbsorbPoints(contours, FindOutlineAbsorbPoints(contours, options));
    RoundOutlineCorners(contours, options);
  } else {
    // One plan per glyph, made on its default master, keeps the masters compatible.
    if (fGlyph != fPlanGlyph) {
      fPlanGlyph = fGlyph;
      TGlyphLayerMaster* planLayer = fGlyph->Layers().DefaultMaster();
      // A glyph without a default master is planned on the layer that comes first.
      if (!planLayer) planLayer = fGlyphLayer;
      TOutlineContours planContours = PathContours(planLayer->Outline().Elements());
      // Emptied for each new glyph, so that sets of the previous glyph are not applied to this
      // one.
      fAbsorbSets.clear();
      if (Absorb) fOutlinePlan = PlanOutlineCornersWithIndices(planContours, options, fAbsorbSets);
      else fOutlinePlan = PlanOutlineCorners(planContours, options);
    }
    // The same sets of points are removed from each layer, which keeps the point structure alike
    // between the masters.
    if (Absorb) RemoveOutlineAbsorbPoints(contours, fAbsorbSets);
    // The shared plan says which corners to round; it is fitted to the contours of this layer
    // before it is applied, since the points lie elsewhere in each master.
    ApplyOutlineCornerPlans(contours, PlanOutlineCornersAt(contours, fOutlinePlan, options));
  }
  PathsChanged(outline);
}

}  // namespace qm
