/*
 * Computes side bearings on demand from the advances, the offsets and the outline's boxes, and
 * turns a requested bearing back into an outline move or a new advance. UpdateLinkedMetrics takes
 * the text in effect for a metric, has TBasicExpression evaluate it, and answers its function
 * calls through ResolveExpressionFunction, which may read another glyph's metrics. Results are
 * applied as they come, so a later metric is evaluated against what the earlier ones left. Arrays
 * and streams share one metric order: LSB, RSB, AW, TSB, BSB, AH.
 */
#include "outline/outlinemetrics.h"

#include <cmath>
#include <memory>

#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/utils.format.h"
#include "outline/fontcore.h"
#include "outline/glyphcore.h"
#include "outline/glyphlayer.h"
#include "outline/glyphlayers.h"
#include "outline/outlinebase.h"
#include "variations/fontvariationmetrics.h"
#include "variations/variations.accessors.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// A smaller change counts as none: a width of 600.00005 over a stored 600 is neither stored nor
// signalled.
constexpr double kChangeTolerance = 1e-4;
using D = TExpressionDestination;

// A NaN compares as not different, so InitAW, InitAH and SetVerticalOffset keep the old value when
// given one.
bool Differs(double a, double b) { return std::fabs(a - b) > kChangeTolerance; }

// ResolveExpressionFunction falls back on these names when an expression gives no function, so
// they must match the strings it compares against.
const char* DestinationName(D aDestination) {
  switch (aDestination) {
    case D::edLSB: return "lsb";
    case D::edRSB: return "rsb";
    case D::edAW: return "aw";
    case D::edTSB: return "tsb";
    case D::edBSB: return "bsb";
    case D::edAH: return "ah";
  }
  return "";
}

// Without an outline the box is all zeros: at offset 0 the LSB reads 0 and the RSB equals the
// whole advance width.
TDoubleRect InkBox(TOutlineBase* aOutline) { return aOutline ? aOutline->BoundingBoxInkFlattened() : TDoubleRect{}; }

}  // namespace

TOutlineMetrics::TOutlineMetrics(TBaseGlyphLayer* aParent) : fParent(aParent) {
  // Set explicitly, because the braces in the declaration give whichever enumerator is numbered
  // zero.
  fTargets.fill(TExpressionTarget::etValue);
  fValid.fill(true);
}

TOutlineMetrics::~TOutlineMetrics() { fOnChange = nullptr; }

void TOutlineMetrics::Changed() {
  if (fOnChange) fOnChange(this);
}

// Looked up anew on each call and null without a parent, so every use has to test it.
TOutlineBase* TOutlineMetrics::Outline() const { return fParent ? fParent->Main().Outline() : nullptr; }

// ---------------------------------------------------------------------------
// Values

double TOutlineMetrics::ValueLSB() const { return InkBox(Outline()).Left - fHorizontalOffset; }
// At offset 0, width 600 and right ink edge 550 give 50; an edge at 620 gives -20, an overhang.
double TOutlineMetrics::ValueRSB() const { return fHorizontalOffset + fAdvanceWidth - InkBox(Outline()).Right; }
// Linked metrics read and set the horizontal bearings through this reverse-slanted box, not
// through the plain ink box of ValueLSB.
double TOutlineMetrics::ValueLSBSlanted() const {
  TOutlineBase* outline = Outline();
  return (outline ? outline->BoundingBoxRevSlantedFlattened().Left : 0) - fHorizontalOffset;
}
double TOutlineMetrics::ValueRSBSlanted() const {
  TOutlineBase* outline = Outline();
  return fHorizontalOffset + fAdvanceWidth - (outline ? outline->BoundingBoxRevSlantedFlattened().Right : 0);
}
// In these boxes Bottom is the larger y, so it is the upper ink edge: offset 880 and Bottom 700
// give 180.
double TOutlineMetrics::ValueTSB() const { return fVerticalOffset - InkBox(Outline()).Bottom; }
// Measured up from the cell's lower edge: height 1000, offset 880 and lowest ink at -10 give 110.
double TOutlineMetrics::ValueBSB() const { return fAdvanceHeight - fVerticalOffset + InkBox(Outline()).Top; }

