/*
 * Reads, applies and writes the tuple variations of one glyph: a list of headers, each a region
 * with a delta for each point or component and four phantom points. Reading fills in the points a
 * file leaves out by inference from their neighbours, and applying adds each header's deltas
 * scaled by its region. Writing rounds the deltas, tries three sets of point numbers for each
 * header, and picks one set to share where that saves bytes. The result is a prepared block
 * without shared-tuple indices, which are assigned in a later step against the list common to the
 * glyphs.
 */
#include "variations/variations.tuplevariations.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <tuple>
#include <utility>

#include "fontdata/fontdata.streams.h"
#include "foundation/utils.format.h"
#include "variations/variations.glyphlayers.h"
#include "variations/variations.glyphs.h"
#include "variations/variations.masters.h"

namespace qm {

namespace {

// The header count has the low twelve bits of its field and a shared tuple index the low twelve
// bits of the tuple index; the bits above them carry flags.
constexpr int32_t kMaxHeaders = 0x0FFF;
constexpr int32_t kMaxSharedTuples = 0x0FFF;
constexpr uint16_t kEmbeddedPeak = 0x8000;
constexpr uint16_t kIntermediateRegion = 0x4000;
constexpr uint16_t kPrivatePointNumbers = 0x2000;
// Has the same value as kEmbeddedPeak but belongs to another field: this flag sits in the header
// count, the three above in the tuple index of a header.
constexpr uint16_t kSharedPointNumbers = 0x8000;
// Point sets whose decoded deltas lie this close are equally faithful.
constexpr double kFaithful = 1e-6;
// The longest span of points left to inference that the writer looks for.
constexpr int32_t kMaxSpan = 64;

// Adding aCount before the second remainder brings negative indices round too: -1 of 5 gives 4.
// aCount must not be 0.
int32_t WrapIndex(int32_t aIndex, int32_t aCount) { return ((aIndex % aCount) + aCount) % aCount; }

// The delta inference for one coordinate between two reference points. Its
// comparisons treat values within 1e-7 as equal. The reader and the writer's
// span search use this one form, so what the writer leaves out the reader
// infers to the same value. Between the references the delta is not rounded,
// as renderers and fontTools infer it: rounded, every header of an instance
// could move a point by up to half a unit more.
class TAxisInference {
 public:
  TAxisInference(double aC1, double aC2, double aD1, double aD2) : fC1(aC1), fC2(aC2), fD1(aD1), fD2(aD2) {
    fDegenerate = std::abs(aC2 - aC1) <= StrictEpsilon;
    // Equal whole deltas give that delta everywhere, exactly: between the
    // ends the sum would fall an ulp or two beside it.
    fConstant = aD1 == aD2 && aD1 == std::nearbyint(aD1) && std::abs(aD1) < 1e9;
    // Used when both references share a coordinate, where no position lies between them: equal
    // deltas are passed on, differing ones give 0.
    fFlat = std::abs(aD1 - aD2) <= StrictEpsilon ? aD1 : 0;
    // The limits lie a tolerance inside the references, so a point practically level with one
    // takes its delta as it stands. Low and high go by coordinate, not by the order in which the
    // references are passed.
    fLowLimit = std::min(aC1, aC2) + StrictEpsilon;
    fHighLimit = std::max(aC1, aC2) - StrictEpsilon;
    fLowDelta = aC1 < aC2 ? aD1 : aD2;
    fHighDelta = aC1 > aC2 ? aD1 : aD2;
  }

  double operator()(double aT) const {
    if (fConstant) return fD1;
    // Has to come before the limits: they overlap when the references coincide and would hand out
    // one reference's delta instead of fFlat.
    if (fDegenerate) return fFlat;
    if (aT <= fLowLimit) return fLowDelta;
    if (aT >= fHighLimit) return fHighDelta;
    // References at 100 and 200 with deltas 10 and 20 give 15 at 150. A point at 50 has already
    // received 10 and one at 250 has received 20.
    const double r = (aT - fC1) / (fC2 - fC1);
    return (1 - r) * fD1 + r * fD2;
  }

