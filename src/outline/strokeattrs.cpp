/*
 * Turns numeric cap codes into cap kinds; 0 and negative codes also end up as ckButt.
 */
#include "outline/strokeattrs.h"

namespace qm {

TCapKind CapKindFromInt(int Value) {
  switch (Value) {
    case 1:
      return TCapKind::ckRound;
    case 2:
      return TCapKind::ckInsetRound;
    case 3:
      return TCapKind::ckSquare;
    case 4:
      return TCapKind::ckCalligraphic;
    default:
      return TCapKind::ckButt;
  }
}

}  // namespace qm