int TOutlineMetrics::IntValueLSB() const { return RoundToInt(ValueLSB()); }
int TOutlineMetrics::IntValueRSB() const { return RoundToInt(ValueRSB()); }
int TOutlineMetrics::IntValueLSBSlanted() const { return RoundToInt(ValueLSBSlanted()); }
int TOutlineMetrics::IntValueRSBSlanted() const { return RoundToInt(ValueRSBSlanted()); }
int TOutlineMetrics::IntValueTSB() const { return RoundToInt(ValueTSB()); }
int TOutlineMetrics::IntValueBSB() const { return RoundToInt(ValueBSB()); }
int TOutlineMetrics::IntValueAW() const { return RoundToInt(fAdvanceWidth); }
int TOutlineMetrics::IntValueAH() const { return RoundToInt(fAdvanceHeight); }

namespace {
TDoubleRect PointBox(TOutlineBase* aOutline) { return aOutline ? aOutline->BoundingBoxFlattened() : TDoubleRect{}; }
}  // namespace

// The Hmxt group measures BoundingBoxFlattened, not the ink box, so its results can differ from
// IntValueLSB and its siblings.
int TOutlineMetrics::IntValueHmxtLSB() const { return RoundToInt(PointBox(Outline()).Left - fHorizontalOffset); }
int TOutlineMetrics::IntValueHmxtRSB() const {
  return RoundToInt(fHorizontalOffset + fAdvanceWidth - PointBox(Outline()).Right);
}
int TOutlineMetrics::IntValueHmxtTSB() const { return RoundToInt(fVerticalOffset - PointBox(Outline()).Bottom); }
int TOutlineMetrics::IntValueHmxtBSB() const {
  return RoundToInt(fAdvanceHeight - fVerticalOffset + PointBox(Outline()).Top);
}
int TOutlineMetrics::PosLSB() const { return RoundToInt(fHorizontalOffset); }
int TOutlineMetrics::PosRSB() const { return RoundToInt(fHorizontalOffset + fAdvanceWidth); }
int TOutlineMetrics::PosTSB() const { return RoundToInt(fVerticalOffset); }
int TOutlineMetrics::PosBSB() const { return RoundToInt(fVerticalOffset - fAdvanceHeight); }

// ---------------------------------------------------------------------------
// Expressions

void TOutlineMetrics::SetTarget(D aMetric, TExpressionTarget aValue) {
  if (aValue == TExpressionTarget::etReset) aValue = TExpressionTarget::etValue;
  TExpressionTarget& target = fTargets[Index(aMetric)];
  if (target == aValue) return;
  target = aValue;
  Changed();
}

void TOutlineMetrics::SetExpression(D aMetric, const QString& aValue) {
  const QString text = Trim(aValue);
  if (fExpressions[aMetric] == text) return;
  fExpressions.Set(aMetric, text);
  Changed();
}

// Under etValue a stored text is ignored, not erased, so switching the target back puts it in
// effect again.
QString TOutlineMetrics::ExpressionInEffect(D aMetric) const {
  switch (fTargets[Index(aMetric)]) {
    case TExpressionTarget::etLayer:
      return fExpressions[Index(aMetric)];
    case TExpressionTarget::etGlyph: {
      // The glyph-wide expression, shared by every layer of the glyph.
      const TGlyphCore* glyph = fParent ? fParent->Glyph() : nullptr;
      return glyph ? glyph->Expression(aMetric) : QString();
    }
    default:
      return QString();
  }
}

bool TOutlineMetrics::UseBaseLeft() const { return ExpressionInEffect(D::edLSB) == QLatin1String("base()"); }
bool TOutlineMetrics::UseBaseWidth() const { return ExpressionInEffect(D::edAW) == QLatin1String("base()"); }
// Left side and width both taken from the base settle the right side too, even with no RSB text.
bool TOutlineMetrics::UseBaseRight() const {
  return ExpressionInEffect(D::edRSB) == QLatin1String("base()") || (UseBaseLeft() && UseBaseWidth());
}

// ---------------------------------------------------------------------------
// Bookkeeping