 private:
  double fC1, fC2, fD1, fD2;
  bool fDegenerate, fConstant;
  double fFlat, fLowLimit, fHighLimit, fLowDelta, fHighDelta;
};

inline double Interpolate(double aC1, double aC2, double aT, double aD1, double aD2) {
  return TAxisInference(aC1, aC2, aD1, aD2)(aT);
}

inline bool Same(double a, double b) { return std::abs(a - b) <= StrictEpsilon; }

}  // namespace

// ---------------------------------------------------------------------------
// TTupleReferenceOutline, TDeltaList

int32_t TTupleReferenceOutline::PointCount() const {
  int32_t count = 0;
  for (const auto& contour : Contours) count += int32_t(contour.size());
  return count;
}

TGlyphType TTupleReferenceOutline::GlyphType() const {
  const bool points = PointCount() > 0;
  if (points && ComponentCount > 0) return TGlyphType::gtHybrid;
  if (points) return TGlyphType::gtSimple;
  if (ComponentCount > 0) return TGlyphType::gtComposite;
  return TGlyphType::gtEmpty;
}

const std::vector<TCoordinatePoint>& TTupleReferenceOutline::RoundedPoints() const {
  // Computed once and kept, even when several threads ask at the same time; changes to Contours
  // after the first call are not picked up. The points are listed contour after contour, so the
  // index is the point's number in the glyph.
  std::call_once(fRoundedOnce, [this] {
    fRounded.reserve(size_t(PointCount()));
    for (const auto& contour : Contours)
      for (const TCoordinatePoint& p : contour) fRounded.push_back(p.Round());
  });
  return fRounded;
}

int32_t TTupleReferenceOutline::StoredPointCount() const {
  // A composite has one delta for each component. Other kinds, hybrids included, are counted by
  // their contour points. The four phantom points come on top of this number.
  return GlyphType() == TGlyphType::gtComposite ? ComponentCount : PointCount();
}

// The result is never null: without layers, or without a default layer, it is an outline with no
// points and no components.
std::shared_ptr<TTupleReferenceOutline> MakeReferenceOutline(const IVarGlyphLayers* aLayers) {
  auto reference = std::make_shared<TTupleReferenceOutline>();
  if (!aLayers) return reference;
  if (const IVariationGlyph* glyph = aLayers->VarGlyph()) reference->GlyphIndex = glyph->GlyphIndex();
  if (const IVarGlyphLayer* main = aLayers->VarDefaultLayer()) main->ReadReferenceOutline(*reference);
  return reference;
}

void TDeltaList::Init(int32_t aCount) {
  // Clearing first makes resize build fresh entries; resize alone would keep the deltas of an
  // earlier use.
  fItems.clear();
  fItems.resize(size_t(std::max(aCount, 0)));
}

void TDeltaList::AddDelta(double aX, double aY) {
  TVarDelta d;
  d.ProcessDelta(aX, aY);
  fItems.push_back(d);
}

int32_t TDeltaList::Active(int32_t aIndex, int32_t aCount) const {
  int32_t active = 0;
  for (int32_t i = aIndex; i < aIndex + aCount; ++i)
    if (Items(i).Active()) ++active;
  return active;
}

bool TDeltaList::Same(const TDeltaList& aOther) const {
  if (Count() != aOther.Count()) return false;
  for (size_t i = 0; i < fItems.size(); ++i)
    if (!fItems[i].delta.IsEqual(aOther.fItems[i].delta)) return false;
  return true;
}

bool TDeltaList::Same(int32_t aIndex, int32_t aCount) const {
  // Answers before Items is touched, so an empty range that starts at the end of the list raises
  // nothing.
  if (aCount <= 1) return true;
  const TCoordinatePoint& first = Items(aIndex).delta;
  for (int32_t i = aIndex + 1; i < aIndex + aCount; ++i)
    if (!Items(i).delta.IsEqual(first)) return false;
  return true;
}

double InterpolateDelta(double aC1, double aC2, double aT, double aD1, double aD2) {
  return Interpolate(aC1, aC2, aT, aD1, aD2);
}

// ---------------------------------------------------------------------------
// TTupleVariationHeader: reading

TTupleVariationHeader::TTupleVariationHeader(std::shared_ptr<const TTupleReferenceOutline> aReference)
    : fReference(std::move(aReference)) {}

TTupleVariationHeader::TTupleVariationHeader(std::shared_ptr<const TTupleReferenceOutline> aReference,
                                             const TVarTuple& aStartTuple, const TVarTuple& aPeakTuple,
                                             const TVarTuple& aEndTuple, const TVariationAxes* aVariationAxes)
    : TVarBaseHeader(aStartTuple, aPeakTuple, aEndTuple, aVariationAxes), fReference(std::move(aReference)) {}

// Reads the region part alone. The deltas lie elsewhere in the glyph's data and follow through
// LoadVariationData, which relies on the size and the point number flag set here.
void TTupleVariationHeader::LoadFromStream(TStream& aStream, int32_t aAxisCount, const TVarTuples& aSharedTuples) {
  const int64_t position = aStream.Position();
  fVariationDataSize = ReadUInt16BE(aStream);
  const uint16_t tupleIndex = ReadUInt16BE(aStream);
  fHasPrivatePointNumbers = (tupleIndex & kPrivatePointNumbers) != 0;
  if (tupleIndex & kEmbeddedPeak) {
    fPeakTuple.LoadFromStream(aStream, aAxisCount);
  } else {
    const int32_t shared = tupleIndex & 0x0FFF;
    if (shared >= aSharedTuples.Count())
      RaiseFontExceptionFmt(QStringLiteral("Tuple variation header at %d names shared tuple %d of %d"),
                            {position, shared, aSharedTuples.Count()});
    fPeakTuple.Assign(aSharedTuples[shared]);
    // Shared tuples come from outside this header, so their length is checked here: the start and
    // end tuples built below take theirs from the peak.
    if (fPeakTuple.Count() != aAxisCount)
      RaiseFontExceptionFmt(QStringLiteral("Tuple variation header at %d: shared tuple %d has %d axes, not %d"),
                            {position, shared, fPeakTuple.Count(), aAxisCount});
  }
  if (tupleIndex & kIntermediateRegion) {
    fStartTuple.LoadFromStream(aStream, aAxisCount);
    fEndTuple.LoadFromStream(aStream, aAxisCount);
  } else {
    // Add appends, so without clearing, a header loaded again would keep its old values in front.
    fStartTuple.Clear();
    fEndTuple.Clear();
    for (int32_t i = 0; i < fPeakTuple.Count(); ++i) {
      // Without stored ends the region runs from the default to the peak: peak 0.5 gives 0 to 0.5,
      // peak -1 gives -1 to 0. NeedsIntermediateRegion tests for this same rule when writing, so
      // the two have to change together.
      const double x = fPeakTuple[i];
      fStartTuple.Add(x > 0 ? 0 : x);
      fEndTuple.Add(x > 0 ? x : 0);
    }
  }
}

// Expects the stream at the first byte of this header's data and fDeltas free to be replaced.
// Point numbers come first, private ones only if the header says so, then the X deltas and after
// them the Y deltas.
void TTupleVariationHeader::LoadVariationData(TStream& aStream, const TPackedPointNumbers& aSharedPointNumbers) {
  const int64_t start = aStream.Position();
  if (fHasPrivatePointNumbers) fPrivatePointNumbers.LoadFromFontStream(aStream);
  const TPackedPointNumbers& numbers = fHasPrivatePointNumbers ? fPrivatePointNumbers : aSharedPointNumbers;
  // Happens when the header relies on shared numbers and the glyph has none, or when a stored list
  // has a count of 0.
  if (numbers.IsEmpty()) RaiseError(QStringLiteral("No Point Numbers"));
  const int32_t m = fReference->StoredPointCount();
  const int32_t total = m + 4;
  fDeltas.Init(total);
  // The number of deltas for one coordinate. With UseAll it covers the phantom points too;
  // otherwise it is the length of the list, so the Y delta of entry j lies at k + j.
  const int32_t k = numbers.UseAll() ? total : numbers.Count();
  TPackedDeltas packed;
  packed.LoadFromStream(aStream, k);
  const std::vector<int32_t>& values = packed.Values();
  if (numbers.UseAll()) {
    for (int32_t i = 0; i < total; ++i) fDeltas[i].ProcessDelta(values[size_t(i)], values[size_t(k + i)]);
  } else {
    for (int32_t j = 0; j < k; ++j) {
      const int32_t p = numbers[j];
      // The point numbers come from the file and index fDeltas directly, so they are tested one by
      // one. Numbers from m to m + 3 are valid and name the phantom points.
      if (p < 0 || p >= total)
        RaiseFontExceptionFmt(QStringLiteral("Tuple variation data at %d: point number %d of %d points"),
                              {start, p, total});
      fDeltas[p].ProcessDelta(values[size_t(j)], values[size_t(k + j)]);
    }
    // Needed only for a partial list. Phantom points take no part: one that is not listed keeps
    // the delta Init gave it.
    InferDeltas();
  }
  // The font keeps the phantom points; the model keeps the advances and the
  // shift of the outline against its origin, which moving pp1 right makes
  // a shift to the left.
  TVarDelta& width = fDeltas[m + 1];
  // Must run before the next line turns the sign of the first phantom point. With pp1.x = 5 and
  // pp2.x = 25 the width delta becomes 20 and the shift -5.
  width.delta.X -= fDeltas[m].delta.X;
  fDeltas[m].delta.X = -fDeltas[m].delta.X;
  TVarDelta& height = fDeltas[m + 3];
  // Height is measured downwards from pp3 to pp4: pp3.y = 10 and pp4.y = -30 give 40.
  height.delta.Y = fDeltas[m + 2].delta.Y - height.delta.Y;
  const int64_t read = aStream.Position() - start;
  if (read != fVariationDataSize) {
    ClassLogFormat(QStringLiteral("Variation data size mismatch: fVariationDataSize: %d vDeterminedSize: %d"),
                   {int32_t(fVariationDataSize), read});
    // The next header's data begins where the stated size ends, so the position follows that size
    // and not what was read; otherwise one mismatch would put all later headers out of step.
    aStream.SetPosition(start + fVariationDataSize);
  }
}

namespace {

// The inference of one contour of aCount points: every unavailable point
// between two available ones gets the delta inferred from them. aPointAt(i)
// is the reference position of the contour's point i, aDeltas the contour's
// deltas.
template <class TPointAt>
void InferContour(int32_t aCount, TPointAt&& aPointAt, TVarDelta* aDeltas) {
  const int32_t c = aCount;
  auto available = [&](int32_t i) { return aDeltas[i].available; };
  int32_t f = 0;
  while (f < c && !available(f)) ++f;
  // Without a single available point nothing is inferred, and the contour's deltas stay as they
  // are.
  if (f == c) return;
  int32_t availableCount = 0;
  for (int32_t i = 0; i < c; ++i)
    if (available(i)) ++availableCount;
  if (availableCount == c) return;
  // The last available point of the run from f.
  int32_t a = f;
  while (available(WrapIndex(a + 1, c)) && WrapIndex(a + 1, c) != f) a = WrapIndex(a + 1, c);
  for (;;) {
    // With one available point the search comes back to a itself. Both references are then the
    // same point with the same delta, so the whole contour gets that delta. CalcPointNumbers
    // relies on this when it writes one point for an evenly moved contour.
    int32_t b = WrapIndex(a + 1, c);
    while (!available(b)) b = WrapIndex(b + 1, c);
    const TCoordinatePoint& pa = aPointAt(a);
    const TCoordinatePoint& pb = aPointAt(b);
    const TCoordinatePoint da = aDeltas[a].delta;
    const TCoordinatePoint db = aDeltas[b].delta;
    const TAxisInference inferX(pa.X, pb.X, da.X, db.X);
    const TAxisInference inferY(pa.Y, pb.Y, da.Y, db.Y);
    for (int32_t i = WrapIndex(a + 1, c); i != b; i = WrapIndex(i + 1, c)) {
      const TCoordinatePoint& p = aPointAt(i);
      aDeltas[i].ProcessInferredDelta(inferX(p.X), inferY(p.Y));
    }
    // b at or before a means this gap ran across the contour's end, so it was the last one. With 5
    // points of which 1 and 3 are available, the first pass infers 2, the second infers 4 and 0
    // and stops here.
    if (b <= a) break;
    int32_t next = b;
    bool wrapped = false;
    while (available(WrapIndex(next + 1, c))) {
      // The available run reaches the last point and goes on at point 0. That is the run the
      // search started from, and the gap after it was filled first, so nothing is left.
      if (next == c - 1) {
        wrapped = true;
        break;
      }
      ++next;
    }
    if (wrapped) break;
    a = next;
  }
}

}  // namespace

void TTupleVariationHeader::InferDeltas() {
  int32_t first = 0;
  for (const auto& contour : fReference->Contours) {
    const int32_t c = int32_t(contour.size());
    // An empty contour has no first delta to point at, and taking the address of fDeltas[first]
    // could reach beyond the list.
    if (c == 0) continue;
    if (first + c > fDeltas.Count()) break;
    InferContour(c, [&](int32_t i) -> const TCoordinatePoint& { return contour[size_t(i)]; }, &fDeltas[first]);
    first += c;
  }
}

bool TTupleVariationHeader::Apply(IVarGlyphLayer& aGlyphOutlineLayer, bool aAllowExtrapolation) const {
  const TBaseLayer* base = aGlyphOutlineLayer.VarBaseLayer();
  const double s = base ? CalcAxisScalar(base->GetTuple(), aAllowExtrapolation) : 0;
  // Tested before the incompatible flag: a header whose region does not reach this location
  // contributes nothing, so it does not spoil the result either. A layer without a base layer gets
  // scalar 0 and ends here too.
  if (std::abs(s) <= LooseEpsilon) return true;
  if (fIncompatible) return false;
  aGlyphOutlineLayer.AddScaledDeltas(*this, s);
  return true;
}

// ---------------------------------------------------------------------------
// TTupleVariationHeader: writing

void TTupleVariationHeader::BuildFileDeltas() {
  // Turns the model's deltas into the whole numbers the file stores. Point number selection, size
  // counting and encoding read fFileDeltas, so this has to run again after a change to fDeltas.
  const int32_t count = fDeltas.Count();
  fFileDeltas.assign(size_t(count), TCoordinatePoint{});
  for (int32_t i = 0; i < count; ++i) fFileDeltas[size_t(i)] = fDeltas[i].delta.Round();
  if (count >= 4) {
    // pp1.x moves against the outline's shift, pp2.x = pp1.x + advance
    // width, pp4.y = pp3.y - advance height.
    const size_t m = size_t(count - 4);
    // Undoes the conversion made when reading: shift -5 and width 20 give pp1.x = 5 and pp2.x =
    // 25. The sums are formed from the unrounded deltas and rounded once: shift -0.4 and width 0.4
    // give pp2.x = 0.8, so 1, where rounding both first would give 0.
    fFileDeltas[m].X = RoundToInt(-fDeltas[int32_t(m)].delta.X);
    fFileDeltas[m + 1].X = RoundToInt(-fDeltas[int32_t(m)].delta.X + fDeltas[int32_t(m + 1)].delta.X);
    fFileDeltas[m + 3].Y = RoundToInt(fDeltas[int32_t(m + 2)].delta.Y - fDeltas[int32_t(m + 3)].delta.Y);
  }
}

// Lists the X deltas of the chosen points, then their Y deltas in the same order. The returned
// list is overwritten by the next call on the same thread, so use it up before gathering again.
const std::vector<int32_t>& TTupleVariationHeader::GatherPackedDeltas(const TPackedPointNumbers& aNumbers) const {
  // The thread's own: headers of several glyphs are prepared side by side,
  // and one list a thread is all they need, where one a header was most of
  // a header's size.
  thread_local std::vector<int32_t> tValues;
  std::vector<int32_t>& values = tValues;
  values.clear();
  if (aNumbers.UseAll()) {
    values.reserve(2 * fFileDeltas.size());
    for (const TCoordinatePoint& d : fFileDeltas) values.push_back(int32_t(d.X));
    for (const TCoordinatePoint& d : fFileDeltas) values.push_back(int32_t(d.Y));
  } else {
    values.reserve(2 * size_t(aNumbers.Count()));
    for (int32_t p : aNumbers) {
      CheckListIndex(p, int64_t(fFileDeltas.size()));
      values.push_back(int32_t(fFileDeltas[size_t(p)].X));
    }
    // The numbers were checked against the list in the loop for X, so this one indexes directly.
    for (int32_t p : aNumbers) values.push_back(int32_t(fFileDeltas[size_t(p)].Y));
  }
  return values;
}

void TTupleVariationHeader::EncodePackedDeltas(const TPackedPointNumbers& aNumbers, QByteArray& aOut) const {
  const std::vector<int32_t>& values = GatherPackedDeltas(aNumbers);
  // The X and the Y deltas are two packed lists: no run spans both.
  const size_t half = values.size() / 2;
  TPackedDeltas::Encode(values.data(), half, aOut);
  TPackedDeltas::Encode(values.data() + half, half, aOut);
}

int32_t TTupleVariationHeader::PackedDeltaSize(const TPackedPointNumbers& aNumbers) const {
  const std::vector<int32_t>& values = GatherPackedDeltas(aNumbers);
  // Split in the middle exactly as in EncodePackedDeltas. Counted as one list, a run could span
  // both halves and the size would not match the bytes written.
  const size_t half = values.size() / 2;
  return int32_t(TPackedDeltas::EncodedSize(values.data(), half) +
                 TPackedDeltas::EncodedSize(values.data() + half, half));
}

namespace {

// One contour's rounded points and deltas, laid out twice over so that a
// span that runs across the contour's end is read without wrapping.
// A point of the span search: its coordinates, the delta the file holds for
// it (what inference starts from at a span's ends) and the delta it must get
// (what inference must give it inside a span).
struct TSpanPoint {
  double X, Y, DX, DY, TX, TY;
};

// Finds which points of one contour have to be written so that inference gives the others the
// deltas they must get. It works on rounded coordinates and file deltas, since those are what a
// reader has.
class TSpanContour {
 public:
  struct TDeltaRange {
    double LowX, HighX, LowY, HighY;
  };

