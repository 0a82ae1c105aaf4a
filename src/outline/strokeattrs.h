#pragma once
// How a path element is stroked: the attributes a path carries and stores,
// which stroke expansion (overlap/) reads.
#include <cstdint>

#include "fontdata/fontdata.enumset.h"

namespace qm {

// The shape of an end of an open stroked path. Stored as one byte.
enum class TCapKind : uint8_t { ckButt, ckRound, ckInsetRound, ckSquare, ckCalligraphic };
QM_ENUM_LAST(TCapKind, ckCalligraphic)

struct TStrokeAttrs {
  // Pen thickness across a vertical path (scales the normal's x component).
  double Width = 0.0;
  // Pen thickness across a horizontal path; 0 or less means Width.
  double Height = 0.0;
  // 0: centred on the path; 1: all on the left of its direction; -1: all on
  // the right.
  int32_t Pos = 0;
  TCapKind CapStart = TCapKind::ckButt;
  TCapKind CapEnd = TCapKind::ckButt;
  // Closed paths only: keep the outer boundary alone instead of a ring.
  bool Fill = false;
  // Miter tips farther than this times the side's offset become bevels;
  // 0 or less means 4.
  double MiterLimit = 4.0;

  static TStrokeAttrs Default() { return TStrokeAttrs{}; }
  bool IsStroked() const { return Width > 0.0; }

  friend bool operator==(const TStrokeAttrs&, const TStrokeAttrs&) = default;
};

// Numeric cap codes of foreign sources; anything unknown is a butt cap.
TCapKind CapKindFromInt(int Value);

}  // namespace qm