void TOutlineMetrics::Assign(const TOutlineMetrics& aSource) {
  if (&aSource == this) return;
  // The change hook, fHorDiff and fLegacyQM13LSB are not copied, and the outline does not move.
  fHorizontalOffset = aSource.fHorizontalOffset;
  fAdvanceWidth = aSource.fAdvanceWidth;
  fVerticalOffset = aSource.fVerticalOffset;
  fAdvanceHeight = aSource.fAdvanceHeight;
  fTargets = aSource.fTargets;
  fExpressions = aSource.fExpressions;
}

// Resets the numbers without a signal; targets and texts survive.
void TOutlineMetrics::Clear() { fHorizontalOffset = fAdvanceWidth = fVerticalOffset = fAdvanceHeight = 0; }

void TOutlineMetrics::ClearExpressions() {
  // Targets stay, so a metric on etLayer now has an empty text and UpdateLinkedMetrics skips it.
  fExpressions.Clear();
}

void TOutlineMetrics::ClearInvalidExpressions() {
  // This call fills fValid, so it has to come first. It also applies the results that do evaluate.
  // Failed metrics then become plain values, with their texts kept.
  UpdateLinkedMetrics();
  for (int i = 0; i < kMetricCount; ++i)
    if (!fValid[i]) fTargets[i] = TExpressionTarget::etValue;
}

// ---------------------------------------------------------------------------
// Setters

void TOutlineMetrics::InitAW(double aAW) {
  // Because of this floor a bearing setter can miss its goal: ink 500 wide at LSB 0 with RSB -520
  // asks for width -20, gets 0, and the RSB ends at -500.
  if (aAW < 0) aAW = 0;
  if (!Differs(aAW, fAdvanceWidth)) return;
  fAdvanceWidth = aAW;
  Changed();
}

void TOutlineMetrics::InitAH(double aAH) {
  if (aAH < 0) aAH = 0;
  if (!Differs(aAH, fAdvanceHeight)) return;
  fAdvanceHeight = aAH;
  Changed();
}

void TOutlineMetrics::SetVerticalOffset(double Value) {
  if (!Differs(Value, fVerticalOffset)) return;
  fVerticalOffset = Value;
  Changed();
}

void TOutlineMetrics::ShiftOutline(double x) {
  // With the offset at 0, x is the distance to move. fHorizontalOffset is not updated here, so a
  // second call with the same x moves the outline again.
  if (!Differs(x, fHorizontalOffset)) return;
  if (TOutlineBase* outline = Outline()) outline->MoveOutline(x - fHorizontalOffset, 0);
  Changed();
}

void TOutlineMetrics::SetLSBValueQM14(double aLSB) {
  // Taken before the shift, which changes the bearing it is measured from. Moving the outline and
  // widening the advance by the same amount keeps the RSB: LSB 40 to 50 turns width 600 into 610.
  const double d = aLSB - ValueLSBSlanted();
  ShiftOutline(d);
  InitAW(fAdvanceWidth + d);
  Changed();
}

void TOutlineMetrics::SetRSBValueQM14(int aRSB) {
  TOutlineBase* outline = Outline();
  const TDoubleRect slanted = outline ? outline->BoundingBoxRevSlantedFlattened() : TDoubleRect{};
  // Builds the width from its three parts and leaves the outline in place: LSB 40, box width 500
  // and RSB 60 give 600.
  InitAW(ValueLSBSlanted() + (slanted.Right - slanted.Left) + aRSB);
}

void TOutlineMetrics::SetTSBValueQM14(int aTSB) {
  // Raising offset and height together keeps the cell's lower edge, and so the BSB: for TSB 180 to
  // 200, offset 880 becomes 900 and height 1000 becomes 1020, with the edge still at -120.
  const double d = aTSB - ValueTSB();
  SetVerticalOffset(fVerticalOffset + d);
  InitAH(IntValueAH() + d);
}

void TOutlineMetrics::SetBSBValueQM14(int aBSB) {
  // Only the height changes, so the lower edge moves while the TSB stays.
  const double d = aBSB - ValueBSB();
  InitAH(IntValueAH() + d);
}

void TOutlineMetrics::InitSB(int aLSB, int aRSB) {
  SetLSBValueQM14(aLSB);
  TOutlineBase* outline = Outline();
  const TDoubleRect ink = outline ? outline->BoundingBoxInk() : TDoubleRect{};
  // Replaces the width that SetLSBValueQM14 has just adjusted: LSB 10, ink 500 wide and RSB 20
  // give 530.
  InitAW(aLSB + (ink.Right - ink.Left) + aRSB);
}