  TSpanContour(const std::vector<TCoordinatePoint>& aPoints, const std::vector<TCoordinatePoint>& aFileDeltas,
               const TDeltaList& aDeltas, int32_t aFirst, int32_t aCount) {
    fPoints.reserve(size_t(2 * aCount));
    // Two rounds give 2 * aCount entries: in a contour of 4 points index 5 is point 1 again, and a
    // span from 3 to 5 runs across the contour's end.
    for (int32_t round = 0; round < 2; ++round)
      for (int32_t i = 0; i < aCount; ++i) {
        const TCoordinatePoint& p = aPoints[size_t(aFirst + i)];
        const TCoordinatePoint& d = aFileDeltas[size_t(aFirst + i)];
        const TCoordinatePoint& t = aDeltas[aFirst + i].delta;
        fPoints.push_back({p.X, p.Y, d.X, d.Y, t.X, t.Y});
      }
  }

  // Every point strictly between aStart and the point aLength - 1 after it
  // has the delta inference gives it from the two ends.
  bool Inferable(int32_t aStart, int32_t aLength) const {
    // aLength counts both ends, so a span of 3 has one inner point. The ends themselves are not
    // compared; whether their rounding matters is left to the weights in ExplicitPoints.
    const TSpanPoint* s = &fPoints[size_t(aStart)];
    const TSpanPoint* e = s + aLength - 1;
    // Point by point, both coordinates: most spans fail at their first points.
    const TAxisInference inferX(s->X, e->X, s->DX, e->DX);
    const TAxisInference inferY(s->Y, e->Y, s->DY, e->DY);
    for (const TSpanPoint* p = s + 1; p < e; ++p)
      if (!Same(p->TX, inferX(p->X)) || !Same(p->TY, inferY(p->Y))) return false;
    return true;
  }

