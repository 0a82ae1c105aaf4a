// The metrics, effects, random, glyph, range and comment steps.
#include <cmath>
#include <numbers>

#include "document/glyphcontainer.h"
#include "foundation/utils.format.h"
#include "geometry/outlinecontours.h"
#include "glyphtools/transform/transformstepsupport.h"
#include "glyphtools/transform/transformsteps.h"
#include "outline/glyphlayer.h"
#include "outline/outlinebase.h"
#include "outline/outlineelements.h"
#include "outline/outlinemetrics.h"
#include "variations/fontvariationmetrics.h"

namespace qm {

// ---------------------------------------------------------------------------
// Width

void TTransformFeatureMetricsWidth::ReadXMLProperty(const QDomElement& aChild) {
  // The element names tested here are the ones AddToXMLString writes, so a renamed setting must
  // change in both places or stored scripts stop loading. A name that matches none of them goes to
  // RaiseUnknownAttribute and is not skipped.
  const QString name = aChild.tagName();
  if (SameXMLName(name, "WidthType")) WidthType = ReadXMLInteger(aChild);
  else if (SameXMLName(name, "Width")) Width = ReadXMLDouble(aChild);
  else if (SameXMLName(name, "Adjust")) Adjust = ReadXMLInteger(aChild);
  else RaiseUnknownAttribute(aChild);
}

// Each AddXMLLine result feeds the next call, so the order of the calls is the order of the
// elements in the script.
QString TTransformFeatureMetricsWidth::AddToXMLString(const QString& aXML) const {
  QString xml = AddXMLLine(aXML, StepIntLine("WidthType", WidthType));
  // Width is written in the invariant format, so a script does not depend on the decimal separator
  // of the user who saved it. Two decimals are kept: 33.333 is stored as 33.33 and comes back as
  // that.
  xml = AddXMLLine(xml, StepTextLine("Width", FormatInvariant(QStringLiteral("%.2f"), Width)));
  return AddXMLLine(xml, StepIntLine("Adjust", Adjust));
}

QString TTransformFeatureMetricsWidth::ToFullString() const {
  // Indexed by WidthType, so the order must follow its values 0 to 3. Only the percentage shows
  // decimals; a fixed width of 1500 reads "(fixed 1500)".
  static const char* const kTypes[] = {"%s (fixed %.0f)", "%s (increase %.0f)", "%s (decrease %.0f)",
                                       "%s (perc. %.2f)"};
  // Indexed by Adjust in the same way. The caption is part of the type pattern above, so with a
  // WidthType outside 0 to 3 only this side text is returned.
  static const char* const kSides[] = {" Both Sides", " Left Side", " Right Side"};
  QString text;
  // The one summary in the user's own number format.
  if (WidthType >= 0 && WidthType < 4)
    text = Format(QString::fromLatin1(kTypes[WidthType]), {Caption(), Width}, UserFormatSettings());
  if (Adjust >= 0 && Adjust < 3) text += QString::fromLatin1(kSides[Adjust]);
  return text;
}

void TTransformFeatureMetricsWidth::TransformLayer() {
  TOutlineMetrics& metrics = fGlyphLayer->Metrics();
  // The old advance is needed twice: as the base for the relative width types and for the
  // difference that Adjust distributes. It is therefore read before InitMetrics replaces it.
  const int32_t advance = metrics.IntValueAW();
  int32_t width = 0;
  switch (WidthType) {
    case 0: width = RoundHalfEven(Width); break;
    // The sum is formed in 64 bits, so a large setting cannot overflow before Saturated narrows
    // it.
    case 1: width = Saturated(int64_t(advance) + RoundHalfEven(Width)); break;
    case 2: width = Saturated(int64_t(advance) - RoundHalfEven(Width)); break;
    // Width is the new size in percent, not the change: 110 on an advance of 1000 gives 1100, and
    // 100 leaves it alone.
    case 3: width = RoundHalfEven(Width / 100 * advance); break;
    default: break;
  }
  // A decrease may exceed the advance: 1000 less 1500 would be -500, which becomes 0.
  width = std::max(width, 0);
  const int32_t left = metrics.IntValueLSB();
  switch (Adjust) {
    case 0:
      // Half of the change goes to the left bearing and the rest is left for the right. From 1000
      // to 1500 with a left bearing of 50, the new left bearing is 50 + 250 = 300.
      metrics.InitMetrics(Saturated(left + int64_t(RoundHalfEven((double(width) - advance) / 2.0))), width, false);
      break;
    // The left side takes the whole change: the same glyph gets 50 + 1500 - 1000 = 550.
    case 1: metrics.InitMetrics(Saturated(int64_t(left) + width - advance), width, false); break;
    // The left bearing stays as it was, so the whole change falls on the right.
    case 2: metrics.InitMetrics(left, width, false); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Bearings and centring

void TTransformFeatureMetricsBearings::ReadXMLProperty(const QDomElement& aChild) {
  // Values and types are separate elements and are stored without checking one against the other,
  // so they may come in any order. The types are interpreted only in NewBearing and BearingText.
  const QString name = aChild.tagName();
  if (SameXMLName(name, "LeftSideValue")) LeftSideValue = ReadXMLInteger(aChild);
  else if (SameXMLName(name, "LeftSideType")) LeftSideType = ReadXMLInteger(aChild);
  else if (SameXMLName(name, "RightSideValue")) RightSideValue = ReadXMLInteger(aChild);
  else if (SameXMLName(name, "RightSideType")) RightSideType = ReadXMLInteger(aChild);
  else RaiseUnknownAttribute(aChild);
}

QString TTransformFeatureMetricsBearings::AddToXMLString(const QString& aXML) const {
  QString xml = AddXMLLine(aXML, StepIntLine("LeftSideValue", LeftSideValue));
  xml = AddXMLLine(xml, StepIntLine("LeftSideType", LeftSideType));
  xml = AddXMLLine(xml, StepIntLine("RightSideValue", RightSideValue));
  return AddXMLLine(xml, StepIntLine("RightSideType", RightSideType));
}

namespace {

QString BearingText(const char* aSide, int32_t aType, int32_t aValue) {
  // The null entry keeps the index equal to the type: 3 means the side is left alone and has no
  // text, while 4 is the percentage.
  static const char* const kTypes[] = {" %s:%d", " %s incr:%d", " %s decr:%d", nullptr, " %s perc:%d"};
  // The range test has to come first, since the last test indexes the table with aType. An empty
  // result simply drops the side from the summary.
  if (aType < 0 || aType > 4 || !kTypes[aType]) return {};
  return Format(QString::fromLatin1(kTypes[aType]), {QString::fromLatin1(aSide), aValue});
}

// Works out one side's bearing from the current one; both sides use it with their own type and
// value. Type 3 and unknown types fall to the default and return the bearing unchanged.
int32_t NewBearing(int32_t aBearing, int32_t aType, int32_t aValue) {
  switch (aType) {
    case 0: return aValue;
    case 1: return Saturated(int64_t(aBearing) + aValue);
    case 2: return Saturated(int64_t(aBearing) - aValue);
    // The product of two 32-bit values fits in 64 bits, so it is exact before the division. A
    // bearing of 50 at 120 percent becomes 60, and -40 at 50 percent becomes -20.
    case 4: return RoundHalfEven(double(int64_t(aBearing) * aValue) / 100);
    default: return aBearing;
  }
}

}  // namespace

QString TTransformFeatureMetricsBearings::ToFullString() const {
  return Caption() + BearingText("LS", LeftSideType, LeftSideValue) + BearingText("RS", RightSideType, RightSideValue);
}

void TTransformFeatureMetricsBearings::TransformLayer() {
  TOutlineMetrics& metrics = fGlyphLayer->Metrics();
  // Both new bearings are computed from the old metrics before InitSB runs, so setting one side
  // cannot influence the other.
  metrics.InitSB(NewBearing(metrics.IntValueLSB(), LeftSideType, LeftSideValue),
                 NewBearing(metrics.IntValueRSB(), RightSideType, RightSideValue));
}

void TTransformFeatureMetricsCenterGlyph::TransformLayer() {
  TOutlineMetrics& metrics = fGlyphLayer->Metrics();
  // The sum of the bearings is shared out again, so the space around the ink stays the same in
  // total. Bearings of 30 and 81 give 111, split into 55 and 56; a sum of -3 gives -1 and -2.
  const int64_t sum = int64_t(metrics.IntValueLSB()) + metrics.IntValueRSB();
  const int64_t left = sum / 2;  // truncated toward zero: the right side takes the odd unit
  // The right side is the remainder and not a second division, which would lose a unit whenever
  // the sum is odd.
  metrics.InitSB(Saturated(left), Saturated(sum - left));
}

// ---------------------------------------------------------------------------
// Italic

namespace {

// Ending of the summary for the italic and bold steps. Both flags together have a wording of their
// own, so the two single texts are never joined.
QString MetricsTail(bool aUpdate, bool aPreserve) {
  if (aUpdate && aPreserve) return QStringLiteral(" update and preserve");
  QString text;
  if (aUpdate) text += QStringLiteral(" update");
  if (aPreserve) text += QStringLiteral(" preserve bearings");
  return text;
}

}  // namespace

void TTransformFeatureEffectsItalic::ReadXMLProperty(const QDomElement& aChild) {
  const QString name = aChild.tagName();
  if (SameXMLName(name, "Angle")) Angle = ReadXMLDouble(aChild);
  else if (SameXMLName(name, "UpdateMetrics")) UpdateMetrics = XMLTextToBool(ReadXMLNodeText(aChild));
  else if (SameXMLName(name, "PreserveBearings")) PreserveBearings = XMLTextToBool(ReadXMLNodeText(aChild));
  else RaiseUnknownAttribute(aChild);
}

QString TTransformFeatureEffectsItalic::AddToXMLString(const QString& aXML) const {
  // Four decimals are stored, while the summary shows two: 12.34567 is saved as 12.3457 and
  // displayed as 12.35.
  QString xml = AddXMLLine(aXML, StepTextLine("Angle", FormatInvariant(QStringLiteral("%.4f"), Angle)));
  xml = AddXMLLine(xml, StepBoolLine("UpdateMetrics", UpdateMetrics));
  return AddXMLLine(xml, StepBoolLine("PreserveBearings", PreserveBearings));
}

QString TTransformFeatureEffectsItalic::ToFullString() const {
  return Format(QStringLiteral("%s %.2f deg."), {Caption(), Angle}, InvariantFormatSettings()) +
         MetricsTail(UpdateMetrics, PreserveBearings);
}

void TTransformFeatureEffectsItalic::TransformLayer() {
  TOutlineBase& outline = fGlyphLayer->Outline();
  TOutlineMetrics& metrics = fGlyphLayer->Metrics();
  // The bearings to put back are fetched before the outline is slanted, as the slant moves the ink
  // edges they are measured from.
  const TLayerStart start = LayerStart(*fGlyphLayer);
  const int32_t left = start.Left, right = start.Right;
  // As steep as a skew may be: near 90 degrees the tangent leaves the coordinates.
  double angle = Angle > 180 ? Angle - 360 : Angle;
  // Angles above 180 have been turned into negative ones by now, so 350 means -10 and passes the
  // limit unchanged, while 85 is cut to 80.
  angle = std::clamp(angle, -80.0, 80.0);
  // Without a metrics instance the height is 0, which puts the skew's reference point on the
  // baseline.
  const int32_t capHeight = fMetricsInstance ? fMetricsInstance->Metrics().CapHeight : 0;
  TSkewRecord skew;
  // The reference point lies at half the cap height. The division is between integers, so a cap
  // height of 701 gives 350.
  skew.PerformPoint = {0, double(capHeight / 2)};
  // The setting is in degrees and the skew record takes radians: 12 degrees become about 0.209.
  skew.AngleX = angle * std::numbers::pi / 180;
  skew.AngleY = 0;
  const TCM matrix = skew.Matrix();
  // Composites whose base was slanted earlier in the run follow it instead
  // of slanting twice.
  outline.TransMatrixFollowing(matrix, BaseLookup());
  // Read after the slant but before InitSB, so this is where the matrix alone put the ink, without
  // any shift from restoring the bearings.
  const double inkLeft = outline.BoundingBoxInk().Left;
  if (PreserveBearings) metrics.InitSB(left, right);
  // Comes last, so the layer handed over already has its final bearings; inkLeft supplies the ink
  // position from before they were restored.
  RecordBaseMap(fGlyph->GlyphIndex(), *fGlyphLayer, matrix, inkLeft);
}

// ---------------------------------------------------------------------------
// Bold, thin, hollow, inverse

QString TTransformFeatureEffectsThickness::ToFullString() const {
  QString text = Format(QStringLiteral("%s (%d, %d)"), {Caption(), Horizontal, Vertical});
  if (PreserveBearings) text += QStringLiteral(" preserve bearings");
  return text;
}

// Shared by bold, thin and hollow. Bold appends one more line to the result, the other two return
// it as it is.
QString TTransformFeatureEffectsThickness::AddThicknessLines(const QString& aXML) const {
  QString xml = AddXMLLine(aXML, StepIntLine("Horizontal", Horizontal));
  xml = AddXMLLine(xml, StepIntLine("Vertical", Vertical));
  return AddXMLLine(xml, StepBoolLine("PreserveBearings", PreserveBearings));
}

// Returns false for a name it does not know and raises nothing, so that the caller can first try
// settings of its own. Bold needs this for UpdateMetrics.
bool TTransformFeatureEffectsThickness::ReadThicknessProperty(const QDomElement& aChild) {
  const QString name = aChild.tagName();
  if (SameXMLName(name, "Horizontal")) Horizontal = ReadXMLInteger(aChild);
  else if (SameXMLName(name, "Vertical")) Vertical = ReadXMLInteger(aChild);
  else if (SameXMLName(name, "PreserveBearings")) PreserveBearings = XMLTextToBool(ReadXMLNodeText(aChild));
  else return false;
  return true;
}

// Wraps a change to the outline for bold, thin and hollow. The change runs in any case, and
// PreserveBearings only decides whether the old bearings are set again.
void TTransformFeatureEffectsThickness::KeepBearings(const std::function<void()>& aChange) {
  TOutlineMetrics& metrics = fGlyphLayer->Metrics();
  // Must be read before aChange: afterwards the metrics may already reflect the thicker or thinner
  // outline.
  const int32_t left = metrics.IntValueLSB(), right = metrics.IntValueRSB();
  aChange();
  if (PreserveBearings) metrics.InitSB(left, right);
}

void TTransformFeatureEffectsBold::ReadXMLProperty(const QDomElement& aChild) {
  if (ReadThicknessProperty(aChild)) return;
  if (SameXMLName(aChild.tagName(), "UpdateMetrics")) UpdateMetrics = XMLTextToBool(ReadXMLNodeText(aChild));
  else RaiseUnknownAttribute(aChild);
}

QString TTransformFeatureEffectsBold::AddToXMLString(const QString& aXML) const {
  return AddXMLLine(AddThicknessLines(aXML), StepBoolLine("UpdateMetrics", UpdateMetrics));
}

// Replaces the shared summary because bold has a second flag to show; with both set, the default
// step ends in "(25, 20) update and preserve".
QString TTransformFeatureEffectsBold::ToFullString() const {
  return Format(QStringLiteral("%s (%d, %d)"), {Caption(), Horizontal, Vertical}) +
         MetricsTail(UpdateMetrics, PreserveBearings);
}

void TTransformFeatureEffectsBold::TransformLayer() {
  KeepBearings([this] { fGlyphLayer->Outline().ChangeThickness(Horizontal, Vertical); });
}

void TTransformFeatureEffectsThin::ReadXMLProperty(const QDomElement& aChild) {
  // Thin has only the shared settings, so a name that ReadThicknessProperty turns down is unknown
  // here, UpdateMetrics included.
  if (!ReadThicknessProperty(aChild)) RaiseUnknownAttribute(aChild);
}

QString TTransformFeatureEffectsThin::AddToXMLString(const QString& aXML) const { return AddThicknessLines(aXML); }

void TTransformFeatureEffectsThin::TransformLayer() {
  KeepBearings([this] {
    // Thin is the bold operation with the signs reversed: the default 10 is passed as -10. The
    // negation is done in 64 bits because the lowest 32-bit value has no positive counterpart in
    // 32 bits.
    fGlyphLayer->Outline().ChangeThickness(Saturated(-int64_t(Horizontal)), Saturated(-int64_t(Vertical)));
  });
}

void TTransformFeatureEffectsHollow::ReadXMLProperty(const QDomElement& aChild) {
  if (!ReadThicknessProperty(aChild)) RaiseUnknownAttribute(aChild);
}

QString TTransformFeatureEffectsHollow::AddToXMLString(const QString& aXML) const { return AddThicknessLines(aXML); }

void TTransformFeatureEffectsHollow::TransformLayer() {
  KeepBearings([this] {
    fGlyphLayer->Outline().Elements().MakeHollow(Horizontal, Vertical);
    // MakeHollow edits the elements directly, so the outline has to be told. This happens inside
    // the callback, before KeepBearings puts the bearings back.
    fGlyphLayer->Outline().Changed();
  });
}

void TTransformFeatureEffectsInverse::TransformLayer() {
  TOutlineBase& outline = fGlyphLayer->Outline();
  TOutlineMetrics& metrics = fGlyphLayer->Metrics();
  TOutlineElements& elements = outline.Elements();
  // The offset and advance are taken before anything is reversed or added, so the block is sized
  // from the glyph as it was.
  const int32_t origin = RoundHalfEven(metrics.HorizontalOffset());
  const int32_t advance = RoundHalfEven(metrics.ValueAW());
  const int32_t top = ClippingAscender(), bottom = ClippingDescender();
  // The block takes the layer's own curve kind and its outer direction:
  // clockwise for quadratic outlines, counter-clockwise for cubic ones.
  TBezierCurve curve = TBezierCurve::bcQuadraticTTF;
  // The first path element decides the curve kind. Elements that are not paths are passed over,
  // and with no path at all the quadratic kind set above stays.
  for (int i = 0; i < elements.Count(); ++i)
    if (TOutlinePath* path = elements.Items(i)->AsPath()) {
      curve = path->Contour().BezierCurve();
      break;
    }
  // Reversing has to happen before the block is added, or the block would be turned as well. The
  // old outer contours then run against the block and appear as holes in it.
  elements.ChangeContourDirections();
  TContour& block = elements.AddPath(curve)->Contour();
  // The block reaches two units past the advance on both sides: origin 0 and advance 600 give -2
  // to 602. Neighbouring inverted glyphs therefore overlap slightly.
  const int32_t left = Saturated(int64_t(origin) - 2), right = Saturated(int64_t(origin) + advance + 2);
  // With y pointing up, top left, top right, bottom right, bottom left runs clockwise; the other
  // branch visits the same corners the opposite way. Swapping the order would undo the contrast
  // with the reversed contours.
  if (curve == TBezierCurve::bcQuadraticTTF) {
    block.AddNewPoint(left, top, true);
    block.AddNewPoint(right, top, true);
    block.AddNewPoint(right, bottom, true);
    block.AddNewPoint(left, bottom, true);
  } else {
    block.AddNewPoint(left, top, true);
    block.AddNewPoint(left, bottom, true);
    block.AddNewPoint(right, bottom, true);
    block.AddNewPoint(right, top, true);
  }
  PathsChanged(outline);
}

// ---------------------------------------------------------------------------
// Random movement

void TTransformFeatureEffectsRandomMovePoints::ResetRun() {
  TBaseTransformFeature::ResetRun();
  // A set Seed makes every run repeat the same movements. Otherwise two 32-bit draws from the
  // system are combined, one of them shifted into the upper half, to fill the 64-bit seed.
  fRandom.seed(Seed ? *Seed : (uint64_t(std::random_device{}()) << 32) ^ std::random_device{}());
  // Keeps TransformLayer from seeding again for each layer, so all layers of a run draw from one
  // continuing sequence.
  fSeeded = true;
}

// Gives a random offset for one axis. The early return leaves the generator untouched, so an axis
// with such a range uses up no number of the sequence.
int32_t TTransformFeatureEffectsRandomMovePoints::Draw(int32_t aRange) {
  // A range of 0 or 1 moves nothing; what a negative one should do is
  // unsettled, so it moves nothing either.
  if (aRange <= 1) return 0;
  // aRange is the count of possible offsets, not the largest one, and the distribution includes
  // both ends. A range of 100 gives -50 to 49, and a range of 5 gives -2 to 2.
  return int32_t(std::uniform_int_distribution<int32_t>(0, aRange - 1)(fRandom)) - aRange / 2;
}

void TTransformFeatureEffectsRandomMovePoints::ReadXMLProperty(const QDomElement& aChild) {
  const QString name = aChild.tagName();
  if (SameXMLName(name, "MoveType")) MoveType = ReadXMLInteger(aChild);
  else if (SameXMLName(name, "MaxHorizontal")) MaxHorizontal = ReadXMLInteger(aChild);
  else if (SameXMLName(name, "MaxVertical")) MaxVertical = ReadXMLInteger(aChild);
  else RaiseUnknownAttribute(aChild);
}

QString TTransformFeatureEffectsRandomMovePoints::AddToXMLString(const QString& aXML) const {
  QString xml = AddXMLLine(aXML, StepIntLine("MoveType", MoveType));
  xml = AddXMLLine(xml, StepIntLine("MaxHorizontal", MaxHorizontal));
  return AddXMLLine(xml, StepIntLine("MaxVertical", MaxVertical));
}

QString TTransformFeatureEffectsRandomMovePoints::ToFullString() const {
  static const char* const kTypes[] = {"%s all (%d, %d)", "%s on curve (%d, %d)", "%s off curve (%d, %d)"};
  // The pattern also carries the caption, so an unknown MoveType gives an entirely empty summary;
  // TransformLayer moves no points for it either.
  if (MoveType < 0 || MoveType > 2) return {};
  return Format(QString::fromLatin1(kTypes[MoveType]), {Caption(), MaxHorizontal, MaxVertical});
}

void TTransformFeatureEffectsRandomMovePoints::TransformLayer() {
  // Covers a layer that is transformed without a preceding ResetRun; the generator would otherwise
  // start from its fixed default seed.
  if (!fSeeded) ResetRun();
  TOutlineBase& outline = fGlyphLayer->Outline();
  TOutlineContours contours = PathContours(outline.Elements());
  for (int c = 0; c < contours.Count(); ++c) {
    TContour& contour = contours[c];
    for (int p = 0; p < contour.Count(); ++p) {
      TTrueTypePoint* point = contour[p];
      const bool moves = MoveType == 0 || (MoveType == 1 && point->OnCurve) || (MoveType == 2 && !point->OnCurve);
      // Skipped points draw no numbers, so with the same Seed the offsets a point receives also
      // depend on MoveType.
      if (!moves) continue;
      // The two draws are separate statements so that their order is fixed, horizontal first. As
      // arguments of one call their order would be unspecified, and a seeded run could differ
      // between compilers.
      const int32_t dx = Draw(MaxHorizontal);
      const int32_t dy = Draw(MaxVertical);
      point->Coordinate.X += dx;
      point->Coordinate.Y += dy;
    }
  }
  // The points were changed in place, so the outline is notified once after the loops and not for
  // each point.
  PathsChanged(outline);
}

// ---------------------------------------------------------------------------
// Ranges, insertions, composites, comments

namespace {

// Counterpart of EscapePercentText in the AddToXMLString methods below. It starts from the node's
// raw text, and reading and writing have to keep to the same notation for names and characters to
// survive a save and reload.
QString ReadPercentText(const QDomElement& aChild) { return UnescapePercentText(ReadXMLNodeRawText(aChild)); }

}  // namespace

void TTransformFeatureGlyphOverrideRangeByCodepoints::ReadXMLProperty(const QDomElement& aChild) {
  if (SameXMLName(aChild.tagName(), "Characters")) Characters = ReadPercentText(aChild);
  else RaiseUnknownAttribute(aChild);
}

QString TTransformFeatureGlyphOverrideRangeByCodepoints::AddToXMLString(const QString& aXML) const {
  return AddXMLLine(aXML, StepTextLine("Characters", EscapePercentText(Characters)));
}

QString TTransformFeatureGlyphOverrideRangeByCodepoints::ToFullString() const { return Caption() + u' ' + Characters; }

void TTransformFeatureGlyphOverrideRangeByGlyphNames::ReadXMLProperty(const QDomElement& aChild) {
  if (SameXMLName(aChild.tagName(), "GlyphNames")) GlyphNames = ReadPercentText(aChild);
  else RaiseUnknownAttribute(aChild);
}

QString TTransformFeatureGlyphOverrideRangeByGlyphNames::AddToXMLString(const QString& aXML) const {
  return AddXMLLine(aXML, StepTextLine("GlyphNames", EscapePercentText(GlyphNames)));
}

QString TTransformFeatureGlyphOverrideRangeByGlyphNames::ToFullString() const { return Caption() + u' ' + GlyphNames; }

void TTransformFeatureGlyphInsertGlyphs::ReadXMLProperty(const QDomElement& aChild) {
  const QString name = aChild.tagName();
  if (SameXMLName(name, "GlyphNames")) GlyphNames = ReadPercentText(aChild);
  else if (SameXMLName(name, "Ranges")) Ranges = XMLTextToBool(ReadXMLNodeText(aChild));
  else RaiseUnknownAttribute(aChild);
}

QString TTransformFeatureGlyphInsertGlyphs::AddToXMLString(const QString& aXML) const {
  // GlyphNames is percent-escaped as free text, while Ranges is a plain flag; ReadXMLProperty
  // decodes each accordingly.
  return AddXMLLine(AddXMLLine(aXML, StepTextLine("GlyphNames", EscapePercentText(GlyphNames))),
                    StepBoolLine("Ranges", Ranges));
}

// Ranges is not part of the summary, so two steps that differ only in it look alike.
QString TTransformFeatureGlyphInsertGlyphs::ToFullString() const { return Caption() + u' ' + GlyphNames; }

void TTransformFeatureGlyphInsertCharacters::ReadXMLProperty(const QDomElement& aChild) {
  const QString name = aChild.tagName();
  if (SameXMLName(name, "Characters")) Characters = ReadPercentText(aChild);
  else if (SameXMLName(name, "OverrideRange")) OverrideRange = XMLTextToBool(ReadXMLNodeText(aChild));
  else RaiseUnknownAttribute(aChild);
}

QString TTransformFeatureGlyphInsertCharacters::AddToXMLString(const QString& aXML) const {
  return AddXMLLine(AddXMLLine(aXML, StepTextLine("Characters", EscapePercentText(Characters))),
                    StepBoolLine("OverrideRange", OverrideRange));
}

// OverrideRange is likewise left out of the summary.
QString TTransformFeatureGlyphInsertCharacters::ToFullString() const { return Caption() + u' ' + Characters; }

void TTransformFeatureGlyphCompleteComposites::ReadXMLProperty(const QDomElement& aChild) {
  if (SameXMLName(aChild.tagName(), "Mechanism")) Mechanism = ReadXMLInteger(aChild);
  else RaiseUnknownAttribute(aChild);
}

QString TTransformFeatureGlyphCompleteComposites::AddToXMLString(const QString& aXML) const {
  return AddXMLLine(aXML, StepIntLine("Mechanism", Mechanism));
}

QString TTransformFeatureGlyphCompleteComposites::ToFullString() const {
  // Indexed by Mechanism, so the order must follow its values 0 to 3.
  static const char* const kMechanisms[] = {"%s - Auto", "%s - Anchor Based", "%s - Anchor Based Reposition",
                                            "%s - Composite Data"};
  // An unknown mechanism still shows the caption, unlike the random movement summary, which is
  // then empty.
  if (Mechanism < 0 || Mechanism > 3) return Caption();
  return Format(QString::fromLatin1(kMechanisms[Mechanism]), {Caption()});
}

void TTransformFeatureGlyphDecomposeComposites::TransformLayer() { fGlyphLayer->Decompose(); }

void TTransformFeatureOtherComments::ReadXMLProperty(const QDomElement& aChild) {
  // The comment is stored as ordinary escaped XML text, not in the percent notation of the glyph
  // and character lists, so it pairs with EscapeXMLText below.
  if (SameXMLName(aChild.tagName(), "Content")) Content = ReadXMLNodeText(aChild);
  else RaiseUnknownAttribute(aChild);
}

QString TTransformFeatureOtherComments::AddToXMLString(const QString& aXML) const {
  return AddXMLLine(aXML, StepTextLine("Content", EscapeXMLText(Content)));
}

QString TTransformFeatureOtherComments::ToFullString() const {
  // Trimming comes before the cut, so blank lines at the start do not use up the 40 characters.
  QString preview = Trim(Content).left(40);
  // Line breaks become spaces to keep the preview on one line. This follows the cut, so each break
  // has counted as two of the 40 characters and the preview can end up shorter.
  preview.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  return Caption() + QStringLiteral(" - ") + preview;
}

}  // namespace qm
