#pragma once
// The owning list of variation headers that every interpolator fills: one
// header per master, the region from start through the master to end and the
// deltas the master adds there to what the nearer masters give. The list
// knows the object that holds the default values and merges headers that
// add nothing new (DoCombineEx). Typed lists give DeltaDistance.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.tuples.h"
#include "foundation/lists.integerlist.h"
#include "variations/variations.tuples.h"

namespace qm {

template <class T>
class TObjectVarHeaderList {
 public:
  // aDefault holds the default master's values; it may be null.
  explicit TObjectVarHeaderList(const TObjectEx* aDefault = nullptr) : fDefault(aDefault) {}
  TObjectVarHeaderList(const TObjectVarHeaderList&) = delete;
  TObjectVarHeaderList& operator=(const TObjectVarHeaderList&) = delete;
  virtual ~TObjectVarHeaderList() = default;

  int32_t Count() const { return static_cast<int32_t>(fItems.size()); }
  T& Items(int32_t aIndex) const {
    CheckListIndex(aIndex, Count());
    return *fItems[static_cast<size_t>(aIndex)];
  }
  T& operator[](int32_t aIndex) const { return Items(aIndex); }
  T& Add(std::unique_ptr<T> aHeader) {
    fItems.push_back(std::move(aHeader));
    return *fItems.back();
  }
  // Removes and frees the header.
  void Delete(int32_t aIndex) {
    CheckListIndex(aIndex, Count());
    fItems.erase(fItems.begin() + aIndex);
  }
  void Clear() { fItems.clear(); }
  auto begin() const { return fItems.begin(); }
  auto end() const { return fItems.end(); }

  const TObjectEx* Default() const { return fDefault; }
  void SetDefault(const TObjectEx* aDefault) { fDefault = aDefault; }

  // Every header's deltas are negligible; true for an empty list.
  bool Useless() const {
    return std::all_of(fItems.begin(), fItems.end(), [](const auto& h) { return h->Useless(); });
  }

  // The farthest peak from the default first; equal distances keep their order.
  void SortForCombine() {
    std::stable_sort(fItems.begin(), fItems.end(), [](const std::unique_ptr<T>& a, const std::unique_ptr<T>& b) {
      return a->PeakTuple().DistanceToDefault() > b->PeakTuple().DistanceToDefault();
    });
  }

  // Drops every header whose deltas a neighbour on one axis reproduces at
  // its peak to within a quarter of the scalar there; the neighbour's
  // region grows over the dropped one's.
  void DoCombineEx() {
    if (Count() < 2) return;
    SortForCombine();
    for (int32_t q = Count() - 1; q >= 0; --q) {
      if (q >= Count() || fItems[size_t(q)]->Incompatible()) continue;
      for (int32_t p = 0; p < Count(); ++p) {
        if (p == q || fItems[size_t(p)]->Incompatible()) continue;
        if (TryCombine(p, q)) {
          Delete(q);
          break;
        }
      }
    }
  }

  // The largest absolute difference between the deltas of header aIndexQ and
  // those of header aIndexP times aScale.
  virtual double DeltaDistance(int32_t aIndexQ, int32_t aIndexP, double aScale) const = 0;

 protected:
  // The one axis on which the two regions differ, -1 when none or several.
  static int32_t SingleDifferingAxis(const T& aP, const T& aQ) {
    int32_t axis = -1;
    for (int32_t k = 0; k < aP.PeakTuple().Count(); ++k) {
      const bool differs = !SameValueStrict(aP.StartTuple()[k], aQ.StartTuple()[k]) ||
                           !SameValueStrict(aP.PeakTuple()[k], aQ.PeakTuple()[k]) ||
                           !SameValueStrict(aP.EndTuple()[k], aQ.EndTuple()[k]);
      if (!differs) continue;
      if (axis >= 0) return -1;
      axis = k;
    }
    return axis;
  }

