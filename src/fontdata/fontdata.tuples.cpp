/*
 * Holds the coordinate lists of variable fonts (tuples of doubles, lists of floats), a table of
 * glyph offsets and the details of validation messages, with the code that reads and writes the
 * numeric lists as streams. The list types change their vectors through the shared templates
 * below, which check the index before touching anything. Tuples and coordinates each have a font
 * form without a count and a program form that starts with one. Offsets are collected in full
 * first; Finalize then picks the short or long form, and GetSize and SaveToFontStream follow that
 * choice, so it has to run before them.
 */
#include "fontdata/fontdata.tuples.h"

#include <cmath>
#include <cstring>

#include "fontdata/fontdata.streams.h"
#include "foundation/utils.exceptions.h"
#include "foundation/utils.format.h"
#include "foundation/utils.numbers.h"

namespace qm {

namespace {

// Slightly less than one step of the 2.14 fixed-point format (1/16384), so values a full step
// apart differ while anything closer counts as the same.
constexpr double kTupleTolerance = 0.999 / 16384;

int CompareRounded(double aDifference) { return RoundToInt(aDifference * 100000); }

template <class T>
void InsertItem(std::vector<T>& aItems, int aIndex, T aValue) {
  // An index equal to the size is allowed here and appends; deleting and moving need an existing
  // item.
  if (aIndex < 0 || aIndex > static_cast<int>(aItems.size())) RaiseListIndexError(aIndex);
  aItems.insert(aItems.begin() + aIndex, aValue);
}

template <class T>
void DeleteItem(std::vector<T>& aItems, int aIndex) {
  CheckListIndex(aIndex, static_cast<int64_t>(aItems.size()));
  aItems.erase(aItems.begin() + aIndex);
}

// aTo is the item's final index, counted after its removal: moving 0 to 2 in a, b, c, d gives b,
// c, a, d. Both indexes are checked before the erase, so a bad aTo can't lose the item.
template <class T>
void MoveItem(std::vector<T>& aItems, int aFrom, int aTo) {
  CheckListIndex(aFrom, static_cast<int64_t>(aItems.size()));
  CheckListIndex(aTo, static_cast<int64_t>(aItems.size()));
  const T value = aItems[static_cast<size_t>(aFrom)];
  aItems.erase(aItems.begin() + aFrom);
  aItems.insert(aItems.begin() + aTo, value);
}
}  // namespace

// ---------------------------------------------------------------------------
// TVarTuple

void TVarTuple::SetItems(int aIndex, double aValue) {
  CheckListIndex(aIndex, Count());
  fItems[static_cast<size_t>(aIndex)] = aValue;
}

void TVarTuple::Insert(int aIndex, double aValue) { InsertItem(fItems, aIndex, aValue); }
void TVarTuple::Delete(int aIndex) { DeleteItem(fItems, aIndex); }
void TVarTuple::Move(int aFrom, int aTo) { MoveItem(fItems, aFrom, aTo); }

// Euclidean distance over this tuple's own axes; further axes of aOther don't count.
double TVarTuple::Distance(const TVarTuple& aOther) const {
  double sum = 0;
  for (int i = 0; i < Count(); ++i) {
    const double d = fItems[static_cast<size_t>(i)] - aOther.Items(i);
    sum += d * d;
  }
  return std::sqrt(sum);
}

double TVarTuple::DistanceToDefault() const {
  double sum = 0;
  for (double v : fItems) sum += v * v;
  return std::sqrt(sum);
}

// The negated test makes a NaN unequal to everything, itself included.
bool TVarTuple::Equals(const TVarTuple& aOther) const {
  if (Count() != aOther.Count()) return false;
  for (size_t i = 0; i < fItems.size(); ++i)
    if (!(std::abs(fItems[i] - aOther.fItems[i]) < kTupleTolerance)) return false;
  return true;
}

bool TVarTuple::IsDefault() const {
  for (double v : fItems)
    if (!SameValueLoose(v, 0)) return false;
  return true;
}

// True when at most one axis leaves zero, so the default position and an empty tuple also pass:
// (0, 1, 0) is on an axis, (0.5, 1) is not.
bool TVarTuple::OnAxis() const {
  int off = 0;
  for (double v : fItems)
    if (!SameValueLoose(v, 0)) ++off;
  return off <= 1;
}

QString TVarTuple::ToLogString() const {
  QString text;
  for (double v : fItems) text += FloatToStrInvariant(v) + QLatin1String(" | ");
  return text;
}

// No count is stored in this form, so the caller supplies the number of axes; zero or less leaves
// the tuple empty.
void TVarTuple::LoadFromStream(TStream& aStream, int aAxisCount) {
  fItems.clear();
  if (aAxisCount <= 0) return;
  // Checked ahead of the reserve, so that a damaged count doesn't lead to a huge allocation. The
  // product is taken in 64 bits to keep it from overflowing.
  aStream.RequireRemaining(2 * static_cast<int64_t>(aAxisCount), "design-space tuple");
  fItems.reserve(static_cast<size_t>(aAxisCount));
  for (int i = 0; i < aAxisCount; ++i) fItems.push_back(ReadF2Dot14(aStream));
}

void TVarTuple::SaveToStream(TStream& aStream) const {
  for (double v : fItems) WriteF2Dot14(aStream, v);
}

void TVarTuple::LoadFromStreamExOld(TStream& aStream) {
  const uint32_t count = ReadUInt32(aStream);
  // Tested on the unsigned count, before it is narrowed to int for the shared loader.
  aStream.RequireRemaining(2 * static_cast<int64_t>(count), "design-space tuple");
  LoadFromStream(aStream, static_cast<int>(count));
}

void TVarTuple::LoadFromStreamEx2(TStream& aStream) {
  fItems.clear();
  const uint32_t count = ReadUInt32(aStream);
  aStream.RequireRemaining(8 * static_cast<int64_t>(count), "design-space tuple");
  fItems.reserve(count);
  for (uint32_t i = 0; i < count; ++i) fItems.push_back(ReadDouble(aStream));
}

// Full doubles behind a count, so values keep the precision that the 2.14 form would round away;
// LoadFromStreamEx2 reads it back.
void TVarTuple::SaveToStreamEx2(TStream& aStream) const {
  WriteUInt32(aStream, static_cast<uint32_t>(fItems.size()));
  for (double v : fItems) WriteDouble(aStream, v);
}

// Orders by count first, then by the first axis that differs after rounding. This is finer than
// Equals: tuples 0.00003 apart on one axis are Equal there but compare as 3 here.
int CompareVarTuples(const TVarTuple& a, const TVarTuple& b) {
  if (a.Count() != b.Count()) return a.Count() - b.Count();
  for (int i = 0; i < a.Count(); ++i)
    if (const int c = CompareRounded(a.Values()[static_cast<size_t>(i)] - b.Values()[static_cast<size_t>(i)]))
      return c;
  return 0;
}

// ---------------------------------------------------------------------------
// TSingleList, TVarCoordinates

float TSingleList::Items(int aIndex) const {
  CheckListIndex(aIndex, Count());
  return fItems[static_cast<size_t>(aIndex)];
}

void TSingleList::SetItems(int aIndex, float aValue) {
  CheckListIndex(aIndex, Count());
  fItems[static_cast<size_t>(aIndex)] = aValue;
}

void TSingleList::Insert(int aIndex, float aValue) { InsertItem(fItems, aIndex, aValue); }
void TSingleList::Delete(int aIndex) { DeleteItem(fItems, aIndex); }
void TSingleList::Move(int aFrom, int aTo) { MoveItem(fItems, aFrom, aTo); }

// Compares bit patterns rather than values: 0.0 and -0.0 are two entries, while a NaN is found
// again if its bits match. Answers the index of the existing or new entry.
int TSingleList::AddUnique(float aValue) {
  for (size_t i = 0; i < fItems.size(); ++i)
    if (std::memcmp(&fItems[i], &aValue, sizeof(float)) == 0) return static_cast<int>(i);
  fItems.push_back(aValue);
  return Count() - 1;
}

float TSingleList::Pop() {
  if (fItems.empty()) RaiseListIndexError(-1);
  const float value = fItems.back();
  fItems.pop_back();
  return value;
}

bool TVarCoordinates::Equals(const TVarCoordinates& aOther) const {
  if (Count() != aOther.Count()) return false;
  for (size_t i = 0; i < fItems.size(); ++i)
    if (!SameValueLoose(fItems[i], aOther.fItems[i])) return false;
  return true;
}

// One smaller coordinate at any position is enough, and so is a different count. Less and More can
// therefore both hold, as for (1, 5) against (2, 3); CompareVarCoordinates decides by the first
// difference instead.
bool TVarCoordinates::Less(const TVarCoordinates& aOther) const {
  if (Count() != aOther.Count()) return true;
  for (size_t i = 0; i < fItems.size(); ++i)
    if (LessValue(fItems[i], aOther.fItems[i])) return true;
  return false;
}

bool TVarCoordinates::More(const TVarCoordinates& aOther) const {
  if (Count() != aOther.Count()) return true;
  for (size_t i = 0; i < fItems.size(); ++i)
    if (GreaterValue(fItems[i], aOther.fItems[i])) return true;
  return false;
}

void TVarCoordinates::LoadFromStreamQM14(TStream& aStream) {
  fItems.clear();
  const uint32_t count = ReadUInt32(aStream);
  aStream.RequireRemaining(4 * static_cast<int64_t>(count), "user coordinates");
  fItems.reserve(count);
  for (uint32_t i = 0; i < count; ++i) fItems.push_back(ReadSingle(aStream));
}

void TVarCoordinates::SaveToStreamQM14(TStream& aStream) const {
  WriteUInt32(aStream, static_cast<uint32_t>(fItems.size()));
  for (float v : fItems) WriteSingle(aStream, v);
}

// Written as big-endian fixed-point numbers without a count, so a reader must know the number of
// axes from elsewhere.
void TVarCoordinates::SaveToFontStream(TStream& aStream) const {
  for (float v : fItems) WriteFixedBE(aStream, v);
}

int CompareVarCoordinates(const TVarCoordinates& a, const TVarCoordinates& b) {
  if (a.Count() != b.Count()) return a.Count() - b.Count();
  for (int i = 0; i < a.Count(); ++i)
    if (const int c = CompareRounded(static_cast<double>(a.Values()[static_cast<size_t>(i)]) -
                                     static_cast<double>(b.Values()[static_cast<size_t>(i)])))
      return c;
  return 0;
}

// ---------------------------------------------------------------------------
// TOffsets

void TOffsets::Finalize() {
  fFormat = TOffsetFormat::ofuint16;
  fOffsets16.Clear();
  if (IsEmpty()) return;
  if (Last() >= 0x20000) {
    fFormat = TOffsetFormat::ofuint32;
    return;
  }
  // carry is the padding added so far, and each offset is moved by it and rounded up to even: 0,
  // 5, 8 becomes 0, 6, 10. The glyph data must be padded the same way to match.
  int64_t carry = 0;
  for (int32_t offset : Values()) {
    const int64_t adjusted = (offset + carry + 1) / 2 * 2;
    fOffsets16.Add(static_cast<int32_t>(adjusted));
    carry = adjusted - offset;
  }
  // Padding can push the end past the limit even though the raw value passed: 0x1FFFF rounds up to
  // 0x20000. The long form then uses the unpadded offsets.
  if (fOffsets16.Last() >= 0x20000) {
    fFormat = TOffsetFormat::ofuint32;
    fOffsets16.Clear();
  }
}

int64_t TOffsets::GetSize() const {
  return static_cast<int64_t>(Count()) * (fFormat == TOffsetFormat::ofuint16 ? 2 : 4);
}

void TOffsets::SaveToFontStream(TStream& aStream) const {
  if (fFormat == TOffsetFormat::ofuint16) {
    // Halving loses nothing because Finalize made these even, and the largest, 0x1FFFE, becomes
    // 0xFFFF.
    for (int32_t offset : fOffsets16.Values()) WriteUInt16BE(aStream, static_cast<uint16_t>(offset / 2));
  } else {
    for (int32_t offset : Values()) WriteUInt32BE(aStream, static_cast<uint32_t>(offset));
  }
}

void TOffsets::LoadFromFontStream(TStream& aStream, int aCount, TOffsetFormat aFormat) {
  if (aCount < 0) return;
  // The table has one entry more than there are glyphs: the extra one marks the end of the last
  // glyph.
  const int64_t entries = static_cast<int64_t>(aCount) + 1;
  const int64_t entrySize = aFormat == TOffsetFormat::ofuint16 ? 2 : 4;
  aStream.RequireRemaining(entries * entrySize, "'loca' offsets");
  for (int64_t i = 0; i < entries; ++i) {
    if (aFormat == TOffsetFormat::ofuint16)
      Add(static_cast<int32_t>(ReadUInt16BE(aStream)) * 2);
    else
      Add(static_cast<int32_t>(ReadUInt32BE(aStream)));
  }
}

void TOffsets::LoadFromStreamQM13(TStream& aStream) { LoadIntegerListBE(aStream, *this); }

// ---------------------------------------------------------------------------
// Validation details

void TValidationDetail::StoreComponent(int32_t aIndex) {
  fDetailTypes.Include(TValidationDetailType::dtElement);
  fElementIndex = aIndex;
}

// An element and a point exclude each other in the set, while fElementIndex serves both: here it
// is the contour itself, in StorePoint the contour that holds the point.
void TValidationDetail::StoreContour(int32_t aIndex) {
  fDetailTypes.Exclude(TValidationDetailType::dtPoint);
  fDetailTypes.Include(TValidationDetailType::dtElement);
  fElementIndex = aIndex;
}

void TValidationDetail::StorePoint(int32_t aContour, int32_t aPoint) {
  fDetailTypes.Exclude(TValidationDetailType::dtElement);
  fDetailTypes.Include(TValidationDetailType::dtPoint);
  fElementIndex = aContour;
  fPointIndex = aPoint;
}

// Adds to the set without removing an element or point already stored.
void TValidationDetail::StoreCoordinate(const TCoordinatePoint& p) {
  fDetailTypes.Include(TValidationDetailType::dtCoordinate);
  fCoordinatePoint = p;
}

// The list owns the detail and the caller only borrows it. The pointer stays valid as the list
// grows, since the vector moves the owning pointers and not the objects.
TValidationDetail* TValidationDetails::Add(const QString& aCaption) {
  TheList.push_back(std::make_unique<TValidationDetail>());
  TheList.back()->TheCaption = aCaption;
  return TheList.back().get();
}

TValidationDetail* TValidationDetails::AddComponent(int32_t aIndex) {
  TValidationDetail* detail = Add(Format(QStringLiteral("Component index %d"), {aIndex}));
  detail->StoreComponent(aIndex);
  return detail;
}

TValidationDetail* TValidationDetails::AddContour(const QString& aCaption, int32_t aIndex) {
  TValidationDetail* detail = Add(aCaption);
  detail->StoreContour(aIndex);
  return detail;
}

TValidationDetail* TValidationDetails::AddPoint(const TCoordinatePoint& p) {
  // The caption shows one decimal in the user's number format; the detail keeps the point
  // unrounded.
  TValidationDetail* detail = Add(Format(QStringLiteral("(%4.1f, %4.1f)"), {p.X, p.Y}, UserFormatSettings()));
  detail->StoreCoordinate(p);
  return detail;
}

TValidationDetail* TValidationDetails::AddPoint2(int32_t aContour, int32_t aPoint, const TCoordinatePoint&) {
  TValidationDetail* detail = Add(Format(QStringLiteral("Contour index %d; point index %d"), {aContour, aPoint}));
  detail->StorePoint(aContour, aPoint);
  return detail;
}

TValidationDetail* TValidationDetails::Get(int aIndex) const {
  CheckListIndex(aIndex, Count());
  return TheList[static_cast<size_t>(aIndex)].get();
}

}  // namespace qm
