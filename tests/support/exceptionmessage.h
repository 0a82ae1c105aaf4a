#pragma once
// The message a call's exception carries, for tests of the errors themselves.
#include <QString>
#include <functional>

#include "foundation/utils.exceptions.h"

namespace qmtest {

// The message of the qm::Exception the call raises; empty when it raises none.
inline QString MessageOf(const std::function<void()>& aCall) {
  try {
    aCall();
  } catch (const qm::Exception& e) {
    return e.Message();
  }
  return QString();
}

}  // namespace qmtest
