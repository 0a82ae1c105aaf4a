#pragma once
// The small pieces of a variable font's variation data: shared tuple lists,
// variation regions with their scalar at a location, the base of every
// variation header, the packed point numbers and packed deltas of glyph
// variations, and one delta row of an item variation data subtable.
//
// Coordinates are normalised design-space values (-1 .. 1 per axis), one per
// used axis at the axis's location index; 2.14 values in font files.
#include <QString>

#include <cstdint>
#include <vector>

#include "fontdata/fontdata.tuples.h"
#include "foundation/classes.streams.h"
#include "foundation/lists.integerlist.h"
#include "foundation/utils.exceptions.h"

namespace qm {

class TVariationAxes;

// Variation data that cannot be read or written as it stands.
QM_DECLARE_EXCEPTION(EVariationDataError, Exception)

// Where an axis ends in user values; the extrapolating scalar continues a
// region past an axis end only when the region reaches that end.
struct TAxisExtent {
  int32_t LocationIndex = 0;
  double MinValue = 0;
  double DefaultValue = 0;
  double MaxValue = 0;
};

// The shared tuples of a glyph-variations table; index i is the shared-tuple
// index that a tuple variation header names.
class TVarTuples {
 public:
  int32_t Count() const { return static_cast<int32_t>(fItems.size()); }
  const TVarTuple& Items(int32_t aIndex) const;  // raises EListError outside the list
  const TVarTuple& operator[](int32_t aIndex) const { return Items(aIndex); }
  void Add(const TVarTuple& aTuple) { fItems.push_back(aTuple); }
  void Clear() { fItems.clear(); }

  // aTupleCount tuples of aAxisCount 2.14 values each, appended. The bytes
  // they need are checked against the stream before anything is allocated.
  void LoadFromStream(TStream& aStream, int32_t aTupleCount, int32_t aAxisCount);
  // Every tuple's 2.14 values, tuple after tuple, no counts.
  void SaveToStream(TStream& aStream) const;
  // The index of the first equal tuple (TVarTuple::Equals), or of a copy appended.
  int32_t Force(const TVarTuple& aTuple);

 private:
  std::vector<TVarTuple> fItems;
};

// Distinct tuples collected by reference from regions; the tuples stay owned
// by their regions and are handed out read-only.
class TVarTupleRefs {
 public:
  int32_t Count() const { return static_cast<int32_t>(fItems.size()); }
  const TVarTuple& Items(int32_t aIndex) const;  // raises EListError outside the list
  const TVarTuple& operator[](int32_t aIndex) const { return Items(aIndex); }
  // Appends the reference unless an equal tuple is listed already.
  void AddUnique(const TVarTuple& aTuple);
  void Clear() { fItems.clear(); }

 private:
  std::vector<const TVarTuple*> fItems;
};

// The plain scalar of the region (aStart, aPeak, aEnd) at aLocation: 1 at the
// peak, falling linearly to 0 at the start and the end, 0 outside. Axes whose
// peak is 0, whose region crosses the default or whose tuple is out of order
// do not restrict the region. A region tuple shorter than the location
// raises EListError.
double CalcRegionScalar(const TVarTuple& aLocation, const TVarTuple& aStart, const TVarTuple& aPeak,
                        const TVarTuple& aEnd);
// The extrapolating scalar over the used axes aAxes: a region that reaches
// the end of an axis goes on rising or falling linearly beyond it; every
// other region gives 0 outside itself.
double CalcExtrapolatedRegionScalar(const std::vector<TAxisExtent>& aAxes, const TVarTuple& aLocation,
                                    const TVarTuple& aStart, const TVarTuple& aPeak, const TVarTuple& aEnd);
// The used axes of the list, in list order, with their user ranges.
std::vector<TAxisExtent> AxisExtentsOf(const TVariationAxes& aAxes);

// A region of start, peak and end tuples over the font's axes.
class TVariationRegion : public TObjectEx {
  QM_OBJECTEX(TVariationRegion, EVariationDataError)

 public:
  TVariationRegion() = default;
  TVariationRegion(const TVarTuple& aStartTuple, const TVarTuple& aPeakTuple, const TVarTuple& aEndTuple,
                   const TVariationAxes* aVariationAxes = nullptr);
  TVariationRegion(const TVariationRegion&) = delete;
  TVariationRegion& operator=(const TVariationRegion&) = delete;

