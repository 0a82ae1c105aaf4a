/*
 * Works out how strongly a variation region acts at a location, and reads and writes the packed
 * forms of point numbers and deltas. A region's scalar is a product of one factor per axis; two
 * free functions compute it from the same per-axis tests, and the region class picks between them.
 * The packed readers check that a run's bytes are there before taking them, and the encoders check
 * the values before appending, so bad values leave the output as it was. Delta encoding and size
 * counting walk the same runs, so a size can be compared without building the bytes.
 */
#include "variations/variations.tuples.h"

#include <algorithm>
#include <cmath>

#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.streams.h"
#include "foundation/utils.format.h"
#include "variations/variations.axes.h"

namespace qm {

// ---------------------------------------------------------------------------
// TVarTuples, TVarTupleRefs

const TVarTuple& TVarTuples::Items(int32_t aIndex) const {
  CheckListIndex(aIndex, Count());
  return fItems[static_cast<size_t>(aIndex)];
}

void TVarTuples::LoadFromStream(TStream& aStream, int32_t aTupleCount, int32_t aAxisCount) {
  if (aTupleCount <= 0) return;
  // The product is taken in 64 bits and a negative axis count is treated as 0, so a wild count
  // cannot wrap round to a small one. Three tuples of two axes need 3 * 2 * 2 = 12 bytes.
  aStream.RequireRemaining(2 * int64_t(aTupleCount) * std::max<int64_t>(aAxisCount, 0), "shared tuples");
  fItems.reserve(fItems.size() + size_t(aTupleCount));
  for (int32_t i = 0; i < aTupleCount; ++i) {
    TVarTuple tuple;
    tuple.LoadFromStream(aStream, aAxisCount);
    fItems.push_back(std::move(tuple));
  }
}

void TVarTuples::SaveToStream(TStream& aStream) const {
  for (const TVarTuple& tuple : fItems) tuple.SaveToStream(aStream);
}

// A linear search from the front, so an equal tuple added twice is found at its first place.
// Tuples are appended at the end and nothing is moved, so indices handed out earlier still name
// the same tuples.
int32_t TVarTuples::Force(const TVarTuple& aTuple) {
  for (size_t i = 0; i < fItems.size(); ++i)
    if (fItems[i].Equals(aTuple)) return int32_t(i);
  fItems.push_back(aTuple);
  return Count() - 1;
}

const TVarTuple& TVarTupleRefs::Items(int32_t aIndex) const {
  CheckListIndex(aIndex, Count());
  return *fItems[static_cast<size_t>(aIndex)];
}

// Keeps the address of aTuple, not a copy: the tuple has to stay where it is for as long as this
// list is read.
void TVarTupleRefs::AddUnique(const TVarTuple& aTuple) {
  for (const TVarTuple* listed : fItems)
    if (listed->Equals(aTuple)) return;
  fItems.push_back(&aTuple);
}

// ---------------------------------------------------------------------------
// Scalars

namespace {

// Steps shared by both scalars: the axis does not restrict the region.
bool AxisIgnored(double aStart, double aPeak, double aEnd) {
  // A tuple out of order, such as start 0.5 with peak 0.2, leaves the axis unrestricted instead of
  // cancelling the region.
  if (aStart > aPeak || aPeak > aEnd) return true;
  // A region on both sides of the default, such as (-1, 0.5, 1), is ignored as well. With a peak
  // of 0 this test lets it through to the next one, which gives the same answer.
  if (aStart < 0 && aEnd > 0 && aPeak != 0) return true;
  return SameValueLoose(aPeak, 0);
}

// Expects a location between start and end. The peak is tested first, which keeps both divisors
// away from 0: past that test a location below the peak means start < peak, and one above it means
// peak < end. For (0, 0.5, 1), location 0.25 gives 0.25 / 0.5 = 0.5 and location 0.75 gives 0.25 /
// 0.5 = 0.5.
double InsideFactor(double aLoc, double aStart, double aPeak, double aEnd) {
  if (SameValueLoose(aLoc, aPeak)) return 1;
  if (aPeak > aLoc) return (aLoc - aStart) / (aPeak - aStart);
  return (aEnd - aLoc) / (aEnd - aPeak);
}

}  // namespace

double CalcRegionScalar(const TVarTuple& aLocation, const TVarTuple& aStart, const TVarTuple& aPeak,
                        const TVarTuple& aEnd) {
  // The factors multiply from 1, so a region that restricts no axis has scalar 1 everywhere. Two
  // axes at half strength give 0.5 * 0.5 = 0.25.
  double result = 1;
  const int32_t n = aLocation.Count();
  // Tuples shorter than the location raise at their first missing value;
  // the others are read directly, as this runs for every region at every
  // location.
  const bool checked = aStart.Count() < n || aPeak.Count() < n || aEnd.Count() < n;
  // These pointers are read through only when each tuple has at least n values; values beyond n
  // are not looked at.
  const double *l = aLocation.Values().data(), *s = aStart.Values().data(), *p = aPeak.Values().data(),
               *e = aEnd.Values().data();
  for (int32_t i = 0; i < n; ++i) {
    const double loc = l[i];
    const double start = checked ? aStart[i] : s[i];
    const double peak = checked ? aPeak[i] : p[i];
    const double end = checked ? aEnd[i] : e[i];
    // Has to come before the range test: an axis with the region (0, 0, 0) would otherwise give 0
    // at every location off the default.
    if (AxisIgnored(start, peak, end)) continue;
    if (loc < start || loc > end) return 0;
    result *= InsideFactor(loc, start, peak, end);
  }
  return result;
}

// Goes through the used axes and looks up each tuple at the axis's LocationIndex, not at its place
// in aAxes. Unlike the plain scalar, a factor here can exceed 1 or drop below 0 once the location
// lies beyond an axis end.
double CalcExtrapolatedRegionScalar(const std::vector<TAxisExtent>& aAxes, const TVarTuple& aLocation,
                                    const TVarTuple& aStart, const TVarTuple& aPeak, const TVarTuple& aEnd) {
  double result = 1;
  for (const TAxisExtent& axis : aAxes) {
    const int32_t i = axis.LocationIndex;
    double loc = aLocation[i];
    const double start = aStart[i];
    const double peak = aPeak[i];
    const double end = aEnd[i];
    double factor = 1;
    if (AxisIgnored(start, peak, end)) {
      factor = 1;
    } else if (SameValueLoose(axis.MinValue, axis.DefaultValue) && SameValueLoose(axis.DefaultValue, axis.MaxValue)) {
      // An axis without a range has no end to go on beyond: the region
      // restricts it as the plain scalar does.
      if (loc < start || loc > end) return 0;
      factor = InsideFactor(loc, start, peak, end);
    } else if (LessValue(loc, start)) {
      // The start counts as the axis end when it equals this reference: -1 normally, or 0 on an
      // axis whose default is its minimum. In the second case the location is moved up by 1 first,
      // so region (0, 1, 1) at -1.2 is worked out at -0.2 and gives -0.2.
      double reference = -1;
      if (SameValueLoose(axis.DefaultValue, axis.MinValue)) {
        reference = 0;
        loc += 1;
      }
      // With the peak on the axis end the slope on the inner side is prolonged: region (-1, -1, 0)
      // at -1.2 gives -1.2 / -1 = 1.2. With the peak further in, the near slope goes on falling:
      // (-1, -0.5, 0) at -1.2 gives -0.2 / 0.5 = -0.4. A start short of the axis end gives 0.
      if (SameValueLoose(start, reference))
        factor = SameValueLoose(peak, start) ? (loc - end) / (peak - end) : (loc - start) / (peak - start);
      else
        factor = 0;
    } else if (loc > end) {
      // The mirror image for the upper end, with reference 1, or 0 and a location moved down by 1
      // when the default is the maximum. Region (0, 1, 1) at 1.5 gives 1.5 / 1 = 1.5.
      double reference = 1;
      if (SameValueLoose(axis.DefaultValue, axis.MaxValue)) {
        reference = 0;
        loc -= 1;
      }
      if (SameValueLoose(end, reference))
        factor = SameValueLoose(peak, end) ? (loc - start) / (peak - start) : (loc - end) / (peak - end);
      else
        factor = 0;
    } else {
      factor = InsideFactor(loc, start, peak, end);
    }
    result *= factor;
  }
  return result;
}

// ---------------------------------------------------------------------------
// TVariationRegion

TVariationRegion::TVariationRegion(const TVarTuple& aStartTuple, const TVarTuple& aPeakTuple,
                                   const TVarTuple& aEndTuple, const TVariationAxes* aVariationAxes)
    : fVariationAxes(aVariationAxes), fStartTuple(aStartTuple), fPeakTuple(aPeakTuple), fEndTuple(aEndTuple) {}

void TVariationRegion::Assign(const TVariationRegion& aSource) {
  fVariationAxes = aSource.fVariationAxes;
  fStartTuple.Assign(aSource.fStartTuple);
  fPeakTuple.Assign(aSource.fPeakTuple);
  fEndTuple.Assign(aSource.fEndTuple);
}

// Unused axes have no value in the tuples, so each extent carries its LocationIndex instead of
// relying on its place in the list.
std::vector<TAxisExtent> AxisExtentsOf(const TVariationAxes& aAxes) {
  std::vector<TAxisExtent> extents;
  for (int i = 0; i < aAxes.Count(); ++i) {
    const TVariationAxis* axis = aAxes[i];
    if (!axis->axisUsed) continue;
    extents.push_back({axis->LocationIndex(), axis->minValue, axis->defaultValue, axis->maxValue});
  }
  return extents;
}

double TVariationRegion::CalcAxisScalar(const TVarTuple& aVarTuple, bool aAllowExtrapolation) const {
  // The extents are rebuilt on each extrapolating call. Code that evaluates many regions can build
  // them once and use the CalcScalar overload that takes them.
  if (aAllowExtrapolation && fVariationAxes)
    return CalcExtrapolatedRegionScalar(AxisExtentsOf(*fVariationAxes), aVarTuple, fStartTuple, fPeakTuple,
                                        fEndTuple);
  return CalcRegionScalar(aVarTuple, fStartTuple, fPeakTuple, fEndTuple);
}

double TVariationRegion::CalcScalar(const TVarTuple& aVarTuple) const {
  return CalcRegionScalar(aVarTuple, fStartTuple, fPeakTuple, fEndTuple);
}

double TVariationRegion::CalcScalar(const TVarTuple& aVarTuple, const std::vector<TAxisExtent>& aAxes) const {
  return CalcExtrapolatedRegionScalar(aAxes, aVarTuple, fStartTuple, fPeakTuple, fEndTuple);
}

// The axes reference is left out of the comparison, so regions with equal tuples match even when
// they refer to different axes lists.
bool TVariationRegion::EqualsEx(const TVariationRegion& aOther) const {
  return fStartTuple.Equals(aOther.fStartTuple) && fPeakTuple.Equals(aOther.fPeakTuple) &&
         fEndTuple.Equals(aOther.fEndTuple);
}

bool TVariationRegion::GetExtremeTuples(TVarTuple& aTupleFar, TVarTuple& aTupleClose) const {
  // The close tuple is assigned first, so the two outputs must not be this region's own start or
  // end tuple: one would be overwritten before it is copied.
  if (fStartTuple.DistanceToDefault() < fEndTuple.DistanceToDefault()) {
    aTupleClose.Assign(fStartTuple);
    aTupleFar.Assign(fEndTuple);
  } else {
    aTupleClose.Assign(fEndTuple);
    aTupleFar.Assign(fStartTuple);
  }
  return true;
}

// Compares starts and ends within the library's tolerance and leaves the peaks out: a region from
// 0 to 1 holds one from 0.25 to 0.75 wherever their peaks lie. An aIgnoreIndex of -1 skips no
// axis.
bool TVariationRegion::HoldsRegion(const TVariationRegion& aOther, int32_t aIgnoreIndex) const {
  if (fStartTuple.Count() != aOther.fStartTuple.Count()) return false;
  for (int32_t i = 0; i < fStartTuple.Count(); ++i) {
    if (i == aIgnoreIndex) continue;
    if (GreaterValue(fStartTuple[i], aOther.fStartTuple[i])) return false;
    if (LessValue(fEndTuple[i], aOther.fEndTuple[i])) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------
// TPackedPointNumbers

void TPackedPointNumbers::LoadFromFontStream(TStream& aStream) {
  Clear();
  fUseAll = false;
  const uint8_t first = ReadUInt8(aStream);
  if (first == 0) {
    fUseAll = true;
    return;
  }
  int32_t count = first;
  // A set high bit makes the count two bytes long, high part first: 0x81 0x02 stands for 1 * 256 +
  // 2 = 258.
  if (first & 0x80) count = (first & 0x7F) * 256 + ReadUInt8(aStream);
  // Every number needs at least one byte, so a count the stream cannot hold
  // is refused before anything is allocated.
  aStream.RequireRemaining(count, "packed point numbers");
  Reserve(count);
  int32_t total = 0;
  // A run is read whole even when it goes past the announced count, so the list can end up longer
  // than count.
  while (Count() < count) {
    const uint8_t control = ReadUInt8(aStream);
    const int32_t runLength = (control & 0x7F) + 1;
    const bool words = (control & 0x80) != 0;
    aStream.RequireRemaining(int64_t(runLength) * (words ? 2 : 1), "packed point numbers");
    for (int32_t k = 0; k < runLength; ++k) {
      // The stream holds differences, and the sum runs on across run borders: 3, 2, 5 become the
      // point numbers 3, 5, 10.
      total += words ? ReadUInt16BE(aStream) : ReadUInt8(aStream);
      Add(total);
    }
  }
}

void TPackedPointNumbers::SaveToFontStream(TStream& aStream) const {
  QByteArray out;
  Encode(out);
  aStream.WriteBuffer(out.constData(), out.size());
}

// Both UseAll and an empty list become a single 0 byte, which the reader takes as UseAll. Code
// that has to keep the two apart must test IsEmpty before it encodes.
void TPackedPointNumbers::Encode(QByteArray& aOut) const {
  if (fUseAll || Count() == 0) {
    aOut.append(char(0));
    return;
  }
  const int32_t count = Count();
  if (count > 0x7FFF)
    RaiseFontExceptionFmt(QStringLiteral("Too many point numbers (%d) for 'gvar' packed point numbers"), {count});
  const std::vector<int32_t>& items = Values();
  // Starting from 0 makes a negative first number fail the order test as well. Equal neighbours
  // pass and are stored as difference 0.
  int32_t previous = 0;
  for (int32_t item : items) {
    if (item > 0xFFFF || item < previous)
      RaiseFontExceptionFmt(QStringLiteral("Point number %d does not fit 'gvar' packed point numbers"), {item});
    previous = item;
  }
  if (count < 128) {
    aOut.append(char(count));
  } else {
    // The limit of 0x7FFF tested above keeps this byte at 0xFF or less. A count of 300 is written
    // as 0x81 0x2C.
    aOut.append(char(0x80 + count / 256));
    aOut.append(char(count % 256));
  }
  auto difference = [&](size_t i) { return i == 0 ? items[0] : items[i] - items[i - 1]; };
  size_t i = 0;
  while (i < items.size()) {
    // The width is chosen for a whole run: differences up to 128 go out as bytes, larger ones as
    // words. Items 5, 7, 300 have differences 5, 2, 293 and become 01 05 02, then 80 01 25.
    const bool words = difference(i) > 128;
    // A run ends at 128 values because the control byte has seven bits for its length minus one.
    size_t j = i + 1;
    while (j < items.size() && j - i < 128 && (difference(j) > 128) == words) ++j;
    aOut.append(char((j - i - 1) | (words ? 0x80 : 0)));
    for (size_t k = i; k < j; ++k) {
      const int32_t d = difference(k);
      if (words) aOut.append(char(d >> 8));
      aOut.append(char(d & 0xFF));
    }
    i = j;
  }
}

// Encodes into a scratch buffer and measures it, so it raises for the same lists as Encode.
int32_t TPackedPointNumbers::CalcDataSize() const {
  QByteArray out;
  Encode(out);
  return int32_t(out.size());
}

void TPackedPointNumbers::AssignEx(const TPackedPointNumbers& aSource) {
  Assign(aSource);
  fUseAll = aSource.fUseAll;
}

bool TPackedPointNumbers::MatchesEx(const TPackedPointNumbers& aOther) const {
  if (fUseAll) return aOther.fUseAll;
  return Matches(aOther);
}

// Clear alone would leave UseAll set, so a list that is filled again has to come through here.
void TPackedPointNumbers::Reset() {
  Clear();
  fUseAll = false;
}

void TPackedPointNumbers::LoadFromStreamQM13(TStream& aStream) { LoadIntegerListBE(aStream, *this); }

// ---------------------------------------------------------------------------
// TPackedDeltas

namespace {

enum class TDeltaClass : uint8_t { dcZero, dcByte, dcWord };

inline TDeltaClass ClassOf(int32_t aValue) {
  if (aValue == 0) return TDeltaClass::dcZero;
  return aValue >= -128 && aValue <= 127 ? TDeltaClass::dcByte : TDeltaClass::dcWord;
}

// Length of the run of one class from aStart, at most 64 values.
size_t RunLength(const int32_t* aValues, size_t aCount, size_t aStart) {
  const TDeltaClass kind = ClassOf(aValues[aStart]);
  // The control byte keeps the length minus one in six bits, hence at most 64. aStart must lie
  // inside the list, as its value has just been read.
  size_t j = aStart + 1;
  while (j < aCount && j - aStart < 64 && ClassOf(aValues[j]) == kind) ++j;
  return j - aStart;
}

}  // namespace

void TPackedDeltas::LoadFromStream(TStream& aStream, int32_t aTotal) {
  Clear();
  const int64_t wanted = 2 * int64_t(std::max(aTotal, 0));
  // Values are counted over both halves, so a run may begin among the X deltas and end among the Y
  // deltas. Because the last run is read whole, callers must index by their own count and not by
  // the size of the list.
  while (Count() < wanted) {
    const uint8_t control = ReadUInt8(aStream);
    const int32_t runLength = (control & 0x3F) + 1;
    // Zero runs have no bytes after the control byte, so there is nothing to check against the
    // stream. This bit is tested first: with both flag bits set the run is read as zeros.
    if (control & 0x80) {
      for (int32_t k = 0; k < runLength; ++k) Add(0);
    } else if (control & 0x40) {
      aStream.RequireRemaining(2 * int64_t(runLength), "packed deltas");
      for (int32_t k = 0; k < runLength; ++k) Add(ReadInt16BE(aStream));
    } else {
      aStream.RequireRemaining(runLength, "packed deltas");
      for (int32_t k = 0; k < runLength; ++k) Add(ReadInt8(aStream));
    }
  }
}

void TPackedDeltas::SaveToStream(TStream& aStream) const {
  QByteArray out;
  Encode(Values().data(), Values().size(), out);
  aStream.WriteBuffer(out.constData(), out.size());
}

namespace {

// The runs of the packed form, each handed to aEmit(kind, first, length) in
// order; the writer and the size count share them so they never disagree.
template <class Emit>
void ForEachDeltaRun(const int32_t* aValues, size_t aCount, Emit&& aEmit) {
  // A separate pass before the first aEmit, so a value that does not fit raises while the caller's
  // output is still untouched.
  for (size_t k = 0; k < aCount; ++k)
    if (!FitsInt16(aValues[k]))
      RaiseFontExceptionFmt(QStringLiteral("Delta %d does not fit the 16 bits of 'gvar' packed deltas"),
                            {aValues[k]});
  size_t i = 0;
  while (i < aCount) {
    const TDeltaClass kind = ClassOf(aValues[i]);
    size_t length = RunLength(aValues, aCount, i);
    while (kind != TDeltaClass::dcZero && i + length < aCount) {
      const size_t next = i + length;
      const TDeltaClass nextKind = ClassOf(aValues[next]);
      const size_t nextLength = RunLength(aValues, aCount, next);
      // A run joined from several pieces stays at 63 values or fewer; a run of one class can still
      // have 64.
      if (length + nextLength > 63) break;
      bool take = false;
      if (kind == TDeltaClass::dcByte) {
        // One zero between bytes is cheaper kept inside: 5, 0, 7 take 1 + 3 = 4 bytes joined but 2
        // + 1 + 2 = 5 apart. With two zeros both ways take 5, so such a run stays on its own. The
        // next byte run is then joined on the following pass.
        take = nextKind == TDeltaClass::dcByte ||
               (nextKind == TDeltaClass::dcZero && nextLength == 1 && next + 1 < aCount &&
                ClassOf(aValues[next + 1]) == TDeltaClass::dcByte);
      } else {
        // The same trade for words: 300, 5, 400 take 1 + 6 = 7 bytes joined and 3 + 2 + 3 = 8
        // apart. A single zero would gain nothing, 7 against 7, so it ends the run.
        take = nextKind == TDeltaClass::dcWord ||
               (nextKind == TDeltaClass::dcByte && nextLength == 1 && next + 1 < aCount &&
                ClassOf(aValues[next + 1]) == TDeltaClass::dcWord);
      }
      if (!take) break;
      length += nextLength;
    }
    aEmit(kind, i, length);
    i += length;
  }
}

}  // namespace

void TPackedDeltas::Encode(const int32_t* aValues, size_t aCount, QByteArray& aOut) {
  aOut.reserve(aOut.size() + int(aCount * 2 + aCount / 32 + 1));
  ForEachDeltaRun(aValues, aCount, [&](TDeltaClass aKind, size_t aFirst, size_t aLength) {
    // Lengths run from 1 to 64, so this is 0 to 63 and never touches the two flag bits. The values
    // 0, 0, 0, 5, -1 come out as 82, then 01 05 FF.
    const auto control = uint8_t(aLength - 1);
    switch (aKind) {
      case TDeltaClass::dcZero:
        aOut.append(char(0x80 | control));
        break;
      case TDeltaClass::dcWord:
        aOut.append(char(0x40 | control));
        for (size_t k = aFirst; k < aFirst + aLength; ++k) {
          aOut.append(char((aValues[k] >> 8) & 0xFF));
          aOut.append(char(aValues[k] & 0xFF));
        }
        break;
      case TDeltaClass::dcByte:
        aOut.append(char(control));
        for (size_t k = aFirst; k < aFirst + aLength; ++k) aOut.append(char(aValues[k] & 0xFF));
        break;
    }
  });
}

size_t TPackedDeltas::EncodedSize(const int32_t* aValues, size_t aCount) {
  size_t size = 0;
  ForEachDeltaRun(aValues, aCount, [&](TDeltaClass aKind, size_t, size_t aLength) {
    // One control byte for each run plus its values: 0, 0, 0, 5, -1 count 1 + (1 + 2) = 4 bytes.
    size += 1 + aLength * (aKind == TDeltaClass::dcWord ? 2 : aKind == TDeltaClass::dcByte ? 1 : 0);
  });
  return size;
}

void TPackedDeltas::LoadFromStreamQM13(TStream& aStream) { LoadIntegerListBE(aStream, *this); }

// ---------------------------------------------------------------------------
// TDeltaSet

int32_t TDeltaSet::CalcShortDeltaCount() const {
  const std::vector<int32_t>& values = Values();
  // Searches from the back and stops at the first value too large for a byte: 300, 5, 200, 1 gives
  // 3, so the 5 in front of the 200 is counted among the wide ones too.
  for (size_t i = values.size(); i > 0; --i)
    if (!FitsInt8(values[i - 1])) return int32_t(i);
  return 0;
}

void TDeltaSet::LoadFromStreamQM13(TStream& aStream) { LoadIntegerListBE(aStream, *this); }

}  // namespace qm
