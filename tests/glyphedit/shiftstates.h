#pragma once
// The mouse and key states the editor's tests press with.
#include "glyphedit/glyphedit.common.h"

namespace qmtest {

inline const qm::TShiftState kHeld{qm::TShiftStateFlag::ssLeft};
inline const qm::TShiftState kCtrl{qm::TShiftStateFlag::ssCtrl};
inline const qm::TShiftState kShift{qm::TShiftStateFlag::ssShift};

}  // namespace qmtest