void TOutlineMetrics::InitMetrics(double aLSB, double aAW, bool aPropagate) {
  TOutlineBase* outline = Outline();
  // Placed by the plain ink box, unlike SetLSBValueQM14, and the width is then set outright, not
  // grown by the shift.
  const double d = aLSB - (outline ? outline->BoundingBoxInk().Left : 0);
  if (Differs(d, 0)) {
    ShiftOutline(d);
    // The opposite distance goes to MoveCompositeMembers, so a move of 15 here is paired with -15
    // there.
    if (aPropagate && fParent)
      if (TGlyphCore* glyph = fParent->Glyph()) MoveCompositeMembers(*glyph->FontContainer(), glyph, -d);
  }
  InitAW(aAW);
}

void TOutlineMetrics::InitHmtxMetrics(double aLSB, double aAW) {
  TOutlineBase* outline = Outline();
  // Records the gap and moves nothing: a given LSB of 50 against a left edge of 48 leaves 2 for
  // HorDiff.
  fHorDiff = aLSB - (outline ? outline->BoundingBox().Left : 0);
  InitAW(aAW);
}

void TOutlineMetrics::InitMetricsQM13(double aLSB, double aAW) {
  // Only remembered here. FixLSB compares it with the outline later, so it must run after this
  // call and once the outline has its shape.
  fLegacyQM13LSB = aLSB;
  InitAW(aAW);
}

void TOutlineMetrics::FixLSB() {
  TOutlineBase* outline = Outline();
  const double d = fLegacyQM13LSB - (outline ? outline->BoundingBoxInk().Left : 0);
  // Up to half a unit is left alone: 50 wanted against 50.4 measured stays, while 51 is moved by
  // -1.
  if (std::fabs(d) <= 0.5) return;
  ShiftOutline(d);
  if (fParent)
    if (TGlyphCore* glyph = fParent->Glyph()) MoveCompositeMembers(*glyph->FontContainer(), glyph, -d);
}

void TOutlineMetrics::InitVerticalMetrics(double aTSB, double aAH) {
  // The offset ends at the wanted TSB plus the upper ink edge: 180 and 700 give 880.
  SetVerticalOffset(fVerticalOffset + aTSB - ValueTSB());
  InitAH(aAH);
}

void TOutlineMetrics::InitVerticalMetricsOffset(double aOffset, double aAH) {
  // aOffset is the cell's lower edge: -120 with height 1000 puts the offset at 880, and PosBSB
  // then returns -120.
  SetVerticalOffset(aOffset + aAH);
  InitAH(aAH);
}

void TOutlineMetrics::VFInc(double aDeltaHorOffset, double aDeltaHorAdvWth, double aDeltaVerOffset,
                            double aDeltaVerAdvHgt) {
  // Adding the current offset cancels the subtraction in ShiftOutline, so the outline moves by
  // exactly the delta. The other three deltas are added directly, with no floor at 0 and no signal
  // of their own.
  ShiftOutline(fHorizontalOffset + aDeltaHorOffset);
  fAdvanceWidth += aDeltaHorAdvWth;
  fVerticalOffset += aDeltaVerOffset;
  fAdvanceHeight += aDeltaVerAdvHgt;
}

bool TOutlineMetrics::EqualHorizontal(const TOutlineMetrics& aOther) const {
  // Compares rounded units, so bearings of 49.8 and 50.2 count as equal.
  return IntValueLSB() == aOther.IntValueLSB() && IntValueAW() == aOther.IntValueAW();
}

bool TOutlineMetrics::EqualHorizontalSlanted(const TOutlineMetrics& aOther) const {
  return IntValueLSBSlanted() == aOther.IntValueLSBSlanted() && IntValueAW() == aOther.IntValueAW();
}

// ---------------------------------------------------------------------------
// Streams

void TOutlineMetrics::SaveExpressionBlock(TStream& aStream) const {
  // All texts come first, then one byte per target. ReadExpressionBlock depends on this order, so
  // the two must change together.
  for (int i = 0; i < kMetricCount; ++i) WriteUnicodeString(aStream, fExpressions[i]);
  for (TExpressionTarget t : fTargets) WriteUInt8(aStream, static_cast<uint8_t>(t));
}

