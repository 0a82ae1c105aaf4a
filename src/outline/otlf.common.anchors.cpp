/*
 * Keeps anchor positions as 16-bit coordinates, with an optional contour point, and reads and
 * writes them in several stream forms. A list's index is meaningful, so an absent anchor is held
 * as an entry marked IsNULL, and most list operations mark entries instead of erasing them. Edits
 * go through each anchor, which refuses to move or transform while locked. The anchor classes at
 * the end supply default names and the words for the two sides of an attachment.
 */
#include "outline/otlf.common.anchors.h"

#include <cmath>

#include "fontdata/fontdata.streams.h"
#include "fontdata/fontdata.text.h"

namespace qm {

namespace {

// Rounds first and then limits to the 16-bit range, so 40000.4 becomes 32767 instead of wrapping
// to a negative number.
int16_t RoundToSmallInt(double aValue) { return ClampToSmallInt(RoundToInt64(aValue)); }

}  // namespace

// Two null anchors match whatever coordinates they still hold. Flags and reference counts take no
// part.
bool TOTGPOSAnchor::Matches(const TOTGPOSAnchor& aOther) const {
  if (IsNULL) return aOther.IsNULL;
  return !aOther.IsNULL && XCoord == aOther.XCoord && YCoord == aOther.YCoord && AnchorPoint == aOther.AnchorPoint;
}

// Copies the position and the null state; the target keeps its own flags, so assigning to a locked
// anchor leaves it locked.
void TOTGPOSAnchor::Assign(const TOTGPOSAnchor& aSource) {
  IsNULL = aSource.IsNULL;
  XCoord = aSource.XCoord;
  YCoord = aSource.YCoord;
  AnchorPoint = aSource.AnchorPoint;
}

void TOTGPOSAnchor::LoadFromStreamInternal(TStream& aStream) {
  const uint16_t format = ReadUInt16BE(aStream);
  XCoord = ReadInt16BE(aStream);
  YCoord = ReadInt16BE(aStream);
  // Format 2 has a contour point after the coordinates, which makes it 8 bytes instead of 6. Other
  // formats set -1, which also clears a point held from before.
  AnchorPoint = format == 2 ? ReadUInt16BE(aStream) : -1;
}

// Writes format 1 whatever the anchor holds, so the contour point is not kept in this form.
void TOTGPOSAnchor::SaveToStream(TStream& aStream) const {
  WriteUInt16BE(aStream, 1);
  WriteInt16BE(aStream, XCoord);
  WriteInt16BE(aStream, YCoord);
}

void TOTGPOSAnchor::LoadFromStreamProject(TStream& aStream) {
  IsNULL = ReadBoolean(aStream);
  LoadFromStreamInternal(aStream);
}

// This form has no contour point. The coordinates are stored as floats and rounded back to whole
// units on loading.
void TOTGPOSAnchor::SaveToStreamQM14(TStream& aStream) const {
  WriteBoolean(aStream, IsNULL);
  WriteSingle(aStream, float(XCoord));
  WriteSingle(aStream, float(YCoord));
}

void TOTGPOSAnchor::LoadFromStreamQM14(TStream& aStream) {
  IsNULL = ReadBoolean(aStream);
  const float x = ReadSingle(aStream);
  const float y = ReadSingle(aStream);
  XCoord = RoundToSmallInt(x);
  YCoord = RoundToSmallInt(y);
}

void TOTGPOSAnchor::Move(double aDiffX, double aDiffY) {
  if (Locked()) return;
  // The result is rounded at each call, so small steps do not add up: moving 10 by 0.4 twice still
  // gives 10.
  XCoord = RoundToSmallInt(XCoord + aDiffX);
  YCoord = RoundToSmallInt(YCoord + aDiffY);
}

void TOTGPOSAnchor::TransMatrix(const TCM& aMatrix, bool aInheritedOnly) {
  // With aInheritedOnly set, anchors without AutoAttach stay where they are; a locked anchor stays
  // in either case.
  if (Locked() || (aInheritedOnly && !AutoAttach())) return;
  const TPoint p = TransformPointAffine(aMatrix, TPoint{XCoord, YCoord});
  XCoord = ClampToSmallInt(p.X);
  YCoord = ClampToSmallInt(p.Y);
}

TPoint TOTGPOSAnchor::Diff(const TOTGPOSAnchor& aOther) const {
  // Widened before subtracting, since the difference of two 16-bit values may not fit in 16 bits:
  // 30000 minus -30000 is 60000.
  return TPoint{int32_t(XCoord) - aOther.XCoord, int32_t(YCoord) - aOther.YCoord};
}

void TOTGPOSAnchor::Lock(bool aLock) {
  if (aLock)
    fFlags.Include(TAnchorFlag::afLocked);
  else
    fFlags.Exclude(TAnchorFlag::afLocked);
}

void TOTGPOSAnchor::ClearInternalFlags() {
  // Replaces the whole flag set, so a lock is dropped too. AutoAttach is read first and survives
  // as afWasInherited, which RemoveInheritedAnchors can then act on.
  fFlags = AutoAttach() ? TAnchorFlags{TAnchorFlag::afWasInherited} : TAnchorFlags{};
}

// ---------------------------------------------------------------------------

TOTGPOSAnchor* TOTGPOSAnchorList::Item(int32_t aIndex) const {
  CheckListIndex(aIndex, Count());
  return &fItems[size_t(aIndex)];
}

TOTGPOSAnchor* TOTGPOSAnchorList::Add() { return &fItems.Emplace(); }

// Erases the entry and moves later ones down by one; DeleteAnchor keeps their indexes.
void TOTGPOSAnchorList::Delete(int32_t aIndex) {
  CheckListIndex(aIndex, Count());
  fItems.Erase(size_t(aIndex));
}

// False has two meanings for the caller: aAnchor is null when the index is out of range, but
// points to the entry when that entry is a null anchor.
bool TOTGPOSAnchorList::ValidAnchor(int32_t aIndex, TOTGPOSAnchor*& aAnchor) const {
  aAnchor = nullptr;
  if (!ValidIndex(aIndex)) return false;
  aAnchor = &fItems[size_t(aIndex)];
  return aAnchor->IsValid();
}

bool TOTGPOSAnchorList::ValidAnchor(int32_t aIndex) const {
  TOTGPOSAnchor* anchor;
  return ValidAnchor(aIndex, anchor);
}

// Returns null anchors as well, so a caller that needs an existing one must still test it.
TOTGPOSAnchor* TOTGPOSAnchorList::FindAnchor(int32_t aIndex) const {
  return ValidIndex(aIndex) ? &fItems[size_t(aIndex)] : nullptr;
}

// Fills the gap with null anchors: with one entry, index 3 adds entries 1, 2 and 3, and then just
// 3 is made valid. An entry that was null keeps its old coordinates.
TOTGPOSAnchor* TOTGPOSAnchorList::ForceAnchor(int32_t aIndex) {
  if (aIndex < 0) RaiseListIndexError(aIndex);
  while (Count() <= aIndex) Add()->IsNULL = true;
  TOTGPOSAnchor* anchor = &fItems[size_t(aIndex)];
  anchor->IsNULL = false;
  return anchor;
}

void TOTGPOSAnchorList::DeleteAnchor(int32_t aIndex) {
  if (ValidIndex(aIndex)) fItems[size_t(aIndex)].IsNULL = true;
}

// Drops null anchors from the end alone, since removing one in the middle would renumber those
// after it: A, null, B, null becomes A, null, B.
void TOTGPOSAnchorList::Compact() {
  while (!fItems.empty() && fItems.Back().IsNULL) fItems.PopBack();
}

bool TOTGPOSAnchorList::ContainsExistingAnchors() const {
  for (const auto& anchor : fItems)
    if (anchor.IsValid()) return true;
  return false;
}

// Compares position by position, so lists that differ just in trailing null anchors do not match
// unless both are compacted.
bool TOTGPOSAnchorList::Matches(const TOTGPOSAnchorList& aOther) const {
  if (Count() != aOther.Count()) return false;
  for (size_t i = 0; i < fItems.size(); ++i)
    if (!fItems[i].Matches(aOther.fItems[i])) return false;
  return true;
}

void TOTGPOSAnchorList::Assign(const TOTGPOSAnchorList& aSource) {
  // Without this test Clear would empty the source before it is copied.
  if (&aSource == this) return;
  Clear();
  fItems.Reserve(aSource.fItems.size());
  for (const auto& source : aSource.fItems) Add()->Assign(source);
}

void TOTGPOSAnchorList::LockAnchors(bool aLock) {
  for (auto& anchor : fItems) anchor.Lock(aLock);
}

void TOTGPOSAnchorList::ClearReferences() {
  for (auto& anchor : fItems) anchor.ClearReferences();
}

void TOTGPOSAnchorList::ClearInternalFlags() {
  for (auto& anchor : fItems) anchor.ClearInternalFlags();
}

// Absent components are ignored, so callers may pass an index the list does not have.
void TOTGPOSAnchorList::ReferenceAnchor(int32_t aComponentIndex) {
  TOTGPOSAnchor* anchor;
  if (ValidAnchor(aComponentIndex, anchor)) anchor->Ref();
}

void TOTGPOSAnchorList::RemoveInheritedAnchors() {
  // Marks the anchors without shortening the list; Compact can trim those left at the end.
  for (auto& anchor : fItems)
    if (anchor.WasInherited()) anchor.IsNULL = true;
}

void TOTGPOSAnchorList::TransMatrix(const TCM& aMatrix, bool aInheritedOnly) {
  for (auto& anchor : fItems) anchor.TransMatrix(aMatrix, aInheritedOnly);
}

namespace {

// A count read from a stream, checked against the bytes left.
int32_t ReadAnchorCount(TStream& aStream, int64_t aMinItemSize) {
  const int32_t count = ReadInt32(aStream);
  if (count < 0)
    throw EReadError(QStringLiteral("Negative anchor count %1 at position %2").arg(count).arg(aStream.Position() - 4));
  // Checked before any anchor is added, so a damaged count fails at once instead of growing the
  // list. The product is taken in 64 bits, where a large count cannot overflow.
  aStream.RequireRemaining(int64_t(count) * aMinItemSize, "anchors");
  return count;
}

}  // namespace

void TOTGPOSAnchorList::LoadFromStreamLegacyV2(TStream& aStream) {
  Clear();
  // 6 is the smallest anchor, a format and two coordinates; one with a contour point takes 8, so
  // this is a lower bound.
  const int32_t count = ReadAnchorCount(aStream, 6);
  for (int32_t i = 0; i < count; ++i) Add()->LoadFromStreamInternal(aStream);
}

// This form holds a single anchor with no count before it.
void TOTGPOSAnchorList::LoadFromStreamLegacyV1(TStream& aStream) { Add()->LoadFromStreamInternal(aStream); }

void TOTGPOSAnchorList::LoadFromStream(TStream& aStream) {
  Clear();
  // One byte more than the older form, for the null flag before each anchor.
  const int32_t count = ReadAnchorCount(aStream, 7);
  for (int32_t i = 0; i < count; ++i) Add()->LoadFromStreamProject(aStream);
}

void TOTGPOSAnchorList::SaveToStreamQM14(TStream& aStream) const {
  WriteInt32(aStream, Count());
  for (const auto& anchor : fItems) anchor.SaveToStreamQM14(aStream);
}

void TOTGPOSAnchorList::LoadFromStreamQM14(TStream& aStream) {
  // Each anchor takes exactly 9 bytes here: the null flag and two 4-byte floats.
  const int32_t count = ReadAnchorCount(aStream, 9);
  for (int32_t i = 0; i < count; ++i) Add()->LoadFromStreamQM14(aStream);
}

// ---------------------------------------------------------------------------

QString TAnchorClass::DefaultName(uint32_t aSerial) {
  // The serial in uppercase hexadecimal, padded to 8 digits: 6699 gives "Anchor_00001A2B".
  return QStringLiteral("Anchor_") + QString::number(aSerial, 16).toUpper().rightJustified(8, QLatin1Char('0'));
}

TAnchorClass::TAnchorClass(uint32_t aSerial) : fName(DefaultName(aSerial)) {}

// In a cursive class the mark side is the entry and the base side the exit.
QString TAnchorClass::TypeName(bool aMark) const {
  if (fIsCursive) return aMark ? QStringLiteral("Entry") : QStringLiteral("Exit");
  return aMark ? QStringLiteral("Mark") : QStringLiteral("Base");
}

void TAnchorClass::ForceValidName() { fName = FilterNameCharacters(fName); }

// The base constructor first gives the default name for serial 0, which is replaced here.
TAnchorClassCursive::TAnchorClassCursive() : TAnchorClass(0) {
  fIsCursive = true;
  Id = -1;
  fName = QStringLiteral("Cursive");
}

}  // namespace qm
