#pragma once
// Optical kerning for a pair-adjustment lookup of the designer's working
// set, on a worker behind the progress dialog:
// - new lookup: the font's Latin characters grouped into left and right
//   classes ("Kern_First…", "Kern_Second…") by their optical side profiles,
//   the classes added to the set and the lookup's first subtable filled with
//   the class pairs whose kerning reaches the engine's TrimValue; classes no
//   pair uses are removed again;
// - existing lookup: every pair's advance recomputed for the default master.
// The caller owns the lookup and the engine and keeps everything else off
// the set and the engine while the worker runs (RunOpticalKerning,
// designer/opticalkerningrun.h). Values are stored clamped to 16 bits. An
// abort while pairing keeps the classes and pairs made so far; one while
// grouping leaves the set as it was.
#include <QString>
#include <cstdint>

#include "foundation/threading.progressthread.h"

namespace qm {

class TGPOSPairLookup;
class TOpticalMetrics;

// What the automatic kerning wizard asks, as the engine takes it.
struct TOpticalKerningSettings {
  int32_t SpacingFactor = 0;
  bool UseBaseGlyphMetrics = false;
  bool ExcludeLowerUpper = false;
  bool ExcludeLowerLower = false;
  int32_t TrimValue = 0;
  // The search range a hundredth of the factor, the target distance the
  // factor itself; figures left out.
  void ApplyTo(TOpticalMetrics& aEngine) const;
};

class TOpticalKerningThread : public TProgressThreadEx {
 public:
  TOpticalKerningThread();
  ~TOpticalKerningThread() override;

  // Set before the thread starts; none owned.
  bool PerformOnExistingLookup = false;
  TGPOSPairLookup* Lookup = nullptr;
  TOpticalMetrics* OpticalMetrics = nullptr;

  // "Analyzing character: %s" with the character of aCodePoint.
  static QString ProgressTitle(int32_t aCodePoint);

 protected:
  void ExecuteWork() override;
  // Where every report and every stop check goes; the worker's by default.
  virtual void ReportProgress(const QString& aTitle, int32_t aPercentage);
  virtual bool StopRequested();

 private:
  void KernNewLookup();
  void KernExistingLookup();
};

}  // namespace qm
