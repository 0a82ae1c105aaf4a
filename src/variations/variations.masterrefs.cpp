#include "variations/variations.masterrefs.h"

#include <algorithm>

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
  aStart.Assign(m);
  aEnd.Assign(m);
  // A pair fails on an axis where either of its tuples is off the default
  // while the peak is at it, or lies well on the other side of the default
  // from the peak, whichever role the tuple takes: such candidates are left
  // out before the pairs are tried (in their order, so ties go as before).
  // Of many masters over many axes few are left, where the pairs of all
  // were tried over every axis.
  std::vector<const TVarTuple*> fitting;
  fitting.reserve(aCandidates.size());
  for (const TVarTuple* candidate : aCandidates) {
    bool fits = true;
    for (int i = 0; i < axisCount && fits; ++i) {
      const double mi = ValueAt(m, i), ci = ValueAt(*candidate, i);
      if (SameValueStrict(mi, 0))
        fits = SameValueStrict(ci, 0);
      else if (mi > kOppositeSide)
        fits = ci >= -kOppositeSide;
      else if (mi < -kOppositeSide)
        fits = ci <= kOppositeSide;
    }
    if (fits) fitting.push_back(candidate);
  }
  int bestScore = -1;
  double bestDistance = 123456789012345.0;
  const TVarTuple* bestS = nullptr;
  const TVarTuple* bestE = nullptr;
  for (const TVarTuple* startTuple : fitting) {
    const TVarTuple& s = *startTuple;
    for (const TVarTuple* endTuple : fitting) {
      const TVarTuple& e = *endTuple;
      int score = 0;
      double distance = 0;
      bool fails = false;
      for (int i = 0; i < axisCount && !fails; ++i) {
        const double mi = ValueAt(m, i), si = ValueAt(s, i), ei = ValueAt(e, i);
        if (SameValueStrict(mi, 0)) {
          fails = !(SameValueStrict(si, 0) && SameValueStrict(ei, 0));
        } else if ((LessValue(si, 0) && GreaterValue(ei, 0)) || (GreaterValue(si, 0) && LessValue(ei, 0))) {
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
      bestS = startTuple;
      bestE = endTuple;
    }
  }
  if (!bestS) return false;
  AssignPadded(aStart, *bestS, axisCount);
  AssignPadded(aEnd, *bestE, axisCount);
  return true;
}

}  // namespace qm
