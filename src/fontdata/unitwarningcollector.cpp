#include "fontdata/unitwarningcollector.h"

#include <mutex>

namespace qm {

namespace {

// The one instance, created on first use (readers on worker threads included).
struct TWarningCollectorState {
  std::mutex lock;
  QStringList warnings;
  TWarningCollector::TListener listener;
};

TWarningCollectorState& State() {
  static TWarningCollectorState state;
  return state;
}

}  // namespace

void TWarningCollector::Add(const QString& aMsg) {
  TListener listener;
  {
    std::lock_guard<std::mutex> guard(State().lock);
    listener = State().listener;
  }
  if (!listener) return;
  try {
    listener(aMsg);
  } catch (...) {
    // A reader must never fail because its diagnostics did.
  }
}

void TWarningCollector::AddFmt(const QString& aMsg, std::initializer_list<TFormatArg> aArgs) {
  Add(SafeFormat(aMsg, aArgs));
}

QStringList TWarningCollector::Warnings() {
  std::lock_guard<std::mutex> guard(State().lock);
  return State().warnings;
}

void TWarningCollector::Clear() {
  std::lock_guard<std::mutex> guard(State().lock);
  State().warnings.clear();
}

TWarningCollector::TListener TWarningCollector::SetListener(TListener aListener) {
  std::lock_guard<std::mutex> guard(State().lock);
  TListener previous = std::move(State().listener);
  State().listener = std::move(aListener);
  return previous;
}

}  // namespace qm