  const TVarTuple& StartTuple() const { return fStartTuple; }
  const TVarTuple& PeakTuple() const { return fPeakTuple; }
  const TVarTuple& EndTuple() const { return fEndTuple; }
  TVarTuple& StartTuple() { return fStartTuple; }
  TVarTuple& PeakTuple() { return fPeakTuple; }
  TVarTuple& EndTuple() { return fEndTuple; }
  const TVariationAxes* VariationAxes() const { return fVariationAxes; }
  void SetVariationAxes(const TVariationAxes* aAxes) { fVariationAxes = aAxes; }

  // Takes the source's axes reference and copies its three tuples.
  void Assign(const TVariationRegion& aSource);
  // The scalar at a location: the extrapolating one when asked for and the
  // region knows its axes, the plain one otherwise.
  double CalcAxisScalar(const TVarTuple& aVarTuple, bool aAllowExtrapolation) const;
  // The plain scalar at a location.
  double CalcScalar(const TVarTuple& aVarTuple) const;
  // The extrapolating scalar over the given axis extents.
  double CalcScalar(const TVarTuple& aVarTuple, const std::vector<TAxisExtent>& aAxes) const;
  // Start, peak and end each equal (TVarTuple::Equals).
  bool EqualsEx(const TVariationRegion& aOther) const;
  // Of start and end, the one strictly nearer the default is close; at equal
  // distance the end is close. Always true.
  bool GetExtremeTuples(TVarTuple& aTupleFar, TVarTuple& aTupleClose) const;
  // This region contains the other on every axis but aIgnoreIndex.
  bool HoldsRegion(const TVariationRegion& aOther, int32_t aIgnoreIndex) const;

 protected:
  const TVariationAxes* fVariationAxes = nullptr;  // not owned
  TVarTuple fStartTuple;
  TVarTuple fPeakTuple;
  TVarTuple fEndTuple;
};

// A region that carries deltas: the base of every variation header.
class TVarBaseHeader : public TVariationRegion {
 public:
  using TVariationRegion::TVariationRegion;

  bool Incompatible() const { return fIncompatible; }
  void SetIncompatible(bool aValue) { fIncompatible = aValue; }
  // True when the header's deltas are negligible.
  virtual bool Useless() const = 0;

 protected:
  bool fIncompatible = false;
};

// Point numbers in ascending order, or every point of the glyph (UseAll).
class TPackedPointNumbers : public TIntegerList {
 public:
  using TIntegerList::TIntegerList;

  bool UseAll() const { return fUseAll; }
  void SetUseAll(bool aValue) { fUseAll = aValue; }
  bool IsEmpty() const { return !fUseAll && Count() == 0; }

  // Replaces the content by the packed point numbers at the stream position.
  void LoadFromFontStream(TStream& aStream);
  // The packed form: 00 for all points or none. Raises FontException for
  // numbers that are not ascending 16-bit point numbers or more than 32767
  // of them, before anything is written.
  void SaveToFontStream(TStream& aStream) const;
  int32_t CalcDataSize() const;
  // The packed form appended to aOut; raises as SaveToFontStream.
  void Encode(QByteArray& aOut) const;
  void AssignEx(const TPackedPointNumbers& aSource);
  // With UseAll, the other's UseAll; otherwise the same items in order.
  bool MatchesEx(const TPackedPointNumbers& aOther) const;
  void Reset();
  void LogValues() const {}
  // A big-endian UInt32 count and values; UseAll is left unchanged.
  void LoadFromStreamQM13(TStream& aStream);

 private:
  bool fUseAll = false;
};

// A flat list of deltas: for glyph variations the X deltas of the referenced
// points followed by their Y deltas.
class TPackedDeltas : public TIntegerList {
 public:
  using TIntegerList::TIntegerList;

  // Clears the list, then reads runs until at least 2 * aTotal values are
  // in it; the last run is read whole.
  void LoadFromStream(TStream& aStream, int32_t aTotal);
  // The packed form. A value outside the signed 16-bit range raises
  // FontException naming it, before anything is written.
  void SaveToStream(TStream& aStream) const;
  void LoadFromStreamQM13(TStream& aStream);
  // The packed form of aCount values appended to aOut; raises as SaveToStream.
  static void Encode(const int32_t* aValues, size_t aCount, QByteArray& aOut);
  // The size in bytes Encode would append; raises as Encode.
  static size_t EncodedSize(const int32_t* aValues, size_t aCount);
};

// One row of an item variation data subtable, one delta per region column.
class TDeltaSet : public TIntegerList {
 public:
  using TIntegerList::TIntegerList;

  // 1 + the highest index whose value does not fit a signed byte, 0 when all fit.
  int32_t CalcShortDeltaCount() const;
  void LoadFromStreamQM13(TStream& aStream);
};

}  // namespace qm