  // The points a reader needs to give every point of the contour the delta
  // it must get, as few as there are: the least number of points whose
  // delta the file rounds, then the least number of points (fontTools'
  // iup optimiser, exact). Spans reach over at most kMaxSpan points.
  std::vector<int32_t> ExplicitPoints() const {
    const int32_t c = int32_t(fPoints.size() / 2);
    const int32_t n = 2 * c;
    // A point written whose delta is not whole costs more than every
    // whole one together: its rounding moves it.
    std::vector<int64_t> weight(static_cast<size_t>(c));
    for (int32_t i = 0; i < c; ++i) {
      const TSpanPoint& p = fPoints[size_t(i)];
      // With 4 points a whole delta weighs 1 and a rounded one 1 + 5 = 6, more than the 4 that all
      // points weigh when whole. The cheapest chain therefore avoids rounded points first and
      // counts points second.
      weight[size_t(i)] = 1 + (Same(p.TX, p.DX) && Same(p.TY, p.DY) ? 0 : int64_t(c) + 1);
    }
    // Over the contour laid out twice: the cheapest chain of written
    // points ending at i, each link a span whose inner points inference
    // gives; index -1 stands before the first point.
    std::vector<int64_t> cost(static_cast<size_t>(n) + 1);
    std::vector<int32_t> chain(static_cast<size_t>(n) + 1);
    // Shifted by one so that index -1 has a place in both lists.
    auto costAt = [&](int32_t i) -> int64_t& { return cost[size_t(i + 1)]; };
    auto chainAt = [&](int32_t i) -> int32_t& { return chain[size_t(i + 1)]; };
    costAt(-1) = 0;
    chainAt(-1) = -1;
    // Going back at most 63 steps gives spans of at most 64 points, ends included. The limit c - 1
    // keeps a span from going once round the contour onto its own end.
    const int32_t lookback = std::min(c - 1, kMaxSpan - 1);
    for (int32_t i = 0; i < n; ++i) {
      const int64_t w = weight[size_t(i % c)];
      // Writing the point before i as well always works, because no point lies between them. The
      // loop below can only improve on this.
      costAt(i) = costAt(i - 1) + w;
      chainAt(i) = i - 1;
      const TSpanPoint& end = fPoints[size_t(i)];
      // The inner points of the spans that end at i, growing as the start
      // moves back: inference gives them values between the ends' deltas
      // (or 0 or the first end's, where the ends share a coordinate), so
      // once they lie on both sides of the end's delta and 0 no start fits.
      TDeltaRange inner{std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest(),
                        std::numeric_limits<double>::max(), std::numeric_limits<double>::lowest()};
      const double lowX = std::min(end.DX, 0.0) - StrictEpsilon, highX = std::max(end.DX, 0.0) + StrictEpsilon;
      const double lowY = std::min(end.DY, 0.0) - StrictEpsilon, highY = std::max(end.DY, 0.0) + StrictEpsilon;
      // Starts two back, as a link to i - 1 has no inner points and is covered already.
      for (int32_t j = i - 2; j >= 0 && j >= i - lookback; --j) {
        const TSpanPoint& p = fPoints[size_t(j + 1)];
        // Widened before the tests that can skip this start: the range must take in each inner
        // point, also when the start itself is passed over.
        inner = {std::min(inner.LowX, p.TX), std::max(inner.HighX, p.TX), std::min(inner.LowY, p.TY),
                 std::max(inner.HighY, p.TY)};
        if ((inner.LowX < lowX && inner.HighX > highX) || (inner.LowY < lowY && inner.HighY > highY)) break;
        // A start that would not make the chain cheaper is passed over before the costly span
        // test. On equal cost the link found earlier, with the nearer start, stays.
        if (costAt(j) + w >= costAt(i)) continue;
        const TSpanPoint& start = fPoints[size_t(j)];
        // Brackets compares ranges alone and rejects most misfits cheaply; Inferable goes through
        // the points and has the last word.
        if (!Brackets(start.X, end.X, start.DX, end.DX, inner.LowX, inner.HighX) ||
            !Brackets(start.Y, end.Y, start.DY, end.DY, inner.LowY, inner.HighY) || !Inferable(j, i - j + 1))
          continue;
        costAt(i) = costAt(j) + w;
        chainAt(i) = j;
      }
    }
    // A chain from a point round the contour back to that point is a way to
    // write the contour; the cheapest wins, the last of equals.
    std::vector<int32_t> best;
    int64_t bestCost = std::numeric_limits<int64_t>::max();
    std::vector<int32_t> points;
    // Each start from c - 1 to 2c - 1 stands for a different point of the contour at which the
    // round trip closes, and start - c is that same point one round earlier. For c - 1 that is
    // index -1, which every chain passes, so at least one round trip closes and best is filled.
    for (int32_t start = c - 1; start < n; ++start) {
      const int64_t total = costAt(start) - costAt(start - c);
      if (total > bestCost) continue;
      points.clear();
      int32_t i = start;
      while (i > start - c) {
        points.push_back(i % c);
        i = chainAt(i);
      }
      // The chain jumped over start - c, so it does not come back to its own point, and the cost
      // difference above is not the cost of a way to write the contour.
      if (i != start - c) continue;
      bestCost = total;
      best = points;
    }
    // The points were collected backwards and reduced to contour indices, so they can start
    // anywhere; point numbers are stored in ascending order.
    std::sort(best.begin(), best.end());
    return best;
  }

 private:
  // A necessary condition, not a sufficient one. Inferred values lie between the two end deltas,
  // so ends of 10 and 20 cannot give an inner 25. Where the ends share a coordinate inference may
  // also give 0, so the range is stretched to include it.
  static bool Brackets(double aC1, double aC2, double aD1, double aD2, double aLow, double aHigh) {
    double low = std::min(aD1, aD2), high = std::max(aD1, aD2);
    if (std::abs(aC2 - aC1) <= StrictEpsilon) {
      low = std::min(low, 0.0);
      high = std::max(high, 0.0);
    }
    return aLow >= low - StrictEpsilon && aHigh <= high + StrictEpsilon;
  }

