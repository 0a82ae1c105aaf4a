#include "variations/variations.masterrefs.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "fontdata/fontdata.geometry.h"

namespace qm {

void TFontMasterReferenceList::AddUnique(TFontMaster* aMaster) {
  if (!Contains(aMaster)) Add(aMaster);
}

TFontMaster* TFontMasterReferenceList::FindByTuple(const TVarTuple& aTuple) const {
  for (TFontMaster* master : fItems)
    if (master->GetTuple().Equals(aTuple)) return master;
  return nullptr;
}

void TFontMasterReferenceList::SortByOrigin(const TFontMaster& aOrigin) {
  const TVarTuple& origin = aOrigin.GetTuple();
  Sort([&](const TFontMaster& a, const TFontMaster& b) {
    return CompareDouble(a.GetTuple().Distance(origin), b.GetTuple().Distance(origin));
  });
}

namespace {

// A location that names fewer axes than the font has (a master made before
// an axis was added) lies at the default on the axes it leaves out.
double ValueAt(const TVarTuple& aTuple, int aIndex) { return aIndex < aTuple.Count() ? aTuple.Items(aIndex) : 0.0; }

// Far enough past the comparisons' 1e-7 that a value beyond it on the other
// side of the default fails every pair it is in.
constexpr double kOppositeSide = 1e-6;

void AssignPadded(TVarTuple& aTarget, const TVarTuple& aSource, int aCount) {
  aTarget.Assign(aSource);
  while (aTarget.Count() < aCount) aTarget.Add(0.0);
}

}  // namespace

bool TFontMasterReferenceList::FindSE(const TFontMaster& aMaster, TVarTuple& aStart, TVarTuple& aEnd) const {
  std::vector<const TVarTuple*> candidates;
  candidates.reserve(fItems.size());
  for (const TFontMaster* master : fItems) candidates.push_back(&master->GetTuple());
  if (!FindRegionSE(aMaster.GetTuple(), candidates, aStart, aEnd)) return false;
  for (int i = 0; i < aStart.Count(); ++i)
    if (GreaterValue(aStart[i], aEnd[i])) {
      const double value = aStart[i];
      aStart.SetItems(i, aEnd[i]);
      aEnd.SetItems(i, value);
    }
  return true;
}

bool FindRegionSE(const TVarTuple& aPeak, const std::vector<const TVarTuple*>& aCandidates, TVarTuple& aStart,
                  TVarTuple& aEnd) {
  const TVarTuple& m = aPeak;
  int axisCount = m.Count();
  for (const TVarTuple* candidate : aCandidates) axisCount = std::max(axisCount, candidate->Count());
  const size_t n = size_t(axisCount);
  // Every tuple padded to all axes, and where each value lies against the
  // default: the pairs below compare these many times.
  enum : uint8_t { kAtDefault, kBelow, kAbove };
  const auto sideOf = [](double aValue) -> uint8_t {
    return SameValueStrict(aValue, 0) ? kAtDefault : aValue < 0 ? kBelow : kAbove;
  };
  // Scratch kept per thread: this runs for every master of every glyph.
  thread_local std::vector<double> peak, values;
  thread_local std::vector<uint8_t> peakSide, sides;
  thread_local std::vector<const TVarTuple*> fitting;
  peak.assign(n, 0.0);
  peakSide.assign(n, kAtDefault);
  values.clear();
  sides.clear();
  fitting.clear();
  for (size_t i = 0; i < n; ++i) {
    peak[i] = ValueAt(m, int(i));
    peakSide[i] = sideOf(peak[i]);
  }
  aStart.Assign(m);
  aEnd.Assign(m);
  // A pair fails on an axis where either of its tuples is off the default
  // while the peak is at it, or lies well on the other side of the default
  // from the peak, whichever role the tuple takes: such candidates are left
  // out before the pairs are tried (in their order, so ties go as before).
  // Of many masters over many axes few are left, where the pairs of all
  // were tried over every axis.
  for (const TVarTuple* candidate : aCandidates) {
    // Most candidates fail here, on their first axes.
    const std::vector<double>& own = candidate->Values();
    bool fits = true;
    for (size_t i = 0; i < n && fits; ++i) {
      const double mi = peak[i], ci = i < own.size() ? own[i] : 0.0;
      if (peakSide[i] == kAtDefault)
        fits = SameValueStrict(ci, 0);
      else if (mi > kOppositeSide)
        fits = ci >= -kOppositeSide;
      else if (mi < -kOppositeSide)
        fits = ci <= kOppositeSide;
    }
    if (!fits) continue;
    fitting.push_back(candidate);
    for (size_t i = 0; i < n; ++i) {
      values.push_back(i < own.size() ? own[i] : 0.0);
      sides.push_back(sideOf(values.back()));
    }
  }
  int bestScore = -1;
  double bestDistance = 123456789012345.0;
  size_t bestS = 0, bestE = 0;
  bool found = false;
  for (size_t a = 0; a < fitting.size(); ++a) {
    const double* s = values.data() + a * n;
    const uint8_t* sSide = sides.data() + a * n;
    for (size_t b = 0; b < fitting.size(); ++b) {
      const double* e = values.data() + b * n;
      const uint8_t* eSide = sides.data() + b * n;
      int score = 0;
      double distance = 0;
      bool fails = false;
      for (size_t i = 0; i < n && !fails; ++i) {
        const double mi = peak[i], si = s[i], ei = e[i];
        if (peakSide[i] == kAtDefault) {
          fails = !(sSide[i] == kAtDefault && eSide[i] == kAtDefault);
        } else if ((sSide[i] == kBelow && eSide[i] == kAbove) || (sSide[i] == kAbove && eSide[i] == kBelow)) {
          fails = true;  // straddles the default
        } else if (SameValueStrict(mi, si)) {
          if (SameValueStrict(mi, ei))
            fails = true;
          else
            score += 2;
        } else {
          score += SameValueStrict(mi, ei) ? 2 : 3;
          if (LessValue(mi, si))
            fails = LessValue(mi, ei);
          else if (GreaterValue(mi, si))
            fails = GreaterValue(mi, ei);
        }
        if (!fails) distance += (mi - si) * (mi - si) + (mi - ei) * (mi - ei);
      }
      if (fails) continue;
      if (score < bestScore || (score == bestScore && distance > bestDistance)) continue;
      bestScore = score;
      bestDistance = distance;
      bestS = a;
      bestE = b;
      found = true;
    }
  }
  if (!found) return false;
  AssignPadded(aStart, *fitting[bestS], axisCount);
  AssignPadded(aEnd, *fitting[bestE], axisCount);
  return true;
}

}  // namespace qm
