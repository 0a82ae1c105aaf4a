#pragma once
// One subdivision schedule for several masters of a glyph: a collect pass
// records where each master's offset curves needed splitting, and a forced
// pass applies the union of those splits to every master, so that their
// expanded outlines keep one point structure.
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace qm {

struct TStrokeScheduleKey {
  int PathIndex = 0;
  int SegmentIndex = 0;
  int Side = 0;
  static TStrokeScheduleKey Make(int aPathIndex, int aSegmentIndex, int aSide) {
    return {aPathIndex, aSegmentIndex, aSide};
  }
  friend bool operator==(const TStrokeScheduleKey&, const TStrokeScheduleKey&) = default;
};

struct TStrokeScheduleKeyComparer {
  // PathIndex * 73856093 xor SegmentIndex * 19349663 xor Side * 83492791 in
  // wrapping 32-bit arithmetic.
  static uint32_t Hash(const TStrokeScheduleKey& aKey);
  size_t operator()(const TStrokeScheduleKey& aKey) const { return Hash(aKey); }
};

enum class TStrokeScheduleMode : uint8_t { smCollect, smForced };

class TStrokeScheduleContext {
 public:
  TStrokeScheduleMode Mode = TStrokeScheduleMode::smCollect;
  // The path element being expanded; set by the caller before each expansion.
  int CurrentPathIndex = 0;

  // Collect mode only.
  void RecordSplit(int aSegmentIndex, int aSide, double t);
  // Forced mode only; empty otherwise or when nothing was collected.
  std::vector<double> GetForcedSchedule(int aSegmentIndex, int aSide) const;
  // Per key: the sorted collected values, each kept only when it lies more
  // than aTolerance beyond the last kept one.
  void ComputeUnion(double aTolerance);
  void ResetCollect() { fCollected.clear(); }

  const std::unordered_map<TStrokeScheduleKey, std::vector<double>, TStrokeScheduleKeyComparer>& Collected() const {
    return fCollected;
  }

 private:
  std::unordered_map<TStrokeScheduleKey, std::vector<double>, TStrokeScheduleKeyComparer> fCollected;
  std::unordered_map<TStrokeScheduleKey, std::vector<double>, TStrokeScheduleKeyComparer> fForced;
};

// The schedule in force on this thread (null when none) and whether stroke
// expansion on this thread skips the final union.
TStrokeScheduleContext* CurrentStrokeSchedule();
bool StrokeKeepOverlaps();

// Install a value for the lifetime of the guard and restore the previous
// one on the way out, also when an exception passes.
class TStrokeScheduleScope {
 public:
  explicit TStrokeScheduleScope(TStrokeScheduleContext* aContext);
  ~TStrokeScheduleScope();
  TStrokeScheduleScope(const TStrokeScheduleScope&) = delete;
  TStrokeScheduleScope& operator=(const TStrokeScheduleScope&) = delete;

 private:
  TStrokeScheduleContext* fPrevious;
};

class TStrokeKeepOverlapsScope {
 public:
  explicit TStrokeKeepOverlapsScope(bool aKeep);
  ~TStrokeKeepOverlapsScope();
  TStrokeKeepOverlapsScope(const TStrokeKeepOverlapsScope&) = delete;
  TStrokeKeepOverlapsScope& operator=(const TStrokeKeepOverlapsScope&) = delete;

 private:
  bool fPrevious;
};

}  // namespace qm