  std::vector<TSpanPoint> fPoints;
};

}  // namespace

void TTupleVariationHeader::AddInferenceSpans(TPackedPointNumbers& aNumbers, int32_t aFirstPoint, int32_t aCount) {
  const TSpanContour contour(fReference->RoundedPoints(), fFileDeltas, fDeltas, aFirstPoint, aCount);
  // The search counts from the contour's first point; the offset turns its results into point
  // numbers of the glyph.
  for (int32_t i : contour.ExplicitPoints()) aNumbers.Add(aFirstPoint + i);
}

// Lists the points to write, from fFileDeltas, so BuildFileDeltas has to come first. Without
// inference a contour is listed whole, as a single point or not at all; with it, AddInferenceSpans
// leaves out what the reader can infer.
void TTupleVariationHeader::CalcPointNumbers(TPackedPointNumbers& aNumbers, bool aUseInference) {
  aNumbers.Reset();
  const int32_t count = int32_t(fFileDeltas.size());
  auto active = [&](int32_t i) { return fFileDeltas[size_t(i)].X != 0 || fFileDeltas[size_t(i)].Y != 0; };
  if (fReference->GlyphType() == TGlyphType::gtSimple) {
    int32_t first = 0;
    for (const auto& contour : fReference->Contours) {
      const int32_t c = int32_t(contour.size());
      const int32_t p = first;
      first += c;
      bool any = false, same = true;
      for (int32_t i = p; i < p + c; ++i) {
        any = any || active(i);
        same = same && fFileDeltas[size_t(i)].IsEqual(fFileDeltas[size_t(p)]);
      }
      // A contour with no listed point stays at 0 when read, so a contour whose file deltas are
      // all 0 needs no numbers.
      if (!any) continue;
      if (same) {
        // One point is enough here: a contour with a single available delta takes it over for all
        // its points.
        aNumbers.Add(p);
      } else if (!aUseInference) {
        for (int32_t i = p; i < p + c; ++i) aNumbers.Add(i);
      } else {
        AddInferenceSpans(aNumbers, p, c);
      }
    }
    aNumbers.Sort();
    // Phantom points are never inferred, so those that move are listed by themselves. Their
    // numbers are higher than those of the contours, so adding them after the sort keeps the list
    // ascending.
    for (int32_t i = first; i < count; ++i)
      if (active(i)) aNumbers.Add(i);
  } else {
    // No contour is inferred for this choice of numbers: an entry is listed exactly when its file
    // delta is not 0.
    for (int32_t i = 0; i < count; ++i)
      if (active(i)) aNumbers.Add(i);
  }
  // Marks the header as having nothing to write; PrepareSave then deletes it from the list.
  // PrepareForSave takes the mark back before each new attempt.
  if (aNumbers.Count() == 0) fEmpty = true;
}

// Plays the reader: takes the file deltas of the listed points, infers the rest over rounded
// coordinates and returns the largest difference in X or Y from the unrounded deltas. A point that
// must move 2.5 is off by 0.5 when written, but exact when inferred halfway between deltas 2 and
// 3. Glyphs other than simple ones give 0, so size alone decides there.
double TTupleVariationHeader::DecodedError(const TPackedPointNumbers& aNumbers) const {
  if (fReference->GlyphType() != TGlyphType::gtSimple) return 0;
  const int32_t points = fReference->PointCount();
  thread_local std::vector<TVarDelta> tDecoded;  // as GatherPackedDeltas' list
  std::vector<TVarDelta>& decoded = tDecoded;
  const std::vector<TCoordinatePoint>& rounded = fReference->RoundedPoints();
  // The list is kept by the thread between calls, so it has to be wiped: a point left available by
  // another header would be taken as written.
  decoded.assign(size_t(points), TVarDelta{});
  const auto take = [&](int32_t aPoint) {
    // Numbers beyond the contour points name phantom points, which this comparison leaves out.
    if (aPoint < points) decoded[size_t(aPoint)] = {true, fFileDeltas[size_t(aPoint)]};
  };
  if (aNumbers.UseAll())
    for (int32_t i = 0; i < points; ++i) take(i);
  else
    for (int32_t p : aNumbers) take(p);
  int32_t first = 0;
  for (const auto& contour : fReference->Contours) {
    const int32_t c = int32_t(contour.size());
    if (c == 0) continue;
    InferContour(c, [&](int32_t i) -> const TCoordinatePoint& { return rounded[size_t(first + i)]; },
                 decoded.data() + first);
    first += c;
  }
  double error = 0;
  for (int32_t i = 0; i < points; ++i) {
    const TCoordinatePoint& d = decoded[size_t(i)].delta;
    const TCoordinatePoint& t = fDeltas[i].delta;
    error = std::max({error, std::abs(d.X - t.X), std::abs(d.Y - t.Y)});
  }
  return error;
}

void TTupleVariationHeader::PrepareForSave() {
  const int32_t needed = fReference->PointCount() + fReference->ComponentCount + 4;
  if (fDeltas.Count() < needed)
    RaiseFontExceptionFmt(QStringLiteral("Tuple variations of glyph %d: %d deltas for %d points, components and "
                                         "phantom points"),
                          {fReference->GlyphIndex, fDeltas.Count(), needed});
  // Each header starts out with numbers of its own. ChooseSharedPointNumbers may take this back,
  // so it has to run after the headers are prepared.
  fHasPrivatePointNumbers = true;
  fEmpty = false;
  // Must come before the candidates, which are all chosen and measured on the file deltas.
  BuildFileDeltas();
  fPPN0.Reset();
  fPPN0.SetUseAll(true);
  // The size of the deltas is kept apart from the total: a header that uses shared numbers pays
  // for the deltas alone, one with private numbers for both.
  fVarSize0 = PackedDeltaSize(fPPN0);
  fTotalSize0 = fVarSize0 + fPPN0.CalcDataSize();
  fError0 = DecodedError(fPPN0);
  CalcPointNumbers(fPPN1, false);
  fVarSize1 = PackedDeltaSize(fPPN1);
  fTotalSize1 = fVarSize1 + fPPN1.CalcDataSize();
  fError1 = DecodedError(fPPN1);
  CalcPointNumbers(fPPN2, true);
  fVarSize2 = PackedDeltaSize(fPPN2);
  fTotalSize2 = fVarSize2 + fPPN2.CalcDataSize();
  fError2 = DecodedError(fPPN2);
  // The candidate that gives the points the deltas closest to the header's
  // wins, the smallest of those, ties in order: every point written rounds
  // its delta, so at a location where several headers meet the roundings
  // of points left to inference in the source would add up.
  const TPackedPointNumbers* best = &fPPN0;
  fTotalSizeMin = fTotalSize0;
  fErrorMin = fError0;
  for (const auto& [numbers, size, error] :
       {std::tuple{&fPPN1, fTotalSize1, fError1}, std::tuple{&fPPN2, fTotalSize2, fError2}}) {
    // Accuracy goes before size. With errors 0.5, 0.5, 0 and sizes 40, 30, 35, the second
    // candidate first replaces the first for its size, then the third wins for its error although
    // it is larger.
    if (error < fErrorMin - kFaithful || (error <= fErrorMin + kFaithful && size < fTotalSizeMin)) {
      best = numbers;
      fTotalSizeMin = size;
      // Keeping the smaller error stops the bound from creeping up by a tolerance each time a
      // nearly equal candidate is taken.
      fErrorMin = std::min(fErrorMin, error);
    }
  }
  fPrivatePointNumbers.AssignEx(*best);
}

// Measured against the error of the candidate PrepareForSave settled on, so it has a meaning only
// after that call.
bool TTupleVariationHeader::Faithful(double aError) const { return aError <= fErrorMin + kFaithful; }

void TTupleVariationHeader::EncodeData(const TPackedPointNumbers& aSharedPointNumbers, QByteArray& aOut) {
  // Covers a header that was not prepared. It notices a different number of deltas, not changed
  // values, so after an edit PrepareForSave has to run again.
  if (fFileDeltas.size() != size_t(fDeltas.Count())) BuildFileDeltas();
  const qsizetype start = aOut.size();
  // The numbers go in front of the deltas, in the order LoadVariationData reads them.
  if (fHasPrivatePointNumbers) fPrivatePointNumbers.Encode(aOut);
  EncodePackedDeltas(fHasPrivatePointNumbers ? fPrivatePointNumbers : aSharedPointNumbers, aOut);
  const qsizetype size = aOut.size() - start;
  if (size > 0xFFFF)
    RaiseFontExceptionFmt(QStringLiteral("Tuple variation data of %d bytes does not fit 'gvar'"), {int64_t(size)});
  // SaveRecord writes this size, so the data has to be encoded before the record. The limit tested
  // above is what the 16-bit field can hold.
  fVariationDataSize = uint16_t(size);
}

void TTupleVariationHeader::SaveRecord(TStream& aStreamHeaders, TVarTuples& aSharedTuples) const {
  WriteHeaderRecord(aStreamHeaders, aSharedTuples, fVariationDataSize, fHasPrivatePointNumbers,
                    NeedsIntermediateRegion(), fStartTuple, fPeakTuple, fEndTuple);
}

void TTupleVariationHeader::WriteHeaderRecord(TStream& aStream, TVarTuples& aSharedTuples, uint16_t aDataSize,
                                              bool aPrivatePointNumbers, bool aIntermediate,
                                              const TVarTuple& aStart, const TVarTuple& aPeak,
                                              const TVarTuple& aEnd) {
  // The peak is always written as a shared tuple, never embedded, so the list grows with each new
  // peak. This is why the record cannot be written until the shared list is at hand.
  const int32_t shared = aSharedTuples.Force(aPeak);
  // At most 4095 tuples means indices up to 4094, which stay clear of the flag bits added below.
  if (aSharedTuples.Count() > kMaxSharedTuples) RaiseError(QStringLiteral("Too many shared tuples."));
  uint16_t index = uint16_t(shared);
  if (aIntermediate) index |= kIntermediateRegion;
  if (aPrivatePointNumbers) index |= kPrivatePointNumbers;
  WriteUInt16BE(aStream, aDataSize);
  WriteUInt16BE(aStream, index);
  if (aIntermediate) {
    aStart.SaveToStream(aStream);
    aEnd.SaveToStream(aStream);
  }
}

void TTupleVariationHeader::SaveToStreams(TStream& aStreamHeaders, TStream& aStreamData, TVarTuples& aSharedTuples,
                                          const TPackedPointNumbers& aSharedPointNumbers) {
  QByteArray data;
  EncodeData(aSharedPointNumbers, data);
  SaveRecord(aStreamHeaders, aSharedTuples);
  aStreamData.WriteBuffer(data.constData(), data.size());
}

// The region needs no stored ends when it runs from the default to the peak, which is what
// LoadFromStream assumes without them. Peak 0.5 with ends 0 and 0.5 returns false; with ends 0 and
// 1 it returns true.
bool TTupleVariationHeader::NeedsIntermediateRegion() const {
  for (int32_t i = 0; i < fPeakTuple.Count(); ++i) {
    const double x = fPeakTuple[i];
    const double start = x < 0 ? x : 0;
    const double end = x < 0 ? 0 : x;
    if (!SameValueLoose(fStartTuple[i], start) || !SameValueLoose(fEndTuple[i], end)) return true;
  }
  return false;
}

bool TTupleVariationHeader::Useless() const {
  for (int32_t i = 0; i < fDeltas.Count(); ++i) {
    const TCoordinatePoint& d = fDeltas[i].delta;
    // Half a unit is where rounding starts to give a whole step. The phantom entries are in the
    // list too, so a change of advance alone makes a header useful.
    if (std::abs(d.X) >= 0.5 || std::abs(d.Y) >= 0.5) return false;
  }
  for (const TVarCompMatrix& m : fTransform)
    if (std::abs(m.DeltaxScale) >= 1e-6 || std::abs(m.DeltayScale) >= 1e-6 || std::abs(m.Deltascale01) >= 1e-6 ||
        std::abs(m.Deltascale10) >= 1e-6)
      return false;
  for (const TVarCoordinates& smart : fSmartDeltas)
    for (float v : smart.Values())
      if (std::abs(v) >= 0.5f) return false;
  return true;
}

// ---------------------------------------------------------------------------
// TTupleVariationHeaders

TTupleVariationHeaders::TTupleVariationHeaders(std::shared_ptr<const TTupleReferenceOutline> aReference,
                                               const TObjectEx* aDefault)
    : TObjectVarHeaderList(aDefault), fReference(std::move(aReference)) {}

TTupleVariationHeaders::TTupleVariationHeaders(IVarGlyphLayers* aLayers)
    : TObjectVarHeaderList(nullptr), fLayers(aLayers), fReference(MakeReferenceOutline(aLayers)) {
  if (TFontMaster* master = aLayers ? aLayers->VarDefaultMaster() : nullptr) SetDefault(master);
}

// Starts from a copy of the default outline and adds each header's scaled deltas to it, so the
// order is copy first, then apply. The result is false when an incompatible header has a say at
// this location.
bool TTupleVariationHeaders::InterpolateFromDeltas(IVarGlyphLayer& aGlyphOutlineLayer,
                                                   bool aAllowExtrapolation) const {
  IVarGlyphLayer* main = fLayers ? fLayers->VarDefaultLayer() : nullptr;
  // A layer of this glyph takes the default master's path decorations too,
  // bound to the copied nodes.
  if (fLayers && aGlyphOutlineLayer.VarOwner() == fLayers)
    aGlyphOutlineLayer.CopyDefaultVarOutline();
  else
    aGlyphOutlineLayer.CopyVarOutline(main);
  bool applied = true;
  for (const auto& header : *this)
    if (!header->Apply(aGlyphOutlineLayer, aAllowExtrapolation)) {
      applied = false;
      break;
    }
  if (!applied) {
    // Headers before the incompatible one have already moved points, so the outline is dropped as
    // a whole instead of being left half applied. The metrics fall back to those of the default
    // layer, unless that is the layer being filled.
    aGlyphOutlineLayer.ClearVarOutline();
    if (main && main != &aGlyphOutlineLayer) aGlyphOutlineLayer.AssignVarMetrics(*main);
  }
  // The points moved in place: boxes and element lists follow once.
  aGlyphOutlineLayer.VarOutlineMoved();
  return applied;
}

IVarGlyphLayer* TTupleVariationHeaders::GenerateLayer(TFontMaster* aMaster) const {
  if (!fLayers) return nullptr;
  // An existing layer is returned untouched and not interpolated again. A new one is returned even
  // when interpolation fails, then with its outline cleared.
  if (IVarGlyphLayer* found = fLayers->VarLayerOfMaster(aMaster)) return found;
  IVarGlyphLayer* layer = fLayers->AddVarMasterLayer(aMaster);
  InterpolateFromDeltas(*layer, false);
  return layer;
}

void TTupleVariationHeaders::LoadFromStream(TStream& aStream, int32_t aAxisCount, const TVarTuples& aSharedTuples) {
  const int64_t start = aStream.Position();
  const uint16_t countField = ReadUInt16BE(aStream);
  const uint16_t dataOffset = ReadUInt16BE(aStream);
  const int32_t count = countField & 0x0FFF;
  // A header takes at least four bytes, its size and its tuple index, so a count the stream cannot
  // hold is refused before headers are created.
  aStream.RequireRemaining(4 * int64_t(count), "tuple variation headers");
  // Headers are appended to those already in the list; only the new ones get data below.
  const int32_t first = Count();
  for (int32_t i = 0; i < count; ++i) {
    TTupleVariationHeader& header = Add(std::make_unique<TTupleVariationHeader>(fReference));
    header.LoadFromStream(aStream, aAxisCount, aSharedTuples);
  }
  if (start + dataOffset > aStream.Size())
    RaiseFontExceptionFmt(QStringLiteral("Glyph variation data at %d: data offset %d lies beyond the data"),
                          {start, int32_t(dataOffset)});
  // The offset counts from the start of the glyph's variation data, and the position after the
  // headers is not relied on.
  aStream.SetPosition(start + dataOffset);
  // Without this, numbers left from an earlier load would serve headers that expect shared ones,
  // instead of raising in LoadVariationData.
  fSharedPointNumbers.Reset();
  if (countField & kSharedPointNumbers) fSharedPointNumbers.LoadFromFontStream(aStream);
  // The data blocks follow one another without offsets, so they have to be read in header order
  // and each call must leave the stream at the end of its block.
  for (int32_t i = first; i < Count(); ++i) Items(i).LoadVariationData(aStream, fSharedPointNumbers);
}

bool TTupleVariationHeaders::FullyCompatible() const {
  return std::none_of(begin(), end(), [](const auto& h) { return h->Incompatible(); });
}

void TTupleVariationHeaders::PrepareSave() {
  // The state is 0 while nothing is prepared, 1 when there is nothing to write and 2 when the
  // headers are ready. PrepareVariations consumes it.
  fSavePrepared = 0;
  // One incompatible header is enough to leave out the variations of the whole glyph.
  if (!FullyCompatible()) {
    fSavePrepared = 1;
    return;
  }
  if (Count() > kMaxHeaders)
    RaiseFontExceptionFmt(QStringLiteral("Too many tuple variation headers (%d) for glyph %d"),
                          {Count(), fReference->GlyphIndex});
  // Runs backwards because Delete moves the later headers down; forwards, the one after a deleted
  // header would be passed over.
  for (int32_t i = Count() - 1; i >= 0; --i) {
    Items(i).PrepareForSave();
    if (Items(i).Empty()) Delete(i);
  }
  if (Count() == 0) {
    fSavePrepared = 1;
    return;
  }
  ChooseSharedPointNumbers(fSharedPointNumbers);
  fSavePrepared = 2;
}

TPreparedGlyphVariations TTupleVariationHeaders::PrepareVariations() {
  TPreparedGlyphVariations prepared;
  // An earlier PrepareSave is used as it is. Setting the state back below makes the next call
  // prepare again, so each preparation serves one write.
  if (fSavePrepared == 0) PrepareSave();
  const bool write = fSavePrepared == 2;
  fSavePrepared = 0;
  if (!write) return prepared;
  prepared.GlyphIndex = fReference->GlyphIndex;
  prepared.AxisCount = Items(0).PeakTuple().Count();
  if (!fSharedPointNumbers.IsEmpty()) {
    TMemoryStream shared;
    fSharedPointNumbers.SaveToFontStream(shared);
    prepared.SharedPointNumbers = shared.Bytes();
  }
  prepared.Headers.reserve(size_t(Count()));
  // Stores tuples one after another without lengths, so all of them need the axis count of the
  // first peak; one of another length would shift everything behind it.
  const auto keep = [&](const TVarTuple& aTuple) {
    if (aTuple.Count() != prepared.AxisCount)
      RaiseFontExceptionFmt(QStringLiteral("Tuple variations of glyph %d: a region of %d axes among regions of %d"),
                            {prepared.GlyphIndex, aTuple.Count(), prepared.AxisCount});
    for (double v : aTuple.Values()) prepared.Tuples.push_back(DoubleToF2Dot14(v));
  };
  for (int32_t i = 0; i < Count(); ++i) {
    TTupleVariationHeader& header = Items(i);
    // Appends this header's block to the common data and sets the size and point number facts that
    // are copied into the record next.
    header.EncodeData(fSharedPointNumbers, prepared.Data);
    TPreparedGlyphVariations::THeader& record = prepared.Headers.emplace_back();
    record.DataSize = header.VariationDataSize();
    record.PrivatePointNumbers = header.HasPrivatePointNumbers();
    record.Intermediate = header.NeedsIntermediateRegion();
    // Peak, then start and end if stored: TakeSharedTuples reads the values back in this order.
    keep(header.PeakTuple());
    if (record.Intermediate) {
      keep(header.StartTuple());
      keep(header.EndTuple());
    }
  }
  prepared.Data.squeeze();
  return prepared;
}

void TTupleVariationHeaders::SaveToStream(TStream& aStream, TVarTuples& aSharedTuples) {
  PrepareVariations().SaveToStream(aStream, aSharedTuples);
}

// Turns the stored tuples into header records and adds new peaks to the shared list. The indices
// depend on what is in that list already, so the order of glyphs decides them. It empties Tuples
// at the end and can therefore run once for a prepared glyph.
void TPreparedGlyphVariations::TakeSharedTuples(TVarTuples& aSharedTuples) {
  if (Headers.empty()) return;
  TMemoryStream records;
  size_t at = 0;
  const auto next = [&] {
    TVarTuple tuple;
    // The values pass through 2.14 and back, so peaks are compared with the shared list as the
    // file will hold them.
    for (int32_t k = 0; k < AxisCount; ++k) tuple.Add(F2Dot14ToDouble(Tuples[at++]));
    return tuple;
  };
  for (const THeader& h : Headers) {
    const TVarTuple peak = next();
    const TVarTuple start = h.Intermediate ? next() : TVarTuple();
    const TVarTuple end = h.Intermediate ? next() : TVarTuple();
    TTupleVariationHeader::WriteHeaderRecord(records, aSharedTuples, h.DataSize, h.PrivatePointNumbers, h.Intermediate,
                                             start, peak, end);
  }
  // The 4 bytes are the count and the offset field in front of the records. The sum is the data
  // offset, which has 16 bits.
  if (records.Size() + 4 > 0xFFFF)
    RaiseFontExceptionFmt(QStringLiteral("Tuple variation headers of glyph %d exceed 'gvar' offsets"), {GlyphIndex});
  Records = records.Bytes();
  Tuples = {};
}

int64_t TPreparedGlyphVariations::Size() const {
  // Records is filled by TakeSharedTuples, so the size is complete only after that call. A glyph
  // without headers takes no bytes at all.
  return Headers.empty() ? 0 : 4 + Records.size() + SharedPointNumbers.size() + Data.size();
}

void TPreparedGlyphVariations::SaveTakenToStream(TStream& aStream) const {
  if (Headers.empty()) return;
  uint16_t countField = uint16_t(Headers.size());
  if (!SharedPointNumbers.isEmpty()) countField |= kSharedPointNumbers;
  WriteUInt16BE(aStream, countField);
  // Two headers without stored ends make 8 bytes of records and so an offset of 12. The shared
  // point numbers start there, followed by the data blocks.
  WriteUInt16BE(aStream, uint16_t(Records.size() + 4));
  aStream.WriteBuffer(Records.constData(), Records.size());
  aStream.WriteBuffer(SharedPointNumbers.constData(), SharedPointNumbers.size());
  aStream.WriteBuffer(Data.constData(), Data.size());
}

void TPreparedGlyphVariations::SaveToStream(TStream& aStream, TVarTuples& aSharedTuples) {
  TakeSharedTuples(aSharedTuples);
  SaveTakenToStream(aStream);
}

namespace {

// Headers whose candidate point numbers are equal; the first match's
// numbers stand for the set.
struct TPackedMatch {
  TTupleVariationHeader* Header;
  // Points at a candidate list inside the header, so the headers must stay in place while the sets
  // are in use.
  const TPackedPointNumbers* Numbers;
  int32_t DeltaDataSize;
};

struct TPackedSet {
  std::vector<TPackedMatch> Matches;

