#pragma once
// A set of masters owned elsewhere (those a glyph or an anchor layer is drawn
// in, or those an interpolator combines), with the order in which they are
// processed and the region that an intermediate master covers.
#include <vector>

#include "fontdata/fontdata.geometry.h"
#include "fontdata/fontdata.tuples.h"
#include "variations/variations.lists.h"
#include "variations/variations.masters.h"

namespace qm {

class TFontMasterReferenceList : public TRefList<TFontMaster> {
 public:
  void AddUnique(TFontMaster* aMaster);
  TFontMaster* FindByTuple(const TVarTuple& aTuple) const;
  // Nearest to the origin's location first.
  void SortByOrigin(const TFontMaster& aOrigin);
  // The start and end of the region around aMaster, from two masters of the
  // list that bracket it on every axis; false (both left at the master's
  // tuple) when no pair does.
  bool FindSE(const TFontMaster& aMaster, TVarTuple& aStart, TVarTuple& aEnd) const;
};

// The region search behind FindSE over bare locations: the best pair of
// candidates bracketing aPeak on every axis, start and end as found (not
// ordered per axis); false, both left at aPeak, when no pair does.
bool FindRegionSE(const TVarTuple& aPeak, const std::vector<const TVarTuple*>& aCandidates, TVarTuple& aStart,
                  TVarTuple& aEnd);

// The region of a delta header peaking at aPeak, off the default, among
// aCandidates: FindRegionSE's pair, then start and end ordered per axis.
// False at the default location itself (a header there would add its deltas
// everywhere) or when no pair brackets aPeak.
inline bool FindDeltaRegion(const TVarTuple& aPeak, const std::vector<const TVarTuple*>& aCandidates,
                            TVarTuple& aStart, TVarTuple& aEnd) {
  bool atDefault = true;
  for (int i = 0; i < aPeak.Count() && atDefault; ++i) atDefault = SameValueStrict(aPeak[i], 0);
  if (atDefault || !FindRegionSE(aPeak, aCandidates, aStart, aEnd)) return false;
  for (int i = 0; i < aStart.Count(); ++i)
    if (aStart[i] > aEnd[i]) {
      const double value = aStart[i];
      aStart.SetItems(i, aEnd[i]);
      aEnd.SetItems(i, value);
    }
  return true;
}

}  // namespace qm