  // P keeps its deltas and grows over Q's region when that reproduces Q.
  bool TryCombine(int32_t aIndexP, int32_t aIndexQ) {
    T& p = Items(aIndexP);
    T& q = Items(aIndexQ);
    const int32_t k = SingleDifferingAxis(p, q);
    if (k < 0) return false;
    const double pStart = p.StartTuple()[k], pPeak = p.PeakTuple()[k], pEnd = p.EndTuple()[k];
    const double qStart = q.StartTuple()[k], qPeak = q.PeakTuple()[k], qEnd = q.EndTuple()[k];
    if (SameValueStrict(pEnd, qPeak)) {
      if (SameValueStrict(pStart, qStart) || SameValueStrict(pPeak, qStart)) {
        const double s = CalcRegionScalar(q.PeakTuple(), p.StartTuple(), p.PeakTuple(), q.EndTuple());
        if (DeltaDistance(aIndexQ, aIndexP, s) < 0.25 * s) {
          p.EndTuple().Assign(q.EndTuple());
          return true;
        }
      }
      return false;
    }
    if (SameValueStrict(pStart, qPeak)) {
      if (SameValueStrict(pEnd, qEnd) || SameValueStrict(pPeak, qEnd)) {
        const double s = CalcRegionScalar(q.PeakTuple(), q.StartTuple(), p.PeakTuple(), p.EndTuple());
        if (DeltaDistance(aIndexQ, aIndexP, s) < 0.25 * s) {
          p.StartTuple().Assign(q.StartTuple());
          return true;
        }
      }
      return false;
    }
    if (LessValue(pStart, 0) && SameValueStrict(pPeak, 0) && SameValueStrict(pEnd, 0) && SameValueStrict(qStart, 0) &&
        SameValueStrict(qPeak, 0) && GreaterValue(qEnd, 0) && DeltaDistance(aIndexQ, aIndexP, 1.0) < 0.25) {
      p.EndTuple().SetItems(k, qEnd);
      return true;
    }
    return false;
  }

  const TObjectEx* fDefault = nullptr;  // not owned
  std::vector<std::unique_ptr<T>> fItems;
};

// A header whose deltas are one list of integers; useless when all are 0.
class TVarIntegerHeader : public TVarBaseHeader {
 public:
  TVarIntegerHeader(const TVarTuple& aStartTuple, const TVarTuple& aPeakTuple, const TVarTuple& aEndTuple,
                    const TVariationAxes* aVariationAxes = nullptr)
      : TVarBaseHeader(aStartTuple, aPeakTuple, aEndTuple, aVariationAxes) {}

  TIntegerList fDeltas;
  bool Useless() const override { return fDeltas.AllZero(); }
};

// A header whose deltas are one list of single-precision numbers; useless
// when every delta is below 0.5 in magnitude.
class TVarSingleHeader : public TVarBaseHeader {
 public:
  TVarSingleHeader(const TVarTuple& aStartTuple, const TVarTuple& aPeakTuple, const TVarTuple& aEndTuple,
                   const TVariationAxes* aVariationAxes = nullptr)
      : TVarBaseHeader(aStartTuple, aPeakTuple, aEndTuple, aVariationAxes) {}

  TSingleList fDeltas;
  bool Useless() const override {
    return std::all_of(fDeltas.Values().begin(), fDeltas.Values().end(), [](float d) { return std::abs(d) < 0.5f; });
  }
};

// Lists of integer or single headers: the distance is the largest
// |Q[i] - P[i] * aScale| over Q's deltas, in double precision.
template <class T>
class TObjectVarIntegerHeaderList : public TObjectVarHeaderList<T> {
 public:
  using TObjectVarHeaderList<T>::TObjectVarHeaderList;
  double DeltaDistance(int32_t aIndexQ, int32_t aIndexP, double aScale) const override {
    const T& q = this->Items(aIndexQ);
    const T& p = this->Items(aIndexP);
    double distance = 0;
    for (int32_t i = 0; i < q.fDeltas.Count(); ++i)
      distance = std::max(distance, std::abs(double(q.fDeltas[i]) - double(p.fDeltas[i]) * aScale));
    return distance;
  }
};

template <class T>
class TObjectVarSingleHeaderList : public TObjectVarHeaderList<T> {
 public:
  using TObjectVarHeaderList<T>::TObjectVarHeaderList;
  double DeltaDistance(int32_t aIndexQ, int32_t aIndexP, double aScale) const override {
    const T& q = this->Items(aIndexQ);
    const T& p = this->Items(aIndexP);
    double distance = 0;
    for (int32_t i = 0; i < q.fDeltas.Count(); ++i)
      distance = std::max(distance, std::abs(double(q.fDeltas[i]) - double(p.fDeltas[i]) * aScale));
    return distance;
  }
};

}  // namespace qm