  // What the headers save by dropping their own choice, less the shared list, which is written
  // once. Two headers of 30 bytes each with 24 bytes of deltas save 6 + 6, and a list of 6 bytes
  // leaves 6. A header whose best choice was another candidate can count negative.
  int32_t CalcSavings() const {
    if (Matches.size() < 2) return 0;
    int32_t savings = 0;
    for (const TPackedMatch& m : Matches) savings += m.Header->fTotalSizeMin - m.DeltaDataSize;
    return savings - Matches.front().Numbers->CalcDataSize();
  }
};

class TPackedOptimizer {
 public:
  // A header shares only numbers that give its points the deltas its own
  // choice gives them.
  void AddItem(TTupleVariationHeader& aHeader) {
    if (aHeader.Faithful(aHeader.fError0)) Add(aHeader, aHeader.fPPN0, aHeader.fVarSize0);
    // Candidates can coincide, for instance when inference leaves nothing out. Comparing them
    // keeps a header from entering the same set twice and counting its savings double.
    if (aHeader.Faithful(aHeader.fError1) && !aHeader.fPPN1.MatchesEx(aHeader.fPPN0))
      Add(aHeader, aHeader.fPPN1, aHeader.fVarSize1);
    if (aHeader.Faithful(aHeader.fError2) && !aHeader.fPPN2.MatchesEx(aHeader.fPPN0) &&
        !aHeader.fPPN2.MatchesEx(aHeader.fPPN1))
      Add(aHeader, aHeader.fPPN2, aHeader.fVarSize2);
  }

