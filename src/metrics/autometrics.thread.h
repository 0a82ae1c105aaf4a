#pragma once
// Optical left and right side bearings for the basic Latin letters, the
// figures, common punctuation and the font's other Latin letters, computed
// with the optical engine on a worker behind the progress dialog. The
// creator hands it an engine and an empty list, runs it, then applies the
// list's bearings; the thread only reads the document.
#include "foundation/threading.progressthread.h"
#include "metrics/autometrics.engine.h"

namespace qm {

class TCharMetricsObjectList;

class TOpticalMetricsThread : public TProgressThreadEx {
 public:
  TOpticalMetricsThread();

  TOpticalMetrics* OpticalMetrics = nullptr;            // not owned
  TCharMetricsObjectList* vCharMetricsList = nullptr;   // not owned

  // The same computation on the calling thread.
  void ExecuteByPenscribe();
  // Step 4: bearings that would let a glyph overlap itself by more than
  // three quarters of its ink width become 50, symmetric glyphs get their
  // mean on both sides. Only entries whose glyph has a raster change.
  static void CorrectBearings(TOpticalMetrics& aEngine, TCharMetricsObjectList& aList);

 protected:
  void ExecuteWork() override;
  // Where the engine's progress and stop checks go; the worker's by default.
  virtual void ReportProgress(const QString& aTitle, int32_t aPercentage);
  virtual bool StopRequested();

 private:
  void Compute();
};

}  // namespace qm
