/*
 * Holds the transform that places one glyph inside another, with its tests, edits and stream
 * forms, and turns a placed glyph into contours. Matrix and SetMatrix convert between the separate
 * fields and a 3x3 matrix, and the edits by a matrix go through both. Loading restores an index or
 * a name but not the glyph, so a member must be given its glyph before it yields contours. The
 * list functions compare two outlines index by index, and two small functions map outline points
 * to a drawing surface.
 */
#include "geometry/geometry.composites.h"

#include <cmath>

#include "fontdata/fontdata.streams.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.format.h"
#include "geometry/geometry.contourlist.h"

namespace qm {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

bool NearZero(double aValue, double aEpsilon) { return std::abs(aValue) <= aEpsilon; }

// The finite test comes first so that NaN and infinities never reach the conversion to an integer;
// they count as not fitting.
bool FitsInt16Rounded(double aValue) {
  if (!std::isfinite(aValue)) return false;
  const int64_t r = RoundToInt64(aValue);
  return r >= -32768 && r <= 32767;
}

}  // namespace

// ---------------------------------------------------------------------------
// TCompositeMember

void TCompositeMember::SetGlyphAndIndex(IMemberGlyph* aGlyph) {
  fGlyph = aGlyph;
  // A null glyph leaves the last index in place, so a member that loses its glyph still has an
  // index to save.
  if (aGlyph) GlyphIndexOrg = static_cast<uint32_t>(aGlyph->GlyphIndex());
}

TCM TCompositeMember::Matrix() const { return {xScale, scale10, offsetX, scale01, yScale, offsetY, 0, 0, 1}; }

void TCompositeMember::SetMatrix(const TCM& aMatrix) {
  xScale = aMatrix[0];
  scale10 = aMatrix[1];
  offsetX = aMatrix[2];
  scale01 = aMatrix[3];
  yScale = aMatrix[4];
  offsetY = aMatrix[5];
}

void TCompositeMember::Assign(const TCompositeMember& Source) {
  if (&Source == this) return;
  GlyphIndexOrg = Source.GlyphIndexOrg;
  SetMatrix(Source.Matrix());
  OppositeDirection = Source.OppositeDirection;
  fSmartCoordinates.Assign(Source.fSmartCoordinates);
  fPlacement = Source.fPlacement;
}

void TCompositeMember::AssignEx(const TCompositeMember& Source) {
  Assign(Source);
  fGlyph = Source.fGlyph;
}

void TCompositeMember::AssignFlags(const TCompositeMember& Source) {
  AreXYValues = Source.AreXYValues;
  UseRound = Source.UseRound;
  UseMetrics = Source.UseMetrics;
  Match1 = Source.Match1;
  Match2 = Source.Match2;
  OverlapCompound = Source.OverlapCompound;
  ScaledComponentOffset = Source.ScaledComponentOffset;
  UnscaledComponentOffset = Source.UnscaledComponentOffset;
  FlagsStated = Source.FlagsStated;
}

bool TCompositeMember::Is2By2() const { return !(NearZero(scale01, 1e-5) && NearZero(scale10, 1e-5)); }

bool TCompositeMember::IsScaled() const {
  return Is2By2() || !NearZero(xScale - 1, 1e-5) || !NearZero(yScale - 1, 1e-5);
}

bool TCompositeMember::IdentityMatrix() const {
  TCM m = Matrix();
  // Only the offsets are rounded; the scales are then compared exactly. An offset of 0.4 passes,
  // while an xScale of 1.000001 fails although IsScaled tolerates it.
  m[2] = RoundToInt(m[2]);
  m[5] = RoundToInt(m[5]);
  const TCM identity = MatrixIdentity();
  for (int i = 0; i < 9; ++i)
    if (m[i] != identity[i]) return false;
  return true;
}

bool TCompositeMember::SameScale(const TCompositeMember& aOther) const {
  return NearZero(xScale - aOther.xScale, 1e-4) && NearZero(yScale - aOther.yScale, 1e-4) &&
         NearZero(scale01 - aOther.scale01, 1e-4) && NearZero(scale10 - aOther.scale10, 1e-4);
}

bool TCompositeMember::Equals(const TCompositeMember& aOther) const {
  // Glyphs are compared by address, so two unresolved members with equal matrices are equal. Smart
  // coordinates, direction and flags take no part.
  return fGlyph == aOther.fGlyph && MatrixEquals(Matrix(), aOther.Matrix());
}