void TOutlineMetrics::SaveToStreamQM14(TStream& aStream) const {
  WriteSingle(aStream, static_cast<float>(fHorizontalOffset));
  WriteSingle(aStream, static_cast<float>(fAdvanceWidth));
  WriteSingle(aStream, static_cast<float>(fVerticalOffset));
  WriteSingle(aStream, static_cast<float>(fAdvanceHeight));
  SaveExpressionBlock(aStream);
}

namespace {

struct TExpressionBlock {
  std::array<QString, TOutlineMetrics::kMetricCount> Texts;
  std::array<TExpressionTarget, TOutlineMetrics::kMetricCount> Targets{};
};

// Returns a separate block so that callers can finish reading before they assign any of it.
TExpressionBlock ReadExpressionBlock(TStream& aStream) {
  TExpressionBlock block;
  for (QString& e : block.Texts) e = ReadUnicodeString(aStream);
  for (TExpressionTarget& t : block.Targets)
    t = CheckedEnum<TExpressionTarget>(ReadUInt8(aStream), QStringLiteral("expression target"));
  return block;
}

}  // namespace

void TOutlineMetrics::LoadFromStreamQM14(TStream& aStream, int aVersion) {
  // Read whole before anything changes, so a short record leaves the metrics.
  const double ho = ReadSingle(aStream);
  const double aw = ReadSingle(aStream);
  const double vo = ReadSingle(aStream);
  const double ah = ReadSingle(aStream);
  TExpressionBlock block;
  // Older records end after the four numbers, so texts and targets keep their present values.
  const bool hasBlock = aVersion >= 6;
  if (hasBlock) block = ReadExpressionBlock(aStream);
  // The offset read is not stored but passed on as an outline move. The three values after it are
  // assigned without the floor or the signal of the setters.
  ShiftOutline(ho);
  fAdvanceWidth = aw;
  fVerticalOffset = vo;
  fAdvanceHeight = ah;
  if (hasBlock) {
    fExpressions = block.Texts;
    fTargets = block.Targets;
  }
}

void TOutlineMetrics::SaveToUniversalStream(TStream& aStream) const {
  WriteDouble(aStream, ValueLSB());
  WriteDouble(aStream, ValueRSB());
  WriteDouble(aStream, ValueAW());
  WriteDouble(aStream, ValueTSB());
  WriteDouble(aStream, ValueBSB());
  WriteDouble(aStream, ValueAH());
  SaveExpressionBlock(aStream);
}

void TOutlineMetrics::LoadFromUniversalStream(TStream& aStream, double aScale, TGlyphPropertyFlags aGlyphPropertyFlags,
                                              TMetricsPropertyFlags aMetricsPropertyFlags) {
  std::array<int, kMetricCount> v{};
  // Scaled first, then rounded to whole units: 33.3 at scale 2 becomes 67.
  for (int& x : v) x = RoundToInt(ReadDouble(aStream) * aScale);
  // Read whatever the flags say, so the stream ends up past the record.
  const TExpressionBlock block = ReadExpressionBlock(aStream);
  const int lsb = v[0], rsb = v[1], aw = v[2], tsb = v[3], bsb = v[4], ah = v[5];
  using M = TMetricsPropertyFlag;
  if (aGlyphPropertyFlags.Contains(TGlyphPropertyFlag::gpMetrics)) {
    const TMetricsPropertyFlags f = aMetricsPropertyFlags;
    // Width and LSB together are set independently. LSB alone goes through the setter that widens
    // the advance to keep the RSB.
    if (f.Contains(M::mpAW)) {
      if (f.Contains(M::mpLSB))
        InitMetrics(lsb, aw, false);
      else
        InitAW(aw);
    } else if (f.Contains(M::mpLSB)) {
      SetLSBValueQM14(lsb);
    }
    // Runs after the width step and rebuilds the advance, so when AW and RSB are both flagged the
    // RSB decides the width.
    if (f.Contains(M::mpRSB)) SetRSBValueQM14(rsb);
    if (f.Contains(M::mpAH)) InitAH(ah);
    if (f.Contains(M::mpTSB)) SetTSBValueQM14(tsb);
    if (f.Contains(M::mpBSB)) SetBSBValueQM14(bsb);
    // Must list the flags in the order of fTargets. A metric that took a number here is unbound,
    // or the next UpdateLinkedMetrics would overwrite it.
    const M order[kMetricCount] = {M::mpLSB, M::mpRSB, M::mpAW, M::mpTSB, M::mpBSB, M::mpAH};
    for (int i = 0; i < kMetricCount; ++i)
      if (f.Contains(order[i])) fTargets[i] = TExpressionTarget::etValue;
  }
  // Comes last so that, with both flags given, the stream's targets replace the etValue set above.
  if (aGlyphPropertyFlags.Contains(TGlyphPropertyFlag::gpExpressions)) {
    fExpressions = block.Texts;
    fTargets = block.Targets;
  }
}

