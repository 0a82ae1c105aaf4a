#pragma once
// How a long operation ended: the state a progress thread finishes in, and
// the small result record that loaders and exporters hand back.
#include <QString>

#include <cstdint>

namespace qm {

enum class TProgressThreadState : uint8_t { tfBusy, tfCompleted, tfAbortedByUser, tfError };

enum class TActionResult : uint8_t { arInit = 0, arSucceeded = 1, arFailed = 2, arError = 3, arCancelled = 4 };

struct TActionStatus {
  TActionResult fResult = TActionResult::arInit;
  QString fInfo;

  void Init() { Set(TActionResult::arInit); }
  void Success() { Set(TActionResult::arSucceeded); }
  void Failed() { Set(TActionResult::arFailed); }
  void Error(const QString& aMessage) { Set(TActionResult::arError, aMessage); }
  void Abort() { Set(TActionResult::arCancelled); }
  bool IsSuccess() const { return fResult == TActionResult::arSucceeded; }

 private:
  void Set(TActionResult aResult, const QString& aInfo = QString()) {
    fResult = aResult;
    fInfo = aInfo;
  }
};

// tfCompleted: succeeded; tfAbortedByUser: cancelled; tfError: failed with
// aFinishedText (the worker's error message) as the info; tfBusy: init.
TActionStatus ActionStatusFromThreadState(TProgressThreadState aState, const QString& aFinishedText);

}  // namespace qm