bool TCompositeMember::ScaleOutOfBounds() const {
  // A 2.14 number is a 16-bit integer divided by 16384: 2.0 gives 32768 and is out of range, -2.0
  // gives -32768 and fits.
  for (double v : {xScale, yScale, scale01, scale10})
    if (!FitsInt16Rounded(v * 16384)) return true;
  return false;
}

bool TCompositeMember::OutOfBounds() const {
  return ScaleOutOfBounds() || !FitsInt16Rounded(offsetX) || !FitsInt16Rounded(offsetY);
}

bool TCompositeMember::EngineOwnsX() const {
  return fPlacement == TMemberPlacement::mpAutomatic || fPlacement == TMemberPlacement::mpAutomaticHorizontal;
}

bool TCompositeMember::EngineOwnsY() const { return fPlacement == TMemberPlacement::mpAutomatic; }

QString TCompositeMember::Info() const {
  double tx = 0, ty = 0, sx = 1, sy = 1, rotation = 0, skew = 0;
  DecomposeMatrix(Matrix(), tx, ty, sx, sy, rotation, skew);
  const QString name = fGlyph ? fGlyph->GlyphName() : QString();
  QString result = Format(QStringLiteral("glyph %s, position: (%d, %d)"), {name, RoundToInt(tx), RoundToInt(ty)});
  if (!SameValueStrict(rotation, 0))
    result += Format(QStringLiteral(" rotate: (%.4f degrees)"), {rotation * kDegreesPerRadian});
  if (!SameValueStrict(skew, 0))
    result += Format(QStringLiteral(" skew horizontal: (%.4f degrees)"), {skew * kDegreesPerRadian});
  // One differing factor prints both: sx = 0.5 and sy = 1 give (50.0000%, 100.0000%).
  if (!(SameValueStrict(sx, 1) && SameValueStrict(sy, 1)))
    result += Format(QStringLiteral(" scale: (%.4f%%, %.4f%%)"), {sx * 100, sy * 100});
  return result;
}

void TCompositeMember::SetSmartCoordinates(const TVarCoordinates& aCoordinates) {
  fSmartCoordinates.Assign(aCoordinates);
  if (fGlyph && fGlyph->IsSmartComponent()) fGlyph->InvalidateSmartInterpolator();
}

void TCompositeMember::Move(double aDiffX, double aDiffY) {
  offsetX += aDiffX;
  offsetY += aDiffY;
}

void TCompositeMember::Reset() {
  UseMetrics = false;
  FlagsStated = false;
  xScale = 1;
  yScale = 1;
  scale01 = 0;
  scale10 = 0;
  offsetX = 0;
  offsetY = 0;
}

void TCompositeMember::ResetPlacement() {
  // The scale entries stay in every mode, unlike in Reset. A manual member also keeps its flags,
  // since nothing of it is about to be recomputed.
  switch (fPlacement) {
    case TMemberPlacement::mpAutomatic:
      UseMetrics = false;
      FlagsStated = false;
      offsetX = 0;
      offsetY = 0;
      break;
    case TMemberPlacement::mpAutomaticHorizontal:
      UseMetrics = false;
      FlagsStated = false;
      offsetX = 0;
      break;
    case TMemberPlacement::mpManual: break;
  }
}

void TCompositeMember::RoundOffset() {
  offsetX = RoundToInt(offsetX);
  offsetY = RoundToInt(offsetY);
}

void TCompositeMember::RoundOffsetEx(int /*aDecimals*/) { RoundOffset(); }

// The member's own matrix acts on a point first and aMatrix second, so offsets are transformed
// too: scaling by 2 turns xScale 1 into 2 and offsetX 10 into 20.
void TCompositeMember::TransMatrix(const TCM& aMatrix) { SetMatrix(MatrixMultiply(aMatrix, Matrix())); }

void TCompositeMember::TransMatrixEx(const TCM& aMatrix) {
  // The scales are kept as Doubles: taking them through single precision
  // would change a member's size a little on every such edit.
  const double keptX = xScale;
  const double keptY = yScale;
  // The offsets and also scale01 and scale10 come from the product; the two saved scales are then
  // put back. Scaling by 2 moves offsetX from 10 to 20 and leaves xScale at 1.
  TransMatrix(aMatrix);
  xScale = keptX;
  yScale = keptY;
}