// ---------------------------------------------------------------------------
// Linked metrics

void TOutlineMetrics::UpdateLinkedMetrics() {
  // A metric with no text in effect therefore counts as valid.
  fValid.fill(true);
  std::array<bool, kMetricCount> bound{};
  std::array<int, kMetricCount> result{};
  auto evaluate = [&](D aMetric) -> bool {
    const int i = Index(aMetric);
    const QString text = ExpressionInEffect(aMetric);
    if (text.isEmpty()) return false;
    // Bound means a text is present, even one that fails to evaluate; the result may be used only
    // when the lambda returns true.
    bound[i] = true;
    TBasicExpression expression(
        [this](TBasicExpression*, D aDestination, const QString& aFunction, const QStringList& aParams, bool& aValid,
               double& aValue) { ResolveExpressionFunction(aDestination, aFunction, aParams, aValid, aValue); },
        aMetric);
    if (!expression.Process(text)) {
      fValid[i] = false;
      return false;
    }
    result[i] = expression.Value();
    return true;
  };
  const int lsb = Index(D::edLSB), rsb = Index(D::edRSB), aw = Index(D::edAW);
  const int tsb = Index(D::edTSB), bsb = Index(D::edBSB), ah = Index(D::edAH);

  // A bearing that holds already, to the whole unit the result has, stays:
  // shifting by the rest would move every point off its grid.
  if (evaluate(D::edLSB) && RoundToInt(ValueLSBSlanted()) != result[lsb]) SetLSBValueQM14(result[lsb]);
  if (evaluate(D::edRSB)) SetRSBValueQM14(result[rsb]);
  // A failing LSB or RSB text counts here too. The AW text is then marked invalid without being
  // evaluated.
  if (bound[lsb] && bound[rsb]) {
    // The width is over-determined.
    if (!ExpressionInEffect(D::edAW).isEmpty()) {
      bound[aw] = true;
      fValid[aw] = false;
    }
  } else if (evaluate(D::edAW)) {
    InitAW(result[aw]);
    // The new width has just upset the RSB applied above. With the left side free, the outline
    // moves to restore it: width 600, right edge 520 and RSB 50 give a shift of 30.
    if (bound[rsb] && !bound[lsb] && fValid[rsb]) {
      TOutlineBase* outline = Outline();
      const double right = outline ? outline->BoundingBoxRevSlanted().Right : 0;
      ShiftOutline(fAdvanceWidth - right - result[rsb]);
    }
  }
  if (evaluate(D::edTSB)) SetTSBValueQM14(result[tsb]);
  if (evaluate(D::edBSB)) SetBSBValueQM14(result[bsb]);
  if (bound[tsb] && bound[bsb]) {
    if (!ExpressionInEffect(D::edAH).isEmpty()) {
      bound[ah] = true;
      fValid[ah] = false;
    }
  } else if (evaluate(D::edAH)) {
    InitAH(result[ah]);
    if (bound[bsb] && !bound[tsb] && fValid[bsb]) {
      TOutlineBase* outline = Outline();
      const double top = outline ? outline->BoundingBoxRevSlanted().Top : 0;
      // Solves the BSB formula for the offset: height 1000, lowest ink at -200 and BSB 50 give
      // 750.
      SetVerticalOffset(fAdvanceHeight + top - result[bsb]);
    }
  }
}

