/*
 * Gathers the split parameters that stroke expansions report and merges them into one sorted list
 * per key. In collect mode RecordSplit appends to the collected map, ComputeUnion then builds the
 * forced map from it, and GetForcedSchedule reads that map once Mode is smForced. Writes and reads
 * both build their key from CurrentPathIndex, so the two passes must number paths alike. The scope
 * guards hold the current context and the overlap flag in thread-local variables.
 */
#include "outline/strokeexpand.schedule.h"

#include <algorithm>

namespace qm {

namespace {

thread_local TStrokeScheduleContext* tCurrentSchedule = nullptr;
thread_local bool tKeepOverlaps = false;

}  // namespace

uint32_t TStrokeScheduleKeyComparer::Hash(const TStrokeScheduleKey& aKey) {
  return (static_cast<uint32_t>(aKey.PathIndex) * 73856093u) ^ (static_cast<uint32_t>(aKey.SegmentIndex) * 19349663u) ^
         (static_cast<uint32_t>(aKey.Side) * 83492791u);
}

void TStrokeScheduleContext::RecordSplit(int aSegmentIndex, int aSide, double t) {
  if (Mode != TStrokeScheduleMode::smCollect) return;
  fCollected[TStrokeScheduleKey::Make(CurrentPathIndex, aSegmentIndex, aSide)].push_back(t);
}

std::vector<double> TStrokeScheduleContext::GetForcedSchedule(int aSegmentIndex, int aSide) const {
  if (Mode != TStrokeScheduleMode::smForced) return {};
  const auto it = fForced.find(TStrokeScheduleKey::Make(CurrentPathIndex, aSegmentIndex, aSide));
  return it == fForced.end() ? std::vector<double>{} : it->second;
}

void TStrokeScheduleContext::ComputeUnion(double aTolerance) {
  fForced.clear();
  for (const auto& [key, values] : fCollected) {
    if (values.empty()) continue;
    std::vector<double> sorted = values;
    std::sort(sorted.begin(), sorted.end());
    std::vector<double> taken;
    // The distance is taken from the last kept value, not the last seen one: with tolerance 0.01,
    // the values 0.5, 0.2 and 0.505 become 0.2 and 0.5.
    for (const double v : sorted)
      if (taken.empty() || v - taken.back() > aTolerance) taken.push_back(v);
    fForced.emplace(key, std::move(taken));
  }
}

TStrokeScheduleContext* CurrentStrokeSchedule() { return tCurrentSchedule; }

bool StrokeKeepOverlaps() { return tKeepOverlaps; }

// The initializer saves the old pointer before the body replaces it, so nested scopes must end in
// reverse order.
TStrokeScheduleScope::TStrokeScheduleScope(TStrokeScheduleContext* aContext) : fPrevious(tCurrentSchedule) {
  tCurrentSchedule = aContext;
}

TStrokeScheduleScope::~TStrokeScheduleScope() { tCurrentSchedule = fPrevious; }

TStrokeKeepOverlapsScope::TStrokeKeepOverlapsScope(bool aKeep) : fPrevious(tKeepOverlaps) { tKeepOverlaps = aKeep; }

TStrokeKeepOverlapsScope::~TStrokeKeepOverlapsScope() { tKeepOverlaps = fPrevious; }

}  // namespace qm