  const TPackedSet* CalcCandidate() const {
    const TPackedSet* best = nullptr;
    int32_t bestSavings = -1;
    for (const TPackedSet& set : fSets) {
      if (set.Matches.size() < 2) continue;
      const int32_t savings = set.CalcSavings();
      // A set that saves exactly nothing is still accepted; of equal sets the one found first
      // stays.
      if (savings >= 0 && savings > bestSavings) {
        best = &set;
        bestSavings = savings;
      }
    }
    return best;
  }

 private:
  TPackedSet* FindSet(const TPackedPointNumbers& aNumbers) {
    for (TPackedSet& set : fSets)
      if (set.Matches.front().Numbers->MatchesEx(aNumbers)) return &set;
    return nullptr;
  }
  void Add(TTupleVariationHeader& aHeader, const TPackedPointNumbers& aNumbers, int32_t aSize) {
    TPackedSet* set = FindSet(aNumbers);
    // Adding a set can move the others in memory, so the pointer is used at once and not kept.
    if (!set) set = &fSets.emplace_back();
    set->Matches.push_back({&aHeader, &aNumbers, aSize});
  }

  std::vector<TPackedSet> fSets;
};

}  // namespace

void TTupleVariationHeaders::ChooseSharedPointNumbers(TPackedPointNumbers& aNumbers) {
  aNumbers.Reset();
  TPackedOptimizer optimizer;
  for (int32_t i = 0; i < Count(); ++i) optimizer.AddItem(Items(i));
  const TPackedSet* set = optimizer.CalcCandidate();
  // aNumbers then stays empty, the headers keep their private numbers, and no shared list is
  // written.
  if (!set) return;
  aNumbers.AssignEx(*set->Matches.front().Numbers);
  // EncodeData and the written records go by this flag. Headers outside the set keep it and bring
  // their own numbers.
  for (const TPackedMatch& match : set->Matches) match.Header->fHasPrivatePointNumbers = false;
}

// A component's offset, transform and smart coordinates are placed, not
// drawn: a master whose component deltas a neighbour reproduces only nearly
// would move the component off where the master puts it, so those have to
// match exactly.
double TTupleVariationHeaders::DeltaDistance(int32_t aIndexQ, int32_t aIndexP, double aScale) const {
  const TTupleVariationHeader& headerQ = Items(aIndexQ);
  const TTupleVariationHeader& headerP = Items(aIndexP);
  const TDeltaList& q = headerQ.Deltas();
  const TDeltaList& p = headerP.Deltas();
  const int32_t members = int32_t(std::min(headerQ.fTransform.size(), headerP.fTransform.size()));
  // The deltas list the contours' points, then one per component, then the
  // four phantom points.
  constexpr int32_t kPhantomPoints = 4;
  // With 14 deltas and 2 components this is 14 - 4 - 2 = 8: entries 8 and 9 are the components, 10
  // to 13 the phantom points, which count like contour points.
  const int32_t firstMember = q.Count() - kPhantomPoints - members;
  constexpr double kExact = 1e-9;
  double distance = 0;
  for (int32_t i = 0; i < q.Count(); ++i) {
    const double dx = std::abs(p[i].delta.X * aScale - q[i].delta.X);
    const double dy = std::abs(p[i].delta.Y * aScale - q[i].delta.Y);
    if (i >= firstMember && i < firstMember + members && (dx > kExact || dy > kExact))
      return std::numeric_limits<double>::infinity();
    distance = std::max({distance, dx, dy});
  }
  for (int32_t j = 0; j < members; ++j) {
    const TVarCompMatrix& mq = headerQ.fTransform[size_t(j)];
    const TVarCompMatrix& mp = headerP.fTransform[size_t(j)];
    for (const auto& [a, b] : {std::pair{mp.DeltaxScale, mq.DeltaxScale}, std::pair{mp.DeltayScale, mq.DeltayScale},
                              std::pair{mp.Deltascale01, mq.Deltascale01}, std::pair{mp.Deltascale10, mq.Deltascale10}})
      if (std::abs(a * aScale - b) > kExact) return std::numeric_limits<double>::infinity();
    if (size_t(j) < headerQ.fSmartDeltas.size() && size_t(j) < headerP.fSmartDeltas.size()) {
      const TVarCoordinates& sq = headerQ.fSmartDeltas[size_t(j)];
      const TVarCoordinates& sp = headerP.fSmartDeltas[size_t(j)];
      for (int k = 0; k < std::max(sq.Count(), sp.Count()); ++k) {
        // A coordinate that one side lacks counts as 0, so lists of different length still match
        // when the extra values are 0.
        const double q = k < sq.Count() ? sq[k] : 0.0, p = k < sp.Count() ? sp[k] : 0.0;
        if (std::abs(p * aScale - q) > kExact) return std::numeric_limits<double>::infinity();
      }
    }
  }
  return distance;
}

}  // namespace qm