void TOutlineMetrics::ResolveExpressionFunction(D aDestination, const QString& aFunctionIn, const QStringList& aParams,
                                                bool& aValid, double& aValue) {
  QString function = aFunctionIn == QLatin1String("umm") ? QStringLiteral("comp") : aFunctionIn;
  TGlyphCore* ownGlyph = fParent ? fParent->Glyph() : nullptr;

  if (function == QLatin1String("self") && aParams.isEmpty()) {
    aValid = false;
    // The layer's own current values are an answer only once the glyph carries this state; before
    // that the expression fails.
    if (!ownGlyph || !ownGlyph->HasState(TGlyphContainerState::gsAutoAttachProcessed)) return;
    switch (aDestination) {
      case D::edLSB: aValue = IntValueLSBSlanted(); break;
      case D::edRSB: aValue = IntValueRSBSlanted(); break;
      case D::edAW: aValue = fAdvanceWidth; break;
      case D::edTSB: aValue = IntValueTSB(); break;
      case D::edBSB: aValue = IntValueBSB(); break;
      case D::edAH: aValue = IntValueAH(); break;
    }
    aValid = true;
    return;
  }
  // A reference without a function reads the metric being set, so in an LSB expression it means
  // "lsb".
  if (function.isEmpty()) function = QString::fromLatin1(DestinationName(aDestination));
  aValid = false;
  if (aParams.size() > 2) return;
  // The first parameter is a glyph name, or a line name for "snap"; the second names a master.
  const QString g = aParams.size() > 0 ? aParams[0] : QString();
  const QString m = aParams.size() > 1 ? aParams[1] : QString();
  TFontCore* font = ownGlyph ? ownGlyph->FontContainer() : nullptr;

  // The design-space layer to read at.
  const TBaseLayer* layer = fParent ? fParent->BaseLayer() : nullptr;
  if (aParams.size() > 1) {
    TFontMaster* master = nullptr;
    // An unknown master name fails the expression instead of falling back to the layer's own
    // position.
    if (!font || !font->FontMasters().FindByName(m, master)) return;
    layer = master;
  }

  TOutlineBase* own = Outline();
  if (function == QLatin1String("snap")) {
    if (!font || !own) return;
    const TBaseLayer* at = layer ? layer : font->FontMasters().DefaultMaster();
    if (!at) return;
    // Must stay alive while vm is read, since vm refers into it.
    const std::unique_ptr<TMetricsInstance> metrics = font->FontMasters().MetricsNeeded(*at);
    const TVariationMetrics& vm = metrics->Metrics();
    double v = 0;
    if (g == QLatin1String("typoascender"))
      v = vm.TypoAscender;
    else if (g == QLatin1String("typodescender"))
      v = vm.TypoDescender;
    else if (g == QLatin1String("xheight"))
      v = vm.xHeight;
    else if (g == QLatin1String("capheight"))
      v = vm.CapHeight;
    else if (g == QLatin1String("baseline") || g == QLatin1String("origin"))
      v = 0;
    else
      return;
    const TDoubleRect ink = own->BoundingBoxInk();
    // Applying the result puts the cell's edge on the line: x-height 500 and upper ink edge 510
    // give TSB -10, and SetTSBValueQM14 then brings the offset to 500. BSB does the same for the
    // lower edge.
    if (aDestination == D::edTSB) {
      aValue = v - ink.Bottom;
    } else if (aDestination == D::edBSB) {
      aValue = ink.Top - v;
    } else {
      return;
    }
    aValid = true;
    return;
  }

  TGlyphCore* referenced = nullptr;
  double xs = 1.0;
  int c = -1;
  if (function == QLatin1String("base")) {
    if (!own || own->Elements().IsEmpty()) return;
    // "base" needs a component as the very first element; an outline that starts with a path
    // fails.
    const TOutlineComponent* first = own->Elements().Items(0)->AsComponent();
    if (!first) return;
    c = 0;
    referenced = GlyphOfMember(first->Component());
    xs = first->Component().xScale;
    if (!referenced) return;
  } else if (g.isEmpty()) {
    referenced = ownGlyph;
  } else if (!font || !font->GlyphByName(g, referenced)) {
    return;
  }
  if (!referenced) return;

  UpdateGlyphLinkedMetrics(*referenced, false);
  // Held until the method returns, because refLayer and refM refer to the layer it provides.
  const std::unique_ptr<TLayerInstance> instance = referenced->Layers().InstanceNeededEx(layer);
  TGlyphLayerNew& refLayer = instance->Layer();
  const TOutlineMetrics& refM = refLayer.Metrics();
  const bool itself = &refLayer == fParent;
  auto metric = [&](D aMetric, double aRead) {
    // A metric cannot be defined by itself: "lsb" on this same layer inside an LSB expression
    // leaves aValid false, while "rsb" there is accepted.
    if (itself && aMetric == aDestination) return;
    aValue = aRead;
    aValid = true;
  };
  if (function == QLatin1String("lsb")) {
    metric(D::edLSB, refM.ValueLSBSlanted());
  } else if (function == QLatin1String("rsb")) {
    metric(D::edRSB, refM.ValueRSBSlanted());
  } else if (function == QLatin1String("aw")) {
    metric(D::edAW, refM.ValueAW());
  } else if (function == QLatin1String("tsb")) {
    metric(D::edTSB, refM.ValueTSB());
  } else if (function == QLatin1String("bsb")) {
    metric(D::edBSB, refM.ValueBSB());
  } else if (function == QLatin1String("ah")) {
    metric(D::edAH, refM.ValueAH());
  } else if (function.size() == 2 && function[0] == u'b') {
    // Two-letter functions measure the ink box and skip the self-reference check. "bt" takes
    // Bottom because that is the larger y.
    const TDoubleRect ink = refLayer.Outline().BoundingBoxInk();
    const QChar k = function[1];
    if (k == u'l')
      aValue = ink.Left;
    else if (k == u'r')
      aValue = ink.Right;
    else if (k == u'w')
      aValue = ink.Right - ink.Left;
    else if (k == u't')
      aValue = ink.Bottom;
    else if (k == u'b')
      aValue = ink.Top;
    else if (k == u'h')
      aValue = ink.Bottom - ink.Top;
    else
      return;
    aValid = true;
  } else if (function == QLatin1String("comp")) {
    if (!own || g.isEmpty()) return;
    // Right and lower bearings depend on the last matching component, the others on the first.
    // With a glyph placed twice side by side, each side gets its own copy.
    const bool last = aDestination == D::edRSB || aDestination == D::edBSB;
    c = last ? own->Elements().FindLast(g) : own->Elements().FindFirst(g);
    xs = 1.0;
  }

  // c is still -1 for the functions answered above, which leave here with their result. A
  // component that was not found leaves with aValid false.
  if (c < 0 || !own) return;
  // The component's own index among the components, for the skewed box.
  int member = -1;
  // For path, component, component, element 2 becomes member 1.
  for (int i = 0; i <= c && i < own->Elements().Count(); ++i)
    if (own->Elements().Items(i)->AsComponent()) ++member;
  if (member < 0) return;
  const double angle = FontItalicAngle(font, fParent ? fParent->BaseLayer() : nullptr);
  const TDoubleRect s = own->GetSkewedBoundingBox(member, angle * M_PI / 180.0);
  const TDoubleRect mine = own->BoundingBoxRevSlanted();
  const TDoubleRect ink = own->BoundingBoxInk();
  switch (aDestination) {
    case D::edLSB:
      // Keeps the component at its own glyph's bearing although other parts stick out: glyph LSB
      // 40, component edge 60 and whole edge 20 give 0. A negative xScale mirrors the glyph, so
      // its RSB faces left and is used instead.
      aValue = xs >= 0 ? xs * refM.ValueLSBSlanted() + mine.Left - s.Left
                       : -xs * refM.ValueRSBSlanted() + mine.Left - s.Left;
      break;
    case D::edRSB:
      // Same idea on the right: glyph RSB 30, component edge 500 and whole edge 520 give 10.
      aValue = xs >= 0 ? xs * refM.ValueRSBSlanted() - mine.Right + s.Right
                       : -xs * refM.ValueLSBSlanted() - mine.Right + s.Right;
      break;
    case D::edAW: aValue = refM.ValueAW(); break;
    // An accent reaching 800 over a component that ends at 700 lowers a TSB of 180 to 80.
    case D::edTSB: aValue = refM.ValueTSB() - ink.Bottom + s.Bottom; break;
    case D::edBSB: aValue = refM.ValueBSB() + ink.Top - s.Top; break;
    case D::edAH: aValue = refM.ValueAH(); break;
  }
  aValid = true;
}

}  // namespace qm