void TCompositeMember::TransMatrixFollowingBase(const TCM& aMatrix, const TCM& aBaseMatrix) {
  TCM inverse = aBaseMatrix;
  if (!MatrixInvert(inverse)) {
    TransMatrix(aMatrix);
    return;
  }
  // The inverse cancels what the base matrix has already done to the referenced glyph. If both
  // matrices scale by 2, xScale stays 2 * 1 * 0.5 = 1 while offsetX 10 becomes 20.
  SetMatrix(MatrixMultiply(MatrixMultiply(aMatrix, Matrix()), inverse));
}

void TCompositeMember::ConvertCompositeIndexToSimpleEx(TOutlineContours& aOutlineContours,
                                                       const TBaseLayer* aBaseLayer) const {
  if (!fGlyph) return;
  // Both instances are freed by their owners, also when a step raises.
  const std::unique_ptr<IMemberGlyph::TOutlineLayer> instance = fGlyph->InstanceNeededEx(aBaseLayer);
  if (!instance) return;
  std::unique_ptr<IMemberGlyph::TOutlineLayer> smart;
  if (HasSmartCoordinates() && fGlyph->IsSmartComponent())
    smart = fGlyph->SmartInstanceFromBase(*instance, fSmartCoordinates);
  // Without a smart instance the plain one is used. The reference points into one of the two
  // owners above, so both must outlive the conversion.
  const IMemberGlyph::TOutlineLayer& layer = smart ? *smart : *instance;
  layer.ConvertToSimple(aOutlineContours, Matrix(), OppositeDirection);
}

// ---------------------------------------------------------------------------
// Streams

void TCompositeMember::SaveTail(TStream& aStream) const {
  // LoadTail reads these fields in the same order; a change here needs a new version test there,
  // or existing streams are misread.
  WriteMatrix(aStream, Matrix());
  WriteBoolean(aStream, OppositeDirection);
  fSmartCoordinates.SaveToStreamQM14(aStream);
  WriteUInt8(aStream, static_cast<uint8_t>(fPlacement));
}

void TCompositeMember::LoadTail(TStream& aStream, uint32_t aVersion) {
  SetMatrix(ReadMatrix(aStream));
  OppositeDirection = ReadBoolean(aStream);
  // Clearing matters when a member is loaded over earlier contents: an older stream would
  // otherwise leave the previous coordinates in place.
  if (aVersion >= kSmartCoordinatesVersion)
    fSmartCoordinates.LoadFromStreamQM14(aStream);
  else
    fSmartCoordinates.Clear();
  fPlacement = TMemberPlacement::mpAutomatic;
  if (aVersion >= kPlacementVersion) {
    const uint8_t placement = ReadUInt8(aStream);
    // Checked before the cast, so fPlacement never holds an undeclared value; on failure it stays
    // mpAutomatic, but the fields read before it are already replaced. The byte has been consumed,
    // hence position minus 1 in the message.
    if (!IsValidOrdinal<TMemberPlacement>(placement))
      throw EReadError(Format(QStringLiteral("Invalid component placement %d at position %d"),
                              {int(placement), static_cast<long long>(aStream.Position() - 1)}));
    fPlacement = static_cast<TMemberPlacement>(placement);
  }
}

void TCompositeMember::SaveToStreamEx(TStream& aStream) const {
  // The glyph's current index wins over GlyphIndexOrg, which may be out of date once the member is
  // resolved.
  WriteUInt32(aStream, fGlyph ? static_cast<uint32_t>(fGlyph->GlyphIndex()) : GlyphIndexOrg);
  SaveTail(aStream);
}

void TCompositeMember::LoadFromStreamEx(TStream& aStream, uint32_t aVersion) {
  GlyphIndexOrg = ReadUInt32(aStream);
  LoadTail(aStream, aVersion);
}

void TCompositeMember::SaveToStreamUniversal(TStream& aStream) const {
  WriteUnicodeString(aStream, fGlyph ? fGlyph->GlyphName() : QString());
  SaveTail(aStream);
}

QString TCompositeMember::LoadFromStreamUniversal(TStream& aStream, uint32_t aVersion) {
  const QString name = ReadUnicodeString(aStream);
  LoadTail(aStream, aVersion);
  return name;
}

