#pragma once
// The anchor placer: one anchor position for one glyph on one master, from a
// placement rule's x and y strategies, the stacking anchor of a mark, or the
// built-in defaults (ink-box positions snapped to nearby metric lines, Hebrew
// positions on the advance width). Stateless; every answer says how it was
// found.
#include <QString>

#include <cstdint>

#include "glyphtools/anchors/placeinput.h"

namespace qm {

class TSARule;

class TSAAnchorPlacer {
 public:
  TSAAnchorPlacer() = delete;

  // Empty when the rule can run as written (and for a null rule), else why not.
  static QString UnsupportedStrategy(const TSARule* aRule);
  static bool CanExecute(const TSARule* aRule);
  static bool NeedsProbe(const TSARule* aRule);

  // aAnchorClass as the glyph carries it ("top", "_top"); it matters only for
  // the built-in default, which a null or unrunnable rule falls back to.
  static TSAPlacement PlaceByRule(const TSAPlaceInput& aInput, const QString& aAnchorClass, const TSARule* aRule);
  // The base-side anchor a mark carries for the next mark of a stack.
  static TSAPlacement PlaceStackByRule(const TSAPlaceInput& aInput, const QString& aAnchorClass,
                                       const TSARule* aRule);
  // The built-in default for an anchor name (exact names).
  static TSAPlacement Place(const TSAPlaceInput& aInput, const QString& aAnchorClass);
  // aEdge moved onto the nearest metric line within upem × 20 / 1000; aName
  // is that line's name, or empty.
  static int32_t SnapY(int32_t aEdge, const TSAPlaceMetrics& aMetrics, bool aUpper, QString& aName);
  static int32_t HebrewTop(const TSAPlaceMetrics& aMetrics, QString& aName);
  // aScript: a script tag packed first letter lowest.
  static TSAPlaceScript ScriptOf(uint32_t aScript);
};

}  // namespace qm