void TCompositeMember::LoadFromStream(TStream& StreamData) {
  // The reads follow the stream layout, so even the discarded bytes must be consumed. Here yScale
  // comes before scale01, unlike in the matrix order of the project form.
  GlyphIndexOrg = ReadUInt16BE(StreamData);
  AreXYValues = ReadBoolean(StreamData);
  ReadUInt8(StreamData);  // two flag bytes of an older layout
  ReadUInt8(StreamData);
  UseRound = ReadBoolean(StreamData);
  UseMetrics = ReadBoolean(StreamData);
  xScale = ReadDouble(StreamData);
  yScale = ReadDouble(StreamData);
  scale01 = ReadDouble(StreamData);
  scale10 = ReadDouble(StreamData);
  offsetX = ReadDouble(StreamData);
  offsetY = ReadDouble(StreamData);
  // Keeps the low byte of a 16-bit value and takes it as signed: 200 is stored as -56.
  Match1 = static_cast<int8_t>(ReadInt16BE(StreamData) & 0xFF);
  Match2 = static_cast<int8_t>(ReadInt16BE(StreamData) & 0xFF);
  OverlapCompound = ReadBoolean(StreamData);
  ScaledComponentOffset = ReadBoolean(StreamData);
  UnscaledComponentOffset = ReadBoolean(StreamData);
  fPlacement = TMemberPlacement::mpAutomatic;
}

// ---------------------------------------------------------------------------
// TOutlineComponents

TCompositeMember* TOutlineComponents::Items(int aIndex) const {
  if (aIndex < 0 || aIndex >= Count())
    throw EListError(Format(QStringLiteral("List index out of bounds (%d); component count %d"),
                            {aIndex, Count()}));
  return fItems[static_cast<size_t>(aIndex)];
}

TInterpolationIssues TOutlineComponents::Compatible(const TOutlineComponents& aOutlineComponents) const {
  using I = TLayerCompatibilityIssue;
  // Equal counts are settled first because the loops below index both lists with the same i.
  if (Count() != aOutlineComponents.Count()) return {I::lciOutlines};
  for (int i = 0; i < Count(); ++i)
    if (Items(i)->Glyph() != aOutlineComponents.Items(i)->Glyph()) return {I::lciOutlines, I::lciOutlineGlyphMismatch};
  // A separate pass, so that a glyph mismatch at a later index is reported ahead of a scale
  // difference at an earlier one.
  for (int i = 0; i < Count(); ++i)
    if (!Items(i)->SameScale(*aOutlineComponents.Items(i))) return {I::lciOutlineGlyphMatrix};
  return {};
}

TInterpolationIssuesExtended TOutlineComponents::CompatibleExtended(
    const TOutlineComponents& aOutlineComponents) const {
  auto distance = [](const TCompositeMember* a, const TCompositeMember* b) {
    return CoordinateDistance({a->offsetX, a->offsetY}, {b->offsetX, b->offsetY});
  };
  for (int i = 0; i < Count(); ++i)
    for (int j = i + 1; j < Count(); ++j) {
      const TCompositeMember* ai = Items(i);
      const TCompositeMember* aj = Items(j);
      if (ai->Glyph() != aj->Glyph()) continue;
      const TCompositeMember* bi = aOutlineComponents.Items(i);
      const TCompositeMember* bj = aOutlineComponents.Items(j);
      const double d0 = distance(ai, bi);
      // Both crosswise distances must be under half of the direct one. With offsets 0 and 100 here
      // against 80 and 10 there, d0 is 80 and the crosswise distances are 10 and 20, so the pair
      // counts as swapped.
      if (d0 > 2 * distance(ai, bj) && d0 > 2 * distance(aj, bi))
        return {TLayerCompatibilityIssueExtended::lciOutlineGlyphSwapped};
    }
  return {};
}

void TOutlineComponents::ResetUseMyMetrics() {
  for (TCompositeMember* m : fItems) m->UseMetrics = false;
}

// ---------------------------------------------------------------------------
// Drawing transforms

TCM TOutlinePositionScaleTransformData::Matrix() const {
  TCM m = MatrixIdentity();
  // The scale applies to the point and the translation after it, so Origin itself is not scaled.
  // With Origin (50, 200) and Scale 0.1, the point (100, 700) lands at (60, 130).
  MatrixTranslate(m, Origin.X, Origin.Y);
  MatrixScale(m, Scale, -Scale);
  return m;
}

TPointF MatrixTransformPointF(const TCoordinatePoint& aPoint, const TCM& aMatrix) {
  // Narrowing comes last, so the products and sums lose no precision to Single.
  const TCoordinatePoint p = TransformCoordinateAffine(aMatrix, aPoint);
  return {static_cast<float>(p.X), static_cast<float>(p.Y)};
}

}  // namespace qm
